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
#include "runtime/array.h"
#include "runtime/exec.h"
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
  SQLERR_FATAL_FRAME = 3422,   // "SQL Error:\r\n%s\r\n\r\nHalt application?"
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
// The names of a stored command's lists: the bind references of bindList, and (wantInto) the
// INTO names of intoList read as an INTO clause. Errors as SqlRewriteStatement's.
BOOL SqlReadNameLists(const char* bindList, const char* intoList, BOOL wantInto, SqlRewritten* out, UINT* error);

// ---- slots --------------------------------------------------------------------------------------

// One INTO variable or bind reference: its value's offset and size in the slot's buffer, its
// compiled code, the client's program data type and the variable's data class.
// A Long String entry holds a string handle (4 bytes) and moves its value with the long-data
// calls. An entry whose variable lives in a function's or window's frame keeps that frame's
// item: it runs only while that frame is current.
struct SqlVarEntry {
  WORD offset = 0, size = 0;
  std::vector<BYTE> code;
  DWORD hookCode = 0;              // what the compile hook returned, when the hooks compiled it
  BYTE clientType = 0;
  BYTE dataClass = 0;
  bool longString = false;
  HITEM frame = 0;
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
  // The context of SqlContextSet: its statement compiles the variables (0: the running
  // statement's context applies) and its registers evaluate them.
  RunContextFrame context{};
};

// A variable name compiled as an INTO entry ("name = __I") or a bind entry ("__B = name") in the
// compile scope of an item, with the pseudo-variable at offset of the current variable buffer:
// the code, the variable's data class, Long String flag and storage class. False after the
// compiler reported the error (its reports may be made quiet by the caller). The report
// writer's inputs compile the same way.
struct SqlCompiledVar {
  std::vector<BYTE> code;
  BYTE dataClass = 0;
  BYTE storage = 0;
  bool longString = false;
};
bool SqlCompileVariable(const std::string& name, HITEM scope, bool into, WORD offset, SqlCompiledVar* out);

// The hook points that external code (built-in 526) can put in place of the compile, bind, fetch
// and free steps of the INTO and bind variables. compile gets the name and 1 for an INTO entry
// (0 for a bind entry) and gives, or answers FALSE, the entry's code, its type (1 and 3 Number, 2 Date/Time, 5 and
// 7 String), the Long String flag, a size and a spare word; bind gives the address of the value
// to bind; fetch gets the code and the address of the fetched value; free gets the code.
struct SqlVarHooks {
  BOOL (*compile)(const char* name, WORD into, DWORD* code, WORD* type, WORD* longString,
                  WORD* size, WORD* spare);
  const void* (*bind)(DWORD code);
  void (*fetch)(DWORD code, void* value);
  void (*free)(DWORD code);
};
// Installs the hooks (active while not 0) and returns the previous ones; 0 takes them away.
const SqlVarHooks* SqlSetVarHooks(const SqlVarHooks* hooks);
BYTE SqlHookTypeToClass(WORD type);

// The slot of a handle, or 0 when the handle names none (no report).
SqlCursorSlot* SqlSlot(int hSql);
// The slot of a handle, or 0 after "Invalid cursor." through SqlFatalError.
SqlCursorSlot* SqlValidateHandle(int hSql);

// ---- errors (sqlerror.cpp) ------------------------------------------------------------------------
// A condition the application cannot handle: string id (formatted with the arguments) inside
// "SQL Error: ... Halt application?", with Yes and No. Yes halts the run (its cursors are rolled
// back and closed at its end) and unwinds; No returns FALSE.
BOOL SqlFatalError(UINT id, ...);
// A client failure of a handle: a When SqlError section before the running statement, else
// KOM_SqlError to the application's actions, else the SQL Error dialog (Halt ends the run). The
// value a section or action returned, else FALSE; a built-in returns its low word.
LONG SqlRouteError(int hSql);
BOOL SqlReportError(int hSql);
// The error number of a handle: the slot's last client error; for a handle that names no slot
// the last connect error when there is one, else 999.
int SqlErrorNumber(int hSql);
// The state the error functions read: the last connect result, a copy of the last statement.
void SqlNoteConnectResult(int result);
void SqlNoteStatement(const std::string& text);
const std::string& SqlLastStatement();
// The SQL Error dialog (resource 38) for a handle: 1 Continue, 0 Halt.
int SqlShowErrorDialog(int hSql);
BOOL SQLDLGFNSQLERROR(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// A free slot for a connect: TRUE with its handle; FALSE after "No SQL Cursors remaining." or
// the no-memory message went through SqlFatalError.
BOOL SqlAllocCursor(WORD* hSql);
// Connects a new handle (from the system variables SqlDatabase, SqlUser and SqlPassword, or
// from the given texts): TRUE with *hSql set; FALSE with *hSql 999 after a failed connect.
BOOL SqlConnectHandle(WORD* hSql, const char* database, const char* user, const char* password);
BOOL SqlDisconnectHandle(int hSql);
// Statements of a slot.
// *shown (when given) tells whether a failure was a compile error the compiler has shown.
BOOL SqlCompileStatement(int hSql, const char* text, BOOL callerReports, BOOL executeAfter,
                         bool* shown = nullptr);
BOOL SqlExecuteCursor(int hSql, BOOL noReport);
// A statement prepared on a handle as built-in 2 does it: kept as the last statement (for the
// error functions and the SQL Error dialog), compiled, its failures reported.
BOOL SqlPrepare(int hSql, const char* text);
BOOL SqlFetchIntoVars(int hSql, int* fetchCode, BOOL noPositioning);
// The whole text of a column of the row just fetched, through the long-data reads.
bool SqlReadLongColumn(WORD cursor, WORD column, std::string* text);
// An immediate statement on a hidden cursor (with the current form's context when asked).
BOOL SqlImmediateRun(const char* text, int* hSql, BOOL withContext);
// The slot's context from the current form window (FALSE when there is none), and its end.
BOOL SqlContextSet(int hSql);
BOOL SqlContextClear(int hSql);
void SqlResetStatement(SqlCursorSlot* slot);
// End of user mode: every slot but the browser's closed (rolled back first after a halt).
void SqlCloseAll();
void SqlClearImmediate();

// A new string handle with the text and one reference (0 when there is no room), and a Receive
// String made fresh with a text (its old string released; the variable is written by bytes).
HSTRING SqlNewString(const char* text, size_t n);
void SqlStoreString(HSTRING* var, const std::string& text);

// Fills a String array from a client's list of zero-terminated names (ended by an empty one,
// read no further than size bytes): a new string per name at element 0, 1, 2 ..., the bounds
// grown 10 at a time and set to 0 to count - 1 at the end (0 to 0, empty, for no names). FALSE
// when names is no String array or memory runs out (the names stored so far kept).
BOOL SqlDirectoryFill(const char* buffer, size_t size, HARRAY names);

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
WORD SqlBuiltinExists(HSTRING text, BYTE* exists);                               // 5
WORD SqlBuiltinNameCursor(WORD hSql, HSTRING name);                               // 8
WORD SqlBuiltinNothing(WORD hSql);                                                // 10
WORD SqlBuiltinSetIsolationLevel(WORD hSql, HSTRING level);                       // 16
WORD SqlBuiltinClose(WORD hSql);                                                  // 102
WORD SqlBuiltinOpen(WORD hSql, HSTRING name);                                     // 103
BYTE* SqlBuiltinGetCursor(WORD hSql, BYTE* result);                               // 197
WORD SqlBuiltinResultSetStatus(WORD hSql, BYTE* status);                          // 201
WORD SqlBuiltinSetResultSet(WORD hSql, WORD on);                                  // 202
WORD SqlBuiltinSetLockTimeout(WORD hSql, const BYTE* seconds);                    // 212
WORD SqlBuiltinGetResultSetCount(WORD hSql, BYTE* count);                         // 213
WORD SqlBuiltinGetModifiedRows(WORD hSql, BYTE* count);                           // 214
WORD SqlBuiltinStore(WORD hSql, HSTRING name, HSTRING statement);                 // 241
WORD SqlBuiltinRetrieve(WORD hSql, HSTRING name, HSTRING bindList, HSTRING intoList);  // 242
WORD SqlBuiltinGetParameter(WORD hSql, const BYTE* dbp, BYTE* number, HSTRING* text);  // 244
WORD SqlBuiltinSetParameter(WORD hSql, const BYTE* dbp, const BYTE* value, HSTRING text);  // 245
WORD SqlBuiltinDropStoredCmd(WORD hSql, HSTRING name);                            // 250
WORD SqlBuiltinGetParameterAll(WORD hSql, const BYTE* parameter, BYTE* number, HSTRING* text,
                               WORD asNumber);                                    // 269
WORD SqlBuiltinSetParameterAll(WORD hSql, const BYTE* parameter, const BYTE* value, HSTRING text,
                               WORD asNumber);                                    // 270
WORD SqlBuiltinSetInMessage(WORD hSql, const BYTE* size);                         // 446
WORD SqlBuiltinSetOutMessage(WORD hSql, const BYTE* size);                        // 447
WORD SqlBuiltinContextClear(WORD hSql);                                           // 522
WORD SqlBuiltinContextSet(WORD hSql);                                             // 523
WORD SqlBuiltinImmediateContext(HSTRING text);                                    // 524
WORD SqlBuiltinExecutionPlan(WORD hSql, HSTRING* plan, const BYTE* room);         // 535
// The names of the databases a client cursor's server holds, or of a server by its name, into
// a String array from element 0 (each element's old string released), its bounds then 0 to the
// last name; FALSE when the client call fails (the array unchanged) or the array is not a
// String array.
WORD SqlBuiltinXDirectory(const BYTE* cursor, HARRAY names);                      // 117
WORD SqlBuiltinDirectoryByName(HSTRING server, HARRAY names);                     // 243
// The last error.
BYTE* SqlBuiltinError(WORD hSql, BYTE* result);                                  // 11
WORD SqlBuiltinGetErrorText(const BYTE* error, HSTRING* text);                    // 12
WORD SqlBuiltinGetErrorPosition(WORD hSql, BYTE* position);                       // 14
WORD SqlBuiltinGetRollbackFlag(WORD hSql, BYTE* flag);                            // 15
WORD SqlBuiltinExtractArgs(const BYTE* wParam, const BYTE* lParam, BYTE* hSql, BYTE* error,
                           BYTE* position);                                       // 43
HSTRING SqlBuiltinGetErrorTextX(const BYTE* error);                               // 476
WORD SqlBuiltinErrorText(const BYTE* error, const BYTE* kind, HSTRING* text, const BYTE* room,
                         BYTE* length);                                           // 534
