// Scrolling of form windows: the scroll ranges over the form's page extent (run mode) or the
// design surface of 320 by 192 character cells, and the scroll that reveals a rectangle, keeping
// it clear of windows that lie above the form.
#include <algorithm>
#include <vector>

#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/win/user/user.h"

namespace {

constexpr int kDesignColumns = 320, kDesignLines = 192, kMaxPosition = 32766;

// Shrinks the usable area to one side of a window that covers part of it.
void AvoidWindow(RECT* area, const RECT* w, int height) {
  int above = w->top - area->top, below = area->bottom - w->bottom;
  int left = w->left - area->left, right = area->right - w->right;
  if (above >= below && height <= above) area->bottom = w->top;
  else if (height <= below) area->top = w->bottom;
  else if (right > left) area->left = w->right;
  else area->right = w->left;
}

// The visible windows above the form, in its client coordinates: its siblings before it and,
// for a child window, the siblings before its top-level ancestor.
std::vector<RECT> WindowsAbove(HWND form) {
  std::vector<RECT> out;
  auto collect = [&](HWND from) {
    for (HWND s = GetWindow(from, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV)) {
      if (!IsWindowVisible(s)) continue;
      RECT rc;
      GetWindowRect(s, &rc);
      POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
      ScreenToClient(form, &a);
      ScreenToClient(form, &b);
      out.push_back({a.x, a.y, b.x, b.y});
    }
  };
  collect(form);
  if (GetWindowLong(form, GWL_STYLE) & WS_CHILD) {
    HWND top = form;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    if (top && top != form) collect(top);
  }
  return out;
}

}  // namespace

int FedRevealAmount(int nearEdge, int farEdge, int areaNear, int areaFar, int unit) {
  int amount = farEdge <= areaFar ? 0 : farEdge - areaFar;
  amount = std::min(amount, nearEdge - areaNear);
  if (!amount || unit <= 0) return 0;
  return amount > 0 ? (amount + unit - 1) / unit : (amount - (unit - 1)) / unit;
}

void FedRevealRect(HWND form, int left, LONG top, int right, LONG bottom, SIZE cs, WORD mask) {
  if (right <= left || bottom <= top || cs.cx <= 0 || cs.cy <= 0) return;
  // The bars' style bits (0x10 horizontal, 0x20 vertical in the style's high word) against the mask.
  BYTE bars = (BYTE)(HIWORD(GetWindowLong(form, GWL_STYLE)) & 0xFF) & (BYTE)mask & 0x30;
  if (!bars) return;
  RECT client;
  GetClientRect(form, &client);
  RECT area = client;
  RECT target = {left, (int)std::clamp(top, (LONG)-32768, (LONG)32767), right, (int)std::clamp(bottom, (LONG)-32768, (LONG)32767)};
  BOOL wanted = left < client.left || right > client.right || top < client.top || bottom > client.bottom ||
                top >= 32767 || bottom >= 32767;
  for (const RECT& w : WindowsAbove(form)) {
    RECT hit;
    if (IntersectRect(&hit, &w, &target)) wanted = TRUE;
    if (IntersectRect(&hit, &w, &area)) AvoidWindow(&area, &w, (int)(bottom - top));
  }
  if (!wanted) return;
  if (left >= area.left && right <= area.right && top >= area.top && bottom <= area.bottom) return;
  if (area.right - area.left <= cs.cx || area.bottom - area.top <= cs.cy) area = client;

  int moves[2] = {0, 0};   // pixels the contents move, horizontal and vertical
  struct Axis {
    int bar;
    BOOL keep;
    int nearEdge, farEdge;
    int areaNear, areaFar, unit;
  } axes[2] = {{SB_HORZ, (bars & 0x10) != 0, left, right, area.left, area.right, cs.cx},
               {SB_VERT, (bars & 0x20) != 0, target.top, target.bottom, area.top, area.bottom, cs.cy}};
  for (int i = 0; i < 2; i++) {
    Axis& a = axes[i];
    if (i == 1 && !a.keep) continue;
    int amount = FedRevealAmount((int)a.nearEdge, (int)a.farEdge, a.areaNear, a.areaFar, a.unit);
    if (!amount) continue;
    if (i == 0 && !a.keep && amount > 0) continue;   // only back towards the left
    int lo, hi;
    WobGetScrollRange(form, a.bar, &lo, &hi);
    if (hi == 32767) continue;
    int pos = GetScrollPos(form, a.bar);
    LONG to = std::clamp((LONG)pos + amount, (LONG)lo, (LONG)hi);
    if (to == pos) continue;
    if (a.keep) SetScrollPos(form, a.bar, (int)to, TRUE);
    moves[i] = (int)(to - pos) * a.unit;
  }
  if (!moves[0] && !moves[1]) return;
  LONG dy = -moves[1];
  if (dy > 32767 || dy < -32767) {
    // Far moves go in steps of at most 32767 pixels, all but the last 2000.
    LONG rest = dy > 0 ? dy - 2000 : dy + 2000;
    while (rest) {
      LONG step = std::clamp(rest, (LONG)-32767, (LONG)32767);
      ScrollWindow(form, 0, (int)step, nullptr, nullptr);
      rest -= step;
    }
    dy = dy > 0 ? 2000 : -2000;
  }
  ScrollWindow(form, -moves[0], (int)dy, nullptr, nullptr);
}

void FedUpdateScrollRange(HWND form, BOOL fReset) {
  if (WobGetObjType(form) != kObjForm) return;
  BOOL run = WobIsRunMode(form);
  // A run-mode form not made from an item has no page: its ranges are its maker's.
  if (run && !WobWindowItem(form)) return;
  // An empty range takes a bar away with its style bit: the bars the form was made with are
  // kept aside the first time.
  HANDLE kept = GetProp(form, "FedScrollBars");
  if (!kept) {
    kept = (HANDLE)(((GetWindowLong(form, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) >> 16) | 1);
    SetProp(form, "FedScrollBars", kept);
  }
  DWORD style = (DWORD)(kept & ~1) << 16;
  if (WobFindBackdrop(form, nullptr)) {
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
      WobScrollForm(form, FALSE, nullptr, bar == SB_VERT, 4 | 0x8000, 0, 1);
      SetScrollRange(form, bar, 0, 0, TRUE);
      if (fReset) SetScrollPos(form, bar, 0, TRUE);
    }
    return;
  }
  SIZE cs = WobFormCharSize(form);
  if (cs.cx <= 0 || cs.cy <= 0) return;
  RECT client;
  GetClientRect(form, &client);
  LONG contentW = 0, contentH = 0;
  if (run) {
    int pages = 1;
    LONG w = 0, h = 0;
    WobGetFormExtent(form, &pages, &w, &h);
    contentW = WobUnitsToPixels(w, cs, FALSE);
    contentH = (LONG)WobUnitsToPixels(h, cs, TRUE) * std::max(1, pages);
    if (auto fn = FedHook<FH_FORMSIZE>()) {
      int fw = (int)contentW, fh = (int)contentH;
      fn(form, &fw, &fh);
      contentW = fw;
      if (pages <= 1) contentH = fh;
    }
  }
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
    BOOL h = bar == SB_HORZ;
    int unit = h ? cs.cx : cs.cy;
    int clientSize = h ? client.right : client.bottom;
    int barSize = GetSystemMetrics(h ? SM_CXVSCROLL : SM_CYHSCROLL);
    LONG maximum;
    if (run) {
      LONG content = h ? contentW : contentH;
      maximum = content > clientSize ? (content - clientSize + barSize + unit - 1) / unit : 0;
    } else {
      maximum = (h ? kDesignColumns : kDesignLines) - ((clientSize - barSize) / unit + 1);
    }
    maximum = std::min(maximum, (LONG)kMaxPosition);
    int pos = GetScrollPos(form, bar);
    if (maximum <= 0) {
      maximum = 0;
      if (pos) WobScrollForm(form, FALSE, nullptr, !h, 4 | 0x8000, 0, unit);
    } else if (pos > maximum) {
      WobScrollForm(form, FALSE, nullptr, !h, 4 | 0xC000, (int)maximum, unit);
    }
    SetScrollRange(form, bar, 0, (int)maximum, TRUE);
    if (fReset) SetScrollPos(form, bar, 0, TRUE);
  }
}
