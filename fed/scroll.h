// Scrolling a window and its scroll bars together, and dropping its pending messages.
#pragma once

#include "platform/win/wintypes.h"

// Moves bar (0 horizontal, 1 vertical) by code: 0/1 a position back/forward, 2/3 a page, 4 to
// position amount, 6/7 to the start/end, 50/51 by amount back/forward; bit 0x4000 skips the
// updates. The contents move by unit pixels per position. Returns the positions moved (0 when the
// bar's maximum is 32767, the code is unknown or nothing changes).
int WobScrollForm(HWND hwnd, BOOL checkType, const RECT* clip, int bar, WORD code, int amount, int unit);
// Page Up/Down of a form: by a line with Shift, horizontally with Ctrl.
int WobScrollByKey(HWND form, BOOL checkType, BOOL forward, SIZE charSize);
// Scrolls so that target (client coordinates) comes into view: vertically, and horizontally when
// asked; units are the row height and the column width.
BOOL WobScrollIntoView(HWND hwnd, const RECT* target, SIZE unit, BOOL horizontal);
// Validates the window (when given) and removes its pending messages in [first, last]: until none
// is left, a WM_PAINT was removed or 1000 were removed. Whether the last peek found one.
BOOL WobFlushMessages(HWND hwnd, UINT first, UINT last);
