// Fonts and text: pinned metrics of the mapped faces, the face map, extents with character
// extra and justification, EnumFonts, TextOut alignment and background, ExtTextOut options,
// DrawText formats and GrayString.

#include <gtest/gtest.h>

#include <string>

#include "tests/gdi/canvas.h"

namespace {

// Measures text through information contexts and draws it on white canvases, then compares the
// reported sizes with the pixels that appear. Font selects a font into a DC for the length of a
// scope, and Ink turns a drawn canvas into a bounding box. Most expected values are computed from
// the metrics or extents of the same font, so only the first metrics test pins absolute numbers
// for a named face. Where two canvases are compared, both use the same face and height, since
// otherwise their pixels could not be related.
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0),
               kBlue = RGB(0, 0, 255);

// Converts points to pixels at 96 per inch; adding 36, half of 72, rounds to nearest before the
// division truncates. For 10 points, 996 / 72 gives 13, so the result is -13. The minus sign asks
// CreateFont for a character height without internal leading instead of a cell height.
int PointsToHeight(int pt) { return -(pt * 96 + 36) / 72; }

// Creates a font and keeps it selected until the end of the scope. The destructor puts the
// previous font back before deleting its own, because a font should not be deleted while selected.
// Two of these on one DC nest: the later one remembers the earlier one's font and is destroyed
// first.
struct Font {
  HDC hdc;
  HFONT h, old;
  Font(HDC dc, const char* face, int height, int weight = 0, BYTE underline = 0, BYTE pitch = 0)
      : hdc(dc) {
    h = CreateFont(height, 0, 0, 0, weight, 0, underline, 0, ANSI_CHARSET, 0, 0, 0, pitch, face);
    old = (HFONT)SelectObject(hdc, h);
  }
  ~Font() {
    SelectObject(hdc, old);
    DeleteObject(h);
  }
};

// The bounding box of pixels that are not white.
RECT Ink(const Canvas& c) {
  // Starts as an inside-out box, so the first inked pixel sets all four sides. A blank canvas
  // returns it unchanged, with right and bottom at -1. Right and bottom are exclusive: one pixel
  // at (3,4) gives 3, 4, 4, 5. Any colour but white counts, including an opaque text background.
  RECT rc{c.cx, c.cy, -1, -1};
  std::vector<COLORREF> px = c.All();
  for (int y = 0; y < c.cy; y++)
    for (int x = 0; x < c.cx; x++)
      if (px[(size_t)y * c.cx + x] != kWhite) {
        rc.left = std::min(rc.left, x);
        rc.top = std::min(rc.top, y);
        rc.right = std::max(rc.right, x + 1);
        rc.bottom = std::max(rc.bottom, y + 1);
      }
  return rc;
}

TEST(Fonts, LiberationSansMetricsAreStable) {
  struct Case { int pt, height, ascent, descent, intLead, extLead, ave, extent; };
  const Case kCases[] = {
      {8, 12, 10, 2, 1, 0, 5, 57},
      {10, 15, 12, 3, 2, 0, 6, 71},
      {12, 18, 15, 3, 2, 1, 7, 84},
  };
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pt);
    Font f(ic, "Arial", PointsToHeight(c.pt));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(ic, &tm));
    EXPECT_EQ(tm.tmHeight, c.height);
    EXPECT_EQ(tm.tmAscent, c.ascent);
    EXPECT_EQ(tm.tmDescent, c.descent);
    EXPECT_EQ(tm.tmInternalLeading, c.intLead);
    EXPECT_EQ(tm.tmExternalLeading, c.extLead);
    EXPECT_EQ(tm.tmAveCharWidth, c.ave);
    // Cell height less internal leading must be the height asked for: at 8 points, 12 - 1 = 11.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -PointsToHeight(c.pt));
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);   // set: variable pitch
    EXPECT_EQ(LOWORD(GetTextExtent(ic, "Hello, World", 12)), c.extent);
    EXPECT_EQ(HIWORD(GetTextExtent(ic, "Hello, World", 12)), c.height);
  }
  // The system font: bold sans, 16 pixels high, 7 wide on average.
  TEXTMETRIC tm;
  // The loop's Font objects are gone by now, so this measures the font the DC had at the start.
  GetTextMetrics(ic, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  DeleteDC(ic);
}

TEST(Fonts, FaceMapAndFaceNames) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // Gives a fingerprint of height, average width and one extent, plus the face name the DC
  // reports. Equal fingerprints are taken to mean that two names map to the same font. The font is
  // selected for this one call only.
  auto metrics = [&](const char* face, BYTE pitch = 0) {
    Font f(ic, face, -13, 0, 0, pitch);
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    char name[LF_FACESIZE];
    GetTextFace(ic, sizeof name, name);
    return std::make_pair(std::to_string(tm.tmHeight) + "/" + std::to_string(tm.tmAveCharWidth) + "/" +
                              std::to_string(LOWORD(GetTextExtent(ic, "Wide words", 10))),
                          std::string(name));
  };
  // A known alias borrows another face's metrics but reports its own name, in the listed spelling
  // even when asked for as "helv". An unknown name reports the substitute's name, chosen by the
  // family or pitch bits, and an empty name gives Arial.
  struct Case { const char* face; BYTE pitch; const char* sameAs; const char* name; };
  const Case kCases[] = {
      {"helv", 0, "Arial", "Helv"},
      {"MS Sans Serif", 0, "Arial", "MS Sans Serif"},
      {"Tms Rmn", 0, "Times New Roman", "Tms Rmn"},
      {"Courier", 0, "Courier New", "Courier"},
      {"No Such Face", FF_ROMAN, "Times New Roman", "Times New Roman"},
      {"No Such Face", FIXED_PITCH, "Courier New", "Courier New"},
      {"", 0, "Arial", "Arial"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    auto got = metrics(c.face, c.pitch);
    EXPECT_EQ(got.first, metrics(c.sameAs).first);
    EXPECT_EQ(got.second, c.name);
  }
  // Guards the table above: if every face gave the same fingerprint, its comparisons would prove
  // nothing.
  EXPECT_NE(metrics("Arial").first, metrics("Courier New").first);
  // A fixed-pitch face gives every character the same advance.
  Font f(ic, "Courier", -13);
  EXPECT_EQ(LOWORD(GetTextExtent(ic, "iiii", 4)), LOWORD(GetTextExtent(ic, "WWWW", 4)));
  // A positive height is the cell height.
  Font g(ic, "Arial", 20);
  TEXTMETRIC tm;
  GetTextMetrics(ic, &tm);
  EXPECT_EQ(tm.tmHeight, 20);
  DeleteDC(ic);
}

TEST(Fonts, ExtentsWithExtraSpacing) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  Font f(ic, "Arial", -13);
  SIZE base;
  ASSERT_TRUE(GetTextExtentPoint(ic, "a b c", 5, &base));
  EXPECT_EQ(GetTextExtent(ic, "a b c", 5), MAKELONG((WORD)base.cx, (WORD)base.cy));
  SetTextCharacterExtra(ic, 2);
  // The extra is added after each of the five characters, the last included: 5 * 2 = 10.
  EXPECT_EQ(LOWORD(GetTextExtent(ic, "a b c", 5)), base.cx + 10);
  SetTextCharacterExtra(ic, 0);
  SetTextJustification(ic, 11, 2);
  // Eleven pixels do not divide evenly over two spaces, yet the total must grow by exactly 11, so
  // the remainder may not be lost.
  EXPECT_EQ(LOWORD(GetTextExtent(ic, "a b c", 5)), base.cx + 11);
  // Justification stays in force on the DC until reset, and would otherwise still apply to the
  // measurements below.
  SetTextJustification(ic, 0, 0);
  int w[3];
  // The range includes both ends, so 'a' to 'c' fills three entries; a reversed range is refused.
  ASSERT_TRUE(GetCharWidth(ic, 'a', 'c', w));
  SIZE a;
  GetTextExtentPoint(ic, "a", 1, &a);
  EXPECT_EQ(w[0], a.cx);
  EXPECT_FALSE(GetCharWidth(ic, 'c', 'a', w));
  DeleteDC(ic);
}

// EnumFonts callback: lp carries the vector that receives the names. A nonzero return asks for the
// next face; the hundredth returns 0, which bounds a runaway enumeration. The LOGFONT height is
// expected as the positive cell height, equal to tmHeight.
int CollectFaces(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM lp) {
  auto* v = (std::vector<std::string>*)lp;
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  EXPECT_EQ(lf->lfHeight, tm->tmHeight);
  v->push_back(lf->lfFaceName);
  return v->size() < 100;
}

// Returns 0 on its first call, which must end the enumeration and become the result of EnumFonts.
int StopAtOnce(const LOGFONT*, const TEXTMETRIC*, int, LPARAM lp) {
  ++*(int*)lp;
  return 0;
}

TEST(Fonts, EnumFonts) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<std::string> all, one, none;
  EXPECT_NE(EnumFonts(ic, nullptr, CollectFaces, (LPARAM)&all), 0);
  for (const char* face : {"Arial", "Courier", "Helv", "MS Sans Serif", "System", "Times New Roman", "Tms Rmn"})
    EXPECT_NE(std::find(all.begin(), all.end(), face), all.end()) << face;
  EnumFonts(ic, "courier", CollectFaces, (LPARAM)&one);
  // Comparing the whole vector checks that the name matches in any case and that the callback ran
  // just once.
  EXPECT_EQ(one, std::vector<std::string>{"Courier"});
  // With no matching face the callback never runs and the result is 1, unlike the 0 of a callback
  // that stops.
  EXPECT_EQ(EnumFonts(ic, "Nope", CollectFaces, (LPARAM)&none), 1);
  EXPECT_TRUE(none.empty());
  int calls = 0;
  EXPECT_EQ(EnumFonts(ic, nullptr, StopAtOnce, (LPARAM)&calls), 0);
  EXPECT_EQ(calls, 1);
  DeleteDC(ic);
}

TEST(Text, TextOutAlignmentAndBackground) {
  Canvas c(120, 40);
  Font f(c.hdc, "Arial", -16);
  TEXTMETRIC tm;
  GetTextMetrics(c.hdc, &tm);
  SIZE sz;
  GetTextExtentPoint(c.hdc, "Hello", 5, &sz);
  // Opaque: the whole cell takes the background colour.
  SetBkColor(c.hdc, kBlue);
  SetTextColor(c.hdc, kRed);
  TextOut(c.hdc, 10, 5, "Hello", 5);
  RECT ink = Ink(c);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 10 + sz.cx);
  EXPECT_EQ(ink.bottom, 5 + tm.tmHeight);
  EXPECT_GT(c.Count(kRed), 20);
  // Every pixel of the cell is either text or background colour, so the two counts add up to its
  // area; smoothed edges in mixed colours would break the sum.
  EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), sz.cx * tm.tmHeight);

  // Transparent, right-aligned on the baseline.
  Canvas t(120, 40);
  Font g(t.hdc, "Arial", -16);
  SetBkMode(t.hdc, TRANSPARENT);
  SetTextAlign(t.hdc, TA_RIGHT | TA_BASELINE);
  TextOut(t.hdc, 100, 30, "Hello", 5);
  ink = Ink(t);
  EXPECT_LE(ink.right, 100);
  // The last glyph may leave up to two empty columns before its right edge, so the ink need not
  // reach x = 100 exactly.
  EXPECT_GE(ink.right, 98);
  EXPECT_LE(ink.bottom, 31);       // nothing below the baseline in "Hello" but its last row
  EXPECT_GE(ink.top, 30 - tm.tmAscent);
  EXPECT_EQ(t.Count(kBlue), 0);

  // The current position moves by the width of the text.
  SetTextAlign(t.hdc, TA_UPDATECP);
  MoveTo(t.hdc, 3, 2);
  TextOut(t.hdc, 50, 50, "Hello", 5);
  EXPECT_EQ(GetCurrentPosition(t.hdc), MAKEPOINT(3 + sz.cx, 2));
}

TEST(Text, ExtTextOutOptions) {
  Canvas c(100, 30);
  Font f(c.hdc, "Arial", -16);
  SetBkMode(c.hdc, TRANSPARENT);
  SetBkColor(c.hdc, kBlue);
  RECT rc{20, 0, 40, 30};
  // The text starts at x = 10, left of the rectangle, and runs past its right side, so clipping
  // shows on both. ETO_OPAQUE fills the rectangle with the background colour even though the mode
  // is TRANSPARENT.
  ExtTextOut(c.hdc, 10, 5, ETO_CLIPPED | ETO_OPAQUE, &rc, "MMMMMM", 6, nullptr);
  RECT ink = Ink(c);
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_GT(c.Count(kBlack), 20);
  EXPECT_EQ(c.Count(kBlue) + c.Count(kBlack), 20 * 30);

  // Explicit advances.
  Canvas d(100, 30);
  Font g(d.hdc, "Arial", -16);
  // Each entry is the distance to the next character's origin, so the second "I" starts at x = 40
  // whatever the glyph's own width.
  const int dx[2] = {40, 40};
  ExtTextOut(d.hdc, 0, 0, 0, nullptr, "II", 2, dx);
  std::vector<int> cols;
  for (int x = 0; x < 100; x++) {
    bool any = false;
    for (int y = 0; y < 30; y++) any |= d.At(x, y) != kWhite;
    // Collects the last column of each run of inked columns: a gap starts a new entry, a
    // neighbouring column moves the current one on. Ink in columns 2, 3, 42 and 43 would leave 3
    // and 43.
    if (any && (cols.empty() || cols.back() != x - 1)) cols.push_back(x);
    else if (any) cols.back() = x;
  }
  ASSERT_EQ(cols.size(), 2u);
  Canvas e(100, 30);
  Font h(e.hdc, "Arial", -16);
  TextOut(e.hdc, 0, 0, "I", 1);
  // Ink's right side is exclusive, so 1 is taken off to get the last column of a lone "I"; the
  // second letter must end exactly 40 columns later.
  EXPECT_EQ(Ink(e).right - 1 + 40, cols[1]);
}

TEST(Text, UnderlinedFontDrawsALineAcrossTheText) {
  Canvas c(80, 30);
  Font f(c.hdc, "Arial", -16, 0, 1);
  SetBkMode(c.hdc, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(c.hdc, &tm);
  EXPECT_TRUE(tm.tmUnderlined);
  TextOut(c.hdc, 0, 0, "a c", 3);
  SIZE sz;
  GetTextExtentPoint(c.hdc, "a c", 3, &sz);
  bool found = false;
  // Only rows below the baseline are searched. "a c" has no descenders, and its space must be
  // underlined too, so a row counts only if it is black over the full extent.
  for (int y = tm.tmAscent; y < tm.tmHeight && !found; y++) {
    int n = 0;
    for (int x = 0; x < sz.cx; x++) n += c.At(x, y) == kBlack;
    found = n == sz.cx;
  }
  EXPECT_TRUE(found);
}

TEST(Text, DrawTextMeasures) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  Font f(ic, "Arial", -13);
  TEXTMETRIC tm;
  GetTextMetrics(ic, &tm);
  auto ext = [&](const char* s) { return (int)LOWORD(GetTextExtent(ic, s, (int)strlen(s))); };
  const int H = tm.tmHeight, A = tm.tmAveCharWidth;
  // width is the space offered; wantW and wantH are the size DrawText should report. The width
  // shrinks to the widest line, or grows for a word that cannot be broken, as when 16 letters are
  // offered 10 pixels. With expanded tabs, the default stop is 8 average characters.
  struct Case { const char* name; const char* text; UINT fmt; int width; int wantW; int wantH; };
  const Case kCases[] = {
      {"single line", "Hello world", DT_SINGLELINE, 500, ext("Hello world"), H},
      {"prefix removed", "&File", 0, 500, ext("File"), H},
      {"double ampersand", "A&&B", 0, 500, ext("A&B"), H},
      {"no prefix", "A&B", DT_NOPREFIX, 500, ext("A&B"), H},
      {"line feed", "one\ntwo", 0, 500, ext("one"), 2 * H},
      {"cr lf once", "one\r\ntwo", 0, 500, ext("one"), 2 * H},
      {"single line keeps one line", "one\ntwo", DT_SINGLELINE, 500, ext("one\ntwo"), H},
      {"word break", "alpha beta gamma", DT_WORDBREAK, ext("alpha beta") + 1, ext("alpha beta"), 2 * H},
      {"long word not split", "abcdefghijklmnop", DT_WORDBREAK, 10, ext("abcdefghijklmnop"), H},
      {"expand tabs", "a\tb", DT_EXPANDTABS, 500, 8 * A + ext("b"), H},
      {"tab unexpanded", "a\tb", 0, 500, ext("a\tb"), H},
      {"external leading", "x\ny", DT_EXTERNALLEADING, 500, ext("x"), 2 * (H + tm.tmExternalLeading)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts with zero height, so the bottom must come from the call; an origin away from 0, 0
    // shows that left and top are kept.
    RECT rc{10, 20, 10 + c.width, 20};
    // DT_CALCRECT only measures and updates the rectangle, so an information context is enough.
    // The length -1 means the text ends at its null character.
    int h = DrawText(ic, c.text, -1, &rc, c.fmt | DT_CALCRECT);
    EXPECT_EQ(h, c.wantH);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 20);
    EXPECT_EQ(rc.right - rc.left, c.wantW);
    EXPECT_EQ(rc.bottom - rc.top, c.wantH);
  }
  DeleteDC(ic);
}

TEST(Text, DrawTextPlacesAndClips) {
  // cx and cy are indexes into wantX and wantY below: 0 for left or top, 1 for the middle, 2 for
  // right or bottom.
  struct Case { const char* name; UINT fmt; int cx, cy; };   // where the ink box centre lies
  const Case kCases[] = {
      {"centre", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 1, 1},
      {"right bottom", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 2, 2},
      {"left top", DT_SINGLELINE, 0, 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Canvas c(200, 100);
    Font f(c.hdc, "Arial", -16);
    RECT rc{20, 10, 180, 90};
    DrawText(c.hdc, "Xx", -1, &rc, k.fmt);
    RECT ink = Ink(c);
    int mx = (ink.left + ink.right) / 2, my = (ink.top + ink.bottom) / 2;
    // Derived from the rectangle 20..180 by 10..90: its middle is 100, 50, and the outer positions
    // lie 10 pixels in from each side, roughly half the size of the short text.
    int wantX[3] = {30, 100, 170}, wantY[3] = {20, 50, 80};
    EXPECT_NEAR(mx, wantX[k.cx], 10) << ink.left << "-" << ink.right;
    EXPECT_NEAR(my, wantY[k.cy], 10) << ink.top << "-" << ink.bottom;
  }
  // Clipped to the rectangle unless DT_NOCLIP.
  for (UINT noclip : {0u, (UINT)DT_NOCLIP}) {
    Canvas c(200, 40);
    Font f(c.hdc, "Arial", -16);
    RECT rc{10, 5, 30, 30};
    // Six wide letters overrun the 20 pixel rectangle by far, so the ink ends beyond x = 40 unless
    // it is cut at 30.
    DrawText(c.hdc, "WWWWWW", -1, &rc, DT_SINGLELINE | noclip);
    RECT ink = Ink(c);
    if (noclip)
      EXPECT_GT(ink.right, 40);
    else
      EXPECT_LE(ink.right, 30);
  }
  // DT_TABSTOP: the high byte is the number of characters per tab stop.
  Canvas t1(200, 30), t2(200, 30);
  Font f1(t1.hdc, "Arial", -16), f2(t2.hdc, "Arial", -16);
  RECT wide{0, 0, 200, 30};
  DrawText(t1.hdc, "\tb", -1, &wide, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
  TEXTMETRIC tt;
  GetTextMetrics(t2.hdc, &tt);
  // The tab should land three average characters in, so plain text drawn there must match the
  // other canvas pixel for pixel.
  TextOut(t2.hdc, 3 * tt.tmAveCharWidth, 0, "b", 1);
  EXPECT_EQ(t1.All(), t2.All());
  // The prefix character is underlined: a full row under "F" and none under "ile".
  Canvas u(100, 30);
  Font f(u.hdc, "Arial", -16);
  RECT rc{0, 0, 100, 30};
  DrawText(u.hdc, "&File", -1, &rc, DT_SINGLELINE);
  TEXTMETRIC tm;
  GetTextMetrics(u.hdc, &tm);
  int fw = LOWORD(GetTextExtent(u.hdc, "F", 1));
  int best = 0;
  // "F" has no ink below the baseline, so a black row as wide as the letter can only be the
  // underline.
  for (int y = tm.tmAscent; y < tm.tmHeight; y++) {
    int n = 0;
    for (int x = 0; x < fw; x++) n += u.At(x, y) == kBlack;
    best = std::max(best, n);
  }
  EXPECT_EQ(best, fw);
}

TEST(Text, TabbedTextOutAndGrayString) {
  Canvas c(200, 30);
  Font f(c.hdc, "Arial", -13);
  const int stops[2] = {50, 120};
  LONG r = TabbedTextOut(c.hdc, 0, 0, "a\tb\tc", -1, 2, stops, 0);
  // "c" begins at the second stop, 120, and the result ends after it. The widths of "a" and "b" do
  // not matter because each ends before the next stop.
  EXPECT_EQ(LOWORD(r), 120 + LOWORD(GetTextExtent(c.hdc, "c", 1)));
  EXPECT_EQ(GetTabbedTextExtent(c.hdc, "a\tb\tc", 5, 2, stops), (DWORD)r);
  // One stop: a fixed interval.
  const int every[1] = {30};
  // Two tabs at an interval of 30 put "x" at 60.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.hdc, "\t\tx", 3, 1, every)), 60 + LOWORD(GetTextExtent(c.hdc, "x", 1)));

  Canvas a(100, 30), b(100, 30);
  Font fa(a.hdc, "Arial", -20), fb(b.hdc, "Arial", -20);
  SetBkMode(a.hdc, TRANSPARENT);
  TextOut(a.hdc, 0, 0, "Gray", 4);
  // With no output callback the LPARAM is taken as the text itself, and zero width and height let
  // the call measure it.
  EXPECT_TRUE(GrayString(b.hdc, (HBRUSH)GetStockObject(GRAY_BRUSH), nullptr, (LPARAM) "Gray", 4, 0, 0, 0, 0));
  int full = a.Count(kBlack), gray = b.Count(RGB(128, 128, 128));
  // Graying drops about half of the glyph's pixels, but how many depends on how the glyph meets
  // the pattern, hence a range: 300 solid pixels would allow 101 to 199. No black may remain,
  // since the brush replaces the text colour.
  EXPECT_GT(gray, full / 3);
  EXPECT_LT(gray, 2 * full / 3);
  EXPECT_EQ(b.Count(kBlack), 0);
}

}  // namespace
