// The SQL run time: handles, cursor slots, preparation, binding, execution and fetch (see
// sqlrt.h).
#include "sql/sqlrt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "compiler/binder.h"
#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/emit.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "compiler/scope.h"
#include "platform/vantor/number.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"

namespace {

std::array<std::unique_ptr<SqlCursorSlot>, SQL_HANDLES> g_slots;
int g_lastConnectError = 0;
int g_lastError = 0;
std::string g_errorStatement;   // the statement the SQL Error dialog shows

enum : WORD { kIntoBufferSize = 8192, kBindBufferSize = 2048, kStringInto = 256 };

struct ConnectTexts {
  char database[SQL_CONNECT_TEXT_MAX + 1] = "";
  char user[SQL_CONNECT_TEXT_MAX + 1] = "";
  char password[SQL_CONNECT_TEXT_MAX + 1] = "";
  ~ConnectTexts() { memset(password, 0, sizeof password); }
  std::string Identity() const { return std::string(database) + "/" + user + "/" + password; }
};

void Bounded(char* to, const char* from) {
  snprintf(to, SQL_CONNECT_TEXT_MAX + 1, "%s", from ? from : "");
}

void SqlGetConnectVars(ConnectTexts* t) {
  int unused = 0;
  if (!RunReadVariableByName("SqlDatabase", t->database, sizeof t->database, &unused)) t->database[0] = 0;
  if (!RunReadVariableByName("SqlUser", t->user, sizeof t->user, &unused)) t->user[0] = 0;
  if (!RunReadVariableByName("SqlPassword", t->password, sizeof t->password, &unused)) t->password[0] = 0;
}

int ReadInteger(const char* name) {
  int value = 0;
  char unused[2];
  return RunReadVariableByName(name, unused, sizeof unused, &value) ? value : 0;
}

// ---- slots --------------------------------------------------------------------------------------

BOOL SqlAllocCursor(WORD* hSql) {
  for (int i = 0; i < SQL_HANDLES; i++) {
    auto& s = g_slots[(size_t)i];
    if (!s) {
      s.reset(new (std::nothrow) SqlCursorSlot);
      if (!s) SqlFatalError(SQLERR_NO_MEMORY);
    } else if (s->flags & (SQLF_HANDED_OUT | SQLF_CONNECTED)) {
      continue;
    }
    *hSql = (WORD)(i + 1);
    return TRUE;
  }
  return FALSE;
}

// Connects the slot's client cursor from the texts (or the system variables when texts is 0).
BOOL SqlConnectCursor(SqlCursorSlot* slot, const ConnectTexts* texts) {
  ConnectTexts vars;
  if (!texts) {
    SqlGetConnectVars(&vars);
    texts = &vars;
  }
  int noRecovery = ReadInteger("SqlNoRecovery");
  int inMessage = ReadInteger("SqlInMessage");
  int outMessage = ReadInteger("SqlOutMessage");
  WORD cursor = 0;
  g_lastConnectError = DbcConnect(&cursor, texts->database, texts->user, texts->password, noRecovery != 0);
  slot->identity = texts->Identity();
  slot->hasIdentity = true;
  if (g_lastConnectError) return FALSE;
  slot->cursor = cursor;
  if (inMessage) DbcSetInMessage(cursor, (WORD)inMessage);
  if (outMessage) DbcSetOutMessage(cursor, (WORD)outMessage);
  DWORD brand = 0;
  WORD length = 4;
  if (DbcGetParameter(cursor, dorParmBrand, &brand, &length)) slot->brand = brand;
  if (slot->brand == 8) DbcSetParameter3018(cursor, 1);
  return TRUE;
}

void ReleaseBindStrings(SqlCursorSlot* s) {
  for (SqlVarEntry& e : s->binds) {
    if (e.dataClass != RDC_STRING || s->bindBuffer.size() < (size_t)e.offset + 4) continue;
    BYTE* v = s->bindBuffer.data() + e.offset;
    HSTRING h = GetDword(v, 0);
    SetDword(v, 0, 0);
    if (h) HSRelease(h);
  }
}

void SqlReleaseClientStatement(SqlCursorSlot* s) {
  if (s->flags & SQLF_COMPILED) {
    ReleaseBindStrings(s);
    s->bindBuffer.clear();
  }
  if (s->flags & SQLF_CONNECTED) DbcReleaseStatement(s->cursor);
}

void SqlFreeIntoBuffer(SqlCursorSlot* s) {
  s->flags &= (BYTE)~SQLF_AUTO_INTO;
  s->intoBuffer.clear();
}

void SqlFreeVarCode(SqlCursorSlot* s) {
  s->into.clear();
  s->binds.clear();
}

void SqlDropCompiled(SqlCursorSlot* s) {
  s->flags &= (BYTE)~SQLF_COMPILED;
  s->statementCopy.clear();
}

void SqlInvalidateSameConnection(SqlCursorSlot* slot, BOOL keepPreserved) {
  std::string identity = slot->identity;
  for (auto& s : g_slots) {
    if (!s || (keepPreserved && (s->flags & SQLF_PRESERVE))) continue;
    if (s->hasIdentity && s->identity == identity) {
      SqlResetStatement(s.get());
      SqlDropCompiled(s.get());
    }
  }
}

void SqlFreeSlot(int hSql) { g_slots[(size_t)hSql - 1].reset(); }

void SqlCloseCursor(int hSql) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s || (s->flags & SQLF_BROWSER)) return;
  BYTE old = s->flags;
  SqlResetStatement(s);
  SqlDropCompiled(s);
  s->flags = 0;
  if (old & (SQLF_HANDED_OUT | SQLF_CONNECTED)) {
    if (RunIsHalted()) DbcRollbackOnExit(s->cursor);
    s->flags = SQLF_CONNECTED;   // so that the disconnect reaches the client cursor
    SqlDisconnectHandle(hSql);
  }
}

// A hidden cursor for an immediate statement: 0 when there is none.
int SqlPickImmediateCursor() {
  int idle = 0, connected = 0, any = 0;
  for (int i = 0; i < SQL_HANDLES; i++) {
    const SqlCursorSlot* s = g_slots[(size_t)i].get();
    BYTE flags = s ? s->flags : 0;
    if (flags & SQLF_HANDED_OUT) continue;
    if ((flags & SQLF_CONNECTED) && !(flags & SQLF_COMPILED)) idle = i + 1;
    if (flags & SQLF_CONNECTED) connected = i + 1;
    any = i + 1;
  }
  if (idle) {
    g_slots[(size_t)idle - 1]->flags = SQLF_CONNECTED;
    return idle;
  }
  if (connected) {
    SqlCursorSlot* s = g_slots[(size_t)connected - 1].get();
    s->statementCopy.clear();
    SqlReleaseClientStatement(s);
    SqlFreeIntoBuffer(s);
    SqlFreeVarCode(s);
    s->flags = SQLF_CONNECTED;
    return connected;
  }
  if (any) {
    auto& s = g_slots[(size_t)any - 1];
    if (!s) {
      s.reset(new (std::nothrow) SqlCursorSlot);
      if (!s) SqlFatalError(SQLERR_NO_MEMORY);
    }
    s->flags = 0;
  }
  return any;
}

// ---- variables ----------------------------------------------------------------------------------

BYTE ClientType(BYTE dataClass) {
  switch (dataClass) {
    case RDC_NUMBER: return dorTypeNumber;
    case RDC_STRING: return dorTypeString;
    case RDC_DATETIME: return dorTypeDateTime;
    default: return 0;
  }
}

// The code that assigns the pseudo-variable to the name (INTO) or the name to it (bind), with
// the compile scope of the running statement (or the slot's context).
bool CompileEntry(SqlCursorSlot* s, const std::string& name, bool into, std::vector<BYTE>* buffer,
                  WORD offset, SqlVarEntry* e) {
  HITEM scope = s->contextItem ? s->contextItem : RunStatementItem();
  SymSetContextItem(scope);
  CmpNoteCurrentItem(scope);
  BYTE cls = 0;
  if (CmpCatch([&] {
        HGLOBAL tree = PrsParseTextForItem(name.c_str(), LEX_START_EXPRESSION, scope);
        CmpBindParseTree(tree, &cls, FALSE);
      }))
    return false;
  WORD size = (into && cls == RDC_STRING) ? (WORD)kStringInto : (WORD)NUM_SIZE;
  size_t need = (size_t)offset + size;
  if (buffer->empty()) buffer->assign(into ? kIntoBufferSize : kBindBufferSize, 0);
  if (need > buffer->size()) buffer->resize(need, 0);
  CmpSetSqlPseudoVariable(!into, offset, cls);
  std::string text = into ? name + " = __I" : "__B = " + name;
  const BYTE* block = nullptr;
  if (CmpCatch([&] {
        HGLOBAL tree = PrsParseTextForItem(text.c_str(), LEX_START_SET, scope);
        BYTE unused = 0;
        tree = CmpBindParseTree(tree, &unused, FALSE);
        if (EmitGenerateCode(tree)) block = CmpTreeArea();
      }) || !block)
    return false;
  e->code.assign(block, block + GetWord(block, 3));
  e->offset = offset;
  e->size = size;
  e->dataClass = cls;
  e->clientType = ClientType(cls);
  return true;
}

BOOL SqlCompileVarLists(SqlCursorSlot* s, const std::vector<std::string>& into,
                        const std::vector<std::string>& binds) {
  for (int list = 0; list < 2; list++) {
    bool isInto = list == 0;
    const std::vector<std::string>& names = isInto ? into : binds;
    std::vector<SqlVarEntry>& entries = isInto ? s->into : s->binds;
    std::vector<BYTE>& buffer = isInto ? s->intoBuffer : s->bindBuffer;
    WORD offset = 0;
    for (const std::string& name : names) {
      SqlVarEntry e;
      if (!CompileEntry(s, name, isInto, &buffer, offset, &e)) {
        SqlFreeVarCode(s);
        return FALSE;
      }
      offset = (WORD)(e.offset + e.size);
      entries.push_back(std::move(e));
    }
  }
  return TRUE;
}

// Evaluates an entry's code with the buffer as the SQL variables; FALSE after a run-time error.
bool EvalEntry(const SqlVarEntry& e, BYTE* buffer) {
  RunRegisters& r = RunRegs();
  BYTE* saved = r.sql;
  r.sql = buffer;
  int code = RunCatch([&] { RunEvalExpression(e.code.data(), FALSE); });
  r.sql = saved;
  return code == 0;
}

BOOL SqlBindVariables(SqlCursorSlot* s) {
  for (size_t i = 0; i < s->binds.size(); i++) {
    const SqlVarEntry& e = s->binds[i];
    BYTE* v = s->bindBuffer.data() + e.offset;
    if (e.dataClass == RDC_STRING) SetDword(v, 0, 0);
    if (!EvalEntry(e, s->bindBuffer.data())) return FALSE;
    WORD bind = (WORD)(i + 1);
    BOOL ok = FALSE;
    switch (e.dataClass) {
      case RDC_NUMBER: ok = DbcBind(s->cursor, bind, v + 1, v[0], 0, dorTypeNumber); break;
      case RDC_DATETIME: {
        BYTE type = dorTypeDateTime;
        if ((v[0] >> 4) == 2) type = dorTypeDate;
        if ((v[0] >> 4) == 7) type = dorTypeTime;
        ok = DbcBind(s->cursor, bind, v + 1, v[0] & 0x0F, 0, type);
        break;
      }
      case RDC_STRING: {
        HSTRING h = GetDword(v, 0);
        LONG length = 0;
        const char* text = HSLock(h, &length);
        // The whole length goes to the client: a value of 255 characters or more is not cut.
        ok = text ? DbcBind(s->cursor, bind, text, (WORD)std::min<LONG>(length, 0xFFFF), 0, dorTypeString)
                  : DbcBind(s->cursor, bind, "", 1, 0, dorTypeString);
        if (text) HSUnlock(h);
        break;
      }
      default: ok = FALSE; break;
    }
    if (!ok) return FALSE;
  }
  return TRUE;
}

void SqlDefineSelectBuffers(SqlCursorSlot* s) {
  if (s->flags & SQLF_AUTO_INTO) return;
  for (size_t i = 0; i < s->into.size(); i++) {
    SqlVarEntry& e = s->into[i];
    BYTE* v = s->intoBuffer.data() + e.offset;
    bool digits = e.dataClass == RDC_NUMBER || e.dataClass == RDC_DATETIME;
    // A Number or Date/Time receives its digit bytes behind its length byte.
    DbcSetSelectBuffer(s->cursor, (WORD)(i + 1), e.clientType, digits ? v + 1 : v,
                       (WORD)(digits ? NUM_SIZE - 1 : std::min<WORD>(e.size, 255)));
  }
}

void SqlAfterExecute(SqlCursorSlot* s, BOOL isCommit) {
  BYTE type = 0;
  if (s->flags & SQLF_COMPILED) DbcCommandType(s->cursor, &type);
  BOOL keepPreserved = TRUE;
  if (type == dorCmdRollback) {
    char level[dorParmTextRoom] = "";
    WORD length = sizeof level;
    if (!DbcGetParameter(s->cursor, dorParmIsolation, level, &length) || strcmp(level, "RL") != 0)
      keepPreserved = FALSE;
  }
  if (isCommit || type == dorCmdCommit || type == dorCmdRollback || (s->flags & SQLF_AUTOCOMMIT))
    SqlInvalidateSameConnection(s, keepPreserved);
}

}  // namespace

// ---- handles --------------------------------------------------------------------------------------

SqlCursorSlot* SqlSlot(int hSql) {
  if (hSql < 1 || hSql > SQL_HANDLES) return nullptr;
  return g_slots[(size_t)hSql - 1].get();
}

SqlCursorSlot* SqlValidateHandle(int hSql) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s) SqlFatalError(SQLERR_BAD_CURSOR);
  return s;
}

void SqlFatalError(UINT id) { RunReportError(id); }

BOOL SqlReportError(int hSql) {
  SqlCursorSlot* s = SqlSlot(hSql);
  WORD error = 0;
  if (s && hSql != SQL_FAILED_HANDLE) DbcLastError(s->cursor, &error);
  g_lastError = (s && error) ? error : g_lastConnectError;
  return FALSE;
}

int SqlLastError() { return g_lastError; }

BOOL SqlConnectHandle(WORD* hSql, const char* database, const char* user, const char* password) {
  WORD h = 0;
  if (!SqlAllocCursor(&h)) SqlFatalError(SQLERR_NO_CURSORS);
  *hSql = h;
  SqlCursorSlot* s = SqlSlot(h);
  ConnectTexts explicitTexts;
  if (database) {
    Bounded(explicitTexts.database, database);
    Bounded(explicitTexts.user, user);
    Bounded(explicitTexts.password, password);
  }
  if (!SqlConnectCursor(s, database ? &explicitTexts : nullptr)) {
    *hSql = SQL_FAILED_HANDLE;
    g_lastError = g_lastConnectError;
    return SqlReportError(SQL_FAILED_HANDLE);
  }
  s->row = DbcResultSetOn(s->cursor) ? 0 : -1;
  s->flags |= SQLF_HANDED_OUT | SQLF_CONNECTED;
  return TRUE;
}

BOOL SqlDisconnectHandle(int hSql) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  SqlResetStatement(s);
  SqlDropCompiled(s);
  s->hasIdentity = false;
  std::fill(s->identity.begin(), s->identity.end(), '\0');
  s->identity.clear();
  bool connected = s->flags & (SQLF_CONNECTED | SQLF_HANDED_OUT);
  if (connected && s->row >= 0) DbcResultSetOff(s->cursor, "", 0);
  s->row = -1;
  s->flags = 0;
  if (connected && !DbcDisconnect(s->cursor) && RunIsUserMode()) return SqlReportError(hSql);
  SqlFreeSlot(hSql);
  return TRUE;
}

void SqlResetStatement(SqlCursorSlot* s) {
  SqlReleaseClientStatement(s);
  SqlFreeIntoBuffer(s);
  SqlFreeVarCode(s);
}

// ---- statements -----------------------------------------------------------------------------------

BOOL SqlCompileStatement(int hSql, const char* text, BOOL callerReports, BOOL executeAfter) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  SqlResetStatement(s);
  s->flags &= (BYTE)~SQLF_COMPILED;
  SqlRewritten r;
  UINT error = 0;
  if (!SqlRewriteStatement(text, &r, &error)) {
    HITEM item = RunStatementItem();
    if (error == 3111) return CmpReportErrorStr(item, 0, error, "");
    return CmpReportError(item, 0, error);
  }
  if (!DbcCompile(s->cursor, r.text.c_str(), 0)) return callerReports ? FALSE : SqlReportError(hSql);
  if (!SqlCompileVarLists(s, r.into, r.binds)) return FALSE;
  s->flags |= SQLF_HANDED_OUT | SQLF_COMPILED;
  return executeAfter ? SqlExecuteCursor(hSql, FALSE) : TRUE;
}

BOOL SqlExecuteCursor(int hSql, BOOL noReport) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  BOOL ok = TRUE;
  if ((s->flags & SQLF_COMPILED) && !SqlBindVariables(s)) {
    ReleaseBindStrings(s);
    return FALSE;
  }
  ok = DbcExecute(s->cursor);
  // The bound strings are released whatever the outcome.
  ReleaseBindStrings(s);
  if (!ok) {
    s->flags &= (BYTE)~SQLF_EXECUTED;
    return noReport ? FALSE : SqlReportError(hSql);
  }
  s->flags |= SQLF_EXECUTED;
  if (s->row >= 0) s->row = 0;
  SqlDefineSelectBuffers(s);
  SqlAfterExecute(s, FALSE);
  return TRUE;
}

BOOL SqlFetchIntoVars(int hSql, int* fetchCode, BOOL noPositioning) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  *fetchCode = dorFetchEnd;
  if (!(s->flags & SQLF_COMPILED)) {
    DbcExecute(s->cursor);
    return SqlReportError(hSql);
  }
  if (s->row >= 0 && !noPositioning) {
    int r = DbcFetchRowAt(s->cursor, s->row);
    if (r == dorBeyondLastRow) r = dorFetchEnd;
    if (r >= dorFetchEnd && r <= dorFetchDeleted) {
      *fetchCode = r;
      return FALSE;
    }
    if (r) return SqlReportError(hSql);
  }
  int code = DbcFetch(s->cursor);
  if (code == dorFetchEnd) return FALSE;
  if (code != dorFetchRow && code != dorFetchUpdated && code != dorFetchDeleted) return SqlReportError(hSql);
  *fetchCode = code;
  std::vector<HSTRING> made;
  for (size_t i = 0; i < s->into.size(); i++) {
    const SqlVarEntry& e = s->into[i];
    BYTE* v = s->intoBuffer.data() + e.offset;
    BYTE length = 0, status = 0;
    if (!DbcGetFetchedLength(s->cursor, (WORD)(i + 1), &length, &status)) length = 0;
    bool null = status == dorStatusNull || length == 0;
    switch (e.dataClass) {
      case RDC_NUMBER:
        if (null) NumSetNull(v); else v[0] = std::min<BYTE>(length, NUM_SIZE - 1);
        break;
      case RDC_DATETIME: v[0] = null ? 0 : std::min<BYTE>(length, NUM_SIZE - 1); break;
      case RDC_STRING: {
        size_t n = std::min<size_t>(null ? 0 : length, (size_t)e.size - 1);
        v[n] = 0;
        HSTRING h = HSCreate((LONG)n + 1);
        if (h && !HSAssign(h, v, (LONG)n + 1)) h = 0;
        if (h) {
          HSAddRef(h);
          made.push_back(h);
        }
        SetDword(v, 0, h);
        break;
      }
      default: break;
    }
  }
  bool ok = true;
  for (const SqlVarEntry& e : s->into) ok = ok && EvalEntry(e, s->intoBuffer.data());
  for (HSTRING h : made) HSRelease(h);
  return ok ? TRUE : FALSE;
}

BOOL SqlImmediateRun(const char* text, int* hSql) {
  g_errorStatement = text;
  int h = SqlPickImmediateCursor();
  if (!h) SqlFatalError(SQLERR_NO_CURSORS);
  *hSql = h;
  SqlCursorSlot* s = SqlSlot(h);
  BOOL ok = TRUE;
  if (s->flags & SQLF_CONNECTED) {
    ConnectTexts vars;
    SqlGetConnectVars(&vars);
    if (!s->hasIdentity || vars.Identity() != s->identity) {
      SqlReleaseClientStatement(s);
      SqlFreeIntoBuffer(s);
      SqlFreeVarCode(s);
      s->statementCopy.clear();
      DbcDisconnect(s->cursor);
      s->flags = SQLF_CONNECTED;
      if (!SqlConnectCursor(s, &vars)) {
        s->flags = 0;
        ok = FALSE;
      }
    }
  } else if (SqlConnectCursor(s, nullptr)) {
    s->flags |= SQLF_CONNECTED;
  } else {
    ok = FALSE;
  }
  if (ok && !(s->flags & SQLF_COMPILED)) {
    ok = SqlCompileStatement(h, text, TRUE, FALSE);
    s->row = -1;
    if (ok) {
      s->statementCopy = text;
      s->flags |= SQLF_COMPILED;
    }
  }
  if (ok) ok = SqlExecuteCursor(h, TRUE);
  s->flags &= (BYTE)~SQLF_HANDED_OUT;
  return ok ? TRUE : SqlReportError(h);
}

void SqlCloseAll() {
  for (auto& s : g_slots)
    if (s && !(s->flags & SQLF_BROWSER)) SqlDropCompiled(s.get());
  for (int h = 1; h <= SQL_HANDLES; h++) SqlCloseCursor(h);
  // Slots closed without a connection (a failed connect) are freed as well.
  for (auto& s : g_slots)
    if (s && !(s->flags & SQLF_BROWSER) && !s->flags) s.reset();
}

void SqlClearImmediate() {
  for (int h = 1; h <= SQL_HANDLES; h++) {
    SqlCursorSlot* s = SqlSlot(h);
    if (s && (s->flags & SQLF_CONNECTED) && !(s->flags & SQLF_HANDED_OUT)) SqlCloseCursor(h);
  }
}

// ---- built-ins ----------------------------------------------------------------------------------

namespace {
std::string Text(HSTRING h) {
  LONG length = 0;
  const char* t = HSLock(h, &length);
  std::string s = t && length > 0 ? std::string(t, (size_t)length - 1) : std::string();
  if (t) HSUnlock(h);
  return s;
}
}  // namespace

WORD SqlBuiltinImmediate(HSTRING text) {
  std::string t = Text(text);
  int h = 0;
  if (!SqlImmediateRun(t.c_str(), &h)) return FALSE;
  BYTE type = 0;
  if (SqlIsSelectOrCatalog(t.c_str()) && DbcCommandType(SqlSlot(h)->cursor, &type) && type == dorCmdSelect) {
    int code = 0;
    SqlFetchIntoVars(h, &code, TRUE);
  }
  return TRUE;
}

WORD SqlBuiltinPrepare(WORD hSql, HSTRING text) {
  std::string t = Text(text);
  g_errorStatement = t;
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (s->row >= 0) s->row = 0;
  return (WORD)SqlCompileStatement((SHORT)hSql, t.c_str(), FALSE, FALSE);
}

WORD SqlBuiltinPrepareAndExecute(WORD hSql, HSTRING text) {
  return SqlBuiltinPrepare(hSql, text) ? (WORD)SqlExecuteCursor((SHORT)hSql, FALSE) : (WORD)FALSE;
}

WORD SqlBuiltinExecute(WORD hSql) { return (WORD)SqlExecuteCursor((SHORT)hSql, FALSE); }

WORD SqlBuiltinFetchNext(WORD hSql, BYTE* fetchCode) {
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  int code = dorFetchEnd;
  BOOL ok = SqlFetchIntoVars((SHORT)hSql, &code, TRUE);
  if (ok && s->row >= 0) s->row++;
  if (fetchCode) NumFromLong(fetchCode, code);
  return (WORD)ok;
}

namespace {
// A slot in result-set mode, or 0 after "Result sets not available in this DBMS".
SqlCursorSlot* ResultSetSlot(WORD hSql) {
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  if (s->row >= 0) return s;
  MsgBoxId(0, SQLERR_NO_RESULT_SETS, MB_OK);
  return nullptr;
}
}  // namespace

WORD SqlBuiltinFetchPrevious(WORD hSql, BYTE* fetchCode) {
  SqlCursorSlot* s = ResultSetSlot(hSql);
  if (!s) return FALSE;
  int code = dorFetchEnd;
  BOOL ok = FALSE;
  if (s->row >= 2) {
    s->row -= 2;
    ok = SqlFetchIntoVars((SHORT)hSql, &code, FALSE);
    s->row++;
  }
  if (fetchCode) NumFromLong(fetchCode, code);
  return (WORD)ok;
}

WORD SqlBuiltinFetchRow(WORD hSql, const BYTE* row, BYTE* fetchCode) {
  SqlCursorSlot* s = ResultSetSlot(hSql);
  if (!s) return FALSE;
  int code = dorFetchEnd;
  s->row = row ? NumToLong(row) : 0;
  BOOL ok = SqlFetchIntoVars((SHORT)hSql, &code, FALSE);
  s->row++;
  if (fetchCode) NumFromLong(fetchCode, code);
  return (WORD)ok;
}

WORD SqlBuiltinDisconnect(WORD hSql) { return (WORD)SqlDisconnectHandle((SHORT)hSql); }

WORD SqlBuiltinConnect(BYTE* hSql) {
  WORD h = 0;
  BOOL ok = SqlConnectHandle(&h, nullptr, nullptr, nullptr);
  if (hSql) SetWord(hSql, 0, h);   // the variable's word may lie at an odd address
  return (WORD)ok;
}

WORD SqlBuiltinClearImmediate() {
  SqlClearImmediate();
  return TRUE;
}

WORD SqlBuiltinCommit(WORD hSql) {
  SqlCursorSlot* s = SqlValidateHandle((SHORT)hSql);
  BOOL ok = DbcCommit(s->cursor);
  SqlAfterExecute(s, TRUE);
  return (WORD)ok;
}
