// fdxrc on broken sources: each error names the file and line and the reason, the exit status
// is 1, and no output is left behind. Each case is written to a fresh folder and compiled there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the fdxrc program as a separate process and judges it from outside, by exit status, stderr
// text and whether out.cpp exists. MakeFolder gives a fresh folder, WriteText puts the sources
// there, and RunFdxrc compiles one of them and returns these three facts in an RcRun. Each test
// removes its folder at the end.
struct RcRun {
  int status;
  std::string err;
  bool fOutput;
};

// mkdtemp replaces the six X characters inside tmpl and returns a pointer into it, so the name is
// copied out before tmpl goes away. An empty result means that no folder was made.
std::string MakeFolder() {
  std::string tmpl = ::testing::TempDir() + "fdxrc_XXXXXX";
  char* dir = mkdtemp(tmpl.data());
  return dir ? std::string(dir) : std::string();
}

// The temporary stream closes at the end of the statement, so the whole file is on disk before the
// compiler starts. An existing file is replaced.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The paths stand in single quotes for the shell, so spaces are fine but a path must not hold a
// single quote itself.
RcRun RunFdxrc(const std::string& dir, const std::string& source) {
  std::string cmd = std::string("'") + FDXRC_PATH + "' -o '" + dir + "/out.cpp' '" + dir + "/" + source +
                    "' 2> '" + dir + "/err.txt'";
  int rc = std::system(cmd.c_str());
  std::ifstream in(dir + "/err.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  struct stat st;
  // A compiler ended by a signal gives -1, which matches neither the 0 nor the 1 that the tests
  // expect.
  return RcRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str(), stat((dir + "/out.cpp").c_str(), &st) == 0};
}

}  // namespace

TEST(Fdxrc, SyntaxErrorsGiveFileLineAndReason) {
  struct Case {
    const char* name;
    const char* source;   // broken.rc
    const char* header;   // part.h, when the case needs one
    const char* expected; // start of the message on stderr
  };
  // 256 letters, one more than a string may have. The named string keeps the pointer from c_str()
  // valid while the table is used.
  static const std::string kLong = "STRINGTABLE\nBEGIN\n  1, \"" + std::string(256, 'a') + "\"\nEND\n";
  // For an open construct the line differs by kind: an unclosed #if or comment is reported where
  // it starts, a missing END where the source stops.
  const Case kCases[] = {
    {"unterminated string", "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n", nullptr,
     "broken.rc:3: unterminated string"},
    {"undefined id", "m MENU\nBEGIN\n  MENUITEM \"x\", IDM_NOPE\nEND\n", nullptr,
     "broken.rc:3: undefined symbol 'IDM_NOPE'"},
    {"missing END", "m MENU\nBEGIN\n  MENUITEM \"x\", 1\n", nullptr, "broken.rc:3: missing END"},
    {"empty popup", "m MENU\nBEGIN\n  POPUP \"p\"\n  BEGIN\n  END\nEND\n", nullptr, "broken.rc:5: empty POPUP"},
    {"unknown control", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", nullptr,
     "broken.rc:3: expected a control statement"},
    {"missing comma", "1 DIALOG 0, 0, 10 10\nBEGIN\nEND\n", nullptr, "broken.rc:1: expected ','"},
    {"duplicate resource", "5 RCDATA BEGIN 1 END\n\n5 RCDATA BEGIN 2 END\n", nullptr,
     "broken.rc:3: duplicate resource 5 of type 10"},
    {"duplicate string id", "STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n", nullptr,
     "broken.rc:4: duplicate string id 1"},
    {"string too long", kLong.c_str(), nullptr,
     "broken.rc:3: string longer than 255 characters"},
    {"bad ^ key", "a ACCELERATORS\nBEGIN\n  \"^1\", 1\nEND\n", nullptr,
     "broken.rc:3: ^ must be followed by a letter"},
    {"word too large", "5 RCDATA\nBEGIN\n  70000\nEND\n", nullptr, "broken.rc:3: value does not fit in a word"},
    {"missing file", "b BITMAP \"nope.bmp\"\n", nullptr, "broken.rc:1: cannot open file 'nope.bmp'"},
    {"not a bitmap", "b BITMAP part.h\n", "#define X 1\n", "broken.rc:1: not a bitmap file 'part.h'"},
    {"missing include", "\n#include \"gone.h\"\n", nullptr, "broken.rc:2: cannot open include file 'gone.h'"},
    {"error inside a header", "#include \"part.h\"\n", "#define A 1\n#if A\n#define B 2\n",
     "part.h:2: #if without #endif"},
    {"#error", "#ifndef WANTED\n#error WANTED must be defined\n#endif\n", nullptr,
     "broken.rc:2: #error WANTED must be defined"},
    {"unterminated comment", "/* one\ntwo\n", nullptr, "broken.rc:1: unterminated comment"},
    {"bad number", "\n12ab RCDATA BEGIN 1 END\n", nullptr, "broken.rc:2: bad number"},
    {"no resource type", "\nlonely\n", nullptr, "broken.rc:2: expected a resource type"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string dir = MakeFolder();
    ASSERT_FALSE(dir.empty());
    WriteText(dir + "/broken.rc", c.source);
    if (c.header) WriteText(dir + "/part.h", c.header);
    RcRun run = RunFdxrc(dir, "broken.rc");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.fOutput);
    // Messages begin with the path in the test folder, also for an error inside part.h, which is
    // found beside the source.
    std::string expected = dir + "/" + c.expected;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
    // The first line feed must be the last character. An empty stderr would pass here, as both
    // sides become npos, but fails the comparison above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line only";
    std::filesystem::remove_all(dir);
  }
}

// Both runs share one folder and one output name. The first must succeed and leave out.cpp, or its
// absence after the second run would prove nothing.
TEST(Fdxrc, FailureRemovesAnEarlierOutput) {
  std::string dir = MakeFolder();
  ASSERT_FALSE(dir.empty());
  WriteText(dir + "/good.rc", "5 RCDATA BEGIN 1 END\n");
  RcRun ok = RunFdxrc(dir, "good.rc");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(ok.fOutput);
  WriteText(dir + "/good.rc", "5 RCDATA BEGIN 1\n");
  RcRun bad = RunFdxrc(dir, "good.rc");
  EXPECT_EQ(bad.status, 1);
  EXPECT_FALSE(bad.fOutput);
  std::filesystem::remove_all(dir);
}
