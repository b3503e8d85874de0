// The engine's answers to the system built-ins that colour, re-font, picture, give cursors to and
// drag the engine's windows (see builtins/sysui.h); start-up installs them.
#include "builtins/sysui.h"
#include "fed/colors.h"
#include "fed/fed.h"
#include "fed/input.h"
#include "fed/picture.h"
#include "fed/wob.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

BOOL GetOwnColors(HWND hwnd, DWORD* text, DWORD* background) {
  ClrGetWindowColorEntry(hwnd, text, background);
  return TRUE;
}
BOOL SetColors(HWND hwnd, DWORD text, DWORD background) { return ClrSetWindowColors(hwnd, text, background, TRUE); }
BOOL GetColors(HWND hwnd, COLORREF* text, COLORREF* background) {
  ClrGetWindowColors(hwnd, text, background);
  return TRUE;
}

// Form children and table columns take the form's scale; other windows are rescaled.
BOOL SetFont(HWND hwnd, const char* face, int points, WORD style) {
  bool formChild = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && WobIsEngineWindow(GetParent(hwnd));
  bool rescale = !formChild && WobGetObjType(hwnd) != kObjColumn;
  return ClrSetChildFont(hwnd, face, points, style, TRUE, rescale ? TRUE : FALSE);
}
BOOL GetFont(HWND hwnd, char* face, int faceSize, int* points, WORD* style) {
  char own[kClrFaceSize + 1] = "";
  ClrGetWindowFontInfoFull(hwnd, own, points, style);
  lstrcpyn(face, own, faceSize);
  return TRUE;
}

HCURSOR LoadCursorFile(const char* file, BOOL* icon) {
  int width = 0, height = 0;
  return PicLoadCursorFile(KrnProgramInstance(), file, icon, &width, &height);
}
HCURSOR LoadCursorImage(const BYTE* image, DWORD size, BOOL* icon) {
  int width = 0, height = 0;
  return PicLoadCursorImage(KrnProgramInstance(), image, size, icon, &width, &height);
}

const KorSystemUiHooks kHooks = {
    WobIsEngineWindow, GetOwnColors, SetColors, GetColors, SetFont, GetFont, ClrEnumFontFaces, ClrEnumFontSizes,
    PicSetWindowPicture, LoadCursorFile, LoadCursorImage, FedSetWindowCursor, FedDragStart, FedDragEnd,
    FedDragGetSource, FedDragGetTarget, FedDragSetDropAllowed,
};

}  // namespace

const KorSystemUiHooks* WobSystemUiHooks() { return &kHooks; }
