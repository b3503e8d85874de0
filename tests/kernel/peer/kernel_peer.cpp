// The kernel tests' second process: reads and writes profile strings, exits with a given
// status, creates a file, or ends through FatalAppExit, as its command line says.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/kernel/kernel.h"

int main(int argc, char** argv) {
  if (argc >= 5 && !strcmp(argv[1], "write"))
    return WriteProfileString(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc >= 5 && !strcmp(argv[1], "read")) {
    char value[256];
    GetProfileString(argv[2], argv[3], "(missing)", value, sizeof value);
    FILE* f = fopen(argv[4], "wb");
    if (!f)
      return 1;
    fputs(value, f);
    return fclose(f) == 0 ? 0 : 1;
  }
  if (argc >= 3 && !strcmp(argv[1], "exit"))
    return atoi(argv[2]);
  if (argc >= 3 && !strcmp(argv[1], "touch")) {
    FILE* f = fopen(argv[2], "wb");
    if (!f)
      return 1;
    for (int i = 3; i < argc; i++)
      fprintf(f, "[%s]", argv[i]);
    return fclose(f) == 0 ? 0 : 1;
  }
  if (argc >= 2 && !strcmp(argv[1], "fatal"))
    FatalAppExit(0, "peer gave up");
  return 2;
}
