// The maker's custom control library: the "Tv" control classes with the three-dimensional look
// ("TvStatic", "tvedit", "TvCheckBox", "tvlistbox", "tvcommandbutton", "tvgroupbox",
// "tvradiobutton", "tvoptionbutton", the meter "TvMeter" and the dialog class "BorDlgTvDialog"),
// thin superclasses of the standard controls, and the 3-D border painter the form engine and the
// table window call around their children. The program calls PlxStartup once USER is up (and
// again after UserReset), PlxShutdown at the end.
#pragma once

#include "platform/win/controls/controls.h"

// Registers the classes (the standard controls first). "BorDlgTvDialog" takes the dialog class's
// behaviour from the dialog class "#32770" when its windows are made. FALSE when a class could
// not be registered.
BOOL PlxStartup(HINSTANCE hInstance);
void PlxShutdown();

// ---------------------------------------------------------------------------------------------
// The 3-D border painter. The frame is a one-pixel sunken ring drawn on the parent just outside
// the child's window rectangle; erasing repaints that ring from the parent.
void PlxDrawBorder3d(HWND hwnd);   // at the child's WM_NCPAINT
void PlxEraseBorder3d(HWND hwnd);  // when the child hides, moves or changes size
// The same for a combo box: around its face, and around its list while that is dropped.
void PlxDrawComboBorder3d(HWND hwndCombo);
void PlxEraseComboBorder3d(HWND hwndCombo);

// ---------------------------------------------------------------------------------------------
// Colours and bitmaps of the Tv controls.

// Before painting, a Tv control asks its parent with this message: wParam the control, lParam
// MAKELONG(control, kind). The parent may answer by setting the colours below (kinds text,
// list, button, dialog) or the bitmap of a command button (kind bitmap).
enum : UINT { PLX_QUERY = 0x0FC0 };
enum : WORD {
  PLX_KIND_TEXT = 0,
  PLX_KIND_LIST = 2,
  PLX_KIND_BUTTON = 3,
  PLX_KIND_BITMAP = 9,
  PLX_KIND_DIALOG = 11
};

// The control's own text colour (index -1: the text; other indexes are kept for later use) and
// background brush; CLR_INVALID / 0 go back to the system colours. The brush stays the caller's.
void PlxSetTextColor(HWND hwnd, int index, COLORREF cr);
void PlxSetBrush(HWND hwnd, HBRUSH hbr);
// A bitmap drawn centred on a command button instead of its caption (0: none). The bitmap stays
// the caller's.
void PlxSetButtonBitmap(HWND hwnd, HBITMAP hbm);
// Draws an owner-drawn button with its bitmap in the 3-D look: the parent hands its
// WM_DRAWITEM here. Answers TRUE when it drew.
BOOL PlxDrawBitmapButton(HWND hwndParent, UINT msg, WPARAM wParam, LPARAM lParam);

// The meter: a bar that fills to position / range, with the percentage written on it.
enum : UINT {
  PLX_METER_SETRANGE = 4040,
  PLX_METER_GETRANGE = 4041,
  PLX_METER_SETPOS = 4042,
  PLX_METER_GETPOS = 4043
};
