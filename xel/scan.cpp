// The formula scanner: cuts a formula text into tokens by longest match, with the rejection
// rules of the lexical language (two-word names only when a function variable has that name,
// date literals only when they read as dates while validation is on). Owns the date-part
// keywords, XELINPUTNAMEISKEYWORD and the keyword-name rewriting of old blocks. The parser
// (parse.cpp) and the rename of items (context.cpp) call it.
#include "xel/xelint.h"

#include <algorithm>
#include <cstring>

namespace {
enum { kTokenMax = 2048 };

bool IsLetter(unsigned char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool IsNameStart(unsigned char ch) {
  return IsLetter(ch) || ch == '_' || ch == '@' || ch == '#' || ch == '$' || ch >= 0x81;
}
bool IsNameChar(unsigned char ch) { return IsNameStart(ch) || IsDigit(ch); }
// The characters a name may hold once the pattern has matched (the system's alphabet).
bool NameCharOk(unsigned char ch) {
  return IsCharAlpha((char)ch) || IsDigit(ch) || ch == '@' || ch == '#' || ch == '$' ||
         ch == '_' || ch == '.';
}

struct Cursor {
  const char* t;
  int len;
  unsigned char at(int i) const { return i < len ? (unsigned char)t[i] : 0; }
  int Digits(int i) const {
    int j = i;
    while (IsDigit(at(j))) j++;
    return j > i ? j : -1;
  }
  int Letters(int i) const {
    int j = i;
    while (IsLetter(at(j))) j++;
    return j > i ? j : -1;
  }
  int Blanks(int i) const {
    int j = i;
    while (at(j) == ' ') j++;
    return j;
  }
};

bool OneOf(unsigned char ch, const char* set) { return ch && strchr(set, ch) != nullptr; }

// The end of a name pattern (first character, then name characters and single dots followed
// by a name character), or -1.
int NameEnd(const Cursor& c, int i) {
  if (!IsNameStart(c.at(i))) return -1;
  int j = i + 1;
  for (;;) {
    if (IsNameChar(c.at(j))) j++;
    else if (c.at(j) == '.' && IsNameChar(c.at(j + 1))) j += 2;
    else break;
  }
  return j;
}

// Number literal: digits [. digits] | . digits | digits . digits E sign digits.
int NumeralEnd(const Cursor& c, int i) {
  int j;
  if (IsDigit(c.at(i))) {
    j = c.Digits(i);
    if (c.at(j) == '.') {
      int f = j + 1;
      int k = c.Digits(f);
      if (k > 0) {
        j = k;
        if ((c.at(j) == 'E' || c.at(j) == 'e') && (c.at(j + 1) == '+' || c.at(j + 1) == '-')) {
          int e = c.Digits(j + 2);
          if (e > 0) j = e;
        }
      } else {
        j = f;
      }
    }
    return j;
  }
  if (c.at(i) == '.' && IsDigit(c.at(i + 1))) return c.Digits(i + 1);
  return -1;
}

void AddTime(const Cursor& c, int e, std::vector<int>* ends) {
  // the time part: blanks or one separator, digits, then up to three . or : groups
  int k = -1;
  if (OneOf(c.at(e), "/-.:")) k = c.Digits(e + 1);
  else if (c.at(e) == ' ') k = c.Digits(c.Blanks(e));
  if (k < 0) return;
  ends->push_back(k);
  for (int g = 0; g < 3; g++) {
    if (!OneOf(c.at(k), ".:")) break;
    int n = c.Digits(k + 1);
    if (n < 0) break;
    k = n;
    ends->push_back(k);
  }
}

// A two-letter word (AM, PM, st, nd) after digits or blanks ends a literal when "/", "-", ","
// or a blank follows it; the following character stays outside.
void AddSuffix(const Cursor& c, int e, std::vector<int>* ends) {
  int w = c.Blanks(e);
  if (IsLetter(c.at(w)) && IsLetter(c.at(w + 1)) && !IsLetter(c.at(w + 2))) {
    unsigned char f = c.at(w + 2);
    if (f == 0 || OneOf(f, "/-, ")) ends->push_back(w + 2);
  }
}

// Every end of a date or time literal that starts at i (digits first).
std::vector<int> DateEnds(const Cursor& c, int i) {
  std::vector<int> base, ends;
  int d1 = c.Digits(i);
  if (d1 < 0) return ends;
  // digits sep digits-or-word sep digits
  if (OneOf(c.at(d1), "/-")) {
    int m = c.Digits(d1 + 1);
    if (m < 0) m = c.Letters(d1 + 1);
    if (m > 0 && OneOf(c.at(m), "/-.:")) {
      int y = c.Digits(m + 1);
      if (y > 0) base.push_back(y);
    }
  }
  // digits : digits, or digits and two or more . : groups
  if (c.at(d1) == ':') {
    int k = c.Digits(d1 + 1);
    if (k > 0) base.push_back(k);
  }
  {
    int k = d1, groups = 0;
    while (OneOf(c.at(k), ".:")) {
      int n = c.Digits(k + 1);
      if (n < 0) break;
      k = n;
      if (++groups >= 2) base.push_back(k);
    }
  }
  // digits . word sep digits
  if (OneOf(c.at(d1), ".:")) {
    int w = c.Letters(d1 + 1);
    if (w > 0 && OneOf(c.at(w), "/-.:")) {
      int y = c.Digits(w + 1);
      if (y > 0) base.push_back(y);
    }
  }
  // digits blanks word(2+) [,] blanks digits
  {
    int b = c.Blanks(d1);
    int w = b > d1 ? c.Letters(b) : -1;
    if (w > 0 && w - b >= 2) {
      int k = w;
      if (c.at(k) == ',') k++;
      int b2 = c.Blanks(k);
      if (b2 > k || k > w) {
        int y = c.Digits(b2);
        if (y > 0) base.push_back(y);
      }
    }
  }
  for (int e : base) {
    ends.push_back(e);
    std::vector<int> timed;
    AddTime(c, e, &timed);
    for (int t : timed) ends.push_back(t);
  }
  std::vector<int> all = ends;
  for (int e : all) AddSuffix(c, e, &ends);
  AddSuffix(c, d1, &ends);
  std::sort(ends.begin(), ends.end(), std::greater<int>());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  return ends;
}

// The longest string literal at i (a quote), or -1 when it is not closed.
int StringEnd(const Cursor& c, int i, bool* escaped) {
  std::vector<char> in(c.len + 2, 0);
  in[i + 1] = 1;
  int best = -1;
  for (int k = i + 1; k < c.len; k++) {
    if (!in[k]) continue;
    unsigned char ch = c.at(k);
    if (ch == '\'') {
      best = k + 1;
      if (c.at(k + 1) == '\'') in[k + 2] = 1;
    } else if (ch == '\\') {
      in[k + 1] = 1;
      if (c.at(k + 1) == '\'') in[k + 2] = 1;
    } else {
      in[k + 1] = 1;
    }
  }
  if (best > 0) {
    std::string body(c.t + i + 1, best - i - 2);
    *escaped = body.find("''") != std::string::npos || body.find("\\'") != std::string::npos;
  }
  return best;
}

struct Keyword {
  const char* word;
  int unit;
};
const Keyword kDateParts[] = {{"DAY", 1},   {"MONTH", 2},   {"YEAR", 4},
                              {"HOUR", 8}, {"MINUTE", 16}, {"SECOND", 32}};

bool EqualsNoCase(const char* a, int len, const char* word) {
  return (int)strlen(word) == len && strncasecmp(a, word, len) == 0;
}

void Set(XelToken* t, int code, int start, int length) {
  t->code = code;
  t->start = start;
  t->length = length;
}
}  // namespace

int XelDatePartUnit(const char* word, int len) {
  if (len <= 0 || len > 16) return 0;
  char buf[17];
  for (int i = 0; i < len; i++) buf[i] = AnsiUpperChar(word[i]);
  if (buf[len - 1] == 'S') len--;
  buf[len] = 0;
  for (const Keyword& k : kDateParts)
    if (strcmp(buf, k.word) == 0) return k.unit;
  return 0;
}

void XelScanReset(XelScanner* s, XelContext* c, const char* text, bool nameCheck) {
  s->ctx = c;
  s->text = text ? text : "";
  s->len = (int)strlen(s->text);
  s->pos = 0;
  s->nameCheck = nameCheck;
  s->badDate = -1;
  s->badDateLength = 0;
  s->overflow = false;
}

void XelScan(XelScanner* s, XelToken* t) {
  *t = XelToken();
  if (s->overflow) {
    Set(t, tkEnd, s->len, 0);
    return;
  }
  Cursor c{s->text, s->len};
  int p = s->pos;
  while (p < s->len && (c.at(p) == ' ' || c.at(p) == '\t' || c.at(p) == '\n')) p++;
  if (p >= s->len) {
    s->pos = p;
    Set(t, tkEnd, s->len, 0);
    return;
  }
  WORD flags = s->ctx ? s->ctx->flags : 0;
  unsigned char ch = c.at(p);
  int end = -1;

  if (IsDigit(ch) || (ch == '.' && IsDigit(c.at(p + 1)))) {
    int numEnd = NumeralEnd(c, p);
    if (IsDigit(ch)) {
      for (int e : DateEnds(c, p)) {
        if (e <= numEnd) break;
        std::string text(s->text + p, e - p);
        if (!(flags & XEL_RANGES)) {
          Set(t, tkDate, p, e - p);
          t->text = text;
          s->pos = e;
          return;
        }
        NUMBER d;
        if (XelDateFromText(text.c_str(), d)) {
          Set(t, tkDate, p, e - p);
          t->text = text;
          s->pos = e;
          return;
        }
        if (s->badDate < 0) {
          s->badDate = p;
          s->badDateLength = e - p;
        }
      }
    }
    end = numEnd;
    if (end - p > kTokenMax) goto overflow;
    Set(t, tkNumeral, p, end - p);
    if (!NumFromTextN(t->num, s->text + p, end - p)) NumSetZero(t->num);
    s->pos = end;
    return;
  }

  if (IsNameStart(ch)) {
    int nameEnd = NameEnd(c, p);
    if (nameEnd - p > kTokenMax) goto overflow;
    int letters = c.Letters(p);
    // function: name, blanks, "("
    int b = c.Blanks(nameEnd);
    bool func = c.at(b) == '(';
    // two words separated by one blank, when a function variable has that name
    if (!func && !s->nameCheck && letters == nameEnd && c.at(letters) == ' ' &&
        IsLetter(c.at(letters + 1)) && s->ctx) {
      int w2 = c.Letters(letters + 1);
      std::string two(s->text + p, w2 - p);
      if (XelFindVariable(s->ctx, two.c_str())) {
        Set(t, tkName, p, w2 - p);
        t->text = two;
        s->pos = w2;
        return;
      }
    }
    // "@NOW" or "@PI" exactly
    if (ch == '@' && (EqualsNoCase(s->text + p, nameEnd - p, "@NOW") ||
                      EqualsNoCase(s->text + p, nameEnd - p, "@PI")) && !func) {
      Set(t, tkIdent, p, nameEnd - p);
      t->text.assign(s->text + p, nameEnd - p);
      s->pos = nameEnd;
      return;
    }
    for (int k = p; k < nameEnd; k++)
      if (!NameCharOk(c.at(k))) {
        Set(t, tkBadChar, k, 1);
        s->pos = k + 1;
        return;
      }
    std::string name(s->text + p, nameEnd - p);
    if (func) {
      Set(t, tkFunc, p, nameEnd - p);
      t->text = name;
      s->pos = b + 1;
      return;
    }
    Set(t, tkName, p, nameEnd - p);
    t->text = name;
    s->pos = nameEnd;
    if (letters == nameEnd) {
      if (EqualsNoCase(name.c_str(), (int)name.size(), "AND")) {
        t->code = tkAnd;
      } else if (!(flags & XEL_NO_DATE_MATH) && XelDatePartUnit(name.c_str(), (int)name.size())) {
        t->code = tkDatePart;
        t->unit = XelDatePartUnit(name.c_str(), (int)name.size());
      } else if (flags & XEL_DISTINCT) {
        if (EqualsNoCase(name.c_str(), (int)name.size(), "DISTINCT")) t->code = tkDistinct, t->unit = 1;
        else if (EqualsNoCase(name.c_str(), (int)name.size(), "ALL")) t->code = tkDistinct, t->unit = 2;
      }
      if (t->code != tkName) t->text.clear();
    }
    return;
  }

  if (ch == '\'') {
    bool escaped = false;
    end = StringEnd(c, p, &escaped);
    if (end < 0) {
      Set(t, tkBadChar, p, 1);
      s->pos = p + 1;
      return;
    }
    if (end - p > kTokenMax) goto overflow;
    Set(t, tkString, p, end - p);
    t->text.assign(s->text + p + 1, end - p - 2);
    t->unit = escaped ? 1 : 0;
    s->pos = end;
    return;
  }

  if (ch == '|' && c.at(p + 1) == '|') {
    Set(t, tkConcat, p, 2);
    s->pos = p + 2;
    return;
  }
  s->pos = p + 1;
  if (OneOf(ch, "%()*+,-/<=>{}")) {
    if (ch == '%' && !(flags & XEL_PERCENT)) Set(t, tkBadChar, p, 1);
    else Set(t, ch, p, 1);
    return;
  }
  Set(t, tkBadChar, p, 1);
  return;

overflow:
  s->overflow = true;
  s->overflowStart = p;
  s->overflowLength = kTokenMax + 1;
  Set(t, tkEnd, s->len, 0);
}

extern "C" int XELINPUTNAMEISKEYWORD(char* out, const char* name) {
  if (!out) return 0;
  if (!name || !*name) {
    *out = 0;
    return 0;
  }
  std::string n(name, strnlen(name, XEL_NAME_MAX));
  bool allLetters = std::all_of(n.begin(), n.end(), [](char ch) { return IsLetter(ch); });
  if (allLetters && XelDatePartUnit(n.c_str(), (int)n.size())) {
    out[0] = '_';
    memcpy(out + 1, n.c_str(), n.size() + 1);
    return 1;
  }
  memcpy(out, n.c_str(), n.size() + 1);
  return 0;
}

std::string XelRewriteKeywordNames(const char* text) {
  std::string out;
  const char* delims = " \t\r()*+-/|,";
  const char* p = text;
  while (*p) {
    if (strchr(delims, *p)) {
      out += *p++;
      continue;
    }
    const char* q = p;
    while (*q && !strchr(delims, *q)) q++;
    std::string piece(p, q - p);
    char buf[XEL_NAME_MAX + 2];
    if (piece.size() < 16 && XELINPUTNAMEISKEYWORD(buf, piece.c_str())) out += buf;
    else out += piece;
    p = q;
  }
  return out;
}
