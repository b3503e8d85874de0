// Window-to-item lookups through the window engine's installed reader (see winlookup.h).
#include "outline/winlookup.h"

#include "outline/doc.h"
#include "outline/heap.h"

namespace {
// Null until a reader is installed; until then each lookup here yields 0 or FALSE.
OutlWindowLookupFn g_lookup;

BOOL Lookup(HWND hwnd, HITEM* item, HOUTLINE* outline, WORD* type) {
  *item = 0;
  *outline = 0;
  *type = 0;
  // The tests run left to right, so a null window or missing reader never reaches the call.
  return hwnd && g_lookup && g_lookup(hwnd, item, outline, type);
}
}  // namespace

void OutlSetWindowLookup(OutlWindowLookupFn fn) { g_lookup = fn; }

HITEM OutlItemFromWindow(HWND hwnd) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  return Lookup(hwnd, &item, &outline, &type) ? item : 0;
}

BOOL OutlHasItem(HWND hwnd) { return OutlItemFromWindow(hwnd) != 0; }

HOUTLINE DocFromWindow(HWND hwnd) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  return Lookup(hwnd, &item, &outline, &type) ? outline : 0;
}

WORD OutlItemTypeFromWindow(HWND hwnd) {
  HITEM item;
  HOUTLINE outline;
  WORD type;
  if (!Lookup(hwnd, &item, &outline, &type)) return 0;
  if ((type == 2 || type == 3) && item && outline) {
    // OutlItemType receives only the item, so its outline is made current for the call and the
    // previous one restored before returning.
    HOUTLINE prev = DocSetCurrent(outline);
    WORD itemType = OutlItemType(item);
    DocSetCurrent(prev);
    return itemType;
  }
  // Kinds 2 and 3 also end here, unchanged, when the item or outline is 0.
  return type;
}
