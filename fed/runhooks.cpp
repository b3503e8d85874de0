// The run time's hook fillers that the engine itself supplies. The pre-message filler of slot 0
// binds every engine window to its item at WM_NCCREATE, hands every other message of a run-mode
// window to its message actions in user mode and ends its run-mode state at WM_DESTROY; slot 4 validates fields, slot 32
// turns the engine's events (clicks, edits, focus, table clicks) into application messages; slots 11 and 28 give forms their page size, 21 and 22 answer object
// queries and icons, 31 gives the default printer's strings, 38 makes and lays out the children
// of accessory frames and MDI windows, 43-45 the Window Defaults. WobInstallRuntimeHooks sets
// them at the layer's start-up.
#include <utility>
#include <vector>

#include "builtins/dde.h"
#include "builtins/fieldtests.h"
#include "builtins/tables.h"
#include "builtins/window.h"
#include "fed/accframe.h"
#include "fed/colors.h"
#include "fed/designops.h"
#include "fed/menus.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "outline/indoc.h"
#include "platform/vantor/printer.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/usermode.h"

const WobCreateParams* WobCreateParamsOf(LPARAM lParam) {
  const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
  if (!cs || !cs->lpCreateParams) return nullptr;
  if (WobIsMdiClientClass(cs->hwndParent)) return (const WobCreateParams*)((const MDICREATESTRUCT*)cs->lpCreateParams)->lParam;
  return (const WobCreateParams*)cs->lpCreateParams;
}

namespace {
// Posted by KorSetFocus while a field is being validated: the focus goes to the window in wParam.
constexpr UINT kDeferredFocus = 0x3007;

// The application yields with no window let through: its windows hear nothing meanwhile.
BOOL YieldingToNoWindow() { return RunIsYielding() && RunYieldWindow() == -1; }

// User mode: the message goes to the message actions of the window (an accessory frame's to its
// client pane's); an action's result is the answer, and a window the action destroyed answers 0.
BOOL DeliverToActions(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!WobIsUserMode() || msg == WM_GETMINMAXINFO || !WobIsRunMode(hwnd) || !WobWindowItem(hwnd)) return FALSE;
  if (msg == kDeferredFocus) {
    SetFocus((HWND)wParam);
    *result = 0;
    return TRUE;
  }
  // The system menu is the engine's to set up (the top-level handler grays its Close).
  if (msg == WM_INITMENUPOPUP && HIWORD(lParam)) return FALSE;
  HWND target = hwnd;
  if (WobGetObjType(hwnd) == kObjAccFrame) {
    if (msg == WM_PARENTNOTIFY) return FALSE;
    target = GetDlgItem(hwnd, kIdClientPane);
    if (!target) return FALSE;
  }
  // The drop built-ins read the drop while the action runs (the dispatcher keeps it); then the
  // drop is finished here, unless no action took it and a picture packages it itself.
  LONG answer = WobSendAppMessage(target, msg, wParam, lParam);
  if (msg == WM_DROPFILES && (answer != RUN_NOT_HANDLED || WobGetObjType(hwnd) != kObjPicture))
    DragFinish((HDROP)wParam);
  if (answer != RUN_NOT_HANDLED) {
    *result = answer;
    return TRUE;
  }
  if (!IsWindow(hwnd) || (msg == WM_ENDSESSION && wParam)) {
    // A window its action destroyed is done with; so is the program when the session ends.
    *result = 0;
    return TRUE;
  }
  return FALSE;
}
}  // namespace

namespace {
HWND g_destroying = 0;
}  // namespace

HWND WobDestroyingWindow() {
  if (g_destroying && !IsWindow(g_destroying)) g_destroying = 0;
  return g_destroying;
}

BOOL WobPreMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY && !WobDestroyingWindow()) g_destroying = hwnd;
  else if (msg == WM_NCDESTROY && hwnd == g_destroying) g_destroying = 0;
  // While the application yields with no window let through, its windows' actions hear
  // nothing; a window made or destroyed meanwhile is still bound or released.
  BOOL quiet = YieldingToNoWindow();
  // The design windows of a designer that the application hosts tell its notify window that
  // they go, and ask it whether they may close.
  if ((msg == WM_DESTROY || msg == WM_CLOSE) && !quiet && WobIsUserMode() && WobIsEngineWindow(hwnd) && !WobIsRunMode(hwnd) &&
      (WobIsMdiChild(hwnd) || WobGetTopLevelObject(hwnd) == hwnd)) {
    if (msg == WM_DESTROY) FedSendHostMessage(hwnd, FDN_DESTROYING, (WPARAM)hwnd, 0);
    else if (!FedSendHostMessage(hwnd, FDN_CLOSING, (WPARAM)hwnd, 0)) {
      *result = 0;
      return TRUE;
    }
  }
  if (msg == WM_DESTROY) {
    // The window's actions hear WM_DESTROY before its run-mode state goes.
    LRESULT ignored = 0;
    if (!quiet) DeliverToActions(&ignored, hwnd, msg, wParam, lParam);
    if (IsWindow(hwnd)) WobWindowDestroyed(hwnd);
    return FALSE;
  }
  if (msg != WM_NCCREATE) return !quiet && DeliverToActions(result, hwnd, msg, wParam, lParam);
  if (FedIsRegisteringCustom()) return FALSE;
  if (WobBindWindowToItem(hwnd, WobCreateParamsOf(lParam))) return FALSE;
  *result = 0;   // the window is not made
  return TRUE;
}

// ---- after the engine's own handling: top-level windows ------------------------------------

namespace {
// The engine windows a dialog box is: itself, or the accessory frame around it.
HWND DialogOf(HWND top) {
  WORD type = WobGetObjType(top);
  if (type == kObjAccFrame) {
    HWND pane = GetDlgItem(top, kIdClientPane);
    return pane && WobGetObjType(pane) == kObjDialog ? pane : 0;
  }
  return type == kObjDialog ? top : 0;
}

// The program's run-mode dialogs owned by the MDI child, as {top-level window, dialog}.
std::vector<std::pair<HWND, HWND>> OwnedDialogs(HWND mdiChild) {
  std::vector<HWND> top;
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
  }, (LPARAM)&top);
  std::vector<std::pair<HWND, HWND>> owned;
  for (HWND t : top) {
    if (!WobIsEngineWindow(t) || !WobIsRunMode(t)) continue;
    HWND dialog = DialogOf(t);
    if (dialog && WobGetDialogOwner(dialog, nullptr) == mdiChild) owned.push_back({t, dialog});
  }
  return owned;
}
}  // namespace

void WobShowOwnedDialogs(HWND mdiChild, BOOL fShow) {
  for (auto [top, dialog] : OwnedDialogs(mdiChild)) {
    WORD hidden = 0;
    WobGetDialogOwner(dialog, &hidden);
    if (!fShow && IsWindowVisible(top)) {
      ShowWindow(top, SW_HIDE);
      SetWindowLong(dialog, DWL_USER, MAKELONG(mdiChild, 1));
    } else if (fShow && hidden) {
      SetWindowLong(dialog, DWL_USER, MAKELONG(mdiChild, 0));
      ShowWindow(top, SW_SHOWNOACTIVATE);
    }
  }
}

void WobDestroyOwnedDialogs(HWND mdiChild) {
  for (auto [top, dialog] : OwnedDialogs(mdiChild))
    if (IsWindow(dialog)) KorDestroyWindowOf(dialog);
}

BOOL WobTopLevelRunMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window the application knows: an accessory frame's client pane.
  HWND own = WobGetObjType(hwnd) == kObjAccFrame ? GetDlgItem(hwnd, kIdClientPane) : hwnd;
  if (!own) return FALSE;
  switch (msg) {
    case WM_INITMENUPOPUP:
      // A modal dialog that cannot hear KOM_Close offers no Close.
      if (HIWORD(lParam) && RunIsModalDialog(own) && !RunWindowHasMessageAction(own, KOM_Close))
        EnableMenuItem((HMENU)wParam, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      return FALSE;
    case WM_DESTROY:
      if (own == hwnd && WobGetObjType(hwnd) != kObjToolBar)
        RunEndModalDialog(hwnd, (int)(int16_t)GetParent(hwnd), TRUE);
      if (WobIsMdiChild(hwnd)) WobDestroyOwnedDialogs(hwnd);
      return FALSE;
    case WM_SIZE:
      if (WobIsMdiChild(hwnd) && !WobCreatingWindow()) {
        if (wParam == SIZE_MINIMIZED) WobShowOwnedDialogs(hwnd, FALSE);
        else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) WobShowOwnedDialogs(hwnd, TRUE);
      }
      return FALSE;
    case WM_CLOSE:
      // A modal dialog ends only by its own actions.
      if (!RunIsModalDialog(own)) KorDestroyWindowOf(own);
      *result = 0;
      return TRUE;
    case WM_COMMAND: {
      HWND control = (HWND)LOWORD(lParam);
      if (control && IsWindow(control) && WobIsEngineWindow(control) && WobGetObjType(control) == kObjCustom)
        WobSendAppMessage(control, KOM_CustControlCmd, HIWORD(lParam), 0);
      return FALSE;
    }
  }
  return FALSE;
}

// The DDE messages of run-mode windows. An initiate, broadcast to the top-level windows only,
// reaches every control inside them first; an accessory frame only passes it on to its pane.
BOOL WobDdeMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  *result = 0;
  if (msg == WM_DDE_INITIATE && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    std::vector<HWND> children;
    EnumChildWindows(hwnd, [](HWND h, LPARAM p) -> BOOL {
      ((std::vector<HWND>*)p)->push_back(h);
      return TRUE;
    }, (LPARAM)&children);
    for (HWND child : children)
      if (IsWindow(child)) SendMessage(child, msg, wParam, lParam);
  }
  if (WobGetObjType(hwnd) == kObjAccFrame) return TRUE;
  return RunDdeMessage(result, hwnd, msg, wParam, lParam);
}

// ---- after the engine's own handling: table windows and their columns ---------------------

BOOL WobHasSysMenuOrMdiChild(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) || WobIsMdiChild(hwnd);
}

BOOL WobRunTableMessage(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  enum : WORD { kRowSelected = 0x2, kRowMarkDeleted = 0x20 };
  BOOL column = WobGetObjType(hwnd) == kObjColumn;
  switch (msg) {
    case WM_DESTROY:
      // A table's own end is seen to before its engine handling (WobWindowDestroyed).
      if (column) {
        RunFreeFieldProfile(hwnd);
        HITEM item = WobWindowItem(hwnd);
        HOUTLINE outline = WobWindowOutline(hwnd);
        if (item && outline && OutlIsValidItemInDoc(outline, item) && OutlGetItemHwndInDoc(outline, item) == hwnd)
          OutlSetItemHwndInDoc(outline, item, 0);
      }
      return FALSE;
    case WM_CLOSE:
      KorDestroyWindowOf(hwnd);
      *result = 0;
      return TRUE;
    case WM_SETCURSOR:
      if (!WobCursorHook(hwnd, wParam, lParam)) return FALSE;
      *result = 1;
      return TRUE;
    case WM_SYSCOMMAND:
      // A window without a system menu is not closed through one.
      if ((wParam & 0xFFF0) == SC_CLOSE && !WobHasSysMenuOrMdiChild(hwnd)) {
        *result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_MDIACTIVATE:
      // The MDI window shows the menu of the child that becomes active.
      if (wParam && WobIsMdiChild(hwnd)) MnuSetWindowMenu(GetParent(GetParent(hwnd)), FALSE);
      return FALSE;
    case WM_CUT: case WM_COPY: case WM_PASTE: case WM_CLEAR: {
      if (column) return FALSE;
      // The selected rows go to the clipboard, and are marked deleted for a cut or clear; a
      // cut whose copy failed deletes nothing.
      BOOL done = TRUE;
      if (msg == WM_CUT || msg == WM_COPY) done = KtbCopyRows(hwnd, kRowSelected, 0);
      if (msg == WM_PASTE) done = KtbPasteRows(hwnd);
      if ((msg == WM_CUT && done) || msg == WM_CLEAR) done = KtbSetFlagsAnyRows(hwnd, kRowMarkDeleted, TRUE, kRowSelected, 0);
      *result = done;
      return TRUE;
    }
  }
  return FALSE;
}

// Slot 27: the focus leaves a table's row. The application's KOM_RowValidate (lParam the row
// left) keeps the focus there by answering 0; the temporary row is entered without asking.
BOOL WobRowValidateHook(HWND table, LONG oldRow, LONG newRow) {
  LONG left = RunTblRowToLong((WORD)oldRow), entered = RunTblRowToLong((WORD)newRow);
  if (entered == KOR_TBL_ERROR) return TRUE;
  LONG answer = WobSendAppMessage(table, KOM_RowValidate, 0, left);
  return answer == RUN_NOT_HANDLED || answer == 2 ? TRUE : (BOOL)answer;
}

// Slot 41: the keys, mouse, cursor and clipboard messages of a cell being edited, and the
// private ones, go first to the column's actions. One they handle is answered with their
// result; a cell editor they destroyed answers 0.
BOOL WobFirstChanceHook(LRESULT* result, HWND column, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!WobIsUserMode() || !column || !IsWindow(column) || !WobIsRunMode(column) || !WobWindowItem(column)) return FALSE;
  BOOL offered = (msg >= WM_KEYFIRST && msg <= 0x108) || (msg >= WM_MOUSEFIRST && msg <= 0x209) ||
                 msg == WM_SETCURSOR || (msg >= WM_CUT && msg <= WM_UNDO) || msg >= WM_USER;
  if (!offered) return FALSE;
  LONG answer = WobSendAppMessage(column, msg, wParam, lParam);
  if (answer != RUN_NOT_HANDLED) {
    *result = answer;
    return TRUE;
  }
  if (!IsWindow(edit)) {
    *result = 0;
    return TRUE;
  }
  return FALSE;
}

BOOL WobPostMessageHook(LRESULT* result, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETMINMAXINFO || msg == WM_NCCREATE || msg == WM_NCDESTROY) return FALSE;
  // While the application yields with no window let through, only a window's end is seen to.
  if (YieldingToNoWindow() && msg != WM_DESTROY) return FALSE;
  if (!WobIsUserMode() || !WobIsEngineWindow(hwnd) || !WobIsRunMode(hwnd)) return FALSE;
  if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) return WobDdeMessage(result, hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY) DdeWindowDestroyed(hwnd);
  switch (WobGetObjType(hwnd)) {
    case kObjForm: case kObjMdi: case kObjDialog: case kObjToolBar: case kObjAccFrame:
      return WobTopLevelRunMessage(result, hwnd, msg, wParam, lParam);
    case kObjTable: case kObjChildTable: case kObjColumn:
      return WobRunTableMessage(result, hwnd, msg, wParam, lParam);
    case kObjField: case kObjSpin:
      // An Invisible field shows blanks for its characters from the start.
      if (msg == WM_CREATE && FmtFieldFormat(hwnd, FMT_ATTR_FORMAT) == FMT_Format_Invisible)
        PostMessage(hwnd, EM_SETPASSWORDCHAR, ' ', 0);
      return FALSE;
  }
  return FALSE;
}

// ---- events ------------------------------------------------------------------------------------

LONG WobEventHook(HWND hwnd, WORD code, WORD wParam, LONG lParam) {
  static const UINT kMessages[] = {0, KOM_Click, KOM_DoubleClick, KOM_AnyEdit, KOM_DropDown, KOM_KillFocus,
                                   KOM_SetFocus, KOM_RowHeaderClick, KOM_RowHeaderDoubleClick, KOM_CornerClick,
                                   KOM_CornerDoubleClick, KOM_CaptionDoubleClick, KOM_ColumnSelectClick,
                                   KOM_CacheFull, KOM_ScrollBar};
  if (code == 0 || code >= sizeof kMessages / sizeof kMessages[0]) return 0;
  return WobSendAppMessage(hwnd, kMessages[code], wParam, lParam);
}

int WobValidateFieldHook(HWND field, HWND takeover, WORD rowHigh, WORD rowLow) {
  if (!WobIsUserMode() || !field || !IsWindow(field)) return 1;
  LONG row = (LONG)MAKELONG(rowLow, rowHigh);
  HWND edit = WobGetObjType(field) == kObjComboBox ? WobGetComboEdit(field) : field;
  if (!edit) edit = field;
  WORD kind = WobGetObjType(field);
  if (!SendMessage(edit, EM_GETMODIFY, 0, 0)) {
    if (kind == kObjField || kind == kObjColumn || kind == kObjSpin) WobReformatNumberField(field);
    return 1;
  }
  LONG answer = WobSendAppMessage(field, KOM_Validate, (WPARAM)takeover, row);
  if (!IsWindow(field)) return 1;
  BOOL valid;
  if (answer == RUN_NOT_HANDLED) {
    valid = WobMaskIsFilled(field) && RunValidateFieldText(field, 1);
  } else {
    valid = answer == 1 || answer == 2;
    if (valid && FmtFieldFormat(field, FMT_ATTR_FORMAT) != 0) WobReformatNumberField(field);
  }
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  SendMessage(edit, EM_SETMODIFY, answer != 2, 0);
  if (takeover && valid) {
    if (kind == kObjColumn) WobSendAppMessage(GetParent(field), KOM_FieldEdit, (WPARAM)takeover, row);
    if (IsWindow(field)) WobSendAppMessage(field, KOM_FieldEdit, (WPARAM)takeover, row);
  }
  return valid ? 1 : 0;
}

void WobInstallRuntimeHooks() {
  FedSetHookT<FH_VALIDATE>(WobValidateFieldHook);
  FedSetHookT<FH_EVENT>(WobEventHook);
  WobInstallFieldAccess();
  FedSetHookT<FH_PREMESSAGE>(WobPreMessageHook);
  FedSetHookT<FH_POSTMESSAGE>(WobPostMessageHook);
  FedSetHookT<FH_SENDMESSAGE>(WobSendMessageHook);
  FedSetHookT<FH_NOTIFY>(WobNotifyHook);
  FedSetHookT<FH_CURSOR>(WobCursorHook);
  FedSetHookT<FH_INPUTMASK>(WobInputMaskHook);
  FedSetHookT<FH_CUTTEXT>(WobDbcsCutHook);
  FedSetHookT<FH_PRINT>(WobPrintHook);
  FedSetHookT<FH_MODELESS>(WobModelessHook);
  FedSetHookT<FH_DRAGDROP>(WobDragDropHook);
  FedSetHookT<FH_ROWCHANGE>(WobRowValidateHook);
  FedSetHookT<FH_CLASSDEFAULTS>(WobClassDefaultsHook);
  FedSetHookT<FH_TABLEEDIT>(WobFirstChanceHook);
  FedSetHookT<FH_FORMEXTENT>(WobFormGeometryHook);
  FedSetHookT<FH_FORMSIZE>(WobFormSizeHook);
  FedSetHookT<FH_QUERY>(WobObjectQueryHook);
  FedSetHookT<FH_ICON>(WobIconHook);
  FedSetHookT<FH_FRAME>(WobFrameHook);
  FedSetHookT<FH_PRINTERSTRINGS>(VtrGetDefaultPrinter);
  FedInstallWindowDefaultHooks();
}
