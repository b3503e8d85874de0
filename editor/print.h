// File > Print Outline and Printer Setup: the Print Outline dialog (dialog 10) with the print
// settings it keeps while the program runs, the header and footer placeholders, and the page
// procedure that the print job calls for every page and band to print the outline (or only the
// selected lines) as indented text.
#pragma once

#include "platform/win/wintypes.h"

struct DateParts;

BOOL DLGPRINTOUTLINE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PrnPrintOutlinePage(HDC hdc, int code, const RECT* rect);
// Expands a header or footer into buffer (size bytes, always terminated): %A the application's
// file name, %D the date ("yyyy-MM-dd"), %T the time ("hhhh:mm:ss"), %P the page number; the
// letter in either case, '%' with any other character gives nothing. Returns the length.
int PrnExpandTitle(char* buffer, int size, const char* title, int page);

// Command 518: the dialog, then the job. Command 803: the printer set-up dialog.
void OedPrintOutline(HWND frame);
void OedPrinterSetup(HWND frame);

// What the dialog's OK sets, as the page procedure reads it.
struct OedPrintSettings {
  BOOL selectionOnly, codeOnly, displayAttributes, boldKeywords;
  char header[132], footer[132];
  int indent, top, bottom, left, right;
  char face[32], size[8];
  HFONT font, bold;   // made by OK on the printer; freed when the job ends
};
OedPrintSettings& OedPrintSettingsState();
void OedFreePrintFonts();
// Test seams: each text line printed (x, y in printer pixels, bold for the label part), and the
// clock the placeholders read (0: the system clock).
void OedSetPrintTextHook(void (*hook)(int x, int y, const char* text, int len, BOOL bold));
void OedSetPrintClock(void (*now)(DateParts* parts));
