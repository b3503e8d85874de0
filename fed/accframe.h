// The children of accessory frames and MDI windows (tool bar 0x7FF2, status bar 0x7FF1, client
// pane 0x7FF0): made by slot 38's filler when a frame is created, laid out when it is sized,
// shown and re-read when an accessory attribute changes; the status bar's menu help texts.
// The frame procedures (procs.cpp) call it through slot 38, the designer directly.
#pragma once

#include "fed/wspec.h"

// Accessories Enabled? (either of its two item types) is Yes.
BOOL WobAccessoriesEnabled(HOUTLINE outline, HITEM item);
// Slot 38: code 1 the frame was created (its tool bar and status bar are made; FALSE when one
// cannot be), code 2 it was sized (its children are laid out; TRUE, so that the frame's default
// handling does not size an MDI client over the tool bar).
BOOL WobFrameHook(HWND frame, WORD code);
HWND WobCreateFormToolBar(HWND frame);
// flags bit 0: the CAPS, NUM and SCRL indicators.
HWND WobCreateStatusBar(HWND frame, WORD flags);
void WobApplyToolBarSide(HWND toolBar);
void WobShowAccessories(HWND frame);
void WobLayoutFrameChildren(HWND frame);
// Places the tool bar and answers its thickness; without a tool bar the height of a visible
// status bar.
int WobLayoutToolBar(HWND toolBar, RECT* rect, HWND frame);
int WobToolBarThickness(HOUTLINE outline, HITEM toolBarItem, WORD side, SIZE charSize);
void WobLayoutClientPane(HWND pane, const RECT* toolBarRect, const RECT* statusRect);
void WobUpdateFrameChildren(HWND frame);
BOOL WobApplyAccessoryAttributes(HWND frame);
// WM_MENUSELECT of a window with a status bar: the help text of the item, else an empty text.
BOOL WobMenuStatusText(HWND hwnd, UINT itemId, UINT flags);
