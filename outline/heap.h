// Item heaps: the byte image of one heap of outline items and their value blocks, as it is
// stored in application files. Owns the allocator header, the IhpHeader, the 20-byte item slots
// (bump allocation, LIFO reuse of freed slots) and the first-fit block area with its free list,
// tile heads and end marker; slot growth moves blocks through the heap's move callback.
// A heap is one global block of at most 0x40000 bytes; functions here take its native base
// address (the heap reference is updated when the block moved) and address items by unit.
// Called by the open outlines (doc.cpp), the item tree, the attributes and the file layer.
#pragma once

#include "platform/win/wintypes.h"

typedef DWORD HITEM;     // slot unit in the low word, heap number in the high word
typedef WORD HOUTLINE;   // offset of the outline's entry in the DocTable; 0 names none

// Geometry of a heap.
enum : DWORD {
  IHP_UNIT = 4,                 // bytes per unit
  IHP_TILE_UNITS = 0x4000,      // units per 64 KB tile
  IHP_MAX_BYTES = 0x40000,      // largest heap
  IHP_MIN_BYTES = 20,           // smallest heap block
  IHP_SLOT_UNITS = 5,           // one item slot
  IHP_FIRST_ITEM = 10,          // unit of the root item slot
  IHP_PREFIX_BYTES = 40,        // allocator header + IhpHeader
};
enum : WORD {
  IHP_NO_BLOCK = 0xFFFF,        // data index of a 0-byte value: no block
  IHP_FREE_BIT = 0x8000,        // block length word: free
  IHP_END_MARK = 0x7F83,        // second word of the end marker (length word 0)
};

// Allocator header (units 0-3) and IhpHeader (units 4-9): byte offsets from the heap base.
enum : WORD {
  ihFlags = 0,         // global allocation flags, reused on reallocation
  ihTile = 2,          // tile number of tile 0: 0
  ihCallback = 4,      // move callback (run-time value; see IhpCallbackId)
  ihSlotTop = 8,       // first unit not used by the slot region
  ihBlockStart = 10,   // first unit of the block area
  ihFreeHead = 12,     // first free block of the free list, 0 when empty
  ihHandle = 14,       // global handle of the heap (run-time value)
  ohHeapNumber = 16,   // offset of the heap's DocSegEntry in the outline record
  ohItemCount = 18,    // item records in use
  ohFirstItem = 20,    // unit of the first item slot: 10
  ohItemLimit = 22,    // one past the first unit of the highest slot ever allocated
  ohFreeItem = 24,     // most recently freed item slot, 0 when none
  ohCloneItem = 26,    // HITEM of the clone through which the heap's root hangs in the tree
  ohOutline = 30,      // HOUTLINE of the owning outline
};

// OutlItem, 19 bytes in a 20-byte slot: byte offsets from the slot.
enum : WORD {
  oiType = 0,
  oiFlags = 2,
  oiFlags2 = 3,
  oiValue = 4,          // inline: length byte and 3 data bytes; else data index and length
  oiDataIndex = 4,
  oiDataLength = 6,
  oiInlineData = 5,
  oiOwnRows = 8,
  oiParent = 9,
  oiNext = 11,
  oiPrev = 13,          // in a free slot: the next free slot
  oiFirstChild = 15,
  oiVisibleRows = 17,
  oiSize = 19,
};
enum : BYTE {
  OIF_FREE = 0x01, OIF_INLINE = 0x04, OIF_FIXED = 0x08, OIF_MARKED = 0x10,
  OIF_MULTILINE = 0x20, OIF_CLONE = 0x40, OIF_ROOT = 0x80,
};
enum : BYTE {
  OIF2_COMPILED = 0x01, OIF2_BREAKPOINT = 0x02, OIF2_INCLUDED = 0x04, OIF2_USER1 = 0x08,
  OIF2_USER2 = 0x10, OIF2_CLONE_TARGET = 0x20, OIF2_CLASS = 0x40, OIF2_DEBUG_MARK = 0x80,
};

// The move callback: must move every used block in [first, last] above the allocation floor
// and rewrite the references to them; TRUE when anything moved. heap is updated when the heap
// block itself moved.
typedef BOOL (*IhpMoveFn)(BYTE*& heap, WORD first, WORD last, WORD heapNumber);

// The number stored at ihCallback for a callback (0 for none), and back.
DWORD IhpCallbackId(IhpMoveFn fn);
IhpMoveFn IhpCallbackFn(DWORD id);

// The class attribute store's share of moves and compaction. The store fills these when it
// exists; while they are unset an item's only block is its value block.
struct IhpClassStoreHooks {
  // Appends to blocks the data indexes of the variable blocks of the item's class store.
  void (*blocks)(BYTE* heap, WORD itemUnit, void (*add)(void* ctx, WORD block), void* ctx);
  // Rewrites the item's class store references: map(old) gives the new index or 0 (unchanged).
  void (*remap)(BYTE* heap, WORD itemUnit, WORD (*map)(void* ctx, WORD old), void* ctx);
};
void IhpSetClassStoreHooks(const IhpClassStoreHooks* hooks);
const IhpClassStoreHooks* IhpGetClassStoreHooks();   // 0 while none is set

// Addressing. Native addresses stay valid until the heap block moves: any call that takes the
// heap by reference (BYTE*& heap) may move it and hands the new base back; the item calls that
// take a heap number reload a segment that is not present, which may unwind to the nearest
// recovery point when its file cannot be read.
BYTE* IhpUnitPtr(BYTE* heap, WORD unit);      // a slot, or a block's data
BYTE* IhpHugePtr(BYTE* heap, WORD unit);      // the unit itself
BYTE* IhpItemPtr(WORD heapNumber, WORD index); // item of the current outline, heap loaded
BYTE* IhpHandleToPtr(HITEM item);
// The same, with the base of the item's heap (what DocSegLockPtr gives for it) in *heap.
BYTE* IhpItemPtrInHeap(HITEM item, BYTE** heap);
WORD OutlItemType(HITEM item);
DWORD IhpHeapBytes(const BYTE* heap);         // size of the heap block, at most 0x40000
WORD IhpGetHandle(const BYTE* heap);
void IhpSetHandle(BYTE* heap, WORD handle);
void IhpSetHandleAndCallback(BYTE* heap, WORD handle, IhpMoveFn callback);
// Far addresses: every tile carries its number at byte 2, so any tile's address leads back to
// the unit number and the heap's tile-0 selector.
DWORD IhpPtrToIndex(FARPTR p);
WORD IhpBaseSelector(FARPTR p);
BYTE* IhpBase(FARPTR p);
WORD OutlItemDataIndex(const BYTE* item);
WORD OutlItemDataLength(const BYTE* item);
BYTE* OutlItemData(BYTE* heap, BYTE* item);

// Whether block allocation remembers the small free blocks its walks pass (on by default);
// off walks the whole free list each time. The stored bytes are the same either way.
void IhpUsePassedRun(BOOL on);
// Whether coalescing visits only the free blocks it keeps a map of (on by default); off walks the
// whole block area each time. The stored bytes are the same either way.
void IhpUseFreeMap(BOOL on);
// Whether first fit and coalescing use the index of the free list that coalescing leaves with
// the map (on by default); off walks the list and every free block. The stored bytes are the
// same either way.
void IhpUseFitIndex(BOOL on);

// Heap life.
BYTE* IhpCreate(WORD flags, DWORD size, IhpMoveFn callback);  // native base, or 0
void IhpDestroy(BYTE* heap);                                 // unlocks and frees the block
BOOL IhpFormatSpace(BYTE* heap, DWORD size);
// Checks a heap image read from a file before it is trusted: header words inside the block and
// a block area that ends in its marker.
BOOL IhpCheckImage(BYTE* heap);
void IhpResetBlocks(BYTE* heap);
DWORD IhpUsedBytes(BYTE* heap);
BOOL IhpShrinkSegment(BYTE*& heap, WORD heapNumber);
BOOL IhpIsEmpty(WORD heapNumber);
BOOL IhpIsEmptyHeap(BYTE* heap);
// The heap holds exactly one item, its root, and the root has no value.
BOOL IhpHoldsEmptyRoot(BYTE* heap);

// Slots.
WORD IhpAllocSlot(BYTE*& heap, UINT bytes, WORD heapNumber);
WORD IhpNextSlot(BYTE* heap, WORD unit, UINT bytes);
WORD IhpSlotSpace(BYTE* heap);
BOOL IhpReserveSlots(BYTE*& heap, UINT bytes, WORD heapNumber);
BOOL IhpSetSlotTop(BYTE*& heap, WORD unit, UINT bytes, WORD heapNumber);
HITEM OutlNewItemRecord(WORD heapNumber);
void OutlFreeItemRecord(HITEM item);
// The statistics' share of freeing an item record (set by the statistics when they exist).
void OutlSetItemFreedHook(void (*fn)(HITEM item));

// Blocks.
WORD IhpAllocBlock(BYTE*& heap, DWORD bytes, WORD heapNumber);
WORD IhpReAllocBlock(BYTE*& heap, WORD index, DWORD bytes, WORD heapNumber);
// IhpReAllocBlock for a caller that writes the first bytes of the block whole next: the block
// is placed the same, but the old data is neither copied to a new block nor cleared after it.
WORD IhpReplaceBlock(BYTE*& heap, WORD index, DWORD bytes, WORD heapNumber);
void IhpFreeBlock(BYTE* heap, WORD index);
BOOL IhpMoveBlock(BYTE*& heap, WORD& index, WORD heapNumber);
DWORD IhpBlockDataBytes(BYTE* heap, WORD index);   // 4 * units - 2, 0 for no block
BOOL IhpMoveCallback(BYTE*& heap, WORD first, WORD last, WORD heapNumber);
BOOL IhpCompact(BYTE*& heap, WORD heapNumber);

// The store-wide allocation floor (non-zero only during one move callback).
WORD IhpGetFloor();
