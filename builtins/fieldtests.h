// The field validity built-ins and the validity service of the engine: a field's text tested as a number, a decimal, an integer or a
// date/time by the field's own format and mask, tested for emptiness, and a control cleared.
#pragma once

#include "platform/win/wintypes.h"

// A field's text checked by its data type: an empty text, a String field and any window other
// than a data field, multi-line field, table column or spin field are TRUE; a Date/Time or
// Number text that does not parse is FALSE and, with mode 1, shows "Invalid date value: %s" or
// "Invalid number value: %s" with the text cut to 39 characters.
BOOL RunValidateFieldText(HWND field, int mode);

// Fills the table slots of the field validity built-ins.
void KorFillFieldTestBuiltins(FARPROC* table);
