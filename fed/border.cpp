// The painters of graphic objects: border geometry and corners of frame styles, the screen and
// printer line painters, bevelled and etched frames, the screen and printer frame painters, and
// the text of statics (windowless labels and disabled label windows).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/print.h"
#include "fed/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/user/user.h"

// The low nibble of the style counts border widths, unless bit 0 of the high word fixes the width
// at two borders. With high-word bits 0-1 clear, 0x0200 or 0x0400 keeps that width and 0x1000
// raises it to at least two sizing-frame widths. Any other mix of the 0x1600 bits gives 0. With a
// border of 1, style 0x0203 yields 3 and style 0x00010000 yields 2.
FedBorder FedBorderGeometry(DWORD style) {
  int b = GetSystemMetrics(SM_CXBORDER);
  WORD low = LOWORD(style), high = HIWORD(style);
  int base = (high & 1) ? 2 * b : b * (low & 0x0F);
  int k = high & 3, t = 0;
  if (k) {
    // Values 1 and 2 of k keep the base width, but 3 gives no thickness, as does any 0x1600 bit
    // set beside a nonzero k.
    t = (low & 0x1600) || ((k - 1) & 2) ? 0 : base;
  } else {
    switch (low & 0x1600) {
      case 0x0200: case 0x0400: t = base; break;
      case 0x1000: t = std::max(base, 2 * GetSystemMetrics(SM_CXFRAME)); break;
    }
  }
  return {1, t, 0, t};
}

// A quarter of the shorter side, so a 40 by 20 rectangle gets corners of 5.
int FedCornerSize(const RECT* rc) { return std::min(rc->right - rc->left, rc->bottom - rc->top) / 4; }

// The end point comes before the start point in the parameters. Two style patterns draw, a double
// line and a single one, and any other combination leaves the DC as it was. The pen takes the DC's
// text colour, which is the caller's own when fKeepColour is set and the window text colour
// otherwise.
void FedDrawLine(HDC hdc, POINT end, POINT start, DWORD style, BOOL fKeepColour) {
  int k = HIWORD(style) & 3;
  WORD kinds = LOWORD(style) & 0x9600;
  COLORREF old = fKeepColour ? 0 : SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  if (kinds == 0 && k == 1) {
    int b = GetSystemMetrics(SM_CXBORDER);
    HPEN dark = CreatePen(PS_SOLID, b, GetTextColor(hdc));
    HPEN light = CreatePen(PS_SOLID, b, RGB(255, 255, 255));
    HGDIOBJ was = SelectObject(hdc, dark);
    MoveTo(hdc, start.x, start.y);
    LineTo(hdc, end.x, end.y);
    // The light line lies beside the dark one: right of a steep line, below a flat one.
    BOOL steep = abs(end.x - start.x) < abs(end.y - start.y);
    int dx = steep ? 1 : 0, dy = steep ? 0 : 1;
    SelectObject(hdc, light);
    MoveTo(hdc, start.x + dx, start.y + dy);
    LineTo(hdc, end.x + dx, end.y + dy);
    // The old pen must be back in the DC before the two created pens are deleted, because a
    // selected pen must not be deleted.
    SelectObject(hdc, was);
    DeleteObject(dark);
    DeleteObject(light);
  } else if (kinds == 0x0200 && k == 0) {
    // A style whose nibble is 0 has thickness 0 and is still drawn one unit wide.
    int t = std::max(1, FedBorderGeometry(style).thickness);
    HPEN pen = CreatePen(PS_INSIDEFRAME, t, GetTextColor(hdc));
    HGDIOBJ was = SelectObject(hdc, pen);
    MoveTo(hdc, start.x, start.y);
    LineTo(hdc, end.x, end.y);
    SelectObject(hdc, was);
    DeleteObject(pen);
  }
  if (!fKeepColour) SetTextColor(hdc, old);
}

// Unlike FedDrawLine, this draws for every style, in black whatever the DC's text colour is, and
// at least one unit wide.
void FedPrintLine(HDC hdc, POINT end, POINT start, DWORD style) {
  int t = std::max(1, FedBorderGeometry(style).thickness);
  HPEN pen = CreatePen(PS_INSIDEFRAME, t, RGB(0, 0, 0));
  HGDIOBJ was = SelectObject(hdc, pen);
  MoveTo(hdc, start.x, start.y);
  LineTo(hdc, end.x, end.y);
  SelectObject(hdc, was);
  DeleteObject(pen);
}

namespace {
COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH lb = {};
  // Handles 0 and 1 are not looked up, so they report the zeroed structure's colour, which is
  // black.
  if (brush > 1) GetObject(brush, sizeof lb, &lb);
  return lb.lbColor;
}
}  // namespace

// Each half of the frame is painted through its own polygon clip, so one region can be framed in
// two colours that meet along the corners. The caller keeps the face, shadow, clip and frame
// handles. A white face would hide a white highlight, so light grey stands in for it.
void FedDrawBevel(HDC hdc, HRGN clip, HRGN frame, HBRUSH face, HBRUSH shadow, BOOL fSunken, BOOL fRounded, int w, int h) {
  COLORREF light = BrushColor(face) == RGB(255, 255, 255) ? RGB(192, 192, 192) : RGB(255, 255, 255);
  HBRUSH lightBrush = CreateSolidBrush(light);
  RECT box;
  GetRgnBox(frame, &box);
  int b = GetSystemMetrics(SM_CXBORDER);
  int midY = box.top + (box.bottom - box.top) / 2, midX = box.left + (box.right - box.left) / 2;
  POINT upper[7], lower[5];
  int nUpper, nLower;
  if (!fRounded) {
    // The two polygons share the diagonals at the bottom left and top right. For a box of 100 by
    // 50 with w and h of 2, both pass through (98, 2) and (2, 48), the upper one by way of (0, 0)
    // and the lower one by way of (100, 50).
    POINT u[5] = {{box.left, box.bottom}, {box.left, box.top}, {box.right, box.top},
                  {box.right - w, box.top + h}, {box.left + w, box.bottom - h}};
    POINT l[5] = {{box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top},
                  {box.right - w, box.top + h}, {box.left + w, box.bottom - h}};
    memcpy(upper, u, sizeof u);
    memcpy(lower, l, sizeof l);
    nUpper = nLower = 5;
  } else {
    // On a rounded frame the halves part at the box edges just past the corner thickness, and
    // their inner edges run through the middle of the box instead of along mitred corners.
    POINT u[7] = {{box.right, box.top + b + h}, {box.right, box.top}, {box.left, box.top}, {box.left, box.bottom},
                  {box.left + w + b, box.bottom}, {box.left + w + b, midY}, {midX, box.top + b + h}};
    POINT l[5] = {{box.right, box.top + b + h}, {box.right, box.bottom}, {box.left + w + b, box.bottom},
                  {box.left + w + b, midY}, {midX, box.top + b + h}};
    memcpy(upper, u, sizeof u);
    memcpy(lower, l, sizeof l);
    nUpper = 7;
    nLower = 5;
  }
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  // The area is a private copy, so the caller's region is never altered. Without one, the DC's
  // current clip box sets the limit.
  if (clip) {
    CombineRgn(area, clip, 0, RGN_COPY);
  } else {
    RECT cb;
    GetClipBox(hdc, &cb);
    SetRectRgn(area, cb.left, cb.top, cb.right, cb.bottom);
  }
  struct Half {
    const POINT* pts;
    int n;
    HBRUSH first, second;
  } halves[2] = {{upper, nUpper, fSunken ? shadow : lightBrush, fSunken ? lightBrush : shadow},
                 {lower, nLower, fSunken ? lightBrush : shadow, fSunken ? shadow : lightBrush}};
  for (const Half& half : halves) {
    // The saved state brings back the previous clip, so the first polygon does not cut into the
    // second half.
    int saved = SaveDC(hdc);
    HRGN poly = CreatePolygonRgn(half.pts, half.n, ALTERNATE);
    CombineRgn(poly, poly, area, RGN_AND);
    SelectClipRgn(hdc, poly);
    FrameRgn(hdc, frame, half.first, w, h);
    // Rings thicker than 3 also get a one-unit outer edge in the opposite colour. A sunken ring of
    // 4 thus shows a light hairline outside its dark upper half.
    if (w > 3 && h > 3) FrameRgn(hdc, frame, half.second, 1, 1);
    RestoreDC(hdc, saved);
    DeleteObject(poly);
  }
  DeleteObject(area);
  DeleteObject(lightBrush);
}

// Two outlines offset by one border width make the groove, the light one first and the dark one
// over it. The dark pen takes the face brush's colour. The interior stays untouched because a null
// brush is selected. Note that fRounded stands before the shadow brush here, not after it as in
// FedDrawBevel.
void FedDrawEtchedFrame(HDC hdc, HRGN frame, HBRUSH face, BOOL fRounded, HBRUSH shadow) {
  int b = GetSystemMetrics(SM_CXBORDER);
  RECT box;
  GetRgnBox(frame, &box);
  HPEN light = CreatePen(PS_SOLID, b, BrushColor(shadow) == RGB(255, 255, 255) ? RGB(192, 192, 192) : RGB(255, 255, 255));
  HPEN dark = CreatePen(PS_SOLID, b, BrushColor(face));
  HGDIOBJ oldPen = SelectObject(hdc, light), oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  RECT grown = box;
  InflateRect(&grown, 1, 1);
  int corner = FedCornerSize(&grown);
  auto shape = [&](int l, int t, int r, int bt) {
    if (fRounded) RoundRect(hdc, l, t, r, bt, corner, corner);
    else Rectangle(hdc, l, t, r, bt);
  };
  // With a border of 1 and a box from 0 to 100, the light outline spans 1 to 100 and the dark one
  // 0 to 99, so together they just fill the box.
  shape(box.left + b, box.top + b, box.right, box.bottom);
  SelectObject(hdc, dark);
  shape(box.left, box.top, box.right - b, box.bottom - b);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(light);
  DeleteObject(dark);
}

// The thickness is scaled by the DC's pen width, so a 2-unit style on a DC with pen width 3 draws
// 6 units. Only the outline is drawn, in black, and a style without thickness draws nothing.
void FedDrawFrame(DWORD style, const RECT* rc, HDC hdc) {
  int t = FedBorderGeometry(style).thickness * WobPenWidth(hdc);
  if (!t) return;
  // An inside-frame pen keeps the whole thickness within the rectangle instead of straddling its
  // edge.
  HPEN pen = CreatePen(PS_INSIDEFRAME, t, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, pen), oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  if (style & FBS_ROUND) {
    int c = FedCornerSize(rc);
    RoundRect(hdc, rc->left, rc->top, rc->right, rc->bottom, c, c);
  } else {
    Rectangle(hdc, rc->left, rc->top, rc->right, rc->bottom);
  }
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(pen);
}

namespace {
constexpr WORD kFocusPatternBitmap = 11001;   // the designer's pattern
}  // namespace

// Paints the ring first and then the interior, which is either filled with the brush or drawn from
// the picture window. An empty or inverted rectangle draws nothing, a null brush means the window
// colour, and the DC comes back as it was handed in.
void FedFrameDraw(HDC hdc, HRGN clip, const RECT* rc, DWORD style, HBRUSH brush, HWND picture) {
  if (rc->right <= rc->left || rc->bottom <= rc->top) return;
  int saved = SaveDC(hdc);
  if (clip) {
    RECT box;
    GetClipBox(hdc, &box);
    // Selecting the caller's clip alone would replace the DC's present one, so it is first cut
    // down to the present clip box.
    HRGN narrowed = CreateRectRgnIndirect(&box);
    CombineRgn(narrowed, narrowed, clip, RGN_AND);
    SelectClipRgn(hdc, narrowed);
    DeleteObject(narrowed);
  }
  if (!brush) brush = UserGetSysColorBrush(COLOR_WINDOW);
  BOOL round = (style & FBS_ROUND) != 0;
  int corner = FedCornerSize(rc);
  int ring = FedBorderGeometry(style).thickness;
  BOOL shadow = (HIWORD(style) & 3) == 1, sunken = (HIWORD(style) & 3) == 2, raised = !sunken && !shadow && (style & FBS_RAISED);
  int b = GetSystemMetrics(SM_CXBORDER);
  RECT body = *rc;
  // A shadowed frame gives up ring units on the right and bottom. With a border of 1, a 100 by 50
  // rectangle has a ring of 2, a body of 98 by 48 and a one-unit outline.
  if (shadow) {
    body.right -= ring;
    body.bottom -= ring;
  }
  HRGN outer = round ? CreateRoundRectRgn(body.left, body.top, body.right + 1, body.bottom + 1, corner, corner)
                     : CreateRectRgn(body.left, body.top, body.right, body.bottom);
  int inset = shadow ? b : ring;
  RECT in = body;
  InflateRect(&in, -inset, -inset);
  // The inset can exceed the corner size or half the body. The corner is held at 0, and a square
  // interior collapses to nothing: a body 4 wide with an inset of 3 would run from 3 to 1, so its
  // right edge is set to 3.
  HRGN inner = round ? CreateRoundRectRgn(in.left, in.top, in.right + 1, in.bottom + 1, std::max(0, corner - inset),
                                          std::max(0, corner - inset))
                     : CreateRectRgn(in.left, in.top, std::max(in.left, in.right), std::max(in.top, in.bottom));
  HBRUSH text = CreateSolidBrush(GetTextColor(hdc));
  if (ring > 0) {
    if (raised || sunken) {
      FedDrawBevel(hdc, clip, outer, brush, UserGetSysColorBrush(COLOR_BTNSHADOW), sunken, round, ring, ring);
    } else if (shadow) {
      FrameRgn(hdc, outer, text, b, b);
      // The strips start ring units down and in, which makes the shadow look cast. In the 100 by
      // 50 example the right one covers x 98 to 100 from y 2.
      RECT right = {body.right, rc->top + ring, rc->right, rc->bottom};
      RECT bottom = {rc->left + ring, body.bottom, rc->right, rc->bottom};
      FillRect(hdc, &right, text);
      FillRect(hdc, &bottom, text);
    } else if (style & 0x1600 || HIWORD(style)) {
      FrameRgn(hdc, outer, text, ring, ring);
    }
  }
  // With the picture flag set but no picture window, the ring is drawn and the interior is left
  // alone.
  if (!(style & FBS_PICTURE)) {
    FillRgn(hdc, ring > 0 ? inner : outer, brush);
  } else if (picture) {
    // The contents inside the ring, a single image in the disabled look when disabled.
    RECT clipBox;
    GetClipBox(hdc, &clipBox);
    HRGN area = CreateRectRgnIndirect(&clipBox);
    CombineRgn(area, area, ring > 0 ? inner : outer, RGN_AND);
    SelectClipRgn(hdc, area);
    DeleteObject(area);
    RECT box = ring > 0 ? in : body;
    WORD record = PicRecordOf(picture);
    PicDrawContents(picture, record, hdc, brush, &box, FALSE,
                    !IsWindowEnabled(picture) && PicContentFrames(record) < 2);
    // A focused picture with the focus mark: its ring inverted through the designer's pattern.
    if ((style & FBS_FOCUSMARK) && GetFocus() == picture && ring > 0) {
      // The band is the ring alone, outer less inner. It has to replace the clip used for the
      // contents, which shuts the ring out.
      HRGN band = CreateRectRgnIndirect(&clipBox);
      CombineRgn(band, band, outer, RGN_AND);
      CombineRgn(band, band, inner, RGN_DIFF);
      SelectClipRgn(hdc, band);
      DeleteObject(band);
      HBITMAP bm = FedBitmap(kFocusPatternBitmap);
      HBRUSH pattern = bm ? CreatePatternBrush(bm) : (HBRUSH)GetStockObject(GRAY_BRUSH);
      HGDIOBJ old = SelectObject(hdc, pattern);
      PatBlt(hdc, body.left, body.top, body.right - body.left, body.bottom - body.top, PATINVERT);
      SelectObject(hdc, old);
      // Only a brush made from the bitmap is deleted here. The stock grey brush is not ours to
      // free.
      if (bm) DeleteObject(pattern);
    }
  }
  DeleteObject(text);
  DeleteObject(outer);
  DeleteObject(inner);
  RestoreDC(hdc, saved);
}

// The low four style bits choose the alignment, with unlisted types drawn left-aligned and
// wrapped. Nothing is drawn without WS_VISIBLE.
void FedDrawStaticText(HDC hdc, const char* text, RECT* rc, DWORD style) {
  if (!(style & WS_VISIBLE)) return;
  UINT format;
  switch (style & 0x0F) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_LEFTNOWORDWRAP: format = DT_LEFT | DT_EXPANDTABS; break;
    default: format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (!(style & WS_DISABLED)) {
    DrawText(hdc, text, -1, rc, format);
    return;
  }
  COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  // Solid grey text works only where it differs from the DC's background colour. Otherwise
  // GrayString dims the text.
  if (grey != GetBkColor(hdc)) {
    COLORREF old = SetTextColor(hdc, grey);
    DrawText(hdc, text, -1, rc, format);
    SetTextColor(hdc, old);
    return;
  }
  struct Gray {
    const char* text;
    UINT format;
    RECT rc;
  } g = {text, format, {0, 0, rc->right - rc->left, rc->bottom - rc->top}};
  // GrayString has the callback draw into a bitmap of its own, so the rectangle passed along
  // starts at 0, 0 while the target position goes in separately.
  GrayString(hdc, 0, [](HDC dc, LPARAM data, int) -> BOOL {
    Gray* p = (Gray*)data;
    DrawText(dc, p->text, -1, &p->rc, p->format);
    return TRUE;
  }, (LPARAM)&g, 0, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
}

// Repaints a window's text in the disabled look, whatever its real state. At most 511 characters
// are used, and an empty text paints nothing.
void WobPaintBkText(HWND hwnd, HDC hdc) {
  char text[512];
  int n = GetWindowText(hwnd, text, sizeof text);
  if (n <= 0) return;
  HFONT font = (HFONT)SendMessage(hwnd, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
  SetBkMode(hdc, OPAQUE);
  // The parent sets the text and background colours in the DC before drawing. The background
  // matters twice: it is painted behind the opaque text, and FedDrawStaticText compares the grey
  // with it.
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_STATIC));
  RECT rc;
  GetClientRect(hwnd, &rc);
  FedDrawStaticText(hdc, text, &rc, (GetWindowLong(hwnd, GWL_STYLE) | WS_VISIBLE) | WS_DISABLED);
  if (old) SelectObject(hdc, old);
}
