// A small drawing fixture for the GDI tests: a memory DC with a colour (or monochrome) bitmap,
// and direct pixel reads through GetBitmapBits so that clipping never hides what was drawn.
#pragma once

#include <vector>

#include "platform/win/gdi/gdi.h"

struct Canvas {
  HDC hdc = 0;
  HBITMAP hbm = 0, hbmOld = 0;
  int cx, cy;
  bool mono;

  Canvas(int w, int h, bool fMono = false, COLORREF fill = RGB(255, 255, 255))
      : cx(w), cy(h), mono(fMono) {
    hdc = CreateCompatibleDC(0);
    hbm = fMono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 32, nullptr);
    hbmOld = (HBITMAP)SelectObject(hdc, hbm);
    HBRUSH br = CreateSolidBrush(fill);
    RECT rc{0, 0, w, h};
    FillRect(hdc, &rc, br);
    DeleteObject(br);
  }
  ~Canvas() {
    SelectObject(hdc, hbmOld);
    DeleteDC(hdc);
    DeleteObject(hbm);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // All pixels as COLORREFs, row by row (monochrome: black or white).
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> out((size_t)cx * cy);
    if (mono) {
      int stride = ((cx + 15) / 16) * 2;
      std::vector<BYTE> bits((size_t)stride * cy);
      GetBitmapBits(hbm, (LONG)bits.size(), bits.data());
      for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
          out[(size_t)y * cx + x] =
              (bits[(size_t)y * stride + x / 8] & (0x80 >> (x % 8))) ? RGB(255, 255, 255) : 0;
      return out;
    }
    std::vector<BYTE> bits((size_t)cx * cy * 4);
    GetBitmapBits(hbm, (LONG)bits.size(), bits.data());
    for (size_t i = 0; i < out.size(); i++) {
      DWORD p = GetDword(bits.data(), i * 4);
      out[i] = RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
    return out;
  }
  COLORREF At(int x, int y) const { return All()[(size_t)y * cx + x]; }
  int Count(COLORREF cr) const {
    int n = 0;
    for (COLORREF c : All()) n += c == cr;
    return n;
  }
};
