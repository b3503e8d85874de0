// The statement executor and the interpreter's control state: the halt, quit and inhibit-errors
// flags, the run-time yield, the debugger's hooks, the context stack of 100 frames, the return
// slots of the 40 nesting levels, and the call of an internal function (INTFUN) with its
// function-setting opcodes. Called by the message dispatcher (usermode.h), the built-ins that
// run statements and the development environment (the debugger, through its hooks).
#pragma once

#include <string>

#include "outline/heap.h"
#include "platform/win/wintypes.h"
#include "runtime/eval.h"

// ---- flags ---------------------------------------------------------------------------------------
// The halt flag: set by the report of a run-time error in a run, cleared only at the start of
// the next run; while set no statement runs and no further error is reported.
BOOL RunIsHalted();
void RunSetHalted(BOOL on);
// The quit request (KorQuit): the main loop ends the run when it sees it.
BOOL RunQuitRequested();
void RunRequestQuit();
void RunClearQuit();
// Requests the quit and unwinds to the innermost error frame with -1 when code is running,
// except while the application's windows are torn down with a modal dialog box open: unwinding
// would leave that teardown half done (RunDestroyUserWindows sets and clears the guard).
void KorQuit();
void RunSetModalTeardown(BOOL on);
BOOL RunIsModalTeardown();
// While set, run-time errors throw -1 at once, unreported and without halting (text compiled and
// evaluated on the application's behalf).
void RunSetInhibitErrors(BOOL on);
BOOL RunErrorsInhibited();
// The run flag: TRUE from the start of user mode to its end.
BOOL RunIsUserMode();
void RunSetUserMode(BOOL on);

enum : UINT {
  RUNERR_STACK = 3622,      // "Unrecoverable Error: The application stack has overflowed."
  RUNERR_AUTOWINDOW = 3190, // "Windows with parameters cannot by created automatically."
};

// Shows the message with an OK button and unwinds with id to the innermost error frame (when
// one is active); neither tests nor sets the halt flag.
void RunFatalError(UINT id);
// The boxes of run-time errors: the message with OK (a question with Yes and No, Yes halting),
// the exclamation icon and the product name as caption; for RunSetErrorHooks.
const RunErrorHooks* RunStandardErrorHooks();
// Highlights the statement register's item in the main outline view (through the hook), as a
// run-time error's report does before its box.
void RunSelectFailingStatement();

// The error boxes with an item location are the compiler's reports (CmpReportError and its
// members, compiler/compiler.h): the run time shows its located errors through them.

// ---- the debugger's hooks ---------------------------------------------------------------------------
// The debugger's flags, owned by the debugger (editor layer) and read by the executor on every
// statement: with none set the statement path costs one test. RUNDBG_Marks says that a statement
// may carry a breakpoint or the debugger mark, so that their header bits are read.
enum : WORD {
  RUNDBG_Step = 0x01,          // break before the next statement (not in the own debug dialog)
  RUNDBG_StepOver = 0x02,      // mark the statement chosen after the next one executed
  RUNDBG_Animate = 0x04,       // show each statement before it runs
  RUNDBG_SlowAnimate = 0x08,   // and pause after it (the yield lets messages through more often)
  RUNDBG_InBreakLoop = 0x10,   // the break's loop dispatches queued messages: no statement runs
  RUNDBG_OwnDialog = 0x20,     // the application's own DebugDialog runs: no step break, no animation
  RUNDBG_Marks = 0x40,         // breakpoints or debugger marks may be set
  RUNDBG_TraceOn = 0x80,       // the message trace is open: the dispatcher reports each message
  RUNDBG_StatementFlags = 0x7F,
};
WORD RunDebugFlags();
void RunSetDebugFlags(WORD flags, BOOL on);
// What the executor asks of the debugger and the outline view; a missing member is "off".
struct RunDebugHooks {
  void (*showItem)(HITEM item);      // DbgShowExecItem
  void (*enterBreak)(HWND form);     // DbgBreak
  void (*selectStatement)(HITEM item);               // highlight the failing statement
  void (*traceMessage)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);   // DbgTraceMessage
  BOOL (*isDebuggerWindow)(HWND hwnd);                                         // DbgIsDebuggerWindow
  void (*destroyDebugDialog)();                      // the Debug dialog goes when it is open
};
// The message dispatcher's calls of the debugger (nothing without its hooks).
void RunDebugTraceMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RunIsDebuggerWindow(HWND hwnd);
void RunDestroyDebugDialog();
void RunSetDebugHooks(const RunDebugHooks* hooks);

// ---- yielding -----------------------------------------------------------------------------------
// KorYieldEnable switches the run-time yield; DbgYield lets waiting messages through on every
// 17th call (every 2nd in slow-animate mode). The messages are pumped through the hook the
// program installs (its main loop's per-message routine). When they destroy the window whose
// code was interrupted (its hWndForm or hWndItem), that code unwinds with RUN_WINDOW_GONE, which
// the dispatch of its message takes as the action's quiet end.
enum : int { RUN_WINDOW_GONE = -2 };
void KorYieldEnable(BOOL on);
BOOL RunYieldEnabled();
int DbgYield();
BOOL RunIsYielding();
WORD RunYieldCounter();
// The pump, and what tells that it would find nothing (0: it always runs). While idle answers
// TRUE the yield skips the pump and what guards it: a program's queue that is known to be quiet
// costs a yield little more than its count.
void RunSetYieldPump(void (*pump)(), BOOL (*idle)() = nullptr);
void RunSetNoYield(BOOL on);   // the -t switch
// The yield window: 0 lets the messages of every window through, -1 those of none (the
// default of a run is 0), else only those of that window. The pumps ask RunYieldFilter which
// messages to take: FALSE takes none (-1, or a window that has gone); else *filter is the window
// (0 for all).
void RunSetYieldWindow(LONG window);
LONG RunYieldWindow();
BOOL RunYieldFilter(HWND* filter);
// A pump's usual body: the messages RunYieldFilter lets through, each through the program's
// message routine; a quit met is posted again for the message loop and ends the run.
struct MSG;
void RunPumpThrough(LRESULT (*process)(MSG* msg));

// ---- the executor -------------------------------------------------------------------------------
HITEM RunStatementItem();                  // the statement register
void RunSetStatementItem(HITEM item);
WORD RunExecBlock(HITEM start, HITEM stop);
BOOL RunExecStatement(WORD* ret, HITEM item, HITEM* next);
WORD RunExecChildren(HITEM item);
WORD RunExecSection(HITEM item);
// The code blocks of statement items are read once per run into a cache; a compile or the start
// and end of a run drop it.
void RunDropCodeCache();

// ---- the context stack, the nesting level and the return slots -------------------------------------
// Its fields lie as their registers do in RunMessageRegisters and RunRegisters, so that a call's
// save and restore move them in wide runs.
struct RunContextFrame {
  HITEM windowItem;
  HWND hWndItem;
  BYTE* outer;
  LONG lParam;
  WORD wParam;
  BYTE* form;
  BYTE* object;
  BYTE* sql;
  HWND hWndForm, hWndMDI;
  BYTE* returnSlot;
  HITEM sqlContext;
  HITEM statement;
};
enum : int { RUN_CONTEXT_FRAMES = 100, RUN_LEVELS = 40 };
// The registers the context frames save besides RunRegs().
struct RunMessageRegisters {
  HITEM windowItem;
  HWND hWndItem;
  BYTE* outer;
  LONG lParam;
  WORD wParam;
};
RunMessageRegisters& RunMsgRegs();
void RunPushContext();         // 3629 when the 100 frames are taken (the run ends)
void RunPopContext();
void RunSaveContext(RunContextFrame* frame);
void RunRestoreContext(const RunContextFrame* frame);
const RunContextFrame* RunContextAt(int n);   // 0 innermost; 0 when n >= depth
int RunContextDepth();
// The nesting level of messages and internal functions, 0 when none; raising it past level 39
// ends the run with 3629. Its return slot (13 bytes) becomes RunRegs().returnSlot.
int RunNestingLevel();
void RunRaiseLevel();
void RunLowerLevel();
BYTE* RunReturnSlot(int level);
// Resets the context stack, the nesting level and the frame registers (start of a run, tests).
void RunResetControl();

// ---- internal functions -----------------------------------------------------------------------------
// RunFunctionInfo, the compiled description of a Function item (its STRUCT attribute).
struct RunFunctionInfo {
  HITEM actions, params, locals;
  WORD returnClass, localsSize, paramsSize;
};
BOOL RunReadFunctionInfo(HITEM function, RunFunctionInfo* info);
// The handlers of INTFUN and the function-setting opcodes, filled into the opcode table.
void RunFillFunctionHandlers(RunHandler* handlers);
// INTFUN's handler evaluates the call's arguments (its odd children), then makes the call;
// RunIntFunCall makes the call of arguments already evaluated (a laid-out block runs their steps
// before the call's).
void RunIntFun(const BYTE* node);
void RunIntFunCall(const BYTE* node);
// A call of a function without locals or String parameters, bound by value, takes a shorter way
// with the same effects; tests turn it off (FALSE) to compare with the general way.
void RunUsePlainCalls(BOOL on);
// The services of variables the calls need from user mode: create and release one variable of a
// block (usermode.cpp installs them).
BOOL RunInitVariableItem(BYTE* block, WORD base, HITEM variable);
void RunReleaseVariableItem(BYTE* block, WORD base, HITEM variable);
