// The editor's layer over the outline's selection: committing the pending edit before the
// selection moves, selecting with clear-others and toggle, repainting what changed in the active
// view, the caret target that is scrolled into view afterwards, showing an item in a view that
// shows it, the frame's show request, and expand/collapse of the selection.
// Owns the caret target and the pending show request.
#include "editor/oed.h"
#include "editor/classdlg.h"
#include "editor/clipboard.h"
#include "editor/options.h"
#include "editor/view.h"
#include "editor/edit.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/paint.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"

namespace {

struct Target {
  HWND view = 0;
  RECT rc = {0, 0, 0, 0};
  BOOL both = FALSE;
} g_target;

struct ShowRequest {
  HITEM item = 0;
  int start = -1, length = -1;
} g_request;

constexpr UINT kCommitMessage = 0x3002;
// The class preview's window hears of its item's selection in user mode (wParam: selected).
constexpr UINT kPreviewSelectionMessage = 0x2028;

BOOL Empty(const RECT& r) { return r.bottom <= r.top || r.right <= r.left; }

// Paints the rows of an item and of its shown subtree, which the selection marks with it.
void PaintSubtreeRows(HWND view, HITEM item) {
  int row = OutlGetVisibleRow(item);
  if (row == 0x7FFF) return;
  const OedDisplay& d = OedDisplayState();
  RECT rc;
  GetClientRect(view, &rc);
  int top = (row - OedViewTop(view) - 1) * d.lineHeight;
  int bottom = top + OutlItemRowSpan(item) * d.lineHeight;
  if (bottom <= 0 || top >= rc.bottom) return;
  rc.top = top < 0 ? 0 : top;
  rc.bottom = bottom < rc.bottom ? bottom : rc.bottom;
  HDC hdc = GetDC(view);
  OedPaintView(view, hdc, &rc, 0, FALSE);
  ReleaseDC(view, hdc);
}

}  // namespace

BOOL EdcCommitPendingEdit(BOOL reselect) {
  if (HWND edit = OedEditControl()) return (BOOL)SendMessage(edit, kCommitMessage, reselect, 0);
  return TRUE;
}

BOOL OedToggleItemSelection(HITEM item, int) {
  // The class editor's preview is no outline the views show: its store alone is toggled, and
  // outside user mode the items whose window the class editor handles itself are kept out.
  if (HOUTLINE outline = DocGetCurrent(); FedIsPreviewOutline(outline)) {
    if (!WobIsUserMode() && CldHandlesItemWindow(outline, item)) return FALSE;
    return OutlToggleSelection(item);
  }
  OedRefreshOptionsBox();
  HWND active = OedActiveView();
  if (active) UpdateWindow(active);
  if (!OutlToggleSelection(item)) return FALSE;
  EdcSelectionToggled();
  if (active && !IsIconic(active) && OedViewShowsItem(active, item, nullptr)) {
    if (OutlItemType(item) == ITYP_Application) {
      InvalidateRect(active, nullptr, FALSE);
      UpdateWindow(active);
    } else {
      PaintSubtreeRows(active, item);
    }
    if (OutlIsSelected(item)) {
      RECT label, value;
      if (OedItemRects(active, item, &label, &value, FALSE)) {
        EdcUnionScrollTarget(active, &label);
        EdcUnionScrollTarget(active, &value);
      }
    }
  }
  return TRUE;
}

BOOL EdcToggleItemSelectionCur(HITEM item, int extra, BOOL) {
  return OedToggleItemSelection(item, extra);
}

BOOL EdcToggleItemSelection(HOUTLINE outline, HITEM item, DWORD flags) {
  if (!outline || !item) return FALSE;
  if (!DocInOutline(outline, [&] { return OedToggleItemSelection(item, HIWORD(flags)); })) return FALSE;
  BOOL preview = FedIsPreviewOutline(outline);
  if (WobIsUserMode() && !preview) return TRUE;
  HITEM owner = 0;
  HWND window = FedFindItemWindow(outline, &owner, item);
  if (!window) return TRUE;
  BOOL selected = OutlIsSelectedInDoc(outline, item);
  if (WobIsUserMode()) {
    RunSendTableMessage(window, kPreviewSelectionMessage, (WPARAM)selected, (LPARAM)item, 0);
  } else if (LOWORD(flags)) {
    FedFollowItemSelection(outline, item);
  } else if (selected) {
    FedAddRevealArea(window);
  }
  return TRUE;
}

BOOL EdcSelectItem(HITEM item, BOOL toggle, BOOL design, BOOL clearOthers, int extra) {
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  if (clearOthers && OutlSelectionParent()) {
    for (HITEM s = OutlNextSelected(OutlDocRoot()); s;) {
      HITEM next = OutlNextSelected(s);
      OedToggleItemSelection(s, extra);
      s = next;
    }
    if (OutlSelectionParent()) {                    // a whole-outline selection ends here
      OutlUnselectAll();
      OedRefreshOptionsBox();
    }
  }
  if (item && toggle) return EdcToggleItemSelectionCur(item, extra, design);
  return TRUE;
}

BOOL EdcClearSelection() { return EdcSelectItem(0, FALSE, TRUE, TRUE, 0); }

void EdcClearScrollTarget() { g_target = Target(); }

void EdcSetScrollBothAxes(BOOL both) { g_target.both = both; }

void EdcUnionScrollTarget(HWND view, const RECT* rect) {
  if (!rect || Empty(*rect)) return;
  if (g_target.view != view || Empty(g_target.rc)) {
    g_target.view = view;
    g_target.rc = *rect;
    return;
  }
  RECT& t = g_target.rc;
  if (rect->left < t.left) t.left = rect->left;
  if (rect->top < t.top) t.top = rect->top;
  if (rect->right > t.right) t.right = rect->right;
  if (rect->bottom > t.bottom) t.bottom = rect->bottom;
}

void OedScrollCaretIntoView() {
  HWND view = g_target.view;
  if (!view || !IsWindow(view) || Empty(g_target.rc)) return;
  const OedDisplay& d = OedDisplayState();
  SIZE unit = {d.charWidth, d.lineHeight};
  const RECT& t = g_target.rc;
  FedRevealRect(view, t.left, t.top, t.right, t.bottom, unit, g_target.both ? 0x30 : 0x20);
  // A view of more rows than a bar holds scrolls its rows itself (the engine leaves its bar).
  if (OedViewBarScaled(view) && unit.cy > 0) {
    RECT client;
    GetClientRect(view, &client);
    if (t.top < 0) OedSetViewTop(view, OedViewTop(view) - (-t.top + unit.cy - 1) / unit.cy, TRUE);
    else if (t.bottom > client.bottom)
      OedSetViewTop(view, OedViewTop(view) + std::min((t.bottom - client.bottom + unit.cy - 1) / unit.cy,
                                                      t.top / unit.cy), TRUE);
    InvalidateRect(view, nullptr, FALSE);
  }
  UpdateWindow(view);
}

void EdcScrollTargetIntoView(HWND) {
  OedScrollCaretIntoView();
  if (HWND edit = OedEditControl()) UpdateWindow(edit);
}

void OedActivateMainView(BOOL restore, BOOL keepPosition) {
  HWND main = OedMainView();
  if (!main) return;
  HWND active = OedActiveView();
  if (active && active != main && !keepPosition)
    if (OedView* v = OedViewRecord(active)) v->remembered = 0;
  if (active != main) OedActivateView(main);
  if (restore && IsIconic(main)) OedRestoreView(main);
}

HWND OedShowItem(HITEM item, BOOL restore, BOOL keepPosition) {
  HWND active = OedActiveView(), chosen = 0;
  if (active && OedViewShowsItem(active, item, nullptr)) {
    chosen = active;
  } else {
    HWND minimised = 0;
    for (HWND view : OedViews()) {
      HITEM root = OedViewRoot(view);
      if (!root || !OedItemUnderRoot(root, item)) continue;
      if (!IsIconic(view)) {
        chosen = view;
        break;
      }
      if (!minimised) minimised = view;
    }
    if (!chosen) chosen = minimised;
  }
  if (!chosen) return 0;
  if (chosen != active) {
    if (!keepPosition)
      if (OedView* v = OedViewRecord(chosen)) v->remembered = 0;
    OedActivateView(chosen);
  }
  if (restore && IsIconic(chosen)) OedRestoreView(chosen);
  return chosen;
}

void OedSelectAndShow(HITEM item, BOOL clearOthers, int extra, BOOL withDesign) {
  if (!EdcCommitPendingEdit(FALSE)) return;
  if (!item || item == OutlDocRoot()) return;
  if (HWND main = OedMainView()) UpdateWindow(main);
  EdcClearScrollTarget();
  EdcSelectItem(item, TRUE, withDesign, clearOthers, extra);
  if (OutlIsSelected(item)) EdcScrollTargetIntoView(0);
}

void OedShowItemInMainView(HITEM item) {
  OedActivateMainView(TRUE, FALSE);
  OedSelectAndShow(item, TRUE, 0, TRUE);
}

void OedPostShowItem(HWND frame, HITEM item, int start, int length) {
  g_request.item = item;
  g_request.start = start;
  g_request.length = length;
  MSG msg;
  if (frame && !PeekMessage(&msg, frame, kOedShowItemMessage, kOedShowItemMessage, PM_NOREMOVE))
    PostMessage(frame, kOedShowItemMessage, 0, 0);
}

void OedRequestShowItem(HITEM item, int length) { OedPostShowItem(OedFrameWindow(), item, -1, length); }

void OedShowRequestedItem() {
  ShowRequest r = g_request;
  g_request = ShowRequest();
  if (!r.item || !OedMainView()) return;
  OedActivateMainView(TRUE, FALSE);
  // Selecting a range inside the item's text comes with the item editor; the item is shown.
  OedSelectAndShow(r.item, TRUE, 0, TRUE);
  if (HWND frame = OedFrameWindow())
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL OedExpandCollapse(int mode) {
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  HITEM item = OutlNextSelected(OutlDocRoot());
  if (!item) return FALSE;
  if (mode == 1 && !OutlGetFirstDisplayedChild(item)) {
    // One level on a line without children starts a new first child line.
    if (WobIsUserMode()) return FALSE;
    return OedInsertLine(item, 1);
  }
  OedBeginRowUpdate();
  OutlUpdateSelectedRowCounts(mode);
  int row = OutlGetVisibleRow(item);
  HITEM after = OutlNextDisplayLine(item);
  int afterRow = after ? OutlGetVisibleRow(after) : 0x7FFF;
  OedSyncViewScrollBars(row < afterRow ? row : afterRow);
  OedEndRowUpdate(1);
  OedRepaintItemActive(item);
  return TRUE;
}
