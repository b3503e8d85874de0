// Database names: a name maps to a back end through the [Databases] section of WIN.INI
// ("NAME=sqlite:PATH" or "NAME=postgresql://..."); an unmapped name is the SQLite file NAME.db
// in the data directory ($XDG_DATA_HOME/formidex, by default ~/.local/share/formidex). Also
// lists the SQLite databases of the data directory. Called by client.cpp.
#include "platform/dorvel/internal.h"

#include "platform/win/kernel/kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

static std::string Mapping(const std::string& name) {
  char buf[1024];
  buf[0] = 0;
  GetProfileString("Databases", name.c_str(), "", buf, (int)sizeof buf);
  return buf;
}

std::string DorDataDirectory() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/formidex";
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/formidex";
}

BOOL DorEnsureDataDirectory() {
  std::string path = DorDataDirectory();
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool StartsWithNoCase(const std::string& s, const char* prefix) {
  return strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

BOOL DorResolve(const std::string& database, DorTarget* t, DorError* e) {
  std::string map = Mapping(database);
  while (!map.empty() && (map.back() == ' ' || map.back() == '\r')) map.pop_back();
  if (StartsWithNoCase(map, "postgresql://") || StartsWithNoCase(map, "postgres://")) {
    t->backend = dorBackPostgres;
    t->location = map;
    return TRUE;
  }
  if (StartsWithNoCase(map, "sqlite:")) {
    std::string path = map.substr(7);
    if (path.rfind("~/", 0) == 0) {
      const char* home = getenv("HOME");
      path = std::string(home ? home : "") + path.substr(1);
    }
    if (path.empty()) {
      DorFail(e, dorErrBadName);
      return FALSE;
    }
    t->backend = dorBackSqlite;
    t->location = path;
    return TRUE;
  }
  if (!map.empty() || !DorIsNameOk(database)) {   // a mapping we cannot read, or an unsafe name
    DorFail(e, dorErrBadName);
    return FALSE;
  }
  std::string dir = DorDataDirectory();
  if (!DorEnsureDataDirectory()) {
    DorFail(e, dorErrOpenFile);
    return FALSE;
  }
  std::string path = dir + "/" + database + ".db";
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {            // names from applications: any case matches
    if (DIR* d = opendir(dir.c_str())) {
      std::string want = database + ".db";
      while (dirent* ent = readdir(d))
        if (strcasecmp(ent->d_name, want.c_str()) == 0) {
          path = dir + "/" + ent->d_name;
          break;
        }
      closedir(d);
    }
  }
  t->backend = dorBackSqlite;
  t->location = path;
  return TRUE;
}

BOOL DorListDataDirectory(std::vector<std::string>* names) {
  names->clear();
  DIR* d = opendir(DorDataDirectory().c_str());
  if (!d) return TRUE;
  while (dirent* ent = readdir(d)) {
    std::string n = ent->d_name;
    if (n.size() > 3 && strcasecmp(n.c_str() + n.size() - 3, ".db") == 0 && n[0] != '.')
      names->push_back(n.substr(0, n.size() - 3));
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return TRUE;
}
