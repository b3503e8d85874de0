// Number and date services of the formula library over the 13-byte decimals and the date
// values of platform/vantor and platform/fennic: the date-text parser of date literals and
// StrToDate, moving a date by date units, the rewriting of date literals in the context's
// pictures and conversion formats, and the international settings of the formatting
// functions (WIN.INI's [intl], read at first use and again after a WIN.INI change). The
// scanner, parser, evaluator and function library call it.
#include "xel/xelint.h"

#include <cstring>

#include "platform/fennic/date.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"

namespace {
bool g_intlValid = false;
PicRequest g_intl;

// Further date shapes the scanner accepts beside the settings' own forms.
const char* const kExtraPictures[] = {
    "d.M.yyyy H:m:s", "d.M.yyyy H:m", "d.M.yyyy", "d.M.yy", "d-MMM-yyyy", "d-MMM-yy",
    "d.MMM.yyyy",     "d.MMM.yy",     "d MMM yyyy", "d MMM yy", "d MMMM yyyy", "d MMMM, yyyy",
    "M-d-yyyy",       "M-d-yy",       "yyyy-M-d",   "yyyy-M-d H:m:s", "H:m:s", "H:m",
};

bool ParseParts(const char* text, DateParts* parts, bool* hasDate, bool* hasTime) {
  PicRequest r;
  XelIntlRequest(&r);
  r.text = text;
  r.kind = PIC_DATETIME;
  bool ok = PicParseDate(&r);
  if (!ok) {
    XelIntlRequest(&r);
    r.text = text;
    r.kind = PIC_TIME;
    ok = PicParseDate(&r);
  }
  for (size_t i = 0; !ok && i < sizeof kExtraPictures / sizeof *kExtraPictures; i++) {
    XelIntlRequest(&r);
    r.text = text;
    r.kind = PIC_DATETIME;
    r.picture = kExtraPictures[i];
    ok = PicParseDate(&r);
  }
  if (!ok) return false;
  *parts = r.parts;
  *hasDate = r.hasDate;
  *hasTime = r.hasTime;
  if (!r.hasDate) {
    parts->month = 1;
    parts->day = 1;
    parts->year = 1899;
  }
  return DatPartsValid(parts);
}

LONG FloorDiv(int64_t a, int64_t b, int64_t* rem) {
  int64_t q = a / b, r = a % b;
  if (r < 0) {
    r += b;
    q--;
  }
  *rem = r;
  return (LONG)q;
}
}  // namespace

namespace {
// One text of the [intl] section of WIN.INI; an absent key keeps the value given.
void IntlText(const char* key, char* field, int size) {
  char buf[64];
  GetProfileString("intl", key, field, buf, sizeof buf);
  lstrcpyn(field, buf, size);
}

// A separator: the first character of its text. An empty decimal separator keeps the one
// given; an empty thousands separator means no grouping.
void IntlChar(const char* key, char* field, bool mayBeEmpty) {
  char text[2] = {*field, 0};
  IntlText(key, text, sizeof text);
  if (*text || mayBeEmpty) *field = *text;
}

int IntlInt(const char* key, int value, int limit) {
  int v = (int)(SHORT)GetProfileInt("intl", key, value);
  return v < 0 ? value : v > limit ? limit : v;
}

// The international settings as the system has them: the [intl] section of WIN.INI over the
// United States defaults.
void ReadIntl(PicRequest* r) {
  PicInit(r);
  IntlChar("sDecimal", &r->decimalSep, false);
  IntlChar("sThousand", &r->thousandSep, true);
  IntlChar("sDate", &r->dateSep, false);
  IntlText("sTime", r->timeSep, sizeof r->timeSep);
  IntlText("sCurrency", r->currency, sizeof r->currency);
  IntlText("s1159", r->am, sizeof r->am);
  IntlText("s2359", r->pm, sizeof r->pm);
  char shortDate[sizeof r->shortDate];
  lstrcpyn(shortDate, r->shortDate, sizeof shortDate);
  IntlText("sShortDate", r->shortDate, sizeof r->shortDate);
  if (!*r->shortDate) lstrcpyn(r->shortDate, shortDate, sizeof r->shortDate);   // dates need one
  IntlText("sLongDate", r->longDate, sizeof r->longDate);
  r->iDate = IntlInt("iDate", r->iDate, 2);
  r->iTime = IntlInt("iTime", r->iTime, 1);
  r->iTLZero = IntlInt("iTLZero", r->iTLZero, 1);
  r->iLzero = IntlInt("iLzero", r->iLzero, 1);
  r->iDigits = IntlInt("iDigits", r->iDigits, 18);
  r->iCurrDigits = IntlInt("iCurrDigits", r->iCurrDigits, 18);
  r->iCurrency = IntlInt("iCurrency", r->iCurrency, 3);
  r->iNegCurr = IntlInt("iNegCurr", r->iNegCurr, 15);
}
}  // namespace

void XelIntlRequest(PicRequest* r) {
  if (!g_intlValid) {
    ReadIntl(&g_intl);
    g_intlValid = true;
  }
  *r = g_intl;
}

void XelIntlChanged() { g_intlValid = false; }

BOOL XelDateFromText(const char* text, BYTE* out) {
  DateParts p;
  bool d, t;
  if (!text || !ParseParts(text, &p, &d, &t)) return FALSE;
  return DatMake(out, &p);
}

void XelMoveDate(BYTE* r, const BYTE* d, const BYTE* n, int unit, bool subtract) {
  NUMBER out;
  NumSetNull(out);
  int64_t count = NumIsNull(n) ? 0 : NumToInt64(n);
  if (subtract) count = -count;
  if (count > 0x7FFFFFFF || count < -0x7FFFFFFF) {
    NumCopy(r, out);
    return;
  }
  DateParts p;
  switch (unit) {
    case 2: DatAddMonths(out, d, (LONG)count); break;
    case 4: DatAddYears(out, d, (LONG)count); break;
    case 8:
    case 16:
    case 32:
      if (DatSplit(d, &p)) {
        int64_t step = unit == 8 ? 3600 : unit == 16 ? 60 : 1;
        int64_t secs = (int64_t)p.hour * 3600 + p.minute * 60 + p.second + count * step, rem;
        LONG days = FloorDiv(secs, 86400, &rem);
        int64_t day = (int64_t)DatDayNumber(p.year, p.month, p.day) + days;
        if (day > -700000 && day < 3000000) {
          DateParts q = p;
          DatFromDayNumber((LONG)day, &q);
          q.hour = (WORD)(rem / 3600);
          q.minute = (WORD)(rem / 60 % 60);
          q.second = (WORD)(rem % 60);
          if (!DatMake(out, &q)) NumSetNull(out);
        }
      }
      break;
    default: DatAddDays(out, d, (double)count); break;
  }
  NumCopy(r, out);
}

void XelDefaultDateText(const BYTE* d, std::string* out) {
  out->clear();
  PicRequest r;
  XelIntlRequest(&r);
  if (!DatSplit(d, &r.parts)) return;
  char buf[128];
  r.kind = PIC_DATETIME;
  r.out = buf;
  r.outSize = sizeof buf;
  if (PicFormatDate(&r)) *out = buf;
}

namespace {

// A date text formatted with the context's picture of its kind (date, date-time, time); which
// gets the kind. The text stays as it is when it has no picture of that kind.
bool FormatWithPicture(const XelContext* c, const char* text, int* which, std::string* out) {
  DateParts p;
  bool hasDate, hasTime;
  *out = text;
  if (!ParseParts(text, &p, &hasDate, &hasTime)) return false;
  *which = hasDate && hasTime ? 1 : hasDate ? 0 : 2;
  static const int kKinds[3] = {PIC_DATE, PIC_DATETIME, PIC_TIME};
  if (c->picture[*which].empty()) return true;
  PicRequest r;
  XelIntlRequest(&r);
  char buf[256];
  r.kind = kKinds[*which];
  r.picture = c->picture[*which].c_str();
  r.parts = p;
  r.out = buf;
  r.outSize = sizeof buf;
  if (!PicFormatDate(&r)) return false;
  *out = buf;
  return true;
}

// A conversion string is the host's: only its "%s" is filled, nothing else is a format.
std::string FillConversion(const std::string& format, const std::string& text) {
  size_t at = format.find("%s");
  return at == std::string::npos ? format : format.substr(0, at) + text + format.substr(at + 2);
}

}  // namespace

BOOL XelFormatDateLiteral(XelContext* c, const char* text, std::string* out) {
  int which = 0;
  std::string s;
  if (!FormatWithPicture(c, text, &which, &s)) {
    *out = text;
    return FALSE;
  }
  if (c->picture[which].empty()) {
    *out = text;
    return TRUE;
  }
  if ((c->dateConvertMode & 0x02) && c->convertSet[which]) s = FillConversion(c->convert[which], s);
  *out = s;
  return TRUE;
}

std::string XelFormatDateValue(const XelContext* c, const char* text, bool setMode) {
  bool converting = c->convertSet[0] || c->convertSet[1] || c->convertSet[2];
  if (!converting || (c->dateConvertMode & 0x02)) return text;
  int which = 0;
  std::string s;
  if (!FormatWithPicture(c, text, &which, &s)) return text;
  if ((c->dateConvertMode & 0x01) && setMode) return FillConversion("'%s'", s);
  return c->convertSet[which] ? FillConversion(c->convert[which], s) : s;
}
