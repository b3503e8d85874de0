// The throw-away PostgreSQL cluster of the database suites (pg_cluster.sh): found where CTest's
// fixture started it, or started (and later stopped) by the suite itself when run by hand.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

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
