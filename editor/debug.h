// The debugger: breakpoints and the Break commands, the animation modes, the break that stops a
// running application before a statement with its nested message loop, the Debug dialog (11)
// with Continue, Step, Step Over, Halt and Eval, and the application's own "DebugDialog".
// Owns the debugger state; the flags the statement executor reads live in the run time
// (RunSetDebugFlags) and are set only from here. The command dispatcher, the frame, the run time
// (through its hooks, installed at start-up) and the tests call it.
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

struct MSG;

// The program's parts the break needs (installed at start-up): its per-message routine and its
// window-disabling routine (a list of the windows disabled, given back to enable them again).
struct DbgProgramHooks {
  LRESULT (*processMessage)(MSG* msg);
  HLOCAL (*disableOtherWindows)(HWND except, BOOL restore, HLOCAL list);
};
void DbgSetProgramHooks(const DbgProgramHooks* hooks);

// ---- commands -----------------------------------------------------------------------------------
// Break > Set (764), Clear (761), Clear All (762), Find Next (763); each beeps when it finds
// nothing to do.
void DbgBreakSet();
void DbgBreakClear();
void DbgBreakClearAll();
void DbgBreakFindNext();
// Immediate (765): while the run time yields inside running code the run stops at its next
// statement; else the break at once.
void DbgImmediate(HWND frame);
BOOL DbgBreakCommand(HWND parent);
// The animation modes of the Run menu (Animate 1,0; Slow Animate 1,1; No Animate 0,0).
void DbgSetAnimate(BOOL animate, BOOL slow);
// A run starts: the executor reads breakpoint bits only when some statement carries one.
void DbgRunStarting();
// The run ended: the Debug dialog goes, the application's debug window is forgotten.
void DbgEndOfRun();
// The Debug dialog goes when it is open (the running application's windows are torn down, or
// user mode is left by its command).
void DbgDestroyDebugDialog();

// ---- the break ----------------------------------------------------------------------------------
void DbgBreak(HWND parent);
// The statement shown in the main view (the frame on top, the item selected and repainted); in
// slow animation the run then waits the slow-animate interval.
void DbgShowExecItem(HITEM item);
// Waits ms milliseconds on the kernel clock (a timer), letting the waiting messages through.
void DbgDelay(DWORD ms);
// The four buttons (the argument is ignored).
void DbgStepContinue(HWND);
void DbgStepInto(HWND);
void DbgStepOver(HWND);
void DbgStepHalt(HWND);

BOOL DbgIsDebuggerWindow(HWND hwnd);
BOOL DbgIsStopped();
void DbgSetStopped(BOOL stopped);
BOOL DbgBreakActive();
HWND DbgDebugDialog();
// The text Eval shows for a result (the Debug dialog's result edit).
std::string DbgEvalText(const char* text);

BOOL DLGFNUSERDEBUG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the message trace and the stack ------------------------------------------------------------------
// Called by the run time's message dispatcher for the messages of the running application's
// windows while the trace is on: neither while stopped, nor for paint, cancel-mode and
// position-changing messages, nor for the debugger's own windows.
void DbgTraceMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND DbgLastTracedWindow();
UINT DbgLastTracedMessage();
void DbgSetTraceOn(BOOL on);
void DbgSetAppMessagesOnly(BOOL on);   // "&KOM_Msgs Only"
HWND DbgWatchMsgsWindow();
// The name of a message into buffer (empty when it has none); TRUE for application messages.
BOOL DbgMessageName(UINT message, char* buffer, int size);
// A trace line "name<TAB>window<TAB>wParam<TAB>lParam"; FALSE when "&KOM_Msgs Only" leaves it out.
BOOL DbgFormatTraceLine(char* line, int size, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGFNUSERDEBUGMSGS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The stack line of a statement: its function or message action, with its window when it has
// one; "HUH?" outside any.
std::string DbgFormatStackLine(HITEM statement);
HITEM DbgStackLineStatement(int line);
BOOL DbgStackTraceDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- watch variables ----------------------------------------------------------------------------------
// The watch list lives in memory only; each expression is kept whole. Opening Watch Variables
// with an empty list fills it with hWndMDI, hWndForm, hWndItem, wParam and lParam.
int DbgWatchCount();
std::string DbgWatchText(int i);
std::string DbgWatchValue(int i);   // "Cannot Evaluate!" when it does not evaluate
void DbgSetWatches(const std::vector<std::string>& texts);
void DbgRefreshWatches(BOOL repaint);
void DbgFreeWatchList();            // another application is opened
HWND DbgWatchWindow();
BOOL DLGFNUSERDEBUGVARS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Select Watch Variables: the candidates of a scope (its variables, with the window names as
// prefixes; the system variables after the global Variables), and the dialog.
void DbgListScopeVariables(HWND list, HITEM scope);
void DbgCollectVariables(HWND list, HITEM item, const std::string& prefix);
void DbgAddCandidate(HWND list, HITEM item, const std::string& prefix);
BOOL DLGFNUSERDEBUGSELECT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The Debug dialog's controls.
enum : int {
  IDC_DBG_EVAL = 1, IDC_DBG_CLOSE = 2, IDC_DBG_CONTINUE = 1101, IDC_DBG_HALT = 1102,
  IDC_DBG_STEP = 1103, IDC_DBG_STEPOVER = 1104, IDC_DBG_RESULT = 1105, IDC_DBG_MESSAGES = 1106,
  IDC_DBG_VARIABLES = 1107, IDC_DBG_SQL = 1108, IDC_DBG_REPORTS = 1109, IDC_DBG_STACK = 1110,
  IDC_DBG_RESULTLABEL = 1111, IDC_DBG_WATCHGROUP = 1112, IDC_DBG_TEXT = 1113,
  IDC_DBG_TRACELIST = 3501, IDC_DBG_APPONLY = 3502, IDC_DBG_WATCHCHOOSE = 3601,
  IDC_DBG_WATCHPLACE = 3602, IDC_DBG_STACKLIST = 4901,
  IDC_SEL_SCOPES = 3701, IDC_SEL_ADDALL = 3702, IDC_SEL_CLEARALL = 3703, IDC_SEL_WATCHES = 3704,
  IDC_SEL_CANDIDATES = 3705, IDC_SEL_ADD = 3707, IDC_SEL_CLEAR = 3708, IDC_SEL_EDIT = 3709,
  IDC_SEL_EDITADD = 3710, IDC_SEL_CHANGE = 3711, IDC_SEL_NAME = 3712,
};
