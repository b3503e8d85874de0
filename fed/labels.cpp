// Windowless labels as the mnemonics of their controls: Alt+letter moves the focus to the
// control after the label whose '&' names the letter (repeated presses cycle through the labels
// sharing it), pushes a push button and checks another button; the state and text of a
// control's label for the window built-ins; rescaling the statics with their form's font.
#include <cctype>
#include <cstring>
#include <vector>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user.h"

namespace {

// The first '&' of a text and the character it marks (upper case), 0 when none.
char MnemonicOf(const char* text) {
  const char* amp = strchr(text, '&');
  return amp && amp[1] ? (char)toupper((unsigned char)amp[1]) : 0;
}

// Position of a direct child of the form in the z-order (0 the top), -1 when it is none.
int ZIndex(HWND form, HWND child) {
  int i = 0;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), i++)
    if (c == child) return i;
  return -1;
}

// The direct child of the form that holds w.
HWND FormChildOf(HWND form, HWND w) {
  while (w && GetParent(w) != form) w = GetParent(w);
  return w;
}

// The record of the windowless label of a control, 0 when it has none; *rect its rectangle.
BYTE* FindLabel(HWND control, RECT* rect) {
  struct Find {
    HWND control;
    const BYTE* record;
    RECT rc;
  } f = {control, nullptr, {}};
  HWND form = GetParent(control);
  if (!form || !WobIsFormClass(form)) return nullptr;
  FedWalkStatics(form, [](HWND, const BYTE* r, const RECT* rc, void* data) -> BOOL {
    Find* f = (Find*)data;
    if (GetWord(r, fsrKind) != kObjBkText) return TRUE;
    if (f->record) return FALSE;   // stops at the next text after the one found
    if (GetWord(r, fsrControl) == f->control) {
      f->record = r;
      f->rc = *rc;
    }
    return TRUE;
  }, &f, FALSE);
  if (rect) *rect = f.rc;
  return (BYTE*)f.record;
}

BOOL IsMnemonicLabel(const BYTE* r) { return (GetWord(r, fsrFlags) & 1) || strchr((const char*)r + fsrText, '&'); }

// The label window before a control whose text has a '&' (labels made as windows).
HWND LabelWindowBefore(HWND control) {
  HWND prev = GetWindow(control, GW_HWNDPREV);
  if (!prev || WobGetObjType(prev) != kObjBkText) return 0;
  char text[256];
  GetWindowText(prev, text, sizeof text);
  return strchr(text, '&') ? prev : 0;
}

}  // namespace

BOOL FedTranslateMnemonic(HWND form, MSG* msg) {
  if (!form || !WobIsFormClass(form) || !msg->hwnd || msg->hwnd == form || !IsChild(form, msg->hwnd)) return FALSE;
  if (msg->message == WM_SYSCHAR) {
    if (!GetFocus() && GetKeyState(VK_MENU) >= 0) return FALSE;
  } else if (msg->message != WM_CHAR) {
    return FALSE;
  }
  char key = (char)toupper((unsigned char)msg->wParam);
  if (key == ' ' || !key) return FALSE;
  if (msg->message == WM_CHAR && (SendMessage(msg->hwnd, WM_GETDLGCODE, 0, (LPARAM)msg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
    return FALSE;
  if (!WobGetObjLong(form, WOL_STATICS)) return FALSE;

  // The labels of that letter, in the order they were added.
  struct Match {
    HWND control;
    int z;
  };
  struct Search {
    char key;
    HWND form;
    std::vector<Match> matches;
  } s = {key, form, {}};
  FedWalkStatics(form, [](HWND form, const BYTE* r, const RECT*, void* data) -> BOOL {
    Search* s = (Search*)data;
    DWORD style = GetDword(r, fsrStyle);
    if (GetWord(r, fsrKind) != kObjBkText || !(style & WS_VISIBLE) || (style & WS_DISABLED)) return TRUE;
    if (MnemonicOf((const char*)r + fsrText) != s->key) return TRUE;
    HWND control = GetWord(r, fsrControl);
    if (!control || !IsWindow(control)) control = GetWindow(form, GW_CHILD);
    s->matches.push_back({control, ZIndex(form, control)});
    return TRUE;
  }, &s, FALSE);
  if (s.matches.empty()) return FALSE;
  // The first label whose control lies after the window that got the key; else the one whose
  // control lies farthest before it, so that repeated presses cycle.
  int here = ZIndex(form, FormChildOf(form, msg->hwnd));
  const Match* chosen = nullptr;
  for (const Match& m : s.matches)
    if (m.z > here) {
      chosen = &m;
      break;
    }
  if (!chosen)
    for (const Match& m : s.matches)
      if (!chosen || m.z < chosen->z) chosen = &m;

  // The control to activate: the next tab stop from the label's control on.
  HWND control = chosen->control;
  HWND prev = control ? GetWindow(control, GW_HWNDPREV) : 0;
  HWND target;
  if (prev) {
    target = GetNextDlgTabItem(form, prev, FALSE);
  } else {
    target = GetWindow(form, GW_CHILD);
    if (target && IsWindowVisible(target) && IsWindowEnabled(target) && !(GetWindowLong(target, GWL_STYLE) & WS_TABSTOP))
      target = GetNextDlgTabItem(form, target, FALSE);
  }
  if (!target) return FALSE;
  if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
  LRESULT code = SendMessage(target, WM_GETDLGCODE, 0, 0);
  if (!(code & DLGC_BUTTON)) {
    if (code & DLGC_HASSETSEL) SendMessage(target, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFE));
    SetFocus(target);
  } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    SendMessage(target, BM_SETSTATE, 1, 0);
    SendMessage(target, BM_SETSTATE, 0, 0);
    SendMessage(form, WM_COMMAND, GetDlgCtrlID(target), MAKELPARAM(target, 0));
  } else {
    SetFocus(msg->hwnd);
    SendMessage(target, BM_SETCHECK, 1, 0);
  }
  return TRUE;
}

void FedSetLabelState(HWND control, WORD kind, BOOL fSet) {
  HWND form = GetParent(control);
  if (!form || !WobIsFormClass(form)) return;
  RECT rc;
  if (BYTE* r = FindLabel(control, &rc)) {
    if (!IsMnemonicLabel(r)) return;
    DWORD bit = kind == FLS_DISABLED ? (DWORD)WS_DISABLED : kind == FLS_VISIBLE ? (DWORD)WS_VISIBLE : 0u;
    DWORD style = GetDword(r, fsrStyle);
    SetDword(r, fsrStyle, fSet ? style | bit : style & ~bit);
    InvalidateRect(form, &rc, TRUE);
    return;
  }
  if (HWND label = LabelWindowBefore(control)) {
    if (kind == FLS_DISABLED) EnableWindow(label, !fSet);
    else if (kind == FLS_VISIBLE) ShowWindow(label, fSet ? SW_SHOW : SW_HIDE);
  }
}

int FedGetLabelText(HWND control, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  if (BYTE* r = FindLabel(control, nullptr)) {
    if (!IsMnemonicLabel(r)) return 0;
    int n = (int)strnlen((const char*)r + fsrText, (size_t)size - 1);
    memcpy(buffer, r + fsrText, n);
    buffer[n] = 0;
    return n;
  }
  if (HWND label = LabelWindowBefore(control)) return GetWindowText(label, buffer, size);
  return 0;
}

void FedSetLabelText(HWND control, const char* text) {
  HWND form = GetParent(control);
  RECT rc;
  BYTE* r = FindLabel(control, &rc);
  if (!r || !IsMnemonicLabel(r)) {
    if (HWND label = LabelWindowBefore(control)) SetWindowText(label, text);
    return;
  }
  SetWord(r, fsrFlags, GetWord(r, fsrFlags) | 1);
  size_t len = strlen(text);
  WORD recLen = GetWord(r, fsrLength);
  if (len + 30 > recLen) {
    // Grow the block and move the records after this one up; links are offsets, so only the
    // links that point past this record change.
    FARPTR fp = (FARPTR)WobGetObjLong(form, WOL_STATICS);
    BYTE* p = (BYTE*)FarToNative(fp);
    DWORD at = (DWORD)(r - p);
    DWORD grow = (DWORD)(len + 30 - recLen) + 32;
    if (len + 30 + 32 > 0xFFFF) return;
    HGLOBAL h = KrnSelectorToHandle(HIWORD(fp));
    DWORD used = fsbFirst + GetDword(p, fsbUsed);
    if (GlobalSize(h) < used + grow + 17) {
      GlobalUnlock(h);
      HGLOBAL grown = GlobalReAlloc(h, GlobalSize(h) + grow + 17, GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!grown) {
        GlobalLock(h);
        return;   // the old text stays
      }
      p = (BYTE*)GlobalLock(grown);
      WobSetObjLong(form, WOL_STATICS, (LONG)NativeToFar(p));
    }
    r = p + at;
    DWORD next = at + recLen;
    memmove(p + next + grow, p + next, used - next);
    memset(p + next, 0, grow);
    for (DWORD q = next + grow; q + fsrText <= used + grow;) {
      DWORD prevLink = GetDword(p + q, fsrPrevious);
      if (prevLink > at) SetDword(p + q, fsrPrevious, prevLink + grow);
      WORD l = GetWord(p + q, fsrLength);
      if (l < 29) break;
      q += l;
    }
    if (GetDword(p, fsbNewest) > at) SetDword(p, fsbNewest, GetDword(p, fsbNewest) + grow);
    SetDword(p, fsbUsed, GetDword(p, fsbUsed) + grow);
    SetWord(r, fsrLength, (WORD)(recLen + grow));
  }
  memcpy(r + fsrText, text, len + 1);
  InvalidateRect(form, &rc, TRUE);
}

void FedRescaleStatics(HWND form, SIZE from, SIZE to) {
  FARPTR fp = (FARPTR)WobGetObjLong(form, WOL_STATICS);
  if (!fp) return;
  BYTE* p = (BYTE*)FarToNative(fp);
  POINT origin;
  WobGetScrollOrigin(form, 1, &origin);
  auto conv = [&](int v, BOOL vertical) {
    return WobUnitsToPixels(WobPixelsToUnits(v, from, vertical), to, vertical);
  };
  DWORD end = fsbFirst + GetDword(p, fsbUsed);
  for (DWORD at = fsbFirst; at + fsrText <= end;) {
    BYTE* r = p + at;
    WORD len = GetWord(r, fsrLength);
    if (len < 29) break;
    WORD kind = GetWord(r, fsrKind);
    RECT old = {(int16_t)GetWord(r, fsrRect), (int16_t)GetWord(r, fsrRect + 2), (int16_t)GetWord(r, fsrRect + 4),
                (int16_t)GetWord(r, fsrRect + 6)};
    RECT now;
    if (kind == kObjLine) {
      now = {conv(old.left, FALSE), conv(old.top, TRUE), conv(old.right, FALSE), conv(old.bottom, TRUE)};
    } else {
      int l = conv(old.left, FALSE), t = conv(old.top, TRUE);
      now = {l, t, l + conv(old.right - old.left, FALSE), t + conv(old.bottom - old.top, TRUE)};
    }
    for (int i = 0; i < 4; i++) SetWord(r, fsrRect + 2 * i, (WORD)(&now.left)[i]);
    if (GetDword(r, fsrStyle) & WS_VISIBLE) {
      DWORD style = FedStaticStyleLong(r);
      for (RECT* rc : {&old, &now}) {
        RECT b = *rc;
        if (kind == kObjLine) FedLineBounds(rc, style, &b);
        OffsetRect(&b, -origin.x, -origin.y);
        InvalidateRect(form, &b, TRUE);
      }
    }
    at += len;
  }
}
