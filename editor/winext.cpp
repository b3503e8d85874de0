// Forwarders to the window system's menu, dialog, clipboard and help layers (see winext.h).
#include "editor/winext.h"

#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"

// Menu, submenu and accelerator calls test their handle before passing it on, so a resource that
// did not load ends in a 0 or FALSE answer here. The menu and dialog queries are constants,
// whereas the MDI query asks the window system at run time. Loading a bitmap is the one call with
// work of its own, from resource bytes to a bitmap the caller must delete.
BOOL WnxHaveMenus() { return TRUE; }
HMENU WnxLoadMenu(HINSTANCE h, LPCSTR name) { return LoadMenu(h, name); }
BOOL WnxDestroyMenu(HMENU m) { return m ? DestroyMenu(m) : FALSE; }
HMENU WnxGetSubMenu(HMENU m, int pos) { return m ? GetSubMenu(m, pos) : 0; }
HACCEL WnxLoadAccelerators(HINSTANCE h, LPCSTR name) { return LoadAccelerators(h, name); }
int WnxTranslateAccelerator(HWND hwnd, HACCEL a, MSG* msg) {
  return a ? TranslateAccelerator(hwnd, a, msg) : 0;
}

BOOL WnxHaveDialogs() { return TRUE; }
BOOL WnxIsDialogMessage(HWND hwnd, MSG* msg) { return IsDialogMessage(hwnd, msg); }
int WnxDialogBox(HINSTANCE h, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBox(h, name, owner, proc);
}
int WnxMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  return MessageBox(owner, text, caption, style);
}
UINT WnxRegisterClipboardFormat(LPCSTR name) { return RegisterClipboardFormat(name); }
BOOL WnxWinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data) {
  return WinHelp(hwnd, file, command, data);
}

BOOL WnxHaveMdi() {
  WNDCLASS wc;
  return GetClassInfo(0, "mdiclient", &wc);
}

// A frame without a client window gets the plain default handling, so the caller can use this for
// frames of both sorts.
LRESULT WnxDefFrameProc(HWND hwnd, HWND hwndClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwndClient) return DefFrameProc(hwnd, hwndClient, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL WnxTranslateMDISysAccel(HWND hwndClient, MSG* msg) {
  return hwndClient ? TranslateMDISysAccel(hwndClient, msg) : FALSE;
}

HBITMAP WnxLoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  DWORD cb = 0;
  const BYTE* dib = RcGetResourceBytes(hInstance, name, RT_BITMAP, &cb);
  // The header must be there in full before the reads at offsets 14 and 32 below.
  if (!dib || cb < 40) return 0;
  DWORD headerSize = GetDword(dib, 0);
  if (headerSize != 40 || cb < headerSize) return 0;
  WORD bits = GetWord(dib, 14);
  DWORD colours = GetDword(dib, 32);
  // A colour count of 0 means a full palette at 8 bits or fewer: 4 bits give 16 entries, so the
  // pixels start at 40 + 16 * 4 = 104.
  if (!colours && bits <= 8) colours = 1u << bits;
  DWORD offBits = headerSize + colours * 4;
  if (offBits > cb) return 0;
  HDC screen = GetDC(0);
  // CBM_INIT copies the pixels into the new bitmap, which therefore does not depend on the
  // resource bytes afterwards.
  HBITMAP hbm = CreateDIBitmap(screen, (const BITMAPINFOHEADER*)dib, CBM_INIT, dib + offBits,
                               (const BITMAPINFO*)dib, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return hbm;
}
