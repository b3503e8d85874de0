// Windows made from outline items: the attribute cache of the item being created and its
// readers, the window specification of an item (WobWindowSpec), the per-type set-up helpers,
// the creation walk (WobCreateItemWindow and the binding of a window to its item), a form's
// windowless statics block, and the window services (show, enable, deferred moves, rectangles,
// rescaling, scrolling, the MDI client, check states, first tab stop).
// Called by the run time's window built-ins and user mode (creation), the designer (specs,
// write-back, rescaling) and the engine's own window procedures.
#pragma once

#include <vector>

#include "fed/wob.h"
#include "outline/attr.h"

// Runs a scope in an outline (0: the current one) and makes the previous outline current again.
struct WobOutlineScope {
  HOUTLINE prev;
  explicit WobOutlineScope(HOUTLINE outline);
  ~WobOutlineScope();
};

// ---- attribute cache (AttrFlagCache) --------------------------------------------------------
// Fills the cache with one enumeration of the item's attributes (not for Window Defaults
// entries, which leave it empty); AttrCacheClear empties it.
void AttrCacheLoad(HOUTLINE outline, HITEM item);
void AttrCacheClear();
// With the cache off every read goes to the outline (for measuring what the cache saves).
void AttrCacheSetEnabled(BOOL on);
// 1 when the cache holds the current item and the attribute is present, 0 when absent, -1 when
// the attribute type is not one the cache keeps.
int AttrFlagCacheTest(WORD attrType);
// The item's attribute of a type: the item itself when the cache holds it and its store has the
// attribute, else the outline's answer (the item when its layout holds the type, else a child).
HITEM AttrCacheFindDeep(HOUTLINE outline, HITEM item, WORD attrType);
// The readers answer from the cache when it holds this outline's item, else from the outline.
WORD AttrCacheGetWord(HOUTLINE outline, HITEM item, WORD attrType);
WORD AttrCacheGetInt(HOUTLINE outline, HITEM item, WORD attrType, int* value);
WORD AttrCacheGetText(HOUTLINE outline, HITEM item, WORD attrType, char* buffer, int size);
BOOL AttrCacheGetLong(HOUTLINE outline, HITEM item, WORD attrType, BYTE tag, LONG* value);
// The item's window rectangle in pixels through the cache; a width or height whose choice is
// Default reads 0 and sets the default flag.
BOOL AttrGetWindowRectInDoc(HOUTLINE outline, HITEM item, AttrWindowRect* rect, SIZE charSize);
// Writes an attribute only when its bytes change: 0 when nothing was written.
BOOL AttrSetIfChanged(HITEM item, WORD attrType, BYTE tag, const void* data, WORD length, WORD notify);
BOOL AttrSetChildIfChanged(HITEM item, WORD attrType, BYTE tag, const void* data, WORD length, WORD notify);

// ---- window specification ------------------------------------------------------------------
struct WobWindowSpec {
  int16_t left, top, width, height;
  WORD fDefaultPosition, fDefaultSize;
  DWORD style, exStyle;
  WORD fTopLevelFrame, fModal, fSystemModal;
};
void WobComputeWindowSpec(HOUTLINE outline, HITEM item, BOOL fMdiChild, WobWindowSpec* spec, SIZE charSize);
WORD WobFirstControlId(WORD objType);   // 4097 forms and dialogs, 0x8000 tables, else 0
BOOL WobIsChildType(WORD objType);
// Display Style? of a form, dialog or tool bar item, else of its Window Defaults entry:
// 1 plain, 2 three-dimensional.
WORD WobFormDisplayStyle(HOUTLINE outline, HITEM item);
// The font attributes of an item (fDefaults: of a Window Defaults entry, through its TDefs or
// CDefs variants): face (empty when none), point size (0 when not set) and style bits; 0 with
// nothing set when the item has no font-name attribute, else the size read's status minus 1.
int WobGetItemFont(HOUTLINE outline, HITEM item, char* face, int* points, WORD* style, BOOL fDefaults);
// The colours of a Window Defaults entry as RGB (the marker 0x30000000 for the default).
void WobGetDefaultColors(HOUTLINE outline, HITEM defaults, BOOL fControl, COLORREF* foreground,
                         COLORREF* background);
// Fills a list box, or a combo box's list, from the List Initialization values of its item.
void WobFillListFromItems(HWND hwnd);
void WobApplyButtonStyle(HWND hwnd, BOOL fRedraw);
void WobApplyTileToParent(HOUTLINE outline, HITEM item, HWND hwnd, BOOL fMove);
void WobSetDialogOwner(HWND dialog, HWND mdiChild);
HWND WobGetDialogOwner(HWND dialog, WORD* highWord);
HWND WobGetControlParent(HWND hwnd);
// The object parent of a window without the owner of a top-level window: an MDI child's MDI
// window; a client pane's frame's parent (its MDI window when the frame is an MDI child); a
// control's parent (a tool bar's parent for its buttons); a dialog box's owning MDI child in
// place of its MDI window; a client pane in place of its accessory frame; 0 for a top-level
// window.
HWND RunParentWindowNoOwner(HWND hwnd);
// A cleared context record of the run time for code that runs for a window: its item, the
// window and its form (the window itself for form kinds, else its object parent).
struct RunContextFrame;
void WobInitMessageContext(HWND hwnd, HITEM item, RunContextFrame* context);
HWND WobFindMdiAncestor(HWND hwnd);
LPVOID WobGetWindowVars(HWND hwnd);
// Puts frame, line and picture windows into the z-order of their items.
void WobRestackFrames(HWND form);
void WobRestackGraphicItem(HWND hwnd);
HWND WobNextGraphicWindow(HWND form, HWND hwnd, int code, HITEM item);
// An enumerator of a form's graphic objects: called with the previous window (0 and code 5 for
// the first, code 2 for the following ones) and the caller's data, it answers the next or 0.
typedef HWND (*WobGraphicEnumProc)(HWND form, HWND previous, int code, HITEM data);
// The graphic objects in the enumeration's order from the bottom up, the form-filling ones
// lowest; windows already in place are not moved.
void WobRestackGraphics(HWND form, WobGraphicEnumProc next, HITEM data);
// One object: below the next object of its filling state in the enumeration, else at the top of
// the graphic layer (non-filling) or under the first non-filling object (filling).
void WobRestackGraphic(HWND form, HWND object, WobGraphicEnumProc next, HITEM data);

// ---- creation --------------------------------------------------------------------------------
// The window of an item; -1 (as HWND 0xFFFF) for items that get no window, 0 on failure.
constexpr HWND kWobNoWindow = 0xFFFF;
HWND WobCreateItemWindow(HOUTLINE outline, HITEM item, HWND parent, BOOL fRunMode, const void* params);
// A top-level window of the running application, moved right and down by offset (pixels) from
// its item's place; 0 on failure.
HWND WobCreateRunWindow(HITEM item, HWND parent, POINT offset);
BOOL WobBindWindowToItem(HWND hwnd, const WobCreateParams* params);
// The item's font (face, size, style; what it leaves unset from the parent or the type's
// defaults) on its window; Cur: the window's own item, outline and mode.
void WobApplyItemFont(HWND hwnd, HOUTLINE outline, HITEM item, BOOL fRunMode, BOOL fRedraw);
void WobApplyItemFontCur(HWND hwnd, BOOL fRedraw);
// The item's text and background colours on its window again, repainted.
void WobApplyWindowColors(HWND hwnd);
// A frame's, picture's or line's border or line style from its item again, repainted.
void WobApplyGraphicStyle(HWND hwnd);
void WobStoreItemLinks(HOUTLINE outline, HITEM item, HWND hwnd);
// The creation parameters in a WM_NCCREATE creation record (an MDI child's inside its
// MDICREATESTRUCT); 0 for a window made without them.
const WobCreateParams* WobCreateParamsOf(LPARAM lParam);
// The run time's slot 0 filler (binds windows to their items at WM_NCCREATE) and its
// installation, done by WobInitialize.
BOOL WobPreMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void WobInstallRuntimeHooks();
// Slot 1 in user mode: the messages of run-mode forms, MDI windows, dialogs, tool bars and
// accessory frames after the engine's handling (WobTopLevelRunMessage): a modal dialog without
// an action for KOM_Close offers its Close grayed and ignores WM_CLOSE, which destroys any other
// window; a destroyed modal dialog ends its run and an MDI child its dialogs; a custom control's
// WM_COMMAND becomes its KOM_CustControlCmd. TRUE when the message is done (result set).
BOOL WobPostMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WobTopLevelRunMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Slot 1 in user mode for table windows, child tables and columns: a column's end frees its
// format profile and its item's window link, WM_CLOSE destroys the window, the wait cursor shows,
// a window without a system menu (and not an MDI child) is not closed through it, an MDI child
// shows its menu on activation, and a table's cut, copy, paste and clear act on its selected
// rows (clear and cut mark them deleted).
BOOL WobRunTableMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WobHasSysMenuOrMdiChild(HWND hwnd);
// Slot 27: the application's KOM_RowValidate decides whether the focus leaves a row (not asked
// for the temporary row); slot 41: a cell editor's messages offered to its column's actions.
BOOL WobRowValidateHook(HWND table, LONG oldRow, LONG newRow);
BOOL WobFirstChanceHook(LRESULT* result, HWND column, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
// The DDE messages of run-mode windows, controls and table windows (slot 1): an initiate goes
// first to every control of a top-level window, then each window's own handling (RunDdeMessage).
// A window that goes ends its conversations.
BOOL WobDdeMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The run-mode dialog boxes that an MDI child owns: hidden (the visible ones, remembered) or
// shown again (exactly the remembered ones) as the child is minimized or restored, and destroyed
// with it.
void WobShowOwnedDialogs(HWND mdiChild, BOOL fShow);
void WobDestroyOwnedDialogs(HWND mdiChild);
// Slot 10: the message sent; 0 without sending to a window that is gone (HWND_BROADCAST goes).
LRESULT WobSendMessageHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Slot 14: a tool about to change answers 0; a changed tool is checked in the editor's menu; in
// user mode a field about to be edited whose text is its value is shown through its input
// mask, all selected, its edited mark kept; the rest goes to the designer (FedNotifyDispatch).
LONG WobNotifyHook(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4);
// Slot 25: while the application's wait cursor is on, the hourglass (the arrow outside a mouse
// message and over the window that runs while the application yields); FALSE otherwise.
BOOL WobCursorHook(HWND hwnd, WPARAM wParam, LPARAM lParam);
// Slot 30: a text that does not fit a buffer of limit bytes cut so that it fits with its end,
// no character split; the text's length.
int WobDbcsCutHook(char* text, int limit);
// Slot 16: KOM_Print to the window, wParam the device context and lParam the address of the
// area to print (read back by KorPrtExtractRect while the message is handled).
void WobPrintHook(HWND hwnd, HDC hdc, RECT area);
// Slot 34: a run-mode top-level window shown goes onto the program's list of modeless windows
// (which its main loop offers IsDialogMessage), and one minimized or destroyed off it, through
// the procedures the program sets (none: no list).
void WobSetModelessHooks(void (*add)(HWND), void (*remove)(HWND));
void WobModelessHook(HWND hwnd, BOOL fAdd);
// Slot 39, the default classes (Global Declarations): query 1, a Lumora child table tool's cursor
// (the program's cursor 2; answer 2); queries 3 and 4, whether the item type's default class
// in the active window's outline lets width or height be edited (the out word 0 only for No;
// answer 2); query 5, its default width and height in form units where it has them (answer 4).
// 0 for anything else (itemType 0 stands for objType).
BOOL WobClassDefaultsHook(WORD objType, WORD itemType, WORD query, WORD ignored, void* out);
// Slot 40: the field's input mask (66 characters at most) and whether its data type is String
// (a combo box always is); FALSE for a field without one.
BOOL WobInputMaskHook(HWND field, char* mask, BYTE* fString);
// Drag and drop (slot 42). A window of this program's: its own or its parent's instance, an
// engine window and no form tool bar. A drop target: the nearest engine window from a child up.
BOOL WobIsOwnWindow(HWND hwnd);
HWND WobDropTargetWindow(HWND hwnd);
// The engine's drag codes as KOM_DragStart, KOM_DragCanAutoStart (TRUE only for a non-zero
// answer) and KOM_DragEnd to the source; entering, moving over, leaving and dropping on a
// target as KOM_DragEnter/Move/Exit/Drop sent to the target (wParam the source) and
// KOM_DragNotify to the source (wParam the target, lParam the message). A target of another
// program hears nothing and refuses the drop.
LONG WobDragDropHook(WORD code, HWND source, WORD srcHigh, WORD srcLow, HWND target, DWORD value);
// Slot 32: the engine's event code as its application message to the window (wParam, lParam as
// given; the rows of tables are numbers here already); 0 for a code that is no event.
LONG WobEventHook(HWND hwnd, WORD code, WORD wParam, LONG lParam);
// Slot 21: 2 the editable flag, 3 the maximum data length (1000 for a multiline field, 100 for
// others when not set), 4 the justification (0 left, 1 centre, 2 any other). Slot 22: the
// program's icon of the window's kind, IDI_APPLICATION for a window without item.
LONG WobObjectQueryHook(HWND hwnd, WORD query);
HICON WobIconHook(HWND hwnd);
// The next design-mode control id starts again at 4097.
void WobResetDesignIds();
// TRUE while WobCreateItemWindow is making a window (its moves and sizes are not written back).
BOOL WobCreatingWindow();
// The application variable "bStaticsAsWindows" (the run time sets the reader).
void WobSetStaticsAsWindowsReader(BOOL (*fn)());
// The live top-level application windows of run mode; a window leaves the count when it is
// destroyed (WobWindowDestroyed).
int WobLiveTopLevelCount();
void WobLowerLiveTopLevelCount(HWND hwnd);
// A run-mode window's end, at its WM_DESTROY: KOM_Destroy to a form, table, dialog or MDI window
// and everything in it (its tool bar's children too), then its variable block freed, its item's
// instance count lowered and its window link cleared, and the live top-level count lowered.
void WobWindowDestroyed(HWND hwnd);
// The outermost engine window whose destruction is under way (0 none): from its WM_DESTROY to
// its WM_NCDESTROY, while its children and the windows its actions destroy go.
HWND WobDestroyingWindow();
// The outermost window of the creation under way (0 none). KorHideWindow and KorShowWindow
// called on it mark it hidden or not: a window hidden during its creation is not shown at its
// end.
HWND WobWindowInCreation();
void WobSetHiddenDuringCreation(HWND hwnd, BOOL fHidden);
// Stores the window parameters given to WobCreateItemWindow in the new window's parameter
// variables (the window built-ins install it); FALSE fails the creation. Without it a creation
// with parameters fails.
typedef BOOL (*WobWindowParameterStore)(HWND hwnd, const void* values);
void WobSetWindowParameterStore(WobWindowParameterStore fn);
// Set while the designer makes a window because its Visible at Design time? became Yes: the
// window comes up activated in front.
void WobSetShowingDesignVisible(BOOL on);
// The item a window was made for, its outline (the top-level object's) and object kind.
HITEM WobWindowItem(HWND hwnd);
HOUTLINE WobWindowOutline(HWND hwnd);
// The outline store's view of the window records (installed at start-up).
BOOL WobWindowItemLookup(HWND hwnd, HITEM* item, HOUTLINE* outline, WORD* type);

// ---- field formats (fieldfmt.cpp) ----------------------------------------------------------------
// The format layer's access to the format, mask and profile words of live fields (installed by
// WobInstallRuntimeHooks).
void WobInstallFieldAccess();
// A built-in format (attribute Format: by the data type's allowed list; Input Mask: only 0,
// which clears it), or a picture by its format number (-1 the item's own, below it named and
// pool formats), applied with the shown value kept; FALSE for a refused change.
BOOL RunSetFieldFormat(HWND field, int format, WORD dataType, WORD attr);
BOOL RunSetFieldFormatAttr(HWND field, int number, WORD attr);
// The field's profile: -1 a private copy of the current one, 0 the default, else a country
// (2302 for an unknown one); FALSE when refused. RunFreeFieldProfile drops a private copy.
BOOL RunSetFieldProfile(HWND field, int country);
void RunFreeFieldProfile(HWND field);
// The country record the field converts with: its private copy (locked until
// RunReleaseFieldProfile), its country's record or the default one.
const BYTE* RunFieldProfileRecord(HWND field);
void RunReleaseFieldProfile(HWND field);
// A Number field's text parsed (a text that does not parse as 0) and shown again in its format.
void WobReformatNumberField(HWND field);
// A field with an input-mask picture is filled when its text is as long as the mask.
BOOL WobMaskIsFilled(HWND field);
// Slot 4: a field that was edited is validated by its KOM_Validate action (answers 1 and 2
// valid, 2 clearing the edited mark), without one by its mask and format; a valid one hears
// KOM_FieldEdit (a column's table first) when the focus goes to another window. An unedited
// Number field is shown again in its format. Outside user mode every field is valid.
int WobValidateFieldHook(HWND field, HWND takeover, WORD rowHigh, WORD rowLow);
// The item's Format and Input Mask on a run-mode field at its binding.
void WobApplyItemFormats(HWND field, HOUTLINE outline, HITEM item);

// ---- the run time's window services ----------------------------------------------------------
// The engine's part of the control addressing and window built-in hooks (builtinhooks.cpp).
struct RunControlHooks;
struct KorWindowHooks;
struct KorListHooks;
const RunControlHooks* WobControlHooks();
KorWindowHooks WobWindowBuiltinHooks();
// The engine's part in routing messages to actions: menu commands, popups, MDI children.
struct RunRoutingHooks;
const RunRoutingHooks* WobRoutingHooks();
// User mode's window services over the engine's run-mode top-level windows: their item and
// variables, creation of an automatic window, their count and their destruction.
struct RunUserModeHooks;
const RunUserModeHooks* WobUserModeHooks();
// The application's windows: the top-level run-mode engine windows that have an item.
std::vector<HWND> WobUserWindows();
// The engine's part of the system built-ins: colours, fonts, pictures, cursors, drag (sysuihooks.cpp).
struct KorSystemUiHooks;
const KorSystemUiHooks* WobSystemUiHooks();
// The engine's part of the list, MDI and bar built-ins.
const KorListHooks* WobListBuiltinHooks();
// The engine's part of the field format built-ins: the per-field format and profile words.
struct KorFieldFormatHooks;
const KorFieldFormatHooks* WobFieldFormatHooks();
// The engine's edit service for the edit built-ins.
struct KorEditHooks;
const KorEditHooks* WobEditBuiltinHooks();
// The engine's part of the print built-ins: the page geometry of forms.
struct KorPrintHooks;
const KorPrintHooks* WobPrintBuiltinHooks();
// The engine's part of the outline built-ins: items deleted with their windows, inserted and
// changed items applied to live windows, the window kept for an item. The designer's and the
// outline editor's parts (design windows, tools, selection, customising) are the development
// environment's to add: without them those built-ins answer FALSE.
struct KorOutlineHooks;
KorOutlineHooks WobOutlineBuiltinHooks();
// Installs the six above in the built-ins, as every program that runs windows does (on = FALSE
// takes them out again).
void WobInstallServiceBuiltinHooks(BOOL on);

// ---- windowless statics (FedStaticsBlock) ----------------------------------------------------
// Header: total count, counts of texts, frames, lines (words 0-6), offset of the newest record
// (long 8, 0 none), bytes of records in use (long 12). A record: word length, long offset of
// the previous record (0 none), word kind, rectangle (4 words), long style, word colour index,
// words 22, 24, 26 by kind, a text's characters from byte 28.
enum : WORD {
  fsbCount = 0, fsbTexts = 2, fsbFrames = 4, fsbLines = 6, fsbNewest = 8, fsbUsed = 12, fsbFirst = 16,
  fsrLength = 0, fsrPrevious = 2, fsrKind = 6, fsrRect = 8, fsrStyle = 16, fsrColor = 20,
  fsrControl = 22, fsrFont = 24, fsrFlags = 26, fsrZKey = 26, fsrText = 28,
  kStaticsFirstSize = 507,
};
struct FedStaticDesc {
  HWND control;                 // background text: the control after it
  const char* text;             // background text
  WORD colorIndex;              // colour-table index + 1, 0 none
  HFONT font;                   // background text, 0: the form's
  DWORD styleLong;              // frame and line: their border or line style
  HWND zKey;                    // frame and line: the graphic window made before it
};
BOOL FedAddStatic(HWND form, WORD kind, int left, int top, int width, int height, DWORD style,
                  const FedStaticDesc* desc);
// Calls fn for each record (oldest first, or newest first along the links with fBackwards) with
// its rectangle in current client pixels; FALSE when fn stopped the walk.
typedef BOOL (*FedStaticFn)(HWND form, const BYTE* record, const RECT* rect, void* data);
BOOL FedWalkStatics(HWND form, FedStaticFn fn, void* data, BOOL fBackwards);
void FedStaticsExtent(HWND form, int* right, int* bottom);
// The border or line style long of a windowless frame or line record.
inline DWORD FedStaticStyleLong(const BYTE* record) {
  return MAKELONG(GetWord(record, fsrControl), GetWord(record, fsrFont));
}
void FedLineBounds(const RECT* ends, DWORD styleLong, RECT* bounds);
void FedStaticCounts(HWND form, WORD counts[4]);
void FedFreeStatics(HWND form);
// Every background text gets a font derived from the form's current font.
void FedRefontStatics(HWND form, BOOL fRedraw);

// ---- window services ---------------------------------------------------------------------
BOOL WobShowWindow(HWND hwnd, int cmd);
void WobEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WobIsWindowEnabled(HWND hwnd);
HANDLE WobBeginDefer();
void WobEndDefer();
void WobSetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL WobGetRectInParent(HWND hwnd, RECT* rect);
BOOL WobGetObjectRect(HWND hwnd, RECT* rect);
void WobMapPoint(HWND from, HWND to, POINT* pt);
BOOL WobInvalidate(HWND hwnd);
void WobResendSize(HWND hwnd);
int WobComboListHeight(HWND combo);
void WobRescaleObject(HWND hwnd, SIZE oldSize, SIZE newSize);
void WobRepaintArea(HWND hwnd);
void WobFlashPopup(const RECT* screen);
BOOL WobGetScrollOrigin(HWND form, int kind, POINT* origin);
void WobGetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);
int WobScrollForm(HWND hwnd, BOOL fCheckType, const RECT* clip, int bar, int code, int amount, int unit);
int WobScrollByKey(HWND form, BOOL fCheckType, BOOL fForward, SIZE charSize);
void FedRevealFocus(HWND control);
HWND WobCreateMdiClient(HWND frame);
BOOL WobMdiMenuIconDblClick(HWND frame, HWND client, int hitCode, POINT screen);
// The IDE windows' places in Design-time Settings. While frozen (a stored place is being
// applied), nothing is written. FedSaveToolWindowPosition writes the window's place (and, for
// the frame's item 177, its size) under that item type: FALSE when the outline has none.
// FedApplyOutlinePosition shows the frame at the stored place and in the stored state;
// FedApplyToolWindowPosition moves a box to the place stored under its item type.
// FedSetToolWindowVisible stores whether the box is open in the item's Visible?, adding the
// child where an older outline lacks it (FALSE when the outline has no such item);
// FedToolWindowStoredVisible reads it back: 1 open, 0 closed, -1 when the outline stores none.
BOOL FedPositionsFrozen();
void FedSetPositionsFrozen(BOOL frozen);
BOOL FedSaveToolWindowPosition(HWND hwnd, WORD attrType);
void FedApplyOutlinePosition(HWND frame);
void FedApplyToolWindowPosition(HWND hwnd, WORD attrType);
BOOL FedSetToolWindowVisible(WORD attrType, BOOL visible);
int FedToolWindowStoredVisible(WORD attrType);
BOOL WobFlushMessages(HWND hwnd, UINT first, UINT last);
HWND WobFirstTabStop(HWND container);
BOOL WobSetButtonCheck(HWND button, int state);
BOOL WobInstanceHasWindows();
int WobCustomClassName(char* buffer, WORD number, const char* className);
