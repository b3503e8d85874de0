// The library's start: loading libplovr20.so registers the report window and the engine window
// classes in the host's window system, as global classes that the host creates under its own
// instance. The library is never unloaded (linked "nodelete"): its classes and its resource
// bundle stay valid for the rest of the program.
#include "platform/plovr/plvint.h"

namespace {

BOOL RegisterClasses() {
  WNDCLASS wc = {};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = PlvEngineWndProc;
  wc.lpszClassName = PLV_CLASS_ENGINE;
  BOOL ok = RegisterClass(&wc) != 0;
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = PlvReportWndProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = PLV_CLASS_REPORT;
  return RegisterClass(&wc) != 0 && ok;
}

const BOOL g_registered = RegisterClasses();

}  // namespace
