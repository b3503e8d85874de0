// The calls of the window system's menu, accelerator, dialog, message-box, clipboard and help
// layers that the IDE makes, in one place. Each forwards to the layer when the program is built
// with it, and otherwise answers as a missing resource would (0 handles, -1 from a dialog), so
// that start-up goes on without the layer. Bitmaps come from the resources as DIBs.
// The shell's start-up, main loop and the outline editor call these.
#pragma once

#include "platform/win/wintypes.h"

struct MSG;

BOOL WnxHaveMenus();        // the menu and accelerator layer is linked
BOOL WnxHaveDialogs();      // the dialog manager and MessageBox are linked

HMENU WnxLoadMenu(HINSTANCE hInstance, LPCSTR name);
BOOL WnxDestroyMenu(HMENU hmenu);
HMENU WnxGetSubMenu(HMENU hmenu, int pos);
HACCEL WnxLoadAccelerators(HINSTANCE hInstance, LPCSTR name);
int WnxTranslateAccelerator(HWND hwnd, HACCEL haccel, MSG* msg);
BOOL WnxIsDialogMessage(HWND hwnd, MSG* msg);
int WnxDialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
int WnxMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
UINT WnxRegisterClipboardFormat(LPCSTR name);
BOOL WnxWinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data);
LRESULT WnxDefFrameProc(HWND hwnd, HWND hwndClient, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WnxTranslateMDISysAccel(HWND hwndClient, MSG* msg);
BOOL WnxHaveMdi();          // the MDI client class and DefFrameProc exist

// A bitmap resource (a packed DIB) as a bitmap of the screen's format; 0 when it is missing.
HBITMAP WnxLoadBitmap(HINSTANCE hInstance, LPCSTR name);
