// The page size of form windows (the scrollable page, in form units) and the two hook fillers
// that hand it to the engine's scrolling: slot 11 (page count and size) and slot 28 (the page
// in pixels without the scroll bars). A run-mode form keeps the size computed at its creation
// in its record (extension long 22: width and height words, bit 15 of each set when that
// dimension was computed from the contents).
#include <algorithm>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

namespace {
enum { kWxlPageSize = 22 };
constexpr LONG kMaxUnits = 32000;
constexpr WORD kComputed = 0x8000;
}  // namespace

// The right and bottom edges of the visible children (design mode: engine windows only; given
// in pixels when the caller tracked them) and of the windowless statics, in form units, with
// room for both scroll bars.
SIZE RunFormContentExtent(HWND form, const SIZE* pixels) {
  POINT origin;
  WobGetScrollOrigin(form, 1, &origin);
  BOOL run = WobIsRunMode(form);
  int right = 0, bottom = 0;
  if (pixels) right = pixels->cx + origin.x, bottom = pixels->cy + origin.y;
  for (HWND c = pixels ? 0 : GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The style bit: the form itself may not be shown yet.
    if (!(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE) || (!run && !WobIsEngineWindow(c))) continue;
    RECT rc;
    WobGetRectInParent(c, &rc);
    right = std::max(right, (int)rc.right + origin.x);
    bottom = std::max(bottom, (int)rc.bottom + origin.y);
  }
  int sr, sb;
  FedStaticsExtent(form, &sr, &sb);
  right = std::max(right, sr);
  bottom = std::max(bottom, sb);
  if (right) right += 2 * GetSystemMetrics(SM_CXVSCROLL);
  if (bottom) bottom += 2 * GetSystemMetrics(SM_CYHSCROLL);
  SIZE cs = WobFormCharSize(form);
  return SIZE{WobPixelsToUnits(right, cs, FALSE), WobPixelsToUnits(bottom, cs, TRUE)};
}

// The item's Width and Height, else the contents; *computed bit 0 width, bit 1 height.
SIZE RunFormPageSizeSpec(HWND form, WORD* computed, const SIZE* pixels) {
  *computed = 0;
  HITEM item = WobWindowItem(form);
  HOUTLINE outline = WobWindowOutline(form);
  LONG w = 0, h = 0;
  if (item) {
    if (!AttrCacheGetLong(outline, item, ITYP_FormWidth, ATAG_COORD, &w)) w = 0;
    if (!AttrCacheGetLong(outline, item, ITYP_FormHeight, ATAG_COORD, &h)) h = 0;
  }
  SIZE content = {0, 0};
  if (w <= 0 || h <= 0) content = RunFormContentExtent(form, pixels);
  if (w <= 0) w = content.cx, *computed |= 1;
  if (h <= 0) h = content.cy, *computed |= 2;
  return SIZE{std::min(w, kMaxUnits), std::min(h, kMaxUnits)};
}

void RunInitFormPageSize(HWND form, const SIZE* pixels) {
  WORD computed;
  SIZE s = RunFormPageSizeSpec(form, &computed, pixels);
  WORD w = (WORD)s.cx | ((computed & 1) ? kComputed : 0), h = (WORD)s.cy | ((computed & 2) ? kComputed : 0);
  WobSetExtLong(form, kWxlPageSize, MAKELONG(w, h));
}

void RunUpdateFormPageSize(HWND form) {
  if (!WobIsRunMode(form) || WobGetObjType(form) != kObjForm) return;
  WORD computed;
  SIZE s = RunFormPageSize(form, &computed);
  if (!computed) return;
  WORD fresh;
  SIZE now = RunFormPageSizeSpec(form, &fresh);
  if (computed & 1) s.cx = now.cx;
  if (computed & 2) s.cy = now.cy;
  DWORD before = (DWORD)WobGetExtLong(form, kWxlPageSize);
  WORD w = (WORD)s.cx | ((computed & 1) ? kComputed : 0), h = (WORD)s.cy | ((computed & 2) ? kComputed : 0);
  if ((DWORD)MAKELONG(w, h) == before) return;
  WobSetExtLong(form, kWxlPageSize, MAKELONG(w, h));
  WobResendSize(form);
}

SIZE RunFormPageSize(HWND form, WORD* computed) {
  WORD c = 0;
  SIZE s;
  if (WobIsRunMode(form)) {
    DWORD v = (DWORD)WobGetExtLong(form, kWxlPageSize);
    s = SIZE{LOWORD(v) & ~kComputed, HIWORD(v) & ~kComputed};
    c = ((LOWORD(v) & kComputed) ? 1 : 0) | ((HIWORD(v) & kComputed) ? 2 : 0);
  } else {
    s = RunFormPageSizeSpec(form, &c);
  }
  if (computed) *computed = c;
  return s;
}

int RunFormPageCount(HWND form) {
  int pages = 1;
  if (WobIsRunMode(form)) {
    if (WobGetObjType(form) == kObjForm) pages = WobGetExtWord(form, WXW_PAGES);
  } else if (HITEM item = WobWindowItem(form)) {
    WobOutlineScope in(WobWindowOutline(form));
    HITEM size = OutlFindChild(item, ITYP_FormPages, TRUE);
    pages = size ? AttrGetChoiceOrDefault(size, ATTR_OWN) : 1;
  }
  return std::max(pages, 1);
}

// The page in form units less, in run mode, twice the scroll bars for computed dimensions.
SIZE RunFormClientPageSize(HWND form) {
  WORD computed;
  SIZE s = RunFormPageSize(form, &computed);
  if (WobIsRunMode(form)) {
    SIZE cs = WobFormCharSize(form);
    if (computed & 1) s.cx -= WobPixelsToUnits(2 * GetSystemMetrics(SM_CXVSCROLL), cs, FALSE);
    if (computed & 2) s.cy -= WobPixelsToUnits(2 * GetSystemMetrics(SM_CYHSCROLL), cs, TRUE);
  }
  return SIZE{std::max(0, (int)s.cx), std::max(0, (int)s.cy)};
}

void WobFormGeometryHook(HWND form, int* pages, LONG* width, LONG* height) {
  SIZE s = RunFormPageSize(form, nullptr);
  *pages = RunFormPageCount(form);
  *width = s.cx;
  *height = s.cy;
}

void WobFormSizeHook(HWND form, int* width, int* height) {
  SIZE s = RunFormClientPageSize(form);
  SIZE cs = WobFormCharSize(form);
  *width = WobUnitsToPixels(s.cx, cs, FALSE);
  *height = WobUnitsToPixels(s.cy, cs, TRUE);
}
