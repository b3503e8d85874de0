// The modal script both menu suites drive the menu loop with: at each idle turn of the loop it
// notes the open popup's screen rectangle, then clicks the next item of the open popup (-1: a
// press far from every menu) or, when the clicks are done, presses the next key.
#pragma once

#include <vector>

#include "platform/win/wintypes.h"

struct MenuScript {
  std::vector<int> items;   // positions in the open popup to click, one per idle turn
  size_t at = 0;
  std::vector<int> keys;    // then keys to press
  size_t keyAt = 0;
  RECT lastPopup = {0, 0, 0, 0};
};

// A TSTMODALPROC over a MenuScript; FALSE when the script is done.
BOOL RunMenuScript(void* ctx);
