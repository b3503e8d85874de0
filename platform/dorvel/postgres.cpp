// The PostgreSQL back end (libpq): one server connection per client connection, a named prepared
// statement per cursor, results held in memory (so positioning is direct). Calls run through
// libpq's asynchronous interface and call the yield callback while they wait. Each statement in
// a transaction runs under a savepoint, so that a failing statement undoes only itself, as in
// the SQLite back end; a deadlock or serialization failure rolls the whole transaction back.
// Its function table kDorPostgres is used by client.cpp.
#include "platform/dorvel/internal.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

namespace {

// Type numbers from the server's pg_type catalog. Built-in types keep the same number on every
// server, so Describe, Execute and Column can compare a column's or parameter's type with these
// constants without asking the server.
enum : Oid {
  oidBool = 16, oidBytea = 17, oidChar = 18, oidName = 19, oidInt8 = 20, oidInt2 = 21,
  oidInt4 = 23, oidText = 25, oidOid = 26, oidFloat4 = 700, oidFloat8 = 701, oidBpchar = 1042,
  oidVarchar = 1043, oidDate = 1082, oidTime = 1083, oidTimestamp = 1114, oidTimestamptz = 1184,
  oidTimetz = 1266, oidNumeric = 1700,
};

PGconn* Pg(DorConnection* c) { return (PGconn*)c->handle; }

// Waits for the results of the query just sent, calling the yield callback while the server
// works; returns the last result (the first failing one when one fails), nullptr when the
// connection broke.
PGresult* Wait(PGconn* pg) {
  // The connection is non-blocking, so a send may leave part of the query in libpq's own buffer.
  // PQflush returns 1 while something is left, and the server cannot answer before it has the
  // whole query.
  while (PQflush(pg) > 0) {
    struct pollfd p = {PQsocket(pg), POLLOUT | POLLIN, 0};
    poll(&p, 1, 20);
  }
  PGresult* keep = nullptr;
  for (;;) {
    // Each poll lasts at most 20 ms, and the yield callback runs only when one ends with nothing
    // received. A quick answer therefore costs no callback, while a silent server gives the caller
    // about fifty a second.
    while (PQisBusy(pg)) {
      struct pollfd p = {PQsocket(pg), POLLIN, 0};
      int r = poll(&p, 1, 20);
      if (r == 0) DorYield();
      if (!PQconsumeInput(pg)) {
        if (keep) PQclear(keep);
        return nullptr;
      }
    }
    // PQgetResult has to be called until it returns nullptr. Stopping earlier would leave the
    // connection busy, and the next send on it would be refused.
    PGresult* r = PQgetResult(pg);
    if (!r) break;
    // A string of several statements gives one result for each. Once a failing one is kept, the
    // later ones are freed unread, so the caller sees the error that came first; otherwise each
    // new result replaces the one before.
    if (keep && PQresultStatus(keep) == PGRES_FATAL_ERROR) {
      PQclear(r);
      continue;
    }
    if (keep) PQclear(keep);
    keep = r;
  }
  return keep;
}

// A null result, which is how Wait reports a broken connection, counts as a failure, and so does
// the answer to an empty query.
bool Ok(PGresult* r) {
  if (!r) return false;
  ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

void PgError(DorConnection* c, PGresult* r, DorError* e) {
  if (!r || PQstatus(Pg(c)) != CONNECTION_OK) {
    DorFail(e, dorErrConnectionLost);
    return;
  }
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  DorFail(e, DorMapSqlState(state));
  // The server counts characters, not bytes, from 1, while e->position counts from 0: a reported 8
  // becomes 7. Without a position in the result, the field keeps what DorFail left there.
  if (const char* pos = PQresultErrorField(r, PG_DIAG_STATEMENT_POSITION)) {
    int p = atoi(pos);
    if (p > 0) e->position = p - 1;
  }
  // 40P01 is a detected deadlock and 40001 a serialization failure. Only the flag is set here;
  // Guarded reads it afterwards and sends the ROLLBACK.
  if (state && (!strcmp(state, "40P01") || !strcmp(state, "40001"))) e->rolledBack = true;
}

// Sends the text as a simple query, so it may hold several statements separated by semicolons. It
// sets no savepoint of its own, which lets Guarded use it for the savepoint commands themselves.
BOOL Run(DorConnection* c, const char* sql, DorError* e) {
  if (!PQsendQuery(Pg(c), sql)) {
    DorFail(e, dorErrConnectionLost);
    return FALSE;
  }
  PGresult* r = Wait(Pg(c));
  BOOL ok = Ok(r);
  if (!ok) PgError(c, r, e);
  PQclear(r);
  return ok;
}

// Sends one request (send returns libpq's result) and waits for its result. In an open
// transaction the request runs under a savepoint, so that its failure undoes only itself; a
// deadlock or serialization failure (or a lock time-out with rollback on time-out) rolls the
// whole transaction back. Returns the result, or nullptr with the error in e.
template <class Send>
PGresult* Guarded(DorConnection* c, Send send, DorError* e) {
  // Outside a transaction a statement stands alone and needs no savepoint. Inside one, PostgreSQL
  // refuses further statements after an error until something is rolled back, so the savepoint is
  // what keeps the transaction usable.
  bool guarded = c->inTransaction;
  if (guarded && !Run(c, "SAVEPOINT fdx_statement", e)) return nullptr;
  if (!send()) {
    DorFail(e, dorErrConnectionLost);
    return nullptr;
  }
  PGresult* r = Wait(Pg(c));
  if (!Ok(r)) {
    PgError(c, r, e);
    PQclear(r);
    // The clean-up commands report into a separate error object, so that they cannot overwrite the
    // statement's own error in e.
    DorError ignored;
    if (guarded) {
      // After a deadlock or serialization failure, going back to the savepoint would not make the
      // transaction usable, so it is ended as a whole. Clearing inTransaction keeps the next call
      // from setting a savepoint where no transaction is open.
      if (e->rolledBack || (e->number == dorErrLockTimeout && c->rollbackOnTimeout)) {
        Run(c, "ROLLBACK", &ignored);
        e->rolledBack = true;
        c->inTransaction = false;
      } else {
        // ROLLBACK TO undoes the work but keeps the savepoint itself. Without the RELEASE, one
        // more savepoint would stay behind for each failing statement.
        Run(c, "ROLLBACK TO SAVEPOINT fdx_statement; RELEASE SAVEPOINT fdx_statement", &ignored);
      }
    }
    return nullptr;
  }
  if (guarded && !Run(c, "RELEASE SAVEPOINT fdx_statement", e)) {
    PQclear(r);
    return nullptr;
  }
  return r;
}

PGconn* ConnectTo(const DorTarget& t, const std::string& user, const std::string& password,
                  DorError* e) {
  // At most five pairs and the closing null entry are filled in below, so eight places are enough.
  const char* keys[8];
  const char* vals[8];
  int n = 0;
  keys[n] = "dbname", vals[n++] = t.location.c_str();
  if (!user.empty()) keys[n] = "user", vals[n++] = user.c_str();
  if (!password.empty()) keys[n] = "password", vals[n++] = password.c_str();
  keys[n] = "client_encoding", vals[n++] = "UTF8";
  keys[n] = "connect_timeout", vals[n++] = "10";
  keys[n] = nullptr, vals[n] = nullptr;
  PGconn* pg = PQconnectdbParams(keys, vals, 1);
  if (pg && PQstatus(pg) == CONNECTION_OK) return pg;
  // The message is looked at only to choose our number; it is never shown or logged.
  std::string m = pg ? PQerrorMessage(pg) : "";
  // A failed connection leaves only a message text to tell the causes apart. For example, 'role
  // "x" does not exist' becomes a login error, and 'database "x" does not exist' a missing
  // database; what matches neither counts as no server.
  if (m.find("authentication") != std::string::npos || m.find("role") != std::string::npos ||
      m.find("password") != std::string::npos)
    DorFail(e, dorErrLogin);
  else if (m.find("database") != std::string::npos && m.find("does not exist") != std::string::npos)
    DorFail(e, dorErrNoDatabase);
  else
    DorFail(e, dorErrNoServer);
  // libpq's connection object has to be freed even when connecting failed.
  PQfinish(pg);
  return nullptr;
}

BOOL Open(DorConnection* c, const DorTarget& t, const std::string& user,
          const std::string& password, DorError* e) {
  PGconn* pg = ConnectTo(t, user, password, e);
  if (!pg) return FALSE;
  PQsetnonblocking(pg, 1);
  // The handle is set before the first Run, which takes the connection from it. If the settings
  // fail, it is cleared again after PQfinish, so that c does not keep a freed pointer.
  c->handle = pg;
  const char* v = PQparameterStatus(pg, "server_version");
  c->version = std::string("PostgreSQL ") + (v ? v : "");
  // Fixes what the server or user defaults could change: dates come as ISO text, time stamps in
  // UTC, and a lock wait ends after 300000 ms, which is five minutes. SetIsolation and
  // SetLockTimeout replace the last two settings later.
  if (!Run(c, "SET DateStyle = ISO, YMD; SET TimeZone = 'UTC'; SET client_min_messages = warning; "
              "SET lock_timeout = 300000; "
              "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ",
           e)) {
    PQfinish(pg);
    c->handle = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Clearing the handle also tells Finish that there is no server left to send a DEALLOCATE to.
void Close(DorConnection* c) {
  PQfinish(Pg(c));
  c->handle = nullptr;
}

void Describe(Oid type, int mod, DorColumn* col) {
  // A length must fit in a BYTE and stops at 254. A VARCHAR(30) has modifier 34 and gives 30; one
  // without a limit has modifier -1, which gives -5 and so 254.
  auto cap = [](int v) { return (BYTE)(v <= 0 ? 254 : v > 254 ? 254 : v); };
  switch (type) {
    case oidInt2: col->type = dorColSmallint; col->length = 2; break;
    case oidInt4: case oidOid: col->type = dorColInteger; col->length = 4; break;
    case oidInt8: col->type = dorColDecimal; col->precision = 19; col->length = 19; break;
    case oidNumeric:
      col->type = dorColDecimal;
      // The modifier holds precision times 65536 plus scale, plus 4. NUMERIC(10,2) has 655366:
      // less 4 that is 655362, whose upper half is 10 and lower half 2. A plain NUMERIC has -1 and
      // takes the branch below.
      if (mod >= 4) {
        col->precision = (BYTE)std::min(((mod - 4) >> 16) & 0xFFFF, 40);
        col->scale = (BYTE)((mod - 4) & 0xFFFF);
      } else {
        col->precision = 22;
      }
      col->length = col->precision;
      break;
    case oidFloat4: case oidFloat8: col->type = dorColFloat; col->length = 8; break;
    case oidBool: case oidChar: col->type = dorColChar; col->length = 1; break;
    case oidBpchar: col->type = dorColChar; col->length = cap(mod - 4); break;
    case oidVarchar: col->type = dorColVarchar; col->length = cap(mod - 4); break;
    case oidName: col->type = dorColVarchar; col->length = 63; break;
    case oidBytea: col->type = dorColLong; col->length = 0; break;
    case oidDate: col->type = dorColDate; col->length = 10; break;
    case oidTime: case oidTimetz: col->type = dorColTime; col->length = 15; break;
    case oidTimestamp: case oidTimestamptz: col->type = dorColTimestamp; col->length = 26; break;
    default: col->type = dorColVarchar; col->length = 254; break;
  }
}

BOOL Prepare(DorCursor* k, DorError* e) {
  // One counter serves the connections of the whole process, so two cursors never share a
  // statement name.
  static unsigned long serial = 0;
  DorConnection* c = k->conn;
  PGconn* pg = Pg(c);
  k->stmtName = "fdx_" + std::to_string(++serial);
  // No parameter types are given, so the server works them out from the statement. Parsing can
  // fail too, and in a transaction such an error needs the savepoint as much as a failing
  // execution does.
  PGresult* r = Guarded(
      c, [&] { return PQsendPrepare(pg, k->stmtName.c_str(), k->sql.c_str(), 0, nullptr); }, e);
  if (!r) return FALSE;
  PQclear(r);
  k->stmt = (void*)1;                    // prepared on the server under stmtName
  if (!PQsendDescribePrepared(pg, k->stmtName.c_str()) || !Ok(r = Wait(pg))) {
    PgError(c, r, e);
    PQclear(r);
    return FALSE;
  }
  int params = PQnparams(r);
  // The count only grows here. Type entries beyond those the server reports stay 0, which matches
  // none of the type numbers above, so Execute sends such parameters as text.
  if (params > k->paramCount) k->paramCount = params;
  k->paramTypes.assign(k->paramCount, 0);
  for (int i = 0; i < params; i++) k->paramTypes[i] = PQparamtype(r, i);
  int n = PQnfields(r);
  k->columns.assign(n, DorColumn());
  for (int i = 0; i < n; i++) {
    const char* name = PQfname(r, i);
    k->columns[i].name = DorFromUtf8(name, strlen(name));
    Describe(PQftype(r, i), PQfmod(r, i), &k->columns[i]);
  }
  PQclear(r);
  return TRUE;
}

// The prepared statement lives on the server until it is deallocated or the session ends. The
// command is sent only if Prepare got as far as setting stmt and the connection is still open; its
// outcome is ignored.
void Finish(DorCursor* k) {
  PQclear((PGresult*)k->result);
  k->result = nullptr;
  if (k->stmt && !k->stmtName.empty() && k->conn->handle) {
    DorError ignored;
    Run(k->conn, ("DEALLOCATE " + k->stmtName).c_str(), &ignored);
  }
  k->stmt = nullptr;
  k->stmtName.clear();
}

BOOL Execute(DorCursor* k, DorError* e) {
  DorConnection* c = k->conn;
  PGconn* pg = Pg(c);
  PQclear((PGresult*)k->result);
  k->result = nullptr;
  k->resultRow = -1;
  int n = k->paramCount;
  // These strings own the bytes that values points to, so the vector gets its full size first and
  // must live until the send. A value left at nullptr is sent as SQL NULL.
  std::vector<std::string> text(n);
  std::vector<const char*> values(n, nullptr);
  std::vector<int> lengths(n, 0), formats(n, 0);
  for (int i = 0; i < n; i++) {
    const DorBound& b = k->binds[i];
    if (b.longData) {
      // Bytes for a bytea parameter go in binary format with their length, so they need no
      // escaping and may contain zeros. They are sent straight from the bind, without a copy.
      if (k->paramTypes[i] == oidBytea) {
        values[i] = b.s.data();
        lengths[i] = (int)b.s.size();
        formats[i] = 1;
        continue;
      }
      if (memchr(b.s.data(), 0, b.s.size())) {   // text cannot hold a NUL byte: refuse, never cut
        DorFail(e, dorErrTypeMismatch);
        return FALSE;
      }
      text[i] = DorToUtf8(b.s.data(), b.s.size());
    } else if (b.kind == dvNull) {
      continue;
    } else if (b.kind == dvInt) {
      text[i] = std::to_string(b.i);
    } else if (b.kind == dvReal) {
      char buf[40];
      // Seventeen significant digits are enough to get the same double back: 0.1 goes out as
      // 0.10000000000000001.
      snprintf(buf, sizeof buf, "%.17g", b.r);
      text[i] = buf;
    } else {
      text[i] = b.s;
    }
    values[i] = text[i].c_str();
  }
  PGresult* r = Guarded(c, [&] {
    return PQsendQueryPrepared(pg, k->stmtName.c_str(), n, values.data(), lengths.data(),
                               formats.data(), 0);
  }, e);
  if (!r) return FALSE;
  // A query keeps its result even when it has no rows; Step and Count then report the end. For
  // other commands PQcmdTuples gives the row count as text, "3" for three inserted rows, or an
  // empty string, which counts as 0.
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQnfields(r) > 0) {
    k->result = r;
  } else {
    const char* t = PQcmdTuples(r);
    k->modified = t && *t ? atol(t) : 0;
    PQclear(r);
  }
  return TRUE;
}

// Execute leaves resultRow at -1. With two rows the calls move it to 0 and 1, returning 1, then to
// 2, returning 0, where it stays. The rows are already in memory, so no call can fail here.
int Step(DorCursor* k, DorError*) {
  PGresult* r = (PGresult*)k->result;
  if (!r) return 0;
  int rows = PQntuples(r);
  if (k->resultRow < rows) k->resultRow++;
  return k->resultRow < rows ? 1 : 0;
}

int Hex(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 0;
}

void Column(DorCursor* k, int col, DorValue* v) {
  PGresult* r = (PGresult*)k->result;
  *v = DorValue();
  int row = k->resultRow;
  if (!r || row < 0 || row >= PQntuples(r)) return;
  // a null value has length 0; only a bytea value begins "\x"
  const char* p = PQgetvalue(r, row, col);
  size_t n = (size_t)PQgetlength(r, row, col);
  if (n == 0 && PQgetisnull(r, row, col)) return;
  if (n >= 2 && p[0] == '\\' && p[1] == 'x' && PQftype(r, col) == oidBytea) {
    // Grown to the full column count at once: a later resize could move the strings and break
    // pointers already handed out for other columns of the row.
    if (k->scratch.size() < k->columns.size()) k->scratch.resize(k->columns.size());
    std::string& s = k->scratch[col];
    // Two hex digits make one byte after the "\x". A value "\x4869" has length 6, so s gets two
    // bytes, 0x48 and 0x69.
    s.resize((n - 2) / 2);
    for (size_t i = 0; i < s.size(); i++) s[i] = (char)(Hex(p[2 + 2 * i]) * 16 + Hex(p[3 + 2 * i]));
    v->kind = dvBlob;
    v->p = s.data();
    v->n = s.size();
    return;
  }
  v->kind = dvText;
  // Points into the result itself, so the text is good only until Execute or Finish clears that
  // result.
  v->p = p;
  v->n = n;
}

// The row is stored even when it is out of range; Column then gives a null value. Since Step moves
// on from here, Seek to row 4 followed by Step reads row 5.
BOOL Seek(DorCursor* k, LONG row) {
  k->resultRow = row;
  return k->result && row >= 0 && row < PQntuples((PGresult*)k->result);
}

LONG Count(DorCursor* k) { return k->result ? PQntuples((PGresult*)k->result) : 0; }

// Uses a short connection of its own, with the user and password of the URL if it has them. The
// names are added to the list without clearing it first.
BOOL ListDatabases(const DorTarget& t, std::vector<std::string>* names, DorError* e) {
  PGconn* pg = ConnectTo(t, "", "", e);
  if (!pg) return FALSE;
  PGresult* r = PQexec(pg, "SELECT datname FROM pg_database WHERE datallowconn AND NOT "
                           "datistemplate ORDER BY datname");
  BOOL ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (ok)
    for (int i = 0; i < PQntuples(r); i++)
      names->push_back(DorFromUtf8(PQgetvalue(r, i, 0), (size_t)PQgetlength(r, i, 0)));
  else
    DorFail(e, DorMapSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
  PQclear(r);
  PQfinish(pg);
  return ok;
}

// SESSION CHARACTERISTICS sets the default for later transactions; one already open keeps its
// level. A level other than RR or RO gives READ COMMITTED.
BOOL SetIsolation(DorConnection* c, const std::string& level, DorError* e) {
  const char* mode = level == "RR"   ? "REPEATABLE READ READ WRITE"
                     : level == "RO" ? "REPEATABLE READ READ ONLY"
                                     : "READ COMMITTED READ WRITE";
  std::string sql = std::string("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") + mode;
  return Run(c, sql.c_str(), e);
}

BOOL SetLockTimeout(DorConnection* c, WORD seconds, DorError* e) {
  // To PostgreSQL a lock_timeout of 0 means waiting for ever, so 0xFFFF maps to 0, and 0 seconds
  // to the shortest wait, 1 ms. Otherwise seconds become milliseconds: 5 gives 5000.
  long ms = seconds == 0xFFFF ? 0 : seconds == 0 ? 1 : (long)seconds * 1000;
  std::string sql = "SET lock_timeout = " + std::to_string(ms);
  return Run(c, sql.c_str(), e);
}

// The creator of a table is its schema; the system's own schemas are left out.
#define PG_TABLES_WHERE                                                                        \
  "c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname <> 'information_schema' "             \
  "AND n.nspname NOT LIKE 'pg!_%' ESCAPE '!' "                                                \
  "AND (CAST(:1 AS TEXT) IS NULL OR c.relname = CAST(:1 AS TEXT)) "                           \
  "AND (CAST(:2 AS TEXT) IS NULL OR n.nspname = CAST(:2 AS TEXT)) "
// Both catalog queries take a table name as :1 and a schema as :2, and a null leaves that filter
// out. The casts give the server a type for parameters that it could not infer from IS NULL alone.
const char kCatalogTables[] =
    "SELECT c.relname, n.nspname, COALESCE(obj_description(c.oid, 'pg_class'), '') "
    "FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace WHERE " PG_TABLES_WHERE
    "ORDER BY n.nspname, c.relname";
// Numbers below 1 are the system columns, and a dropped column keeps its row in pg_attribute, so
// both are filtered out. The type oid and modifier are in the form DescribeType reads.
const char kCatalogColumns[] =
    "SELECT c.relname, n.nspname, a.attname, a.atttypid, a.atttypmod, "
    "CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END, COALESCE(col_description(c.oid, a.attnum), '') "
    "FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid "
    "JOIN pg_namespace AS n ON n.oid = c.relnamespace "
    "WHERE a.attnum > 0 AND NOT a.attisdropped AND " PG_TABLES_WHERE
    "ORDER BY n.nspname, c.relname, a.attnum";

// A column's type (its oid and modifier as text) as a SELECT of it describes it.
void DescribeType(const std::string& type, const std::string& modifier, DorColumn* col) {
  Describe((Oid)strtoul(type.c_str(), nullptr, 10), atoi(modifier.c_str()), col);
}

}  // namespace

// The entries go by position, so their order has to match the members of DorBackend.
const DorBackend kDorPostgres = {
    Open, Close, Run, Prepare, Finish, Execute, Step, Column, Seek, Count,
    ListDatabases, SetIsolation, SetLockTimeout, "EXPLAIN ", 0,
    kCatalogTables, kCatalogColumns, DescribeType, 10,
};
