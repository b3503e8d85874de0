// The run-time library: its version, the hand-over of the built-in function table to external
// code, launching another program and waiting for its end, and the shut-down notice.
#pragma once

#include "platform/win/wintypes.h"

constexpr WORD kFdxRunVersion = 400;

// The library's version: 400.
WORD FdxRunVersion();
// Keeps the address of the program's built-in function table for external code; 0 clears it.
void FdxRunSetBuiltinTable(const void* table);
const void* FdxRunGetBuiltinTable();
// Starts the program of a command line (split without a shell) and waits for its end. The show
// state is accepted as the window system has it. The exit status goes to *pExitCode. Returns
// TRUE when the program ran, FALSE when it could not be started.
BOOL FdxRunAndWait(LPCSTR cmdLine, UINT nCmdShow, int* pExitCode);
// The program is ending: the table is forgotten.
void FdxRunShutdown();
// For tests of the start-up check: the version reported from now on (0 restores 400).
void FdxRunSetReportedVersion(WORD version);
