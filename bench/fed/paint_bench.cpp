// Repainting a form of 1,000 windowless labels, frames and lines through the form's own
// painting, against the same drawing done directly with DrawText, FrameRgn and LineTo on the
// same DC, reported as a ratio (counter "x_direct"; lower is better). Run by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/display/display.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

const int kStatics = 1000;

struct Scene {
  HWND form = 0;
  WobCreateParams params = {kObjForm, WCP_RUNMODE, nullptr};
};

// Statics on a 25 x 40 grid of 40 x 24 cells: labels, frames and lines in turn.
void Fill(HWND form) {
  for (int i = 0; i < kStatics; i++) {
    int x = (i % 25) * 40, y = (i / 25) * 24;
    FedStaticDesc d = {};
    char text[16];
    snprintf(text, sizeof text, "L%d", i);
    switch (i % 3) {
      case 0:
        d.text = text;
        FedAddStatic(form, kObjBkText, x, y, 38, 20, WS_VISIBLE, &d);
        break;
      case 1:
        d.styleLong = 1 | FBS_PLAIN;
        FedAddStatic(form, kObjFrame, x, y, 38, 20, WS_VISIBLE, &d);
        break;
      default:
        d.styleLong = 1 | FBS_PLAIN;
        FedAddStatic(form, kObjLine, x, y + 10, 38, 0, WS_VISIBLE, &d);
        break;
    }
  }
}

void Direct(HDC hdc) {
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, pen);
  for (int i = 0; i < kStatics; i++) {
    int x = (i % 25) * 40, y = (i / 25) * 24;
    RECT rc = {x, y, x + 38, y + 20};
    switch (i % 3) {
      case 0: {
        char text[16];
        snprintf(text, sizeof text, "L%d", i);
        DrawText(hdc, text, -1, &rc, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
        break;
      }
      case 1: {
        HRGN r = CreateRectRgnIndirect(&rc);
        FrameRgn(hdc, r, black, 1, 1);
        DeleteObject(r);
        break;
      }
      default:
        MoveTo(hdc, x, y + 10);
        LineTo(hdc, x + 38, y + 10);
        break;
    }
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

// The engine on the headless screen (the creation benchmark may have started it already).
void Start() {
  if (FedRecordHeap()) return;
  setenv("FORMIDEX_DISPLAY", "headless", 1);
  DisplayOpen();
  KrnUseVirtualClock(TRUE);
  HINSTANCE inst = KrnProgramInstance();
  CtlRegisterClasses(inst);
  PlxStartup(inst);
  FedStartup(inst, 0, 0);
  WobInitialize(FALSE);
}

void BM_RepaintStatics(benchmark::State& state) {
  Start();
  Scene scene;
  HWND form = CreateWindow("Fdx:Form", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 760, 0, 0, KrnProgramInstance(),
                           &scene.params);
  Fill(form);
  RECT all = {0, 0, 1000, 760};
  double engine = 0, direct = 0;
  for (auto _ : state) {
    HDC hdc = GetDC(form);
    auto t0 = std::chrono::steady_clock::now();
    FedPaintForm(&all, hdc, form);
    auto t1 = std::chrono::steady_clock::now();
    Direct(hdc);
    auto t2 = std::chrono::steady_clock::now();
    ReleaseDC(form, hdc);
    engine += std::chrono::duration<double>(t1 - t0).count();
    direct += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["x_direct"] = direct > 0 ? engine / direct : 0;
  DestroyWindow(form);
}
BENCHMARK(BM_RepaintStatics)->Unit(benchmark::kMillisecond);

}  // namespace
