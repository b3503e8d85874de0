// Start and end of the database client for the program: SqlStartup initialises it with the yield
// callback SQLYIELDPROC and, when that fails, asks "DBMS not available" (message 3405) with
// Abort, Retry and Ignore; SqlShutdown ends it. Called by the shell at start, at exit and from
// the fault handler.
#include "sql/dbc.h"

#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "shell/msgbox.h"

namespace {
int (*g_yieldRoutine)() = nullptr;

// The run time's yield while the client waits: only while the running application lets
// messages through.
int RunTimeYield() { return RunYieldEnabled() ? DbgYield() : 0; }
}  // namespace

BOOL SqlInitHook() {
  SqlSetYieldRoutine(RunTimeYield);
  return TRUE;
}

void SqlExitHook() { SqlSetYieldRoutine(nullptr); }

void SqlSetYieldRoutine(int (*routine)()) { g_yieldRoutine = routine; }

int SQLYIELDPROC() { return g_yieldRoutine ? g_yieldRoutine() : 0; }

BOOL SqlStartup() {
  for (;;) {
    int result = 0;
    if (DbcInit(SQLYIELDPROC, &result)) return TRUE;
    char error[dorErrorTextSize];
    DbcErrorText(result, error);
    int answer = MsgBoxId(0, IDS_DBMSNOTAVAILABLE, MB_ABORTRETRYIGNORE, result, (LPCSTR)error);
    if (answer == IDRETRY) continue;
    return answer == IDIGNORE;
  }
}

void SqlShutdown() { DbcExit(); }
