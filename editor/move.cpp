// Move Left, Right, Down and Up of the selected lines: the selection is copied into a transfer
// outline, checked for the move with a dry run while it is still in place, deleted and pasted at
// its new place. A paste that fails part-way takes back what it pasted and puts the selection
// back where it was. A new empty line in insert mode moves as a new line at the new place.
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/select.h"
#include "outline/transfer.h"
#include "outline/tree.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// The new line of insert mode at its new place: the target item and the insertion mode (2 after
// it, 1 as its first child).
BOOL MoveNewLine(HITEM line, UINT command) {
  HITEM parent = OutlGetParent(line), prev = OutlGetPrevSiblingRaw(line);
  HITEM target = 0;
  int mode = 2;
  switch (command) {
    case DOC_MOVE_LEFT: target = parent == OutlDocRoot() ? 0 : parent; break;
    case DOC_MOVE_RIGHT:
      if (prev && OutlGetLastChildRaw(prev)) target = OutlGetLastChildRaw(prev);
      else if (prev) target = prev, mode = 1;
      break;
    case DOC_MOVE_DOWN: target = OutlGetNextSiblingRaw(line); break;
    case DOC_MOVE_UP:
      if (prev && OutlGetPrevSiblingRaw(prev)) target = OutlGetPrevSiblingRaw(prev);
      else if (prev) target = parent, mode = 1;
      break;
  }
  if (!target || !EdcCommitPendingEdit(FALSE)) return FALSE;
  return OedInsertLine(target, mode);
}

}  // namespace

BOOL OedMoveItem(UINT command) {
  if (HITEM line = OedEditedItem(); line && OedInsertMode() && OedEditTextIsBlank())
    return MoveNewLine(line, command);
  if (!EdcCommitPendingEdit(FALSE)) return FALSE;
  HITEM parent = OutlSelectionParent();
  if (!parent || parent == OutlDocRoot()) return FALSE;
  if (command == DOC_MOVE_DOWN && !OutlGetNextSiblingRaw(OutlLastSelected())) return FALSE;
  HGLOBAL block = DocTransferCopySelection();
  if (!block) return FALSE;
  if (!DocTransferPaste(block, command, 0, 0, FALSE)) {
    DocTransferFree(block);
    return FALSE;
  }
  int row = OutlGetVisibleRow(parent);
  OedBeginRowUpdate();
  // The moved lines go (their copies come back): what refers to them lets go first.
  for (HITEM c = OutlNextSelected(OutlDocRoot()); c; c = OutlNextSelected(c)) OedNotifyViewsOfItem(c, 1);
  OutlDeleteSelection();
  BOOL ok = DocTransferPaste(block, command, 0, 0, TRUE);
  if (!ok) {
    // What was pasted goes; the selection comes back at its anchors.
    if (OutlSelectionParent()) OutlDeleteSelection();
    DocTransferPaste(block, DOC_PASTE_AT_ANCHORS, 0, 0, TRUE);
  }
  OedEndRowUpdate(1);
  DocTransferFree(block);
  OedInvalidateViewsFromRow(row == 0x7FFF ? 0 : row);
  for (HWND v : OedViews()) OedSyncViewScrollRanges(v);
  OedInvalidateAllViews();
  if (!ok) OedEditMessageBox(0, 0, 2103, MB_OK | MB_ICONEXCLAMATION);
  return ok;
}
