// Pictures: bitmap images in both header forms and the faults their headers can carry, the
// palettes, drawing in the three fits, transparency, the cached device bitmap, icons and cursors
// with the entry that suits the display, the content record, the picture kind of file names,
// picture windows (hit test by region, clicks) and picture buttons (layout, strips), and the
// palette an owner chooses on a 256-colour display.
#include <string>
#include <vector>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/realize.h"
#include "platform/win/gdi/gdi.h"
#include "tests/fed/fed_fixture.h"

namespace {

typedef std::vector<BYTE> Bytes;
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
               kBlue = RGB(0, 0, 255), kMagenta = RGB(255, 0, 255), kGreen = RGB(0, 255, 0);

void Put(Bytes& b, size_t at, DWORD v, int n) {
  if (b.size() < at + n) b.resize(at + n);
  for (int i = 0; i < n; i++) b[at + i] = (BYTE)(v >> (8 * i));
}

// A BMP image: rows bottom-up, each padded to 4 bytes; pixel(x, y) gives an index (bits <= 8)
// or a COLORREF (24 bits). The 12-byte header writes RGBTRIPLEs.
Bytes Bmp(int w, int h, int bits, const std::vector<COLORREF>& palette, COLORREF (*pixel)(int, int),
          bool core = false, bool fileHeader = true) {
  Bytes info;
  if (core) {
    Put(info, 0, 12, 4);
    Put(info, 4, w, 2);
    Put(info, 6, h, 2);
    Put(info, 8, 1, 2);
    Put(info, 10, bits, 2);
  } else {
    Put(info, 0, 40, 4);
    Put(info, 4, w, 4);
    Put(info, 8, h, 4);
    Put(info, 12, 1, 2);
    Put(info, 14, bits, 2);
    Put(info, 32, (DWORD)palette.size(), 4);
    Put(info, 36, 0, 4);
  }
  for (COLORREF c : palette) {
    info.push_back(GetBValue(c));
    info.push_back(GetGValue(c));
    info.push_back(GetRValue(c));
    if (!core) info.push_back(0);
  }
  int stride = (w * bits + 31) / 32 * 4;
  Bytes rows((size_t)stride * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      BYTE* row = rows.data() + (size_t)stride * (h - 1 - y);
      COLORREF v = pixel(x, y);
      if (bits == 24) {
        row[3 * x] = GetBValue(v);
        row[3 * x + 1] = GetGValue(v);
        row[3 * x + 2] = GetRValue(v);
      } else {
        int bit = x * bits;
        row[bit / 8] |= (BYTE)(v << (8 - bits - bit % 8));
      }
    }
  Bytes out;
  if (fileHeader) {
    out = {'B', 'M'};
    Put(out, 2, (DWORD)(14 + info.size() + rows.size()), 4);
    Put(out, 6, 0, 4);
    Put(out, 10, (DWORD)(14 + info.size()), 4);
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

COLORREF Checker(int x, int y) { return (x + y) % 2; }
COLORREF LeftRed(int x, int) { return x == 0 ? kRed : kBlue; }

// A white memory canvas of the screen's format.
struct Canvas {
  HDC dc;
  HBITMAP bm, old;
  Canvas(int w = 40, int h = 30) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bm = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    old = (HBITMAP)SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
};

class Pictures : public FedTest {};

TEST_F(Pictures, HeaderRulesCompleteBothHeaderForms) {
  // A 24-bit picture: no colour table, a 256-entry colour cube.
  Bytes b24 = Bmp(3, 2, 24, {}, LeftRed);
  HPICDIB pic = PicDibFromImage(b24.data(), (DWORD)b24.size());
  ASSERT_NE(pic, 0);
  BITMAPINFOHEADER h;
  ASSERT_TRUE(PicDibGetHeader(pic, &h));
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(PicColorCount(&h), 0u);
  HPALETTE cube = PicDibPalette(pic);
  ASSERT_NE(cube, 0);
  PALETTEENTRY e[256];
  EXPECT_EQ(GetPaletteEntries(cube, 0, 256, e), 256u);
  EXPECT_EQ(e[9].peRed, 32);    // red fastest: 1 * 32
  EXPECT_EQ(e[9].peGreen, 32);  // then green: 1 * 32
  EXPECT_EQ(e[64 * 3].peBlue, 192);
  PicDibFree(pic);

  // The 12-byte header becomes a 40-byte one with RGBQUADs and the colour count.
  std::vector<COLORREF> table(16, kGreen);
  table[0] = kBlack, table[1] = kRed;
  Bytes core = Bmp(2, 2, 4, table, Checker, true);
  Bytes shortCore = Bmp(2, 2, 4, {kBlack, kRed}, Checker, true);   // 2 of the 16 colours it must have
  EXPECT_EQ(PicDibFromImage(shortCore.data(), (DWORD)shortCore.size()), 0);
  pic = PicDibFromImage(core.data(), (DWORD)core.size());
  ASSERT_NE(pic, 0);
  ASSERT_TRUE(PicDibGetHeader(pic, &h));
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biClrUsed, 16u);   // a core header's count follows its bit count
  EXPECT_EQ(h.biSizeImage, 8u);  // ((2 x 4 + 31) / 32) x 4 x 2
  DWORD size = 0;
  const BYTE* packed = (const BYTE*)GlobalLock(PicDibPackedDib(pic, &size));
  EXPECT_EQ(GetDword(packed, 40 + 4), (DWORD)RGB(0, 0, 255) /* red as B, G, R, 0 */);
  GlobalUnlock(PicDibPackedDib(pic, nullptr));
  Canvas c;
  PicDrawDib(c.dc, 0, 0, 2, 2, pic, 0, 0, 2, 2, SRCCOPY, 0);
  EXPECT_EQ(c.At(0, 0), kBlack);
  EXPECT_EQ(c.At(1, 0), kRed);
  PicDibFree(pic);

  // A .dib without "BM" is read from its first byte; its file image gets bfOffBits 54 + 64.
  std::vector<COLORREF> sixteen(16, kWhite);
  sixteen[1] = kRed;
  Bytes dib = Bmp(4, 4, 4, sixteen, Checker, false, false);
  pic = PicDibFromImage(dib.data(), (DWORD)dib.size());
  ASSERT_NE(pic, 0);
  Bytes file(PicDibFileImageSize(pic));
  ASSERT_EQ(PicDibToFileImage(pic, file.data(), (DWORD)file.size()), file.size());
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(GetDword(file.data(), 10), 118u);
  EXPECT_EQ(GetDword(file.data(), 2), (DWORD)file.size());
  EXPECT_EQ(PicDibToFileImage(pic, file.data(), (DWORD)file.size() - 1), 0u);
  PicDibFree(pic);
}

TEST_F(Pictures, ImagesWhoseSizesOrOffsetsLeaveTheDataAreRefused) {
  Bytes good = Bmp(4, 2, 8, {kBlack, kRed}, Checker);
  struct Case {
    const char* name;
    size_t at;
    DWORD value;
    int width;
    bool loads;
  } kCases[] = {
      {"as made", 0, 'B', 1, true},
      {"biClrUsed far above 2^bits takes 256", 14 + 32, 100000, 4, false},   // its table runs off the end
      {"bfOffBits past the end", 10, 100000, 4, false},
      {"bfOffBits inside the headers", 10, 20, 4, false},
      {"biSizeImage larger than the data", 14 + 20, 5000, 4, false},
      {"header size 20", 14, 20, 4, false},
      {"width 0", 14 + 4, 0, 4, false},
      {"negative height", 14 + 8, 0xFFFFFFFE, 4, false},
      {"RLE8 without a length", 14 + 16, BI_RLE8, 4, false},
      {"two planes", 14 + 12, 2, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    Put(b, c.at, c.value, c.width);
    HPICDIB pic = PicDibFromImage(b.data(), (DWORD)b.size());
    EXPECT_EQ(pic != 0, c.loads);
    PicDibFree(pic);
  }
  // A biClrUsed above 2^bits is held to 2^bits when the table is there.
  Bytes four = Bmp(2, 2, 4, std::vector<COLORREF>(16, kRed), Checker);
  Put(four, 14 + 32, 1000, 4);
  HPICDIB pic = PicDibFromImage(four.data(), (DWORD)four.size());
  ASSERT_NE(pic, 0);
  BITMAPINFOHEADER h;
  PicDibGetHeader(pic, &h);
  EXPECT_EQ(h.biClrUsed, 16u);
  PicDibFree(pic);
  // Every shorter copy of a good image is refused, none read past its end.
  for (size_t n = 0; n < good.size(); n++) {
    Bytes cut(good.begin(), good.begin() + n);
    HPICDIB p = PicDibFromImage(cut.data(), (DWORD)n);
    EXPECT_EQ(p, 0) << n;
    PicDibFree(p);
  }
}

TEST_F(Pictures, FilesLoadAndBadFilesDoNot) {
  std::string path = std::string(::testing::TempDir()) + "/pic_test.bmp";
  Bytes b = Bmp(2, 2, 24, {}, LeftRed);
  auto write = [&](const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  write(b);
  HPICDIB pic = PicLoadDibFile(path.c_str());
  ASSERT_NE(pic, 0);
  Canvas c;
  PicDrawDib(c.dc, 0, 0, 2, 2, pic, 0, 0, 2, 2, SRCCOPY, 0);
  EXPECT_EQ(c.At(0, 1), kRed);
  EXPECT_EQ(c.At(1, 1), kBlue);
  PicDibFree(pic);
  write(Bytes(b.begin(), b.end() - 1));
  EXPECT_EQ(PicLoadDibFile(path.c_str()), 0);
  EXPECT_EQ(PicLoadDibFile("/nonexistent/x.bmp"), 0);
  remove(path.c_str());
}

// A record holding a bitmap, for the fit and strip tests.
WORD RecordWith(const Bytes& image, WORD fit, WORD scale, WORD frames = 0) {
  WORD r = PicContentNew();
  PicContentSetFrames(0, r, frames);
  PicSetContents(0, r, image.data(), (DWORD)image.size(), PIC_BITMAP | PIC_MEMORY);
  PicContentSetFit(0, r, scale, scale, fit);
  return r;
}

TEST_F(Pictures, FitsScaleStretchOrKeepTheAspectCentred) {
  Bytes img = Bmp(4, 2, 24, {}, [](int, int) -> COLORREF { return kRed; });
  Bytes square = Bmp(4, 4, 24, {}, [](int, int) -> COLORREF { return kRed; });
  struct Case {
    const char* name;
    const Bytes* image;
    WORD fit, scale;
    RECT drawn;   // in a 20 x 10 rectangle at (0, 0)
  } kCases[] = {
      {"scale 100: the image's own size, centred", &img, PIC_FitScale, 100, {8, 4, 12, 6}},
      {"scale 200: twice the size (both factors are percentages)", &img, PIC_FitScale, 200, {6, 3, 14, 7}},
      {"scale 1000: clipped at the right and bottom, not left of the rectangle", &img, PIC_FitScale, 1000,
       {0, 0, 40, 20}},
      {"size to fit: the rectangle", &img, PIC_FitSizeToFit, 100, {0, 0, 20, 10}},
      {"best fit: the smaller ratio, centred", &square, PIC_FitBestFit, 100, {5, 0, 15, 10}},
  };
  RECT box = {0, 0, 20, 10};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WORD r = RecordWith(*c.image, c.fit, c.scale);
    RECT got = PicFitRect(r, &box, 100);
    EXPECT_TRUE(EqualRect(&got, &c.drawn)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
    // The pixels: the image inside, the brush outside.
    Canvas cv(20, 10);
    HBRUSH green = CreateSolidBrush(kGreen);
    PicDrawContents(0, r, cv.dc, green, &box, FALSE, FALSE);
    RECT in;
    IntersectRect(&in, &c.drawn, &box);
    EXPECT_EQ(cv.At(in.left, in.top), kRed);
    EXPECT_EQ(cv.At(in.right - 1, in.bottom - 1), kRed);
    if (in.left > 0) {
      EXPECT_EQ(cv.At(in.left - 1, in.top), kGreen);
    }
    if (in.bottom < 10) {
      EXPECT_EQ(cv.At(in.left, in.bottom), kGreen);
    }
    DeleteObject(green);
    PicClearContents(0, r, FALSE);
    PicContentFree(r);
  }
}

TEST_F(Pictures, PrintingScalesByTheDeviceFactorAndDeviceBitmapsBecomePictures) {
  Bytes img = Bmp(4, 2, 24, {}, LeftRed);
  WORD r = RecordWith(img, PIC_FitScale, 50);
  RECT box = {0, 0, 100, 100};
  RECT got = PicFitRect(r, &box, 300);   // a printer of three times the screen's resolution
  EXPECT_EQ(got.right - got.left, 6);     // 4 x 50 % x 300 %
  EXPECT_EQ(got.bottom - got.top, 3);
  PicClearContents(0, r, FALSE);
  PicContentFree(r);
  // A device bitmap as a packed DIB and back.
  Canvas c(4, 2);
  SetPixel(c.dc, 0, 0, kRed);
  SetPixel(c.dc, 3, 1, kBlue);
  SelectObject(c.dc, c.old);
  HGLOBAL packed = PicDibFromBitmapEx(c.bm, BI_RGB, 24, 0, DIB_RGB_COLORS);
  SelectObject(c.dc, c.bm);
  ASSERT_NE(packed, 0);
  DWORD n = GlobalSize(packed);
  HPICDIB pic = PicDibFromPackedDib((const BYTE*)GlobalLock(packed), n);
  GlobalUnlock(packed);
  GlobalFree(packed);
  ASSERT_NE(pic, 0);
  Canvas d(4, 2);
  PicDrawDib(d.dc, 0, 0, 4, 2, pic, 0, 0, 4, 2, SRCCOPY, 0);
  EXPECT_EQ(d.At(0, 0), kRed);
  EXPECT_EQ(d.At(3, 1), kBlue);
  EXPECT_EQ(d.At(1, 0), kWhite);
  PicDibFree(pic);
}

TEST_F(Pictures, TransparentColourShowsTheBrushAndTheCacheIsReusedUntilTheBrushChanges) {
  Bytes img = Bmp(2, 1, 24, {}, [](int x, int) -> COLORREF { return x ? kRed : kMagenta; });
  HPICDIB pic = PicDibFromImage(img.data(), (DWORD)img.size());
  ASSERT_NE(pic, 0);
  PicDibSetCaching(pic, TRUE);
  Canvas c;
  HBRUSH blue = CreateSolidBrush(kBlue), green = CreateSolidBrush(kGreen);
  PicDrawDibTransparent(c.dc, 0, 0, 2, 1, pic, 0, 0, 2, 1, SRCCOPY, 0, kMagenta, blue);
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(1, 0), kRed);
  EXPECT_TRUE(PicDibHasCache(pic));
  // Change the picture's bits behind the cache: the same drawing shows the cached pixels...
  BYTE* bits = (BYTE*)GlobalLock(PicDibPackedDib(pic, nullptr)) + 40;
  bits[3] = 0, bits[4] = 0, bits[5] = 0;   // pixel 1 black
  GlobalUnlock(PicDibPackedDib(pic, nullptr));
  PicDrawDibTransparent(c.dc, 0, 0, 2, 1, pic, 0, 0, 2, 1, SRCCOPY, 0, kMagenta, blue);
  EXPECT_EQ(c.At(1, 0), kRed);
  // ...another brush colour rebuilds it.
  PicDrawDibTransparent(c.dc, 0, 0, 2, 1, pic, 0, 0, 2, 1, SRCCOPY, 0, kMagenta, green);
  EXPECT_EQ(c.At(0, 0), kGreen);
  EXPECT_EQ(c.At(1, 0), kBlack);
  // Without the keep-cache flag nothing is kept.
  PicDibSetCaching(pic, FALSE);
  EXPECT_FALSE(PicDibHasCache(pic));
  PicDrawDib(c.dc, 0, 0, 2, 1, pic, 0, 0, 2, 1, SRCCOPY, 0);
  EXPECT_FALSE(PicDibHasCache(pic));
  EXPECT_EQ(c.At(0, 0), kMagenta);
  DeleteObject(blue);
  DeleteObject(green);
  PicDibFree(pic);
}

// A strip of solid images of 4 x 3, each followed by a separator row of white.
Bytes Strip(std::vector<COLORREF> colours) {
  static std::vector<COLORREF> s;
  s = colours;
  int h = (int)s.size() * 4;
  return Bmp(4, h, 24, {}, [](int, int y) -> COLORREF { return y % 4 == 3 ? kWhite : s[y / 4]; });
}

TEST_F(Pictures, StripsShowOneImageAndTheDisabledLookIsGrey) {
  Bytes strip = Strip({kRed, kGreen, kBlue});
  WORD r = RecordWith(strip, PIC_FitSizeToFit, 100, 3);
  EXPECT_EQ(GetWord(PicContentLock(r), PCO_HEIGHT), 3);   // 12 rows: (12 - 3) / 3
  RECT box = {0, 0, 8, 6};
  for (int i = 0; i < 3; i++) {
    Canvas c(8, 6);
    PicDrawContents(0, r, c.dc, 0, &box, FALSE, FALSE, i);
    COLORREF want[] = {kRed, kGreen, kBlue};
    EXPECT_EQ(c.At(0, 0), want[i]) << i;
    EXPECT_EQ(c.At(7, 5), want[i]) << i;   // no separator row stretched in
  }
  // The disabled look: no colour of the picture is left, only the button colours.
  Canvas c(8, 6);
  PicDrawContents(0, r, c.dc, 0, &box, FALSE, TRUE, 0);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      COLORREF p = c.At(x, y);
      EXPECT_TRUE(p == GetSysColor(COLOR_BTNFACE) || p == GetSysColor(COLOR_BTNSHADOW) ||
                  p == GetSysColor(COLOR_BTNHIGHLIGHT)) << x << "," << y;
    }
  PicClearContents(0, r, FALSE);
  PicContentFree(r);
}

TEST_F(Pictures, ContentRecordDefaultsAndAccessors) {
  WORD r = PicContentNew();
  ASSERT_NE(r, 0);
  WORD sx = 0, sy = 0;
  EXPECT_EQ(PicContentGetFit(0, r, &sx, &sy), PIC_FitScale);
  EXPECT_EQ(sx, 100);
  EXPECT_EQ(sy, 100);
  EXPECT_EQ(PicContentKind(r), 0);
  EXPECT_EQ(PicContentTransparent(r), 0x60000000u);
  EXPECT_EQ(PicContentFrames(r), 1);
  EXPECT_FALSE(PicContentPresent(r));
  PicContentSetTransparent(0, r, RGB(1, 2, 3));
  EXPECT_EQ(PicContentTransparent(r), (DWORD)RGB(1, 2, 3));
  PicContentSetTransparent(0, r, 0x03000000);
  EXPECT_EQ(PicContentTransparent(r), 0x60000000u);
  // Four frames of a bitmap 103 pixels high are 24 high (one pixel between frames).
  Bytes tall = Bmp(2, 103, 24, {}, LeftRed);
  ASSERT_TRUE(PicSetContents(0, r, tall.data(), (DWORD)tall.size(), PIC_BITMAP | PIC_MEMORY));
  EXPECT_TRUE(PicContentPresent(r));
  EXPECT_EQ(PicContentKind(r), PIC_BITMAP);
  PicContentSetFrames(0, r, 4);
  EXPECT_EQ(GetWord(PicContentLock(r), PCO_HEIGHT), 24);
  PicContentSetFrames(0, r, 1);
  EXPECT_EQ(GetWord(PicContentLock(r), PCO_HEIGHT), 103);
  // The content's bytes are its BMP file image.
  DWORD n = PicContentSize(r);
  Bytes out(n);
  EXPECT_EQ(PicContentBytes(r, out.data(), n), n);
  EXPECT_EQ(out[0], 'B');
  // Bytes that are no picture leave the record empty.
  Bytes junk(64, 0x55);
  EXPECT_FALSE(PicSetContents(0, r, junk.data(), (DWORD)junk.size(), PIC_BITMAP | PIC_MEMORY));
  EXPECT_EQ(PicContentKind(r), PIC_NONE);
  EXPECT_EQ(PicContentSize(r), 0u);
  PicContentFree(r);
}

TEST_F(Pictures, FileKindByTheLastExtension) {
  struct Case {
    const char* name;
    BOOL picture;
    WORD kind;
  } kCases[] = {
      {"C:\\PICS.OLD\\LOGO.BMP", FALSE, PIC_BITMAP}, {"a.dib", FALSE, PIC_BITMAP}, {"x.Ico", TRUE, PIC_ICON},
      {"photo.gif", TRUE, PIC_OBJECT},                {"photo.gif", FALSE, PIC_NONE}, {"C:\\DIR.X\\NAME", TRUE, PIC_NONE},
      {"", TRUE, PIC_NONE},                           {"a.bmp.txt", TRUE, PIC_NONE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PicFileKind(c.name, nullptr, c.picture), c.kind);
  }
}

// ---- icons and cursors -------------------------------------------------------------------

// An icon or cursor image: w x w at 4 bits, colour index 9 (red) inside a disc, the corners
// masked out.
Bytes IconImage(int w, int bits = 4) {
  Bytes out;
  Put(out, 0, 40, 4);
  Put(out, 4, w, 4);
  Put(out, 8, 2 * w, 4);
  Put(out, 12, 1, 2);
  Put(out, 14, bits, 2);
  Put(out, 40, 0, 0);
  int colours = 1 << bits;
  for (int i = 0; i < colours; i++) {
    COLORREF c = i == 9 % colours ? kRed : i == 1 ? kWhite : kBlack;
    out.push_back(GetBValue(c));
    out.push_back(GetGValue(c));
    out.push_back(GetRValue(c));
    out.push_back(0);
  }
  int xs = (w * bits + 31) / 32 * 4, as = (w + 31) / 32 * 4;
  Bytes x((size_t)xs * w, 0), a((size_t)as * w, 0);
  for (int y = 0; y < w; y++)
    for (int i = 0; i < w; i++) {
      bool in = (i - w / 2) * (i - w / 2) + (y - w / 2) * (y - w / 2) < (w / 2) * (w / 2);
      int row = w - 1 - y;
      int idx = 9 % colours;
      if (in) x[(size_t)xs * row + i * bits / 8] |= (BYTE)(idx << (8 - bits - (i * bits) % 8));
      else a[(size_t)as * row + i / 8] |= (BYTE)(0x80 >> (i % 8));
    }
  out.insert(out.end(), x.begin(), x.end());
  out.insert(out.end(), a.begin(), a.end());
  return out;
}

Bytes Directory(WORD type, std::vector<std::pair<std::vector<BYTE>, Bytes>> entries) {
  Bytes out;
  Put(out, 0, 0, 2);
  Put(out, 2, type, 2);
  Put(out, 4, (DWORD)entries.size(), 2);
  DWORD at = 6 + 16 * (DWORD)entries.size();
  for (size_t i = 0; i < entries.size(); i++) {
    const std::vector<BYTE>& e = entries[i].first;   // width, height, colours, hot x, hot y
    size_t d = 6 + 16 * i;
    Put(out, d, e[0], 1);
    Put(out, d + 1, e[1], 1);
    Put(out, d + 2, e[2], 1);
    Put(out, d + 4, e.size() > 3 ? e[3] : 1, 2);
    Put(out, d + 6, e.size() > 4 ? e[4] : 4, 2);
    Put(out, d + 8, (DWORD)entries[i].second.size(), 4);
    Put(out, d + 12, at, 4);
    at += (DWORD)entries[i].second.size();
  }
  for (auto& e : entries) out.insert(out.end(), e.second.begin(), e.second.end());
  return out;
}

TEST_F(Pictures, BestEntryBySizeThenColours) {
  struct Case {
    const char* name;
    std::vector<std::vector<BYTE>> entries;   // width, height, colour count
    int best;
  } kCases[] = {
      {"16 x 16 before 32 x 32: the 32 x 32 one", {{16, 16, 16}, {32, 32, 16}}, 1},
      {"48 x 48 and 32 x 32", {{48, 48, 16}, {32, 32, 16}}, 1},
      {"16 colours and a count byte of 0: the 16-colour one", {{32, 32, 16}, {32, 32, 0}}, 0},
      {"2 and 16 colours on a display of many: the 16-colour one", {{32, 32, 2}, {32, 32, 16}}, 1},
      {"no entries", {}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes dir;
    for (auto& e : c.entries) {
      Bytes one(16, 0);
      one[0] = e[0], one[1] = e[1], one[2] = e[2];
      dir.insert(dir.end(), one.begin(), one.end());
    }
    EXPECT_EQ(PicBestIconEntry(dir.data(), (int)c.entries.size()), c.best);
  }
  // A display of 20 colours prefers the entry it can show over one with too many colours.
  setenv("FORMIDEX_PALETTE", "256", 1);
  Bytes dir(32, 0);
  dir[0] = dir[1] = dir[16] = dir[17] = 32;
  dir[2] = 2, dir[18] = 16;   // 2 and 16 colours: fits 18 and 4, the 16-colour one
  EXPECT_EQ(PicBestIconEntry(dir.data(), 2), 1);
  dir[2] = 200, dir[18] = 255 - 0;   // both too many: the one with the fewest extra colours
  EXPECT_EQ(PicBestIconEntry(dir.data(), 2), 0);
  unsetenv("FORMIDEX_PALETTE");
}

TEST_F(Pictures, IconsKeepTheirMaskAndCursorsTheirHotSpot) {
  // A 20-pixel icon: its rows are padded to 12 bytes at 4 bits, and the mask follows them.
  for (int w : {32, 20}) {
    SCOPED_TRACE(w);
    Bytes ico = Directory(1, {{{(BYTE)w, (BYTE)w, 16}, IconImage(w)}});
    int iw = 0, ih = 0;
    HICON icon = PicLoadIconImage(0, ico.data(), (DWORD)ico.size(), &iw, &ih);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(iw, w);
    EXPECT_EQ(ih, w);
    Canvas c(40, 40);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all = {0, 0, 40, 40};
    FillRect(c.dc, &all, blue);
    DeleteObject(blue);
    DrawIcon(c.dc, 0, 0, icon);
    EXPECT_EQ(c.At(w / 2, w / 2), kRed);
    EXPECT_EQ(c.At(0, 0), kBlue);           // masked corner
    EXPECT_EQ(c.At(w - 1, w - 1), kBlue);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
  }
  // A cursor: the entry's hot spot; an icon read by the cursor loader stays an icon.
  Bytes cur = Directory(2, {{{32, 32, 2, 5, 7}, IconImage(32, 1)}});
  BOOL isIcon = TRUE;
  int w = 0, h = 0;
  HANDLE cursor = PicLoadCursorImage(0, cur.data(), (DWORD)cur.size(), &isIcon, &w, &h);
  ASSERT_NE(cursor, 0);
  EXPECT_FALSE(isIcon);
  POINT hot = {0, 0};
  int cx = 0, cy = 0;
  ASSERT_NE(UserGetCursorImage(cursor, &cx, &cy, &hot), nullptr);
  EXPECT_EQ(hot.x, 5);
  EXPECT_EQ(hot.y, 7);
  EXPECT_EQ(cx, 32);
  EXPECT_TRUE(DestroyCursor(cursor));
  Bytes ico = Directory(1, {{{32, 32, 16}, IconImage(32)}});
  HANDLE asIcon = PicLoadCursorImage(0, ico.data(), (DWORD)ico.size(), &isIcon, &w, &h);
  EXPECT_NE(asIcon, 0);
  EXPECT_TRUE(isIcon);
  DestroyIcon(asIcon);
  // A cursor file given to the icon loader, a directory that runs off the end, an entry whose
  // image lies outside: nothing.
  EXPECT_EQ(PicLoadIconImage(0, cur.data(), (DWORD)cur.size(), &w, &h), 0);
  EXPECT_EQ(PicLoadIconImage(0, ico.data(), 20, &w, &h), 0);
  Bytes far = ico;
  Put(far, 6 + 12, 100000, 4);
  EXPECT_EQ(PicLoadIconImage(0, far.data(), (DWORD)far.size(), &w, &h), 0);
  Bytes cut(ico.begin(), ico.end() - 1);
  EXPECT_EQ(PicLoadIconImage(0, cut.data(), (DWORD)cut.size(), &w, &h), 0);
}

// ---- picture windows and buttons ------------------------------------------------------------

// The notifications a form hears from control 200.
WNDPROC g_seenPrev;
WORD g_seenLast;
LRESULT SeenProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && w == 200) g_seenLast = HIWORD(l);
  return CallWindowProc(g_seenPrev, h, m, w, l);
}

class PictureWindows : public FedTest {
 protected:
  HWND Form() {
    HWND form = Top(kObjForm, TRUE, nullptr, WS_POPUP | WS_VISIBLE);
    SetWindowPos(form, 0, 0, 0, 300, 200, SWP_NOZORDER);
    ClrSetWindowColors(form, kClrDefault, kWhite, FALSE);
    return form;
  }
  HWND Picture(HWND form, int x, int y, int w, int h, DWORD border) {
    HWND p = Control(form, kObjPicture, 0, 200);
    SendMessage(p, FGM_SETSTYLE, 0, FBS_PICTURE | border);
    RECT rc = {x, y, x + w, y + h};
    SendMessage(p, FGM_REFIT, 0, (LPARAM)&rc);
    return p;
  }
  BOOL Load(HWND w, const Bytes& b) {
    PicLoadRecord load = {PIC_BITMAP | PIC_MEMORY, b.data(), (DWORD)b.size()};
    return (BOOL)SendMessage(w, PCM_SETCONTENTS, 0, (LPARAM)&load);
  }
};

TEST_F(PictureWindows, CommandsMakeTheRecordOnlyWhenTheyStoreSomething) {
  HWND form = Form();
  HWND p = Picture(form, 10, 10, 40, 30, 0);
  EXPECT_EQ((int)SendMessage(p, PCM_GETKIND, 0, 0), -1);
  PicLoadRecord clear = {PIC_NONE, nullptr, 0};
  EXPECT_TRUE(SendMessage(p, PCM_SETCONTENTS, 0, (LPARAM)&clear));
  EXPECT_EQ(PicRecordOf(p), 0);
  EXPECT_EQ((DWORD)SendMessage(p, PCM_GETTRANSPARENT, 0, 0), 0x60000000u);
  EXPECT_TRUE(Load(p, Bmp(4, 4, 24, {}, LeftRed)));
  EXPECT_NE(PicRecordOf(p), 0);
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_BITMAP);
  EXPECT_TRUE(WobHoldsPicture(p));
  // Edit commands: none without the editable bit; clear with it.
  EXPECT_FALSE(SendMessage(p, PCM_CANEDIT, 771, 0));
  SendMessage(p, FGM_SETSTYLE, 0, FBS_PICTURE | FBS_EDITABLE);
  EXPECT_TRUE(SendMessage(p, PCM_CANEDIT, 771, 0));
  EXPECT_TRUE(SendMessage(p, PCM_CANEDIT, 768, 0));   // a bitmap is cut as a picture object
  // A button without a picture answers for an empty one.
  HWND b = Control(form, kObjPush, 0, 201);
  EXPECT_EQ(SendMessage(b, PCM_GETKIND, 0, 0), 0xFFFF);
  EXPECT_EQ(SendMessage(b, PCM_GETPALETTE, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, PCM_SETFIT, PIC_FitScale, MAKELONG(100, 100)), 1);
  EXPECT_EQ(WobGetPictureRecord(b), 0);
  EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, (LONG)BS_PUSHBUTTON);
  EXPECT_TRUE(Load(b, Bmp(4, 4, 24, {}, LeftRed)));
  EXPECT_NE(WobGetPictureRecord(b), 0);
  EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, (LONG)BS_OWNERDRAW);
  DestroyWindow(form);
}

TEST_F(PictureWindows, RoundPictureAnswersByRegionAndReportsClicks) {
  HWND form = Form();
  HWND p = Picture(form, 20, 20, 80, 60, 3 | FBS_ROUND | FBS_PLAIN);   // a ring 3 borders wide
  ASSERT_TRUE(Load(p, Bmp(4, 4, 24, {}, [](int, int) -> COLORREF { return kRed; })));
  SendMessage(p, PCM_SETFIT, PIC_FitSizeToFit, MAKELONG(100, 100));
  Show(form);
  EXPECT_EQ(At(form, 60, 50), kRed);   // the contents fill the inside
  EXPECT_EQ(At(form, 20, 20), kWhite); // the round corner shows the form
  struct Case {
    const char* name;
    int x, y;
    LRESULT hit;
  } kCases[] = {
      {"inside", 40, 30, HTCLIENT},
      {"on the ring", 1, 30, HTNOWHERE},
      {"outside the round corner", 1, 1, HTTRANSPARENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    POINT s = TstClientToScreen(p, c.x, c.y);
    EXPECT_EQ(SendMessage(p, WM_NCHITTEST, 0, MAKELONG(s.x, s.y)), c.hit);
  }
  // A frame above the picture cuts its outline from the picture's hit test.
  HWND frame = Control(form, kObjFrame, 0, 300);
  SendMessage(frame, FGM_SETSTYLE, 0, 1 | FBS_PLAIN);
  RECT fr = {30, 25, 70, 45};
  SendMessage(frame, FGM_REFIT, 0, (LPARAM)&fr);
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  POINT s = TstClientToScreen(p, 25, 15);
  EXPECT_EQ(SendMessage(p, WM_NCHITTEST, 0, MAKELONG(s.x, s.y)), HTTRANSPARENT);
  DestroyWindow(frame);
  // A click tells the form (notification 1025) and keeps its place inside the ring.
  g_seenPrev = UserLongToProc(SetWindowLong(form, GWL_WNDPROC, UserProcToLong(SeenProc)));
  SendMessage(p, WM_LBUTTONDOWN, 0, MAKELONG(10, 12));
  EXPECT_EQ(g_seenLast, PCN_CLICK);
  POINT click = PicLastClick();
  EXPECT_EQ(click.x, 7);
  EXPECT_EQ(click.y, 9);
  SendMessage(p, WM_LBUTTONDBLCLK, 0, MAKELONG(10, 12));
  EXPECT_EQ(g_seenLast, PCN_DBLCLK);
  DestroyWindow(form);
}

TEST_F(PictureWindows, FocusMarkInvertsTheRingWhileFocused) {
  HWND form = Form();
  HWND p = Picture(form, 20, 20, 60, 40, 3 | FBS_PLAIN | FBS_FOCUSMARK | FBS_EDITABLE);
  ASSERT_TRUE(Load(p, Bmp(4, 4, 24, {}, [](int, int) -> COLORREF { return kRed; })));
  Show(form);
  auto ring = [&] {
    std::string pixels;
    for (int x = 20; x < 80; x++) pixels += At(form, x, 21) == kBlack ? '#' : '.';
    return pixels;
  };
  std::string plain = ring();
  EXPECT_EQ(plain, std::string(60, '#'));
  EXPECT_EQ(SendMessage(p, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  SetFocus(p);
  std::string focused = ring();
  EXPECT_NE(focused, plain);
  EXPECT_EQ(At(form, 50, 40), kRed);   // the contents stay as they are
  SetFocus(form);
  EXPECT_EQ(ring(), plain);
  DestroyWindow(form);
}

TEST_F(PictureWindows, ButtonLayoutAndStripImages) {
  HWND form = Form();
  HWND b = Control(form, kObjPush, 0, 201);
  SetWindowPos(b, 0, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
  HDC hdc = GetDC(b);
  FedButtonFace f;
  FedButtonLayout(hdc, b, "", FALSE, 1, 0, 0, &f);
  EXPECT_EQ(f.outline, 2);   // the default push button
  FedButtonLayout(hdc, b, "", FALSE, 0, 0, 0, &f);
  EXPECT_EQ(f.outline, 1);
  EXPECT_EQ(f.highlight, 2);
  EXPECT_EQ(f.shadow, 2);
  FedButtonLayout(hdc, b, "", FALSE, 0, 0, BST_PUSHED, &f);
  EXPECT_EQ(f.offset, 1);
  EXPECT_EQ(f.shadow, 0);
  // A caption is measured without its markers: one for "&&", one for the mnemonic.
  SIZE plain, amp;
  GetTextExtentPoint(hdc, "A&&B&C", 6, &plain);
  GetTextExtentPoint(hdc, "&", 1, &amp);
  FedButtonLayout(hdc, b, "A&&B&C", FALSE, 0, 0, 0, &f);
  EXPECT_EQ(f.caption.right - f.caption.left, plain.cx - 2 * amp.cx);
  ReleaseDC(b, hdc);
  struct Case {
    WORD type;
    int state, image;
  } kCases[] = {{kObjPush, 2, 0}, {kObjPush, 4, 1}, {kObjPush, 1, 2}, {kObjPush, 3, 0},
                {kObjOption, 2, 0}, {kObjOption, 3, 1}, {kObjOption, 4, 2}, {kObjOption, 1, 3}};
  HWND o = Control(form, kObjOption, 0, 202);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(FedSelectStripImage(c.type == kObjPush ? b : o, 0, c.state), c.image);
  }
  DestroyWindow(form);
}

TEST_F(PictureWindows, DisabledPictureButtonShowsItsDisabledImageAndSetOptionItsDownImage) {
  HWND form = Form();
  HWND b = Control(form, kObjPush, 0, 201);
  SetWindowPos(b, 0, 10, 10, 40, 30, SWP_NOZORDER);
  SendMessage(b, PCM_SETFRAMES, 3, 0);
  ASSERT_TRUE(Load(b, Strip({kRed, kGreen, kBlue})));
  SendMessage(b, PCM_SETFIT, PIC_FitSizeToFit, MAKELONG(100, 100));
  EnableWindow(b, FALSE);
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  EXPECT_EQ(At(b, 20, 15), kGreen);   // push buttons: image 1 when disabled
  EXPECT_NE(At(b, 1, 0), kGreen);    // the outline
  HWND o = Control(form, kObjOption, 0x0004, 202);
  SetWindowPos(o, 0, 60, 10, 40, 30, SWP_NOZORDER);
  SendMessage(o, PCM_SETFRAMES, 4, 0);
  ASSERT_TRUE(Load(o, Strip({kRed, kGreen, kBlue, kBlack})));
  SendMessage(o, PCM_SETFIT, PIC_FitSizeToFit, MAKELONG(100, 100));
  SendMessage(o, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(o, BM_GETCHECK, 0, 0), 1);
  UpdateWindow(o);
  EXPECT_EQ(At(o, 20, 15), kGreen);   // option buttons: image 1 when set
  // A captioned strip button at its natural size shows image 0 alone above its caption.
  HWND g = Control(form, kObjPush, 0, 203);
  SetWindowText(g, "Go");
  SetWindowPos(g, 0, 110, 10, 60, 50, SWP_NOZORDER);
  SendMessage(g, PCM_SETFRAMES, 3, 0);
  ASSERT_TRUE(Load(g, Strip({kRed, kGreen, kBlue})));
  InvalidateRect(g, nullptr, TRUE);
  UpdateWindow(g);
  int red = 0, other = 0;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 60; x++) {
      COLORREF c = At(g, x, y);
      red += c == kRed;
      other += c == kGreen || c == kBlue;
    }
  EXPECT_EQ(red, 12);   // 4 x 3
  EXPECT_EQ(other, 0);
  DestroyWindow(form);
}

// ---- palettes ---------------------------------------------------------------------------------

TEST_F(PictureWindows, DefaultPaletteAndTheChoiceOnA256ColourDisplay) {
  HPALETTE def = ClrMakeDefaultPalette();
  ASSERT_NE(def, 0);
  WORD count = 0;
  GetObject(def, sizeof count, &count);
  EXPECT_EQ(count, 263);
  PALETTEENTRY e[263];
  GetPaletteEntries(def, 0, 263, e);
  EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), kWhite);
  EXPECT_EQ(RGB(e[6].peRed, e[6].peGreen, e[6].peBlue), kRed);
  EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), kBlack);
  EXPECT_EQ(RGB(e[8].peRed, e[8].peGreen, e[8].peBlue), RGB(32, 0, 0));
  EXPECT_EQ(RGB(e[262].peRed, e[262].peGreen, e[262].peBlue), RGB(224, 224, 192));
  DeleteObject(def);

  setenv("FORMIDEX_PALETTE", "256", 1);
  HWND form = Form();
  HWND low = Picture(form, 10, 10, 20, 20, 0), high = Picture(form, 40, 10, 20, 20, 0);
  SetWindowPos(low, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND source = 0;
  EXPECT_EQ(FedChoosePalette(form, &source, FALSE), 0);   // no pictures hold anything yet
  std::vector<COLORREF> reds(256, RGB(200, 0, 0)), greens(256, RGB(0, 200, 0));
  ASSERT_TRUE(Load(high, Bmp(2, 2, 8, greens, Checker)));
  HPALETTE chosen = FedChoosePalette(form, &source, TRUE);
  EXPECT_EQ(source, high);   // one source: its palette
  PALETTEENTRY first;
  GetPaletteEntries(chosen, 0, 1, &first);
  EXPECT_EQ(first.peGreen, 200);
  DeleteObject(chosen);
  ASSERT_TRUE(Load(low, Bmp(2, 2, 8, reds, Checker)));
  chosen = FedChoosePalette(form, &source, TRUE);
  EXPECT_EQ(source, low);   // two: the lowest picture in the z-order that gives one
  GetPaletteEntries(chosen, 0, 1, &first);
  EXPECT_EQ(first.peRed, 200);
  DeleteObject(chosen);
  // The owner realises it on demand and keeps it in word 8, the source in word 10.
  SetActiveWindow(form);
  FedRealizePalettes(form);
  EXPECT_NE(WobGetOwnPalette(form), 0);
  EXPECT_EQ(WobGetObjWord(form, WOW_PALSOURCE), low);
  EXPECT_EQ(WobGetPalette(low), WobGetOwnPalette(form));
  // Demands: new contents of the source post one; of another picture, while the source stays,
  // none; a z-order change with the same source leaves one demand 2 and one demand 4 of those
  // queued.
  MSG m;
  while (PeekMessage(&m, form, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE)) {
  }
  FedPaletteNotify(low, 1);
  ASSERT_TRUE(PeekMessage(&m, form, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1);
  FedPaletteNotify(high, 1);
  EXPECT_FALSE(PeekMessage(&m, form, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_NOREMOVE)) << "not the source";
  FedPaletteNotify(low, 2);   // the source's contents released
  FedPaletteNotify(low, 2);
  PostMessage(form, FPM_PALETTEDEMAND, 4, 0);
  PostMessage(form, FPM_PALETTEDEMAND, 4, 0);
  FedPaletteNotify(low, 3);
  std::vector<WPARAM> codes;
  while (PeekMessage(&m, form, FPM_PALETTEDEMAND, FPM_PALETTEDEMAND, PM_REMOVE)) codes.push_back(m.wParam);
  EXPECT_EQ(codes, (std::vector<WPARAM>{2, 4}));
  DestroyWindow(form);
  unsetenv("FORMIDEX_PALETTE");
}

}  // namespace
