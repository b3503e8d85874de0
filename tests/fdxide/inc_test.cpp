// The editor's include search path, which the IDE hands to the file layer: a library's name is
// looked up along the IncludePath directories; a name with a directory or drive stands as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/inc.h"
#include "shell/msgbox.h"

namespace {

int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

class IncludePath : public ::testing::Test {
 protected:
  void SetUp() override {
    prevBox = MsgSetBoxProc(QuietBox);
    char tmpl[] = "/tmp/fdxincXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(mkdir((dir + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/b").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/b/lib.apl").c_str(), 0755), 0);   // a folder is no library
    std::ofstream(dir + "/a/lib.apl") << "x";
    std::ofstream(dir + "/b/other.apl") << "x";
    std::ofstream(dir + "/a/other.apl") << "x";
  }
  void TearDown() override {
    IncSetIncludePath("");
    std::string cmd = "rm -rf " + dir;
    ASSERT_EQ(system(cmd.c_str()), 0);
    MsgSetBoxProc(prevBox);
  }
  std::string dir;
  MsgBoxProc prevBox = nullptr;
};

TEST_F(IncludePath, SearchAlongThePath) {
  std::string b = dir + "/b", a = dir + "/a\\";
  ASSERT_TRUE(IncSetIncludePath((b + ";" + a).c_str()));
  struct Case {
    const char* name;
    const char* library;
    BOOL found;
    std::string result;
  };
  const Case kCases[] = {
      {"first directory that holds a file", "other.apl", TRUE, b + "\\other.apl"},
      {"a folder of that name is passed over", "lib.apl", TRUE, a + "lib.apl"},
      {"found nowhere with a path set", "none.apl", FALSE, ""},
      {"a directory part stands as it is", "sub/none.apl", TRUE, "sub/none.apl"},
      {"a drive stands as it is", "C:NONE.APL", TRUE, "C:NONE.APL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char out[300] = "";
    EXPECT_EQ(IncSearchIncludePath(out, sizeof out, c.library), c.found);
    if (c.found) {
      EXPECT_EQ(out, c.result);
    }
  }
  // No room for the answer: not found.
  char tiny[8];
  EXPECT_FALSE(IncSearchIncludePath(tiny, sizeof tiny, "other.apl"));
}

TEST_F(IncludePath, WithoutAPathTheNameStands) {
  ASSERT_TRUE(IncSetIncludePath(""));
  char out[300];
  EXPECT_TRUE(IncSearchIncludePath(out, sizeof out, "none.apl"));
  EXPECT_STREQ(out, "none.apl");
}

}  // namespace
