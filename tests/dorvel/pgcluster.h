// The throw-away PostgreSQL cluster of the database suites (pg_cluster.sh): found where CTest's
// fixture started it, or started (and later stopped) by the suite itself when run by hand.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dorvel/dorvel.h"

struct PgCluster {
  const char* state;          // the script's state directory
  const char* script;
  std::string dir;            // socket directory of the cluster, empty when none
  std::string super;          // its superuser
  bool started = false;       // started by this process
  bool tried = false;

  PgCluster(const char* stateDir, const char* scriptPath) : state(stateDir), script(scriptPath) {}

  static std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
  }
  bool Running() {
    std::string d = ReadLine(std::string(state) + "/dir");
    if (d.empty() || access((d + "/.s.PGSQL.5432").c_str(), F_OK) != 0) return false;
    dir = d;
    super = ReadLine(std::string(state) + "/user");
    return true;
  }
  // Once per process: the running cluster, else one started now.
  bool Ensure() {
    if (!tried) {
      tried = true;
      if (!Running()) {
        started = system(("sh " + std::string(script) + " start " + state + " >&2").c_str()) == 0;
        Running();
      }
    }
    return !dir.empty();
  }
  void StopIfStarted() {
    if (started) system(("sh " + std::string(script) + " stop " + state + " >/dev/null 2>&1").c_str());
  }
};

// The scratch set-up of a database suite: a temporary directory with the data folder and a
// win.ini whose [Databases] section names one SQLite file and, once the cluster runs, PGDB on it;
// at the end the cluster is stopped (when this process started it) and the directory removed.
struct DbSuite {
  PgCluster cluster;
  std::string tmp;
  const char* pattern;      // mkdtemp pattern of the temporary directory
  const char* sqliteName;   // the database name of the SQLite file, and the file in tmp
  const char* sqliteFile;

  DbSuite(const char* stateDir, const char* scriptPath, const char* tmpPattern, const char* name, const char* file)
      : cluster(stateDir, scriptPath), pattern(tmpPattern), sqliteName(name), sqliteFile(file) {}

  void WriteWinIni() {
    std::ofstream ini(tmp + "/win.ini");
    ini << "[Databases]\n";
    ini << sqliteName << "=sqlite:" << tmp << "/" << sqliteFile << "\n";
    if (!cluster.dir.empty()) ini << "PGDB=postgresql:///fdxtest?host=" << cluster.dir << "&port=5432\n";
  }
  void SetUp() {
    std::string t = pattern;
    tmp = mkdtemp(&t[0]);
    setenv("XDG_DATA_HOME", (tmp + "/data").c_str(), 1);
    setenv("FORMIDEX_WININI", (tmp + "/win.ini").c_str(), 1);
    WriteWinIni();
    DorSetErrorFile(FDX_SOURCE_DIR "/resources/ERROR.SQL");
  }
  void TearDown() {
    cluster.StopIfStarted();
    system(("rm -rf " + tmp).c_str());
  }
  // The cluster, once per process; the win.ini names it from then on.
  bool EnsureCluster() {
    bool first = !cluster.tried;
    bool up = cluster.Ensure();
    if (first) WriteWinIni();
    return up;
  }
};
