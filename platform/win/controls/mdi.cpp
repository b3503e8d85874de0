// Multiple-document interface: the "mdiclient" window (children made and ended by WM_MDICREATE /
// WM_MDIDESTROY, activation, next, maximise and restore, tile, cascade, icon arrangement, the
// active-child query and WM_MDISETMENU), the frame's and the children's default procedures
// (DefFrameProc, DefMDIChildProc), TranslateMDISysAccel and the Window menu list (the children's
// titles numbered "&1 ..." after a separator). Owns the client state: its children in creation
// order, the active one, the frame's own title and the Window menu.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/controls/ctlint.h"
#include "platform/win/menu/menu.h"

namespace {

constexpr UINT kSeparatorId = 0xFFFE;  // our id for the separator before the list

// Nearly every call out of here (ShowWindow, SendMessage, SetFocus) can run window procedures that
// destroy the client window and so drop this state. Code that goes on after such a call fetches
// the pointer again with ClientOf and stops on null.
struct Client {
  HWND frame = 0;
  HMENU windowMenu = 0;
  UINT idFirst = 0;
  std::vector<HWND> children;  // creation order: child i has id idFirst + i
  HWND active = 0;
  std::string frameTitle;
  size_t listed = 0;  // entries now on the Window menu
  bool separator = false;
  // A maximised child puts its system menu at the left of the frame's bar and a restore
  // button at its right; barMenu and barChild tell where they are now.
  HMENU barMenu = 0;
  HWND barChild = 0;
  // Made on the first maximise, shared by later ones and deleted in WM_NCDESTROY; the menu bar
  // refers to them and does not own them.
  HBITMAP hbmSys = 0, hbmRestore = 0;
  // The scroll bars the client was made with: they show only while a child reaches outside
  // the client area (SetScrollRange with an empty range takes a bar away).
  bool hscroll = false, vscroll = false;
  bool scrolling = false;   // ranges being set: the size changes that follow are not looked at
};

// One line of a client scroll bar, in pixels.
constexpr int kScrollLine = 8;

// The two small pictures of the bar: the child's system-menu box and the restore button.
HBITMAP MakeBarBitmap(bool restore) {
  int cx = GetSystemMetrics(SM_CXSIZE), cy = GetSystemMetrics(SM_CYSIZE);
  if (cx <= 0) cx = 18;
  if (cy <= 0) cy = 18;
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  ReleaseDC(0, screen);
  if (!mem || !bm) {
    if (mem) DeleteDC(mem);
    if (bm) DeleteObject(bm);
    // A zero here makes SyncBarButtons leave the bar without the child's buttons.
    return 0;
  }
  // The bitmap has to be out of the DC again before it is returned, since one selected into a DC
  // cannot be put to use elsewhere.
  HGDIOBJ old = SelectObject(mem, bm);
  RECT rc = {0, 0, cx, cy};
  FillRect(mem, &rc, UserGetSysColorBrush(restore ? COLOR_BTNFACE : COLOR_MENU));
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  if (restore) {
    FrameRect(mem, &rc, black);
    HGDIOBJ ob = SelectObject(mem, black);
    HGDIOBJ op = SelectObject(mem, GetStockObject(BLACK_PEN));
    int mx = cx / 2;
    // Two triangles around the middle: for an 18 by 18 picture the upper one is (6,7), (12,7),
    // (9,4) and the lower one (6,10), (12,10), (9,13).
    POINT up[3] = {{mx - 3, cy / 2 - 2}, {mx + 3, cy / 2 - 2}, {mx, cy / 2 - 5}};
    POINT dn[3] = {{mx - 3, cy / 2 + 1}, {mx + 3, cy / 2 + 1}, {mx, cy / 2 + 4}};
    Polygon(mem, up, 3);
    Polygon(mem, dn, 3);
    SelectObject(mem, ob);
    SelectObject(mem, op);
  } else {
    // The white bar lies one pixel inside the black box: at 18 by 18 the bar is {3, 8, 15, 11} and
    // the box {2, 7, 16, 12}.
    RECT bar = {3, cy / 2 - 1, cx - 3, cy / 2 + 2};
    RECT box = {2, cy / 2 - 2, cx - 2, cy / 2 + 3};
    FrameRect(mem, &box, black);
    FillRect(mem, &bar, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return bm;
}

// Client state by window handle, made in WM_NCCREATE and dropped in WM_NCDESTROY. Outside that
// span ClientOf has nothing to give, which is why callers test for null.
CtlStateTable<Client> g_clients;

Client* ClientOf(HWND hwndClient) { return g_clients.Get(hwndClient); }

// Drops handles whose windows are gone. The menu and the children's ids stay as they were, so a
// caller that changes the set of children also runs Renumber and RefreshMenu.
void Prune(Client* c) {
  c->children.erase(
      std::remove_if(c->children.begin(), c->children.end(), [](HWND h) { return !IsWindow(h); }),
      c->children.end());
  if (c->active && !IsWindow(c->active)) c->active = 0;
}

// A title longer than 255 characters is cut to fit the buffer.
std::string Text(HWND h) {
  char buf[256];
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

// Takes the list (and the separator before it, the last item once the list is gone) off a menu.
void TakeList(Client* c, HMENU m) {
  // The entries carry the ids idFirst to idFirst + listed - 1 whatever children exist by now, so
  // the count from the last fill is what finds them.
  for (size_t i = 0; i < c->listed; i++) DeleteMenu(m, c->idFirst + (UINT)i, MF_BYCOMMAND);
  int n = GetMenuItemCount(m);
  // The separator goes by position, and the check that the last item is one keeps an ordinary item
  // at the end of the menu from being deleted instead.
  if (c->separator && n > 0 && (GetMenuState(m, n - 1, MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(m, n - 1, MF_BYPOSITION);
  c->listed = 0;
  c->separator = false;
}

// Builds the list anew each time instead of patching it, so titles, order and the check mark come
// from the present children. A missing or destroyed Window menu is passed over.
void RefreshMenu(HWND hwndClient, Client* c) {
  if (!c->windowMenu || !IsMenu(c->windowMenu)) return;
  TakeList(c, c->windowMenu);
  Prune(c);
  if (!c->children.empty()) {
    AppendMenu(c->windowMenu, MF_SEPARATOR, kSeparatorId, nullptr);
    c->separator = true;
  }
  // The list stops at nine so that each mnemonic is one digit. With idFirst 100 the third child
  // shows as "&3 Title" with id 102, which DefFrameProc turns back into children[2].
  for (size_t i = 0; i < c->children.size() && i < 9; i++) {
    std::string s = "&" + std::to_string(i + 1) + " " + Text(c->children[i]);
    AppendMenu(c->windowMenu, MF_STRING | (c->children[i] == c->active ? (UINT)MF_CHECKED : 0u),
               c->idFirst + (UINT)i, s.c_str());
    c->listed++;
  }
  (void)hwndClient;
}

// Closes the gap a removed child leaves: with ids 100, 101, 102, ending 101 turns 102 into 101.
// Create relies on this when it gives the next child idFirst + children.size().
void Renumber(Client* c) {
  for (size_t i = 0; i < c->children.size(); i++)
    SetWindowWord(c->children[i], GWW_ID, (WORD)(c->idFirst + i));
}

// The child's system menu as it shows on the frame's bar: a plain popup with the same items, so
// that a choice reaches the frame as WM_COMMAND and DefFrameProc hands it to the child (the
// frame's own system commands stay the frame's).
HMENU CopyOfSystemMenu(HWND child) {
  HMENU sys = GetSystemMenu(child, FALSE);
  int n = sys ? GetMenuItemCount(sys) : -1;
  // Covers both a child without a system menu and an empty one; the caller then puts no buttons on
  // the bar.
  if (n <= 0) return 0;
  HMENU copy = CreatePopupMenu();
  if (!copy) return 0;
  for (int i = 0; i < n; i++) {
    UINT st = GetMenuState(sys, i, MF_BYPOSITION);
    if (st & MF_SEPARATOR) {
      AppendMenu(copy, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    char text[64] = "";
    GetMenuString(sys, i, text, sizeof text, MF_BYPOSITION);
    // The item keeps its system command id, which is how DefFrameProc recognises the choice, and
    // its grayed or disabled state. The caller owns the copy until a menu takes it in.
    AppendMenu(copy, MF_STRING | (st & (MF_GRAYED | MF_DISABLED)), GetMenuItemID(sys, i), text);
  }
  return copy;
}

// A maximised child's place: its frame and caption just outside the client window.
RECT MaximizedRect(HWND client, HWND child) {
  RECT rc;
  GetClientRect(client, &rc);
  // The client area is grown by the child's frame and caption, so left and top turn negative. With
  // a 4-pixel frame and a 20-pixel caption, a 400 by 300 client gives {-4, -24, 404, 304}.
  AdjustWindowRect(&rc, CtlStyle(child), FALSE);
  return rc;
}

// Brings the frame's bar in line with the active child: compares what should be there with
// barChild and barMenu, takes the old buttons off the menu they were put on, then adds new ones if
// a maximised child is active. Calling it again without a change does nothing.
void SyncBarButtons(Client* c) {
  if (!c->frame || !IsWindow(c->frame)) return;
  HWND want = c->active && IsWindow(c->active) && IsZoomed(c->active) ? c->active : 0;
  HMENU bar = GetMenu(c->frame);
  // This return also ends the recursion: redrawing the bar can resize the client and its maximised
  // child, whose WM_SIZE comes back here through UpdateFrameTitle.
  if (want == c->barChild && bar == c->barMenu) return;
  if (c->barChild && c->barMenu && IsMenu(c->barMenu)) {
    // DeleteMenu destroys the copy of the child's system menu with the item.
    if (GetMenuItemCount(c->barMenu) > 0 &&
        (GetMenuState(c->barMenu, 0, MF_BYPOSITION) & MF_BITMAP) &&
        (GetMenuState(c->barMenu, 0, MF_BYPOSITION) & MF_POPUP))
      DeleteMenu(c->barMenu, 0, MF_BYPOSITION);
    // The popup has to go first: a search by command looks into submenus too, and the copied
    // system menu can hold an SC_RESTORE item of its own. The bitmap stays for the next use.
    RemoveMenu(c->barMenu, SC_RESTORE, MF_BYCOMMAND);
  }
  c->barChild = 0;
  // Noted even when no buttons are wanted, so that a later change of the frame's menu is seen by
  // the comparison above.
  c->barMenu = bar;
  if (want && bar) {
    if (!c->hbmSys) c->hbmSys = MakeBarBitmap(false);
    if (!c->hbmRestore) c->hbmRestore = MakeBarBitmap(true);
    HMENU sys = CopyOfSystemMenu(want);
    if (sys && c->hbmSys && c->hbmRestore &&
        InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys,
                   (LPCSTR)(uintptr_t)c->hbmSys)) {
      // MF_HELP puts the button at the right end of the bar. Its id is a system command, so a
      // click takes the same way to the child as a choice from the copied menu.
      AppendMenu(bar, MF_HELP | MF_BITMAP, SC_RESTORE, (LPCSTR)(uintptr_t)c->hbmRestore);
      c->barChild = want;
    } else if (sys) {
      // Not attached to the bar, the copy still belongs to this function. barChild stays 0, so the
      // next call tries again.
      DestroyMenu(sys);
    }
  }
  DrawMenuBar(c->frame);
}

// Shows the frame's own title, with the active child's added while that is maximised: "Editor" and
// "a.txt" give "Editor - [a.txt]".
void UpdateFrameTitle(Client* c) {
  if (!c->frame) return;
  SyncBarButtons(c);
  std::string t = c->frameTitle;
  if (c->active && IsZoomed(c->active)) t += " - [" + Text(c->active) + "]";
  // Straight to DefWindowProc, because a WM_SETTEXT sent to the frame would come back through
  // DefFrameProc, which would store the joined title as the frame's own and call this again.
  DefWindowProc(c->frame, WM_SETTEXT, 0, (LPARAM)t.c_str());
}

// Moves activation from the present child to another: the old one is told first, the new one takes
// over the maximised state, comes to the top, is told and gets the focus, and then title, bar and
// Window menu follow. For the child already active it just brings the focus back if it has left
// that child.
void Activate(HWND hwndClient, Client* c, HWND child) {
  Prune(c);
  HWND prev = c->active;
  if (child == prev) {
    if (child && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
    return;
  }
  // Read before the messages go out, since their handlers may change or destroy the old child.
  bool wasMax = prev && IsZoomed(prev);
  // Set before any message is sent: handlers that ask for the active child see the new one, and an
  // Activate for the same child from within (as from its WM_SETFOCUS) ends at the early return.
  c->active = child;
  if (prev) {
    SendMessage(prev, WM_NCACTIVATE, FALSE, 0);
    // Both children get the same lParam, the activated window in the low word and the deactivated
    // one in the high word; wParam tells each which side it is on.
    SendMessage(prev, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, prev));
  }
  if (child && IsWindow(child)) {
    if (wasMax && !IsZoomed(child)) {
      // The new child is maximised before the old one is restored, so the old one still fills the
      // client while the other goes up.
      ShowWindow(child, SW_SHOWMAXIMIZED);
      if (prev && IsWindow(prev)) ShowWindow(prev, SW_SHOWNOACTIVATE), ShowWindow(prev, SW_RESTORE);
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, prev));
    // The handlers may have ended the client or the child, or activated yet another child; the
    // focus then is not this call's to set.
    if ((c = ClientOf(hwndClient)) && c->active == child && IsWindow(child)) {
      HWND top = GetParent(hwndClient);
      // While another top-level window is active the focus stays there; the child gets it later,
      // when the client receives WM_SETFOCUS.
      if (!top || GetActiveWindow() == top || GetActiveWindow() == 0) SetFocus(child);
    }
  }
  if ((c = ClientOf(hwndClient))) {
    UpdateFrameTitle(c);
    RefreshMenu(hwndClient, c);
  }
}

// Finds the child to activate after or before the given one, passing over hidden and disabled
// children. Fewer than two candidates give 0, so a lone child has no successor.
HWND NextChild(Client* c, HWND from, bool prev) {
  // Children in z-order, topmost first.
  std::vector<HWND> z;
  // The inner call already yields the topmost sibling and the outer one, with 0 (GW_HWNDFIRST),
  // yields it again; the walk then goes down the z-order.
  for (HWND h = GetWindow(GetWindow(from, GW_HWNDFIRST), 0); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (std::find(c->children.begin(), c->children.end(), h) != c->children.end() &&
        IsWindowVisible(h) && IsWindowEnabled(h))
      z.push_back(h);
  }
  if (z.size() < 2) return 0;
  auto it = std::find(z.begin(), z.end(), from);
  if (it == z.end()) return z.front();
  // Backward takes the bottom window, which undoes a forward step: from A, B, C a step forward
  // activates B and WM_MDINEXT sends A to the bottom, giving B, C, A, and stepping back finds A.
  return prev ? z.back() : *(it + 1 == z.end() ? z.begin() : it + 1);
}

void ClientArea(HWND hwndClient, RECT* rc) { GetClientRect(hwndClient, rc); }

// Needed before the children are laid out, since a maximised child would otherwise keep covering
// the others.
void RestoreMaximized(Client* c) {
  if (c->active && IsZoomed(c->active)) ShowWindow(c->active, SW_RESTORE);
}

// Visible children in creation order, either the minimised ones or the rest. Tile places them in
// this order, whatever their z-order.
std::vector<HWND> Arrangeable(Client* c, bool iconic, bool skipDisabled) {
  std::vector<HWND> v;
  for (HWND h : c->children)
    if (IsWindowVisible(h) && (IsIconic(h) != 0) == iconic && (!skipDisabled || IsWindowEnabled(h)))
      v.push_back(h);
  return v;
}

// Tells whether to keep a strip free for icons, not how many rows ArrangeIcons fills; Tile and
// Cascade take one icon spacing off the height for it.
int IconRows(HWND hwndClient, Client* c) {
  (void)hwndClient;
  return Arrangeable(c, true, false).empty() ? 0 : 1;
}

// Fills rows from the bottom left to the right and then upwards, each icon centred across its
// cell.
void ArrangeIcons(HWND hwndClient, Client* c) {
  RECT rc;
  ClientArea(hwndClient, &rc);
  int cx = GetSystemMetrics(SM_CXICONSPACING), cy = GetSystemMetrics(SM_CYICONSPACING);
  int x = 0, y = rc.bottom - cy;
  for (HWND h : Arrangeable(c, true, false)) {
    int ix = x + (cx - GetSystemMetrics(SM_CXICON)) / 2;
    SetWindowPos(h, 0, ix, y + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += cx;
    // Tested after placing, so even a very narrow client gets one icon in each row. With a spacing
    // of 75 and a width of 200, the second icon leaves x at 150, 225 is too far, and the third
    // starts the row above.
    if (x + cx > rc.right) {
      x = 0;
      y -= cy;
    }
  }
}

// Lays the children out in a grid as near to square as their number allows. Maximised and
// minimised children are dealt with first, because they decide which windows and how much height
// are left.
void Tile(HWND hwndClient, Client* c, WPARAM how) {
  RestoreMaximized(c);
  ArrangeIcons(hwndClient, c);
  std::vector<HWND> v = Arrangeable(c, false, (how & MDITILE_SKIPDISABLED) != 0);
  if (v.empty()) return;
  RECT rc;
  ClientArea(hwndClient, &rc);
  if (IconRows(hwndClient, c)) rc.bottom -= GetSystemMetrics(SM_CYICONSPACING);
  int n = (int)v.size();
  int cols = 1;
  while (cols * cols < n) cols++;
  // cols is the smallest number whose square holds n, and rows is n / cols rounded up. Five
  // windows give 3 columns and 2 rows, filled 2, 2, 1.
  int rows = (n + cols - 1) / cols;
  bool horiz = (how & MDITILE_HORIZONTAL) != 0;
  // From here on, when horizontal, cols counts the rows and rows the windows in each: five windows
  // become a row of 3 and a row of 2.
  if (horiz) std::swap(cols, rows);
  int k = 0;
  for (int col = 0; col < cols && k < n; col++) {
    // The last column (row when horizontal) takes what is left.
    int inThis = std::min(rows, n - k);
    if (col == cols - 1) inThis = n - k;
    for (int r = 0; r < inThis; r++, k++) {
      // Sizes are divided by the number in this column, so a shorter last column gets taller
      // windows. Pixels left over by the division stay free at the right and bottom.
      int w = (rc.right - rc.left) / cols, h = (rc.bottom - rc.top) / inThis;
      int x = rc.left + col * w, y = rc.top + r * h;
      if (horiz) {
        w = (rc.right - rc.left) / inThis;
        h = (rc.bottom - rc.top) / cols;
        x = rc.left + r * w;
        y = rc.top + col * h;
      }
      SetWindowPos(v[k], 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Cascade(HWND hwndClient, Client* c) {
  RestoreMaximized(c);
  ArrangeIcons(hwndClient, c);
  std::vector<HWND> v = Arrangeable(c, false, false);
  if (v.empty()) return;
  RECT rc;
  ClientArea(hwndClient, &rc);
  if (IconRows(hwndClient, c)) rc.bottom -= GetSystemMetrics(SM_CYICONSPACING);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = (int)v.size();
  // Each window is small enough for the last one to end at the client's edge: in 600 by 400 with a
  // step of 24, three windows are 552 by 352 and the third starts at 48, 48. The lower limits keep
  // windows usable when there are many, and the last may then reach outside.
  int w = std::max(100, rc.right - step * (n - 1)), h = std::max(60, rc.bottom - step * (n - 1));
  // The bottom of the z-order goes first, so that the active child ends on top and in front.
  std::vector<HWND> z;
  for (HWND h2 = GetWindow(hwndClient, GW_CHILD); h2; h2 = GetWindow(h2, GW_HWNDNEXT))
    if (std::find(v.begin(), v.end(), h2) != v.end()) z.push_back(h2);
  std::reverse(z.begin(), z.end());
  for (int i = 0; i < (int)z.size(); i++)
    SetWindowPos(z[i], 0, i * step, i * step, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the client's scroll bars from where its children are: a bar has a range (and shows)
// only while a child that is not maximised or minimised reaches past that side of the client
// area; the position is 0, the client area's own place in the range.
void UpdateScrollBars(HWND hwndClient, Client* c) {
  // Setting a range can show or hide a bar, which resizes the client and leads back here; the flag
  // stops that round.
  if (c->scrolling || (!c->hscroll && !c->vscroll)) return;
  RECT area;
  GetClientRect(hwndClient, &area);
  RECT all = {0, 0, 0, 0};
  bool any = false, zoomed = false;
  for (HWND h : c->children) {
    if (!IsWindow(h) || !IsWindowVisible(h) || IsIconic(h)) continue;
    if (IsZoomed(h)) zoomed = true;
    RECT rc;
    GetWindowRect(h, &rc);
    MapWindowPoints(0, hwndClient, (POINT*)&rc, 2);
    if (!any) all = rc;
    else UnionRect(&all, &all, &rc);
    any = true;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  // A maximised child's frame lies outside the client on purpose, so it must not bring up scroll
  // bars; the ranges stay empty.
  if (any && !zoomed) {
    minX = std::min(0, (int)all.left);
    // With a client 400 wide and children reaching from -30 to 450, the horizontal range is -30 to
    // 50. It includes 0 whatever the children do, so position 0 is valid.
    maxX = std::max(0, (int)(all.right - area.right));
    minY = std::min(0, (int)all.top);
    maxY = std::max(0, (int)(all.bottom - area.bottom));
  }
  c->scrolling = true;
  if (c->hscroll) {
    SetScrollRange(hwndClient, SB_HORZ, minX, maxX, FALSE);
    SetScrollPos(hwndClient, SB_HORZ, 0, TRUE);
  }
  if (c->vscroll) {
    SetScrollRange(hwndClient, SB_VERT, minY, maxY, FALSE);
    SetScrollPos(hwndClient, SB_VERT, 0, TRUE);
  }
  if ((c = ClientOf(hwndClient))) c->scrolling = false;
}

// A scroll-bar action moves every child by the amount it asks for, within the range.
void ScrollChildren(HWND hwndClient, Client* c, int nBar, WPARAM code, int thumb) {
  int lo = 0, hi = 0;
  GetScrollRange(hwndClient, nBar, &lo, &hi);
  // An empty range means that nothing reaches outside in this direction.
  if (lo == hi) return;
  RECT area;
  GetClientRect(hwndClient, &area);
  int page = nBar == SB_HORZ ? area.right : area.bottom;
  int by = 0;
  switch (code) {
    case SB_LINEUP: by = -kScrollLine; break;
    case SB_LINEDOWN: by = kScrollLine; break;
    case SB_PAGEUP: by = -page; break;
    case SB_PAGEDOWN: by = page; break;
    // The position at rest is 0, so the thumb's position is itself the distance to move.
    case SB_THUMBPOSITION: by = thumb; break;
    case SB_TOP: by = lo; break;
    case SB_BOTTOM: by = hi; break;
    default: return;
  }
  by = std::clamp(by, lo, hi);
  // In a range of -30 to 50 a page down of 400 has been cut to 50 here, and at the end of the
  // range nothing is left to move.
  if (!by) return;
  // The contents move against the scroll direction, and with no rectangle given ScrollWindow takes
  // the child windows along. After moving 50 in that example, the new range is -80 to 0.
  if (nBar == SB_HORZ) ScrollWindow(hwndClient, -by, 0, nullptr, nullptr);
  else ScrollWindow(hwndClient, 0, -by, nullptr, nullptr);
  if ((c = ClientOf(hwndClient))) UpdateScrollBars(hwndClient, c);
}

// Makes the child hidden and in normal state, enters it in the list, then shows and activates it.
// Returns 0 without a class name or when the window cannot be made.
HWND Create(HWND hwndClient, Client* c, const MDICREATESTRUCT* mcs) {
  if (!mcs || !mcs->szClass) return 0;
  Prune(c);
  DWORD st = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION |
             WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // With this client style the caller's bits decide everything except that the window is a child;
  // otherwise the caller may add just the four bits below to the standard set.
  if (CtlStyle(hwndClient) & MDIS_ALLCHILDSTYLES)
    st = WS_CHILD | (mcs->style & ~WS_POPUP);
  else
    st |= mcs->style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL);
  // A new child opens maximised when the active one is, so the client stays in its maximised
  // state.
  bool max = (st & WS_MAXIMIZE) || (c->active && IsZoomed(c->active));
  bool min = (st & WS_MINIMIZE) != 0;
  // State and visibility wait for ShowWindow, after the child is in the list and its messages find
  // it there.
  st &= ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE);
  RECT rc;
  ClientArea(hwndClient, &rc);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  if (x == CW_USEDEFAULT || cx == CW_USEDEFAULT) {
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // The places start over after eight children: the tenth finds nine present and gets k = 1, one
    // step in from the corner.
    int k = (int)c->children.size() % 8;
    // A default x also sets y, whatever the caller gave for it; a default cx does the same for cy
    // below.
    if (x == CW_USEDEFAULT) x = y = k * step;
    if (cx == CW_USEDEFAULT) {
      cx = std::max(100, rc.right * 3 / 4);
      cy = std::max(60, rc.bottom * 3 / 4);
    }
  }
  UINT id = c->idFirst + (UINT)c->children.size();
  HWND h = CreateWindow(mcs->szClass, mcs->szTitle, st, x, y, cx, cy, hwndClient, (HMENU)id,
                        mcs->hOwner, (void*)mcs);
  // The child's creation handlers have run by now and may have ended the client; the handle is
  // returned all the same.
  if (!h || !(c = ClientOf(hwndClient))) return h;
  c->children.push_back(h);
  if (min)
    ShowWindow(h, SW_SHOWMINNOACTIVE);
  else if (max)
    ShowWindow(h, SW_SHOWMAXIMIZED);
  else
    ShowWindow(h, SW_SHOWNOACTIVATE);
  if ((c = ClientOf(hwndClient)) && IsWindow(h)) Activate(hwndClient, c, h);
  if ((c = ClientOf(hwndClient))) UpdateScrollBars(hwndClient, c);
  return h;
}

// Ends a child after passing activation on. Handles that are not children of this client are
// ignored.
void Destroy(HWND hwndClient, Client* c, HWND child) {
  if (std::find(c->children.begin(), c->children.end(), child) == c->children.end()) return;
  bool wasMax = IsZoomed(child);
  if (c->active == child) {
    // The successor has to be found while the child still has a place in the z-order.
    HWND next = NextChild(c, child, false);
    if (next) {
      Activate(hwndClient, c, next);
      if (!(c = ClientOf(hwndClient))) return;
    } else {
      // With no successor Activate is not run, so the child gets its deactivation messages from
      // here.
      SendMessage(child, WM_NCACTIVATE, FALSE, 0);
      SendMessage(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, child));
      if (!(c = ClientOf(hwndClient))) return;
      c->active = 0;
    }
  }
  (void)wasMax;
  DestroyWindow(child);
  if (!(c = ClientOf(hwndClient))) return;
  // The parent notification of the destruction may already have taken the child out; the erase
  // then finds nothing.
  c->children.erase(std::remove(c->children.begin(), c->children.end(), child), c->children.end());
  Prune(c);
  Renumber(c);
  UpdateFrameTitle(c);
  RefreshMenu(hwndClient, c);
  UpdateScrollBars(hwndClient, c);
  if (!(c = ClientOf(hwndClient))) return;
  // Destroying the focus window can leave the focus nowhere, and the keyboard with it; the client
  // takes it when no child is active.
  if (c->active)
    SetFocus(c->active);
  else if (GetFocus() == 0 || !IsWindow(GetFocus()))
    SetFocus(hwndClient);
}

HWND ClientOfChild(HWND child) {
  HWND p = GetParent(child);
  return p && ClientOf(p) ? p : 0;
}

}  // namespace

HMENU CtlMdiWindowMenu(HWND hwndClient) {
  Client* c = ClientOf(hwndClient);
  return c ? c->windowMenu : 0;
}

LRESULT CtlMdiClientWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Client* c = ClientOf(hwnd);
  // Messages before WM_NCCREATE and after WM_NCDESTROY find no state.
  if (!c && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      c = g_clients.Make(hwnd);
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      const CLIENTCREATESTRUCT* ccs = cs ? (const CLIENTCREATESTRUCT*)cs->lpCreateParams : nullptr;
      if (ccs) {
        c->windowMenu = ccs->hWindowMenu;
        c->idFirst = ccs->idFirstChild;
      }
      c->frame = cs ? cs->hwndParent : 0;
      // The title is taken from the frame as it stands now; later changes arrive through
      // WM_SETTEXT in DefFrameProc.
      if (c->frame) c->frameTitle = Text(c->frame);
      c->hscroll = cs && (cs->style & WS_HSCROLL);
      c->vscroll = cs && (cs->style & WS_VSCROLL);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
      UpdateScrollBars(hwnd, c);   // no children yet: no scroll bars
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The thumb position is sign-extended because ranges reach below 0 when a child lies past
      // the left or top edge.
      ScrollChildren(hwnd, c, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam,
                     (int)(short)LOWORD(lParam));
      return 0;
    case WM_NCDESTROY:
      // With no active child SyncBarButtons takes the buttons off the frame's bar. That has to
      // come before the bitmaps they show are deleted, and the state is dropped last.
      c->active = 0;
      SyncBarButtons(c);
      if (c->hbmSys) DeleteObject(c->hbmSys);
      if (c->hbmRestore) DeleteObject(c->hbmRestore);
      g_clients.Drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MDICREATE: return Create(hwnd, c, (const MDICREATESTRUCT*)lParam);
    case WM_MDIDESTROY: Destroy(hwnd, c, (HWND)wParam); return 0;
    case WM_MDIACTIVATE:
      if (std::find(c->children.begin(), c->children.end(), (HWND)wParam) != c->children.end())
        Activate(hwnd, c, (HWND)wParam);
      return 0;
    case WM_MDIGETACTIVE:
      Prune(c);
      // The active child is in the low word, and 1 in the high word when it is maximised.
      return (LRESULT)MAKELONG(c->active, (WORD)(c->active && IsZoomed(c->active) ? 1 : 0));
    case WM_MDINEXT: {
      Prune(c);
      HWND from = wParam ? (HWND)wParam : c->active;
      if (!from) return 0;
      HWND next = NextChild(c, from, lParam != 0);
      if (!next) return 0;
      Activate(hwnd, c, next);
      // Stepping forward sends the one left behind to the bottom.
      if (!lParam && IsWindow(from) && from != next)
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MDIMAXIMIZE: {
      HWND h = (HWND)wParam;
      if (!IsWindow(h)) return 0;
      ShowWindow(h, SW_SHOWMAXIMIZED);
      if ((c = ClientOf(hwnd))) Activate(hwnd, c, h);
      // Activate returns early for a child that is already active, so title and bar are brought up
      // to date here as well.
      if ((c = ClientOf(hwnd))) UpdateFrameTitle(c);
      return 0;
    }
    case WM_MDIRESTORE: {
      HWND h = (HWND)wParam;
      if (!IsWindow(h)) return 0;
      ShowWindow(h, SW_RESTORE);
      if ((c = ClientOf(hwnd))) UpdateFrameTitle(c);
      return 0;
    }
    case WM_MDITILE:
      Prune(c);
      Tile(hwnd, c, wParam);
      return TRUE;
    case WM_MDICASCADE:
      Prune(c);
      Cascade(hwnd, c);
      return TRUE;
    case WM_MDIICONARRANGE:
      Prune(c);
      ArrangeIcons(hwnd, c);
      return 0;
    case WM_MDISETMENU: {
      // Both menu handles travel in lParam, the frame's in the low word and the Window menu in the
      // high word; a zero leaves that menu as it is.
      HMENU frameMenu = LOWORD(lParam), windowMenu = HIWORD(lParam);
      HMENU old = c->frame ? GetMenu(c->frame) : 0;
      if (windowMenu && windowMenu != c->windowMenu) {
        // The list leaves the old Window menu and goes to the new one.
        HMENU keep = c->windowMenu;
        if (keep && IsMenu(keep)) TakeList(c, keep);
        c->listed = 0;
        c->separator = false;
        c->windowMenu = windowMenu;
      }
      if (frameMenu && c->frame) SetMenu(c->frame, frameMenu);
      if ((c = ClientOf(hwnd))) RefreshMenu(hwnd, c);
      if (wParam && c && c->frame) DrawMenuBar(c->frame);
      return old;
    }
    case WM_SIZE:
      Prune(c);
      if (c->active && IsZoomed(c->active) && !c->scrolling) {
        // A maximised child follows the client's size in place: restoring and maximising it
        // again would take its buttons off the frame's bar and put them back, and a bar that
        // wraps differently with and without them resizes the client again, without end.
        RECT rc = MaximizedRect(hwnd, c->active);
        SetWindowPos(c->active, 0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if ((c = ClientOf(hwnd))) UpdateScrollBars(hwnd, c);
      return 0;
    case WM_SETFOCUS:
      Prune(c);
      // A minimised child does not get the focus; it stays with the client.
      if (c->active && !IsIconic(c->active)) SetFocus(c->active);
      return 0;
    case WM_PARENTNOTIFY:
      // A press in a child or in one of its controls activates that child, even when the control
      // handles the mouse itself. ChildWindowFromPoint gives the direct child of the client, not
      // the control.
      if (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN) {
        POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        HWND h = ChildWindowFromPoint(hwnd, p);
        if (h && h != hwnd &&
            std::find(c->children.begin(), c->children.end(), h) != c->children.end())
          Activate(hwnd, c, h);
      } else if (wParam == WM_DESTROY) {
        // Reached also when a child is destroyed directly, without WM_MDIDESTROY, so the list,
        // ids, title and menu are put right here too.
        HWND h = LOWORD(lParam);
        if (c->active == h) {
          // The successor is looked up while the dying child is still in the list and the z-order.
          // Clearing active before Activate keeps deactivation messages from going to it.
          HWND next = NextChild(c, h, false);
          c->active = 0;
          c->children.erase(std::remove(c->children.begin(), c->children.end(), h),
                            c->children.end());
          if (next) Activate(hwnd, c, next);
        } else {
          c->children.erase(std::remove(c->children.begin(), c->children.end(), h),
                            c->children.end());
        }
        if ((c = ClientOf(hwnd))) {
          Renumber(c);
          UpdateFrameTitle(c);
          RefreshMenu(hwnd, c);
          UpdateScrollBars(hwnd, c);
        }
      }
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefFrameProc(HWND hwnd, HWND hwndClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  Client* c = hwndClient ? ClientOf(hwndClient) : nullptr;
  if (c) {
    switch (msg) {
      case WM_COMMAND: {
        Prune(c);
        UINT id = wParam;
        // The low word of lParam is a control's window and is 0 for a menu choice, so a control
        // whose id falls in this range is not taken for a Window menu entry.
        if (id >= c->idFirst && id < c->idFirst + c->children.size() && LOWORD(lParam) == 0) {
          HWND h = c->children[id - c->idFirst];
          if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
          if ((c = ClientOf(hwndClient))) Activate(hwndClient, c, h);
          return 0;
        }
        // System commands from the maximised child's system menu on the frame's bar.
        if (id >= 0xF000 && c->active) {
          SendMessage(c->active, WM_SYSCOMMAND, wParam, lParam);
          return 0;
        }
        break;
      }
      case WM_NCACTIVATE:
        Prune(c);
        // The active child's caption is drawn active or inactive along with the frame's.
        if (c->active) SendMessage(c->active, WM_NCACTIVATE, wParam, 0);
        break;
      case WM_SETFOCUS: SetFocus(hwndClient); return 0;
      case WM_SIZE: {
        // A minimised frame reports no useful size, so the client keeps the one it had.
        if (wParam != SIZE_MINIMIZED)
          MoveWindow(hwndClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
      }
      case WM_SETTEXT:
        // The frame's bare title is kept apart, so that the child's part can be added and taken
        // away without parsing what the frame shows.
        c->frameTitle = lParam ? (LPCSTR)lParam : "";
        UpdateFrameTitle(c);
        return TRUE;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = ClientOfChild(hwnd);
  Client* c = client ? ClientOf(client) : nullptr;
  if (c) {
    switch (msg) {
      case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself and have to be
        // masked off before comparing.
        switch (wParam & 0xFFF0) {
          case SC_MAXIMIZE: SendMessage(client, WM_MDIMAXIMIZE, hwnd, 0); return 0;
          case SC_RESTORE:
            // Restoring from minimised is left to DefWindowProc below.
            if (IsZoomed(hwnd)) {
              SendMessage(client, WM_MDIRESTORE, hwnd, 0);
              return 0;
            }
            break;
          case SC_NEXTWINDOW: SendMessage(client, WM_MDINEXT, 0, 0); return 0;
          case SC_PREVWINDOW: SendMessage(client, WM_MDINEXT, 0, 1); return 0;
          case SC_MINIMIZE:
            // Minimising the maximised active child has to take its buttons off the frame's bar
            // and its name out of the title.
            if (c->active == hwnd && IsZoomed(hwnd)) {
              ShowWindow(hwnd, SW_MINIMIZE);
              if ((c = ClientOf(client))) UpdateFrameTitle(c);
              return 0;
            }
            break;
        }
        break;
      // Closing goes through the client, so that a successor is activated before the window is
      // destroyed.
      case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, hwnd, 0); return 0;
      case WM_CHILDACTIVATE:
      case WM_NCLBUTTONDOWN:
        Activate(client, c, hwnd);
        // A press on the frame or caption goes on to DefWindowProc, which does the moving, sizing
        // and caption buttons.
        if (msg == WM_CHILDACTIVATE) return 0;
        break;
      case WM_SETFOCUS:
        if (c->active != hwnd) Activate(client, c, hwnd);
        return 0;
      case WM_GETMINMAXINFO: {
        // Maximised, the child's frame and caption lie just outside the client window.
        MINMAXINFO* mmi = (MINMAXINFO*)lParam;
        RECT rc = MaximizedRect(client, hwnd);
        if (mmi) {
          mmi->ptMaxSize = {rc.right - rc.left, rc.bottom - rc.top};
          mmi->ptMaxPosition = {rc.left, rc.top};
        }
        return 0;
      }
      case WM_SETTEXT: {
        // The new text has to be stored first, because the frame title and the Window menu read it
        // back from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        if ((c = ClientOf(client))) {
          UpdateFrameTitle(c);
          RefreshMenu(client, c);
        }
        return r;
      }
      case WM_SIZE:
        // Maximising and restoring arrive here as size changes, so this also moves the buttons on
        // or off the bar when no WM_MDI message was used.
        if ((c = ClientOf(client))) UpdateFrameTitle(c);
        if ((c = ClientOf(client))) UpdateScrollBars(client, c);
        break;
      case WM_MOVE:
        UpdateScrollBars(client, c);
        break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hwndClient, const MSG* m) {
  Client* c = ClientOf(hwndClient);
  if (!c || !m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  Prune(c);
  // A disabled active child, as while a dialog of its own is open, is neither closed nor left by
  // the keyboard.
  if (!c->active || !IsWindowEnabled(c->active)) return FALSE;
  // A negative key state means the key is down: Ctrl has to be held and Alt not.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  WPARAM cmd;
  LPARAM lp = 0;
  switch (m->wParam) {
    case VK_F4: cmd = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
  }
  // Sent to the child as a system command, so its own window procedure sees it first;
  // DefMDIChildProc then turns the next and previous commands into WM_MDINEXT. TRUE tells the
  // message loop not to dispatch the key.
  SendMessage(c->active, WM_SYSCOMMAND, cmd, lp);
  return TRUE;
}
