// The database client's fetch speed: 1,000,000 rows of four columns (integer, decimal, string,
// timestamp) through DbcFetch into select buffers (NUMBER, NUMBER, string, Date/Time), as a ratio
// to a plain loop that reads the same columns straight from the library: sqlite3_step for SQLite,
// PQexec and PQgetvalue for PostgreSQL. Both client modes are timed: forward fetch and result-set
// mode (rows kept for positioning), in rounds beside the plain loop (see Measure). Run by
// bench/dorvel/run.sh, which starts a PostgreSQL cluster and passes its socket directory and
// superuser; without them only SQLite is timed.
#include "sql/dbc.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const int kRows = 1000000;
const char kSelect[] = "SELECT a, b, c, d FROM bench_t";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Fetches every row through the client; returns the seconds taken and a checksum.
double ClientLoop(WORD cursor, bool resultSet, long* check) {
  if (resultSet) DbcResultSetOn(cursor);
  else DbcResultSetOff(cursor, "", 0);
  double t0 = Now();
  if (!DbcCompile(cursor, kSelect, 0) || !DbcExecute(cursor)) {
    fprintf(stderr, "client: error %d\n", DbcLastError(cursor, nullptr));
    return -1;
  }
  BYTE a[12], b[12], d[12];
  char c[256];
  DbcSetSelectBuffer(cursor, 1, dorTypeNumber, a, 12);
  DbcSetSelectBuffer(cursor, 2, dorTypeNumber, b, 12);
  DbcSetSelectBuffer(cursor, 3, dorTypeString, c, 255);
  DbcSetSelectBuffer(cursor, 4, dorTypeDateTime, d, 12);
  long rows = 0, sum = 0;
  int r;
  while ((r = DbcFetch(cursor)) == 0) {
    BYTE len = 0;
    DbcGetFetchedLength(cursor, 3, &len, nullptr);
    sum += a[1] + b[1] + len + d[1];
    rows++;
  }
  double t = Now() - t0;
  if (r != 1 || rows != kRows) fprintf(stderr, "client: %ld rows, end %d\n", rows, r);
  *check = sum;
  return t;
}

double SqlitePlain(const std::string& path, long* check) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  double t0 = Now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  long rows = 0, sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += sqlite3_column_int64(st, 0) & 0xFF;
    sum += (long)sqlite3_column_double(st, 1) & 0xFF;
    sum += sqlite3_column_bytes(st, 2) + (long)(sqlite3_column_text(st, 2)[0]);
    sum += sqlite3_column_bytes(st, 3) + (long)(sqlite3_column_text(st, 3)[0]);
    rows++;
  }
  sqlite3_finalize(st);
  double t = Now() - t0;
  sqlite3_close(db);
  if (rows != kRows) fprintf(stderr, "sqlite: %ld rows\n", rows);
  *check = sum;
  return t;
}

double PostgresPlain(const std::string& conninfo, long* check) {
  PGconn* pg = PQconnectdb(conninfo.c_str());
  double t0 = Now();
  PGresult* r = PQexec(pg, kSelect);
  long rows = PQntuples(r), sum = 0;
  for (long i = 0; i < rows; i++)
    for (int c = 0; c < 4; c++) sum += PQgetlength(r, (int)i, c) + PQgetvalue(r, (int)i, c)[0];
  PQclear(r);
  double t = Now() - t0;
  PQfinish(pg);
  if (rows != kRows) fprintf(stderr, "libpq: %ld rows\n", rows);
  *check = sum;
  return t;
}

// kRuns rounds, each timing the plain loop, then the forward fetch, then result-set mode, back
// to back. The machine is shared and its speed changes in steps that can last seconds, so a
// ratio of two best times may pair a fast plain run with a slow client run: the ratios reported
// are the medians of each round's own ratios, and the times the best of each loop.
const int kRuns = 7;
struct Figures {
  double plain, forward, resultSet;        // the best times
  double forwardRatio, resultSetRatio;     // the medians of the rounds' ratios
};

double Median(double* v, int n) {
  std::sort(v, v + n);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class Plain>
Figures Measure(Plain plain, WORD cursor) {
  Figures f = {1e9, 1e9, 1e9, 0, 0};
  double forwardRatios[kRuns], resultSetRatios[kRuns];
  long check = 0;
  for (int run = 0; run < kRuns; run++) {
    double p = plain(&check);
    double fw = ClientLoop(cursor, false, &check);
    double rs = ClientLoop(cursor, true, &check);
    f.plain = std::min(f.plain, p);
    f.forward = std::min(f.forward, fw);
    f.resultSet = std::min(f.resultSet, rs);
    forwardRatios[run] = fw / p;
    resultSetRatios[run] = rs / p;
  }
  f.forwardRatio = Median(forwardRatios, kRuns);
  f.resultSetRatio = Median(resultSetRatios, kRuns);
  return f;
}

void Report(const char* backend, const Figures& f) {
  printf("%-10s plain %7.3f s   DbcFetch forward %7.3f s (x %.2f)   result-set mode %7.3f s (x %.2f)\n",
         backend, f.plain, f.forward, f.forwardRatio, f.resultSet, f.resultSetRatio);
}

bool Fill(WORD cursor, const char* sql) {
  bool ok = DbcCompile(cursor, "DROP TABLE IF EXISTS bench_t", 0) && DbcExecute(cursor) &&
            DbcCompile(cursor, "CREATE TABLE bench_t (a INTEGER, b DECIMAL(12,2), c VARCHAR(40), d TIMESTAMP)", 0) &&
            DbcExecute(cursor) && DbcCompile(cursor, sql, 0) && DbcExecute(cursor) && DbcCommit(cursor);
  if (!ok) fprintf(stderr, "fill: error %d\n", DbcLastError(cursor, nullptr));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/fdx-dorvel-bench.XXXXXX";
  std::string tmp = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", tmp.c_str(), 1);
  setenv("FORMIDEX_WININI", (tmp + "/win.ini").c_str(), 1);
  std::string pgDir = argc > 2 ? argv[1] : "", pgUser = argc > 2 ? argv[2] : "";
  {
    std::ofstream ini(tmp + "/win.ini");
    ini << "[Databases]\n";
    if (!pgDir.empty()) ini << "PGBENCH=postgresql:///fdxtest?host=" << pgDir << "&port=5432\n";
  }
  int result = 0;
  if (!DbcInit(nullptr, &result)) return 1;

  WORD lite = 0;
  if (DbcConnect(&lite, "BENCH", "u", "p", 0) != 0) return 1;
  if (!Fill(lite, "INSERT INTO bench_t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                  "WHERE i < 1000000) SELECT i, i * 0.25, 'row number ' || i, "
                  "datetime(1700000000 + i * 60, 'unixepoch') FROM n"))
    return 1;
  std::string path = tmp + "/formidex/BENCH.db";
  Report("SQLite", Measure([&](long* check) { return SqlitePlain(path, check); }, lite));

  if (!pgDir.empty()) {
    WORD pg = 0;
    if (DbcConnect(&pg, "PGBENCH", pgUser.c_str(), "", 0) != 0) {
      fprintf(stderr, "cannot connect to PostgreSQL\n");
      return 1;
    }
    if (!Fill(pg, "INSERT INTO bench_t SELECT i, i * 0.25, 'row number ' || i, "
                  "timestamp '2023-11-14 22:13:20' + i * interval '1 minute' "
                  "FROM generate_series(1, 1000000) AS s(i)"))
      return 1;
    std::string conninfo = "host=" + pgDir + " port=5432 dbname=fdxtest user=" + pgUser;
    Report("PostgreSQL", Measure([&](long* check) { return PostgresPlain(conninfo, check); }, pg));
  }
  DbcExit();
  system(("rm -rf " + tmp).c_str());
  return 0;
}
