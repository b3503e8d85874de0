// Designer write-back: a design window's geometry goes back into its item in form units
// (thousandths of an inch at 10 characters and 6 lines per inch of the holder's font), a form
// tool bar's docked size into its Size, and a newly drawn or inserted window item gets its
// default name ("df1", "pb4"). Positions of form children are stored unscrolled; while the
// IDE's positions are frozen, moves of top-level windows are not written.
// Called by the designer's hook fillers (moves, sizes, new objects), the design-mode message
// handlers and the align and size commands.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "fed/designops.h"
#include "fed/wspec.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/user/user.h"
#include "shell/geometry.h"

namespace {

enum : WORD { kNo = 0, kIdsNamePrefix = 21150, kIdsMdiPrefix = 21149 };

// Width Editable? (and its kin) of a class-related item set to No.
BOOL SizeLocked(HITEM item, WORD lockType) {
  if (!OutlIsClassItem(item)) return FALSE;
  if (!ItypHasAttrType(OutlItemType(item), lockType) && !OutlFindChild(item, lockType, TRUE)) return FALSE;
  return AttrGetChoice(item, lockType, nullptr) == kNo;
}

// One geometry attribute: skipped when its pixels did not change or when the item has no such
// attribute; written as an inch value (the choice's typed form) otherwise. TRUE when written.
BOOL WriteCoord(HITEM item, WORD attrType, int pixels, int current, BOOL vertical, SIZE cs) {
  if (pixels == current) return FALSE;
  char text[24];
  WobFormatInches(WobPixelsToUnits(pixels, cs, vertical), text);
  return AttrSetValueText(item, attrType, text, 0, FALSE);
}

}  // namespace

SIZE FedGeometryCharSize(HWND hwnd) {
  if (hwnd && WobIsFormChild(hwnd)) return WobFormCharSize(GetParent(hwnd));
  return FedScreenCharSize();
}

BOOL FedWriteItemGeometry(HOUTLINE outline, HITEM item, HWND holder, BOOL fChild, const RECT* rect) {
  if (!item || !rect) return FALSE;
  WobOutlineScope in(outline);
  // The character size the window was made with: the form's for its children, the screen's
  // for top-level windows (positions and sizes alike).
  SIZE cs = fChild && holder ? WobFormCharSize(holder) : FedScreenCharSize();
  if (cs.cx <= 0 || cs.cy <= 0) cs = FedScreenCharSize();
  AttrWindowRect cur;
  if (!AttrGetWindowRectInDoc(outline, item, &cur, cs)) return FALSE;
  AttrCacheClear();
  BOOL line = OutlItemType(item) == ITYP_Line;
  BOOL any = FALSE;
  if (line) {
    any |= WriteCoord(item, ITYP_BeginX, rect->left, cur.left, FALSE, cs);
    any |= WriteCoord(item, ITYP_BeginY, rect->top, cur.top, TRUE, cs);
    any |= WriteCoord(item, ITYP_EndX, rect->right, cur.left + cur.width, FALSE, cs);
    any |= WriteCoord(item, ITYP_EndY, rect->bottom, cur.top + cur.height, TRUE, cs);
  } else {
    // A default choice reads as 0 pixels: a window at its default place or size gets its real one.
    any |= WriteCoord(item, ITYP_WindowLeft, rect->left, cur.posDefault ? INT32_MIN : cur.left, FALSE, cs);
    any |= WriteCoord(item, ITYP_WindowTop, rect->top, cur.posDefault ? INT32_MIN : cur.top, TRUE, cs);
    if (!SizeLocked(item, ITYP_WindowWidthEditable))
      any |= WriteCoord(item, ITYP_WindowWidth, rect->right - rect->left, cur.sizeDefault ? INT32_MIN : cur.width,
                        FALSE, cs);
    if (!SizeLocked(item, ITYP_WindowHeightEditable))
      any |= WriteCoord(item, ITYP_WindowHeight, rect->bottom - rect->top, cur.sizeDefault ? INT32_MIN : cur.height,
                        TRUE, cs);
  }
  // The application is modified; the change is not applied back to the window it came from.
  if (any) OutlNoteItemChange(line ? ITYP_Coordinates : ITYP_WindowPosition, item, OutlItemType(item), FALSE);
  return TRUE;
}

BOOL FedWriteWindowGeometry(HWND hwnd, HOUTLINE outline, HITEM item, WORD) {
  RECT rc;
  BOOL child = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) != 0;
  BOOL formChild = WobIsFormChild(hwnd);
  if (!child) {
    GetWindowRect(hwnd, &rc);
  } else if (!WobGetObjectRect(hwnd, &rc)) {
    return FALSE;
  }
  // A combo box's item holds its height with the list.
  if (WobGetObjType(hwnd) == kObjComboBox) rc.bottom += WobComboListHeight(hwnd);
  HWND holder = formChild ? GetParent(hwnd) : hwnd;
  if (formChild) {
    POINT origin;
    WobGetScrollOrigin(holder, 1, &origin);
    OffsetRect(&rc, origin.x, origin.y);
  }
  return FedWriteItemGeometry(outline, item, holder, formChild, &rc);
}

void FedSaveToolBarSize(HWND bar) {
  HITEM item = WobWindowItem(bar);
  if (!item || FedPositionsFrozen()) return;
  HOUTLINE outline = WobWindowOutline(bar);
  WobOutlineScope in(outline);
  if (SizeLocked(item, ITYP_FormToolBarSizeEditable)) return;
  // The thickness as the frame lays the tool bar out: from the frame's edge on its side to its
  // inner edge (the borders that stick out of the frame do not count).
  RECT rc, client;
  WobGetRectInParent(bar, &rc);
  HWND frame = GetParent(bar);
  GetClientRect(frame, &client);
  if (HWND status = GetDlgItem(frame, kIdStatusBar))
    if (IsWindowVisible(status)) {
      RECT sr;
      WobGetRectInParent(status, &sr);
      client.bottom = sr.top;
    }
  SIZE border = {0, 0};
  WobGetBorderSize(bar, &border);
  SIZE cs = WobFormCharSize(bar);
  WORD side = WobGetToolBarSide(bar);
  BOOL across = (side & (WFF_DOCKLEFT | WFF_DOCKRIGHT)) != 0;
  int pixels = (side & WFF_DOCKLEFT)     ? rc.right
               : (side & WFF_DOCKRIGHT)  ? client.right - border.cx - rc.left
               : (side & WFF_DOCKBOTTOM) ? client.bottom - border.cy - rc.top
                                         : rc.bottom;
  char text[24];
  WobFormatInches(WobPixelsToUnits(pixels, cs, !across), text);
  char now[24] = "";
  AttrGetChildText(item, ITYP_FormToolBarSize, now, sizeof now);
  LONG before = 0, after = 0;
  if (WobParseInches(now, &before) && WobParseInches(text, &after) && before == after) return;
  if (AttrSetValueText(item, ITYP_FormToolBarSize, text, 0, FALSE))
    OutlNoteItemChange(ITYP_FormToolBarSize, item, OutlItemType(item), FALSE);
}

BOOL FedSaveWindowPosition(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd) || WobIsRunMode(hwnd)) return TRUE;
  BOOL topLevel = !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD);
  if (FedPositionsFrozen() && (topLevel || WobIsMdiChild(hwnd))) return TRUE;
  WORD type = WobGetObjType(hwnd);
  HWND win = hwnd;
  if (type != kObjToolBar && !WobIsFormChild(hwnd)) {
    if (WobIsClientPane(hwnd)) win = GetParent(hwnd);
    if (IsIconic(win) || IsZoomed(win)) return TRUE;
    if (FedPositionsFrozen() && (!(GetWindowLong(win, GWL_STYLE) & WS_CHILD) || WobIsMdiChild(win))) return TRUE;
  }
  HOUTLINE outline = WobWindowOutline(win);
  if (!WobWindowItem(win) || !outline) return TRUE;
  // An object of the class editor's preview stands for its class: the class takes the geometry.
  HITEM item = FedWriteTarget(outline, WobWindowItem(win));
  if (!item) return FALSE;
  if (OutlIsIncludedItemInDoc(outline, item)) return TRUE;
  if (const FedEditorLink* link = FedGetEditorLink())
    if (link->clearScrollTarget && FedIsCurrentOutline(outline)) link->clearScrollTarget();
  if (type == kObjToolBar) {
    FedSaveToolBarSize(hwnd);
    return TRUE;
  }
  WobOutlineScope in(outline);
  WORD container = OutlItemType(item) == ITYP_Line ? ITYP_Coordinates : ITYP_WindowPosition;
  return FedWriteWindowGeometry(win, outline, item, container);
}

// ---- default names ---------------------------------------------------------------------------

BOOL FedIsNamedKind(WORD kind) {
  return (kind >= kObjForm && kind <= kObjCheck) || kind == kObjHScroll || kind == kObjVScroll ||
         (kind >= kObjColumn && kind <= kObjComboBox) || (kind >= kObjPicture && kind <= kObjCustom) ||
         kind == kObjDialog;
}

BOOL FedIsAllDigits(const char* text) {
  if (!text || !*text) return FALSE;
  for (const char* p = text; *p; p++)
    if (!isdigit((unsigned char)*p)) return FALSE;
  return TRUE;
}

int FedCountLines(const char* text) {
  int n = 1;
  for (const char* p = text; p && *p; p++)
    if (*p == '\r') n++;
  return n;
}

namespace {

// Over the items of one list other than the new item and of its kind: the count of those not
// selected, and the highest number that follows the prefix in a name of prefix and digits.
void ScanNames(HITEM list, HITEM item, WORD kind, const char* prefix, int* count, int* highest) {
  size_t n = strlen(prefix);
  for (HITEM c = list ? OutlGetFirstChild(list) : 0; c; c = OutlGetNextSibling(c)) {
    if (c == item || ItypWindowKind(OutlItemType(c)) != kind) continue;
    if (!OutlIsSelected(c)) (*count)++;
    char name[64];
    AttrCopyValueText(c, ATTR_OWN, name, sizeof name);
    if (strlen(name) > n && !strncasecmp(name, prefix, n) && FedIsAllDigits(name + n)) {
      long v = strtol(name + n, nullptr, 10);
      if (v > *highest && v < 0x7FFF) *highest = (int)v;
    }
  }
}

// The contents list of a window item's tool bar, or of the form that holds a tool bar.
HITEM PartnerList(HITEM list) {
  HITEM owner = OutlGetParent(list);
  WORD ownerType = OutlItemType(owner);
  if (ownerType == ITYP_FormToolBar) {
    HITEM form = OutlGetParent(owner);
    return form ? OutlFindChild(form, ItypChildListType(OutlItemType(form)), FALSE) : 0;
  }
  if (ItypHasToolBar(ownerType)) {
    HITEM bar = OutlFindChild(owner, ITYP_FormToolBar, FALSE);
    return bar ? OutlFindChild(bar, ItypChildListType(ITYP_FormToolBar), FALSE) : 0;
  }
  return 0;
}

}  // namespace

BOOL FedMakeDefaultName(HOUTLINE outline, HITEM item, char* buffer, int size) {
  if (!item || !buffer || size <= 0) return FALSE;
  buffer[0] = 0;
  WobOutlineScope in(outline);
  WORD kind = ItypWindowKind(OutlItemType(item));
  if (!FedIsNamedKind(kind)) return FALSE;
  char prefix[32] = "";
  LoadString(FedInstance(), kIdsNamePrefix + kind, prefix, sizeof prefix);
  HITEM list = OutlGetParent(item);
  if (list && OutlItemType(list) == ITYP_MDIContents) {
    char format[16] = "";
    if (LoadString(FedInstance(), kIdsMdiPrefix, format, sizeof format)) {
      char wrapped[32];
      snprintf(wrapped, sizeof wrapped, format, prefix);
      lstrcpyn(prefix, wrapped, sizeof prefix);
    }
  }
  int count = 0, highest = 0;
  ScanNames(list, item, kind, prefix, &count, &highest);
  if (HITEM partner = list ? PartnerList(list) : 0) ScanNames(partner, item, kind, prefix, &count, &highest);
  snprintf(buffer, size, "%s%d", prefix, (count > highest ? count : highest) + 1);
  return TRUE;
}

BOOL FedAssignDefaultName(HOUTLINE outline, HITEM item) {
  char name[48];
  if (!FedMakeDefaultName(outline, item, name, sizeof name)) return FALSE;
  {
    WobOutlineScope in(outline);
    if (!AttrSetValueText(item, ATTR_OWN, name, 0, FALSE)) return FALSE;
    const FedEditorLink* link = FedGetEditorLink();
    if (link && link->repaintItem && FedIsCurrentOutline(outline)) link->repaintItem(item);
  }
  FedApplyAttribute(outline, item, ATTR_OWN);
  return TRUE;
}
