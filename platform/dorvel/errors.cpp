// The client's error file ERROR.SQL (texts, reasons and remedies of our error numbers) and the
// mapping of each back end's errors onto those numbers. The file is read once, on first use, from
// the path a caller set, $FORMIDEX_ERRORSQL, or next to the program. Its format is described at
// its top (resources/ERROR.SQL). Called by client.cpp and the back ends.
#include "platform/dorvel/internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

struct ErrorEntry { std::string text, reason, remedy; };

// State shared by all functions here: the path set by the caller, and the entries keyed by error
// number. The loaded flag means that a search was made, not that a file was found.
struct ErrorFile {
  bool loaded = false;
  std::string setPath;
  std::map<int, ErrorEntry> entries;
};

ErrorFile& File() {
  static ErrorFile f;
  return f;
}

// readlink writes no terminator, so the string is built from the returned count. A program
// directly under the root gives an empty directory, and the caller's "/ERROR.SQL" still forms a
// valid path. If the link can't be read, the current directory stands in.
std::string ProgramDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, (size_t)n);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

void Trim(std::string* s) {
  while (!s->empty() && (s->back() == ' ' || s->back() == '\r' || s->back() == '\t')) s->pop_back();
  size_t i = 0;
  while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t')) i++;
  s->erase(0, i);
}

// Parses line by line with two pointers: cur is the entry being filled, field the string that
// continuation lines extend. Both point into map nodes, which later insertions don't move. The
// result tells only whether the file opened; a file without entries still counts as loaded.
bool Load(const std::string& path, std::map<int, ErrorEntry>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  ErrorEntry* cur = nullptr;
  std::string* field = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') {
      // Closes the field but keeps cur, so a "Reason:" after a blank line still belongs to the
      // last number, while an unlabelled line there is dropped.
      field = nullptr;
      continue;
    }
    // Only a digit in the first column starts an entry, so continuation text that begins with a
    // number must be indented. "101 Some text" gives key 101 and text "Some text".
    if (isdigit((unsigned char)line[0])) {
      char* end = nullptr;
      long num = strtol(line.c_str(), &end, 10);
      std::string text(end);
      Trim(&text);
      // Clearing the entry makes a repeated number replace the earlier one whole, instead of
      // appending to its reason and remedy.
      cur = &(*out)[(int)num];
      *cur = ErrorEntry();
      cur->text = text;
      field = &cur->text;
      continue;
    }
    if (!cur) continue;
    std::string body = line;
    Trim(&body);
    // Labels are matched after trimming, so they may be indented or not; an unlabelled line must
    // be indented to continue the open field.
    if (body.rfind("Reason:", 0) == 0) {
      field = &cur->reason;
      body.erase(0, 7);
    } else if (body.rfind("Remedy:", 0) == 0) {
      field = &cur->remedy;
      body.erase(0, 7);
    } else if (!field || (line[0] != ' ' && line[0] != '\t')) {
      continue;
    }
    Trim(&body);
    // Wrapped lines are joined by one space. A label alone on its line leaves the field empty, so
    // the text below it gets no leading space.
    if (!field->empty() && !body.empty()) field->push_back(' ');
    *field += body;
  }
  return true;
}

// The first file that opens wins and the rest are not merged in. If none opens, the map stays
// empty and lookups fail until DorSetErrorFile is called.
void EnsureLoaded() {
  ErrorFile& f = File();
  if (f.loaded) return;
  // Set before the search so that a missing file isn't searched for again at each lookup.
  f.loaded = true;
  std::vector<std::string> tries;
  if (!f.setPath.empty()) tries.push_back(f.setPath);
  if (const char* env = getenv("FORMIDEX_ERRORSQL"); env && *env) tries.push_back(env);
  std::string dir = ProgramDirectory();
  tries.push_back(dir + "/ERROR.SQL");
  tries.push_back(dir + "/resources/ERROR.SQL");
  for (const std::string& p : tries)
    if (Load(p, &f.entries)) return;
}

}  // namespace

// Reads nothing itself; the next lookup does. The entries must be cleared because Load adds to the
// map and would leave numbers of the old file behind.
void DorSetErrorFile(const char* path) {
  ErrorFile& f = File();
  f.setPath = path ? path : "";
  f.loaded = false;
  f.entries.clear();
}

// Each output may be null, and none is touched when the number is unknown.
BOOL DorErrorFileLookup(int number, std::string* text, std::string* reason, std::string* remedy) {
  EnsureLoaded();
  auto it = File().entries.find(number);
  if (it == File().entries.end()) return FALSE;
  if (text) *text = it->second.text;
  if (reason) *reason = it->second.reason;
  if (remedy) *remedy = it->second.remedy;
  return TRUE;
}

int DorErrorText(int error, char* buffer640) {
  // The sign is ignored: -101 finds the entry of 101.
  if (error < 0) error = -error;
  std::string text;
  if (!buffer640) return dorErrBadLength;
  if (!DorErrorFileLookup(error, &text, nullptr, nullptr)) {
    buffer640[0] = 0;
    return 133;
  }
  // Keeps at most 639 bytes of the text plus the terminator.
  snprintf(buffer640, dorErrorTextSize, "%s", text.c_str());
  return 0;
}

// The number is looked up before the buffer is checked, so an unknown number gives 133 even with a
// null buffer. A known number without the requested parts succeeds with an empty text and length
// 0.
int DorErrorReasonRemedy(int error, int kind, char* buffer, WORD size, WORD* pLength) {
  if (error < 0) error = -error;
  std::string reason, remedy, out;
  if (pLength) *pLength = 0;
  if (!DorErrorFileLookup(error, nullptr, &reason, &remedy)) return 133;
  if ((kind & dorErrReason) && !reason.empty()) out = "Reason: " + reason;
  if ((kind & dorErrRemedy) && !remedy.empty()) {
    if (!out.empty()) out += "\r\n\r\n";
    out += "Remedy: " + remedy;
  }
  if (!buffer || size == 0) return dorErrBadLength;
  // Size 0 was refused above, so size - 1 can't wrap. With size 10, at most 9 bytes are copied,
  // and the reported length is the cut one, without the terminator.
  size_t n = out.size() < (size_t)size - 1 ? out.size() : (size_t)size - 1;
  memcpy(buffer, out.data(), n);
  buffer[n] = 0;
  if (pLength) *pLength = (WORD)n;
  return 0;
}

// Decides by the primary code first, using the extended code only to tell constraints apart. Codes
// the switch doesn't list, such as SQLite's general error 1, are told apart by the message text.
int DorMapSqlite(int code, int extended, const char* message) {
  std::string m = message ? message : "";
  switch (code) {
    case 19:                                             // a constraint
      switch (extended) {
        case 2067: case 1555: return dorErrUnique;       // unique, primary key
        case 1299: return dorErrNotNull;
        case 787: return dorErrForeignKey;
        // Constraint failures without a number of their own, such as one raised by a trigger, are
        // reported as a failed check.
        default: return dorErrCheck;
      }
    case 5: case 6: return dorErrLockTimeout;            // busy, locked
    case 8: return dorErrReadOnly;
    case 9: return dorErrInterrupted;
    case 11: case 26: return dorErrCorrupt;
    case 13: return dorErrDiskFull;
    case 14: return dorErrOpenFile;
    case 18: return dorErrTooLong;
    case 20: return dorErrTypeMismatch;
    case 23: case 3: return dorErrPermission;
    case 25: return dorErrBadBind;
    default: break;
  }
  // The tests are case-sensitive substring searches and the first match wins, so their order
  // matters when a message holds more than one phrase.
  if (m.find("syntax error") != std::string::npos || m.find("incomplete input") != std::string::npos ||
      m.find("unrecognized token") != std::string::npos)
    return dorErrSyntax;
  if (m.find("no such table") != std::string::npos || m.find("no such view") != std::string::npos)
    return dorErrNoTable;
  if (m.find("no such column") != std::string::npos) return dorErrNoColumn;
  if (m.find("already exists") != std::string::npos) return dorErrExists;
  // Matches both forms of SQLite's count message: "2 values for 3 columns" and "has 3 columns but
  // 2 values were supplied".
  if (m.find("values for") != std::string::npos || m.find("columns but") != std::string::npos)
    return dorErrValueCount;
  if (m.find("no such function") != std::string::npos || m.find("mismatch") != std::string::npos)
    return dorErrTypeMismatch;
  return dorErrDatabase;
}

// Looks for the whole SQLSTATE first, then for its class, the first two characters. A null state
// or one not five characters long gives the general database error.
int DorMapSqlState(const char* state) {
  if (!state || strlen(state) != 5) return dorErrDatabase;
  struct Map { const char* state; int number; };
  static const Map kExact[] = {
      {"42601", dorErrSyntax},      {"42P01", dorErrNoTable},       {"42703", dorErrNoColumn},
      {"42P07", dorErrExists},      {"42710", dorErrExists},        {"42P06", dorErrExists},
      {"42723", dorErrExists},      {"42P04", dorErrExists},        {"22012", dorErrDivideByZero},
      {"22001", dorErrTooLong},     {"22003", dorErrOutOfRange},    {"22007", dorErrBadDate},
      {"22008", dorErrBadDate},     {"22P02", dorErrTypeMismatch},  {"42804", dorErrTypeMismatch},
      {"42883", dorErrTypeMismatch},{"42601", dorErrSyntax},        {"23505", dorErrUnique},
      {"23502", dorErrNotNull},     {"23503", dorErrForeignKey},    {"23514", dorErrCheck},
      {"40P01", dorErrDeadlock},    {"55P03", dorErrLockTimeout},   {"40001", dorErrSerialization},
      {"42501", dorErrPermission},  {"25006", dorErrReadOnly},      {"53100", dorErrDiskFull},
      {"57014", dorErrInterrupted}, {"28P01", dorErrLogin},         {"28000", dorErrLogin},
      {"3D000", dorErrNoDatabase},  {"42P02", dorErrUnbound},       {"42P18", dorErrTypeMismatch},
      {"21000", dorErrValueCount},  {"42611", dorErrSyntax},        {"XX001", dorErrCorrupt},
  };
  for (const Map& m : kExact)
    if (strcmp(m.state, state) == 0) return m.number;
  // Must follow the exact table, or the classes would hide its finer numbers: 22012 is found above
  // as division by zero, while 22023 falls through to the type mismatch of class 22.
  if (strncmp(state, "08", 2) == 0) return dorErrConnectionLost;
  if (strncmp(state, "22", 2) == 0) return dorErrTypeMismatch;
  if (strncmp(state, "23", 2) == 0) return dorErrCheck;
  if (strncmp(state, "42", 2) == 0) return dorErrSyntax;
  return dorErrDatabase;
}
