// User mode and the delivery of application messages (see usermode.h).
#include "runtime/usermode.h"

#include <cstring>

#include "compiler/clsmodel.h"
#include "compiler/datatypes.h"
#include "compiler/driver.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/format.h"
#include "runtime/array.h"
#include "runtime/strheap.h"
#include "runtime/winctl.h"
#include "shell/msgbox.h"
#include "shell/print.h"

namespace {

const RunUserModeHooks* g_hooks = nullptr;
HGLOBAL g_globalHandle = 0;
BYTE* g_global = nullptr;
std::vector<std::string> g_args;

// The offsets of the system variables in the global block; -1 when not bound.
struct MessageVariables {
  int hWndForm = -1, hWndMDI = -1, hWndItem = -1, wParam = -1, lParam = -1;
};
MessageVariables g_vars;

enum : UINT {
  WM_CREATE_ = 1, WM_ACTIVATE_ = 6, WM_SETFOCUS_ = 7, WM_KILLFOCUS_ = 8, WM_ACTIVATEAPP_ = 0x1C,
  WM_SETCURSOR_ = 0x20, WM_NCCREATE_ = 0x81, WM_NCHITTEST_ = 0x84, WM_INITDIALOG_ = 0x110,
  WM_MDIACTIVATE_ = 0x222,
};

HITEM App() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }
HITEM Globals() { return OutlFindChild(App(), ITYP_Globals, FALSE); }

BOOL CreateFromHook(BYTE* block, const BYTE* descriptor) { return RunCreateEmptyVariable(block, descriptor, 0); }
void ReleaseFromHook(BYTE* block, const BYTE* descriptor) { RunReleaseVariable(block, descriptor, 0); }
const ClsVariableHooks kClassVariables = {CreateFromHook, ReleaseFromHook};

// A symbol of the global scope: its data class and offset; FALSE when there is none.
bool FindGlobal(const char* name, BYTE* cls, int* offset) {
  BYTE e[SYM_ENTRY_COPY] = {};
  if (!SymFindInScope(name, 0, e)) return false;
  *cls = e[entClass];
  *offset = (int)GetDword(e, entData);
  return true;
}

// Each argument from index 0 as a new string; with none, the null string at 0. The array made
// for the variable holds 41 elements: more arguments widen it rather than being refused.
void StoreArguments(WORD offset) {
  if (g_args.empty()) return ArrSetGlobalString(offset, 0, 0);
  for (size_t i = 0; i < g_args.size(); i++) {
    LONG length = (LONG)g_args[i].size() + 1;
    HSTRING h = HSCreate(length);
    if (!h || !HSAssign(h, g_args[i].c_str(), length)) {
      if (h) HSFree(h);
      RunReportError(RUNERR_NO_GLOBALS);
    }
    if (i == 41) ArrSetBounds(GetWord(g_global + offset, 0), 0, (LONG)g_args.size() - 1);
    ArrSetGlobalString(offset, (LONG)i, h);
  }
}

}  // namespace

void RunSetUserModeHooks(const RunUserModeHooks* hooks) { g_hooks = hooks; }
BYTE* RunGlobalBlock() { return g_global; }
void RunSetAppArguments(const std::vector<std::string>& args) { g_args = args; }

// ---- variables ----------------------------------------------------------------------------------

BOOL RunCreateEmptyVariable(BYTE* block, const BYTE* d, WORD base) {
  BYTE* slot = block + base + GetWord(d, 0);
  if (d[5]) {
    // Descriptor: element size at 3, class item at 6, lower and upper bounds at 10 and 14.
    HARRAY h = ArrCreate(GetWord(d, 3), (LONG)GetDword(d, 10), (LONG)GetDword(d, 14), d[2], GetDword(d, 6));
    SetWord(slot, 0, (WORD)h);
    return h != 0;
  }
  switch (d[2]) {
    case RDC_STRING: SetDword(slot, 0, 0); break;
    case RDC_HANDLE: SetWord(slot, 0, 0); break;
    // A Number starts as the Number 0 (a zero-filled value would be null); a Date/Time as null.
    case RDC_NUMBER: NumFromLong(slot, 0); break;
    case RDC_DATETIME: memset(slot, 0, NUM_SIZE); break;
    default: break;
  }
  return TRUE;
}

void RunReleaseVariable(BYTE* block, const BYTE* d, WORD base) {
  BYTE* slot = block + base + GetWord(d, 0);
  if (d[5]) {
if (GetWord(slot, 0)) ArrFree((HARRAY)GetWord(slot, 0));
    SetWord(slot, 0, 0);
    return;
  }
  if (d[2] == RDC_STRING) {
    HSTRING h = GetDword(slot, 0);
    SetDword(slot, 0, 0);
    if (h) HSRelease(h);
  }
}

BOOL RunInitVariableItem(BYTE* block, WORD base, HITEM var) {
  BYTE d[18];
  WORD length = 0;
  if (!CmpTypeDataClass(OutlItemType(var), nullptr) && OutlItemType(var) != ITYP_ClsObjFunction) return TRUE;
  if (!CmpDescribeVariable(var, base, d, &length)) return FALSE;
  if (d[2] == RDC_OBJECT && !d[5]) {
    ClsSetVariableHooks(&kClassVariables);
    return ClsInitObjectInstanceVars(var, base, block);
  }
  return RunCreateEmptyVariable(block, d, 0);
}

void RunReleaseVariableItem(BYTE* block, WORD base, HITEM var) {
  BYTE d[18];
  WORD length = 0;
  if (!CmpTypeDataClass(OutlItemType(var), nullptr) && OutlItemType(var) != ITYP_ClsObjFunction) return;
  if (!CmpDescribeVariable(var, base, d, &length)) return;
  if (d[2] == RDC_OBJECT && !d[5]) {
    ClsSetVariableHooks(&kClassVariables);
    ClsFreeObjectInstanceVars(var, base, block);
    return;
  }
  RunReleaseVariable(block, d, 0);
}

BOOL RunCreateWindowVariables(HITEM window, BYTE* block) {
  HITEM vars = OutlFindChild(window, ITYP_FormVariables, FALSE);
  for (HITEM v = vars ? OutlGetFirstChild(vars) : 0; v; v = OutlGetNextSibling(v))
    if (!RunInitVariableItem(block, 0, v)) return FALSE;
  ClsSetVariableHooks(&kClassVariables);
  return ClsInitWindowInstanceVars(window, block);
}

void RunReleaseWindowVariables(HITEM window, BYTE* block) {
  HITEM vars = OutlFindChild(window, ITYP_FormVariables, FALSE);
  for (HITEM v = vars ? OutlGetFirstChild(vars) : 0; v; v = OutlGetNextSibling(v)) RunReleaseVariableItem(block, 0, v);
  ClsSetVariableHooks(&kClassVariables);
  ClsFreeWindowInstanceVars(window, block);
}

// Runs a stored initialisation list over the global block; a list that runs past its end or past
// the block is a damaged outline and stops with FALSE.
BOOL RunInitVariableTable(HITEM item) {
  BYTE b[2] = {};
  WORD entry = item && AttrGet(item, ATAG_RESOURCE, b, 2) ? GetWord(b, 0) : 0;
  if (!entry || !g_global) return TRUE;
  DWORD size = 0;
  BYTE* data = ResGetData(DocGetCurrent(), entry, &size);
  if (!data) return FALSE;
  BOOL ok = TRUE;
  DWORD blockSize = AttrGetVarOffset(item);
  if (size >= 2) {
    WORD count = GetWord(data, 0);
    DWORD at = 2;
    for (WORD i = 0; i < count && ok; i++) {
      if (at + 10 > size) {
        ok = FALSE;
        break;
      }
      DWORD length = 10 + 8 * (data[at + 5] ? 1 : 0);
      if (at + length > size || GetWord(data, at) + (DWORD)NUM_SIZE > blockSize) ok = FALSE;
      else ok = RunCreateEmptyVariable(g_global, data + at, 0);
      at += length;
    }
  }
  MemFreeHeadered(data);
  return ok;
}

BOOL RunCreateGlobals() {
  HITEM vars = OutlFindChild(Globals(), ITYP_Variables, FALSE);
  RunResetControl();
  if (!vars) return TRUE;
  RunFreeGlobals();
  // Room for the widest value behind the last variable.
  DWORD size = (DWORD)AttrGetVarOffset(vars) + NUM_SIZE;
  g_globalHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  g_global = g_globalHandle ? (BYTE*)GlobalLock(g_globalHandle) : nullptr;
  if (!g_global) {
    if (g_globalHandle) GlobalFree(g_globalHandle);
    g_globalHandle = 0;
    MsgBoxId(0, RUNERR_NO_GLOBALS, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  RunRegs().global = g_global;
  // The compile's stored initialisation list describes every variable; without one (an outline
  // compiled before lists were stored) the variables are walked. Never both: an array made twice
  // would leave the first one behind.
  BYTE b[2] = {};
  if (AttrGet(vars, ATAG_RESOURCE, b, 2) && GetWord(b, 0)) return RunInitVariableTable(vars);
  for (HITEM v = OutlGetFirstChild(vars); v; v = OutlGetNextSibling(v))
    if (!RunInitVariableItem(g_global, 0, v)) return FALSE;
  return TRUE;
}

void RunFreeGlobals() {
  if (!g_global) return;
  HITEM vars = OutlFindChild(Globals(), ITYP_Variables, FALSE);
  for (HITEM v = vars ? OutlGetFirstChild(vars) : 0; v; v = OutlGetNextSibling(v))
    RunReleaseVariableItem(g_global, 0, v);
  // Strings stored in system variables (strArgArray's elements aside) go with the block.
  GlobalUnlock(g_globalHandle);
  GlobalFree(g_globalHandle);
  g_globalHandle = 0;
  g_global = nullptr;
  RunRegs().global = nullptr;
}

// ---- external libraries ---------------------------------------------------------------------------

BOOL RunLoadExternalLibraries(BOOL load, HITEM stop) {
  HITEM list = OutlFindChild(Globals(), ITYP_ExtFunctions, FALSE);
  for (HITEM lib = OutlGetFirstChild(list); lib && lib != stop; lib = OutlGetNextSibling(lib)) {
    char name[81] = "";
    AttrCopyValueText(lib, OutlItemType(lib), name, sizeof name);
    bool kernel = lstrcmpi(name, "kernel.exe") == 0;
    if (!load) {
      BYTE b[2] = {};
      HMODULE module = AttrGet(lib, ATAG_HWND, b, 2) ? (HMODULE)GetWord(b, 0) : 0;
      if (module && !kernel) FreeLibrary(module);
      SetWord(b, 0, 0);
      AttrSet(lib, ATAG_HWND, b, 2);
      continue;
    }
    HMODULE module = 0;
    if (name[0]) module = kernel ? GetModuleHandle("KERNEL") : LoadLibrary(name);
    if ((UINT)module < 32) {
      RunLoadExternalLibraries(FALSE, lib);
      CmpReportErrorStr(lib, 0, RUNERR_NO_LIBRARY, name);
      return FALSE;
    }
    BYTE b[2];
    SetWord(b, 0, (WORD)module);
    if (!AttrSet(lib, ATAG_HWND, b, 2)) {
      if (!kernel) FreeLibrary(module);
      RunLoadExternalLibraries(FALSE, lib);
      return FALSE;
    }
  }
  return TRUE;
}

// ---- the system variables -------------------------------------------------------------------------

BOOL RunBindMessageVariables() {
  g_vars = MessageVariables{};
  MessageVariables v;
  BYTE c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
  bool windows = FindGlobal("hWndForm", &c1, &v.hWndForm) && FindGlobal("hWndMDI", &c2, &v.hWndMDI) &&
                 FindGlobal("hWndItem", &c3, &v.hWndItem);
  if (!windows || c1 != RDC_HANDLE || c2 != RDC_HANDLE || c3 != RDC_HANDLE) {
    MsgBoxId(0, RUNERR_WINDOW_VARS, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  bool numbers = FindGlobal("wParam", &c4, &v.wParam) && FindGlobal("lParam", &c5, &v.lParam);
  if (!numbers || c4 != RDC_NUMBER || c5 != RDC_NUMBER) {
    MsgBoxId(0, RUNERR_PARAM_VARS, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  g_vars = v;
  return TRUE;
}

void RunSetMessageVariables() {
  if (!g_global || g_vars.hWndForm < 0) return;
  const RunRegisters& r = RunRegs();
  const RunMessageRegisters& m = RunMsgRegs();
  SetWord(g_global, (WORD)g_vars.hWndForm, (WORD)r.hWndForm);
  SetWord(g_global, (WORD)g_vars.hWndMDI, (WORD)r.hWndMDI);
  SetWord(g_global, (WORD)g_vars.hWndItem, (WORD)m.hWndItem);
  NumFromLong(g_global + g_vars.wParam, (LONG)m.wParam);
  NumFromLong(g_global + g_vars.lParam, m.lParam);
}

BYTE* RunGlobalVariableSlot(const char* name, BYTE* cls, BOOL* array) {
  BYTE e[SYM_ENTRY_COPY] = {};
  if (!g_global || !SymFindInScope(name, 0, e)) return nullptr;
  // Built-in names, system constants and constants have no slot; nor have names whose declaring
  // item holds no value of its own (functions and the like).
  if (GetWord(e, entFlags) & (SYMF_BUILTIN | SYMF_SYSCONST | SYMF_CONSTANT)) return nullptr;
  if (e[entClass] == RDC_NONE || CmpTypeDataClass(GetWord(e, entType), nullptr) == RDC_NONE) return nullptr;
  if (cls) *cls = e[entClass];
  if (array) *array = (GetWord(e, entFlags) & SYMF_ARRAY) != 0;
  return g_global + GetDword(e, entData);
}

BOOL RunReadVariableByName(const char* name, char* buffer, int size, int* integer) {
  BYTE cls = 0;
  int offset = -1;
  if (!g_global || !FindGlobal(name, &cls, &offset) || offset < 0) return FALSE;
  const BYTE* at = g_global + offset;
  switch (cls) {
    case RDC_STRING: {
      if (!buffer || size < 1) return FALSE;
      HSTRING h = GetDword(at, 0);
      LONG length = 0;
      const char* text = HSLock(h, &length);
      if (!text) return FALSE;
      lstrcpyn(buffer, text, size);
      HSUnlock(h);
      return TRUE;
    }
    case RDC_NUMBER:
      if (integer) *integer = (SHORT)NumToLong(at);
      return TRUE;
    case RDC_DATETIME:
      if (!buffer || size < NUM_SIZE) return FALSE;
      memcpy(buffer, at, NUM_SIZE);
      return TRUE;
    case RDC_HANDLE: return TRUE;
    default: return FALSE;
  }
}

// ---- the run ------------------------------------------------------------------------------------

BOOL RunBeginRun(BOOL) {
  // Names looked up by text (KorCreateWindowFromStr) are seen from the statement being executed.
  SymSetRunHooks(RunStatementItem);
  RunSetHalted(FALSE);
  RunClearQuit();
  RunDropCodeCache();
  WobResetPrintParms();   // every run prints with the default print parameters
  // The run's strings start afresh from the outline's constants; constants that a compile left
  // outside the outline's heaps (no heap hand-over installed) stay where they are.
  if (HSIsCompiled() && !HSStartRunHeaps()) return FALSE;
  if (!RunCreateGlobals()) {
    RunFreeGlobals();
    return FALSE;
  }
  // The offsets are bound every run: the symbol table may have been rebuilt by a compile.
  if (!RunBindMessageVariables() || !RunLoadExternalLibraries(TRUE, 0)) {
    RunFreeGlobals();
    return FALSE;
  }
  KorYieldEnable(TRUE);
  RunSetYieldWindow(0);
  RunStartUserMode();
  return TRUE;
}

namespace {
void (*g_waitCursorOff)() = nullptr;
}  // namespace

void RunSetWaitCursorOffHook(void (*off)()) { g_waitCursorOff = off; }

void RunStartUserMode() {
  RunSetUserMode(TRUE);
  int userFormats = 0;
  for (HITEM f = OutlGetFirstChild(OutlFindChild(Globals(), ITYP_Formats, FALSE)); f; f = OutlGetNextSibling(f))
    userFormats++;
  FmtPoolInit(userFormats);
  FmtSetKeepMask(FALSE);
  BYTE cls = 0;
  int offset = -1;
  if (g_global && FindGlobal("nArgCount", &cls, &offset) && cls == RDC_NUMBER)
    NumFromLong(g_global + offset, (LONG)g_args.size());
  if (g_global && FindGlobal("strArgArray", &cls, &offset) && cls == RDC_STRING)
    RunCatch([offset] { StoreArguments((WORD)offset); });
  if (g_waitCursorOff) g_waitCursorOff();
  LONG result = 0;
  RunDispatchAppMessage(&result, 0, KOM_AppStartup, 0, 0);
  if (RunQuitRequested()) return;
  HITEM app = App();
  for (HITEM w = OutlGetFirstChild(app); w && !RunQuitRequested(); w = OutlGetNextSibling(w)) {
    WORD t = OutlItemType(w);
    if (t != ITYP_FormWindow && t != ITYP_TableWindow && t != ITYP_MDIWindow && t != ITYP_LumoraTableWindow) continue;
    if (AttrGetChoiceOrDefault(w, ITYP_AutoCreate) != 1) continue;
    if (OutlGetFirstChild(OutlFindChild(w, ITYP_WindowParameters, FALSE))) {
      RunSetStatementItem(w);
      RunCatch([] { RunReportError(RUNERR_AUTOWINDOW); });
      return;
    }
    if (g_hooks && g_hooks->createWindow) g_hooks->createWindow(w);
  }
}

int RunUserWindowCount() { return g_hooks && g_hooks->userWindowCount ? g_hooks->userWindowCount() : 0; }

void RunDestroyUserWindows() {
  // The guard is the outer teardown's again afterwards, also when the teardown is unwound.
  struct Guard {
    BOOL outer = RunIsModalTeardown();
    ~Guard() { RunSetModalTeardown(outer); }
  } guard;
  if (g_hooks && g_hooks->modalDialogOpen && g_hooks->modalDialogOpen()) RunSetModalTeardown(TRUE);
  if (g_hooks && g_hooks->destroyUserWindows) g_hooks->destroyUserWindows();
  RunDestroyDebugDialog();
}

namespace {
void (*g_sqlCloseAll)() = nullptr;
void (*g_fileCloseAll)() = nullptr;
}  // namespace

void RunSetSqlCloseHook(void (*closeAll)()) { g_sqlCloseAll = closeAll; }
void RunSetFileCloseHook(void (*closeAll)()) { g_fileCloseAll = closeAll; }

void RunEndUserMode() {
  KorYieldEnable(FALSE);
  if (!RunIsHalted()) {
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, KOM_AppExit, 0, 0);
  }
  if (g_sqlCloseAll) g_sqlCloseAll();
  if (g_fileCloseAll) g_fileCloseAll();
  RunLoadExternalLibraries(FALSE, 0);
  RunFreeGlobals();
  if (g_hooks && g_hooks->endOfRun) g_hooks->endOfRun();
  RunFreeAllArrays();   // arrays of windows and functions that nothing released
  RunSetUserMode(FALSE);
  FmtPoolFree();
  RunDropCodeCache();
  RunResetControl();
}

// ---- messages -------------------------------------------------------------------------------------

HITEM RunFindMessageAction(HITEM list, UINT message) {
  for (HITEM on = OutlGetFirstChild(list); on; on = OutlGetNextSibling(on)) {
    if (OutlItemType(on) != ITYP_OnMessage) continue;
    BYTE b[2];
    if (AttrGet(on, ATAG_INT, b, 2) && GetWord(b, 0) == (WORD)message) return on;
  }
  return 0;
}

namespace {
// The window's On item for the message: its item's own, else its class's (with the offset of
// the class's part).
HITEM WindowAction(HWND hwnd, HITEM windowItem, UINT message, WORD* classOffset) {
  HITEM action = windowItem ? RunFindMessageAction(OutlFindChild(windowItem, ITYP_OnActions, FALSE), message) : 0;
  if (!action && !ClsFindClassMessage(hwnd, (WORD)message, &action, classOffset)) action = 0;
  return action;
}
}  // namespace

BOOL RunWindowHasMessageAction(HWND hwnd, UINT message) {
  WORD offset = 0;
  return hwnd && WindowAction(hwnd, RunWindowItem(hwnd), message, &offset) != 0;
}

LONG RunMessageResult() {
  const BYTE* slot = RunReturnSlot(RunNestingLevel());
  return slot ? NumToLong(slot) : RUN_NOT_HANDLED;
}

BOOL RunSendAppMessage(HITEM action, UINT message, LONG* result) {
  RunRaiseLevel();
  BYTE* slot = RunRegs().returnSlot;
  NumFromLong(slot, RUN_NOT_HANDLED);
  BOOL noYield = false;
  switch (message) {
    case WM_CREATE_: case WM_ACTIVATE_: case WM_SETFOCUS_: case WM_KILLFOCUS_: case WM_ACTIVATEAPP_:
    case WM_SETCURSOR_: case WM_NCCREATE_: case WM_NCHITTEST_: case WM_INITDIALOG_: case WM_MDIACTIVATE_:
    case KOM_SetFocus: case KOM_KillFocus:
      noYield = true;
      break;
    default: break;
  }
  BOOL yield = RunYieldEnabled();
  if (noYield) KorYieldEnable(FALSE);
  WORD returned = 0;
  int code = RunCatch([&] {
    returned = RunExecChildren(action);
    *result = NumToLong(slot);
  });
  if (noYield) KorYieldEnable(yield);
  RunLowerLevel();
  if (code) RunThrow(code);
  return returned ? TRUE : FALSE;
}

namespace {

const RunRoutingHooks* g_routing = nullptr;
enum : WORD { kColumnObject = 13 };
enum : UINT { kObjectVerbs = 0x7000, kPopupCommands = 0x7100, kPopupCommandsEnd = 0x7400, kSystemCommands = 0xF000 };

bool IsMdi(HWND window) { return window && OutlItemType(RunWindowItem(window)) == ITYP_MDIWindow; }
HWND MdiAncestor(HWND window) {
  for (HWND p = window ? GetParent(window) : 0; p; p = GetParent(p))
    if (IsMdi(p)) return p;
  return 0;
}
// The form of a control: its parent, or, for a control on a tool bar, the tool bar's form (the
// client pane of an accessory frame); the tool bar keeps no variables of its own.
HWND FormOfControl(HWND control) {
  HWND parent = GetParent(control);
  return RunObjType(parent) == RUN_OBJ_TOOLBAR ? RunParentWindow(control, FALSE) : parent;
}
BYTE* VariablesOf(HWND window) {
  return window && g_hooks && g_hooks->windowVariables ? g_hooks->windowVariables(window) : nullptr;
}

// The registers of code that runs for a window (0: the application), the caller having pushed a
// context frame: a control's form is its parent; an MDI window's form is its active child; the
// object data is the form's, the MDI window's without one, moved to the window's class part
// (and that of the class whose message table gave the action, by classOffset). A column that
// has no item of its own stays the item window of its table's code.
void EnterWindowContext(HWND hwnd, HITEM windowItem, WPARAM wParam, LPARAM lParam, HWND column = 0,
                        WORD classOffset = 0) {
  RunRegisters& r = RunRegs();
  RunMessageRegisters& m = RunMsgRegs();
  r.hWndForm = hwnd;
  m.hWndItem = column ? column : hwnd;
  m.windowItem = windowItem;
  r.hWndMDI = 0;
  if (hwnd) {
    if (IsMdi(hwnd)) {
      r.hWndMDI = hwnd;
    } else {
      if (!RunIsFormLike(windowItem)) r.hWndForm = FormOfControl(hwnd);
      r.hWndMDI = IsMdi(r.hWndForm) ? r.hWndForm : MdiAncestor(r.hWndForm);
    }
    if (r.hWndMDI && r.hWndMDI == r.hWndForm)
      r.hWndForm = g_routing && g_routing->activeMdiChild ? g_routing->activeMdiChild(r.hWndMDI) : 0;
  }
  r.form = VariablesOf(r.hWndForm);
  r.object = r.form ? r.form : VariablesOf(r.hWndMDI);
  m.outer = r.object;
  if (r.object && windowItem) {
    if (HITEM cls = RunWindowItemClass(windowItem)) r.object += ClsItemClassOffset(windowItem, cls);
    r.object += classOffset;
  }
  r.sqlContext = windowItem;
  m.wParam = (WORD)wParam;
  m.lParam = (LONG)lParam;
  RunSetMessageVariables();
}

// A menu command (a menu or an accelerator, not a control) or a system command below the
// system's own: the Menu Item it names, with whether it came from an accelerator.
HITEM MenuCommandItem(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* accelerator) {
  *accelerator = FALSE;
  if (wParam >= kSystemCommands || !g_routing) return 0;
  if (!(message == WM_COMMAND && LOWORD(lParam) == 0) && message != WM_SYSCOMMAND) return 0;
  UINT id = (UINT)wParam;
  if (message == WM_COMMAND && id >= kObjectVerbs && id < kPopupCommands) return 0;   // an object's verb
  *accelerator = message == WM_COMMAND && HIWORD(lParam) == 1;
  if (message == WM_COMMAND && id >= kPopupCommands && id < kPopupCommandsEnd)
    return g_routing->popupCommandItem ? g_routing->popupCommandItem(id) : 0;
  return g_routing->menuCommandItem ? g_routing->menuCommandItem(hwnd, id) : 0;
}

}  // namespace

void RunSetRoutingHooks(const RunRoutingHooks* hooks) { g_routing = hooks; }

int RunEvalWindowCondition(HWND hwnd, HITEM condition) {
  // An empty condition leaves the entry's default state.
  if (!RunIsUserMode() || RunIsHalted() || !RunItemHasCode(condition) || !App()) return -1;
  HITEM windowItem = hwnd && g_hooks && g_hooks->windowItem ? g_hooks->windowItem(hwnd) : 0;
  WORD truth = 0;
  BOOL pushed = FALSE;
  // A run-time error is reported as any other; the entry then keeps its default state.
  int code = RunCatch([&] {
    RunPushContext();
    pushed = TRUE;
    EnterWindowContext(hwnd, windowItem, 0, 0);
    truth = RunEvalItemExpression(condition, TRUE);
  });
  if (pushed) RunPopContext();
  RunSetMessageVariables();
  if (code) return -1;
  return truth ? 1 : 0;
}

namespace {
struct Drop {
  HWND window = 0;
  HANDLE drop = 0;
};
Drop g_drop;
}  // namespace

HANDLE RunDropBeingHandled(HWND window) { return window && window == g_drop.window ? g_drop.drop : 0; }

BOOL RunDispatchAppMessage(LONG* result, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  *result = RUN_NOT_HANDLED;
  if (!App()) return FALSE;
  if (RunDebugFlags() & RUNDBG_TraceOn) RunDebugTraceMessage(hwnd, message, wParam, lParam);
  HITEM action = 0, windowItem = 0, menuItem = 0;
  HWND column = 0;
  WORD classOffset = 0;
  BOOL accelerator = FALSE;
  if (!hwnd) {
    action = RunFindMessageAction(OutlFindChild(Globals(), ITYP_AppActions, FALSE), message);
  } else {
    windowItem = RunWindowItem(hwnd);
    if (!windowItem && g_routing && g_routing->objectType && g_routing->objectType(hwnd) == kColumnObject) {
      // A column without an item of its own: only KOM_Validate, for its table window's code.
      if (message != KOM_Validate) return FALSE;
      column = hwnd;
      hwnd = GetParent(hwnd);
      windowItem = RunWindowItem(hwnd);
    }
    menuItem = MenuCommandItem(hwnd, message, wParam, lParam, &accelerator);
    action = OutlFindChild(menuItem, ITYP_MenuActions, FALSE);
    if (!action) {
      accelerator = FALSE;
      action = WindowAction(hwnd, windowItem, message, &classOffset);
    }
  }
  // A window's popup opening is set up even without an action.
  bool popupOpening = message == WM_INITMENUPOPUP && hwnd;
  if (!action && !popupOpening) {
    // A verb of the Object Menu that no action took goes to the focused picture's object.
    if (hwnd && message == WM_COMMAND && LOWORD(lParam) == 0 && wParam >= kObjectVerbs && wParam < kPopupCommands &&
        g_routing && g_routing->objectVerb)
      g_routing->objectVerb((UINT)wParam, kObjectVerbs);
    return FALSE;
  }
  RunPushContext();
  EnterWindowContext(hwnd, windowItem, wParam, lParam, column, classOffset);
  BOOL returned = FALSE;
  int code = 0;
  if (popupOpening) {
    // The run-time menus set the popup up; no action runs.
    if (g_routing && g_routing->initMenuPopup) g_routing->initMenuPopup(hwnd, wParam, lParam);
    *result = 0;
  } else {
    BOOL enabled = TRUE;
    if (accelerator) {
      // An accelerator runs its entry only when the entry is enabled (always without a
      // condition); an error in the condition is reported as any other and leaves it disabled.
      HITEM when = OutlFindChild(menuItem, ITYP_EnableWhen, TRUE);   // under the Menu Settings
      if (RunItemHasCode(when) && RunCatch([&] { enabled = RunEvalItemExpression(when, TRUE) != 0; }))
        enabled = FALSE;
      if (g_routing->acceleratorEnabled) g_routing->acceleratorEnabled(enabled);
    }
    if (enabled) {
      // While a window handles a drop, its drop handle can be read (the files and the point).
      Drop outer = g_drop;
      if (message == KOM_DropFiles && hwnd) g_drop = {hwnd, (HANDLE)wParam};
      // The debugger's own windows run without step breaks and animation.
      BOOL own = hwnd && RunIsDebuggerWindow(hwnd), wasOwn = (RunDebugFlags() & RUNDBG_OwnDialog) != 0;
      if (own) RunSetDebugFlags(RUNDBG_OwnDialog, TRUE);
      code = RunCatch([&] { returned = RunSendAppMessage(action, message, result); });
      if (own) RunSetDebugFlags(RUNDBG_OwnDialog, wasOwn);
      g_drop = outer;
      if (RunNestingLevel() == 0 && g_waitCursorOff) g_waitCursorOff();
    }
  }
  RunPopContext();
  RunSetMessageVariables();
  if (code) {
    // The action's window went while it yielded: the action has ended.
    if (code != RUN_WINDOW_GONE && RunInErrorFrame()) RunThrow(code);
    *result = 0;
    return FALSE;
  }
  return returned;
}

// ---- references through another window ------------------------------------------------------------

HITEM RunWindowItem(HWND window) { return g_hooks && g_hooks->windowItem ? g_hooks->windowItem(window) : 0; }
HITEM RunWindowItemClass(HITEM item) {
  HITEM cls = item ? ClsGetItemClass(item, FALSE) : 0;
  return cls || !item ? cls : ClsGetItemClass(item, TRUE);
}
BOOL RunIsFormLike(HITEM item) {
  WORD t = item ? OutlItemType(item) : 0;
  return t == ITYP_FormWindow || t == ITYP_TableWindow || t == ITYP_DialogBox || t == ITYP_LumoraTableWindow;
}

void RunResolveTemplateWindow(HWND window, int templateId) {
  if (!window) RunReportError(RUNERR_BAD_WINDOW);
  HWND parent = window;
  if (templateId == -1) {
    parent = FormOfControl(window);
  } else if (templateId) {
    HWND control = GetDlgItem(window, templateId);
    if (control) window = control;
  }
  if (!window || !parent) RunReportError(RUNERR_BAD_WINDOW);
  RunRegisters& r = RunRegs();
  RunMessageRegisters& m = RunMsgRegs();
  m.windowItem = RunWindowItem(window);
  m.outer = RunWindowVariables(parent);
  if (RunIsFormLike(m.windowItem)) {
    r.hWndForm = window;
    r.hWndMDI = MdiAncestor(window);
  } else if (IsMdi(window)) {
    // The active child is the MDI engine's to name; without one there is no form.
    r.hWndMDI = window;
    r.hWndForm = 0;
  } else {
    m.hWndItem = window;
    HITEM parentItem = RunWindowItem(parent);
    r.hWndForm = RunIsFormLike(parentItem) ? parent : 0;
    r.hWndMDI = IsMdi(parent) ? parent : MdiAncestor(parent);
  }
  r.form = r.hWndForm ? RunWindowVariables(r.hWndForm) : nullptr;
  RunSetMessageVariables();
}

BYTE* KorSendClassMessage(DWORD action, WORD offset, const BYTE* message, WORD wParam, LONG lParam, BYTE* result) {
  RunPushContext();
  RunRegisters& r = RunRegs();
  RunMessageRegisters& m = RunMsgRegs();
  m.wParam = wParam;
  m.lParam = lParam;
  LONG value = 0;
  int code = RunCatch([&] {
    if (!r.object) RunReportError(RUNERR_VARIABLE);
    r.object += offset;
    RunSetMessageVariables();
    RunSendAppMessage((HITEM)action, (UINT)NumToLong(message), &value);
  });
  RunPopContext();
  RunSetMessageVariables();
  if (code) RunThrow(code);
  NumFromLong(result, value);
  return result;
}

LONG RunAppMessageDispatcher(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LONG result = RUN_NOT_HANDLED;
  RunDispatchAppMessage(&result, hwnd, message, wParam, lParam);
  return result;
}
