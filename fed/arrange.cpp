// Align, space and size: the commands 600 and 910-921 on the selected children of one design
// form, with the anchor object as the reference. Each moved or sized object is written back
// through the designer (slot 15) and snapped to the grid unless snapping is off.
// Owns the spacing list (a movable global block kept between calls, grown 10 entries at a time).
// Called by the editor's command dispatcher and the outline built-in that arranges windows.
#include <algorithm>
#include <vector>

#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/paint.h"
#include "fed/wspec.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {

HGLOBAL g_spacing;      // entries of {window, start, other, end} as four longs
UINT g_spacingCapacity;
enum : UINT { kEntryBytes = 16 };

struct Command {
  UINT id;
  int code;
};
const Command kCommands[] = {
    {600, 9}, {910, 1}, {911, 2}, {912, 3}, {913, 4}, {914, 5}, {915, 6},
    {916, 7}, {917, 8}, {919, 10}, {920, 11}, {921, 12},
};

// The selected engine children of a form in z-order, and the anchor among them.
std::vector<HWND> Selected(HWND form, HWND* anchor) {
  std::vector<HWND> list;
  if (anchor) *anchor = 0;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!WobIsEngineWindow(c) || WobIsHandleClass(c) || !WobIsSelected(c)) continue;
    list.push_back(c);
    if (anchor && FedIsAnchor(c)) *anchor = c;
  }
  return list;
}

// Moves or sizes one object to a rectangle, tells the designer and snaps it to the grid.
void Place(HWND object, const RECT& r) {
  RECT now;
  FedObjectRect(object, &now);
  if (EqualRect(&now, &r)) return;
  int cy = r.bottom - r.top;
  if (WobGetObjType(object) == kObjComboBox) cy += WobComboListHeight(object);
  FedMoveObject(object, r.left, r.top, r.right - r.left, cy, TRUE);
  if (auto fn = FedHook<FH_MOVED>()) fn(object);
  UpdateWindow(object);
  FedSnapToGrid(object, FALSE);
}

// fn(object, anchor's rectangle, object's rectangle) for every selected object but the anchor.
template <class Fn> void EachOther(const std::vector<HWND>& sel, HWND anchor, Fn fn) {
  RECT a;
  FedObjectRect(anchor, &a);
  for (HWND w : sel) {
    if (w == anchor) continue;
    RECT r;
    FedObjectRect(w, &r);
    fn(w, a, r);
  }
}

BOOL GrowSpacing(UINT count) {
  if (count <= g_spacingCapacity && g_spacing) return TRUE;
  UINT capacity = g_spacingCapacity ? g_spacingCapacity : 10;
  while (capacity < count) capacity += 10;
  HGLOBAL h = g_spacing ? GlobalReAlloc(g_spacing, capacity * kEntryBytes, GMEM_MOVEABLE)
                        : GlobalAlloc(GMEM_MOVEABLE, capacity * kEntryBytes);
  if (!h) return FALSE;
  g_spacing = h;
  g_spacingCapacity = capacity;
  return TRUE;
}

BOOL SpaceEvenly(HWND form, BOOL down) {
  std::vector<HWND> sel = Selected(form, nullptr);
  UINT n = (UINT)sel.size();
  if (n < 2 || !GrowSpacing(n)) return FALSE;
  LONG* e = (LONG*)GlobalLock(g_spacing);
  if (!e) return FALSE;
  for (UINT i = 0; i < n; i++) {
    RECT r;
    FedObjectRect(sel[i], &r);
    e[4 * i] = (LONG)sel[i];
    e[4 * i + 1] = down ? r.top : r.left;
    e[4 * i + 2] = down ? r.left : r.top;
    e[4 * i + 3] = down ? r.bottom : r.right;
  }
  // Shell sort by start: gap n/2 halved to 1, neighbours gap apart exchanged while out of order.
  for (UINT gap = n / 2; gap > 0; gap /= 2)
    for (UINT i = gap; i < n; i++)
      for (int j = (int)(i - gap); j >= 0 && e[4 * j + 1] > e[4 * (j + gap) + 1]; j -= (int)gap)
        for (int k = 0; k < 4; k++) std::swap(e[4 * j + k], e[4 * (j + gap) + k]);
  LONG d = e[5] - e[3];
  for (UINT i = 1; i < n; i++) d = (e[4 * i + 1] - e[4 * (i - 1) + 3] + d) / 2;
  std::vector<LONG> order(e, e + 4 * n);
  GlobalUnlock(g_spacing);
  LONG previousEnd = 0;
  for (UINT i = 0; i < n; i++) {
    HWND w = (HWND)order[4 * i];
    RECT r;
    FedObjectRect(w, &r);
    if (i > 0) {
      LONG start = previousEnd + d;
      if (down) OffsetRect(&r, 0, start - r.top);
      else OffsetRect(&r, start - r.left, 0);
      Place(w, r);
      FedObjectRect(w, &r);
    }
    previousEnd = down ? r.bottom : r.right;
  }
  return TRUE;
}

}  // namespace

int FedArrangeCommandCode(UINT command) {
  for (const Command& c : kCommands)
    if (c.id == command) return c.code;
  return 0;
}

BOOL FedObjectRect(HWND object, RECT* rect) {
  if (WobGetObjType(object) == kObjComboBox) return WobGetRectInParent(object, rect);
  return WobGetObjectRect(object, rect);
}

BOOL FedArrangeSelection(HWND form, int code) {
  if (!form || !IsWindow(form)) return FALSE;
  HWND anchor = 0;
  std::vector<HWND> sel = Selected(form, &anchor);
  BOOL formClass = WobIsFormClass(form);
  BOOL ok = FALSE;
  switch (code) {
    case 1: case 3: case 4: case 6: case 2: case 5: {
      if ((code != 2 && code != 5 && !formClass) || sel.size() < 2 || !anchor) return FALSE;
      EachOther(sel, anchor, [code](HWND w, const RECT& a, RECT r) {
        int width = r.right - r.left, height = r.bottom - r.top;
        int x = r.left, y = r.top;
        switch (code) {
          case 1: x = a.left; break;
          case 2: x = a.left + (a.right - a.left) / 2 - width / 2; break;
          case 3: x = a.right - width; break;
          case 4: y = a.top; break;
          case 5: y = a.top + (a.bottom - a.top) / 2 - height / 2; break;
          case 6: y = a.bottom - height; break;
        }
        Place(w, {x, y, x + width, y + height});
      });
      ok = TRUE;
      break;
    }
    case 7: case 8:
      ok = SpaceEvenly(form, code == 8);
      break;
    case 9:
      if (!formClass || sel.empty()) return FALSE;
      for (HWND w : sel) FedSnapToGrid(w, TRUE);
      ok = TRUE;
      break;
    case 10: case 11: case 12: {
      if (!formClass || sel.size() < 2 || !anchor) return FALSE;
      EachOther(sel, anchor, [code](HWND w, const RECT& a, RECT r) {
        if (code != 11) r.right = r.left + (a.right - a.left);
        if (code != 10) r.bottom = r.top + (a.bottom - a.top);
        Place(w, r);
      });
      ok = TRUE;
      break;
    }
    default:
      return FALSE;
  }
  FedUpdateScrollRange(form, FALSE);
  FedUpdatePageMarks(form);
  UpdateWindow(form);
  return ok;
}

namespace {

// The form whose children the current outline's selection names: the window of the selected
// object item's grandparent (the window item above its contents list). 0 when the selection is
// no form child (nothing, a top-level window item, a column).
HWND SelectionForm() {
  HITEM object = OutlWindowObjectOfSelection(OutlDocRoot());
  if (!object || OutlIsTopLevelItem(object) || OutlItemType(object) == ITYP_TableColumn) return 0;
  HITEM window = OutlGetGrandparent(object);
  if (!window) return 0;
  HITEM owner = 0;
  HWND form = FedFindItemWindowCur(&owner, window);
  return form && owner == window && WobIsFormClass(form) ? form : 0;
}

}  // namespace

BOOL FedCanArrangeCommand(UINT command) {
  int code = FedArrangeCommandCode(command);
  if (!code || WobIsUserMode()) return FALSE;
  HWND form = SelectionForm();
  return form && FedCanArrange(form, code);
}

BOOL FedCanArrange(HWND form, int kind) {
  if (kind < 1 || kind > 12 || !IsWindow(form) || !WobIsFormClass(form) || WobTestFormFlags(form, WFF_RUNMODE))
    return FALSE;
  return Selected(form, nullptr).size() >= (kind == 9 ? 1u : 2u);
}

BOOL FedArrangeCommand(UINT command) {
  int code = FedArrangeCommandCode(command);
  HWND form = code ? SelectionForm() : 0;
  if (!form || !FedArrangeSelection(form, code)) return FALSE;
  OutlNoteItemChange(ATTR_OWN, WobWindowItem(form), OutlItemType(WobWindowItem(form)), FALSE);
  return TRUE;
}

void FedFreeArrangeBlock() {
  if (g_spacing) GlobalFree(g_spacing);
  g_spacing = 0;
  g_spacingCapacity = 0;
}
