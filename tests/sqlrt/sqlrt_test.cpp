// The SQL run time: the rewrite of statement texts as a table of cases, and compiled outlines
// that connect to a scratch SQLite database, insert with bind variables, select INTO globals
// and fetch rows, checked against SQLite itself.
#include "sql/sqlrt.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "builtins/table.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "sql/dbc.h"
#include "tests/runtime/run_fixture.h"

namespace {

// ---- the rewrite ----------------------------------------------------------------------------------

struct RewriteCase {
  const char* name;
  const char* text;
  const char* sent;                 // what the client receives
  std::vector<std::string> into, binds;
};

TEST(SqlRewrite, IntoRemovedAndBindsNumbered) {
  const std::vector<RewriteCase> cases = {
      {"INTO at the end", "SELECT a, b FROM t INTO :x, :y", "SELECT a, b FROM t            ", {"x", "y"}, {}},
      {"INTO before FROM ends at the keyword", "select a into :x from t where b = :y",
       "select a         from t where b = :1", {"x"}, {"y"}},
      {"quoted colon and word are no bind reference", "SELECT a FROM t WHERE b = 'c :d into :e' INTO :x",
       "SELECT a FROM t WHERE b = 'c :d into :e'        ", {"x"}, {}},
      {"INTO after a tab, mixed case", "SELECT a FROM t\tInTo :x", "SELECT a FROM t        ", {"x"}, {}},
      {"INTO after a line feed", "SELECT a\nINTO :x\nFROM t", "SELECT a        \nFROM t", {"x"}, {}},
      {"carriage return becomes a blank", "SELECT a\rFROM t INTO :x", "SELECT a FROM t        ", {"x"}, {}},
      {"INTO names without colon", "SELECT a, b FROM t INTO x, y", "SELECT a, b FROM t          ", {"x", "y"}, {}},
      {"INSERT INTO is no INTO clause", "INSERT INTO t VALUES (:a, :bb)", "INSERT INTO t VALUES (:1, :2 )", {}, {"a", "bb"}},
      {"numbered placeholders left alone", "UPDATE t SET a = :1 WHERE b = :nB", "UPDATE t SET a = :1 WHERE b = :1 ", {}, {"nB"}},
      {"a lone colon is left alone", "SELECT ':' || a FROM t WHERE b = :", "SELECT ':' || a FROM t WHERE b = :", {}, {}},
      {"INTO too near the end is not found", "SELECT a INTO", "SELECT a INTO", {}, {}},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SqlRewritten r;
    UINT error = 1;
    ASSERT_TRUE(SqlRewriteStatement(c.text, &r, &error));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(r.text, c.sent);
    EXPECT_EQ(r.into, c.into);
    EXPECT_EQ(r.binds, c.binds);
  }
}

// The tenth reference of one-letter names gets ":10", the text one character wider.
TEST(SqlRewrite, TenthReferenceWidensTheText) {
  std::string text = "INSERT INTO t VALUES (", sent = text;
  for (int i = 1; i <= 10; i++) {
    text += std::string(i > 1 ? ", " : "") + ":" + (char)('a' + i - 1);
    sent += std::string(i > 1 ? ", " : "") + ":" + std::to_string(i);
  }
  text += ")";
  sent += ")";
  SqlRewritten r;
  UINT error = 0;
  ASSERT_TRUE(SqlRewriteStatement(text.c_str(), &r, &error));
  EXPECT_EQ(r.text, sent);
  EXPECT_EQ(r.text.size(), text.size() + 1);
  EXPECT_EQ(r.binds.size(), 10u);
  EXPECT_EQ(r.binds[9], "j");
}

TEST(SqlRewrite, RefusesOverlongNamesAndTooManyEntries) {
  SqlRewritten r;
  UINT error = 0;
  std::string longName = "SELECT a FROM t WHERE b = :" + std::string(98, 'n');
  EXPECT_FALSE(SqlRewriteStatement(longName.c_str(), &r, &error));
  EXPECT_EQ(error, 3111u);
  std::string ok = "SELECT a FROM t WHERE b = :" + std::string(97, 'n');
  EXPECT_TRUE(SqlRewriteStatement(ok.c_str(), &r, &error));
  std::string many = "INSERT INTO t VALUES (:v";
  for (int i = 1; i < 256; i++) many += ", :v";
  EXPECT_FALSE(SqlRewriteStatement((many + ")").c_str(), &r, &error));
  EXPECT_EQ(error, 3019u);
  std::string into = "SELECT a FROM t INTO :v";
  for (int i = 1; i < 256; i++) into += ", :v";
  EXPECT_FALSE(SqlRewriteStatement(into.c_str(), &r, &error));
  EXPECT_EQ(error, 3019u);
}

// ---- compiled outlines ----------------------------------------------------------------------------

enum : WORD { SET = ITYP_SetStmt, CALL = ITYP_FunctionCall, WHILE = ITYP_WhileStmt };

class SqlRunTest : public RunOutlineTest {
 protected:
  void SetUp() override {
    RunOutlineTest::SetUp();
    char tmpl[] = "/tmp/fdx-sqlrt-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    int result = 0;
    ASSERT_TRUE(DbcInit(nullptr, &result)) << result;
    KorInstallBuiltins();
  }
  void TearDown() override {
    if (RunIsUserMode()) RunEndUserMode();
    DbcExit();
    unsetenv("XDG_DATA_HOME");
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
    RunOutlineTest::TearDown();
  }
  void Startup(const std::vector<Line>& lines) { On("KOM_AppStartup", lines); }
  // The rows of a query against the database file, read by SQLite itself ("|" between columns,
  // "NULL" for a null).
  std::vector<std::string> Rows(const char* database, const char* sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    std::string path = dir + "/formidex/" + database + ".db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return {"(cannot open " + path + ")"};
    }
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
  std::string dir;
};

std::string Long300() {
  std::string s;
  for (int i = 0; i < 30; i++) s += "abcdefghij";
  return s;
}

// Insert with bind variables (a Number, a String with a colon, a String of 300 characters),
// commit, select INTO globals and fetch every row; an immediate SELECT with a bind and INTO
// reads a NULL column as a null Number, and one that finds no row leaves its variable alone.
TEST_F(SqlRunTest, InsertWithBindsSelectIntoAndFetch) {
  HITEM hSql = Var(ITYP_SqlHandleVar, "hSql");
  Var(ITYP_NumberVar, "nId");
  Var(ITYP_StringVar, "sName");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nA = Var(ITYP_NumberVar, "nA");
  HITEM sA = Var(ITYP_StringVar, "sA");
  HITEM nFetch = Var(ITYP_NumberVar, "nFetch");
  HITEM nRows = Var(ITYP_NumberVar, "nRows");
  HITEM nSum = Var(ITYP_NumberVar, "nSum");
  HITEM nNull = Var(ITYP_NumberVar, "nNull");
  HITEM nNone = Var(ITYP_NumberVar, "nNone");
  Var(ITYP_StringVar, "sLong");
  Startup({
      {0, SET, "SqlDatabase = 'SQLRT'"},
      {0, SET, "nOk = SqlConnect(hSql)"},
      {0, CALL, "SqlImmediate('CREATE TABLE t (id INTEGER, name VARCHAR(400))')"},
      {0, CALL, "SqlPrepare(hSql, 'INSERT INTO t VALUES (:nId, :sName)')"},
      {0, SET, "nId = 1"},
      {0, SET, "sName = 'one: two'"},
      {0, SET, "nOk = nOk + SqlExecute(hSql)"},
      {0, SET, "nId = 2"},
      {0, SET, "sName = 'second'"},
      {0, SET, "nOk = nOk + SqlExecute(hSql)"},
      {0, SET, "sLong = 'abcdefghij' || 'abcdefghij' || 'abcdefghij' || 'abcdefghij' || 'abcdefghij'"},
      {0, SET, "sLong = sLong || sLong || sLong || sLong || sLong || sLong"},
      {0, SET, "nOk = nOk + SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (NULL, :sLong)')"},
      {0, SET, "nOk = nOk + SqlCommit(hSql)"},
      {0, CALL, "SqlPrepare(hSql, 'SELECT id, name FROM t WHERE id IS NOT NULL ORDER BY id INTO :nA, :sA')"},
      {0, CALL, "SqlExecute(hSql)"},
      {0, WHILE, "SqlFetchNext(hSql, nFetch)"},
      {1, SET, "nRows = nRows + 1"},
      {1, SET, "nSum = nSum + nA"},
      {0, SET, "nNone = 7"},
      {0, SET, "nOk = nOk + SqlImmediate('SELECT id FROM t WHERE id = 99 INTO :nNone')"},
      {0, SET, "nNull = 5"},
      {0, SET, "nOk = nOk + SqlImmediate('SELECT id INTO :nNull FROM t WHERE name = :sLong')"},
      {0, SET, "nOk = nOk + SqlDisconnect(hSql)"},
  });
  Run();
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  EXPECT_EQ(Number(nOk), "8");
  EXPECT_EQ(Rows("SQLRT", "SELECT id, name FROM t ORDER BY id"),
            (std::vector<std::string>{"NULL|" + Long300(), "1|one: two", "2|second"}));
  EXPECT_EQ(Number(nRows), "2");
  EXPECT_EQ(Number(nSum), "3");
  EXPECT_EQ(Number(nA), "2");
  EXPECT_EQ(String(sA), "second");
  EXPECT_EQ(Number(nFetch), "1");   // end of data
  EXPECT_EQ(Number(nNone), "7");
  EXPECT_EQ(Number(nNull), "null");
  EXPECT_EQ(GetWord(Global(hSql), 0), 1);
}

// A failed connect leaves 999, which every Sql function refuses as "Invalid cursor."; the run
// halts there.
TEST_F(SqlRunTest, FailedConnectGives999AndInvalidCursor) {
  HITEM hSql = Var(ITYP_SqlHandleVar, "hSql");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nAfter = Var(ITYP_NumberVar, "nAfter");
  Startup({
      {0, SET, "SqlDatabase = 'no such name!'"},
      {0, SET, "nOk = 5 + SqlConnect(hSql)"},
      {0, SET, "nAfter = SqlExecute(hSql)"},
      {0, SET, "nAfter = 9"},
  });
  Run();
  EXPECT_EQ(Number(nOk), "5");
  EXPECT_EQ(GetWord(Global(hSql), 0), SQL_FAILED_HANDLE);
  EXPECT_EQ(g_reports, std::vector<UINT>{SQLERR_BAD_CURSOR});
  EXPECT_EQ(Number(nAfter), "0");
}

// 99 handles, then "No SQL Cursors remaining."; a handle disconnected is the next one given.
TEST_F(SqlRunTest, NinetyNineHandlesThenNoneAndLowestReused) {
  HITEM h2 = Var(ITYP_SqlHandleVar, "h2");
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM hAgain = Var(ITYP_SqlHandleVar, "hAgain");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  Var(ITYP_NumberVar, "n");
  Startup({
      {0, SET, "SqlDatabase = 'MANY'"},
      {0, SET, "nOk = SqlConnect(hSql)"},
      {0, SET, "nOk = nOk + SqlConnect(h2)"},
      {0, SET, "nOk = nOk + SqlDisconnect(h2)"},
      {0, SET, "nOk = nOk + SqlConnect(hAgain)"},
      {0, WHILE, "n < 97"},
      {1, SET, "nOk = nOk + SqlConnect(hSql)"},
      {1, SET, "n = n + 1"},
      {0, SET, "nOk = nOk + SqlConnect(hSql)"},
  });
  Run();
  EXPECT_EQ(GetWord(Global(h2), 0), 2);
  EXPECT_EQ(GetWord(Global(hAgain), 0), 2);
  EXPECT_EQ(Number(nOk), "101");   // 99 connects and a disconnect
  EXPECT_EQ(g_reports, std::vector<UINT>{SQLERR_NO_CURSORS});
}

// Work left uncommitted at the end of a run: committed by the disconnect of a run that ended
// normally, rolled back when the run halted on an error.
class SqlEndOfRunTest : public SqlRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SqlEndOfRunTest, ClosesCursorsRollingBackAfterAHalt) {
  bool halt = GetParam();
  Var(ITYP_SqlHandleVar, "hNone");
  Startup({
      {0, SET, "SqlDatabase = 'ENDS'"},
      {0, CALL, "SqlImmediate('CREATE TABLE t (x INTEGER)')"},
      {0, CALL, "SqlImmediate('COMMIT')"},
      {0, CALL, "SqlImmediate('INSERT INTO t VALUES (1)')"},
      {0, CALL, halt ? "SqlExecute(hNone)" : "SqlClearImmediate()"},
  });
  Run();
  EXPECT_EQ(g_reports, halt ? std::vector<UINT>{SQLERR_BAD_CURSOR} : std::vector<UINT>{});
  RunEndUserMode();
  EXPECT_EQ(Rows("ENDS", "SELECT count(*) FROM t"), std::vector<std::string>{halt ? "0" : "1"});
}
INSTANTIATE_TEST_SUITE_P(Runs, SqlEndOfRunTest, ::testing::Bool());

// Changing SqlDatabase between two immediate statements moves the hidden cursor to the new
// database; the same values keep its connection.
TEST_F(SqlRunTest, ImmediateReconnectsWhenTheDatabaseChanges) {
  Startup({
      {0, SET, "SqlDatabase = 'FIRST'"},
      {0, CALL, "SqlImmediate('CREATE TABLE a (x INTEGER)')"},
      {0, CALL, "SqlImmediate('INSERT INTO a VALUES (1)')"},
      {0, SET, "SqlDatabase = 'SECOND'"},
      {0, CALL, "SqlImmediate('CREATE TABLE b (x INTEGER)')"},
      {0, CALL, "SqlImmediate('COMMIT')"},
  });
  Run();
  EXPECT_TRUE(g_reports.empty());
  RunEndUserMode();
  EXPECT_EQ(Rows("FIRST", "SELECT name FROM sqlite_master"), std::vector<std::string>{"a"});
  EXPECT_EQ(Rows("FIRST", "SELECT x FROM a"), std::vector<std::string>{"1"});
  EXPECT_EQ(Rows("SECOND", "SELECT name FROM sqlite_master"), std::vector<std::string>{"b"});
}

// INTO and bind variables that are locals and parameters of the function running the statement.
TEST_F(SqlRunTest, FunctionLocalsAsIntoAndBindVariables) {
  HITEM functions = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
  HITEM f = Insert(functions, ITYP_IntFunName, "fnPlusOne");
  Insert(OutlFindChild(f, ITYP_IntReturns, FALSE), ITYP_NumberVar, "");
  Insert(OutlFindChild(f, ITYP_IntParameters, FALSE), ITYP_NumberVar, "nIn");
  Insert(OutlFindChild(f, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nOut");
  HITEM actions = OutlFindChild(f, ITYP_DoActions, FALSE);
  Insert(actions, CALL, "SqlImmediate('SELECT :nIn + 1 INTO :nOut')");
  Insert(actions, ITYP_ReturnStmt, "nOut");
  HITEM n = Var(ITYP_NumberVar, "n");
  Startup({{0, SET, "SqlDatabase = 'LOCALS'"}, {0, SET, "n = fnPlusOne(41)"}});
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(n), "42");
}

// Result-set mode: back one row right after the first fetch is end of data; after
// SqlFetchRow(h, 5) the previous row is row 4; a row past the end is end of data.
TEST_F(SqlRunTest, FetchPreviousAndFetchRow) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nFirst = Var(ITYP_NumberVar, "nFirst");
  HITEM nOk1 = Var(ITYP_NumberVar, "nOk1");
  HITEM nAt5 = Var(ITYP_NumberVar, "nAt5");
  HITEM nAt4 = Var(ITYP_NumberVar, "nAt4");
  HITEM nPast = Var(ITYP_NumberVar, "nPast");
  Var(ITYP_NumberVar, "nX");
  Var(ITYP_NumberVar, "nCode");
  Var(ITYP_NumberVar, "i");
  Startup({
      {0, SET, "SqlDatabase = 'ROWS'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE r (x INTEGER)')"},
      {0, CALL, "SqlPrepare(hSql, 'INSERT INTO r VALUES (:i)')"},
      {0, WHILE, "i < 10"},
      {1, CALL, "SqlExecute(hSql)"},
      {1, SET, "i = i + 1"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'SELECT x FROM r ORDER BY x INTO :nX')"},
      {0, CALL, "SqlFetchNext(hSql, nCode)"},
      {0, SET, "nFirst = nX"},
      {0, SET, "nOk1 = 5 + SqlFetchPrevious(hSql, nCode)"},
      {0, SET, "nOk1 = nOk1 + 10 * nCode"},
      {0, CALL, "SqlFetchRow(hSql, 5, nCode)"},
      {0, SET, "nAt5 = nX"},
      {0, CALL, "SqlFetchPrevious(hSql, nCode)"},
      {0, SET, "nAt4 = nX"},
      {0, SET, "nPast = SqlFetchRow(hSql, 10, nCode)"},
      {0, SET, "nPast = nPast + 10 * nCode"},
  });
  Run();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(nFirst), "0");
  EXPECT_EQ(Number(nOk1), "15");   // FALSE with end of data
  EXPECT_EQ(Number(nAt5), "5");
  EXPECT_EQ(Number(nAt4), "4");
  EXPECT_EQ(Number(nPast), "10");  // FALSE with end of data
}

}  // namespace
