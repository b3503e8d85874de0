// The drags and cursors of the list view as a user meets them: the cursor at every place, the
// grip that starts a column move only in the header's lowest pixels, sizing the row header
// within its limits, and one drag at a time across tables.
#include "fixture.h"

namespace {

class DragTest : public TableTest {
 protected:
  HCURSOR CursorAt(int x, int y) {
    POINT pt = TstClientToScreen(table, x, y);
    TstMouseMove(pt.x, pt.y);
    TstPump();
    SetCursor(0);
    SendMessage(table, WM_SETCURSOR, (WPARAM)table, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  }
  void Drag(int x1, int y1, int x2, int y2) {
    KrnAdvanceClock(1000);  // no double click with the press before
    POINT a = TstClientToScreen(table, x1, y1), b = TstClientToScreen(table, x2, y2);
    TstDrag(a.x, a.y, b.x, b.y);
  }
};

TEST_F(DragTest, TheCursorAtEachPlace) {
  std::vector<ColumnSpec> cols = {{"Id", 60, COL_Visible | COL_Editable},
                                  {"Name", 120, COL_Visible | COL_Editable},
                                  {"Picture", 80, COL_Visible | COL_Editable, TBL_CellBitmap},
                                  {"Note", 80, COL_Visible}};
  ASSERT_TRUE(MakeTable(cols, 10, 10, 500, 300,
                        TBL_Style1_Active | TBL_Style1_SizableCols | TBL_Style1_MovableCols |
                            TBL_Style1_ColumnInsert | TBL_Style1_MovableSplit));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  Send(TBL_SetRowHdrWidth, 40);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible | TBL_RowHdr_Sizable, 1);
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 2));
  UpdateWindow(table);
  TblInstance* p = Inst();
  int hdr = Metric(0), R = Metric(1), bar = Metric(8) + Metric(9) / 2, row = hdr + R + R / 2;
  // Columns: Id 40..100, Name 100..220, Picture 220..300, Note 300..380.
  struct Case {
    const char* name;
    int x, y;
    HCURSOR cursor;
  };
  const Case kCases[] = {
      {"split bar", 150, bar, p->hcurSplit},
      {"row header's edge in the header", 41, 3, p->hcurSize},
      {"column edge in the header", 99, 3, p->hcurSize},
      {"move grip", 150, hdr - 2, p->hcurMove},
      {"header elsewhere", 150, 3, p->hcurArrow},
      {"an edge below the header", 219, row, p->hcurInsert},
      {"the row header's edge below the header", 42, row, p->hcurInsert},
      {"text cell", 150, row, p->hcurIBeam},
      {"bitmap cell", 260, row, p->hcurBitmapCell},
      {"column without editable", 340, row, p->hcurCell},
      {"past the last column", 450, row, p->hcurCell},
      {"row header over an editable first column", 10, row, p->hcurArrow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CursorAt(c.x, c.y), c.cursor);
  }
  // Without table flag 0x20 the split bar shows the arrow.
  ASSERT_TRUE(Send(TBL_SetTableFlags, TBL_Flag_MovableSplit, 0));
  EXPECT_EQ(CursorAt(150, bar), p->hcurArrow);
}

TEST_F(DragTest, OnlyTheHeadersLowestPixelsAreAGrip) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300,
                        TBL_Style1_Active | TBL_Style1_MovableCols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  UpdateWindow(table);
  int hdr = Metric(0);
  // Pressed 7 pixels above the header's bottom: Name stays at position 1.
  Drag(100, hdr - 7, 300, hdr - 7);
  EXPECT_EQ(Send(TBL_GetColumnPos, 1), 1);
  // Pressed in the lowest pixels and let go over City: Name moves to City's place.
  Drag(100, hdr - 3, 250, hdr - 3);
  EXPECT_EQ(Send(TBL_GetColumnPos, 1), 2);
  EXPECT_EQ(Send(TBL_GetColumnPos, 2), 1);
}

TEST_F(DragTest, TheRowHeaderIsSizedWithinItsLimits) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300));
  Send(TBL_SetRowHdrWidth, 40);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible | TBL_RowHdr_Sizable, 1);
  UpdateWindow(table);
  int bx = Metric(4), cw = Metric(2);
  RECT rc;
  GetClientRect(table, &rc);
  int cx = rc.right;
  struct Case {
    const char* name;
    int to, width;
  };
  const Case kCases[] = {{"wider", 70, 70 - bx}, {"far left", 0, 2 * cw},
                         {"far right", 1000, cx - 2 * cw - 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int from = (int)Send(TBL_GetRowHdrWidth);
    Drag(from, 3, c.to, 3);
    EXPECT_EQ(Send(TBL_GetRowHdrWidth), c.width);
  }
  // Not sizable: the edge starts nothing.
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Sizable, 0);
  int from = (int)Send(TBL_GetRowHdrWidth);
  Drag(from, 3, 60, 3);
  EXPECT_EQ(Send(TBL_GetRowHdrWidth), from);
}

TEST_F(DragTest, ASecondTableStartsNoDragWhileOneRuns) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 300,
                        TBL_Style1_Active | TBL_Style1_SizableCols));
  HWND first = table;
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 320, 400, 200,
                        TBL_Style1_Active | TBL_Style1_SizableCols));
  HWND second = table;
  UpdateWindow(first);
  UpdateWindow(second);
  int y = Metric(0) / 2;
  // A sizing drag in the first table holds the capture.
  POINT a = TstClientToScreen(first, 180, y);
  TstMouseMove(a.x, a.y);
  TstMouseDown(a.x, a.y);
  TstPump();
  ASSERT_EQ(GetCapture(), first);
  // A press sent to the second one meanwhile does not start another.
  SendMessage(second, WM_LBUTTONDOWN, 0, MAKELONG(60, y));
  EXPECT_EQ(GetCapture(), first);
  POINT b = TstClientToScreen(first, 200, y);
  TstMouseMove(b.x, b.y);
  TstMouseUp(b.x, b.y);
  TstPump();
  EXPECT_EQ(GetCapture(), (HWND)0);
  EXPECT_EQ(SendMessage(first, TBL_GetColumnWidth, 1, 0), 140);
  EXPECT_EQ(SendMessage(second, TBL_GetColumnWidth, 0, 0), 60);
}

}  // namespace

namespace {

TEST_F(DragTest, ARowDragQueuedAtOnceEndsOnTheReleaseRow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 40));
  Send(TBL_SetRowHdrWidth, 40);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 1);
  ASSERT_TRUE(Send(TBL_DefineSplit, 1, 2));
  UpdateWindow(table);
  int hdr = Metric(0), R = Metric(1);
  auto at = [&](int row) { return TstClientToScreen(table, 200, hdr + row * R + R / 2); };
  POINT a = at(2), b = at(6), c = at(4);
  // Every move and the release are queued before the press is handled: the moves find the
  // release waiting and are dropped, and the release still carries the drag to its row.
  TstMouseMove(a.x, a.y);
  TstPump();
  UserQueueMouseInput(WM_LBUTTONDOWN, a.x, a.y);
  UserQueueMouseInput(WM_MOUSEMOVE, b.x, b.y);
  UserQueueMouseInput(WM_MOUSEMOVE, c.x, c.y);
  UserQueueMouseInput(WM_LBUTTONUP, c.x, c.y);
  TstPump();
  EXPECT_EQ((short)Send(TBL_GetFocusRow), 4);
  for (int r = 2; r <= 4; r++) EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, r)) << r;
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Selected, 5));
  EXPECT_FALSE(GetCapture());
}

}  // namespace
