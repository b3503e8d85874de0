// Allocation failures inside the formula library, driven through the kernel's failure hook
// against the static build of the library: a failed addition leaves no empty element, a
// formula that cannot be appended reports 121 and leaves nothing behind, and a context whose
// heap cannot be made is not created.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/kernel/kernel.h"
#include "xel/xel20.h"

namespace {

int Count(HEC hec, int kind) {
  static int n;
  n = 0;
  XELENUMEXPITEMS(hec, kind, [](HEC, const char*, uint16_t, uint16_t) { return ++n; }, 0, 0);
  return n;
}

XELITEM Input(const char* name) {
  XELITEM it;
  memset(&it, 0, sizeof it);
  it.kind = XEL_KIND_INPUT;
  snprintf(it.name, sizeof it.name, "%s", name);
  it.value = 1;
  return it;
}

TEST(LowMemory, FailedAdditionsLeaveNothingBehind) {
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  ASSERT_NE(hec, 0);
  XELITEM a = Input("A");
  KrnFailAllocations(1);
  EXPECT_EQ(XELADDEXPRESSIONITEM(hec, &a), 0);   // the first element's array
  KrnFailAllocations(0);
  EXPECT_EQ(Count(hec, XEL_KIND_INPUT), 0);
  ASSERT_EQ(XELADDEXPRESSIONITEM(hec, &a), 1);
  // growing the array fails whenever it cannot grow in place: every failed addition leaves
  // the count as it was
  int added = 1, failed = 0;
  for (int i = 0; i < 64; i++) {
    char name[16];
    snprintf(name, sizeof name, "B%d", i);
    XELITEM b = Input(name);
    KrnFailAllocations(1);
    int ok = XELADDEXPRESSIONITEM(hec, &b);
    KrnFailAllocations(0);
    ok ? added++ : failed++;
    ASSERT_EQ(Count(hec, XEL_KIND_INPUT), added);
  }
  EXPECT_GT(failed, 0);
  XELERRORINFO e{0, 0, 0};
  int16_t type;
  KrnFailAllocations(1);
  EXPECT_EQ(XELPARSESTRING(hec, "1 + 2", "F", &e, &type), 0);
  KrnFailAllocations(0);
  EXPECT_EQ(e.code, 121);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
  EXPECT_EQ(XELHEXPFROMNAME(hec, "F"), 0);
  EXPECT_NE(XELPARSESTRING(hec, "1 + 2", "F", &e, &type), 0);
  XELDESTROYEC(hec);
}

TEST(LowMemory, NoContextWithoutItsHeaps) {
  for (int n = 1; n <= 2; n++) {
    KrnFailAllocations(n);
    EXPECT_EQ(XELCREATEEC(0, nullptr, nullptr, 0), 0) << n;
    KrnFailAllocations(0);
  }
  HEC hec = XELCREATEEC(0, nullptr, nullptr, 0);
  EXPECT_NE(hec, 0);
  XELDESTROYEC(hec);
}

}  // namespace
