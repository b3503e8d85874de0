// Bring to Front and Send to Back of the selected frames, lines and pictures, and the relinking
// of one item among its siblings for the designer's tab order. A graphic object's place among its
// siblings is its place in the form's drawing order: the moved objects travel through a transfer
// outline to the front (after the last sibling that stays) or the back (first children), their
// design windows are made again and the form restacks its graphic layer from the items.
#include <vector>

#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/indoc.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

constexpr UINT kNoClipboardMemory = 2102;

// The objects the move takes: the window object of the first selected item and the selected
// siblings after it, as the transfer copy takes them.
std::vector<HITEM> MovedObjects() {
  std::vector<HITEM> moved;
  HITEM window = OutlWindowObjectOfSelection(OutlDocRoot());
  if (!window) return moved;
  for (HITEM c = window; c; c = OutlGetNextSiblingRaw(c))
    if (c == window || OutlIsSelected(c)) moved.push_back(c);
  return moved;
}

BOOL IsMoved(const std::vector<HITEM>& moved, HITEM item) {
  for (HITEM m : moved)
    if (m == item) return TRUE;
  return FALSE;
}

BOOL CanMoveCur() {
  BOOL any = FALSE;
  for (HITEM s = OutlNextSelected(OutlDocRoot()); s; s = OutlNextSelected(s)) {
    HITEM window = OutlFindWindowObjectAncestor(s, TRUE);
    if (!window) continue;
    if (!WobIsGraphicType(OutlGetWindowKind(window))) return FALSE;
    any = TRUE;
  }
  return any;
}

// The pasted objects (the selection a paste leaves) get their design windows and the designer's
// selection; the form draws its graphic layer in the items' order again.
void RemakeWindows(HOUTLINE outline, HITEM parent) {
  for (HITEM s = OutlNextSelected(OutlDocRoot()); s; s = OutlNextSelected(s)) {
    FedItemInserted(outline, s);
    FedFollowItemSelection(outline, s);
  }
  HITEM owner = 0;
  if (HWND form = FedFindItemWindow(outline, &owner, parent)) WobRestackFrames(form);
}

HITEM MoveCur(HOUTLINE outline, BOOL back) {
  if (!CanMoveCur()) return 0;
  HGLOBAL block = DocTransferCopyWindowOfSelection();
  if (!block) {
    MsgBoxId(OedFrameWindow(), kNoClipboardMemory, MB_OK | MB_ICONSTOP);
    return 0;
  }
  std::vector<HITEM> moved = MovedObjects();
  HITEM parent = moved.empty() ? 0 : OutlGetParent(moved.front());
  // To the front: after the last child that stays; to the back: first.
  HITEM after = 0;
  BOOL placed = parent != 0;
  if (parent && !back) {
    after = OutlGetLastChildRaw(parent);
    while (after && IsMoved(moved, after)) after = OutlGetPrevSiblingRaw(after);
    placed = after != 0;
  }
  if (!placed || !DocTransferPaste(block, DOC_PASTE, parent, after, FALSE)) {
    DocTransferFree(block);
    return 0;
  }
  BOOL current = FedIsCurrentOutline(outline);
  int row = current ? OutlGetVisibleRow(parent) : 0;
  if (current) OedBeginRowUpdate();
  OutlUnselectAll();
  // The objects go with their windows (the views let go of them first); the copy comes back.
  for (HITEM m : moved) FedDeleteItemWithWindow(outline, m);
  BOOL ok = DocTransferPaste(block, DOC_PASTE, parent, after, TRUE);
  if (!ok) {
    // A paste that stopped part-way: what it pasted goes and the copy returns where the
    // objects were, so that none is lost.
    if (OutlSelectionParent()) OutlDeleteSelection();
    DocTransferPaste(block, DOC_PASTE_AT_ANCHORS, 0, 0, TRUE);
  }
  DocTransferFree(block);
  RemakeWindows(outline, parent);
  OutlNoteItemChange(ATTR_OWN, parent, OutlItemType(parent), TRUE);
  if (current) {
    OedEndRowUpdate(1);
    OedInvalidateViewsFromRow(row == 0x7FFF ? 0 : row);
    for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
    OedInvalidateAllViews();
  }
  if (!ok) {
    MsgBoxId(OedFrameWindow(), kNoClipboardMemory, MB_OK | MB_ICONSTOP);
    return 0;
  }
  return parent;
}

}  // namespace

void EdcCanMoveSelection(HOUTLINE outline, BOOL* front, BOOL* back) {
  BOOL can = outline && DocInOutline(outline, [] { return CanMoveCur(); });
  if (front) *front = can;
  if (back) *back = can;
}

HITEM EdcMoveSelectionFrontBack(HOUTLINE outline, BOOL back) {
  if (!outline) return 0;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  HITEM parent = DocInOutline(outline, [&] { return MoveCur(outline, back); });
  SetCursor(old);
  return parent;
}

BOOL EdcMoveItemAfter(HOUTLINE outline, HITEM after, HITEM item) {
  return outline && item && DocInOutline(outline, [&] { return OutlRelinkAfter(item, after); });
}
