// DORVEL, the database client library: one client API over two back ends, SQLite (the embedded
// default) and PostgreSQL (libpq, for databases shared by many users). Every call takes a client
// cursor number first (except start, end, error texts and the named directory) and returns 0 for
// success or one of our error numbers (ERROR.SQL). The SQL run time reaches it only through the
// Dbc* wrappers of sql/dbc.h. Text crossing this API is Windows-1252; the databases hold UTF-8.
#pragma once

#include "platform/win/wintypes.h"

// The yield callback handed to DorInit; the client calls it during long operations.
typedef int (*DORYIELDPROC)();

// Program data types given to DorBind and DorSetSelectBuffer.
enum : BYTE {
  dorTypeText = 1,        // text (automatic INTO lists)
  dorTypeString = 2,      // string
  dorTypeNumber = 11,     // the 12 digit bytes of a NUMBER (its length byte apart)
  dorTypeDateTime = 12,   // a Date/Time in the NUMBER digit form
  dorTypeDate = 15,       // a Date/Time whose length byte had 2 in its high bits (date field)
  dorTypeTime = 16,       // a Date/Time whose length byte had 7 in its high bits (time field)
};

// Column types reported by DorDescribe.
enum : BYTE {
  dorColInteger = 1, dorColSmallint = 2, dorColTimestamp = 3, dorColChar = 4, dorColVarchar = 5,
  dorColLong = 6, dorColDecimal = 7, dorColDate = 8, dorColTime = 9, dorColFloat = 10,
};

// Column types reported by DorDescribeColumn (the external view).
enum : BYTE { dorExtText = 1, dorExtNumber = 2, dorExtDateTime = 3, dorExtLong = 4 };

// Command types reported by DorCommandType.
enum : BYTE {
  dorCmdSelect = 1, dorCmdInsert = 2, dorCmdUpdate = 3, dorCmdDelete = 4, dorCmdCreate = 5,
  dorCmdDrop = 6, dorCmdAlter = 7, dorCmdOther = 8, dorCmdCommit = 9, dorCmdRollback = 10,
};

// Fetch results and the positioning result beyond the last row.
enum : int { dorFetchRow = 0, dorFetchEnd = 1, dorFetchUpdated = 2, dorFetchDeleted = 3,
             dorBeyondLastRow = 144 };

// Status byte of DorGetFetchedLength.
enum : BYTE { dorStatusValue = 0, dorStatusNull = 1, dorStatusTruncated = 2 };

// Status byte (offset 22 of the DorResultSetStatus record).
enum : BYTE { dorSetComplete = 1, dorSetPartial = 2, dorSetNoResult = 3 };
enum : int { dorSetStatusSize = 24, dorSetStatusOffset = 22 };

// Database parameters by number.
enum : WORD {
  dorParmBrand = 1003, dorParmVersion = 1004, dorParmIsolation = 3001, dorParmLockTimeout = 3002,
  dorParmPreserve = 3003, dorParmAutocommit = 3006, dorParmRollbackOnTimeout = 3007,
  dorParmFetchThrough = 3010, dorParmNoPrebuild = 3011, dorParm3018 = 3018,
};

// Kinds of DorErrorReasonRemedy (bits).
enum : int { dorErrReason = 2, dorErrRemedy = 4 };

// dorParmTextRoom: the room DorGetParameter assumes for a text value (the run time gives 50).
enum : int { dorErrorTextSize = 640, dorConnectTextMax = 101, dorParmTextRoom = 50 };

// Start and end.
int DorInit(DORYIELDPROC yield);
int DorExit();

// Connections and cursors. The connect text is "database/user/password".
int DorConnect(WORD* pCursor, const char* connect, int noRecovery);
int DorDisconnect(WORD cursor);
int DorRollbackOnExit(WORD cursor);

// Statements.
int DorCompile(WORD cursor, const char* text, int length);
int DorExecute(WORD cursor);
int DorCommit(WORD cursor);
int DorReleaseStatement(WORD cursor);
int DorCommandType(WORD cursor, BYTE* pType);
int DorColumnCount(WORD cursor, BYTE* pCount);
// The name buffer holds at least 32 bytes: the name is cut at 31 characters and terminated.
int DorDescribe(WORD cursor, BYTE column, BYTE* pType, BYTE* pLength, char* name, BYTE* pNameLength,
                BYTE* pPrecision, BYTE* pScale);
int DorDescribeColumn(WORD cursor, BYTE column, BYTE* pExtType, WORD* pLength, WORD wReserved1,
                      WORD wReserved2, BYTE* pPrecision, BYTE* pScale, BYTE* pNullable);
// A string's length counts its terminator; a string of 255 characters or more has its whole
// length in the word, so that no value is cut.
int DorBind(WORD cursor, BYTE bind, const void* data, WORD length, BYTE scale, BYTE type);
int DorBindLongBegin(WORD cursor, BYTE bind);
int DorWriteLong(WORD cursor, const void* data, UINT length);
int DorEndLongData(WORD cursor);

// Fetching.
int DorSetSelectBuffer(WORD cursor, BYTE column, BYTE type, void* buffer, BYTE length);
int DorFetch(WORD cursor);
int DorFetchRowAt(WORD cursor, LONG row);
int DorGetFetchedLength(WORD cursor, BYTE column, BYTE* pLength, BYTE* pStatus);
int DorGetLongLength(WORD cursor, BYTE column, DWORD* pLength);
int DorReadLong(WORD cursor, BYTE column, void* buffer, UINT length, UINT* pRead);

// Result-set mode.
int DorResultSetOn(WORD cursor);
int DorResultSetScroll(WORD cursor);
int DorResultSetOff(WORD cursor, const char* text, WORD length);
int DorResultSetStatus(WORD cursor, BYTE* record24);
int DorResultSetCount(WORD cursor, LONG* pCount);
int DorModifiedRows(WORD cursor, LONG* pCount);

// Errors of the cursor's last failure, and the texts of ERROR.SQL.
int DorLastError(WORD cursor, WORD* pError);
int DorErrorPosition(WORD cursor, WORD* pPosition);
int DorRollbackFlag(WORD cursor, BYTE* pFlag);
int DorErrorText(int error, char* buffer640);
int DorErrorReasonRemedy(int error, int kind, char* buffer, WORD size, WORD* pLength);

// Settings.
int DorSetCursorName(WORD cursor, const char* name, WORD length);
int DorSetIsolation(WORD cursor, const char* level);
int DorSetLockTimeout(WORD cursor, WORD seconds);
int DorSetInMessage(WORD cursor, WORD size);
int DorSetOutMessage(WORD cursor, WORD size);
// Numbers come as 32-bit values (length 4), texts zero-terminated in at most dorParmTextRoom
// bytes. A number is set by address with length 0 (or its width, 1, 2 or 4).
int DorGetParameter(WORD cursor, WORD parameter, void* buffer, WORD* pLength);
int DorSetParameter(WORD cursor, WORD parameter, const void* buffer, WORD length);

// Stored commands, plans and directories.
int DorStoreCommand(WORD cursor, const char* name, WORD nameLength, const char* text, WORD textLength);
int DorRetrieveCommand(WORD cursor, const char* name, WORD nameLength);
int DorDropCommand(WORD cursor, const char* name, WORD nameLength);
int DorExecutionPlan(WORD cursor, char* buffer, WORD size);
int DorDirectory(WORD cursor, char* buffer, WORD size);
int DorDirectoryByName(const char* server, char* buffer, WORD size);

// Where ERROR.SQL is looked for: the given file, else $FORMIDEX_ERRORSQL, else next to the
// program (and in its ../resources). Tests set it; an empty text restores the default search.
void DorSetErrorFile(const char* path);
