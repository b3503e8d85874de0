// The z-order of a form's graphic objects (frames, lines, pictures): restacking them all in the
// order an enumerator gives, the objects that fill the form lowest, without moving a window that
// is already in place; and restacking one object among the others.
// The creation walk and the designer call it (through WobRestackFrames and
// WobRestackGraphicItem, which enumerate the graphic items of the form's contents).
#include <vector>

#include "fed/wspec.h"
#include "platform/win/user/user.h"

namespace {

constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

std::vector<HWND> Enumerate(HWND form, WobGraphicEnumProc next, HITEM data) {
  std::vector<HWND> out;
  for (HWND w = next(form, 0, 5, data); w && out.size() < 0x7FFF; w = next(form, w, 2, data)) out.push_back(w);
  return out;
}

// Puts w directly above other (or at the bottom when other is 0), unless it lies there already.
void PlaceAbove(HWND w, HWND other) {
  if (!other) {
    if (GetWindow(w, GW_HWNDNEXT)) WobSetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, kKeep);
    return;
  }
  if (w == other || GetWindow(other, GW_HWNDPREV) == w) return;
  HWND above = GetWindow(other, GW_HWNDPREV);
  WobSetWindowPos(w, above ? above : HWND_TOP, 0, 0, 0, 0, kKeep);
}

// Puts w directly below other, unless it lies there already.
void PlaceBelow(HWND w, HWND other) {
  if (w == other || GetWindow(other, GW_HWNDNEXT) == w) return;
  WobSetWindowPos(w, other, 0, 0, 0, 0, kKeep);
}

}  // namespace

void WobRestackGraphics(HWND form, WobGraphicEnumProc next, HITEM data) {
  // From the bottom up: the filling objects in their order, then the others in theirs; each
  // placed directly above the one before it, so that windows already in place stay.
  std::vector<HWND> all = Enumerate(form, next, data), order;
  for (HWND w : all)
    if (WobIsFormFillObject(w)) order.push_back(w);
  for (HWND w : all)
    if (!WobIsFormFillObject(w)) order.push_back(w);
  for (size_t i = 0; i < order.size(); i++) PlaceAbove(order[i], i ? order[i - 1] : 0);
}

void WobRestackGraphic(HWND form, HWND object, WobGraphicEnumProc next, HITEM data) {
  std::vector<HWND> all = Enumerate(form, next, data);
  BOOL fill = WobIsFormFillObject(object);
  BOOL after = FALSE;
  for (HWND w : all) {
    if (w == object) {
      after = TRUE;
    } else if (after && WobIsFormFillObject(w) == fill) {
      PlaceBelow(object, w);
      return;
    }
  }
  if (!fill) {
    // Below the lowest non-graphic child: the top of the graphic layer.
    HWND lowest = 0;
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (c != object && !WobIsGraphicObject(c)) lowest = c;
    if (lowest) PlaceBelow(object, lowest);
    else PlaceAbove(object, 0);
    return;
  }
  for (HWND w : all)
    if (w != object && !WobIsFormFillObject(w)) {
      PlaceBelow(object, w);
      return;
    }
  PlaceAbove(object, 0);
}
