// Registration of the standard control classes, and the helpers every control shares: parent
// notification, the WM_CTLCOLOR query and the default font. Programs and the test driver call
// CtlRegisterClasses; the control files call the helpers.
#include <cstring>

#include "platform/win/controls/ctlint.h"
#include "platform/win/kernel/kernel.h"

namespace {

// Registration walks one table and hands each row to RegisterClass, while the other functions keep
// no state of their own and serve the control procedures. Notifications and colour queries go to
// the parent by SendMessage, so the parent's code runs before they return and may change or
// destroy the control. The measuring helpers borrow a screen DC, select a font, measure, then
// restore the old font before releasing the DC.
struct ClassEntry {
  const char* name;
  WNDPROC proc;
  UINT style;
  int cbWndExtra;
  LPCSTR cursor;
  int brush;  // COLOR_xxx + 1, or 0 for none
};

const ClassEntry kClasses[] = {
    {"Edit", CtlEditWndProc, CS_DBLCLKS, 6, IDC_IBEAM, 0},
    {"Button", CtlButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 4, IDC_ARROW, 0},
    {"Static", CtlStaticWndProc, 0, 4, IDC_ARROW, 0},
    {"ListBox", CtlListBoxWndProc, CS_DBLCLKS, 4, IDC_ARROW, 0},
    {"ComboBox", CtlComboWndProc, CS_DBLCLKS, 4, IDC_ARROW, 0},
    {"ComboLBox", CtlComboListWndProc, CS_DBLCLKS | CS_SAVEBITS, 4, IDC_ARROW, 0},
    {"ScrollBar", CtlScrollBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 4, IDC_ARROW, 0},
    {"MDIClient", CtlMdiClientWndProc, 0, 4, IDC_ARROW, COLOR_APPWORKSPACE + 1},
};

}  // namespace

// A class already present with the same procedure is skipped, so a repeated call succeeds without
// registering it twice. One failure turns the result to FALSE, but the remaining rows are still
// tried.
BOOL CtlRegisterClasses(HINSTANCE hInstance) {
  BOOL ok = TRUE;
  for (const ClassEntry& e : kClasses) {
    WNDCLASS wc = {};
    if (GetClassInfo(0, e.name, &wc) && wc.lpfnWndProc == e.proc) continue;
    wc.style = e.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = e.cbWndExtra;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, e.cursor);
    wc.hbrBackground = (HBRUSH)e.brush;
    wc.lpszClassName = e.name;
    if (!RegisterClass(&wc)) ok = FALSE;
  }
  return ok;
}

void CtlNotifyParent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd), MAKELPARAM(hwnd, code));
}

// The parent gets the first chance to set colours in the DC and supply a brush; a null answer, or
// having no parent, falls through to DefWindowProc.
HBRUSH CtlGetColors(HWND hwnd, HDC hdc, int kind) {
  HWND parent = GetParent(hwnd);
  HBRUSH hbr = 0;
  if (parent) hbr = (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(hwnd, kind));
  if (!hbr) hbr = (HBRUSH)DefWindowProc(hwnd, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(hwnd, kind));
  return hbr;
}

HFONT CtlSystemFont() { return (HFONT)GetStockObject(SYSTEM_FONT); }

void CtlDialogBaseUnits(HFONT hFont, int* cx, int* cy) {
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, hFont ? hFont : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  memset(&tm, 0, sizeof tm);
  GetTextMetrics(hdc, &tm);
  static const char kAlpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int w = tm.tmAveCharWidth;
  if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) {   // variable pitch: the letters' average
    DWORD ext = GetTextExtent(hdc, kAlpha, 52);
    // Halves with rounding: an extent of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8 for a true
    // mean of 7.5.
    w = (LOWORD(ext) / 26 + 1) / 2;
  }
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  *cx = w > 0 ? w : 8;
  *cy = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

int CtlFontHeight(HFONT hf) {
  HDC hdc = GetDC(0);
  HFONT old = (HFONT)SelectObject(hdc, hf ? hf : CtlSystemFont());
  int h = CtlTextHeight(hdc);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  return h > 0 ? h : 16;
}

// fontWord is the byte offset, within the window's extra bytes, of the word holding the font
// handle. Only the handle is stored, so the font must outlive its use here.
LRESULT CtlFaceMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int fontWord) {
  switch (msg) {
    case WM_SETFONT:
      SetWindowWord(hwnd, fontWord, wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return GetWindowWord(hwnd, fontWord);
    case WM_SETTEXT: {
      // The default procedure stores the new text first, so the repaint that follows shows it.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
