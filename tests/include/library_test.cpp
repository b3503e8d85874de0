// Including library files: the library's items copied in and marked, a refresh that replaces
// them, a nested library appended once, a Select From whose selector matches nothing, and the
// check at load that refreshes only a library that changed. The libraries are binary files
// this case writes from the IDE's own outline.
#include "editor/incfile.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "appfile/appfile.h"
#include "appfile/textwrite.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/incdb.h"
#include "editor/include.h"
#include "sql/dbc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/menu/menu.h"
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
  IncSuppressCheck(TRUE);
  SendMessage(OedFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  TstPump();
  EXPECT_EQ(Count(ITYP_IntFunName, "Newer"), 0) << "the check is held back";
  IncSuppressCheck(FALSE);
  SendMessage(OedFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  TstPump();
  EXPECT_EQ(Count(ITYP_IntFunName, "Newer"), 1);
  EXPECT_EQ(Count(ITYP_IntFunName, "Twice"), 0);
}

// Edit Item's command line, read back by the IDE's start-up: the library opens in the library
// editor with the included object shown, its quote and backslash intact.
TEST_F(Library, EditItemStartsTheLibraryEditorOnTheObject) {
  const char* name = "Say \"hi\"\\now";
  std::string lib = MakeLibrary("lib.apl", {"First", name});
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  std::string line, shown;
  ASSERT_TRUE(IncEditItemCommand(FindByValue(ITYP_IntFunName, name), &line, &shown));
  std::string args = line.substr(line.find(' '));   // without the program
  MaiExitCleanup();
  ASSERT_TRUE(MaiStartup(0, args.c_str(), SW_SHOWNORMAL)) << args;
  TstPump();
  EXPECT_TRUE(EdcIsLibraryEditor());
  EXPECT_STREQ(EdcFileName(), "lib.apl");
  HITEM fn = FindByValue(ITYP_IntFunName, name);
  ASSERT_NE(fn, 0u);
  EXPECT_FALSE(OutlIsIncludedItem(fn)) << "the library's own function";
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), fn) << args;
}

// On activation the program's own top-level windows come together, in their order, behind the
// first of them; another program's window no longer lies between them.
TEST_F(Library, ActivationBringsTheProgramsWindowsTogether) {
  HWND foreign = CreateWindow("Fdx:Hack", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  SetWindowWord(foreign, GWW_HINSTANCE, 0x7777);
  HWND ours = CreateWindow("Fdx:Hack", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  ASSERT_TRUE(foreign && ours);
  WORD own = GetWindowWord(OedFrameWindow(), GWW_HINSTANCE);
  SetWindowWord(ours, GWW_HINSTANCE, own);
  auto together = [&] {
    std::string kinds;   // 'o' ours, 'f' another's, in z-order
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      kinds += GetWindowWord(h, GWW_HINSTANCE) == own ? 'o' : 'f';
    size_t first = kinds.find('o'), last = kinds.rfind('o');
    return kinds.find('f', first) > last;
  };
  SetWindowPos(ours, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(foreign, ours, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_FALSE(together());
  SendMessage(OedFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  TstPump();
  EXPECT_TRUE(together());
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), ours) << "the first stays first";
  DestroyWindow(ours);
  DestroyWindow(foreign);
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
                            "INSERT INTO FXLIB (FXNAME) VALUES ('orders')",
                            "INSERT INTO FXLIB (FXNAME) VALUES ('junk')"})
      ASSERT_TRUE(DbcCompile(c, sql, 0) && DbcExecute(c)) << sql;
    ASSERT_TRUE(DbcCommit(c));
    DbcDisconnect(c);
  }
  void TearDown() override {
    memset(IncConnectBlock(), 0, sizeof(IncConnectInfo));
    EdcSetDatabaseSource("");
    Library::TearDown();
  }
  // A Database Include with its connect lines filled in (value given).
  HITEM AddDbInclude(const char* value) {
    HITEM db = Add(libs, ITYP_DBInclude, value);
    for (auto [type, text] : {std::pair<WORD, const char*>{ITYP_DBConnectDB, "INCLIB"},
                              {ITYP_DBConnectUser, "sysadm"}, {ITYP_DBConnectPassword, "pw"}})
      EXPECT_TRUE(AttrSetValueText(OutlFindChild(db, type, FALSE), ATTR_OWN, text, 1, TRUE));
    return db;
  }
};

// An edited Database Include line is taken only when its row holds an editable application;
// then the library comes in.
TEST_F(DbLibrary, AnEditedDatabaseIncludeLineIsFetchedAndChecked) {
  std::string lib = MakeLibrary("lib.apl", {"FromDb"});
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "orders", "INCLIB", "sysadm", "pw", lib.c_str()));
  std::string junk = dir + "/junk.apl";
  std::ofstream(junk) << "this is no application file, only some text";
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "junk", "INCLIB", "sysadm", "pw", junk.c_str()));
  HITEM db = AddDbInclude("");
  EXPECT_FALSE(OedSetItemText(db, ATTR_OWN, "Database Include: FXLIB/nobody", 1));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Named include app does not exist: nobody");
  EXPECT_FALSE(OedSetItemText(db, ATTR_OWN, "Database Include: FXLIB/junk", 1));
  EXPECT_FALSE(OedSetItemText(db, ATTR_OWN, "Database Include: no-table-name", 1));
  EXPECT_EQ(Value(db), "") << "a refused line leaves the value as it was";
  // Typed in place: the refusal names the line.
  Boxes().clear();
  OedSelectAndShow(db, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditItemAll(OedMainView(), db));
  SetWindowText(OedEditControl(), "Database Include: FXLIB/junk");
  SendMessage(OedEditControl(), EM_SETMODIFY, TRUE, 0);
  EdcCommitPendingEdit(FALSE);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Cannot fetch database include object, or object \nis not a normal, editable application: FXLIB/junk");
  EXPECT_EQ(Value(db), "");
  Boxes().clear();
  ASSERT_TRUE(OedSetItemText(db, ATTR_OWN, "Database Include: FXLIB/orders", 1));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(Value(db), "FXLIB/orders");
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "FromDb")), db);
}

// The library editor started on a database row (as Edit Item starts it): the password comes
// from the environment, which does not keep it; the title masks it, New and Open are grayed,
// the item named by -v is shown, and the source is kept for Save.
TEST_F(DbLibrary, TheLibraryEditorOpensARowAndShowsTheNamedItem) {
  std::string lib = MakeLibrary("lib.apl", {"First", "FromDb"});
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "orders", "INCLIB", "sysadm", "pw", lib.c_str()));
  MaiExitCleanup();
  setenv(kIncPasswordVariable, "pw", 1);
  const char* tmp = getenv("TMPDIR");
  std::string oldTmp = tmp ? tmp : "";
  setenv("TMPDIR", dir.c_str(), 1);   // the fetched copy goes with the case's folder
  BOOL started = MaiStartup(0, "-i \"-vFromDb\" -d FXLIB/orders/INCLIB/sysadm/*", SW_SHOWNORMAL);
  if (tmp) setenv("TMPDIR", oldTmp.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_TRUE(started) << (Boxes().empty() ? "" : Boxes()[0]);
  TstPump();
  EXPECT_EQ(getenv(kIncPasswordVariable), nullptr);
  HITEM fn = FindByValue(ITYP_IntFunName, "FromDb");
  ASSERT_NE(fn, 0u);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), fn);
  char title[200] = "";
  GetWindowText(OedFrameWindow(), title, sizeof title);
  EXPECT_EQ(std::string(title).rfind("DB Include: Formidex [Library Editor] - FXLIB/orders/INCLIB/sysadm/* ", 0), 0u) << title;
  EXPECT_STREQ(EdcDatabaseSource(), "FXLIB/orders/INCLIB/sysadm/pw");
  HMENU menu = GetMenu(OedFrameWindow());
  OedInitFrameMenu(OedFrameWindow(), menu);
  for (UINT id : {IDM_NEW, IDM_OPEN, IDM_SAVEAS}) { EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id; }
  EXPECT_FALSE(GetMenuState(menu, IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED);
  // A name found nowhere shows nothing.
  EXPECT_FALSE(OedShowItemByName(OedFrameWindow(), "Nowhere"));
  EXPECT_TRUE(OedShowItemByName(OedFrameWindow(), "First"));
  TstPump();
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), FindByValue(ITYP_IntFunName, "First"));
  // The fetched copy lives in a private folder of the temporary folder until the program ends;
  // a row that is not there ends the start with its message.
  auto copies = [&] {
    std::string names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (!strncmp(e->d_name, "fdxdb", 5)) names += e->d_name;
      closedir(d);
    }
    return names;
  };
  EXPECT_NE(copies(), "");
  MaiExitCleanup();
  EXPECT_EQ(copies(), "");
  Boxes().clear();
  setenv("TMPDIR", dir.c_str(), 1);
  started = MaiStartup(0, "-i -d FXLIB/nobody/INCLIB/sysadm/pw", SW_SHOWNORMAL);
  if (tmp) setenv("TMPDIR", oldTmp.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_FALSE(started);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Named include app does not exist: nobody");
}

// An edited connect line must connect with the other two parts as they stand; its box names the
// database and the user, never the password.
TEST_F(DbLibrary, AnEditedConnectLineMustConnect) {
  // Each part taken fetches the library again from the database it now names: LIBTWO holds it too.
  WORD c = 0;
  ASSERT_EQ(DbcConnect(&c, "LIBTWO", "other", "", 0), 0);
  ASSERT_TRUE(DbcCompile(c, "CREATE TABLE FXLIB (FXNAME VARCHAR(40), FXAPP LONG BINARY, FXLASTMOD DATETIME)", 0) &&
              DbcExecute(c));
  ASSERT_TRUE(DbcCompile(c, "INSERT INTO FXLIB (FXNAME) VALUES ('orders')", 0) && DbcExecute(c));
  ASSERT_TRUE(DbcCommit(c));
  DbcDisconnect(c);
  std::string lib = MakeLibrary("lib.apl", {"FromDb"});
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "orders", "INCLIB", "sysadm", "pw", lib.c_str()));
  ASSERT_TRUE(IncStoreDbLibrary("FXLIB", "orders", "LIBTWO", "other", "", lib.c_str()));
  HITEM db = AddDbInclude("FXLIB/orders");
  HITEM database = OutlFindChild(db, ITYP_DBConnectDB, FALSE);
  EXPECT_FALSE(OedSetItemText(database, ATTR_OWN, "NO*SUCH", 1));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Cannot connect to include database: NO*SUCH/sysadm");
  EXPECT_EQ(Value(database), "INCLIB");
  Boxes().clear();
  EXPECT_TRUE(OedSetItemText(database, ATTR_OWN, "LIBTWO", 1));
  EXPECT_TRUE(OedSetItemText(OutlFindChild(db, ITYP_DBConnectUser, FALSE), ATTR_OWN, "other", 1));
  // (An empty password would ask for the login when the library is fetched again.)
  EXPECT_TRUE(OedSetItemText(OutlFindChild(db, ITYP_DBConnectPassword, FALSE), ATTR_OWN, "pw2", 1));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(Value(database), "LIBTWO");
}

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

// Pasted include items bring their libraries in: a File Include, and a Select From with its
// selector; the application's own items stay.
TEST_F(Library, PastedIncludeItemsAreIncluded) {
  std::string one = MakeLibrary("one.apl", {"Twice"});
  std::string two = MakeLibrary("two.apl", {"Thrice", "Other"});
  Add(functions, ITYP_IntFunName, "Mine");
  std::string text = "File Include: " + one + "\r\nSelect From: " + two + "\r\n\tInternal Function: Thrice\r\n";
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  strcpy((char*)GlobalLock(h), text.c_str());
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  OedSelectAndShow(libs, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PASTE, 0);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  HITEM file = FindByValue(ITYP_IncludeFile, one.c_str());
  HITEM select = FindByValue(ITYP_SelectInclude, two.c_str());
  ASSERT_TRUE(file && select);
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "Twice")), file);
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "Thrice")), select);
  EXPECT_EQ(Count(ITYP_IntFunName, "Other"), 0);
  EXPECT_EQ(Count(ITYP_IntFunName, "Mine"), 1);
}

// A library of an older version, named on an edited File Include line, is converted in place
// (the stand-in converter hands back outline text) and then included; one that no converter
// takes is refused and left as it was.
TEST_F(Library, AnOlderLibraryIsConvertedWhenItsLineIsCommitted) {
  HITEM added = Add(functions, ITYP_IntFunName, "Converted");
  std::string text = AppTextWriteString(TRUE);
  OutlDeleteItem(added);
  auto oldFile = [&](const char* file, WORD version) {
    std::string bytes(16, '\0');
    memcpy(bytes.data(), "MGDR", 4);
    bytes[4] = (char)(version & 0xFF), bytes[5] = (char)(version >> 8);
    bytes[6] = (char)(526 & 0xFF), bytes[7] = (char)(526 >> 8);
    std::string path = dir + "/" + file;
    std::ofstream(path, std::ios::binary) << bytes << 'S' << text;
    return path;
  };
  auto version = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[6] = {};
    in.read((char*)h, sizeof h);
    return h[4] | h[5] << 8;
  };
  std::string old = oldFile("old.apl", 300), orphan = oldFile("orphan.apl", 301);
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (std::string(FXCVT_DIR) + ":" + path).c_str(), 1);
  HITEM file = Add(libs, ITYP_IncludeFile, "");
  EXPECT_FALSE(OedSetItemText(file, ATTR_OWN, ("File Include: " + orphan).c_str(), 1));
  EXPECT_EQ(version(orphan), 301);
  EXPECT_EQ(Value(file), "");
  Boxes().clear();
  EXPECT_TRUE(OedSetItemText(file, ATTR_OWN, ("File Include: " + old).c_str(), 1));
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(Boxes().size(), 1u) << "the conversion is confirmed";
  EXPECT_EQ(version(old), AF_VERSION);
  EXPECT_EQ(IncSourceOfIncluded(FindByValue(ITYP_IntFunName, "Converted")), file);
}

// A refresh destroys the design window of an included object before it drops the object.
TEST_F(Library, ARefreshDestroysTheWindowsOfTheObjectsItDrops) {
  HITEM form = Add(OutlFindPath(0, {ITYP_Application, 0}), ITYP_FormWindow, "frmLib");
  std::string lib = MakeLibrary("lib.apl", {});
  OutlDeleteItem(form);
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  HITEM copy = FindByValue(ITYP_FormWindow, "frmLib");
  ASSERT_NE(copy, 0u);
  HWND made = FedFindItemWindow(DocGetCurrent(), nullptr, copy);
  ASSERT_TRUE(IsWindow(made)) << "the included form gets its design window when the refresh ends";
  HWND window = CreateWindow("Fdx:Hack", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
  DestroyWindow(made);
  ASSERT_TRUE(OutlSetItemHwnd(copy, window));
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Count(ITYP_FormWindow, "frmLib"), 1);
  HWND again = FedFindItemWindow(DocGetCurrent(), nullptr, FindByValue(ITYP_FormWindow, "frmLib"));
  EXPECT_TRUE(IsWindow(again) && again != window) << "the new copy has a window of its own";
  EXPECT_EQ(Boxes().size(), 0u);
}

// Included objects of each window kind get design windows, and a refresh that drops them takes
// the whole of each window with it (a pane's frame too), through the designer's delete.
TEST_F(Library, DroppedObjectsTakeTheirWholeWindowsWithThem) {
  HITEM top = OutlFindPath(0, {ITYP_Application, 0});
  const WORD kinds[] = {ITYP_FormWindow, ITYP_DialogBox, ITYP_MDIWindow};
  std::vector<HITEM> made;
  for (WORD k : kinds) made.push_back(Add(top, k, "obj" + std::to_string(k)));
  // The form shows in a frame with its accessories, around a pane.
  ASSERT_TRUE(AttrSetValueText(made[0], ITYP_AccesoriesEnabledNo, "Yes", 0, FALSE));
  std::string lib = MakeLibrary("lib.apl", {});
  for (HITEM i : made) OutlDeleteItem(i);
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  std::vector<HWND> outer;
  for (WORD k : kinds) {
    HITEM copy = FindByValue(k, ("obj" + std::to_string(k)).c_str());
    ASSERT_NE(copy, 0u) << k;
    HWND w = FedFindItemWindow(DocGetCurrent(), nullptr, copy);
    ASSERT_TRUE(IsWindow(w)) << k;
    while (GetParent(w)) w = GetParent(w);
    outer.push_back(w);
  }
  // The library loses its objects: the refresh drops them and includes nothing.
  std::string empty = MakeLibrary("lib.apl", {});
  IncRefreshAll();
  for (size_t i = 0; i < outer.size(); i++) {
    EXPECT_FALSE(IsWindow(outer[i])) << kinds[i];
    EXPECT_EQ(FindByValue(kinds[i], ("obj" + std::to_string(kinds[i])).c_str()), 0u) << kinds[i];
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A class that comes in from a library reaches the application's own classes derived from it
// and their objects once the refresh ends; one that goes takes its values with it.
TEST_F(Library, AnIncludedClassReachesTheClassesDerivedFromIt) {
  HITEM defs = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_ClassDefines, 0});
  HITEM top = OutlFindPath(0, {ITYP_Application, 0});
  ASSERT_NE(defs, 0u);
  HITEM base = Add(defs, ITYP_ClassFormWindow, "clsBase");
  ASSERT_TRUE(AttrSetValueText(base, ITYP_BkgdColor, "Red", 0, FALSE));
  std::string lib = MakeLibrary("lib.apl", {});
  OutlDeleteItem(base);
  std::string without = MakeLibrary("without.apl", {});
  HITEM derived = Add(defs, ITYP_ClassFormWindow, "clsDerived");
  Add(OutlFindChild(derived, ITYP_DerivedFrom, FALSE), ITYP_BaseClassRef, "clsBase");
  HITEM form = Add(top, ITYP_FormWindow, "frmPlain");
  ASSERT_TRUE(OutlSetItemClass(form, "clsDerived"));
  auto color = [](HITEM item) {
    WORD len = 0;
    const char* t = AttrGetItemValueText(item, ITYP_BkgdColor, FALSE, &len);
    return std::string(t, len);
  };
  ASSERT_NE(color(derived), "Red");
  HITEM file = Add(libs, ITYP_IncludeFile, lib);
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_EQ(color(derived), "Red");
  EXPECT_EQ(color(form), "Red");
  // The library without the class: the refresh drops it and its values go with it.
  ASSERT_TRUE(AttrSetValueText(file, ATTR_OWN, without.c_str(), 1, TRUE));
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  EXPECT_NE(color(derived), "Red");
  EXPECT_NE(color(form), "Red");
}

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
