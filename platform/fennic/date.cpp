// Date/Time values as days from day 0 (1900-01-01) plus the fraction of the day: components,
// day numbers on the proleptic Gregorian calendar, moving and differences (rules in date.h).
// Owns no state; the callers of date.h land here.
#include "platform/fennic/date.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace {

const int64_t kMicrosPerDay = 86400000000LL;
// The first and last day numbers DatSplit accepts, years 1 to 9999; the bound also keeps the day
// small enough for its cast to LONG.
const int64_t kFirstDay = DatDayNumber(1, 1, 1);
const int64_t kLastDay = DatDayNumber(9999, 12, 31);

// The microseconds of a day as a number, made once.
void MicrosPerDay(BYTE* v) {
  // Built on the first call and copied from then on, so a split does not convert the constant
  // again.
  static const struct PerDay {
    NUMBER n;
    PerDay() { NumFromInt64(n, kMicrosPerDay); }
  } kPerDay;
  NumCopy(v, kPerDay.n);
}

}  // namespace

// Parts are checked before any arithmetic. 1900-01-02 06:00 is day 1 plus 21600000000 /
// 86400000000, so 1.25.
BOOL DatMake(BYTE* v, const DateParts* p) {
  if (!DatPartsValid(p)) {
    NumSetNull(v);
    return FALSE;
  }
  // The cast makes the whole sum 64-bit; a day's microseconds overflow 32 bits.
  int64_t micros = ((int64_t)p->hour * 3600 + p->minute * 60 + p->second) * 1000000 +
                   DatMicrosecond(p);
  // the days plus the day's fraction (rounded to the number's precision before the sum)
  return NumAddQuotient(v, DatDayNumber(p->year, p->month, p->day), micros, kMicrosPerDay);
}

BOOL DatSplit(const BYTE* v, DateParts* p) {
  if (NumIsNull(v)) return FALSE;
  NUMBER day, frac, perDay;
  // Floor, not truncation, keeps the fraction from going negative before 1900: -0.25 is day -1
  // plus 0.75, so 1899-12-31 18:00.
  NumFloor(day, v);
  int64_t n = NumToInt64(day);
  if (n < kFirstDay || n > kLastDay) return FALSE;
  NumSub(frac, v, day);
  MicrosPerDay(perDay);
  NumMul(frac, frac, perDay);
  NumRound(frac, frac, 0);
  int64_t micros = NumToInt64(frac);
  // Rounding can reach a full day when the time is within half a microsecond of midnight; it then
  // becomes 00:00 of the next day, refused past the last day.
  if (micros >= kMicrosPerDay) {
    n++;
    micros -= kMicrosPerDay;
    if (n > kLastDay) return FALSE;
  }
  if (micros < 0) micros = 0;
  DatFromDayNumber((LONG)n, p);
  int64_t secs = micros / 1000000;
  p->hour = (WORD)(secs / 3600);
  p->minute = (WORD)(secs / 60 % 60);
  p->second = (WORD)(secs % 60);
  DatSetMicrosecond(p, (long)(micros % 1000000));
  return TRUE;
}

void DatBaseDate(BYTE* v) { NumSetZero(v); }

LONG DatWholeDays(const BYTE* v) {
  NUMBER d;
  if (NumIsNull(v)) return 0;
  NumFloor(d, v);
  return NumToLong(d);
}

void DatFromDays(BYTE* v, LONG days) { NumFromLong(v, days); }

int DatWeekday(const BYTE* v) {
  // Tested here because DatWholeDays gives 0 for null, which would read as a Monday.
  if (NumIsNull(v)) return -1;
  return DatWeekdayOfDay(DatWholeDays(v));
}

BOOL DatAddDaysNumber(BYTE* r, const BYTE* v, const BYTE* days) {
  if (NumIsNull(v)) {
    NumSetNull(r);
    return TRUE;
  }
  // Works on a copy, since a null count is turned into zero in place and the caller's number is
  // const.
  NUMBER d;
  NumCopy(d, days);
  NumNullToZero(d);
  return NumAdd(r, v, d);
}

BOOL DatSubDaysNumber(BYTE* r, const BYTE* v, const BYTE* days) {
  NUMBER d;
  NumCopy(d, days);
  NumNegate(d);
  return DatAddDaysNumber(r, v, d);
}

BOOL DatAddDays(BYTE* r, const BYTE* v, double days) {
  NUMBER d;
  if (!NumFromDouble(d, days)) {
    NumSetNull(r);
    return FALSE;
  }
  return DatAddDaysNumber(r, v, d);
}

BOOL DatSubDays(BYTE* r, const BYTE* v, double days) { return DatAddDays(r, v, -days); }

void DatDiff(BYTE* r, const BYTE* a, const BYTE* b) {
  if (NumIsNull(a) || NumIsNull(b)) {
    NumSetZero(r);
    return;
  }
  // A failed subtraction also gives 0, the same answer as for equal dates.
  if (!NumSub(r, a, b)) NumSetZero(r);
}

double DatDiffDays(const BYTE* a, const BYTE* b) {
  NUMBER r;
  DatDiff(r, a, b);
  return NumToDouble(r);
}

BOOL DatAddMonths(BYTE* r, const BYTE* v, LONG months) {
  DateParts p;
  if (!DatSplit(v, &p)) {
    NumSetNull(r);
    // A null date is a success with a null result; a date that cannot be split is a failure.
    return NumIsNull(v);
  }
  // Months counted from year 0: 2024-01-31 plus 1 gives 24289, so year 2024, month 2, and the day
  // is cut to 29.
  int64_t m = (int64_t)p.year * 12 + (p.month - 1) + months;
  // Rounds down for negative totals too, so the month stays 1 to 12: -1 gives year -1, month 12,
  // which the range check then refuses.
  int64_t y = m >= 0 ? m / 12 : -((-m + 11) / 12);
  int mon = (int)(m - y * 12) + 1;
  if (y < 1 || y > 9999) {
    NumSetNull(r);
    return FALSE;
  }
  p.year = (WORD)y;
  p.month = (WORD)mon;
  int last = DatDaysInMonth(p.year, p.month);
  if (p.day > last) p.day = (WORD)last;
  return DatMake(r, &p);
}

BOOL DatAddYears(BYTE* r, const BYTE* v, LONG years) {
  // Tested in 64 bits before the product is formed as a LONG below.
  if ((int64_t)years * 12 > INT32_MAX || (int64_t)years * 12 < INT32_MIN) {
    NumSetNull(r);
    return FALSE;
  }
  return DatAddMonths(r, v, years * 12);
}

void DatCurrentTime(BYTE out[4]) {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  struct tm lt;
  localtime_r(&t, &lt);
  out[0] = (BYTE)lt.tm_hour;
  out[1] = (BYTE)lt.tm_min;
  // A leap second can be reported as 60; it is held at 59.
  out[2] = (BYTE)(lt.tm_sec > 59 ? 59 : lt.tm_sec);
  out[3] = (BYTE)(tv.tv_usec / 10000);
}

void DatCurrentDate(BYTE out[4]) {
  time_t t = time(nullptr);
  struct tm lt;
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900;
  out[0] = (BYTE)(year / 100);
  out[1] = (BYTE)(year % 100);
  out[2] = (BYTE)(lt.tm_mon + 1);
  out[3] = (BYTE)lt.tm_mday;
}

BOOL DatNow(BYTE* v) {
  BYTE d[4], t[4];
  DatCurrentDate(d);
  DatCurrentTime(t);
  // Fields go in record order, month and day before year; century 20 and year 24 join to 2024.
  DateParts p = {d[2], d[3], (WORD)(d[0] * 100 + d[1]), t[0], t[1], t[2], t[3], 0};
  return DatMake(v, &p);
}
