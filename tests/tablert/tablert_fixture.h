// The fixture of the tests (and the benchmark) that drive the engine's live tables from compiled
// outlines: the window fixture with the table classes, a scratch SQLite database ORDERS, the
// rows SQLite itself reads, and the rows a table holds.
#pragma once

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/dorvel/dorvel.h"
#include "sql/dbc.h"
#include "table/table.h"
#include "tests/sqlrt/sqlite_rows.h"
#include "tests/winrun/winrun_fixture.h"
#include "tests/table/celltext.h"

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
    RunSetRoutingHooks(WobRoutingHooks());   // as the programs route messages
    hSql = Var(ITYP_SqlHandleVar, "hSql");
    hTbl = Var(ITYP_WindowVar, "hTbl");
    ok = Var(ITYP_NumberVar, "nOk");
  }
  void TearDown() override {
    WindowRunTest::TearDown();
    WobSetTableKindTest(nullptr);
    RunSetRoutingHooks(nullptr);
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
  // Statements run on ORDERS by SQLite itself (after Orders has made it).
  void Exec(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/formidex/ORDERS.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::vector<std::string> Rows(const char* sql) { return SqliteRows(dir + "/formidex/ORDERS.db", sql); }
  // The rows that hold their cells (fetched).
  int Present() {
    WORD record[3] = {(WORD)TBL_MinRow, ROW_Fetched, 0};
    int n = 0;
    while (SendMessage(Tbl(), TBL_FindNextRow, 0, (LPARAM)record)) n++;
    return n;
  }
  // A table window item with String columns of the given names.
  HITEM OrdersTable(const std::vector<const char*>& columns) {
    HITEM t = Window(ITYP_TableWindow, "tblOrders");
    // A column named "colId" holds Numbers, any other Strings.
    for (const char* c : columns)
      Child(t, ITYP_TableColumn, c, {{ITYP_ColumnTitle, c}, {ITYP_DataType, strcmp(c, "colId") ? "String" : "Number"}});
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
  std::vector<std::string> Shown(HWND table, WORD room = 256) {
    std::vector<std::string> rows;
    int columns = (int)SendMessage(table, TBL_GetColumnCount, 0, 0);
    LONG last = (SHORT)SendMessage(table, TBL_GetLastRow, 0, 0);
    for (LONG r = 0; r <= last; r++) {
      std::string row;
      for (int c = 0; c < columns; c++) row += std::string(c ? "|" : "") + TstTableCellText(table, (int)r, c, room);
      rows.push_back(row);
    }
    return rows;
  }
  std::string Title(HWND table, int c) {
    HWND column = (HWND)SendMessage(table, TBL_GetColumnWindow, c, 0);
    return column ? TstWindowText(column) : "(none)";
  }
  std::string dir;
  HITEM hSql = 0, hTbl = 0, ok = 0;
};

}  // namespace
