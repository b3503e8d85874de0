// Window positions: SetWindowPos with WM_WINDOWPOSCHANGING/CHANGED and WM_NCCALCSIZE, the
// deferred form (Begin/Defer/EndDeferWindowPos), MoveWindow, BringWindowToTop, ShowWindow with
// every SW_ state (minimise to an icon, maximise through WM_GETMINMAXINFO, restore), and the
// repainting of what a change uncovers. Owns the deferred-position lists.
#include <algorithm>
#include <map>

#include "platform/win/user/usrint.h"

namespace {

// Each list lives from BeginDeferWindowPos until EndDeferWindowPos takes it, or until
// DeferWindowPos meets a dead window and drops it.
std::map<HDWP, std::vector<WINDOWPOS>> g_defer;
// Handle 0 means failure to callers, so numbering starts at 1 and skips 0 if it wraps.
HDWP g_nextDefer = 1;
int g_cascade = 0;

// Screen position of the parent's client area. Window rects are kept in screen coordinates, so
// subtracting this gives the parent coordinates that callers and messages use.
POINT ParentOrigin(UsrWnd* w) {
  UsrWnd* p = UsrGetWnd(w->hwndParent);
  POINT pt = {p ? p->rcClient.left : 0, p ? p->rcClient.top : 0};
  return pt;
}

// The parent's client area in its own coordinates, so it starts at 0,0; without a parent the whole
// screen stands in.
RECT ParentClient(UsrWnd* w) {
  UsrWnd* p = UsrGetWnd(w->hwndParent);
  if (!p) return UsrRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return UsrRect(0, 0, UsrRcW(p->rcClient), UsrRcH(p->rcClient));
}

// The screen area a window shows now: its window rect clipped by its ancestors and by the
// windows above it.
HRGN ShownRgn(UsrWnd* w) {
  // A hidden window answers an empty region, not a null one, so the result can go straight into
  // CombineRgn. The caller deletes it either way.
  if (!UsrIsReallyVisible(w)) return CreateRectRgn(0, 0, 0, 0);
  return UsrVisRgn(w, true, false, true);
}

}  // namespace

void UsrResetWinPos() { g_cascade = 0; }

void UsrCascadePosition(int* x, int* y, int* cx, int* cy) {
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // Eight steps, then back to the corner. With a caption of 20 and a frame of 4 the step is 24:
  // the fourth window lands at 72,72 and the ninth at 0,0 again.
  int n = g_cascade++ % 8;
  *x = n * step;
  *y = n * step;
  *cx = sx * 3 / 4;
  *cy = sy * 3 / 4;
}

// Fills the defaults that EnterState then offers to the window. A maximised window hangs over its
// parent by one frame on each side: a 640x480 client area and a frame of 4 give 648x488 at -4,-4.
void UsrGetMinMaxInfo(UsrWnd* w, MINMAXINFO* mmi) {
  RECT pc = ParentClient(w);
  int fx = 0, fy = 0;
  // The thick frame is tested first because the styles combine. WS_CAPTION contains both
  // WS_DLGFRAME and WS_BORDER, so a captioned window without a thick frame takes the dialog
  // measure.
  if (w->style & WS_THICKFRAME) {
    fx = GetSystemMetrics(SM_CXFRAME);
    fy = GetSystemMetrics(SM_CYFRAME);
  } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    fx = GetSystemMetrics(SM_CXDLGFRAME);
    fy = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (w->style & WS_BORDER) {
    fx = GetSystemMetrics(SM_CXBORDER);
    fy = GetSystemMetrics(SM_CYBORDER);
  }
  mmi->ptReserved = {w->rcWindow.left, w->rcWindow.top};
  mmi->ptMaxSize = {UsrRcW(pc) + 2 * fx, UsrRcH(pc) + 2 * fy};
  mmi->ptMaxPosition = {-fx, -fy};
  mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * fx,
                         GetSystemMetrics(SM_CYSCREEN) + 2 * fy};
}

// Takes x and y relative to the parent's client area. Many steps send messages whose handlers may
// destroy the window, so w is looked up again after them. The answer is FALSE if the window dies
// before the new rects are applied, and TRUE if it dies later.
BOOL UsrSetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || hwnd == GetDesktopWindow()) return FALSE;
  // A child placed without SWP_NOACTIVATE hears of it through WM_CHILDACTIVATE.
  bool childActivate = (w->style & WS_CHILD) && !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW));
  if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
  // Must come after childActivate is worked out: this sets SWP_NOACTIVATE on every child, and the
  // caller's own wish would be lost.
  if (w->style & WS_CHILD) flags |= SWP_NOACTIVATE;
  // A window cannot be placed behind itself, so such a request leaves the order alone.
  if (after == hwnd) flags |= SWP_NOZORDER;

  POINT org = ParentOrigin(w);
  RECT cur = w->rcWindow;
  OffsetRect(&cur, -org.x, -org.y);
  // Coordinates are 16-bit in Win16: larger ones are cut to that range.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  cx = std::clamp(cx, -32768, 32767);
  cy = std::clamp(cy, -32768, 32767);
  WINDOWPOS wp = {hwnd, after, x, y, cx, cy, flags};
  // Parts that stay put are filled with their present values, so the WM_WINDOWPOSCHANGING handler
  // sees real numbers and not whatever the caller passed.
  if (flags & SWP_NOMOVE) {
    wp.x = cur.left;
    wp.y = cur.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = UsrRcW(cur);
    wp.cy = UsrRcH(cur);
  }
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  if (!(w = UsrGetWnd(hwnd))) return FALSE;
  // The handler may have rewritten flags and numbers in wp, so the child rule and the limits are
  // applied again.
  flags = wp.flags;
  if (w->style & WS_CHILD) flags |= SWP_NOACTIVATE;
  wp.cx = std::clamp(wp.cx, 0, 32767);
  wp.cy = std::clamp(wp.cy, 0, 32767);
  wp.x = std::clamp(wp.x, -32768, 32767);
  wp.y = std::clamp(wp.y, -32768, 32767);
  // Measured afresh, since the handler may have moved this window or its parent.
  org = ParentOrigin(w);
  cur = w->rcWindow;
  OffsetRect(&cur, -org.x, -org.y);
  // Only a real difference counts. A window at 10,10 that is asked to go to 10,10 gets SWP_NOMOVE,
  // so later steps and WM_WINDOWPOSCHANGED treat it as not moved.
  bool moved = !(flags & SWP_NOMOVE) && (wp.x != cur.left || wp.y != cur.top);
  bool sized = !(flags & SWP_NOSIZE) && (wp.cx != UsrRcW(cur) || wp.cy != UsrRcH(cur));
  if (!(flags & SWP_NOMOVE) && !moved) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && !sized) flags |= SWP_NOSIZE;

  RECT rcNewWindow =
      UsrRect(wp.x + org.x, wp.y + org.y, wp.x + org.x + wp.cx, wp.y + org.y + wp.cy);
  if (!moved && !sized) rcNewWindow = w->rcWindow;
  RECT rcNewClient = w->rcClient;
  // SWP_FRAMECHANGED forces the question even when the rect stays the same. In go the new window,
  // old window and old client rects in parent coordinates; the handler leaves the new client rect
  // in rgrc[0].
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = rcNewWindow;
    p.rgrc[1] = w->rcWindow;
    p.rgrc[2] = w->rcClient;
    for (RECT& r : p.rgrc) OffsetRect(&r, -org.x, -org.y);
    p.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    if (!(w = UsrGetWnd(hwnd))) return FALSE;
    rcNewClient = p.rgrc[0];
    // A window smaller than its frame could get an inside-out client rect; it becomes an empty
    // one.
    if (rcNewClient.right < rcNewClient.left) rcNewClient.right = rcNewClient.left;
    if (rcNewClient.bottom < rcNewClient.top) rcNewClient.bottom = rcNewClient.top;
    OffsetRect(&rcNewClient, org.x, org.y);
  }

  // Z-order: is there anything to change?
  bool zChange = false;
  if (!(flags & SWP_NOZORDER)) {
    UsrWnd* p = UsrGetWnd(w->hwndParent);
    // The front of the children list is the top of the Z-order.
    auto& v = p->children;
    auto it = std::find(v.begin(), v.end(), hwnd);
    size_t idx = it - v.begin();
    // The topmost bit is set or cleared before the test below, which depends on it, and it changes
    // even if the window keeps its place.
    if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST ||
        wp.hwndInsertAfter == HWND_NOTOPMOST) {
      zChange = idx != 0;
      if (zChange && !(w->exStyle & WS_EX_TOPMOST)) {
        // Already directly below the topmost windows?
        zChange = false;
        // Only ordinary siblings above count. With T topmost in the order T, A, B, raising A
        // changes nothing because just T is above it; raising B does, because A is in the way.
        for (size_t i = 0; i < idx; i++) {
          UsrWnd* s = UsrGetWnd(v[i]);
          if (s && !(s->exStyle & WS_EX_TOPMOST)) zChange = true;
        }
      }
    } else if (wp.hwndInsertAfter == HWND_BOTTOM) {
      zChange = idx + 1 != v.size();
    } else {
      // No change if the named window is not a sibling, or if this one already follows it
      // directly.
      auto ia = std::find(v.begin(), v.end(), wp.hwndInsertAfter);
      zChange = ia != v.end() && ia + 1 != it;
    }
    if (!zChange) flags |= SWP_NOZORDER;
  }

  // Must be taken before the rects, order and style change; the difference from hrgnNew later
  // tells what was uncovered.
  HRGN hrgnOld = ShownRgn(w);
  bool titleMoves = (w->style & WS_MINIMIZE) && (moved || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)));
  // Takes the title off its old place; once the new rect is in force a second call covers the new
  // place.
  if (titleMoves && !(flags & SWP_NOREDRAW)) UsrInvalidateIconTitle(w);

  // Apply.
  int dxc = rcNewClient.left - w->rcClient.left, dyc = rcNewClient.top - w->rcClient.top;
  w->rcWindow = rcNewWindow;
  // Descendants hold screen rects too, so the shift of the client origin, measured just before
  // this, is passed down the tree below.
  w->rcClient = rcNewClient;
  if (dxc || dyc)
    for (HWND k : w->children)
      if (UsrWnd* c = UsrGetWnd(k)) UsrOffsetTree(c, dxc, dyc);
  std::vector<std::pair<HWND, HRGN>> owned;
  if (zChange) {
    UsrUnlinkFromParent(w);
    UsrLinkToParent(w, wp.hwndInsertAfter);
    // Owned windows stay above their owner: they come up with it, in their own order.
    if (UsrIsTopLevel(w)) {
      std::vector<HWND> tops = UsrTopLevelWindows();
      // Walks a copy of the order from the bottom up and puts each one on top, which keeps their
      // order: for popups A above B, B is lifted first, then A over it.
      for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        UsrWnd* o = UsrGetWnd(*it);
        bool mine = false;
        // Follows the whole chain of owners, so a popup of a popup comes along too.
        for (UsrWnd* a = o; a && a->hwndOwner && !mine; a = UsrGetWnd(a->hwndOwner))
          mine = a->hwndOwner == hwnd;
        if (!o || !mine) continue;
        // The region from before the lift is kept, so that only what the popup gains is repainted
        // at the end.
        owned.push_back({o->hwnd, ShownRgn(o)});
        UsrUnlinkFromParent(o);
        UsrLinkToParent(o, HWND_TOP);
      }
    }
  }
  if (flags & SWP_SHOWWINDOW) {
    w->style |= WS_VISIBLE;
    UsrQueueStirred();
  }
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // Only the normal state updates rcNormal. An icon or maximised window that moves leaves it
  // alone, and restoring can still find the old place.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && (moved || sized)) {
    w->rcNormal = rcNewWindow;
    OffsetRect(&w->rcNormal, -org.x, -org.y);
  }
  // An icon that was moved keeps its new spot, and the next minimise returns to it instead of
  // looking for a free slot.
  if ((w->style & WS_MINIMIZE) && moved) {
    w->ptIcon = {rcNewWindow.left - org.x, rcNewWindow.top - org.y};
    w->fHasIcon = true;
  }
  UsrRefreshOwnDCs();

  HRGN hrgnNew = ShownRgn(w);
  if (titleMoves && (w->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW)) UsrInvalidateIconTitle(w);
  if (!(flags & SWP_NOREDRAW)) {
    // What the window leaves goes to the windows below it.
    HRGN hrgnGone = CreateRectRgn(0, 0, 0, 0);
    // Old minus new is what was uncovered: a window moved from 0..100 to 30..130 across leaves the
    // strip 0..30.
    CombineRgn(hrgnGone, hrgnOld, hrgnNew, RGN_DIFF);
    UsrInvalidateScreen(hrgnGone, hwnd);
    DeleteObject(hrgnGone);
    if (UsrIsReallyVisible(w)) {
      // A moved, sized, shown or reframed window is repainted whole; one that only rose in the
      // order needs just the parts it gained.
      if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))) {
        UsrInvalidateWhole(w, true);
      } else if (zChange) {
        HRGN hrgnGained = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(hrgnGained, hrgnNew, hrgnOld, RGN_DIFF);
        UsrInvalidateScreen(hrgnGained, 0);
        DeleteObject(hrgnGained);
      }
    }
  } else if (flags & SWP_FRAMECHANGED) {
    // With SWP_NOREDRAW nothing is invalidated, but a frame change is still noted on the window.
    w->fNcDirty = true;
    UsrQueueStirred();
  }
  DeleteObject(hrgnOld);
  DeleteObject(hrgnNew);
  // Both regions are freed for each popup, even with SWP_NOREDRAW or when the popup is gone.
  for (auto& [h, before] : owned) {
    UsrWnd* o = UsrGetWnd(h);
    HRGN after = o ? ShownRgn(o) : CreateRectRgn(0, 0, 0, 0);
    CombineRgn(after, after, before, RGN_DIFF);
    if (!(flags & SWP_NOREDRAW)) UsrInvalidateScreen(after, 0);
    DeleteObject(after);
    DeleteObject(before);
  }

  // Activation follows showing, placing on top and hiding.
  if (!(flags & SWP_NOACTIVATE) && UsrIsTopLevel(w) && (w->style & WS_VISIBLE) &&
      !(w->style & WS_DISABLED))
    UsrActivate(hwnd, WA_ACTIVE, false);
  if ((flags & SWP_HIDEWINDOW) && GetActiveWindow() == hwnd) UsrActivateOther(hwnd);
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_CHILD) && UsrGetWnd(hwnd)) {
    // A hidden window must not keep the focus, whether it holds it itself or through a child.
    HWND f = GetFocus();
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(0);
  }
  // Activation and focus changes can run handlers that destroy the window. The new position was
  // already applied, so the answer is TRUE.
  if (!UsrGetWnd(hwnd)) return TRUE;

  UsrEraseNow();
  if (!UsrGetWnd(hwnd)) return TRUE;
  wp.flags = flags;
  wp.hwnd = hwnd;
  // Read back from the window, since a handler may have placed it again meanwhile;
  // WM_WINDOWPOSCHANGED then tells where it really stands.
  RECT now = UsrGetWnd(hwnd)->rcWindow;
  OffsetRect(&now, -org.x, -org.y);
  wp.x = now.left;
  wp.y = now.top;
  wp.cx = UsrRcW(now);
  wp.cy = UsrRcH(now);
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  if (childActivate && UsrGetWnd(hwnd)) SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  return UsrSetWindowPos(hwnd, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL fRepaint) {
  // The 0 for the window to follow is ignored because of SWP_NOZORDER.
  return UsrSetWindowPos(hwnd, 0, x, y, cx, cy,
                         SWP_NOZORDER | SWP_NOACTIVATE | (fRepaint ? 0u : (UINT)SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!UsrGetWnd(hwnd)) return FALSE;
  // SWP_NOACTIVATE is left out, so an enabled, visible top-level window also becomes active. A
  // child only rises and gets WM_CHILDACTIVATE.
  return UsrSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The count only reserves room; more windows than n may be added.
HDWP BeginDeferWindowPos(int n) {
  if (n < 0) return 0;
  HDWP h = g_nextDefer++;
  if (!g_nextDefer) g_nextDefer = 1;
  g_defer[h].reserve(n);
  return h;
}

HDWP DeferWindowPos(HDWP hdwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto it = g_defer.find(hdwp);
  if (it == g_defer.end()) return 0;
  if (!UsrGetWnd(hwnd)) {
    // One dead window throws away the whole list. The handle is then unknown, and
    // EndDeferWindowPos answers FALSE for it.
    g_defer.erase(it);
    return 0;
  }
  // Keeps one entry per window. A move to 10,10 with SWP_NOSIZE followed by a size of 50x40 with
  // SWP_NOMOVE ends as one entry that does both.
  for (WINDOWPOS& p : it->second)
    if (p.hwnd == hwnd) {
      // A later request for the same window merges into the first.
      if (!(flags & SWP_NOMOVE)) {
        p.x = x;
        p.y = y;
        p.flags &= ~SWP_NOMOVE;
      }
      if (!(flags & SWP_NOSIZE)) {
        p.cx = cx;
        p.cy = cy;
        p.flags &= ~SWP_NOSIZE;
      }
      if (!(flags & SWP_NOZORDER)) {
        p.hwndInsertAfter = after;
        p.flags &= ~SWP_NOZORDER;
      }
      // These flags only add up; others, such as SWP_NOACTIVATE or SWP_NOREDRAW, stay as the first
      // request had them.
      p.flags |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
      return hdwp;
    }
  it->second.push_back({hwnd, after, x, y, cx, cy, flags});
  return hdwp;
}

BOOL EndDeferWindowPos(HDWP hdwp) {
  auto it = g_defer.find(hdwp);
  if (it == g_defer.end()) return FALSE;
  // The list is taken out of the map before any window moves, because handlers run by
  // UsrSetWindowPos may begin, fill or end lists themselves.
  std::vector<WINDOWPOS> list = std::move(it->second);
  g_defer.erase(it);
  for (const WINDOWPOS& p : list)
    if (UsrGetWnd(p.hwnd))
      UsrSetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Minimise, maximise, restore

namespace {

// Searches from the bottom left, along the row and then upwards. With a 640x480 client area,
// spacing 75 and icons 32 wide, the first slot is at 21,409, the next at 96,409, and a row holds
// eight.
POINT FreeIconSlot(UsrWnd* w) {
  RECT pc = ParentClient(w);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int cxi = GetSystemMetrics(SM_CXICON);
  UsrWnd* p = UsrGetWnd(w->hwndParent);
  POINT org = ParentOrigin(w);
  for (int row = 0;; row++) {
    // The maximum guarantees one column even in a parent narrower than the spacing; without it no
    // slot would ever be tried and the search would not end.
    for (int col = 0; col * sx + sx <= std::max<int>(UsrRcW(pc), sx); col++) {
      POINT pt = {col * sx + (sx - cxi) / 2, UsrRcH(pc) - (row + 1) * sy + 4};
      bool used = false;
      for (HWND h : p->children) {
        UsrWnd* o = UsrGetWnd(h);
        if (!o || o == w || !(o->style & WS_MINIMIZE)) continue;
        // Only an icon exactly on the slot takes it; one dragged elsewhere does not.
        if (o->rcWindow.left - org.x == pt.x && o->rcWindow.top - org.y == pt.y) used = true;
      }
      // After nine full rows the first slot of the tenth is taken even if used, so the search
      // always ends.
      if (!used || row > 8) return pt;
    }
  }
}

// Sets the minimised/maximised state and answers the new window rect (parent coordinates).
RECT EnterState(UsrWnd* w, int cmd) {
  // Changes only the style and the remembered places; the caller must pass the answer to
  // UsrSetWindowPos. As the state bits are already set by then, the icon or maximised rect does
  // not overwrite rcNormal.
  RECT cur = w->rcWindow;
  POINT org = ParentOrigin(w);
  OffsetRect(&cur, -org.x, -org.y);
  // Going from maximised to icon or back keeps the earlier normal rect.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    w->rcNormal = cur;
    w->fHasNormal = true;
  }
  // An icon that opens or turns into a new icon takes its title away from the desktop.
  UsrInvalidateIconTitle(w);
  if (cmd == SW_MINIMIZE) {
    bool wasMax = (w->style & WS_MAXIMIZE) != 0;
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    // Remembered so that SW_RESTORE can turn the icon back into a maximised window.
    w->fRestoreMax = wasMax;
    if (!w->fHasIcon) {
      w->ptIcon = FreeIconSlot(w);
      w->fHasIcon = true;
    }
    int c = GetSystemMetrics(SM_CXICON);
    return UsrRect(w->ptIcon.x, w->ptIcon.y, w->ptIcon.x + c,
                   w->ptIcon.y + GetSystemMetrics(SM_CYICON));
  }
  if (cmd == SW_MAXIMIZE) {
    MINMAXINFO mmi;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    // The defaults go in first, so a handler that changes nothing still gives a usable answer.
    // Only the maximum position and size are read back; the track sizes are not applied here.
    UsrGetMinMaxInfo(w, &mmi);
    SendMessage(w->hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    return UsrRect(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                   mmi.ptMaxPosition.y + mmi.ptMaxSize.y);
  }
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  return w->rcNormal;
}

}  // namespace

// Answers whether the window was visible before, not whether the call worked. EnterState picks a
// new rect when the state changes, and UsrSetWindowPos carries it out.
BOOL ShowWindow(HWND hwnd, int cmd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || hwnd == GetDesktopWindow()) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  RECT rc = {0, 0, 0, 0};
  bool place = false;
  bool activateOther = false;

  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      flags |= SWP_SHOWWINDOW;
      // Only SW_SHOWMINIMIZED may activate the icon and raise it.
      if (cmd != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      if (!(w->style & WS_MINIMIZE)) {
        rc = EnterState(w, SW_MINIMIZE);
        place = true;
      }
      // Noted now, while the window is still known to be active; the hand-over waits until the
      // icon is in place.
      activateOther = cmd == SW_MINIMIZE && GetActiveWindow() == hwnd;
      break;
    case SW_SHOWMAXIMIZED:
      flags |= SWP_SHOWWINDOW;
      if (!(w->style & WS_MAXIMIZE)) {
        // An icon may refuse to open. This is asked before EnterState, so a refusal leaves
        // everything unchanged.
        if ((w->style & WS_MINIMIZE) && !SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) return wasVisible;
        if (!(w = UsrGetWnd(hwnd))) return FALSE;
        rc = EnterState(w, SW_MAXIMIZE);
        if (!(w = UsrGetWnd(hwnd))) return FALSE;
        place = true;
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
      flags |= SWP_SHOWWINDOW;
      if (cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        if (w->style & WS_MINIMIZE) {
          if (!SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) return wasVisible;
          if (!(w = UsrGetWnd(hwnd))) return FALSE;
        }
        // Only SW_RESTORE brings back the maximised state: for a window minimised while maximised,
        // SW_SHOWNORMAL goes to the normal rect instead.
        if ((w->style & WS_MINIMIZE) && w->fRestoreMax && cmd == SW_RESTORE) {
          rc = EnterState(w, SW_MAXIMIZE);
        } else {
          rc = EnterState(w, SW_RESTORE);
        }
        if (!(w = UsrGetWnd(hwnd))) return FALSE;
        place = true;
      }
      break;
    case SW_SHOW: flags |= SWP_SHOWWINDOW; break;
    case SW_SHOWNA: flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER; break;
    default: return FALSE;
  }
  if (w->style & WS_CHILD) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // A new state has a new rect, and its frame may differ, so the client area is worked out again
  // even if the rect happens to match.
  if (place) flags = (flags & ~(SWP_NOSIZE | SWP_NOMOVE)) | SWP_FRAMECHANGED;

  bool nowVisible = cmd != SW_HIDE;
  // Sent only when visibility really changes, and before it does.
  if ((bool)wasVisible != nowVisible) {
    SendMessage(hwnd, WM_SHOWWINDOW, nowVisible, 0);
    if (!(w = UsrGetWnd(hwnd))) return wasVisible;
  }
  UsrSetWindowPos(hwnd, HWND_TOP, rc.left, rc.top, UsrRcW(rc), UsrRcH(rc), flags);
  if (!(w = UsrGetWnd(hwnd))) return wasVisible;
  if (cmd == SW_HIDE && GetActiveWindow() == hwnd) UsrActivateOther(hwnd);
  if (activateOther) UsrActivateOther(hwnd);
  // The popups of an owner that becomes an icon hide with it, and come back when it opens.
  if (place && UsrIsTopLevel(w)) {
    bool closing = (w->style & WS_MINIMIZE) != 0;
    // Goes by handle and looks each one up again, since these messages may destroy other popups.
    // Only windows owned directly are told.
    for (HWND t : UsrTopLevelWindows()) {
      UsrWnd* o = UsrGetWnd(t);
      if (!o || o->hwndOwner != hwnd) continue;
      if (closing && (o->style & WS_VISIBLE))
        SendMessage(t, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      else if (!closing && o->fHiddenByOwner)
        SendMessage(t, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
    }
  }
  // A window shown for the first time with WS_MAXIMIZE/WS_MINIMIZE set already still tells
  // its size: WM_WINDOWPOSCHANGED carried it when it was placed.
  return wasVisible;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  // Opens to the normal rect even if the window was maximised before it became an icon.
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

void CloseWindow(HWND hwnd) {
  // Minimises the window; it does not destroy it.
  if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
}

// Measures the frame on a make-believe 1000x1000 window and adds the margins to rc. If its client
// rect comes out as 4,24,996,996, then 0,0,200,100 grows to -4,-24,204,104.
void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL fMenu, DWORD exStyle) {
  if (!rc) return;
  UsrWnd tmp{};
  tmp.style = style & ~(WS_HSCROLL | WS_VSCROLL);  // scroll bars lie inside the rect
  tmp.exStyle = exStyle;
  // Just a non-zero mark that a menu is present; no real menu stands behind it.
  tmp.hMenu = fMenu ? 1 : 0;
  RECT big = UsrRect(0, 0, 1000, 1000), cl;
  UsrCalcClientRect(&tmp, &big, &cl);
  rc->left -= cl.left - big.left;
  rc->top -= cl.top - big.top;
  rc->right += big.right - cl.right;
  rc->bottom += big.bottom - cl.bottom;
}

void AdjustWindowRect(RECT* rc, DWORD style, BOOL fMenu) {
  AdjustWindowRectEx(rc, style, fMenu, 0);
}
