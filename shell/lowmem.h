// The low-memory dialog (dialog 21 of the program's resources) with its dialog procedure
// LOCKSEGMENTDLGFN, the Halt/Exit action, and the one place through which the memory services
// and the outline store report errors by string id. Called by the memory services (mem.cpp), the
// outline store and the outline views (which postpone repainting while the dialog is up).
#pragma once

#include "platform/win/wintypes.h"

enum : WORD {
  IDS_HALTAPPLICATION = 2116,   // "Halt Application": button 2 while application code runs
  IDS_EXIT = 2117,              // "Exit": button 2 otherwise
  IDS_NOMEMEXIT = 2115,         // "Not enough memory or resources to continue, exiting!"
};

// The test driver's answer to the low-memory dialog (the dialog manager scripts message boxes
// only): asked once the dialog is up, with the string id of its second button's text; answers
// 1 Retry or 2 the second button (-1 ends the dialog as one that could not be made), or 0 to
// leave the dialog to the input. A test program that has no dialog layer or no template for it
// gets the question in place of the dialog (0 then means the dialog could not be made).
typedef int (*MaiLowMemoryAnswerFn)(WORD idButton2);
MaiLowMemoryAnswerFn MaiSetLowMemoryAnswer(MaiLowMemoryAnswerFn fn);   // returns the previous one

// Shows dialog 21 and returns the button pressed (1 Retry, 2 the second button), or -1 when the
// dialog cannot be made. The mouse capture is released and given back, the program's other
// windows are disabled meanwhile, and the windows are repainted afterwards when a view asked.
int MaiLowMemoryDialog();
// TRUE while the low-memory dialog is up: the outline views postpone repainting and call
// MaiLowMemoryRepaintWanted instead.
BOOL MaiInLowMemoryDialog();
void MaiLowMemoryRepaintWanted();
// The dialog procedure of dialog 21.
BOOL LOCKSEGMENTDLGFN(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The running application, as the run time tells it: codeRunning answers whether an application
// runs in user mode with code executing and its windows are not being torn down; quit ends it by
// unwinding to the interpreter's innermost error frame.
void MaiSetApplicationHooks(BOOL (*codeRunning)(), void (*quit)());
// The outline editor's frame window, which the low-memory dialog leaves enabled: the editor
// installs its query at start-up.
void MaiSetFrameWindowHook(HWND (*frame)());
// The frame window the hook names, 0 when none is installed or open.
HWND MaiFrameWindow();
// The Halt/Exit action: ends the running application, or unwinds with -1 to the nearest
// recovery point (the main loop's), which ends the program in order. Does not come back.
[[noreturn]] void MaiHaltApplication();

// Reports a string-table message as an error box (MB_TASKMODAL | MB_ICONHAND); returns 0.
// Start-up sets the handler to MsgErrorBox; without one the id goes to stderr.
typedef void (*MemErrorBoxFn)(HWND owner, WORD id);
MemErrorBoxFn MemSetErrorBoxHandler(MemErrorBoxFn fn);   // returns the previous one
int MemErrorBox(HWND owner, WORD id);
