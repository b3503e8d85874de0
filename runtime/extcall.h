// External and built-in function calls (the EXTFUN opcode and the argument conversions): where a
// function reference resolves, and the built-in tables the layer above hands over.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"
#include "runtime/eval.h"

enum : int { RUN_BUILTINS = 585, RUN_USER_TEST_FUNCTION = 1001 };

// The built-in function table (count entries, number n at table[n - 1]) and the test function
// 1001, installed by the built-ins layer at start-up.
void RunSetBuiltinTables(const FARPROC* table, int count, FARPROC userTest);
// The entry point of a function reference: a library item's ordinal through its kept module
// handle (its window-handle attribute); a built-in by its number, only 1-585 and 1001; 0 when
// there is none.
FARPROC RunResolveFunction(HITEM library, WORD number);
// The handlers of the call and conversion opcodes into the opcode table.
void RunFillCallHandlers(RunHandler* handlers);

// The window parameters of a creating built-in (28, 46, 546, 560): the arguments after its two
// fixed ones, each by its conversion opcode and its tagged slot (a size byte, then the value).
// Valid during that built-in's call; a nested call has its own.
struct RunExtraArgument {
  BYTE conversion;
  const BYTE* slot;
};
int RunExtraArguments(const RunExtraArgument** list);
