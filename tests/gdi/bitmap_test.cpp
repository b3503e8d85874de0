// Bitmaps and DIBs, the object table (handles, stock objects, selection rules, leaks),
// palettes, device capabilities, the packed LOGFONT and the GDI export table.

#include <gtest/gtest.h>

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/screen.h"
#include "tests/gdi/canvas.h"

namespace {

// Exercises the GDI layer through its own calls: objects are made, read back with GetObject or
// GetBitmapBits, selected into a DC and judged by the pixels that come out. The DIB tests feed on
// MakeDib, which lays out header, colour table and rows by byte offset. An object that is selected
// cannot be deleted, so the tests put the old one back first. The object count, the screen size
// and the FORMIDEX_PALETTE variable outlive a single test, which is why counts are compared with a
// starting value and the variable is unset again.
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0),
               kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// A packed DIB: a 40-byte header, the colour table (blue, green, red, 0) and the rows.
std::vector<BYTE> MakeDib(int cx, int cy, int bpp, const std::vector<COLORREF>& table,
                          const std::vector<BYTE>& rows) {
  // The vector starts zeroed, so the fields not set below stay 0, among them the compression at
  // offset 16 (BI_RGB, uncompressed) and the fourth byte of each colour entry.
  std::vector<BYTE> d(40 + table.size() * 4);
  SetDword(d.data(), 0, 40);
  SetDword(d.data(), 4, (DWORD)cx);
  SetDword(d.data(), 8, (DWORD)cy);
  SetWord(d.data(), 12, 1);
  SetWord(d.data(), 14, (WORD)bpp);
  for (size_t i = 0; i < table.size(); i++) {
    // A COLORREF keeps red in its low byte while a DIB colour entry starts with blue, so the
    // channels are swapped one by one: kRed becomes 0, 0, 255, 0.
    d[40 + i * 4] = GetBValue(table[i]);
    d[40 + i * 4 + 1] = GetGValue(table[i]);
    d[40 + i * 4 + 2] = GetRValue(table[i]);
  }
  d.insert(d.end(), rows.begin(), rows.end());
  return d;
}

TEST(Bitmaps, DeviceBitsAndGetObject) {
  // Mono rows are word aligned, the top bit the leftmost pixel, 1 = white.
  const BYTE bits[4] = {0xA0, 0x00, 0x40, 0x00};
  // 0xA0 is 101 in its top three bits, so row 0 reads white, black, white; 0x40 is 010, so only
  // the middle pixel of row 1 is white. The second byte of each row is padding.
  HBITMAP hbm = CreateBitmap(3, 2, 1, 1, bits);
  ASSERT_NE(hbm, 0);
  BITMAP bm;
  EXPECT_EQ(GetObject(hbm, sizeof bm, &bm), (int)sizeof bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  // Three pixels need one byte, which word alignment rounds up to 2.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(hbm, 4, back), 4);
  EXPECT_EQ(back[0], 0xA0);
  EXPECT_EQ(back[2], 0x40);
  HDC hdc = CreateCompatibleDC(0);
  HBITMAP old = (HBITMAP)SelectObject(hdc, hbm);
  EXPECT_EQ(GetPixel(hdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(hdc, 1, 0), kBlack);
  EXPECT_EQ(GetPixel(hdc, 1, 1), kWhite);
  // A bitmap is in one DC at a time and cannot be deleted while selected.
  HDC other = CreateCompatibleDC(0);
  EXPECT_EQ(SelectObject(other, hbm), 0);
  EXPECT_FALSE(DeleteObject(hbm));
  // Putting the first bitmap back releases hbm, so the same selection that was refused above now
  // succeeds.
  SelectObject(hdc, old);
  EXPECT_NE(SelectObject(other, hbm), 0);
  DeleteDC(other);   // deleting the DC lets the bitmap go
  EXPECT_TRUE(DeleteObject(hbm));
  // A new memory DC holds a monochrome bitmap, so compatible bitmaps made from it are mono.
  HBITMAP m = CreateCompatibleBitmap(hdc, 4, 4);
  GetObject(m, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP c = CreateCompatibleBitmap(ic, 4, 4);
  GetObject(c, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(ic, BITSPIXEL));
  // 4 pixels of 4 bytes each, so this line counts on a 32-bit screen.
  EXPECT_EQ(bm.bmWidthBytes, 16);
  DeleteObject(m);
  DeleteObject(c);
  DeleteDC(ic);
  DeleteDC(hdc);
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), 0);
  // The bits would take 40,000,000,000 bytes. A 32-bit product would wrap to 1,345,294,336 and
  // look like a usable size, so the refusal must come from a wider check.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), 0);
}

TEST(Bitmaps, DibRowsAreBottomUpAndRoundTrip) {
  // 24 bits, 2 x 2: stored bottom row first; rows padded to 4 bytes.
  std::vector<BYTE> rows = {
      0, 0, 255, 0, 255, 0, 0, 0,     // bottom: red, green
      255, 0, 0, 255, 255, 255, 0, 0, // top: blue, white
  };
  std::vector<BYTE> dib = MakeDib(2, 2, 24, {}, rows);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // The packed DIB is passed twice, once as the header that gives the size and once as the
  // description of the bits; the pixels themselves come from rows.
  HBITMAP hbm = CreateDIBitmap(ic, (BITMAPINFOHEADER*)dib.data(), CBM_INIT, rows.data(),
                               (BITMAPINFO*)dib.data(), DIB_RGB_COLORS);
  ASSERT_NE(hbm, 0);
  HDC hdc = CreateCompatibleDC(ic);
  HBITMAP old = (HBITMAP)SelectObject(hdc, hbm);
  EXPECT_EQ(GetPixel(hdc, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(hdc, 1, 0), kWhite);
  EXPECT_EQ(GetPixel(hdc, 0, 1), kRed);
  EXPECT_EQ(GetPixel(hdc, 1, 1), kGreen);
  SelectObject(hdc, old);
  // Asking with bit count 0 fills in the header; then the bits come back as they went in.
  std::vector<BYTE> info(40 + 256 * 4, 0);
  SetDword(info.data(), 0, 40);
  EXPECT_EQ(GetDIBits(ic, hbm, 0, 2, nullptr, (BITMAPINFO*)info.data(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetDword(info.data(), 4), 2u);
  EXPECT_EQ(GetDword(info.data(), 8), 2u);
  EXPECT_EQ(GetWord(info.data(), 14), 24);
  // The image size: two rows of 6 bytes, each padded to 8.
  EXPECT_EQ(GetDword(info.data(), 20), 16u);
  // The 0xEE fill makes unwritten bytes show up, since the comparison with rows covers the zero
  // padding as well.
  std::vector<BYTE> back(16, 0xEE);
  EXPECT_EQ(GetDIBits(ic, hbm, 0, 2, back.data(), (BITMAPINFO*)info.data(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(back, rows);
  // As a 1-bit DIB: a black and white table, each pixel the nearer of the two.
  SetWord(info.data(), 14, 1);
  std::vector<BYTE> mono(8, 0xEE);
  EXPECT_EQ(GetDIBits(ic, hbm, 0, 2, mono.data(), (BITMAPINFO*)info.data(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetDword(info.data(), 44), 0xFFFFFFu);   // entry 1 is white
  // Pure red is 255 away from black in one channel but from white in two, so it turns black, as do
  // green and blue. The mask keeps the two real pixels and ignores the padding bits.
  EXPECT_EQ(mono[0] & 0xC0, 0x00);   // red, green
  EXPECT_EQ(mono[4] & 0xC0, 0x40);   // blue, white
  DeleteObject(hbm);
  DeleteDC(hdc);
  DeleteDC(ic);
}

TEST(Bitmaps, StretchDIBitsUsesTheColourTable) {
  // A 1-bit DIB draws in its own colours, not the DC's text and background colours.
  std::vector<BYTE> rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};   // bottom row: X., top row: .X
  std::vector<BYTE> dib = MakeDib(2, 2, 1, {kRed, kBlue}, rows);
  Canvas c(4, 4);
  // Both DC colours are green, a colour the DIB lacks, so a single green pixel would show that
  // they had leaked into the drawing.
  SetTextColor(c.hdc, kGreen);
  SetBkColor(c.hdc, kGreen);
  // The result counts source rows, 2, not the 4 rows drawn. Each source pixel fills a 2 x 2 block,
  // so the corners of the canvas show the four pixels.
  EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, 4, 4, 0, 0, 2, 2, rows.data(), (BITMAPINFO*)dib.data(),
                          DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(3, 0), kBlue);
  EXPECT_EQ(c.At(0, 3), kBlue);
  EXPECT_EQ(c.At(3, 3), kRed);
  EXPECT_EQ(c.Count(kGreen), 0);
  // The source rectangle counts rows from the bottom: y 1 is the top row.
  Canvas t(2, 1);
  StretchDIBits(t.hdc, 0, 0, 2, 1, 0, 1, 2, 1, rows.data(), (BITMAPINFO*)dib.data(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(t.All(), (std::vector<COLORREF>{kRed, kBlue}));
  // 4-bit rows with SetDIBitsToDevice.
  std::vector<BYTE> rows4 = {0x12, 0, 0, 0};
  std::vector<BYTE> dib4 = MakeDib(2, 1, 4, {kBlack, kRed, kGreen, kBlue}, rows4);
  Canvas d(2, 1);
  EXPECT_EQ(SetDIBitsToDevice(d.hdc, 0, 0, 2, 1, 0, 0, 0, 1, rows4.data(), (BITMAPINFO*)dib4.data(),
                              DIB_RGB_COLORS), 1);
  EXPECT_EQ(d.All(), (std::vector<COLORREF>{kRed, kGreen}));
}

TEST(Bitmaps, BadDibsAreRefused) {
  std::vector<BYTE> rows(64, 0);
  std::vector<BYTE> dib = MakeDib(2, 2, 24, {}, rows);
  Canvas c(4, 4);
  // One field to spoil: its byte offset, the bad value, and whether it is 16 rather than 32 bits
  // wide.
  struct Case { const char* name; size_t off; DWORD value; bool word; };
  const Case kCases[] = {
      {"header size", 0, 7, false},
      {"zero width", 4, 0, false},
      {"bit count", 14, 3, true},
      {"compressed", 16, BI_RLE8, false},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // A fresh copy each time, so that just one field is wrong per case.
    std::vector<BYTE> bad = dib;
    if (k.word) SetWord(bad.data(), k.off, (WORD)k.value); else SetDword(bad.data(), k.off, k.value);
    EXPECT_EQ(StretchDIBits(c.hdc, 0, 0, 2, 2, 0, 0, 2, 2, rows.data(), (BITMAPINFO*)bad.data(),
                            DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GdiDibHeaderSize(bad.data()), 0u);
  }
  EXPECT_EQ(GdiDibHeaderSize(dib.data()), 40u);
  // The size is header, table and padded rows: 40 + 16 here.
  EXPECT_EQ(GdiDibSize(dib.data()), 40u + 2 * 8);
  std::vector<BYTE> mono = MakeDib(9, 3, 1, {kBlack, kWhite}, {});
  EXPECT_EQ(GdiDibHeaderSize(mono.data()), 48u);
  // Nine pixels take 2 bytes, padded to 4 per row, so 48 + 12. The vector holds no rows at all, so
  // the size has to come from the header alone.
  EXPECT_EQ(GdiDibSize(mono.data()), 48u + 3 * 4);
  // All 16 pixels are still white, so the refused calls drew nothing; the zero bytes in rows would
  // have come out black.
  EXPECT_EQ(c.Count(kWhite), 16);
}

TEST(Objects, HandlesStockObjectsAndLeaks) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);   // stock objects exist from here
  // The starting count already includes ic, which is why the last count in this test is base - 1.
  int base = GdiObjectCount();
  HPEN p = CreatePen(PS_DASH, 1, kRed);
  HBRUSH b = CreateHatchBrush(HS_CROSS, kBlue);
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  HFONT f = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(GdiObjectCount(), base + 4);
  EXPECT_EQ(GetObjectType(p), OBJ_PEN);
  EXPECT_EQ(GetObjectType(b), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(r), OBJ_REGION);
  EXPECT_EQ(GetObjectType(f), OBJ_FONT);
  EXPECT_EQ(GetObjectType(ic), OBJ_DC);
  EXPECT_EQ(GetObjectType(0), 0);
  LOGPEN lp;
  EXPECT_EQ(GetObject(p, sizeof lp, &lp), (int)sizeof lp);
  EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
  EXPECT_EQ(lp.lopnColor, kRed);
  LOGBRUSH lb;
  GetObject(b, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, (UINT)BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, HS_CROSS);
  LOGFONT lf;
  GetObject(f, sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  // Selected objects stay until they are deselected.
  HPEN oldPen = (HPEN)SelectObject(ic, p);
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(p));
  SelectObject(ic, oldPen);
  for (HGDIOBJ h : {(HGDIOBJ)p, (HGDIOBJ)b, (HGDIOBJ)r, (HGDIOBJ)f}) EXPECT_TRUE(DeleteObject(h));
  // The handle is stale by now, and a second delete has to fail rather than disturb the table.
  EXPECT_FALSE(DeleteObject(p));
  EXPECT_EQ(GdiObjectCount(), base);
  // Stock objects survive DeleteObject; small numbers are never handles.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  for (int i = 0; i < 32; i++) EXPECT_EQ(GetObjectType((HGDIOBJ)i), 0);
  EXPECT_EQ(GetStockObject(99), 0);
  // A memory DC and its bitmap, made and freed, leave nothing behind.
  HDC mem = CreateCompatibleDC(ic);
  EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
  HBITMAP bm = CreateCompatibleBitmap(ic, 8, 8);
  HBITMAP old = (HBITMAP)SelectObject(mem, bm);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteDC(ic);
  EXPECT_EQ(GdiObjectCount(), base - 1);
  EXPECT_FALSE(DeleteDC(ic));
  EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), 0);
}

TEST(Palettes, EntriesIndexesAndNearestColours) {
  // A LOGPALETTE by offset: version word, entry count word, then 4 bytes per entry in the order
  // red, green, blue, flags. Unlike a DIB colour table, red comes first.
  std::vector<BYTE> lp(4 + 3 * 4);
  SetWord(lp.data(), 0, 0x300);
  SetWord(lp.data(), 2, 3);
  const BYTE e[3][3] = {{10, 20, 30}, {200, 0, 0}, {0, 0, 250}};
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) lp[4 + i * 4 + k] = e[i][k];
  HPALETTE pal = CreatePalette((LOGPALETTE*)lp.data());
  ASSERT_NE(pal, 0);
  WORD n = 0;
  // For a palette GetObject yields only the number of entries, a 2-byte value.
  EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
  EXPECT_EQ(n, 3);
  // Entry 1 differs by 10 in each channel, a squared distance of 300; entry 0 is 32,900 away.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 10, 10)), 1u);
  PALETTEENTRY pe[3];
  // Five entries are asked for from index 1, but only 1 and 2 exist, so the count is cut to 2 and
  // pe[1] holds entry 2.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, pe), 2u);
  EXPECT_EQ(pe[1].peBlue, 250);
  Canvas c(3, 1);
  HPALETTE old = SelectPalette(c.hdc, pal, FALSE);
  EXPECT_NE(old, 0);
  RealizePalette(c.hdc);
  // PALETTEINDEX picks an entry of the selected palette, so the pixel takes the colour of entry 2
  // and not a colour made from the number.
  SetPixel(c.hdc, 0, 0, PALETTEINDEX(2));
  SetPixel(c.hdc, 1, 0, PALETTEINDEX(0));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 250));
  EXPECT_EQ(c.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetNearestColor(c.hdc, PALETTEINDEX(1)), RGB(200, 0, 0));
  EXPECT_EQ(GetNearestColor(c.hdc, RGB(1, 2, 3)), RGB(1, 2, 3));   // a true-colour screen
  EXPECT_FALSE(DeleteObject(pal));
  SelectPalette(c.hdc, old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
  // Same data with only the version changed: anything but 0x300 here must not hide behind another
  // error.
  SetWord(lp.data(), 0, 0x200);
  EXPECT_EQ(CreatePalette((LOGPALETTE*)lp.data()), 0);
}

TEST(Palettes, APaletteDeviceWhenAsked) {
  // Set before the DC is created, and unset at the end because later tests expect a true-colour
  // screen. The checks between are EXPECTs, which carry on after a failure, so the unset is still
  // reached.
  setenv("FORMIDEX_PALETTE", "256", 1);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(ic, NUMRESERVED), 20);
  EXPECT_EQ(GetDeviceCaps(ic, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 8);
  PALETTEENTRY sys[256];
  EXPECT_EQ(GetSystemPaletteEntries(ic, 0, 256, sys), 256u);
  EXPECT_EQ(RGB(sys[0].peRed, sys[0].peGreen, sys[0].peBlue), kBlack);
  EXPECT_EQ(RGB(sys[7].peRed, sys[7].peGreen, sys[7].peBlue), RGB(192, 192, 192));
  EXPECT_EQ(RGB(sys[255].peRed, sys[255].peGreen, sys[255].peBlue), kWhite);
  // Plain colours take the nearest static colour until a palette brings its own.
  EXPECT_EQ(GetNearestColor(ic, RGB(120, 120, 120)), RGB(128, 128, 128));
  std::vector<BYTE> lp(4 + 2 * 4, 0);
  SetWord(lp.data(), 0, 0x300);
  SetWord(lp.data(), 2, 2);
  const BYTE e[2][3] = {{1, 2, 3}, {250, 100, 7}};
  for (int i = 0; i < 2; i++)
    for (int k = 0; k < 3; k++) lp[4 + i * 4 + k] = e[i][k];
  HPALETTE pal = CreatePalette((LOGPALETTE*)lp.data());
  HPALETTE old = SelectPalette(ic, pal, FALSE);
  // The first call maps both entries into the system palette; the second finds them there already
  // and changes none.
  EXPECT_EQ(RealizePalette(ic), 2u);
  EXPECT_EQ(RealizePalette(ic), 0u);
  // The realized entry 1, 2, 3 now beats static black: a squared distance of 3 against 29.
  EXPECT_EQ(GetNearestColor(ic, RGB(2, 3, 4)), RGB(1, 2, 3));
  EXPECT_EQ(GetNearestColor(ic, PALETTERGB(249, 99, 8)), RGB(250, 100, 7));
  SelectPalette(ic, old, FALSE);
  DeleteObject(pal);
  DeleteDC(ic);
  unsetenv("FORMIDEX_PALETTE");
}

TEST(Device, CapabilitiesOfTheScreen) {
  // The size is set before the DC is made, and HORZRES and VERTRES must report it.
  GdiInitScreen(800, 600);
  // The lower-case name checks that the driver name is matched without regard to case.
  HDC ic = CreateIC("display", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(ic, PLANES), 1);
  EXPECT_GE(GetDeviceCaps(ic, NUMCOLORS), 16);
  int rc = GetDeviceCaps(ic, RASTERCAPS);
  EXPECT_EQ(rc & (RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB),
            RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB);
  EXPECT_EQ(rc & RC_PALETTE, 0);
  // Without a palette device the count is 0, and the null buffer goes unused.
  EXPECT_EQ(GetSystemPaletteEntries(ic, 1, 10, nullptr), 0u);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_TRUE(GdiIsDisplayDC(dc));
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  DeleteDC(dc);
  DeleteDC(ic);
  // Leaves a 1024 x 768 screen for whatever test runs next.
  GdiInitScreen(1024, 768);
}

TEST(Records, PackedLogFontAndExports) {
  LOGFONT lf{};
  lf.lfHeight = -13;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
  strcpy(lf.lfFaceName, "MS Sans Serif");
  BYTE b[cbLogFont];
  GdiPackLogFont(&lf, b);
  // The packed height is 16 bits and GetWord gives it unsigned, so -13 reads as 65523 until the
  // cast restores the sign.
  EXPECT_EQ((SHORT)GetWord(b, 0), -13);
  EXPECT_EQ(GetWord(b, 8), 700);
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[17], FF_SWISS | VARIABLE_PITCH);
  // Five words and eight single bytes come before the face name, hence offset 18.
  EXPECT_STREQ((const char*)b + 18, "MS Sans Serif");
  LOGFONT back;
  GdiUnpackLogFont(b, &back);
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_EQ(back.lfItalic, 1);
  EXPECT_STREQ(back.lfFaceName, "MS Sans Serif");

  GetStockObject(WHITE_BRUSH);
  HINSTANCE gdi = LoadLibrary("GDI.EXE");
  // LoadLibrary reports errors as values below 32, so a real module handle is 32 or more.
  ASSERT_GE(gdi, 32);
  EXPECT_EQ((void*)GetProcAddress(gdi, "PatBlt"), (void*)&PatBlt);
  // Export names are looked up without regard to case, and the address is that of the very
  // function linked into the program.
  EXPECT_EQ((void*)GetProcAddress(gdi, "createfontindirect"), (void*)&CreateFontIndirect);
}

}  // namespace
