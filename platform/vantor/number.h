// Decimal numbers: the 13-byte NUMBER that the language's Number and Date/Time values, code
// block constants, variables, external NUMBER/DATETIME parameters and database values all use,
// with exact decimal arithmetic, comparison, rounding and the conversions to and from integers,
// doubles and text. Owns the byte form below; the run time, the compiler, the formula library,
// the picture engine (picture.h) and the date services (platform/fennic) call it.
//
// The byte form (stored in application files and databases: never change it):
//   byte 0      low 4 bits: the count n of the bytes from byte 1 on that are in use (0-12);
//               0 is null whatever the high 4 bits hold (the field parser marks an empty date
//               field 0x20 and an empty time field 0x70). Values written here have high bits 0.
//   byte 1      bit 7 set for zero and positive values, clear for negative ones;
//               bits 0-6 the base-100 exponent plus 64 (exponent -64..63).
//   bytes 2..n  base-100 digits d1 d2 ... (each 0-99), the most significant first, d1 not 0,
//               trailing zero digits dropped; at most 11 digits (21 to 22 decimal digits).
//   value       0.d1 d2 d3 ... (base 100) x 100^exponent, negated when bit 7 is clear.
//   zero        n = 1, byte 1 = 0x80 (no digits); zero is distinct from null.
//   unused      bytes after the count are written as 0.
// Magnitudes run from 10^-130 to below 10^126.
//
// Rounding: add, subtract, multiply, divide, power and the scaling by 10^n give the exact result
// rounded to 11 base-100 digits, ties to even. Results below the smallest magnitude become zero;
// results of 10^126 or more overflow: the call returns FALSE and the result is null.
// NumRound rounds half away from zero; NumTruncate cuts toward zero; NumFloor toward -infinity.
// Null operands give a null result (and TRUE); dividing by zero returns FALSE with a null result.
// Every result pointer may be the same as an operand.
#pragma once

#include "platform/win/wintypes.h"

enum : int { NUM_SIZE = 13, NUM_MAX_DIGIT_BYTES = 11, NUM_TEXT_MAX = 160 };
typedef BYTE NUMBER[NUM_SIZE];

// Marks of the field parser for an empty date and an empty time field (count bits 0: null).
enum : BYTE { NUM_EMPTY_DATE = 0x20, NUM_EMPTY_TIME = 0x70 };

// Null and zero.
BOOL NumIsNull(const BYTE* v);
void NumSetNull(BYTE* v);
BOOL NumIsZero(const BYTE* v);               // FALSE for null
void NumSetZero(BYTE* v);
void NumNullToZero(BYTE* v);
BOOL NumIsTrue(const BYTE* v);               // neither null nor zero
void NumCopy(BYTE* dst, const BYTE* src);    // the 13 bytes
int NumCount(const BYTE* v);                 // the count bits of byte 0 (0-12)

// Arithmetic (see the rounding rules above).
BOOL NumAdd(BYTE* r, const BYTE* a, const BYTE* b);
BOOL NumSub(BYTE* r, const BYTE* a, const BYTE* b);
BOOL NumMul(BYTE* r, const BYTE* a, const BYTE* b);
BOOL NumDiv(BYTE* r, const BYTE* a, const BYTE* b);
void NumNegate(BYTE* v);                     // in place; null and zero stay as they are
void NumAbs(BYTE* v);
BOOL NumShift10(BYTE* r, const BYTE* src, int n);    // r := src x 10^n
BOOL NumMod(BYTE* r, const BYTE* a, const BYTE* b);  // a - b x trunc(a / b), exact: sign of a
// x^y: for an integer y of any size the exact power rounded once (0^y for y < 0 fails);
// otherwise through doubles (about 15 significant digits; a negative x fails).
BOOL NumPower(BYTE* r, const BYTE* x, const BYTE* y);
int NumSign(const BYTE* v);                  // -1, 0, 1 (0 for null)

// -1, 0 or 1 as a is less than, equal to or greater than b; null is below every value and
// equal to null.
int NumCompare(const BYTE* a, const BYTE* b);

// Rounding to a number of decimals (negative: to tens, hundreds ...).
BOOL NumRound(BYTE* r, const BYTE* v, int decimals);     // half away from zero
BOOL NumTruncate(BYTE* r, const BYTE* v, int decimals);  // toward zero
BOOL NumFloor(BYTE* r, const BYTE* v);                   // the greatest integer not above v

// Conversions. To-integer conversions drop the fraction (toward zero) and saturate at the
// type's limits; null gives 0. NumToWord gives the low 16 bits of the 32-bit conversion.
double NumToDouble(const BYTE* v);           // correctly rounded; null gives 0.0
LONG NumToLong(const BYTE* v);
DWORD NumToULong(const BYTE* v);             // negative values give their two's complement
WORD NumToWord(const BYTE* v);
int64_t NumToInt64(const BYTE* v);
BOOL NumFromDouble(BYTE* r, double d);       // the shortest decimal that reads back as d;
                                             // NaN and infinities give null and FALSE
void NumFromLong(BYTE* r, LONG n);
void NumFromULong(BYTE* r, DWORD n);
void NumFromShort(BYTE* r, SHORT n);
void NumFromWord(BYTE* r, WORD n);
void NumFromInt64(BYTE* r, int64_t n);
// r := whole + num / den, the quotient rounded first (the same bytes as NumDiv then NumAdd):
// the date services make a Date/Time from its days and microseconds with it. den 0 fails.
BOOL NumAddQuotient(BYTE* r, int64_t whole, int64_t num, int64_t den);

// Text. NumFromText reads plain decimal text: blanks, an optional sign, digits with an optional
// '.' and decimals, an optional exponent (E or e, optional sign, digits), blanks; or "0x" and
// hexadecimal digits, any number of leading zeros, refused when the value needs more than 64
// bits. An empty or blank text gives null. Anything else returns FALSE and leaves
// r unchanged. NumToText writes the general form: all significant digits, no exponent, the
// given decimal separator, "0" before the separator when leadingZero (else ".5"); null gives
// "". Both return FALSE when the text does not fit (NumToText needs at most NUM_TEXT_MAX bytes).
BOOL NumFromText(BYTE* r, const char* text);
BOOL NumFromTextN(BYTE* r, const char* text, int len);
BOOL NumToText(const BYTE* v, char* buf, int size, char decimalSep = '.', BOOL leadingZero = TRUE);

// The number literal reader of the compiler's lexer: digits, an optional '.' and decimals, an
// optional exponent (E, optional sign, at least one digit); no sign. Returns the characters
// read (0 when the text does not begin with a digit or '.' and a digit, -1 for a malformed
// exponent or a value out of range) and the exact value in r.
int NumScanLiteral(const char* text, BYTE* r);

// The decimal digits of a value, for the picture engine: value = 0.digits x 10^exp10, digits
// without leading or trailing zeros ("" for zero); nDigits at most 23.
struct NumDecimal {
  bool neg;
  int nDigits;
  int exp10;
  char digits[48];
};
BOOL NumToDecimal(const BYTE* v, NumDecimal* d);         // FALSE for null
// Builds a value from decimal digits (any count; rounded ties to even) x 10^exp10.
BOOL NumFromDecimal(BYTE* r, bool neg, const char* digits, int nDigits, int exp10);
