// Copying items and subtrees, within one outline or from one outline into another: the item
// record's flags and rows, its whole attribute list with the references that belong to the
// destination, the filtered copy between outlines, the replacement of the outline record's
// item references by those of a copy. Called by the transfer outlines (clipboard, moves), the
// type change of the form engine and the outline editor.
#pragma once

#include "outline/heap.h"

// A copy of src (outline srcOutline) under parent after after (outline dstOutline; 0 for either
// is the current outline), without children: same type, flags, rows and attributes. With
// clearResourceId the copy loses its RESOURCEID. 0 when any step fails (nothing is left).
HITEM OutlCopyItem(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline, HITEM src,
                   BOOL clearResourceId, BOOL ownHeap);
// A copy of src and its whole subtree (raw order). With noteChanges each copy is noted as
// changed. Heaps are copied item by item (moveHeaps asks no more than a copy). 0 on failure,
// with the partial copy removed and the source unchanged.
HITEM OutlCopyTree(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline, HITEM src,
                   BOOL noteChanges, BOOL moveHeaps, BOOL ownHeap);
// The filtered copy between outlines: each copy noted as changed, collapsed and unselected;
// no children below a container of child windows unless withChildWindows, nor below an action
// list unless withActions. The destination parent's rows are recounted collapsed around it.
HITEM OutlCopyTreeToDoc(HOUTLINE dstOutline, HITEM parent, HITEM after, HOUTLINE srcOutline,
                        HITEM src, BOOL withChildWindows, BOOL withActions);
// After old (current outline) was copied to newItem: the document root, the edited item and the
// selection parent that lie in old's subtree now name their copies in newItem's, as does the
// item the installed hook keeps (the outline editor's current item). Answers the copy of item
// (0 when item is not in old's subtree).
HITEM DocReplaceItemRefs(HITEM newItem, HITEM old, HITEM item);
// The same for old alone (its subtree is not walked).
void DocReplaceItemRef(HITEM newItem, HITEM old);
// The outline editor's own item reference: get and set, for DocReplaceItemRefs.
struct DocItemRefHook {
  HITEM (*get)();
  void (*set)(HITEM item);
};
void DocSetItemRefHook(const DocItemRefHook* hook);
// The item to work with before a line is inserted or pasted next to item: a subtree in a full
// shared segment is first copied out of it (the removal of the old one is told to fn, when
// given, before it goes).
HITEM OutlLocalizeIncludedItem(HITEM item, void (*removing)(HITEM old) = nullptr);
