// Libraries kept in a database table: one row per outline, "FXNAME" its name, "FXAPP" the whole
// binary application file as a long value, "FXLASTMOD" the time of its last store (set by the
// database). Reads a row into a file or just its header, stores a file back into its row, reads
// the last-change time and tests a connection, all through the Dbc* wrappers.
// The table name goes into the statement as an identifier (checked first); the library name is
// always a bind value.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Letters, digits, '_', '$', '#' and at most one '.', not empty.
BOOL IncIsValidDbTable(LPCSTR table);

// headerOnly FALSE: writes the stored application into file (created or truncated). A value that
// cannot be read whole writes no file. headerOnly TRUE: reads the first headerSize bytes into
// header, writes no file; TRUE when the value is longer than the header and all of it was read.
// Failures are shown as boxes (3530..3536, 2114) and give FALSE.
BOOL IncFetchDbLibrary(LPCSTR table, LPCSTR name, LPCSTR database, LPCSTR user, LPCSTR password,
                       LPCSTR file, BOOL headerOnly, UINT headerSize, LPVOID header);
// Stores the file's contents as the long value of the row named name and sets its last-change
// time; commits. A name without a row changes nothing and gives 3534 and FALSE; a piece that
// cannot be sent stores nothing (3533, FALSE).
BOOL IncStoreDbLibrary(LPCSTR table, LPCSTR name, LPCSTR database, LPCSTR user, LPCSTR password,
                       LPCSTR file);
// The row's "FXLASTMOD" in the client's Date/Time form into value (*length: the buffer's size
// on entry, the value's length on return). Errors are reported as compile errors of item.
BOOL IncQueryDbLibraryTime(HITEM item, LPVOID value, WORD* length, LPCSTR table, LPCSTR name,
                           LPCSTR database, LPCSTR user, LPCSTR password);
// Connects and disconnects; no box.
BOOL IncTestDbConnect(LPCSTR database, LPCSTR user, LPCSTR password);
