// The SQL run time of a running application: the table of Sql Handles (1-99) and their cursor
// slots, the hidden cursors of the immediate statements, the rewrite of a statement's text (its
// INTO clause taken out, bind references numbered), the compiled INTO and bind variables with
// their buffers, execution and fetching, and the SQL built-ins the built-in table calls. The
// client underneath is DORVEL through the Dbc* wrappers (dbc.h). Called by the built-in table
// and by the end of user mode (SqlCloseAll).
#pragma once

#include <string>
#include <vector>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

typedef DWORD HSTRING;

enum : int {
  SQL_HANDLES = 99,
  SQL_FAILED_HANDLE = 999,     // stored into the handle variable when a connect fails
  SQL_MAX_ENTRIES = 255,       // INTO variables, and bind references, per statement
  SQL_NAME_MAX = 97,           // characters of an INTO or bind name
  SQL_CONNECT_TEXT_MAX = 39,   // characters of the database, user and password
};

// Flags of a cursor slot.
enum : BYTE {
  SQLF_HANDED_OUT = 0x01, SQLF_COMPILED = 0x02, SQLF_CONNECTED = 0x04, SQLF_AUTOCOMMIT = 0x08,
  SQLF_PRESERVE = 0x10, SQLF_EXECUTED = 0x20, SQLF_AUTO_INTO = 0x40, SQLF_BROWSER = 0x80,
};

// Messages of the SQL run time.
enum : UINT {
  SQLERR_NO_MEMORY = 3302,     // "Not enough memory to allocate SQL handles."
  SQLERR_NO_CURSORS = 3409,    // "No SQL Cursors remaining."
  SQLERR_BAD_CURSOR = 3424,    // "Invalid cursor."
  SQLERR_NO_RESULT_SETS = 3425,  // "Result sets not available in this DBMS"
};

// ---- the rewrite --------------------------------------------------------------------------------

// A statement as the client receives it: the INTO clause replaced by blanks, each bind
// reference ":name" outside single-quoted literals replaced by ":1", ":2" ... (a colon followed
// by a digit is left alone), with the INTO and bind names in their order.
struct SqlRewritten {
  std::string text;
  std::vector<std::string> into, binds;
};
// FALSE with the message id in *error: 3111 for a name longer than SQL_NAME_MAX, 3019 for more
// than SQL_MAX_ENTRIES INTO names or bind references.
BOOL SqlRewriteStatement(const char* text, SqlRewritten* out, UINT* error);
BOOL SqlIsSelectOrCatalog(const char* text);

// ---- slots --------------------------------------------------------------------------------------

// One INTO variable or bind reference: its value's offset and size in the slot's buffer, its
// compiled code, the client's program data type and the variable's data class.
struct SqlVarEntry {
  WORD offset = 0, size = 0;
  std::vector<BYTE> code;
  BYTE clientType = 0;
  BYTE dataClass = 0;
};

struct SqlCursorSlot {
  WORD cursor = 0;                 // the client cursor
  BYTE flags = 0;
  bool hasIdentity = false;
  std::string identity;            // "database/user/password" of the connection (memory only)
  std::string statementCopy;       // the text of an immediate statement
  std::vector<SqlVarEntry> into, binds;
  LONG row = -1;                   // result-set row, -1 when result-set mode is off
  std::vector<BYTE> intoBuffer, bindBuffer;
  DWORD brand = 0;
  HITEM contextItem = 0;           // the statement whose scope compiles the variables, 0: the running one
};

// The slot of a handle, or 0 when the handle names none (no report).
SqlCursorSlot* SqlSlot(int hSql);
// The slot of a handle, or 0 after "Invalid cursor." through SqlFatalError.
SqlCursorSlot* SqlValidateHandle(int hSql);
// A fatal SQL error: the run-time error box, then the run halts (unwinds to the error frame).
[[noreturn]] void SqlFatalError(UINT id);
// A client failure of a slot (cursor, or the last connect for a failed connect): the error
// number is kept for SqlError; the result is FALSE.
BOOL SqlReportError(int hSql);
int SqlLastError();

// Connects a new handle (from the system variables SqlDatabase, SqlUser and SqlPassword, or
// from the given texts): TRUE with *hSql set; FALSE with *hSql 999 after a failed connect.
BOOL SqlConnectHandle(WORD* hSql, const char* database, const char* user, const char* password);
BOOL SqlDisconnectHandle(int hSql);
// Statements of a slot.
BOOL SqlCompileStatement(int hSql, const char* text, BOOL callerReports, BOOL executeAfter);
BOOL SqlExecuteCursor(int hSql, BOOL noReport);
BOOL SqlFetchIntoVars(int hSql, int* fetchCode, BOOL noPositioning);
BOOL SqlImmediateRun(const char* text, int* hSql);
void SqlResetStatement(SqlCursorSlot* slot);
// End of user mode: every slot but the browser's closed (rolled back first after a halt).
void SqlCloseAll();
void SqlClearImmediate();

// ---- built-ins ----------------------------------------------------------------------------------
// As the built-in table calls them: a Sql Handle by value is a word, a Receive Sql Handle a
// pointer to the handle's 2 bytes, a String an HSTRING, a Receive Number a pointer to 13 bytes.
WORD SqlBuiltinImmediate(HSTRING text);                        // 1
WORD SqlBuiltinPrepare(WORD hSql, HSTRING text);               // 2
WORD SqlBuiltinExecute(WORD hSql);                             // 3
WORD SqlBuiltinFetchNext(WORD hSql, BYTE* fetchCode);          // 4
// Result-set mode: back one row, and to a row by number (counted from 0).
WORD SqlBuiltinFetchPrevious(WORD hSql, BYTE* fetchCode);      // 6
WORD SqlBuiltinFetchRow(WORD hSql, const BYTE* row, BYTE* fetchCode);   // 7
WORD SqlBuiltinDisconnect(WORD hSql);                          // 9
WORD SqlBuiltinConnect(BYTE* hSql);                            // 13
WORD SqlBuiltinClearImmediate();                               // 93
WORD SqlBuiltinCommit(WORD hSql);                              // 264
WORD SqlBuiltinPrepareAndExecute(WORD hSql, HSTRING text);     // 448
