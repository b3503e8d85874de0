// Drawing a 640 x 480 8-bit picture at one size twice through the picture layer: the first draw
// (which builds the cached device bitmap) against StretchBlt of the same pixels, and the cached
// second draw against BitBlt of the same pixels, in one run, reported as ratios (counters
// "first_x_stretchblt" and "cached_x_bitblt"; lower is better), and for scale the first draw
// against StretchDIBits of the same DIB alone (the colour conversion every first draw pays).
// Run by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "fed/picture.h"
#include "platform/display/display.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

constexpr int kW = 640, kH = 480;

// A packed 8-bit DIB of a 256-colour blend.
std::vector<BYTE> Picture() {
  std::vector<BYTE> dib(40 + 1024 + (size_t)kW * kH, 0);
  SetDword(dib.data(), 0, 40);
  SetDword(dib.data(), 4, kW);
  SetDword(dib.data(), 8, kH);
  SetWord(dib.data(), 12, 1);
  SetWord(dib.data(), 14, 8);
  for (int i = 0; i < 256; i++) {
    dib[40 + 4 * i] = (BYTE)i;
    dib[40 + 4 * i + 1] = (BYTE)(255 - i);
    dib[40 + 4 * i + 2] = (BYTE)(i * 7);
  }
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) dib[40 + 1024 + (size_t)y * kW + x] = (BYTE)(x + y);
  return dib;
}

void BM_DrawPicture(benchmark::State& state) {
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  DisplayOpen();
  std::vector<BYTE> dib = Picture();
  HPICDIB pic = PicDibFromPackedDib(dib.data(), (DWORD)dib.size());
  HDC screen = GetDC(0);
  HDC dest = CreateCompatibleDC(screen), src = CreateCompatibleDC(screen);
  HBITMAP destBm = CreateCompatibleBitmap(screen, kW, kH);
  HBITMAP srcBm = CreateDIBitmap(screen, (const BITMAPINFOHEADER*)dib.data(), CBM_INIT, dib.data() + 40 + 1024,
                                 (const BITMAPINFO*)dib.data(), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  SelectObject(dest, destBm);
  SelectObject(src, srcBm);
  double first = 0, cached = 0, stretch = 0, blit = 0, dibits = 0;
  for (auto _ : state) {
    PicDibSetCaching(pic, FALSE);
    PicDibSetCaching(pic, TRUE);
    auto t0 = std::chrono::steady_clock::now();
    PicDrawDib(dest, 0, 0, kW, kH, pic, 0, 0, kW, kH, SRCCOPY, 0);
    auto t1 = std::chrono::steady_clock::now();
    PicDrawDib(dest, 0, 0, kW, kH, pic, 0, 0, kW, kH, SRCCOPY, 0);
    auto t2 = std::chrono::steady_clock::now();
    StretchBlt(dest, 0, 0, kW, kH, src, 0, 0, kW, kH, SRCCOPY);
    auto t3 = std::chrono::steady_clock::now();
    BitBlt(dest, 0, 0, kW, kH, src, 0, 0, SRCCOPY);
    auto t4 = std::chrono::steady_clock::now();
    StretchDIBits(dest, 0, 0, kW, kH, 0, 0, kW, kH, dib.data() + 40 + 1024, (const BITMAPINFO*)dib.data(),
                  DIB_RGB_COLORS, SRCCOPY);
    auto t5 = std::chrono::steady_clock::now();
    dibits += std::chrono::duration<double>(t5 - t4).count();
    first += std::chrono::duration<double>(t1 - t0).count();
    cached += std::chrono::duration<double>(t2 - t1).count();
    stretch += std::chrono::duration<double>(t3 - t2).count();
    blit += std::chrono::duration<double>(t4 - t3).count();
  }
  state.counters["first_x_stretchblt"] = stretch > 0 ? first / stretch : 0;
  state.counters["cached_x_bitblt"] = blit > 0 ? cached / blit : 0;
  state.counters["first_x_stretchdibits"] = dibits > 0 ? first / dibits : 0;
  DeleteDC(dest);
  DeleteDC(src);
  DeleteObject(destBm);
  DeleteObject(srcBm);
  PicDibFree(pic);
}
BENCHMARK(BM_DrawPicture)->Unit(benchmark::kMillisecond);

}  // namespace
