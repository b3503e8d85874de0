// Date/Time values: day 0 and weekdays, components to the microsecond, moving by days, months
// and years, differences and the null rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/fennic/date.h"

namespace {

// Builds a date value from plain integers. ASSERT_TRUE leaves only this helper when DatMake
// refuses the parts, so the calling test goes on with whatever is in v; pass valid components here
// and test bad ones through DatMake directly.
void Make(BYTE* v, int y, int mo, int d, int h = 0, int mi = 0, int s = 0, long us = 0) {
  // The initializer follows the DateParts field order of month, day, year, then the time. The last
  // two fields are the fraction and start at 0.
  DateParts p = {(WORD)mo, (WORD)d, (WORD)y, (WORD)h, (WORD)mi, (WORD)s, 0, 0};
  // Has to run before DatMake, which reads the fraction fields that this call fills.
  DatSetMicrosecond(&p, us);
  ASSERT_TRUE(DatMake(v, &p));
}

// Turns a value into one comparable text. A value that DatSplit refuses becomes "null", so a
// mismatch shows up as readable text. The fraction is padded to six digits: 1 microsecond prints
// as .000001.
std::string Show(const BYTE* v) {
  DateParts p;
  if (!DatSplit(v, &p)) return "null";
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06ld", p.year, p.month, p.day, p.hour,
           p.minute, p.second, DatMicrosecond(&p));
  return buf;
}

TEST(DateValue, DayZeroAndWeekdays) {
  NUMBER base, v;
  DatBaseDate(base);
  EXPECT_EQ(Show(base), "1900-01-01 00:00:00.000000");
  // Weekdays count from Saturday = 0, so Sunday is 1 and this Monday is 2.
  EXPECT_EQ(DatWeekday(base), 2);
  struct Case { int y, m, d; int weekday; };
  const Case kCases[] = {
      {1900, 1, 7, 1},     // Sunday
      {1900, 1, 6, 0},     // Saturday
      {2026, 12, 21, 2},   // a Monday
      {1899, 1, 1, 1},     // a Sunday before day 0: the modulo is taken toward -infinity
      {1899, 12, 31, 1},
      {1, 1, 1, 2},        // proleptic Gregorian Monday
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.y * 10000 + c.m * 100 + c.d);
    // The late hour catches wrong rounding. 1899-12-31 23:59 is about -0.0007, which must floor to
    // day -1, a Sunday; cutting toward zero would give day 0, a Monday.
    Make(v, c.y, c.m, c.d, 23, 59);
    EXPECT_EQ(DatWeekday(v), c.weekday);
  }
  NUMBER n = {0};
  // Null gets -1 because 0 already means Saturday.
  EXPECT_EQ(DatWeekday(n), -1);
}

TEST(DateValue, DayNumbersAgainstTheCalendar) {
  // Anchors computed with Python's datetime: days from 1900-01-01.
  struct Case { int y, m, d; LONG days; };
  // These fixed points are needed beside the loop below: numbers that were all shifted by the same
  // amount would still be consecutive and read back correctly.
  const Case kCases[] = {
      {2000, 1, 1, 36524},   {1899, 12, 30, -2},     {1, 1, 1, -693595},
      {9999, 12, 31, 2958463}, {2026, 12, 21, 46375}, {1899, 1, 1, -365},
  };
  for (const Case& c : kCases) EXPECT_EQ(DatDayNumber(c.y, c.m, c.d), c.days) << c.y;
  // Every day of years 1-9999 reads back, and consecutive days have consecutive numbers.
  LONG prev = DatDayNumber(1, 1, 1) - 1;
  for (int y = 1; y <= 9999; y++)
    for (int m = 1; m <= 12; m++)
      for (int d = 1; d <= DatDaysInMonth(y, m); d++) {
        LONG n = DatDayNumber(y, m, d);
        // ASSERT stops at the first bad day; the loop covers more than 3.6 million days, and an
        // EXPECT could report each of them.
        ASSERT_EQ(n, prev + 1) << y << "-" << m << "-" << d;
        prev = n;
        DateParts p;
        DatFromDayNumber(n, &p);
        ASSERT_TRUE(p.year == y && p.month == m && p.day == d) << n;
      }
}

TEST(DateValue, ComponentsRoundTripToTheMicrosecond) {
  struct Case { int y, mo, d, h, mi, s; long us; };
  const Case kCases[] = {
      {2026, 12, 20, 10, 30, 0, 0},   {1899, 1, 1, 23, 59, 59, 999999},
      {2000, 2, 29, 12, 0, 0, 1},     {9999, 12, 31, 23, 59, 59, 999999},
      {1, 1, 1, 0, 0, 0, 1},          {1900, 3, 1, 6, 7, 8, 90000},
  };
  for (const Case& c : kCases) {
    NUMBER v;
    Make(v, c.y, c.mo, c.d, c.h, c.mi, c.s, c.us);
    char want[64];
    snprintf(want, sizeof want, "%04d-%02d-%02d %02d:%02d:%02d.%06ld", c.y, c.mo, c.d, c.h, c.mi,
             c.s, c.us);
    EXPECT_EQ(Show(v), want);
  }
  // The time of 1899-01-01 10:30 lies a day below the whole days: -365 + 0.4375.
  NUMBER v;
  Make(v, 1899, 1, 1, 10, 30);
  char buf[NUM_TEXT_MAX];
  NumToText(v, buf, sizeof buf);
  EXPECT_STREQ(buf, "-364.5625");
  // Whole days are floored: -364.5625 gives -365, the day the time belongs to, where truncation
  // would give -364.
  EXPECT_EQ(DatWholeDays(v), -365);
  // Components record bytes: hundredths in the first fraction word.
  DateParts p = {12, 20, 2026, 10, 30, 5, 0, 0};
  // 123456 microseconds split into 12 hundredths and a remainder of 3456, since 12 * 10000 + 3456
  // = 123456.
  DatSetMicrosecond(&p, 123456);
  BYTE rec[dpSize];
  DatPartsToBytes(rec, &p);
  EXPECT_EQ(GetWord(rec, dpYear), 2026);
  EXPECT_EQ(GetWord(rec, dpFraction1), 12);
  EXPECT_EQ(GetWord(rec, dpFraction2), 3456);
}

TEST(DateValue, InvalidComponentsGiveNull) {
  // Each row breaks one component, in the order month, day, year, hour, minute, second, fraction.
  // 1900 is no leap year, so February 29 fails, and the first fraction word stops at 99.
  const DateParts kBad[] = {
      {2, 29, 1900, 0, 0, 0, 0, 0},  {13, 1, 2000, 0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0, 0, 0, 0},
      {1, 1, 0, 0, 0, 0, 0, 0},      {1, 1, 2000, 24, 0, 0, 0, 0}, {1, 1, 2000, 0, 60, 0, 0, 0},
      {1, 1, 2000, 0, 0, 60, 0, 0},  {1, 1, 2000, 0, 0, 0, 100, 0},
  };
  for (const DateParts& p : kBad) {
    NUMBER v;
    EXPECT_FALSE(DatMake(v, &p));
    // A refused DatMake still writes its target: v was uninitialized before the call and must be
    // null after it.
    EXPECT_TRUE(NumIsNull(v));
  }
}

TEST(DateArith, MovingAndDifferences) {
  NUMBER d, r, nul = {0};
  Make(d, 2026, 12, 20, 10, 30);
  ASSERT_TRUE(DatAddDays(r, d, 1.5));
  EXPECT_EQ(Show(r), "2026-12-21 22:30:00.000000");
  ASSERT_TRUE(DatSubDays(r, d, 0.25));
  EXPECT_EQ(Show(r), "2026-12-20 04:30:00.000000");
  // A null date is not a failure. The call returns true and passes the null on, so callers must
  // test the result itself.
  EXPECT_TRUE(DatAddDays(r, nul, 3));
  EXPECT_TRUE(NumIsNull(r));
  // A null date minus a date, or a date minus a null date, is 0 (not null).
  DatDiff(r, d, nul);
  EXPECT_TRUE(NumIsZero(r));
  DatDiff(r, nul, d);
  EXPECT_TRUE(NumIsZero(r));
  NUMBER e;
  Make(e, 2026, 12, 25, 22, 30);
  // The second date is taken from the first: from the 20th at 10:30 to the 25th at 22:30 is 5 days
  // and 12 hours, or 5.5.
  EXPECT_DOUBLE_EQ(DatDiffDays(e, d), 5.5);
  EXPECT_EQ(DatDayNumber(2026, 3, 1) - DatDayNumber(2026, 2, 28), 1);
  EXPECT_EQ(DatDayNumber(2024, 3, 1) - DatDayNumber(2024, 2, 28), 2);
}

TEST(DateArith, MonthsAndYearsClampTheDay) {
  struct Case { int y, m, d; LONG months; const char* want; };
  // A day that the target month lacks becomes that month's last day, as January 31 plus 1 month
  // gives February 29 in 2000 but 28 in 1900. Going back 13 months from January 2026 crosses two
  // year ends.
  const Case kCases[] = {
      {2000, 1, 31, 1, "2000-02-29"},   {1900, 1, 31, 1, "1900-02-28"},
      {2026, 3, 31, -1, "2026-02-28"},  {2026, 1, 15, -13, "2024-12-15"},
      {2024, 2, 29, 12, "2025-02-28"},  {2026, 12, 1, 1, "2027-01-01"},
  };
  for (const Case& c : kCases) {
    NUMBER v, r;
    Make(v, c.y, c.m, c.d, 8, 15);
    ASSERT_TRUE(DatAddMonths(r, v, c.months));
    // Moving by months must leave the time of day, 08:15, untouched.
    EXPECT_EQ(Show(r), std::string(c.want) + " 08:15:00.000000");
  }
  NUMBER v, r;
  Make(v, 2024, 2, 29);
  ASSERT_TRUE(DatAddYears(r, v, 4));
  EXPECT_EQ(Show(r), "2028-02-29 00:00:00.000000");
  ASSERT_TRUE(DatAddYears(r, v, 1));
  EXPECT_EQ(Show(r), "2025-02-28 00:00:00.000000");
  // 2024 + 9000 is 11024, past the last supported year 9999, so the call fails.
  EXPECT_FALSE(DatAddYears(r, v, 9000));
}

TEST(DateClock, CurrentDateAndTimeAreInRange) {
  BYTE d[4], t[4];
  DatCurrentDate(d);
  DatCurrentTime(t);
  // The year is held in two bytes, century first: 20 and 26 stand for 2026.
  EXPECT_GE(d[0] * 100 + d[1], 2020);
  EXPECT_TRUE(d[2] >= 1 && d[2] <= 12 && d[3] >= 1 && d[3] <= 31);
  EXPECT_TRUE(t[0] <= 23 && t[1] <= 59 && t[2] <= 59 && t[3] <= 99);
  NUMBER v;
  EXPECT_TRUE(DatNow(v));
}

}  // namespace
