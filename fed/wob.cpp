// The window-object layer's start-up, the application-message entry, the engine-window tests
// and the text helpers. Owns the run time's message dispatcher pointer. The shell's start-up,
// main loop and settings call it.
#include "fed/wob.h"

#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {
WobAppMessageDispatcher g_dispatcher;
BOOL g_initialized;
}  // namespace

BOOL WobInitialize(BOOL) {
  g_initialized = TRUE;
  return TRUE;
}

void WobTerminate() { g_initialized = FALSE; }

WobAppMessageDispatcher WobSetAppMessageDispatcher(WobAppMessageDispatcher fn) {
  WobAppMessageDispatcher old = g_dispatcher;
  g_dispatcher = fn;
  return old;
}

BOOL WobIsUserMode() { return g_dispatcher != nullptr; }

LONG WobSendAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_dispatcher) return 0;
  return g_dispatcher(hwnd, message, wParam, lParam);
}

WORD WobGetObjTypeRaw(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return 0;
  int extra = (int)GetClassWord(hwnd, GCW_CBCLSEXTRA);
  if (extra < 2) return 0;
  return GetClassWord(hwnd, extra - 2);
}

BOOL WobIsEngineWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  int extra = (int)GetClassWord(hwnd, GCW_CBCLSEXTRA);
  if (extra < 6) return FALSE;
  return (DWORD)GetClassLong(hwnd, extra - 6) == kWobSignature;
}

WORD WobGetObjType(HWND hwnd) { return WobIsEngineWindow(hwnd) ? WobGetObjTypeRaw(hwnd) : 0; }

WORD WobGetAvgCharWidth(TEXTMETRIC* ptm, HDC hdc) {
  TEXTMETRIC tm;
  if (!ptm) ptm = &tm;
  GetTextMetrics(hdc, ptm);
  // TMPF_FIXED_PITCH set means variable pitch, as Windows has it.
  if (ptm->tmPitchAndFamily & 1) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE sz = {0, 0};
    GetTextExtentPoint(hdc, kLetters, 52, &sz);
    return (WORD)(sz.cx / 52);
  }
  return (WORD)ptm->tmAveCharWidth;
}

