// The fixture of the tests that run compiled outlines on the form engine's windows: the headless
// screen with the virtual clock, the engine started, the built-ins and their hooks installed
// (the program's part: the other top-level windows disabled into a list and back, and the
// loop's message routine, where a kBoom message fails as an action would), user mode's hooks
// over the engine's run-mode windows, and outline builders for windows, children and actions.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "builtins/edit.h"
#include "builtins/print.h"
#include "builtins/fieldtests.h"
#include "builtins/listbox.h"
#include "builtins/sysui.h"
#include "builtins/table.h"
#include "builtins/window.h"
#include "fed/fed.h"
#include "fed/input.h"
#include "fed/picture.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "platform/morven/morven.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "runtime/winctl.h"
#include "shell/geometry.h"
#include "tests/runtime/run_fixture.h"

namespace {

enum : WORD { SET = ITYP_SetStmt, CALL = ITYP_FunctionCall };
enum : UINT { kBoom = 0x0500 };

// The program's part of the hooks: the other top-level windows disabled into a list and back,
// and the loop's message routine (a kBoom message fails as an action would).
HLOCAL DisableOthers(HWND except, BOOL restore, HLOCAL list) {
  static std::vector<std::vector<HWND>> lists(1);
  if (restore) {
    if (list && (size_t)list < lists.size())
      for (HWND h : lists[(size_t)list])
        if (IsWindow(h)) EnableWindow(h, TRUE);
    return 0;
  }
  std::vector<HWND> disabled;
  struct Ctx {
    HWND except;
    std::vector<HWND>* out;
  } ctx{except, &disabled};
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    Ctx* c = (Ctx*)p;
    if (h != c->except && IsWindowEnabled(h)) {
      c->out->push_back(h);
      EnableWindow(h, FALSE);
    }
    return TRUE;
  }, (LPARAM)&ctx);
  lists.push_back(disabled);
  return (HLOCAL)(lists.size() - 1);
}
LRESULT Process(MSG* msg) {
  if (msg->message == kBoom) RunReportError(RUNERR_BAD_WINDOW);
  TranslateMessage(msg);
  return DispatchMessage(msg);
}

// The application's windows, as the tests look at them.
[[maybe_unused]] std::vector<HWND> UserWindows() { return WobUserWindows(); }
[[maybe_unused]] HITEM WindowItem(HWND h) { return WobIsEngineWindow(h) ? WobWindowItem(h) : 0; }
[[maybe_unused]] BYTE* WindowVariables(HWND h) { return WobIsEngineWindow(h) ? (BYTE*)WobGetWindowVars(h) : nullptr; }

class WindowRunTest : public RunOutlineTest {
 protected:
  void SetUp() override {
    RunOutlineTest::SetUp();
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    PlxStartup(KrnProgramInstance());
    ASSERT_TRUE(FedStartup(KrnProgramInstance(), 0, 0));
    ASSERT_TRUE(WobInitialize(FALSE));
    AttrSetDesignCharSize({8, 16});
    KorInstallBuiltins();
    RunSetControlHooks(WobControlHooks());
    hooks_ = WobWindowBuiltinHooks();
    hooks_.disableOtherWindows = DisableOthers;
    hooks_.processMessage = Process;
    KorSetWindowHooks(&hooks_);
    WobInstallServiceBuiltinHooks(TRUE);
    RunSetUserModeHooks(WobUserModeHooks());
    objectClient_ = WobRegisterObjectClient("(untitled)", "TEST", "Formidex");
  }
  void TearDown() override {
    if (RunIsUserMode()) {
      RunDestroyUserWindows();
      RunEndUserMode();
    }
    RunSetUserModeHooks(nullptr);
    WobSetObjectDocument(0);
    MRVNUNREGISTERCLIENT(objectClient_);
    KorSetWindowHooks(nullptr);
    WobInstallServiceBuiltinHooks(FALSE);
    RunSetControlHooks(nullptr);
    AttrCacheClear();
    TstEnd();
    WobTerminate();
    FedShutdown();
    RunOutlineTest::TearDown();
  }
  // "#n" the choice n, "=n" the number n, else the attribute's text.
  void Set(HITEM item, WORD attrType, const char* text) {
    if (text[0] == '=') {
      BYTE b[2] = {0, 0};
      EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_LIST, b, 2));
      SetWord(b, 0, (WORD)atoi(text + 1));
      EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_INT, b, 2));
      return;
    }
    if (text[0] == '#') {
      BYTE b[2];
      SetWord(b, 0, (WORD)atoi(text + 1));
      EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_LIST, b, 2));
      return;
    }
    EXPECT_TRUE(AttrSetValueText(item, attrType, text, 0, FALSE)) << attrType << " " << text;
  }
  HITEM Window(WORD type, const char* name, std::vector<std::pair<WORD, const char*>> attrs = {}) {
    HITEM w = Insert(app, type, name);
    Set(w, ITYP_AutoCreate, "No");
    Set(w, ITYP_WindowLeft, "=40");
    Set(w, ITYP_WindowTop, "=30");
    Set(w, ITYP_WindowWidth, "3.0\"");
    Set(w, ITYP_WindowHeight, "2.0\"");
    for (auto& a : attrs) Set(w, a.first, a.second);
    return w;
  }
  HITEM Child(HITEM window, WORD type, const char* name, std::vector<std::pair<WORD, const char*>> attrs = {}) {
    HITEM c = Insert(OutlFindChild(window, ItypChildListType(OutlItemType(window)), FALSE), type, name);
    for (auto& a : attrs) Set(c, a.first, a.second);
    return c;
  }
  HITEM OnWindow(HITEM window, const char* message, const std::vector<Line>& lines) {
    HITEM on = Insert(OutlFindChild(window, ITYP_OnActions, FALSE), ITYP_OnMessage, message);
    Lines(on, lines);
    return on;
  }
  HWND Handle(HITEM var) { return GetWord(Global(var), 0); }
  HWND Control(HITEM formVar, HITEM control) { return RunGetControlWindow(Handle(formVar), AttrGetDlgItem(control)); }
  // The item's own picture as its Format or Input Mask.
  void OwnPicture(HITEM item, WORD attr, const char* picture) {
    BYTE own[2];
    SetWord(own, 0, 0xFFFF);
    ASSERT_TRUE(AttrSetEx(item, attr, ATAG_LIST, own, 2));
    ASSERT_TRUE(AttrSetEx(item, attr, ATAG_TEXT, picture, (WORD)(strlen(picture) + 1)));
  }
  // Runs the application's On KOM_User actions once.
  void User() {
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
  }
  KorWindowHooks hooks_ = {};
  DWORD objectClient_ = 0;   // the object store's client of the run (its document is the engine's)
};

}  // namespace
