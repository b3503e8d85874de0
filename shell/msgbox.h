// Message boxes by string-table number, the message-box-shown flag, and the small formatting
// and window helpers that go with them. Every subsystem reports failures through MsgBoxId and
// MsgErrorBox; the caption of every box is the product name (string 21001).
// The box itself is shown by the window system's MessageBox, reached through a settable box
// procedure (the program sets the real one at start-up; tests set a recorder).
#pragma once

#include <cstdarg>
#include <cstdio>

#include "platform/win/wintypes.h"

#include "platform/win/dialogs/dialogs.h"

// The procedure that shows a box: MessageBox's signature.
typedef int (*MsgBoxProc)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Sets the box procedure and returns the previous one. Without one a box goes to stderr and is
// answered with its first button (OK, Abort, Yes or Retry).
MsgBoxProc MsgSetBoxProc(MsgBoxProc proc);

// The product name (string 21001, loaded on first use): the caption of every box and the name
// of the program's WIN.INI section.
LPCSTR MsgProductName();

// A box whose text is string stringId formatted printf-style with the arguments (Win16 rules:
// "%Fs" a far string, "%d" an int, "%ld" a long). A missing string gives "Error ID %u!" with
// the id. The text is cut at 511 characters. Returns the MessageBox answer.
int MsgBoxId(HWND owner, UINT stringId, UINT style, ...);
int MsgBoxIdV(HWND owner, UINT stringId, UINT style, va_list args);
// MsgBoxId with MB_TASKMODAL | MB_ICONHAND and no arguments; always 0.
int MsgErrorBox(HWND owner, UINT stringId);
// The box itself: picks the owner (the focus or the active window when 0; none when the window
// is not this program's), sets the shown flag and keeps the system-modal window.
int MsgBoxText(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// The message-box-shown flag: set by every box; callers clear it before an operation and test it
// after.
extern WORD g_fMsgBoxShown;

// TRUE when the window exists and belongs to this program.
BOOL MaiIsOwnWindow(HWND hwnd);

// sprintf and fprintf with Win16 formats; the format is at most 127 characters (longer ones are
// cut). UtilSprintfFar writes at most cbBuffer bytes (terminator included); returns the length.
int UtilSprintfFar(LPSTR buffer, size_t cbBuffer, LPCSTR format, ...);
int UtilFprintfFar(FILE* stream, LPCSTR format, ...);
