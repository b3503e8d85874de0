// The executable statements of the language among the item types: the lines that run, that a
// breakpoint can stop on and that the outline editor offers the names of the program to.
// Called by the editor (the Outline Options box, breakpoints) and the run time.
#pragma once

#include "outline/heap.h"

BOOL RunIsStatementType(WORD type);
BOOL RunIsStatementItem(HITEM item);
