// The menu layer's private records: menus and their items, the table of menu handles, and the
// helpers the menu files share. Only platform/win/menu includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/menu/menu.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"

struct MnuItem {
  UINT flags = 0;              // MF_ type and state bits (MF_HILITE kept as the highlight)
  UINT id = 0;
  HMENU hSub = 0;              // MF_POPUP
  std::string text;
  DWORD data = 0;              // MF_BITMAP: the bitmap; MF_OWNERDRAW: the item data
  RECT rc = {0, 0, 0, 0};      // laid out: bar items in window coordinates, popup items in
                               // the popup's client coordinates
};

struct MnuMenu {
  bool fPopup = false;
  bool fSystem = false;
  std::vector<MnuItem> items;
  int cx = 0, cy = 0;          // a popup's laid-out size
  // A bar's layout: the window and the place (left, top, right) it was made for and its lines;
  // adding, changing or removing items and DrawMenuBar mark it to be made again.
  bool fBarDirty = true;
  HWND hwndBar = 0;
  RECT rcBar = {0, 0, 0, 0};
  int nBarLines = 0;
};

MnuMenu* MnuGet(HMENU hmenu);  // nullptr for a bad handle
void MnuMarkChanged(HMENU hmenu);   // its bar layout is made again when next needed
// The item named by position or command (searched through the popups); its menu in *pOwner.
MnuItem* MnuFindItem(HMENU hmenu, UINT idItem, UINT fuFlags, HMENU* pOwner);
// Strips the accelerator's tab part and answers the mnemonic, upper-cased (0: none).
char MnuMnemonic(const std::string& text);
void MnuSetSysMenuStates(HWND hwnd, HMENU hSys);
// USER's menu destroyer: a destroyed window takes its menu and its system menu copy along.
void MnuWindowDestroyed(HWND hwnd, HMENU hmenu);
