// The string built-ins (see strings.h).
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

LONG Long(const BYTE* v) { return NumIsNull(v) ? 0 : NumToLong(v); }
BYTE* Result(BYTE* r, LONG n) {
  NumFromLong(r, n);
  return r;
}

// A new string handle holding text, with one reference; 0 when there is no room.
HSTRING Make(const std::string& text) {
  if (text.size() >= kMaxResult) return 0;
  HSTRING h = HSCreate((LONG)text.size() + 1);
  if (!h) return 0;
  char* p = HSLock(h, nullptr);
  if (!p) {
    HSFree(h);
    return 0;
  }
  memcpy(p, text.data(), text.size());
  p[text.size()] = 0;
  HSUnlock(h);
  HSAddRef(h);
  return h;
}

// Replaces the Receive String's handle by a new one holding text; on failure the variable holds
// the null string and the result is false.
bool Store(HSTRING* var, const std::string& text) {
  if (*var) HSRelease(*var);
  *var = Make(text);
  return *var != 0;
}
// The null string in the variable (the empty results the Parts name "the null string").
void StoreNull(HSTRING* var) {
  if (*var) HSRelease(*var);
  *var = 0;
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
    return Result(r, 0);
  }
  if (c.count < 0 || !Store(var, c.text)) return Result(r, 0);
  return Result(r, c.count);
}
// The X form: the new String (the null string on failure).
HSTRING Made(const Cut& c) { return c.null || c.count < 0 ? 0 : Make(c.text); }

// ---- the built-ins ----------------------------------------------------------------------------

BYTE* KorStrLeft(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) { Arg a(s); return Into(Left(a.text(), Long(n), false), out, r); }
HSTRING KorStrLeftX(HSTRING s, const BYTE* n) { Arg a(s); return Made(Left(a.text(), Long(n), false)); }
BYTE* KorStrLeftB(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) { Arg a(s); return Into(Left(a.text(), Long(n), true), out, r); }
BYTE* KorStrRight(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) { Arg a(s); return Into(Right(a.text(), Long(n), false), out, r); }
HSTRING KorStrRightX(HSTRING s, const BYTE* n) { Arg a(s); return Made(Right(a.text(), Long(n), false)); }
BYTE* KorStrRightB(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) { Arg a(s); return Into(Right(a.text(), Long(n), true), out, r); }
BYTE* KorStrMid(HSTRING s, const BYTE* start, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Mid(a.text(), Long(start), Long(n), false), out, r);
}
HSTRING KorStrMidX(HSTRING s, const BYTE* start, const BYTE* n) {
  Arg a(s);
  return Made(Mid(a.text(), Long(start), Long(n), false));
}
BYTE* KorStrMidB(HSTRING s, const BYTE* start, const BYTE* n, HSTRING* out, BYTE* r) {
  Arg a(s);
  return Into(Mid(a.text(), Long(start), Long(n), true), out, r);
}
BYTE* KorStrReplace(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with, HSTRING* out, BYTE* r) {
  Arg a(s), w(with);
  return Into(Replace(a.text(), Long(start), Long(n), w.text(), false), out, r);
}
HSTRING KorStrReplaceX(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with) {
  Arg a(s), w(with);
  return Made(Replace(a.text(), Long(start), Long(n), w.text(), false));
}
BYTE* KorStrReplaceB(HSTRING s, const BYTE* start, const BYTE* n, HSTRING with, HSTRING* out, BYTE* r) {
  Arg a(s), w(with);
  return Into(Replace(a.text(), Long(start), Long(n), w.text(), true), out, r);
}
BYTE* KorStrRepeat(HSTRING s, const BYTE* n, HSTRING* out, BYTE* r) { Arg a(s); return Into(Repeat(a.text(), Long(n)), out, r); }
HSTRING KorStrRepeatX(HSTRING s, const BYTE* n) { Arg a(s); return Made(Repeat(a.text(), Long(n))); }
BYTE* KorStrUpper(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Case(a.text(), true), out, r); }
HSTRING KorStrUpperX(HSTRING s) { Arg a(s); return Made(Case(a.text(), true)); }
BYTE* KorStrLower(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Case(a.text(), false), out, r); }
HSTRING KorStrLowerX(HSTRING s) { Arg a(s); return Made(Case(a.text(), false)); }
BYTE* KorStrProper(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Proper(a.text()), out, r); }
HSTRING KorStrProperX(HSTRING s) { Arg a(s); return Made(Proper(a.text())); }
BYTE* KorStrTrim(HSTRING s, HSTRING* out, BYTE* r) { Arg a(s); return Into(Trim(a.text()), out, r); }
HSTRING KorStrTrimX(HSTRING s) { Arg a(s); return Made(Trim(a.text())); }

BYTE* KorStrLength(HSTRING s, BYTE* r) { Arg a(s); return Result(r, CharCount(a.text())); }
BYTE* KorStringLengthB(HSTRING s, BYTE* r) { Arg a(s); return Result(r, (LONG)a.text().size()); }
BYTE* KorStrGetBufferLength(HSTRING s, BYTE* r) {
  LONG size = HSLength(s);
  Arg a(s);
  return Result(r, size);
}
WORD KorStrSetBufferLength(HSTRING* var, const BYTE* size) {
  LONG want = Long(size);
  HSTRING copy = want >= 1 && (size_t)want < kMaxResult ? HSCopy(*var) : 0;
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
  if (*var) HSRelease(*var);
  *var = copy;
  return copy ? TRUE : FALSE;
}

// The character position (0-based) of the first occurrence of key in text; -1 when key does not
// occur or is empty.
BYTE* KorStrScan(HSTRING text, HSTRING key, BYTE* r) {
  Arg t(text), k(key);
  if (k.text().empty()) return Result(r, -1);
  size_t at = t.text().find(k.text());
  // A match must start on a character, not on the trail byte of one.
  while (at != std::string::npos && CharBytes(t.text(), CharCount(t.text().substr(0, at))) != at)
    at = t.text().find(k.text(), at + 1);
  return Result(r, at == std::string::npos ? -1 : CharCount(t.text().substr(0, at)));
}

// The first byte's code, removed from the variable's string; -1 for an empty string.
BYTE* KorStrLop(HSTRING* var, BYTE* r) {
  LONG size = 0;
  const char* p = HSLock(*var, &size);
  if (!p || size < 2 || !p[0]) {
    if (p) HSUnlock(*var);
    return Result(r, -1);
  }
  std::string rest(p + 1, strnlen(p + 1, (size_t)size - 2));
  LONG code = (BYTE)p[0];
  HSUnlock(*var);
  Store(var, rest);
  return Result(r, code);
}
WORD KorStrFirstC(HSTRING* var, BYTE* code) {
  LONG size = 0;
  const char* p = HSLock(*var, &size);
  if (!p || size < 2 || !p[0]) {
    if (p) HSUnlock(*var);
    return FALSE;
  }
  std::string s(p, strnlen(p, (size_t)size - 1));
  HSUnlock(*var);
  size_t n = Lead(s[0]) && s.size() > 1 ? 2 : 1;
  NumFromLong(code, n == 2 ? (LONG)((BYTE)s[0] * 256 + (BYTE)s[1]) : (LONG)(BYTE)s[0]);
  Store(var, s.substr(n));
  return TRUE;
}
HSTRING KorNumberToChar(const BYTE* code) {
  std::string s(1, (char)(Long(code) & 0xFF));
  return Make(s);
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

BYTE* KorStrToNumber(HSTRING s, BYTE* r) {
  Arg a(s);
  if (!ParseNumber(a.text(), r, true)) NumSetZero(r);
  NumNullToZero(r);
  return r;
}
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
  q.decimals = std::max<LONG>(0, Long(decimals));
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
// A new handle of exactly bytes.size() bytes with one reference; 0 when there is no room.
HSTRING MakeBytes(const std::string& bytes) {
  if (bytes.empty() || bytes.size() >= kMaxResult) return 0;
  HSTRING h = HSCreate((LONG)bytes.size());
  char* p = h ? HSLock(h, nullptr) : nullptr;
  if (!p) {
    if (h) HSFree(h);
    return 0;
  }
  memcpy(p, bytes.data(), bytes.size());
  HSUnlock(h);
  HSAddRef(h);
  return h;
}
void Swap(HSTRING* var, HSTRING h) {
  if (*var) HSRelease(*var);
  *var = h;
}

// Imploded when that makes it smaller, else stored as it is (method 0): a string that does not
// shrink never overflows the block it is imploded into.
WORD KorStrCompress(HSTRING* var) {
  std::string src;
  if (!Bytes(*var, &src) || (LONG)src.size() > kMaxCompressed) return FALSE;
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
  HSTRING h = MakeBytes(block);
  if (!h) return FALSE;
  Swap(var, h);
  return TRUE;
}

// FALSE, with the variable unchanged, for anything that is not a whole compressed string: the
// header, the method, both lengths (within the handle and the limit) and the exploded size are
// all checked.
WORD KorStrUncompress(HSTRING* var) {
  std::string src;
  if (!Bytes(*var, &src) || (LONG)src.size() < kHeader) return FALSE;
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
  HSTRING h = MakeBytes(out);
  if (!h) return FALSE;
  Swap(var, h);
  return TRUE;
}

}  // namespace

std::string KorTakeString(HSTRING h) {
  Arg a(h);
  return a.text();
}
bool KorStoreString(HSTRING* var, const std::string& text) { return Store(var, text); }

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
  t[300 - 1] = KrnProc(&KorStrFirstC);
  t[319 - 1] = KrnProc(&KorStrIsValidNumber);
  t[320 - 1] = KrnProc(&KorStrIsValidDateTime);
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
