// The design windows' share of the development environment's menus: the entries their system
// menus carry (Window Attributes..., View Outline, copies of the frame's Edit and View popups),
// the states of their menus' popups, and the filter through which their commands, system
// commands, sizes and menu prompts reach the outline editor.
#include <algorithm>

#include "editor/chooser.h"
#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/menus.h"
#include "fed/taborder.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {

enum : UINT { kViewOutlineId = 1, kWindowAttributesId = 2 };
constexpr int kEditPopupPos = 1, kViewPopupPos = 2;
constexpr UINT kFirstBoundMenuId = 1024, kFirstSystemId = 4096;

int g_verbPosition = -1;   // where the first copy of the Edit popup holds the object verb entry

// The item a design window stands for: an accessory frame's is its client pane's.
HITEM DesignItem(HWND window) {
  if (WobGetObjType(window) == kObjAccFrame)
    if (HWND pane = GetDlgItem(window, kIdClientPane)) return WobWindowItem(pane);
  return WobWindowItem(window);
}
HWND Outer(HWND hwnd) { return hwnd && WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd; }

// Entries a table window's copies leave out: it has no grid, no graphic layer and no objects.
BOOL TableLeavesOut(UINT id) {
  static const UINT kIds[] = {IDM_GRID, IDM_ALIGNGRID, IDM_TEMPPOS, IDM_SHOWGRID, IDM_BRINGFRONT, IDM_SENDBACK,
                              IDM_PASTEFROM, IDM_PASTESPECIAL, IDM_LINKS, IDM_INSERTOBJECT, IDM_OBJECTVERB,
                              IDM_PASTELINK};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

}  // namespace

HMENU OedCopyMenuPopup(HWND window, HMENU menu, int position) {
  HMENU source = menu ? GetSubMenu(menu, OedMenuPos(menu, position)) : 0;
  if (!source) return 0;
  HMENU copy = CreatePopupMenu();
  if (!copy) return 0;
  BOOL table = WobGetObjType(window) == kObjTable ||
               (WobGetObjType(window) == kObjAccFrame && OutlItemType(DesignItem(window)) == ITYP_TableWindow);
  BOOL copied = FALSE, separatorDue = FALSE;
  int count = GetMenuItemCount(source);
  for (int i = 0; i < count; i++) {
    UINT id = GetMenuItemID(source, i);
    UINT state = GetMenuState(source, (UINT)i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      separatorDue = copied;
      continue;
    }
    if (id == (UINT)-1 || id == IDM_OPTIONSBOX || id == IDM_LIBBROWSER || (table && TableLeavesOut(id))) continue;
    char text[128] = "";
    GetMenuString(source, (UINT)i, text, sizeof text, MF_BYPOSITION);
    if (separatorDue) AppendMenu(copy, MF_SEPARATOR, 0, nullptr);
    separatorDue = FALSE;
    AppendMenu(copy, MF_STRING | (state & MF_CHECKED), id, text);
    if (id == IDM_OBJECTVERB && g_verbPosition < 0) g_verbPosition = GetMenuItemCount(copy) - 1;
    copied = TRUE;
  }
  return copy;
}

void OedAddDesignSysMenu(HWND window, HMENU systemMenu) {
  if (!systemMenu) return;
  char text[80];
  auto add = [&](UINT id, UINT string) {
    if (!LoadString(KrnProgramInstance(), string, text, sizeof text)) text[0] = 0;
    AppendMenu(systemMenu, MF_STRING, id, text);
  };
  AppendMenu(systemMenu, MF_SEPARATOR, 0, nullptr);
  if (WobIsUserMode()) {
    add(kViewOutlineId, IDS_VIEWOUTLINE);
    return;
  }
  add(kWindowAttributesId, IDS_WINDOWATTRIBUTES);
  add(kViewOutlineId, IDS_VIEWOUTLINE);
  HMENU frameMenu = OedFrameWindow() ? GetMenu(OedFrameWindow()) : 0;
  for (int position : {kEditPopupPos, kViewPopupPos}) {
    HMENU copy = OedCopyMenuPopup(window, frameMenu, position);
    if (!copy) continue;
    GetMenuString(frameMenu, (UINT)OedMenuPos(frameMenu, position), text, sizeof text, MF_BYPOSITION);
    AppendMenu(systemMenu, MF_POPUP, (UINT)copy, text);
  }
}

void OedUpdateDesignMenu(HWND window, HMENU popup, LPARAM) {
  if (!popup || !FedIsCurrentOutline(WobWindowOutline(window))) return;
  // The frame's rules set the editor's entries that the popup holds; entries of the
  // application's own menus are not among them.
  OedInitFrameMenu(OedFrameWindow(), popup);
}

BOOL OedDesignSysCommand(HWND window, UINT command) {
  if (command >= kFirstSystemId) {
    if ((command & 0xFFF0) != SC_CLOSE || WobIsUserMode()) return FALSE;
    HITEM item = DesignItem(window);
    if (!item || !FedIsCurrentOutline(WobWindowOutline(window))) return FALSE;
    // The order the Tab Order box shows on this form, the active one, is kept first.
    HWND box = OedTabOrderBox();
    if (box && GetWindow(box, GW_OWNER) == window && GetActiveWindow() == window) FedTabOrderApply(box);
    if (OutlIsIncludedItem(item)) {
      FedCloseDesignWindow(DocGetCurrent(), item);
      OutlSetItemHwnd(item, 0);
    } else {
      OedSetDesignVisible(item, FALSE);
    }
    return TRUE;
  }
  switch (command) {
    case kViewOutlineId:
      if (HWND frame = OedFrameWindow()) {
        SetActiveWindow(frame);
        BringWindowToTop(frame);
      }
      return TRUE;
    case kWindowAttributesId:
      if (!WobIsUserMode()) OedOpenWindowChooser(Outer(window), 0);
      return TRUE;
  }
  return OedDesignWindowFilter(window, WM_COMMAND, (WPARAM)command, 0) != 0;
}

LRESULT OedDesignWindowFilter(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSCOMMAND) return OedDesignSysCommand(window, wParam);
  if (!FedIsCurrentOutline(WobWindowOutline(window))) return 0;
  switch (msg) {
    case WM_SIZE: {
      // A box this window owns, hidden while it was minimised, comes back.
      HWND box = OedTabOrderBox() ? OedTabOrderBox() : OedToolsBox();
      if (box && wParam != SIZE_MINIMIZED && GetWindow(box, GW_OWNER) == Outer(window) && !IsWindowVisible(box))
        ShowWindow(box, SW_SHOWNA);
      return 0;
    }
    case WM_COMMAND:
      if (wParam < kFirstBoundMenuId && !WobIsUserMode()) return OedCommand(window, wParam, lParam);
      return 0;
    case WM_MENUSELECT: {
      // An entry of the window's own menu shows the item it was made from.
      WORD flags = LOWORD((DWORD)lParam);
      if (wParam < kFirstBoundMenuId || flags == 0xFFFF || (flags & MF_POPUP) || wParam >= kFirstSystemId) return 0;
      HITEM item = MnuFindMenuItem(window, wParam, 0);
      if (!item) return 0;
      OedShowItem(item, TRUE, FALSE);
      EdcSelectItem(item, TRUE, FALSE, TRUE, 0);
      OedRepaintItemActive(item);
      return 0;
    }
  }
  return 0;
}
