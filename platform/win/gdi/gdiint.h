// GDI's private records: the object table, device contexts with their saved states, regions as
// banded rectangle lists, drawing surfaces and the raster core that every drawing call ends in.
// Only platform/win/gdi includes it.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/gdi/gdi.h"
#include "platform/win/gdi/screen.h"

// ---------------------------------------------------------------------------------------------
// Regions: non-overlapping rectangles sorted by top then left, in bands (every rectangle of a
// band has the same top and bottom), horizontally adjacent rectangles merged and equal adjacent
// bands joined. So two equal areas have equal lists.

struct GdiRegion {
  std::vector<RECT> rects;
};
RECT RgnBox(const GdiRegion& r);
int RgnType(const GdiRegion& r);
void RgnSetRect(GdiRegion& r, int l, int t, int rr, int b);
void RgnCombine(GdiRegion& out, const GdiRegion& a, const GdiRegion& b, int mode);
void RgnOffset(GdiRegion& r, int dx, int dy);
bool RgnContains(const GdiRegion& r, int x, int y);
// Builds a region from row spans (y, x0, x1), rows in ascending order.
struct GdiSpan { int y, x0, x1; };
void RgnFromSpans(GdiRegion& r, const std::vector<GdiSpan>& spans);
// Row spans of shapes (device coordinates, right and bottom excluded).
void ShapeEllipseSpans(int l, int t, int r, int b, std::vector<GdiSpan>& out);
void ShapeRoundRectSpans(int l, int t, int r, int b, int ew, int eh, std::vector<GdiSpan>& out);
void ShapePolygonSpans(const POINT* pt, const int* counts, int nPolys, int fillMode,
                       std::vector<GdiSpan>& out);

// ---------------------------------------------------------------------------------------------
// Device contexts.

enum { dcDisplay = 1, dcMemory = 2, dcInfo = 3, dcPrinter = 4 };

struct GdiPrinter;                   // printer.cpp: the page, the paper and the job of a printer DC

struct GdiState {
  HPEN hpen;
  HBRUSH hbrush;
  HFONT hfont;
  HPALETTE hpal;
  HBITMAP hbm;
  COLORREF crText, crBk;
  int bkMode, rop2, polyFill, stretchMode, mapMode;
  POINT wOrg, wExt, vOrg, vExt;
  POINT brushOrg, cur;
  UINT align;
  int charExtra, breakExtra, breakCount;
  bool fClip;
  GdiRegion clip;                    // device coordinates
};

struct GdiDC {
  int kind = 0;
  HWND hwnd = 0;
  int xOrg = 0, yOrg = 0;            // device origin on the surface (display: screen coordinates)
  bool fVisAll = true;
  GdiRegion vis;                     // display DCs: screen coordinates
  std::shared_ptr<GdiPrinter> prn;   // printer DCs, information contexts and compatible DCs
  GdiState st{};
  std::vector<GdiState> saved;
  // The composite clip on the surface, remade when dirty.
  bool dirty = true;
  std::vector<RECT> clip;
  RECT clipBox{};
};

// ---------------------------------------------------------------------------------------------
// Objects.

struct GdiBitmap {
  int cx = 0, cy = 0;
  int planes = 1, bitsPixel = 1;     // as reported; storage is always 32 bits per pixel
  std::vector<uint32_t> px;          // mono pixels are 0 or 0xFFFFFF
  HDC hdcSel = 0;                    // the memory DC it is selected into
  DWORD dim = 0;
  bool Mono() const { return bitsPixel == 1 && planes == 1; }
};

struct GdiPalette {
  std::vector<PALETTEENTRY> entries;
};

struct GdiFontFace;                  // font.cpp: a realised face at one size

struct GdiObject {
  int type = 0;                      // OBJ_*
  bool stock = false;
  LOGPEN pen{};
  LOGBRUSH brush{};
  uint32_t pattern[64] = {};         // BS_PATTERN/BS_DIBPATTERN: 8x8 colours (mono: 0/0xFFFFFF)
  bool patternMono = false;
  LOGFONT lf{};
  GdiRegion rgn;
  GdiBitmap bm;
  GdiPalette pal;
  std::unique_ptr<GdiDC> dc;         // OBJ_DC / OBJ_MEMDC
};

GdiObject* GdiGet(HANDLE h, int type = 0);   // 0 for a handle that is not a live object of type
HANDLE GdiAlloc(int type, GdiObject** pp);
void GdiFree(HANDLE h);
void GdiInitStock();
bool GdiIsSelected(HGDIOBJ h);

GdiDC* DcGet(HDC hdc);
// Tells the tests' recorder (GdiSetCallRecorder) of a drawing call.
void GdiRecordCall(HDC hdc, const char* call, const int* args, int count, const char* text = nullptr, int cb = 0);
// The surface a DC draws on.
struct GdiSurface {
  uint32_t* p = nullptr;
  int cx = 0, cy = 0, stride = 0;
  bool mono = false, screen = false;
};
GdiSurface DcSurface(GdiDC* dc);
const std::vector<RECT>& DcClip(GdiDC* dc);   // surface coordinates
void DcDirty(GdiDC* dc);
void DcDirtyAllDisplay();
// Logical -> surface coordinates.
int DcX(GdiDC* dc, int x);
int DcY(GdiDC* dc, int y);
int DcW(GdiDC* dc, int w);                    // a logical width as device pixels
int DcH(GdiDC* dc, int h);
void DcLPtoSurface(GdiDC* dc, RECT* rc);      // normalised
COLORREF DcResolve(GdiDC* dc, COLORREF cr);   // PALETTEINDEX/PALETTERGB -> RGB
bool DcIsPaletteDevice();
void ScreenTouched();

// ---------------------------------------------------------------------------------------------
// Raster core. Pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.

inline uint32_t PixFromCr(COLORREF cr) {
  return ((cr & 0xFF) << 16) | (cr & 0xFF00) | ((cr >> 16) & 0xFF);
}
inline COLORREF CrFromPix(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
inline uint32_t MonoOf(uint32_t pix) {        // nearest of black and white
  int r = (pix >> 16) & 0xFF, g = (pix >> 8) & 0xFF, b = pix & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 12750 ? 0xFFFFFF : 0;
}

// The pattern of one operation: 8x8 pixels in the destination's format, and which of them are
// drawn (transparent hatch background leaves the rest alone). Aligned to the surface at org.
struct GdiPattern {
  uint32_t px[64];
  bool fMask = false;
  uint8_t mask[64];
  int xOrg = 0, yOrg = 0;
  bool fSolid = true;
};
// The DC's brush (or the given one) realised for its destination; FALSE for a null brush.
bool PatFromBrush(GdiDC* dc, HBRUSH hbr, GdiPattern* pat);
void PatSolid(GdiPattern* pat, uint32_t pix);
// A ROP2 code as the equivalent ternary operation byte over the pattern.
BYTE Rop3FromRop2(int rop2);
uint32_t Rop3Eval(BYTE rop, uint32_t p, uint32_t s, uint32_t d);

// Applies rop to the surface rectangle (surface coordinates) through the DC's clip. The source,
// when used, is a row-major pixel block already converted to the destination's format, addressed
// so that src[(y - y0) * srcStride + (x - x0)] lines up with (x, y).
void RasterRect(GdiDC* dc, int x0, int y0, int x1, int y1, BYTE rop, const GdiPattern* pat,
                const uint32_t* src, int srcStride);
// Spans of a shape, each drawn with the rop and pattern.
void RasterSpans(GdiDC* dc, const std::vector<GdiSpan>& spans, BYTE rop, const GdiPattern* pat);
// Spans with their own given per-pixel mask (text glyphs): draws pixels whose mask is set.
void RasterMaskRow(GdiDC* dc, int y, int x0, const uint8_t* mask, int n, BYTE rop,
                   const GdiPattern* pat);

// Pens: draw a polyline (surface coordinates) with the DC's pen and ROP2.
void PenPolyline(GdiDC* dc, const POINT* pt, int n, bool fClose);

// Fonts.
struct GdiGlyph {
  int advance = 0;                   // pixels
  int left = 0, top = 0;             // bitmap offset from the pen position, top above baseline
  int w = 0, h = 0;
  std::vector<uint8_t> bits;         // w*h, 1 = ink
};
// A font at dpi pixels per inch: explicit heights are device pixels, while the stock fonts and
// the default height (0) are sized for 96 and scale to the device.
GdiFontFace* FontRealize(HFONT hfont, int dpi = 96);
GdiFontFace* DcFontFace(GdiDC* dc);           // the DC's font realised for its device
const GdiGlyph* FontGlyph(GdiFontFace* f, BYTE ch);
void FontMetrics(GdiFontFace* f, TEXTMETRIC* tm);
void FontLines(GdiFontFace* f, int* underPos, int* underThick, int* strikePos, int* strikeThick);
HFONT DcFont(GdiDC* dc);
// Width of text as TextOut spaces it (character extra and justification included).
int TextWidth(GdiDC* dc, GdiFontFace* f, LPCSTR s, int n);

// ---------------------------------------------------------------------------------------------
// Printing (printer.cpp, pdf.cpp).

// TRUE when driver or device names the PDF printer (case-insensitive).
bool PrnIsPrinterName(LPCSTR driver, LPCSTR device);
// Makes a new DC (dcPrinter, or dcInfo for an information context) the printer's, with its
// page surface (none for an information context). FALSE when the page cannot be allocated.
bool PrnAttach(HDC hdc, LPCSTR port, bool fInfo);
// Called as a printer DC is deleted: a running job is abandoned and its file removed.
void PrnFreeDC(GdiDC* dc);
bool PrnSurface(GdiDC* dc, GdiSurface* s);
// The printer's own answers (size, resolution, colours, raster caps); FALSE for the others,
// which it shares with the display.
bool PrnDeviceCaps(GdiDC* dc, int index, int* value);
int DcDpi(GdiDC* dc);                         // LOGPIXELSY of the device (96 for the screen)
// The file name a document title gives (without ".pdf"): Windows-1252 made UTF-8, no path
// separators, no control characters, no "..", no leading or trailing dots and blanks, at most
// 200 bytes; "Document" when nothing is left.
std::string PrnFileBase(LPCSTR title, int cch);

// A PDF file being written: a temporary file beside the target, renamed at the end.
struct GdiPdf;
// Opens the temporary file. exactPath non-empty: the file to write (replaced at the end);
// else a new file base.pdf (base (2).pdf, ...) in folder. NULL when it cannot be created.
GdiPdf* GdiPdfOpen(const std::string& folder, const std::string& base,
                   const std::string& exactPath, LPCSTR title, int cchTitle);
// Writes one page: cx x cy pixels (0x00RRGGBB, rows top-down) at dpi. FALSE on a write error.
// fGray: the page in shades of grey (draft mode), a third of the image's bytes.
bool GdiPdfPage(GdiPdf* pdf, const uint32_t* px, int cx, int cy, int dpi, bool fGray = false);
int GdiPdfPageCount(const GdiPdf* pdf);
// Writes the page tree, the cross-reference table and the trailer and gives the file its name
// (the path in pathOut). FALSE on a write error; the temporary file is removed either way.
bool GdiPdfClose(GdiPdf* pdf, std::string* pathOut);
// Removes the temporary file without writing anything more.
void GdiPdfDiscard(GdiPdf* pdf);
