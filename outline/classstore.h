// Class attribute stores: the fixed-layout WINATTR block (tag 20 of an item's attribute list)
// in which a class-capable item keeps the values of its attribute types, the layouts built from
// the item-type table (slots sorted by attribute type, variable and RESOURCE slots, bit sets A
// and B, default images), the most-recently-used layout cache, and the store operations: make,
// read, write (variable values in blocks of the item's heap), copy, remap, free, enumerate.
// The WINATTR block is stored in application files as it is. Called by the item attributes,
// inheritance, the item heaps (through their class store hooks), the file layer and the editor.
#pragma once

#include <vector>

#include "outline/heap.h"

enum : BYTE { ATAG_WINATTR = 20 };

struct AttrSlot {
  WORD attrType;
  WORD offset;     // byte offset of the slot's first tag in the store
};

// One layout per class-capable type in use; never freed while the program runs.
struct AttrLayout {
  AttrLayout* next;               // MRU chain
  WORD type;
  WORD storeSize;                 // the whole WINATTR block
  WORD slotCount;
  WORD resCount;                  // RESOURCE slots, 0-4
  std::vector<AttrSlot> slots;    // sorted by attribute type
  std::vector<BYTE> defaultA;     // empty when the type has none
  std::vector<BYTE> defaultB;
  WORD bitsA, bitsB;              // offsets of the bit sets (bitsB 0 when absent)
  WORD varOffsets[9];             // 0-terminated
  AttrSlot resSlots[4];
};

// Layouts.
const AttrLayout* AttrLayoutGet(WORD type);          // 0 for types that are not class-capable
const AttrSlot* AttrLayoutFind(const AttrLayout* layout, WORD attrType);
int AttrLayoutSlotIndex(const AttrLayout* layout, WORD attrType);   // -1 when absent
WORD AttrLayoutNextType(WORD type, WORD attrType);   // 0 after the last
std::vector<WORD> AttrLayoutTypeList(WORD type);
WORD AttrLayoutResSlot(const BYTE* block, WORD len, int n);   // 0 when none
// fn(attrType, ctx) for every slot in order, stopping at 0; FALSE when it stopped.
BOOL ItypEnumAttrTypes(WORD type, BOOL (*fn)(WORD attrType, void* ctx), void* ctx);
// Byte size of a tag inside a slot: its fixed size, or 2 for a block reference.
WORD AttrSlotTagSize(BYTE tag);

// The WINATTR entry of an item and its layout type (0 when absent or shorter than 2 bytes).
WORD AttrWinAttrType(const BYTE* block, WORD len);
BYTE* AttrGetWinAttr(HITEM item, WORD* layoutType, WORD* len = nullptr);

// Stores.
BOOL AttrCheckLayout(HITEM item);
BOOL AttrResetToClass(HITEM item);
BYTE* AttrClassStoreSlot(HITEM item, WORD attrType, BYTE tag);
BOOL AttrClassStoreSet(HITEM item, WORD attrType, BYTE tag, const void* data, WORD len);
// Fixed tags copy their size; variable tags copy min(length, size) bytes. Returns the value's
// length (0 when absent).
WORD AttrClassStoreGet(HITEM item, WORD attrType, BYTE tag, void* buffer, WORD size);
const BYTE* AttrFindInClassStore(WORD heap, WORD index, WORD attrType, BYTE tag, WORD* len);
BOOL AttrClassStoreCopy(HITEM dst, HITEM src, HOUTLINE dstOutline, HOUTLINE srcOutline);
BOOL AttrCopyWinAttr(HITEM dst, HITEM src);
BOOL AttrClassStoreCopySlots(WORD attrType, HITEM dst, HITEM src);
void AttrClassStoreFree(HITEM item);
// Appends {block, 0} for the store's blocks in [lo, hi] (lo 0 is 1, hi 0xFFFF is 0xFFFE).
UINT AttrClassStoreBlocks(HITEM item, std::vector<WORD>& table, WORD lo, WORD hi);
// Rewrites the store's block indexes through a sorted table of {old, new} word pairs.
void AttrClassStoreRemap(HITEM item, const BYTE* table, UINT count);
typedef BOOL (*AttrEnumFn)(HITEM item, WORD attrType, BYTE tag, const BYTE* data, WORD len,
                           void* a, void* b);
BOOL AttrEnumValues(HITEM item, AttrEnumFn fn, void* a, void* b);

// Bit sets: set 0 is A (inherited from the class), set 1 is B (inherited from a base class).
BOOL AttrBitLocate(HITEM item, WORD attrType, int set, BYTE** byte, BYTE* mask);
BOOL AttrTestBit(HITEM item, WORD attrType, int set);
BOOL AttrChangeBit(HITEM item, WORD attrType, BOOL on, int set);
BOOL AttrSetInheritedBit(HITEM item, WORD attrType, BOOL on);
BOOL AttrIsInheritedBit(HITEM item, WORD attrType);
BOOL AttrSetMarkBit(HITEM item, WORD attrType, BOOL on);
BOOL AttrIsMarkBit(HITEM item, WORD attrType);

// Fills the item heaps' class store hooks and the tree's layout check (done on first use too).
void AttrInstallStoreHooks();
