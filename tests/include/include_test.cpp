// The library commands on an application with included items: where an included item came
// from, Show Item Information's texts, Edit Item's command lines for the three include kinds,
// and Merge making the items the application's own (every include item gone).
#include "editor/include.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "editor/inc.h"
#include "editor/oed.h"
#include "outline/attr.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

// Gives each test a started IDE with two parents at hand: Libraries for the include items and
// Internal Functions for what they bring in. The helpers build included items directly in the
// outline, so no library file has to exist.
class Includes : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    libs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries, 0});
    functions = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_IntFunctions, 0});
    ASSERT_TRUE(libs && functions);
  }
  void TearDown() override {
    // The connect block is shared and outlives a test. Two tests copy a user name into it, which
    // would otherwise answer for a later one.
    memset(IncConnectBlock(), 0, sizeof(IncConnectInfo));
    StartedIde::TearDown();
  }
  HITEM Add(HITEM parent, WORD type, const char* value) {
    HITEM item = OutlInsertLastChild(parent, type, nullptr);
    EXPECT_NE(item, 0u);
    // The value is set only on an item that was really created; on failure the caller gets 0 back.
    if (item && value) { EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value, 1, TRUE)); }
    return item;
  }
  // A library item copied in: marked on its whole subtree, its top item naming its include item.
  HITEM AddIncluded(HITEM parent, WORD type, const char* value, HITEM from) {
    HITEM item = Add(parent, type, value);
    // The walk follows tree order and ends at the first item outside the subtree, so it marks the
    // top item and its descendants and nothing after them.
    for (HITEM i = item; i && OutlIsSelfOrAncestor(item, i); i = OutlNextInTreeRaw(i)) OutlSetIncluded(i, TRUE);
    // Only the top item stores the handle of its include item, so looking up a descendant's source
    // means climbing to it.
    EXPECT_TRUE(AttrSet(item, ATAG_INCLUDEHITEM, &from, sizeof from));
    return item;
  }
  HITEM libs = 0, functions = 0;
};

TEST_F(Includes, IncludedItemsLeadBackToTheirIncludeItem) {
  HITEM file = Add(libs, ITYP_IncludeFile, "mylib.apl");
  HITEM select = Add(libs, ITYP_SelectInclude, "other.apl");
  HITEM selector = Add(select, ITYP_IncIntFunction, "Twice");
  HITEM fn = AddIncluded(functions, ITYP_IntFunName, "Twice", file);
  HITEM own = Add(functions, ITYP_IntFunName, "Mine");
  // A new function item comes with children of its own; the first one carries the included mark
  // but no handle.
  HITEM inner = OutlGetFirstChildRaw(fn);
  EXPECT_EQ(IncSourceOfIncluded(fn), file);
  EXPECT_EQ(IncSourceOfIncluded(inner), file) << "a descendant finds the mark of its top item";
  EXPECT_EQ(IncSourceOfIncluded(own), 0u);
  // A selector belongs to an include item by its place in the outline, as a child of it, whereas a
  // copied item is tied to it by the stored handle.
  EXPECT_EQ(IncIncludeItemOf(selector), select);
  EXPECT_EQ(IncIncludeItemOf(own), 0u);
  EXPECT_TRUE(IncIsIncludeRelated(fn));
  EXPECT_TRUE(IncIsIncludeRelated(selector));
  EXPECT_FALSE(IncIsIncludeRelated(own));
  // Selector types and library types, both ways; others stay.
  struct Case { WORD from, to; };
  const Case kCases[] = {{ITYP_IncDialogBox, ITYP_DialogBox}, {ITYP_FormWindow, ITYP_IncFormWindow},
                         {ITYP_IncIntFunction, ITYP_IntFunName}, {ITYP_ClassDefines, ITYP_IncClassDefines},
                         {ITYP_Libraries, ITYP_Libraries}};
  for (const Case& c : kCases) { EXPECT_EQ(IncSelectorType(c.from), c.to) << c.from; }
}

TEST_F(Includes, ShowItemInformationNamesTheLibrary) {
  HITEM file = Add(libs, ITYP_IncludeFile, "mylib.apl");
  HITEM db = Add(libs, ITYP_DBInclude, "FXLIB/orders");
  HITEM dbChild = OutlFindChild(db, ITYP_DBConnectDB, FALSE);
  // The length of 7 is the six letters of ISLAND and the terminator.
  ASSERT_TRUE(AttrSet(dbChild, ATAG_STRUCT, "ISLAND", 7));
  HITEM fromFile = AddIncluded(functions, ITYP_IntFunName, "Twice", file);
  HITEM fromDb = AddIncluded(functions, ITYP_IntFunName, "Thrice", db);
  HITEM own = Add(functions, ITYP_IntFunName, "Mine");
  IncShowItemInfo(fromFile);
  IncShowItemInfo(fromDb);
  IncShowItemInfo(own);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0], "Object's library is file: mylib.apl");
  EXPECT_EQ(Boxes()[1], "Object's library, FXLIB/orders, is in database: ISLAND");
  EXPECT_EQ(Boxes()[2], "Not an included item");
}

// Edit Item on a Database Include: the include editor finds the password in its environment,
// and the IDE's own environment does not keep it.
TEST_F(Includes, TheIncludeEditorGetsThePasswordInItsEnvironment) {
  // This has to be a writable array because mkdtemp replaces the X's in place.
  char dir[] = "/tmp/fdxincXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string out = std::string(dir) + "/password";
  PrfSetString(IDS_KEY_INCEDITOR, ("sh -c \"printenv FORMIDEX_DB_PASSWORD > " + out + "\" editor").c_str());
  HITEM db = Add(libs, ITYP_DBInclude, "FXLIB/orders");
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(db, ITYP_DBConnectDB, FALSE), ATTR_OWN, "ISLAND", 1, TRUE));
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(db, ITYP_DBConnectPassword, FALSE), ATTR_OWN, "s3cret", 1, TRUE));
  strcpy(IncConnectBlock()->user, "sysadm");
  IncEditItem(db);
  EXPECT_EQ(getenv(kIncPasswordVariable), nullptr);
  std::string got;
  // The editor is a separate process, so the file is polled for up to 100 times 20 ms, about two
  // seconds. It may exist before it is written, which is why the loop waits for content and not
  // just for the file.
  for (int i = 0; i < 100 && got.empty(); i++) {
    usleep(20000);
    if (FILE* f = fopen(out.c_str(), "r")) {
      char buf[64] = {};
      if (fgets(buf, sizeof buf, f)) got = buf;
      fclose(f);
    }
  }
  // The newline is added by printenv.
  EXPECT_EQ(got, "s3cret\n");
  // rmdir removes only an empty directory, so the file goes first.
  unlink(out.c_str());
  rmdir(dir);
}

TEST_F(Includes, EditItemCommandLines) {
  PrfSetString(IDS_KEY_INCEDITOR, "fdxlibed");
  HITEM file = Add(libs, ITYP_IncludeFile, "C:\\LIB\\MYLIB.APL");
  // The value is Say "hi"\now. On the command line the argument is quoted as a whole, each quote
  // inside becomes \" and the backslash is doubled.
  HITEM fn = AddIncluded(functions, ITYP_IntFunName, "Say \"hi\"\\now", file);
  HITEM db = Add(libs, ITYP_DBInclude, "FXLIB/orders");
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(db, ITYP_DBConnectDB, FALSE), ATTR_OWN, "ISLAND", 1, TRUE));
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(db, ITYP_DBConnectPassword, FALSE), ATTR_OWN, "pw", 1, TRUE));
  std::string line, shown;
  ASSERT_TRUE(IncEditItemCommand(fn, &line, &shown));
  EXPECT_EQ(line, "fdxlibed  -n135 \"-vSay \\\"hi\\\"\\\\now\" -i C:\\LIB\\MYLIB.APL");
  // For the include item itself there is no object to name, so the line has neither -n nor -v.
  ASSERT_TRUE(IncEditItemCommand(file, &line, &shown));
  EXPECT_EQ(line, "fdxlibed -i C:\\LIB\\MYLIB.APL");
  // The user is empty in the outline: given here as the block's (the dialog's answer).
  strcpy(IncConnectBlock()->user, "sysadm");
  ASSERT_TRUE(IncEditItemCommand(db, &line, &shown));
  // The outline does hold a password here, yet an asterisk takes its place in the line.
  EXPECT_EQ(line, "fdxlibed -d FXLIB/orders/ISLAND/sysadm/*") << "the password is never on the command line";
  EXPECT_EQ(shown, line);
  HITEM own = Add(functions, ITYP_IntFunName, "Mine");
  EXPECT_FALSE(IncEditItemCommand(own, &line, &shown));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Not an included item");
}

TEST_F(Includes, MergeKeepsTheItemsAndDropsEveryIncludeItem) {
  // Each kind of include is present, one of them with a selector beneath it, so Merge has nested
  // items to remove too.
  HITEM file = Add(libs, ITYP_IncludeFile, "mylib.apl");
  HITEM db = Add(libs, ITYP_DBInclude, "FXLIB/orders");
  HITEM select = Add(libs, ITYP_SelectInclude, "other.apl");
  Add(select, ITYP_IncIntFunction, "Twice");
  AddIncluded(functions, ITYP_IntFunName, "Twice", file);
  AddIncluded(functions, ITYP_IntFunName, "Thrice", db);
  OedCommand(OedFrameWindow(), IDM_MERGE, 0);   // asks first; the recorder answers OK
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "All included items will be converted into normal items.");
  EXPECT_EQ(OutlGetFirstChildRaw(libs), 0u) << "no include item left to bring a library back";
  // Walks the whole document rather than just the functions, so a mark left on a descendant would
  // also be found.
  for (HITEM i = OutlDocRoot(); i; i = OutlNextInTreeRaw(i)) EXPECT_FALSE(OutlIsIncludedItem(i));
  EXPECT_NE(FindByValue(ITYP_IntFunName, "Twice"), 0u);
  EXPECT_NE(FindByValue(ITYP_IntFunName, "Thrice"), 0u);
}

}  // namespace
