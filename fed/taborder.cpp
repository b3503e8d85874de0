// The tab-order entries of a form: collecting the controls that take part from the form's
// contents list, swapping positions when a control is given a number, and sorting.
#include "fed/taborder.h"

#include <algorithm>

#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

namespace {

enum : WORD { kYes = 1 };

BOOL TakesPart(HOUTLINE outline, HITEM item) {
  switch (OutlItemType(item)) {
    case ITYP_BkgdText: case ITYP_Frame: case ITYP_Line: case ITYP_Pict:
      return FALSE;
    case ITYP_CustControl:
      return AttrGetChoiceInDoc(outline, item, ITYP_CustTabStop, nullptr) == kYes;
  }
  return TRUE;
}

// A mnemonic: an '&' not followed by another '&'.
BOOL HasMnemonic(HITEM item) {
  char text[256] = "";
  AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
  for (const char* p = text; *p; p++) {
    if (*p != '&') continue;
    if (p[1] && p[1] != '&') return TRUE;
    if (p[1] == '&') p++;
  }
  return FALSE;
}

// The label that travels with a control: walking back over what takes no part, the background
// text with a mnemonic farthest back before a text without one or a control that takes part.
HITEM LabelOf(HOUTLINE outline, HITEM item) {
  HITEM label = 0;
  for (HITEM p = OutlGetPrevSibling(item); p; p = OutlGetPrevSibling(p)) {
    WORD t = OutlItemType(p);
    if (t == ITYP_BkgdText) {
      if (!HasMnemonic(p)) break;
      label = p;
    } else if (!(t == ITYP_Frame || t == ITYP_Line || t == ITYP_Pict ||
                 (t == ITYP_CustControl && !TakesPart(outline, p)))) {
      break;
    }
  }
  return label;
}

// Takes an item and its window away before its copy is pasted.
void RemoveWithWindow(HOUTLINE outline, HITEM item) {
  const FedEditorLink* link = FedGetEditorLink();
  if (link && link->notifyViewsOfItem) link->notifyViewsOfItem(item, 1);
  FedDeleteItemWithWindow(outline, item);
}

// The windows made again for moved items go last among their siblings; the dialog manager's
// order is the windows' order, so the form's windows are put back into the contents order
// (frames, lines and pictures then lowest again).
void RestackInContentsOrder(HWND form, HITEM contents) {
  HWND after = 0;
  for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c)) {
    HWND w = OutlGetItemHwnd(c);
    if (!w || !IsWindow(w) || GetParent(w) != form) continue;
    SetWindowPos(w, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = w;
  }
  WobRestackFrames(form);
}

}  // namespace

HITEM FedTabOrderMoveItem(HITEM item, int position, FedTabEntry* entries, int count) {
  if (!item || position < 1 || position > count) return 0;
  HOUTLINE outline = DocGetCurrent();
  HITEM parent = OutlGetParent(item);
  HITEM before = position > 1 ? WobWindowItem((HWND)entries[position - 2].window) : 0;
  if (position > 1 && !before) return 0;
  HITEM label = LabelOf(outline, item);
  auto remove = [outline](HITEM old) { RemoveWithWindow(outline, old); };
  HITEM moved = FedMoveItemThroughTransfer(item, parent, before, remove);
  if (!moved) return 0;
  FedItemInserted(outline, moved);
  entries[position - 1].window = (WORD)OutlGetItemHwnd(moved);
  // The label goes just before its control: after the same predecessor.
  if (label && label != before) {
    if (HITEM pasted = FedMoveItemThroughTransfer(label, parent, before, remove)) FedItemInserted(outline, pasted);
  }
  OutlUnselectAll();
  FedItemChanged(parent);
  return moved;
}

BOOL FedTabOrderMoveItems(HWND form, FedTabEntry* entries, int count) {
  if (count < 2) return TRUE;
  const FedEditorLink* link = FedGetEditorLink();
  if (link && link->commitPendingEdit && !link->commitPendingEdit()) return FALSE;
  HOUTLINE outline = WobWindowOutline(form);
  HITEM formItem = WobWindowItem(form);
  if (!outline || !formItem) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  FedTabOrderSort(entries, count);
  BOOL ok = TRUE, any = FALSE;
  {
    WobOutlineScope in(outline);
    BOOL current = FedIsCurrentOutline(outline);
    if (current && link && link->beginRowUpdate) link->beginRowUpdate();
    for (int i = 0; i < count; i++) {
      if (!entries[i].moved) continue;
      HITEM item = WobWindowItem((HWND)entries[i].window);
      if (item && FedTabOrderMoveItem(item, i + 1, entries, count)) any = TRUE;
      else ok = FALSE;
    }
    if (any) {
      RestackInContentsOrder(form, OutlFindChild(formItem, ItypChildListType(OutlItemType(formItem)), FALSE));
      OutlNoteItemChange(ATTR_OWN, formItem, OutlItemType(formItem), TRUE);
    }
    if (current && link && link->endRowUpdate) link->endRowUpdate(1);
    if (current && link && link->syncViews) link->syncViews(0);
  }
  SetCursor(old);
  return ok;
}

int FedTabOrderCollect(HWND form, FedTabEntry* entries, int capacity) {
  HOUTLINE outline = form ? WobWindowOutline(form) : 0;
  HITEM item = form ? WobWindowItem(form) : 0;
  if (!outline || !item) return 0;
  WobOutlineScope in(outline);
  HITEM contents = OutlFindChild(item, ItypChildListType(OutlItemType(item)), FALSE);
  int n = 0;
  for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c)) {
    HWND w = OutlGetItemHwnd(c);
    if (!w || !IsWindow(w) || !WobIsEngineWindow(w) || !TakesPart(outline, c)) continue;
    if (entries) {
      if (n >= capacity) return 0;
      entries[n] = {(WORD)w, (WORD)(n + 1), 0};
    }
    n++;
  }
  return n;
}

void FedTabOrderSort(FedTabEntry* entries, int count) {
  for (int i = 0; i < count; i++) entries[i].moved = entries[i].position != i + 1;
  std::stable_sort(entries, entries + count, [](const FedTabEntry& a, const FedTabEntry& b) {
    return a.position < b.position;
  });
}

BOOL FedTabOrderAssign(HWND control, FedTabEntry* entries, int count, int position, BOOL* assigned) {
  if (assigned) *assigned = FALSE;
  FedTabEntry* own = nullptr;
  FedTabEntry* holder = nullptr;
  for (int i = 0; i < count; i++) {
    if (entries[i].window == (WORD)control) own = &entries[i];
    if (entries[i].position == position) holder = &entries[i];
  }
  if (!own) return FALSE;
  if (assigned) *assigned = TRUE;
  if (own->position == position || !holder) return FALSE;
  holder->position = own->position;
  own->position = (WORD)position;
  InvalidateRect(control, nullptr, TRUE);
  InvalidateRect((HWND)holder->window, nullptr, TRUE);
  return TRUE;
}
