// fdxide: the IDE program. Opens the display, runs WinMain with the command line, and for
// unattended runs writes a screenshot after a while and closes the frame.
//   fdxide [--screenshot FILE] [--exit-after MS] [--input-log FILE] [--replay FILE] [switches]
//          [FILE]
// --input-log writes the host's input as it comes; --replay queues such a log once the frame is
// up, so that a run can be repeated on the headless screen.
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
const char* g_replay;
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

// The replay starts in the message loop, after start-up made the frame and opened the file.
void ReplayTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (g_replay && DisplayReplayInput(g_replay) < 0) {
    fprintf(stderr, "fdxide: cannot read %s\n", g_replay);
    g_shotStatus = 1;
  }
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
  const char* inputLog = nullptr;
  std::string cmdLine;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      g_shot = argv[++i];
    } else if (!strcmp(argv[i], "--exit-after") && i + 1 < argc) {
      exitAfter = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--input-log") && i + 1 < argc) {
      inputLog = argv[++i];
    } else if (!strcmp(argv[i], "--replay") && i + 1 < argc) {
      g_replay = argv[++i];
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
  if (inputLog && !DisplaySetInputLog(inputLog)) {
    fprintf(stderr, "fdxide: cannot write %s\n", inputLog);
    return 1;
  }
  CtlRegisterClasses(KrnProgramInstance());
  MsgSetBoxProc(MessageBox);
  if (exitAfter >= 0)
    SetTimer(0, 0, (UINT)(exitAfter > 0xFFFF ? 0xFFFF : exitAfter), ExitAfterTimer);
  if (g_replay) SetTimer(0, 0, 1, ReplayTimer);
  int rc = WinMain(KrnProgramInstance(), 0, cmdLine.data(), SW_SHOWNORMAL);
  DisplayClose();
  (void)rc;   // WinMain's 1 tells a batch job's success; an interactive run ends with 0
  return g_shotStatus;
}
