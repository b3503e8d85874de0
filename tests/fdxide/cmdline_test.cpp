// The command line: the switch groups (plain, quoted, -@ digits, -n and -v values), which
// switches a new command line clears, the database source's fields, the names of batch
// outputs, and the batch jobs -c, -m and -b run through WinMain on a text outline.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "appfile/appfile.h"
#include "apps/fdxide/cmdline.h"
#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "platform/win/kernel/resource.h"
#include "shell/msgbox.h"
#include "tests/fdxide/idetest.h"
#include "tests/filetext.h"

namespace {

struct Want {
  DWORD offset = 0;
  const char* letters = "";   // the switches set, as their letters
  LONG number = 0;
  const char* value = "";
};

std::string SetLetters(const MaiSwitches& s) {
  std::string l;
  const std::pair<BOOL, char> flags[] = {
      {s.autoConvert, 'a'}, {s.buildExe, 'b'}, {s.saveEditable, 'c'}, {s.database, 'd'},
      {s.libraryEditor, 'i'}, {s.compileRunOnly, 'm'}, {s.run, 'r'}, {s.unattended, 't'},
      {s.templates, 'w'}, {s.exitWindows, 'x'}, {s.designRunOnly, 'z'}};
  for (auto& f : flags)
    if (f.first) l += f.second;
  return l;
}

class CmdLineTest : public IdeFixture {};

TEST_F(CmdLineTest, SwitchGroups) {
  std::string long199(199, 'w');
  std::string quoted199 = "\"-v" + long199 + "\" f";
  struct Case {
    const char* name;
    std::string line;
    Want want;
    const char* rest;
  } cases[] = {
      {"grouped letters in any case", "-Cm app.apt", {0, "cm"}, "app.apt"},
      {"offset then letters", "-@4096rZ exe", {4096, "rz"}, "exe"},
      {"offset without digits", "-@ f", {0, ""}, "f"},
      {"quoted value, then more groups", "\"-vMy Window\" -i -n2 lib.apl", {0, "i", 2, "My Window"}, "lib.apl"},
      {"escapes in a quoted group", "'-v\\'q\\' \\\\ a\\nb' f", {0, "", 0, "'q' \\ a\nb"}, "f"},
      {"n and v end their group", "-in7x -vtxy", {0, "i", 7, "txy"}, ""},
      {"blanks and tabs between", "  \t-b\t app.app  out.exe", {0, "b"}, "app.app  out.exe"},
      {"database source", "-dx tbl/name/db", {0, "dx"}, "tbl/name/db"},
      {"other letters ignored", "-qk? f", {0, ""}, "f"},
      {"switches after the file are the file's", "app.apt -c", {0, ""}, "app.apt -c"},
      {"a quoted file is no group", "\"my app.apt\"", {0, ""}, "\"my app.apt\""},
      {"the texts Edit Item writes", quoted199, {0, "", 0, long199.c_str()}, "f"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaiClearSwitches();
    std::string text = c.line;
    LPSTR p = text.data();
    BOOL run = FALSE;
    MaiParseCommandLine(&p, &run);
    const MaiSwitches& s = MaiSwitchState();
    EXPECT_EQ(s.baseOffset, c.want.offset);
    EXPECT_EQ(SetLetters(s), c.want.letters);
    EXPECT_EQ(s.number, c.want.number);
    EXPECT_STREQ(s.value, c.want.value);
    EXPECT_STREQ(p, c.rest);
    EXPECT_EQ(run, s.run);
  }
}

// A new command line clears -t -i -d -c -m -x -z and -r but keeps the others; an empty one
// changes nothing. -@ and -z reach the file layer.
TEST_F(CmdLineTest, WhatANewCommandLineClears) {
  std::string first = "-@512abcdimrtwxz f";
  LPSTR p = first.data();
  MaiParseCommandLine(&p, nullptr);
  EXPECT_EQ(SetLetters(MaiSwitchState()), "abcdimrtwxz");
  EXPECT_EQ(AppFileBaseOffset(), 512);
  std::string empty;
  p = empty.data();
  MaiParseCommandLine(&p, nullptr);
  EXPECT_EQ(SetLetters(MaiSwitchState()), "abcdimrtwxz");
  std::string second = "g";
  p = second.data();
  MaiParseCommandLine(&p, nullptr);
  EXPECT_EQ(SetLetters(MaiSwitchState()), "abw");
  EXPECT_EQ(MaiSwitchState().baseOffset, 512u);
  MaiClearSwitches();
}

TEST_F(CmdLineTest, UnquoteWithoutClosingQuote) {
  char text[] = "\"-vend\\";
  EXPECT_EQ(*MaiUnquoteToken(text), 0);
  EXPECT_STREQ(text, "-vend\\");
}

TEST_F(CmdLineTest, SlashFields) {
  std::string long50(50, 'p');
  std::string source = "tbl/app/db/" + long50 + "/";
  LPCSTR cursor = source.c_str();
  char f[40];
  const struct {
    const char* text;
    BOOL more;
  } want[] = {{"tbl", TRUE}, {"app", TRUE}, {"db", TRUE}, {"ppppppppppppppppppppppppppppppppppppppp", TRUE}, {"", FALSE}};
  for (auto& w : want) {
    memset(f, 'X', sizeof f);
    EXPECT_EQ(MaiNextSlashField(f, &cursor), w.more);
    EXPECT_STREQ(f, w.text);
  }
  EXPECT_EQ(*cursor, 0);
}

TEST_F(CmdLineTest, OutputNames) {
  const struct {
    const char* name;
    const char* ext;
    const char* out;
  } cases[] = {
      {"app1.apt", ".APP", "app1.APP"},
      {"dir.v2/app1.apt", ".RUN", "dir.v2/app1.RUN"},
      {"c:\\old.dir\\app", ".EXE", "c:\\old.dir\\app.EXE"},
      {"app.tar.apt", ".EXE", "app.EXE"},
      {"", ".EXE", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char out[144];
    MaiOutputName(c.name, c.ext, out, sizeof out);
    EXPECT_STREQ(out, c.out);
  }
}

// ---- batch jobs ---------------------------------------------------------------------------------

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

class BatchTest : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    g_boxes.clear();
    previous_ = MsgSetBoxProc(RecordBox);
    char d[] = "/tmp/fdxbatch_XXXXXX";
    ASSERT_TRUE(mkdtemp(d));
    dir = d;
    std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/compute.apt");
    std::ofstream(dir + "/app1.apt", std::ios::binary) << text;
    size_t at = text.find("\t\t\t\tSet nSum = 0\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "\t\t\t\tSet nSum = = 0\n");
    std::ofstream(dir + "/broken.apt", std::ios::binary) << text;
  }
  void TearDown() override {
    MsgSetBoxProc(previous_);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    MaiClearSwitches();
    IdeFixture::TearDown();
  }
  int Run(const std::string& line) {
    std::string cmd = line;
    MaiClearSwitches();
    return WinMain(KrnProgramInstance(), 0, cmd.data(), SW_SHOWNORMAL);
  }
  MsgBoxProc previous_ = nullptr;
  std::string dir;
};

TEST_F(BatchTest, EditableAndRunOnlyFiles) {
  // -c writes the editable file under the name it was opened by; of -CM only -c runs.
  EXPECT_EQ(Run("-CM " + dir + "/app1.apt"), 1);
  EXPECT_EQ(MaiBatchOutcome(), 1);
  std::string app = TstReadFile(dir + "/app1.APP");
  ASSERT_GE(app.size(), 16u);
  EXPECT_EQ(app.compare(0, 4, "MGDR"), 0);
  EXPECT_NE(app.compare(10, 4, "RUNO"), 0);
  EXPECT_FALSE(Exists(dir + "/app1.RUN"));
  // -m compiles and writes it run-only with editable windows.
  EXPECT_EQ(Run("-m " + dir + "/app1.apt"), 1);
  std::string run = TstReadFile(dir + "/app1.RUN");
  ASSERT_GE(run.size(), 16u);
  EXPECT_EQ(run.compare(10, 4, "RUNO"), 0);
  EXPECT_EQ(GetWord((const BYTE*)run.data(), ahFlags), AHF_COMPILED | AHF_AUTO_WINDOWS);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

// -c of the binary file the application was opened from replaces it only once the new file is
// whole: the file is read while it is written.
TEST_F(BatchTest, EditableOverItsOwnFile) {
  ASSERT_EQ(Run("-c " + dir + "/app1.apt"), 1);
  std::string first = TstReadFile(dir + "/app1.APP");
  ASSERT_EQ(Run("-c " + dir + "/app1.APP"), 1);
  std::string second = TstReadFile(dir + "/app1.APP");
  EXPECT_EQ(second.compare(0, 4, "MGDR"), 0);
  ASSERT_EQ(Run("-m " + dir + "/app1.APP"), 1);
  EXPECT_EQ(TstReadFile(dir + "/app1.RUN").compare(10, 4, "RUNO"), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(BatchTest, ExecutableNames) {
  DWORD stubSize = 0;
  ASSERT_TRUE(RcGetResourceBytes(0, MAKEINTRESOURCE(273), MAKEINTRESOURCE(273), &stubSize));
  const struct {
    const char* args;
    const char* written;
  } cases[] = {{"/app1.apt", "/app1.EXE"}, {"/app1.apt DIR/out.exe", "/out.exe"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = c.args;
    size_t at = args.find("DIR");
    if (at != std::string::npos) args.replace(at, 3, dir);
    EXPECT_EQ(Run("-b " + dir + args), 0);   // start-up ends after -b
    EXPECT_EQ(MaiBatchOutcome(), 1);
    std::string exe = TstReadFile(dir + c.written);
    ASSERT_GT(exe.size(), stubSize);
    EXPECT_EQ(exe.compare(0, 4, "\x7f" "ELF"), 0);
    struct stat st;
    ASSERT_EQ(stat((dir + c.written).c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  }
}

void CloseFrame(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (HWND frame = OedFrameWindow()) PostMessage(frame, WM_CLOSE, 0, 0);
  else PostQuitMessage(0);
}

// A run-only file opens for design only with -z; then -r runs it with its string constants (the
// start-up action divides by zero once its sum is right).
TEST_F(BatchTest, RunOnlyFileInTheIde) {
  std::string text = TstReadFile(dir + "/app1.apt");
  size_t at = text.find("\t\t\t\tReturn 0\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "\t\t\t\tIf nSum = 5050 AND nFact = 3628800\n\t\t\t\t\tSet nSum = 1 / 0\n");
  std::ofstream(dir + "/app1.apt", std::ios::binary) << text;
  // The program writes it, so that the run below is this process's first start. (A second
  // start in one process after a compile does not run a current outline: state that one start
  // leaves behind, which no program meets, since it starts once.)
  std::string job = "FORMIDEX_DISPLAY=headless " FDX_BINARY_DIR "/apps/fdxide/fdxide -m '" + dir + "/app1.apt'";
  ASSERT_EQ(system(job.c_str()), 0);
  SetTimer(0, 0, 500, CloseFrame);
  Run(dir + "/app1.RUN");
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_EQ(g_boxes[0], "Runtime outline file not readable in Design time.");
  g_boxes.clear();
  SetTimer(0, 0, 500, CloseFrame);
  Run("-zr " + dir + "/app1.RUN");
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_EQ(g_boxes[0], "Division by zero -- Halt application?");
}

// The windows of a run-only file (whose items keep no source text) are made as from the source.
bool g_customerShown;
void CloseCustomer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  HWND customer = TstFindWindow(nullptr, "Customer");
  g_customerShown = customer != 0;
  if (customer) DestroyWindow(customer);
  SetTimer(0, 0, 100, CloseFrame);
}

TEST_F(BatchTest, RunOnlyWindowsInTheIde) {
  std::ofstream(dir + "/forms.apt", std::ios::binary) << TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/forms.apt");
  std::string job = "FORMIDEX_DISPLAY=headless " FDX_BINARY_DIR "/apps/fdxide/fdxide -m '" + dir + "/forms.apt'";
  ASSERT_EQ(system(job.c_str()), 0);
  g_customerShown = false;
  SetTimer(0, 0, 500, CloseCustomer);
  Run("-zr " + dir + "/forms.RUN");
  EXPECT_TRUE(g_customerShown);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

// A compile that fails leaves no output file behind.
TEST_F(BatchTest, FailedCompileLeavesNoFile) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("-m " + dir + "/broken.apt"), 0);
  EXPECT_EQ(MaiBatchOutcome(), 0);
  EXPECT_FALSE(Exists(dir + "/broken.RUN"));
  EXPECT_EQ(Run("-b " + dir + "/broken.apt"), 0);
  EXPECT_EQ(MaiBatchOutcome(), 0);
  EXPECT_FALSE(Exists(dir + "/broken.EXE"));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(g_boxes.empty());
}

}  // namespace
