// Icon and cursor files: the 6-byte header (zero word, type 1 icon or 2 cursor, count), the
// 16-byte directory entries, the choice of the entry that suits the display, and the making of
// an icon or cursor from the entry's image (a DIB whose height is twice the icon's: the XOR
// image, then the AND mask). Files are read whole and go through the memory loaders.
// Pictures and buttons (picture.cpp), the icons of minimized windows and the cursor built-ins
// call it. Every size and offset of the directory and of the image is checked against the
// bytes before it is used.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fed/picture.h"
#include "platform/win/user/user.h"

namespace {

enum : DWORD {
  kDirHeader = 6, kEntrySize = 16, deWidth = 0, deHeight = 1, deColors = 2, deHotX = 4, deHotY = 6,
  deBytes = 8, deOffset = 12,
};
constexpr DWORD kMaxFile = 4u << 20;

// The entry of the best size: absolute differences to the target, each not larger than the
// best so far.
void BestSize(const BYTE* entries, int count, int cx, int cy, int* bestW, int* bestH) {
  *bestW = *bestH = 1000;
  for (int i = 0; i < count; i++) {
    const BYTE* e = entries + kEntrySize * i;
    int dw = std::abs(e[deWidth] - cx), dh = std::abs(e[deHeight] - cy);
    if (dw <= *bestW && dh <= *bestH) {
      *bestW = dw;
      *bestH = dh;
    }
  }
}

bool HasSize(const BYTE* e, int cx, int cy, int bestW, int bestH) {
  return std::abs(e[deWidth] - cx) == bestW && std::abs(e[deHeight] - cy) == bestH;
}

// The image of an icon or cursor entry checked: header, colour table, XOR rows, AND rows.
struct IconImage {
  BITMAPINFOHEADER header;   // the XOR image's (height halved)
  const BYTE* table;
  DWORD colors;
  const BYTE* xorBits;
  const BYTE* andBits;
  int width, height;
};

bool ReadImage(const BYTE* p, DWORD size, IconImage* out) {
  if (!p || size < 40 || GetDword(p, 0) != 40) return false;
  BITMAPINFOHEADER h;
  memcpy(&h, p, sizeof h);
  if (h.biWidth < 1 || h.biWidth > 256 || h.biHeight < 2 || h.biHeight > 512 || (h.biHeight & 1)) return false;
  if (h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  WORD bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  h.biHeight /= 2;
  h.biSizeImage = 0;
  DWORD colors = PicColorCount(&h);
  h.biClrUsed = colors;
  DWORD xorStride = ((DWORD)h.biWidth * bits + 31) / 32 * 4, andStride = ((DWORD)h.biWidth + 31) / 32 * 4;
  DWORD xorAt = 40 + 4 * colors, andAt = xorAt + xorStride * (DWORD)h.biHeight;
  if (andAt + andStride * (DWORD)h.biHeight > size) return false;
  out->header = h;
  out->table = p + 40;
  out->colors = colors;
  out->xorBits = p + xorAt;
  out->andBits = p + andAt;
  out->width = (int)h.biWidth;
  out->height = (int)h.biHeight;
  return true;
}

// The AND mask as device bits: rows top-down, word-aligned.
std::vector<BYTE> MaskBits(const IconImage& img) {
  DWORD dibStride = ((DWORD)img.width + 31) / 32 * 4, stride = ((DWORD)img.width + 15) / 16 * 2;
  std::vector<BYTE> out(stride * img.height, 0);
  for (int y = 0; y < img.height; y++)
    memcpy(out.data() + stride * y, img.andBits + dibStride * (img.height - 1 - y), stride);
  return out;
}

// The XOR image as a device bitmap's bits (32 bits a pixel); empty on failure.
std::vector<BYTE> ColorBits(HDC hdc, const IconImage& img, int* bitsPixel) {
  std::vector<BYTE> info(40 + 4 * img.colors);
  memcpy(info.data(), &img.header, 40);
  memcpy(info.data() + 40, img.table, 4 * img.colors);
  HBITMAP bm = CreateDIBitmap(hdc, (const BITMAPINFOHEADER*)info.data(), CBM_INIT, img.xorBits,
                              (const BITMAPINFO*)info.data(), DIB_RGB_COLORS);
  std::vector<BYTE> bits;
  BITMAP b = {};
  if (bm && GetObject(bm, sizeof b, &b)) {
    bits.resize((size_t)b.bmWidthBytes * b.bmHeight);
    if (GetBitmapBits(bm, (LONG)bits.size(), bits.data()) <= 0) bits.clear();
    *bitsPixel = b.bmBitsPixel;
  }
  if (bm) DeleteObject(bm);
  return bits;
}

// The directory of an icon or cursor image: its type and entries, checked.
int Directory(const BYTE* image, DWORD size, const BYTE** entries) {
  if (!image || size < kDirHeader || GetWord(image, 0) != 0) return -1;
  WORD type = GetWord(image, 2), count = GetWord(image, 4);
  if ((type != 1 && type != 2) || kDirHeader + (DWORD)count * kEntrySize > size) return -1;
  *entries = image + kDirHeader;
  return count;
}

bool EntryImage(const BYTE* image, DWORD size, const BYTE* e, const BYTE** data, DWORD* bytes) {
  DWORD at = GetDword(e, deOffset), n = GetDword(e, deBytes);
  if (at > size || n > size - at) return false;
  *data = image + at;
  *bytes = n;
  return true;
}

std::vector<BYTE> ReadWholeFile(LPCSTR fileName) {
  std::vector<BYTE> bytes;
  HFILE f = _lopen(fileName, OF_READ);
  if (f == HFILE_ERROR) return bytes;
  LONG end = _llseek(f, 0, 2);
  if (end > 0 && (DWORD)end <= kMaxFile && _llseek(f, 0, 0) == 0) {
    bytes.resize((size_t)end);
    if (_lread(f, bytes.data(), (UINT)end) != (UINT)end) bytes.clear();
  }
  _lclose(f);
  return bytes;
}

}  // namespace

int PicBestIconEntry(const BYTE* entries, int count) {
  if (!entries || count <= 0) return -1;
  int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON), bestW, bestH;
  BestSize(entries, count, cx, cy, &bestW, &bestH);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  int colors = ic ? GetDeviceCaps(ic, NUMCOLORS) : 16;
  if (ic) DeleteDC(ic);
  int best = -1, bestFit = 0;
  for (int i = 0; i < count; i++) {
    const BYTE* e = entries + kEntrySize * i;
    if (!HasSize(e, cx, cy, bestW, bestH)) continue;
    int fit = colors - e[deColors];
    if (best < 0 || (fit >= 0 && fit < bestFit) || (bestFit < 0 && fit > bestFit)) {
      best = i;
      bestFit = fit;
    }
  }
  return best;
}

int PicBestCursorEntry(const BYTE* entries, int count) {
  if (!entries || count <= 0) return -1;
  int cx = GetSystemMetrics(SM_CXCURSOR), cy = GetSystemMetrics(SM_CYCURSOR), bestW, bestH;
  BestSize(entries, count, cx, cy, &bestW, &bestH);
  for (int i = 0; i < count; i++)
    if (HasSize(entries + kEntrySize * i, cx, cy, bestW, bestH)) return i;
  return -1;
}

HICON PicMakeIcon(HINSTANCE hInstance, HDC hdc, const BYTE* image, DWORD size, int* width, int* height) {
  IconImage img;
  if (!ReadImage(image, size, &img)) return 0;
  int bitsPixel = 0;
  std::vector<BYTE> colorBits = ColorBits(hdc, img, &bitsPixel), mask = MaskBits(img);
  if (colorBits.empty()) return 0;
  HICON icon = CreateIcon(hInstance, img.width, img.height, 1, (BYTE)bitsPixel, mask.data(), colorBits.data());
  if (icon) {
    if (width) *width = img.width;
    if (height) *height = img.height;
  }
  return icon;
}

HCURSOR PicMakeCursor(HINSTANCE hInstance, HDC hdc, int hotX, int hotY, const BYTE* image, DWORD size, int* width,
                      int* height) {
  IconImage img;
  if (!ReadImage(image, size, &img)) return 0;
  int bitsPixel = 0;
  std::vector<BYTE> colorBits = ColorBits(hdc, img, &bitsPixel), mask = MaskBits(img);
  if (colorBits.empty() || bitsPixel != 32) return 0;
  // The XOR image in black and white: a light pixel is white.
  DWORD stride = ((DWORD)img.width + 15) / 16 * 2;
  std::vector<BYTE> mono(stride * img.height, 0);
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++) {
      DWORD px = GetDword(colorBits.data(), ((size_t)y * img.width + x) * 4);
      int light = ((px >> 16) & 0xFF) * 3 + ((px >> 8) & 0xFF) * 6 + (px & 0xFF);
      if (light >= 128 * 10) mono[stride * y + x / 8] |= (BYTE)(0x80 >> (x % 8));
    }
  HCURSOR cursor = CreateCursor(hInstance, hotX, hotY, img.width, img.height, mask.data(), mono.data());
  if (cursor) {
    if (width) *width = img.width;
    if (height) *height = img.height;
  }
  return cursor;
}

HICON PicLoadIconImage(HINSTANCE hInstance, const BYTE* image, DWORD size, int* width, int* height) {
  const BYTE* entries = nullptr;
  int count = Directory(image, size, &entries);
  if (count < 0 || GetWord(image, 2) != 1) return 0;
  int best = PicBestIconEntry(entries, count);
  const BYTE* data;
  DWORD bytes;
  if (best < 0 || !EntryImage(image, size, entries + kEntrySize * best, &data, &bytes)) return 0;
  HDC dc = GetDC(0);
  HICON icon = PicMakeIcon(hInstance, dc, data, bytes, width, height);
  ReleaseDC(0, dc);
  return icon;
}

HANDLE PicLoadCursorImage(HINSTANCE hInstance, const BYTE* image, DWORD size, BOOL* isIcon, int* width, int* height) {
  const BYTE* entries = nullptr;
  int count = Directory(image, size, &entries);
  if (count < 0) return 0;
  if (GetWord(image, 2) == 1) {
    HICON icon = PicLoadIconImage(hInstance, image, size, width, height);
    if (icon && isIcon) *isIcon = TRUE;
    return icon;
  }
  int best = PicBestCursorEntry(entries, count);
  const BYTE* data;
  DWORD bytes;
  if (best < 0 || !EntryImage(image, size, entries + kEntrySize * best, &data, &bytes)) return 0;
  const BYTE* e = entries + kEntrySize * best;
  HDC dc = GetDC(0);
  HCURSOR cursor = PicMakeCursor(hInstance, dc, GetWord(e, deHotX), GetWord(e, deHotY), data, bytes, width, height);
  ReleaseDC(0, dc);
  if (cursor && isIcon) *isIcon = FALSE;
  return cursor;
}

HICON PicLoadIconFile(HINSTANCE hInstance, LPCSTR fileName, int* width, int* height) {
  std::vector<BYTE> bytes = ReadWholeFile(fileName);
  return bytes.empty() ? 0 : PicLoadIconImage(hInstance, bytes.data(), (DWORD)bytes.size(), width, height);
}

HANDLE PicLoadCursorFile(HINSTANCE hInstance, LPCSTR fileName, BOOL* isIcon, int* width, int* height) {
  std::vector<BYTE> bytes = ReadWholeFile(fileName);
  return bytes.empty() ? 0 : PicLoadCursorImage(hInstance, bytes.data(), (DWORD)bytes.size(), isIcon, width, height);
}
