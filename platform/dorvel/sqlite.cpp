// The SQLite back end: one sqlite3 handle per connection (WAL journal, so that readers of other
// connections do not block a commit), prepared statements per cursor, rows read one after the
// other. Lock waits and long statements call the yield callback (busy and progress handlers).
// Its function table kDorSqlite is used by client.cpp.
#include "platform/dorvel/internal.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <ctime>

namespace {

sqlite3* Db(DorConnection* c) { return (sqlite3*)c->handle; }
sqlite3_stmt* Stmt(DorCursor* k) { return (sqlite3_stmt*)k->stmt; }

// The low byte of an extended code is the primary one: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
// SQLITE_BUSY. Code and message are read from the connection, so this has to run before another
// call on it replaces them.
void SqliteError(sqlite3* db, int rc, DorError* e) {
  int number = DorMapSqlite(rc & 0xFF, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  DorFail(e, number);
}

// A statement failed while it ran. A transaction that can no longer write (another connection
// committed after it read: its snapshot is stale), or a lock time-out with rollback on time-out,
// is rolled back; the flag tells whether the transaction was lost.
void StatementFailed(DorCursor* k, int rc, DorError* e) {
  DorConnection* c = k->conn;
  sqlite3* db = Db(c);
  bool before = c->inTransaction;
  // Read first, because the ROLLBACK below would replace the connection's last error.
  bool stale = sqlite3_extended_errcode(db) == SQLITE_BUSY_SNAPSHOT;
  SqliteError(db, rc, e);
  sqlite3_reset(Stmt(k));
  k->resultRow = -1;
  if (stale) e->number = dorErrSerialization;
  // Autocommit is off while a transaction is open. SQLite ends the transaction by itself after
  // some errors; autocommit is then on again, and a ROLLBACK would only fail.
  if (before && !sqlite3_get_autocommit(db) &&
      (stale || (e->number == dorErrLockTimeout && c->rollbackOnTimeout)))
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  // The flag follows the real state of the connection, so it covers both the ROLLBACK above and
  // one made by SQLite. The earlier state is needed because autocommit is also on when there was
  // no transaction at all.
  e->rolledBack = before && sqlite3_get_autocommit(db);
  if (e->rolledBack) c->inTransaction = false;
}

// SQLite passes the number of earlier calls for the same lock, and each call sleeps 10 ms. With a
// time-out of 2 seconds the wait ends at count 200; with 0 it ends at the first call, and 0xFFFF
// waits without end. Returning 0 makes the statement fail as busy.
int Busy(void* arg, int count) {
  DorConnection* c = (DorConnection*)arg;
  if (c->lockTimeout != 0xFFFF && (long)count * 10 >= (long)c->lockTimeout * 1000) return 0;
  struct timespec ts = {0, 10 * 1000 * 1000};
  nanosleep(&ts, nullptr);
  DorYield();
  return 1;
}

// A result other than 0 would interrupt the running statement.
int Progress(void*) {
  DorYield();
  return 0;
}

BOOL Open(DorConnection* c, const DorTarget& t, const std::string&, const std::string&, DorError* e) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;   // one thread
  int rc = sqlite3_open_v2(t.location.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DorFail(e, rc == SQLITE_CANTOPEN ? dorErrOpenFile : DorMapSqlite(rc & 0xFF, rc, ""));
    // SQLite usually hands out a handle even when opening fails, so it has to be closed here;
    // closing a null handle does nothing.
    sqlite3_close_v2(db);
    return FALSE;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, Busy, c);
  // Opening alone does not read the file, so a file that is not a database shows up only here.
  // That is why a general database error is turned into an open error below. Foreign keys have to
  // be switched on for each connection.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SqliteError(db, rc, e);
    if (e->number == dorErrDatabase) e->number = dorErrOpenFile;
    sqlite3_close_v2(db);
    return FALSE;
  }
  sqlite3_progress_handler(db, 20000, Progress, nullptr);
  c->handle = db;
  c->version = std::string("SQLite ") + sqlite3_libversion();
  return TRUE;
}

void Close(DorConnection* c) {
  // With this form of close, statements not yet finalized stay valid, and SQLite frees the
  // connection after the last of them.
  sqlite3_close_v2(Db(c));
  c->handle = nullptr;
}

BOOL Run(DorConnection* c, const char* sql, DorError* e) {
  int rc = sqlite3_exec(Db(c), sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return TRUE;
  SqliteError(Db(c), rc, e);
  return FALSE;
}

// Finds the type by looking for words inside the declaration, so the order of the tests matters.
// It returns the type and puts length, precision and scale in col. DECIMAL(10,2) gives n = 10 and
// s = 2 and so precision 10, scale 2.
BYTE Declared(const char* decl, DorColumn* col) {
  std::string d;
  for (const char* p = decl ? decl : ""; *p; p++) d.push_back((char)toupper((unsigned char)*p));
  int n = 0, s = 0;
  size_t paren = d.find('(');
  if (paren != std::string::npos) {
    n = atoi(d.c_str() + paren + 1);
    size_t comma = d.find(',', paren);
    if (comma != std::string::npos) s = atoi(d.c_str() + comma + 1);
  }
  auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
  auto cap = [](int v) { return (BYTE)(v <= 0 ? 254 : v > 254 ? 254 : v); };
  // A result column that is an expression, such as a sum, has no declared type and is described as
  // the longest VARCHAR.
  if (d.empty()) { col->length = 254; return dorColVarchar; }
  // Comes before the character types, because LONG VARCHAR contains VARCHAR too.
  if (has("LONG") || has("CLOB") || has("BLOB") || has("BINARY") || has("BYTEA")) return dorColLong;
  // SMALLINT and BIGINT contain INT, so both are tested before it. In the same way VARCHAR comes
  // before CHAR below.
  if (has("SMALLINT") || has("BOOL")) { col->length = 2; return dorColSmallint; }
  if (has("BIGINT")) { col->precision = 19; col->length = 19; return dorColDecimal; }
  if (has("INT")) { col->length = 4; return dorColInteger; }
  if (has("VARCHAR") || has("TEXT") || has("CHARACTER VARYING")) { col->length = cap(n); return dorColVarchar; }
  if (has("CHAR")) { col->length = cap(n ? n : 1); return dorColChar; }
  if (has("DEC") || has("NUMERIC") || has("NUMBER")) {
    col->precision = (BYTE)(n > 0 && n < 40 ? n : 22);
    col->scale = (BYTE)(s > 0 && s < col->precision ? s : 0);
    col->length = col->precision;
    return dorColDecimal;
  }
  if (has("REAL") || has("FLOA") || has("DOUB")) { col->length = 8; return dorColFloat; }
  // DATETIME and TIMESTAMP contain DATE or TIME, so they have to be tested before those two.
  if (has("TIMESTAMP") || has("DATETIME")) { col->length = 26; return dorColTimestamp; }
  if (has("DATE")) { col->length = 10; return dorColDate; }
  if (has("TIME")) { col->length = 15; return dorColTime; }
  col->length = 254;
  return dorColVarchar;
}

BOOL Prepare(DorCursor* k, DorError* e) {
  sqlite3* db = Db(k->conn);
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, k->sql.c_str(), (int)k->sql.size(), &st, &tail);
  if (rc != SQLITE_OK) {
    SqliteError(db, rc, e);
    // SQLite gives a byte offset into the UTF-8 text, or -1 when the error belongs to no place in
    // it. The offset is mapped back to the caller's characters.
    int off = sqlite3_error_offset(db);
    if (off >= 0) e->position = DorPositionFromUtf8Offset(k, (size_t)off);
    return FALSE;
  }
  // Text with only blanks or comments compiles without an error but gives no statement.
  if (!st) {
    DorFail(e, dorErrEmptyStatement);
    return FALSE;
  }
  // SQLite compiles only the first statement and points tail at the rest. For "SELECT 1; SELECT 2"
  // the semicolon and the blank pass, and the S at offset 10 is reported as a syntax error.
  for (const char* p = tail; p && *p; p++)
    if (!isspace((unsigned char)*p) && *p != ';') {   // one statement per compile
      sqlite3_finalize(st);
      DorFail(e, dorErrSyntax, DorPositionFromUtf8Offset(k, (size_t)(p - k->sql.c_str())));
      return FALSE;
    }
  k->stmt = st;
  int params = sqlite3_bind_parameter_count(st);
  if (params > k->paramCount) k->paramCount = params;
  int n = sqlite3_column_count(st);
  k->columns.assign(n, DorColumn());
  for (int i = 0; i < n; i++) {
    DorColumn& col = k->columns[i];
    const char* name = sqlite3_column_name(st, i);
    col.name = DorFromUtf8(name, strlen(name));
    col.type = Declared(sqlite3_column_decltype(st, i), &col);
  }
  return TRUE;
}

void Finish(DorCursor* k) {
  sqlite3_finalize(Stmt(k));
  k->stmt = nullptr;
}

BOOL Execute(DorCursor* k, DorError* e) {
  sqlite3* db = Db(k->conn);
  sqlite3_stmt* st = Stmt(k);
  // Values cannot be bound while a statement is still in the middle of its rows, so it is reset
  // first. The reset keeps the old bindings, hence the separate call to clear them.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  for (int i = 0; i < k->paramCount; i++) {
    const DorBound& b = k->binds[i];
    int rc = SQLITE_OK;
    if (b.longData) {
      // Long data with a zero byte is stored unchanged as a blob; other long data is converted to
      // UTF-8 and stored as text.
      if (memchr(b.s.data(), 0, b.s.size())) {
        rc = sqlite3_bind_blob64(st, i + 1, b.s.data(), b.s.size(), SQLITE_TRANSIENT);
      } else {
        std::string u = DorToUtf8(b.s.data(), b.s.size());
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; u is gone at the end of this
        // block, before the statement runs.
        rc = sqlite3_bind_text64(st, i + 1, u.data(), u.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    } else if (b.kind == dvInt) {
      rc = sqlite3_bind_int64(st, i + 1, b.i);
    } else if (b.kind == dvReal) {
      rc = sqlite3_bind_double(st, i + 1, b.r);
    } else if (b.kind == dvText) {
      rc = sqlite3_bind_text64(st, i + 1, b.s.data(), b.s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(st, i + 1);
    }
    if (rc != SQLITE_OK) {
      SqliteError(db, rc, e);
      return FALSE;
    }
  }
  // The first step is taken here, so that errors in running the statement come from Execute. If it
  // finds a row, pendingRow tells Step to hand out that row without moving on.
  int rc = sqlite3_step(st);
  k->resultRow = 0;
  if (rc == SQLITE_ROW) {
    k->pendingRow = !k->columns.empty();
    if (k->columns.empty()) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    }
  }
  if (rc == SQLITE_DONE) {
    if (k->columns.empty()) k->modified = sqlite3_changes(db);
    // A resultRow of -1 marks the rows as finished, and 0 means that the statement is still open.
    // The reset ends its read, which would otherwise hold on to its snapshot.
    k->resultRow = -1;
    sqlite3_reset(st);
    return TRUE;
  }
  if (rc == SQLITE_ROW) return TRUE;
  StatementFailed(k, rc, e);
  return FALSE;
}

int Step(DorCursor* k, DorError* e) {
  if (k->pendingRow) {
    k->pendingRow = false;
    return 1;
  }
  // Stepping a statement that has finished and been reset would run it again from the start.
  if (k->resultRow < 0) return 0;
  int rc = sqlite3_step(Stmt(k));
  if (rc == SQLITE_ROW) return 1;
  k->resultRow = -1;
  if (rc == SQLITE_DONE) {
    sqlite3_reset(Stmt(k));
    return 0;
  }
  StatementFailed(k, rc, e);
  return -1;
}

// The column's value object is read directly: the column calls would each check the statement
// and its error state again. The connection is used by one thread only (opened without mutex),
// which the value calls on a column's value need.
void Column(DorCursor* k, int col, DorValue* v) {
  sqlite3_value* x = sqlite3_column_value(Stmt(k), col);
  *v = DorValue();
  switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER: v->kind = dvInt; v->i = sqlite3_value_int64(x); break;
    case SQLITE_FLOAT: v->kind = dvReal; v->r = sqlite3_value_double(x); break;
    case SQLITE_TEXT:
      v->kind = dvText;
      // The text call comes before the length call, since it may convert the value to UTF-8 and so
      // change the length. The pointer belongs to SQLite and is good only until the statement is
      // stepped, reset or finalized.
      v->p = (const char*)sqlite3_value_text(x);
      v->n = (size_t)sqlite3_value_bytes(x);
      break;
    case SQLITE_BLOB:
      v->kind = dvBlob;
      v->p = (const char*)sqlite3_value_blob(x);
      v->n = (size_t)sqlite3_value_bytes(x);
      break;
    default: break;
  }
}

BOOL ListDatabases(const DorTarget&, std::vector<std::string>* names, DorError*) {
  return DorListDataDirectory(names);
}

BOOL SetIsolation(DorConnection* c, const std::string& level, DorError* e) {
  // Only RO makes a difference here: the connection then refuses changes to the database. The
  // other levels just lift that again.
  return Run(c, level == "RO" ? "PRAGMA query_only=1" : "PRAGMA query_only=0", e);
}

BOOL SetLockTimeout(DorConnection*, WORD, DorError*) { return TRUE; }   // the busy handler reads it

// SQLite has no owners: every table's creator is SYSADM, the browser's default user.
#define SQLITE_TABLES_WHERE                                                                    \
  "m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' "                   \
  "AND (:1 IS NULL OR m.name = :1 COLLATE NOCASE) AND (:2 IS NULL OR :2 = 'SYSADM' COLLATE NOCASE) "
// Names are compared without regard to case. A creator other than SYSADM in :2 gives no rows, and
// a null in :1 or :2 leaves that filter out.
const char kCatalogTables[] =
    "SELECT m.name, 'SYSADM', '' FROM sqlite_master AS m WHERE " SQLITE_TABLES_WHERE "ORDER BY m.name";
const char kCatalogColumns[] =
    "SELECT m.name, 'SYSADM', p.name, p.type, '', CASE WHEN p.\"notnull\" THEN 'N' ELSE 'Y' END, '' "
    "FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p WHERE " SQLITE_TABLES_WHERE
    "ORDER BY m.name, p.cid";

// A column's declared type as a SELECT of it describes it.
void DescribeType(const std::string& type, const std::string&, DorColumn* col) {
  col->type = Declared(type.c_str(), col);
}

}  // namespace

// Seek and Count are null because rows are read one after the other, without a stored result to
// position in.
const DorBackend kDorSqlite = {
    Open, Close, Run, Prepare, Finish, Execute, Step, Column, nullptr, nullptr,
    ListDatabases, SetIsolation, SetLockTimeout, "EXPLAIN QUERY PLAN ", 3,
    kCatalogTables, kCatalogColumns, DescribeType, 1,
};
