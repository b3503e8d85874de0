// Date/Time values: a NUMBER (platform/vantor/number.h) counting days from day 0, 1900-01-01
// 00:00 (a Monday), the fraction being the time of day; earlier dates are negative, and a time
// without a date lies on 1899-01-01 (day -365). Builds and splits values by their components,
// moves them by days, months and years, takes differences, and reads the current date and
// time. Owns the components record; the run time, the date built-ins, the picture engine's
// callers, the formula library and the database client call it.
//
// Weekday: (whole days from day 0 + 2) mod 7, the modulo taken toward -infinity, so Monday is 2,
// Sunday 1 and Saturday 0; the weekday of day 0 is 2.
// Components record (DateParts, platform/vantor/calendar.h; 16 bytes, eight little-endian words): month (1-12), day (1-31), year
// (1-9999), hour, minute, second, hundredths of a second (0-99), and the microseconds below the
// hundredth (0-9999); the current-time service puts hundredths in the first fraction word and 0
// in the second.
// Values carry the time to the microsecond: splitting rounds the fraction of the day to the
// nearest microsecond.
#pragma once

#include "platform/vantor/calendar.h"
#include "platform/vantor/number.h"

// Builds a value from components; FALSE (and null) when a component is out of range.
BOOL DatMake(BYTE* v, const DateParts* p);
// Splits a value; FALSE for null or a value outside years 1-9999.
BOOL DatSplit(const BYTE* v, DateParts* p);

void DatBaseDate(BYTE* v);                          // day 0
LONG DatWholeDays(const BYTE* v);                   // floor of the value; 0 for null
void DatFromDays(BYTE* v, LONG days);
int DatWeekday(const BYTE* v);                      // -1 for null

// Moving and differences. Null dates give null results (FALSE from the Add/Sub calls only on
// overflow); a difference with a null date is 0.
BOOL DatAddDays(BYTE* r, const BYTE* v, double days);
BOOL DatSubDays(BYTE* r, const BYTE* v, double days);
BOOL DatAddDaysNumber(BYTE* r, const BYTE* v, const BYTE* days);
BOOL DatSubDaysNumber(BYTE* r, const BYTE* v, const BYTE* days);
void DatDiff(BYTE* r, const BYTE* a, const BYTE* b);   // a - b in days as a Number
double DatDiffDays(const BYTE* a, const BYTE* b);      // a - b in days as a double
// Months and years, the day clamped to the end of the resulting month; time of day kept.
BOOL DatAddMonths(BYTE* r, const BYTE* v, LONG months);
BOOL DatAddYears(BYTE* r, const BYTE* v, LONG years);

// The current local time and date, as the clock services give them.
void DatCurrentTime(BYTE out[4]);    // hour, minute, second, hundredths
void DatCurrentDate(BYTE out[4]);    // century, year within the century, month, day
BOOL DatNow(BYTE* v);                // both together as a value
