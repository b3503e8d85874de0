// Device contexts: the screen framebuffer, display, memory, printer and information DCs, their
// attributes, MM_TEXT and scaled mapping, SaveDC/RestoreDC, the clip region and the composite clip
// (visible region AND clip region AND surface) that the raster core draws through, and
// GetDeviceCaps. USER sets display DCs' origins and visible regions through screen.h; printer DCs
// get their page and answers from printer.cpp.

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win/gdi/gdiint.h"

namespace {

// Display pixels, one uint32_t each, with no padding between rows. g_screen.pBits points into this
// vector, so whatever resizes it must also refresh pBits, as GdiInitScreen does.
std::vector<uint32_t> g_fb;
// Starts zeroed. A null pBits means the screen has not been set up yet; DC creation tests for that
// and sets it up on demand.
GdiScreenInfo g_screen{};

// The attributes of a freshly created DC. Window and viewport extents start equal, so MapAxis
// takes its short path and one logical unit is one pixel.
GdiState DefaultState() {
  GdiState s{};
  s.hpen = (HPEN)GetStockObject(BLACK_PEN);
  s.hbrush = (HBRUSH)GetStockObject(WHITE_BRUSH);
  s.hfont = (HFONT)GetStockObject(SYSTEM_FONT);
  s.hpal = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  s.crText = RGB(0, 0, 0);
  s.crBk = RGB(255, 255, 255);
  s.bkMode = OPAQUE;
  s.rop2 = R2_COPYPEN;
  s.polyFill = ALTERNATE;
  s.stretchMode = BLACKONWHITE;
  s.mapMode = MM_TEXT;
  s.wExt = {1, 1};
  s.vExt = {1, 1};
  return s;
}

// Common constructor for every kind of DC. Stock objects are initialised first because
// DefaultState fetches their handles. Returns 0 if no handle can be allocated.
HDC NewDC(int kind, HWND hwnd) {
  GdiInitStock();
  GdiObject* o;
  HDC h = GdiAlloc(kind == dcMemory ? OBJ_MEMDC : OBJ_DC, &o);
  if (!h) return 0;
  o->dc = std::make_unique<GdiDC>();
  o->dc->kind = kind;
  o->dc->hwnd = hwnd;
  o->dc->st = DefaultState();
  // A memory DC draws into its selected bitmap, so it begins with the stock one; the other kinds
  // keep a null hbm.
  if (kind == dcMemory) {
    o->dc->st.hbm = (HBITMAP)GetStockObject(DEFAULT_BITMAP);
  }
  return h;
}

// Clears the back link from bitmaps to this DC. Saved states are walked too, because a bitmap may
// be named only by a level that was never restored.
void ReleaseSelections(GdiDC* dc) {
  auto drop = [](HBITMAP hbm) {
    if (GdiObject* b = GdiGet(hbm, OBJ_BITMAP)) b->bm.hdcSel = 0;
  };
  drop(dc->st.hbm);
  for (GdiState& s : dc->saved) drop(s.hbm);
}

// Shared end of life for all DCs. The selections and the printer side are released while the GdiDC
// still exists, since both need its contents; only then are the object and its handle freed. A
// handle that is not a DC gives FALSE.
BOOL FreeDC(HDC hdc) {
  GdiObject* o = GdiGet(hdc, OBJ_DC);
  if (!o || !o->dc) return FALSE;
  ReleaseSelections(o->dc.get());
  PrnFreeDC(o->dc.get());
  o->dc.reset();
  GdiFree(hdc);
  return TRUE;
}

bool IsDisplayName(LPCSTR s) {
  return s && strcasecmp(s, "DISPLAY") == 0;
}

// Trims each rectangle to lim and drops those left empty. For example, {90,0,120,10} against a
// limit 100 wide becomes {90,0,100,10}, while {100,0,120,10} disappears because right edges are
// exclusive.
void ClipRect(std::vector<RECT>& out, const RECT& lim) {
  std::vector<RECT> res;
  for (RECT rc : out) {
    rc.left = std::max(rc.left, lim.left);
    rc.top = std::max(rc.top, lim.top);
    rc.right = std::min(rc.right, lim.right);
    rc.bottom = std::min(rc.bottom, lim.bottom);
    if (rc.left < rc.right && rc.top < rc.bottom) res.push_back(rc);
  }
  out.swap(res);
}

// Logical -> device for one coordinate along an axis.
int MapAxis(int l, int wOrg, int wExt, int vOrg, int vExt) {
  // Equal extents mean a scale of one, whatever their value, so only the origins matter and no
  // rounding occurs.
  if (wExt == vExt) return l - wOrg + vOrg;
  // Guards the division below; with no window extent every coordinate lands on the viewport
  // origin.
  if (wExt == 0) return vOrg;
  // The product is formed in 64 bits because a coordinate times an extent can exceed an int.
  long long v = (long long)(l - wOrg) * vExt;
  long long q = v / wExt;
  // Round to nearest, as the display driver does.
  long long rem = v - q * wExt;
  // Division truncates toward zero, so a remainder of half or more moves q one step away from
  // zero. With wExt 254 and vExt 96, l = 100 gives 9600 / 254 = 37 remainder 202, and 404 >= 254
  // makes it 38. With vExt -96 the same input gives -38; comparing the signs of v and wExt finds
  // the direction even when q is 0.
  if (2 * std::llabs(rem) >= std::llabs((long long)wExt)) q += ((v < 0) != (wExt < 0)) ? -1 : 1;
  return (int)q + vOrg;
}

// The inverse is the same formula with window and viewport exchanged. Both directions round, so a
// round trip need not be exact: at 254 to 96, logical 100 maps to 38, and 38 maps back to 101.
int UnmapAxis(int d, int wOrg, int wExt, int vOrg, int vExt) {
  return MapAxis(d, vOrg, vExt, wOrg, wExt);
}

DWORD PackPt(POINT p) { return MAKEPOINT(p.x, p.y); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The screen.

BOOL GdiInitScreen(int cx, int cy) {
  // The size limit matches the one in GdiDefaultScreenSize. A refused size leaves the current
  // screen untouched.
  if (cx < 1 || cy < 1 || cx > 8192 || cy > 8192) return FALSE;
  g_fb.assign((size_t)cx * cy, 0);
  g_screen.cx = cx;
  g_screen.cy = cy;
  g_screen.stride = cx;
  // Taken after the assign, which may move the vector's storage.
  g_screen.pBits = g_fb.data();
  g_screen.serial++;
  // Cached clips of display DCs were trimmed to the old screen size, so they must be rebuilt
  // before the next drawing.
  DcDirtyAllDisplay();
  return TRUE;
}

GdiScreenInfo GdiGetScreen() { return g_screen; }

// Gives 1024 by 768 unless the environment names another size. The outputs are filled in either
// way; FALSE only reports that a value was present but unusable, in which case the default stands.
BOOL GdiDefaultScreenSize(int* pcx, int* pcy) {
  int cx = 1024, cy = 768;
  BOOL ok = TRUE;
  if (const char* s = getenv("FORMIDEX_SCREEN")) {
    int w = 0, h = 0;
    char rest = 0;
    // The extra %c catches trailing text: "800x600" converts two items and is accepted, "800x600x"
    // converts three and is refused, and "800x" converts only one.
    if (sscanf(s, "%dx%d%c", &w, &h, &rest) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
      cx = w;
      cy = h;
    } else {
      ok = FALSE;
    }
  }
  *pcx = cx;
  *pcy = cy;
  return ok;
}

void GdiTouchScreen() { g_screen.serial++; }
void ScreenTouched() { g_screen.serial++; }

HDC GdiCreateDisplayDC(HWND hwnd) {
  // The first display DC brings the screen into being. The result of GdiDefaultScreenSize is
  // ignored because it leaves a usable size behind even on failure.
  if (!g_screen.pBits) {
    int cx, cy;
    GdiDefaultScreenSize(&cx, &cy);
    GdiInitScreen(cx, cy);
  }
  return NewDC(dcDisplay, hwnd);
}

void GdiDeleteDisplayDC(HDC hdc) { FreeDC(hdc); }

// Moves the DC's device origin on the surface. The clip region is stored relative to this origin,
// so the cached composite clip becomes stale.
void GdiSetDCOrigin(HDC hdc, int x, int y) {
  if (GdiDC* dc = DcGet(hdc)) {
    dc->xOrg = x;
    dc->yOrg = y;
    DcDirty(dc);
  }
}

// The region is in surface coordinates: DcClip does not shift it by the DC origin. A handle that
// is not a region, 0 included, makes the whole surface visible. The region data is copied, so the
// caller keeps its handle.
void GdiSetDCVisRgn(HDC hdc, HRGN hrgn) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return;
  GdiObject* r = GdiGet(hrgn, OBJ_REGION);
  dc->fVisAll = r == nullptr;
  if (r) dc->vis = r->rgn;
  DcDirty(dc);
}

HWND GdiGetDCWindow(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? dc->hwnd : 0;
}

BOOL GdiIsDisplayDC(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc && dc->kind == dcDisplay;
}

// Copies a screen rectangle onto itself moved by dx, dy, through a temporary display DC. The clip
// region is installed as the visible region, so it is in screen coordinates.
void GdiScrollScreenRect(const RECT* prc, int dx, int dy, HRGN hrgnClip) {
  if (!prc || !g_screen.pBits) return;
  HDC hdc = GdiCreateDisplayDC(0);
  if (hrgnClip) GdiSetDCVisRgn(hdc, hrgnClip);
  BitBlt(hdc, prc->left + dx, prc->top + dy, prc->right - prc->left, prc->bottom - prc->top, hdc,
         prc->left, prc->top, SRCCOPY);
  GdiDeleteDisplayDC(hdc);
}

// ---------------------------------------------------------------------------------------------
// DCs.

GdiDC* DcGet(HDC hdc) {
  GdiObject* o = GdiGet(hdc, OBJ_DC);
  return o ? o->dc.get() : nullptr;
}

// The printer's DC or information context (printer.cpp gives it the page and the paper).
static HDC NewPrinterDC(LPCSTR port, bool fInfo) {
  HDC hdc = NewDC(fInfo ? dcInfo : dcPrinter, 0);
  if (hdc && !PrnAttach(hdc, port, fInfo)) {
    FreeDC(hdc);
    return 0;
  }
  return hdc;
}

// Printer names are tried first; otherwise either driver or device must be DISPLAY, in any letter
// case.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void*) {
  if (PrnIsPrinterName(driver, device)) return NewPrinterDC(port, false);
  if (!IsDisplayName(driver) && !IsDisplayName(device)) return 0;
  return GdiCreateDisplayDC(0);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void*) {
  if (PrnIsPrinterName(driver, device)) return NewPrinterDC(port, true);
  if (!IsDisplayName(driver) && !IsDisplayName(device)) return 0;
  // An information DC has no surface, but GetDeviceCaps answers from g_screen, so the screen must
  // have its size by now.
  if (!g_screen.pBits) {
    int cx, cy;
    GdiDefaultScreenSize(&cx, &cy);
    GdiInitScreen(cx, cy);
  }
  return NewDC(dcInfo, 0);
}

HDC CreateCompatibleDC(HDC hdc) {
  GdiDC* src = DcGet(hdc);
  // A null handle is allowed and means compatible with the display; a non-null handle that is not
  // a DC is refused.
  if (hdc && !src) return 0;
  HDC h = NewDC(dcMemory, 0);
  // Compatible with the printer: the printer's resolution and answers, but its own bitmap.
  if (GdiDC* dc = DcGet(h); dc && src) dc->prn = src->prn;
  return h;
}

BOOL DeleteDC(HDC hdc) { return FreeDC(hdc); }

// Pushes a copy of the attributes and returns the new depth, which can be passed to RestoreDC as
// the level. Origin and visible region lie outside GdiState, so saving and restoring leave them
// alone.
int SaveDC(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int level) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  int n = (int)dc->saved.size();
  // Negative levels count back from the newest save. With three saves, -1 becomes 3, -3 becomes 1,
  // and -4 becomes 0, which the next test refuses.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  HBITMAP before = dc->st.hbm;
  dc->st = dc->saved[level - 1];
  // The restored level is used up along with every newer one, so restoring level 1 empties the
  // stack.
  dc->saved.resize(level - 1);
  if (dc->st.hbm != before) {
    // The bitmap's hdcSel must follow the selection: the one leaving is unlinked and the one
    // coming back is linked to this DC. Stock bitmaps are never tied to a DC here.
    if (GdiObject* b = GdiGet(before, OBJ_BITMAP)) b->bm.hdcSel = 0;
    if (GdiObject* b = GdiGet(dc->st.hbm, OBJ_BITMAP))
      if (!b->stock) b->bm.hdcSel = hdc;
  }
  // Both the clip region and the selected bitmap, which sets a memory DC's surface size, may have
  // changed.
  DcDirty(dc);
  return TRUE;
}

DWORD GetDCOrg(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? MAKEPOINT(dc->xOrg, dc->yOrg) : 0;
}

bool DcIsPaletteDevice() {
  // Read each time, so that a test can switch the device kind.
  const char* s = getenv("FORMIDEX_PALETTE");
  return s && atoi(s) == 256;
}

int GetDeviceCaps(HDC hdc, int index) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  int value;
  // The printer side answers first, also for memory DCs made compatible with a printer. Any index
  // it declines falls through to the display answers below.
  if (dc->prn && PrnDeviceCaps(dc, index, &value)) return value;
  bool pal = DcIsPaletteDevice();
  int cx = g_screen.cx, cy = g_screen.cy;
  // Memory DCs answer for the display they are compatible with, whatever bitmap they hold.
  int bits = pal ? 8 : 32;
  switch (index) {
    case DRIVERVERSION: return 0x30A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // An inch is 25.4 mm, so cx * 25.4 / 96 is written as cx * 254 / 960 to stay in integers. A
    // width of 1024 gives 270 after truncation.
    case HORZSIZE: return cx * 254 / 960;   // millimetres at 96 pixels per inch
    case VERTSIZE: return cy * 254 / 960;
    case HORZRES: return cx;
    case VERTRES: return cy;
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return 100;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return pal ? 20 : 0x7FFF;
    case PDEVICESIZE: return 32;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7FFF & ~0x0004;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (pal ? RC_PALETTE : 0);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel, about 50.9, rounded.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The composite clip.

void DcDirty(GdiDC* dc) { dc->dirty = true; }

// Finds the pixels a DC draws on, looked up anew on each call because the screen or the selected
// bitmap may have changed. An information DC matches no branch and gets a default surface. For the
// screen and for bitmaps the stride counts pixels, not bytes.
GdiSurface DcSurface(GdiDC* dc) {
  GdiSurface s;
  if (dc->kind == dcDisplay) {
    s.p = g_screen.pBits;
    s.cx = g_screen.cx;
    s.cy = g_screen.cy;
    s.stride = g_screen.stride;
    s.screen = true;
  } else if (dc->kind == dcMemory) {
    GdiObject* b = GdiGet(dc->st.hbm, OBJ_BITMAP);
    if (b && !b->bm.px.empty()) {
      s.p = b->bm.px.data();
      s.cx = b->bm.cx;
      s.cy = b->bm.cy;
      s.stride = b->bm.cx;
      s.mono = b->bm.Mono();
    }
  } else if (dc->kind == dcPrinter) {
    PrnSurface(dc, &s);
  }
  return s;
}

// Returns the clip in surface coordinates, rebuilt only when the dirty flag is set. Any change to
// origin, visible region, clip region or surface must therefore call DcDirty first. The reference
// points at the DC's own cache, and a later rebuild changes its contents.
const std::vector<RECT>& DcClip(GdiDC* dc) {
  if (!dc->dirty) return dc->clip;
  dc->dirty = false;
  dc->clip.clear();
  GdiSurface s = DcSurface(dc);
  if (!s.p) return dc->clip;
  RECT lim{0, 0, s.cx, s.cy};
  GdiRegion base;
  if (dc->kind == dcDisplay && !dc->fVisAll)
    base = dc->vis;
  else
    base.rects.push_back(lim);
  if (dc->st.fClip) {
    GdiRegion c = dc->st.clip;
    // The clip region is kept relative to the DC origin, and a copy is shifted onto the surface.
    // With origin (100,50), {0,0,20,10} becomes {100,50,120,60}. Shifting the stored region itself
    // would add the origin again on every rebuild.
    RgnOffset(c, dc->xOrg, dc->yOrg);
    GdiRegion both;
    RgnCombine(both, base, c, RGN_AND);
    base.rects.swap(both.rects);
  }
  dc->clip = base.rects;
  // The visible region comes from outside and may reach beyond the surface, so the result is
  // trimmed to keep drawing within the pixels.
  ClipRect(dc->clip, lim);
  GdiRegion tmp;
  tmp.rects = dc->clip;
  dc->clipBox = RgnBox(tmp);
  return dc->clip;
}

// ---------------------------------------------------------------------------------------------
// Mapping.

int DcX(GdiDC* dc, int x) {
  const GdiState& s = dc->st;
  return MapAxis(x, s.wOrg.x, s.wExt.x, s.vOrg.x, s.vExt.x) + dc->xOrg;
}
int DcY(GdiDC* dc, int y) {
  const GdiState& s = dc->st;
  return MapAxis(y, s.wOrg.y, s.wExt.y, s.vOrg.y, s.vExt.y) + dc->yOrg;
}
// Scales a length rather than a position: origins play no part, and absolute extents keep the sign
// of w even on a flipped axis. It truncates where MapAxis rounds, so 100 units at 254 to 96 give
// 37, not 38.
int DcW(GdiDC* dc, int w) {
  const GdiState& s = dc->st;
  if (s.wExt.x == s.vExt.x || s.wExt.x == 0) return w;
  return (int)((long long)w * std::abs(s.vExt.x) / std::abs(s.wExt.x));
}
int DcH(GdiDC* dc, int h) {
  const GdiState& s = dc->st;
  if (s.wExt.y == s.vExt.y || s.wExt.y == 0) return h;
  return (int)((long long)h * std::abs(s.vExt.y) / std::abs(s.wExt.y));
}

void DcLPtoSurface(GdiDC* dc, RECT* rc) {
  int l = DcX(dc, rc->left), r = DcX(dc, rc->right);
  int t = DcY(dc, rc->top), b = DcY(dc, rc->bottom);
  // A negative extent flips an axis, so the mapped corners are put back in order before use.
  rc->left = std::min(l, r);
  rc->right = std::max(l, r);
  rc->top = std::min(t, b);
  rc->bottom = std::max(t, b);
}

BOOL LPtoDP(HDC hdc, POINT* pt, int n) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || (!pt && n > 0)) return FALSE;
  for (int i = 0; i < n; i++) {
    pt[i].x = DcX(dc, pt[i].x) - dc->xOrg;
    pt[i].y = DcY(dc, pt[i].y) - dc->yOrg;
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* pt, int n) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || (!pt && n > 0)) return FALSE;
  const GdiState& s = dc->st;
  for (int i = 0; i < n; i++) {
    pt[i].x = UnmapAxis(pt[i].x, s.wOrg.x, s.wExt.x, s.vOrg.x, s.vExt.x);
    pt[i].y = UnmapAxis(pt[i].y, s.wOrg.y, s.wExt.y, s.vOrg.y, s.vExt.y);
  }
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  GdiDC* dc = DcGet(hdc);
  // Mode constants run consecutively from MM_TEXT to MM_ANISOTROPIC, so a range test is enough. 0
  // is no valid mode and serves as the failure result.
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  // Fixed modes at the device's pixels per inch (96 on the screen, 300 on the printer): window
  // units per inch against viewport pixels per inch; y grows upward.
  int dpi = DcDpi(dc);
  // Only the extents change; the origins stay. In MM_TWIPS at 96 dpi, a y of 720 maps to 720 * -96
  // / 1440 = -48, above the viewport origin. The cached clip stays valid because it is held in
  // device units.
  switch (mode) {
    case MM_TEXT: dc->st.wExt = {1, 1}; dc->st.vExt = {1, 1}; break;
    case MM_LOMETRIC: dc->st.wExt = {254, 254}; dc->st.vExt = {dpi, -dpi}; break;
    case MM_HIMETRIC: dc->st.wExt = {2540, 2540}; dc->st.vExt = {dpi, -dpi}; break;
    case MM_LOENGLISH: dc->st.wExt = {100, 100}; dc->st.vExt = {dpi, -dpi}; break;
    case MM_HIENGLISH: dc->st.wExt = {1000, 1000}; dc->st.vExt = {dpi, -dpi}; break;
    case MM_TWIPS: dc->st.wExt = {1440, 1440}; dc->st.vExt = {dpi, -dpi}; break;
    default: break;   // isotropic and anisotropic keep the extents until they are set
  }
  return old;
}

int GetMapMode(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? dc->st.mapMode : 0;
}

// Generates the Set, Get and Offset functions for one origin. Set and Offset return the previous
// value packed into a DWORD. A bad DC yields 0, which is also what an origin of (0,0) yields.
#define DC_POINT_PAIR(Set, Get, Offset, field)                                  \
  DWORD Set(HDC hdc, int x, int y) {                                            \
    GdiDC* dc = DcGet(hdc);                                                     \
    if (!dc) return 0;                                                          \
    DWORD old = PackPt(dc->st.field);                                           \
    dc->st.field = {x, y};                                                      \
    return old;                                                                 \
  }                                                                             \
  DWORD Get(HDC hdc) {                                                          \
    GdiDC* dc = DcGet(hdc);                                                     \
    return dc ? PackPt(dc->st.field) : 0;                                       \
  }                                                                             \
  DWORD Offset(HDC hdc, int dx, int dy) {                                       \
    GdiDC* dc = DcGet(hdc);                                                     \
    if (!dc) return 0;                                                          \
    DWORD old = PackPt(dc->st.field);                                           \
    dc->st.field.x += dx;                                                       \
    dc->st.field.y += dy;                                                       \
    return old;                                                                 \
  }
DC_POINT_PAIR(SetWindowOrg, GetWindowOrg, OffsetWindowOrg, wOrg)
DC_POINT_PAIR(SetViewportOrg, GetViewportOrg, OffsetViewportOrg, vOrg)
#undef DC_POINT_PAIR

static DWORD SetExt(HDC hdc, int x, int y, bool fWindow) {
  GdiDC* dc = DcGet(hdc);
  // Zero extents are refused, since both the mapping and the ratios below divide by an extent.
  if (!dc || x == 0 || y == 0) return 0;
  POINT& ext = fWindow ? dc->st.wExt : dc->st.vExt;
  DWORD old = PackPt(ext);
  // In MM_TEXT and the fixed-scale modes the extents belong to the mode, so the call only reports
  // the current value.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return old;
  ext = {x, y};
  if (dc->st.mapMode == MM_ISOTROPIC) {
    // Same scale on both axes: the viewport extent shrinks on the axis that would stretch more.
    GdiState& s = dc->st;
    // With window {100,100} and viewport {200,50}, sx is 2 and sy is 0.5, so the viewport becomes
    // {50,50}; each axis keeps its sign. The shrunken extent overwrites the requested one, so the
    // window extent should be set before the viewport extent.
    double sx = (double)s.vExt.x / s.wExt.x, sy = (double)s.vExt.y / s.wExt.y;
    if (std::abs(sx) < std::abs(sy))
      s.vExt.y = (int)(s.wExt.y * std::abs(sx) * (sy < 0 ? -1 : 1));
    else if (std::abs(sy) < std::abs(sx))
      s.vExt.x = (int)(s.wExt.x * std::abs(sy) * (sx < 0 ? -1 : 1));
  }
  return old;
}
DWORD SetWindowExt(HDC hdc, int x, int y) { return SetExt(hdc, x, y, true); }
DWORD SetViewportExt(HDC hdc, int x, int y) { return SetExt(hdc, x, y, false); }
DWORD GetWindowExt(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? PackPt(dc->st.wExt) : 0;
}
DWORD GetViewportExt(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? PackPt(dc->st.vExt) : 0;
}

// ---------------------------------------------------------------------------------------------
// Attributes.

#define DC_ATTR(Set, Get, Type, field, check)        \
  Type Set(HDC hdc, Type v) {                        \
    GdiDC* dc = DcGet(hdc);                          \
    if (!dc || !(check)) return 0;                   \
    Type old = (Type)dc->st.field;                   \
    dc->st.field = v;                                \
    return old;                                      \
  }                                                  \
  Type Get(HDC hdc) {                                \
    GdiDC* dc = DcGet(hdc);                          \
    return dc ? (Type)dc->st.field : 0;              \
  }
// Each check is an expression on the new value v. A value that fails it leaves the attribute
// unchanged and returns 0, as a bad DC does.
DC_ATTR(SetBkMode, GetBkMode, int, bkMode, v == TRANSPARENT || v == OPAQUE)
DC_ATTR(SetROP2, GetROP2, int, rop2, v >= R2_BLACK && v <= R2_WHITE)
DC_ATTR(SetPolyFillMode, GetPolyFillMode, int, polyFill, v == ALTERNATE || v == WINDING)
DC_ATTR(SetStretchBltMode, GetStretchBltMode, int, stretchMode, v >= 1 && v <= 4)
DC_ATTR(SetTextAlign, GetTextAlign, UINT, align, true)
DC_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, true)
#undef DC_ATTR

static COLORREF SwapColour(HDC hdc, COLORREF GdiState::*field, COLORREF cr) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.*field;
  dc->st.*field = cr;
  return old;
}
COLORREF SetTextColor(HDC hdc, COLORREF cr) { return SwapColour(hdc, &GdiState::crText, cr); }
COLORREF SetBkColor(HDC hdc, COLORREF cr) { return SwapColour(hdc, &GdiState::crBk, cr); }
COLORREF GetTextColor(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? dc->st.crText : 0;
}
COLORREF GetBkColor(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? dc->st.crBk : 0;
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  DWORD old = PackPt(dc->st.brushOrg);
  // Brush patterns repeat every 8 pixels, so only the origin modulo 8 matters: 10 becomes 2 and -1
  // becomes 7.
  dc->st.brushOrg = {x & 7, y & 7};
  return old;
}
DWORD GetBrushOrg(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  return dc ? PackPt(dc->st.brushOrg) : 0;
}

int SetTextJustification(HDC hdc, int breakExtra, int breakCount) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  // The extra space is converted to device units now, so a later change of mapping does not
  // rescale it. A break count of zero or less turns justification off.
  dc->st.breakExtra = breakCount > 0 ? DcW(dc, breakExtra) : 0;
  dc->st.breakCount = breakCount > 0 ? breakCount : 0;
  return 1;
}

DWORD SetMapperFlags(HDC hdc, DWORD) { return DcGet(hdc) ? 0 : CLR_INVALID; }

// ---------------------------------------------------------------------------------------------
// Clipping.

int SelectClipRgn(HDC hdc, HRGN hrgn) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    dc->st.fClip = false;
    dc->st.clip.rects.clear();
  } else {
    GdiObject* r = GdiGet(hrgn, OBJ_REGION);
    // Tested before anything is stored, so a bad handle leaves the old clip region in force.
    if (!r) return ERROR;
    dc->st.fClip = true;
    // Takes a copy in device units relative to the DC origin, with no logical mapping. Later
    // changes to the caller's region do not reach the DC.
    dc->st.clip = r->rgn;
  }
  DcDirty(dc);
  // Rebuilt at once because the return value describes the composite clip, not just the region
  // passed in.
  DcClip(dc);
  return dc->clip.empty() ? NULLREGION : dc->clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Body of ExcludeClipRect and IntersectClipRect. The logical rectangle goes to surface coordinates
// and back to origin-relative ones, the form in which the clip region is stored. The result
// describes the clip region alone, unlike that of SelectClipRgn.
static int ClipWithRect(HDC hdc, int l, int t, int r, int b, int mode) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return ERROR;
  RECT rc{l, t, r, b};
  DcLPtoSurface(dc, &rc);
  GdiRegion box;
  RgnSetRect(box, rc.left - dc->xOrg, rc.top - dc->yOrg, rc.right - dc->xOrg, rc.bottom - dc->yOrg);
  // Having no clip region means no limit, so a rectangle spanning the 16-bit range stands in for
  // it; RGN_DIFF then has something to cut a hole in.
  if (!dc->st.fClip) {
    dc->st.fClip = true;
    RgnSetRect(dc->st.clip, -32768, -32768, 32767, 32767);
  }
  GdiRegion out;
  RgnCombine(out, dc->st.clip, box, mode);
  dc->st.clip.rects.swap(out.rects);
  DcDirty(dc);
  return RgnType(dc->st.clip);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  return ClipWithRect(hdc, l, t, r, b, RGN_DIFF);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  return ClipWithRect(hdc, l, t, r, b, RGN_AND);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return ERROR;
  if (!dc->st.fClip) return SIMPLEREGION;
  // The offsets are logical distances, hence DcW and DcH rather than the position mapping.
  RgnOffset(dc->st.clip, DcW(dc, dx), DcH(dc, dy));
  DcDirty(dc);
  return RgnType(dc->st.clip);
}

int GetClipBox(HDC hdc, RECT* rc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !rc) return ERROR;
  // This call must come before clipBox is read, since it is what brings the box up to date.
  const std::vector<RECT>& clip = DcClip(dc);
  if (clip.empty()) {
    *rc = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // The box is in surface coordinates; the DC origin is taken off before DPtoLP, and the corners
  // are sorted afterwards because an axis may be flipped.
  POINT p[2] = {{dc->clipBox.left - dc->xOrg, dc->clipBox.top - dc->yOrg},
                {dc->clipBox.right - dc->xOrg, dc->clipBox.bottom - dc->yOrg}};
  DPtoLP(hdc, p, 2);
  rc->left = std::min(p[0].x, p[1].x);
  rc->right = std::max(p[0].x, p[1].x);
  rc->top = std::min(p[0].y, p[1].y);
  rc->bottom = std::max(p[0].y, p[1].y);
  return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Tests the mapped point against the composite clip. Right and bottom edges are exclusive, so a
// clip of {0,0,10,10} contains (9,9) but not (10,9).
BOOL PtVisible(HDC hdc, int x, int y) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  int sx = DcX(dc, x), sy = DcY(dc, y);
  for (const RECT& r : DcClip(dc))
    if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* prc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !prc) return FALSE;
  RECT rc = *prc;
  DcLPtoSurface(dc, &rc);
  // Any overlap with one clip rectangle is enough. The strict comparisons mean that rectangles
  // which merely share an edge do not count.
  for (const RECT& r : DcClip(dc))
    if (r.left < rc.right && rc.left < r.right && r.top < rc.bottom && rc.top < r.bottom)
      return TRUE;
  return FALSE;
}
