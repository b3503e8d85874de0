// Painting: visible regions of windows (WS_CLIPCHILDREN / WS_CLIPSIBLINGS and the windows
// above), update regions (InvalidateRect/Rgn, ValidateRect/Rgn, GetUpdateRect/Rgn,
// RedrawWindow), WM_NCPAINT and WM_ERASEBKGND when a change uncovers a window, BeginPaint/
// EndPaint, GetDC/GetWindowDC/GetDCEx/ReleaseDC on display DCs of GDI, and ScrollWindow(Ex)/
// ScrollDC moving screen bits and invalidating what they uncover.
// Owns the table of DCs handed out for windows.
#include <algorithm>
#include <map>

#include "platform/win/gdi/screen.h"
#include "platform/win/user/usrint.h"

// Invalidation only records work: each window keeps an update region in client coordinates and
// flags for a pending erase, frame paint or internal paint. Later WalkErase, UpdateTree or
// BeginPaint read that state and send the messages, BeginPaint also taking the region off the
// window. Drawing and visibility use screen coordinates, so regions are shifted by the origin of
// rcClient whenever they pass from one side to the other. Message handlers may destroy windows, so
// code that goes on using a window after SendMessage mostly looks its handle up again.
void UsrBeginPaintCalled(HWND hwnd);

namespace {

struct DcInfo {
  HWND hwnd;
  bool fWindow;
  bool fOwn;  // CS_OWNDC / CS_CLASSDC: kept when released
};
// Holds one entry per DC handle. A class DC is shared, so its entry names the window that asked
// for it last; ReleaseDC, WindowFromDC and ScrollDC all find their window through this table.
std::map<HDC, DcInfo> g_dcs;

bool RgnEmpty(HRGN h) {
  RECT rc;
  return GetRgnBox(h, &rc) == NULLREGION || IsRectEmpty(&rc);
}

// Sets a DC's origin and visible region for a window (screen coordinates).
void SetupDC(HDC hdc, UsrWnd* w, bool fWindow, HRGN hrgnClipScreen, DWORD dcx) {
  // No window means the whole screen: the origin is 0,0 and only the caller's clip narrows the
  // visible region.
  if (!w) {
    GdiSetDCOrigin(hdc, 0, 0);
    HRGN all = CreateRectRgn(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (hrgnClipScreen) CombineRgn(all, all, hrgnClipScreen, RGN_AND);
    GdiSetDCVisRgn(hdc, all);
    DeleteObject(all);
    return;
  }
  UsrWnd* area = w;
  if (!fWindow && (w->cls->style & CS_PARENTDC) && (w->style & WS_CHILD)) {
    // A parent DC: drawing is clipped to the parent, not to the child.
    if (UsrWnd* p = UsrGetWnd(w->hwndParent)) area = p;
  }
  // The origin comes from w even when the clipping comes from its parent, so a CS_PARENTDC child
  // still draws at its own coordinates.
  const RECT& org = fWindow ? w->rcWindow : w->rcClient;
  GdiSetDCOrigin(hdc, org.left, org.top);
  bool clipChildren = (dcx & DCX_CLIPCHILDREN) || (area->style & WS_CLIPCHILDREN);
  bool clipSiblings = (dcx & DCX_CLIPSIBLINGS) || (area->style & WS_CLIPSIBLINGS);
  // The frame is included only when w itself is the clipping area; a parent DC is limited to the
  // parent's client area.
  HRGN vis = UsrVisRgn(area, fWindow && area == w, clipChildren, clipSiblings);
  if (hrgnClipScreen) CombineRgn(vis, vis, hrgnClipScreen, RGN_AND);
  GdiSetDCVisRgn(hdc, vis);
  DeleteObject(vis);
}

// hrgnClipScreen is in screen coordinates and stays the caller's to delete. A null hwnd gives a
// screen DC, while a handle that names no window gives 0. The result must go back through
// ReleaseDC, which knows from the table whether to keep or delete it.
HDC GetWindowDCEx(HWND hwnd, bool fWindow, HRGN hrgnClipScreen, DWORD dcx) {
  UsrDesktop();
  UsrWnd* w = hwnd ? UsrGetWnd(hwnd) : nullptr;
  if (hwnd && !w) return 0;
  HDC hdc = 0;
  bool own = false;
  // Only client DCs are kept. A window DC for a CS_OWNDC window is a temporary one, so its frame
  // origin never disturbs the kept DC.
  if (w && !fWindow && (w->cls->style & CS_OWNDC)) {
    if (!w->hdcOwn) w->hdcOwn = GdiCreateDisplayDC(hwnd);
    hdc = w->hdcOwn;
    own = true;
  } else if (w && !fWindow && (w->cls->style & CS_CLASSDC)) {
    if (!w->cls->hdcClass) w->cls->hdcClass = GdiCreateDisplayDC(hwnd);
    hdc = w->cls->hdcClass;
    own = true;
  } else {
    hdc = GdiCreateDisplayDC(hwnd);
  }
  if (!hdc) return 0;
  // Overwrites the earlier entry of a kept DC, which moves a class DC from its former window to
  // this one.
  g_dcs[hdc] = {hwnd, fWindow, own};
  SetupDC(hdc, w, fWindow, hrgnClipScreen, dcx);
  return hdc;
}

// Keeps the rule that hrgnUpdate is either 0 or not empty, so other code can test the handle
// alone. An erase request sticks: adding a region without fErase doesn't cancel an earlier one
// with it.
void AddToUpdate(UsrWnd* w, HRGN rgnClient, bool fErase) {
  if (RgnEmpty(rgnClient)) return;
  UsrQueueStirred();
  if (!w->hrgnUpdate) {
    w->hrgnUpdate = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(w->hrgnUpdate, rgnClient, 0, RGN_COPY);
  } else {
    CombineRgn(w->hrgnUpdate, w->hrgnUpdate, rgnClient, RGN_OR);
  }
  if (fErase) w->fErase = true;
}

// A null region validates everything. Once nothing is left the handle is dropped and the pending
// erase goes with it, as there is no area left to erase.
void SubtractFromUpdate(UsrWnd* w, HRGN rgnClient) {
  if (!w->hrgnUpdate) return;
  if (rgnClient)
    CombineRgn(w->hrgnUpdate, w->hrgnUpdate, rgnClient, RGN_DIFF);
  else
    SetRectRgn(w->hrgnUpdate, 0, 0, 0, 0);
  if (RgnEmpty(w->hrgnUpdate)) {
    DeleteObject(w->hrgnUpdate);
    w->hrgnUpdate = 0;
    w->fErase = false;
  }
}

// Part of a screen region that lands on w and its children.
void InvalidateScreenPart(UsrWnd* w, HRGN partScreen) {
  RECT box;
  GetRgnBox(partScreen, &box);
  RECT inter;
  IntersectRect(&inter, &box, &w->rcClient);
  // If the box reaches beyond the client area, the frame was hit too. With a client area of
  // 10,30-110,130 and a part of 0,0-50,50 the intersection is 10,30-50,50, so the frame is marked.
  // The client share becomes -10,-30-40,20 after the shift, which UsrInvalidateWindowRgn cuts to
  // 0,0-40,20.
  if (!EqualRect(&inter, &box)) {
    w->fNcDirty = true;
    UsrQueueStirred();
  }
  HRGN c = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(c, partScreen, 0, RGN_COPY);
  OffsetRgn(c, -w->rcClient.left, -w->rcClient.top);
  UsrInvalidateWindowRgn(w, c, true, true);
  DeleteObject(c);
}

// Sends pending frame and background messages to a window, then to its children, so children draw
// over their parent. The update region is left in place, as WM_PAINT still has to come. A window
// that isn't really visible ends the walk for its whole subtree.
void WalkErase(UsrWnd* w) {
  HWND h = w->hwnd;
  if (!UsrIsReallyVisible(w)) return;
  if (w->fNcDirty) {
    // Cleared before the message, so a frame marked dirty again by the handler isn't lost.
    w->fNcDirty = false;
    if (h != GetDesktopWindow()) SendMessage(h, WM_NCPAINT, 1, 0);
    if (!(w = UsrGetWnd(h))) return;
  }
  if (w->fErase && w->hrgnUpdate) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, w->hrgnUpdate, 0, RGN_COPY);
    OffsetRgn(clip, w->rcClient.left, w->rcClient.top);
    HDC hdc = GetWindowDCEx(h, false, clip, 0);
    DeleteObject(clip);
    UINT msg = ((w->style & WS_MINIMIZE) && w->cls->hIcon) ? WM_ICONERASEBKGND : WM_ERASEBKGND;
    LRESULT r = SendMessage(h, msg, hdc, 0);
    ReleaseDC(h, hdc);
    if (!(w = UsrGetWnd(h))) return;
    // A handler that answers 0 has not erased; the flag stays set and BeginPaint asks again.
    if (r) w->fErase = false;
  }
  // Works on a copy of the handles, because handlers may create, destroy or reorder children
  // during the loop.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids)
    if (UsrWnd* c = UsrGetWnd(k)) WalkErase(c);
}

// Answers the parent before its children, so a parent's painting can't cover a child that has
// already painted. Windows that fail the filter are still searched, since the filter window may
// lie deeper in the tree.
HWND FindPaintIn(UsrWnd* w, HWND filter) {
  if (!(w->style & WS_VISIBLE)) return 0;
  bool match = !filter || w->hwnd == filter || IsChild(filter, w->hwnd);
  if (match && UsrNeedsPaint(w)) return w->hwnd;
  for (HWND k : w->children)
    if (UsrWnd* c = UsrGetWnd(k))
      if (HWND r = FindPaintIn(c, filter)) return r;
  return 0;
}

void SendPaint(HWND hwnd);

void UpdateTree(HWND hwnd) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !UsrIsReallyVisible(w)) return;
  // Sends the frame message here only when no client area is waiting. Otherwise BeginPaint sends
  // it, and doing both would paint the frame twice.
  if (w->fNcDirty && !w->hrgnUpdate) {
    w->fNcDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = UsrGetWnd(hwnd))) return;
  }
  if (w->hrgnUpdate || w->fInternalPaint) SendPaint(hwnd);
  if (!(w = UsrGetWnd(hwnd))) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) UpdateTree(k);
}

// Dispatches straight to the window procedure, so the paint is done before UpdateTree goes on to
// the children.
void SendPaint(HWND hwnd) {
  MSG m = {};
  m.hwnd = hwnd;
  m.message = WM_PAINT;
  DispatchMessage(&m);
}

// Scrolls the pixels of area (client coordinates) of w by dx, dy inside clip and answers the
// region (client coordinates) that did not receive valid bits.
HRGN ScrollBits(UsrWnd* w, int dx, int dy, const RECT& area, const RECT& clip, bool fClipChildren) {
  // The result belongs to the caller. Example: area and clip 0,0-100,100 with dy -10 and nothing
  // pending. The moved bits land on y 0-90, so the answer is the strip y 90-100.
  HRGN visScreen = UsrVisRgn(w, false, fClipChildren, (w->style & WS_CLIPSIBLINGS) != 0);
  HRGN vis = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(vis, visScreen, 0, RGN_COPY);
  OffsetRgn(vis, -w->rcClient.left, -w->rcClient.top);
  DeleteObject(visScreen);

  HRGN areaClip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  HRGN clipR = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  CombineRgn(areaClip, areaClip, clipR, RGN_AND);

  // Valid source bits: shown on the screen and not waiting for a repaint.
  HRGN src = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  CombineRgn(src, src, vis, RGN_AND);
  // Pixels waiting for a repaint are stale and must not be copied as valid. If y 20-30 is pending
  // and dy is -10, the target y 10-20 counts as not received.
  if (w->hrgnUpdate) CombineRgn(src, src, w->hrgnUpdate, RGN_DIFF);
  HRGN moved = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(moved, src, 0, RGN_COPY);
  OffsetRgn(moved, dx, dy);
  CombineRgn(moved, moved, areaClip, RGN_AND);
  CombineRgn(moved, moved, vis, RGN_AND);

  if (!RgnEmpty(moved)) {
    HRGN movedScreen = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(movedScreen, moved, 0, RGN_COPY);
    OffsetRgn(movedScreen, w->rcClient.left, w->rcClient.top);
    RECT srcScreen = area;
    OffsetRect(&srcScreen, w->rcClient.left, w->rcClient.top);
    // Only the target region limits the copy, so the plain area rectangle is enough as the source.
    GdiScrollScreenRect(&srcScreen, dx, dy, movedScreen);
    DeleteObject(movedScreen);
  }

  // Invalid parts of the update region move along with the bits.
  if (w->hrgnUpdate) {
    HRGN inArea = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    CombineRgn(inArea, inArea, w->hrgnUpdate, RGN_AND);
    // The part inside the area is taken out first and then added back shifted, so the old place
    // doesn't stay pending. What is shifted out of areaClip is dropped.
    CombineRgn(w->hrgnUpdate, w->hrgnUpdate, inArea, RGN_DIFF);
    OffsetRgn(inArea, dx, dy);
    CombineRgn(inArea, inArea, areaClip, RGN_AND);
    CombineRgn(w->hrgnUpdate, w->hrgnUpdate, inArea, RGN_OR);
    DeleteObject(inArea);
    if (RgnEmpty(w->hrgnUpdate)) {
      DeleteObject(w->hrgnUpdate);
      w->hrgnUpdate = 0;
    }
  }

  HRGN invalid = CreateRectRgn(0, 0, 0, 0);
  // Since moved was limited to vis, spots covered by other windows also count as not received.
  CombineRgn(invalid, areaClip, moved, RGN_DIFF);
  DeleteObject(vis);
  DeleteObject(areaClip);
  DeleteObject(clipR);
  DeleteObject(src);
  DeleteObject(moved);
  return invalid;
}

}  // namespace

HRGN UsrRectRgn(const RECT& rc) { return CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom); }

// ---------------------------------------------------------------------------------------------
// Visible regions

HRGN UsrVisRgn(UsrWnd* w, bool fWindow, bool fClipChildren, bool fClipSiblings) {
  // Gives a region in screen coordinates that the caller must delete, and an empty one rather than
  // 0 for a window that can't be seen.
  if (!w || !UsrIsReallyVisible(w)) return CreateRectRgn(0, 0, 0, 0);
  HRGN rgn = UsrRectRgn(fWindow ? w->rcWindow : w->rcClient);
  HWND desktop = GetDesktopWindow();
  // Each ancestor's client area cuts the region, the desktop's included, so a child that sticks
  // out of its parent loses that part.
  for (UsrWnd* a = UsrGetWnd(w->hwndParent); a; a = UsrGetWnd(a->hwndParent)) {
    HRGN c = UsrRectRgn(a->rcClient);
    CombineRgn(rgn, rgn, c, RGN_AND);
    DeleteObject(c);
    if (a->hwnd == desktop) break;
  }
  // Climbs the tree because a window above any ancestor covers w as well. Top-level windows are
  // always cut by those above them, whatever their style; for w itself the caller's flag decides,
  // for ancestors their own style.
  for (UsrWnd* cur = w; cur && cur->hwnd != desktop; cur = UsrGetWnd(cur->hwndParent)) {
    UsrWnd* p = UsrGetWnd(cur->hwndParent);
    if (!p) break;
    bool clip =
        UsrIsTopLevel(cur) || (cur == w ? fClipSiblings : (cur->style & WS_CLIPSIBLINGS) != 0);
    if (!clip) continue;
    for (HWND s : p->children) {
      // Children are listed from the top down, so those after this one lie behind it and hide
      // nothing.
      if (s == cur->hwnd) break;
      UsrWnd* sw = UsrGetWnd(s);
      if (!sw || !(sw->style & WS_VISIBLE)) continue;
      HRGN c = UsrRectRgn(sw->rcWindow);
      CombineRgn(rgn, rgn, c, RGN_DIFF);
      DeleteObject(c);
    }
  }
  // The children of a minimised window are not on the screen: its icon is all there is.
  if (fClipChildren && !(w->style & WS_MINIMIZE))
    for (HWND k : w->children) {
      UsrWnd* c = UsrGetWnd(k);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      // A child shows only inside its parent's client area: a part of it that reaches over the
      // parent's frame or menu bar (an MDI client's border) leaves those to the parent.
      RECT shown;
      if (!IntersectRect(&shown, &c->rcWindow, &w->rcClient)) continue;
      HRGN r = UsrRectRgn(shown);
      CombineRgn(rgn, rgn, r, RGN_DIFF);
      DeleteObject(r);
    }
  return rgn;
}

// ---------------------------------------------------------------------------------------------
// Invalidation

void UsrInvalidateScreen(HRGN hrgnScreen, HWND except) {
  if (RgnEmpty(hrgnScreen)) return;
  HRGN rest = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(rest, hrgnScreen, 0, RGN_COPY);
  // The order matters, as each window takes its share and leaves the rest to those behind it. For
  // x 0-200 with A at 0-100 above B at 50-150, A gets 0-100, B gets 100-150 and the desktop
  // 150-200.
  for (HWND t : UsrTopLevelWindows()) {
    UsrWnd* w = UsrGetWnd(t);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    HRGN part = UsrRectRgn(w->rcWindow);
    CombineRgn(part, part, rest, RGN_AND);
    if (!RgnEmpty(part)) {
      // The excepted window isn't invalidated, but its area is still taken out of rest, because it
      // hides what lies behind it.
      if (t != except) InvalidateScreenPart(w, part);
      HRGN r = UsrRectRgn(w->rcWindow);
      CombineRgn(rest, rest, r, RGN_DIFF);
      DeleteObject(r);
    }
    DeleteObject(part);
  }
  if (!RgnEmpty(rest)) InvalidateScreenPart(UsrGetWnd(GetDesktopWindow()), rest);
  DeleteObject(rest);
}

// Calls InvalidateScreenPart for children, which calls back here, so the region spreads down the
// tree. The caller's region isn't changed. Children reached this way are always erased, even when
// fErase is false.
void UsrInvalidateWindowRgn(UsrWnd* w, HRGN rgnClient, bool fErase, bool fChildren) {
  if (!w || !UsrIsReallyVisible(w)) return;
  HRGN clip = CreateRectRgn(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  CombineRgn(clip, clip, rgnClient, RGN_AND);
  if (RgnEmpty(clip)) {
    DeleteObject(clip);
    return;
  }
  if (fChildren && !(w->style & WS_MINIMIZE)) {
    for (HWND k : w->children) {
      UsrWnd* c = UsrGetWnd(k);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      RECT rc = c->rcWindow;
      OffsetRect(&rc, -w->rcClient.left, -w->rcClient.top);
      HRGN part = UsrRectRgn(rc);
      CombineRgn(part, part, clip, RGN_AND);
      if (!RgnEmpty(part)) {
        OffsetRgn(part, w->rcClient.left, w->rcClient.top);
        InvalidateScreenPart(c, part);
        // A clipping parent can't draw over its children, so their area leaves its share. Without
        // the style the parent draws there too and the area stays in both update regions.
        if (w->style & WS_CLIPCHILDREN) {
          HRGN r = UsrRectRgn(rc);
          CombineRgn(clip, clip, r, RGN_DIFF);
          DeleteObject(r);
        }
      }
      DeleteObject(part);
    }
  }
  AddToUpdate(w, clip, fErase);
  DeleteObject(clip);
}

void UsrInvalidateWhole(UsrWnd* w, bool fErase) {
  if (!w) return;
  // The frame lies outside the client region, so it needs its own mark; a window with an empty
  // client area still gets its frame painted.
  w->fNcDirty = true;
  UsrQueueStirred();
  HRGN all = CreateRectRgn(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  UsrInvalidateWindowRgn(w, all, fErase, true);
  DeleteObject(all);
  for (HWND k : w->children)
    if (UsrWnd* c = UsrGetWnd(k))
      if (c->style & WS_VISIBLE) c->fNcDirty = true;
}

void UsrEraseNow() {
  UsrWnd* d = UsrGetWnd(GetDesktopWindow());
  if (!d) return;
  // Top-level windows from the top, then the desktop.
  std::vector<HWND> tops = d->children;
  for (HWND t : tops)
    if (UsrWnd* w = UsrGetWnd(t)) WalkErase(w);
  // The desktop is handled here because WalkErase would go through all its children a second time.
  // Its update region is used as the screen clip without a shift.
  if ((d = UsrGetWnd(GetDesktopWindow()))) {
    if (d->fErase && d->hrgnUpdate) {
      HRGN clip = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(clip, d->hrgnUpdate, 0, RGN_COPY);
      HDC hdc = GetWindowDCEx(d->hwnd, false, clip, 0);
      DeleteObject(clip);
      if (SendMessage(d->hwnd, WM_ERASEBKGND, hdc, 0)) d->fErase = false;
      ReleaseDC(d->hwnd, hdc);
    }
  }
}

bool UsrNeedsPaint(const UsrWnd* w) { return w->hrgnUpdate || w->fInternalPaint || w->fNcDirty; }

HWND UsrFindPaintWindow(HWND filter) {
  UsrWnd* d = UsrGetWnd(GetDesktopWindow());
  if (!d) return 0;
  for (HWND t : d->children)
    if (UsrWnd* w = UsrGetWnd(t))
      if (HWND r = FindPaintIn(w, filter)) return r;
  // The desktop comes last, and a dirty frame alone doesn't count, as it is never sent WM_NCPAINT.
  if ((!filter || filter == d->hwnd) && (d->hrgnUpdate || d->fInternalPaint)) return d->hwnd;
  return 0;
}

void InvalidateRect(HWND hwnd, const RECT* rc, BOOL fErase) {
  // Without a window the rectangle is in screen coordinates, and the windows and desktop under it
  // are erased whatever fErase says.
  if (!hwnd) {
    HRGN all = CreateRectRgn(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (rc) {
      HRGN r = UsrRectRgn(*rc);
      CombineRgn(all, all, r, RGN_AND);
      DeleteObject(r);
    }
    UsrInvalidateScreen(all, 0);
    DeleteObject(all);
    return;
  }
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  HRGN r = rc ? UsrRectRgn(*rc) : CreateRectRgn(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  // Children of a WS_CLIPCHILDREN window are left out; their area may still enter the parent's
  // update region, but its DC won't draw there.
  UsrInvalidateWindowRgn(w, r, fErase != 0, !(w->style & WS_CLIPCHILDREN));
  DeleteObject(r);
}

void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL fErase) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  if (!hrgn) {
    InvalidateRect(hwnd, nullptr, fErase);
    return;
  }
  UsrInvalidateWindowRgn(w, hrgn, fErase != 0, !(w->style & WS_CLIPCHILDREN));
}

// Leaves a pending frame paint alone. Only a null rectangle also cancels an internal paint
// request.
void ValidateRect(HWND hwnd, const RECT* rc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  if (!rc) {
    SubtractFromUpdate(w, 0);
    w->fInternalPaint = false;
    return;
  }
  HRGN r = UsrRectRgn(*rc);
  SubtractFromUpdate(w, r);
  DeleteObject(r);
}

void ValidateRgn(HWND hwnd, HRGN hrgn) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  SubtractFromUpdate(w, hrgn);
  if (!hrgn) w->fInternalPaint = false;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL fErase) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !w->hrgnUpdate) {
    if (rc) SetRectEmpty(rc);
    return FALSE;
  }
  // The box is taken before the erase message, whose handler may change the update region. Asking
  // for it validates nothing.
  RECT box;
  GetRgnBox(w->hrgnUpdate, &box);
  if (rc) *rc = box;
  if (fErase && w->fErase) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, w->hrgnUpdate, 0, RGN_COPY);
    OffsetRgn(clip, w->rcClient.left, w->rcClient.top);
    HDC hdc = GetWindowDCEx(hwnd, false, clip, 0);
    DeleteObject(clip);
    if (SendMessage(hwnd, WM_ERASEBKGND, hdc, 0)) {
      if ((w = UsrGetWnd(hwnd))) w->fErase = false;
    }
    ReleaseDC(hwnd, hdc);
  }
  return !IsRectEmpty(&box);
}

int GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL fErase) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !hrgn) return ERROR;
  if (!w->hrgnUpdate) {
    SetRectRgn(hrgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  // Copied before the erase, so the caller gets the region as it was at the call.
  int r = CombineRgn(hrgn, w->hrgnUpdate, 0, RGN_COPY);
  if (fErase) GetUpdateRect(hwnd, nullptr, TRUE);
  return r;
}

void UpdateWindow(HWND hwnd) { UpdateTree(hwnd); }

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN hrgn, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return FALSE;
  // Without either child flag, the children take part only if the window doesn't clip them.
  bool children =
      (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  HRGN r;
  if (hrgn) {
    r = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(r, hrgn, 0, RGN_COPY);
  } else if (rc) {
    r = UsrRectRgn(*rc);
  } else {
    r = CreateRectRgn(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  }
  // Invalidation wins when both it and validation are asked for.
  if (flags & RDW_INVALIDATE) {
    UsrQueueStirred();
    UsrInvalidateWindowRgn(w, r, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_FRAME) w->fNcDirty = true;
    if (flags & RDW_INTERNALPAINT) w->fInternalPaint = true;
    if (children && (flags & RDW_FRAME))
      for (HWND k : w->children)
        if (UsrWnd* c = UsrGetWnd(k)) c->fNcDirty = true;
  } else if (flags & RDW_VALIDATE) {
    // Passes 0 when no area was given, which clears the update region entirely instead of
    // subtracting just the client rectangle.
    SubtractFromUpdate(w, (hrgn || rc) ? r : 0);
    if (flags & RDW_NOFRAME) w->fNcDirty = false;
    if (flags & RDW_NOINTERNALPAINT) w->fInternalPaint = false;
    if (flags & RDW_NOERASE) w->fErase = false;
  }
  DeleteObject(r);
  // The erase pass covers every window on the screen, not just hwnd, and runs before the paints so
  // that backgrounds are in place.
  if (flags & (RDW_ERASENOW | RDW_UPDATENOW)) UsrEraseNow();
  if (flags & RDW_UPDATENOW) UpdateTree(hwnd);
  return TRUE;
}

void UsrValidateTree(UsrWnd* w) {
  SubtractFromUpdate(w, 0);
  w->fNcDirty = false;
  w->fInternalPaint = false;
  for (HWND k : w->children)
    if (UsrWnd* c = UsrGetWnd(k)) UsrValidateTree(c);
}

// ---------------------------------------------------------------------------------------------
// BeginPaint / EndPaint

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !ps) return 0;
  UsrBeginPaintCalled(hwnd);
  memset(ps, 0, sizeof *ps);
  UsrHideCaretForPaint(hwnd);
  // The frame goes first, while the update region is still on the window; its handler may destroy
  // the window, hence the new lookup.
  if (w->fNcDirty) {
    w->fNcDirty = false;
    if (hwnd != GetDesktopWindow()) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = UsrGetWnd(hwnd))) return 0;
  }
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  if (w->hrgnUpdate) CombineRgn(upd, w->hrgnUpdate, 0, RGN_COPY);
  RECT box;
  GetRgnBox(upd, &box);
  RECT cl = UsrRect(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  // Clipped to the current client area, because the window may have shrunk since it was
  // invalidated.
  IntersectRect(&ps->rcPaint, &box, &cl);
  bool erase = w->fErase;
  // The region and flags leave the window before WM_ERASEBKGND is sent, so anything the handler
  // invalidates starts a new update region instead of being thrown away.
  if (w->hrgnUpdate) DeleteObject(w->hrgnUpdate);
  w->hrgnUpdate = 0;
  w->fErase = false;
  w->fInternalPaint = false;
  // Shifted only after rcPaint was taken. With the client area at 100,50, an update of 10,10-20,20
  // gives that same rcPaint but a DC clip of 110,60-120,70. With nothing pending the clip is empty
  // and drawing shows nothing.
  OffsetRgn(upd, w->rcClient.left, w->rcClient.top);
  HDC hdc = GetWindowDCEx(hwnd, false, upd, 0);
  DeleteObject(upd);
  ps->hdc = hdc;
  ps->fErase = FALSE;
  if (erase) {
    UINT msg = ((w->style & WS_MINIMIZE) && w->cls->hIcon) ? WM_ICONERASEBKGND : WM_ERASEBKGND;
    ps->fErase = SendMessage(hwnd, msg, hdc, 0) ? FALSE : TRUE;
  }
  return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  UsrShowCaretAfterPaint(hwnd);
}

// ---------------------------------------------------------------------------------------------
// DCs

HDC GetDC(HWND hwnd) { return GetWindowDCEx(hwnd, false, 0, 0); }

HDC GetWindowDC(HWND hwnd) { return GetWindowDCEx(hwnd, true, 0, 0); }

HDC GetDCEx(HWND hwnd, HRGN hrgnClip, DWORD flags) {
  UsrWnd* w = UsrGetWnd(hwnd);
  HRGN clip = 0;
  // The caller's region is relative to the window or client origin, so a copy is shifted to the
  // screen. For exclusion it is then turned into the screen minus that region, since SetupDC can
  // only intersect.
  if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && w) {
    RECT org = (flags & DCX_WINDOW) ? w->rcWindow : w->rcClient;
    clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, hrgnClip, 0, RGN_COPY);
    OffsetRgn(clip, org.left, org.top);
    if (flags & DCX_EXCLUDERGN) {
      HRGN all = CreateRectRgn(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      CombineRgn(clip, all, clip, RGN_DIFF);
      DeleteObject(all);
    }
  }
  HDC hdc = GetWindowDCEx(hwnd, (flags & DCX_WINDOW) != 0, clip, flags);
  if (clip) DeleteObject(clip);
  return hdc;
}

// Goes by the DC handle alone; hwnd isn't checked. Answers 0 for a DC that isn't in the table.
int ReleaseDC(HWND hwnd, HDC hdc) {
  auto it = g_dcs.find(hdc);
  if (it == g_dcs.end()) return 0;
  (void)hwnd;
  if (it->second.fOwn) {
    // An own DC lives on: it gets back the whole visible region that BeginPaint narrowed.
    if (UsrWnd* w = UsrGetWnd(it->second.hwnd)) SetupDC(hdc, w, it->second.fWindow, 0, 0);
    return 1;
  }
  g_dcs.erase(it);
  GdiDeleteDisplayDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  auto it = g_dcs.find(hdc);
  return it == g_dcs.end() ? 0 : it->second.hwnd;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// Recomputes origin and visible region of kept DCs from the current rectangles, because a program
// may hold such a DC while windows move. A class DC is set up only for the window its table entry
// names.
void UsrRefreshOwnDCs() {
  UsrForEachWindow(
      [](UsrWnd* w, void*) {
        HDC hdc = w->hdcOwn;
        if (!hdc && w->cls->hdcClass) {
          auto it = g_dcs.find(w->cls->hdcClass);
          if (it != g_dcs.end() && it->second.hwnd == w->hwnd) hdc = w->cls->hdcClass;
        }
        if (hdc) SetupDC(hdc, w, false, 0, 0);
      },
      nullptr);
}

// Kept DCs only lose their table entry in the loop. The window's own DC is deleted once, after it,
// and a class DC lives on because other windows of the class may use it.
void UsrReleaseWindowDCs(UsrWnd* w) {
  for (auto it = g_dcs.begin(); it != g_dcs.end();) {
    if (it->second.hwnd == w->hwnd) {
      if (!it->second.fOwn) GdiDeleteDisplayDC(it->first);
      it = g_dcs.erase(it);
    } else {
      ++it;
    }
  }
  if (w->hdcOwn) GdiDeleteDisplayDC(w->hdcOwn);
  w->hdcOwn = 0;
}

void UsrResetPaint() {
  for (auto& [hdc, info] : g_dcs)
    if (!info.fOwn) GdiDeleteDisplayDC(hdc);
  g_dcs.clear();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip,
                   HRGN hrgnUpdate, RECT* rcUpdate, UINT flags) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return ERROR;
  RECT cl = UsrRect(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  RECT area = cl, clip = cl;
  if (rcScroll) IntersectRect(&area, rcScroll, &cl);
  if (rcClip) IntersectRect(&clip, rcClip, &cl);
  // Without a scroll rectangle the whole client area moves, children included. Their pixels are
  // then copied with the parent's, so they are clipped out only when they stay put.
  bool moveChildren = !rcScroll || (flags & SW_SCROLLCHILDREN);
  UsrHideCaretForPaint(hwnd);
  HRGN invalid;
  if (UsrIsReallyVisible(w)) {
    invalid = ScrollBits(w, dx, dy, area, clip, !moveChildren && (w->style & WS_CLIPCHILDREN));
  } else {
    invalid = CreateRectRgn(0, 0, 0, 0);
  }
  if (moveChildren && (dx || dy)) {
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
      UsrWnd* c = UsrGetWnd(k);
      if (!c) continue;
      RECT rc = c->rcWindow;
      OffsetRect(&rc, -w->rcClient.left, -w->rcClient.top);
      if (rcScroll) {
        RECT t;
        if (!IntersectRect(&t, &rc, &area)) continue;
      }
      // Moved without a redraw, since ScrollBits has already moved the pixels. A child at 20,40 in
      // client coordinates goes to 20,30 for dy -10.
      UsrSetWindowPos(k, 0, rc.left + dx, rc.top + dy, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if ((w = UsrGetWnd(hwnd))) {
    // Without SW_INVALIDATE nothing is queued for repaint, and the caller learns of the uncovered
    // area only through hrgnUpdate, rcUpdate and the return value.
    if (flags & SW_INVALIDATE) UsrInvalidateWindowRgn(w, invalid, (flags & SW_ERASE) != 0, true);
  }
  int type;
  RECT box;
  type = GetRgnBox(invalid, &box);
  if (hrgnUpdate) CombineRgn(hrgnUpdate, invalid, 0, RGN_COPY);
  if (rcUpdate) *rcUpdate = box;
  DeleteObject(invalid);
  UsrShowCaretAfterPaint(hwnd);
  return type;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip) {
  ScrollWindowEx(hwnd, dx, dy, rcScroll, rcClip, 0, nullptr, SW_INVALIDATE | SW_ERASE);
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* rcScroll, const RECT* rcClip, HRGN hrgnUpdate,
              RECT* rcUpdate) {
  auto it = g_dcs.find(hdc);
  if (it == g_dcs.end() || !rcScroll) return FALSE;
  UsrWnd* w = UsrGetWnd(it->second.hwnd);
  // Window DCs are refused, because ScrollBits works in client coordinates.
  if (!w || it->second.fWindow) return FALSE;
  RECT cl = UsrRect(0, 0, UsrRcW(w->rcClient), UsrRcH(w->rcClient));
  RECT area, clip = cl;
  IntersectRect(&area, rcScroll, &cl);
  if (rcClip) IntersectRect(&clip, rcClip, &cl);
  // The update region of the window is left alone: only the DC's bits move.
  HRGN saved = w->hrgnUpdate;
  // With the handle set to 0, ScrollBits neither shifts pending areas nor leaves them out of the
  // copy. It must be put back right after, or the pending paint would be lost. The uncovered
  // region is only reported, not invalidated.
  w->hrgnUpdate = 0;
  HRGN invalid = ScrollBits(w, dx, dy, area, clip, (w->style & WS_CLIPCHILDREN) != 0);
  w->hrgnUpdate = saved;
  if (hrgnUpdate) CombineRgn(hrgnUpdate, invalid, 0, RGN_COPY);
  if (rcUpdate) GetRgnBox(invalid, rcUpdate);
  DeleteObject(invalid);
  return TRUE;
}
