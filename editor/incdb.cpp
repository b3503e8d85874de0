// Libraries kept in a database table: fetch, store, last-change time and the connection test.
// Every operation connects, runs one statement and disconnects, also on failure.
#include "editor/incdb.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "editor/include.h"
#include "platform/dorvel/dorvel.h"
#include "platform/win/kernel/kernel.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"

namespace {
constexpr UINT kOnePiece = 32768;      // values shorter than this move in one call
constexpr UINT kReadPiece = 0x4000;
constexpr WORD kReadMessage = 0x4400;  // the input message buffer while reading in pieces
constexpr UINT kWritePiece = 1024;
constexpr UINT kFilePiece = 4096;

// Where a failure goes: a box, or a compile error of the include item (the time query).
struct Report {
  HITEM item = 0;
  bool toItem = false;
  // A default Report shows boxes; with toItem set the same message numbers become compile errors
  // of the item. A null text selects the forms without an insert.
  void Show(UINT id, LPCSTR text = nullptr) const {
    if (toItem) {
      if (text) CmpReportErrorStr(item, 0, id, text);
      else CmpReportError(item, 0, id);
    } else if (text) {
      MsgBoxId(0, id, MB_ICONEXCLAMATION, text);
    } else {
      MsgBoxId(0, id, MB_ICONEXCLAMATION);
    }
  }
};

// A connected cursor, disconnected when it goes.
class Session {
 public:
  // Runs on every early return of the callers, so they need no disconnect of their own; a cursor
  // that never connected is left alone.
  ~Session() {
    if (connected_) DbcDisconnect(cursor_);
  }
  bool Connect(LPCSTR database, LPCSTR user, LPCSTR password, const Report& report) {
    // DbcConnect gives 0 for success, as DbcFetch does, while the compile, bind and execute calls
    // give nonzero for it.
    connected_ = DbcConnect(&cursor_, database, user, password, 0) == 0;
    if (!connected_) {
      std::string who = std::string(database ? database : "") + "/" + (user ? user : "");
      report.Show(3530, who.c_str());
    }
    return connected_;
  }
  // Parameter 3018, compile (3531 with the statement) and the library name bound to bind.
  // A table name that is no identifier is refused as a statement that does not compile.
  bool Prepare(LPCSTR table, const std::string& sql, WORD bind, LPCSTR name, const Report& report) {
    // The table name is spliced into the statement's text, as a bind variable cannot stand for a
    // table, so it is checked before the compile. The name must not be null, which the callers
    // test first; its bound length counts the terminating zero, 4 for "abc".
    if (!IncIsValidDbTable(table) || !DbcSetParameter3018(cursor_, 1) ||
        !DbcCompile(cursor_, sql.c_str(), 0) ||
        !DbcBind(cursor_, bind, name, (WORD)(strlen(name) + 1), 0, dorTypeString)) {
      report.Show(3531, sql.c_str());
      return false;
    }
    return true;
  }
  bool Execute(const Report& report) {
    if (DbcExecute(cursor_)) return true;
    report.Show(3533);
    return false;
  }
  // Column 1 must be of extType, else failId.
  bool Describe(BYTE extType, UINT failId, const Report& report) {
    BYTE type = 0;
    if (DbcDescribeColumn(cursor_, 1, &type, nullptr, 0, 0, nullptr, nullptr, nullptr) &&
        type == extType)
      return true;
    report.Show(failId);
    return false;
  }
  // The row; 3534 with the name when there is none.
  bool FetchRow(LPCSTR name, const Report& report) {
    // Any nonzero result counts as no row, so a fetch that fails for another reason also gives
    // 3534.
    if (DbcFetch(cursor_) != 0) {
      report.Show(3534, name);
      return false;
    }
    return true;
  }
  WORD cursor() const { return cursor_; }

 private:
  WORD cursor_ = 0;
  bool connected_ = false;
};

// A null table becomes an empty one here, and Prepare then refuses it with 3531.
std::string Statement(LPCSTR head, LPCSTR table, LPCSTR tail) {
  return std::string(head) + (table ? table : "") + tail;
}

// Reads the whole long value of column 1 into block; false when it stops short or fails.
bool ReadWhole(WORD cursor, std::vector<BYTE>& block) {
  // The caller sizes the block to the value's length beforehand. An empty value is read
  // successfully without a read call, since 0 bytes were wanted and 0 arrived.
  const UINT length = (UINT)block.size();
  UINT at = 0;
  if (length < kOnePiece) {
    UINT got = 0;
    if (length && DbcReadLong(cursor, 1, block.data(), length, &got)) at = got;
  } else {
    // The larger message buffer holds for this loop only and is set back to 0 below, also when the
    // loop breaks off.
    DbcSetInMessage(cursor, kReadMessage);
    while (at < length) {
      UINT got = 0;
      UINT want = std::min(kReadPiece, length - at);
      // A piece may come back short, and the next read goes on from there; one of 0 bytes ends the
      // loop, which would otherwise never finish. A value of 40000 bytes takes 16384, 16384 and
      // 7232.
      if (!DbcReadLong(cursor, 1, block.data() + at, want, &got) || got == 0) break;
      at += got;
    }
    DbcSetInMessage(cursor, 0);
  }
  DbcEndLongData(cursor);
  return at == length;
}

bool Allocate(std::vector<BYTE>& block, size_t size) {
  try {
    block.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    MsgBoxId(0, 2114, MB_ICONEXCLAMATION);
    return false;
  }
}

// OF_CREATE empties a file that exists. After a failed write the part already written stays on
// disk, and removing it is the caller's business.
bool WriteFile(LPCSTR file, const std::vector<BYTE>& block) {
  OFSTRUCT of;
  HFILE hf = OpenFile(file, &of, OF_CREATE | OF_WRITE);
  if (hf == HFILE_ERROR) {
    MsgBoxId(0, 3535, MB_ICONEXCLAMATION, file);
    return false;
  }
  for (size_t at = 0; at < block.size(); at += kFilePiece) {
    UINT n = (UINT)std::min<size_t>(kFilePiece, block.size() - at);
    if (_lwrite(hf, block.data() + at, n) != n) {
      _lclose(hf);
      MsgBoxId(0, 3536, MB_ICONEXCLAMATION);
      return false;
    }
  }
  _lclose(hf);
  return true;
}

bool ReadFile(LPCSTR file, std::vector<BYTE>& block) {
  OFSTRUCT of;
  HFILE hf = OpenFile(file, &of, OF_READ);
  if (hf == HFILE_ERROR) {
    MsgBoxId(0, 3535, MB_ICONEXCLAMATION, file);
    return false;
  }
  LONG size = _llseek(hf, 0, SEEK_END);
  // The size comes from seeking to the end, so the position must go back to the start before
  // reading. The chain stops at the first failure, and only Allocate shows a message for it.
  bool ok = size != HFILE_ERROR && _llseek(hf, 0, SEEK_SET) == 0 && Allocate(block, (size_t)size);
  for (size_t at = 0; ok && at < block.size(); at += kFilePiece) {
    UINT n = (UINT)std::min<size_t>(kFilePiece, block.size() - at);
    if (_lread(hf, block.data() + at, n) != n) {
      MsgBoxId(0, 3536, MB_ICONEXCLAMATION);
      ok = false;
    }
  }
  _lclose(hf);
  return ok;
}
}  // namespace

// Letters, digits, '_', '$' and '#' with at most one dot, so "own.libs" passes and "a.b.c" fails
// at its second dot. Blanks, quotes and semicolons are refused, which keeps the name a single word
// in the statement.
BOOL IncIsValidDbTable(LPCSTR table) {
  if (!table || !*table) return FALSE;
  int dots = 0;
  for (const char* p = table; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == '.') {
      if (++dots > 1) return FALSE;
    } else if (!(isalnum(c) || c == '_' || c == '$' || c == '#')) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL IncFetchDbLibrary(LPCSTR table, LPCSTR name, LPCSTR database, LPCSTR user, LPCSTR password,
                       LPCSTR file, BOOL headerOnly, UINT headerSize, LPVOID header) {
  const Report report;
  Session s;
  if (!name || !s.Connect(database, user, password, report)) return FALSE;
  std::string sql = Statement("SELECT FXAPP FROM ", table, " WHERE FXNAME = :1");
  if (!s.Prepare(table, sql, 1, name, report) || !s.Execute(report) ||
      !s.Describe(dorExtLong, 3532, report) || !s.FetchRow(name, report))
    return FALSE;
  // The length is asked for before any data is read, because the block is allocated from it.
  DWORD length = 0;
  if (!DbcGetLongLength(s.cursor(), 1, &length)) {
    report.Show(3536);
    return FALSE;
  }
  if (headerOnly) {
    UINT got = 0;
    BOOL read = headerSize && header && DbcReadLong(s.cursor(), 1, header, headerSize, &got);
    DbcEndLongData(s.cursor());
    // The value must be longer than the header: one of exactly headerSize bytes holds nothing
    // after it and gives FALSE. The file is not touched in this mode.
    return read && length > headerSize && got == headerSize;
  }
  std::vector<BYTE> block;
  if (!Allocate(block, length)) return FALSE;
  if (!ReadWhole(s.cursor(), block)) {
    report.Show(3536);
    return FALSE;
  }
  return WriteFile(file, block);
}

BOOL IncStoreDbLibrary(LPCSTR table, LPCSTR name, LPCSTR database, LPCSTR user, LPCSTR password,
                       LPCSTR file) {
  const Report report;
  std::vector<BYTE> block;
  // The file is read before connecting, so an unreadable one never opens a session.
  if (!name || !ReadFile(file, block)) return FALSE;
  Session s;
  if (!s.Connect(database, user, password, report)) return FALSE;
  std::string sql = Statement("UPDATE ", table,
                              " SET FXAPP = :1, FXLASTMOD = CURRENT_TIMESTAMP WHERE FXNAME = :2");
  if (!s.Prepare(table, sql, 2, name, report)) return FALSE;
  const WORD c = s.cursor();
  DbcBindLongBegin(c, 1);
  // A block of 40000 bytes goes as 39 pieces of 1024 and a last one of 64; one below 32768 goes
  // whole. For an empty block the piece is 0, but the loop does not start.
  const UINT piece = block.size() < kOnePiece ? (UINT)block.size() : kWritePiece;
  for (size_t at = 0; at < block.size(); at += piece) {
    UINT n = (UINT)std::min<size_t>(piece, block.size() - at);
    if (!DbcWriteLong(c, block.data() + at, n)) {
      // A value that was not sent whole is never stored.
      report.Show(3533);
      return FALSE;
    }
  }
  DbcEndLongData(c);
  block.clear();
  if (!s.Execute(report)) return FALSE;
  LONG rows = 0;
  // An UPDATE that matches no row still executes, so the row count tells whether the library is
  // there. No row is added for a new name, and the commit comes only after this test.
  if (!DbcModifiedRows(c, &rows) || rows == 0) {
    report.Show(3534, name);
    return FALSE;
  }
  if (!DbcCommit(c)) {
    report.Show(3533);
    return FALSE;
  }
  return TRUE;
}

// On entry *length is the room in value; on success it becomes the number of bytes fetched.
// Failures that are reported go to the include item as compile errors.
BOOL IncQueryDbLibraryTime(HITEM item, LPVOID value, WORD* length, LPCSTR table, LPCSTR name,
                           LPCSTR database, LPCSTR user, LPCSTR password) {
  Report report;
  report.item = item;
  report.toItem = true;
  Session s;
  if (!name || !value || !length || !s.Connect(database, user, password, report)) return FALSE;
  std::string sql = Statement("SELECT FXLASTMOD FROM ", table, " WHERE FXNAME = :1");
  if (!s.Prepare(table, sql, 1, name, report) || !s.Execute(report) ||
      !s.Describe(dorExtDateTime, 3537, report))
    return FALSE;
  // The buffer must be set before FetchRow, since the fetch itself fills it.
  if (!DbcSetSelectBuffer(s.cursor(), 1, dorTypeDateTime, value, *length)) {
    report.Show(3537);
    return FALSE;
  }
  if (!s.FetchRow(name, report)) return FALSE;
  BYTE got = 0, status = 0;
  if (!DbcGetFetchedLength(s.cursor(), 1, &got, &status)) return FALSE;
  *length = got;
  return TRUE;
}

// Connects without Session, which would show a message on failure; here the caller gets only the
// result.
BOOL IncTestDbConnect(LPCSTR database, LPCSTR user, LPCSTR password) {
  WORD cursor = 0;
  if (DbcConnect(&cursor, database, user, password, 0) != 0) return FALSE;
  DbcDisconnect(cursor);
  return TRUE;
}

BOOL IncNextSlashField(LPSTR dest, LPCSTR* cursor) {
  constexpr int kFieldMax = 39;
  LPCSTR p = *cursor;
  int n = 0;
  while (p[n] && p[n] != '/') n++;
  // 39 characters and the zero fill the caller's 40-byte field. A longer field is cut, but the
  // cursor still moves past all of it, so the next field starts in the right place.
  int keep = n < kFieldMax ? n : kFieldMax;
  memcpy(dest, p, keep);
  dest[keep] = 0;
  // FALSE means that this was the last field, not that it failed: "ab/cd" gives "ab" with TRUE,
  // then "cd" with FALSE.
  if (!p[n]) {
    *cursor = p + n;
    return FALSE;
  }
  *cursor = p + n + 1;
  return TRUE;
}

BOOL IncFetchDbApplication(LPCSTR source, IncDbCopy* copy) {
  constexpr size_t kSourceMax = 165;
  *copy = IncDbCopy();
  // The password leaves the environment whatever comes of the fetch.
  std::string fromEnv;
  // Copied before unsetenv, because getenv points into the environment. Both steps come before the
  // source is checked, so a refused source clears the variable too.
  if (const char* pw = getenv(kIncPasswordVariable)) fromEnv = pw;
  unsetenv(kIncPasswordVariable);
  if (!source || strlen(source) > kSourceMax) return FALSE;
  char field[5][40] = {};
  LPCSTR cursor = source;
  for (int i = 0; i < 5; i++) {
    BOOL more = IncNextSlashField(field[i], &cursor);
    if (!strcmp(field[i], "*")) field[i][0] = 0;
    if (!more) break;
  }
  if (!field[4][0]) lstrcpyn(field[4], fromEnv.c_str(), sizeof field[4]);
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/fdxdbXXXXXX";
  // mkdtemp makes the folder and writes its real name over the X's in place, so dir is usable only
  // after this call.
  if (!mkdtemp(dir.data())) return FALSE;
  // Both paths are recorded before the fetch, so that IncRemoveDbCopy can clear away the folder
  // and a partly written file when it fails.
  copy->folder = dir;
  copy->file = dir + "/dbtmp3.app";
  if (!IncFetchDbLibrary(field[0], field[1], field[2], field[3], field[4], copy->file.c_str(), FALSE, 0, nullptr)) {
    IncRemoveDbCopy(copy);
    return FALSE;
  }
  copy->source = std::string(field[0]) + "/" + field[1] + "/" + field[2] + "/" + field[3] + "/" + field[4];
  return TRUE;
}

void IncRemoveDbCopy(IncDbCopy* copy) {
  // An empty folder means that there is no copy, so a second call does nothing. The file goes
  // first, as rmdir removes only an empty folder.
  if (!copy->folder.empty()) {
    unlink(copy->file.c_str());
    rmdir(copy->folder.c_str());
  }
  *copy = IncDbCopy();
}
