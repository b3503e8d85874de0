// The screen as GDI keeps it, and the calls USER and the display back ends make on it: one
// 32-bit framebuffer (pixels 0x00RRGGBB, rows top-down), display DCs with a device origin and a
// visible region that USER computes, and a serial number that grows whenever drawing touched
// the screen (the back end presents the screen when it changes).
#pragma once

#include "platform/win/gdi/gdi.h"

struct GdiScreenInfo {
  int cx, cy;
  int stride;            // pixels per row
  uint32_t* pBits;       // NULL before GdiInitScreen
  uint32_t serial;       // grows on every drawing operation that touched the screen
  const GdiScreenInfo* operator->() const { return this; }
};
typedef GdiScreenInfo GdiScreen;

// Makes (or remakes, at a new size) the framebuffer, cleared to black. Display DCs made before
// keep working and are clipped to the new size. FALSE for sizes outside 1..8192.
BOOL GdiInitScreen(int cx, int cy);
// The screen's state now (a copy; pBits stays valid until the next GdiInitScreen).
GdiScreenInfo GdiGetScreen();
// The size FORMIDEX_SCREEN=WxH asks for, else 1024x768. FALSE (and 1024x768) when the setting
// is there but is no size of 1..8192 by 1..8192.
BOOL GdiDefaultScreenSize(int* pcx, int* pcy);
// Marks the screen as changed by a writer outside GDI (the back end's own cursor, tests).
void GdiTouchScreen();

// A DC on the screen for a window (0 for the whole screen). Its origin is 0,0 and its visible
// region the whole screen until USER sets them. Initialises the screen when needed.
HDC GdiCreateDisplayDC(HWND hwnd);
void GdiDeleteDisplayDC(HDC hdc);
// The device origin of a display DC in screen coordinates.
void GdiSetDCOrigin(HDC hdc, int xScreen, int yScreen);
// The visible region in screen coordinates (GDI keeps a copy; 0 = the whole screen). Every
// drawing operation is clipped to the visible region AND the DC's clip region.
void GdiSetDCVisRgn(HDC hdc, HRGN hrgnVis);
HWND GdiGetDCWindow(HDC hdc);
BOOL GdiIsDisplayDC(HDC hdc);

// Moves a rectangle of screen bits by dx, dy (overlap handled), clipped to the screen and to
// hrgnClip (screen coordinates, 0 = none). Bits that land outside keep their old value.
void GdiScrollScreenRect(const RECT* prcScreen, int dx, int dy, HRGN hrgnClip);
