// The list built-ins (see lists.h).
#include "builtins/lists.h"

#include <cstring>

#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"

namespace {

// Drives list boxes and combo boxes through one set of list-box messages. Each call classifies the
// window afresh by its class name; KorListAdd and KorListClear refuse a window that is neither
// kind, and otherwise send the message that KorListMessage picks for it.
enum Kind { kNone, kList, kCombo };

Kind KindOf(HWND hwnd) {
  char name[40] = "";
  if (!hwnd || !IsWindow(hwnd)) return kNone;
  GetClassName(hwnd, name, sizeof name);
  if (!strcmp(name, "Fdx:ComboBox")) return kCombo;
  if (!strcmp(name, "Fdx:ListBox")) return kList;
  return kNone;
}

}  // namespace

UINT KorListMessage(HWND hwnd, UINT msg) {
  if (KindOf(hwnd) != kCombo) return msg;
  switch (msg) {
    case LB_ADDSTRING: return CB_ADDSTRING;
    case LB_INSERTSTRING: return CB_INSERTSTRING;
    case LB_DELETESTRING: return CB_DELETESTRING;
    case LB_RESETCONTENT: return CB_RESETCONTENT;
    case LB_SETCURSEL: return CB_SETCURSEL;
    case LB_GETCURSEL: return CB_GETCURSEL;
    case LB_GETTEXT: return CB_GETLBTEXT;
    case LB_GETTEXTLEN: return CB_GETLBTEXTLEN;
    case LB_GETCOUNT: return CB_GETCOUNT;
    case LB_SELECTSTRING: return CB_SELECTSTRING;
    case LB_FINDSTRING: return CB_FINDSTRING;
  }
  // A message without a pair above goes out unchanged, even to a combo box.
  return msg;
}

int KorListAdd(HWND hwnd, const char* text) {
  if (KindOf(hwnd) == kNone) return -1;
  // Only the low 16 bits of the answer count, sign-extended: 0xFFFF comes back as -1, so list
  // errors stay negative.
  return (int)(int16_t)SendMessage(hwnd, KorListMessage(hwnd, LB_ADDSTRING), 0, (LPARAM)text);
}

BOOL KorListClear(HWND hwnd) {
  if (KindOf(hwnd) == kNone) return FALSE;
  SendMessage(hwnd, KorListMessage(hwnd, LB_RESETCONTENT), 0, 0);
  return TRUE;
}
