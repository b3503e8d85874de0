// The "static" control: left, centred and right text with word wrap, one-line text without wrap,
// simple text, icons, and the black, grey and white rectangles and frames. Keeps its font in
// window word 0 and its icon in word 2. Dialog labels and the form engine's background texts
// are statics; they ask the parent for colours with WM_CTLCOLOR (kind static).
#include <string>

#include "platform/win/controls/ctlint.h"

namespace {

// Answers the window messages of a small display control and draws it. CtlStaticWndProc stores the
// font and icon handles in two window words, and Paint reads them back, with the low four style
// bits choosing between rectangle, frame, icon and text. Font, text and enable messages go to the
// shared CtlFaceMessage. The words lie at offsets 0 and 2, so the window class must reserve at
// least four extra bytes.
constexpr int kFontWord = 0, kIconWord = 2;

void Paint(HWND hwnd, HDC hdc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = CtlStyle(hwnd);
  UINT kind = style & 0x0F;
  auto frameOrRect = [&](int color, bool frame) {
    HBRUSH b = CreateSolidBrush(GetSysColor(color));
    if (frame)
      FrameRect(hdc, &rc, b);
    else
      FillRect(hdc, &rc, b);
    DeleteObject(b);
  };
  switch (kind) {
    case SS_BLACKRECT: frameOrRect(COLOR_WINDOWFRAME, false); return;
    case SS_GRAYRECT: frameOrRect(COLOR_BACKGROUND, false); return;
    case SS_WHITERECT: frameOrRect(COLOR_WINDOW, false); return;
    case SS_BLACKFRAME: frameOrRect(COLOR_WINDOWFRAME, true); return;
    case SS_GRAYFRAME: frameOrRect(COLOR_BACKGROUND, true); return;
    case SS_WHITEFRAME: frameOrRect(COLOR_WINDOW, true); return;
    case SS_USERITEM: return;
  }
  // Rectangles and frames have returned by now, so the parent gets no colour request for them.
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_STATIC);
  if (kind == SS_ICON) {
    FillRect(hdc, &rc, hbr);
    HICON hi = GetWindowWord(hwnd, kIconWord);
    if (hi) DrawIcon(hdc, 0, 0, hi);
    return;
  }
  char buf[1024];
  GetWindowText(hwnd, buf, sizeof buf);
  HFONT f = GetWindowWord(hwnd, kFontWord);
  // With no font set the system font is used; the previous one is kept and selected back at the
  // end.
  HFONT old = (HFONT)SelectObject(hdc, f ? f : CtlSystemFont());
  // This follows CtlGetColors so that grey replaces the text colour the parent chose.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  UINT fmt = DT_EXPANDTABS;
  switch (kind) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT | DT_SINGLELINE; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  FillRect(hdc, &rc, hbr);
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, buf, -1, &rc, fmt);
  SelectObject(hdc, old);
}

}  // namespace

LRESULT CtlStaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      // An icon control's creation text names an icon resource; the window takes the icon's size
      // when the load succeeds.
      if ((CtlStyle(hwnd) & 0x0F) == SS_ICON && cs && cs->lpszName && *cs->lpszName) {
        HICON hi = LoadIcon(cs->hInstance, cs->lpszName);
        SetWindowWord(hwnd, kIconWord, hi);
        if (hi)
          SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
    case WM_ENABLE: return CtlFaceMessage(hwnd, msg, wParam, lParam, kFontWord);
    case STM_SETICON: {
      HICON old = GetWindowWord(hwnd, kIconWord);
      SetWindowWord(hwnd, kIconWord, wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The old icon is handed back, not destroyed.
      return old;
    }
    case STM_GETICON: return GetWindowWord(hwnd, kIconWord);
    // Paint fills the background behind text and icons itself, so erasing here as well would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) Paint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
