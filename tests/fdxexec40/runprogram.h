// Runs a program as a user starts it: in a folder of its own, with a search path, on the
// headless display.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The program's exit status (-1 when it did not exit), with its standard error in *err.
inline int RunProgram(const std::string& dir, const std::string& path, const std::vector<std::string>& args,
                      const std::string& searchPath, std::string* err) {
  std::string errFile = dir + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    FILE* f = freopen(errFile.c_str(), "w", stderr);
    (void)f;
    setenv("PATH", searchPath.c_str(), 1);
    setenv("FORMIDEX_DISPLAY", "headless", 1);
    std::vector<char*> argv{(char*)path.c_str()};
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (err) {
    err->clear();
    if (FILE* f = fopen(errFile.c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) err->append(buf, n);
      fclose(f);
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
