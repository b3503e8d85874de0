// Where the screen goes: the headless back end (the screen stays in memory; PNG screenshots on
// request) and the SDL2 back end (a host window shows the screen; host mouse and keyboard become
// window input with Windows virtual keys and Windows-1252 characters). Programs call DisplayOpen
// once at start; FORMIDEX_DISPLAY=headless|sdl2 chooses, else sdl2 when a display exists.
#pragma once

#include "platform/win/wintypes.h"

// Opens the back end and hands it to USER. Answers its name ("headless" or "sdl2"), or nullptr
// (after saying why on standard error) when FORMIDEX_DISPLAY=sdl2 asks for a display that is not
// there. A FORMIDEX_DISPLAY or FORMIDEX_SCREEN that makes no sense is refused with a message and
// the default taken.
const char* DisplayOpen();
void DisplayClose();
const char* DisplayName();  // "" before DisplayOpen

// Writes the screen as it is now to a PNG file (24-bit RGB). FALSE when it cannot be written.
BOOL SaveScreenPNG(LPCSTR lpszPath);

// Input log: every host event the back end queues is written as one line to the file (a drop as
// a line with its point and count, then one line per name), so that a run can be replayed on
// the headless screen. DisplayReplayInput queues the events of such a
// file (all at once, in order) and answers how many it queued, -1 when the file is unreadable.
BOOL DisplaySetInputLog(LPCSTR lpszPath);
// Writes the line "R TICKS" to the input log (nothing without one): the program's message loop
// has run dry for the first time, so that start-up is over. A script driving the program waits
// for it before its first input; a replay skips the line.
void DisplayLogReady();
int DisplayReplayInput(LPCSTR lpszPath);

// The SDL2 back end's translation of host drops, exposed for tests: SDL_DROPBEGIN starts a
// drop, each SDL_DROPFILE adds its name (and frees the event's text), SDL_DROPCOMPLETE drops the
// names at the screen point (x, y), where the host mouse is, so that several files dropped at
// once make one WM_DROPFILES; a name outside a BEGIN/COMPLETE pair is a drop of its own.
// Answers TRUE when the event was a drop event.
union SDL_Event;
BOOL DisplaySdlDropEvent(const SDL_Event* e, int x, int y);

// The SDL2 back end's quiet test trusts a drain of SDL's queue for one tick of this many ms
// (default 10): host input is read at most that long, plus the time to the next look at the queue,
// after it came. Answers the tick before; tests lengthen it to see the rest of the test alone.
unsigned DisplaySdlQuietTick(unsigned ms);

// The SDL2 back end's mapping of host keys, exposed for tests: the Windows virtual key of an
// SDL key code (0 when none) and the Windows-1252 byte of a UTF-8 character (0 when none).
int DisplaySdlKeyToVk(int sdlKeycode);
BYTE DisplayUtf8ToAnsi(const char* utf8);
