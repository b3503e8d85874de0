// Logical palettes and the system palette: CreatePalette, Select/RealizePalette, entries,
// nearest colours, and how PALETTEINDEX/PALETTERGB and plain colours resolve to pixels. The
// screen is true colour; with FORMIDEX_PALETTE=256 it behaves as a 256-entry palette device
// with 20 static colours.

#include <climits>

#include "platform/win/gdi/gdiint.h"

namespace {

// Turns colour references into the colours that get drawn, through a DC's logical palette and, on
// a palette device, one system palette shared by all DCs. RealizePalette copies a logical
// palette's missing colours into free system slots, and GdiNearestColor later picks among the
// slots in use. DcResolve joins the two and is the way in for a DC's colours. Functions that read
// g_sys call SysInit first, and a slot once taken stays taken.
PALETTEENTRY g_sys[256];
bool g_sysDone;
// Set by SetSystemPaletteUse for the whole device, not for one DC; the static slots then count as
// ordinary ones.
bool g_noStatic;

GdiPalette* PalOf(HPALETTE h) {
  GdiObject* o = GdiGet(h, OBJ_PAL);
  return o ? &o->pal : nullptr;
}

// Squared distance in RGB, at most 3 * 255 * 255 = 195075, so it fits an int.
int Dist(const PALETTEENTRY& e, COLORREF cr) {
  int dr = e.peRed - GetRValue(cr), dg = e.peGreen - GetGValue(cr), db = e.peBlue - GetBValue(cr);
  return dr * dr + dg * dg + db * db;
}

// On a tie the lowest index wins, because only a smaller distance replaces the best. Returns 0
// when n is 0.
int Nearest(const PALETTEENTRY* pe, int n, COLORREF cr) {
  int best = 0, bestD = INT_MAX;
  for (int i = 0; i < n; i++) {
    int d = Dist(pe[i], cr);
    if (d < bestD) { bestD = d; best = i; }
  }
  return best;
}

COLORREF CrOf(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// The system palette: the first ten static colours at 0-9, the last ten at 246-255.
void SysInit() {
  if (g_sysDone) return;
  g_sysDone = true;
  GdiPalette* def = PalOf((HPALETTE)GetStockObject(DEFAULT_PALETTE));
  // Flag 0 marks a slot as free, so 10 to 245 start out available to RealizePalette.
  for (int i = 0; i < 256; i++) g_sys[i] = {0, 0, 0, 0};
  for (int i = 0; i < 10; i++) {
    // Entry 12 of the default palette, for example, lands in slot 246 + 2 = 248.
    g_sys[i] = def->entries[i];
    g_sys[246 + i] = def->entries[10 + i];
  }
}

bool IsStaticSlot(int i) { return !g_noStatic && (i < 10 || i >= 246); }

}  // namespace

// Reads the packed layout: version at byte 0, count at byte 2, then four bytes an entry from byte
// 4. For 16 entries the caller must supply 68 bytes.
HPALETTE CreatePalette(const LOGPALETTE* plp) {
  if (!plp) return 0;
  WORD version = GetWord(plp, 0), n = GetWord(plp, 2);
  if (version != 0x300 || n == 0) return 0;
  GdiObject* o;
  HPALETTE h = GdiAlloc(OBJ_PAL, &o);
  if (!h) return 0;
  const BYTE* pe = (const BYTE*)plp + 4;
  for (int i = 0; i < n; i++) o->pal.entries.push_back({pe[i * 4], pe[i * 4 + 1], pe[i * 4 + 2], pe[i * 4 + 3]});
  return h;
}

// Only changes the DC's handle; the system palette stays as it is until RealizePalette. The last
// argument is ignored.
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !PalOf(hpal)) return 0;
  HPALETTE old = dc->st.hpal;
  dc->st.hpal = hpal;
  return old;
}

// Returns how many system slots were newly filled, so a second call with an unchanged palette
// gives 0 unless the slots ran out.
UINT RealizePalette(HDC hdc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  if (!DcIsPaletteDevice()) return 0;
  SysInit();
  GdiPalette* p = PalOf(dc->st.hpal);
  if (!p || dc->st.hpal == GetStockObject(DEFAULT_PALETTE)) return 0;
  UINT added = 0;
  for (const PALETTEENTRY& e : p->entries) {
    // Such an entry holds a system palette index rather than a colour, so there is nothing to
    // place.
    if (e.peFlags & PC_EXPLICIT) continue;
    bool found = false;
    // An exact match in a slot in use is shared. Pure red is already static and adds nothing,
    // while a new colour takes the first free slot, 10 at first.
    for (int i = 0; i < 256 && !found; i++)
      found = (IsStaticSlot(i) || g_sys[i].peFlags == 1) && g_sys[i].peRed == e.peRed &&
              g_sys[i].peGreen == e.peGreen && g_sys[i].peBlue == e.peBlue;
    if (found) continue;
    for (int i = 0; i < 256; i++) {
      if (IsStaticSlot(i) || g_sys[i].peFlags == 1) continue;
      g_sys[i] = {e.peRed, e.peGreen, e.peBlue, 1};   // flag 1: slot in use
      added++;
      break;
    }
  }
  return added;
}

// A null ppe asks for the total count, whatever start and count are. From 20 entries, start 18 and
// count 5 give 2.
UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* ppe) {
  GdiPalette* p = PalOf(hpal);
  if (!p) return 0;
  if (!ppe) return (UINT)p->entries.size();
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; i++) ppe[n++] = p->entries[i];
  return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* ppe) {
  GdiPalette* p = PalOf(hpal);
  GdiObject* o = GdiGet(hpal, OBJ_PAL);
  // p and o come from the same lookup, so a non-null p means o can be read.
  if (!p || !ppe || o->stock) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; i++) p->entries[i] = ppe[n++];
  return n;
}

void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* ppe) {
  GdiPalette* p = PalOf(hpal);
  if (!p || !ppe) return;
  // n advances over skipped entries too, which keeps ppe in step with the palette. The flags are
  // replaced as well, so a new entry without PC_RESERVED is not animated again.
  for (UINT i = start, n = 0; i < p->entries.size() && n < count; i++, n++)
    if (p->entries[i].peFlags & PC_RESERVED) p->entries[i] = ppe[n];
}

BOOL ResizePalette(HPALETTE hpal, UINT count) {
  GdiPalette* p = PalOf(hpal);
  GdiObject* o = GdiGet(hpal, OBJ_PAL);
  if (!p || o->stock || count == 0 || count > 1024) return FALSE;
  // Growing adds black entries with no flags; shrinking drops the last ones.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF cr) {
  GdiPalette* p = PalOf(hpal);
  if (!p || p->entries.empty()) return 0;
  return (UINT)Nearest(p->entries.data(), (int)p->entries.size(), cr & 0xFFFFFF);
}

// The high byte selects the meaning: 1 is an index into the DC's palette, 2 asks for the nearest
// colour in that palette, and other values are plain RGB. So 0x01000005 gives entry 5, and an
// index past the end gives entry 0.
COLORREF DcResolve(GdiDC* dc, COLORREF cr) {
  BYTE kind = (BYTE)(cr >> 24);
  GdiPalette* p = PalOf(dc->st.hpal);
  if (kind == 1) {
    WORD i = (WORD)cr;
    if (!p || i >= p->entries.size()) i = 0;
    return p && !p->entries.empty() ? CrOf(p->entries[i]) : 0;
  }
  cr &= 0xFFFFFF;
  if (!DcIsPaletteDevice()) return cr;
  if (kind == 2 && p && !p->entries.empty())
    return CrOf(p->entries[Nearest(p->entries.data(), (int)p->entries.size(), cr)]);
  return GdiNearestColor(cr);
}

COLORREF GdiNearestColor(COLORREF cr) {
  cr &= 0xFFFFFF;
  if (!DcIsPaletteDevice()) return cr;
  SysInit();
  // Plain colours on a palette device take the nearest colour the system palette holds.
  PALETTEENTRY used[256];
  // Packs the slots in use together, so an index into used is not a system palette index; only the
  // colour is returned.
  int n = 0;
  for (int i = 0; i < 256; i++)
    if (IsStaticSlot(i) || g_sys[i].peFlags == 1) used[n++] = g_sys[i];
  return CrOf(used[Nearest(used, n, cr)]);
}

COLORREF GetNearestColor(HDC hdc, COLORREF cr) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF c = DcResolve(dc, cr);
  GdiSurface s = DcSurface(dc);
  // A mono surface can show only black or white. Pure red weighs 255 * 30 = 7650, below 12750, and
  // gives black; pure green weighs 15045 and gives white.
  if (s.mono) return CrFromPix(MonoOf(PixFromCr(c)));
  return c;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* ppe) {
  if (!DcGet(hdc) || !DcIsPaletteDevice()) return 0;
  SysInit();
  if (!ppe) return 256;
  UINT n = 0;
  for (UINT i = start; i < 256 && n < count; i++) {
    ppe[n] = g_sys[i];
    // Hides the internal in-use mark, which a caller would read as PC_RESERVED.
    ppe[n++].peFlags = 0;
  }
  return n;
}

UINT GetSystemPaletteUse(HDC hdc) {
  if (!DcGet(hdc)) return 0;
  return g_noStatic ? SYSPAL_NOSTATIC : SYSPAL_STATIC;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use) {
  if (!DcGet(hdc) || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)) return 0;
  UINT old = GetSystemPaletteUse(hdc);
  // Changes only how the slots are treated from now on; the colours in g_sys stay.
  g_noStatic = use == SYSPAL_NOSTATIC;
  return old;
}

// Surfaces hold RGB pixels rather than palette indexes, so a palette change leaves nothing to
// translate.
void UpdateColors(HDC) {}
