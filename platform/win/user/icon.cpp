// Icons, cursors and bitmaps: LoadIcon and LoadCursor for the standard ones (a small table of
// USER's own) and for a program's own RT_GROUP_ICON / RT_GROUP_CURSOR resources, whose best image
// is decoded once into pixels; CreateIcon and CreateCursor from AND and XOR bits, DestroyIcon and
// DestroyCursor; DrawIcon; LoadBitmap of a program's RT_BITMAP; the cursor shapes the display
// back ends ask for.
// Owns the tables of loaded and of created icon and cursor images. Window classes, DefWindowProc, the static
// control and the programs call it; the back ends call UserCursorId / UserGetCursorImage.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/win/kernel/resource.h"
#include "platform/win/user/usrint.h"

namespace {

// Standard cursors and icons are handles of a small table of USER's own.
constexpr HCURSOR kCursorBase = 0x7E00;
const WORD kCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32640,
                           32641, 32642, 32643, 32644, 32645};
constexpr HICON kIconBase = 0x7D00;
const WORD kIconIds[] = {32512, 32513, 32514, 32515, 32516};
constexpr size_t kStdCursors = sizeof kCursorIds / sizeof kCursorIds[0];
constexpr size_t kStdIcons = sizeof kIconIds / sizeof kIconIds[0];

// Icons and cursors of the resource bundles, decoded: handles kResIconBase + i and
// kResCursorBase + i.
constexpr WORD kResIconBase = 0x7B00;
constexpr WORD kResCursorBase = 0x7C00;
constexpr size_t kMaxResImages = 256;

enum : BYTE { pxTransparent, pxOpaque, pxInvert };
struct UsrIconImage {
  int cx, cy;
  POINT hot;                   // cursors only
  std::vector<BYTE> kind;      // per pixel, rows top-down: pxTransparent / pxOpaque / pxInvert
  std::vector<COLORREF> color; // the colour of an opaque pixel, what an inverting one XORs
  std::vector<DWORD> argb;     // cursors: the shape for the back ends (inverting: black)
};

std::vector<UsrIconImage> g_icons, g_cursors;
std::map<const BYTE*, WORD> g_loaded;  // image bytes -> handle: one handle per resource

// Icons and cursors made by CreateIcon / CreateCursor: handles kMadeIconBase + i and
// kMadeCursorBase + i; a destroyed slot is empty (cx 0) and taken again.
constexpr WORD kMadeIconBase = 0x7700;
constexpr WORD kMadeCursorBase = 0x7900;
constexpr size_t kMaxMadeImages = 512;
std::vector<UsrIconImage> g_madeIcons, g_madeCursors;

// The image header (a Windows 3.x device-independent bitmap header) of an icon or cursor image.
enum : WORD {
  bihSize = 0, bihWidth = 4, bihHeight = 8, bihPlanes = 12, bihBitCount = 14,
  bihCompression = 16, bihClrUsed = 32, bihMinSize = 40,
};

// The cursor shape the back ends draw: transparent, inverting (black) or opaque pixels.
void MakeCursorShape(UsrIconImage* img) {
  img->argb.resize(img->kind.size());
  for (size_t i = 0; i < img->kind.size(); i++) {
    COLORREF c = img->color[i];
    img->argb[i] = img->kind[i] == pxTransparent ? 0
                   : img->kind[i] == pxInvert
                       ? 0xFF000000u
                       : 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
}

// The pixel kind of a masked pixel and its colour, as every image decoder sets it.
void SetImagePixel(UsrIconImage* img, size_t i, bool mask, COLORREF c) {
  img->color[i] = c;
  img->kind[i] = !mask ? pxOpaque : c ? pxInvert : pxTransparent;
}

// Decodes one image: the header, the colour table, the XOR bits and the AND mask, rows
// bottom-up, each padded to a DWORD. false when the bytes do not hold a sound image.
bool DecodeImage(const BYTE* p, DWORD cb, UsrIconImage* img) {
  if (cb < bihMinSize) return false;
  DWORD hdr = GetDword(p, bihSize);
  long cx = (long)(int32_t)GetDword(p, bihWidth), cy2 = (long)(int32_t)GetDword(p, bihHeight);
  WORD bits = GetWord(p, bihBitCount);
  if (hdr < bihMinSize || hdr > cb || GetWord(p, bihPlanes) != 1 ||
      GetDword(p, bihCompression) != 0)
    return false;
  if (cx < 1 || cx > 256 || cy2 < 2 || cy2 > 512 || cy2 % 2) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  long cy = cy2 / 2;
  DWORD colors = 0;
  if (bits <= 8) {
    DWORD used = GetDword(p, bihClrUsed);
    colors = used && used <= (1u << bits) ? used : (1u << bits);
  }
  size_t xorStride = ((size_t)cx * bits + 31) / 32 * 4, andStride = ((size_t)cx + 31) / 32 * 4;
  size_t table = hdr, xorOff = table + 4 * (size_t)colors, andOff = xorOff + xorStride * cy;
  if (andOff + andStride * cy > cb) return false;
  img->cx = (int)cx;
  img->cy = (int)cy;
  img->kind.assign((size_t)cx * cy, pxTransparent);
  img->color.assign((size_t)cx * cy, 0);
  for (long y = 0; y < cy; y++) {
    const BYTE* xr = p + xorOff + xorStride * (cy - 1 - y);
    const BYTE* ar = p + andOff + andStride * (cy - 1 - y);
    for (long x = 0; x < cx; x++) {
      COLORREF c = 0;
      if (bits <= 8) {
        DWORD bit = (DWORD)x * bits;
        DWORD idx = (xr[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (idx < colors) {
          const BYTE* q = p + table + 4 * idx;
          c = RGB(q[2], q[1], q[0]);
        }
      } else {
        const BYTE* q = xr + (size_t)x * (bits / 8);
        c = RGB(q[2], q[1], q[0]);
      }
      bool mask = (ar[x / 8] >> (7 - x % 8)) & 1;
      SetImagePixel(img, (size_t)y * cx + x, mask, c);
    }
  }
  return true;
}

// The entry of a group that suits the screen best: the size nearest 32 x 32, then the most
// colours. -1 when the group holds no sound entry.
int BestEntry(const BYTE* grp, DWORD cb, bool cursor) {
  if (cb < grpEntries || GetWord(grp, 0) != 0 || GetWord(grp, grpType) != (cursor ? 2 : 1))
    return -1;
  WORD n = GetWord(grp, grpCount);
  int best = -1;
  long bestScore = 0;
  for (WORD i = 0; i < n; i++) {
    DWORD e = grpEntries + (DWORD)i * grpEntrySize;
    if (e + grpEntrySize > cb) break;
    int cx, cy, bits;
    if (cursor) {
      cx = GetWord(grp, e);
      cy = GetWord(grp, e + 2) / 2;
      bits = GetWord(grp, e + 6);
    } else {
      cx = grp[e] ? grp[e] : 256;
      cy = grp[e + 1] ? grp[e + 1] : 256;
      bits = GetWord(grp, e + 6);
    }
    long score = (long)(std::abs(cx - 32) + std::abs(cy - 32)) * 64 - bits;
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

// Loads group `name` of the program's bundles: the handle of its decoded best image, 0 when
// the group or its image is missing or damaged.
WORD LoadResImage(HINSTANCE hInstance, LPCSTR name, bool cursor) {
  DWORD cbGrp = 0;
  const BYTE* grp =
      RcGetResourceBytes(hInstance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &cbGrp);
  if (!grp) return 0;
  int e = BestEntry(grp, cbGrp, cursor);
  if (e < 0) return 0;
  WORD id = GetWord(grp, grpEntries + e * grpEntrySize + grpEntryId);
  DWORD cb = 0;
  const BYTE* p =
      RcGetResourceBytes(hInstance, MAKEINTRESOURCE(id), cursor ? RT_CURSOR : RT_ICON, &cb);
  if (!p) return 0;
  auto it = g_loaded.find(p);
  if (it != g_loaded.end()) return it->second;
  std::vector<UsrIconImage>& table = cursor ? g_cursors : g_icons;
  if (table.size() >= kMaxResImages) return 0;
  UsrIconImage img = {};
  if (cursor) {
    if (cb < 4) return 0;
    img.hot = {(int)GetWord(p, 0), (int)GetWord(p, 2)};
    p += 4;
    cb -= 4;
  }
  if (!DecodeImage(p, cb, &img)) return 0;
  if (cursor) {
    img.hot.x = std::min(img.hot.x, img.cx - 1);
    img.hot.y = std::min(img.hot.y, img.cy - 1);
    MakeCursorShape(&img);
  }
  table.push_back(std::move(img));
  WORD h = (WORD)((cursor ? kResCursorBase : kResIconBase) + table.size() - 1);
  g_loaded[p - (cursor ? 4 : 0)] = h;
  return h;
}

const UsrIconImage* ResImage(WORD h, bool cursor) {
  const std::vector<UsrIconImage>& made = cursor ? g_madeCursors : g_madeIcons;
  WORD madeBase = cursor ? kMadeCursorBase : kMadeIconBase;
  if (h >= madeBase && h < madeBase + made.size()) return made[h - madeBase].cx ? &made[h - madeBase] : nullptr;
  const std::vector<UsrIconImage>& table = cursor ? g_cursors : g_icons;
  WORD base = cursor ? kResCursorBase : kResIconBase;
  if (h < base || h >= base + table.size()) return nullptr;
  return &table[h - base];
}

// An image from device-format bits: the AND mask and, for bitsPixel 1, a monochrome XOR image
// (rows word-aligned, top-down, 1 = white); for 32 bits, 0x00RRGGBB pixels.
WORD MakeImage(int cx, int cy, BYTE planes, BYTE bitsPixel, const void* andBits, const void* xorBits, POINT hot,
               bool cursor) {
  if (cx < 1 || cx > 256 || cy < 1 || cy > 256 || planes != 1 || !andBits || !xorBits) return 0;
  if (bitsPixel != 1 && bitsPixel != 32) return 0;
  std::vector<UsrIconImage>& table = cursor ? g_madeCursors : g_madeIcons;
  size_t slot = 0;
  while (slot < table.size() && table[slot].cx) slot++;
  if (slot == kMaxMadeImages) return 0;
  UsrIconImage img = {};
  img.cx = cx;
  img.cy = cy;
  img.hot = {std::clamp((int)hot.x, 0, cx - 1), std::clamp((int)hot.y, 0, cy - 1)};
  img.kind.assign((size_t)cx * cy, pxTransparent);
  img.color.assign((size_t)cx * cy, 0);
  const BYTE* a = (const BYTE*)andBits;
  const BYTE* x = (const BYTE*)xorBits;
  size_t monoStride = ((size_t)cx + 15) / 16 * 2;
  for (int j = 0; j < cy; j++)
    for (int i = 0; i < cx; i++) {
      bool mask = (a[monoStride * j + i / 8] >> (7 - i % 8)) & 1;
      COLORREF c;
      if (bitsPixel == 1) {
        c = (x[monoStride * j + i / 8] >> (7 - i % 8)) & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      } else {
        DWORD px = GetDword(x, ((size_t)j * cx + i) * 4);
        c = RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
      }
      SetImagePixel(&img, (size_t)j * cx + i, mask, c);
    }
  if (cursor) MakeCursorShape(&img);
  if (slot == table.size()) table.push_back(std::move(img));
  else table[slot] = std::move(img);
  return (WORD)((cursor ? kMadeCursorBase : kMadeIconBase) + slot);
}

BOOL DestroyImage(WORD h, bool cursor) {
  std::vector<UsrIconImage>& table = cursor ? g_madeCursors : g_madeIcons;
  WORD base = cursor ? kMadeCursorBase : kMadeIconBase;
  if (h < base || h >= base + table.size() || !table[h - base].cx) return FALSE;
  table[h - base] = UsrIconImage{};
  return TRUE;
}

// The standard icon: a small window picture of our own.
void DrawStandardIcon(HDC hdc, int x, int y) {
  RECT outer = UsrRect(x + 2, y + 2, x + 30, y + 30);
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  RECT inner = UsrRect(outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1);
  FillRect(hdc, &inner, (HBRUSH)GetStockObject(WHITE_BRUSH));
  RECT bar = UsrRect(inner.left, inner.top, inner.right, inner.top + 6);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
  FillRect(hdc, &bar, blue);
  DeleteObject(blue);
  FrameRect(hdc, &outer, black);
}

}  // namespace

void UsrForgetResImages() {
  g_icons.clear();
  g_cursors.clear();
  g_loaded.clear();
}

// With an instance, the program's own resources (a number or a name); without one, the
// standard cursors and icons.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name) {
  if (!name) return 0;
  if (hInstance) return LoadResImage(hInstance, name, true);
  if (!IS_INTRESOURCE(name)) return 0;
  WORD id = (WORD)(uintptr_t)name;
  for (size_t i = 0; i < kStdCursors; i++)
    if (kCursorIds[i] == id) return (HCURSOR)(kCursorBase + i);
  return 0;
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR name) {
  if (!name) return 0;
  if (hInstance) return LoadResImage(hInstance, name, false);
  if (!IS_INTRESOURCE(name)) return 0;
  WORD id = (WORD)(uintptr_t)name;
  for (size_t i = 0; i < kStdIcons; i++)
    if (kIconIds[i] == id) return (HICON)(kIconBase + i);
  return 0;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  DWORD cb = 0;
  const BYTE* dib = name ? RcGetResourceBytes(hInstance, name, RT_BITMAP, &cb) : nullptr;
  // Either header form; the whole picture (header, colours and bits) must lie in the resource.
  if (!dib || cb < 12 || (GetDword(dib, 0) != 12 && cb < 40)) return 0;
  DWORD need = GdiDibSize(dib);
  if (need == 0 || need > cb) return 0;
  HDC screen = GetDC(0);
  HBITMAP hbm = CreateDIBitmap(screen, (const BITMAPINFOHEADER*)dib, CBM_INIT,
                               dib + GdiDibHeaderSize(dib), (const BITMAPINFO*)dib, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return hbm;
}

HICON CreateIcon(HINSTANCE, int cx, int cy, BYTE planes, BYTE bitsPixel, const void* andBits, const void* xorBits) {
  return MakeImage(cx, cy, planes, bitsPixel, andBits, xorBits, POINT{0, 0}, false);
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int cx, int cy, const void* andBits, const void* xorBits) {
  return MakeImage(cx, cy, 1, 1, andBits, xorBits, POINT{xHotSpot, yHotSpot}, true);
}

BOOL DestroyIcon(HICON hicon) { return DestroyImage(hicon, false); }

BOOL DestroyCursor(HCURSOR hcur) {
  if (GetCursor() == hcur && DestroyImage(hcur, true)) {
    SetCursor(0);
    return TRUE;
  }
  return DestroyImage(hcur, true);
}

BOOL GetIconSize(HICON hicon, int* pcx, int* pcy) {
  const UsrIconImage* img = ResImage(hicon, false);
  if (!img) img = ResImage(hicon, true);
  if (!img) return FALSE;
  if (pcx) *pcx = img->cx;
  if (pcy) *pcy = img->cy;
  return TRUE;
}

WORD UserCursorId(HCURSOR h) {
  if (h >= kCursorBase && h < kCursorBase + kStdCursors) return kCursorIds[h - kCursorBase];
  return 0;
}

const DWORD* UserGetCursorImage(HCURSOR hcur, int* pcx, int* pcy, POINT* pptHot) {
  const UsrIconImage* img = ResImage(hcur, true);
  if (!img) return nullptr;
  if (pcx) *pcx = img->cx;
  if (pcy) *pcy = img->cy;
  if (pptHot) *pptHot = img->hot;
  return img->argb.data();
}

// A program's icon is drawn pixel by pixel through the DC, so clipping and mapping hold: opaque
// pixels in their colour, masked ones left alone or inverted where the image says so.
BOOL DrawIcon(HDC hdc, int x, int y, HICON hicon) {
  if (!hdc || !hicon) return FALSE;
  if (hicon >= kIconBase && hicon < kIconBase + kStdIcons) {
    DrawStandardIcon(hdc, x, y);
    return TRUE;
  }
  const UsrIconImage* img = ResImage(hicon, false);
  if (!img) img = ResImage(hicon, true);  // a cursor handle draws as well, as in Windows
  if (!img) return FALSE;
  for (int j = 0; j < img->cy; j++)
    for (int i = 0; i < img->cx; i++) {
      size_t k = (size_t)j * img->cx + i;
      if (img->kind[k] == pxOpaque) {
        SetPixel(hdc, x + i, y + j, img->color[k]);
      } else if (img->kind[k] == pxInvert) {
        COLORREF under = GetPixel(hdc, x + i, y + j);
        if (under != CLR_INVALID) SetPixel(hdc, x + i, y + j, (under ^ img->color[k]) & 0xFFFFFF);
      }
    }
  return TRUE;
}
