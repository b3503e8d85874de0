// Outline view input, scrolling and row updates: the row-update bracket that keeps each view's
// first visible item in place while rows change, the scroll ranges, invalidation from a row, the
// notifications of removed and renamed items, the key table, the mouse zones with the drag
// selection (auto-scrolled by a timer while the pointer stays outside), the horizontal
// acceleration and the cursors. Owns the bracket state, the drag state and the acceleration.
#include <algorithm>
#include <cstring>
#include <cstdlib>

#include "editor/oed.h"
#include "editor/chooser.h"
#include "editor/clipboard.h"
#include "editor/view.h"
#include "editor/edit.h"
#include "fed/wspec.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

// Number of open row-update brackets. Only the outermost begin notes the top items and only the
// outermost end refreshes the views, so nested updates cost one refresh.
int g_depth;
// Smallest row reported while a bracket is open. The start value equals kNoRow and means that
// nothing was reported.
int g_lowRow = 0x7FFF;
// Horizontal scroll messages counted since the last reset; OedViewHScroll uses the count as its
// step for line scrolling.
int g_hAccel;
constexpr int kNoRow = 0x7FFF;
constexpr UINT kDragTimerMs = 50;

// A nonzero anchor is the test for a running drag. last stays 0 until the pointer has reached a
// sibling of the anchor, state is the selection state being spread, and pt is the latest pointer
// position, which the timer replays.
struct Drag {
  HITEM anchor = 0, last = 0;
  int anchorRow = 0, lastRow = 0;
  BOOL state = TRUE;
  DWORD pressTime = 0;
  POINT pt = {0, 0};
} g_drag;

const OedDisplay& D() { return OedDisplayState(); }

// Shown in the outline: visible under expanded ancestors and a displayed type.
BOOL Shown(HITEM item) { return item && OutlGetVisibleRow(item) != kNoRow; }

// An application root counts as shown without asking for its visible row, because its view covers
// the whole document.
BOOL RootShown(HITEM root) { return root && (OutlItemType(root) == ITYP_Application || Shown(root)); }

// Gives the range in top positions, which count from 0, while outline rows count from 1: a root on
// visible row 5 gives first = 4. A missing or hidden root gives the one-row range 0, 1.
void RowRange(HWND view, int* first, int* count) {
  HITEM root = OedViewRoot(view);
  *first = 0;
  *count = 1;
  if (root && OutlItemType(root) == ITYP_Application) {
    *count = OutlItemRowSpan(OutlDocRoot());
  } else if (root && Shown(root)) {
    *first = OutlGetVisibleRow(root) - 1;
    *count = OutlItemRowSpan(root);
  }
}

// Sets the range m .. m + n - 1, so 0 and 256 give 0..255, capped at 0x7FFF. A thumb beyond the
// new end is scrolled back before the range shrinks, so that the contents move with it.
void SetBar(HWND view, int bar, int m, int n, int unit) {
  int max = m + n - 1;
  if ((unsigned)(m + n - 2) > 32766u) {
    max = 0x7FFF;
    WobScrollForm(view, FALSE, nullptr, bar == SB_VERT, 4, m, unit);
  }
  if (GetScrollPos(view, bar) > max) WobScrollForm(view, FALSE, nullptr, bar == SB_VERT, 4, max, unit);
  int lo = 0, hi = 0;
  GetScrollRange(view, bar, &lo, &hi);
  // The range is written only when it differs, which spares the bar a needless redraw.
  if (hi != max || lo != m) SetScrollRange(view, bar, m, max, TRUE);
}

constexpr int kBarMax = 0x7FFF;

// The bar position of a row, and the row of a bar position, on a view of more rows than a bar holds.
BOOL Scaled(const OedView* v) { return v->vlast - v->vfirst > 32766; }
// With rows 0..65534, top 32767 maps to position 16383, and RowOfBar turns that into row 32766.
// The mapping loses rows, so v->vtop holds the exact top and must not be read back from the bar.
// The long long product avoids int overflow.
int BarOf(const OedView* v, int top) {
  if (!Scaled(v)) return top;
  return (int)((long long)(top - v->vfirst) * kBarMax / (v->vlast - v->vfirst));
}
// Adding half of kBarMax before dividing rounds to the nearest row instead of down.
int RowOfBar(const OedView* v, int pos) {
  if (!Scaled(v)) return pos;
  return v->vfirst + (int)(((long long)pos * (v->vlast - v->vfirst) + kBarMax / 2) / kBarMax);
}

// Moves the contents by change rows (already within the range). A page or more repaints the whole
// view over its own pixels (nothing else can come between the two updates); less moves the rows
// that stay and leaves where their painting ended unknown.
void MoveRows(HWND view, OedView* v, int change) {
  // Pending painting is finished while the old top still holds; afterwards the invalid area would
  // no longer match the rows it was meant for.
  UpdateWindow(view);
  OedSetViewTop(view, v->vtop + change, TRUE);
  RECT client;
  GetClientRect(view, &client);
  int lh = D().lineHeight;
  int whole = lh > 0 ? client.bottom / lh : 0;
  // With no line height whole is 0, so any change takes the full repaint.
  if (change >= whole || -change >= whole) {
    InvalidateRect(view, nullptr, FALSE);
    // Holds only for the UpdateWindow below and is cleared right after it, so that later paints
    // don't assume unchanged pixels.
    v->samePixels = TRUE;
  } else {
    // A positive change moves the contents up: 3 rows of 16 pixels scroll by -48.
    ScrollWindow(view, 0, -lh * change, nullptr, nullptr);
    memset(v->rowEnd, 0, sizeof v->rowEnd);
  }
  UpdateWindow(view);
  v->samePixels = FALSE;
}

// row is a top position counted from 0, like vtop. The result is the number of rows really moved,
// which is 0 when the view already stands at that end of its range.
int ScrollToRow(HWND view, int row) {
  OedView* v = OedViewRecord(view);
  if (!v) return 0;
  // An empty range has vlast = vfirst - 1, and std::clamp needs its upper limit not to be below
  // the lower one.
  int hi = v->vlast > v->vfirst ? v->vlast : v->vfirst;
  int change = std::clamp(row, v->vfirst, hi) - v->vtop;
  if (change) MoveRows(view, v, change);
  return change;
}

// The vertical bar over the rows first .. first + count - 1.
void SetRowBar(HWND view, int first, int count) {
  OedView* v = OedViewRecord(view);
  if (!v) return;
  int last = first + count - 1;
  // The new limits are stored before any scrolling, because ScrollToRow and OedSetViewTop clamp
  // against them.
  v->vfirst = first;
  v->vlast = last;
  if (v->vtop > (last > first ? last : first)) ScrollToRow(view, last);
  // A top above the new range is only corrected here, without moving pixels; repainting is left to
  // the caller.
  if (v->vtop < first) v->vtop = first;
  int lo = first, hi = last;
  if (Scaled(v)) lo = 0, hi = kBarMax;
  int curLo = 0, curHi = 0;
  GetScrollRange(view, SB_VERT, &curLo, &curHi);
  if (curHi != hi || curLo != lo) {
    if (lo >= hi) SetScrollRange(view, SB_VERT, 0, hi + 1, FALSE);
    SetScrollRange(view, SB_VERT, lo, hi, TRUE);
  }
  // The position comes after the range, since a scroll bar limits a position to the range it has
  // at that moment.
  SetScrollPos(view, SB_VERT, BarOf(v, v->vtop), TRUE);
}

BOOL Shift() { return GetKeyState(VK_SHIFT) < 0; }

// The run of selected siblings around an item: back (from the last) or forward (from the first).
HITEM RunStart(HITEM last) {
  HITEM a = last;
  for (HITEM p = OutlGetPrevDisplayedSibling(a); p && OutlIsSelected(p); p = OutlGetPrevDisplayedSibling(p)) a = p;
  return a;
}
HITEM RunEnd(HITEM first) {
  HITEM a = first;
  for (HITEM n = OutlGetNextDisplayedSibling(a); n && OutlIsSelected(n); n = OutlGetNextDisplayedSibling(n)) a = n;
  return a;
}

// Shared by the mouse press and the cursor choice, so the text cursor appears under the same
// condition that lets a press start editing.
BOOL EditingAllowed(HITEM item) {
  return !WobIsUserMode() && !OutlIsIncludedItem(item);
}

// Also serves when no drag runs: the timer is killed only for a live anchor, and the capture is
// released only if this view holds it.
void EndDrag(HWND view) {
  if (g_drag.anchor) KillTimer(view, kOedDragTimer);
  g_drag = Drag();
  if (GetCapture() == view) ReleaseCapture();
}

// A drag that reached pt: spreads the anchor's state over the siblings up to the item there.
void DragTo(HWND view, POINT pt) {

  // Runs for mouse moves and for timer ticks with the last point, so the selection keeps growing
  // as rows scroll under a pointer that doesn't move.
  int row = 0, offset = 0;
  HITEM item = OedViewHitTest(view, pt, &row, &offset, nullptr, nullptr, nullptr);
  RECT rc;
  GetClientRect(view, &rc);
  // Applies only below the client area and before any sibling was reached. With a double-click
  // time of 500 ms the pause lasts 250 ms.
  if (!g_drag.last && item && pt.y >= rc.bottom &&
      GetTickCount() - g_drag.pressTime < GetDoubleClickTime() / 2)
    return;   // no auto-scroll right after the press
  // Items at another level of the tree are passed over, so a drag changes only siblings of the
  // anchor.
  if (item && OutlGetParent(item) == OutlGetParent(g_drag.anchor)) {
    int r = OutlGetVisibleRow(item);
    // Example: anchor on row 5, last on row 9, pointer now on row 7. The loop walks back from row
    // 9 and deselects until it meets the item on row 7, which stays selected. A drag that spreads
    // deselection doesn't take this path.
    if (g_drag.state && g_drag.last && g_drag.last != item &&
        ((r >= g_drag.anchorRow && r < g_drag.lastRow) || (r <= g_drag.anchorRow && r > g_drag.lastRow))) {
      // Moving back toward the anchor gives up the items passed.
      HITEM stop = item;
      for (HITEM s = g_drag.last; s && s != stop;) {
        if (OutlIsSelected(s)) OedToggleItemSelection(s, 0);
        s = r > g_drag.lastRow ? OutlGetNextDisplayedSibling(s) : OutlGetPrevDisplayedSibling(s);
      }
    }
    // Starts again from the anchor on purpose: siblings skipped by a fast pointer are caught up,
    // and those already in the wanted state are left alone.
    OedSelectRange(view, g_drag.anchor, item, TRUE, TRUE, g_drag.state, 0);
    EdcScrollTargetIntoView(0);
    g_drag.last = item;
    g_drag.lastRow = r;
  }
  // Outside the client area the view keeps scrolling while the button is held.
  if (pt.y < 0) OedScrollViewRows(view, SB_LINEUP, 0);
  else if (pt.y >= rc.bottom) OedScrollViewRows(view, SB_LINEDOWN, 0);
}

}  // namespace

// ---- the row-update bracket -------------------------------------------------------------------

void OedBeginRowUpdate() {
  // Must run before the rows change, since the outermost call looks up which item now stands at
  // the top of each view. Pair it with OedEndRowUpdate.
  OedNoteRowsChanged();
  if (++g_depth != 1) return;
  for (HWND view : OedViews()) {
    OedView* v = OedViewRecord(view);
    if (!v) continue;
    // vtop counts from 0 and outline rows from 1, hence the + 1. A view whose root is hidden gets
    // no item to hold on to.
    v->top = RootShown(v->root) ? OutlItemAtRow(v->vtop + 1, nullptr) : 0;
  }
}

void OedEndRowUpdate(int kind) {
  // An end without a begin is ignored, so the depth can't go negative.
  if (g_depth <= 0) return;
  if (--g_depth > 0) return;
  // Kind 1 exempts the active view and kind 3 the main view: its noted item is dropped, so it
  // keeps its row number instead of following the item. With another kind, such as 2, no view is
  // exempt.
  HWND keep = kind == 1 ? OedActiveView() : kind == 3 ? OedMainView() : 0;
  if (OedView* v = OedViewRecord(keep)) v->top = 0;
  int row = g_lowRow;
  // Reset before the refresh, so the next bracket starts with nothing reported. If no row was
  // reported, the call below only clears the noted items.
  g_lowRow = kNoRow;
  OedSyncViewScrollBars(row);
}

// Inside a bracket this just lowers g_lowRow and returns; the real work happens once, when the
// outermost bracket closes. Outside a bracket it acts at once.
void OedSyncViewScrollBars(int row) {
  OedNoteRowsChanged();
  if (g_depth > 0) {
    if (row < g_lowRow) g_lowRow = row;
    return;
  }
  for (HWND view : OedViews()) {
    OedView* v = OedViewRecord(view);
    if (!v) continue;
    if (row != kNoRow) {
      int vpos = v->vtop;
      // Only changes at or above the top row can shift it. Example: top 9 shows row 10 and rows
      // change from row 4; if the noted item is now on row 13, the top becomes 12 and the item
      // stays where it was on screen.
      if (v->top && Shown(v->top) && RootShown(v->root) && vpos + 1 >= row) {
        int pos = OutlGetVisibleRow(v->top) - 1;
        // OedSetViewTop clamps to the stored range, which is still the old one. The range is
        // therefore set first, stretched if needed to include pos; OedSyncViewScrollRanges below
        // sets the final one.
        if (pos < v->vfirst || pos > v->vlast) {
          int first, count;
          RowRange(view, &first, &count);
          SetRowBar(view, first, first + count - 1 > pos ? count : pos - first + 1);
        }
        if (pos != vpos) {
          OedSetViewTop(view, pos, TRUE);
          // Row 0 asks for the whole view, because a new top moves every line in it.
          OedInvalidateViewFromRow(view, 0);
        }
      }
      OedInvalidateViewFromRow(view, row);
      OedSyncViewScrollRanges(view);
    }
    // The noted item is good for one refresh only; a later bracket notes it anew.
    v->top = 0;
  }
}

// Minimized windows and windows without a view record are left alone. The vertical range is
// computed from the current root, so v->root must be set before this is called.
void OedSyncViewScrollRanges(HWND view) {
  if (!view || IsIconic(view) || !OedViewRecord(view)) return;
  SetBar(view, SB_HORZ, 0, 256, D().charWidth);
  int first, count;
  RowRange(view, &first, &count);
  SetRowBar(view, first, count);
}

BOOL OedSyncToItemRow(HITEM item, int* row) {
  HITEM shown = item;
  while (shown && !Shown(shown)) shown = OutlGetParent(shown);
  // Nothing shown above the item: every row may have moved.
  int from = shown ? OutlGetVisibleRow(shown) : 0;
  // If the item has no row, the views aren't refreshed and the caller gets FALSE.
  if (!OutlGetItemRow(item, row)) return FALSE;
  OedSyncViewScrollBars(std::min(from, *row));
  return TRUE;
}

// Repainting starts two rows above the given one. With top 0 and row 10, start is 8 and y is 7
// line heights, the upper edge of row 8. A start above the first visible row repaints the whole
// view, one below the client area nothing.
void OedInvalidateViewFromRow(HWND view, int row) {
  OedNoteRowsChanged();
  if (!view || IsIconic(view)) return;
  RECT rc;
  GetClientRect(view, &rc);
  int vpos = OedViewTop(view);
  int start = row - 2;
  if (row <= 0 || start < vpos + 1) {
    InvalidateRect(view, nullptr, FALSE);
    return;
  }
  int y = (start - vpos - 1) * D().lineHeight;
  if (y >= rc.bottom) return;
  rc.top = y;
  InvalidateRect(view, &rc, FALSE);
}

void OedInvalidateViewsFromRow(int row) {
  for (HWND view : OedViews()) OedInvalidateViewFromRow(view, row);
}

void OedInvalidateAllViews() {
  OedNoteRowsChanged();
  // Erases the background too, unlike the row invalidation above.
  for (HWND view : OedViews()) InvalidateRect(view, nullptr, TRUE);
}

void OedUpdateAllViews() {
  for (HWND view : OedViews()) UpdateWindow(view);
}

// Kind 1 announces a removal: references to the item or anything below it are dropped, and views
// rooted there are closed, except the main view. For any kind, views whose root is the item itself
// are renamed.
void OedNotifyViewsOfItem(HITEM item, int kind) {
  OedNoteRowsChanged();
  if (kind == 1) EdcForgetRemovedItem(item);
  BOOL destroyed = FALSE;
  for (HWND view : OedViews()) {
    OedView* v = OedViewRecord(view);
    if (!v || !v->root) continue;
    if (kind == 1) {
      if (v->top && OutlIsSelfOrAncestor(item, v->top)) v->top = 0;
      if (v->remembered && OutlIsSelfOrAncestor(item, v->remembered)) v->remembered = 0;
      if (OutlIsSelfOrAncestor(item, v->root) && view != OedMainView()) {
        SendMessage(OedMdiClient(), WM_MDIDESTROY, view, 0);
        destroyed = TRUE;
        // The window was just destroyed, so its record v must not be used again in this round.
        continue;
      }
    }
    if (v->root == item) OedRenameViewsOfItem(item);
  }
  if (destroyed) OedAutoTile();
}

// A hidden item has nothing to repaint; with sync set, the views are instead refreshed from its
// nearest shown ancestor, in a bracket that keeps their top items in place.
void OedRepaintItem(HITEM item, int, BOOL sync) {
  OedNoteRowsChanged();
  int row = OutlGetVisibleRow(item);
  if (row == kNoRow) {
    if (sync) {
      OedBeginRowUpdate();
      int r = 0;
      OedSyncToItemRow(item, &r);
      OedEndRowUpdate(2);
    }
    return;
  }
  for (HWND view : OedViews()) {
    if (IsIconic(view)) continue;
    // With top 4, row 10 and 16-pixel lines the item starts at pixel 80. The result may be
    // negative or beyond the window; invalidation clips it.
    int top = (row - OedViewTop(view) - 1) * D().lineHeight;
    RECT rc;
    GetClientRect(view, &rc);
    rc.top = top;
    rc.bottom = top + OutlItemRowSpan(item) * D().lineHeight;
    InvalidateRect(view, &rc, FALSE);
  }
}

void OedRepaintItemNow(HITEM item) {
  if (!Shown(item)) return;
  OedRepaintItem(item, 0, FALSE);
  OedUpdateAllViews();
}

// Paints the item directly instead of invalidating its area and waiting for a paint message.
void OedPaintItemInView(HWND view, HITEM item, int mode) {
  if (view && !IsIconic(view)) OedPaintItemRows(view, item, mode);
}

void OedRepaintItemActive(HITEM item) { OedPaintItemInView(OedActiveView(), item, 0); }

// Handles views whose root is 0. The main view looks for an application item, the others search by
// caption and the type, flags and number kept in the record. A view that finds no root is closed.
void OedCloseEmptyViews() {
  OedNoteRowsChanged();
  BOOL destroyed = FALSE;
  for (HWND view : OedViews()) {
    OedView* v = OedViewRecord(view);
    if (!v || v->root) continue;
    char caption[160];
    GetWindowText(view, caption, sizeof caption);
    HITEM root = view == OedMainView() ? OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE)
                                       : OedFindViewRoot(caption, v->rootType, v->flags, v->number);
    if (root) {
      // Stored before the scroll reset, which works out the row range from the view's root.
      v->root = root;
      OedResetViewScroll(view, 0, OedItemFirstRow(root));
      InvalidateRect(view, nullptr, TRUE);
      UpdateWindow(view);
    } else {
      SendMessage(OedMdiClient(), WM_MDIDESTROY, view, 0);
      destroyed = TRUE;
    }
  }
  if (destroyed) OedAutoTile();
}

// ---- hit testing ------------------------------------------------------------------------------

int OedViewRowFromY(HWND view, int y) {
  int lh = D().lineHeight > 0 ? D().lineHeight : 1;
  // Negative y rounds away from zero: with 16-pixel lines, y = -1 gives q = -1, the row just above
  // the view. Plain division would give 0 and hit the first visible row.
  int q = y >= 0 ? y / lh : -((-y + lh - 1) / lh);
  return OedViewTop(view) + q + 1;
}

HITEM OedViewHitTest(HWND view, POINT pt, int* row, int* offset, RECT* chooser, RECT* label,
                     RECT* value) {
  // row and offset are filled even when no item is hit; the rectangles only when there is one. off
  // is the line within an item of several rows, so r - off is the item's first row.
  int r = OedViewRowFromY(view, pt.y), off = 0;
  if (row) *row = r;
  HITEM item = OutlItemAtRow(r, &off);
  if (offset) *offset = off;
  if (!item) return 0;
  OedItemRectsAt(view, item, r - off, label, value, chooser, FALSE);
  return item;
}

// The old positions are zeroed first, then the ranges are rebuilt, then the wanted positions set.
// Setting vpos earlier would clamp it to the previous root's range.
void OedResetViewScroll(HWND view, int hpos, int vpos) {
  SetScrollPos(view, SB_HORZ, 0, FALSE);
  OedSetViewTop(view, 0, FALSE);
  OedSyncViewScrollRanges(view);
  SetScrollPos(view, SB_HORZ, hpos, TRUE);
  OedSetViewTop(view, vpos, TRUE);
}

int OedViewTop(HWND view) {
  OedView* v = OedViewRecord(view);
  return v ? v->vtop : GetScrollPos(view, SB_VERT);
}

// Clamps the top and places the thumb but moves no pixels; the caller has to scroll or invalidate
// the contents.
void OedSetViewTop(HWND view, int top, BOOL redraw) {
  OedView* v = OedViewRecord(view);
  if (!v) return;
  int hi = v->vlast > v->vfirst ? v->vlast : v->vfirst;
  v->vtop = std::clamp(top, v->vfirst, hi);
  SetScrollPos(view, SB_VERT, BarOf(v, v->vtop), redraw);
}

BOOL OedViewBarScaled(HWND view) {
  OedView* v = OedViewRecord(view);
  return v && Scaled(v);
}

// amount counts only for SB_THUMBPOSITION, where it is a bar position. Codes not listed, such as
// thumb tracking, move nothing. Returns the rows really moved, negative for upward.
int OedScrollViewRows(HWND view, int code, int amount) {
  OedView* v = OedViewRecord(view);
  int lh = D().lineHeight;
  if (!v || lh <= 0) return 0;
  RECT client;
  GetClientRect(view, &client);
  int page = client.bottom / lh;
  int target;
  switch (code) {
    case SB_LINEUP: target = v->vtop - 1; break;
    case SB_LINEDOWN: target = v->vtop + 1; break;
    case SB_PAGEUP: target = v->vtop - page; break;
    case SB_PAGEDOWN: target = v->vtop + page; break;
    case SB_THUMBPOSITION: target = RowOfBar(v, amount); break;
    case SB_TOP: target = v->vfirst; break;
    case SB_BOTTOM: target = v->vlast; break;
    default: return 0;
  }
  return ScrollToRow(view, target);
}

void OedScrollViewByKey(HWND view, BOOL forward) {
  if (GetKeyState(VK_CONTROL) < 0) {
    SIZE unit = {D().charWidth, D().lineHeight};
    WobScrollByKey(view, FALSE, forward, unit);
    return;
  }
  OedScrollViewRows(view, Shift() ? (forward ? SB_LINEDOWN : SB_LINEUP) : (forward ? SB_PAGEDOWN : SB_PAGEUP), 0);
}

// ---- keyboard ---------------------------------------------------------------------------------

LRESULT OedViewKey(HWND view, WPARAM vk) {
  if (vk == VK_CONTROL || vk == VK_SHIFT) return 0;
  // Ctrl adds 256, so one switch can tell plain keys from Ctrl combinations.
  UINT key = vk + (GetKeyState(VK_CONTROL) < 0 ? 256 : 0);
  HITEM root = OedViewRoot(view);
  HITEM base, anchor = 0;
  // Forward keys start from the last selected item and anchor at the start of its run; the other
  // keys start from the first and anchor at the end. Shift thus extends the run on the side it
  // moves toward.
  if (key == VK_END || key == VK_RIGHT || key == VK_DOWN) {
    base = OutlLastSelected();
    if (base) anchor = RunStart(base);
  } else {
    base = OutlNextSelected(OutlDocRoot());
    if (base) anchor = RunEnd(base);
  }
  // With nothing selected the first displayed item serves as base. anchor stays 0, so Shift then
  // selects a single item.
  if (!base) base = OutlGetFirstDisplayedChild(OutlDocRoot());
  EdcClearScrollTarget();
  HITEM target = 0;
  SIZE unit = {D().charWidth, D().lineHeight};
  RECT rc;
  GetClientRect(view, &rc);
  switch (key) {
    case VK_TAB:
      // If the item can't be edited here, Tab falls back to selecting it.
      if (base && OedItemUnderRoot(root, base) && OedEditItemAll(view, base)) return 1;
      target = base;
      break;
    case VK_CLEAR:
      if (HITEM first = OutlNextSelected(OutlDocRoot())) {
        EdcSetScrollBothAxes(TRUE);
        RECT l, v;
        if (OedItemRects(view, first, &l, &v, FALSE)) {
          // Label and value are joined into one target, so the scroll brings both into view; the
          // both-axes setting is switched off again afterwards.
          EdcUnionScrollTarget(view, &l);
          EdcUnionScrollTarget(view, &v);
        }
        OedPaintItemRows(view, first, 0);
        OedScrollCaretIntoView();
        EdcSetScrollBothAxes(FALSE);
      }
      return 1;
    case VK_PRIOR:
    case VK_NEXT:
      OedScrollViewByKey(view, key == VK_NEXT);
      return 1;
    case VK_END:
      // A collapsed item is opened first, so that its last child has a row to be selected on. Kind
      // 1 lets the active view keep its row number.
      if (base && OutlGetVisibleRows(base) == 0 && OutlGetFirstDisplayedChild(base)) {
        OedBeginRowUpdate();
        OutlUpdateRowCounts(1, base);
        OedSyncViewScrollBars(OutlGetVisibleRow(base));
        OedEndRowUpdate(1);
      }
      target = base ? OutlGetLastDisplayedChild(base) : 0;
      break;
    case VK_HOME: target = base ? OutlGetParent(base) : 0; break;
    case VK_LEFT: target = base ? OutlPrevDisplayLine(base) : 0; break;
    case VK_UP: target = base ? OutlGetPrevDisplayedSibling(base) : 0; break;
    case VK_RIGHT: target = base ? OutlNextDisplayLine(base) : 0; break;
    case VK_DOWN: target = base ? OutlGetNextDisplayedSibling(base) : 0; break;
    case VK_PRIOR + 256:
    case VK_NEXT + 256:
      // Moves by half the client width in character units: 640 pixels at 8 per character give 40.
      WobScrollForm(view, FALSE, nullptr, 0, key == VK_PRIOR + 256 ? 50 : 51,
                    rc.right / 2 / (unit.cx > 0 ? unit.cx : 1), unit.cx);
      return 1;
    case VK_HOME + 256: target = root; break;
    default: return 0;
  }
  // A target outside this view's root is replaced by the root. If the first selected item already
  // lies in the view, the key beeps instead and the selection stays.
  if (target && !OedItemUnderRoot(root, target)) {
    HITEM first = OutlNextSelected(OutlDocRoot());
    target = RootShown(root) && first && OedItemUnderRoot(root, first) ? 0 : root;
  }
  if (!target || target == OutlDocRoot()) {
    MessageBeep(0);
    return 0;
  }
  // A range can only run between siblings; with Shift across levels the target is selected alone.
  if (Shift() && anchor && OutlGetParent(anchor) == OutlGetParent(target)) {
    OedSelectRange(view, anchor, target, TRUE, TRUE, TRUE, 0);
  } else {
    EdcSelectItem(target, TRUE, TRUE, TRUE, 0);
  }
  EdcScrollTargetIntoView(0);
  return 1;
}

// Walks displayed siblings from one item to the other, in the direction given by their visible
// rows. Returns the item whose toggle failed, the end item on success, or 0 if the siblings ran
// out before it.
HITEM OedSelectRange(HWND, HITEM from, HITEM to, BOOL, BOOL, BOOL state, int extra) {
  if (!from || !to) return 0;
  BOOL forward = OutlGetVisibleRow(from) <= OutlGetVisibleRow(to);
  HITEM item = from;
  // The guard bounds the walk even if the sibling chain never reaches the end item.
  for (int guard = 0; item && guard < 0x40000; guard++) {
    if ((OutlIsSelected(item) != FALSE) != (state != FALSE) && !OedToggleItemSelection(item, extra))
      return item;
    if (item == to) break;
    item = forward ? OutlGetNextDisplayedSibling(item) : OutlGetPrevDisplayedSibling(item);
  }
  return item;
}

// ---- mouse ------------------------------------------------------------------------------------

void OedViewMouse(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    // A tick that arrives after the drag has ended only stops its timer.
    if (!g_drag.anchor) {
      KillTimer(view, kOedDragTimer);
      return;
    }
    DragTo(view, g_drag.pt);
    return;
  }
  // The casts to short keep the sign: a captured pointer left of or above the view gives negative
  // coordinates, for example 0xFFFB is -5.
  POINT pt = {(short)LOWORD((DWORD)lParam), (short)HIWORD((DWORD)lParam)};
  // Checked before the commit below, so merely moving the pointer over a view doesn't end an edit
  // in progress.
  if ((msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) && !g_drag.anchor) return;
  if (!EdcCommitPendingEdit(FALSE)) return;
  if (msg == WM_LBUTTONUP) {
    EndDrag(view);
    return;
  }
  if (msg == WM_MOUSEMOVE) {
    g_drag.pt = pt;
    DragTo(view, pt);
    RECT rc;
    GetClientRect(view, &rc);
    BOOL outside = pt.y < 0 || pt.y >= rc.bottom;
    // Setting the timer again with the same id restarts it instead of adding another.
    if (outside) SetTimer(view, kOedDragTimer, kDragTimerMs, nullptr);
    else KillTimer(view, kOedDragTimer);
    return;
  }
  RECT chooser, label, value;
  int row = 0, offset = 0;
  HITEM item = OedViewHitTest(view, pt, &row, &offset, &chooser, &label, &value);
  HITEM root = OedViewRoot(view);
  // An item outside the view's root counts as a miss, but only while the root itself is shown.
  if (item && !OedItemUnderRoot(root, item) && RootShown(root)) item = 0;
  if (!item) {
    MessageBeep(0);
    return;
  }
  // A right press or a double click on the chooser cell opens the item's attribute chooser (on
  // the release when the button is still down).
  if ((msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && OedCanCustomizeItem(item) && PtInRect(&chooser, pt)) {
    OedOpenDialogMenu(0, item, 0, TPM_RIGHTBUTTON);
    return;
  }
  BOOL shift = (wParam & MK_SHIFT) != 0;
  if (msg == WM_LBUTTONDBLCLK) {
    // Shift with a double click on a selected item keeps the selection as it is, so the expand or
    // collapse below can act on several items.
    if (!shift || !OutlIsSelected(item)) EdcSelectItem(item, TRUE, TRUE, !shift, 0);
    OedExpandCollapse(OutlGetVisibleRows(item) == 0 ? 1 : 0);
    return;
  }
  if (msg == WM_MBUTTONDOWN || (msg == WM_LBUTTONDOWN && (wParam & MK_RBUTTON))) {
    OedSelectAndShow(item, !shift, 0, TRUE);
    return;
  }
  // A press on the text of an editable line edits it with the caret under the pointer.
  if (msg == WM_LBUTTONDOWN && !shift && pt.x >= label.right && pt.x < value.right &&
      EditingAllowed(item) && ItypOwnValueTag(OutlItemType(item))) {
    // When the edit starts, the press is used up and no drag begins; otherwise it goes on as an
    // ordinary selection.
    if (OedBeginItemEdit(view, item, -1, -1, &pt, TRUE, TRUE, TRUE, TRUE)) return;
  }
  EdcClearScrollTarget();
  EdcSelectItem(item, TRUE, TRUE, !shift, 0);
  EdcScrollTargetIntoView(0);
  if (msg == WM_LBUTTONDOWN) {
    g_drag = Drag();
    g_drag.anchor = item;
    g_drag.anchorRow = OutlGetVisibleRow(item);
    // Read after the selection call: if a Shift press left the item deselected, the drag spreads
    // deselection over the siblings it passes.
    g_drag.state = shift ? OutlIsSelected(item) : TRUE;
    g_drag.pressTime = GetTickCount();
    g_drag.pt = pt;
    // The capture brings in moves and the release outside the window, which auto-scrolling and the
    // end of the drag depend on.
    SetCapture(view);
  }
}

// ---- scrolling --------------------------------------------------------------------------------

void OedResetHScrollAcceleration() { g_hAccel = 0; }

// Line steps grow with each message, 1, 2, 3 characters and so on, up to a third of the view: 480
// pixels at 8 per character stop at 20. Page codes move half the width and other codes pass
// through with pos.
void OedViewHScroll(HWND view, WPARAM code, int pos) {
  g_hAccel++;
  RECT rc;
  GetClientRect(view, &rc);
  int cw = D().charWidth > 0 ? D().charWidth : 1;
  if (code == SB_LINEUP || code == SB_LINEDOWN) {
    int third = rc.right / 3 / cw;
    int n = g_hAccel < third ? g_hAccel : third;
    if (n < 1) n = 1;
    WobScrollForm(view, FALSE, nullptr, 0, code == SB_LINEUP ? 50 : 51, n, cw);
  } else if (code == SB_PAGEUP || code == SB_PAGEDOWN) {
    WobScrollForm(view, FALSE, nullptr, 0, code == SB_PAGEUP ? 50 : 51, rc.right / 2 / cw, cw);
  } else {
    WobScrollForm(view, FALSE, nullptr, 0, (WORD)code, pos, cw);
  }
}

void OedViewVScroll(HWND view, WPARAM code, int pos) { OedScrollViewRows(view, (int)code, pos); }

BOOL OedViewSetCursor(HWND view) {
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(view, &pt);
  RECT label, value;
  HITEM item = OedViewHitTest(view, pt, nullptr, nullptr, nullptr, &label, &value);
  HCURSOR c = D().arrowCursor;
  // Tested from left to right: up to the label's right edge the label cursor, then over the value
  // the text cursor if a press could edit it. Elsewhere the arrow stays.
  if (item && pt.x < label.right) {
    c = D().labelCursor;
  } else if (item && pt.x < value.right) {
    c = EditingAllowed(item) && ItypOwnValueTag(OutlItemType(item)) ? D().textCursor : D().labelCursor;
  }
  // FALSE tells the caller that no cursor was set.
  if (!c) return FALSE;
  SetCursor(c);
  return TRUE;
}
