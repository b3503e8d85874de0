// The outline editor's side of the designer's Tools palette and Tab Order box.
#pragma once

#include "platform/win/wintypes.h"

// Opens the palette (or brings the open one to the top) at the place stored in the outline;
// FALSE with 2107 when it cannot be made.
BOOL OedOpenToolsBox();
// A new top-level window item of a type with its design window: into the Contents of the MDI
// window that holds the selection (forms and tables), else under the Application Description;
// the new design window (kWobNoWindow for an item not visible at design time), or 0 with no
// item left behind.
HWND OedNewTopWindow(WORD type);
// The Tab Order box for the active design window (else the one of the outline's selection):
// the palette makes room for it and comes back when it closes. The open box, or 0 when none
// can be opened.
HWND OedOpenTabOrderBox();
HWND OedTabOrderBox();   // 0 when closed
