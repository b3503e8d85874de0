// Painting: WM_PAINT only for invalid windows and coalesced, erasing, clipping of overlapped and
// child windows on the screen, ScrollWindow moving bits and invalidating what it uncovers, and
// the non-client area's colours.
#include "tests/user/usertest.h"

namespace {

using Trace = std::vector<std::string>;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class Paint : public UserTest {
 protected:
  // Draws through GetDC, outside WM_PAINT, so the fill does not wait for the queue and validates
  // nothing. The pixels that change are those the window's DC may touch, which the clipping tests
  // read back with At.
  void FillClient(HWND h, COLORREF c) {
    HDC hdc = GetDC(h);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH br = CreateSolidBrush(c);
    FillRect(hdc, &rc, br);
    DeleteObject(br);
    ReleaseDC(h, hdc);
  }
  // x and y are client coordinates of h, but the colour is whatever the screen shows there,
  // another window's when one lies on top.
  COLORREF At(HWND h, int x, int y) {
    POINT p = TstClientToScreen(h, x, y);
    return TstScreenPixel(p.x, p.y);
  }
};

RECT g_rcPaint;
BOOL g_fErase;

// Answers WM_PAINT with a full BeginPaint and EndPaint, so the window is validated, and keeps what
// BeginPaint reported in the two globals for the test to check after the pump.
bool PaintHook(HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
  if (m != WM_PAINT) return false;
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  g_rcPaint = ps.rcPaint;
  g_fErase = ps.fErase;
  EndPaint(h, &ps);
  *r = 0;
  return true;
}

TEST_F(Paint, OnlyInvalidWindowsPaintAndInvalidationsCoalesce) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND b = Make("B", WS_POPUP | WS_VISIBLE, 300, 0, 200, 100);
  TstPump();
  ClearLog();
  TstPump();
  EXPECT_TRUE(RecTrace().empty());  // nothing is invalid: nothing paints
  g_recHook = PaintHook;
  // The two rectangles do not touch; their bounding box runs from 10,10 to 60,70, and that is what
  // both GetUpdateRect and the single WM_PAINT report.
  RECT r1 = {10, 10, 20, 20}, r2 = {50, 30, 60, 70};
  InvalidateRect(a, &r1, FALSE);
  InvalidateRect(a, &r2, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(a, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 70);
  TstPump();
  EXPECT_EQ(RecTrace(), Trace({"A:WM_PAINT"}));
  EXPECT_EQ(g_rcPaint.left, 10);
  EXPECT_EQ(g_rcPaint.top, 10);
  EXPECT_EQ(g_rcPaint.right, 60);
  EXPECT_EQ(g_rcPaint.bottom, 70);
  EXPECT_FALSE(GetUpdateRect(a, &u, FALSE));
  // A validated area asks for nothing; a hidden window gathers no update region.
  ClearLog();
  InvalidateRect(b, nullptr, FALSE);
  ValidateRect(b, nullptr);
  ShowWindow(a, SW_HIDE);
  InvalidateRect(a, nullptr, TRUE);
  TstPump();
  EXPECT_EQ(Count(WM_PAINT, "A") + Count(WM_PAINT, "B"), 0);
  (void)b;
}

TEST_F(Paint, EraseOnlyWhenAskedAndBeforeTheApplicationPaints) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  TstPump();
  g_recHook = PaintHook;
  ClearLog();
  InvalidateRect(a, nullptr, FALSE);
  TstPump();
  EXPECT_EQ(RecTrace(), Trace({"A:WM_PAINT"}));
  ClearLog();
  InvalidateRect(a, nullptr, TRUE);
  TstPump();
  // The erase is logged after WM_PAINT because BeginPaint sends it from inside the paint.
  EXPECT_EQ(RecTrace(), Trace({"A:WM_PAINT", "A:WM_ERASEBKGND"}));
  EXPECT_FALSE(g_fErase);  // the default procedure erased it
  // A window that leaves the erase to its WM_PAINT is told so.
  g_recHook = [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = 0;
      return true;
    }
    return PaintHook(h, m, w, l, r);
  };
  InvalidateRect(a, nullptr, TRUE);
  TstPump();
  EXPECT_TRUE(g_fErase);
}

TEST_F(Paint, AWindowThatNeverValidatesIsValidatedAfterItsPaint) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  g_recHook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_PAINT;  // answered without BeginPaint
  };
  ClearLog();
  // A window left invalid would be offered WM_PAINT again and again; the low result of the pump
  // and the single WM_PAINT show that this does not happen.
  EXPECT_LT(TstPump(), 10);
  EXPECT_EQ(Count(WM_PAINT, "A"), 1);
  (void)a;
}

TEST_F(Paint, ASiblingAboveIsNeverPaintedOver) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150);
  HWND b = Make("B", WS_POPUP | WS_VISIBLE, 150, 100, 200, 150);
  TstPump();
  FillClient(a, kRed);
  EXPECT_EQ(At(a, 10, 10), kRed);
  // A's client point 150,100 is screen 200,150, inside B, which starts at 150,100.
  EXPECT_EQ(At(a, 150, 100), kWhite);  // under B: B's background stays
  EXPECT_EQ(At(b, 5, 5), kWhite);
  // Bringing A up uncovers its part under B: it is invalid and repaints there.
  SetActiveWindow(a);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(a, &u, FALSE));
  // B's corner at screen 150,100 is 100,50 in A's client coordinates, since A starts at 50,50.
  EXPECT_EQ(u.left, 100);
  EXPECT_EQ(u.top, 50);
  TstPump();
  FillClient(a, kRed);
  EXPECT_EQ(At(a, 150, 100), kRed);
  EXPECT_EQ(At(b, 150, 120), kWhite);  // B's part outside A
}

TEST_F(Paint, ChildrenAreClippedOnlyWithClipChildren) {
  struct Case {
    const char* name;
    DWORD parentStyle;
    bool childKept;
  };
  const Case kCases[] = {
      {"WS_CLIPCHILDREN", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, true},
      {"no WS_CLIPCHILDREN", WS_POPUP | WS_VISIBLE, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND p = Make("P", c.parentStyle, 10, 10, 200, 200);
    HWND k = Make("K", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, p, 1);
    TstPump();
    FillClient(p, kRed);
    // K's point 10,10 is 30,30 in P. WS_CLIPCHILDREN takes it out of P's DC; without the style the
    // red runs over the child.
    EXPECT_EQ(At(k, 10, 10), c.childKept ? kWhite : kRed);
    EXPECT_EQ(At(p, 100, 100), kRed);
    DestroyWindow(p);
  }
}

TEST_F(Paint, ClipSiblingsKeepsALowerChildOffAnUpperOne) {
  HWND p = Make("P", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200);
  // In P, Up covers 20 to 80 both ways and Low 50 to 110. Up's point 40,40 is P's 60,60, in the
  // overlap; Low's 40,40 is P's 90,90, outside it.
  HWND up = Make("Up", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20, 60, 60, p, 1);
  HWND low = Make("Low", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 60, 60, p, 2);
  EXPECT_EQ(GetWindow(up, GW_HWNDNEXT), low);  // created later: lower in z-order
  TstPump();
  FillClient(low, kRed);
  EXPECT_EQ(At(low, 40, 40), kRed);
  EXPECT_EQ(At(up, 40, 40), kWhite);  // the overlap belongs to Up
}

TEST_F(Paint, ScrollWindowMovesBitsAndInvalidatesTheUncoveredStrip) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  TstPump();
  HDC hdc = GetDC(a);
  // Each row gets its own red, twice its number and at most 198, so that a pixel's colour later
  // tells which row it came from.
  for (int y = 0; y < 100; y++) {
    RECT r = {0, y, 100, y + 1};
    HBRUSH br = CreateSolidBrush(RGB(y * 2, 0, 0));
    FillRect(hdc, &r, br);
    DeleteObject(br);
  }
  ReleaseDC(a, hdc);
  ValidateRect(a, nullptr);
  ScrollWindow(a, 0, -10, nullptr, nullptr);
  // Row y now shows old row y + 10: row 89 shows the last one, 99, with the red 198, and rows 90
  // to 99 have no source.
  for (int y : {0, 35, 89}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(At(a, 50, y), RGB((y + 10) * 2, 0, 0));
  }
  RECT u;
  ASSERT_TRUE(GetUpdateRect(a, &u, FALSE));
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.top, 90);
  EXPECT_EQ(u.right, 100);
  EXPECT_EQ(u.bottom, 100);
  // Sideways, inside a scroll rectangle only.
  ValidateRect(a, nullptr);
  RECT area = {20, 0, 80, 100};
  // Bits move 7 to the right within 20 to 80, so columns 20 to 26 are uncovered and the strip's
  // right edge is 27.
  ScrollWindow(a, 7, 0, &area, &area);
  ASSERT_TRUE(GetUpdateRect(a, &u, FALSE));
  EXPECT_EQ(u.left, 20);
  EXPECT_EQ(u.right, 27);
  // Row 5 still holds old row 15 from the first scroll, hence the red 30.
  EXPECT_EQ(At(a, 10, 5), RGB(30, 0, 0));  // outside the rectangle: untouched
}

TEST_F(Paint, ScrollingBitsThatWereCoveredInvalidatesThem) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make("B", WS_POPUP | WS_VISIBLE, 0, 60, 100, 40);  // covers A's rows 60-99
  TstPump();
  ValidateRect(a, nullptr);
  // Row y takes its bits from row y + 20. Row 45 would need row 65, which lies under B; row 20
  // comes from row 40, which B does not cover.
  ScrollWindow(a, 0, -20, nullptr, nullptr);
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(a, upd, FALSE);
  // Rows 40-59 would have come from under B: they are invalid, not copied.
  EXPECT_TRUE(PtInRegion(upd, 50, 45));
  EXPECT_FALSE(PtInRegion(upd, 50, 20));
  DeleteObject(upd);
  (void)b;
}

TEST_F(Paint, ScrollWindowMovesTheChildren) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND k = Make("K", WS_CHILD | WS_VISIBLE, 30, 40, 20, 20, a, 1);
  TstPump();
  ScrollWindow(a, 5, -10, nullptr, nullptr);
  // A has no frame and stands at 0,0, so client and screen coordinates agree: 30 + 5 and 40 - 10.
  RECT rc = TstWindowRect(k);
  EXPECT_EQ(rc.left, 35);
  EXPECT_EQ(rc.top, 30);
}

TEST_F(Paint, CaptionsShowActiveAndInactiveColours) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 20, 300, 200);
  TstPump();
  auto caption = [](HWND h) {
    RECT rc = TstWindowRect(h);
    return TstScreenPixel(rc.left + 150, rc.top + 6);
  };
  EXPECT_EQ(caption(b), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(caption(a), GetSysColor(COLOR_INACTIVECAPTION));
  SetActiveWindow(a);
  // No pump runs between the activation and these checks: the captions must change during
  // SetActiveWindow, not with a later WM_PAINT.
  EXPECT_EQ(caption(a), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(caption(b), GetSysColor(COLOR_INACTIVECAPTION));
  // The outer line of the frame and the client's first pixel.
  RECT rc = TstWindowRect(a);
  EXPECT_EQ(TstScreenPixel(rc.left, rc.top + 50), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(TstScreenPixel(rc.left + 2, rc.top + 50), GetSysColor(COLOR_ACTIVEBORDER));
  EXPECT_EQ(At(a, 0, 0), kWhite);
  // New system colours repaint every frame.
  int idx = COLOR_ACTIVECAPTION;
  COLORREF green = RGB(0, 128, 0);
  SetSysColors(1, &idx, &green);
  TstPump();
  EXPECT_EQ(caption(a), green);
}

TEST_F(Paint, MovingAWindowAwayRepaintsWhatWasUnder) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND b = Make("B", WS_POPUP | WS_VISIBLE, 50, 50, 50, 50);
  TstPump();
  FillClient(b, kRed);
  ClearLog();
  MoveWindow(b, 400, 400, 50, 50, TRUE);
  TstPump();
  EXPECT_EQ(Count(WM_PAINT, "A"), 1);
  EXPECT_EQ(At(a, 60, 60), kWhite);
  // B was filled red before the move, so white here means that its background was erased anew and
  // the old bits were not carried along.
  EXPECT_EQ(TstScreenPixel(410, 410), kWhite);  // B repainted at its new place
}

}  // namespace

namespace {

class PaintLeaks : public UserTest {
 protected:
  // Puts windows through framing, a scroll bar, a clipped child, overlap, scrolling, a drag and
  // minimising, then destroys the three it made, so that a second round can be compared with the
  // first.
  void Cycle() {
    HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 300,
                  200);
    HWND c = Make("C", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 50, 50, a, 1);
    HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    TstPump();
    InvalidateRect(a, nullptr, TRUE);
    ScrollWindow(a, 0, 7, nullptr, nullptr);
    SetActiveWindow(a);
    MoveWindow(b, 150, 120, 200, 100, TRUE);
    TstDrag(200, 15, 220, 30);
    ShowWindow(b, SW_SHOWMINIMIZED);
    TstPump();
    DestroyWindow(c);
    DestroyWindow(a);
    DestroyWindow(b);
    TstPump();
  }
};

TEST_F(PaintLeaks, WindowsGiveBackEveryRegionAndDC) {
  Cycle();  // the first round creates the brushes USER keeps
  // The count is compared between rounds, not with zero: one object lost per round would already
  // make it before + 1.
  int before = GdiObjectCount();
  Cycle();
  EXPECT_EQ(GdiObjectCount(), before);
}

}  // namespace

namespace {

LRESULT OwnDcProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(Paint, AnOwnDCKeepsItsStateAndFollowsItsWindow) {
  WNDCLASS wc = {};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = OwnDcProc;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "OwnDc";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND h = CreateWindow("OwnDc", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, 0, 0, 0, nullptr);
  TstPump();
  HDC hdc = GetDC(h);
  SetTextColor(hdc, RGB(1, 2, 3));
  // For a CS_OWNDC window ReleaseDC does not give up or reset the DC, so the text colour must
  // survive until the next GetDC, which returns the same handle.
  ReleaseDC(h, hdc);
  EXPECT_EQ(GetDC(h), hdc);
  EXPECT_EQ(GetTextColor(hdc), RGB(1, 2, 3));
  // A paint of a small area does not leave the DC clipped to it.
  RECT small = {0, 0, 5, 5};
  InvalidateRect(h, &small, FALSE);
  TstPump();
  HBRUSH red = CreateSolidBrush(kRed);
  // A clip left over from the paint of 0,0 to 5,5 would swallow this fill at 50,50. The window
  // stands at 10,10, so client 55 is screen 65.
  RECT rc = {50, 50, 60, 60};
  FillRect(hdc, &rc, red);
  EXPECT_EQ(TstScreenPixel(10 + 55, 10 + 55), kRed);
  // Moved, the same DC draws at the new place.
  MoveWindow(h, 200, 200, 100, 100, TRUE);
  TstPump();
  FillRect(hdc, &rc, red);
  EXPECT_EQ(TstScreenPixel(200 + 55, 200 + 55), kRed);
  DeleteObject(red);
  ReleaseDC(h, hdc);
}

}  // namespace

namespace {

TEST_F(Paint, UpdateWindowAndRedrawWindowPaintAtOnce) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND c = Make("C", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, a, 1);
  TstPump();
  ClearLog();
  InvalidateRect(a, nullptr, TRUE);  // no WS_CLIPCHILDREN: the child is invalid too
  UpdateWindow(a);
  EXPECT_EQ(RecTrace(), Trace({"A:WM_PAINT", "A:WM_ERASEBKGND", "C:WM_PAINT", "C:WM_ERASEBKGND"}));
  ClearLog();
  UpdateWindow(a);  // nothing invalid: nothing sent
  EXPECT_TRUE(RecTrace().empty());
  RedrawWindow(a, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  // Counted without a pump: RDW_UPDATENOW must have painted before RedrawWindow returned, and
  // RDW_FRAME brings the WM_NCPAINT.
  EXPECT_EQ(Count(WM_NCPAINT, "A"), 1);
  EXPECT_EQ(Count(WM_PAINT, "A"), 1);
  ClearLog();
  // Both requests wait for the same window until the pump runs, and they come out as one WM_PAINT.
  RedrawWindow(a, nullptr, 0, RDW_INTERNALPAINT);
  RedrawWindow(a, nullptr, 0, RDW_INVALIDATE | RDW_INTERNALPAINT);
  TstPump();
  EXPECT_EQ(Count(WM_PAINT, "A"), 1);  // an internal paint without an update region
  (void)c;
}

}  // namespace
