// The parse and format engine for numbers and dates: a request block carries the kind of value,
// the text, the output buffer, a picture and the international settings of a country profile;
// the engine reads a text into a NUMBER or a components record, or writes one as text. Input
// masks are at the end. Owns the request block and the picture and mask syntaxes below; the run
// time's field conversions (runtime/format.*), the format built-ins and the formula library
// call it.
//
// Number pictures (kind PIC_NUMBER_PICTURE):
//   0  a digit, shown even when it is a leading or trailing zero
//   #  a digit, left out when it is a leading or trailing zero
//   ?  a digit, a blank in place of a leading or trailing zero
//   .  the decimal point (written as the request's decimal separator)
//   ,  between integer digit places: group the integer digits by three with the request's
//      thousands separator
//   %  the value is shown times 100, the sign written where it stands
//   E+ E- e+ e-  scientific: the digit places after it are the exponent's ("+" always shows its
//      sign, "-" only a minus); the mantissa keeps as many integer digits as the picture has
//   ;  separates the sections for positive values, negative values (written without a minus
//      sign; when there is no such section a minus precedes the first) and zero
//   '...' or "..."  literal text; \c  the character c; any other character stands for itself.
// Decimals are rounded half away from zero. Parsing by a number picture reads the number that
// the text holds, the picture's literal texts, thousands separators, currency symbol and percent
// sign apart, with an exponent when the picture has one and a negative section's parentheses.
//
// Date pictures (kinds PIC_DATE, PIC_TIME, PIC_DATETIME):
//   d dd        day of the month, without / with a leading zero
//   ddd dddd    weekday, abbreviated / in full ("Mon", "Monday")
//   M MM        month, without / with a leading zero
//   MMM MMMM    month name, abbreviated / in full
//   yy yyyy     year in two / four digits
//   h hh        hour, on the 12-hour clock when the picture has an AM/PM mark, else 0-23
//   H HH        hour 0-23;  hhhh  hour 0-23 in two digits
//   m mm        minute;  s ss  second
//   mmm ...     three to six m: the fraction of the second in that many digits
//   tt          the AM or PM text of the request;  AM/PM  am/pm  the same in that case
//   '...' "..." \c and other characters as for number pictures.
// Parsing takes one or two digits for d, M, h, m, s (exactly two for a doubled letter in strict
// mode), two or four for years (four for yyyy in strict mode); two-digit years below 50 are
// 2000-2049, the rest 1950-1999. A blank in the picture matches one or more blanks. A text that
// ends before the picture's time fields leaves them 0.
//
// Input masks: 9 or 0 a digit; # a digit, sign or blank; L or ? a letter; A or a a letter or
// digit; & or C any character; \c the character c; every other character is a literal that the
// mask puts in the text.
#pragma once

#include "platform/vantor/calendar.h"
#include "platform/vantor/number.h"

enum : int {
  PIC_DATE = 1,
  PIC_TIME = 2,
  PIC_DATETIME = 3,
  PIC_NUMBER = 4,
  PIC_CURRENCY = 5,
  PIC_NUMBER_PICTURE = 6,
};

// Results of PicParseDateLiteral.
enum : int { PIC_LITERAL_OK = 1, PIC_LITERAL_NOT_DATE = 2, PIC_LITERAL_RANGE = 4 };

struct PicRequest {
  int kind;
  const char* text;          // input of the parse calls
  char* out;                 // output buffer of the format calls
  int outSize;
  const char* picture;       // a number picture, or a date picture; null or "": the settings'
  int decimals;              // number formatting: decimals, -1 for the general form
  BOOL strict;               // date parsing: exact digit counts (literals and canonical forms)
  // international settings (a country profile's)
  char decimalSep, thousandSep, dateSep;
  char timeSep[3];
  char currency[5], am[5], pm[5];
  char shortDate[20], longDate[40];
  int iDate, iTime, iTLZero, iLzero, iDigits, iCurrDigits, iCurrency, iNegCurr, iDateType,
      iEmpDateBound;
  // the value
  NUMBER number;
  DateParts parts;
  BOOL hasDate, hasTime;     // after a date parse: which parts the text supplied
  int consumed;              // after PicParseDateLiteral: characters read
};

// Initialises a request with the United States settings (M/d/yy, 12-hour clock, '.' and ',').
void PicInit(PicRequest* r);

// Numbers. PicParseNumber reads req->text by the kind (PIC_NUMBER: sign, digits with thousands
// separators, decimal separator, no exponent; PIC_CURRENCY: also the currency symbol and
// parenthesised negatives; PIC_NUMBER_PICTURE: by req->picture) into req->number; an empty text
// gives null. PicFormatNumber writes req->number (kind PIC_NUMBER: req->decimals, or the general
// form; PIC_CURRENCY: the currency rules; PIC_NUMBER_PICTURE: the picture).
BOOL PicParseNumber(PicRequest* r);
BOOL PicFormatNumber(PicRequest* r);
BOOL PicIsValidNumberPicture(const char* picture);

// Dates. PicParseDate reads req->text by req->picture, else by the settings' short date picture
// (PIC_DATE), time form (PIC_TIME) or both separated by blanks (PIC_DATETIME), into req->parts.
// PicFormatDate writes req->parts the same way.
BOOL PicParseDate(PicRequest* r);
BOOL PicFormatDate(PicRequest* r);
BOOL PicIsValidDatePicture(const char* picture);
// Which parts a date picture describes: 1 date only, 2 time only, 3 both, 0 none.
int PicDateTimeParts(const char* picture);
// The time picture of the settings (clock, leading zero, separator, AM/PM mark).
void PicTimePicture(const PicRequest* r, char* buf, int size);

// Reads the start of req->text by req->picture in strict mode: PIC_LITERAL_OK with req->parts
// and req->consumed, PIC_LITERAL_NOT_DATE, or PIC_LITERAL_RANGE (a field out of range).
int PicParseDateLiteral(PicRequest* r);

// The most characters a picture writes (for field widths); 0 for an invalid picture.
int PicPictureWidth(const char* picture, int kind);

// Drops the parsed-format state of a request (the engine keeps none between calls).
void PicFreeFormat(PicRequest* r);

// Input masks.
BOOL MaskIsValid(const char* mask);
int MaskLiteralCount(const char* mask);                // the literal characters the mask adds
// The text without the mask's literal characters; FALSE when the text does not fit the mask.
BOOL MaskStrip(const char* mask, const char* text, char* out, int size);
// The text's characters in the mask's places with the literals between; FALSE when a character
// does not fit its place. Places that the text leaves empty end the result.
BOOL MaskApply(const char* mask, const char* text, char* out, int size);

// One typed character in a masked field: text is the field's text as shown (one character per
// mask place or literal, possibly shorter than the mask), caret the insertion point. A
// character that fits the next place at or after the caret overwrites it, the literals on the
// way and after it being filled in; a backspace blanks the place before the caret (the text
// is cut when it was the last one). out and *caret get the new text and insertion point.
enum : int { MASK_KEY_PASS = 0, MASK_KEY_DONE = 1, MASK_KEY_REFUSED = 2 };
int MaskEditChar(const char* mask, const char* text, int* caret, char ch, char* out, int size);
