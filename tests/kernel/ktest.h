// Shared fixture of the kernel tests: every test process works in a temporary folder that holds
// WIN.INI, the XDG folders and TMPDIR, so that no test touches the real home.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/kernel.h"

inline std::string& KtestRoot() {
  static std::string root;
  return root;
}

inline void KtestWrite(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

inline std::string KtestRead(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f)
    return "(absent)";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  fclose(f);
  return out;
}

class KtestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/fdx-kernel-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    KtestRoot() = tmpl;
    for (const char* sub : {"/config", "/data", "/tmp", "/work"})
      mkdir((KtestRoot() + sub).c_str(), 0700);
    setenv("FORMIDEX_WININI", (KtestRoot() + "/win.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (KtestRoot() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (KtestRoot() + "/data").c_str(), 1);
    setenv("TMPDIR", (KtestRoot() + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    nftw(KtestRoot().c_str(),
         [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
};
