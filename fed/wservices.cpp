// Window services of engine objects: showing and enabling (table columns through their table's
// messages), nested deferred-position batches, rectangles in the parent, rescaling under a new
// font size, scrolling forms, the MDI client, repainting what lies under an object, and the
// helpers (message flushing, first tab stop, button check states). Owns the deferred batch.
// Form scroll bars count in character cells of the form's font.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fed/designer.h"
#include "fed/paint.h"
#include "fed/realize.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"

namespace {

// Handle of the open batch. It is 0 when no batch is open, but also when opening or extending one
// failed, and WobSetWindowPos then positions windows directly.
HDWP g_defer;
// Number of WobBeginDefer calls not yet matched. Only the outermost pair opens and carries out the
// batch, so a nested WobRescaleObject joins the batch of its caller.
int g_deferDepth;

// Engine messages of table columns and graphic objects.
enum : UINT {
  kColGetState = 1073, kColSetState = 1074, kLineGetEnds = 1033, kFrameGetRect = 1037,
  kLineSetEnds = 1032, kFrameSetRect = 1036, kPictGetPalette = 1577, kOptGetStyle = 1606,
};

// Goes through form units, so a length keeps its size in characters. With characters 8 pixels
// wide, 80 pixels are 10 characters or 1000 units; at 10 pixels per character they become 100
// pixels.
int Rescale(int v, SIZE from, SIZE to, BOOL vertical) {
  return WobUnitsToPixels(WobPixelsToUnits(v, from, vertical), to, vertical);
}

}  // namespace

// ---- show, enable, position ------------------------------------------------------------------

BOOL WobShowWindow(HWND hwnd, int cmd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  if (GetFocus() == hwnd) SetFocus(0);
  WORD type = WobGetObjType(hwnd);
  // The drop-down list can be a window outside its combo box, so it is closed before the combo box
  // is hidden.
  if (type == kObjComboBox && cmd == SW_HIDE) SendMessage(hwnd, CB_SHOWDROPDOWN, 0, 0);
  if (type == kObjColumn) {
    // The low word names the column and the high word selects the state: 1 for shown, 2 for
    // enabled. The old state is read before the new one is set, because the result is the earlier
    // visibility, as with ShowWindow.
    BOOL old = (BOOL)SendMessage(GetParent(hwnd), kColGetState, 0, MAKELPARAM(hwnd, 1));
    SendMessage(GetParent(hwnd), kColSetState, cmd != SW_HIDE, MAKELPARAM(hwnd, 1));
    return old;
  }
  return ShowWindow(hwnd, cmd);
}

void WobEnableWindow(HWND hwnd, BOOL fEnable) {
  if (WobGetObjType(hwnd) == kObjColumn) SendMessage(GetParent(hwnd), kColSetState, fEnable, MAKELPARAM(hwnd, 2));
  else EnableWindow(hwnd, fEnable);
}

BOOL WobIsWindowEnabled(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  if (WobGetObjType(hwnd) == kObjColumn) return (BOOL)SendMessage(GetParent(hwnd), kColGetState, 0, MAKELPARAM(hwnd, 2));
  return IsWindowEnabled(hwnd);
}

HANDLE WobBeginDefer() {
  // 20 is only the initial capacity; the system enlarges the batch when more windows are added.
  if (!g_deferDepth) g_defer = BeginDeferWindowPos(20);
  g_deferDepth++;
  return g_defer;
}

void WobEndDefer() {
  // An end without a begin is ignored. A negative depth would make the next WobBeginDefer skip
  // opening a batch.
  if (g_deferDepth <= 0) return;
  if (--g_deferDepth == 0) {
    if (g_defer) EndDeferWindowPos(g_defer);
    g_defer = 0;
  }
}

void WobSetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (g_deferDepth && g_defer) {
    // The call may return a different handle, and only the newest one is valid, so it replaces
    // g_defer each time.
    g_defer = DeferWindowPos(g_defer, hwnd, after, x, y, cx, cy, flags);
    if (!g_defer) SetWindowPos(hwnd, after, x, y, cx, cy, flags);   // the rest go directly
  } else {
    SetWindowPos(hwnd, after, x, y, cx, cy, flags);
  }
  if (!(flags & SWP_NOZORDER) && WobGetObjType(hwnd) == kObjPicture) {
    WORD owned = 0;
    HPALETTE pal = (HPALETTE)SendMessage(hwnd, kPictGetPalette, 0, (LPARAM)&owned);
    // The picture reports through owned whether the palette must be deleted here. Afterwards pal
    // is only tested for being non-zero and no longer used as a handle.
    if (pal && owned) DeleteObject(pal);
    if (pal) FedPaletteNotify(hwnd, 3);
  }
}

BOOL WobGetRectInParent(HWND hwnd, RECT* rc) {
  GetWindowRect(hwnd, rc);
  HWND parent = GetParent(hwnd);
  // For a window that is not a child the result is FALSE and rc stays in screen coordinates.
  if (!parent || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
  MapWindowPoints(0, parent, (POINT*)rc, 2);
  if (WobGetObjType(hwnd) == kObjComboBox && !WobIsRunMode(hwnd)) rc->bottom += WobComboListHeight(hwnd);
  return TRUE;
}

// Lines, frames and pictures are asked for their own rectangle first, and the window rectangle
// serves when they answer 0. For a line, left and top are the begin point and right and bottom the
// end point, which is how FedWriteItemGeometry stores them.
BOOL WobGetObjectRect(HWND hwnd, RECT* rc) {
  WORD type = WobGetObjType(hwnd);
  if (type == kObjLine) return SendMessage(hwnd, kLineGetEnds, 0, (LPARAM)rc) != 0 || WobGetRectInParent(hwnd, rc);
  if (type == kObjFrame || type == kObjPicture)
    return SendMessage(hwnd, kFrameGetRect, 0, (LPARAM)rc) != 0 || WobGetRectInParent(hwnd, rc);
  return WobGetRectInParent(hwnd, rc);
}

void WobMapPoint(HWND from, HWND to, POINT* pt) { MapWindowPoints(from, to, pt, 1); }

BOOL WobInvalidate(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Sends WM_SIZE with the present client size, so the window lays itself out again although nothing
// was resized. A minimized window is left alone.
void WobResendSize(HWND hwnd) {
  if (IsIconic(hwnd)) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  SendMessage(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

int WobComboListHeight(HWND combo) {
  HWND list = WobGetComboList(combo);
  // A list that is a child of the combo box already lies inside its rectangle, so it adds no
  // height.
  if (!list || GetParent(list) == combo) return 0;
  RECT rc;
  GetWindowRect(list, &rc);
  return rc.bottom - rc.top - GetSystemMetrics(SM_CYBORDER);
}

// Scales an object and, for a holder of the form class, its children first by recursion. Holders
// scale their outer size in place; other objects scale position and size.
void WobRescaleObject(HWND hwnd, SIZE from, SIZE to) {
  WORD type = WobGetObjType(hwnd);
  if (type == kObjForm || type == kObjTable || type == kObjDialog || type == kObjToolBar) {
    if (WobIsFormClass(hwnd)) {
      WobBeginDefer();
      for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!WobIsHandleClass(c) && !WobIsComboListClass(c)) WobRescaleObject(c, from, to);
      WobEndDefer();
    }
    RECT rc;
    if (type == kObjToolBar) {
      WobGetRectInParent(hwnd, &rc);
      WORD side = WobGetToolBarSide(hwnd);
      // The docked edge stays fixed and only the thickness changes. A bar docked right from x 500
      // to 600 goes, between character widths of 8 and 10 pixels, to a thickness of 125, so its
      // left edge moves to 475.
      if (side == WFF_DOCKLEFT) rc.right = rc.left + Rescale(rc.right - rc.left, from, to, FALSE);
      else if (side == WFF_DOCKRIGHT) rc.left = rc.right - Rescale(rc.right - rc.left, from, to, FALSE);
      else if (side == WFF_DOCKBOTTOM) rc.top = rc.bottom - Rescale(rc.bottom - rc.top, from, to, TRUE);
      else rc.bottom = rc.top + Rescale(rc.bottom - rc.top, from, to, TRUE);
      SetWindowPos(hwnd, 0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOACTIVATE | SWP_NOZORDER);
      return;
    }
    // A client pane fills its frame, so the frame is the window that gets the new size.
    HWND w = WobIsClientPane(hwnd) ? GetParent(hwnd) : hwnd;
    GetWindowRect(w, &rc);
    SetWindowPos(w, 0, 0, 0, Rescale(rc.right - rc.left, from, to, FALSE), Rescale(rc.bottom - rc.top, from, to, TRUE),
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    return;
  }
  RECT rc;
  WobGetObjectRect(hwnd, &rc);
  POINT origin = {0, 0};
  // Positions are scaled unscrolled and scrolled back afterwards. With an origin of 40, an object
  // seen at 40 is really at 80; from width 8 to 10 that becomes 100, shown at 60. Scaling the
  // visible 40 directly would give 50.
  WobGetScrollOrigin(GetParent(hwnd), 1, &origin);
  OffsetRect(&rc, origin.x, origin.y);
  int left = Rescale(rc.left, from, to, FALSE), top = Rescale(rc.top, from, to, TRUE);
  int width = Rescale(rc.right - rc.left, from, to, FALSE), height = Rescale(rc.bottom - rc.top, from, to, TRUE);
  left -= origin.x;
  top -= origin.y;
  if (type == kObjComboBox) SendMessage(hwnd, CB_SHOWDROPDOWN, 0, 0);
  RECT to2 = {left, top, left + width, top + height};
  // Lines and frames take their new geometry by message, outside the deferred batch. The remaining
  // kinds, pictures among them, go through WobSetWindowPos and join it.
  if (type == kObjLine) SendMessage(hwnd, kLineSetEnds, 1, (LPARAM)&to2);
  else if (type == kObjFrame) SendMessage(hwnd, kFrameSetRect, 1, (LPARAM)&to2);
  else WobSetWindowPos(hwnd, 0, left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Showing a popup over the area and destroying it at once makes the system repaint whatever it
// covered, in windows of other programs too. It is shown without activation, so the active window
// does not change.
void WobFlashPopup(const RECT* rc) {
  HWND w = CreateWindow("Fdx:FedHack", "", WS_POPUP, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top,
                        0, 0, FedInstance(), nullptr);
  if (!w) return;
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
  DestroyWindow(w);
}

void WobRepaintArea(HWND hwnd) {
  if (!hwnd) {
    RECT rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    WobFlashPopup(&rc);
    return;
  }
  RECT rc;
  // A graphic object needs its parent's area redrawn, so only that is invalidated and the painting
  // comes with the parent's next WM_PAINT.
  if (WobIsGraphicObject(hwnd)) {
    WobGetObjectRect(hwnd, &rc);
    InvalidateRect(GetParent(hwnd), &rc, TRUE);
    return;
  }
  GetWindowRect(hwnd, &rc);
  WobFlashPopup(&rc);
}

// ---- scrolling ---------------------------------------------------------------------------

BOOL WobGetScrollOrigin(HWND form, int kind, POINT* origin) {
  // Cleared before the first return, so callers may use the origin without looking at the result.
  origin->x = origin->y = 0;
  if (kind != 1 || !form) return FALSE;
  DWORD style = (DWORD)GetWindowLong(form, GWL_STYLE);
  if (!(style & (WS_HSCROLL | WS_VSCROLL))) return TRUE;
  SIZE cs = WobFormCharSize(form);
  // The position counts cells, so position 3 with characters 8 pixels wide is an origin of 24
  // pixels.
  if (style & WS_HSCROLL) origin->x = GetScrollPos(form, SB_HORZ) * cs.cx;
  if (style & WS_VSCROLL) origin->y = GetScrollPos(form, SB_VERT) * cs.cy;
  return TRUE;
}

void WobGetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
  *minimum = *maximum = 0;
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  // Without the scroll bar both limits stay 0, which leaves WobScrollForm no room to move.
  if (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) GetScrollRange(hwnd, bar, minimum, maximum);
}

int WobScrollForm(HWND hwnd, BOOL fCheckType, const RECT* clip, int bar, int code, int amount, int unit) {
  int lo, hi;
  WobGetScrollRange(hwnd, bar ? SB_VERT : SB_HORZ, &lo, &hi);
  // A unit of 0 has to be refused here because the page size below is divided by it.
  if (hi == 32767 || unit <= 0) return 0;
  RECT client;
  GetClientRect(hwnd, &client);
  int page = (bar ? client.bottom : client.right) / unit;
  // Bit 0x4000 of the code suppresses the immediate repaints; the remaining bits choose the
  // movement.
  BOOL quiet = (code & 0x4000) != 0;
  int pos = GetScrollPos(hwnd, bar ? SB_VERT : SB_HORZ);
  int change;
  switch (code & 0x3FFF) {
    case 0: change = -1; break;
    case 1: change = 1; break;
    case 2: change = -page; break;
    case 3: change = page; break;
    // Here amount is the wanted position, so it is turned into a distance. Codes 50 and 51 take it
    // as a distance already.
    case 4: change = amount - pos; break;
    // Larger than needed on purpose of reaching the end; the limits below cut it to the real
    // distance.
    case 6: change = -30000; break;
    case 7: change = 30000; break;
    case 50: change = -amount; break;
    case 51: change = amount; break;
    default: return 0;
  }
  // Keeps the new position within the range. At position 18 of 0 to 20, a page of 5 is cut to a
  // change of 2, and that is what the caller gets back.
  change = std::max(change, lo - pos);
  change = std::min(change, hi - pos);
  if (!change) return 0;
  if (!quiet) UpdateWindow(hwnd);
  SetScrollPos(hwnd, bar ? SB_VERT : SB_HORZ, pos + change, TRUE);
  // The contents move against the scroll position: a change of 2 with a unit of 16 moves them 32
  // pixels up or left.
  int dx = bar ? 0 : -unit * change, dy = bar ? -unit * change : 0;
  if (fCheckType && WobGetObjType(hwnd) == kObjForm && !WobIsRunMode(hwnd)) {
    // The designer's 6-pixel strips along the scrolled axis stay put and are repainted.
    RECT inner = client, a = client, b = client;
    if (bar) {
      inner.top += 6, inner.bottom -= 6, a.bottom = a.top + 6, b.top = b.bottom - 6;
    } else {
      inner.left += 6, inner.right -= 6, a.right = a.left + 6, b.left = b.right - 6;
    }
    ScrollWindow(hwnd, dx, dy, nullptr, &inner);
    for (RECT* r : {&a, &b}) {
      InvalidateRect(hwnd, r, TRUE);
      if (!quiet) UpdateWindow(hwnd);
    }
  } else {
    // The caller's clip rectangle counts only in this branch; the designer's branch clips to its
    // own inner rectangle.
    ScrollWindow(hwnd, dx, dy, nullptr, clip);
  }
  if (!quiet) UpdateWindow(hwnd);
  return change;
}

int WobScrollByKey(HWND form, BOOL fCheckType, BOOL fForward, SIZE cs) {
  if (WobGetObjType(form) == kObjDialog) return 0;
  BOOL ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  // Shift scrolls by one cell and its absence by a page, while Ctrl switches from the vertical to
  // the horizontal bar and to the character width as unit.
  int code = shift ? (fForward ? 1 : 0) : (fForward ? 3 : 2);
  return WobScrollForm(form, fCheckType, nullptr, ctrl ? 0 : 1, code, 0, ctrl ? cs.cx : cs.cy);
}

void FedRevealFocus(HWND control) {
  HWND form = GetParent(control);
  if (!form) return;
  RECT rc;
  WobGetObjectRect(control, &rc);
  FedRevealRect(form, rc.left, rc.top, rc.right, rc.bottom, WobFormCharSize(form), 0x30);
}

// ---- MDI client ------------------------------------------------------------------------------

HWND WobCreateMdiClient(HWND frame) {
  CLIENTCREATESTRUCT ccs = {0, kIdFirstMdiChild};
  HWND client = CreateWindow("Fdx:MDIClient", "",
                             WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                 MDIS_ALLCHILDSTYLES,
                             0, 0, 0, 0, frame, (HMENU)kIdClientPane, FedInstance(), &ccs);
  if (client) ShowWindow(client, SW_SHOW);
  // Only the client of a design-mode frame is subclassed for the designer.
  if (client && !WobIsRunMode(frame)) FedSubclassMdiClient(client);
  return client;
}

// While an MDI child is maximized, its system menu icon sits at the left end of the frame's menu
// bar. A double click there closes the child; TRUE means the click was used.
BOOL WobMdiMenuIconDblClick(HWND frame, HWND client, int hitCode, POINT pt) {
  if (hitCode != HTMENU || !client) return FALSE;
  HWND child = (HWND)SendMessage(client, WM_MDIGETACTIVE, 0, 0);
  if (!child || !IsZoomed(child)) return FALSE;
  RECT rc;
  GetWindowRect(frame, &rc);
  // Builds the icon's rectangle in screen coordinates, so pt must be in them too. A frame at 100,
  // 50 with a border of 4 and a caption of 20 puts the icon's corner at 104, 74.
  int top = rc.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int left = rc.left + GetSystemMetrics(SM_CXFRAME);
  RECT icon = {left, top, left + GetSystemMetrics(SM_CXSIZE) / 2, top + GetSystemMetrics(SM_CYMENU)};
  if (!PtInRect(&icon, pt)) return FALSE;
  SendMessage(child, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

// ---- helpers -----------------------------------------------------------------------------

BOOL WobFlushMessages(HWND hwnd, UINT first, UINT last) {
  if (hwnd) ValidateRect(hwnd, nullptr);
  MSG msg;
  BOOL found = FALSE;
  int removed = 0;
  while ((found = PeekMessage(&msg, hwnd, first, last, PM_REMOVE | PM_NOYIELD))) {
    // Removing WM_PAINT from the queue does not clear the update region, so it would be found
    // again and again. Stopping here, or at the cap of 1000, returns TRUE; an emptied queue
    // returns FALSE.
    if (msg.message == WM_PAINT) break;
    if (++removed > 1000) break;
  }
  return found;
}

HWND WobFirstTabStop(HWND container) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    DWORD s = (DWORD)GetWindowLong(c, GWL_STYLE);
    // Tests the child's own visible bit, so a tab stop is found even while the container is still
    // hidden.
    if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED)) return c;
  }
  return 0;
}

BOOL WobSetButtonCheck(HWND button, int state) {
  WORD type = WobGetObjType(button);
  BOOL radio = type == kObjRadio, check = type == kObjCheck;
  if (type == kObjOption) {
    // Style value 2 in the low four bits is the check kind that WobComputeWindowSpec sets; an
    // option button of any other style is treated as a radio button.
    check = (SendMessage(button, kOptGetStyle, 0, 0) & 0x0F) == 2;
    radio = !check;
  }
  int current = (int)SendMessage(button, BM_GETCHECK, 0, 0);
  if (radio) {
    // A radio button is not cleared directly, only by checking another one of its group.
    if (state == 0 || current) return FALSE;
    HWND first = button;
    while (first && !(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) first = GetWindow(first, GW_HWNDPREV);
    // Without a group start at or before the button, nothing is changed.
    if (!first) return FALSE;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
      // The next window with WS_GROUP starts another group, so the walk ends before it.
      if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
      SendMessage(w, BM_SETCHECK, w == button, 0);
    }
    return TRUE;
  }
  if (check) {
    // State -1 toggles: a checked button gets 0, an unchecked one 1.
    if (state == -1) state = !current;
    if (state == current) return FALSE;
    SendMessage(button, BM_SETCHECK, state, 0);
    return TRUE;
  }
  return TRUE;
}

BOOL WobInstanceHasWindows() {
  struct Find { HINSTANCE instance; BOOL found; } f = {FedInstance(), FALSE};
  EnumWindows([](HWND hwnd, LPARAM l) -> BOOL {
    Find* p = (Find*)l;
    if ((HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE) == p->instance && WobIsEngineWindow(hwnd)) {
      p->found = TRUE;
      // Returning FALSE ends the enumeration at the first match; the answer travels in the
      // structure.
      return FALSE;
    }
    return TRUE;
  }, (LPARAM)&f);
  return f.found;
}

int WobCustomClassName(char* buffer, WORD number, const char* className) {
  // Number 26 and class "Grid" give "FdxCC:1aGrid". The buffer must hold the 6-character prefix,
  // up to 4 hex digits, the class name and the terminator; the result is the length without the
  // terminator.
  return sprintf(buffer, "%s:%x%s", "FdxCC:", number, className);
}
