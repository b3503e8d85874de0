// Host helpers of the kernel: environment lookups, the configuration and data folders, the
// program's own path, directory creation and the Win16 copy-out convention of the directory
// calls. Owns no state beyond the cached program path. The file, profile and module code use it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/kernel/krnint.h"

std::string KrnEnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string KrnHomeDir() {
  const char* home = getenv("HOME");
  if (home && *home)
    return home;
  struct passwd* pw = getpwuid(getuid());
  return (pw && pw->pw_dir) ? pw->pw_dir : "/tmp";
}

BOOL KrnMakeDirs(const std::string& path) {
  if (path.empty())
    return FALSE;
  std::string cur;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos)
      j = path.size();
    cur = path.substr(0, j);
    if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)
      return FALSE;
    i = j + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL KrnFileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

UINT KrnCopyOut(const std::string& s, LPSTR lpBuffer, UINT cb) {
  if (!lpBuffer || cb <= s.size())
    return (UINT)s.size() + 1;
  memcpy(lpBuffer, s.c_str(), s.size() + 1);
  return (UINT)s.size();
}

std::string KrnHostToAnsiPath(const std::string& host) {
  std::string ansi = KrnUtf8ToAnsi(host.c_str());
  return KrnAnsiToUtf8(ansi.c_str()) == host ? ansi : host;
}

std::string KrnProgramPath() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
  }();
  return path;
}

std::string KrnProgramDir() {
  std::string p = KrnProgramPath();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash ? slash : 1);
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
static std::string XdgDir(const char* var, const char* homeRelative) {
  const char* v = getenv(var);
  if (v && v[0] == '/')
    return v;
  return KrnHomeDir() + "/" + homeRelative;
}

std::string KrnConfigDir() {
  std::string dir = XdgDir("XDG_CONFIG_HOME", ".config") + "/formidex";
  KrnMakeDirs(dir);
  return dir;
}

std::string KrnDataDir() {
  std::string dir = XdgDir("XDG_DATA_HOME", ".local/share") + "/formidex";
  return KrnMakeDirs(dir) ? dir : std::string();
}

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT cb) {
  std::string dir = KrnConfigDir() + "/windows";
  if (!KrnMakeDirs(dir))
    return 0;
  return KrnCopyOut(KrnHostToAnsiPath(dir), lpBuffer, cb);
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT cb) {
  std::string dir = KrnConfigDir() + "/windows/system";
  if (!KrnMakeDirs(dir))
    return 0;
  return KrnCopyOut(KrnHostToAnsiPath(dir), lpBuffer, cb);
}
