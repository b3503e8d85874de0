// The tab-order entries of a form: collecting the controls that take part from the form's
// contents list, swapping positions when a control is given a number, and sorting.
#include "fed/taborder.h"

#include <algorithm>

#include "fed/fed.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/indoc.h"
#include "outline/itype.h"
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

}  // namespace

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
