// libfdxgauge.so: a custom-control library of our own, for custom control items that name the
// DLL "fdxgauge" and the class "FdxGauge". Loading it registers the gauge class in its host's
// window system (the shared fdx_win libraries the program runs on) as a global class; unloading
// it takes the class away again. A gauge shows a bar filled to its position (0 to 100) with the
// percentage in its middle. The position comes from a number at the end of the window text, or
// from GGM_SETPOS.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/win.h"

namespace {

const char kClass[] = "FdxGauge";
enum : UINT { GGM_SETPOS = WM_USER, GGM_GETPOS = WM_USER + 1 };
enum : int { kPos = 0, kExtra = 2 };

void SetPosition(HWND hwnd, long pos) {
  SetWindowWord(hwnd, kPos, (WORD)(pos < 0 ? 0 : pos > 100 ? 100 : pos));
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A window text that ends in a number ("Gauge65", "40") sets the position; any other text
// leaves it. (A custom control's text is its item's name.)
void PositionFromText(HWND hwnd, LPCSTR text) {
  if (!text) return;
  const char* end = text + strlen(text);
  const char* digits = end;
  while (digits > text && digits[-1] >= '0' && digits[-1] <= '9') digits--;
  if (digits < end && end - digits <= 3) SetPosition(hwnd, strtol(digits, nullptr, 10));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  int pos = GetWindowWord(hwnd, kPos);
  RECT bar = rc;
  bar.right = rc.left + (rc.right - rc.left) * pos / 100;
  HBRUSH fill = CreateSolidBrush(RGB(0, 128, 0));
  FillRect(hdc, &bar, fill);
  DeleteObject(fill);
  char text[8];
  snprintf(text, sizeof text, "%d%%", pos);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  DrawText(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
}

}  // namespace

extern "C" LRESULT GaugeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      PositionFromText(hwnd, ((CREATESTRUCT*)lParam)->lpszName);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      PositionFromText(hwnd, (LPCSTR)lParam);
      return r;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case GGM_SETPOS:
      SetPosition(hwnd, (long)(short)wParam);
      return 0;
    case GGM_GETPOS:
      return GetWindowWord(hwnd, kPos);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The window procedure is the library's one export, by name and as ordinal 1.
extern "C" const KrnExport* FdxGetExports(int* pnEntries) {
  static const KrnExport kTable[] = {{"GaugeWndProc", 1, KrnProc(&GaugeWndProc)}};
  *pnEntries = 1;
  return kTable;
}

namespace {

// The class lives as long as the library is loaded. A static object, not an ELF constructor and
// destructor pair, so that at program exit the class goes before the window system's tables.
struct Registration {
  Registration() {
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = GaugeWndProc;
    wc.cbWndExtra = kExtra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
  }
  ~Registration() { UnregisterClass(kClass, 0); }
} g_registration;

}  // namespace
