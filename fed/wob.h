// The window-object layer: the state every engine window carries (its class extra bytes and its
// object record with the growing extension area), read and written only through the accessors
// here; the class-name, type and relation predicates; the run-mode test; form and custom flags;
// tab-order ownership; units and value texts; the layer's start-up, the keyed lists, the count
// of open window items and the table of messages each object type can receive.
// Every window procedure of the engine, the table window, the run time and the designer call it.
#pragma once

#include "fed/fed.h"
#include "shell/geometry.h"
#include "platform/win/kernel/kernel.h"

struct TEXTMETRIC;

// ---- layer start-up ----------------------------------------------------------------------
// Start-up of the layer for this instance (after FedStartup): the custom-control lists; FALSE
// when they cannot be made.
BOOL WobInitialize(BOOL fNoPanelClass);
void WobTerminate();
// The custom-control lists: {word capacity, word count} headers, 10 entries of room each.
HGLOBAL WobCustDllList();
HGLOBAL WobCustClassList();

// Hands an application message to the message actions of the window (0: the application's own
// actions) through the run time's dispatcher when user mode is on; returns the action's Return
// value, 0x7FFFFFFF when none handled it, 0 outside user mode.
LONG WobSendAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WobIsUserMode();   // the run time's user mode (or a replacement dispatcher is set)
// A replacement for the run time's dispatcher (tests record the messages with one); while one is
// set, user mode counts as on. nullptr goes back to the run time's. Returns the previous one.
typedef LONG (*WobAppMessageDispatcher)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WobAppMessageDispatcher WobSetAppMessageDispatcher(WobAppMessageDispatcher fn);
// The message to the window and then (while it exists) to its children. The children in
// z-order, each engine window (an accessory frame's client pane in its place; an MDI window's
// children are its client's); fDeep: their children too and an accessory frame's tool bar
// children. A child that destroys itself ends nothing: the walk goes on with the sibling found
// before the call. FALSE when the window has no children.
LONG WobSendAppMessageTree(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL fDeep);
BOOL WobSendAppMessageToChildren(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL fDeep);
// User mode: the children (deep) of the tool bar of an MDI window or of a client pane's frame.
BOOL WobSendAppMessageToToolBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- class extra bytes (WobClassExtra), n counted back from the end ----------------------
constexpr DWORD kWobSignature = 0x46454457;   // "WDEF", the first letter in the lowest byte
enum : int { WCX_TYPE = 2, WCX_SIGNATURE = 6, WCX_BASEPROC = 10, WCX_CUSTSTYLE = 12 };
LONG WobGetClassLong(HWND hwnd, int n);
void WobSetClassLong(HWND hwnd, int n, LONG value);
WORD WobGetClassWord(HWND hwnd, int n);
void WobSetClassWord(HWND hwnd, int n, WORD value);

// ---- object record (WobRecord) ------------------------------------------------------------
// Object words by byte offset k in the type part; extension slots by byte offset n.
enum : int {
  WOW_STATE = 0, WOW_FLAGS = 2, WOW_COMBOLIST = 2, WOW_CUSTFLAGS = 2, WOW_PICTURE = 2,
  WOW_COMBOEDIT = 4, WOW_FONT = 4, WOW_PALETTE = 8, WOW_HANDLES = 14, WOW_TABORDER = 16,
  WOL_STATICS = 18,
};
enum : int {
  WXL_ITEM = 0, WXL_FIRSTON = 4, WXW_OUTLINE = 8, WXW_VARBLOCK = 12, WXW_DATALENGTH = 14,
  WXL_MENU = 16, WXW_EDITABLE = 16, WXW_DATATYPE = 18, WXW_PAGES = 20, WXW_LOCALHEAP = 26,
  WXW_PROFILE = 22, WXW_PROFILEBLOCK = 24, WXW_TABLESQL = 28, WXL_VARS = 30, WXL_KEYLIST = 46,
};
enum : WORD { WOS_COLORMASK = 0x0FFF, WOS_SELECTED = 0x1000, WOS_SHOWN = 0x2000, WOS_ANCHOR = 0x4000 };
// Form flags (object word 2 of forms, dialog boxes and form tool bars).
enum : WORD {
  WFF_RUNMODE = 0x0001, WFF_GRID = 0x0002, WFF_SNAP = 0x0004, WFF_DOCKLEFT = 0x0010,
  WFF_DOCKRIGHT = 0x0020, WFF_DOCKBOTTOM = 0x0040, WFF_DOCKTOP = 0x0080, WFF_3D = 0x0100,
  WFF_3DGRID = 0x0200, WFF_THICKBORDER = 0x0400, WFF_SETTABLE = 0x07F6,
};
// Custom flags (object word 2 of custom controls).
enum : WORD { WCF_HOLLOW = 1, WCF_ETCHED = 2, WCF_TILE = 4 };

WORD WobGetObjWord(HWND hwnd, int k);
WORD WobSetObjWord(HWND hwnd, int k, WORD value);       // the previous word
LONG WobGetObjLong(HWND hwnd, int k);
LONG WobSetObjLong(HWND hwnd, int k, LONG value);
LONG WobGetExtLong(HWND hwnd, int n);
WORD WobGetExtWord(HWND hwnd, int n);
LONG WobSetExtLong(HWND hwnd, int n, LONG value);       // grows the record; the previous long
WORD WobSetExtWord(HWND hwnd, int n, WORD value);
// The record's local handle (last window word), 0 when none; its byte size.
WORD WobRecordHandle(HWND hwnd);
UINT WobRecordSize(HWND hwnd);
// Empties the six one-entry read caches (every engine window's destruction does).
void WobClearCaches();

// ---- object type ---------------------------------------------------------------------------
BOOL WobIsEngineWindow(HWND hwnd);
WORD WobGetObjType(HWND hwnd);       // 0 for a window that is not the engine's
WORD WobGetObjTypeRaw(HWND hwnd);
// The class name of a type: "Fdx:Dialog", "Fdx:FormToolBar", "Fdx:AccFrame" for 66, 270, 403,
// else the type's descriptor (variant 1: the Tv one when the type has it); "" and 0 when none.
int WobClassNameOfType(WORD type, int variant, char* buffer);
BOOL FedHasTvVariant(WORD type);
DWORD FedTypeDefaultStyle(WORD type, int variant);     // variant 1: the type's default style
// The table window's kind test, through which table classes count as engine windows.
void WobSetTableKindTest(WORD (*fn)(HWND hwnd));
BOOL WobIsTableKindWindow(HWND hwnd);   // a table or column window by that test

// ---- class-name predicates ---------------------------------------------------------------
BOOL WobIsFormClass(HWND hwnd);
BOOL WobIsTableClass(HWND hwnd);
BOOL WobIsHandleClass(HWND hwnd);
BOOL WobIsTextClass(HWND hwnd);
BOOL WobIsMultiClass(HWND hwnd);
BOOL WobIsBkTextClass(HWND hwnd);
BOOL WobIsComboBoxClass(HWND hwnd);
BOOL WobIsListBoxClass(HWND hwnd);
BOOL WobIsPushClass(HWND hwnd);
BOOL WobIsComboListClass(HWND hwnd);
BOOL WobIsMdiClientClass(HWND hwnd);

// ---- type, style and relation predicates ---------------------------------------------------
BOOL WobIsChildStyle(HWND hwnd);
BOOL WobHasMultiSelStyle(HWND hwnd);
BOOL WobIsFormChild(HWND hwnd);
BOOL WobIsFormChildOrColumn(HWND hwnd);
BOOL WobIsContainer(HWND hwnd);
BOOL WobIsTopLevelType(WORD type);           // 1, 2, 19, 66, 403
BOOL WobIsTopLevelObjectType(WORD type);     // 1, 2, 3, 19, 66, 270, 403 (the run-mode bit)
BOOL WobIsTopLevelObject(HWND hwnd);
HWND WobGetTopLevelObject(HWND hwnd);
BOOL WobIsGraphicType(WORD type);
BOOL WobIsGraphicObject(HWND hwnd);
BOOL WobIsHollowType(WORD type);
BOOL WobIsHollowObject(HWND hwnd);
BOOL WobHoldsPicture(HWND hwnd);
BOOL WobIsFormFillObject(HWND hwnd);
BOOL WobEditHasBorder(HWND hwnd);
BOOL WobHas3dBorder(HWND hwnd, WORD type);
BOOL WobIsSelected(HWND hwnd);
BOOL WobIsPaletteOwner(HWND hwnd);
BOOL WobIsStaticType(WORD type);
BOOL WobIsPaneType(WORD type);
BOOL WobIsClientPane(HWND hwnd);
BOOL WobIsMdiOrAccType(WORD type);
BOOL WobIsMdiOrAccFrame(HWND hwnd);
HWND WobGetMdiClient(HWND frame);
HWND WobGetFrame(HWND hwnd);
BOOL WobIsMdiChild(HWND hwnd);
HWND WobGetActiveMdiChild(HWND frame);
BOOL WobIsActiveMdiChild(HWND hwnd);
void WobGetMdiScrollOrigin(HWND client, POINT* origin);
void WobBringToTop(HWND hwnd);
BOOL WobIsRunMode(HWND hwnd);
BOOL WobIsActiveForm(HWND hwnd);

// ---- combo box children ----------------------------------------------------------------------
void WobRecordComboChild(HWND combo, HWND child);
HWND WobGetComboList(HWND combo);
HWND WobGetComboEdit(HWND combo);
HWND WobGetComboOwner(HWND list);
// Subclasses a combo box's edit child with FEDCOMBOEDITWNDPROC and its list with
// FEDCOMBOLISTBOXWNDPROC; the procedures they replace are kept once for all combo boxes.
void WobSubclassComboChildren(HWND combo);
LRESULT FEDCOMBOEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FEDCOMBOLISTBOXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- form flags and custom flags -----------------------------------------------------------
BOOL WobTestFormFlags(HWND hwnd, WORD mask);
WORD WobSetFormFlags(HWND hwnd, WORD bits, BOOL set);   // the previous word; 0 for non-forms
WORD WobGetToolBarSide(HWND toolBar);
void WobSetToolBarSide(HWND toolBar, WORD side);
BOOL WobGetBorderSize(HWND hwnd, SIZE* size);
void WobSetCustomFlags(HWND hwnd, WORD bits, BOOL set);
BOOL WobTestCustomFlags(HWND hwnd, WORD mask);

// ---- tab-order ownership -------------------------------------------------------------------
BOOL FedIsTabOrderOwner(HWND hwnd);
HWND FedGetTabOrderBox(HWND hwnd);
BOOL FedHasTabOrderBox(HWND hwnd);
HWND FedFindTabOrderBox(HWND hwnd);
HWND FedTabOrderForm(HWND topLevel);

// ---- units and value texts ---------------------------------------------------
// WobUnitsToPixels, WobPixelsToUnits, the inch, fixed-decimal and hexadecimal texts: shell/geometry.h.
LONG WobPointsToPixels(HDC hdc, int points);
LONG WobPixelsToPoints(HDC hdc, int pixels);
// Average character width of the DC's font: for a variable-pitch font the extent of the 52
// letters a-z and A-Z divided by 52, else tmAveCharWidth.
WORD WobGetAvgCharWidth(TEXTMETRIC* ptm, HDC hdc);
// Average character width and height (height rounded down to even) of a font; the screen's
// when the font is 0.
SIZE WobGetFontCharSize(HFONT font);
// The character size of a window's font (WM_GETFONT).
SIZE WobFormCharSize(HWND hwnd);

// ---- keyed lists (WobKeyList) ----------------------------------------------------------------
// One locked global block: long block size, far end pointer, entries {word length (data + 9),
// long key, word value, data}, ended by a zero word.
FARPTR WobKeyListCreate(int capacity);      // 0 = 100 bytes; 0 when memory runs out
BOOL WobKeyListAdd(FARPTR list, DWORD key, WORD value, const void* data, WORD length);
const BYTE* WobKeyListFind(FARPTR list, DWORD key, WORD* value, BOOL fSorted);
void WobKeyListReset(FARPTR list);
void WobKeyListFree(FARPTR list);

// Over the top-level items of the current outline: *anyDefined some is a window kind, *anyOpen
// some such item has a live window; the number of open ones.
int FedCountOpenChildWindows(BOOL* anyOpen, BOOL* anyDefined);
// TRUE when message actions for that message make sense on an item of that type.
BOOL WobMessageAppliesToType(WORD itemType, UINT message);
