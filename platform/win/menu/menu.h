// Menus of the Windows 3.x stand-in: menu objects (bars and popups) with their items, loading
// MENU templates, the system menu, the menu bar laid out in lines and drawn in the non-client
// area, the popup windows, the keyboard and mouse menu loops (TrackPopupMenu, the bar through
// SC_MOUSEMENU and SC_KEYMENU) and the accelerator tables.
// Every window-owning folder calls it; USER measures and draws the bar through the procedures
// set here and passes SC_MOUSEMENU / SC_KEYMENU on to MenuSysCommand.
#pragma once

#include "platform/win/wintypes.h"
#include "platform/win/user/user.h"
#include "platform/win/controls/controls.h"

// Menu flags (MF_BYCOMMAND and MF_INSERT are 0)
enum : UINT {
  MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200,
  MF_REMOVE = 0x1000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800,
  MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
  MF_CHECKED = 0x0008, MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004,
  MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
  MF_UNHILITE = 0x0000, MF_HILITE = 0x0080, MF_SYSMENU = 0x2000, MF_HELP = 0x4000,
  MF_MOUSESELECT = 0x8000, MF_END = 0x0080,
};
// TrackPopupMenu flags
enum : UINT {
  TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000,
  TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008,
};
// WM_MENUCHAR answers (high word)
enum : WORD { MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3 };
// The owner-draw records (ODT_MENU, DRAWITEMSTRUCT, MEASUREITEMSTRUCT) are the controls'.

// Menus
HMENU CreateMenu();
HMENU CreatePopupMenu();
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName);
HMENU LoadMenuIndirect(const void* lpMenuTemplate);
BOOL DestroyMenu(HMENU hmenu);           // popups inside go with it
BOOL IsMenu(HMENU hmenu);
// lpszNewItem is the text, the bitmap handle (MF_BITMAP) or the item data (MF_OWNERDRAW) in
// its low bits; with MF_POPUP, idNewItem is the popup's handle.
BOOL AppendMenu(HMENU hmenu, UINT fuFlags, UINT idNewItem, LPCSTR lpszNewItem);
BOOL InsertMenu(HMENU hmenu, UINT idItem, UINT fuFlags, UINT idNewItem, LPCSTR lpszNewItem);
BOOL ModifyMenu(HMENU hmenu, UINT idItem, UINT fuFlags, UINT idNewItem, LPCSTR lpszNewItem);
BOOL DeleteMenu(HMENU hmenu, UINT idItem, UINT fuFlags);   // destroys a popup it removes
BOOL RemoveMenu(HMENU hmenu, UINT idItem, UINT fuFlags);   // keeps the popup
// The previous state (MF_GRAYED | MF_DISABLED, MF_CHECKED), -1 when the item does not exist.
int EnableMenuItem(HMENU hmenu, UINT idItem, UINT fuFlags);
int CheckMenuItem(HMENU hmenu, UINT idItem, UINT fuFlags);
BOOL HiliteMenuItem(HWND hwnd, HMENU hmenu, UINT idItem, UINT fuFlags);
void DrawMenuBar(HWND hwnd);
HMENU GetSubMenu(HMENU hmenu, int nPos);
int GetMenuItemCount(HMENU hmenu);                         // -1 for a bad handle
UINT GetMenuItemID(HMENU hmenu, int nPos);                 // (UINT)-1 for a popup or none
int GetMenuString(HMENU hmenu, UINT idItem, LPSTR lpsz, int cchMax, UINT fuFlags);
// Flags of an item; for a popup its item count in the high byte. (UINT)-1 when none.
UINT GetMenuState(HMENU hmenu, UINT idItem, UINT fuFlags);
DWORD GetMenuCheckMarkDimensions();
// The window's system menu: Restore, Move, Size, Minimize, Maximize, a separator, Close, a
// separator and Switch To. fRevert TRUE throws away the window's own copy.
HMENU GetSystemMenu(HWND hwnd, BOOL fRevert);
// Runs the menu loop on a popup at (x, y) on the screen; the command chosen is sent to hwnd
// as WM_COMMAND before the call returns. TRUE when the popup was shown.
BOOL TrackPopupMenu(HMENU hmenu, UINT fuFlags, int x, int y, int nReserved, HWND hwnd,
                    const RECT* lprcNotUsed);

// The menu bar: the measurer and the painter USER calls (set by MenuInit), and the system
// commands that open the bar or the system menu. The bar wraps: its items are laid out in lines
// across the bar's width, and MenuMeasureBar answers the lines' height (0 for a bad menu).
// MenuSysCommand answers TRUE for SC_MOUSEMENU and SC_KEYMENU.
int MenuMeasureBar(HWND hwnd, HMENU hmenu, const RECT* lprcBar);
int MenuPaintBar(HDC hdcWindow, const RECT* lprcBar, HWND hwnd, HMENU hmenu);
BOOL MenuSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
// The item of the bar at a screen point: its position, -1 when none.
int MenuBarItemFromPoint(HWND hwnd, POINT ptScreen);
// The rectangle of bar item nPos in screen coordinates; FALSE when there is none.
BOOL MenuGetBarItemRect(HWND hwnd, int nPos, RECT* lprc);
// Installs the bar painter in USER (idempotent; LoadMenu, CreateMenu and SetMenu users need
// not call it, every menu call does).
void MenuInit();
// A fresh program: every menu and accelerator table is forgotten (tests call it).
void MenuReset();
// The popup window of the running menu loop, 0 when no menu is open (for scripts and tests).
HWND MenuGetOpenPopupWindow();
// The screen rectangle of item nPos of the innermost open popup; FALSE when there is none.
BOOL MenuGetOpenItemRect(int nPos, RECT* lprc);

// Accelerators
enum : BYTE { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName);
// The stand-in's own: a table from entries in the compiled layout (acFlags, acKey, acCmd).
HACCEL MenuCreateAcceleratorTable(const BYTE* lpEntries, int nEntries);
int TranslateAccelerator(HWND hwnd, HACCEL haccl, MSG* lpmsg);
