// Transfer outlines: a shared outline holding copies of the selected items, in source order, and
// a list of anchors telling where each came from; its number travels in a 2-byte shareable block
// (DocTransferBlock). The clipboard commands and the editor's moves copy the selection into one
// and paste it back where a command puts it.
#pragma once

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// Anchor entries (32-bit): entry 0 the source parent; then one per copied item: the source
// sibling directly before it when that was not copied, DOC_ANCHOR_FIRST when it had none, 0 when
// it followed the previous copied item; then 0.
enum : DWORD { DOC_ANCHOR_FIRST = 0xFFFF0000 };
// Paste commands: paste after (parent, after), the four moves, and back to the anchors.
enum : UINT {
  DOC_PASTE = 516, DOC_MOVE_LEFT = 580, DOC_MOVE_RIGHT = 581, DOC_MOVE_DOWN = 582,
  DOC_MOVE_UP = 583, DOC_PASTE_AT_ANCHORS = 0,
};

// The selection (windowMode 0) or the window object of the first selected item with the selected
// items after it (1) copied into a new transfer outline; 0 when nothing is selected or memory or
// outline numbers run out (nothing is left behind).
HGLOBAL DocTransferCopy(BOOL windowMode);
HGLOBAL DocTransferCopySelection();
HGLOBAL DocTransferCopyWindowOfSelection();
HOUTLINE DocTransferOutline(HGLOBAL block);
// The anchor list of the transfer (entry 0 the source parent, then one per top-level item).
BOOL DocTransferAnchors(HGLOBAL block, DWORD* anchors, int max, int* count);
// Places every top-level item of the transfer for command (into the current outline): TRUE when
// each can be (and, with execute, was) placed. A refusal part-way answers FALSE; the items
// pasted before it stay, selected. With execute the destination parent becomes the selection
// parent and the pasted items are its selection.
BOOL DocTransferPaste(HGLOBAL block, UINT command, HITEM parent, HITEM after, BOOL execute);
// For tests: copies after the first items of a paste fail as when memory runs out (-1: none);
// the paste back to the anchors is spared.
void DocTransferSetPasteLimit(int items);
void DocTransferFreeRecord(HGLOBAL block);   // the transfer outline goes, the block stays
void DocTransferFree(HGLOBAL block);
// Deletes the selected items (their subtrees with them); nothing is selected afterwards.
BOOL OutlDeleteSelection();
