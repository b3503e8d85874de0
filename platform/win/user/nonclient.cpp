// The Windows 3.x non-client area: its geometry (frames, caption, the menu bar's lines, window
// scroll bars), its drawing (thick, dialog and thin frames, the caption in the active or inactive
// colours, the system-menu box, the minimise and maximise buttons, the scroll bars), hit
// testing, the scroll-bar state of windows (Set/GetScrollPos/Range) and icons.
// Called by DefWindowProc (defwnd.cpp) and the tracking loops (track.cpp).
#include <algorithm>

#include "platform/win/user/usrint.h"

namespace {

// Optional hook of the menu layer. When it is null or returns 0, UsrNcPaint fills the bar with
// COLOR_MENU instead.
USERDRAWMENUBARPROC g_menuPainter;
// Optional hook that gives the bar's height for a window width. When it is null or its result is
// not positive, the bar counts as one line.
USERMEASUREMENUBARPROC g_menuMeasurer;

enum Edge { kNone, kBorder, kDlgFrame, kThickFrame };

// The order of the tests decides. WS_CAPTION holds both the WS_BORDER and WS_DLGFRAME bits, so a
// captioned window with neither a thick frame nor WS_EX_DLGMODALFRAME fails the WS_DLGFRAME
// comparison and ends as kBorder.
Edge EdgeOf(const UsrWnd* w) {
  if (w->style & WS_THICKFRAME) return kThickFrame;
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME)
    return kDlgFrame;
  if (w->style & WS_BORDER) return kBorder;
  return kNone;
}

// With vert set this is the height of the top and bottom edges, otherwise the width of the left
// and right ones.
int EdgeWidth(Edge e, bool vert) {
  switch (e) {
    case kThickFrame: return GetSystemMetrics(vert ? SM_CYFRAME : SM_CXFRAME);
    case kDlgFrame: return GetSystemMetrics(vert ? SM_CYDLGFRAME : SM_CXDLGFRAME);
    case kBorder: return GetSystemMetrics(vert ? SM_CYBORDER : SM_CXBORDER);
    default: return 0;
  }
}

// Both bits of WS_CAPTION must be set; a plain & test would also accept a window that has only a
// border.
bool HasCaption(const UsrWnd* w) { return (w->style & WS_CAPTION) == WS_CAPTION; }

// Right and bottom are exclusive, so a one-pixel line is passed as x to x + 1. The brush belongs
// to the system colour table and is not deleted here.
void Fill(HDC hdc, int l, int t, int r, int b, int color) {
  RECT rc = UsrRect(l, t, r, b);
  FillRect(hdc, &rc, UserGetSysColorBrush(color));
}

void Frame(HDC hdc, const RECT& rc, int color) { FrameRect(hdc, &rc, UserGetSysColorBrush(color)); }

// A raised button face: highlight on the top and left, shadow on the bottom and right.
void ButtonFace(HDC hdc, const RECT& rc) {
  // The order matters: the face goes down first, and the two-pixel shadow then covers the ends of
  // the one-pixel highlight lines.
  Fill(hdc, rc.left, rc.top, rc.right, rc.bottom, COLOR_BTNFACE);
  Fill(hdc, rc.left, rc.top, rc.right - 1, rc.top + 1, COLOR_BTNHIGHLIGHT);
  Fill(hdc, rc.left, rc.top, rc.left + 1, rc.bottom - 1, COLOR_BTNHIGHLIGHT);
  Fill(hdc, rc.left, rc.bottom - 2, rc.right, rc.bottom, COLOR_BTNSHADOW);
  Fill(hdc, rc.right - 2, rc.top, rc.right, rc.bottom, COLOR_BTNSHADOW);
  // Gives one pixel of the shadow's upper row back to the face, so it has to come after the
  // shadow.
  Fill(hdc, rc.left + 1, rc.bottom - 2, rc.left + 2, rc.bottom - 1, COLOR_BTNFACE);
}

// A filled triangle pointing up (dir 0), down (1), left (2) or right (3), centred in rc.
void Arrow(HDC hdc, const RECT& rc, int dir, int size) {
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // Line i is 2 * i + 1 pixels long, so size 4 gives lines of 1, 3, 5 and 7. Each direction starts
  // at the tip and steps towards the base.
  for (int i = 0; i < size; i++) {
    int half = i;
    switch (dir) {
      case 0:
        Fill(hdc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1,
             COLOR_BTNTEXT);
        break;
      case 1:
        Fill(hdc, cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1,
             COLOR_BTNTEXT);
        break;
      case 2:
        Fill(hdc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1,
             COLOR_BTNTEXT);
        break;
      case 3:
        Fill(hdc, cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1,
             COLOR_BTNTEXT);
        break;
    }
  }
}

// A frame ex by ey wide: an outer and an inner line of the frame colour, filled between.
void FrameRing(HDC hdc, int W, int H, int ex, int ey, int fill) {
  Frame(hdc, UsrRect(0, 0, W, H), COLOR_WINDOWFRAME);
  // Four strips fill the space between the two lines. With ex and ey of 4 the ring is one pixel of
  // line, two of fill and one of line.
  Fill(hdc, 1, 1, W - 1, ey - 1, fill);
  Fill(hdc, 1, H - ey + 1, W - 1, H - 1, fill);
  Fill(hdc, 1, ey - 1, ex - 1, H - ey + 1, fill);
  Fill(hdc, W - ex + 1, ey - 1, W - 1, H - ey + 1, fill);
  // The inner line is the last pixel of the frame, at ex - 1, so what lies inside begins exactly
  // at ex.
  Frame(hdc, UsrRect(ex - 1, ey - 1, W - ex + 1, H - ey + 1), COLOR_WINDOWFRAME);
}

// Where the menu bar starts in a window cxWindow wide, in window coordinates: below the caption,
// between the side frames (top and bottom alike; the height is the menu layer's).
RECT BarPlace(const UsrWnd* w, int cxWindow) {
  Edge e = EdgeOf(w);
  int ex = EdgeWidth(e, false), top = EdgeWidth(e, true);
  // The caption takes one border line less than its metric: under a thick frame the bar starts at
  // 4 + 20 - 1 = 23.
  if (HasCaption(w)) top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  // Bottom equals top here, so the rectangle is empty until UsrGetNcParts gives it a height.
  return UsrRect(ex, top, cxWindow - ex, top);
}

// Child windows are left out because Windows uses a child's menu handle as its control identifier.
bool HasMenuBar(const UsrWnd* w) { return !(w->style & WS_CHILD) && w->hMenu; }

// The menu line plus the border line beneath it: 18 + 1 = 19.
int OneMenuLine() { return GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER); }

// Gives null for SB_CTL and SB_BOTH, so callers deal with those themselves or check the result.
UsrScrollBar* BarOf(UsrWnd* w, int nBar) {
  if (nBar == SB_HORZ) return &w->sbH;
  if (nBar == SB_VERT) return &w->sbV;
  return nullptr;
}

}  // namespace

void UserSetMenuBarPainter(USERDRAWMENUBARPROC proc) { g_menuPainter = proc; }
void UserSetMenuBarMeasurer(USERMEASUREMENUBARPROC proc) { g_menuMeasurer = proc; }

// Returns the height last stored by UsrNcCalcSize, or one line before there is one. It does not
// measure, so drawing and hit testing agree with the client area worked out then.
int UsrMenuBarHeight(const UsrWnd* w) {
  if (!HasMenuBar(w)) return 0;
  return w->cyMenuBar > 0 ? w->cyMenuBar : OneMenuLine();
}

int UsrMeasureMenuBar(const UsrWnd* w, int cxWindow) {
  if (!HasMenuBar(w)) return 0;
  if (!g_menuMeasurer || !w->hwnd) return OneMenuLine();
  RECT place = BarPlace(w, cxWindow);
  int h = g_menuMeasurer(w->hwnd, w->hMenu, &place);
  // The measured height leaves out the line under the bar, which is added here.
  return h > 0 ? h + GetSystemMetrics(SM_CYBORDER) : OneMenuLine();
}

// WM_NCCALCSIZE: the bar is laid out again for the new width, then the client area is what the
// frame, caption, bar and scroll bars leave of the window rect.
void UsrNcCalcSize(UsrWnd* w, RECT* rc) {
  // Must come before UsrCalcClientRect, which reads cyMenuBar through UsrMenuBarHeight. A
  // minimised window keeps its old value.
  if (!(w->style & WS_MINIMIZE)) w->cyMenuBar = UsrMeasureMenuBar(w, UsrRcW(*rc));
  RECT cl;
  UsrCalcClientRect(w, rc, &cl);
  *rc = cl;
}

// The result is in window coordinates and leaves out the line under the bar. A minimised window or
// one without a bar gives FALSE and leaves lprc untouched.
BOOL UserGetMenuBarRect(HWND hwnd, RECT* lprc) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w || !lprc) return FALSE;
  RECT cap, sys, mn, mx, menu, hs, vs;
  UsrGetNcParts(w, &cap, &sys, &mn, &mx, &menu, &hs, &vs);
  if (IsRectEmpty(&menu)) return FALSE;
  *lprc = menu;
  return TRUE;
}

void UsrCalcClientRect(const UsrWnd* w, const RECT* win, RECT* cl) {
  *cl = *win;
  // A minimised window has no non-client parts here: its whole rectangle is client area.
  if (w->style & WS_MINIMIZE) return;
  Edge e = EdgeOf(w);
  int ex = EdgeWidth(e, false), ey = EdgeWidth(e, true);
  cl->left += ex;
  cl->right -= ex;
  cl->top += ey;
  cl->bottom -= ey;
  if (HasCaption(w)) cl->top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  cl->top += UsrMenuBarHeight(w);
  int overlap = e != kNone ? 1 : 0;  // a scroll bar's outer line lies on the border
  // With a border the bar costs 17 - 1 = 16 pixels. A 300 by 200 window with thick frame, caption,
  // one-line menu and both bars gets the client area (4,42,280,180).
  if (w->style & WS_VSCROLL) cl->right -= GetSystemMetrics(SM_CXVSCROLL) - overlap;
  if (w->style & WS_HSCROLL) cl->bottom -= GetSystemMetrics(SM_CYHSCROLL) - overlap;
  // A window too small for its parts gets an empty client area rather than an inverted one: at 20
  // wide, left 4 and right 16 - 16 = 0 become 4 and 4.
  if (cl->right < cl->left) cl->right = cl->left;
  if (cl->bottom < cl->top) cl->bottom = cl->top;
}

// The parts of the non-client area, in window coordinates (empty when absent).
void UsrGetNcParts(const UsrWnd* w, RECT* cap, RECT* sys, RECT* mn, RECT* mx, RECT* menu, RECT* hs,
                   RECT* vs) {
  RECT win = UsrRect(0, 0, UsrRcW(w->rcWindow), UsrRcH(w->rcWindow));
  RECT z = {0, 0, 0, 0};
  *cap = *sys = *mn = *mx = *menu = *hs = *vs = z;
  if (w->style & WS_MINIMIZE) return;
  Edge e = EdgeOf(w);
  int ex = EdgeWidth(e, false), ey = EdgeWidth(e, true);
  // The caption rectangle is 18 high, 4 to 22 under a thick frame. Row 22 holds the line
  // UsrNcPaint draws, and the menu bar or client area starts at 23.
  if (HasCaption(w)) {
    *cap = UsrRect(ex, ey, win.right - ex, ey + GetSystemMetrics(SM_CYCAPTION) - 2);
    int bs = GetSystemMetrics(SM_CXSIZE);
    if (w->style & WS_SYSMENU) *sys = UsrRect(cap->left, cap->top, cap->left + bs, cap->bottom);
    // Moves left as buttons are placed. In a 300 wide thick-framed window the maximise box is 278
    // to 296, pixel 277 is left for the dividing line, and the minimise box is 259 to 277.
    int right = cap->right;
    if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
      if (w->style & WS_MAXIMIZEBOX) {
        *mx = UsrRect(right - bs, cap->top, right, cap->bottom);
        right -= bs + 1;
      }
      if (w->style & WS_MINIMIZEBOX) *mn = UsrRect(right - bs, cap->top, right, cap->bottom);
    }
  }
  if (int mh = UsrMenuBarHeight(w)) {
    *menu = BarPlace(w, win.right);
    // Leaves out the line under the bar: a height of 19 from row 23 gives rows 23 to 40, with the
    // line on 41.
    menu->bottom = menu->top + mh - 1;
  }
  RECT cl;
  UsrCalcClientRect(w, &win, &cl);
  // Pushes each bar one pixel out over the neighbouring lines, matching the overlap in
  // UsrCalcClientRect. When both bars exist, each stops at the client edge where they would meet,
  // which leaves the corner square free.
  int o = e != kNone ? 1 : 0;
  bool h = (w->style & WS_HSCROLL) != 0, v = (w->style & WS_VSCROLL) != 0;
  if (v)
    *vs = UsrRect(cl.right, cl.top - o, cl.right + GetSystemMetrics(SM_CXVSCROLL),
                  cl.bottom + (h ? 0 : o));
  if (h)
    *hs = UsrRect(cl.left - o, cl.bottom, cl.right + (v ? 0 : o),
                  cl.bottom + GetSystemMetrics(SM_CYHSCROLL));
}

int UsrNcHitTest(UsrWnd* w, POINT pt) {
  if (!PtInRect(&w->rcWindow, pt)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  // The rectangles in w and pt share one coordinate system; the tests after this use p, which is
  // relative to the window's corner as UsrGetNcParts needs.
  if (PtInRect(&w->rcClient, pt)) return HTCLIENT;
  POINT p = {pt.x - w->rcWindow.left, pt.y - w->rcWindow.top};
  int W = UsrRcW(w->rcWindow), H = UsrRcH(w->rcWindow);
  Edge e = EdgeOf(w);
  int ex = EdgeWidth(e, false), ey = EdgeWidth(e, true);
  if (p.x < ex || p.x >= W - ex || p.y < ey || p.y >= H - ey) {
    // Only a thick frame can be sized, so the other edges give no direction.
    if (e != kThickFrame) return HTBORDER;
    // Corners reach as far along the edges as a caption button plus the frame.
    int cx = GetSystemMetrics(SM_CXSIZE) + ex, cy = GetSystemMetrics(SM_CYSIZE) + ey;
    // With a reach of 18 + 4 = 22 in a 300 wide window, x below 22 is left and x from 278 is
    // right. In a very narrow window both can hold, and left and top win.
    bool left = p.x < cx, right = p.x >= W - cx, top = p.y < cy, bottom = p.y >= H - cy;
    if (p.y < ey) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= H - ey) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < ex) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  RECT cap, sys, mn, mx, menu, hs, vs;
  UsrGetNcParts(w, &cap, &sys, &mn, &mx, &menu, &hs, &vs);
  // The box and the buttons lie inside the caption rectangle, so they must be tested before it.
  if (PtInRect(&sys, p)) return HTSYSMENU;
  if (PtInRect(&mn, p)) return HTMINBUTTON;
  if (PtInRect(&mx, p)) return HTMAXBUTTON;
  if (PtInRect(&cap, p)) return HTCAPTION;
  // The line under the caption is outside its rectangle but still counts as caption; the menu
  // bar's line is treated the same way below.
  if (!IsRectEmpty(&cap) && p.y == cap.bottom) return HTCAPTION;
  if (PtInRect(&menu, p) || (!IsRectEmpty(&menu) && p.y == menu.bottom)) return HTMENU;
  if (PtInRect(&vs, p)) return HTVSCROLL;
  if (PtInRect(&hs, p)) return HTHSCROLL;
  if (!IsRectEmpty(&vs) && !IsRectEmpty(&hs)) {
    RECT corner = UsrRect(vs.left, hs.top, vs.right, hs.bottom);
    // The square between the two bars sizes the window only when it has a thick frame.
    if (PtInRect(&corner, p)) return e == kThickFrame ? HTGROWBOX : HTNOWHERE;
  }
  return HTNOWHERE;
}

void UsrDrawScrollBar(UsrWnd* w, HDC hdc, int nBar) {
  RECT cap, sys, mn, mx, menu, hs, vs;
  UsrGetNcParts(w, &cap, &sys, &mn, &mx, &menu, &hs, &vs);
  bool vert = nBar == SB_VERT;
  RECT r = vert ? vs : hs;
  // An absent bar has an empty rectangle, so callers may ask for either bar without looking at the
  // style.
  if (IsRectEmpty(&r)) return;
  UsrScrollBar* sb = BarOf(w, nBar);
  Frame(hdc, r, COLOR_WINDOWFRAME);
  RECT in = UsrRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  int len = vert ? UsrRcH(r) : UsrRcW(r);
  int arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  // A bar too short for two full arrows splits its length between them: 20 pixels give 10 each and
  // no shaft. UsrScrollBarGeometry does the same, so that tracking matches the drawing.
  if (len < 2 * arrow) arrow = len / 2;
  RECT a1, a2, shaft;
  if (vert) {
    // From r.top the button ends at arrow - 1, the dividing line takes that pixel and the shaft
    // begins at arrow. The other end mirrors this.
    a1 = UsrRect(in.left, in.top, in.right, r.top + arrow - 1);
    a2 = UsrRect(in.left, r.bottom - arrow + 1, in.right, in.bottom);
    shaft = UsrRect(in.left, r.top + arrow, in.right, r.bottom - arrow);
    Fill(hdc, in.left, a1.bottom, in.right, a1.bottom + 1, COLOR_WINDOWFRAME);
    Fill(hdc, in.left, a2.top - 1, in.right, a2.top, COLOR_WINDOWFRAME);
  } else {
    a1 = UsrRect(in.left, in.top, r.left + arrow - 1, in.bottom);
    a2 = UsrRect(r.right - arrow + 1, in.top, in.right, in.bottom);
    shaft = UsrRect(r.left + arrow, in.top, r.right - arrow, in.bottom);
    Fill(hdc, a1.right, in.top, a1.right + 1, in.bottom, COLOR_WINDOWFRAME);
    Fill(hdc, a2.left - 1, in.top, a2.left, in.bottom, COLOR_WINDOWFRAME);
  }
  ButtonFace(hdc, a1);
  ButtonFace(hdc, a2);
  Arrow(hdc, a1, vert ? 0 : 2, 4);
  Arrow(hdc, a2, vert ? 1 : 3, 4);
  if (!IsRectEmpty(&shaft)) FillRect(hdc, &shaft, UserGetSysColorBrush(COLOR_SCROLLBAR));
  // The thumb, when there is a range to scroll.
  int slen = vert ? UsrRcH(shaft) : UsrRcW(shaft);
  int th = vert ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
  // No thumb is drawn for an empty or inverted range, a disabled bar or a shaft shorter than the
  // thumb. The range test also keeps the division below from dividing by zero.
  if (sb && sb->nMax > sb->nMin && !sb->fDisabled && slen >= th) {
    int pos = std::clamp(sb->nPos, sb->nMin, sb->nMax);
    // Spreads the range over the free part of the shaft. With a shaft of 100, a thumb of 17 and
    // position 25 of 0 to 50 this is 83 * 25 / 50 = 41; the maximum gives 83. The product is
    // formed in 64 bits so that a wide range cannot overflow it.
    int off = (int)((long long)(slen - th) * (pos - sb->nMin) / (sb->nMax - sb->nMin));
    // One pixel larger than the shaft across the bar, so the thumb's outline falls on the bar's
    // own frame lines instead of doubling them.
    RECT t = vert ? UsrRect(shaft.left - 1, shaft.top + off - 1, shaft.right + 1,
                            shaft.top + off + th - 1)
                  : UsrRect(shaft.left + off - 1, shaft.top - 1, shaft.left + off + th - 1,
                            shaft.bottom + 1);
    if (vert) {
      if (t.top < shaft.top - 1) t.top = shaft.top - 1;
      if (t.bottom > shaft.bottom + 1) t.bottom = shaft.bottom + 1;
    }
    Frame(hdc, t, COLOR_WINDOWFRAME);
    RECT f = UsrRect(t.left + 1, t.top + 1, t.right - 1, t.bottom - 1);
    ButtonFace(hdc, f);
  }
}

// The thumb's place along the shaft in window coordinates, for tracking.
void UsrScrollBarGeometry(UsrWnd* w, int nBar, RECT* bar, int* arrow, int* thumbPos,
                          int* thumbLen) {
  RECT cap, sys, mn, mx, menu, hs, vs;
  UsrGetNcParts(w, &cap, &sys, &mn, &mx, &menu, &hs, &vs);
  bool vert = nBar == SB_VERT;
  *bar = vert ? vs : hs;
  int len = vert ? UsrRcH(*bar) : UsrRcW(*bar);
  *arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  if (len < 2 * *arrow) *arrow = len / 2;
  int slen = len - 2 * *arrow;
  *thumbLen = vert ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
  UsrScrollBar* sb = BarOf(w, nBar);
  // A position of -1 tells the caller that there is no thumb; bar, arrow and thumbLen are still
  // filled in. An absent bar ends here too, as its length is 0.
  if (!sb || sb->nMax <= sb->nMin || slen < *thumbLen) {
    *thumbPos = -1;
    return;
  }
  // The resulting place counts from the start of the bar and so includes the arrow: an offset of
  // 41 behind a 17 pixel arrow gives 58.
  int pos = std::clamp(sb->nPos, sb->nMin, sb->nMax);
  *thumbPos =
      *arrow + (int)((long long)(slen - *thumbLen) * (pos - sb->nMin) / (sb->nMax - sb->nMin));
}

// The region is not used: the whole non-client area is painted each time, the frame first and the
// parts inside it afterwards.
void UsrNcPaint(UsrWnd* w, HRGN) {
  HWND hwnd = w->hwnd;
  if (!UsrIsReallyVisible(w) || (w->style & WS_MINIMIZE)) return;
  // A window DC has its origin at the window's corner, which fits the coordinates from
  // UsrGetNcParts. It must be given back by the ReleaseDC at the end, so an early return added
  // after this would leak it.
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  bool active = w->fActiveFrame;
  int W = UsrRcW(w->rcWindow), H = UsrRcH(w->rcWindow);
  Edge e = EdgeOf(w);
  int ex = EdgeWidth(e, false), ey = EdgeWidth(e, true);
  if (e == kThickFrame) {
    FrameRing(hdc, W, H, ex, ey, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    // The marks that divide the corners from the edges.
    int cx = GetSystemMetrics(SM_CXSIZE) + ex, cy = GetSystemMetrics(SM_CYSIZE) + ey;
    // The marks sit where UsrNcHitTest changes from corner to edge. With a reach of 22, pixel 22
    // is the first of the edge; in a 300 wide window the right mark is 277, just before the corner
    // at 278.
    Fill(hdc, cx, 0, cx + 1, ey, COLOR_WINDOWFRAME);
    Fill(hdc, W - cx - 1, 0, W - cx, ey, COLOR_WINDOWFRAME);
    Fill(hdc, cx, H - ey, cx + 1, H, COLOR_WINDOWFRAME);
    Fill(hdc, W - cx - 1, H - ey, W - cx, H, COLOR_WINDOWFRAME);
    Fill(hdc, 0, cy, ex, cy + 1, COLOR_WINDOWFRAME);
    Fill(hdc, 0, H - cy - 1, ex, H - cy, COLOR_WINDOWFRAME);
    Fill(hdc, W - ex, cy, W, cy + 1, COLOR_WINDOWFRAME);
    Fill(hdc, W - ex, H - cy - 1, W, H - cy, COLOR_WINDOWFRAME);
  } else if (e == kDlgFrame) {
    FrameRing(hdc, W, H, ex, ey, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  } else if (e == kBorder) {
    Frame(hdc, UsrRect(0, 0, W, H), COLOR_WINDOWFRAME);
  }

  RECT cap, sys, mn, mx, menu, hs, vs;
  UsrGetNcParts(w, &cap, &sys, &mn, &mx, &menu, &hs, &vs);
  if (!IsRectEmpty(&cap)) {
    FillRect(hdc, &cap, UserGetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Fill(hdc, ex, cap.bottom, W - ex, cap.bottom + 1, COLOR_WINDOWFRAME);
    // Starts as the whole caption and is narrowed by each box drawn, so the title is centred in
    // the space left over.
    RECT text = cap;
    if (!IsRectEmpty(&sys)) {
      FillRect(hdc, &sys, UserGetSysColorBrush(COLOR_BTNFACE));
      Fill(hdc, sys.right, sys.top, sys.right + 1, sys.bottom, COLOR_WINDOWFRAME);
      // The bar of the system menu box, with its shadow.
      int my = (sys.top + sys.bottom) / 2;
      RECT bar = UsrRect(sys.left + 3, my - 1, sys.right - 4, my + 2);
      // The shadow goes first, one pixel down and right, so that only its lower and right rims
      // show beside the bar.
      Fill(hdc, bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1, COLOR_BTNSHADOW);
      FillRect(hdc, &bar, UserGetSysColorBrush(COLOR_BTNHIGHLIGHT));
      Frame(hdc, bar, COLOR_WINDOWFRAME);
      text.left = sys.right + 1;
    }
    bool zoomed = (w->style & WS_MAXIMIZE) != 0;
    if (!IsRectEmpty(&mx)) {
      Fill(hdc, mx.left - 1, mx.top, mx.left, mx.bottom, COLOR_WINDOWFRAME);
      ButtonFace(hdc, mx);
      // A maximised window shows an up and a down arrow, one in each half of the box, in place of
      // the single up arrow.
      if (zoomed) {
        RECT up = UsrRect(mx.left, mx.top, mx.right, (mx.top + mx.bottom) / 2 + 1);
        RECT dn = UsrRect(mx.left, (mx.top + mx.bottom) / 2, mx.right, mx.bottom);
        Arrow(hdc, up, 0, 4);
        Arrow(hdc, dn, 1, 4);
      } else {
        Arrow(hdc, mx, 0, 5);
      }
      text.right = mx.left - 1;
    }
    if (!IsRectEmpty(&mn)) {
      Fill(hdc, mn.left - 1, mn.top, mn.left, mn.bottom, COLOR_WINDOWFRAME);
      ButtonFace(hdc, mn);
      Arrow(hdc, mn, 1, 5);
      // Overrides the limit set for the maximise box, because the minimise box lies to its left.
      text.right = mn.left - 1;
    }
    if (!w->text.empty() && text.right > text.left) {
      // The old font is selected back before the DC is released. The system font is a stock object
      // and needs no deleting.
      HFONT old = (HFONT)SelectObject(hdc, UsrSystemFont());
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      DrawText(hdc, w->text.c_str(), -1, &text,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(hdc, old);
    }
  }
  if (!IsRectEmpty(&menu)) {
    bool drawn = false;
    if (g_menuPainter) drawn = g_menuPainter(hdc, &menu, hwnd, w->hMenu) != 0;
    if (!drawn) FillRect(hdc, &menu, UserGetSysColorBrush(COLOR_MENU));
    Fill(hdc, menu.left, menu.bottom, menu.right, menu.bottom + 1, COLOR_WINDOWFRAME);
  }
  if (!IsRectEmpty(&vs)) UsrDrawScrollBar(w, hdc, SB_VERT);
  if (!IsRectEmpty(&hs)) UsrDrawScrollBar(w, hdc, SB_HORZ);
  // The square where the bars meet belongs to neither of them, so it is filled separately.
  if (!IsRectEmpty(&vs) && !IsRectEmpty(&hs))
    Fill(hdc, vs.left, hs.top, vs.right, hs.bottom, COLOR_BTNFACE);
  ReleaseDC(hwnd, hdc);
}

// ---------------------------------------------------------------------------------------------
// Window scroll bars

static void RedrawBar(UsrWnd* w, int nBar) {
  // Draws straight to the window instead of waiting for a paint message, so a hidden window is
  // passed over.
  if (!UsrIsReallyVisible(w)) return;
  HDC hdc = GetWindowDC(w->hwnd);
  if (nBar == SB_VERT || nBar == SB_BOTH) UsrDrawScrollBar(w, hdc, SB_VERT);
  if (nBar == SB_HORZ || nBar == SB_BOTH) UsrDrawScrollBar(w, hdc, SB_HORZ);
  ReleaseDC(w->hwnd, hdc);
}

// A scroll-bar control keeps its own state: the SB_CTL forms send it the scroll-bar messages.
enum : UINT { kSbmSetPos = WM_USER + 0, kSbmGetPos, kSbmSetRange, kSbmGetRange, kSbmEnableArrows };

int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL fRedraw) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  // For SB_CTL the handle is the control itself, which keeps the position; the window's own sbH
  // and sbV are not touched.
  if (nBar == SB_CTL) return (int)SendMessage(hwnd, kSbmSetPos, (WPARAM)nPos, fRedraw);
  UsrScrollBar* sb = BarOf(w, nBar);
  if (!sb) return 0;
  int old = sb->nPos;
  // The bounds are put in order first because std::clamp needs low <= high and a range may be
  // stored inverted. Position 150 in 0 to 100 becomes 100.
  sb->nPos = std::clamp(nPos, std::min(sb->nMin, sb->nMax), std::max(sb->nMin, sb->nMax));
  if (fRedraw && old != sb->nPos) RedrawBar(w, nBar);
  return old;
}

int GetScrollPos(HWND hwnd, int nBar) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return 0;
  // Only the low 16 bits of the answer count and they carry a sign: 0xFFFF is read as -1.
  if (nBar == SB_CTL) return (int)(short)SendMessage(hwnd, kSbmGetPos, 0, 0);
  UsrScrollBar* sb = BarOf(w, nBar);
  return sb ? sb->nPos : 0;
}

void ShowScrollBar(HWND hwnd, int nBar, BOOL fShow) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  DWORD bits = nBar == SB_HORZ   ? WS_HSCROLL
               : nBar == SB_VERT ? WS_VSCROLL
               : nBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL)
                                 : 0;
  // SB_CTL and unknown values give no bits and change nothing.
  if (!bits) return;
  DWORD ns = fShow ? (w->style | bits) : (w->style & ~bits);
  if (ns == w->style) return;
  w->style = ns;
  // The new style must be stored first, because SWP_FRAMECHANGED asks for the frame to be worked
  // out again from it. Size, place and order stay as they are.
  UsrSetWindowPos(hwnd, 0, 0, 0, 0, 0,
                  SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void SetScrollRange(HWND hwnd, int nBar, int nMin, int nMax, BOOL fRedraw) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  if (nBar == SB_CTL) {
    // Both ends travel as 16-bit words in one parameter; GetScrollRange restores the sign, so -5
    // goes out as 0xFFFB and comes back as -5.
    SendMessage(hwnd, kSbmSetRange, (WPARAM)fRedraw, MAKELPARAM((WORD)nMin, (WORD)nMax));
    return;
  }
  UsrScrollBar* sb = BarOf(w, nBar);
  if (!sb) return;
  // Limits the span by lowering the top end: -10000 to 30000 becomes -10000 to 22767.
  if (nMax - nMin > 32767) nMax = nMin + 32767;
  sb->nMin = nMin;
  sb->nMax = nMax;
  // A narrower range pulls the position inside: 80 becomes 50 when the range shrinks to 0 to 50.
  sb->nPos = std::clamp(sb->nPos, std::min(nMin, nMax), std::max(nMin, nMax));
  // An empty range takes the bar away; a range brings it back.
  DWORD bit = nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  // Where the bar appears or disappears, ShowScrollBar has the frame redone and fRedraw is not
  // consulted. SB_BOTH cannot get this far, as BarOf gave null for it.
  if (nMin == nMax && (w->style & bit)) {
    ShowScrollBar(hwnd, nBar, FALSE);
    return;
  }
  if (nMin != nMax && !(w->style & bit)) {
    ShowScrollBar(hwnd, nBar, TRUE);
    return;
  }
  if (fRedraw) RedrawBar(w, nBar);
}

void GetScrollRange(HWND hwnd, int nBar, int* pMin, int* pMax) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (w && nBar == SB_CTL) {
    DWORD r = (DWORD)SendMessage(hwnd, kSbmGetRange, 0, 0);
    if (pMin) *pMin = (short)LOWORD(r);
    if (pMax) *pMax = (short)HIWORD(r);
    return;
  }
  // A bad window or bar yields 0 and 0 rather than leaving the outputs unset, and either pointer
  // may be null.
  UsrScrollBar* sb = w ? BarOf(w, nBar) : nullptr;
  if (pMin) *pMin = sb ? sb->nMin : 0;
  if (pMax) *pMax = sb ? sb->nMax : 0;
}

BOOL EnableScrollBar(HWND hwnd, int nBar, UINT flags) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return FALSE;
  if (nBar == SB_CTL) return (BOOL)SendMessage(hwnd, kSbmEnableArrows, (WPARAM)flags, 0);
  // Any nonzero flag disables the whole bar, with no separate state for each arrow. A disabled bar
  // is drawn with its arrows and shaft but without the thumb.
  bool dis = flags != 0;
  if (nBar == SB_HORZ || nBar == SB_BOTH) w->sbH.fDisabled = dis;
  if (nBar == SB_VERT || nBar == SB_BOTH) w->sbV.fDisabled = dis;
  RedrawBar(w, nBar);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Icons: DrawIcon is in icon.cpp.

void UsrPaintIcon(HWND hwnd, HDC hdc, int x, int y) {
  UsrWnd* w = UsrGetWnd(hwnd);
  if (!w) return;
  // A class without an icon of its own gets the stock application icon.
  DrawIcon(hdc, x, y, w->cls->hIcon ? w->cls->hIcon : LoadIcon(0, IDI_APPLICATION));
}
