// Item heaps: the image layout (header, tile heads, end marker), block allocation with its free
// list, growth and coalescing, item slots with LIFO reuse, slot growth through the move
// callback, and compaction.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "outline/doc.h"
#include "outline/heap.h"
#include "shell/mem.h"

namespace {

const WORD kNoOutline = 0;   // heaps made here belong to no outline

DWORD Size(BYTE* heap) { return GlobalSize(IhpGetHandle(heap)); }
WORD W(BYTE* heap, DWORD off) { return GetWord(heap, off); }
WORD UnitWord(BYTE* heap, DWORD unit, int word) { return GetWord(heap, unit * 4 + word * 2); }

// Walks the block area and checks its shape: lengths tile it up to the end marker, no block
// crosses a tile, every tile boundary holds a tile head. Returns the marker's unit.
DWORD CheckImage(BYTE* heap) {
  DWORD units = Size(heap) / 4;
  DWORD u = W(heap, ihBlockStart);
  while (true) {
    EXPECT_LT(u, units);
    if (u >= units) return 0;
    WORD w = UnitWord(heap, u, 0);
    if (w == 0) break;
    DWORD len = w & 0x7FFF;
    EXPECT_NE(len, 0u);
    if (len == 0) return 0;
    if (u % 0x4000 == 0) {
      EXPECT_EQ(w, 1) << "tile head at " << u;
      EXPECT_EQ(UnitWord(heap, u, 1), u / 0x4000);
    } else {
      EXPECT_EQ(u / 0x4000, (u + len - 1) / 0x4000) << "block at " << u << " crosses a tile";
    }
    u += len;
  }
  EXPECT_EQ(UnitWord(heap, u, 1), IHP_END_MARK);
  return u;
}

TEST(ItemHeap, CreateClampsTheSizeAndFormatsTheImage) {
  struct Case {
    const char* name;
    DWORD asked, got;
  };
  const Case kCases[] = {
      {"zero", 0, 20},
      {"twenty", 20, 20},
      {"ordinary", 1000, 1000},
      {"largest", 0x40000, 0x40000},
      {"too large", 0x50000, 0x40000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE* heap = IhpCreate(GHND, c.asked, nullptr);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(Size(heap), c.got);
    EXPECT_EQ(W(heap, ihFlags), GHND);
    EXPECT_EQ(W(heap, ihTile), 0);
    EXPECT_EQ(W(heap, ihSlotTop), 4);
    EXPECT_EQ(W(heap, ihBlockStart), 4);
    EXPECT_EQ(W(heap, ihFreeHead), 0);
    EXPECT_EQ(W(heap, ihHandle), IhpGetHandle(heap));
    EXPECT_EQ(CheckImage(heap), c.got / 4 - 1) << "the marker sits in the last whole unit";
    EXPECT_EQ(IhpUsedBytes(heap), c.got);
    IhpDestroy(heap);
  }
}

TEST(ItemHeap, TilesCarryTheirNumbers) {
  BYTE* heap = IhpCreate(GHND, 0x40000, nullptr);
  ASSERT_NE(heap, nullptr);
  for (WORD tile = 1; tile < 4; tile++) {
    EXPECT_EQ(UnitWord(heap, tile * 0x4000, 0), 1);
    EXPECT_EQ(UnitWord(heap, tile * 0x4000, 1), tile);
  }
  // Any tile's far address leads back to the unit number and the base selector.
  FARPTR base = NativeToFar(heap);
  FARPTR inTile2 = KrnFarAdd(base, 0x8123 * 4);
  EXPECT_EQ(IhpPtrToIndex(inTile2), 0x8123u);
  EXPECT_EQ(IhpBaseSelector(inTile2), SELECTOROF(base));
  IhpDestroy(heap);
}

TEST(ItemHeap, ZeroByteBlockIsNoBlock) {
  BYTE* heap = IhpCreate(GHND, 200, nullptr);
  ASSERT_NE(heap, nullptr);
  std::vector<BYTE> before(heap, heap + 200);
  EXPECT_EQ(IhpAllocBlock(heap, 0, kNoOutline), IHP_NO_BLOCK);
  IhpFreeBlock(heap, IHP_NO_BLOCK);
  IhpFreeBlock(heap, 0);
  EXPECT_EQ(std::vector<BYTE>(heap, heap + 200), before);
  IhpDestroy(heap);
}

TEST(ItemHeap, BlocksAreFirstFitAndFreedBlocksMerge) {
  BYTE* heap = IhpCreate(GHND, 400, nullptr);
  ASSERT_NE(heap, nullptr);
  WORD a = IhpAllocBlock(heap, 10, kNoOutline);   // length word + 10 bytes: 3 units
  WORD b = IhpAllocBlock(heap, 10, kNoOutline);
  WORD c = IhpAllocBlock(heap, 10, kNoOutline);
  WORD d = IhpAllocBlock(heap, 10, kNoOutline);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(d, 13);
  EXPECT_EQ(IhpBlockDataBytes(heap, a), 10u);
  EXPECT_EQ(IhpUnitPtr(heap, b), heap + 7 * 4 + 2);

  IhpFreeBlock(heap, c);
  EXPECT_EQ(W(heap, ihFreeHead), c);
  IhpFreeBlock(heap, b);   // below the head: becomes the head
  EXPECT_EQ(W(heap, ihFreeHead), b);
  EXPECT_EQ(UnitWord(heap, b, 1), c);
  // A block of 6 units fits only in b and c merged.
  WORD e = IhpAllocBlock(heap, 20, kNoOutline);
  EXPECT_EQ(e, b);
  EXPECT_EQ(UnitWord(heap, b, 0), 6);
  CheckImage(heap);
  IhpDestroy(heap);
}

TEST(ItemHeap, ReAllocShrinksInPlaceAndGrowsByCopy) {
  BYTE* heap = IhpCreate(GHND, 400, nullptr);
  ASSERT_NE(heap, nullptr);
  WORD a = IhpAllocBlock(heap, 30, kNoOutline);
  memcpy(IhpUnitPtr(heap, a), "abcdefghijklmnopqrstuvwxyz0123", 30);
  WORD blocker = IhpAllocBlock(heap, 10, kNoOutline);
  EXPECT_EQ(IhpReAllocBlock(heap, a, 30, kNoOutline), a) << "same unit count";
  EXPECT_EQ(IhpReAllocBlock(heap, a, 10, kNoOutline), a) << "shrinks in place";
  EXPECT_EQ(IhpBlockDataBytes(heap, a), 10u);
  EXPECT_EQ(UnitWord(heap, a + 3, 0) & 0x8000, 0x8000) << "the tail is free";
  WORD g = IhpReAllocBlock(heap, a, 40, kNoOutline);
  ASSERT_NE(g, 0);
  EXPECT_NE(g, a);
  EXPECT_EQ(memcmp(IhpUnitPtr(heap, g), "abcdefghij", 10), 0);
  for (int i = 10; i < 40; i++) EXPECT_EQ(IhpUnitPtr(heap, g)[i], 0) << i;
  EXPECT_NE(UnitWord(heap, a, 0) & 0x8000, 0) << "the old block is freed";
  (void)blocker;
  CheckImage(heap);
  IhpDestroy(heap);
}

TEST(ItemHeap, FullHeapGrowsByATenthCappedAt2048) {
  struct Case {
    const char* name;
    DWORD size, fill, next, grown;
  };
  // fill takes the whole block area (units 4 to the marker), so next must grow the heap.
  const Case kCases[] = {
      {"a tenth", 1000, 4 * 245 - 2, 10, 1100},
      {"at least the new block", 1000, 4 * 245 - 2, 500, 1000 + 4 * 126},
      {"at most 2048", 30000, 4 * 7495 - 2, 10, 32048},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE* heap = IhpCreate(GHND, c.size, nullptr);
    ASSERT_NE(heap, nullptr);
    ASSERT_EQ(IhpAllocBlock(heap, c.fill, kNoOutline), 4);
    EXPECT_EQ(Size(heap), c.size);
    WORD b = IhpAllocBlock(heap, c.next, kNoOutline);
    EXPECT_NE(b, 0);
    EXPECT_EQ(Size(heap), c.grown);
    CheckImage(heap);
    IhpDestroy(heap);
  }
}

TEST(ItemHeap, LargestHeapCannotGrow) {
  BYTE* heap = IhpCreate(GHND, 0x40000, nullptr);
  ASSERT_NE(heap, nullptr);
  int blocks = 0;
  // Tile 0 holds 0x3FFC units after the header; the other tiles a unit or three more.
  while (IhpAllocBlock(heap, 0x3FFC * 4 - 2, kNoOutline)) blocks++;
  EXPECT_EQ(blocks, 4);
  EXPECT_EQ(IhpAllocBlock(heap, 0x4000 * 4, kNoOutline), 0) << "no block crosses a tile";
  EXPECT_EQ(Size(heap), 0x40000u);
  CheckImage(heap);
  IhpDestroy(heap);
}

TEST(ItemHeap, SlotsSkipTheTileHead) {
  BYTE* heap = IhpCreate(GHND, 0x40000, nullptr);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(IhpAllocSlot(heap, 24, kNoOutline), 4);
  WORD last = 0;
  for (WORD expect = 10; expect <= 16375; expect += 5) {
    last = IhpAllocSlot(heap, 19, kNoOutline);
    ASSERT_EQ(last, expect);
  }
  EXPECT_EQ(IhpNextSlot(heap, 16370, 19), 16375);
  WORD crossing = IhpAllocSlot(heap, 19, kNoOutline);
  EXPECT_EQ(crossing, 0x4000 + 1);
  EXPECT_EQ(UnitWord(heap, 0x4000, 0), 1);
  EXPECT_EQ(UnitWord(heap, 0x4000, 1), 1) << "tile head of tile 1";
  EXPECT_EQ(IhpNextSlot(heap, 16375, 19), 0x4001) << "slot walks skip the tile head too";
  EXPECT_EQ(IhpNextSlot(heap, 0x4001, 19), 0) << "the walk ends at the slot top";
  EXPECT_GE(W(heap, ihBlockStart), W(heap, ihSlotTop));
  CheckImage(heap);
  IhpDestroy(heap);
}

TEST(ItemHeap, SlotsEndBelowUnit0xFFFF) {
  BYTE* heap = IhpCreate(GHND, 0x40000, nullptr);
  ASSERT_NE(heap, nullptr);
  int slots = 0;
  WORD last = 0;
  for (WORD u; (u = IhpAllocSlot(heap, 19, kNoOutline)) != 0; slots++) last = u;
  EXPECT_GT(slots, 13000);
  EXPECT_LE(last + 5u, 0xFFFFu);
  EXPECT_EQ(IhpAllocSlot(heap, 19, kNoOutline), 0);
  EXPECT_EQ(Size(heap), 0x40000u);
  CheckImage(heap);
  IhpDestroy(heap);
}

TEST(ItemHeap, SlotsCannotPushAUsedBlockWithoutACallback) {
  BYTE* heap = IhpCreate(GHND, 400, nullptr);
  ASSERT_NE(heap, nullptr);
  ASSERT_EQ(IhpAllocBlock(heap, 10, kNoOutline), 4);
  EXPECT_EQ(IhpAllocSlot(heap, 19, kNoOutline), 0);
  EXPECT_EQ(W(heap, ihSlotTop), 4);
  IhpDestroy(heap);
}

TEST(ItemHeap, ReservedAndSetSlotTops) {
  BYTE* heap = IhpCreate(GHND, 200, nullptr);
  ASSERT_NE(heap, nullptr);
  EXPECT_TRUE(IhpReserveSlots(heap, 24 + 19, kNoOutline));
  EXPECT_EQ(W(heap, ihSlotTop), 4) << "reserving takes nothing";
  EXPECT_GE(IhpSlotSpace(heap), 10);
  // A run-only image sets the top exactly, growing the heap through several steps.
  EXPECT_TRUE(IhpSetSlotTop(heap, 10, 20 * 3000, kNoOutline));
  EXPECT_EQ(W(heap, ihSlotTop), 10 + 15000);
  EXPECT_GE(W(heap, ihBlockStart), 10 + 15000);
  CheckImage(heap);
  IhpDestroy(heap);
}

// ---- heaps of an outline: items, the move callback and compaction --------------------------------

class OutlineHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    outline = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline, 0);
    seg = HIWORD(GetDword(DocCurRecord(), drItemTop));
  }
  void TearDown() override { DocFree(outline); }
  BYTE* Heap() { return DocSegLockPtr(seg); }
  // A new item whose value is a block holding text.
  HITEM NewItemWithValue(const std::string& text) {
    HITEM item = OutlNewItemRecord(seg);
    EXPECT_NE(item, 0u);
    BYTE* heap = Heap();
    WORD block = IhpAllocBlock(heap, (DWORD)text.size(), seg);
    EXPECT_NE(block, 0);
    memcpy(IhpUnitPtr(heap, block), text.data(), text.size());
    BYTE* rec = IhpHugePtr(heap, LOWORD(item));
    rec[oiFlags] &= ~OIF_INLINE;
    SetWord(rec, oiDataIndex, block);
    SetWord(rec, oiDataLength, (WORD)text.size());
    return item;
  }
  std::string Value(HITEM item) {
    BYTE* heap = Heap();
    BYTE* rec = IhpHandleToPtr(item);
    return std::string((const char*)OutlItemData(heap, rec), OutlItemDataLength(rec));
  }
  HOUTLINE outline = 0;
  WORD seg = 0;
};

TEST_F(OutlineHeap, FreedSlotsAreReusedLastInFirstOut) {
  HITEM a = OutlNewItemRecord(seg);
  HITEM b = OutlNewItemRecord(seg);
  HITEM c = OutlNewItemRecord(seg);
  EXPECT_EQ(LOWORD(a), 15);
  EXPECT_EQ(LOWORD(b), 20);
  EXPECT_EQ(LOWORD(c), 25);
  EXPECT_EQ(W(Heap(), ohItemCount), 4);   // with the root
  EXPECT_EQ(GetDword(DocCurRecord(), drItemCount), 4u);
  WORD limit = W(Heap(), ohItemLimit);
  EXPECT_EQ(limit, 26);

  OutlFreeItemRecord(a);
  OutlFreeItemRecord(b);
  EXPECT_EQ(W(Heap(), ohFreeItem), LOWORD(b));
  EXPECT_EQ(W(Heap(), ohItemLimit), limit) << "the limit does not shrink";
  EXPECT_EQ(W(Heap(), ohItemCount), 2);
  EXPECT_EQ(OutlNewItemRecord(seg), b);
  EXPECT_EQ(OutlNewItemRecord(seg), a);
  HITEM fresh = OutlNewItemRecord(seg);
  EXPECT_EQ(LOWORD(fresh), 30);
  BYTE* rec = IhpHandleToPtr(a);
  EXPECT_EQ(rec[oiFlags], OIF_INLINE) << "a reused slot is a fresh empty item";
  EXPECT_EQ(OutlItemType(a), 0);
  EXPECT_EQ(OutlItemType(MAKELONG(0, seg)), 0);
}

TEST_F(OutlineHeap, EmptyHeapIgnoresItsEmptyRoot) {
  BYTE* root = IhpHandleToPtr(GetDword(DocCurRecord(), drItemTop));
  SetWord(root, oiType, 0);
  EXPECT_TRUE(IhpIsEmpty(seg));
  HITEM a = OutlNewItemRecord(seg);
  EXPECT_FALSE(IhpIsEmpty(seg));
  OutlFreeItemRecord(a);
  EXPECT_TRUE(IhpIsEmpty(seg));
}

TEST_F(OutlineHeap, SlotGrowthMovesValueBlocksAndRewritesTheirIndexes) {
  std::vector<HITEM> items;
  std::vector<WORD> firstIndexes;
  for (int i = 0; i < 40; i++) {
    items.push_back(NewItemWithValue("value number " + std::to_string(i) + " of the test"));
    firstIndexes.push_back(OutlItemDataIndex(IhpHandleToPtr(items.back())));
  }
  // Many more items push the slot region through the blocks.
  for (int i = 0; i < 300; i++) ASSERT_NE(OutlNewItemRecord(seg), 0u) << i;
  int moved = 0;
  for (size_t i = 0; i < items.size(); i++) {
    EXPECT_EQ(Value(items[i]), "value number " + std::to_string(i) + " of the test");
    WORD index = OutlItemDataIndex(IhpHandleToPtr(items[i]));
    EXPECT_GE(index, W(Heap(), ihBlockStart));
    if (index != firstIndexes[i]) moved++;
  }
  EXPECT_GT(moved, 0);
  EXPECT_GE(W(Heap(), ihBlockStart), W(Heap(), ihSlotTop));
  EXPECT_EQ(IhpGetFloor(), 0);
  CheckImage(Heap());
  EXPECT_EQ(DocSegGetSize(seg), Size(Heap())) << "the entry follows the grown heap";
}

TEST_F(OutlineHeap, CompactionKeepsEveryValueAndShrinksTheHeap) {
  std::vector<HITEM> items;
  for (int i = 0; i < 60; i++) items.push_back(NewItemWithValue(std::string(10 + i % 7 * 9, 'a' + i % 26)));
  // Holes: every third value goes.
  std::vector<HITEM> kept;
  for (size_t i = 0; i < items.size(); i++) {
    if (i % 3 == 1) {
      BYTE* rec = IhpHandleToPtr(items[i]);
      IhpFreeBlock(Heap(), OutlItemDataIndex(rec));
      rec[oiFlags] |= OIF_INLINE;
      rec[oiValue] = 0;
    } else {
      kept.push_back(items[i]);
    }
  }
  std::vector<std::string> values;
  for (HITEM h : kept) values.push_back(Value(h));
  DWORD usedBefore = IhpUsedBytes(Heap());

  BYTE* heap = Heap();
  EXPECT_TRUE(IhpCompact(heap, seg));
  heap = Heap();
  for (size_t i = 0; i < kept.size(); i++) EXPECT_EQ(Value(kept[i]), values[i]) << i;
  EXPECT_LT(IhpUsedBytes(heap), usedBefore);
  EXPECT_EQ(Size(heap), IhpUsedBytes(heap)) << "the trailing free space is cut";
  EXPECT_EQ(DocSegGetSize(seg), Size(heap));
  EXPECT_EQ(W(heap, ihSlotTop), W(heap, ihBlockStart)) << "no free slot space remains";
  DWORD marker = CheckImage(heap);
  for (DWORD u = W(heap, ihBlockStart); u < marker; u += UnitWord(heap, u, 0) & 0x7FFF)
    EXPECT_EQ(UnitWord(heap, u, 0) & 0x8000, 0) << "free block left at " << u;

  // A packed heap is left exactly as it is.
  std::vector<BYTE> image(heap, heap + Size(heap));
  EXPECT_FALSE(IhpCompact(heap, seg));
  heap = Heap();
  EXPECT_EQ(std::vector<BYTE>(heap, heap + Size(heap)), image);
}

TEST_F(OutlineHeap, CompactionAcrossTilesFillsTheRunsBeforeTileHeads) {
  std::vector<HITEM> items;
  for (int i = 0; i < 420; i++)
    items.push_back(NewItemWithValue(std::string(400 + i % 5 * 37, (char)('A' + i % 50))));
  ASSERT_GT(Size(Heap()), 0x20000u);
  std::vector<HITEM> kept;
  for (size_t i = 0; i < items.size(); i++) {
    if (i % 3 == 0) {
      BYTE* rec = IhpHandleToPtr(items[i]);
      IhpFreeBlock(Heap(), OutlItemDataIndex(rec));
      rec[oiFlags] |= OIF_INLINE;
      rec[oiValue] = 0;
    } else {
      kept.push_back(items[i]);
    }
  }
  std::vector<std::string> values;
  for (HITEM h : kept) values.push_back(Value(h));
  DWORD usedBefore = IhpUsedBytes(Heap());
  BYTE* heap = Heap();
  EXPECT_TRUE(IhpCompact(heap, seg));
  heap = Heap();
  for (size_t i = 0; i < kept.size(); i++) ASSERT_EQ(Value(kept[i]), values[i]) << i;
  EXPECT_LT(IhpUsedBytes(heap), usedBefore * 3 / 4);
  DWORD marker = CheckImage(heap);
  // Free space is left only where no remaining block fits: right before a tile head.
  for (DWORD u = W(heap, ihBlockStart); u < marker; u += UnitWord(heap, u, 0) & 0x7FFF) {
    WORD w = UnitWord(heap, u, 0);
    if (!(w & 0x8000)) continue;
    DWORD after = u + (w & 0x7FFF);
    EXPECT_TRUE(after % 0x4000 == 0) << "free block at " << u << " not at a tile end";
    EXPECT_LT(w & 0x7FFF, 110) << "a remaining block would have fitted";
  }
}

// One random script of value writes, slot growth, compaction and unrelated global blocks (made,
// resized, freed) on an outline's heap, and now and then the heap's image put back as it was
// some steps before, in its own block, cut and regrown in place by the kernel (as a reload would
// do): after each step the hash of the heap's slots and block area and the block the step got. The allocator is to place every block the same with or without the run of
// passed blocks it remembers, with or without the map of free blocks that coalescing keeps, and
// with or without the index of the free list kept with the map.
std::vector<uint64_t> RunHeapScript(bool passedRun, unsigned seed, bool freeMap = true,
                                    bool fitIndex = true, bool replace = false) {
  IhpUsePassedRun(passedRun);
  IhpUseFreeMap(freeMap);
  IhpUseFitIndex(fitIndex);
  HOUTLINE outline = DocNew(0, TRUE, FALSE);
  WORD seg = HIWORD(GetDword(DocCurRecord(), drItemTop));
  std::mt19937 random(seed);
  auto pick = [&](DWORD n) { return (DWORD)(random() % n); };
  auto size = [&]() -> DWORD {
    DWORD r = pick(100);
    return r < 70 ? 1 + pick(40) : r < 95 ? 40 + pick(160) : 200 + pick(800);
  };
  std::vector<HITEM> items;
  std::vector<HGLOBAL> others;
  std::vector<uint64_t> trace;
  std::vector<BYTE> image;  // the heap as it was when taken, with its item count
  size_t imageItems = 0;
  for (int step = 0; step < 3000; step++) {
    BYTE* heap = DocSegLockPtr(seg);
    DWORD op = pick(100);
    WORD got = 0;
    if (op < 30 || items.empty()) {
      HITEM item = OutlNewItemRecord(seg);
      if (!item) {
        ADD_FAILURE() << "no item record at step " << step;
        break;
      }
      heap = DocSegLockPtr(seg);
      DWORD bytes = size();
      got = IhpAllocBlock(heap, bytes, seg);
      BYTE* rec = IhpHandleToPtr(item);
      rec[oiFlags] &= ~OIF_INLINE;
      SetWord(rec, oiDataIndex, got);
      SetWord(rec, oiDataLength, (WORD)bytes);
      items.push_back(item);
    } else if (op < 65) {
      HITEM item = items[pick((DWORD)items.size())];
      BYTE* rec = IhpHandleToPtr(item);
      DWORD bytes = op < 60 ? size() : 1 + OutlItemDataLength(rec) / 2;
      WORD from = (rec[oiFlags] & OIF_INLINE) ? 0 : OutlItemDataIndex(rec);
      if (replace) {
        // The caller's write of the whole value: what a reallocation keeps and clears.
        DWORD had = IhpBlockDataBytes(heap, from);
        std::vector<BYTE> old(heap + (DWORD)from * 4 + 2, heap + (DWORD)from * 4 + 2 + had);
        got = IhpReplaceBlock(heap, from, bytes, seg);
        if (got != from && got != 0 && got != IHP_NO_BLOCK && had) {
          old.resize(bytes);
          memcpy(IhpUnitPtr(heap, got), old.data(), bytes);
        }
      } else {
        got = IhpReAllocBlock(heap, from, bytes, seg);
      }
      rec = IhpHandleToPtr(item);  // the heap may have moved
      rec[oiFlags] &= ~OIF_INLINE;
      SetWord(rec, oiDataIndex, got);
      SetWord(rec, oiDataLength, (WORD)bytes);
    } else if (op < 88) {
      BYTE* rec = IhpHandleToPtr(items[pick((DWORD)items.size())]);
      if (!(rec[oiFlags] & OIF_INLINE)) IhpFreeBlock(heap, OutlItemDataIndex(rec));
      rec[oiFlags] |= OIF_INLINE;
      rec[oiValue] = 0;
    } else if (op < 92) {
      for (DWORD i = 0, n = 5 + pick(30); i < n; i++) got = LOWORD(OutlNewItemRecord(seg));
    } else if (op < 94) {
      got = (WORD)IhpCompact(heap, seg);
    } else if (op == 94) {
      // Taken now, put back later while the heap's size, slots and items are as they were.
      DWORD bytes = Size(heap);
      if (image.size() == bytes && items.size() == imageItems &&
          GetWord(image.data(), ihSlotTop) == W(heap, ihSlotTop)) {
        HGLOBAL own = IhpGetHandle(heap);
        if (GlobalReAlloc(own, bytes / 2, 0) != own || GlobalReAlloc(own, bytes, 0) != own) {
          ADD_FAILURE() << "the heap's block did not stay in place at step " << step;
          break;
        }
        heap = DocSegLockPtr(seg);
        memcpy(heap, image.data(), bytes);
        image.clear();
      } else {
        image.assign(heap, heap + bytes);
        imageItems = items.size();
      }
    } else if (!others.empty() && op < 96) {
      GlobalReAlloc(others[pick((DWORD)others.size())], 16 + pick(3000), GMEM_MOVEABLE);
    } else if (others.empty() || op < 98) {
      others.push_back(GlobalAlloc(GHND, 16 + pick(200)));
    } else {
      GlobalFree(others.back());
      others.pop_back();
    }
    heap = DocSegLockPtr(seg);
    DWORD bytes = Size(heap);
    uint64_t h = 1469598103934665603ull ^ got ^ ((uint64_t)bytes << 16);
    auto mix = [&](DWORD from, DWORD to) {
      for (DWORD i = from; i < to && i < bytes; i++) h = (h ^ heap[i]) * 1099511628211ull;
    };
    mix(ihSlotTop, ihHandle);
    mix(IHP_FIRST_ITEM * 4, bytes);
    trace.push_back(h);
  }
  for (HGLOBAL g : others) GlobalFree(g);
  DocFree(outline);
  IhpUsePassedRun(TRUE);
  IhpUseFreeMap(TRUE);
  IhpUseFitIndex(TRUE);
  return trace;
}

// A block replaced for a value written whole is placed as a reallocation places it, and the heap
// is the same byte for byte once the value is written.
TEST(ItemHeap, ReplacedBlocksLeaveTheHeapAsReallocation) {
  for (unsigned seed : {21u, 22u, 23u}) {
    for (bool fitIndex : {true, false}) {
      SCOPED_TRACE(::testing::Message() << seed << (fitIndex ? " indexed" : " walked"));
      std::vector<uint64_t> copied = RunHeapScript(true, seed, true, fitIndex);
      std::vector<uint64_t> replaced = RunHeapScript(true, seed, true, fitIndex, true);
      ASSERT_EQ(copied.size(), replaced.size());
      for (size_t i = 0; i < copied.size(); i++) ASSERT_EQ(copied[i], replaced[i]) << "step " << i;
    }
  }
}

TEST(ItemHeap, RememberedPassedBlocksPlaceEveryBlockAsTheWholeWalk) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::vector<uint64_t> walked = RunHeapScript(false, seed, true, false);
    std::vector<uint64_t> remembered = RunHeapScript(true, seed, true, false);
    ASSERT_EQ(walked.size(), remembered.size());
    for (size_t i = 0; i < walked.size(); i++) ASSERT_EQ(walked[i], remembered[i]) << "step " << i;
  }
}

TEST(ItemHeap, CoalescingByTheFreeBlockMapPlacesEveryBlockAsTheWholeWalk) {
  for (unsigned seed : {5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::vector<uint64_t> walked = RunHeapScript(false, seed, false);
    for (bool passedRun : {false, true}) {
      std::vector<uint64_t> mapped = RunHeapScript(passedRun, seed, true, false);
      ASSERT_EQ(walked.size(), mapped.size());
      for (size_t i = 0; i < walked.size(); i++) ASSERT_EQ(walked[i], mapped[i]) << "step " << i;
    }
  }
}

// First fit and coalescing from the index of the free list: the same blocks, joins and links
// as the walk of the list and of the block area, with or without the run of passed blocks that
// the walk falls back on where the index is not kept.
TEST(ItemHeap, FirstFitFromTheIndexPlacesEveryBlockAsTheWalk) {
  for (unsigned seed : {9u, 10u, 11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(seed);
    std::vector<uint64_t> walked = RunHeapScript(false, seed, true, false);
    for (bool passedRun : {false, true}) {
      std::vector<uint64_t> indexed = RunHeapScript(passedRun, seed, true, true);
      ASSERT_EQ(walked.size(), indexed.size());
      for (size_t i = 0; i < walked.size(); i++) ASSERT_EQ(walked[i], indexed[i]) << "step " << i;
    }
  }
}

}  // namespace

namespace {

// The load check proves a heap image whole: a copy of a sound heap, damaged in one place, must be
// refused (or, for the free list, repaired) before anything else reads it.
TEST_F(OutlineHeap, LoadCheckProvesEveryBlockAndValue) {
  HITEM a = NewItemWithValue("a value of some length");
  HITEM b = NewItemWithValue("another value");
  BYTE* heap = Heap();
  IhpFreeBlock(heap, OutlItemDataIndex(IhpHandleToPtr(b)));   // a hole, on the free list
  SetWord(IhpHandleToPtr(b), oiDataIndex, IHP_NO_BLOCK);
  SetWord(IhpHandleToPtr(b), oiDataLength, 0);
  heap = Heap();
  ASSERT_TRUE(IhpCheckImage(heap));
  const DWORD size = IhpHeapBytes(heap);
  const std::vector<BYTE> good(heap, heap + size);
  const WORD ua = LOWORD(a), va = OutlItemDataIndex(IhpHandleToPtr(a));
  const DWORD units = size / 4;
  struct Case { const char* name; DWORD off; WORD value; BOOL ok; };
  const Case kCases[] = {
      {"sound", 0, 0, TRUE},
      {"value longer than its block", ua * 4u + oiDataLength, 0x7000, FALSE},
      {"value inside another block", ua * 4u + oiDataIndex, (WORD)(va + 1), FALSE},
      {"value in the slot region", ua * 4u + oiDataIndex, IHP_FIRST_ITEM, FALSE},
      {"block running past the heap", va * 4u, (WORD)(units - va + 8), FALSE},
      {"no end marker", (DWORD)(units - 1) * 4, 1, FALSE},
      {"free list into a used block", ihFreeHead, va, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    memcpy(heap, good.data(), size);
    if (c.off) SetWord(heap, c.off, c.value);
    EXPECT_EQ(IhpCheckImage(heap), c.ok);
    if (c.ok) {
      EXPECT_NE(W(heap, ihFreeHead), va) << "a free list naming a used block is dropped";
    }
  }
  memcpy(heap, good.data(), size);
  // Addressing refuses what the check would: a record that runs past the slot region, a value
  // longer than its block.
  EXPECT_EQ(IhpHandleToPtr(MAKELONG(W(heap, ihSlotTop) - 2, seg)), nullptr);
  SetWord(IhpHandleToPtr(a), oiDataLength, 0x7000);
  EXPECT_EQ(OutlItemData(Heap(), IhpHandleToPtr(a)), nullptr);
  SetWord(IhpHandleToPtr(a), oiDataLength, 22);
  EXPECT_EQ(Value(a), "a value of some length");
}

}  // namespace
