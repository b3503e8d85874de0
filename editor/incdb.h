// Libraries kept in a database table: one row per outline, "FXNAME" its name, "FXAPP" the whole
// binary application file as a long value, "FXLASTMOD" the time of its last store (set by the
// database). Reads a row into a file or just its header, stores a file back into its row, reads
// the last-change time and tests a connection, all through the Dbc* wrappers.
// The table name goes into the statement as an identifier (checked first); the library name is
// always a bind value.
#pragma once

#include <string>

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

// Copies the text at *cursor up to the next '/' (or its end) into dest, cut at 39 characters,
// and moves *cursor past the '/'; TRUE when a '/' was found. dest holds 40 bytes.
BOOL IncNextSlashField(LPSTR dest, LPCSTR* cursor);

// An application kept in a database row, named by a source "table/name/database/user/password"
// (at most 165 characters; '*' or a missing part is empty), fetched into "dbtmp3.app" in a
// private temporary folder of its own (the current folder may hold a user's file of that name).
// A password the source does not give comes from the environment variable FORMIDEX_DB_PASSWORD,
// which is taken out of this process's environment at once. source receives the five parts as
// they were used, the password included: keep it in memory only. FALSE after the fetch's own
// box, or for a source that is too long; nothing is left behind then.
struct IncDbCopy {
  std::string folder, file, source;
};
BOOL IncFetchDbApplication(LPCSTR source, IncDbCopy* copy);
// Removes the fetched file and its folder.
void IncRemoveDbCopy(IncDbCopy* copy);
