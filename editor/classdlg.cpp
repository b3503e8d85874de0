// Tools > Class: New Class (dialog 25), Make Class (28), Edit Class (60) and Derive Classes (50).
// New Class's palette is a tool box of the designer's object tools (the child kinds and then the
// four top-level kinds); the button chosen gives the object type and so the class type. OK or
// Apply checks the name and the type and appends the class definition to the application's
// Class Definitions; Apply then clears the dialog for the next class. Make Class makes a class
// from the selected object's values and can turn the object into an instance of it. Edit Class
// renames a class and rewrites its description and bases. Derive Classes picks and orders the
// base classes of the three. When a dialog closes, the class it made is selected and shown.
#include "editor/classdlg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/clsname.h"
#include "editor/designwin.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/toolbox.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/copy.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"

namespace {

enum : int {
  kNewClassDialog = 25, kMakeClassDialog = 28,
  kName = 2501, kPalette = 2502, kBaseList = 2503, kCanvas = 2504, kDerivedGroup = 2505,
  kDescription = 2506, kSelect = 2508, kCustomize = 2509, kNew = 2510, kApply = 2511,
};
constexpr UINT kHelpMessage = 0x83FF;
constexpr DWORD kNewClassHelp = 25;
constexpr int kMaxClassName = 32;
// The palette: the twenty-four buttons of the object tools, two to a row.
constexpr int kPaletteButtons = 24, kPaletteColumns = 2;

struct ClassDialogState {
  HWND dialog;
  int dialogId;        // which of the three it is (25, 28 or 60)
  WORD classType;      // 0 while no palette button is chosen
  WORD objectType;
  HITEM createdClass;  // the class made by the last OK or Apply
  HITEM object;        // Make Class: the object the class is made from
  WORD pendingAttr;    // an attribute type the attribute chooser handed over before OK
  int paletteSel;      // the palette button chosen (-1 none)
  WORD savedTool, savedToolParam;   // the designer's tool when the dialog opened
  BOOL toolsBoxOpen;   // the Tools box was open then (it is closed while the dialog runs)
};
ClassDialogState g_cld;

// The copy Edit Class puts in the old class's place (tests put one in that refuses memory).
HITEM CopyClassTree(HOUTLINE outline, HITEM parent, HITEM after, HOUTLINE from, HITEM source) {
  return OutlCopyTree(outline, parent, after, from, source, FALSE, FALSE, FALSE);
}
CldCopyFn g_copyClass = CopyClassTree;

std::string ItemName(HITEM item) {
  WORD len = 0;
  const char* text = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return text ? std::string(text, len) : std::string();
}

std::string DlgText(HWND dlg, int id) {
  HWND control = GetDlgItem(dlg, id);
  int len = control ? GetWindowTextLength(control) : 0;
  std::string text((size_t)len + 1, '\0');
  if (len) GetWindowText(control, &text[0], len + 1);
  text.resize((size_t)len);
  return text;
}

// ---- the preview --------------------------------------------------------------------------
// A scratch outline holds a Dialog Box whose design window lies over the dialog's canvas
// control, and in it an object of the class being defined, named by a working class
// "cls_MM11". The developer designs that object; its values go to the class on OK.

constexpr const char* kPreviewClassName = "cls_MM11";
HITEM FindClassNoCase(const std::string& name);

// The attribute values of an item as texts: all of them, or only those it does not inherit.
typedef std::vector<std::pair<WORD, std::string>> ValueTexts;
ValueTexts TakeValues(HITEM item, BOOL ownOnly) {
  ValueTexts out;
  for (WORD a : AttrLayoutTypeList(OutlItemType(item))) {
    if (a == ITYP_ClassName) continue;
    if (ownOnly && AttrIsClassSlot(item, a) && AttrIsInheritedForItem(HIWORD(item), LOWORD(item), a)) continue;
    WORD len = 0;
    const char* text = AttrGetItemValueText(item, a, FALSE, &len);
    if (text && len) out.push_back({a, std::string(text, len)});
  }
  return out;
}
// The values set on the attributes of the same types that item keeps.
BOOL PutValues(HITEM item, const ValueTexts& values) {
  std::vector<WORD> own = AttrLayoutTypeList(OutlItemType(item));
  for (const auto& [a, text] : values)
    if (std::find(own.begin(), own.end(), a) != own.end() && !AttrSetValueText(item, a, text.c_str(), 0, FALSE))
      return FALSE;
  return TRUE;
}

// The own values of an item's children as texts, level by level.
struct ChildValues {
  WORD type;
  std::string text;
  std::vector<ChildValues> children;
};
std::vector<ChildValues> TakeChildValues(HITEM item) {
  std::vector<ChildValues> out;
  for (HITEM c = OutlGetFirstChild(item); c; c = OutlGetNextSibling(c)) {
    WORD len = 0;
    const char* text = AttrGetItemValueText(c, ATTR_OWN, FALSE, &len);
    out.push_back({OutlItemType(c), text && len ? std::string(text, len) : std::string(), TakeChildValues(c)});
  }
  return out;
}
// The values set on the item's children of the same types; values without a counterpart are
// left out.
BOOL PutChildValues(HITEM to, const std::vector<ChildValues>& values) {
  for (const ChildValues& v : values) {
    HITEM d = OutlFindChild(to, v.type, FALSE);
    if (!d) continue;
    if (!v.text.empty() && !AttrSetValueText(d, ATTR_OWN, v.text.c_str(), 0, FALSE)) return FALSE;
    if (!PutChildValues(d, v.children)) return FALSE;
  }
  return TRUE;
}
// An object's values as a class made from it takes them.
struct ObjectValues {
  ValueTexts attrs;
  std::vector<ChildValues> children;
};

struct PreviewState {
  HOUTLINE outline;
  int canvasId;        // the dialog's canvas control
  HITEM contents;      // the Dialog Box's Contents, where the object is made
  HWND canvas;         // the Dialog Box's design window
  HITEM cls, object;   // the working class and the object shown (a column's child table)
  HITEM instance;      // the object of the class (the column itself)
  HWND objectWindow;
  HITEM appItem;       // the preview's Application Description, where top-level objects go
  HWND dialog;         // the class dialog
  int customizeId;     // its "Customize..." button
  BOOL topLevel;       // the object is a top-level window, shown beside the dialog
  HWND customizeWindow;   // that window, 0 while it is not open
};
PreviewState g_preview;

// Switches the current outline for a scope.
struct InOutline {
  explicit InOutline(HOUTLINE o) : prev(DocSetCurrent(o)) {}
  ~InOutline() { DocSetCurrent(prev); }
  HOUTLINE prev;
};

void SetStateFlags(HOUTLINE o, WORD bits, BOOL on) {
  BYTE* rec = DocRecordPtr(o);
  if (!rec) return;
  WORD v = GetWord(rec, drStateFlags);
  SetWord(rec, drStateFlags, (WORD)(on ? v | bits : v & ~bits));
}
WORD OutlineFlagsOf(HOUTLINE o, WORD offset) {
  BYTE* rec = o ? DocRecordPtr(o) : nullptr;
  return rec ? GetWord(rec, offset) : 0;
}

// The text of a choice value of an attribute type ("" when the list has none).
std::string ChoiceText(WORD attrType, WORD value) {
  for (const ItypChoice* c = ItypEnumList(ItypValueKind(attrType)); c; c = ItypEnumNext(c))
    if (c->value == value && c->name) return c->name;
  return std::string();
}
void SetChoice(HITEM item, WORD attrType, WORD value) {
  std::string text = ChoiceText(attrType, value);
  if (!text.empty()) AttrSetValueText(item, attrType, text.c_str(), 0, FALSE);
}

void PlaceCanvas(HWND dlg) {
  HWND frame = GetDlgItem(dlg, g_preview.canvasId);
  if (!g_preview.canvas || !frame || !IsWindow(g_preview.canvas)) return;
  RECT r;
  if (!OedGetChildRect(frame, FALSE, &r)) return;
  SetWindowPos(g_preview.canvas, HWND_TOP, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2,
               SWP_NOACTIVATE);
}

BOOL PreviewModified() {
  return g_preview.outline && (OutlineFlagsOf(g_preview.outline, drOutlineFlags) & DOCF_MODIFIED);
}
void ClearPreviewModified() {
  if (BYTE* rec = g_preview.outline ? DocRecordPtr(g_preview.outline) : nullptr)
    SetWord(rec, drOutlineFlags, (WORD)(GetWord(rec, drOutlineFlags) & ~DOCF_MODIFIED));
}

void DestroyPreviewObject() {
  if (g_preview.objectWindow && IsWindow(g_preview.objectWindow)) DestroyWindow(g_preview.objectWindow);
  g_preview.objectWindow = 0;
  HWND customized = g_preview.customizeWindow;
  g_preview.customizeWindow = 0;
  if (customized && IsWindow(customized)) DestroyWindow(customized);
  g_preview.topLevel = FALSE;
  if (g_preview.outline) {
    InOutline in(g_preview.outline);
    if (g_preview.object) OutlDeleteTree(g_preview.object, FALSE);
    if (g_preview.cls && !lstrcmp(ItemName(g_preview.cls).c_str(), kPreviewClassName))
      OutlDeleteTree(g_preview.cls, FALSE);
  }
  g_preview.object = g_preview.cls = g_preview.instance = 0;
  ClearPreviewModified();   // nothing is shown, so no edit is left to ask about
}

// The edits the developer made to the previewed object, onto the class made from it.
BOOL ApplyPreviewEdits(HITEM cls) {
  if (!PreviewModified() || !g_preview.instance || !cls) return TRUE;
  ValueTexts values;
  {
    InOutline in(g_preview.outline);
    values = TakeValues(g_preview.instance, TRUE);
  }
  // The preview's own hiding of its object is not the developer's edit.
  values.erase(std::remove_if(values.begin(), values.end(),
                              [](const auto& v) { return v.first == ITYP_ChildVisible || v.first == ITYP_DesignVisible; }),
               values.end());
  if (!PutValues(cls, values)) return FALSE;
  // Items put under the object's own sections (its message actions, say) go under the class's
  // sections of the same types; a kind of item the class's section holds already is its own.
  struct Carried {
    HITEM item;
    WORD sectionType, type;
  };
  std::vector<Carried> carried;
  {
    InOutline in(g_preview.outline);
    for (HITEM section = OutlGetFirstChild(g_preview.instance); section; section = OutlGetNextSibling(section))
      for (HITEM c = OutlGetFirstChild(section); c; c = OutlGetNextSibling(c))
        carried.push_back({c, OutlItemType(section), OutlItemType(c)});
  }
  std::vector<std::pair<WORD, WORD>> held;   // section type, item type the class had
  for (const Carried& c : carried)
    if (HITEM to = OutlFindChild(cls, c.sectionType, FALSE))
      for (HITEM k = OutlGetFirstChild(to); k; k = OutlGetNextSibling(k)) held.push_back({c.sectionType, OutlItemType(k)});
  BOOL any = FALSE;
  for (const Carried& c : carried) {
    HITEM to = OutlFindChild(cls, c.sectionType, FALSE);
    if (!to || std::find(held.begin(), held.end(), std::make_pair(c.sectionType, c.type)) != held.end()) continue;
    if (!OutlCopyTree(DocGetCurrent(), to, OutlGetLastChildRaw(to), g_preview.outline, c.item, FALSE, FALSE, FALSE))
      return FALSE;
    any = TRUE;
  }
  if (any) OutlUpdateRowCounts(1, cls);
  return TRUE;
}

// The design window of a preview item under parent, 0 when none; the application stays the
// current outline.
HWND PreviewWindowOf(HITEM item, HWND parent) {
  InOutline keep(DocGetCurrent());
  HWND w = WobCreateItemWindow(g_preview.outline, item, parent, FALSE, nullptr);
  return w && w != kWobNoWindow ? w : 0;
}

// The preview outline: an Application Description with the application's Formats, Window
// Defaults and class definitions, and a Dialog Box shown over the canvas control.
void OpenPreview(HWND dlg, int canvasId, int customizeId) {
  g_preview = {};
  g_preview.canvasId = canvasId;
  g_preview.customizeId = customizeId;
  g_preview.dialog = dlg;
  HOUTLINE app = DocGetCurrent();
  HITEM appGlobals = app ? OutlFindPath(0, {ITYP_Application, ITYP_Globals}) : 0;
  HOUTLINE p = DocNew(0, TRUE, FALSE);
  DocSetCurrent(app);   // a new outline is made the current one
  if (!p) return;
  SetStateFlags(p, DOCS_PREVIEW1, TRUE);
  HITEM dialogBox = 0;
  {
    InOutline in(p);
    SetStateFlags(p, DOCS_PREVIEW2, TRUE);
    HITEM appItem = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    g_preview.appItem = appItem;
    HITEM globals = appItem ? OutlFindChild(appItem, ITYP_Globals, FALSE) : 0;
    if (globals && appGlobals) {
      // The sections are copied over the preview's own (empty) ones.
      for (WORD type : {(WORD)ITYP_Formats, (WORD)ITYP_WindowDefs, (WORD)ITYP_ClassDefines}) {
        HITEM src = 0;
        {
          InOutline back(app);
          src = OutlFindChild(appGlobals, type, FALSE);
        }
        if (!src) continue;
        HITEM own = OutlFindChild(globals, type, FALSE);
        HITEM copy = OutlCopyTree(p, globals, own ? own : OutlGetLastChildRaw(globals), app, src, FALSE, FALSE, FALSE);
        if (copy && own) OutlDeleteTree(own, FALSE);
      }
    }
    dialogBox = appItem ? OutlInsertLastChild(appItem, ITYP_DialogBox, nullptr) : 0;
    if (dialogBox) {
      SetChoice(dialogBox, ITYP_DialogType, 1);
      SetChoice(dialogBox, ITYP_FormDispStyle, 2);
      g_preview.contents = OutlFindChild(dialogBox, ITYP_FormContents, FALSE);
    }
    OutlRecountRows(TRUE);
  }
  g_preview.outline = p;
  ClearPreviewModified();
  if (!dialogBox) return;
  HWND canvas = PreviewWindowOf(dialogBox, dlg);
  if (!canvas) return;
  // The Dialog Box becomes a pane of the class dialog.
  DWORD style = (DWORD)GetWindowLong(canvas, GWL_STYLE);
  style &= ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  SetWindowLong(canvas, GWL_STYLE, (LONG)(style | WS_CHILD));
  SetParent(canvas, dlg);
  g_preview.canvas = canvas;
  PlaceCanvas(dlg);
  ShowWindow(canvas, SW_SHOWNA);
  ClearPreviewModified();
}

void ClosePreview() {
  DestroyPreviewObject();
  if (g_preview.canvas && IsWindow(g_preview.canvas)) DestroyWindow(g_preview.canvas);
  if (g_preview.outline) DocFree(g_preview.outline);
  g_preview = {};
}

// The object of the class in the canvas: a working class of the class type (or, for Edit
// Class, the class itself by name) and an object of it; a column goes into a new Child Table.
// Top-level kinds are not shown in the canvas.
// "Customize...": the top-level object's design window beside the dialog, made when it is not
// open; the button is off while it is.
void CustomizePreview() {
  if (!g_preview.topLevel || !g_preview.object || g_preview.customizeWindow) return;
  // Making the window is not an edit of the object.
  BOOL modified = PreviewModified();
  PreviewWindowOf(g_preview.object, 0);   // the engine tells CldShowPreviewWindow
  if (HWND w = g_preview.customizeWindow) {
    // Beside the dialog: a place the preview picks is not the class's position.
    RECT r;
    GetWindowRect(g_preview.dialog, &r);
    WobSetRelayout(TRUE);
    SetWindowPos(w, HWND_TOP, r.right + 4, r.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    WobSetRelayout(FALSE);
  }
  if (!modified) ClearPreviewModified();
}

void MakePreviewObject(WORD classType, WORD objectType, const char* className, const ObjectValues* classValues = nullptr,
                       BOOL newClass = FALSE) {
  DestroyPreviewObject();
  if (!g_preview.outline || !g_preview.contents || !classType || !objectType) return;
  BOOL topLevel = ItypIsTopLevelKind(objectType) || objectType == ITYP_MDIWindow;
  HWND customize = GetDlgItem(g_preview.dialog, g_preview.customizeId);
  if (g_preview.canvas) ShowWindow(g_preview.canvas, topLevel ? SW_HIDE : SW_SHOWNA);
  ShowWindow(customize, topLevel ? SW_SHOW : SW_HIDE);
  EnableWindow(customize, topLevel);
  HITEM object = 0;
  {
    InOutline in(g_preview.outline);
    HITEM defs = ClsClassDefinitions();
    HITEM cls = className ? FindClassNoCase(className) : 0;
    if (!cls && defs) {
      cls = OutlInsertLastChild(defs, classType, nullptr);
      if (cls && !AttrSetValueText(cls, ATTR_OWN, kPreviewClassName, 1, TRUE)) {
        OutlDeleteTree(cls, FALSE);
        cls = 0;
      }
      if (cls) FedItemInserted(g_preview.outline, cls);
      else MsgBoxId(g_preview.dialog, 2103, MB_OK | MB_ICONEXCLAMATION);
    }
    if (cls && classValues && PutValues(cls, classValues->attrs) && PutChildValues(cls, classValues->children))
      OutlUpdateRowCounts(1, cls);
    // A new top-level class starts as a window 2.5 inches square. The size is the class's, which
    // the object inherits: sizing the window writes the class, and the window keeps that size
    // when it is laid out or made again.
    if (cls && topLevel && newClass)
      for (WORD a : {(WORD)ITYP_WindowWidth, (WORD)ITYP_WindowHeight}) AttrSetValueText(cls, a, "2.5\"", 0, FALSE);
    g_preview.cls = cls;
    HITEM parent = topLevel ? g_preview.appItem : g_preview.contents;
    if (cls && objectType == ITYP_TableColumn) {
      HITEM table = OutlInsertLastChild(parent, ITYP_ChildTable, nullptr);
      parent = table ? OutlFindChild(table, ITYP_TableContents, FALSE) : 0;
      g_preview.object = table;
    }
    object = cls && parent ? OutlInsertLastChild(parent, objectType, nullptr) : 0;
    if (object) {
      OutlSetItemClass(object, ItemName(cls).c_str());
      // Hidden where the engine would show it: the preview shows it itself.
      if (topLevel) OedSetDesignVisible(object, FALSE);
      else SetChoice(object, ITYP_ChildVisible, 0);
      g_preview.instance = object;
      if (!g_preview.object) g_preview.object = object;
    }
    OutlRecountRows(TRUE);
  }
  if (!g_preview.object) return;
  if (topLevel) {
    g_preview.topLevel = TRUE;
    ClearPreviewModified();
    PostMessage(g_preview.dialog, WM_COMMAND, (WPARAM)g_preview.customizeId, 0);
    return;
  }
  g_preview.objectWindow = PreviewWindowOf(g_preview.object, 0);   // the engine puts it in the canvas
  if (g_preview.objectWindow) ShowWindow(g_preview.objectWindow, SW_SHOWNA);
  ClearPreviewModified();
}


// The Tools box's four top-level kinds have no object-tool bitmap: their buttons show the
// kind's short name, in the two halves (normal, selected) that the tool bitmaps have.
HBITMAP LabelBitmap(HWND dlg, const char* label, int cellWidth, int cellHeight) {
  HDC screen = GetDC(dlg);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, cellWidth * 2, cellHeight);
  ReleaseDC(dlg, screen);
  if (!dc || !bm) {
    if (dc) DeleteDC(dc);
    if (bm) DeleteObject(bm);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bm);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  for (int half = 0; half < 2; half++) {
    RECT r = {half * cellWidth, 0, (half + 1) * cellWidth, cellHeight};
    FillRect(dc, &r, (HBRUSH)GetStockObject(half ? GRAY_BRUSH : LTGRAY_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, half ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawText(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

void FillPalette(HWND dlg) {
  HWND palette = GetDlgItem(dlg, kPalette);
  if (!palette) return;
  SendMessage(palette, TBX_SETGRID, 0, MAKELONG(kPaletteButtons / kPaletteColumns, kPaletteColumns));
  int cw = 24, ch = 22;
  static const char* const kTopLevelLabels[] = {"Form", "Dlg", "Tbl", "Lum"};
  for (int i = 0; i < kPaletteButtons; i++) {
    HBITMAP bm = i < 20 ? OedToolBitmap(1, i) : LabelBitmap(dlg, kTopLevelLabels[i - 20], cw, ch);
    if (!bm) continue;
    BITMAP info = {};
    if (i < 20 && GetObject(bm, sizeof info, &info)) {
      cw = info.bmWidth / 2;
      ch = info.bmHeight;
    }
    if (HBITMAP old = (HBITMAP)SendMessage(palette, TBX_SETBITMAP, (WPARAM)i, (LPARAM)bm)) DeleteObject(old);
  }
  DWORD size = (DWORD)SendMessage(palette, TBX_SIZEFORCELLS, 0, MAKELONG(cw, ch));
  SetWindowPos(palette, 0, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "New": no type chosen, the name and the description emptied.
void ClearDialog(HWND dlg) {
  HWND palette = GetDlgItem(dlg, kPalette);
  int sel = palette ? (int)SendMessage(palette, TBX_GETSEL, 0, 0) : -1;
  if (sel >= 0) SendMessage(palette, TBX_SELECT, (WPARAM)sel, FALSE);
  g_cld.classType = g_cld.objectType = 0;
  SendDlgItemMessage(dlg, kBaseList, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dlg, kName, "");
  SetDlgItemText(dlg, kDescription, "");
}

void PaletteChanged(HWND dlg) {
  int sel = (int)SendDlgItemMessage(dlg, kPalette, TBX_GETSEL, 0, 0);
  WORD type = sel >= 0 ? OedToolItemType((WORD)sel, 1) : 0;
  WORD classType = type ? ClsObjectTypeToClassType(type) : 0;
  if (sel >= 0 && !classType) {
    MessageBeep(0);
    SendDlgItemMessage(dlg, kPalette, TBX_SELECT, (WPARAM)sel, FALSE);
  }
  g_cld.objectType = classType ? type : 0;
  g_cld.classType = classType;
  SendDlgItemMessage(dlg, kBaseList, LB_RESETCONTENT, 0, 0);
}

// OK and Apply: the checks, then the class. FALSE keeps the dialog as it is.
BOOL CreateFromDialog(HWND dlg) {
  std::string name = DlgText(dlg, kName);
  if (name.empty() || name.size() > (size_t)kMaxClassName) {
    MsgBoxId(dlg, 2078, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kName));
    return FALSE;
  }
  if (!g_cld.classType) {
    MsgBoxId(dlg, 2079, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  HITEM cls = CldCreateClassInApp(dlg, g_cld.classType, name.c_str(), DlgText(dlg, kDescription).c_str(), 0,
                                  GetDlgItem(dlg, kBaseList), g_preview.outline, g_preview.cls);
  if (!cls) return FALSE;
  if (!ApplyPreviewEdits(cls)) MsgBoxId(dlg, 2103, MB_OK | MB_ICONEXCLAMATION);
  g_cld.createdClass = cls;
  return TRUE;
}

void HelpContext(HWND dlg, DWORD context) {
  char file[32];
  if (!LoadString(KrnProgramInstance(), IDS_HELPFILE, file, sizeof file)) lstrcpyn(file, "fdxide.hlp", sizeof file);
  WinHelp(dlg, file, HELP_CONTEXT, context);
}

// After the dialog: the frame comes back when minimised, and the class is shown and selected,
// or its child of the attribute type the chooser handed over (nothing when it has none).
void ShowCreatedClass(HITEM cls, WORD pendingAttr) {
  HITEM shown = pendingAttr ? OutlFindChild(cls, pendingAttr, FALSE) : cls;
  if (!shown) return;
  HWND frame = OedFrameWindow();
  if (frame && IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  if (frame) SetActiveWindow(frame);
  OedSyncViewScrollBars(OutlGetVisibleRow(shown));
  EdcSelectItem(shown, TRUE, FALSE, TRUE, 0);
  OedShowItem(shown, FALSE, FALSE);
  // A class shown as its one line opens a level, so that its attributes show.
  if (shown == cls && OutlItemRowSpan(cls) == 1 && OutlGetFirstDisplayedChild(cls)) OedExpandCollapse(1);
}

// Runs a class dialog; when it made a class, that class is shown after it closed.
void RunClassDialog(HWND owner, int id, DLGPROC proc) {
  OedRunDialog(MAKEINTRESOURCE(id), owner, proc);
  ClassDialogState done = g_cld;
  g_cld = {};
  if (done.createdClass) ShowCreatedClass(done.createdClass, done.pendingAttr);
}

// The names in a list box, in its order.
std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> out;
  int n = list ? (int)SendMessage(list, LB_GETCOUNT, 0, 0) : 0;
  for (int i = 0; i < n; i++) {
    int len = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
    std::string text(len > 0 ? (size_t)len + 1 : 1, '\0');
    if (len > 0) SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)&text[0]);
    text.resize(len > 0 ? (size_t)len : 0);
    out.push_back(text);
  }
  return out;
}


}  // namespace

BOOL CldDialogOpen() { return g_cld.dialog != 0; }

HWND CldPreviewWindow(HOUTLINE outline) {
  if (!outline || outline != g_preview.outline || WobIsUserMode()) return 0;
  if (!(OutlineFlagsOf(outline, drStateFlags) & DOCS_PREVIEW2)) return 0;
  return g_preview.canvas && IsWindow(g_preview.canvas) ? g_preview.canvas : 0;
}

BOOL CldIsPreviewCanvas(HWND hwnd) {
  return hwnd && hwnd == g_preview.canvas && WobIsEngineWindow(hwnd);
}

void CldEnableCustomize(HOUTLINE outline, HITEM item) {
  if (!outline || outline != g_preview.outline || WobIsUserMode()) return;
  if (!item || item != g_preview.object || !g_preview.customizeWindow) return;
  g_preview.customizeWindow = 0;
  if (g_preview.topLevel) EnableWindow(GetDlgItem(g_preview.dialog, g_preview.customizeId), TRUE);
}

HWND CldCustomizeWindow() {
  return g_preview.customizeWindow && IsWindow(g_preview.customizeWindow) ? g_preview.customizeWindow : 0;
}

void CldShowPreviewWindow(HOUTLINE outline, HITEM item, HWND window) {
  if (!outline || outline != g_preview.outline || WobIsUserMode() || !window || !IsWindow(window)) return;
  if (!item || item != g_preview.object) return;
  if (g_preview.topLevel && WobIsClientPane(window)) window = GetParent(window);
  // Up, but the developer stays in the dialog.
  if (!IsIconic(window)) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNA);
  g_preview.customizeWindow = window;
  if (g_preview.topLevel) {
    EnableWindow(GetDlgItem(g_preview.dialog, g_preview.customizeId), FALSE);
    return;
  }
  // In the canvas the object comes up selected. The engine tells this again after every move
  // and re-creation, which must not take the selection away.
  if (!OutlIsSelectedInDoc(outline, item)) EdcToggleItemSelection(outline, item, 1);
}

BOOL CldDesignWalkLimit(HWND* only) {
  if (only) *only = 0;
  if (!g_cld.dialog || (g_cld.dialogId != kNewClassDialog && g_cld.dialogId != kMakeClassDialog)) return FALSE;
  if (only && g_preview.customizeWindow && IsWindow(g_preview.customizeWindow)) *only = g_preview.customizeWindow;
  return TRUE;
}

BOOL CldHandlesItemWindow(HOUTLINE outline, HITEM item) {
  if (!outline || outline != g_preview.outline || !item || !g_preview.canvas) return FALSE;
  HITEM owner = 0;
  return FedFindItemWindow(outline, &owner, item) == g_preview.canvas;
}

BOOL CldMapPreviewItem(HOUTLINE outline, HITEM item, HITEM* cls) {
  if (!outline || outline != g_preview.outline || !item || item != g_preview.instance) return FALSE;
  InOutline in(outline);
  HITEM found = ClsGetItemClass(item, TRUE);
  if (cls) *cls = found;
  return found != 0;
}
HWND CldDialog() { return g_cld.dialog; }

HITEM EdcPreviewItem(HOUTLINE outline, HITEM item) {
  if (!outline || outline != g_preview.outline || !(OutlineFlagsOf(outline, drStateFlags) & DOCS_PREVIEW2))
    return item;
  return g_preview.instance ? g_preview.instance : item;
}

BOOL CldCanMakeClass() {
  if (!DocGetCurrent()) return FALSE;
  HITEM first = OutlNextSelected(OutlDocRoot());
  if (!first || OutlNextSelected(first)) return FALSE;
  WORD t = OutlItemType(first);
  return (t >= 1 && t <= 20) || t == 22 || t == ITYP_DialogBox;
}

BOOL CldCanEditClass() {
  if (!DocGetCurrent()) return FALSE;
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (t != ITYP_ClassSpinField && t != ITYP_ClassFunction && ClsClassTypeToObjectType(t) && !OutlIsIncludedItem(c))
      return TRUE;
  }
  return FALSE;
}

void CldForEachClassOfType(WORD objectType, void* context, CldClassFn fn) {
  struct Walk {
    WORD classType;
    void* context;
    CldClassFn fn;
  } walk = {ClsObjectTypeToClassType(objectType), context, fn};
  if (!walk.classType) return;
  ClsForEachClass([](HITEM cls, void* p) -> BOOL {
    Walk* w = (Walk*)p;
    return OutlItemType(cls) != w->classType || w->fn(cls, w->context);
  }, &walk);
}

int CldCountClassesOfType(WORD objectType) {
  int count = 0;
  CldForEachClassOfType(objectType, &count, [](HITEM cls, void* p) -> BOOL {
    if (!ItemName(cls).empty()) ++*(int*)p;
    return TRUE;
  });
  return count;
}

namespace {

// The class's Description: its first line set to text (made when missing and text is not empty).
BOOL SetClassDescription(HITEM cls, const char* text) {
  HITEM d = OutlFindChild(cls, ITYP_Description, FALSE);
  if (!d && (!text || !*text)) return TRUE;
  if (!d) d = OutlInsertLastChild(cls, ITYP_Description, nullptr);
  return d && AttrSetValueText(d, ATTR_OWN, text ? text : "", 0, TRUE);
}

// The class definition whose name equals name without regard to case, 0 when none.
HITEM FindClassNoCase(const std::string& name) {
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c))
    if (!lstrcmpi(ItemName(c).c_str(), name.c_str())) return c;
  return 0;
}

// Derived From rewritten: its Class: lines removed, then one per name in order (the section is
// made when missing and there are names).
BOOL SetBaseNames(HITEM cls, const std::vector<std::string>& names) {
  HITEM derived = OutlFindChild(cls, ITYP_DerivedFrom, FALSE);
  if (!derived && names.empty()) return TRUE;
  if (!derived && !(derived = OutlInsertLastChild(cls, ITYP_DerivedFrom, nullptr))) return FALSE;
  for (HITEM b = OutlGetFirstChild(derived); b;) {
    HITEM next = OutlGetNextSibling(b);
    if (OutlItemType(b) == ITYP_BaseClassRef) OutlDeleteTree(b, FALSE);
    b = next;
  }
  for (const std::string& name : names) {
    HITEM b = OutlInsertLastChild(derived, ITYP_BaseClassRef, nullptr);
    if (!b || !AttrSetValueText(b, ATTR_OWN, name.c_str(), 1, TRUE)) return FALSE;
  }
  OutlUpdateRowCounts(1, cls);
  return TRUE;
}

}  // namespace

BOOL CldCopyObjectValues(HITEM object, HITEM cls) {
  if (!object || !cls) return FALSE;
  // The attributes the class keeps in its store, as value texts (a choice goes through its list).
  std::vector<WORD> own = AttrLayoutTypeList(OutlItemType(object));
  for (WORD a : AttrLayoutTypeList(OutlItemType(cls))) {
    if (a == ITYP_ClassName || std::find(own.begin(), own.end(), a) == own.end()) continue;
    WORD len = 0;
    const char* text = AttrGetItemValueText(object, a, FALSE, &len);
    if (!text || !len) continue;
    if (!AttrSetValueText(cls, a, std::string(text, len).c_str(), 0, FALSE)) return FALSE;
  }
  if (!PutChildValues(cls, TakeChildValues(object))) return FALSE;
  OutlUpdateRowCounts(1, cls);
  return TRUE;
}

BOOL CldSetBaseClasses(HITEM cls, HWND list) {
  if (!SetBaseNames(cls, ListTexts(list))) return FALSE;
  FedRefreshClass(DocGetCurrent(), cls);
  return TRUE;
}

BOOL CldMakeObjectInstance(HITEM object, HITEM cls) {
  if (!object || !cls || OutlIsIncludedItem(object)) return FALSE;
  std::string name = ItemName(cls);
  OutlUpdateRowCounts(1, object);
  if (!OutlSetItemClass(object, name.c_str())) return FALSE;
  AttrMarkAllInherited(object, FALSE);
  FedRefreshItemClassAttrs(DocGetCurrent(), object);
  EdcSelectItem(object, TRUE, FALSE, TRUE, 0);
  OedShowItem(object, FALSE, FALSE);
  OutlNoteItemChange(ATTR_OWN, object, OutlItemType(object), TRUE);
  return TRUE;
}

HITEM CldCreateClassInApp(HWND owner, WORD classType, const char* name, const char* description, HITEM valuesFrom,
                          HWND bases, HOUTLINE from, HITEM source) {
  HITEM defs = ClsClassDefinitions();
  HITEM globals = OutlFindPath(0, {ITYP_Application, ITYP_Globals});
  HITEM made = 0;   // a Class Definitions section made here goes again on failure
  if (!defs && globals) defs = made = OutlInsertLastChild(globals, ITYP_ClassDefines, nullptr);
  HITEM cls = !defs       ? 0
              : source ? g_copyClass(DocGetCurrent(), defs, OutlGetLastChildRaw(defs), from, source)
                       : OutlInsertLastChild(defs, classType, nullptr);
  if (cls && OutlItemType(cls) != classType) {   // a source of another kind is refused
    OutlDeleteTree(cls, FALSE);
    cls = 0;
  }
  BOOL ok = cls && AttrSetValueText(cls, ATTR_OWN, name, 1, TRUE) && SetClassDescription(cls, description) &&
            (!valuesFrom || CldCopyObjectValues(valuesFrom, cls)) && SetBaseNames(cls, ListTexts(bases));
  if (!ok) {
    if (cls) OutlDeleteTree(cls, FALSE);
    if (made) OutlDeleteTree(made, FALSE);
    MsgBoxId(owner, 2103, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  OutlUpdateRowCounts(1, made ? globals : defs);
  HOUTLINE outline = DocGetCurrent();
  FedItemInserted(outline, cls);
  OutlNoteItemChange(ATTR_OWN, made ? made : cls, made ? (WORD)ITYP_ClassDefines : classType, made != 0);
  if (OutlFindChild(cls, ITYP_DerivedFrom, FALSE)) FedRefreshClass(outline, cls);
  return cls;
}

HITEM CldReplaceClassInApp(HWND owner, const char* oldName, const char* name, const char* description, HWND bases,
                           HOUTLINE from, HITEM source) {
  HITEM old = FindClassNoCase(oldName);
  HITEM defs = ClsClassDefinitions();
  if (!old || !defs) {
    MsgBoxId(owner, 2079, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The copy is made and named first: the old definition goes only once its successor exists.
  HOUTLINE outline = DocGetCurrent();
  OedBeginRowUpdate();
  HITEM cls = source ? g_copyClass(outline, defs, old, from, source) : g_copyClass(outline, defs, old, outline, old);
  BOOL ok = cls && AttrSetValueText(cls, ATTR_OWN, name, 1, TRUE) && SetClassDescription(cls, description) &&
            (!bases || SetBaseNames(cls, ListTexts(bases)));
  if (!ok) {
    if (cls) OutlDeleteTree(cls, FALSE);
    OedEndRowUpdate(1);
    MsgBoxId(owner, 2103, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  WORD type = OutlItemType(cls);
  DocReplaceItemRefs(cls, old, 0);
  OutlDeleteTree(old, FALSE);
  OutlUpdateRowCounts(1, defs);
  OedEndRowUpdate(1);
  FedItemInserted(outline, cls);
  OutlNoteItemChange(ATTR_OWN, cls, type, TRUE);
  FedRefreshAllClasses(outline, 0, TRUE);
  return cls;
}

void CldSetClassCopier(CldCopyFn fn) { g_copyClass = fn ? fn : CopyClassTree; }

void EdcNotifyNewClassDialog(int code, WORD value) {
  if (!g_cld.dialog || (code != IDOK && code != IDCANCEL)) return;
  g_cld.pendingAttr = value;
  SendMessage(g_cld.dialog, WM_COMMAND, (WPARAM)code, 0);
}

namespace {

// Derive Classes for a class dialog's base list; on OK the preview's class takes the bases, its
// object shows what it now inherits, and a window of its own comes up again.
void ChooseBases(HWND dlg, int listId, const std::string& self) {
  HWND bases = GetDlgItem(dlg, listId);
  if (CldDeriveClasses(dlg, bases, g_cld.classType, self.c_str()) != 1) return;
  if (g_preview.outline && g_preview.cls) {
    InOutline in(g_preview.outline);
    if (CldSetBaseClasses(g_preview.cls, bases) && g_preview.instance)
      FedRefreshItemClassAttrs(g_preview.outline, g_preview.instance);
  }
  if (HWND w = CldCustomizeWindow(); w && g_preview.topLevel)
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Derive Classes: the calling dialog's base list, the kind of class and the class's own name
// (never offered as its own base).
struct DeriveCall {
  HWND bases;
  WORD classType;
  std::string self;
};
DeriveCall* g_derive;

enum : int {
  kDeriveDialog = 50, kAvailable = 5001, kSelected = 5002, kAdd = 5003, kRemove = 5004, kUp = 5005,
  kDown = 5006, kBaseDescription = 5007,
};
constexpr DWORD kDeriveHelp = 50;

// The classes a class of that type may derive from: those of its type and the functional ones,
// by name and once each, the class itself left out.
std::vector<std::string> BaseCandidates(WORD classType, const std::string& self) {
  std::vector<std::string> out;
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    std::string name = ItemName(c);
    if ((t != classType && t != ITYP_ClassFunction) || name.empty() || !lstrcmpi(name.c_str(), self.c_str()))
      continue;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

// "Select..." and the Derived From group are offered when there is a class to derive from.
void EnableBaseChoice(HWND dlg, int selectId, int groupId, WORD classType, const std::string& self) {
  BOOL any = classType && !BaseCandidates(classType, self).empty();
  EnableWindow(GetDlgItem(dlg, selectId), any);
  EnableWindow(GetDlgItem(dlg, groupId), any);
}

// FALSE after 2119 when the list ran out of room.
BOOL AddName(HWND dlg, HWND list, const std::string& name, int at = -1) {
  LRESULT r = SendMessage(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, (WPARAM)at, (LPARAM)name.c_str());
  if (r != LB_ERR && r != LB_ERRSPACE) return TRUE;
  MsgBoxId(dlg, 2119, MB_OK | MB_ICONEXCLAMATION);
  EndDialog(dlg, 0);
  return FALSE;
}

std::string ListText(HWND list, int i) {
  std::vector<std::string> all = ListTexts(list);
  return i >= 0 && i < (int)all.size() ? all[(size_t)i] : std::string();
}

void DeriveEnableOrder(HWND dlg) {
  BOOL several = SendDlgItemMessage(dlg, kSelected, LB_GETCOUNT, 0, 0) > 1;
  EnableWindow(GetDlgItem(dlg, kUp), several);
  EnableWindow(GetDlgItem(dlg, kDown), several);
}

// A selection in one list clears the other's and shows the class's description.
void DeriveSelected(HWND dlg, int listId) {
  HWND list = GetDlgItem(dlg, listId);
  SendDlgItemMessage(dlg, listId == kAvailable ? kSelected : kAvailable, LB_SETCURSEL, (WPARAM)-1, 0);
  HITEM cls = FindClassNoCase(ListText(list, (int)SendMessage(list, LB_GETCURSEL, 0, 0)));
  HITEM d = cls ? OutlFindChild(cls, ITYP_Description, FALSE) : 0;
  SetDlgItemText(dlg, kBaseDescription, d ? ItemName(d).c_str() : "");
}

// ">" and "<": the chosen class goes to the end of the other list (a selected name is never
// there twice).
void DeriveMove(HWND dlg, int fromId) {
  HWND from = GetDlgItem(dlg, fromId);
  HWND to = GetDlgItem(dlg, fromId == kAvailable ? kSelected : kAvailable);
  int sel = (int)SendMessage(from, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  std::string name = ListText(from, sel);
  std::vector<std::string> there = ListTexts(to);
  if (std::find(there.begin(), there.end(), name) == there.end()) {
    if (!AddName(dlg, to, name)) return;
  } else if (fromId == kAvailable) {
    return;
  }
  SendMessage(from, LB_DELETESTRING, (WPARAM)sel, 0);
  SetDlgItemText(dlg, kBaseDescription, "");
  DeriveEnableOrder(dlg);
}

// "Up" and "Down": the selected class one place along, still selected.
void DeriveShift(HWND dlg, int step) {
  HWND list = GetDlgItem(dlg, kSelected);
  int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  int to = sel + step;
  if (sel < 0 || to < 0 || to >= n) return;
  std::string name = ListText(list, sel);
  SendMessage(list, LB_DELETESTRING, (WPARAM)sel, 0);
  if (!AddName(dlg, list, name, to)) return;
  SendMessage(list, LB_SETCURSEL, (WPARAM)to, 0);
}

}  // namespace

BOOL CALLBACK OEDDLGFNDERIVECLASSES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_derive = (DeriveCall*)lParam;
      if (!g_derive) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      HWND available = GetDlgItem(dlg, kAvailable), selected = GetDlgItem(dlg, kSelected);
      for (const std::string& name : BaseCandidates(g_derive->classType, g_derive->self))
        if (!AddName(dlg, available, name)) return TRUE;
      for (const std::string& name : ListTexts(g_derive->bases))
        if (!AddName(dlg, selected, name)) return TRUE;
      DeriveEnableOrder(dlg);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAvailable:
        case kSelected:
          if (HIWORD(lParam) == LBN_SELCHANGE) DeriveSelected(dlg, LOWORD(wParam));
          else if (HIWORD(lParam) == LBN_DBLCLK) DeriveMove(dlg, LOWORD(wParam));
          return TRUE;
        case kAdd: DeriveMove(dlg, kAvailable); return TRUE;
        case kRemove: DeriveMove(dlg, kSelected); return TRUE;
        case kUp: DeriveShift(dlg, -1); return TRUE;
        case kDown: DeriveShift(dlg, 1); return TRUE;
        case IDOK: {
          HWND bases = g_derive->bases;
          EnableWindow(bases, TRUE);
          SendMessage(bases, LB_RESETCONTENT, 0, 0);
          for (const std::string& name : ListTexts(GetDlgItem(dlg, kSelected)))
            if (!AddName(dlg, bases, name)) return TRUE;
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
    case kHelpMessage: HelpContext(dlg, kDeriveHelp); return TRUE;
    case WM_DESTROY:
      g_derive = nullptr;
      return FALSE;
  }
  return FALSE;
}

int CldDeriveClasses(HWND owner, HWND bases, WORD classType, const char* self) {
  DeriveCall call = {bases, classType, self ? self : ""};
  return DialogBoxParam(KrnProgramInstance(), MAKEINTRESOURCE(kDeriveDialog), owner, OEDDLGFNDERIVECLASSES,
                        (LPARAM)&call);
}

namespace {

enum : int {
  kEditClassDialog = 60, kEditCanvas = 6002, kEditDescription = 6003, kEditBaseList = 6004,
  kEditDerivedGroup = 6005, kEditSelect = 6006, kEditClasses = 6008, kEditCustomize = 6009,
};
constexpr DWORD kEditClassHelp = 60;
std::string g_editName;   // the class being edited, as its entry reads

void FillEditClasses(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kEditClasses);
  for (HITEM c = OutlGetFirstChild(ClsClassDefinitions()); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    if (t == ITYP_ClassSpinField || t == ITYP_ClassFunction || !ClsClassTypeToObjectType(t) || OutlIsIncludedItem(c))
      continue;
    LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)ItemName(c).c_str());
    if (at >= 0) SendMessage(combo, CB_SETITEMDATA, (WPARAM)at, (LPARAM)t);
  }
}

void EditSelectionChanged(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kEditClasses);
  int sel = (int)SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  if (PreviewModified() && MsgBoxId(dlg, 2081, MB_YESNO | MB_ICONQUESTION, g_editName.c_str()) != IDYES) {
    SendMessage(combo, CB_SETCURSEL, (WPARAM)g_cld.paletteSel, 0);
    return;
  }
  g_cld.paletteSel = sel;
  int len = (int)SendMessage(combo, CB_GETLBTEXTLEN, (WPARAM)sel, 0);
  std::string text(len > 0 ? (size_t)len + 1 : 1, '\0');
  if (len > 0) SendMessage(combo, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)&text[0]);
  text.resize(len > 0 ? (size_t)len : 0);
  g_editName = text;
  g_cld.classType = (WORD)SendMessage(combo, CB_GETITEMDATA, (WPARAM)sel, 0);
  g_cld.objectType = ClsClassTypeToObjectType(g_cld.classType);
  HITEM cls = FindClassNoCase(text);
  HWND bases = GetDlgItem(dlg, kEditBaseList);
  SendMessage(bases, LB_RESETCONTENT, 0, 0);
  for (HITEM b = OutlGetFirstChild(OutlFindChild(cls, ITYP_DerivedFrom, FALSE)); b; b = OutlGetNextSibling(b))
    if (OutlItemType(b) == ITYP_BaseClassRef) SendMessage(bases, LB_ADDSTRING, 0, (LPARAM)ItemName(b).c_str());
  EnableWindow(bases, SendMessage(bases, LB_GETCOUNT, 0, 0) > 0);
  EnableBaseChoice(dlg, kEditSelect, kEditDerivedGroup, g_cld.classType, g_editName);
  HITEM d = cls ? OutlFindChild(cls, ITYP_Description, FALSE) : 0;
  SetDlgItemText(dlg, kEditDescription, d ? ItemName(d).c_str() : "");
  MakePreviewObject(g_cld.classType, g_cld.objectType, g_editName.c_str());
}

BOOL ReplaceFromDialog(HWND dlg) {
  std::string name = DlgText(dlg, kEditClasses);
  if (name.empty() || name.size() > (size_t)kMaxClassName) {
    MsgBoxId(dlg, 2078, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!g_cld.classType || g_editName.empty()) {
    MsgBoxId(dlg, 2079, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  HITEM cls = CldReplaceClassInApp(dlg, g_editName.c_str(), name.c_str(), DlgText(dlg, kEditDescription).c_str(),
                                   GetDlgItem(dlg, kEditBaseList), g_preview.outline, g_preview.cls);
  if (!cls) return FALSE;
  if (!ApplyPreviewEdits(cls)) MsgBoxId(dlg, 2103, MB_OK | MB_ICONEXCLAMATION);
  g_cld.createdClass = cls;
  return TRUE;
}

// The common opening of the class dialogs: no class chosen, the base list, "Select..." and the
// Derived From group off, "Customize..." hidden (the class's object is not designed here).
void OpenClassDialog(HWND dlg, int id, std::initializer_list<int> disabled, int customize) {
  g_cld = {};
  g_cld.dialog = dlg;
  g_cld.dialogId = id;
  g_cld.paletteSel = -1;
  for (int id : disabled) EnableWindow(GetDlgItem(dlg, id), FALSE);
  ShowWindow(GetDlgItem(dlg, customize), SW_HIDE);
  // The designer works on the preview with the pointer; its tool and the Tools box come back
  // when the dialog closes.
  g_cld.savedTool = FedCurrentTool();
  g_cld.savedToolParam = FedCurrentToolParam();
  if (HWND box = OedToolsBox()) {
    g_cld.toolsBoxOpen = TRUE;
    DestroyWindow(box);
  }
  FedSelectTool(kObjToolPointer, kObjToolPointer, FALSE);
  OedAddModeless(dlg);   // the program's loop gives it its keys as a modeless dialog's
}

// WM_DESTROY of the three dialogs: the preview goes, the designer's tool and the Tools box
// come back.
void CloseClassDialog() {
  ClosePreview();
  OedRemoveModeless(g_cld.dialog);
  g_cld.dialog = 0;
  FedSelectTool(g_cld.savedTool, g_cld.savedToolParam, FALSE);
  OedInvalidateAllViews();
  if (g_cld.toolsBoxOpen) OedOpenToolsBox();
}

// The messages the three class dialogs answer alike (Help, the canvas placed on every paint,
// the closing); FALSE for any other.
BOOL CommonClassMessage(HWND dlg, UINT msg, WPARAM wParam, DWORD help, BOOL* answer) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) != g_preview.customizeId || !g_preview.customizeId) return FALSE;
      CustomizePreview();
      *answer = TRUE;
      return TRUE;
    case kHelpMessage: HelpContext(dlg, help); *answer = TRUE; return TRUE;
    case WM_PAINT: PlaceCanvas(dlg); *answer = FALSE; return TRUE;
    case WM_DESTROY: CloseClassDialog(); *answer = FALSE; return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL CALLBACK OEDDLGFNEDITCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (CommonClassMessage(dlg, msg, wParam, kEditClassHelp, &answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG:
      OpenClassDialog(dlg, kEditClassDialog, {kEditBaseList, kEditDerivedGroup, kEditSelect}, kEditCustomize);
      g_editName.clear();
      SendDlgItemMessage(dlg, kEditClasses, CB_LIMITTEXT, kMaxClassName, 0);
      OpenPreview(dlg, kEditCanvas, kEditCustomize);
      FillEditClasses(dlg);
      SendDlgItemMessage(dlg, kEditClasses, CB_SETCURSEL, 0, 0);
      EditSelectionChanged(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kEditClasses:
          if (HIWORD(lParam) == CBN_SELCHANGE) EditSelectionChanged(dlg);
          return TRUE;
        case kEditSelect:
          ChooseBases(dlg, kEditBaseList, g_editName);
          return TRUE;
        case IDOK:
          if (ReplaceFromDialog(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void OedEditClassCommand(HWND owner) {
  RunClassDialog(owner, kEditClassDialog, OEDDLGFNEDITCLASS);
  g_editName.clear();
}

BOOL CALLBACK OEDDLGFNNEWCLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (CommonClassMessage(dlg, msg, wParam, kNewClassHelp, &answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG:
      OpenClassDialog(dlg, kNewClassDialog, {kBaseList, kDerivedGroup, kSelect}, kCustomize);
      FillPalette(dlg);
      SendDlgItemMessage(dlg, kName, EM_LIMITTEXT, kMaxClassName, 0);
      OpenPreview(dlg, kCanvas, kCustomize);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPalette:
          if (HIWORD(lParam) == TBXN_SELCHANGE) {
            // Edits made to the previewed object go with its type: the developer is asked first.
            HWND palette = GetDlgItem(dlg, kPalette);
            if (PreviewModified() && MsgBoxId(dlg, 2080, MB_YESNO | MB_ICONQUESTION) != IDYES) {
              SendMessage(palette, TBX_SELECT, (WPARAM)(g_cld.paletteSel >= 0 ? g_cld.paletteSel : 0),
                          g_cld.paletteSel >= 0);
              return TRUE;
            }
            g_cld.paletteSel = (int)SendMessage(palette, TBX_GETSEL, 0, 0);
            PaletteChanged(dlg);
            EnableWindow(GetDlgItem(dlg, kBaseList), FALSE);
            EnableBaseChoice(dlg, kSelect, kDerivedGroup, g_cld.classType, DlgText(dlg, kName));
            MakePreviewObject(g_cld.classType, g_cld.objectType, nullptr, nullptr, TRUE);
          }
          return TRUE;
        case kSelect:
          ChooseBases(dlg, kBaseList, DlgText(dlg, kName));
          return TRUE;
        case kNew:
          ClearDialog(dlg);
          g_cld.paletteSel = -1;
          DestroyPreviewObject();
          ShowWindow(GetDlgItem(dlg, kCustomize), SW_HIDE);
          if (g_preview.canvas) ShowWindow(g_preview.canvas, SW_SHOWNA);
          for (int id : {kBaseList, kDerivedGroup, kSelect}) EnableWindow(GetDlgItem(dlg, id), FALSE);
          return TRUE;
        case kApply:
          if (CreateFromDialog(dlg)) PostMessage(dlg, WM_COMMAND, kNew, 0);
          return TRUE;
        case IDOK:
          if (CreateFromDialog(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, g_cld.createdClass ? 1 : 0); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void OedNewClassCommand(HWND owner) { RunClassDialog(owner, kNewClassDialog, OEDDLGFNNEWCLASS); }

namespace {

enum : int {
  kMakeName = 2801, kMakeCanvas = 2803, kMakeBaseList = 2804, kMakeChange = 2805,
  kMakeDerivedGroup = 2806, kMakeDescription = 2807, kMakeSelect = 2809, kMakeCustomize = 2812,
};
constexpr DWORD kMakeClassHelp = 28;

BOOL MakeFromDialog(HWND dlg) {
  std::string name = DlgText(dlg, kMakeName);
  if (name.empty() || name.size() > (size_t)kMaxClassName) {
    MsgBoxId(dlg, 2078, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kMakeName));
    return FALSE;
  }
  if (!g_cld.classType || !g_cld.object) {
    MsgBoxId(dlg, 2079, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The preview's class carries the object's values and the edits made to it.
  HITEM cls = CldCreateClassInApp(dlg, g_cld.classType, name.c_str(), DlgText(dlg, kMakeDescription).c_str(),
                                  g_preview.cls ? 0 : g_cld.object, GetDlgItem(dlg, kMakeBaseList), g_preview.outline,
                                  g_preview.cls);
  if (!cls) return FALSE;
  if (!ApplyPreviewEdits(cls)) MsgBoxId(dlg, 2103, MB_OK | MB_ICONEXCLAMATION);
  g_cld.createdClass = cls;
  if (IsDlgButtonChecked(dlg, kMakeChange) && !CldMakeObjectInstance(g_cld.object, cls)) MessageBeep(0);
  return TRUE;
}

}  // namespace

BOOL CALLBACK OEDDLGFNMAKECLASS(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  BOOL answer;
  if (CommonClassMessage(dlg, msg, wParam, kMakeClassHelp, &answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG: {
      OpenClassDialog(dlg, kMakeClassDialog, {kMakeBaseList, kMakeDerivedGroup, kMakeSelect}, kMakeCustomize);
      HITEM object = DocGetCurrent() ? OutlNextSelected(OutlDocRoot()) : 0;
      WORD type = object ? OutlItemType(object) : 0;
      g_cld.object = object;
      g_cld.objectType = type;
      g_cld.classType = type ? ClsObjectTypeToClassType(type) : 0;
      // An included object belongs to its include file: it cannot become an instance here.
      BOOL included = object && OutlIsIncludedItem(object);
      CheckDlgButton(dlg, kMakeChange, included ? 0 : 1);
      EnableWindow(GetDlgItem(dlg, kMakeChange), !included);
      SendDlgItemMessage(dlg, kMakeName, EM_LIMITTEXT, kMaxClassName, 0);
      std::string name = object ? ItemName(object) : std::string();
      if (name.size() > (size_t)kMaxClassName) name.resize((size_t)kMaxClassName);
      SetDlgItemText(dlg, kMakeName, name.c_str());
      EnableBaseChoice(dlg, kMakeSelect, kMakeDerivedGroup, g_cld.classType, name);
      // The working class carries the object's values, and the object shown inherits them.
      OpenPreview(dlg, kMakeCanvas, kMakeCustomize);
      if (object) {
        ObjectValues values = {TakeValues(object, FALSE), TakeChildValues(object)};
        MakePreviewObject(g_cld.classType, g_cld.objectType, nullptr, &values);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMakeSelect:
          ChooseBases(dlg, kMakeBaseList, DlgText(dlg, kMakeName));
          return TRUE;
        case IDOK:
          if (MakeFromDialog(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void OedMakeClassCommand(HWND owner) { RunClassDialog(owner, kMakeClassDialog, OEDDLGFNMAKECLASS); }
