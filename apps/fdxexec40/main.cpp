// fdxexec40: the run-time engine program.
//   fdxexec40 FILE [ARGUMENTS...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "platform/display/display.h"

int main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "--help")) {
    fputs("usage: fdxexec40 FILE [ARGUMENTS...]\n"
          "Runs the Formidex application FILE (a compiled or text outline) without the IDE; the\n"
          "ARGUMENTS are the application's. The exit status is 0 at the end of the run, 1 after a\n"
          "run-time error and 2 when FILE could not be run.\n",
          argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  DisplayOpen();
  int status = Exec40Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  DisplayClose();
  return status;
}
