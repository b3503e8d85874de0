// The field validity built-ins: a field's text tested as a number, a decimal, an integer or a
// date/time by the field's own format and mask, tested for emptiness, and a control cleared.
#pragma once

#include "platform/win/wintypes.h"

// Fills the table slots of the field validity built-ins.
void KorFillFieldTestBuiltins(FARPROC* table);
