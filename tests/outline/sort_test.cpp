// Sorting and pair tables: UtilQuickSort against the standard sort, ordered input left alone,
// and UtilPairLookup by binary search and by scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "outline/sort.h"

namespace {

// tag records the position before sorting and is not compared, so it shows whether an element was
// moved.
struct Rec {
  int key;
  int tag;
};
// The subtraction cannot overflow, as the keys used here lie between 0 and 499.
int CompareRec(const void* a, const void* b) {
  return ((const Rec*)a)->key - ((const Rec*)b)->key;
}

TEST(UtilQuickSort, SortsLikeTheStandardSort) {
  std::mt19937 rng(12345);
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one", {5}},
      {"two reversed", {2, 1}},
      {"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"many equal", {3, 1, 3, 3, 2, 3, 1, 3, 3}},
      {"pivot is the largest", {100, 1, 2, 3, 4}},
      {"pivot is the smallest", {0, 9, 3, 7, 1}},
  };
  Case random{"random", {}};
  // 2000 keys out of 500 possible values guarantee many equal ones. The fixed seed of the
  // generator makes the list the same in every run.
  for (int i = 0; i < 2000; i++) random.keys.push_back((int)(rng() % 500));
  cases.push_back(random);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rec> v;
    for (size_t i = 0; i < c.keys.size(); i++) v.push_back({c.keys[i], (int)i});
    UtilQuickSort(v.data(), (UINT)v.size(), sizeof(Rec), CompareRec);
    std::vector<int> want = c.keys;
    std::sort(want.begin(), want.end());
    ASSERT_EQ(v.size(), want.size());
    // Only the keys are compared, because the order among equal keys is not fixed: in the case
    // with many equal keys their tags may come out in any order.
    for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(v[i].key, want[i]) << i;
  }
}

TEST(UtilQuickSort, OrderedInputIsNotTouched) {
  // The runs of equal keys are the point: an exchange within 2, 2, 2 would leave the keys sorted
  // but change the tags.
  std::vector<Rec> v = {{1, 0}, {2, 1}, {2, 2}, {2, 3}, {5, 4}, {5, 5}};
  UtilQuickSort(v.data(), (UINT)v.size(), sizeof(Rec), CompareRec);
  for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(v[i].tag, (int)i);
}

TEST(UtilPairLookup, FindsTheValueOfAKey) {
  BYTE table[4 * 5];
  // Ascending as unsigned words, which the binary search relies on. Read as signed, 0x8000 and
  // above would be negative and the order broken.
  const WORD keys[5] = {0x10, 0x20, 0x8000, 0x9000, 0xFFFE};
  for (int i = 0; i < 5; i++) {
    SetWord(table, i * 4, keys[i]);
    // The values start at 100, so none of them can be confused with the 0 returned for a missing
    // key.
    SetWord(table, i * 4 + 2, (WORD)(i + 100));
  }
  for (BOOL sorted : {TRUE, FALSE}) {
    SCOPED_TRACE(sorted ? "binary search" : "scan");
    for (int i = 0; i < 5; i++) EXPECT_EQ(UtilPairLookup(table, 5, keys[i], sorted), i + 100);
    // The missing keys fall between two entries, above the last one, and into a table with a count
    // of 0.
    EXPECT_EQ(UtilPairLookup(table, 5, 0x15, sorted), 0);
    EXPECT_EQ(UtilPairLookup(table, 5, 0xFFFF, sorted), 0);
    EXPECT_EQ(UtilPairLookup(table, 0, 0x10, sorted), 0);
  }
  // Entries sort by their first word, unsigned.
  BYTE pairs[8];
  SetWord(pairs, 0, 0x8000);
  SetWord(pairs, 4, 0x0001);
  UtilQuickSort(pairs, 2, 4, IhpCompareBlockUnits);
  // A signed comparison would take 0x8000 for -32768 and leave it in front.
  EXPECT_EQ(GetWord(pairs, 0), 0x0001);
}

}  // namespace
