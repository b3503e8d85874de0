// The progress dialog (dialog 12) of long operations: reading a text application and compiling.
// Two status lines, the item count, a percentage meter and one button; the pump lets paint
// messages and the button through while the operation runs and drops every other input.
#pragma once

#include "platform/win/wintypes.h"

// Creates the dialog owned by owner (or none), its button "Cancel"; the item count starts at 0.
BOOL EdcCreateStatusDialog(HWND owner);
// Creates the dialog without owner when there is none, its button then "OK".
BOOL EdcEnsureStatusDialog();
void EdcCloseStatusDialog();
HWND EdcStatusDialog();   // 0 when none
void EdcStatusSetTitle(UINT stringId);   // the first status line
void EdcStatusSetText(UINT stringId);    // the second status line
// The value that means 100 % (0: no meter); shows the meter.
void EdcProgressSetTotal(DWORD total);
// 1 advances the position by one; any other value sets it. Then the display is updated.
void EdcProgressStep(DWORD value);
// Counts one item and refreshes the count and meter (at most every 250 ms unless the meter must
// move to its next percent).
void EdcProgressUpdate();
DWORD EdcProgressCount();
// Every 50th call: the paint messages and the button's messages are dispatched, the rest dropped.
// The id of the button pressed meanwhile, or 0.
int EdcPumpStatusDialog();
void EdcSetWindowTextId(HWND hwnd, UINT stringId);
// The -t switch (no pump) and the -b batch mode (no Cancel while reading a file).
void EdcSetUnattended(BOOL on);
BOOL EdcUnattended();
void EdcSetBatchMode(BOOL on);
BOOL EdcBatchMode();
// The shell's disabling of its other top-level windows (restore FALSE: disables and answers
// the list; TRUE: enables the list again).
void EdcSetDisableWindowsHook(HLOCAL (*fn)(HWND except, BOOL restore, HLOCAL list));
// Hands the file layer's text reader its progress display (the dialog "Reading application
// file...").
void EdcInstallReadProgress();
BOOL STATUSDLGFN(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
