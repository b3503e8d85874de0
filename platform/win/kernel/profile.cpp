// Profile strings: WIN.INI and private INI files. Owns the cache of INI files, each kept as its
// lines so that comments and layout survive a write. A file is read again whenever its identity,
// size or time changes (another process wrote it), and every write goes out at once through a
// temporary file renamed over the old one. The shell's settings, the drive map of the file layer
// and the database mapping of the client library read through here.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/kernel/krnint.h"

namespace {

const char kDefaultWinIni[] =
    "; Settings of the Formidex programs, read and written as WIN.INI.\n"
    "[windows]\n"
    "Beep=yes\n"
    "DoubleClickSpeed=452\n"
    "CursorBlinkRate=530\n"
    "device=PDF Printer,PDF,FILE:\n"
    "[intl]\n"
    "iCountry=1\n"
    "sCountry=United States\n"
    "sLanguage=enu\n"
    "sList=,\n"
    "iMeasure=1\n"
    "sDecimal=.\n"
    "sThousand=,\n"
    "iDigits=2\n"
    "iLzero=0\n"
    "sCurrency=$\n"
    "iCurrency=0\n"
    "iCurrDigits=2\n"
    "iNegCurr=0\n"
    "sDate=/\n"
    "sShortDate=M/d/yy\n"
    "sLongDate=dddd, MMMM dd, yyyy\n"
    "iDate=0\n"
    "sTime=:\n"
    "iTime=0\n"
    "iTLZero=0\n"
    "s1159=AM\n"
    "s2359=PM\n"
    "[Drives]\n"
    "; A line such as C=/home/user/dos maps drive C: to a host folder.\n"
    "[Databases]\n"
    "; NAME=sqlite:/path/to/file.db or NAME=postgresql://host/dbname\n";

struct IniFile {
  std::vector<std::string> lines;
  bool fLoaded = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime = {};
};

std::mutex& ProfileMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::map<std::string, IniFile>& Cache() {
  static auto* c = new std::map<std::string, IniFile>;
  return *c;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos)
    return std::string();
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[')
    return false;
  size_t close = t.find(']');
  if (close == std::string::npos)
    return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line, or false (comments, blank lines).
bool EntryOf(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[')
    return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos)
    return false;
  *key = Trim(t.substr(0, eq));
  if (value)
    *value = Trim(t.substr(eq + 1));
  return !key->empty();
}

bool SameStamp(const IniFile& f, const struct stat& st) {
  return f.dev == st.st_dev && f.ino == st.st_ino && f.size == st.st_size &&
         f.mtime.tv_sec == st.st_mtim.tv_sec && f.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void Stamp(IniFile& f, const struct stat& st) {
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.size = st.st_size;
  f.mtime = st.st_mtim;
}

// Writes the whole file through a temporary beside it that is renamed over it, so that a reader
// sees the old or the new file, never a part. With fNoReplace an existing file is kept (two
// processes creating the defaults at once must not wipe what the first one wrote since).
bool WriteAtomically(const std::string& path, const std::string& text, bool fNoReplace = false) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  KrnMakeDirs(dir);
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0)
    return false;
  struct stat st;
  fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(fd);
      unlink(name.data());
      return false;
    }
    done += (size_t)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    unlink(name.data());
    return false;
  }
  if (fNoReplace) {
    bool ok = link(name.data(), path.c_str()) == 0 || errno == EEXIST;
    unlink(name.data());
    return ok;
  }
  if (rename(name.data(), path.c_str()) != 0) {
    unlink(name.data());
    return false;
  }
  return true;
}

// The cached lines of an INI file, read again when the file changed. WIN.INI is created with
// its defaults when it does not exist.
IniFile& Load(const std::string& path, bool fWinIni) {
  IniFile& f = Cache()[path];
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (fWinIni && WriteAtomically(path, kDefaultWinIni, true) && stat(path.c_str(), &st) == 0) {
      // fall through to read what was written
    } else {
      f = IniFile();
      f.fLoaded = true;
      return f;
    }
  }
  if (f.fLoaded && SameStamp(f, st))
    return f;
  f = IniFile();
  f.fLoaded = true;
  FILE* fp = fopen(path.c_str(), "rb");
  if (!fp)
    return f;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
    text.append(buf, n);
  fclose(fp);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos)
      j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    f.lines.push_back(line);
    i = j + 1;
  }
  Stamp(f, st);
  return f;
}

bool Save(const std::string& path, IniFile& f) {
  std::string text;
  for (const std::string& line : f.lines)
    text += line + "\n";
  if (!WriteAtomically(path, text))
    return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    Stamp(f, st);
  return true;
}

// The range of lines [*pBegin, *pEnd) of a section (its header at *pBegin), or false.
bool FindSection(const IniFile& f, const std::string& section, size_t* pBegin, size_t* pEnd) {
  std::string name;
  for (size_t i = 0; i < f.lines.size(); i++) {
    if (SectionOf(f.lines[i], &name) && KrnEqualNoCase(name, section)) {
      size_t j = i + 1;
      while (j < f.lines.size() && !SectionOf(f.lines[j], &name))
        j++;
      *pBegin = i;
      *pEnd = j;
      return true;
    }
  }
  return false;
}

bool FindKey(const IniFile& f, size_t begin, size_t end, const std::string& key, size_t* pLine,
             std::string* pValue) {
  std::string k;
  for (size_t i = begin + 1; i < end; i++) {
    if (EntryOf(f.lines[i], &k, pValue) && KrnEqualNoCase(k, key)) {
      *pLine = i;
      return true;
    }
  }
  return false;
}

// Copies a list of names (each NUL-terminated, one more NUL at the end) into the caller's buffer.
int CopyList(const std::vector<std::string>& names, LPSTR out, int cb) {
  if (cb < 2) {
    if (cb == 1)
      out[0] = 0;
    return 0;
  }
  int n = 0;
  for (const std::string& s : names) {
    for (char c : s) {
      if (n >= cb - 2)
        break;
      out[n++] = c;
    }
    if (n >= cb - 2) {
      out[n] = 0;
      out[n + 1] = 0;
      return cb - 2;
    }
    out[n++] = 0;
  }
  out[n] = 0;
  return n;
}

int CopyValue(const std::string& value, LPSTR out, int cb) {
  if (cb <= 0)
    return 0;
  int n = (int)std::min(value.size(), (size_t)cb - 1);
  memcpy(out, value.data(), (size_t)n);
  out[n] = 0;
  return n;
}

int GetString(const std::string& path, bool fWinIni, LPCSTR lpAppName, LPCSTR lpKeyName,
              LPCSTR lpDefault, LPSTR lpReturned, int cb) {
  if (!lpReturned || cb <= 0)
    return 0;
  std::lock_guard<std::mutex> lock(ProfileMutex());
  IniFile& f = Load(path, fWinIni);
  std::string name;
  if (!lpAppName) {
    std::vector<std::string> names;
    for (const std::string& line : f.lines)
      if (SectionOf(line, &name))
        names.push_back(name);
    return CopyList(names, lpReturned, cb);
  }
  size_t begin = 0, end = 0;
  bool fSection = FindSection(f, Trim(lpAppName), &begin, &end);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    std::string k;
    for (size_t i = begin + 1; fSection && i < end; i++)
      if (EntryOf(f.lines[i], &k, nullptr))
        keys.push_back(k);
    return CopyList(keys, lpReturned, cb);
  }
  std::string value;
  size_t line = 0;
  if (fSection && FindKey(f, begin, end, Trim(lpKeyName), &line, &value)) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    return CopyValue(value, lpReturned, cb);
  }
  std::string def = lpDefault ? lpDefault : "";
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
    def.pop_back();
  return CopyValue(def, lpReturned, cb);
}

BOOL WriteString(const std::string& path, bool fWinIni, LPCSTR lpAppName, LPCSTR lpKeyName,
                 LPCSTR lpString) {
  if (!lpAppName)
    return FALSE;
  std::string section = Trim(lpAppName);
  if (section.empty() || section.find_first_of("]\r\n") != std::string::npos)
    return FALSE;
  std::lock_guard<std::mutex> lock(ProfileMutex());
  IniFile& f = Load(path, fWinIni);
  size_t begin = 0, end = 0;
  bool fSection = FindSection(f, section, &begin, &end);
  if (!lpKeyName) {
    if (!fSection)
      return TRUE;
    f.lines.erase(f.lines.begin() + (long)begin, f.lines.begin() + (long)end);
    return Save(path, f);
  }
  std::string key = Trim(lpKeyName);
  // A key that would read back as something else (another key, a comment, a section) is refused.
  if (key.empty() || key.find_first_of("=\r\n") != std::string::npos || key[0] == ';' ||
      key[0] == '[')
    return FALSE;
  size_t line = 0;
  bool fKey = fSection && FindKey(f, begin, end, key, &line, nullptr);
  if (!lpString) {
    if (!fKey)
      return TRUE;
    f.lines.erase(f.lines.begin() + (long)line);
    return Save(path, f);
  }
  // A value is one line: line breaks in it would split it into other keys.
  std::string value = lpString;
  for (char& c : value)
    if (c == '\r' || c == '\n')
      c = ' ';
  if (fKey) {
    std::string k;
    EntryOf(f.lines[line], &k, nullptr);
    f.lines[line] = k + "=" + value;
  } else if (fSection) {
    size_t at = end;
    while (at > begin + 1 && Trim(f.lines[at - 1]).empty())
      at--;
    f.lines.insert(f.lines.begin() + (long)at, key + "=" + value);
  } else {
    if (!f.lines.empty() && !Trim(f.lines.back()).empty())
      f.lines.push_back("");
    f.lines.push_back("[" + section + "]");
    f.lines.push_back(key + "=" + value);
  }
  return Save(path, f);
}

UINT ParseInt(const char* s) {
  while (*s == ' ' || *s == '\t')
    s++;
  bool neg = *s == '-';
  if (neg)
    s++;
  UINT v = 0;
  while (*s >= '0' && *s <= '9')
    v = v * 10 + (UINT)(*s++ - '0');
  return neg ? 0u - v : v;   // unsigned negation: "-2147483648" reads without overflow
}

// The host path of a private profile: a bare name lives in the Windows folder ("WIN.INI" is
// WIN.INI itself); other names go through the DOS-name mapping.
std::string PrivatePath(LPCSTR lpFileName, bool* pfWinIni) {
  *pfWinIni = false;
  std::string name = lpFileName ? lpFileName : "";
  if (name.empty())
    return std::string();
  if (name.find_first_of("/\\:") == std::string::npos) {
    if (KrnEqualNoCase(name, "WIN.INI")) {
      *pfWinIni = true;
      return KrnWinIniPath();
    }
    char dir[1024];
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    if (!n || n >= sizeof dir)
      return std::string();
    return KrnMapDosPath((std::string(dir) + "/" + name).c_str());
  }
  return KrnMapDosPath(lpFileName);
}

}  // namespace

std::string KrnWinIniPath() {
  std::string env = KrnEnvOr("FORMIDEX_WININI", "");
  return env.empty() ? KrnConfigDir() + "/win.ini" : env;
}

int GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturned,
                     int cbReturned) {
  return GetString(KrnWinIniPath(), true, lpAppName, lpKeyName, lpDefault, lpReturned, cbReturned);
}

BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WriteString(KrnWinIniPath(), true, lpAppName, lpKeyName, lpString);
}

UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault) {
  char buf[64];
  if (!lpAppName || !lpKeyName ||
      !GetProfileString(lpAppName, lpKeyName, "\x01", buf, sizeof buf) || buf[0] == 1)
    return (UINT)nDefault;
  return ParseInt(buf);
}

int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturned, int cbReturned, LPCSTR lpFileName) {
  bool fWinIni = false;
  std::string path = PrivatePath(lpFileName, &fWinIni);
  if (path.empty())
    return lpReturned && cbReturned > 0 ? CopyValue(lpDefault ? lpDefault : "", lpReturned, cbReturned) : 0;
  return GetString(path, fWinIni, lpAppName, lpKeyName, lpDefault, lpReturned, cbReturned);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName) {
  bool fWinIni = false;
  std::string path = PrivatePath(lpFileName, &fWinIni);
  return path.empty() ? FALSE : WriteString(path, fWinIni, lpAppName, lpKeyName, lpString);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName) {
  char buf[64];
  if (!lpAppName || !lpKeyName ||
      !GetPrivateProfileString(lpAppName, lpKeyName, "\x01", buf, sizeof buf, lpFileName) ||
      buf[0] == 1)
    return (UINT)nDefault;
  return ParseInt(buf);
}
