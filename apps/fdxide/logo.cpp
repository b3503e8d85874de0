// The start-up logo: a borderless gray window in the middle of the screen showing the bitmap
// "fdx", and the reveal effects that draw a bitmap into a window. Owns the logo window. Start-up
// opens and closes it.
#include <cstdlib>

#include "apps/fdxide/mai.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {
// Can outlast its window, hence the IsWindow tests. MaiShowLogo(1) returns on any nonzero value,
// so MaiShowLogo(0) must clear it.
HWND g_logo;
constexpr int kLogoWidth = 386, kLogoHeight = 249;
}  // namespace

HWND MaiLogoWindow() { return g_logo && IsWindow(g_logo) ? g_logo : 0; }

void MaiShowLogo(int show) {
  if (!show) {
    if (g_logo && IsWindow(g_logo)) DestroyWindow(g_logo);
    g_logo = 0;
    return;
  }
  if (g_logo || !GetProfileInt(MsgProductName(), "Showlogo", 1)) return;
  Yield();
  SetCursor(LoadCursor(0, IDC_WAIT));
  int x = (GetSystemMetrics(SM_CXSCREEN) - kLogoWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kLogoHeight) / 2;
  g_logo = CreateWindow("static", "", WS_POPUP | WS_VISIBLE | SS_GRAYRECT, x, y, kLogoWidth,
                        kLogoHeight, 0, 0, MaiInstance(), nullptr);
  if (!g_logo) return;
  // The gray must be painted now: MaiLogoReveal draws outside WM_PAINT, and a paint still pending
  // would later cover the bitmap.
  UpdateWindow(g_logo);
  if (HBITMAP bitmap = LoadBitmap(MaiInstance(), "fdx")) {
    MaiLogoReveal(g_logo, bitmap, 10, 0);
    DeleteObject(bitmap);
  }
}

void MaiLogoReveal(HWND hwnd, HBITMAP bitmap, int effect, int seconds) {
  HDC dc = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BITMAP bm = {};
  GetObject(bitmap, sizeof bm, &bm);
  int w = bm.bmWidth, h = bm.bmHeight;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Centres the bitmap: a client width of 386 and a bitmap width of 300 give 193 - 150 = 43.
  int x0 = rc.right / 2 - w / 2, y0 = rc.bottom / 2 - h / 2;
  auto whole = [&](HDC target) { BitBlt(target, x0, y0, w, h, mem, 0, 0, SRCCOPY); };
  bool again = false;
  switch (effect) {
    case 0:
      // The count is cut to 16 bits: 300 x 200 gives 20000 squares, 600 x 400 gives 80000 - 65536
      // = 14464. The column sweep below completes the picture in either case.
      for (int n = (int)(WORD)((w * h) / 3); n > 0; n--) {
        int r = rand() & 0x7FFF;
        // Either remainder is below w, and r = 0 never divides: with w = 300, r = 1000 gives 100
        // and r = 70 gives 20.
        int x = r >= w ? r % w : (r ? w % r : 0);
        int y = r >= h ? r % h : (r ? h % r : 0);
        int px = x < w - 2 ? x : w - 2, py = y < h - 2 ? y : h - 2;
        BitBlt(dc, x0 + px, y0 + py, 2, 2, mem, x, y, SRCCOPY);
      }
      [[fallthrough]];
    case 5:
      for (int x = 0; x < w; x++) BitBlt(dc, x0 + x, y0, 1, h, mem, x, 0, SRCCOPY);
      break;
    case 6:
      for (int x = w - 1; x >= 0; x--) BitBlt(dc, x0 + x, y0, 1, h, mem, x, 0, SRCCOPY);
      break;
    case 1:
      // Slides the picture in from the left; effects 2 to 4 come from the right, top and bottom.
      // With w = 10, i runs 10, 8, 6, 4, 2, so at most 8 columns show until the final whole().
      for (int i = w; i > 0; i -= 2) BitBlt(dc, x0, y0, w - i, h, mem, i, 0, SRCCOPY);
      again = true;
      break;
    case 2:
      for (int i = w; i > 0; i -= 2) BitBlt(dc, x0 + i, y0, w - i, h, mem, 0, 0, SRCCOPY);
      again = true;
      break;
    case 3:
      for (int i = h; i > 0; i -= 2) BitBlt(dc, x0, y0, w, h - i, mem, 0, i, SRCCOPY);
      again = true;
      break;
    case 4:
      for (int i = h; i > 0; i -= 2) BitBlt(dc, x0, y0 + i, w, h - i, mem, 0, 0, SRCCOPY);
      again = true;
      break;
    case 7: {
      RECT box = {x0, y0, x0 + w, y0 + h};
      // ExcludeClipRect only takes area away, so each step needs a fresh DC. The excluded box
      // starts as the whole picture and shrinks, which reveals it from the edges inwards.
      for (int step = 0; step < w && step < h; step += 2) {
        HDC fresh = GetDC(hwnd);
        ExcludeClipRect(fresh, box.left, box.top, box.right, box.bottom);
        whole(fresh);
        ReleaseDC(hwnd, fresh);
        InflateRect(&box, -1, -1);
      }
      HDC fresh = GetDC(hwnd);
      whole(fresh);
      ReleaseDC(hwnd, fresh);
      break;
    }
    case 9:
      for (int i = w; i > 0; i -= 2) {
        BitBlt(dc, x0, y0, w - i, h / 2, mem, i, 0, SRCCOPY);
        BitBlt(dc, x0 + i, y0 + h / 2, w - i, h / 2, mem, 0, h / 2, SRCCOPY);
      }
      again = true;
      break;
    case 10:
      again = true;
      break;
    default:
      break;
  }
  if (again) whole(dc);
  // The bitmap must leave the DC before the caller can delete it.
  SelectObject(mem, old);
  ReleaseDC(hwnd, dc);
  DeleteDC(mem);
  if (seconds > 0) {
    // Held in 16 bits, so waits of up to 65 seconds keep their full length.
    DWORD start = GetTickCount(), wait = (WORD)(seconds * 1000);
    while (GetTickCount() - start < wait) {
      if (KrnIsVirtualClock()) KrnAdvanceClock(wait);
    }
  }
}
