// The form view: switching kinds (the record and the buttons rebuilt between kinds 2 and 3, the
// list record kept), field heights and the 8-pixel grid, the navigation bar's row number and
// count, the buttons' states and the keys and buttons that move the focus row.
#include <algorithm>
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

TEST_F(FormViewTest, SwitchingKindsRebuildsTheRecordAndKeepsTheListRecord) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  FARPTR list = Inst()->lpListViewData;
  ASSERT_TRUE(list);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  for (int k = 0; k < 5; k++) EXPECT_TRUE(IsWindow(Button(k))) << k;
  EXPECT_FALSE(IsWindowVisible(Button(4))) << "switch is shown only while split";
  FARPTR form = Inst()->lpFormViewData;
  // To the list and back: both records are the same blocks.
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  EXPECT_FALSE(Button(0)) << "the list view has no navigation buttons";
  EXPECT_EQ(Inst()->lpListViewData, list);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  EXPECT_EQ(Inst()->lpFormViewData, form);
  // Kind 3: no buttons, no bar, no border or scroll bars; back to 2 makes the buttons anew.
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewField));
  EXPECT_FALSE(Button(0));
  EXPECT_EQ(Metric(0), 0) << "no navigation bar";
  EXPECT_EQ(GetWindowLong(table, GWL_STYLE) & (WS_BORDER | WS_VSCROLL | WS_HSCROLL), 0);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  EXPECT_TRUE(GetWindowLong(table, GWL_STYLE) & WS_BORDER) << "put back on leaving kind 3";
  EXPECT_TRUE(IsWindow(Button(0)));
  EXPECT_GE(Metric(0), 28) << "22-pixel buttons and 6 more";
  EXPECT_EQ(Inst()->lpListViewData, list);
}

TEST_F(FormViewTest, FieldHeightsAndTheGrid) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  int cw = Metric(2), R = Metric(1);
  // Name: 40 characters in 20 characters' width takes two lines; City: 200 in 100 pixels.
  Send(TBL_SetMaxLength, 1, 40);
  Send(TBL_SetColumnWidth, 1, 20 * cw);
  Send(TBL_SetMaxLength, 2, 12);
  Send(TBL_SetColumnWidth, 2, 12 * cw);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  UpdateWindow(table);
  EXPECT_EQ(Column(1).wFieldHeight, 2 * R);
  EXPECT_EQ(Column(2).wFieldHeight, R) << "a column as wide as its length is one line";
  int lastBottom = 0;
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const TblColumn& c = Column(i);
    ASSERT_TRUE(c.dwFlags & COL_Placed);
    EXPECT_EQ(c.xField % 8, 0);
    EXPECT_EQ(c.yField % 8, 0);
    EXPECT_EQ(c.xField, Column(0).xField) << "stacked in one column";
    EXPECT_GE(c.yField, lastBottom + R - 3) << "a label line between fields, rounded down";
    EXPECT_GE(c.yField, Metric(0)) << "below the bar";
    lastBottom = c.yField + c.wFieldHeight;
  }
  // The same table made again lays out the same.
  std::vector<POINT> places;
  for (int i = 0; i < 3; i++) places.push_back({Column(i).xField, Column(i).yField});
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  for (int i = 0; i < 3; i++) Column(i).dwFlags &= ~COL_Placed;
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  UpdateWindow(table);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Column(i).xField, places[i].x);
    EXPECT_EQ(Column(i).yField, places[i].y);
  }
}

TEST_F(FormViewTest, NewFieldsComeBelowThePlacedOnes) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  for (int i = 0; i < 3; i++) Send(TBL_SetMaxLength, i, 4);
  Column(2).xField = 200, Column(2).yField = 160;  // City has a place, Id and Name not
  Column(2).dwFlags |= COL_Placed;
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  UpdateWindow(table);
  EXPECT_EQ(Column(2).xField, 200) << "a place once set stays";
  EXPECT_EQ(Column(2).yField, 160);
  int bottom = 160 + Column(2).wFieldHeight;
  EXPECT_GE(Column(0).yField, bottom + Metric(1) - 3);
  EXPECT_GT(Column(1).yField, Column(0).yField);
  EXPECT_EQ(Column(0).yField % 8, 0);
}

TEST_F(FormViewTest, RowNumberAndCount) {
  ASSERT_TRUE(MakeTable(ThreeColumns(), 10, 10, 560, 300));  // the count box fits
  struct Case {
    const char* what;
    int last;       // the range's last row, -1 empty; -2 an open count
    bool ofShown;   // "of:" and the count box
  };
  for (const Case& k : {Case{"known count", 9, true}, Case{"empty table", -1, true},
                        Case{"open count", -2, false}}) {
    SCOPED_TRACE(k.what);
    if (k.last == -2) {
      Send(TBL_FillWindow);
    } else {
      Send(TBL_SetRowRange, 0, MAKELONG(0, k.last));
    }
    ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
    TblFormViewData* v = Form();
    const RECT& of = RECT{v->xOf, v->yOf, v->xOf + v->cxOf, v->yOf + v->cyOf};
    EXPECT_EQ(InkIn(of.left, of.top, of.right, of.bottom), k.ofShown);
    EXPECT_EQ(InkIn(v->rcCount.left + 2, v->rcCount.top + 2, v->rcCount.right - 2,
                    v->rcCount.bottom - 2),
              k.ofShown);
    EXPECT_TRUE(InkIn(v->rcNumber.left + 2, v->rcNumber.top + 2, v->rcNumber.right - 2,
                      v->rcNumber.bottom - 2))
        << "the row number always shows";
    ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  }
}

TEST_F(FormViewTest, NavigationButtonsAndKeysMoveTheFocusRow) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
  Send(TBL_SetFocusRow, 0, 0);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  UpdateWindow(table);
  SetFocus(table);
  TstPump();
  auto click = [&](int k) {
    RECT r;
    GetWindowRect(Button(k), &r);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto enabled = [&](int k) { return IsWindowEnabled(Button(k)) != 0; };
  EXPECT_FALSE(enabled(0));
  EXPECT_FALSE(enabled(1));
  EXPECT_TRUE(enabled(2));
  click(2);
  EXPECT_EQ(FocusRow(), 1);
  EXPECT_EQ(Cell(1, 1), "r1c1");
  click(3);
  EXPECT_EQ(FocusRow(), 9);
  EXPECT_FALSE(enabled(2));
  EXPECT_FALSE(enabled(3));
  EXPECT_TRUE(enabled(0));
  click(1);
  EXPECT_EQ(FocusRow(), 8);
  click(0);
  EXPECT_EQ(FocusRow(), 0);
  SetFocus(table);
  TstKey(VK_DOWN);
  EXPECT_EQ(FocusRow(), 1);
  TstKey(VK_END);
  EXPECT_EQ(FocusRow(), 9);
  TstKey(VK_DOWN);
  EXPECT_EQ(FocusRow(), 9) << "clamped to the rows";
  TstKey(VK_HOME);
  EXPECT_EQ(FocusRow(), 0);
  EXPECT_NE(std::count(notes.begin(), notes.end(), TBN_RowSelected), 0);
}

TEST_F(FormViewTest, NextAndLastStayEnabledOnAnOpenCount) {
  ASSERT_TRUE(MakeTable(ThreeColumns()));
  Send(TBL_FillWindow);
  ASSERT_TRUE(Inst()->wFlags2 & F2_CountOpen);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  int last = Inst()->nLastRow;
  Send(TBL_SetFocusRow, 0, last);
  SendMessage(table, TBL_SetView, TBL_ViewForm, 0);
  EXPECT_EQ(FocusRow(), last);
  EXPECT_TRUE(IsWindowEnabled(Button(2)));
  EXPECT_TRUE(IsWindowEnabled(Button(3)));
  SetFocus(table);
  TstKey(VK_DOWN);
  EXPECT_EQ(FocusRow(), last + 1) << "the next row is fetched";
}

class FieldMoveTest : public FormViewTest {
 protected:
  void SetUp() override {
    FormViewTest::SetUp();
    ASSERT_TRUE(MakeTable({{"Id", 60, COL_Visible}, {"Name", 120, COL_Visible | COL_Editable}}, 10,
                          10, 400, 300, TBL_Style1_Active, TBL_Style2_MovableFields));
    Send(TBL_SetMaxLength, 0, 6);
    Send(TBL_SetMaxLength, 1, 12);
    Send(TBL_SetRowRange, 0, MAKELONG(0, 9));
    ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
    UpdateWindow(table);
    TstPump();
  }
  // A point inside field i, on the screen.
  POINT InField(int i) {
    return TstClientToScreen(table, Column(i).xField + 10, Column(i).yField + 8);
  }
  POINT LabelOf(int i) {  // on the label's text, left of the field
    return TstClientToScreen(table, Column(i).xField - Metric(2) - 6, Column(i).yField + 4);
  }
  POINT Cursor() {
    POINT pt;
    GetCursorPos(&pt);
    return pt;
  }
  int Moved() { return (int)std::count(notes.begin(), notes.end(), TBN_ColumnWidth); }
};

TEST_F(FieldMoveTest, ADropLandsOnTheNearestGridPoint) {
  // The label lies left of the field, so the field's x is kept clear of it: 93 and 91 round as
  // 13 and 11 do.
  for (int raw : {93, 91}) {
    SCOPED_TRACE(raw);
    POINT label = LabelOf(1);
    TstMouseDown(label.x, label.y);
    TstPump();
    ASSERT_EQ(GetCapture(), table) << "a press on a label moves at once";
    // The mouse sits on the label's corner; the field keeps its offset from it.
    POINT corner = Cursor(), field = TstClientToScreen(table, Column(1).xField, 0);
    int offset = field.x - corner.x;
    POINT to = TstClientToScreen(table, raw - offset, 150);
    TstMouseMove(to.x, to.y);
    TstMouseUp(to.x, to.y);
    TstPump();
    EXPECT_NE(GetCapture(), table);
    EXPECT_EQ(Column(1).xField, raw == 93 ? 96 : 88);
    EXPECT_EQ(Column(1).yField % 8, 0);
  }
  EXPECT_EQ(Moved(), 2) << "each drop is notified";
  EXPECT_FALSE(Inst()->wFlags3 & F3_AutoLayout);
}

TEST_F(FieldMoveTest, ADropOutsideTheTableLeavesTheField) {
  int x = Column(1).xField, y = Column(1).yField;
  POINT label = LabelOf(1);
  TstMouseDown(label.x, label.y);
  TstPump();
  ASSERT_EQ(GetCapture(), table);
  RECT r = TstWindowRect(table);
  TstMouseMove(r.right + 30, r.bottom + 30);
  TstMouseUp(r.right + 30, r.bottom + 30);
  TstPump();
  EXPECT_EQ(Column(1).xField, x);
  EXPECT_EQ(Column(1).yField, y);
  EXPECT_EQ(Moved(), 0);
}

TEST_F(FieldMoveTest, APressOnAFieldIsAClickUnlessHeld) {
  // Released at once: the held press reaches the table after the release.
  POINT in = InField(1);
  TstMouseDown(in.x, in.y);
  TstPump();
  EXPECT_EQ(Inst()->idFocusColumn, 0) << "the press is held back";
  TstMouseUp(in.x, in.y);
  TstPump();
  EXPECT_EQ(Inst()->idFocusColumn, TBL_ColumnIdBase + 1) << "then replayed as a click";
  EXPECT_NE(GetCapture(), table);
  Send(TBL_KillFocus);
  TstRunClock(GetDoubleClickTime() + 10);
  // Moved by more than two border widths before the hold time: a click too.
  TstMouseDown(in.x, in.y);
  TstMouseMove(in.x + 3 * GetSystemMetrics(SM_CXBORDER), in.y);
  TstPump();
  TstRunClock(GetDoubleClickTime() + 10);
  EXPECT_NE(GetCapture(), table) << "no move";
  TstMouseUp(in.x, in.y);
  TstPump();
  TstRunClock(GetDoubleClickTime() + 10);
  // Held still for the double-click time: the move begins.
  in = InField(0);
  TstMouseDown(in.x, in.y);
  TstPump();
  TstRunClock(GetDoubleClickTime() + 10);
  EXPECT_EQ(GetCapture(), table) << "a held press starts a move";
  TstMouseUp(in.x, in.y);
  TstPump();
  EXPECT_EQ(Moved(), 1);
}

}  // namespace

namespace {

// Fields that the owner places (messages 1123 and 1124), and a field's width sized at its right
// edge with table flag 0x1.
TEST_F(FieldMoveTest, TheOwnerPlacesFieldsBelowTheBar) {
  int bar = Metric(0);
  EXPECT_TRUE(Send(TBL_IsAutoLayout));
  ASSERT_TRUE(Send(TBL_PlaceField, 1, MAKELONG(200, 40)));
  EXPECT_FALSE(Send(TBL_IsAutoLayout)) << "the owner places the fields now";
  EXPECT_EQ(Column(1).xField, 200);
  EXPECT_EQ(Column(1).yField, 40 + bar) << "y is counted from the bar's bottom";
  EXPECT_EQ(Send(TBL_GetFieldPlace, 1), MAKELONG(200, 40));
  Column(0).dwFlags &= ~COL_Placed;
  EXPECT_EQ(Send(TBL_GetFieldPlace, 0), 0) << "no place yet";
  Send(TBL_SetView, TBL_ViewColumns);
  EXPECT_FALSE(Send(TBL_PlaceField, 1, MAKELONG(8, 8))) << "only in a form view";
}

TEST_F(FieldMoveTest, AFieldIsSizedAtItsRightEdge) {
  int cw = Metric(2);
  // Without table flag 0x1 a press at the edge is a press on the field.
  POINT edge = TstClientToScreen(table, Column(1).xField + Column(1).wWidth, Column(1).yField + 6);
  TstMouseDown(edge.x, edge.y);
  TstMouseUp(edge.x, edge.y);
  TstPump();
  EXPECT_EQ(Column(1).wWidth, 120);
  TstRunClock(1000);  // the next press is no double click
  ASSERT_TRUE(Send(TBL_SetTableFlags, TBL_Flag_SizableCols, TRUE));
  struct {
    int dx, width;
  } cases[] = {{40, 161}, {-400, 4 * cw + 1}};  // wider; never below four characters
  for (auto& c : cases) {
    SCOPED_TRACE(c.dx);
    notes.clear();
    edge = TstClientToScreen(table, Column(1).xField + Column(1).wWidth, Column(1).yField + 6);
    TstMouseDown(edge.x, edge.y);
    TstPump();
    ASSERT_EQ(GetCapture(), table);
    TstMouseMove(edge.x + c.dx / 2, edge.y);
    TstMouseMove(edge.x + c.dx, edge.y);
    TstMouseUp(edge.x + c.dx, edge.y);
    TstPump();
    EXPECT_NE(GetCapture(), table);
    EXPECT_EQ(Column(1).wWidth, c.width);
    EXPECT_EQ(Moved(), 1) << "the new width is notified";
    TstRunClock(1000);
  }
}

}  // namespace
