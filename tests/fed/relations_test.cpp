// Tab-order ownership, table columns through their table's messages, the table window's kind
// test, and the remaining object predicates.
#include "tests/fed/fed_fixture.h"

namespace {

// A stand-in table: answers the column state messages from one word of flags per column.
WORD g_columnFlags;
// The high word of lParam is a mask of flags. Message 1073 asks whether any of them is set; 1074
// sets them when wParam is nonzero and clears them otherwise. With flags 1, mask 1 and wParam 0
// the word becomes 0.
LRESULT TableProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 1073) return (g_columnFlags & HIWORD(lParam)) != 0;
  if (msg == 1074) {
    g_columnFlags = wParam ? (g_columnFlags | HIWORD(lParam)) : (g_columnFlags & ~HIWORD(lParam));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
// The record is made at WM_NCCREATE, before other messages need it, and returning 0 there makes
// CreateWindow fail. It is freed at WM_NCDESTROY, the last message a window gets.
LRESULT ColumnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && !FedCreateWindowRecord(hwnd, WobCreateParamsOf(lParam))) return 0;
  if (msg == WM_NCDESTROY) FedDestroyWindowRecord(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
WORD TableKind(HWND hwnd) {
  char name[20] = "";
  GetClassName(hwnd, name, sizeof name);
  return lstrcmp(name, "TestTable") == 0 ? 2 : 0;
}

TEST_F(FedTest, TableColumnsAreShownAndEnabledThroughTheirTable) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = TableProc;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = "TestTable";
  ASSERT_TRUE(RegisterClass(&wc));
  wc.lpfnWndProc = ColumnProc;
  // Set after the table's class is registered, so only the column class gets the extra bytes.
  wc.cbClsExtra = 10;
  wc.cbWndExtra = 2;
  wc.lpszClassName = "TestColumn";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND table = CreateWindow("TestTable", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, KrnProgramInstance(), nullptr);
  // Reaches ColumnProc through the create parameters and gives the window its type.
  WobCreateParams p = {kObjColumn, WCP_RUNMODE, nullptr};
  HWND column = CreateWindow("TestColumn", "", WS_CHILD, 0, 0, 10, 10, table, 0, KrnProgramInstance(), &p);
  ASSERT_TRUE(column);
  EXPECT_EQ(WobGetObjType(column), kObjColumn);
  EXPECT_TRUE(WobIsFormChildOrColumn(column));
  // Flag 1 is the column's visible state. It lives in the table, so hiding and showing the column
  // must go through the table's messages and leave the flag set again at the end.
  g_columnFlags = 1;
  EXPECT_TRUE(WobShowWindow(column, SW_HIDE));    // it was visible
  EXPECT_FALSE(WobShowWindow(column, SW_SHOW));   // it was hidden
  EXPECT_EQ(g_columnFlags & 1, 1);
  WobEnableWindow(column, TRUE);
  EXPECT_TRUE(WobIsWindowEnabled(column));
  WobEnableWindow(column, FALSE);
  EXPECT_FALSE(WobIsWindowEnabled(column));
  // The table window's classes count as engine windows through its kind test.
  EXPECT_FALSE(WobIsEngineWindow(table));
  // Nothing about the window changes; only the installed test makes the engine recognise its
  // class.
  WobSetTableKindTest(TableKind);
  EXPECT_TRUE(WobIsEngineWindow(table));
  WobSetTableKindTest(nullptr);
  EXPECT_FALSE(WobShowWindow(0, SW_SHOW));
}

TEST_F(FedTest, TabOrderDialogsBelongToTopLevelObjects) {
  HWND form = Top(kObjForm, FALSE);
  HWND field = Control(form, kObjField);
  HWND box = CreateWindow("Static", "", WS_POPUP, 0, 0, 5, 5, 0, 0, KrnProgramInstance(), nullptr);
  EXPECT_TRUE(FedIsTabOrderOwner(form));
  EXPECT_FALSE(FedIsTabOrderOwner(field));
  EXPECT_FALSE(FedHasTabOrderBox(form));
  EXPECT_FALSE(WobIsActiveForm(form));
  // The form counts as active as soon as this word holds a dialog.
  WobSetObjWord(form, WOW_TABORDER, box);
  EXPECT_EQ(FedGetTabOrderBox(form), box);
  EXPECT_EQ(FedFindTabOrderBox(form), box);
  EXPECT_TRUE(WobIsActiveForm(form));
  EXPECT_EQ(FedTabOrderForm(form), form);
  EXPECT_EQ(FedFindTabOrderBox(field), 0);   // not a form class
  // An MDI child shows its frame's dialog while it is the active child.
  HWND mdi = Top(kObjMdi, FALSE, "Fdx:MDIFrame");
  // An MDI child gets its create parameters through the lParam of MDICREATESTRUCT.
  WobCreateParams p = {kObjForm, 0, nullptr};
  MDICREATESTRUCT mcs = {"Fdx:Form", "", KrnProgramInstance(), 0, 0, 100, 80, 0, (LPARAM)&p};
  HWND child = (HWND)SendMessage(WobGetMdiClient(mdi), WM_MDICREATE, 0, (LPARAM)&mcs);
  ASSERT_TRUE(child);
  EXPECT_FALSE(FedIsTabOrderOwner(child));
  // The dialog is stored on the frame only. The child finds it through the frame, and the frame
  // names its active child as the form whose tab order is shown.
  WobSetObjWord(mdi, WOW_TABORDER, box);
  EXPECT_EQ(FedFindTabOrderBox(child), box);
  EXPECT_EQ(FedTabOrderForm(mdi), child);
}

TEST_F(FedTest, BordersPalettesAndFormFillers) {
  HWND form = Top(kObjForm, TRUE);
  HWND list = Control(form, kObjListBox);
  HWND field = Control(form, kObjField, WS_BORDER, 101);
  HWND plainField = Control(form, kObjField, 0, 102);
  EXPECT_TRUE(WobHas3dBorder(list, kObjListBox));
  // Compared with the edit control's own answer, because a field has a 3D border exactly when its
  // edit window has a border.
  EXPECT_EQ(WobHas3dBorder(field, kObjField), WobEditHasBorder(field));
  EXPECT_FALSE(WobHas3dBorder(plainField, kObjPush));
  EXPECT_TRUE(WobIsPaletteOwner(form));
  EXPECT_FALSE(WobIsPaletteOwner(list));
  HWND custom = Control(form, kObjCustom, 0, 103);
  EXPECT_FALSE(WobIsFormFillObject(custom));
  WobSetCustomFlags(custom, WCF_TILE | WCF_ETCHED, TRUE);
  EXPECT_TRUE(WobIsFormFillObject(custom));
  EXPECT_TRUE(WobHas3dBorder(custom, kObjCustom));
  EXPECT_FALSE(WobIsHollowObject(custom));
  SIZE border;
  // FALSE means no thick border, but the size is filled in all the same: one system border here,
  // two once the thick border flag is set.
  EXPECT_FALSE(WobGetBorderSize(form, &border));
  EXPECT_EQ(border.cx, GetSystemMetrics(SM_CXBORDER));
  WobSetFormFlags(form, WFF_THICKBORDER, TRUE);
  EXPECT_TRUE(WobGetBorderSize(form, &border));
  EXPECT_EQ(border.cy, 2 * GetSystemMetrics(SM_CYBORDER));
  EXPECT_FALSE(WobIsSelected(list));
  EXPECT_FALSE(WobHoldsPicture(list));
}

}  // namespace
