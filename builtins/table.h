// The built-in function table: the function of every built-in number 1-585 in number order, the
// test function 1001, and their hand-over to the interpreter and to the run-time library at
// start-up. A number whose family is not part of this run time yet reports "This option is
// currently disabled." when called.
#pragma once

#include "platform/win/wintypes.h"

enum : int { KOR_BUILTINS = 585 };

// The table: KorBuiltinTable()[n - 1] is number n; it stays in place for the life of the program.
const FARPROC* KorBuiltinTable();
// 1001: shows "User Function test invoked." in a plain OK box and returns TRUE.
WORD KorUserFunctionTest();
// Hands the tables to the interpreter and the table to the run-time library.
void KorInstallBuiltins();
