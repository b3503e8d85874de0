// Forwarders to the window system's menu, dialog, clipboard and help layers (see winext.h). The
// build defines FDX_HAVE_MENUS / FDX_HAVE_DIALOGS when those layers are part of it. MDI comes
// with the controls layer; DefFrameProc is taken when it is linked.
#include "editor/winext.h"

#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"

#if defined(FDX_HAVE_MENUS) && __has_include("platform/win/menu/menu.h")
#include "platform/win/menu/menu.h"
#endif
#if defined(FDX_HAVE_DIALOGS) && __has_include("platform/win/dialogs/dialogs.h")
#include "platform/win/dialogs/dialogs.h"
#endif

// Taken only when the controls layer defines them.
LRESULT DefFrameProc(HWND, HWND, UINT, WPARAM, LPARAM) __attribute__((weak));
BOOL TranslateMDISysAccel(HWND, const MSG*) __attribute__((weak));

#ifdef FDX_HAVE_MENUS
BOOL WnxHaveMenus() { return TRUE; }
HMENU WnxLoadMenu(HINSTANCE h, LPCSTR name) { return LoadMenu(h, name); }
BOOL WnxDestroyMenu(HMENU m) { return m ? DestroyMenu(m) : FALSE; }
HMENU WnxGetSubMenu(HMENU m, int pos) { return m ? GetSubMenu(m, pos) : 0; }
HACCEL WnxLoadAccelerators(HINSTANCE h, LPCSTR name) { return LoadAccelerators(h, name); }
int WnxTranslateAccelerator(HWND hwnd, HACCEL a, MSG* msg) {
  return a ? TranslateAccelerator(hwnd, a, msg) : 0;
}
#else
BOOL WnxHaveMenus() { return FALSE; }
HMENU WnxLoadMenu(HINSTANCE, LPCSTR) { return 0; }
BOOL WnxDestroyMenu(HMENU) { return FALSE; }
HMENU WnxGetSubMenu(HMENU, int) { return 0; }
HACCEL WnxLoadAccelerators(HINSTANCE, LPCSTR) { return 0; }
int WnxTranslateAccelerator(HWND, HACCEL, MSG*) { return 0; }
#endif

#ifdef FDX_HAVE_DIALOGS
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
#else
BOOL WnxHaveDialogs() { return FALSE; }
BOOL WnxIsDialogMessage(HWND, MSG*) { return FALSE; }
int WnxDialogBox(HINSTANCE, LPCSTR, HWND, DLGPROC) { return -1; }
int WnxMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  OutputDebugString(caption);
  OutputDebugString(": ");
  OutputDebugString(text);
  OutputDebugString("\n");
  return 1;
}
// Registered formats are atoms from 0xC000, as in the window system.
UINT WnxRegisterClipboardFormat(LPCSTR name) { return GlobalAddAtom(name); }
BOOL WnxWinHelp(HWND, LPCSTR, UINT, DWORD) { return FALSE; }
#endif

BOOL WnxHaveMdi() {
  WNDCLASS wc;
  return DefFrameProc != nullptr && GetClassInfo(0, "mdiclient", &wc);
}

LRESULT WnxDefFrameProc(HWND hwnd, HWND hwndClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (DefFrameProc && hwndClient) return DefFrameProc(hwnd, hwndClient, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL WnxTranslateMDISysAccel(HWND hwndClient, MSG* msg) {
  return TranslateMDISysAccel && hwndClient ? TranslateMDISysAccel(hwndClient, msg) : FALSE;
}

HBITMAP WnxLoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  DWORD cb = 0;
  const BYTE* dib = RcGetResourceBytes(hInstance, name, RT_BITMAP, &cb);
  if (!dib || cb < 40) return 0;
  DWORD headerSize = GetDword(dib, 0);
  if (headerSize != 40 || cb < headerSize) return 0;
  WORD bits = GetWord(dib, 14);
  DWORD colours = GetDword(dib, 32);
  if (!colours && bits <= 8) colours = 1u << bits;
  DWORD offBits = headerSize + colours * 4;
  if (offBits > cb) return 0;
  HDC screen = GetDC(0);
  HBITMAP hbm = CreateDIBitmap(screen, (const BITMAPINFOHEADER*)dib, CBM_INIT, dib + offBits,
                               (const BITMAPINFO*)dib, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return hbm;
}
