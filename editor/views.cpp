// The hidden popup-handler window and the attribute-editing popup, as far as the program needs
// them before the item editor comes; the in-place editor's text buffer. The shell registers the
// classes (the attribute chooser's window is editor/chooserfield.cpp's).
#include "editor/oed.h"
#include "editor/edit.h"

#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"

namespace {
HGLOBAL g_textBuffer;
UINT g_popupCommand;
}  // namespace

LRESULT OedPopupHandlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    g_popupCommand = wParam;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL OedAllocTextBuffer() {
  if (g_textBuffer) return TRUE;
  g_textBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
  if (!g_textBuffer) return FALSE;
  if (!GlobalLock(g_textBuffer)) {
    GlobalFree(g_textBuffer);
    g_textBuffer = 0;
    return FALSE;
  }
  return TRUE;
}

char* OedGrowTextBuffer(DWORD size, DWORD* have) {
  if (have) *have = 0;
  if (!g_textBuffer && !OedAllocTextBuffer()) return nullptr;
  DWORD now = GlobalSize(g_textBuffer);
  if (size > now) {
    GlobalUnlock(g_textBuffer);
    // A block that cannot grow stays as it was; the caller compares the size.
    if (HGLOBAL grown = GlobalReAlloc(g_textBuffer, size, GMEM_MOVEABLE)) g_textBuffer = grown;
    GlobalLock(g_textBuffer);
    now = GlobalSize(g_textBuffer);
  }
  if (have) *have = now;
  // The block stays locked from its allocation; this lock only reads the address.
  char* p = (char*)GlobalLock(g_textBuffer);
  GlobalUnlock(g_textBuffer);
  return p;
}

void OedFreeTextBuffer() {
  if (!g_textBuffer) return;
  GlobalUnlock(g_textBuffer);
  GlobalFree(g_textBuffer);
  g_textBuffer = 0;
}
