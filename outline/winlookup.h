// The item, outline and object kind of a window, read from the window engine's records through
// a lookup the engine installs at its start-up (the outline store sits below the engine).
// Called by the run time, the designer and the editor.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The engine's reader: the window's item, the outline of its top-level object and its object
// kind; FALSE for a window without a record. 0 uninstalls it.
typedef BOOL (*OutlWindowLookupFn)(HWND hwnd, HITEM* item, HOUTLINE* outline, WORD* type);
void OutlSetWindowLookup(OutlWindowLookupFn fn);

HITEM OutlItemFromWindow(HWND hwnd);         // 0 for a window without an item
BOOL OutlHasItem(HWND hwnd);
HOUTLINE DocFromWindow(HWND hwnd);           // 0 when none is recorded
// The window's object kind; for table kinds the item type of its item, so that the Lumora
// kinds are told apart. 0 for a window that is not the engine's.
WORD OutlItemTypeFromWindow(HWND hwnd);
