// fdxide: the IDE program. Opens the display, runs WinMain with the command line, and for
// unattended runs (platform/display/unattended.h) writes a screenshot after a while and closes
// the frame.
//   fdxide [--screenshot FILE] [--exit-after MS] [--input-log FILE] [--replay FILE] [switches]
//          [FILE]   (--help for more)
// --input-log writes the host's input as it comes; --replay queues such a log once the frame is
// up, so that a run can be repeated on the headless screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "apps/fdxide/cmdline.h"
#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/display/display.h"
#include "platform/display/unattended.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

// The --exit-after close: the frame is destroyed, which ends the program; the save query of a
// user's close is skipped, since nobody is there to answer it.
void CloseFrame() {
  if (HWND frame = OedFrameWindow()) DestroyWindow(frame);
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
    "usage: fdxide [--screenshot FILE] [--exit-after MS] [--input-log FILE] [--replay FILE]\n"
    "              [-SWITCHES] [FILE]\n"
    "Starts the Formidex IDE and opens the application FILE (a new one without FILE).\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE before the IDE closes\n"
    "  --exit-after MS    close the IDE after MS milliseconds (2000 with --screenshot on the\n"
    "                     headless screen)\n"
    "  --input-log FILE   write the mouse and key input to FILE as it comes\n"
    "  --replay FILE      play such an input log once the IDE is up\n"
    "  --help             show this text\n"
    "  -SWITCHES          the IDE's own switch letters: -b builds FILE.EXE (or the name\n"
    "                     after FILE), -c writes FILE.APP, -m compiles and writes FILE.RUN,\n"
    "                     then the IDE ends with status 0 when the file was written\n"
    "FORMIDEX_DISPLAY=headless|sdl2 chooses the screen, FORMIDEX_SCREEN=WxH its size.\n";

int Usage(bool asked) {
  fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Whether a switch group holds one of the letters (-d: the rest of the command line names a
// database application; -b, -c, -m: a batch job). The letters after 'n' or 'v' are that
// switch's value, not switches.
bool GroupHas(const char* group, const char* letters) {
  for (const char* p = group + 1; *p; p++) {
    char c = (char)(*p | 0x20);
    if (strchr(letters, c)) return true;
    if (c == 'n' || c == 'v') return false;
  }
  return false;
}

// The application named on the command line must exist; FALSE when the program must end.
bool CheckFileArgument(const char* name) {
  if (access(name, F_OK) == 0) return true;
  fprintf(stderr, "fdxide: %s: no such file.\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  UnattendedRun run;
  run.program = "fdxide";
  run.update = MaiUpdateAllWindows;
  run.close = CloseFrame;
  std::string cmdLine;
  const char* file = nullptr;
  bool database = false, batch = false;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (!strcmp(a, "--help")) return Usage(true);
    int taken = UnattendedTakeOption(run, argc, argv, i);
    if (taken < 0) return Usage(false);
    if (taken) continue;
    if (!strncmp(a, "--", 2)) {
      fprintf(stderr, "fdxide: unknown option %s.\n", a);
      return Usage(false);
    }
    // The IDE's own switches (one '-' and letters) and the application go to WinMain.
    if (a[0] == '-' && !file) {
      database = database || GroupHas(a, "d");
      batch = batch || GroupHas(a, "bcm");
    }
    else if (!file) file = a;
    if (!cmdLine.empty()) cmdLine += ' ';
    cmdLine += Quote(a);
  }
  // A batch job on a file that does not exist builds a new application; else the name is checked.
  if (file && !database && !batch && !CheckFileArgument(file)) return 1;
  const char* backEnd = DisplayOpen();
  if (!backEnd) return 1;
  if (!UnattendedStart(run, backEnd)) return 1;
  if (!strcmp(backEnd, "headless") && run.exitAfter < 0 && !batch)
    fprintf(stderr,
            "fdxide: no display: the IDE runs on the headless screen, where it waits for input "
            "that never comes; end it with Ctrl+C, or give --exit-after MS.\n");
  CtlRegisterClasses(KrnProgramInstance());
  MsgSetBoxProc(MessageBox);
  // Other Formidex programs of this user can hold DDE conversations with this one.
  UserDdeBridgeStart();
  WinMain(KrnProgramInstance(), 0, cmdLine.data(), SW_SHOWNORMAL);
  UserDdeBridgeStop();
  DisplayClose();
  // A batch job (-b, -c, -m) ends with status 0 when it wrote its file, else 1 (WinMain's own
  // answer is 1 for a written -c or -m file).
  if (MaiBatchOutcome() >= 0) return MaiBatchOutcome() == 1 ? 0 : 1;
  return UnattendedFinish(run);
}
