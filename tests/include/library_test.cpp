// Including library files: the library's items copied in and marked, a refresh that replaces
// them, a nested library appended once, a Select From whose selector matches nothing, and the
// check at load that refreshes only a library that changed. The libraries are binary files
// this case writes from the IDE's own outline.
#include "editor/incfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "appfile/appfile.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/incdb.h"
#include "editor/include.h"
#include "sql/dbc.h"
#include "editor/oed.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"
#include "outline/attr.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"
#include "tests/include/library.h"

namespace {


TEST_F(Library, IncludedItemsAreMarkedAndARefreshReplacesThem) {
  std::string inner = MakeLibrary("inner.apl", {"Inner"});
  std::string outer = MakeLibrary("outer.apl", {"Twice", "Thrice"}, inner);
  HITEM file = Add(libs, ITYP_IncludeFile, outer);
  Add(functions, ITYP_IntFunName, "Mine");
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE)) << (Boxes().empty() ? "" : Boxes()[0]);
  HITEM twice = FindByValue(ITYP_IntFunName, "Twice");
  ASSERT_NE(twice, 0u);
  EXPECT_TRUE(OutlIsIncludedItem(twice));
  EXPECT_EQ(IncSourceOfIncluded(twice), file);
  EXPECT_FALSE(OutlIsIncludedItem(FindByValue(ITYP_IntFunName, "Mine")));
  // The nested library's File Include is appended after the application's and included too.
  HITEM nested = FindByValue(ITYP_IncludeFile, inner.c_str());
  ASSERT_NE(nested, 0u);
  EXPECT_EQ(OutlGetParent(nested), libs);
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "Inner")), nested);
  // Again, all of it: the same items once each, the nested include not appended twice.
  IncRefreshAll();
  EXPECT_EQ(Count(ITYP_IntFunName, "Twice"), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Inner"), 1);
  EXPECT_EQ(Count(ITYP_IncludeFile, inner.c_str()), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Mine"), 1);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(Library, TheApplicationItselfIsNeverAppended) {
  // A library whose nested include names the application's own file, elsewhere and in capitals.
  EdcSetFileName((dir + "/app.apt").c_str());
  std::string self = "C:\\OTHER\\APP.APT";
  std::string lib = MakeLibrary("lib.apl", {"Twice"}, self);
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_EQ(Count(ITYP_IncludeFile, self.c_str()), 0);
}

TEST_F(Library, SelectFromTakesOnlyTheNamedObjects) {
  std::string lib = MakeLibrary("lib.apl", {"Twice", "Thrice"});
  HITEM select = Add(libs, ITYP_SelectInclude, lib);
  HITEM pick = Add(select, ITYP_IncIntFunction, "Thrice");
  ASSERT_TRUE(IncRefreshLibraryItem(select, TRUE, FALSE));
  EXPECT_EQ(Count(ITYP_IntFunName, "Thrice"), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Twice"), 0);
  // Refreshing the selector alone replaces its object.
  ASSERT_TRUE(IncRefreshLibraryItem(pick, TRUE, FALSE));
  EXPECT_EQ(Count(ITYP_IntFunName, "Thrice"), 1);
  // A selector that matches nothing says so and brings nothing.
  HITEM none = Add(select, ITYP_IncIntFunction, "Nowhere");
  Boxes().clear();
  IncRefreshLibraryItem(none, TRUE, FALSE);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "This item does not presently match any item in the library file.");
  EXPECT_EQ(Count(ITYP_IntFunName, "Nowhere"), 0);
  EXPECT_EQ(Count(ITYP_IntFunName, "Thrice"), 1);
}

TEST_F(Library, TheCheckAtLoadRefreshesOnlyAChangedLibrary) {
  std::string lib = MakeLibrary("lib.apl", {"Twice"});
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_FALSE(IncCheckAtLoad(TRUE)) << "nothing changed";
  // The library is written again with another function, later than it was included.
  MakeLibrary("lib.apl", {"Other"});
  struct utimbuf later = {time(nullptr) + 60, time(nullptr) + 60};
  ASSERT_EQ(utime(lib.c_str(), &later), 0);
  EXPECT_TRUE(IncCheckAtLoad(TRUE));
  EXPECT_EQ(Count(ITYP_IntFunName, "Other"), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Twice"), 0);
  // A library that is gone is reported.
  remove(lib.c_str());
  Boxes().clear();
  EXPECT_FALSE(IncCheckAtLoad(TRUE));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Cannot open include file", 0), 0u) << Boxes()[0];
}

}  // namespace

namespace {

TEST_F(Library, ActivatingTheFrameChecksWhenIncludeCheckIsOn) {
  std::string lib = MakeLibrary("lib.apl", {"Twice"});
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  MakeLibrary("lib.apl", {"Newer"});
  struct utimbuf later = {time(nullptr) + 60, time(nullptr) + 60};
  ASSERT_EQ(utime(lib.c_str(), &later), 0);
  PrfSetInt(IDS_KEY_INCCHECK, 0);
  SendMessage(OedFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  TstPump();
  EXPECT_EQ(Count(ITYP_IntFunName, "Newer"), 0) << "IncludeCheck off";
  PrfSetInt(IDS_KEY_INCCHECK, 1);
  SendMessage(OedFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  TstPump();
  EXPECT_EQ(Count(ITYP_IntFunName, "Newer"), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Twice"), 0);
}

}  // namespace

namespace {

// A library kept in a SQLite table: included through a Database Include, and an outline opened
// from its row saved back into it.
class DbLibrary : public Library {
 protected:
  void SetUp() override {
    Library::SetUp();
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    WORD c = 0;
    ASSERT_EQ(DbcConnect(&c, "INCLIB", "sysadm", "pw", 0), 0);
    for (const char* sql : {"CREATE TABLE FXLIB (FXNAME VARCHAR(40), FXAPP LONG BINARY, FXLASTMOD DATETIME)",
                            "INSERT INTO FXLIB (FXNAME) VALUES ('orders')"})
      ASSERT_TRUE(DbcCompile(c, sql, 0) && DbcExecute(c)) << sql;
    ASSERT_TRUE(DbcCommit(c));
    DbcDisconnect(c);
  }
  void TearDown() override {
    memset(IncConnectBlock(), 0, sizeof(IncConnectInfo));
    EdcSetDatabaseSource("");
    Library::TearDown();
  }
};

TEST_F(DbLibrary, IncludedFromItsRowAndSavedBack) {
  std::string lib = MakeLibrary("lib.apl", {"FromDb"});
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "orders", "INCLIB", "sysadm", "pw", lib.c_str()));
  HITEM db = Add(libs, ITYP_DBInclude, "FXLIB/orders");
  for (auto [type, text] : {std::pair<WORD, const char*>{ITYP_DBConnectDB, "INCLIB"},
                            {ITYP_DBConnectUser, "sysadm"}, {ITYP_DBConnectPassword, "pw"}})
    ASSERT_TRUE(AttrSetValueText(OutlFindChild(db, type, FALSE), ATTR_OWN, text, 1, TRUE));
  ASSERT_TRUE(IncRefreshLibraryItem(db, TRUE, TRUE)) << (Boxes().empty() ? "" : Boxes()[0]);
  HITEM fn = FindByValue(ITYP_IntFunName, "FromDb");
  ASSERT_NE(fn, 0u);
  EXPECT_EQ(IncSourceOfIncluded(fn), db);
  EXPECT_TRUE(AttrHasTag(db, ATAG_STRUCT)) << "the row's last-change time is kept";
  EXPECT_FALSE(IncCheckAtLoad(TRUE)) << "the row has not changed";
  // Saved back: the row holds the new file; a source naming no row fails and says so.
  std::string other = MakeLibrary("other.apl", {"Saved"});
  EdcSetDatabaseSource("FXLIB/orders/INCLIB/sysadm/pw");
  EXPECT_TRUE(OedSaveDbInclude(other.c_str()));
  std::string back = dir + "/back.apl";
  ASSERT_TRUE(IncFetchDbLibrary("FXLIB", "orders", "INCLIB", "sysadm", "pw", back.c_str(), FALSE, 0, nullptr));
  std::ifstream a(other, std::ios::binary), b(back, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(a), {}) == std::string(std::istreambuf_iterator<char>(b), {}));
  Boxes().clear();
  EdcSetDatabaseSource("FXLIB/nobody/INCLIB/sysadm/pw");
  EXPECT_FALSE(OedSaveDbInclude(other.c_str()));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Named include app does not exist: nobody");
}

}  // namespace

namespace {

TEST_F(Library, AnEditedFileIncludeIsCheckedAndIncluded) {
  std::string lib = MakeLibrary("lib.apl", {"Twice"});
  HITEM file = Add(libs, ITYP_IncludeFile, "");
  EXPECT_FALSE(OedSetItemText(file, ATTR_OWN, ("File Include: " + dir + "/missing.apl").c_str(), 1));
  EXPECT_EQ(Value(file), "") << "a library that is not there is not taken";
  char found[260];
  ASSERT_TRUE(IncCheckFileInclude(lib.c_str(), found, sizeof found));
  ASSERT_TRUE(OedSetItemText(file, ATTR_OWN, ("File Include: " + lib).c_str(), 1));
  EXPECT_EQ(Value(file), lib);
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "Twice")), file);
}

}  // namespace

namespace {

TEST_F(Library, AnOpenSectionStaysOpen) {
  std::string lib = MakeLibrary("lib.apl", {"Twice"});
  Add(functions, ITYP_IntFunName, "Mine");
  OutlMakeVisible(FindByValue(ITYP_IntFunName, "Mine"));
  ASSERT_GT(OutlGetVisibleRows(functions), 0);
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_GT(OutlGetVisibleRows(functions), 0) << "the section still shows its functions";
  EXPECT_TRUE(OutlIsItemVisible(FindByValue(ITYP_IntFunName, "Twice")));
}

}  // namespace
