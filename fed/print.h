// Printing a form's surface: the printing state the form printer sets while it prints a form
// (the form, the printer DC, the character sizes that convert display pixels to printer pixels,
// the text colour), the conversion of rectangles, printer fonts, and the printing of the form's
// windowless background texts, frames and lines through the statics walk.
// The form printer calls it; the window built-ins that print read the state.
#pragma once

#include "fed/colors.h"
#include "fed/wob.h"

struct WobPrintState {
  HWND form;          // the form being printed
  HDC dc;             // its printer DC
  SIZE screenChar;    // the character sizes of the conversions: the display's
  SIZE printerChar;   // and the printer's
  COLORREF text;      // the colour texts print in
  char substituteFace[kClrFaceSize];   // the printer's face for the display's default ("": none)
};
// Sets the state at the start of printing a form; 0 ends it.
void WobSetPrintState(const WobPrintState* state);
const WobPrintState& WobGetPrintState();
// The form the print built-in is printing (kept apart from the rest of the state).
void WobSetPrintForm(HWND form);
HWND WobGetPrintForm();
HDC WobGetPrintDC();   // 0 while no form prints
// Each coordinate to form units with the display's character size and back to pixels with the
// printer's (horizontal ones with widths, vertical ones with heights).
void WobDisplayToPrinterRect(const RECT* in, RECT* out);
// A printer font: the face (empty: the display's default), style flags in the low word and the
// point size in the high word. The display's default face becomes the state's substitute face
// when one is set.
HFONT ClrCreatePrintFont(HDC hdc, const char* face, LONG styleAndSize);
// A printer font made like the window's font.
HFONT ClrCreatePrintFontLike(HDC hdc, HWND hwnd);
// 1 when the printer makes the copies itself (SETCOPYCOUNT), else fallback.
int WobPrinterCanSetCopies(HDC hdc, int fallback);
// The left and top margins in printer pixels less the printer's printing offset, not below 0.
void WobPrintOrigin(HDC hdc, POINT* origin);
BOOL WobPrintContinue(HDC hdc);   // printing goes on: TRUE
int WobPenWidth(HDC hdc);         // the device's one-pixel pen
// The whole ratio of the device's resolution to the display's (at least 1; 1 on a display).
int WobDeviceScale(HDC hdc);
// A display length on the device (rounded); 0 when the display cannot be asked.
int WobScaleToDevice(HDC hdc, int value, BOOL fVertical);
// A length measured in one character size in another (rounded); a 0 in the old size stands for
// the display's character size.
int WobScaleByCharSize(int value, BOOL fVertical, SIZE oldSize, SIZE newSize);
// An object's rectangle in printer pixels of the unscrolled form (frames and pictures their
// inner rectangle, lines their end points).
void WobObjectPrintRect(HWND hwnd, RECT* rect);
// The form's extent in printer pixels; a form window or dialog box filled by a picture or a
// tiled custom control prints at that child's extent.
void WobFormPrintExtent(HWND form, SIZE* size);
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
