// Country profiles (FmtCountry): the 129-byte records of separators, currency rules, clock and
// date pictures that fields convert numbers and dates with. Owns the profile table (loaded from
// custom resource 261 at start-up, or from the built-in copy of it) and the built-in default
// profile; the field conversions (format.h), the format built-ins and the field profile
// records of the run time read them.
#pragma once

#include "platform/vantor/picture.h"
#include "platform/win/wintypes.h"

// Offsets in a profile record (words little-endian, texts NUL-terminated within their field).
enum : int {
  fcCode = 0,            // word: the country code (FMT_Profile_ values); 0 ends the resource
  fcList = 2,            // list separator
  fcCurrency = 3,        // 5 bytes: currency symbol (sCurrency)
  fcCurrencyFlag = 8,    // word, copied, not interpreted
  fcICurrency = 10,      // word: placement 0 before, 1 after, 2 before + blank, 3 after + blank
  fcIDigits = 12,        // word: decimal digits
  fcThousand = 14,       // thousands separator
  fcDecimal = 15,        // decimal separator
  fcILzero = 16,         // word: leading zero before the decimal point
  fcIDate = 18,          // word: date order 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
  fcDateSep = 20,        // date separator
  fcITime = 21,          // word: 0 12-hour, 1 24-hour clock
  fcAm = 23,             // 4 bytes: morning text (s1159)
  fcPm = 27,             // 4 bytes: afternoon text (s2359)
  fcTimeSep = 31,        // 2 bytes: time separator
  fcITLZero = 34,        // word: leading zero in times
  fcWord36 = 36,         // word, copied, not interpreted
  fcICurrDigits = 38,    // word: currency decimal digits
  fcINegCurr = 40,       // word: negative currency form
  fcShortDate = 42,      // 20 bytes: short date picture
  fcLongDate = 62,       // 40 bytes: long date picture
  fcName = 102,          // 15 bytes: country name
  fcShortName = 117,     // 4 bytes: short name
  fcIDateType = 121,     // word: 0 long Gregorian, 1 short Gregorian, 2 Japanese, 3 emperor
  fcIEmpDateBound = 125, // word: empty-date bound
  fcSize = 129,
};
// Text field sizes, for readers that copy them.
enum : int { fcCurrencySize = 5, fcAmSize = 4, fcTimeSepSize = 2, fcShortDateSize = 20,
             fcLongDateSize = 40, fcNameSize = 15, fcShortNameSize = 4 };

enum : int { FMT_RESOURCE_COUNTRIES = 261 };

// Loads the profiles from a resource image (records until the one with code 0). FALSE for an
// image without a complete end record; the table stays as it was.
BOOL FmtLoadCountries(const BYTE* image, DWORD size);
// The profile of a country code, or 0 after the message 2302 "Undefined country: %d".
const BYTE* FmtFindCountry(int code);
// The same without the message (for callers that test).
const BYTE* FmtLookupCountry(int code);
const BYTE* FmtDefaultCountry();
int FmtCountryCount();
const BYTE* FmtCountryAt(int index);
// The built-in image of resource 261 (what tools/ bundles as the resource).
const BYTE* FmtCountryResourceImage(DWORD* size);

// Fills a request's international settings from a profile.
void FmtRequestFromProfile(PicRequest* r, const BYTE* profile);
// Which parts the profile's short date picture describes: 1 date only, 2 time only, 3 both, 0.
int FmtDateTimeParts(const BYTE* profile);
