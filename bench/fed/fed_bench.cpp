// Form creation from the outline against the window system alone: a form item with 500
// controls made by WobCreateItemWindow (attribute cache on and off), reported as a ratio to 500
// CreateWindow calls of the same classes with the same styles and rectangles into a plain form
// window (counter "x_createwindow"; lower is better, the goal is 2.0). Run by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "compiler/ctlids.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/display/display.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

const int kControls = 500;
const WORD kKinds[] = {ITYP_Field, ITYP_PushButton, ITYP_CheckBox, ITYP_RadioButton, ITYP_ListBox,
                       ITYP_ComboBox, ITYP_MultilineText, ITYP_HorizScrollBar, ITYP_GroupBox, ITYP_SpinField};

struct Fixture {
  HOUTLINE outline = 0;
  HITEM form = 0;
  // What the form's children became, for the plain CreateWindow run.
  struct Plain {
    char cls[40];
    DWORD style, ex;
    RECT rc;
    int id;
  };
  std::vector<Plain> plain;
};

Fixture& Setup() {
  static Fixture f;
  if (f.form) return f;
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  DisplayOpen();
  KrnUseVirtualClock(TRUE);
  HINSTANCE inst = KrnProgramInstance();
  CtlRegisterClasses(inst);
  PlxStartup(inst);
  ItypLoad();
  FedStartup(inst, 0, 0);
  WobInitialize(FALSE);
  f.outline = DocNew(0, TRUE, FALSE);
  DocSetCurrent(f.outline);
  HITEM app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  f.form = OutlInsertItem(app, OutlGetLastChildRaw(app), ITYP_FormWindow, nullptr, TRUE, TRUE, FALSE);
  AttrSetValueText(f.form, ATTR_OWN, "frmBench", 0, FALSE);
  for (auto [type, text] : {std::pair<WORD, const char*>{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                            {ITYP_WindowWidth, "9\""}, {ITYP_WindowHeight, "7\""}})
    AttrSetValueText(f.form, type, text, 0, FALSE);
  HITEM contents = OutlFindChild(f.form, ITYP_FormContents, FALSE);
  for (int i = 0; i < kControls; i++) {
    WORD kind = kKinds[i % (sizeof kKinds / sizeof kKinds[0])];
    HITEM c = OutlInsertItem(contents, OutlGetLastChildRaw(contents), kind, nullptr, TRUE, TRUE, FALSE);
    AttrSetValueText(c, ATTR_OWN, "ctl", 0, FALSE);
    char left[16], top[16];
    snprintf(left, sizeof left, "%d.%d\"", (i % 10) * 9 / 10, (i % 10) * 9 % 10);
    snprintf(top, sizeof top, "%d.%02d\"", (i / 10) / 8, (i / 10) % 8 * 12);
    AttrSetValueText(c, ITYP_WindowLeft, left, 0, FALSE);
    AttrSetValueText(c, ITYP_WindowTop, top, 0, FALSE);
  }
  CmpAssignControlIds(f.form);
  // The classes, styles and rectangles the engine gives them, for the anchor.
  HWND w = WobCreateItemWindow(f.outline, f.form, 0, TRUE, nullptr);
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    Fixture::Plain p;
    GetClassName(c, p.cls, sizeof p.cls);
    p.style = (DWORD)GetWindowLong(c, GWL_STYLE);
    p.ex = (DWORD)GetWindowLong(c, GWL_EXSTYLE);
    GetWindowRect(c, &p.rc);
    MapWindowPoints(0, w, (POINT*)&p.rc, 2);
    p.id = GetDlgCtrlID(c);
    f.plain.push_back(p);
  }
  DestroyWindow(w);
  return f;
}

// Seconds per plain creation of the same windows: a form window and 500 CreateWindow calls.
double AnchorSeconds() {
  static double seconds = 0;
  if (seconds) return seconds;
  Fixture& f = Setup();
  WobCreateParams p = {kObjForm, WCP_RUNMODE, nullptr};
  int reps = 0;
  auto t0 = std::chrono::steady_clock::now();
  double el = 0;
  do {
    HWND form = CreateWindow("Fdx:Form", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 8, 10, 720,
                             672, 0, 0, KrnProgramInstance(), &p);
    for (const Fixture::Plain& c : f.plain) {
      WobCreateParams cp = {0, WCP_RUNMODE, nullptr};
      CreateWindowEx(c.ex, c.cls, "", c.style, c.rc.left, c.rc.top, c.rc.right - c.rc.left, c.rc.bottom - c.rc.top,
                     form, (HMENU)(uintptr_t)c.id, KrnProgramInstance(), &cp);
    }
    ShowWindow(form, SW_SHOW);   // shown when its children exist, as the engine shows it
    UpdateWindow(form);
    DestroyWindow(form);
    reps++;
    el = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (el < 1.0);
  return seconds = el / reps;
}

void BM_FormFromOutline(benchmark::State& state) {
  Fixture& f = Setup();
  AttrCacheSetEnabled(state.range(0) != 0);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    HWND w = WobCreateItemWindow(f.outline, f.form, 0, TRUE, nullptr);
    DestroyWindow(w);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  AttrCacheSetEnabled(TRUE);
  state.counters["x_createwindow"] = (total / state.iterations()) / AnchorSeconds();
  state.SetLabel(state.range(0) ? "attribute cache on" : "attribute cache off");
}
BENCHMARK(BM_FormFromOutline)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
