// Lumora tables on PostgreSQL, which has no row identifiers: the client reports another brand,
// the query fetches only the table's columns, and edits are written back by the key columns.
// The rows are read back with libpq. Without a PostgreSQL server to start the case is skipped.
#include <string>
#include <vector>

#include "tests/dorvel/pgscratch.h"
#include "tests/lumora/blocks.h"
#include "tests/tablert/tablert_fixture.h"

namespace {

PgScratchEnvironment* const g_lumoraPg = static_cast<PgScratchEnvironment*>(::testing::AddGlobalTestEnvironment(
    new PgScratchEnvironment(LUMORA_PG_STATE, LUMORA_PG_SCRIPT, "/tmp/fdx-lumora-pg.XXXXXX")));

class LumoraPostgresTest : public TableRunTest {
 protected:
  void SetUp() override {
    if (!g_lumoraPg->Ensure()) {
      skipped = true;
      GTEST_SKIP() << "no PostgreSQL server could be started here";
    }
    setenv("FORMIDEX_WININI", (g_lumoraPg->tmp + "/win.ini").c_str(), 1);
    TableRunTest::SetUp();
  }
  void TearDown() override {
    if (skipped) return;
    TableRunTest::TearDown();
    unsetenv("FORMIDEX_WININI");
  }
  std::vector<std::string> Query(const char* sql) { return g_lumoraPg->Query(sql); }
  bool skipped = false;
};

TEST_F(LumoraPostgresTest, KeyColumnsWriteTheEditsBack) {
  HITEM w = Window(ITYP_LumoraTableWindow, "tblOrders");
  LumoraDef d;
  d.database = "PGDB";
  d.user = "fdxuser";
  d.select = "SELECT id, customer";
  d.from = "FROM lumora_orders";
  d.order = "ORDER BY id";
  d.keys = {1};
  std::vector<BYTE> def = WobLumoraBuildDef(d, nullptr), s = Settings({{"Id", "id"}, {"Customer", "customer"}});
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORAQUERYDEF, def.data(), (WORD)def.size()));
  ASSERT_TRUE(AttrSet(w, ATAG_LUMORACOLUMNINFO, s.data(), (WORD)s.size()));
  HITEM applied = Var(ITYP_NumberVar, "nApplied");
  OnWindow(w, "KOM_User", {{0, CALL, "KorTblSetContext(hWndForm, 1)"},
                           {0, CALL, "KorTblSetColumnText(hWndForm, 2, 'CHANGED')"},
                           {0, CALL, "KorTblSetRowFlags(hWndForm, 1, ROW_Edited, TRUE)"},
                           {0, CALL, "KorTblSetRowFlags(hWndForm, 2, 16, TRUE)"},
                           {0, SET, "nApplied = KorLumoraTblApplyEdits(hWndForm)"}});
  // The table connects with its definition's database and user once the system variables are
  // empty; the password comes from SqlPassword (definitions store none).
  On("KOM_AppStartup", {{0, SET, "SqlDatabase = 'PGDB'"},
                        {0, SET, "SqlUser = 'fdxuser'"},
                        {0, SET, "SqlPassword = 'fdxsecret'"},
                        {0, SET, "nOk = SqlConnect(hSql)"},
                        {0, CALL, "SqlImmediate('DROP TABLE IF EXISTS lumora_orders')"},
                        {0, CALL, "SqlImmediate('CREATE TABLE lumora_orders (id INTEGER, customer VARCHAR(20))')"},
                        {0, CALL, "SqlImmediate('INSERT INTO lumora_orders VALUES (1, chr(65)), (2, chr(66)), (3, chr(67))')"},
                        {0, CALL, "SqlCommit(hSql)"},
                        {0, SET, "SqlDatabase = ''"},
                        {0, SET, "SqlUser = ''"},
                        {0, SET, "hTbl = KorCreateWindow(tblOrders, hWndNULL)"},
                        {0, SET, "nOk = nOk + KorLumoraTblPopulate(hTbl)"}});
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(ok), "2");
  ASSERT_EQ(SendMessage(Tbl(), TBL_GetColumnCount, 0, 0), 3);   // the row identifier's column stays empty
  std::vector<std::string> shown = Shown(Tbl());
  for (std::string& row : shown) row.erase(row.rfind('|'));
  EXPECT_EQ(shown, Query("SELECT id, customer FROM lumora_orders ORDER BY id"));
  RunAppMessageDispatcher(Tbl(), KOM_User, 0, 0);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(applied), "1");
  EXPECT_EQ(Query("SELECT id, customer FROM lumora_orders ORDER BY id"), (std::vector<std::string>{"1|A", "2|CHANGED"}));
}

}  // namespace
