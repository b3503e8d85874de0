// The outline views (MDI children "Fdx:OutlChild"), the hidden attribute-chooser and popup-
// handler windows, the attribute-editing popup and the outline tool bar, as far as the program
// needs them before the views draw outlines; the in-place editor's text buffer; the item-type
// icon strip; and the file commands the shell calls. The shell registers the classes.
#include "editor/oed.h"

#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {
HGLOBAL g_textBuffer;
HDC g_iconDC;
HBITMAP g_iconStrip;
HGDIOBJ g_iconOld;
UINT g_popupCommand;
}  // namespace

LRESULT OEDCHILDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT OEDDIALOGMENUWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OEDEDITATTRIBUTEPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OedPopupHandlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    g_popupCommand = wParam;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OedToolBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_BTNFACE));
    RECT edge = {rc.left, rc.bottom - 1, rc.right, rc.bottom};
    FillRect(hdc, &edge, UserGetSysColorBrush(COLOR_BTNSHADOW));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL OedToolBarRegister(LPCSTR className, HINSTANCE hInstance) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = OedToolBarWndProc;
  wc.cbWndExtra = 2;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = className;
  return RegisterClass(&wc) != 0;
}

BOOL OedAllocTextBuffer() {
  if (g_textBuffer) return TRUE;
  g_textBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
  if (!g_textBuffer) return FALSE;
  if (!GlobalLock(g_textBuffer)) {
    GlobalFree(g_textBuffer);
    g_textBuffer = 0;
    return FALSE;
  }
  return TRUE;
}

void OedFreeTextBuffer() {
  if (!g_textBuffer) return;
  GlobalUnlock(g_textBuffer);
  GlobalFree(g_textBuffer);
  g_textBuffer = 0;
}

BOOL OedLoadViewBitmaps(HINSTANCE hInstance) {
  if (g_iconDC) return TRUE;
  g_iconStrip = LoadBitmap(hInstance, MAKEINTRESOURCE(IDB_ITEMTYPEICONS));
  if (!g_iconStrip) return FALSE;
  g_iconDC = CreateCompatibleDC(0);
  if (!g_iconDC) {
    DeleteObject(g_iconStrip);
    g_iconStrip = 0;
    return FALSE;
  }
  g_iconOld = SelectObject(g_iconDC, g_iconStrip);
  return TRUE;
}

void OedFreeViewBitmaps() {
  if (g_iconDC) {
    SelectObject(g_iconDC, g_iconOld);
    DeleteDC(g_iconDC);
  }
  if (g_iconStrip) DeleteObject(g_iconStrip);
  g_iconDC = 0;
  g_iconStrip = 0;
}

int OedFileOpen(LPCSTR, int, int) { return 0; }

BOOL OedOpenNewApp(int) { return FALSE; }

BOOL OedFileSaveAs(int) { return FALSE; }
