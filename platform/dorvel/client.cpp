// The client's calls: the cursor table, connections shared by identity (one transaction per
// connection, begun on the first statement after a commit or rollback), statements, binds,
// select buffers and fetch, result-set mode with positioning over rows kept in memory, long data
// in pieces, parameters, stored commands, plans and directories. Each call on a cursor marks its
// connection busy while it runs, so that a call made from the yield callback on the same
// connection is refused instead of running re-entrantly. The back ends (sqlite.cpp, postgres.cpp)
// do the database work through their function tables. Called by the Dbc* wrappers (sql/).
#include "platform/dorvel/internal.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Set by DorInit and cleared by DorExit. DorConnect and DorDirectoryByName test it; calls on a
// cursor need no test, because DorExit empties the table and so their numbers no longer resolve.
bool g_init = false;
DORYIELDPROC g_yield = nullptr;
// True while the yield callback runs. DorYield tests it so that a client call made inside the
// callback does not start the callback a second time.
bool g_inYield = false;
std::vector<DorCursor*> g_cursors;          // cursor number n at index n - 1
std::vector<DorConnection*> g_connections;
const size_t kMaxCursors = 4096;

// Returns null for 0, for a number past the table and for a slot whose cursor was disconnected.
// DorDisconnect leaves the DorCursor object in its slot with used false, so a non-null pointer
// alone does not mean a live cursor.
DorCursor* FindCursor(WORD cursor) {
  if (cursor == 0 || cursor > g_cursors.size()) return nullptr;
  DorCursor* k = g_cursors[cursor - 1];
  return k && k->used ? k : nullptr;
}

// One client call on a cursor: validates it and keeps its connection busy until the call ends.
struct Call {
  DorCursor* k = nullptr;
  // Set only once this call has raised busy itself. A refused call leaves it null, so its
  // destructor does not clear the flag that the call still running on the connection relies on.
  DorConnection* conn = nullptr;
  int refused = 0;
  explicit Call(WORD cursor) {
    k = FindCursor(cursor);
    if (!k) {
      refused = dorErrBadCursor;
      return;
    }
    if (k->conn->busy) {
      refused = dorErrBusy;
      // The refusal is also recorded on the cursor, so DorLastError can report it. k is then
      // cleared, which keeps a caller from working on a cursor it was refused.
      k->error = DorError();
      k->error.number = dorErrBusy;
      k = nullptr;
      return;
    }
    conn = k->conn;
    conn->busy = true;
  }
  ~Call() {
    if (conn) conn->busy = false;
  }
};

// Records a client-side error and returns its number, so that callers can write "return
// Fail(...)". The whole DorError is replaced first, so no position or rollback flag from an
// earlier error survives.
int Fail(DorCursor* k, int number, int position = 0) {
  k->error = DorError();
  k->error.number = number;
  k->error.position = position;
  return number;
}

// Records an error filled in by a lower layer. When that error says the transaction is gone,
// inTransaction must drop too, or the next statement would run without a new BEGIN. A failure that
// carries no number still returns a non-zero code.
int Failed(DorCursor* k, const DorError& e) {
  k->error = e;
  if (e.rolledBack) k->conn->inTransaction = false;
  return e.number ? e.number : dorErrDatabase;
}

// Forgets the rows and the position but keeps the compiled statement, its binds and its select
// buffers, so the statement can be executed again. The back end's handles are not released here;
// FinishStatement does that.
void ClearResult(DorCursor* k) {
  k->executed = false;
  k->pendingRow = false;
  k->sourceDone = false;
  k->haveRow = false;
  k->nextRow = 0;
  k->currentRow = -1;
  k->cache.clear();
  k->cacheRow.clear();
  // No row is numbered -2: currentRow starts at -1 and nextRow at 0. LoadLong therefore cannot
  // mistake an empty longValue for one already loaded.
  k->longRow = -2;
  k->longValue.clear();
}

// Takes the cursor back to the state before any compile. The back end's finish runs first, while
// stmt, result and k->conn are still in place. The cursor name, result-set mode and per-cursor
// parameters are left alone.
void FinishStatement(DorCursor* k) {
  if (k->stmt || k->result) k->conn->ops->finish(k);
  k->stmt = nullptr;
  k->result = nullptr;
  ClearResult(k);
  k->compiled = false;
  k->commandType = 0;
  k->columns.clear();
  k->paramCount = 0;
  k->binds.clear();
  k->paramTypes.clear();
  k->selects.clear();
  k->fetchedLength.clear();
  k->fetchedStatus.clear();
  k->longBind = 0;
  k->longData.clear();
  k->modified = 0;
  k->catalog = 0;
  k->catalogSelect.clear();
}

// Sends BEGIN only when a statement is about to run, outside autocommit, with no transaction open.
// The flag is set after BEGIN succeeds, so a failed BEGIN is tried again by the next statement.
BOOL EnsureTransaction(DorConnection* c, DorError* e) {
  if (c->autocommit || c->inTransaction) return TRUE;
  if (!c->ops->run(c, "BEGIN", e)) return FALSE;
  c->inTransaction = true;
  return TRUE;
}

// Commits or rolls back for the whole connection, and so for all cursors that share it. With no
// transaction open it succeeds without calling the back end.
BOOL EndTransaction(DorConnection* c, bool commit, DorError* e) {
  if (!c->inTransaction) return TRUE;
  c->inTransaction = false;
  if (c->ops->run(c, commit ? "COMMIT" : "ROLLBACK", e)) return TRUE;
  // The COMMIT or ROLLBACK failed, so a rollback is sent to leave the connection usable. Its own
  // error is dropped, and the caller gets the first error with rolledBack set.
  DorError ignored;
  c->ops->run(c, "ROLLBACK", &ignored);
  e->rolledBack = true;
  return FALSE;
}

// Drops the previous statement, translates the text for the back end, classifies and prepares it,
// then sizes the per-parameter and per-column arrays. Failure leaves the cursor uncompiled. The
// text is copied into k->original, which DorExecutionPlan uses later.
BOOL CompileOn(DorCursor* k, const char* text, size_t length, DorError* e) {
  FinishStatement(k);
  k->original.assign(text, length);
  if (k->original.find_first_not_of(" \t\r\n") == std::string::npos) {
    DorFail(e, dorErrEmptyStatement);
    return FALSE;
  }
  int backend = k->conn->ops == &kDorPostgres ? dorBackPostgres : dorBackSqlite;
  if (DorIsCatalogCommand(k->original)) {
    if (!DorCatalogCompile(k, e)) {
      FinishStatement(k);
      return FALSE;
    }
  } else if (!DorTranslate(k->original, backend, &k->sql, &k->charStart, &k->paramCount, e)) return FALSE;
  if (!k->catalog) k->commandType = DorClassify(k->original);
  // Commit and rollback are not prepared: ExecuteOn hands them to EndTransaction, which keeps
  // inTransaction in step. Catalog commands are not prepared either, since CatalogExecute runs a
  // separate statement for them.
  if (!k->catalog && k->commandType != dorCmdCommit && k->commandType != dorCmdRollback) {
    if (!k->conn->ops->prepare(k, e)) {
      FinishStatement(k);
      return FALSE;
    }
    // The classification reads only the text. After prepare the columns are known, so a statement
    // of no recognised kind that yields columns counts as a select.
    if (k->commandType == dorCmdOther && !k->columns.empty()) k->commandType = dorCmdSelect;
  }
  // One fresh entry for each parameter and column. Binds and select buffers set for an earlier
  // statement do not carry over and must be set again after each compile.
  k->binds.assign(k->paramCount, DorBound());
  k->selects.assign(k->columns.size(), DorSelect());
  k->fetchedLength.assign(k->columns.size(), 0);
  k->fetchedStatus.assign(k->columns.size(), 0);
  k->compiled = true;
  return TRUE;
}

// Declared ahead because the two call each other: ExecuteOn runs CatalogExecute, which goes
// through RunRows back to ExecuteOn with a temporary cursor.
BOOL CatalogExecute(DorCursor* k, DorError* e);

// Runs the compiled statement from the start. Every parameter must have been bound, but binds
// persist, so a caller may change one and execute again. Rows and position of the previous
// execution are dropped before anything is sent.
BOOL ExecuteOn(DorCursor* k, DorError* e) {
  DorConnection* c = k->conn;
  if (!k->compiled) {
    DorFail(e, dorErrNotCompiled);
    return FALSE;
  }
  for (int i = 0; i < k->paramCount; i++)
    if (!k->binds[i].set) {
      DorFail(e, dorErrUnbound);
      return FALSE;
    }
  ClearResult(k);
  k->modified = 0;
  // Returns with executed still false, as there is nothing to fetch. It comes before
  // EnsureTransaction, which would otherwise open a transaction just to end it.
  if (k->commandType == dorCmdCommit || k->commandType == dorCmdRollback)
    return EndTransaction(c, k->commandType == dorCmdCommit, e);
  if (!EnsureTransaction(c, e)) return FALSE;
  if (k->catalog) {
    if (!CatalogExecute(k, e)) return FALSE;
    k->executed = true;
    return TRUE;
  }
  if (!c->ops->execute(k, e)) {
    // inTransaction is corrected here as well as in Failed, because RunRows also reaches this
    // point with a temporary cursor that does not itself pass through Failed.
    if (e->rolledBack) c->inTransaction = false;
    return FALSE;
  }
  k->executed = true;
  return TRUE;
}

// Rows kept for positioning, for back ends that read rows one after the other: each value is a
// kind byte followed by 8 bytes (number) or a 4-byte length and the bytes (text, blob).
// The row's values are read first (into rowValues, which the fetch then fills from the cache),
// so that the cache grows once per row.
void CacheRow(DorCursor* k, const std::vector<DorValue>& vals) {
  size_t size = 0;
  for (const DorValue& v : vals)
    size += 1 + (v.kind == dvInt || v.kind == dvReal ? 8 : 0) +
            (v.kind == dvText || v.kind == dvBlob ? 4 + v.n : 0);
  size_t at = k->cache.size();
  // Keeps the row's offset rather than a pointer, since the resize below may move the whole cache.
  // As an example, a first row of the integer 7, the text abc and a null takes 9 + 8 + 1 = 18
  // bytes, so the second row starts at offset 18.
  k->cacheRow.push_back(at);
  k->cache.resize(at + size);
  char* p = &k->cache[at];
  for (const DorValue& v : vals) {
    *p++ = (char)v.kind;
    if (v.kind == dvInt) memcpy(p, &v.i, 8), p += 8;
    else if (v.kind == dvReal) memcpy(p, &v.r, 8), p += 8;
    else if (v.kind == dvText || v.kind == dvBlob) {
      uint32_t n = (uint32_t)v.n;
      memcpy(p, &n, 4);
      if (n) memcpy(p + 4, v.p, n);
      p += 4 + n;
    }
  }
}

// Copies the row the back end stands on. The values may point into back-end memory, so they must
// be in the cache before the next step. It overwrites rowValues, which is why DorFetch fills that
// only after EnsureRow.
void CacheCurrentRow(DorCursor* k) {
  std::vector<DorValue>& vals = k->rowValues;
  vals.resize(k->columns.size());
  for (size_t c = 0; c < vals.size(); c++) k->conn->ops->column(k, (int)c, &vals[c]);
  CacheRow(k, vals);
}

// Whether the rows of a cursor come from the cache when positioned or fetched: a catalog
// command's always, others' in result-set mode on a back end without random access.
bool Held(const DorCursor* k) { return k->catalog || !k->conn->ops->seek; }

// 1 the row exists, 0 beyond the last row, -1 an error (in e).
int EnsureRow(DorCursor* k, LONG row, DorError* e) {
  // A negative row counts as not there, so DorFetchRowAt with -1 answers dorBeyondLastRow instead
  // of indexing the cache.
  if (row < 0) return 0;
  if (!Held(k)) return row < k->conn->ops->count(k) ? 1 : 0;
  // Reads forward just far enough. With 2 rows cached and row 4 wanted it steps three times,
  // caching rows 2, 3 and 4. sourceDone stops it from stepping again after the end was seen.
  while ((LONG)k->cacheRow.size() <= row && !k->sourceDone) {
    int r = k->conn->ops->step(k, e);
    if (r < 0) return -1;
    if (r == 0) k->sourceDone = true;
    else CacheCurrentRow(k);
  }
  return row < (LONG)k->cacheRow.size() ? 1 : 0;
}

// Decodes one cached row; the layout must match what CacheRow wrote, with one value per column.
// Text and blob values point into k->cache, so they hold only until the cache grows or is cleared.
// The row must already be cached.
void CachedValues(DorCursor* k, LONG row, std::vector<DorValue>* out) {
  out->assign(k->columns.size(), DorValue());
  const char* p = k->cache.data() + k->cacheRow[row];
  for (DorValue& v : *out) {
    v.kind = (BYTE)*p++;
    if (v.kind == dvInt) memcpy(&v.i, p, 8), p += 8;
    else if (v.kind == dvReal) memcpy(&v.r, p, 8), p += 8;
    else if (v.kind == dvText || v.kind == dvBlob) {
      uint32_t n;
      memcpy(&n, p, 4);
      v.p = p + 4;
      v.n = n;
      p += 4 + n;
    }
  }
}

// The value of a column (from 0) in the current row.
BOOL CurrentValue(DorCursor* k, int col, DorValue* v) {
  if (!k->haveRow) return FALSE;
  if ((k->resultSetOn || k->catalog) && Held(k)) {
    std::vector<DorValue> vals;
    CachedValues(k, k->currentRow, &vals);
    *v = vals[col];
    return TRUE;
  }
  if (k->resultSetOn) k->conn->ops->seek(k, k->currentRow);
  k->conn->ops->column(k, col, v);
  return TRUE;
}

// Fills the select buffers column by column, from cached values when given, else from the back
// end. It stops at the first column that DorPutValue rejects, leaving later columns unfilled.
int PutRow(DorCursor* k, const DorValue* cached) {
  for (size_t c = 0; c < k->columns.size(); c++) {
    DorValue v;
    if (cached) v = cached[c];
    else k->conn->ops->column(k, (int)c, &v);
    if (!DorPutValue(k, (int)c, v)) return k->error.number;
  }
  return 0;
}

// Shared check for calls that name a column, which callers count from 1. It returns 0 or an error
// already recorded on the cursor.
int CheckColumn(DorCursor* k, BYTE column) {
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (column < 1 || column > k->columns.size()) return Fail(k, dorErrBadColumn);
  return 0;
}

// Loads the whole value once and lets DorReadLong take it in pieces. A call for the same column
// and row keeps the offset; another column or row loads afresh and starts at 0.
BOOL LoadLong(DorCursor* k, int col) {
  // Outside result-set mode currentRow is not kept up for ordinary cursors, so nextRow, which
  // grows with each fetch, identifies the row instead.
  LONG row = k->resultSetOn ? k->currentRow : k->nextRow;
  if (k->longColumn == col && k->longRow == row) return TRUE;
  DorValue v;
  if (!CurrentValue(k, col - 1, &v)) return FALSE;
  k->longValue = DorValueText(v);
  k->longColumn = col;
  k->longRow = row;
  k->longOffset = 0;
  return TRUE;
}

void PutNumber(void* buffer, WORD* pLength, LONG value) {
  SetDword(buffer, 0, (DWORD)value);
  if (pLength) *pLength = 4;
}

// Text parameters go into the caller's buffer of at least dorParmTextRoom bytes.
void PutText(void* buffer, WORD* pLength, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), dorParmTextRoom - 1);
  memcpy(buffer, text.data(), n);
  ((char*)buffer)[n] = 0;
  if (pLength) *pLength = (WORD)n;
}

// Reads a number from 1 or 2 bytes; any other length, 0 included, reads four bytes, so the buffer
// must hold them. One byte is unsigned and two are signed: the byte FF gives 255, the word FFFF
// gives -1.
LONG NumberArgument(const void* buffer, WORD length) {
  const BYTE* b = (const BYTE*)buffer;
  if (length == 1) return b[0];
  if (length == 2) return (int16_t)GetWord(b, 0);
  return (LONG)GetDword(b, 0);
}

bool IsLevel(const std::string& s) { return s == "RR" || s == "CS" || s == "RL" || s == "RO"; }

// Changes the level for the whole connection. Asking for the level already in force does nothing,
// so it does not commit. Otherwise open work is committed first, and the new level is recorded
// only after the back end accepts it. Lower case is accepted: cs becomes CS.
int SetIsolationOn(DorCursor* k, std::string level) {
  for (char& ch : level) ch = (char)toupper((unsigned char)ch);
  if (!IsLevel(level)) return Fail(k, dorErrBadIsolation);
  DorConnection* c = k->conn;
  if (c->isolation == level) return 0;
  DorError e;
  if (!EndTransaction(c, true, &e)) return Failed(k, e);     // a new level starts a new transaction
  if (!c->ops->setIsolation(c, level, &e)) return Failed(k, e);
  c->isolation = level;
  return 0;
}

// Runs an internal statement on a connection with text parameters (an empty one binds NULL);
// onRow (when given) receives the statement's cursor at each row.
BOOL RunRows(DorConnection* c, const std::string& sql, const std::vector<std::string>& params,
             const std::function<void(DorCursor*)>& onRow, LONG* modified, DorError* e) {
  // A cursor outside the table, so the caller's own cursor keeps its statement, binds and rows. It
  // takes no Call of its own; the client call that got here already holds the connection busy.
  DorCursor t;
  t.used = true;
  t.conn = c;
  BOOL ok = CompileOn(&t, sql.data(), sql.size(), e);
  for (size_t i = 0; ok && i < params.size() && i < t.binds.size(); i++)
    ok = DorBindValue(dorTypeString, (const BYTE*)params[i].data(), (WORD)params[i].size(),
                      c->ops == &kDorPostgres ? dorBackPostgres : dorBackSqlite, &t.binds[i], e);
  // Goes through ExecuteOn, so an internal statement joins the open transaction or starts one.
  // Nothing here commits: the work stays open until the connection's next commit or rollback,
  // unless autocommit is on.
  if (ok) ok = ExecuteOn(&t, e);
  while (ok && onRow && !t.columns.empty()) {
    int r = c->ops->step(&t, e);
    if (r < 0) ok = FALSE;
    if (r <= 0) break;
    onRow(&t);
  }
  if (modified) *modified = t.modified;
  // Releases the back end's handles on success and failure alike. It comes after modified is read,
  // because FinishStatement resets that count.
  FinishStatement(&t);
  return ok;
}

// Runs an internal statement; collects one column of its rows.
BOOL RunInternal(DorConnection* c, const std::string& sql, const std::vector<std::string>& params,
                 std::vector<std::string>* rows, int column, LONG* modified, DorError* e) {
  auto collect = [&](DorCursor* t) {
    if ((int)t->columns.size() <= column) return;
    DorValue v;
    c->ops->column(t, column, &v);
    rows->push_back(DorValueText(v));
  };
  return RunRows(c, sql, params, rows ? std::function<void(DorCursor*)>(collect) : nullptr, modified, e);
}

// A catalog command's rows, from the back end's catalogue statement into the cursor's cache.
BOOL CatalogExecute(DorCursor* k, DorError* e) {
  DorConnection* c = k->conn;
  const char* sql = k->catalog == dorCatalogTables ? c->ops->catalogTables : c->ops->catalogColumns;
  std::vector<std::string> raw, texts;
  std::vector<DorValue> values;
  // Called once per row. The three vectors are reused between rows, which works because CacheRow
  // copies the bytes before the next call.
  auto add = [&](DorCursor* t) {
    raw.assign(t->columns.size(), std::string());
    for (size_t i = 0; i < raw.size(); i++) {
      DorValue v;
      c->ops->column(t, (int)i, &v);
      raw[i] = v.kind == dvText || v.kind == dvBlob ? std::string(v.p, v.n)
               : v.kind == dvNull                   ? std::string()
                                                    : DorValueText(v);
    }
    DorCatalogRow(k, raw, &texts, &values);
    CacheRow(k, values);
  };
  if (!RunRows(c, sql, {k->catalogTable, k->catalogCreator}, add, nullptr, e)) return FALSE;
  // All rows are in the cache and k has no back-end statement, so EnsureRow must not try to step
  // it.
  k->sourceDone = true;
  return TRUE;
}

const char kStoredTable[] = "fdx_stored_commands";

// Accepts 1 to 64 letters, digits, and the marks _ $ # and a full stop. The limit of 64 matches
// the name column that DorStoreCommand creates. DorSetCursorName applies the same rule.
bool StoredNameOk(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char ch : n)
    if (!(isalnum((unsigned char)ch) || ch == '_' || ch == '$' || ch == '#' || ch == '.'))
      return false;
  return true;
}

// Length 0 means the text ends at its zero byte. Otherwise at most length bytes are taken,
// stopping early at a zero byte: abc with length 2 gives ab, with length 10 gives abc. Null gives
// an empty string.
std::string Argument(const char* text, WORD length) {
  if (!text) return std::string();
  return length ? std::string(text, strnlen(text, length)) : std::string(text);
}

// The name of a stored command, checked: 0 or the error number (kept as the cursor's error).
int StoredName(DorCursor* k, const char* name, WORD length, std::string* n) {
  *n = Argument(name, length);
  return StoredNameOk(*n) ? 0 : Fail(k, dorErrBadStoredName);
}

// A failed statement on the table of stored commands; a missing table holds no command.
int StoredFailed(DorCursor* k, const DorError& e) {
  return e.number == dorErrNoTable ? Fail(k, dorErrNoStored) : Failed(k, e);
}

// Writes the names one after the other, each with its zero byte, then one more zero to end the
// list. Names that no longer fit are left out without an error.
int PutNames(const std::vector<std::string>& names, char* buffer, WORD size) {
  if (!buffer || size < 1) return dorErrBadLength;
  size_t at = 0;
  for (const std::string& n : names) {
    // The 2 covers the name's own zero and the list's final one. With size 6, the names a and bc
    // need 2 + 3 + 1 = 6 bytes and just fit; with size 5 only a is written.
    if (at + n.size() + 2 > size) break;
    memcpy(buffer + at, n.c_str(), n.size() + 1);
    at += n.size() + 1;
  }
  buffer[at] = 0;
  return 0;
}

}  // namespace

// Overwrites all three fields, so an error structure can be reused without carrying over an old
// position or flag.
void DorFail(DorError* e, int number, int position, bool rolledBack) {
  e->number = number;
  e->position = position;
  e->rolledBack = rolledBack;
}

// Called from long-data transfers while their connection is still marked busy. Calls the callback
// makes on that connection get dorErrBusy; those on other connections go ahead.
void DorYield() {
  if (!g_yield || g_inYield) return;
  g_inYield = true;
  g_yield();
  g_inYield = false;
}

int DorInit(DORYIELDPROC yield) {
  if (!DorEnsureDataDirectory()) return dorErrOpenFile;   // the embedded databases live there
  g_init = true;
  g_yield = yield;
  return 0;
}

int DorExit() {
  // Checked for every connection before anything is freed. A DorExit made from the yield callback
  // during a transfer is refused, with all cursors and connections intact.
  for (DorConnection* c : g_connections)
    if (c->busy) return dorErrBusy;
  for (DorCursor*& k : g_cursors) {
    // Cursors go before connections, because finishing a statement uses the connection's function
    // table.
    if (k && k->used) FinishStatement(k);
    delete k;
    k = nullptr;
  }
  g_cursors.clear();
  for (DorConnection* c : g_connections) {
    DorError e;
    EndTransaction(c, false, &e);      // a program that ends with work open keeps none of it
    c->ops->close(c);
    delete c;
  }
  g_connections.clear();
  g_init = false;
  g_yield = nullptr;
  return 0;
}

int DorConnect(WORD* pCursor, const char* connect, int noRecovery) {
  (void)noRecovery;                    // both back ends always recover their own files
  if (!g_init) return dorErrNotInit;
  if (!pCursor || !connect) return dorErrConnectText;
  // Looks at most one byte past the limit, enough to tell that the text is too long without
  // scanning all of it.
  size_t len = strnlen(connect, dorConnectTextMax + 1);
  if (len > (size_t)dorConnectTextMax) return dorErrConnectText;
  std::string identity(connect, len);
  size_t s1 = identity.find('/');
  // Splits at the first two slashes only. db/me/a/b gives database db, user me and password a/b.
  // Both slashes are required and the database may not be empty, but user and password may.
  size_t s2 = s1 == std::string::npos ? s1 : identity.find('/', s1 + 1);
  if (s1 == 0 || s2 == std::string::npos) return dorErrConnectText;
  std::string database = identity.substr(0, s1);
  std::string user = identity.substr(s1 + 1, s2 - s1 - 1);
  std::string password = identity.substr(s2 + 1);
  size_t slot = 0;
  while (slot < g_cursors.size() && g_cursors[slot] && g_cursors[slot]->used) slot++;
  if (slot >= kMaxCursors) return dorErrNoCursors;
  DorConnection* c = nullptr;
  for (DorConnection* x : g_connections)
    if (x->identity == identity) c = x;
  if (c && c->busy) return dorErrBusy;
  if (!c) {
    DorTarget t;
    DorError e;
    if (!DorResolve(database, &t, &e)) return e.number;
    c = new DorConnection;
    c->identity = identity;
    c->database = database;
    c->ops = t.backend == dorBackPostgres ? &kDorPostgres : &kDorSqlite;
    c->busy = true;
    BOOL ok = c->ops->open(c, t, DorToUtf8(user.data(), user.size()),
                           DorToUtf8(password.data(), password.size()), &e);
    c->busy = false;
    if (!ok) {
      delete c;
      return e.number ? e.number : dorErrNoServer;
    }
    g_connections.push_back(c);
  }
  // The table grows and the slot is claimed only after the connection is open, so a failed connect
  // uses up no cursor number.
  if (slot == g_cursors.size()) g_cursors.push_back(nullptr);
  if (!g_cursors[slot]) g_cursors[slot] = new DorCursor;
  DorCursor* k = g_cursors[slot];
  *k = DorCursor();
  k->used = true;
  k->number = (WORD)(slot + 1);
  k->conn = c;
  // Counts the cursors sharing the connection. DorDisconnect closes it when the count reaches 0.
  c->users++;
  *pCursor = k->number;
  return 0;
}

int DorDisconnect(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  DorConnection* c = k->conn;
  DorError e;
  // Rolls back the connection's transaction, including work done through other cursors that share
  // it. Its result is not looked at. After it no transaction is open, so the commit below does
  // nothing.
  if (k->rollbackOnExit) EndTransaction(c, false, &e);
  // Only the last cursor on a connection commits on leaving; earlier ones leave the transaction
  // open for the cursors that remain. If the commit fails the cursor stays connected so that its
  // error can be read.
  if (c->users == 1 && !EndTransaction(c, true, &e)) return Failed(k, e);  // cursor kept
  // Must come before conn is cleared, since FinishStatement reaches the back end through k->conn.
  FinishStatement(k);
  c->users--;
  k->used = false;
  k->conn = nullptr;
  if (c->users == 0) {
    c->ops->close(c);
    g_connections.erase(std::find(g_connections.begin(), g_connections.end(), c));
    // The destructor of call would otherwise write busy into the connection after it is deleted.
    call.conn = nullptr;
    delete c;
  }
  return 0;
}

int DorRollbackOnExit(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  call.k->rollbackOnExit = true;
  return 0;
}

int DorCompile(WORD cursor, const char* text, int length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (!text) return Fail(call.k, dorErrEmptyStatement);
  DorError e;
  // A length of 0 or less means the text ends at its zero byte; a positive one is an upper limit,
  // and an earlier zero byte still ends the text.
  size_t n = length > 0 ? strnlen(text, (size_t)length) : strlen(text);
  if (!CompileOn(call.k, text, n, &e)) return Failed(call.k, e);
  return 0;
}

int DorExecute(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorError e;
  if (!ExecuteOn(call.k, &e)) return Failed(call.k, e);
  return 0;
}

int DorCommit(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorError e;
  if (!EndTransaction(call.k->conn, true, &e)) return Failed(call.k, e);
  return 0;
}

int DorReleaseStatement(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  FinishStatement(call.k);
  return 0;
}

int DorCommandType(WORD cursor, BYTE* pType) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (!call.k->compiled) return Fail(call.k, dorErrNotCompiled);
  if (pType) *pType = call.k->commandType;
  return 0;
}

int DorColumnCount(WORD cursor, BYTE* pCount) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (!call.k->compiled) return Fail(call.k, dorErrNotCompiled);
  size_t n = call.k->columns.size();
  // The count is returned in one byte, so larger counts are reported as 255. Column numbers are
  // bytes too, so no later column could be asked for.
  if (pCount) *pCount = (BYTE)(n > 255 ? 255 : n);
  return 0;
}

int DorDescribe(WORD cursor, BYTE column, BYTE* pType, BYTE* pLength, char* name, BYTE* pNameLength,
                BYTE* pPrecision, BYTE* pScale) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (int err = CheckColumn(call.k, column)) return err;
  const DorColumn& col = call.k->columns[column - 1];
  if (pType) *pType = col.type;
  if (pLength) *pLength = col.length;
  // The name is cut to 31 bytes, so the caller's buffer needs 32 with the closing zero. The length
  // reported is that of the cut name.
  size_t n = std::min<size_t>(col.name.size(), 31);
  if (name) {
    memcpy(name, col.name.data(), n);
    name[n] = 0;
  }
  if (pNameLength) *pNameLength = (BYTE)n;
  if (pPrecision) *pPrecision = col.precision;
  if (pScale) *pScale = col.scale;
  return 0;
}

int DorDescribeColumn(WORD cursor, BYTE column, BYTE* pExtType, WORD* pLength, WORD wReserved1,
                      WORD wReserved2, BYTE* pPrecision, BYTE* pScale, BYTE* pNullable) {
  (void)wReserved1;
  (void)wReserved2;
  Call call(cursor);
  if (call.refused) return call.refused;
  if (int err = CheckColumn(call.k, column)) return err;
  const DorColumn& col = call.k->columns[column - 1];
  // Indexed by the column's type, 0 to 10; a larger type is reported as text below. A new type
  // needs an entry here and a change to that limit.
  static const BYTE kExt[11] = {dorExtText,     dorExtNumber, dorExtNumber, dorExtDateTime,
                                dorExtText,     dorExtText,   dorExtLong,   dorExtNumber,
                                dorExtDateTime, dorExtDateTime, dorExtNumber};
  if (pExtType) *pExtType = col.type <= 10 ? kExt[col.type] : (BYTE)dorExtText;
  if (pLength) *pLength = col.length;
  if (pPrecision) *pPrecision = col.precision;
  if (pScale) *pScale = col.scale;
  if (pNullable) *pNullable = col.nullable;
  return 0;
}

int DorBind(WORD cursor, BYTE bind, const void* data, WORD length, BYTE scale, BYTE type) {
  (void)scale;
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (bind < 1 || bind > k->paramCount) return Fail(k, dorErrBadBind);
  DorError e;
  if (!DorBindValue(type, (const BYTE*)data, length,
                    k->conn->ops == &kDorPostgres ? dorBackPostgres : dorBackSqlite,
                    &k->binds[bind - 1], &e))
    return Failed(k, e);
  return 0;
}

// Starts collecting a value for one parameter. The bind itself does not change until
// DorEndLongData, so executing earlier fails with dorErrUnbound if it was never bound. Starting
// again throws away what was collected.
int DorBindLongBegin(WORD cursor, BYTE bind) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (bind < 1 || bind > k->paramCount) return Fail(k, dorErrBadBind);
  k->longBind = bind;
  k->longData.clear();
  return 0;
}

int DorWriteLong(WORD cursor, const void* data, UINT length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->longBind) return Fail(k, dorErrNoLongData);
  if (length && !data) return Fail(k, dorErrBadLength);
  k->longData.append((const char*)data, length);
  // The piece is already stored when the callback gets to run, and this connection stays busy
  // until the call returns.
  DorYield();
  return 0;
}

// Ends a transfer in either direction. After writing, the collected pieces become the parameter's
// value as a blob; after reading, the loaded value is dropped, so the next DorReadLong on that
// column starts from its first byte.
int DorEndLongData(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (k->longBind) {
    DorBound& b = k->binds[k->longBind - 1];
    b = DorBound();
    b.set = true;
    b.longData = true;
    b.kind = dvBlob;
    // Swapped rather than copied, as the value may be large. longData is left empty, because the
    // bind was just reset.
    b.s.swap(k->longData);
    k->longBind = 0;
  }
  k->longRow = -2;
  k->longValue.clear();
  return 0;
}

int DorSetSelectBuffer(WORD cursor, BYTE column, BYTE type, void* buffer, BYTE length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (int err = CheckColumn(k, column)) return err;
  if (type != dorTypeText && type != dorTypeString && type != dorTypeNumber &&
      type != dorTypeDateTime && type != dorTypeDate && type != dorTypeTime)
    return Fail(k, dorErrBadType);
  if (!buffer || length == 0) return Fail(k, dorErrBadLength);
  // Keeps the caller's pointer, so the buffer must stay valid for as long as rows are fetched into
  // it. Setting the same column again replaces it.
  k->selects[column - 1] = DorSelect{type, (BYTE*)buffer, length};
  return 0;
}

int DorFetch(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (k->columns.empty()) return Fail(k, dorErrNotSelect);
  if (!k->executed) return Fail(k, dorErrNotExecuted);
  DorError e;
  // Makes LoadLong read the new row's value, even when the same column was read in the previous
  // row.
  k->longRow = -2;
  if (k->resultSetOn || k->catalog) {
    int r = EnsureRow(k, k->nextRow, &e);
    if (r < 0) return Failed(k, e);
    if (r == 0) {
      k->haveRow = false;
      return dorFetchEnd;
    }
    // The position moves on before the buffers are filled, so if a column cannot be converted the
    // next fetch goes to the following row, not the same one again.
    k->currentRow = k->nextRow++;
    k->haveRow = true;
    if (!Held(k)) {
      k->conn->ops->seek(k, k->currentRow);
      return PutRow(k, nullptr);
    }
    CachedValues(k, k->currentRow, &k->rowValues);
    return PutRow(k, k->rowValues.data());
  }
  int r = k->conn->ops->step(k, &e);
  if (r < 0) return Failed(k, e);
  if (r == 0) {
    k->haveRow = false;
    return dorFetchEnd;
  }
  k->haveRow = true;
  k->nextRow++;
  return PutRow(k, nullptr);
}

int DorFetchRowAt(WORD cursor, LONG row) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (!k->resultSetOn) return Fail(k, dorErrNoResultSet);
  if (!k->executed) return Fail(k, dorErrNotExecuted);
  DorError e;
  int r = EnsureRow(k, row, &e);
  if (r < 0) return Failed(k, e);
  if (r == 0) return dorBeyondLastRow;
  // Moves only the starting point of the next fetch. No buffer is filled, and the current row
  // stays as it was, so fetched lengths and long reads still refer to it. Rows count from 0.
  k->nextRow = row;
  return 0;
}

int DorGetFetchedLength(WORD cursor, BYTE column, BYTE* pLength, BYTE* pStatus) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (int err = CheckColumn(k, column)) return err;
  if (!k->haveRow) return Fail(k, dorErrNoRow);
  if (pLength) *pLength = k->fetchedLength[column - 1];
  if (pStatus) *pStatus = k->fetchedStatus[column - 1];
  return 0;
}

int DorGetLongLength(WORD cursor, BYTE column, DWORD* pLength) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (int err = CheckColumn(k, column)) return err;
  if (!k->haveRow || !LoadLong(k, column)) return Fail(k, dorErrNoRow);
  if (pLength) *pLength = (DWORD)k->longValue.size();
  return 0;
}

int DorReadLong(WORD cursor, BYTE column, void* buffer, UINT length, UINT* pRead) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (int err = CheckColumn(k, column)) return err;
  if (!k->haveRow || !LoadLong(k, column)) return Fail(k, dorErrNoRow);
  if (length && !buffer) return Fail(k, dorErrBadLength);
  // Takes at most what is left. A value of 10 bytes read with length 4 comes in pieces of 4, 4 and
  // 2, and then 0, which tells the caller it has reached the end.
  size_t n = std::min<size_t>(length, k->longValue.size() - k->longOffset);
  memcpy(buffer, k->longValue.data() + k->longOffset, n);
  k->longOffset += n;
  if (pRead) *pRead = (UINT)n;
  DorYield();
  return 0;
}

int DorResultSetOn(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  // Rows already read one after the other were not kept, so they cannot be positioned over.
  // Entering the mode drops the result, and the statement must be executed again. A repeated call
  // keeps it.
  if (!call.k->resultSetOn) ClearResult(call.k);
  call.k->resultSetOn = true;
  return 0;
}

int DorResultSetScroll(WORD cursor) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (!call.k->resultSetOn) return Fail(call.k, dorErrNoResultSet);
  call.k->resultSetScroll = true;
  return 0;
}

int DorResultSetOff(WORD cursor, const char* text, WORD length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  // Only leaving the mode without a text is supported; any text is refused, and the mode and its
  // rows stay as they are.
  if (!Argument(text, length).empty()) return Fail(call.k, dorErrRestriction);
  if (call.k->resultSetOn) ClearResult(call.k);
  call.k->resultSetOn = false;
  call.k->resultSetScroll = false;
  return 0;
}

int DorResultSetStatus(WORD cursor, BYTE* record24) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->resultSetOn) return Fail(k, dorErrNoResultSet);
  if (!record24) return Fail(k, dorErrBadLength);
  memset(record24, 0, dorSetStatusSize);
  BYTE status = dorSetNoResult;
  if (k->executed && !k->columns.empty())
    status = (!Held(k) || k->sourceDone) ? (BYTE)dorSetComplete : (BYTE)dorSetPartial;
  record24[dorSetStatusOffset] = status;
  return 0;
}

int DorResultSetCount(WORD cursor, LONG* pCount) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->resultSetOn) return Fail(k, dorErrNoResultSet);
  if (!k->executed) return Fail(k, dorErrNotExecuted);
  DorError e;
  LONG count;
  if (!Held(k)) {
    count = k->conn->ops->count(k);
  } else {
    // Asks for a row number beyond any real one so that everything is read into memory. nextRow
    // does not move, so the fetch position is kept, but a large result costs its full size.
    if (EnsureRow(k, 0x7FFFFFFF, &e) < 0) return Failed(k, e);
    count = (LONG)k->cacheRow.size();
  }
  if (pCount) *pCount = count;
  return 0;
}

int DorModifiedRows(WORD cursor, LONG* pCount) {
  Call call(cursor);
  if (call.refused) return call.refused;
  if (pCount) *pCount = call.k->modified;
  return 0;
}

int DorLastError(WORD cursor, WORD* pError) {
  // Takes no Call, and neither do DorErrorPosition and DorRollbackFlag. They only read the stored
  // error, so they work while the connection is busy and do not replace the error being asked
  // about.
  DorCursor* k = FindCursor(cursor);
  if (!k) return dorErrBadCursor;
  if (pError) *pError = (WORD)k->error.number;
  return 0;
}

int DorErrorPosition(WORD cursor, WORD* pPosition) {
  DorCursor* k = FindCursor(cursor);
  if (!k) return dorErrBadCursor;
  if (pPosition) *pPosition = (WORD)k->error.position;
  return 0;
}

int DorRollbackFlag(WORD cursor, BYTE* pFlag) {
  DorCursor* k = FindCursor(cursor);
  if (!k) return dorErrBadCursor;
  if (pFlag) *pFlag = k->error.rolledBack ? 1 : 0;
  return 0;
}

int DorSetCursorName(WORD cursor, const char* name, WORD length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  std::string n = Argument(name, length);
  // An empty name skips the checks and clears the current one. Any other must be unique among the
  // used cursors of the same connection; cursors on other connections may share it.
  if (!n.empty()) {
    if (!StoredNameOk(n)) return Fail(call.k, dorErrCursorName);
    for (DorCursor* o : g_cursors)
      if (o && o->used && o != call.k && o->conn == call.k->conn && o->name == n)
        return Fail(call.k, dorErrCursorName);
  }
  call.k->name = n;
  return 0;
}

int DorSetIsolation(WORD cursor, const char* level) {
  Call call(cursor);
  if (call.refused) return call.refused;
  return SetIsolationOn(call.k, level ? level : "");
}

int DorSetLockTimeout(WORD cursor, WORD seconds) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorError e;
  if (!call.k->conn->ops->setLockTimeout(call.k->conn, seconds, &e)) return Failed(call.k, e);
  call.k->conn->lockTimeout = seconds;
  return 0;
}

int DorSetInMessage(WORD cursor, WORD size) {
  Call call(cursor);
  if (call.refused) return call.refused;
  call.k->inMessage = size;
  return 0;
}

int DorSetOutMessage(WORD cursor, WORD size) {
  Call call(cursor);
  if (call.refused) return call.refused;
  call.k->outMessage = size;
  return 0;
}

int DorGetParameter(WORD cursor, WORD parameter, void* buffer, WORD* pLength) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  DorConnection* c = k->conn;
  if (!buffer) return Fail(k, dorErrBadLength);
  switch (parameter) {
    case dorParmBrand: PutNumber(buffer, pLength, (LONG)c->ops->brand); return 0;
    case dorParmVersion: PutText(buffer, pLength, c->version); return 0;
    case dorParmIsolation: PutText(buffer, pLength, c->isolation); return 0;
    case dorParmLockTimeout: PutNumber(buffer, pLength, c->lockTimeout); return 0;
    case dorParmPreserve: PutNumber(buffer, pLength, k->preserve); return 0;
    case dorParmAutocommit: PutNumber(buffer, pLength, c->autocommit); return 0;
    case dorParmRollbackOnTimeout: PutNumber(buffer, pLength, c->rollbackOnTimeout); return 0;
    case dorParmFetchThrough: PutNumber(buffer, pLength, k->fetchThrough); return 0;
    case dorParmNoPrebuild: PutNumber(buffer, pLength, k->noPrebuild); return 0;
    case dorParm3018: PutNumber(buffer, pLength, k->parm3018); return 0;
    default: return Fail(k, dorErrBadParameter);
  }
}

int DorSetParameter(WORD cursor, WORD parameter, const void* buffer, WORD length) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  DorConnection* c = k->conn;
  if (!buffer) return Fail(k, dorErrBadLength);
  // Handled before NumberArgument, because the level is text and not a number.
  if (parameter == dorParmIsolation)
    return SetIsolationOn(k, Argument((const char*)buffer, length));
  LONG v = NumberArgument(buffer, length);
  DorError e;
  switch (parameter) {
    case dorParmBrand:
    case dorParmVersion: return Fail(k, dorErrReadOnlyParameter);
    case dorParmLockTimeout: {
      // Values outside a WORD become 0xFFFF: both -1 and 70000 set 65535. The connection records
      // the value only after the back end accepts it.
      WORD t = (v < 0 || v > 0xFFFF) ? 0xFFFF : (WORD)v;
      if (!c->ops->setLockTimeout(c, t, &e)) return Failed(k, e);
      c->lockTimeout = t;
      return 0;
    }
    case dorParmPreserve: k->preserve = v != 0; return 0;
    case dorParmAutocommit:
      // Turning autocommit on commits open work first; otherwise inTransaction would stay true
      // while later statements are meant to commit on their own.
      if (v && !EndTransaction(c, true, &e)) return Failed(k, e);
      c->autocommit = v != 0;
      return 0;
    case dorParmRollbackOnTimeout: c->rollbackOnTimeout = v != 0; return 0;
    case dorParmFetchThrough: k->fetchThrough = v != 0; return 0;
    case dorParmNoPrebuild: k->noPrebuild = v != 0; return 0;
    case dorParm3018: k->parm3018 = v; return 0;
    default: return Fail(k, dorErrBadParameter);
  }
}

// Saves the text under the name, replacing an earlier one. The statement is compiled on a
// temporary cursor, so the caller's own statement is untouched. The table is created when needed,
// and the change lasts only once the connection's transaction is committed.
int DorStoreCommand(WORD cursor, const char* name, WORD nameLength, const char* text,
                    WORD textLength) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  std::string n, stmt = Argument(text, textLength);
  if (int err = StoredName(k, name, nameLength, &n)) return err;
  DorError e;
  DorCursor check;                     // the command must compile before it is stored
  check.used = true;
  check.conn = k->conn;
  BOOL ok = CompileOn(&check, stmt.data(), stmt.size(), &e);
  FinishStatement(&check);
  if (!ok) return Failed(k, e);
  std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kStoredTable +
                       " (name VARCHAR(64) PRIMARY KEY, statement TEXT NOT NULL)";
  std::string upsert = std::string("INSERT INTO ") + kStoredTable +
                       " (name, statement) VALUES (:1, :2) ON CONFLICT (name) DO UPDATE SET "
                       "statement = excluded.statement";
  if (!RunInternal(k->conn, create, {}, nullptr, 0, nullptr, &e) ||
      !RunInternal(k->conn, upsert, {n, stmt}, nullptr, 0, nullptr, &e))
    return Failed(k, e);
  return 0;
}

int DorRetrieveCommand(WORD cursor, const char* name, WORD nameLength) {
  Call call(cursor);
  if (call.refused) return call.refused;
  std::string n;
  if (int err = StoredName(call.k, name, nameLength, &n)) return err;
  DorCursor* k = call.k;
  DorError e;
  std::vector<std::string> rows;
  std::string query = std::string("SELECT statement FROM ") + kStoredTable + " WHERE name = :1";
  if (!RunInternal(k->conn, query, {n}, &rows, 0, nullptr, &e)) return StoredFailed(k, e);
  if (rows.empty()) return Fail(k, dorErrNoStored);
  // The stored text is compiled on the caller's cursor, replacing its statement only now; a name
  // that is not found leaves that statement in place. Parameters must still be bound before
  // executing.
  if (!CompileOn(k, rows[0].data(), rows[0].size(), &e)) return Failed(k, e);
  return 0;
}

int DorDropCommand(WORD cursor, const char* name, WORD nameLength) {
  Call call(cursor);
  if (call.refused) return call.refused;
  std::string n;
  if (int err = StoredName(call.k, name, nameLength, &n)) return err;
  DorCursor* k = call.k;
  DorError e;
  LONG modified = 0;
  std::string drop = std::string("DELETE FROM ") + kStoredTable + " WHERE name = :1";
  if (!RunInternal(k->conn, drop, {n}, nullptr, 0, &modified, &e)) return StoredFailed(k, e);
  // A DELETE that matches nothing is not a database error, so the count of changed rows tells
  // whether the name existed.
  if (modified == 0) return Fail(k, dorErrNoStored);
  return 0;
}

int DorExecutionPlan(WORD cursor, char* buffer, WORD size) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  if (!k->compiled) return Fail(k, dorErrNotCompiled);
  if (!buffer || size == 0) return Fail(k, dorErrBadLength);
  if (k->commandType == dorCmdCommit || k->commandType == dorCmdRollback || k->catalog)
    return Fail(k, dorErrNotSelect);
  DorConnection* c = k->conn;
  // The plan comes from running the statement's own text behind the back end's prefix on a
  // temporary cursor, so the caller's rows and position are kept.
  std::string text = c->ops->planPrefix + k->original;
  DorCursor t;
  t.used = true;
  t.conn = c;
  DorError e;
  BOOL ok = CompileOn(&t, text.data(), text.size(), &e);
  for (size_t i = 0; ok && i < t.binds.size(); i++) {
    if (i < k->binds.size() && k->binds[i].set) t.binds[i] = k->binds[i];
    // Marks parameters the caller has not bound yet as set, so that ExecuteOn does not refuse the
    // plan with dorErrUnbound. The caller's binds are copied, not changed.
    t.binds[i].set = true;
  }
  if (ok) ok = ExecuteOn(&t, &e);
  std::string plan;
  while (ok) {
    int r = c->ops->step(&t, &e);
    if (r < 0) ok = FALSE;
    if (r <= 0) break;
    DorValue v;
    c->ops->column(&t, std::min<int>(c->ops->planColumn, (int)t.columns.size() - 1), &v);
    if (!plan.empty()) plan += '\n';
    plan += DorValueText(v);
  }
  FinishStatement(&t);
  if (!ok) return Failed(k, e);
  // The lines are joined with line feeds and cut to size - 1 bytes to leave room for the closing
  // zero. size was checked above, so this cannot go below 0.
  size_t n = std::min<size_t>(plan.size(), size - 1);
  memcpy(buffer, plan.data(), n);
  buffer[n] = 0;
  return 0;
}

int DorDirectory(WORD cursor, char* buffer, WORD size) {
  Call call(cursor);
  if (call.refused) return call.refused;
  DorCursor* k = call.k;
  std::vector<std::string> names;
  DorError e;
  if (k->conn->ops == &kDorPostgres) {
    if (!RunInternal(k->conn,
                     "SELECT datname FROM pg_database WHERE datallowconn AND NOT datistemplate "
                     "ORDER BY datname",
                     {}, &names, 0, nullptr, &e))
      return Failed(k, e);
  } else {
    DorListDataDirectory(&names);
  }
  if (int err = PutNames(names, buffer, size)) return Fail(k, err);
  return 0;
}

// Works without a cursor, so errors are only returned and DorLastError does not show them. A
// PostgreSQL address is used as it stands; any other name is first resolved to its back end.
int DorDirectoryByName(const char* server, char* buffer, WORD size) {
  if (!g_init) return dorErrNotInit;
  std::string s = server ? server : "";
  std::vector<std::string> names;
  DorTarget t;
  DorError e;
  if (s.rfind("postgresql://", 0) == 0 || s.rfind("postgres://", 0) == 0) {
    t.backend = dorBackPostgres;
    t.location = s;
  } else if (!s.empty() && !DorResolve(s, &t, &e)) {
    return e.number;
  }
  if (t.backend == dorBackPostgres) {
    if (!kDorPostgres.listDatabases(t, &names, &e)) return e.number;
  } else {
    DorListDataDirectory(&names);
  }
  return PutNames(names, buffer, size);
}
