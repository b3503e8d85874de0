// The string built-ins (see strings.h).
#include "builtins/args.h"
#include "builtins/strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "compiler/lexer.h"
#include "outline/segcompress.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/array.h"
#include "runtime/country.h"
#include "runtime/strheap.h"

namespace {

// The largest result a built-in makes: beyond it the result fails as out of room.
constexpr size_t kMaxResult = 0x7FFFFF00u;

// A String argument: its text locked for the call, its reference released at the end.
class Arg {
 public:
  explicit Arg(HSTRING h) : h_(h) {
    LONG size = 0;
    char* p = HSLock(h, &size);
    if (p) {
      locked_ = true;
      text_.assign(p, strnlen(p, size > 0 ? (size_t)size - 1 : 0));
      HSUnlock(h);
      locked_ = false;
    }
  }
  ~Arg() {
    if (h_) HSRelease(h_);
  }
  Arg(const Arg&) = delete;
  Arg& operator=(const Arg&) = delete;
  const std::string& text() const { return text_; }

 private:
  HSTRING h_;
  bool locked_ = false;
  std::string text_;
};

bool DoubleByte() { return LexIsDoubleByte(); }
bool Lead(char c) { return DoubleByte() && LexIsLeadByte((BYTE)c); }

// The bytes of the first chars characters of s (all of it when it has fewer).
size_t CharBytes(const std::string& s, LONG chars) {
  size_t i = 0;
  for (LONG n = 0; n < chars && i < s.size(); n++) i += (Lead(s[i]) && i + 1 < s.size()) ? 2 : 1;
  return i;
}
LONG CharCount(const std::string& s) {
  LONG n = 0;
  for (size_t i = 0; i < s.size(); n++) i += (Lead(s[i]) && i + 1 < s.size()) ? 2 : 1;
  return n;
}

// The null string in the variable (the empty results the Parts name "the null string").
void StoreNull(HSTRING* var) {
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, 0);
}

// ---- the cutting work, shared by the Receive String form and the X form ----------------------

// Each gives the result text, and the count the plain form returns.
struct Cut {
  std::string text;
  LONG count = 0;
  bool null = false;   // the result is the null string
};

Cut Left(const std::string& s, LONG n, bool bytes) {
  if (n < 0) n = 0;
  size_t b = bytes ? std::min((size_t)n, s.size()) : CharBytes(s, n);
  Cut c{s.substr(0, b), 0};
  c.count = bytes ? (LONG)b : CharCount(c.text);
  return c;
}
Cut Right(const std::string& s, LONG n, bool bytes) {
  if (n <= 0 || s.empty()) return {"", 0, true};
  size_t from;
  if (bytes) {
    from = (size_t)n >= s.size() ? 0 : s.size() - (size_t)n;
  } else {
    LONG total = CharCount(s);
    from = n >= total ? 0 : CharBytes(s, total - n);
  }
  Cut c{s.substr(from), 0};
  c.count = bytes ? (LONG)c.text.size() : CharCount(c.text);
  return c;
}
Cut Mid(const std::string& s, LONG start, LONG n, bool bytes) {
  if (start < 0) start = 0;
  if (n < 0) n = 0;
  size_t from = bytes ? (size_t)start : CharBytes(s, start);
  if ((bytes && (size_t)start >= s.size()) || (!bytes && start >= CharCount(s))) return {"", 0, true};
  std::string rest = s.substr(from);
  size_t b = bytes ? std::min((size_t)n, rest.size()) : CharBytes(rest, n);
  Cut c{rest.substr(0, b), 0};
  c.count = bytes ? (LONG)b : CharCount(c.text);
  return c;
}
Cut Replace(const std::string& s, LONG start, LONG n, const std::string& with, bool bytes) {
  if (start < 0) start = 0;
  if (n < 0) n = 0;
  size_t from = bytes ? std::min((size_t)start, s.size()) : CharBytes(s, start);
  std::string rest = s.substr(from);
  size_t cut = bytes ? std::min((size_t)n, rest.size()) : CharBytes(rest, n);
  Cut c{s.substr(0, from) + with + rest.substr(cut), 0};
  c.count = bytes ? (LONG)c.text.size() : CharCount(c.text);
  return c;
}
Cut Repeat(const std::string& s, LONG count) {
  if (count < 0) return {"", 0, true};
  if (!s.empty() && (size_t)count > kMaxResult / s.size()) return {"", -1, false};
  Cut c;
  c.text.reserve(s.size() * (size_t)count);
  for (LONG i = 0; i < count; i++) c.text += s;
  c.count = DoubleByte() ? CharCount(c.text) : (LONG)c.text.size();
  return c;
}

// Upper or lower case byte by byte; the trail byte of a double-byte character is left alone.
Cut Case(const std::string& s, bool upper) {
  Cut c{s, 0};
  for (size_t i = 0; i < c.text.size(); i++) {
    if (Lead(c.text[i])) {
      i++;
      continue;
    }
    unsigned char ch = (unsigned char)c.text[i];
    c.text[i] = (char)(upper ? toupper(ch) : tolower(ch));
  }
  c.count = CharCount(c.text);
  return c;
}
// Proper case: a letter that follows a letter is lower case, every other letter upper case.
Cut Proper(const std::string& s) {
  Cut c{s, 0};
  bool inWord = false;
  for (size_t i = 0; i < c.text.size(); i++) {
    if (Lead(c.text[i])) {
      i++;
      inWord = false;
      continue;
    }
    unsigned char ch = (unsigned char)c.text[i];
    bool letter = isalpha(ch) != 0;
    if (letter) c.text[i] = (char)(inWord ? tolower(ch) : toupper(ch));
    inWord = letter;
  }
  c.count = CharCount(c.text);
  return c;
}
// Trim: the blanks at both ends dropped and each run of blanks inside cut to one space.
Cut Trim(const std::string& s) {
  if (s.empty()) return {"", 0, true};
  Cut c;
  bool blank = false;
  for (char ch : s) {
    if (ch == ' ' || ch == '\t') {
      blank = !c.text.empty();
      continue;
    }
    if (blank) c.text += ' ';
    blank = false;
    c.text += ch;
  }
  c.count = CharCount(c.text);
  return c;
}

// The plain form: the Receive String gets the text and the count comes back; a failure leaves
// the null string and 0.
BYTE* Into(const Cut& c, HSTRING* var, BYTE* r) {
  if (c.null) {
    StoreNull(var);
    return KorNumberResult(r, 0);
  }
  if (c.count < 0 || !KorStoreString(var, c.text)) return KorNumberResult(r, 0);
  return KorNumberResult(r, c.count);
}
// The X form: the new String (the null string on failure).
HSTRING Made(const Cut& c) { return c.null || c.count < 0 ? 0 : KorNewString(c.text); }

// ---- the built-ins ----------------------------------------------------------------------------

BYTE* KorStrLeft(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Left(a.text(), KorLongOf(n), false), out, r);
}
HSTRING KorStrLeftX(HSTRING s, const BYTE* n) { Arg a(s); return Made(Left(a.text(), KorLongOf(n), false)); }
BYTE* KorStrLeftB(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Left(a.text(), KorLongOf(n), true), out, r);
}
BYTE* KorStrRight(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Right(a.text(), KorLongOf(n), false), out, r);
}
HSTRING KorStrRightX(HSTRING s, const BYTE* n) {
  Arg a(s);
  return Made(Right(a.text(), KorLongOf(n), false));
}
BYTE* KorStrRightB(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Right(a.text(), KorLongOf(n), true), out, r);
}
BYTE* KorStrMid(HSTRING s, const BYTE* start, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Mid(a.text(), KorLongOf(start), KorLongOf(n), false), out, r);
}
HSTRING KorStrMidX(HSTRING s, const BYTE* start, const BYTE* n) {
  Arg a(s);
  return Made(Mid(a.text(), KorLongOf(start), KorLongOf(n), false));
}
BYTE* KorStrMidB(HSTRING s, const BYTE* start, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Mid(a.text(), KorLongOf(start), KorLongOf(n), true), out, r);
}
BYTE* KorStrReplace(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with, HSTRING* out, BYTE* r) {
  Arg a(s), w(with);
  return Into(Replace(a.text(), KorLongOf(start), KorLongOf(n), w.text(), false), out, r);
}
HSTRING KorStrReplaceX(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with) {
  Arg a(s), w(with);
  return Made(Replace(a.text(), KorLongOf(start), KorLongOf(n), w.text(), false));
}
BYTE* KorStrReplaceB(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with, HSTRING* out, BYTE* r) {
  Arg a(s), w(with);
  return Into(Replace(a.text(), KorLongOf(start), KorLongOf(n), w.text(), true), out, r);
}
BYTE* KorStrRepeat(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Repeat(a.text(), KorLongOf(n)), out, r);
}
HSTRING KorStrRepeatX(HSTRING s, const BYTE* n) { Arg a(s); return Made(Repeat(a.text(), KorLongOf(n))); }
BYTE* KorStrUpper(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Case(a.text(), true), out, r); }
HSTRING KorStrUpperX(HSTRING s) { Arg a(s); return Made(Case(a.text(), true)); }
BYTE* KorStrLower(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Case(a.text(), false), out, r); }
HSTRING KorStrLowerX(HSTRING s) { Arg a(s); return Made(Case(a.text(), false)); }
BYTE* KorStrProper(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Proper(a.text()), out, r); }
HSTRING KorStrProperX(HSTRING s) { Arg a(s); return Made(Proper(a.text())); }
BYTE* KorStrTrim(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Trim(a.text()), out, r); }
HSTRING KorStrTrimX(HSTRING s) { Arg a(s); return Made(Trim(a.text())); }

BYTE* KorStrLength(HSTRING s, BYTE* r) { Arg a(s); return KorNumberResult(r, CharCount(a.text())); }
BYTE* KorStringLengthB(HSTRING s, BYTE* r) { Arg a(s); return KorNumberResult(r, (LONG)a.text().size()); }
BYTE* KorStrGetBufferLength(HSTRING s, BYTE* r) {
  LONG size = HSLength(s);
  Arg a(s);
  return KorNumberResult(r, size);
}
WORD KorStrSetBufferLength(HSTRING* var, const BYTE* size) {
  LONG want = KorLongOf(size);
  HSTRING copy = want >= 1 && (size_t)want < kMaxResult ? HSCopy(KorVar(var)) : 0;
  if (copy && !HSSetSize(copy, want)) {
    HSRelease(copy);
    copy = 0;
  }
  if (copy) {
    // The last byte of the new size ends the text.
    char* p = HSLock(copy, nullptr);
    if (p) {
      p[want - 1] = 0;
      HSUnlock(copy);
    }
  }
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, copy);
  return copy ? TRUE : FALSE;
}

}  // namespace

// The character position (0-based) of the first occurrence of key in text; -1 when key does not
// occur or is empty.
BYTE* KorStrScan(HSTRING text, HSTRING key, BYTE* r) {
  Arg t(text), k(key);
  if (k.text().empty()) return KorNumberResult(r, -1);
  size_t at = t.text().find(k.text());
  // A match must start on a character, not on the trail byte of one.
  while (at != std::string::npos && CharBytes(t.text(), CharCount(t.text().substr(0, at))) != at)
    at = t.text().find(k.text(), at + 1);
  return KorNumberResult(r, at == std::string::npos ? -1 : CharCount(t.text().substr(0, at)));
}

namespace {

// The first byte's code, removed from the variable's string; -1 for an empty string.
BYTE* KorStrLop(HSTRING* var, BYTE* r) {
  LONG size = 0;
  const char* p = HSLock(KorVar(var), &size);
  if (!p || size < 2 || !p[0]) {
    if (p) HSUnlock(KorVar(var));
    return KorNumberResult(r, -1);
  }
  std::string rest(p + 1, strnlen(p + 1, (size_t)size - 2));
  LONG code = (BYTE)p[0];
  HSUnlock(KorVar(var));
  KorStoreString(var, rest);
  return KorNumberResult(r, code);
}
WORD KorStrFirstC(HSTRING* var, BYTE* code) {
  LONG size = 0;
  const char* p = HSLock(KorVar(var), &size);
  if (!p || size < 2 || !p[0]) {
    if (p) HSUnlock(KorVar(var));
    return FALSE;
  }
  std::string s(p, strnlen(p, (size_t)size - 1));
  HSUnlock(KorVar(var));
  size_t n = Lead(s[0]) && s.size() > 1 ? 2 : 1;
  NumFromLong(code, n == 2 ? (LONG)((BYTE)s[0] * 256 + (BYTE)s[1]) : (LONG)(BYTE)s[0]);
  KorStoreString(var, s.substr(n));
  return TRUE;
}
HSTRING KorNumberToChar(const BYTE* code) {
  std::string s(1, (char)(KorLongOf(code) & 0xFF));
  return KorNewString(s);
}

// ---- full-width and half-width forms ------------------------------------------------------

// The full-width double-byte codes of the characters 0x20-0x7E and of the half-width katakana
// 0xA1-0xDF, in byte order.
constexpr WORD kFullAscii[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x815F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};
constexpr WORD kFullKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383,
    0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367,
    0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F,
    0x8393, 0x814A, 0x814B,
};
constexpr BYTE kVoiced = 0xDE, kSemiVoiced = 0xDF;
constexpr WORD kFullVu = 0x8394;   // the voiced u, which has no code next to its plain form
// Half-width kana that take the voiced mark (ka to to, ha to ho) and the semi-voiced (ha to ho).
bool TakesVoiced(BYTE k) { return (k >= 0xB6 && k <= 0xC4) || (k >= 0xCA && k <= 0xCE); }
bool TakesSemiVoiced(BYTE k) { return k >= 0xCA && k <= 0xCE; }

WORD FullOf(BYTE c) {
  if (c >= 0x20 && c <= 0x7E) return kFullAscii[c - 0x20];
  if (c >= 0xA1 && c <= 0xDF) return kFullKana[c - 0xA1];
  return 0;
}
void PutCode(std::string* out, WORD code) {
  *out += (char)(code >> 8);
  *out += (char)(code & 0xFF);
}

// The full-width form: single-byte characters that have one become their double-byte code, a
// half-width kana and its voiced mark becoming one voiced character; in single-byte mode there
// is no double-byte form and the text stays as it is.
Cut Full(const std::string& s) {
  Cut c;
  for (size_t i = 0; i < s.size(); i++) {
    BYTE ch = (BYTE)s[i];
    if (Lead(s[i]) && i + 1 < s.size()) {
      c.text.append(s, i, 2);
      i++;
      continue;
    }
    WORD code = DoubleByte() ? FullOf(ch) : 0;
    if (!code) {
      c.text += (char)ch;
      continue;
    }
    BYTE next = i + 1 < s.size() ? (BYTE)s[i + 1] : 0;
    if (next == kVoiced && ch == 0xB3) {
      code = kFullVu;
      i++;
    } else if (next == kVoiced && TakesVoiced(ch)) {
      code += 1;
      i++;
    } else if (next == kSemiVoiced && TakesSemiVoiced(ch)) {
      code += 2;
      i++;
    }
    PutCode(&c.text, code);
  }
  c.count = CharCount(c.text);
  return c;
}

// The single-byte form (one or two bytes) of a full-width code; empty when it has none.
std::string HalfOf(WORD code) {
  for (BYTE b = 0x20; b <= 0x7E; b++)
    if (kFullAscii[b - 0x20] == code) return std::string(1, (char)b);
  if (code == kFullVu) return std::string{(char)0xB3, (char)kVoiced};
  for (BYTE k = 0xA1; k <= 0xDF; k++) {
    WORD plain = kFullKana[k - 0xA1];
    if (plain == code) return std::string(1, (char)k);
    if (TakesVoiced(k) && plain + 1 == code) return std::string{(char)k, (char)kVoiced};
    if (TakesSemiVoiced(k) && plain + 2 == code) return std::string{(char)k, (char)kSemiVoiced};
  }
  return "";
}
Cut Half(const std::string& s) {
  Cut c;
  for (size_t i = 0; i < s.size(); i++) {
    if (!(Lead(s[i]) && i + 1 < s.size())) {
      c.text += s[i];
      continue;
    }
    std::string half = HalfOf((WORD)((BYTE)s[i] * 256 + (BYTE)s[i + 1]));
    c.text += half.empty() ? s.substr(i, 2) : half;
    i++;
  }
  c.count = CharCount(c.text);
  return c;
}

BYTE* KorStrFull(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Full(a.text()), out, r); }
BYTE* KorStrHalf(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Half(a.text()), out, r); }

// ---- tokens ----------------------------------------------------------------------------------

// Whether the character at i is one of set's characters (a double-byte character as a whole).
bool InSet(const std::string& s, size_t i, const std::string& set) {
  size_t n = Lead(s[i]) && i + 1 < s.size() ? 2 : 1;
  for (size_t j = 0; j < set.size(); j += Lead(set[j]) && j + 1 < set.size() ? 2 : 1) {
    size_t m = Lead(set[j]) && j + 1 < set.size() ? 2 : 1;
    if (m == n && s.compare(i, n, set, j, m) == 0) return true;
  }
  return false;
}
size_t CharSize(const std::string& s, size_t i) { return Lead(s[i]) && i + 1 < s.size() ? 2 : 1; }

// Splits the text into the String array from element 0: a token runs up to the next character of
// either set; the delimiters around it are skipped, and so is one end delimiter after it (two end
// delimiters in a row enclose an empty token). Delimiters alone make no token.
BYTE* KorStrTokenize(HSTRING text, HSTRING delimiters, HSTRING ends, HARRAY array, BYTE* r) {
  Arg t(text), d(delimiters), e(ends);
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (t.text().empty() || !ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_STRING)
    return KorNumberResult(r, 0);
  ArrReleaseElements(array, lower, upper);
  ArrSetBounds(array, lower, lower);
  ArrSetBounds(array, lower, ARR_DYNAMIC);
  const std::string& s = t.text();
  LONG count = 0;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && InSet(s, at, d.text())) at += CharSize(s, at);
    if (at >= s.size()) break;
    size_t end = at;
    while (end < s.size() && !InSet(s, end, d.text()) && !InSet(s, end, e.text())) end += CharSize(s, end);
    HSTRING h = KorNewString(s.substr(at, end - at));
    if (!h || !ArrSetElement(sizeof h, &h, count, array)) {
      if (h) HSRelease(h);
      break;
    }
    count++;
    at = end;
    while (at < s.size() && InSet(s, at, d.text())) at += CharSize(s, at);
    if (at < s.size() && InSet(s, at, e.text())) at += CharSize(s, at);
  }
  return KorNumberResult(r, count);
}

// ---- strings and numbers ---------------------------------------------------------------------

void Request(PicRequest* q, int kind) {
  PicInit(q);
  if (const BYTE* profile = FmtDefaultCountry()) FmtRequestFromProfile(q, profile);
  q->kind = kind;
}

// The text as a number (plain, then currency); FALSE when it is neither.
bool ParseNumber(const std::string& text, BYTE* out, bool currencyToo) {
  for (int kind : {PIC_NUMBER, PIC_CURRENCY}) {
    if (kind == PIC_CURRENCY && !currencyToo) break;
    PicRequest q;
    Request(&q, kind);
    q.text = text.c_str();
    if (PicParseNumber(&q)) {
      NumCopy(out, q.number);
      return true;
    }
  }
  return false;
}

}  // namespace

BYTE* KorStrToNumber(HSTRING s, BYTE* r) {
  Arg a(s);
  if (!ParseNumber(a.text(), r, true)) NumSetZero(r);
  NumNullToZero(r);
  return r;
}

namespace {

WORD KorStrIsValidNumber(HSTRING s) {
  Arg a(s);
  NUMBER v;
  return ParseNumber(a.text(), v, false) ? TRUE : FALSE;
}

// The text as a date and time, else as a time alone (on 1 January 1899); FALSE when neither.
bool ParseDate(const std::string& text, DateParts* parts) {
  for (int kind : {PIC_DATETIME, PIC_TIME}) {
    PicRequest q;
    Request(&q, kind);
    q.text = text.c_str();
    if (!PicParseDate(&q)) continue;
    *parts = q.parts;
    if (kind == PIC_TIME) {
      parts->month = 1;
      parts->day = 1;
      parts->year = 1899;
    }
    return true;
  }
  return false;
}
BYTE* KorStrToDate(HSTRING s, BYTE* r) {
  Arg a(s);
  DateParts parts{};
  NumSetNull(r);
  if (ParseDate(a.text(), &parts) && !DatMake(r, &parts)) NumSetNull(r);
  return r;
}
WORD KorStrIsValidDateTime(HSTRING s) {
  Arg a(s);
  DateParts parts{};
  return ParseDate(a.text(), &parts) ? TRUE : FALSE;
}

// The number as plain text with the default profile's separator and leading zero; a null number
// or a failed format is the null string.
Cut NumberText(const BYTE* v, const BYTE* decimals) {
  if (NumIsNull(v)) return {"", 0, true};
  char buf[320];
  PicRequest q;
  Request(&q, PIC_NUMBER);
  q.decimals = std::max<LONG>(0, KorLongOf(decimals));
  NumCopy(q.number, v);
  q.out = buf;
  q.outSize = sizeof buf;
  if (!PicFormatNumber(&q)) return {"", 0, true};
  Cut c{buf, 0};
  c.count = (LONG)c.text.size();
  return c;
}
BYTE* KorNumberToStr(const BYTE* v, const BYTE* decimals, HSTRING* out, BYTE* r) {
  return Into(NumberText(v, decimals), out, r);
}
HSTRING KorNumberToStrX(const BYTE* v, const BYTE* decimals) { return Made(NumberText(v, decimals)); }

// A number taken as a string handle: only a live handle gets its reference; anything else is
// the null string.
HSTRING KorNumberToHString(const BYTE* v) {
  HSTRING h = NumIsNull(v) ? 0 : NumToULong(v);
  if (!h || !HSLock(h, nullptr)) return 0;
  HSUnlock(h);
  HSAddRef(h);
  return h;
}
// The handle as a number; the argument's reference is released only while another holds the
// string, so that the string stays alive for a later KorNumberToHString.
BYTE* KorHStringToNumber(HSTRING s, BYTE* r) {
  if (s && HSGetRef(s) > 1) HSRelease(s);
  NumFromULong(r, s);
  return r;
}
BYTE* KorNumberHigh(const BYTE* v, BYTE* r) {
  NumFromLong(r, (LONG)((NumIsNull(v) ? 0 : NumToULong(v)) >> 16));
  return r;
}
BYTE* KorNumberLow(const BYTE* v, BYTE* r) {
  NumFromLong(r, (LONG)((NumIsNull(v) ? 0 : NumToULong(v)) & 0xFFFF));
  return r;
}

// ---- compressed strings ----------------------------------------------------------------------

// The header of a compressed string: "><" and a NUL, the method, the magic word, the
// uncompressed size and the size of the data that follows.
constexpr LONG kHeader = 14;
constexpr WORD kMagic = 0xDCF3;
constexpr LONG kMaxCompressed = 100000000;

// The bytes of a handle, its NUL included.
bool Bytes(HSTRING h, std::string* out) {
  LONG size = 0;
  const char* p = HSLock(h, &size);
  if (!p || size < 1) {
    if (p) HSUnlock(h);
    return false;
  }
  out->assign(p, (size_t)size);
  HSUnlock(h);
  return true;
}
void Swap(HSTRING* var, HSTRING h) {
  if (KorVar(var)) HSRelease(KorVar(var));
  KorSetVar(var, h);
}

// Imploded when that makes it smaller, else stored as it is (method 0): a string that does not
// shrink never overflows the block it is imploded into.
WORD KorStrCompress(HSTRING* var) {
  std::string src;
  if (!Bytes(KorVar(var), &src) || (LONG)src.size() > kMaxCompressed) return FALSE;
  std::string block(src.size() + 100 + kHeader, '\0');
  BYTE* out = (BYTE*)&block[0];
  DWORD n = AppFileImplodeMem(out + kHeader, (DWORD)(block.size() - kHeader), (const BYTE*)src.data(),
                              (DWORD)src.size());
  BYTE method = 1;
  if (n == 0 || n >= src.size()) {
    method = 0;
    n = (DWORD)src.size();
    memcpy(out + kHeader, src.data(), src.size());
  }
  out[0] = '>';
  out[1] = '<';
  out[2] = 0;
  out[3] = method;
  SetWord(out, 4, kMagic);
  SetDword(out, 6, (DWORD)src.size());
  SetDword(out, 10, n);
  block.resize(kHeader + n);
  HSTRING h = (block.size() < kMaxResult ? KorNewBytes(block.data(), (LONG)block.size()) : 0);
  if (!h) return FALSE;
  Swap(var, h);
  return TRUE;
}

// FALSE, with the variable unchanged, for anything that is not a whole compressed string: the
// header, the method, both lengths (within the handle and the limit) and the exploded size are
// all checked.
WORD KorStrUncompress(HSTRING* var) {
  std::string src;
  if (!Bytes(KorVar(var), &src) || (LONG)src.size() < kHeader) return FALSE;
  const BYTE* in = (const BYTE*)src.data();
  if (in[0] != '>' || in[1] != '<' || in[2] != 0 || GetWord(in, 4) != kMagic) return FALSE;
  LONG size = (LONG)GetDword(in, 6), data = (LONG)GetDword(in, 10);
  if (size < 1 || size > kMaxCompressed || data < 0 || data > kMaxCompressed ||
      data > (LONG)src.size() - kHeader)
    return FALSE;
  std::string out((size_t)size, '\0');
  if (in[3] == 0) {
    if (data != size) return FALSE;
    memcpy(&out[0], in + kHeader, (size_t)size);
  } else if (in[3] == 1) {
    if (AppFileExplodeMem((BYTE*)&out[0], (DWORD)size, in + kHeader, (DWORD)data) != (DWORD)size) return FALSE;
  } else {
    return FALSE;
  }
  HSTRING h = (out.size() < kMaxResult ? KorNewBytes(out.data(), (LONG)out.size()) : 0);
  if (!h) return FALSE;
  Swap(var, h);
  return TRUE;
}

}  // namespace

void KorFillStringBuiltins(FARPROC* t) {
  t[95 - 1] = KrnProc(&KorStrGetBufferLength);
  t[96 - 1] = KrnProc(&KorStrSetBufferLength);
  t[136 - 1] = KrnProc(&KorStrLeft);
  t[137 - 1] = KrnProc(&KorStrLength);
  t[138 - 1] = KrnProc(&KorStrLower);
  t[139 - 1] = KrnProc(&KorStrMid);
  t[140 - 1] = KrnProc(&KorStrProper);
  t[141 - 1] = KrnProc(&KorStrRepeat);
  t[142 - 1] = KrnProc(&KorStrReplace);
  t[143 - 1] = KrnProc(&KorStrRight);
  t[144 - 1] = KrnProc(&KorStrScan);
  t[145 - 1] = KrnProc(&KorStrToDate);
  t[146 - 1] = KrnProc(&KorStrToNumber);
  t[147 - 1] = KrnProc(&KorStrTrim);
  t[148 - 1] = KrnProc(&KorStrUpper);
  t[150 - 1] = KrnProc(&KorNumberToStr);
  t[173 - 1] = KrnProc(&KorStrLop);
  t[265 - 1] = KrnProc(&KorNumberToChar);
  t[284 - 1] = KrnProc(&KorStrLeftB);
  t[285 - 1] = KrnProc(&KorStringLengthB);
  t[286 - 1] = KrnProc(&KorStrMidB);
  t[287 - 1] = KrnProc(&KorStrReplaceB);
  t[288 - 1] = KrnProc(&KorStrRightB);
  t[298 - 1] = KrnProc(&KorStrFull);
  t[299 - 1] = KrnProc(&KorStrHalf);
  t[300 - 1] = KrnProc(&KorStrFirstC);
  t[319 - 1] = KrnProc(&KorStrIsValidNumber);
  t[320 - 1] = KrnProc(&KorStrIsValidDateTime);
  t[353 - 1] = KrnProc(&KorStrTokenize);
  t[392 - 1] = KrnProc(&KorNumberHigh);
  t[393 - 1] = KrnProc(&KorNumberLow);
  t[394 - 1] = KrnProc(&KorHStringToNumber);
  t[395 - 1] = KrnProc(&KorNumberToHString);
  t[466 - 1] = KrnProc(&KorNumberToStrX);
  t[467 - 1] = KrnProc(&KorStrLeftX);
  t[468 - 1] = KrnProc(&KorStrLowerX);
  t[469 - 1] = KrnProc(&KorStrMidX);
  t[470 - 1] = KrnProc(&KorStrProperX);
  t[471 - 1] = KrnProc(&KorStrRepeatX);
  t[472 - 1] = KrnProc(&KorStrReplaceX);
  t[473 - 1] = KrnProc(&KorStrRightX);
  t[474 - 1] = KrnProc(&KorStrTrimX);
  t[475 - 1] = KrnProc(&KorStrUpperX);
  t[551 - 1] = KrnProc(&KorStrCompress);
  t[552 - 1] = KrnProc(&KorStrUncompress);
}
