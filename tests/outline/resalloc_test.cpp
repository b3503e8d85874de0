// Resource block sub-allocator: the saved layout after initialisation, handle slots that grow
// the info block while keeping every handle and its bytes, splitting rules, growth to 64 KB,
// compaction that shrinks the segment, and damaged images that must fail instead of reaching
// outside the segment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "outline/resalloc.h"

namespace {

struct Segment {
  HGLOBAL h = 0;
  WORD sel = 0;
  explicit Segment(DWORD size) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    GlobalLock(h);
    sel = KrnGlobalSelector(h);
  }
  ~Segment() {
    GlobalUnlock(h);
    GlobalFree(h);
  }
  BYTE* p() const { return (BYTE*)FarToNative(MAKELP(sel, 0)); }
  DWORD size() const { return GlobalSize(h); }
};

void Fill(WORD sel, WORD handle, BYTE v) {
  DWORD n = 0;
  BYTE* p = ResBlockPtr(sel, handle, &n);
  ASSERT_NE(p, nullptr);
  memset(p, v, n);
}

bool Holds(WORD sel, WORD handle, BYTE v, DWORD atLeast) {
  DWORD n = 0;
  BYTE* p = ResBlockPtr(sel, handle, &n);
  if (!p || n < atLeast) return false;
  for (DWORD i = 0; i < atLeast; i++)
    if (p[i] != v) return false;
  return true;
}

TEST(ResBlock, InitLaysOutInfoFreeBlockAndEndMarker) {
  struct Case { const char* name; WORD reserve; WORD at; };
  const Case kCases[] = {{"reserve 40", 40, 40}, {"reserve 102", 102, 102}, {"below 16", 8, 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Segment s(296);
    ASSERT_TRUE(ResBlockInit(s.sel, c.reserve));
    BYTE* p = s.p();
    EXPECT_EQ(GetWord(p, 0), 0);
    EXPECT_EQ(GetWord(p, 4), c.at);
    EXPECT_EQ(GetWord(p, 6), 1);
    EXPECT_EQ(GetWord(p, c.at), 12);                     // info block
    EXPECT_EQ(GetWord(p, c.at + 4), 1);                  // one slot
    EXPECT_EQ(GetWord(p, c.at + 6), c.at + 10);          // which is free
    EXPECT_EQ(GetWord(p, c.at + 12), 296 - c.at - 16);   // the free block
    EXPECT_EQ(GetWord(p, c.at + 14) & 1, 1);
    EXPECT_EQ(GetWord(p, 292), 0);                       // end marker
    EXPECT_TRUE(ResBlockCheck(s.sel));
  }
  EXPECT_FALSE(ResBlockInit(0, 40));
}

TEST(ResBlock, SecondAllocationGrowsSlotsAndKeepsHandles) {
  Segment s(296);
  ASSERT_TRUE(ResBlockInit(s.sel, 40));
  WORD a = ResBlockAlloc(s.sel, 30);
  ASSERT_EQ(a, 50);   // the initial slot
  Fill(s.sel, a, 0xA1);
  WORD b = ResBlockAlloc(s.sel, 10);
  ASSERT_NE(b, 0);
  EXPECT_EQ(GetWord(s.p(), 40), 12 + 16);        // info block grew by 16 bytes
  EXPECT_EQ(GetWord(s.p(), 44), 9);              // 8 more slots
  EXPECT_EQ(b, 40 + 10 + 2 * 8);                 // the highest new slot is handed out first
  EXPECT_TRUE(Holds(s.sel, a, 0xA1, 30));        // a moved up with its bytes
  EXPECT_TRUE(Holds(s.sel, b, 0, 10));           // new bytes are zeroed
  EXPECT_TRUE(ResBlockCheck(s.sel));
}

TEST(ResBlock, SizesAndSplitting) {
  Segment s(296);
  ASSERT_TRUE(ResBlockInit(s.sel, 40));
  WORD zero = ResBlockAlloc(s.sel, 0);
  ASSERT_NE(zero, 0);
  EXPECT_EQ(GetWord(s.p(), GetWord(s.p(), zero) - 4), 4);   // header only
  EXPECT_EQ(ResBlockAlloc(s.sel, 65516), 0);
  EXPECT_EQ(ResBlockAlloc(s.sel, 70000), 0);

  // A free block 2 bytes larger than the request is handed out whole.
  WORD a = ResBlockAlloc(s.sel, 20);   // 24-byte block
  WORD guard = ResBlockAlloc(s.sel, 4);
  ASSERT_TRUE(a && guard);
  DWORD blockA = GetWord(s.p(), a) - 4;
  ASSERT_TRUE(ResBlockFree(MAKELP(s.sel, a)));
  WORD c = ResBlockAlloc(s.sel, 18);   // wants 22 of the 24
  ASSERT_EQ(GetWord(s.p(), c) - 4u, blockA);
  EXPECT_EQ(GetWord(s.p(), blockA), 24);
  EXPECT_TRUE(ResBlockFree(MAKELP(s.sel, 0)));
  EXPECT_FALSE(ResBlockFree(MAKELP(0, c)));
  EXPECT_TRUE(ResBlockCheck(s.sel));
}

TEST(ResBlock, GrowsToSixtyFourKilobytesAndCompacts) {
  Segment s(296);
  ASSERT_TRUE(ResBlockInit(s.sel, 40));
  std::vector<WORD> handles;
  for (int i = 0; i < 2000; i++) {
    WORD h = ResBlockAlloc(s.sel, 100 + i % 50);
    if (!h) break;
    Fill(s.sel, h, (BYTE)i);
    handles.push_back(h);
  }
  ASSERT_GT(handles.size(), 300u);
  ASSERT_LT(handles.size(), 2000u);   // stopped at 64 KB
  EXPECT_LE(s.size(), 65536u);
  for (size_t i = 0; i < handles.size(); i++) ASSERT_TRUE(Holds(s.sel, handles[i], (BYTE)i, 100));
  // Freeing every other block leaves room that compaction gathers at the end.
  for (size_t i = 0; i < handles.size(); i += 2) ASSERT_TRUE(ResBlockFree(MAKELP(s.sel, handles[i])));
  WORD big = ResBlockAlloc(s.sel, 20000);   // fits only after compaction at 64 KB
  ASSERT_NE(big, 0);
  for (size_t i = 1; i < handles.size(); i += 2) ASSERT_TRUE(Holds(s.sel, handles[i], (BYTE)i, 100));
  ASSERT_TRUE(ResBlockFree(MAKELP(s.sel, big)));
  ASSERT_TRUE(ResBlockCompact(s.sel));
  // After compaction the segment ends 4 bytes after the last used block.
  BYTE* p = s.p();
  DWORD off = GetWord(p, 4), last = 0;
  while (GetWord(p, off)) {
    EXPECT_EQ(GetWord(p, off + 2) & 1, 0) << "no free block is left";
    last = off + GetWord(p, off);
    off = last;
  }
  EXPECT_EQ(s.size(), last + 4);
  for (size_t i = 1; i < handles.size(); i += 2) ASSERT_TRUE(Holds(s.sel, handles[i], (BYTE)i, 100));
  DWORD before = s.size();
  ASSERT_NE(ResBlockAlloc(s.sel, 500), 0);   // grows again
  EXPECT_GT(s.size(), before);
  EXPECT_TRUE(ResBlockCheck(s.sel));
}

TEST(ResBlock, DamagedImagesFailInsideTheSegment) {
  struct Case { const char* name; WORD off; WORD value; };
  // Offsets into a segment of 296 bytes with reserve 40, one used block at 52.
  const Case kCases[] = {
      {"info offset past the end", 4, 0xFFF0},
      {"odd block size", 52, 31},
      {"block runs past the end", 52, 0x4000},
      {"slot count beyond the info block", 44, 500},
      {"free-slot list loops", 46, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Segment s(296);
    ASSERT_TRUE(ResBlockInit(s.sel, 40));
    WORD h = ResBlockAlloc(s.sel, 20);
    ASSERT_EQ(h, 50);
    SetWord(s.p(), 50, c.name[0] == 'f' ? 50 : GetWord(s.p(), 50));   // slot 50 points at itself
    SetWord(s.p(), c.off, c.value);
    EXPECT_FALSE(ResBlockCheck(s.sel));
    for (int i = 0; i < 20; i++) ResBlockAlloc(s.sel, 40);   // must not crash
    ResBlockCompact(s.sel);
    EXPECT_LE(s.size(), 65536u);
  }
}

}  // namespace
