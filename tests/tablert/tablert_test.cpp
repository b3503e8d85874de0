// The language drives table windows: compiled outlines fill the engine's live tables from a
// scratch SQLite database with KorTblPopulate (all at once, on demand, in the background on the
// virtual clock), read and write the context row's cells, sort, sum, copy and paste rows and
// write their edits back; the rows the table shows are checked against what SQLite returns.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/textread.h"
#include "builtins/edit.h"
#include "builtins/tables.h"
#include "fed/tableglue.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

// KorTblPopulate with TBL_FillAll into the table's own columns: every row of the SELECT, in its
// order, as SQLite returns it.
TEST_F(TableRunTest, FillAllIntoColumnsShowsEverySelectedRow) {
  Orders(40);
  HITEM t = OrdersTable({"colId", "colCustomer", "colTotal"});
  OnWindow(t, "KOM_Create", {{0, SET,
            "nOk = nOk + KorTblPopulate(hWndForm, hSql, 'SELECT id, customer, total FROM orders WHERE id > 3 "
            "ORDER BY id DESC INTO :colId, :colCustomer, :colTotal', TBL_FillAll)"}});
  Startup({});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  ASSERT_TRUE(IsWindow(Tbl()));
  std::vector<std::string> shown = Shown(Tbl());
  ASSERT_EQ(shown.size(), 37u);
  EXPECT_EQ(shown, Rows("SELECT id, customer, total FROM orders WHERE id > 3 ORDER BY id DESC"));
}

// A SELECT without INTO on a table without columns makes one column per select item, titled
// with its name; an empty result leaves the range 0 .. -1 and answers TRUE.
TEST_F(TableRunTest, AutomaticColumnsAndAnEmptyFill) {
  Orders(5);
  Window(ITYP_TableWindow, "tblOrders");
  HITEM empty = Var(ITYP_NumberVar, "nEmpty");
  HITEM hOther = Var(ITYP_WindowVar, "hOther");
  Window(ITYP_TableWindow, "tblOther");
  Startup({{0, SET, "nOk = nOk + KorTblPopulate(hTbl, hSql, 'SELECT id, customer AS who FROM orders ORDER BY id', TBL_FillAll)"},
           {0, SET, "hOther = KorCreateWindow(tblOther, hWndNULL)"},
           {0, SET, "nEmpty = KorTblPopulate(hOther, hSql, 'SELECT id FROM orders WHERE id < 0', TBL_FillAll)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  ASSERT_EQ(SendMessage(Tbl(), TBL_GetColumnCount, 0, 0), 2);
  EXPECT_EQ(Title(Tbl(), 0), "id");
  EXPECT_EQ(Title(Tbl(), 1), "who");
  EXPECT_EQ(Shown(Tbl()), Rows("SELECT id, customer FROM orders ORDER BY id"));
  EXPECT_EQ(Number(empty), "1");
  EXPECT_EQ((SHORT)SendMessage(Handle(hOther), TBL_GetLastRow, 0, 0), -1);
  EXPECT_TRUE(Shown(Handle(hOther)).empty());
}

// A long column of a SELECT without INTO comes whole into its automatic column and into a
// list's lines, read with the long-data reads past the 255 bytes of a select buffer; a null
// one is empty.
TEST_F(TableRunTest, LongColumnsComeWholeIntoAutomaticColumnsAndLists) {
  Orders(1);
  Exec("CREATE TABLE notes (id INTEGER, body LONG VARCHAR);"
       "INSERT INTO notes VALUES (1, 'short'), (2, NULL), (3, replace(hex(zeroblob(300)), '0', 'x') || 'end');");
  Window(ITYP_TableWindow, "tblOrders");
  HITEM f = Window(ITYP_FormWindow, "frmList");
  Child(f, ITYP_ListBox, "lbNotes");
  HITEM hForm = Var(ITYP_WindowVar, "hForm");
  OnWindow(f, "KOM_Create", {{0, SET, "nOk = nOk + KorListPopulate(lbNotes, hSql, 'SELECT body, id FROM notes ORDER BY id')"}});
  Startup({{0, SET, "nOk = nOk + KorTblPopulate(hTbl, hSql, 'SELECT id, body FROM notes ORDER BY id', TBL_FillAll)"},
           {0, SET, "hForm = KorCreateWindow(frmList, hWndNULL)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "3");
  EXPECT_EQ(Shown(Tbl(), 1024), Rows("SELECT id, ifnull(body, '') FROM notes ORDER BY id"));
  HWND list = GetWindow(Handle(hForm), GW_CHILD);
  while (list && RunObjType(list) != RUN_OBJ_LISTBOX) list = GetWindow(list, GW_HWNDNEXT);
  ASSERT_TRUE(list);
  std::vector<std::string> lines;
  for (int i = 0; i < (int)SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
    std::string line((size_t)SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0) + 1, 0);
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)line.data());
    lines.push_back(line.c_str());
  }
  EXPECT_EQ(lines, Rows("SELECT ifnull(body, '') || char(9) || id FROM notes ORDER BY id"));
}

// The columns a SELECT without INTO makes while the application runs are the engine's columns:
// the user's edit of a cell is validated by the table's KOM_Validate action with hWndItem the
// column, and the column's cells take a text colour.
TEST_F(TableRunTest, ColumnsMadeAtRunTimeAreTheEnginesColumns) {
  Orders(3);
  HITEM t = Window(ITYP_TableWindow, "tblOrders");
  HITEM hCol = Var(ITYP_WindowVar, "hCol");
  HITEM colored = Var(ITYP_NumberVar, "nColored");
  OnWindow(t, "KOM_Validate", {{0, SET, "hCol = hWndItem"},
                               {0, SET, "nColored = KorTblSetCellTextColor(hWndItem, COLOR_Red, FALSE)"},
                               {0, ITYP_ReturnStmt, "VALIDATE_Ok"}});
  Startup({{0, SET, "nOk = nOk + KorTblPopulate(hTbl, hSql, 'SELECT id, customer FROM orders ORDER BY id', TBL_FillAll)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  HWND column = (HWND)SendMessage(Tbl(), TBL_GetColumnWindow, 1, 0);
  ASSERT_TRUE(column);
  EXPECT_EQ(RunObjType(column), RUN_OBJ_COLUMN);
  // The user types into the customer cell of the first row, then moves to the next row.
  WORD cell[4] = {0, (WORD)column, 0, 0};
  ASSERT_TRUE(SendMessage(Tbl(), TBL_SetFocusCell, 0, (LPARAM)cell));
  TstPump();
  TstType("X");
  WORD next[4] = {1, (WORD)column, 0, 0};
  EXPECT_TRUE(SendMessage(Tbl(), TBL_SetFocusCell, 0, (LPARAM)next));
  TstPump();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Handle(hCol), column);
  EXPECT_EQ(Number(colored), "1");
  SendMessage(Tbl(), TBL_SetContextRow, 0, 0);
  EXPECT_EQ(SendMessage(column, TBL_GetCellColour, 0, 0), 0x0000FF);
}

// Columns made in the designer stay when the select list has as many items, and the fill fails
// when it has another number; KorTblDestroyColumns leaves them.
TEST_F(TableRunTest, DesignerColumnsKeptByCountAndNotDestroyed) {
  Orders(3);
  OrdersTable({"colA", "colB"});
  HITEM wrong = Var(ITYP_NumberVar, "nWrong");
  HITEM destroyed = Var(ITYP_NumberVar, "nDestroyed");
  Startup({{0, SET, "nOk = nOk + KorTblPopulate(hTbl, hSql, 'SELECT customer, id FROM orders ORDER BY id', TBL_FillAll)"},
           {0, SET, "nWrong = KorTblPopulate(hTbl, hSql, 'SELECT id FROM orders', TBL_FillAll)"},
           {0, SET, "nDestroyed = KorTblDestroyColumns(hTbl)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  EXPECT_EQ(Number(wrong), "0");
  EXPECT_EQ(Number(destroyed), "0");
  ASSERT_EQ(SendMessage(Tbl(), TBL_GetColumnCount, 0, 0), 2);
  EXPECT_EQ(Title(Tbl(), 0), "colA");
}

// A KOM_FetchRow action that answers TBL_NoMoreRows ends the rows without any SQL fetch; one
// that answers nothing lets the table's SQL fetch give them.
TEST_F(TableRunTest, AFetchRowActionAnswersFirst) {
  Orders(6);
  HITEM t = OrdersTable({"colId"});
  HITEM fetched = Var(ITYP_NumberVar, "nFetched");
  Var(ITYP_NumberVar, "nStop");
  OnWindow(t, "KOM_FetchRow", {{0, ITYP_IfStmt, "lParam >= nStop"}, {1, ITYP_ReturnStmt, "TBL_NoMoreRows"}});
  OnWindow(t, "KOM_FetchRowDone", {{0, SET, "nFetched = nFetched + 1"}});
  OnWindow(t, "KOM_Create", {{0, SET, "nStop = 2"},
                             {0, SET, "nOk = nOk + KorTblPopulate(hWndForm, hSql, 'SELECT id FROM orders ORDER BY id INTO :colId', TBL_FillAll)"}});
  Startup({});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Number(fetched), "2");   // rows 0 and 1: the last look at row 0 finds it present
}

// TBL_FillAllBackground: the first screen at once, then one row per 250 ms tick on the virtual
// clock; a cell with the focus pauses the fill, which goes on once the focus leaves it, and
// KOM_FetchDone comes at the end.
TEST_F(TableRunTest, TheBackgroundFillFetchesARowPerTickAndWaitsForAFocusCell) {
  Orders(30);
  HITEM t = OrdersTable({"colId"});
  HITEM done = Var(ITYP_NumberVar, "nDone");
  OnWindow(t, "KOM_Create", {{0, SET, "nOk = nOk + KorTblPopulate(hWndForm, hSql, 'SELECT id FROM orders ORDER BY id INTO :colId', TBL_FillAllBackground)"}});
  OnWindow(t, "KOM_FetchDone", {{0, SET, "nDone = nDone + 1"}});
  Startup({});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  int first = Present();
  ASSERT_GT(first, 0);
  ASSERT_LT(first, 30);
  // The fill starts after the rows visible when it began: ticks pass over the rows the first
  // screen fetched, then each tick brings one more.
  int ticks = 0;
  while (Present() == first && ticks < 40) TstRunClock(250), ticks++;
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  ASSERT_EQ(Present(), first + 1);
  TstRunClock(750);
  EXPECT_EQ(Present(), first + 4);
  WORD cell[4] = {0, (WORD)SendMessage(Tbl(), TBL_GetColumnWindow, 0, 0), 0, 0};
  ASSERT_TRUE(SendMessage(Tbl(), TBL_SetFocusCell, 0, (LPARAM)cell));
  TstRunClock(1000);
  EXPECT_EQ(Present(), first + 4);
  SendMessage(Tbl(), TBL_SetFocusRow, 0, 0);   // the focus leaves the cell for the row
  WORD focus[4] = {0, 0, 0, 0};
  SendMessage(Tbl(), TBL_GetFocus, 0, (LPARAM)focus);
  ASSERT_EQ(focus[1], 0);
  EXPECT_EQ(Number(done), "0");
  TstRunClock(250 * 40);
  EXPECT_EQ(Shown(Tbl()), Rows("SELECT id FROM orders ORDER BY id"));
  EXPECT_EQ(Number(done), "1");
}

// The table's actions that the tests below run: "On KOM_User" of the table.
class TableEditTest : public TableRunTest {
 protected:
  // A table of id and customer filled with every order by id; hEdit prepared with statement.
  HITEM Filled(int orders, const char* statement) {
    Orders(orders);
    HITEM t = OrdersTable({"colId", "colCustomer"});
    Var(ITYP_SqlHandleVar, "hEdit");
    std::string prepare = std::string("nOk = nOk + SqlPrepare(hEdit, '") + statement + "')";
    prepared = prepare;
    OnWindow(t, "KOM_Create", {{0, SET, "nOk = nOk + SqlConnect(hEdit)"},
                               {0, SET, prepared.c_str()},
                               {0, SET, "nOk = nOk + KorTblPopulate(hWndForm, hSql, 'SELECT id, customer FROM orders ORDER BY id INTO :colId, :colCustomer', TBL_FillAll)"}});
    return t;
  }
  void Act(HITEM t, const std::vector<Line>& lines) {
    OnWindow(t, "KOM_User", lines);
    Startup({});
    Run();
  }
  void User() { RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0); }
  std::string prepared;
};

// Sorting moves an edited record together with its edit mark: KorTblDoUpdates then writes that
// record, and no other.
TEST_F(TableEditTest, ASortKeepsTheEditWithItsRecordForTheUpdate) {
  HITEM t = Filled(5, "UPDATE orders SET customer = :colCustomer WHERE id = :colId");
  HITEM sorted = Var(ITYP_NumberVar, "nSorted");
  Act(t, {{0, CALL, "KorTblSetContext(hWndForm, 1)"},
          {0, CALL, "KorTblSetColumnText(hWndForm, 2, 'Edited')"},
          {0, CALL, "KorTblSetRowFlags(hWndForm, 1, ROW_Edited, TRUE)"},
          {0, SET, "nSorted = KorTblSortRows(hWndForm, 2, TBL_SortIncreasing)"},
          {0, SET, "nOk = nOk + KorTblDoUpdates(hWndForm, hEdit, TRUE)"},
          {0, SET, "nOk = nOk + SqlCommit(hEdit)"}});
  EXPECT_EQ(Number(ok), "4");
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(sorted), "1");
  EXPECT_EQ(Number(ok), "6");
  // Increasing by customer: C995 .. C999 with the edited order last ("Edited" > "C...").
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"5|C995", "4|C996", "3|C997", "1|C999", "2|Edited"}));
  EXPECT_EQ(Rows("SELECT id, customer FROM orders ORDER BY id"),
            (std::vector<std::string>{"1|C999", "2|Edited", "3|C997", "4|C996", "5|C995"}));
  EXPECT_FALSE(SendMessage(Tbl(), TBL_RowHasFlags, ROW_Edited, 4));   // cleared by the update
}

// KorTblDeleteSelected over three adjacent selected rows deletes all three, in the table and in
// the database; a row the table made new is not sent to the database.
TEST_F(TableEditTest, DeletingThreeAdjacentSelectedRows) {
  HITEM t = Filled(6, "DELETE FROM orders WHERE id = :colId");
  Act(t, {{0, CALL, "KorTblSetRowFlags(hWndForm, 1, ROW_Selected, TRUE)"},
          {0, CALL, "KorTblSetRowFlags(hWndForm, 2, ROW_Selected, TRUE)"},
          {0, CALL, "KorTblSetRowFlags(hWndForm, 3, ROW_Selected, TRUE)"},
          {0, SET, "nOk = nOk + KorTblDeleteSelected(hWndForm, hEdit)"},
          {0, SET, "nOk = nOk + SqlCommit(hEdit)"}});
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "6");
  EXPECT_EQ(Rows("SELECT id FROM orders ORDER BY id"), (std::vector<std::string>{"1", "5", "6"}));
  WORD record[3] = {(WORD)TBL_MinRow, ROW_Fetched, 0};
  std::vector<int> left;
  while (SendMessage(Tbl(), TBL_FindNextRow, 0, (LPARAM)record)) left.push_back((SHORT)record[0]);
  EXPECT_EQ(left.size(), 3u);
}

// Sums and averages read each row's cell as a Number; all zeros average to 0; sorting one row
// answers TRUE.
TEST_F(TableEditTest, SumAverageAndASortOfOneRow) {
  HITEM t = Filled(4, "SELECT 1 FROM orders");
  HITEM sum = Var(ITYP_NumberVar, "nSum"), avg = Var(ITYP_NumberVar, "nAvg"), zero = Var(ITYP_NumberVar, "nZero");
  HITEM one = Var(ITYP_NumberVar, "nOne"), got = Var(ITYP_NumberVar, "nText"), text = Var(ITYP_StringVar, "sText");
  HITEM made = Var(ITYP_NumberVar, "nNew"), last = Var(ITYP_NumberVar, "nLast");
  Act(t, {{0, SET, "nSum = KorTblColumnSum(hWndForm, 1, 0, 0)"},
          {0, SET, "nAvg = KorTblColumnAverage(hWndForm, 1, 0, 0)"},
          {0, CALL, "KorTblPopulate(hWndForm, hSql, 'SELECT 0, customer FROM orders INTO :colId, :colCustomer', TBL_FillAll)"},
          {0, SET, "nZero = KorTblColumnAverage(hWndForm, 1, 0, 0)"},
          {0, CALL, "KorTblPopulate(hWndForm, hSql, 'SELECT id, customer FROM orders WHERE id = 2 INTO :colId, :colCustomer', TBL_FillAll)"},
          {0, SET, "nOne = KorTblSortRows(hWndForm, 1, TBL_SortDecreasing)"},
          {0, CALL, "KorTblSetContext(hWndForm, 0)"},
          {0, SET, "nText = KorTblGetColumnText(hWndForm, 2, sText)"},
          {0, SET, "nNew = KorTblCreateColumn(hWndForm, 3, 1.0, 10, 'Added')"},
          {0, SET, "nLast = KorTblSetRow(hWndForm, TBL_SetLastRow)"}});
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(sum), "10");
  EXPECT_EQ(Number(avg), "2.5");
  EXPECT_EQ(Number(zero), "0");
  EXPECT_EQ(Number(one), "1");
  EXPECT_EQ(Number(got), "1");
  EXPECT_EQ(String(text), "C998");   // the whole text, its last character too
  EXPECT_EQ(Number(made), "3");
  EXPECT_EQ(Title(Tbl(), 2), "Added");
  EXPECT_TRUE(SendMessage((HWND)SendMessage(Tbl(), TBL_GetColumnWindow, 2, 0), TBL_ColumnHasFlags, 0, 8));
  EXPECT_EQ(Number(last), "0");
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"2|C998|"}));
}

// Rows copied to the clipboard as tab-separated lines and pasted back as new rows; a line with
// more cells than columns drops the extra ones; with no visible column nothing is copied.
TEST_F(TableEditTest, CopyAndPasteRows) {
  HITEM t = Filled(3, "INSERT INTO orders VALUES (:colId, :colCustomer, 0)");
  HITEM copied = Var(ITYP_NumberVar, "nCopied");
  HITEM step = Var(ITYP_NumberVar, "nStep"), inserted = Var(ITYP_NumberVar, "nInserted");
  Act(t, {{0, ITYP_IfStmt, "nStep = 0"},
          {1, CALL, "KorTblSetRowFlags(hWndForm, 0, ROW_Selected, TRUE)"},
          {1, CALL, "KorTblSetRowFlags(hWndForm, 2, ROW_Selected, TRUE)"},
          {1, SET, "nCopied = KorTblCopyRows(hWndForm, ROW_Selected, 0)"},
          {0, ITYP_IfStmt, "nStep = 1"},
          {1, SET, "nInserted = KorTblDoInserts(hWndForm, hEdit, TRUE) + SqlCommit(hEdit)"}});
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(copied), "1");
  ASSERT_TRUE(OpenClipboard(0));
  HANDLE h = GetClipboardData(CF_TEXT);
  std::string text = h ? (const char*)GlobalLock((HGLOBAL)h) : "";
  if (h) GlobalUnlock((HGLOBAL)h);
  EXPECT_EQ(text, "1\tC999\r\n3\tC997\r\n");
  // Two lines to paste, the second with a cell too many and a bare LF.
  EmptyClipboard();
  const char paste[] = "7\tSeven\r\n8\tEight\textra\n";
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof paste);
  memcpy(GlobalLock(g), paste, sizeof paste);
  GlobalUnlock(g);
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
  auto pasteRows = KrnProcAs<WORD(HWND)>(KorBuiltinTable()[324 - 1]);
  EXPECT_EQ(pasteRows(Tbl()), TRUE);
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"1|C999", "2|C998", "3|C997", "7|Seven", "8|Eight"}));
  // The pasted rows are new: KorTblDoInserts writes them and clears their marks.
  NumFromLong(Global(step), 1);
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(inserted), "2");
  EXPECT_EQ(Rows("SELECT id, customer FROM orders WHERE id > 3 ORDER BY id"), (std::vector<std::string>{"7|Seven", "8|Eight"}));
  EXPECT_FALSE(SendMessage(Tbl(), TBL_RowHasFlags, ROW_New, 3));
  for (int c = 0; c < 2; c++)
    SendMessage((HWND)SendMessage(Tbl(), TBL_GetColumnWindow, c, 0), TBL_SetColumnFlags, 0, COL_Visible);
  auto copyRows = KrnProcAs<WORD(HWND, const BYTE*, const BYTE*)>(KorBuiltinTable()[317 - 1]);
  BYTE zero[NUM_SIZE];
  NumFromLong(zero, 0);
  EXPECT_EQ(copyRows(Tbl(), zero, zero), FALSE);
}

// Each pasted cell goes in as the field would take it: a number column's text is parsed (leading
// blanks ignored) and shown in the column's format; a cell that does not parse stays empty and
// does not count as stored, so a paste of nothing but such cells is FALSE.
TEST_F(TableEditTest, PastedCellsGoInByTheColumnsDataType) {
  HITEM t = Filled(1, "SELECT 1 FROM orders");
  Act(t, {{0, SET, "nOk = nOk"}});
  auto pasteRows = KrnProcAs<WORD(HWND)>(KorBuiltinTable()[324 - 1]);
  ASSERT_TRUE(KorPutClipboardText("  12\tTwelve\r\nx\tBad\r\n"));
  EXPECT_EQ(pasteRows(Tbl()), TRUE);
  ASSERT_TRUE(KorPutClipboardText("x\r\n"));
  EXPECT_EQ(pasteRows(Tbl()), FALSE);
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"1|C999", "12|Twelve", "|Bad", "|"}));
}

// TBL_FillNormal: the table asks for the rows it shows, and for more as it scrolls.
TEST_F(TableRunTest, ANormalFillFetchesRowsAsTheTableShowsThem) {
  Orders(60);
  HITEM t = OrdersTable({"colId", "colCustomer"});
  OnWindow(t, "KOM_Create", {{0, SET, "nOk = nOk + KorTblPopulate(hWndForm, hSql, 'SELECT id, customer FROM orders ORDER BY id INTO :colId, :colCustomer', TBL_FillNormal)"}});
  Startup({});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  int first = Present();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 60);
  // With no KOM_CountRows action the row count is the result set's.
  EXPECT_EQ(WobTableRowCountHook(Tbl()), 60);
  ASSERT_TRUE(SendMessage(Tbl(), TBL_ScrollIntoView, TBL_ScrollBottom, MAKELONG(49, 0)));
  TstPump();
  EXPECT_GE(Present(), 50);
  EXPECT_LT(Present(), 60);
  std::vector<std::string> want = Rows("SELECT id, customer FROM orders ORDER BY id LIMIT 50");
  std::vector<std::string> shown = Shown(Tbl());
  shown.resize(50);
  EXPECT_EQ(shown, want);
}

// KorListPopulate: one line per row, the columns joined by tabs; several columns set the
// horizontal extent to their display widths (INTEGER 11, VARCHAR(20) 20, DECIMAL(8,2) 9, each
// with 4 characters more).
TEST_F(TableRunTest, AListFillsFromASelect) {
  Orders(4);
  HITEM f = Window(ITYP_FormWindow, "frmList");
  Child(f, ITYP_ListBox, "lbOrders");
  HITEM hForm = Var(ITYP_WindowVar, "hForm");
  Window(ITYP_TableWindow, "tblOrders");
  OnWindow(f, "KOM_Create", {{0, SET, "nOk = nOk + KorListPopulate(lbOrders, hSql, 'SELECT id, customer, total FROM orders ORDER BY id')"}});
  Startup({{0, SET, "hForm = KorCreateWindow(frmList, hWndNULL)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  HWND list = GetWindow(Handle(hForm), GW_CHILD);
  while (list && RunObjType(list) != RUN_OBJ_LISTBOX) list = GetWindow(list, GW_HWNDNEXT);
  ASSERT_TRUE(list);
  std::vector<std::string> lines;
  for (int i = 0; i < (int)SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
    char buf[256] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
    lines.push_back(buf);
  }
  std::vector<std::string> want = Rows("SELECT id || char(9) || customer || char(9) || total FROM orders ORDER BY id");
  EXPECT_EQ(lines, want);
  SIZE cs = WobFormCharSize(list);
  EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), (15 + 24 + 13) * cs.cx);
  // A tab stop after each column but the last, in dialog units: four a character.
  int stops[4] = {};
  ASSERT_EQ(CtlListTabStops(list, stops, 4), 2);
  EXPECT_EQ(stops[0], 15 * 4);
  EXPECT_EQ(stops[1], (15 + 24) * 4);
}

// Rows narrow to the table's 16 bits: the three special values map, any other keeps its low
// 16 bits (row 70,000 names row 4,464); replies widen back.
TEST(TableRows, NarrowAndWiden) {
  struct Case { LONG row; WORD narrow; LONG wide; };
  const Case cases[] = {
      {KOR_TBL_ERROR, 0x8000, KOR_TBL_ERROR}, {KOR_TBL_MAXROW, 0x7FF0, KOR_TBL_MAXROW},
      {KOR_TBL_MINROW, 0x8010, KOR_TBL_MINROW}, {70000, 4464, 4464}, {-1, 0xFFFF, -1},
      {32767, 0x7FFF, 32767}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTblRowTo16(c.row), c.narrow) << c.row;
    EXPECT_EQ(RunTblRowToLong(c.narrow), c.wide) << c.row;
  }
}

}  // namespace

namespace {

// Another window drives the table with a message: the table's own action runs it, where its
// columns are in scope (what the sample's buttons do).
TEST_F(TableEditTest, AMessageFromAnotherWindowRunsTheTablesAction) {
  HITEM t = Filled(3, "SELECT 1 FROM orders");
  HITEM sorted = Var(ITYP_NumberVar, "nSorted");
  Act(t, {{0, ITYP_IfStmt, "wParam = 4"}, {1, SET, "nSorted = KorTblSortRows(hWndForm, 2, TBL_SortIncreasing)"}});
  BYTE w[NUM_SIZE], m[NUM_SIZE], zero[NUM_SIZE], r[NUM_SIZE];
  NumFromLong(m, KOM_User);
  NumFromLong(w, 4);
  NumFromLong(zero, 0);
  auto send = KrnProcAs<BYTE*(HWND, const BYTE*, const BYTE*, const BYTE*, BYTE*)>(KorBuiltinTable()[25 - 1]);
  send(Tbl(), m, w, zero, r);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(sorted), "1");
  EXPECT_EQ(Shown(Tbl()), (std::vector<std::string>{"3|C997", "2|C998", "1|C999"}));
}

}  // namespace

namespace {

// The table sample as a user runs it: its start-up makes the orders, its table fills with them,
// and its Sort button sorts them by customer.
TEST_F(TableRunTest, TheSampleFillsItsTableAndItsSortButtonSortsIt) {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/table.apt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  HOUTLINE sample = AppTextParseMemory(text.str().c_str());
  ASSERT_NE(sample, 0);
  DocSetCurrent(sample);
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  ASSERT_TRUE(RunBeginRun(FALSE)) << LastBox();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  HWND table = TstFindWindow(nullptr, "Orders"), sort = TstFindWindow(nullptr, "&Sort");
  ASSERT_TRUE(table && sort);
  EXPECT_EQ(Rows("SELECT count(*) FROM orders"), std::vector<std::string>{"10000"});
  std::vector<std::string> shown = Shown(table);
  EXPECT_EQ(shown, Rows("SELECT id, customer, total FROM orders WHERE id <= 6000 ORDER BY id"));
  RECT rc = TstWindowRect(sort);
  TstClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  std::vector<std::string> customers;
  for (const std::string& row : Shown(table)) customers.push_back(row.substr(row.find('|') + 1, row.rfind('|') - row.find('|') - 1));
  EXPECT_EQ(customers, Rows("SELECT customer FROM orders WHERE id <= 6000 ORDER BY customer COLLATE NOCASE"));
  // Background: the first screen at once, then a row a tick after the rows visible then, on the
  // virtual clock; ten seconds later 40 more rows are there, the orders by number again.
  auto present = [&] {
    WORD record[3] = {(WORD)TBL_MinRow, ROW_Fetched, 0};
    int n = 0;
    while (SendMessage(table, TBL_FindNextRow, 0, (LPARAM)record)) n++;
    return n;
  };
  HWND background = TstFindWindow(nullptr, "&Background");
  ASSERT_TRUE(background);
  rc = TstWindowRect(background);
  TstClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  WORD visible[4] = {0, 0, 0, 0};
  ASSERT_TRUE(SendMessage(table, TBL_GetVisibleRange, 0, (LPARAM)visible));
  TstRunClock(10000);
  int now = present();
  EXPECT_EQ(now, (SHORT)visible[2] + 1 + 40);
  TstSaveScreenshot(FDX_BINARY_DIR "/tablert_sample_background.png");
  shown = Shown(table);
  shown.resize((size_t)now);
  EXPECT_EQ(shown, Rows(("SELECT id, customer, total FROM orders ORDER BY id LIMIT " + std::to_string(now)).c_str()));
  // Two rows selected as the user would, copied, pasted as new rows and applied; then deleted.
  auto click = [&](const char* caption) {
    HWND b = TstFindWindow(nullptr, caption);
    ASSERT_TRUE(b) << caption;
    RECT r = TstWindowRect(b);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(1, 1));
  SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(2, 1));
  click("&Copy");
  click("&Paste");
  click("Appl&y");
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Rows("SELECT count(*), count(DISTINCT id) FROM orders"), std::vector<std::string>{"10002|10000"});
  // Deleting orders 2 and 3 deletes their copies too (the statement names the id).
  SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(1, 1));
  SendMessage(table, TBL_SetRowFlags, ROW_Selected, MAKELONG(2, 1));
  click("De&lete");
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Rows("SELECT count(*) FROM orders WHERE id IN (2, 3)"), std::vector<std::string>{"0"});
  EXPECT_EQ(Rows("SELECT count(*) FROM orders"), std::vector<std::string>{"9998"});
  RunDestroyUserWindows();
  RunEndUserMode();
  DocSetCurrent(outline);
  DocFree(sample);
}

}  // namespace

namespace {

// The row header, the view, a column's width in inches and place, and the focus row's moves.
TEST_F(TableEditTest, RowHeaderViewColumnWidthAndRowMoves) {
  HITEM t = Filled(5, "SELECT 1 FROM orders");
  std::vector<HITEM> n;
  for (const char* name : {"nDef", "nQuery", "nWidth", "nFlags", "nView", "nColW", "nNext", "nLast", "nFirst", "nPos",
                           "nId", "nBad"})
    n.push_back(Var(ITYP_NumberVar, name));
  HITEM title = Var(ITYP_StringVar, "sTitle");
  Var(ITYP_WindowVar, "hCol");
  Var(ITYP_WindowVar, "hHdr");
  Act(t, {{0, SET, "nDef = KorTblDefineRowHeader(hWndForm, 'Nr', 0.5, TBL_RowHdr_Visible, hWndNULL)"},
          {0, SET, "nQuery = KorTblQueryRowHeader(hWndForm, sTitle, 10, nWidth, nFlags, hHdr)"},
          {0, CALL, "KorTblSetView(hWndForm, TBL_ViewForm)"},
          {0, SET, "nView = KorTblQueryView(hWndForm)"},
          {0, CALL, "KorTblSetView(hWndForm, TBL_ViewColumns)"},
          {0, SET, "nBad = KorTblSetView(hWndForm, 4)"},
          {0, SET, "hCol = KorTblGetColumnWindow(hWndForm, 2, COL_GetID)"},
          {0, CALL, "KorTblSetColumnWidth(hCol, 1.5)"},
          {0, CALL, "KorTblQueryColumnWidth(hCol, nColW)"},
          {0, SET, "nPos = KorTblQueryColumnPos(hCol)"},
          {0, SET, "nId = KorTblQueryColumnID(hCol)"},
          {0, CALL, "KorTblSetFocusRow(hWndForm, 1)"},
          {0, SET, "nNext = KorTblSetRow(hWndForm, TBL_SetNextRow)"},
          {0, SET, "nLast = KorTblSetRow(hWndForm, TBL_SetLastRow)"},
          {0, SET, "nFirst = KorTblSetRow(hWndForm, TBL_SetFirstRow)"}});
  User();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(n[0]), "1");
  EXPECT_EQ(Number(n[1]), "1");
  EXPECT_EQ(String(title), "Nr");
  EXPECT_NEAR(std::stod(Number(n[2])), 0.5, 0.02);
  EXPECT_EQ(Number(n[3]), "8");
  EXPECT_EQ(Number(n[4]), "2");
  EXPECT_EQ(Number(n[11]), "0");
  EXPECT_NEAR(std::stod(Number(n[5])), 1.5, 0.02);
  EXPECT_EQ(Number(n[9]), "2");
  EXPECT_EQ(Number(n[10]), "2");
  EXPECT_EQ(Number(n[6]), "2");
  EXPECT_EQ(Number(n[7]), "4");
  EXPECT_EQ(Number(n[8]), "0");
}

}  // namespace
