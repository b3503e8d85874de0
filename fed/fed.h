// The form window engine. It owns every window made from an outline item: the engine's window
// classes (superclasses of the standard controls, of the maker's "Tv" controls and of its own
// graphic classes) with their class extra bytes, one object record per window in a private
// record heap, the per-type tables (object types, cursors, classes), the hook slots through
// which it reaches the run time and the designer, the window specification and the creation
// walk from an outline item (wspec.h), and the services and procedures of its windows.
// Headers: fed.h (start-up, types and classes, records, hook slots), wob.h (the object layer's
// accessors, predicates and units), wspec.h (attribute cache, window specification, creation,
// windowless statics, window services).
// The shell's start-up and shut-down call FedStartup / FedShutdown and WobInitialize /
// WobTerminate; the run time and the designer install their hooks and create windows through
// WobCreateItemWindow; the table window registers its own classes and calls the record layer.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

struct MSG;

// ---- object types (FedObjType) ------------------------------------------------------------
enum : WORD {
  kObjForm = 1, kObjTable = 2, kObjChildTable = 3, kObjField = 4, kObjMultiline = 5,
  kObjPush = 6, kObjRadio = 7, kObjCheck = 8, kObjGroup = 9, kObjHScroll = 10, kObjVScroll = 11,
  kObjBkText = 12, kObjColumn = 13, kObjListBox = 14, kObjComboBox = 15, kObjFrame = 16,
  kObjLine = 17, kObjPicture = 18, kObjMdi = 19, kObjOption = 20, kObjSpin = 21, kObjCustom = 22,
  kObjToolPointer = 23, kObjToolCopy = 24, kObjToolSelect = 25,
  kObjDialog = 66, kObjToolBar = 270, kObjAccFrame = 403,
  kFedTypeCount = 27,       // FedObjTypeInfo and FedClassInfo cover types 0-26
};
// Child ids of a frame's parts.
enum : WORD { kIdClientPane = 0x7FF0, kIdStatusBar = 0x7FF1, kIdToolBar = 0x7FF2, kIdFirstMdiChild = 0x7F00 };

// ---- per-type tables -------------------------------------------------------------------------
// FedObjTypeInfo: one record per type 0-26. Cursor fields hold a cursor id of FedCursorTable
// (11000-11040) or a system cursor id until start-up turns them into handles. Sizes are in
// thousandths of an inch, except the scroll bars', which start-up sets in pixels.
struct FedObjTypeInfo {
  WORD type;
  void (*trackOutline)(HDC hdc, const RECT* rect);   // the designer's tracking outline; 0 none
  WORD toolCursor, sizeCursor, runCursor;
  int16_t defWidth, defHeight, minWidth, minHeight, maxWidth, maxHeight;
  int16_t textOffsetX, textOffsetY;
  DWORD defStyle;
  BYTE typePartSize;       // bytes of the type part of the object record
};
// One class descriptor of FedClassInfo: the engine class and the class it is derived from.
struct FedClassDesc {
  DWORD reserved;
  const char* className;   // 0 when the type has no class of this kind
  WNDPROC proc;            // the engine's window procedure
  const char* baseClass;   // 0: registered elsewhere; kFedBaseOther: obtained otherwise
  WNDPROC baseProc;        // filled at registration
};
struct FedClassInfo {
  WORD type;
  FedClassDesc plain, tv;  // tv: the maker-control variant of radio, check and group boxes
};
extern const char kFedBaseOther[];

const FedObjTypeInfo* FedTypeInfo(WORD type);      // 0 outside 0-26
const FedClassInfo* FedClassInfoOf(WORD type);     // 0 outside 0-26
// The 41 cursor handles of ids 11000-11040 (after start-up), 0 outside.
HCURSOR FedCursor(WORD id);

// ---- start-up and shut-down ----------------------------------------------------------------
// Display facts, bitmaps 11000-11007, the cursors, the engine's classes, the record and picture
// heaps, the colour and font tables. FALSE at the first failing step (no message).
BOOL FedStartup(HINSTANCE hInstance, HINSTANCE hPrevInstance, int reserved);
void FedShutdown();                  // FedShutdownEx(FALSE)
void FedShutdownEx(BOOL fForce);
// The instance the engine registered its classes with.
HINSTANCE FedInstance();
// Display facts kept at start-up.
// Bitmaps 11000-11007 loaded at start-up (0 outside).
HBITMAP FedBitmap(WORD id);
SIZE FedScreenCharSize();            // average character width and height of the display font
int FedScreenLogPixelsY();
BOOL FedIsMonochrome();

// Registers one engine class from a type record and a class descriptor (the owner window owns
// the temporary windows of the step); TRUE on success.
BOOL FedRegisterTypeClass(HWND owner, const FedObjTypeInfo* info, FedClassDesc* desc, DLGPROC dlgProc);
BOOL FedRegisterAccFrameClass(HINSTANCE hInstance, LPCSTR className, int cbWndExtra);
// A plain window class with double clicks, redrawn when sized, the arrow cursor.
BOOL FedRegisterBoxClass(HINSTANCE hInstance, LPCSTR name, int extra, WNDPROC proc, HBRUSH background);
// An application's custom-control class registered under an engine name.
BOOL FedRegisterCustomClass(LPCSTR engineClass, HINSTANCE libInstance, LPCSTR libClass);
// The base window procedure of a window's class through the class table, 0 when none.
WNDPROC FedFindBaseProc(HWND hwnd, WORD type);
// The class style remembered for the object's class (custom controls: their class word).
UINT FedClassStyle(HWND hwnd);
// The registering flag of custom classes (the custom procedure passes everything on meanwhile).
BOOL FedIsRegisteringCustom();

// ---- object records ------------------------------------------------------------------------
// WobCreateParams, the creation parameter of every engine window.
enum : WORD { WCP_RUNMODE = 0x0001, WCP_SELECT = 0x0002, WCP_HOLLOW = 0x0004 };
struct WobItemRef {
  HITEM item;
  HOUTLINE outline;
};
struct WobCreateParams {
  WORD type;
  WORD flags;
  const WobItemRef* ref;   // the item the window is made for (0 for plain windows)
};
// At WM_NCCREATE: signature and type in the class, the record in the record heap; FALSE when
// the heap is exhausted.
BOOL FedCreateWindowRecord(HWND hwnd, const WobCreateParams* params);
// At WM_NCDESTROY: the statics block, the record, the owned cursors; empties the read caches.
void FedDestroyWindowRecord(HWND hwnd);
// The segment of the record heap (0 before start-up).
WORD FedRecordHeap();
// The segment of the picture heap, which holds the button records (0 before start-up).
WORD FedPictureHeap();
// TRUE once a design-mode top-level object was made in this program.
BOOL FedDesignObjectMade();

// ---- hook slots (FedHookSlot) ---------------------------------------------------------------
// Slots 0-45; 2, 8, 23, 29 and 35 do not exist, so 41 slots hold procedures. Each slot has one
// signature, given by FedHookType<slot>::type; FedSetHookT<slot> stores a procedure of that
// type, FedHook<slot>() reads it (0 when empty). Every caller has the slot's fall-back.
enum : int {
  FH_PREMESSAGE = 0, FH_POSTMESSAGE = 1, FH_CREATEDRAWN = 3, FH_VALIDATE = 4, FH_COMMITEDITS = 5,
  FH_SHOWITEM = 6, FH_SYNCSELECTION = 7, FH_COLUMNSHIFTCLICK = 9, FH_SENDMESSAGE = 10,
  FH_FORMEXTENT = 11, FH_TAKETEXT = 12, FH_EDITOTHERTEXT = 13, FH_NOTIFY = 14, FH_MOVED = 15,
  FH_PRINT = 16, FH_LOCALALLOC = 17, FH_LOCALREALLOC = 18, FH_GLOBALALLOC = 19,
  FH_GLOBALREALLOC = 20, FH_QUERY = 21, FH_ICON = 22, FH_PERMISSION = 24, FH_CURSOR = 25,
  FH_SELECTIONDROPPED = 26, FH_ROWCHANGE = 27, FH_FORMSIZE = 28, FH_CUTTEXT = 30,
  FH_PRINTERSTRINGS = 31, FH_EVENT = 32, FH_SCROLLRANGE = 33, FH_MODELESS = 34,
  FH_OBJECTDOC = 36, FH_TABORDER = 37, FH_FRAME = 38, FH_CLASSDEFAULTS = 39,
  FH_INPUTMASK = 40, FH_TABLEEDIT = 41, FH_DRAGDROP = 42, FH_FONTKEY = 43,
  FH_DEFCOLORS = 44, FH_DEFFONT = 45,
  kFedHookSlotLimit = 46,
};
typedef void (*FedHookProc)();   // the untyped form a slot is stored in
BOOL FedIsHookSlot(int slot);    // FALSE for 2, 8, 23, 29, 35 and outside 0-45

template <int N> struct FedHookType;
#define FED_HOOK(n, sig) template <> struct FedHookType<n> { typedef sig; };
FED_HOOK(0, BOOL (*type)(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam))
FED_HOOK(1, BOOL (*type)(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam))
FED_HOOK(3, HWND (*type)(HWND parent, WORD objType, const RECT* drawn))
FED_HOOK(4, int (*type)(HWND field, HWND takeover, WORD longHigh, WORD longLow))
FED_HOOK(5, BOOL (*type)())
FED_HOOK(6, void (*type)(HWND hwnd))
FED_HOOK(7, void (*type)(HWND topLevel))
FED_HOOK(9, BOOL (*type)(HWND column))
FED_HOOK(10, LRESULT (*type)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam))
FED_HOOK(11, void (*type)(HWND form, int* pages, LONG* width, LONG* height))
FED_HOOK(12, BOOL (*type)(HWND control, const char* text, int lines))
FED_HOOK(13, void (*type)(HWND hwnd))
FED_HOOK(14, LONG (*type)(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4))
FED_HOOK(15, void (*type)(HWND hwnd))
FED_HOOK(16, void (*type)(HWND hwnd, HDC hdc, RECT area))
FED_HOOK(17, HLOCAL (*type)(UINT flags, UINT bytes))
FED_HOOK(18, HLOCAL (*type)(HLOCAL handle, UINT bytes, UINT flags))
FED_HOOK(19, HGLOBAL (*type)(UINT flags, DWORD bytes))
FED_HOOK(20, HGLOBAL (*type)(HGLOBAL handle, DWORD bytes, UINT flags))
FED_HOOK(21, LONG (*type)(HWND hwnd, WORD query))
FED_HOOK(22, HICON (*type)(HWND hwnd))
FED_HOOK(24, BOOL (*type)(HWND hwnd, WORD query))
FED_HOOK(25, BOOL (*type)(HWND hwnd, WPARAM wParam, LPARAM lParam))
FED_HOOK(26, void (*type)(HWND container, DWORD move))
FED_HOOK(27, BOOL (*type)(HWND table, LONG oldRow, LONG newRow))
FED_HOOK(28, void (*type)(HWND form, int* width, int* height))
FED_HOOK(30, int (*type)(char* text, int limit))
FED_HOOK(31, int (*type)(char* driver, int cbDriver, char* device, int cbDevice, char* port, int cbPort))
FED_HOOK(32, LONG (*type)(HWND hwnd, WORD code, WORD flags, LONG value))
FED_HOOK(33, void (*type)(HWND bar, int* minimum, int* maximum, int* line, int* page))
FED_HOOK(34, void (*type)(HWND hwnd, BOOL add))
FED_HOOK(36, DWORD (*type)(HWND owner))
FED_HOOK(37, LONG (*type)(HWND topLevel, WORD operation, LPARAM a, LPARAM b))
FED_HOOK(38, BOOL (*type)(HWND frame, WORD operation))
FED_HOOK(39, BOOL (*type)(WORD objType, WORD param, WORD kind, WORD size, void* answer))
FED_HOOK(40, BOOL (*type)(HWND field, char* mask, BYTE* flag))
FED_HOOK(41, BOOL (*type)(LRESULT* result, HWND column, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam))
FED_HOOK(42, LONG (*type)(WORD code, HWND source, WORD srcHigh, WORD srcLow, HWND target, DWORD value))
FED_HOOK(43, WORD (*type)(HWND hwnd))
FED_HOOK(44, BOOL (*type)(WORD key, WORD objType, COLORREF* text, COLORREF* background))
FED_HOOK(45, BOOL (*type)(WORD key, WORD objType, char* face, int* points, WORD* style))
#undef FED_HOOK

// Stores a procedure in a slot; numbers that are no slot are ignored. 0 empties the slot.
void FedSetHook(int slot, FedHookProc proc);
FedHookProc FedGetHookRaw(int slot);
template <int N> void FedSetHookT(typename FedHookType<N>::type proc) {
  FedSetHook(N, reinterpret_cast<FedHookProc>(proc));
}
template <int N> typename FedHookType<N>::type FedHook() {
  return reinterpret_cast<typename FedHookType<N>::type>(FedGetHookRaw(N));
}
void FedClearHooks();

// FedEventCode (slot 32), FedNotifyCode (slot 14), FedPermissionCode (slot 24).
enum : WORD {
  FEV_CLICK = 1, FEV_DBLCLK = 2, FEV_ANYEDIT = 3, FEV_DROPDOWN = 4, FEV_KILLFOCUS = 5,
  FEV_SETFOCUS = 6, FEV_ROWHEADERCLICK = 7, FEV_ROWHEADERDBLCLK = 8, FEV_CORNERCLICK = 9,
  FEV_CORNERDBLCLK = 10, FEV_CAPTIONDBLCLK = 11, FEV_COLUMNSELECT = 12, FEV_CACHEFULL = 13,
  FEV_SCROLLBAR = 14,
};
enum : WORD {
  FNC_BEGINSELECT = 1, FNC_ENDSELECT = 2, FNC_TOOLCHANGING = 3, FNC_CLICKSELECTED = 4,
  FNC_EDITFAILED = 5, FNC_EDITNOMEM = 6, FNC_FIELDDESTROYED = 7, FNC_DESIGNMOUSE = 8,
  FNC_VALIDATEPENDING = 9, FNC_TOOLCHANGED = 10, FNC_TOOLCYCLED = 11,
};
enum : WORD { FQ_EDITABLE = 2, FQ_TEXTLIMIT = 3, FQ_JUSTIFY = 4 };

// The callers of the slots, each with its empty-slot fall-back.
LRESULT WobSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // 16-bit answer, sign-widened
LONG FedQueryObject(HWND hwnd, WORD query);                                  // 0 when empty
HICON WobGetWindowIcon(HWND hwnd);                                           // IDI_APPLICATION
LONG FedPostEvent(HWND hwnd, WORD code, WORD flags, LONG value);             // 0 when empty
LONG FedNotify(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4);    // 0 when empty
BOOL FedCommitDesignEdits();
void FedSyncOutlineSelection(HWND hwnd);
void FedSyncSelection(HWND hwnd);
// Page count and size in form units: slot 11 for forms (1 page of 0 x 0 without it); other
// windows their own size.
void WobGetFormExtent(HWND hwnd, int* pages, LONG* width, LONG* height);
HLOCAL WobLocalAlloc(UINT flags, UINT bytes);
HLOCAL WobLocalReAlloc(HLOCAL handle, UINT bytes, UINT flags);
HGLOBAL WobGlobalAlloc(UINT flags, DWORD bytes);

// ---- classes of every program --------------------------------------------------------------
// "Fdx:StatusBar" (and any other name): one line of text on a button-face background, with the
// CAPS, NUM and SCRL indicators when its creation flags (a pointer to a word) have bit 0;
// message 1025 sets the flags, 1026 answers them. Registering it again does nothing.
BOOL FedRegisterStatusBarClass(HINSTANCE hInstance, LPCSTR className);
LRESULT STABSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// "FXPalette" and "FXToolbox", once; a second call does nothing.
BOOL FedRegisterPaletteClass(HINSTANCE hInstance);
BOOL FedRegisterToolboxClass(HINSTANCE hInstance);

// Mnemonics of windowless labels of a user-mode form: TRUE when the message was consumed.
BOOL FedTranslateMnemonic(HWND hwndDialog, MSG* msg);

// ---- window procedures ---------------------------------------------------------------------
LRESULT FORMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FEDMDIWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FedAccFrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The common front end of top-level windows: TRUE when handled (result stored); *fRunMode the
// run-mode flag of the message.
BOOL FedTopPreProc(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* fRunMode);
BOOL FedControlPreProc(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FedControlPostProc(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
