// The main message loop with its recovery point, the per-message routine MaiProcessMessage that
// every loop of the system calls, the F1 message-filter hook and help requests, the list of
// modeless dialogs, the modal-dialog routine, disabling the other windows, and the small window
// helpers. Owns the filter hook and the modeless list.
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/debug.h"
#include "editor/oed.h"
#include "fed/fed.h"
#include "fed/mnu.h"
#include "fed/wob.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/mem.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"

namespace {

HOOKPROC g_nextFilter;
FARPROC g_filterInstance, g_helpInstance;
BOOL g_filterInstalled;
// Window handles as words, ended by a zero word. The block is movable, so its address holds only
// between ModelessWords and ModelessDone.
HLOCAL g_modeless;
constexpr UINT kModelessStep = 50;

// Engine object types the help target and the accelerator steps look at.

bool IsInside(HWND hwnd, HWND ancestor) {
  return ancestor && hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd));
}

// A table that failed to load (0) translates nothing.
int TranslateWith(HWND hwnd, HACCEL haccel, MSG* msg) {
  return haccel ? TranslateAccelerator(hwnd, haccel, msg) : 0;
}

WORD* ModelessWords() { return g_modeless ? (WORD*)LocalLock(g_modeless) : nullptr; }
void ModelessDone() {
  if (g_modeless) LocalUnlock(g_modeless);
}

// True for a window without a parent or without WS_CHILD, and for a child directly inside an MDI
// client. A class name cut to 15 characters cannot match by mistake.
bool IsTopLevelOrMdiChild(HWND hwnd) {
  if (!GetParent(hwnd) || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return true;
  HWND parent = GetParent(hwnd);
  char cls[16];
  GetClassName(parent, cls, sizeof cls);
  return !lstrcmpi(cls, "mdiclient");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Modeless dialogs

BOOL MaiModelessListCreate() {
  if (g_modeless) return TRUE;
  g_modeless = MemLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kModelessStep);
  return g_modeless != 0;
}

void MaiModelessListFree() {
  if (g_modeless) LocalFree(g_modeless);
  g_modeless = 0;
}

int MaiModelessCount() {
  WORD* w = ModelessWords();
  int n = 0;
  if (w)
    while (w[n]) n++;
  ModelessDone();
  return n;
}

// An index past the end stops at the zero word and returns 0, so callers can step through the list
// until 0. The block is locked only during the call, which lets the list change between two calls.
HWND MaiModelessAt(int index) {
  WORD* w = ModelessWords();
  HWND h = 0;
  if (w && index >= 0) {
    int n = 0;
    while (w[n] && n < index) n++;
    h = w[n];
  }
  ModelessDone();
  return h;
}

// Adding a window twice leaves one entry. The list is made here if it does not exist yet.
void MaiAddModeless(HWND hwnd) {
  if (!hwnd || (!g_modeless && !MaiModelessListCreate())) return;
  int n = MaiModelessCount();
  for (int i = 0; i < n; i++)
    if (MaiModelessAt(i) == hwnd) return;
  UINT size = LocalSize(g_modeless);
  // The new handle and the zero word after it need (n + 2) * 2 bytes. In a block of 50, n = 23
  // gives 46, which still fits; n = 24 gives 48 and makes the block grow.
  if ((UINT)(n * 2) > size - 4) {
    HLOCAL grown = LocalReAlloc(g_modeless, size + kModelessStep, LMEM_MOVEABLE | LMEM_ZEROINIT);
    if (!grown) {
      MsgErrorBox(0, IDS_NORESWINDOW);
      FatalExit(0x8111);
    }
    g_modeless = grown;
  }
  WORD* w = ModelessWords();
  w[n] = hwnd;
  w[n + 1] = 0;
  ModelessDone();
}

void MaiRemoveModeless(HWND hwnd) {
  WORD* w = ModelessWords();
  if (w && hwnd) {
    int i = 0;
    while (w[i] && w[i] != hwnd) i++;
    // Moves the later entries down together with the closing zero: A B C 0 without B becomes A C 0
    // 0. An unknown window leaves i at the zero word, so nothing moves.
    for (; w[i]; i++) w[i] = w[i + 1];
  }
  ModelessDone();
}

// ---------------------------------------------------------------------------------------------
// Help

BOOL MAIWINHELP(UINT command, DWORD data) {
  char file[15] = "";
  LoadString(MaiInstance(), IDS_HELPFILE, file, sizeof file);
  return WinHelp(OedFrameWindow(), file, command, data);
}

// Forms, tables and dialogs get the request themselves; for another window it goes to the parent,
// if there is one. The original window travels in wParam, so the receiver still knows where F1 was
// pressed.
void MaiPostHelpRequest(HWND hwnd) {
  if (!hwnd) return;
  WORD type = WobGetObjType(hwnd);
  HWND target = hwnd;
  if (type != kObjForm && type != kObjTable && type != kObjDialog && GetParent(hwnd))
    target = GetParent(hwnd);
  if (WobIsUserMode() && WobIsEngineWindow(target)) {
    PostMessage(target, kKomHelp, hwnd, 0);
  } else {
    MAIWINHELPPROC proc = &MAIWINHELP;
    PostMessage(target, kMaiHelpMessage, hwnd, (LPARAM)proc);
  }
}

// Catches F1 inside dialog boxes and posts the same request as MaiProcessMessage does. Other
// messages go on to the next filter in the chain.
LRESULT MAIMESSAGEFILTER(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = (MSG*)lParam;
  if (code == MSGF_DIALOGBOX && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    MaiPostHelpRequest(msg->hwnd);
    return 0;
  }
  return DefHookProc(code, wParam, lParam, &g_nextFilter);
}

// ---------------------------------------------------------------------------------------------
// The per-message routine

int MaiFrameAccelFor(HWND hwnd) {
  HWND frame = OedFrameWindow();
  HWND editor = OedEditControl();
  if (!hwnd || !frame) return 0;
  // The editor is tested first, because a window inside it may be inside the frame too and would
  // then get table 1.
  if (IsInside(hwnd, editor)) return 2;
  if (IsInside(hwnd, frame)) return 1;
  return 0;
}

// Offers the message to one handler after another; the first that takes it ends the routine with
// 1. The order therefore decides who wins when two want the same key. What nobody takes is
// translated and dispatched.
LRESULT MaiProcessMessage(MSG* msg) {
  HWND hwnd = msg->hwnd;
  bool userMode = WobIsUserMode();
  // 1. Thread messages other than timers go to the application's own actions.
  if (!hwnd && msg->message != WM_TIMER) {
    WobSendAppMessage(0, msg->message, msg->wParam, msg->lParam);
    return 1;
  }
  // 2. The running application's accelerators and menu mnemonics.
  if (userMode && hwnd) {
    // Key-ups too: with Enter mapped to Tab, an Enter key-up becomes the Tab key-up that goes
    // with the Tab key-down.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYUP) &&
        MnuTranslateAccelerator(msg))
      return 1;
    if (msg->message == WM_SYSCHAR && MnuTranslateMnemonic(msg)) return 1;
  }
  // 3. The outline editor's hook at design time.
  if (!userMode && OedPreTranslateMessage(msg)) return 1;
  // 4. F1 asks for help; the modeless dialogs do not see it.
  bool f1 = msg->message == WM_KEYDOWN && msg->wParam == VK_F1;
  // The request is only posted, so the key itself still goes on to the accelerator tables and the
  // dispatch below.
  if (f1) MaiPostHelpRequest(hwnd);
  // 5. The modeless dialogs, in list order.
  if (!f1) {
    for (int i = 0; HWND box = MaiModelessAt(i); i++) {
      // A window destroyed but still listed is skipped, so that the dialogs after it get their
      // turn.
      if (!IsWindow(box)) continue;
      // The options box tries its own table before IsDialogMessage, which could otherwise claim
      // the same keys.
      if (!userMode && box == OedOptionsBox() && (hwnd == box || GetParent(hwnd) == box) &&
          TranslateWith(box, MaiAccelTable(3), msg))
        return 1;
      if (userMode && FedTranslateMnemonic(box, msg)) return 1;
      if (IsDialogMessage(box, msg)) return 1;
    }
  }
  HWND frame = OedFrameWindow();
  // 6. Messages without a window, and everything while there is no frame, are dispatched.
  if (hwnd && frame && frame != (HWND)0xFFFF) {
    // 7. The frame and the windows inside it.
    if (int which = MaiFrameAccelFor(hwnd)) {
      HWND client = OedMdiClient();
      if (IsInside(hwnd, client) && TranslateMDISysAccel(client, msg)) return 1;
      if (TranslateWith(frame, MaiAccelTable(which), msg)) return 1;
    } else if (!userMode) {
      // 8. Design windows.
      HWND active = GetActiveWindow();
      if (active && WobGetObjType(active) == kObjMdi) {
        HWND mdiClient = GetDlgItem(active, 0x7FF0);
        if (mdiClient && TranslateMDISysAccel(mdiClient, msg)) return 1;
      }
      HWND tools = OedToolsBox();
      if (tools && GetParent(hwnd) == tools) {
        if (TranslateWith(tools, MaiAccelTable(1), msg)) return 1;
      } else if (WobIsEngineWindow(hwnd) && IsTopLevelOrMdiChild(hwnd)) {
        // An MDI child's parent is the MDI client, so the window that receives the command is the
        // one above that. A top-level window receives it directly.
        HWND target = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(GetParent(hwnd))
                                                                  : hwnd;
        if (TranslateWith(target, MaiAccelTable(1), msg)) return 1;
      }
    }
  }
  // 9.
  TranslateMessage(msg);
  return DispatchMessage(msg);
}

void MaiInstallHelpFilter() {
  if (g_filterInstalled) return;
  g_filterInstance = MakeProcInstance(KrnProc(&MAIMESSAGEFILTER), MaiInstance());
  g_helpInstance = MakeProcInstance(KrnProc(&MAIWINHELP), MaiInstance());
  g_nextFilter = SetWindowsHook(WH_MSGFILTER, &MAIMESSAGEFILTER);
  g_filterInstalled = TRUE;
}

// Can be called repeatedly, or without an installed filter, since each handle is tested and then
// cleared. The hook is removed before its procedure instance is freed.
void MaiRemoveHelpFilter() {
  if (g_filterInstalled) UnhookWindowsHook(WH_MSGFILTER, &MAIMESSAGEFILTER);
  g_filterInstalled = FALSE;
  g_nextFilter = nullptr;
  if (g_filterInstance) FreeProcInstance(g_filterInstance);
  if (g_helpInstance) FreeProcInstance(g_helpInstance);
  g_filterInstance = g_helpInstance = nullptr;
}

void MaiRunMessageLoop() {
  MaiInstallHelpFilter();
  MSG msg;
  for (;;) {
    if (!GetMessage(&msg, 0, 0, 0)) break;
    // The guard is inside the catch: a fault ends the handling of this one message, while a Throw
    // to the recovery point ends the loop. User mode is checked in both cases before the loop is
    // left.
    int thrown = MaiCatch([&] { MaiRunGuarded([&] { MaiProcessMessage(&msg); }); });
    MaiEndUserModeIfDone();
    if (thrown) break;
  }
}

BOOL MaiWaitMessage(int wait) {
  MSG msg;
  if (!wait) return PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
  while (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) WaitMessage();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Windows of the instance

namespace {
// Collects the handles first, so that callers can act on windows without disturbing the
// enumeration. A window may be gone by the time its turn comes, so callers that need a live one
// test it again.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> list;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        ((std::vector<HWND>*)p)->push_back(h);
        return TRUE;
      },
      (LPARAM)&list);
  return list;
}
void (*g_enumFn)(HWND);
}  // namespace

BOOL ENUMWINPROC(HWND hwnd, LPARAM) {
  if (WobIsEngineWindow(hwnd) && g_enumFn) g_enumFn(hwnd);
  return TRUE;
}

void MaiEnumEngineWindows(void (*fn)(HWND)) {
  // Saving the previous callback lets fn start an enumeration of its own.
  void (*prev)(HWND) = g_enumFn;
  g_enumFn = fn;
  for (HWND h : TopLevelWindows())
    if (IsWindow(h)) ENUMWINPROC(h, 0);
  g_enumFn = prev;
}

HCURSOR MaiBeginWait() { return SetCursor(LoadCursor(0, IDC_WAIT)); }

void MaiUpdateAllWindows() {
  for (HWND h : TopLevelWindows())
    if (IsWindow(h) && MaiIsOwnWindow(h)) UpdateWindow(h);
}

// With restore FALSE, disables the program's other enabled windows and returns their list; with
// restore TRUE, enables those in the list and frees it, so a list may be passed back only once.
// Windows already disabled are not recorded, which keeps nested calls from enabling them too
// early. A result of 0 means nothing was disabled and can be passed back as it is.
HLOCAL MaiDisableOtherWindows(HWND except, BOOL restore, HLOCAL list) {
  if (restore) {
    if (!list) return 0;
    if (WORD* w = (WORD*)LocalLock(list)) {
      // A full list has no closing zero: 100 bytes hold exactly 50 words, so the index limit is
      // needed as well.
      for (int i = 0; i < 50 && w[i]; i++)
        if (IsWindow(w[i])) EnableWindow(w[i], TRUE);
      LocalUnlock(list);
    }
    LocalFree(list);
    return 0;
  }
  HLOCAL block = MemLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 100);
  if (!block) return 0;
  WORD* w = (WORD*)LocalLock(block);
  int n = 0;
  for (HWND h : TopLevelWindows()) {
    if (n >= 50) break;
    // The debugger's windows stay usable whatever else is disabled.
    if (h == except || h == OedFrameWindow() || !IsWindowEnabled(h) || !MaiIsOwnWindow(h) ||
        DbgIsDebuggerWindow(h))
      continue;
    char cls[16];
    GetClassName(h, cls, sizeof cls);
    if (!lstrcmpi(cls, "COMBOLBOX")) continue;
    w[n++] = h;
    EnableWindow(h, FALSE);
  }
  LocalUnlock(block);
  return block;
}

// Returns the dialog's result, or that of the error box when the dialog could not be made. The
// owner is left out of the disabling here, since DialogBox handles its owner itself.
int MaiDialogBox(LPCSTR lpTemplate, HWND owner, DLGPROC dialogProc) {
  FARPROC instance = MakeProcInstance(KrnProc(dialogProc), MaiInstance());
  if (!instance) return MsgErrorBox(owner, IDS_NORESDIALOG);
  HLOCAL disabled = MaiDisableOtherWindows(owner, FALSE, 0);
  int result = DialogBox(MaiInstance(), lpTemplate, owner,
                         KrnProcAs<BOOL(HWND, UINT, WPARAM, LPARAM)>(instance));
  if (result == -1) result = MsgErrorBox(owner, IDS_NORESDIALOG);
  FreeProcInstance(instance);
  MaiDisableOtherWindows(0, TRUE, disabled);
  MaiUpdateAllWindows();
  // The dialog may have led to the owner's destruction, so it is tested again before it gets the
  // focus.
  if (WobIsUserMode() && owner && IsWindow(owner)) SetFocus(owner);
  return result;
}

// On success the block is handed over still locked: the caller unlocks and frees it. On failure
// the results stay zero and nothing is left allocated. A short read counts as failure.
BOOL MaiLoadCustomResource(LPCSTR name, LPCSTR type, HGLOBAL* phMem, void** lpData,
                           DWORD* pSize) {
  if (phMem) *phMem = 0;
  if (lpData) *lpData = nullptr;
  if (pSize) *pSize = 0;
  HRSRC res = FindResource(MaiInstance(), name, type);
  if (!res) return FALSE;
  DWORD size = SizeofResource(MaiInstance(), res);
  if (!size) return FALSE;
  HGLOBAL mem = MemGlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, size);
  if (!mem) return FALSE;
  void* data = GlobalLock(mem);
  int file = data ? AccessResource(MaiInstance(), res) : HFILE_ERROR;
  bool ok = file != HFILE_ERROR && _lread(file, data, (UINT)size) == (UINT)size;
  if (file != HFILE_ERROR) _lclose(file);
  if (!ok) {
    if (data) GlobalUnlock(mem);
    GlobalFree(mem);
    return FALSE;
  }
  if (phMem) *phMem = mem;
  if (lpData) *lpData = data;
  if (pSize) *pSize = size;
  return TRUE;
}

BOOL MaiRunAndWait(LPCSTR cmdLine, UINT nCmdShow, int* pExitCode) {
  HLOCAL disabled = MaiDisableOtherWindows(0, FALSE, 0);
  HWND frame = OedFrameWindow();
  // MaiDisableOtherWindows leaves the frame out, so it is handled here, and enabled again only if
  // it was enabled before.
  BOOL frameWasEnabled = frame && IsWindowEnabled(frame);
  if (frameWasEnabled) EnableWindow(frame, FALSE);
  BOOL ran = FdxRunAndWait(cmdLine, nCmdShow, pExitCode);
  if (frameWasEnabled && IsWindow(frame)) EnableWindow(frame, TRUE);
  MaiDisableOtherWindows(0, TRUE, disabled);
  return ran;
}
