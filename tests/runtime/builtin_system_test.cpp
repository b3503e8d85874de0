// The system built-ins without windows of their own, called from compiled outlines: private
// profiles (byte-exact files, read back by another process), log lines, the wait cursor, the
// yield switches, colour values, the sound answers, and the refusals of the file dialog and the
// dropped-file queries.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vantor/number.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"
#include "tests/runtime/builtin_fixture.h"

namespace {

class SystemBuiltinTest : public BuiltinDirTest {
 protected:
  // A new outline for the next run (each run is the start-up action of its own outline).
  void Fresh() {
    BuiltinDirTest::TearDown();
    BuiltinDirTest::SetUp();
  }
  bool Truth(HITEM var) { return NumIsTrue(Global(var)); }
};

}  // namespace

// Values written go into the named file exactly as sections and keys; reading gives the value
// (or the default) with its length, and numbers through the integer form.
TEST_F(SystemBuiltinTest, ProfilesWriteExactFilesAndReadBack) {
  RunIn({"b = KorSetProfileString('Server', 'Name', 'db one', '{dir}/app.ini')",
         "b = b and KorSetProfileString('Server', 'Port', '5432', '{dir}/app.ini')",
         "b = b and KorSetProfileString('Client', 'Retry', '3', '{dir}/app.ini')",
         "b = b and KorSetProfileString('Server', 'Name', 'db two', '{dir}/app.ini')",
         "n = KorGetProfileString('Server', 'Name', 'none', s, '{dir}/app.ini')",
         "m = KorGetProfileInt('Server', 'Port', 7, '{dir}/app.ini') + KorGetProfileInt('Server', 'Nope', 7, '{dir}/app.ini')"});
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Read("app.ini"), "[Server]\nName=db two\nPort=5432\n\n[Client]\nRetry=3\n");
  EXPECT_EQ(String(s), "db two");
  EXPECT_EQ(Number(n), "6");
  EXPECT_EQ(Number(m), "5439");
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];

  // Another process reads what this one wrote.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char value[64] = "";
    GetPrivateProfileString("Server", "Name", "", value, sizeof value, Path("app.ini").c_str());
    _exit(std::string(value) == "db two" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A value longer than the room of 1024 bytes comes back cut to 1023 characters; a default is
// given with its length when the key is missing.
TEST_F(SystemBuiltinTest, ProfileReadsFitTheRoom) {
  std::string value(1500, 'v');
  ASSERT_TRUE(WritePrivateProfileString("S", "K", value.c_str(), Path("big.ini").c_str()));
  RunIn({"n = KorGetProfileString('S', 'K', '', s, '{dir}/big.ini')",
         "m = KorGetProfileString('S', 'Missing', 'dflt', t, '{dir}/big.ini')"});
  EXPECT_EQ(Number(n), "1023");
  EXPECT_EQ(String(s), std::string(1023, 'v'));
  EXPECT_EQ(Number(m), "4");
  EXPECT_EQ(String(t), "dflt");
}

// Each log line carries the running statement's line; a text of 380 characters or more is
// written as OVF. 106 logs a number alone.
TEST_F(SystemBuiltinTest, LogLines) {
  std::string fits(379, 'a'), over(380, 'o');
  RunIn({"b = KorLogLine('{dir}/run.log', '" + fits + "')", "b = b and KorLogLine('{dir}/run.log', '" + over + "')"});
  EXPECT_TRUE(Truth(b));
  std::string log = Read("run.log");
  size_t cut = log.find('\n');
  ASSERT_NE(cut, std::string::npos);
  std::string first = log.substr(0, cut + 1), second = log.substr(cut + 1);
  ASSERT_GT(first.find(": "), 0u);
  EXPECT_EQ(first.substr(first.find(": ")), ": " + fits + "\n");
  EXPECT_EQ(second.substr(second.find(": ")), ": OVF\n");
  EXPECT_EQ(atoi(second.c_str()), atoi(first.c_str()) + 1) << log;

  auto logNumber = KrnProcAs<WORD(HSTRING, short)>(KorBuiltinTable()[106 - 1]);
  EXPECT_TRUE(logNumber(Make(Path("num.log").c_str()), -42));
  EXPECT_EQ(Read("num.log"), "-42");
}

// On twice and off once brings the former cursor back; off again is refused.
TEST_F(SystemBuiltinTest, WaitCursorCountsOnButOneOffRestores) {
  auto wait = KrnProcAs<WORD(WORD)>(KorBuiltinTable()[37 - 1]);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  SetCursor(arrow);
  EXPECT_TRUE(wait(TRUE));
  EXPECT_TRUE(wait(TRUE));
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
  EXPECT_TRUE(wait(FALSE));
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_FALSE(wait(FALSE));
  Run({"b = KorWaitCursor(TRUE)", "n = KorWaitCursor(FALSE)", "m = KorWaitCursor(FALSE)"});
  EXPECT_TRUE(Truth(b));
  EXPECT_TRUE(NumIsTrue(Global(n)));
  EXPECT_FALSE(NumIsTrue(Global(m)));
}

// Disabling yielding after a yield window was chosen leaves it at -1; a window that is not one
// is refused; starting messages enables yielding again.
TEST_F(SystemBuiltinTest, YieldSwitches) {
  Run({"b = KorYieldStartMessages(hWndNULL)", "b = b and KorYieldEnable(FALSE)"});
  EXPECT_TRUE(Truth(b));
  EXPECT_FALSE(RunYieldEnabled());
  EXPECT_EQ(RunYieldWindow(), -1);
  HWND filter = 0;
  EXPECT_FALSE(RunYieldFilter(&filter));

  Fresh();
  Insert(variables, ITYP_WindowVar, "w");
  Run({"w = KorNumberToWindowHandle(4321)", "b = KorYieldStartMessages(w)", "n = KorYieldQueryState()"});
  EXPECT_FALSE(Truth(b));
  Fresh();
  Run({"b = KorYieldStartMessages(hWndNULL)", "n = KorYieldQueryState()", "m = KorYieldStopMessages()"});
  EXPECT_TRUE(Truth(b));
  EXPECT_TRUE(NumIsTrue(Global(n)));
  EXPECT_EQ(RunYieldWindow(), -1);
}

TEST_F(SystemBuiltinTest, ColourValues) {
  const std::vector<Case> cases = {
      {"n = KorColorFromRGB(255, 0, 0)", "255", ""},
      {"n = KorColorFromRGB(64, 128, 255)", "16744512", ""},
      {"n = KorColorFromRGB(256 + 1, -1, 0)", "65281", ""},
      {"n = KorColorGetSysColor(19)", "0", ""},
      {"n = KorColorGetSysColor(-1)", "0", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({c.set});
    EXPECT_EQ(Number(n), c.n);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
  Fresh();
  HITEM g = Insert(variables, ITYP_NumberVar, "g");
  Run({"b = KorColorToRGB(16744512, n, g, m)", "t = ''", "b = b and KorNumberToStr(KorColorGetSysColor(5), 0, s) > 0"});
  EXPECT_TRUE(Truth(b));
  EXPECT_EQ(Number(n), "64");
  EXPECT_EQ(Number(g), "128");
  EXPECT_EQ(Number(m), "255");
  EXPECT_EQ(String(s), std::to_string(GetSysColor(5)));
}

// The missing sound driver: OpenSound says the device is not there, CloseSound TRUE, the rest 0.
TEST_F(SystemBuiltinTest, SoundAnswersTheMissingDriver) {
  const FARPROC* table = KorBuiltinTable();
  EXPECT_EQ(KrnProcAs<short()>(table[225 - 1])(), -1);
  EXPECT_EQ(KrnProcAs<short()>(table[226 - 1])(), 1);
  EXPECT_EQ(KrnProcAs<short(short, short, short, short)>(table[228 - 1])(1, 40, 4, 0), 0);
  EXPECT_EQ(KrnProcAs<short(short, LONG, short)>(table[232 - 1])(1, 440L << 16, 100), 0);
  EXPECT_EQ(KrnProcAs<LONG()>(table[238 - 1])(), 0);
}

// Refusals without a dialog or a drop: three filters (not pairs), filters that are no Strings,
// and dropped files asked for while no KOM_DropFiles action runs.
TEST_F(SystemBuiltinTest, RefusalsWithoutDialogOrDrop) {
  Insert(variables, ITYP_StringVar, "f[*]");
  Insert(variables, ITYP_NumberVar, "nums[*]");
  Run({"f[0] = 'Text'", "f[1] = '*.txt'", "f[2] = 'All'",
       "b = KorDlgOpenFile(hWndNULL, 'Open', f, 3, n, s, t)",
       "m = KorDropFilesQueryFiles(hWndNULL, f)"});
  EXPECT_FALSE(Truth(b));
  EXPECT_EQ(Number(m), "0");
  Fresh();
  Insert(variables, ITYP_NumberVar, "nums[*]");
  Run({"b = KorDlgSaveFile(hWndNULL, 'Save', nums, 2, n, s, t)", "m = 5", "m = KorDropFilesQueryPoint(hWndNULL, n, n)"});
  EXPECT_FALSE(Truth(b));
  EXPECT_EQ(Number(m), "0");
}
