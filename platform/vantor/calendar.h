// The calendar: the components record of a Date/Time (month, day, year, time of day to the
// microsecond) and day numbers on the proleptic Gregorian calendar, day 0 being 1900-01-01.
// Owns the components record's layout; the picture engine (picture.h) reads and writes
// components, and the date services (platform/fennic/date.h) turn them into values.
#pragma once

#include "platform/win/wintypes.h"

struct DateParts {
  WORD month, day, year, hour, minute, second;
  WORD hundredths;   // first fraction word
  WORD micros;       // second fraction word: microseconds below the hundredth
};

// The byte record's offsets.
enum : int { dpMonth = 0, dpDay = 2, dpYear = 4, dpHour = 6, dpMinute = 8, dpSecond = 10,
             dpFraction1 = 12, dpFraction2 = 14, dpSize = 16 };
void DatPartsFromBytes(DateParts* p, const BYTE* rec);
void DatPartsToBytes(BYTE* rec, const DateParts* p);

long DatMicrosecond(const DateParts* p);            // 0-999999
void DatSetMicrosecond(DateParts* p, long micros);

BOOL DatIsLeapYear(int year);
int DatDaysInMonth(int year, int month);
BOOL DatPartsValid(const DateParts* p);

// Day numbers: consecutive days give consecutive numbers (day 0 as above).
LONG DatDayNumber(int year, int month, int day);
void DatFromDayNumber(LONG n, DateParts* p);        // sets month, day and year only

// (day + 2) mod 7 toward -infinity: Monday 2, Sunday 1, Saturday 0.
int DatWeekdayOfDay(LONG day);
