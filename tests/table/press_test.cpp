// What the owner hears of presses and column changes: the press notifications by place and
// button, the header double click that toggles a column's grayed flag, the column width, move
// and selection notifications, and the locked and last-visible column questions.
#include <algorithm>

#include "fixture.h"

namespace {

class PressTest : public TableTest {
 protected:
  bool Heard(WORD code) { return std::find(notes.begin(), notes.end(), code) != notes.end(); }
  void Press(UINT msg, int x, int y, WPARAM keys = 0) {
    notes.clear();
    Send(msg, keys, MAKELONG(x, y));
  }
};

TEST_F(PressTest, PressesAreToldByPlaceAndButton) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  Send(TBL_SetRowHdrWidth, 30);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 1);
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 2));
  int hdr = Metric(0), R = Metric(1), band = hdr / 2;
  int row2 = hdr + 2 * R + R / 2, row4 = hdr + 4 * R + R / 2;
  struct Case {
    const char* name;
    UINT msg;
    int x, y;
    WORD code;
  };
  const Case kCases[] = {
      {"corner click", WM_LBUTTONDOWN, 10, band, TBN_CornerClick},
      {"corner double click", WM_LBUTTONDBLCLK, 10, band, TBN_CornerDblClk},
      {"corner right click", WM_RBUTTONDOWN, 10, band, TBN_CornerRightClick},
      {"header double click", WM_LBUTTONDBLCLK, 150, band, TBN_HeaderDblClk},
      {"header right click", WM_RBUTTONDOWN, 150, band, TBN_HeaderRightClick},
      {"cell double click", WM_LBUTTONDBLCLK, 150, row4, TBN_Activated},
      {"cell right click", WM_RBUTTONDOWN, 150, row4, TBN_RightClick},
      {"row header double click on the focus row", WM_LBUTTONDBLCLK, 10, row2,
       TBN_RowHeaderDblClk},
      {"row header click", WM_LBUTTONDOWN, 10, row4, TBN_RowHeaderClick},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Press(c.msg, c.x, c.y);
    EXPECT_TRUE(Heard(c.code));
  }
  // The row-header press also selected the row and told so.
  EXPECT_TRUE(Heard(TBN_RowSelected));
  EXPECT_EQ((short)Send(TBL_GetFocusRow), 4);
  // A right click selects rows only with table flag 8.
  Press(WM_RBUTTONDOWN, 150, row2);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), 4);
  ASSERT_TRUE(Send(TBL_SetTableFlags, 0x8, 1));
  Press(WM_RBUTTONDOWN, 150, row2);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), 2);
  EXPECT_TRUE(Heard(TBN_RowSelected));
  EXPECT_TRUE(Heard(TBN_RightClick));
}

TEST_F(PressTest, AHeaderDoubleClickTogglesTheGrayedTitle) {
  std::vector<ColumnSpec> cols = ThreeColumns();
  cols[2].flags |= COL_NoHeaderToggle;
  ASSERT_TRUE(MakeTable(cols, 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_HeaderDblClk));
  int band = Metric(0) / 2;
  auto grayed = [&](int c) {
    return SendMessage((HWND)Send(TBL_GetColumnWindow, c), TBL_ColumnHasFlags, 0, COL_Grayed) != 0;
  };
  Press(WM_LBUTTONDBLCLK, 100, band);
  EXPECT_TRUE(grayed(1));
  EXPECT_TRUE(Heard(TBN_HeaderToggled));
  EXPECT_FALSE(Heard(TBN_HeaderDblClk));
  Press(WM_LBUTTONDBLCLK, 100, band);
  EXPECT_FALSE(grayed(1));
  // A column with flag 0x40 is not toggled; the owner hears a plain double click.
  Press(WM_LBUTTONDBLCLK, 250, band);
  EXPECT_FALSE(grayed(2));
  EXPECT_TRUE(Heard(TBN_HeaderDblClk));
}

TEST_F(PressTest, ColumnChangesAreTold) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  HWND name = (HWND)Send(TBL_GetColumnWindow, 1);
  struct Case {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
    WORD code;
  };
  const Case kCases[] = {
      {"width", TBL_SetColumnWidth, 1, MAKELONG(90, 0), TBN_ColumnWidth},
      {"move", TBL_SetColumnPos, 1, MAKELONG(2, 0), TBN_ColumnMoved},
      {"select", TBL_SetColumnFlags, 1, 0, TBN_ColumnSelected},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    notes.clear();
    if (c.msg == TBL_SetColumnFlags)
      EXPECT_TRUE(SendMessage(name, TBL_SetColumnFlags, 1, COL_Selected));
    else
      EXPECT_TRUE(Send(c.msg, c.w, c.l));
    EXPECT_TRUE(Heard(c.code));
  }
  notes.clear();
  EXPECT_TRUE(SendMessage(name, TBL_SetColumnFlags, 0, COL_Selected));
  EXPECT_TRUE(Heard(TBN_ColumnDeselected));
  // The same width again fails and tells nothing.
  notes.clear();
  EXPECT_FALSE(Send(TBL_SetColumnWidth, 1, MAKELONG(90, 0)));
  EXPECT_FALSE(Heard(TBN_ColumnWidth));
}

TEST_F(PressTest, LockedAndLastVisibleColumns) {
  std::vector<ColumnSpec> cols = ThreeColumns();
  cols.push_back({"Hidden", 50, 0});
  ASSERT_TRUE(MakeTable(cols));
  EXPECT_FALSE(TblIsLockedColumn(table, 0)) << "no locked columns";
  EXPECT_FALSE(Send(TBL_SetLockedColumns, (WPARAM)-1));
  ASSERT_TRUE(Send(TBL_SetLockedColumns, 2));
  EXPECT_TRUE(TblIsLockedColumn(table, 0));
  EXPECT_TRUE(TblIsLockedColumn(table, TBL_ColumnIdBase + 1)) << "named by its id";
  EXPECT_FALSE(TblIsLockedColumn(table, 2));
  EXPECT_FALSE(TblIsLockedColumn(table, 9));
  // City is the last visible one: the hidden column after it does not count.
  EXPECT_TRUE(TblIsLastVisibleColumn(table, 2));
  EXPECT_FALSE(TblIsLastVisibleColumn(table, 3));
  EXPECT_FALSE(TblIsLastVisibleColumn(table, 1));
  ASSERT_TRUE(Send(TBL_SetColumnPos, 2, MAKELONG(0, 0)));
  EXPECT_TRUE(TblIsLastVisibleColumn(table, 1));
}

}  // namespace
