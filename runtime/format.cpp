// Field formats: parsing and formatting of field texts by format code, input mask and profile;
// the canonical texts; the date and time literal reader; the messages of this layer. The
// engine itself is platform/vantor (picture.h); the date values are platform/fennic.
#include "runtime/format.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fennic/date.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// Converts field texts to number and date values and back, choosing the route by the field's
// format code: the default country profile for code 0, otherwise the field's own profile, with a
// picture or input mask where one is set. What is known of a field comes through these callbacks,
// so FmtSetFieldAccess has to run before any field's format counts. Without them a format word
// reads as 0 and conversions use the default profile. The field parsers write the caller's value
// only once a conversion has succeeded, and messages leave through g_messageProc.
FmtFieldAccess g_access = {};
FmtMessageProc g_messageProc = nullptr;

const char kThreshold[] = "2147483647000000";   // above it numbers are written scientific

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The sign carries meaning: 0 and above is a format code, below 0 says that a picture applies and
// where FmtFieldPicture finds it. No field or no callback gives 0, the same as an unformatted
// field.
int FieldWord(HWND field, WORD attr) {
  if (!field || !g_access.formatWord) return 0;
  return g_access.formatWord(field, attr);
}

// The profile of a field around one conversion.
struct FieldProfile {
  HWND field;
  const BYTE* profile;
  explicit FieldProfile(HWND f) : field(f), profile(nullptr) {
    // The default profile stands in when there is no field or no callback. A callback that answers
    // null leaves profile null, which the users of this struct test before converting.
    if (field && g_access.profile) profile = g_access.profile(field);
    else profile = FmtDefaultCountry();
  }
  ~FieldProfile() {
    // Only a profile obtained through the callback is given back; the default one is not.
    if (field && g_access.profile && g_access.releaseProfile && profile)
      g_access.releaseProfile(field);
  }
};

// The comparison is signed and strict: the threshold itself and every negative number, however
// large, count as not above.
bool AboveThreshold(const BYTE* v) {
  NUMBER t;
  NumFromText(t, kThreshold);
  return NumCompare(v, t) > 0;
}

// The kind is set last, so it holds whatever the two steps before it put into the request.
void Init(PicRequest* r, const BYTE* profile, int kind) {
  PicInit(r);
  FmtRequestFromProfile(r, profile);
  r->kind = kind;
}

// On failure out stays untouched, which lets callers try one kind after another into the same
// number.
BOOL ParseNumberKind(const BYTE* profile, int kind, const char* pic, const char* text, BYTE* out) {
  PicRequest r;
  Init(&r, profile, kind);
  r.picture = pic;
  r.text = text;
  if (!PicParseNumber(&r)) return FALSE;
  NumCopy(out, r.number);
  return TRUE;
}

// Callers pass -1 for decimals except in the Decimal and Percentage formats, which pass the
// profile's digit count.
BOOL FormatNumberKind(const BYTE* profile, int kind, const char* pic, int decimals,
                      const BYTE* value, char* buf, int size) {
  PicRequest r;
  Init(&r, profile, kind);
  r.picture = pic;
  r.decimals = decimals;
  NumCopy(r.number, value);
  r.out = buf;
  r.outSize = size;
  return PicFormatNumber(&r);
}

// A text that does not fit yields an empty buffer and FALSE, not a cut text: size 5 takes at most
// 4 characters and the NUL.
BOOL CopyOut(const std::string& s, char* buf, int size) {
  if (!buf || size < 1) return FALSE;
  if ((int)s.size() + 1 > size) {
    buf[0] = 0;
    return FALSE;
  }
  memcpy(buf, s.c_str(), s.size() + 1);
  return TRUE;
}

bool Empty(const char* text) {
  if (!text) return true;
  while (*text == ' ' || *text == '\t') text++;
  return *text == 0;
}

// Reads a literal's text by a picture in the engine's strict mode: its code, the parts and the
// characters read.
int ReadLiteral(const std::string& text, int kind, const char* picture, DateParts* parts,
                int* consumed) {
  PicRequest r;
  PicInit(&r);
  r.kind = kind;
  r.picture = picture;
  r.text = text.c_str();
  // The request only points at the text's characters, so the string has to outlive this call.
  int code = PicParseDateLiteral(&r);
  *parts = r.parts;
  *consumed = r.consumed;
  return code;
}

// The time reader of literals: the run of digits and points at text, read by the literal time
// picture. Returns the run's length, 0 when it is no time, -1 for an invalid one.
int ReadTimeRun(const char* text, DateParts* parts) {
  int n = 0;
  while (IsDigit(text[n]) || text[n] == '.') n++;
  // Runs outside 8 to 15 characters are refused before the engine sees them: "12.30" has 5 and
  // gives 0.
  if (n < 8 || n > 15) return 0;
  int consumed = 0;
  int code = ReadLiteral(std::string(text, n), PIC_TIME, FMT_LITERAL_TIME_PICTURE, parts, &consumed);
  if (code == PIC_LITERAL_RANGE) return -1;
  // A run read only in part is no time at all, not a shorter one.
  if (code != PIC_LITERAL_OK || consumed != n) return 0;
  return n;
}

}  // namespace

// The table is copied, so the caller's struct may go away afterwards; null removes all callbacks.
void FmtSetFieldAccess(const FmtFieldAccess* access) {
  if (access) g_access = *access;
  else g_access = FmtFieldAccess{};
}

void FmtSetMessageProc(FmtMessageProc proc) { g_messageProc = proc; }

void FmtMessageBox(int, const char* text) {
  MsgBoxText(GetActiveWindow(), text, MsgProductName(), MB_OK | MB_ICONEXCLAMATION);
}

// Without an installed procedure the message is dropped, and the caller still gets its FALSE.
void FmtMessage(int id, const char* text) {
  if (g_messageProc) g_messageProc(id, text);
}

// Only report 1 shows anything. The offending text is cut to 39 characters, which with the 22 of
// the longer prefix stays well inside msg.
void FmtReportValueError(int report, const char* text, int id) {
  if (report != 1) return;
  char cut[40];
  snprintf(cut, sizeof cut, "%s", text ? text : "");
  char msg[96];
  if (id == FMT_MSG_INVALID_DATE) snprintf(msg, sizeof msg, "Invalid date value: %s", cut);
  else snprintf(msg, sizeof msg, "Invalid number value: %s", cut);
  FmtMessage(id, msg);
}

void FmtReportFormatError(int report) {
  if (report != 1) return;
  FmtMessage(FMT_MSG_INVALID_FORMAT, "Invalid format value");
}

// Every negative word, whichever picture source it names, becomes the one Picture code that
// callers compare with.
int FmtFieldFormat(HWND field, WORD attr) {
  int w = FieldWord(field, attr);
  return w < 0 ? FMT_Format_Picture : w;
}

BOOL FmtFieldPicture(HWND field, char* buf, int size, WORD attr) {
  if (!buf || size < 1) return FALSE;
  buf[0] = 0;
  int w = FieldWord(field, attr);
  if (w >= 0) return FALSE;
  // -1 means the picture is kept with the item itself; other negative words are looked up in the
  // pool first, then among the named formats.
  if (w == -1) return g_access.itemPicture && g_access.itemPicture(field, attr, buf, size);
  // A pool text too long for buf ends the search with FALSE; the named formats are not asked.
  if (const char* t = FmtPoolText(w)) return CopyOut(t, buf, size);
  return g_access.namedFormat && g_access.namedFormat(w, buf, size);
}

BOOL FmtParseNumberForField(HWND field, BYTE* value, const char* text, int report) {
  int format = field ? FmtFieldFormat(field, FMT_ATTR_FORMAT) : 0;
  std::string t = text ? text : "";
  if (field && FmtFieldFormat(field, FMT_ATTR_INPUTMASK) == FMT_Format_Picture) {
    char mask[256], stripped[256];
    if (FmtFieldPicture(field, mask, sizeof mask, FMT_ATTR_INPUTMASK)) {
      // When the mask does not fit the text, an unformatted field fails here, while a formatted
      // one goes on with the text as typed.
      if (MaskStrip(mask, t.c_str(), stripped, sizeof stripped)) {
        t = stripped;
      } else if (format == 0) {
        FmtReportValueError(report, t.c_str(), FMT_MSG_INVALID_NUMBER);
        return FALSE;
      }
    }
  }
  NUMBER v;
  // Blankness is tested after the mask is stripped and before the format is checked, so an
  // untouched mask can give NULL, and blank text succeeds under any format.
  if (Empty(t.c_str()) || format == 0) {
    if (Empty(t.c_str())) {
      NumSetNull(value);
      return TRUE;
    }
    const BYTE* def = FmtDefaultCountry();
    // The scientific picture is the second try because FmtNumberToText writes numbers above the
    // threshold that way; its output can thus be read back.
    if (ParseNumberKind(def, PIC_NUMBER, nullptr, t.c_str(), v) ||
        ParseNumberKind(def, PIC_NUMBER_PICTURE, FMT_SCIENTIFIC_PICTURE, t.c_str(), v)) {
      NumCopy(value, v);
      return TRUE;
    }
    FmtReportValueError(report, t.c_str(), FMT_MSG_INVALID_NUMBER);
    return FALSE;
  }
  if (format != FMT_Format_Currency && format != FMT_Format_Decimal &&
      format != FMT_Format_Picture && format != FMT_Format_Percentage) {
    FmtReportFormatError(report);
    return FALSE;
  }
  FieldProfile fp(field);
  if (!fp.profile) return FALSE;
  bool ok = false;
  if (format == FMT_Format_Currency) {
    ok = ParseNumberKind(fp.profile, PIC_CURRENCY, nullptr, t.c_str(), v);
  } else if (format == FMT_Format_Decimal) {
    ok = ParseNumberKind(fp.profile, PIC_NUMBER, nullptr, t.c_str(), v);
  } else if (format == FMT_Format_Picture) {
    // A plain number is accepted even in a picture field; the picture is consulted only when that
    // fails.
    ok = ParseNumberKind(fp.profile, PIC_NUMBER, nullptr, t.c_str(), v);
    char pic[256];
    if (!ok && FmtFieldPicture(field, pic, sizeof pic, FMT_ATTR_FORMAT))
      ok = ParseNumberKind(fp.profile, PIC_NUMBER_PICTURE, pic, t.c_str(), v);
  } else {
    std::string p = t;
    // The sign is optional and only the first one is removed: "12.5%" and "12.5" both parse as
    // 12.5 and are shifted two places to 0.125.
    size_t pct = p.find('%');
    if (pct != std::string::npos) p.erase(pct, 1);
    ok = ParseNumberKind(fp.profile, PIC_NUMBER, nullptr, p.c_str(), v) && NumShift10(v, v, -2);
  }
  // Last try for all four formats, on t and not on the text without its percent sign. No shift by
  // 100 follows, matching FmtFormatNumberForField, which writes scientific values unshifted in
  // percentage fields too.
  if (!ok) ok = ParseNumberKind(fp.profile, PIC_NUMBER_PICTURE, FMT_SCIENTIFIC_PICTURE, t.c_str(), v);
  if (!ok) {
    FmtReportValueError(report, t.c_str(), FMT_MSG_INVALID_NUMBER);
    return FALSE;
  }
  NumCopy(value, v);
  return TRUE;
}

BOOL FmtNumberToText(const BYTE* value, char* buf, int size) {
  if (!buf || size < 1) return FALSE;
  if (NumIsNull(value)) {
    buf[0] = 0;
    return TRUE;
  }
  const BYTE* def = FmtDefaultCountry();
  if (AboveThreshold(value))
    return FormatNumberKind(def, PIC_NUMBER_PICTURE, FMT_SCIENTIFIC_PICTURE, -1, value, buf, size);
  return FormatNumberKind(def, PIC_NUMBER, nullptr, -1, value, buf, size);
}

BOOL FmtFormatNumberForField(HWND field, char* buf, int size, const BYTE* value) {
  if (!buf || size < 1) return FALSE;
  if (NumIsNull(value)) {
    buf[0] = 0;
    return TRUE;
  }
  int format = FmtFieldFormat(field, FMT_ATTR_FORMAT);
  // The input mask shapes the output only when the field has no format of its own; it is applied
  // to the canonical text.
  if (format == 0 && FmtFieldFormat(field, FMT_ATTR_INPUTMASK) == FMT_Format_Picture) {
    char mask[256], text[NUM_TEXT_MAX];
    if (!FmtNumberToText(value, text, sizeof text)) return FALSE;
    if (FmtFieldPicture(field, mask, sizeof mask, FMT_ATTR_INPUTMASK) &&
        MaskApply(mask, text, buf, size))
      return TRUE;
    return CopyOut(text, buf, size);     // a value the mask cannot show stays readable
  }
  if (format == 0) return FmtNumberToText(value, buf, size);
  if (format != FMT_Format_Picture && format != FMT_Format_Currency &&
      format != FMT_Format_Decimal && format != FMT_Format_Percentage) {
    FmtReportFormatError(1);
    return FALSE;
  }
  FieldProfile fp(field);
  if (!fp.profile) return FALSE;
  // Tested before the format is looked at, so a very large value is written scientific in every
  // format, without currency form or percent sign.
  if (AboveThreshold(value))
    return FormatNumberKind(fp.profile, PIC_NUMBER_PICTURE, FMT_SCIENTIFIC_PICTURE, -1, value, buf,
                            size);
  // Capped at 18 decimals; used by the Decimal and Percentage cases below.
  int digits = GetWord(fp.profile, fcIDigits);
  if (digits > 18) digits = 18;
  switch (format) {
    case FMT_Format_Picture: {
      char pic[256];
      if (!FmtFieldPicture(field, pic, sizeof pic, FMT_ATTR_FORMAT) ||
          !FormatNumberKind(fp.profile, PIC_NUMBER_PICTURE, pic, -1, value, buf, size)) {
        FmtReportFormatError(1);
        return FALSE;
      }
      return TRUE;
    }
    case FMT_Format_Currency:
      return FormatNumberKind(fp.profile, PIC_CURRENCY, nullptr, -1, value, buf, size);
    case FMT_Format_Decimal:
      return FormatNumberKind(fp.profile, PIC_NUMBER, nullptr, digits, value, buf, size);
    default: {
      NUMBER p;
      // The reverse of the parser's shift: 0.125 becomes 12.5 and is shown with "%" behind it.
      if (!NumShift10(p, value, 2)) return FALSE;
      // One byte is held back so that the sign appended next still fits before the NUL.
      if (!FormatNumberKind(fp.profile, PIC_NUMBER, nullptr, digits, p, buf, size - 1)) return FALSE;
      strcat(buf, "%");
      return TRUE;
    }
  }
}

BOOL FmtParseDateForField(HWND field, BYTE* value, const char* text, int report) {
  int format = field ? FmtFieldFormat(field, FMT_ATTR_FORMAT) : 0;
  // Unlike in the number parser, the format is checked first: blank text in a field with an
  // unsuitable format fails.
  if (format != 0 && format != FMT_Format_Date && format != FMT_Format_Time &&
      format != FMT_Format_DateTime && format != FMT_Format_Picture) {
    FmtReportFormatError(report);
    return FALSE;
  }
  if (Empty(text)) {
    NumSetNull(value);
    // NumSetNull comes first because this overwrites its first byte, marking the empty value as
    // one of a Date or Time field.
    if (format == FMT_Format_Date) value[0] = NUM_EMPTY_DATE;
    else if (format == FMT_Format_Time) value[0] = NUM_EMPTY_TIME;
    return TRUE;
  }
  PicRequest r;
  bool ok;
  if (format == 0) {
    Init(&r, FmtDefaultCountry(), PIC_DATETIME);
    r.picture = FMT_DATETIME_PICTURE;
    r.text = text;
    ok = PicParseDate(&r);
  } else {
    // The profile is released at the end of this block; after it only the parsed parts and hasDate
    // are read from the request.
    FieldProfile fp(field);
    if (!fp.profile) return FALSE;
    int kind = format == FMT_Format_Date ? PIC_DATE
               : format == FMT_Format_Time ? PIC_TIME : PIC_DATETIME;
    Init(&r, fp.profile, kind);
    r.text = text;
    ok = PicParseDate(&r);
    if (!ok && kind == PIC_DATETIME) {
      r.kind = PIC_TIME;                 // a time alone, on 1899-01-01 below
      ok = PicParseDate(&r);
      // Put back so that the picture try below reads a date with time again, not a time alone.
      r.kind = kind;
    }
    char pic[256];
    if (!ok && format == FMT_Format_Picture &&
        FmtFieldPicture(field, pic, sizeof pic, FMT_ATTR_FORMAT)) {
      r.picture = pic;
      ok = PicParseDate(&r);
      // pic ends with this block while r lives on, so the pointer must not stay in the request.
      r.picture = nullptr;
    }
  }
  if (!ok) {
    FmtReportValueError(report, text, FMT_MSG_INVALID_DATE);
    return FALSE;
  }
  DateParts p = r.parts;
  // A text with only a time is stored on 1899-01-01, the same day FmtParseDateLiteral uses.
  if (!r.hasDate) {
    p.year = 1899;
    p.month = 1;
    p.day = 1;
  }
  NUMBER v;
  // Parts that were read but make no date value are reported like unreadable text, and value stays
  // as it was.
  if (!DatMake(v, &p)) {
    FmtReportValueError(report, text, FMT_MSG_INVALID_DATE);
    return FALSE;
  }
  NumCopy(value, v);
  return TRUE;
}

// The buffer is emptied first, so NULL gives an empty text with TRUE, and a value that cannot be
// split leaves an empty text with FALSE.
BOOL FmtDateTimeToText(char* buf, int size, const BYTE* value) {
  if (!buf || size < 1) return FALSE;
  buf[0] = 0;
  if (NumIsNull(value)) return TRUE;
  PicRequest r;
  PicInit(&r);
  r.kind = PIC_DATETIME;
  r.picture = FMT_DATETIME_PICTURE;
  if (!DatSplit(value, &r.parts)) return FALSE;
  r.out = buf;
  r.outSize = size;
  return PicFormatDate(&r);
}

BOOL FmtFormatDateForField(HWND field, char* buf, int size, const BYTE* value) {
  if (!buf || size < 1) return FALSE;
  int format = FmtFieldFormat(field, FMT_ATTR_FORMAT);
  if (format == 0) return FmtDateTimeToText(buf, size, value);
  if (format != FMT_Format_Date && format != FMT_Format_Time && format != FMT_Format_DateTime &&
      format != FMT_Format_Picture) {
    FmtReportFormatError(1);
    return FALSE;
  }
  buf[0] = 0;
  if (NumIsNull(value)) return TRUE;
  FieldProfile fp(field);
  if (!fp.profile) return FALSE;
  PicRequest r;
  int kind = format == FMT_Format_Date ? PIC_DATE
             : format == FMT_Format_Time ? PIC_TIME : PIC_DATETIME;
  Init(&r, fp.profile, kind);
  // Declared at function level because the request keeps pointing at it until PicFormatDate has
  // run.
  char pic[256];
  if (format == FMT_Format_Picture) {
    if (!FmtFieldPicture(field, pic, sizeof pic, FMT_ATTR_FORMAT)) {
      FmtReportFormatError(1);
      return FALSE;
    }
    r.picture = pic;
  }
  if (!DatSplit(value, &r.parts)) {
    FmtReportFormatError(1);
    return FALSE;
  }
  r.out = buf;
  r.outSize = size;
  if (!PicFormatDate(&r)) {
    FmtReportFormatError(1);
    return FALSE;
  }
  return TRUE;
}

// Returns the characters used, leading white space included, 0 when no literal starts here, or -1
// for one that is out of range. A ten-character date behind two spaces gives 12. On 0 value is
// NULL.
int FmtParseDateLiteral(const char* text, BYTE* value) {
  NumSetNull(value);
  if (!text || !*text) return 0;
  int lead = 0;
  while (text[lead] && isspace((BYTE)text[lead])) lead++;
  const char* s = text + lead;
  int len = (int)strlen(s);
  DateParts parts;
  if (IsDigit(s[0]) && len >= 10) {
    std::string first(s, 10);
    if (!IsDigit(first[9]) || first.find_first_of(",/") != std::string::npos) return 0;
    int consumed = 0;
    int code = ReadLiteral(first, PIC_DATE, FMT_LITERAL_DATE_PICTURE, &parts, &consumed);
    if (code == PIC_LITERAL_RANGE) return -1;
    if (code == PIC_LITERAL_OK && consumed == 10) {
      int n = 10;
      // The dash belongs to the literal only when a time follows. In a date followed by "-5" the
      // run is too short for a time, so 10 is returned and the dash is left to the caller.
      if (s[10] == '-') {
        DateParts t;
        int u = ReadTimeRun(s + 11, &t);
        if (u < 0) return -1;
        if (u > 0) {
          parts.hour = t.hour;
          parts.minute = t.minute;
          parts.second = t.second;
          parts.hundredths = t.hundredths;
          parts.micros = t.micros;
          // Ten characters of date, the dash and the time's run: 19 for a time of 8 characters.
          n = 11 + u;
        }
      }
      if (!DatMake(value, &parts)) return -1;
      return lead + n;
    }
  }
  // A time alone.
  if (!IsDigit(s[0]) || len < 8) return 0;
  int u = ReadTimeRun(s, &parts);
  // Passes on both 0, no time, and -1, an invalid one.
  if (u <= 0) return u;
  parts.year = 1899;
  parts.month = 1;
  parts.day = 1;
  if (!DatMake(value, &parts)) return -1;
  return lead + u;
}

namespace {
// Only stored and handed out here; the conversions above and FmtStripMask do not consult it.
BOOL g_keepMask = FALSE;
}  // namespace
void FmtSetKeepMask(BOOL keep) { g_keepMask = keep ? TRUE : FALSE; }
BOOL FmtKeepMask() { return g_keepMask; }

// Returns the length of the text as it is left. Without a usable mask, or when stripping fails,
// the text is unchanged.
int FmtStripMask(HWND field, char* text) {
  if (!text) return 0;
  int len = (int)strlen(text);
  if (FmtFieldFormat(field, FMT_ATTR_INPUTMASK) != FMT_Format_Picture) return len;
  char mask[256];
  // Stripping goes into a copy limited to the original length, so a failure leaves text intact and
  // the copy back cannot outgrow it.
  std::string out(len + 1, '\0');
  if (!FmtFieldPicture(field, mask, sizeof mask, FMT_ATTR_INPUTMASK) ||
      !MaskStrip(mask, text, &out[0], len + 1))
    return len;
  strcpy(text, out.c_str());
  return (int)strlen(text);
}
