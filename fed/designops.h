// The designer kept in step with the outline: design-time operations on items and their design
// windows (finding an item's window, deleting items with their windows, re-applying an item's
// geometry, re-creating a window, walking every design window, the size state and the
// design-mode message handlers), the write-back of geometry, texts and default names into the
// items, the designer's hook fillers, the application of a changed attribute to its live window,
// and the align, space and size commands.
// The outline editor reaches these directly (it lies above); the designer reaches the editor's
// views and selection only through the editor link the editor installs at start-up, and without
// it works on the outline's own selection.
#pragma once

#include <functional>

#include "fed/fed.h"
#include "outline/heap.h"

// ---- the editor link -------------------------------------------------------------------------
// What the designer asks of the outline editor. Every entry may be 0: the designer then works on
// the outline alone (selection through the outline store, no views to repaint or re-sync).
struct FedEditorLink {
  void (*beginRowUpdate)();
  void (*endRowUpdate)(int kind);
  void (*syncViews)(int row);                          // views re-synchronised from a row
  void (*repaintItem)(HITEM item);
  HWND (*showItem)(HITEM item);                        // an outline view showing the item
  BOOL (*toggleSelection)(HITEM item);                 // the outline selection, with its views
  BOOL (*commitPendingEdit)();                         // the outline's in-place edit
  void (*clearScrollTarget)();
  void (*scrollTargetIntoView)(HWND designWindow);
  void (*refreshOptionsBox)();
  void (*notifyViewsOfItem)(HITEM item, int kind);     // kind 1: the item goes
  void (*repaintItemActive)(HITEM item);
  void (*noteItemChanged)(HITEM item);
  HOUTLINE (*editorOutline)();                         // the outline the editor shows
  HWND (*frameWindow)();                               // design windows come up behind it
  WORD (*gridFlags)();                                 // WFF_GRID, WFF_SNAP as set in the settings
  void (*reownBoxes)(HWND owner, BOOL active);         // a design window (de)activated
  void (*releaseBoxes)(HWND window);                   // a top-level design window is to go
  void (*checkDrawTool)(WORD oldTool, WORD newTool);   // the editor's tool menu and palette
  // A top-level design window's messages on their way to the editor's commands; non-zero when
  // consumed.
  LRESULT (*designFilter)(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void (*addDesignSysMenu)(HWND window, HMENU systemMenu);   // as the window is made
  void (*updateDesignMenu)(HWND window, HMENU popup, LPARAM lParam);   // a popup of its menu opens
  void (*designWindowDestroyed)(HOUTLINE outline, HITEM item);   // the class editor's Customize
  BOOL (*openChooser)(HWND window, UINT trackFlags);   // the attribute chooser of a design window
  // The class editor's preview: the window its child objects are made in (0 for any other
  // outline), and the class definition that an object of it stands for (FALSE for any other).
  HWND (*previewWindow)(HOUTLINE outline);
  BOOL (*mapPreviewItem)(HOUTLINE outline, HITEM item, HITEM* cls);
  void (*showPreviewWindow)(HOUTLINE outline, HITEM item, HWND window);   // a design window was made
  // The library include that item belongs to dropped and included again, with its reports; the
  // outline views left empty closed. FALSE when it could not be included.
  BOOL (*refreshInclude)(HITEM item);
  // The Outline Options box (Options Box Location) or Tools palette (Tool Palette Location)
  // while it is open, else 0; and opening it.
  HWND (*toolWindow)(WORD placeType);
  BOOL (*openToolWindow)(WORD placeType);
  // While the class editor makes a class from its preview: TRUE, with the one window a walk over
  // the design windows visits (0: none).
  BOOL (*designWalkLimit)(HWND* only);
  // The selection of an item of the class editor's preview, under its rules; FALSE when refused.
  BOOL (*togglePreviewSelection)(HOUTLINE outline, HITEM item);
};
void FedSetEditorLink(const FedEditorLink* link);
// The designer's tool changed: the editor checks the new tool's command (through the link).
void FedCheckDrawTool(WORD oldTool, WORD newTool);
const FedEditorLink* FedGetEditorLink();
// Through the link: the class editor's preview window for an outline (0 when it is not the
// preview or no link answers); whether the outline is the class editor's preview outline; and
// the item a designer change of item is written to: in the preview outline the class the
// previewed object stands for (0 for any other item there), elsewhere the item itself.
HWND FedPreviewWindow(HOUTLINE outline);
BOOL FedIsPreviewOutline(HOUTLINE outline);
HITEM FedWriteTarget(HOUTLINE outline, HITEM item);
// A design window of an item of the preview outline was made: the class editor is told.
void FedShowPreviewWindow(HOUTLINE outline, HITEM item, HWND window);

// ---- finding windows -------------------------------------------------------------------------
// The window of the nearest item from item up that owns one; that item in *owner. 0 when none
// is open (a recorded window that no longer shows that item counts as none).
HWND FedFindItemWindow(HOUTLINE outline, HITEM* owner, HITEM item);
HWND FedFindItemWindowCur(HITEM* owner, HITEM item);
// The item's own design window selected in the designer as the item is in the outline, after a
// selection made from the outline's side; nothing for an item without a window of its own.
void FedFollowItemSelection(HOUTLINE outline, HITEM item);

// ---- deleting --------------------------------------------------------------------------------
BOOL FedDeleteItem(HOUTLINE outline, HITEM item);
BOOL FedDeleteItemCur(HITEM item);
// Deletes an item that may own a window: the window goes first (its place repainted on a form);
// a column's table is rebuilt without it. FALSE when include items were asked to go.
BOOL FedDeleteItemWithWindow(HOUTLINE outline, HITEM item);
BOOL FedChildrenDeleted(HOUTLINE outline, HITEM formerParent);
// After an item of the current outline changed: its column's table, its form's graphic layer.
BOOL FedItemChanged(HITEM item);

// ---- geometry, re-creation and walks ---------------------------------------------------------
// Moves and sizes an item's design window from the outline. FALSE for a tool bar or no item.
BOOL FedApplyItemGeometry(HOUTLINE outline, HITEM item, HWND hwnd);
// A form, dialog or tool bar lays out its children and itself again from their items; other
// windows re-apply their own geometry.
void WobRelayoutWindow(HWND hwnd);
// Set while a font change lays a window out again: the moves it causes are not written back.
BOOL WobRelayoutInProgress();
void WobSetRelayout(BOOL on);
// Destroys a design window and makes it again from its item; the new window (0 on failure).
HWND FedRecreateWindow(HWND hwnd);
// Calls fn for the engine windows under parent (0: every top-level window of this instance) and
// descends into containers. The sibling lists are copied first, so fn may destroy windows.
// While the class editor limits the walk, fn is called for its one window alone. FALSE when fn
// stopped the walk.
typedef BOOL (*FedDesignWindowFn)(HWND hwnd, LPARAM argument, void* pointer);
BOOL FedEnumDesignWindows(HWND parent, FedDesignWindowFn fn, LPARAM argument, void* pointer);
void FedSetDesignWindowsFlag(WORD mask, BOOL value);
// After a type's Window Defaults changed: every window of that object type under first (0: all)
// takes its colours and font again, and a design-mode control its geometry.
void FedRefreshWindowsOfType(HWND first, WORD objType);
void FedApplyDisplayStyle(HWND hwnd);
void FedApplyDisplayStyleDefaults(HOUTLINE outline, HITEM item);
// WM_SIZE of a design window: InitState from the size type, then the position.
void FedSaveWindowState(HWND hwnd, WPARAM sizeType);
// The design-mode message handlers of the post-message hook: TRUE when the message is finished.
BOOL FedDesignTopLevelMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FedDesignControlMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The design handling of tables and their columns (their message hook's last step).
BOOL FedDesignTableMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- write-back ------------------------------------------------------------------------------
BOOL FedSaveWindowPosition(HWND hwnd);
BOOL FedWriteWindowGeometry(HWND hwnd, HOUTLINE outline, HITEM item, WORD containerType);
// Writes a rectangle (pixels; for a line its two ends) into the item's geometry attributes in
// form units, with the character size of holder (top-level positions: the screen's).
BOOL FedWriteItemGeometry(HOUTLINE outline, HITEM item, HWND holder, BOOL fChild, const RECT* rect);
void FedSaveToolBarSize(HWND toolBar);
// The character size that converts a window's geometry: the form's for a form child, else the
// screen's (as the window was made).
SIZE FedGeometryCharSize(HWND hwnd);
// "df1", "pb4": the next free name of the item's kind among its siblings.
BOOL FedMakeDefaultName(HOUTLINE outline, HITEM item, char* buffer, int size);
BOOL FedAssignDefaultName(HOUTLINE outline, HITEM item);
BOOL FedIsNamedKind(WORD kind);
BOOL FedIsAllDigits(const char* text);
int FedCountLines(const char* text);

// ---- table windows at design time ------------------------------------------------------------
// The table of tableItem made again from its items (it takes no new definition block yet, so the
// whole window is re-created); TRUE when it has no live window.
BOOL FedRebuildTableWindow(HOUTLINE outline, HITEM tableItem);
// Table hook 19 of design-mode tables: a new column after the position-th (first for 0, last when
// there are fewer), named, selected, the table rebuilt. FALSE when refused or out of memory.
LRESULT FedInsertColumnHook(int ignored, HWND table, int position);
// A design table's column notifications: 1804 (sized) writes the column's Width, 1805 (moved)
// moves its item to the same place among the table's columns, else the table is made again.
void FedTableColumnNotify(HWND table, WORD code, int columnId);
BOOL FedColumnMoved(HWND column);
// Moves an item of the current outline to follow after under parent (first when after is 0)
// through a transfer outline: copied, checked at its new place, taken away by remove, pasted.
// The pasted copy, left selected as a paste leaves it; 0 when the move cannot be made (the item
// stays, or its copy goes back to the old place when the paste fails after the removal).
HITEM FedMoveItemThroughTransfer(HITEM item, HITEM parent, HITEM after, const std::function<void(HITEM)>& remove);
// A column window is selected with its item: the table's current object, or its item marked
// under the outline's marked-items parent.
BOOL FedIsColumnItemSelected(HWND column);
void FedSyncColumnSelection(HWND column);
// Slot 9: may a column join the selection (Shift+click)? Not while items under another parent
// are marked.
BOOL FedColumnMultiSelectHook(HWND column);
// The item becomes the only selected one of its outline (through the editor's views for the
// editor's own outline). FALSE when a pending edit could not be committed.
BOOL FedSelectItemAlone(HOUTLINE outline, HITEM item);

// ---- designer hook fillers -------------------------------------------------------------------
void FedInstallDesignerHooks();
HWND FedCreateItemHook(HWND parent, WORD ignored, const RECT* drawn);
BOOL FedCommitTextHook(HWND control, const char* text, int lines);
BOOL FedPermissionHook(HWND hwnd, WORD code);
void FedObjectMovedHook(HWND hwnd);
LONG FedNotifyDispatch(HWND hwnd, WORD code, WORD w1, WORD w2, WORD w3, WORD w4);
BOOL FedCommitEditOnClick(HWND hwnd, LRESULT* result);
BOOL FedDesignKey(HWND hwnd, WPARAM virtualKey, LPARAM lParam);
// The notify window of an application-hosted designer (object word 38 of the top-level object)
// and a message to it: the reply for 0x2023-0x2025, else TRUE; TRUE when there is none.
enum : int { WOW_NOTIFYWINDOW = 38 };
enum : UINT {
  FDN_DESTROYING = 0x2022, FDN_CREATING = 0x2023, FDN_CLOSING = 0x2025, FDN_TABORDERCLOSE = 0x2026,
  FDN_TOOLTOGGLED = 0x2029, FDN_CREATED = 0x202A, FDN_TEXTCHANGED = 0x202B, FDN_KEY = 0x202C,
};
LRESULT FedSendHostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The same to target, or with target 0 to that notify window; TRUE when target is no window.
LRESULT RunSendTableMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HWND target);
// The outline the outline editor shows (the current one); windows of others are hosted.
BOOL FedIsCurrentOutline(HOUTLINE outline);

// ---- applying changed attributes -------------------------------------------------------------
// Applies one changed attribute (ATTR_OWN: the item's own value) to the live design window of
// its owner. FALSE when a window that had to be made again could not be.
BOOL FedApplyAttribute(HOUTLINE outline, HITEM item, WORD attrType);
BOOL FedApplyAttributeCur(HITEM item, WORD attrType);
// Set when the last application destroyed and re-made a window (its old handle is gone).
BOOL FedWindowRecreated();
BOOL FedItemInserted(HOUTLINE outline, HITEM item);
BOOL FedNeedsDesignWindow(HOUTLINE outline, HITEM item, HWND owner);
// Visible at Design time? of a top-level or MDI window item: its own line of that type when
// it has one, else its Visible?.
BOOL FedDesignVisible(HOUTLINE outline, HITEM item);
// The design window made for the item itself (not one of an ancestor), 0 when none.
HWND FedOwnDesignWindow(HOUTLINE outline, HITEM item);
// A top-level or MDI window item's design window brought to the top, or made (inside its MDI
// window's, which must exist); 0 when it could not be made.
HWND FedOpenDesignWindow(HOUTLINE outline, HITEM item);
// Its design window destroyed, the floating boxes it owns handed on first.
void FedCloseDesignWindow(HOUTLINE outline, HITEM item);
BOOL FedListDefaultSize(HOUTLINE outline, HITEM list, WORD type);
// Re-applies one attribute (0: all) to every class-related design window of an object kind
// (0: any); stops at the first re-creation.
void FedRefreshWindowsOfKind(WORD kind, WORD attrType, WORD tag);
void FedReapplyAllAttributes(HWND hwnd);
// After class definitions changed. FedRefreshClass: the class's own inheritance recomputed,
// passed on to its derived classes and items, and re-applied to the design windows of its kind
// (nothing for a functional class). FedRefreshAllClasses: the same for every class of a class
// type (0: all), with the design windows re-applied when windows is set. FedRefreshItemClassAttrs:
// a class-based item takes its class's values again, and so does its design window.
void FedRefreshClass(HOUTLINE outline, HITEM cls);
void FedRefreshAllClasses(HOUTLINE outline, WORD classType, BOOL windows);
void FedRefreshItemClassAttrs(HOUTLINE outline, HITEM item);
BOOL FedRefreshListInit(HOUTLINE outline, HITEM item);
BOOL FedCanChangeType(HITEM item, WORD oldType, WORD newType);

// ---- align, space and size -------------------------------------------------------------------
int FedArrangeCommandCode(UINT command);     // 1-12, 0 for other commands
BOOL FedCanArrangeCommand(UINT command);
// A form in design mode with enough selected objects for arrange code kind 1-12 (one for 9,
// two for the others).
BOOL FedCanArrange(HWND form, int kind);
BOOL FedArrangeCommand(UINT command);
BOOL FedArrangeSelection(HWND form, int code);
BOOL FedObjectRect(HWND object, RECT* rect);
void FedFreeArrangeBlock();
