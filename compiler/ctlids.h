// The compiler's control-id pass: the DLGITEM numbers that the run-mode windows of an outline
// take as their control ids. The compiler driver calls it; until the driver runs a whole
// compile, programs that create windows without compiling call it themselves.
#pragma once

#include "outline/heap.h"

// Numbers the child windows of a window item in outline order from the first id of the
// window's kind (4097 form windows and dialog boxes, 0x8000 tables); a child that is itself a
// window with children numbers its own from its own first id; the Tool Bar children of a form
// kind start at 0x7801, those of an MDI window at 0x7001. An MDI window numbers the windows of
// its contents too. FALSE when an id could not be stored.
BOOL CmpAssignControlIds(HITEM window);
// The pass over every top-level window item of the current outline.
BOOL CmpAssignAllControlIds();
