// The Dbc* wrappers: each passes its arguments to one call of the client library and turns the
// result into what its callers rely on (TRUE exactly when the client returned 0, or the value
// itself). Only DbcErrorText writes a text of its own (string 3404), for a number missing from
// ERROR.SQL.
// Called by the SQL run time, the database browser and the include-library code.
#include "sql/dbc.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "resources/fdxids.h"

// Forwards database work to the client library and keeps no state of its own. DbcConnect yields
// the cursor that the statement, fetch and long-data calls pass on until DbcDisconnect. Most
// wrappers turn the client's 0 into TRUE, but those returning int hand back a client-style code in
// which 0 is success, so the two kinds must be tested in opposite ways. After a failure
// DbcLastError gives the number and DbcErrorText its text. Column and bind numbers pass through
// Low, which keeps the low byte only, so callers must stay below 256.
static BYTE Low(WORD w) { return LOBYTE(w); }

BOOL DbcInit(DORYIELDPROC yield, int* pResult) {
  int r = DorInit(yield);
  // The BOOL hides which error occurred; pResult, when given, receives the client's code on
  // success too.
  if (pResult) *pResult = r;
  return r == 0;
}

BOOL DbcExit() { return DorExit() == 0; }

// The whole "database/user/password" text goes to the client, which answers for any length
// (it refuses a text over its limit); cutting it here would name another identity.
int DbcConnect(WORD* pCursor, LPCSTR database, LPCSTR user, LPCSTR password, int noRecovery) {
  // A null part counts as empty but keeps its slash, so the positions hold: "ORDERS" with no user
  // and no password gives "ORDERS//".
  const char* parts[3] = {database ? database : "", user ? user : "", password ? password : ""};
  std::vector<char> connect;
  for (int i = 0; i < 3; i++) {
    if (i) connect.push_back('/');
    connect.insert(connect.end(), parts[i], parts[i] + strlen(parts[i]));
  }
  connect.push_back(0);
  WORD cursor = 0;
  // The client gets a pointer into the vector, so the wipe must wait until this call has returned.
  int r = DorConnect(&cursor, connect.data(), noRecovery);
  memset(connect.data(), 0, connect.size());              // the password stays nowhere
  // On failure the caller's cursor is left untouched; only a result of 0 makes it valid.
  if (r == 0 && pCursor) *pCursor = cursor;
  return r;
}

BOOL DbcDisconnect(WORD cursor) { return DorDisconnect(cursor) == 0; }
BOOL DbcCompile(WORD cursor, LPCSTR text, WORD length) { return DorCompile(cursor, text, length) == 0; }
BOOL DbcExecute(WORD cursor) { return DorExecute(cursor) == 0; }
BOOL DbcCommit(WORD cursor) { return DorCommit(cursor) == 0; }
// The client's result is dropped here and in DbcRollbackOnExit, so a caller cannot learn of a
// failure from the call itself.
void DbcReleaseStatement(WORD cursor) { DorReleaseStatement(cursor); }
void DbcRollbackOnExit(WORD cursor) { DorRollbackOnExit(cursor); }
BOOL DbcCommandType(WORD cursor, BYTE* pType) { return DorCommandType(cursor, pType) == 0; }

BYTE DbcColumnCount(WORD cursor, BYTE* pCount) {
  BYTE n = 0;
  // Discards whatever a failing call may have stored. A count of 0 therefore means either no
  // columns or an error, and DbcLastError has to tell them apart.
  if (DorColumnCount(cursor, &n) != 0) n = 0;
  if (pCount) *pCount = n;
  return n;
}

BOOL DbcDescribe(WORD cursor, WORD column, BYTE* pType, BYTE* pLength, LPSTR name,
                 BYTE* pNameLength, BYTE* pPrecision, BYTE* pScale) {
  return DorDescribe(cursor, Low(column), pType, pLength, name, pNameLength, pPrecision, pScale) == 0;
}

BOOL DbcDescribeColumn(WORD cursor, WORD column, BYTE* pExtType, WORD* pLength, WORD w1, WORD w2,
                       BYTE* pPrecision, BYTE* pScale, BYTE* pNullable) {
  return DorDescribeColumn(cursor, Low(column), pExtType, pLength, w1, w2, pPrecision, pScale,
                           pNullable) == 0;
}

BOOL DbcSetSelectBuffer(WORD cursor, WORD column, WORD type, LPVOID buffer, WORD length) {
  // The length is narrowed as well: callers must keep it at 255 or below, as 256 would arrive as
  // 0. DbcBind passes its length whole.
  return DorSetSelectBuffer(cursor, Low(column), Low(type), buffer, Low(length)) == 0;
}

// The client's code comes back as it is, here and in DbcFetchRowAt; a nonzero answer is not
// success as it is in the BOOL wrappers.
int DbcFetch(WORD cursor) { return DorFetch(cursor); }
int DbcFetchRowAt(WORD cursor, LONG row) { return DorFetchRowAt(cursor, row); }

BOOL DbcGetFetchedLength(WORD cursor, WORD column, BYTE* pLength, BYTE* pStatus) {
  return DorGetFetchedLength(cursor, Low(column), pLength, pStatus) == 0;
}

BOOL DbcGetLongLength(WORD cursor, WORD column, DWORD* pLength) {
  return DorGetLongLength(cursor, Low(column), pLength) == 0;
}

BOOL DbcReadLong(WORD cursor, WORD column, LPVOID buffer, UINT length, UINT* pRead) {
  return DorReadLong(cursor, Low(column), buffer, length, pRead) == 0;
}

void DbcEndLongData(WORD cursor) { DorEndLongData(cursor); }
void DbcBindLongBegin(WORD cursor, WORD bind) { DorBindLongBegin(cursor, Low(bind)); }
BOOL DbcWriteLong(WORD cursor, const void* data, UINT length) {
  return DorWriteLong(cursor, data, length) == 0;
}

BOOL DbcBind(WORD cursor, WORD bind, const void* data, WORD length, WORD scale, WORD type) {
  // the whole word: a string of 255 characters or more keeps its length instead of being cut
  return DorBind(cursor, Low(bind), data, length, Low(scale), Low(type)) == 0;
}

WORD DbcLastError(WORD cursor, WORD* pError) {
  // The call's own result is not looked at, so this 0 is the answer when the client stores
  // nothing. The local also lets callers pass a null pError and use the return value alone;
  // DbcErrorPosition and DbcRollbackFlag work the same way.
  WORD e = 0;
  DorLastError(cursor, &e);
  if (pError) *pError = e;
  return e;
}

WORD DbcErrorPosition(WORD cursor, WORD* pPosition) {
  WORD p = 0;
  DorErrorPosition(cursor, &p);
  if (pPosition) *pPosition = p;
  return p;
}

BYTE DbcRollbackFlag(WORD cursor, BYTE* pFlag) {
  BYTE f = 0;
  DorRollbackFlag(cursor, &f);
  if (pFlag) *pFlag = f;
  return f;
}

int DbcErrorText(int error, LPSTR buffer640) {
  // The sign is dropped, so -805 and 805 find the same text, and the substitute text shows the
  // positive number.
  if (error < 0) error = -error;
  char text[dorErrorTextSize];
  int result = DorErrorText(error, text);
  if (result != 0) {
    char format[96];
    // If the string table has no such text either, the built-in English format is used, so text is
    // filled in any case.
    if (!LoadString(KrnProgramInstance(), IDS_SQLERRNOTFOUND, format, sizeof format))
      lstrcpy(format, "SQL Error %d, not found in ERROR.SQL file.");
    wsprintf(text, format, error);
    // Replaces the client's code, so that callers can tell the substitute from a text that was
    // found.
    result = sqlErrTextNotFound;
  }
  // Copies the string and its zero, not the whole array. A null buffer asks only whether the text
  // exists.
  if (buffer640) memcpy(buffer640, text, strlen(text) + 1);
  return result;
}

BOOL DbcErrorReasonRemedy(int error, int kind, LPSTR buffer, WORD size, WORD* pLength) {
  return DorErrorReasonRemedy(error, kind, buffer, size, pLength) == 0;
}

BOOL DbcResultSetOn(WORD cursor) {
  // Scrolling is requested only once the result set is on. If that second call fails, the answer
  // is FALSE although the first one succeeded, and nothing here switches it off again.
  return DorResultSetOn(cursor) == 0 && DorResultSetScroll(cursor) == 0;
}

BOOL DbcResultSetOff(WORD cursor, LPCSTR text, WORD length) {
  return DorResultSetOff(cursor, text, length) == 0;
}

BOOL DbcResultSetStatus(WORD cursor, BYTE* record24) { return DorResultSetStatus(cursor, record24) == 0; }
// Returns the client's code, while DbcModifiedRows next to it returns a BOOL: 0 is success here
// and failure there.
int DbcResultSetCount(WORD cursor, LONG* pCount) { return DorResultSetCount(cursor, pCount); }
BOOL DbcModifiedRows(WORD cursor, LONG* pCount) { return DorModifiedRows(cursor, pCount) == 0; }

BOOL DbcSetCursorName(WORD cursor, LPCSTR name, WORD length) {
  return DorSetCursorName(cursor, name, length) == 0;
}

BOOL DbcSetIsolation(WORD cursor, LPCSTR level) { return DorSetIsolation(cursor, level) == 0; }
BOOL DbcSetLockTimeout(WORD cursor, WORD seconds) { return DorSetLockTimeout(cursor, seconds) == 0; }
BOOL DbcSetInMessage(WORD cursor, WORD size) { return DorSetInMessage(cursor, size) == 0; }
BOOL DbcSetOutMessage(WORD cursor, WORD size) { return DorSetOutMessage(cursor, size) == 0; }

BOOL DbcGetParameter(WORD cursor, WORD parameter, LPVOID buffer, WORD* pLength) {
  return DorGetParameter(cursor, parameter, buffer, pLength) == 0;
}

BOOL DbcSetParameter(WORD cursor, WORD parameter, const void* buffer, WORD length) {
  return DorSetParameter(cursor, parameter, buffer, length) == 0;
}

BOOL DbcSetParameter3018(WORD cursor, LONG value) {
  BYTE v[4];
  SetDword(v, 0, (DWORD)value);
  // The value travels as the four bytes of v, with 0 as the length; DbcSetParameter passes on the
  // length its caller gives.
  return DorSetParameter(cursor, dorParm3018, v, 0) == 0;
}

BOOL DbcStoreCommand(WORD cursor, LPCSTR name, LPCSTR text) {
  // No lengths are taken from the caller and the client gets 0 for both, so only the terminating
  // zero marks where name and text end.
  return DorStoreCommand(cursor, name, 0, text, 0) == 0;
}

BOOL DbcRetrieveCommand(WORD cursor, LPCSTR name) { return DorRetrieveCommand(cursor, name, 0) == 0; }
BOOL DbcDropCommand(WORD cursor, LPCSTR name) { return DorDropCommand(cursor, name, 0) == 0; }

BOOL DbcExecutionPlan(WORD cursor, LPSTR buffer, WORD size) {
  return DorExecutionPlan(cursor, buffer, size) == 0;
}

// Both directory calls return the client's code unchanged, so 0 must not be read as FALSE.
int DbcDirectory(WORD cursor, LPSTR buffer, WORD size) { return DorDirectory(cursor, buffer, size); }
int DbcDirectoryByName(LPCSTR server, LPSTR buffer, WORD size) {
  return DorDirectoryByName(server, buffer, size);
}
