// MessageBox: a modal dialog of this manager with the text, the icon of the style and the
// buttons of its button set, the default button and the modality the style asks for; and the
// scripted answers that the test driver and unattended runs give.
// Owns the answer script and the records of the boxes that are up. Callers: every folder
// that tells the user something.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/win/dialogs/dlgint.h"

namespace {

DLGMSGBOXSCRIPTPROC g_script;
void* g_scriptCtx;
constexpr UINT kMsgScript = WM_USER + 0x100;   // posted by the box once it is up
constexpr int kMargin = 12, kButtonW = 72, kButtonH = 24, kGap = 8;

struct Box {
  std::string text, caption;
  UINT style = 0;
  std::vector<int> ids;
  int idDefault = 0;
  HICON hIcon = 0;
  RECT rcText = {0, 0, 0, 0};
  int xIcon = 0, yIcon = 0;
  HWND hwndOwner = 0;
};
std::unordered_map<HWND, Box*> g_boxes;
Box* g_starting;

struct ButtonSet { int ids[3]; int n; };
const ButtonSet kSets[6] = {
  {{IDOK}, 1},
  {{IDOK, IDCANCEL}, 2},
  {{IDABORT, IDRETRY, IDIGNORE}, 3},
  {{IDYES, IDNO, IDCANCEL}, 3},
  {{IDYES, IDNO}, 2},
  {{IDRETRY, IDCANCEL}, 2},
};

LPCSTR ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
  }
  return "";
}

// The owner colours the box: WM_CTLCOLOR with CTLCOLOR_MSGBOX, answering a brush (0: none)
// and leaving its text colours in the DC.
HBRUSH OwnerColors(const Box* b, HWND hDlg, HDC hdc) {
  if (!b || !b->hwndOwner || !IsWindow(b->hwndOwner)) return 0;
  return (HBRUSH)SendMessage(b->hwndOwner, WM_CTLCOLOR, (WPARAM)hdc,
                             MAKELPARAM(hDlg, CTLCOLOR_MSGBOX));
}

bool HasId(const Box* b, int id) { return std::find(b->ids.begin(), b->ids.end(), id) != b->ids.end(); }

// What Escape answers: Cancel when the box has it, OK in a box that has only OK, else nothing.
int EscapeAnswer(const Box* b) {
  if (HasId(b, IDCANCEL)) return IDCANCEL;
  if (b->ids.size() == 1 && b->ids[0] == IDOK) return IDOK;
  return 0;
}

LPCSTR IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
  }
  return nullptr;
}

// Lays the box out in pixels: icon, text, then the row of buttons centred below.
void Layout(HWND hDlg, Box* b) {
  HDC hdc = GetDC(hDlg);
  HFONT hFont = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(hdc, hFont ? hFont : GetStockObject(SYSTEM_FONT));
  int scx = GetSystemMetrics(SM_CXSCREEN), scy = GetSystemMetrics(SM_CYSCREEN);
  RECT rc = {0, 0, scx * 5 / 8, 0};
  DrawText(hdc, b->text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(hdc, old);
  ReleaseDC(hDlg, hdc);
  int cxIcon = b->hIcon ? GetSystemMetrics(SM_CXICON) + kMargin : 0;
  int cyIcon = b->hIcon ? GetSystemMetrics(SM_CYICON) : 0;
  int textH = std::max<int>(rc.bottom - rc.top, cyIcon);
  int nb = (int)b->ids.size();
  int rowW = nb * kButtonW + (nb - 1) * kGap;
  int cx = std::max<int>(kMargin * 2 + cxIcon + (rc.right - rc.left), rowW + kMargin * 2);
  int cy = kMargin + textH + kMargin + kButtonH + kMargin;
  b->xIcon = kMargin;
  b->yIcon = kMargin;
  int tx = kMargin + cxIcon;
  int ty = kMargin + std::max(0, (cyIcon - (int)(rc.bottom - rc.top)) / 2);
  SetRect(&b->rcText, tx, ty, tx + (rc.right - rc.left), ty + (rc.bottom - rc.top));
  for (int i = 0; i < nb; i++) {
    int id = b->ids[i];
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? (DWORD)WS_GROUP : 0u) |
               (id == b->idDefault ? kBsDefPushButton : kBsPushButton);
    HWND h = CreateWindow("button", ButtonText(id), bs, (cx - rowW) / 2 + i * (kButtonW + kGap),
                          cy - kMargin - kButtonH, kButtonW, kButtonH, hDlg, (HMENU)id, 0, nullptr);
    if (h && hFont) SendMessage(h, WM_SETFONT, hFont, FALSE);
  }
  RECT wr = {0, 0, cx, cy};
  DWORD style = (DWORD)GetWindowLong(hDlg, GWL_STYLE);
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  SetWindowPos(hDlg, 0, (scx - w) / 2, (scy - h) / 3, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_boxes.find(hDlg);
  Box* b = it == g_boxes.end() ? nullptr : it->second;
  switch (msg) {
    case WM_INITDIALOG: {
      b = g_starting;
      g_boxes[hDlg] = b;
      if (DlgState* st = DlgGetState(hDlg)) st->filterCode = MSGF_MESSAGEBOX;
      Layout(hDlg, b);
      SendMessage(hDlg, DM_SETDEFID, (WPARAM)b->idDefault, 0);
      if (!(b->style & MB_NOFOCUS)) DlgSetFocusTo(hDlg, GetDlgItem(hDlg, b->idDefault), false);
      if (g_script) PostMessage(hDlg, kMsgScript, 0, 0);
      return FALSE;
    }
    case kMsgScript: {
      if (!b || !g_script) return TRUE;
      int id = g_script(hDlg, b->text.c_str(), b->caption.c_str(), b->style, g_scriptCtx);
      if (id && HasId(b, id)) EndDialog(hDlg, id);
      return TRUE;
    }
    case WM_CTLCOLOR:
      // The box's own background is the owner's to choose.
      if (HIWORD(lParam) == CTLCOLOR_DLG && (HWND)LOWORD(lParam) == hDlg)
        return (BOOL)OwnerColors(b, hDlg, (HDC)wParam);
      return FALSE;
    case WM_PAINT: {
      if (!b) return FALSE;
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hDlg, &ps);
      if (b->hIcon) DrawIcon(hdc, b->xIcon, b->yIcon, b->hIcon);
      HFONT hFont = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
      HGDIOBJ old = SelectObject(hdc, hFont ? hFont : GetStockObject(SYSTEM_FONT));
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      OwnerColors(b, hDlg, hdc);
      if (!(b = g_boxes.count(hDlg) ? g_boxes[hDlg] : nullptr)) {
        SelectObject(hdc, old);
        EndPaint(hDlg, &ps);
        return TRUE;
      }
      SetBkMode(hdc, TRANSPARENT);
      RECT rc = b->rcText;
      DrawText(hdc, b->text.c_str(), -1, &rc, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      SelectObject(hdc, old);
      EndPaint(hDlg, &ps);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!b) return FALSE;
      int id = (int)wParam;
      if (id == IDCANCEL && !HasId(b, IDCANCEL)) id = EscapeAnswer(b);
      if (id && HasId(b, id)) EndDialog(hDlg, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      g_boxes.erase(hDlg);
      return FALSE;
  }
  return FALSE;
}

struct Disabled { std::vector<HWND> list; };

BOOL DisableTop(HWND h, LPARAM lp) {
  Disabled* d = (Disabled*)lp;
  if (IsWindowEnabled(h)) {
    EnableWindow(h, FALSE);
    d->list.push_back(h);
  }
  return TRUE;
}

}  // namespace

void DlgSetScriptedAnswer(DLGMSGBOXSCRIPTPROC proc, void* ctx) {
  g_script = proc;
  g_scriptCtx = ctx;
}

int MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT uStyle) {
  UINT type = uStyle & MB_TYPEMASK;
  if (type > MB_RETRYCANCEL) return 0;
  if (hwndOwner && !IsWindow(hwndOwner)) hwndOwner = 0;
  Box box;
  box.text = lpszText ? lpszText : "";
  box.caption = lpszCaption ? lpszCaption : "Error";
  box.style = uStyle;
  box.hwndOwner = hwndOwner;
  for (int i = 0; i < kSets[type].n; i++) box.ids.push_back(kSets[type].ids[i]);
  size_t def = (uStyle & MB_DEFMASK) >> 8;
  box.idDefault = box.ids[def < box.ids.size() ? def : 0];
  if (LPCSTR icon = IconOf(uStyle)) box.hIcon = LoadIcon(0, icon);

  DlgTemplateBuilder t;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG;
  if (uStyle & MB_SYSTEMMODAL) style |= DS_SYSMODAL;
  t.Begin(style, 0, 0, 100, 40, box.caption.c_str());
  // Task-modal boxes disable every top-level window of the program meanwhile.
  Disabled disabled;
  if ((uStyle & MB_MODEMASK) == MB_TASKMODAL) EnumWindows(DisableTop, (LPARAM)&disabled);
  Box* prev = g_starting;
  g_starting = &box;
  int r = DlgBoxFromBytesSized(0, t.Data(), t.bytes.size(), hwndOwner, BoxProc, 0);
  g_starting = prev;
  for (HWND h : disabled.list)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (r == IDCANCEL && !HasId(&box, IDCANCEL)) {
    // The loop ended without input (a headless run): Escape's answer, else the default.
    int esc = EscapeAnswer(&box);
    r = esc ? esc : box.idDefault;
  }
  return r < 0 ? 0 : r;
}
