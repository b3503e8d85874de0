// The SQL run time: the rewrite of statement texts as a table of cases, and compiled outlines
// that connect to a scratch SQLite database, insert with bind variables, select INTO globals
// and fetch rows, checked against SQLite itself.
#include "sql/sqlrt.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <deque>
#include <fstream>

#include <string>
#include <vector>

#include "builtins/table.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/pellix/pellix.h"
#include "platform/vantor/number.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/testing/testing.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "tests/dorvel/pgscratch.h"
#include "tests/runtime/run_fixture.h"
#include "tests/sqlrt/sqlite_rows.h"

namespace {

// What the SQL boxes and the SQL Error dialog showed, and how they are answered.
struct SqlScreens {
  std::vector<std::string> boxes;        // the texts of the message boxes
  int boxAnswer = IDYES;
  struct Dialog { std::string statement, number, text, position, reason, selected; };
  std::vector<Dialog> dialogs;
  int dialogButton = IDOK;               // IDOK Continue, 3806 Halt
};
SqlScreens g_screens;

int RecordSqlBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_screens.boxes.push_back(text ? text : "");
  CompilerTest::g_boxes.push_back(text ? text : "");   // what a failed compile showed
  return g_screens.boxAnswer;
}

// Answers the SQL Error dialog (read first) with the button the test asks for.
BOOL AnswerErrorDialog(void*) {
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, 3801)) return FALSE;
  SqlScreens::Dialog d;
  d.statement = TstWindowText(GetDlgItem(dlg, 3801));
  d.number = TstWindowText(GetDlgItem(dlg, 3802));
  d.text = TstWindowText(GetDlgItem(dlg, 3803));
  d.position = TstWindowText(GetDlgItem(dlg, 3808));
  d.reason = TstWindowText(GetDlgItem(dlg, 3804));
  DWORD sel = (DWORD)SendDlgItemMessage(dlg, 3801, EM_GETSEL, 0, 0);
  if (HIWORD(sel) >= LOWORD(sel) && HIWORD(sel) <= d.statement.size())
    d.selected = d.statement.substr(LOWORD(sel), HIWORD(sel) - LOWORD(sel));
  g_screens.dialogs.push_back(d);
  PostMessage(dlg, WM_COMMAND, (WPARAM)g_screens.dialogButton, 0);
  return TRUE;
}

std::string FatalBox(const char* message) {
  return std::string("SQL Error:\r\n") + message + "\r\n\r\nHalt application?";
}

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
    DorSetErrorFile(FDX_SOURCE_DIR "/resources/ERROR.SQL");
    TstBegin();
    ASSERT_TRUE(PlxStartup(0));
    g_screens = SqlScreens{};
    MsgSetBoxProc(RecordSqlBox);
    TstSetModalScript(AnswerErrorDialog, nullptr);
  }
  void TearDown() override {
    if (RunIsUserMode()) RunEndUserMode();
    if (compiledHeaps) {
      CmpSetDriverHooks(nullptr);
      HSSetOutlineAccess(nullptr);
      HSResetAllHeaps();   // the heaps no longer reach into this outline
    }
    TstSetModalScript(nullptr, nullptr);
    DorSetErrorFile("");
    PlxShutdown();
    TstEnd();
    DbcExit();
    unsetenv("XDG_DATA_HOME");
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
    RunOutlineTest::TearDown();
  }
  void Startup(const std::vector<Line>& lines) { On("KOM_AppStartup", lines); }
  // Strings of 10 KB and more live in the heaps of a compiled application, as in the program.
  void UseCompiledHeaps() {
    static const HSOutlineAccess kAccess = {DocCompileSegLoad, DocCompileSegStore, DocCompileSegFree};
    static const CmpDriverHooks kHooks = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                          HSResetAllHeaps, HSHeapsFromOutline, HSSaveHeapsToOutline,
                                          HSFreeOutlineHeaps, nullptr, nullptr};
    HSSetOutlineAccess(&kAccess);
    CmpSetDriverHooks(&kHooks);
    compiledHeaps = true;
  }
  bool compiledHeaps = false;
  std::vector<std::string> Rows(const char* database, const char* sql) {
    return SqliteRows(dir + "/formidex/" + database + ".db", sql);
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

// A failed connect leaves 999 and its error for SqlError; every Sql function refuses 999 as
// "Invalid cursor.": No goes on with FALSE, Yes halts the run there.
class SqlFailedConnectTest : public SqlRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SqlFailedConnectTest, Gives999AndInvalidCursor) {
  bool halt = GetParam();
  HITEM hSql = Var(ITYP_SqlHandleVar, "hSql");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nError = Var(ITYP_NumberVar, "nError");
  HITEM nAfter = Var(ITYP_NumberVar, "nAfter");
  HITEM nLast = Var(ITYP_NumberVar, "nLast");
  Startup({
      {0, SET, "SqlDatabase = 'no such name!'"},
      {0, SET, "nOk = 5 + SqlConnect(hSql)"},
      {0, SET, "nError = SqlError(hSql)"},
      {0, SET, "nAfter = 3 + SqlExecute(hSql)"},
      {0, SET, "nLast = 9"},
  });
  g_screens.boxAnswer = halt ? IDYES : IDNO;
  Run();
  EXPECT_EQ(Number(nOk), "5");
  EXPECT_EQ(GetWord(Global(hSql), 0), SQL_FAILED_HANDLE);
  EXPECT_NE(Number(nError), "0");
  EXPECT_NE(Number(nError), "999");
  ASSERT_EQ(g_screens.dialogs.size(), 1u);   // the failed connect, which nothing else handled
  EXPECT_EQ(g_screens.dialogs[0].number, Number(nError));
  EXPECT_EQ(g_screens.boxes, std::vector<std::string>{FatalBox("Invalid cursor.")});
  EXPECT_EQ(Number(nAfter), halt ? "0" : "3");
  EXPECT_EQ(Number(nLast), halt ? "0" : "9");
  EXPECT_TRUE(g_reports.empty());
}
INSTANTIATE_TEST_SUITE_P(Answers, SqlFailedConnectTest, ::testing::Bool());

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
  EXPECT_EQ(g_screens.boxes, std::vector<std::string>{FatalBox("No SQL Cursors remaining.")});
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
  EXPECT_EQ(g_screens.boxes, halt ? std::vector<std::string>{FatalBox("Invalid cursor.")} : std::vector<std::string>{});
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

// ---- errors -------------------------------------------------------------------------------------

enum : WORD { WHEN = ITYP_OnSqlError, RETURN = ITYP_ReturnStmt };

// A When SqlError section before the failing statement answers it: its Return is the failing
// function's result, it sees the handle, error and position in wParam and lParam, and no
// dialog comes up.
TEST_F(SqlRunTest, WhenSqlErrorSectionBeforeTheStatementAnswersIt) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM hSeen = Var(ITYP_SqlHandleVar, "hSeen");
  HITEM nErr = Var(ITYP_NumberVar, "nErr");
  HITEM nPos = Var(ITYP_NumberVar, "nPos");
  HITEM nErrFn = Var(ITYP_NumberVar, "nErrFn");
  HITEM nPosFn = Var(ITYP_NumberVar, "nPosFn");
  HITEM nResult = Var(ITYP_NumberVar, "nResult");
  HITEM nAfter = Var(ITYP_NumberVar, "nAfter");
  Startup({
      {0, SET, "SqlDatabase = 'ERRS'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, WHEN, "SqlError"},
      {1, CALL, "SqlExtractArgs(wParam, lParam, hSeen, nErr, nPos)"},
      {1, SET, "nErrFn = SqlError(hSql)"},
      {1, CALL, "SqlGetErrorPosition(hSql, nPosFn)"},
      {1, RETURN, "7"},
      {0, SET, "nResult = SqlPrepare(hSql, 'SELECT x FROM nosuch')"},
      {0, SET, "nAfter = 1"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_TRUE(g_screens.boxes.empty());
  EXPECT_EQ(Number(nResult), "7");
  EXPECT_EQ(Number(nAfter), "1");
  EXPECT_EQ(GetWord(Global(hSeen), 0), 1);
  EXPECT_NE(Number(nErr), "0");
  EXPECT_EQ(Number(nErr), Number(nErrFn));
  EXPECT_EQ(Number(nPos), Number(nPosFn));
}

// A section after the failing statement is not looked at: KOM_SqlError goes to the
// application's actions, whose Return is the result.
TEST_F(SqlRunTest, SectionAfterTheStatementIsSkippedForKomSqlError) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nErr = Var(ITYP_NumberVar, "nErr");
  HITEM nResult = Var(ITYP_NumberVar, "nResult");
  HITEM nSection = Var(ITYP_NumberVar, "nSection");
  Var(ITYP_SqlHandleVar, "hSeen");
  Var(ITYP_NumberVar, "nPos");
  On("KOM_SqlError", {
      {0, CALL, "SqlExtractArgs(wParam, lParam, hSeen, nErr, nPos)"},
      {0, RETURN, "5"},
  });
  Startup({
      {0, SET, "SqlDatabase = 'ERRS'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, SET, "nResult = SqlPrepare(hSql, 'SELECT x FROM nosuch')"},
      {0, WHEN, "SqlError"},
      {1, SET, "nSection = 1"},
      {1, RETURN, "9"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nResult), "5");
  EXPECT_EQ(Number(nSection), "0");
  EXPECT_NE(Number(nErr), "0");
}

// Unhandled, the error shows the SQL Error dialog with the statement, the number and its text:
// Continue makes the function FALSE and the run goes on; Halt ends it, rolling back.
class SqlErrorDialogTest : public SqlRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SqlErrorDialogTest, ContinueGoesOnHaltEndsTheRun) {
  bool halt = GetParam();
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nResult = Var(ITYP_NumberVar, "nResult");
  HITEM nAfter = Var(ITYP_NumberVar, "nAfter");
  HITEM nErr = Var(ITYP_NumberVar, "nErr");
  Startup({
      {0, SET, "SqlDatabase = 'DIALOG'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE t (x INTEGER)')"},
      {0, CALL, "SqlCommit(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (1)')"},
      {0, SET, "nResult = 4 + SqlPrepare(hSql, 'SELECT x FROM nosuch')"},
      {0, SET, "nErr = SqlError(hSql)"},
      {0, SET, "nAfter = 1"},
  });
  g_screens.dialogButton = halt ? 3806 : IDOK;
  Run();
  ASSERT_EQ(g_screens.dialogs.size(), 1u);
  const SqlScreens::Dialog& d = g_screens.dialogs[0];
  EXPECT_EQ(d.statement, "SELECT x FROM nosuch");
  char text[dorErrorTextSize];
  DbcErrorText(atoi(d.number.c_str()), text);
  EXPECT_EQ(d.text, text);
  EXPECT_EQ(d.text.rfind("SQL Error", 0), std::string::npos) << d.text;   // found in ERROR.SQL
  EXPECT_NE(d.reason.find("Reason: "), std::string::npos) << d.reason;
  EXPECT_NE(d.number, "0");
  EXPECT_EQ(Number(nResult), halt ? "0" : "4");
  EXPECT_EQ(Number(nAfter), halt ? "0" : "1");
  if (!halt) {
    EXPECT_EQ(Number(nErr), d.number);
  }
  RunEndUserMode();
  EXPECT_EQ(Rows("DIALOG", "SELECT count(*) FROM t"), std::vector<std::string>{halt ? "0" : "1"});
}
INSTANTIATE_TEST_SUITE_P(Buttons, SqlErrorDialogTest, ::testing::Bool());

// A syntax error's position is shown, and the word that starts there is selected in the
// statement.
TEST_F(SqlRunTest, ErrorPositionSelectsTheWord) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nPos = Var(ITYP_NumberVar, "nPos");
  Startup({
      {0, SET, "SqlDatabase = 'POSITION'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepare(hSql, 'SELECT 1 FROM sqlite_master AS m wrongword')"},
      {0, CALL, "SqlGetErrorPosition(hSql, nPos)"},
  });
  Run();
  ASSERT_EQ(g_screens.dialogs.size(), 1u);
  const SqlScreens::Dialog& d = g_screens.dialogs[0];
  EXPECT_EQ(d.position, Number(nPos));
  EXPECT_NE(d.position, "0");
  EXPECT_EQ(d.selected, "wrongword");
}

// Outside a run (the development environment's own use) an error shows the dialog at once.
TEST_F(SqlRunTest, ErrorOutsideARunShowsTheDialog) {
  WORD h = 0;
  EXPECT_FALSE(SqlConnectHandle(&h, "no such name!", "", ""));
  EXPECT_EQ(h, SQL_FAILED_HANDLE);
  ASSERT_EQ(g_screens.dialogs.size(), 1u);
  EXPECT_EQ(g_screens.dialogs[0].number, std::to_string(SqlErrorNumber(SQL_FAILED_HANDLE)));
}

// The error texts: from the client's error file; a number it lacks gives the not-found text and
// FALSE; a text longer than the variable's 255 characters is cut there, the X form keeps it
// whole; the reason and remedy come by kind into the room asked for.
TEST_F(SqlRunTest, ErrorTextBuiltins) {
  std::string file = dir + "/ERROR.SQL", longText(600, 'w');
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "101 Syntax error.\n  Reason: A reason.\n  Remedy: A remedy.\n\n401 %s\n", longText.c_str());
  fclose(f);
  DorSetErrorFile(file.c_str());
  HITEM nFound = Var(ITYP_NumberVar, "nFound");
  HITEM sText = Var(ITYP_StringVar, "sText");
  HITEM sMissing = Var(ITYP_StringVar, "sMissing");
  HITEM sLong = Var(ITYP_StringVar, "sLong");
  HITEM sLongX = Var(ITYP_StringVar, "sLongX");
  HITEM sReason = Var(ITYP_StringVar, "sReason");
  HITEM nLength = Var(ITYP_NumberVar, "nLength");
  Startup({
      {0, SET, "nFound = SqlGetErrorText(101, sText)"},
      {0, SET, "nFound = nFound + 10 * SqlGetErrorText(31999, sMissing)"},
      {0, CALL, "SqlGetErrorText(401, sLong)"},
      {0, SET, "sLongX = SqlGetErrorTextX(401)"},
      {0, SET, "nFound = nFound + 100 * SqlErrorText(101, 2, sReason, 11, nLength)"},
  });
  Run();
  DorSetErrorFile("");
  EXPECT_EQ(Number(nFound), "101");
  EXPECT_EQ(String(sText), "Syntax error.");
  EXPECT_EQ(String(sMissing), "SQL Error 31999, not found in ERROR.SQL file.");
  EXPECT_EQ(String(sLong), longText.substr(0, 255));
  EXPECT_EQ(String(sLongX), longText);
  EXPECT_EQ(String(sReason), "Reason: A r");
  EXPECT_EQ(Number(nLength), "11");
}

// A lock time-out that rolls the transaction back: the error number arrives negated in the low
// word of lParam, the position in the high word, and the rollback flag is TRUE.
TEST_F(SqlRunTest, RolledBackErrorIsNegativeInLParam) {
  Var(ITYP_SqlHandleVar, "h1");
  Var(ITYP_SqlHandleVar, "h2");
  Var(ITYP_SqlHandleVar, "hSeen");
  HITEM nErr = Var(ITYP_NumberVar, "nErr");
  Var(ITYP_NumberVar, "nPos");
  HITEM nNumber = Var(ITYP_NumberVar, "nNumber");
  HITEM bRolled = Var(ITYP_BooleanVar, "bRolled");
  HITEM nResult = Var(ITYP_NumberVar, "nResult");
  Startup({
      {0, SET, "SqlDatabase = 'LOCKS'"},
      {0, CALL, "SqlConnect(h1)"},
      {0, SET, "SqlUser = 'second'"},
      {0, CALL, "SqlConnect(h2)"},
      {0, CALL, "SqlPrepareAndExecute(h1, 'CREATE TABLE t (x INTEGER)')"},
      {0, CALL, "SqlCommit(h1)"},
      {0, CALL, "SqlPrepareAndExecute(h1, 'INSERT INTO t VALUES (1)')"},
      {0, CALL, "SqlSetLockTimeout(h2, 0)"},
      {0, CALL, "SqlSetParameter(h2, DBP_ROLLBACKONTIMEOUT, TRUE, '')"},
      {0, WHEN, "SqlError"},
      {1, CALL, "SqlExtractArgs(wParam, lParam, hSeen, nErr, nPos)"},
      {1, SET, "nNumber = SqlError(h2)"},
      {1, CALL, "SqlGetRollbackFlag(h2, bRolled)"},
      {1, RETURN, "FALSE"},
      {0, SET, "nResult = 3 + SqlPrepareAndExecute(h2, 'INSERT INTO t VALUES (2)')"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nResult), "3");
  EXPECT_NE(Number(nNumber), "0");
  EXPECT_EQ(Number(nErr), "-" + Number(nNumber));
  EXPECT_EQ(Number(bRolled), "1");
}

// ---- long values --------------------------------------------------------------------------------

// A Long String of 40960 characters is bound whole and read back whole, in a Long String and
// in a String (which is not cut at 255 characters); the database holds the whole text.
TEST_F(SqlRunTest, LongValuesBoundAndFetchedWhole) {
  UseCompiledHeaps();
  Var(ITYP_SqlHandleVar, "hSql");
  Var(ITYP_LongStringVar, "lsText");
  HITEM lsBack = Var(ITYP_LongStringVar, "lsBack");
  HITEM sBack = Var(ITYP_StringVar, "sBack");
  HITEM sShort = Var(ITYP_StringVar, "sShort");
  HITEM nLength = Var(ITYP_NumberVar, "nLength");
  Var(ITYP_NumberVar, "i");
  Startup({
      {0, SET, "SqlDatabase = 'LONGS'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE t (id INTEGER, body LONG VARCHAR)')"},
      {0, SET, "lsText = 'abcdefghij'"},
      {0, WHILE, "i < 12"},
      {1, SET, "lsText = lsText || lsText"},
      {1, SET, "i = i + 1"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (1, :lsText)')"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (2, :sShort)')"},
      {0, CALL, "SqlCommit(hSql)"},
      {0, CALL, "SqlImmediate('SELECT body, body, length(body) INTO :lsBack, :sBack, :nLength FROM t WHERE id = 1')"},
      {0, SET, "sShort = 'x'"},
      {0, CALL, "SqlImmediate('SELECT body INTO :sShort FROM t WHERE id = 2')"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_TRUE(g_reports.empty());
  std::string expected;
  for (int i = 0; i < 4096; i++) expected += "abcdefghij";
  EXPECT_EQ(Rows("LONGS", "SELECT length(body), substr(body, 40951) FROM t WHERE id = 1"),
            std::vector<std::string>{"40960|abcdefghij"});
  EXPECT_EQ(Number(nLength), "40960");
  EXPECT_EQ(String(lsBack).size(), 40960u);
  EXPECT_TRUE(String(lsBack) == expected);
  EXPECT_TRUE(String(sBack) == expected);
  EXPECT_EQ(String(sShort), "");   // an empty String bound and read back
}

// An INTO variable of a function's frame, fetched after the function returned, is the
// run-time error 3020 and not a write into a frame that is gone.
TEST_F(SqlRunTest, IntoVariableOfAnotherFrameIsRefused) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  Var(ITYP_NumberVar, "nCode");
  Function("fnPrepare", 0, {}, {{0, CALL, "SqlPrepareAndExecute(hSql, 'SELECT 1 INTO :nLocal')"}},
           {{ITYP_NumberVar, "nLocal"}});
  Startup({
      {0, SET, "SqlDatabase = 'FRAMES'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "fnPrepare()"},
      {0, SET, "nOk = 4 + SqlFetchNext(hSql, nCode)"},
  });
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_SQL_CONTEXT});
  EXPECT_EQ(Number(nOk), "4");   // the fetch is FALSE; the run halts behind the statement
}

// ---- the other built-ins ------------------------------------------------------------------------

// SqlExists: TRUE in its Receive Number when the SELECT finds a row, FALSE when it finds none or
// is no SELECT; the statement's values stay bound.
TEST_F(SqlRunTest, ExistsTellsWhetherASelectFindsARow) {
  HITEM nYes = Var(ITYP_NumberVar, "nYes");
  HITEM nNo = Var(ITYP_NumberVar, "nNo");
  HITEM nOther = Var(ITYP_NumberVar, "nOther");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  Var(ITYP_StringVar, "sName");
  Var(ITYP_StringVar, "sQuote");
  Startup({
      {0, SET, "SqlDatabase = 'EXISTS'"},
      {0, SET, "sQuote = KorNumberToChar(39)"},
      {0, CALL, "SqlImmediate('CREATE TABLE t (name VARCHAR(20))')"},
      {0, SET, "sName = 'it' || sQuote || 's'"},
      {0, CALL, "SqlImmediate('INSERT INTO t VALUES (:sName)')"},
      {0, SET, "nOk = SqlExists('SELECT name FROM t WHERE name = :sName', nYes)"},
      {0, SET, "sName = 'x' || sQuote || ' OR ' || sQuote || '1' || sQuote || ' = ' || sQuote || '1'"},
      {0, SET, "nOk = nOk + SqlExists('SELECT name FROM t WHERE name = :sName', nNo)"},
      {0, SET, "nOther = 5"},
      {0, SET, "nOk = nOk + SqlExists('UPDATE t SET name = name', nOther)"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nOk), "3");
  EXPECT_EQ(Number(nYes), "1");
  EXPECT_EQ(Number(nNo), "0");
  EXPECT_EQ(Number(nOther), "0");
}

// Commit on one cursor drops the prepared statement of another on the same connection unless
// that one preserves its context; setting the isolation level already in force keeps it.
TEST_F(SqlRunTest, CommitDropsOtherStatementsUnlessPreserved) {
  Var(ITYP_SqlHandleVar, "h1");
  Var(ITYP_SqlHandleVar, "h2");
  Var(ITYP_SqlHandleVar, "h3");
  HITEM nKept = Var(ITYP_NumberVar, "nKept");
  HITEM nDropped = Var(ITYP_NumberVar, "nDropped");
  HITEM nPreserve = Var(ITYP_NumberVar, "nPreserve");
  Var(ITYP_StringVar, "sLevel");
  Var(ITYP_NumberVar, "nX");
  Startup({
      {0, SET, "SqlDatabase = 'PRESERVE'"},
      {0, CALL, "SqlConnect(h1)"},
      {0, CALL, "SqlConnect(h2)"},
      {0, CALL, "SqlConnect(h3)"},
      {0, CALL, "SqlPrepareAndExecute(h1, 'CREATE TABLE t (x INTEGER)')"},
      {0, CALL, "SqlCommit(h1)"},
      {0, CALL, "SqlSetParameter(h3, DBP_PRESERVE, TRUE, '')"},
      {0, CALL, "SqlGetParameter(h3, DBP_PRESERVE, nPreserve, sLevel)"},
      {0, CALL, "SqlPrepare(h2, 'INSERT INTO t VALUES (2)')"},
      {0, CALL, "SqlPrepare(h3, 'INSERT INTO t VALUES (3)')"},
      {0, CALL, "SqlGetParameterAll(h2, 3001, nX, sLevel, FALSE)"},
      {0, CALL, "SqlSetIsolationLevel(h1, sLevel)"},
      {0, SET, "nKept = SqlExecute(h2)"},
      {0, CALL, "SqlCommit(h1)"},
      {0, SET, "nDropped = 5 + SqlExecute(h2)"},
      {0, SET, "nKept = nKept + SqlExecute(h3)"},
      {0, CALL, "SqlCommit(h3)"},
  });
  Run();
  EXPECT_EQ(Number(nPreserve), "1");
  EXPECT_EQ(Number(nKept), "2");
  EXPECT_EQ(Number(nDropped), "5");
  EXPECT_EQ(g_screens.dialogs.size(), 1u);   // the dropped statement's execute
  RunEndUserMode();
  EXPECT_EQ(Rows("PRESERVE", "SELECT x FROM t ORDER BY x"), (std::vector<std::string>{"2", "3"}));
}

// Database parameters: the lock time-out's "no limit" reads as -1, the version as text, an
// unknown constant and a read-only parameter are FALSE; the modified rows and the result-set
// count; result-set mode switched off refuses SqlFetchPrevious with its box.
TEST_F(SqlRunTest, ParametersAndResultSetBuiltins) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nTimeout = Var(ITYP_NumberVar, "nTimeout");
  HITEM sVersion = Var(ITYP_StringVar, "sVersion");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nRows = Var(ITYP_NumberVar, "nRows");
  HITEM nCount = Var(ITYP_NumberVar, "nCount");
  HITEM nPrev = Var(ITYP_NumberVar, "nPrev");
  HITEM nCursor = Var(ITYP_NumberVar, "nCursor");
  Var(ITYP_StringVar, "sOther");
  Var(ITYP_NumberVar, "nX");
  Var(ITYP_NumberVar, "nCode");
  Var(ITYP_NumberVar, "i");
  Startup({
      {0, SET, "SqlDatabase = 'PARAMS'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlSetLockTimeout(hSql, 65535)"},
      {0, SET, "nOk = SqlGetParameter(hSql, DBP_LOCKWAITTIMEOUT, nTimeout, sVersion)"},
      {0, SET, "nOk = nOk + SqlGetParameter(hSql, DBP_VERSION, nX, sVersion)"},
      {0, SET, "nOk = nOk + 10 * SqlGetParameter(hSql, 99, nX, sOther) + 10 * SqlSetParameter(hSql, DBP_BRAND, 1, '')"},
      {0, SET, "nCursor = SqlGetCursor(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE r (x INTEGER)')"},
      {0, CALL, "SqlPrepare(hSql, 'INSERT INTO r VALUES (:i)')"},
      {0, WHILE, "i < 4"},
      {1, CALL, "SqlExecute(hSql)"},
      {1, SET, "i = i + 1"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'UPDATE r SET x = x + 10 WHERE x < 3')"},
      {0, CALL, "SqlGetModifiedRows(hSql, nRows)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'SELECT x FROM r ORDER BY x INTO :nX')"},
      {0, WHILE, "SqlFetchNext(hSql, nCode)"},
      {0, CALL, "SqlGetResultSetCount(hSql, nCount)"},
      {0, CALL, "SqlSetResultSet(hSql, FALSE)"},
      {0, SET, "nPrev = 5 + SqlFetchPrevious(hSql, nCode)"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nTimeout), "-1");
  EXPECT_FALSE(String(sVersion).empty());
  EXPECT_EQ(Number(nOk), "2");
  EXPECT_NE(Number(nCursor), "0");
  EXPECT_EQ(Number(nRows), "3");
  EXPECT_EQ(Number(nCount), "4");
  EXPECT_EQ(Number(nPrev), "5");
  EXPECT_EQ(g_screens.boxes, std::vector<std::string>{"Result sets not available in this DBMS"});
}

// A stored command: stored, retrieved with its bind and INTO lists, executed and fetched.
TEST_F(SqlRunTest, StoredCommandRetrievedWithItsLists) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nX = Var(ITYP_NumberVar, "nX");
  Var(ITYP_NumberVar, "nMin");
  Var(ITYP_NumberVar, "nCode");
  Startup({
      {0, SET, "SqlDatabase = 'STORED'"},
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE t (x INTEGER)')"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (4)')"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'INSERT INTO t VALUES (8)')"},
      {0, SET, "nOk = SqlStore(hSql, 'big', 'SELECT x FROM t WHERE x > :1')"},
      {0, SET, "nMin = 5"},
      {0, SET, "nOk = nOk + SqlRetrieve(hSql, 'big', ':nMin', ':nX')"},
      {0, SET, "nOk = nOk + SqlExecute(hSql)"},
      {0, SET, "nOk = nOk + SqlFetchNext(hSql, nCode)"},
      {0, SET, "nOk = nOk + SqlDropStoredCmd(hSql, 'big')"},
  });
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nOk), "5");
  EXPECT_EQ(Number(nX), "8");
}

// The texts of a String array's elements from its lower bound, which *lower receives.
std::vector<std::string> Elements(HARRAY h, LONG* lower) {
  LONG upper = 0;
  std::vector<std::string> out;
  if (!ArrGetInfo(h, nullptr, nullptr, lower, &upper)) return {"(no array)"};
  for (LONG i = *lower; i <= upper; i++) {
    HSTRING s = GetDword(ArrElementData(h, i), 0);
    LONG length = 0;
    const char* t = HSLock(s, &length);
    out.push_back(t && length > 0 ? std::string(t, strnlen(t, (size_t)length - 1)) : std::string());
    if (t) HSUnlock(s);
  }
  return out;
}

// Filling a String array from a client's buffer of names: each name a new string from element
// 0, the bounds 0 to the last name (one empty element for none), every old string released; the
// buffer is read no further than its size; another kind of array is refused untouched.
TEST_F(SqlRunTest, DirectoryFillOfAStringArray) {
  struct FillCase {
    const char* name;
    std::string buffer;
    size_t size;                      // bytes of the buffer the fill may read
    std::vector<std::string> names;   // the elements afterwards
  };
  std::string ten, eleven;
  std::vector<std::string> tenNames, elevenNames;
  for (int i = 0; i < 11; i++) {
    std::string n = "db" + std::to_string(i);
    (i < 10 ? ten : eleven) += n + '\0';
    (i < 10 ? tenNames : elevenNames).push_back(n);
  }
  eleven = ten + eleven;
  elevenNames.insert(elevenNames.begin(), tenNames.begin(), tenNames.end());
  const std::vector<FillCase> cases = {
      {"no names", std::string(2, '\0'), 2, {""}},
      {"one name", std::string("only\0\0", 6), 6, {"only"}},
      {"one step of ten", ten + '\0', ten.size() + 1, tenNames},
      {"past the first step", eleven + '\0', eleven.size() + 1, elevenNames},
      {"no end inside the buffer", "abcdef", 3, {"abc"}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    HARRAY h = ArrCreate(4, 1, 13, ARRK_STRING, 0);
    ASSERT_NE(h, 0);
    HSTRING first = SqlNewString("first", 5), last = SqlNewString("last", 4);
    ASSERT_NE(first, 0u);
    ASSERT_NE(last, 0u);
    HSAddRef(first);
    HSAddRef(last);
    SetDword(ArrElementData(h, 1, 4), 0, first);
    SetDword(ArrElementData(h, 13, 4), 0, last);
    EXPECT_TRUE(SqlDirectoryFill(c.buffer.data(), c.size, h));
    LONG lower = -1;
    EXPECT_EQ(Elements(h, &lower), c.names);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(HSGetRef(first), 1);
    EXPECT_EQ(HSGetRef(last), 1);
    HSRelease(first);
    HSRelease(last);
    ASSERT_TRUE(ArrFree(h));
  }
  HARRAY numbers = ArrCreate(NUM_SIZE, 0, 2, ARRK_NUMBER, 0);
  ASSERT_NE(numbers, 0);
  EXPECT_FALSE(SqlDirectoryFill("a\0\0", 3, numbers));
  LONG lower = 0, upper = 0;
  EXPECT_EQ(ArrGetInfo(numbers, nullptr, nullptr, &lower, &upper), 3);
  ASSERT_TRUE(ArrFree(numbers));
  EXPECT_FALSE(SqlDirectoryFill("a\0\0", 3, 0));
}

// ---- on each database ---------------------------------------------------------------------------

// The throw-away PostgreSQL cluster, and a win.ini whose [Databases] names it PGDB once it runs.
PgScratchEnvironment* const g_pg = static_cast<PgScratchEnvironment*>(::testing::AddGlobalTestEnvironment(
    new PgScratchEnvironment(SQLRT_PG_STATE, SQLRT_PG_SCRIPT, "/tmp/fdx-sqlrt-pg.XXXXXX")));

struct Backend {
  const char* name;
  bool postgres;
};
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// The same outlines on SQLite and on PostgreSQL, with the rows read back by the database's own
// library (sqlite3, libpq). A PostgreSQL case without a server to start is skipped.
class SqlBackendTest : public SqlRunTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    pg = GetParam().postgres;
    if (pg) {
      if (!g_pg->Ensure()) {
        skipped = true;
        GTEST_SKIP() << "no PostgreSQL server could be started here";
      }
      setenv("FORMIDEX_WININI", (g_pg->tmp + "/win.ini").c_str(), 1);
    }
    SqlRunTest::SetUp();
  }
  void TearDown() override {
    if (skipped) return;
    SqlRunTest::TearDown();
    unsetenv("FORMIDEX_WININI");
  }
  bool skipped = false;
  // The lines that connect the system variables to the database of the case, and drop the
  // scenario's tables left by an earlier run on the same server.
  std::vector<Line> Connect(const char* database, std::vector<const char*> tables) {
    std::vector<Line> lines;
    if (pg) {
      lines = {{0, SET, "SqlDatabase = 'PGDB'"}, {0, SET, "SqlUser = 'fdxuser'"}, {0, SET, "SqlPassword = 'fdxsecret'"}};
    } else {
      dbName = database;
      texts.push_back(std::string("SqlDatabase = '") + database + "'");
      lines = {{0, SET, texts.back().c_str()}};
    }
    for (const char* t : tables) {
      texts.push_back(std::string("SqlImmediate('DROP TABLE IF EXISTS ") + t + "')");
      lines.push_back({0, CALL, texts.back().c_str()});
    }
    return lines;
  }
  std::vector<std::string> Query(const char* sql) {
    if (!pg) return Rows(dbName.c_str(), sql);
    return g_pg->Query(sql);
  }
  static std::vector<Line> Join(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  bool pg = false;
  std::string dbName;
  std::deque<std::string> texts;   // the statements' texts, which the lines point into
};

// Binds of every kind (a quote and a would-be condition stay values), NULL columns, a String of
// 300 characters and a Long String of 40960, read back by INTO variables and by the database.
TEST_P(SqlBackendTest, BindsNullsAndLongValues) {
  UseCompiledHeaps();
  Var(ITYP_SqlHandleVar, "hSql");
  Var(ITYP_NumberVar, "nId");
  Var(ITYP_StringVar, "sName");
  Var(ITYP_StringVar, "sQuote");
  Var(ITYP_LongStringVar, "lsBody");
  HITEM nNull = Var(ITYP_NumberVar, "nNull");
  HITEM sBack = Var(ITYP_StringVar, "sBack");
  HITEM lsBack = Var(ITYP_LongStringVar, "lsBack");
  HITEM nFound = Var(ITYP_NumberVar, "nFound");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  Var(ITYP_NumberVar, "i");
  Startup(Join(Connect("BINDS", {"b"}), {
      {0, SET, "nOk = SqlConnect(hSql)"},
      {0, SET, "sQuote = KorNumberToChar(39)"},
      {0, SET, "nOk = nOk + SqlPrepareAndExecute(hSql, 'CREATE TABLE b (id INTEGER, name VARCHAR(400), body TEXT)')"},
      {0, SET, "lsBody = 'abcdefghij'"},
      {0, WHILE, "i < 12"},
      {1, SET, "lsBody = lsBody || lsBody"},
      {1, SET, "i = i + 1"},
      {0, CALL, "SqlPrepare(hSql, 'INSERT INTO b (id, name, body) VALUES (:nId, :sName, :lsBody)')"},
      {0, SET, "nId = 1"},
      {0, SET, "sName = 'x' || sQuote || ' OR ' || sQuote || '1' || sQuote || '=' || sQuote || '1'"},
      {0, SET, "nOk = nOk + SqlExecute(hSql)"},
      {0, SET, "nId = 2"},
      {0, SET, "sName = 'abcdefghij' || 'abcdefghij' || 'abcdefghij' || 'abcdefghij' || 'abcdefghij'"},
      {0, SET, "sName = sName || sName || sName || sName || sName || sName"},
      {0, SET, "nOk = nOk + SqlExecute(hSql)"},
      {0, SET, "nOk = nOk + SqlPrepareAndExecute(hSql, 'INSERT INTO b (id) VALUES (NULL)')"},
      {0, SET, "nOk = nOk + SqlCommit(hSql)"},
      {0, SET, "nNull = 5"},
      {0, SET, "nOk = nOk + SqlImmediate('SELECT id INTO :nNull FROM b WHERE name IS NULL')"},
      {0, SET, "nOk = nOk + SqlImmediate('SELECT name, body INTO :sBack, :lsBack FROM b WHERE id = 2')"},
      {0, SET, "sName = 'x'"},
      {0, SET, "nOk = nOk + SqlExists('SELECT id FROM b WHERE name = :sName OR id = 1 AND name = :sName', nFound)"},
  }));
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty()) << g_screens.dialogs[0].text;
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(Number(nOk), "9");
  EXPECT_EQ(Query("SELECT id, name, length(body) FROM b WHERE id = 1"),
            std::vector<std::string>{"1|x' OR '1'='1|40960"});
  EXPECT_EQ(Query("SELECT length(name), substr(body, 40951) FROM b WHERE id = 2"),
            std::vector<std::string>{"300|abcdefghij"});
  EXPECT_EQ(Query("SELECT count(*) FROM b WHERE id IS NULL AND name IS NULL AND body IS NULL"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(Number(nNull), "null");
  EXPECT_EQ(String(sBack), Long300());
  EXPECT_EQ(String(lsBack).size(), 40960u);
  EXPECT_EQ(Number(nFound), "0");
}

// A failing statement goes to the When SqlError section before it, with the database's error
// number; the run goes on and the transaction can still commit.
TEST_P(SqlBackendTest, FailureGoesToTheSection) {
  Var(ITYP_SqlHandleVar, "hSql");
  Var(ITYP_SqlHandleVar, "hSeen");
  HITEM nErr = Var(ITYP_NumberVar, "nErr");
  HITEM nErrFn = Var(ITYP_NumberVar, "nErrFn");
  HITEM nResult = Var(ITYP_NumberVar, "nResult");
  Var(ITYP_NumberVar, "nPos");
  Startup(Join(Connect("FAILS", {"f"}), {
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE f (x INTEGER)')"},
      {0, CALL, "SqlCommit(hSql)"},
      {0, WHEN, "SqlError"},
      {1, CALL, "SqlExtractArgs(wParam, lParam, hSeen, nErr, nPos)"},
      {1, SET, "nErrFn = SqlError(hSql)"},
      {1, RETURN, "FALSE"},
      {0, SET, "nResult = 4 + SqlPrepareAndExecute(hSql, 'SELECT nosuch FROM f')"},
      {0, SET, "nResult = nResult + SqlPrepareAndExecute(hSql, 'INSERT INTO f VALUES (1)')"},
      {0, SET, "nResult = nResult + SqlCommit(hSql)"},
  }));
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nResult), "6");
  EXPECT_NE(Number(nErrFn), "0");
  EXPECT_TRUE(Number(nErr) == Number(nErrFn) || Number(nErr) == "-" + Number(nErrFn)) << Number(nErr);
  EXPECT_EQ(Query("SELECT x FROM f"), std::vector<std::string>{"1"});
}

// Result-set rows: back one row right after the first fetch is end of data; after
// SqlFetchRow(h, 5), SqlFetchPrevious fetches row 4; a row past the end is end of data.
TEST_P(SqlBackendTest, ResultSetRows) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM nFirst = Var(ITYP_NumberVar, "nFirst");
  HITEM nOk1 = Var(ITYP_NumberVar, "nOk1");
  HITEM nAt5 = Var(ITYP_NumberVar, "nAt5");
  HITEM nAt4 = Var(ITYP_NumberVar, "nAt4");
  HITEM nPast = Var(ITYP_NumberVar, "nPast");
  Var(ITYP_NumberVar, "nX");
  Var(ITYP_NumberVar, "nCode");
  Var(ITYP_NumberVar, "i");
  Startup(Join(Connect("ROWS2", {"r"}), {
      {0, CALL, "SqlConnect(hSql)"},
      {0, CALL, "SqlPrepareAndExecute(hSql, 'CREATE TABLE r (x INTEGER)')"},
      {0, CALL, "SqlPrepare(hSql, 'INSERT INTO r VALUES (:i)')"},
      {0, WHILE, "i < 8"},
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
      {0, SET, "nPast = SqlFetchRow(hSql, 8, nCode)"},
      {0, SET, "nPast = nPast + 10 * nCode"},
  }));
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(Number(nFirst), "0");
  EXPECT_EQ(Number(nOk1), "15");   // FALSE with end of data
  EXPECT_EQ(Number(nAt5), "5");
  EXPECT_EQ(Number(nAt4), "4");
  EXPECT_EQ(Number(nPast), "10");  // FALSE with end of data
}

// The database names of the connection's server and of a server by name fill String arrays from
// element 0, a static array of three growing past the first step of ten on SQLite and shrinking
// to two on PostgreSQL; a client call that fails gives FALSE and leaves the array alone.
TEST_P(SqlBackendTest, DirectoriesFillStringArrays) {
  Var(ITYP_SqlHandleVar, "hSql");
  HITEM sNames = Var(ITYP_StringVar, "sNames[1:3]");
  HITEM sByName = Var(ITYP_StringVar, "sByName[*]");
  Var(ITYP_StringVar, "sServer");
  HITEM nOk = Var(ITYP_NumberVar, "nOk");
  HITEM nBad = Var(ITYP_NumberVar, "nBad");
  std::vector<std::string> expected;
  if (pg) {
    expected = {"fdxtest", "postgres"};
    texts.push_back("sServer = 'postgresql:///postgres?host=" + g_pg->cluster.dir + "&user=" + g_pg->cluster.super + "'");
  } else {
    ASSERT_EQ(system(("mkdir -p '" + dir + "/formidex'").c_str()), 0);
    for (int i = 1; i <= 11; i++) {
      std::string name = (i < 10 ? "D0" : "D") + std::to_string(i);
      std::ofstream(dir + "/formidex/" + name + ".db");
      expected.push_back(name);
    }
    expected.push_back("DIRS");
    texts.push_back("sServer = 'DIRS'");
  }
  Startup(Join(Connect("DIRS", {}), {
      {0, SET, texts.back().c_str()},
      {0, SET, "sNames[1] = 'old1'"},
      {0, SET, "sNames[3] = 'old3'"},
      {0, SET, "nOk = SqlConnect(hSql)"},
      {0, SET, "nOk = nOk + SqlPrepareAndExecute(hSql, 'SELECT 1')"},
      {0, SET, "nOk = nOk + SqlXDirectory(SqlGetCursor(hSql), sNames)"},
      {0, SET, "nOk = nOk + SqlDirectoryByName(sServer, sByName)"},
      {0, SET, "nBad = SqlXDirectory(0, sNames) + SqlDirectoryByName('postgresql:///none?host=/nonexistent', sByName)"},
  }));
  Run();
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_TRUE(g_screens.boxes.empty()) << g_screens.boxes[0];
  EXPECT_EQ(Number(nOk), "4");
  EXPECT_EQ(Number(nBad), "0");
  LONG lower = -1;
  EXPECT_EQ(Elements(GetWord(Global(sNames), 0), &lower), expected);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(Elements(GetWord(Global(sByName), 0), &lower), expected);
  EXPECT_EQ(lower, 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, SqlBackendTest,
                         ::testing::Values(Backend{"Sqlite", false}, Backend{"Postgres", true}),
                         [](const ::testing::TestParamInfo<Backend>& i) { return std::string(i.param.name); });

// The client's yield callback lends the run time's yield once the program's hook is in: 0 while
// the application's yield is off, the run time's answer while it is on; nothing after the exit
// hook.
TEST(SqlHooks, InitHookLendsTheRunTimesYield) {
  SqlInitHook();
  KorYieldEnable(FALSE);
  EXPECT_EQ(SQLYIELDPROC(), 0);
  KorYieldEnable(TRUE);
  EXPECT_EQ(SQLYIELDPROC(), 1);   // outside a run the run time lets the client go on
  SqlExitHook();
  EXPECT_EQ(SQLYIELDPROC(), 0);
  KorYieldEnable(FALSE);
}

// ---- the hooks of built-in 526 ------------------------------------------------------------------

struct HookLog {
  std::vector<std::string> compiled;
  std::vector<DWORD> freed;
  LONG fetched = -1;
  BYTE bound[4] = {};
};
HookLog g_hookLog;

BOOL HookCompile(const char* name, WORD into, DWORD* code, WORD* type, WORD* longString, WORD*, WORD*) {
  g_hookLog.compiled.push_back(std::string(name) + (into ? " into" : " bind"));
  *code = into ? 100 : 200;
  *type = into ? 1 : 5;   // a Number, a String
  *longString = 0;
  return TRUE;
}
const void* HookBind(DWORD) {
  HSTRING h = HSCreate(6);
  HSAssign(h, "seven", 6);
  HSAddRef(h);   // the run time releases it after the execute
  SetDword(g_hookLog.bound, 0, h);
  return g_hookLog.bound;
}
void HookFetch(DWORD code, void* value) {
  if (code == 100) g_hookLog.fetched = NumToLong((const BYTE*)value);
}
void HookFree(DWORD code) { g_hookLog.freed.push_back(code); }

// With the hooks in, the names of a statement are theirs: compiled, bound, fetched and freed by
// them, not by the compiler (the names are no variables of the outline).
TEST_F(SqlRunTest, VariableHooksReplaceTheCompiledSteps) {
  static const SqlVarHooks kHooks = {HookCompile, HookBind, HookFetch, HookFree};
  g_hookLog = HookLog{};
  Startup({
      {0, SET, "SqlDatabase = 'HOOKS'"},
      {0, CALL, "SqlImmediate('SELECT length(:b) INTO :x')"},
  });
  const SqlVarHooks* previous = SqlSetVarHooks(&kHooks);
  Run();
  RunEndUserMode();
  SqlSetVarHooks(previous);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(g_screens.dialogs.empty());
  EXPECT_EQ(g_hookLog.compiled, (std::vector<std::string>{"x into", "b bind"}));
  EXPECT_EQ(g_hookLog.fetched, 5);
  EXPECT_EQ(g_hookLog.freed, (std::vector<DWORD>{100, 200}));
}

// The end of a run leaves the database browser's cursors connected and usable; the others go.
TEST_F(SqlRunTest, CloseAllLeavesBrowserCursors) {
  WORD browser = 0, other = 0;
  ASSERT_TRUE(SqlConnectHandle(&browser, "BROWSE", "", ""));
  ASSERT_TRUE(SqlConnectHandle(&other, "BROWSE", "", ""));
  SqlSlot(browser)->flags |= SQLF_BROWSER;
  SqlCloseAll();
  ASSERT_NE(SqlSlot(browser), nullptr);
  EXPECT_TRUE(SqlSlot(browser)->flags & SQLF_CONNECTED);
  EXPECT_TRUE(!SqlSlot(other) || !(SqlSlot(other)->flags & SQLF_CONNECTED));
  EXPECT_TRUE(SqlCompileStatement(browser, "SELECT 1", FALSE, TRUE));
  SqlSlot(browser)->flags &= (BYTE)~SQLF_BROWSER;
  EXPECT_TRUE(SqlDisconnectHandle(browser));
  EXPECT_TRUE(g_screens.dialogs.empty());
}

// A commit drops the statements of the cursors on its own connection only: a cursor connected
// with other texts keeps its prepared statement.
TEST_F(SqlRunTest, CommitKeepsStatementsOfOtherConnections) {
  WORD committer = 0, same = 0, elsewhere = 0;
  ASSERT_TRUE(SqlConnectHandle(&committer, "FIRSTDB", "", ""));
  ASSERT_TRUE(SqlConnectHandle(&same, "FIRSTDB", "", ""));
  ASSERT_TRUE(SqlConnectHandle(&elsewhere, "SECONDDB", "", ""));
  ASSERT_TRUE(SqlCompileStatement(same, "SELECT 1", FALSE, FALSE));
  ASSERT_TRUE(SqlCompileStatement(elsewhere, "SELECT 2", FALSE, FALSE));
  EXPECT_TRUE(SqlBuiltinCommit(committer));
  EXPECT_FALSE(SqlSlot(same)->flags & SQLF_COMPILED);
  EXPECT_TRUE(SqlSlot(elsewhere)->flags & SQLF_COMPILED);
  EXPECT_TRUE(SqlExecuteCursor(elsewhere, TRUE));
  for (WORD h : {committer, same, elsewhere}) EXPECT_TRUE(SqlDisconnectHandle(h));
}

}  // namespace
