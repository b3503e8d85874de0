// Moving a subtree into an item heap of its own: the bytes a subtree takes, the copy that keeps
// values, order and navigation, the clone that takes its place, the originals freed, own heaps
// below the subtree rehung, the refusals, and deletion of the moved subtree afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/heap.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "shell/lowmem.h"

namespace {

void IgnoreBox(HWND, WORD) {}

std::string Value(HITEM item) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return t ? std::string(t, len) : std::string();
}

LONG ItemCount() { return (LONG)GetDword(DocCurRecord(), drItemCount); }
WORD HeapItems(WORD heap) { return GetWord(DocSegLockPtr(heap), ohItemCount); }

// The subtree below item in pre-order as "depth:type:value", reached by the normal navigation.
void Collect(HITEM item, int depth, std::vector<std::string>& out) {
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) {
    EXPECT_NE(OutlItemType(c), 0) << "a clone was seen";
    EXPECT_EQ(OutlGetParent(c), item);
    out.push_back(std::to_string(depth) + ":" + std::to_string(OutlItemType(c)) + ":" + Value(c));
    Collect(c, depth + 1, out);
  }
}

class TreeMove : public ::testing::Test {
 protected:
  void SetUp() override {
    prevBox = MemSetErrorBoxHandler(IgnoreBox);
    ASSERT_TRUE(ItypLoad());
    outline = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline, 0);
    app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    ASSERT_NE(app, 0u);
    before = Remark(app, "before");
    note = Remark(app, "note");
    after = Remark(app, "after");
    ASSERT_TRUE(before && note && after);
  }
  void TearDown() override {
    DocFree(outline);
    MemSetErrorBoxHandler(prevBox);
  }
  HITEM Remark(HITEM parent, const char* text, BOOL ownHeap = FALSE) {
    HITEM r = OutlInsertItem(parent, OutlGetLastChildRaw(parent), ITYP_Remark, nullptr, FALSE, TRUE, ownHeap);
    if (r && *text) {
      EXPECT_TRUE(AttrSetValueText(r, ATTR_OWN, text, 0, FALSE));
    }
    return r;
  }
  HOUTLINE outline = 0;
  HITEM app = 0, before = 0, note = 0, after = 0;
  MemErrorBoxFn prevBox = nullptr;
};

TEST_F(TreeMove, SubtreeBytesCountRecordsAndValues) {
  DWORD empty = OutlSubtreeBytes(Remark(note, ""));
  EXPECT_EQ(empty, 19u + OutlItemDataLength(IhpHandleToPtr(OutlGetLastChildRaw(note))));
  HITEM a = Remark(note, std::string(100, 'a').c_str());
  DWORD aBytes = OutlSubtreeBytes(a);
  EXPECT_GE(aBytes, 19u + 100u);
  EXPECT_EQ(OutlSubtreeBytes(note), 19u + OutlItemDataLength(IhpHandleToPtr(note)) + empty + aBytes);
  // A subtree that lives in a heap of its own costs its parent only the clone record.
  HITEM own = Remark(note, std::string(500, 'o').c_str(), TRUE);
  ASSERT_TRUE(OutlIsHeapRoot(own));
  EXPECT_EQ(OutlSubtreeBytes(note), 19u + OutlItemDataLength(IhpHandleToPtr(note)) + empty + aBytes + 19u);
  EXPECT_EQ(OutlSubtreeBytes(0), 0u);
}

TEST_F(TreeMove, MovedSubtreeKeepsItsPlaceValuesAndOrder) {
  for (int i = 0; i < 5; i++) {
    HITEM c = Remark(note, ("line " + std::to_string(i) + std::string(40, 'x')).c_str());
    Remark(c, i == 2 ? "" : "deeper");
  }
  std::vector<std::string> expected;
  Collect(note, 0, expected);
  WORD parentHeap = HIWORD(note);
  WORD parentItems = HeapItems(parentHeap);
  LONG items = ItemCount();

  HITEM moved = OutlMoveToOwnHeap(note);
  ASSERT_NE(moved, 0u);
  EXPECT_TRUE(OutlIsHeapRoot(moved));
  EXPECT_NE(HIWORD(moved), parentHeap);
  EXPECT_EQ(Value(moved), "note");
  std::vector<std::string> got;
  Collect(moved, 0, got);
  EXPECT_EQ(got, expected);
  // The clone stands where the item stood.
  EXPECT_EQ(OutlGetParent(moved), app);
  EXPECT_EQ(OutlGetPrevSiblingRaw(moved), before);
  EXPECT_EQ(OutlGetNextSiblingRaw(moved), after);
  EXPECT_EQ(OutlGetNextSiblingRaw(before), moved);
  EXPECT_EQ(OutlGetPrevSiblingRaw(after), moved);
  EXPECT_EQ(HIWORD(OutlResolvePtr(moved)), parentHeap);
  // The originals are gone from the parent's heap; one clone record is left in their stead.
  EXPECT_EQ(HeapItems(parentHeap), parentItems - expected.size());
  EXPECT_EQ(ItemCount(), items + 1);
  std::vector<std::string> all;
  Collect(app, 0, all);

  // Deleting the moved item frees its heap and its clone.
  ASSERT_TRUE(OutlDeleteItem(moved));
  EXPECT_EQ(OutlGetNextSiblingRaw(before), after);
  EXPECT_EQ(HeapItems(parentHeap), parentItems - expected.size() - 1);
  EXPECT_EQ(ItemCount(), items - 1 - (LONG)expected.size());
}

TEST_F(TreeMove, OwnHeapsBelowTheSubtreeHangThroughTheCopiedClone) {
  Remark(note, "first");
  HITEM inner = Remark(note, "inner", TRUE);
  ASSERT_TRUE(OutlIsHeapRoot(inner));
  Remark(inner, "below inner");
  Remark(note, "last");
  HITEM moved = OutlMoveToOwnHeap(note);
  ASSERT_NE(moved, 0u);
  EXPECT_EQ(OutlGetParent(inner), moved);
  EXPECT_EQ(HIWORD(OutlResolvePtr(inner)), HIWORD(moved));
  EXPECT_EQ(Value(OutlGetPrevSiblingRaw(inner)), "first");
  EXPECT_EQ(Value(OutlGetNextSiblingRaw(inner)), "last");
  EXPECT_EQ(Value(OutlGetFirstChildRaw(inner)), "below inner");
  // Deleting the whole subtree takes the inner heap with it.
  ASSERT_TRUE(OutlDeleteItem(moved));
  EXPECT_EQ(OutlGetNextSiblingRaw(before), after);
}

TEST_F(TreeMove, Refusals) {
  HITEM own = Remark(app, "own", TRUE);
  struct Case {
    const char* name;
    HITEM item;
  };
  const Case kCases[] = {
      {"no item", 0},
      {"document root", OutlDocRoot()},
      {"already a heap root", own},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LONG items = ItemCount();
    EXPECT_EQ(OutlMoveToOwnHeap(c.item), 0u);
    EXPECT_EQ(ItemCount(), items);
  }
  EXPECT_EQ(OutlGetNextSiblingRaw(after), own);
}

}  // namespace
