// The Lumora sample in the run-time engine on PostgreSQL, which has no row identifiers: the same
// run as on SQLite, the detail table linked to the orders' focus row and the edited line written
// back by its key columns; the rows are read back with libpq. Without a PostgreSQL server to
// start the case is skipped.
#include "apps/fdxexec40/exec40.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/msgbox.h"
#include "tests/dorvel/pgscratch.h"
#include "tests/filetext.h"

namespace {

PgScratchEnvironment* const g_pg = static_cast<PgScratchEnvironment*>(::testing::AddGlobalTestEnvironment(
    new PgScratchEnvironment(EXEC40_PG_STATE, EXEC40_PG_SCRIPT, "/tmp/fdxexec40-lumora-pg.XXXXXX")));

std::vector<std::string> g_boxes;
int Box(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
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
  g_boxes.clear();
  MsgSetBoxProc(Box);
  ASSERT_TRUE(Exec40Startup());
  std::string log = g_pg->tmp + "/lumora.log";
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/lumora.apt", {log}), 0);
  MsgSetBoxProc(nullptr);
  unsetenv("XDG_DATA_HOME");
  unsetenv("FORMIDEX_WININI");
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  std::string text = TstReadFile(log);
  std::vector<std::string> logged;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    logged.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"3|1|hinge|2", "3|2|screw|16", "3|3|bracket|4", "applied"}));
  EXPECT_EQ(g_pg->Query("SELECT order_id, line, item, qty FROM order_lines WHERE order_id = 3 ORDER BY line"),
            (std::vector<std::string>{"3|1|hinge|2", "3|2|screw|99", "3|3|bracket|4"}));
  EXPECT_EQ(g_pg->Query("SELECT count(*) FROM order_lines"), std::vector<std::string>{"6"});
}

}  // namespace
