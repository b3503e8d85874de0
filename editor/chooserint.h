// The attribute chooser's private state, shared by its menu building and commands
// (chooser.cpp) and its window, hook, drawing and value fields (chooserfield.cpp).
#pragma once

#include <string>
#include <vector>

#include "editor/chooser.h"

// Owner-draw entry kinds.
enum : WORD {
  OCD_SWATCH = 1, OCD_CAPTION = 2, OCD_CHOICE = 3, OCD_HEADER = 4, OCD_NAMED_COLOUR = 5,
  OCD_SPACER = 6, OCD_COPIED = 7, OCD_CUSTOM = 8,
};
// Item data of a value entry: the field kind with the table entry in the low word.
enum : DWORD { OED_FIELD_EDIT = 0x10000, OED_FIELD_COMBO = 0x20000 };

struct OedChooserDraw {
  WORD kind;
  DWORD data;         // swatch: the colour; caption: the string id; custom: the command number
  WORD attrType;
  WORD width, height;
  BOOL gray;          // drawn grayed: cannot act now
  BOOL popup;         // opens a submenu (drawn with the cascade arrow)
  std::string text;   // choice, named colour, header and custom texts
  int entry = -1;     // the table entry of an embedded-object command, -1 for others
};

struct OedChooserState {
  HOUTLINE outline = 0;
  HITEM item = 0;
  HMENU menu = 0;
  HWND host = 0;
  BOOL hosted = FALSE;         // a host window given, or an outline the editor does not show
  HITEM previewObject = 0;     // in the class editor's preview: the object shown (item is its class)
  BOOL readOnly = FALSE;
  UINT highlight = 0;          // highlighted command id, 0 none
  UINT selectFlags = 0;        // menu-select flags of the last highlight
  HMENU highlightMenu = 0;
  HHOOK hook = 0;
  BOOL tracking = FALSE;
  BOOL deferred = FALSE;       // waiting for the button release
  UINT trackFlags = 0;
  int lastDrawnList = -1;
  std::vector<OedChooserDraw> draws;
  // The value field.
  HWND field = 0, fieldEdit = 0, fieldList = 0;
  int fieldEntry = -1;
  BOOL fieldExists = FALSE, enterHeld = FALSE, swallowChar = FALSE, fieldReadOnly = FALSE;
  BOOL mouseForward = FALSE, noCommit = FALSE, listCaptured = FALSE;
};
extern OedChooserState g_chooser;

HFONT OedChooserFont();
int OedChooserLineHeight();
int OedChooserCharWidth();
void OedChooserCommand(UINT id);
// Whether an entry is drawn grayed now: an embedded-object command whose test refuses the
// selected item and the clipboard as they are at drawing time, Undo, the disabled Accessories.
BOOL OedChooserDrawGray(const OedChooserDraw& d);
// Whether the attribute is a class slot of the item that takes the class's value now.
BOOL OedChooserInherited(HITEM item, WORD attrType);
// Whether a number names an entry of the table (before its end record).
BOOL OedChooserValidEntry(int entry);
void OedChooserClearHidden();
// Builds the choices of a choice entry's submenu again (its list may have changed).
void OedChooserRefillChoices(int entry);
// A message to the host of a hosted opening: the host window given, else the notify window of
// the item's top-level design window. TRUE when the opening is not hosted or has no recipient.
LRESULT OedChooserHostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
// After a value was stored: repaint, the change note and the host message.
void OedChooserNoteStored(int entry, BOOL ownValue);
// A filter list string parsed at commas into at most 18 parts.
std::vector<std::string> OedChooserFilterPairs(const std::string& list);
// The data type (1 Date/Time, 2 Number, 4 String, 6 Long String, 0 none) of the field an item
// belongs to.
WORD OedChooserFieldDataType(HITEM item);
