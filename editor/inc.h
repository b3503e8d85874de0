// Include libraries: the search path of library files (the "IncludePath" setting) and the
// search of a library's file along it.
#pragma once

#include "platform/win/wintypes.h"

// Checks a ';'-separated path: fewer than 20 separators (2708), no white space (2711).
BOOL IncValidateIncludePath(LPCSTR path);
// After validation: ".\" first, then each element with a trailing backslash (20 entries at most).
BOOL IncSetIncludePath(LPCSTR path);
// The search directories now in force, in order.
int IncIncludePathCount();
LPCSTR IncIncludePathEntry(int index);
// Where a library file is: a name with a drive or directory part as it is; otherwise the first
// search directory that holds it as a regular file. Not found: FALSE when the user set a path,
// else the name as given. Start-up hands it to the file layer (AppFileSetIncludeSearch).
BOOL IncSearchIncludePath(LPSTR out, int size, LPCSTR name);
// A regular file (not a folder) of that DOS-style name exists.
BOOL IncIsRegularFile(LPCSTR dosName);
