// The colour palette control "FXPalette": a grid of colour cells with a selected and a focus
// cell. The window text's first two numbers give the rows and the columns (2 x 4 otherwise);
// the cells start as a spectrum from black through the hues to white.
#pragma once

#include "platform/win/wintypes.h"

// Messages: the colour block handle; install a colour block (wParam; the control keeps it):
// nonzero when used (the previous rectangle block's handle, now freed), 0 when the block cannot
// be used; the selected cell; select cell wParam: the previous selection, -2 out of range, -1
// without colours.
enum : UINT {
  PAL_GETCOLORS = 0x0400 + 1,
  PAL_SETCOLORS = 0x0400 + 2,
  PAL_GETSEL = 0x0400 + 3,
  PAL_SETSEL = 0x0400 + 4,
};
// Window words (10 bytes).
enum : int { kPalColors = 0, kPalRects = 2, kPalSelected = 4, kPalCapture = 6, kPalFocus = 8 };

LRESULT FedPaletteWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A colour block (movable global memory: columns, rows, then the COLORREFs, row by row).
HGLOBAL FedPaletteMakeColors(int columns, int rows, const COLORREF* colors);
// The colour of a cell (CLR_INVALID without one), and the grid's size.
COLORREF FedPaletteColor(HWND palette, int cell);
int FedPaletteCells(HWND palette, int* columns, int* rows);
RECT FedPaletteCellRect(HWND palette, int cell);
