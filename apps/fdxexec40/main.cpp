// fdxexec40: the run-time engine program.
//   fdxexec40 [--screenshot FILE] [--exit-after MS] [--input-log FILE] [--replay FILE]
//             [-@OFFSET] FILE [ARGUMENTS...]
//   fdxexec40 [--OPTION ...] -d TABLE/NAME/DATABASE/USER[/PASSWORD] [ARGUMENTS...]
// The unattended-run options (platform/display/unattended.h) come before FILE: what follows FILE
// is the application's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "platform/display/display.h"
#include "platform/display/unattended.h"
#include "platform/win/user/user.h"

namespace {

const char kUsage[] =
    "usage: fdxexec40 [--screenshot FILE] [--exit-after MS] [--input-log FILE] [--replay FILE]\n"
    "                 [-@OFFSET] FILE [ARGUMENTS...]\n"
    "       fdxexec40 [--OPTION ...] -d SOURCE [ARGUMENTS...]\n"
    "Runs the Formidex application FILE (a compiled, run-only or text outline, or an\n"
    "executable built from one) without the IDE; -@OFFSET names where the application\n"
    "starts inside FILE. The ARGUMENTS are the application's. The exit status is 0 at the\n"
    "end of the run, 1 after a run-time error and 2 when FILE could not be run.\n"
    "  --screenshot FILE  write a PNG picture of the screen to FILE before the run is ended\n"
    "                     (status 1 when it cannot be written or the run ends first)\n"
    "  --exit-after MS    end the run after MS milliseconds (2000 with --screenshot on the\n"
    "                     headless screen)\n"
    "  --input-log FILE   write the mouse and key input to FILE as it comes\n"
    "  --replay FILE      play such an input log once the application is up\n"
    "  -d SOURCE          TABLE/NAME/DATABASE/USER[/PASSWORD]: run the application stored in\n"
    "                     the row NAME of TABLE (\"*\" for an empty part); a password not\n"
    "                     given is taken from FORMIDEX_DB_PASSWORD (a command line can be\n"
    "                     read by other users of the machine)\n"
    "FORMIDEX_DISPLAY=headless|sdl2 chooses the screen, FORMIDEX_SCREEN=WxH its size.\n";

// The usage text on standard error, and the status of a command line that cannot be run.
int Refuse() {
  fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  UnattendedRun run;
  run.program = "fdxexec40";
  // -@OFFSET: the application starts at that byte of FILE (an executable's launcher gives it).
  long base = 0;
  int first = 1;
  for (; first < argc; first++) {
    const char* a = argv[first];
    if (!strcmp(a, "--help")) return fputs(kUsage, stdout) < 0;
    int taken = UnattendedTakeOption(run, argc, argv, first);
    if (taken < 0) return Refuse();
    if (taken) continue;
    if (strncmp(a, "-@", 2)) break;
    char* end = nullptr;
    unsigned long v = strtoul(a + 2, &end, 10);
    if (*end || v > 0x7FFFFFFFul) {
      fprintf(stderr, "fdxexec40: %s is no offset\n", a);
      return 2;
    }
    base = (long)v;
  }
  bool database = first < argc && !strcmp(argv[first], "-d");
  if (database) first++;
  if (first >= argc) return Refuse();
  if (!UnattendedStart(run, DisplayOpen())) return 2;
  // Other Formidex programs of this user can hold DDE conversations with this one.
  UserDdeBridgeStart();
  std::vector<std::string> args(argv + first + 1, argv + argc);
  int status = database ? Exec40RunDatabase(argv[first], args) : Exec40Run(argv[first], args, base);
  UserDdeBridgeStop();
  DisplayClose();
  // A screenshot or replay that failed makes a clean run fail; the run's own failure stays.
  if (UnattendedFinish(run) && status == 0) status = 1;
  return status;
}
