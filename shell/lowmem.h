// The low-memory dialog and the Halt/Exit action, and the one place through which the memory
// services and the outline store report errors by string id. Until the dialog manager and the
// message boxes exist, the dialog's answer and the error boxes go to settable handlers (tests
// script them). Called by the memory services (mem.cpp) and the outline store.
#pragma once

#include "platform/win/wintypes.h"

enum : WORD {
  IDD_LOWMEMORY = 21,           // the low-memory dialog
  IDS_HALTAPPLICATION = 2116,   // "Halt Application": button 2 while application code runs
  IDS_EXIT = 2117,              // "Exit": button 2 otherwise
  IDS_NOMEMEXIT = 2115,         // "Not enough memory or resources to continue, exiting!"
};

// Answers the low-memory dialog: 1 Retry, 2 the second button (whose text is idButton2),
// -1 when the dialog cannot be made.
typedef int (*MaiLowMemoryAnswerFn)(WORD idButton2);
MaiLowMemoryAnswerFn MaiSetLowMemoryAnswer(MaiLowMemoryAnswerFn fn);   // returns the previous one

// Shows dialog 21 and returns the button pressed (1 Retry, 2 the second button), or -1.
int MaiLowMemoryDialog();
// TRUE while the low-memory dialog is up: the outline views postpone repainting.
BOOL MaiInLowMemoryDialog();

// The running application, as the run time tells it: codeRunning answers whether an application
// runs in user mode with code executing and its windows are not being torn down; quit ends it by
// unwinding to the interpreter's innermost error frame.
void MaiSetApplicationHooks(BOOL (*codeRunning)(), void (*quit)());
// The Halt/Exit action: ends the running application, or unwinds with -1 to the nearest
// recovery point (the main loop's), which ends the program in order. Does not come back.
[[noreturn]] void MaiHaltApplication();

// Reports a string-table message as an error box (MB_TASKMODAL | MB_ICONHAND); returns 0.
typedef void (*MemErrorBoxFn)(HWND owner, WORD id);
MemErrorBoxFn MemSetErrorBoxHandler(MemErrorBoxFn fn);   // returns the previous one
int MemErrorBox(HWND owner, WORD id);
