// Time, the task and program launch: the tick count with its switchable virtual clock, WinExec
// and launch-and-wait through posix_spawn with an argv (never a shell), version and mode flags,
// and the small task services. Owns the clock state and the list of started children that are
// reaped later. USER's timers, the run-time library's launch-and-wait and the Tools commands
// call this.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/kernel/krnint.h"

// Two services share this code's state: a tick source that switches between the monotonic clock
// and a counter moved by hand, and a launcher. A launch splits the command line where needed,
// resolves argv[0] to a host file and hands it to posix_spawn with this process's environment.
// WinExec records the child's pid and returns at once; KrnSpawnAndWait blocks and collects the
// status itself. Both first collect recorded children that have ended, so zombies last only until
// the next launch.
extern char** environ;

namespace {

std::atomic<bool> g_fVirtual{false};
std::atomic<DWORD> g_dwVirtual{0};
std::mutex g_childMutex;
std::vector<pid_t> g_children;   // started by WinExec, reaped when they end
UINT g_uErrorMode = 0;

DWORD RealTicks() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The sum is made in 64 bits and then cut to a DWORD, so the count wraps after about 49.7 days;
  // compare ticks by subtraction.
  return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

void ReapChildren() {
  std::lock_guard<std::mutex> lock(g_childMutex);
  for (size_t i = 0; i < g_children.size();) {
    int status;
    // Zero means still running. A pid means the child was just reaped, and -1 that it can't be
    // waited for; both drop the entry, and the index then stays put because the next one has moved
    // into its place.
    if (waitpid(g_children[i], &status, WNOHANG) != 0)
      g_children.erase(g_children.begin() + (long)i);
    else
      i++;
  }
}

bool IsProgram(const std::string& p) {
  struct stat st;
  // The regular-file test matters because folders also pass X_OK.
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& s) {
  return s.size() > 4 && KrnEqualNoCase(s.substr(s.size() - 4), ".exe");
}

// The host program for a name as the system gives it: "FDXEXEC40.EXE" is looked up as given,
// without ".EXE" and in lower case, first in the program's own folder, then on PATH; a name with
// a folder goes through the DOS-name mapping.
std::string FindProgram(const std::string& name) {
  if (name.empty())
    return std::string();
  std::vector<std::string> names = {name};
  std::string base = EndsWithExe(name) ? name.substr(0, name.size() - 4) : name;
  if (base != name)
    names.push_back(base);
  std::string lower = base;
  for (char& c : lower)
    c = (char)KrnLower((BYTE)c);
  if (lower != base)
    names.push_back(lower);
  if (name.find_first_of("/\\:") != std::string::npos) {
    for (const std::string& n : names) {
      std::string host = KrnMapDosPath(n.c_str());
      if (IsProgram(host))
        return host;
      size_t slash = host.rfind('/');
      if (slash != std::string::npos) {
        std::string folded = host.substr(0, slash + 1) + lower.substr(lower.find_last_of("/\\:") + 1);
        if (IsProgram(folded))
          return folded;
      }
    }
    return std::string();
  }
  // Folders form the outer loop, so any spelling in an earlier folder beats the exact spelling in
  // a later one.
  std::vector<std::string> dirs = {KrnProgramDir()};
  std::string path = KrnEnvOr("PATH", "/usr/local/bin:/usr/bin:/bin");
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find(':', i);
    if (j == std::string::npos)
      j = path.size();
    // An empty PATH entry means the current folder. The <= in the loop lets a trailing colon yield
    // one too.
    dirs.push_back(j > i ? path.substr(i, j - i) : ".");
    i = j + 1;
  }
  for (const std::string& d : dirs)
    for (const std::string& n : names)
      if (IsProgram(d + "/" + n))
        return d + "/" + n;
  return std::string();
}

// Returns an errno value, 0 on success, and doesn't rely on errno. The child sees argv[0] as the
// caller wrote it, not the resolved path.
int Spawn(const std::vector<std::string>& argv, pid_t* pPid) {
  if (argv.empty())
    return EINVAL;
  std::string prog = FindProgram(argv[0]);
  if (prog.empty())
    return ENOENT;
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return posix_spawn(pPid, prog.c_str(), nullptr, nullptr, args.data(), environ);
}

}  // namespace

DWORD GetTickCount() { return g_fVirtual ? g_dwVirtual.load() : RealTicks(); }

DWORD GetCurrentTime() { return GetTickCount(); }

void KrnUseVirtualClock(BOOL fVirtual) {
  // The counter is seeded before the flag is set, so time continues from the real count. Switching
  // on twice keeps the advanced value.
  if (fVirtual && !g_fVirtual)
    g_dwVirtual = RealTicks();
  g_fVirtual = fVirtual != FALSE;
}

BOOL KrnIsVirtualClock() { return g_fVirtual ? TRUE : FALSE; }

DWORD KrnAdvanceClock(DWORD dwMs) {
  if (!g_fVirtual)
    return RealTicks();
  return g_dwVirtual += dwMs;
}

// Quotes group blanks and are dropped, even inside a word: a "b c"d gives a and b cd. A pair of
// quotes alone gives an empty argument, \" gives a literal quote, and other backslashes stay, as
// DOS paths need.
std::vector<std::string> KrnSplitCommandLine(LPCSTR lpCmdLine) {
  std::vector<std::string> out;
  if (!lpCmdLine)
    return out;
  const char* p = lpCmdLine;
  for (;;) {
    while (*p == ' ' || *p == '\t')
      p++;
    if (!*p)
      break;
    std::string arg;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
      if (*p == '\\' && p[1] == '"') {
        arg += '"';
        p++;
      } else if (*p == '"') {
        quoted = !quoted;
      } else {
        arg += *p;
      }
    }
    out.push_back(arg);
  }
  return out;
}

UINT WinExec(LPCSTR lpCmdLine, UINT) {
  ReapChildren();
  std::vector<std::string> argv = KrnSplitCommandLine(lpCmdLine);
  if (argv.empty())
    return 0;
  pid_t pid = 0;
  int err = Spawn(argv, &pid);
  if (err == ENOENT)
    return 2;
  if (err == EACCES)
    return 5;
  if (err)
    return 11;
  std::lock_guard<std::mutex> lock(g_childMutex);
  g_children.push_back(pid);
  // Success must be at least 32, since lower values are errors. The remainder is at most 32734, so
  // the result stays within 32 to 32766.
  return 32 + (UINT)(pid % 0x7FDF);
}

// The pid is kept out of g_children; otherwise a WinExec on another thread could reap it and lose
// the exit code.
BOOL KrnSpawnAndWait(const std::vector<std::string>& argv, int* pnExitCode) {
  ReapChildren();
  pid_t pid = 0;
  if (Spawn(argv, &pid) != 0)
    return FALSE;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return FALSE;
  }
  // A child killed by a signal reports 128 plus its number, as shells do: SIGKILL (9) gives 137.
  if (pnExitCode)
    *pnExitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
  return TRUE;
}

BOOL KrnSpawnAndWait(const char* const* argv, int* pnExitCode) {
  std::vector<std::string> args;
  for (int i = 0; argv && argv[i]; i++)
    args.push_back(argv[i]);
  return KrnSpawnAndWait(args, pnExitCode);
}

// Low word: Windows 3.10, major version in the low byte. High word: DOS 6.0, major version in the
// high byte.
DWORD GetVersion() { return MAKELONG(0x0A03, 0x0600); }

DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87; }

void Yield() {}

HTASK GetCurrentTask() { return 0x0400; }

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }

void FreeProcInstance(FARPROC) {}

UINT SetHandleCount(UINT cHandles) { return std::min<UINT>(std::max<UINT>(cHandles, 20), 255); }

// Built once, on the first call, so later environment changes don't show. Each string ends in a
// zero and an extra zero closes the block.
LPSTR GetDOSEnvironment() {
  static std::vector<char> block = [] {
    std::vector<char> b;
    for (char** e = environ; e && *e; e++) {
      b.insert(b.end(), *e, *e + strlen(*e));
      b.push_back(0);
    }
    b.push_back(0);
    return b;
  }();
  return block.data();
}

UINT SetErrorMode(UINT fuErrorMode) {
  UINT prev = g_uErrorMode;
  g_uErrorMode = fuErrorMode;
  return prev;
}

int GetInstanceData(HINSTANCE, BYTE*, int) { return 0; }

LONG SetSwapAreaSize(UINT cCodeParagraphs) {
  return (LONG)MAKELONG((WORD)cCodeParagraphs, (WORD)cCodeParagraphs);
}

// A debugger is attached when the process status names a tracer.
static bool DebuggerAttached() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f)
    return false;
  char line[256];
  bool attached = false;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "TracerPid:", 10) == 0)
      attached = atoi(line + 10) != 0;
  fclose(f);
  return attached;
}

void DebugBreak() {
  // Without a tracer, SIGTRAP would by default end the process, so a message is written instead.
  if (DebuggerAttached())
    raise(SIGTRAP);
  else
    fputs("Formidex: DebugBreak with no debugger attached.\n", stderr);
}

void OutputDebugString(LPCSTR lpOutputString) {
  if (lpOutputString)
    fputs(KrnAnsiToUtf8(lpOutputString).c_str(), stderr);
}
