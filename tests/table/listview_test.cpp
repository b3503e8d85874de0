// The list view as a user sees it: the painted grid (header, rows, inverted selection, the
// overflow fill), the header of two-line titles, the vertical scroller's codes and the 0x7FFF
// rule, horizontal column stops, the keys and row presses with Shift.
#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// Adds what the tests below share: the current top row, the screen point of a row slot and the
// focus row. The three ints are only the places that Scroll fills, so read the top row through
// Top(), not from the field.
class ListViewTest : public TableTest {
 protected:
  int top = 0, first = 0, last = 0;
  int Top() {
    Scroll(top, first, last);
    return top;
  }
  // Screen point of a row slot's middle (rows counted from the top of the pane).
  POINT RowPoint(int slot, int x = 30) {
    // With a header of 20 and rows of 20, slot 2 gives 20 + 40 + 10 = 70. A slot is the same as a
    // row number only while row 0 is at the top.
    return TstClientToScreen(table, x, Metric(0) + slot * Metric(1) + Metric(1) / 2);
  }
  // The cast keeps the low 16 bits as a signed number, so a row word of 0xFFFF reads as -1 and not
  // 65535.
  int FocusRow() { return (short)Send(TBL_GetFocusRow); }
};

TEST_F(ListViewTest, PaintsHeaderRowsAndTheSelection) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  // Fifty rows are more than the pane can show, which gives the upper bound on fetched rows below
  // its meaning.
  Send(TBL_SetRowRange, 0, MAKELONG(0, 49));
  ASSERT_TRUE(Send(TBL_SetRowFlags, ROW_Selected, MAKELONG(2, 1)));
  UpdateWindow(table);
  TstPump();
  EXPECT_EQ(Cell(0, 1), "r0c1") << "painting fetched the visible rows";
  EXPECT_GE(fetched.size(), 10u);
  EXPECT_LT(fetched.size(), 30u) << "only the visible rows are fetched";
  // The line under the header is solid; a selected row is inverted across the width.
  int hdr = Metric(0);
  // hdr - 1 is the lowest pixel row of the header; the first row slot starts at hdr.
  POINT line = TstClientToScreen(table, 200, hdr - 1);
  EXPECT_EQ(TstScreenPixel(line.x, line.y), RGB(0, 0, 0));
  // The columns end at 60 + 120 + 100 = 280, so x = 300 lies past the last one: no cell text can
  // cover the pixel, and the inversion is shown to go on beyond the cells.
  POINT sel = RowPoint(2, 300);
  EXPECT_EQ(TstScreenPixel(sel.x, sel.y), RGB(0, 0, 0));
  POINT plain = RowPoint(3, 300);
  EXPECT_EQ(TstScreenPixel(plain.x, plain.y), RGB(255, 255, 255));
  // Clearing the selection shows the row plain again.
  Send(TBL_ClearSelection, 0);
  // No UpdateWindow stands between the message and this read, so the screen has to be up to date
  // by the time the message returns.
  EXPECT_EQ(TstScreenPixel(sel.x, sel.y), RGB(255, 255, 255));
  EXPECT_TRUE(TstSaveScreenshot(FDX_BINARY_DIR "/tests/table/listview.png"));
}

TEST_F(ListViewTest, OverflowShowsTheFillCentred) {
  // Both columns are 50 wide, so pixel x of the first cell has its counterpart at x + 50 in the
  // second.
  std::vector<ColumnSpec> cols = {{"Over", 50, COL_Visible | COL_IndicateOverflow},
                                  {"Same", 50, COL_Visible | COL_CenterJustify}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 0));
  // With no fetch hook, the cells hold what the test itself sends with TBL_SetCellText.
  Send(TBL_SetHook, TBL_HookFetchRow, 0);
  ASSERT_TRUE(Send(TBL_PrepareRow, 0, 0));
  for (char fill : {'#', '*'}) {
    SCOPED_TRACE(fill);
    // The first pass sends 0 and expects '#', which covers the default; the second names its
    // character.
    Send(TBL_SetFillChar, fill == '#' ? 0 : fill);
    // The fill: as many fill characters as fit in the cell less its margins, centred, which
    // the centred second column shows with the same characters as its text.
    HDC dc = GetDC(table);
    SIZE one{};
    GetTextExtentPoint(dc, &fill, 1, &one);
    ReleaseDC(table, dc);
    // Each margin is half the character width. With a width of 8 this leaves 50 - 2 * 4 = 42, and
    // a fill character 7 wide then fits 6 times; the division drops a part character.
    int avail = 50 - 2 * (Metric(2) / 2);
    std::string same(avail / one.cx, fill);
    SendMessage((HWND)Send(TBL_GetColumnWindow, 0), TBL_SetCellText, 0, (LPARAM) "WWWWWWWWWWWW");
    SendMessage((HWND)Send(TBL_GetColumnWindow, 1), TBL_SetCellText, 0, (LPARAM)same.c_str());
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
    int y0 = Metric(0);
    int diffs = 0, ink = 0;
    // The loops leave out the left pixel, the right two and the bottom two pixel rows, so the
    // insides of the cells are compared and not their borders.
    for (int y = y0; y < y0 + Metric(1) - 2; y++)
      for (int x = 1; x < 48; x++) {
        POINT a = TstClientToScreen(table, x, y), b = TstClientToScreen(table, x + 50, y);
        COLORREF pa = TstScreenPixel(a.x, a.y);
        diffs += pa != TstScreenPixel(b.x, b.y);
        ink += pa == RGB(0, 0, 0);
      }
    EXPECT_EQ(diffs, 0);
    // Two blank cells would also show no difference, so some ink is required as well.
    EXPECT_GT(ink, 10);
  }
}

TEST_F(ListViewTest, BitmapCellsShowTheirImage) {
  ASSERT_TRUE(MakeTable({{"Level", 80, COL_Visible, TBL_CellBitmap}}));
  Send(TBL_SetHook, TBL_HookFetchRow, 0);
  Send(TBL_SetRowRange, 0, MAKELONG(0, 1));
  HWND col = (HWND)Send(TBL_GetColumnWindow, 0);
  for (int r = 0; r < 2; r++) {
    // TBL_SetCellText names no row: the text goes to the row prepared last, so this has to come
    // before it on every pass.
    ASSERT_TRUE(Send(TBL_PrepareRow, 0, r));
    // For a bitmap cell the LPARAM carries a number in place of a string pointer. Row 0 gets the
    // image expected to be full, row 1 the empty one.
    SendMessage(col, TBL_SetCellText, 0, (LPARAM)(uintptr_t)(r == 0 ? 10002 : 10003));
  }
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  // Counts the clearly red pixels in one row slot of the 80 pixel column. White passes the red
  // test but fails on green and blue, so the background is not counted.
  auto red = [&](int slot) {
    int n = 0;
    for (int y = Metric(0) + slot * Metric(1); y < Metric(0) + (slot + 1) * Metric(1); y++)
      for (int x = 0; x < 80; x++) {
        POINT q = TstClientToScreen(table, x, y);
        COLORREF c = TstScreenPixel(q.x, q.y);
        n += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
      }
    return n;
  };
  int full = red(0), empty = red(1);
  EXPECT_GT(empty, 0) << "the empty gauge has one bar";
  // Six bars against one should give about six times the red; the factor 4 leaves room for bars of
  // unequal size.
  EXPECT_GT(full, 4 * empty) << "the full gauge has six";
}

TEST_F(ListViewTest, TwoLineTitlesMakeTheHeaderTaller) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  int one = Metric(0);
  EXPECT_EQ(one, Metric(1)) << "a one-line header is one row high";
  HWND col = (HWND)Send(TBL_GetColumnWindow, 1);
  SetWindowText(col, "Family\r\nname");
  TblInstance* p = TblInst(table);
  // The second line adds one font height and the external leading, not a whole row height. Setting
  // a one-line title again must bring the old height back.
  EXPECT_EQ(Metric(0), one + p->wExtLeading + p->wFontHeight);
  SetWindowText(col, "Name");
  EXPECT_EQ(Metric(0), one);
}

TEST_F(ListViewTest, VerticalScrollerCodes) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 199));
  UpdateWindow(table);
  // With a header and rows of 20 this is 280 / 20 = 14, so the page down at the end must land
  // between 12 and 14.
  int page = (300 - Metric(0)) / Metric(1);  // the client is a little smaller: at most this
  int lo, hi;
  GetScrollRange(table, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_GT(hi, 150);
  struct Case {
    const char* name;
    int code, pos, expected;
  };
  // The order matters, as each case starts from the top row the one before it left: 1, still 1
  // after the track, 90, then 89 after line up. The last case leaves row 0 at the top for the page
  // down.
  const Case kCases[] = {
      {"line down", SB_LINEDOWN, 0, 1},
      {"thumb track does not follow", SB_THUMBTRACK, 90, 1},
      {"thumb position", SB_THUMBPOSITION, 90, 90},
      {"line up", SB_LINEUP, 0, 89},
      {"bottom", SB_BOTTOM, 0, hi},
      {"past the end stays", SB_LINEDOWN, 0, hi},
      {"top", SB_TOP, 0, 0},
      {"page up at the top stays", SB_PAGEUP, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The code is in wParam and the position in the low word of lParam, the 16-bit layout of the
    // message; Win32 packs both into wParam.
    SendMessage(table, WM_VSCROLL, c.code, MAKELONG(c.pos, 0));
    EXPECT_EQ(Top(), c.expected);
  }
  SendMessage(table, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_LE(Top(), page);
  EXPECT_GE(Top(), page - 2);
  EXPECT_EQ(GetScrollPos(table, SB_VERT), Top());
  // The text names its own row and column, so this shows that the new top row was fetched after
  // the scroll.
  EXPECT_EQ(Cell(Top(), 0), "r" + std::to_string(Top()) + "c0");
}

TEST_F(ListViewTest, RowsThatFitKeepTheBarOnlyWithShowVScroll) {
  ASSERT_TRUE(
      MakeTable(ThreeColumns(), 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_ShowVScroll));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 3));
  int lo, hi;
  GetScrollRange(table, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 0x7FFF) << "the bar stays, with nothing to scroll";
  // The range of 0x7FFF would allow a step, but all four rows fit, so the top row must not move.
  SendMessage(table, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Top(), 0);
  Send(TBL_SetTableFlags, TBL_Flag_ShowVScroll, 0);
  GetScrollRange(table, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 0);
}

TEST_F(ListViewTest, ColumnModeStopsCutWideColumns) {
  std::vector<ColumnSpec> cols = {
      {"A", 60, COL_Visible}, {"Wide", 900, COL_Visible}, {"C", 100, COL_Visible}};
  ASSERT_TRUE(MakeTable(cols, 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_HScrollByCols));
  RECT rc;
  GetClientRect(table, &rc);
  int A = rc.right, cw = Metric(2);
  // In column mode the thumb position is the number of a stop, not a pixel offset. The pixel
  // offset comes back in the low word of the origin.
  auto offsetAt = [&](int pos) {
    SendMessage(table, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(pos, 0));
    return (int)LOWORD(Send(TBL_GetOrigin, 0));
  };
  EXPECT_EQ(offsetAt(0), 0);
  EXPECT_EQ(offsetAt(1), 60) << "the wide column's first piece starts at its edge";
  EXPECT_EQ(offsetAt(2), 60 + A - 2 * cw) << "each later piece starts 2cw before the last end";
  EXPECT_EQ(offsetAt(3), 60 + 2 * (A - 2 * cw));
  int lo, hi;
  GetScrollRange(table, SB_HORZ, &lo, &hi);
  // The columns end at 60 + 900 + 100 = 1060. With A = 400 and cw = 8 the stops are 0, 60, 444 and
  // 828: 444 + 400 falls short of the end and 828 + 400 passes it, so 3 is the largest.
  EXPECT_EQ(offsetAt(hi) + A >= 1060, true) << "the largest stop shows the end";
  EXPECT_LT(offsetAt(hi - 1) + A, 1060);
  // The right arrow moves one stop.
  offsetAt(0);
  // SB_LINEDOWN has the same value as SB_LINERIGHT, so it serves for the horizontal bar too.
  SendMessage(table, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ((int)LOWORD(Send(TBL_GetOrigin, 0)), 60);
}

TEST_F(ListViewTest, DraggingOverRowsSelectsThem) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 40));
  UpdateWindow(table);
  // Nothing has scrolled, so slots 2, 6 and 4 are the rows of the same numbers. Row 2, where the
  // button goes down, is the anchor.
  POINT a = RowPoint(2), b = RowPoint(6), c = RowPoint(4);
  TstMouseDown(a.x, a.y);
  TstPump();
  TstMouseMove(b.x, b.y);
  TstPump();
  for (int r = 2; r <= 6; r++) EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, r)) << r;
  // Turning back towards the anchor deselects the rows left behind.
  TstMouseMove(c.x, c.y);
  TstMouseUp(c.x, c.y);
  TstPump();
  for (int r = 2; r <= 4; r++) EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, r)) << r;
  for (int r = 5; r <= 6; r++) EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Selected, r)) << r;
  EXPECT_EQ(FocusRow(), 4);
  EXPECT_FALSE(GetCapture());
}

TEST_F(ListViewTest, DraggingAColumnEdgeSizesIt) {
  ASSERT_TRUE(
      MakeTable(ThreeColumns(), 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_SizableCols));
  UpdateWindow(table);
  int y = Metric(0) / 2;
  // The edge of "Name" (60 + 120): dragged 30 pixels to the right.
  POINT a = TstClientToScreen(table, 180, y), b = TstClientToScreen(table, 210, y);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Send(TBL_GetColumnWidth, 1), 150);
  // Dragged far to the left it keeps twice the character width.
  a = TstClientToScreen(table, 210, y), b = TstClientToScreen(table, 0, y);
  // The edge now lies at 60 + 150 = 210, where this drag has to start. It ends left of the
  // column's own left edge at 60, so the minimum applies: with a character width of 8 the line
  // stops at 76.
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Send(TBL_GetColumnWidth, 1), 2 * Metric(2) + 1);  // the line stops at left + 2cw
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_ColumnWidth), notes.end());
}

TEST_F(ListViewTest, SizingAtTheRightEdgeScrollsWithAutomaticScrolling) {
  std::vector<ColumnSpec> cols = {{"A", 300, COL_Visible}, {"B", 300, COL_Visible}};
  ASSERT_TRUE(MakeTable(cols, 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_SizableCols,
                        TBL_Style2_AutoScroll));
  UpdateWindow(table);
  RECT rc;
  GetClientRect(table, &rc);
  int y = Metric(0) / 2;
  // The target is 5 pixels outside the client area, which is what calls for scrolling.
  POINT a = TstClientToScreen(table, 300, y), b = TstClientToScreen(table, rc.right + 5, y);
  TstMouseMove(a.x, a.y);
  TstMouseDown(a.x, a.y);
  TstPump();
  TstMouseMove(b.x, b.y);
  TstPump();
  TstMouseMove(b.x, b.y);
  TstPump();
  int offset = (int)LOWORD(Send(TBL_GetOrigin, 0));
  EXPECT_GT(offset, 0) << "the view scrolled right while the edge was held there";
  POINT at;
  // The button is released where the pointer is now and not at b, so the release does not move the
  // edge again.
  GetCursorPos(&at);
  TstMouseUp(at.x, at.y);
  TstPump();
  EXPECT_GT(Send(TBL_GetColumnWidth, 0), rc.right - 10) << "the column reaches past the old view";
}

TEST_F(ListViewTest, DraggingAHeaderGripMovesTheColumn) {
  ASSERT_TRUE(
      MakeTable(ThreeColumns(), 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_MovableCols));
  UpdateWindow(table);
  // Higher in the header than its lowest 6 pixels nothing moves.
  POINT a = TstClientToScreen(table, 30, 2), b = TstClientToScreen(table, 250, 2);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Send(TBL_ColumnAtPos, 0), 0);
  // From the grip of "Id" to over "City": Id goes to City's place.
  int y = Metric(0) - 3;
  // Id covers 0 to 60 and City 180 to 280, and y is within the lowest 6 pixels of the header.
  // Afterwards the order is Name, City, Id.
  a = TstClientToScreen(table, 30, y), b = TstClientToScreen(table, 250, y);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(Send(TBL_ColumnAtPos, 2), 0);
  EXPECT_EQ(Send(TBL_ColumnAtPos, 0), 1);
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_ColumnMoved), notes.end());
  EXPECT_FALSE(GetCapture());
}

// The position the hook was last given. -1 means it was not called, so it is reset before each
// press that is checked.
int g_insertAt = -1;
LRESULT InsertHook(int, HWND, int position) {
  g_insertAt = position;
  return 1;
}

TEST_F(ListViewTest, APressAtAColumnEdgeAsksForAColumn) {
  ASSERT_TRUE(
      MakeTable(ThreeColumns(), 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_ColumnInsert));
  Send(TBL_SetHook, TBL_HookInsertColumn, (LPARAM)KrnProc(InsertHook));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  UpdateWindow(table);
  struct Case {
    const char* name;
    int x;
    int position;
  };
  // The position counts the columns left of the place: 180 is the right edge of Name, giving 2,
  // and 59 is one pixel short of Id's edge at 60, giving 1. With the row header hidden, x = 1
  // offers no place.
  const Case kCases[] = {{"after Name", 180, 2}, {"after Id", 59, 1}, {"hidden row header", 1, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_insertAt = -1;
    POINT p = RowPoint(3, c.x);
    TstClick(p.x, p.y);
    EXPECT_EQ(g_insertAt, c.position);
  }
  // The place before the first column is at the edge of a visible row header.
  Send(TBL_SetRowHdrWidth, 30);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 1);
  g_insertAt = -1;
  POINT before = RowPoint(3, 31);
  TstClick(before.x, before.y);
  EXPECT_EQ(g_insertAt, 0);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 0);
  // Away from the edges the press selects the row as usual.
  g_insertAt = -1;
  // Hiding the row header moved the columns back by 30, so x = 100 is well inside Name, which
  // covers 60 to 180.
  POINT p = RowPoint(3, 100);
  TstClick(p.x, p.y);
  EXPECT_EQ(g_insertAt, -1);
  EXPECT_EQ(FocusRow(), 3);
}

TEST_F(ListViewTest, HeaderPressesSelectColumns) {
  ASSERT_TRUE(
      MakeTable(ThreeColumns(), 10, 10, 400, 300, TBL_Style1_Active | TBL_Style1_SelectableCols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  ASSERT_TRUE(Send(TBL_SetRowFlags, ROW_Selected, MAKELONG(1, 1)));
  UpdateWindow(table);
  auto selected = [&](int c) {
    return SendMessage((HWND)Send(TBL_GetColumnWindow, c), TBL_ColumnHasFlags, 0, COL_Selected) !=
           0;
  };
  POINT name = TstClientToScreen(table, 100, 5), city = TstClientToScreen(table, 250, 5);
  // Dropping the earlier notifications makes sure the codes found below come from this press.
  notes.clear();
  TstClick(name.x, name.y);
  EXPECT_TRUE(selected(1));
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Selected, 1)) << "a plain press clears the rows";
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_HeaderClick), notes.end());
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_ColumnSelected), notes.end());
  // The selected column's strip is inverted.
  POINT cell = TstClientToScreen(table, 100, Metric(0) + 5 * Metric(1) + 3);
  // Row 5 is not selected itself, so black here can only come from the column's selection.
  EXPECT_EQ(TstScreenPixel(cell.x, cell.y), RGB(0, 0, 0));
  TstKeyDown(VK_SHIFT);
  TstClick(city.x, city.y);
  TstKeyUp(VK_SHIFT);
  EXPECT_TRUE(selected(1));
  EXPECT_TRUE(selected(2));
  TstRunClock(GetDoubleClickTime() + 10);  // not a double click
  TstClick(city.x, city.y);
  EXPECT_FALSE(selected(1));
  EXPECT_TRUE(selected(2));
  // The argument 1 clears the selected columns; the painting test passes 0 to clear rows.
  Send(TBL_ClearSelection, 1);
  EXPECT_FALSE(selected(2));
  EXPECT_EQ(TstScreenPixel(cell.x, cell.y), RGB(255, 255, 255));
}

TEST_F(ListViewTest, KeysMoveTheFocusAndScroll) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetHook, TBL_HookRowCount, (LPARAM)KrnProc(CountHook));
  // The count is set before TBL_FillWindow, so that the last row is 499 when End is pressed.
  rowCount = 500;
  Send(TBL_FillWindow);
  Send(TBL_SetFocusRow, 0, 0);
  SetFocus(table);
  TstPump();
  TstKey(VK_DOWN);
  EXPECT_EQ(FocusRow(), 1);
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, 1));
  TstKey(VK_NEXT);
  int afterPage = FocusRow();
  EXPECT_GT(afterPage, 5);
  EXPECT_EQ(Top(), afterPage) << "Page Down makes the last visible row the top";
  TstKey(VK_END);
  EXPECT_EQ(FocusRow(), 499);
  EXPECT_EQ(Cell(499, 2), "r499c2");
  TstKey(VK_HOME);
  EXPECT_EQ(FocusRow(), 0);
  EXPECT_EQ(Top(), 0);
  TstKey(VK_UP);
  EXPECT_EQ(FocusRow(), 0) << "the target is clamped to the rows";
}

TEST_F(ListViewTest, ShiftPressesExtendTheSelection) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 40));
  UpdateWindow(table);
  POINT a = RowPoint(2), b = RowPoint(6), c = RowPoint(4);
  TstClick(a.x, a.y);
  EXPECT_EQ(FocusRow(), 2);
  TstKeyDown(VK_SHIFT);
  TstClick(b.x, b.y);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(FocusRow(), 6);
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, 2));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, 6));
  // A plain press selects only its row.
  TstClick(c.x, c.y);
  EXPECT_FALSE(Send(TBL_RowHasFlags, ROW_Selected, 2));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, 4));
  EXPECT_NE(std::find(notes.begin(), notes.end(), TBN_RowSelected), notes.end());
}

int g_paints;
void PaintHook(HWND, HDC) { g_paints++; }
// Sends the table a paint while it is already painting. If that painted in full it would call this
// hook again, and so on without end.
HBRUSH ColourHook(HWND t, HDC) {
  SendMessage(t, WM_PAINT, 0, 0);  // a paint from inside the paint only validates
  return 0;
}
int g_owner;
void OwnerDraw(HWND, int, int, HDC, RECT*) { g_owner++; }

TEST_F(ListViewTest, APaintFromTheColourHookPaintsOnce) {
  std::vector<ColumnSpec> cols = {{"Drawn", 80, COL_Visible, TBL_CellOwnerDrawn},
                                  {"Text", 80, COL_Visible}};
  ASSERT_TRUE(MakeTable(cols));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 3));
  // Any paint still pending is done before the hooks are set, so it cannot add to the count.
  UpdateWindow(table);
  Send(TBL_SetHook, TBL_HookPaint, (LPARAM)KrnProc(PaintHook));
  Send(TBL_SetHook, TBL_HookColours, (LPARAM)KrnProc(ColourHook));
  g_paints = 0;
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  EXPECT_EQ(g_paints, 1);
  // Owner-drawn cells: nothing without hook 27, the hook once per painted cell with it.
  Send(TBL_SetHook, TBL_HookOwnerDraw, (LPARAM)KrnProc(OwnerDraw));
  g_owner = 0;
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  // One owner-drawn column times rows 0 to 3. The colour hook is still set, so a nested paint that
  // drew cells would push the count above 4.
  EXPECT_EQ(g_owner, 4);
}

}  // namespace
