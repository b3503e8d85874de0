// The "listbox" control and the list of a combo box ("COMBOLBOX" uses the same procedure through
// combo.cpp): strings or owner data, sorted insertion, single, multiple and extended selection,
// owner-draw fixed and variable (WM_MEASUREITEM, WM_DRAWITEM, WM_COMPAREITEM, WM_DELETEITEM),
// tab stops, item data, horizontal extent, multiple columns scrolled sideways, integral height,
// keyboard and mouse selection and the LBN_* notifications. Owns the items and selection of
// every list window.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/controls/ctlint.h"
#include "platform/win/controls/listint.h"
#include "platform/win/kernel/kernel.h"
#include <strings.h>

namespace {

// Which fields count depends on the style: text holds the string when HasStrings is true, data
// holds the owner's value, and sel is used by multiple and extended selection, while a single
// selection list reads List::cur instead. A height of 0 means the item takes the list's itemH.
struct Item {
  std::string text;
  DWORD data = 0;
  bool sel = false;
  int height = 0;
};

// State of one list window, found through g_lists. The pointer is good only until a message is
// sent, since the receiver may destroy the window, so code that goes on after a send looks the
// list up again.
struct List {
  std::vector<Item> items;
  int top = 0;
  int cur = -1;  // single selection: the selected item; multiple: the caret item
  // The fixed end of a Shift range in an extended selection list, -1 while there is none. Shift
  // choices leave it in place, so a range can grow and shrink around it.
  int anchor = -1;
  int itemH = 16;
  HFONT font = 0;
  std::vector<int> tabs;      // pixels
  std::vector<int> tabUnits;  // as LB_SETTABSTOPS gave them, in dialog units
  // Both are pixels: the width the items may scroll over, and how far the text is shifted left at
  // present.
  int hExtent = 0, xOffset = 0;
  int colW = 0;        // LB_SETCOLUMNWIDTH of a multi-column list, 0 for the default
  int lastWinH = -1;   // the window height integral height last saw
  bool wantV = false, wantH = false;   // the scroll bars the style asked for
  // Set while FixHeight resizes the window, so that the WM_SIZE this causes does not start another
  // correction.
  bool fixing = false;
  HWND combo = 0;  // the combo box this list belongs to
  // A press sets tracking and the release ends it. In between, changed gathers whether a choice
  // altered the selection and dblclk remembers a double click, as both are reported at the
  // release.
  bool focus = false, tracking = false, changed = false, dblclk = false;
  bool redraw = true;
  // The ctrl state of the press, kept for the whole drag so that letting go of the key midway does
  // not alter how the range is applied.
  bool trackCtrl = false;
  bool fromCombo = false;   // the press began on the combo box's button (CtlListTrackFromCombo)
};

// An entry is made in WM_NCCREATE and dropped in WM_NCDESTROY. A null result from Get therefore
// tells a handler that the window went away during a message it sent.
CtlStateTable<List> g_lists;

DWORD Style(HWND hwnd) { return CtlStyle(hwnd); }
bool Multi(HWND hwnd) { return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(HWND hwnd) {
  return (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// An owner-draw list without LBS_HASSTRINGS keeps just a DWORD per item. Insertion, sorting,
// searching and LB_GETTEXT all branch on this.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (Style(hwnd) & LBS_HASSTRINGS); }

// For a combo box's list the measure, draw, compare and delete messages go to the combo's parent,
// while Notify stops at the combo itself.
HWND Owner(HWND hwnd, const List* l) { return l->combo ? GetParent(l->combo) : GetParent(hwnd); }
// The window that owner messages name as the control: the owner of a combo box sees the combo's
// handle and id, not those of the inner list.
HWND Item_(HWND hwnd, const List* l) { return l->combo ? l->combo : hwnd; }
UINT CtlType(const List* l) { return l->combo ? ODT_COMBOBOX : ODT_LISTBOX; }

// A combo box receives every code whatever the list's style is. A list on its own needs LBS_NOTIFY
// for selection and double click codes, but focus changes and the full-list error are passed on
// regardless. The receiver may destroy the list, so look it up again before using l afterwards.
void Notify(HWND hwnd, List* l, WORD code) {
  if (l->combo) {
    SendMessage(l->combo, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd), MAKELPARAM(hwnd, code));
    return;
  }
  if ((Style(hwnd) & LBS_NOTIFY) || code == LBN_SETFOCUS || code == LBN_KILLFOCUS ||
      code == LBN_ERRSPACE)
    CtlNotifyParent(hwnd, code);
}

// An index outside the list is allowed and gives the common height; LB_GETITEMHEIGHT passes -1 for
// that purpose.
int ItemHeight(const List* l, int i) {
  if (i >= 0 && i < (int)l->items.size() && l->items[i].height > 0) return l->items[i].height;
  return l->itemH;
}

int ClientH(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.bottom;
}

// A multi-column list lays its items out top to bottom in columns as high as the client area
// holds whole items, and scrolls a column at a time; its top item starts a column.
bool MultiCol(HWND hwnd) { return (Style(hwnd) & LBS_MULTICOLUMN) != 0; }
// Whole items per column: a client height of 100 with items of 16 gives 6. The result is at least
// 1 because callers divide by it.
int Rows(HWND hwnd, const List* l) { return std::max(1, ClientH(hwnd) / std::max(1, l->itemH)); }
// The average character width of the list's font, measured on the screen.
int AveCharW(const List* l) {
  HDC hdc = GetDC(0);
  HFONT old = (HFONT)SelectObject(hdc, l->font ? l->font : CtlSystemFont());
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  // The previous font goes back in before the release, so the DC does not keep the list's font
  // selected.
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  return (int)tm.tmAveCharWidth;
}
int ColumnW(const List* l) {
  // Our default: fifteen average characters of the list's font.
  return l->colW > 0 ? l->colW : std::max(1, 15 * AveCharW(l));
}
int VisibleCols(HWND hwnd, const List* l) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Counts columns that fit completely, but at least one, so a window narrower than a column can
  // still be scrolled.
  return std::max(1, (int)rc.right / ColumnW(l));
}
int ColumnCount(HWND hwnd, const List* l) {
  int rows = Rows(hwnd, l);
  // Rounds up so that a partly filled last column counts: 20 items in rows of 6 make 25 / 6 = 4
  // columns.
  return ((int)l->items.size() + rows - 1) / rows;
}

// Counts the whole items that fit from the present top, so with variable heights the answer
// depends on where the list is scrolled. With items of 16 in a height of 50 the sums 16, 32 and 48
// fit and 64 does not, giving 3.
int VisibleCount(HWND hwnd, const List* l) {
  if (MultiCol(hwnd)) return Rows(hwnd, l) * VisibleCols(hwnd, l);
  int h = ClientH(hwnd), n = 0, y = 0;
  for (int i = l->top; i < (int)l->items.size(); i++) {
    y += ItemHeight(l, i);
    if (y > h) break;
    n++;
  }
  // Reached when the list is empty or the top item is taller than the window; the common height
  // then gives an estimate of at least 1.
  if (n == 0) n = std::max(1, h / std::max(1, l->itemH));
  return n;
}

// Gives the rectangle in client coordinates. Items scrolled out of view still get one, lying
// outside the client area, so a true result does not mean the item is visible.
bool ItemRect(HWND hwnd, const List* l, int i, RECT* out) {
  if (i < 0 || i >= (int)l->items.size()) return false;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (MultiCol(hwnd)) {
    int rows = Rows(hwnd, l), w = ColumnW(l);
    // With 6 rows, top 6, columns 100 wide and items of 16, item 14 lies at x = (2 - 1) * 100 =
    // 100 and y = 2 * 16 = 32; item 3 gets x = -100.
    int x = (i / rows - l->top / rows) * w, y = (i % rows) * l->itemH;
    *out = {x, y, x + w, y + l->itemH};
    return true;
  }
  int y = 0;
  // Heights may differ per item, so the position is summed from the top item: downwards for items
  // at or after it, upwards into negative y for those before it.
  if (i >= l->top)
    for (int k = l->top; k < i; k++) y += ItemHeight(l, k);
  else
    for (int k = i; k < l->top; k++) y -= ItemHeight(l, k);
  *out = {rc.left, y, rc.right, y + ItemHeight(l, i)};
  return true;
}

// Finds the item nearest to a point, also for points outside the window. A drag past an edge thus
// yields an item out of view, and choosing it scrolls the list. The answer is -1 for an empty
// list.
int ItemAt(HWND hwnd, const List* l, int x, int y) {
  if (MultiCol(hwnd)) {
    if (l->items.empty()) return -1;
    int rows = Rows(hwnd, l), w = ColumnW(l);
    // Division truncates towards zero, so negative x needs its own form to round down: with w =
    // 100, both -1 and -100 give column -1, and -101 gives -2.
    int col = x < 0 ? -1 - (-x - 1) / w : x / w;
    int row = std::clamp(y / std::max(1, l->itemH), 0, rows - 1);
    return std::clamp(l->top + col * rows + row, 0, (int)l->items.size() - 1);
  }
  // Above the window the answer is the item just before the top one, so dragging upwards moves one
  // item at a time.
  if (y < 0) return l->top > 0 ? l->top - 1 : (l->items.empty() ? -1 : 0);
  int yy = 0;
  for (int i = l->top; i < (int)l->items.size(); i++) {
    yy += ItemHeight(l, i);
    if (y < yy) return i;
  }
  return l->items.empty() ? -1 : (int)l->items.size() - 1;
}

// Positions are in different units: columns for a multi-column list, items for the vertical bar,
// pixels for the horizontal extent. The range is set without redrawing because the position call
// that follows redraws the bar.
void UpdateScroll(HWND hwnd, List* l) {
  if (MultiCol(hwnd)) {
    int rows = Rows(hwnd, l);
    SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, ColumnCount(hwnd, l) - VisibleCols(hwnd, l)),
                   FALSE);
    SetScrollPos(hwnd, SB_HORZ, l->top / rows, TRUE);
    return;
  }
  // The style's bars, not the current style: an empty range has taken a bar away meanwhile.
  if (l->wantV) {
    // The last useful top still fills the window: 10 items with 3 visible allow tops from 0 to 7.
    int maxTop = std::max(0, (int)l->items.size() - VisibleCount(hwnd, l));
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, l->top, TRUE);
  }
  if (l->wantH && l->hExtent > 0) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, l->hExtent - rc.right), FALSE);
    SetScrollPos(hwnd, SB_HORZ, l->xOffset, TRUE);
  }
}

// While WM_SETREDRAW has drawing switched off nothing is invalidated; switching it back on
// invalidates the whole window and so makes up for it.
void Invalidate(HWND hwnd, List* l) {
  if (l->redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void InvalidateItem(HWND hwnd, List* l, int i) {
  RECT r;
  if (l->redraw && ItemRect(hwnd, l, i, &r)) InvalidateRect(hwnd, &r, TRUE);
}

// Scrolling by item index goes through here. Any requested top is accepted and brought into range,
// so callers can pass top - 1 or the item count without checking.
void SetTop(HWND hwnd, List* l, int top) {
  if (MultiCol(hwnd)) {
    int rows = Rows(hwnd, l);
    int maxCol = std::max(0, ColumnCount(hwnd, l) - VisibleCols(hwnd, l));
    // Rounds down to the start of a column: with 6 rows a request for 14 becomes column 2, which
    // is item 12, provided the last scroll position allows it.
    top = std::clamp(top < 0 ? 0 : top / rows, 0, maxCol) * rows;
    if (top == l->top) return;
    l->top = top;
    Invalidate(hwnd, l);
    UpdateScroll(hwnd, l);
    return;
  }
  int maxTop = std::max(0, (int)l->items.size() - VisibleCount(hwnd, l));
  // For an empty list the inner minimum is -1; the outer maximum lifts it to 0, as std::clamp
  // needs an upper bound not below the lower one.
  top = std::clamp(top, 0, std::max(0, std::min(maxTop, (int)l->items.size() - 1)));
  if (top == l->top) return;
  l->top = top;
  Invalidate(hwnd, l);
  UpdateScroll(hwnd, l);
}

// Scrolls as little as possible to bring item i into view, and not at all if it is there already.
// A negative index, meaning no item, is ignored.
void ShowItem(HWND hwnd, List* l, int i) {
  if (i < 0) return;
  if (MultiCol(hwnd)) {
    int rows = Rows(hwnd, l), cols = VisibleCols(hwnd, l);
    int col = i / rows, topCol = l->top / rows;
    if (col < topCol)
      SetTop(hwnd, l, col * rows);
    else if (col >= topCol + cols)
      SetTop(hwnd, l, (col - cols + 1) * rows);
    return;
  }
  if (i < l->top)
    SetTop(hwnd, l, i);
  else {
    int vis = VisibleCount(hwnd, l);
    // The item becomes the last visible one: with 3 visible and top 0, item 5 moves top to 3,
    // showing items 3 to 5.
    if (i >= l->top + vis) SetTop(hwnd, l, i - vis + 1);
  }
}

// Integral height: a list shows whole items only, so its window loses the part of an item
// that its client area would show at the bottom.
void FixHeight(HWND hwnd, List* l) {
  DWORD st = Style(hwnd);
  // Variable items have no common height to round to, and a list belonging to a combo box keeps
  // the height it was given.
  if ((st & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || l->combo || l->fixing) return;
  int h = ClientH(hwnd), extra = h % std::max(1, l->itemH);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Recorded even if nothing needs cutting, so that WM_SIZE can tell a new height from a size
  // change caused by a scroll bar.
  l->lastWinH = wr.bottom - wr.top;
  // A client area lower than one item is left alone, since cutting the remainder would leave
  // nothing. Otherwise a client height of 100 with items of 16 has extra = 4 and shrinks to 96.
  if (h < l->itemH || extra == 0) return;
  l->fixing = true;
  SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The resize sends messages, so the list is looked up again. The height is read back from the
  // window rather than computed, in case the resize ended at another size.
  if ((l = g_lists.Get(hwnd))) {
    l->fixing = false;
    GetWindowRect(hwnd, &wr);
    l->lastWinH = wr.bottom - wr.top;
  }
}

void Measure(HWND hwnd, List* l, int i) {
  if (!(Style(hwnd) & LBS_OWNERDRAWVARIABLE)) return;
  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = CtlType(l);
  mis.CtlID = GetDlgCtrlID(Item_(hwnd, l));
  mis.itemID = i;
  // Filled in beforehand, so an owner that does not answer leaves the item at the common height.
  mis.itemHeight = l->itemH;
  mis.itemData = l->items[i].data;
  HWND owner = Owner(hwnd, l);
  if (owner) SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
  // The owner may have destroyed the window or removed items while it was asked, hence the new
  // lookup and the index check.
  if ((l = g_lists.Get(hwnd)) && i < (int)l->items.size()) l->items[i].height = mis.itemHeight;
}

// Where a new item goes in a sorted list.
int SortedIndex(HWND hwnd, List* l, const Item& it) {
  int n = (int)l->items.size();
  if (HasStrings(hwnd)) {
    int i = 0;
    while (i < n && lstrcmpi(l->items[i].text.c_str(), it.text.c_str()) <= 0) i++;
    return i;
  }
  HWND owner = Owner(hwnd, l);
  for (int i = 0; i < n; i++) {
    COMPAREITEMSTRUCT cis = {};
    cis.CtlType = CtlType(l);
    cis.CtlID = GetDlgCtrlID(Item_(hwnd, l));
    cis.hwndItem = Item_(hwnd, l);
    // The new item is not in the list yet, so it has no index and the owner has to judge it by
    // itemData1.
    cis.itemID1 = (UINT)-1;
    cis.itemData1 = it.data;
    cis.itemID2 = i;
    cis.itemData2 = l->items[i].data;
    // A negative answer means the new item sorts before item i. Equal items are passed over, as
    // with strings, and without an owner the item is appended.
    if (owner && (int)SendMessage(owner, WM_COMPAREITEM, 0, (LPARAM)&cis) < 0) return i;
  }
  return n;
}

// Serves both LB_ADDSTRING and LB_INSERTSTRING. The item is built first, then its place is found,
// then it is stored and measured; the result is its index or an error code.
LRESULT Insert(HWND hwnd, List* l, int at, LPARAM lParam, bool sorted) {
  Item it;
  if (HasStrings(hwnd))
    it.text = lParam ? (LPCSTR)lParam : "";
  else
    it.data = (DWORD)lParam;
  int n = (int)l->items.size();
  // Indexes arrive as signed 16-bit values in this control's messages, so the count stops at 32767
  // and the highest index is 32766.
  if (n >= 32767) {
    Notify(hwnd, l, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  if (sorted)
    at = SortedIndex(hwnd, l, it);
  else if (at < 0 || at > n) {
    // A position past the end is an error, while a negative one appends: with 3 items, 7 fails and
    // -1 gives 3.
    if (at != -1 && at > n) return LB_ERR;
    at = n;
  }
  // Sorting may have asked the owner, which could have destroyed the window.
  if (!(l = g_lists.Get(hwnd))) return LB_ERR;
  l->items.insert(l->items.begin() + at, it);
  // Keeps the selection or caret on the same item: if item 2 is current and the new one goes in at
  // 2, the old one is now 3. The value -1 is below any position and stays.
  if (l->cur >= at) l->cur++;
  if (l->anchor >= at) l->anchor++;
  // Has to come after the insertion, because Measure reads the item's data from the list and
  // stores the height there.
  Measure(hwnd, l, at);
  if (!(l = g_lists.Get(hwnd))) return LB_ERR;
  Invalidate(hwnd, l);
  UpdateScroll(hwnd, l);
  return at;
}

// Must be called while item i is still in the list, since its data is handed to the owner. The
// owner may destroy the window, so callers look the list up again afterwards.
void DeleteNotify(HWND hwnd, List* l, int i) {
  if (!OwnerDraw(hwnd)) return;
  DELETEITEMSTRUCT dis = {};
  dis.CtlType = CtlType(l);
  dis.CtlID = GetDlgCtrlID(Item_(hwnd, l));
  dis.itemID = i;
  dis.hwndItem = Item_(hwnd, l);
  dis.itemData = l->items[i].data;
  HWND owner = Owner(hwnd, l);
  if (owner) SendMessage(owner, WM_DELETEITEM, 0, (LPARAM)&dis);
}

// Searches circularly from the item after start, which makes start itself the last one tried.
int Find(HWND hwnd, const List* l, int start, LPCSTR s, bool exact) {
  int n = (int)l->items.size();
  if (n == 0 || !s) return LB_ERR;
  size_t len = strlen(s);
  for (int k = 1; k <= n; k++) {
    // With 5 items and start 3 the order is 4, 0, 1, 2, 3. A start outside the list, such as -1,
    // searches from 0 to the end instead.
    int i = (start + k) % n;
    if (start < 0 || start >= n) i = k - 1;
    const Item& it = l->items[i];
    if (!HasStrings(hwnd)) {
      if (it.data == (DWORD)(uintptr_t)s) return i;
      continue;
    }
    // Both kinds of match ignore case; they differ in whether the whole text or just its beginning
    // has to agree.
    if (exact ? lstrcmpi(it.text.c_str(), s) == 0
              : (it.text.size() >= len && strncasecmp(it.text.c_str(), s, len) == 0))
      return i;
  }
  return LB_ERR;
}

// Single selection: selects i (or none for -1).
void SelectOne(HWND hwnd, List* l, int i) {
  // Choosing the current item again does nothing, not even scroll it back into view.
  if (l->cur == i) return;
  // The old item is invalidated so its highlight disappears; with no old item the index is -1 and
  // the call has no effect.
  InvalidateItem(hwnd, l, l->cur);
  l->cur = i;
  InvalidateItem(hwnd, l, i);
  ShowItem(hwnd, l, i);
}

// Indexes outside the list are ignored and unchanged items are not repainted, so callers can sweep
// over the whole list without causing flicker.
void SetItemSel(HWND hwnd, List* l, int i, bool on) {
  if (i < 0 || i >= (int)l->items.size() || l->items[i].sel == on) return;
  l->items[i].sel = on;
  InvalidateItem(hwnd, l, i);
}

// Moves the caret of a multiple or extended list. It shares cur with SelectOne but leaves the sel
// flags alone, as they hold the selection there.
void SetCaret(HWND hwnd, List* l, int i) {
  if (l->cur == i) return;
  InvalidateItem(hwnd, l, l->cur);
  l->cur = i;
  InvalidateItem(hwnd, l, i);
  ShowItem(hwnd, l, i);
}

// A user choice of item i (mouse or key): the selection per style. Answers whether it changed.
bool Choose(HWND hwnd, List* l, int i, bool shift, bool ctrl, bool toggle) {
  if (i < 0 || i >= (int)l->items.size()) return false;
  DWORD st = Style(hwnd);
  if (!Multi(hwnd)) {
    bool ch = l->cur != i;
    SelectOne(hwnd, l, i);
    return ch;
  }
  // The branches below may clear an item and then set it again, so the net change is found by
  // comparing with this copy rather than by watching single steps.
  std::vector<bool> before;
  for (auto& it : l->items) before.push_back(it.sel);
  if (st & LBS_EXTENDEDSEL) {
    // With anchor 2 and i 5, items 2 to 5 become selected. Without Ctrl the others are cleared
    // first; with Ctrl they stay. The anchor is not moved, so the next Shift choice measures from
    // the same end.
    if (shift && l->anchor >= 0) {
      if (!ctrl)
        for (int k = 0; k < (int)l->items.size(); k++) SetItemSel(hwnd, l, k, false);
      int a = std::min(l->anchor, i), b = std::max(l->anchor, i);
      for (int k = a; k <= b; k++) SetItemSel(hwnd, l, k, true);
    } else if (ctrl) {
      SetItemSel(hwnd, l, i, !l->items[i].sel);
      l->anchor = i;
    } else {
      // A plain choice leaves item i as the sole selection and makes it the anchor for later
      // ranges.
      for (int k = 0; k < (int)l->items.size(); k++) SetItemSel(hwnd, l, k, k == i);
      l->anchor = i;
    }
  } else if (toggle) {
    SetItemSel(hwnd, l, i, !l->items[i].sel);
  }
  SetCaret(hwnd, l, i);
  for (size_t k = 0; k < l->items.size(); k++)
    if (before[k] != l->items[k].sel) return true;
  return false;
}

// Expects the font and default colours to be in hdc already, as Paint arranges. Owner-draw items
// are handed to the owner entirely, including the selection and focus look.
void DrawItem(HWND hwnd, List* l, HDC hdc, int i, UINT action) {
  RECT r;
  if (!ItemRect(hwnd, l, i, &r)) return;
  const Item& it = l->items[i];
  // In multiple selection cur is just the caret, so the highlight follows the item's own flag.
  bool sel = Multi(hwnd) ? it.sel : i == l->cur;
  bool focus = l->focus && i == l->cur;
  if (OwnerDraw(hwnd)) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = CtlType(l);
    dis.CtlID = GetDlgCtrlID(Item_(hwnd, l));
    dis.itemID = i;
    dis.itemAction = action;
    dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = Item_(hwnd, l);
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = it.data;
    HWND owner = Owner(hwnd, l);
    if (owner) SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    return;
  }
  // Paint draws successive items with the same DC, so the colours are put back afterwards or a
  // selected item would tint the next one.
  COLORREF oldText = GetTextColor(hdc), oldBk = GetBkColor(hdc);
  if (sel) {
    FillRect(hdc, &r, UserGetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  } else if (!IsWindowEnabled(hwnd)) {
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(hdc, TRANSPARENT);
  int x = r.left + 1 - l->xOffset;
  // The tab origin is the shifted x, so tab columns move along with the text when the list is
  // scrolled sideways.
  if (Style(hwnd) & LBS_USETABSTOPS)
    TabbedTextOut(hdc, x, r.top, it.text.data(), (int)it.text.size(), (int)l->tabs.size(),
                  l->tabs.empty() ? nullptr : l->tabs.data(), x);
  else
    TextOut(hdc, x, r.top, it.text.data(), (int)it.text.size());
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  if (focus) DrawFocusRect(hdc, &r);
}

// Colours come from the combo box for its own list and from CtlGetColors otherwise, with the
// system window colour if no brush is returned.
void Paint(HWND hwnd, List* l) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  HBRUSH hbr = l->combo ? (HBRUSH)SendMessage(l->combo, WM_CTLCOLOR, (WPARAM)hdc,
                                              MAKELPARAM(hwnd, CTLCOLOR_LISTBOX))
                        : CtlGetColors(hwnd, hdc, CTLCOLOR_LISTBOX);
  if (!hbr) hbr = UserGetSysColorBrush(COLOR_WINDOW);
  // Asking for colours runs other code that may destroy the window; EndPaint is still owed for the
  // BeginPaint above.
  if (!(l = g_lists.Get(hwnd))) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The whole background is filled here because WM_ERASEBKGND draws nothing.
  FillRect(hdc, &rc, hbr);
  HFONT old = (HFONT)SelectObject(hdc, l->font ? l->font : CtlSystemFont());
  if (MultiCol(hwnd)) {
    RECT r;
    // Stops at the first column that starts beyond the right edge, so a column cut off by the edge
    // is still drawn.
    for (int i = l->top; i < (int)l->items.size() && ItemRect(hwnd, l, i, &r) && r.left < rc.right;
         i++) {
      DrawItem(hwnd, l, hdc, i, ODA_DRAWENTIRE);
      if (!(l = g_lists.Get(hwnd))) break;
    }
  } else {
    int y = 0;
    for (int i = l->top; i < (int)l->items.size() && y < rc.bottom; i++) {
      DrawItem(hwnd, l, hdc, i, ODA_DRAWENTIRE);
      // An owner may destroy the list while drawing. Leaving the loop instead of returning lets
      // the font be restored and the painting be ended.
      if (!(l = g_lists.Get(hwnd))) break;
      y += ItemHeight(l, i);
    }
  }
  SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

void KeyMove(HWND hwnd, List* l, int vk) {
  int n = (int)l->items.size();
  if (n == 0) return;
  // Without a current item movement starts from 0. Down and Right then choose item 0 itself, which
  // is why they test cur again below.
  int c = l->cur < 0 ? 0 : l->cur;
  int vis = VisibleCount(hwnd, l);
  // Across columns Left and Right move a column, a page is the columns in view.
  bool cols = MultiCol(hwnd);
  // In a single column a page is one item less than is visible, so 8 visible items move by 7 and
  // one stays in view as a landmark.
  int side = cols ? Rows(hwnd, l) : 1, page = cols ? vis : vis - 1;
  int i = c;
  switch (vk) {
    case VK_UP: i = c - 1; break;
    case VK_LEFT: i = c - side; break;
    case VK_DOWN: i = l->cur < 0 ? 0 : c + 1; break;
    case VK_RIGHT: i = l->cur < 0 ? 0 : c + side; break;
    case VK_PRIOR: i = c - page; break;
    case VK_NEXT: i = c + page; break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    // Space acts on the caret item without moving: it toggles in a multiple list, selects or with
    // Ctrl toggles in an extended one, and does nothing in a single selection list.
    case VK_SPACE:
      if (Style(hwnd) & LBS_MULTIPLESEL) {
        SetItemSel(hwnd, l, c, !l->items[c].sel);
        Notify(hwnd, l, LBN_SELCHANGE);
      } else if (Style(hwnd) & LBS_EXTENDEDSEL) {
        if (Choose(hwnd, l, c, false, GetKeyState(VK_CONTROL) < 0, false))
          Notify(hwnd, l, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  // Moves past either end stop at the first or last item.
  i = std::clamp(i, 0, n - 1);
  if (Style(hwnd) & LBS_MULTIPLESEL) {
    SetCaret(hwnd, l, i);
    return;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Ctrl with a movement key moves the caret alone, so that Ctrl and Space can then add separate
  // items to the selection.
  if ((Style(hwnd) & LBS_EXTENDEDSEL) && ctrl && !shift) {
    SetCaret(hwnd, l, i);
    return;
  }
  // A combo box is notified even if the selection stayed the same, for example on Up at the first
  // item.
  if (Choose(hwnd, l, i, shift, false, false) || l->combo) Notify(hwnd, l, LBN_SELCHANGE);
}

}  // namespace

// Once set, notifications go to the combo box, owner messages go to its parent, and integral
// height no longer applies.
void CtlListSetCombo(HWND hwndList, HWND hwndCombo) {
  List* l = g_lists.Get(hwndList);
  if (l) l->combo = hwndCombo;
}

HWND CtlListCombo(HWND hwndList) {
  List* l = g_lists.Get(hwndList);
  return l ? l->combo : 0;
}

// The list saw no button press of its own, so the state a press would set is prepared here. The
// capture then sends the mouse moves and the release to the list.
void CtlListTrackFromCombo(HWND hwndList) {
  List* l = g_lists.Get(hwndList);
  if (!l || !l->combo) return;
  l->tracking = l->fromCombo = true;
  l->changed = l->dblclk = l->trackCtrl = false;
  SetCapture(hwndList);
}

// Answers the number of stops even if room is smaller, so a call with null stops asks for the size
// needed. The values are the dialog units as they were set; -1 means the window has no list state.
int CtlListTabStops(HWND hwndList, int* stops, int room) {
  const List* l = g_lists.Get(hwndList);
  if (!l) return -1;
  int n = (int)l->tabUnits.size();
  for (int i = 0; stops && i < n && i < room; i++) stops[i] = l->tabUnits[i];
  return n;
}

LRESULT CtlListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  List* l = g_lists.Get(hwnd);
  // Covers messages that arrive before WM_NCCREATE or after the state was dropped; the cases below
  // can rely on l being set.
  if (!l && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  // A count taken on entry. Loops that send messages also check the live size, as the owner may
  // change the list meanwhile.
  int n = l ? (int)l->items.size() : 0;
  switch (msg) {
    case WM_NCCREATE:
      // The common height starts as that of the default font, so an owner asked in WM_CREATE finds
      // a sensible value filled in.
      l = g_lists.Make(hwnd);
      l->itemH = CtlFontHeight(0);
      l->wantV = (Style(hwnd) & WS_VSCROLL) != 0;
      l->wantH = (Style(hwnd) & WS_HSCROLL) != 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      DWORD st = Style(hwnd);
      if (OwnerDraw(hwnd)) {
        // The owner tells the height of the items of a fixed list once.
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = CtlType(l);
        mis.CtlID = GetDlgCtrlID(Item_(hwnd, l));
        mis.itemHeight = l->itemH;
        HWND owner = Owner(hwnd, l);
        if (owner && (st & LBS_OWNERDRAWFIXED)) SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
        // An answer of 0 keeps the font's height, and a list with variable items gets here without
        // having asked.
        if ((l = g_lists.Get(hwnd)) && mis.itemHeight > 0) l->itemH = mis.itemHeight;
      }
      if (l) FixHeight(hwnd, l);
      if ((l = g_lists.Get(hwnd))) UpdateScroll(hwnd, l);
      return 0;
    }
    case WM_NCDESTROY:
      // The owner hears of each item while the list still exists, so it can release what the item
      // data refers to; the state is dropped after that.
      if (OwnerDraw(hwnd))
        for (int i = 0; i < n && (l = g_lists.Get(hwnd)) && i < (int)l->items.size(); i++)
          DeleteNotify(hwnd, l, i);
      g_lists.Drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      l->font = (HFONT)wParam;
      // Owner-draw items keep the height their owner gave, whatever the font.
      if (!OwnerDraw(hwnd)) {
        l->itemH = CtlFontHeight(l->font);
        FixHeight(hwnd, l);
        if (!(l = g_lists.Get(hwnd))) return 0;
      }
      UpdateScroll(hwnd, l);
      if (LOWORD(lParam)) Invalidate(hwnd, l);
      return 0;
    case WM_GETFONT: return l->font;
    case WM_SETREDRAW:
      l->redraw = wParam != 0;
      if (l->redraw) {
        UpdateScroll(hwnd, l);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE: {
      // A new window height is made integral; a scroll bar coming or going is not a resize.
      RECT wr;
      GetWindowRect(hwnd, &wr);
      if (wr.bottom - wr.top != l->lastWinH) FixHeight(hwnd, l);
      if ((l = g_lists.Get(hwnd))) UpdateScroll(hwnd, l);
      return 0;
    }
    case WM_ENABLE: Invalidate(hwnd, l); return 0;
    // Claims the background as done, since Paint fills it.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, l); return 0;
    case WM_SETFOCUS:
      l->focus = true;
      InvalidateItem(hwnd, l, l->cur);
      Notify(hwnd, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focus = false;
      InvalidateItem(hwnd, l, l->cur);
      Notify(hwnd, l, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: {
      // Clicking the list of a combo box does not take the focus. Setting the focus sends
      // messages, hence the lookup that follows.
      if (!l->combo && GetFocus() != hwnd) SetFocus(hwnd);
      if (!(l = g_lists.Get(hwnd))) return 0;
      int i = ItemAt(hwnd, l, (short)LOWORD(lParam), (short)HIWORD(lParam));
      l->dblclk = msg == WM_LBUTTONDBLCLK;
      l->fromCombo = false;
      l->trackCtrl = (wParam & 0x0008) != 0;
      l->tracking = true;
      // The result is held until the button is released, so a whole drag ends in one
      // LBN_SELCHANGE.
      l->changed = Choose(hwnd, l, i, (wParam & 0x0004) != 0, (wParam & 0x0008) != 0,
                          (Style(hwnd) & LBS_MULTIPLESEL) != 0);
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (l->tracking && l->fromCombo) {
        // Dragged down from the button: the list follows only while the mouse is over it.
        POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (!PtInRect(&rc, p)) return 0;
      }
      // An LBS_MULTIPLESEL list chooses at the press and does not follow the drag.
      if (l->tracking && !(Style(hwnd) & LBS_MULTIPLESEL)) {
        int i = ItemAt(hwnd, l, (short)LOWORD(lParam), (short)HIWORD(lParam));
        // An extended list is dragged as if Shift were held, so the range runs from the anchor the
        // press set. A change is added to changed and not withdrawn, even if the drag returns to
        // its starting point.
        if (i != l->cur &&
            Choose(hwnd, l, i, (Style(hwnd) & LBS_EXTENDEDSEL) != 0, l->trackCtrl, false))
          l->changed = true;
      }
      return 0;
    case WM_LBUTTONUP:
      if (l->tracking && l->fromCombo) {
        // Released over an item: it is chosen; anywhere else the list stays down as a click
        // on the button leaves it.
        l->tracking = l->fromCombo = false;
        ReleaseCapture();
        if (!(l = g_lists.Get(hwnd))) return 0;
        POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (!PtInRect(&rc, p) || l->items.empty()) return 0;
        // The result is ignored on purpose: the combo box is told of the choice even if that item
        // was already selected.
        Choose(hwnd, l, ItemAt(hwnd, l, p.x, p.y), false, false, false);
        Notify(hwnd, l, LBN_SELCHANGE);
        if ((l = g_lists.Get(hwnd)) && l->combo)
          SendMessage(l->combo, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
                      MAKELPARAM(hwnd, CTL_LBN_CHOSEN));
        return 0;
      }
      if (l->tracking) {
        l->tracking = false;
        ReleaseCapture();
        if (!(l = g_lists.Get(hwnd))) return 0;
        // Copied out because the first notification may destroy the list, and the double click has
        // to come after the selection change.
        bool dbl = l->dblclk;
        if (l->changed || l->combo) Notify(hwnd, l, LBN_SELCHANGE);
        if (dbl && (l = g_lists.Get(hwnd))) Notify(hwnd, l, LBN_DBLCLK);
        // The combo box learns last how the click ended: chosen if the button was released over
        // the list, cancelled otherwise.
        if ((l = g_lists.Get(hwnd)) && l->combo) {
          POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
          RECT rc;
          GetClientRect(hwnd, &rc);
          SendMessage(l->combo, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
                      MAKELPARAM(hwnd, PtInRect(&rc, p) ? CTL_LBN_CHOSEN : CTL_LBN_CANCELLED));
        }
      }
      return 0;
    case WM_KEYDOWN: {
      if (Style(hwnd) & LBS_WANTKEYBOARDINPUT) {
        // The owner may translate the key: -2 means it has dealt with it, 0 or more is an item to
        // choose, and -1, also used when there is no owner, leaves the key to KeyMove.
        HWND owner = Owner(hwnd, l);
        LRESULT r =
            owner ? SendMessage(owner, WM_VKEYTOITEM, wParam, MAKELPARAM(hwnd, (WORD)l->cur)) : -1;
        if (!(l = g_lists.Get(hwnd))) return 0;
        if (r == -2) return 0;
        if (r >= 0) {
          if (Choose(hwnd, l, (int)r, false, false, false)) Notify(hwnd, l, LBN_SELCHANGE);
          return 0;
        }
      }
      KeyMove(hwnd, l, wParam);
      return 0;
    }
    case WM_CHAR: {
      // Space was already handled as a key in WM_KEYDOWN.
      if (wParam == ' ' || !HasStrings(hwnd)) return 0;
      char pre[2] = {(char)wParam, 0};
      // The search begins after the current item, so repeating a letter steps through the items
      // starting with it: in "Ann", "Bob", "Bea", pressing b on item 1 goes to 2, and again back
      // to 1.
      int i = Find(hwnd, l, l->cur, pre, false);
      if (i >= 0 && Choose(hwnd, l, i, false, false, false)) Notify(hwnd, l, LBN_SELCHANGE);
      return 0;
    }
    case WM_VSCROLL: {
      int vis = VisibleCount(hwnd, l);
      switch (wParam) {
        case SB_LINEUP: SetTop(hwnd, l, l->top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, l, l->top + 1); break;
        // A page keeps one item in view but moves by at least one, so a window showing a single
        // item still scrolls.
        case SB_PAGEUP: SetTop(hwnd, l, l->top - std::max(1, vis - 1)); break;
        case SB_PAGEDOWN: SetTop(hwnd, l, l->top + std::max(1, vis - 1)); break;
        case SB_TOP: SetTop(hwnd, l, 0); break;
        case SB_BOTTOM: SetTop(hwnd, l, n); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: SetTop(hwnd, l, LOWORD(lParam)); break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      if (MultiCol(hwnd)) {
        // Steps are whole columns counted in items, so the top item stays at the start of a
        // column; the thumb position is a column number and is multiplied by rows.
        int rows = Rows(hwnd, l), page = rows * VisibleCols(hwnd, l);
        switch (wParam) {
          case SB_LINEUP: SetTop(hwnd, l, l->top - rows); break;
          case SB_LINEDOWN: SetTop(hwnd, l, l->top + rows); break;
          case SB_PAGEUP: SetTop(hwnd, l, l->top - page); break;
          case SB_PAGEDOWN: SetTop(hwnd, l, l->top + page); break;
          case SB_TOP: SetTop(hwnd, l, 0); break;
          case SB_BOTTOM: SetTop(hwnd, l, n); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: SetTop(hwnd, l, LOWORD(lParam) * rows); break;
        }
        return 0;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      // With an extent of 300 and a client width of 200 the offset runs from 0 to 100.
      int maxX = std::max(0, l->hExtent - rc.right), x = l->xOffset;
      switch (wParam) {
        case SB_LINEUP: x -= 8; break;
        case SB_LINEDOWN: x += 8; break;
        case SB_PAGEUP: x -= rc.right; break;
        case SB_PAGEDOWN: x += rc.right; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: x = LOWORD(lParam); break;
      }
      x = std::clamp(x, 0, maxX);
      if (x != l->xOffset) {
        l->xOffset = x;
        Invalidate(hwnd, l);
        UpdateScroll(hwnd, l);
      }
      return 0;
    }

    case LB_ADDSTRING: return Insert(hwnd, l, -1, lParam, (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(hwnd, l, (short)wParam, lParam, false);
    case LB_DELETESTRING: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      // Comes before the removal because the owner is given the item's data.
      DeleteNotify(hwnd, l, i);
      if (!(l = g_lists.Get(hwnd))) return LB_ERR;
      l->items.erase(l->items.begin() + i);
      // In a multiple list the caret stays at the same position or moves to the new last item,
      // becoming -1 when the list is empty. In a single selection list deleting the selected item
      // leaves nothing selected.
      if (l->cur == i)
        l->cur = Multi(hwnd) ? std::min(i, (int)l->items.size() - 1) : -1;
      else if (l->cur > i)
        l->cur--;
      // Deleting the anchor item clears the anchor; deleting one before it shifts it down along
      // with its item.
      if (l->anchor >= i) l->anchor = l->anchor == i ? -1 : l->anchor - 1;
      if (l->top > 0 && l->top >= (int)l->items.size())
        l->top = std::max(0, (int)l->items.size() - 1);
      Invalidate(hwnd, l);
      UpdateScroll(hwnd, l);
      return (LRESULT)l->items.size();
    }
    // Items stay in the list while their owner is notified one by one, and are then removed
    // together.
    case LB_RESETCONTENT:
      for (int i = 0; i < n && (l = g_lists.Get(hwnd)) && i < (int)l->items.size(); i++)
        DeleteNotify(hwnd, l, i);
      if (!(l = g_lists.Get(hwnd))) return 0;
      l->items.clear();
      l->cur = l->anchor = -1;
      l->top = 0;
      Invalidate(hwnd, l);
      UpdateScroll(hwnd, l);
      return 0;
    case LB_SETSEL: {
      if (!Multi(hwnd)) return LB_ERR;
      int i = (short)LOWORD(lParam);
      // Index -1 applies to all items and leaves caret and anchor where they are.
      if (i == -1) {
        for (int k = 0; k < n; k++) SetItemSel(hwnd, l, k, wParam != 0);
        return 0;
      }
      if (i < 0 || i >= n) return LB_ERR;
      SetItemSel(hwnd, l, i, wParam != 0);
      // Selecting an item also makes it the caret and the anchor, so a following Shift click
      // extends from it; deselecting moves neither.
      if (wParam) {
        SetCaret(hwnd, l, i);
        l->anchor = i;
      }
      return 0;
    }
    case LB_SETCURSEL: {
      if (Multi(hwnd)) return LB_ERR;
      int i = (short)wParam;
      // Any index outside the list clears the selection. The answer is then LB_ERR even when
      // clearing was what the caller asked for with -1.
      if (i < -1 || i >= n) i = -1;
      SelectOne(hwnd, l, i);
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETSEL: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      return Multi(hwnd) ? l->items[i].sel : i == l->cur;
    }
    case LB_GETCURSEL:
      if (Multi(hwnd)) return l->cur;
      return l->cur < 0 ? LB_ERR : l->cur;
    case LB_GETTEXT: {
      int i = (short)wParam;
      if (i < 0 || i >= n || !lParam) return LB_ERR;
      if (!HasStrings(hwnd)) {
        // Without strings the buffer receives the item's 4 bytes of data instead of text, matching
        // the length that LB_GETTEXTLEN gives.
        SetDword((void*)lParam, 0, l->items[i].data);
        return 4;
      }
      // The terminator is copied too, so the buffer needs one byte more than the length returned
      // here and by LB_GETTEXTLEN.
      memcpy((char*)lParam, l->items[i].text.c_str(), l->items[i].text.size() + 1);
      return (LRESULT)l->items[i].text.size();
    }
    case LB_GETTEXTLEN: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      return HasStrings(hwnd) ? (LRESULT)l->items[i].text.size() : 4;
    }
    case LB_GETCOUNT: return n;
    case LB_FINDSTRING: return Find(hwnd, l, (short)wParam, (LPCSTR)lParam, false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, l, (short)wParam, (LPCSTR)lParam, true);
    case LB_SELECTSTRING: {
      int i = Find(hwnd, l, (short)wParam, (LPCSTR)lParam, false);
      if (i < 0) return LB_ERR;
      // In a multiple list the found item is added to the selection and the others stay selected.
      if (Multi(hwnd))
        SetItemSel(hwnd, l, i, true), SetCaret(hwnd, l, i);
      else
        SelectOne(hwnd, l, i);
      return i;
    }
    case LB_GETTOPINDEX: return l->top;
    case LB_SETTOPINDEX:
      // The maximum with 1 lets index 0 through for an empty list.
      if ((short)wParam < 0 || (short)wParam >= std::max(1, n)) return LB_ERR;
      SetTop(hwnd, l, (short)wParam);
      return 0;
    case LB_GETSELCOUNT: {
      if (!Multi(hwnd)) return LB_ERR;
      int c = 0;
      for (auto& it : l->items) c += it.sel;
      return c;
    }
    case LB_GETSELITEMS: {
      if (!Multi(hwnd)) return LB_ERR;
      int* out = (int*)lParam;
      int c = 0;
      // Stops after wParam items, so the caller's array is not overrun; with a null array the
      // items are merely counted up to that limit.
      for (int i = 0; i < n && c < (int)wParam; i++)
        if (l->items[i].sel) {
          if (out) out[c] = i;
          c++;
        }
      return c;
    }
    case LB_SETTABSTOPS: {
      // Tab stops come in dialog units: a quarter of the dialog base width (the system font's,
      // whatever font the list draws with), as their callers convert pixels to them.
      l->tabs.clear();
      int cx = 0, cy = 0;
      CtlDialogBaseUnits(0, &cx, &cy);
      const int* tabs = (const int*)lParam;
      l->tabUnits.clear();
      if (tabs) l->tabUnits.assign(tabs, tabs + wParam);
      // A single value is a spacing, repeated 32 times: 20 units with a base width of 8 give 40,
      // 80 and so on to 1280 pixels. Multiplying before dividing keeps rounding errors from adding
      // up.
      if (wParam == 1 && tabs) {
        for (int x = 1; x <= 32; x++) l->tabs.push_back(x * tabs[0] * cx / 4);
      } else {
        // Several values are positions of their own, each converted separately.
        for (int i = 0; tabs && i < (int)wParam; i++) l->tabs.push_back(tabs[i] * cx / 4);
      }
      Invalidate(hwnd, l);
      return TRUE;
    }
    case LB_GETHORIZONTALEXTENT: return l->hExtent;
    case LB_SETHORIZONTALEXTENT:
      l->hExtent = wParam;
      UpdateScroll(hwnd, l);
      return 0;
    case LB_SETCOLUMNWIDTH:
      l->colW = wParam;
      if (MultiCol(hwnd)) {
        // A new width changes how many columns fit, so the top is brought back into range. SetTop
        // returns early if it did not move, hence the explicit repaint and scroll bar update.
        SetTop(hwnd, l, l->top);
        Invalidate(hwnd, l);
        UpdateScroll(hwnd, l);
      }
      return 0;
    case LB_GETITEMRECT: {
      RECT r;
      if (!ItemRect(hwnd, l, (short)wParam, &r)) return LB_ERR;
      if (lParam) *(RECT*)lParam = r;
      return 0;
    }
    case LB_GETITEMDATA: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      return (LRESULT)l->items[i].data;
    }
    case LB_SETITEMDATA: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      l->items[i].data = (DWORD)lParam;
      return 0;
    }
    case LB_SELITEMRANGE: {
      if (!Multi(hwnd)) return LB_ERR;
      // The ends may come in either order and the range is cut at the last item: 7 and 3 in a list
      // of 5 affect items 3 and 4.
      int a = LOWORD(lParam), b = HIWORD(lParam);
      if (a > b) std::swap(a, b);
      for (int i = a; i <= b && i < n; i++) SetItemSel(hwnd, l, i, wParam != 0);
      return 0;
    }
    case LB_SETCARETINDEX: {
      int i = (short)wParam;
      if (i < 0 || i >= n) return LB_ERR;
      // A single selection list has no separate caret, so moving it selects the item.
      if (Multi(hwnd))
        SetCaret(hwnd, l, i);
      else
        SelectOne(hwnd, l, i);
      return 0;
    }
    case LB_GETCARETINDEX: return l->cur;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      if (h <= 0 || h > 255) return LB_ERR;
      // With variable heights the value applies to one item. Otherwise wParam is ignored, the
      // height holds for the whole list, and the window height is made integral again.
      if (Style(hwnd) & LBS_OWNERDRAWVARIABLE) {
        int i = (short)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        l->items[i].height = h;
      } else {
        l->itemH = h;
        FixHeight(hwnd, l);
        if (!(l = g_lists.Get(hwnd))) return LB_ERR;
      }
      Invalidate(hwnd, l);
      UpdateScroll(hwnd, l);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      return ItemHeight(l, (Style(hwnd) & LBS_OWNERDRAWVARIABLE) ? (short)wParam : -1);
    case LB_DIR: return CtlListDir(hwnd, wParam, (LPCSTR)lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
