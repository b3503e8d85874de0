// Printer throughput: pages per second for a text-heavy Letter page at 300 dpi (70 lines of
// 10-point text), drawn and emitted into the job's PDF file, and for a blank page (emission
// alone). Counter "pages_per_s"; higher is better. Run by hand.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/gdi/gdi.h"

namespace {

// An empty folder for the job's temporary file (ABORTDOC removes it; the folder goes after).
std::string BenchFolder() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/fdx-printer-bench-XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    setenv("FORMIDEX_PRINT_DIR", dir.c_str(), 1);
  }
  return dir;
}

void DrawTextPage(HDC hdc) {
  HFONT f = CreateFont(-(10 * 300 + 36) / 72, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  HGDIOBJ old = SelectObject(hdc, f);
  SetBkMode(hdc, TRANSPARENT);
  static const char kLine[] =
      "Order 10482 shipped to Harbour Street, 14 units at 12.50 each; invoice due in 30 days.";
  for (int line = 0; line < 70; line++)
    TextOut(hdc, 225, 225 + line * 42, kLine, (int)sizeof kLine - 1);
  SelectObject(hdc, old);
  DeleteObject(f);
}

void RunPages(benchmark::State& state, bool fText) {
  mkdir(BenchFolder().c_str(), 0700);
  HDC hdc = CreateDC("PDF", "PDF Printer", "FILE:", nullptr);
  Escape(hdc, STARTDOC, 0, "Bench", nullptr);
  for (auto _ : state) {
    if (fText) DrawTextPage(hdc);
    if (Escape(hdc, NEWFRAME, 0, nullptr, nullptr) < 0) state.SkipWithError("NEWFRAME failed");
  }
  Escape(hdc, ABORTDOC, 0, nullptr, nullptr);
  DeleteDC(hdc);
  rmdir(BenchFolder().c_str());
  state.counters["pages_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PrintTextPage(benchmark::State& state) { RunPages(state, true); }
void BM_PrintBlankPage(benchmark::State& state) { RunPages(state, false); }

}  // namespace

BENCHMARK(BM_PrintTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintBlankPage)->Unit(benchmark::kMillisecond);
