// The tools library's string services that callers use by name.
#pragma once

#include "platform/win/wintypes.h"

// TRUE when the two zero-terminated texts are equal byte for byte (case counts); a null text
// equals only a null or empty one.
BOOL VtrStringEqual(LPCSTR a, LPCSTR b);
