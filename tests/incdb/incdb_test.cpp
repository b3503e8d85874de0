// Libraries kept in a database table, on both back ends: stores and fetches of every transfer
// size compared byte for byte (on SQLite against the file read by SQLite itself), names with SQL
// text in them, header-only fetches, missing rows, refused table names, the last-change time
// and the failures' messages.
#include "editor/incdb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dorvel/dorvel.h"
#include "platform/win/kernel/kernel.h"
#include "shell/msgbox.h"
#include "sql/dbc.h"
#include "tests/dorvel/pgcluster.h"

namespace {

// The two references below bind to members of this object, so it must stay defined above them:
// objects in one source file are constructed in order of definition.
DbSuite g_suite(INCDB_PG_STATE, INCDB_PG_SCRIPT, "/tmp/fdx-incdb-test.XXXXXX", "LIBDB", "lib.sqlite");
std::string& g_tmp = g_suite.tmp;
PgCluster& g_cluster = g_suite.cluster;
std::vector<std::string> g_boxes;

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { g_suite.SetUp(); }
  void TearDown() override { g_suite.TearDown(); }
};
// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it, so nothing here may free it; its SetUp runs before the
// first test and its TearDown after the last.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

bool EnsureCluster() { return g_suite.EnsureCluster(); }

// Stands in for the message box: it keeps the text, drops the caption and flags, and answers IDOK
// at once, so a failing call under test returns without a user.
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// The two type names are spliced into CREATE TABLE, as the back ends name their column types
// differently. The name selects the PostgreSQL branch in SetUp and also becomes the suffix of each
// test's name.
struct Backend {
  const char* name;
  const char* database;
  const char* user;
  const char* password;
  const char* longType;
  const char* timeType;
};
// GoogleTest finds this by argument-dependent lookup and prints the parameter with it; without it
// a failure would show the struct as raw bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }
const Backend kSqlite = {"Sqlite", "LIBDB", "sysadm", "secret", "LONG BINARY", "DATETIME"};
const Backend kPostgres = {"Postgres", "PGDB", "fdxuser", "fdxsecret", "BYTEA", "TIMESTAMP"};

// Since 131 is odd, the first term runs through 256 different bytes and then repeats. Adding i >>
// 8 shifts each following block by one, so a swapped or repeated 256-byte block shows up. With
// seed 7, byte 0 is 7, byte 1 is 138 and byte 256 is 8, not 7.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; i++) s[i] = (char)((i * 131 + seed + (i >> 8)) & 0xFF);
  return s;
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty value also
// proves the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller uses it. An existing file is overwritten.
void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The admin connection prepares and counts rows, while the functions under test get a database
// name, user and password instead. Preparation is therefore committed before they are called.
class DbLibrary : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    const Backend& b = GetParam();
    isPg = strcmp(b.name, "Postgres") == 0;
    if (isPg) { ASSERT_TRUE(EnsureCluster()) << "the PostgreSQL test cluster did not start"; }
    // The recorder goes in before the first database call, and the list is emptied because it
    // outlives a single test. TearDown puts the previous procedure back.
    prevBox = MsgSetBoxProc(RecordBox);
    g_boxes.clear();
    int result = -1;
    ASSERT_TRUE(DbcInit(nullptr, &result));
    ASSERT_EQ(DbcConnect(&admin, b.database, b.user, b.password, 0), 0);
    // Each case has a table of its own; on PostgreSQL in a schema of this process.
    static int counter = 0;
    // The counter runs on across both back ends, so no two cases of a run share a table. On
    // PostgreSQL, process 4242 would get names such as inc_4242.FXLIB5.
    std::string base = "FXLIB" + std::to_string(++counter);
    if (isPg) {
      std::string schema = "inc_" + std::to_string(getpid());
      // Each PostgreSQL case of this process asks for the same schema, so IF NOT EXISTS is what
      // lets the second one through.
      ASSERT_TRUE(Run("CREATE SCHEMA IF NOT EXISTS " + schema));
      table = schema + "." + base;
    } else {
      table = base;
    }
    ASSERT_TRUE(Run("CREATE TABLE " + table + " (FXNAME VARCHAR(64), FXAPP " + b.longType +
                    ", FXLASTMOD " + b.timeType + ")"));
    ASSERT_TRUE(DbcCommit(admin));
    // Store reads the first path and Fetch writes the second, so a fetch cannot pass by finding
    // the input file.
    file = g_tmp + "/" + base + ".apl";
    back = g_tmp + "/" + base + ".back";
  }
  void TearDown() override {
    DbcExit();
    MsgSetBoxProc(prevBox);
  }
  // Executes only when compiling succeeded, and leaves the commit to the caller.
  bool Run(const std::string& sql) { return DbcCompile(admin, sql.c_str(), 0) && DbcExecute(admin); }
  // A row with a short placeholder value; the name is bound.
  void AddRow(const char* name) {
    // FXLASTMOD is left out of the insert and so stays NULL; a later non-NULL value shows that a
    // store set it. The table name is concatenated because SQL cannot bind an identifier.
    ASSERT_TRUE(DbcCompile(admin, ("INSERT INTO " + table + " (FXNAME, FXAPP) VALUES (:1, :2)").c_str(), 0));
    ASSERT_TRUE(DbcBind(admin, 1, name, (WORD)(strlen(name) + 1), 0, dorTypeString));
    DbcBindLongBegin(admin, 2);
    ASSERT_TRUE(DbcWriteLong(admin, "old", 3));
    DbcEndLongData(admin);
    ASSERT_TRUE(DbcExecute(admin));
    ASSERT_TRUE(DbcCommit(admin));
  }
  long Rows() {
    EXPECT_TRUE(DbcCompile(admin, ("SELECT COUNT(*) FROM " + table).c_str(), 0));
    EXPECT_TRUE(DbcExecute(admin));
    char buf[32] = {};
    // One byte less than the buffer is offered, so the zero-filled array stays terminated whatever
    // length the count has.
    EXPECT_TRUE(DbcSetSelectBuffer(admin, 1, dorTypeString, buf, sizeof buf - 1));
    EXPECT_EQ(DbcFetch(admin), 0);
    DbcCommit(admin);
    return atol(buf);
  }
  // The stored value as SQLite itself reads it from the database file.
  std::string StoredBySqlite(const char* name, bool stored = true) {
    // This is a second, read-only connection, independent of the layer under test. It sees
    // committed data, so an update left uncommitted would show the old value here.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((g_tmp + "/lib.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT FXAPP, FXLASTMOD FROM " + table + " WHERE FXNAME = ?";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    std::string value = "<no row>";
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The bytes are copied out because SQLite's pointer is no longer valid once the statement is
      // finalized.
      value.assign((const char*)sqlite3_column_blob(st, 0), (size_t)sqlite3_column_bytes(st, 0));
      EXPECT_EQ(sqlite3_column_type(st, 1) != SQLITE_NULL, stored) << "FXLASTMOD set by a store";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
  }
  BOOL Store(const char* name) {
    const Backend& b = GetParam();
    return IncStoreDbLibrary(table.c_str(), name, b.database, b.user, b.password, file.c_str());
  }
  BOOL Fetch(const char* name, BOOL headerOnly = FALSE, UINT headerSize = 0, void* header = nullptr) {
    const Backend& b = GetParam();
    return IncFetchDbLibrary(table.c_str(), name, b.database, b.user, b.password, back.c_str(),
                             headerOnly, headerSize, header);
  }

  bool isPg = false;
  WORD admin = 0;
  std::string table, file, back;
  MsgBoxProc prevBox = nullptr;
};

TEST_P(DbLibrary, StoredAndFetchedWholeAtEveryTransferSize) {
  // Below, at and above the one-piece limit, and past several read pieces.
  const size_t kSizes[] = {1, 32767, 32768, 100000};
  const char* kName = "it's; DROP TABLE x --";   // SQL text in the name is only a name
  AddRow(kName);
  AddRow("other");
  // The sizes grow, so each store replaces a shorter value in the same row.
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    // Using the size as seed changes the pattern from its first byte: the low bytes are 1, 255, 0
    // and 160. A value left from the previous round cannot pass for a prefix of the new one.
    std::string value = Bytes(size, (unsigned)size);
    Spill(file, value);
    ASSERT_TRUE(Store(kName));
    if (!isPg) { EXPECT_TRUE(StoredBySqlite(kName) == value); }
    // Removing the previous round's output makes sure that what is read back was written by this
    // fetch.
    unlink(back.c_str());
    ASSERT_TRUE(Fetch(kName));
    // Comparing inside EXPECT_TRUE keeps up to 100000 binary bytes out of a failure report, which
    // gives the size instead.
    EXPECT_TRUE(Slurp(back) == value) << "fetched " << Slurp(back).size() << " bytes";
  }
  EXPECT_EQ(Rows(), 2);
  if (!isPg) { EXPECT_EQ(StoredBySqlite("other", false), "old"); }
  // The streamed part is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

TEST_P(DbLibrary, HeaderOnlyNeedsALongerValue) {
  AddRow("lib");
  std::string value = Bytes(200, 7);
  Spill(file, value);
  ASSERT_TRUE(Store("lib"));
  unlink(back.c_str());
  char header[200] = {};
  EXPECT_TRUE(Fetch("lib", TRUE, 64, header));
  EXPECT_EQ(std::string(header, 64), value.substr(0, 64));
  // The value must be strictly longer than the header: 200 bytes satisfy a request for 64 but not
  // one for 200.
  EXPECT_FALSE(Fetch("lib", TRUE, 200, header));   // not longer than the header
  EXPECT_NE(access(back.c_str(), F_OK), 0) << "a header-only fetch writes no file";
}

TEST_P(DbLibrary, MissingRowsAndBadTablesFailWithTheirMessage) {
  AddRow("lib");
  Spill(file, "new value");
  // A store under a name with no row changes nothing and says so.
  EXPECT_FALSE(Store("nobody"));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Named include app does not exist: nobody");
  EXPECT_EQ(Rows(), 1);
  if (!isPg) { EXPECT_EQ(StoredBySqlite("lib", false), "old"); }
  g_boxes.clear();
  EXPECT_FALSE(Fetch("nobody"));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Named include app does not exist: nobody");
  // A table that is no identifier never reaches the database.
  const Backend& b = GetParam();
  g_boxes.clear();
  std::string evil = table + " WHERE 1=1; DROP TABLE " + table + " --";
  EXPECT_FALSE(IncStoreDbLibrary(evil.c_str(), "lib", b.database, b.user, b.password, file.c_str()));
  ASSERT_EQ(g_boxes.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the message is left open.
  EXPECT_EQ(g_boxes[0].rfind("Cannot query include database: UPDATE ", 0), 0u) << g_boxes[0];
  // The count also proves that the DROP TABLE in the refused name did not run.
  EXPECT_EQ(Rows(), 1);
  // A file that cannot be read.
  g_boxes.clear();
  std::string none = g_tmp + "/no-such.apl";
  EXPECT_FALSE(IncStoreDbLibrary(table.c_str(), "lib", b.database, b.user, b.password, none.c_str()));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].rfind("Cannot open include temporary file: ", 0), 0u) << g_boxes[0];
}

TEST_P(DbLibrary, ColumnsOfTheWrongTypeAreRefused) {
  // Both columns have the wrong type, so the fetch and the time query each have their own column
  // to refuse.
  ASSERT_TRUE(Run("CREATE TABLE " + table + "X (FXNAME VARCHAR(64), FXAPP VARCHAR(20), FXLASTMOD VARCHAR(20))"));
  ASSERT_TRUE(Run("INSERT INTO " + table + "X VALUES ('lib', 'text', 'text')"));
  ASSERT_TRUE(DbcCommit(admin));
  const Backend& b = GetParam();
  std::string t = table + "X";
  EXPECT_FALSE(IncFetchDbLibrary(t.c_str(), "lib", b.database, b.user, b.password, back.c_str(), FALSE, 0, nullptr));
  BYTE when[16];
  // The length goes in as the buffer's capacity and comes back as the size of the result, so it
  // has to be set again before another call.
  WORD length = sizeof when;
  EXPECT_FALSE(IncQueryDbLibraryTime(0, when, &length, t.c_str(), "lib", b.database, b.user, b.password));
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0], "FXAPP column must be a long");
  EXPECT_NE(g_boxes[1].find("FXLASTMOD column must be a datetime"), std::string::npos) << g_boxes[1];
}

TEST_P(DbLibrary, LastChangeTimeIsSetByEachStore) {
  AddRow("lib");
  const Backend& b = GetParam();
  BYTE when[16] = {};
  WORD length = sizeof when;
  Spill(file, "v1");
  ASSERT_TRUE(Store("lib"));
  ASSERT_TRUE(IncQueryDbLibraryTime(0, when, &length, table.c_str(), "lib", b.database, b.user, b.password));
  EXPECT_GT(length, 0) << "a stored library has a last-change time";
  g_boxes.clear();
  length = sizeof when;
  EXPECT_FALSE(IncQueryDbLibraryTime(0, when, &length, table.c_str(), "nobody", b.database, b.user, b.password));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Named include app does not exist: nobody"), std::string::npos) << g_boxes[0];
}

TEST_P(DbLibrary, ConnectionFailuresNameTheDatabaseAndUserOnly) {
  if (!isPg) GTEST_SKIP() << "SQLite has no accounts";
  EXPECT_FALSE(IncTestDbConnect("PGDB", "fdxuser", "wrong"));
  EXPECT_TRUE(IncTestDbConnect("PGDB", "fdxuser", "fdxsecret"));
  EXPECT_FALSE(IncFetchDbLibrary(table.c_str(), "lib", "PGDB", "fdxuser", "wrong", back.c_str(), FALSE, 0, nullptr));
  // One box after three calls: the failed connection test above reported its result by return
  // value alone.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Cannot connect to include database: PGDB/fdxuser");
}

// The generator appends the back end's name, giving
// Backends/DbLibrary.HeaderOnlyNeedsALongerValue/Sqlite and the like. GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, DbLibrary, ::testing::Values(kSqlite, kPostgres),
                         [](const auto& info) { return std::string(info.param.name); });

// This needs no database and so no fixture. One dot is accepted, for a schema prefix, but not two;
// an empty name, spaces, quotes and SQL punctuation are refused.
TEST(DbLibraryTable, OnlyIdentifiersAreTables) {
  struct Case { const char* table; BOOL valid; };
  const Case kCases[] = {{"FXLIB", TRUE},   {"app.FX_LIB$#1", TRUE}, {"", FALSE},
                         {"a.b.c", FALSE},  {"lib lib", FALSE},       {"lib;", FALSE},
                         {"lib\"x", FALSE}, {"lib--", FALSE}};
  for (const Case& c : kCases) { EXPECT_EQ(IncIsValidDbTable(c.table), c.valid) << c.table; }
}

}  // namespace
