// Printing a form's surface: the printing state the form printer sets while it prints a form
// (the form, the printer DC, the character sizes that convert display pixels to printer pixels,
// the text colour), the conversion of rectangles, printer fonts, and the printing of the form's
// windowless background texts, frames and lines through the statics walk.
// The form printer calls it; the window built-ins that print read the state.
#pragma once

#include "fed/wob.h"

struct WobPrintState {
  HWND form;          // the form being printed
  HDC dc;             // its printer DC
  SIZE screenChar;    // the character sizes of the conversions: the display's
  SIZE printerChar;   // and the printer's
  COLORREF text;      // the colour texts print in
};
// Sets the state at the start of printing a form; 0 ends it.
void WobSetPrintState(const WobPrintState* state);
HWND WobGetPrintForm();
HDC WobGetPrintDC();   // 0 while no form prints
// Each coordinate to form units with the display's character size and back to pixels with the
// printer's (horizontal ones with widths, vertical ones with heights).
void WobDisplayToPrinterRect(const RECT* in, RECT* out);
// A printer font: the face (empty: the display's default), style flags in the low word and the
// point size in the high word.
HFONT ClrCreatePrintFont(HDC hdc, const char* face, LONG styleAndSize);
// A visible static's text (style: the static's, with WS_VISIBLE) on the printer DC, clipped to
// the rectangle (display pixels, unscrolled form coordinates) converted to printer pixels, in a
// printer font made like font (0: the form's) and the state's text colour. FALSE when nothing
// printed (hidden, no printer DC, no font).
BOOL WobPrintText(HWND form, const RECT* rect, DWORD style, const char* text, HFONT font);
// A windowless line from its rectangle's first to its second point, a windowless frame in its
// rectangle, on the printer DC (rectangles in display pixels, unscrolled form coordinates).
void FedPrintStaticLine(HWND form, const RECT* rect, DWORD style);
void FedPrintStaticFrame(HWND form, const RECT* rect, DWORD style);
// Statics walk callbacks (FedWalkStatics): background texts print; frames and lines print when
// their z-order key (the graphic window made before them) is the filter's, or every one with
// fAll. Other statics pass. Both answer TRUE (the walk goes on).
struct FedPrintGraphicFilter {
  BOOL fAll;
  HWND zKey;
};
BOOL FedStaticPrintTextProc(HWND form, const BYTE* record, const RECT* rect, void* data);
BOOL FedStaticPrintGraphicProc(HWND form, const BYTE* record, const RECT* rect, void* data);
