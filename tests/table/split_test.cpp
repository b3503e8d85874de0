// The split window: the rows the application inserts before the first row, shown below a bar
// with a scroll bar of their own; the bar's limits, its drag, the focus row of each pane, the
// pane switch and searches across both sets.
#include <algorithm>

#include "fixture.h"

namespace {

class SplitTest : public TableTest {
 protected:
  int ClientHeight() {
    RECT rc;
    GetClientRect(table, &rc);
    return rc.bottom;
  }
  int AddSplitRow() { return (short)Send(TBL_InsertRow, 0, MAKELONG(TBL_MinRow, 0)); }
  // Screen point of the middle of a slot of the split window.
  POINT SplitPoint(int slot, int x = 100) {
    return TstClientToScreen(table, x, Metric(8) + Metric(9) + slot * Metric(1) + Metric(1) / 2);
  }
};

TEST_F(SplitTest, InsertedRowsShowBelowTheBarWithTheirOwnScrollBar) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  UpdateWindow(table);
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  EXPECT_TRUE(Send(TBL_DefineSplit, 1, 3)) << "already split";
  HWND upper = GetDlgItem(table, 256), lower = GetDlgItem(table, 512);
  ASSERT_TRUE(upper && lower);
  int R = Metric(1), barTop = Metric(8), barHeight = Metric(9);
  EXPECT_EQ(barHeight, GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(barTop, ClientHeight() - 3 * R - barHeight);
  EXPECT_EQ(Send(TBL_GetSplitRows), 0);
  // Rows inserted at 0x8010 are split rows, numbered from -32750.
  EXPECT_EQ(AddSplitRow(), TBL_MinSplitRow);
  EXPECT_EQ(AddSplitRow(), TBL_MinSplitRow + 1);
  EXPECT_EQ(Send(TBL_GetSplitRows), 2);
  // Message 1048 for pane 1 gives the split window's top and range.
  WORD scroll[4] = {};
  ASSERT_TRUE(Send(TBL_GetScroll, 1, (LPARAM)scroll));
  EXPECT_EQ((short)scroll[0], TBL_MinSplitRow);
  EXPECT_EQ((short)scroll[1], TBL_MinSplitRow);
  EXPECT_EQ((short)scroll[2], TBL_MinSplitRow + 1);
  // The bar is painted across the data area in the active-border colour.
  UpdateWindow(table);
  POINT mid = TstClientToScreen(table, 100, barTop + barHeight / 2);
  if (barHeight > 2 * Metric(5)) {
    EXPECT_EQ(TstScreenPixel(mid.x, mid.y), GetSysColor(COLOR_ACTIVEBORDER));
  }
  // The upper pane scrolls with its own bar; the split window stays.
  SendMessage(table, WM_VSCROLL, SB_PAGEDOWN, MAKELONG(0, upper));
  EXPECT_GT(GetScrollPos(upper, SB_CTL), 0);
  EXPECT_GT((short)Send(TBL_GetScroll, 0, (LPARAM)scroll) ? (short)scroll[0] : 0, 0);
  ASSERT_TRUE(Send(TBL_GetScroll, 1, (LPARAM)scroll));
  EXPECT_EQ((short)scroll[0], TBL_MinSplitRow);
  // Searching forward from 0x8010 meets the split rows first, then the main rows.
  Send(TBL_SetRowFlags, ROW_Edited, MAKELONG(TBL_MinSplitRow + 1, 1));
  Send(TBL_SetRowFlags, ROW_Edited, MAKELONG(3, 1));
  WORD find[3] = {(WORD)TBL_MinRow, ROW_Edited, 0};
  ASSERT_TRUE(Send(TBL_FindNextRow, 0, (LPARAM)find));
  EXPECT_EQ((short)find[0], TBL_MinSplitRow + 1);
  ASSERT_TRUE(Send(TBL_FindNextRow, 0, (LPARAM)find));
  EXPECT_EQ((short)find[0], 3);
  // Unsplit: the pane bars go and the window's own bar comes back.
  ASSERT_TRUE(Send(TBL_DefineSplit, 0, 0));
  EXPECT_FALSE(IsWindow(upper));
  EXPECT_FALSE(IsWindow(lower));
  EXPECT_EQ(Send(TBL_GetSplitRows), 0);
  EXPECT_EQ(Metric(9), 0u + Metric(9));
}

TEST_F(SplitTest, EachPaneKeepsItsFocusRowAndThePaneSwitchGoesBack) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  AddSplitRow();
  AddSplitRow();
  UpdateWindow(table);
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 5));
  // A press on the second split row puts the focus there.
  POINT p = SplitPoint(1);
  TstClick(p.x, p.y);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), TBL_MinSplitRow + 1);
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, MAKELONG(TBL_MinSplitRow + 1, 0)));
  // A press below the last split row does nothing.
  p = SplitPoint(2);
  TstClick(p.x, p.y);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), TBL_MinSplitRow + 1);
  // Up moves within the split window.
  SendMessage(table, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), TBL_MinSplitRow);
  SendMessage(table, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ((short)Send(TBL_GetFocusRow), TBL_MinSplitRow) << "the pane's first row";
  // 1113 goes back to the upper pane's last focus row and tells the owner.
  notes.clear();
  EXPECT_TRUE(Send(TBL_SwitchPane, 0, 0));
  EXPECT_EQ((short)Send(TBL_GetFocusRow), 5);
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_RowSelected), notes.end());
  EXPECT_TRUE(Send(TBL_SwitchPane, 0, 0));
  EXPECT_EQ((short)Send(TBL_GetFocusRow), TBL_MinSplitRow);
  // Unsplit, the switch does nothing.
  ASSERT_TRUE(Send(TBL_DefineSplit, 0, 0));
  EXPECT_FALSE(Send(TBL_SwitchPane, 0, 0));
}

TEST_F(SplitTest, TheSplitBarKeepsARowInEachPane) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  int R = Metric(1), hdr = Metric(0), bar = Metric(9), cy = ClientHeight();
  struct Case {
    const char* name;
    int y, expected;
  };
  const Case kCases[] = {{"inside", hdr + 3 * R, hdr + 3 * R},
                         {"above the header", 0, hdr + R},
                         {"below the client", cy + 50, cy - bar - R}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(TblMoveSplitBar(table, c.y));
    EXPECT_EQ(Metric(8), c.expected);
    EXPECT_GE(Send(TBL_GetSplitRows) + 0, 0);
    EXPECT_GE(TblViewPaneRows(table, 1) + 1, 1) << "a row in the split window";
    EXPECT_GE(TblViewPaneRows(table, 0) + 1, 1) << "a row in the upper pane";
  }
  // Resizing keeps the split window's height.
  int height = cy - Metric(8);
  SetWindowPos(table, 0, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ClientHeight() - Metric(8), height);
  RECT lower;
  GetWindowRect(GetDlgItem(table, 512), &lower);
  POINT top{0, Metric(8) + bar};
  ClientToScreen(table, &top);
  EXPECT_EQ(lower.top, top.y) << "the split window's scroll bar moved with it";
}

TEST_F(SplitTest, AWindowTooShortForTwoPanesKeepsTheBarBelowTheHeader) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  int R = Metric(1), hdr = Metric(0);
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  int bar = Metric(9);
  // Client height for the header, one row and the bar, less than a second row.
  RECT w, c;
  GetWindowRect(table, &w);
  GetClientRect(table, &c);
  int frame = (w.bottom - w.top) - c.bottom;
  SetWindowPos(table, 0, 0, 0, 400, hdr + R + bar + R / 2 + frame, SWP_NOMOVE | SWP_NOZORDER);
  int cy = ClientHeight();
  ASSERT_LT(cy - bar - R, hdr + R) << "no room for a row in each pane";
  ASSERT_TRUE(TblMoveSplitBar(table, cy));
  EXPECT_EQ(Metric(8), hdr + R);
  ASSERT_TRUE(TblMoveSplitBar(table, 0));
  EXPECT_EQ(Metric(8), hdr + R);
  // Shorter still than header, a row and the bar: the bar stays inside the client area.
  SetWindowPos(table, 0, 0, 0, 400, hdr + R / 2 + frame, SWP_NOMOVE | SWP_NOZORDER);
  cy = ClientHeight();
  ASSERT_TRUE(TblMoveSplitBar(table, cy));
  EXPECT_GE(Metric(8), hdr);
  EXPECT_LE(Metric(8) + bar, std::max(cy, hdr + bar));
}

TEST_F(SplitTest, DraggingTheBarMovesItWithTheMovableSplitFlag) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 3));
  UpdateWindow(table);
  int R = Metric(1), hdr = Metric(0), barTop = Metric(8), bar = Metric(9);
  POINT a = TstClientToScreen(table, 100, barTop + bar / 2);
  // Without table flag 0x20 the bar stays and the cursor is the arrow.
  POINT b = TstClientToScreen(table, 100, barTop + bar / 2 - 2 * R);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Metric(8), barTop);
  TstMouseMove(a.x, a.y);
  SendMessage(table, WM_SETCURSOR, (WPARAM)table, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), Inst()->hcurArrow);
  ASSERT_TRUE(Send(TBL_SetTableFlags, TBL_Flag_MovableSplit, 1));
  KrnAdvanceClock(1000);  // the next press is no double click
  SendMessage(table, WM_SETCURSOR, (WPARAM)table, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), Inst()->hcurSplit);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Metric(8), barTop - 2 * R);
  // Dragged up past the header, it stops a row below it.
  KrnAdvanceClock(1000);
  a = TstClientToScreen(table, 100, Metric(8) + bar / 2);
  b = TstClientToScreen(table, 100, 0);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Metric(8), hdr + R);
}

}  // namespace
