// The engine's per-type tables (FedObjTypeInfo, FedCursorTable, FedClassInfo), the
// registration of its classes as superclasses of their base classes, the creation and
// destruction of object records, and the engine's start-up and shut-down (see fed.h).
// Owns the tables, the record heap, the display facts and the class style of every type.
#include <cstring>

#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/procs.h"
#include "outline/winlookup.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "fed/tableglue.h"
#include "fed/colors.h"
#include "fed/realize.h"
#include "fed/menus.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "shell/subheap.h"

// Keeps the constant tables and a working copy of them in one engine structure, and gives every
// engine window its record. FedStartup zeroes the structure, copies the tables, loads cursors and
// bitmaps, registers a superclass for each described type, then makes the heaps and installs the
// outline's window lookup. Registration writes base procedures, cursors and styles into the
// copies, which the lookup functions return once the engine has started. FedCreateWindowRecord
// later allocates a record from the heap made at start-up and puts its handle in the window's last
// extra word, where FedDestroyWindowRecord finds it. FedShutdownEx gives back the bitmaps and
// heaps and unhooks the lookup.
const char kFedBaseOther[] = "";

namespace {

// System cursor ids as stored in the tables.
enum : WORD {
  // The constant table can hold ids only; start-up replaces them in the copy with handles through
  // CursorOfId.
  C_ARROW = 32512, C_IBEAM = 32513, C_WAIT = 32514, C_CROSS = 32515, C_NWSE = 32642,
  C_NESW = 32643, C_WE = 32644, C_NS = 32645,
};

constexpr DWORD CHILD = WS_CHILD, GT = WS_GROUP | WS_TABSTOP;
constexpr DWORD TOPSTYLE = WS_CHILD | WS_CAPTION | WS_VSCROLL | WS_HSCROLL | WS_SYSMENU | WS_MINIMIZEBOX |
                           WS_MAXIMIZEBOX;

// The stored object-type table; start-up copies it and turns cursor ids into handles.
const FedObjTypeInfo kTypeInfo[kFedTypeCount] = {
  {0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {1, nullptr, 0, 0, 0, 1200, 500, 400, 200, 32767, 32767, 0, 0, TOPSTYLE, 22},
  {2, nullptr, 11013, C_NWSE, C_ARROW, 1200, 500, 400, 200, 32767, 32767, 0, 0,
   CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL | GT, 6},
  {3, nullptr, 11013, C_NWSE, C_ARROW, 1200, 500, 400, 200, 32767, 32767, 0, 0,
   CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | GT, 6},
  {4, nullptr, 11025, C_WE, C_IBEAM, 825, 150, 10, 10, 32767, 32767, 0, 0, CHILD | WS_BORDER | GT | ES_AUTOHSCROLL, 2},
  {5, nullptr, 11021, C_NWSE, C_IBEAM, 1000, 400, 400, 150, 32767, 32767, 0, 0, CHILD | WS_BORDER | GT | ES_MULTILINE, 2},
  {6, nullptr, 11022, C_WE, C_ARROW, 1200, 175, 10, 10, 32767, 32767, 0, 0, CHILD | GT, 4},
  {7, nullptr, 11023, C_WE, C_ARROW, 1400, 150, 350, 150, 32767, 32767, 0, 0, CHILD | BS_RADIOBUTTON, 2},
  {8, nullptr, 11014, C_WE, C_ARROW, 1400, 150, 350, 150, 32767, 32767, 0, 0, CHILD | GT | BS_CHECKBOX, 2},
  {9, nullptr, 11017, C_NWSE, C_ARROW, 375, 200, 375, 200, 32767, 32767, 0, 0, CHILD | WS_GROUP | BS_GROUPBOX, 2},
  {10, nullptr, 11018, C_WE, C_ARROW, 0, 0, 0, 0, 32767, 32767, 0, 0, CHILD | GT, 2},
  {11, nullptr, 11026, C_NS, C_ARROW, 0, 0, 0, 0, 32767, 32767, 0, 0, CHILD | GT | SBS_VERT, 2},
  {12, nullptr, 11010, C_NWSE, C_ARROW, 825, 100, 100, 100, 32767, 32767, 0, 0, CHILD | WS_GROUP, 2},
  {13, nullptr, 11028, C_WE, C_ARROW, 825, 150, 150, 150, 32767, 32767, 0, 0, CHILD, 2},
  {14, nullptr, 11012, C_NWSE, C_ARROW, 1200, 500, 400, 200, 32767, 32767, 0, 0,
   CHILD | WS_BORDER | GT | LBS_NOTIFY | LBS_USETABSTOPS, 2},
  {15, nullptr, 11015, C_NWSE, C_ARROW, 1200, 750, 400, 200, 32767, 32767, 0, 0,
   CHILD | WS_BORDER | GT | CBS_AUTOHSCROLL | CBS_DROPDOWN, 6},
  {16, nullptr, 11030, C_NWSE, C_ARROW, 375, 200, 0, 0, 32767, 32767, 0, 0, CHILD | WS_GROUP, 2},
  {17, nullptr, 11029, C_CROSS, C_ARROW, 200, 100, 0, 0, 32767, 32767, 0, 0, CHILD | WS_GROUP, 2},
  {18, nullptr, 11011, C_NWSE, C_ARROW, 375, 200, 0, 0, 32767, 32767, 0, 0, CHILD | WS_GROUP, 2},
  {19, nullptr, 0, 0, 0, 1200, 500, 400, 200, 32767, 32767, 0, 0, TOPSTYLE, 22},
  {20, nullptr, 11038, C_NWSE, C_ARROW, 375, 200, 10, 10, 32767, 32767, 0, 0, CHILD, 4},
  {21, nullptr, 11037, C_WE, C_IBEAM, 825, 150, 10, 10, 32767, 32767, 0, 0, CHILD | WS_BORDER | GT | ES_AUTOHSCROLL, 2},
  {22, nullptr, 11036, C_NWSE, C_ARROW, 375, 200, 0, 0, 32767, 32767, 0, 0, CHILD, 4},
  {23, nullptr, 11008, 11008, C_ARROW, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {24, nullptr, 11034, 11034, C_ARROW, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {25, nullptr, 11016, 11016, C_ARROW, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// FedCursorTable: a system cursor id per slot, 0 for the program's own cursor of that id.
const WORD kCursorSlots[41] = {
  C_WE, C_WE, C_NS, C_NWSE, C_NESW, C_NS, C_NESW, C_NWSE, 0, C_ARROW,    // 11000-11009
  0, 0, 0, 0, 0, 0, 0, 0, 0, C_IBEAM,                                    // 11010-11019
  0, 0, 0, 0, 0, 0, 0, C_WAIT, 0, 0,                                     // 11020-11029
  0, 0, C_CROSS, C_CROSS, 0, 0, 0, 0, 0, 0, 0,                           // 11030-11040
};

// The last member, the base procedure, starts as null and is filled in when the class is
// registered.
#define DESC(name, proc, base) {0, name, proc, base, nullptr}
#define NODESC {0, nullptr, nullptr, nullptr, nullptr}
// The row number is the object type. A description with a null base class is passed over by the
// registration loop, while kFedBaseOther is not null and so gets its type registered.
const FedClassInfo kClassInfo[kFedTypeCount] = {
  {0, NODESC, NODESC},
  {1, DESC("Fdx:Form", FORMWNDPROC, kFedBaseOther), NODESC},
  {2, DESC("Fdx:Table", WobErrorWindowProc, nullptr), NODESC},
  {3, DESC("Fdx:ChildTable", WobErrorWindowProc, nullptr), NODESC},
  {4, DESC("Fdx:Text", WNDPROCTEXT, "Edit"), NODESC},
  {5, DESC("Fdx:Multi", WNDPROCMULTITEXT, "Edit"), NODESC},
  {6, DESC("Fdx:Push", WNDPROCPUSHBUTTON, "Button"), NODESC},
  {7, DESC("Fdx:Radio", WNDPROCRADIO, "Button"), DESC("Fdx:TvRadio", WNDPROCRADIO, "TvRadioButton")},
  {8, DESC("Fdx:Check", WNDPROCCHECKBOX, "Button"), DESC("Fdx:TvCheck", WNDPROCCHECKBOX, "TvCheckBox")},
  {9, DESC("Fdx:Group", WNDPROCGROUPBOX, "Button"), DESC("Fdx:TvGroup", WNDPROCGROUPBOX, "TvGroupBox")},
  {10, DESC("Fdx:HScrl", WNDPROCHORIZSCROLL, "ScrollBar"), NODESC},
  {11, DESC("Fdx:VScrl", WNDPROCVERTSCROLL, "ScrollBar"), NODESC},
  {12, DESC("Fdx:BkText", WNDPROCBKGDTEXT, "Static"), NODESC},
  {13, DESC("", WobErrorWindowProc, nullptr), NODESC},
  {14, DESC("Fdx:ListBox", WNDPROCLISTBOX, "ListBox"), NODESC},
  {15, DESC("Fdx:ComboBox", WNDPROCCOMBOBOX, "ComboBox"), NODESC},
  {16, DESC("Fdx:Frame", WNDPROCFRAME, "Fdx:RealFrame"), NODESC},
  {17, DESC("Fdx:Line", WNDPROCLINE, "Fdx:RealLine"), NODESC},
  {18, DESC("Fdx:Pict", WNDPROCPICTURE, "Fdx:RealFrame"), NODESC},
  {19, DESC("Fdx:MDIFrame", FEDMDIWNDPROC, kFedBaseOther), NODESC},
  {20, DESC("Fdx:OptButton", WNDPROCOPTBUTTON, "Button"), NODESC},
  {21, DESC("Fdx:SpinField", WNDPROCSPINFIELD, "Edit"), NODESC},
  {22, DESC("Fdx:DefaultCustControl", WNDPROCCUSTCONTROL, "Static"), NODESC},
  {23, NODESC, NODESC}, {24, NODESC, NODESC}, {25, NODESC, NODESC}, {26, NODESC, NODESC},
};
#undef DESC
#undef NODESC

struct Engine {
  HINSTANCE instance;
  // Switches the lookups from the constant tables to the copies. A shutdown leaves it set; the
  // next start-up clears it with the rest of the structure.
  BOOL started;
  BOOL mono, palettes;
  SIZE charSize;
  int logPixelsY;
  char face[32];
  FedObjTypeInfo types[kFedTypeCount];
  FedClassInfo classes[kFedTypeCount];
  // Slot i holds the cursor with id 11000 + i.
  HCURSOR cursors[41];
  // The styles the classes were registered with, by type. Custom controls are left out, since each
  // of their classes carries its own style in a class word.
  UINT classStyles[23];
  HBITMAP bitmaps[8];
  WORD recordHeap, pictureHeap;
  // Set by the first top-level window made outside run mode and cleared by a new start-up only.
  BOOL designMade;
  // TRUE while a window is created just to reach the class memory of a custom class, so that code
  // running during its creation can tell it from a real control.
  BOOL registeringCustom;
} g;

BOOL NullDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The class description of a window: style, procedure, extra bytes, background and cursor.
void DescribeWindow(HWND hwnd, WNDCLASS* wc) {
  // Reads the class back from a live window, which also gives the procedure and extra bytes of a
  // class whose name the caller does not know.
  memset(wc, 0, sizeof *wc);
  wc->style = GetClassWord(hwnd, GCW_STYLE);
  wc->lpfnWndProc = GetClassWndProc(hwnd);
  wc->cbClsExtra = GetClassWord(hwnd, GCW_CBCLSEXTRA);
  wc->cbWndExtra = GetClassWord(hwnd, GCW_CBWNDEXTRA);
  wc->hbrBackground = (HBRUSH)GetClassWord(hwnd, GCW_HBRBACKGROUND);
  wc->hCursor = (HCURSOR)GetClassWord(hwnd, GCW_HCURSOR);
}

void ReadDisplayFacts() {
  // An information context is enough for these queries. If there is none, the screen's DC serves,
  // and each kind is given back by its own call at the end.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = ic ? ic : GetDC(0);
  int colours = GetDeviceCaps(dc, NUMCOLORS);
  g.mono = colours == 2;
  // Devices with more than 8 bits per pixel answer -1, so a negative count means many colours: 16
  // gives FALSE, 256 and -1 give TRUE.
  g.palettes = colours > 16 || colours < 0;
  TEXTMETRIC tm;
  // This call also fills tm, whose height the next line reads, so the order matters.
  g.charSize.cx = WobGetAvgCharWidth(&tm, dc);
  // Rounded down to an even height: 13 becomes 12, 16 stays 16.
  g.charSize.cy = tm.tmHeight & ~1;
  GetTextFace(dc, sizeof g.face, g.face);
  g.logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  if (ic) DeleteDC(ic);
  else ReleaseDC(0, dc);
}

// The scroll bars' sizes come from the system metrics, in pixels.
void SetScrollBarSizes() {
  FedObjTypeInfo& h = g.types[kObjHScroll];
  // Two thumbs plus two arrow buttons, each arrow one pixel short. With both metrics at 16 the
  // default is 2 * 16 + 2 * 15 = 62 and the minimum, the arrows alone, is 30.
  h.defWidth = (int16_t)(2 * GetSystemMetrics(SM_CXHTHUMB) + 2 * (GetSystemMetrics(SM_CXHSCROLL) - 1));
  h.defHeight = (int16_t)GetSystemMetrics(SM_CYHSCROLL);
  h.minWidth = (int16_t)(2 * (GetSystemMetrics(SM_CXHSCROLL) - 1));
  // Half the bar's height, rounded up: 17 gives 9. The vertical bar below mirrors these rules with
  // width and height exchanged.
  h.minHeight = (int16_t)((GetSystemMetrics(SM_CYHSCROLL) + 1) / 2);
  FedObjTypeInfo& v = g.types[kObjVScroll];
  v.defWidth = (int16_t)GetSystemMetrics(SM_CXVSCROLL);
  v.defHeight = (int16_t)(2 * GetSystemMetrics(SM_CYVTHUMB) + 2 * (GetSystemMetrics(SM_CYVSCROLL) - 1));
  v.minWidth = (int16_t)((GetSystemMetrics(SM_CXVSCROLL) + 1) / 2);
  v.minHeight = (int16_t)(2 * (GetSystemMetrics(SM_CYVSCROLL) - 1));
}

// Ids from 11000 to 11040 come from the loaded slots, so those must be filled first. Other ids are
// taken as system cursors, and 0 stays no cursor.
HCURSOR CursorOfId(WORD id) {
  if (id >= 11000 && id <= 11040) return g.cursors[id - 11000];
  if (id) return LoadCursor(0, MAKEINTRESOURCE(id));
  return 0;
}

}  // namespace

// ---- tables ------------------------------------------------------------------------------

const FedObjTypeInfo* FedTypeInfo(WORD type) {
  // The pointer leads into the engine's own table, not to a copy for the caller; a type out of
  // range gives null.
  if (type >= kFedTypeCount) return nullptr;
  return g.started ? &g.types[type] : &kTypeInfo[type];
}

const FedClassInfo* FedClassInfoOf(WORD type) {
  if (type >= kFedTypeCount) return nullptr;
  return g.started ? &g.classes[type] : &kClassInfo[type];
}

HCURSOR FedCursor(WORD id) { return id >= 11000 && id <= 11040 ? g.cursors[id - 11000] : 0; }
HINSTANCE FedInstance() { return g.instance; }
SIZE FedScreenCharSize() { return g.charSize; }
HBITMAP FedBitmap(WORD id) { return id >= 11000 && id < 11008 ? g.bitmaps[id - 11000] : 0; }
// 96 stands in until the display has been read.
int FedScreenLogPixelsY() { return g.logPixelsY ? g.logPixelsY : 96; }
BOOL FedIsMonochrome() { return g.mono; }
WORD FedRecordHeap() { return g.recordHeap; }
WORD FedPictureHeap() { return g.pictureHeap; }
BOOL FedDesignObjectMade() { return g.designMade; }
BOOL FedIsRegisteringCustom() { return g.registeringCustom; }

UINT FedClassStyle(HWND hwnd) {
  WORD type = WobGetObjType(hwnd);
  // The style of a custom control belongs to its window class, not to its type, so it is read from
  // the window.
  if (type == kObjCustom) return WobGetClassWord(hwnd, WCX_CUSTSTYLE);
  return type < 23 ? g.classStyles[type] : 0;
}

// ---- registration ----------------------------------------------------------------------------

BOOL FedRegisterTypeClass(HWND owner, const FedObjTypeInfo* info, FedClassDesc* d, DLGPROC dlgProc) {
  WORD t = info->type;
  WNDCLASS base;
  HWND temp = 0;
  memset(&base, 0, sizeof base);
  if (t == kObjForm) {
    // The form's base is the class of a real dialog, so one is created from its template and its
    // class is read back.
    temp = CreateDialog(g.instance, MAKEINTRESOURCE(11000), owner, dlgProc);
    if (!temp) return FALSE;
    DescribeWindow(temp, &base);
  } else if (t == kObjMdi) {
    WNDCLASS mc;
    if (!GetClassInfo(0, "mdiclient", &mc)) return FALSE;
    // The MDI client is registered again as a private class of the program that also receives
    // double clicks.
    mc.style = (mc.style & ~CS_GLOBALCLASS) | CS_DBLCLKS;
    mc.hInstance = g.instance;
    mc.lpszClassName = "Fdx:MDIClient";
    UnregisterClass("Fdx:MDIClient", g.instance);
    if (!RegisterClass(&mc)) return FALSE;
    // The frame itself has no class to build on. Apart from this brush its base description stays
    // zero, so its base procedure is null.
    base.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  } else if (t == kObjField) {
    // A real field is created, not just looked up, because its text rectangle is measured further
    // down.
    temp = CreateWindow(d->baseClass, "", info->defStyle & ~WS_VISIBLE, 0, 0, 0, 0, owner, 0, g.instance, nullptr);
    if (!temp) return FALSE;
    DescribeWindow(temp, &base);
  } else if (!GetClassInfo(0, d->baseClass, &base) && !GetClassInfo(g.instance, d->baseClass, &base)) {
    // Bases are looked for among the system's classes and then among the program's own; without
    // one the type cannot be registered.
    return FALSE;
  }
  d->baseProc = base.lpfnWndProc;

  WNDCLASS wc = base;
  // The class becomes private to the program and loses the alignment and saved-bits styles of its
  // base; double clicks are added.
  wc.style = (base.style & ~(CS_SAVEBITS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW | CS_GLOBALCLASS)) | CS_DBLCLKS;
  if (t != kObjForm && t != kObjMdi) wc.style |= CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = d->proc;
  // The engine's class memory follows the base's own: signature (4 bytes), type (2) and base
  // procedure (4) make 10, and a custom class adds a style word for 12.
  wc.cbClsExtra = base.cbClsExtra + (t == kObjCustom ? 12 : 10);
  // One more word for the record handle, at the very end: a base with 6 extra bytes gives 8, and
  // the handle lies at offset 6.
  wc.cbWndExtra = base.cbWndExtra + 2;
  wc.hInstance = g.instance;
  // Without a class cursor the system does not set one by itself; the base's cursor is kept as the
  // type's run cursor below.
  wc.hCursor = 0;
  wc.hIcon = 0;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = d->className;
  if (t == kObjForm || t == kObjMdi) wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  UnregisterClass(d->className, g.instance);   // a new start-up registers afresh
  BOOL ok = RegisterClass(&wc) != 0;
  if (ok && base.hCursor) g.types[t].runCursor = (WORD)base.hCursor;
  if (ok && t == kObjCustom) {
    ok = FALSE;   // the custom class's longs are written through a window of it
    g.registeringCustom = TRUE;
    HWND w = CreateWindow(d->className, "", WS_CHILD, 0, 0, 0, 0, owner, 0, g.instance, nullptr);
    if (w) {
      WobSetClassLong(w, WCX_BASEPROC, UserProcToLong(d->baseProc));
      WobSetClassWord(w, WCX_CUSTSTYLE, (WORD)wc.style);
      DestroyWindow(w);
      ok = TRUE;
    }
    g.registeringCustom = FALSE;
  }
  // Tool bars and dialogs use the form's description under names of their own, and dialogs also
  // save the bits beneath them. FedFindBaseProc relies on this when it treats the three alike.
  if (ok && t == kObjForm) {
    wc.lpszClassName = "Fdx:FormToolBar";
    UnregisterClass(wc.lpszClassName, g.instance);
    ok = RegisterClass(&wc) != 0;
    wc.style |= CS_SAVEBITS;
    wc.lpszClassName = "Fdx:Dialog";
    UnregisterClass(wc.lpszClassName, g.instance);
    ok = ok && RegisterClass(&wc) != 0;
  }
  if (ok && t == kObjField && temp) {
    // The field gets a size so that its formatting rectangle is meaningful. The top of that
    // rectangle becomes the text offset of background text, which lines it up with text in fields.
    SetWindowPos(temp, 0, 0, 0, 825, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = {0, 0, 0, 0};
    SendMessage(temp, EM_GETRECT, 0, (LPARAM)&rc);
    g.types[kObjBkText].textOffsetY = (int16_t)rc.top;
  }
  if (ok && t != kObjCustom && t < 23) g.classStyles[t] = wc.style;
  if (temp) DestroyWindow(temp);
  return ok;
}

BOOL FedRegisterAccFrameClass(HINSTANCE hInstance, LPCSTR className, int cbWndExtra) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = FedAccFrameWndProc;
  wc.cbClsExtra = 10;
  wc.cbWndExtra = cbWndExtra;
  wc.hInstance = hInstance;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = className;
  UnregisterClass(className, hInstance);
  return RegisterClass(&wc) != 0;
}

BOOL FedRegisterCustomClass(LPCSTR engineClass, HINSTANCE libInstance, LPCSTR libClass) {
  WNDCLASS lib;
  // The library's own class is preferred to a system class of the same name.
  if (!GetClassInfo(libInstance, libClass, &lib) && !GetClassInfo(0, libClass, &lib)) return FALSE;
  WNDCLASS wc = lib;
  wc.style = (lib.style & ~CS_GLOBALCLASS) | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROCCUSTCONTROL;
  wc.cbClsExtra = lib.cbClsExtra + 12;
  // The record handle uses the last of these bytes, as elsewhere, because it is found from the end
  // of the extra bytes.
  wc.cbWndExtra = lib.cbWndExtra + 4;
  wc.hInstance = g.instance;
  wc.lpszClassName = engineClass;
  WNDCLASS have;
  // A class that is already registered counts as success, so asking for the same control twice
  // works.
  if (!RegisterClass(&wc) && !GetClassInfo(g.instance, engineClass, &have)) return FALSE;
  // Needs the class that start-up registers; the window is only a parent for the child below.
  HWND owner = CreateWindow("Fdx:FedHack", "", WS_POPUP, 0, 0, 0, 0, 0, 0, g.instance, nullptr);
  g.registeringCustom = TRUE;
  HWND w = CreateWindow(engineClass, "", WS_CHILD, 0, 0, 0, 0, owner, 0, g.instance, nullptr);
  if (w) {
    // Class memory can be written only through a window of the class. The values stay after that
    // window is gone and hold for every later window of the class.
    WobSetClassLong(w, WCX_BASEPROC, UserProcToLong(lib.lpfnWndProc));
    WobSetClassWord(w, WCX_CUSTSTYLE, (WORD)lib.style);
    DestroyWindow(w);
  }
  g.registeringCustom = FALSE;
  if (owner) DestroyWindow(owner);
  return w != 0;
}

WNDPROC FedFindBaseProc(HWND hwnd, WORD type) {
  char name[40] = "";
  GetClassName(hwnd, name, sizeof name);
  // These three types share one registered base, so the search goes on under the form's name and
  // type.
  if (type == kObjForm || type == kObjDialog || type == kObjToolBar) {
    strcpy(name, "Fdx:Form");
    type = kObjForm;
  }
  const FedClassInfo* ci = FedClassInfoOf(type);
  if (!ci) return nullptr;
  for (const FedClassDesc* d : {&ci->plain, &ci->tv})
    if (d->className && *d->className && !strcmp(d->className, name) && d->baseProc) return d->baseProc;
  return nullptr;
}

// ---- object records ------------------------------------------------------------------------

BOOL FedCreateWindowRecord(HWND hwnd, const WobCreateParams* p) {
  WORD ptype = p ? p->type : 0;
  // The table window's classes keep their own signature there; its kind test knows them.
  if (!WobIsTableKindWindow(hwnd))
    WobSetClassLong(hwnd, WCX_SIGNATURE, (LONG)kWobSignature);
  // The type word belongs to the class, so the first window fixes it and later ones keep it
  // whatever their parameters say. It is therefore read back below instead of using ptype.
  if (!WobGetClassWord(hwnd, WCX_TYPE)) WobSetClassWord(hwnd, WCX_TYPE, ptype);
  WobClearCaches();
  WORD type = WobGetClassWord(hwnd, WCX_TYPE);
  // Tables, child tables, columns and account frames are left out of the search for a base
  // procedure.
  if (type != kObjTable && type != kObjChildTable && type != kObjColumn && type != kObjAccFrame &&
      !WobGetClassLong(hwnd, WCX_BASEPROC)) {
    if (WNDPROC base = FedFindBaseProc(hwnd, type)) WobSetClassLong(hwnd, WCX_BASEPROC, UserProcToLong(base));
  }
  if (type == kObjTable && GetClassWord(hwnd, GCW_HICON)) SetClassWord(hwnd, GCW_HICON, 0);
  const FedObjTypeInfo* ti = FedTypeInfo(type);
  // Types beyond the table get a type part of 22 bytes; with the 18 common bytes that makes a
  // record of 40.
  UINT t = type < kFedTypeCount && ti ? ti->typePartSize : 22;
  int extra = (int)GetClassWord(hwnd, GCW_CBWNDEXTRA);
  // Without the heap or the extra word there is nowhere to keep a record, so the creation fails.
  if (!g.recordHeap || extra < 2) return FALSE;
  DWORD far = MemSubHeapAlloc(g.recordHeap, LMEM_MOVEABLE | LMEM_ZEROINIT, t + 18);
  if (!far) return FALSE;
  WORD h = LOWORD(far);
  BYTE* rec = (BYTE*)FarToNative(MemSubHeapDeref(g.recordHeap, h));
  // The record's first word tells the size of its type part.
  SetWord(rec, 0, (WORD)t);
  SetWindowWord(hwnd, extra - 2, h);
  BOOL run = p && (p->flags & WCP_RUNMODE);
  if (WobIsTopLevelObjectType(type)) {
    WobSetObjWord(hwnd, WOW_FLAGS, run ? WFF_RUNMODE : 0);
    if (!run) g.designMade = TRUE;
  }
  // The selected state applies to design windows only; in run mode the request is ignored.
  if (p && (p->flags & WCP_SELECT) && !run) WobSetObjWord(hwnd, WOW_STATE, WobGetObjWord(hwnd, WOW_STATE) | WOS_SELECTED);
  if (type == kObjCustom && p && (p->flags & WCP_HOLLOW)) WobSetCustomFlags(hwnd, WCF_HOLLOW, TRUE);
  WobClearCaches();
  return TRUE;
}

void FedDestroyWindowRecord(HWND hwnd) {
  // A window without a record skips this block but still loses its properties below.
  WORD h = WobRecordHandle(hwnd);
  if (h) {
    if (WobIsFormClass(hwnd)) FedFreeStatics(hwnd);
    // The local heap that the creation gave a form or a multiline field goes with it.
    WORD type = WobGetObjType(hwnd);
    if (WobIsFormClass(hwnd) || type == kObjMultiline)
      if (WORD heap = WobGetExtWord(hwnd, WXW_LOCALHEAP)) MemSubHeapDestroy(heap);
    if (WobIsTopLevelObjectType(type)) MnuFreeKeyList(hwnd);
    // Freed last, because the calls above still read the record. The window word is then zeroed,
    // so a second call finds nothing to free.
    MemSubHeapFree(g.recordHeap, h);
    SetWindowWord(hwnd, (int)GetClassWord(hwnd, GCW_CBWNDEXTRA) - 2, 0);
  }
  // The cursor properties go with the record (cursors are shared resources here, so there is
  // nothing of them to destroy).
  static const char* const kProps[3] = {"FedWindowCursor", "FedDragDropCursor", "FedNoDropCursor"};
  BOOL any = FALSE;
  for (const char* prop : kProps)
    if (RemoveProp(hwnd, prop)) any = TRUE;
  // The flags go only when at least one cursor property was there.
  if (any) RemoveProp(hwnd, "FedCursorFlags");
  RemoveProp(hwnd, "FedScrollBars");
  WobClearCaches();
}

// ---- start-up and shut-down ----------------------------------------------------------------

BOOL FedStartup(HINSTANCE hInstance, HINSTANCE hPrevInstance, int) {
  // Must come before the structure is zeroed, or the handles of the running engine would be lost.
  if (g.started) FedShutdownEx(TRUE);
  memset(&g, 0, sizeof g);
  FedClearHooks();
  WobClearCaches();
  g.instance = hInstance;
  ReadDisplayFacts();
  memcpy(g.types, kTypeInfo, sizeof g.types);
  memcpy(g.classes, kClassInfo, sizeof g.classes);
  g.started = TRUE;   // the tables are read from their copies from here on

  // Bitmaps, cursors and window classes are set up by the first instance only.
  if (!hPrevInstance) {
    for (int i = 0; i < 8; i++) g.bitmaps[i] = LoadBitmap(hInstance, MAKEINTRESOURCE(11000 + i));
    for (int i = 0; i < 41; i++) {
      // A slot with a system id takes the system's cursor, an empty one the program's resource:
      // slot 0 loads the west-east arrow, slot 8 resource 11008. A cursor that fails to load
      // becomes the arrow.
      HCURSOR c = kCursorSlots[i] ? LoadCursor(0, MAKEINTRESOURCE(kCursorSlots[i]))
                                  : LoadCursor(hInstance, MAKEINTRESOURCE(11000 + i));
      g.cursors[i] = c ? c : LoadCursor(0, IDC_ARROW);
    }
    // Frames, lines and pictures name Fdx:RealFrame and Fdx:RealLine as their bases, so those
    // classes must exist before the loop below looks them up.
    if (!FedRegisterGraphicClasses(hInstance) || !FedRegisterAccFrameClass(hInstance, "Fdx:AccFrame", 22))
      return FALSE;
    FedInstallDesigner();
    WNDCLASS hack = {};
    hack.lpfnWndProc = DefWindowProc;
    hack.hInstance = hInstance;
    hack.lpszClassName = "Fdx:FedHack";
    WNDCLASS have;
    if (!GetClassInfo(hInstance, "Fdx:FedHack", &have) && !RegisterClass(&hack)) return FALSE;
    HWND owner = CreateWindow("Fdx:FedHack", "", WS_POPUP, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
    if (!owner) return FALSE;
    BOOL ok = TRUE;
    for (WORD t = 0; t < kFedTypeCount && ok; t++) {
      FedObjTypeInfo& info = g.types[t];
      // Turned into a handle before the registration, which may replace it with the base class's
      // cursor. Done afterwards, that handle would be taken for an id.
      info.runCursor = (WORD)CursorOfId(info.runCursor);
      for (FedClassDesc* d : {&g.classes[t].plain, &g.classes[t].tv})
        if (d->className && *d->className && d->baseClass) ok = FedRegisterTypeClass(owner, &info, d, NullDlgProc);
    }
    DestroyWindow(owner);
    if (!ok) return FALSE;
  }
  g.recordHeap = MemSubHeapCreate(16, 2056);
  g.pictureHeap = MemSubHeapCreate(16, 2056);
  if (!g.recordHeap || !g.pictureHeap) return FALSE;
  if (!ClrStartup()) return FALSE;
  FedPaletteStartup();
  if (!hPrevInstance) {
    for (FedObjTypeInfo& info : g.types) {
      // Converted exactly once, since the field holds an id before and a handle after.
      info.toolCursor = (WORD)CursorOfId(info.toolCursor);
      info.sizeCursor = (WORD)CursorOfId(info.sizeCursor);
    }
    // The scroll bars' sizes are written into the copied table, so this must follow the copying.
    SetScrollBarSizes();
  }
  // Installed last, so a start-up that failed earlier leaves the outline without this lookup.
  OutlSetWindowLookup(WobWindowItemLookup);
  return TRUE;
}

void FedShutdown() { FedShutdownEx(FALSE); }

void FedShutdownEx(BOOL) {
  WobFreeTableMarks();
  for (HBITMAP& b : g.bitmaps) {
    if (b) DeleteObject(b);
    // Bitmaps and heap handles are zeroed as they are freed, so a second shutdown, such as the one
    // a new start-up makes, does not free them again.
    b = 0;
  }
  if (g.recordHeap) MemSubHeapDestroy(g.recordHeap);
  if (g.pictureHeap) MemSubHeapDestroy(g.pictureHeap);
  g.recordHeap = g.pictureHeap = 0;
  ClrShutdown();
  FedFreeRevealList();
  FedFreeArrangeBlock();
  FedPaletteShutdown();
  FedClearHooks();
  WobClearCaches();
  // The outline must not call the window lookup once the records are gone.
  OutlSetWindowLookup(nullptr);
}
