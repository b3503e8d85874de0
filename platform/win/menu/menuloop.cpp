// The menu on the screen: the bar's layout in lines and its painting (USER asks MenuMeasureBar
// for the bar's height in WM_NCCALCSIZE and calls MenuPaintBar from its non-client painting),
// the popup windows, and the menu loop that the bar (SC_MOUSEMENU,
// SC_KEYMENU) and TrackPopupMenu run: keyboard and mouse selection with WM_INITMENU,
// WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR and WM_ENTERIDLE to the owner, every message
// offered to the WH_MSGFILTER hooks as MSGF_MENU, and the chosen command sent at the end.
// Owns the state of the running loop (one at a time) and the popup window class.
#include <algorithm>
#include <cstring>

#include "platform/win/menu/mnuint.h"

namespace {

constexpr char kPopupClass[] = "#32768";
constexpr int kBarPad = 8, kPopupPadL = 16, kPopupPadR = 16, kSepH = 8;
bool g_inited;

struct Level {
  HMENU hmenu;
  HWND hwndPopup;              // 0 for the bar
  int sel;                     // selected item, -1 for none
};

struct Loop {
  HWND hwndOwner = 0;
  HMENU hBar = 0;              // the bar the loop started from, 0 for a lone popup
  std::vector<Level> levels;
  bool fEnd = false;
  UINT cmd = 0;
  bool fCmd = false, fSysCmd = false;
  bool fButtonDown = false;
  bool fMouse = false;         // the last selection came from the mouse
  UINT track = 0;              // TrackPopupMenu flags
  bool fAltDown = false;       // Alt or F10 went down inside the loop: its release closes it
  bool fSysBox = false;        // the system menu dropped from a click on the system box...
  DWORD tSysBox = 0;           // ...at this time: a second click there in time closes the window
};
Loop* g_loop;

HFONT MenuFont() { return (HFONT)GetStockObject(SYSTEM_FONT); }

SIZE TextSize(HDC hdc, const std::string& s) {
  SIZE sz = {0, 0};
  std::string t;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
    t += s[i];
  }
  GetTextExtentPoint(hdc, t.c_str(), (int)t.size(), &sz);
  return sz;
}

SIZE BitmapSize(DWORD hbm) {
  BITMAP bm;
  memset(&bm, 0, sizeof bm);
  SIZE sz = {0, 0};
  if (hbm && GetObject((HGDIOBJ)hbm, sizeof bm, &bm)) sz = {bm.bmWidth, bm.bmHeight};
  return sz;
}

SIZE MeasureOwnerDraw(HWND owner, const MnuItem& it) {
  MEASUREITEMSTRUCT mi = {ODT_MENU, 0, it.id, 0, 0, it.data};
  if (owner) SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mi);
  return {(int)mi.itemWidth, (int)mi.itemHeight};
}

// The bar's rectangle in window coordinates, as USER reserved it (empty when there is none).
RECT BarRect(HWND hwnd) {
  RECT rc = {0, 0, 0, 0};
  if (!UserGetMenuBarRect(hwnd, &rc)) SetRectEmpty(&rc);
  return rc;
}

// Lays the bar's items out in lines from the top left corner of the bar's place and answers
// the number of lines. Items go left to right; one that does not fit on the line, or that
// carries MF_MENUBREAK or MF_MENUBARBREAK, starts the next line, except as the first item of its
// line (an item wider than the bar sits alone on its line, cut at the right). From an MF_HELP
// item on, the rest of its line sits at the right end. The layout is kept until the items
// change, DrawMenuBar is called or the place or the window differs.
int LayoutBar(HWND hwnd, HMENU h, const RECT& bar) {
  MnuMenu* m = MnuGet(h);
  if (!m) return 0;
  if (!m->fBarDirty && m->hwndBar == hwnd && m->rcBar.left == bar.left &&
      m->rcBar.top == bar.top && m->rcBar.right == bar.right)
    return m->nBarLines;
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  const int lineH = GetSystemMetrics(SM_CYMENU);
  const size_t n = m->items.size();
  int x = bar.left, y = bar.top, lines = 1;
  size_t lineStart = 0, helpFrom = n;
  auto endLine = [&](size_t end) {
    int shift = bar.right - x;
    if (helpFrom < end && shift > 0)
      for (size_t k = helpFrom; k < end; k++) OffsetRect(&m->items[k].rc, shift, 0);
    helpFrom = n;
  };
  for (size_t i = 0; i < n; i++) {
    MnuItem& it = m->items[i];
    int w;
    if (it.flags & MF_OWNERDRAW) w = MeasureOwnerDraw(hwnd, it).cx;
    else if (it.flags & MF_BITMAP) w = BitmapSize(it.data).cx + kBarPad;
    else w = TextSize(hdc, it.text).cx + 2 * kBarPad;
    if (w < 0) w = 0;
    bool brk = (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0;
    if (i > lineStart && (brk || x + w > bar.right)) {
      endLine(i);
      x = bar.left;
      y += lineH;
      lines++;
      lineStart = i;
    }
    if ((it.flags & MF_HELP) && helpFrom == n) helpFrom = i;
    SetRect(&it.rc, x, y, x + w, y + lineH);
    x += w;
  }
  endLine(n);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  m->fBarDirty = false;
  m->hwndBar = hwnd;
  m->rcBar = bar;
  m->nBarLines = lines;
  return lines;
}

// The bar's layout for the window's current place (hit tests and item rectangles).
void LayoutWindowBar(HWND hwnd, HMENU h) {
  RECT bar = BarRect(hwnd);
  if (!IsRectEmpty(&bar)) LayoutBar(hwnd, h, bar);
}

void LayoutPopup(HWND owner, HMENU h) {
  MnuMenu* m = MnuGet(h);
  if (!m) return;
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  int lineH = tm.tmHeight + 2;
  int x = 0, y = 0, colW = 0, maxY = 0, colStart = 0;
  auto finishColumn = [&](size_t end) {
    for (size_t k = colStart; k < end; k++) {
      m->items[k].rc.left = x;
      m->items[k].rc.right = x + colW;
    }
  };
  for (size_t i = 0; i < m->items.size(); i++) {
    MnuItem& it = m->items[i];
    if (i > 0 && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      finishColumn(i);
      x += colW + ((it.flags & MF_MENUBARBREAK) ? 2 : 0);
      colW = 0;
      y = 0;
      colStart = (int)i;
    }
    int w, hgt;
    if (it.flags & MF_SEPARATOR) {
      w = 0;
      hgt = kSepH;
    } else if (it.flags & MF_OWNERDRAW) {
      SIZE s = MeasureOwnerDraw(owner, it);
      w = s.cx + kPopupPadL;
      hgt = s.cy;
    } else if (it.flags & MF_BITMAP) {
      SIZE s = BitmapSize(it.data);
      w = s.cx + kPopupPadL + kPopupPadR;
      hgt = s.cy + 2;
    } else {
      size_t tab = it.text.find('\t');
      w = TextSize(hdc, it.text.substr(0, tab)).cx + kPopupPadL + kPopupPadR;
      if (tab != std::string::npos) w += TextSize(hdc, it.text.substr(tab + 1)).cx + 3 * tm.tmAveCharWidth;
      hgt = lineH;
    }
    colW = std::max(colW, w);
    it.rc.top = y;
    it.rc.bottom = y + hgt;
    y += hgt;
    maxY = std::max(maxY, y);
  }
  finishColumn(m->items.size());
  m->cx = x + colW;
  m->cy = maxY;
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
}

void DrawItemText(HDC hdc, const MnuItem& it, RECT rc, bool bar) {
  size_t tab = it.text.find('\t');
  std::string left = it.text.substr(0, tab);
  UINT fmt = DT_SINGLELINE | DT_VCENTER | (bar ? DT_CENTER : DT_LEFT);
  RECT r = rc;
  if (!bar) r.left += kPopupPadL;
  DrawText(hdc, left.c_str(), -1, &r, fmt);
  if (!bar && tab != std::string::npos) {
    r = rc;
    r.right -= kPopupPadR / 2;
    std::string right = it.text.substr(tab + 1);
    DrawText(hdc, right.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

void DrawItem(HWND owner, HDC hdc, HMENU h, MnuItem& it, bool bar) {
  RECT rc = it.rc;
  bool hilite = (it.flags & MF_HILITE) != 0;
  if (it.flags & MF_SEPARATOR) {
    FillRect(hdc, &rc, UserGetSysColorBrush(COLOR_MENU));
    RECT line = {rc.left + 1, (rc.top + rc.bottom) / 2, rc.right - 1, (rc.top + rc.bottom) / 2 + 1};
    FillRect(hdc, &line, UserGetSysColorBrush(COLOR_MENUTEXT));
    return;
  }
  if (it.flags & MF_OWNERDRAW) {
    UINT state = (hilite ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                 ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    DRAWITEMSTRUCT di = {ODT_MENU, 0, it.id, ODA_DRAWENTIRE, state, h, hdc, rc, it.data};
    if (owner) SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&di);
    return;
  }
  FillRect(hdc, &rc, UserGetSysColorBrush(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
  SetBkMode(hdc, TRANSPARENT);
  COLORREF fg = (it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                : GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetTextColor(hdc, fg);
  if (it.flags & MF_BITMAP) {
    SIZE s = BitmapSize(it.data);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, (HGDIOBJ)it.data);
    int x = bar ? rc.left + kBarPad / 2 : rc.left + kPopupPadL;
    BitBlt(hdc, x, rc.top + 1, s.cx, s.cy, mem, 0, 0, hilite ? NOTSRCCOPY : SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    DrawItemText(hdc, it, rc, bar);
  }
  if (!bar && (it.flags & MF_CHECKED)) {
    // A check mark: two strokes in the left margin.
    HPEN pen = CreatePen(PS_SOLID, 2, fg);
    HGDIOBJ old = SelectObject(hdc, pen);
    int cy = (rc.top + rc.bottom) / 2;
    MoveTo(hdc, rc.left + 3, cy);
    LineTo(hdc, rc.left + 6, cy + 3);
    LineTo(hdc, rc.left + 12, cy - 4);
    SelectObject(hdc, old);
    DeleteObject(pen);
  }
  if (!bar && it.hSub) {
    // The cascade arrow.
    int cy = (rc.top + rc.bottom) / 2;
    POINT tri[3] = {{rc.right - 10, cy - 4}, {rc.right - 6, cy}, {rc.right - 10, cy + 4}};
    HBRUSH b = CreateSolidBrush(fg);
    HGDIOBJ ob = SelectObject(hdc, b);
    HGDIOBJ op = SelectObject(hdc, GetStockObject(NULL_PEN));
    Polygon(hdc, tri, 3);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(b);
  }
}

HWND OwnerOfPopup(HWND hwndPopup) {
  (void)hwndPopup;
  return g_loop ? g_loop->hwndOwner : 0;
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      HMENU h = (HMENU)GetWindowWord(hwnd, 0);
      if (MnuMenu* m = MnuGet(h)) {
        HGDIOBJ old = SelectObject(hdc, MenuFont());
        RECT cr;
        GetClientRect(hwnd, &cr);
        FillRect(hdc, &cr, UserGetSysColorBrush(COLOR_MENU));
        for (MnuItem& it : m->items) DrawItem(OwnerOfPopup(hwnd), hdc, h, it, false);
        // A column started with a bar break: a line down the whole popup in the gap before it.
        for (size_t i = 1; i < m->items.size(); i++)
          if (m->items[i].flags & MF_MENUBARBREAK) {
            RECT line = {m->items[i].rc.left - 2, cr.top, m->items[i].rc.left - 1, cr.bottom};
            FillRect(hdc, &line, UserGetSysColorBrush(COLOR_MENUTEXT));
          }
        SelectObject(hdc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterPopupClass() {
  WNDCLASS wc;
  if (GetClassInfo(0, kPopupClass, &wc)) return;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = PopupProc;
  wc.cbWndExtra = 2;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kPopupClass;
  RegisterClass(&wc);
}

// ---------------------------------------------------------------------------------------------
// The loop

Level& Top() { return g_loop->levels.back(); }
MnuItem* SelItem(const Level& l) {
  MnuMenu* m = MnuGet(l.hmenu);
  if (!m || l.sel < 0 || (size_t)l.sel >= m->items.size()) return nullptr;
  return &m->items[l.sel];
}
bool IsSystem(HMENU h) {
  MnuMenu* m = MnuGet(h);
  return m && m->fSystem;
}

void RedrawLevel(const Level& l) {
  if (l.hwndPopup) {
    InvalidateRect(l.hwndPopup, nullptr, FALSE);
    UpdateWindow(l.hwndPopup);
  } else if (g_loop->hwndOwner) {
    // Repaint only the bar: the window DC, through the same painter USER calls.
    HDC hdc = GetWindowDC(g_loop->hwndOwner);
    RECT bar = BarRect(g_loop->hwndOwner);
    MenuPaintBar(hdc, &bar, g_loop->hwndOwner, l.hmenu);
    ReleaseDC(g_loop->hwndOwner, hdc);
  }
}

void SendSelect(const Level& l) {
  MnuItem* it = SelItem(l);
  UINT flags = 0;
  WPARAM w = 0;
  if (it) {
    flags = (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                          MF_BITMAP | MF_OWNERDRAW)) | MF_HILITE;
    w = it->hSub ? (WPARAM)it->hSub : (WPARAM)it->id;
    if (it->hSub) flags |= MF_POPUP;
  }
  if (g_loop->fMouse) flags |= MF_MOUSESELECT;
  if (IsSystem(l.hmenu)) flags |= MF_SYSMENU;
  SendMessage(g_loop->hwndOwner, WM_MENUSELECT, w, MAKELPARAM((WORD)flags, l.hmenu));
}

void Select(size_t level, int sel) {
  Level& l = g_loop->levels[level];
  MnuMenu* m = MnuGet(l.hmenu);
  if (!m) return;
  if (sel >= (int)m->items.size()) sel = -1;
  if (l.sel == sel) return;
  if (MnuItem* old = SelItem(l)) old->flags &= ~MF_HILITE;
  l.sel = sel;
  if (MnuItem* it = SelItem(l)) it->flags |= MF_HILITE;
  RedrawLevel(l);
  SendSelect(l);
}

void CloseFrom(size_t level) {
  while (g_loop->levels.size() > level) {
    Level l = g_loop->levels.back();
    g_loop->levels.pop_back();
    if (MnuItem* it = SelItem(l)) it->flags &= ~MF_HILITE;
    if (l.hwndPopup) DestroyWindow(l.hwndPopup);
    else RedrawLevel(l);
  }
}

// Opens the popup of the selected item of the top level; FALSE when it has none.
bool OpenSelected(bool fSelectFirst) {
  Level& l = Top();
  MnuItem* it = SelItem(l);
  if (!it || !it->hSub || (it->flags & (MF_GRAYED | MF_DISABLED))) return false;
  HMENU sub = it->hSub;
  RECT anchor = it->rc;
  bool fromBar = l.hwndPopup == 0;
  POINT org = {0, 0};
  if (fromBar) {
    RECT wr;
    GetWindowRect(g_loop->hwndOwner, &wr);
    org = {wr.left + anchor.left, wr.top + anchor.bottom + 1};
  } else {
    POINT p = {anchor.right, anchor.top};
    ClientToScreen(l.hwndPopup, &p);
    org = p;
  }
  int index = l.sel;
  SendMessage(g_loop->hwndOwner, WM_INITMENUPOPUP, sub, MAKELPARAM((WORD)index, IsSystem(sub) ? 1 : 0));
  if (!g_loop || g_loop->fEnd || !MnuGet(sub)) return false;
  LayoutPopup(g_loop->hwndOwner, sub);
  MnuMenu* m = MnuGet(sub);
  int b = GetSystemMetrics(SM_CXBORDER);
  int w = m->cx + 2 * b, h = m->cy + 2 * b;
  int scx = GetSystemMetrics(SM_CXSCREEN), scy = GetSystemMetrics(SM_CYSCREEN);
  if (org.x + w > scx) org.x = std::max(0, scx - w);
  if (org.y + h > scy) org.y = std::max(0, scy - h);
  HWND hp = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, org.x, org.y, w, h,
                           g_loop->hwndOwner, 0, 0, nullptr);
  if (!hp) return false;
  SetWindowWord(hp, 0, sub);
  g_loop->levels.push_back({sub, hp, -1});
  for (MnuItem& i2 : m->items) i2.flags &= ~MF_HILITE;
  ShowWindow(hp, SW_SHOWNOACTIVATE);
  UpdateWindow(hp);
  if (fSelectFirst) {
    for (size_t k = 0; k < m->items.size(); k++)
      if (!(m->items[k].flags & MF_SEPARATOR)) {
        Select(g_loop->levels.size() - 1, (int)k);
        break;
      }
  }
  return true;
}

void Choose(const MnuItem& it, HMENU hmenu) {
  if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) return;
  g_loop->fEnd = true;
  g_loop->fCmd = true;
  g_loop->cmd = it.id;
  g_loop->fSysCmd = IsSystem(hmenu) && !(g_loop->track && !g_loop->hBar);
}

// Moves the selection of a level by one item, skipping separators.
void Step(size_t level, int dir) {
  Level& l = g_loop->levels[level];
  MnuMenu* m = MnuGet(l.hmenu);
  int n = m ? (int)m->items.size() : 0;
  if (!n) return;
  int s = l.sel;
  for (int k = 0; k < n; k++) {
    s = s < 0 ? (dir > 0 ? 0 : n - 1) : (s + dir + n) % n;
    if (!(m->items[s].flags & MF_SEPARATOR)) break;
  }
  Select(level, s);
}

bool HasBar() { return g_loop->hBar && !g_loop->levels.empty() && g_loop->levels[0].hwndPopup == 0; }

// Moves along the bar (dir) and opens the popup there when one was open.
void BarStep(int dir) {
  bool wasOpen = g_loop->levels.size() > 1;
  CloseFrom(1);
  Step(0, dir);
  if (wasOpen) OpenSelected(true);
}

int FindMnemonic(HMENU h, char ch) {
  MnuMenu* m = MnuGet(h);
  if (!m) return -1;
  ch = AnsiUpperChar(ch);
  for (size_t i = 0; i < m->items.size(); i++)
    if (!(m->items[i].flags & MF_SEPARATOR) && MnuMnemonic(m->items[i].text) == ch) return (int)i;
  return -1;
}

void Execute(size_t level) {
  Level& l = g_loop->levels[level];
  MnuItem* it = SelItem(l);
  if (!it) return;
  if (it->hSub) {
    CloseFrom(level + 1);
    OpenSelected(true);
  } else {
    Choose(*it, l.hmenu);
  }
}

void OnChar(char ch) {
  Level& l = Top();
  int i = FindMnemonic(l.hmenu, ch);
  if (i >= 0) {
    Select(g_loop->levels.size() - 1, i);
    Execute(g_loop->levels.size() - 1);
    return;
  }
  UINT flags = (l.hwndPopup ? (UINT)MF_POPUP : 0u) | (IsSystem(l.hmenu) ? (UINT)MF_SYSMENU : 0u);
  LRESULT r = SendMessage(g_loop->hwndOwner, WM_MENUCHAR, (WPARAM)(BYTE)ch, MAKELPARAM((WORD)flags, l.hmenu));
  switch (HIWORD(r)) {
    case MNC_CLOSE: g_loop->fEnd = true; break;
    case MNC_EXECUTE:
      Select(g_loop->levels.size() - 1, LOWORD(r));
      Execute(g_loop->levels.size() - 1);
      break;
    case MNC_SELECT: Select(g_loop->levels.size() - 1, LOWORD(r)); break;
    default: MessageBeep(0);
  }
}

bool IsLoopKey(WPARAM vk) {
  switch (vk) {
    case VK_ESCAPE: case VK_MENU: case VK_F10: case VK_RETURN:
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: return true;
  }
  return false;
}

void OnKey(int vk) {
  size_t top = g_loop->levels.size() - 1;
  bool inPopup = Top().hwndPopup != 0;
  switch (vk) {
    case VK_ESCAPE:
      if (top == 0) g_loop->fEnd = true;
      else CloseFrom(top);
      break;
    case VK_MENU: case VK_F10:
      g_loop->fEnd = true;
      break;
    case VK_UP: case VK_DOWN:
      if (inPopup) Step(top, vk == VK_DOWN ? 1 : -1);
      else OpenSelected(true);
      break;
    case VK_LEFT:
      if (!inPopup) BarStep(-1);
      else if (top >= 2) CloseFrom(top);
      else if (HasBar()) BarStep(-1);
      break;
    case VK_RIGHT:
      if (!inPopup) {
        BarStep(1);
      } else {
        MnuItem* it = SelItem(Top());
        if (it && it->hSub) OpenSelected(true);
        else if (HasBar()) BarStep(1);
      }
      break;
    case VK_RETURN:
      Execute(top);
      break;
  }
}

// The level and item under a screen point; level -1 when the point is on no menu.
int HitTest(POINT pt, int* pItem) {
  *pItem = -1;
  for (int lv = (int)g_loop->levels.size() - 1; lv >= 0; lv--) {
    Level& l = g_loop->levels[lv];
    MnuMenu* m = MnuGet(l.hmenu);
    if (!m) continue;
    POINT p = pt;
    if (l.hwndPopup) {
      RECT wr;
      GetWindowRect(l.hwndPopup, &wr);
      if (!PtInRect(&wr, pt)) continue;
      ScreenToClient(l.hwndPopup, &p);
    } else {
      RECT wr;
      GetWindowRect(g_loop->hwndOwner, &wr);
      p.x -= wr.left;
      p.y -= wr.top;
      RECT bar = BarRect(g_loop->hwndOwner);
      if (!PtInRect(&bar, p)) continue;
    }
    for (size_t i = 0; i < m->items.size(); i++)
      if (PtInRect(&m->items[i].rc, p)) *pItem = (int)i;
    return lv;
  }
  return -1;
}

void OnMouse(UINT msg, POINT pt) {
  int item;
  int lv = HitTest(pt, &item);
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
  if (up && msg == WM_RBUTTONUP && !(g_loop->track & TPM_RIGHTBUTTON)) up = false;
  if (down) g_loop->fButtonDown = true;
  if (lv < 0) {
    if (down) g_loop->fEnd = true;   // a press outside every menu closes it
    if (up) g_loop->fButtonDown = false;
    return;
  }
  g_loop->fMouse = true;
  Level& l = g_loop->levels[lv];
  if (msg == WM_MOUSEMOVE && item < 0) return;
  bool bar = l.hwndPopup == 0;
  if (bar) {
    // On the bar: moving with a popup open (or a button down) switches the popup.
    bool open = g_loop->levels.size() > 1;
    if (item >= 0 && (item != l.sel || down) && (open || g_loop->fButtonDown || down)) {
      bool same = item == l.sel && open;
      if (down && same) {
        CloseFrom(1);              // a second press on the open title closes its popup
      } else if (!same) {
        CloseFrom(1);
        Select(0, item);
        OpenSelected(false);
      }
    } else if (item >= 0 && msg == WM_MOUSEMOVE && !open) {
      Select(0, item);
    }
    if (up) {
      g_loop->fButtonDown = false;
      MnuItem* it = SelItem(l);
      if (it && !it->hSub && item == l.sel) Choose(*it, l.hmenu);
    }
    return;
  }
  CloseFrom(lv + 1);
  Select(lv, item);
  MnuItem* it = SelItem(g_loop->levels[lv]);
  if (!it) return;
  if (it->hSub && (down || g_loop->fButtonDown || msg == WM_MOUSEMOVE)) OpenSelected(false);
  if (up) {
    g_loop->fButtonDown = false;
    if (it->hSub) {
      if (g_loop->levels.size() == (size_t)lv + 1) OpenSelected(true);
    } else {
      Choose(*it, g_loop->levels[lv].hmenu);
    }
  }
}

// A second press on the system box within the double-click time of the one that dropped the
// system menu is a double click there: the menu closes and the window gets SC_CLOSE, when the
// menu offers it.
bool SysBoxDoubleClick(DWORD time, POINT pt) {
  if (!g_loop->fSysBox || time - g_loop->tSysBox > GetDoubleClickTime()) return false;
  HWND owner = g_loop->hwndOwner;
  if ((int)(short)SendMessage(owner, WM_NCHITTEST, 0, MAKELPARAM((WORD)pt.x, (WORD)pt.y)) !=
      HTSYSMENU)
    return false;
  HMENU hSys = g_loop->levels.empty() ? 0 : g_loop->levels[0].hmenu;
  UINT state = GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND);
  g_loop->fEnd = true;
  if (state != (UINT)-1 && !(state & (MF_GRAYED | MF_DISABLED))) {
    g_loop->fCmd = true;
    g_loop->cmd = SC_CLOSE;
    g_loop->fSysCmd = true;
  }
  return true;
}

void StartSysBox(void*) {
  g_loop->fSysBox = true;
  g_loop->tSysBox = GetMessageTime();
}

bool WaitInput(int* idle) {
  const UserDisplayDriver* d = UserGetDisplayDriver();
  bool live = d && strcmp(d->name, "headless") != 0;
  WaitMessage();
  if (live || UserInputPending()) {
    *idle = 0;
    return true;
  }
  return UserQueueHasWork() && ++*idle < 500;
}

POINT MsgScreenPoint(const MSG& m) {
  POINT p = {(int)(short)LOWORD(m.lParam), (int)(short)HIWORD(m.lParam)};
  if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) return p;
  if (m.hwnd) ClientToScreen(m.hwnd, &p);
  return p;
}

// Runs the loop until a command is chosen or the menu is closed; then sends the command.
void RunLoop() {
  HWND owner = g_loop->hwndOwner;
  SetCapture(owner);
  int idle = 0;
  bool idleSent = false;
  while (!g_loop->fEnd && IsWindow(owner)) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (!idleSent) {
        idleSent = true;
        HWND hp = g_loop->levels.empty() ? 0 : Top().hwndPopup;
        SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)hp);
        continue;
      }
      if (!WaitInput(&idle)) break;
      continue;
    }
    idleSent = false;
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (CallMsgFilter(&m, MSGF_MENU)) continue;
    bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (key) {
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (m.wParam != VK_MENU && m.wParam != VK_F10) OnKey(m.wParam);
        else g_loop->fAltDown = true;
        // The keys the loop acts on are eaten whole: only the others give characters (the
        // mnemonics), so no Escape or Enter reaches the focus once the menu is closed.
        if (!IsLoopKey(m.wParam)) TranslateMessage(&m);
      } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        if ((m.wParam == VK_MENU || m.wParam == VK_F10) && g_loop->fAltDown) OnKey(m.wParam);
      } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        if (m.wParam != '\r' && m.wParam != 0x1B) OnChar((char)m.wParam);
      }
      continue;
    }
    if (mouse) {
      UINT msg = m.message;
      if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) msg = msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
      if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
      if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
      if (msg == WM_LBUTTONDOWN && SysBoxDoubleClick(m.time, MsgScreenPoint(m))) continue;
      OnMouse(msg, MsgScreenPoint(m));
      continue;
    }
    DispatchMessage(&m);
  }
  if (GetCapture() == owner) ReleaseCapture();
}

UINT RunMenu(HWND owner, HMENU hBar, HMENU hPopup, int x, int y, UINT track,
             void (*start)(void*), void* ctx, bool* pSys) {
  if (g_loop) return 0;   // one menu at a time
  MenuInit();
  Loop loop;
  loop.hwndOwner = owner;
  loop.hBar = hBar;
  loop.track = track;
  g_loop = &loop;
  SendMessage(owner, WM_ENTERMENULOOP, hBar ? 0 : 1, 0);
  SendMessage(owner, WM_INITMENU, hBar ? hBar : hPopup, 0);
  if (hBar) {
    LayoutWindowBar(owner, hBar);
    loop.levels.push_back({hBar, 0, -1});
  } else {
    // A lone popup: a level whose anchor is the point given.
    loop.levels.push_back({0, 0, -1});
    SendMessage(owner, WM_INITMENUPOPUP, hPopup, MAKELPARAM(0, IsSystem(hPopup) ? 1 : 0));
    LayoutPopup(owner, hPopup);
    MnuMenu* m = MnuGet(hPopup);
    int b = GetSystemMetrics(SM_CXBORDER);
    int w = (m ? m->cx : 0) + 2 * b, h = (m ? m->cy : 0) + 2 * b;
    if (track & TPM_CENTERALIGN) x -= w / 2;
    else if (track & TPM_RIGHTALIGN) x -= w;
    int scx = GetSystemMetrics(SM_CXSCREEN), scy = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, scx - w));
    y = std::max(0, std::min(y, scy - h));
    HWND hp = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, x, y, w, h, owner,
                             0, 0, nullptr);
    if (!hp || !m) {
      g_loop = nullptr;
      return 0;
    }
    for (MnuItem& it : m->items) it.flags &= ~MF_HILITE;
    SetWindowWord(hp, 0, hPopup);
    loop.levels[0] = {hPopup, hp, -1};
    ShowWindow(hp, SW_SHOWNOACTIVATE);
    UpdateWindow(hp);
  }
  if (start) start(ctx);
  if (!loop.fEnd) RunLoop();
  CloseFrom(0);
  g_loop = nullptr;
  if (IsWindow(owner)) {
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    SendMessage(owner, WM_EXITMENULOOP, hBar ? 0 : 1, 0);
  }
  *pSys = loop.fSysCmd;
  return loop.fCmd ? loop.cmd : 0;
}

void Deliver(HWND owner, UINT cmd, bool sys) {
  if (!cmd || !IsWindow(owner)) return;
  if (sys) SendMessage(owner, WM_SYSCOMMAND, (WPARAM)cmd, 0);
  else SendMessage(owner, WM_COMMAND, (WPARAM)cmd, 0);
}

struct BarStart { int item; bool mouse; bool sysMenu; char ch; };

void StartBar(void* ctx) {
  BarStart* s = (BarStart*)ctx;
  if (s->mouse) {
    g_loop->fMouse = true;
    g_loop->fButtonDown = true;
    Select(0, s->item);
    OpenSelected(false);
    return;
  }
  if (s->ch) {
    int i = FindMnemonic(g_loop->levels[0].hmenu, s->ch);
    if (i < 0) {
      OnChar(s->ch);
      if (g_loop->levels[0].sel < 0 && !g_loop->fCmd) g_loop->fEnd = true;
      return;
    }
    Select(0, i);
    Execute(0);
    return;
  }
  Select(0, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int MenuMeasureBar(HWND hwnd, HMENU hmenu, const RECT* lprcBar) {
  if (!lprcBar) return 0;
  return LayoutBar(hwnd, hmenu, *lprcBar) * GetSystemMetrics(SM_CYMENU);
}

int MenuPaintBar(HDC hdc, const RECT* lprcBar, HWND hwnd, HMENU hmenu) {
  MnuMenu* m = MnuGet(hmenu);
  if (!m || !lprcBar) return 0;
  LayoutBar(hwnd, hmenu, *lprcBar);
  FillRect(hdc, lprcBar, UserGetSysColorBrush(COLOR_MENU));
  // Items are cut at the bar: one wider than the window, or lines the reserved height has no
  // room for until the next DrawMenuBar, stay off the frame and the client area.
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, lprcBar->left, lprcBar->top, lprcBar->right, lprcBar->bottom);
  HGDIOBJ old = SelectObject(hdc, MenuFont());
  for (MnuItem& it : m->items) {
    RECT rc;
    if (!IntersectRect(&rc, &it.rc, lprcBar)) continue;
    DrawItem(hwnd, hdc, hmenu, it, true);
  }
  SelectObject(hdc, old);
  RestoreDC(hdc, saved);
  return 1;
}

void MenuInit() {
  if (g_inited) return;
  g_inited = true;
  UserSetMenuBarPainter(MenuPaintBar);
  UserSetMenuBarMeasurer(MenuMeasureBar);
  UserSetMenuCommandHandler(MenuSysCommand);
  UserSetMenuDestroyer(MnuWindowDestroyed);
}

void DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  MenuInit();
  MnuMarkChanged(GetMenu(hwnd));
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int MenuBarItemFromPoint(HWND hwnd, POINT pt) {
  HMENU h = GetMenu(hwnd);
  MnuMenu* m = MnuGet(h);
  if (!m) return -1;
  RECT bar = BarRect(hwnd);
  if (IsRectEmpty(&bar)) return -1;
  LayoutBar(hwnd, h, bar);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p = {pt.x - wr.left, pt.y - wr.top};
  if (!PtInRect(&bar, p)) return -1;
  for (size_t i = 0; i < m->items.size(); i++)
    if (PtInRect(&m->items[i].rc, p)) return (int)i;
  return -1;
}

BOOL MenuGetBarItemRect(HWND hwnd, int nPos, RECT* lprc) {
  HMENU h = GetMenu(hwnd);
  MnuMenu* m = MnuGet(h);
  if (!m || !lprc || nPos < 0 || (size_t)nPos >= m->items.size()) return FALSE;
  LayoutWindowBar(hwnd, h);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  *lprc = m->items[nPos].rc;
  OffsetRect(lprc, wr.left, wr.top);
  return TRUE;
}

HWND MenuGetOpenPopupWindow() {
  if (!g_loop) return 0;
  for (size_t i = g_loop->levels.size(); i-- > 0;)
    if (g_loop->levels[i].hwndPopup) return g_loop->levels[i].hwndPopup;
  return 0;
}

BOOL MenuGetOpenItemRect(int nPos, RECT* lprc) {
  HWND hp = MenuGetOpenPopupWindow();
  if (!hp || !lprc) return FALSE;
  MnuMenu* m = MnuGet((HMENU)GetWindowWord(hp, 0));
  if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return FALSE;
  *lprc = m->items[nPos].rc;
  POINT o = {0, 0};
  ClientToScreen(hp, &o);
  OffsetRect(lprc, o.x, o.y);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hmenu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  if (!MnuGet(hmenu) || !IsWindow(hwnd) || g_loop) return FALSE;
  RegisterPopupClass();
  MnuGet(hmenu)->fPopup = true;
  bool sys = false;
  UINT cmd = RunMenu(hwnd, 0, hmenu, x, y, flags | 0x8000, nullptr, nullptr, &sys);
  Deliver(hwnd, cmd, false);
  return TRUE;
}

BOOL MenuSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  WPARAM cmd = wParam & 0xFFF0;
  if (cmd != SC_MOUSEMENU && cmd != SC_KEYMENU) return FALSE;
  if (!IsWindow(hwnd) || g_loop) return TRUE;
  RegisterPopupClass();
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  HMENU hBar = (style & WS_CHILD) ? 0 : GetMenu(hwnd);
  bool sys = false;
  UINT chosen = 0;
  int ht = (int)(wParam & 0x000F);
  BYTE ch = (BYTE)lParam;
  if ((cmd == SC_MOUSEMENU && ht == HTSYSMENU) || (cmd == SC_KEYMENU && ch == ' ')) {
    // The system menu drops from the system box, at the top of the bar (or of the client area).
    HMENU hSys = (style & WS_SYSMENU) ? GetSystemMenu(hwnd, FALSE) : 0;
    if (!hSys) return TRUE;
    MnuSetSysMenuStates(hwnd, hSys);
    POINT o = {0, 0};
    ClientToScreen(hwnd, &o);
    int top = o.y;
    RECT rcBar;
    if (hBar && UserGetMenuBarRect(hwnd, &rcBar)) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      top = wr.top + rcBar.top;
    }
    chosen = RunMenu(hwnd, 0, hSys, o.x, top, 0, cmd == SC_MOUSEMENU ? StartSysBox : nullptr,
                     nullptr, &sys);
    Deliver(hwnd, chosen, true);
    return TRUE;
  }
  if (!MnuGet(hBar) || GetMenuItemCount(hBar) <= 0) {
    if (cmd == SC_KEYMENU && ch) MessageBeep(0);
    return TRUE;
  }
  BarStart s = {-1, false, false, (char)ch};
  if (cmd == SC_MOUSEMENU) {
    POINT pt = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
    s.item = MenuBarItemFromPoint(hwnd, pt);
    if (s.item < 0) return TRUE;
    s.mouse = true;
  }
  chosen = RunMenu(hwnd, hBar, 0, 0, 0, 0, StartBar, &s, &sys);
  Deliver(hwnd, chosen, sys);
  return TRUE;
}
