// fdxide: the IDE program. Opens the display, runs WinMain with the command line, and for
// unattended runs writes a screenshot after a while and closes the frame.
//   fdxide [--screenshot FILE] [--exit-after MS] [switches] [FILE]   (--help for more)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/display/display.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

const char* g_shot;
int g_shotStatus;

// The --exit-after timer: the picture is taken as the screen is, then the frame is closed, which
// ends the program as a user's close does.
void ExitAfterTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (g_shot) {
    MaiUpdateAllWindows();
    if (SaveScreenPNG(g_shot)) {
      printf("Screenshot: %s\n", g_shot);
      fflush(stdout);
    } else {
      fprintf(stderr, "fdxide: cannot write the screenshot %s\n", g_shot);
      g_shotStatus = 1;
    }
    g_shot = nullptr;
  }
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}

std::string Quote(const char* a) {
  std::string s = a;
  if (s.find_first_of(" \t\"") == std::string::npos && !s.empty()) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

const char kUsage[] =
    "usage: fdxide [--screenshot FILE] [--exit-after MS] [-SWITCHES] [FILE]\n"
    "Starts the Formidex IDE: its frame with the menu bar and the MDI client.\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE before the IDE closes\n"
    "  --exit-after MS    close the IDE after MS milliseconds (2000 with --screenshot on the\n"
    "                     headless screen)\n"
    "  --help             show this text\n"
    "  -SWITCHES          the IDE's own switch letters; the batch jobs they name are not\n"
    "                     built yet\n"
    "FORMIDEX_DISPLAY=headless|sdl2 chooses the screen, FORMIDEX_SCREEN=WxH its size.\n";

int Usage(bool asked) {
  fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Whether a switch group holds -d (the rest of the command line names a database application).
// The letters after 'n' or 'v' are that switch's value, not switches.
bool NamesDatabase(const char* group) {
  for (const char* p = group + 1; *p; p++) {
    char c = (char)(*p | 0x20);
    if (c == 'd') return true;
    if (c == 'n' || c == 'v') return false;
  }
  return false;
}

// The application named on the command line. Opening applications is not built yet: a file
// that exists is said to be left unopened, one that does not is an error. Answers FALSE when
// the program must end.
bool CheckFileArgument(const char* name) {
  if (access(name, F_OK) != 0) {
    fprintf(stderr, "fdxide: %s: no such file.\n", name);
    return false;
  }
  fprintf(stderr, "fdxide: opening applications is not built yet; %s is not opened.\n", name);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long exitAfter = -1;
  std::string cmdLine;
  const char* file = nullptr;
  bool database = false;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (!strcmp(a, "--help")) return Usage(true);
    if (!strcmp(a, "--screenshot") || !strcmp(a, "--exit-after")) {
      if (i + 1 >= argc) {
        fprintf(stderr, "fdxide: %s needs a value.\n", a);
        return Usage(false);
      }
      if (!strcmp(a, "--screenshot")) g_shot = argv[++i];
      else exitAfter = atol(argv[++i]);
      continue;
    }
    if (!strncmp(a, "--", 2)) {
      fprintf(stderr, "fdxide: unknown option %s.\n", a);
      return Usage(false);
    }
    // The IDE's own switches (one '-' and letters) and the application go to WinMain.
    if (a[0] == '-' && !file) database = database || NamesDatabase(a);
    else if (!file) file = a;
    if (!cmdLine.empty()) cmdLine += ' ';
    cmdLine += Quote(a);
  }
  if (file && !database && !CheckFileArgument(file)) return 1;
  const char* backEnd = DisplayOpen();
  if (!backEnd) return 1;
  if (!strcmp(backEnd, "headless")) {
    KrnUseVirtualClock(TRUE);
    if (exitAfter < 0 && g_shot) exitAfter = 2000;
    if (exitAfter < 0)
      fprintf(stderr,
              "fdxide: no display: the IDE runs on the headless screen, where it waits for input "
              "that never comes; end it with Ctrl+C, or give --exit-after MS.\n");
  }
  CtlRegisterClasses(KrnProgramInstance());
  MsgSetBoxProc(MessageBox);
  if (exitAfter >= 0)
    SetTimer(0, 0, (UINT)(exitAfter > 0xFFFF ? 0xFFFF : exitAfter), ExitAfterTimer);
  int rc = WinMain(KrnProgramInstance(), 0, cmdLine.data(), SW_SHOWNORMAL);
  DisplayClose();
  (void)rc;   // WinMain's 1 tells a batch job's success; an interactive run ends with 0
  return g_shotStatus;
}
