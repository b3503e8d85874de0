// Fixture of the IDE suites: a WIN.INI of the case's own in the test folder, a fresh program
// state on the headless screen, and the standard control classes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "apps/fdxide/cmdline.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"

class IdeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = std::string(testing::TempDir()) + "fdxide_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + ".ini";
    remove(ini_.c_str());
    setenv("FORMIDEX_WININI", ini_.c_str(), 1);
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    MaiClearSwitches();   // the switches are the program's: each case starts without any
  }
  void TearDown() override {
    TstEnd();
    remove(ini_.c_str());
  }
  std::string ini_;
};
