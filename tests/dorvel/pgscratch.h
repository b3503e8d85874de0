// The throw-away PostgreSQL cluster as the run-time suites use it: a test environment with a
// scratch win.ini whose [Databases] section names PGDB on the cluster once it runs, and the rows
// of a query read back with libpq.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/dorvel/pgcluster.h"

struct PgScratchEnvironment : ::testing::Environment {
  PgCluster cluster;
  const char* pattern;   // mkdtemp pattern of the scratch directory
  std::string tmp;
  PgScratchEnvironment(const char* state, const char* script, const char* tmpPattern)
      : cluster(state, script), pattern(tmpPattern) {}
  // The cluster (started when none runs) and the scratch win.ini; FALSE without a server.
  bool Ensure() {
    if (!cluster.tried) {
      cluster.Ensure();
      std::string t = pattern;
      tmp = mkdtemp(&t[0]) ? t : "";
      std::ofstream ini(tmp + "/win.ini");
      ini << "[Databases]\n";
      if (!cluster.dir.empty()) ini << "PGDB=postgresql:///fdxtest?host=" << cluster.dir << "&port=5432\n";
    }
    return !cluster.dir.empty();
  }
  void TearDown() override {
    cluster.StopIfStarted();
    if (!tmp.empty()) {
      EXPECT_EQ(system(("rm -rf '" + tmp + "'").c_str()), 0);
    }
  }
  // The rows of a query on fdxtest as fdxuser ("|" between columns, "NULL" for a null); one row
  // with the server's message when it fails.
  std::vector<std::string> Query(const char* sql) const {
    std::vector<std::string> rows;
    std::string info = "host=" + cluster.dir + " port=5432 dbname=fdxtest user=fdxuser password=fdxsecret";
    PGconn* c = PQconnectdb(info.c_str());
    PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql) : nullptr;
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r); i++) {
        std::string row;
        for (int j = 0; j < PQnfields(r); j++)
          row += std::string(j ? "|" : "") + (PQgetisnull(r, i, j) ? "NULL" : PQgetvalue(r, i, j));
        rows.push_back(row);
      }
    } else {
      rows.push_back(std::string("(") + PQerrorMessage(c) + ")");
    }
    if (r) PQclear(r);
    PQfinish(c);
    return rows;
  }
};
