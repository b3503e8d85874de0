// The file built-ins (see strings.h): buffered streams over the files an application opens, their
// characters, lines and blocks, copies, dates, drives and directories. Names are DOS style and
// reach the host through the kernel's mapping; no built-in here shows a message.
//
// A File Handle is 1-20, the slot of a stream that application code opened; 0 is no file, and
// any other value (or a closed slot) is refused like 0. The streams still open when user mode
// ends are closed then.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "compiler/lexer.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"

namespace {

// Open styles beyond the kernel's OF_ values.
constexpr LONG kAccessMask = 0x0F, kBinary = 0x10000;
enum : int { kRead = 0, kWrite = 1, kReadWrite = 2, kAppend = 3, kReadAppend = 4 };
enum : int { FILE_CopyOK = 0, FILE_CopySrc = 1, FILE_CopyDest = 2, FILE_CopyExist = 3,
             FILE_CopyRead = 4, FILE_CopyWrite = 5 };
constexpr int kStreams = 20;
constexpr size_t kPathLimit = 144;   // directory names shorter than this

FILE* g_streams[kStreams] = {};

FILE* Stream(WORD h) { return h >= 1 && h <= kStreams ? g_streams[h - 1] : nullptr; }

// A name without its leading and trailing blanks.
std::string TrimName(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
std::string Host(const std::string& dosName) { return dosName.empty() ? "" : KrnMapDosPath(dosName.c_str()); }

// ---- opening and closing -----------------------------------------------------------------------

// Opens name by style into *var; of is the open-file record (kept by KorFileOpenExt).
WORD Open(BYTE* var, const std::string& rawName, LONG style, OFSTRUCT* of) {
  std::string name = TrimName(rawName);
  UINT high = (UINT)style & 0xFFF0;
  if (style & (OF_PARSE | OF_DELETE | OF_EXIST)) {
    if (style & OF_PARSE) SetWord(var, 0, 0);
    // A test, a parse or a delete never creates: with OF_Create the file would be emptied.
    return OpenFile(name.c_str(), of, (UINT)style & 0xFFFF & ~(UINT)OF_CREATE) == HFILE_ERROR ? FALSE : TRUE;
  }
  SetWord(var, 0, 0);
  bool binary = (style & kBinary) != 0;
  int access = (int)(style & kAccessMask);
  // Creating truncates: only the styles that write a new file create, and an append creates a
  // missing file only when asked, never emptying one that exists.
  UINT flags = high & ~(UINT)(OF_CREATE | OF_REOPEN);
  if (style & OF_REOPEN) flags |= OF_REOPEN;
  const char* mode;
  switch (access) {
    case kWrite: mode = "w"; flags |= OF_CREATE | OF_WRITE; break;
    case kReadWrite:
      if (style & OF_CREATE) {
        mode = "w+";
        flags |= OF_CREATE | OF_READWRITE;
      } else {
        mode = "r+";
        flags |= OF_READWRITE;
      }
      break;
    case kAppend: mode = "a"; flags |= OF_WRITE; break;
    case kReadAppend: mode = "a+"; flags |= OF_READWRITE; break;
    default: mode = "r"; break;
  }
  if ((access == kAppend || access == kReadAppend) && (style & OF_CREATE)) {
    OFSTRUCT probe{};
    if (!(style & OF_REOPEN) && OpenFile(name.c_str(), &probe, OF_EXIST) == HFILE_ERROR) flags |= OF_CREATE;
  }
  int slot = 0;
  while (slot < kStreams && g_streams[slot]) slot++;
  if (slot == kStreams) return FALSE;
  HFILE fd = OpenFile(name.c_str(), of, flags);
  if (fd == HFILE_ERROR) return FALSE;
  std::string m = std::string(mode) + (binary ? "b" : "");
  FILE* f = fdopen(fd, m.c_str());
  if (!f) {
    _lclose(fd);
    return FALSE;
  }
  if (access == kAppend || access == kReadAppend) fseek(f, 0, SEEK_END);
  g_streams[slot] = f;
  SetWord(var, 0, (WORD)(slot + 1));
  return TRUE;
}

WORD KorFileOpen(BYTE* var, HSTRING name, const BYTE* style) {
  std::string text = KorTakeText(name);
  LONG s = KorLongOf(style);
  if (s & OF_REOPEN) return FALSE;
  OFSTRUCT of{};
  return Open(var, text, s, &of);
}

// As KorFileOpen, the open-file record kept in the info string (136 bytes); a reopen takes the
// record of an earlier call from it.
WORD KorFileOpenExt(BYTE* var, HSTRING name, const BYTE* style, HSTRING* info) {
  std::string text = KorTakeText(name);
  LONG s = KorLongOf(style);
  OFSTRUCT of{};
  if (s & OF_REOPEN) {
    LONG size = 0;
    const char* p = HSLock(KorVar(info), &size);
    if (!p || size < (LONG)sizeof of) {
      if (p) HSUnlock(KorVar(info));
      return FALSE;
    }
    memcpy(&of, p, sizeof of);
    HSUnlock(KorVar(info));
  }
  WORD ok = Open(var, text, s, &of);
  if (KorVar(info)) HSRelease(KorVar(info));
  KorSetVar(info, 0);
  HSTRING h = HSCreate((LONG)sizeof of);
  if (h && HSAssign(h, &of, (LONG)sizeof of)) {
    HSAddRef(h);
    KorSetVar(info, h);
  } else if (h) {
    HSFree(h);
  }
  return ok;
}

WORD KorFileClose(BYTE* var) {
  WORD h = GetWord(var, 0);
  FILE* f = Stream(h);
  if (!f) return FALSE;
  SetWord(var, 0, 0);
  g_streams[h - 1] = nullptr;
  return fclose(f) == 0 ? TRUE : FALSE;
}

// ---- characters and lines --------------------------------------------------------------------

BYTE* KorFileGetChar(WORD h, BYTE* r) {
  FILE* f = Stream(h);
  int c = f ? fgetc(f) : EOF;
  return KorNumberResult(r, c == EOF ? -1 : c);
}
// The byte written, or -1 when the write fails; FALSE for no file.
WORD KorFilePutChar(WORD h, const BYTE* code) {
  FILE* f = Stream(h);
  if (!f) return FALSE;
  int c = fputc((int)(KorLongOf(code) & 0xFF), f);
  return c == EOF ? (WORD)-1 : (WORD)c;
}
WORD KorFileGetC(WORD h, BYTE* code) {
  FILE* f = Stream(h);
  int c = f ? fgetc(f) : EOF;
  if (c == EOF) return FALSE;
  LONG value = c;
  if (LexIsDoubleByte() && LexIsLeadByte((BYTE)c)) {
    int trail = fgetc(f);
    if (trail == EOF) return FALSE;
    value = c * 256 + trail;
  }
  NumFromLong(code, value);
  return TRUE;
}
WORD KorFilePutC(WORD h, const BYTE* codeArg) {
  FILE* f = Stream(h);
  if (!f) return FALSE;
  LONG code = KorLongOf(codeArg);
  if (LexIsDoubleByte() && code > 255) {
    if (fputc((int)((code >> 8) & 0xFF), f) == EOF) return FALSE;
    if ((code & 0xFF) && fputc((int)(code & 0xFF), f) == EOF) return FALSE;
    return TRUE;
  }
  return fputc((int)(code & 0xFF), f) == EOF ? FALSE : TRUE;
}

// One line of at most max - 1 characters: CR LF or LF ends it unstored, a CR before anything
// else stays in the text. FALSE at the end of the file before any byte, for no file, and for a
// max below 1.
WORD KorFileGetStr(WORD h, HSTRING* out, const BYTE* maxArg) {
  FILE* f = Stream(h);
  LONG max = KorLongOf(maxArg);
  if (!f || max < 1) return FALSE;
  bool dbcs = LexIsDoubleByte();
  std::string line;
  LONG chars = 0;
  bool any = false;
  while (chars < max - 1) {
    int c = fgetc(f);
    if (c == EOF) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      int next = fgetc(f);
      if (next == '\n') break;
      if (next != EOF) ungetc(next, f);
      line += '\r';
      chars++;
      continue;
    }
    if (dbcs && LexIsLeadByte((BYTE)c)) {
      int trail = fgetc(f);
      if (trail == EOF) {
        line += ' ';
        break;
      }
      line += (char)c;
      line += (char)trail;
    } else {
      line += (char)c;
    }
    chars++;
  }
  if (!any && max > 1) return FALSE;
  return KorStoreString(out, line) ? TRUE : FALSE;
}

// The text and CR LF: TRUE, or FALSE as soon as the stream reports an error.
BYTE* KorFilePutStr(WORD h, HSTRING s, BYTE* r) {
  std::string text = KorTakeText(s);
  FILE* f = Stream(h);
  if (!f) return KorNumberResult(r, FALSE);
  fwrite(text.data(), 1, text.size(), f);
  fputs("\r\n", f);
  return KorNumberResult(r, ferror(f) ? FALSE : TRUE);
}

// ---- blocks and positions --------------------------------------------------------------------

// Up to count bytes into the string (a NUL added); the bytes read.
BYTE* KorFileRead(WORD h, HSTRING* out, const BYTE* countArg, BYTE* r) {
  FILE* f = Stream(h);
  LONG count = KorLongOf(countArg);
  if (!f || count < 0) return KorNumberResult(r, 0);
  std::string data;
  char buf[4096];
  while ((LONG)data.size() < count) {
    size_t want = std::min(sizeof buf, (size_t)(count - (LONG)data.size()));
    size_t got = fread(buf, 1, want, f);
    data.append(buf, got);
    if (got < want) break;
  }
  if (!KorStoreString(out, data)) return KorNumberResult(r, 0);
  return KorNumberResult(r, (LONG)data.size());
}
// count bytes of the string, at most its size (its NUL counted); the bytes written.
BYTE* KorFileWrite(WORD h, HSTRING s, const BYTE* countArg, BYTE* r) {
  LONG size = 0;
  const char* p = HSLock(s, &size);
  std::string bytes = p ? std::string(p, (size_t)std::max<LONG>(size, 0)) : "";
  if (p) HSUnlock(s);
  if (s) HSRelease(s);
  FILE* f = Stream(h);
  LONG count = KorLongOf(countArg);
  if (!f || count < 0) return KorNumberResult(r, 0);
  size_t n = std::min((size_t)count, bytes.size());
  return KorNumberResult(r, (LONG)fwrite(bytes.data(), 1, n, f));
}
WORD KorFileSeek(WORD h, const BYTE* offset, const BYTE* origin) {
  FILE* f = Stream(h);
  LONG o = KorLongOf(origin);
  if (!f || o < 0 || o > 2) return FALSE;
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return fseek(f, KorLongOf(offset), kWhence[o]) == 0 ? TRUE : FALSE;
}
BYTE* KorFileTell(WORD h, BYTE* r) {
  FILE* f = Stream(h);
  return KorNumberResult(r, f ? (LONG)ftell(f) : -1);
}

// ---- copies --------------------------------------------------------------------------------------

// Copies source to destination in 512-byte blocks; a destination that is the source itself is
// refused (opening it to write would empty it).
BYTE* KorFileCopy(HSTRING src, HSTRING dst, WORD overwrite, BYTE* r) {
  std::string from = TrimName(KorTakeText(src)), to = TrimName(KorTakeText(dst));
  OFSTRUCT ofs{}, ofd{};
  HFILE in = from.empty() ? HFILE_ERROR : OpenFile(from.c_str(), &ofs, OF_READ | OF_SHARE_DENY_NONE);
  if (in == HFILE_ERROR) return KorNumberResult(r, FILE_CopySrc);
  if (!overwrite && OpenFile(to.c_str(), &ofd, OF_EXIST) != HFILE_ERROR) {
    _lclose(in);
    return KorNumberResult(r, FILE_CopyExist);
  }
  struct stat a {}, b {};
  std::string hostTo = Host(to);
  if (fstat(in, &a) == 0 && !hostTo.empty() && stat(hostTo.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    _lclose(in);
    return KorNumberResult(r, FILE_CopyDest);
  }
  HFILE out =
      to.empty() ? HFILE_ERROR : OpenFile(to.c_str(), &ofd, OF_CREATE | OF_WRITE | OF_SHARE_DENY_NONE);
  if (out == HFILE_ERROR) {
    _lclose(in);
    return KorNumberResult(r, FILE_CopyDest);
  }
  LONG result = FILE_CopyOK;
  BYTE block[512];
  for (;;) {
    UINT n = _lread(in, block, sizeof block);
    if (n == (UINT)HFILE_ERROR) {
      result = FILE_CopyRead;
      break;
    }
    if (n == 0) break;
    if (_lwrite(out, block, n) != n) {
      result = FILE_CopyWrite;
      break;
    }
  }
  _lclose(in);
  _lclose(out);
  return KorNumberResult(r, result);
}

// ---- file dates ----------------------------------------------------------------------------------

WORD KorFileGetDateTime(HSTRING name, BYTE* date) {
  std::string path = Host(TrimName(KorTakeText(name)));
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return FALSE;
  struct tm t {};
  time_t when = st.st_mtime;
  if (!localtime_r(&when, &t)) return FALSE;
  DateParts p = {(WORD)(t.tm_mon + 1), (WORD)t.tm_mday, (WORD)(t.tm_year + 1900), (WORD)t.tm_hour,
                 (WORD)t.tm_min, (WORD)t.tm_sec, 0, 0};
  return DatMake(date, &p) ? TRUE : FALSE;
}

// The modification time in the packed MS-DOS forms (two-second steps); a date before 1980, which
// they cannot hold, sets the earliest they can: 1 January 1980 00:00:00.
WORD KorFileSetDateTime(HSTRING name, const BYTE* date) {
  std::string path = Host(TrimName(KorTakeText(name)));
  DateParts p{};
  if (path.empty() || NumIsNull(date) || !DatSplit(date, &p)) return FALSE;
  WORD packedDate = 0, packedTime = 0;
  if (p.year >= 1980) {
    packedDate = (WORD)((p.year - 1980) * 512 + p.month * 32 + p.day);
    packedTime = (WORD)(p.hour * 2048 + p.minute * 32 + p.second / 2);
  }
  struct tm t {};
  t.tm_year = packedDate ? (packedDate >> 9) + 80 : 80;
  t.tm_mon = packedDate ? ((packedDate >> 5) & 15) - 1 : 0;
  t.tm_mday = packedDate ? packedDate & 31 : 1;
  t.tm_hour = packedTime >> 11;
  t.tm_min = (packedTime >> 5) & 63;
  t.tm_sec = (packedTime & 31) * 2;
  t.tm_isdst = -1;
  time_t when = mktime(&t);
  if (when == (time_t)-1) return FALSE;
  // The file is opened for reading first, as the setting needs an open file.
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return FALSE;
  struct timeval tv[2] = {{when, 0}, {when, 0}};
  bool ok = futimes(fileno(f), tv) == 0;
  fclose(f);
  return ok ? TRUE : FALSE;
}

// ---- drives and directories ------------------------------------------------------------------

HSTRING KorFileGetDrive() {
  std::string dir = KrnGetDosCurrentDir();
  std::string drive = dir.size() >= 2 && dir[1] == ':' ? dir.substr(0, 2) : "";
  HSTRING h = 0;
  return KorStoreString(&h, drive) ? h : 0;
}
WORD KorFileSetDrive(HSTRING s) {
  std::string text = KorTakeText(s);
  char letter = text.empty() ? 0 : (char)toupper((unsigned char)text[0]);
  if (letter < 'A' || letter > 'Z') return FALSE;
  char drive[3] = {letter, ':', 0};
  return KrnSetDosCurrentDir(drive) ? TRUE : FALSE;
}
WORD KorFileGetCurrentDirectory(HSTRING* out) {
  std::string dir = KrnGetDosCurrentDir();
  if (dir.empty() || dir.size() >= kPathLimit) return FALSE;
  return KorStoreString(out, dir) ? TRUE : FALSE;
}
WORD KorFileSetCurrentDirectory(HSTRING s) {
  std::string dir = KorTakeText(s);
  if (dir.empty() || dir.size() >= kPathLimit) return FALSE;
  return KrnSetDosCurrentDir(dir.c_str()) ? TRUE : FALSE;
}

// Creates the directory and the ancestors it lacks, from the root down.
WORD KorFileCreateDirectory(HSTRING s) {
  std::string dir = KorTakeText(s);
  if (dir.empty() || dir.size() >= kPathLimit) return FALSE;
  std::string host = Host(dir);
  if (host.empty()) return FALSE;
  if (mkdir(host.c_str(), 0777) == 0) return TRUE;
  if (errno != ENOENT) return FALSE;
  for (size_t at = host.find('/', 1); at != std::string::npos; at = host.find('/', at + 1)) {
    std::string part = host.substr(0, at);
    struct stat st {};
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return FALSE;
      continue;
    }
    if (mkdir(part.c_str(), 0777) != 0) return FALSE;
  }
  return mkdir(host.c_str(), 0777) == 0 ? TRUE : FALSE;
}
WORD KorFileRemoveDirectory(HSTRING s) {
  std::string dir = KorTakeText(s);
  std::string host = dir.size() < kPathLimit ? Host(dir) : "";
  return !host.empty() && rmdir(host.c_str()) == 0 ? TRUE : FALSE;
}

}  // namespace

void KorCloseApplicationFiles() {
  for (FILE*& f : g_streams) {
    if (f) fclose(f);
    f = nullptr;
  }
}

void KorFillFileBuiltins(FARPROC* t) {
  t[92 - 1] = KrnProc(&KorFileTell);
  t[107 - 1] = KrnProc(&KorFileClose);
  t[108 - 1] = KrnProc(&KorFileOpen);
  t[109 - 1] = KrnProc(&KorFileGetChar);
  t[110 - 1] = KrnProc(&KorFileGetStr);
  t[111 - 1] = KrnProc(&KorFilePutChar);
  t[112 - 1] = KrnProc(&KorFilePutStr);
  t[113 - 1] = KrnProc(&KorFileRead);
  t[114 - 1] = KrnProc(&KorFileSeek);
  t[115 - 1] = KrnProc(&KorFileWrite);
  t[256 - 1] = KrnProc(&KorFileOpenExt);
  t[301 - 1] = KrnProc(&KorFileGetC);
  t[302 - 1] = KrnProc(&KorFilePutC);
  t[307 - 1] = KrnProc(&KorFileGetDrive);
  t[308 - 1] = KrnProc(&KorFileSetDrive);
  t[309 - 1] = KrnProc(&KorFileGetCurrentDirectory);
  t[310 - 1] = KrnProc(&KorFileSetCurrentDirectory);
  t[311 - 1] = KrnProc(&KorFileCopy);
  t[312 - 1] = KrnProc(&KorFileCreateDirectory);
  t[313 - 1] = KrnProc(&KorFileRemoveDirectory);
  t[553 - 1] = KrnProc(&KorFileGetDateTime);
  t[554 - 1] = KrnProc(&KorFileSetDateTime);
}
