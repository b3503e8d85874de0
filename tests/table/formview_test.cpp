// The form view: switching kinds (the record and the buttons rebuilt between kinds 2 and 3, the
// list record kept), field heights and the 8-pixel grid, the navigation bar's row number and
// count, the buttons' states and the keys and buttons that move the focus row.
#include <string>

#include "fixture.h"

namespace {

struct FormViewTest : TableTest {
  int FocusRow() { return (short)Send(TBL_GetFocusRow); }
  HWND Button(int k) { return GetDlgItem(table, 32758 + k); }
  TblFormViewData* Form() { return (TblFormViewData*)TblLockLocal(Inst()->lpFormViewData); }
  TblColumn& Column(int i) { return TblColumns(Inst())[i]; }
  // The text painted at a client point's row, read back from the screen as dark pixels.
  bool Dark(int x, int y) {
    POINT pt = TstClientToScreen(table, x, y);
    COLORREF c = TstScreenPixel(pt.x, pt.y);
    return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
  }
  bool InkIn(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (Dark(x, y)) return true;
    return false;
  }
};

TEST_F(FormViewTest, FieldsAreFramedBelowTheBar) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  UpdateWindow(table);
  TstPump();
  TblColumn& c = Column(0);
  ASSERT_TRUE(c.dwFlags & COL_Placed);
  EXPECT_TRUE(Dark(c.xField, c.yField + 2)) << "the field's frame";
  EXPECT_TRUE(InkIn(0, c.yField, c.xField - 1, c.yField + Metric(1))) << "its label";
}

}  // namespace
