// What the list box and the combo box share: the tie of a "COMBOLBOX" list to its combo box and
// the private notifications the list sends the combo box when a drop-down choice ends.
#pragma once

#include "platform/win/wintypes.h"

// The list notifies and owner-draws for the combo box from now on (survives SetParent).
void CtlListSetCombo(HWND hwndList, HWND hwndCombo);
HWND CtlListCombo(HWND hwndList);
// A press on the combo box's button that dropped the list goes on in the list: the list takes
// the mouse, follows it once it is over the list, and a release over an item chooses it.
void CtlListTrackFromCombo(HWND hwndList);

// A press on the list ended inside an item (chosen) or outside the list (cancelled).
enum : WORD { CTL_LBN_CHOSEN = 0x7F01, CTL_LBN_CANCELLED = 0x7F02 };
