// The tab-order box: dialog 11010 with its procedure FEDDLGFNTABORDER, the badges it draws on
// the controls of the form it serves, and its two arrow controls ("Fdx:TabScroll").
// Owns the dialog's state (a global block in its property "FedTabOrder": the entries, the form
// asked for and the form shown, the modified flag) and the badges' font. The form holds the box in object
// word 16 while it shows its numbers; its controls' painting and clicks reach the box through
// FTM_DRAWBADGE and FTM_CLICKED. The list comes from the designer through hook slot 37, which
// also applies it. The outline editor opens the box (FedOpenTabOrder) and the designer's
// filler of slot 37 (FedTabOrderHook) answers it.
#include <cstdio>
#include <cstring>

#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/taborder.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

constexpr char kStateProp[] = "FedTabOrder";
constexpr char kArrowClass[] = "Fdx:TabScroll";
constexpr int kNumberLimit = 9;
constexpr UINT kHostClosedMessage = 0x2026;   // to an application-hosted designer's notify window

// Kept in a global block whose handle the property holds; the entries in another.
struct TabState {
  int count;
  HGLOBAL entries;        // count + 1 entries, 0 when none
  HWND asked;             // the top-level object asked for
  HWND shown;             // the form whose controls are numbered
  BOOL modified;
  char remembered[kNumberLimit + 1];   // the number's last valid text
  BOOL restoring;
};

// The badges' font, made with the first badge and freed with the last box.
HFONT g_badgeFont;
int g_boxes;

TabState* State(HWND dlg) {
  HGLOBAL block = (HGLOBAL)GetProp(dlg, kStateProp);
  return block ? (TabState*)GlobalLock(block) : nullptr;
}

LONG AskDesigner(HWND form, WORD operation, LPARAM a, LPARAM b) {
  auto fn = FedHook<FH_TABORDER>();
  return fn ? fn(form, operation, a, b) : 0;
}

void Repaint(HWND form) {
  if (form && IsWindow(form)) RedrawWindow(form, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

HWND NumberEdit(HWND dlg) { return GetDlgItem(dlg, IDC_TABORDER_NUMBER); }

void ShowNumber(HWND dlg, int n) {
  char text[16];
  snprintf(text, sizeof text, "%d", n);
  SetDlgItemText(dlg, IDC_TABORDER_NUMBER, text);
  SendMessage(NumberEdit(dlg), EM_SETSEL, 0, MAKELPARAM(0, -1));
}

int Number(HWND dlg) {
  BOOL ok = FALSE;
  int n = (int)GetDlgItemInt(dlg, IDC_TABORDER_NUMBER, &ok, TRUE);
  return ok ? n : 0;
}

// The window that takes part for a control: a child table's column stands for its table.
HWND TakingPart(HWND control) {
  HWND parent = control ? GetParent(control) : 0;
  return parent && WobIsTableClass(parent) && WobIsFormChild(parent) ? parent : control;
}

FedTabEntry* Entries(const TabState* st) { return st->entries ? (FedTabEntry*)GlobalLock(st->entries) : nullptr; }

const FedTabEntry* EntryOf(const TabState* st, HWND control) {
  FedTabEntry* e = Entries(st);
  for (int i = 0; e && i < st->count; i++)
    if (e[i].window == (WORD)control) return &e[i];
  return nullptr;
}

void FreeEntries(TabState* st) {
  if (st->entries) GlobalFree(st->entries);
  st->entries = 0;
  st->count = 0;
}

// The list of the form's controls from the designer: count first, then the entries; a list
// that does not fill completely is dropped.
HGLOBAL LoadList(HWND form, int* count) {
  *count = 0;
  int n = form ? (int)AskDesigner(form, FTO_COUNT, 0, 0) : 0;
  if (n <= 0 || n >= 0x7FFF) return 0;
  HGLOBAL block = GlobalAlloc(GHND, (DWORD)(n + 1) * sizeof(FedTabEntry));
  FedTabEntry* entries = block ? (FedTabEntry*)GlobalLock(block) : nullptr;
  if (!entries || AskDesigner(form, FTO_COLLECT, (LPARAM)entries, n) != n) {
    if (block) GlobalFree(block);
    return 0;
  }
  *count = n;
  return block;
}

void Load(HWND dlg, TabState* st, HWND object) {
  FreeEntries(st);
  HWND previous = st->shown;
  st->shown = object ? FedTabOrderForm(object) : 0;
  if (previous != st->shown) Repaint(previous);
  st->entries = LoadList(st->shown, &st->count);
  st->modified = FALSE;
  ShowNumber(dlg, st->count > 0 ? 1 : 0);
  GetDlgItemText(dlg, IDC_TABORDER_NUMBER, st->remembered, sizeof st->remembered);
  EnableWindow(GetDlgItem(dlg, IDC_TABORDER_RESET), st->count > 0);
  Repaint(st->shown);
}

void ShowForm(HWND dlg, TabState* st, HWND object) {
  if (object == st->asked) return;
  // Only a top-level object that can hold controls is taken.
  if (object && !(IsWindow(object) && FedIsTabOrderOwner(object))) return;
  if (st->asked && IsWindow(st->asked)) FedTabOrderShowOnForm(st->asked, 0);
  st->asked = object;
  if (object) FedTabOrderShowOnForm(object, dlg);
  FedTabOrderPlaceDialog(object, dlg);
  Load(dlg, st, object);
}

void NumberChanged(HWND dlg, TabState* st) {
  if (st->restoring) return;
  int n = Number(dlg);
  if (st->shown && (n < 1 || n > st->count)) {
    // Out of range: the last valid text comes back, selected whole.
    st->restoring = TRUE;
    SetDlgItemText(dlg, IDC_TABORDER_NUMBER, st->remembered);
    SendMessage(NumberEdit(dlg), EM_SETSEL, 0, MAKELPARAM(0, -1));
    st->restoring = FALSE;
    return;
  }
  GetDlgItemText(dlg, IDC_TABORDER_NUMBER, st->remembered, sizeof st->remembered);
}

void Step(HWND dlg, TabState* st, int by) {
  int n = Number(dlg) + by;
  if (n >= 1 && n <= st->count) ShowNumber(dlg, n);
  else SendMessage(NumberEdit(dlg), EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void Clicked(HWND dlg, TabState* st, HWND control) {
  if (st->count < 2) return;
  int n = Number(dlg);
  BOOL assigned = FALSE;
  if (FedTabOrderAssign(control, Entries(st), st->count, n, &assigned)) st->modified = TRUE;
  if (assigned) ShowNumber(dlg, n + 1 > st->count ? 1 : n + 1);
}

WORD Apply(TabState* st) {
  if (st->count < 2 || !st->modified || !st->shown) return 0;
  WORD answer = (WORD)AskDesigner(st->shown, FTO_MOVE, (LPARAM)Entries(st), st->count);
  if (answer) st->modified = FALSE;
  return answer;
}

// The placeholders 11003 and 11004 give way to arrows of the same rectangle.
void ReplacePlaceholder(HWND dlg, int id, BOOL up) {
  HWND placeholder = GetDlgItem(dlg, id);
  if (!placeholder) return;
  RECT r = {};
  GetWindowRect(placeholder, &r);
  POINT tl = {r.left, r.top};
  ScreenToClient(dlg, &tl);
  DestroyWindow(placeholder);
  FedTabScrollCreate(dlg, up, tl.x, tl.y, r.right - r.left, r.bottom - r.top, id);
}

void Destroyed(HWND dlg) {
  TabState* st = State(dlg);
  HWND form = st ? st->asked : 0;
  AskDesigner(form, FTO_CLOSED, (LPARAM)dlg, 0);
  if (st) {
    if (form && IsWindow(form) && FedGetTabOrderBox(form) == dlg) FedTabOrderShowOnForm(form, 0);
    Repaint(st->shown);
    FreeEntries(st);
  }
  if (HGLOBAL block = (HGLOBAL)RemoveProp(dlg, kStateProp)) GlobalFree(block);
  if (--g_boxes <= 0 && g_badgeFont) {
    DeleteObject(g_badgeFont);
    g_badgeFont = 0;
    g_boxes = 0;
  }
}

HFONT BadgeFont() {
  if (!g_badgeFont) {
    HDC screen = GetDC(0);
    int height = -(8 * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
    ReleaseDC(0, screen);
    g_badgeFont = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
  }
  return g_badgeFont;
}

}  // namespace

BOOL CALLBACK FEDDLGFNTABORDER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  TabState* st = msg == WM_INITDIALOG ? nullptr : State(dlg);
  switch (msg) {
    case WM_INITDIALOG: {
      HGLOBAL block = GlobalAlloc(GHND, sizeof(TabState));
      if (!block || !SetProp(dlg, kStateProp, (HANDLE)block)) {
        if (block) GlobalFree(block);
        DestroyWindow(dlg);
        return FALSE;
      }
      st = State(dlg);
      g_boxes++;
      ReplacePlaceholder(dlg, IDC_TABORDER_UP, TRUE);
      ReplacePlaceholder(dlg, IDC_TABORDER_DOWN, FALSE);
      SendMessage(NumberEdit(dlg), EM_LIMITTEXT, kNumberLimit, 0);
      Load(dlg, st, 0);
      SetFocus(NumberEdit(dlg));
      return FALSE;
    }
    case FTM_SHOWFORM:
      if (st) ShowForm(dlg, st, (HWND)wParam);
      return TRUE;
    case FTM_LOAD:
      if (st) Load(dlg, st, (HWND)wParam);
      return TRUE;
    case FTM_RESET:
      if (st) Load(dlg, st, st->asked);
      return TRUE;
    case FTM_DRAWBADGE: {
      HWND control = TakingPart((HWND)wParam);
      if (st)
        if (const FedTabEntry* e = EntryOf(st, control)) FedTabOrderDrawBadge(st->shown, control, e->position);
      return TRUE;
    }
    case FTM_CLICKED:
      if (st) Clicked(dlg, st, TakingPart((HWND)wParam));
      return TRUE;
    case FTM_APPLY: {
      WORD answer = st ? Apply(st) : 0;
      if (lParam) *(WORD*)(uintptr_t)lParam = answer;
      return TRUE;
    }
    case WM_COMMAND: {
      if (!st) return FALSE;
      WORD code = HIWORD(lParam);
      if (wParam == IDC_TABORDER_NUMBER) {
        if (code == EN_SETFOCUS) GetDlgItemText(dlg, IDC_TABORDER_NUMBER, st->remembered, sizeof st->remembered);
        else if (code == EN_CHANGE) NumberChanged(dlg, st);
        return TRUE;
      }
      if (wParam == IDC_TABORDER_RESET && IsWindowEnabled(GetDlgItem(dlg, IDC_TABORDER_RESET))) {
        SendMessage(dlg, FTM_RESET, 0, 0);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        SendMessage(dlg, WM_CLOSE, 0, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_VSCROLL: {
      if (!st) return FALSE;
      int id = GetDlgCtrlID((HWND)HIWORD(lParam));
      if (id == IDC_TABORDER_UP && wParam == SB_LINEUP) Step(dlg, st, 1);
      else if (id == IDC_TABORDER_DOWN && wParam == SB_LINEDOWN) Step(dlg, st, -1);
      return TRUE;
    }
    case WM_CLOSE:
      // Unapplied numbers are applied first; a refusal keeps the box.
      if (st && st->modified && !AskDesigner(st->shown, FTO_APPLYBOX, (LPARAM)dlg, 0)) return TRUE;
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      Destroyed(dlg);
      return FALSE;
  }
  return FALSE;
}

HWND FedOpenTabOrder(HWND object, HWND owner, LPCSTR caption) {
  if (!FedHook<FH_TABORDER>() || !object || !IsWindow(object) || !FedIsTabOrderOwner(object)) return 0;
  HWND dlg = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kTabOrderDialog), owner, (DLGPROC)FEDDLGFNTABORDER);
  if (!dlg || !IsWindow(dlg)) return 0;
  if (caption) SetWindowText(dlg, caption);
  FedTabOrderSetForm(dlg, object);
  ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

BOOL FedTabOrderSetForm(HWND dlg, HWND object) {
  SendMessage(dlg, FTM_SHOWFORM, (WPARAM)object, 0);
  return TRUE;
}

LONG FedTabOrderApply(HWND dlg) {
  WORD answer = 0;
  LRESULT r = SendMessage(dlg, FTM_APPLY, 0, (LPARAM)(uintptr_t)&answer);
  return MAKELONG(answer, HIWORD(r));
}

void FedTabOrderRefresh(HWND dlg) { SendMessage(dlg, FTM_RESET, 0, 0); }

void FedTabOrderClick(HWND control) {
  control = TakingPart(control);
  HWND form = control ? GetParent(control) : 0;
  if (HWND box = form ? FedFindTabOrderBox(form) : 0) SendMessage(box, FTM_CLICKED, (WPARAM)control, 0);
}

void FedTabOrderShowOnForm(HWND form, HWND dlg) {
  if (!FedIsTabOrderOwner(form)) return;
  WobSetObjWord(form, WOW_TABORDER, (WORD)dlg);
  Repaint(FedTabOrderForm(form));
}

void FedTabOrderPlaceDialog(HWND form, HWND dlg) {
  RECT box;
  GetWindowRect(dlg, &box);
  int width = box.right - box.left;
  RECT at;
  if (form && IsWindow(form)) GetWindowRect(form, &at);
  else at = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SetWindowPos(dlg, 0, at.right - width - 5, at.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE FedTabOrderBadgeSize(HDC hdc, int number) {
  HFONT old = (HFONT)SelectObject(hdc, BadgeFont());
  int widest = 0, height = 0;
  for (char d = '0'; d <= '9'; d++) {
    SIZE s = {};
    GetTextExtentPoint(hdc, &d, 1, &s);
    if (s.cx > widest) widest = s.cx;
    if (s.cy > height) height = s.cy;
  }
  SelectObject(hdc, old);
  // Two digits' room; longer numbers widen it.
  char text[16];
  int digits = snprintf(text, sizeof text, "%d", number);
  return {(digits > 2 ? digits : 2) * (widest + 2), height + 4};
}

void FedTabOrderDrawBadge(HWND form, HWND control, int number) {
  if (!control || !IsWindow(control)) return;
  RECT rc;
  GetClientRect(control, &rc);
  HDC probe = GetDC(control);
  SIZE size = FedTabOrderBadgeSize(probe, number);
  ReleaseDC(control, probe);
  // A control smaller than the badge gets it on the form, at its place.
  HWND target = control;
  POINT at = {0, 0};
  if ((rc.right < size.cx || rc.bottom < size.cy) && form && IsWindow(form)) {
    target = form;
    MapWindowPoints(control, form, &at, 1);
  }
  HDC hdc = GetDC(target);
  RECT r = {at.x, at.y, at.x + size.cx, at.y + size.cy};
  FrameRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&r, -1, -1);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(hdc, &r, face);
  DeleteObject(face);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN oldPen = (HPEN)SelectObject(hdc, light);
  MoveTo(hdc, r.left, r.bottom - 1);
  LineTo(hdc, r.left, r.top);
  LineTo(hdc, r.right, r.top);
  SelectObject(hdc, dark);
  MoveTo(hdc, r.right - 1, r.top + 1);
  LineTo(hdc, r.right - 1, r.bottom - 1);
  LineTo(hdc, r.left, r.bottom - 1);
  SelectObject(hdc, oldPen);
  DeleteObject(light);
  DeleteObject(dark);
  char text[16];
  snprintf(text, sizeof text, "%d", number);
  HFONT oldFont = (HFONT)SelectObject(hdc, BadgeFont());
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  DrawText(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(hdc, oldFont);
  ReleaseDC(target, hdc);
}

// ---- the arrow controls ------------------------------------------------------------------------
// Three windows deep: the outer one with the dialog id and a border; centred in it an inner one
// of the scroll bar's arrow size; in that a vertical scroll bar 1000 pixels tall placed so that
// only its top (up) or bottom (down) arrow shows. Word 0 of the outer and inner: their child.

namespace {

struct ArrowParams {
  BOOL up;
  BOOL inner;
};

BOOL RegisterArrowClass() {
  WNDCLASS wc = {};
  if (GetClassInfo(KrnProgramInstance(), kArrowClass, &wc)) return TRUE;
  wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = FEDSCROLLARROWWNDPROC;
  wc.cbWndExtra = 2;
  wc.hInstance = KrnProgramInstance();
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = kArrowClass;
  return RegisterClass(&wc) != 0;
}

}  // namespace

LRESULT FEDSCROLLARROWWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      const ArrowParams* p = cs ? (const ArrowParams*)cs->lpCreateParams : nullptr;
      if (!p) return -1;
      RECT rc;
      GetClientRect(hwnd, &rc);
      HWND child;
      if (!p->inner) {
        int w = GetSystemMetrics(SM_CXVSCROLL) - 2, h = GetSystemMetrics(SM_CYVSCROLL) - 1;
        ArrowParams inner = {p->up, TRUE};
        child = CreateWindow(kArrowClass, "", WS_CHILD | WS_VISIBLE, (rc.right - w) / 2, (rc.bottom - h) / 2, w, h,
                             hwnd, 0, KrnProgramInstance(), &inner);
      } else {
        int w = GetSystemMetrics(SM_CXVSCROLL), h = 1000;
        child = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, -1, p->up ? -1 : rc.bottom - h + 1, w, h,
                             hwnd, 0, KrnProgramInstance(), nullptr);
        if (child) SetScrollRange(child, SB_CTL, 0, 2, FALSE), SetScrollPos(child, SB_CTL, 1, FALSE);
      }
      if (!child) return -1;
      SetWindowWord(hwnd, 0, (WORD)child);
      return 0;
    }
    case WM_VSCROLL:
      // Passed up with this window as the sender, so the dialog sees its arrow.
      SendMessage(GetParent(hwnd), WM_VSCROLL, wParam, MAKELPARAM(LOWORD(lParam), hwnd));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on the outer control goes to the arrow, with the pointer moved into it.
      HWND inner = (HWND)GetWindowWord(hwnd, 0);
      HWND bar = inner ? (HWND)GetWindowWord(inner, 0) : 0;
      if (!bar || GetDlgCtrlID(hwnd) == 0) return 0;
      RECT ir;
      GetWindowRect(inner, &ir);
      POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      ClientToScreen(hwnd, &pt);
      if (pt.x < ir.left) pt.x = ir.left;
      if (pt.x >= ir.right) pt.x = ir.right - 1;
      if (pt.y < ir.top) pt.y = ir.top;
      if (pt.y >= ir.bottom) pt.y = ir.bottom - 1;
      SetCursorPos(pt.x, pt.y);
      ScreenToClient(bar, &pt);
      SendMessage(bar, msg, wParam, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND FedTabScrollCreate(HWND parent, BOOL fUp, int x, int y, int width, int height, int id) {
  if (!RegisterArrowClass()) return 0;
  ArrowParams params = {fUp, FALSE};
  return CreateWindow(kArrowClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, x, y, width, height, parent,
                      (HMENU)(uintptr_t)id, KrnProgramInstance(), &params);
}

// ---- the designer's side: slot 37 ----------------------------------------------------------------

LONG FedTabOrderHook(HWND form, WORD operation, LPARAM a, LPARAM b) {
  switch (operation) {
    case FTO_CLOSED: {
      HWND box = (HWND)a;
      const FedToolsLink* link = FedGetToolsLink();
      if (box && GetProp(box, "FX:TabOrderBox")) {
        RemoveProp(box, "FX:TabOrderBox");
        FedSetStateFlags(FDS_TABORDER, FALSE);
        if (link && link->tabOrderClosed) link->tabOrderClosed(box);
      } else if (form && IsWindow(form)) {
        if (HWND notify = (HWND)WobGetObjWord(form, WOW_NOTIFYWINDOW)) SendMessage(notify, kHostClosedMessage, (WPARAM)box, 0);
      }
      return TRUE;
    }
    case FTO_APPLYBOX:
      return a ? LOWORD(FedTabOrderApply((HWND)a)) : 0;
    case FTO_MOVE:
      return FedTabOrderMoveItems(form, (FedTabEntry*)a, (int)b);
    case FTO_COUNT:
      return FedTabOrderCollect(form, nullptr, 0);
    case FTO_COLLECT:
      return FedTabOrderCollect(form, (FedTabEntry*)a, (int)b);
  }
  return 0;
}
