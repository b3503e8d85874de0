// Include libraries: the search path of library files (the "IncludePath" setting).
#pragma once

#include "platform/win/wintypes.h"

// Checks a ';'-separated path: fewer than 20 separators (2708), no white space (2711).
BOOL IncValidateIncludePath(LPCSTR path);
// After validation: ".\" first, then each element with a trailing backslash (20 entries at most).
BOOL IncSetIncludePath(LPCSTR path);
// The search directories now in force, in order.
int IncIncludePathCount();
LPCSTR IncIncludePathEntry(int index);
