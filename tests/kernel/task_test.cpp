// Time and programs: the virtual clock, command-line splitting, launch-and-wait with exit
// codes, WinExec without a shell, and the version words.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "ktest.h"

namespace {

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced) {
  // The clock mode is shared by the whole process, so the test insists on starting from the real
  // clock and switches back to it before it ends.
  ASSERT_FALSE(KrnIsVirtualClock());
  KrnUseVirtualClock(TRUE);
  DWORD t0 = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Real time has passed, but the virtual clock has not been advanced.
  EXPECT_EQ(GetTickCount(), t0);
  EXPECT_EQ(KrnAdvanceClock(250), t0 + 250);
  EXPECT_EQ(GetCurrentTime(), t0 + 250);
  KrnUseVirtualClock(TRUE);                 // switching on again keeps the virtual time
  EXPECT_EQ(GetTickCount(), t0 + 250);
  KrnUseVirtualClock(FALSE);
  DWORD r0 = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Unsigned subtraction stays right if the tick count wraps between the two reads. The limit of
  // 15 leaves room for a coarse clock under a sleep of 20.
  EXPECT_GE(GetTickCount() - r0, 15u);
}

TEST(Programs, CommandLineSplitting) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::string> argv;
  };
  const Case kCases[] = {
      {"plain", "prog a b", {"prog", "a", "b"}},
      {"blanks and tabs", "  prog \t a  ", {"prog", "a"}},
      {"quoted", "prog \"two words\" x", {"prog", "two words", "x"}},
      {"quote inside", "prog a\"b c\"d", {"prog", "ab cd"}},
      {"escaped quote", "prog \\\"x\\\"", {"prog", "\"x\""}},
      {"dos path keeps backslashes", "FDXEXEC40.EXE -@123 C:\\APP\\A.EXE",
       {"FDXEXEC40.EXE", "-@123", "C:\\APP\\A.EXE"}},
      {"shell characters are plain text", "prog ;rm -rf $HOME|x", {"prog", ";rm", "-rf", "$HOME|x"}},
      {"empty quotes", "prog \"\"", {"prog", ""}},
      {"nothing", "   ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KrnSplitCommandLine(c.line), c.argv);
  }
}

TEST(Programs, SpawnAndWaitReportsExitCodes) {
  // Starts at a value the peer is not asked to return, so a code that was not filled in shows.
  int code = -1;
  ASSERT_TRUE(KrnSpawnAndWait({FDX_KERNEL_PEER, "exit", "7"}, &code));
  EXPECT_EQ(code, 7);
  // This form takes a plain argument array, which must end in a null pointer.
  const char* argv[] = {FDX_KERNEL_PEER, "fatal", nullptr};
  ASSERT_TRUE(KrnSpawnAndWait(argv, &code));
  // The peer returns 2 if FatalAppExit comes back to it, so 1 shows that the call ended the
  // process.
  EXPECT_EQ(code, 1);
  // A program that cannot be started and an empty argument list are failures of the call itself,
  // not exit codes.
  EXPECT_FALSE(KrnSpawnAndWait({"/nonexistent/program"}, &code));
  EXPECT_FALSE(KrnSpawnAndWait(std::vector<std::string>{}, &code));
}

TEST(Programs, WinExecStartsWithoutShell) {
  std::string out = KtestRoot() + "/work/winexec.out";
  // Quotes group, and shell characters reach the program as text.
  std::string line = std::string(FDX_KERNEL_PEER) + " touch " + out + " \"a b\" ;echo $HOME";
  UINT rc = WinExec(line.c_str(), 1);
  EXPECT_GE(rc, 32u);
  std::string got;
  // WinExec does not wait for the program, so the file is polled for up to 200 times 10 ms, about
  // two seconds. The loop compares the whole text because the file may be seen while still empty
  // or partly written.
  for (int i = 0; i < 200 && got != "[a b][;echo][$HOME]"; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    got = KtestRead(out);
  }
  EXPECT_EQ(got, "[a b][;echo][$HOME]");
  // Results below 32 are errors; 2 means that the file was not found.
  EXPECT_EQ(WinExec("NOSUCHPROGRAM.EXE /x", 1), 2u);
  EXPECT_EQ(WinExec("", 1), 0u);
}

TEST(Programs, ProgramNamedWithExeIsFoundWithoutIt) {
  std::string dir = KtestRoot() + "/work/bin";
  mkdir(dir.c_str(), 0700);
  // The link is in lower case without an extension while the calls ask for FDXPEER.EXE, so both
  // the case and the ".EXE" have to be bridged, first with a full path and then through PATH.
  ASSERT_EQ(symlink(FDX_KERNEL_PEER, (dir + "/fdxpeer").c_str()), 0);
  int code = -1;
  ASSERT_TRUE(KrnSpawnAndWait({dir + "/FDXPEER.EXE", "exit", "4"}, &code));
  EXPECT_EQ(code, 4);
  // Copied before PATH changes, both to build the longer value and to restore it at the end.
  std::string path = getenv("PATH");
  setenv("PATH", (dir + ":" + path).c_str(), 1);
  EXPECT_TRUE(KrnSpawnAndWait({"FDXPEER.EXE", "exit", "5"}, &code));
  EXPECT_EQ(code, 5);
  setenv("PATH", path.c_str(), 1);
}

TEST(Task, VersionAndFlags) {
  EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);    // 3.10: major in the low byte
  EXPECT_TRUE(GetWinFlags() & WF_PMODE);
  EXPECT_TRUE(GetWinFlags() & WF_ENHANCED);
  FARPROC p = KrnProc(&GetVersion);
  // No thunk is made: the procedure comes back as its own instance.
  EXPECT_EQ(MakeProcInstance(p, KrnProgramInstance()), p);
  EXPECT_NE(GetCurrentTask(), 0);
  EXPECT_EQ(SetHandleCount(1000), 255u);
  LPSTR env = GetDOSEnvironment();
  bool found = false;
  // The block is a run of NUL-ended strings closed by an empty one, so stepping past each NUL
  // stops at the empty string.
  for (LPSTR e = env; *e; e += strlen(e) + 1)
    found = found || strncmp(e, "FORMIDEX_WININI=", 16) == 0;
  EXPECT_TRUE(found);
}

}  // namespace
