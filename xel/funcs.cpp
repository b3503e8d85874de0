// The function library: the 45 functions over strings, numbers and dates that formulas call,
// their exports, FUNDEFINEFUNCTIONS that registers them as function items from the signatures
// of the library's string table, and FUNSTRVARRESULT for string results. The evaluator
// calls the FUN* entry points; hosts call FUNDEFINEFUNCTIONS and may reuse FUNSTRVARRESULT.
#include "xel/xelint.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/fennic/date.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"

namespace {
// N and S only cast; the argument's real type comes from the registered signature. Check with
// Missing first, as a slot can be null.
const BYTE* N(const void* const* args, int i) { return (const BYTE*)args[i]; }
const char* S(const void* const* args, int i) { return (const char*)args[i]; }
// True if one of the first n arguments has no value, which the evaluator passes as a null pointer.
// A null number is different: its pointer is set and the NUMBER behind it is null, so it passes
// this test.
bool Missing(const void* const* args, int n) {
  for (int i = 0; i < n; i++)
    if (!args[i]) return true;
  return false;
}
// A count, a position or a number of decimals: null counts as 0.
int64_t Int(const BYTE* v) { return NumIsNull(v) ? 0 : NumToInt64(v); }
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Stores a text through the result's XELSTRBUF, growing it if needed. It returns 0, thus no value,
// when the text with its terminator exceeds 0xFFFF bytes or memory runs out.
int SetText(void* result, const std::string& s) {
  XELSTRBUF* b = (XELSTRBUF*)result;
  return FUNSTRVARRESULT(b, b->size, s.c_str());
}
int SetNum(void* result, const BYTE* v) {
  NumCopy((BYTE*)result, v);
  return 1;
}
int SetLong(void* result, LONG n) {
  NUMBER v;
  NumFromLong(v, n);
  return SetNum(result, v);
}
// Returns 1, so the formula gets a value that is null. Returning 0 from a function means no value
// at all, and that makes an arithmetic or concatenation around it valueless too.
int SetNull(void* result) {
  NumSetNull((BYTE*)result);
  return 1;
}
// -1, 0 or 1 by the sign of the selector; null counts as 0.
int Choice(const BYTE* n) { return NumIsNull(n) ? 0 : NumSign(n); }

// Splits at each comma, without trimming or quoting. Empty entries count: "a,,b" gives three, and
// an empty text gives one empty entry, so the result has at least one element.
std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = list; *p; p++) {
    if (*p == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  out.push_back(cur);
  return out;
}

// Picks one part by its index in the array below, 0 for the year up to 5 for the second. A date
// that cannot be split gives null.
int DatePart(void* result, const BYTE* d, int which) {
  DateParts p;
  if (!DatSplit(d, &p)) return SetNull(result);
  WORD v[6] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
  return SetLong(result, v[which]);
}

// Removes spaces only, not tabs. For a text of nothing but spaces the left scan stops at b, and
// the right scan then has nothing to do, leaving "".
std::string Trim(const std::string& s, bool left, bool right) {
  size_t a = 0, b = s.size();
  if (left) while (a < b && s[a] == ' ') a++;
  if (right) while (b > a && s[b - 1] == ' ') b--;
  return s.substr(a, b - a);
}

// Shared by the currency, country and picture functions. A null number and a failed format both
// give an empty text, which is still a value.
int FormatNumber(void* result, const BYTE* x, int kind, int decimals, const char* picture) {
  if (NumIsNull(x)) return SetText(result, "");
  PicRequest r;
  // Fills the request from the international settings first; the assignments after it then set the
  // fields particular to this call.
  XelIntlRequest(&r);
  char buf[256];
  r.kind = kind;
  r.decimals = decimals;
  r.picture = picture;
  NumCopy(r.number, x);
  r.out = buf;
  r.outSize = sizeof buf;
  if (!PicFormatNumber(&r)) return SetText(result, "");
  return SetText(result, buf);
}

// The library's exports of the functions it registers, found by the entry names that the
// signature strings (ids 20000-20044 of the library's string table) give.
const KrnExport kExports[] = {
    KRN_EXPORT(FUNDateAddDay, 0),
    KRN_EXPORT(FUNDateYear, 0),
    KRN_EXPORT(FUNDateMonth, 0),
    KRN_EXPORT(FUNDateDay, 0),
    KRN_EXPORT(FUNDateHour, 0),
    KRN_EXPORT(FUNDateMinute, 0),
    KRN_EXPORT(FUNDateSecond, 0),
    KRN_EXPORT(FUNDateMonthBegin, 0),
    KRN_EXPORT(FUNDateMonthEnd, 0),
    KRN_EXPORT(FUNDateToStr, 0),
    KRN_EXPORT(FUNDateConstruct, 0),
    KRN_EXPORT(FUNStrMid, 0),
    KRN_EXPORT(FUNStrRight, 0),
    KRN_EXPORT(FUNStrLeft, 0),
    KRN_EXPORT(FUNStrLength, 0),
    KRN_EXPORT(FUNStrRTrim, 0),
    KRN_EXPORT(FUNStrLTrim, 0),
    KRN_EXPORT(FUNStrRepeat, 0),
    KRN_EXPORT(FUNStrPad, 0),
    KRN_EXPORT(FUNStrCompare, 0),
    KRN_EXPORT(FUNStrIFF, 0),
    KRN_EXPORT(FUNStrCase, 0),
    KRN_EXPORT(FUNStrProper, 0),
    KRN_EXPORT(FUNStrReplace, 0),
    KRN_EXPORT(FUNStrScan, 0),
    KRN_EXPORT(FUNStrSpaces, 0),
    KRN_EXPORT(FUNStrToDate, 0),
    KRN_EXPORT(FUNStrToNumber, 0),
    KRN_EXPORT(FUNStrUpper, 0),
    KRN_EXPORT(FUNNumberAbsolute, 0),
    KRN_EXPORT(FUNNumberMod, 0),
    KRN_EXPORT(FUNNumberToStr, 0),
    KRN_EXPORT(FUNNumberToCurrency, 0),
    KRN_EXPORT(FUNNumberCountryFmt, 0),
    KRN_EXPORT(FUNNumberRound, 0),
    KRN_EXPORT(FUNNumberTruncate, 0),
    KRN_EXPORT(FUNStrLower, 0),
    KRN_EXPORT(FUNNumberIFF, 0),
    KRN_EXPORT(FUNDateIFF, 0),
    KRN_EXPORT(FUNDateToStrPicture, 0),
    KRN_EXPORT(FUNNumberToStrPicture, 0),
    KRN_EXPORT(FUNStrTrim, 0),
    KRN_EXPORT(FUNStrTranslate, 0),
    KRN_EXPORT(FUNPower, 0),
    KRN_EXPORT(FUNWeekDay, 0),
};
constexpr UINT kFirstSignature = 20000, kLastSignature = 20044;
}  // namespace

// Also open to hosts' own functions. The buffer is kept if it is large enough and reallocated to
// the exact need otherwise: 60 characters in a 50-byte buffer make it 61 bytes. The text must not
// lie inside b->text, as realloc may move that block.
extern "C" int FUNSTRVARRESULT(XELSTRBUF* b, uint16_t size, const char* text) {
  if (!b || !text) return 0;
  size_t need = strlen(text) + 1;
  // The size is kept in 16 bits, so 65534 characters plus the terminator are the most a result can
  // hold.
  if (need > 0xFFFF) return 0;
  if (size < need || b->size < need || !b->text) {
    char* p = (char*)realloc(b->text, need);
    // On failure b is unchanged and the old block is still owned by it.
    if (!p) return 0;
    b->text = p;
    b->size = (uint16_t)need;
  }
  memcpy(b->text, text, need);
  return 1;
}

// Each signature the string table holds becomes a function item whose entry point is the
// library's export of its entry name; an entry that does not read as a signature, or names no
// export, is passed over.
extern "C" int FUNDEFINEFUNCTIONS(HEC hec) {
  if (!XelCtx(hec)) return 0;
  HINSTANCE module = FUNMODULEHANDLE();
  for (UINT id = kFirstSignature; id <= kLastSignature; id++) {
    char signature[129];
    if (LoadString(module, id, signature, sizeof signature) <= 0) continue;
    std::vector<std::string> parts = SplitList(signature);
    // A signature reads as entry name, result type, parameter count, then one type per parameter.
    // An entry such as FUNStrLeft,2,2,2,0 would define StrLeft with result type 2 and parameter
    // types 2 and 0.
    if (parts.size() < 3 || parts[0].size() <= 3 || parts[0].compare(0, 3, "FUN") != 0) continue;
    XELITEM it;
    memset(&it, 0, sizeof it);
    it.kind = XEL_KIND_FUNCTION;
    it.type = (int16_t)atoi(parts[1].c_str());
    it.paramCount = (int16_t)atoi(parts[2].c_str());
    // The count is checked before the loop below writes to it.params and reads from parts, so
    // neither is indexed out of range.
    if (it.paramCount < 0 || it.paramCount > XEL_MAX_PARAMS || (int)parts.size() < 3 + it.paramCount)
      continue;
    for (int i = 0; i < it.paramCount; i++) it.params[i].type = (int16_t)atoi(parts[3 + i].c_str());
    FARPROC entry = GetProcAddress(module, parts[0].c_str());
    if (!entry) continue;
    // Points into parts, which lives only until the end of this pass of the loop.
    it.extra = parts[0].c_str();
    // Formulas use the name without the FUN prefix, while the export is looked up with it.
    lstrcpyn(it.name, parts[0].c_str() + 3, sizeof it.name);
    it.value = (intptr_t)entry;
    if (!XELADDEXPRESSIONITEM(hec, &it)) return 0;
  }
  return 1;
}

extern "C" void FUNWININICHANGE(void) { XelIntlChanged(); }

// The library's module handle. As a shared library it is the module of libxel20.so (loaded by
// name, or linked to the program and taken into the module table here); compiled into a
// program, a module "XEL20" carrying the function exports stands for it.
extern "C" uint16_t FUNMODULEHANDLE(void) {
  static HMODULE module = [] {
    if (HMODULE h = GetModuleHandle("XEL20")) return h;
    // RTLD_NOLOAD only asks whether the library is already loaded and does not bring it in.
    if (void* self = dlopen("libxel20.so", RTLD_NOW | RTLD_NOLOAD)) {
      // Compares addresses to make sure that the loaded library is the one this code runs in, and
      // not a second copy beside a program that has the functions compiled in.
      bool ours = dlsym(self, "FUNMODULEHANDLE") == (void*)&FUNMODULEHANDLE;
      dlclose(self);
      HINSTANCE h = ours ? LoadLibrary("XEL20") : 0;
      // By the Windows convention for LoadLibrary, values below 32 are error codes. In that case
      // the exports are registered from the table instead.
      if (h >= 32) return (HMODULE)h;
    }
    return KrnRegisterExports("XEL20", kExports, (int)(sizeof kExports / sizeof *kExports));
  }();
  return module;
}

// Defines an entry point with the parameters the evaluator passes. C linkage keeps the exported
// name plain, so that GetProcAddress can find it by the name in the signature.
#define FUNCTION(name) extern "C" XEL_FUNCTION(name)
#define UNUSED (void)hec, (void)hexp, (void)size, (void)fname

FUNCTION(DateAddDay) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  NUMBER r;
  // Uses the same routine as date arithmetic in formulas, with 1 as the unit argument and no
  // reversal.
  XelMoveDate(r, N(args, 0), N(args, 1), 1, false);
  return SetNum(result, r);
}
FUNCTION(DateYear) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 0); }
FUNCTION(DateMonth) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 1); }
FUNCTION(DateDay) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 2); }
FUNCTION(DateHour) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 3); }
FUNCTION(DateMinute) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 4); }
FUNCTION(DateSecond) { UNUSED; return Missing(args, 1) ? 0 : DatePart(result, N(args, 0), 5); }

// Sets the day to the first or last of its month and clears the time. From 14:30 on a day in
// February of a leap year, the end is the 29th at midnight.
static int MonthEdge(void* result, const BYTE* d, bool end) {
  DateParts p;
  if (!DatSplit(d, &p)) return SetNull(result);
  p.day = end ? (WORD)DatDaysInMonth(p.year, p.month) : 1;
  p.hour = p.minute = p.second = p.hundredths = p.micros = 0;
  NUMBER r;
  if (!DatMake(r, &p)) return SetNull(result);
  return SetNum(result, r);
}
FUNCTION(DateMonthBegin) { UNUSED; return Missing(args, 1) ? 0 : MonthEdge(result, N(args, 0), false); }
FUNCTION(DateMonthEnd) { UNUSED; return Missing(args, 1) ? 0 : MonthEdge(result, N(args, 0), true); }

FUNCTION(DateToStr) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  std::string s;
  XelDefaultDateText(N(args, 0), &s);
  return SetText(result, s);
}

FUNCTION(DateConstruct) {
  UNUSED;
  if (Missing(args, 6)) return 0;
  int64_t v[6];
  for (int i = 0; i < 6; i++) v[i] = Int(N(args, i));
  // The range is tested on the 64-bit values because the casts to WORD below would wrap: 65537
  // would turn into 1 and pass as a valid part.
  for (int64_t x : v)
    if (x < 0 || x > 9999) return 0;
  // The initializer follows the field order of DateParts, not the argument order: second, third
  // and first argument, then the fourth to sixth.
  DateParts p = {(WORD)v[1], (WORD)v[2], (WORD)v[0], (WORD)v[3], (WORD)v[4], (WORD)v[5], 0, 0};
  NUMBER r;
  if (!DatPartsValid(&p) || !DatMake(r, &p)) return 0;   // invalid parts: no value
  return SetNum(result, r);
}

FUNCTION(DateToStrPicture) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  const char* pic = S(args, 1);
  PicRequest r;
  XelIntlRequest(&r);
  // An invalid picture or a date that cannot be split gives an empty text. DatSplit writes the
  // parts straight into the request, so it has to come after XelIntlRequest.
  if (!PicIsValidDatePicture(pic) || !DatSplit(N(args, 0), &r.parts)) return SetText(result, "");
  char buf[256];
  r.kind = PIC_DATETIME;
  r.picture = pic;
  r.out = buf;
  r.outSize = sizeof buf;
  if (!PicFormatDate(&r)) return SetText(result, "");
  return SetText(result, buf);
}

FUNCTION(DateIFF) {
  UNUSED;
  // All four arguments must have a value, including the two that are not chosen, since they were
  // evaluated before the call.
  if (Missing(args, 4)) return 0;
  int c = Choice(N(args, 0));
  // A negative selector takes argument 1, zero or null argument 2, a positive one argument 3. So
  // -5 returns the first alternative and 7 the third.
  return SetNum(result, N(args, c < 0 ? 1 : c == 0 ? 2 : 3));
}

FUNCTION(WeekDay) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  if (NumIsNull(N(args, 0))) return SetNull(result);
  return SetLong(result, DatWeekday(N(args, 0)));
}

FUNCTION(StrLeft) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  std::string s = S(args, 0);
  // The count is limited to the text: -3 gives "" and 10 on "abc" gives "abc".
  return SetText(result, s.substr(0, Clamp(Int(N(args, 1)), 0, s.size())));
}

FUNCTION(StrMid) {
  UNUSED;
  if (Missing(args, 3)) return 0;
  std::string s = S(args, 0);
  // Positions count from 0: "abcdef" with start 2 and count 3 gives "cde". The start is limited
  // first, so the length left after it cannot be negative and substr does not throw.
  int64_t start = Clamp(Int(N(args, 1)), 0, s.size());
  int64_t count = Clamp(Int(N(args, 2)), 0, s.size() - start);
  return SetText(result, s.substr(start, count));
}

FUNCTION(StrRight) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  std::string s = S(args, 0);
  int64_t n = Clamp(Int(N(args, 1)), 0, s.size());
  // The limited count keeps the start position within the text; a count of 0 starts at the end and
  // gives "".
  return SetText(result, s.substr(s.size() - n));
}

FUNCTION(StrLength) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  // Counts bytes up to the terminator.
  return SetLong(result, (LONG)strlen(S(args, 0)));
}

FUNCTION(StrTrim) { UNUSED; return Missing(args, 1) ? 0 : SetText(result, Trim(S(args, 0), true, true)); }
FUNCTION(StrLTrim) { UNUSED; return Missing(args, 1) ? 0 : SetText(result, Trim(S(args, 0), true, false)); }
FUNCTION(StrRTrim) { UNUSED; return Missing(args, 1) ? 0 : SetText(result, Trim(S(args, 0), false, true)); }

FUNCTION(StrRepeat) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  std::string s = S(args, 0);
  int64_t n = Int(N(args, 1));
  if (n < 1 || s.empty()) return SetText(result, "");
  if ((int64_t)s.size() * n > 0xFFFE) return 0;   // cannot be held: no value
  std::string out;
  for (int64_t i = 0; i < n; i++) out += s;
  return SetText(result, out);
}

FUNCTION(StrPad) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  std::string s = S(args, 0);
  int64_t n = Int(N(args, 1));
  // A count of zero, null or less gives an empty text, not the original one.
  if (n <= 0) return SetText(result, "");
  if (n > 0xFFFE) return 0;
  // Pads or cuts to exactly n characters: with 4, "ab" gets two spaces and "abcdef" becomes
  // "abcd".
  s.resize((size_t)n, ' ');
  return SetText(result, s);
}

FUNCTION(StrCompare) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  // Only the sign of the result matters: negative, zero or positive as the first text sorts
  // before, with or after the second.
  return SetLong(result, lstrcmp(S(args, 0), S(args, 1)));
}

FUNCTION(StrIFF) {
  UNUSED;
  if (Missing(args, 4)) return 0;
  int c = Choice(N(args, 0));
  return SetText(result, S(args, c < 0 ? 1 : c == 0 ? 2 : 3));
}

FUNCTION(StrCase) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  int64_t n = Int(N(args, 0));
  std::vector<std::string> list = SplitList(S(args, 1));
  // The index counts from 0, so 1 on "a,b,c" gives "b" and a null index gives the first entry. An
  // index outside the list gives an empty text.
  if (n < 0 || n >= (int64_t)list.size()) return SetText(result, "");
  return SetText(result, list[(size_t)n]);
}

// Looks the text up in the first list and returns the entry at the same position in the second.
// Entries must match exactly, the first match wins, and a match beyond the end of the second list
// gives "".
FUNCTION(StrTranslate) {
  UNUSED;
  if (Missing(args, 3)) return 0;
  std::vector<std::string> from = SplitList(S(args, 1)), to = SplitList(S(args, 2));
  for (size_t i = 0; i < from.size(); i++)
    if (from[i] == S(args, 0)) return SetText(result, i < to.size() ? to[i] : "");
  return SetText(result, "");
}

FUNCTION(StrProper) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  std::string s = S(args, 0);
  // Set at the start and after each character that is not a letter, digits and apostrophes
  // included: "o'neil 2nd" becomes "O'Neil 2Nd".
  bool start = true;
  for (char& ch : s) {
    if (IsCharAlpha(ch)) {
      ch = start ? AnsiUpperChar(ch) : AnsiLowerChar(ch);
      start = false;
    } else {
      start = true;
    }
  }
  return SetText(result, s);
}

FUNCTION(StrUpper) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  std::string s = S(args, 0);
  // Converts in place by length, on the local copy, as the argument itself belongs to the
  // evaluator.
  AnsiUpperBuff(s.data(), (UINT)s.size());
  return SetText(result, s);
}

FUNCTION(StrLower) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  std::string s = S(args, 0);
  AnsiLowerBuff(s.data(), (UINT)s.size());
  return SetText(result, s);
}

FUNCTION(StrReplace) {
  UNUSED;
  if (Missing(args, 4)) return 0;
  std::string s = S(args, 0), t = S(args, 3);
  int64_t start = Clamp(Int(N(args, 1)), 0, s.size());
  // No more characters are replaced than the new text has, so the result does not get shorter:
  // "abcdef" with start 1, count 5 and "XY" gives "aXYdef". An empty replacement changes nothing.
  int64_t count = Clamp(Int(N(args, 2)), 0, (int64_t)t.size());
  // The second limit keeps the count within what follows start; a longer new text then extends the
  // result.
  count = Clamp(count, 0, s.size() - start);
  s.replace(start, count, t);
  return SetText(result, s);
}

FUNCTION(StrScan) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  const char* s = S(args, 0);
  const char* hit = strstr(s, S(args, 1));
  // The position counts from 0, and -1 means not found. An empty search text is found at 0.
  return SetLong(result, hit ? (LONG)(hit - s) : -1);
}

FUNCTION(StrSpaces) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  // The upper limit lies just above the longest text that can be held, so a huge count still fails
  // the next test and gives no value, while a negative one gives "".
  int64_t n = Clamp(Int(N(args, 0)), 0, 0x10000);
  if (n > 0xFFFE) return 0;
  return SetText(result, std::string((size_t)n, ' '));
}

FUNCTION(StrToDate) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  NUMBER d;
  // A text that does not read as a date gives the base date, so the result is a value and not
  // null.
  if (!XelDateFromText(S(args, 0), d)) DatBaseDate(d);
  return SetNum(result, d);
}

FUNCTION(StrToNumber) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  NUMBER v;
  // Text that is not a number, or reads as null, counts as zero.
  if (!NumFromText(v, S(args, 0)) || NumIsNull(v)) NumSetZero(v);
  return SetNum(result, v);
}

FUNCTION(NumberAbsolute) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  NUMBER v;
  NumCopy(v, N(args, 0));
  NumAbs(v);
  return SetNum(result, v);
}

FUNCTION(NumberMod) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  if (NumIsNull(N(args, 0)) || NumIsNull(N(args, 1))) return SetNull(result);
  // The remainder is taken on integers widened to 64 bits, so the smallest LONG with -1 does not
  // overflow. The sign follows the first operand: -7 and 3 give -1.
  int64_t a = NumToLong(N(args, 0)), b = NumToLong(N(args, 1));
  if (b == 0) return SetNull(result);   // no remainder of a division by zero
  NUMBER v;
  NumFromInt64(v, a % b);
  return SetNum(result, v);
}

FUNCTION(NumberToStr) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  if (NumIsNull(N(args, 0))) return SetText(result, "");
  int decimals = (int)Clamp(Int(N(args, 1)), 0, 40);
  NUMBER v;
  char buf[NUM_TEXT_MAX + 48];
  // Rounding comes first, so that the text has no more decimals than asked for and only zeros may
  // have to be added.
  if (!NumRound(v, N(args, 0), decimals) || !NumToText(v, buf, NUM_TEXT_MAX, '.', TRUE))
    return SetText(result, "");
  std::string s = buf;
  size_t dot = s.find('.');
  // Counts the decimals already there, then fills up with zeros: 2.5 with 3 decimals has one and
  // becomes "2.500", and 7 with 2 gets a point first and becomes "7.00".
  int have = dot == std::string::npos ? 0 : (int)(s.size() - dot - 1);
  if (decimals > 0 && dot == std::string::npos) s += '.';
  s.append(decimals > have ? decimals - have : 0, '0');
  return SetText(result, s);
}

FUNCTION(NumberToCurrency) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  PicRequest r;
  // This request serves only to read the number of currency digits; FormatNumber builds its own.
  XelIntlRequest(&r);
  return FormatNumber(result, N(args, 0), PIC_CURRENCY, r.iCurrDigits, nullptr);
}

FUNCTION(NumberCountryFmt) {
  UNUSED;
  if (Missing(args, 1)) return 0;
  PicRequest r;
  XelIntlRequest(&r);
  return FormatNumber(result, N(args, 0), PIC_NUMBER, r.iDigits, nullptr);
}

FUNCTION(NumberToStrPicture) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  if (!PicIsValidNumberPicture(S(args, 1))) return SetText(result, "");
  return FormatNumber(result, N(args, 0), PIC_NUMBER_PICTURE, -1, S(args, 1));
}

FUNCTION(NumberRound) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  if (NumIsNull(N(args, 0))) return SetNull(result);
  NUMBER v;
  // The number of decimals is limited to -130 to 130 before the cast to int. If rounding fails,
  // the result is null rather than no value.
  if (!NumRound(v, N(args, 0), (int)Clamp(Int(N(args, 1)), -130, 130))) NumSetNull(v);
  return SetNum(result, v);
}

FUNCTION(NumberTruncate) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  if (NumIsNull(N(args, 0))) return SetNull(result);
  NUMBER v;
  if (!NumTruncate(v, N(args, 0), (int)Clamp(Int(N(args, 1)), -130, 130))) NumSetNull(v);
  return SetNum(result, v);
}

FUNCTION(NumberIFF) {
  UNUSED;
  if (Missing(args, 4)) return 0;
  int c = Choice(N(args, 0));
  return SetNum(result, N(args, c < 0 ? 1 : c == 0 ? 2 : 3));
}

FUNCTION(Power) {
  UNUSED;
  if (Missing(args, 2)) return 0;
  // With a null on either side the first argument is returned: a null exponent leaves the base as
  // it is, and a null base gives null.
  if (NumIsNull(N(args, 0)) || NumIsNull(N(args, 1))) return SetNum(result, N(args, 0));
  NUMBER v;
  // Computed in double precision, so large results lose their last digits. A result that cannot be
  // turned back into a NUMBER becomes null.
  if (!NumFromDouble(v, pow(NumToDouble(N(args, 0)), NumToDouble(N(args, 1))))) NumSetNull(v);
  return SetNum(result, v);
}
