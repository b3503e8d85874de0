// The database client's contract, run against both back ends through the Dbc* wrappers: shared
// and separate transactions, commit and rollback, NULL and empty values, NUMBER and Date/Time
// round trips, long data in pieces, result-set positioning, error numbers, positions and the
// rollback flag, placeholders, stored commands, parameters and the yield callback.
// The PostgreSQL cases use a throw-away cluster (pg_cluster.sh): CTest starts it as a fixture;
// run by hand, the suite starts and stops one itself. When it cannot start they fail.
#include "sql/dbc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/testing/testing.h"
#include "shell/msgbox.h"
#include "tests/dorvel/pgcluster.h"

namespace {

// Runs one list of cases twice, on SQLite and on PostgreSQL, and so pins down what callers of the
// Dbc calls can rely on. For every case the fixture starts the client, opens the cursor main and
// closes the client at the end. Cases compile, bind, execute and fetch on main, and open further
// cursors of the same or another identity to see what a transaction shows or hides. Cases of one
// process share a schema on PostgreSQL, so each creates tables under names of its own. The last
// cases have no fixture and start the client themselves.
DbSuite g_suite(DORVEL_PG_STATE, DORVEL_PG_SCRIPT, "/tmp/fdx-dorvel-test.XXXXXX", "MAPPED", "mapped-file.sqlite");
// This and the next references name members of the suite object. Globals of one source file are
// initialised in the order they are written, so they have to stay below it.
std::string& g_tmp = g_suite.tmp;   // this process's temporary directory
PgCluster& g_cluster = g_suite.cluster;
std::string& g_pgDir = g_cluster.dir;
std::string& g_pgSuper = g_cluster.super;

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { g_suite.SetUp(); }
  void TearDown() override { g_suite.TearDown(); }
};
// The initialiser exists for its call: it registers the environment before main runs the tests.
// googletest owns the object and deletes it, so nothing here may.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

bool EnsureCluster() { return g_suite.EnsureCluster(); }

struct Backend {
  const char* name;
  const char* database;
  const char* user;
  const char* password;
  const char* longText;        // a column type for long text
  const char* longBinary;      // a column type for long bytes
};
// googletest finds this overload by its argument type and prints the back end's name for a
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }
const Backend kSqlite = {"Sqlite", "SQLDB", "sysadm", "secret", "LONG VARCHAR", "LONG BINARY"};
const Backend kPostgres = {"Postgres", "PGDB", "fdxuser", "fdxsecret", "TEXT", "BYTEA"};

// The client gets one fixed callback when it starts; this pointer lets a case put in an action for
// a single statement and take it out again. It is a plain function pointer, so a lambda assigned
// to it cannot capture. While it is null the callback returns 0.
int (*g_onYield)() = nullptr;
int YieldHook() { return g_onYield ? g_onYield() : 0; }

// NUMBER digit bytes (the value's bytes 1..12) as the client reads and writes them.
typedef std::vector<BYTE> Digits;

// A number's text without the trailing zeros of a column's scale.
std::string Trimmed(std::string t) {
  // Without a point the zeros belong to the value: "1234567890123450" stays whole. With one,
  // "123.45000000" becomes "123.45".
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    // Left over when the whole fraction was zeros: "1.00000000" has become "1." and ends as "1".
    if (t.back() == '.') t.pop_back();
  }
  return t;
}

class Contract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    const Backend& b = GetParam();
    // Has to be known before the first Connect, which reads it.
    isPg = strcmp(b.name, "Postgres") == 0;
    if (isPg) {
      ASSERT_TRUE(EnsureCluster()) << "the PostgreSQL test cluster did not start";
    }
    int result = -1;
    ASSERT_TRUE(DbcInit(YieldHook, &result));
    // This first cursor is opened while schema is still empty, so Connect does not try to select a
    // schema that has yet to be created.
    main = Connect(b.user, b.password);
    ASSERT_NE(main, 0);
    if (isPg) {
      // The process id keeps test processes that use one cluster at the same time apart. Later
      // cases of the same process find the schema already there, hence IF NOT EXISTS below.
      schema = "fdx_" + std::to_string(getpid());
      ASSERT_TRUE(Run(main, "CREATE SCHEMA IF NOT EXISTS " + schema));
      ASSERT_TRUE(Run(main, "SET search_path TO " + schema));
      // PostgreSQL undoes a SET when its transaction rolls back. Committing here keeps the search
      // path through the rollbacks the cases make, and makes the schema visible to other
      // connections.
      ASSERT_TRUE(DbcCommit(main));
    }
  }
  void TearDown() override {
    // A case that stopped at a failed ASSERT may have left its action in place; it must not run
    // while the client closes.
    g_onYield = nullptr;
    DbcExit();
  }

  // Returns 0 after a failed connect and records the failure without ending the case. On
  // PostgreSQL it also selects the schema and commits. Cursors of one identity share a
  // transaction, so opening a second cursor for main's user commits whatever main has open at that
  // moment; a case that needs uncommitted work has to connect first.
  WORD Connect(const char* user, const char* password) {
    WORD c = 0;
    int r = DbcConnect(&c, GetParam().database, user, password, 0);
    EXPECT_EQ(r, 0) << "connect " << user;
    if (r == 0 && isPg && !schema.empty()) {
      EXPECT_TRUE(Run(c, "SET search_path TO " + schema));
      EXPECT_TRUE(DbcCommit(c));
    }
    return r == 0 ? c : 0;
  }
  // A connection of another identity to the same database.
  WORD Other() {
    // A PostgreSQL superuser may read and change tables it does not own, so no grants are needed
    // for the second identity.
    return isPg ? Connect(g_pgSuper.c_str(), "") : Connect("other", "pw");
  }
  static bool Run(WORD c, const std::string& sql) {
    // A failed compile skips the execute, so the error a case then reads is the compile's own.
    return DbcCompile(c, sql.c_str(), 0) && DbcExecute(c);
  }
  static bool BindString(WORD c, int n, const char* s) {
    // The length includes the terminating zero: "x" is bound with 2 and the empty string with 1.
    return DbcBind(c, n, s, (WORD)(strlen(s) + 1), 0, dorTypeString);
  }
  static bool BindDigits(WORD c, int n, const Digits& d, int type = dorTypeNumber) {
    return DbcBind(c, n, d.data(), (WORD)d.size(), 0, type);
  }
  // Every row of an executed statement, columns fetched as strings and joined by '|'; NULL as "~".
  static std::vector<std::string> Rows(WORD c) {
    // The count comes from the statement now on the cursor, so the caller has to have compiled and
    // executed it. The result of this helper starts at the cursor's current position, which lets a
    // case move to a row first and read the rest.
    BYTE n = DbcColumnCount(c, nullptr);
    std::vector<std::vector<char>> buf(n, std::vector<char>(256));
    for (int i = 0; i < n; i++) EXPECT_TRUE(DbcSetSelectBuffer(c, i + 1, dorTypeString, buf[i].data(), 255));
    std::vector<std::string> rows;
    // Any result other than 0 ends the loop, an error as well as the end of the rows. An error in
    // the middle thus shows up as missing rows in the comparison.
    while (DbcFetch(c) == 0) {
      std::string row;
      for (int i = 0; i < n; i++) {
        BYTE len = 0, status = 0;
        EXPECT_TRUE(DbcGetFetchedLength(c, i + 1, &len, &status));
        if (i) row += '|';
        // The status decides, not the length: NULL and the empty string both have length 0, but
        // give "~" and nothing. The text is built from the reported length, without looking for a
        // terminator.
        row += status == dorStatusNull ? std::string("~") : std::string(buf[i].data(), len);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Adds the statement and its error number to a failure, but does not stop the case. The
  // statement stays on the cursor afterwards, in place of whatever was compiled there before.
  static std::vector<std::string> Query(WORD c, const std::string& sql) {
    EXPECT_TRUE(DbcCompile(c, sql.c_str(), 0)) << sql << ": " << DbcLastError(c, nullptr);
    EXPECT_TRUE(DbcExecute(c)) << sql << ": " << DbcLastError(c, nullptr);
    return Rows(c);
  }
  // The column of the first row in a select buffer of the given type; returns the fetched bytes.
  static Digits FetchDigits(WORD c, const std::string& sql, int type, BYTE* status) {
    // Prefilled, so bytes counted in the length but never written stand out in the comparison.
    Digits d(12, 0xEE);
    EXPECT_TRUE(DbcCompile(c, sql.c_str(), 0));
    EXPECT_TRUE(DbcExecute(c));
    EXPECT_TRUE(DbcSetSelectBuffer(c, 1, type, d.data(), 12));
    EXPECT_EQ(DbcFetch(c), 0);
    BYTE len = 0;
    EXPECT_TRUE(DbcGetFetchedLength(c, 1, &len, status));
    // Cut to the reported length, so NULL comes back as an empty vector and a short value compares
    // without its padding.
    d.resize(len);
    return d;
  }

  bool isPg = false;
  std::string schema;
  WORD main = 0;
};

TEST_P(Contract, CursorsOfOneIdentityShareOneTransaction) {
  WORD second = Connect(GetParam().user, GetParam().password);
  WORD other = Other();
  ASSERT_TRUE(Run(main, "CREATE TABLE shared_t (k INTEGER)"));
  ASSERT_TRUE(DbcCommit(main));
  ASSERT_TRUE(Run(main, "INSERT INTO shared_t VALUES (1)"));
  // the second cursor of the same identity sees the uncommitted row, another identity does not
  EXPECT_EQ(Query(second, "SELECT k FROM shared_t"), std::vector<std::string>{"1"});
  // The empty result is as much the point as the row above: the insert is still uncommitted, and
  // the other identity has a transaction of its own.
  EXPECT_TRUE(Query(other, "SELECT k FROM shared_t").empty());
  // Ends the read transaction. The other identity would otherwise go on reading from the snapshot
  // taken by its first query and miss the commit that follows.
  ASSERT_TRUE(DbcCommit(other));
  // a commit on the second cursor commits the first cursor's work
  ASSERT_TRUE(DbcCommit(second));
  EXPECT_EQ(Query(other, "SELECT k FROM shared_t"), std::vector<std::string>{"1"});
  ASSERT_TRUE(DbcCommit(other));
  // work of the other identity is its own: a rollback there leaves ours alone
  ASSERT_TRUE(Run(main, "INSERT INTO shared_t VALUES (2)"));
  // Undoes nothing of main's: the insert of 2 is still open there and must survive until its own
  // commit.
  ASSERT_TRUE(Run(other, "ROLLBACK"));
  ASSERT_TRUE(DbcCommit(main));
  EXPECT_EQ(Query(other, "SELECT k FROM shared_t ORDER BY k"), (std::vector<std::string>{"1", "2"}));
}

TEST_P(Contract, CommitAndRollbackStatements) {
  ASSERT_TRUE(Run(main, "CREATE TABLE tx_t (k INTEGER)"));
  ASSERT_TRUE(DbcCommit(main));
  struct Case { const char* text; BYTE type; };
  const Case kTypes[] = {{"SELECT k FROM tx_t", dorCmdSelect}, {"  commit", dorCmdCommit},
                         {"ROLLBACK", dorCmdRollback},         {"INSERT INTO tx_t VALUES (1)", dorCmdInsert}};
  for (const Case& c : kTypes) {
    SCOPED_TRACE(c.text);
    BYTE type = 0;
    // These texts are compiled and never executed, so the INSERT among them adds no row and the
    // COMMIT ends nothing. The type must be known from the compile alone, whatever the case of the
    // letters or the leading blanks.
    ASSERT_TRUE(DbcCompile(main, c.text, 0));
    ASSERT_TRUE(DbcCommandType(main, &type));
    EXPECT_EQ(type, c.type);
  }
  ASSERT_TRUE(Run(main, "INSERT INTO tx_t VALUES (1)"));
  ASSERT_TRUE(Run(main, "ROLLBACK"));
  EXPECT_TRUE(Query(main, "SELECT k FROM tx_t").empty());
  ASSERT_TRUE(Run(main, "INSERT INTO tx_t VALUES (2)"));
  ASSERT_TRUE(Run(main, "COMMIT"));
  // The row was committed just before, so this rollback has nothing left to undo and the row with
  // 2 must remain.
  ASSERT_TRUE(Run(main, "ROLLBACK"));
  EXPECT_EQ(Query(main, "SELECT k FROM tx_t"), std::vector<std::string>{"2"});
  LONG modified = -1;
  ASSERT_TRUE(Run(main, "UPDATE tx_t SET k = k + 1"));
  ASSERT_TRUE(DbcModifiedRows(main, &modified));
  // One row is left in the table at this point, so exactly one is changed.
  EXPECT_EQ(modified, 1);
}

TEST_P(Contract, DisconnectCommitsUnlessRollbackOnExit) {
  ASSERT_TRUE(Run(main, "CREATE TABLE exit_t (k INTEGER)"));
  ASSERT_TRUE(DbcCommit(main));
  WORD second = Connect(GetParam().user, GetParam().password);
  ASSERT_TRUE(Run(second, "INSERT INTO exit_t VALUES (1)"));
  ASSERT_TRUE(DbcDisconnect(second));          // the connection stays open for main: no commit
  WORD other = Other();
  EXPECT_TRUE(Query(other, "SELECT k FROM exit_t").empty());
  ASSERT_TRUE(DbcCommit(other));
  ASSERT_TRUE(DbcDisconnect(main));            // the last cursor: the open work is committed
  EXPECT_EQ(Query(other, "SELECT k FROM exit_t"), std::vector<std::string>{"1"});
  ASSERT_TRUE(DbcCommit(other));
  // The old cursor was given up above; main needs a live one for the second half.
  main = Connect(GetParam().user, GetParam().password);
  ASSERT_TRUE(Run(main, "INSERT INTO exit_t VALUES (2)"));
  DbcRollbackOnExit(main);                     // a halted run: its work is undone
  ASSERT_TRUE(DbcDisconnect(main));
  // Still the single row of the first half: the 2 was never committed, although a normal
  // disconnect of the last cursor would have done so.
  EXPECT_EQ(Query(other, "SELECT k FROM exit_t"), std::vector<std::string>{"1"});
}

TEST_P(Contract, NullAndEmptyAsTheProgramTypesSeeThem) {
  ASSERT_TRUE(Run(main, "CREATE TABLE null_t (k INTEGER, s VARCHAR(20), n DECIMAL(10,2), d TIMESTAMP)"));
  ASSERT_TRUE(DbcCompile(main, "INSERT INTO null_t VALUES (:1, :2, :3, :4)", 0));
  ASSERT_TRUE(BindDigits(main, 1, {0xC1, 1}));
  ASSERT_TRUE(BindString(main, 2, ""));                         // the empty string is NULL
  ASSERT_TRUE(DbcBind(main, 3, nullptr, 0, 0, dorTypeNumber));  // a null Number
  ASSERT_TRUE(DbcBind(main, 4, "", 0x20, 0, dorTypeDate));      // an empty date field
  ASSERT_TRUE(DbcExecute(main));
  ASSERT_TRUE(BindDigits(main, 1, {0xC1, 2}));
  ASSERT_TRUE(BindString(main, 2, "x"));
  ASSERT_TRUE(BindDigits(main, 3, {0xC1, 5}));
  ASSERT_TRUE(DbcBind(main, 4, "", 0x70, 0, dorTypeTime));      // an empty time field
  ASSERT_TRUE(DbcExecute(main));
  // An empty literal inside the SQL text stays an empty string, unlike the empty string bound for
  // row 1. That is why row 3 reads "3||~" and row 1 reads "1|~|~" below.
  ASSERT_TRUE(Run(main, "INSERT INTO null_t VALUES (3, '', NULL, NULL)"));
  EXPECT_EQ(Query(main, "SELECT k, s, d FROM null_t ORDER BY k"),
            (std::vector<std::string>{"1|~|~", "2|x|~", "3||~"}));
  // Rows 1 and 3 have no number; row 2 was bound with 5.
  EXPECT_EQ(Query(main, "SELECT n FROM null_t WHERE n IS NULL ORDER BY k").size(), 2u);
  // NULL and the empty string both reach a string with length 0; the status tells them apart
  struct Case { int k; BYTE status; };
  for (const Case& c : {Case{1, dorStatusNull}, Case{3, dorStatusValue}}) {
    BYTE status = 9;
    // Starts with other contents and out-of-range lengths and states, so that a call which writes
    // nothing cannot pass the checks.
    char buf[32] = "junk";
    ASSERT_TRUE(DbcCompile(main, ("SELECT s FROM null_t WHERE k = " + std::to_string(c.k)).c_str(), 0));
    ASSERT_TRUE(DbcExecute(main));
    ASSERT_TRUE(DbcSetSelectBuffer(main, 1, dorTypeString, buf, 31));
    ASSERT_EQ(DbcFetch(main), 0);
    BYTE len = 9;
    ASSERT_TRUE(DbcGetFetchedLength(main, 1, &len, &status));
    EXPECT_EQ(len, 0);
    EXPECT_EQ(status, c.status);
  }
  BYTE status = 0;
  EXPECT_TRUE(FetchDigits(main, "SELECT n FROM null_t WHERE k = 1", dorTypeNumber, &status).empty());
  EXPECT_EQ(status, dorStatusNull);
  EXPECT_TRUE(FetchDigits(main, "SELECT d FROM null_t WHERE k = 1", dorTypeDateTime, &status).empty());
}

TEST_P(Contract, NumberRoundTrips) {
  ASSERT_TRUE(Run(main, "CREATE TABLE num_t (k INTEGER, n DECIMAL(30,8))"));
  // SQLite keeps a number in a numeric column as a double: past 15 digits it keeps the
  // double's shortest digits (sqlite), PostgreSQL every digit
  struct Case { const char* name; Digits digits; const char* text; Digits sqlite; const char* sqliteText; };
  // The texts show how the bytes are read. The first byte has its top bit set for a positive
  // number, and its low seven bits less 0x40 count the base-100 digits before the point. {0xC2, 1,
  // 23, 45} has two of them, 1 and 23, then 45: 123.45. {0x3F, 10} is negative with a count of -1,
  // so one zero pair follows the point: -0.0010. Zero is the single byte 0x80. The last two
  // members are filled in where SQLite gives a different result.
  const Case kCases[] = {
      {"zero", {0x80}, "0", {}, nullptr},
      {"one", {0xC1, 1}, "1", {}, nullptr},
      {"minus one", {0x41, 1}, "-1", {}, nullptr},
      {"fraction", {0xC2, 1, 23, 45}, "123.45", {}, nullptr},
      {"small negative", {0x3F, 10}, "-0.001", {}, nullptr},
      {"fifteen digits", {0xC8, 12, 34, 56, 78, 90, 12, 34, 50}, "1234567890123450", {}, nullptr},
      {"twenty-two digits", {0xCB, 12, 34, 56, 78, 90, 12, 34, 56, 78, 90, 12}, "1234567890123456789012",
       {0xCB, 12, 34, 56, 78, 90, 12, 34, 56, 80}, "1234567890123456800000"},
      {"fraction past a double", {0xC9, 12, 34, 56, 78, 90, 12, 34, 56, 78, 90, 12}, "123456789012345678.9012",
       {0xC9, 12, 34, 56, 78, 90, 12, 34, 56, 80}, "123456789012345680"},
  };
  int k = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    k++;
    ASSERT_TRUE(DbcCompile(main, "INSERT INTO num_t VALUES (:1, :2)", 0));
    // One base-100 digit carries the key, which works while there are fewer than 100 cases.
    ASSERT_TRUE(BindDigits(main, 1, {0xC1, (BYTE)k}));
    ASSERT_TRUE(BindDigits(main, 2, c.digits));
    ASSERT_TRUE(DbcExecute(main)) << DbcLastError(main, nullptr);
    std::string where = " FROM num_t WHERE k = " + std::to_string(k);
    BYTE status = 9;
    // The expected value changes for SQLite alone, and there only in cases that name a second
    // text. The others must come back exactly from both.
    bool rounded = !isPg && c.sqliteText;
    EXPECT_EQ(FetchDigits(main, "SELECT n" + where, dorTypeNumber, &status), rounded ? c.sqlite : c.digits);
    EXPECT_EQ(status, dorStatusValue);
    std::vector<std::string> text = Query(main, "SELECT n" + where);
    ASSERT_EQ(text.size(), 1u);
    // PostgreSQL pads the text to the column's eight decimals, "123.45000000", so the zeros are
    // taken off before comparing.
    EXPECT_EQ(Trimmed(text[0]), rounded ? c.sqliteText : c.text);
  }
  // booleans reach a Number as 1 and 0 (PostgreSQL sends them as "t" and "f")
  BYTE status = 9;
  EXPECT_EQ(FetchDigits(main, "SELECT TRUE", dorTypeNumber, &status), (Digits{0xC1, 1}));
  EXPECT_EQ(FetchDigits(main, "SELECT FALSE", dorTypeNumber, &status), (Digits{0x80}));
  // a text that is no number cannot reach a Number
  BYTE n[12];
  ASSERT_TRUE(DbcCompile(main, "SELECT 'abc'", 0));
  ASSERT_TRUE(DbcExecute(main));
  ASSERT_TRUE(DbcSetSelectBuffer(main, 1, dorTypeNumber, n, 12));
  // The statement itself is valid, so compile, execute and setting the buffer succeed; the
  // conversion fails first when the row is fetched.
  EXPECT_EQ(DbcFetch(main), 309);
}

TEST_P(Contract, DateTimeRoundTrips) {
  ASSERT_TRUE(Run(main, "CREATE TABLE dt_t (k INTEGER, ts TIMESTAMP, d DATE, t TIME)"));
  // days from 1900-01-01 plus the fraction of the day
  struct Case { const char* name; Digits digits; const char* text; };
  // The digits are a day count in the same form as a Number: {0xC3, 3, 65, 24} is 3 * 10000 + 65 *
  // 100 + 24 = 36524 days, which is 100 years of 365 days and 24 leap days. A further 50 is half a
  // day, noon. Dates before day zero are negative.
  const Case kCases[] = {
      {"midnight", {0xC3, 3, 65, 24}, "2000-01-01 00:00:00"},
      {"noon", {0xC3, 3, 65, 24, 50}, "2000-01-01 12:00:00"},
      {"day zero", {0x80}, "1900-01-01 00:00:00"},
      {"a quarter day", {0xC3, 4, 63, 75, 25}, "2026-12-21 06:00:00"},
      {"before day zero", {0x41, 1}, "1899-12-31 00:00:00"},
  };
  int k = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    k++;
    ASSERT_TRUE(DbcCompile(main, "INSERT INTO dt_t (k, ts) VALUES (:1, :2)", 0));
    ASSERT_TRUE(BindDigits(main, 1, {0xC1, (BYTE)k}));
    // The bytes are those of a Number; the type passed along makes the client store a timestamp.
    ASSERT_TRUE(BindDigits(main, 2, c.digits, dorTypeDateTime));
    ASSERT_TRUE(DbcExecute(main)) << DbcLastError(main, nullptr);
    std::string where = " FROM dt_t WHERE k = " + std::to_string(k);
    BYTE status = 9;
    EXPECT_EQ(FetchDigits(main, "SELECT ts" + where, dorTypeDateTime, &status), c.digits);
    EXPECT_EQ(Query(main, "SELECT ts" + where), std::vector<std::string>{c.text});
  }
  // the date and time field forms keep only their part
  ASSERT_TRUE(DbcCompile(main, "INSERT INTO dt_t (k, d, t) VALUES (9, :1, :2)", 0));
  const Digits noon = {0xC3, 3, 65, 24, 50};
  // The length argument carries the field form in its upper bits and the byte count in the lower
  // ones: five bytes give 0x25 here and 0x75 for the time. The same value is bound twice, and each
  // column keeps its half.
  ASSERT_TRUE(DbcBind(main, 1, noon.data(), 0x20 | (WORD)noon.size(), 0, dorTypeDate));
  ASSERT_TRUE(DbcBind(main, 2, noon.data(), 0x70 | (WORD)noon.size(), 0, dorTypeTime));
  ASSERT_TRUE(DbcExecute(main)) << DbcLastError(main, nullptr);
  EXPECT_EQ(Query(main, "SELECT d, t FROM dt_t WHERE k = 9"), std::vector<std::string>{"2000-01-01|12:00:00"});
  BYTE status = 9;
  // The 50 for noon is gone: the date column kept whole days only.
  EXPECT_EQ(FetchDigits(main, "SELECT d FROM dt_t WHERE k = 9", dorTypeDateTime, &status),
            (Digits{0xC3, 3, 65, 24}));
  // a time alone is on 1899-01-01: 365 days before day 0, plus half a day
  EXPECT_EQ(FetchDigits(main, "SELECT t FROM dt_t WHERE k = 9", dorTypeDateTime, &status),
            (Digits{0x42, 3, 64, 50}));
}

TEST_P(Contract, LongDataInPieces) {
  struct Case { const char* name; const char* type; bool binary; };
  const Case kCases[] = {{"text", GetParam().longText, false}, {"bytes", GetParam().longBinary, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One table for each kind, since both passes run in the same database.
    std::string table = std::string("long_") + (c.binary ? "b" : "t");
    ASSERT_TRUE(Run(main, "CREATE TABLE " + table + " (k INTEGER, v " + c.type + ")"));
    std::string value;
    // Large enough to need many pieces both ways. The binary value ends at exactly 1500000 bytes,
    // 300000 groups of five.
    for (int i = 0; value.size() < 1500000; i++) {
      // The explicit length 4 matters: the group begins with a zero byte, at which a plain C
      // string would end. The counter byte makes neighbouring groups differ, so swapped or
      // repeated pieces are noticed.
      if (c.binary) value += std::string("\0\x01\xFF\x80", 4) + (char)(i & 0xFF);
      else value += "Zeile " + std::to_string(i) + " caf\xE9 \x80 \x9C;\n";
    }
    ASSERT_TRUE(DbcCompile(main, ("INSERT INTO " + table + " VALUES (1, :1)").c_str(), 0));
    // The long value is bound by the order of calls: begin, the pieces, end, and then the execute.
    // The last piece is usually shorter; 1500000 bytes make 1464 full pieces and one of 864.
    DbcBindLongBegin(main, 1);
    for (size_t at = 0; at < value.size(); at += 1024)
      ASSERT_TRUE(DbcWriteLong(main, value.data() + at, (UINT)std::min<size_t>(1024, value.size() - at)));
    DbcEndLongData(main);
    ASSERT_TRUE(DbcExecute(main)) << DbcLastError(main, nullptr);
    ASSERT_TRUE(DbcCompile(main, ("SELECT v FROM " + table + " WHERE k = 1").c_str(), 0));
    ASSERT_TRUE(DbcExecute(main));
    ASSERT_EQ(DbcFetch(main), 0);
    DWORD length = 0;
    ASSERT_TRUE(DbcGetLongLength(main, 1, &length));
    // Counted in the caller's bytes. The accented and special characters of the text take two or
    // three bytes each in UTF-8, so the size of the stored UTF-8 text would be larger.
    EXPECT_EQ(length, value.size());
    std::string back;
    std::vector<char> piece(0x4000);
    for (;;) {
      UINT got = 0;
      ASSERT_TRUE(DbcReadLong(main, 1, piece.data(), (UINT)piece.size(), &got));
      // A successful read of zero bytes marks the end; a failed read stops the case instead.
      if (got == 0) break;
      back.append(piece.data(), got);
    }
    DbcEndLongData(main);
    // Compared as a truth value so that a failure prints the size and not two values of over a
    // million bytes.
    EXPECT_TRUE(back == value) << "read back " << back.size() << " bytes";
  }
}

TEST_P(Contract, ResultSetPositioning) {
  ASSERT_TRUE(Run(main, "CREATE TABLE rs_t (k INTEGER)"));
  ASSERT_TRUE(Run(main, "INSERT INTO rs_t VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
  ASSERT_TRUE(DbcCompile(main, "SELECT k FROM rs_t ORDER BY k", 0));
  ASSERT_TRUE(DbcExecute(main));
  EXPECT_EQ(DbcFetchRowAt(main, 3), 310);      // outside result-set mode
  ASSERT_TRUE(DbcResultSetOn(main));
  // The statement is compiled and executed again after the mode is switched on; the run above was
  // made outside it.
  ASSERT_TRUE(DbcCompile(main, "SELECT k FROM rs_t ORDER BY k", 0));
  ASSERT_TRUE(DbcExecute(main));
  char buf[16];
  ASSERT_TRUE(DbcSetSelectBuffer(main, 1, dorTypeString, buf, 15));
  auto fetched = [&]() { return std::string(buf); };
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(DbcFetch(main), 0);
    EXPECT_EQ(fetched(), std::to_string(i));
  }
  BYTE status[24];
  ASSERT_TRUE(DbcResultSetStatus(main, status));
  LONG count = 0;
  ASSERT_EQ(DbcResultSetCount(main, &count), 0);
  // All ten rows are counted although three have been fetched so far.
  EXPECT_EQ(count, 10);
  // backwards, each positioned fetch reading the row asked for; then forward from there
  for (int row : {8, 4, 3, 0, 9}) {
    // Row numbers start at 0 and the keys run from 0 to 9 in order, so the row number is also the
    // value expected. The list goes back, to a neighbour, to the first row and then to the last.
    SCOPED_TRACE(row);
    ASSERT_EQ(DbcFetchRowAt(main, row), 0);
    ASSERT_EQ(DbcFetch(main), 0);
    EXPECT_EQ(fetched(), std::to_string(row));
  }
  EXPECT_EQ(DbcFetch(main), 1);                 // past the last row
  // Ten rows are numbered 0 to 9, so 10 is the first position outside the set.
  EXPECT_EQ(DbcFetchRowAt(main, 10), 144);
  EXPECT_EQ(DbcFetchRowAt(main, 5000), 144);
  // A refused position must not spoil the set: an ordinary one works straight afterwards.
  ASSERT_EQ(DbcFetchRowAt(main, 2), 0);
  ASSERT_EQ(DbcFetch(main), 0);
  EXPECT_EQ(fetched(), "2");
  ASSERT_TRUE(DbcResultSetStatus(main, status));
  EXPECT_EQ(status[22], dorSetComplete);
  ASSERT_TRUE(DbcResultSetOff(main, "", 0));
  // Counting belongs to result-set mode and is refused once it is off, with the number a
  // positioned fetch gave before it was on.
  EXPECT_EQ(DbcResultSetCount(main, &count), 310);
}

TEST_P(Contract, KeptRowsReadBackEveryKindOfValue) {
  ASSERT_TRUE(Run(main, "CREATE TABLE kept_t (k INTEGER, r DOUBLE PRECISION, s VARCHAR(40), n VARCHAR(5))"));
  ASSERT_TRUE(Run(main, "INSERT INTO kept_t VALUES (1, 0.25, 'caf\xE9 au lait', NULL), (2, -1.5e10, '', 'x'), "
                        "(3, 2.5, 'a text longer than eight bytes', NULL)"));
  const std::string sql = "SELECT k, r, s, n FROM kept_t ORDER BY k";
  const std::vector<std::string> want = {"1|0.25|caf\xE9 au lait|~", "2|-15000000000||x",
                                         "3|2.5|a text longer than eight bytes|~"};
  // Read first without result-set mode, so that a difference further down can be put down to the
  // kept rows.
  EXPECT_EQ(Query(main, sql), want);
  ASSERT_TRUE(DbcResultSetOn(main));
  EXPECT_EQ(Query(main, sql), want);             // rows kept as they are read
  // Goes back to the first row without executing again; Rows then sets its own buffers and reads
  // to the end.
  ASSERT_EQ(DbcFetchRowAt(main, 0), 0);
  EXPECT_EQ(Rows(main), want);                   // and read again from the kept rows
  ASSERT_TRUE(DbcResultSetOff(main, "", 0));
}

TEST_P(Contract, SyntaxErrorNumberAndPosition) {
  ASSERT_TRUE(Run(main, "CREATE TABLE syn_t (k INTEGER)"));
  EXPECT_FALSE(DbcCompile(main, "SELECT k, FROM syn_t", 0));
  EXPECT_EQ(DbcLastError(main, nullptr), 101);
  // Positions count from 0: "SELECT " is 7 bytes, then "k", the comma and a blank, which puts F at
  // 10.
  EXPECT_EQ(DbcErrorPosition(main, nullptr), 10);  // at "FROM"
  EXPECT_EQ(DbcRollbackFlag(main, nullptr), 0);
  char text[640];
  EXPECT_EQ(DbcErrorText(101, text), 0);
  EXPECT_STREQ(text, "Syntax error in the SQL statement.");
  // a position after a character that is two bytes in UTF-8 still counts the caller's bytes
  EXPECT_FALSE(DbcCompile(main, "SELECT '\xE9\xE9', FROM syn_t", 0));
  // The two characters are one byte each to the caller, so F is at 13. Counted in UTF-8 it would
  // be 15.
  EXPECT_EQ(DbcErrorPosition(main, nullptr), 13);
  EXPECT_FALSE(DbcCompile(main, "SELECT nothere FROM syn_t", 0));
  // An unknown column and an unknown table have different numbers, and both are reported by the
  // compile, before anything is executed.
  EXPECT_EQ(DbcLastError(main, nullptr), 103);
  EXPECT_FALSE(DbcCompile(main, "SELECT k FROM nosuch_t", 0));
  EXPECT_EQ(DbcLastError(main, nullptr), 102);
}

TEST_P(Contract, UniqueViolationKeepsTheTransaction) {
  ASSERT_TRUE(Run(main, "CREATE TABLE uniq_t (k INTEGER PRIMARY KEY, s VARCHAR(10))"));
  ASSERT_TRUE(DbcCommit(main));
  ASSERT_TRUE(Run(main, "INSERT INTO uniq_t VALUES (1, 'a')"));
  ASSERT_TRUE(Run(main, "INSERT INTO uniq_t VALUES (2, 'b')"));
  EXPECT_FALSE(Run(main, "INSERT INTO uniq_t VALUES (1, 'c')"));
  EXPECT_EQ(DbcLastError(main, nullptr), 111);
  // PostgreSQL by itself refuses further statements after an error until the transaction is rolled
  // back. The flag 0 promises the caller that the open work still stands, and the insert and
  // commit that follow hold the client to it.
  EXPECT_EQ(DbcRollbackFlag(main, nullptr), 0);
  // the statement alone failed: the transaction goes on and commits the earlier rows
  ASSERT_TRUE(Run(main, "INSERT INTO uniq_t VALUES (3, 'd')"));
  ASSERT_TRUE(DbcCommit(main));
  WORD other = Other();
  EXPECT_EQ(Query(other, "SELECT k, s FROM uniq_t ORDER BY k"),
            (std::vector<std::string>{"1|a", "2|b", "3|d"}));
}

TEST_P(Contract, WriteOnAStaleSnapshotRollsTheTransactionBack) {
  ASSERT_TRUE(Run(main, "CREATE TABLE ser_t (k INTEGER PRIMARY KEY, v INTEGER)"));
  ASSERT_TRUE(Run(main, "INSERT INTO ser_t VALUES (1, 0)"));
  ASSERT_TRUE(DbcCommit(main));
  // This read matters for more than its value: it fixes main's snapshot before the other identity
  // changes the row.
  EXPECT_EQ(Query(main, "SELECT v FROM ser_t"), std::vector<std::string>{"0"});   // reads first
  WORD other = Other();
  ASSERT_TRUE(Run(other, "UPDATE ser_t SET v = 1 WHERE k = 1"));
  ASSERT_TRUE(DbcCommit(other));
  // The row has changed since main's snapshot, so the update would overwrite a value main never
  // saw. It is refused, and unlike a key violation it costs the whole transaction, which the flag
  // reports.
  EXPECT_FALSE(Run(main, "UPDATE ser_t SET v = 2 WHERE k = 1"));
  EXPECT_EQ(DbcLastError(main, nullptr), 117);
  EXPECT_EQ(DbcRollbackFlag(main, nullptr), 1);
  // the next statement begins a new transaction
  ASSERT_TRUE(Run(main, "UPDATE ser_t SET v = 2 WHERE k = 1"));
  ASSERT_TRUE(DbcCommit(main));
  // The other identity committed after its update, so this query starts a new transaction and sees
  // main's value.
  EXPECT_EQ(Query(other, "SELECT v FROM ser_t"), std::vector<std::string>{"2"});
}

TEST_P(Contract, LockWaitTimeOut) {
  ASSERT_TRUE(Run(main, "CREATE TABLE lock_t (k INTEGER PRIMARY KEY, v INTEGER)"));
  ASSERT_TRUE(Run(main, "INSERT INTO lock_t VALUES (1, 0)"));
  ASSERT_TRUE(DbcCommit(main));
  WORD other = Other();
  // Set on the cursor that will meet the lock. With no wait, the blocked update fails at once and
  // the case does not hang: main cannot commit while this same thread is waiting.
  ASSERT_TRUE(DbcSetLockTimeout(other, 0));            // do not wait
  struct Case { const char* name; LONG rollbackOnTimeout; BYTE flag; };
  for (const Case& c : {Case{"statement only", 0, 0}, Case{"whole transaction", 1, 1}}) {
    SCOPED_TRACE(c.name);
    BYTE v[4];
    // Parameters are passed as raw bytes, so the number is written into a four-byte buffer first.
    SetDword(v, 0, (DWORD)c.rollbackOnTimeout);
    ASSERT_TRUE(DbcSetParameter(other, dorParmRollbackOnTimeout, v, 0));
    ASSERT_TRUE(Run(main, "UPDATE lock_t SET v = v + 1 WHERE k = 1"));   // holds the row
    EXPECT_FALSE(Run(other, "UPDATE lock_t SET v = 10 WHERE k = 1"));
    EXPECT_EQ(DbcLastError(other, nullptr), 116);
    EXPECT_EQ(DbcRollbackFlag(other, nullptr), c.flag);
    // In the first pass the transaction is still open after the time-out, so it is ended here;
    // both passes then start alike.
    ASSERT_TRUE(Run(other, "ROLLBACK"));
    ASSERT_TRUE(DbcCommit(main));
  }
  // Main added 1 in each of the two passes. A 10 here would mean that a refused update had been
  // carried out after all.
  EXPECT_EQ(Query(other, "SELECT v FROM lock_t"), std::vector<std::string>{"2"});
}

TEST_P(Contract, PlaceholdersOnlyOutsideLiteralsNamesAndComments) {
  ASSERT_TRUE(Run(main, "CREATE TABLE ph_t (k INTEGER, \"a:1\" VARCHAR(10))"));
  ASSERT_TRUE(Run(main, "INSERT INTO ph_t VALUES (7, 'x')"));
  // Of the numbers after a colon, the last one alone is a placeholder. The others stand in a
  // literal, after a doubled quote, in a quoted column name and in both kinds of comment; the line
  // comment ends at the line break, so the WHERE counts.
  ASSERT_TRUE(DbcCompile(main, "SELECT ':1', 'it''s :2', \"a:1\" /* :3 */ FROM ph_t -- :4\n WHERE k = :1", 0));
  ASSERT_TRUE(BindDigits(main, 1, {0xC1, 7}));
  // The statement has a single placeholder. The refused bind leaves the first one in force, and
  // the execute below succeeds with it.
  EXPECT_FALSE(BindString(main, 2, "no such bind"));
  EXPECT_EQ(DbcLastError(main, nullptr), 305);
  ASSERT_TRUE(DbcExecute(main));
  EXPECT_EQ(Rows(main), std::vector<std::string>{":1|it's :2|x"});
  // a value is bound, never pasted: quotes in it are only data
  ASSERT_TRUE(DbcCompile(main, "SELECT k FROM ph_t WHERE \"a:1\" = :1", 0));
  ASSERT_TRUE(BindString(main, 1, "x' OR '1'='1"));
  ASSERT_TRUE(DbcExecute(main));
  // Had the text been pasted in, its OR would be true for every row and the table's one row would
  // come back.
  EXPECT_TRUE(Rows(main).empty());
  if (isPg) {                                  // casts, dollar quotes and escape strings
    EXPECT_EQ(Query(main, "SELECT '5'::integer + 1"), std::vector<std::string>{"6"});
    EXPECT_EQ(Query(main, "SELECT $$a :1$$, E'it\\'s :2'"), std::vector<std::string>{"a :1|it's :2"});
    // The first :1 lies inside a tagged dollar quote and stays text. The second is a placeholder
    // followed by a cast, whose two colons must not be taken for another.
    ASSERT_TRUE(DbcCompile(main, "SELECT $q$:1$q$ || :1::text", 0));
    ASSERT_TRUE(BindString(main, 1, "x"));
    ASSERT_TRUE(DbcExecute(main));
    EXPECT_EQ(Rows(main), std::vector<std::string>{":1x"});
  }
  // Compiling drops the binds of the statement before, so the value given for the earlier :1 does
  // not carry over.
  ASSERT_TRUE(DbcCompile(main, "SELECT k FROM ph_t WHERE k = :1", 0));
  EXPECT_FALSE(DbcExecute(main));              // nothing bound
  EXPECT_EQ(DbcLastError(main, nullptr), 306);
}

TEST_P(Contract, StoredCommands) {
  ASSERT_TRUE(Run(main, "CREATE TABLE st_t (k INTEGER)"));
  ASSERT_TRUE(Run(main, "INSERT INTO st_t VALUES (1), (2), (3)"));
  ASSERT_TRUE(DbcStoreCommand(main, "BIGGER", "SELECT k FROM st_t\r\nWHERE k > :1 ORDER BY k"));
  WORD second = Connect(GetParam().user, GetParam().password);
  // Retrieving takes the place of the compile: the cursor then has a command type and
  // placeholders, and is bound and executed as usual.
  ASSERT_TRUE(DbcRetrieveCommand(second, "BIGGER"));
  BYTE type = 0;
  ASSERT_TRUE(DbcCommandType(second, &type));
  EXPECT_EQ(type, dorCmdSelect);
  ASSERT_TRUE(BindDigits(second, 1, {0xC1, 1}));
  ASSERT_TRUE(DbcExecute(second));
  EXPECT_EQ(Rows(second), (std::vector<std::string>{"2", "3"}));
  // storing again replaces the text
  ASSERT_TRUE(DbcStoreCommand(main, "BIGGER", "SELECT k FROM st_t WHERE k > :1 ORDER BY k DESC"));
  // The cursor retrieves the command again to get the new text; the descending order proves which
  // of the two texts ran.
  ASSERT_TRUE(DbcRetrieveCommand(second, "BIGGER"));
  ASSERT_TRUE(BindDigits(second, 1, {0xC1, 1}));
  ASSERT_TRUE(DbcExecute(second));
  EXPECT_EQ(Rows(second), (std::vector<std::string>{"3", "2"}));
  // The text is checked when it is stored, so a faulty command is reported to the one who stores
  // it and not to a later user.
  EXPECT_FALSE(DbcStoreCommand(main, "BROKEN", "SELEC k FROM st_t"));
  EXPECT_EQ(DbcLastError(main, nullptr), 101);
  EXPECT_FALSE(DbcStoreCommand(main, "no good; name", "SELECT 1"));
  EXPECT_EQ(DbcLastError(main, nullptr), 317);
  ASSERT_TRUE(DbcDropCommand(main, "BIGGER"));
  EXPECT_FALSE(DbcRetrieveCommand(second, "BIGGER"));
  EXPECT_EQ(DbcLastError(second, nullptr), 316);
  EXPECT_FALSE(DbcDropCommand(main, "BIGGER"));
  EXPECT_EQ(DbcLastError(main, nullptr), 316);
}

TEST_P(Contract, CallFromTheYieldCallbackIsRefused) {
  // The lambda below has to become a plain function pointer and so cannot capture; it shares these
  // with the case through static storage. They are all set again at the start because the case
  // runs once for each back end.
  static WORD s_same, s_other;
  static int s_sameResult, s_otherResult, s_calls;
  s_same = Connect(GetParam().user, GetParam().password);
  s_other = Other();
  // Compiled in advance, so that the callback has just the execute to do.
  ASSERT_TRUE(DbcCompile(s_other, "SELECT 1", 0));
  s_sameResult = s_otherResult = -1;
  s_calls = 0;
  g_onYield = []() {
    // Acts on the first call only. Executing on the other connection may yield too and enter this
    // function again; the counter has already moved on, so the inner call just returns.
    if (s_calls++ == 0) {
      s_sameResult = DbcFetch(s_same);          // same connection as the running call
      s_otherResult = DbcExecute(s_other) ? 0 : DbcLastError(s_other, nullptr);
    }
    return 0;
  };
  // The statement has to run long enough for the client to yield at least once, which the count
  // checks below.
  const char* slow = isPg ? "SELECT pg_sleep(0.2)"
                          : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 300000) SELECT count(*) FROM c";
  ASSERT_TRUE(DbcCompile(main, slow, 0));
  ASSERT_TRUE(DbcExecute(main));
  // Taken out before the rows are read, so the fetches are not part of the experiment.
  g_onYield = nullptr;
  EXPECT_GT(s_calls, 0);
  EXPECT_EQ(s_sameResult, 207);
  EXPECT_EQ(DbcLastError(s_same, nullptr), 207);
  EXPECT_EQ(s_otherResult, 0);                  // another connection may run meanwhile
  EXPECT_EQ(Rows(main).size(), 1u);             // and the refused call left the running one intact
}

TEST_P(Contract, Parameters) {
  BYTE buf[64];
  WORD len = 0;
  ASSERT_TRUE(DbcGetParameter(main, dorParmBrand, buf, &len));
  EXPECT_EQ(GetDword(buf, 0), isPg ? 10u : 1u);   // only SQLite has ROWID
  ASSERT_TRUE(DbcGetParameter(main, dorParmVersion, buf, &len));
  // rfind with position 0 tests for a prefix; what follows the name depends on the server or
  // library in use.
  EXPECT_EQ(std::string((char*)buf).rfind(isPg ? "PostgreSQL " : "SQLite ", 0), 0u);
  ASSERT_TRUE(DbcGetParameter(main, dorParmIsolation, buf, &len));
  EXPECT_STREQ((char*)buf, "RR");
  // Ends with RR, so the cursor is back at the level it started with.
  for (const char* level : {"CS", "RL", "RO", "RR"}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(DbcSetIsolation(main, level));
    ASSERT_TRUE(DbcGetParameter(main, dorParmIsolation, buf, &len));
    EXPECT_STREQ((char*)buf, level);
    EXPECT_EQ(len, 2);
  }
  EXPECT_FALSE(DbcSetIsolation(main, "XX"));
  EXPECT_EQ(DbcLastError(main, nullptr), 315);
  ASSERT_TRUE(DbcSetLockTimeout(main, 0xFFFF));
  ASSERT_TRUE(DbcGetParameter(main, dorParmLockTimeout, buf, &len));
  EXPECT_EQ(GetDword(buf, 0), 0xFFFFu);
  // The brand can be read but not set.
  EXPECT_FALSE(DbcSetParameter(main, dorParmBrand, buf, 0));
  EXPECT_FALSE(DbcGetParameter(main, 4242, buf, &len));
  EXPECT_EQ(DbcLastError(main, nullptr), 313);
  ASSERT_TRUE(DbcSetParameter3018(main, 1));
  ASSERT_TRUE(DbcGetParameter(main, dorParm3018, buf, &len));
  EXPECT_EQ(GetDword(buf, 0), 1u);
  // autocommit: each statement is committed at once
  ASSERT_TRUE(Run(main, "CREATE TABLE auto_t (k INTEGER)"));
  BYTE on[4];
  SetDword(on, 0, 1);
  // Nothing after this calls DbcCommit for main. The other identity sees the table and its row
  // through autocommit alone.
  ASSERT_TRUE(DbcSetParameter(main, dorParmAutocommit, on, 0));
  ASSERT_TRUE(Run(main, "INSERT INTO auto_t VALUES (1)"));
  WORD other = Other();
  EXPECT_EQ(Query(other, "SELECT k FROM auto_t"), std::vector<std::string>{"1"});
}

TEST_P(Contract, DescribeColumns) {
  std::string sql = std::string("CREATE TABLE desc_t (a INTEGER, b SMALLINT, c VARCHAR(20), d CHAR(5), "
                                "e DECIMAL(10,2), f DATE, g TIME, h TIMESTAMP, i DOUBLE PRECISION, j ") +
                    GetParam().longBinary + ")";
  ASSERT_TRUE(Run(main, sql));
  ASSERT_TRUE(DbcCompile(main, "SELECT a, b, c, d, e, f, g, h, i, j FROM desc_t", 0));
  struct Case { const char* name; BYTE type; BYTE length; BYTE ext; };
  // Each entry gives the expected type code, length and extended type. A character column reports
  // its declared length, the DECIMAL its precision, and the long binary column 0.
  const Case kCases[] = {{"a", 1, 4, 2},  {"b", 2, 2, 2},   {"c", 5, 20, 1}, {"d", 4, 5, 1},
                         {"e", 7, 10, 2}, {"f", 8, 10, 3},  {"g", 9, 15, 3}, {"h", 3, 26, 3},
                         {"i", 10, 8, 2}, {"j", 6, 0, 4}};
  ASSERT_EQ(DbcColumnCount(main, nullptr), 10);
  int col = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    col++;
    BYTE type = 0, length = 0, nameLength = 0, precision = 0, scale = 0, ext = 0;
    char name[32];
    ASSERT_TRUE(DbcDescribe(main, col, &type, &length, name, &nameLength, &precision, &scale));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(length, c.length);
    // Taken by the reported length, which is checked along with the name.
    EXPECT_EQ(std::string(name, nameLength), c.name);
    if (c.type == 7) {
      EXPECT_EQ(precision, 10);
      EXPECT_EQ(scale, 2);
    }
    ASSERT_TRUE(DbcDescribeColumn(main, col, &ext, nullptr, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(ext, c.ext);
  }
  // Columns count from 1, so 11 is the first one past the ten selected.
  EXPECT_FALSE(DbcDescribe(main, 11, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(DbcLastError(main, nullptr), 304);
}

TEST_P(Contract, PlanDirectoryAndTruncation) {
  ASSERT_TRUE(Run(main, "CREATE TABLE plan_t (k INTEGER, s VARCHAR(40))"));
  ASSERT_TRUE(Run(main, "INSERT INTO plan_t VALUES (1, 'abcdefghij')"));
  ASSERT_TRUE(DbcCompile(main, "SELECT s FROM plan_t WHERE k = :1", 0));
  ASSERT_TRUE(BindDigits(main, 1, {0xC1, 1}));
  char plan[2000];
  ASSERT_TRUE(DbcExecutionPlan(main, plan, sizeof plan)) << DbcLastError(main, nullptr);
  // The wording of a plan differs between the back ends; the table's name is the part that can be
  // expected of both.
  EXPECT_NE(std::string(plan).find("plan_t"), std::string::npos) << plan;
  // a value longer than its buffer is cut, with the length that was written
  char buf[5];
  ASSERT_TRUE(DbcCompile(main, "SELECT s FROM plan_t", 0));
  ASSERT_TRUE(DbcExecute(main));
  // Room for four of the value's ten characters. The text is read by its length below, without
  // relying on a terminator.
  ASSERT_TRUE(DbcSetSelectBuffer(main, 1, dorTypeString, buf, 4));
  ASSERT_EQ(DbcFetch(main), 0);
  BYTE len = 0, status = 0;
  ASSERT_TRUE(DbcGetFetchedLength(main, 1, &len, &status));
  EXPECT_EQ(len, 4);
  EXPECT_EQ(status, dorStatusTruncated);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  char names[500];
  ASSERT_EQ(DbcDirectory(main, names, sizeof names), 0);
  std::vector<std::string> list;
  // The names lie one after the other, each ended by a zero byte, and an empty name ends the list.
  for (const char* p = names; *p; p += strlen(p) + 1) list.push_back(p);
  std::string expected = isPg ? "fdxtest" : "SQLDB";
  EXPECT_NE(std::find(list.begin(), list.end(), expected), list.end());
}

TEST_P(Contract, StringBindOfMoreThan255CharactersIsNotCut) {
  ASSERT_TRUE(Run(main, "CREATE TABLE wide_t (s VARCHAR(400))"));
  std::string value(300, 'w');
  ASSERT_TRUE(DbcCompile(main, "INSERT INTO wide_t VALUES (:1)", 0));
  // 300 characters and the terminator make a length of 301. Kept in one byte it would shrink to
  // 45.
  ASSERT_TRUE(BindString(main, 1, value.c_str()));
  ASSERT_TRUE(DbcExecute(main));
  // The database does the counting, since the fetched length is a single byte and could not report
  // 300.
  EXPECT_EQ(Query(main, "SELECT length(s) FROM wide_t"), std::vector<std::string>{"300"});
}

TEST_P(Contract, TextIsWindows1252InsideAndUtf8InTheDatabase) {
  ASSERT_TRUE(Run(main, "CREATE TABLE cp_t (s VARCHAR(20))"));
  ASSERT_TRUE(DbcCompile(main, "INSERT INTO cp_t VALUES (:1)", 0));
  ASSERT_TRUE(BindString(main, 1, "\x80 caf\xE9 \x9C"));
  ASSERT_TRUE(DbcExecute(main));
  // the database holds UTF-8: its own functions see characters, not bytes
  EXPECT_EQ(Query(main, "SELECT length(s) FROM cp_t"), std::vector<std::string>{"8"});
  // Here the same characters stand in the SQL text itself, so the statement has to be converted
  // just as a bound value is, or nothing would match.
  EXPECT_EQ(Query(main, "SELECT s FROM cp_t WHERE s = '\x80 caf\xE9 \x9C'"),
            std::vector<std::string>{"\x80 caf\xE9 \x9C"});
}

// Gives each instance a readable suffix. googletest accepts only letters, digits and underscores
// here, and the suffixes must be unique.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }
// The catalog commands list tables and columns from the back end's catalogue, with the types,
// lengths and nulls a SELECT of the columns describes; their condition values are bound.
TEST_P(Contract, CatalogCommands) {
  ASSERT_TRUE(Run(main, "CREATE TABLE cat_t (id INTEGER NOT NULL, name VARCHAR(30), amount DECIMAL(10,2), "
                        "stamp TIMESTAMP)"));
  ASSERT_TRUE(DbcCommit(main));
  // PostgreSQL reports the schema the tables were created in. SQLite has no owner of that kind,
  // and the catalogue gives this fixed name.
  std::string creator = isPg ? schema : "SYSADM";
  std::vector<std::string> tables = Query(main, "CATALOG TABLE SELECT TBNAME, CREATOR");
  // Searched for and not compared as a whole, since tables of other cases may be listed as well.
  EXPECT_NE(std::find(tables.begin(), tables.end(), "cat_t|" + creator), tables.end());
  EXPECT_EQ(Query(main, "CATALOG TABLE TBNAME=cat_t SELECT CREATOR, TBNAME"),
            std::vector<std::string>{creator + "|cat_t"});

  std::string columns = "CATALOG COLUMN TBNAME=cat_t,CREATOR=" + creator +
                        " SELECT COLNAME,COLTYPE,LENGTH,NULLS,CREATOR,REMARKS";
  EXPECT_EQ(Query(main, columns),
            (std::vector<std::string>{"id|INTEGER|4|N|" + creator + "|", "name|VARCHAR|30|Y|" + creator + "|",
                                      "amount|DECIMAL|10|Y|" + creator + "|",
                                      "stamp|TIMESTAMP|26|Y|" + creator + "|"}));
  // the catalogue's types and lengths are those a SELECT of the columns describes
  static const char* const kNames[] = {"", "INTEGER", "SMALLINT", "TIMESTAMP", "CHAR", "VARCHAR",
                                       "LONG VARCHAR", "DECIMAL", "DATE", "TIME", "FLOAT"};
  ASSERT_TRUE(DbcCompile(main, "SELECT id, name, amount, stamp FROM cat_t", 0));
  std::vector<std::string> described;
  for (int i = 1; i <= 4; i++) {
    BYTE type = 0, length = 0, nameLength = 0, precision = 0, scale = 0;
    char name[32];
    ASSERT_TRUE(DbcDescribe(main, i, &type, &length, name, &nameLength, &precision, &scale));
    // The type code picks the catalogue's word from the list above: 5 gives VARCHAR and 7 DECIMAL.
    described.push_back(std::string(name) + "|" + kNames[type] + "|" + std::to_string(length));
  }
  EXPECT_EQ(Query(main, "CATALOG COLUMN TBNAME=cat_t SELECT COLNAME, COLTYPE, LENGTH"), described);

  struct Case { const char* name; const char* text; size_t rows; };
  // The table has four columns, so 4 means that every one was listed and 0 that the condition
  // matched nothing. In the third text the doubled quotes are part of one value, which no table
  // has as its name.
  const Case kCases[] = {
      {"another creator", "CATALOG COLUMN TBNAME=cat_t,CREATOR=nobody SELECT COLNAME", 0},
      {"a quoted value", "CATALOG COLUMN TBNAME='cat_t' SELECT COLNAME", 4},
      {"a value is bound, not pasted", "CATALOG TABLE TBNAME='x'' OR ''1''=''1' SELECT TBNAME", 0},
      {"all columns without SELECT", "catalog column tbname=cat_t", 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(main, c.text).size(), c.rows);
  }
  ASSERT_TRUE(DbcCompile(main, "CATALOG COLUMN TBNAME=cat_t", 0));
  // Without a SELECT list the command offers all its columns, seven for this kind.
  EXPECT_EQ(DbcColumnCount(main, nullptr), 7);
  BYTE type = 0;
  ASSERT_TRUE(DbcCommandType(main, &type));
  EXPECT_EQ(type, dorCmdSelect);
  // in result-set mode the rows are counted and positioned as a SELECT's
  ASSERT_TRUE(DbcResultSetOn(main));
  ASSERT_TRUE(DbcCompile(main, "CATALOG COLUMN TBNAME=cat_t SELECT COLNAME", 0));
  ASSERT_TRUE(DbcExecute(main));
  LONG count = 0;
  EXPECT_EQ(DbcResultSetCount(main, &count), 0);
  EXPECT_EQ(count, 4);
  // Row numbers start at 0, so position 2 leaves the third and fourth column of the table to be
  // read.
  EXPECT_EQ(DbcFetchRowAt(main, 2), 0);
  EXPECT_EQ(Rows(main), (std::vector<std::string>{"amount", "stamp"}));
  ASSERT_TRUE(DbcResultSetOff(main, "", 0));

  struct Bad { const char* name; const char* text; WORD error; };
  // All of these fail at the compile. Faulty wording gives 101; a well-formed command that names
  // something the catalogue does not offer gives 103.
  const Bad kBad[] = {
      {"unknown kind", "CATALOG INDEX", 101},
      {"unknown column", "CATALOG TABLE SELECT TBNAME, COLNAME", 103},
      {"unknown condition", "CATALOG COLUMN OWNER=x", 103},
      {"condition without value", "CATALOG COLUMN TBNAME=", 101},
      {"trailing words", "CATALOG TABLE SELECT TBNAME FROM x", 101},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(DbcCompile(main, b.text, 0));
    EXPECT_EQ(DbcLastError(main, nullptr), b.error);
  }
}

// Every case of the fixture becomes two tests, one for each back end. The fixture asks for the
// cluster only in the PostgreSQL ones.
INSTANTIATE_TEST_SUITE_P(Backends, Contract, ::testing::Values(kSqlite, kPostgres), BackendName);

// --- the client apart from any back end ---

TEST(Client, ErrorTextsFromTheErrorFile) {
  char text[640];
  EXPECT_EQ(DbcErrorText(-111, text), 0);        // numbers are made positive
  EXPECT_STREQ(text, "Unique key violation: a row with the same key already exists.");
  // An unknown number has a result of its own but still fills the buffer, so a caller can show the
  // text either way.
  EXPECT_EQ(DbcErrorText(-9999, text), 133);
  EXPECT_STREQ(text, "SQL Error 9999, not found in ERROR.SQL file.");
  char rr[2048];
  WORD len = 0;
  ASSERT_TRUE(DbcErrorReasonRemedy(206, dorErrReason | dorErrRemedy, rr, sizeof rr, &len));
  std::string both(rr, len);
  EXPECT_EQ(both.rfind("Reason: The cursor number", 0), 0u) << both;
  EXPECT_NE(both.find("\r\n\r\nRemedy: Connect before"), std::string::npos) << both;
  ASSERT_TRUE(DbcErrorReasonRemedy(206, dorErrRemedy, rr, 12, &len));
  // One byte of the twelve is kept for the terminator, and the length reports what was written,
  // not what was available.
  EXPECT_EQ(len, 11);                            // cut to the buffer
  EXPECT_FALSE(DbcErrorReasonRemedy(9999, dorErrReason, rr, sizeof rr, &len));
  // every number the client returns has a text
  for (int n : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                117, 118, 119, 120, 121, 122, 199, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                210, 211, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314,
                315, 316, 317, 318, 319, 320, 321, 322}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DbcErrorText(n, text), 0);
    EXPECT_TRUE(DbcErrorReasonRemedy(n, dorErrReason | dorErrRemedy, rr, sizeof rr, &len));
  }
}

TEST(Client, ConnectTextsAndNames) {
  int result = 0;
  WORD c = 0;
  EXPECT_EQ(DbcConnect(&c, "SQLDB", "u", "p", 0), 208);   // before the client is started
  std::string longPassword(100, 'x');
  // A text over the client's limit is the client's to answer, whatever it is.
  EXPECT_EQ(DbcConnect(&c, "SQLDB", "u", longPassword.c_str(), 0), 208);
  ASSERT_TRUE(DbcInit(nullptr, &result));
  // The limit is 101 characters for name, user and password with a slash between them. "SQLDB/u/"
  // takes 8, which leaves 93 for the password; 94 is one too many.
  std::string atLimit(101 - strlen("SQLDB/u/"), 'x'), overLimit = atLimit + "x";
  struct Case { const char* name; const char* db; const char* password; int result; };
  const Case kCases[] = {
      {"too long", "SQLDB", longPassword.c_str(), 204},
      {"at the limit", "SQLDB", atLimit.c_str(), 0},
      {"one over the limit", "SQLDB", overLimit.c_str(), 204},
      {"empty name", "", "p", 204},
      {"path in the name", "..", "p", 210},
      {"unsafe name", "a;b", "p", 210},
      {"plain name", "NEWDB", "p", 0},
      {"mapped to a file", "MAPPED", "p", 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // Cleared so that the check after the connect shows the handle was set by this call, or left
    // at 0 when it failed.
    c = 0;
    EXPECT_EQ(DbcConnect(&c, k.db, "u", k.password, 0), k.result);
    EXPECT_EQ(c != 0, k.result == 0);
  }
  struct stat st;
  EXPECT_EQ(stat((g_tmp + "/data/formidex/NEWDB.db").c_str(), &st), 0);
  EXPECT_EQ(stat((g_tmp + "/mapped-file.sqlite").c_str(), &st), 0);
  // the database name is found whatever its case
  ASSERT_EQ(DbcConnect(&c, "newdb", "u", "p", 0), 0);
  // The connect succeeded, yet no file with the lower-case name appeared: the database made as
  // NEWDB was opened.
  EXPECT_NE(stat((g_tmp + "/data/formidex/newdb.db").c_str(), &st), 0);
  // No such cursor was handed out, and the call has to say so.
  EXPECT_FALSE(DbcDisconnect(4000));
  DbcExit();
}

TEST(Client, PostgresChecksThePassword) {
  ASSERT_TRUE(EnsureCluster()) << "the PostgreSQL test cluster did not start";
  int result = 0;
  ASSERT_TRUE(DbcInit(nullptr, &result));
  WORD c = 0;
  // The wrong password is tried first, so the success after it also shows that a refusal leaves
  // the client usable.
  EXPECT_EQ(DbcConnect(&c, "PGDB", "fdxuser", "wrong", 0), 203);
  EXPECT_EQ(DbcConnect(&c, "PGDB", "fdxuser", "fdxsecret", 0), 0);
  char names[500];
  ASSERT_EQ(DbcDirectoryByName(("postgresql:///postgres?host=" + g_pgDir + "&user=" + g_pgSuper).c_str(),
                               names, sizeof names), 0);
  // The list is a run of zero-ended names, so this looks at the first name alone.
  EXPECT_STREQ(names, "fdxtest");
  DbcExit();
}
// The start-up question, answered through the message box's own script.
struct StartupBoxes {
  std::vector<int> answers;
  std::vector<std::string> texts;
  std::vector<UINT> styles;
};
int AnswerStartupBox(HWND, LPCSTR text, LPCSTR, UINT style, void* ctx) {
  StartupBoxes* boxes = (StartupBoxes*)ctx;
  boxes->texts.push_back(text);
  boxes->styles.push_back(style);
  // The text was just added, so this is the index of the present box and picks the answer with the
  // same place in the list.
  size_t i = boxes->texts.size() - 1;
  // More boxes than answers get Abort, which ends the start-up and keeps a repeated question from
  // going on for ever. The count checked by the case then shows the surplus.
  return i < boxes->answers.size() ? boxes->answers[i] : IDABORT;
}

TEST(Client, StartupAsksAbortRetryIgnore) {
  TstBegin();
  // Sends the start-up's question to the real message box, where the script can answer it. The
  // former procedure is put back at the end, as it is shared by the whole process.
  MsgBoxProc prevBox = MsgSetBoxProc(MessageBox);
  std::string saved = getenv("XDG_DATA_HOME");
  setenv("XDG_DATA_HOME", "/dev/null/nowhere", 1);   // the data directory cannot be made
  struct Case { const char* name; std::vector<int> answers; BOOL result; };
  // Retry meets the same unusable directory, so the question comes a second time and Ignore ends
  // it with TRUE. Abort ends it at the first box with FALSE.
  const Case kCases[] = {{"retry then ignore", {IDRETRY, IDIGNORE}, TRUE},
                         {"abort", {IDABORT}, FALSE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartupBoxes boxes;
    boxes.answers = c.answers;
    TstSetMessageBoxScript(AnswerStartupBox, &boxes);
    EXPECT_EQ(SqlStartup(), c.result);
    ASSERT_EQ(boxes.texts.size(), c.answers.size());
    for (size_t i = 0; i < boxes.texts.size(); i++) {
      EXPECT_EQ(boxes.texts[i], "DBMS not available: (211) Cannot open the database file.");
      // The mask takes away the icon and default-button bits, so just the button set is compared.
      EXPECT_EQ(boxes.styles[i] & MB_TYPEMASK, (UINT)MB_ABORTRETRYIGNORE);
    }
  }
  // Put back before the last part, which needs a start-up that succeeds, and for any test that
  // runs after this one.
  setenv("XDG_DATA_HOME", saved.c_str(), 1);
  StartupBoxes none;
  TstSetMessageBoxScript(AnswerStartupBox, &none);
  EXPECT_TRUE(SqlStartup());                           // no question when the client starts
  EXPECT_TRUE(none.texts.empty());
  SqlShutdown();
  MsgSetBoxProc(prevBox);
  TstEnd();
}

}  // namespace
