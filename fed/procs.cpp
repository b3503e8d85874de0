// The engine's window procedures: the common front end of top-level windows (FedTopPreProc),
// FORMWNDPROC ("Fdx:Form", "Fdx:Dialog", "Fdx:FormToolBar"), FEDMDIWNDPROC ("Fdx:MDIFrame"),
// FedAccFrameWndProc ("Fdx:AccFrame"), the control front and back ends and the control
// procedures of the class table, the graphic base classes and the table types' error
// procedure. Each message is offered to the run time and the designer through hook slots 0 and
// 1 before the engine's own handling; a procedure re-checks that its window exists after every
// call out. Owns the suppress-field-change flag.
#include <algorithm>
#include <cstring>

#include "fed/colors.h"
#include "fed/designer.h"
#include "fed/input.h"
#include "fed/picture.h"
#include "fed/realize.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/procs.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {

BOOL g_suppressFieldChange;

WNDPROC BaseProc(HWND hwnd) {
  if (FedIsRegisteringCustom()) return DefWindowProc;
  WNDPROC p = UserLongToProc(WobGetClassLong(hwnd, WCX_BASEPROC));
  return p ? p : DefWindowProc;
}

// Pre-message hook; a refused WM_NCCREATE frees the record just made.
BOOL CallPreHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto pre = FedHook<FH_PREMESSAGE>();
  if (!pre || !pre(result, hwnd, msg, wParam, lParam)) return FALSE;
  if (msg == WM_NCCREATE && *result == 0 && IsWindow(hwnd)) FedDestroyWindowRecord(hwnd);
  return TRUE;
}

BOOL IsFrameType(WORD type) { return type == kObjMdi || type == kObjAccFrame; }

// The messages an input mask may handle (1042 and 1062 are the engine's own text messages).
BOOL IsMaskedMessage(UINT msg) {
  return msg == WM_SETTEXT || msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_PASTE || msg == WM_CLEAR ||
         msg == 1042 || msg == 1062;
}

// Consecutive line scrolls of the horizontal bar (each scrolls further; a click on the frame
// starts again).
int g_lineScrolls;

// WM_SIZE of a form: its scroll ranges, tiled custom controls and pictures follow the client.
void FitToSize(HWND hwnd) {
  FedUpdateScrollRange(hwnd, FALSE);
  RECT client;
  GetClientRect(hwnd, &client);
  BOOL repaint = FALSE;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WORD t = WobGetObjType(c);
    if (t == kObjCustom && WobTestCustomFlags(c, WCF_TILE)) {
      WobSetWindowPos(c, 0, 0, 0, client.right, client.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
    } else if (t == kObjPicture && (SendMessage(c, FGM_GETSTYLE, 0, 0) & FBS_TILE)) {
      SendMessage(c, FGM_REFIT, 0, 0);
      repaint = TRUE;
    }
  }
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
}

// WM_HSCROLL and WM_VSCROLL: the form's own bars scroll it (line steps of the horizontal bar
// grow while repeated); a scroll-bar control's message goes to the control in run mode.
BOOL ScrollMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL run) {
  HWND bar = (HWND)HIWORD(lParam);
  if (bar) {
    if (run) PostMessage(bar, msg, wParam, lParam);
    return run;
  }
  SIZE cs = WobFormCharSize(hwnd);
  if (msg == WM_VSCROLL) {
    WobScrollForm(hwnd, TRUE, nullptr, 1, (int)wParam, (int16_t)LOWORD(lParam), cs.cy);
    return TRUE;
  }
  if (wParam == SB_LINEUP || wParam == SB_LINEDOWN) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    g_lineScrolls++;
    int n = cs.cx > 0 ? std::min(g_lineScrolls, (rc.right / 3) / cs.cx) : 1;
    WobScrollForm(hwnd, TRUE, nullptr, 0, wParam == SB_LINEUP ? 50 : 51, std::max(1, n), cs.cx);
  } else {
    WobScrollForm(hwnd, TRUE, nullptr, 0, (int)wParam, (int16_t)LOWORD(lParam), cs.cx);
  }
  return TRUE;
}


// Lays the client pane of an accessory frame over its client area (the tool bar and status bar
// come with the frame's accessories).
void PlaceClientPane(HWND frame) {
  HWND pane = GetDlgItem(frame, kIdClientPane);
  if (!pane) return;
  RECT rc;
  GetClientRect(frame, &rc);
  SetWindowPos(pane, 0, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A form pane keeps its dialog focus while its frame is deactivated or minimized.
void ActivatePaneInactive(HWND frame, BOOL iconic) {
  HWND pane = GetDlgItem(frame, kIdClientPane);
  if (pane && WobIsFormClass(pane)) DefDlgProc(pane, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, iconic));
}

LRESULT ControlProc(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (FedControlPreProc(&result, hwnd, msg, wParam, lParam)) return result;
  if ((type == kObjPush || type == kObjOption) && FedButtonMessage(type, hwnd, msg, wParam, lParam, &result))
    return result;
  if (type == kObjGroup && msg == WM_SETFOCUS) return 0;   // a group box never takes the focus
  if (msg != WM_NCCREATE && WobIsRunMode(hwnd) && FedRunControlMessage(type, hwnd, msg, wParam, lParam, &result))
    return result;
  if (!IsWindow(hwnd)) return 0;
  return FedControlPostProc(type, hwnd, msg, wParam, lParam);
}

}  // namespace

// ---- top-level windows ---------------------------------------------------------------------

BOOL FedTopPreProc(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* fRunMode) {
  *result = 0;
  *fRunMode = FALSE;
  if (msg == WM_NCCREATE && !FedCreateWindowRecord(hwnd, WobCreateParamsOf(lParam))) return TRUE;
  if (msg == WM_COMMAND && HIWORD(lParam) == 0x300 && g_suppressFieldChange) return TRUE;
  if (CallPreHook(result, hwnd, msg, wParam, lParam)) return TRUE;
  BOOL run = msg != WM_GETMINMAXINFO && WobIsRunMode(hwnd);
  *fRunMode = run;
  WORD type = WobGetObjType(hwnd);
  BOOL notFrame = !IsFrameType(type);
  if (WobIsPaletteOwner(hwnd) && FedPaletteMessage(hwnd, msg, wParam, lParam, result)) return TRUE;
  // Design windows: the designer's mouse handling first.
  if (!WobIsRunMode(hwnd) && FedDesignMouse(result, hwnd, msg, wParam, lParam)) return TRUE;
  if (!IsWindow(hwnd)) return TRUE;
  BOOL handled = FedTopRunMessage(result, hwnd, msg, wParam, lParam, run);
  if (!IsWindow(hwnd)) return TRUE;
  if (!handled) switch (msg) {
    case WM_CREATE:
      if (run && notFrame)
        if (auto fn = FedHook<FH_MODELESS>()) fn(hwnd, TRUE);
      break;
    case WM_DESTROY:
      if (run && notFrame)
        if (auto fn = FedHook<FH_MODELESS>()) fn(hwnd, FALSE);
      break;
    case WM_SIZE:
      if (notFrame && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)) FitToSize(hwnd);
      if (!IsWindow(hwnd)) return TRUE;
      if (run && notFrame)
        if (auto fn = FedHook<FH_MODELESS>()) fn(hwnd, wParam != SIZE_MINIMIZED);
      break;
    case WM_NCLBUTTONDOWN:
      g_lineScrolls = 0;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_NEXT || wParam == VK_PRIOR) {
        WobScrollByKey(hwnd, TRUE, wParam == VK_NEXT, WobFormCharSize(hwnd));
        handled = TRUE;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (notFrame) handled = ScrollMessage(hwnd, msg, wParam, lParam, run);
      break;
    case PLX_QUERY:
      if (notFrame) {
        WORD kind = HIWORD(lParam);
        HWND control = (HWND)wParam;
        if (kind == 0 || kind == 2 || kind == 3 || kind == 11) {
          COLORREF t, b;
          if (HBRUSH brush = ClrGetWindowColors(control, &t, &b)) {
            PlxSetTextColor(control, -1, t);
            PlxSetBrush(control, brush);
          }
        }
        handled = TRUE;
      }
      break;
    case WM_ERASEBKGND:
      if (WobIsFormClass(hwnd)) *result = ClrEraseBackground(hwnd, (HDC)wParam);
      handled = TRUE;
      break;
    case WM_PAINT:
      if (WobIsFormClass(hwnd)) FedSendQueuedPaletteDemand(hwnd);
      if (IsIconic(hwnd)) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        WobPaintIconic(hwnd, hdc);
        EndPaint(hwnd, &ps);
      } else if (WobIsFormClass(hwnd)) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        FedPaintForm(&ps.rcPaint, hdc, hwnd);
        EndPaint(hwnd, &ps);
        handled = TRUE;
      }
      break;
    case WM_CTLCOLOR: {
      if (!notFrame) break;
      HWND control = (HWND)LOWORD(lParam);
      // A design-mode drop-down list keeps the system colours; a combo box's list (the combo
      // has its edit, id 1001) takes the form's own.
      if (!run && WobIsComboListClass(control)) break;
      if (HIWORD(lParam) == CTLCOLOR_LISTBOX && GetDlgItem(control, 1001)) control = hwnd;
      // The designer's in-place edit shows the colours of the control whose text it edits, on
      // an opaque background of one solid colour (a label's own is transparent, a button's
      // face is not the brush its colours give).
      if (HWND edited = !run && control == FedGetInPlaceEdit() ? FedInPlaceEditedObject() : 0) {
        COLORREF t, b;
        ClrGetWindowColors(edited, &t, &b);
        HBRUSH brush = ClrBrushOfBackground(b);
        if (brush > 1) {
          HDC hdc = (HDC)wParam;
          SetBkMode(hdc, OPAQUE);
          SetBkColor(hdc, b);
          SetTextColor(hdc, t);
          *result = brush;
          handled = TRUE;
        }
        break;
      }
      if (HBRUSH brush = ClrTableColors(control, (HDC)wParam)) {
        *result = brush;
        handled = TRUE;
      }
      break;
    }
    case WM_DRAWITEM:
      // A button released into its click is drawn once the click has set it.
      if (notFrame && lParam && ((const DRAWITEMSTRUCT*)lParam)->hwndItem == FedSelfDrawButton() &&
          FedSelfDrawButton()) {
        *result = TRUE;
        handled = TRUE;
      } else if (notFrame && FedDrawButton(hwnd, wParam, (const DRAWITEMSTRUCT*)lParam)) {
        *result = TRUE;
        handled = TRUE;
      }
      break;
    case WM_SYSCOLORCHANGE:
      ClrSysColorChange();
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_SETFONT:
      if (WobIsFormClass(hwnd)) {
        ClrSetWindowFont(hwnd, (HFONT)wParam, LOWORD(lParam));
        handled = TRUE;
      } else if (notFrame) {
        WobSetObjWord(hwnd, WOW_FONT, wParam);
      }
      break;
    case WM_GETFONT:
      if (notFrame) {
        *result = WobGetObjWord(hwnd, WOW_FONT);
        handled = TRUE;
      }
      break;
    case WM_GETDLGCODE:
      if (run) {
        *result = DLGC_WANTALLKEYS;
        handled = TRUE;
      }
      break;
    case WM_NCDESTROY:
      if (WobIsPaletteOwner(hwnd)) WobDeletePalette(hwnd);
      if (WobIsFormClass(hwnd)) ClrReleaseOwnedFonts(hwnd);
      FedDestroyWindowRecord(hwnd);
      break;
  }
  if (!IsWindow(hwnd)) return TRUE;
  if (!handled) {
    auto post = FedHook<FH_POSTMESSAGE>();
    return post && post(result, hwnd, msg, wParam, lParam);
  }
  return TRUE;
}

LRESULT FORMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  BOOL run;
  if (FedTopPreProc(&result, hwnd, msg, wParam, lParam, &run)) return result;
  if (WobIsMdiChild(hwnd)) {
    switch (msg) {
      case WM_MOVE: case WM_SIZE: case WM_SETTEXT: case WM_CHILDACTIVATE: case WM_GETMINMAXINFO:
      case WM_MENUCHAR:
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_MINIMIZE) return DefMDIChildProc(hwnd, msg, wParam, lParam);
        break;
      case WM_MDIACTIVATE:
        if (run && !wParam) DefDlgProc(hwnd, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, IsIconic(hwnd)));
        // The MDI window shows the menu of the child that becomes active.
        if (wParam) MnuSetWindowMenu(GetParent(GetParent(hwnd)), FALSE);
        break;
    }
  }
  if (run || msg == WM_NCCREATE || msg == WM_CREATE) return CallWindowProc(BaseProc(hwnd), hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT FEDMDIWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  BOOL run;
  if (FedTopPreProc(&result, hwnd, msg, wParam, lParam, &run)) return result;
  switch (msg) {
    case WM_NCLBUTTONDBLCLK: {
      POINT pt = {(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
      if (WobMdiMenuIconDblClick(hwnd, WobGetMdiClient(hwnd), (int)wParam, pt)) return 0;
      break;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED)
        if (auto fn = FedHook<FH_FRAME>())
          if (fn(hwnd, 2)) return 0;
      break;
    case WM_ERASEBKGND:
      return 0;
    case WM_NCCREATE:
      if (!WobCreateMdiClient(hwnd)) return 0;
      if (auto fn = FedHook<FH_FRAME>())
        if (!fn(hwnd, 1)) return 0;
      break;
  }
  return DefFrameProc(hwnd, WobGetMdiClient(hwnd), msg, wParam, lParam);
}

LRESULT FedAccFrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  BOOL run;
  if (FedTopPreProc(&result, hwnd, msg, wParam, lParam, &run)) return result;
  BOOL mdiChild = WobIsMdiChild(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      if (auto fn = FedHook<FH_FRAME>())
        if (!fn(hwnd, 1)) return 0;
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        auto fn = FedHook<FH_FRAME>();
        if (!fn || !fn(hwnd, 2)) PlaceClientPane(hwnd);
      }
      if (mdiChild) return DefMDIChildProc(hwnd, msg, wParam, lParam);
      break;
    case WM_ERASEBKGND:
      return 0;
    case WM_SETFOCUS:
      if (HWND pane = GetDlgItem(hwnd, kIdClientPane)) SetFocus(pane);
      break;
    case WM_MOVE: case WM_SETTEXT: case WM_CHILDACTIVATE: case WM_GETMINMAXINFO: case WM_MENUCHAR:
      if (mdiChild) return DefMDIChildProc(hwnd, msg, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      if (mdiChild) {
        if ((wParam & 0xFFF0) == SC_MINIMIZE) ActivatePaneInactive(hwnd, FALSE);
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
      }
      break;
    case WM_MDIACTIVATE:
      if (mdiChild && run && !wParam) ActivatePaneInactive(hwnd, IsIconic(hwnd));
      break;
    case WM_ACTIVATE:
      if (!mdiChild && run && LOWORD(wParam) == WA_INACTIVE) ActivatePaneInactive(hwnd, HIWORD(lParam));
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- controls ----------------------------------------------------------------------------

BOOL FedControlPreProc(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  if (msg == WM_NCCREATE && !FedIsRegisteringCustom() && !FedCreateWindowRecord(hwnd, WobCreateParamsOf(lParam)))
    return TRUE;
  if (IsMaskedMessage(msg)) {
    WORD type = WobGetObjType(hwnd);
    if ((type == kObjField || type == kObjSpin) && FedInputMaskKey(result, hwnd, hwnd, msg, wParam, lParam, kObjField))
      return TRUE;
  }
  return CallPreHook(result, hwnd, msg, wParam, lParam);
}

LRESULT FedControlPostProc(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL run = WobIsRunMode(hwnd);
  if (run) {
    switch (msg) {
      case WM_SETFOCUS:
        if (!WobIsGraphicType(type) || (SendMessage(hwnd, FGM_GETSTYLE, 0, 0) & FBS_EDITABLE)) FedRevealFocus(hwnd);
        if (IsWindow(hwnd) && type != kObjComboBox) FedPostEvent(hwnd, FEV_SETFOCUS, 0, 0);
        break;
      case WM_KILLFOCUS:
        FedSetFocusLost(TRUE);
        if (type != kObjComboBox) FedPostEvent(hwnd, FEV_KILLFOCUS, 0, 0);
        break;
      case WM_SETCURSOR:
        if (CallWindowProc(BaseProc(hwnd), hwnd, msg, wParam, lParam)) return 1;
        if ((type == kObjComboBox && (HWND)wParam != hwnd) || type == kObjCustom) return 0;
        if (LOWORD(lParam) == HTCLIENT) FedSetObjectCursor(hwnd);
        else SetCursor(LoadCursor(0, IDC_ARROW));
        return 1;
      case WM_KEYDOWN:
        if (wParam == VK_NEXT || wParam == VK_PRIOR) {
          HWND form = GetParent(hwnd);
          WobScrollByKey(form, TRUE, wParam == VK_NEXT, WobFormCharSize(form));
          return 0;
        }
        break;
      case WM_NCCREATE:
        if (UINT style = FedClassStyle(hwnd)) SetClassWord(hwnd, GCW_STYLE, (WORD)style);
        break;
    }
    if (!IsWindow(hwnd)) return 0;
  }
  LRESULT result = 0;
  auto post = FedHook<FH_POSTMESSAGE>();
  if (post && post(&result, hwnd, msg, wParam, lParam)) return result;
  if (!IsWindow(hwnd)) return 0;
  // A disabled label window on a grey-text background stays readable.
  if (type == kObjBkText && msg == WM_PAINT && !IsWindowEnabled(hwnd)) {
    COLORREF t, b;
    ClrGetWindowColors(hwnd, &t, &b);
    if (b == GetSysColor(COLOR_GRAYTEXT)) {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      WobPaintBkText(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  // The 3-D frame of a control with a border on a 3-D form; a combo box's covers its list too.
  BOOL frame3d = (msg == WM_NCPAINT || msg == WM_SHOWWINDOW || msg == WM_WINDOWPOSCHANGING) && WobIsFormChild(hwnd) &&
                 WobTestFormFlags(GetParent(hwnd), WFF_3D) && WobHas3dBorder(hwnd, type);
  if (frame3d && type == kObjComboBox) {
    if (msg == WM_NCPAINT) {
      PlxDrawComboBorder3d(hwnd);
      return 0;
    }
    const WINDOWPOS* wp = msg == WM_WINDOWPOSCHANGING ? (const WINDOWPOS*)lParam : nullptr;
    const UINT still = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW;
    if ((msg == WM_SHOWWINDOW && !wParam) || (msg == WM_WINDOWPOSCHANGING && (!wp || (wp->flags & still) != still)))
      PlxEraseComboBorder3d(hwnd);
    frame3d = FALSE;
  }
  if (frame3d && msg != WM_NCPAINT) FedPaint3dFrame(hwnd, msg, wParam, lParam);
  WNDPROC base = BaseProc(hwnd);
  WORD instance = msg == WM_NCDESTROY ? GetWindowWord(hwnd, GWW_HINSTANCE) : 0;
  result = run || msg == WM_NCCREATE ? CallWindowProc(base, hwnd, msg, wParam, lParam)
                                     : FedDesignControlProc(hwnd, base, hwnd, msg, wParam, lParam);
  if (frame3d && msg == WM_NCPAINT && IsWindow(hwnd)) FedPaint3dFrame(hwnd, msg, wParam, lParam);
  // The designer hears of a destroyed field, with its text segment and type.
  if (msg == WM_NCDESTROY && (type == kObjField || type == kObjMultiline))
    FedNotify(hwnd, FNC_FIELDDESTROYED, 0, instance, 0, type);
  // A combo box hears of each child it makes (its edit and its list) and keeps them.
  if (type == kObjComboBox && msg == WM_PARENTNOTIFY && wParam == WM_CREATE) WobRecordComboChild(hwnd, (HWND)LOWORD(lParam));
  if (type == kObjComboBox && msg == WM_CREATE && result != -1 && IsWindow(hwnd)) WobSubclassComboChildren(hwnd);
  if (msg == WM_NCDESTROY) FedDestroyWindowRecord(hwnd);
  return result;
}

#define CONTROL_PROC(name, type) \
  LRESULT name(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return ControlProc(type, hwnd, msg, wParam, lParam); }
CONTROL_PROC(WNDPROCTEXT, kObjField)
CONTROL_PROC(WNDPROCMULTITEXT, kObjMultiline)
CONTROL_PROC(WNDPROCPUSHBUTTON, kObjPush)
CONTROL_PROC(WNDPROCRADIO, kObjRadio)
CONTROL_PROC(WNDPROCCHECKBOX, kObjCheck)
CONTROL_PROC(WNDPROCGROUPBOX, kObjGroup)
CONTROL_PROC(WNDPROCHORIZSCROLL, kObjHScroll)
CONTROL_PROC(WNDPROCVERTSCROLL, kObjVScroll)
CONTROL_PROC(WNDPROCBKGDTEXT, kObjBkText)
CONTROL_PROC(WNDPROCLISTBOX, kObjListBox)
CONTROL_PROC(WNDPROCCOMBOBOX, kObjComboBox)
CONTROL_PROC(WNDPROCFRAME, kObjFrame)
CONTROL_PROC(WNDPROCLINE, kObjLine)
CONTROL_PROC(WNDPROCPICTURE, kObjPicture)
CONTROL_PROC(WNDPROCOPTBUTTON, kObjOption)
CONTROL_PROC(WNDPROCSPINFIELD, kObjSpin)
CONTROL_PROC(WNDPROCCUSTCONTROL, kObjCustom)
#undef CONTROL_PROC

// ---- combo box children -------------------------------------------------------------------

namespace {
WNDPROC g_comboEditPrev, g_comboListPrev;

// The combo's children: the edit applies the combo's input mask; in run mode keys (edit) and
// mouse messages (both) are offered to the run time as the combo box's, then its own steps.
LRESULT ComboChildProc(WNDPROC prev, BOOL edit, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC own = prev ? prev : DefWindowProc;
  HWND combo = WobGetComboOwner(hwnd);
  if (!combo) combo = GetParent(hwnd);
  LRESULT result = 0;
  if (edit && combo && IsMaskedMessage(msg) && FedInputMaskKey(&result, combo, hwnd, msg, wParam, lParam, kObjField))
    return result;
  if (!combo || !IsWindow(combo)) return CallWindowProc(own, hwnd, msg, wParam, lParam);
  if (WobIsRunMode(combo) && FedComboChildMessage(edit, combo, hwnd, own, msg, wParam, lParam, &result)) return result;
  if (!IsWindow(hwnd)) return 0;
  if (!edit && msg == WM_NCDESTROY) RemoveProp(hwnd, "FedCombo");
  if (!WobIsRunMode(combo)) return FedDesignControlProc(combo, own, hwnd, msg, wParam, lParam);
  return CallWindowProc(own, hwnd, msg, wParam, lParam);
}
}  // namespace

void WobSubclassComboChildren(HWND combo) {
  if (HWND edit = WobGetComboEdit(combo)) {
    WNDPROC prev = SubclassWindow(edit, FEDCOMBOEDITWNDPROC);
    if (prev != FEDCOMBOEDITWNDPROC) g_comboEditPrev = prev;
  }
  if (HWND list = WobGetComboList(combo)) {
    WNDPROC prev = SubclassWindow(list, FEDCOMBOLISTBOXWNDPROC);
    if (prev != FEDCOMBOLISTBOXWNDPROC) g_comboListPrev = prev;
  }
}

LRESULT FEDCOMBOEDITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ComboChildProc(g_comboEditPrev, TRUE, hwnd, msg, wParam, lParam);
}

LRESULT FEDCOMBOLISTBOXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ComboChildProc(g_comboListPrev, FALSE, hwnd, msg, wParam, lParam);
}

LRESULT WobErrorWindowProc(HWND hwnd, UINT, WPARAM, LPARAM) {
  MessageBox(hwnd, "hWndProcError called", "Fdx", MB_OK);
  return 0;
}

BOOL FedRegisterGraphicClasses(HINSTANCE hInstance) {
  struct Def {
    const char* name;
    UINT style;
    int extra;
    HBRUSH background;
    WNDPROC proc;
  };
  const Def defs[3] = {
    {"Fdx:RealFrame", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 6, (HBRUSH)(COLOR_WINDOW + 1), FedRealFrameWndProc},
    {"Fdx:RealLine", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 12, (HBRUSH)(COLOR_WINDOW + 1), REALLINEWNDPROC},
    {"Fdx:Handle", 0, 2, 0, FEDHANDLEWNDPROC},
  };
  for (const Def& d : defs) {
    WNDCLASS wc = {};
    wc.style = d.style;
    wc.lpfnWndProc = d.proc;
    wc.cbWndExtra = d.extra;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = d.background;
    wc.lpszClassName = d.name;
    UnregisterClass(d.name, hInstance);
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

void FedSetSuppressFieldChange(BOOL on) { g_suppressFieldChange = on; }
