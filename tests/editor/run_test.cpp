// The Run commands on the IDE: Compile and its check mark, User Mode and its end, commands that
// wait for the run to stop, the Compiled form of saving, and Make Runtime / Make Executable.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/run.h"
#include "editor/status.h"
#include "editor/view.h"
#include "editor/edit.h"
#include "fed/designops.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"
#include "tests/fdxexec40/runprogram.h"
#include "tests/filetext.h"

namespace {

std::vector<std::string> g_texts;
int g_answer = IDNO;   // every box's answer

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The save dialog answered by script: the file type chosen, the name typed, OK pressed; the icon
// edit filled when the dialog has one. Each run is counted; a second run in the same dialog
// (it stayed open) presses Cancel.
struct SaveScript {
  std::string name;
  int type = 1;
  std::string icon;
  int runs = 0;
  HWND last = 0;
  std::string iconShown = "";   // what the icon edit held when the dialog came up
  int checkShown = -1;          // whether the check box was checked then
};
BOOL Answer(void* ctx) {
  auto* s = (SaveScript*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, edt1)) return FALSE;
  if (dlg == s->last) {
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    s->last = 0;
    return TRUE;
  }
  s->runs++;
  s->last = dlg;
  // Without a name the one proposed is kept (choosing a type would put its pattern there).
  if (!s->name.empty()) {
    SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, s->type - 1, 0);
    SendMessage(dlg, WM_COMMAND, cmb1, MAKELONG(GetDlgItem(dlg, cmb1), CBN_SELCHANGE));
    SetDlgItemText(dlg, edt1, s->name.c_str());
  }
  s->checkShown = IsDlgButtonChecked(dlg, chx1) ? 1 : 0;
  if (GetDlgItem(dlg, 3301)) {
    char shown[256] = "";
    GetDlgItemText(dlg, 3301, shown, sizeof shown);
    s->iconShown = shown;
    SetDlgItemText(dlg, 3301, s->icon.c_str());
  }
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

class RunCommands : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    g_texts.clear();
    g_answer = IDNO;
    MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
      g_texts.push_back(text ? text : "");
      return g_answer;
    });
    char dir[] = "/tmp/fdxrun_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    folder_ = dir;
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    StartedIde::TearDown();
    std::string cmd = "rm -rf '" + folder_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // A copy of a sample in the case's folder, opened.
  std::string OpenCopy(const char* sample, const char* as) {
    std::string path = folder_ + "/" + as;
    WriteFile(path, TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/" + sample));
    EXPECT_EQ(OedFileOpen(path.c_str(), 0, 0), 1);
    TstPump();
    return path;
  }
  void Command(UINT id) { SendMessage(OedFrameWindow(), WM_COMMAND, id, 0); }
  // What the main loop does between messages: the run ends once it is asked to.
  void Loop() {
    TstPump();
    MaiEndUserModeIfDone();
    TstPump();
  }
  UINT MenuState(UINT id) {
    HMENU menu = GetMenu(OedFrameWindow());
    SendMessage(OedFrameWindow(), WM_INITMENU, menu, 0);
    return GetMenuState(menu, id, MF_BYCOMMAND);
  }
  HWND DesignWindow() {
    HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
    HWND w = form ? FedFindItemWindow(DocGetCurrent(), nullptr, form) : 0;
    return w && IsWindow(w) ? w : 0;
  }
  void Break(const char* statement, const char* with) {
    HITEM set = FindByValue(ITYP_SetStmt, statement);
    ASSERT_NE(set, 0u);
    ASSERT_TRUE(OedSetItemText(set, ITYP_OWN_VALUE, with, 1));
  }
  std::string folder_;
};

}  // namespace

TEST_F(RunCommands, CompileChecksAndUserModeRunsUntilF7Again) {
  OpenCopy("forms.apt", "forms.apt");
  ASSERT_TRUE(DesignWindow());
  EXPECT_FALSE(MenuState(IDM_COMPILE) & MF_CHECKED);
  Command(IDM_COMPILE);
  EXPECT_TRUE(OedIsCompiled());
  EXPECT_TRUE(MenuState(IDM_COMPILE) & MF_CHECKED);
  EXPECT_TRUE(DesignWindow());   // made again after the compile
  EXPECT_TRUE(g_texts.empty()) << g_texts[0];

  Command(IDM_USERMODE);
  ASSERT_TRUE(WobIsUserMode());
  EXPECT_EQ(DesignWindow(), (HWND)0);
  HWND running = TstFindWindow(nullptr, "Customer");
  ASSERT_TRUE(running);
  EXPECT_TRUE(WobIsRunMode(running));
  EXPECT_TRUE(MenuState(IDM_USERMODE) & MF_CHECKED);
  EXPECT_TRUE(MenuState(IDM_COMPILE) & MF_GRAYED);

  Command(IDM_USERMODE);
  Loop();
  EXPECT_FALSE(WobIsUserMode());
  EXPECT_FALSE(IsWindow(running) && WobIsRunMode(running));   // the handle may be a design window now
  EXPECT_TRUE(DesignWindow());
  EXPECT_FALSE(MenuState(IDM_USERMODE) & MF_CHECKED);
}

TEST_F(RunCommands, CompileErrorKeepsTheDesignWindowsAndTheCheckOff) {
  OpenCopy("forms.apt", "forms.apt");
  Break("sGreeting = 'Welcome'", "Set sGreeting = ");
  Command(IDM_COMPILE);
  EXPECT_FALSE(OedIsCompiled());
  EXPECT_FALSE(g_texts.empty());
  EXPECT_TRUE(DesignWindow());
  // User Mode compiles too, fails the same way and stays out of user mode.
  g_texts.clear();
  Command(IDM_USERMODE);
  EXPECT_FALSE(WobIsUserMode());
  EXPECT_FALSE(g_texts.empty());
  EXPECT_TRUE(DesignWindow());
}

// Save and the closing of the frame wait for the run: they stop it, then do their work.
TEST_F(RunCommands, SaveAndCloseInUserModeStopTheRunFirst) {
  std::string path = OpenCopy("forms.apt", "forms.apt");
  Break("sGreeting = 'Welcome'", "Set sGreeting = 'Saved'");
  g_answer = IDNO;   // the save query of User Mode: not now
  Command(IDM_USERMODE);
  ASSERT_TRUE(WobIsUserMode());
  Command(IDM_SAVE);
  EXPECT_TRUE(RunQuitRequested());
  EXPECT_EQ(TstReadFile(path).find("'Saved'"), std::string::npos);   // not yet
  Loop();
  EXPECT_FALSE(WobIsUserMode());
  EXPECT_NE(TstReadFile(path).find("Set sGreeting = 'Saved'"), std::string::npos);
  EXPECT_TRUE(DesignWindow());

  // SC_CLOSE in user mode is posted back and the run asked to stop.
  Command(IDM_USERMODE);
  ASSERT_TRUE(WobIsUserMode());
  EXPECT_EQ(SendMessage(OedFrameWindow(), WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(RunQuitRequested());
  EXPECT_TRUE(OedFrameWindow());
  MaiEndUserModeIfDone();
  EXPECT_FALSE(WobIsUserMode());
}

TEST_F(RunCommands, CompiledSaveCompilesFirst) {
  OpenCopy("forms.apt", "forms.apt");
  std::string target = folder_ + "/compiled.app";
  Break("sGreeting = 'Welcome'", "Set sGreeting = ");
  SaveScript script{target, 2, ""};
  TstSetModalScript(Answer, &script);
  EXPECT_FALSE(OedFileSaveAs(TRUE));
  EXPECT_EQ(script.runs, 1);
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(g_texts.empty());   // the compiler's report
  EXPECT_TRUE(DesignWindow());

  Break("sGreeting = ", "Set sGreeting = 'Fine'");
  g_texts.clear();
  script = SaveScript{target, 2, ""};
  EXPECT_TRUE(OedFileSaveAs(TRUE));
  EXPECT_TRUE(g_texts.empty()) << g_texts[0];
  EXPECT_TRUE(OedIsCompiled());
  EXPECT_TRUE(DesignWindow());
  // Read back, the outline is still compiled and current.
  ASSERT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
  EXPECT_TRUE(OedIsCompiled());
}

// The runtime-checks question: No stops before the dialog, Yes goes on to it; unattended it is
// not asked.
TEST_F(RunCommands, RuntimeChecksAreAskedAboutFirst) {
  OpenCopy("forms.apt", "forms.apt");
  HITEM settings = OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), ITYP_DesignOptions, FALSE);
  HITEM checks = OutlFindChild(settings, ITYP_DoRuntimeExtVarChecks, FALSE);
  ASSERT_NE(checks, 0u);
  ASSERT_TRUE(OedSetItemText(checks, ITYP_OWN_VALUE, "Yes", 1));
  std::string target = folder_ + "/forms.RUN";
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    g_answer = answer;
    g_texts.clear();
    SaveScript script{target, 1, ""};
    TstSetModalScript(Answer, &script);
    BOOL made = OedMakeRunOnly(FALSE);
    ASSERT_FALSE(g_texts.empty());
    EXPECT_EQ(g_texts[0].rfind("The outline's design-time setting, 'Enable Runtime Checks", 0), 0u);
    EXPECT_EQ(script.runs, answer == IDYES ? 1 : 0);
    EXPECT_EQ(made, answer == IDYES);
    EXPECT_EQ(Exists(target), answer == IDYES);
    if (answer == IDYES) {
      EXPECT_EQ(script.checkShown, 1);   // the EditWindows box starts checked
    }
  }
  // Unattended (-t) nothing is asked, and the box starts cleared.
  remove(target.c_str());
  g_texts.clear();
  EdcSetUnattended(TRUE);
  SaveScript script{target, 1, ""};
  TstSetModalScript(Answer, &script);
  EXPECT_TRUE(OedMakeRunOnly(FALSE));
  EdcSetUnattended(FALSE);
  EXPECT_TRUE(g_texts.empty()) << g_texts[0];
  EXPECT_EQ(script.checkShown, 0);
  EXPECT_TRUE(Exists(target));
}

// The icon starts as the form's "Icon File:"; OK with a name that is no icon keeps the dialog
// open with 3201.
TEST_F(RunCommands, MakeExecutableOffersTheFormsIconAndRefusesANonIcon) {
  OpenCopy("forms.apt", "forms.apt");
  std::string icon = std::string(FDX_SOURCE_DIR) + "/samples/hello.ico";
  ASSERT_TRUE(AttrSetValueText(FindByValue(ITYP_FormWindow, "frmCustomer"), ITYP_IconFile, icon.c_str(), 0, FALSE));
  std::string notIcon = folder_ + "/plain.ico", target = folder_ + "/forms.EXE";
  WriteFile(notIcon, "not an icon");
  SaveScript script{target, 1, notIcon};
  TstSetModalScript(Answer, &script);
  EXPECT_FALSE(OedMakeRunOnly(TRUE));
  EXPECT_EQ(script.runs, 1);
  EXPECT_EQ(script.iconShown, icon);
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0], "Cannot open icon file.");
  EXPECT_FALSE(Exists(target));
}

// A write that fails keeps the target as it was and brings the design windows back.
TEST_F(RunCommands, AFailedRunOnlyWriteKeepsTheTarget) {
  OpenCopy("forms.apt", "forms.apt");
  std::string badIcon = folder_ + "/bad.ico", target = folder_ + "/forms.EXE";
  WriteFile(badIcon, std::string("\0\0\1\0\1\0", 6) + "broken");
  WriteFile(target, "old");
  EXPECT_FALSE(OedWriteRunOnly(target.c_str(), TRUE, FALSE, badIcon.c_str()));
  EXPECT_EQ(TstReadFile(target), "old");
  ASSERT_FALSE(g_texts.empty());
  EXPECT_EQ(g_texts.back(), "Error creating file forms.EXE.");
  EXPECT_TRUE(DesignWindow());
  // No temporary file is left beside it.
  int entries = 0;
  if (DIR* d = opendir(folder_.c_str())) {
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 3);
}

// Make Runtime of the hello sample, run by the engine to its end; Make Executable, started from
// a folder of its own with the engine on the search path. Each writes its line there.
TEST_F(RunCommands, MadeFilesRunWithoutTheIde) {
  OpenCopy("hello.apt", "hello.apt");
  std::string engineDir = std::string(FDX_BINARY_DIR) + "/apps/fdxexec40", err;
  SaveScript script{"", 1, ""};   // the names proposed
  TstSetModalScript(Answer, &script);
  ASSERT_TRUE(OedMakeRunOnly(FALSE)) << (g_texts.empty() ? "" : g_texts[0]);
  std::string runtime = folder_ + "/hello.run";
  ASSERT_TRUE(Exists(runtime));
  EXPECT_EQ(RunProgram(folder_, engineDir + "/fdxexec40", {runtime}, engineDir, &err), 0) << err;
  EXPECT_EQ(TstReadFile(folder_ + "/hello.txt"), "Hello from Formidex\r\n");

  script = SaveScript{"", 1, ""};
  ASSERT_TRUE(OedMakeRunOnly(TRUE)) << (g_texts.empty() ? "" : g_texts[0]);
  std::string own = folder_ + "/own", exe = folder_ + "/hello.exe";
  ASSERT_TRUE(Exists(exe));
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  WriteFile(own + "/hello", TstReadFile(exe));
  ASSERT_EQ(chmod((own + "/hello").c_str(), 0755), 0);
  EXPECT_EQ(RunProgram(own, own + "/hello", {}, engineDir, &err), 0) << err;
  EXPECT_EQ(TstReadFile(own + "/hello.txt"), "Hello from Formidex\r\n");
  EXPECT_TRUE(g_texts.empty()) << g_texts[0];
}
