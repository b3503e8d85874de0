// DOS-style files over host files: the DOS-name mapping, OpenFile with its OFSTRUCT, the _l*
// and _h* calls, and temporary file names. File handles are host descriptors (close-on-exec);
// share modes are flock locks, so they hold between processes too. The application file
// layer, the profile code and every file the system opens use this.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/kernel/krnint.h"

namespace {

bool HasHighBytes(const std::string& s) {
  for (char c : s)
    if ((BYTE)c >= 0x80)
      return true;
  return false;
}

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Resolves each component of path that does not exist as given by a case-insensitive match in
// its folder. Components after the first one that has no match stay as given.
std::string ResolveNoCase(const std::string& path) {
  std::string cur = path.size() && path[0] == '/' ? "/" : "";
  size_t i = cur.size();
  bool matching = true;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos)
      j = path.size();
    std::string comp = path.substr(i, j - i);
    i = j + 1;
    if (comp.empty())
      continue;
    std::string sep = (cur.empty() || cur.back() == '/') ? "" : "/";
    std::string next = cur + sep + comp;
    if (matching && !Exists(next) && comp != "." && comp != "..") {
      std::string folded = KrnUtf8ToAnsi(comp.c_str());
      DIR* d = opendir(cur.empty() ? "." : cur.c_str());
      bool found = false;
      if (d) {
        while (struct dirent* e = readdir(d)) {
          if (KrnEqualNoCase(KrnUtf8ToAnsi(e->d_name), folded)) {
            next = cur + sep + e->d_name;
            found = true;
            break;
          }
        }
        closedir(d);
      }
      if (!found)
        matching = false;
    }
    cur = next;
  }
  return cur;
}

WORD DosError(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos && slash > 0 && !Exists(path.substr(0, slash)))
        return DOSERR_PATH_NOT_FOUND;
      return DOSERR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return DOSERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return DOSERR_TOO_MANY_FILES;
    case EEXIST:
      return DOSERR_FILE_EXISTS;
    case EWOULDBLOCK:
      return DOSERR_SHARING_VIOLATION;
    default:
      return DOSERR_ACCESS_DENIED;
  }
}

std::string Absolute(const std::string& p) {
  if (!p.empty() && p[0] == '/')
    return p;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd))
    return p;
  std::string rel = p.compare(0, 2, "./") == 0 ? p.substr(2) : p;
  return std::string(cwd) + (cwd[1] ? "/" : "") + rel;
}

// Opens a host path: access 0 read, 1 write, 2 read-write; the share bits of the OF_ flags.
int OpenHost(const std::string& path, UINT access, UINT share, int createFlags, mode_t mode,
             WORD* pErr) {
  // The file is cut only once the share lock is held: a refused create must not empty a file
  // that another opener holds.
  bool fTruncate = (createFlags & O_TRUNC) != 0;
  int flags = O_CLOEXEC | (createFlags & ~O_TRUNC);
  flags |= access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
  int fd = open(path.c_str(), flags, mode);
  if (fd < 0) {
    *pErr = DosError(errno, path);
    return HFILE_ERROR;
  }
  if (fd < 3) {
    // The standard streams were closed: keep file handles clear of 0, which callers take for
    // "no file", and of the streams' numbers.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (high < 0) {
      *pErr = DOSERR_TOO_MANY_FILES;
      return HFILE_ERROR;
    }
    fd = high;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    *pErr = DOSERR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  // Exclusive (and deny-read) opens take the lock alone; every other open shares it, so an
  // exclusive open fails while the file is open elsewhere and the other way round.
  bool fExclusive = share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ;
  if (flock(fd, (fExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    close(fd);
    *pErr = DOSERR_SHARING_VIOLATION;
    return HFILE_ERROR;
  }
  if (fTruncate && ftruncate(fd, 0) != 0) {
    *pErr = DosError(errno, path);
    close(fd);
    return HFILE_ERROR;
  }
  *pErr = 0;
  return fd;
}

// DOS date and time of a file's modification, for OF_VERIFY.
void DosStamp(int fd, BYTE out[4]) {
  struct stat st;
  memset(out, 0, 4);
  if (fstat(fd, &st) != 0)
    return;
  struct tm tm;
  time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  WORD time = (WORD)((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  WORD date = (WORD)(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  SetWord(out, 0, date);
  SetWord(out, 2, time);
}

}  // namespace

std::string KrnMapDosPath(LPCSTR dosName) {
  if (!dosName || !*dosName)
    return std::string();
  std::string s = dosName;
  std::string prefix;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    char key[2] = {(char)KrnUpper((BYTE)s[0]), 0};
    char mapped[PATH_MAX];
    GetProfileString("Drives", key, "", mapped, sizeof mapped);
    s = s.substr(2);
    prefix = mapped;
    if (!prefix.empty() && prefix.back() != '/' && !s.empty() && s[0] != '\\' && s[0] != '/')
      prefix += '/';
    if (!prefix.empty() && prefix.back() == '/' && !s.empty() && (s[0] == '\\' || s[0] == '/'))
      prefix.pop_back();
  }
  for (char& c : s)
    if (c == '\\')
      c = '/';
  std::string raw = prefix + s;
  if (Exists(raw))
    return raw;
  std::string host = HasHighBytes(s) ? prefix + KrnAnsiToUtf8(s.c_str()) : raw;
  if (Exists(host))
    return host;
  return ResolveNoCase(host);
}

BOOL KrnMapDosPath(LPCSTR dosName, char* hostOut, size_t cbOut) {
  std::string host = KrnMapDosPath(dosName);
  if (host.empty() || !hostOut || cbOut <= host.size())
    return FALSE;
  memcpy(hostOut, host.c_str(), host.size() + 1);
  return TRUE;
}

HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpOf, UINT fuMode) {
  if (!lpOf)
    return HFILE_ERROR;
  // szPathName keeps the name as the system's text (Windows-1252); the host path comes back
  // from it through the mapping.
  std::string path;
  if (fuMode & OF_REOPEN) {
    std::string stored(lpOf->szPathName, strnlen(lpOf->szPathName, OFS_MAXPATHNAME));
    path = Exists(stored) || !HasHighBytes(stored) ? stored : KrnAnsiToUtf8(stored.c_str());
  } else {
    path = Absolute(KrnMapDosPath(lpFileName));
  }
  std::string stored = KrnHostToAnsiPath(path);
  BYTE stamp[4];
  memcpy(stamp, lpOf->reserved, 4);
  memset(lpOf, 0, sizeof *lpOf);
  lpOf->cBytes = sizeof(OFSTRUCT);
  lpOf->fFixedDisk = 1;
  if (path.empty()) {
    lpOf->nErrCode = DOSERR_FILE_NOT_FOUND;
    return HFILE_ERROR;
  }
  if (stored.size() >= OFS_MAXPATHNAME) {
    lpOf->nErrCode = DOSERR_PATH_NOT_FOUND;   // does not fit the structure: OF_REOPEN could not work
    return HFILE_ERROR;
  }
  memcpy(lpOf->szPathName, stored.c_str(), stored.size() + 1);
  if (fuMode & OF_PARSE)
    return 0;
  if (fuMode & OF_DELETE) {
    if (unlink(path.c_str()) != 0) {
      lpOf->nErrCode = DosError(errno, path);
      return HFILE_ERROR;
    }
    return 1;
  }
  UINT access = fuMode & 3;
  UINT share = fuMode & 0x70;
  WORD err = 0;
  int fd;
  if (fuMode & OF_CREATE)
    fd = OpenHost(path, access == OF_WRITE ? OF_WRITE : OF_READWRITE, share, O_CREAT | O_TRUNC,
                  0666, &err);
  else
    fd = OpenHost(path, (fuMode & OF_EXIST) ? OF_READ : access, share, 0, 0, &err);
  if (fd == HFILE_ERROR) {
    lpOf->nErrCode = err;
    return HFILE_ERROR;
  }
  DosStamp(fd, lpOf->reserved);
  if ((fuMode & OF_VERIFY) && (fuMode & OF_REOPEN) && memcmp(stamp, lpOf->reserved, 4) != 0) {
    close(fd);
    lpOf->nErrCode = DOSERR_FILE_NOT_FOUND;
    return HFILE_ERROR;
  }
  if (fuMode & OF_EXIST)
    close(fd);
  return fd;
}

HFILE _lopen(LPCSTR lpPathName, int iReadWrite) {
  std::string path = KrnMapDosPath(lpPathName);
  if (path.empty())
    return HFILE_ERROR;
  WORD err = 0;
  return OpenHost(path, (UINT)iReadWrite & 3, (UINT)iReadWrite & 0x70, 0, 0, &err);
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute) {
  std::string path = KrnMapDosPath(lpPathName);
  if (path.empty())
    return HFILE_ERROR;
  WORD err = 0;
  mode_t mode = (iAttribute & ATTR_READONLY) ? 0444 : 0666;
  return OpenHost(path, OF_READWRITE, OF_SHARE_COMPAT, O_CREAT | O_TRUNC, mode, &err);
}

LONG _hread(HFILE hf, void* lpBuffer, LONG cb) {
  if (hf < 0 || cb < 0 || (!lpBuffer && cb))
    return HFILE_ERROR;
  LONG done = 0;
  while (done < cb) {
    ssize_t n = read(hf, (BYTE*)lpBuffer + done, (size_t)(cb - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return HFILE_ERROR;
    if (n == 0)
      break;
    done += (LONG)n;
  }
  return done;
}

LONG _hwrite(HFILE hf, const void* lpBuffer, LONG cb) {
  if (hf < 0 || cb < 0 || (!lpBuffer && cb))
    return HFILE_ERROR;
  if (cb == 0) {
    // As DOS does, a write of no bytes cuts the file at the current position.
    off_t pos = lseek(hf, 0, SEEK_CUR);
    return (pos >= 0 && ftruncate(hf, pos) == 0) ? 0 : HFILE_ERROR;
  }
  LONG done = 0;
  while (done < cb) {
    ssize_t n = write(hf, (const BYTE*)lpBuffer + done, (size_t)(cb - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return done ? done : HFILE_ERROR;
    done += (LONG)n;
  }
  return done;
}

UINT _lread(HFILE hf, void* lpBuffer, UINT cb) {
  if (cb > 0xFFFF)
    cb = 0xFFFF;
  return (UINT)_hread(hf, lpBuffer, (LONG)cb);
}

UINT _lwrite(HFILE hf, const void* lpBuffer, UINT cb) {
  if (cb > 0xFFFF)
    cb = 0xFFFF;
  return (UINT)_hwrite(hf, lpBuffer, (LONG)cb);
}

LONG _llseek(HFILE hf, LONG lOffset, int iOrigin) {
  if (hf < 0 || iOrigin < 0 || iOrigin > 2)
    return HFILE_ERROR;
  int whence = iOrigin == SEEK_BEGIN ? SEEK_SET : iOrigin == SEEK_CURRENT ? SEEK_CUR : SEEK_END;
  off_t pos = lseek(hf, lOffset, whence);
  if (pos < 0 || pos > 0x7FFFFFFF)
    return HFILE_ERROR;
  return (LONG)pos;
}

HFILE _lclose(HFILE hf) {
  if (hf < 0)
    return HFILE_ERROR;
  return close(hf) == 0 ? 0 : HFILE_ERROR;
}

UINT GetTempFileName(BYTE cDriveLetter, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFile) {
  if (!lpTempFile)
    return 0;
  std::string dir = KrnEnvOr("TMPDIR", "/tmp");
  if (cDriveLetter & TF_FORCEDRIVE) {
    char key[2] = {(char)KrnUpper(cDriveLetter & 0x7F), 0};
    char mapped[PATH_MAX];
    char cwd[PATH_MAX];
    if (key[0] >= 'A' && key[0] <= 'Z' && GetProfileString("Drives", key, "", mapped, sizeof mapped))
      dir = mapped;
    else if (getcwd(cwd, sizeof cwd))
      dir = cwd;
  }
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : "";
  for (char& c : prefix)
    if (c == '/' || c == '\\')
      c = '_';
  auto nameFor = [&](UINT u) {
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", u & 0xFFFF);
    return dir + "/~" + prefix + hex + ".TMP";
  };
  const size_t kMax = 144;
  if (nameFor(0).size() >= kMax)
    return 0;
  if (uUnique) {
    std::string name = KrnHostToAnsiPath(nameFor(uUnique));
    memcpy(lpTempFile, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFF;
  }
  UINT start = ((UINT)getpid() * 2654435761u ^ GetTickCount()) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; i++) {
    UINT u = (start + i) & 0xFFFF;
    if (!u)
      continue;
    std::string name = nameFor(u);
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      name = KrnHostToAnsiPath(name);
      memcpy(lpTempFile, name.c_str(), name.size() + 1);
      return u;
    }
    if (errno != EEXIST)
      return 0;
  }
  return 0;
}
