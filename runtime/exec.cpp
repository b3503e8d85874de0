// The statement executor and the interpreter's control state (see exec.h).
#include "runtime/exec.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "compiler/binder.h"
#include "compiler/clsmodel.h"
#include "compiler/clsname.h"
#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/symtab.h"
#include "compiler/driver.h"
#include "compiler/emit.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/statement.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"

namespace {

// ---- flags and hooks ------------------------------------------------------------------------

BOOL g_halted = FALSE;
BOOL g_quit = FALSE;
BOOL g_modalTeardown = FALSE;
BOOL g_inhibit = FALSE;
BOOL g_userMode = FALSE;
const RunDebugHooks* g_debug = nullptr;
WORD g_debugFlags = 0;

// ---- yielding -------------------------------------------------------------------------------

BOOL g_yieldEnabled = FALSE;
BOOL g_yielding = FALSE;
BOOL g_noYield = FALSE;
WORD g_yieldCounter = 0;
void (*g_yieldPump)() = nullptr;
BOOL (*g_yieldIdle)() = nullptr;

// What the block loop tests before each statement, kept by every setter of the flags it is made
// of: the statements run the prepared way (no halt, no debugger flag for statements), and the
// yield counts (enabled, in user mode, no quit requested, not suppressed).
bool g_plain = true;
bool g_yieldLive = false;
void FlagsChanged() {
  g_plain = !g_halted && !(g_debugFlags & RUNDBG_StatementFlags);
  g_yieldLive = g_yieldEnabled && g_userMode && !g_quit && !g_noYield;
}

// ---- the statement register and the statement cache --------------------------------------------

HITEM g_statement = 0;

// What the executor reads of an item, read once per run: its type, code block and LONG attribute
// (a Break's target, a Case's value), and its neighbours in the tree as they are found.
struct Stmt {
  HITEM item = 0;
  WORD type = 0;
  bool admitted = false;   // a statement, a Case or a Default: the block loop runs it
  LONG longValue = 0;
  std::vector<BYTE> code;
  RunBlockCheck check;   // the code block's verification, made on its first evaluation
  Stmt* first = nullptr;
  Stmt* next = nullptr;
  Stmt* parent = nullptr;
  bool haveFirst = false, haveNext = false, haveParent = false;
  // The prepared form the block loop runs while no debugger flag is set (see Prepare): a Set or
  // a function call goes on at after; a While enters body when TRUE, else goes on at after. A
  // g_blockEnd there ends the block.
  BYTE prepared = 0;
  Stmt* after = nullptr;
  Stmt* body = nullptr;
};
std::unordered_map<HITEM, Stmt> g_stmts;

Stmt* StmtOf(HITEM item) {
  if (!item) return nullptr;
  auto found = g_stmts.find(item);
  if (found != g_stmts.end()) return &found->second;
  Stmt& st = g_stmts[item];
  st.item = item;
  st.type = OutlItemType(item);
  st.admitted = RunIsStatementType(st.type) || st.type == ITYP_JumpCase || st.type == ITYP_JumpDefault;
  BYTE b[4];
  if (AttrGet(item, ATAG_LONG, b, 4)) st.longValue = (LONG)GetDword(b, 0);
  WORD size = AttrGet(item, ATAG_INT, b, 2) ? GetWord(b, 0) : 0;
  if (size >= 7 && RunIsStatementType(st.type)) {
    st.code.resize(size);
    if (!AttrGet(item, ATAG_CODE, st.code.data(), size) || GetWord(st.code.data(), 3) > size) st.code.clear();
  }
  return &st;
}
Stmt* FirstOf(Stmt* s) {
  if (!s->haveFirst) {
    s->first = StmtOf(OutlGetFirstChild(s->item));
    s->haveFirst = true;
  }
  return s->first;
}
Stmt* NextOf(Stmt* s) {
  if (!s->haveNext) {
    s->next = StmtOf(OutlGetNextSibling(s->item));
    s->haveNext = true;
  }
  return s->next;
}
Stmt* ParentOf(Stmt* s) {
  if (!s->haveParent) {
    s->parent = StmtOf(OutlGetParent(s->item));
    s->haveParent = true;
  }
  return s->parent;
}

WORD Evaluate(Stmt* s, BOOL truth) {
  if (s->code.empty()) return truth ? 0 : 1;
  return RunEvalKeptExpression(s->code.data(), truth, &s->check);
}

// ---- the machine stack --------------------------------------------------------------------------

// The lowest address of the running thread's stack, read at the first check.
const char* g_stackLow = nullptr;
bool g_stackRead = false;
__attribute__((noinline)) void ReadStackLow() {
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  g_stackRead = true;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  g_stackLow = (const char*)addr;
}

// The reserve the check leaves: the frames of the executor, the evaluator and a built-in's work
// are far larger here than the 3000 bytes of a 16-bit stack, and sanitizers enlarge them again.
constexpr size_t kStackReserve = 256 * 1024;

__attribute__((noinline)) void StackOverflow() {
  RunRequestQuit();
  RunFatalError(RUNERR_STACK);
}

// Inlined into the block loop and the calls.
inline void CheckStack() {
  if (g_quit) return;
  if (!g_stackRead) ReadStackLow();
  char here = 0;
  if (!g_stackLow || (size_t)(&here - g_stackLow) >= kStackReserve) return;
  StackOverflow();
}

// ---- the context stack, levels and return slots ---------------------------------------------------

RunContextFrame g_frames[RUN_CONTEXT_FRAMES];
int g_contextDepth = 0;
int g_level = 0;
BYTE g_returnSlots[RUN_LEVELS][NUM_SIZE + 3];
RunMessageRegisters g_msg;

}  // namespace

// ---- flags ------------------------------------------------------------------------------------------

BOOL RunIsHalted() { return g_halted; }
void RunSetHalted(BOOL on) {
  g_halted = on;
  FlagsChanged();
}
BOOL RunQuitRequested() { return g_quit; }
void RunRequestQuit() {
  g_quit = TRUE;
  FlagsChanged();
}
void RunClearQuit() {
  g_quit = FALSE;
  FlagsChanged();
}
void KorQuit() {
  g_quit = TRUE;
  FlagsChanged();
  if (RunInErrorFrame() && !g_modalTeardown) RunThrow(-1);
}
void RunSetModalTeardown(BOOL on) { g_modalTeardown = on; }
BOOL RunIsModalTeardown() { return g_modalTeardown; }
void RunSetInhibitErrors(BOOL on) { g_inhibit = on; }
BOOL RunErrorsInhibited() { return g_inhibit; }
BOOL RunIsUserMode() { return g_userMode; }
void RunSetUserMode(BOOL on) {
  g_userMode = on;
  FlagsChanged();
}

void RunFatalError(UINT id) {
  MsgBoxId(0, id, MB_OK | MB_ICONEXCLAMATION);
  if (RunInErrorFrame()) RunThrow((int)id);
}

void RunSelectFailingStatement() {
  if (g_statement && g_debug && g_debug->selectStatement) g_debug->selectStatement(g_statement);
}

void RunSetDebugHooks(const RunDebugHooks* hooks) { g_debug = hooks; }
WORD RunDebugFlags() { return g_debugFlags; }
void RunDebugTraceMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_debug && g_debug->traceMessage) g_debug->traceMessage(hwnd, message, wParam, lParam);
}
BOOL RunIsDebuggerWindow(HWND hwnd) { return g_debug && g_debug->isDebuggerWindow && g_debug->isDebuggerWindow(hwnd); }
void RunDestroyDebugDialog() {
  if (g_debug && g_debug->destroyDebugDialog) g_debug->destroyDebugDialog();
}
void RunSetDebugFlags(WORD flags, BOOL on) {
  g_debugFlags = on ? (g_debugFlags | flags) : (g_debugFlags & ~flags);
  FlagsChanged();
}

namespace {
void ReportBox(UINT id) { MsgBoxId(0, id, MB_OK | MB_ICONEXCLAMATION); }
BOOL AskBox(UINT id) { return MsgBoxId(0, id, MB_YESNO | MB_ICONEXCLAMATION) == IDYES; }
const RunErrorHooks kStandardBoxes = {ReportBox, AskBox};
}  // namespace

const RunErrorHooks* RunStandardErrorHooks() { return &kStandardBoxes; }

// ---- yielding ---------------------------------------------------------------------------------------

void KorYieldEnable(BOOL on) {
  g_yieldEnabled = on;
  FlagsChanged();
}
BOOL RunYieldEnabled() { return g_yieldEnabled; }
BOOL RunIsYielding() { return g_yielding; }
WORD RunYieldCounter() { return g_yieldCounter; }
void RunSetYieldPump(void (*pump)(), BOOL (*idle)()) {
  g_yieldPump = pump;
  g_yieldIdle = pump ? idle : nullptr;
}
void RunSetNoYield(BOOL on) {
  g_noYield = on;
  FlagsChanged();
}

namespace {
LONG g_yieldWindow = 0;
}  // namespace
void RunSetYieldWindow(LONG window) { g_yieldWindow = window; }
LONG RunYieldWindow() { return g_yieldWindow; }
BOOL RunYieldFilter(HWND* filter) {
  *filter = 0;
  if (g_yieldWindow == -1) return FALSE;
  if (g_yieldWindow == 0) return TRUE;
  *filter = (HWND)(WORD)g_yieldWindow;
  return IsWindow(*filter);
}

void RunPumpThrough(LRESULT (*process)(MSG* msg)) {
  MSG msg;
  HWND filter = 0;
  if (!RunYieldFilter(&filter)) return;
  while (PeekMessage(&msg, filter, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);
      RunRequestQuit();
      break;
    }
    process(&msg);
  }
}

namespace {
// The messages let through at the end of an interval.
__attribute__((noinline)) void LetMessagesThrough() {
  g_yielding = TRUE;
  // The windows of the interrupted code: another action let through may destroy them.
  HWND form = RunRegs().hWndForm, item = RunMsgRegs().hWndItem;
  bool formLive = form && IsWindow(form), itemLive = item && IsWindow(item);
  if (g_yieldPump) {
    int code = RunCatch([] { g_yieldPump(); });
    if (code) {
      g_yielding = FALSE;
      RunThrow(code);
    }
  }
  g_yielding = FALSE;
  // A quit requested, or the end of user mode, while messages went through abandons the code.
  if (g_quit || !g_userMode) KorQuit();
  // So does the end of its window meanwhile: the rest of the action would reach a window that is
  // gone and the variables freed with it.
  if ((formLive && !IsWindow(form)) || (itemLive && !IsWindow(item))) RunThrow(RUN_WINDOW_GONE);
}

// The end of an interval. With nothing to let through, nothing can change the flags or the
// windows that the pump's way out tests either.
__attribute__((noinline)) void YieldNow() {
  g_yieldCounter = 0;
  if (g_yieldIdle && g_yieldIdle()) return;
  LetMessagesThrough();
}

// DbgYield's count, inlined into the executor's statement paths.
inline void YieldTick() {
  if (!g_userMode || g_quit || g_noYield) return;
  WORD interval = (g_debugFlags & RUNDBG_SlowAnimate) ? 1 : 16;
  if (++g_yieldCounter > interval) YieldNow();
}

// The count on the prepared path, where no debugger flag is set: YieldTick with its interval 16.
// Between two counts the counter never passes 16 (a count past its interval, 16 or 1, resets
// it), so adding the live flag and one compare count as the test of the flag did. TRUE when the
// interval ended.
inline bool PlainTick() {
  g_yieldCounter = (WORD)(g_yieldCounter + g_yieldLive);
  if (g_yieldCounter <= 16) return false;
  YieldNow();
  return true;
}
}  // namespace

int DbgYield() {
  YieldTick();
  return 1;
}

// ---- the executor -------------------------------------------------------------------------------

namespace {
void DropCallees();
}  // namespace

HITEM RunStatementItem() { return g_statement; }
void RunSetStatementItem(HITEM item) { g_statement = item; }
void RunDropCodeCache() {
  g_stmts.clear();
  DropCallees();
}

namespace {

// The step behind x: its next sibling, or out of the enclosing items (a loop runs again, a Case
// falls through into the next Case or Default, the end of the last leaves the Select Case).
bool SequentialStep(Stmt* x, Stmt** next) {
  for (;;) {
    if (Stmt* s = NextOf(x)) {
      *next = s;
      return true;
    }
    x = ParentOf(x);
    if (!x || !x->admitted) return false;
    if (x->type == ITYP_LoopStmt || x->type == ITYP_WhileStmt) {
      *next = x;
      return true;
    }
    if (x->type == ITYP_JumpCase || x->type == ITYP_JumpDefault) {
      if (Stmt* s = NextOf(x)) {
        *next = s;
        return true;
      }
      x = ParentOf(x);   // the Select Case: continue behind it
      if (!x) return false;
    }
  }
}

// The first child of item, or the step behind from.
bool EnterOrStep(Stmt* item, Stmt* from, Stmt** next) {
  if (Stmt* c = FirstOf(item)) {
    *next = c;
    return true;
  }
  return SequentialStep(from, next);
}

// The debugger's stop before a statement: a breakpoint, the debugger mark or a step breaks; a
// pending step-over marks the statement chosen after this one (TRUE).
bool DebugBeforeStatement(HITEM item) {
  if (g_debug && g_debug->enterBreak) {
    bool marked = (g_debugFlags & RUNDBG_Marks) && (OutlIsBreakpoint(item) || OutlHasDebugMark(item));
    bool step = (g_debugFlags & (RUNDBG_Step | RUNDBG_OwnDialog)) == RUNDBG_Step;
    if (marked || step) {
      OutlSetDebugMark(item, FALSE);
      g_debug->enterBreak(RunRegs().hWndForm);
    }
  }
  if (!(g_debugFlags & RUNDBG_StepOver)) return false;
  g_debugFlags = (WORD)((g_debugFlags & ~RUNDBG_StepOver) | RUNDBG_Marks);
  FlagsChanged();
  return true;
}

bool ExecStatement(WORD* ret, Stmt* st, Stmt** next) {
  *ret = 0;
  *next = nullptr;
  g_statement = st->item;
  bool markNext = (g_debugFlags & RUNDBG_StatementFlags) && DebugBeforeStatement(st->item);
  if (g_yieldEnabled) YieldTick();
  bool go = true;
  switch (st->type) {
    case ITYP_BreakStmt: {
      Stmt* loop = StmtOf((HITEM)st->longValue);
      go = SequentialStep(loop ? loop : st, next);
      break;
    }
    case ITYP_FunctionCall: case ITYP_SetStmt:
      Evaluate(st, FALSE);
      go = SequentialStep(st, next);
      break;
    case ITYP_IfStmt: {
      if (Evaluate(st, TRUE)) {
        go = EnterOrStep(st, st, next);
        break;
      }
      Stmt* s = NextOf(st);
      for (; s && s->type == ITYP_ElseIfStmt; s = NextOf(s))
        if (Evaluate(s, TRUE)) break;
      if (s && (s->type == ITYP_ElseIfStmt || s->type == ITYP_ElseStmt)) go = EnterOrStep(s, st, next);
      else go = SequentialStep(st, next);
      break;
    }
    case ITYP_JumpCase: case ITYP_LoopStmt:
      go = EnterOrStep(st, st, next);
      break;
    case ITYP_JumpStmt: {
      LONG key = st->code.empty() ? 0 : NumToLong(RunEvalBlockValue(st->code.data()));
      Stmt* def = nullptr;
      Stmt* match = nullptr;
      for (Stmt* c = FirstOf(st); c && !match; c = NextOf(c)) {
        if (c->type == ITYP_JumpDefault) def = c;
        else if (c->type == ITYP_JumpCase && c->longValue == key) match = c;
      }
      if (match) *next = match;
      else if (def && FirstOf(def)) *next = FirstOf(def);
      else go = SequentialStep(st, next);
      break;
    }
    case ITYP_ReturnStmt:
      Evaluate(st, FALSE);
      *ret = 1;
      go = false;
      break;
    case ITYP_WhileStmt:
      if (Evaluate(st, TRUE)) go = EnterOrStep(st, st, next);
      else go = SequentialStep(st, next);
      break;
    default:
      go = SequentialStep(st, next);
      break;
  }
  if (markNext && go && *next) OutlSetDebugMark((*next)->item, TRUE);
  return go;
}

// The prepared forms: a statement that only evaluates its code (Set, a function call), a While
// with code, whose steps behind are read once, and a Return with code. Any other runs the
// general way.
enum : BYTE { PREP_NONE = 0, PREP_GENERAL, PREP_EVALUATE, PREP_WHILE, PREP_RETURN };

// The end of a block for the prepared forms' steps behind: not admitted, so the block loop ends
// there as at a null step, without a test of its own on the prepared path.
Stmt g_blockEnd;

void Prepare(Stmt* st) {
  st->prepared = PREP_GENERAL;
  if (st->code.empty()) return;
  switch (st->type) {
    case ITYP_FunctionCall: case ITYP_SetStmt:
      if (!SequentialStep(st, &st->after)) st->after = &g_blockEnd;
      st->prepared = PREP_EVALUATE;
      break;
    case ITYP_WhileStmt:
      if (!SequentialStep(st, &st->after)) st->after = &g_blockEnd;
      st->body = FirstOf(st) ? FirstOf(st) : st->after;
      st->prepared = PREP_WHILE;
      break;
    case ITYP_ReturnStmt:
      st->prepared = PREP_RETURN;
      break;
    default:
      break;
  }
}

// A statement's code evaluated: inline when it is a tree of fast steps alone. With truth, 1 when
// its value is TRUE.
// NumIsTrue, with the truth values and other one-digit values told at sight.
inline bool IsTrue(const BYTE* v) {
  int n = v[0] & 0x0F;
  if (n <= 1) return false;
  if (n == 2 && v[2] <= 99) return v[2] != 0;
  return NumIsTrue(v);
}

// EvaluatePrepared for a statement whose tree is not of fast steps alone.
inline WORD EvaluateOther(Stmt* st, BOOL truth, int room) {
  if (RunKeptSteps(&st->check, room)) return RunEvalKeptSteps(st->code.data(), truth, &st->check);
  return RunEvalKeptExpression(st->code.data(), truth, &st->check);
}

inline WORD EvaluatePrepared(Stmt* st, BOOL truth, int room) {
  if (RunKeptFast(&st->check, room)) {
    const BYTE* root = RunEvalFast(st->code.data(), &st->check, truth);
    return truth ? (IsTrue(root) ? 1 : 0) : 1;
  }
  return EvaluateOther(st, truth, room);
}

WORD ExecBlock(Stmt* item, Stmt* stop) {
  CheckStack();
  WORD ret = 0;
  const int room = RunFastRoom();
  // The frame of a tree of fast steps: it stands between two statements as the room does, and is
  // read again after whatever may have made the value area (another evaluation, a yield); a tree
  // of fast steps was evaluated once before, so the area exists whenever one runs.
  BYTE* frame = RunFastFrame();
  if (!item) return ret;
  for (;;) {
    // A Case falling through into a Default runs the Default's statements: the Default is
    // entered like a Case.
    if (item == stop) break;
    if (g_plain) {
      // Without a halt or the debugger's checks: the statement's prepared form, as ExecStatement
      // runs it. Only an admitted item is ever prepared.
      BYTE prepared = item->prepared;
      if (prepared == PREP_EVALUATE) {
        g_statement = item->item;
        if (PlainTick()) frame = RunFastFrame();
        if (RunKeptFast(&item->check, room)) {
          RunEvalFastAt(item->code.data(), &item->check, false, frame);
        } else {
          EvaluateOther(item, FALSE, room);
          frame = RunFastFrame();
        }
        item = item->after;
        continue;
      }
      if (prepared == PREP_WHILE) {
        g_statement = item->item;
        if (PlainTick()) frame = RunFastFrame();
        bool go;
        if (RunKeptFast(&item->check, room)) {
          go = IsTrue(RunEvalFastAt(item->code.data(), &item->check, true, frame));
        } else {
          go = EvaluateOther(item, TRUE, room) != 0;
          frame = RunFastFrame();
        }
        item = go ? item->body : item->after;
        continue;
      }
      if (!item->admitted) break;
      if (!prepared) {
        Prepare(item);
        continue;
      }
      if (prepared == PREP_RETURN) {
        g_statement = item->item;
        PlainTick();
        EvaluatePrepared(item, FALSE, room);
        return 1;
      }
    } else {
      if (!item->admitted) break;
      if (g_halted) break;
      if (g_debugFlags & RUNDBG_InBreakLoop) break;
      if ((g_debugFlags & (RUNDBG_Animate | RUNDBG_OwnDialog)) == RUNDBG_Animate && g_debug && g_debug->showItem)
        g_debug->showItem(item->item);
    }
    Stmt* next = nullptr;
    if (item->type == ITYP_JumpDefault) {
      if (!EnterOrStep(item, item, &next)) break;
    } else if (!ExecStatement(&ret, item, &next)) {
      break;
    }
    frame = RunFastFrame();
    if (!next) break;
    item = next;
  }
  return ret;
}

// A function's Actions. Their first statement, once prepared as a Return, is evaluated here as
// ExecBlock would (the stack check, the statement, the yield count, then the Return), without
// ExecBlock's loop: the commonest short function's whole body.
inline void ExecActions(Stmt* first) {
  if (g_plain && first->prepared == PREP_RETURN) {
    CheckStack();
    const int room = RunFastRoom();
    g_statement = first->item;
    PlainTick();
    EvaluatePrepared(first, FALSE, room);
    return;
  }
  ExecBlock(first, nullptr);
}

}  // namespace

BOOL RunExecStatement(WORD* ret, HITEM item, HITEM* next) {
  Stmt* n = nullptr;
  bool go = ExecStatement(ret, StmtOf(item), &n);
  *next = n ? n->item : 0;
  return go;
}

WORD RunExecBlock(HITEM item, HITEM stop) { return ExecBlock(StmtOf(item), StmtOf(stop)); }

WORD RunExecChildren(HITEM item) {
  Stmt* first = item ? FirstOf(StmtOf(item)) : nullptr;
  return first ? ExecBlock(first, nullptr) : 0;
}

WORD RunExecSection(HITEM item) {
  Stmt* s = StmtOf(item);
  Stmt* first = s ? FirstOf(s) : nullptr;
  return first ? ExecBlock(first, NextOf(s)) : 0;
}

// ---- the context stack ------------------------------------------------------------------------------

RunMessageRegisters& RunMsgRegs() { return g_msg; }

namespace {
// The context frames' copies, inlined into the calls.
// The frame's runs of fields and their registers' runs lie alike.
constexpr size_t kMsgRun = offsetof(RunMessageRegisters, wParam) + sizeof(WORD);
constexpr size_t kScopeRun = offsetof(RunRegisters, object) + sizeof(BYTE*) - offsetof(RunRegisters, form);
constexpr size_t kSqlRun = offsetof(RunRegisters, sqlContext) + sizeof(HITEM) - offsetof(RunRegisters, sql);
static_assert(offsetof(RunContextFrame, windowItem) == 0 && offsetof(RunContextFrame, hWndItem) == offsetof(RunMessageRegisters, hWndItem) &&
              offsetof(RunContextFrame, outer) == offsetof(RunMessageRegisters, outer) &&
              offsetof(RunContextFrame, lParam) == offsetof(RunMessageRegisters, lParam) &&
              offsetof(RunContextFrame, wParam) == offsetof(RunMessageRegisters, wParam));
static_assert(offsetof(RunContextFrame, object) - offsetof(RunContextFrame, form) == offsetof(RunRegisters, object) - offsetof(RunRegisters, form));
static_assert(offsetof(RunContextFrame, hWndForm) - offsetof(RunContextFrame, sql) == offsetof(RunRegisters, hWndForm) - offsetof(RunRegisters, sql) &&
              offsetof(RunContextFrame, hWndMDI) - offsetof(RunContextFrame, sql) == offsetof(RunRegisters, hWndMDI) - offsetof(RunRegisters, sql) &&
              offsetof(RunContextFrame, returnSlot) - offsetof(RunContextFrame, sql) == offsetof(RunRegisters, returnSlot) - offsetof(RunRegisters, sql) &&
              offsetof(RunContextFrame, sqlContext) - offsetof(RunContextFrame, sql) == offsetof(RunRegisters, sqlContext) - offsetof(RunRegisters, sql));

inline void SaveContext(RunContextFrame* f) {
  RunRegisters& r = RunRegs();
  BYTE* to = (BYTE*)f;
  memcpy(to, &g_msg, kMsgRun);
  memcpy(to + offsetof(RunContextFrame, form), (BYTE*)&r + offsetof(RunRegisters, form), kScopeRun);
  memcpy(to + offsetof(RunContextFrame, sql), (BYTE*)&r + offsetof(RunRegisters, sql), kSqlRun);
  f->statement = g_statement;
}

inline void RestoreContext(const RunContextFrame* f) {
  RunRegisters& r = RunRegs();
  const BYTE* from = (const BYTE*)f;
  memcpy(&g_msg, from, kMsgRun);
  memcpy((BYTE*)&r + offsetof(RunRegisters, form), from + offsetof(RunContextFrame, form), kScopeRun);
  memcpy((BYTE*)&r + offsetof(RunRegisters, sql), from + offsetof(RunContextFrame, sql), kSqlRun);
  g_statement = f->statement;
}

inline void PushContext() {
  if (g_contextDepth >= RUN_CONTEXT_FRAMES) RunReportError(RUNERR_RECURSION);
  SaveContext(&g_frames[g_contextDepth++]);
}

inline void PopContext() {
  if (g_contextDepth <= 0) return;
  RestoreContext(&g_frames[--g_contextDepth]);
}
}  // namespace

void RunSaveContext(RunContextFrame* f) { SaveContext(f); }
void RunRestoreContext(const RunContextFrame* f) { RestoreContext(f); }
void RunPushContext() { PushContext(); }
void RunPopContext() { PopContext(); }

const RunContextFrame* RunContextAt(int n) {
  return n >= 0 && n < g_contextDepth ? &g_frames[g_contextDepth - 1 - n] : nullptr;
}
int RunContextDepth() { return g_contextDepth; }

int RunNestingLevel() { return g_level; }

namespace {
// The levels' steps, inlined into the calls.
inline void RaiseLevel() {
  if (g_level >= RUN_LEVELS - 1) RunReportError(RUNERR_RECURSION);
  g_level++;
  RunRegs().returnSlot = g_returnSlots[g_level];
}
inline void LowerLevel() {
  if (g_level > 0) g_level--;
  RunRegs().returnSlot = g_level ? g_returnSlots[g_level] : nullptr;
}
}  // namespace

void RunRaiseLevel() { RaiseLevel(); }
void RunLowerLevel() { LowerLevel(); }

BYTE* RunReturnSlot(int level) { return level >= 0 && level < RUN_LEVELS ? g_returnSlots[level] : nullptr; }

void RunResetControl() {
  g_contextDepth = 0;
  g_level = 0;
  g_statement = 0;
  g_msg = RunMessageRegisters{};
  RunRegisters& r = RunRegs();
  r.locals = r.params = r.prevParams = nullptr;
  r.returnSlot = nullptr;
}

// ---- internal functions -------------------------------------------------------------------------

BOOL RunReadFunctionInfo(HITEM function, RunFunctionInfo* info) {
  BYTE d[18];
  if (!function || OutlItemType(function) != ITYP_IntFunName || !AttrGet(function, ATAG_STRUCT, d, 18)) return FALSE;
  info->actions = GetDword(d, 0);
  info->params = GetDword(d, 4);
  info->locals = GetDword(d, 8);
  info->returnClass = GetWord(d, 12);
  info->localsSize = GetWord(d, 14);
  info->paramsSize = GetWord(d, 16);
  return TRUE;
}

namespace {

// Runs body; the error that unwound it into error, to be thrown on once the caller has cleaned
// up (error is left as it was when body returns).
template <typename F>
void Guarded(std::exception_ptr& error, F&& body) {
  try {
    body();
  } catch (...) {
    error = std::current_exception();
  }
}

// The function reference the selecting child of the running INTFUN left: item and flags.
HITEM g_refItem = 0;
BYTE g_refFlags = 0;
enum : BYTE { REF_OPTIONAL = 1, REF_SKIP = 2 };

struct Param {
  HITEM item;
  WORD type;
  BYTE dataClass;
  bool array;
  WORD offset;
  int size;   // the bytes of its value (ValueSize)
  // How a call binds a parameter (BIND_*) and whether its slot lies inside the parameters' bytes,
  // settled with the function's info.
  BYTE bind;
  bool fits;
};
enum : BYTE { BIND_VALUE = 0, BIND_COPY, BIND_RECEIVE };

int ValueSize(const Param& p) {
  if (p.array) return 2;
  switch (p.dataClass) {
    case RDC_STRING: return 4;
    case RDC_HANDLE: return 2;
    default: return NUM_SIZE;
  }
}

std::vector<Param> ParamsOf(HITEM list) {
  std::vector<Param> out;
  for (HITEM p = OutlGetFirstChild(list); p; p = OutlGetNextSibling(p)) {
    Param d{};
    d.item = p;
    d.type = OutlItemType(p);
    d.dataClass = CmpTypeDataClass(d.type, nullptr);
    if (!d.dataClass) continue;
    d.array = AttrHasTag(p, ATAG_ARRAYBOUNDS);
    d.offset = AttrGetVarOffset(p);
    d.size = ValueSize(d);
    out.push_back(d);
  }
  return out;
}

bool IsCopiedString(const Param& p) { return !p.array && (p.type == ITYP_StringVar || p.type == ITYP_LongStringVar); }
bool IsReceiveString(const Param& p) {
  return !p.array && (p.type == ITYP_RetStringVar || p.type == ITYP_RetLongStringVar);
}

// The frame of locals and parameters a call keeps on the machine stack.
constexpr size_t kSmallFrame = 256;

// What a call reads of its function, read once per run.
struct Callee {
  bool valid = false;
  RunFunctionInfo info{};
  std::vector<Param> params, locals;
  // Whether a parameter is a copied String, a Receive String or any String (the calls skip the
  // passes that release them when there is none), and the Actions item.
  bool copiedStrings = false, receiveStrings = false, strings = false;
  Stmt* actions = nullptr;
  // A plain function (no locals, no String parameter, every parameter bound by value inside
  // its bytes, a frame of the small size, no String result): its calls take PlainCall's way.
  bool plain = false;
  size_t paramCount = 0;
};
std::unordered_map<HITEM, Callee> g_callees;
bool g_plainCalls = true;
// The function called last and its entry (the map's entries stay put until it is cleared).
HITEM g_lastFunction = 0;
const Callee* g_lastCallee = nullptr;

__attribute__((noinline)) const Callee& FindCallee(HITEM function) {
  auto found = g_callees.find(function);
  if (found != g_callees.end()) {
    g_lastFunction = function;
    g_lastCallee = &found->second;
    return found->second;
  }
  Callee& c = g_callees[function];
  c.valid = RunReadFunctionInfo(function, &c.info);
  if (c.valid) {
    c.params = ParamsOf(c.info.params);
    c.locals = ParamsOf(c.info.locals);
    for (Param& p : c.params) {
      c.copiedStrings |= IsCopiedString(p);
      c.receiveStrings |= IsReceiveString(p);
      c.strings |= p.dataClass == RDC_STRING && !p.array;
      p.bind = IsCopiedString(p) ? BIND_COPY : IsReceiveString(p) ? BIND_RECEIVE : BIND_VALUE;
      p.fits = (size_t)p.offset + p.size <= (size_t)c.info.paramsSize + 16;
    }
    c.actions = StmtOf(c.info.actions);
    c.plain = g_plainCalls && c.locals.empty() && !c.strings && c.params.size() <= 64 && c.info.returnClass != RDC_STRING &&
              (size_t)c.info.localsSize + c.info.paramsSize + 16 <= kSmallFrame;
    for (const Param& p : c.params) c.plain = c.plain && p.fits && p.bind == BIND_VALUE;
    c.paramCount = c.params.size();
  }
  g_lastFunction = function;
  g_lastCallee = &c;
  return c;
}
inline const Callee& CalleeOf(HITEM function) {
  if (function == g_lastFunction && g_lastCallee) return *g_lastCallee;
  return FindCallee(function);
}

void ReleaseHandle(HSTRING h) {
  if (h) HSRelease(h);
}

// A String made by a non-constant argument holds a reference; it goes after the call.
void ReleaseArgument(const BYTE* node, int i) {
  const BYTE* child = RunChild(node, i);
  if (child[RN_OPCODE] == 0) return;
  BYTE* v = RunNodeValue(child, 4);
  ReleaseHandle(GetDword(v, 0));
  SetDword(v, 0, 0);
}

void ReleaseStringArguments(const BYTE* node, const std::vector<Param>& params) {
  for (size_t k = 0; k < params.size() && 2 * k + 1 < node[RN_COUNT]; k++)
    if (params[k].dataClass == RDC_STRING && !params[k].array) ReleaseArgument(node, (int)(2 * k + 1));
}

// Which parameters a call has bound: a word of bits for the usual counts (no allocation per
// call), a vector beyond.
struct BoundSet {
  uint64_t bits = 0;
  std::unique_ptr<bool[]> more;
  explicit BoundSet(size_t n) {
    if (n > 64) more.reset(new bool[n]());
  }
  void Set(size_t k) {
    if (!more) bits |= 1ULL << k;
    else more[k] = true;
  }
  bool operator[](size_t k) const { return !more ? (bits >> k) & 1 : more[k]; }
};

// Releases the strings held by the bound parameters of one kind.
void ReleaseParams(const std::vector<Param>& params, const BoundSet& bound, BYTE* base,
                   bool (*kind)(const Param&)) {
  for (size_t k = 0; k < params.size(); k++)
    if (bound[k] && kind(params[k])) {
      BYTE* s = base + params[k].offset;
      ReleaseHandle(GetDword(s, 0));
      SetDword(s, 0, 0);
    }
}

// A return slot's default: zero bytes, the Number 0 for a Number.
struct ZeroNumber {
  NUMBER v = {};
  ZeroNumber() { NumFromLong(v, 0); }
};
const ZeroNumber g_zeroNumber;
inline void SetReturnDefault(BYTE* slot, WORD returnClass) {
  HSTRING old = returnClass == RDC_STRING ? GetDword(slot, 0) : 0;
  if (returnClass == RDC_NUMBER) memcpy(slot, g_zeroNumber.v, NUM_SIZE);
  else memset(slot, 0, NUM_SIZE);
  ReleaseHandle(old);
}

// The copy-back of the Receive parameters into the caller's variables: each argument's slot
// takes the parameter's value, which its copy-back put then stores (its other children
// evaluated). The call's node says which arguments have one.
void CopyBack(const BYTE* node, int n, const std::vector<Param>& params, const BYTE* paramsBase) {
  for (size_t k = 0; k < params.size() && 2 * k + 2 < (size_t)n; k++) {
    WORD at = GetWord(node, (WORD)(RN_CHILDREN + 2 * (2 * k + 1)));
    if (!at) continue;
    const BYTE* copy = RunChild(node, (int)(2 * k + 2));
    const BYTE* arg = RunChild(node, (int)(2 * k + 1));
    if (copy[RN_OPCODE] == 0 || arg[RN_OPCODE] == 0) continue;
    const Param& p = params[k];
    BYTE* argValue = RunNodeValue(arg, p.size);
    const BYTE* paramValue = paramsBase + p.offset;
    if (p.dataClass == RDC_STRING && !p.array) {
      HSTRING h = GetDword(paramValue, 0);
      if (h) HSAddRef(h);
      ReleaseHandle(GetDword(argValue, 0));
      SetDword(argValue, 0, h);
    } else {
      memcpy(argValue, paramValue, (size_t)p.size);
    }
    for (int c = 0; c + 1 < copy[RN_COUNT]; c++) {
      const BYTE* cc = RunChild(copy, c);
      if (cc[RN_OPCODE] != 0) RunEvalNode(cc);
    }
    const RunOpcodeRecord& rec = RunOpcode(copy[RN_OPCODE]);
    if (!rec.handler) RunReportError(RUNERR_VARIABLE);
    rec.handler(copy);
  }
}

// The caller's frame registers, kept across a call and put back as the call ends.
struct CallerRegisters {
  BYTE* locals;
  BYTE* params;
  BYTE* prevParams;
  HITEM sqlContext;
};

// Keeps the caller's registers and points them at the callee: its caller's parameters become the
// previous ones (a Receive argument copies back through them) and SQL runs in the function's name.
inline CallerRegisters EnterCallee(RunRegisters& r, HITEM function) {
  CallerRegisters saved{r.locals, r.params, r.prevParams, r.sqlContext};
  r.prevParams = r.params;
  r.sqlContext = function;
  return saved;
}

// Whether the call's node has a copy-back child for one of the first count parameters.
inline bool HasCopyBack(const BYTE* node, int n, size_t count) {
  for (size_t k = 0; k < count && 2 * k + 2 < (size_t)n; k++)
    if (GetWord(node, (WORD)(RN_CHILDREN + 2 * (2 * k + 1)))) return true;
  return false;
}

// The call of a plain function, its context frame pushed: the steps of the general way that
// such a function needs, in the same order (no locals to make or free, no String to copy or
// release; a Receive Number still copies back). An error restores what the general way
// restores and goes on unwinding.
void PlainCall(const BYTE* node, int n, HITEM function, const Callee& callee) {
  const std::vector<Param>& params = callee.params;
  const RunFunctionInfo& info = callee.info;
  RunRegisters& r = RunRegs();
  const CallerRegisters saved = EnterCallee(r, function);
  size_t frameSize = (size_t)info.localsSize + info.paramsSize + 16;
  BYTE frame[kSmallFrame];
  if (frameSize <= 64) RunClearSlots(frame, 64);
  else memset(frame, 0, frameSize);
  BYTE* localsBase = frame;
  BYTE* paramsBase = frame + info.localsSize;
  bool levelRaised = false;
  try {
    size_t bound = callee.paramCount < (size_t)n / 2 ? callee.paramCount : (size_t)n / 2;
    const Param* param = params.data();
    for (size_t k = 0; k < bound; k++) {
      const Param& p = param[k];
      const BYTE* arg = RunChild(node, (int)(2 * k + 1));
      const BYTE* value = RunNodeValue(arg, p.size);
      BYTE* slot = paramsBase + p.offset;
      if (p.size == NUM_SIZE) memcpy(slot, value, NUM_SIZE);
      else memcpy(slot, value, (size_t)p.size);
    }
    r.locals = localsBase;
    r.params = paramsBase;
    RaiseLevel();
    levelRaised = true;
    if (info.returnClass == RDC_NUMBER) memcpy(r.returnSlot, g_zeroNumber.v, NUM_SIZE);
    else memset(r.returnSlot, 0, NUM_SIZE);
    if (Stmt* first = callee.actions ? FirstOf(callee.actions) : nullptr) ExecActions(first);
  } catch (...) {
    PopContext();
    r.sqlContext = saved.sqlContext;
    r.locals = saved.locals;
    r.params = saved.params;
    r.prevParams = saved.prevParams;
    if (levelRaised) LowerLevel();
    throw;
  }
  BYTE* slot = r.returnSlot;
  PopContext();
  r.sqlContext = saved.sqlContext;
  r.locals = saved.locals;
  if (HasCopyBack(node, n, callee.paramCount)) {
    r.params = paramsBase;
    r.prevParams = saved.params;
    try {
      CopyBack(node, n, params, paramsBase);
    } catch (...) {
      r.params = saved.params;
      r.prevParams = saved.prevParams;
      LowerLevel();
      throw;
    }
  }
  r.params = saved.params;
  r.prevParams = saved.prevParams;
  BYTE* value = RunNodeValue(node, NUM_SIZE);
  if (info.returnClass == RDC_HANDLE) memcpy(value, slot, 2);
  else memcpy(value, slot, NUM_SIZE);
  LowerLevel();
}

}  // namespace

void RunIntFun(const BYTE* node) {
  int n = node[RN_COUNT];
  for (int i = 1; i < n; i += 2) {
    const BYTE* arg = RunChild(node, i);
    if (arg[RN_OPCODE] != 0) RunEvalNode(arg);
  }
  RunIntFunCall(node);
}

void RunIntFunCall(const BYTE* node) {
  int n = node[RN_COUNT];
  // The function reference, through the selecting opcode (which may move the registers).
  PushContext();
  // A constant reference of a verified block (it cannot fail) to a plain function.
  const RunWalkRegisters& w = g_runWalk;
  if (w.verified && n >= 1) {
    const BYTE* select = node + RN_CHILDREN + 2 * (n - 1);
    WORD at = GetWord(select, RN_VALUE);
    if (select[RN_OPCODE] == 0 && at + 5 <= w.baseSize) {
      const BYTE* ref = w.base + at;
      g_refItem = GetDword(ref, 0);
      g_refFlags = ref[4];
      if (!(g_refFlags & REF_SKIP)) {
        const Callee& callee = CalleeOf(g_refItem);
        if (callee.plain) {
          PlainCall(node, n, g_refItem, callee);
          return;
        }
      }
    }
  }
  g_refItem = 0;
  g_refFlags = 0;
  std::exception_ptr error;
  Guarded(error, [&] {
    const BYTE* select = RunChild(node, 0);
    if (select[RN_OPCODE] != 0) {
      RunEvalNode(select);
    } else {
      const BYTE* ref = RunNodeValue(select, 5);
      g_refItem = GetDword(ref, 0);
      g_refFlags = ref[4];
    }
  });
  HITEM function = g_refItem;
  RunFunctionInfo info{};
  bool skip = !error && (g_refFlags & REF_SKIP);
  const Callee* callee = !error && !skip ? &CalleeOf(function) : nullptr;
  bool noInfo = callee && !callee->valid;
  if (callee) info = callee->info;
  if (error || skip || noInfo) {
    PopContext();
    for (int i = 1; i < n; i += 2) {
      const BYTE* arg = RunChild(node, i);
      // Without the parameter list the class of an argument is its node's.
      if (arg[RN_OPCODE] != 0 && EmitNodeDataClass(arg) == RDC_STRING) ReleaseArgument(node, i);
    }
    if (error) std::rethrow_exception(error);
    if (noInfo) RunReportError(RUNERR_VARIABLE);
    return;
  }
  const std::vector<Param>& params = callee->params;
  const std::vector<Param>& locals = callee->locals;
  RunRegisters& r = RunRegs();
  const CallerRegisters saved = EnterCallee(r, function);
  // The frame of locals and parameters: on the machine stack when small, else on the heap.
  size_t frameSize = (size_t)info.localsSize + info.paramsSize + 16;
  BYTE smallFrame[kSmallFrame];
  std::unique_ptr<BYTE[]> bigFrame;
  BYTE* frame = smallFrame;
  if (frameSize > sizeof smallFrame) {
    bigFrame.reset(new BYTE[frameSize]);
    frame = bigFrame.get();
  }
  if (frameSize <= 64) RunClearSlots(frame, 64);   // inside the small frame
  else memset(frame, 0, frameSize);
  BYTE* localsBase = frame;
  BYTE* paramsBase = frame + info.localsSize;
  // Creating the locals and binding the parameters cannot fail after their first step; an error
  // before the body runs still restores everything below.
  bool levelRaised = false;
  BoundSet bound(params.size());
  Guarded(error, [&] {
    for (const Param& l : locals)
      if (!RunInitVariableItem(localsBase, 0, l.item)) RunReportError(RUNERR_VARIABLE);
    for (size_t k = 0; k < params.size() && 2 * k + 1 < (size_t)n; k++) {
      const Param& p = params[k];
      if (!p.fits) RunReportError(RUNERR_VARIABLE);
      BYTE* slot = paramsBase + p.offset;
      const BYTE* arg = RunChild(node, (int)(2 * k + 1));
      const BYTE* value = RunNodeValue(arg, p.size);
      if (p.bind == BIND_COPY) {
        // The callee works on a copy: the caller's string stays as it was.
        HSTRING h = GetDword(value, 0);
        HSTRING copy = h ? HSCopy(h) : 0;
        if (h && !copy) RunReportError(RUNERR_BAD_STRING);
        SetDword(slot, 0, copy);
      } else if (p.bind == BIND_RECEIVE) {
        HSTRING h = GetDword(value, 0);
        if (h) HSAddRef(h);
        SetDword(slot, 0, h);
      } else if (p.size == NUM_SIZE) {
        memcpy(slot, value, NUM_SIZE);
      } else {
        memcpy(slot, value, (size_t)p.size);
      }
      bound.Set(k);
    }
    r.locals = localsBase;
    r.params = paramsBase;
    RaiseLevel();
    levelRaised = true;
    SetReturnDefault(r.returnSlot, info.returnClass);
    if (Stmt* first = callee->actions ? FirstOf(callee->actions) : nullptr) ExecActions(first);
  });
  BYTE* slot = r.returnSlot;
  PopContext();
  // The context frame brought back the caller's return slot; the callee's slot is still read.
  r.prevParams = saved.prevParams;
  r.sqlContext = saved.sqlContext;
  for (const Param& l : locals) RunReleaseVariableItem(localsBase, 0, l.item);
  if (callee->copiedStrings) ReleaseParams(params, bound, paramsBase, IsCopiedString);
  r.locals = saved.locals;
  r.params = paramsBase;
  r.prevParams = saved.params;
  if (!error) {
    // The Receive parameters go back into the caller's variables: each argument's slot takes the
    // parameter's value, which its copy-back put then stores (its other children evaluated).
    Guarded(error, [&] { CopyBack(node, n, params, paramsBase); });
  }
  if (callee->receiveStrings) ReleaseParams(params, bound, paramsBase, IsReceiveString);
  r.params = saved.params;
  r.prevParams = saved.prevParams;
  if (callee->strings) ReleaseStringArguments(node, params);
  if (error) {
    if (levelRaised) {
      if (info.returnClass == RDC_STRING && slot) SetReturnDefault(slot, RDC_STRING);
      LowerLevel();
    }
    std::rethrow_exception(error);
  }
  BYTE* value = RunNodeValue(node, NUM_SIZE);
  switch (info.returnClass) {
    case RDC_STRING:
      // The slot's reference passes to the node's value.
      SetDword(value, 0, GetDword(slot, 0));
      SetDword(slot, 0, 0);
      break;
    case RDC_HANDLE: memcpy(value, slot, 2); break;
    default: memcpy(value, slot, NUM_SIZE); break;
  }
  LowerLevel();
}

namespace {

void DropCallees() {
  g_callees.clear();
  g_lastFunction = 0;
  g_lastCallee = nullptr;
}

}  // namespace

void RunUsePlainCalls(BOOL on) {
  g_plainCalls = on;
  DropCallees();
}

namespace {

// ---- the function-setting opcodes -----------------------------------------------------------------
// Each takes the function reference from child 0's constant and points the registers at the data
// the function runs on; RunIntFunCall's context frame gives the caller's registers back.

void TakeReference(const BYTE* node) {
  const BYTE* ref = RunNodeValue(RunChild(node, 0), 5);
  g_refItem = GetDword(ref, 0);
  g_refFlags = ref[4];
}
WORD ConstantWord(const BYTE* node, int i) { return GetWord(RunNodeValue(RunChild(node, i), 2), 0); }
HITEM ConstantItem(const BYTE* node, int i) { return GetDword(RunNodeValue(RunChild(node, i), 4), 0); }
BYTE* Required(BYTE* data) {
  if (!data) RunReportError(RUNERR_VARIABLE);
  return data;
}

// A function of a class the current object derives from: its part at child 1's offset.
void OpFunSetCls(const BYTE* node) {
  TakeReference(node);
  RunRegisters& r = RunRegs();
  r.object = Required(node[RN_OPERAND] ? r.global : r.object) + ConstantWord(node, 1);
}

// A function of a functional-class object: its data at child 1's offset in the global data
// (operand 1), the locals (2) or the current object; the window item becomes child 2's class.
void OpIntFunSetClsObject(const BYTE* node) {
  TakeReference(node);
  RunRegisters& r = RunRegs();
  if (node[RN_OPERAND] == 1 || node[RN_OPERAND] == 2) r.object = g_msg.outer = node[RN_OPERAND] == 1 ? r.global : r.locals;
  r.object = Required(r.object) + ConstantWord(node, 1);
  g_msg.windowItem = ConstantItem(node, 2);
}

// A function of an element of an array of objects: child 1 the element's address, child 2 the
// offset of the function's class part in it, child 3 the class.
void OpIntFunSetClsArray(const BYTE* node) {
  TakeReference(node);
  BYTE* element = Required((BYTE*)FarToNative(GetDword(RunNodeValue(RunChild(node, 1), 4), 0)));
  g_msg.outer = element;
  RunRegs().object = element + ConstantWord(node, 2);
  g_msg.windowItem = ConstantItem(node, 3);
}

// A function of another window (hWnd.Function): child 1 the window handle.
void OpFunSetInd(const BYTE* node) {
  TakeReference(node);
  RunResolveTemplateWindow((HWND)GetWord(RunNodeValue(RunChild(node, 1), 2), 0), 0);
  RunRegs().object = g_msg.outer + 2;
}

// A class-qualified function of another window (hWnd.Class.Function): child 1 the window handle,
// child 2 the template (-1: a control, whose outer object is its parent's), child 3 the offset of
// the function's class part in the named class, child 4 the named class. The window must be of
// that class or derived from it; its part lies where the window's own class puts it.
void OpFunSetClsInd(const BYTE* node) {
  TakeReference(node);
  HWND window = (HWND)GetWord(RunNodeValue(RunChild(node, 1), 2), 0);
  RunResolveTemplateWindow(window, (short)ConstantWord(node, 2));
  HITEM named = ConstantItem(node, 4);
  HITEM own = RunWindowItemClass(g_msg.windowItem);
  if (!own || !ClsIsDerivedFrom(own, named)) RunReportError(RUNERR_BAD_WINDOW);
  RunRegs().object = Required(g_msg.outer) + ClsItemClassOffset(g_msg.windowItem, named) + ConstantWord(node, 3);
}

// A late-bound call: child 0 the call's description (flags, symbol, return class, argument
// classes), child 1 (operand set) the window handle. The function is the window item's own of
// that name, else its class's late-bound entry. Not found: an optional call is skipped, any other
// shows "Undefined function" and abandons the action (the run goes on).
void OpFunSetLate(const BYTE* node) {
  const BYTE* head = RunNodeValue(RunChild(node, 0), 5);
  int length = 5 + head[4];
  const BYTE* call = RunNodeValue(RunChild(node, 0), length);
  WORD symbol = GetWord(call, 1);
  g_refItem = 0;
  g_refFlags = call[0];
  if (node[RN_OPERAND]) {
    HWND window = (HWND)GetWord(RunNodeValue(RunChild(node, 1), 2), 0);
    if (!window) RunReportError(RUNERR_BAD_WINDOW);
    RunResolveTemplateWindow(window, RunIsFormLike(RunWindowItem(window)) ? 0 : -1);
  }
  HITEM item = g_msg.windowItem;
  HITEM function = 0;
  WORD offset = 0;
  if (RunWindowItemClass(item)) {
    BYTE entry[SYM_ENTRY_COPY] = {};
    if (SymFindNameInScope(symbol, item, entry)) {
      if (GetWord(entry, entType) == ITYP_IntFunName) function = GetDword(entry, entItem);
    } else if (!ClsFindItemMessage(item, symbol, &function, &offset)) {
      function = 0;
    }
  }
  if (!function) {
    if (g_refFlags & REF_OPTIONAL) {
      g_refFlags |= REF_SKIP;
      return;
    }
    char name[81] = "";
    SymNameOfNumber(symbol, name, sizeof name);
    if (!RunErrorsInhibited()) CmpReportErrorStr(RunStatementItem(), 0, 3112, name);
    RunThrow(3112);
  }
  if (int error = ClsCheckLateBoundCall(call, length, function)) RunReportError((UINT)error);
  g_refItem = function;
  if (!g_msg.outer) RunReportError(RUNERR_VARIABLE);
  RunRegs().object = g_msg.outer + ClsItemClassOffset(item, RunWindowItemClass(item)) + offset;
}

}  // namespace

void RunFillFunctionHandlers(RunHandler* h) {
  h[100] = RunIntFun;
  h[215] = OpFunSetInd;
  h[216] = OpFunSetLate;
  h[217] = OpFunSetCls;
  h[218] = OpFunSetClsInd;
  h[239] = OpIntFunSetClsArray;
  h[241] = OpIntFunSetClsObject;
}
