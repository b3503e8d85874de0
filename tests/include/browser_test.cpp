// The Library Browser: what a library lists by kind and name pattern (the sample libraries and
// small libraries written here from the IDE's own outline), and the browser driven as a user
// drives it: opened on a folder of libraries, an object double-clicked into the application, a
// second one and the same one again, a library the application already includes whole.
#include "editor/libbrowser.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "editor/edc.h"
#include "editor/incfile.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/include.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/testing/testing.h"
#include "platform/win/win.h"
#include "resources/fdxids.h"
#include "tests/include/library.h"

namespace {

using Texts = std::vector<std::string>;

// The kinds switched on in a table row.
struct Show {
  std::initializer_list<int> kinds;
  BOOL flags[kBrowseKinds] = {};
  explicit Show(std::initializer_list<int> k) : kinds(k) {
    // A kind is the index of its flag, so it must be below kBrowseKinds. Kinds not named stay
    // FALSE.
    for (int kind : k) flags[kind] = TRUE;
  }
};

// Expects the listing to succeed, so a library that should fail to load has to be tested by
// calling IncListLibraryObjects directly.
Texts Listed(const std::string& path, std::initializer_list<int> kinds, const char* pattern) {
  Show show(kinds);
  Texts texts;
  EXPECT_TRUE(IncListLibraryObjects(path.c_str(), show.flags, pattern, &texts)) << path;
  return texts;
}

TEST_F(Library, TheSampleLibrariesListByKindAndPattern) {
  std::string samples = std::string(FDX_BINARY_DIR) + "/samples/lib/";
  const std::initializer_list<int> windows = {kBrowseMdiWindows, kBrowseForms, kBrowseTables, kBrowseDialogs};
  struct Case {
    const char* file;
    std::initializer_list<int> kinds;
    const char* pattern;
    Texts texts;
  };
  // An empty pattern lists every object of the chosen kinds. FRM* finds frmCustomer, so case is
  // ignored; cust* finds nothing, so a pattern has to match from the start of the text unless it
  // begins with a star. Constants are listed with their values, not by name alone.
  const Case cases[] = {
      {"formlib.apl", windows, "", {"frmCustomer"}},
      {"formlib.apl", windows, "FRM*", {"frmCustomer"}},
      {"formlib.apl", windows, "cust*", {}},
      {"formlib.apl", {kBrowseIntFunctions}, "", {}},
      {"mathlib.apl", windows, "", {}},
      {"mathlib.apl", {kBrowseIntFunctions}, "", {"Twice"}},
      {"mathlib.apl", {kBrowseConstants}, "", {"LIB_TWO = 2", "LIB_NAME = 'mathlib'"}},
      {"mathlib.apl", {kBrowseConstants, kBrowseIntFunctions}, "*NAME*", {"LIB_NAME = 'mathlib'"}},
      {"mathlib.apl", {kBrowseGlobals, kBrowseExtLibs, kBrowseClasses, kBrowseResources}, "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Listed(samples + c.file, c.kinds, c.pattern), c.texts) << c.file << " / " << c.pattern;
  Show all({kBrowseForms});
  Texts none;
  EXPECT_FALSE(IncListLibraryObjects((samples + "missing.apl").c_str(), all.flags, "", &none));
}

TEST_F(Library, ExternalFunctionsShowTheirLibraryAndIncludedObjectsStayOut) {
  HITEM ext = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_ExtFunctions, 0});
  ASSERT_NE(ext, 0u);
  // The functions hang under their library's item, which is where the listing gets the "user.dll:
  // " prefix. They are added before outer.apl is made because that file is expected to hold them.
  HITEM dll = Add(ext, ITYP_LibraryName, "user.dll");
  Add(dll, ITYP_ExtFunName, "MessageBeep");
  Add(dll, ITYP_ExtFunName, "GetTickCount");
  // The library also includes a function from another library: that one is not its own object.
  std::string inner = MakeLibrary("inner.apl", {"Inner"});
  HITEM file = Add(libs, ITYP_IncludeFile, inner);
  // The refresh brings Inner into the outline before outer.apl is made. Without it, the last check
  // could not show that included objects are left out.
  ASSERT_TRUE(IncRefreshLibraryItem(file, TRUE, TRUE));
  std::string outer = MakeLibrary("outer.apl", {"Outer"});
  EXPECT_EQ(Listed(outer, {kBrowseExtLibs, kBrowseExtFunctions}, ""),
            (Texts{"user.dll", "user.dll: MessageBeep", "user.dll: GetTickCount"}));
  // The pattern is matched against the whole listed text, library prefix included, so "*: Get*"
  // has to step over "user.dll: " first.
  EXPECT_EQ(Listed(outer, {kBrowseExtFunctions}, "*: Get*"), (Texts{"user.dll: GetTickCount"}));
  EXPECT_EQ(Listed(outer, {kBrowseIntFunctions}, ""), (Texts{"Outer"}));
}

// The browser on a folder of libraries, opened from the View menu.
class Browser : public Library {
 protected:
  void SetUp() override {
    Library::SetUp();
    char cwd[4096];
    // Open changes the working directory of the whole process, so the starting one is remembered
    // here for TearDown to restore.
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    cwd_ = cwd;
  }
  void TearDown() override {
    // The browser is closed while the IDE behind it is still running, and the folder is left
    // before the base class tears down.
    if (HWND box = IncLibraryBrowser()) SendMessage(box, WM_CLOSE, 0, 0);
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
    Library::TearDown();
  }
  // A library with forms of those names, written into the folder.
  void FormLibrary(const char* file, std::initializer_list<const char*> forms) {
    // The forms are added to the open application, saved with it, and deleted again. Without the
    // deletion a second library would also contain the first one's forms, and other.apl would list
    // frmOrders beside frmOther.
    HITEM app = OutlFindPath(0, {ITYP_Application, 0});
    std::vector<HITEM> added;
    for (const char* f : forms) added.push_back(Add(app, ITYP_FormWindow, f));
    ASSERT_TRUE(AppFileSaveFile((dir + "/" + file).c_str(), FALSE));
    for (HITEM i : added) OutlDeleteItem(i);
  }
  HWND Open(const std::string& folder = "") {
    // The browser opens on the current directory, so the change must come before the command. An
    // empty argument stands for the fixture's own folder.
    EXPECT_EQ(chdir((folder.empty() ? dir : folder).c_str()), 0);
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_LIBBROWSER, 0);
    TstPump();
    return IncLibraryBrowser();
  }
  static Texts Entries(HWND list) {
    Texts texts;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char buf[256] = "";
      SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
      texts.push_back(buf);
    }
    return texts;
  }
  // Double-clicks the object list's entry of that text.
  static void DoubleClick(HWND box, const char* text) {
    HWND list = GetDlgItem(box, kLbrObjects);
    // Starting at -1 searches the whole list, and a missing text gives a negative result. The
    // assertion then leaves only this helper: the calling test goes on and fails at its own
    // checks.
    LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    ASSERT_GE(at, 0) << text;
    RECT r;
    SendMessage(list, LB_GETITEMRECT, (WPARAM)at, (LPARAM)&r);
    // The item's rectangle is in the list's client coordinates, while the mouse functions take
    // screen positions; the centre of the line is converted.
    POINT p = TstClientToScreen(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TstDoubleClick(p.x, p.y);
    TstPump();
  }
  // Counts direct children only, which is where a Select From item keeps its selectors.
  int Selectors(HITEM select, WORD type) {
    int n = 0;
    for (HITEM c = OutlGetFirstChildRaw(select); c; c = OutlGetNextSiblingRaw(c)) n += OutlItemType(c) == type;
    return n;
  }
  std::string cwd_;
};

TEST_F(Browser, OpensOnTheFolderAndIncludesADoubleClickedForm) {
  FormLibrary("forms.apl", {"frmOrders", "frmItems"});
  FormLibrary("other.apl", {"frmOther"});
  { std::ofstream(dir + "/broken.apl") << "not a library\n"; }
  // The libraries have to be on disk by now, because opening the browser is what reads the folder.
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  EXPECT_TRUE(Boxes().empty()) << "opening lists without asking or reporting: " << Boxes().front();
  // Every library of the folder was taken; the one that cannot be read left the list.
  Texts libraries = Entries(GetDlgItem(box, kLbrLibraries));
  EXPECT_EQ(libraries.size(), 2u);
  // The comparison ignores case because the listed spelling of a file name may differ from the one
  // it was written with.
  for (const std::string& l : libraries) EXPECT_NE(strcasecmp(l.c_str(), "broken.apl"), 0) << l;
  // The objects of both libraries are merged into one sorted list: frmItems comes first although
  // frmOrders was added before it.
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrObjects)), (Texts{"frmItems", "frmOrders", "frmOther"}));
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrKinds)), (Texts{"MDI Window", "Form Window", "Table Window", "Dialog Box"}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kLbrInclude)));
  // A click in the libraries or kinds list selects nothing and moves on to its button.
  for (auto [list, button] : {std::pair<int, int>{kLbrLibraries, kLbrLibrariesButton}, {kLbrKinds, kLbrObjectsButton}}) {
    HWND l = GetDlgItem(box, list);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 0, (LPARAM)&r);
    POINT p = TstClientToScreen(l, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TstClick(p.x, p.y);
    TstPump();
    // LB_GETCURSEL gives a negative value when nothing is selected.
    EXPECT_LT(SendMessage(l, LB_GETCURSEL, 0, 0), 0) << list;
    EXPECT_EQ(GetFocus(), GetDlgItem(box, button)) << list;
  }

  DoubleClick(box, "frmOrders");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kLbrInclude)));
  EXPECT_EQ(strcasecmp(TstWindowText(GetDlgItem(box, kLbrLibraryName)).c_str(), "forms.apl"), 0);
  EXPECT_FALSE(TstWindowText(GetDlgItem(box, kLbrDate)).empty()) << "the file's date shows";
  HITEM form = FindByValue(ITYP_FormWindow, "frmOrders");
  // The front of the box list is read only if there is one, since the form may be missing without
  // any message.
  ASSERT_NE(form, 0u) << (Boxes().empty() ? "" : Boxes().front());
  EXPECT_TRUE(OutlIsIncludedItem(form));
  // The included form leads back to a Select From item directly under Libraries, which in turn
  // holds a selector with the form's name.
  HITEM select = IncSourceOfIncluded(form);
  ASSERT_NE(select, 0u);
  EXPECT_EQ(OutlItemType(select), ITYP_SelectInclude);
  EXPECT_EQ(OutlGetParent(select), libs);
  EXPECT_EQ(FindByValue(ITYP_IncFormWindow, "frmOrders") != 0, true);
  // On screen the form's line is drawn in the included colour.
  COLORREF included = OedItemTextColor(form);
  // If both colours were the same, finding the colour on screen would prove nothing, so the test
  // stops here.
  ASSERT_NE(included, GetSysColor(COLOR_WINDOWTEXT));
  // The browser is closed first so that it cannot cover the lines whose pixels are read below.
  SendMessage(box, WM_CLOSE, 0, 0);
  OutlMakeVisible(form);
  OedInvalidateAllViews();
  TstPump();
  HWND view = OedMainView();
  RECT client = TstClientRectOnScreen(view);
  bool shown = false;
  // Each pixel row is hit-tested at x = 40 in view coordinates, and rows that do not belong to the
  // form are skipped. On the form's rows the scan stops at the first pixel of the included colour,
  // so one matching pixel is enough.
  for (int y = 0; y < client.bottom - client.top && !shown; y++) {
    if (OedViewHitTest(view, POINT{40, y}, nullptr, nullptr, nullptr, nullptr, nullptr) != form) continue;
    for (int x = 0; x < client.right - client.left && !shown; x++)
      shown = TstScreenPixel(client.left + x, client.top + y) == included;
  }
  EXPECT_TRUE(shown) << "the included form's line shows the included colour";
  TstSaveScreenshot(FDX_BINARY_DIR "/tests/include/library-included.png");
  Open();
  // The old handle died with the closed window, so it is fetched again before the next
  // double-click.
  box = IncLibraryBrowser();
  ASSERT_NE(box, (HWND)0);

  // A second object of that library extends the same Select From; the same one again does nothing.
  DoubleClick(box, "frmItems");
  DoubleClick(box, "frmOrders");
  // Three double-clicks on two forms leave one Select From, two selectors and a single frmOrders.
  EXPECT_EQ(Count(ITYP_SelectInclude, Value(select).c_str()), 1);
  EXPECT_EQ(Selectors(select, ITYP_IncFormWindow), 2);
  EXPECT_EQ(Count(ITYP_FormWindow, "frmOrders"), 1);
  EXPECT_TRUE(OutlIsIncludedItem(FindByValue(ITYP_FormWindow, "frmItems")));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(Browser, ALibraryIncludedWholeIsRefusedAndSettingsAreKept) {
  FormLibrary("forms.apl", {"frmOrders"});
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  // The name is taken as the browser lists it, so the whole-library include added next has the
  // same spelling and the message can be compared exactly.
  std::string name = Entries(GetDlgItem(box, kLbrLibraries)).at(0);
  Add(libs, ITYP_IncludeFile, name);
  DoubleClick(box, "frmOrders");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Library is already included: \n    " + name);
  EXPECT_EQ(Count(ITYP_SelectInclude, name.c_str()), 0);
  // "Use Path" is kept in the settings when the browser closes; the kinds keep their defaults.
  CheckDlgButton(box, kLbrUsePath, 1);
  // CheckDlgButton changes the box without notifying its parent, so the command a real click would
  // send is sent by hand.
  SendMessage(box, WM_COMMAND, kLbrUsePath, 0);
  SendMessage(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(IncLibraryBrowser(), (HWND)0);
  IncBrowseSettings s = IncReadBrowseSettings();
  EXPECT_TRUE(s.usePath);
  EXPECT_TRUE(s.show[kBrowseForms]);
  EXPECT_FALSE(s.show[kBrowseConstants]);
  EXPECT_EQ(s.extension, "apl");
  EXPECT_EQ(s.dbName, "DEMO");
  // Reads the profile directly, so that a value merely remembered in memory would not pass. The
  // default of 0 makes a missing key fail.
  EXPECT_EQ(GetProfileInt("Formidex", "IncludeUsePath", 0), 1);
}

// Objects To View and Select File Libraries answered by script: each step acts on the dialog
// that waits and posts its OK.
struct DialogScript {
  std::string pattern;                 // Objects To View: the pattern typed
  std::vector<int> kinds;              // and the kinds checked
  std::string apply;                   // Select File Libraries: a name applied, else one file moved
  Texts available;                     // what it offered
};
BOOL AnswerDialog(void* ctx) {
  DialogScript* s = (DialogScript*)ctx;
  HWND dlg = GetActiveWindow();
  // While the frame, the browser or no window at all is active, the dialog to answer is not up
  // yet, and nothing is touched.
  if (!dlg || dlg == OedFrameWindow() || dlg == IncLibraryBrowser()) return FALSE;
  // The dialogs are told apart by a control that only one of them has.
  if (GetDlgItem(dlg, kLbcPattern)) {
    SetDlgItemText(dlg, kLbcPattern, s->pattern.c_str());
    // Each box is set on or off, so kinds checked by default do not stay on beside the scripted
    // ones.
    for (int id : {kLbcMdiWindows, kLbcForms, kLbcTables, kLbcDialogs, kLbcConstants, kLbcGlobals,
                   kLbcExtLibs, kLbcExtFunctions, kLbcIntFunctions, kLbcClasses, kLbcResources})
      CheckDlgButton(dlg, id, std::find(s->kinds.begin(), s->kinds.end(), id) != s->kinds.end());
  } else if (HWND avail = GetDlgItem(dlg, kLbdAvailable)) {
    // Applying the name narrows the offered files, so it has to come before the list is recorded
    // and its first entry moved.
    if (!s->apply.empty()) {
      SetDlgItemText(dlg, kLbdPattern, s->apply.c_str());
      SendMessage(dlg, WM_COMMAND, kLbdApply, 0);
    }
    s->available.clear();
    for (int i = 0, n = (int)SendMessage(avail, LB_GETCOUNT, 0, 0); i < n; i++) {
      char buf[260] = "";
      SendMessage(avail, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
      s->available.push_back(buf);
    }
    SendMessage(avail, LB_SETCURSEL, 0, 0);
    SendMessage(dlg, WM_COMMAND, kLbdAdd, 0);
    // OK stays disabled as long as no library has been chosen, and then the step reports that it
    // has not answered.
    if (!IsWindowEnabled(GetDlgItem(dlg, IDOK))) return FALSE;
  } else {
    return FALSE;
  }
  // OK is posted rather than sent, so the dialog handles it in its own message loop after this
  // function has returned.
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

TEST_F(Browser, ObjectsToViewAndSelectFileLibrariesChangeWhatIsListed) {
  FormLibrary("forms.apl", {"frmOrders", "frmItems"});
  FormLibrary("other.apl", {"frmOther"});
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  DialogScript script;
  script.pattern = "frmO*";
  script.kinds = {kLbcForms, kLbcIntFunctions};
  // The script is installed before the command because a modal dialog keeps SendMessage from
  // returning until it is closed.
  TstSetModalScript(AnswerDialog, &script);
  SendMessage(box, WM_COMMAND, kLbrObjectsButton, 0);
  TstPump();
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kLbrPattern)), "frmO*");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kLbrPatternLabel)));
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrKinds)), (Texts{"Form Window", "Internal Function"}));
  // frmO* keeps frmOrders and frmOther, from two libraries, and drops frmItems.
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrObjects)), (Texts{"frmOrders", "frmOther"}));
  // One library chosen by its name without the extension.
  script.apply = "other";
  SendMessage(box, WM_COMMAND, kLbrLibrariesButton, 0);
  TstPump();
  // The script object is local to this test, so the pointer to it is withdrawn before it goes out
  // of scope.
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(script.available, (Texts{"other.apl"}));
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrLibraries)), (Texts{"other.apl"}));
  // The pattern set in the first dialog still applies; the narrower choice of libraries is what
  // removes frmOrders.
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrObjects)), (Texts{"frmOther"}));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(Browser, TypingANameSelectsItsObject) {
  FormLibrary("forms.apl", {"frmOrders", "frmItems"});
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  HWND edit = GetDlgItem(box, kLbrNameEdit);
  // Keystrokes go to the focused window, so the edit needs the focus before typing starts.
  SetFocus(edit);
  TstType("frmI");
  HWND list = GetDlgItem(box, kLbrObjects);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  ASSERT_GE(sel, 0);
  char text[64] = "";
  SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
  // The typed text is a prefix, and the first object beginning with it is selected: "frmI" passes
  // over frmOrders.
  EXPECT_STREQ(text, "frmItems");
  EXPECT_EQ(TstWindowText(edit), "frmI") << "the edit keeps what was typed";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kLbrInclude)));
}

TEST_F(Browser, DatabaseModeListsNothingAndKeepsItsSettings) {
  FormLibrary("forms.apl", {"frmOrders"});
  // The mode is chosen by the profile, so both values are written before the browser opens.
  WriteProfileString("Formidex", "IncludeIsFile", "0");
  WriteProfileString("Formidex", "IncludeDbName", "ORDERS");
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  EXPECT_EQ(SendDlgItemMessage(box, kLbrLibraries, LB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, kLbrDbLabel)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, kLbrDirLabel)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, kLbrUsePath)));
  SendMessage(box, WM_COMMAND, kLbrLibrariesButton, 0);   // does nothing
  EXPECT_EQ(SendDlgItemMessage(box, kLbrLibraries, LB_GETCOUNT, 0, 0), 0);
  SendMessage(box, WM_COMMAND, kLbrDbMode, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "This option is currently disabled.");
  SendMessage(box, WM_CLOSE, 0, 0);
  // The default here is the opposite of the expected value, so a lost key would be noticed.
  EXPECT_EQ(GetProfileInt("Formidex", "IncludeIsFile", 1), 0);
  char db[16] = "";
  GetProfileString("Formidex", "IncludeDbName", "", db, sizeof db);
  EXPECT_STREQ(db, "ORDERS");
}

TEST_F(Browser, UsePathNamesTheLibraryWithItsFolder) {
  FormLibrary("forms.apl", {"frmOrders"});
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  // No click is announced to the dialog this time, and the box's state must still count when the
  // form is included.
  CheckDlgButton(box, kLbrUsePath, 1);
  DoubleClick(box, "frmOrders");
  HITEM form = FindByValue(ITYP_FormWindow, "frmOrders");
  ASSERT_NE(form, 0u) << (Boxes().empty() ? "" : Boxes().front());
  std::string library = Value(IncSourceOfIncluded(form));
  std::string folder = IncBrowseDirectory();
  // Stops the test before back() is called on an empty string.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  // The folder already ends in a backslash, so the library's value is simply folder plus file
  // name; only the file name is compared without regard to case.
  EXPECT_EQ(library.substr(0, folder.size()), folder);
  EXPECT_EQ(strcasecmp(library.substr(folder.size()).c_str(), "forms.apl"), 0) << library;
}

TEST_F(Browser, ARefillReportsALibraryThatCannotBeLoadedAndDropsIt) {
  FormLibrary("forms.apl", {"frmOrders"});
  FormLibrary("other.apl", {"frmOther"});
  HWND box = Open();
  ASSERT_NE(box, (HWND)0);
  // Both libraries must load at first, since opening drops a broken one silently. Only a file
  // spoilt afterwards is reported by the refill.
  ASSERT_EQ(SendDlgItemMessage(box, kLbrLibraries, LB_GETCOUNT, 0, 0), 2);
  { std::ofstream(dir + "/other.apl", std::ios::trunc) << "spoilt\n"; }
  DialogScript script;
  script.kinds = {kLbcForms};
  TstSetModalScript(AnswerDialog, &script);
  // Confirming Objects To View refills the lists, which loads the libraries from disk again.
  SendMessage(box, WM_COMMAND, kLbrObjectsButton, 0);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(strcasecmp(Boxes().back().c_str(), "Couldn't load outline, other.apl"), 0) << Boxes().back();
  EXPECT_EQ(Entries(GetDlgItem(box, kLbrObjects)), (Texts{"frmOrders"}));
  EXPECT_EQ(SendDlgItemMessage(box, kLbrLibraries, LB_GETCOUNT, 0, 0), 1);
}

// The browser on the sample libraries with a form selected, as the documentation shows it.
TEST_F(Browser, Screenshot) {
  HWND box = Open(std::string(FDX_BINARY_DIR) + "/samples/lib");
  ASSERT_NE(box, (HWND)0);
  HWND list = GetDlgItem(box, kLbrObjects);
  LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"frmCustomer");
  ASSERT_GE(at, 0);
  RECT r;
  SendMessage(list, LB_GETITEMRECT, (WPARAM)at, (LPARAM)&r);
  POINT p = TstClientToScreen(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // A single click selects the form and puts its name in the edit, without including it as a
  // double-click would.
  TstClick(p.x, p.y);
  TstPump();
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kLbrNameEdit)), "frmCustomer");
  EXPECT_TRUE(TstSaveScreenshot(FDX_BINARY_DIR "/tests/include/library-browser.png"));
}

}  // namespace
