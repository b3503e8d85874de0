/* KICKOFF, the launcher stub at the front of every executable the IDE builds: it finds the
 * run-only application appended to its own file and starts the run-time engine fdxexec40 on it
 * with the application's offset (-@), the executable's path and the executable's own arguments.
 * Plain C with no project library, so that it stays small: the application must begin within
 * the bytes the stub searches. The IDE carries this program as custom resource 273. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kickfind.h"

static const char kCannotExec[] = "Unable to execute FDXEXEC40.EXE";   /* string 1000 */
static const char kCannotRun[] = "This file can't be run";            /* string 1002 */

/* The offset of the application in the file at path, 0 when it has none (kickfind.h). */
static long KickFindMagic(const char* path) {
  static unsigned char block[KICK_SEARCH_BYTES];
  ssize_t got = 0, n;
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  if (lseek(fd, KICK_SEARCH_FROM, SEEK_SET) == KICK_SEARCH_FROM) {
    while (got < KICK_SEARCH_BYTES && (n = read(fd, block + got, KICK_SEARCH_BYTES - got)) > 0)
      got += n;
  }
  close(fd);
  return KickFindInBlock(block, (size_t)got);
}

/* The caption of messages: the file-name part of the path up to its first '.'. */
static void KickCaption(const char* path, char* caption, size_t size) {
  const char* name = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  size_t n = strcspn(name, ".");
  if (n >= size) n = size - 1;
  memcpy(caption, name, n);
  caption[n] = 0;
}

static int KickMessage(const char* caption, const char* text) {
  fprintf(stderr, "%s: %s\n", caption, text);
  return 1;
}

int main(int argc, char** argv) {
  char path[4096], caption[256], offset[32];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return KickMessage(argc > 0 ? argv[0] : "kickoff", kCannotRun);
  path[n] = 0;
  KickCaption(path, caption, sizeof caption);
  long at = KickFindMagic(path);
  if (at == 0) {
    /* Only the stub on its own, with no application behind it, answers --help: an executable
     * passes every argument on to its application. */
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
      printf("usage: EXECUTABLE [ARGUMENTS...]\n"
             "The launcher stub at the front of every executable that fdxide -b builds: it starts\n"
             "fdxexec40 (found on PATH) on the application behind it, with the ARGUMENTS. On its own,\n"
             "with no application behind it, it can't be run.\n");
      return 0;
    }
    return KickMessage(caption, kCannotRun);
  }
  snprintf(offset, sizeof offset, "-@%ld", at);
  /* FDXEXEC40.EXE -@offset path arguments: the engine is looked up on the search path and takes
   * this process's place, so the executable ends with the application's exit status. */
  char** args = calloc((size_t)argc + 3, sizeof *args);
  if (!args) return KickMessage(caption, kCannotExec);
  args[0] = "fdxexec40";
  args[1] = offset;
  args[2] = path;
  for (int i = 1; i < argc; i++) args[i + 2] = argv[i];
  execvp(args[0], args);
  free(args);
  return KickMessage(caption, kCannotExec);
}
