// Raster operations, pens, brushes, shapes, block transfers and mapping, checked pixel by pixel
// against independent definitions (truth tables, hand-worked pixel positions).

#include <gtest/gtest.h>

#include <functional>

#include "platform/win/gdi/screen.h"
#include "tests/gdi/canvas.h"

namespace {

// Shared state of a linear congruential generator with a fixed start, so a run is repeatable. The
// sequence carries on from test to test: the colours one test sees depend on how many numbers were
// drawn before it, and a failure may show other values when that test runs alone.
uint32_t g_seed = 12345;
// The state wraps modulo 2^32 by unsigned arithmetic. The shift drops the low eight bits, which
// repeat with very short periods in such a generator, and leaves a 24-bit number, just enough for
// one colour.
uint32_t Rand() {
  g_seed = g_seed * 1103515245u + 12345u;
  return g_seed >> 8;
}
COLORREF RandColour() { return Rand() & 0xFFFFFF; }

// Fills a canvas with given colours, row by row.
void Load(Canvas& c, const std::vector<COLORREF>& px) {
  // Four bytes per pixel with no row padding, so px needs width * height entries and the canvas
  // must be a 32-bit one. A COLORREF keeps red in its low byte while the bitmap keeps blue there,
  // hence the swap: kRed, 0x0000FF, is stored as 0xFF0000.
  std::vector<BYTE> bits(px.size() * 4);
  for (size_t i = 0; i < px.size(); i++)
    SetDword(bits.data(), i * 4, (GetRValue(px[i]) << 16) | (GetGValue(px[i]) << 8) | GetBValue(px[i]));
  // Writes the bitmap's memory directly, so the DC's raster mode, clipping and mapping have no
  // effect on the loaded pixels.
  SetBitmapBits(c.hbm, (DWORD)bits.size(), bits.data());
}

// The result of a ternary operation from its definition: bit i of the code answers the inputs
// (P, S, D) with i = P*4 + S*2 + D, for each colour bit separately.
COLORREF Ternary(BYTE code, COLORREF p, COLORREF s, COLORREF d) {
  COLORREF r = 0;
  for (int bit = 0; bit < 24; bit++) {
    // With code 0xCC (binary 11001100) and P=0, S=1, D=0 the index is 2, and bit 2 of the code is
    // 1. The answer equals S for the other seven indexes too, so 0xCC is a plain source copy.
    int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    r |= (COLORREF)((code >> i) & 1) << bit;
  }
  return r;
}

TEST(Rop3, EveryCodeFollowsItsTruthTable) {
  // The canvas has the size of the 8x8 pattern, so one brush tile covers it exactly and pixel i of
  // the result meets pat[i], src[i] and dst[i] without any wrapping.
  const int W = 8, H = 8;
  std::vector<COLORREF> pat(W * H), src(W * H), dst(W * H);
  for (int i = 0; i < W * H; i++) {
    pat[i] = RandColour();
    src[i] = RandColour();
    dst[i] = RandColour();
  }
  // The first row holds every combination of all-zero and all-one inputs.
  for (int i = 0; i < 8; i++) {
    // The column number serves as the truth table index: column 5 is binary 101, so P and D are
    // all ones and S is all zeros. This covers all eight inputs whatever the random colours in the
    // other rows happen to be.
    pat[i] = (i & 4) ? 0xFFFFFF : 0;
    src[i] = (i & 2) ? 0xFFFFFF : 0;
    dst[i] = (i & 1) ? 0xFFFFFF : 0;
  }
  Canvas patBm(W, H), s(W, H), d(W, H);
  Load(patBm, pat);
  Load(s, src);
  // The pattern must be loaded into the bitmap before the brush is made from it.
  HBRUSH br = CreatePatternBrush(patBm.hbm);
  ASSERT_NE(br, 0);
  HBRUSH old = (HBRUSH)SelectObject(d.hdc, br);
  for (int code = 0; code < 256; code++) {
    // The previous operation has overwritten the destination, and D is an input here, so it is put
    // back for each code.
    Load(d, dst);
    // The operation index sits in bits 16 to 23. The low word stays zero, unlike in the named
    // constants, so the result has to follow from the index alone.
    ASSERT_TRUE(BitBlt(d.hdc, 0, 0, W, H, s.hdc, 0, 0, (DWORD)code << 16));
    std::vector<COLORREF> got = d.All();
    for (int i = 0; i < W * H; i++)
      ASSERT_EQ(got[i], Ternary((BYTE)code, pat[i], src[i], dst[i])) << "code " << code << " pixel " << i;
  }
  // A brush has to be out of the DC before it is deleted, so the old one goes back in first.
  SelectObject(d.hdc, old);
  DeleteObject(br);
}

TEST(Rop3, NamedCodesMeanWhatTheirNamesSay) {
  // The functions work on single bits, 0 or 1, in the order pattern, source, destination.
  struct Case { const char* name; DWORD rop; std::function<int(int, int, int)> f; };
  const Case kCases[] = {
      {"SRCCOPY", SRCCOPY, [](int, int s, int) { return s; }},
      {"SRCPAINT", SRCPAINT, [](int, int s, int d) { return s | d; }},
      {"SRCAND", SRCAND, [](int, int s, int d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](int, int s, int d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](int, int s, int d) { return s & (d ^ 1); }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](int, int s, int) { return !s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](int, int s, int d) { return !(s | d); }},
      {"MERGECOPY", MERGECOPY, [](int p, int s, int) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](int, int s, int d) { return (s ^ 1) | d; }},
      {"PATCOPY", PATCOPY, [](int p, int, int) { return p; }},
      {"PATPAINT", PATPAINT, [](int p, int s, int d) { return p | (s ^ 1) | d; }},
      {"PATINVERT", PATINVERT, [](int p, int, int d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](int, int, int d) { return !d; }},
      {"BLACKNESS", BLACKNESS, [](int, int, int) { return 0; }},
      {"WHITENESS", WHITENESS, [](int, int, int) { return 1; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int code = 0;
    // Builds the operation index by asking the function about all eight inputs, bit 2 of i being
    // P, bit 1 S and bit 0 D. For SRCAND the answer is 1 at i = 3 and i = 7, which gives 0x88, the
    // value expected in bits 16 to 23 of the constant.
    for (int i = 0; i < 8; i++) code |= (c.f((i >> 2) & 1, (i >> 1) & 1, i & 1) & 1) << i;
    EXPECT_EQ((c.rop >> 16) & 0xFF, (DWORD)code);
  }
}

TEST(Rop2, EveryModeOnPenAndDestination) {
  // The functions take the pen first and the destination second, as whole 32-bit values. A
  // complement therefore also sets the top byte, which is no part of a colour and is masked off in
  // the comparison below.
  struct Case { int mode; std::function<uint32_t(uint32_t, uint32_t)> f; };
  const Case kCases[] = {
      {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
      {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
      {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
      {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
      {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
      {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
      {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
      {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
      {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
      {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
      {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
      {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
      {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
      {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
      {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
      {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
  };
  const int W = 32;
  std::vector<COLORREF> dst(W);
  for (COLORREF& c : dst) c = RandColour();
  COLORREF pen = RandColour();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    Canvas cv(W, 1);
    Load(cv, dst);
    HPEN hp = CreatePen(PS_SOLID, 1, pen);
    HPEN old = (HPEN)SelectObject(cv.hdc, hp);
    // SetROP2 returns the mode it replaces, so this also checks that a new DC starts in
    // R2_COPYPEN.
    EXPECT_EQ(SetROP2(cv.hdc, c.mode), R2_COPYPEN);
    MoveTo(cv.hdc, 0, 0);
    // The end point is not drawn, so the line has to run to W to cover the last pixel, W - 1.
    LineTo(cv.hdc, W, 0);
    std::vector<COLORREF> got = cv.All();
    for (int x = 0; x < W; x++) ASSERT_EQ(got[x], c.f(pen, dst[x]) & 0xFFFFFF) << x;
    SelectObject(cv.hdc, old);
    DeleteObject(hp);
  }
}

// kGray is the colour of the stock GRAY_BRUSH, so fills made with that brush can be compared with
// it exactly.
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0),
               kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kGray = RGB(128, 128, 128);

TEST(Shapes, RectangleEdgesAndInterior) {
  Canvas c(16, 12);
  SelectObject(c.hdc, GetStockObject(GRAY_BRUSH));
  Rectangle(c.hdc, 2, 2, 10, 8);
  EXPECT_EQ(c.At(2, 2), kBlack);
  EXPECT_EQ(c.At(9, 7), kBlack);       // right and bottom edges at right-1, bottom-1
  EXPECT_EQ(c.At(10, 8), kWhite);
  EXPECT_EQ(c.At(10, 5), kWhite);
  EXPECT_EQ(c.At(5, 5), kGray);
  EXPECT_EQ(c.At(1, 1), kWhite);
  // The box is 8 wide and 6 high. Top and bottom rows give 8 pixels each, and the two sides add 4
  // each because the corners are already counted: 24 in all.
  EXPECT_EQ(c.Count(kBlack), 2 * 8 + 2 * 4);

  // Without a pen the filled area is one pixel smaller on the right and at the bottom.
  Canvas n(16, 12);
  SelectObject(n.hdc, GetStockObject(NULL_PEN));
  SelectObject(n.hdc, GetStockObject(BLACK_BRUSH));
  Rectangle(n.hdc, 2, 2, 10, 8);
  // The fill covers x from 2 to 8 and y from 2 to 6.
  EXPECT_EQ(n.Count(kBlack), 7 * 5);
  EXPECT_EQ(n.At(8, 6), kBlack);
  EXPECT_EQ(n.At(9, 7), kWhite);
}

// Compares where a 3-pixel pen puts its ink for the same rectangle: wholly within the box with
// PS_INSIDEFRAME, on both sides of the outline with PS_SOLID.
TEST(Shapes, WidePensInsideFrameAndCentred) {
  Canvas in(20, 20);
  HPEN p = CreatePen(PS_INSIDEFRAME, 3, kRed);
  SelectObject(in.hdc, p);
  SelectObject(in.hdc, GetStockObject(BLACK_BRUSH));
  Rectangle(in.hdc, 5, 5, 15, 15);
  EXPECT_EQ(in.At(4, 4), kWhite);
  EXPECT_EQ(in.At(5, 5), kRed);
  EXPECT_EQ(in.At(7, 7), kRed);
  EXPECT_EQ(in.At(14, 14), kRed);
  EXPECT_EQ(in.At(15, 15), kWhite);
  // The frame takes columns and rows 5 to 7, so 8 is the first one of the interior.
  EXPECT_EQ(in.At(8, 8), kBlack);
  // The box is 10x10. The frame leaves a 4x4 interior of 16 pixels, and frame and interior
  // together must fill the 100 exactly, with no gap between them and nothing outside.
  EXPECT_EQ(in.Count(kRed) + in.Count(kBlack), 100);
  // The stock pen replaces the created one so that DeleteObject does not meet a pen still selected
  // in a DC.
  SelectObject(in.hdc, GetStockObject(BLACK_PEN));
  DeleteObject(p);

  // A plain wide pen is centred on the outline, so it reaches outside the rectangle.
  Canvas c(20, 20);
  HPEN q = CreatePen(PS_SOLID, 3, kRed);
  SelectObject(c.hdc, q);
  SelectObject(c.hdc, GetStockObject(NULL_BRUSH));
  Rectangle(c.hdc, 5, 5, 15, 15);
  // The outline runs along column and row 5, so three pixels centred on it cover 4 to 6: (4, 4) is
  // inked and (3, 3) is not.
  EXPECT_EQ(c.At(4, 4), kRed);
  EXPECT_EQ(c.At(3, 3), kWhite);
  EXPECT_EQ(c.At(9, 9), kWhite);
  SelectObject(c.hdc, GetStockObject(BLACK_PEN));
  DeleteObject(q);
}

// Drawing with R2_NOT on white must touch each pixel once, so it equals drawing in black.
TEST(Shapes, XorPensTouchEachPixelOnce) {
  struct Case { const char* name; int width; std::function<void(HDC)> draw; };
  // As an open polyline these points give four segments that cross one another, so the wide pen
  // must merge the overlapping strokes before it inverts anything.
  const POINT star[5] = {{20, 2}, {30, 36}, {2, 14}, {38, 14}, {10, 36}};
  // Right-angled turns without crossings: each inner corner ends one segment and starts the next,
  // and must still be inverted once.
  const POINT zigzag[5] = {{2, 2}, {30, 2}, {30, 20}, {5, 20}, {5, 35}};
  const Case kCases[] = {
      {"rectangle", 1, [](HDC h) { Rectangle(h, 3, 3, 30, 20); }},
      {"wide rectangle", 5, [](HDC h) { Rectangle(h, 6, 6, 30, 25); }},
      {"ellipse", 1, [](HDC h) { Ellipse(h, 2, 3, 37, 30); }},
      {"wide ellipse", 4, [](HDC h) { Ellipse(h, 4, 4, 36, 30); }},
      {"round rect", 2, [](HDC h) { RoundRect(h, 2, 2, 36, 30, 12, 10); }},
      {"polyline", 1, [&](HDC h) { Polyline(h, zigzag, 5); }},
      {"wide polyline", 3, [&](HDC h) { Polyline(h, star, 5); }},
      {"pie", 1, [](HDC h) { Pie(h, 2, 2, 36, 36, 36, 19, 19, 2); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Canvas a(40, 40), b(40, 40);
    HPEN pa = CreatePen(PS_SOLID, c.width, kBlack), pb = CreatePen(PS_SOLID, c.width, kBlack);
    SelectObject(a.hdc, pa);
    SelectObject(b.hdc, pb);
    SelectObject(a.hdc, GetStockObject(NULL_BRUSH));
    SelectObject(b.hdc, GetStockObject(NULL_BRUSH));
    // Canvas b differs from a in this mode alone; both use equal pens and a hollow brush, so a
    // filled interior cannot hide a fault in the outline.
    SetROP2(b.hdc, R2_NOT);
    c.draw(a.hdc);
    c.draw(b.hdc);
    // Two blank canvases would compare equal as well, so this makes sure that something was drawn.
    EXPECT_GT(a.Count(kBlack), 10);
    EXPECT_EQ(a.All(), b.All());
    SelectObject(a.hdc, GetStockObject(BLACK_PEN));
    SelectObject(b.hdc, GetStockObject(BLACK_PEN));
    DeleteObject(pa);
    DeleteObject(pb);
  }
}

TEST(Shapes, EllipseIsSymmetricAndFillsItsBox) {
  Canvas c(24, 14);
  SelectObject(c.hdc, GetStockObject(BLACK_BRUSH));
  Ellipse(c.hdc, 0, 0, 24, 14);
  std::vector<COLORREF> px = c.All();
  // Counters of black pixels in the outermost rows and columns. Symmetry alone would also hold for
  // an ellipse that is too small, so the figure must reach all four sides of its box.
  int top = 0, bottom = 0, left = 0, right = 0;
  for (int y = 0; y < 14; y++)
    for (int x = 0; x < 24; x++) {
      COLORREF v = px[y * 24 + x];
      // Columns x and 23 - x are mirror images, as are rows y and 13 - y; with even sizes the axis
      // lies between two pixels.
      EXPECT_EQ(v, px[y * 24 + (23 - x)]) << x << "," << y;
      EXPECT_EQ(v, px[(13 - y) * 24 + x]) << x << "," << y;
      if (v == kBlack) {
        top += y == 0;
        bottom += y == 13;
        left += x == 0;
        right += x == 23;
      }
    }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_EQ(c.At(0, 0), kWhite);
}

TEST(Shapes, LinesExcludeTheirEndPointAndStyledPensDash) {
  Canvas c(30, 3);
  MoveTo(c.hdc, 2, 1);
  LineTo(c.hdc, 10, 1);
  EXPECT_EQ(c.At(2, 1), kBlack);
  EXPECT_EQ(c.At(9, 1), kBlack);
  EXPECT_EQ(c.At(10, 1), kWhite);
  // The current position moves to the end point although that pixel is not drawn, so a following
  // LineTo would start there and paint it once. The x coordinate is in the low word of the result.
  EXPECT_EQ(LOWORD(GetCurrentPosition(c.hdc)), 10);

  // Dots: three on, three off; the gaps take the background colour only when opaque.
  for (int mode : {TRANSPARENT, OPAQUE}) {
    Canvas d(24, 1);
    HPEN p = CreatePen(PS_DOT, 1, kRed);
    SelectObject(d.hdc, p);
    SetBkMode(d.hdc, mode);
    SetBkColor(d.hdc, kBlue);
    MoveTo(d.hdc, 0, 0);
    LineTo(d.hdc, 24, 0);
    for (int x = 0; x < 24; x++) {
      // x / 3 numbers the runs of three pixels and the even runs are inked: 0 to 2 on, 3 to 5 off,
      // 6 to 8 on. The 24 pixels hold four full periods.
      bool on = (x / 3) % 2 == 0;
      EXPECT_EQ(d.At(x, 0), on ? kRed : mode == OPAQUE ? kBlue : kWhite) << x;
    }
    SelectObject(d.hdc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
}

TEST(Shapes, ArcsRunCounterClockwiseBetweenTheRadials) {
  // From the right-hand radial to the top one: the upper right quarter only.
  Canvas c(21, 21);
  // After the box come the start radial through (21, 10), to the right, and the end radial through
  // (10, 0), upwards.
  Arc(c.hdc, 0, 0, 21, 21, 21, 10, 10, 0);
  // Starts inside out, so the first black pixel sets all four sides. Right and bottom are
  // exclusive, as usual for a RECT.
  RECT ink{21, 21, -1, -1};
  std::vector<COLORREF> px = c.All();
  for (int y = 0; y < 21; y++)
    for (int x = 0; x < 21; x++)
      if (px[y * 21 + x] == kBlack) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  // The centre is near (10, 10). The left and bottom limits leave a pixel of play for rounding at
  // the radials, while top and right must be met exactly; these two also fail if no arc was drawn.
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.bottom, 12);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, 21);
  // The other way round it is the other three quarters.
  Canvas d(21, 21);
  Arc(d.hdc, 0, 0, 21, 21, 10, 0, 21, 10);
  EXPECT_EQ(d.At(0, 10), kBlack);
  EXPECT_EQ(d.At(10, 20), kBlack);
  // Three quarters should have about three times the ink of one; asking for more than twice leaves
  // room for rounding at the ends.
  EXPECT_GT(d.Count(kBlack), 2 * c.Count(kBlack));
  // A chord is filled with the brush between the arc and its closing line.
  Canvas h(21, 21);
  SelectObject(h.hdc, GetStockObject(GRAY_BRUSH));
  // Counter-clockwise from the right-hand radial to the left-hand one passes over the top, so the
  // filled half is the upper one.
  Chord(h.hdc, 0, 0, 21, 21, 21, 10, 0, 10);
  EXPECT_EQ(h.At(10, 5), kGray);
  EXPECT_EQ(h.At(10, 15), kWhite);
}

TEST(Shapes, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
  Canvas c(20, 20);
  SelectObject(c.hdc, GetStockObject(NULL_BRUSH));
  Rectangle(c.hdc, 2, 2, 12, 12);
  SelectObject(c.hdc, GetStockObject(GRAY_BRUSH));
  // The last argument is the border colour here: the fill spreads over everything that is not
  // black. The frame covers 2 to 11, which leaves 8x8 pixels inside.
  EXPECT_TRUE(FloodFill(c.hdc, 5, 5, kBlack));
  EXPECT_EQ(c.Count(RGB(128, 128, 128)), 8 * 8);
  EXPECT_EQ(c.At(15, 15), kWhite);
  // Surface mode fills the white area around the frame, up to the canvas edge.
  SelectObject(c.hdc, GetStockObject(BLACK_BRUSH));
  // With FLOODFILLSURFACE the colour names what is replaced, not what stops the fill. The grey
  // interior is no longer white and lies behind the frame, so its 64 pixels survive.
  EXPECT_TRUE(ExtFloodFill(c.hdc, 15, 15, kWhite, FLOODFILLSURFACE));
  EXPECT_EQ(c.Count(kWhite), 0);
  EXPECT_EQ(c.Count(RGB(128, 128, 128)), 64);
  // A start point outside the canvas has nothing to fill and is reported as a failure.
  EXPECT_FALSE(FloodFill(c.hdc, 50, 50, kBlack));
}

TEST(Shapes, PolygonFillModes) {
  // A pentagram: its centre is inside with WINDING and outside with ALTERNATE.
  const POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(41, 40);
    // No outline is drawn, so the sampled pixels show the fill rule and nothing else.
    SelectObject(c.hdc, GetStockObject(NULL_PEN));
    SelectObject(c.hdc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(c.hdc, mode);
    Polygon(c.hdc, star, 5);
    // The outline goes round the centre twice in the same direction. Twice is not zero, so WINDING
    // fills it; a ray from there crosses an even number of edges, so ALTERNATE does not.
    EXPECT_EQ(c.At(20, 20), mode == WINDING ? kBlack : kWhite);
    // A point in the upper tip is enclosed once and is inside by both rules.
    EXPECT_EQ(c.At(20, 8), kBlack);
  }
}

TEST(Brushes, HatchesAndBackgroundMode) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas c(16, 16);
    HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, kRed), v = CreateHatchBrush(HS_VERTICAL, kGreen);
    SetBkMode(c.hdc, mode);
    SetBkColor(c.hdc, kBlue);
    RECT rc{0, 0, 16, 16};
    FillRect(c.hdc, &rc, h);
    int redRows = 0;
    for (int y = 0; y < 16; y++) {
      COLORREF first = c.At(0, y);
      // A horizontal hatch must give rows of a single colour, so the first pixel can stand for the
      // row.
      for (int x = 1; x < 16; x++) ASSERT_EQ(c.At(x, y), first);
      redRows += first == kRed;
      EXPECT_TRUE(first == kRed || first == (mode == OPAQUE ? kBlue : kWhite));
    }
    // Hatches repeat every 8 pixels, so 16 rows contain two lines. Which rows they are is left
    // open.
    EXPECT_EQ(redRows, 2);
    FillRect(c.hdc, &rc, v);
    int greenCols = 0;
    // This fill goes over the red one, and in transparent mode the gaps still show it, so the test
    // counts green pixels along one row instead of checking the colours between them.
    for (int x = 0; x < 16; x++) greenCols += c.At(x, 5) == kGreen;
    EXPECT_EQ(greenCols, 2);
    DeleteObject(h);
    DeleteObject(v);
  }
}

TEST(Brushes, MonoPatternTakesTextAndBackgroundColoursAndFollowsTheOrigin) {
  // Rows of a monochrome bitmap are padded to 16 bits, so 8 rows of 8 pixels take 16 bytes, and
  // the first byte of each pair holds the pixels. The highest bit is the leftmost pixel, so 0x7F
  // clears x = 0.
  BYTE bits[16];
  for (int i = 0; i < 16; i++) bits[i] = 0xFF;   // white everywhere ...
  bits[0] = 0x7F;                                 // ... but black at (0, 0)
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH br = CreatePatternBrush(bm);
  Canvas c(16, 16);
  SetTextColor(c.hdc, kRed);
  SetBkColor(c.hdc, kGreen);
  RECT rc{0, 0, 16, 16};
  FillRect(c.hdc, &rc, br);
  // The 16x16 area holds 2x2 tiles with one black pixel each, drawn in the text colour.
  EXPECT_EQ(c.Count(kRed), 4);
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(8, 8), kRed);
  EXPECT_EQ(c.At(1, 0), kGreen);
  SetBrushOrg(c.hdc, 3, 2);
  // A brush that has been used may keep its old alignment; unrealizing it makes GDI align it to
  // the new origin at its next use.
  UnrealizeObject(br);
  FillRect(c.hdc, &rc, br);
  EXPECT_EQ(c.At(3, 2), kRed);
  // With the origin at (3, 2) this pixel falls on (5, 6) of the tile, which is a white bit and so
  // takes the background colour.
  EXPECT_EQ(c.At(0, 0), kGreen);
  DeleteObject(br);
  DeleteObject(bm);
}

TEST(Blits, MonoAndColourConversions) {
  // Mono -> colour: white bits take the destination's background colour, black its text colour.
  Canvas m(4, 1, true);
  SetPixel(m.hdc, 1, 0, kBlack);
  SetPixel(m.hdc, 3, 0, kBlack);
  Canvas c(4, 1);
  SetTextColor(c.hdc, kRed);
  SetBkColor(c.hdc, kBlue);
  // No colour of the source canvas plays a part: both colours set above belong to the destination
  // DC.
  BitBlt(c.hdc, 0, 0, 4, 1, m.hdc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.All(), (std::vector<COLORREF>{kBlue, kRed, kBlue, kRed}));

  // Colour -> mono: the source's background colour becomes white, all else black.
  Canvas src(4, 1);
  SetPixel(src.hdc, 0, 0, kGreen);
  SetPixel(src.hdc, 1, 0, kRed);
  SetPixel(src.hdc, 2, 0, kGreen);
  SetPixel(src.hdc, 3, 0, kWhite);
  // Set on the source DC, since that is the one whose background colour decides this direction.
  SetBkColor(src.hdc, kGreen);
  Canvas dst(4, 1, true);
  BitBlt(dst.hdc, 0, 0, 4, 1, src.hdc, 0, 0, SRCCOPY);
  // The match is by equality with the background colour, not by brightness: the white pixel at x =
  // 3 differs from green and becomes black.
  EXPECT_EQ(dst.All(), (std::vector<COLORREF>{kWhite, kBlack, kWhite, kBlack}));

  // Drawing colours on a mono bitmap picks the nearer of black and white.
  Canvas m2(2, 1, true, kBlack);
  SetPixel(m2.hdc, 0, 0, RGB(200, 200, 200));
  SetPixel(m2.hdc, 1, 0, RGB(60, 60, 60));
  EXPECT_EQ(m2.All(), (std::vector<COLORREF>{kWhite, kBlack}));
}

TEST(Blits, StretchAndMirror) {
  Canvas s(2, 2);
  Load(s, {kRed, kGreen, kBlue, kBlack});
  Canvas d(4, 4);
  StretchBlt(d.hdc, 0, 0, 4, 4, s.hdc, 0, 0, 2, 2, SRCCOPY);
  // Each source pixel becomes a 2x2 block, so the samples at (1, 1), (2, 1), (1, 2) and (3, 3)
  // fall into four different blocks.
  EXPECT_EQ(d.At(1, 1), kRed);
  EXPECT_EQ(d.At(2, 1), kGreen);
  EXPECT_EQ(d.At(1, 2), kBlue);
  EXPECT_EQ(d.At(3, 3), kBlack);
  // A negative destination width mirrors.
  Canvas m(2, 2);
  // The width of -2 runs leftwards from x = 1 and covers columns 1 and 0, so the first source
  // column lands in column 1.
  StretchBlt(m.hdc, 1, 0, -2, 2, s.hdc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(m.All(), (std::vector<COLORREF>{kGreen, kRed, kBlack, kBlue}));
}

TEST(Screen, OverlappingScreenBlitsMoveBitsExactly) {
  ASSERT_TRUE(GdiInitScreen(40, 30));
  HDC hdc = GdiCreateDisplayDC(0);
  // This is a copy: pBits goes on pointing at the screen's pixels, but the serial in it does not
  // move, so the test asks GdiGetScreen again whenever it needs the current one.
  GdiScreenInfo scr = GdiGetScreen();
  // Source and destination overlap. Moving down and right needs a copy that starts from the far
  // end, moving up and left one that starts from the near end; a fixed order would read pixels it
  // had already overwritten in one of the two cases.
  for (int dir : {1, -1}) {
    for (int i = 0; i < 40 * 30; i++) scr.pBits[i] = Rand() & 0xFFFFFF;
    std::vector<uint32_t> before(scr.pBits, scr.pBits + 40 * 30);
    int dx = 3 * dir, dy = 2 * dir;
    uint32_t serial = GdiGetScreen().serial;
    BitBlt(hdc, 5 + dx, 5 + dy, 20, 15, hdc, 5, 5, SRCCOPY);
    EXPECT_GT(GdiGetScreen().serial, serial);
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) {
        // The destination is the 20x15 source box at (5, 5) shifted by (dx, dy). Pixels outside it
        // must keep their old values, including the part of the source that is not covered.
        bool moved = x >= 5 + dx && x < 25 + dx && y >= 5 + dy && y < 20 + dy;
        uint32_t want = moved ? before[(y - dy) * 40 + (x - dx)] : before[y * 40 + x];
        ASSERT_EQ(scr.pBits[y * 40 + x], want) << x << "," << y << " dir " << dir;
      }
  }
  // The scroll helper moves bits only where its clip region allows.
  for (int i = 0; i < 40 * 30; i++) scr.pBits[i] = (uint32_t)i;
  RECT move{0, 0, 10, 10};
  HRGN clip = CreateRectRgn(0, 0, 40, 8);
  // Moves the box five pixels to the right, with rows 8 and 9 shut out by the clip region. Pixel
  // (7, 2) then holds what was at (2, 2), while (7, 9) keeps its own index.
  GdiScrollScreenRect(&move, 5, 0, clip);
  DeleteObject(clip);
  EXPECT_EQ(scr.pBits[2 * 40 + 7], (uint32_t)(2 * 40 + 2));
  EXPECT_EQ(scr.pBits[9 * 40 + 7], (uint32_t)(9 * 40 + 7));
  // Nothing drawn through an empty visible region: the serial stays.
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  GdiSetDCVisRgn(hdc, none);
  DeleteObject(none);
  uint32_t serial = GdiGetScreen().serial;
  // The call covers the whole screen, so the empty region alone must keep the serial from
  // changing.
  PatBlt(hdc, 0, 0, 40, 30, BLACKNESS);
  EXPECT_EQ(GdiGetScreen().serial, serial);
  GdiDeleteDisplayDC(hdc);
}

TEST(Mapping, OriginsMoveDrawingAndConvertPoints) {
  Canvas c(20, 20);
  SetViewportOrg(c.hdc, 5, 4);
  SetWindowOrg(c.hdc, 2, 1);
  // Device = logical - window origin + viewport origin: x is 2 - 2 + 5 = 5 and y is 1 - 1 + 4 = 4.
  // In the same way (10, 12) becomes (13, 15) below, and DPtoLP must undo it.
  SetPixel(c.hdc, 2, 1, kRed);
  EXPECT_EQ(c.At(5, 4), kRed);
  POINT p[2] = {{2, 1}, {10, 12}};
  LPtoDP(c.hdc, p, 2);
  EXPECT_EQ(p[0].x, 5);
  EXPECT_EQ(p[0].y, 4);
  EXPECT_EQ(p[1].x, 13);
  EXPECT_EQ(p[1].y, 15);
  DPtoLP(c.hdc, p, 2);
  EXPECT_EQ(p[1].x, 10);
  EXPECT_EQ(p[1].y, 12);
  EXPECT_EQ(GetWindowOrg(c.hdc), MAKEPOINT(2, 1));

  // Anisotropic: two device pixels per logical unit.
  Canvas s(20, 20);
  // The mode comes first, because extents have no effect in the default MM_TEXT mode.
  SetMapMode(s.hdc, MM_ANISOTROPIC);
  SetWindowExt(s.hdc, 10, 10);
  SetViewportExt(s.hdc, 20, 20);
  SelectObject(s.hdc, GetStockObject(NULL_PEN));
  SelectObject(s.hdc, GetStockObject(BLACK_BRUSH));
  RECT rc{1, 1, 5, 5};
  FillRect(s.hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // Logical 1 to 5 maps to device 2 to 10 with the end excluded, which is 8x8 pixels. Scaling the
  // size but not the position would give the same count, so the corners are sampled as well.
  EXPECT_EQ(s.Count(kBlack), 64);
  EXPECT_EQ(s.At(2, 2), kBlack);
  EXPECT_EQ(s.At(10, 10), kWhite);
}

TEST(DCs, SaveAndRestoreState) {
  Canvas c(10, 10);
  // SaveDC returns the depth of the stack after the push, so the first save on a new DC is level
  // 1. Passing that number to RestoreDC later brings back the state from before any change.
  int level = SaveDC(c.hdc);
  EXPECT_EQ(level, 1);
  SetTextColor(c.hdc, kRed);
  HPEN p = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(c.hdc, p);
  IntersectClipRect(c.hdc, 0, 0, 2, 2);
  EXPECT_EQ(SaveDC(c.hdc), 2);
  SetTextColor(c.hdc, kBlue);
  // A negative level counts back from the top: -1 undoes the latest save, whose text colour was
  // red.
  EXPECT_TRUE(RestoreDC(c.hdc, -1));
  EXPECT_EQ(GetTextColor(c.hdc), kRed);
  // The pen is still selected in the saved state, so it cannot be deleted yet.
  EXPECT_TRUE(RestoreDC(c.hdc, level));
  EXPECT_EQ(GetTextColor(c.hdc), kBlack);
  EXPECT_EQ(GetCurrentObject(c.hdc, OBJ_PEN), GetStockObject(BLACK_PEN));
  RECT box;
  // The narrow clip was set after the first save, so the box must be the full canvas again.
  EXPECT_EQ(GetClipBox(c.hdc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  // Restoring a level also removes it from the stack, so level 1 cannot be used a second time.
  EXPECT_FALSE(RestoreDC(c.hdc, 1));
  // With the stock pen back in the DC and no saved state holding this one, the deletion must
  // succeed.
  EXPECT_TRUE(DeleteObject(p));
}

TEST(Pixels, SetAndGetWithClipping) {
  Canvas c(10, 10);
  EXPECT_EQ(SetPixel(c.hdc, 3, 3, kRed), kRed);
  EXPECT_EQ(GetPixel(c.hdc, 3, 3), kRed);
  // Valid columns are 0 to 9, so x = 10 is the first one outside.
  EXPECT_EQ(GetPixel(c.hdc, 10, 3), CLR_INVALID);
  IntersectClipRect(c.hdc, 0, 0, 2, 2);
  // The pixel lies on the canvas but outside the clip region, so the call must report failure and
  // leave it as it was.
  EXPECT_EQ(SetPixel(c.hdc, 5, 5, kRed), CLR_INVALID);
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(GetPixel(c.hdc, 0, 0), kWhite);
}

TEST(Rects, FrameInvertAndFocus) {
  Canvas c(12, 12);
  RECT rc{2, 2, 8, 6};
  FrameRect(c.hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // The box is 6 wide and 4 high: two full rows of 6 and two sides of 2 more pixels, 16 in all.
  EXPECT_EQ(c.Count(kBlack), 2 * 6 + 2 * 2);
  InvertRect(c.hdc, &rc);
  // Inversion turns the black frame white and the white 4x2 interior black, so 8 black pixels
  // remain.
  EXPECT_EQ(c.Count(kBlack), 2 * 4);
  // A focus rectangle drawn twice leaves no trace.
  std::vector<COLORREF> before = c.All();
  RECT f{1, 1, 11, 9};
  DrawFocusRect(c.hdc, &f);
  // Without this, a DrawFocusRect that draws nothing would pass the comparison after the second
  // call.
  EXPECT_NE(c.All(), before);
  DrawFocusRect(c.hdc, &f);
  EXPECT_EQ(c.All(), before);
}

}  // namespace
