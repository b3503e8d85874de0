// The Lumora sample in the run-time engine: its two Lumora tables fill themselves from SQLite
// (Auto Execute?), the order lines follow the orders table's focus row, and an edited line is
// written back; what the sample logged and wrote is checked against SQLite itself. The same run
// on PostgreSQL, which has no row identifiers, writes the line back by its key columns (read back
// with libpq; skipped without a PostgreSQL server to start).
#include "apps/fdxexec40/exec40.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/msgbox.h"
#include "tests/dorvel/pgscratch.h"
#include "tests/filetext.h"
#include "tests/sqlrt/sqlite_rows.h"

namespace {

std::vector<std::string> g_lumoraBoxes;
int LumoraBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_lumoraBoxes.push_back(text ? text : "");
  return IDOK;
}

// The lines of the sample's log.
std::vector<std::string> Lines(const std::string& path) {
  std::string text = TstReadFile(path);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

PgScratchEnvironment* const g_pg = static_cast<PgScratchEnvironment*>(::testing::AddGlobalTestEnvironment(
    new PgScratchEnvironment(EXEC40_PG_STATE, EXEC40_PG_SCRIPT, "/tmp/fdxexec40-lumora-pg.XXXXXX")));

TEST(LumoraSample, TheLinesFollowTheOrderAndAnEditIsApplied) {
  char dir[] = "/tmp/fdxexec40-lumora.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_DATA_HOME", dir, 1);
  MsgSetBoxProc(LumoraBox);
  ASSERT_TRUE(Exec40Startup());
  std::string log = std::string(dir) + "/lumora.log";
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/lumora.apt", {log}), 0);
  MsgSetBoxProc(nullptr);
  unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(g_lumoraBoxes.empty()) << g_lumoraBoxes[0];
  std::string db = std::string(dir) + "/formidex/ORDERS.db";
  // The focus on the third order: its lines as the detail table showed them, before the edit.
  std::vector<std::string> expected = {"3|1|hinge|2", "3|2|screw|16", "3|3|bracket|4", "applied"};
  EXPECT_EQ(Lines(log), expected);
  EXPECT_EQ(SqliteRows(db, "SELECT order_id, line, item, qty FROM order_lines WHERE order_id = 3 ORDER BY line"),
            (std::vector<std::string>{"3|1|hinge|2", "3|2|screw|99", "3|3|bracket|4"}));
  EXPECT_EQ(SqliteRows(db, "SELECT count(*) FROM order_lines"), std::vector<std::string>{"6"});
  EXPECT_EQ(system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

TEST(LumoraSamplePostgres, TheLinesFollowTheOrderAndAnEditIsAppliedByKeys) {
  if (!g_pg->Ensure()) GTEST_SKIP() << "no PostgreSQL server could be started here";
  // A fresh start: the sample makes and fills its tables when they are missing.
  g_pg->Query("DROP TABLE IF EXISTS order_lines");
  g_pg->Query("DROP TABLE IF EXISTS orders");
  std::string ini = g_pg->tmp + "/lumora.ini";
  {
    std::ofstream out(ini);
    out << "[Databases]\nORDERS=postgresql://fdxuser:fdxsecret@/fdxtest?host=" << g_pg->cluster.dir
        << "&port=5432\n";
  }
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  setenv("XDG_DATA_HOME", g_pg->tmp.c_str(), 1);
  g_lumoraBoxes.clear();
  MsgSetBoxProc(LumoraBox);
  ASSERT_TRUE(Exec40Startup());
  std::string log = g_pg->tmp + "/lumora.log";
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/lumora.apt", {log}), 0);
  MsgSetBoxProc(nullptr);
  unsetenv("XDG_DATA_HOME");
  unsetenv("FORMIDEX_WININI");
  EXPECT_TRUE(g_lumoraBoxes.empty()) << g_lumoraBoxes[0];
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"3|1|hinge|2", "3|2|screw|16", "3|3|bracket|4", "applied"}));
  EXPECT_EQ(g_pg->Query("SELECT order_id, line, item, qty FROM order_lines WHERE order_id = 3 ORDER BY line"),
            (std::vector<std::string>{"3|1|hinge|2", "3|2|screw|99", "3|3|bracket|4"}));
  EXPECT_EQ(g_pg->Query("SELECT count(*) FROM order_lines"), std::vector<std::string>{"6"});
}

}  // namespace
