// The tool box control "FXToolbox": a grid of bitmap buttons with at most one selected, an
// optional caption bar with a caption button and a title, an optional drop shadow, and dragging
// by its caption or border inside the parent. It notifies the parent with WM_COMMAND (the
// control's id; lParam = MAKELONG(control, code)).
#pragma once

#include "platform/win/wintypes.h"

// Style bits (low word of the window style).
enum : DWORD {
  TBXS_CAPTIONMASK = 0x000F,  // caption kind: 0 none, 1 solid, 2 striped, 4 patterned
  TBXS_SOLID = 0x0001,
  TBXS_STRIPED = 0x0002,
  TBXS_PATTERNED = 0x0004,
  TBXS_CAPTIONBUTTON = 0x0010,
  TBXS_SHADOW = 0x0020,       // also the control's own drag with an outline
  TBXS_MOVABLE = 0x0040,
  TBXS_TOGGLE = 0x0080,       // clicking the selected button again deselects it
  TBXS_MONO = 0x0100,         // white background and black text for monochrome bitmaps
};

// Messages. Answers: 0 success, TBX_ERR (failure or no instance block), TBX_ERRINDEX (bad index).
enum : UINT {
  TBX_ENABLE = 0x0400 + 1,      // wParam index, lParam enabled flag
  TBX_GETBITMAP = 0x0400 + 2,   // wParam index: the bitmap, 0 for a bad index
  TBX_GETSEL = 0x0400 + 3,      // the selected index, -1 for none
  TBX_GETGRID = 0x0400 + 4,     // MAKELONG(rows, columns)
  TBX_SIZEFORCELLS = 0x0400 + 5,  // lParam MAKELONG(cell width, cell height): MAKELONG(cx, cy)
  TBX_SETBITMAP = 0x0400 + 6,   // wParam index, lParam bitmap: the previous bitmap
  TBX_SELECT = 0x0400 + 7,      // wParam index, lParam fSelect
  TBX_SETGRID = 0x0400 + 8,     // lParam MAKELONG(rows, columns)
};
constexpr LRESULT TBX_ERR = -2, TBX_ERRINDEX = -3;

// Notification codes.
enum : WORD { TBXN_SELCHANGE = 1, TBXN_CAPTIONBUTTON = 2 };

// The instance block (movable, zero-initialised; its handle in window word 0).
enum : int {
  kTbxCaptionPressed = 0, kTbxDragging = 2, kTbxCaptionTracking = 4, kTbxSelected = 6,
  kTbxRows = 8, kTbxColumns = 10, kTbxSnapshot = 12, kTbxCaptionRect = 14, kTbxButtonRect = 22,
  kTbxButtonFrame = 30, kTbxTitleArea = 38, kTbxTitleBox = 46, kTbxTitleText = 54,
  kTbxDragDC = 62, kTbxOldFocus = 64, kTbxDragStart = 66, kTbxDragLast = 70, kTbxOutline = 74,
  kTbxButtons = 82, kTbxButtonSize = 12,   // enabled flag, bitmap, rectangle
};

LRESULT FxToolboxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A button's rectangle in client coordinates (empty for a bad index).
RECT FxToolboxButtonRect(HWND toolbox, int index);
