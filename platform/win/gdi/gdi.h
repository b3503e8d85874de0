// GDI of the Windows 3.x stand-in: device contexts, drawing objects, regions, bitmaps, palettes,
// fonts and text, and the printer (pages written to PDF), with Win16 semantics over our own
// rasterizer. Every GDI object is a 16-bit handle into one table (0 is never valid). The screen is
// one 32-bit framebuffer (screen.h); memory DCs draw into bitmaps, printer DCs into a page. USER,
// the controls and every drawing subsystem call these procedures.
#pragma once

#include "platform/win/wintypes.h"

// ---------------------------------------------------------------------------------------------
// Records passed to and from GDI (native records; LOGFONT also has a 50-byte packed form).

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;     // only x counts
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;        // BS_*
  COLORREF lbColor;
  intptr_t lbHatch;    // HS_* for BS_HATCHED; the HBITMAP for BS_PATTERN
};

enum { LF_FACESIZE = 32 };
struct LOGFONT {
  int lfHeight;        // < 0: character height; > 0: cell height; 0: the default size
  int lfWidth;         // 0: the face's own aspect
  int lfEscapement;
  int lfOrientation;
  int lfWeight;        // FW_*; 0 = normal
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
// The 50-byte Win16 image of a LOGFONT (16-bit fields, little-endian), as stored in records.
enum { cbLogFont = 50 };
void GdiPackLogFont(const LOGFONT* plf, BYTE* pb);
void GdiUnpackLogFont(const BYTE* pb, LOGFONT* plf);

struct TEXTMETRIC {
  int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  int tmAveCharWidth, tmMaxCharWidth, tmWeight;
  BYTE tmItalic, tmUnderlined, tmStruckOut;
  BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmPitchAndFamily;   // bit 0 (TMPF_FIXED_PITCH) set means VARIABLE pitch, as Win16 has it
  BYTE tmCharSet;
  int tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
};

struct BITMAP {
  int bmType;          // 0
  int bmWidth, bmHeight;
  int bmWidthBytes;    // bytes per scan line, even (Win16 word alignment)
  BYTE bmPlanes, bmBitsPixel;
  void* bmBits;        // NULL from GetObject
};

// Device-independent bitmaps. The functions read these through byte offsets, so a packed DIB
// from a resource or a file can be passed as it is (BITMAPINFOHEADER or the 12-byte core header).
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;      // height > 0: bottom-up rows; < 0: top-down
  WORD biPlanes, biBitCount;   // 1, 4, 8, 24 or 32 bits per pixel
  DWORD biCompression;         // BI_RGB, or BI_RLE8 / BI_RLE4 (biSizeImage the stream length)
  DWORD biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};
struct RGBQUAD { BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved; };
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAPCOREHEADER { DWORD bcSize; WORD bcWidth, bcHeight, bcPlanes, bcBitCount; };
struct RGBTRIPLE { BYTE rgbtBlue, rgbtGreen, rgbtRed; };
enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2 };
enum { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum { CBM_INIT = 4 };

struct PALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; };
struct LOGPALETTE {              // read through byte offsets: version, count, then 4-byte entries
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
enum { PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4 };

// ---------------------------------------------------------------------------------------------
// Constants.

// Object types (GetObjectType).
enum {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_METADC = 4, OBJ_PAL = 5, OBJ_FONT = 6,
  OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_METAFILE = 9, OBJ_MEMDC = 10,
};

// Stock objects.
enum {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16,
  DEFAULT_BITMAP = 17,         // our own: the 1x1 monochrome bitmap of a new memory DC
  STOCK_LAST = 17,
};

// Pens.
enum {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6,
};

// Brushes.
enum { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL, BS_HATCHED = 2, BS_PATTERN = 3,
       BS_INDEXED = 4, BS_DIBPATTERN = 5 };
enum { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
       HS_DIAGCROSS = 5 };

// Binary raster operations (SetROP2).
enum {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};

// Ternary raster operations: bits 16-23 are the truth table over P (0xF0), S (0xCC), D (0xAA).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes, fill modes, stretch modes, mapping modes.
enum { TRANSPARENT = 1, OPAQUE = 2 };
enum { ALTERNATE = 1, WINDING = 2 };
enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3 };
enum { MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
       MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };

// Regions.
enum { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Text alignment (SetTextAlign).
enum {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};
// ExtTextOut options.
enum { ETO_GRAYED = 1, ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

// DrawText formats.
enum : UINT {
  DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040,
  DT_TABSTOP = 0x0080, DT_NOCLIP = 0x0100, DT_EXTERNALLEADING = 0x0200, DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800, DT_INTERNAL = 0x1000,
};

// Fonts.
enum {
  FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400,
  FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900,
};
enum { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255 };
// Pitch and family bits are combined with each other, so they are plain constants.
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30,
               FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;
constexpr BYTE TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04,
               TMPF_DEVICE = 0x08;
enum { OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1,
       PROOF_QUALITY = 2 };
enum { RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004 };

// GetDeviceCaps indexes and values.
enum {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMMARKERS = 20, NUMFONTS = 22,
  NUMCOLORS = 24, PDEVICESIZE = 26, CURVECAPS = 28, LINECAPS = 30, POLYGONALCAPS = 32,
  TEXTCAPS = 34, CLIPCAPS = 36, RASTERCAPS = 38, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44,
  LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108,
};
enum { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_RASCAMERA = 3,
       DT_CHARSTREAM = 4, DT_METAFILE = 5, DT_DISPFILE = 6 };
enum {
  RC_BITBLT = 0x0001, RC_BANDING = 0x0002, RC_SCALING = 0x0004, RC_BITMAP64 = 0x0008,
  RC_GDI20_OUTPUT = 0x0010, RC_DI_BITMAP = 0x0080, RC_PALETTE = 0x0100, RC_DIBTODEV = 0x0200,
  RC_BIGFONT = 0x0400, RC_STRETCHBLT = 0x0800, RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000,
};

// Colours through a palette: PALETTEINDEX picks an entry of the DC's palette; PALETTERGB asks for
// the nearest entry of it.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr DWORD CLR_INVALID = 0xFFFFFFFFu;

// The DWORD answers of MoveTo, SetWindowOrg and friends: x in the low word, y in the high word.
constexpr DWORD MAKEPOINT(int x, int y) { return MAKELONG((WORD)x, (WORD)y); }

// ---------------------------------------------------------------------------------------------
// Device contexts.

HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpInitData);
HDC CreateIC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpInitData);
HDC CreateCompatibleDC(HDC hdc);             // 0: compatible with the screen
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);                         // the new save level, 0 on failure
BOOL RestoreDC(HDC hdc, int nSavedDC);       // a level, or -1 for the last one saved
int GetDeviceCaps(HDC hdc, int index);
DWORD GetDCOrg(HDC hdc);                     // the device origin in screen coordinates

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);    // regions: the result of SelectClipRgn instead
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ h);                // FALSE for an object selected into a DC
int GetObject(HGDIOBJ h, int cb, void* pv);  // LOGPEN, LOGBRUSH, LOGFONT, BITMAP or a WORD count
int GetObjectType(HGDIOBJ h);
BOOL UnrealizeObject(HGDIOBJ h);             // patterns align to the brush origin at every use
HGDIOBJ GetCurrentObject(HDC hdc, UINT objectType);

// Attributes.
COLORREF SetTextColor(HDC hdc, COLORREF cr);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF cr);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
DWORD SetBrushOrg(HDC hdc, int x, int y);    // on the surface (display DCs: the screen), 0-7
DWORD GetBrushOrg(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
int SetTextJustification(HDC hdc, int breakExtra, int breakCount);
DWORD SetMapperFlags(HDC hdc, DWORD flags);

// Mapping: logical -> device is (l - windowOrg) * viewportExt / windowExt + viewportOrg.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
DWORD SetWindowExt(HDC hdc, int x, int y);   // only MM_ISOTROPIC / MM_ANISOTROPIC
DWORD GetWindowExt(HDC hdc);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetViewportExt(HDC hdc);
BOOL DPtoLP(HDC hdc, POINT* lppt, int count);
BOOL LPtoDP(HDC hdc, POINT* lppt, int count);

// ---------------------------------------------------------------------------------------------
// Pens, brushes.

HPEN CreatePen(int style, int width, COLORREF cr);
HPEN CreatePenIndirect(const LOGPEN* plp);
HBRUSH CreateSolidBrush(COLORREF cr);
HBRUSH CreateHatchBrush(int hatch, COLORREF cr);
HBRUSH CreatePatternBrush(HBITMAP hbm);      // the top-left 8x8 of the bitmap, copied
HBRUSH CreateDIBPatternBrush(HGLOBAL hPackedDib, UINT usage);
HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDib, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plb);

// ---------------------------------------------------------------------------------------------
// Drawing.

DWORD MoveTo(HDC hdc, int x, int y);         // the old current position
BOOL MoveToEx(HDC hdc, int x, int y, POINT* pptOld);
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, int x, int y);          // the end point is not drawn
BOOL Polyline(HDC hdc, const POINT* ppt, int count);
BOOL Polygon(HDC hdc, const POINT* ppt, int count);
BOOL PolyPolygon(HDC hdc, const POINT* ppt, const int* pcounts, int nPolys);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseW, int ellipseH);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xStart, int yStart, int xEnd, int yEnd);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr);   // the colour set; CLR_INVALID outside
COLORREF GetPixel(HDC hdc, int x, int y);                // CLR_INVALID outside the clip
typedef void (*LINEDDAPROC)(int x, int y, LPARAM lParam);
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM lParam);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF crBorder);
enum { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF cr, UINT type);

// Rectangles painted with a brush (the DC's pen and brush are not used); the right and bottom
// edges are excluded, as with every rectangle in logical coordinates.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
void InvertRect(HDC hdc, const RECT* lprc);
void DrawFocusRect(HDC hdc, const RECT* lprc);           // a dotted XOR frame; twice erases it

// Block transfers. A monochrome source on a colour destination turns 1 bits into the
// destination's background colour and 0 bits into its text colour; a colour source on a
// monochrome destination gives 1 where the pixel equals the source's background colour.
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
BOOL BitBlt(HDC hdcDst, int x, int y, int cx, int cy, HDC hdcSrc, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC hdcDst, int x, int y, int cx, int cy, HDC hdcSrc, int xSrc, int ySrc,
                int cxSrc, int cySrc, DWORD rop);

// ---------------------------------------------------------------------------------------------
// Regions: lists of rectangles, in whatever coordinates the caller means (the region calls do not
// map them). FillRgn and its kin take logical coordinates; SelectClipRgn device coordinates.

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* lprc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* lprc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH);
HRGN CreatePolygonRgn(const POINT* ppt, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* ppt, const int* pcounts, int nPolys, int fillMode);
void SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int mode);  // region type or ERROR
int OffsetRgn(HRGN hrgn, int dx, int dy);
int GetRgnBox(HRGN hrgn, RECT* lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprc);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int cx, int cy);
BOOL InvertRgn(HDC hdc, HRGN hrgn);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
// Our own: the rectangles of a region (banded: by top, then left); returns the count, and copies
// at most max of them.
int GdiGetRgnRects(HRGN hrgn, RECT* prc, int max);

// Clipping (device coordinates for regions, logical for the rectangle calls).
int SelectClipRgn(HDC hdc, HRGN hrgn);       // a copy is kept; 0 removes the clip region
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT* lprc);         // logical coordinates
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprc);

// ---------------------------------------------------------------------------------------------
// Bitmaps. Device bitmaps are monochrome (1 bit, rows word-aligned, 1 = white) or of the screen's
// format (32 bits, 0x00RRGGBB per pixel). CreateBitmap with another colour depth makes a screen-
// format bitmap; initial bits are taken for 24 and 32 bits per pixel only.

HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* pBits);
HBITMAP CreateBitmapIndirect(const BITMAP* pbm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);   // a memory DC's own depth
HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbih, DWORD init, const void* pBits,
                       const BITMAPINFO* pbmi, UINT usage);
LONG GetBitmapBits(HBITMAP hbm, LONG cb, void* pBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pBits);
DWORD SetBitmapDimension(HBITMAP hbm, int x, int y);
DWORD GetBitmapDimension(HBITMAP hbm);
// With pBits NULL, GetDIBits fills in the header (size, image size) and the colour table only.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT startScan, UINT numScans, void* pBits,
              BITMAPINFO* pbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT startScan, UINT numScans, const void* pBits,
              const BITMAPINFO* pbmi, UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, int cx, int cy, int xSrc, int ySrc,
                      UINT startScan, UINT numScans, const void* pBits, const BITMAPINFO* pbmi,
                      UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc,
                  int cxSrc, int cySrc, const void* pBits, const BITMAPINFO* pbmi, UINT usage,
                  DWORD rop);
// Our own: the size of a packed DIB's header plus colour table, and of the whole packed DIB
// with its rows (0 for a header we refuse), so that DIBs from files can be checked first.
DWORD GdiDibHeaderSize(const void* pPackedDib);
DWORD GdiDibSize(const void* pPackedDib);

// ---------------------------------------------------------------------------------------------
// Palettes. The screen is a true-colour device unless FORMIDEX_PALETTE=256 (then it reports a
// 256-entry palette device: RC_PALETTE, 8 bits per pixel, 20 reserved colours).

HPALETTE CreatePalette(const LOGPALETTE* plp);
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL fForceBackground);
UINT RealizePalette(HDC hdc);               // entries newly mapped into the system palette
UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* ppe);
UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* ppe);
void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* ppe);
BOOL ResizePalette(HPALETTE hpal, UINT count);
UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF cr);
COLORREF GetNearestColor(HDC hdc, COLORREF cr);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* ppe);
UINT GetSystemPaletteUse(HDC hdc);
UINT SetSystemPaletteUse(HDC hdc, UINT use);
enum { SYSPAL_STATIC = 1, SYSPAL_NOSTATIC = 2 };
void UpdateColors(HDC hdc);

// ---------------------------------------------------------------------------------------------
// Fonts and text. Faces: Arial, Helv, MS Sans Serif -> Liberation Sans; Times New Roman, Times,
// Tms Rmn, MS Serif -> Liberation Serif; Courier, Courier New -> Liberation Mono; System ->
// Liberation Sans bold; other names by pitch and family. Text is Windows-1252.

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR lpszFace);
HFONT CreateFontIndirect(const LOGFONT* plf);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* ptm);
int GetTextFace(HDC hdc, int cb, LPSTR lpszFace);        // the length copied
DWORD GetTextExtent(HDC hdc, LPCSTR lpsz, int cb);       // MAKELONG(cx, cy)
BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpsz, int cb, SIZE* psz);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* pWidths);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR lpsz, int cb, int nTabs, const int* pTabs);
typedef int (*FONTENUMPROC)(const LOGFONT* plf, const TEXTMETRIC* ptm, int fontType, LPARAM lp);
int EnumFonts(HDC hdc, LPCSTR lpszFace, FONTENUMPROC proc, LPARAM lParam);
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC proc, LPARAM lParam);
int AddFontResource(LPCSTR lpszFile);        // 0: only the built-in faces exist
BOOL RemoveFontResource(LPCSTR lpszFile);

// cb < 0 means a zero-terminated string for DrawText, TabbedTextOut and GrayString.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpsz, int cb);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCSTR lpsz, UINT cb,
                const int* lpDx);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR lpsz, int cb, int nTabs, const int* pTabs,
                   int tabOrigin);       // MAKELONG(cx, cy) of the text drawn
int DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT* lprc, UINT format);     // the text height
typedef BOOL (*GRAYSTRINGPROC)(HDC hdc, LPARAM lpData, int cb);
BOOL GrayString(HDC hdc, HBRUSH hbr, GRAYSTRINGPROC proc, LPARAM lpData, int cb, int x, int y,
                int cx, int cy);    // proc NULL: lpData is the text

// ---------------------------------------------------------------------------------------------
// Printing. The one printer is driver "PDF", device "PDF Printer": CreateDC gives a 300 dpi page
// surface (Letter, or A4 when WIN.INI says so) and a job writes one PDF file, one image per page.
// A port (or DOCINFO output) that is a file name ending in ".pdf" (DOS names map as for files):
// that file, replaced. Any other port ("FILE:", empty): a new file named after the document title
// in $FORMIDEX_PRINT_DIR, else the documents folder, else the home folder, never overwriting
// ("Title (2).pdf").

// Tests: a procedure told of each drawing call on any DC, with the numbers as the caller gave
// them (logical coordinates): "LineTo" (from x, y, to x, y), "Polygon" (the points' x, y),
// "Rectangle", "Ellipse", "RoundRect" (left, top, right, bottom), "StretchBlt" (x, y, cx, cy)
// and "ExtTextOut" (x, y, with the text). 0 removes it; the previous one is returned.
typedef void (*GDICALLRECORDER)(HDC hdc, const char* call, const int* args, int count, const char* text, int cb);
GDICALLRECORDER GdiSetCallRecorder(GDICALLRECORDER recorder);

// Escapes of Windows 3.0.
enum {
  NEWFRAME = 1, ABORTDOC = 2, NEXTBAND = 3, DRAFTMODE = 7, QUERYESCSUPPORT = 8, SETABORTPROC = 9,
  STARTDOC = 10, ENDDOC = 11, GETPHYSPAGESIZE = 12, GETPRINTINGOFFSET = 13, SETCOPYCOUNT = 17,
};
// Spooler errors (negative answers of the escapes and of the job functions).
enum {
  SP_NOTREPORTED = 0x4000, SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4,
  SP_OUTOFMEMORY = -5,
};
// The abort procedure: called with (hdc, 0) between bands and pages; FALSE aborts the job.
typedef BOOL (*ABORTPROC)(HDC hdc, int code);

// lpIn and lpOut by escape: SETABORTPROC lpIn is the ABORTPROC itself; STARTDOC lpIn the title
// (cbIn its length, or <= 0 for a zero-terminated one); NEXTBAND lpOut a RECT (the whole page,
// then an empty rectangle that ends the page); QUERYESCSUPPORT lpIn the escape number (a 16-bit
// word, or an int); GETPHYSPAGESIZE / GETPRINTINGOFFSET lpOut a POINT in device units;
// DRAFTMODE lpIn an int (1 draft, 0 not); SETCOPYCOUNT lpIn an int (the copies of each page,
// 1-999), lpOut an int (0 or the count set).
// Answers > 0 for success, 0 for an escape the device lacks, SP_* on failure.
int Escape(HDC hdc, int nEscape, int cbIn, const void* lpIn, void* lpOut);

struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;   // NULL: the port decides
};
int StartDoc(HDC hdc, const DOCINFO* pdi);   // the job number (> 0) or SP_*
int EndDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);                        // emits the page
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// ---------------------------------------------------------------------------------------------
// Our own helpers for the rest of the stand-in.

int GdiObjectCount();                        // live objects and DCs, stock objects excluded
// The tab rule of TabbedTextOut: the next stop after x for nTabs stops (pixels from origin; one
// stop means every pTabs[0] pixels, none every defWidth), default stops past the last one.
int GdiNextTabStop(int x, int nTabs, const int* pTabs, int origin, int defWidth);
COLORREF GdiNearestColor(COLORREF cr);       // what a pixel of the screen holds for cr
// Registers GDI's procedures in the module table under "GDI" (idempotent).
void GdiRegisterExports();
