// The run-time engine: the sample runs to its end with status 0; a run-time error shows its box
// in the "Error..." frame with the failing statement's place and ends the run with status 1; a
// file that cannot be opened is status 2.
#include "apps/fdxexec40/exec40.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "appfile/appfile.h"
#include "outline/doc.h"
#include "outline/indoc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "shell/msgbox.h"
#include "tests/fdxexec40/runprogram.h"

namespace {

std::vector<std::string> g_boxes;
int g_answer = IDOK;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return g_answer;
}

std::string Sample() {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/compute.apt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Exec40Test : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    g_answer = IDOK;
    MsgSetBoxProc(RecordBox);
  }
  void TearDown() override {
    MsgSetBoxProc(nullptr);
    for (const std::string& f : files) unlink(f.c_str());
  }
  // The sample with one line replaced, written to a file of its own.
  std::string Variant(const std::string& line, const std::string& replacement) {
    std::string text = Sample();
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.replace(at, line.size(), replacement);
    return WriteVariant(text);
  }
  std::string ReadSample(const char* name) {
    std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string WriteVariant(const std::string& text) {
    char name[] = "/tmp/fdxexec40_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    std::string path = std::string(name) + ".apt";
    rename(name, path.c_str());
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
    return path;
  }
  std::vector<std::string> files;
};

TEST_F(Exec40Test, SampleRunsToItsEnd) {
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/compute.apt", {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(Exec40Test, RunTimeErrorShowsItsPlace) {
  // Endless recursion in an internal function.
  std::string file = Variant("\t\t\t\t\tReturn k * Factorial( k - 1 )", "\t\t\t\t\tReturn k * Factorial( k + 1 )");
  testing::internal::CaptureStderr();
  int status = Exec40Run(file, {});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error...\r\nEndless recursion -- Aborting");
  EXPECT_NE(err.find("Function: Factorial / Actions / If k <= 1"), std::string::npos) << err;
}

TEST_F(Exec40Test, DivisionQuestion) {
  std::string file = Variant("\t\t\t\tSet nSum = 0\n", "\t\t\t\tSet nSum = 1 / 0\n");
  struct {
    int answer;
    int status;
  } cases[] = {{IDYES, 1}, {IDNO, 1}};
  for (auto& c : cases) {
    g_boxes.clear();
    g_answer = c.answer;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Exec40Run(file, {}), c.status);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Division by zero -- Halt application?");
  }
}

// The sample's array checks made fatal: the arrays hold what the loops stored (status 0, no box).
// One write past the fixed array's end asks "Array reference out of bounds."; OK goes on.
TEST_F(Exec40Test, SampleArrays) {
  std::string checked = Variant("\t\t\t\t\tSet sReport = sReport || ' arrays wrong'", "\t\t\t\t\tSet nSum = 1 / 0");
  EXPECT_EQ(Exec40Run(checked, {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  std::string past = Variant("\t\t\t\tWhile nCount <= 10\n", "\t\t\t\tWhile nCount <= 11\n");
  EXPECT_EQ(Exec40Run(past, {}), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Array reference out of bounds.");
}

// The form sample runs with its window: its KOM_Create has put 'Welcome' into dfName once
// KOM_CreateComplete comes (a division by zero after otherwise), and the run ends with the
// window's end.
TEST_F(Exec40Test, FormSampleRunsWithItsWindow) {
  std::string text = ReadSample("forms.apt");
  const std::string create = "\t\t\tOn KOM_Create\r\n\t\t\t\tSet dfName = sGreeting\r\n";
  size_t at = text.find(create);
  ASSERT_NE(at, std::string::npos);
  // frmOrders is made at start-up too: it would keep the run open after frmCustomer is gone.
  const std::string orders = "\tForm Window: frmOrders";
  size_t auto_at = text.find("Automatically Created at Runtime? Yes", text.find(orders));
  ASSERT_NE(auto_at, std::string::npos);
  text.replace(auto_at, 37, "Automatically Created at Runtime? No");
  text.insert(at + create.size(),
              "\t\t\tOn KOM_CreateComplete\r\n\t\t\t\tSet sGreeting = dfName || '!'\r\n"
              "\t\t\t\tCall KorDestroyWindow( hWndForm )\r\n\t\t\t\tIf sGreeting != 'Welcome!'\r\n"
              "\t\t\t\t\tSet sGreeting = KorNumberToStrX( 1 / 0, 0 )\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Exec40Run(WriteVariant(text), {}), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0] << err;
}

// The outline built-ins that need no designer work in the engine: the application opens another
// one, deletes its table window with 426 and saves it; a design window and a designer tool are
// refused, there being no designer.
TEST_F(Exec40Test, AnotherApplicationChangedWithoutTheDesigner) {
  std::string out = WriteVariant("") + ".app";
  files.push_back(out);
  std::string text = Sample();
  const std::string vars = "\t\t\tNumber: nSum\n", startup = "\t\t\tOn KOM_AppStartup\n";
  ASSERT_NE(text.find(vars), std::string::npos);
  text.insert(text.find(vars), "\t\t\tWindow Handle: hOther\n\t\t\tNumber: nItem\n");
  ASSERT_NE(text.find(startup), std::string::npos);
  text.insert(text.find(startup) + startup.size(),
              "\t\t\t\tSet hOther = KorOutlineLoad( '" + std::string(FDX_SOURCE_DIR) + "/samples/table.apt' )\n"
              "\t\t\t\tSet nItem = KorOutlineChildOfType( hOther, KorOutlineTop( hOther ), 2, TRUE )\n"
              "\t\t\t\tIf KorOutlineDeleteItem( hOther, nItem ) AND NOT KorOutlineSetDrawTool( hWndNULL, 1 ) AND "
              "KorOutlineCreateDesignWindow( hOther, KorOutlineChildOfType( hOther, KorOutlineTop( hOther ), 1, TRUE ), "
              "hWndNULL, hWndNULL ) = hWndNULL\n"
              "\t\t\t\t\tCall KorOutlineSave( hOther, '" + out + "' )\n"
              "\t\t\t\tCall KorOutlineUnload( hOther )\n");
  EXPECT_EQ(Exec40Run(WriteVariant(text), {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  HOUTLINE saved = AppFileOpenAsOutline(0, out.c_str(), TRUE);
  ASSERT_NE(saved, 0) << out;
  std::vector<WORD> types;
  DocInOutline(saved, [&] {
    for (HITEM i = OutlGetFirstChildRaw(OutlGetFirstChildRaw(OutlDocRoot())); i; i = OutlGetNextSiblingRaw(i))
      types.push_back(OutlItemType(i));
  });
  DocFree(saved);
  EXPECT_EQ(std::count(types.begin(), types.end(), (WORD)ITYP_TableWindow), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), (WORD)ITYP_FormWindow), 1);
}

TEST_F(Exec40Test, MissingFile) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Exec40Run("/nonexistent/none.apt", {}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
}

// The SQL sample: its table made, filled and read back into INTO variables, its failing query
// answered by the When SqlError section; the report it writes is read with SQLite itself.
TEST_F(Exec40Test, SqlSampleRunsWithItsErrorHandled) {
  char dir[] = "/tmp/fdxexec40-sql.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_DATA_HOME", dir, 1);
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/sql.apt", {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  unsetenv("XDG_DATA_HOME");
  sqlite3* db = nullptr;
  std::string path = std::string(dir) + "/formidex/PARTS.db";
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
  sqlite3_stmt* st = nullptr;
  std::string report = "(none)";
  if (sqlite3_prepare_v2(db, "SELECT line FROM report", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    report = (const char*)sqlite3_column_text(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(report, "bolt nut error handled rows 2 total 3");
  EXPECT_EQ(system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

// An application kept in a database row runs as the IDE's -d names it: the password comes from
// the environment, which does not keep it, and the fetched copy is gone after the run. A row that
// does not exist is status 2 after the fetch's box, and leaves nothing behind either.
TEST_F(Exec40Test, ApplicationFromADatabaseRow) {
  char dir[] = "/tmp/fdxexec40-db.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string data = std::string(dir) + "/formidex", tmp = std::string(dir) + "/tmp";
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  setenv("XDG_DATA_HOME", dir, 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/INCLIB.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE FXLIB (FXNAME VARCHAR(40), FXAPP BLOB, FXLASTMOD DATETIME)",
                         nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO FXLIB (FXNAME, FXAPP) VALUES ('compute', ?)", -1, &st, nullptr),
            SQLITE_OK);
  std::string app = Sample();
  sqlite3_bind_blob(st, 1, app.data(), (int)app.size(), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
  auto leftInTmp = [&] {
    int n = 0;
    if (DIR* d = opendir(tmp.c_str())) {
      while (dirent* e = readdir(d)) n += strcmp(e->d_name, ".") && strcmp(e->d_name, "..");
      closedir(d);
    }
    return n;
  };
  setenv("FORMIDEX_DB_PASSWORD", "pw", 1);
  EXPECT_EQ(Exec40RunDatabase("FXLIB/compute/INCLIB/sysadm/*", {}), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  EXPECT_EQ(getenv("FORMIDEX_DB_PASSWORD"), nullptr);
  EXPECT_EQ(leftInTmp(), 0) << "the fetched copy is removed";
  // The program as a user starts it.
  std::string err;
  std::string program = std::string(FDX_BINARY_DIR) + "/apps/fdxexec40/fdxexec40";
  EXPECT_EQ(RunProgram(dir, program, {"-d", "FXLIB/compute/INCLIB/sysadm/pw"}, "/usr/bin:/bin", &err), 0) << err;
  EXPECT_EQ(leftInTmp(), 0);
  EXPECT_EQ(RunProgram(dir, program, {"-d"}, "/usr/bin:/bin", &err), 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Exec40RunDatabase("FXLIB/nobody/INCLIB/sysadm/pw", {}), 2);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Named include app does not exist: nobody");
  EXPECT_EQ(leftInTmp(), 0);
  unsetenv("TMPDIR");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

}  // namespace
