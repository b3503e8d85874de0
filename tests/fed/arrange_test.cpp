// Align, space and size on the selected children of a design form, the anchor as reference:
// Align Left with and without an anchor, even spacing (gaps 10/30 end as 20/20, 10/30/10 as
// 15/15/15), Align to Grid of one object, Same Size, the command codes; and the commands on the
// outline's selection, written back into the items.
#include <algorithm>

#include "fed/designer.h"
#include "fed/designops.h"
#include "fed_fixture.h"

#include "outline/select.h"
#include "shell/geometry.h"

namespace {

class ArrangeTest : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    FedResetDesigner();
  }
  void TearDown() override {
    FedResetDesigner();
    FedFreeArrangeBlock();
    FedTest::TearDown();
  }
  // Selects the windows, the first as the anchor.
  void Select(std::initializer_list<HWND> list) {
    BOOL first = TRUE;
    for (HWND w : list) {
      FedClickSelect(w, !first);
      first = FALSE;
    }
  }
};

TEST(ArrangeCodesTest, CommandsMapToTheirOperations) {
  struct Case { UINT id; int code; };
  const Case cases[] = {{600, 9}, {910, 1}, {912, 3}, {916, 7}, {917, 8}, {918, 0}, {919, 10}, {921, 12}, {500, 0}};
  for (const Case& c : cases) EXPECT_EQ(FedArrangeCommandCode(c.id), c.code) << c.id;
}

TEST_F(ArrangeTest, AlignLeftTakesTheAnchorsLeftAndNeedsAnAnchor) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {40, 10, 100, 30}, 101);
  HWND b = PutControl(form, kObjPush, {70, 60, 110, 80}, 102);
  Select({a, b});
  ASSERT_TRUE(FedIsAnchor(a));
  EXPECT_TRUE(FedArrangeSelection(form, 1));
  EXPECT_EQ(InParent(b).left, 40);
  EXPECT_EQ(InParent(b).right, 80);   // its size is kept
  EXPECT_EQ(InParent(a).left, 40);
  // Right sides, bottoms and centres go by the anchor too.
  EXPECT_TRUE(FedArrangeSelection(form, 3));
  EXPECT_EQ(InParent(b).right, 100);
  EXPECT_TRUE(FedArrangeSelection(form, 6));
  EXPECT_EQ(InParent(b).bottom, 30);
  EXPECT_TRUE(FedArrangeSelection(form, 2));
  EXPECT_EQ(InParent(b).left, 40 + 60 / 2 - 40 / 2);
  // Without an anchor nothing moves.
  WobSetObjWord(a, WOW_STATE, WobGetObjWord(a, WOW_STATE) & ~WOS_ANCHOR);
  SetWindowPos(b, 0, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_FALSE(FedArrangeSelection(form, 1));
  EXPECT_EQ(InParent(b).left, 70);
  DestroyWindow(form);
}

TEST_F(ArrangeTest, EvenSpacingAveragesTheGapsInOrderOfPlace) {
  struct Case {
    const char* name;
    std::vector<int> lefts;   // each object 20 pixels wide
    std::vector<int> gaps;
  };
  const Case cases[] = {
      {"gaps 10 and 30", {0, 30, 80}, {20, 20}},
      {"gaps 10, 30 and 10", {0, 30, 80, 110}, {15, 15, 15}},
      {"selected out of order", {80, 0, 30}, {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND form = Form();
    std::vector<HWND> w;
    for (size_t i = 0; i < c.lefts.size(); i++) w.push_back(PutControl(form, kObjPush, {c.lefts[i], 10, c.lefts[i] + 20, 30}, 101 + (int)i));
    FedClickSelect(w[0], FALSE);
    for (size_t i = 1; i < w.size(); i++) FedClickSelect(w[i], TRUE);
    EXPECT_TRUE(FedArrangeSelection(form, 7));
    std::vector<RECT> rs;
    for (HWND x : w) rs.push_back(InParent(x));
    std::sort(rs.begin(), rs.end(), [](const RECT& p, const RECT& q) { return p.left < q.left; });
    EXPECT_EQ(rs[0].left, 0);
    for (size_t i = 1; i < rs.size(); i++) EXPECT_EQ(rs[i].left - rs[i - 1].right, c.gaps[i - 1]) << i;
    DestroyWindow(form);
  }
}

TEST_F(ArrangeTest, AlignToGridTakesOneObjectSameSizeKeepsTheTopLeft) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {13, 11, 133, 35}, 101);
  HWND b = PutControl(form, kObjPush, {200, 60, 240, 80}, 102);
  FedClickSelect(a, FALSE);
  EXPECT_TRUE(FedArrangeSelection(form, 9));
  SIZE step;
  FedGridStep(form, &step);
  EXPECT_EQ(InParent(a).left, FedSnap(13, step.cx, 0));
  EXPECT_EQ(InParent(a).top, FedSnap(11, step.cy, 0));
  EXPECT_FALSE(FedArrangeSelection(form, 12));   // Same Size needs two
  RECT anchor = InParent(a);
  FedClickSelect(b, TRUE);
  EXPECT_TRUE(FedArrangeSelection(form, 12));
  EXPECT_EQ(InParent(b).left, 200);
  EXPECT_EQ(InParent(b).top, 60);
  EXPECT_EQ(InParent(b).right - InParent(b).left, anchor.right - anchor.left);
  EXPECT_EQ(InParent(b).bottom - InParent(b).top, anchor.bottom - anchor.top);
  EXPECT_EQ(anchor.right - anchor.left, 120);
  EXPECT_EQ(anchor.bottom - anchor.top, 24);
  DestroyWindow(form);
}

}  // namespace
