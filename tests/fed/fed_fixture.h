// Fixtures of the form engine's tests: the headless screen with the standard and "Tv" controls,
// the engine started, and helpers that make engine windows of a type in run or design mode.
#pragma once

#include <gtest/gtest.h>

#include "fed/procs.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

class FedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    PlxStartup(KrnProgramInstance());
    ASSERT_TRUE(FedStartup(KrnProgramInstance(), 0, 0));
    ASSERT_TRUE(WobInitialize(FALSE));
  }
  void TearDown() override {
    TstEnd();
    WobTerminate();
    FedShutdown();
  }
  // A top-level engine window of a class (a form unless said otherwise).
  HWND Top(WORD type, BOOL run, const char* cls = nullptr, DWORD style = WS_OVERLAPPEDWINDOW) {
    params_ = {type, (WORD)(run ? WCP_RUNMODE : 0), nullptr};
    char name[40];
    if (!cls) WobClassNameOfType(type, 0, name);
    return CreateWindow(cls ? cls : name, "", style, 10, 10, 300, 200, 0, 0, KrnProgramInstance(), &params_);
  }
  // A control of a type inside a parent.
  HWND Control(HWND parent, WORD type, DWORD style = 0, int id = 100) {
    char name[40];
    WobClassNameOfType(type, 0, name);
    WobCreateParams p = {type, 0, nullptr};
    return CreateWindow(name, "", WS_CHILD | WS_VISIBLE | style, 5, 5, 80, 20, parent, (HMENU)(uintptr_t)id,
                        KrnProgramInstance(), &p);
  }
  WobCreateParams params_ = {};
};
