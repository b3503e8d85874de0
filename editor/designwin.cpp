// The design windows of the application's top-level windows: made when an outline is loaded,
// destroyed before it goes, refreshed for one item, and the one the selection lies in.
#include "editor/designwin.h"

#include "editor/oed.h"
#include "editor/status.h"
#include "editor/toolsbox.h"
#include "fed/designops.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"

namespace {

BOOL g_creating;

HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }

BOOL IsTopWindowType(WORD type) {
  return type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_DialogBox ||
         type == ITYP_LumoraTableWindow || type == ITYP_MDIWindow;
}

// The window that stands for a design window on the screen: a client pane's frame.
HWND OuterWindow(HWND hwnd) { return hwnd && WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd; }

}  // namespace

BOOL OedCreatingDesignWindows() { return g_creating; }

BOOL OedCreateDesignWindows() {
  HOUTLINE outline = DocGetCurrent();
  HITEM app = outline ? AppItem() : 0;
  if (!app || EdcBatchMode()) return TRUE;
  g_creating = TRUE;
  BOOL ok = TRUE;
  for (HITEM item = OutlGetFirstDisplayedChild(app); item && ok; item = OutlGetNextDisplayedSibling(item)) {
    // The check at load may have made the windows of included objects already.
    if (FedFindItemWindow(outline, nullptr, item)) continue;
    if (!FedItemInserted(outline, item)) {
      MsgBoxId(OedFrameWindow(), IDS_NORESWINDOW, MB_OK | MB_ICONEXCLAMATION);
      ok = FALSE;
    }
  }
  g_creating = FALSE;
  // The windows show and snap to the grid as the settings say.
  WORD grid = OedDesignGridFlags();
  FedSetDesignWindowsFlag(WFF_SNAP, (grid & WFF_SNAP) != 0);
  FedSetDesignWindowsFlag(WFF_GRID, (grid & WFF_GRID) != 0);
  // An open Tools box goes to the place this outline keeps for it.
  if (HWND tools = FedToolsBox()) FedApplyToolWindowPosition(tools, ITYP_ToolsPosition);
  return ok;
}

BOOL OedGetChildRect(HWND window, BOOL droppedList, RECT* rc) {
  if (!window || !rc) return FALSE;
  if (droppedList) SendMessage(window, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)rc);
  else GetWindowRect(window, rc);
  if (HWND parent = GetParent(window)) MapWindowPoints(0, parent, (POINT*)rc, 2);
  return TRUE;
}

WORD OedDesignGridFlags() {
  return (WORD)((PrfGetInt(IDS_KEY_GRID) ? WFF_SNAP : 0) | (PrfGetInt(IDS_KEY_GRIDSHOW) ? WFF_GRID : 0));
}

void OedDestroyDesignWindows() {
  // The Tab Order box has nothing left to number: its order is applied and it goes.
  if (HWND tab = OedTabOrderBox()) {
    SendMessage(tab, WM_CLOSE, 0, 0);
    if (IsWindow(tab)) DestroyWindow(tab);
  }
  HOUTLINE outline = DocGetCurrent();
  HITEM app = outline ? AppItem() : 0;
  for (HITEM item = app ? OutlGetFirstChildRaw(app) : 0; item; item = OutlGetNextSibling(item))
    if (HWND hwnd = OuterWindow(FedFindItemWindow(outline, nullptr, item)); hwnd && IsWindow(hwnd)) {
      OedReleaseBoxes(hwnd);
      DestroyWindow(hwnd);
    }
  WobResetDesignIds();
}

BOOL EdcUpdateDesignWindow(HITEM item) { return FedItemInserted(DocGetCurrent(), item); }

HWND OedSelectedTopWindow() {
  HITEM first = OutlNextSelected(OutlDocRoot());
  HITEM top = first;
  while (top && !IsTopWindowType(OutlItemType(top))) top = OutlGetParent(top);
  if (!top) return 0;
  HWND w = OuterWindow(FedFindItemWindow(DocGetCurrent(), nullptr, top));
  // A window inside an MDI window stands for its MDI window.
  return w && WobIsMdiChild(w) ? WobGetFrame(w) : w;
}
