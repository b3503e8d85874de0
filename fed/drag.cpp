// Run-time drag and drop. A left press on an object that lets a drag start by itself (slot 42,
// code 6) is held back for the double-click time: held still, the drag starts (a list item
// under the press is selected first); moved beyond two borders or released, the press is
// re-sent so the control sees an ordinary click. A running drag holds the capture in the
// source's container, follows the window under the mouse, reports each step to slot 42 and
// shows the drop or no-drop cursor. One held press and one drag exist at a time.
#include <cstdlib>

#include "fed/input.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"

namespace {

struct Pending {
  HWND window;    // the window whose press is held back
  HWND object;    // the object that asked (the window or the combo box that owns it)
  POINT point;    // client coordinates of the press
} g_press;
HWND g_resending;   // the window the held press is being re-sent to

struct Drag {
  HWND source;
  LONG value;
  HWND target;
  DWORD targetPoint;
  BOOL dropAllowed;
  BOOL ending;
} g_drag;

SIZE Threshold() { return {2 * GetSystemMetrics(SM_CXBORDER), 2 * GetSystemMetrics(SM_CYBORDER)}; }

LONG Report(WORD code, HWND target, DWORD value) {
  auto hook = FedHook<FH_DRAGDROP>();
  if (!hook) return 0;
  return hook(code, g_drag.source, HIWORD(g_drag.value), LOWORD(g_drag.value), target, value);
}

void DropPress() {
  if (g_press.window && IsWindow(g_press.window)) KillTimer(g_press.window, kFedDragTimer);
  g_press = {};
}

// The held press goes to its window as an ordinary press.
void Resend(const Pending& p) {
  if (!IsWindow(p.window)) return;
  HWND before = g_resending;
  g_resending = p.window;
  SendMessage(p.window, WM_LBUTTONDOWN, 0, MAKELPARAM(p.point.x, p.point.y));
  g_resending = before;
}

BOOL WithinThreshold(POINT a, POINT b) {
  SIZE t = Threshold();
  return std::abs(a.x - b.x) <= t.cx && std::abs(a.y - b.y) <= t.cy;
}

BOOL LeftDown() { return GetKeyState(VK_LBUTTON) < 0; }

// The list item whose rectangle reaches below the point, from the top index down; -1 none.
int ItemAt(HWND list, POINT pt) {
  int count = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = (int)SendMessage(list, LB_GETTOPINDEX, 0, 0); i >= 0 && i < count; i++) {
    RECT rc;
    if (SendMessage(list, LB_GETITEMRECT, i, (LPARAM)&rc) == LB_ERR) break;
    if (rc.bottom > pt.y) return i;
  }
  return -1;
}

// A press held still: the item under it is selected before the drag starts.
void SelectUnderPress(const Pending& p) {
  WORD type = WobGetObjType(p.object);
  if (type == kObjListBox && p.window == p.object && !WobHasMultiSelStyle(p.object)) {
    int i = ItemAt(p.object, p.point);
    if (i >= 0) WobSendMessage(p.object, LB_SETCURSEL, i, 0);
  } else if (type == kObjComboBox) {
    HWND list = WobGetComboList(p.object);
    if (!list || !IsWindowVisible(list)) return;
    POINT pt;
    GetCursorPos(&pt);
    if (WindowFromPoint(pt) != list) return;
    POINT at = p.point;
    WobMapPoint(p.window, list, &at);
    int i = ItemAt(list, at);
    if (i >= 0) WobSendMessage(p.object, CB_SETCURSEL, i, 0);
  }
}

}  // namespace

BOOL FedRunMouse(LRESULT* result, HWND object, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN: {
      if (window == g_resending || g_drag.source) return FALSE;
      auto hook = FedHook<FH_DRAGDROP>();
      if (!hook || !hook(FDS_CANAUTOSTART, object, (WORD)pt.y, (WORD)pt.x, 0, 0)) return FALSE;
      if (!IsWindow(window)) return FALSE;
      DropPress();
      if (!SetTimer(window, kFedDragTimer, GetDoubleClickTime(), FEDDRAGDROPTIMERPROC)) return FALSE;
      g_press = {window, object, pt};
      *result = 0;
      return TRUE;
    }
    case WM_MOUSEMOVE:
      if (window != g_press.window) return FALSE;
      if (WithinThreshold(pt, g_press.point)) {
        *result = 0;
        return TRUE;
      } else {
        Pending p = g_press;
        DropPress();
        if (LeftDown()) Resend(p);
      }
      return FALSE;
    case WM_LBUTTONUP:
      if (window != g_press.window) return FALSE;
      {
        Pending p = g_press;
        DropPress();
        Resend(p);
      }
      return FALSE;
    case WM_DESTROY:
      if (window == g_press.window) DropPress();
      return FALSE;
  }
  (void)wParam;
  return FALSE;
}

void FEDDRAGDROPTIMERPROC(HWND hwnd, UINT, UINT, DWORD) {
  if (!hwnd || hwnd != g_press.window) return;
  Pending p = g_press;
  DropPress();
  if (!LeftDown()) return;
  POINT now;
  GetCursorPos(&now);
  ScreenToClient(p.window, &now);
  if (WithinThreshold(now, p.point)) {
    SelectUnderPress(p);
    if (IsWindow(p.object)) FedDragStart(p.object, MAKELONG(p.point.x, p.point.y));
  } else {
    Resend(p);
  }
}

BOOL FedDragStart(HWND source, LONG value) {
  if (!WobIsEngineWindow(source)) return FALSE;
  if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0 && GetKeyState(VK_MBUTTON) >= 0) return FALSE;
  HWND container = source;
  while (container && !WobIsContainer(container)) container = GetParent(container);
  if (!container) return TRUE;
  SetCapture(container);
  g_drag = {source, value, source, (DWORD)value, TRUE, FALSE};
  Report(FDS_START, 0, 0);
  if (g_drag.source) FedSetObjectCursor(g_drag.source);
  return TRUE;
}

BOOL FedDragActive() {
  if (g_drag.source && !IsWindow(g_drag.source)) g_drag = {};
  return g_drag.source != 0;
}

BOOL FedDragTrack(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!FedDragActive()) return FALSE;
  *result = 0;
  switch (msg) {
    case WM_CANCELMODE:
      FedDragEnd();
      return TRUE;
    case WM_MOUSEMOVE: {
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      ClientToScreen(hwnd, &pt);
      HWND target = WindowFromPoint(pt);
      if (target) ScreenToClient(target, &pt);
      HWND previous = g_drag.target;
      g_drag.target = target;
      g_drag.targetPoint = target ? MAKELONG(pt.x, pt.y) : 0;
      // Moving into another window reports the exit before the entry.
      if (previous != target) {
        if (previous) Report(FDS_EXIT, previous, 0);
      } else if (target) {
        Report(FDS_MOVE, target, g_drag.targetPoint);
      }
      if (g_drag.source && target && target != previous) Report(FDS_ENTER, target, g_drag.targetPoint);
      if (g_drag.source) FedSetObjectCursor(g_drag.source);
      return TRUE;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      SendMessage(hwnd, WM_MOUSEMOVE, wParam, lParam);
      if (!g_drag.source) return TRUE;
      g_drag.ending = TRUE;
      if (g_drag.dropAllowed) Report(FDS_DROP, g_drag.target, g_drag.targetPoint);
      FedDragEnd();
      g_drag.ending = FALSE;
      return TRUE;
    case WM_PARENTNOTIFY:
      if (wParam == WM_DESTROY && (HWND)LOWORD(lParam) == g_drag.source) FedDragEnd();
      return FALSE;
  }
  return FALSE;
}

BOOL FedDragEnd() {
  if (!g_drag.source) return FALSE;
  BOOL ending = g_drag.ending;
  Report(FDS_END, 0, 0);
  g_drag = {};
  g_drag.ending = ending;
  ReleaseCapture();
  return TRUE;
}

BOOL FedDragSetDropAllowed(BOOL fAllowed) {
  if (!FedDragActive()) return FALSE;
  BOOL changed = (g_drag.dropAllowed != 0) != (fAllowed != 0);
  g_drag.dropAllowed = fAllowed != 0;
  if (changed) FedSetObjectCursor(g_drag.source);
  return TRUE;
}

BOOL FedDragCanDrop() { return FedDragActive() && g_drag.dropAllowed; }

BOOL FedDragGetSource(HWND* source, LONG* value) {
  if (!FedDragActive()) return FALSE;
  if (source) *source = g_drag.source;
  if (value) *value = g_drag.value;
  return TRUE;
}

BOOL FedDragGetTarget(HWND* target, DWORD* point) {
  if (!FedDragActive()) return FALSE;
  if (target) *target = g_drag.target;
  if (point) *point = g_drag.targetPoint;
  return TRUE;
}

BOOL FedIsDragSource(HWND hwnd) { return FedDragActive() && GetCapture() && hwnd == g_drag.source; }

namespace {
// A cursor property holds the handle + 1; 0 and 1 mean none.
HCURSOR PropCursor(HWND hwnd, const char* name) {
  HANDLE h = GetProp(hwnd, name);
  return h > 1 ? (HCURSOR)(h - 1) : 0;
}
}  // namespace

void FedSetObjectCursor(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  HCURSOR cursor = 0;
  if (!FedDragActive() || hwnd != g_drag.source || g_drag.ending) {
    cursor = PropCursor(hwnd, "FedWindowCursor");
    if (!cursor) {
      WORD type = WobGetObjType(hwnd);
      const FedObjTypeInfo* info = FedTypeInfo(type);
      if (type == kObjForm || type == kObjMdi || type == kObjDialog || type == kObjToolBar)
        cursor = FedCursor(11009);
      else if ((type == kObjComboBox || type == kObjMultiline) && FedQueryObject(hwnd, FQ_EDITABLE))
        cursor = FedCursor(11009);
      else if (info)
        cursor = (HCURSOR)info->runCursor;
    }
  } else if (g_drag.dropAllowed) {
    cursor = PropCursor(hwnd, "FedDragDropCursor");
    if (!cursor) cursor = FedCursor(11039);
  } else {
    cursor = PropCursor(hwnd, "FedNoDropCursor");
    if (!cursor) cursor = FedCursor(11040);
  }
  if (cursor) SetCursor(cursor);
}
