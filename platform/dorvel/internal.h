// The client library's own records: connections (one per database/user/password text, shared by
// all cursors of that identity and holding its one transaction), cursors (a statement, its binds,
// select buffers, current row and result set) and the table of functions each back end fills.
// Only the files of platform/dorvel include this.
#pragma once

#include "platform/dorvel/dorvel.h"

#include <cstdint>
#include <string>
#include <vector>

// Our error numbers (texts, reasons and remedies in resources/ERROR.SQL).
enum : int {
  dorErrSyntax = 101, dorErrNoTable = 102, dorErrNoColumn = 103, dorErrExists = 104,
  dorErrValueCount = 105, dorErrTypeMismatch = 106, dorErrDivideByZero = 107, dorErrTooLong = 108,
  dorErrOutOfRange = 109, dorErrBadDate = 110, dorErrUnique = 111, dorErrNotNull = 112,
  dorErrForeignKey = 113, dorErrCheck = 114, dorErrDeadlock = 115, dorErrLockTimeout = 116,
  dorErrSerialization = 117, dorErrPermission = 118, dorErrReadOnly = 119, dorErrDiskFull = 120,
  dorErrCorrupt = 121, dorErrInterrupted = 122, dorErrDatabase = 199,
  dorErrNoDatabase = 201, dorErrNoServer = 202, dorErrLogin = 203, dorErrConnectText = 204,
  dorErrNoCursors = 205, dorErrBadCursor = 206, dorErrBusy = 207, dorErrNotInit = 208,
  dorErrConnectionLost = 209, dorErrBadName = 210, dorErrOpenFile = 211,
  dorErrNotCompiled = 301, dorErrNotExecuted = 302, dorErrNoRow = 303, dorErrBadColumn = 304,
  dorErrBadBind = 305, dorErrUnbound = 306, dorErrBadType = 307, dorErrBadLength = 308,
  dorErrConvert = 309, dorErrNoResultSet = 310, dorErrNotSelect = 311, dorErrNoLongData = 312,
  dorErrBadParameter = 313, dorErrReadOnlyParameter = 314, dorErrBadIsolation = 315,
  dorErrNoStored = 316, dorErrBadStoredName = 317, dorErrCursorName = 318,
  dorErrRestriction = 319, dorErrTooManyBinds = 320, dorErrBufferSmall = 321,
  dorErrEmptyStatement = 322,
};

struct DorError {
  int number = 0;
  int position = 0;          // offset in the statement text as the caller gave it, 0 when none
  bool rolledBack = false;   // the transaction was rolled back by the failure
};

// A value of the current row as the back end holds it (text and blob point into back-end memory
// that stays valid until the next row).
enum : BYTE { dvNull = 0, dvInt = 1, dvReal = 2, dvText = 3, dvBlob = 4 };
struct DorValue {
  BYTE kind = dvNull;
  int64_t i = 0;
  double r = 0;
  const char* p = nullptr;
  size_t n = 0;
};

// A bound value, already in the database's form (text in UTF-8).
struct DorBound {
  bool set = false;
  BYTE kind = dvNull;
  bool longData = false;
  int64_t i = 0;
  double r = 0;
  std::string s;
};

struct DorColumn {
  std::string name;          // Windows-1252
  BYTE type = dorColVarchar;
  BYTE length = 0;
  BYTE precision = 0;
  BYTE scale = 0;
  BYTE nullable = 1;
};

struct DorSelect {
  BYTE type = 0;             // 0 = no buffer for this column
  BYTE* buffer = nullptr;
  BYTE length = 0;
};

struct DorCursor;
struct DorConnection;

// Where a database name leads.
struct DorTarget {
  int backend = 0;           // dorBackSqlite or dorBackPostgres
  std::string location;      // SQLite: the file path; PostgreSQL: the connection URI
};
enum : int { dorBackSqlite = 1, dorBackPostgres = 2 };

// The table of functions of one back end. Every function that can fail fills the DorError and
// returns FALSE.
struct DorBackend {
  BOOL (*open)(DorConnection* c, const DorTarget& t, const std::string& user,
               const std::string& password, DorError* e);
  void (*close)(DorConnection* c);
  BOOL (*run)(DorConnection* c, const char* sqlUtf8, DorError* e);   // a statement without rows
  BOOL (*prepare)(DorCursor* k, DorError* e);   // k->sql -> columns, paramCount
  void (*finish)(DorCursor* k);                 // drops the prepared statement
  BOOL (*execute)(DorCursor* k, DorError* e);   // binds and runs; rows ready for step
  int (*step)(DorCursor* k, DorError* e);       // 1 a row, 0 end, -1 error
  void (*column)(DorCursor* k, int col, DorValue* v);
  BOOL (*seek)(DorCursor* k, LONG row);         // random access when not 0 (rows held in memory)
  LONG (*count)(DorCursor* k);
  BOOL (*listDatabases)(const DorTarget& t, std::vector<std::string>* names, DorError* e);
  BOOL (*setIsolation)(DorConnection* c, const std::string& level, DorError* e);
  BOOL (*setLockTimeout)(DorConnection* c, WORD seconds, DorError* e);
  const char* planPrefix;                       // "EXPLAIN QUERY PLAN " / "EXPLAIN "
  int planColumn;                               // the column that holds the plan text
  // The catalogue statements of the catalog commands (:1 the table name, :2 the creator, each
  // NULL for any): the tables give TBNAME, CREATOR, REMARKS; the columns TBNAME, CREATOR,
  // COLNAME, the type and its modifier as describeType reads them, NULLS ("Y"/"N"), REMARKS.
  const char* catalogTables;
  const char* catalogColumns;
  void (*describeType)(const std::string& type, const std::string& modifier, DorColumn* col);
  // The database brand the client reports: 1 for SQLite, whose tables have ROWID; PostgreSQL
  // has no row identifiers and reports 10, so that callers use key columns.
  DWORD brand;
};

extern const DorBackend kDorSqlite;
extern const DorBackend kDorPostgres;

struct DorConnection {
  std::string identity;      // the connect text; in memory only, never written anywhere
  std::string database;
  const DorBackend* ops = nullptr;
  void* handle = nullptr;    // sqlite3* or PGconn*
  int users = 0;
  bool inTransaction = false;
  bool busy = false;         // a client call is running on it (the yield callback may run)
  bool autocommit = false;
  bool rollbackOnTimeout = false;
  bool rollbackAtClose = false;
  std::string isolation = "RR";
  WORD lockTimeout = 300;
  std::string version;
};

struct DorCursor {
  bool used = false;
  WORD number = 0;
  DorConnection* conn = nullptr;
  // statement
  bool compiled = false;
  BYTE commandType = 0;
  std::string original;      // the text as the caller gave it (Windows-1252)
  std::string sql;           // translated, UTF-8
  std::vector<uint32_t> charStart;   // byte offset in sql of each character of original
  void* stmt = nullptr;      // back end's prepared statement
  std::string stmtName;
  std::vector<DorColumn> columns;
  int paramCount = 0;
  std::vector<DorBound> binds;
  std::vector<uint32_t> paramTypes;  // PostgreSQL: the types the server inferred
  int longBind = 0;          // bind number receiving long data, 0 when none
  std::string longData;
  // execution and fetch
  bool executed = false;
  bool pendingRow = false;   // SQLite: the first row was stepped at execute
  bool sourceDone = false;
  bool haveRow = false;
  LONG modified = 0;
  std::vector<DorSelect> selects;
  std::vector<BYTE> fetchedLength;
  std::vector<BYTE> fetchedStatus;
  // result-set mode
  bool resultSetOn = false;
  bool resultSetScroll = false;
  LONG nextRow = 0;          // the row the next DorFetch reads
  LONG currentRow = -1;
  std::string cache;         // rows kept for positioning (back ends without random access)
  std::vector<size_t> cacheRow;
  std::vector<DorValue> rowValues;   // the values of a kept row, decoded for a fetch
  // long data read
  int longColumn = 0;
  LONG longRow = -2;
  std::string longValue;
  size_t longOffset = 0;
  // back end's state of the current result
  void* result = nullptr;
  LONG resultRow = -1;
  std::vector<std::string> scratch;
  // errors of the last failure
  DorError error;
  // settings
  std::string name;
  bool preserve = false;
  bool fetchThrough = false;
  bool noPrebuild = false;
  LONG parm3018 = 0;
  WORD inMessage = 0;
  WORD outMessage = 0;
  bool rollbackOnExit = false;
  // a catalog command: its kind (0 none), conditions and the catalog columns selected; its rows
  // are held in the cache from execute on
  int catalog = 0;
  std::string catalogTable, catalogCreator;
  std::vector<int> catalogSelect;
};

// text.cpp
std::string DorToUtf8(const char* text, size_t length);
std::string DorFromUtf8(const char* text, size_t length);
BOOL DorTranslate(const std::string& original, int backend, std::string* sql,
                  std::vector<uint32_t>* charStart, int* paramCount, DorError* e);
BYTE DorClassify(const std::string& text);
int DorPositionFromUtf8Offset(const DorCursor* k, size_t byteOffset);
bool DorIsNameOk(const std::string& name);

// values.cpp
BOOL DorBindValue(BYTE type, const BYTE* data, WORD length, int backend, DorBound* out, DorError* e);
BOOL DorPutValue(DorCursor* k, int col, const DorValue& v);
std::string DorValueText(const DorValue& v);   // the value as Windows-1252 text

// errors.cpp
int DorMapSqlite(int code, int extended, const char* message);
int DorMapSqlState(const char* state);
BOOL DorErrorFileLookup(int number, std::string* text, std::string* reason, std::string* remedy);

// names.cpp
BOOL DorResolve(const std::string& database, DorTarget* t, DorError* e);
std::string DorDataDirectory();
BOOL DorEnsureDataDirectory();
BOOL DorListDataDirectory(std::vector<std::string>* names);

// catalog.cpp
enum : int { dorCatalogTables = 1, dorCatalogColumns = 2 };
bool DorIsCatalogCommand(const std::string& text);
BOOL DorCatalogCompile(DorCursor* k, DorError* e);     // k->original -> catalog fields, columns
// One row of the catalogue statement (its raw UTF-8 texts) as the values of the selected
// columns; texts holds the bytes the values point at.
void DorCatalogRow(DorCursor* k, const std::vector<std::string>& raw, std::vector<std::string>* texts,
                   std::vector<DorValue>* values);

// client.cpp: shared by the back ends
void DorYield();
void DorFail(DorError* e, int number, int position = 0, bool rolledBack = false);
