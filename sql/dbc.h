// The database client binding: one thin wrapper per call of the client library DORVEL, each with
// its own name, and the start and end of the client. The SQL run time, the database browser and
// the include-library code call only these. Byte arguments (columns, bind numbers, data types,
// 8-bit lengths) are 16-bit words whose low byte holds the value; pointers point into the
// caller's data and are written before the call returns. Wrappers marked TRUE/FALSE return TRUE
// exactly when the client returned 0; the others return what their comment says.
#pragma once

#include "platform/dorvel/dorvel.h"
#include "platform/win/wintypes.h"

// Start and end (the shell). When the client cannot start, SqlStartup asks "DBMS not
// available" (message 3405) with Abort, Retry and Ignore: Retry tries again, Abort answers FALSE,
// Ignore TRUE.
BOOL SqlStartup();
void SqlShutdown();
int SQLYIELDPROC();                              // the exported yield callback
// The run-time yield routine SQLYIELDPROC calls: it returns 0 when the run time's yield flag is
// off, else the result of the run time's yield. Until the run time sets one, SQLYIELDPROC
// returns 0.
void SqlSetYieldRoutine(int (*routine)());
// The program's hooks around the SQL run time: SqlInitHook (while the window classes are
// registered) makes the run time's yield the client's; SqlExitHook (at exit) takes it away.
BOOL SqlInitHook();
void SqlExitHook();
enum : int { sqlErrTextNotFound = 133 };

BOOL DbcInit(DORYIELDPROC yield, int* pResult);            // pResult: the client's result
BOOL DbcExit();
int DbcConnect(WORD* pCursor, LPCSTR database, LPCSTR user, LPCSTR password, int noRecovery);
BOOL DbcDisconnect(WORD cursor);
BOOL DbcCompile(WORD cursor, LPCSTR text, WORD length);      // length 0: zero-terminated
BOOL DbcExecute(WORD cursor);
BOOL DbcCommit(WORD cursor);
void DbcReleaseStatement(WORD cursor);
void DbcRollbackOnExit(WORD cursor);
BOOL DbcCommandType(WORD cursor, BYTE* pType);
BYTE DbcColumnCount(WORD cursor, BYTE* pCount);               // the count (0 on failure)
// The name buffer holds at least 32 bytes; the name is cut at 31 characters.
BOOL DbcDescribe(WORD cursor, WORD column, BYTE* pType, BYTE* pLength, LPSTR name,
                 BYTE* pNameLength, BYTE* pPrecision, BYTE* pScale);
// The external type (1 text, 2 number, 3 date/time, 4 long), the length, two words the caller
// gives as 0, precision, scale and whether the column allows NULL.
BOOL DbcDescribeColumn(WORD cursor, WORD column, BYTE* pExtType, WORD* pLength, WORD w1, WORD w2,
                       BYTE* pPrecision, BYTE* pScale, BYTE* pNullable);
BOOL DbcSetSelectBuffer(WORD cursor, WORD column, WORD type, LPVOID buffer, WORD length);
int DbcFetch(WORD cursor);                                    // 0 row, 1 end, else error
int DbcFetchRowAt(WORD cursor, LONG row);                     // 0, 144 beyond the end, or error
// The status byte: 0 a value, 1 NULL, 2 the value was cut to the select buffer.
BOOL DbcGetFetchedLength(WORD cursor, WORD column, BYTE* pLength, BYTE* pStatus);
BOOL DbcGetLongLength(WORD cursor, WORD column, DWORD* pLength);
BOOL DbcReadLong(WORD cursor, WORD column, LPVOID buffer, UINT length, UINT* pRead);
void DbcEndLongData(WORD cursor);
void DbcBindLongBegin(WORD cursor, WORD bind);
BOOL DbcWriteLong(WORD cursor, const void* data, UINT length);
BOOL DbcBind(WORD cursor, WORD bind, const void* data, WORD length, WORD scale, WORD type);
WORD DbcLastError(WORD cursor, WORD* pError);                 // the error number
WORD DbcErrorPosition(WORD cursor, WORD* pPosition);          // the position
BYTE DbcRollbackFlag(WORD cursor, BYTE* pFlag);               // not 0: rolled back
int DbcErrorText(int error, LPSTR buffer640);                 // 0, or 133 with the 3404 text
BOOL DbcErrorReasonRemedy(int error, int kind, LPSTR buffer, WORD size, WORD* pLength);
BOOL DbcResultSetOn(WORD cursor);
BOOL DbcResultSetOff(WORD cursor, LPCSTR text, WORD length);
// Status at offset 22: 1 all rows read, 2 rows still to read, 3 no result.
BOOL DbcResultSetStatus(WORD cursor, BYTE* record24);
int DbcResultSetCount(WORD cursor, LONG* pCount);             // the client's result
BOOL DbcModifiedRows(WORD cursor, LONG* pCount);
BOOL DbcSetCursorName(WORD cursor, LPCSTR name, WORD length);
BOOL DbcSetIsolation(WORD cursor, LPCSTR level);
BOOL DbcSetLockTimeout(WORD cursor, WORD seconds);            // 0xFFFF: no limit
BOOL DbcSetInMessage(WORD cursor, WORD size);
BOOL DbcSetOutMessage(WORD cursor, WORD size);
BOOL DbcGetParameter(WORD cursor, WORD parameter, LPVOID buffer, WORD* pLength);
BOOL DbcSetParameter(WORD cursor, WORD parameter, const void* buffer, WORD length);
BOOL DbcSetParameter3018(WORD cursor, LONG value);
BOOL DbcStoreCommand(WORD cursor, LPCSTR name, LPCSTR text);
BOOL DbcRetrieveCommand(WORD cursor, LPCSTR name);
BOOL DbcDropCommand(WORD cursor, LPCSTR name);
BOOL DbcExecutionPlan(WORD cursor, LPSTR buffer, WORD size);
int DbcDirectory(WORD cursor, LPSTR buffer, WORD size);       // the client's result
int DbcDirectoryByName(LPCSTR server, LPSTR buffer, WORD size);
