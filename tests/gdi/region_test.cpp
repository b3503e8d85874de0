// Regions against a pixel model, region shapes, region painting, and clipping through the
// DC's clip region and a display DC's visible region.

#include <gtest/gtest.h>

#include "platform/win/gdi/screen.h"
#include "tests/gdi/canvas.h"

namespace {

// Builds regions from a repeatable random sequence and from hand-picked rectangles, ellipses and
// polygons, then compares what the region calls report with membership worked out point by point.
// RandomRegion feeds the combine test, and ExpectCanonical inspects the raw rectangle list behind
// a handle. The painting and clipping tests count coloured pixels, and several steps rely on what
// earlier ones left drawn. The display test reads the screen's pixels directly and converts
// between screen coordinates and the DC's shifted ones.
uint32_t g_seed = 777;
// Returns 0 to n - 1; n must be positive. The low 8 bits are dropped because they repeat with a
// short period in a generator whose modulus is a power of two. Every call advances the shared
// seed, so an added call changes all regions built after it.
int Rand(int n) {
  g_seed = g_seed * 1103515245u + 12345u;
  return (int)((g_seed >> 8) % (uint32_t)n);
}

// Ors four rectangles into an empty region, which the caller must delete. Left and top are at most
// 29 and sizes at most 15, so no right or bottom edge passes 44.
HRGN RandomRegion() {
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < 4; i++) {
    int x = Rand(30), y = Rand(30);
    HRGN p = CreateRectRgn(x, y, x + 1 + Rand(15), y + 1 + Rand(15));
    CombineRgn(r, r, p, RGN_OR);
    DeleteObject(p);
  }
  return r;
}

// The rectangle list is in canonical form: no overlaps, sorted by band, bands with equal tops
// and bottoms, no two touching rectangles in a band.
void ExpectCanonical(HRGN h) {
  // With a null buffer the call only gives the count, which sizes the vector for the second call.
  int n = GdiGetRgnRects(h, nullptr, 0);
  std::vector<RECT> rc(n);
  GdiGetRgnRects(h, rc.data(), n);
  for (int i = 0; i < n; i++) {
    EXPECT_LT(rc[i].left, rc[i].right);
    EXPECT_LT(rc[i].top, rc[i].bottom);
    if (i == 0) continue;
    const RECT &a = rc[i - 1], &b = rc[i];
    if (a.top == b.top) {
      EXPECT_EQ(a.bottom, b.bottom);
      // Strictly less: rectangles that touch, such as 0..5 and 5..9, should have been merged into
      // one.
      EXPECT_LT(a.right, b.left);
    } else {
      // Comparing with the previous rectangle alone is enough, since all rectangles of a band
      // share one bottom.
      EXPECT_GE(b.top, a.bottom);
    }
  }
}

TEST(Regions, CombineMatchesThePixelModel) {
  struct Mode { int mode; bool (*f)(bool, bool); };
  const Mode kModes[] = {
      {RGN_AND, [](bool a, bool b) { return a && b; }},
      {RGN_OR, [](bool a, bool b) { return a || b; }},
      {RGN_XOR, [](bool a, bool b) { return a != b; }},
      {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
      {RGN_COPY, [](bool a, bool) { return a; }},
  };
  for (int round = 0; round < 20; round++) {
    HRGN a = RandomRegion(), b = RandomRegion();
    for (const Mode& m : kModes) {
      SCOPED_TRACE(m.mode);
      HRGN r = CreateRectRgn(0, 0, 0, 0);
      int type = CombineRgn(r, a, b, m.mode);
      int count = 0;
      // The scan runs from -1 to 46, one pixel before and a few beyond the 0..43 that a random
      // region can cover, so stray area outside is caught too.
      for (int y = -1; y < 47; y++)
        for (int x = -1; x < 47; x++) {
          bool want = m.f(PtInRegion(a, x, y), PtInRegion(b, x, y));
          ASSERT_EQ(PtInRegion(r, x, y) != 0, want) << x << "," << y;
          count += want;
        }
      // The return type must follow from the result: no pixels is NULLREGION, exactly one
      // rectangle SIMPLEREGION, more than one COMPLEXREGION.
      EXPECT_EQ(type, count == 0 ? NULLREGION : GdiGetRgnRects(r, nullptr, 0) == 1 ? SIMPLEREGION : COMPLEXREGION);
      ExpectCanonical(r);
      DeleteObject(r);
    }
    // The same area gives the same list, whatever order built it.
    HRGN ab = CreateRectRgn(0, 0, 0, 0), ba = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(ab, a, b, RGN_OR);
    CombineRgn(ba, b, a, RGN_OR);
    EXPECT_TRUE(EqualRgn(ab, ba));
    DeleteObject(ab);
    DeleteObject(ba);
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST(Regions, BoxOffsetAndRectangleTests) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 5, 30, 8);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 10);
  // gap lies inside the bounding box 0..30 but between the two rectangles, so a test against the
  // box alone would fail here. touch shares just the pixel (9,9) with the first rectangle.
  RECT gap{12, 0, 18, 10}, touch{9, 9, 12, 12}, edge{10, 0, 20, 10};
  EXPECT_FALSE(RectInRegion(r, &gap));
  EXPECT_TRUE(RectInRegion(r, &touch));
  EXPECT_FALSE(RectInRegion(r, &edge));   // right edges are outside
  EXPECT_EQ(OffsetRgn(r, 5, -5), COMPLEXREGION);
  // The old corner pixel (0,0) moves to (5,-5), and x = 4 is now left of the region.
  EXPECT_TRUE(PtInRegion(r, 5, -5));
  EXPECT_FALSE(PtInRegion(r, 4, 0));
  // Inverted corners are put in order; an empty rectangle is an empty region.
  SetRectRgn(r, 10, 10, 0, 0);
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  SetRectRgn(r, 5, 5, 5, 9);
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  // RGN_OR needs both sources, and every mode needs an existing destination region.
  EXPECT_EQ(CombineRgn(r, a, 0, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(0, a, b, RGN_OR), ERROR);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(r);
}

TEST(Regions, Shapes) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  // Measured at pixel centres, (0,5) gives 0.95² + 0.1² = 0.91, inside the ellipse, while the
  // corner (0,0) gives 0.95² + 0.9² = 1.71, outside.
  EXPECT_TRUE(PtInRegion(e, 0, 5));
  EXPECT_TRUE(PtInRegion(e, 19, 4));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_FALSE(PtInRegion(e, 19, 9));
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 10);
  // A half turn about the centre must map the shape onto itself: (0,5) pairs with (19,4).
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(PtInRegion(e, x, y), PtInRegion(e, 19 - x, 9 - y));
  ExpectCanonical(e);

  HRGN rr = CreateRoundRectRgn(0, 0, 30, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_FALSE(PtInRegion(rr, 29, 19));
  EXPECT_TRUE(PtInRegion(rr, 15, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 10));
  EXPECT_TRUE(PtInRegion(rr, 29, 10));

  // The edges cross each other. Going right from (20,20), two edges are met, near x = 26 and at x
  // = 32, both running downward: an even count, so ALTERNATE leaves the middle empty, but a
  // winding of two, so WINDING fills it. From (20,8) only one edge is met, so that point is inside
  // in either mode.
  const POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 20, 20));
  EXPECT_TRUE(PtInRegion(wind, 20, 20));
  EXPECT_TRUE(PtInRegion(alt, 20, 8));
  const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 1, 1));
  EXPECT_FALSE(PtInRegion(t, 8, 8));
  // One point encloses nothing; the result is a null handle, so there is nothing to delete.
  EXPECT_EQ(CreatePolygonRgn(tri, 1, ALTERNATE), 0);
  for (HRGN h : {e, rr, alt, wind, t}) DeleteObject(h);
}

TEST(Regions, PaintingRegions) {
  Canvas c(20, 20);
  HRGN r = CreateRectRgn(2, 2, 12, 8);
  EXPECT_TRUE(FillRgn(c.hdc, r, (HBRUSH)GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 60);
  EXPECT_TRUE(InvertRgn(c.hdc, r));
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 0);
  // A frame two pixels wide and one high around the inside of the region.
  EXPECT_TRUE(FrameRgn(c.hdc, r, (HBRUSH)GetStockObject(BLACK_BRUSH), 2, 1));
  // The region is 10 by 6. Taking 2 off each side and 1 off top and bottom leaves 6 by 4
  // unpainted, so 36 pixels are black.
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 60 - 6 * 4);
  EXPECT_EQ(c.At(3, 4), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
  SelectObject(c.hdc, GetStockObject(GRAY_BRUSH));
  EXPECT_TRUE(PaintRgn(c.hdc, r));
  // PaintRgn uses the brush selected in the DC and covers the black frame as well, so all 60
  // pixels turn gray.
  EXPECT_EQ(c.Count(RGB(128, 128, 128)), 60);
  // Regions are in logical coordinates when painted.
  SetViewportOrg(c.hdc, 5, 5);
  FillRgn(c.hdc, r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // The origin shifts the region to 7..17 by 7..13, and (16,12) is its last pixel, outside the
  // area painted before.
  EXPECT_EQ(c.At(16, 12), RGB(0, 0, 0));
  DeleteObject(r);
}

TEST(Clipping, ClipRegionOnAMemoryDC) {
  Canvas c(20, 20);
  EXPECT_EQ(IntersectClipRect(c.hdc, 5, 5, 15, 15), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.hdc, 8, 8, 12, 12), COMPLEXREGION);
  PatBlt(c.hdc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 100 - 16);
  EXPECT_EQ(c.At(9, 9), RGB(255, 255, 255));
  RECT box;
  EXPECT_EQ(GetClipBox(c.hdc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.bottom, 15);
  EXPECT_TRUE(PtVisible(c.hdc, 5, 5));
  EXPECT_FALSE(PtVisible(c.hdc, 9, 9));
  // The clip region is a copy: deleting the region handle keeps it.
  HRGN r = CreateRectRgn(0, 0, 3, 3);
  EXPECT_EQ(SelectClipRgn(c.hdc, r), SIMPLEREGION);
  DeleteObject(r);
  PatBlt(c.hdc, 0, 0, 20, 20, BLACKNESS);
  // Nothing was erased in between: the 84 earlier pixels remain and the separate 3 by 3 corner
  // adds 9.
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 84 + 9);
  SelectClipRgn(c.hdc, 0);
  PatBlt(c.hdc, 0, 0, 20, 20, WHITENESS);
  EXPECT_EQ(c.Count(RGB(255, 255, 255)), 400);
  // Clip rectangles are logical: they follow the window origin.
  SetWindowOrg(c.hdc, 10, 0);
  IntersectClipRect(c.hdc, 10, 0, 12, 2);
  PatBlt(c.hdc, 0, 0, 40, 40, BLACKNESS);
  // Logical x 10..12 maps to device 0..2, so the clip is the 2 by 2 corner of the canvas.
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 4);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
}

TEST(Clipping, DisplayDCDrawsOnlyInVisibleAndClipRegions) {
  ASSERT_TRUE(GdiInitScreen(50, 40));
  GdiScreenInfo scr = GdiGetScreen();
  HDC hdc = GdiCreateDisplayDC(0);
  EXPECT_TRUE(GdiIsDisplayDC(hdc));
  GdiSetDCOrigin(hdc, 10, 5);
  // Visible: the window's client area less a sibling that covers its right half.
  HRGN vis = CreateRectRgn(10, 5, 40, 35), sib = CreateRectRgn(25, 0, 50, 40);
  CombineRgn(vis, vis, sib, RGN_DIFF);
  GdiSetDCVisRgn(hdc, vis);
  IntersectClipRect(hdc, 0, 10, 30, 30);   // DC coordinates: screen 10..40 x 15..35
  // With the DC origin at (10,5) this starts at screen (0,-5) and covers the whole screen, so only
  // the two regions limit what is drawn.
  PatBlt(hdc, -10, -10, 100, 100, WHITENESS);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 50; x++) {
      bool want = PtInRegion(vis, x, y) && x >= 10 && x < 40 && y >= 15 && y < 35;
      ASSERT_EQ(scr.pBits[y * 50 + x] == 0xFFFFFF, want) << x << "," << y;
    }
  RECT box;
  GetClipBox(hdc, &box);
  // On the screen the visible part 10..25 by 5..35 meets the clip 10..40 by 15..35 in 10..25 by
  // 15..35; subtracting the origin gives these DC coordinates.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(box.bottom, 30);
  // A new visible region takes effect at once; the clip region stays.
  GdiSetDCVisRgn(hdc, 0);
  // A colour that is neither black nor white shows which pixels the next PatBlt leaves alone.
  for (int i = 0; i < 50 * 40; i++) scr.pBits[i] = 0x123456;
  PatBlt(hdc, -10, -10, 100, 100, BLACKNESS);
  // Pixel (35,20) was hidden by the sibling and is now drawn, while (12,12) lies above the clip's
  // top at 15 and keeps its colour.
  EXPECT_EQ(scr.pBits[20 * 50 + 35], 0u);
  EXPECT_EQ(scr.pBits[12 * 50 + 12], 0x123456u);
  GdiDeleteDisplayDC(hdc);
  DeleteObject(vis);
  DeleteObject(sib);
}

}  // namespace
