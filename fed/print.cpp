// Printing a form's surface: the printing state, rectangles and fonts converted for the printer,
// and the windowless statics printed through the statics walk. Rectangles come in display
// pixels of the unscrolled form; the printer DC's own origin places the page.
#include "fed/print.h"

#include <algorithm>
#include <cstring>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"
#include "shell/print.h"

namespace {
// One state shared by all the printing here: the DC, the display and printer character sizes, the
// text colour and the substitute face are read from it. WobSetPrintState has to fill it before a
// rectangle is converted; while the DC is 0, the text, line and frame printers return without
// drawing.
WobPrintState g_state;

// A walk rectangle (current client pixels) in unscrolled form coordinates.
RECT Unscrolled(HWND form, const RECT* rect) {
  // Adding the scroll origin undoes the scrolling: with an origin of (0, 40) a top of 10 becomes
  // 50.
  POINT origin = {0, 0};
  WobGetScrollOrigin(form, 1, &origin);
  RECT r = *rect;
  OffsetRect(&r, origin.x, origin.y);
  return r;
}
}  // namespace

// A null state resets everything except the form, which is saved first because the assignment
// overwrites it. WobGetPrintForm therefore keeps answering after the rest is cleared.
void WobSetPrintState(const WobPrintState* state) {
  HWND form = g_state.form;
  g_state = state ? *state : WobPrintState{};
  if (!state) g_state.form = form;
}
const WobPrintState& WobGetPrintState() { return g_state; }
void WobSetPrintForm(HWND form) { g_state.form = form; }
HWND WobGetPrintForm() { return g_state.form; }
HDC WobGetPrintDC() { return g_state.dc; }

// Each edge goes from display pixels to units by the screen character size, then to printer pixels
// by the printer's. Edges are converted one by one rather than as origin and width, so rectangles
// that share an edge still share it after rounding.
void WobDisplayToPrinterRect(const RECT* in, RECT* out) {
  SIZE from = g_state.screenChar, to = g_state.printerChar;
  auto conv = [&](int v, BOOL vertical) { return WobUnitsToPixels(WobPixelsToUnits(v, from, vertical), to, vertical); };
  *out = {conv(in->left, FALSE), conv(in->top, TRUE), conv(in->right, FALSE), conv(in->bottom, TRUE)};
}

HFONT ClrCreatePrintFont(HDC hdc, const char* face, LONG styleAndSize) {
  if (g_state.substituteFace[0]) {
    // A new information context has its default font selected, so GetTextFace yields the display's
    // default face. Without a context the name stays empty, and only a missing face is
    // substituted.
    char display[kClrFaceSize] = "";
    if (HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
      GetTextFace(ic, sizeof display, display);
      DeleteDC(ic);
    }
    if (!face || !*face || lstrcmpi(face, display) == 0) face = g_state.substituteFace;
  }
  // The size is in the high word and the style in the low word: size 12 with style 1 arrives as
  // 0x000C0001.
  return ClrCreateFont(hdc, face, HIWORD(styleAndSize), LOWORD(styleAndSize));
}

HFONT ClrCreatePrintFontLike(HDC hdc, HWND hwnd) {
  char face[kClrFaceSize] = "";
  int size = 0;
  WORD style = CFS_NOTGIVEN;
  ClrGetWindowFontInfoFull(hwnd, face, &size, &style);
  return ClrCreatePrintFont(hdc, face, MAKELONG(style, size));
}

// The answer is 1 when the driver reports SETCOPYCOUNT as supported, otherwise the caller's
// fallback unchanged.
int WobPrinterCanSetCopies(HDC hdc, int fallback) {
  int escape = SETCOPYCOUNT;
  return Escape(hdc, QUERYESCSUPPORT, sizeof escape, &escape, nullptr) > 0 ? 1 : fallback;
}

void WobPrintOrigin(HDC hdc, POINT* origin) {
  SHORT left = 0, top = 0;
  WobGetPrintParm(PRT_nMarginLeft, &left);
  WobGetPrintParm(PRT_nMarginTop, &top);
  POINT offset = {0, 0};
  if (Escape(hdc, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0) offset = {0, 0};
  // Margins are thousandths of an inch, and the printer DC starts at the printable area, so its
  // offset is taken off: 300 dpi, margin 500 and offset 75 give 150 - 75 = 75. A margin inside the
  // unprintable border would go negative and is held at 0 below.
  LONG x = (LONG)GetDeviceCaps(hdc, LOGPIXELSX) * left / 1000 - offset.x;
  LONG y = (LONG)GetDeviceCaps(hdc, LOGPIXELSY) * top / 1000 - offset.y;
  origin->x = (int)std::max<LONG>(0, x);
  origin->y = (int)std::max<LONG>(0, y);
}

BOOL WobPrintContinue(HDC) { return TRUE; }

int WobPenWidth(HDC hdc) {
  LOGPEN pen = {};
  GetObject(GetStockObject(BLACK_PEN), sizeof pen, &pen);
  (void)hdc;
  // GDI draws a pen of width 0 one pixel wide, hence the minimum of 1.
  return std::max(1, (int)pen.lopnWidth.x);
}

namespace {
// The display's resolution on an axis; 0 when it cannot be asked.
int DisplayDpi(BOOL fVertical) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return 0;
  int dpi = GetDeviceCaps(ic, fVertical ? LOGPIXELSY : LOGPIXELSX);
  DeleteDC(ic);
  return dpi;
}
}  // namespace

int WobDeviceScale(HDC hdc) {
  if (GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY) return 1;
  int dx = DisplayDpi(FALSE), dy = DisplayDpi(TRUE);
  if (dx <= 0 || dy <= 0) return 1;
  // Integer division and the smaller axis decide: 600 by 300 dpi against a 96 dpi display gives
  // min(6, 3) = 3.
  return std::max(1, std::min(GetDeviceCaps(hdc, LOGPIXELSX) / dx, GetDeviceCaps(hdc, LOGPIXELSY) / dy));
}

int WobScaleToDevice(HDC hdc, int value, BOOL fVertical) {
  int display = DisplayDpi(fVertical);
  if (display <= 0) return 0;
  // Adding 0.5 before the cast rounds to the nearest pixel: 5 at 300 dpi against 96 is 15.625 and
  // becomes 16.
  return (int)(value * ((double)GetDeviceCaps(hdc, fVertical ? LOGPIXELSY : LOGPIXELSX) / display) + 0.5);
}

int WobScaleByCharSize(int value, BOOL fVertical, SIZE oldSize, SIZE newSize) {
  SIZE screen = FedScreenCharSize();
  // A zero in the old size stands for the screen's character size, separately for each axis; the
  // new size has no such default.
  if (oldSize.cx == 0) oldSize.cx = screen.cx;
  if (oldSize.cy == 0) oldSize.cy = screen.cy;
  double from = fVertical ? oldSize.cy : oldSize.cx, to = fVertical ? newSize.cy : newSize.cx;
  if (from == 0) return value;
  return (int)(value * to / from + 0.5);
}

void WobObjectPrintRect(HWND hwnd, RECT* rect) {
  RECT r = {0, 0, 0, 0};
  WobGetObjectRect(hwnd, &r);
  HWND parent = GetParent(hwnd);
  // The object's rectangle follows its parent's scrolling, so only an object with a parent needs
  // the shift.
  if (parent) r = Unscrolled(parent, &r);
  WobDisplayToPrinterRect(&r, rect);
}

void WobFormPrintExtent(HWND form, SIZE* size) {
  WORD type = WobGetObjType(form);
  if (type == kObjForm || type == kObjDialog) {
    // The first form-fill child found sets the extent by its own printed rectangle; the form's own
    // extent counts only when there is none.
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!WobIsEngineWindow(c) || !WobIsFormFillObject(c)) continue;
      RECT r;
      WobObjectPrintRect(c, &r);
      *size = {r.right - r.left, r.bottom - r.top};
      return;
    }
  }
  int pages = 1;
  LONG width = 0, height = 0;
  WobGetFormExtent(form, &pages, &width, &height);
  *size = {WobUnitsToPixels(width, g_state.printerChar, FALSE), WobUnitsToPixels(height, g_state.printerChar, TRUE)};
}

// FALSE means nothing was drawn: the style lacks WS_VISIBLE, there is no printer DC, or the
// printer font could not be made.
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
  // Restoring the DC also deselects the printer font, which must happen before DeleteObject
  // because a selected font cannot be deleted.
  RestoreDC(dc, saved);
  DeleteObject(printFont);
  return TRUE;
}

// Visibility is not tested here; FedStaticPrintGraphicProc does that before calling.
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
  // A frame wholly outside the clip box is skipped.
  if (IntersectRect(&seen, &box, &clip)) FedDrawFrame(style, &box, dc);
  RestoreDC(dc, saved);
}

BOOL FedStaticPrintTextProc(HWND form, const BYTE* record, const RECT* rect, void*) {
  if (GetWord(record, fsrKind) != kObjBkText) return TRUE;
  RECT in = Unscrolled(form, rect);
  // A record without a font passes 0, and WobPrintText then takes the form's font.
  WobPrintText(form, &in, GetDword(record, fsrStyle), (const char*)record + fsrText, (HFONT)GetWord(record, fsrFont));
  return TRUE;
}

BOOL FedStaticPrintGraphicProc(HWND form, const BYTE* record, const RECT* rect, void* data) {
  WORD kind = GetWord(record, fsrKind);
  if ((kind != kObjFrame && kind != kObjLine) || !(GetDword(record, fsrStyle) & WS_VISIBLE)) return TRUE;
  const FedPrintGraphicFilter* filter = (const FedPrintGraphicFilter*)data;
  // Without a filter, or with fAll set, all visible frames and lines print; otherwise only those
  // whose key equals the filter's zKey.
  if (filter && !filter->fAll && (HWND)GetWord(record, fsrZKey) != filter->zKey) return TRUE;
  RECT in = Unscrolled(form, rect);
  if (kind == kObjLine) FedPrintStaticLine(form, &in, FedStaticStyleLong(record));
  else FedPrintStaticFrame(form, &in, FedStaticStyleLong(record));
  return TRUE;
}
