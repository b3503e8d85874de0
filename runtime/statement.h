// Statement items: the outline item types that the run time executes as statements (the ones a
// breakpoint can sit on). Called by the debugger's breakpoint commands and the outline editor.
#pragma once

#include "outline/heap.h"

BOOL RunIsStatementType(WORD type);
BOOL RunIsStatementItem(HITEM item);
