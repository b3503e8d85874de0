// fdxide: the IDE program. Opens the display, runs WinMain with the command line, and for
// unattended runs writes a screenshot after a while and closes the frame.
//   fdxide [--screenshot FILE] [--exit-after MS] [switches] [FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  long exitAfter = -1;
  std::string cmdLine;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      g_shot = argv[++i];
    } else if (!strcmp(argv[i], "--exit-after") && i + 1 < argc) {
      exitAfter = atol(argv[++i]);
    } else {
      if (!cmdLine.empty()) cmdLine += ' ';
      cmdLine += Quote(argv[i]);
    }
  }
  const char* backEnd = DisplayOpen();
  if (!strcmp(backEnd, "headless")) {
    KrnUseVirtualClock(TRUE);
    if (exitAfter < 0 && g_shot) exitAfter = 2000;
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
