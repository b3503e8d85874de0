// The array built-ins over bounds and Number elements: the sum, average, greatest and least
// element in decimal arithmetic, and the bounds set and queried.
#pragma once

#include "platform/win/wintypes.h"

// Fills the table slots of the array built-ins.
void KorFillArrayBuiltins(FARPROC* table);
