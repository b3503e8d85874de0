// What the compiler's tests share: the work areas, the run time's date/time literal reader and
// string constants installed as the hooks, and a recorder of the message boxes of reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.h"

class CompilerTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // The text of the last box shown, "" when none.
  static std::string LastBox();
  static std::vector<std::string> g_boxes;
};
