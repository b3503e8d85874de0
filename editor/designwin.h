// The design windows of the application's top-level windows, kept by the outline editor.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The design windows of the top-level window items under the Application Description: made
// (not in batch mode; FALSE after the first that could not be, with 2104) and destroyed (the
// design-window ids start again). OedSelectedTopWindow: the design window of the top-level or
// MDI window the first selected item lies in (an accessory frame for its pane), or 0.
BOOL OedCreateDesignWindows();
// The grid flags (WFF_GRID shown, WFF_SNAP) the settings give design forms.
WORD OedDesignGridFlags();
void OedDestroyDesignWindows();
BOOL OedCreatingDesignWindows();
HWND OedSelectedTopWindow();
// Makes or refreshes the design window of an item of the current outline.
BOOL EdcUpdateDesignWindow(HITEM item);
