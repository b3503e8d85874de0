// The IDE on a generated application of 100,000 lines: opening it (read, rows counted, the main
// view made and painted) against the text reader alone parsing the same text (counter
// "x_reader"), and a Page Down of the main view with its repaint against TextOut of the same
// visible lines in a plain loop (counter "x_textout"), and Change All of one word in every line
// against a plain find-and-replace loop over the same value texts held in memory (counter
// "x_replace"). Lower is better. Run by hand.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/textread.h"
#include "apps/fdxide/mai.h"
#include "editor/edc.h"
#include "editor/find.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/display/display.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

constexpr int kLines = 100000, kGroups = 100, kOpenGroups = 60;
std::string g_path, g_text;

// The NewApp template's text with kLines lines under its Variables: kGroups remark lines, each
// with its share of text lines below it. The Page Down runs through the open groups: 60 of them,
// over 60,000 rows (more than a scroll bar holds, which the view maps onto its bar; an item's
// row count is a 16-bit word of its record, so an outline shows at most 65,535 rows open).
void MakeApplication() {
  FILE* f = fopen((std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt").c_str(), "rb");
  if (!f) return;
  std::string base;
  char buf[8192];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) base.append(buf, n);
  fclose(f);
  size_t at = base.find("\t\tVariables\r\n");
  if (at == std::string::npos) return;
  at += strlen("\t\tVariables\r\n");
  std::string vars;
  for (int g = 0; g < kGroups; g++) {
    vars += "\t\t\t! Group " + std::to_string(g) + "\r\n";
    for (int i = 1; i < kLines / kGroups; i++)
      vars += "\t\t\t\tNumber: nValue" + std::to_string(g * (kLines / kGroups) + i) + "\r\n";
  }
  g_text = base.substr(0, at) + vars + base.substr(at);
  g_path = std::string(FDX_BINARY_DIR) + "/bench_editor_" + std::to_string(getpid()) + ".apt";
  FILE* o = fopen(g_path.c_str(), "wb");
  if (!o) return;
  fwrite(g_text.data(), 1, g_text.size(), o);
  fclose(o);
}

int Quiet(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

bool Start() {
  static bool started = false;
  if (started) return true;
  std::string ini = std::string(FDX_BINARY_DIR) + "/bench_editor.ini";
  remove(ini.c_str());
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  DisplayOpen();
  KrnUseVirtualClock(TRUE);
  WriteProfileString("Formidex", "Showlogo", "0");
  WriteProfileString("Formidex", "NewApp", (std::string(FDX_BINARY_DIR) + "/apps/fdxide/newapp.app").c_str());
  CtlRegisterClasses(KrnProgramInstance());
  MsgSetBoxProc(Quiet);
  MakeApplication();
  started = !g_text.empty() && MaiStartup(0, "", SW_SHOWNORMAL);
  return started;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ReaderSeconds() {
  static double s = 0;
  if (s) return s;
  HOUTLINE keep = DocGetCurrent();
  int reps = 0;
  auto t0 = std::chrono::steady_clock::now();
  do {
    HOUTLINE h = AppTextParseBuffer(g_text.data(), g_text.size(), TRUE, nullptr, 0);
    if (h) DocFree(h);
    reps++;
  } while (Seconds(t0) < 1.0);
  s = Seconds(t0) / reps;
  DocSetCurrent(keep);
  return s;
}

void BM_OpenApplication(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("the IDE did not start");
    return;
  }
  double secs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    OedFileOpen(g_path.c_str(), 0, 0);
    OedUpdateAllViews();
    secs += Seconds(t0);
  }
  state.counters["x_reader"] = (secs / state.iterations()) / ReaderSeconds();
}
BENCHMARK(BM_OpenApplication)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageDown(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("the IDE did not start");
    return;
  }
  if (OedFileOpen(g_path.c_str(), 0, 0) != 1) {
    state.SkipWithError("the application did not open");
    return;
  }
  HWND view = OedMainView();
  HITEM vars = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0});
  HITEM globals = OutlGetParent(vars);
  EdcSelectItem(globals, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(1);
  EdcSelectItem(vars, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(1);
  int open = 0;
  for (HITEM g = OutlGetFirstChildRaw(vars); g && open < kOpenGroups; g = OutlGetNextSiblingRaw(g), open++)
    OutlUpdateRowCounts(1, g);
  OedSyncViewScrollBars(0);
  EdcClearSelection();
  int hi = OutlItemRowSpan(OutlDocRoot()) - 1;
  if (hi < kOpenGroups * (kLines / kGroups) || !OedViewBarScaled(view)) {
    state.SkipWithError("the view does not scroll over the open groups");
    return;
  }
  UpdateWindow(view);
  RECT rc;
  GetClientRect(view, &rc);
  const OedDisplay& d = OedDisplayState();
  int rows = rc.bottom / d.lineHeight + 1;
  double secs = 0;
  long pages = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    SendMessage(view, WM_KEYDOWN, VK_NEXT, 0);
    UpdateWindow(view);
    secs += Seconds(t0);
    if (++pages * rows > hi - 2 * rows) {
      state.PauseTiming();
      SendMessage(view, WM_VSCROLL, SB_TOP, 0);
      UpdateWindow(view);
      pages = 0;
      state.ResumeTiming();
    }
  }
  // The anchor: the lines of one page drawn with TextOut into the same view.
  std::vector<std::string> lines;
  for (int r = 0; r < rows; r++) lines.push_back("Number: nValue" + std::to_string(50000 + r));
  HDC hdc = GetDC(view);
  SelectObject(hdc, d.font);
  int reps = 0;
  auto t0 = std::chrono::steady_clock::now();
  do {
    for (int r = 0; r < rows; r++)
      TextOut(hdc, 6 * d.charWidth, r * d.lineHeight, lines[r].c_str(), (int)lines[r].size());
    reps++;
  } while (Seconds(t0) < 0.5);
  double anchor = Seconds(t0) / reps;
  ReleaseDC(view, hdc);
  state.counters["x_textout"] = (secs / state.iterations()) / anchor;
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

void BM_ChangeAll(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("the IDE did not start");
    return;
  }
  double secs = 0;
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (OedFileOpen(g_path.c_str(), 0, 0) != 1) {
      state.SkipWithError("the application did not open");
      return;
    }
    EdcSetSearchTexts("nValue", "nAmount", TRUE);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    changed = EdcChangeAll(OedFrameWindow());
    secs += Seconds(t0);
  }
  // The anchor: the same value texts in memory, each searched and rebuilt around the match.
  std::vector<std::string> values;
  for (int g = 0; g < kGroups; g++) {
    values.push_back("Group " + std::to_string(g));
    for (int i = 1; i < kLines / kGroups; i++) values.push_back("nValue" + std::to_string(g * (kLines / kGroups) + i));
  }
  int reps = 0, replaced = 0;
  auto t0 = std::chrono::steady_clock::now();
  do {
    std::vector<std::string> texts = values;
    replaced = 0;
    for (std::string& t : texts)
      for (size_t at = t.find("nValue"); at != std::string::npos; at = t.find("nValue", at + 7)) {
        t = t.substr(0, at) + "nAmount" + t.substr(at + 6);
        replaced++;
      }
    benchmark::DoNotOptimize(texts.data());
    reps++;
  } while (Seconds(t0) < 0.5);
  double anchor = Seconds(t0) / reps;
  state.counters["changed"] = changed;
  state.counters["x_replace"] = (secs / state.iterations()) / anchor;
  if (changed != replaced) state.SkipWithError("Change All missed matches");
}
// Once: a second open would first offer to save the changed outline over the generated file.
BENCHMARK(BM_ChangeAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_path.empty()) remove(g_path.c_str());
  return 0;
}
