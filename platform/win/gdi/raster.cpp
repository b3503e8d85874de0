// The raster core: brushes realised as 8x8 patterns, the 16 binary and 256 ternary raster
// operations (evaluated from the code's truth table, with fast paths for the common codes), the
// clipped rectangle and span writers, and the block transfers and rectangle and region fills of
// the API (PatBlt, BitBlt, StretchBlt, FillRect, FrameRect, InvertRect, DrawFocusRect, FillRgn,
// FrameRgn, InvertRgn, PaintRgn, SetPixel, GetPixel).

#include <algorithm>

#include "platform/win/gdi/gdiint.h"

namespace {

// Hatch rows, bit 7 = leftmost pixel.
const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},   // horizontal
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},   // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},   // forward diagonal (top left to bottom right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},   // backward diagonal
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},   // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},   // diagonal cross
};

// Bits 2 apart in the code are results for the same pattern and destination but different source.
// If each such pair agrees, the source has no influence. 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so
// no source; 0xCC gives 0x33, so it needs one.
bool UsesSource(BYTE rop) { return ((rop >> 2) ^ rop) & 0x33; }
// The same test for the pattern, whose two values lie 4 bits apart: 0x5A gives (0x05 ^ 0x5A) &
// 0x0F = 0x0F and needs a brush, 0xCC gives 0 and does not.
bool UsesPattern(BYTE rop) { return ((rop >> 4) ^ rop) & 0x0F; }

uint32_t DestPix(const GdiSurface& s, COLORREF cr) {
  uint32_t p = PixFromCr(cr);
  return s.mono ? MonoOf(p) : p;
}

// Where the clip list meets row y: the first rectangle of the band holding y, if any.
size_t FirstInRow(const std::vector<RECT>& clip, int y) {
  // The search needs the bottoms in ascending order. With bottoms 10, 10, 20 and y = 10 it returns
  // index 2, since a bottom is exclusive. If y falls in a gap the result is a rectangle further
  // down, so callers still compare its top; past the last band it is clip.size().
  size_t lo = 0, hi = clip.size();
  while (lo < hi) {   // first rectangle whose bottom is below y
    size_t mid = (lo + hi) / 2;
    if (clip[mid].bottom <= y) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// Applies one raster operation to n pixels. d, s and rowMask already point at the pixel for x,
// while x and y themselves serve only to find the phase of the pattern. s may be null only for
// codes that ignore the source, and pat only for codes that ignore the pattern.
void RopRow(uint32_t* d, const uint32_t* s, const GdiPattern* pat, int x, int y, int n, BYTE rop,
            const uint8_t* rowMask) {
  // The & 7 also wraps negative distances from the origin: -3 & 7 is 5, so the pattern continues
  // unbroken to the left of and above its origin.
  const uint32_t* prow = pat ? pat->px + (((y - pat->yOrg) & 7) * 8) : nullptr;
  const uint8_t* mrow = pat && pat->fMask ? pat->mask + (((y - pat->yOrg) & 7) * 8) : nullptr;
  int px = pat ? x - pat->xOrg : 0;
  bool simple = !rowMask && !mrow;
  // The shortcuts below write every pixel of the row, so they are open only when neither the row
  // mask nor the pattern mask can exclude one.
  if (simple) {
    uint32_t p = prow ? prow[px & 7] : 0;
    bool solid = !prow || pat->fSolid;
    switch (rop) {
      case 0x00: std::fill(d, d + n, 0u); return;
      case 0xFF: std::fill(d, d + n, 0xFFFFFFu); return;
      case 0x55: for (int i = 0; i < n; i++) d[i] ^= 0xFFFFFF; return;
      case 0xAA: return;
      case 0xCC: if (d != s) memmove(d, s, n * sizeof(uint32_t)); return;
      // Inverting sets the unused top byte as well; the mask clears it, because pixels are
      // compared as whole values elsewhere, as in ExtFloodFill.
      case 0x33: for (int i = 0; i < n; i++) d[i] = ~s[i] & 0xFFFFFF; return;
      case 0x66: for (int i = 0; i < n; i++) d[i] ^= s[i]; return;
      case 0x88: for (int i = 0; i < n; i++) d[i] &= s[i]; return;
      case 0xEE: for (int i = 0; i < n; i++) d[i] |= s[i]; return;
      case 0xF0: {
        if (solid) { std::fill(d, d + n, p); return; }
        // One period of the pattern, then copies of it.
        int head = std::min(n, 8);
        for (int i = 0; i < head; i++) d[i] = prow[(px + i) & 7];
        // The filled part doubles each time, so source and target of the memcpy never overlap. For
        // n = 20: 8 pixels from the pattern, then 8 copied, then the last 4.
        for (int have = 8; have < n; have *= 2)
          memcpy(d + have, d, std::min(have, n - have) * sizeof(uint32_t));
        return;
      }
      case 0x5A:
        if (solid) { for (int i = 0; i < n; i++) d[i] ^= p; return; }
        for (int i = 0; i < n; i++) d[i] ^= prow[(px + i) & 7];
        return;
    }
  }
  if (rop == 0xF0 && !mrow && prow) {   // glyphs: the pattern where the mask is set
    for (int i = 0; i < n; i++)
      if (rowMask[i]) d[i] = prow[(px + i) & 7];
    return;
  }
  // The general path, for masks and for codes without a shortcut. A pixel excluded by either mask
  // keeps its value whatever the operation.
  for (int i = 0; i < n; i++) {
    if (rowMask && !rowMask[i]) continue;
    int pi = (px + i) & 7;
    if (mrow && !mrow[pi]) continue;
    uint32_t p = prow ? prow[pi] : 0;
    d[i] = Rop3Eval(rop, p, s ? s[i] : 0, d[i]);
  }
}

HBRUSH DcBrush(GdiDC* dc) { return dc->st.hbrush; }

// The rectangle of a logical RECT in surface coordinates.
RECT SurfRect(GdiDC* dc, const RECT* lprc) {
  // Converts a copy, so the caller's rectangle stays in logical units.
  RECT rc = *lprc;
  DcLPtoSurface(dc, &rc);
  return rc;
}

// No source is passed, so rop must be a code that ignores it; pat may be null only if rop ignores
// the pattern too, as 0x55 does.
void FillSurfRect(GdiDC* dc, const RECT& rc, BYTE rop, const GdiPattern* pat) {
  RasterRect(dc, rc.left, rc.top, rc.right, rc.bottom, rop, pat, nullptr, 0);
}

// A region in logical coordinates as surface rectangles.
std::vector<RECT> RgnToSurface(GdiDC* dc, const GdiRegion& r) {
  std::vector<RECT> out;
  for (RECT rc : r.rects) {
    DcLPtoSurface(dc, &rc);
    out.push_back(rc);
  }
  return out;
}

}  // namespace

// Bit i of rop is the result for pattern = bit 2 of i, source = bit 1 and destination = bit 0.
// Each set bit adds its combination, for all colour bits at once. 0x88 has bits 3 and 7: (~p & s &
// d) | (p & s & d), which is s & d. The final mask removes the top byte set by the inversions.
uint32_t Rop3Eval(BYTE rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  if (rop & 0x01) r |= ~p & ~s & ~d;
  if (rop & 0x02) r |= ~p & ~s & d;
  if (rop & 0x04) r |= ~p & s & ~d;
  if (rop & 0x08) r |= ~p & s & d;
  if (rop & 0x10) r |= p & ~s & ~d;
  if (rop & 0x20) r |= p & ~s & d;
  if (rop & 0x40) r |= p & s & ~d;
  if (rop & 0x80) r |= p & s & d;
  return r & 0xFFFFFF;
}

// A binary code less one is a four-entry truth table indexed by pen * 2 + destination; each entry
// is repeated for both source values. R2_COPYPEN, 13, gives t = 1100 binary and so 0xF0;
// R2_XORPEN, 7, gives 0110 and so 0x5A. Values outside 1 to 16 wrap round.
BYTE Rop3FromRop2(int rop2) {
  int t = (rop2 - 1) & 15;
  BYTE r = 0;
  for (int i = 0; i < 8; i++) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) r |= (BYTE)(1 << i);
  }
  return r;
}

// The mask array is left unset, which is allowed because RopRow reads it only when fMask is true.
void PatSolid(GdiPattern* pat, uint32_t pix) {
  std::fill(pat->px, pat->px + 64, pix);
  pat->fMask = false;
  pat->fSolid = true;
  pat->xOrg = pat->yOrg = 0;
}

// Realises a brush for this DC's surface and present colours, so the result must not be kept
// across a change of either. Returns false, with nothing usable in pat, for a handle that is no
// brush and for a style not listed here, such as a hollow brush; callers then draw nothing.
bool PatFromBrush(GdiDC* dc, HBRUSH hbr, GdiPattern* pat) {
  GdiObject* o = GdiGet(hbr, OBJ_BRUSH);
  if (!o) return false;
  GdiSurface s = DcSurface(dc);
  pat->fMask = false;
  pat->fSolid = false;
  pat->xOrg = dc->st.brushOrg.x;
  pat->yOrg = dc->st.brushOrg.y;
  switch (o->brush.lbStyle) {
    case BS_SOLID:
      PatSolid(pat, DestPix(s, DcResolve(dc, o->brush.lbColor)));
      return true;
    case BS_HATCHED: {
      uint32_t fg = DestPix(s, DcResolve(dc, o->brush.lbColor));
      uint32_t bg = DestPix(s, DcResolve(dc, dc->st.crBk));
      bool opaque = dc->st.bkMode == OPAQUE;
      // With a transparent background the gaps between hatch lines are masked out, so the
      // destination shows through under any raster operation.
      pat->fMask = !opaque;
      int hs = (int)o->brush.lbHatch;
      // Keeps the index inside kHatch; an unknown hatch is drawn as horizontal lines.
      if (hs < 0 || hs > 5) hs = 0;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
          bool on = (kHatch[hs][y] >> (7 - x)) & 1;
          pat->px[y * 8 + x] = on ? fg : bg;
          pat->mask[y * 8 + x] = on || opaque;
        }
      return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
      uint32_t fg = DestPix(s, DcResolve(dc, dc->st.crText));
      uint32_t bg = DestPix(s, DcResolve(dc, dc->st.crBk));
      // A monochrome pattern on a colour surface takes the DC's colours: set pixels become the
      // background, clear ones the text colour. A colour pattern on a monochrome surface is
      // reduced by MonoOf, and matching formats pass unchanged.
      for (int i = 0; i < 64; i++) {
        uint32_t v = o->pattern[i];
        if (o->patternMono && !s.mono)
          v = v ? bg : fg;
        else if (s.mono && !o->patternMono)
          v = MonoOf(v);
        pat->px[i] = v;
      }
      return true;
    }
  }
  return false;
}

// Right and bottom edges are exclusive. src, if given, points at the pixel belonging to (x0, y0),
// with srcStride counted in pixels. The clip list is the only limit on what is written, so its
// rectangles must lie within the surface.
void RasterRect(GdiDC* dc, int x0, int y0, int x1, int y1, BYTE rop, const GdiPattern* pat,
                const uint32_t* src, int srcStride) {
  GdiSurface s = DcSurface(dc);
  if (!s.p || x0 >= x1 || y0 >= y1) return;
  const std::vector<RECT>& clip = DcClip(dc);
  bool touched = false;
  for (size_t k = FirstInRow(clip, y0); k < clip.size(); k++) {
    const RECT& c = clip[k];
    // The bands run downwards, so once one starts at or below y1 no later one can meet the
    // rectangle.
    if (c.top >= y1) break;
    int l = std::max(x0, c.left), r = std::min(x1, c.right);
    int t = std::max(y0, c.top), b = std::min(y1, c.bottom);
    if (l >= r || t >= b) continue;
    touched = true;
    for (int y = t; y < b; y++) {
      uint32_t* d = s.p + (size_t)y * s.stride + l;
      // The source moves along with the clipping: with x0 = 10 and a clip starting at 14, reading
      // begins 4 pixels into the source row.
      const uint32_t* sp = src ? src + (ptrdiff_t)(y - y0) * srcStride + (l - x0) : nullptr;
      RopRow(d, sp, pat, l, y, r - l, rop, nullptr);
    }
  }
  if (touched && s.screen) ScreenTouched();
}

// Each span covers x0 up to but not including x1 on row y. Spans are drawn one by one, so with an
// inverting code overlapping spans would change the shared pixels twice.
void RasterSpans(GdiDC* dc, const std::vector<GdiSpan>& spans, BYTE rop, const GdiPattern* pat) {
  GdiSurface s = DcSurface(dc);
  if (!s.p) return;
  const std::vector<RECT>& clip = DcClip(dc);
  bool touched = false;
  for (const GdiSpan& sp : spans) {
    for (size_t k = FirstInRow(clip, sp.y); k < clip.size(); k++) {
      const RECT& c = clip[k];
      if (c.top > sp.y) break;
      int l = std::max(sp.x0, c.left), r = std::min(sp.x1, c.right);
      if (l >= r) continue;
      touched = true;
      RopRow(s.p + (size_t)sp.y * s.stride + l, nullptr, pat, l, sp.y, r - l, rop, nullptr);
    }
  }
  if (touched && s.screen) ScreenTouched();
}

// mask[i] belongs to surface column x0 + i, and a zero leaves that pixel alone. When the clip cuts
// the row on the left, the mask pointer advances by the same amount.
void RasterMaskRow(GdiDC* dc, int y, int x0, const uint8_t* mask, int n, BYTE rop,
                   const GdiPattern* pat) {
  GdiSurface s = DcSurface(dc);
  if (!s.p) return;
  const std::vector<RECT>& clip = DcClip(dc);
  bool touched = false;
  for (size_t k = FirstInRow(clip, y); k < clip.size(); k++) {
    const RECT& c = clip[k];
    if (c.top > y) break;
    int l = std::max(x0, c.left), r = std::min(x0 + n, c.right);
    if (l >= r) continue;
    touched = true;
    RopRow(s.p + (size_t)y * s.stride + l, nullptr, pat, l, y, r - l, rop, mask + (l - x0));
  }
  if (touched && s.screen) ScreenTouched();
}

// ---------------------------------------------------------------------------------------------
// Block transfers.

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return FALSE;
  // The ternary code is the third byte of the DWORD: PATCOPY, 0x00F00021, gives 0xF0.
  BYTE r = (BYTE)(rop >> 16);
  if (UsesSource(r)) return FALSE;
  RECT rc{x, y, x + cx, y + cy};
  rc = SurfRect(dc, &rc);
  GdiPattern pat;
  // The brush is realised only if the code depends on it, so BLACKNESS or DSTINVERT works with any
  // brush selected. A brush that paints nothing counts as success.
  if (UsesPattern(r) && !PatFromBrush(dc, DcBrush(dc), &pat)) return TRUE;
  FillSurfRect(dc, rc, r, UsesPattern(r) ? &pat : nullptr);
  return TRUE;
}

// Copies the source block (surface coordinates sx, sy, size w x h, in the source surface) into
// a buffer in the destination's format.
static void FetchSource(GdiDC* src, GdiDC* dst, int sx, int sy, int w, int h,
                        std::vector<uint32_t>& out) {
  // The block must already be clipped to the source surface, as both callers in StretchBlt do;
  // nothing is checked here. The buffer has w pixels per row, without padding.
  GdiSurface ss = DcSurface(src), ds = DcSurface(dst);
  out.resize((size_t)w * h);
  uint32_t toBk = PixFromCr(DcResolve(dst, dst->st.crBk));
  uint32_t toText = PixFromCr(DcResolve(dst, dst->st.crText));
  uint32_t srcBk = PixFromCr(DcResolve(src, src->st.crBk));
  for (int y = 0; y < h; y++) {
    const uint32_t* sp = ss.p + (size_t)(sy + y) * ss.stride + sx;
    uint32_t* o = out.data() + (size_t)y * w;
    if (ss.mono && !ds.mono) {
      // Monochrome to colour uses the destination's colours: set pixels become its background,
      // clear ones its text colour.
      for (int x = 0; x < w; x++) o[x] = sp[x] ? toBk : toText;
    } else if (!ss.mono && ds.mono) {
      // Colour to monochrome uses the source's background: pixels exactly equal to it become
      // white, all others black.
      for (int x = 0; x < w; x++) o[x] = sp[x] == srcBk ? 0xFFFFFF : 0;
    } else {
      memcpy(o, sp, w * sizeof(uint32_t));
    }
  }
}

BOOL StretchBlt(HDC hdcDst, int x, int y, int cx, int cy, HDC hdcSrc, int xs, int ys, int cxs,
                int cys, DWORD rop) {
  GdiDC* dc = DcGet(hdcDst);
  if (!dc) return FALSE;
  int at[4] = {x, y, cx, cy};
  // BitBlt ends up here as well, so its calls are recorded under this name too.
  GdiRecordCall(hdcDst, "StretchBlt", at, 4);
  BYTE r = (BYTE)(rop >> 16);
  // Without a source in the code, hdcSrc is never looked up and may be null.
  if (!UsesSource(r)) return PatBlt(hdcDst, x, y, cx, cy, rop);
  GdiDC* sdc = DcGet(hdcSrc);
  if (!sdc) return FALSE;
  GdiSurface ss = DcSurface(sdc);
  if (!ss.p) return FALSE;
  // Destination and source in surface coordinates, with mirroring when the signs differ.
  int dx0 = DcX(dc, x), dx1 = DcX(dc, x + cx), dy0 = DcY(dc, y), dy1 = DcY(dc, y + cy);
  int sx0 = DcX(sdc, xs), sx1 = DcX(sdc, xs + cxs), sy0 = DcY(sdc, ys), sy1 = DcY(sdc, ys + cys);
  // Must be worked out before the ends are put in order, since that loses the signs. Two negative
  // extents cancel out; only differing signs mirror.
  bool flipX = (dx1 < dx0) != (sx1 < sx0), flipY = (dy1 < dy0) != (sy1 < sy0);
  // A negative extent covers the pixels from the start backwards, the start pixel included.
  auto order = [](int& a, int& b) {
    // Start 10 with extent -4 arrives as a = 10, b = 6 and leaves as 7 and 11, that is pixels 7 to
    // 10.
    if (b < a) {
      std::swap(a, b);
      a++;
      b++;
    }
  };
  order(dx0, dx1);
  order(dy0, dy1);
  order(sx0, sx1);
  order(sy0, sy1);
  int dw = dx1 - dx0, dh = dy1 - dy0, sw = sx1 - sx0, sh = sy1 - sy0;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
  GdiPattern patBuf;
  if (UsesPattern(r) && !PatFromBrush(dc, DcBrush(dc), &patBuf)) return TRUE;
  const GdiPattern* pat = UsesPattern(r) ? &patBuf : nullptr;
  if (dw == sw && dh == sh && !flipX && !flipY) {
    // A plain copy: clip to the source surface, fetch (overlap-safe), write.
    int ox = 0, oy = 0;
    if (sx0 < 0) { ox = -sx0; }
    if (sy0 < 0) { oy = -sy0; }
    // The part cut from the source is cut from the destination too. For sx0 = -3, sw = 10 and a
    // source 8 wide, ox is 3 and w is min(10, 11) - 3 = 7: source columns 0 to 6 land at dx0 + 3
    // onwards.
    int w = std::min(sw, ss.cx - sx0) - ox, h = std::min(sh, ss.cy - sy0) - oy;
    if (w <= 0 || h <= 0) return TRUE;
    GdiSurface ds = DcSurface(dc);
    // Two different surfaces of one format can be read in place. On the same surface, rows already
    // written could be read again as source, for instance when scrolling down, so that case goes
    // through the buffer, as does a change of format.
    if (ss.p != ds.p && ss.mono == ds.mono) {
      RasterRect(dc, dx0 + ox, dy0 + oy, dx0 + ox + w, dy0 + oy + h, r, pat,
                 ss.p + (size_t)(sy0 + oy) * ss.stride + sx0 + ox, ss.stride);
      return TRUE;
    }
    std::vector<uint32_t> buf;
    FetchSource(sdc, dc, sx0 + ox, sy0 + oy, w, h, buf);
    RasterRect(dc, dx0 + ox, dy0 + oy, dx0 + ox + w, dy0 + oy + h, r, pat, buf.data(), w);
    return TRUE;
  }
  // Stretched: fetch the whole source rectangle (clamped), then sample nearest pixels.
  int csx0 = std::max(sx0, 0), csy0 = std::max(sy0, 0);
  int csx1 = std::min(sx1, ss.cx), csy1 = std::min(sy1, ss.cy);
  if (csx0 >= csx1 || csy0 >= csy1) return TRUE;
  std::vector<uint32_t> srcBuf;
  // Conversion comes before sampling, so the AND and OR merging below works on pixels in the
  // destination's format.
  FetchSource(sdc, dc, csx0, csy0, csx1 - csx0, csy1 - csy0, srcBuf);
  int bw = csx1 - csx0;
  // Only the part of the destination that the clip leaves is sampled.
  DcClip(dc);
  const RECT& cb = dc->clipBox;
  int vx0 = std::max(dx0, (int)cb.left), vx1 = std::min(dx1, (int)cb.right);
  int vy0 = std::max(dy0, (int)cb.top), vy1 = std::min(dy1, (int)cb.bottom);
  if (dc->clip.empty() || vx0 >= vx1 || vy0 >= vy1) return TRUE;
  int vw = vx1 - vx0;
  std::vector<uint32_t> buf((size_t)vw * (vy1 - vy0));
  bool shrinkAnd = dc->st.stretchMode == BLACKONWHITE, shrinkOr = dc->st.stretchMode == WHITEONBLACK;
  for (int j = vy0 - dy0; j < vy1 - dy0; j++) {
    int jj = flipY ? dh - 1 - j : j;
    // Destination row jj covers source rows syA up to syB. Shrinking 10 rows to 4, row 1 covers 2
    // to 4; enlarging 2 rows to 4, row 0 gives 0 and 0, and the next line widens that to one row.
    // The product is 64-bit so that large extents do not overflow.
    int syA = sy0 + (int)((long long)jj * sh / dh), syB = sy0 + (int)((long long)(jj + 1) * sh / dh);
    if (syB <= syA) syB = syA + 1;
    for (int i = vx0 - dx0; i < vx1 - dx0; i++) {
      int ii = flipX ? dw - 1 - i : i;
      int sxA = sx0 + (int)((long long)ii * sw / dw), sxB = sx0 + (int)((long long)(ii + 1) * sw / dw);
      if (sxB <= sxA) sxB = sxA + 1;
      // This value stays where no source pixel exists: white for BLACKONWHITE, black otherwise.
      // Such pixels are still written.
      uint32_t v = shrinkAnd ? 0xFFFFFF : 0;
      bool any = false;
      for (int yy = syA; yy < syB; yy++) {
        if (yy < csy0 || yy >= csy1) continue;
        for (int xx = sxA; xx < sxB; xx++) {
          if (xx < csx0 || xx >= csx1) continue;
          uint32_t p = srcBuf[(size_t)(yy - csy0) * bw + (xx - csx0)];
          // The first pixel found is taken as it is. BLACKONWHITE then ANDs in the rest of the
          // covered block and WHITEONBLACK ORs it; other modes keep the first and leave both
          // loops.
          if (!any) { v = p; any = true; }
          else if (shrinkAnd) v &= p;
          else if (shrinkOr) v |= p;
          if (!shrinkAnd && !shrinkOr) break;
        }
        if (any && !shrinkAnd && !shrinkOr) break;
      }
      buf[(size_t)(j - (vy0 - dy0)) * vw + (i - (vx0 - dx0))] = v;
    }
  }
  RasterRect(dc, vx0, vy0, vx1, vy1, r, pat, buf.data(), vw);
  return TRUE;
}

BOOL BitBlt(HDC hdcDst, int x, int y, int cx, int cy, HDC hdcSrc, int xs, int ys, DWORD rop) {
  GdiDC* sdc = DcGet(hdcSrc);
  // Source extents in the source's logical units that cover the destination's pixels.
  int cxs = cx, cys = cy;
  // Within one DC both sides share a mapping, so equal logical extents already mean equal pixel
  // extents.
  if (sdc && hdcSrc != hdcDst) {
    GdiDC* dc = DcGet(hdcDst);
    if (dc && (dc->st.wExt.x != dc->st.vExt.x || sdc->st.wExt.x != sdc->st.vExt.x ||
               dc->st.wExt.y != dc->st.vExt.y || sdc->st.wExt.y != sdc->st.vExt.y)) {
      // Keep the device size of the destination in the source as well.
      int dw = DcX(dc, x + cx) - DcX(dc, x), dh = DcY(dc, y + cy) - DcY(dc, y);
      // DcX and DcY give surface coordinates; taking off the DC's origin yields the device
      // coordinates that DPtoLP expects. If the destination maps one unit to 2 pixels and the
      // source is unscaled, cx = 10 gives dw = 20 and cxs = 20, so StretchBlt sees equal sizes and
      // copies without stretching.
      POINT p[2] = {{DcX(sdc, xs) - sdc->xOrg, DcY(sdc, ys) - sdc->yOrg}, {0, 0}};
      p[1] = {p[0].x + dw, p[0].y + dh};
      DPtoLP(hdcSrc, p, 2);
      cxs = p[1].x - p[0].x;
      cys = p[1].y - p[0].y;
    }
  }
  return StretchBlt(hdcDst, x, y, cx, cy, hdcSrc, xs, ys, cxs, cys, rop);
}

// ---------------------------------------------------------------------------------------------
// Rectangles and regions with a brush.

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !lprc) return 0;
  GdiPattern pat;
  if (!PatFromBrush(dc, hbr, &pat)) return 0;
  FillSurfRect(dc, SurfRect(dc, lprc), 0xF0, &pat);
  return 1;
}

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !lprc) return 0;
  GdiPattern pat;
  if (!PatFromBrush(dc, hbr, &pat)) return 0;
  RECT rc = SurfRect(dc, lprc);
  if (rc.left >= rc.right || rc.top >= rc.bottom) return 1;
  // The frame is one surface pixel thick whatever the mapping. The side strips leave out the top
  // and bottom rows; for a rectangle one or two rows high they are empty and RasterRect ignores
  // them.
  FillSurfRect(dc, {rc.left, rc.top, rc.right, rc.top + 1}, 0xF0, &pat);
  FillSurfRect(dc, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, 0xF0, &pat);
  FillSurfRect(dc, {rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, 0xF0, &pat);
  FillSurfRect(dc, {rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, 0xF0, &pat);
  return 1;
}

// Needs no brush, and a second call with the same rectangle and clip restores the pixels.
void InvertRect(HDC hdc, const RECT* lprc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !lprc) return;
  FillSurfRect(dc, SurfRect(dc, lprc), 0x55, nullptr);
}

void DrawFocusRect(HDC hdc, const RECT* lprc) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !lprc) return;
  RECT rc = SurfRect(dc, lprc);
  if (rc.left >= rc.right || rc.top >= rc.bottom) return;
  // Every other pixel inverted, in a checkerboard fixed to the surface.
  GdiPattern pat;
  PatSolid(&pat, 0);
  // PatSolid supplies the zero origin and the absent mask, but its solid flag must go, or RopRow
  // would use a single pattern pixel for the whole row.
  pat.fSolid = false;
  for (int i = 0; i < 64; i++) pat.px[i] = ((i / 8 + i % 8) & 1) ? 0 : 0xFFFFFF;
  FillSurfRect(dc, {rc.left, rc.top, rc.right, rc.top + 1}, 0x5A, &pat);
  // In a rectangle one row high the top and bottom edges coincide, and a second XOR would erase
  // the first. The width test below guards the sides likewise, and the sides start one row in so
  // that corners are not inverted twice.
  if (rc.bottom - rc.top > 1)
    FillSurfRect(dc, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, 0x5A, &pat);
  FillSurfRect(dc, {rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, 0x5A, &pat);
  if (rc.right - rc.left > 1)
    FillSurfRect(dc, {rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, 0x5A, &pat);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  GdiDC* dc = DcGet(hdc);
  GdiObject* r = GdiGet(hrgn, OBJ_REGION);
  if (!dc || !r) return FALSE;
  GdiPattern pat;
  if (!PatFromBrush(dc, hbr, &pat)) return FALSE;
  for (const RECT& rc : RgnToSurface(dc, r->rgn)) FillSurfRect(dc, rc, 0xF0, &pat);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
  GdiDC* dc = DcGet(hdc);
  return dc && FillRgn(hdc, hrgn, dc->st.hbrush);
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
  GdiDC* dc = DcGet(hdc);
  GdiObject* r = GdiGet(hrgn, OBJ_REGION);
  if (!dc || !r) return FALSE;
  // Relies on the region's rectangles not overlapping; a pixel in two of them would be inverted
  // back.
  for (const RECT& rc : RgnToSurface(dc, r->rgn)) FillSurfRect(dc, rc, 0x55, nullptr);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int cx, int cy) {
  GdiDC* dc = DcGet(hdc);
  GdiObject* r = GdiGet(hrgn, OBJ_REGION);
  if (!dc || !r || cx < 0 || cy < 0) return FALSE;
  GdiPattern pat;
  if (!PatFromBrush(dc, hbr, &pat)) return FALSE;
  // The frame is the region less the region shrunk by cx, cy on every side.
  GdiRegion inner = r->rgn, moved, tmp;
  // Intersecting with copies moved each way leaves the points that stay inside by cx and cy. A
  // region spanning 0 to 10 with cx = 2 meets 2 to 12 and -2 to 8, leaving 2 to 8. With both
  // widths zero the frame is empty and the call still succeeds.
  const int offs[4][2] = {{cx, 0}, {-cx, 0}, {0, cy}, {0, -cy}};
  for (const auto& o : offs) {
    moved = r->rgn;
    RgnOffset(moved, o[0], o[1]);
    RgnCombine(tmp, inner, moved, RGN_AND);
    inner.rects.swap(tmp.rects);
  }
  GdiRegion frame;
  RgnCombine(frame, r->rgn, inner, RGN_DIFF);
  for (const RECT& rc : RgnToSurface(dc, frame)) FillSurfRect(dc, rc, 0xF0, &pat);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Pixels.

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return CLR_INVALID;
  GdiSurface s = DcSurface(dc);
  int sx = DcX(dc, x), sy = DcY(dc, y);
  if (!PtVisible(hdc, x, y)) return CLR_INVALID;
  GdiPattern pat;
  uint32_t pix = DestPix(s, DcResolve(dc, cr));
  PatSolid(&pat, pix);
  RasterRect(dc, sx, sy, sx + 1, sy + 1, 0xF0, &pat, nullptr, 0);
  // Returns the colour actually stored, which on a monochrome surface can differ from cr.
  return CrFromPix(pix);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !PtVisible(hdc, x, y)) return CLR_INVALID;
  GdiSurface s = DcSurface(dc);
  return CrFromPix(s.p[(size_t)DcY(dc, y) * s.stride + DcX(dc, x)]);
}

// Bresenham's algorithm with dy kept negative, so one error term serves every direction. The end
// point is not reported, and equal ends give no call. From (0,0) to (3,1) the error starts at 2
// and proc receives (0,0), (1,0) and (2,1).
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM lParam) {
  if (!proc) return;
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    proc(x, y, lParam);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF cr, UINT type) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || !PtVisible(hdc, x, y)) return FALSE;
  GdiSurface s = DcSurface(dc);
  GdiPattern pat;
  if (!PatFromBrush(dc, dc->st.hbrush, &pat)) return FALSE;
  uint32_t ref = DestPix(s, DcResolve(dc, cr));
  const std::vector<RECT>& clip = DcClip(dc);
  auto inClip = [&](int px, int py) {
    for (const RECT& c : clip)
      if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) return true;
    return false;
  };
  // Rows here are s.cx wide, unlike the surface's, which are s.stride apart; the two indexes must
  // not be mixed.
  std::vector<uint8_t> seen((size_t)s.cx * s.cy, 0);
  // Bounds and the seen mark are tested before the surface is read. FLOODFILLSURFACE spreads over
  // pixels equal to the reference colour, any other type over pixels that differ from it.
  auto fillable = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= s.cx || py >= s.cy || seen[(size_t)py * s.cx + px]) return false;
    uint32_t v = s.p[(size_t)py * s.stride + px];
    bool ok = type == FLOODFILLSURFACE ? v == ref : v != ref;
    return ok && inClip(px, py);
  };
  std::vector<GdiSpan> spans;
  std::vector<POINT> stack{{DcX(dc, x), DcY(dc, y)}};
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    if (!fillable(p.x, p.y)) continue;
    int l = p.x, r = p.x;
    while (fillable(l - 1, p.y)) l--;
    while (fillable(r + 1, p.y)) r++;
    for (int i = l; i <= r; i++) seen[(size_t)p.y * s.cx + i] = 1;
    spans.push_back({p.y, l, r + 1});
    // Every neighbour above and below is pushed, even repeatedly; those already filled or
    // unsuitable are dropped when popped, because their run is marked in seen first.
    for (int i = l; i <= r; i++) {
      stack.push_back({i, p.y - 1});
      stack.push_back({i, p.y + 1});
    }
  }
  // Painting waits until the search is over, so the colour tests see the original pixels and a
  // brush of the reference colour cannot disturb them. The result is FALSE if even the starting
  // pixel did not qualify.
  RasterSpans(dc, spans, 0xF0, &pat);
  return !spans.empty();
}

// Here the colour is the boundary: filling spreads until it meets crBorder, and starting on that
// colour fills nothing.
BOOL FloodFill(HDC hdc, int x, int y, COLORREF crBorder) {
  return ExtFloodFill(hdc, x, y, crBorder, FLOODFILLBORDER);
}
