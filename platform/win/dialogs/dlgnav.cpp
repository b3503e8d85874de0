// Keyboard navigation in dialogs: IsDialogMessage (Tab and Shift+Tab through the tab stops,
// arrow keys inside a group, mnemonics, Enter for the default button, Escape for Cancel, each
// as the focused control's WM_GETDLGCODE allows) and the tab and group walks it uses.
// Owns no state. Callers: modal dialog loops here and every message loop with modeless dialogs.
#include <vector>

#include "platform/win/dialogs/dlgint.h"

namespace {

std::vector<HWND> Children(HWND hDlg) {
  std::vector<HWND> v;
  for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
  return v;
}

DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

// A control that can take the focus: shown and enabled itself. The dialog may not be shown yet
// (WM_INITDIALOG and the first focus come before it is).
bool Usable(HWND h) { return (StyleOf(h) & WS_VISIBLE) && IsWindowEnabled(h); }

int IndexOf(const std::vector<HWND>& v, HWND h) {
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == h) return (int)i;
  return -1;
}

// The direct child of the dialog that holds hwnd (a combo box for its edit), 0 when none.
HWND DirectChild(HWND hDlg, HWND hwnd) {
  while (hwnd && GetParent(hwnd) != hDlg) {
    hwnd = GetParent(hwnd);
    if (hwnd && !IsChild(hDlg, hwnd)) return 0;
  }
  return hwnd;
}

// The mnemonic of a control's text: the character after the first single '&', upper-cased.
char MnemonicOf(HWND h) {
  char buf[256];
  GetWindowText(h, buf, sizeof buf);
  for (char* p = buf; *p; p++) {
    if (*p == '&') {
      if (p[1] == '&') {
        p++;
        continue;
      }
      return AnsiUpperChar(p[1]);
    }
  }
  return 0;
}

void SendCommand(HWND hDlg, HWND hCtl, int id) {
  SendMessage(hDlg, WM_COMMAND, (WPARAM)id, MAKELPARAM(hCtl, kBnClicked));
}

// A radio button reached with the arrow keys is chosen: an automatic one checks itself and
// clears the others of its group; either kind tells the dialog it was clicked.
void ChooseRadio(HWND hDlg, HWND h) {
  if ((StyleOf(h) & kBsTypeMask) == kBsAutoRadioButton) {
    HWND first = h;
    // Walk the whole group from h: every other automatic radio button is cleared.
    for (HWND g = GetNextDlgGroupItem(hDlg, first, FALSE); g && g != h;
         g = GetNextDlgGroupItem(hDlg, g, FALSE))
      if ((StyleOf(g) & kBsTypeMask) == kBsAutoRadioButton) SendMessage(g, kBmSetCheck, 0, 0);
    SendMessage(h, kBmSetCheck, 1, 0);
  }
  SendCommand(hDlg, h, GetDlgCtrlID(h));
}

// Activates the control that a mnemonic names: a label gives the focus to the control after
// it, a push button is pressed, another button takes the focus and is clicked.
void Activate(HWND hDlg, HWND h, UINT code) {
  if (code & DLGC_STATIC) {
    std::vector<HWND> v = Children(hDlg);
    int i = IndexOf(v, h);
    for (size_t k = i + 1; k < v.size(); k++) {
      if (!Usable(v[k])) continue;
      UINT c = DlgCode(v[k], nullptr);
      if (c & DLGC_STATIC) continue;
      h = v[k];
      code = c;
      break;
    }
    if (code & DLGC_STATIC) return;
  }
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    SendMessage(h, kBmSetState, 1, 0);
    SendMessage(h, kBmSetState, 0, 0);
    SendCommand(hDlg, h, GetDlgCtrlID(h));
  } else if (code & DLGC_BUTTON) {
    DlgSetFocusTo(hDlg, h, false);
    SendMessage(h, WM_LBUTTONDOWN, 0, 0);
    SendMessage(h, WM_LBUTTONUP, 0, 0);
  } else {
    DlgSetFocusTo(hDlg, h, true);
  }
}

// Looks for the control whose mnemonic is ch, starting after the focus and going round.
bool Mnemonic(HWND hDlg, HWND hFocus, char ch) {
  ch = AnsiUpperChar(ch);
  if (!ch) return false;
  std::vector<HWND> v = Children(hDlg);
  if (v.empty()) return false;
  int start = IndexOf(v, DirectChild(hDlg, hFocus));
  for (size_t k = 1; k <= v.size(); k++) {
    HWND h = v[(start + k + v.size()) % v.size()];
    if (!Usable(h)) continue;
    UINT code = DlgCode(h, nullptr);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON |
                  DLGC_RADIOBUTTON)))
      continue;
    if ((code & DLGC_STATIC) && (StyleOf(h) & 0x80)) continue;   // SS_NOPREFIX
    if (MnemonicOf(h) != ch) continue;
    Activate(hDlg, h, code);
    return true;
  }
  return false;
}

}  // namespace

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL fPrevious) {
  std::vector<HWND> v = Children(hDlg);
  if (v.empty()) return 0;
  int n = (int)v.size();
  int start = hCtl ? IndexOf(v, DirectChild(hDlg, hCtl)) : -1;
  if (start < 0) start = fPrevious ? 0 : n - 1;   // from nothing: the first (or last) one
  for (int k = 1; k <= n; k++) {
    int i = fPrevious ? (start - k + 2 * n) % n : (start + k) % n;
    HWND h = v[i];
    if ((StyleOf(h) & WS_TABSTOP) && Usable(h)) return h;
  }
  return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL fPrevious) {
  std::vector<HWND> v = Children(hDlg);
  int n = (int)v.size();
  int at = IndexOf(v, DirectChild(hDlg, hCtl));
  if (at < 0) return 0;
  // The group runs from the control with WS_GROUP at or before hCtl to the one before the
  // next WS_GROUP.
  int first = at;
  while (first > 0 && !(StyleOf(v[first]) & WS_GROUP)) first--;
  int last = at;
  while (last + 1 < n && !(StyleOf(v[last + 1]) & WS_GROUP)) last++;
  int size = last - first + 1;
  for (int k = 1; k <= size; k++) {
    int off = at - first;
    int i = first + (fPrevious ? (off - k + 2 * size) % size : (off + k) % size);
    if (Usable(v[i])) return v[i];
  }
  return hCtl;
}

BOOL IsDialogMessage(HWND hDlg, MSG* m) {
  if (!m || !hDlg || !IsWindow(hDlg)) return FALSE;
  if (m->hwnd != hDlg && !IsChild(hDlg, m->hwnd)) return FALSE;
  DlgState* st = DlgGetState(hDlg);
  if (CallMsgFilter(m, st ? st->filterCode : MSGF_DIALOGBOX)) return TRUE;
  UINT code = DlgCode(m->hwnd, m);
  switch (m->message) {
    case WM_KEYDOWN:
      if (code & DLGC_WANTMESSAGE) break;
      switch (m->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          bool back = GetKeyState(VK_SHIFT) < 0;
          SendMessage(hDlg, WM_NEXTDLGCTL, back ? 1 : 0, 0);
          return TRUE;
        }
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
          HWND h = GetNextDlgGroupItem(hDlg, m->hwnd, back);
          if (h && h != DirectChild(hDlg, m->hwnd)) {
            DlgSetFocusTo(hDlg, h, true);
            if (DlgCode(h, nullptr) & DLGC_RADIOBUTTON) ChooseRadio(hDlg, h);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND hFocus = GetFocus();
          UINT fc = hFocus && IsChild(hDlg, hFocus) ? DlgCode(hFocus, nullptr) : 0;
          if (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            if (IsWindowEnabled(hFocus)) SendCommand(hDlg, hFocus, GetDlgCtrlID(hFocus));
            return TRUE;
          }
          LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
          int id = HIWORD(def) == DC_HASDEFID ? (int)LOWORD(def) : (int)IDOK;
          HWND hDef = GetDlgItem(hDlg, id);
          if (hDef && !IsWindowEnabled(hDef)) {
            MessageBeep(0);
            return TRUE;
          }
          SendCommand(hDlg, hDef, id);
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND hCancel = GetDlgItem(hDlg, IDCANCEL);
          if (hCancel && !IsWindowEnabled(hCancel)) {
            MessageBeep(0);
            return TRUE;
          }
          SendCommand(hDlg, hCancel, IDCANCEL);
          return TRUE;
        }
      }
      break;
    case WM_CHAR:
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (m->wParam == '\t' || m->wParam == '\r' || m->wParam == 0x1B) return TRUE;
      if (Mnemonic(hDlg, m->hwnd, (char)m->wParam)) return TRUE;
      // A character nobody takes: a control that wants no characters only beeps.
      if (!(code & DLGC_WANTCHARS) && m->hwnd != hDlg && (code & (DLGC_BUTTON | DLGC_STATIC |
          DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))) {
        MessageBeep(0);
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      if (Mnemonic(hDlg, m->hwnd, (char)m->wParam)) return TRUE;
      break;
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}
