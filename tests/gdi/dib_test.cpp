// The DIB forms pictures and bitmap resources come in: RLE8 and RLE4 compressed bits, the 12-byte
// core header with its RGBTRIPLE colour table, and the layout of packed DIBs (where the bits
// start), through every call that reads a DIB.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win/kernel/kernel.h"
#include "tests/gdi/canvas.h"

namespace {

// Colour index i of the test tables: distinct from each other and from the white canvas, so
// that a pixel read back names the index it came from.
COLORREF IndexColour(int i) { return RGB(i * 7, 100, 200 - i); }
int IndexOf(COLORREF cr) {
  if (GetGValue(cr) != 100 || GetRValue(cr) % 7 || 200 - GetBValue(cr) != GetRValue(cr) / 7) return -1;
  return GetRValue(cr) / 7;
}

// An info header with a colour table of IndexColour entries (biClrUsed the count).
std::vector<BYTE> InfoHeader(int cx, int cy, int bpp, DWORD compression, DWORD sizeImage,
                             int colours) {
  std::vector<BYTE> d(40 + colours * 4, 0);
  SetDword(d.data(), 0, 40);
  SetDword(d.data(), 4, (DWORD)cx);
  SetDword(d.data(), 8, (DWORD)cy);
  SetWord(d.data(), 12, 1);
  SetWord(d.data(), 14, (WORD)bpp);
  SetDword(d.data(), 16, compression);
  SetDword(d.data(), 20, sizeImage);
  SetDword(d.data(), 32, (DWORD)colours);
  for (int i = 0; i < colours; i++) {
    COLORREF c = IndexColour(i);
    d[40 + i * 4] = GetBValue(c);
    d[41 + i * 4] = GetGValue(c);
    d[42 + i * 4] = GetRValue(c);
  }
  return d;
}

// Reads a canvas back as rows of index digits, one character a pixel ('0'-'9', 'a'-'z'; '?' for
// a foreign colour), bottom row first as a DIB stores them.
std::vector<std::string> IndexRows(const Canvas& c) {
  std::vector<COLORREF> px = c.All();
  std::vector<std::string> rows;
  for (int y = c.cy - 1; y >= 0; y--) {
    std::string r;
    for (int x = 0; x < c.cx; x++) {
      int i = IndexOf(px[(size_t)y * c.cx + x]);
      r += i < 0 ? '?' : i < 10 ? (char)('0' + i) : (char)('a' + i - 10);
    }
    rows.push_back(r);
  }
  return rows;
}

struct RleCase {
  const char* name;
  int cx, cy;
  std::vector<BYTE> stream;
  std::vector<std::string> rows;   // bottom up
};

void CheckRle(DWORD compression, const RleCase& k) {
  SCOPED_TRACE(k.name);
  int bpp = compression == BI_RLE8 ? 8 : 4;
  std::vector<BYTE> bmi = InfoHeader(k.cx, k.cy, bpp, compression, (DWORD)k.stream.size(), 36);
  // The stream is copied to a block of its exact size, so that a read past it is caught by
  // the memory checkers.
  std::vector<BYTE> bits(k.stream);
  const BITMAPINFO* pbmi = (const BITMAPINFO*)bmi.data();
  {
    Canvas c(k.cx, k.cy);
    EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, k.cx, k.cy, 0, 0, k.cx, k.cy, bits.data(), pbmi,
                            DIB_RGB_COLORS, SRCCOPY), k.cy);
    EXPECT_EQ(IndexRows(c), k.rows) << "StretchDIBits";
  }
  {
    // The same picture uncompressed draws the same pixels.
    std::vector<BYTE> plain = InfoHeader(k.cx, k.cy, bpp, BI_RGB, 0, 36);
    int stride = ((k.cx * bpp + 31) / 32) * 4;
    std::vector<BYTE> rows((size_t)stride * k.cy, 0);
    for (int y = 0; y < k.cy; y++)
      for (int x = 0; x < k.cx; x++) {
        char ch = k.rows[y][x];
        int v = ch <= '9' ? ch - '0' : ch - 'a' + 10;
        if (bpp == 8) rows[(size_t)y * stride + x] = (BYTE)v;
        else rows[(size_t)y * stride + x / 2] |= (BYTE)(v << (x % 2 ? 0 : 4));
      }
    Canvas c(k.cx, k.cy);
    StretchDIBits(c.hdc, 0, 0, k.cx, k.cy, 0, 0, k.cx, k.cy, rows.data(), (BITMAPINFO*)plain.data(),
                  DIB_RGB_COLORS, SRCCOPY);
    Canvas r(k.cx, k.cy);
    StretchDIBits(r.hdc, 0, 0, k.cx, k.cy, 0, 0, k.cx, k.cy, bits.data(), pbmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(r.All(), c.All()) << "against BI_RGB";
  }
  {
    Canvas c(k.cx, k.cy);
    EXPECT_EQ(SetDIBitsToDevice(c.hdc, 0, 0, k.cx, k.cy, 0, 0, 0, k.cy, bits.data(), pbmi,
                                DIB_RGB_COLORS), k.cy);
    EXPECT_EQ(IndexRows(c), k.rows) << "SetDIBitsToDevice";
  }
  {
    Canvas c(k.cx, k.cy);
    HBITMAP hbm = CreateDIBitmap(c.hdc, (const BITMAPINFOHEADER*)bmi.data(), CBM_INIT, bits.data(),
                                 pbmi, DIB_RGB_COLORS);
    ASSERT_NE(hbm, 0);
    HDC mem = CreateCompatibleDC(c.hdc);
    HBITMAP old = (HBITMAP)SelectObject(mem, hbm);
    BitBlt(c.hdc, 0, 0, k.cx, k.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hbm);
    EXPECT_EQ(IndexRows(c), k.rows) << "CreateDIBitmap";
  }
}

TEST(RleDibs, EightBitStreams) {
  const RleCase kCases[] = {
      {"encoded runs", 4, 2, {3, 1, 1, 2, 0, 0, 4, 5, 0, 1}, {"1112", "5555"}},
      {"a byte value above 15 is kept", 4, 1, {2, 35, 2, 20, 0, 1}, {"zzkk"}},
      {"absolute run of odd length is padded", 4, 2, {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 2, 6, 0, 1},
       {"1234", "6600"}},
      {"absolute run of even length", 4, 2, {0, 4, 7, 8, 9, 10, 0, 0, 1, 3, 0, 1}, {"789a", "3000"}},
      {"delta skips pixels, which stay 0", 4, 2, {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {"1000", "0003"}},
      {"end of bitmap early", 4, 2, {2, 5, 0, 1, 4, 9}, {"5500", "0000"}},
      {"no end of bitmap at all", 4, 2, {4, 1, 0, 0, 4, 2}, {"1111", "2222"}},
      {"stream ends inside a pair", 4, 2, {4, 1, 0, 0, 2}, {"1111", "0000"}},
      {"stream ends inside an absolute run", 4, 2, {1, 4, 0, 5, 1, 2}, {"4120", "0000"}},
      {"stream ends inside a delta", 4, 2, {1, 4, 0, 2, 1}, {"4000", "0000"}},
      {"run past the line is cut, not wrapped", 4, 2, {6, 1, 1, 2, 0, 0, 1, 3, 0, 1},
       {"1111", "3000"}},
      {"absolute run past the line", 3, 2, {1, 1, 0, 5, 2, 3, 4, 5, 6, 0, 0, 0, 1, 7, 0, 1},
       {"123", "700"}},
      {"delta past the line drops the rest of it", 4, 2, {1, 1, 0, 2, 9, 0, 2, 2, 0, 0, 1, 3, 0, 1},
       {"1000", "3000"}},
      {"delta past the top", 4, 2, {1, 1, 0, 2, 0, 5, 4, 2, 0, 1}, {"1000", "0000"}},
      {"lines past the top", 4, 2, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 0, 1}, {"1111", "2222"}},
  };
  for (const RleCase& k : kCases) CheckRle(BI_RLE8, k);
}

TEST(RleDibs, FourBitStreams) {
  const RleCase kCases[] = {
      {"a run alternates the two nibbles", 5, 2, {5, 0x12, 0, 0, 3, 0x34, 0, 1},
       {"12121", "34300"}},
      {"absolute run of three pixels, two bytes", 5, 1, {0, 3, 0x12, 0x30, 2, 0x77, 0, 1},
       {"12377"}},
      {"absolute run of five pixels, padded", 5, 2,
       {0, 5, 0x12, 0x34, 0x50, 0x00, 0, 0, 1, 0x60, 0, 1}, {"12345", "60000"}},
      {"absolute run starting at an odd pixel", 5, 1, {1, 0x90, 0, 4, 0xab, 0xcd, 0, 1},
       {"9abcd"}},
      {"delta, then a run cut at the line end", 5, 2, {1, 0x10, 0, 2, 3, 1, 2, 0x89, 0, 1},
       {"10000", "00008"}},
      {"run past the line", 5, 2, {7, 0x12, 0, 0, 1, 0x30, 0, 1}, {"12121", "30000"}},
      {"stream ends inside an absolute run", 5, 1, {0, 6, 0x12}, {"12000"}},
      {"odd stream length", 5, 1, {2, 0x45, 0}, {"45000"}},
  };
  for (const RleCase& k : kCases) CheckRle(BI_RLE4, k);
}

TEST(RleDibs, SetDIBitsTakesScansOfTheWholePicture) {
  // A compressed stream codes the picture from its bottom line; SetDIBits with a first scan and
  // a count sets those scans of it only.
  std::vector<BYTE> stream = {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1};
  std::vector<BYTE> bmi = InfoHeader(2, 3, 8, BI_RLE8, (DWORD)stream.size(), 16);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP hbm = CreateCompatibleBitmap(ic, 2, 3);
  EXPECT_EQ(SetDIBits(ic, hbm, 1, 1, stream.data(), (const BITMAPINFO*)bmi.data(), DIB_RGB_COLORS), 1);
  Canvas c(2, 3);
  HDC mem = CreateCompatibleDC(ic);
  HBITMAP old = (HBITMAP)SelectObject(mem, hbm);
  BitBlt(c.hdc, 0, 0, 2, 3, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(0, 1), IndexColour(2));   // scan 1 is the middle row
  EXPECT_EQ(c.At(1, 0), RGB(0, 0, 0));     // the others are untouched
  EXPECT_EQ(c.At(1, 2), RGB(0, 0, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(hbm);
  DeleteDC(ic);
}

TEST(RleDibs, WhereCompressedBitsAreRefused) {
  std::vector<BYTE> stream = {4, 1, 0, 1};
  std::vector<BYTE> rle = InfoHeader(4, 1, 8, BI_RLE8, 4, 16);
  std::vector<BYTE> packed = rle;
  packed.insert(packed.end(), stream.begin(), stream.end());
  // A packed compressed DIB is as long as its header, table and stream.
  EXPECT_EQ(GdiDibSize(packed.data()), 40u + 64 + 4);
  // Pattern brushes take uncompressed bits only, and GetDIBits writes them only.
  EXPECT_EQ(CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS), 0);
  Canvas c(4, 1);
  std::vector<BYTE> info = InfoHeader(4, 1, 8, BI_RLE8, 0, 256);
  std::vector<BYTE> out(256, 0);
  EXPECT_EQ(GetDIBits(c.hdc, c.hbm, 0, 1, out.data(), (BITMAPINFO*)info.data(), DIB_RGB_COLORS), 0);
  SetDword(info.data(), 16, BI_RGB);
  EXPECT_EQ(GetDIBits(c.hdc, c.hbm, 0, 1, out.data(), (BITMAPINFO*)info.data(), DIB_RGB_COLORS), 1);

  struct Case { const char* name; int bpp; DWORD compression; DWORD sizeImage; int cy; };
  const Case kCases[] = {
      {"RLE8 with 4 bits", 4, BI_RLE8, 4, 1},
      {"RLE4 with 8 bits", 8, BI_RLE4, 4, 1},
      {"RLE8 with 24 bits", 24, BI_RLE8, 4, 1},
      {"no stream length", 8, BI_RLE8, 0, 1},
      {"absurd stream length", 8, BI_RLE8, 0xFFFFFFF0u, 1},
      {"top-down compressed", 8, BI_RLE8, 4, -1},
      {"unknown compression", 8, 3, 4, 1},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<BYTE> bad = InfoHeader(4, k.cy, k.bpp, k.compression, k.sizeImage, 16);
    bad.insert(bad.end(), 64, 0);
    EXPECT_EQ(GdiDibSize(bad.data()), 0u);
    EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, 4, 1, 0, 0, 4, 1, stream.data(), (BITMAPINFO*)bad.data(),
                            DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(SetDIBitsToDevice(c.hdc, 0, 0, 4, 1, 0, 0, 0, 1, stream.data(),
                                (BITMAPINFO*)bad.data(), DIB_RGB_COLORS), 0);
  }
  EXPECT_EQ(c.Count(RGB(255, 255, 255)), 4);
}

// The same picture as a packed DIB in either header form: a colour table of the picture's colours
// (RGBTRIPLE after a core header, RGBQUAD after an info header) or 24-bit pixels, rows bottom-up.
std::vector<BYTE> PictureDib(bool core, int bpp, int cx, int cy, const std::vector<COLORREF>& topDown) {
  std::vector<COLORREF> table;
  if (bpp <= 8) {
    for (COLORREF c : topDown)
      if (std::find(table.begin(), table.end(), c) == table.end()) table.push_back(c);
    table.resize((size_t)1 << bpp, RGB(1, 2, 3));
  }
  int entry = core ? 3 : 4;
  std::vector<BYTE> d(core ? 12 : 40, 0);
  SetDword(d.data(), 0, (DWORD)d.size());
  if (core) {
    SetWord(d.data(), 4, (WORD)cx);
    SetWord(d.data(), 6, (WORD)cy);
    SetWord(d.data(), 8, 1);
    SetWord(d.data(), 10, (WORD)bpp);
  } else {
    std::vector<BYTE> h = InfoHeader(cx, cy, bpp, BI_RGB, 0, 0);
    std::copy(h.begin(), h.end(), d.begin());
  }
  for (COLORREF c : table) {
    BYTE e[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    d.insert(d.end(), e, e + entry);
  }
  int stride = ((cx * bpp + 31) / 32) * 4;
  for (int y = cy - 1; y >= 0; y--) {
    std::vector<BYTE> row(stride, 0);
    for (int x = 0; x < cx; x++) {
      COLORREF c = topDown[(size_t)y * cx + x];
      int i = (int)(std::find(table.begin(), table.end(), c) - table.begin());
      switch (bpp) {
        case 1: row[x / 8] |= (BYTE)(i << (7 - x % 8)); break;
        case 4: row[x / 2] |= (BYTE)(i << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = (BYTE)i; break;
        case 24: row[x * 3] = GetBValue(c); row[x * 3 + 1] = GetGValue(c); row[x * 3 + 2] = GetRValue(c); break;
      }
    }
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

// What a pattern brush made from a packed DIB paints over cx x cy pixels (empty if refused).
std::vector<COLORREF> PatternOf(const BYTE* packed, int cx, int cy) {
  HBRUSH br = CreateDIBPatternBrushPt(packed, DIB_RGB_COLORS);
  if (!br) return {};
  Canvas c(cx, cy);
  HBRUSH old = (HBRUSH)SelectObject(c.hdc, br);
  PatBlt(c.hdc, 0, 0, cx, cy, PATCOPY);
  SelectObject(c.hdc, old);
  DeleteObject(br);
  return c.All();
}

TEST(CoreDibs, EveryBitCountReadsLikeTheInfoForm) {
  const COLORREF r = RGB(255, 0, 0), g = RGB(0, 160, 0), b = RGB(0, 0, 255), w = RGB(255, 255, 255),
                 k = RGB(0, 0, 0), y = RGB(250, 240, 10);
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE("bits " + std::to_string(bpp));
    // 3 x 2, top row first; two colours only for the 1-bit form.
    std::vector<COLORREF> pic = bpp == 1 ? std::vector<COLORREF>{k, w, w, w, k, k}
                                         : std::vector<COLORREF>{r, g, b, w, k, y};
    std::vector<BYTE> core = PictureDib(true, bpp, 3, 2, pic);
    std::vector<BYTE> info = PictureDib(false, bpp, 3, 2, pic);
    DWORD table = bpp <= 8 ? (1u << bpp) : 0;
    ASSERT_EQ(GdiDibHeaderSize(core.data()), 12 + 3 * table);
    ASSERT_EQ(GdiDibSize(core.data()), (DWORD)core.size());
    ASSERT_EQ(GdiDibHeaderSize(info.data()), 40 + 4 * table);
    for (const std::vector<BYTE>* dib : {&core, &info}) {
      SCOPED_TRACE(dib == &core ? "core" : "info");
      const BYTE* bits = dib->data() + GdiDibHeaderSize(dib->data());
      const BITMAPINFO* pbmi = (const BITMAPINFO*)dib->data();
      Canvas c(3, 2, false, RGB(9, 9, 9));
      EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, 3, 2, 0, 0, 3, 2, bits, pbmi, DIB_RGB_COLORS, SRCCOPY), 2);
      EXPECT_EQ(c.All(), pic);
      HBITMAP hbm = CreateDIBitmap(c.hdc, (const BITMAPINFOHEADER*)pbmi, CBM_INIT, bits, pbmi,
                                   DIB_RGB_COLORS);
      ASSERT_NE(hbm, 0);
      BITMAP bm;
      GetObject(hbm, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, 3);
      EXPECT_EQ(bm.bmHeight, 2);
      DeleteObject(hbm);
      // A packed DIB's bits follow its own kind of table.
      EXPECT_EQ(PatternOf(dib->data(), 3, 2), pic);
    }
  }
}

TEST(CoreDibs, HeadersRefused) {
  std::vector<BYTE> good = PictureDib(true, 8, 3, 2, {0, 0, 0, 0, 0, 0});
  struct Case { const char* name; size_t off; WORD value; };
  const Case kCases[] = {
      {"16 bits", 10, 16},
      {"32 bits", 10, 32},
      {"zero width", 4, 0},
      {"height is unsigned, so never top-down", 6, 0xFFFF},
  };
  Canvas c(3, 2);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<BYTE> bad = good;
    SetWord(bad.data(), k.off, k.value);
    EXPECT_EQ(GdiDibSize(bad.data()), 0u);
    EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, 3, 2, 0, 0, 3, 2, bad.data() + 12 + 768,
                            (BITMAPINFO*)bad.data(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(CreateDIBPatternBrushPt(bad.data(), DIB_RGB_COLORS), 0);
  }
  EXPECT_EQ(c.Count(RGB(255, 255, 255)), 6);
}

TEST(PackedDibs, TheBitsFollowBiClrUsedEntries) {
  struct Case { const char* name; int bpp; DWORD clrUsed; DWORD header; };
  const Case kCases[] = {
      {"4 bits, full table", 4, 0, 40 + 64},
      {"4 bits, 2 entries", 4, 2, 40 + 8},
      {"4 bits, more entries than values", 4, 20, 40 + 80},
      {"24 bits, no table", 24, 0, 40},
      {"24 bits with a table for palette devices", 24, 3, 40 + 12},
      {"absurd count", 8, 100000, 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<BYTE> d = InfoHeader(2, 1, k.bpp, BI_RGB, 0, 0);
    SetDword(d.data(), 32, k.clrUsed);
    EXPECT_EQ(GdiDibHeaderSize(d.data()), k.header);
  }
  // A 24-bit pattern whose bits come after a 3-entry table.
  std::vector<BYTE> d = InfoHeader(1, 1, 24, BI_RGB, 0, 3);
  d.insert(d.end(), {0x30, 0x20, 0x10, 0});
  EXPECT_EQ(PatternOf(d.data(), 2, 2), std::vector<COLORREF>(4, RGB(0x10, 0x20, 0x30)));
}

}  // namespace
