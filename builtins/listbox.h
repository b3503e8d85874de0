// The list-box, MDI and bar built-ins: list boxes and combo boxes filled, queried and given tab
// stops and directory lists; MDI children tiled, cascaded and their icons arranged; the status
// bar and tool bar of frames written and shown. The window engine's answers (the list part of a
// combo box, an MDI window's client, the form font, the frame layout) come through
// KorSetListHooks, which start-up installs.
#pragma once

#include "platform/win/wintypes.h"

struct KorListHooks {
  HWND (*comboList)(HWND combo);      // the list part of a combo box, wherever it lies now
  HWND (*mdiClient)(HWND mdi);        // the MDI client of an MDI window
  SIZE (*charSize)(HWND hwnd);        // the character size of the font of the window's form
  void (*layoutFrame)(HWND frame);    // places a frame's tool bar, client and status bar again
};
void KorSetListHooks(const KorListHooks* hooks);

// The frame with bars of a window: the first MDI window or accessory frame from the window up
// through its parents; with skipMdiChildren one that is itself an MDI child is passed by. 0 when
// there is none.
HWND RunFindBarFrame(HWND hwnd, BOOL skipMdiChildren);
BOOL RunInBarFrame(HWND hwnd);

// Fills the table slots of the list, MDI and bar built-ins.
void KorFillListBuiltins(FARPROC* table);
