// Scrolling windows by their scroll bars: WobScrollForm moves a bar and the window's contents
// together by a code (line, page, position, start, end, by an amount), WobScrollByKey pages by
// key, WobScrollIntoView brings a rectangle into sight, and WobFlushMessages drops pending input
// of a window. Called by the outline views, the form engine and the designer.
#include "fed/scroll.h"

#include "platform/win/user/user.h"

namespace {
constexpr int kNoScrollMax = 32767;   // a bar whose maximum is this does not scroll
constexpr WORD kNoUpdate = 0x4000;
}  // namespace

int WobScrollForm(HWND hwnd, BOOL, const RECT* clip, int bar, WORD code, int amount, int unit) {
  if (!hwnd || unit <= 0) return 0;
  int sb = bar ? SB_VERT : SB_HORZ;
  int lo = 0, hi = 0;
  GetScrollRange(hwnd, sb, &lo, &hi);
  if (hi >= kNoScrollMax) return 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int page = (bar ? rc.bottom - rc.top : rc.right - rc.left) / unit;
  if (page < 1) page = 1;
  int pos = GetScrollPos(hwnd, sb);
  long change;
  switch (code & 0x3FFF) {
    case 0: change = -1; break;
    case 1: change = 1; break;
    case 2: change = -page; break;
    case 3: change = page; break;
    case 4: change = (long)amount - pos; break;
    case 6: change = -30000; break;
    case 7: change = 30000; break;
    case 50: change = -(long)amount; break;
    case 51: change = amount; break;
    default: return 0;
  }
  if (change < lo - pos) change = lo - pos;
  if (change > hi - pos) change = hi - pos;
  if (change == 0) return 0;
  bool update = !(code & kNoUpdate);
  if (update) UpdateWindow(hwnd);
  SetScrollPos(hwnd, sb, pos + (int)change, TRUE);
  int d = -(int)change * unit;
  ScrollWindow(hwnd, bar ? 0 : d, bar ? d : 0, nullptr, clip);
  if (update) UpdateWindow(hwnd);
  return (int)change;
}

int WobScrollByKey(HWND form, BOOL checkType, BOOL forward, SIZE charSize) {
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  WORD code = (WORD)(shift ? (forward ? 1 : 0) : (forward ? 3 : 2));
  return WobScrollForm(form, checkType, nullptr, ctrl ? 0 : 1, code, 0, ctrl ? charSize.cx : charSize.cy);
}

namespace {
// Positions to move along one axis so that [lo, hi) comes into [first, last): its start is
// brought in, and its end too when that keeps the start in sight.
int AxisSteps(int lo, int hi, int first, int last, int unit) {
  if (lo < first) return (lo - first - unit + 1) / unit;
  if (hi <= last) return 0;
  int steps = (hi - last + unit - 1) / unit, most = (lo - first) / unit;
  return steps < most ? steps : most;
}

BOOL ScrollAxis(HWND hwnd, int bar, int steps, int unit) {
  if (!steps) return FALSE;
  return WobScrollForm(hwnd, FALSE, nullptr, bar, steps < 0 ? 50 : 51, steps < 0 ? -steps : steps, unit) != 0;
}
}  // namespace

BOOL WobScrollIntoView(HWND hwnd, const RECT* target, SIZE unit, BOOL horizontal) {
  if (!hwnd || !target || unit.cx <= 0 || unit.cy <= 0) return FALSE;
  RECT rc;
  GetClientRect(hwnd, &rc);
  BOOL moved = ScrollAxis(hwnd, 1, AxisSteps(target->top, target->bottom, rc.top, rc.bottom, unit.cy), unit.cy);
  if (horizontal)
    moved |= ScrollAxis(hwnd, 0, AxisSteps(target->left, target->right, rc.left, rc.right, unit.cx), unit.cx);
  return moved;
}

BOOL WobFlushMessages(HWND hwnd, UINT first, UINT last) {
  if (hwnd) ValidateRect(hwnd, nullptr);
  MSG msg;
  BOOL found = FALSE;
  for (int removed = 0; removed <= 1000; removed++) {
    found = PeekMessage(&msg, hwnd, first, last, PM_REMOVE | PM_NOYIELD);
    if (!found || msg.message == WM_PAINT) break;
  }
  return found;
}
