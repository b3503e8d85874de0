// fdxexec40: the run-time engine program.
//   fdxexec40 [-@OFFSET] FILE [ARGUMENTS...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "platform/display/display.h"

int main(int argc, char** argv) {
  // -@OFFSET: the application starts at that byte of FILE (an executable's launcher gives it).
  long base = 0;
  int first = 1;
  if (argc > 1 && !strncmp(argv[1], "-@", 2)) {
    char* end = nullptr;
    unsigned long v = strtoul(argv[1] + 2, &end, 10);
    if (*end || v > 0x7FFFFFFFul) {
      fprintf(stderr, "fdxexec40: %s is no offset\n", argv[1]);
      return 2;
    }
    base = (long)v;
    first = 2;
  }
  if (argc <= first || !strcmp(argv[first], "--help")) {
    fputs("usage: fdxexec40 [-@OFFSET] FILE [ARGUMENTS...]\n"
          "Runs the Formidex application FILE (a compiled, run-only or text outline, or an\n"
          "executable built from one) without the IDE; -@OFFSET names where the application\n"
          "starts inside FILE. The ARGUMENTS are the application's. The exit status is 0 at the\n"
          "end of the run, 1 after a run-time error and 2 when FILE could not be run.\n",
          argc <= first ? stderr : stdout);
    return argc <= first ? 2 : 0;
  }
  DisplayOpen();
  int status = Exec40Run(argv[first], std::vector<std::string>(argv + first + 1, argv + argc), base);
  DisplayClose();
  return status;
}
