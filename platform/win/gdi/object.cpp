// The GDI object table: 16-bit handles for pens, brushes, fonts, bitmaps, regions, palettes and
// DCs, the stock objects, SelectObject/DeleteObject/GetObject, and pen and brush creation.
// Every GDI file reaches objects through GdiGet; USER and the rest of the stand-in call the API.

#include "platform/win/gdi/gdiint.h"

namespace {

// Keeps GDI objects in one table where the handle is the index, and covers their life from
// creation through selection to deletion. GdiAlloc sets up the stock objects on first use, takes a
// freed handle or appends a slot, and the creation functions then fill in the object. SelectObject
// puts handles into the DC's state, so DeleteObject asks GdiIsSelected, which scans current and
// saved states, before GdiFree empties the slot. Objects sit behind unique_ptr, so a GdiObject
// pointer survives growth of the table but not GdiFree of its handle.
std::vector<std::unique_ptr<GdiObject>> g_objects;   // index = handle; 0 unused
// Freed handles waiting for reuse. GdiFree inserts at the front and GdiAlloc takes from the back,
// so this is a first in, first out queue.
std::vector<HANDLE> g_free;
HANDLE g_stock[STOCK_LAST + 1];
bool g_stockDone;

HPEN StockPen(int style, COLORREF cr) {
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_PEN, &o);
  o->pen = {(UINT)style, {1, 0}, cr};
  // This flag makes DeleteObject leave the object alone and GdiObjectCount skip it.
  o->stock = true;
  return h;
}

HBRUSH StockBrush(int style, COLORREF cr) {
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_BRUSH, &o);
  o->brush = {(UINT)style, cr, 0};
  o->stock = true;
  return h;
}

HFONT StockFont(int height, int weight, BYTE pitch, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
  // terminated.
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  HFONT h = CreateFontIndirect(&lf);
  GdiGet(h)->stock = true;
  return h;
}

// The 20 static colours of the default palette.
const BYTE kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

}  // namespace

// Type 0 accepts a live object of whatever type. Asking for OBJ_DC also finds an OBJ_MEMDC, but
// asking for OBJ_MEMDC does not find an OBJ_DC.
GdiObject* GdiGet(HANDLE h, int type) {
  if (!h || h >= g_objects.size() || !g_objects[h]) return nullptr;
  GdiObject* o = g_objects[h].get();
  if (type && o->type != type) {
    // A DC handle asked for as a DC of either kind.
    if (!(type == OBJ_DC && o->type == OBJ_MEMDC)) return nullptr;
  }
  return o;
}

// Gives a default-initialised object with only its type set. When the table is full it returns 0
// and a null *pp, so the handle must be tested before the object is touched.
HANDLE GdiAlloc(int type, GdiObject** pp) {
  if (!g_stockDone) GdiInitStock();
  HANDLE h = 0;
  if (!g_free.empty()) {
    h = g_free.back();
    g_free.pop_back();
  } else {
    // Handles start above the small numbers (system colour indexes, booleans) that callers
    // sometimes pass where a handle goes, so those are never mistaken for objects.
    if (g_objects.empty()) g_objects.resize(0x40);
    // Handles have to fit in 16 bits; the highest one handed out is 0xFFFE.
    if (g_objects.size() >= 0xFFFF) {
      *pp = nullptr;
      return 0;
    }
    h = (HANDLE)g_objects.size();
    g_objects.emplace_back();
  }
  g_objects[h] = std::make_unique<GdiObject>();
  g_objects[h]->type = type;
  *pp = g_objects[h].get();
  return h;
}

// Does not look at the stock flag or at selection; DeleteObject checks both before it comes here.
// If 0x70 is freed and then 0x71, the list reads 0x71, 0x70 and the next GdiAlloc takes 0x70.
void GdiFree(HANDLE h) {
  if (!h || h >= g_objects.size() || !g_objects[h]) return;
  g_objects[h].reset();
  g_free.insert(g_free.begin(), h);   // reuse the oldest handle first
}

void GdiInitStock() {
  if (g_stockDone) return;
  // Set before the objects are made: StockPen and the others call GdiAlloc, which would otherwise
  // start this function again without end.
  g_stockDone = true;
  GdiRegisterExports();
  g_stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  g_stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  g_stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  g_stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  g_stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  g_stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  g_stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_PEN] = StockPen(PS_NULL, 0);
  // Number 9 has no stock object, so GetStockObject(9) returns 0.
  g_stock[9] = 0;
  g_stock[OEM_FIXED_FONT] = StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
  g_stock[ANSI_FIXED_FONT] = StockFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
  g_stock[ANSI_VAR_FONT] = StockFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  g_stock[SYSTEM_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
  // The same handle under a second number, so SYSTEM_FONT must be made before this line.
  g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
  GdiObject* o;
  g_stock[DEFAULT_PALETTE] = GdiAlloc(OBJ_PAL, &o);
  o->stock = true;
  // The order matters: SysInit in palette.cpp splits these entries by position between the two
  // ends of the system palette.
  for (const BYTE* c : kStaticColours) o->pal.entries.push_back({c[0], c[1], c[2], 0});
  g_stock[SYSTEM_FIXED_FONT] = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
  g_stock[DEFAULT_BITMAP] = GdiAlloc(OBJ_BITMAP, &o);
  o->stock = true;
  // A single black pixel. planes and bitsPixel keep their default of 1, so the bitmap is
  // monochrome.
  o->bm.cx = o->bm.cy = 1;
  o->bm.px.assign(1, 0);
}

HGDIOBJ GetStockObject(int index) {
  GdiInitStock();
  if (index < 0 || index > STOCK_LAST) return 0;
  return g_stock[index];
}

// DCs are counted along with the other objects, so a count that keeps rising points to handles
// that are not given back.
int GdiObjectCount() {
  int n = 0;
  for (auto& o : g_objects)
    if (o && !o->stock) n++;
  return n;
}

// Saved states count as well, because restoring one makes its handles current again. Regions are
// not looked for: the state holds its clip as a rectangle list, not as a handle.
bool GdiIsSelected(HGDIOBJ h) {
  for (auto& o : g_objects) {
    if (!o || !o->dc) continue;
    auto uses = [h](const GdiState& s) {
      return s.hpen == h || s.hbrush == h || s.hfont == h || s.hpal == h || s.hbm == h;
    };
    if (uses(o->dc->st)) return true;
    for (const GdiState& s : o->dc->saved)
      if (uses(s)) return true;
  }
  return false;
}

// Marks DCs of every kind, not just display ones; each remakes its composite clip when that is
// next needed.
void DcDirtyAllDisplay() {
  for (auto& o : g_objects)
    if (o && o->dc) o->dc->dirty = true;
}

int GetObjectType(HGDIOBJ h) {
  GdiObject* o = GdiGet(h);
  return o ? o->type : 0;
}

// A stock object reports TRUE and stays. An object still selected in a DC reports FALSE and stays
// alive, so the caller has to select something else first and delete again.
BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = GdiGet(h);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  if (GdiIsSelected(h)) return FALSE;
  GdiFree(h);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  // Patterns align to the DC's brush origin at every use, so there is nothing cached to drop.
  GdiObject* o = GdiGet(h);
  return o && (o->type == OBJ_BRUSH || o->type == OBJ_PAL);
}

// Returns the handle that was replaced, for the caller to select back later, or 0 on failure. A
// region is different: the result is what SelectClipRgn returns, not an earlier handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  GdiDC* dc = DcGet(hdc);
  GdiObject* o = GdiGet(h);
  if (!dc || !o) return 0;
  HGDIOBJ old = 0;
  switch (o->type) {
    case OBJ_PEN: old = dc->st.hpen; dc->st.hpen = h; break;
    case OBJ_BRUSH: old = dc->st.hbrush; dc->st.hbrush = h; break;
    case OBJ_FONT: old = dc->st.hfont; dc->st.hfont = h; break;
    case OBJ_PAL: old = dc->st.hpal; dc->st.hpal = h; break;
    case OBJ_REGION: return (HGDIOBJ)SelectClipRgn(hdc, h);
    case OBJ_BITMAP: {
      if (dc->kind != dcMemory) return 0;
      // A bitmap belongs to one memory DC at a time. The stock bitmap may be in several at once,
      // which is why hdcSel is not set for it below.
      if (o->bm.hdcSel && o->bm.hdcSel != hdc && !o->stock) return 0;
      old = dc->st.hbm;
      if (old == h) return old;
      // Without clearing the old bitmap's mark, it would be refused by every other memory DC from
      // now on.
      if (GdiObject* ob = GdiGet(old, OBJ_BITMAP)) ob->bm.hdcSel = 0;
      dc->st.hbm = h;
      if (!o->stock) o->bm.hdcSel = hdc;
      // The new bitmap may have another size, so the clip cached for the old surface no longer
      // holds.
      DcDirty(dc);
      break;
    }
    default: return 0;
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  switch (type) {
    case OBJ_PEN: return dc->st.hpen;
    case OBJ_BRUSH: return dc->st.hbrush;
    case OBJ_FONT: return dc->st.hfont;
    case OBJ_PAL: return dc->st.hpal;
    case OBJ_BITMAP: return dc->st.hbm;
  }
  return 0;
}

int GetObject(HGDIOBJ h, int cb, void* pv) {
  GdiObject* o = GdiGet(h);
  if (!o || cb < 0) return 0;
  // With a null pv the answer is the full size, whatever cb is. Otherwise the copy is cut to cb
  // bytes and the number copied is returned.
  auto give = [&](const void* src, int size) {
    if (!pv) return size;
    int n = cb < size ? cb : size;
    memcpy(pv, src, n);
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: return give(&o->pen, sizeof(LOGPEN));
    case OBJ_BRUSH: return give(&o->brush, sizeof(LOGBRUSH));
    case OBJ_FONT: return give(&o->lf, sizeof(LOGFONT));
    case OBJ_PAL: {
      // A palette answers with its entry count alone; the entries come from GetPaletteEntries.
      WORD n = (WORD)o->pal.entries.size();
      return give(&n, sizeof(WORD));
    }
    case OBJ_BITMAP: {
      BITMAP bm{};
      bm.bmWidth = o->bm.cx;
      bm.bmHeight = o->bm.cy;
      bm.bmPlanes = (BYTE)o->bm.planes;
      bm.bmBitsPixel = (BYTE)o->bm.bitsPixel;
      // Rows are reported as padded to 16-bit words in the bitmap's nominal format, not as the
      // 32-bit storage. A mono bitmap 17 pixels wide gives (17 + 15) / 16 = 2 words, so 4 bytes.
      bm.bmWidthBytes = ((o->bm.cx * o->bm.bitsPixel + 15) / 16) * 2;
      return give(&bm, sizeof(BITMAP));
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Pens and brushes.

HPEN CreatePen(int style, int width, COLORREF cr) {
  // An unknown style becomes a solid pen, whereas CreateHatchBrush fails on an unknown hatch.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_PEN, &o);
  if (!h) return 0;
  o->pen = {(UINT)style, {width < 0 ? -width : width, 0}, cr};
  return h;
}

HPEN CreatePenIndirect(const LOGPEN* plp) {
  if (!plp) return 0;
  return CreatePen((int)plp->lopnStyle, plp->lopnWidth.x, plp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF cr) {
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_BRUSH, &o);
  if (!h) return 0;
  // The colour keeps its high byte, because a palette reference can only be resolved against a DC
  // (see DcResolve).
  o->brush = {BS_SOLID, cr, 0};
  return h;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF cr) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_BRUSH, &o);
  if (!h) return 0;
  o->brush = {BS_HATCHED, cr, hatch};
  return h;
}

// Copies the pixels into the brush, so later drawing on the bitmap does not change the pattern.
// The pointer b stays valid across GdiAlloc even if the table grows.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
  GdiObject* b = GdiGet(hbm, OBJ_BITMAP);
  if (!b || b->bm.cx <= 0 || b->bm.cy <= 0) return 0;
  GdiObject* o;
  HANDLE h = GdiAlloc(OBJ_BRUSH, &o);
  if (!h) return 0;
  o->brush = {BS_PATTERN, 0, (intptr_t)hbm};
  o->patternMono = b->bm.Mono();
  // Takes the top left 8x8 pixels and repeats a smaller bitmap to fill them: with cx = 3, column 5
  // reads source column 5 % 3 = 2.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      o->pattern[y * 8 + x] = b->bm.px[(y % b->bm.cy) * b->bm.cx + (x % b->bm.cx)];
  return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plb) {
  if (!plb) return 0;
  switch (plb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plb->lbColor);
    // This is the shared stock handle, not a new object; passing it to DeleteObject does no harm.
    case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush((int)plb->lbHatch, plb->lbColor);
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)plb->lbHatch);
    case BS_DIBPATTERN: return CreateDIBPatternBrush((HGLOBAL)plb->lbHatch, plb->lbColor);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// LOGFONT in its 50-byte Win16 image.

enum : uint16_t {
  lfbHeight = 0, lfbWidth = 2, lfbEscapement = 4, lfbOrientation = 6, lfbWeight = 8,
  lfbItalic = 10, lfbUnderline = 11, lfbStrikeOut = 12, lfbCharSet = 13, lfbOutPrecision = 14,
  lfbClipPrecision = 15, lfbQuality = 16, lfbPitchAndFamily = 17, lfbFaceName = 18,
};

// pb must have room for the 50 bytes. Numbers keep only their low 16 bits, so a height of -13 is
// stored as 0xFFF3.
void GdiPackLogFont(const LOGFONT* plf, BYTE* pb) {
  SetWord(pb, lfbHeight, (WORD)plf->lfHeight);
  SetWord(pb, lfbWidth, (WORD)plf->lfWidth);
  SetWord(pb, lfbEscapement, (WORD)plf->lfEscapement);
  SetWord(pb, lfbOrientation, (WORD)plf->lfOrientation);
  SetWord(pb, lfbWeight, (WORD)plf->lfWeight);
  pb[lfbItalic] = plf->lfItalic;
  pb[lfbUnderline] = plf->lfUnderline;
  pb[lfbStrikeOut] = plf->lfStrikeOut;
  pb[lfbCharSet] = plf->lfCharSet;
  pb[lfbOutPrecision] = plf->lfOutPrecision;
  pb[lfbClipPrecision] = plf->lfClipPrecision;
  pb[lfbQuality] = plf->lfQuality;
  pb[lfbPitchAndFamily] = plf->lfPitchAndFamily;
  // Clearing the whole field first leaves no stale bytes behind a short name, and copying one
  // character less than its size keeps a terminator.
  memset(pb + lfbFaceName, 0, LF_FACESIZE);
  memcpy(pb + lfbFaceName, plf->lfFaceName, strnlen(plf->lfFaceName, LF_FACESIZE - 1));
}

void GdiUnpackLogFont(const BYTE* pb, LOGFONT* plf) {
  *plf = LOGFONT{};
  // The cast through SHORT restores the sign: 0xFFF3 becomes -13 again, not 65523.
  plf->lfHeight = (SHORT)GetWord(pb, lfbHeight);
  plf->lfWidth = (SHORT)GetWord(pb, lfbWidth);
  plf->lfEscapement = (SHORT)GetWord(pb, lfbEscapement);
  plf->lfOrientation = (SHORT)GetWord(pb, lfbOrientation);
  plf->lfWeight = (SHORT)GetWord(pb, lfbWeight);
  plf->lfItalic = pb[lfbItalic];
  plf->lfUnderline = pb[lfbUnderline];
  plf->lfStrikeOut = pb[lfbStrikeOut];
  plf->lfCharSet = pb[lfbCharSet];
  plf->lfOutPrecision = pb[lfbOutPrecision];
  plf->lfClipPrecision = pb[lfbClipPrecision];
  plf->lfQuality = pb[lfbQuality];
  plf->lfPitchAndFamily = pb[lfbPitchAndFamily];
  memcpy(plf->lfFaceName, pb + lfbFaceName, LF_FACESIZE);
  // The packed name may fill its field without a terminator, so one is forced here.
  plf->lfFaceName[LF_FACESIZE - 1] = 0;
}
