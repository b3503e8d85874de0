// Insert Line: a new empty Insert line after an item or as its first child, edited at once.
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/copy.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"

namespace {

// The parent a new line of mode goes under (0 when there is none that accepts one).
HITEM InsertParent(HITEM item, int mode) {
  if (!item || item == OutlDocRoot()) return 0;
  HITEM parent = mode == 1 ? item : OutlGetParent(item);
  if (!parent || parent == OutlDocRoot()) return 0;
  if (mode == 0 && !OutlCanInsertAfter(item)) return 0;
  return OutlCanAddChild(parent, 0, FALSE) ? parent : 0;
}

}  // namespace

BOOL OedCanInsertLine(HITEM item) {
  if (!item || item == OutlDocRoot() || !OedActiveView()) return FALSE;
  return InsertParent(item, 1) || InsertParent(item, 0);
}

BOOL OedInsertLineAnyMode(HITEM item) {
  // After the item, else as its first child, else after it even among fixed children.
  for (int mode : {0, 1, 2})
    if (InsertParent(item, mode)) return OedInsertLine(item, mode);
  MessageBeep(0);
  return FALSE;
}

BOOL OedInsertLine(HITEM item, int mode) {
  HWND view = OedActiveView();
  if (!view) return FALSE;
  // Next to an item of a full shared segment, the item's subtree first moves out of it.
  if (item) item = OutlLocalizeIncludedItem(item, [](HITEM old) { OedNotifyViewsOfItem(old, 1); });
  HITEM parent = InsertParent(item, mode);
  if (!parent) {
    MessageBeep(0);
    return FALSE;
  }
  UpdateWindow(view);
  EdcClearSelection();
  int row = 0;
  OedBeginRowUpdate();
  HITEM line = OutlInsertItem(parent, mode == 1 ? 0 : item, ITYP_Insert, &row, FALSE, FALSE, FALSE);
  OedEndRowUpdate(1);
  if (!line) return FALSE;
  OedInvalidateViewsFromRow(OutlGetVisibleRow(line));
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  if (!OedEditItemAll(view, line)) return FALSE;
  OedSetInsertMode(TRUE);
  return TRUE;
}
