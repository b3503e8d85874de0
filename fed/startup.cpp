// The classes registered for every program ("FXPalette", "FXToolbox"; the status bar is in
// statusbar.cpp) and the user-mode message filters. The shell's start-up and main loop call it.
#include <cstring>

#include "fed/fed.h"
#include "fed/mnu.h"
#include "fed/palette.h"
#include "fed/toolbox.h"
#include "platform/win/user/user.h"

namespace {

BOOL g_paletteRegistered, g_toolboxRegistered;

}  // namespace

BOOL FedRegisterBoxClass(HINSTANCE hInstance, LPCSTR name, int extra, WNDPROC proc, HBRUSH background) {
  WNDCLASS wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

BOOL FedRegisterPaletteClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  if (g_paletteRegistered && GetClassInfo(hInstance, "FXPalette", &wc)) return TRUE;
  g_paletteRegistered = FedRegisterBoxClass(hInstance, "FXPalette", 10, FedPaletteWndProc, (HBRUSH)(COLOR_WINDOW + 1));
  return g_paletteRegistered;
}

BOOL FedRegisterToolboxClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  if (g_toolboxRegistered && GetClassInfo(hInstance, "FXToolbox", &wc)) return TRUE;
  // Painting covers the whole control, so it has no background brush.
  g_toolboxRegistered = FedRegisterBoxClass(hInstance, "FXToolbox", 2, FxToolboxWndProc, 0);
  return g_toolboxRegistered;
}

