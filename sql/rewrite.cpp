// The rewrite of a statement's text before it goes to the client (see sqlrt.h).
#include <cctype>
#include <cstring>
#include <string>

#include "sql/sqlrt.h"

namespace {

const char kFirstSkip[] = "\t\n\v\f\r ";
const char kStop[] = " ,\n\r\t)'";
const size_t kTokenMax = 200;

bool In(char c, const char* set) { return c && strchr(set, c); }

// The token at *at after the skip set, up to the stop set (at most kTokenMax characters); *at
// moves behind it. Empty when no token follows.
std::string Token(const std::string& s, size_t* at, const char* skip, size_t* start = nullptr) {
  size_t i = *at;
  while (i < s.size() && In(s[i], skip)) i++;
  size_t b = i;
  while (i < s.size() && !In(s[i], kStop) && i - b < kTokenMax) i++;
  if (start) *start = b;
  if (i == b) return {};
  *at = i;
  return s.substr(b, i - b);
}

// Whether position i lies inside a single-quoted literal: the quotes before it are counted.
std::vector<bool> QuotedMap(const std::string& s) {
  std::vector<bool> q(s.size());
  bool in = false;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\'') {
      q[i] = true;
      in = !in;
    } else {
      q[i] = in;
    }
  }
  return q;
}

// The separator before "into" (any case) that is followed by a blank, tab or line feed, outside
// literals; npos when there is none.
size_t FindInto(const std::string& s, char separator) {
  std::vector<bool> quoted = QuotedMap(s);
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != separator || quoted[i]) continue;
    if (s.size() - i - 1 < 5) break;
    if (strncasecmp(s.c_str() + i + 1, "into", 4) == 0 && In(s[i + 5], " \t\n")) return i;
  }
  return std::string::npos;
}

std::string WithoutColon(const std::string& t) { return !t.empty() && t[0] == ':' ? t.substr(1) : t; }

}  // namespace

BOOL SqlIsSelectOrCatalog(const char* text) {
  const char* p = text;
  while (*p && In(*p, kFirstSkip)) p++;
  for (const char* word : {"SELECT", "CATALOG"}) {
    size_t n = strlen(word);
    if (strncasecmp(p, word, n) == 0 && (!p[n] || (!isalnum((unsigned char)p[n]) && p[n] != '_'))) return TRUE;
  }
  return FALSE;
}

BOOL SqlRewriteStatement(const char* text, SqlRewritten* out, UINT* error) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\r') c = ' ';
  out->into.clear();
  out->binds.clear();
  *error = 0;
  auto tooLong = [&](const std::string& name) {
    if (name.size() <= SQL_NAME_MAX) return false;
    *error = 3111;
    return true;
  };

  if (SqlIsSelectOrCatalog(s.c_str())) {
    size_t at = std::string::npos;
    for (char separator : {' ', '\t', '\n'})
      if ((at = FindInto(s, separator)) != std::string::npos) break;
    if (at != std::string::npos) {
      // The names: the first after any blanks; each further one after a comma, or written with
      // its colon (a following keyword such as FROM or WHERE ends the list).
      size_t pos = at + 5, end = pos;
      std::string name = Token(s, &pos, kFirstSkip);
      while (!name.empty()) {
        std::string bare = WithoutColon(name);
        if (tooLong(bare)) return FALSE;
        out->into.push_back(bare);
        if (out->into.size() > SQL_MAX_ENTRIES) return *error = 3019, FALSE;
        end = pos;
        size_t i = pos;
        while (i < s.size() && In(s[i], " \n\r\t")) i++;
        bool comma = i < s.size() && s[i] == ',';
        if (comma) i++;
        size_t start = 0, probe = i;
        std::string next = Token(s, &probe, " ,\n\r\t", &start);
        if (next.empty() || (!comma && next[0] != ':')) break;
        pos = probe;
        name = next;
      }
      for (size_t i = at; i < end; i++) s[i] = ' ';
    }
  }

  std::vector<bool> quoted = QuotedMap(s);
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != ':' || quoted[i]) continue;
    if (i + 1 < s.size() && isdigit((unsigned char)s[i + 1])) continue;
    size_t pos = i + 1;
    std::string name = Token(s, &pos, kFirstSkip);
    if (name.empty()) continue;
    if (tooLong(name)) return FALSE;
    out->binds.push_back(name);
    if (out->binds.size() > SQL_MAX_ENTRIES) return *error = 3019, FALSE;
    std::string number = std::to_string(out->binds.size());
    size_t room = pos - (i + 1);
    std::string fill = number + std::string(room > number.size() ? room - number.size() : 0, ' ');
    s.replace(i + 1, room, fill);
    quoted.insert(quoted.begin() + (long)(i + 1), fill.size() - room, false);
    i += fill.size();
  }
  out->text = s;
  return TRUE;
}

BOOL SqlReadNameLists(const char* bindList, const char* intoList, BOOL wantInto, SqlRewritten* out, UINT* error) {
  SqlRewritten binds, into;
  if (!SqlRewriteStatement(bindList, &binds, error)) return FALSE;
  if (wantInto) {
    // The INTO list read as the clause of a query, with the same rules.
    std::string query = std::string("SELECT 0 INTO ") + (intoList ? intoList : "");
    if (!SqlRewriteStatement(query.c_str(), &into, error)) return FALSE;
  }
  out->text.clear();
  out->binds = binds.binds;
  out->into = into.into;
  return TRUE;
}
