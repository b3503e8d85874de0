// The tools library's window placement (see window.h).
#include "platform/vantor/window.h"

#include <algorithm>

#include "platform/win/user/user.h"

// Picks a rectangle to centre in (the screen, a child's parent client area, or the window of a
// visible owner that is not minimised), then moves the window's top-left corner so that equal
// margins remain: width 200 in 640 gives x = 220.
BOOL VtrCenterWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  RECT over = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND parent = GetParent(hwnd);
  bool child = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && parent;
  if (child) {
    GetClientRect(parent, &over);
  } else if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
    if (IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  }
  int x = over.left + (over.right - over.left - cx) / 2;
  int y = over.top + (over.bottom - over.top - cy) / 2;
  if (!child) {
    // The max comes last, so a window larger than the screen starts at 0.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - cx));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - cy));
  }
  SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
