// The language drives table windows: compiled outlines fill the engine's live tables from a
// scratch SQLite database with KorTblPopulate (all at once, on demand, in the background on the
// virtual clock), read and write the context row's cells, sort, sum, copy and paste rows and
// write their edits back; the rows the table shows are checked against what SQLite returns.
#include <sqlite3.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "builtins/tables.h"
#include "platform/dorvel/dorvel.h"
#include "sql/dbc.h"
#include "table/table.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

WORD TableKind(HWND hwnd) { return (WORD)TblGetWindowKind(hwnd); }

class TableRunTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    char tmpl[] = "/tmp/fdx-tablert-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    int result = 0;
    ASSERT_TRUE(DbcInit(nullptr, &result)) << result;
    DorSetErrorFile(FDX_SOURCE_DIR "/resources/ERROR.SQL");
    WNDCLASS wc;
    if (!GetClassInfo(KrnProgramInstance(), "Fdx:Table", &wc)) {
      ASSERT_TRUE(TblRegisterTableClasses(KrnProgramInstance(), 0));
    }
    WobSetTableKindTest(TableKind);
    hSql = Var(ITYP_SqlHandleVar, "hSql");
    hTbl = Var(ITYP_WindowVar, "hTbl");
    ok = Var(ITYP_NumberVar, "nOk");
  }
  void TearDown() override {
    WindowRunTest::TearDown();
    WobSetTableKindTest(nullptr);
    DorSetErrorFile("");
    DbcExit();
    unsetenv("XDG_DATA_HOME");
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
  }
  // A database ORDERS with n orders: id i, customer "C<i>" (backwards, so that a sort moves
  // them), total i * 1.5.
  void Orders(int n) {
    sqlite3* db = nullptr;
    std::string path = dir + "/formidex";
    ASSERT_EQ(system(("mkdir -p '" + path + "'").c_str()), 0);
    ASSERT_EQ(sqlite3_open((path + "/ORDERS.db").c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE orders (id INTEGER, customer VARCHAR(20), total DECIMAL(8,2)); BEGIN;";
    for (int i = 1; i <= n; i++)
      sql += "INSERT INTO orders VALUES (" + std::to_string(i) + ", 'C" + std::to_string(1000 - i) + "', " +
             std::to_string(i) + " * 1.5);";
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // The rows of a query, read by SQLite itself ("|" between columns).
  std::vector<std::string> Rows(const char* sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    std::string path = dir + "/formidex/ORDERS.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"(cannot open)"};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); i++) {
          const unsigned char* t = sqlite3_column_text(st, i);
          row += std::string(i ? "|" : "") + (t ? (const char*)t : "NULL");
        }
        rows.push_back(row);
      }
    } else {
      rows.push_back(std::string("(") + sqlite3_errmsg(db) + ")");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  // A table window item with String columns of the given names.
  HITEM OrdersTable(const std::vector<const char*>& columns) {
    HITEM t = Window(ITYP_TableWindow, "tblOrders");
    for (const char* c : columns) Child(t, ITYP_TableColumn, c, {{ITYP_ColumnTitle, c}});
    return t;
  }
  // Start-up: connect to ORDERS and create the table window, then the given lines.
  void Startup(std::vector<Line> lines) {
    std::vector<Line> all = {{0, SET, "SqlDatabase = 'ORDERS'"},
                             {0, SET, "nOk = SqlConnect(hSql)"},
                             {0, SET, "hTbl = KorCreateWindow(tblOrders, hWndNULL)"}};
    all.insert(all.end(), lines.begin(), lines.end());
    On("KOM_AppStartup", all);
  }
  HWND Tbl() { return Handle(hTbl); }
  // Every row the table holds, its cells joined by "|" in column order.
  std::vector<std::string> Shown(HWND table) {
    std::vector<std::string> rows;
    int columns = (int)SendMessage(table, TBL_GetColumnCount, 0, 0);
    LONG last = (SHORT)SendMessage(table, TBL_GetLastRow, 0, 0);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
    char* buf = (char*)GlobalLock(h);
    FARPTR far = NativeToFar(buf);
    for (LONG r = 0; r <= last; r++) {
      std::string row;
      for (int c = 0; c < columns; c++) {
        WORD record[5] = {(WORD)r, (WORD)c, LOWORD(far), HIWORD(far), 256};
        SendMessage(table, TBL_GetRowCellText, 0, (LPARAM)record);
        row += std::string(c ? "|" : "") + buf;
      }
      rows.push_back(row);
    }
    GlobalUnlock(h);
    GlobalFree(h);
    return rows;
  }
  std::string Title(HWND table, int c) {
    HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, c, 0);
    return column ? TstWindowText(column) : "(none)";
  }
  std::string dir;
  HITEM hSql = 0, hTbl = 0, ok = 0;
};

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
