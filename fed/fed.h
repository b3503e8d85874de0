// The form window engine's start-up and shut-down, its hook slots and the engine classes the
// shell registers for every program (status bar, tool palette, tool box). The engine's form
// and control classes come with the form engine.
#pragma once

#include "platform/win/wintypes.h"

struct MSG;

// The engine's start-up, before any engine window exists: display capabilities and metrics.
// FALSE fails the program's start.
BOOL FedStartup(HINSTANCE hInstance, HINSTANCE hPrevInstance, int reserved);
// Releases the engine's tables, heaps and shared objects.
void FedShutdown();

// The hook slots through which the engine calls the run time and the designer (0-45).
constexpr int kFedHookSlots = 46;
typedef intptr_t (*FedHookProc)();
FedHookProc FedSetHook(int slot, FedHookProc proc);   // returns the previous procedure
FedHookProc FedGetHook(int slot);

// "Fdx:StatusBar" (and any other name): one line of text on a button-face background.
BOOL FedRegisterStatusBarClass(HINSTANCE hInstance, LPCSTR className);
LRESULT STABSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// "FXPalette" and "FXToolbox", once; a second call does nothing.
BOOL FedRegisterPaletteClass(HINSTANCE hInstance);
BOOL FedRegisterToolboxClass(HINSTANCE hInstance);

// Mnemonics of windowless labels of a user-mode form: TRUE when the message was consumed.
BOOL FedTranslateMnemonic(HWND hwndDialog, MSG* msg);
