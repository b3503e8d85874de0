// The language compiler's entry points that the outline store calls.
// Called by the change notes (outline/notify.cpp).
#pragma once

#include "platform/win/wintypes.h"

// Drops the compiled state of the current outline: the symbol tables are freed and every
// item's compiled flag and the outline's compiled flags are cleared.
void CmpUncompile();
