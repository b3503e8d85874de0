// The IDE's command line: switch groups parsed left to right (a quoted group is unquoted in
// place), the initial application opened from a file or fetched from a database table, and the
// batch jobs that write an editable, run-only or executable file and end. Every output goes to
// a temporary file first and replaces its name only when complete, so that a job never cuts the
// file it still reads from and a failed job leaves nothing behind.
#include "apps/fdxide/cmdline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "appfile/runonly.h"
#include "compiler/driver.h"
#include "editor/edc.h"
#include "editor/incdb.h"
#include "editor/oed.h"
#include "outline/doc.h"
#include "platform/win/kernel/kernel.h"

void MaiShowLogo(int show);

namespace {

MaiSwitches g_switches;
int g_batchOutcome = -1;
IncDbCopy g_dbCopy;     // the fetched copy of a database application
std::string g_named;    // the application's name as the command line gave it

constexpr size_t kGroupMax = 255;   // a switch group keeps this much (the -v texts of Edit Item)

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDelimiter(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
LPSTR SkipBlanks(LPSTR p) {
  while (*p && IsBlank(*p)) p++;
  return p;
}

// One switch group (the text after its '-').
void ApplyGroup(const std::string& group) {
  for (size_t i = 0; i < group.size(); i++) {
    char c = group[i] >= 'A' && group[i] <= 'Z' ? (char)(group[i] | 0x20) : group[i];
    switch (c) {
      case '@': {
        DWORD v = 0;
        while (i + 1 < group.size() && group[i + 1] >= '0' && group[i + 1] <= '9')
          v = v * 10 + (DWORD)(group[++i] - '0');
        g_switches.baseOffset = v;
        break;
      }
      case 'n':
        g_switches.number = atol(group.c_str() + i + 1);
        return;
      case 'v':
        lstrcpyn(g_switches.value, group.c_str() + i + 1, sizeof g_switches.value);
        return;
      case 'a': g_switches.autoConvert = TRUE; break;
      case 'b': g_switches.buildExe = TRUE; break;
      case 'c': g_switches.saveEditable = TRUE; break;
      case 'd': g_switches.database = TRUE; break;
      case 'i': g_switches.libraryEditor = TRUE; break;
      case 'm': g_switches.compileRunOnly = TRUE; break;
      case 'r': g_switches.run = TRUE; break;
      case 't': g_switches.unattended = TRUE; break;
      case 'w': g_switches.templates = TRUE; break;
      case 'x': g_switches.exitWindows = TRUE; break;
      case 'z': g_switches.designRunOnly = TRUE; break;
      default: break;   // other letters are ignored
    }
  }
}

// Compiles the current application and writes it through writer onto name; on success the
// application's own file is closed. FALSE leaves no file at name.
bool CompileAndWrite(LPCSTR name, bool compile, const std::function<BOOL(HFILE)>& writer) {
  if (!name[0] || !DocCurRecord()) return false;
  if (compile && !CmpCompileApplication(nullptr)) return false;
  if (!AppFileWriteSafely(name, writer)) return false;
  if (BYTE* rec = DocCurRecord()) DocCloseFile(rec + drFile);
  return true;
}

}  // namespace

const MaiSwitches& MaiSwitchState() { return g_switches; }

void MaiClearSwitches() {
  g_switches = MaiSwitches{};
  g_named.clear();
  g_batchOutcome = -1;
  AppFileSetBaseOffset(0);
  AppFileSetAllowRunOnly(FALSE);
}

LPSTR MaiUnquoteToken(LPSTR p) {
  char quote = *p;
  LPSTR in = p + 1, out = p;
  while (*in && *in != quote) {
    if (*in == '\\' && in[1]) {
      in++;
      *out++ = *in == 'n' ? '\n' : *in == 'r' ? '\r' : *in;
      in++;
    } else {
      *out++ = *in++;
    }
  }
  LPSTR after = *in ? in + 1 : in;
  *out = 0;
  return SkipBlanks(after);
}

void MaiParseCommandLine(LPSTR* cmdLine, BOOL* runRequested) {
  if (!cmdLine || !*cmdLine || !**cmdLine) return;
  g_switches.unattended = g_switches.libraryEditor = g_switches.database = FALSE;
  g_switches.saveEditable = g_switches.compileRunOnly = g_switches.exitWindows = FALSE;
  g_switches.designRunOnly = g_switches.run = FALSE;
  LPSTR p = SkipBlanks(*cmdLine);
  for (;;) {
    std::string group;
    LPSTR after;
    if ((*p == '"' || *p == '\'') && p[1] == '-') {
      after = MaiUnquoteToken(p);
      group.assign(p, strnlen(p, kGroupMax));
    } else {
      size_t n = 0;
      while (p[n] && !IsDelimiter(p[n])) n++;
      group.assign(p, n < kGroupMax ? n : kGroupMax);
      after = p + n;
    }
    if (group.empty() || group[0] != '-') break;
    ApplyGroup(group.substr(1));
    p = SkipBlanks(after);
  }
  *cmdLine = p;
  if (runRequested) *runRequested = g_switches.run;
  // The file layer reads these while files are opened.
  AppFileSetBaseOffset((LONG)g_switches.baseOffset);
  if (g_switches.autoConvert || g_switches.unattended) AutoConvertSet(TRUE);
  AppFileSetAllowRunOnly(g_switches.designRunOnly);
}

BOOL MaiNextSlashField(LPSTR dest, LPCSTR* cursor) { return IncNextSlashField(dest, cursor); }

void MaiOutputName(LPCSTR name, LPCSTR extension, char* out, int size) {
  std::string s = name ? name : "";
  if (s.empty()) {   // no file: nothing to name the output after
    if (size > 0) out[0] = 0;
    return;
  }
  size_t slash = s.find_last_of("/\\:");
  size_t file = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.find('.', file);
  if (dot != std::string::npos) s.resize(dot);
  s += extension;
  lstrcpyn(out, s.c_str(), size);
}

BOOL MaiOpenInitialFile(LPSTR cmdLine, int) {
  MaiShowLogo(0);
  LPSTR p = SkipBlanks(cmdLine ? cmdLine : (LPSTR) "");
  LPSTR name = p, rest;
  if (*p == '"' || *p == '\'') {
    // A host path with blanks comes quoted.
    rest = MaiUnquoteToken(p);
  } else {
    while (*p && !IsBlank(*p)) p++;
    rest = *p ? p + 1 : p;
    *p = 0;
  }
  rest = SkipBlanks(rest);
  g_named = name;
  DocConvertScope(TRUE);
  BOOL opened = name[0] && OedFileOpen(name, 0, 0) == 1;
  if (!opened) opened = OedOpenNewApp(0);
  DocConvertScope(FALSE);
  if (!opened) return FALSE;
  if (!g_switches.buildExe) return TRUE;

  // -b: the executable named after the file name, or by the file's own name.
  char exe[OFS_MAXPATHNAME];
  if (*rest) {
    LPSTR end = rest;
    while (*end && !IsDelimiter(*end)) end++;
    *end = 0;
    lstrcpyn(exe, rest, sizeof exe);
  } else {
    MaiOutputName(name, ".EXE", exe, sizeof exe);
  }
  g_batchOutcome = CompileAndWrite(exe, true, [](HFILE f) -> BOOL {
                     // The executable is a program: it may be started by everyone who may read it.
                     mode_t mask = umask(0);
                     umask(mask);
                     fchmod(f, 0777 & ~mask);
                     return AppFileWriteRunOnly(f, FALSE, TRUE, nullptr);
                   }) ? 1 : 0;
  return FALSE;
}

// The source is kept whole (in memory only) so that Save stores the row back; the title shows it
// masked.
BOOL MaiOpenDatabaseApp(LPCSTR cmdLine, int) {
  if (!IncFetchDbApplication(cmdLine ? cmdLine : "", &g_dbCopy)) return FALSE;
  EdcSetDatabaseSource(g_dbCopy.source.c_str());
  return OedFileOpen(g_dbCopy.file.c_str(), 0, 0) == 1;
}

void MaiRemoveDatabaseCopy() { IncRemoveDbCopy(&g_dbCopy); }

int MaiRunBatchJob() {
  char name[OFS_MAXPATHNAME];
  bool ok = false;
  if (g_switches.saveEditable) {
    MaiOutputName(g_named.c_str(), ".APP", name, sizeof name);
    ok = CompileAndWrite(name, false, AppFileSave);
  } else if (g_switches.compileRunOnly) {
    MaiOutputName(g_named.c_str(), ".RUN", name, sizeof name);
    ok = CompileAndWrite(name, true, [](HFILE f) { return AppFileWriteRunOnly(f, TRUE, FALSE, nullptr); });
  } else {
    return 0;
  }
  g_batchOutcome = ok ? 1 : 0;
  return g_batchOutcome;
}

int MaiBatchOutcome() { return g_batchOutcome; }
