// Geometry of window objects: outline lengths in thousandths of an inch ("units") against pixels
// at 10 characters and 6 lines per inch of a font's average character size, the inch texts of
// COORD values ("1.5\""), fixed-decimal texts, and the hexadecimal texts of window styles.
// Called by the preferences, the item attributes (outline/attr.cpp), the window engine and the
// designer.
#pragma once

#include "platform/win/wintypes.h"

// Units to pixels with the character width (horizontal) or height (vertical) of the font that
// holds the object; rounds half away from zero.
int WobUnitsToPixels(LONG units, SIZE charSize, BOOL vertical);
// Pixels to units, rounding half away from zero; 0 for a character size of 0.
LONG WobPixelsToUnits(int pixels, SIZE charSize, BOOL vertical);

// "%s%ld.%03d" with at most two trailing zeros dropped and a '"' appended ("1.5\"", "2.0\"").
// buf takes at least 16 bytes; returns the length.
int WobFormatInches(LONG units, char* buf);
// An inch text (one trailing '"' allowed) to units through WobParseFixed with three
// decimals; FALSE and 0 for an empty or invalid text. The text is not changed.
BOOL WobParseInches(const char* text, LONG* units);

// Window style texts: "0x%08lX"; parsing takes hexadecimal with or without "0x".
int WobFormatHexLong(DWORD value, char* buf);
BOOL WobParseHexLong(const char* text, DWORD* value);

// Parses "-digits.digits" into a value scaled by 10^decimals (extra decimals cut, missing ones
// padded). FALSE, with 0 stored, for any other character or on overflow; "" gives TRUE with 0.
BOOL WobParseFixed(LONG* value, LPCSTR text, int decimals);
