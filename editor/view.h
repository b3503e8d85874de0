// The outline views inside the editor: the view record, the shared display state the shell
// fills, painting, the row-update bracket and scroll bars, keyboard and mouse, the editor's
// layer over the outline's selection, captions and roots, view management and the stored view
// layout. The frame, the commands and the tests call these.
#pragma once

#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// ---- shared display state ---------------------------------------------------------------------

// The fonts, brushes, bullets, cursors and icons of the views, made by the shell at start-up (and
// again on settings changes) and read here. Bullet index: 16 x (has a displayed child) +
// 8 x (breakpoint) + 4 x (included, only without breakpoint) + (selected).
constexpr int kOedBullets = 26;
constexpr int kOedChooserBitmaps = 9;
constexpr int kOedViewIcons = 16;     // icons 11-26 of the resources
struct OedDisplay {
  int charWidth = 8, lineHeight = 16, leading = 0;
  int tabWidth = 64;                  // one tab stop every tabWidth pixels
  HBRUSH windowBrush = 0;
  COLORREF windowColour = 0xFFFFFF, textColour = 0;
  HFONT font = 0, includedFont = 0, breakFont = 0, bothFont = 0;
  COLORREF includedColour = 0, breakColour = 0;
  HBITMAP bullets[kOedBullets] = {};
  HBITMAP chooser[kOedChooserBitmaps] = {};
  int chooserWidth = 16, chooserCell = 20;
  HICON viewIcons[kOedViewIcons] = {};
  HCURSOR labelCursor = 0, textCursor = 0, arrowCursor = 0;
  HBITMAP toolUp = 0, toolDown = 0;   // the frame tool bar's released and pressed images
};
OedDisplay& OedDisplayState();

// ---- the view record --------------------------------------------------------------------------

enum : WORD {                          // OedView flags
  OVF_IN_MDI = 0x0001,                 // the root (or the window owning its Functions) is in an MDI window
  OVF_CLASS_FUNCTIONS = 0x0002,        // the root's parent is a class's Functions list (279)
  OVF_WINDOW_FUNCTIONS = 0x0004,       // the root's parent is a window's Functions list (278)
};
struct OedView {
  short normal[4];      // left, top, right, bottom while neither minimised nor maximised
  WORD flags;
  WORD rootType;
  short number;         // -1: the caption is the root's path alone
  HITEM root;           // 0 once the root left the outline
  HITEM remembered;     // current item when last deactivated
  HITEM top;            // first visible item, kept across a row-update bracket
  int vtop;             // the row at the top (0-based), the vertical scroll position
  int vfirst, vlast;    // the range of vtop: the view's rows
  // Where each screen row's painting ended (x + 1; 0 unknown): the pixels to its right are the
  // window colour. A repaint that moved no pixels (a page scrolled) blanks only what the row's
  // new text does not cover of the old one.
  short rowEnd[128];
  BOOL samePixels;      // set around that repaint
};
// What WM_MDICREATE hands a new view through its lParam.
struct OedViewCreate {
  WORD flags;
  WORD rootType;
  short number;
  HITEM root;
  int hpos, vpos;
};

OedView* OedViewRecord(HWND view);     // 0 for a window that is no view
HWND OedCreateView(LPCSTR caption, HITEM root);
HWND OedMainView();
void OedSetMainView(HWND view);
HWND OedActiveView();
BOOL OedIsActiveView(HWND view);
HITEM OedViewRoot(HWND view);
BOOL OedItemUnderRoot(HITEM root, HITEM item);
BOOL OedViewShowsItem(HWND view, HITEM item, HITEM* root);
BOOL OedIsViewWindow(HWND hwnd);
HWND OedNextView(HWND hwnd, UINT cmd);  // GW_CHILD from the MDI client, GW_HWNDNEXT from a view
int OedCountViews();
std::vector<HWND> OedViews();           // in the MDI client's z-order, top first
void OedRememberViewRect(HWND view);
int OedViewIcon(HWND view);             // 11-26
// The root's flags and the first row a view of it shows.
WORD OedViewFlagsOfRoot(HITEM root);
int OedItemFirstRow(HITEM item);

// Painting.
struct PAINTSTRUCT;
void OedPaintView(HWND view, HDC hdc, const RECT* paint, int origin, BOOL clipboard);
void OedPaintItemRows(HWND view, HITEM item, int mode);
HFONT OedItemFont(HITEM item);
COLORREF OedItemTextColor(HITEM item);
void OedRowXPositions(int hpos, int level, BOOL chooser, int* bulletX, int* textX);
BOOL OedCanCustomizeItem(HITEM item);
// The item of the current outline whose attribute chooser is open (0: none, when it closes): its
// chooser cell is drawn pressed while the chooser is open.
void OedSetCustomizedItem(HITEM item);
BOOL OedIsCustomizedItem(HITEM item);
void OedDrawBullet(HWND view, HDC hdc, HDC mem, HBITMAP* selected, int x, int y, HITEM item,
                   BOOL isSelected);
BOOL OedItemRects(HWND view, HITEM item, RECT* label, RECT* value, BOOL fullWidth);
// The same at a known display row, without re-syncing; chooser may be 0.
BOOL OedItemRectsAt(HWND view, HITEM item, int row, RECT* label, RECT* value, RECT* chooser,
                    BOOL fullWidth);
BOOL OedIsOpening();                    // an outline is being opened: views paint blank
void OedSetOpening(BOOL on);

// ---- rows and scrolling -----------------------------------------------------------------------

// Rows of the outline changed (or may have): painting looks its first rows up afresh. Every
// invalidation and re-sync below calls it.
void OedNoteRowsChanged();

void OedBeginRowUpdate();
void OedEndRowUpdate(int kind);
void OedSyncViewScrollBars(int row);
// Expands the path to item (its row in *row) and re-syncs the views from the first row that the
// expansion moved: the rows opened under the nearest ancestor shown before, not only the item's.
BOOL OedSyncToItemRow(HITEM item, int* row);
void OedSyncViewScrollRanges(HWND view);
void OedInvalidateViewsFromRow(int row);
void OedInvalidateViewFromRow(HWND view, int row);
void OedNotifyViewsOfItem(HITEM item, int kind);
void OedRepaintItem(HITEM item, int unused, BOOL sync);
void OedRepaintItemNow(HITEM item);
void OedRepaintItemActive(HITEM item);
void OedPaintItemInView(HWND view, HITEM item, int mode);
void OedInvalidateAllViews();
void OedUpdateAllViews();
void OedCloseEmptyViews();
HITEM OedViewHitTest(HWND view, POINT pt, int* row, int* offset, RECT* chooser, RECT* label,
                     RECT* value);
int OedViewRowFromY(HWND view, int y);
void OedResetViewScroll(HWND view, int hpos, int vpos);
LRESULT OedViewKey(HWND view, WPARAM vk);
void OedViewMouse(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
void OedViewHScroll(HWND view, WPARAM code, int pos);
void OedViewVScroll(HWND view, WPARAM code, int pos);
// The vertical position of a view in rows. A scroll bar holds 32,767 steps: a view of more rows
// has its rows mapped onto the bar in proportion (range 0-0x7FFF, which the form engine's
// scrolling leaves alone), so that every row stays reachable. OedScrollViewRows scrolls by the
// scroll-bar codes (SB_LINEUP ... SB_BOTTOM; SB_THUMBPOSITION with the bar position) and answers
// the rows moved; OedScrollViewByKey is Page Up / Page Down (Shift: a row, Ctrl: sideways).
int OedViewTop(HWND view);
void OedSetViewTop(HWND view, int top, BOOL redraw);
BOOL OedViewBarScaled(HWND view);
int OedScrollViewRows(HWND view, int code, int amount);
void OedScrollViewByKey(HWND view, BOOL forward);
BOOL OedViewSetCursor(HWND view);
void OedResetHScrollAcceleration();
HITEM OedSelectRange(HWND view, HITEM from, HITEM to, BOOL toggle, BOOL design, BOOL state,
                     int extra);
// The drag selection's auto-scroll timer on a view.
constexpr UINT kOedDragTimer = 0x4F44;

// ---- selection and showing --------------------------------------------------------------------

BOOL EdcCommitPendingEdit(BOOL reselect);
BOOL EdcSelectItem(HITEM item, BOOL toggle, BOOL design, BOOL clearOthers, int extra);
BOOL EdcClearSelection();
BOOL EdcToggleItemSelectionCur(HITEM item, int extra, BOOL design);
// Toggles the item's selection in outline (FALSE when refused). Low word of flags: the item's own
// design window follows; high word: passed to the painter. A run-time selection leaves the design
// windows alone; in user mode the class preview tells the item's window instead.
BOOL EdcToggleItemSelection(HOUTLINE outline, HITEM item, DWORD flags);
BOOL OedToggleItemSelection(HITEM item, int extra);
void OedSelectAndShow(HITEM item, BOOL clearOthers, int extra, BOOL withDesign);
HWND OedShowItem(HITEM item, BOOL restore, BOOL keepPosition);
void OedShowItemInMainView(HITEM item);
void OedActivateMainView(BOOL restore, BOOL keepPosition);
void EdcClearScrollTarget();
void EdcUnionScrollTarget(HWND view, const RECT* rect);
void EdcScrollTargetIntoView(HWND designWindow);
void OedScrollCaretIntoView();
void EdcSetScrollBothAxes(BOOL both);
// The show request of the frame: one 0x3001 in the queue, the last request wins.
constexpr UINT kOedShowItemMessage = 0x3001;
constexpr UINT kOedActivatedMessage = 0x3004;   // the frame was activated: the include check
constexpr UINT kOedTakeBoxesMessage = 0x3008;   // the frame takes the floating boxes as owner
void OedPostShowItem(HWND frame, HITEM item, int start, int length);
void OedRequestShowItem(HITEM item, int length);
void OedShowRequestedItem();
// Expand and collapse of the selection (mode 0 collapse, 1 one level, 2 all levels).
BOOL OedExpandCollapse(int mode);

// ---- captions and roots -----------------------------------------------------------------------

BOOL OedClassifyViewRoot(HITEM item, int* level, BOOL* fixedCaption);
HITEM OedNearestViewRoot(HITEM item);
int OedViewRootText(HITEM item, int number, char* buffer, int size, BOOL withLabel);
int OedNextViewNumber(HITEM root);
BOOL OedRootHasView(HITEM root, HWND* view);
HITEM OedFindViewRootByName(LPCSTR name, WORD rootType, WORD flags);
HITEM OedFindViewRoot(LPCSTR caption, WORD rootType, WORD flags, short number);
void OedRenameViewsOfItem(HITEM item);
// The New View dialog (52) and its prompt (53, answers 0 Cancel, 1 New View, 2 a view was
// activated); the candidate roots of the list (fShort: without the application and containers).
void OedNewViewCommand(HWND owner);
void OedFillRootList(HWND list, BOOL shortList);
// The indentation of a candidate root in the list; flatten puts the functions and classes
// directly under Internal Functions and Class Definitions at 0 (the debugger's short list).
int OedRootLevel(HITEM item, BOOL flatten);
BOOL OEDDLGFNNEWVIEW(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL OEDDLGFNNEWVIEWPROMPT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- view management and the stored layout ----------------------------------------------------

enum { OED_AUTOTILE_NONE = 0, OED_AUTOTILE_VERT = 1, OED_AUTOTILE_HORZ = 2 };
int OedAutoTileMode();
void OedSetAutoTileMode(int mode);
void OedAutoTile();
void OedActivateView(HWND view);
BOOL OedRestoreView(HWND view);
void OedCloseOtherViews(HWND keep);

constexpr WORD kOedLayoutSignature = 102;
enum : WORD {                          // OedViewLayout, byte offsets
  vlSignature = 0, vlCount = 2, vlAutoTile = 4, vlFirstEntry = 6,
  veSize = 0, veShow = 2, veHpos = 4, veVpos = 6, veRect = 8, veFlags = 16, veRootType = 18,
  veNumber = 20, veCaption = 22, veFixed = 23,
};
enum : WORD {                          // entry flags
  VEF_MAIN = 0x0001, VEF_IN_MDI = 0x0002, VEF_ACTIVE = 0x0004, VEF_CLASS_FUNCTIONS = 0x0008,
  VEF_WINDOW_FUNCTIONS = 0x0010,
};
void OedSaveViewLayout(BOOL withoutScroll);
HGLOBAL OedReadViewLayout();
// The entries of a layout that can be trusted: each at least 23 bytes, inside the block, its
// caption ended by a NUL; the walk stops at the first bad one. Offsets of the good entries.
std::vector<WORD> OedLayoutEntries(const BYTE* layout, DWORD size);
void OedRestoreViews();
HWND OedCreateViewFromLayout(const BYTE* entry);
