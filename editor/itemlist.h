// Owner-drawn lists of outline items and item types: the item-type icon strip (bitmap 125, a grid
// of 16 x 16 icons) with its transparent mask, the lookup of a type's icon in it, the drawing of
// one entry (icons, indent, text, selection, focus), the entries of outline items, and the small
// list helpers that the Outline Options box, New View and the other item lists share.
// The shell loads the strip at start-up (OedLoadViewBitmaps in oed.h).
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// ---- the icon strip ---------------------------------------------------------------------------

constexpr int kOedIconWidth = 16, kOedIconHeight = 16;

// The origin of an item's icon in the strip (the document root, the Application Description and
// the item types; data types take the column of Parameters or of constants by their parent).
POINT OedTypeIconOrigin(HITEM item);
// The same for a type under a parent of parentType (0 when unknown).
POINT OedTypeIconCell(WORD type, WORD parentType);
// The cell drawn behind the type icon of an included item.
void OedIncludedIconCell(POINT* cell);
// The icon of a built-in function in value lists.
POINT OedBuiltinIconCell();

// ---- drawing one entry ------------------------------------------------------------------------

// What an entry shows: its text (length -1: up to the NUL), the text colour, up to two icons of
// the strip (the second drawn one and a half icon widths after the first), the indent in icon
// widths, whether it is drawn disabled, and the one tab stop in pixels from the text's start
// (0: eight average characters).
struct OedListEntry {
  LPCSTR text = "";
  int length = -1;
  COLORREF colour = 0;
  int icons = 0;
  POINT icon[2] = {};
  int indent = 0;
  BOOL disabled = FALSE;
  int tabStop = 0;
};
// WM_MEASUREITEM (lParam a MEASUREITEMSTRUCT) and WM_DRAWITEM (a DRAWITEMSTRUCT) of a list box or
// combo box. TRUE when handled.
BOOL OedDrawListEntry(HWND list, UINT msg, LPARAM info, const OedListEntry* entry);

// Flags of OedDrawItemListEntry.
enum : UINT {
  OED_ITEMLIST_OWNTEXT = 0x0004,   // the list's own text, not the item's line text
};
// An entry that stands for an outline item: the document root reads "Global Items" (5012);
// other items show their icon (with the included cell), their line text in their own colour.
BOOL OedDrawItemListEntry(HWND list, UINT msg, LPARAM info, HITEM item, int indent, UINT flags);
// The item's outline line as text: the label and a blank (with label), then the first line of
// its value. The length written, NUL-terminated within size.
int OedItemLineText(HITEM item, char* buffer, int size, BOOL withLabel);
// A Tool Bar item or an item directly under Window Defaults: lists show these with labels.
BOOL OedIsLabelledItem(HITEM item);

// ---- list helpers -----------------------------------------------------------------------------

// A list-box message to a list box, or its combo-box equivalent to a combo box (a control
// without WS_BORDER).
LRESULT OedListMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);
// The edit's text (199 characters at most), when not empty, selects the first entry of the
// list that begins with it; TRUE when the current entry changed.
BOOL OedSelectListByText(HWND edit, HWND list);
// Enumeration callbacks and fillers: a text added (goes on while that succeeds); the classes of
// the kind of the edited item's grandparent and the Functional Classes, except the grandparent
// itself; the named menus visible from the edited item; a class of the record's type appended
// at the end (the Tools box's list).
BOOL OedListAddString(LPCSTR text, HWND list);
BOOL OedListClassesOfKind(WORD unused, HWND list);
BOOL OedListNamedMenus(HWND list);
struct OedClassNameRecord {
  WORD type;
  HWND list;
  int index;
};
BOOL OedListClassNames(HITEM cls, OedClassNameRecord* record);
