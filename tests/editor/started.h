// A fixture that runs the IDE's start-up on the test driver with its own WIN.INI and the
// message boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

class StartedIde : public ::testing::Test {
 protected:
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  void SetUp() override {
    ini_ = std::string(testing::TempDir()) + "started_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + ".ini";
    remove(ini_.c_str());
    setenv("FORMIDEX_WININI", ini_.c_str(), 1);
    WriteProfileString("Formidex", "Showlogo", "0");
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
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
    TstEnd();
    remove(ini_.c_str());
  }
  std::string ini_;
  MsgBoxProc prevBox_ = nullptr;
};
