// Global memory (flags, lock counts, discarding, reallocation, the failure hook), far pointers
// over huge blocks, and local heaps (allocation, compaction, reallocation, heap images).
#include <cstring>
#include <map>
#include <vector>

#include "ktest.h"
#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/krnint.h"

namespace {

TEST(GlobalMemory, FlagsAndLockCounts) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE);
  BYTE* p = (BYTE*)GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(p[i], 0) << i;
  EXPECT_TRUE(GlobalUnlock(h));     // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  EXPECT_FALSE(GlobalUnlock(h));    // an extra unlock does not wrap the count
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY), h);   // no longer discardable
  EXPECT_EQ(GlobalFlags(h), 0u);
  EXPECT_EQ(GlobalFree(h), 0);

  // Fixed blocks carry no lock count; shared blocks report the share flag.
  HGLOBAL hFixed = GlobalAlloc(GPTR, 10);
  ASSERT_NE(GlobalLock(hFixed), nullptr);
  EXPECT_EQ(GlobalFlags(hFixed) & GMEM_LOCKCOUNT, 0u);
  EXPECT_FALSE(GlobalUnlock(hFixed));
  HGLOBAL hShare = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 10);
  EXPECT_EQ(GlobalFlags(hShare) & GMEM_DDESHARE, GMEM_DDESHARE);
  GlobalFree(hFixed);
  GlobalFree(hShare);

  // Freed and invented handles are refused, never dereferenced.
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalLock(0x1234), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF), 0);
}

TEST(GlobalMemory, CompactDiscardsOnlyUnlockedDiscardableBlocks) {
  HGLOBAL hFree = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  HGLOBAL hLocked = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  HGLOBAL hKept = GlobalAlloc(GMEM_MOVEABLE, 64);
  strcpy((char*)GlobalLock(hLocked), "locked");
  strcpy((char*)GlobalLock(hKept), "kept");
  GlobalUnlock(hKept);

  GlobalCompact(0);                 // asking how much is free discards nothing
  EXPECT_EQ(GlobalFlags(hFree) & GMEM_DISCARDED, 0u);

  GlobalCompact(0xFFFFFFFF);
  EXPECT_EQ(GlobalFlags(hFree), GMEM_DISCARDABLE | GMEM_DISCARDED);
  EXPECT_EQ(GlobalLock(hFree), nullptr);
  EXPECT_EQ(GlobalSize(hFree), 0u);
  EXPECT_STREQ((char*)GlobalLock(hLocked), "locked");
  EXPECT_STREQ((char*)GlobalLock(hKept), "kept");
  GlobalUnlock(hKept);

  // A discarded block comes back (zeroed) under the same handle.
  EXPECT_EQ(GlobalReAlloc(hFree, 32, GMEM_MOVEABLE), hFree);
  EXPECT_EQ(GlobalFlags(hFree) & GMEM_DISCARDED, 0u);
  EXPECT_EQ(GlobalSize(hFree), 32u);
  EXPECT_EQ(((BYTE*)GlobalLock(hFree))[31], 0);
  GlobalUnlock(hFree);

  // GlobalDiscard refuses locked and fixed blocks.
  EXPECT_EQ(GlobalDiscard(hLocked), 0);
  GlobalUnlock(hLocked);
  GlobalUnlock(hLocked);
  EXPECT_EQ(GlobalDiscard(hLocked), hLocked);
  HGLOBAL hFixed = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_EQ(GlobalDiscard(hFixed), 0);
  for (HGLOBAL h : {hFree, hLocked, hKept, hFixed})
    GlobalFree(h);
}

TEST(GlobalMemory, ReallocKeepsDataAndLockedBlocksStayPut) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  char* p = (char*)GlobalLock(h);
  strcpy(p, "fifteen chars..");
  // Locked: it may not move without GMEM_MOVEABLE, and growing this far needs a move.
  EXPECT_EQ(GlobalReAlloc(h, 100000, 0), 0);
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE), h);
  char* q = (char*)GlobalLock(h);
  EXPECT_STREQ(q, "fifteen chars..");
  EXPECT_EQ(q[99999], 0);
  EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);           // shrinking never moves
  EXPECT_EQ(GlobalLock(h), q);
  EXPECT_EQ(memcmp(q, "fifteen ", 8), 0);
  GlobalFree(h);
}

// A block grown step by step (as an item heap grows) keeps its bytes; every byte it gains is
// zero, also where it grows again into room it had before it shrank. Each change of size moves
// the memory generation on, so that a size or address kept by a caller is looked up again.
TEST(GlobalMemory, StepwiseGrowthKeepsDataAndZeroesNewBytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 2048);
  ASSERT_NE(h, 0);
  for (DWORD size = 2048; size <= 0x40000; size += 2048) {
    DWORD generation = KrnMemoryGeneration();
    ASSERT_EQ(GlobalReAlloc(h, size, GMEM_MOVEABLE), h);
    EXPECT_NE(KrnMemoryGeneration(), generation);
    ASSERT_EQ(GlobalSize(h), size);
    BYTE* p = (BYTE*)GlobalLock(h);
    for (DWORD i = size - 2048; i < size; i++) ASSERT_EQ(p[i], 0) << size << " " << i;
    for (DWORD i = 0; i < size - 2048; i += 509) ASSERT_EQ(p[i], (BYTE)(i * 7 + 1)) << size << " " << i;
    for (DWORD i = size - 2048; i < size; i++) p[i] = (BYTE)(i * 7 + 1);
    GlobalUnlock(h);
  }
  ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), h);
  ASSERT_EQ(GlobalReAlloc(h, 0x30000, GMEM_MOVEABLE), h);
  BYTE* p = (BYTE*)GlobalLock(h);
  for (DWORD i = 0; i < 100; i++) ASSERT_EQ(p[i], (BYTE)(i * 7 + 1)) << i;
  for (DWORD i = 100; i < 0x30000; i++) ASSERT_EQ(p[i], 0) << i;
  GlobalUnlock(h);
  GlobalFree(h);
}

// Room reserved past a block's size keeps its size and data; each way of growing into the room
// reads zero there, also where the block held other bytes before it was shrunk.
TEST(GlobalMemory, GrowthIntoReservedRoomReadsZero) {
  struct Case {
    const char* what;
    bool (*grow)(HGLOBAL h, DWORD cb);
  };
  const Case cases[] = {
      {"reallocated", [](HGLOBAL h, DWORD cb) { return GlobalReAlloc(h, cb, GMEM_MOVEABLE) == h; }},
      {"zero-init", [](HGLOBAL h, DWORD cb) {
         return GlobalReAlloc(h, cb, GMEM_MOVEABLE | GMEM_ZEROINIT) == h;
       }},
      {"fixed", [](HGLOBAL h, DWORD cb) { return GlobalReAlloc(h, cb, 0) == h; }},
      {"resized", [](HGLOBAL h, DWORD cb) { return KrnGlobalResize(h, cb) == h; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3000);
    ASSERT_NE(h, 0);
    BYTE* p = (BYTE*)GlobalLock(h);
    for (DWORD i = 0; i < 3000; i++) p[i] = (BYTE)(i * 7 + 1);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 37, 0), h);
    ASSERT_TRUE(KrnGlobalReserve(h, 0x10000));
    EXPECT_EQ(GlobalSize(h), 37u);
    for (DWORD size : {41u, 3001u, 0x8000u, 0x10000u}) {
      ASSERT_TRUE(c.grow(h, size));
      ASSERT_EQ(GlobalSize(h), size);
      p = (BYTE*)GlobalLock(h);
      for (DWORD i = 0; i < 37; i++) ASSERT_EQ(p[i], (BYTE)(i * 7 + 1)) << size << " " << i;
      for (DWORD i = 37; i < size; i++) ASSERT_EQ(p[i], 0) << size << " " << i;
      // Bytes left in the room by a shrink read zero when the block grows over them again.
      for (DWORD i = 37; i < size; i++) p[i] = 0xA5;
      GlobalUnlock(h);
      ASSERT_EQ(GlobalReAlloc(h, 37, 0), h);
    }
    GlobalFree(h);
  }
}

// A block's change count moves on each change of that block's storage and on no other block's
// change; a handle made anew never shows a count its earlier block had.
TEST(GlobalMemory, ChangeCountMovesOnlyWithItsOwnBlock) {
  struct Case {
    const char* what;
    bool moves;
    bool (*change)(HGLOBAL h);
  };
  const Case cases[] = {
      {"grown in place", true, [](HGLOBAL h) { return GlobalReAlloc(h, 40, GMEM_MOVEABLE) == h; }},
      {"grown and moved", true, [](HGLOBAL h) { return GlobalReAlloc(h, 90000, GMEM_MOVEABLE) == h; }},
      {"shrunk", true, [](HGLOBAL h) { return GlobalReAlloc(h, 8, 0) == h; }},
      {"resized", true, [](HGLOBAL h) { return KrnGlobalResize(h, 5000) == h; }},
      {"reserved", true, [](HGLOBAL h) { return KrnGlobalReserve(h, 300000) != FALSE; }},
      {"discarded", true, [](HGLOBAL h) { return GlobalDiscard(h) == h; }},
      {"reallocated", true, [](HGLOBAL h) { return GlobalReAlloc(h, 64, GMEM_MOVEABLE) == h; }},
      {"locked and read", false,
       [](HGLOBAL h) {
         bool ok = GlobalFlags(h) == 0 && GlobalSize(h) == 64 && GlobalLock(h) != nullptr;
         GlobalUnlock(h);
         return ok;
       }},
  };
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 16);
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  std::vector<DWORD> seen = {KrnBlockChanges(a)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD before = KrnBlockChanges(a), other = KrnBlockChanges(b);
    ASSERT_TRUE(c.change(a));
    EXPECT_EQ(KrnBlockChanges(a) != before, c.moves);
    EXPECT_EQ(KrnBlockChanges(b), other);
    // The same change of the other block leaves this one's count standing.
    before = KrnBlockChanges(a);
    ASSERT_TRUE(c.change(b));
    EXPECT_EQ(KrnBlockChanges(a), before);
    for (DWORD s : seen) {
      if (c.moves) {
        EXPECT_NE(KrnBlockChanges(a), s);
      }
    }
    seen.push_back(KrnBlockChanges(a));
  }
  // Freed, then the handle made anew: neither shows a count the block had.
  DWORD other = KrnBlockChanges(b);
  GlobalFree(a);
  EXPECT_EQ(KrnBlockChanges(b), other);
  for (DWORD s : seen) EXPECT_NE(KrnBlockChanges(a), s);
  seen.push_back(KrnBlockChanges(a));
  HGLOBAL again = 0;
  for (int i = 0; i < 20000 && again != a; i++) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(h, 0);
    if (h == a) again = h;
    else GlobalFree(h);
  }
  ASSERT_EQ(again, a);
  for (DWORD s : seen) EXPECT_NE(KrnBlockChanges(again), s);
  GlobalFree(again);
  GlobalFree(b);
}

TEST(GlobalMemory, FailureHookFailsTheNextAllocations) {
  KrnDefaultHeapSelector();
  KrnFailAllocations(2);
  EXPECT_EQ(GlobalAlloc(GHND, 10), 0);
  EXPECT_EQ(LocalAlloc(LHND, 10), 0);
  HGLOBAL h = GlobalAlloc(GHND, 10);
  EXPECT_NE(h, 0);
  KrnFailAllocations(1);
  EXPECT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), 0);  // growth counts as an allocation
  EXPECT_EQ(GlobalSize(h), 10u);
  EXPECT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), h);
  KrnFailAllocations(0);
  GlobalFree(h);
}

TEST(FarPointers, RoundTripAcrossSegmentBoundaries) {
  const DWORD cb = 200000;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, cb);
  ASSERT_NE(h, 0);
  WORD sel = KrnGlobalSelector(h);
  BYTE* p = (BYTE*)GlobalLock(h);
  struct Case {
    const char* name;
    DWORD off;
  };
  const Case kCases[] = {
      {"start", 0},          {"last of first 64K", 0xFFFF}, {"first of second", 0x10000},
      {"inside third", 0x20005}, {"last byte", cb - 1},     {"end of block", cb},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FARPTR fp = NativeToFar(p + c.off);
    EXPECT_EQ(SELECTOROF(fp), sel + (c.off >> 16) * KRN_AHINCR);
    EXPECT_EQ(OFFSETOF(fp), c.off & 0xFFFF);
    EXPECT_EQ(FarToNative(fp), p + c.off);
    EXPECT_EQ(KrnSelectorToHandle(SELECTOROF(fp)), h);
    EXPECT_EQ(GlobalHandle(SELECTOROF(fp)), MAKELONG(h, sel));
  }
  // Huge-pointer arithmetic carries into the selector.
  EXPECT_EQ(KrnFarAdd(MAKELP(sel, 0xFFFF), 1), MAKELP(sel + KRN_AHINCR, 0));
  EXPECT_EQ(KrnFarAdd(MAKELP(sel + KRN_AHINCR, 2), -3), MAKELP(sel, 0xFFFF));
  // Writing through one view is seen through the other.
  *(BYTE*)FarToNative(MAKELP(sel + 2 * KRN_AHINCR, 7)) = 0x5A;
  EXPECT_EQ(p[0x20007], 0x5A);
  // Past the end, outside every block, and after the block is gone: no address.
  EXPECT_EQ(FarToNative(MAKELP(sel + 3 * KRN_AHINCR, 0xFFFF)), nullptr);
  int local = 0;
  EXPECT_EQ(NativeToFar(&local), 0u);
  GlobalFree(h);
  EXPECT_EQ(FarToNative(MAKELP(sel, 0)), nullptr);
  EXPECT_EQ(KrnSelectorToHandle(sel), 0);
}

TEST(FarPointers, GrowingHugeBlockKeepsEarlierFarPointers) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 70000);   // two selectors
  HGLOBAL hNext = GlobalAlloc(GMEM_MOVEABLE, 16);  // takes the selector after them
  WORD sel = KrnGlobalSelector(h);
  ASSERT_EQ(KrnGlobalSelector(hNext), sel + 2 * KRN_AHINCR);
  FARPTR fp = MAKELP(sel + KRN_AHINCR, 10);
  strcpy((char*)FarToNative(fp), "marker");
  ASSERT_EQ(GlobalReAlloc(h, 300000, GMEM_MOVEABLE), h);
  EXPECT_NE(KrnGlobalSelector(h), sel);            // needed a new range of five
  EXPECT_STREQ((char*)FarToNative(fp), "marker");  // the old far pointer still reaches it
  BYTE* p = (BYTE*)GlobalLock(h);
  EXPECT_EQ(FarToNative(NativeToFar(p + 299999)), p + 299999);
  EXPECT_EQ(KrnSelectorToHandle(sel), h);
  GlobalFree(h);
  EXPECT_EQ(FarToNative(fp), nullptr);
  GlobalFree(hNext);
}

// A local heap in a fresh 4 KB segment, current for the test.
class LocalHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    hSeg = GlobalAlloc(GMEM_MOVEABLE, 4096);
    wSel = KrnGlobalSelector(hSeg);
    ASSERT_TRUE(LocalInit(wSel, 16, 4095));
    wPrev = KrnSetLocalHeap(wSel);
  }
  void TearDown() override {
    KrnSetLocalHeap(wPrev);
    GlobalFree(hSeg);
  }
  BYTE* Base() {
    BYTE* p = (BYTE*)GlobalLock(hSeg);
    GlobalUnlock(hSeg);
    return p;
  }
  HGLOBAL hSeg = 0;
  WORD wSel = 0, wPrev = 0;
};

TEST_F(LocalHeap, AllocLockAndFree) {
  HLOCAL hFixed = LocalAlloc(LPTR, 10);
  HLOCAL hMove = LocalAlloc(LHND, 30);
  ASSERT_NE(hFixed, 0);
  ASSERT_NE(hMove, 0);
  BYTE* pFixed = (BYTE*)LocalLock(hFixed);
  BYTE* pMove = (BYTE*)LocalLock(hMove);
  // The blocks live inside the segment, at the offsets the heap reports.
  EXPECT_EQ(pFixed, Base() + KrnLocalOffset(hFixed));
  EXPECT_EQ(pMove, Base() + KrnLocalOffset(hMove));
  EXPECT_EQ(NativeToFar(pMove), MAKELP(wSel, KrnLocalOffset(hMove)));
  for (int i = 0; i < 30; i++)
    ASSERT_EQ(pMove[i], 0);
  EXPECT_GE(LocalSize(hMove), 30u);
  EXPECT_EQ(LocalHandle(pFixed), hFixed);
  EXPECT_EQ(LocalHandle(pMove), hMove);
  EXPECT_EQ(LocalFlags(hMove), 1u);
  LocalLock(hMove);
  EXPECT_EQ(LocalFlags(hMove), 2u);
  EXPECT_TRUE(LocalUnlock(hMove));
  EXPECT_FALSE(LocalUnlock(hMove));
  EXPECT_EQ(LocalFree(hMove), 0);
  EXPECT_EQ(LocalFlags(hMove), LMEM_INVALID_HANDLE);
  EXPECT_EQ(LocalLock(hMove), nullptr);
  EXPECT_EQ(LocalFree(hFixed), 0);
  EXPECT_EQ(LocalLock(hFixed), nullptr);
  EXPECT_EQ(LocalFree(0x0101), 0x0101);   // not a handle of this heap
}

// A free and an allocation in one call: a block of exactly the needed size, unlocked and of
// the flags asked for, is taken again in place and cleared; otherwise the old handle is freed
// and the new block allocated as usual. A failed allocation frees the old handle all the same.
TEST_F(LocalHeap, ReplaceTakesAnExactBlockAgainElseFreesAndAllocates) {
  struct Case {
    const char* name;
    UINT cbOld, cbNew, fuFlags;
    bool lock, fail;
    int inPlace;   // 1 in place, 0 elsewhere, -1 as a free and an allocation place it
  } cases[] = {
      {"same size", 30, 30, LHND, false, false, 1},
      {"same rounded size", 30, 29, LHND, false, false, 1},
      {"larger", 30, 40, LHND, false, false, 0},
      {"smaller, room left for a block", 30, 20, LHND, false, false, -1},
      {"locked", 30, 30, LHND, true, false, -1},
      {"discardable", 30, 30, LHND | LMEM_DISCARDABLE, false, false, -1},
      {"failure", 30, 30, LHND, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HLOCAL hBefore = LocalAlloc(LHND, 8);
    HLOCAL hOld = LocalAlloc(LHND, c.cbOld);
    HLOCAL hAfter = LocalAlloc(LHND, 8);
    BYTE* p = (BYTE*)LocalLock(hOld);
    memset(p, 0x5A, c.cbOld);
    if (!c.lock)
      LocalUnlock(hOld);
    WORD wOld = KrnLocalOffset(hOld), wNew = 0;
    if (c.fail)
      KrnFailAllocations(1);
    HLOCAL hNew = KrnLocalReplaceIn(wSel, hOld, c.fuFlags, c.cbNew, &wNew);
    KrnFailAllocations(0);
    if (c.fail) {
      EXPECT_EQ(hNew, 0);
      EXPECT_EQ(wNew, 0);
      EXPECT_EQ(LocalFlags(hOld), LMEM_INVALID_HANDLE);
    } else {
      ASSERT_NE(hNew, 0);
      EXPECT_EQ(wNew, KrnLocalOffset(hNew));
      if (c.inPlace >= 0) {
        EXPECT_EQ(wNew == wOld && hNew == hOld, c.inPlace == 1);
      }
      EXPECT_GE(LocalSize(hNew), c.cbNew);
      EXPECT_EQ(LocalFlags(hNew), (c.fuFlags & LMEM_DISCARDABLE) ? (UINT)LMEM_DISCARDABLE : 0u);
      for (UINT i = 0; i < LocalSize(hNew); i++)
        ASSERT_EQ(Base()[wNew + i], 0) << i;
      if (hNew != hOld) {
        EXPECT_EQ(LocalFlags(hOld), LMEM_INVALID_HANDLE);
      }
      LocalFree(hNew);
    }
    LocalFree(hBefore);
    LocalFree(hAfter);
  }
}

// The quick take of a block whose place the caller knows: it takes the block exactly when a
// replace would take it in place, leaving the same bytes, and otherwise changes nothing.
TEST_F(LocalHeap, TakeAgainDoesWhatReplaceDoesInPlaceOrNothing) {
  enum Setup { PLAIN, LOCKED, DISCARDABLE, DISCARDED, FREED, FIXED };
  struct Case {
    const char* name;
    UINT cbOld, cbNew;
    Setup setup;
    int offsetDelta;
    bool failPending, hintsOff;
    bool takes;
  } cases[] = {
      {"same size", 30, 30, PLAIN, 0, false, false, true},
      {"same rounded size", 30, 29, PLAIN, 0, false, false, true},
      {"a discardable block becomes a plain one", 30, 30, DISCARDABLE, 0, false, false, true},
      {"larger", 30, 40, PLAIN, 0, false, false, false},
      {"smaller, room left for a block", 30, 20, PLAIN, 0, false, false, false},
      {"none asked", 30, 0, PLAIN, 0, false, false, false},
      {"locked", 30, 30, LOCKED, 0, false, false, false},
      {"discarded", 30, 30, DISCARDED, 0, false, false, false},
      {"freed", 30, 30, FREED, 0, false, false, false},
      {"fixed", 30, 30, FIXED, 0, false, false, false},
      {"another offset", 30, 30, PLAIN, 4, false, false, false},
      {"a failure pending", 30, 30, PLAIN, 0, true, false, false},
      {"hints off", 30, 30, PLAIN, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HLOCAL hBefore = LocalAlloc(LHND, 8);
    HLOCAL hOld = LocalAlloc(c.setup == FIXED ? LPTR : LHND, c.cbOld);
    HLOCAL hAfter = LocalAlloc(LHND, 8);
    memset(Base() + KrnLocalOffset(hOld), 0x5A, c.cbOld);
    WORD wOld = KrnLocalOffset(hOld);
    if (c.setup == LOCKED)
      LocalLock(hOld);
    if (c.setup == DISCARDABLE) {
      ASSERT_EQ(LocalReAlloc(hOld, 0, LMEM_MODIFY | LMEM_DISCARDABLE), hOld);
    }
    if (c.setup == DISCARDED) {
      ASSERT_EQ(LocalReAlloc(hOld, 0, LMEM_MOVEABLE), hOld);
    }
    if (c.setup == FREED)
      LocalFree(hOld);
    DWORD cbSeg = GlobalSize(hSeg);
    std::vector<BYTE> before(Base(), Base() + cbSeg);
    KrnUseLocalHints(!c.hintsOff);
    KrnFailAllocations(c.failPending ? 1 : 0);
    BOOL took = KrnLocalTakeAgain(Base(), hOld, (WORD)(wOld + c.offsetDelta), c.cbNew);
    if (c.failPending) {
      // The pending failure is left for the allocation that follows.
      HLOCAL h = LocalAlloc(LHND, 8);
      EXPECT_EQ(h, 0);
    }
    KrnFailAllocations(0);
    KrnUseLocalHints(TRUE);
    EXPECT_EQ(took != 0, c.takes);
    std::vector<BYTE> after(Base(), Base() + cbSeg);
    if (!c.takes) {
      EXPECT_TRUE(after == before);
    } else {
      EXPECT_EQ(LocalFlags(hOld), 0u);
      for (UINT i = 0; i < LocalSize(hOld); i++)
        ASSERT_EQ(Base()[wOld + i], 0) << i;
      // The same bytes as a replace leaves from the same heap.
      memcpy(Base(), before.data(), cbSeg);
      WORD wNew = 0;
      EXPECT_EQ(KrnLocalReplaceIn(wSel, hOld, LHND, c.cbNew, &wNew), hOld);
      EXPECT_EQ(wNew, wOld);
      EXPECT_TRUE(std::vector<BYTE>(Base(), Base() + cbSeg) == after);
    }
    if (c.setup == LOCKED)
      LocalUnlock(hOld);
    if (c.setup != FREED)
      LocalFree(hOld);
    LocalFree(hBefore);
    LocalFree(hAfter);
  }
}

TEST_F(LocalHeap, CompactionMovesOnlyUnlockedMoveableBlocks) {
  HLOCAL h[4];
  for (int i = 0; i < 4; i++) {
    h[i] = LocalAlloc(LMEM_MOVEABLE, 200);
    ASSERT_NE(h[i], 0);
    memset(LocalLock(h[i]), 'A' + i, 200);
    LocalUnlock(h[i]);
  }
  BYTE* pLocked = (BYTE*)LocalLock(h[1]);
  WORD offLast = KrnLocalOffset(h[3]);
  LocalFree(h[0]);
  LocalFree(h[2]);
  UINT largest = LocalCompact(0);
  EXPECT_EQ(LocalLock(h[1]), pLocked);            // the locked block stayed
  LocalUnlock(h[1]);
  EXPECT_LT(KrnLocalOffset(h[3]), offLast);       // the last one slid into the gap
  for (int i : {1, 3}) {
    BYTE* p = (BYTE*)LocalLock(h[i]);
    for (int k = 0; k < 200; k++)
      ASSERT_EQ(p[k], 'A' + i) << i << ":" << k;
    LocalUnlock(h[i]);
  }
  KRNHEAPINFO info;
  ASSERT_TRUE(KrnLocalHeapInfo(0, &info));
  EXPECT_EQ(info.cbLargest, largest);
  EXPECT_EQ(info.nHandles, 2u);
  LocalUnlock(h[1]);
}

TEST_F(LocalHeap, ReallocGrowsMovesAndDiscards) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 6);
  strcpy((char*)LocalLock(h), "hello");
  HLOCAL hAfter = LocalAlloc(LMEM_FIXED, 8);      // nothing free right after h
  ASSERT_NE(hAfter, 0);
  EXPECT_EQ(LocalReAlloc(h, 100, 0), 0);          // locked, and growing in place is impossible
  EXPECT_EQ(LocalReAlloc(h, 100, LMEM_MOVEABLE), h);
  EXPECT_STREQ((char*)LocalLock(h), "hello");
  LocalUnlock(h);
  LocalUnlock(h);
  LocalUnlock(h);
  EXPECT_EQ(LocalFlags(h) & LMEM_LOCKCOUNT, 0u);

  // Growing past the segment grows the segment, up to 64 KB.
  EXPECT_EQ(LocalReAlloc(h, 10000, 0), h);
  EXPECT_GT(GlobalSize(hSeg), 10000u);
  EXPECT_STREQ((char*)LocalLock(h), "hello");
  LocalUnlock(h);
  EXPECT_EQ(LocalAlloc(LMEM_FIXED, 70000), 0);
  EXPECT_EQ(LocalReAlloc(h, 0xFFF0, 0), 0);       // cannot fit beside the other blocks
  EXPECT_STREQ((char*)LocalLock(h), "hello");
  LocalUnlock(h);

  // Discarding keeps the handle; reallocating brings back a zeroed block.
  EXPECT_EQ(LocalReAlloc(h, 0, LMEM_MOVEABLE), h);
  EXPECT_EQ(LocalFlags(h) & LMEM_DISCARDED, LMEM_DISCARDED);
  EXPECT_EQ(LocalLock(h), nullptr);
  EXPECT_EQ(LocalSize(h), 0u);
  EXPECT_EQ(LocalReAlloc(h, 20, LMEM_MOVEABLE), h);
  EXPECT_EQ(((BYTE*)LocalLock(h))[0], 0);
  LocalUnlock(h);

  // A fixed block grows in place into the free space after it, else moves only when allowed.
  HLOCAL hFixed = LocalAlloc(LMEM_FIXED, 8);
  strcpy((char*)LocalLock(hFixed), "fixed");
  HLOCAL hWall = LocalAlloc(LMEM_FIXED, 8);
  EXPECT_EQ(LocalReAlloc(hFixed, 64, 0), 0);
  HLOCAL hMoved = LocalReAlloc(hFixed, 64, LMEM_MOVEABLE);
  ASSERT_NE(hMoved, 0);
  EXPECT_STREQ((char*)LocalLock(hMoved), "fixed");
  LocalFree(hWall);
}

// Growing a block when only compaction or growth can make room: the block itself must not be
// slid away by that compaction while its bytes are being moved.
TEST_F(LocalHeap, ReallocThatNeedsCompactionKeepsTheBlockWhole) {
  HLOCAL hHole = LocalAlloc(LMEM_MOVEABLE, 200);
  HLOCAL hGrow = LocalAlloc(LMEM_MOVEABLE, 100);
  memset(LocalLock(hGrow), 0x77, 100);
  LocalUnlock(hGrow);
  HLOCAL hWall = LocalAlloc(LMEM_FIXED, 8);
  KRNHEAPINFO info;
  ASSERT_TRUE(KrnLocalHeapInfo(0, &info));
  HLOCAL hTail = LocalAlloc(LMEM_FIXED, info.cbLargest);   // no free space left but the hole
  ASSERT_NE(hTail, 0);
  LocalFree(hHole);
  ASSERT_EQ(LocalReAlloc(hGrow, 250, 0), hGrow);
  BYTE* p = (BYTE*)LocalLock(hGrow);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(p[i], 0x77) << i;
  LocalUnlock(hGrow);
  ASSERT_TRUE(KrnLocalHeapInfo(0, &info));
  EXPECT_EQ(info.nUsed, 3u);                                // grown block, wall, tail
  EXPECT_EQ(LocalFree(hGrow), 0);
  EXPECT_EQ(LocalFree(hWall), 0);
  EXPECT_EQ(LocalFree(hTail), 0);
  LocalCompact(0);
  ASSERT_TRUE(KrnLocalHeapInfo(0, &info));
  EXPECT_EQ(info.nUsed, 0u);
  EXPECT_EQ(info.cbLargest, info.cbFree);    // all free space is one block again
}

TEST_F(LocalHeap, CompactDiscardsDiscardableBlocksWhenShort) {
  HLOCAL hDisc = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 1000);
  HLOCAL hKeep = LocalAlloc(LMEM_MOVEABLE, 1000);
  EXPECT_EQ(LocalFlags(hDisc), LMEM_DISCARDABLE);
  UINT before = LocalCompact(0);
  EXPECT_EQ(LocalFlags(hDisc) & LMEM_DISCARDED, 0u);
  UINT after = LocalCompact(before + 500);
  EXPECT_EQ(LocalFlags(hDisc) & LMEM_DISCARDED, LMEM_DISCARDED);
  EXPECT_GE(after, before + 500);
  EXPECT_EQ(LocalFlags(hKeep) & LMEM_DISCARDED, 0u);
  // A discardable block that a lock held through one such compaction goes with the next.
  HLOCAL hHeld = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 1000);
  ASSERT_NE(LocalLock(hHeld), nullptr);
  LocalCompact(0xFFFF);
  EXPECT_EQ(LocalFlags(hHeld) & LMEM_DISCARDED, 0u);
  LocalUnlock(hHeld);
  LocalCompact(0xFFFF);
  EXPECT_EQ(LocalFlags(hHeld) & LMEM_DISCARDED, LMEM_DISCARDED);
}

// A discarded block's offset is gone: the move count must say so even when nothing slides.
TEST_F(LocalHeap, DiscardingMovesTheCountOn) {
  HLOCAL hKeep = LocalAlloc(LMEM_MOVEABLE, 100);
  HLOCAL hByCompact = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 1000);
  HLOCAL hByRealloc = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 100);
  struct Case {
    const char* name;
    HLOCAL h;
    void (*discard)(HLOCAL);
  };
  const Case kCases[] = {
      {"reallocated to nothing", hByRealloc, [](HLOCAL h) { LocalReAlloc(h, 0, LMEM_MOVEABLE); }},
      {"discarded by a compaction that is short", hByCompact, [](HLOCAL) { LocalCompact(0xFFFF); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(KrnLocalOffset(c.h), 0);
    DWORD moves = KrnLocalMoves(wSel);
    c.discard(c.h);
    EXPECT_EQ(KrnLocalOffset(c.h), 0);
    EXPECT_NE(KrnLocalMoves(wSel), moves);
  }
  EXPECT_NE(KrnLocalOffset(hKeep), 0);
}

TEST_F(LocalHeap, ImageCopiedToAnotherBlockKeepsWorking) {
  HLOCAL hA = LocalAlloc(LMEM_MOVEABLE, 20);
  HLOCAL hB = LocalAlloc(LMEM_FIXED, 20);
  HLOCAL hGone = LocalAlloc(LMEM_MOVEABLE, 20);
  strcpy((char*)LocalLock(hA), "moveable");
  LocalUnlock(hA);
  strcpy((char*)LocalLock(hB), "fixed");
  LocalFree(hGone);

  // Save the segment's bytes, then load them into a block elsewhere, as a file load does.
  DWORD cb = GlobalSize(hSeg);
  std::vector<BYTE> image(Base(), Base() + cb);
  HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE, cb);
  memcpy(GlobalLock(hCopy), image.data(), cb);
  GlobalUnlock(hCopy);
  {
    KrnLocalHeapScope scope(KrnGlobalSelector(hCopy));
    EXPECT_EQ(KrnGetLocalHeap(), KrnGlobalSelector(hCopy));
    EXPECT_STREQ((char*)LocalLock(hA), "moveable");
    LocalUnlock(hA);
    EXPECT_STREQ((char*)LocalLock(hB), "fixed");
    EXPECT_EQ(LocalLock(hGone), nullptr);
    HLOCAL hNew = LocalAlloc(LMEM_MOVEABLE, 3000);   // grows the copy's segment
    ASSERT_NE(hNew, 0);
    EXPECT_EQ(LocalReAlloc(hA, 500, 0), hA);
    EXPECT_STREQ((char*)LocalLock(hA), "moveable");
    LocalUnlock(hA);
    EXPECT_EQ(LocalFree(hB), 0);
  }
  EXPECT_EQ(KrnGetLocalHeap(), wSel);
  // The original heap did not change with the copy.
  EXPECT_STREQ((char*)LocalLock(hB), "fixed");
  EXPECT_LT(LocalSize(hA), 500u);
  GlobalFree(hCopy);
}

TEST_F(LocalHeap, MalformedImagesFailWithoutReadingOutside) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 40);
  WORD off = KrnLocalOffset(h);
  BYTE* base = Base();
  DWORD cb = GlobalSize(hSeg);
  struct Case {
    const char* name;
    size_t at;
    WORD value;
    bool headerBroken;   // the heap is refused as a whole
  };
  const Case kCases[] = {
      {"header offset past the end", 6, 0xFFF0, true},
      {"bad magic", GetWord(base, 6), 0x1234, true},
      {"arena past the segment", (size_t)GetWord(base, 6) + 6, 0xFFFC, true},
      {"block size of zero", (size_t)off - 4, 0, false},
      {"block size past the arena", (size_t)off - 4, 0xFFF0, false},
      {"handle entry pointing outside", h, 0xFFFE, false},
  };
  std::vector<BYTE> good(base, base + cb);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    memcpy(base, good.data(), cb);
    SetWord(base, c.at, c.value);
    BYTE* p = (BYTE*)LocalLock(h);
    EXPECT_TRUE(p == nullptr || (p >= base && p + LocalSize(h) <= base + cb));
    HLOCAL hNew = LocalAlloc(LMEM_FIXED, 16);
    if (c.headerBroken) {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(hNew, 0);
    }
    BYTE* q = (BYTE*)LocalLock(hNew);
    EXPECT_TRUE(q == nullptr || (q >= base && q + 16 <= base + GlobalSize(hSeg)));
    LocalCompact(0xFFFF);
    KRNHEAPINFO info;
    KrnLocalHeapInfo(0, &info);
    base = Base();
    cb = std::min<DWORD>(cb, GlobalSize(hSeg));
  }
}

// A damaged handle entry that names a block header inside another block's data: the block is
// not one of the heap's, so growing it is refused and the real block keeps its bytes.
TEST_F(LocalHeap, ReallocOfABlockInsideAnotherIsRefused) {
  HLOCAL big = LocalAlloc(LMEM_MOVEABLE, 200);
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 8);
  BYTE* base = Base();
  WORD data = KrnLocalOffset(big);
  memset(base + data, 0x11, 200);
  // A forged block of 64 bytes at data + 32, owned by h's entry, which now points at it.
  SetWord(base, data + 32, 64);
  SetWord(base, data + 34, (WORD)h);
  SetWord(base, h, (WORD)(data + 36));
  EXPECT_EQ(LocalReAlloc(h, 600, LMEM_MOVEABLE), 0);
  base = Base();
  data = KrnLocalOffset(big);
  for (int i = 0; i < 200; i++) {
    if (i >= 32 && i < 36) continue;   // the forged header
    ASSERT_EQ(base[data + i], 0x11) << i;
  }
}

// Random allocations, reallocations, frees, locks and compactions against a record of what each
// block must hold: contents survive every move, locked blocks never move, and the heap's own
// accounting stays consistent. A data offset found for a handle (even one freed and taken again)
// stays true while the heap's move count and the memory generation stand.
TEST_F(LocalHeap, RandomOperationsKeepContents) {
  struct Seen {
    WORD off;
    DWORD moves;
    DWORD generation;
  };
  std::map<HLOCAL, Seen> seen;   // kept after a handle is freed
  auto checkSeen = [&](HLOCAL h) {
    if ((h & 3) != 2)
      return;
    WORD off = KrnLocalOffset(h);
    auto it = seen.find(h);
    if (it != seen.end() && it->second.moves == KrnLocalMoves(wSel) &&
        it->second.generation == KrnMemoryGeneration()) {
      ASSERT_EQ(off, it->second.off) << h;
    }
    seen[h] = Seen{off, KrnLocalMoves(wSel), KrnMemoryGeneration()};
  };
  struct Live {
    HLOCAL h;
    std::vector<BYTE> bytes;
    BYTE* pLocked;
  };
  std::vector<Live> live;
  uint32_t seed = 12345;
  auto rnd = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto check = [&](const Live& l) {
    BYTE* p = (BYTE*)LocalLock(l.h);
    ASSERT_NE(p, nullptr);
    if (l.pLocked) {
      ASSERT_EQ(p, l.pLocked);
    }
    ASSERT_GE(LocalSize(l.h), l.bytes.size());
    ASSERT_EQ(memcmp(p, l.bytes.data(), l.bytes.size()), 0);
    LocalUnlock(l.h);
  };
  for (int step = 0; step < 4000; step++) {
    SCOPED_TRACE(step);
    uint32_t op = rnd(10);
    if (op < 4 || live.empty()) {
      UINT cb = 1 + rnd(rnd(8) == 0 ? 3000 : 120);
      bool fMove = rnd(4) != 0;
      HLOCAL h = LocalAlloc(fMove ? LMEM_MOVEABLE : LMEM_FIXED, cb);
      if (!h)
        continue;   // the heap is full: a clean refusal
      Live l{h, std::vector<BYTE>(cb), nullptr};
      BYTE* p = (BYTE*)LocalLock(h);
      for (UINT i = 0; i < cb; i++)
        p[i] = l.bytes[i] = (BYTE)rnd(256);
      LocalUnlock(h);
      live.push_back(l);
    } else {
      size_t i = rnd((uint32_t)live.size());
      Live& l = live[i];
      if (op < 6) {
        if (l.pLocked)
          LocalUnlock(l.h);
        ASSERT_EQ(LocalFree(l.h), 0);
        live.erase(live.begin() + (long)i);
      } else if (op < 8) {
        UINT cb = 1 + rnd(400);
        HLOCAL h = LocalReAlloc(l.h, cb, LMEM_MOVEABLE);
        if (h) {
          l.h = h;
          size_t keep = std::min<size_t>(cb, l.bytes.size());
          l.bytes.resize(keep);
          if (l.pLocked) {   // a locked block may move only here, where it was allowed to
            l.pLocked = (BYTE*)LocalLock(h);
            LocalUnlock(h);
          }
        }
      } else if (op < 9 && (l.h & 3) == 2) {
        // a moveable block: take or drop a lock held across the following steps
        if (l.pLocked) {
          LocalUnlock(l.h);
          l.pLocked = nullptr;
        } else {
          l.pLocked = (BYTE*)LocalLock(l.h);
        }
      } else {
        LocalCompact(rnd(2) ? 0 : 0xFFFF);
      }
    }
    for (const Live& l : live)
      checkSeen(l.h);
    if (step % 50 == 0)
      for (const Live& l : live)
        check(l);
    if (HasFatalFailure())
      return;
  }
  for (const Live& l : live)
    check(l);
  KRNHEAPINFO info;
  ASSERT_TRUE(KrnLocalHeapInfo(0, &info));
  EXPECT_EQ(info.nUsed, live.size());
}

// The same random operations on two heaps, one searched from its kept hints and one walked
// from the start every time: every handle, every data offset and the whole segment must come out
// the same after each step. Many small moveable blocks keep several handle tables and holes of
// every size in play; growth, compaction and discarding run now and then.
TEST(LocalHeapHints, SearchesFromHintsMatchWalksFromTheStart) {
  struct Side {
    HGLOBAL hSeg;
    WORD wSel;
    std::vector<HLOCAL> live;
  };
  Side sides[2];
  for (Side& side : sides) {
    side.hSeg = GlobalAlloc(GMEM_MOVEABLE, 512);
    side.wSel = KrnGlobalSelector(side.hSeg);
    ASSERT_TRUE(LocalInit(side.wSel, 16, 511));
  }
  uint32_t seed = 777;
  auto rnd = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto image = [](const Side& side) {
    const BYTE* p = (const BYTE*)GlobalLock(side.hSeg);
    std::vector<BYTE> bytes(p, p + GlobalSize(side.hSeg));
    GlobalUnlock(side.hSeg);
    return bytes;
  };
  for (int step = 0; step < 6000; step++) {
    SCOPED_TRACE(step);
    uint32_t op = rnd(20), pick = rnd(1 << 20);
    UINT cb = rnd(10) == 0 ? 1 + rnd(900) : 1 + rnd(40);
    UINT flags = rnd(3) == 0 ? LMEM_FIXED : rnd(4) == 0 ? LMEM_MOVEABLE | LMEM_DISCARDABLE : LMEM_MOVEABLE;
    if (op < 2 && rnd(3) == 0)
      cb = 0;   // a discarded handle
    DWORD result[2] = {};
    for (int n = 0; n < 2; n++) {
      Side& side = sides[n];
      KrnUseLocalHints(n == 0);
      KrnLocalHeapScope scope(side.wSel);
      if (op < 9 || side.live.empty()) {
        HLOCAL h = LocalAlloc(flags, cb);
        if (h)
          side.live.push_back(h);
        result[n] = h;
      } else {
        size_t i = pick % side.live.size();
        HLOCAL& h = side.live[i];
        if (op < 16) {
          result[n] = LocalFree(h);
          side.live.erase(side.live.begin() + (long)i);
        } else if (op == 17 && (h & 3) == 2 && pick % 4 == 0) {
          // made discardable or not, in place
          result[n] = LocalReAlloc(h, 0, LMEM_MODIFY | (pick % 8 ? 0 : LMEM_DISCARDABLE));
        } else if (op < 18) {
          HLOCAL r = LocalReAlloc(h, op == 16 && (h & 3) == 2 ? 0 : cb, LMEM_MOVEABLE);
          if (r)
            h = r;
          result[n] = r;
        } else if (op < 19) {
          // locks pile up and are given back, so that discardable blocks are held and let go
          result[n] = pick % 3 ? (DWORD)(LocalLock(h) != nullptr) : (DWORD)LocalUnlock(h);
        } else {
          result[n] = LocalCompact(pick % 2 ? 0 : 0xFFFF);
        }
      }
    }
    KrnUseLocalHints(TRUE);
    ASSERT_EQ(result[0], result[1]);
    ASSERT_EQ(sides[0].live, sides[1].live);
    for (size_t i = 0; i < sides[0].live.size(); i++) {
      KrnLocalHeapScope a(sides[0].wSel);
      WORD offA = KrnLocalOffset(sides[0].live[i]);
      KrnLocalHeapScope b(sides[1].wSel);
      ASSERT_EQ(offA, KrnLocalOffset(sides[1].live[i])) << sides[0].live[i];
    }
    ASSERT_EQ(image(sides[0]), image(sides[1]));
  }
  EXPECT_GT(GlobalSize(sides[0].hSeg), 8000u);   // the heaps grew on the way
  for (Side& side : sides)
    GlobalFree(side.hSeg);
}

TEST(LocalHeapSelection, DefaultHeapAndSwitching) {
  EXPECT_EQ(KrnGetLocalHeap(), 0);
  HLOCAL hDefault = LocalAlloc(LPTR, 8);
  ASSERT_NE(hDefault, 0);
  WORD wDefault = KrnDefaultHeapSelector();
  EXPECT_NE(wDefault, 0);
  HGLOBAL hSeg = GlobalAlloc(GMEM_MOVEABLE, 1024);
  WORD wSel = KrnGlobalSelector(hSeg);
  EXPECT_FALSE(LocalInit(wSel, 16, 20));           // too small for a heap
  ASSERT_TRUE(LocalInit(wSel, 0, 1023));
  EXPECT_EQ(KrnSetLocalHeap(wSel), 0);
  HLOCAL hSub = LocalAlloc(LPTR, 8);
  EXPECT_EQ(NativeToFar(LocalLock(hSub)) >> 16, wSel);
  EXPECT_EQ(KrnSetLocalHeap(0), wSel);
  EXPECT_EQ(NativeToFar(LocalLock(hDefault)) >> 16, wDefault);
  EXPECT_FALSE(LocalInit(0x1234, 16, 1000));       // not a segment
  GlobalFree(hSeg);
}

}  // namespace
