// The test driver of the window system: a fresh program state on the headless screen with the
// virtual clock, injected mouse and key input and host drops, pumping the queue until it is
// idle, running the clock through the timers, reading window state and pixels, and screenshots.
// Test suites of every folder that opens windows call it; it drives USER like a user would.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/user.h"

// Starts a case: USER reset, the headless back end, the virtual clock. TstEnd undoes it.
void TstBegin();
void TstEnd();

// Mouse input at screen coordinates. Buttons: 0 left, 1 right, 2 middle.
void TstMouseMove(int x, int y);
void TstMouseDown(int x, int y, int button = 0);
void TstMouseUp(int x, int y, int button = 0);
void TstClick(int x, int y, int button = 0);  // down and up, then pumped
void TstDoubleClick(int x, int y);            // two clicks within the double-click time
// Presses at (x1, y1), moves in steps to (x2, y2) and releases there, then pumps.
void TstDrag(int x1, int y1, int x2, int y2, int steps = 4);

// Keys. ch is the Windows-1252 character the host would give (0: none).
void TstKeyDown(int vk, BYTE ch = 0);
void TstKeyUp(int vk);
void TstKey(int vk, BYTE ch = 0);  // down and up, then pumped
void TstType(LPCSTR text);         // each character as its key, with Shift

// Files dropped at a screen point as the host drops them (host paths, UTF-8): the window that
// accepts them gets WM_DROPFILES posted. Answers that window, 0 when none accepts. Not pumped.
HWND TstDropFiles(int x, int y, const std::vector<std::string>& names);

// Dispatches (with TranslateMessage) every message that is ready now, without moving the
// clock; answers how many. WM_QUIT stops it and is remembered.
int TstPump();
// Moves the virtual clock forward by ms, stopping at every timer that falls due and pumping.
// A modal loop of the window system that waits for input meanwhile (a scroll bar held down)
// sees the clock run on to the end; then, with no more input, it ends as if the button were
// let go.
void TstRunClock(DWORD ms);
BOOL TstQuitPosted(int* pnExitCode = nullptr);

// Window state.
HWND TstFindWindow(LPCSTR lpszClass, LPCSTR lpszText);  // any window, either may be NULL
RECT TstWindowRect(HWND hwnd);                          // screen coordinates
RECT TstClientRectOnScreen(HWND hwnd);
std::string TstWindowText(HWND hwnd);
POINT TstClientToScreen(HWND hwnd, int x, int y);

// The screen.
COLORREF TstScreenPixel(int x, int y);  // RGB() form
BOOL TstSaveScreenshot(LPCSTR lpszPath);

// Modal script: called whenever a modal loop of the window system (move/size tracking now;
// message boxes and dialogs later) waits for input. It may queue input and answers TRUE when
// it did. The default script gives nothing, so that a loop ends instead of waiting (within
// TstRunClock: once the clock has run to the end).
typedef BOOL (*TSTMODALPROC)(void* ctx);
void TstSetModalScript(TSTMODALPROC proc, void* ctx);
// Message boxes answered by script: proc gets the box's text, caption and style and answers the
// id of the button to press (0 leaves the box to the input). TstBegin and TstEnd clear it.
typedef int (*TSTMSGBOXPROC)(HWND hwndBox, LPCSTR lpszText, LPCSTR lpszCaption, UINT uStyle,
                             void* ctx);
void TstSetMessageBoxScript(TSTMSGBOXPROC proc, void* ctx);
