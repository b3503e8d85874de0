// Fuzz target: packed DIBs as they come from files and resources (info or core headers,
// uncompressed or RLE8/RLE4 bits). The header is checked with GdiDibSize first, as a caller
// reading a file does; the DIB is then copied to a block of exactly that size, so that any read
// past it shows under the memory checkers, and drawn, made into a bitmap, read back and turned
// into a pattern brush.

#include <cstring>
#include <vector>

#include "platform/win/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // GdiDibSize reads the header fields only: room for a 40-byte header is enough.
  std::vector<BYTE> head(data, data + size);
  if (head.size() < 40) head.resize(40, 0);
  DWORD need = GdiDibSize(head.data());
  if (need == 0 || need > size || need > (1u << 22)) return 0;
  std::vector<BYTE> dib(data, data + need);
  DWORD header = GdiDibHeaderSize(dib.data());
  const BYTE* bits = dib.data() + header;
  static HDC hdc = 0;
  static HBITMAP hbm = 0;
  if (!hdc) {
    hdc = CreateCompatibleDC(0);
    hbm = CreateBitmap(32, 32, 1, 32, nullptr);
    SelectObject(hdc, hbm);
  }
  const BITMAPINFO* bmi = (const BITMAPINFO*)dib.data();
  StretchDIBits(hdc, 0, 0, 32, 32, 0, 0, 64, 64, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(hdc, -3, -3, 40, 40, 1, 1, 0, 40, bits, bmi, DIB_RGB_COLORS);
  HBITMAP made = CreateDIBitmap(hdc, (const BITMAPINFOHEADER*)dib.data(), CBM_INIT, bits, bmi,
                                DIB_RGB_COLORS);
  if (made) {
    std::vector<BYTE> info(40 + 256 * 4, 0);
    SetDword(info.data(), 0, 40);
    GetDIBits(hdc, made, 0, 0x7FFF, nullptr, (BITMAPINFO*)info.data(), DIB_RGB_COLORS);
    DWORD image = GetDword(info.data(), 20);
    if (image <= (1u << 24)) {
      std::vector<BYTE> out(image + 16);
      GetDIBits(hdc, made, 0, 0x7FFF, out.data(), (BITMAPINFO*)info.data(), DIB_RGB_COLORS);
    }
    // Bands of the picture, as a caller setting it in pieces does.
    SetDIBits(hdc, made, 2, 3, bits, bmi, DIB_RGB_COLORS);
    DeleteObject(made);
  }
  HBRUSH br = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
  if (br) DeleteObject(br);
  return 0;
}
