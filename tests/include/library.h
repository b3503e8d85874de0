// The fixture of the library suites: a started IDE, a scratch folder of the case's own and
// library files written there from the IDE's own outline.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

class Library : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    dir = std::string(testing::TempDir()) + "fdxinc_" + std::to_string(getpid()) + "_" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir.c_str(), 0700);
    libs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0});
    functions = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_IntFunctions, 0});
    ASSERT_TRUE(libs && functions);
  }
  void TearDown() override {
    StartedIde::TearDown();
    system(("rm -rf " + dir).c_str());
  }
  HITEM Add(HITEM parent, WORD type, const std::string& value) {
    HITEM item = OutlInsertLastChild(parent, type, nullptr);
    EXPECT_NE(item, 0u);
    if (item) { EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value.c_str(), 1, TRUE)); }
    return item;
  }
  // Saves the outline as it stands with the given functions (and include items) as a library
  // file, then takes them out again.
  std::string MakeLibrary(const char* file, std::initializer_list<const char*> names,
                          const std::string& nested = "") {
    std::vector<HITEM> added;
    for (const char* n : names) added.push_back(Add(functions, ITYP_IntFunName, n));
    if (!nested.empty()) added.push_back(Add(libs, ITYP_IncludeFile, nested));
    std::string path = dir + "/" + file;
    EXPECT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
    for (HITEM i : added) OutlDeleteItem(i);
    return path;
  }
  int Count(WORD type, const char* value) {
    int n = 0;
    for (HITEM it = OutlDocRoot(); it; it = OutlNextInTreeRaw(it))
      if (OutlItemType(it) == type && Value(it) == value) n++;
    return n;
  }
  std::string dir;
  HITEM libs = 0, functions = 0;
};
