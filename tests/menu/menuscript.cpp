// The menu suites' modal script (menuscript.h).
#include "tests/menu/menuscript.h"

#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"

// Plays one step of a MenuScript per call: clicks first, in the middle of the item's rectangle,
// then keys. TRUE means a step was played; FALSE means both lists are used up or the item has no
// rectangle, its position already consumed.
BOOL RunMenuScript(void* ctx) {
  MenuScript* s = (MenuScript*)ctx;
  if (HWND hp = MenuGetOpenPopupWindow()) s->lastPopup = TstWindowRect(hp);
  if (s->at < s->items.size()) {
    int pos = s->items[s->at++];
    if (pos < 0) {
      TstMouseDown(2, 700);
      TstMouseUp(2, 700);
      return TRUE;
    }
    RECT rc;
    if (!MenuGetOpenItemRect(pos, &rc)) return FALSE;
    TstMouseDown((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    TstMouseUp((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return TRUE;
  }
  if (s->keyAt < s->keys.size()) {
    int vk = s->keys[s->keyAt++];
    TstKeyDown(vk, vk == VK_RETURN ? '\r' : 0);
    TstKeyUp(vk);
    return TRUE;
  }
  return FALSE;
}
