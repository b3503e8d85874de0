// The system built-ins that colour, re-font, picture and drag the engine's windows reach the
// form engine, a higher layer, through these services; start-up installs them with
// KorSetSystemUiHooks (the built-ins answer FALSE or 0 while none are installed).
#pragma once

#include "platform/win/wintypes.h"

struct KorSystemUiHooks {
  BOOL (*isEngineWindow)(HWND hwnd);
  // Colours: the window's own pair (both "default" when it has none), set with a redraw, and
  // the RGB colours it paints with.
  BOOL (*getOwnColors)(HWND hwnd, DWORD* text, DWORD* background);
  BOOL (*setColors)(HWND hwnd, DWORD text, DWORD background);
  BOOL (*getColors)(HWND hwnd, COLORREF* text, COLORREF* background);
  // Fonts: the window's own attributes applied with a redraw (rescaled unless it is a form child
  // or a table column), the attributes of its font, and the face and size lists (flags 1 the
  // screen, 2 the default printer) in the engine's list blocks.
  BOOL (*setFont)(HWND hwnd, const char* face, int points, WORD style);
  BOOL (*getFont)(HWND hwnd, char* face, int faceSize, int* points, WORD* style);
  HGLOBAL (*fontFaces)(WORD flags);
  HGLOBAL (*fontSizes)(WORD flags, const char* face);
  // Pictures (flags: 1 from a file, 2 from memory, 4 icon, 8 bitmap, 16 clear, 32 object).
  BOOL (*setPicture)(HWND hwnd, WORD flags, const void* data, DWORD size, BOOL clear);
  // Cursors: loaded from a file or bytes (*icon: the image was an icon), set as the window's
  // cursor of a kind (1 window, 2 drag, 3 no-drop; 0 removes it).
  HCURSOR (*loadCursorFile)(const char* file, BOOL* icon);
  HCURSOR (*loadCursorImage)(const BYTE* image, DWORD size, BOOL* icon);
  BOOL (*setCursor)(HWND hwnd, HCURSOR cursor, int kind, BOOL icon);
  // Drag and drop between the program's windows.
  BOOL (*dragStart)(HWND source, LONG point);
  BOOL (*dragStop)();
  BOOL (*dragSource)(HWND* source, LONG* point);
  BOOL (*dragTarget)(HWND* target, DWORD* point);
  BOOL (*dragDropAllowed)(BOOL allowed);
};
void KorSetSystemUiHooks(const KorSystemUiHooks* hooks);
// Lets the program's messages run, each through the loop's per-message routine, until done(ctx)
// answers true or ms (at most 65535) pass on the timer of a hidden "Fdx:Hack" window made for
// this wait alone, so that waits nest. A quit requested meanwhile (the debugger's stop among
// them) ends the wait and leaves the running code (KorQuit); an action that fails leaves
// through it too. TRUE when done answered true.
BOOL KorWaitMessages(UINT ms, bool (*done)(void* ctx), void* ctx);
// A picture (or picture button) of the engine loaded through the installed hook; FALSE for any
// other window or without the hook.
BOOL KorSetWindowPicture(HWND hwnd, WORD flags, const void* data, DWORD size);
// TRUE while the application's wait cursor (KorWaitCursor) is on.
BOOL KorWaitCursorIsOn();
// Turns the application's wait cursor off (KorWaitCursor with FALSE); nothing when it is off.
void KorWaitCursorOff();
