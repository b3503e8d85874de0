// The "combobox" control: simple (edit over a fixed list), drop-down (edit and a list that drops)
// and drop-down list (a face showing the selection and a list that drops), sorted and owner-drawn.
// Its children are an edit with id 1001 (not for drop-down lists) and a list of class "COMBOLBOX"
// with id 1000; the list is made as a child of the combo box (so the parent hears of it through
// WM_PARENTNOTIFY) and, for the drop-down kinds, moved to the desktop so that it can drop over
// other windows. The list keeps the combo box's handle, so it keeps working wherever it is moved
// with SetParent. A press on the button that drops the list goes on in the list, so that a
// release on an entry chooses it. Owns the combo state; CB_* messages map onto the list and
// edit messages (CB_DIR too).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/controls/ctlint.h"
#include "platform/win/controls/listint.h"

namespace {

// Runs a combo box as a go-between for its edit, its list and its parent. The list holds the
// entries and the selection, so most CB_ messages are passed to it; its notifications return
// through WM_COMMAND, where SyncEdit copies the selection to the edit or repaints the face before
// the parent hears of it. Keys reach ComboKey from the combo box and from its subclassed edit, and
// ShowDrop opens and closes the list. State lives in g_combos from WM_NCCREATE to WM_NCDESTROY.
// Messages sent out can end it, so pointers are looked up again after many of them.
struct Combo {
  HWND edit = 0, list = 0;
  // Zero means the system font.
  HFONT font = 0;
  int faceH = 20;   // height of the edit or face
  int listH = 100;  // height of the dropped list
  // The focus flag covers the combo box together with its edit, so moves between the two send the
  // parent no extra notifications.
  bool dropped = false, focus = false, extendedUI = false;
  bool setting = false;   // the combo box sets its edit's text: no edit notifications
  // The edit's procedure from before subclassing; ComboEditProc passes messages on to it.
  WNDPROC editProc = nullptr;
  // Scroll-bar styles taken off the combo box at creation and given to the list.
  DWORD listScroll = WS_VSCROLL;
};

CtlStateTable<Combo> g_combos;

// The two low style bits hold the kind.
UINT Kind(HWND hwnd) { return CtlStyle(hwnd) & 0x03; }

int ButtonW() { return GetSystemMetrics(SM_CXVSCROLL); }

void ButtonRect(HWND hwnd, const Combo* c, RECT* r) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *r = {rc.right - ButtonW(), 0, rc.right, c->faceH};
}

std::string ListText(const Combo* c, int i) {
  int n = (int)SendMessage(c->list, LB_GETTEXTLEN, i, 0);
  // A negative length means there is no such entry, and the text is then empty.
  if (n < 0) return "";
  // The spare bytes hold the closing zero, and the resize below cuts at it: a text of 3 gets 11
  // bytes and ends up as 3 again.
  std::string s(n + 8, '\0');
  SendMessage(c->list, LB_GETTEXT, i, (LPARAM)s.data());
  s.resize(strlen(s.c_str()));
  return s;
}

// A text put into the edit by the combo box itself (not by the user): its EN_CHANGE and
// EN_UPDATE are not passed on as CBN_EDITCHANGE / CBN_EDITUPDATE.
LRESULT SetEditText(HWND hwnd, Combo* c, WPARAM wParam, LPARAM lParam) {
  c->setting = true;
  LRESULT r = SendMessage(c->edit, WM_SETTEXT, wParam, lParam);
  // The edit's notifications run during SendMessage and may destroy the combo box, so the flag is
  // cleared only in state that still exists.
  if ((c = g_combos.Get(hwnd))) c->setting = false;
  return r;
}

// The edit (or the face) shows the list's selection.
void SyncEdit(HWND hwnd, Combo* c) {
  int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
  if (c->edit) {
    // Without a selection the edit is emptied.
    std::string s = i >= 0 ? ListText(c, i) : "";
    SetEditText(hwnd, c, 0, (LPARAM)s.c_str());
    if ((c = g_combos.Get(hwnd)) && c->edit)
      SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  } else {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void Layout(HWND hwnd, Combo* c) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A simple combo box has no button, so its edit takes the full width.
  int bw = Kind(hwnd) == CBS_SIMPLE ? 0 : ButtonW();
  if (c->edit) MoveWindow(c->edit, 0, 0, rc.right - bw, c->faceH, TRUE);
  // The other kinds' list is placed by ShowDrop each time it opens.
  if (Kind(hwnd) == CBS_SIMPLE && c->list)
    MoveWindow(c->list, 0, c->faceH, rc.right, std::max(0, rc.bottom - c->faceH), TRUE);
}

void ShowDrop(HWND hwnd, Combo* c, bool on) {
  // Asking for the state it is already in does nothing, so the parent gets one CBN_DROPDOWN or
  // CBN_CLOSEUP for each real change.
  if (Kind(hwnd) == CBS_SIMPLE || on == c->dropped || !c->list) return;
  if (on) {
    // Sent before the list appears, so the parent can still fill it.
    CtlNotifyParent(hwnd, CBN_DROPDOWN);
    if (!(c = g_combos.Get(hwnd))) return;
    RECT rc;
    GetWindowRect(hwnd, &rc);
    // Place the list under the face, in the coordinates of wherever the list now lives.
    POINT p = {rc.left, rc.top + c->faceH};
    HWND lp = GetParent(c->list);
    if (lp && (GetWindowLong(c->list, GWL_STYLE) & WS_CHILD)) ScreenToClient(lp, &p);
    c->dropped = true;
    SetWindowPos(c->list, HWND_TOP, p.x, p.y, rc.right - rc.left, c->listH,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
    // Scrolls the selected entry into view at the top of the list.
    if (i >= 0) SendMessage(c->list, LB_SETTOPINDEX, i, 0);
  } else {
    // Cleared before the list is hidden, so a nested request to close returns at the check above.
    c->dropped = false;
    ShowWindow(c->list, SW_HIDE);
    // The list may hold the mouse from a drag that began on the button.
    if (GetCapture() == c->list) ReleaseCapture();
    CtlNotifyParent(hwnd, CBN_CLOSEUP);
  }
  if ((c = g_combos.Get(hwnd))) {
    RECT b;
    ButtonRect(hwnd, c, &b);
    InvalidateRect(hwnd, &b, TRUE);
  }
}

void Step(HWND hwnd, Combo* c, int d) {
  int n = (int)SendMessage(c->list, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
  // Without a selection either direction picks entry 0. Otherwise the step stops at the ends: in a
  // list of 5, a step down from 4 stays at 4 and sends nothing.
  int ni = std::clamp(i < 0 ? 0 : i + d, 0, n - 1);
  if (ni == i) return;
  SendMessage(c->list, LB_SETCURSEL, ni, 0);
  if (!(c = g_combos.Get(hwnd))) return;
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the edit is updated and the parent told here.
  SyncEdit(hwnd, c);
  CtlNotifyParent(hwnd, CBN_SELCHANGE);
}

// Keys the combo box acts on, from itself or from its edit. Answers whether it took the key.
bool ComboKey(HWND hwnd, UINT msg, WPARAM vk) {
  Combo* c = g_combos.Get(hwnd);
  if (!c) return false;
  // Keys pressed with Alt arrive as WM_SYSKEYDOWN.
  bool alt = msg == WM_SYSKEYDOWN;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    ShowDrop(hwnd, c, !c->dropped);
    return true;
  }
  if (alt) return false;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      // Left and Right, like Home and End below, belong to the caret when there is an edit.
      if (c->edit && vk == VK_LEFT) return false;
      Step(hwnd, c, -1);
      return true;
    case VK_DOWN:
    case VK_RIGHT:
      if (c->edit && vk == VK_RIGHT) return false;
      Step(hwnd, c, 1);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      if (c->edit && (vk == VK_HOME || vk == VK_END)) return false;
      // Paging is left to the list's own key handling.
      SendMessage(c->list, WM_KEYDOWN, vk, 0);
      return true;
    case VK_RETURN:
    case VK_ESCAPE:
      // With the list closed, Enter and Escape are not taken and go on to the normal handling.
      if (!c->dropped) return false;
      ShowDrop(hwnd, c, false);
      return true;
  }
  return false;
}

LRESULT ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(hwnd);
  Combo* c = g_combos.Get(combo);
  // Falls back on the standard edit procedure when the combo box's state is gone or the
  // subclassing is not yet recorded.
  WNDPROC base = c && c->editProc ? c->editProc : CtlEditWndProc;
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && c && ComboKey(combo, msg, wParam)) return 0;
  if (msg == WM_GETDLGCODE)
    return CallWindowProc(base, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS;
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

void PaintFace(HWND hwnd, Combo* c, HDC hdc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT b;
  ButtonRect(hwnd, c, &b);
  if (Kind(hwnd) != CBS_SIMPLE) {
    FillRect(hdc, &b, UserGetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &b, UserGetSysColorBrush(COLOR_WINDOWFRAME));
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // A triangle pointing down, 8 pixels wide and 4 high, centred on the button.
    POINT pts[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HGDIOBJ ob = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ op = SelectObject(hdc, GetStockObject(BLACK_PEN));
    Polygon(hdc, pts, 3);
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
  }
  // With an edit there is no face to draw; the edit window paints itself.
  if (c->edit) return;
  // The face of a drop-down list: the selected item.
  RECT face = {0, 0, b.left, c->faceH};
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_EDIT);
  // The colour query may run code of the parent, so the state is looked up again.
  if (!(c = g_combos.Get(hwnd))) return;
  FillRect(hdc, &face, hbr);
  FrameRect(hdc, &face, UserGetSysColorBrush(COLOR_WINDOWFRAME));
  int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
  RECT in = face;
  InflateRect(&in, -2, -2);
  DWORD st = CtlStyle(hwnd);
  if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = GetDlgCtrlID(hwnd);
    // Without a selection the parent is still asked to draw; the index is then -1 and the item
    // data 0.
    dis.itemID = (UINT)i;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState =
        (c->focus ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = in;
    dis.itemData = i >= 0 ? (DWORD)SendMessage(c->list, LB_GETITEMDATA, i, 0) : 0;
    HWND parent = GetParent(hwnd);
    if (parent) SendMessage(parent, WM_DRAWITEM, (WPARAM)GetDlgCtrlID(hwnd), (LPARAM)&dis);
    return;
  }
  // Without a selection the face stays as the plain background and frame drawn above.
  if (i < 0) return;
  std::string s = ListText(c, i);
  HFONT old = (HFONT)SelectObject(hdc, c->font ? c->font : CtlSystemFont());
  if (c->focus) {
    FillRect(hdc, &in, UserGetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!IsWindowEnabled(hwnd)) {
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, s.c_str(), -1, &in, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (c->focus) DrawFocusRect(hdc, &in);
  SelectObject(hdc, old);
}

// A null window, as when the focus leaves for no window at all, counts as outside.
bool Inside(HWND hwnd, HWND other) { return other && (other == hwnd || IsChild(hwnd, other)); }

}  // namespace

LRESULT CtlComboWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Combo* c = g_combos.Get(hwnd);
  // Some messages arrive before WM_NCCREATE makes the state or after WM_NCDESTROY drops it; they
  // get the default handling.
  if (!c && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      // The scroll-bar styles are the list's, not the combo box's own.
      c = g_combos.Make(hwnd);
      DWORD st = CtlStyle(hwnd);
      c->listScroll = st & (WS_VSCROLL | WS_HSCROLL);
      // Taken off before DefWindowProc sees the message, so the combo box gets no scroll bars of
      // its own.
      SetWindowLong(hwnd, GWL_STYLE, (LONG)(st & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      DWORD st = CtlStyle(hwnd);
      HINSTANCE hi = cs ? cs->hInstance : 0;
      // The face is the font's height plus 6 pixels.
      c->faceH = CtlFontHeight(0) + 6;
      RECT rc;
      GetClientRect(hwnd, &rc);
      UINT kind = Kind(hwnd);
      if (kind != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER |
                   ((st & CBS_AUTOHSCROLL) ? (DWORD)ES_AUTOHSCROLL : 0u);
        c->edit = CreateWindow("Edit", cs && cs->lpszName ? cs->lpszName : "", es, 0, 0,
                               rc.right - (kind == CBS_SIMPLE ? 0 : ButtonW()), c->faceH, hwnd,
                               (HMENU)CTL_COMBO_EDIT_ID, hi, nullptr);
        // Returning -1 makes the window's creation fail. The lookup is repeated because creating a
        // child notifies parents, whose code may destroy the combo box.
        if (!(c = g_combos.Get(hwnd)) || !c->edit) return -1;
        c->editProc = SubclassWindow(c->edit, ComboEditProc);
      }
      // LBS_NOTIFY makes the list report selections back here; LBS_NOINTEGRALHEIGHT keeps it at
      // the height asked for instead of rounding to whole entries.
      DWORD ls = WS_CHILD | WS_BORDER | c->listScroll | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      if (st & CBS_SORT) ls |= LBS_SORT;
      if (st & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
      if (st & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
      if (st & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
      if (kind == CBS_SIMPLE) ls |= WS_VISIBLE;
      // The height given at creation includes the dropped list: 120 with a face of 22 leaves 98. A
      // height that leaves less than one face gets a list as high as the face.
      c->listH = std::max(c->faceH, (cs ? cs->cy : rc.bottom) - c->faceH);
      HWND list = CreateWindow("ComboLBox", "", ls, 0, c->faceH, rc.right, c->listH, hwnd,
                               (HMENU)CTL_COMBO_LIST_ID, hi, nullptr);
      if (!(c = g_combos.Get(hwnd)) || !list) return -1;
      c->list = list;
      // Must tell the list its combo box explicitly, as its parent changes just below.
      CtlListSetCombo(list, hwnd);
      if (kind != CBS_SIMPLE) {
        // The dropped list lies over other windows: it lives on the desktop while shown there,
        // and the combo box itself is as high as its face.
        SetParent(list, 0);
        SetWindowPos(hwnd, 0, 0, 0, rc.right, c->faceH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_DESTROY:
      if (c->list && IsWindow(c->list)) {
        HWND l = c->list;
        // Forgotten before it is destroyed, so messages arriving meanwhile find no list. A list
        // moved to the desktop is no longer a child and would outlive the combo box; one that is
        // still a child is destroyed along with it.
        c->list = 0;
        if (GetParent(l) != hwnd) DestroyWindow(l);
      }
      return 0;
    case WM_NCDESTROY: g_combos.Drop(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE: Layout(hwnd, c); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      c->font = (HFONT)wParam;
      c->faceH = CtlFontHeight(c->font) + 6;
      if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
      // Each child's handler may run other code, hence a new lookup before each further use.
      if ((c = g_combos.Get(hwnd)) && c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
      if ((c = g_combos.Get(hwnd))) {
        Layout(hwnd, c);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_GETFONT: return c->font;
    case WM_CTLCOLOR: {
      HWND parent = GetParent(hwnd);
      // Colour queries from the edit and the list go on to the combo box's parent; if it gives no
      // brush, the default applies.
      LRESULT r = parent ? SendMessage(parent, WM_CTLCOLOR, wParam, lParam) : 0;
      return r ? r : DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, wParam != 0);
      if ((c = g_combos.Get(hwnd)) && c->list) EnableWindow(c->list, wParam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) PaintFace(hwnd, c, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      // The edit takes the focus, and its EN_SETFOCUS then leads to CBN_SETFOCUS.
      if (c->edit) {
        SetFocus(c->edit);
        return 0;
      }
      if (!c->focus) {
        c->focus = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        CtlNotifyParent(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // Focus moving to the edit or another child does not count as leaving, so the list stays
      // open.
      if (Inside(hwnd, (HWND)wParam)) return 0;
      ShowDrop(hwnd, c, false);
      if ((c = g_combos.Get(hwnd)) && c->focus) {
        c->focus = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        CtlNotifyParent(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (Kind(hwnd) == CBS_SIMPLE) return 0;
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      RECT b;
      ButtonRect(hwnd, c, &b);
      // Without an edit the whole face works as the button; with one, just the button area does.
      if (!c->edit || PtInRect(&b, p)) {
        HWND want = c->edit ? c->edit : hwnd;
        // The focus moves first, since a loss of focus closes the list. The state is looked up
        // again afterwards because focus handlers may destroy the combo box.
        if (GetFocus() != want) SetFocus(want);
        if ((c = g_combos.Get(hwnd))) ShowDrop(hwnd, c, !c->dropped);
        // The press goes on in the list just dropped: drag into it and release on an entry.
        if ((c = g_combos.Get(hwnd)) && c->dropped && c->list) CtlListTrackFromCombo(c->list);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ComboKey(hwnd, msg, wParam)) return 0;
      // System keys not taken here go to DefWindowProc, so menu keys keep working.
      return msg == WM_SYSKEYDOWN ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    case WM_CHAR:
      if (!c->edit && c->list) {
        int before = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        char pre[2] = {(char)wParam, 0};
        // The search starts after the current entry, so typing the same letter again moves through
        // the entries that begin with it. If the search comes back to the same entry, nothing is
        // sent.
        int i = (int)SendMessage(c->list, LB_FINDSTRING, (WPARAM)before, (LPARAM)pre);
        if (i >= 0 && i != before) {
          SendMessage(c->list, LB_SETCURSEL, i, 0);
          if ((c = g_combos.Get(hwnd))) SyncEdit(hwnd, c);
          CtlNotifyParent(hwnd, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_COMMAND: {
      // The low word of lParam is the control's handle, the high word its notification code.
      HWND from = (HWND)LOWORD(lParam);
      WORD code = HIWORD(lParam);
      if (from == c->edit) {
        switch (code) {
          case EN_CHANGE: if (!c->setting) CtlNotifyParent(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: if (!c->setting) CtlNotifyParent(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS:
            if (!c->focus) {
              c->focus = true;
              CtlNotifyParent(hwnd, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS:
            // Checks where the focus is now; while it is on the combo box or a child, nothing
            // closes and the parent hears nothing.
            if (!Inside(hwnd, GetFocus())) {
              ShowDrop(hwnd, c, false);
              if ((c = g_combos.Get(hwnd)) && c->focus) {
                c->focus = false;
                CtlNotifyParent(hwnd, CBN_KILLFOCUS);
              }
            }
            break;
        }
        return 0;
      }
      if (from == c->list) {
        switch (code) {
          case LBN_SELCHANGE:
            // Updated before the parent is told, so its handler reads the new text.
            SyncEdit(hwnd, c);
            CtlNotifyParent(hwnd, CBN_SELCHANGE);
            break;
          case LBN_DBLCLK: CtlNotifyParent(hwnd, CBN_DBLCLK); break;
          case CTL_LBN_CHOSEN:
            // Choosing or cancelling matters only for an open list. The parent hears how the
            // selection ended before CBN_CLOSEUP follows.
            if (c->dropped) {
              CtlNotifyParent(hwnd, CBN_SELENDOK);
              if ((c = g_combos.Get(hwnd))) ShowDrop(hwnd, c, false);
            }
            break;
          case CTL_LBN_CANCELLED:
            if (c->dropped) {
              CtlNotifyParent(hwnd, CBN_SELENDCANCEL);
              if ((c = g_combos.Get(hwnd))) ShowDrop(hwnd, c, false);
            }
            break;
        }
        return 0;
      }
      return 0;
    }
    case WM_SETTEXT:
      if (c->edit) return SetEditText(hwnd, c, wParam, lParam);
      // A drop-down list has no text of its own to set; it shows the selected entry.
      return CB_ERR;
    case WM_GETTEXT:
      if (c->edit) return SendMessage(c->edit, WM_GETTEXT, wParam, lParam);
      {
        LPSTR buf = (LPSTR)lParam;
        if (!buf || !wParam) return 0;
        int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        std::string s = i >= 0 ? ListText(c, i) : "";
        // Leaves room for the closing zero: "Green" into 4 bytes copies 3 and gives "Gre". The
        // count returned excludes the zero.
        int n = std::min<int>((int)s.size(), (int)wParam - 1);
        memcpy(buf, s.data(), n);
        buf[n] = 0;
        return n;
      }
    case WM_GETTEXTLENGTH:
      if (c->edit) return SendMessage(c->edit, WM_GETTEXTLENGTH, 0, 0);
      {
        int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        return i >= 0 ? (LRESULT)ListText(c, i).size() : 0;
      }

    case CB_GETEDITSEL: return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
      // Answers TRUE whatever the edit returns; CB_ERR means there is no edit.
      return c->edit ? (SendMessage(c->edit, EM_SETSEL, 0, lParam), TRUE) : CB_ERR;
    case CB_LIMITTEXT:
      return c->edit ? (SendMessage(c->edit, EM_LIMITTEXT, wParam, 0), TRUE) : CB_ERR;
    case CB_ADDSTRING: return SendMessage(c->list, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return SendMessage(c->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return SendMessage(c->list, LB_DELETESTRING, wParam, 0);
    case CB_GETCOUNT: return SendMessage(c->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return c->list ? SendMessage(c->list, LB_GETCURSEL, 0, 0) : CB_ERR;
    case CB_GETLBTEXT: return SendMessage(c->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(c->list, LB_GETTEXTLEN, wParam, 0);
    case CB_RESETCONTENT:
      SendMessage(c->list, LB_RESETCONTENT, 0, 0);
      // Goes through SetEditText, so clearing the entries sends the parent no CBN_EDITCHANGE.
      if ((c = g_combos.Get(hwnd)) && c->edit)
        SetEditText(hwnd, c, 0, (LPARAM) "");
      else
        InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_FINDSTRING: return SendMessage(c->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(c->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT r = SendMessage(c->list, LB_SELECTSTRING, wParam, lParam);
      // A failed search leaves the edit as it was.
      if (r >= 0 && (c = g_combos.Get(hwnd))) SyncEdit(hwnd, c);
      return r;
    }
    case CB_SETCURSEL: {
      LRESULT r = SendMessage(c->list, LB_SETCURSEL, wParam, 0);
      // Done whatever the result, because an index of -1 clears the selection and still returns an
      // error; the edit must be emptied then too.
      if ((c = g_combos.Get(hwnd))) SyncEdit(hwnd, c);
      return r;
    }
    case CB_SHOWDROPDOWN: ShowDrop(hwnd, c, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) {
        RECT* r = (RECT*)lParam;
        GetWindowRect(hwnd, r);
        // Gives the area as if the list were open, even while it is closed: a face of 22 and a
        // list of 98 make 120.
        if (Kind(hwnd) != CBS_SIMPLE) r->bottom = r->top + c->faceH + c->listH;
      }
      return CB_OKAY;
    case CB_GETITEMDATA: return SendMessage(c->list, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return SendMessage(c->list, LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT:
      // Index -1 addresses the face instead of an entry. Heights of 0 or above 255 are refused.
      if ((short)wParam == -1) {
        int h = LOWORD(lParam);
        if (h <= 0 || h > 255) return CB_ERR;
        c->faceH = h;
        Layout(hwnd, c);
        return CB_OKAY;
      }
      return SendMessage(c->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if ((short)wParam == -1) return c->faceH;
      return SendMessage(c->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETEXTENDEDUI: c->extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extendedUI;
    case CB_DIR: {
      LRESULT r = c->list ? SendMessage(c->list, LB_DIR, wParam, lParam) : CB_ERR;
      // LB_ERRSPACE is itself negative, so it is tested before the general error case.
      return r == LB_ERRSPACE ? CB_ERRSPACE : r < 0 ? CB_ERR : r;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CtlComboListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A click in the list must not activate it, so the window holding the combo box stays active
    // while the user chooses.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  return CtlListBoxWndProc(hwnd, msg, wParam, lParam);
}
