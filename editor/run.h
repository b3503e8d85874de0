// The Run commands of the IDE: Compile, User Mode, the end of user mode, and writing the
// application run-only (Make Runtime, Make Executable).
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// Compile (526): outside user mode and only when the outline is not compiled and current; the
// design windows are made again afterwards, whatever the outcome.
void OedCompileCommand();
// User Mode (525): in user mode the run is asked to stop; else the save query, then the run.
void OedUserModeCommand();
// Starts the run: the design windows go (they come back when the run could not start) and
// User Mode is checked. TRUE when user mode runs.
BOOL OedRunApplication();
// The end of user mode: the design windows again, the frame active, User Mode unchecked.
void OedAfterUserMode();
void OedCheckUserModeMenu(BOOL on);
// The outline is compiled and current (the Compile check mark).
BOOL OedIsCompiled();
// SC_CLOSE waits for the running application to stop; TRUE when the command was consumed.
BOOL OedFrameSysCommand(HWND frame, WPARAM command, LPARAM lParam);
// Make Runtime (FALSE) and Make Executable (TRUE): the 2764 question, the save dialog, then
// OedWriteRunOnly. TRUE when the file was written.
BOOL OedMakeRunOnly(BOOL executable);
// Compiles and writes the application run-only onto target, which is replaced only by a whole
// file (2008 and the old file kept otherwise); the design windows are made again on every
// outcome.
BOOL OedWriteRunOnly(LPCSTR target, BOOL executable, BOOL editWindows, LPCSTR iconFile);
// The "Icon File:" of the first top-level form, table or MDI window that has one.
std::string OedFindAppIconFile();
