// fdxrc's reader: turns source files into tokens. Handles comments, the preprocessor lines
// (#define, #undef, #include, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma, #error), macro
// expansion of object-like #defines, and string decoding (escapes; UTF-8 sources become
// Windows-1252). In C/C++ headers only the directives count, so ids can be shared with code.
// Owns RcLexer's state; rcparse.cpp and rcexpr.cpp pull tokens with RcNext/RcPeek.
#include "tools/rc/rc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Path of the output that RcFail deletes before it exits. While it is empty, nothing is deleted.
static std::string g_outputToRemove;
static void (*g_failHandler)(const std::string&) = nullptr;

void RcSetOutputToRemove(const std::string& path) { g_outputToRemove = path; }
void RcSetFailHandler(void (*handler)(const std::string& reason)) { g_failHandler = handler; }

// Does not return: it ends in std::exit(1), and callers such as RcTakeFileName rely on this by
// having no return after a failure. The handler runs first and gets the bare reason without file
// or line, so a handler that itself leaves the program skips both the message and the removal of
// the output.
void RcFail(const std::string& file, int line, const std::string& reason) {
  if (g_failHandler) g_failHandler(reason);
  if (file.empty())
    std::fprintf(stderr, "fdxrc: %s\n", reason.c_str());
  else
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, reason.c_str());
  if (!g_outputToRemove.empty()) std::remove(g_outputToRemove.c_str());
  std::exit(1);
}

void RcFailAt(const RcToken& t, const std::string& reason) { RcFail(t.file, t.line, reason); }

// Accepts regular files only, so a directory is turned down before fopen. The caller's string is
// cleared only once the file is open; after a read error the result is false and the string may
// hold part of the file.
bool RcReadFile(const std::string& path, std::string& out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
  // fread returns 0 both at the end and on an error, so the error flag decides the result. It has
  // to be read before fclose ends the stream.
  bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

// Changes only a to z, so bytes above 0x7F stay as they are and the locale plays no part.
std::string RcUpper(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return r;
}

static bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/b.rc" gives "a", "b.rc" gives "." and "/b.rc" gives "/", so the result can be joined with "/"
// and a file name.
std::string RcDirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The first match wins: fromDir, then includeDirs in their order. An absolute name is tried only
// as it stands. Callers pass an empty fromDir for the <...> form, which skips the including file's
// own directory. An empty result means not found.
std::string RcFindFile(const RcLexer& lx, const std::string& name, const std::string& fromDir) {
  if (name.empty()) return "";
  if (name[0] == '/') return FileExists(name) ? name : "";
  if (!fromDir.empty() && FileExists(fromDir + "/" + name)) return fromDir + "/" + name;
  for (const std::string& dir : lx.includeDirs)
    if (FileExists(dir + "/" + name)) return dir + "/" + name;
  return "";
}

// A file is read as UTF-8 when it is valid UTF-8 and holds at least one non-ASCII character;
// otherwise its bytes are taken as Windows-1252 already.
static bool IsUtf8Text(const std::string& s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    BYTE c = (BYTE)s[i];
    // n is the number of continuation bytes that must follow, or -1 for a byte that cannot start a
    // character.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Testing n < 0 first keeps the sum i + n from wrapping. Lead bytes below 0xC2 would be
    // overlong forms. The last test refuses a character cut off by the end of the text: with one
    // byte left and n = 1, 0 + 1 >= 1 fails it, while for plain ASCII it cannot be true.
    if (n < 0 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (int k = 1; k <= n; k++)
      if (((BYTE)s[i + k] & 0xC0) != 0x80) return false;
    if (n) nonAscii = true;
    i += n + 1;
  }
  return nonAscii;
}

static bool IsHeaderName(const std::string& path) {
  size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory, as in "v1.h/main", and
  // the file has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = RcUpper(path.substr(dot + 1));
  return ext == "H" || ext == "HH" || ext == "HPP" || ext == "HXX" || ext == "C" || ext == "CC" ||
         ext == "CPP" || ext == "CXX";
}

void RcLexInit(RcLexer& lx, const std::vector<std::string>& includeDirs) {
  lx = RcLexer();
  lx.includeDirs = includeDirs;
}

void RcLexPushFile(RcLexer& lx, const std::string& path, const std::string& text) {
  // At most 32 files can be open at once. A header that includes itself without a guard ends here
  // instead of using up memory.
  if (lx.files.size() >= 32) {
    const RcSource& f = lx.files.back();
    RcFail(f.path, f.line, "#include nested too deeply");
  }
  RcSource src;
  src.path = path;
  src.dir = RcDirOf(path);
  src.text = text;
  src.fHeader = IsHeaderName(path);
  src.fUtf8 = IsUtf8Text(text);
  // Remembers how many #if levels were open when the file began. Directive uses it to keep an
  // #endif from closing an #if of the including file, and LexRaw to demand that the file closes
  // its own.
  src.condBase = lx.conds.size();
  lx.files.push_back(src);
  lx.deps.insert(path);
}

static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
static bool IsIdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
static bool IsIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

static std::string Printable(char c) {
  char buf[16];
  if ((BYTE)c >= 0x20 && (BYTE)c < 0x7F)
    std::snprintf(buf, sizeof buf, "'%c'", c);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", (BYTE)c);
  return buf;
}

// Skips a comment at f.pos, counting its lines. Returns false when there is none.
static bool SkipComment(RcSource& f) {
  const std::string& s = f.text;
  if (f.pos + 1 >= s.size() || s[f.pos] != '/') return false;
  // Stops at the newline without taking it, so that the caller counts the line and sees the start
  // of the next one.
  if (s[f.pos + 1] == '/') {
    while (f.pos < s.size() && s[f.pos] != '\n') f.pos++;
    return true;
  }
  if (s[f.pos + 1] != '*') return false;
  // Kept for the message, which names the line where the comment opens, not the end of the file.
  int startLine = f.line;
  f.pos += 2;
  for (;;) {
    if (f.pos + 1 >= s.size()) RcFail(f.path, startLine, "unterminated comment");
    if (s[f.pos] == '*' && s[f.pos + 1] == '/') break;
    if (s[f.pos] == '\n') f.line++;
    f.pos++;
  }
  f.pos += 2;
  return true;
}

// Scans one token at f.pos (no space or comment there). Returns an empty string, or the reason
// why the text is not a token.
static std::string ScanToken(RcSource& f, RcToken& t) {
  const std::string& s = f.text;
  // f.pos moves only when a token is complete, so after a failure it still stands at the start of
  // the bad text.
  size_t p = f.pos;
  t = RcToken();
  t.file = f.path;
  t.line = f.line;
  // RcTakeFileName goes back to this offset to read an unquoted file name from the raw text.
  t.rawPos = (long)p;
  t.fUtf8 = f.fUtf8;
  char c = s[p];
  // The L prefix is accepted and dropped. This test must come before the one for identifiers,
  // which would take the L as a name of its own.
  if (c == '"' || (c == 'L' && p + 1 < s.size() && s[p + 1] == '"')) {
    size_t start = c == 'L' ? p + 2 : p + 1;
    size_t q = start;
    for (;;) {
      if (q >= s.size() || s[q] == '\n') return "unterminated string";
      // The character after a backslash is stepped over unseen, so \" does not end the string.
      if (s[q] == '\\') {
        if (q + 1 >= s.size() || s[q + 1] == '\n') return "unterminated string";
        q += 2;
        continue;
      }
      if (s[q] == '"') {
        // A doubled quote stands for one quote inside the string. Both stay in the token's text,
        // and RcStringValue turns a""b into a"b later.
        if (q + 1 < s.size() && s[q + 1] == '"') {
          q += 2;
          continue;
        }
        break;
      }
      q++;
    }
    t.kind = rtString;
    t.text = s.substr(start, q - start);
    f.pos = q + 1;
    return "";
  }
  if (c == '\'') {
    size_t q = p + 1;
    while (q < s.size() && s[q] != '\'' && s[q] != '\n') q += s[q] == '\\' ? 2 : 1;
    if (q >= s.size() || s[q] != '\'') return "unterminated character constant";
    RcToken lit = t;
    lit.text = s.substr(p + 1, q - p - 1);
    // Decoding through RcStringValue gives constants the same escapes and code page as strings:
    // '\n' is 10. The length test counts converted bytes, so a UTF-8 é (two bytes, C3 A9) passes
    // as one character with value 233.
    std::string bytes = RcStringValue(lit);
    if (bytes.size() != 1) return "a character constant holds one character";
    t.kind = rtNumber;
    t.value = (BYTE)bytes[0];
    t.text = s.substr(p, q + 1 - p);
    f.pos = q + 1;
    return "";
  }
  if (std::isdigit((unsigned char)c)) {
    uint64_t v = 0;
    size_t q = p;
    int base = 10;
    if (c == '0' && q + 1 < s.size() && (s[q + 1] == 'x' || s[q + 1] == 'X')) {
      base = 16;
      q += 2;
    } else if (c == '0') {
      // A lone 0 also takes this path and gives 0; 010 gives 8.
      base = 8;
    }
    size_t digits = q;
    while (q < s.size() && std::isxdigit((unsigned char)s[q])) {
      int d = std::isdigit((unsigned char)s[q]) ? s[q] - '0' : (std::toupper((unsigned char)s[q]) - 'A' + 10);
      // Stops at a digit the base does not have. In 08 the scan ends before the 8, and the
      // identifier test below then reports "bad number '08'".
      if (d >= base) break;
      v = v * base + d;
      // Tested after each digit, so v never exceeds 32 bits before the next multiplication and
      // cannot overflow its 64 bits.
      if (v > 0xFFFFFFFFull) return "number too large";
      q++;
    }
    if (base == 16 && q == digits) return "bad number";
    while (q < s.size() && std::strchr("uUlL", s[q])) {
      // The L suffix travels with the value through RcParseExpr and makes ParseInlineData write
      // four bytes instead of two. A U suffix has no effect.
      if (s[q] == 'l' || s[q] == 'L') t.fLong = true;
      q++;
    }
    if (q < s.size() && IsIdentChar(s[q])) return "bad number '" + s.substr(p, q + 1 - p) + "'";
    t.kind = rtNumber;
    t.value = (int64_t)v;
    t.text = s.substr(p, q - p);
    f.pos = q;
    return "";
  }
  if (IsIdentStart(c)) {
    size_t q = p;
    while (q < s.size() && IsIdentChar(s[q])) q++;
    t.kind = rtIdent;
    t.text = s.substr(p, q - p);
    f.pos = q;
    return "";
  }
  static const char* const kPairs[] = {"==", "!=", "<=", ">=", "<<", ">>", "&&", "||"};
  // Pairs are tried before single characters, or << would come out as two < tokens.
  for (const char* pair : kPairs)
    if (p + 1 < s.size() && s[p] == pair[0] && s[p + 1] == pair[1]) {
      t.kind = rtPunct;
      t.text = pair;
      f.pos = p + 2;
      return "";
    }
  // strchr also finds the terminator of its string, so a zero byte has to be ruled out separately.
  if (std::strchr(",|+-()~&*/%^!<>{}=;:.?", c) && c != 0) {
    t.kind = rtPunct;
    t.text = std::string(1, c);
    f.pos = p + 1;
    return "";
  }
  return "unexpected character " + Printable(c);
}

// Tokens of a directive's text (one logical line). Returns false when the text holds something
// that is not a token.
static bool TokenizeLine(const RcSource& from, int line, const std::string& text,
                         std::vector<RcToken>& out, std::string& why) {
  RcSource src;
  src.path = from.path;
  src.text = text;
  // The tokens all carry the directive's first line, even when the text was joined from several.
  src.line = line;
  src.fUtf8 = from.fUtf8;
  out.clear();
  while (src.pos < src.text.size()) {
    if (IsSpace(src.text[src.pos]) || src.text[src.pos] == '\n') {
      src.pos++;
      continue;
    }
    RcToken t;
    why = ScanToken(src, t);
    if (!why.empty()) return false;
    // The offset counts within this temporary text, not the file. With -1, RcTakeFileName does not
    // use it to cut a name out of the wrong place.
    t.rawPos = -1;
    out.push_back(t);
  }
  return true;
}

// Reads the rest of a directive line, joining continued lines and dropping comments.
static std::string ReadDirectiveLine(RcSource& f) {
  const std::string& s = f.text;
  std::string out;
  while (f.pos < s.size()) {
    char c = s[f.pos];
    if (c == '\n') {
      f.pos++;
      f.line++;
      break;
    }
    if (c == '\\' && f.pos + 1 < s.size() && (s[f.pos + 1] == '\n' || s[f.pos + 1] == '\r')) {
      // Skips the backslash with CR LF (three characters) or with a single line-end character
      // (two). The space put in its place means that a name split over the break becomes two
      // tokens.
      f.pos += s[f.pos + 1] == '\r' && f.pos + 2 < s.size() && s[f.pos + 2] == '\n' ? 3 : 2;
      f.line++;
      out += ' ';
      continue;
    }
    if (c == '/' && f.pos + 1 < s.size() && (s[f.pos + 1] == '/' || s[f.pos + 1] == '*')) {
      // A block comment may run over several lines; SkipComment counts them, and the directive
      // goes on after it.
      SkipComment(f);
      out += ' ';
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t q = f.pos + 1;
      while (q < s.size() && s[q] != c && s[q] != '\n') q += s[q] == '\\' ? 2 : 1;
      if (q < s.size() && s[q] == c) q++;
      // The step of two over a backslash can land past the end of the text.
      q = std::min(q, s.size());
      out.append(s, f.pos, q - f.pos);
      f.pos = q;
      continue;
    }
    out += c;
    f.pos++;
  }
  // The newline is already consumed, so a # that comes next is again first on its line.
  f.fLineStart = true;
  return out;
}

// Skips the rest of a line that is not read (inactive #if branch, text of a header).
static void SkipLine(RcSource& f) {
  const std::string& s = f.text;
  while (f.pos < s.size() && s[f.pos] != '\n') {
    char c = s[f.pos];
    // A block comment is passed over whole even when it leaves this line, so directives inside it
    // are not acted on.
    if (c == '/' && SkipComment(f)) continue;
    // Comment marks inside quotes are not comments. A quote without a partner, such as an
    // apostrophe in plain text, ends with its line.
    if (c == '"' || c == '\'') {
      size_t q = f.pos + 1;
      while (q < s.size() && s[q] != c && s[q] != '\n') q += s[q] == '\\' ? 2 : 1;
      f.pos = q < s.size() && s[q] == c ? q + 1 : std::min(q, s.size());
      continue;
    }
    f.pos++;
  }
}

// The top entry is enough: Directive makes an entry active only when the region around it was
// active.
static bool Active(const RcLexer& lx) { return lx.conds.empty() || lx.conds.back().fActive; }

// Evaluates the expression of an #if or #elif.
static bool EvalCondition(RcLexer& lx, const RcSource& from, int line, const std::string& cond) {
  // Works in three steps: __has_include is replaced in the text, defined in the token list, and
  // the rest is queued in lx.pending, where RcParseExpr reads it like ordinary source.
  const std::string path = from.path;
  // __has_include("file") and __has_include(<file>) become 1 or 0 first.
  std::string text = cond;
  // Done on the text because <dir/file.h> would be split into operators and names as tokens. Each
  // round removes one use, so the loop ends. The spaces around 1 or 0 keep the digit from joining
  // its neighbours.
  for (size_t at; (at = text.find("__has_include")) != std::string::npos;) {
    size_t p = at + 13;
    while (p < text.size() && IsSpace(text[p])) p++;
    if (p >= text.size() || text[p] != '(') RcFail(path, line, "bad use of __has_include");
    p++;
    while (p < text.size() && IsSpace(text[p])) p++;
    char open = p < text.size() ? text[p] : 0;
    char close = open == '"' ? '"' : open == '<' ? '>' : 0;
    size_t end = close ? text.find(close, p + 1) : std::string::npos;
    if (end == std::string::npos) RcFail(path, line, "bad use of __has_include");
    std::string file = text.substr(p + 1, end - p - 1);
    size_t q = end + 1;
    while (q < text.size() && IsSpace(text[q])) q++;
    if (q >= text.size() || text[q] != ')') RcFail(path, line, "bad use of __has_include");
    bool found = !RcFindFile(lx, file, open == '"' ? from.dir : "").empty();
    text.replace(at, q + 1 - at, found ? " 1 " : " 0 ");
  }
  std::vector<RcToken> toks;
  std::string why;
  if (!TokenizeLine(from, line, text, toks, why)) RcFail(path, line, why);
  std::vector<RcToken> out;
  // Runs before macros are expanded, since defined(X) needs the name X and not its value.
  // Function-like macros and those marked fBad count as defined too.
  for (size_t i = 0; i < toks.size(); i++) {
    if (toks[i].kind == rtIdent && toks[i].text == "defined") {
      size_t j = i + 1;
      bool paren = j < toks.size() && toks[j].text == "(" && toks[j].kind == rtPunct;
      if (paren) j++;
      if (j >= toks.size() || toks[j].kind != rtIdent) RcFail(path, line, "bad use of defined");
      RcToken n = toks[i];
      n.kind = rtNumber;
      n.value = lx.macros.count(toks[j].text) ? 1 : 0;
      n.text = n.value ? "1" : "0";
      if (paren) {
        j++;
        if (j >= toks.size() || toks[j].text != ")") RcFail(path, line, "bad use of defined");
      }
      out.push_back(n);
      i = j;
      continue;
    }
    out.push_back(toks[i]);
  }
  if (out.empty()) RcFail(path, line, "#if with no expression");
  // Stops the parser at the end of the condition; without it RcPeek would read on into the file.
  // Its text "#if" tells it from the real end of input.
  RcToken sentinel;
  sentinel.kind = rtEnd;
  sentinel.text = "#if";
  sentinel.file = path;
  sentinel.line = line;
  sentinel.fNoExpand = true;
  lx.pending.push_front(sentinel);
  // Each push goes in front of the one before, so the list is walked backwards: for 1 + X, first
  // X, then +, then 1.
  for (size_t i = out.size(); i-- > 0;) lx.pending.push_front(out[i]);
  lx.fInIf = true;
  RcValue v = RcParseExpr(lx);
  RcToken end = RcNext(lx);
  lx.fInIf = false;
  // Whatever is left before the sentinel is an error: in "#if 1 2" the expression ends after 1 and
  // the next token is 2.
  if (end.kind != rtEnd || end.text != "#if") RcFail(path, line, "bad #if expression");
  return v.v != 0;
}

static void Directive(RcLexer& lx) {
  size_t fi = lx.files.size() - 1;
  int line = lx.files[fi].line;
  std::string path = lx.files[fi].path;
  bool header = lx.files[fi].fHeader;
  lx.files[fi].pos++;  // '#'
  std::string text = ReadDirectiveLine(lx.files[fi]);
  size_t p = 0;
  while (p < text.size() && IsSpace(text[p])) p++;
  size_t q = p;
  while (q < text.size() && IsIdentChar(text[q])) q++;
  std::string name = text.substr(p, q - p);
  std::string rest = text.substr(q);
  bool active = Active(lx);

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    // In a skipped region the condition is not read at all, but an entry is still pushed so that
    // the matching #endif has one to pop.
    RcCond c{false, true, false, active, line};
    if (active) {
      bool v;
      if (name == "if") {
        v = EvalCondition(lx, lx.files[fi], line, rest);
      } else {
        std::vector<RcToken> toks;
        std::string why;
        if (!TokenizeLine(lx.files[fi], line, rest, toks, why) || toks.size() != 1 || toks[0].kind != rtIdent)
          RcFail(path, line, "#" + name + " needs one name");
        v = lx.macros.count(toks[0].text) != 0;
        if (name == "ifndef") v = !v;
      }
      c.fActive = v;
      c.fTaken = v;
    }
    lx.conds.push_back(c);
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (lx.conds.size() <= lx.files[fi].condBase) RcFail(path, line, "#" + name + " without #if");
    RcCond& c = lx.conds.back();
    if (name == "endif") {
      lx.conds.pop_back();
      return;
    }
    if (c.fElse) RcFail(path, line, "#" + name + " after #else");
    if (name == "else") {
      c.fActive = c.fParentActive && !c.fTaken;
      c.fTaken = true;
      c.fElse = true;
      return;
    }
    // After one branch was taken, later #elif conditions are not evaluated, so even text that
    // could not be read there does no harm.
    if (c.fTaken || !c.fParentActive) {
      c.fActive = false;
      return;
    }
    bool v = EvalCondition(lx, lx.files[fi], line, rest);
    lx.conds.back().fActive = v;
    lx.conds.back().fTaken = v;
    return;
  }
  // Conditionals are handled above this line because nesting has to be tracked in skipped text
  // too. The directives below act only in active text.
  if (!active) return;

  if (name.empty()) {
    if (p < text.size()) RcFail(path, line, "bad directive");
    return;
  }
  if (name == "define") {
    size_t a = 0;
    while (a < rest.size() && IsSpace(rest[a])) a++;
    size_t b = a;
    while (b < rest.size() && IsIdentChar(rest[b])) b++;
    if (a == b || !IsIdentStart(rest[a])) RcFail(path, line, "#define needs a name");
    RcMacro m;
    std::string mname = rest.substr(a, b - a);
    // Only a parenthesis right after the name makes a function-like macro; "#define A (1)" has the
    // body (1). The body of a function-like macro is not kept, and RcNext leaves its name
    // unexpanded.
    if (b < rest.size() && rest[b] == '(') {
      m.fFunction = true;
    } else {
      std::string why;
      if (!TokenizeLine(lx.files[fi], line, rest.substr(b), m.body, why)) {
        // In a resource script a body that cannot be read fails at once. A header may define such
        // things for code, for example a body with #, so there the failure waits until RcNext
        // meets the name in use.
        if (!header) RcFail(path, line, why);
        m.fBad = true;
        m.body.clear();
      }
    }
    lx.macros[mname] = m;
    return;
  }
  if (name == "undef") {
    std::vector<RcToken> toks;
    std::string why;
    if (!TokenizeLine(lx.files[fi], line, rest, toks, why) || toks.size() != 1 || toks[0].kind != rtIdent)
      RcFail(path, line, "#undef needs one name");
    lx.macros.erase(toks[0].text);
    return;
  }
  if (name == "include") {
    size_t a = 0;
    while (a < rest.size() && IsSpace(rest[a])) a++;
    char open = a < rest.size() ? rest[a] : 0;
    char close = open == '"' ? '"' : open == '<' ? '>' : 0;
    size_t b = close ? rest.find(close, a + 1) : std::string::npos;
    if (!close || b == std::string::npos) RcFail(path, line, "#include needs a file name in quotes or <>");
    std::string file = rest.substr(a + 1, b - a - 1);
    std::replace(file.begin(), file.end(), '\\', '/');
    std::string found = RcFindFile(lx, file, open == '"' ? lx.files[fi].dir : "");
    // A header shared with C++ may include system headers (<cstdint>...); they hold nothing a
    // resource needs, so a <...> include that is not found in a header is passed over.
    if (found.empty() && header && open == '<') return;
    std::string content;
    if (found.empty() || !RcReadFile(found, content))
      RcFail(path, line, "cannot open include file '" + file + "'");
    // The new file goes on top of the stack and is read next. The includer's position is already
    // past this line, so reading resumes there once the new file is popped.
    RcLexPushFile(lx, found, content);
    return;
  }
  if (name == "pragma" || name == "line" || name == "ident") return;
  if (name == "error") RcFail(path, line, "#error" + rest);
  if (header) return;
  RcFail(path, line, "unknown directive #" + name);
}

// Carries the position of the last token read from a file, so that a message such as "missing END"
// points near the place. It can be asked for repeatedly.
static RcToken EndToken(const RcLexer& lx) {
  RcToken t;
  t.kind = rtEnd;
  t.file = lx.lastFile;
  t.line = lx.lastLine;
  t.fNoExpand = true;
  return t;
}

// The next token from the files, directives done.
static RcToken LexRaw(RcLexer& lx) {
  for (;;) {
    if (lx.files.empty()) return EndToken(lx);
    RcSource& f = lx.files.back();
    if (f.pos >= f.text.size()) {
      // Checked before the file is popped, while its condBase is at hand. The message names the
      // line of the open #if.
      if (lx.conds.size() > f.condBase) RcFail(f.path, lx.conds.back().line, "#if without #endif");
      lx.files.pop_back();
      continue;
    }
    char c = f.text[f.pos];
    if (c == '\n') {
      f.pos++;
      f.line++;
      f.fLineStart = true;
      continue;
    }
    if (IsSpace(c)) {
      f.pos++;
      continue;
    }
    if (c == '/' && SkipComment(f)) continue;
    // Spaces and comments leave fLineStart set, so a directive may follow them on its line; a
    // token clears it.
    if (f.fLineStart && c == '#') {
      Directive(lx);
      continue;
    }
    if (!Active(lx) || f.fHeader) {
      SkipLine(f);
      continue;
    }
    f.fLineStart = false;
    RcToken t;
    std::string why = ScanToken(f, t);
    if (!why.empty()) RcFail(f.path, f.line, why);
    lx.lastFile = t.file;
    lx.lastLine = t.line;
    return t;
  }
}

// Takes queued tokens before file text. A macro name is replaced by queueing its body and looping,
// so the body's own names are expanded in turn. Files, and thus directives, are read only when the
// queue is empty.
RcToken RcNext(RcLexer& lx) {
  for (;;) {
    RcToken t;
    if (!lx.pending.empty()) {
      t = lx.pending.front();
      lx.pending.pop_front();
    } else {
      t = LexRaw(lx);
    }
    if (t.kind == rtIdent && !t.fNoExpand) {
      // hide lists the names whose expansion led to this token, which ends loops. With A defined
      // as B and B as A, A gives B, B gives an A that hides both, and that A is returned as a
      // plain name.
      auto it = lx.macros.find(t.text);
      if (it != lx.macros.end() && !it->second.fFunction &&
          std::find(t.hide.begin(), t.hide.end(), t.text) == t.hide.end()) {
        if (it->second.fBad) RcFailAt(t, "the #define of '" + t.text + "' cannot be used here");
        if (t.hide.size() > 64) RcFailAt(t, "macro expansion too deep");
        const std::vector<RcToken>& body = it->second.body;
        for (size_t i = body.size(); i-- > 0;) {
          RcToken b = body[i];
          // Body tokens take the place of use, so errors point at the statement and not at the
          // #define.
          b.file = t.file;
          b.line = t.line;
          b.rawPos = -1;
          b.hide = t.hide;
          b.hide.push_back(t.text);
          b.fNoExpand = false;
          lx.pending.push_front(b);
        }
        continue;
      }
    }
    // Marks the token as finished. RcPeek can put it back without a second expansion and knows
    // from the flag that it may be shown as it is.
    t.fNoExpand = true;
    return t;
  }
}

// The reference points into the queue and ends with the RcNext that takes the token, so callers
// copy what they need afterwards. A queued token that is not finished goes through RcNext first.
const RcToken& RcPeek(RcLexer& lx) {
  if (lx.pending.empty() || !lx.pending.front().fNoExpand) {
    RcToken t = RcNext(lx);
    lx.pending.push_front(t);
  }
  return lx.pending.front();
}

// File names get no escape decoding, so the \b in res\bmp stays part of the path. A run of
// backslashes becomes one slash: res\\a.bmp and res\a.bmp both give res/a.bmp.
static std::string FileNameOf(std::string name) {
  std::string out;
  for (size_t i = 0; i < name.size(); i++) {
    if (name[i] == '\\') {
      while (i + 1 < name.size() && name[i + 1] == '\\') i++;
      out += '/';
    } else if (name[i] == '"' && i + 1 < name.size() && name[i + 1] == '"') {
      out += '"';
      i++;
    } else {
      out += name[i];
    }
  }
  return out;
}

// An unquoted name such as res/a-b.bmp would be several tokens, so it is reread from the raw text
// up to the next space. This works only if the peeked token is alone in the queue and came
// straight from the file on top. A token from a macro body has no offset and serves only when it
// is a string.
std::string RcTakeFileName(RcLexer& lx) {
  const RcToken& t = RcPeek(lx);
  if (t.kind == rtString) return FileNameOf(RcNext(lx).text);
  if (t.kind != rtEnd && t.rawPos >= 0 && lx.pending.size() == 1 && !lx.files.empty() &&
      lx.files.back().path == t.file) {
    RcSource& f = lx.files.back();
    size_t p = (size_t)t.rawPos;
    size_t q = p;
    while (q < f.text.size() && !IsSpace(f.text[q]) && f.text[q] != '\n') q++;
    // Drops the peeked first piece of the name and moves the file position past the whole name, so
    // that no part of it is read twice.
    lx.pending.clear();
    f.pos = q;
    return FileNameOf(f.text.substr(p, q - p));
  }
  RcFailAt(t, "expected a file name");
}

// Windows-1252 bytes 0x80-0x9F and the characters they stand for; 0 where the code page has none.
static const uint16_t kCp1252High[32] = {
  0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
  0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

static bool ToCp1252(const std::string& in, std::string& out, uint32_t& bad) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    BYTE c = (BYTE)in[i];
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 2; }
    else { cp = c & 0x07; n = 3; }
    // Six bits are added per continuation byte: E2 82 AC gives 2, then 0x82, then 0x20AC, which is
    // the table's first entry and becomes byte 0x80.
    for (int k = 1; k <= n && i + k < in.size(); k++) cp = (cp << 6) | ((BYTE)in[i + k] & 0x3F);
    i += n + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += (char)cp;
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; k++)
      if (kCp1252High[k] == cp) found = k;
    // Code points whose slot in the table is empty keep their value: U+0081 becomes byte 0x81.
    // U+0080 has a filled slot and is reported as bad.
    if (found < 0 && cp >= 0x80 && cp <= 0x9F && kCp1252High[cp - 0x80] == 0) found = (int)cp - 0x80;
    if (found < 0) {
      bad = cp;
      return false;
    }
    out += (char)(0x80 + found);
  }
  return true;
}

std::string RcStringValue(const RcToken& t) {
  std::string raw = t.text;
  // Conversion comes before the escapes, so \x93 gives that very byte and is not taken as part of
  // a UTF-8 character.
  if (t.fUtf8) {
    std::string conv;
    uint32_t bad = 0;
    if (!ToCp1252(raw, conv, bad)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "character U+%04X is not in Windows-1252", bad);
      RcFailAt(t, buf);
    }
    raw = conv;
  }
  std::string out;
  for (size_t i = 0; i < raw.size(); i++) {
    char c = raw[i];
    if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
      out += '"';
      i++;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= raw.size()) RcFailAt(t, "bad escape at the end of a string");
    char e = raw[i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\b'; break;  // right-aligns the rest of a menu item, as \b does
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': case '"': case '\'': case '?': out += e; break;
      case 'x': case 'X': {
        int v = 0, n = 0;
        // Takes at most two digits: \x414 is the letter A followed by the character 4.
        while (n < 2 && i + 1 < raw.size() && std::isxdigit((unsigned char)raw[i + 1])) {
          char h = raw[++i];
          v = v * 16 + (std::isdigit((unsigned char)h) ? h - '0' : std::toupper((unsigned char)h) - 'A' + 10);
          n++;
        }
        if (!n) RcFailAt(t, "\\x needs hex digits");
        out += (char)v;
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Takes up to three octal digits: \101 gives 1, 8, then 65. The largest value that fits
          // is \377; \400 would be 256 and fails.
          int v = e - '0', n = 1;
          while (n < 3 && i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7') {
            v = v * 8 + (raw[++i] - '0');
            n++;
          }
          if (v > 255) RcFailAt(t, "octal escape out of range");
          out += (char)v;
          break;
        }
        RcFailAt(t, std::string("unknown escape sequence \\") + e);
    }
  }
  return out;
}
