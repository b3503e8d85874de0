// The page rectangle of KOM_Print (see printmsg.h).
#include "runtime/printmsg.h"

#include "platform/win/kernel/kernel.h"
#include "runtime/usermode.h"

namespace {

struct PrintPage {
  WORD rect[4];        // left, top, right, bottom
  LONG address;        // the lParam the form was given
};
const PrintPage* g_current = nullptr;   // of the innermost KOM_Print being handled

}  // namespace

LRESULT RunSendPrintMessage(HWND form, WPARAM wParam, const RECT* rect) {
  PrintPage page = {{(WORD)rect->left, (WORD)rect->top, (WORD)rect->right, (WORD)rect->bottom}, 0};
  // The message variables hold 32 bits: the address is given and compared as the form sees it.
  page.address = (LONG)(intptr_t)page.rect;
  const PrintPage* outer = g_current;
  g_current = &page;
  LRESULT result = SendMessage(form, KOM_Print, wParam, (LPARAM)page.address);
  g_current = outer;
  return result;
}

BOOL RunPrintRectangle(LONG address, RECT* rect) {
  if (!g_current || address != g_current->address) return FALSE;
  const WORD* r = g_current->rect;
  *rect = RECT{(SHORT)r[0], (SHORT)r[1], (SHORT)r[2], (SHORT)r[3]};
  return TRUE;
}
