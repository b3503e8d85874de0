// GDI speed against memory bandwidth: a full-screen BitBlt SRCCOPY, a full-screen PatBlt with
// a pattern brush, and TextOut of 10,000 characters, each reported as a ratio to a plain memcpy
// of the same number of bytes (counter "x_memcpy"; lower is better). Run by hand.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win/gdi/screen.h"

namespace {

const int kW = 1024, kH = 768;

// Seconds per memcpy of n bytes, measured once per size.
double MemcpySeconds(size_t n) {
  std::vector<char> a(n, 1), b(n, 2);
  int reps = 0;
  auto t0 = std::chrono::steady_clock::now();
  double el = 0;
  do {
    memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    reps++;
    el = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (el < 0.2);
  return el / reps;
}

void Report(benchmark::State& state, double seconds, size_t bytes) {
  static double perByte = 0;
  static size_t measured = 0;
  if (measured != bytes) {
    perByte = MemcpySeconds(bytes) / bytes;
    measured = bytes;
  }
  state.counters["x_memcpy"] = (seconds / state.iterations()) / (perByte * bytes);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

HDC Screen() {
  GdiInitScreen(kW, kH);
  return GdiCreateDisplayDC(0);
}

void BM_BitBltSrcCopy(benchmark::State& state) {
  HDC scr = Screen();
  HDC mem = CreateCompatibleDC(scr);
  HBITMAP bm = CreateCompatibleBitmap(scr, kW, kH);
  HBITMAP old = (HBITMAP)SelectObject(mem, bm);
  PatBlt(mem, 0, 0, kW, kH, WHITENESS);
  double secs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    BitBlt(scr, 0, 0, kW, kH, mem, 0, 0, SRCCOPY);
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, secs, (size_t)kW * kH * 4);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  GdiDeleteDisplayDC(scr);
}
BENCHMARK(BM_BitBltSrcCopy)->Unit(benchmark::kMillisecond);

void BM_PatBltPattern(benchmark::State& state) {
  HDC scr = Screen();
  const BYTE bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH br = CreatePatternBrush(bm);
  HBRUSH old = (HBRUSH)SelectObject(scr, br);
  double secs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    PatBlt(scr, 0, 0, kW, kH, PATCOPY);
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, secs, (size_t)kW * kH * 4);
  SelectObject(scr, old);
  DeleteObject(br);
  DeleteObject(bm);
  GdiDeleteDisplayDC(scr);
}
BENCHMARK(BM_PatBltPattern)->Unit(benchmark::kMillisecond);

// 10,000 characters as 100 lines of 100, in a 13-pixel Arial, opaque background. The memcpy
// baseline copies the bytes of the screen area the text covers.
void BM_TextOut10k(benchmark::State& state) {
  HDC scr = Screen();
  HFONT f = CreateFont(-13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT old = (HFONT)SelectObject(scr, f);
  char line[101];
  for (int i = 0; i < 100; i++) line[i] = (char)('A' + i % 58);
  line[100] = 0;
  TEXTMETRIC tm;
  GetTextMetrics(scr, &tm);
  SIZE sz;
  GetTextExtentPoint(scr, line, 100, &sz);
  double secs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; i++) TextOut(scr, 0, (i * tm.tmHeight) % (kH - tm.tmHeight), line, 100);
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, secs, (size_t)sz.cx * tm.tmHeight * 100 * 4);
  SelectObject(scr, old);
  DeleteObject(f);
  GdiDeleteDisplayDC(scr);
}
BENCHMARK(BM_TextOut10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
