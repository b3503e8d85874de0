// Palettes of top-level objects (shown only on displays of more than 16 colours): the default
// palette of 263 entries, palette owners and their words (6 change count, 8 own palette, 10 the
// source, 12 the foreground palette), choosing an owner's palette from its pictures and picture
// buttons, realising it, the demands pictures post when their contents change, and the
// handler of the activation and palette messages.
// The picture contents (picture.cpp), the form procedures and the start-up call it.
#pragma once

#include "fed/wob.h"

enum : UINT { FPM_PALETTEDEMAND = 1525 };   // posted to an owner; wParam the demand code
enum : int { WOW_PALCOUNT = 6, WOW_PALSOURCE = 10, WOW_FOREPALETTE = 12 };

BOOL FedPalettesOn();                // the display shows more than 16 colours
HPALETTE ClrMakeDefaultPalette();    // 263 entries: seven pure colours, then a 8 x 8 x 4 cube
HPALETTE FedSharedPalette();         // the default palette, made at start-up
void FedPaletteStartup();
void FedPaletteShutdown();

HWND WobGetPaletteOwner(HWND hwnd);
HPALETTE WobGetOwnPalette(HWND hwnd);
HPALETTE WobGetPalette(HWND hwnd);
void WobSetPalette(HWND hwnd, HPALETTE palette);
void WobDeletePalette(HWND hwnd);
HPALETTE WobSelectPalette(HWND hwnd, HDC hdc);   // as the foreground palette; 0 when none

BOOL FedIsPaletteSource(HWND hwnd);
// The palette an owner shows and the window it comes from (*source); with fCopy a new palette
// of its 256 entries that the caller owns.
HPALETTE FedChoosePalette(HWND owner, HWND* source, BOOL fCopy);
HPALETTE FedMakeForegroundPalette(HWND hwnd, HPALETTE chosen);
void FedRealizePalettes(HWND owner);
void FedPaletteNotify(HWND hwnd, int code);
// WM_ACTIVATE, WM_MDIACTIVATE, WM_QUERYNEWPALETTE, WM_PALETTECHANGED and the demand: TRUE when
// the message is answered here (*result).
BOOL FedPaletteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Before a form paints: a demand queued for its palette owner is carried out now.
void FedSendQueuedPaletteDemand(HWND form);
// An iconic window: its palette realised, the icon background erased, its icon drawn.
void WobPaintIconic(HWND hwnd, HDC hdc);
