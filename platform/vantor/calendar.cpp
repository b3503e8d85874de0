// The calendar: components record accessors and proleptic Gregorian day numbers (day 0 is
// 1900-01-01). Owns no state; the picture engine and the date services call it.
#include "platform/vantor/calendar.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: -1 gives era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, with March as 0: April gives 155 / 5 = 31, May 308 / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing. The last term matters on an era's final day: 146096 -
  // 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = (int)(doy - (153 * mp + 2) / 5 + 1);
  *m = (int)(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

constexpr int64_t kDay0 = DaysFromCivil(1900, 1, 1);

}  // namespace

void DatPartsFromBytes(DateParts* p, const BYTE* rec) {
  p->month = GetWord(rec, dpMonth);
  p->day = GetWord(rec, dpDay);
  p->year = GetWord(rec, dpYear);
  p->hour = GetWord(rec, dpHour);
  p->minute = GetWord(rec, dpMinute);
  p->second = GetWord(rec, dpSecond);
  p->hundredths = GetWord(rec, dpFraction1);
  p->micros = GetWord(rec, dpFraction2);
}

void DatPartsToBytes(BYTE* rec, const DateParts* p) {
  SetWord(rec, dpMonth, p->month);
  SetWord(rec, dpDay, p->day);
  SetWord(rec, dpYear, p->year);
  SetWord(rec, dpHour, p->hour);
  SetWord(rec, dpMinute, p->minute);
  SetWord(rec, dpSecond, p->second);
  SetWord(rec, dpFraction1, p->hundredths);
  SetWord(rec, dpFraction2, p->micros);
}

// Hundredths 25 and micros 1234 make 251234; DatSetMicrosecond splits it back.
long DatMicrosecond(const DateParts* p) { return (long)p->hundredths * 10000 + p->micros; }

void DatSetMicrosecond(DateParts* p, long micros) {
  p->hundredths = (WORD)(micros / 10000);
  p->micros = (WORD)(micros % 10000);
}

BOOL DatIsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DatDaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month 0 or 13 has no days, so no day can be valid in it.
  if (month < 1 || month > 12) return 0;
  return month == 2 && DatIsLeapYear(year) ? 29 : kDays[month - 1];
}

BOOL DatPartsValid(const DateParts* p) {
  return p->year >= 1 && p->year <= 9999 && p->month >= 1 && p->month <= 12 && p->day >= 1 &&
         p->day <= DatDaysInMonth(p->year, p->month) && p->hour <= 23 && p->minute <= 59 &&
         p->second <= 59 && p->hundredths <= 99 && p->micros <= 9999;
}

// Checks nothing: January 32 counts as February 1.
LONG DatDayNumber(int year, int month, int day) {
  return (LONG)(DaysFromCivil(year, month, day) - kDay0);
}

// Sets the date fields only; the time fields keep their values.
void DatFromDayNumber(LONG n, DateParts* p) {
  int64_t y;
  int m, d;
  CivilFromDays((int64_t)n + kDay0, &y, &m, &d);
  p->year = (WORD)y;
  p->month = (WORD)m;
  p->day = (WORD)d;
}


int DatWeekdayOfDay(LONG day) {
  // Day 0 was a Monday and gives 2, so Saturday is 0 and Friday 6. Day -3 leaves remainder -1,
  // which becomes 6.
  int r = (int)(((int64_t)day + 2) % 7);
  return r < 0 ? r + 7 : r;
}
