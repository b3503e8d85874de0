// What the compiler's tests share: the work areas, the run time's date/time literal reader and
// string constants installed as the hooks, and a recorder of the message boxes of reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "outline/doc.h"

class CompilerTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // The text of the last box shown, "" when none.
  static std::string LastBox();
  static std::vector<std::string> g_boxes;
};

// With an application outline: an Application Description with its default children, current.
class CompilerOutlineTest : public CompilerTest {
 public:
  void SetUp() override;
  void TearDown() override;
  // A new last child of parent with the text, if any.
  HITEM Insert(HITEM parent, WORD type, const char* text);
  // A class definition under Class Definitions, derived from the named bases.
  HITEM ClassDef(WORD type, const char* name, std::vector<const char*> bases = {});

  // Saves the current outline into a binary file in a fresh directory and reads it back: the
  // outline read (now current), 0 on failure. The file goes at tear-down.
  HOUTLINE SaveAndReopen();

  HOUTLINE outline = 0;
  std::string savedDir;
  HITEM app = 0, globals = 0, variables = 0;
};

// With the system symbol tables of the catalogue loaded as well.
class CatalogOutlineTest : public CompilerOutlineTest {
 public:
  void SetUp() override;
  void TearDown() override;
};
