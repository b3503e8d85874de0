// The list built-ins: list boxes and combo boxes ("Fdx:ListBox", "Fdx:ComboBox") filled and
// queried with the list-box messages, translated to the combo-box messages for combo boxes.
// Called by the language run time and by the window engine when it fills lists from items.
#pragma once

#include "platform/win/wintypes.h"

// The message a list window takes: a combo box gets the combo-box form of a list-box message.
UINT KorListMessage(HWND hwnd, UINT msg);
// LB_ADDSTRING: the new item's index; -1 for a window that is no list.
int KorListAdd(HWND hwnd, const char* text);
// LB_RESETCONTENT: TRUE; FALSE for a window that is no list.
BOOL KorListClear(HWND hwnd);
