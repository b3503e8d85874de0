// Start and end of the database client for the program: SqlStartup initialises it with the yield
// callback SQLYIELDPROC and, when that fails, asks "DBMS not available" with Abort, Retry and
// Ignore; SqlShutdown ends it. Called by the shell at start, at exit and from the fault handler.
#include "sql/dbc.h"

#include <cstdio>

namespace {
int (*g_yieldRoutine)() = nullptr;
int (*g_ask)(const char* text) = nullptr;
}  // namespace

void SqlSetYieldRoutine(int (*routine)()) { g_yieldRoutine = routine; }

int SQLYIELDPROC() { return g_yieldRoutine ? g_yieldRoutine() : 0; }

void SqlSetDbmsNotAvailableAnswer(int (*ask)(const char* text)) { g_ask = ask; }

// The one place that shows message 3405 with Abort, Retry and Ignore.
int SqlAskDbmsNotAvailable(const char* text) { return g_ask ? g_ask(text) : sqlIdAbort; }

BOOL SqlStartup() {
  for (;;) {
    int result = 0;
    if (DbcInit(SQLYIELDPROC, &result)) return TRUE;
    char error[dorErrorTextSize];
    DbcErrorText(result, error);
    char message[160];
    snprintf(message, sizeof message, "DBMS not available: (%d) %.80s", result, error);
    int answer = SqlAskDbmsNotAvailable(message);
    if (answer == sqlIdRetry) continue;
    return answer == sqlIdIgnore;
  }
}

void SqlShutdown() { DbcExit(); }
