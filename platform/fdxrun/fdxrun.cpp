// The run-time library stand-in: version 400, the built-in table hand-over, launch-and-wait
// through the kernel's posix_spawn launcher. Owns the table address. The shell calls it at
// start-up, at shut-down and to run another program.
#include "platform/fdxrun/fdxrun.h"

#include <string>
#include <vector>

#include "platform/win/kernel/kernel.h"

namespace {
const void* g_table;
WORD g_reported;
}  // namespace

WORD FdxRunVersion() { return g_reported ? g_reported : kFdxRunVersion; }

void FdxRunSetReportedVersion(WORD version) { g_reported = version; }

void FdxRunSetBuiltinTable(const void* table) { g_table = table; }

const void* FdxRunGetBuiltinTable() { return g_table; }

BOOL FdxRunAndWait(LPCSTR cmdLine, UINT, int* pExitCode) {
  if (pExitCode) *pExitCode = -1;
  std::vector<std::string> argv = KrnSplitCommandLine(cmdLine ? cmdLine : "");
  if (argv.empty()) return FALSE;
  int code = -1;
  if (!KrnSpawnAndWait(argv, &code)) return FALSE;
  if (pExitCode) *pExitCode = code;
  return TRUE;
}

void FdxRunShutdown() { g_table = nullptr; }
