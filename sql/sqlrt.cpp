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
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "runtime/array.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"

namespace {

// Handle h lives at index h - 1, and a null pointer is a handle without a slot. The array owns the
// slots, so a pointer from SqlSlot is dead once SqlFreeSlot has run for that handle.
std::array<std::unique_ptr<SqlCursorSlot>, SQL_HANDLES> g_slots;
const SqlVarHooks* g_varHooks = nullptr;   // built-in 526's steps, while installed

// The two buffer sizes are only where Reserve starts; a longer list makes the buffer grow. An INTO
// String takes 256 bytes: at most 255 characters from the client and a terminator.
enum : WORD { kIntoBufferSize = 8192, kBindBufferSize = 2048, kStringInto = 256, kLongInto = 4 };
enum : UINT {
  kLongWriteWhole = 32767,   // a Long String of up to this length (terminator counted) goes at once
  kLongWritePiece = 1024,
  kLongReadWhole = 32768,    // a column shorter than this is read at once
  kLongReadPiece = 0x4000, kLongReadMessage = 0x4400,
};

struct ConnectTexts {
  char database[SQL_CONNECT_TEXT_MAX + 1] = "";
  char user[SQL_CONNECT_TEXT_MAX + 1] = "";
  char password[SQL_CONNECT_TEXT_MAX + 1] = "";
  ~ConnectTexts() { memset(password, 0, sizeof password); }
  // Database "A", user "U" and password "P" give "A/U/P". Slots with equal texts count as the same
  // connection, both when statements are invalidated and when an immediate cursor is used again.
  std::string Identity() const { return std::string(database) + "/" + user + "/" + password; }
};

// The target must have room for SQL_CONNECT_TEXT_MAX characters and a terminator. A longer text is
// cut there, and a null pointer gives an empty text.
void Bounded(char* to, const char* from) {
  snprintf(to, SQL_CONNECT_TEXT_MAX + 1, "%s", from ? from : "");
}

// A variable that cannot be read becomes an empty text, and the connect is still tried with what
// the others gave.
void SqlGetConnectVars(ConnectTexts* t) {
  int unused = 0;
  if (!RunReadVariableByName("SqlDatabase", t->database, sizeof t->database, &unused)) t->database[0] = 0;
  if (!RunReadVariableByName("SqlUser", t->user, sizeof t->user, &unused)) t->user[0] = 0;
  if (!RunReadVariableByName("SqlPassword", t->password, sizeof t->password, &unused)) t->password[0] = 0;
}

// The text form is read into a two-byte buffer and dropped; only the integer counts. 0 stands both
// for a missing variable and for one that holds 0, so callers can treat 0 only as "not set".
int ReadInteger(const char* name) {
  int value = 0;
  char unused[2];
  return RunReadVariableByName(name, unused, sizeof unused, &value) ? value : 0;
}

// ---- slots --------------------------------------------------------------------------------------

}  // namespace

// Gives the lowest handle that has no slot or whose slot carries none of the three flags, such as
// one left by a failed connect. Nothing is marked here: until the caller sets the flags, a second
// call would give the same handle. A slot used again keeps its old fields. On failure the fatal
// box has been shown and *hSql is unchanged.
BOOL SqlAllocCursor(WORD* hSql) {
  for (int i = 0; i < SQL_HANDLES; i++) {
    auto& s = g_slots[(size_t)i];
    if (!s) {
      s.reset(new (std::nothrow) SqlCursorSlot);
      if (!s) return SqlFatalError(SQLERR_NO_MEMORY);
    } else if (s->flags & (SQLF_HANDED_OUT | SQLF_CONNECTED | SQLF_BROWSER)) {
      continue;   // in use, or set aside for the database browser
    }
    *hSql = (WORD)(i + 1);
    return TRUE;
  }
  return SqlFatalError(SQLERR_NO_CURSORS);
}

namespace {

// Connects the slot's client cursor from the texts (or the system variables when texts is 0).
BOOL SqlConnectCursor(SqlCursorSlot* slot, const ConnectTexts* texts) {
  ConnectTexts vars;
  if (!texts) {
    SqlGetConnectVars(&vars);
    texts = &vars;
  }
  // The three options are system variables even when the caller passed its own connect texts.
  int noRecovery = ReadInteger("SqlNoRecovery");
  int inMessage = ReadInteger("SqlInMessage");
  int outMessage = ReadInteger("SqlOutMessage");
  WORD cursor = 0;
  int result = DbcConnect(&cursor, texts->database, texts->user, texts->password, noRecovery != 0);
  // The result is noted before it is tested, because a slot whose connect failed has no client
  // cursor to ask: SqlErrorNumber then falls back on this number.
  SqlNoteConnectResult(result);
  // The identity is set even when the connect fails. SQLF_CONNECTED is not set here; that is left
  // to the callers, which do it only after TRUE.
  slot->identity = texts->Identity();
  slot->hasIdentity = true;
  if (result) return FALSE;
  slot->cursor = cursor;
  // A size of 0, which is also the answer for a missing variable, skips the call and leaves the
  // client's setting alone.
  if (inMessage) DbcSetInMessage(cursor, (WORD)inMessage);
  if (outMessage) DbcSetOutMessage(cursor, (WORD)outMessage);
  DWORD brand = 0;
  // On the way in the length is the room in bytes, here the four of brand. If the call fails,
  // slot->brand keeps the value it had.
  WORD length = 4;
  if (DbcGetParameter(cursor, dorParmBrand, &brand, &length)) slot->brand = brand;
  if (slot->brand == 8) DbcSetParameter3018(cursor, 1);
  return TRUE;
}

// A String's bind entry keeps its handle in the first four bytes. The handle is set to 0 before it
// is released, so the function can run twice on one slot, as it does after an execute and again
// when the statement is dropped. The size test skips entries whose buffer has already been
// cleared: an entry at offset 26 needs a buffer of at least 30 bytes.
void ReleaseBindStrings(SqlCursorSlot* s) {
  for (SqlVarEntry& e : s->binds) {
    if (e.dataClass != RDC_STRING || s->bindBuffer.size() < (size_t)e.offset + 4) continue;
    // A Long String's handle was released once its data went to the client.
    BYTE* v = s->bindBuffer.data() + e.offset;
    HSTRING h = GetDword(v, 0);
    SetDword(v, 0, 0);
    if (h) HSRelease(h);
  }
}

// Must run while SQLF_COMPILED is still set and before SqlFreeVarCode: the flag decides whether
// bound strings are released, and the bind list tells where in the buffer their handles lie.
void SqlReleaseClientStatement(SqlCursorSlot* s) {
  if (s->flags & SQLF_COMPILED) {
    ReleaseBindStrings(s);
    s->bindBuffer.clear();
  }
  if (s->flags & SQLF_CONNECTED) DbcReleaseStatement(s->cursor);
}

// The flag describes what the buffer holds, so both go together; left set, it would make the next
// fetch skip its variables.
void SqlFreeIntoBuffer(SqlCursorSlot* s) {
  s->flags &= (BYTE)~SQLF_AUTO_INTO;
  s->intoBuffer.clear();
}

// Code made by the compile hook is a number that the free hook must take back; code compiled here
// lies in the entry's own vector and goes with it. Both lists are emptied, since
// SqlCompileVarLists appends to them.
void SqlFreeVarCode(SqlCursorSlot* s) {
  if (g_varHooks && g_varHooks->free)
    for (auto* list : {&s->into, &s->binds})
      for (SqlVarEntry& e : *list)
        if (e.hookCode) g_varHooks->free(e.hookCode);
  s->into.clear();
  s->binds.clear();
}

// Only the slot's own record of the statement goes. The client's statement and the buffers are the
// work of SqlResetStatement, which needs the flag cleared here and so has to come first.
void SqlDropCompiled(SqlCursorSlot* s) {
  s->flags &= (BYTE)~SQLF_COMPILED;
  s->statementCopy.clear();
}

// The given slot is among those dropped. With three slots on "A/U/P", one of them with
// SQLF_PRESERVE, keepPreserved TRUE drops two statements and FALSE drops three. The connections
// stay open, but a dropped slot needs a new prepare before it can fetch.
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

// The handle must be from 1 to SQL_HANDLES, as there is no range check here.
void SqlFreeSlot(int hSql) { g_slots[(size_t)hSql - 1].reset(); }

void SqlCloseCursor(int hSql, bool rollback) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s || (s->flags & SQLF_BROWSER)) return;
  // The old flags are kept because they decide below whether there is a client cursor to close,
  // after the slot's own flags have been cleared.
  BYTE old = s->flags;
  SqlResetStatement(s);
  SqlDropCompiled(s);
  s->flags = 0;
  if (old & (SQLF_HANDED_OUT | SQLF_CONNECTED)) {
    // The rollback needs the client cursor, so it comes before the disconnect. A slot that was
    // neither handed out nor connected skips this block and is not freed here.
    if (rollback) DbcRollbackOnExit(s->cursor);
    s->flags = SQLF_CONNECTED;   // so that the disconnect reaches the client cursor
    SqlDisconnectHandle(hSql);
  }
}

// A hidden cursor for an immediate statement: 0 when there is none.
int SqlPickImmediateCursor() {
  // Each match overwrites the one before, so the highest handle of a kind wins, while
  // SqlAllocCursor hands out the lowest; the two draw from opposite ends. The order of preference
  // is a connected cursor without a statement, then a connected one whose statement can go, then
  // one that still has to connect.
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
  // The statement is released before the flags are overwritten, because SqlReleaseClientStatement
  // reads SQLF_COMPILED and SQLF_CONNECTED. The identity stays, so that SqlImmediateRun can tell
  // whether the connection still fits.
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
      if (!s) return SqlFatalError(SQLERR_NO_MEMORY);
    }
    // Without SQLF_CONNECTED, SqlImmediateRun knows that it has to connect this slot first.
    s->flags = 0;
  }
  return any;
}

// ---- variables ----------------------------------------------------------------------------------

BYTE ClientType(BYTE dataClass) {
  // A class without a client type gives 0; SqlBindVariables refuses such an entry.
  switch (dataClass) {
    case RDC_NUMBER: return dorTypeNumber;
    case RDC_STRING: return dorTypeString;
    case RDC_DATETIME: return dorTypeDateTime;
    default: return 0;
  }
}

// The code that assigns the pseudo-variable to the name (INTO) or the name to it (bind), with
// the compile scope of the slot's context when set, else of the running statement.
// The entry's size in its buffer: 13, an INTO String 256, an INTO Long String 4.
WORD EntrySize(bool into, BYTE cls, bool longString) {
  // A bound String needs no text room, since its entry holds only a 4-byte handle, which fits in
  // the number's size. An INTO String needs it because the client writes the characters straight
  // into the entry.
  if (into && cls == RDC_STRING) return longString ? (WORD)kLongInto : (WORD)kStringInto;
  return NUM_SIZE;
}

// Growing can move the buffer, so entries keep offsets and not pointers. The 8192 bytes of an INTO
// buffer hold 32 Strings of 256; a 33rd makes it grow to 8448. New bytes are 0, which reads as "no
// handle".
void Reserve(std::vector<BYTE>* buffer, bool into, size_t need) {
  if (buffer->empty()) buffer->assign(into ? kIntoBufferSize : kBindBufferSize, 0);
  if (need > buffer->size()) buffer->resize(need, 0);
}

// The entry compiled by the compile hook: its code is the hook's.
bool CompileHookEntry(const std::string& name, bool into, std::vector<BYTE>* buffer, WORD offset, SqlVarEntry* e) {
  // The size the hook gives is not used: EntrySize sets the width, so that hook entries lie in the
  // buffer just as compiled ones do. A Long String mark counts only together with the String
  // class.
  DWORD code = 0;
  WORD type = 0, longString = 0, size = 0, spare = 0;
  if (!g_varHooks->compile(name.c_str(), into ? 1 : 0, &code, &type, &longString, &size, &spare)) return false;
  BYTE cls = SqlHookTypeToClass(type);
  e->hookCode = code;
  e->dataClass = cls;
  e->clientType = ClientType(cls);
  e->longString = longString != 0 && cls == RDC_STRING;
  e->offset = offset;
  e->size = EntrySize(into, cls, e->longString);
  Reserve(buffer, into, (size_t)offset + e->size);
  return true;
}

bool CompileEntry(SqlCursorSlot* s, const std::string& name, bool into, std::vector<BYTE>* buffer,
                  WORD offset, SqlVarEntry* e) {
  if (g_varHooks && g_varHooks->compile) return CompileHookEntry(name, into, buffer, offset, e);
  // The scope of the names and the frame noted below must come from the same place: both from the
  // slot's context when one is set, else both from the running statement.
  bool hasContext = s->context.statement != 0;
  HITEM scope = hasContext ? s->context.statement : RunStatementItem();
  SqlCompiledVar v;
  if (!SqlCompileVariable(name, scope, into, offset, &v)) return false;
  WORD size = EntrySize(into, v.dataClass, v.longString);
  Reserve(buffer, into, (size_t)offset + size);
  BYTE cls = v.dataClass, storage = v.storage;
  bool longString = v.longString;
  e->code = std::move(v.code);
  e->offset = offset;
  e->size = size;
  e->dataClass = cls;
  e->clientType = ClientType(cls);
  e->longString = longString;
  // A variable of a function's or a window's frame is reached only while that frame is current.
  switch (storage) {
    case SC_LOCAL: case SC_PARAMETER: case SC_WINDOW: case SC_WINDOW_PARAMETER: case SC_INSTANCE:
      // EvalEntry compares this frame with the current one and reports an error when they differ.
      // Variables of other storage get 0, which skips the test.
      e->frame = hasContext ? s->context.sqlContext : RunRegs().sqlContext;
      break;
    default: e->frame = 0; break;
  }
  return true;
}

// Both lists must be empty at the start. An entry's place in its list is its column or bind number
// less one, so the order of the names matters. Offsets start at 0 in each list: a Number, a String
// and a Long String in the INTO list lie at 0, 13 and 269, and a fourth entry would lie at 273.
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
        // One bad name drops both lists, including the entries already compiled, so the slot never
        // keeps half a statement's variables.
        SqlFreeVarCode(s);
        return FALSE;
      }
      offset = (WORD)(e.offset + e.size);
      entries.push_back(std::move(e));
    }
  }
  return TRUE;
}

// Evaluates an entry's code with the buffer as the SQL variables, in the slot's context when
// it has one; FALSE after a run-time error (3020 when the entry's frame is not current).
bool EvalEntry(const SqlCursorSlot* s, const SqlVarEntry& e, BYTE* buffer) {
  RunRegisters& r = RunRegs();
  if (e.hookCode && g_varHooks) {
    // The hooks move the value: the bind hook gives it, the fetch hook takes it.
    BYTE* v = buffer + e.offset;
    // The buffer's address tells the direction: the slot's INTO buffer means a fetch, anything
    // else a bind. Callers must pass the slot's own buffer and not a copy.
    bool bind = buffer != s->intoBuffer.data();
    if (bind && g_varHooks->bind) {
      const void* value = g_varHooks->bind(e.hookCode);
      if (!value) return false;
      // The value's own width: a String's or Long String's is its 4-byte handle.
      memcpy(v, value, e.dataClass == RDC_STRING ? 4 : std::min<WORD>(e.size, NUM_SIZE));
    } else if (!bind && g_varHooks->fetch) {
      g_varHooks->fetch(e.hookCode, v);
    }
    return true;
  }
  bool hasContext = s->context.statement != 0;
  RunContextFrame saved{};
  // The context is saved before the slot's own is loaded, and r.sql is saved only after that. They
  // are put back in the reverse order, so each restore undoes just its own change.
  if (hasContext) {
    RunSaveContext(&saved);
    RunRestoreContext(&s->context);
  }
  BYTE* savedSql = r.sql;
  // The compiled code holds only an offset for its pseudo-variable; this register tells it which
  // buffer the offset counts from.
  r.sql = buffer;
  // Errors are caught here so that the registers are restored before the caller sees the failure.
  int code = RunCatch([&] {
    if (e.frame && e.frame != r.sqlContext) RunReportError(RUNERR_SQL_CONTEXT);
    RunEvalExpression(e.code.data(), FALSE);
  });
  r.sql = savedSql;
  if (hasContext) RunRestoreContext(&saved);
  return code == 0;
}

// A Long String's characters go to the client with the long-data calls: at once when short,
// else in pieces.
bool BindLong(WORD cursor, WORD bind, HSTRING h) {
  // The length of a string counts its terminator, so "abc" has length 4 and 3 bytes are written.
  // When the lock gives no text, one write of 0 bytes stands for the empty value.
  DbcBindLongBegin(cursor, bind);
  LONG length = 0;
  const char* text = HSLock(h, &length);
  bool ok = true;
  UINT total = text && length > 0 ? (UINT)length - 1 : 0;
  if ((UINT)length <= kLongWriteWhole) {
    ok = DbcWriteLong(cursor, text ? text : "", total);
  } else {
    // A text of 40000 characters goes as 39 pieces of 1024 and a last one of 64. The first failed
    // write ends the loop, and the end call is then left out.
    for (UINT at = 0; ok && at < total; at += kLongWritePiece)
      ok = DbcWriteLong(cursor, text + at, std::min<UINT>(kLongWritePiece, total - at));
  }
  if (ok) DbcEndLongData(cursor);
  if (text) HSUnlock(h);
  return ok;
}

// Each value is evaluated and handed to the client before the next, so a failure leaves the
// earlier ones bound. Handles of ordinary Strings stay in the buffer after success and failure
// alike; SqlExecuteCursor releases them.
BOOL SqlBindVariables(SqlCursorSlot* s) {
  for (size_t i = 0; i < s->binds.size(); i++) {
    const SqlVarEntry& e = s->binds[i];
    BYTE* v = s->bindBuffer.data() + e.offset;
    // If the evaluation fails before it stores a handle, the 0 makes ReleaseBindStrings pass over
    // this entry.
    if (e.dataClass == RDC_STRING) SetDword(v, 0, 0);
    if (!EvalEntry(s, e, s->bindBuffer.data())) return FALSE;
    WORD bind = (WORD)(i + 1);
    BOOL ok = FALSE;
    if (e.longString) {
      HSTRING h = GetDword(v, 0);
      ok = BindLong(s->cursor, bind, h);
      // The data has been written, so the handle is released at once, also after a failed write.
      // The entry is set to 0 first, or ReleaseBindStrings would release the handle a second time.
      SetDword(v, 0, 0);
      if (h) HSRelease(h);
      if (!ok) return FALSE;
      continue;
    }
    switch (e.dataClass) {
      // The first byte is the length of the number and its digits follow, so the client gets the
      // address one byte on.
      case RDC_NUMBER: ok = DbcBind(s->cursor, bind, v + 1, v[0], 0, dorTypeNumber); break;
      case RDC_DATETIME: {
        // The first byte holds the kind in its high half and the length in its low half. 0x25 is
        // bound as a date of 5 bytes and 0x75 as a time of 5 bytes; another high half stays a full
        // date/time.
        BYTE type = dorTypeDateTime;
        if ((v[0] >> 4) == 2) type = dorTypeDate;
        if ((v[0] >> 4) == 7) type = dorTypeTime;
        ok = DbcBind(s->cursor, bind, v + 1, v[0] & 0x0F, 0, type);
        break;
      }
      case RDC_STRING: {
        HSTRING h = GetDword(v, 0);
        // The length counts the terminator, so "abc" is bound with 4 bytes, and a String without
        // text as the terminator alone with 1.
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

// An automatic INTO list is skipped, as it has no variables here.
void SqlDefineSelectBuffers(SqlCursorSlot* s) {
  if (s->flags & SQLF_AUTO_INTO) return;
  for (size_t i = 0; i < s->into.size(); i++) {
    SqlVarEntry& e = s->into[i];
    // A Long String gets no receive buffer: SqlFetchIntoVars reads it with the long-data calls
    // after the row has arrived.
    if (e.longString) continue;
    BYTE* v = s->intoBuffer.data() + e.offset;
    // Numbers and dates are received from the second byte on, with room for 12; the fetch fills in
    // the length byte. A String is received at the start of its entry, and 255 of its 256 bytes
    // are offered to keep one for the terminator.
    bool digits = e.dataClass == RDC_NUMBER || e.dataClass == RDC_DATETIME;
    // A Number or Date/Time receives its digit bytes behind its length byte.
    DbcSetSelectBuffer(s->cursor, (WORD)(i + 1), e.clientType, digits ? v + 1 : v,
                       (WORD)(digits ? NUM_SIZE - 1 : std::min<WORD>(e.size, 255)));
  }
}

// Decides whether the transaction may have ended and, if so, drops the statements prepared on the
// same connection. Without a compiled statement the type stays 0, and only isCommit or autocommit
// can cause it.
void SqlAfterExecute(SqlCursorSlot* s, BOOL isCommit) {
  BYTE type = 0;
  if (s->flags & SQLF_COMPILED) DbcCommandType(s->cursor, &type);
  BOOL keepPreserved = TRUE;
  if (type == dorCmdRollback) {
    // After a rollback, statements with SQLF_PRESERVE are spared only when the isolation level
    // reads "RL". A level that cannot be read counts as a different one, and they are dropped too.
    char level[dorParmTextRoom] = "";
    WORD length = sizeof level;
    if (!DbcGetParameter(s->cursor, dorParmIsolation, level, &length) || strcmp(level, "RL") != 0)
      keepPreserved = FALSE;
  }
  if (isCommit || type == dorCmdCommit || type == dorCmdRollback || (s->flags & SQLF_AUTOCOMMIT))
    SqlInvalidateSameConnection(s, keepPreserved);
}

}  // namespace

// Compiles in two passes. The first parses the bare name to learn its class, its storage and
// whether it is a Long String. The second compiles an assignment: nTotal becomes "nTotal = __I"
// for INTO and "__B = nTotal" for a bind. FALSE means that one of the passes failed, and *out is
// then untouched.
bool SqlCompileVariable(const std::string& name, HITEM scope, bool into, WORD offset, SqlCompiledVar* out) {
  SymSetContextItem(scope);
  CmpNoteCurrentItem(scope);
  BYTE cls = 0, storage = 0;
  BOOL longString = FALSE;
  if (CmpCatch([&] {
        HGLOBAL tree = PrsParseTextForItem(name.c_str(), LEX_START_EXPRESSION, scope);
        CmpBindParseTree(tree, &cls, FALSE);
        const BYTE* root = PrsNodePtr(GetWord(CmpTreeArea(), thRoot));
        HITEM item = GetDword(root, pnBoundItem);
        storage = root[pnStorageClass];
        if (item && cls == RDC_STRING) CmpItemDataClass(item, &longString);
      }))
    return false;
  // Must come between the passes: the pseudo-variable takes its class from the first, and the
  // second cannot be bound until its offset and class are set.
  CmpSetSqlPseudoVariable(!into, offset, cls);
  std::string text = into ? name + " = __I" : "__B = " + name;
  const BYTE* block = nullptr;
  if (CmpCatch([&] {
        HGLOBAL tree = PrsParseTextForItem(text.c_str(), LEX_START_SET, scope);
        BYTE unused = 0;
        // Binding may return another tree than it was given, and code is generated from the one
        // returned.
        tree = CmpBindParseTree(tree, &unused, FALSE);
        if (EmitGenerateCode(tree)) block = CmpTreeArea();
      }) || !block)
    return false;
  // The block lies in the compiler's own area, which serves every compile, so the code is copied
  // out. Its length is the word at offset 3 of the block.
  out->code.assign(block, block + GetWord(block, 3));
  out->dataClass = cls;
  out->storage = storage;
  out->longString = longString != FALSE;
  return true;
}


// ---- handles --------------------------------------------------------------------------------------

SqlCursorSlot* SqlSlot(int hSql) {
  // Quiet for a bad or unused handle, which suits loops and error paths; SqlValidateHandle shows
  // the fatal box in the same case.
  if (hSql < 1 || hSql > SQL_HANDLES) return nullptr;
  return g_slots[(size_t)hSql - 1].get();
}

SqlCursorSlot* SqlValidateHandle(int hSql) {
  SqlCursorSlot* s = SqlSlot(hSql);
  if (!s) SqlFatalError(SQLERR_BAD_CURSOR);
  return s;
}

// A null database means that all three texts come from the system variables; user and password are
// then ignored.
BOOL SqlConnectHandle(WORD* hSql, const char* database, const char* user, const char* password) {
  WORD h = 0;
  if (!SqlAllocCursor(&h)) return FALSE;
  *hSql = h;
  SqlCursorSlot* s = SqlSlot(h);
  ConnectTexts explicitTexts;
  if (database) {
    Bounded(explicitTexts.database, database);
    Bounded(explicitTexts.user, user);
    Bounded(explicitTexts.password, password);
  }
  // After a failure the slot remains but has no flags, so the next SqlAllocCursor can give it out
  // again. The caller gets SQL_FAILED_HANDLE in place of the handle.
  if (!SqlConnectCursor(s, database ? &explicitTexts : nullptr)) {
    *hSql = SQL_FAILED_HANDLE;
    return SqlReportError(SQL_FAILED_HANDLE);
  }
  // The row field has two uses: -1 means that result-set mode is off, and 0 or more is the number,
  // counted from 0, of the row to be read next.
  s->row = DbcResultSetOn(s->cursor) ? 0 : -1;
  s->flags |= SQLF_HANDED_OUT | SQLF_CONNECTED;
  return TRUE;
}

// The statement is released first, while the flags still show what there is to release. After TRUE
// the slot is gone, and pointers to it with it.
BOOL SqlDisconnectHandle(int hSql) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  SqlResetStatement(s);
  SqlDropCompiled(s);
  s->hasIdentity = false;
  // The identity contains the password, so its characters are overwritten before the string is
  // emptied.
  std::fill(s->identity.begin(), s->identity.end(), '\0');
  s->identity.clear();
  // Read before the flags are cleared, since both calls to the client below depend on it.
  bool connected = s->flags & (SQLF_CONNECTED | SQLF_HANDED_OUT);
  if (connected && s->row >= 0) DbcResultSetOff(s->cursor, "", 0);
  s->row = -1;
  s->flags = 0;
  // In user mode a failed disconnect is reported and the slot stays, without flags. Outside user
  // mode the failure is ignored and the slot is freed.
  if (connected && !DbcDisconnect(s->cursor) && RunIsUserMode()) return SqlReportError(hSql);
  SqlFreeSlot(hSql);
  return TRUE;
}

// The order matters: the client's statement and the bound strings are found through the bind list,
// which the last step empties. SQLF_COMPILED is left as it was, for the caller to clear.
void SqlResetStatement(SqlCursorSlot* s) {
  SqlReleaseClientStatement(s);
  SqlFreeIntoBuffer(s);
  SqlFreeVarCode(s);
}

// ---- statements -----------------------------------------------------------------------------------

BOOL SqlCompileStatement(int hSql, const char* text, BOOL callerReports, BOOL executeAfter, bool* shown) {
  // This tells a caller that reports errors itself that the user has already seen a message, so
  // the same failure is not shown twice.
  if (shown) *shown = false;
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  SqlResetStatement(s);
  s->flags &= (BYTE)~SQLF_COMPILED;
  // The client never sees variable names. "SELECT A INTO :x FROM T WHERE B = :n" goes out with
  // blanks in place of the INTO clause and with ":1" for ":n", while x and n go to the two name
  // lists.
  SqlRewritten r;
  UINT error = 0;
  if (!SqlRewriteStatement(text, &r, &error)) {
    if (shown) *shown = true;
    HITEM item = RunStatementItem();
    if (error == 3111) return CmpReportErrorStr(item, 0, error, "");
    return CmpReportError(item, 0, error);
  }
  // The client checks the statement before the variables are compiled, so with mistakes in both it
  // is the client's error that shows.
  if (!DbcCompile(s->cursor, r.text.c_str(), 0)) return callerReports ? FALSE : SqlReportError(hSql);
  if (!SqlCompileVarLists(s, r.into, r.binds)) {
    // The compiler has shown its message.
    if (shown) *shown = true;
    return FALSE;
  }
  // Set only when both the client and the variable compiler have succeeded. SQLF_HANDED_OUT is set
  // for immediate statements too; SqlImmediateRun takes it off again.
  s->flags |= SQLF_HANDED_OUT | SQLF_COMPILED;
  return executeAfter ? SqlExecuteCursor(hSql, FALSE) : TRUE;
}

// noReport covers only a failure of the client's execute, which the caller then reports. A failed
// bind gives FALSE without the SQL error routing in either case.
BOOL SqlExecuteCursor(int hSql, BOOL noReport) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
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
  // In result-set mode a new execution starts again at the first row; the -1 of the other mode
  // must stay.
  if (s->row >= 0) s->row = 0;
  // The buffers are set before any row is fetched. The next call comes last because it can drop
  // the statements of this connection, this slot's included.
  SqlDefineSelectBuffers(s);
  SqlAfterExecute(s, FALSE);
  return TRUE;
}

// The whole value of a column of the fetched row through the long-data calls: at once when
// short, else in pieces with the input message made large enough for one.
bool SqlReadLongColumn(WORD cursor, WORD column, std::string* text) {
  DWORD length = 0;
  text->clear();
  if (!DbcGetLongLength(cursor, column, &length)) return false;
  text->resize(length);
  bool ok = true;
  UINT got = 0;
  // An empty value needs no read, and got stays 0, so the text ends up empty.
  if (length < kLongReadWhole) {
    ok = length == 0 || DbcReadLong(cursor, column, text->data(), (UINT)length, &got);
  } else {
    // The input message is set to 0x4400 bytes to take a piece of 0x4000. A value of 40000 bytes
    // arrives as 16384, 16384 and 7232.
    DbcSetInMessage(cursor, kLongReadMessage);
    // A read that succeeds with no bytes ends the loop as well, or it would never finish.
    for (UINT read = 1; ok && got < length && read;) {
      read = 0;
      ok = DbcReadLong(cursor, column, text->data() + got, std::min<UINT>(kLongReadPiece, (UINT)length - got), &read);
      got += read;
    }
    DbcSetInMessage(cursor, 0);
  }
  DbcEndLongData(cursor);
  // The text was sized for the announced length and is cut to what arrived, also after a failed
  // read.
  text->resize(std::min<size_t>(got, text->size()));
  return ok;
}

// TRUE means that a row was read and every variable assigned. At the end of the rows the result is
// FALSE with dorFetchEnd and no error is reported. FALSE with another code can mean that the row
// came but a variable could not be set.
BOOL SqlFetchIntoVars(int hSql, int* fetchCode, BOOL noPositioning) {
  *fetchCode = dorFetchEnd;
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  // Without a compiled statement nothing is fetched: the attempt ends in the SQL error routing.
  if (!(s->flags & SQLF_COMPILED)) {
    DbcExecute(s->cursor);
    return SqlReportError(hSql);
  }
  // Positioning needs result-set mode. FetchNext passes noPositioning and reads from where the
  // client stands.
  if (s->row >= 0 && !noPositioning) {
    int r = DbcFetchRowAt(s->cursor, s->row);
    // A row number past the last row is turned into the ordinary end code, so callers have a
    // single end to test for.
    if (r == dorBeyondLastRow) r = dorFetchEnd;
    if (r >= dorFetchEnd && r <= dorFetchDeleted) {
      *fetchCode = r;
      return FALSE;
    }
    if (r) return SqlReportError(hSql);
  }
  int code = DbcFetch(s->cursor);
  if (code == dorFetchEnd) return FALSE;
  // Rows marked as updated or deleted are still delivered; the caller learns of the mark from the
  // fetch code.
  if (code != dorFetchRow && code != dorFetchUpdated && code != dorFetchDeleted) return SqlReportError(hSql);
  *fetchCode = code;
  // Holds the one reference that comes with each new string until all variables are assigned. The
  // strings are released at the end even if the assignments are skipped.
  std::vector<HSTRING> made;
  bool ok = true;
  for (size_t i = 0; i < s->into.size() && !(s->flags & SQLF_AUTO_INTO); i++) {
    const SqlVarEntry& e = s->into[i];
    BYTE* v = s->intoBuffer.data() + e.offset;
    WORD column = (WORD)(i + 1);
    if (e.longString) {
      std::string text;
      if (!SqlReadLongColumn(s->cursor, column, &text)) ok = false;
      HSTRING h = SqlNewString(text.data(), text.size());
      if (h) made.push_back(h);
      SetDword(v, 0, h);
      continue;
    }
    BYTE length = 0, status = 0;
    // A length that cannot be read is treated as 0, and with that as NULL.
    if (!DbcGetFetchedLength(s->cursor, column, &length, &status)) length = 0;
    bool null = status == dorStatusNull || length == 0;
    switch (e.dataClass) {
      case RDC_NUMBER:
        // The client wrote only the digits, so the length byte is set here, capped at the 12 bytes
        // that follow it.
        if (null) NumSetNull(v); else v[0] = std::min<BYTE>(length, NUM_SIZE - 1);
        break;
      case RDC_DATETIME: v[0] = null ? 0 : std::min<BYTE>(length, NUM_SIZE - 1); break;
      case RDC_STRING: {
        HSTRING h = 0;
        std::string whole;
        if (status == dorStatusTruncated && SqlReadLongColumn(s->cursor, column, &whole)) {
          // A value longer than the receive buffer comes whole: a String is not cut at 255.
          h = SqlNewString(whole.data(), whole.size());
        } else {
          // "Smith" arrives with length 5: a zero goes to v[5] and a string of 5 characters is
          // made. NULL gives n = 0 and so an empty string.
          size_t n = std::min<size_t>(null ? 0 : length, (size_t)e.size - 1);
          v[n] = 0;
          h = SqlNewString((const char*)v, strnlen((const char*)v, n));
        }
        if (h) made.push_back(h);
        // The handle overwrites the first four characters of the received text, so it can be
        // stored only after the string has been made from them.
        SetDword(v, 0, h);
        break;
      }
      default: break;
    }
  }
  // An automatic INTO list has no variables: its texts stay in the buffer for the table.
  if (!(s->flags & SQLF_AUTO_INTO))
    for (const SqlVarEntry& e : s->into) ok = ok && EvalEntry(s, e, s->intoBuffer.data());
  for (HSTRING h : made) HSRelease(h);
  return ok ? TRUE : FALSE;
}

// Runs the statement on a hidden cursor and leaves that cursor's handle in *hSql, so that the
// caller can fetch from it. A failure is reported once, at the end, whichever step it came from.
BOOL SqlImmediateRun(const char* text, int* hSql, BOOL withContext) {
  SqlNoteStatement(text);
  int h = SqlPickImmediateCursor();
  if (!h) return SqlFatalError(SQLERR_NO_CURSORS);
  *hSql = h;
  SqlCursorSlot* s = SqlSlot(h);
  if (!s) return FALSE;
  // Set before the statement is compiled, so that its names are looked up in the window's scope.
  // It is cleared again after the execute; a caller that goes on to fetch has to set it anew.
  if (withContext) SqlContextSet(h);
  BOOL ok = TRUE;
  bool shown = false;
  if (s->flags & SQLF_CONNECTED) {
    ConnectTexts vars;
    SqlGetConnectVars(&vars);
    // The cursor may have been opened before the program changed SqlDatabase, SqlUser or
    // SqlPassword. If the texts differ, it is disconnected and connected again with the present
    // ones.
    if (!s->hasIdentity || vars.Identity() != s->identity) {
      // The old statement is released while its cursor is still connected, hence before the
      // disconnect.
      SqlReleaseClientStatement(s);
      SqlFreeIntoBuffer(s);
      SqlFreeVarCode(s);
      s->statementCopy.clear();
      DbcDisconnect(s->cursor);
      s->flags = SQLF_CONNECTED;
      if (!SqlConnectCursor(s, &vars)) {
        // Without this the slot would still count as connected although its client cursor is
        // closed.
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
    ok = SqlCompileStatement(h, text, TRUE, FALSE, &shown);
    // Hidden cursors work without result-set mode, so their rows can only be read forward.
    s->row = -1;
    if (ok) {
      s->statementCopy = text;
      s->flags |= SQLF_COMPILED;
    }
  }
  if (ok) ok = SqlExecuteCursor(h, TRUE);
  if (withContext) s->context.statement = 0;
  // Puts the cursor back among the hidden ones. With the flag left on, SqlPickImmediateCursor and
  // SqlClearImmediate would both pass it over.
  s->flags &= (BYTE)~SQLF_HANDED_OUT;
  if (ok) return TRUE;
  // A compile error in a variable has been shown by the compiler.
  return shown ? FALSE : SqlReportError(h);
}

// Takes a snapshot of the current form's window for the slot. Until it is cleared, the slot's
// variables are compiled and evaluated in that window and not at the running statement. It fails
// when there is no current form or when the window's item has no child.
BOOL SqlContextSet(int hSql) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  const RunRegisters& r = RunRegs();
  if (!r.hWndForm) return FALSE;
  HITEM window = RunWindowItem(r.hWndForm);
  HITEM first = window ? OutlGetFirstChild(window) : 0;
  if (!first) return FALSE;
  RunContextFrame& c = s->context;
  c = RunContextFrame{};
  // A statement other than 0 is what marks the context as set. The window's first child item
  // serves as the place from which names are looked up.
  c.statement = first;
  c.windowItem = window;
  c.hWndForm = r.hWndForm;
  c.hWndMDI = r.hWndMDI;
  c.form = r.form;
  c.outer = r.form;
  c.object = r.form ? r.form + 2 : nullptr;
  c.sqlContext = window;
  c.returnSlot = r.returnSlot;
  return TRUE;
}

BOOL SqlContextClear(int hSql) {
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  // Only the mark is cleared; the other fields keep old values that are not used without it.
  s->context.statement = 0;
  return TRUE;
}

void SqlCloseAll() {
  for (auto& s : g_slots)
    if (s && !(s->flags & SQLF_BROWSER)) SqlDropCompiled(s.get());
  // Open transactions are rolled back only when the run was halted. The loop goes by handle
  // because closing frees the slot.
  for (int h = 1; h <= SQL_HANDLES; h++) SqlCloseCursor(h, RunIsHalted());
  // Slots closed without a connection (a failed connect) are freed as well.
  for (auto& s : g_slots)
    if (s && !(s->flags & SQLF_BROWSER) && !s->flags) s.reset();
}

// Connected but not handed out is what tells a hidden cursor from one the program holds. They are
// closed without a rollback.
void SqlClearImmediate() {
  for (int h = 1; h <= SQL_HANDLES; h++) {
    SqlCursorSlot* s = SqlSlot(h);
    if (s && (s->flags & SQLF_CONNECTED) && !(s->flags & SQLF_HANDED_OUT)) SqlCloseCursor(h, false);
  }
}

// ---- built-ins ----------------------------------------------------------------------------------

namespace {

// The text of a String argument, whose reference the built-in releases.
std::string Text(HSTRING h) {
  // Call it exactly once for each String argument, and before any early return: the built-ins do
  // so ahead of checking the handle, so a bad handle does not leak the reference. The text ends at
  // the first zero or one short of the stored length, so a length of 4 gives at most "abc".
  LONG length = 0;
  const char* t = HSLock(h, &length);
  std::string s = t && length > 0 ? std::string(t, strnlen(t, (size_t)length - 1)) : std::string();
  if (t) HSUnlock(h);
  if (h) HSRelease(h);
  return s;
}

// A null pointer and a NULL number both count as 0.
LONG Long(const BYTE* n) { return n && !NumIsNull(n) ? NumToLong(n) : 0; }

// A Receive String made fresh with the text.

SqlCursorSlot* Valid(WORD hSql) { return SqlValidateHandle((SHORT)hSql); }

// A client failure that the built-in reports.
WORD Reports(WORD hSql, BOOL ok) { return ok ? (WORD)TRUE : (WORD)SqlReportError((SHORT)hSql); }

BOOL SqlNameCursor(SqlCursorSlot* s, const std::string& name) {
  return DbcSetCursorName(s->cursor, name.c_str(), (WORD)std::min<size_t>(name.size(), 0xFFFF));
}

// The immediate statement behind SqlImmediate, SqlImmediateContext and SqlExists: TRUE when it
// ran; *fetched tells whether a SELECT fetched a row.
BOOL RunImmediate(const std::string& text, BOOL withContext, bool* fetched) {
  // TRUE says only that the statement ran; a SELECT that finds no row is still TRUE, with *fetched
  // false.
  int h = 0;
  if (fetched) *fetched = false;
  if (!SqlImmediateRun(text.c_str(), &h, withContext)) return FALSE;
  SqlCursorSlot* s = SqlSlot(h);
  BYTE type = 0;
  if (s && SqlIsSelectOrCatalog(text.c_str()) && DbcCommandType(s->cursor, &type) && type == dorCmdSelect) {
    int code = 0;
    // SqlImmediateRun has already cleared the context, and the INTO variables need it again while
    // they are assigned.
    if (withContext) SqlContextSet(h);
    BOOL row = SqlFetchIntoVars(h, &code, TRUE);
    if (withContext) s->context.statement = 0;
    if (fetched) *fetched = row && code != dorFetchEnd;
  }
  return TRUE;
}

// Database parameters by the language's constants: the client's number; 0 for none.
WORD ClientParameter(LONG dbp) {
  // For the built-ins that take the language's constants. The two "All" built-ins pass the
  // client's own numbers and do not come through here.
  switch (dbp) {
    case 1: return dorParmAutocommit;
    case 2: return dorParmBrand;
    case 3: return dorParmPreserve;
    case 4: return dorParmVersion;
    case 5: return dorParmLockTimeout;
    case 6: return dorParmRollbackOnTimeout;
    case 7: return dorParmFetchThrough;
    case 8: return dorParmNoPrebuild;
    default: return 0;
  }
}

// Autocommit and preserve follow their parameters into the slot's flags.
void FollowFlags(SqlCursorSlot* s, WORD parameter, LONG value) {
  // The parameter is the client's number. Call it only after the client has accepted the value, so
  // that flag and client agree; other parameters change nothing.
  BYTE flag = parameter == dorParmAutocommit ? SQLF_AUTOCOMMIT : parameter == dorParmPreserve ? SQLF_PRESERVE : 0;
  if (!flag) return;
  if (value) s->flags |= flag;
  else s->flags &= (BYTE)~flag;
}

LONG ReadNumberParameter(WORD parameter, const BYTE* buffer, WORD length) {
  // The returned length decides the width: four bytes as they are, two with their sign, one
  // without, none as 0. A lock time-out that comes in four bytes as 65535 is turned into -1 below,
  // as the two-byte form already is.
  LONG v = length >= 4 ? (LONG)GetDword(buffer, 0) : length >= 2 ? (LONG)(SHORT)GetWord(buffer, 0) : length ? buffer[0] : 0;
  // The lock time-out's "no limit" is the 16-bit 0xFFFF.
  if (parameter == dorParmLockTimeout && (v & 0xFFFF) == 0xFFFF) v = -1;
  return v;
}

}  // namespace

WORD SqlBuiltinImmediate(HSTRING text) { return (WORD)RunImmediate(Text(text), FALSE, nullptr); }

WORD SqlBuiltinImmediateContext(HSTRING text) { return (WORD)RunImmediate(Text(text), TRUE, nullptr); }

// *exists is 0 both for no row and for a failed statement; the return value tells the two apart.
WORD SqlBuiltinExists(HSTRING text, BYTE* exists) {
  bool fetched = false;
  BOOL ok = RunImmediate(Text(text), FALSE, &fetched);
  if (exists) NumFromLong(exists, fetched ? TRUE : FALSE);
  return (WORD)ok;
}

BOOL SqlPrepare(int hSql, const char* text) {
  // Noted before anything can fail, so that the error dialog shows this statement and not the one
  // before.
  SqlNoteStatement(text);
  SqlCursorSlot* s = SqlValidateHandle(hSql);
  if (!s) return FALSE;
  if (s->row >= 0) s->row = 0;
  return SqlCompileStatement(hSql, text, FALSE, FALSE);
}

WORD SqlBuiltinPrepare(WORD hSql, HSTRING text) { return (WORD)SqlPrepare((SHORT)hSql, Text(text).c_str()); }

WORD SqlBuiltinPrepareAndExecute(WORD hSql, HSTRING text) {
  return SqlBuiltinPrepare(hSql, text) ? (WORD)SqlExecuteCursor((SHORT)hSql, FALSE) : (WORD)FALSE;
}

WORD SqlBuiltinExecute(WORD hSql) { return (WORD)SqlExecuteCursor((SHORT)hSql, FALSE); }

WORD SqlBuiltinFetchNext(WORD hSql, BYTE* fetchCode) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  int code = dorFetchEnd;
  BOOL ok = SqlFetchIntoVars((SHORT)hSql, &code, TRUE);
  // Keeps row at the number of the next row: after an execute it is 0, and after the first fetch
  // 1. It does not move when the fetch fails.
  if (ok && s->row >= 0) s->row++;
  if (fetchCode) NumFromLong(fetchCode, code);
  return (WORD)ok;
}

namespace {
// A slot in result-set mode, or 0 after "Result sets not available in this DBMS".
SqlCursorSlot* ResultSetSlot(WORD hSql) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return nullptr;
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
  // row is one past the row last read. After row 2 it is 3; less 2 it is 1, that row is fetched,
  // and it goes to 2. Below 2 there is nothing earlier, and the answer is FALSE with the end code.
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
  // Rows count from 0. After row 7 has been read, row is 8, so a next fetch reads row 8 and a
  // previous one reads row 6.
  s->row = Long(row);
  BOOL ok = SqlFetchIntoVars((SHORT)hSql, &code, FALSE);
  s->row++;
  if (fetchCode) NumFromLong(fetchCode, code);
  return (WORD)ok;
}

WORD SqlBuiltinDisconnect(WORD hSql) { return (WORD)SqlDisconnectHandle((SHORT)hSql); }

WORD SqlBuiltinConnect(BYTE* hSql) {
  WORD h = 0;
  BOOL ok = SqlConnectHandle(&h, nullptr, nullptr, nullptr);
  // h is 0 when no slot could be had, and the variable is then left alone. After a failed connect
  // it receives SQL_FAILED_HANDLE.
  if (hSql && h) SetWord(hSql, 0, h);   // the variable's word may lie at an odd address
  return (WORD)ok;
}

WORD SqlBuiltinClearImmediate() {
  SqlClearImmediate();
  return TRUE;
}

WORD SqlBuiltinCommit(WORD hSql) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  BOOL ok = DbcCommit(s->cursor);
  // Runs whatever the commit returned, so statements on this connection without SQLF_PRESERVE have
  // to be prepared again.
  SqlAfterExecute(s, TRUE);
  return (WORD)ok;
}

WORD SqlBuiltinOpen(WORD hSql, HSTRING name) {
  std::string n = Text(name);
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  BYTE type = 0;
  // Needs a prepared SELECT; otherwise the answer is a plain FALSE without an error message. The
  // cursor gets its name before the statement is executed.
  if (!(s->flags & SQLF_COMPILED) || !DbcCommandType(s->cursor, &type) || type != dorCmdSelect) return FALSE;
  if (!SqlNameCursor(s, n)) return (WORD)SqlReportError((SHORT)hSql);
  return (WORD)SqlExecuteCursor((SHORT)hSql, FALSE);
}

WORD SqlBuiltinClose(WORD hSql) {
  SqlCursorSlot* s = Valid(hSql);
  // Closing only takes the name away; the prepared statement stays.
  return s ? (WORD)SqlNameCursor(s, "") : (WORD)FALSE;
}

WORD SqlBuiltinNameCursor(WORD hSql, HSTRING name) {
  std::string n = Text(name);
  SqlCursorSlot* s = Valid(hSql);
  return s ? Reports(hSql, SqlNameCursor(s, n)) : (WORD)FALSE;
}

WORD SqlBuiltinNothing(WORD) { return TRUE; }

WORD SqlBuiltinContextSet(WORD hSql) { return (WORD)SqlContextSet((SHORT)hSql); }
WORD SqlBuiltinContextClear(WORD hSql) { return (WORD)SqlContextClear((SHORT)hSql); }

BYTE* SqlBuiltinGetCursor(WORD hSql, BYTE* result) {
  SqlCursorSlot* s = Valid(hSql);
  // Gives the client's cursor number, which is not the handle; 0 after a bad handle.
  NumFromLong(result, s ? s->cursor : 0);
  return result;
}

WORD SqlBuiltinResultSetStatus(WORD hSql, BYTE* status) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  BYTE record[dorSetStatusSize] = {};
  if (!DbcResultSetStatus(s->cursor, record)) return FALSE;
  BYTE c = record[dorSetStatusOffset];
  // The language numbers these states differently from the client: complete becomes 2, partial 1,
  // no result 3, and any other status 0.
  LONG v = c == dorSetComplete ? 2 : c == dorSetPartial ? 1 : c == dorSetNoResult ? 3 : 0;
  if (status) NumFromLong(status, v);
  return TRUE;
}

WORD SqlBuiltinSetResultSet(WORD hSql, WORD on) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  if (on) {
    // When the mode is already on, the client is not called and the current row is kept.
    if (s->row >= 0) return TRUE;
    BOOL ok = DbcResultSetOn(s->cursor);
    s->row = ok ? 0 : -1;
    return (WORD)ok;
  }
  // The slot leaves the mode even if the client's call then fails.
  s->row = -1;
  return (WORD)DbcResultSetOff(s->cursor, "", 0);
}

WORD SqlBuiltinGetResultSetCount(WORD hSql, BYTE* count) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  LONG n = 0;
  if (DbcResultSetCount(s->cursor, &n) != 0) return (WORD)SqlReportError((SHORT)hSql);
  if (count) NumFromLong(count, n);
  return TRUE;
}

WORD SqlBuiltinGetModifiedRows(WORD hSql, BYTE* count) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  LONG n = 0;
  // A failure gives FALSE without the error routing, unlike in the result-set count above.
  if (!DbcModifiedRows(s->cursor, &n)) return FALSE;
  if (count) NumFromLong(count, n);
  return TRUE;
}

WORD SqlBuiltinSetIsolationLevel(WORD hSql, HSTRING level) {
  std::string wanted = Text(level);
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  if (wanted.size() > SQL_CONNECT_TEXT_MAX) wanted.resize(SQL_CONNECT_TEXT_MAX);
  char current[dorParmTextRoom] = "";
  WORD length = sizeof current;
  // Asking for the level already in force changes nothing, so the prepared statements survive. A
  // real change drops them all on this connection, preserved ones included.
  if (DbcGetParameter(s->cursor, dorParmIsolation, current, &length) && wanted == current) return TRUE;
  if (!DbcSetIsolation(s->cursor, wanted.c_str())) return (WORD)SqlReportError((SHORT)hSql);
  SqlInvalidateSameConnection(s, FALSE);
  return TRUE;
}

WORD SqlBuiltinSetLockTimeout(WORD hSql, const BYTE* seconds) {
  SqlCursorSlot* s = Valid(hSql);
  // -1 becomes 0xFFFF, which the client takes as no limit; a NULL number becomes 0.
  return s ? (WORD)DbcSetLockTimeout(s->cursor, (WORD)Long(seconds)) : (WORD)FALSE;
}

WORD SqlBuiltinSetInMessage(WORD hSql, const BYTE* size) {
  SqlCursorSlot* s = Valid(hSql);
  return s ? (WORD)DbcSetInMessage(s->cursor, (WORD)Long(size)) : (WORD)FALSE;
}

WORD SqlBuiltinSetOutMessage(WORD hSql, const BYTE* size) {
  SqlCursorSlot* s = Valid(hSql);
  return s ? (WORD)DbcSetOutMessage(s->cursor, (WORD)Long(size)) : (WORD)FALSE;
}

WORD SqlBuiltinStore(WORD hSql, HSTRING name, HSTRING statement) {
  std::string n = Text(name), t = Text(statement);
  // Carriage returns become blanks here because a stored text does not pass through
  // SqlRewriteStatement, which does the same for prepared ones.
  for (char& c : t)
    if (c == '\r') c = ' ';
  SqlCursorSlot* s = Valid(hSql);
  return s ? Reports(hSql, DbcStoreCommand(s->cursor, n.c_str(), t.c_str())) : (WORD)FALSE;
}

WORD SqlBuiltinDropStoredCmd(WORD hSql, HSTRING name) {
  std::string n = Text(name);
  SqlCursorSlot* s = Valid(hSql);
  return s ? (WORD)DbcDropCommand(s->cursor, n.c_str()) : (WORD)FALSE;
}

WORD SqlBuiltinRetrieve(WORD hSql, HSTRING name, HSTRING bindList, HSTRING intoList) {
  std::string n = Text(name), binds = Text(bindList), into = Text(intoList);
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  if (!DbcRetrieveCommand(s->cursor, n.c_str())) return (WORD)SqlReportError((SHORT)hSql);
  // The retrieved command is the client's statement now: only the variables are ours to release.
  ReleaseBindStrings(s);
  // The bound strings had to be released first, as their handles were in this buffer. Until the
  // new lists are compiled the slot counts as unprepared, so a failure below leaves no stale
  // variables in use.
  s->bindBuffer.clear();
  SqlFreeIntoBuffer(s);
  SqlFreeVarCode(s);
  s->flags &= (BYTE)~SQLF_COMPILED;
  BYTE type = 0;
  bool select = DbcCommandType(s->cursor, &type) && type == dorCmdSelect;
  SqlRewritten lists;
  UINT error = 0;
  // The INTO list is read only for a SELECT. Lists ":a, :b" and ":x, :y" give binds a and b and
  // targets x and y, matched to the command by position.
  if (!SqlReadNameLists(binds.c_str(), into.c_str(), select, &lists, &error)) {
    HITEM item = RunStatementItem();
    return (WORD)(error == 3111 ? CmpReportErrorStr(item, 0, error, "") : CmpReportError(item, 0, error));
  }
  if (!SqlCompileVarLists(s, lists.into, lists.binds)) return FALSE;
  if (s->row >= 0) s->row = 0;
  s->flags |= SQLF_HANDED_OUT | SQLF_COMPILED;
  return TRUE;
}

WORD SqlBuiltinGetParameter(WORD hSql, const BYTE* dbp, BYTE* number, HSTRING* text) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  WORD parameter = ClientParameter(Long(dbp));
  // Emptied before the parameter is checked, so the variable holds no old text after a failure.
  SqlStoreString(text, "");
  if (!parameter) return FALSE;
  BYTE buffer[dorParmTextRoom] = {};
  WORD length = sizeof buffer;
  if (!DbcGetParameter(s->cursor, parameter, buffer, &length)) return FALSE;
  if (parameter == dorParmVersion) {
    SqlStoreString(text, std::string((const char*)buffer, strnlen((const char*)buffer, std::min<size_t>(length, sizeof buffer - 1))));
    return TRUE;
  }
  LONG v = ReadNumberParameter(parameter, buffer, length);
  if (number) NumFromLong(number, v);
  // The number is stored in any case, but only the brands listed here give TRUE.
  if (parameter == dorParmBrand) {
    switch (v) {
      case 1: case 2: case 3: case 4: case 5: case 7: case 10: return TRUE;
      default: return FALSE;
    }
  }
  return TRUE;
}

WORD SqlBuiltinSetParameter(WORD hSql, const BYTE* dbp, const BYTE* value, HSTRING text) {
  // The text is not used; the call is there to release the argument's reference.
  Text(text);
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  WORD parameter = ClientParameter(Long(dbp));
  // Brand and version can be read but not set through this built-in.
  if (!parameter || parameter == dorParmBrand || parameter == dorParmVersion) return FALSE;
  BYTE v[4];
  SetDword(v, 0, (DWORD)Long(value));
  if (!DbcSetParameter(s->cursor, parameter, v, 0)) return FALSE;
  FollowFlags(s, parameter, Long(value));
  return TRUE;
}

WORD SqlBuiltinGetParameterAll(WORD hSql, const BYTE* parameter, BYTE* number, HSTRING* text, WORD asNumber) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  WORD p = (WORD)Long(parameter);
  BYTE buffer[dorParmTextRoom] = {};
  WORD length = sizeof buffer;
  if (!asNumber) SqlStoreString(text, "");
  if (!DbcGetParameter(s->cursor, p, buffer, &length)) return FALSE;
  if (asNumber) {
    if (number) NumFromLong(number, ReadNumberParameter(p, buffer, length));
  } else {
    SqlStoreString(text, std::string((const char*)buffer, strnlen((const char*)buffer, std::min<size_t>(length, sizeof buffer - 1))));
  }
  return TRUE;
}

WORD SqlBuiltinSetParameterAll(WORD hSql, const BYTE* parameter, const BYTE* value, HSTRING text, WORD asNumber) {
  std::string t = Text(text);
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  WORD p = (WORD)Long(parameter);
  if (asNumber) {
    BYTE v[4];
    SetDword(v, 0, (DWORD)Long(value));
    if (!DbcSetParameter(s->cursor, p, v, 4)) return FALSE;
    // Works with the number as given because it is already the client's. Only the numeric form
    // updates the flags.
    FollowFlags(s, p, Long(value));
    return TRUE;
  }
  return (WORD)DbcSetParameter(s->cursor, p, t.c_str(), (WORD)std::min<size_t>(t.size(), 0xFFFF));
}

WORD SqlBuiltinExecutionPlan(WORD hSql, HSTRING* plan, const BYTE* room) {
  SqlCursorSlot* s = Valid(hSql);
  if (!s) return FALSE;
  // The room does not count the terminator; the cap of 0xFFFE lets n + 1 still fit in the 16-bit
  // size.
  LONG n = std::clamp<LONG>(Long(room), 0, 0xFFFE);
  std::string buffer((size_t)n + 1, '\0');
  BOOL ok = DbcExecutionPlan(s->cursor, buffer.data(), (WORD)(n + 1));
  buffer.resize(strnlen(buffer.c_str(), (size_t)n));
  SqlStoreString(plan, ok ? buffer : std::string());
  return (WORD)ok;
}

// ---- directories --------------------------------------------------------------------------------

namespace {

enum : WORD { kDirectoryRoom = 500 };   // the client's buffer of names
enum : LONG { kDirectoryStep = 10 };    // elements the array grows by while filling

}  // namespace

// The buffer holds zero-terminated names one after another, and an empty name ends the list. In
// "AB", zero, "C", zero, zero the names start at 0 and 3, and the scan stops at 5. The size ends
// it too if no empty name comes.
BOOL SqlDirectoryFill(const char* buffer, size_t size, HARRAY names) {
  BYTE kind = 0;
  if (!ArrGetInfo(names, &kind, nullptr, nullptr, nullptr) || kind != ARRK_STRING) return FALSE;
  LONG count = 0, upper = -1;
  bool ok = true;
  for (size_t at = 0; at < size && buffer[at];) {
    size_t n = strnlen(buffer + at, size - at);
    // The array grows in steps: with upper at -1 the first name sets the bounds 0 to 9, and the
    // eleventh sets 0 to 19. At the end they are cut to the names found, so three names leave 0 to
    // 2.
    if (count > upper) {
      if (!ArrSetBounds(names, 0, upper + kDirectoryStep)) {
        ok = false;
        break;
      }
      upper += kDirectoryStep;
    }
    HSTRING h = SqlNewString(buffer + at, n);
    if (!h) {
      ok = false;
      break;
    }
    // The element may hold an earlier string, which is released before its handle is overwritten.
    // The new handle is not released here, as its reference stays with the element.
    ArrReleaseElements(names, count, count);
    ArrSetElement(sizeof h, &h, count, names);
    count++;
    at += n + 1;
  }
  // An empty list leaves one empty element: bounds cannot be 0 to -1.
  if (!ArrSetBounds(names, 0, std::max<LONG>(count - 1, 0))) ok = false;
  // The element kept for an empty list could still hold a string from before the call.
  if (!count) ArrReleaseElements(names, 0, 0);
  return ok;
}

WORD SqlBuiltinXDirectory(const BYTE* cursor, HARRAY names) {
  char buffer[kDirectoryRoom] = {};
  LONG c = Long(cursor);
  // This takes the client's cursor number, not a handle, so no slot is looked up. The range is
  // tested before the value is cut to 16 bits.
  if (c < 0 || c > 0xFFFF || DbcDirectory((WORD)c, buffer, sizeof buffer) != 0) return FALSE;
  return (WORD)SqlDirectoryFill(buffer, sizeof buffer, names);
}

WORD SqlBuiltinDirectoryByName(HSTRING server, HARRAY names) {
  std::string s = Text(server);
  char buffer[kDirectoryRoom] = {};
  if (DbcDirectoryByName(s.c_str(), buffer, sizeof buffer) != 0) return FALSE;
  return (WORD)SqlDirectoryFill(buffer, sizeof buffer, names);
}

// ---- the hooks of built-in 526 ------------------------------------------------------------------

const SqlVarHooks* SqlSetVarHooks(const SqlVarHooks* hooks) {
  // Returns the hooks in force before, so the caller can put them back; null turns hooks off.
  // Entries already compiled are evaluated and freed through whatever hooks are installed at that
  // moment.
  const SqlVarHooks* previous = g_varHooks;
  g_varHooks = hooks;
  return previous;
}

BYTE SqlHookTypeToClass(WORD type) {
  switch (type) {
    case 1: case 3: return RDC_NUMBER;
    case 2: return RDC_DATETIME;
    case 5: case 7: return RDC_STRING;
    default: return RDC_NONE;
  }
}

// ---- strings ------------------------------------------------------------------------------------

HSTRING SqlNewString(const char* text, size_t n) {
  // The string has room for n characters and a terminator. It is returned with one reference,
  // which the caller must release or store; 0 means that it could not be made.
  HSTRING h = HSCreate((LONG)n + 1);
  if (!h) return 0;
  char* p = HSLock(h, nullptr);
  if (!p) {
    // No reference has been added yet, so the string is freed directly and not released.
    HSFree(h);
    return 0;
  }
  memcpy(p, text, n);
  p[n] = 0;
  HSUnlock(h);
  HSAddRef(h);
  return h;
}

// The variable's handle by bytes: it may lie at an odd address.
void SqlStoreString(HSTRING* var, const std::string& text) {
  if (!var) return;
  BYTE* at = (BYTE*)var;
  // The old string's reference is dropped before the new handle is written. If no new string can
  // be made, the variable ends up with 0.
  if (HSTRING old = GetDword(at, 0)) HSRelease(old);
  SetDword(at, 0, SqlNewString(text.data(), text.size()));
}
