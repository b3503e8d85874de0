// The run-only writer's helpers: stripping the source texts from attribute lists, numbering
// formats, taking items out of their sibling chain, padding. (Whole run-only files are read back
// in appfile_test.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/runonly.h"
#include "outline/attr.h"
#include "outline/itype.h"

namespace {

TEST(RunOnlyHelpers, StripText) {
  // TEXT "ab", INT 7, VIRTFUNMERGED 0x3003, LONG 1, then a damaged tail kept as it is.
  const BYTE list[] = {ATAG_TEXT, 2, 0, 'a', 'b', ATAG_INT, 7, 0, ATAG_VIRTFUNMERGED, 3, 0x30,
                       ATAG_LONG, 1, 0, 0, 0, ATAG_TEXT, 9, 0, 'c'};
  BYTE out[sizeof list];
  WORD cut = AppFileStripText(out, list, sizeof list);
  const BYTE want[] = {ATAG_INT, 7, 0, ATAG_LONG, 1, 0, 0, 0, ATAG_TEXT, 9, 0, 'c'};
  ASSERT_EQ(cut, sizeof list - sizeof want);
  EXPECT_EQ(memcmp(out, want, sizeof want), 0);
}

TEST(RunOnlyHelpers, FormatNumberInEveryList) {
  BYTE list[] = {ATAG_LIST, 3, 0, ATAG_TEXT, 1, 0, 'f', ATAG_LIST, 4, 0};
  AppFileSetFormatNumber(list, sizeof list, -2);
  EXPECT_EQ(GetWord(list, 1), 0xFFFE);
  EXPECT_EQ(list[6], 'f');
  EXPECT_EQ(GetWord(list, 8), 0xFFFE);
}

TEST(RunOnlyHelpers, UnlinkKeepsSiblingsLinked) {
  // A root at unit 10 with three children at 15, 20 and 25.
  std::vector<BYTE> heap(4 * 30, 0);
  auto slot = [&](WORD u) { return heap.data() + 4 * u; };
  SetWord(slot(10), oiFirstChild, 15);
  const WORD kids[] = {15, 20, 25};
  for (int i = 0; i < 3; i++) {
    SetWord(slot(kids[i]), oiParent, 10);
    SetWord(slot(kids[i]), oiPrev, i ? kids[i - 1] : 0);
    SetWord(slot(kids[i]), oiNext, i < 2 ? kids[i + 1] : 0);
    SetWord(slot(kids[i]), oiType, ITYP_Remark);
  }
  EXPECT_FALSE(AppFileUnlinkItem(heap.data(), 10, slot(10)));
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 20, slot(20)));
  EXPECT_EQ(GetWord(slot(15), oiNext), 25);
  EXPECT_EQ(GetWord(slot(25), oiPrev), 15);
  EXPECT_EQ(GetWord(slot(20), oiType), 0);
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 15, slot(15)));
  EXPECT_EQ(GetWord(slot(10), oiFirstChild), 25);
  EXPECT_EQ(GetWord(slot(25), oiPrev), 0);
  EXPECT_TRUE(AppFileUnlinkItem(heap.data(), 25, slot(25)));
  EXPECT_EQ(GetWord(slot(10), oiFirstChild), 0);
}

TEST(RunOnlyHelpers, PadZero) {
  BYTE buf[1024];
  memset(buf, 0xAA, sizeof buf);
  EXPECT_EQ(AppFilePadZero(buf, 513, 511), 1024u);
  EXPECT_EQ(buf[513], 0);
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[512], 0xAA);
  EXPECT_EQ(AppFilePadZero(buf, 512, 511), 512u);
}

}  // namespace
