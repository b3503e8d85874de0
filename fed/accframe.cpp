// The children of accessory frames and MDI windows: the form tool bar (0x7FF2) made from the
// window item's Tool Bar child and docked on one side, the status bar (0x7FF1) along the
// bottom, and the client pane (0x7FF0) in what is left, its own border hidden outside the
// frame's client area. Slot 38's filler makes the children when a frame is created and lays
// them out when it is sized; the status bar shows the help text of the menu item selected.
#include "fed/accframe.h"
#include "fed/menus.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

// Nothing about the children is remembered here: they are found again by control id, the dock side
// is asked of the tool bar window, and the visible style bit decides whether a bar takes up room.
// Visibility and dock side must therefore be settled before a layout. A layout then works inwards,
// with the status bar's strip taken off first, the tool bar placed in the rest, and the pane given
// what both leave.
enum : WORD { kNo = 0, kYes = 1 };
// Location? of a tool bar.
enum : WORD { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

HITEM ToolBarItem(HWND frame) {
  HITEM item = WobWindowItem(frame);
  if (!item) return 0;
  WobOutlineScope in(WobWindowOutline(frame));
  return OutlFindChild(item, ITYP_FormToolBar, FALSE);
}

// A frame without an item counts as disabled, which also keeps WobShowAccessories from reading the
// status bar's attribute of a 0 item.
BOOL Enabled(HWND frame) {
  HITEM item = WobWindowItem(frame);
  return item && WobAccessoriesEnabled(WobWindowOutline(frame), item);
}

WORD ItemWord(HWND frame, HITEM item, WORD attrType) {
  WobOutlineScope in(WobWindowOutline(frame));
  return AttrGetChoiceOrDefault(item, attrType);
}

// Placing the status bar and taking its strip off the tool bar's room both use this height, so the
// two stay in step.
int StatusHeight() { return GetSystemMetrics(SM_CYMENU) + 1; }

// Tests the window's own style bit; IsWindowVisible would also answer FALSE while the frame is
// still hidden, and a layout done then would leave no room for the bars.
BOOL IsShown(HWND hwnd) { return hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE); }

}  // namespace

// The first item type decides whenever it is present, even when its value is No; the second is
// read only in its absence. With neither, accessories are off.
BOOL WobAccessoriesEnabled(HOUTLINE outline, HITEM item) {
  WobOutlineScope in(outline);
  if (OutlFindChild(item, ITYP_AccesoriesEnabledYes, FALSE))
    return AttrGetChoiceOrDefault(item, ITYP_AccesoriesEnabledYes) == kYes;
  if (OutlFindChild(item, ITYP_AccesoriesEnabledNo, FALSE))
    return AttrGetChoiceOrDefault(item, ITYP_AccesoriesEnabledNo) == kYes;
  return FALSE;
}

void WobApplyToolBarSide(HWND toolBar) {
  HITEM item = WobWindowItem(toolBar);
  if (!item) return;
  static const WORD kBits[4] = {WFF_DOCKTOP, WFF_DOCKLEFT, WFF_DOCKBOTTOM, WFF_DOCKRIGHT};
  WORD side = ItemWord(toolBar, item, ITYP_FormToolBarSide);
  // kBits is indexed by the Location? values, so its order must follow that enum. A stored value
  // above 3 docks at the top.
  WobSetToolBarSide(toolBar, kBits[side <= kSideRight ? side : (WORD)kSideTop]);
}

HWND WobCreateFormToolBar(HWND frame) {
  HITEM item = ToolBarItem(frame);
  if (!item) return 0;
  HWND bar = WobCreateItemWindow(WobWindowOutline(frame), item, frame, WobIsRunMode(frame), nullptr);
  // kWobNoWindow is not null, so it is turned into 0 here and callers need only a null test.
  if (!bar || bar == kWobNoWindow) return 0;
  WobApplyToolBarSide(bar);
  return bar;
}

HWND WobCreateStatusBar(HWND frame, WORD flags) {
  if (!FedRegisterStatusBarClass(FedInstance(), "Fdx:StatusBar")) return 0;
  // The bar starts hidden and without size; WobShowAccessories and the layout do the rest. The
  // pointer to flags is good only during this call, so the value has to be taken while the window
  // is being created.
  HWND bar = CreateWindow("Fdx:StatusBar", "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                          (HMENU)(uintptr_t)kIdStatusBar, FedInstance(), &flags);
  if (bar) SendMessage(bar, WM_SETFONT, (WPARAM)GetStockObject(ANSI_VAR_FONT), 0);
  return bar;
}

// Accessories that are off hide both bars whatever their own attributes say. No room is given or
// taken here: a layout has to follow.
void WobShowAccessories(HWND frame) {
  BOOL enabled = Enabled(frame);
  if (HWND bar = GetDlgItem(frame, kIdToolBar)) {
    HITEM item = WobWindowItem(bar);
    BOOL show = enabled && item && ItemWord(frame, item, ITYP_FormToolBarVisible) == kYes;
    ShowWindow(bar, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  if (HWND status = GetDlgItem(frame, kIdStatusBar)) {
    BOOL show = enabled && ItemWord(frame, WobWindowItem(frame), ITYP_StatusBarVisible) == kYes;
    ShowWindow(status, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
}

// side is a WFF_DOCK flag, not a Location? value. It picks the axis for the conversion, as
// thickness is a width at the left or right and a height otherwise. A missing, zero or negative
// size falls back to three menu heights.
int WobToolBarThickness(HOUTLINE outline, HITEM toolBarItem, WORD side, SIZE charSize) {
  LONG units = 0;
  int pixels = 0;
  if (toolBarItem && AttrCacheGetLong(outline, toolBarItem, ITYP_FormToolBarSize, ATAG_COORD, &units))
    pixels = WobUnitsToPixels(units, charSize, !(side & (WFF_DOCKLEFT | WFF_DOCKRIGHT)));
  return pixels > 0 ? pixels : 3 * GetSystemMetrics(SM_CYMENU);
}

int WobLayoutToolBar(HWND toolBar, RECT* rect, HWND frame) {
  if (!toolBar) {
    HWND status = GetDlgItem(frame, kIdStatusBar);
    return IsShown(status) ? StatusHeight() : 0;
  }
  // rect is left unwritten here, as it is without a tool bar, so the caller must have set it
  // beforehand.
  if (IsIconic(frame)) return 0;
  RECT client;
  GetClientRect(frame, &client);
  int width = client.right, height = client.bottom;
  if (IsShown(GetDlgItem(frame, kIdStatusBar))) height -= StatusHeight();
  WORD side = WobGetToolBarSide(toolBar);
  SIZE b;
  WobGetBorderSize(toolBar, &b);
  int t = WobToolBarThickness(WobWindowOutline(toolBar), WobWindowItem(toolBar), side, WobFormCharSize(toolBar));
  // The three outer edges are pushed out by the border size, leaving the border that faces the
  // pane. In a 400 by 300 client with a status bar of 20, a border of 1 and a thickness of 60, a
  // left bar gets {-1, -1, 60, 281}.
  if (side & WFF_DOCKLEFT) *rect = {-b.cx, -b.cy, t, height + b.cy};
  else if (side & WFF_DOCKRIGHT) *rect = {width - b.cx - t, -b.cy, width + b.cx, height + b.cy};
  else if (side & WFF_DOCKBOTTOM) *rect = {-b.cx, height - b.cy - t, width + b.cx, height + b.cy};
  else *rect = {-b.cx, -b.cy, width + b.cx, t};
  WobSetWindowPos(toolBar, 0, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  SWP_NOZORDER | SWP_NOACTIVATE);
  return t;
}

void WobLayoutClientPane(HWND pane, const RECT* toolBarRect, const RECT* statusRect) {
  HWND frame = GetParent(pane);
  RECT rc;
  GetClientRect(frame, &rc);
  // The status bar comes first: a tool bar docked at the bottom lies above it and must have the
  // last word on rc.bottom. A null rectangle leaves that bar out of account.
  if (statusRect && IsShown(GetDlgItem(frame, kIdStatusBar))) rc.bottom = statusRect->top;
  HWND bar = GetDlgItem(frame, kIdToolBar);
  if (toolBarRect && IsShown(bar)) {
    WORD side = WobGetToolBarSide(bar);
    if (side & WFF_DOCKLEFT) rc.left = toolBarRect->right;
    else if (side & WFF_DOCKRIGHT) rc.right = toolBarRect->left;
    else if (side & WFF_DOCKBOTTOM) rc.bottom = toolBarRect->top;
    else rc.top = toolBarRect->bottom;
  }
  // With a left bar ending at 60 and a border of 1, the pane starts at 59 and overlaps the bar's
  // edge; HWND_BOTTOM keeps it beneath the bars.
  InflateRect(&rc, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  WobSetWindowPos(pane, HWND_BOTTOM, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOACTIVATE);
}

void WobLayoutFrameChildren(HWND frame) {
  if (IsIconic(frame)) return;
  RECT client;
  GetClientRect(frame, &client);
  HWND status = GetDlgItem(frame, kIdStatusBar);
  HWND bar = GetDlgItem(frame, kIdToolBar);
  HWND pane = GetDlgItem(frame, kIdClientPane);
  // Without a status bar this is an empty strip at the bottom edge, which costs the pane nothing.
  RECT statusRect = {0, client.bottom, client.right, client.bottom};
  RECT barRect = {};
  WobBeginDefer();
  if (status) {
    statusRect = {0, client.bottom - StatusHeight(), client.right, client.bottom};
    WobSetWindowPos(status, 0, 0, statusRect.top, client.right, StatusHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The tool bar goes before the pane, which reads the rectangle filled in here.
  if (bar) WobLayoutToolBar(bar, &barRect, frame);
  if (pane) WobLayoutClientPane(pane, &barRect, &statusRect);
  WobEndDefer();
}

void WobUpdateFrameChildren(HWND frame) {
  for (WORD id : {kIdToolBar, kIdClientPane, kIdStatusBar})
    if (HWND w = GetDlgItem(frame, id)) UpdateWindow(w);
}

BOOL WobFrameHook(HWND frame, WORD code) {
  if (code == 1) {
    // A frame not made from an item has no accessories to make.
    if (!WobWindowItem(frame) || (!Enabled(frame) && WobIsRunMode(frame))) return TRUE;
    // A window item with no tool bar child also ends here, and the hook answers FALSE.
    if (!WobCreateFormToolBar(frame)) return FALSE;
    if (!WobIsMdiChild(frame)) {
      HITEM item = WobWindowItem(frame);
      WORD flags = 2;
      // Dialog boxes go without the key indicators.
      if (!item || OutlItemType(item) != ITYP_DialogBox) flags |= 1;
      if (!WobCreateStatusBar(frame, flags)) return FALSE;
    }
    WobShowAccessories(frame);
    return TRUE;
  }
  if (code == 2) {
    // Laid out here, the MDI client is not sized over the tool bar by the frame's default.
    if (GetDlgItem(frame, kIdClientPane)) WobLayoutFrameChildren(frame);
    return TRUE;
  }
  return FALSE;
}

BOOL WobApplyAccessoryAttributes(HWND frame) {
  if (!WobIsMdiOrAccFrame(frame)) return FALSE;
  WobShowAccessories(frame);
  HWND bar = GetDlgItem(frame, kIdToolBar);
  // The old side is read before the attribute is applied, so that the test below can tell whether
  // it changed.
  WORD before = bar ? WobGetToolBarSide(bar) : 0;
  if (bar) WobApplyToolBarSide(bar);
  WobLayoutFrameChildren(frame);
  if (bar && WobGetToolBarSide(bar) != before) {
    // SWP_FRAMECHANGED has the non-client area worked out again, although this call neither moves
    // nor sizes the bar.
    SetWindowPos(bar, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(bar, nullptr, TRUE);
  }
  return TRUE;
}

BOOL WobMenuStatusText(HWND hwnd, UINT itemId, UINT flags) {
  HWND status = GetDlgItem(hwnd, kIdStatusBar);
  if (!status) return FALSE;
  const char* text = nullptr;
  // Flags of 0xFFFF come when the menu closes, and clear the text. The limit applies to plain
  // items only: 0x7EFF is looked up and 0x7F00 is not, while a popup passes whatever its value,
  // except 0.
  if (itemId && flags != 0xFFFF && ((flags & MF_POPUP) || itemId < 0x7F00)) text = MnuGetStatusText(hwnd, itemId, flags);
  SetWindowText(status, text ? text : "");
  return TRUE;
}
