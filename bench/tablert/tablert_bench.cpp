// The table built-ins' speed, each figure with its anchor from the same run:
// - KorTblPopulate with TBL_FillAll of 32,000 rows x 5 columns from SQLite into a table's INTO
//   columns, run by a compiled outline in-process (fdxexec40 does not run windows yet); against
//   a C++ fetch hook over the same rows (result set positioned, each cell written with 1062, the
//   table's own benchmark's hook) and a plain sqlite3_step loop reading the same texts;
// - KorTblSortRows of 6,000 rows (a table that keeps its rows holds at most 6,400) against
//   std::sort of the same texts without case.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tablert/tablert_fixture.h"

namespace {

// Writes 32,000 rows straight into a SQLite file, runs an outline whose table fills itself from
// them, then times the same rows through a C++ hook into that table and through bare SQLite. A
// second window is filled and then sorted by one handler that nStep switches. The outline's fill
// is timed before the hook's, which resets the table and puts its own fetch hook in. The SQL texts
// repeat 32000 and 6000 as literals, so they change together with these constants.
constexpr int kRows = 32000, kSortRows = 6000;
const char kSelect[] = "SELECT id, name, city, amount, day FROM bench_t ORDER BY id";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WORD g_cursor;
char g_buf[5][256];
// The first call positions the result set on the row, the second reads it into g_buf through the
// buffers that Hooked set. If either fails the row counts as missing, which ends Hooked's counting
// loop.
int Fetch(int, HWND table, LONG row) {
  if (DbcFetchRowAt(g_cursor, row) != 0 || DbcFetch(g_cursor) != 0) return TBL_NoMoreRows;
  for (int c = 0; c < 5; c++) SendMessage(table, TBL_SetCellText, c, (LPARAM)g_buf[c]);
  return TBL_RowFetched;
}

class TableBench : public TableRunTest {
 protected:
  void Data() {
    sqlite3* db = nullptr;
    std::string path = dir + "/formidex";
    ASSERT_EQ(system(("mkdir -p '" + path + "'").c_str()), 0);
    ASSERT_EQ(sqlite3_open((path + "/ORDERS.db").c_str(), &db), SQLITE_OK);
    // 7919 and 32003 share no factor, so the 32,000 names all differ and come in scattered order:
    // row 1 is Name 7919, row 5 is 39595 % 32003 = Name 7592.
    const char* sql =
        "CREATE TABLE bench_t (id INTEGER, name VARCHAR(24), city VARCHAR(16), amount DECIMAL(10,2), day DATE);"
        "INSERT INTO bench_t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32000) "
        "SELECT i, 'Name ' || ((i * 7919) % 32003), 'City ' || (i % 97), (i * 37 % 10000) || '.25', "
        "'2024-01-' || (10 + i % 18) FROM n;";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  double Plain() {
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/formidex/ORDERS.db").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    long sum = 0;
    double t0 = Now();
    // id has no index here, so SQLite sorts for ORDER BY inside the first step, within the timing.
    // The sum uses each text, and the check on it afterwards keeps the reads from being optimized
    // away.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 5; c++) sum += sqlite3_column_bytes(st, c) + sqlite3_column_text(st, c)[0];
    double t = Now() - t0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_GT(sum, 0);
    return t;
  }
  // The C++ hook's fill of the same rows into the same table.
  double Hooked(HWND table) {
    EXPECT_EQ(DbcConnect(&g_cursor, "ORDERS", "", "", 0), 0);
    EXPECT_TRUE(DbcCompile(g_cursor, kSelect, 0));
    EXPECT_TRUE(DbcResultSetOn(g_cursor));
    EXPECT_TRUE(DbcExecute(g_cursor));
    for (int c = 0; c < 5; c++) DbcSetSelectBuffer(g_cursor, (WORD)(c + 1), dorTypeText, g_buf[c], 255);
    // Connecting, compiling and executing stay outside this time, while the outline's figure
    // includes handling its SELECT text.
    double t0 = Now();
    SendMessage(table, TBL_Reset, 0, 0);
    SendMessage(table, TBL_SetHook, TBL_HookFetchRow, (LPARAM)KrnProc(Fetch));
    SendMessage(table, TBL_FillWindow, 0, 0);
    // Rows count from 0, so after row 31,999 n is 32,000 and the next fetch ends the loop.
    int n = 0;
    while (SendMessage(table, TBL_FetchRow, 0, n) == TBL_RowFetched) n++;
    double t = Now() - t0;
    EXPECT_EQ(n, kRows);
    DbcDisconnect(g_cursor);
    return t;
  }
};

TEST_F(TableBench, PopulateAndSort) {
  Data();
  HITEM t = OrdersTable({"c1", "c2", "c3", "c4", "c5"});
  Set(t, ITYP_TableMemSize, "6400");
  Set(t, ITYP_TableMemDiscard, "Yes");
  HITEM s = Window(ITYP_TableWindow, "tblSort");
  Child(s, ITYP_TableColumn, "colName", {{ITYP_ColumnTitle, "Name"}});
  Set(s, ITYP_TableMemSize, "6400");
  HITEM hSort = Var(ITYP_WindowVar, "hSort");
  HITEM step = Var(ITYP_NumberVar, "nStep");
  OnWindow(t, "KOM_User", {{0, SET, "nOk = KorTblPopulate(hWndForm, hSql, 'SELECT id, name, city, amount, day FROM "
                                    "bench_t ORDER BY id INTO :c1, :c2, :c3, :c4, :c5', TBL_FillAll)"}});
  // One message does both jobs so that the sort can be timed alone: with nStep at 0 it fills the
  // table, and the test sets 1 before sending it again.
  OnWindow(s, "KOM_User", {{0, ITYP_IfStmt, "nStep = 0"},
                           {1, SET, "nOk = KorTblPopulate(hWndForm, hSql, 'SELECT name FROM bench_t WHERE id <= 6000 "
                                    "ORDER BY id INTO :colName', TBL_FillAll)"},
                           {0, ITYP_IfStmt, "nStep = 1"},
                           {1, SET, "nOk = KorTblSortRows(hWndForm, 1, TBL_SortIncreasing)"}});
  Startup({{0, SET, "hSort = KorCreateWindow(tblSort, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];

  double t0 = Now();
  RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0);
  double populate = Now() - t0;
  EXPECT_EQ(Number(ok), "1");
  EXPECT_EQ((SHORT)SendMessage(Tbl(), TBL_GetLastRow, 0, 0), kRows - 1);
  double hooked = Hooked(Tbl());
  double plain = Plain();
  printf("KorTblPopulate TBL_FillAll, %d rows x 5 columns: %.3f s (%.2f us a row)\n", kRows, populate,
         populate / kRows * 1e6);
  printf("  C++ fetch hook over the same rows: %.3f s; ratio %.2f\n", hooked, populate / hooked);
  printf("  plain sqlite3_step loop: %.3f s; ratio %.2f\n", plain, populate / plain);

  HWND sortTable = Handle(hSort);
  RunAppMessageDispatcher(sortTable, KOM_User, 0, 0);
  ASSERT_EQ((SHORT)SendMessage(sortTable, TBL_GetLastRow, 0, 0), kSortRows - 1);
  // Taken before the sort, so std::sort starts from the same order as the table.
  std::vector<std::string> texts = Shown(sortTable);
  NumFromLong(Global(step), 1);
  t0 = Now();
  RunAppMessageDispatcher(sortTable, KOM_User, 0, 0);
  double sorted = Now() - t0;
  EXPECT_EQ(Number(ok), "1");
  t0 = Now();
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  double anchor = Now() - t0;
  std::vector<std::string> after = Shown(sortTable);
  // No two names are equal, so the first and last texts do not depend on how either sort treats
  // ties.
  EXPECT_EQ(after.front(), texts.front());
  EXPECT_EQ(after.back(), texts.back());
  printf("KorTblSortRows, %d rows: %.3f s; std::sort of the same texts: %.6f s; ratio %.0f\n", kSortRows, sorted,
         anchor, sorted / anchor);
}

}  // namespace
