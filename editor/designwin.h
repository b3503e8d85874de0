// The design windows of the application's top-level windows, kept by the outline editor.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The design windows of the top-level window items under the Application Description: made
// (not in batch mode; FALSE after the first that could not be, with 2104) and destroyed (the
// design-window ids start again). OedSelectedTopWindow: the design window of the top-level or
// MDI window the first selected item lies in (an accessory frame for its pane; the MDI window
// for a window inside one), or 0.
BOOL OedCreateDesignWindows();
// The grid flags (WFF_GRID shown, WFF_SNAP) the settings give design forms.
WORD OedDesignGridFlags();
void OedDestroyDesignWindows();
BOOL OedCreatingDesignWindows();
HWND OedSelectedTopWindow();
// A child's rectangle in its parent's client coordinates; with droppedList, a combo box's
// dropped-down list rectangle instead of the window's.
BOOL OedGetChildRect(HWND window, BOOL droppedList, RECT* rc);
// Makes or refreshes the design window of an item of the current outline.
BOOL EdcUpdateDesignWindow(HITEM item);

// ---- Show Window and Hide Window ------------------------------------------------------------
// Dialog 24 in hide (TRUE) or show mode, owned by owner.
void OedHideShowCommand(HWND owner, BOOL hide);
// A top-level window (form, table, dialog, Lumora table) or an MDI window.
BOOL OedIsHideShowItem(HITEM item);
// The windows under parent (an MDI window's own windows after it); in hide mode only those
// whose design window exists. Each entry's data is its item.
void OedHideShowFillList(HITEM parent, HWND list, BOOL hide);
// The entry of the window the selection lies in becomes current; FALSE when none is listed.
BOOL OedHideShowSelectCurrent(HWND list, BOOL hide);
BOOL OedHideShowApply(HWND dlg, HWND list, BOOL show);
// Shows or hides one window: included ones are made or destroyed, others keep the choice in
// their Visible at Design time?; a window inside an MDI window shows the MDI window
// first (FALSE when it cannot). A window about to be hidden hands the dialog to the frame.
BOOL OedSetWindowVisible(BOOL show, HITEM item, HWND dlg);
// Writes the window item's Visible at Design time? and applies it: the design window comes up
// or goes.
BOOL OedSetDesignVisible(HITEM item, BOOL visible);

// ---- the design windows' menus ----------------------------------------------------------------
// The entries a design window's system menu gets: View Outline (id 1) in user mode; else Window
// Attributes... (id 2), View Outline and copies of the frame's Edit and View popups.
void OedAddDesignSysMenu(HWND window, HMENU systemMenu);
// A new popup with the entries of the frame menu's popup at position (states kept but for the
// gray ones; Outline Options and Library Browser left out, and for a table window the entries of
// the grid, the graphic layer and embedded objects); 0 when there is none.
HMENU OedCopyMenuPopup(HWND window, HMENU menu, int position);
// A popup of a design window's menu opens: the editor's entries in it take their states.
void OedUpdateDesignMenu(HWND window, HMENU popup, LPARAM lParam);
// A system command of a design window: SC_CLOSE hides it (keeping the Tab Order first; an
// included window is destroyed), 1 shows the outline, 2 opens the window's attribute menu, other
// ids below 4096 are commands. TRUE when consumed.
BOOL OedDesignSysCommand(HWND window, UINT command);
// Messages of a design window: system commands, commands below 1024 (to OedCommand), the
// window's menu prompts (the bound item shown in the outline) and sizes (a box it owns shown
// again). Non-zero when consumed.
LRESULT OedDesignWindowFilter(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
