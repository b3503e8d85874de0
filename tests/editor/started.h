// The IDE's start-up on the test driver (on the IDE suites' fixture: a WIN.INI of the case's
// own), with NewApp opened and the message boxes recorded instead of shown.
#pragma once

#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "tests/fdxide/idetest.h"

class StartedIde : public IdeFixture {
 protected:
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    Boxes().clear();
    prevBox_ = MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
      Boxes().push_back(text ? text : "");
      return IDOK;
    });
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt";
    ASSERT_TRUE(MaiStartup(0, app.c_str(), SW_SHOWNORMAL));
    TstPump();
  }
  void TearDown() override {
    MaiExitCleanup();
    MsgSetBoxProc(prevBox_);
    IdeFixture::TearDown();
  }
  MsgBoxProc prevBox_ = nullptr;
};

// The same with samples/forms.apt opened, its design windows made.
class StartedOnForms : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/forms.apt";
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
};
