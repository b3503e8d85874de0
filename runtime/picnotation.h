// Number pictures in two notations: the internal one that outlines store ('.' the decimal
// point, ',' the thousands separator) and a country profile's (its decimal and thousands
// separators in their place). The outline shows and takes the pictures of its named number
// formats in the current country's notation and stores them in the internal one.
// Literal texts ('...', "...", \c) stay literal both ways: a character that would change its
// meaning in the other notation is written escaped (\c). Called by the outline's value texts.
#pragma once

#include "platform/win/wintypes.h"

// FALSE when out (size bytes, NUL included) is too small; out then holds an empty text.
// A profile of 0, or a separator byte of 0 in it, means the internal character.
BOOL FmtPictureToCountry(const char* picture, const BYTE* profile, char* out, int size);
BOOL FmtPictureFromCountry(const char* picture, const BYTE* profile, char* out, int size);

// The current country of the conversions: the profile of a code (0: the built-in default).
// FALSE, and no change, for a code that names no profile.
BOOL FmtSetPictureCountry(int code);
BOOL FmtPictureToCurrent(const char* picture, char* out, int size);
BOOL FmtPictureFromCurrent(const char* picture, char* out, int size);
