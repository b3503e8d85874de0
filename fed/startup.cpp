// The classes registered for every program (the status bar "Fdx:StatusBar", "FXPalette",
// "FXToolbox") and the user-mode message filters. The shell's start-up and main loop call it.
#include <cstring>

#include "fed/fed.h"
#include "fed/mnu.h"
#include "fed/palette.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

BOOL g_paletteRegistered, g_toolboxRegistered;

// The tool box window: its contents come with the designer.
LRESULT DesignerBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL RegisterBox(HINSTANCE hInstance, LPCSTR name, int extra, WNDPROC proc = DesignerBoxProc) {
  WNDCLASS wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

}  // namespace

BOOL FedRegisterPaletteClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  if (g_paletteRegistered && GetClassInfo(hInstance, "FXPalette", &wc)) return TRUE;
  g_paletteRegistered = RegisterBox(hInstance, "FXPalette", 10, FedPaletteWndProc);
  return g_paletteRegistered;
}

BOOL FedRegisterToolboxClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  if (g_toolboxRegistered && GetClassInfo(hInstance, "FXToolbox", &wc)) return TRUE;
  g_toolboxRegistered = RegisterBox(hInstance, "FXToolbox", 2);
  return g_toolboxRegistered;
}

LRESULT STABSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
      RECT edge = {rc.left, rc.top, rc.right, rc.top + 1};
      FillRect(hdc, &edge, UserGetSysColorBrush(COLOR_BTNSHADOW));
      char text[256];
      int n = GetWindowText(hwnd, text, sizeof text);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      TextOut(hdc, (rc.bottom - rc.top) / 2, 2, text, n);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL FedRegisterStatusBarClass(HINSTANCE hInstance, LPCSTR className) {
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = STABSTATUSWNDPROC;
  wc.cbWndExtra = 2;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = className;
  return RegisterClass(&wc) != 0;
}

BOOL MnuTranslateAccelerator(MSG*) { return FALSE; }

BOOL MnuTranslateMnemonic(MSG*) { return FALSE; }
