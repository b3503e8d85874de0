// The window and dialog built-ins (see window.h). Every built-in tests its window handle first
// and answers FALSE, 0 or -1 for an invalid one, without a message. Owns the modal dialogs
// under way (one state per running KorModalDialog, found by its dialog and forgotten on every
// way out of the call), the disabled-windows list of KorAppDisable, the window parameters of
// the creation under way, and the line and page sizes of scroll-bar controls.
#include "builtins/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "compiler/datatypes.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/lexer.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/vantor/window.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"

namespace {

// Numbers enter and leave these functions as packed number values, converted by Long and Result,
// and most operations act on a window's outer window. What the engine must supply is reached
// through one hook table, with a plain system call, a default or a refusal when a hook is absent.
// Creating a window puts its call arguments on a stack, from which RunSetWindowParameters takes
// them while the create hook runs. A modal call then runs its own message loop until
// RunEndModalDialog marks its state as ended, and destroys the dialog itself unless
// KorDestroyWindowOf is already doing so.
enum : UINT {
  RUNERR_MULTIPLE_INSTANCES = 3630,   // "Creation of multiple window instances is disallowed ..."
  RUNERR_MDI_PARENT = 2917,           // "The hWndParent parameter must be an MDI Window ..."
};
// kModeless is a dialog type as DialogType returns it; the two label values tell the label hook
// which state to change.
enum : WORD { kModeless = 1, kLabelEnabled = 2048, kLabelShown = 4096 };
// kEnded stops the loop of KorModalDialog. kNoDestroy tells it that KorDestroyWindowOf ended the
// dialog and does the destroying.
enum : BYTE { kSystemModal = 1, kEnded = 2, kNoDestroy = 4 };
enum : UINT { kMsgSetFieldEdit = 1033, kMsgQueryFieldEdit = 1032, kMsgDeferredFocus = 0x3007 };

// Null until KorSetWindowHooks is called, which is why the uses test both the table and the single
// hook.
const KorWindowHooks* g_hooks = nullptr;

bool Valid(HWND h) { return RunIsWindow(h); }
HWND Outer(HWND h) { return RunGetOuterWindow(h); }
WORD Type(HWND h) { return RunObjType(h); }
// A missing pointer and a null number both count as 0.
LONG Long(const BYTE* v) { return !v || NumIsNull(v) ? 0 : NumToLong(v); }
// Writes into the caller's buffer and returns the same pointer, so a function can answer in one
// statement.
BYTE* Result(BYTE* r, LONG n) {
  NumFromLong(r, n);
  return r;
}
HITEM AppItem() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }

// ---- modal dialogs -----------------------------------------------------------------------------

struct ModalState {
  int result = 0;
  BYTE flags = 0;
  // The list of windows disabled for this dialog. Whoever gives them back sets it to 0, so that
  // they are not enabled twice.
  HLOCAL disabled = 0;
  // The window that was system modal before this dialog, put back at the end if it still exists.
  HWND previousSystemModal = 0;
};
// The pointers lead to local variables of running KorModalDialog calls, so an entry must be gone
// before its call returns.
std::map<HWND, ModalState*> g_modal;

ModalState* ModalOf(HWND dialog) {
  auto it = g_modal.find(dialog);
  return it == g_modal.end() ? nullptr : it->second;
}

// ---- creation ----------------------------------------------------------------------------------

bool IsWindowItem(WORD type) {
  return type == ITYP_FormWindow || type == ITYP_TableWindow || type == ITYP_DialogBox || type == ITYP_MDIWindow ||
         type == ITYP_LumoraTableWindow;
}

// The windows of the running application made from an item: the top-level windows and the
// children of MDI clients.
int WindowsOfItem(HITEM item) {
  if (!g_hooks || !g_hooks->windowItem) return 0;
  struct Count {
    HITEM item;
    int n;
  } c{item, 0};
  // EnumWindows reports top-level windows only. The inner loops therefore go from an MDI frame to
  // its children and on to theirs, where the MDI children are.
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    Count* c = (Count*)p;
    if (g_hooks->windowItem(h) == c->item) c->n++;
    if (RunObjType(h) == RUN_OBJ_MDI)
      for (HWND client = GetWindow(h, GW_CHILD); client; client = GetWindow(client, GW_HWNDNEXT))
        for (HWND k = GetWindow(client, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
          if (RunIsMdiChild(k) && g_hooks->windowItem(k) == c->item) c->n++;
    return TRUE;
  }, (LPARAM)&c);
  return c.n;
}

bool MultipleInstancesRejected() {
  HITEM options = OutlFindChild(AppItem(), ITYP_DesignOptions, FALSE);
  return options && AttrGetChoiceOrDefault(options, ITYP_NoMultipleInstances) == 1;
}

// The window parameters of the creation under way (those of the innermost one).
struct PendingParameters {
  HITEM item = 0;
  std::vector<RunExtraArgument> args;
  // Tells who must release the String arguments: the creation code while FALSE,
  // RunSetWindowParameters once it is TRUE.
  bool taken = false;
};
// A stack, because the actions of a window being created can create another one; the last entry
// belongs to the innermost creation.
std::vector<PendingParameters*> g_pending;

// Creates the window of a top-level window item in run mode: 0 on failure.
HWND CreateItemWindow(HITEM item, HWND owner) {
  // No owner at all is accepted, but a handle that is not a live window is not.
  if (owner && !Valid(owner)) return 0;
  if (!g_hooks || !g_hooks->createWindow) return 0;
  // Counted before the new window exists, so the first one gets no offset. With an 8 by 16
  // character the third window has made = 2 and moves 32 pixels right and 32 down.
  int made = WindowsOfItem(item);
  if (made > 0 && MultipleInstancesRejected()) RunReportError(RUNERR_MULTIPLE_INSTANCES);
  // An item that does not sit directly under the application needs an MDI window as its owner.
  if (OutlGetParent(item) != AppItem() && Type(owner) != RUN_OBJ_MDI) RunReportError(RUNERR_MDI_PARENT);
  // Each further window of an item is placed one cascade step further: twice the character
  // width to the right, one character height down.
  SIZE cs = g_hooks->charSize ? g_hooks->charSize(0) : SIZE{8, 16};
  POINT offset = {made * 2 * cs.cx, made * cs.cy};

  PendingParameters pending;
  pending.item = item;
  const RunExtraArgument* list = nullptr;
  int count = RunExtraArguments(&list);
  // The arguments are copied, so nested calls made during the creation do not change what this
  // window receives.
  pending.args.assign(list, list + count);
  g_pending.push_back(&pending);
  struct Pop {
    PendingParameters* p;
    ~Pop() {
      // The destructor runs on each way out, so the stack stays in step even when the creation
      // fails or unwinds.
      g_pending.pop_back();
      // A String the call handed over and no window took is released here.
      if (!p->taken)
        for (const RunExtraArgument& a : p->args)
          if (a.conversion == 162 && GetDword(a.slot, 1)) HSRelease(GetDword(a.slot, 1));
    }
  } pop{&pending};
  return g_hooks->createWindow(item, owner, offset);
}

// The dialog type of a dialog box item: 0 Modal, 1 Modeless, 2 System Modal.
WORD DialogType(HITEM item) { return AttrGetChoiceOrDefault(item, ITYP_DialogType); }

HWND KorCreateWindow(DWORD item, HWND owner) {
  WORD type = OutlItemType(item);
  if (!IsWindowItem(type)) return 0;
  // Modal and system modal dialogs are refused here; they need the message loop of KorModalDialog.
  if (type == ITYP_DialogBox && DialogType(item) != kModeless) return 0;
  return CreateItemWindow(item, owner);
}

BYTE* KorModalDialog(DWORD item, HWND owner, BYTE* r) {
  if (OutlItemType(item) != ITYP_DialogBox || DialogType(item) == kModeless) return Result(r, -1);
  BOOL systemModal = g_hooks && g_hooks->isSystemModal && g_hooks->isSystemModal(item);
  HWND dialog = CreateItemWindow(item, owner);
  if (!Valid(dialog)) return Result(r, -1);
  ModalState state;
  // Registered after the creation, so an attempt to end the dialog from its create actions finds
  // no state and answers FALSE. From KOM_CreateComplete on it can be ended.
  g_modal[dialog] = &state;
  // The state lives as long as this call: no way out leaves it reachable.
  struct Forget {
    HWND dialog;
    ~Forget() { g_modal.erase(dialog); }
  } forget{dialog};
  // A system modal dialog keeps input from the other windows by itself; for the other kind they
  // are disabled one by one and remembered.
  if (systemModal) {
    state.flags |= kSystemModal;
    state.previousSystemModal = SetSysModalWindow(dialog);
  } else if (g_hooks && g_hooks->disableOtherWindows) {
    state.disabled = g_hooks->disableOtherWindows(dialog, FALSE, 0);
  }
  bool quit = false;
  // An error in the dialog's actions unwinds to here: the dialog still goes and its windows come
  // back before the quit is passed on.
  int code = RunCatch([&] {
    LONG ignored = 0;
    // Sent inside the catch and ahead of the loop. If its actions end the dialog, the loop does
    // not run at all.
    RunDispatchAppMessage(&ignored, dialog, KOM_CreateComplete, 0, 0);
    // Besides an ended dialog, a requested quit, a WM_QUIT or the disappearance of the last user
    // window ends the loop.
    while (!RunQuitRequested() && RunUserWindowCount() != 0 && !(state.flags & kEnded) && !quit) {
      MSG msg;
      bool any = false;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        any = true;
        if (msg.message == WM_QUIT) {
          // PeekMessage has removed the WM_QUIT, so it is posted again for the message loops
          // outside this call.
          PostQuitMessage((int)msg.wParam);
          quit = true;
          break;
        }
        if (g_hooks && g_hooks->processMessage) g_hooks->processMessage(&msg);
        else {
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
        // Tested after every message: once the dialog has ended, the remaining messages are left
        // to the outer loop.
        if ((state.flags & kEnded) || RunQuitRequested()) break;
      }
      // Waits only when the queue was empty and nothing has ended. Waiting after the end would
      // hold the caller until some unrelated message arrived.
      if (!any && !(state.flags & kEnded) && !RunQuitRequested() && g_hooks && g_hooks->waitMessage)
        g_hooks->waitMessage(0);
      else if (!any && !(state.flags & kEnded) && !RunQuitRequested())
        WaitMessage();
    }
  });
  // An ended dialog has only been hidden so far. KorDestroyWindowOf cannot end it a second time,
  // so the result given to KorEndDialog stands.
  if (!(state.flags & kNoDestroy) && Valid(dialog)) KorDestroyWindowOf(dialog);
  // A dialog that went without being ended gives its windows back.
  if (state.disabled && g_hooks && g_hooks->disableOtherWindows) g_hooks->disableOtherWindows(0, TRUE, state.disabled);
  state.disabled = 0;
  if (state.flags & kSystemModal) {
    // If another live window has become system modal meanwhile, it keeps that state.
    if (GetSysModalWindow() == dialog || !Valid(GetSysModalWindow()))
      SetSysModalWindow(Valid(state.previousSystemModal) ? state.previousSystemModal : 0);
  }
  // The quit is passed on last, after the windows are enabled and the system modal state is back.
  if (code || quit || RunQuitRequested()) KorQuit();
  return Result(r, state.result);
}

// The window item a name gives in the scopes of the statement being executed: a form window,
// table window, dialog box, Lumora table window or MDI window.
HITEM FindWindowItem(const std::string& name) {
  BYTE entry[SYM_ENTRY_COPY];
  // An empty name, one longer than LEX_NAME_MAX and one unknown in the statement's scope all give
  // 0.
  if (name.empty() || name.size() > LEX_NAME_MAX || !SymLookupInStatementScope(name.c_str(), entry)) return 0;
  HITEM item = GetDword(entry, entItem);
  // The symbol entry and the outline must agree on the item's type; a mismatch is treated as not
  // found.
  if (!item || OutlItemType(item) != GetWord(entry, entType)) return 0;
  return IsWindowItem(OutlItemType(item)) ? item : 0;
}
HWND KorCreateWindowFromStr(HSTRING nameValue, HWND owner) {
  HITEM item = FindWindowItem(KorTakeText(nameValue));
  return item ? KorCreateWindow(item, owner) : 0;
}
BYTE* KorModalDialogFromStr(HSTRING nameValue, HWND owner, BYTE* r) {
  HITEM item = FindWindowItem(KorTakeText(nameValue));
  // An unknown name answers 0, unlike the -1 of KorModalDialog for an item it cannot run.
  return item ? KorModalDialog(item, owner, r) : Result(r, 0);
}

// The value is cut to a signed 16-bit number, so 65535 becomes -1 and 40000 becomes -25536.
BOOL KorEndDialog(HWND dialog, const BYTE* value) { return RunEndModalDialog(dialog, (int)(int16_t)Long(value), FALSE); }
BOOL KorDestroyWindow(HWND hwnd) { return KorDestroyWindowOf(hwnd); }

// ---- visibility and state ----------------------------------------------------------------------

void PageSizeOfParent(HWND hwnd) {
  HWND parent = GetParent(Outer(hwnd));
  // Showing, hiding or moving a child can change how far a form extends, so the form's page size
  // is brought up to date afterwards.
  if (parent && Type(parent) == RUN_OBJ_FORM && g_hooks && g_hooks->updateFormPageSize) g_hooks->updateFormPageSize(parent);
}

BOOL ShowOrHide(HWND hwnd, int cmd) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  // The answer is that of the show call, which for ShowWindow is whether the window was visible
  // before.
  BOOL was = g_hooks && g_hooks->showWindow ? g_hooks->showWindow(outer, cmd) : ShowWindow(outer, cmd);
  PageSizeOfParent(hwnd);
  return was;
}
BOOL KorShowWindow(HWND hwnd) { return ShowOrHide(hwnd, SW_SHOW); }
BOOL KorHideWindow(HWND hwnd) { return ShowOrHide(hwnd, SW_HIDE); }
BOOL WithLabel(HWND hwnd, BOOL result, WORD kind, BOOL set) {
  // By the time this runs the window itself has been changed, as that call is an argument. The
  // label follows, and the answer stays the window's own.
  if (Valid(hwnd) && g_hooks && g_hooks->setLabelState) g_hooks->setLabelState(hwnd, kind, set);
  return result;
}
BOOL KorShowWindowAndLabel(HWND hwnd) { return WithLabel(hwnd, ShowOrHide(hwnd, SW_SHOW), kLabelShown, TRUE); }
BOOL KorHideWindowAndLabel(HWND hwnd) { return WithLabel(hwnd, ShowOrHide(hwnd, SW_HIDE), kLabelShown, FALSE); }

BOOL Enable(HWND hwnd, BOOL on) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  if (g_hooks && g_hooks->enableWindow) g_hooks->enableWindow(outer, on);
  else EnableWindow(outer, on);
  // Answers whether the window still exists and not its former state; its handle is tested again
  // after the change.
  return Valid(hwnd);
}
BOOL KorDisableWindow(HWND hwnd) { return Enable(hwnd, FALSE); }
BOOL KorEnableWindow(HWND hwnd) { return Enable(hwnd, TRUE); }
BOOL KorDisableWindowAndLabel(HWND hwnd) { return WithLabel(hwnd, Enable(hwnd, FALSE), kLabelEnabled, FALSE); }
BOOL KorEnableWindowAndLabel(HWND hwnd) { return WithLabel(hwnd, Enable(hwnd, TRUE), kLabelEnabled, TRUE); }

BOOL ColumnState(HWND column, LPARAM flag) {
  return (BOOL)SendMessage(column, RUN_TBL_COLUMNHASFLAGS, 0, flag) != 0;
}
BOOL KorIsWindowVisible(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  // A column's visibility is flag 1 in the table, and it counts only while the table itself is
  // visible.
  if (Type(hwnd) == RUN_OBJ_COLUMN) return IsWindowVisible(GetParent(hwnd)) && ColumnState(hwnd, 1);
  return IsWindowVisible(hwnd);
}
BOOL KorIsWindowEnabled(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  // For a column, enabled means flag 2, the editable one; the state of the table window is not
  // looked at.
  if (Type(hwnd) == RUN_OBJ_COLUMN) return ColumnState(hwnd, 2);
  return IsWindowEnabled(Outer(hwnd));
}
BOOL KorInvalidateWindow(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  InvalidateRect(Outer(hwnd), nullptr, TRUE);
  return TRUE;
}
BOOL KorUpdateWindow(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  WORD type = Type(hwnd);
  if (type == RUN_OBJ_MDI || type == RUN_OBJ_ACCFRAME) {
    // UpdateWindow paints just the window it is given, so the parts of a frame are updated one by
    // one before the frame.
    for (WORD id : {RUN_ID_TOOLBAR, RUN_ID_CLIENTPANE, RUN_ID_STATUSBAR})
      if (HWND part = GetDlgItem(hwnd, id)) UpdateWindow(part);
  }
  UpdateWindow(hwnd);
  return TRUE;
}
BOOL KorBringWindowToTop(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  BringWindowToTop(Outer(hwnd));
  return TRUE;
}
BOOL KorCenterWindow(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  return VtrCenterWindow(Outer(hwnd));
}
// Answers 1 for an invalid window, 2 hidden, 3 maximised, 4 minimised and 5 otherwise. Hidden is
// tested first, so a hidden maximised window answers 2.
BYTE* KorGetWindowState(HWND hwnd, BYTE* r) {
  if (!Valid(hwnd)) return Result(r, 1);
  HWND outer = Outer(hwnd);
  if (!IsWindowVisible(outer)) return Result(r, 2);
  if (IsZoomed(outer)) return Result(r, 3);
  if (IsIconic(outer)) return Result(r, 4);
  return Result(r, 5);
}

// ---- texts and labels --------------------------------------------------------------------------

BYTE* KorGetWindowText(HWND hwnd, HSTRING* out, const BYTE* max, BYTE* r) {
  LONG n = Long(max);
  HWND form;
  WORD id;
  // On this way out the output string is left as it was.
  if (n <= 0 || !RunGetFormAndControlId(hwnd, &form, &id)) return Result(r, 0);
  // A column's cell through its table; any other window by its own text.
  std::string text((size_t)std::min<LONG>(n, 0x7FFF) + 1, '\0');
  int length = (id & RUN_ID_COLUMN) ? RunGetControlText(form, id, text.data(), (int)text.size())
                                    : RunGetControlText(hwnd, 0, text.data(), (int)text.size());
  text.resize((size_t)std::max(length, 0));
  KorStoreString(out, text);
  return Result(r, (LONG)text.size());
}
BOOL KorSetWindowText(HWND hwnd, HSTRING value) {
  // Noted before the text is taken. A null string makes the call answer FALSE without changing the
  // window, while an empty one clears its text.
  bool null = value == 0;
  std::string text = KorTakeText(value);
  return !null && KorShowWindowText(hwnd, text.c_str());
}
HWND KorGetWindowLabel(HWND hwnd) {
  if (!Valid(hwnd)) return 0;
  // A label is the background text directly before the window in the sibling order, and it must
  // contain an ampersand within its first 63 characters.
  HWND before = GetWindow(hwnd, GW_HWNDPREV);
  if (!before || Type(before) != RUN_OBJ_BKTEXT) return 0;
  char text[64] = "";
  GetWindowText(before, text, sizeof text);
  return strchr(text, '&') ? before : 0;
}
BYTE* KorGetWindowLabelText(HWND hwnd, HSTRING* out, const BYTE* max, BYTE* r) {
  LONG n = Long(max);
  if (n <= 0 || !Valid(hwnd) || !g_hooks || !g_hooks->getLabelText) return Result(r, 0);
  std::string text((size_t)std::min<LONG>(n, 0x7FFF) + 1, '\0');
  int length = g_hooks->getLabelText(hwnd, text.data(), (int)text.size());
  if (length <= 0) return Result(r, 0);
  // The length the hook reports is held to the requested maximum before the text is stored.
  text.resize((size_t)std::min<int>(length, (int)n));
  KorStoreString(out, text);
  return Result(r, (LONG)text.size());
}
BOOL KorSetWindowLabelText(HWND hwnd, HSTRING value) {
  // The string is taken before the window is tested, so it is dealt with even when the answer is
  // FALSE.
  std::string text = KorTakeText(value);
  if (!Valid(hwnd) || !g_hooks || !g_hooks->setLabelText) return FALSE;
  g_hooks->setLabelText(hwnd, text.c_str());
  return TRUE;
}

// ---- messages ----------------------------------------------------------------------------------

BYTE* KorSendMsg(HWND hwnd, const BYTE* msg, const BYTE* wParam, const BYTE* lParam, BYTE* r) {
  // HWND_BROADCAST is not a window, so it has to be let through before the handle test.
  if (hwnd != HWND_BROADCAST && !Valid(hwnd)) return Result(r, 0);
  return Result(r, (LONG)SendMessage(hwnd, (UINT)Long(msg), (WPARAM)Long(wParam), (LPARAM)Long(lParam)));
}
BOOL KorPostMsg(HWND hwnd, const BYTE* msg, const BYTE* wParam, const BYTE* lParam) {
  if (hwnd != HWND_BROADCAST && !Valid(hwnd)) return FALSE;
  return PostMessage(hwnd, (UINT)Long(msg), (WPARAM)Long(wParam), (LPARAM)Long(lParam));
}
// The message as an application message to each engine child; TRUE when there was one.
bool SendToChildrenOf(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool any = false;
  std::vector<HWND> children;
  // The children are gathered first because the actions a message starts can create, destroy or
  // reorder windows while the loop is under way.
  for (HWND c = parent ? GetWindow(parent, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    // Tested again at its turn, as an earlier child's actions may have destroyed it. Windows
    // without an engine type get nothing.
    if (!Valid(c) || !Type(c)) continue;
    // For a frame the message goes to the client pane inside it.
    HWND target = Type(c) == RUN_OBJ_ACCFRAME ? GetDlgItem(c, RUN_ID_CLIENTPANE) : c;
    if (!target) continue;
    any = true;
    LONG ignored = 0;
    RunDispatchAppMessage(&ignored, target, msg, wParam, lParam);
  }
  return any;
}
BOOL KorSendMsgToChildren(HWND hwnd, const BYTE* msg, const BYTE* wParam, const BYTE* lParam) {
  if (!Valid(hwnd)) return FALSE;
  UINT m = (UINT)Long(msg);
  WPARAM w = (WPARAM)Long(wParam);
  LPARAM l = (LPARAM)Long(lParam);
  WORD type = Type(hwnd);
  HWND parent = hwnd;
  if (type == RUN_OBJ_MDI) {
    // The children of an MDI window sit in its client pane and not directly under the frame.
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if ((WORD)GetDlgCtrlID(c) == RUN_ID_CLIENTPANE) parent = c;
  }
  bool last = SendToChildrenOf(parent, m, w, l);
  HWND frame = type == RUN_OBJ_MDI ? hwnd : (Outer(hwnd) != hwnd ? Outer(hwnd) : 0);
  // A tool bar belongs to the frame and is reached separately. When there is one, the answer comes
  // from its children.
  if (HWND bar = frame ? GetDlgItem(frame, RUN_ID_TOOLBAR) : 0) last = SendToChildrenOf(bar, m, w, l);
  return last;
}
BYTE* KorSendValidateMsg(BYTE* r) {
  // Without the hook the answer is 1.
  return Result(r, g_hooks && g_hooks->validatePending ? g_hooks->validatePending() : 1);
}
HWND EditPart(HWND hwnd) {
  // The edit state of a combo box is kept by its edit part, taken here as the first child; without
  // a child the combo box itself is used.
  if (Type(hwnd) == RUN_OBJ_COMBOBOX)
    if (HWND edit = GetWindow(hwnd, GW_CHILD)) return edit;
  return hwnd;
}
BOOL KorSetFieldEdit(HWND hwnd, BOOL on) {
  if (!Valid(hwnd)) return FALSE;
  SendMessage(EditPart(hwnd), kMsgSetFieldEdit, on ? 1 : 0, 0);
  return TRUE;
}
BOOL KorQueryFieldEdit(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  return SendMessage(EditPart(hwnd), kMsgQueryFieldEdit, 0, 0) != 0;
}

// ---- focus, parents and children ---------------------------------------------------------------

BOOL KorSetDefButton(HWND button);
HWND KorSetFocus(HWND hwnd) {
  // Reads the window's own visible style, so a window inside a hidden parent still passes.
  if (!Valid(hwnd) || !(GetWindowLong(hwnd, GWL_STYLE) & WS_VISIBLE)) return 0;
  // While a field waits for its validation in the active form, the focus moves once that form
  // has dealt with it.
  HWND pending = g_hooks && g_hooks->pendingValidateField ? g_hooks->pendingValidateField() : 0;
  if (Valid(pending)) {
    HWND form;
    WORD id;
    // The focus is put off only while the form of the waiting field is the active window;
    // otherwise it moves at once.
    if (RunGetFormAndControlId(pending, &form, &id) && GetActiveWindow() == Outer(form)) {
      HWND target;
      // The form of the new target receives the wanted window in wParam. The focus has not moved
      // yet, so the answer is the window that has it now.
      if (RunGetFormAndControlId(hwnd, &target, &id)) PostMessage(target, kMsgDeferredFocus, hwnd, 0);
      return GetFocus();
    }
  }
  // The button is made the default first, while the old focus window can still be asked for and
  // restyled.
  if (Type(hwnd) == RUN_OBJ_PUSH) KorSetDefButton(hwnd);
  return SetFocus(hwnd);
}
HWND KorGetFocus() {
  HWND focus = GetFocus();
  if (!focus) return 0;
  HWND parent = GetParent(focus);
  if (parent && !Type(parent)) {
    HWND grand = GetParent(parent);
    WORD g = Type(grand);
    if (g == RUN_OBJ_TABLE || g == RUN_OBJ_CHILDTABLE) parent = grand;
  }
  // The edit part of a combo box has the real focus, but the program knows the combo box.
  if (parent && Type(parent) == RUN_OBJ_COMBOBOX) return parent;
  return focus;
}
HWND KorParentWindow(HWND hwnd) { return RunParentWindow(hwnd, TRUE); }

// The type bits of an object kind, as KorGetType answers them (0 for a window of no kind).
DWORD TypeBit(HWND hwnd) {
  static const DWORD kBits[23] = {0,       0x1,      0x2,     0x80000, 0x8,     0x10,      0x20,     0x40,
                                  0x80,    0x100,    0x200,   0x400,   0x800,   0x1000,    0x2000,   0x4000,
                                  0x10000, 0x8000,   0x20000, 0x100000, 0x2000000, 0x1000000, 0x4000000};
  WORD t = Type(hwnd);
  // Types below 23 index the array directly and the larger ones go through the switch. One bit per
  // kind lets a caller combine kinds in one mask.
  if (t < 23) return kBits[t];
  switch (t) {
    case RUN_OBJ_DIALOG: return 0x4;
    case RUN_OBJ_TOOLBAR: return 0x200000;
    case 273: return 0x800000;
    case RUN_OBJ_LUMORA: return 0x400000;
    case RUN_OBJ_ACCFRAME: return 0x4000000;
    default: return 0;
  }
}
bool Matches(HWND h, DWORD mask) {
  DWORD bit = TypeBit(h);
  // Windows without an engine type have no bit of their own and are found through 0x40000000.
  return (bit & mask) != 0 || (!Type(h) && (mask & 0x40000000u));
}
HWND NextMatching(HWND from, DWORD mask) {
  // The starting window is tested too, so a search for the next child must start at the following
  // sibling.
  for (HWND h = from; h; h = GetWindow(h, GW_HWNDNEXT))
    if (Matches(h, mask)) return h;
  return 0;
}
// ---- data types and lengths --------------------------------------------------------------------

BYTE* KorGetType(HWND hwnd, BYTE* r) { return Result(r, Valid(hwnd) ? (LONG)TypeBit(hwnd) : 0); }

// The data type codes: the stored word plus one for fields; check and radio buttons hold
// Booleans and scroll bars Numbers.
BYTE* KorGetDataType(HWND hwnd, BYTE* r) {
  if (!Valid(hwnd)) return Result(r, 0);
  WORD t = Type(hwnd);
  if (RunIsDataField(t)) return Result(r, RunControlDataType(hwnd) + 1);
  if (t == RUN_OBJ_RADIO || t == RUN_OBJ_CHECK) return Result(r, 1);
  if (t == RUN_OBJ_HSCROLL || t == RUN_OBJ_VSCROLL) return Result(r, 3);
  return Result(r, 0);
}
BYTE* KorGetMaxDataLength(HWND hwnd, BYTE* r) {
  return Result(r, Valid(hwnd) ? RunControlMaxDataLength(hwnd, Type(hwnd)) : 0);
}
// Stores the length (at most 32766, a negative one the default) and limits the text to it, cutting
// a longer text without changing whether the field counts as edited.
BOOL KorSetMaxDataLength(HWND hwnd, const BYTE* lengthValue) {
  if (!Valid(hwnd)) return FALSE;
  WORD t = Type(hwnd);
  if (!RunIsDataField(t)) return FALSE;
  // A null length reads as 0, and 40000 is held to 32766.
  LONG length = std::min<LONG>(Long(lengthValue), 32766);
  if (length < 0) length = -1;
  RunSetControlMaxDataLength(hwnd, (int)length);
  int limit = length < 0 ? RunDefaultDataLength(t) : (int)length;
  if (t == RUN_OBJ_COLUMN) {
    // A column's limit is passed on to the column, with 0 for the default. No text is cut on this
    // path.
    SendMessage(hwnd, RUN_TBL_SETMAXLENGTH, 0, length < 0 ? 0 : length);
    return TRUE;
  }
  HWND edit = EditPart(hwnd);
  SendMessage(edit, EM_LIMITTEXT, limit, 0);
  // A length of 0 leaves the present text alone.
  if (length != 0) {
    int size = GetWindowTextLength(edit);
    if (size > limit) {
      std::string text((size_t)size + 1, '\0');
      GetWindowText(edit, text.data(), size + 1);
      text.resize((size_t)RunCutLength(text.c_str(), limit));
      // The edited mark is read before the text is replaced and set again afterwards, because
      // replacing the text may alter it.
      BOOL edited = SendMessage(edit, kMsgQueryFieldEdit, 0, 0) != 0;
      SetWindowText(edit, text.c_str());
      SendMessage(edit, kMsgSetFieldEdit, edited ? 1 : 0, 0);
    }
  }
  return TRUE;
}

HWND KorGetFirstChild(HWND hwnd, const BYTE* maskValue) {
  DWORD mask = (DWORD)NumToULong(maskValue);
  // An empty mask selects nothing, and a window that cannot hold children has no first child.
  if (!mask || !Valid(hwnd) || !g_hooks || !g_hooks->isContainer || !g_hooks->isContainer(hwnd)) return 0;
  HWND frame = Outer(hwnd);
  WORD ft = Type(frame);
  // The tool bar hangs on the frame, so a search for exactly that kind is answered from there. A
  // mask with further bits goes through the ordinary children.
  if (mask == 0x200000 && (ft == RUN_OBJ_MDI || ft == RUN_OBJ_ACCFRAME)) return GetDlgItem(frame, RUN_ID_TOOLBAR);
  HWND parent = hwnd;
  if (Type(hwnd) == RUN_OBJ_MDI)
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if ((WORD)GetDlgCtrlID(c) == RUN_ID_CLIENTPANE) parent = c;
  return NextMatching(GetWindow(parent, GW_CHILD), mask);
}
HWND KorGetNextChild(HWND hwnd, const BYTE* maskValue) {
  DWORD mask = (DWORD)NumToULong(maskValue);
  if (!mask || !Valid(hwnd)) return 0;
  // Starts after the given window, so repeated calls with the last answer walk through the
  // siblings and end with 0.
  return NextMatching(GetWindow(hwnd, GW_HWNDNEXT), mask);
}

// ---- scroll bars -------------------------------------------------------------------------------

// The line and page sizes of scroll-bar controls, with the item of the bar they were set for
// (a handle used again for another window does not inherit them).
struct ScrollSteps {
  HITEM item;
  int line, page;
};
std::map<HWND, ScrollSteps> g_scrollSteps;
const ScrollSteps* StepsOf(HWND bar) {
  auto it = g_scrollSteps.find(bar);
  if (it == g_scrollSteps.end()) return nullptr;
  HITEM item = g_hooks && g_hooks->windowItem ? g_hooks->windowItem(bar) : 0;
  // Steps recorded for another item belong to an earlier window with the same handle and are
  // ignored.
  return it->second.item == item ? &it->second : nullptr;
}

BOOL KorScrollGetPos(HWND hwnd, BYTE* pos) {
  if (!Valid(hwnd)) return FALSE;
  NumFromLong(pos, GetScrollPos(hwnd, SB_CTL));
  return TRUE;
}
BOOL KorScrollSetPos(HWND hwnd, const BYTE* pos) {
  if (!Valid(hwnd)) return FALSE;
  SetScrollPos(hwnd, SB_CTL, (int)Long(pos), TRUE);
  return TRUE;
}
BOOL KorScrollGetRange(HWND hwnd, BYTE* lo, BYTE* hi, BYTE* line, BYTE* page) {
  if (!Valid(hwnd)) return FALSE;
  int a = 0, b = 0;
  GetScrollRange(hwnd, SB_CTL, &a, &b);
  const ScrollSteps* steps = StepsOf(hwnd);
  NumFromLong(lo, a);
  NumFromLong(hi, b);
  // A bar without recorded steps reports 0 for its line and page.
  NumFromLong(line, steps ? steps->line : 0);
  NumFromLong(page, steps ? steps->page : 0);
  return TRUE;
}
BOOL KorScrollSetRange(HWND hwnd, const BYTE* lo, const BYTE* hi, const BYTE* line, const BYTE* page) {
  if (!Valid(hwnd)) return FALSE;
  SetScrollRange(hwnd, SB_CTL, (int)Long(lo), (int)Long(hi), TRUE);
  // SetScrollRange has no place for line and page sizes, so they are kept here until
  // KorDestroyWindowOf drops the entry.
  g_scrollSteps[hwnd] = {g_hooks && g_hooks->windowItem ? g_hooks->windowItem(hwnd) : 0, (int)Long(line), (int)Long(page)};
  return TRUE;
}

// ---- form units --------------------------------------------------------------------------------

bool IsFormChildOrColumn(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  WORD pt = Type(parent);
  return Type(hwnd) == RUN_OBJ_COLUMN || pt == RUN_OBJ_FORM || pt == RUN_OBJ_DIALOG || pt == RUN_OBJ_TOOLBAR;
}
SIZE CharSizeOf(HWND hwnd) { return g_hooks && g_hooks->charSize ? g_hooks->charSize(hwnd) : SIZE{8, 16}; }
// The font that converts a window's place and size: its form's for a form child or column.
SIZE PlaceCharSize(HWND hwnd, bool ownOtherwise) {
  if (IsFormChildOrColumn(hwnd)) return CharSizeOf(GetParent(hwnd));
  // For other windows the caller chooses: sizes use the window's own font and positions the
  // default one. Reading and setting must choose alike, or a value read and set again would move
  // the window.
  return CharSizeOf(ownOtherwise ? hwnd : 0);
}
// Thousandths of an inch to inches and back (the decimal shift by three places).
BYTE* FromUnits(BYTE* r, LONG units) {
  BYTE v[NUM_SIZE];
  NumFromLong(v, units);
  // 1250 units become 1.25 inches.
  NumShift10(r, v, -3);
  return r;
}
LONG ToUnits(const BYTE* inches) {
  if (!inches || NumIsNull(inches)) return 0;
  BYTE v[NUM_SIZE];
  // 1.25 inches become 1250 units; a null value has already given 0.
  NumShift10(v, inches, 3);
  return NumToLong(v);
}
BYTE* KorPixelsToFormUnits(HWND hwnd, const BYTE* pixels, BOOL vertical, BYTE* r) {
  // No window is allowed and means the default font, while a dead handle answers 0.
  if (hwnd && !Valid(hwnd)) return Result(r, 0);
  SIZE cs = hwnd ? PlaceCharSize(hwnd, true) : CharSizeOf(0);
  return FromUnits(r, WobPixelsToUnits((int)Long(pixels), cs, vertical));
}
BYTE* KorFormUnitsToPixels(HWND hwnd, const BYTE* inches, BOOL vertical, BYTE* r) {
  if (hwnd && !Valid(hwnd)) return Result(r, 0);
  SIZE cs = hwnd ? PlaceCharSize(hwnd, true) : CharSizeOf(0);
  return Result(r, WobUnitsToPixels(ToUnits(inches), cs, vertical));
}
// The outer window's rectangle, in its parent's client coordinates for a child.
RECT PlaceOf(HWND outer) {
  RECT rc;
  GetWindowRect(outer, &rc);
  // GetWindowRect answers in screen coordinates, but SetWindowPos places a child relative to its
  // parent, so a child's corners are converted.
  if (HWND parent = (GetWindowLong(outer, GWL_STYLE) & WS_CHILD) ? GetParent(outer) : 0) {
    POINT a = {rc.left, rc.top}, b = {rc.right, rc.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    rc = {a.x, a.y, b.x, b.y};
  }
  return rc;
}
BOOL KorGetWindowLoc(HWND hwnd, BYTE* x, BYTE* y) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  RECT rc = PlaceOf(outer);
  SIZE cs = PlaceCharSize(outer, false);
  FromUnits(x, WobPixelsToUnits(rc.left, cs, FALSE));
  FromUnits(y, WobPixelsToUnits(rc.top, cs, TRUE));
  return TRUE;
}
void Placed(HWND hwnd, HWND outer) {
  // The window and then its parent are painted at once, so the area the window left does not stay
  // stale until the next message.
  UpdateWindow(outer);
  if (HWND parent = GetParent(outer)) UpdateWindow(parent);
  PageSizeOfParent(hwnd);
}
BOOL MoveTo(HWND hwnd, LONG xUnits, LONG yUnits) {
  HWND outer = Outer(hwnd);
  SIZE cs = PlaceCharSize(outer, false);
  // Only the position changes: size, order and activation are excluded by the flags, which also
  // makes the two zeros meaningless.
  SetWindowPos(outer, 0, WobUnitsToPixels(xUnits, cs, FALSE), WobUnitsToPixels(yUnits, cs, TRUE), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Placed(hwnd, outer);
  return TRUE;
}
BOOL KorSetWindowLoc(HWND hwnd, const BYTE* x, const BYTE* y) {
  if (!Valid(hwnd)) return FALSE;
  return MoveTo(hwnd, ToUnits(x), ToUnits(y));
}
BOOL KorGetWindowSize(HWND hwnd, BYTE* cx, BYTE* cy) {
  int w, h;
  SIZE cs;
  // Without a window the size is that of the screen, in units of the default font.
  if (!hwnd) {
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
    cs = CharSizeOf(0);
  } else {
    if (!Valid(hwnd)) return FALSE;
    HWND outer = Outer(hwnd);
    RECT rc;
    GetWindowRect(outer, &rc);
    w = rc.right - rc.left;
    h = rc.bottom - rc.top;
    if (Type(hwnd) == RUN_OBJ_COMBOBOX) {
      RECT dropped;
      // A combo box reports its height with the list dropped when that is larger: 24 closed and
      // 120 dropped give 120.
      if (SendMessage(hwnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped)) h = std::max<int>(h, dropped.bottom - dropped.top);
    }
    cs = PlaceCharSize(outer, true);
  }
  FromUnits(cx, WobPixelsToUnits(w, cs, FALSE));
  FromUnits(cy, WobPixelsToUnits(h, cs, TRUE));
  return TRUE;
}
BOOL KorSetWindowSize(HWND hwnd, const BYTE* cx, const BYTE* cy) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  SIZE cs = PlaceCharSize(outer, true);
  SetWindowPos(outer, 0, 0, 0, WobUnitsToPixels(ToUnits(cx), cs, FALSE), WobUnitsToPixels(ToUnits(cy), cs, TRUE),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Placed(hwnd, outer);
  return TRUE;
}
BOOL KorMoveWindow(HWND hwnd, const BYTE* dx, const BYTE* dy) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  RECT rc = PlaceOf(outer);
  SIZE cs = PlaceCharSize(outer, false);
  // The offset is added in form units, and MoveTo converts the sum back with the same character
  // size.
  return MoveTo(hwnd, WobPixelsToUnits(rc.left, cs, FALSE) + ToUnits(dx), WobPixelsToUnits(rc.top, cs, TRUE) + ToUnits(dy));
}

// ---- buttons, menus and other ------------------------------------------------------------------

bool ClassIs(HWND hwnd, std::initializer_list<const char*> names) {
  char cls[40] = "";
  GetClassName(hwnd, cls, sizeof cls);
  for (const char* n : names)
    if (!lstrcmpi(cls, n)) return true;
  return false;
}
HWND KorGetDefButton(HWND form) {
  if (!Valid(form) || !ClassIs(form, {"Fdx:Form", "Fdx:Dialog", "Fdx:FormToolBar"})) return 0;
  DWORD reply = (DWORD)SendMessage(form, DM_GETDEFID, 0, 0);
  // The high word of the reply says whether there is a default button and the low word holds its
  // id; an id of 0 counts as none.
  if (HIWORD(reply) != DC_HASDEFID || LOWORD(reply) == 0) return 0;
  return RunGetControlWindow(form, LOWORD(reply));
}
BOOL KorSetDefButton(HWND button) {
  if (!Valid(button) || !ClassIs(button, {"Fdx:Push"})) return FALSE;
  HWND focus = GetFocus();
  // A button that already has the focus is left as it is.
  if (focus == button) return TRUE;
  if (focus && ClassIs(focus, {"Fdx:Push"})) {
    // When another push button has the focus, the focus moves first and the old button then gets
    // its plain style, so two buttons do not look like the default.
    SetFocus(button);
    SendMessage(focus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  HWND parent = GetParent(button);
  // The form's old default is cleared before the new id is set.
  SendMessage(parent, DM_SETDEFID, 0, 0);
  SendMessage(parent, DM_SETDEFID, (WPARAM)GetDlgCtrlID(button), 0);
  SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  return TRUE;
}
BOOL KorIsButtonChecked(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  WORD t = Type(hwnd);
  if (t != RUN_OBJ_RADIO && t != RUN_OBJ_CHECK) return FALSE;
  return SendMessage(hwnd, BM_GETCHECK, 0, 0) != 0;
}
BOOL KorDrawMenuBar(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  HWND outer = Outer(hwnd);
  HMENU bar = GetMenu(outer);
  // A window without a menu bar has nothing to draw, and that counts as success.
  if (!bar) return TRUE;
  if (!g_hooks || !g_hooks->menuOf || !g_hooks->barEntry) return FALSE;
  HWND context = outer;
  HITEM menu = g_hooks->menuOf(outer, &context);
  // A maximised MDI child's system menu takes the bar's first place.
  UINT position = g_hooks->hasMdiSysMenu && g_hooks->hasMdiSysMenu(bar) ? 1 : 0;
  for (HITEM c = menu ? OutlGetFirstChild(menu) : 0; c; c = OutlGetNextSibling(c)) {
    HITEM entry = g_hooks->barEntry(c);
    // Children without a bar entry do not advance the position, so it stays in step with the
    // entries in the bar.
    if (!entry) continue;
    // An empty Enabled when is no condition.
    HITEM condition = OutlFindChild(entry, ITYP_EnableWhen, TRUE);
    if (condition && AttrGetTextLength(condition, ATTR_OWN) == 0) condition = 0;
    // An entry without a condition is enabled, and so is one whose condition gives anything but 0.
    bool enabled = !condition || RunEvalWindowCondition(context, condition) != 0;
    EnableMenuItem(bar, position++, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  }
  DrawMenuBar(outer);
  return TRUE;
}
BOOL KorTrackPopupMenu(HWND hwnd, HSTRING nameValue, const BYTE* flagsValue, const BYTE* xValue, const BYTE* yValue) {
  std::string name = KorTakeText(nameValue);
  if (!Valid(hwnd) || !g_hooks || !g_hooks->windowItem || !g_hooks->findNamedMenu || !g_hooks->buildPopup) return FALSE;
  HITEM item = g_hooks->windowItem(hwnd);
  // The search starts at the window's own item, or at the application when it has none.
  HITEM menu = g_hooks->findNamedMenu(item ? item : AppItem(), name.c_str());
  if (!menu) return FALSE;
  WORD mt = OutlItemType(menu);
  // The two kinds of windows menu cannot be shown as popups here.
  if (mt == ITYP_WindowsMenu || mt == ITYP_NamedWindowsMenu) return FALSE;
  HMENU popup = g_hooks->buildPopup(hwnd, menu);
  if (!popup) return FALSE;
  UINT flags = (UINT)Long(flagsValue);
  int x = (int)Long(xValue), y = (int)Long(yValue);
  POINT cursor;
  GetCursorPos(&cursor);
  // The flags 0x100 and 0x200 take x and y from the cursor, each on its own. They have no meaning
  // for TrackPopupMenu and are masked out of its flags.
  if (flags & 0x100) x = cursor.x;
  if (flags & 0x200) y = cursor.y;
  // The engine knows the popup just while it is on the screen; the entry is cleared once the menu
  // is destroyed.
  if (g_hooks->setTrackedPopup) g_hooks->setTrackedPopup(menu, popup);
  BOOL result = TrackPopupMenu(popup, flags & ~0x300u, x, y, 0, hwnd, nullptr);
  DestroyMenu(popup);
  if (g_hooks->setTrackedPopup) g_hooks->setTrackedPopup(0, 0);
  return result;
}
BYTE* KorMessageBox(HSTRING textValue, HSTRING captionValue, const BYTE* styleValue, BYTE* r) {
  std::string text = KorTakeText(textValue), caption = KorTakeText(captionValue);
  UINT style = (UINT)Long(styleValue);
  HWND systemModal = GetSysModalWindow();
  // With a system modal window up, an ordinary box could not be reached by the user, so the box
  // becomes system modal too.
  if (Valid(systemModal)) style |= MB_SYSTEMMODAL;
  HWND active = GetActiveWindow();
  HWND owner = Valid(active) ? active : 0;
  HLOCAL disabled = 0;
  if (!(style & MB_SYSTEMMODAL) && g_hooks && g_hooks->disableOtherWindows) disabled = g_hooks->disableOtherWindows(0, FALSE, 0);
  int answer = MessageBox(owner, text.c_str(), caption.c_str(), style);
  // A list exists only if the hook was there to make it, so the hook is not tested again.
  if (disabled) g_hooks->disableOtherWindows(0, TRUE, disabled);
  if ((style & MB_SYSTEMMODAL) && Valid(systemModal)) {
    // A null window invalidates all windows, which restores what the box covered.
    InvalidateRect(0, nullptr, TRUE);
    UpdateWindow(GetDesktopWindow());
  }
  return Result(r, answer);
}
BOOL KorMessageBeep(const BYTE* type) {
  MessageBeep((UINT)Long(type));
  return TRUE;
}
HLOCAL g_appDisabled = 0;
// Kept apart from the list, which may be 0 although the call was made.
bool g_appIsDisabled = false;
BOOL KorAppDisable() {
  // Calls are not counted: a second one answers FALSE, and one KorAppEnable undoes the first.
  if (g_appIsDisabled || !g_hooks || !g_hooks->disableOtherWindows) return FALSE;
  g_appDisabled = g_hooks->disableOtherWindows(0, FALSE, 0);
  g_appIsDisabled = true;
  return TRUE;
}
BOOL KorAppEnable() {
  if (!g_appIsDisabled) return FALSE;
  if (g_appDisabled) g_hooks->disableOtherWindows(0, TRUE, g_appDisabled);
  g_appDisabled = 0;
  g_appIsDisabled = false;
  return TRUE;
}
BOOL KorMapEnterToTabBuiltin(BOOL on) {
  if (g_hooks && g_hooks->mapEnterToTab) g_hooks->mapEnterToTab(on);
  return TRUE;
}

}  // namespace

BOOL KorShowWindowText(HWND hwnd, const char* text) {
  HWND form;
  WORD id;
  if (!RunGetFormAndControlId(hwnd, &form, &id)) return FALSE;
  // An id of 0 means the text belongs to the window itself; otherwise it goes through the form
  // with the id, as for a table column's cell.
  if (id == 0) RunSetFieldText(hwnd, 0, text);
  else RunSetFieldText(form, id, text);
  return TRUE;
}

// The pointer is kept and not the contents, so the table must live as long as these functions are
// in use.
void KorSetWindowHooks(const KorWindowHooks* hooks) { g_hooks = hooks; }
const KorWindowHooks* KorGetWindowHooks() { return g_hooks; }

void KorScrollRangeHook(HWND bar, int*, int*, int* line, int* page) {
  if (const ScrollSteps* steps = StepsOf(bar)) {
    // A step of 0 or less leaves the caller's value untouched, so its default applies.
    if (steps->line > 0) *line = steps->line;
    if (steps->page > 0) *page = steps->page;
  }
}

HWND KorCreateWindowOfItem(HITEM item, HWND owner) { return KorCreateWindow(item, owner); }

// ---- window parameters -------------------------------------------------------------------------

void RunSetWindowParameters(HITEM window, BYTE* block) {
  // Parameters go to the innermost creation, to its own item and once; any other call changes
  // nothing.
  if (g_pending.empty() || g_pending.back()->item != window || g_pending.back()->taken || !block) return;
  PendingParameters* p = g_pending.back();
  // Set before the copying: from here on this function releases the strings, and the creation code
  // must not do it again.
  p->taken = true;
  HITEM list = OutlFindChild(window, ITYP_WindowParameters, FALSE);
  size_t next = 0;
  for (HITEM v = list ? OutlGetFirstChild(list) : 0; v && next < p->args.size(); v = OutlGetNextSibling(v)) {
    BYTE d[18];
    WORD length = 0;
    // A child that describes no variable is passed over without using up an argument, so the rest
    // still pair up in order.
    if (!CmpDescribeVariable(v, 0, d, &length)) continue;
    const RunExtraArgument& a = p->args[next++];
    BYTE* slot = block + GetWord(d, 0);
    // The first byte of an argument slot is its length, and the value follows.
    const BYTE* value = a.slot + 1;
    if (a.conversion == 162) {
      // A String parameter gets a copy of its own; the caller's reference goes.
      HSTRING given = GetDword(value, 0);
      HSTRING copy = given ? HSCopy(given) : 0;
      if (given) HSRelease(given);
      HSTRING old = GetDword(slot, 0);
      // The slot is about to be overwritten, so the string it held gives up its reference first.
      if (old) HSRelease(old);
      SetDword(slot, 0, copy);
    } else {
      // A length byte of 13 copies NUM_SIZE bytes; any other is the byte count itself, so 4 copies
      // four bytes.
      memcpy(slot, value, a.slot[0] == 13 ? (size_t)NUM_SIZE : (size_t)a.slot[0]);
    }
  }
  // Strings past the declared parameters are released as well.
  for (; next < p->args.size(); next++)
    if (p->args[next].conversion == 162 && GetDword(p->args[next].slot, 1)) HSRelease(GetDword(p->args[next].slot, 1));
}

void RunFreeWindowParameters(HITEM window, BYTE* block) {
  HITEM list = OutlFindChild(window, ITYP_WindowParameters, FALSE);
  if (!block) return;
  for (HITEM v = list ? OutlGetFirstChild(list) : 0; v; v = OutlGetNextSibling(v)) {
    BYTE d[18];
    WORD length = 0;
    // Numbers and the like own nothing outside the block, so just string variables are released,
    // and those with d[5] set are left alone.
    if (!CmpDescribeVariable(v, 0, d, &length) || d[5] || d[2] != RDC_STRING) continue;
    RunReleaseVariable(block, d, 0);
  }
}

// ---- ending and destroying ---------------------------------------------------------------------

BOOL RunEndModalDialog(HWND dialog, int result, BOOL fromDestroy) {
  ModalState* state = Valid(dialog) ? ModalOf(dialog) : nullptr;
  // A dialog can be ended once; a later call answers FALSE and keeps the first result.
  if (!state || (state->flags & kEnded)) return FALSE;
  // The other windows are enabled before the dialog is hidden. In the other order Windows would
  // find none of them fit to activate and could turn to another program.
  if (state->disabled && g_hooks && g_hooks->disableOtherWindows) g_hooks->disableOtherWindows(0, TRUE, state->disabled);
  state->disabled = 0;
  SetWindowPos(dialog, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Only cleared here; KorModalDialog puts the earlier system modal window back when its loop has
  // ended.
  if ((state->flags & kSystemModal) && GetSysModalWindow() == dialog) SetSysModalWindow(0);
  state->result = result;
  state->flags |= kEnded;
  if (fromDestroy) state->flags |= kNoDestroy;
  return TRUE;
}

BOOL RunIsModalDialog(HWND dialog) {
  ModalState* state = dialog ? ModalOf(dialog) : nullptr;
  // An ended dialog no longer counts as modal, although its window may still exist.
  return state && !(state->flags & kEnded);
}

namespace {
// Optional: it stays null, and is skipped, until KorSetDestroyWindowHook sets it.
void (*g_releaseBoxes)(HWND window);
}  // namespace

void KorSetDestroyWindowHook(void (*releaseBoxes)(HWND window)) { g_releaseBoxes = releaseBoxes; }

BOOL KorDestroyWindowOf(HWND hwnd) {
  if (!Valid(hwnd)) return FALSE;
  // A window without an engine type has none of the state handled below and is destroyed directly.
  if (!Type(hwnd)) return DestroyWindow(hwnd);
  if (g_releaseBoxes && !(GetWindowLong(Outer(hwnd), GWL_STYLE) & WS_CHILD)) g_releaseBoxes(Outer(hwnd));
  if (GetActiveWindow() == hwnd)
    if (HWND owner = GetWindow(hwnd, GW_OWNER)) SetActiveWindow(owner);
  // A window whose destruction is under way (its destroy actions call this) is not ended or
  // destroyed a second time: its destruction goes on.
  HWND destroying = g_hooks && g_hooks->destroyingWindow ? g_hooks->destroyingWindow() : 0;
  if (destroying && (hwnd == destroying || Outer(hwnd) == destroying)) return TRUE;
  // A field inside it that awaits validation is not validated as it goes.
  if (g_hooks && g_hooks->dropValidation) g_hooks->dropValidation(Outer(hwnd));
  // Drops the recorded line and page sizes along with the bar.
  g_scrollSteps.erase(hwnd);
  // This and the type are read now, because the handle answers nothing once the window is
  // destroyed.
  bool topLevel = !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD);
  WORD type = Type(hwnd);
  HWND mdiParent = 0;
  if (RunIsMdiChild(Outer(hwnd))) {
    HWND outer = Outer(hwnd);
    HWND client = GetParent(outer);
    mdiParent = GetParent(client);
    // An MDI child must be destroyed through its client window, which keeps its own list of
    // children.
    SendMessage(client, WM_MDIDESTROY, (WPARAM)outer, 0);
  } else if (type == RUN_OBJ_FORM || type == RUN_OBJ_DIALOG || type == RUN_OBJ_TOOLBAR) {
    // A modal dialog ends with its parent's handle (an owned dialog's owner) as its value.
    if (!RunEndModalDialog(hwnd, (int)(int16_t)GetParent(Outer(hwnd)), TRUE) || Valid(hwnd))
      DestroyWindow(Outer(hwnd));
  } else {
    DestroyWindow(Outer(hwnd));
  }
  // A top-level window uncovers others as it goes, and those are painted at once.
  if (topLevel)
    EnumWindows([](HWND h, LPARAM) -> BOOL {
      UpdateWindow(h);
      return TRUE;
    }, 0);
  // The frame may have gone too while the child was destroyed, so its handle is tested again.
  if (mdiParent && Valid(mdiParent)) UpdateWindow(mdiParent);
  return TRUE;
}

void KorFillWindowBuiltins(FARPROC* t) {
  // The numbers count from 1, so built-in 22 sits at index 21. The caller's array must reach at
  // least to index 579.
  t[22 - 1] = KrnProc(&KorShowWindow);
  t[23 - 1] = KrnProc(&KorHideWindow);
  t[24 - 1] = KrnProc(&KorMessageBox);
  t[25 - 1] = KrnProc(&KorSendMsg);
  t[26 - 1] = KrnProc(&KorPostMsg);
  t[27 - 1] = KrnProc(&KorIsWindowVisible);
  t[28 - 1] = KrnProc(&KorCreateWindow);
  t[29 - 1] = KrnProc(&KorDestroyWindow);
  t[39 - 1] = KrnProc(&KorGetWindowText);
  t[40 - 1] = KrnProc(&KorSetWindowText);
  t[41 - 1] = KrnProc(&KorSetFieldEdit);
  t[42 - 1] = KrnProc(&KorQueryFieldEdit);
  t[46 - 1] = KrnProc(&KorModalDialog);
  t[47 - 1] = KrnProc(&KorEndDialog);
  t[53 - 1] = KrnProc(&KorParentWindow);
  t[54 - 1] = KrnProc(&KorInvalidateWindow);
  t[55 - 1] = KrnProc(&KorDisableWindow);
  t[56 - 1] = KrnProc(&KorEnableWindow);
  t[97 - 1] = KrnProc(&KorScrollGetPos);
  t[98 - 1] = KrnProc(&KorScrollSetPos);
  t[99 - 1] = KrnProc(&KorScrollGetRange);
  t[168 - 1] = KrnProc(&KorBringWindowToTop);
  t[170 - 1] = KrnProc(&KorMessageBeep);
  t[174 - 1] = KrnProc(&KorScrollSetRange);
  t[175 - 1] = KrnProc(&KorSetFocus);
  t[176 - 1] = KrnProc(&KorGetFocus);
  t[217 - 1] = KrnProc(&KorSendValidateMsg);
  t[218 - 1] = KrnProc(&KorSendMsgToChildren);
  t[253 - 1] = KrnProc(&KorAppEnable);
  t[254 - 1] = KrnProc(&KorAppDisable);
  t[259 - 1] = KrnProc(&KorDrawMenuBar);
  t[205 - 1] = KrnProc(&KorGetDataType);
  t[206 - 1] = KrnProc(&KorGetMaxDataLength);
  t[207 - 1] = KrnProc(&KorGetType);
  t[224 - 1] = KrnProc(&KorSetMaxDataLength);
  t[257 - 1] = KrnProc(&KorGetFirstChild);
  t[258 - 1] = KrnProc(&KorGetNextChild);
  t[332 - 1] = KrnProc(&KorIsButtonChecked);
  t[346 - 1] = KrnProc(&KorMapEnterToTabBuiltin);
  t[356 - 1] = KrnProc(&KorSetWindowLoc);
  t[357 - 1] = KrnProc(&KorGetWindowLoc);
  t[358 - 1] = KrnProc(&KorSetWindowSize);
  t[359 - 1] = KrnProc(&KorGetWindowSize);
  t[360 - 1] = KrnProc(&KorPixelsToFormUnits);
  t[361 - 1] = KrnProc(&KorFormUnitsToPixels);
  t[362 - 1] = KrnProc(&KorIsWindowEnabled);
  t[364 - 1] = KrnProc(&KorUpdateWindow);
  t[365 - 1] = KrnProc(&KorMoveWindow);
  t[387 - 1] = KrnProc(&KorCenterWindow);
  t[388 - 1] = KrnProc(&KorGetWindowState);
  t[401 - 1] = KrnProc(&KorSetDefButton);
  t[402 - 1] = KrnProc(&KorGetDefButton);
  t[540 - 1] = KrnProc(&KorTrackPopupMenu);
  t[546 - 1] = KrnProc(&KorCreateWindowFromStr);
  t[557 - 1] = KrnProc(&KorDisableWindowAndLabel);
  t[558 - 1] = KrnProc(&KorEnableWindowAndLabel);
  t[559 - 1] = KrnProc(&KorGetWindowLabel);
  t[560 - 1] = KrnProc(&KorModalDialogFromStr);
  t[569 - 1] = KrnProc(&KorShowWindowAndLabel);
  t[570 - 1] = KrnProc(&KorHideWindowAndLabel);
  t[579 - 1] = KrnProc(&KorGetWindowLabelText);
  t[580 - 1] = KrnProc(&KorSetWindowLabelText);
}
