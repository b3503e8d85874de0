// The Preferences dialog (dialog 20, command 741): the NewApp template, the application
// extension, the slow-animate interval, the include options, the outline font and how
// breakpoints and included items are shown, with a colour palette for each.
#pragma once

#include "platform/win/wintypes.h"

BOOL OEDDLGFNPREFERENCES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Opens the dialog owned by the frame; IDOK when the settings were written.
int OedPreferences(HWND owner);
// The shell's font of a face and point size ("System" and "System (Fixed)": the system fonts).
void OedSetFontMaker(HFONT (*fn)(HDC dc, LPCSTR face, int points));
// That font made on dc (points 0: the face's default size); 0 when it cannot be made.
HFONT OedMakeFont(HDC dc, LPCSTR face, int points);
// The 7 colours of both palettes: red, yellow, green, cyan, blue, magenta, black.
constexpr int kPrefPaletteColors = 7;
COLORREF OedPrefPaletteColor(int index);
// The interval in milliseconds as the dialog shows it: seconds, a point, three digits.
void OedFormatInterval(int ms, char* buf, int size);
// A name the NewApp field accepts: empty, or a file name without wildcards or reserved
// characters.
BOOL OedIsValidFileName(LPCSTR name);
