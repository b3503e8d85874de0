// The tab-order entries of a design form: which controls take part (in contents order), the
// swap when a control is given a position, and the sort that marks the moved entries.
#include <string>
#include <vector>

#include "fed/taborder.h"
#include "tests/fed/fed_fixture.h"

namespace {

class TabOrder : public FedItemTest {
 protected:
  // A design form with a labelled field, the kinds that take no part, a push button and two
  // custom controls, one without a tab stop.
  HWND Make() {
    HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
    Child(item, ITYP_BkgdText, "&Name", {{ITYP_WindowTop, "0.1\""}});
    name_ = Child(item, ITYP_Field, "dfName", {{ITYP_WindowTop, "0.3\""}});
    Child(item, ITYP_Frame, nullptr, {{ITYP_WindowTop, "0.5\""}});
    Child(item, ITYP_Line);
    ok_ = Child(item, ITYP_PushButton, "pbOk", {{ITYP_WindowTop, "0.8\""}});
    HITEM custom = Child(item, ITYP_CustControl, "ccNoStop", {{ITYP_WindowTop, "1.2\""}});
    Set(custom, ITYP_CustTabStop, "#0");
    HITEM stop = Child(item, ITYP_CustControl, "ccStop", {{ITYP_WindowTop, "1.6\""}});
    Set(stop, ITYP_CustTabStop, "#1");
    stop_ = stop;
    HWND form = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
    EXPECT_NE(form, 0);
    return form;
  }
  HWND W(HITEM item) { return OutlGetItemHwnd(item); }
  HITEM name_ = 0, ok_ = 0, stop_ = 0;
};

TEST_F(TabOrder, TheControlsWithATabPlaceTakePartInContentsOrder) {
  HWND form = Make();
  ASSERT_EQ(FedTabOrderCollect(form, nullptr, 0), 3);
  FedTabEntry e[3];
  EXPECT_EQ(FedTabOrderCollect(form, e, 2), 0) << "too small a list";
  ASSERT_EQ(FedTabOrderCollect(form, e, 3), 3);
  ASSERT_TRUE(W(name_) && W(ok_) && W(stop_));
  std::vector<WORD> windows = {e[0].window, e[1].window, e[2].window};
  EXPECT_EQ(windows, (std::vector<WORD>{(WORD)W(name_), (WORD)W(ok_), (WORD)W(stop_)}));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(e[i].position, i + 1);
    EXPECT_EQ(e[i].moved, 0);
  }
  EXPECT_EQ(FedTabOrderCollect(0, nullptr, 0), 0);
  DestroyWindow(form);
}

TEST_F(TabOrder, AssigningSwapsWithTheHolderAndSortingMarksTheMoved) {
  HWND form = Make();
  FedTabEntry e[3];
  ASSERT_EQ(FedTabOrderCollect(form, e, 3), 3);
  BOOL assigned = FALSE;
  // The control already at the position: nothing changes, but it counts as assigned.
  EXPECT_FALSE(FedTabOrderAssign(W(name_), e, 3, 1, &assigned));
  EXPECT_TRUE(assigned);
  // A window that takes no part: not found.
  EXPECT_FALSE(FedTabOrderAssign(form, e, 3, 1, &assigned));
  EXPECT_FALSE(assigned);
  // The custom control to 1: the field takes its 3.
  EXPECT_TRUE(FedTabOrderAssign(W(stop_), e, 3, 1, &assigned));
  EXPECT_EQ(e[0].position, 3);
  EXPECT_EQ(e[2].position, 1);
  EXPECT_EQ(e[1].position, 2);
  FedTabOrderSort(e, 3);
  std::vector<WORD> windows = {e[0].window, e[1].window, e[2].window};
  EXPECT_EQ(windows, (std::vector<WORD>{(WORD)W(stop_), (WORD)W(ok_), (WORD)W(name_)}));
  std::vector<WORD> moved = {e[0].moved, e[1].moved, e[2].moved};
  EXPECT_EQ(moved, (std::vector<WORD>{1, 0, 1}));
  DestroyWindow(form);
}

// The names and types of a form's contents in outline order.
std::vector<std::string> Contents(HITEM form) {
  std::vector<std::string> out;
  HITEM list = OutlFindChild(form, ITYP_FormContents, FALSE);
  for (HITEM c = OutlGetFirstChild(list); c; c = OutlGetNextSibling(c)) {
    char text[64] = "";
    AttrCopyValueText(c, ATTR_OWN, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

TEST_F(TabOrder, MovingAFieldToTheFrontTakesItsLabelAlong) {
  HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  Child(item, ITYP_BkgdText, "&Name", {{ITYP_WindowTop, "0.1\""}});
  Child(item, ITYP_Field, "dfName", {{ITYP_WindowTop, "0.3\""}});
  Child(item, ITYP_BkgdText, "&City", {{ITYP_WindowTop, "0.6\""}});
  Child(item, ITYP_Frame, nullptr, {{ITYP_WindowTop, "0.7\""}});
  HITEM city = Child(item, ITYP_Field, "dfCity", {{ITYP_WindowTop, "0.8\""}});
  Child(item, ITYP_BkgdText, "Note", {{ITYP_WindowTop, "1.0\""}});
  Child(item, ITYP_PushButton, "pbOk", {{ITYP_WindowTop, "1.2\""}});
  HWND form = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
  ASSERT_NE(form, 0);
  FedTabEntry e[3];
  ASSERT_EQ(FedTabOrderCollect(form, e, 3), 3);
  BOOL assigned = FALSE;
  ASSERT_TRUE(FedTabOrderAssign(OutlGetItemHwnd(city), e, 3, 1, &assigned));
  ASSERT_TRUE(FedTabOrderMoveItems(form, e, 3));
  // The text with the mnemonic (and the frame passed over stays) goes before its field; the
  // text without one stays with the button's place.
  EXPECT_EQ(Contents(item), (std::vector<std::string>{"&City", "dfCity", "&Name", "dfName", "", "Note", "pbOk"}));
  // The moved controls have windows again, in the new order.
  ASSERT_EQ(FedTabOrderCollect(form, e, 3), 3);
  char name[32];
  std::vector<std::string> order;
  for (FedTabEntry& x : e) {
    AttrCopyValueText(WobWindowItem((HWND)x.window), ATTR_OWN, name, sizeof name);
    order.push_back(name);
    EXPECT_EQ(GetParent((HWND)x.window), form);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"dfCity", "dfName", "pbOk"}));
  // One control: nothing to move.
  EXPECT_TRUE(FedTabOrderMoveItems(form, e, 1));
  DestroyWindow(form);
}

}  // namespace
