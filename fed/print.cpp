// Printing a form's surface: the printing state, rectangles and fonts converted for the printer,
// and the windowless statics printed through the statics walk. Rectangles come in display
// pixels of the unscrolled form; the printer DC's own origin places the page.
#include "fed/print.h"

#include <cstring>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

namespace {
WobPrintState g_state;

// A walk rectangle (current client pixels) in unscrolled form coordinates.
RECT Unscrolled(HWND form, const RECT* rect) {
  POINT origin = {0, 0};
  WobGetScrollOrigin(form, 1, &origin);
  RECT r = *rect;
  OffsetRect(&r, origin.x, origin.y);
  return r;
}
}  // namespace

void WobSetPrintState(const WobPrintState* state) { g_state = state ? *state : WobPrintState{}; }
HWND WobGetPrintForm() { return g_state.form; }
HDC WobGetPrintDC() { return g_state.dc; }

void WobDisplayToPrinterRect(const RECT* in, RECT* out) {
  SIZE from = g_state.screenChar, to = g_state.printerChar;
  auto conv = [&](int v, BOOL vertical) { return WobUnitsToPixels(WobPixelsToUnits(v, from, vertical), to, vertical); };
  *out = {conv(in->left, FALSE), conv(in->top, TRUE), conv(in->right, FALSE), conv(in->bottom, TRUE)};
}

HFONT ClrCreatePrintFont(HDC hdc, const char* face, LONG styleAndSize) {
  return ClrCreateFont(hdc, face, HIWORD(styleAndSize), LOWORD(styleAndSize));
}

BOOL WobPrintText(HWND form, const RECT* rect, DWORD style, const char* text, HFONT font) {
  HDC dc = g_state.dc;
  if (!(style & WS_VISIBLE) || !dc) return FALSE;
  // A printer font with the attributes of the display font.
  if (!font) font = (HFONT)SendMessage(form, WM_GETFONT, 0, 0);
  char face[kClrFaceSize] = "";
  int size = 0;
  WORD fontStyle = CFS_NOTGIVEN;
  if (font) ClrLookupFont(font, face, &size, &fontStyle);
  ClrCompleteFontInfo(font, face, &size, &fontStyle);
  HFONT printFont = ClrCreatePrintFont(dc, face, MAKELONG(fontStyle, size));
  if (!printFont) return FALSE;
  RECT in = *rect, box;
  WobDisplayToPrinterRect(&in, &box);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, printFont);
  SetTextColor(dc, g_state.text);
  SetBkMode(dc, TRANSPARENT);
  FedDrawStaticText(dc, text, &box, style);
  RestoreDC(dc, saved);
  DeleteObject(printFont);
  return TRUE;
}

void FedPrintStaticLine(HWND, const RECT* rect, DWORD style) {
  HDC dc = g_state.dc;
  if (!dc) return;
  RECT ends;
  WobDisplayToPrinterRect(rect, &ends);
  int saved = SaveDC(dc);
  FedPrintLine(dc, POINT{ends.right, ends.bottom}, POINT{ends.left, ends.top}, style);
  RestoreDC(dc, saved);
}

void FedPrintStaticFrame(HWND, const RECT* rect, DWORD style) {
  HDC dc = g_state.dc;
  if (!dc) return;
  RECT box, clip, seen;
  WobDisplayToPrinterRect(rect, &box);
  int saved = SaveDC(dc);
  GetClipBox(dc, &clip);
  if (IntersectRect(&seen, &box, &clip)) FedDrawFrame(style, &box, dc);
  RestoreDC(dc, saved);
}

BOOL FedStaticPrintTextProc(HWND form, const BYTE* record, const RECT* rect, void*) {
  if (GetWord(record, fsrKind) != kObjBkText) return TRUE;
  RECT in = Unscrolled(form, rect);
  WobPrintText(form, &in, GetDword(record, fsrStyle), (const char*)record + fsrText, (HFONT)GetWord(record, fsrFont));
  return TRUE;
}

BOOL FedStaticPrintGraphicProc(HWND form, const BYTE* record, const RECT* rect, void* data) {
  WORD kind = GetWord(record, fsrKind);
  if ((kind != kObjFrame && kind != kObjLine) || !(GetDword(record, fsrStyle) & WS_VISIBLE)) return TRUE;
  const FedPrintGraphicFilter* filter = (const FedPrintGraphicFilter*)data;
  if (filter && !filter->fAll && (HWND)GetWord(record, fsrZKey) != filter->zKey) return TRUE;
  RECT in = Unscrolled(form, rect);
  if (kind == kObjLine) FedPrintStaticLine(form, &in, FedStaticStyleLong(record));
  else FedPrintStaticFrame(form, &in, FedStaticStyleLong(record));
  return TRUE;
}
