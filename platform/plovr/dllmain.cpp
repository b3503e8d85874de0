// The library's start: each load of libplovr20.so into a program's module table calls LibMain,
// which registers the report window and the engine window classes in the host's window system,
// as global classes that the host creates under its own instance. A class already there (a
// second load in the same window system) is kept. The shared object itself is never unloaded
// (linked "nodelete"): its resource bundle stays valid for the rest of the program.
#include "platform/plovr/plvint.h"

namespace {

BOOL RegisterOnce(const WNDCLASS& wc) {
  WNDCLASS have;
  return GetClassInfo(0, wc.lpszClassName, &have) || RegisterClass(&wc) != 0;
}

}  // namespace

extern "C" BOOL LibMain(HINSTANCE) {
  WNDCLASS wc = {};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = PlvEngineWndProc;
  wc.lpszClassName = PLV_CLASS_ENGINE;
  BOOL ok = RegisterOnce(wc);
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = PlvReportWndProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = PLV_CLASS_REPORT;
  return RegisterOnce(wc) && ok;
}
