// Bitmap pictures (PicDib): BMP and DIB images from files and memory in both header forms,
// completed by the header rules; their logical palette (a colour cube for 24 bits); drawing a
// part of the picture stretched into a rectangle, through a cached device bitmap on displays,
// with a transparent colour replaced by a brush and the embossed disabled look; the BMP file
// image for the clipboard and for storing; packed DIBs from device bitmaps.
// Owns the PicDib records (local blocks: the palette, the packed DIB, the cached bitmap and its
// parameters) and the kept transparency masks. The picture contents (picture.cpp) call it.
//
// Every size and offset of an image is checked against the bytes given (or the file's length)
// before it is used: the colour count is at most 2^bits (none above 8 bits), the bits must lie
// inside the image, and the completed packed DIB must hold all its rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fed/picture.h"
#include "platform/win/user/user.h"
#include "shell/subheap.h"

namespace {

// In a stored BMP, bfOffBits counts from the first byte of this header. Bare and packed DIBs start
// directly with the info header.
constexpr DWORD kFileHeader = 14;     // "BM", file size, two reserved words, bfOffBits
constexpr DWORD kInfoHeader = 40;
constexpr DWORD kCoreHeader = 12;
// With both sides at most 32767, the largest row size times the height still fits a DWORD: 131068
// * 32767 = 4294705156 at 32 bits per pixel.
constexpr LONG kMaxSide = 0x7FFF;
constexpr DWORD kMaxImage = 64u << 20;  // the largest picture we take in
constexpr DWORD kReadChunk = 32768;

// The record owns the palette, the packed DIB and the cached bitmap, and PicDibFree deletes them
// together. The fields from cacheSrc to cacheDisabled are the key of the last drawing:
// PicDrawDibEx compares them with the new request to decide whether the bitmap can be shown again.
// A zero-filled record is a valid one without a cache.
struct PicDibRec {
  HPALETTE palette;
  HGLOBAL packed;
  DWORD packedSize;
  HGLOBAL info;          // header and colour table while loading from a file (0: none apart)
  DWORD infoSize;
  HBITMAP cache;         // the device bitmap of the last drawing
  // May be larger than the last drawing, because a bitmap that is big enough is reused for a
  // smaller one and then filled from its top left corner.
  int cacheWidth, cacheHeight;  // of the cached bitmap itself
  RECT cacheSrc;
  int cacheDstWidth, cacheDstHeight;
  // The shift by one keeps a black brush (colour 0, stored as 1) apart from no brush.
  COLORREF cacheBrush;   // colour + 1, 0 = no brush
  DWORD cacheOrg;
  UINT cacheStyle;
  BOOL cacheDisabled;
  BOOL keepCache;
};

// Shared by all pictures: one sub-heap for the records and one pair of mask bitmaps that each
// transparent drawing may reuse.
struct {
  WORD subHeap;
  BOOL keepMasks;
  HBITMAP mask, colorCopy;
  int maskWidth, maskHeight;
} g;

// Gives null for a null handle as well as for a failed lock, so callers test just the pointer.
// Each successful lock needs its Unlock on every way out.
PicDibRec* Lock(HPICDIB pic) { return pic ? (PicDibRec*)PicLocalLock(pic) : nullptr; }
void Unlock(HPICDIB pic) { PicLocalUnlock(pic); }

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes.
DWORD Stride(LONG width, WORD bits) { return (DWORD)(((DWORD)width * bits + 31) / 32 * 4); }

// The bitmap must not be selected into a DC at this point, since GDI does not delete a selected
// bitmap. The zeroed size goes with the zeroed handle.
void DeleteCache(PicDibRec* r) {
  if (r->cache) DeleteObject(r->cache);
  r->cache = 0;
  r->cacheWidth = r->cacheHeight = 0;
}

void DeleteMasks() {
  if (g.mask) DeleteObject(g.mask);
  if (g.colorCopy) DeleteObject(g.colorCopy);
  g.mask = g.colorCopy = 0;
  g.maskWidth = g.maskHeight = 0;
}

// Where the bits of an image lie: after the file header's bfOffBits, else after the header and
// the colour table as stored (3 or 4 bytes an entry).
struct ImageLayout {
  // The offsets below count from the start of the image, file header included.
  BITMAPINFOHEADER header;   // completed
  DWORD headerOffset, storedHeader, entrySize, bitsOffset;
};

// Finds header, colour table and bits and checks that they lie inside size bytes. PackImage copies
// without further tests of the source, so it may be given only a layout for which this returned
// TRUE.
BOOL Layout(const BYTE* image, DWORD size, BOOL fFileHeaderAllowed, ImageLayout* out) {
  if (!image) return FALSE;
  DWORD at = 0, offBits = 0;
  if (fFileHeaderAllowed && size >= 2 && image[0] == 'B' && image[1] == 'M') {
    if (size < kFileHeader) return FALSE;
    offBits = GetDword(image, 10);
    at = kFileHeader;
  }
  if (size < at + 4) return FALSE;
  if (!PicFixHeader(image + at, size - at, &out->header)) return FALSE;
  out->headerOffset = at;
  out->storedHeader = GetDword(image, at);
  out->entrySize = out->storedHeader == kCoreHeader ? 3 : 4;
  // End of the stored colour table. A file with 256 colours gives 14 + 40 + 4 * 256 = 1078, or 14
  // + 12 + 3 * 256 = 794 with the short header.
  DWORD table = at + out->storedHeader + out->entrySize * PicColorCount(&out->header);
  if (table > size) return FALSE;
  // A zero bfOffBits, or no file header at all, means that the bits follow the table directly. A
  // larger bfOffBits may leave a gap, which PackImage drops.
  out->bitsOffset = offBits ? offBits : table;
  if (out->bitsOffset < table && offBits) return FALSE;   // bits inside the headers
  // The offset is tested first, so the subtraction cannot wrap. Adding offset and length instead
  // could overflow for large values.
  if (out->bitsOffset > size || out->header.biSizeImage > size - out->bitsOffset) return FALSE;
  return TRUE;
}

// A packed DIB (40-byte header, RGBQUADs, bits) from an image whose layout was checked.
HGLOBAL PackImage(const BYTE* image, const ImageLayout& l, DWORD* packedSize) {
  DWORD colors = PicColorCount(&l.header);
  // The table is at most 1024 bytes and the bits at most kMaxImage, so this sum cannot overflow.
  DWORD table = 4 * colors, total = kInfoHeader + table + l.header.biSizeImage;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  BYTE* p = h ? (BYTE*)GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  memcpy(p, &l.header, kInfoHeader);
  const BYTE* src = image + l.headerOffset + l.storedHeader;
  // Entries of 3 bytes are widened to 4 here. The fourth byte is cleared whatever the image held,
  // so both header forms give the same table.
  for (DWORD i = 0; i < colors; i++) {
    memcpy(p + kInfoHeader + 4 * i, src + l.entrySize * i, 3);
    p[kInfoHeader + 4 * i + 3] = 0;
  }
  PicHugeCopy(p + kInfoHeader + table, image + l.bitsOffset, l.header.biSizeImage);
  // A stored biSizeImage that is too small for the rows passes the header rules, so the size is
  // worked out again from the finished DIB. Without this test GDI could read past the end of the
  // block while drawing.
  DWORD need = GdiDibSize(p);
  GlobalUnlock(h);
  if (need == 0 || need > total) {
    GlobalFree(h);
    return 0;
  }
  *packedSize = total;
  return h;
}

// The record around a packed DIB (taken over; freed on failure).
HPICDIB MakeRecord(HGLOBAL packed, DWORD packedSize) {
  // A failed PackImage or PicReadDibFile arrives here as 0 and is passed on, so the callers need
  // no test of their own.
  if (!packed) return 0;
  HPICDIB pic = PicLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(PicDibRec));
  PicDibRec* r = Lock(pic);
  if (!r) {
    if (pic) PicLocalFree(pic);
    GlobalFree(packed);
    return 0;
  }
  r->packed = packed;
  r->packedSize = packedSize;
  const BITMAPINFO* bi = (const BITMAPINFO*)GlobalLock(packed);
  // The palette may be 0, as for 32 bits per pixel, and the record is still good. Drawing then
  // selects no palette unless the caller gives one.
  r->palette = PicCreateDibPalette(bi);
  GlobalUnlock(packed);
  Unlock(pic);
  return pic;
}

// The common way in for images in memory: check the layout, build the packed DIB, wrap it in a
// record. The picture holds its own copy, so the caller keeps its bytes.
HPICDIB FromBytes(const BYTE* image, DWORD size, BOOL fFileHeaderAllowed) {
  ImageLayout l;
  if (!Layout(image, size, fFileHeaderAllowed, &l)) return 0;
  DWORD packedSize = 0;
  HGLOBAL packed = PackImage(image, l, &packedSize);
  return MakeRecord(packed, packedSize);
}

// Colour and style together stand for the brush in the cache key. The handle is not kept there, as
// it could be deleted and reused for another brush.
COLORREF BrushColor(HBRUSH brush, UINT* style) {
  LOGBRUSH lb = {};
  GetObject(brush, sizeof lb, &lb);
  *style = lb.lbStyle;
  return lb.lbColor;
}

// The brush origin a memory bitmap needs so that its pattern continues the destination's at x, y.
void AlignMemoryBrush(HDC mem, HDC hdc, int x, int y) {
  POINT p = {x, y};
  LPtoDP(hdc, &p, 1);
  DWORD dcOrg = GetDCOrg(hdc), org = GetBrushOrg(hdc);
  int sx = p.x + (short)LOWORD(dcOrg), sy = p.y + (short)HIWORD(dcOrg);
  SetBrushOrg(mem, ((short)LOWORD(org) - sx) & 7, ((short)HIWORD(org) - sy) & 7);
}

}  // namespace

// ---- local blocks ----------------------------------------------------------------------------

BOOL PicSetLocalHeap(WORD subHeap) {
  // The heap can be set once, and this must come before the first PicLocalAlloc. The functions
  // below choose the heap by g.subHeap at the time of the call, so a handle from LocalAlloc would
  // later be given to the sub-heap.
  if (g.subHeap || !subHeap) return FALSE;
  g.subHeap = subHeap;
  return TRUE;
}
HLOCAL PicLocalAlloc(UINT flags, UINT bytes) {
  if (g.subHeap) return LOWORD(MemSubHeapAlloc(g.subHeap, flags, bytes));
  return LocalAlloc(flags, bytes);
}
void PicLocalFree(HLOCAL h) {
  if (g.subHeap) MemSubHeapFree(g.subHeap, h);
  else LocalFree(h);
}
void* PicLocalLock(HLOCAL h) {
  if (g.subHeap) {
    // The sub-heap gives a far pointer, which has to be converted before code here can use it.
    FARPTR fp = MemSubHeapLock(g.subHeap, h);
    return fp ? FarToNative(fp) : nullptr;
  }
  return LocalLock(h);
}
void PicLocalUnlock(HLOCAL h) {
  if (g.subHeap) MemSubHeapUnlock(g.subHeap, h);
  else LocalUnlock(h);
}

// ---- copies ------------------------------------------------------------------------------------

void PicHugeCopy(void* destination, const void* source, DWORD count) {
  // With a count of 0 the pointers are not touched and may be null. The two blocks must not
  // overlap.
  if (count) memcpy(destination, source, count);
}

// Reads in pieces of at most kReadChunk: 70000 bytes come as 32768, 32768 and 4464. A short read
// counts as failure, and the buffer then holds whatever was read before it.
BOOL PicHugeRead(HFILE file, void* buffer, DWORD count) {
  BYTE* p = (BYTE*)buffer;
  for (DWORD done = 0; done < count;) {
    UINT piece = (UINT)std::min(kReadChunk, count - done);
    if (_lread(file, p + done, piece) != piece) return FALSE;
    done += piece;
  }
  return TRUE;
}

// ---- header rules --------------------------------------------------------------------------

DWORD PicColorCount(const BITMAPINFOHEADER* h) {
  if (h->biBitCount > 8) return 0;
  DWORD most = 1u << h->biBitCount;
  return h->biClrUsed && h->biClrUsed < most ? h->biClrUsed : most;
}
DWORD PicColorTableSize(const BITMAPINFOHEADER* h) { return 4 * PicColorCount(h); }

// Turns either stored header form into a full 40-byte header, or refuses it. Callers may rely on
// positive sides, one plane, a known bit depth, a biSizeImage that is not 0 and a biClrUsed that
// states the real table length. The output is written just on success.
BOOL PicFixHeader(const BYTE* p, DWORD avail, BITMAPINFOHEADER* out) {
  if (!p || avail < 4) return FALSE;
  DWORD size = GetDword(p, 0);
  BITMAPINFOHEADER h = {};
  h.biSize = kInfoHeader;
  // The short form has 16-bit fields and no compression field. The zeroed header leaves BI_RGB
  // there and lets the size and colour count be filled in below.
  if (size == kCoreHeader && avail >= kCoreHeader) {
    h.biWidth = GetWord(p, 4);
    h.biHeight = GetWord(p, 6);
    h.biPlanes = GetWord(p, 8);
    h.biBitCount = GetWord(p, 10);
  } else if (size == kInfoHeader && avail >= kInfoHeader) {
    memcpy(&h, p, kInfoHeader);
  } else {
    // Header sizes other than 12 and 40 are refused, the longer later forms included.
    return FALSE;
  }
  WORD bits = h.biBitCount;
  if (h.biPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return FALSE;
  // Negative heights, which mark top-down images, are refused too. PicStretchDib depends on this,
  // since it takes the rows to be stored bottom up.
  if (h.biWidth < 1 || h.biWidth > kMaxSide || h.biHeight < 1 || h.biHeight > kMaxSide) return FALSE;
  BOOL rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_RLE8 && bits == 8) &&
      !(h.biCompression == BI_RLE4 && bits == 4))
    return FALSE;
  // For a compressed image this is the size after unpacking, so the limit holds for that as well
  // as for the stored stream tested below.
  DWORD rows = Stride(h.biWidth, bits) * (DWORD)h.biHeight;
  if (rows > kMaxImage) return FALSE;
  if (h.biSizeImage == 0) {
    if (rle) return FALSE;   // a compressed stream has no computable length
    h.biSizeImage = rows;
  }
  if (h.biSizeImage > kMaxImage) return FALSE;
  h.biClrUsed = PicColorCount(&h);
  // More important colours than colours makes no sense; 0 stands for all of them being important.
  if (h.biClrImportant > h.biClrUsed) h.biClrImportant = 0;
  *out = h;
  return TRUE;
}

// ---- loading -----------------------------------------------------------------------------

HPICDIB PicDibFromImage(const BYTE* image, DWORD size) { return FromBytes(image, size, TRUE); }
// A leading "BM" is not looked for here, so the bits are taken to follow the colour table without
// a gap.
HPICDIB PicDibFromPackedDib(const BYTE* image, DWORD size) { return FromBytes(image, size, FALSE); }

// Reads an image that begins at the current file position, with or without a file header, and
// returns the 40-byte header with its RGBQUADs. On success the file stands at the first byte of
// the bits, which PicReadDibFile relies on. The caller owns the block.
HGLOBAL PicReadDibHeader(HFILE file, DWORD* infoSize) {
  // All offsets are relative to this position, so the image may lie behind other data in the file.
  // The length runs from here to the end of the file.
  LONG start = _llseek(file, 0, 1);
  LONG end = _llseek(file, 0, 2);
  if (start < 0 || end < start || _llseek(file, start, 0) != start) return 0;
  DWORD length = (DWORD)(end - start);
  BYTE head[kFileHeader + kInfoHeader] = {};
  // Just 14 bytes at first: without "BM" they already belong to the info header, so the file is
  // set back and they are read again.
  DWORD got = _lread(file, head, kFileHeader);
  if (got == (DWORD)HFILE_ERROR) return 0;
  DWORD offBits = 0, at = 0;
  if (got == kFileHeader && head[0] == 'B' && head[1] == 'M') {
    offBits = GetDword(head, 10);
    at = kFileHeader;
  } else if (_llseek(file, start, 0) != start) {
    return 0;
  }
  // A short read is allowed, because a small file with the 12-byte header may end before 40 bytes.
  // PicFixHeader is told how many bytes really came.
  got = _lread(file, head + at, kInfoHeader);
  if (got == (DWORD)HFILE_ERROR || got < 4) return 0;
  BITMAPINFOHEADER h;
  if (!PicFixHeader(head + at, got, &h)) return 0;
  DWORD stored = GetDword(head, at), entry = stored == kCoreHeader ? 3 : 4;
  // The read above took up to 40 bytes and so ran into the colour table behind a 12-byte header.
  // The file goes back to the first entry.
  if (stored == kCoreHeader && _llseek(file, start + (LONG)(at + kCoreHeader), 0) < 0) return 0;
  DWORD colors = PicColorCount(&h), table = at + stored + entry * colors;
  if (table > length) return 0;
  DWORD bitsAt = offBits ? offBits : table;
  if ((offBits && bitsAt < table) || bitsAt > length || h.biSizeImage > length - bitsAt) return 0;
  DWORD size = kInfoHeader + 4 * colors;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return 0;
  }
  memcpy(p, &h, kInfoHeader);
  BOOL ok = TRUE;
  // Stored entries of 3 or 4 bytes become RGBQUADs, and the zeroed block supplies the fourth byte.
  for (DWORD i = 0; i < colors && ok; i++) {
    BYTE e[4] = {};
    ok = _lread(file, e, entry) == entry;
    memcpy(p + kInfoHeader + 4 * i, e, 3);
  }
  GlobalUnlock(block);
  if (ok && _llseek(file, start + (LONG)bitsAt, 0) < 0) ok = FALSE;
  if (!ok) {
    GlobalFree(block);
    return 0;
  }
  *infoSize = size;
  return block;
}

// Returns a packed DIB that the caller must free, or 0. The size is set just on success, and the
// file is closed on each path once it has been opened.
HGLOBAL PicReadDibFile(LPCSTR fileName, DWORD* size) {
  HFILE f = _lopen(fileName, OF_READ);
  if (f == HFILE_ERROR) return 0;
  DWORD infoSize = 0;
  HGLOBAL block = PicReadDibHeader(f, &infoSize);
  HGLOBAL bigger = 0;
  if (block) {
    BITMAPINFOHEADER h;
    // The header is copied out because the reallocation below may move the block.
    memcpy(&h, GlobalLock(block), sizeof h);
    GlobalUnlock(block);
    DWORD total = infoSize + h.biSizeImage;
    // The bits go behind the table in the same block. If the block cannot grow, the old one stays
    // valid and must still be freed, which is why the failure path picks between the two handles.
    bigger = GlobalReAlloc(block, total, GMEM_MOVEABLE | GMEM_ZEROINIT);
    BYTE* p = bigger ? (BYTE*)GlobalLock(bigger) : nullptr;
    BOOL ok = p && PicHugeRead(f, p + infoSize, h.biSizeImage);
    if (p) {
      // The same test as in PackImage: the block has to hold all rows that the header promises.
      if (ok && (GdiDibSize(p) == 0 || GdiDibSize(p) > total)) ok = FALSE;
      GlobalUnlock(bigger);
    }
    if (!ok) {
      GlobalFree(bigger ? bigger : block);
      bigger = 0;
    } else {
      *size = total;
    }
  }
  _lclose(f);
  return bigger;
}

HPICDIB PicLoadDibFile(LPCSTR fileName) {
  DWORD size = 0;
  HGLOBAL packed = PicReadDibFile(fileName, &size);
  return MakeRecord(packed, size);
}

// Handles given out by PicDibPalette and PicDibPackedDib become invalid here. The palette must no
// longer be selected into a DC.
void PicDibFree(HPICDIB pic) {
  PicDibRec* r = Lock(pic);
  if (!r) return;
  DeleteCache(r);
  if (r->palette) DeleteObject(r->palette);
  if (r->packed) GlobalFree(r->packed);
  // The two handles may name the same block, which must not be freed twice.
  if (r->info && r->info != r->packed) GlobalFree(r->info);
  Unlock(pic);
  PicLocalFree(pic);
}

// On FALSE the caller's header is left untouched.
BOOL PicDibGetHeader(HPICDIB pic, BITMAPINFOHEADER* header) {
  PicDibRec* r = Lock(pic);
  if (!r) return FALSE;
  const BYTE* p = r->packed ? (const BYTE*)GlobalLock(r->packed) : nullptr;
  if (p) {
    memcpy(header, p, sizeof *header);
    GlobalUnlock(r->packed);
  }
  Unlock(pic);
  return p != nullptr;
}

// The palette still belongs to the picture: the caller must not delete it or use it after
// PicDibFree.
HPALETTE PicDibPalette(HPICDIB pic) {
  PicDibRec* r = Lock(pic);
  if (!r) return 0;
  HPALETTE p = r->palette;
  Unlock(pic);
  return p;
}

// Hands out the picture's own block, not a copy. The caller may lock it but must not free it.
HGLOBAL PicDibPackedDib(HPICDIB pic, DWORD* size) {
  PicDibRec* r = Lock(pic);
  if (!r) return 0;
  HGLOBAL h = r->packed;
  if (size) *size = r->packedSize;
  Unlock(pic);
  return h;
}

// Switching off drops the bitmap at once. Switching on creates nothing; the next drawing on a
// display fills the cache.
void PicDibSetCaching(HPICDIB pic, BOOL fKeep) {
  PicDibRec* r = Lock(pic);
  if (!r) return;
  r->keepCache = fKeep;
  if (!fKeep) DeleteCache(r);
  Unlock(pic);
}

BOOL PicDibHasCache(HPICDIB pic) {
  PicDibRec* r = Lock(pic);
  if (!r) return FALSE;
  BOOL has = r->cache != 0;
  Unlock(pic);
  return has;
}

// ---- palettes ------------------------------------------------------------------------------

HPALETTE PicCreateDibPalette(const BITMAPINFO* info) {
  if (!info || info->bmiHeader.biSize != kInfoHeader) return 0;
  const BITMAPINFOHEADER* h = &info->bmiHeader;
  DWORD colors = PicColorCount(h);
  // 32-bit images get no palette, while 24-bit ones get the fixed colour cube.
  if (!colors && h->biBitCount != 24) return 0;
  DWORD n = colors ? colors : 256;
  // Laid out as a LOGPALETTE: a version word, a count word, then 4 bytes for each entry.
  std::vector<BYTE> lp(4 + 4 * n, 0);
  SetWord(lp.data(), 0, 0x300);
  SetWord(lp.data(), 2, (WORD)n);
  const BYTE* table = (const BYTE*)info + kInfoHeader;
  for (DWORD i = 0; i < n; i++) {
    BYTE* e = lp.data() + 4 + 4 * i;
    if (colors) {
      // RGBQUAD stores blue, green, red, but a palette entry wants red first, so bytes 0 and 2
      // change places.
      e[0] = table[4 * i + 2];
      e[1] = table[4 * i + 1];
      e[2] = table[4 * i];
    } else {   // the colour cube: red fastest in 8 steps, green 8, blue 4
      // Entry 77 gives red 32 * 5 = 160, green 32 * 1 = 32 and blue 64 * 1 = 64. The last entry,
      // 255, is 224, 224, 192, so the cube does not reach full white.
      e[0] = (BYTE)(32 * (i % 8));
      e[1] = (BYTE)(32 * (i / 8 % 8));
      e[2] = (BYTE)(64 * (i / 64));
    }
  }
  return CreatePalette((const LOGPALETTE*)lp.data());
}

HPALETTE PicCreatePaletteFromInfo(HGLOBAL infoBlock) {
  const BITMAPINFO* bi = infoBlock ? (const BITMAPINFO*)GlobalLock(infoBlock) : nullptr;
  if (!bi) return 0;
  // The block must be long enough for the colour table its header calls for, otherwise no palette
  // is made.
  HPALETTE p = GlobalSize(infoBlock) >= kInfoHeader + PicColorTableSize(&bi->bmiHeader) ? PicCreateDibPalette(bi) : 0;
  GlobalUnlock(infoBlock);
  return p;
}

// The entries are thrown away; the result is how many of the 10 from index 1 on the device
// returned.
UINT PicSystemPaletteCount(HDC hdc) {
  PALETTEENTRY pe[10];
  return GetSystemPaletteEntries(hdc, 1, 10, pe);
}

// ---- drawing -------------------------------------------------------------------------------

BOOL PicStretchDib(HDC hdc, int x, int y, int width, int height, HGLOBAL packedDib, int srcX, int srcY,
                   int srcWidth, int srcHeight, DWORD rop) {
  const BYTE* p = packedDib ? (const BYTE*)GlobalLock(packedDib) : nullptr;
  // Without a picture the raster operation is still carried out on the rectangle, with the brush
  // selected in hdc.
  if (!p) return PatBlt(hdc, x, y, width, height, rop);
  const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)p;
  int w = (int)h->biWidth, ht = (int)h->biHeight;
  srcX = std::clamp(srcX, 0, w);
  srcY = std::clamp(srcY, 0, ht);
  srcWidth = std::clamp(srcWidth, 0, w - srcX);
  srcHeight = std::clamp(srcHeight, 0, ht - srcY);
  // DIB rows are stored from the bottom up, so the source row is counted from there: of 100 rows,
  // 30 rows from row 10 on begin at 100 - 10 - 30 = 60.
  int flipped = std::max(0, ht - srcY - srcHeight);
  StretchDIBits(hdc, x, y, width, height, srcX, flipped, srcWidth, srcHeight, p + GdiDibHeaderSize(p),
                (const BITMAPINFO*)p, DIB_RGB_COLORS, rop);
  GlobalUnlock(packedDib);
  return TRUE;
}

// Makes a monochrome mask that is white where the source has the given colour, and a colour copy
// to go with it. Both bitmaps pass in and out through the pointers: large enough ones are reused,
// others are replaced. They belong to the caller, also after a failure, when one of them may
// exist.
BOOL PicMakeTransparentMask(HDC hdc, HDC source, COLORREF color, int x, int y, int width, int height, HBITMAP* mask,
                            HBITMAP* colorCopy) {
  BITMAP bm = {};
  if (*mask) GetObject(*mask, sizeof bm, &bm);
  if (!*mask || !*colorCopy || bm.bmWidth < width || bm.bmHeight < height) {
    if (*mask) DeleteObject(*mask);
    if (*colorCopy) DeleteObject(*colorCopy);
    *mask = CreateBitmap(width, height, 1, 1, nullptr);
    *colorCopy = CreateCompatibleBitmap(hdc, width, height);
    if (!*mask || !*colorCopy) return FALSE;
  }
  HDC maskDc = CreateCompatibleDC(hdc), copyDc = CreateCompatibleDC(hdc);
  HGDIOBJ oldMask = SelectObject(maskDc, *mask), oldCopy = SelectObject(copyDc, *colorCopy);
  // A blit from colour to monochrome turns pixels of the source's background colour white and all
  // others black, so setting that colour picks out the transparent pixels.
  COLORREF oldBk = SetBkColor(source, color);
  BitBlt(maskDc, 0, 0, width, height, source, x, y, SRCCOPY);
  SetBkColor(source, oldBk);
  BitBlt(copyDc, 0, 0, width, height, source, x, y, SRCCOPY);
  // A blit from monochrome to colour paints black bits in the text colour and white bits in the
  // background colour. Black and white make the mask act as all zeros and all ones.
  SetTextColor(copyDc, RGB(0, 0, 0));
  SetBkColor(copyDc, RGB(255, 255, 255));
  BitBlt(copyDc, 0, 0, width, height, maskDc, 0, 0, 0x220326);
  SelectObject(maskDc, oldMask);
  SelectObject(copyDc, oldCopy);
  DeleteDC(maskDc);
  DeleteDC(copyDc);
  return TRUE;
}

// Builds two monochrome edge masks from the source and paints them in the highlight and shadow
// colours over a button-face ground. The source is read from 0, 0, and its top left pixel decides
// what counts as background.
void PicDrawDisabled(HDC hdc, int x, int y, int width, int height, HDC source) {
  COLORREF background = GetPixel(source, 0, 0);
  HBITMAP first = CreateBitmap(width, height, 1, 1, nullptr), second = CreateBitmap(width, height, 1, 1, nullptr);
  HDC mem = CreateCompatibleDC(hdc);
  if (!first || !second || !mem) {
    if (first) DeleteObject(first);
    if (second) DeleteObject(second);
    if (mem) DeleteDC(mem);
    return;
  }
  // In the monochrome blits below, background pixels become white and all other pixels black.
  COLORREF oldBk = SetBkColor(source, background);
  HGDIOBJ old = SelectObject(mem, first);
  PatBlt(mem, 0, 0, width, height, WHITENESS);
  // The source moved one pixel up and left. The last row and column have no neighbour to take, so
  // they keep the white from PatBlt.
  BitBlt(mem, 0, 0, width - 1, height - 1, source, 1, 1, SRCCOPY);
  // MERGEPAINT ors the inverted source into the target. Black is left just where a pixel is
  // background and its lower right neighbour is not, which is the upper left rim outside the
  // shape.
  BitBlt(mem, 0, 0, width, height, source, 0, 0, MERGEPAINT);
  SelectObject(mem, second);
  BitBlt(mem, 0, 0, width, height, source, 0, 0, SRCCOPY);
  HDC shifted = CreateCompatibleDC(hdc);
  HBITMAP shiftBm = CreateBitmap(width, height, 1, 1, nullptr);
  if (shifted && shiftBm) {
    HGDIOBJ o = SelectObject(shifted, shiftBm);
    PatBlt(shifted, 0, 0, width, height, WHITENESS);
    BitBlt(shifted, 0, 0, width - 1, height - 1, source, 1, 1, SRCCOPY);
    // The reverse case: black is left where a pixel belongs to the shape and its lower right
    // neighbour is background. The two masks therefore never have black at the same pixel.
    BitBlt(mem, 0, 0, width, height, shifted, 0, 0, MERGEPAINT);
    SelectObject(shifted, o);
  }
  if (shiftBm) DeleteObject(shiftBm);
  if (shifted) DeleteDC(shifted);
  SetBkColor(source, oldBk);

  RECT rc = {x, y, x + width, y + height};
  FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF oldBack = SetBkColor(hdc, RGB(255, 255, 255));
  // The second mask, still selected in mem, goes with the highlight brush; the first follows with
  // the shadow brush.
  HGDIOBJ oldBrush = SelectObject(hdc, UserGetSysColorBrush(COLOR_BTNHIGHLIGHT));
  BitBlt(hdc, x, y, width, height, mem, 0, 0, 0xB8074A);
  SelectObject(mem, first);
  SelectObject(hdc, UserGetSysColorBrush(COLOR_BTNSHADOW));
  BitBlt(hdc, x, y, width, height, mem, 0, 0, 0xB8074A);
  SelectObject(hdc, oldBrush);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBack);
  // Both masks must be out of the DC before they can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(first);
  DeleteObject(second);
}

void PicCopyMaybeDisabled(HDC hdc, int x, int y, int width, int height, HDC source, BOOL fDisabled) {
  if (fDisabled) PicDrawDisabled(hdc, x, y, width, height, source);
  else BitBlt(hdc, x, y, width, height, source, 0, 0, SRCCOPY);
}

// From now on the mask bitmaps stay between drawings, growing when a larger one is needed, until
// PicFreeMaskCache.
void PicEnableMaskCache() { g.keepMasks = TRUE; }
void PicFreeMaskCache() {
  DeleteMasks();
  g.keepMasks = FALSE;
}

BOOL PicDrawDib(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop, int srcRight,
                int srcBottom, DWORD rop, HPALETTE palette) {
  return PicDrawDibEx(hdc, x, y, width, height, pic, srcLeft, srcTop, srcRight, srcBottom, rop, palette, 0, 0, FALSE);
}

BOOL PicDrawDibTransparent(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop,
                           int srcRight, int srcBottom, DWORD rop, HPALETTE palette, COLORREF transparent,
                           HBRUSH background) {
  return PicDrawDibEx(hdc, x, y, width, height, pic, srcLeft, srcTop, srcRight, srcBottom, rop, palette, transparent,
                      background, FALSE);
}

// On a display with caching on, the finished picture is composed in the record's device bitmap and
// then copied to hdc. The next call with the same key just repeats the copy.
BOOL PicDrawDibEx(HDC hdc, int x, int y, int width, int height, HPICDIB pic, int srcLeft, int srcTop, int srcRight,
                  int srcBottom, DWORD rop, HPALETTE palette, COLORREF transparent, HBRUSH background,
                  BOOL fDisabledLook) {
  PicDibRec* r = Lock(pic);
  if (!r) return FALSE;
  // An empty target is nothing to draw, not an error.
  if (width <= 0 || height <= 0) {
    Unlock(pic);
    return TRUE;
  }
  if (!palette) palette = r->palette;
  // PicDrawDisabled fills its ground with the button face, so that colour has to become the
  // transparent one in place of the caller's.
  if (fDisabledLook && background) transparent = GetSysColor(COLOR_BTNFACE);
  BOOL display = GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY;
  RECT src = {srcLeft, srcTop, srcRight, srcBottom};
  UINT style = 0;
  COLORREF brushColor = background ? BrushColor(background, &style) : 0;
  DWORD org = GetBrushOrg(hdc);

  BOOL valid = FALSE;
  if (display && r->cache) {
    BOOL sameBrush = (!background && !r->cacheBrush) ||
                     (background && r->cacheBrush == brushColor + 1 && r->cacheStyle == style && r->cacheOrg == org);
    // The raster operation is no part of the key: the cache is filled with SRCCOPY and rop acts in
    // the final copy.
    valid = EqualRect(&src, &r->cacheSrc) && r->cacheDstWidth == width && r->cacheDstHeight == height &&
            r->cacheDisabled == fDisabledLook && sameBrush;
    // An outdated bitmap that is large enough is kept and painted over, which saves creating a new
    // one.
    if (!valid && (r->cacheWidth < width || r->cacheHeight < height)) DeleteCache(r);
  }

  HPALETTE oldPal = palette ? SelectPalette(hdc, palette, TRUE) : 0;
  if (palette) RealizePalette(hdc);
  if (display && (valid || r->keepCache)) {
    HDC mem = CreateCompatibleDC(hdc);
    if (!r->cache) {
      r->cache = CreateCompatibleBitmap(hdc, width, height);
      r->cacheWidth = r->cache ? width : 0;
      r->cacheHeight = r->cache ? height : 0;
    }
    if (!mem || !r->cache) {
      if (mem) DeleteDC(mem);
      valid = FALSE;
      // Without a memory DC or bitmap the picture is stretched straight into the target.
      PicStretchDib(hdc, x, y, width, height, r->packed, src.left, src.top, src.right - src.left,
                    src.bottom - src.top, rop);
    } else {
      HGDIOBJ old = SelectObject(mem, r->cache);
      HPALETTE memPal = palette ? SelectPalette(mem, palette, FALSE) : 0;
      if (palette) RealizePalette(mem);
      if (!valid) {
        int sw = src.right - src.left, sh = src.bottom - src.top;
        // The plain picture needs a bitmap of its own, because PicDrawDisabled reads its source
        // while it paints the target.
        if (fDisabledLook) {
          HDC plain = CreateCompatibleDC(hdc);
          HBITMAP bm = plain ? CreateCompatibleBitmap(hdc, width, height) : 0;
          if (bm) {
            HGDIOBJ o = SelectObject(plain, bm);
            PicStretchDib(plain, 0, 0, width, height, r->packed, src.left, src.top, sw, sh, SRCCOPY);
            PicDrawDisabled(mem, 0, 0, width, height, plain);
            SelectObject(plain, o);
            DeleteObject(bm);
          }
          if (plain) DeleteDC(plain);
        } else {
          PicStretchDib(mem, 0, 0, width, height, r->packed, src.left, src.top, sw, sh, SRCCOPY);
        }
        if (background) {
          if (PicMakeTransparentMask(hdc, mem, transparent, 0, 0, width, height, &g.mask, &g.colorCopy)) {
            HDC maskDc = CreateCompatibleDC(hdc), copyDc = CreateCompatibleDC(hdc);
            HGDIOBJ om = SelectObject(maskDc, g.mask), oc = SelectObject(copyDc, g.colorCopy);
            // The origin is set before the brush is selected, so that the pattern is laid out from
            // it.
            AlignMemoryBrush(mem, hdc, x, y);
            // Hatched and monochrome pattern brushes take their colours from the DC, so mem
            // borrows those of the target.
            SetTextColor(mem, GetTextColor(hdc));
            SetBkColor(mem, GetBkColor(hdc));
            HGDIOBJ ob = SelectObject(mem, background);
            PatBlt(mem, 0, 0, width, height, PATCOPY);
            SelectObject(mem, ob);
            // Back to black and white before the mask is used; with the borrowed colours its bits
            // would no longer act as zeros and ones.
            SetTextColor(mem, RGB(0, 0, 0));
            SetBkColor(mem, RGB(255, 255, 255));
            // The mask keeps the brush where it is white and clears the picture's pixels to 0. The
            // XOR that follows then puts the copy's colours into the cleared places; elsewhere the
            // copy must be black to leave the brush unchanged.
            BitBlt(mem, 0, 0, width, height, maskDc, 0, 0, SRCAND);
            BitBlt(mem, 0, 0, width, height, copyDc, 0, 0, SRCINVERT);
            SelectObject(maskDc, om);
            SelectObject(copyDc, oc);
            DeleteDC(maskDc);
            DeleteDC(copyDc);
          }
          if (!g.keepMasks) DeleteMasks();
        }
        // The key is stored after the bitmap has been filled, so later calls compare against what
        // it really shows.
        r->cacheSrc = src;
        r->cacheDstWidth = width;
        r->cacheDstHeight = height;
        r->cacheBrush = background ? brushColor + 1 : 0;
        r->cacheStyle = style;
        r->cacheOrg = org;
        r->cacheDisabled = fDisabledLook;
      }
      BitBlt(hdc, x, y, width, height, mem, 0, 0, rop);
      // Palette and bitmap leave the DC before it is deleted, so the record can keep or delete the
      // bitmap afterwards.
      if (palette) SelectPalette(mem, memPal, FALSE);
      SelectObject(mem, old);
      DeleteDC(mem);
      if (!r->keepCache) DeleteCache(r);
    }
  } else {
    PicStretchDib(hdc, x, y, width, height, r->packed, src.left, src.top, src.right - src.left, src.bottom - src.top,
                  rop);
  }
  if (palette) SelectPalette(hdc, oldPal, TRUE);
  Unlock(pic);
  return TRUE;
}

// ---- file images and device bitmaps -------------------------------------------------------

DWORD PicDibFileImageSize(HPICDIB pic) {
  PicDibRec* r = Lock(pic);
  if (!r) return 0;
  DWORD n = r->packed ? r->packedSize + kFileHeader : 0;
  Unlock(pic);
  return n;
}

// Returns the bytes written, or 0 with the buffer untouched if it is missing or too small.
DWORD PicDibToFileImage(HPICDIB pic, BYTE* buffer, DWORD bufferSize) {
  PicDibRec* r = Lock(pic);
  if (!r) return 0;
  DWORD written = 0;
  const BYTE* p = r->packed ? (const BYTE*)GlobalLock(r->packed) : nullptr;
  if (p && buffer && bufferSize >= r->packedSize + kFileHeader) {
    buffer[0] = 'B';
    buffer[1] = 'M';
    SetDword(buffer, 2, r->packedSize + kFileHeader);
    SetDword(buffer, 6, 0);
    // Offset of the bits from the start of the file: 14 + 40 + 1024 = 1078 with 256 colours, 54
    // with 24 bits.
    SetDword(buffer, 10, PicColorTableSize((const BITMAPINFOHEADER*)p) + kFileHeader + kInfoHeader);
    memcpy(buffer + kFileHeader, p, r->packedSize);
    written = r->packedSize + kFileHeader;
  }
  if (p) GlobalUnlock(r->packed);
  Unlock(pic);
  return written;
}

// Returns a packed DIB that the caller must free, or 0. A bitsPerPixel of 0 lets the palette
// decide: up to 16 entries give 4 bits, more give 8.
HGLOBAL PicDibFromBitmapEx(HBITMAP bitmap, DWORD compression, int bitsPerPixel, HPALETTE palette, UINT usage) {
  BITMAP bm = {};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return 0;
  if (!palette) palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  WORD entries = 0;
  // For a palette, GetObject returns the number of entries as a WORD.
  GetObject(palette, sizeof entries, &entries);
  if (!bitsPerPixel) bitsPerPixel = entries <= 16 ? 4 : 8;
  // Room for the largest colour table, since GetDIBits writes the table into this buffer.
  std::vector<BYTE> info(kInfoHeader + 256 * 4, 0);
  BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)info.data();
  h->biSize = kInfoHeader;
  h->biWidth = bm.bmWidth;
  h->biHeight = bm.bmHeight;
  h->biPlanes = 1;
  h->biBitCount = (WORD)bitsPerPixel;
  h->biCompression = compression;
  HDC dc = GetDC(0);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  // Without a bits pointer this call just fills in the header and its biSizeImage, which the block
  // size below is taken from.
  GetDIBits(dc, bitmap, 0, bm.bmHeight, nullptr, (BITMAPINFO*)info.data(), usage);
  // If the size was left at 0, it is computed as for uncompressed rows.
  if (!h->biSizeImage) h->biSizeImage = Stride(h->biWidth, h->biBitCount) * (DWORD)bm.bmHeight;
  DWORD table = PicColorTableSize(h), total = kInfoHeader + table + h->biSizeImage;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (p) {
    memcpy(p, info.data(), kInfoHeader + table);
    // The second call writes the bits behind the table, at the place where PicColorTableSize puts
    // them for readers too. On failure the block is freed, and the DC is still restored and
    // released below.
    if (!GetDIBits(dc, bitmap, 0, bm.bmHeight, p + kInfoHeader + table, (BITMAPINFO*)p, usage)) {
      GlobalUnlock(block);
      GlobalFree(block);
      block = 0;
      p = nullptr;
    }
  }
  if (p) GlobalUnlock(block);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(0, dc);
  return block;
}

HGLOBAL PicDibFromBitmap(HBITMAP bitmap, int bitsPerPixel, HPALETTE palette) {
  return PicDibFromBitmapEx(bitmap, BI_RGB, bitsPerPixel, palette, DIB_RGB_COLORS);
}
