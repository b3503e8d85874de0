// The Database Browser in the started IDE, on a SQLite file and on a throw-away PostgreSQL
// cluster: Select Database answered by script, the tables of the browse user without creator and
// the columns of the chosen one, a typed statement run with Ctrl+E (its trailing ";" dropped)
// and a SELECT's rows in the result table, the connection kept across closing and reopening,
// the password used but never written to WIN.INI, Column Details, Show SQL Plan and the
// messages of a browser that cannot run.
#include "editor/dbbrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/fdxide/cmdline.h"
#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/win/win.h"
#include "platform/win/testing/testing.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "table/table.h"
#include "tests/dorvel/pgcluster.h"
#include "tests/table/celltext.h"

namespace {

DbSuite g_suite(DBB_PG_STATE, DBB_PG_SCRIPT, "/tmp/fdx-dbb-test.XXXXXX", "BROWSEDB", "browse.sqlite");

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { g_suite.SetUp(); }
  void TearDown() override { g_suite.TearDown(); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Backend {
  const char* name;
  const char* database;
  const char* user;       // typed into Select Database
  const char* password;
  const char* other;      // a table of another creator as the tables list shows it ("" none)
};
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }
const Backend kSqlite = {"Sqlite", "BROWSEDB", "", "sqlite-pass-never-stored", ""};
const Backend kPostgres = {"Postgres", "PGDB", "fdxuser", "fdxsecret", "other.dbb_other"};

std::vector<std::string> g_boxes;

// What Select Database is answered with, and whether it was asked at all.
struct Answer {
  std::string database, user, password;
  int asked = 0;
};
Answer g_answer;

BOOL AnswerSelectDatabase(void*) {
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, kDbbPasswordEdit)) return FALSE;
  g_answer.asked++;
  SetDlgItemText(dlg, kDbbDatabaseEdit, g_answer.database.c_str());
  SetDlgItemText(dlg, kDbbUserEdit, g_answer.user.c_str());
  SetDlgItemText(dlg, kDbbPasswordEdit, g_answer.password.c_str());
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char buf[256] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
    items.push_back(buf);
  }
  return items;
}


// Every row of a table window, its cells joined by '|'.
std::vector<std::string> Rows(HWND table) {
  std::vector<std::string> rows;
  int last = (int)(short)SendMessage(table, TBL_GetLastRow, 0, 0);
  int columns = (int)SendMessage(table, TBL_GetColumnCount, 0, 0);
  for (int r = 0; r <= last; r++) {
    std::string row;
    for (int c = 0; c < columns; c++) row += (c ? "|" : "") + TstTableCellText(table, r, c, 1024);
    rows.push_back(row);
  }
  return rows;
}

class Browser : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    const Backend& b = GetParam();
    isPg = strcmp(b.name, "Postgres") == 0;
    if (isPg) { ASSERT_TRUE(g_suite.EnsureCluster()) << "the PostgreSQL test cluster did not start"; }
    g_suite.WriteWinIni();
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    MaiClearSwitches();
    WriteProfileString("Formidex", "Showlogo", "0");
    g_boxes.clear();
    prevBox = MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
      g_boxes.push_back(text ? text : "");
      return IDOK;
    });
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt";
    ASSERT_TRUE(MaiStartup(0, app.c_str(), SW_SHOWNORMAL));
    started = true;
    TstPump();
    MakeTables();
    g_answer = Answer{b.database, b.user, b.password, 0};
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    if (started) MaiExitCleanup();
    MsgSetBoxProc(prevBox);
    TstEnd();
  }

  // dbb_t of the browse user (and on PostgreSQL dbb_other of another schema), two rows.
  void MakeTables() {
    const Backend& b = GetParam();
    WORD c = 0;
    ASSERT_EQ(DbcConnect(&c, b.database, b.user, b.password, 0), 0);
    std::vector<std::string> setup = {"DROP TABLE IF EXISTS dbb_t",
                                      "CREATE TABLE dbb_t (id INTEGER NOT NULL, name VARCHAR(20))",
                                      "INSERT INTO dbb_t VALUES (1, 'one')", "INSERT INTO dbb_t VALUES (2, 'two')"};
    if (isPg)
      setup.insert(setup.begin(), {"CREATE SCHEMA IF NOT EXISTS fdxuser", "CREATE SCHEMA IF NOT EXISTS other",
                                   "CREATE TABLE IF NOT EXISTS other.dbb_other (k INTEGER)",
                                   "SET search_path TO fdxuser"});
    for (const std::string& s : setup)
      ASSERT_TRUE(DbcCompile(c, s.c_str(), 0) && DbcExecute(c)) << s << ": " << DbcLastError(c, nullptr);
    ASSERT_TRUE(DbcCommit(c));
    ASSERT_TRUE(DbcDisconnect(c));
  }

  HWND Open() {
    TstSetModalScript(AnswerSelectDatabase, nullptr);
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_DBBROWSER, 0);
    TstSetModalScript(nullptr, nullptr);
    TstPump();
    return DbbBrowserWindow();
  }
  static HWND Item(int id) { return GetDlgItem(DbbBrowserWindow(), id); }
  static void Choose(const char* table) {
    HWND list = Item(kDbbTables);
    LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)table);
    ASSERT_GE(at, 0) << table;
    SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
    SendMessage(DbbBrowserWindow(), WM_COMMAND, kDbbTables, MAKELONG(list, LBN_SELCHANGE));
  }
  // Types a statement into the SQL edit and executes it with Ctrl+E.
  static void TypeAndRun(const char* text) {
    HWND edit = Item(kDbbSqlEdit);
    SetWindowText(edit, "");
    SetFocus(edit);
    TstType(text);
    TstKeyDown(VK_CONTROL);
    TstKey('E', 5);
    TstKeyUp(VK_CONTROL);
    TstPump();
  }

  bool isPg = false;
  bool started = false;
  MsgBoxProc prevBox = nullptr;
};

TEST_P(Browser, TheBrowseUsersTablesShowWithoutCreatorAndTheirColumnsAreListed) {
  const Backend& b = GetParam();
  HWND dlg = Open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(g_answer.asked, 1);
  EXPECT_EQ(TstWindowText(dlg), std::string("Formidex - Browsing Database: ") + b.database);
  EXPECT_STREQ(DbbBrowseUser(), b.user[0] ? b.user : "SYSADM");
  char level[64] = "";   // the browse cursor reads committed work
  WORD length = 0;
  ASSERT_TRUE(DbcGetParameter(DbbBrowseCursor(), dorParmIsolation, level, &length));
  EXPECT_STREQ(level, "RL");
  std::vector<std::string> tables = ListItems(Item(kDbbTables));
  EXPECT_NE(std::find(tables.begin(), tables.end(), "dbb_t"), tables.end());
  if (b.other[0]) { EXPECT_NE(std::find(tables.begin(), tables.end(), b.other), tables.end()); }
  Choose("dbb_t");
  EXPECT_STREQ(DbbSelectedTable(), "dbb_t");
  EXPECT_EQ(ListItems(Item(kDbbColumns)), (std::vector<std::string>{"id", "name"}));
  if (b.other[0]) {
    Choose(b.other);
    EXPECT_EQ(ListItems(Item(kDbbColumns)), std::vector<std::string>{"k"});
  }
  // The database and user are kept for the next time; the password is used, never written.
  char value[64];
  GetProfileString("Formidex", "SqlDatabase", "", value, sizeof value);
  EXPECT_STREQ(value, b.database);
  GetProfileString("Formidex", "SqlUser", "(none)", value, sizeof value);
  EXPECT_STREQ(value, b.user);
  std::string ini = Slurp(g_suite.tmp + "/win.ini");
  EXPECT_EQ(ini.find(b.password), std::string::npos) << ini;
  EXPECT_EQ(ini.find("SqlPassword"), std::string::npos);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

TEST_P(Browser, TypedStatementsRunWithoutTheirSemicolonAndASelectFillsTheResultTable) {
  ASSERT_TRUE(Open());
  TypeAndRun("insert into dbb_t values (3, 'three');");
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(TstWindowText(Item(kDbbStatus)), "OK");
  TstRunClock(1500);   // the status timer brings the help prompt back
  EXPECT_EQ(TstWindowText(Item(kDbbStatus)), "For Help, press F1");
  TypeAndRun("select id, name from dbb_t order by id ;  ");
  HWND result = Item(kDbbResult);
  ASSERT_EQ(TblGetWindowKind(result), 1);
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"1|one", "2|two", "3|three"}));
  if (!isPg) {   // the picture of docs/screenshots/fdxide-db-browser.png
    Choose("dbb_t");
    TstPump();
    EXPECT_TRUE(TstSaveScreenshot(FDX_BINARY_DIR "/tests/dbbrowser/fdxide-db-browser.png"));
  }
  // Ctrl+Enter and a right-button release execute too; an empty result leaves the table empty.
  SetWindowText(Item(kDbbSqlEdit), "SELECT id FROM dbb_t WHERE id > 5");
  SendMessage(Item(kDbbSqlEdit), WM_CHAR, 10, 0);
  EXPECT_TRUE(Rows(result).empty());
  SetWindowText(Item(kDbbSqlEdit), "SELECT name FROM dbb_t WHERE id = 2");
  SendMessage(Item(kDbbSqlEdit), WM_RBUTTONUP, 0, 0);
  EXPECT_EQ(Rows(result), std::vector<std::string>{"two"});
  // A catalog command shows its rows like a SELECT.
  TypeAndRun("catalog column tbname=dbb_t select colname, coltype, length, nulls");
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"id|INTEGER|4|N", "name|VARCHAR|20|Y"}));
  // A long column shows whole, past the 255 bytes of a select buffer.
  if (!isPg) {
    TypeAndRun("drop table if exists dbb_long");
    TypeAndRun("create table dbb_long (id integer, note long varchar)");
    TypeAndRun("insert into dbb_long values (1, replace(hex(zeroblob(200)), '0', 'y') || 'z')");
    TypeAndRun("select note, id from dbb_long");
    EXPECT_EQ(Rows(result), std::vector<std::string>{std::string(400, 'y') + "z|1"});
  }
}

TEST_P(Browser, ClosingAndReopeningKeepsTheConnectionWithoutAsking) {
  HWND dlg = Open();
  ASSERT_TRUE(dlg);
  WORD cursor = DbbBrowseCursor();
  ASSERT_NE(cursor, 0);
  SendMessage(dlg, WM_CLOSE, 0, 0);
  TstPump();
  EXPECT_EQ(DbbBrowserWindow(), (HWND)0);
  EXPECT_EQ(DbbBrowseCursor(), cursor);
  ASSERT_TRUE(Open());
  EXPECT_EQ(g_answer.asked, 1);
  EXPECT_EQ(DbbBrowseCursor(), cursor);
  EXPECT_EQ(TstWindowText(DbbBrowserWindow()), std::string("Formidex - Browsing Database: ") + GetParam().database);
  EXPECT_FALSE(ListItems(Item(kDbbTables)).empty());
  // DIS on the tool bar forgets the connection; the next opening asks again.
  POINT dis = TstClientToScreen(Item(kDbbToolBar), 40, 12);
  TstClick(dis.x, dis.y);
  EXPECT_EQ(DbbBrowseCursor(), 0);
  EXPECT_EQ(TstWindowText(DbbBrowserWindow()), "Formidex - No current database");
  EXPECT_TRUE(ListItems(Item(kDbbTables)).empty());
  TypeAndRun("SELECT 1");
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Browse cursor is not connected."});
}

TEST_P(Browser, ColumnDetailsAndThePlan) {
  ASSERT_TRUE(Open());
  Choose("dbb_t");
  struct Seen { std::string caption; std::vector<std::string> rows; LRESULT locked = -1; std::string plan; };
  static Seen seen;
  seen = Seen();
  TstSetModalScript([](void*) -> BOOL {
    HWND dlg = GetActiveWindow();
    if (!dlg || !GetDlgItem(dlg, kDbbDetailsTable)) return FALSE;
    seen.caption = TstWindowText(dlg);
    seen.rows = Rows(GetDlgItem(dlg, kDbbDetailsTable));
    seen.locked = SendDlgItemMessage(dlg, kDbbDetailsTable, TBL_GetLockedColumns, 0, 0);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
    return TRUE;
  }, nullptr);
  SendMessage(DbbBrowserWindow(), WM_COMMAND, kDbbCmdColumns, 0);
  std::string creator = isPg ? "fdxuser" : "SYSADM";
  EXPECT_EQ(seen.caption, "Column information for Table: dbb_t");
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"id|INTEGER|4|N|" + creator + "|",
                                                 "name|VARCHAR|20|Y|" + creator + "|"}));
  EXPECT_EQ(seen.locked, 1);

  SetWindowText(Item(kDbbSqlEdit), "SELECT name FROM dbb_t WHERE id = 1;");
  TstSetModalScript([](void*) -> BOOL {
    HWND dlg = GetActiveWindow();
    if (!dlg || !GetDlgItem(dlg, kDbbPlanEdit)) return FALSE;
    seen.plan = TstWindowText(GetDlgItem(dlg, kDbbPlanEdit));
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
    return TRUE;
  }, nullptr);
  SendMessage(DbbBrowserWindow(), WM_COMMAND, kDbbCmdPlan, 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_FALSE(seen.plan.empty());
  EXPECT_NE(seen.plan.find(isPg ? "Scan" : "SCAN"), std::string::npos) << seen.plan;
  for (size_t i = seen.plan.find('\n'); i != std::string::npos; i = seen.plan.find('\n', i + 1))
    EXPECT_EQ(seen.plan[i - 1], '\r');
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

TEST_P(Browser, MessagesOfABrowserThatCannotRun) {
  g_answer.database = "no such database!";
  HWND dlg = Open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DbbBrowseCursor(), 0);
  EXPECT_EQ(g_answer.asked, 1);   // the failed connect closed Select Database
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_EQ(g_boxes.front(), "The selected database (no such database!) is not available.");
  EXPECT_EQ(TstWindowText(dlg), "Formidex - No current database");
  // Connected, an empty statement is refused.
  g_boxes.clear();
  g_answer.database = GetParam().database;
  TstSetModalScript(AnswerSelectDatabase, nullptr);
  SendMessage(dlg, WM_COMMAND, kDbbCmdDatabase, 0);
  TstSetModalScript(nullptr, nullptr);
  ASSERT_NE(DbbBrowseCursor(), 0);
  SetWindowText(Item(kDbbSqlEdit), "   ");
  SendMessage(dlg, WM_COMMAND, kDbbCmdExecute, 0);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"No SQL statement to execute."});
  // A statement the database refuses goes to the SQL Error dialog; Continue keeps the browser.
  static std::string errorCaption, errorStatement;
  errorCaption.clear();
  TstSetModalScript([](void*) -> BOOL {
    HWND box = GetActiveWindow();
    if (!box || !GetDlgItem(box, 3801)) return FALSE;
    errorCaption = TstWindowText(box);
    errorStatement = TstWindowText(GetDlgItem(box, 3801));
    PostMessage(box, WM_COMMAND, IDOK, 0);
    return TRUE;
  }, nullptr);
  SetWindowText(Item(kDbbSqlEdit), "DELETE FROM no_such_table");
  SendMessage(dlg, WM_COMMAND, kDbbCmdExecute, 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(errorCaption, "Formidex - SQL Error");
  EXPECT_EQ(errorStatement, "DELETE FROM no_such_table");
  EXPECT_NE(DbbBrowseCursor(), 0);
  EXPECT_NE(TstWindowText(Item(kDbbStatus)), "OK");
  // Column Details without a chosen table ends at once and quietly; disconnected it says so.
  static int detailsShown;
  detailsShown = 0;
  TstSetModalScript([](void*) -> BOOL {
    if (GetActiveWindow() && GetDlgItem(GetActiveWindow(), kDbbDetailsTable)) detailsShown++;
    return FALSE;
  }, nullptr);
  g_boxes.clear();
  SendMessage(dlg, WM_COMMAND, kDbbCmdColumns, 0);
  SendMessage(dlg, WM_COMMAND, kDbbCmdDisconnect, 0);
  SendMessage(dlg, WM_COMMAND, kDbbCmdColumns, 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(detailsShown, 0);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Browse cursor is not connected."});
}

// Help contexts through the help filter's message (0x83FF with the help routine in lParam).
UINT g_helpContext = 0;
BOOL RecordHelp(UINT command, DWORD context) {
  if (command == HELP_CONTEXT) g_helpContext = context;
  return TRUE;
}

TEST_P(Browser, AltEExecutesAndThePromptsFollowThePointer) {
  HWND dlg = Open();
  ASSERT_TRUE(dlg);
  // The edit's prompt says ALT-E: Alt+E executes as Ctrl+E does.
  HWND edit = Item(kDbbSqlEdit);
  SetWindowText(edit, "SELECT name FROM dbb_t WHERE id = 1");
  SetFocus(edit);
  TstKeyDown(VK_MENU);
  TstKey('E', 'e');
  TstKeyUp(VK_MENU);
  EXPECT_EQ(Rows(Item(kDbbResult)), std::vector<std::string>{"one"});
  struct Case { const char* name; HWND over; int x; const char* prompt; };
  const Case kCases[] = {
      {"the SQL edit", edit, 10, "Enter an SQL statement then hit ALT-E to execute"},
      {"DB", Item(kDbbToolBar), 10, "Select a database to browse..."},
      {"DIS", Item(kDbbToolBar), 40, "Disconnect the browse database"},
      {"EXE", Item(kDbbToolBar), 80, "Execute a SQL statement (ALT-E)"},
      {"PLN", Item(kDbbToolBar), 100, "Show the execution plan for a SQL statement..."},
      {"COL", Item(kDbbToolBar), 130, "Show column details for selected table..."},
      {"PST", Item(kDbbToolBar), 210, "Copies the contents of the clipboard to selection"},
      {"between buttons", Item(kDbbToolBar), 65, "For Help, press F1"},
      {"the tables list", Item(kDbbTables), 10, "For Help, press F1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    POINT pt = TstClientToScreen(c.over, c.x, 8);
    TstMouseMove(pt.x, pt.y);
    TstPump();
    EXPECT_EQ(TstWindowText(Item(kDbbStatus)), c.prompt);
  }
  g_helpContext = 0;
  SendMessage(dlg, 0x83FF, 0, (LPARAM)RecordHelp);
  EXPECT_EQ(g_helpContext, 42u);
}

// The browser stays open while an application runs from the IDE: a SELECT still replaces the
// result table's columns with its own and shows its rows.
TEST_P(Browser, ASelectFillsTheResultTableWhileAnApplicationRuns) {
  ASSERT_TRUE(Open());
  TypeAndRun("SELECT id FROM dbb_t ORDER BY id");
  HWND result = Item(kDbbResult);
  ASSERT_EQ(Rows(result), (std::vector<std::string>{"1", "2"}));
  RunSetUserMode(TRUE);
  TypeAndRun("SELECT name, id FROM dbb_t WHERE id = 2");
  RunSetUserMode(FALSE);
  EXPECT_EQ(Rows(result), std::vector<std::string>{"two|2"});
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Backends, Browser, ::testing::Values(kSqlite, kPostgres), BackendName);

TEST(DbbFetchAnswer, MapsTheRunTimesFetchStatus) {
  struct Case { int status, answer; };
  const Case kCases[] = {{0, TBL_RowFetched}, {2, TBL_RowFetched}, {1, TBL_NoMoreRows}, {3, TBL_RowDeleted}, {7, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(DbbFetchAnswer(c.status), c.answer);
  }
}

}  // namespace
