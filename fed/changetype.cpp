// The type change of an item whose design window (if any) was already detached by the caller.
// Comment, Insert and text lines are replaced by a new item of the new type (made as that type is
// made: its own heap, its fixed children) that takes over their children; other items keep
// their record and only change their type word.
#include "fed/changetype.h"

#include <vector>

#include "outline/copy.h"
#include "outline/heap.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"

namespace {

BOOL IsPlainLine(WORD type) { return type == ITYP_Remark || type == ITYP_Insert || type == ITYP_TextItem; }

// A new item of newType in item's place, with item's children behind its fixed ones; 0 when it
// cannot be made (the outline is then as it was).
HITEM ReplaceLine(HITEM item, WORD newType) {
  HITEM parent = OutlGetParent(item);
  HITEM line = OutlInsertItem(parent, item, newType, nullptr, TRUE, TRUE, FALSE);
  if (!line) return 0;
  // The children move as they are where both lines share a heap (text lines under a statement
  // stay text lines); into a heap of the new item's own they are copied under the type rules.
  std::vector<std::pair<HITEM, HITEM>> moved;
  HITEM prev = OutlGetLastChildRaw(line);
  BOOL relinked = OutlMoveChildren(item, line);
  for (HITEM c = relinked ? 0 : OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    HITEM copy = OutlCopyTree(0, line, prev, 0, c, TRUE, FALSE, FALSE);
    if (!copy) {
      OutlDeleteTree(line, FALSE);
      return 0;
    }
    moved.push_back({c, copy});
    prev = copy;
  }
  BYTE* from = IhpHandleToPtr(item);
  BYTE* to = IhpHandleToPtr(line);
  BOOL expanded = OutlGetVisibleRows(item) > 0;
  to[oiFlags] = (BYTE)((to[oiFlags] & ~OIF_MARKED) | (from[oiFlags] & OIF_MARKED));
  for (auto [old, copy] : moved) DocReplaceItemRefs(copy, old, 0);
  DocReplaceItemRef(line, item);
  OutlDeleteItem(item);
  if (OutlIsItemVisible(parent) && OutlIsDisplayedItem(line) && OutlGetVisibleRows(parent) > 0)
    OutlAddVisibleRows(parent, OutlGetOwnRows(line));
  OutlUpdateRowCounts(expanded ? 1 : 0, line);
  return line;
}

}  // namespace

HITEM FedChangeItemType(HITEM item, WORD newType) {
  if (!item || !newType) return 0;
  HITEM parent = OutlGetParent(item);
  WORD parentType = OutlItemType(parent);
  // A text line goes wherever a comment may: inside a commented block too.
  BOOL allowed = ItypAllowsChild(parentType, newType) ||
                 (newType == ITYP_TextItem && (ItypAllowsChild(parentType, ITYP_Remark) ||
                                               OutlIsUnderRemark(item)));
  if (!parent || !allowed) return 0;
  if (IsPlainLine(OutlItemType(item)) && !IsPlainLine(newType)) {
    item = ReplaceLine(item, newType);
    if (!item) return 0;
  } else {
    OutlSetItemType(item, newType);
  }
  if (newType == ITYP_Remark) OutlCommentOutTree(item);
  return item;
}
