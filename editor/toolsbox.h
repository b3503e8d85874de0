// The outline editor's side of the designer's Tools palette and Tab Order box.
#pragma once

#include "platform/win/wintypes.h"

// Opens the palette (or brings the open one to the top) at the place stored in the outline;
// FALSE with 2107 when it cannot be made.
BOOL OedOpenToolsBox();
// The Tools palette and the Options box as the current outline keeps them in its Design-time
// Settings (each Visible?; an outline that says nothing changes nothing): a box kept open opens
// at its stored place without taking the activation, an open box kept closed goes. With the Tab
// Order box open the palette comes back with its closing as kept.
void OedApplyStoredBoxes();
// The bitmap (normal and selected halves) of a button of box 0 (selection tools) or 1 (object
// tools), loaded anew; 0 for an empty button.
HBITMAP OedToolBitmap(int box, int index);
// The item type a Tools-box tool creates (palette 1: the object tools, then Form Window,
// Dialog Box, Table Window and Lumora table window; palette 0: the selection tools), 0 for none.
WORD OedToolItemType(WORD tool, int palette);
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
// Hides the floating boxes of other program instances that carry the property (the kind of
// box own is); own and this program's windows stay.
void OedHideOtherInstanceBoxes(HWND own, LPCSTR property);
// A design window or the frame was activated (active) or deactivated: the Tab Order box (else
// the Tools box) takes it as owner, the Tab Order box applying its order first and then showing
// the new owner's numbers (none for a window that is not a form of the designer).
void OedReownBoxes(HWND owner, BOOL active);
// A window is about to go: the box it owns is handed to the frame (OedFrameTakesBoxes) and the
// Tab Order box shows no form.
void OedReleaseBoxes(HWND window);
// The frame takes the Tools box and the Tab Order box as owner unless the engine has windows
// of this program; they hide while the frame is minimised.
void OedFrameTakesBoxes();
// The frame was minimised (the Tools box, else the Tab Order box, goes with it unless the
// engine has windows of this program) or restored (a box it owns comes back).
void OedBoxesFollowFrame(BOOL minimized);
