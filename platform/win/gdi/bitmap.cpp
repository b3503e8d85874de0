// Device bitmaps (monochrome and screen-format colour) and device-independent bitmaps: creation,
// GetBitmapBits/SetBitmapBits in the Win16 device layout (word-aligned rows), the packed-DIB
// reader (1, 4, 8, 16, 24, 32 bits, RGB or palette-index colour tables, core or info headers,
// uncompressed or RLE8/RLE4 compressed bits), GetDIBits/SetDIBits, SetDIBitsToDevice,
// StretchDIBits and DIB pattern brushes. USER's LoadBitmap reads resources through
// CreateDIBitmap.

#include <algorithm>
#include <map>

#include "platform/win/kernel/kernel.h"
#include "platform/win/gdi/gdiint.h"

namespace {

// Offsets in the two header forms.
enum : DWORD {
  biSize = 0, biWidth = 4, biHeight = 8, biPlanes = 12, biBitCount = 14, biCompression = 16,
  biSizeImage = 20, biClrUsed = 32, cbInfoHeader = 40,
  bcWidth = 4, bcHeight = 6, bcPlanes = 8, bcBitCount = 10, cbCoreHeader = 12,
};

// A packed DIB's header, read through byte offsets.
struct DibInfo {
  int cx = 0, cy = 0;         // cy > 0 always; fTopDown tells the row order
  bool fTopDown = false;
  int bpp = 0;
  int compression = BI_RGB;
  DWORD cbImage = 0;          // length of a compressed stream
  DWORD cbHeader = 0;         // header plus colour table
  int nColours = 0;           // entries stored after the header
  bool fCore = false;
  std::vector<uint32_t> table;   // colour table as pixels (entries a pixel can name)
};

int DibStride(int cx, int bpp) { return ((cx * bpp + 31) / 32) * 4; }

// Checks a DIB's header and works out its layout, without reading the colour table: only the
// header itself (12 or 40 bytes) is read, so callers can check sizes before trusting the rest.
bool ParseDibHeader(const void* pv, UINT usage, DibInfo* di) {
  *di = DibInfo{};
  if (!pv) return false;
  const BYTE* p = (const BYTE*)pv;
  DWORD size = GetDword(p, biSize);
  DWORD clrUsed = 0;
  if (size == cbCoreHeader) {
    // The older form: 16-bit unsigned sizes, always bottom-up, never compressed.
    di->fCore = true;
    di->cx = GetWord(p, bcWidth);
    di->cy = GetWord(p, bcHeight);
    di->bpp = GetWord(p, bcBitCount);
    if (di->bpp != 1 && di->bpp != 4 && di->bpp != 8 && di->bpp != 24) return false;
  } else if (size >= cbInfoHeader && size <= 256) {
    di->cx = (LONG)GetDword(p, biWidth);
    di->cy = (LONG)GetDword(p, biHeight);
    di->bpp = GetWord(p, biBitCount);
    di->compression = (int)GetDword(p, biCompression);
    di->cbImage = GetDword(p, biSizeImage);
    clrUsed = GetDword(p, biClrUsed);
  } else {
    return false;
  }
  if (di->cy == INT32_MIN) return false;
  if (di->cy < 0) {
    di->fTopDown = true;
    di->cy = -di->cy;
  }
  if (di->cx <= 0 || di->cy <= 0 || di->cx > 32767 || di->cy > 32767) return false;
  if ((long long)di->cx * di->cy > (1LL << 26)) return false;   // as for device bitmaps
  if (di->bpp != 1 && di->bpp != 4 && di->bpp != 8 && di->bpp != 16 && di->bpp != 24 && di->bpp != 32)
    return false;
  switch (di->compression) {
    case BI_RGB: di->cbImage = 0; break;
    case BI_RLE8:
    case BI_RLE4: {
      // A compressed picture names its stream length and goes bottom-up. No writer needs more
      // than two bytes a pixel plus the line ends; twice that is let through, for padding.
      if (di->bpp != (di->compression == BI_RLE8 ? 8 : 4) || di->fTopDown) return false;
      long long most = 4LL * (di->cx + 2) * di->cy + 256;
      if (di->cbImage == 0 || di->cbImage > most) return false;
      break;
    }
    default: return false;
  }
  // The colour table holds biClrUsed entries when that is set, else one per pixel value;
  // pictures of more than 8 bits may carry one too (for palette devices), which the bits follow.
  if (clrUsed > 256) return false;
  if (di->bpp <= 8)
    di->nColours = clrUsed ? (int)clrUsed : 1 << di->bpp;
  else
    di->nColours = (int)clrUsed;
  int entry = usage == DIB_PAL_COLORS ? 2 : di->fCore ? 3 : 4;
  di->cbHeader = size + di->nColours * entry;
  return true;
}

// The header and the colour table, as pixels of the DC's palette for DIB_PAL_COLORS.
bool ReadDib(GdiDC* dc, const void* pv, UINT usage, DibInfo* di) {
  if (!ParseDibHeader(pv, usage, di)) return false;
  const BYTE* p = (const BYTE*)pv;
  int entry = usage == DIB_PAL_COLORS ? 2 : di->fCore ? 3 : 4;
  int n = di->bpp <= 8 ? std::min(di->nColours, 1 << di->bpp) : 0;
  const BYTE* t = p + GetDword(p, biSize);
  GdiObject* pal = dc ? GdiGet(dc->st.hpal, OBJ_PAL) : nullptr;
  for (int i = 0; i < n; i++) {
    if (usage == DIB_PAL_COLORS) {
      WORD idx = GetWord(t, i * 2);
      COLORREF cr = 0;
      if (pal && idx < pal->pal.entries.size()) {
        const PALETTEENTRY& e = pal->pal.entries[idx];
        cr = RGB(e.peRed, e.peGreen, e.peBlue);
      }
      di->table.push_back(PixFromCr(cr));
    } else {
      const BYTE* q = t + i * entry;
      di->table.push_back(((uint32_t)q[2] << 16) | ((uint32_t)q[1] << 8) | q[0]);
    }
  }
  return true;
}

// Expands an RLE8 or RLE4 stream of di.cbImage bytes into uncompressed bottom-up rows of colour
// indexes. A pair (n, v) with n > 0 is a run of n pixels (RLE4: the two nibbles of v in turn);
// (0, 0) ends the line, (0, 1) the picture, (0, 2, dx, dy) moves right and up; (0, n >= 3) is
// n pixels given literally, padded to a word. Pixels the stream skips stay 0; pixels past the
// end of a line are dropped; a stream that runs past the top or ends early stops there.
std::vector<BYTE> ExpandRle(const DibInfo& di, const BYTE* src) {
  const bool rle4 = di.compression == BI_RLE4;
  const int stride = DibStride(di.cx, di.bpp);
  const size_t n = di.cbImage;
  std::vector<BYTE> out((size_t)stride * di.cy, 0);
  int x = 0, y = 0;
  auto put = [&](int v) {
    if (x >= di.cx) return;       // past the line: dropped until the line ends
    BYTE* row = out.data() + (size_t)y * stride;
    if (rle4)
      row[x >> 1] = (x & 1) ? (BYTE)((row[x >> 1] & 0xF0) | v) : (BYTE)((row[x >> 1] & 0x0F) | (v << 4));
    else
      row[x] = (BYTE)v;
    x++;
  };
  size_t i = 0;
  while (i + 2 <= n && y < di.cy) {
    BYTE count = src[i], value = src[i + 1];
    i += 2;
    if (count) {
      for (int k = 0; k < count && x < di.cx; k++) put(rle4 ? ((k & 1) ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      y++;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 2 > n) break;
      x = std::min(x + src[i], di.cx);
      y += src[i + 1];
      i += 2;
    } else {
      size_t bytes = rle4 ? (value + 1) / 2 : value;
      for (int k = 0; k < value; k++) {
        size_t at = i + (rle4 ? k / 2 : k);
        if (at >= n) return out;     // the stream ends inside the literal pixels
        put(rle4 ? ((k & 1) ? src[at] & 15 : src[at] >> 4) : src[at]);
      }
      i += bytes + (bytes & 1);
    }
  }
  return out;
}

// Where the rows of a DIB's bits are: the caller's bits hold scans from `start` on; a compressed
// stream codes the whole picture, which is expanded first.
struct DibRows {
  const BYTE* base = nullptr;
  int firstScan = 0;
  int stride = 0;
  std::vector<BYTE> expanded;
  const BYTE* Row(int scan) const { return base + (size_t)(scan - firstScan) * stride; }
};

void LocateRows(const DibInfo& di, const void* pBits, int start, DibRows* rows) {
  rows->stride = DibStride(di.cx, di.bpp);
  if (di.compression == BI_RGB) {
    rows->base = (const BYTE*)pBits;
    rows->firstScan = start;
  } else {
    rows->expanded = ExpandRle(di, (const BYTE*)pBits);
    rows->base = rows->expanded.data();
    rows->firstScan = 0;
  }
}


uint32_t DibPixel(const DibInfo& di, const BYTE* row, int x) {
  switch (di.bpp) {
    case 1: {
      int v = (row[x >> 3] >> (7 - (x & 7))) & 1;
      return v < (int)di.table.size() ? di.table[v] : (v ? 0xFFFFFF : 0);
    }
    case 4: {
      int v = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      return v < (int)di.table.size() ? di.table[v] : 0;
    }
    case 8: {
      int v = row[x];
      return v < (int)di.table.size() ? di.table[v] : 0;
    }
    case 16: {
      WORD w = GetWord(row, x * 2);
      int r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
      return ((uint32_t)((r << 3) | (r >> 2)) << 16) | ((uint32_t)((g << 3) | (g >> 2)) << 8) |
             (uint32_t)((b << 3) | (b >> 2));
    }
    case 24: {
      const BYTE* q = row + x * 3;
      return ((uint32_t)q[2] << 16) | ((uint32_t)q[1] << 8) | q[0];
    }
    case 32: return GetDword(row, x * 4) & 0xFFFFFF;
  }
  return 0;
}

GdiBitmap* BmOf(HBITMAP h) {
  GdiObject* o = GdiGet(h, OBJ_BITMAP);
  return o ? &o->bm : nullptr;
}

HBITMAP NewBitmap(int cx, int cy, bool mono) {
  if (cx <= 0 || cy <= 0) {
    cx = cy = 1;
    mono = true;
  }
  if (cx > 32767 || cy > 32767 || (long long)cx * cy > (1LL << 26)) return 0;
  GdiObject* o;
  HBITMAP h = GdiAlloc(OBJ_BITMAP, &o);
  if (!h) return 0;
  o->bm.cx = cx;
  o->bm.cy = cy;
  o->bm.bitsPixel = mono ? 1 : 32;
  o->bm.px.assign((size_t)cx * cy, 0);
  return h;
}

bool DcIsMono(GdiDC* dc) {
  if (!dc || dc->kind != dcMemory) return false;
  GdiBitmap* b = BmOf(dc->st.hbm);
  return b && b->Mono();
}

int DdbStride(const GdiBitmap& b) { return ((b.cx * b.bitsPixel + 15) / 16) * 2; }

// Nearest colour-table index, remembered per pixel value.
int TableIndex(const std::vector<uint32_t>& table, uint32_t pix, std::map<uint32_t, int>& cache) {
  auto it = cache.find(pix);
  if (it != cache.end()) return it->second;
  int best = 0, bestD = INT32_MAX;
  for (size_t i = 0; i < table.size(); i++) {
    int dr = (int)((table[i] >> 16) & 255) - (int)((pix >> 16) & 255);
    int dg = (int)((table[i] >> 8) & 255) - (int)((pix >> 8) & 255);
    int db = (int)(table[i] & 255) - (int)(pix & 255);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) { bestD = d; best = (int)i; }
  }
  cache[pix] = best;
  return best;
}

const BYTE kVga[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The colour table GetDIBits writes for a depth: black and white, the 16 VGA colours, or the
// DC's palette padded with black.
std::vector<uint32_t> TableFor(GdiDC* dc, int bpp) {
  std::vector<uint32_t> t;
  if (bpp == 1) {
    t = {0, 0xFFFFFF};
  } else if (bpp == 4) {
    for (const BYTE* c : kVga) t.push_back(((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | c[2]);
  } else if (bpp == 8) {
    GdiObject* pal = dc ? GdiGet(dc->st.hpal, OBJ_PAL) : nullptr;
    if (pal)
      for (const PALETTEENTRY& e : pal->pal.entries) {
        if (t.size() == 256) break;
        t.push_back(((uint32_t)e.peRed << 16) | ((uint32_t)e.peGreen << 8) | e.peBlue);
      }
    t.resize(256, 0);
  }
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Device bitmaps.

HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void* pBits) {
  if (cx < 0 || cy < 0 || planes > 32 || bpp > 32) return 0;
  bool mono = planes * bpp <= 1;
  HBITMAP h = NewBitmap(cx, cy, mono);
  if (h && pBits) {
    GdiBitmap* b = BmOf(h);
    if (mono || planes * bpp == 32 || planes * bpp == 24) {
      if (!mono && planes * bpp == 24) {
        int stride = ((cx * 24 + 15) / 16) * 2;
        const BYTE* p = (const BYTE*)pBits;
        for (int y = 0; y < cy; y++)
          for (int x = 0; x < cx; x++) {
            const BYTE* q = p + (size_t)y * stride + x * 3;
            b->px[(size_t)y * cx + x] = ((uint32_t)q[2] << 16) | ((uint32_t)q[1] << 8) | q[0];
          }
      } else {
        SetBitmapBits(h, (DWORD)(DdbStride(*b) * cy), pBits);
      }
    }
  }
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm) {
  if (!pbm) return 0;
  return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  GdiDC* dc = DcGet(hdc);
  if (!dc || cx < 0 || cy < 0) return 0;
  return NewBitmap(cx, cy, DcIsMono(dc));
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy) {
  return CreateCompatibleBitmap(hdc, cx, cy);
}

LONG GetBitmapBits(HBITMAP hbm, LONG cb, void* pBits) {
  GdiBitmap* b = BmOf(hbm);
  if (!b || cb < 0 || !pBits) return 0;
  int stride = DdbStride(*b);
  BYTE* out = (BYTE*)pBits;
  LONG n = 0;
  for (int y = 0; y < b->cy && n + stride <= cb; y++, n += stride) {
    BYTE* row = out + (size_t)y * stride;
    const uint32_t* px = b->px.data() + (size_t)y * b->cx;
    if (b->Mono()) {
      memset(row, 0, stride);
      for (int x = 0; x < b->cx; x++)
        if (px[x]) row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
    } else {
      for (int x = 0; x < b->cx; x++) SetDword(row, x * 4, px[x]);
    }
  }
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pBits) {
  GdiBitmap* b = BmOf(hbm);
  GdiObject* o = GdiGet(hbm, OBJ_BITMAP);
  if (!b || !pBits || o->stock) return 0;
  int stride = DdbStride(*b);
  const BYTE* in = (const BYTE*)pBits;
  LONG n = 0;
  for (int y = 0; y < b->cy && (DWORD)(n + stride) <= cb; y++, n += stride) {
    const BYTE* row = in + (size_t)y * stride;
    uint32_t* px = b->px.data() + (size_t)y * b->cx;
    if (b->Mono())
      for (int x = 0; x < b->cx; x++) px[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    else
      for (int x = 0; x < b->cx; x++) px[x] = GetDword(row, x * 4) & 0xFFFFFF;
  }
  if (b->hdcSel && GdiIsDisplayDC(b->hdcSel)) ScreenTouched();
  return n;
}

DWORD SetBitmapDimension(HBITMAP hbm, int x, int y) {
  GdiBitmap* b = BmOf(hbm);
  if (!b) return 0;
  DWORD old = b->dim;
  b->dim = MAKEPOINT(x, y);
  return old;
}

DWORD GetBitmapDimension(HBITMAP hbm) {
  GdiBitmap* b = BmOf(hbm);
  return b ? b->dim : 0;
}

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps.

DWORD GdiDibHeaderSize(const void* pPackedDib) {
  DibInfo di;
  return ParseDibHeader(pPackedDib, DIB_RGB_COLORS, &di) ? di.cbHeader : 0;
}

DWORD GdiDibSize(const void* pPackedDib) {
  DibInfo di;
  if (!ParseDibHeader(pPackedDib, DIB_RGB_COLORS, &di)) return 0;
  if (di.compression != BI_RGB) return di.cbHeader + di.cbImage;
  return di.cbHeader + (DWORD)DibStride(di.cx, di.bpp) * (DWORD)di.cy;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT num, const void* pBits, const BITMAPINFO* pbmi,
              UINT usage) {
  GdiDC* dc = DcGet(hdc);
  GdiBitmap* b = BmOf(hbm);
  GdiObject* o = GdiGet(hbm, OBJ_BITMAP);
  DibInfo di;
  if (!b || !pBits || o->stock || !ReadDib(dc, pbmi, usage, &di)) return 0;
  DibRows rows;
  LocateRows(di, pBits, start < (UINT)di.cy ? (int)start : di.cy, &rows);
  int done = 0;
  for (UINT s = start; s < (UINT)di.cy && s - start < num; s++, done++) {
    // Stored row s holds image row y (from the top).
    int y = di.fTopDown ? (int)s : di.cy - 1 - (int)s;
    if (y >= b->cy) continue;
    const BYTE* row = rows.Row((int)s);
    uint32_t* px = b->px.data() + (size_t)y * b->cx;
    for (int x = 0; x < b->cx && x < di.cx; x++) {
      uint32_t v = DibPixel(di, row, x);
      px[x] = b->Mono() ? MonoOf(v) : v;
    }
  }
  return done;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbih, DWORD init, const void* pBits,
                       const BITMAPINFO* pbmi, UINT usage) {
  // The size from the header alone: a colour table need not follow it.
  if (!pbih) return 0;
  DWORD size = GetDword(pbih, 0);
  int cx, cy;
  if (size == cbCoreHeader) {
    cx = GetWord(pbih, bcWidth);
    cy = GetWord(pbih, bcHeight);
  } else if (size >= cbInfoHeader) {
    cx = (LONG)GetDword(pbih, 4);
    cy = (LONG)GetDword(pbih, 8);
  } else {
    return 0;
  }
  if (cy == INT32_MIN) return 0;
  if (cy < 0) cy = -cy;
  if (cx <= 0 || cy <= 0) return 0;
  GdiDC* dc = DcGet(hdc);
  HBITMAP h = NewBitmap(cx, cy, DcIsMono(dc));
  if (h && (init & CBM_INIT) && pBits && pbmi) SetDIBits(hdc, h, 0, (UINT)cy, pBits, pbmi, usage);
  return h;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT num, void* pBits, BITMAPINFO* pbmi, UINT usage) {
  GdiDC* dc = DcGet(hdc);
  GdiBitmap* b = BmOf(hbm);
  if (!dc || !b || !pbmi) return 0;
  BYTE* h = (BYTE*)pbmi;
  DWORD size = GetDword(h, 0);
  if (size < 40 && size != 12) return 0;
  bool core = size == 12;
  int bpp = core ? GetWord(h, bcBitCount) : GetWord(h, biBitCount);
  // Bits are written uncompressed only.
  if (bpp != 0 && !core && GetDword(h, biCompression) != BI_RGB) return 0;
  if (bpp == 0) {
    // Fill in the header from the bitmap.
    bpp = b->Mono() ? 1 : 24;
    if (core) {
      SetWord(h, 4, (WORD)b->cx);
      SetWord(h, 6, (WORD)b->cy);
      SetWord(h, 8, 1);
      SetWord(h, 10, (WORD)bpp);
    } else {
      SetDword(h, 4, (DWORD)b->cx);
      SetDword(h, 8, (DWORD)b->cy);
      SetWord(h, 12, 1);
      SetWord(h, 14, (WORD)bpp);
      SetDword(h, 16, BI_RGB);
      SetDword(h, 20, (DWORD)(DibStride(b->cx, bpp) * b->cy));
      SetDword(h, 32, 0);
      SetDword(h, 36, 0);
    }
    if (!pBits) return b->cy;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && (bpp != 32 || core)) return 0;
  int cx = core ? GetWord(h, bcWidth) : (LONG)GetDword(h, biWidth);
  bool topDown = !core && (LONG)GetDword(h, biHeight) < 0;
  if (cx <= 0 || cx != b->cx) cx = b->cx;
  int cy = b->cy;
  int stride = DibStride(cx, bpp);
  if (!core) {
    SetDword(h, 20, (DWORD)(stride * cy));
    if (bpp <= 8) SetDword(h, 32, 0);
  }
  std::vector<uint32_t> table = TableFor(dc, bpp);
  BYTE* t = h + size;
  for (size_t i = 0; i < table.size(); i++) {
    if (usage == DIB_PAL_COLORS) {
      SetWord(t, i * 2, (WORD)i);
    } else {
      BYTE* q = t + i * (core ? 3 : 4);
      q[0] = (BYTE)table[i];
      q[1] = (BYTE)(table[i] >> 8);
      q[2] = (BYTE)(table[i] >> 16);
      if (!core) q[3] = 0;
    }
  }
  if (!pBits) return cy;
  std::map<uint32_t, int> cache;
  BYTE* out = (BYTE*)pBits;
  int done = 0;
  for (UINT s = start; s < start + num && (int)s < cy; s++, done++) {
    int y = topDown ? (int)s : cy - 1 - (int)s;
    BYTE* row = out + (size_t)(s - start) * stride;
    memset(row, 0, stride);
    const uint32_t* px = b->px.data() + (size_t)y * b->cx;
    for (int x = 0; x < cx; x++) {
      uint32_t v = px[x];
      switch (bpp) {
        case 1:
          if (b->Mono() ? v != 0 : TableIndex(table, v, cache) == 1) row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
          break;
        case 4: row[x >> 1] |= (BYTE)(TableIndex(table, v, cache) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = (BYTE)TableIndex(table, v, cache); break;
        case 24: row[x * 3] = (BYTE)v; row[x * 3 + 1] = (BYTE)(v >> 8); row[x * 3 + 2] = (BYTE)(v >> 16); break;
        case 32: SetDword(row, x * 4, v); break;
      }
    }
  }
  return done;
}

// Decodes a DIB to a top-down pixel block for the destination DC's format.
static bool DecodeDib(GdiDC* dc, const void* pBits, const BITMAPINFO* pbmi, UINT usage, int firstScan,
                      int numScans, DibInfo& di, std::vector<uint32_t>& px, bool mono) {
  if (!pBits || !ReadDib(dc, pbmi, usage, &di)) return false;
  px.assign((size_t)di.cx * di.cy, mono ? 0xFFFFFF : 0);
  if (firstScan < 0 || firstScan >= di.cy || numScans <= 0) return true;
  DibRows rows;
  LocateRows(di, pBits, firstScan, &rows);
  int last = (int)std::min<long long>((long long)firstScan + numScans, di.cy);
  for (int s = firstScan; s < last; s++) {
    int y = di.fTopDown ? s : di.cy - 1 - s;
    const BYTE* row = rows.Row(s);
    for (int x = 0; x < di.cx; x++) {
      uint32_t v = DibPixel(di, row, x);
      px[(size_t)y * di.cx + x] = mono ? MonoOf(v) : v;
    }
  }
  return true;
}

// Draws a decoded DIB through a temporary memory DC holding it.
static BOOL BlitDecoded(HDC hdc, int xd, int yd, int cxd, int cyd, const DibInfo& di,
                        std::vector<uint32_t>& px, bool mono, int xs, int ysTop, int cxs, int cys,
                        DWORD rop) {
  HBITMAP hbm = NewBitmap(di.cx, di.cy, mono);
  if (!hbm) return FALSE;
  BmOf(hbm)->px.swap(px);
  HDC hdcMem = CreateCompatibleDC(hdc);
  HBITMAP old = (HBITMAP)SelectObject(hdcMem, hbm);
  BOOL ok = StretchBlt(hdc, xd, yd, cxd, cyd, hdcMem, xs, ysTop, cxs, cys, rop);
  SelectObject(hdcMem, old);
  DeleteDC(hdcMem);
  DeleteObject(hbm);
  return ok;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, int cx, int cy, int xs, int ys, UINT start, UINT num,
                      const void* pBits, const BITMAPINFO* pbmi, UINT usage) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  bool mono = DcSurface(dc).mono;
  DibInfo di;
  std::vector<uint32_t> px;
  if (!DecodeDib(dc, pBits, pbmi, usage, (int)std::min<UINT>(start, 0x7FFFFFFF),
                 (int)std::min<UINT>(num, 0x7FFFFFFF), di, px, mono))
    return 0;
  // ys counts from the bottom of a bottom-up image.
  int ysTop = di.fTopDown ? ys : di.cy - ys - cy;
  if (!BlitDecoded(hdc, xd, yd, cx, cy, di, px, mono, xs, ysTop, cx, cy, SRCCOPY)) return 0;
  return (int)std::min<UINT>(num, (UINT)di.cy);
}

int StretchDIBits(HDC hdc, int xd, int yd, int cxd, int cyd, int xs, int ys, int cxs, int cys,
                  const void* pBits, const BITMAPINFO* pbmi, UINT usage, DWORD rop) {
  GdiDC* dc = DcGet(hdc);
  if (!dc) return 0;
  bool mono = DcSurface(dc).mono;
  DibInfo di;
  std::vector<uint32_t> px;
  if (!DecodeDib(dc, pBits, pbmi, usage, 0, 0x7FFF, di, px, mono)) return 0;
  int ysTop = di.fTopDown ? ys : di.cy - ys - cys;
  if (!BlitDecoded(hdc, xd, yd, cxd, cyd, di, px, mono, xs, ysTop, cxs, cys, rop)) return 0;
  return di.cy;
}

HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDib, UINT usage) {
  DibInfo di;
  // Pattern brushes take uncompressed bits only.
  if (!ParseDibHeader(lpPackedDib, usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS, &di) ||
      di.compression != BI_RGB)
    return 0;
  std::vector<uint32_t> px;
  if (!DecodeDib(nullptr, (const BYTE*)lpPackedDib + di.cbHeader, (const BITMAPINFO*)lpPackedDib,
                 usage, 0, di.cy, di, px, false))
    return 0;
  GdiObject* o;
  HBRUSH h = GdiAlloc(OBJ_BRUSH, &o);
  if (!h) return 0;
  o->brush = {BS_DIBPATTERN, usage, 0};
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) o->pattern[y * 8 + x] = px[(size_t)(y % di.cy) * di.cx + (x % di.cx)];
  return h;
}

HBRUSH CreateDIBPatternBrush(HGLOBAL hPackedDib, UINT usage) {
  void* p = GlobalLock(hPackedDib);
  if (!p) return 0;
  HBRUSH h = CreateDIBPatternBrushPt(p, usage);
  GlobalUnlock(hPackedDib);
  return h;
}
