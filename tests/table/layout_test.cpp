// The list view's row header and locked columns: where columns lie, what stays when the view
// scrolls sideways, the hit codes by mask and point, the row-header cell (the owner's mark or a
// column's value), and the table and row-header messages that depend on them.
#include <string>

#include "fixture.h"

namespace {

class LayoutTest : public TableTest {
 protected:
  int HitAt(WORD mask, int x, int y) { return (int)Send(TBL_HitTest, mask, MAKELONG(x, y)); }
  // The pixels of a client rectangle as one string, for comparing two paintings.
  std::string Pixels(int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        POINT pt = TstClientToScreen(table, x, y);
        COLORREF c = TstScreenPixel(pt.x, pt.y);
        s.append((const char*)&c, sizeof c);
      }
    return s;
  }
  void ShowRowHeader(int width, WORD more = 0) {
    Send(TBL_SetRowHdrWidth, width);
    Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible | more, 1);
  }
};

std::vector<ColumnSpec> Wide() {
  return {{"Id", 60, COL_Visible | COL_RightJustify},
          {"Name", 120, COL_Visible},
          {"City", 100, COL_Visible},
          {"Street", 150, COL_Visible},
          {"Zip", 80, COL_Visible}};
}

TEST_F(LayoutTest, LockedColumnsStayWhileTheRestScrolls) {
  ASSERT_TRUE(MakeTable(Wide(), 10, 10, 300, 200));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  ShowRowHeader(40);
  Send(TBL_SetRowHdrTitle, 0, (LPARAM) "No");
  ASSERT_TRUE(Send(TBL_SetLockedColumns, 1));
  UpdateWindow(table);
  int bx = Metric(4);
  EXPECT_EQ(Metric(10), 60 + bx) << "locked width with the locking line";
  EXPECT_EQ(Send(TBL_GetLockedColumns), 1);
  // The locked column and the row header keep their pixels; the scrolling part moves.
  int bottom = Metric(0) + 3 * Metric(1);
  std::string locked = Pixels(0, 0, 40 + 60, bottom), rest = Pixels(110, 0, 290, bottom);
  SendMessage(table, WM_HSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(table);
  EXPECT_GT(GetScrollPos(table, SB_HORZ), 0);
  EXPECT_EQ(Pixels(0, 0, 40 + 60, bottom), locked);
  EXPECT_NE(Pixels(110, 0, 290, bottom), rest);
  // Column positions: the locked one after the row header, the others after the locked block.
  TblInstance* p = Inst();
  TblListViewData* v = TblListData(p);
  EXPECT_EQ(TblListViewColumnX(p, v, 0) - v->nHorzOffset, 40);
  EXPECT_EQ(TblListViewColumnX(p, v, 1), 40 + 60 + bx);
}

TEST_F(LayoutTest, LockedColumnsWiderThanTheClientAreCut) {
  ASSERT_TRUE(MakeTable(Wide(), 10, 10, 170, 200));
  int cw = Metric(2), bx = Metric(4);
  ASSERT_TRUE(Send(TBL_SetLockedColumns, 3));
  // Id (60) fits; Id + Name (180) exceeds 200 - 2cw.
  ASSERT_GT(180, 170 - 2 * cw);
  EXPECT_EQ(Inst()->nLockedColumns, 1);
  EXPECT_EQ(Send(TBL_GetLockedColumns), 3) << "the wanted count is kept";
  EXPECT_EQ(Metric(10), 60 + bx);
  // With the row header shown less fits still; a wider window lets more columns lock.
  ShowRowHeader(120);
  EXPECT_EQ(Inst()->nLockedColumns, 0);
  EXPECT_EQ(Metric(10), 0);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 0);
  SetWindowPos(table, 0, 0, 0, 600, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Inst()->nLockedColumns, 3);
  EXPECT_EQ(Metric(10), 280 + bx);
}

TEST_F(LayoutTest, MovingAColumnAcrossTheLockedBlockAdjustsTheWantedCount) {
  ASSERT_TRUE(MakeTable(Wide(), 10, 10, 600, 200));
  ASSERT_TRUE(Send(TBL_SetLockedColumns, 2));
  // Out of the locked block: one fewer is wanted.
  ASSERT_TRUE(Send(TBL_SetColumnPos, 0, MAKELONG(3, 0)));
  EXPECT_EQ(Send(TBL_GetLockedColumns), 1);
  EXPECT_EQ(Inst()->nLockedColumns, 1);
  // Into it: one more.
  ASSERT_TRUE(Send(TBL_SetColumnPos, 4, MAKELONG(0, 0)));
  EXPECT_EQ(Send(TBL_ColumnAtPos, 0), 4);
  EXPECT_EQ(Send(TBL_GetLockedColumns), 2);
  // Within the scrolling columns: unchanged.
  ASSERT_TRUE(Send(TBL_SetColumnPos, 2, MAKELONG(4, 0)));
  EXPECT_EQ(Send(TBL_GetLockedColumns), 2);
}

TEST_F(LayoutTest, HitCodesByMaskAndPoint) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 200,
                        TBL_Style1_Active | TBL_Style1_ColumnInsert | TBL_Style1_SelectableCols));
  Send(TBL_SetTableFlags, TBL_Flag_SizableCols | TBL_Flag_MovableCols, 1);
  ShowRowHeader(40, TBL_RowHdr_Sizable);
  int hdr = Metric(0), grip = hdr - 3, band = 3, below = hdr + 5;
  // Columns: Id 40..100, Name 100..220, City 220..320.
  struct Case {
    const char* name;
    WORD mask;
    int x, y, code;
  };
  const Case kCases[] = {
      {"row-header edge", 0xFF, 41, band, 16},
      {"row-header edge, not asked", 0xFF & ~16, 41, band, 8},
      {"column edge", 0xFF, 97, band, 1},
      {"column edge 2 right", 0xFF, 102, band, 1},
      {"column edge 5 left", 0x1, 95, band, 0},
      {"grip of Name", 0x2 | 0x1, 150, grip, 2},
      {"7 pixels above the bottom: no grip", 0x2, 150, hdr - 7, 0},
      {"header band", 0x8, 150, band, 8},
      {"row header is not a grip", 0x2, 20, grip, 0},
      {"insertion at a column edge", 0x4, 219, below, 4},
      {"insertion at the row header", 0x4, 42, below, 4},
      {"inside a cell", 0xFF, 150, below, 0},
      {"past the last column", 0x7, 360, band, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitAt(c.mask, c.x, c.y), c.code);
  }
  // Hidden, the row header has no edge for sizing nor for insertion.
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 0);
  EXPECT_EQ(HitAt(16, 1, band), 0);
  EXPECT_EQ(HitAt(4, 1, below), 0);
  EXPECT_EQ(HitAt(4, 60, below), 4) << "Id's right edge";
}

struct Mark {
  int row;
  WORD flags;
  RECT rc;
};
std::vector<Mark> g_marks;
void MarkHook(HWND, HDC hdc, WORD row, WORD flags, RECT* rc) {
  g_marks.push_back({(short)row, flags, *rc});
  PatBlt(hdc, rc->left + 2, rc->top + 2, 4, 4, BLACKNESS);
}

TEST_F(LayoutTest, TheRowHeaderShowsMarksOrAColumn) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 400, 200));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 20));
  Send(TBL_SetHook, TBL_HookRowMark, (LPARAM)KrnProc(MarkHook));
  ASSERT_TRUE(Send(TBL_SetRowFlags, ROW_Edited, MAKELONG(1, 1)));
  ShowRowHeader(30, TBL_RowHdr_MarkEdits);
  g_marks.clear();
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  ASSERT_GE(g_marks.size(), 5u);
  int hdr = Metric(0), R = Metric(1), bx = Metric(4);
  EXPECT_EQ(g_marks[0].row, 0);
  EXPECT_EQ(g_marks[1].row, 1);
  EXPECT_TRUE(g_marks[1].flags & ROW_Edited);
  EXPECT_FALSE(g_marks[0].flags & ROW_Edited);
  EXPECT_EQ(g_marks[1].rc.left, 0);
  EXPECT_EQ(g_marks[1].rc.right, 30 - bx);
  EXPECT_EQ(g_marks[1].rc.top, hdr + R + 2 * bx);
  POINT ink = TstClientToScreen(table, 3, hdr + R + 2 * bx + 3);
  EXPECT_EQ(TstScreenPixel(ink.x, ink.y), RGB(0, 0, 0));
  // The row header's right edge is a solid line.
  POINT edge = TstClientToScreen(table, 30 - bx, hdr + 2 * R + 3);
  EXPECT_EQ(TstScreenPixel(edge.x, edge.y), RGB(0, 0, 0));
  // Without the mark flag and with a column named, the column's value is drawn there.
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_MarkEdits, 0);
  Send(TBL_SetRowHdrColumn, 0);
  Send(TBL_SetRowHdrFlags, TBL_RowHdr_ShowColumn, 1);
  g_marks.clear();
  InvalidateRect(table, nullptr, TRUE);
  UpdateWindow(table);
  EXPECT_TRUE(g_marks.empty());
  int ink2 = 0;
  for (int y = hdr + R; y < hdr + 2 * R - 2; y++)
    for (int x = 1; x < 30 - 2 * bx; x++) {
      POINT pt = TstClientToScreen(table, x, y);
      ink2 += TstScreenPixel(pt.x, pt.y) == RGB(0, 0, 0);
    }
  EXPECT_GT(ink2, 5) << "the text of row 1's Id in the row header";
  EXPECT_TRUE(TstSaveScreenshot(FDX_BINARY_DIR "/tests/table/rowheader.png"));
}

TEST_F(LayoutTest, TheTableTitleCountsInTheHeaderHeight) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  int one = Metric(0);
  Send(TBL_SetRowHdrTitle, 0, (LPARAM) "Row\r\nNo");
  EXPECT_EQ(Metric(0), one) << "hidden, the row header's title does not count";
  ShowRowHeader(40);
  EXPECT_EQ(Metric(0), one + Inst()->wExtLeading + Inst()->wFontHeight);
  char buf[16] = {};
  EXPECT_EQ(Send(TBL_GetRowHdrTitle, sizeof buf, (LPARAM)buf), 7);
  EXPECT_STREQ(buf, "Row\r\nNo");
}

TEST_F(LayoutTest, RowHeaderChangesRefusedByValidationChangeNothing) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  Send(TBL_SetHook, TBL_HookValidate, (LPARAM)KrnProc(ValidationAnswer));
  g_validation = 1;
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 3));
  ShowRowHeader(40);
  Inst()->idFocusColumn = TBL_ColumnIdBase + 1;  // an edit in progress
  g_validation = 0;
  EXPECT_FALSE(Send(TBL_SetRowHdrFlags, TBL_RowHdr_MarkEdits, 1));
  EXPECT_EQ(Inst()->wRowHeaderFlags, TBL_RowHdr_Visible);
  EXPECT_FALSE(Send(TBL_SetRowHdrFlags, TBL_RowHdr_Visible, 0));
  EXPECT_EQ(Inst()->wRowHeaderFlags, TBL_RowHdr_Visible);
  EXPECT_FALSE(Send(TBL_SetRowHdrWidth, 60));
  EXPECT_EQ(Send(TBL_GetRowHdrWidth), 40);
  Inst()->idFocusColumn = 0;
  g_validation = 1;
}

TEST_F(LayoutTest, SingleSelectionReselectsOnlyTheFocusRow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  ASSERT_TRUE(Send(TBL_SetFocusRow, 0, 4));
  for (int r : {1, 4, 6}) Send(TBL_SetRowFlags, ROW_Selected, MAKELONG(r, 1));
  ASSERT_TRUE(Send(TBL_SetTableFlags, TBL_Flag_SingleSelection, 1));
  for (int r = 0; r < 10; r++)
    EXPECT_EQ(Send(TBL_RowHasFlags, ROW_Selected, r) != 0, r == 4) << "row " << r;
  // Turning it on again changes nothing; off keeps the focus row selected.
  ASSERT_TRUE(Send(TBL_SetTableFlags, TBL_Flag_SingleSelection, 0));
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Selected, 4));
}

}  // namespace
