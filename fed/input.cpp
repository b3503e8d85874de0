// The run-mode behaviour of a form's controls: notifications become application events, the
// scroll-bar controls move their thumbs and report the scroll event, every control that can
// take the focus or a click first lets the pending field validate, single-line fields walk the
// Tab order, radio buttons and check boxes dance their focus around the validation, buttons on
// a form tool bar never take the focus, and the edit commands are asked of and carried out on the
// focused window.
#include <algorithm>
#include <cstring>
#include <string>

#include "fed/accframe.h"
#include "fed/input.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "fed/procs.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

// Engine messages of pictures: the position of the last click (flags low, long high), and
// whether an edit command applies.
enum : UINT { kPictClickPos = 1040, kPictCanEdit = 1586 };

HWND g_selfDraw;

// The last selection change of a list and of a combo box, program-wide.
struct SelMemory {
  HWND window;
  int selection;
  DWORD time;
};
SelMemory g_lastList, g_lastCombo;

// TRUE when this change repeats the last one within the double-click time (the first click of
// a double click gives one Click); the change is remembered either way.
BOOL RepeatedChange(SelMemory* memory, HWND window, int selection) {
  DWORD time = (DWORD)GetMessageTime();
  BOOL repeated = memory->window == window && memory->selection == selection &&
                  time - memory->time <= (DWORD)GetDoubleClickTime();
  *memory = {window, selection, time};
  return repeated;
}

void Event(HWND control, WORD code, WORD flags = 0, LONG value = 0) { FedPostEvent(control, code, flags, value); }

// The combo box's select step: the list's selection shown without an empty match redrawing.
void ComboSelectStep(HWND combo) {
  HWND edit = WobGetComboEdit(combo);
  HWND quiet = edit ? edit : combo;
  SendMessage(quiet, WM_SETREDRAW, FALSE, 0);
  SendMessage(combo, CB_SELECTSTRING, 0, (LPARAM)"");
  SendMessage(quiet, WM_SETREDRAW, TRUE, 0);
  Event(combo, FEV_CLICK);
}

}  // namespace

HWND FedSelfDrawButton() { return g_selfDraw; }
void FedSetSelfDrawButton(HWND button) { g_selfDraw = button; }

BOOL FedTranslateNotify(HWND form, LPARAM lParam) {
  HWND control = (HWND)LOWORD(lParam);
  WORD code = HIWORD(lParam);
  if (!control || !IsWindow(control)) return FALSE;
  switch (WobGetObjType(control)) {
    case kObjField:
    case kObjMultiline:
    case kObjSpin:
      if (code == EN_CHANGE) Event(control, FEV_ANYEDIT);
      break;
    case kObjPush:
    case kObjRadio:
    case kObjCheck:
    case kObjOption:
      if (code != BN_CLICKED) break;
      g_selfDraw = 0;
      if (WobIsPushClass(control) && !FedValidatePending(control, TRUE)) return TRUE;
      if (!IsWindow(control)) break;
      if (WobSetButtonCheck(control, -1) || WobGetObjType(control) == kObjPush) Event(control, FEV_CLICK);
      break;
    case kObjListBox:
      if (code == LBN_SELCHANGE) {
        int sel = (int)SendMessage(control, LB_GETCURSEL, 0, 0);
        if (!RepeatedChange(&g_lastList, control, sel)) Event(control, FEV_CLICK);
      } else if (code == LBN_DBLCLK) {
        Event(control, FEV_DBLCLK);
      }
      break;
    case kObjComboBox:
      if (code == 1001) {
        if (HWND edit = WobGetComboEdit(control)) SendMessage(edit, EM_SETMODIFY, TRUE, 0);
        break;
      }
      if (code >= 1000) break;
      switch (code) {
        case CBN_SELCHANGE: {
          int sel = (int)SendMessage(control, CB_GETCURSEL, 0, 0);
          if (RepeatedChange(&g_lastCombo, control, sel)) break;
          HWND edit = WobGetComboEdit(control);
          if (edit && FedQueryObject(control, FQ_EDITABLE)) {
            SendMessage(edit, EM_SETMODIFY, TRUE, 0);
            ComboSelectStep(control);
            if (IsWindow(edit) && SendMessage(edit, EM_GETMODIFY, 0, 0))
              PostMessage(form, WM_COMMAND, GetDlgCtrlID(control), MAKELPARAM(control, 1001));
          } else {
            ComboSelectStep(control);
          }
          break;
        }
        case CBN_DBLCLK: Event(control, FEV_DBLCLK); break;
        case CBN_SETFOCUS: Event(control, FEV_SETFOCUS); break;
        case CBN_KILLFOCUS: Event(control, FEV_KILLFOCUS); break;
        case CBN_EDITCHANGE: Event(control, FEV_ANYEDIT); break;
        case CBN_DROPDOWN: Event(control, FEV_DROPDOWN); break;
      }
      break;
    case kObjPicture:
      if (code == 1025 || code == 1026) {
        DWORD at = (DWORD)SendMessage(control, kPictClickPos, 0, 0);
        Event(control, code == 1025 ? FEV_CLICK : FEV_DBLCLK, LOWORD(at), HIWORD(at));
      } else if (code == 1027) {
        Event(control, FEV_ANYEDIT);
      }
      break;
  }
  return FALSE;
}

void FedScrollEvent(HWND bar, int code, int thumb) {
  if (code < 0 || code > 8) return;
  int pos = GetScrollPos(bar, SB_CTL);
  int lo = 0, hi = 0, line = 1, page;
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  page = hi - lo + 1;
  if (auto hook = FedHook<FH_SCROLLRANGE>()) hook(bar, &lo, &hi, &line, &page);
  switch (code) {
    case SB_LINEUP: pos = std::max(lo, pos - line); break;
    case SB_LINEDOWN: pos = std::min(hi, pos + line); break;
    case SB_PAGEUP: pos = std::max(lo, pos - page); break;
    case SB_PAGEDOWN: pos = std::min(hi, pos + page); break;
    case SB_TOP: pos = lo; break;
    case SB_BOTTOM: pos = hi; break;
    case SB_ENDSCROLL: return;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
  }
  if (code != SB_THUMBTRACK) {
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    if (pos == lo) code = SB_TOP;
    else if (pos == hi) code = SB_BOTTOM;
  }
  Event(bar, FEV_SCROLLBAR, (WORD)code, pos);
}

// ---- edit commands -------------------------------------------------------------------------

namespace {
BOOL IsEditLike(HWND hwnd) {
  char cls[32] = "";
  GetClassName(hwnd, cls, sizeof cls);
  return !lstrcmpi(cls, "Fdx:Text") || !lstrcmpi(cls, "Fdx:Multi") || !lstrcmpi(cls, "Edit");
}
}  // namespace

BOOL FedIsEditable(HWND hwnd, WORD type) {
  if (!IsEditLike(hwnd)) return TRUE;
  if (!WobIsEngineWindow(hwnd) && WobIsComboBoxClass(GetParent(hwnd))) {
    hwnd = GetParent(hwnd);
    type = kObjComboBox;
  }
  if (type == kObjField || type == kObjMultiline || type == kObjComboBox || type == kObjSpin)
    return FedQueryObject(hwnd, FQ_EDITABLE) != 0;
  return TRUE;
}

BOOL FedCanEditCommand(UINT command) {
  HWND focus = GetFocus();
  if (!focus) return FALSE;
  if (WobGetObjType(focus) == kObjPicture) return SendMessage(focus, kPictCanEdit, command, 0) != 0;
  if (!IsEditLike(focus)) return FALSE;
  WORD type = WobGetObjType(focus);
  switch (command) {
    case kEditCut:
    case kEditClear:
      if (!FedIsEditable(focus, type)) return FALSE;
      [[fallthrough]];
    case kEditCopy: {
      DWORD sel = (DWORD)SendMessage(focus, EM_GETSEL, 0, 0);
      return LOWORD(sel) != HIWORD(sel);
    }
    case kEditPaste:
      return FedIsEditable(focus, type) && IsClipboardFormatAvailable(CF_TEXT);
    case kEditUndo:
      return SendMessage(focus, EM_CANUNDO, 0, 0) != 0;
  }
  return FALSE;
}

BOOL WobEditCommand(UINT command) {
  HWND focus = GetFocus();
  if (!focus) return FALSE;
  if (command == 773 || (command >= 775 && command <= 778)) {
    if (WobGetObjType(focus) != kObjPicture) return TRUE;
    return SendMessage(focus, PCM_EDIT, command, 0) != 0;
  }
  if (command == kEditUndo && WobIsTextClass(focus)) SendMessage(focus, EM_UNDO, 0, 0);
  else SendMessage(focus, command, 0, 0);
  return TRUE;
}

// ---- run-mode steps of the control procedures -------------------------------------------------

namespace {

BOOL g_danceAway, g_danceBack;   // the focus dance of radio buttons and check boxes
HWND g_toolBarPress;             // the tool-bar button handling a press without the focus

WNDPROC Base(HWND hwnd, WORD type) {
  WNDPROC p = FedFindBaseProc(hwnd, type);
  return p ? p : DefWindowProc;
}

// Hidden by its own style (a form not shown yet still gives its controls the focus).
BOOL OwnVisible(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

BOOL IsPress(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN; }

// Lets the pending field validate before a control takes the focus or a press; FALSE when it
// refused (the message is swallowed). The control sees the press only after the validation, so
// a press whose button-up was taken from the queue meanwhile (by the run time's yield or a box's
// loop, before the control had the press) or that a focus change interrupted gets its button-up
// again.
BOOL Gate(HWND hwnd, UINT msg, LPARAM lParam, BOOL (*step)(HWND)) {
  int vk = msg == WM_LBUTTONDOWN ? VK_LBUTTON : VK_RBUTTON;
  BOOL held = IsPress(msg) && GetKeyState(vk) < 0;
  FedSetFocusLost(FALSE);
  if (!step(hwnd)) return FALSE;
  if (!IsPress(msg) || !IsWindow(hwnd)) return TRUE;
  if (FedFocusLost() || (held && GetKeyState(vk) >= 0))
    PostMessage(hwnd, msg == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, 0, lParam);
  return TRUE;
}
BOOL PendingStep(HWND hwnd) { return FedValidatePending(hwnd, TRUE); }
BOOL FieldStep(HWND hwnd) { return FedValidateOnFocus(hwnd, 0); }

// Buttons on a form tool bar act without taking the focus and never become default buttons.
BOOL ToolBarRule(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND bar = GetParent(hwnd);
  if (!bar || WobGetObjType(bar) != kObjToolBar) return FALSE;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      HWND focus = GetFocus();
      if (focus && (focus == bar || IsChild(bar, focus))) return FALSE;
      HWND before = g_toolBarPress;
      g_toolBarPress = hwnd;
      *result = CallWindowProc(Base(hwnd, type), hwnd, msg, wParam, lParam);
      if (!focus || IsWindow(focus)) SetFocus(focus);
      g_toolBarPress = before;
      return TRUE;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (hwnd != g_toolBarPress) return FALSE;
      *result = 0;
      return TRUE;
    case BM_SETSTYLE:
      if (wParam != BS_DEFPUSHBUTTON) return FALSE;
      *result = 0;
      return TRUE;
  }
  return FALSE;
}

// WM_SETFOCUS of a data or multi-line field: the edit takes the caret, then the field step; the
// event follows once the field is pending.
LRESULT FieldSetFocus(WORD type, HWND hwnd, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CallWindowProc(Base(hwnd, type), hwnd, WM_SETFOCUS, wParam, lParam);
  if (!IsWindow(hwnd) || !FedValidateOnFocus(hwnd, 0) || !IsWindow(hwnd)) return 0;
  FedRevealFocus(hwnd);
  LRESULT ignored = 0;
  if (auto post = FedHook<FH_POSTMESSAGE>()) post(&ignored, hwnd, WM_SETFOCUS, wParam, lParam);
  if (IsWindow(hwnd)) Event(hwnd, FEV_SETFOCUS);
  return r;
}

BOOL FieldMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  BOOL multi = type == kObjMultiline || (GetWindowLong(hwnd, GWL_STYLE) & ES_MULTILINE);
  *result = 0;
  switch (msg) {
    case WM_SETFOCUS:
      if (!multi && !OwnVisible(hwnd)) return TRUE;
      *result = FieldSetFocus(type, hwnd, wParam, lParam);
      return TRUE;
    case WM_GETDLGCODE:
      if (multi) return FALSE;
      *result = FedControlPostProc(type, hwnd, msg, wParam, lParam) | DLGC_WANTTAB;
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && multi) return TRUE;
      if (wParam == VK_TAB && !multi) {
        SendMessage(GetParent(hwnd), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
        return TRUE;
      }
      if (type == kObjMultiline && !FedIsEditable(hwnd, type) && (wParam == VK_INSERT || wParam == VK_DELETE))
        return TRUE;
      if (type == kObjMultiline && (wParam == VK_NEXT || wParam == VK_PRIOR)) {
        *result = CallWindowProc(Base(hwnd, type), hwnd, msg, wParam, lParam);
        return TRUE;
      }
      return FALSE;
    case WM_CHAR:
      if (wParam == '\t' && !multi) return TRUE;
      if (wParam == 27 && multi) return TRUE;
      if (type == kObjMultiline && !FedIsEditable(hwnd, type)) return TRUE;
      return FALSE;
    case WM_SETCURSOR:
      if (type != kObjMultiline || FedIsEditable(hwnd, type)) return FALSE;
      *result = CallWindowProc(Base(hwnd, type), hwnd, msg, wParam, lParam);
      if (!*result) FedSetObjectCursor(hwnd);
      *result = 1;
      return TRUE;
    case WM_CREATE:
      if (type == kObjMultiline) {
        SetScrollPos(hwnd, SB_VERT, 0, FALSE);
        SetScrollPos(hwnd, SB_HORZ, 0, FALSE);
      }
      return FALSE;
    case WM_PAINT: {
      // A disabled single-line field keeps the normal colour of its text.
      if (multi || IsWindowEnabled(hwnd)) return FALSE;
      WNDPROC base = Base(hwnd, type);
      CallWindowProc(base, hwnd, WM_ENABLE, TRUE, 0);
      *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
      if (!IsWindow(hwnd)) return TRUE;
      CallWindowProc(base, hwnd, WM_ENABLE, FALSE, 0);
      ValidateRect(hwnd, nullptr);
      return TRUE;
    }
    case WM_SETTEXT:
      FedSetSuppressFieldChange(TRUE);
      *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
      FedSetSuppressFieldChange(FALSE);
      return TRUE;
    case WM_NCDESTROY:
      FedForgetValidateField(hwnd);
      return FALSE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return !Gate(hwnd, msg, lParam, FieldStep);
  }
  return FALSE;
}

BOOL ComboMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  BOOL dropList = (GetWindowLong(hwnd, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
  *result = 0;
  switch (msg) {
    case WM_SETFOCUS:
      return dropList && !FedValidateStep(hwnd);
    case WM_SETTEXT:
      if (FedQueryObject(hwnd, FQ_EDITABLE)) return FALSE;
      {
        int i = (int)WobSendMessage(hwnd, CB_FINDSTRING, (WPARAM)-1, lParam);
        WobSendMessage(hwnd, CB_SETCURSEL, i, 0);
      }
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (!dropList && msg == WM_GETTEXT) {
        *result = FedControlPostProc(kObjComboBox, hwnd, msg, wParam, lParam);
        if (*result == -1) *result = 0;
        return TRUE;
      }
      if (!dropList) return FALSE;
      HWND list = WobGetComboList(hwnd);
      int sel = list ? (int)SendMessage(list, LB_GETCURSEL, 0, 0) : LB_ERR;
      if (sel < 0) {
        if (msg == WM_GETTEXT && wParam > 0 && lParam) *(char*)lParam = 0;
        return TRUE;
      }
      int n = (int)SendMessage(list, LB_GETTEXTLEN, sel, 0);
      if (msg == WM_GETTEXTLENGTH) {
        *result = n;
        return TRUE;
      }
      if (!wParam || !lParam) return TRUE;
      std::string text((size_t)n + 1, '\0');
      SendMessage(list, LB_GETTEXT, sel, (LPARAM)text.data());
      if ((int)wParam <= n) {
        if (auto cut = FedHook<FH_CUTTEXT>()) cut(text.data(), (int)wParam);
        else text[wParam - 1] = 0;
      }
      lstrcpyn((char*)lParam, text.c_str(), (int)wParam);
      *result = (LRESULT)strlen((char*)lParam);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      return !Gate(hwnd, msg, lParam, FedValidateStep);
    case CB_GETCURSEL:
      if (WobGetComboList(hwnd) || !(dropList || (GetWindowLong(hwnd, GWL_STYLE) & 3) == CBS_DROPDOWN)) return FALSE;
      *result = -1;
      return TRUE;
    case WM_PAINT: {
      if (!dropList) return FALSE;
      *result = FedControlPostProc(kObjComboBox, hwnd, msg, wParam, lParam);
      // While the list is down, a line along the face's top, left and bottom edges.
      HWND list = IsWindow(hwnd) ? WobGetComboList(hwnd) : 0;
      if (!list || !IsWindowVisible(list)) return TRUE;
      RECT rc;
      GetClientRect(hwnd, &rc);
      HDC hdc = GetDC(hwnd);
      HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      RECT edges[3] = {{0, 0, rc.right, 1}, {0, 0, 1, rc.bottom}, {0, rc.bottom - 1, rc.right, rc.bottom}};
      for (const RECT& e : edges) FillRect(hdc, &e, frame);
      DeleteObject(frame);
      ReleaseDC(hwnd, hdc);
      return TRUE;
    }
    case WM_MOVE:
      *result = FedControlPostProc(kObjComboBox, hwnd, msg, wParam, lParam);
      if (IsWindow(hwnd)) SendMessage(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
      return TRUE;
  }
  return FALSE;
}

// Push and option buttons. Those with a button record are owner-drawn: a double click is a
// second press; an option button may act on the press (style bit 0x40) and selects itself when
// the focus comes by the keyboard; its release is drawn once, when the click has set it.
BOOL ButtonMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (ToolBarRule(type, hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_SETFOCUS && !OwnVisible(hwnd)) return TRUE;
  BYTE* r = WobGetButtonRecord(hwnd, FALSE);
  if (r && msg == WM_LBUTTONDBLCLK && (type == kObjOption || (GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == BS_OWNERDRAW)) {
    *result = SendMessage(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    return TRUE;
  }
  if ((msg == WM_LBUTTONDOWN || msg == WM_SETFOCUS) && !Gate(hwnd, msg, lParam, PendingStep)) return TRUE;
  if (type != kObjOption || !r) return FALSE;
  WORD kind = GetWord(r, BRO_KIND);
  BOOL set = GetWord(r, BRO_CHECK) != 0;
  switch (msg) {
    case WM_SETFOCUS: {
      // Taking the focus by the keyboard selects the button (a press selects it on release).
      BOOL mouse = (GetWindowWord(hwnd, 0) & BST_MOUSEDOWN) != 0;   // the system button's state
      *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
      if (kind != BS_CHECKBOX && !mouse && IsWindow(hwnd) && GetFocus() == hwnd) {
        SendMessage(hwnd, WM_KEYDOWN, VK_SPACE, 1);
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_KEYUP, VK_SPACE, 0xC0000001);
      }
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
      if (msg == WM_KEYDOWN && wParam != VK_SPACE) return FALSE;
      if (!(GetDword(r, BRO_STYLE) & 0x40)) return FALSE;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd) || !(r = WobGetButtonRecord(hwnd, FALSE))) return TRUE;
      if (!GetWord(r, BRO_CHECK) || kind == BS_CHECKBOX)
        if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_COMMAND, GetDlgCtrlID(hwnd), MAKELPARAM(hwnd, BN_CLICKED));
      *result = 0;
      return TRUE;
    case WM_LBUTTONUP: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      BOOL pushed = (SendMessage(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
      if (!pushed || !PtInRect(&rc, p) || (set && kind != BS_CHECKBOX)) return FALSE;
      // The face is drawn again once the click has been translated; a click that never reaches
      // the form must not leave the button undrawn.
      g_selfDraw = hwnd;
      *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
      if (g_selfDraw == hwnd) {
        g_selfDraw = 0;
        if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL FedRunControlMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  // The mouse of fields, lists, combo boxes and pictures may start a drag.
  if ((type == kObjField || type == kObjMultiline || type == kObjListBox || type == kObjComboBox ||
       type == kObjPicture) &&
      (msg == WM_DESTROY || msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) &&
      FedRunMouse(result, hwnd, hwnd, msg, wParam, lParam))
    return TRUE;
  if (!IsWindow(hwnd)) return TRUE;
  switch (type) {
    case kObjField:
    case kObjMultiline:
      return FieldMessage(type, hwnd, msg, wParam, lParam, result);
    case kObjPush:
    case kObjOption:
      return ButtonMessage(type, hwnd, msg, wParam, lParam, result);
    case kObjRadio:
    case kObjCheck:
      if (msg == WM_KILLFOCUS && g_danceAway) {
        g_danceAway = FALSE;
        return TRUE;
      }
      if (msg == WM_SETFOCUS) {
        if (g_danceBack) {
          g_danceBack = FALSE;
          return TRUE;
        }
        // Without the focus while the pending field validates, so that a refusal can hand the
        // focus straight back to it.
        g_danceAway = TRUE;
        SetFocus(0);
        g_danceAway = FALSE;
        if (!FedValidatePending(hwnd, TRUE) || !IsWindow(hwnd)) return TRUE;
        g_danceBack = TRUE;
        SetFocus(hwnd);
        g_danceBack = FALSE;
        return FALSE;
      }
      if (msg == WM_LBUTTONDOWN) return !Gate(hwnd, msg, lParam, PendingStep);
      return FALSE;
    case kObjHScroll:
    case kObjVScroll:
      if (msg == WM_SETFOCUS || msg == WM_LBUTTONDOWN) return !Gate(hwnd, msg, lParam, PendingStep);
      if (msg == WM_KEYDOWN && (wParam == VK_NEXT || wParam == VK_PRIOR)) {
        *result = CallWindowProc(Base(hwnd, type), hwnd, msg, wParam, lParam);
        return TRUE;
      }
      if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
        FedScrollEvent(hwnd, (int)wParam, (int16_t)LOWORD(lParam));
        return TRUE;
      }
      return FALSE;
    case kObjListBox:
      if (msg == WM_SETFOCUS || msg == WM_LBUTTONDOWN) return !Gate(hwnd, msg, lParam, PendingStep);
      if (msg == WM_KEYDOWN && (wParam == VK_NEXT || wParam == VK_PRIOR)) {
        *result = CallWindowProc(Base(hwnd, type), hwnd, msg, wParam, lParam);
        return TRUE;
      }
      if (msg == LB_SETSEL && !wParam && WobHasMultiSelStyle(hwnd)) {
        *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
        if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      return FALSE;
    case kObjComboBox:
      return ComboMessage(hwnd, msg, wParam, lParam, result);
    case kObjPicture:
      if (msg == WM_SETFOCUS) return !Gate(hwnd, msg, lParam, PendingStep);
      return FALSE;
  }
  return FALSE;
}

BOOL FedComboChildMessage(BOOL fEdit, HWND combo, HWND child, WNDPROC own, UINT msg, WPARAM wParam, LPARAM lParam,
                          LRESULT* result) {
  *result = 0;
  BOOL mouse = msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK;
  BOOL keys = fEdit && msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR;
  if (mouse || keys) {
    auto pre = FedHook<FH_PREMESSAGE>();
    if (pre && pre(result, combo, msg, wParam, lParam)) return TRUE;
    if (!IsWindow(child) || !IsWindow(combo)) return TRUE;
    if (mouse && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) &&
        FedRunMouse(result, combo, child, msg, wParam, lParam))
      return TRUE;
  }
  if (IsPress(msg)) return !Gate(combo, msg, lParam, FedValidateStep);
  if (!fEdit) {
    if (msg == WM_KILLFOCUS && (GetWindowLong(combo, GWL_STYLE) & 3) == CBS_SIMPLE &&
        !FedQueryObject(combo, FQ_EDITABLE))
      SendMessage(combo, WM_KILLFOCUS, wParam, lParam);
    return FALSE;
  }
  switch (msg) {
    case WM_SETFOCUS:
      *result = CallWindowProc(own, child, msg, wParam, lParam);
      if (!IsWindow(combo) || !FedValidateStep(combo)) {
        *result = 0;
        return TRUE;
      }
      if (!FedQueryObject(combo, FQ_EDITABLE))
        if (HWND list = WobGetComboList(combo)) SetFocus(list);
      FedRevealFocus(combo);
      return TRUE;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT || FedQueryObject(combo, FQ_EDITABLE)) return FALSE;
      if (!WobSendMessage(GetParent(combo), WM_SETCURSOR, wParam, lParam)) FedSetObjectCursor(combo);
      return TRUE;
    case WM_NCDESTROY:
      FedForgetValidateField(combo);
      return FALSE;
  }
  return FALSE;
}

// ---- top-level windows ---------------------------------------------------------------------

namespace {

// A form window pane of a frame keeps its dialog focus when the frame is deactivated.
void DeactivatePane(HWND pane, BOOL iconic) {
  if (pane && WobIsFormClass(pane)) DefDlgProc(pane, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, iconic));
}

HWND ClientPaneOf(HWND frame) {
  if (WobGetObjType(frame) == kObjAccFrame) return GetDlgItem(frame, kIdClientPane);
  HWND child = WobGetActiveMdiChild(frame);
  if (child && WobGetObjType(child) == kObjAccFrame) return GetDlgItem(child, kIdClientPane);
  return child;
}

// The tool bar's separator along the edge that faces the form.
void PaintToolBarEdge(HWND bar) {
  HDC hdc = GetWindowDC(bar);
  if (!hdc) return;
  RECT rc;
  GetWindowRect(bar, &rc);
  OffsetRect(&rc, -rc.left, -rc.top);
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  WORD side = WobGetObjWord(bar, WOW_FLAGS);
  BOOL thick = (side & WFF_THICKBORDER) != 0;
  BOOL vertical = (side & (WFF_DOCKLEFT | WFF_DOCKRIGHT)) != 0;
  RECT line;
  if (side & WFF_DOCKLEFT) line = {rc.right - (thick ? 2 : 1) * bx, rc.top, rc.right - (thick ? bx : 0), rc.bottom};
  else if (side & WFF_DOCKRIGHT) line = {rc.left, rc.top, rc.left + bx, rc.bottom};
  else if (side & WFF_DOCKBOTTOM) line = {rc.left, rc.top, rc.right, rc.top + by};
  else line = {rc.left, rc.bottom - (thick ? 2 : 1) * by, rc.right, rc.bottom - (thick ? by : 0)};
  if (thick) {
    FillRect(hdc, &line, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT white = line;
    if (vertical) OffsetRect(&white, bx, 0);
    else OffsetRect(&white, 0, by);
    FillRect(hdc, &white, (HBRUSH)GetStockObject(WHITE_BRUSH));
  } else {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FillRect(hdc, &line, frame);
    DeleteObject(frame);
  }
  ReleaseDC(bar, hdc);
}

}  // namespace

BOOL FedPaintIconic(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  DefWindowProc(hwnd, WM_ICONERASEBKGND, (WPARAM)hdc, 0);
  DrawIcon(hdc, 0, 0, WobGetWindowIcon(hwnd));
  EndPaint(hwnd, &ps);
  return TRUE;
}

BOOL FedTopRunMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL run) {
  *result = 0;
  WORD type = WobGetObjType(hwnd);
  if (run) {
    if (FedDragActive() && GetCapture() == hwnd &&
        (msg == WM_CANCELMODE || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP ||
         msg == WM_MBUTTONUP || msg == WM_PARENTNOTIFY) &&
        FedDragTrack(result, hwnd, msg, wParam, lParam))
      return TRUE;
    if (!IsWindow(hwnd)) return TRUE;
    if ((msg == WM_DESTROY || msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) &&
        FedRunMouse(result, hwnd, hwnd, msg, wParam, lParam))
      return TRUE;
    if (!IsWindow(hwnd)) return TRUE;
  }
  switch (msg) {
    case WM_CREATE:
      // A modal frame's system menu keeps Move and Close.
      if (GetWindowLong(hwnd, GWL_STYLE) & DS_MODALFRAME) {
        if (HMENU sys = GetSystemMenu(hwnd, FALSE)) {
          for (UINT pos : {8u, 7u, 5u, 4u, 3u, 2u, 0u}) DeleteMenu(sys, pos, MF_BYPOSITION);
          DrawMenuBar(hwnd);
        }
      }
      return FALSE;
    case WM_ACTIVATE:
      if (run && WobIsMdiOrAccType(type) && LOWORD(wParam) == WA_INACTIVE)
        DeactivatePane(ClientPaneOf(hwnd), HIWORD(lParam));
      return FALSE;
    case WM_SETCURSOR: {
      if (!run) return FALSE;
      auto hook = FedHook<FH_CURSOR>();
      if (hook && hook(hwnd, wParam, lParam)) {
        *result = 1;
        return TRUE;
      }
      if ((HWND)wParam != hwnd) return TRUE;   // a child sets its own cursor
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      FedSetObjectCursor(hwnd);
      *result = 1;
      return TRUE;
    }
    case WM_PAINT:
      return FedPaintIconic(hwnd);
    case WM_QUERYDRAGICON:
      *result = WobGetWindowIcon(hwnd);
      return TRUE;
    case WM_INITMENUPOPUP:
      if (run) MnuInitPopup(hwnd, (HMENU)wParam, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_NCLBUTTONDOWN:
    case WM_MOVE:
    case WM_MENUSELECT:
    case WM_LBUTTONDOWN:
      if (run && msg == WM_MENUSELECT) WobMenuStatusText(hwnd, (UINT)wParam, LOWORD(lParam));
      if (run)
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          if (WobGetObjType(c) == kObjComboBox) WobSendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
      return FALSE;
    case WM_COMMAND:
      if (run && wParam < 0xF000 && FedTranslateNotify(hwnd, lParam)) return TRUE;
      return FALSE;
    case WM_NCCALCSIZE:
      if (type != kObjToolBar) return FALSE;
      {
        SIZE b;
        WobGetBorderSize(hwnd, &b);
        RECT* rc = (RECT*)lParam;
        if (rc) InflateRect(rc, -b.cx, -b.cy);
      }
      return TRUE;
    case WM_NCPAINT:
      if (type != kObjToolBar) return FALSE;
      PaintToolBarEdge(hwnd);
      return TRUE;
  }
  return FALSE;
}
