// The attribute chooser: the cascading pop-up menu of a window item's attributes that the hidden
// "Fdx:DialogMenu" window owns while it is tracked (choices with the current one checked,
// colours as swatches, font enhancements as check marks, typed values in an edit field or combo
// box inside the menu, file names through the open dialog), the table it is built from, the
// application's custom chooser commands, and the dynamic value lists (font names, font sizes,
// formats, input masks) that the chooser and the in-place editor show.
// Called by the outline views (right press or double click on an item's chooser cell), the
// design windows' system menu and the run time's outline built-ins.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// Entry kinds of the chooser table.
enum : BYTE {
  OCK_SEPARATOR = 1, OCK_CHOICE = 2, OCK_GOTO = 3, OCK_VALUE = 4, OCK_NAME = 5, OCK_TITLE = 6,
  OCK_GROUP = 8, OCK_GROUP_END = 9, OCK_DONE = 10, OCK_FONT_ENH = 11, OCK_COMBO = 12,
  OCK_INSERT_OBJECT = 13, OCK_PASTE_OBJECT = 14, OCK_PASTE_SPECIAL = 15, OCK_PASTE_FROM = 16,
  OCK_PASTE_LINK = 17, OCK_VERBS = 18, OCK_COPY_OBJECT = 19, OCK_CUT_OBJECT = 20,
  OCK_CLEAR_OBJECT = 21, OCK_UNDO = 22, OCK_CUSTOM = 23, OCK_FILE = 24, OCK_SHOW = 25,
  OCK_END = 31,
};
// Entry flags.
enum : BYTE {
  OCF_NOT_CLASS = 0x01, OCF_CLASS_ONLY = 0x02, OCF_COLUMN_ONLY = 0x04, OCF_NO_EFFECT = 0x08,
  OCF_EDITABLE = 0x10, OCF_READ_ONLY = 0x20, OCF_HIDDEN = 0x40,
};
struct OedChooserEntry {
  WORD attrType;    // item type of the attribute; 0 for entries bound to none
  WORD base;        // first command id, assigned while building (0: not built)
  WORD position;    // position of the entry in its parent menu, assigned while building
  HITEM attrItem;   // the attribute found for the current item, assigned while building
  WORD caption;     // string id
  BYTE kind;
  BYTE flags;
};
// In program order; the last record has kind OCK_END.
extern OedChooserEntry OedChooserTable[];

// Host messages (to the host window given to OedOpenDialogMenu).
enum : UINT {
  OED_HOST_QUERY = 0x2024,     // wParam design window, lParam item; 0 cancels the chooser
  OED_HOST_CUSTOM = 0x2027,    // wParam custom command number, lParam item
  OED_HOST_CHANGED = 0x202B,   // wParam attribute type (0: the item's own value), lParam item
};
// The chooser window's typed value: wParam a local block with the text (the receiver frees it),
// lParam the table entry (low word) and the outline (high word).
constexpr UINT kOedTypedValueMessage = 0x0400 + 1;

// Opens the chooser for an item of an outline (0: the current one) at once, or, while a mouse
// button is down, when it is released. FALSE when nothing opened (or will open).
BOOL OedOpenDialogMenu(HOUTLINE outline, HITEM item, HWND hostWindow, UINT trackFlags);
// The same for the item of a design window.
BOOL OedOpenWindowChooser(HWND designWindow, UINT trackFlags);
// Closes the innermost open level of the chooser's menu (one Esc key to the chooser window).
void OedCloseChooser();
// The chooser window (0 before the shell made it).
HWND OedChooserWindow();

// Custom commands of a running application (100-byte texts, cut to 99 characters).
BOOL OedSetCustomCmd(int n, LPCSTR text);
void OedClearCustomCmds();
int OedCustomCmdCount();
LPCSTR OedCustomCmdText(int n);   // "" past the end
// Hides the first table entry of the type for the opening in progress (0: "Object Name"); a
// group's start hides its whole group. FALSE when no entry has the type.
BOOL OedChooserHideType(WORD type);

// Builds the chooser's menu for an item of the current outline (as the chooser opens it) and
// frees it again; the table then holds the command bases and attribute items. For tests and
// the opening itself.
HMENU OedBuildChooserMenu(HITEM item, BOOL readOnly);
void OedFreeChooserMenu();
// The table index of the entry a command id belongs to, -1 when none.
int OedChooserEntryOfCommand(UINT id);
// The submenu built for an entry (choice, font enhancement, value and group entries), 0 when none.
HMENU OedChooserSubmenu(int entry);

// Rebuilds the dynamic choice list of an attribute of an item (current outline): font names,
// font sizes, formats and input masks. FALSE for an attribute without a dynamic list.
BOOL OutlBuildAttributeValueList(HITEM item, WORD attrType);
BOOL EdcBuildValueListInDoc(HOUTLINE outline, HITEM item, WORD attrType);
