// The form surface: a form paints its own background, page outlines, windowless background
// texts, and the graphic layer (frame, line and picture windows and the windowless frames and
// lines, in z-order); the painters of lines, bevels, etched frames and frames; the border
// geometry of frame styles; the regions that separate the form's painting from its children;
// the mnemonics of windowless labels, their state and text; the form's scroll ranges and the
// scroll that reveals a rectangle.
// The form procedures (WM_PAINT, WM_SIZE, scrolling), the graphic windows, the message loop
// (mnemonics), the window built-ins (label state and text) and the printing code call it.
#pragma once

#include "fed/wob.h"

struct MSG;

// ---- style longs of frames and lines ---------------------------------------------------------
// Low byte: thickness + 1; 0x10 rounded corners, 0x20 picture, 0x40 tile, 0x80 editable picture,
// 0x100 focus mark, 0x200 border style 1 (plain; a solid line), 0x400 border style 2 (raised),
// 0x1000 the inner area of hit tests; high word 2 border style 3 (sunken), 1 style 4 (drop
// shadow; an etched line).
enum : DWORD {
  FBS_ROUND = 0x10, FBS_PICTURE = 0x20, FBS_TILE = 0x40, FBS_EDITABLE = 0x80, FBS_FOCUSMARK = 0x100,
  FBS_PLAIN = 0x200, FBS_RAISED = 0x400, FBS_INNER = 0x1000, FBS_SUNKEN = 0x20000, FBS_SHADOW = 0x10000,
};
// Engine messages of frames and lines.
enum : UINT {
  FGM_SETSTYLE = 1025, FGM_GETSTYLE = 1026, FGM_HITTEST = 1027, FGM_DRAW = 1028, FGM_REGION = 1029,
  FGM_DRAWMARK = 1030, FGM_CURSORID = 1031, FGM_SETPOINTS = 1032, FGM_GETPOINTS = 1033, FGM_REFIT = 1036, FGM_INNERRECT = 1037,
  FGM_PRINT = 1043,
};
constexpr WORD kGraphicCursorId = 11008;   // the designer's cursor id over frames, lines, pictures
// The record of FGM_DRAW and FGM_PRINT (the printer DC, the object's printer rectangle: a
// line's end points, a frame's or picture's inner rectangle).
struct FedDrawRecord {
  HDC hdc;
  HRGN region;   // the form's clip region, 0 none
  RECT rect;     // the object's rectangle in the DC's coordinates
  BOOL fMark;    // the designer's selection mark
};

struct FedBorder {
  int count, thickness, gap, total;
};
// Ring count, thickness, gap and total width of a style long.
FedBorder FedBorderGeometry(DWORD style);
int FedCornerSize(const RECT* rect);   // a quarter of the smaller side

// ---- painters ------------------------------------------------------------------------------
void FedDrawLine(HDC hdc, POINT end, POINT start, DWORD style, BOOL fKeepColour);
void FedPrintLine(HDC hdc, POINT end, POINT start, DWORD style);
void FedDrawBevel(HDC hdc, HRGN clip, HRGN frame, HBRUSH face, HBRUSH shadow, BOOL fSunken, BOOL fRounded, int w, int h);
void FedDrawEtchedFrame(HDC hdc, HRGN frame, HBRUSH face, BOOL fRounded, HBRUSH shadow);
void FedDrawFrame(DWORD style, const RECT* rect, HDC hdc);   // the printer's frame
// The screen frame painter of frame windows, windowless frames and pictures: border ring in the
// DC's text colour, the inside filled with the brush (0: the window colour) or, for a picture
// window, its contents.
void FedFrameDraw(HDC hdc, HRGN clip, const RECT* rect, DWORD style, HBRUSH brush, HWND picture = 0);
// A static's text in its style (alignment, word wrap, prefix); disabled texts grey.
void FedDrawStaticText(HDC hdc, const char* text, RECT* rect, DWORD style);
void WobPaintBkText(HWND hwnd, HDC hdc);
// The 3-D frame of a field, list or combo box on a form with the 3-D look (WM_NCPAINT draws it;
// hiding, moving and sizing take it away).
void FedPaint3dFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the form surface --------------------------------------------------------------------
void FedPaintForm(const RECT* update, HDC hdc, HWND form);
// The lowest filling picture or custom control of a form (18 or 22 in *kind), 0 when a control
// comes first; *fHasGraphics when frames, lines or pictures were met.
HWND WobFindBackdrop(HWND form, BOOL* fHasGraphics);
HRGN WobFormBackgroundRegion(HWND form);
void WobClipChildren(HDC hdc, HWND hwnd, UINT flags);
HRGN WobGraphicsAboveRegion(HWND hwnd);
HRGN FedVisibleRegion(HWND hwnd);
void WobPaintParentArea(BOOL fErase, const RECT* rect, HWND graphic);
// Removes statics from the clip: 4 or 8 background texts; 1 or 8 frames (8: square ones only);
// 1 without 8 lines.
void FedExcludeStatics(HWND form, HDC hdc, UINT flags);
// The designer's grid (installed by the designer; no grid without it).
typedef void (*FedGridPainter)(HWND form, HDC hdc, const RECT* update);
void FedSetGridPainter(FedGridPainter fn);

// ---- windowless labels ---------------------------------------------------------------------
enum : WORD { FLS_DISABLED = 2048, FLS_VISIBLE = 4096 };
void FedSetLabelState(HWND control, WORD kind, BOOL fSet);
void FedSetLabelText(HWND control, const char* text);
int FedGetLabelText(HWND control, char* buffer, int size);
void FedRescaleStatics(HWND form, SIZE oldSize, SIZE newSize);

// ---- scrolling -------------------------------------------------------------------------------
void FedUpdateScrollRange(HWND form, BOOL fReset);
void FedRevealRect(HWND form, int left, LONG top, int right, LONG bottom, SIZE charSize, WORD mask);
// The amount in units that brings [nearEdge, farEdge) into [areaNear, areaFar).
int FedRevealAmount(int nearEdge, int farEdge, int areaNear, int areaFar, int unit);

// ---- page size of form windows (form units) --------------------------------------------------
// pixels: the right and bottom edges of the visible children when the caller tracked them
// (creation), else 0 (the children are measured).
SIZE RunFormContentExtent(HWND form, const SIZE* pixels = nullptr);
// computed: bit 0 width, bit 1 height
SIZE RunFormPageSizeSpec(HWND form, WORD* computed, const SIZE* pixels = nullptr);
void RunInitFormPageSize(HWND form, const SIZE* pixels);   // at creation of a run-mode form
SIZE RunFormPageSize(HWND form, WORD* computed);
// After a child of a run-mode form was shown, hidden, moved or sized: the computed dimensions
// again; a changed size is stored and the form sized again so that its scroll ranges follow.
void RunUpdateFormPageSize(HWND form);
int RunFormPageCount(HWND form);
SIZE RunFormClientPageSize(HWND form);
// The fillers of slots 11 and 28, installed with the run-time hooks.
void WobFormGeometryHook(HWND form, int* pages, LONG* width, LONG* height);
void WobFormSizeHook(HWND form, int* width, int* height);
