// Run-time menus: the menu bar of a form, table or MDI window built from the Menu item of its
// outline, the numbering that leads a command id back to its Menu Item, the popups the
// application shows itself, the enabled and checked states set when a popup opens, the status
// texts of commands, named-menu resolution, and the keyboard accelerators of menu items and
// push buttons. The message-loop filters themselves are declared in fed/mnu.h.
#pragma once

#include "fed/fed.h"
#include "outline/heap.h"
#include "fed/mnu.h"

// Command ids: the k-th child of the Menu owns the block 0x400 + 0x100·k; the Object Menu and
// its verbs 0x7000-0x70FF; popups built for the application number from 0x7101.
enum : WORD {
  kMnuFirstBlock = 0x400, kMnuLastId = 0x6FFF, kMnuObjectMenu = 0x7000, kMnuObjectMenuEnd = 0x70FF,
  kMnuAppPopupBase = 0x7100,
  kMnuSystemIds = 0xF000,
};
// Object-record word 40 of an MDI window: the MDI child whose menu it shows, 0 for its own.
enum : int { WXW_MENUCHILD = 40 };
// MnuFindMenuItem / MnuFindCommandItem flags: the key is a popup handle.
enum : UINT { MNU_BYPOPUP = 0x10 };

// The first entry of a popup definition: its first child that is not Description, Enabled
// when, Title or Status Text.
HITEM MnuFirstEntry(HITEM popup);

// Named menus.
BOOL MnuRegisterNamedPopup(HWND hwnd, DWORD key, HITEM definition);
HITEM MnuFindNamedPopup(HWND hwnd, WORD keyLow, WORD keyHigh);
HITEM MnuResolveNamedMenu(HITEM reference);
HITEM MnuFindNamedMenu(HITEM item, const char* name);
// TRUE when the bar's first popup is the system menu of a maximized MDI child.
BOOL MnuHasMdiSysMenu(HMENU bar);

// Bars.
// The entry a child of a Menu puts on the bar (a named menu's definition), 0 for a child that
// takes no place on it.
HITEM MnuBarEntry(HITEM child);
BOOL MnuSetWindowMenu(HWND hwnd, BOOL fOwnOnly);
// The bar of a window (its frame's for a client pane) drawn again; in user mode its entries
// gray by their Enabled when conditions first. TRUE (also for a window without a menu).
BOOL MnuDrawMenuBar(HWND hwnd);
BOOL MnuBuildMenuBar(HITEM menu, HWND hwnd);
void MnuAttachMenu(HWND hwnd, HMENU menu, HMENU windowList, BOOL fMdi);
BOOL MnuAddMenuItem(HWND hwnd, HMENU menu, HITEM item, WORD id, UINT flags, BOOL fWithKey);
HMENU MnuBuildPopupMenu(HWND hwnd, HITEM popup);
// The window-list popup of the bar built last (the first Windows Menu met), 0 when none.
HMENU MnuWindowListPopup();

// Lookups: the Menu Item of a command id (or, with MNU_BYPOPUP, the popup definition of a popup
// handle) on the window's bar; 0 when none.
HITEM MnuFindMenuItem(HWND hwnd, UINT idOrPopup, UINT flags);
HITEM MnuFindCommandItem(HWND hwnd, HITEM menu, UINT idOrPopup, UINT flags);
HITEM MnuFindPopupCommandItem(HITEM popup, UINT id);
HITEM MnuFindObjectMenu(HITEM entry);
HITEM MnuFindPopupItem(HWND hwnd, HMENU popup, BOOL fTopOnly);
// The popup the application is tracking (set by the built-in that shows it), 0 for none.
void MnuSetTrackedPopup(HITEM popup, HMENU menu);
// The Menu Item of a command of the tracked popup, which is then forgotten; 0 when none.
HITEM MnuTakePopupCommandItem(UINT id);
// The run time's answer whether the entry of the accelerator just sent was enabled (and ran).
void MnuNoteAcceleratorEnabled(BOOL enabled);

// Opening a popup in user mode: entries gray and check by their conditions.
void MnuInitPopup(HWND hwnd, HMENU popup, int index, BOOL fSystemMenu);
// The run time's evaluation of an Enabled when / Checked when item: 1 true, 0 false, -1 when it
// cannot be evaluated (the default state then holds). Without a hook no condition is evaluated.
typedef int (*MnuConditionHook)(HWND hwnd, HITEM condition);
MnuConditionHook MnuSetConditionHook(MnuConditionHook fn);

// Status texts.
BOOL MnuRegisterStatusText(HITEM statusText, WORD id, HWND hwnd);
const char* MnuGetStatusText(HWND hwnd, UINT idOrPopup, UINT flags);
void MnuResetKeyList(HWND hwnd);
// A window's destruction frees its key list.
void MnuFreeKeyList(HWND hwnd);

// Accelerators: the code of a key message (0 when the key is not taken); the Enter-as-Tab switch.
WORD MnuAcceleratorCode(UINT message, WPARAM vk, LPARAM lParam, BOOL ctrl, BOOL shift);
void KorMapEnterToTab(BOOL on);

// Design-time refresh after an item of a menu definition changed.
void FedRefreshMenuOwner(HOUTLINE outline, HITEM changed);
