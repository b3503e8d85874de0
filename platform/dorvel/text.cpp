// Statement text at the client's edge: Windows-1252 <-> UTF-8 (through the kernel's converters),
// the translation of the placeholders :1 .. :n into each back end's form outside literals,
// quoted names and comments, the command type of a statement from its first word, and error
// positions mapped back from the translated text to the caller's. Called by client.cpp, values.cpp and the back ends.
#include "platform/dorvel/internal.h"
#include "platform/win/kernel/kernel.h"

#include <algorithm>
#include <cctype>

std::string DorToUtf8(const char* text, size_t length) { return KrnAnsiToUtf8(text, length); }

std::string DorFromUtf8(const char* text, size_t length) { return KrnUtf8ToAnsi(text, length); }

// Number of UTF-8 bytes for one Windows-1252 character. The letter é takes 2, and the euro sign,
// byte 0x80 but U+20AC, takes 3.
static size_t Utf8Length(BYTE b) {
  DWORD cp = KrnAnsiToUnicode(b);
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

static bool IsIdent(int c) { return isalnum(c) || c == '_' || c >= 0x80; }

// Walks the text once and steps over the places where a colon is no placeholder. Only the colon
// itself is replaced, :12 becoming $12 or ?12, so each character keeps its index and error
// positions still fit the caller's text.
BOOL DorTranslate(const std::string& original, int backend, std::string* sql,
                  std::vector<uint32_t>* charStart, int* paramCount, DorError* e) {
  std::string t = original;
  size_t n = t.size();
  int maxParam = 0;
  size_t i = 0;
  while (i < n) {
    char c = t[i];
    if (c == '\'') {
      // In PostgreSQL a backslash escapes a quote only in an E'...' string. The character before
      // the E is checked as well: in LIKE'a' the E ends a word and starts no such string.
      bool backslash = i > 0 && (t[i - 1] == 'E' || t[i - 1] == 'e') &&
                       (i == 1 || !IsIdent((BYTE)t[i - 2])) && backend == dorBackPostgres;
      i++;
      while (i < n) {
        if (backslash && t[i] == '\\' && i + 1 < n) { i += 2; continue; }
        if (t[i] == '\'') {
          if (i + 1 < n && t[i + 1] == '\'') { i += 2; continue; }
          break;
        }
        i++;
      }
      i++;
    } else if (c == '"' || (backend == dorBackSqlite && (c == '`' || c == '['))) {
      char close = c == '[' ? ']' : c;
      i++;
      while (i < n) {
        if (t[i] == close) {
          // A doubled quote stands for one quote inside the name, but a name in square brackets
          // ends at the first closing bracket.
          if (close != ']' && i + 1 < n && t[i + 1] == close) { i += 2; continue; }
          break;
        }
        i++;
      }
      i++;
    } else if (c == '-' && i + 1 < n && t[i + 1] == '-') {
      while (i < n && t[i] != '\n') i++;
    } else if (c == '/' && i + 1 < n && t[i + 1] == '*') {
      size_t end = t.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '$' && backend == dorBackPostgres && (i == 0 || !IsIdent((BYTE)t[i - 1]))) {
      // a dollar-quoted string: $tag$ ... $tag$ (a $ followed by a digit is a parameter)
      size_t j = i + 1;
      while (j < n && (isalpha((BYTE)t[j]) || t[j] == '_')) j++;
      if (j < n && t[j] == '$' && !(i + 1 < n && isdigit((BYTE)t[i + 1]))) {
        // The tag includes both dollar signs, such as $fn$ or just $$, and the string ends where
        // the same tag comes again. Without a second one the rest of the text belongs to it.
        std::string tag = t.substr(i, j - i + 1);
        size_t end = t.find(tag, j + 1);
        i = end == std::string::npos ? n : end + tag.size();
      } else {
        i++;
      }
    } else if (c == ':') {
      if (i + 1 < n && t[i + 1] == ':') { i += 2; continue; }   // a cast
      size_t j = i + 1;
      long num = 0;
      while (j < n && isdigit((BYTE)t[j]) && num < 100000) num = num * 10 + (t[j++] - '0');
      if (j > i + 1) {
        // The digit loop stops once the number reaches 100000, so a long row of digits cannot
        // overflow and is refused here. A colon without digits is left as it is.
        if (num < 1 || num > 255) {
          DorFail(e, dorErrTooManyBinds, (int)i);
          return FALSE;
        }
        t[i] = backend == dorBackPostgres ? '$' : '?';
        // This is the highest number, not how many placeholders there are: :1, :1 and :3 give 3.
        maxParam = std::max(maxParam, (int)num);
      }
      i = j;
    } else {
      i++;
    }
  }
  *sql = KrnAnsiToUtf8(t.data(), n);
  // Holds the UTF-8 offset at which each original character starts, plus the total length at the
  // end. For "é:1" it is 0, 2, 3, 4.
  charStart->assign(n + 1, 0);
  size_t at = 0;
  for (size_t k = 0; k < n; k++) {
    (*charStart)[k] = (uint32_t)at;
    at += Utf8Length((BYTE)t[k]);
  }
  (*charStart)[n] = (uint32_t)at;
  *paramCount = maxParam;
  return TRUE;
}

int DorPositionFromUtf8Offset(const DorCursor* k, size_t byteOffset) {
  const std::vector<uint32_t>& cs = k->charStart;
  if (cs.empty()) return 0;
  // Finds the last character that starts at or before the offset. With 0, 2, 3, 4 an offset of 2
  // gives character 1, and an offset of 1, inside the é, gives 0.
  auto it = std::upper_bound(cs.begin(), cs.end(), (uint32_t)byteOffset);
  int pos = (int)(it - cs.begin()) - 1;
  return pos < 0 ? 0 : pos;
}

// The first word of a statement, past blanks, comments and opening parentheses, in capitals.
static std::string FirstWords(const std::string& t, int words) {
  size_t i = 0, n = t.size();
  std::string out;
  for (int w = 0; w < words; w++) {
    // Repeats until neither blanks, parentheses nor a comment follow, since these may come in
    // turn.
    for (;;) {
      while (i < n && (isspace((BYTE)t[i]) || t[i] == '(')) i++;
      if (i + 1 < n && t[i] == '-' && t[i + 1] == '-') {
        while (i < n && t[i] != '\n') i++;
      } else if (i + 1 < n && t[i] == '/' && t[i + 1] == '*') {
        size_t end = t.find("*/", i + 2);
        i = end == std::string::npos ? n : end + 2;
      } else {
        break;
      }
    }
    // The blank is added even when no second word follows, so "COMMIT" comes back with a blank at
    // its end. DorClassify cuts the first word at that blank.
    if (w) out.push_back(' ');
    while (i < n && isalpha((BYTE)t[i])) out.push_back((char)toupper((BYTE)t[i++]));
  }
  return out;
}

BYTE DorClassify(const std::string& text) {
  struct Word { const char* word; BYTE type; };
  static const Word kWords[] = {
      {"SELECT", dorCmdSelect}, {"WITH", dorCmdSelect}, {"VALUES", dorCmdSelect},
      {"INSERT", dorCmdInsert}, {"UPDATE", dorCmdUpdate}, {"DELETE", dorCmdDelete},
      {"CREATE", dorCmdCreate}, {"DROP", dorCmdDrop},     {"ALTER", dorCmdAlter},
      {"COMMIT", dorCmdCommit}, {"END", dorCmdCommit},   {"ROLLBACK", dorCmdRollback},
  };
  // The second word serves only to tell ROLLBACK TO from a plain ROLLBACK.
  std::string two = FirstWords(text, 2);
  std::string first = two.substr(0, two.find(' '));
  if (two == "ROLLBACK TO") return dorCmdOther;     // to a savepoint: the transaction goes on
  for (const Word& w : kWords)
    if (first == w.word) return w.type;
  return dorCmdOther;
}

// DorResolve makes a file name in the data directory from such a name. Refusing slashes keeps the
// name from leading into another directory, and a first dot is refused too.
bool DorIsNameOk(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!(isalnum((BYTE)c) || c == '_' || c == '-' || c == '.' || c == '$' || c == '#'))
      return false;
  return true;
}
