// DOS directories over host folders: reading a folder as DOS entries with attributes, DOS
// pattern matching, the drives of the [Drives] section, the DOS form of host paths, full DOS
// paths and the current directory in DOS form. Owns no state: the current directory is the
// process's. The list box (LB_DIR), DlgDirList and the file dialogs call it.
#include <climits>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/kernel/krnint.h"

namespace {

// Translates between host folders and DOS paths, patterns and drive letters. Folders are compared
// in canonical form, so symbolic links do not hide a match. Drive questions end in
// KrnDosDriveFolder, which asks the profile on each call. A DOS folder reaches the host through
// KrnDosDirToHost: KrnDosFullPath completes it from the current directory, KrnMapDosPath finds the
// host name, and the result must be an existing folder. KrnSetDosCurrentDir changes the directory
// of the whole process, which later relative paths start from.
bool IsDirectory(const std::string& p) {
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The canonical form of an existing path; the path as given when it does not exist.
std::string Canonical(const std::string& p) {
  char buf[PATH_MAX];
  if (!p.empty() && realpath(p.c_str(), buf)) return buf;
  return p;
}

// Matches the whole name, ignoring case. '?' needs a character to stand for, so "A?" does not
// match "A".
bool MatchOne(const char* pat, const char* s) {
  for (; *pat; pat++, s++) {
    if (*pat == '*') {
      for (const char* t = s;; t++) {
        // Tries each remaining tail, the empty one included, before giving up; that is how a
        // trailing '*' matches at the end of the name.
        if (MatchOne(pat + 1, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s) return false;
    if (*pat != '?' && AnsiUpperChar(*pat) != AnsiUpperChar(*s)) return false;
  }
  return *s == 0;
}

char DriveOf(const std::string& dos) {
  return dos.size() >= 2 && dos[1] == ':' ? (char)KrnUpper((BYTE)dos[0]) : 0;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

BOOL KrnMatchDosPattern(LPCSTR lpPatterns, LPCSTR lpName) {
  if (!lpPatterns || !lpName) return FALSE;
  std::string pats = lpPatterns, name = lpName;
  bool noDot = name.find('.') == std::string::npos;
  size_t a = 0;
  // The test is <= so that the last pattern is handled; a then becomes size + 1 and ends the loop.
  // Blank patterns are skipped, so an empty list matches nothing.
  while (a <= pats.size()) {
    size_t b = pats.find(';', a);
    if (b == std::string::npos) b = pats.size();
    std::string p = pats.substr(a, b - a);
    while (!p.empty() && p[0] == ' ') p.erase(0, 1);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) {
      // "*.*" is a special case because MatchOne would demand a dot, and names such as "README"
      // have none.
      if (p == "*.*" || MatchOne(p.c_str(), lpName)) return TRUE;
      // "NAME.*" and "NAME." take a name without an extension too.
      size_t stem = p.size() > 2 && p.compare(p.size() - 2, 2, ".*") == 0 ? p.size() - 2
                    : p.size() > 1 && p.back() == '.'                     ? p.size() - 1
                                                                          : 0;
      if (stem && noDot && MatchOne(p.substr(0, stem).c_str(), lpName)) return TRUE;
    }
    a = b + 1;
  }
  return FALSE;
}

BOOL KrnReadDosDir(const std::string& hostDir, std::vector<KRNDIRENTRY>* pEntries) {
  if (!pEntries) return FALSE;
  pEntries->clear();
  std::string dir = Canonical(hostDir);
  DIR* dp = opendir(dir.c_str());
  if (!dp) return FALSE;
  std::string sep = dir.empty() || dir.back() == '/' ? "" : "/";
  while (struct dirent* e = readdir(dp)) {
    std::string n = e->d_name;
    if (n == "." || (n == ".." && dir == "/")) continue;
    std::string ansi = KrnUtf8ToAnsi(n.c_str());
    // Skips names that Windows-1252 cannot hold: the listed name could not be turned back into the
    // host name.
    if (KrnAnsiToUtf8(ansi.c_str()) != n) continue;
    struct stat st;
    // stat follows symbolic links, so a link to a folder is listed as a directory and a dangling
    // link is left out.
    if (stat((dir + sep + n).c_str(), &st) != 0) continue;
    BYTE attr = S_ISDIR(st.st_mode) ? KRN_ATTR_DIRECTORY : KRN_ATTR_ARCHIVE;
    // Read-only means that nobody has a write bit: 0444 counts, 0644 does not.
    if ((st.st_mode & 0222) == 0) attr |= KRN_ATTR_READONLY;
    if (n[0] == '.' && n != "..") attr |= KRN_ATTR_HIDDEN;
    pEntries->push_back({ansi, attr});
  }
  closedir(dp);
  // Puts ".." first and the rest in lstrcmpi order; names that compare equal keep the order in
  // which they were read.
  std::stable_sort(pEntries->begin(), pEntries->end(),
                   [](const KRNDIRENTRY& x, const KRNDIRENTRY& y) {
                     if ((x.name == "..") != (y.name == "..")) return x.name == "..";
                     return lstrcmpi(x.name.c_str(), y.name.c_str()) < 0;
                   });
  return TRUE;
}

// Returns an empty string for a non-letter, an unmapped drive or a mapping whose folder does not
// exist; callers take that as "no such drive".
std::string KrnDosDriveFolder(char cDrive) {
  if (!IsLetter(cDrive)) return std::string();
  char key[2] = {(char)KrnUpper((BYTE)cDrive), 0};
  char mapped[PATH_MAX];
  if (!GetProfileString("Drives", key, "", mapped, sizeof mapped) || !mapped[0])
    return std::string();
  std::string folder = Canonical(mapped);
  return IsDirectory(folder) ? folder : std::string();
}

std::string KrnDosDrives() {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; c++)
    if (!KrnDosDriveFolder(c).empty()) letters += c;
  return letters;
}

// The drive with the longest matching folder wins. With C on / and D on /srv/data,
// /srv/data/in/a.txt becomes D:\IN\A.TXT.
std::string KrnHostToDosPath(const std::string& hostPath) {
  std::string host = Canonical(hostPath);
  char best = 0;
  size_t bestLen = 0;
  std::string drives = KrnDosDrives();
  for (char c : drives) {
    std::string f = KrnDosDriveFolder(c);
    // The slash test keeps /srv/data2 from counting as inside /srv/data.
    bool under = host == f || f == "/" ||
                 (host.size() > f.size() && host.compare(0, f.size(), f) == 0 &&
                  host[f.size()] == '/');
    if (under && (!best || f.size() > bestLen)) {
      best = c;
      // The root counts as length 0 so that its slash stays in the rest and becomes the leading
      // backslash.
      bestLen = f == "/" ? 0 : f.size();
    }
  }
  std::string rest = host.substr(std::min(bestLen, host.size()));
  std::string dos = best ? std::string(1, best) + ":" : std::string();
  std::string ansi = KrnUtf8ToAnsi(rest.c_str());
  for (char& ch : ansi)
    if (ch == '/') ch = '\\';
  while (ansi.size() > 1 && ansi.back() == '\\') ansi.pop_back();
  // The drive's own folder leaves nothing after the cut and becomes "D:\".
  if (ansi.empty() || ansi[0] != '\\') ansi.insert(0, "\\");
  dos += ansi;
  // Upper case loses the host's spelling; KrnMapDosPath recovers it by matching without regard to
  // case.
  AnsiUpper(dos.data());
  return dos;
}

BOOL KrnIsDosRoot(const std::string& hostDir) {
  std::string dir = Canonical(hostDir);
  if (dir == "/") return TRUE;
  for (char c : KrnDosDrives())
    if (KrnDosDriveFolder(c) == dir) return TRUE;
  return FALSE;
}

std::string KrnGetDosCurrentDir() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return std::string();
  return KrnHostToDosPath(cwd);
}

// Works on the text alone and does not check that the path exists. With C:\WORK\A current,
// "..\B.TXT" gives C:\WORK\B.TXT. An invalid or unmapped drive gives an empty string.
std::string KrnDosFullPath(LPCSTR lpDosPath) {
  std::string p = lpDosPath ? lpDosPath : "";
  char drive = 0;
  if (p.size() >= 2 && p[1] == ':') {
    if (!IsLetter(p[0])) return std::string();
    drive = (char)KrnUpper((BYTE)p[0]);
    if (KrnDosDriveFolder(drive).empty()) return std::string();
    p = p.substr(2);
  }
  for (char& c : p)
    if (c == '/') c = '\\';
  // There is one current directory, not one per drive, so "D:X" starts at the root of D unless the
  // current directory is on D.
  std::string base;
  std::string cwd = KrnGetDosCurrentDir();
  if (!p.empty() && p[0] == '\\')
    base = drive ? std::string(1, drive) + ":\\" : "\\";
  else if (drive && DriveOf(cwd) != drive)
    base = std::string(1, drive) + ":\\";
  else
    base = cwd.empty() ? "\\" : cwd;
  // The root stays; components are stacked, "." dropped and ".." never climbs above the root.
  std::string root = DriveOf(base) ? base.substr(0, 3) : "\\";
  std::vector<std::string> parts;
  // Doubled backslashes from this join do no harm, since the loop drops empty components.
  std::string all = base.substr(std::min(root.size(), base.size())) + "\\" + p;
  size_t a = 0;
  while (a <= all.size()) {
    size_t b = all.find('\\', a);
    if (b == std::string::npos) b = all.size();
    std::string c = all.substr(a, b - a);
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.push_back(c);
    }
    a = b + 1;
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); i++) out += (i ? "\\" : "") + parts[i];
  return out;
}

BOOL KrnSetDosCurrentDir(LPCSTR lpDosPath) {
  std::string host = KrnDosDirToHost(lpDosPath ? lpDosPath : "");
  return !host.empty() && chdir(host.c_str()) == 0;
}

// Cuts after the last separator or colon, which stays with the folder: "D:*.TXT" gives "D:" and
// "*.TXT". Without a pattern, "*.*" is used. Either output may be null.
void KrnSplitDosSpec(LPCSTR lpSpec, std::string* pDir, std::string* pPattern) {
  std::string s = lpSpec ? lpSpec : "";
  size_t cut = s.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
  std::string pat = cut == std::string::npos ? s : s.substr(cut + 1);
  if (pat.empty()) pat = "*.*";
  if (pDir) *pDir = dir;
  if (pPattern) *pPattern = pat;
}

std::string KrnDosDirToHost(const std::string& dosDir) {
  if (dosDir.empty()) {
    // The current folder as the host has it, not through its upper-case DOS form.
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? Canonical(cwd) : std::string();
  }
  std::string full = KrnDosFullPath(dosDir.c_str());
  if (full.empty()) return std::string();
  // The full path may be in upper case; the mapping finds the folder under its real spelling.
  std::string host = Canonical(KrnMapDosPath(full.c_str()));
  return IsDirectory(host) ? host : std::string();
}
