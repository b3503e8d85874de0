// The Outline Options box on the headless screen: opened with F2, its item lists for a selected
// line (conditions, templates, classes, message names), its value lists while a statement, an
// On or Case line or a choice is edited, the Add of both modes, the owner-drawn entries and the
// type icons of the shared item lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/edit.h"
#include "editor/itemlist.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/editor/keys.h"
#include "tests/fdxide/idetest.h"

namespace {

// Texts of the message boxes raised since SetUp, oldest first. It is global because the hook that
// SetUp installs is a plain function pointer and can capture nothing. Several tests end by
// expecting it to be empty, which shows that no step raised a message.
std::vector<std::string> g_boxes;


// Reads a list of the box back in display order, so comparing the whole vector also checks the
// sorting. LB_GETTEXT is given no buffer size: an entry must fit in 512 bytes with its terminator.
// An entry may hold a tab followed by the path of the scope it comes from.
std::vector<std::string> Entries(int id) {
  HWND list = GetDlgItem(OedOptionsBox(), id);
  std::vector<std::string> out;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[512];
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}
// Compares whole entries, so a name with a path has to be given as "fnInit\tfrmCustomer"; "fnInit"
// alone would not be found.
bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

// Starts the program for a test and takes it down again. A test calls Open first, then OpenBox,
// because F2 needs the running outline window; after that it selects or edits items and reads the
// lists, which follow the outline.
class OptionsBox : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    // The vector outlives a test, so texts left by the one before would spoil the checks for an
    // empty list.
    g_boxes.clear();
    // Answers each box with OK at once, so that no modal loop waits for a user. The former
    // procedure is kept for TearDown.
    prev_ = MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
      g_boxes.push_back(text ? text : "");
      return IDOK;
    });
  }
  // Undoes SetUp in reverse. The program is closed while the message hook is still in place, so a
  // box raised during the cleanup is caught as well. The option flags are not part of the fixture
  // and would otherwise carry a switched-off List Globals into the next test.
  void TearDown() override {
    if (started_) MaiExitCleanup();
    OedSetOptFlags(OPT_INITIAL);
    MsgSetBoxProc(prev_);
    IdeFixture::TearDown();
  }
  // A failed ASSERT here leaves this function, not the calling test. started_ is set after the
  // start has succeeded, so TearDown does not clean up a program that never ran. On failure the
  // first message box caught is printed as the likely reason.
  void Open(const std::string& file) {
    ASSERT_TRUE(MaiStartup(0, file.c_str(), SW_SHOWNORMAL)) << (g_boxes.empty() ? "" : g_boxes[0]);
    started_ = true;
    TstPump();
  }
  void OpenBox() {
    Key(VK_F2);
    ASSERT_NE(OedOptionsBox(), 0);
    Pump();
  }
  // Selects an item in the outline, which then has the focus.
  void Select(HITEM item) {
    // The options box may be the active window at this point, so the outline frame is activated
    // before the item is selected and the view takes the focus. The final Pump lets the box react
    // to the new selection before a test reads its lists.
    SetActiveWindow(OedFrameWindow());
    OedSelectAndShow(item, TRUE, 0, FALSE);
    if (HWND view = OedActiveView()) SetFocus(view);
    Pump();
  }
  MsgBoxProc prev_ = nullptr;
  bool started_ = false;
};

std::string Sample(const char* name) { return std::string(FDX_SOURCE_DIR) + "/samples/" + name; }

// forms.apt with a few more names: an application constant that is a message and one that is
// not, an internal function with two parameters and a description, and in the form a function
// whose actions set a local variable and select on it, a window parameter and a window variable.
std::string NamesFixture() {
  // Both streams are binary, because the search below relies on the CR LF line ends and the
  // written file has to keep them.
  std::ifstream in(Sample("forms.apt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Inserts add behind the first line that equals line, tabs included. The match begins at the
  // line feed before it, so the insertion point is one character for that feed, the line itself
  // and two for its CR LF: with "\t\t\tUser", 7 characters, that is at + 10. Matching the whole
  // line keeps "\t\tFunctions" from hitting "\t\tInternal Functions".
  auto after = [&](const std::string& line, const std::string& add) {
    size_t at = text.find("\n" + line + "\r\n");
    EXPECT_NE(at, std::string::npos) << line;
    std::string crlf;
    for (char c : add) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (at != std::string::npos) text.insert(at + line.size() + 3, crlf);
  };
  // The number of tabs is the outline level, so these two lines become children of User, one level
  // deeper.
  after("\t\t\tUser", "\t\t\t\tNumber: KOM_Refresh = 0x4001\n\t\t\t\tNumber: nMaxRows = 100\n");
  after("\t\tInternal Functions",
        "\t\t\tFunction: fnTotal\n\t\t\t\tDescription: Adds up\n\t\t\t\tReturns\n\t\t\t\tParameters\n"
        "\t\t\t\t\tNumber: nA\n\t\t\t\t\tString: sB\n\t\t\t\tStatic Variables\n\t\t\t\tLocal variables\n"
        "\t\t\t\tActions\n");
  // The first "\t\tFunctions" line in the text is taken, and the tests expect it to be that of
  // frmCustomer. The same holds for the two window sections below.
  after("\t\tFunctions",
        "\t\t\tFunction: fnInit\n\t\t\t\tDescription:\n\t\t\t\tReturns\n\t\t\t\tParameters\n"
        "\t\t\t\tStatic Variables\n\t\t\t\tLocal variables\n\t\t\t\t\tNumber: i\n\t\t\t\tActions\n"
        "\t\t\t\t\tSet i = 1\n\t\t\t\t\tSelect Case i\n\t\t\t\t\t\tCase 1\n");
  after("\t\tWindow Parameters", "\t\t\tNumber: nParam\n");
  after("\t\tWindow Variables", "\t\t\tString: sName\n");
  // The process id keeps test processes that run side by side from writing the same file. The
  // caller removes the file when it is done.
  std::string path = std::string(testing::TempDir()) + "options_names_" + std::to_string(getpid()) + ".apt";
  // The unnamed stream is destroyed at the end of this statement, which closes the file; it is
  // complete when the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

// Edits item in place, the outline having the focus.
#define EDIT(item)                    \
  do {                                \
    Select(item);                     \
    Key(VK_TAB);                      \
    ASSERT_NE(OedEditControl(), 0);   \
    Pump();                           \
  } while (0)

// Picks the combo entry whose item data is the given OPT_ bit, so the tests do not depend on the
// entries' order or wording. With no such entry the selection stays as it was, and the
// notification is sent all the same.
void ChooseCategory(int combo, WORD bit) {
  HWND box = OedOptionsBox(), c = GetDlgItem(box, combo);
  int n = (int)SendMessage(c, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    if ((WORD)SendMessage(c, CB_GETITEMDATA, (WPARAM)i, 0) == bit) SendMessage(c, CB_SETCURSEL, (WPARAM)i, 0);
  // CB_SETCURSEL sends no notification of its own, so the box is told here, or its list would keep
  // the old category. The long parameter holds the control in its low word and the notification
  // code in its high word.
  SendMessage(box, WM_COMMAND, (WPARAM)combo, MAKELONG((WORD)(uintptr_t)c, CBN_SELCHANGE));
}


// The edit's text and its selection.
std::string EditText() { return TstWindowText(OedEditControl()); }
// EM_GETSEL returns the start in the low word and the end, which is exclusive, in the high word.
// Equal values mean a caret without a selection.
std::pair<int, int> EditSelection() {
  DWORD sel = (DWORD)SendMessage(OedEditControl(), EM_GETSEL, 0, 0);
  return {LOWORD(sel), HIWORD(sel)};
}
// Selects an entry and sends the command of the Add button that belongs to that list, without the
// mouse. The list sends no selection change for LB_SETCURSEL, so Add has to work from the list's
// current selection. The entry must be given whole, with its tab and path if it has one.
void AddFrom(int listId, const char* entry) {
  HWND box = OedOptionsBox(), list = GetDlgItem(box, listId);
  LRESULT i = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)entry);
  ASSERT_GE(i, 0) << entry;
  SendMessage(list, LB_SETCURSEL, (WPARAM)i, 0);
  SendMessage(box, WM_COMMAND, listId == kOptLeftList ? kOptLeftAdd : kOptRightAdd, 0);
  Pump();
}

TEST_F(OptionsBox, F2OpensTheBoxAndItsItemListsFollowTheSelection) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND box = OedOptionsBox();
  EXPECT_EQ(TstWindowText(box), "Formidex - Outline Options");
  EXPECT_EQ(GetProp(box, "FX:OptionsBox"), (HANDLE)1);
  // A form: beside it the top-level windows; it takes no lines of its own.
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_NE(form, 0);
  Select(form);
  // The full comparison fixes the alphabetical order too, and that nothing else is offered beside
  // a form.
  EXPECT_EQ(Entries(kOptLeftList),
            (std::vector<std::string>{"Dialog Box", "Form Window", "Lumora Table Window", "MDI Window", "Table Window"}));
  EXPECT_TRUE(Entries(kOptRightList).empty());
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kOptRightAdd)));
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptLeftAdd)), "Add &Same Level");
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptLeftSearch)), "Dialog Box");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kOptLeftCombo)));
  // A push button's Message Actions: "On" and the messages a push button receives.
  HITEM save = FindByValue(ITYP_PushButton, "pbSave");
  HITEM actions = OutlFindChild(save, ITYP_OnActions, FALSE);
  ASSERT_NE(actions, 0);
  Select(actions);
  std::vector<std::string> right = Entries(kOptRightList);
  EXPECT_TRUE(Has(right, "On"));
  EXPECT_TRUE(Has(right, "On KOM_Click"));
  EXPECT_TRUE(Has(right, "On KOM_User"));
  EXPECT_FALSE(Has(right, "On KOM_SqlError"));    // Application Actions only
  EXPECT_FALSE(Has(right, "On KOM_Validate"));    // fields only
  EXPECT_FALSE(Has(right, "On KOM_Close"));       // windows only
  // Added, a message entry makes its On line, selected.
  AddFrom(kOptRightList, "On KOM_SetFocus");
  // The new line is expected at the end of the Message Actions, so the last child is the one to
  // look at.
  HITEM on = OutlGetLastChildRaw(actions);
  EXPECT_EQ(OutlItemType(on), ITYP_OnMessage);
  EXPECT_EQ(Value(on), "KOM_SetFocus");
  EXPECT_TRUE(OutlIsSelected(on));
  // Two items selected: nothing to offer.
  Select(save);
  // Checked before the second item joins the selection, so that the empty lists below can be put
  // down to the two items and not to the push button itself.
  EXPECT_FALSE(Entries(kOptLeftList).empty());
  EdcToggleItemSelectionCur(FindByValue(ITYP_PushButton, "pbClose"), 0, TRUE);
  Pump();
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 2);
  EXPECT_TRUE(Entries(kOptLeftList).empty());
  EXPECT_TRUE(Entries(kOptRightList).empty());
  // Closed, it is forgotten; F2 opens it again.
  SendMessage(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(OedOptionsBox(), 0);
  OpenBox();
  EXPECT_TRUE(g_boxes.empty());
}

TEST(OptionsRules, WhichAddableEntriesAreOffered) {
  ASSERT_TRUE(ItypLoad());
  struct Case {
    const char* name;
    WORD type;
    BYTE condition;
    BOOL hasValue;
    int value;
    BOOL templates;
    BOOL offered;
  };
  // A condition of 0 lets any value pass, here 7. Another condition has to equal the parent's
  // value, so 3 accepts 3 and refuses 2, but it is ignored when the parent has no value. The
  // database include stays out even with the templates switched on.
  const Case kCases[] = {
      {"plain entry", ITYP_SetStmt, 0, TRUE, 7, FALSE, TRUE},
      {"condition met", ITYP_SetStmt, 3, TRUE, 3, FALSE, TRUE},
      {"condition not met", ITYP_SetStmt, 3, TRUE, 2, FALSE, FALSE},
      {"condition, parent without value", ITYP_SetStmt, 3, FALSE, 0, FALSE, TRUE},
      {"database include never", ITYP_DBInclude, 0, FALSE, 0, TRUE, FALSE},
      {"nameless type", ITYP_TextItem, 0, FALSE, 0, FALSE, FALSE},
      {"template type", ITYP_TplOnMethod, 0, FALSE, 0, FALSE, FALSE},
      {"template type with -w", ITYP_TplOnMethod, 0, FALSE, 0, TRUE, TRUE},
      {"last template type with -w", ITYP_TplOnIfStmt, 0, FALSE, 0, TRUE, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OedSetOfferTemplates(c.templates);
    EXPECT_EQ(OedOptOffersEntry(c.type, c.condition, c.hasValue, c.value), c.offered);
  }
  // The switch is global to the program and would still be on for later tests in the same process.
  OedSetOfferTemplates(FALSE);
}

TEST(OptionsRules, TheDescriptionKeyWrapsTo1) {
  // The counter holds the last key given out and is advanced before it is returned: from 29999
  // comes 30000, the highest key, and then 1. Zero is skipped.
  OedOptSetDescriptionKey(29999);
  EXPECT_EQ(OedOptNextDescriptionKey(), 30000);
  EXPECT_EQ(OedOptNextDescriptionKey(), 1);
  EXPECT_EQ(OedOptNextDescriptionKey(), 2);
}

TEST(OptionsRules, ParameterTemplates) {
  struct Case {
    const char* name;
    std::vector<WORD> params;
    const char* text;
    int start, end;
  };
  // start and end enclose the text between the outer blanks, end being exclusive. In the third
  // case Number covers 2 to 8, Window_Handle 10 to 23 and Template 25 to 33, with two characters
  // for each separator. Without parameters both are 2, the place between the two blanks.
  const Case kCases[] = {
      {"none: caret between the blanks", {}, "(  )", 2, 2},
      {"one", {ITYP_ExtString}, "( String )", 2, 8},
      {"receive and return kinds", {ITYP_ExtRetNumber, ITYP_RetWindowVar, ITYP_ExtTemplate}, "( Number, Window_Handle, Template )", 2, 33},
      {"unnamed kinds", {ITYP_ExtLongString, ITYP_ExtRetLongString}, "( ???, ??? )", 2, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int start = -1, end = -1;
    EXPECT_EQ(OedOptTemplate(c.params, &start, &end), c.text);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  // A long list stops before the template passes 399 characters.
  std::vector<WORD> many(200, ITYP_ExtWindow);
  // Null may be passed for both positions when just the text is wanted.
  std::string t = OedOptTemplate(many, nullptr, nullptr);
  // The closing " )" comes on top of the 399 characters, hence 401. The lower bound below makes
  // sure that the list is not cut long before the limit, and the last check that a cut template is
  // still closed.
  EXPECT_LE(t.size(), 401u);
  EXPECT_GT(t.size(), 380u);
  EXPECT_EQ(t.substr(t.size() - 2), " )");
}

TEST_F(OptionsBox, ValueListsOfAStatementInAFormFunction) {
  std::string path = NamesFixture();
  Open(path);
  OpenBox();
  HWND box = OedOptionsBox();
  HITEM set = FindByValue(ITYP_SetStmt, "i = 1");
  ASSERT_NE(set, 0);
  // EDIT is a macro so that a failed ASSERT in it ends the test itself; in a function it would end
  // the function alone.
  EDIT(set);
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptLeftAdd)), "Set to &Function");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kOptLeftCombo)));
  // Functions: the form's own with its path, the internal ones and the built-ins.
  std::vector<std::string> left = Entries(kOptLeftList);
  EXPECT_TRUE(Has(left, "fnInit\tfrmCustomer"));
  EXPECT_TRUE(Has(left, "fnTotal"));
  EXPECT_TRUE(Has(left, "KorMessageBox"));
  struct Category {
    WORD bit;
    const char* button;
    std::vector<std::string> names;
  };
  // The lists are compared whole and in order. A local variable carries the path of its function,
  // a window's variable that of its window, and a global such as sGreeting has no path. That
  // nMaxRows is missing from the variables shows that user constants are kept apart.
  const Category kCategories[] = {
      {OPT_VARIABLES, "Set to &Variable", {"i\tfrmCustomer.fnInit", "sGreeting", "sName\tfrmCustomer"}},
      {OPT_WINDOWS, "Set to &Window", {"dfCity\tfrmCustomer", "dfName\tfrmCustomer", "frmCustomer", "frmOrders",
                                       "pbClose\tfrmCustomer", "pbSave\tfrmCustomer"}},
      {OPT_PARAMETERS, "Set to &Parameter", {"nParam\tfrmCustomer"}},
  };
  for (const Category& c : kCategories) {
    SCOPED_TRACE(c.button);
    ChooseCategory(kOptRightCombo, c.bit);
    EXPECT_EQ(Entries(kOptRightList), c.names);
    EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptRightAdd)), c.button);
  }
  // Constants: the application's (only names) and the system's.
  ChooseCategory(kOptRightCombo, OPT_CONSTANTS);
  std::vector<std::string> constants = Entries(kOptRightList);
  EXPECT_TRUE(Has(constants, "nMaxRows"));
  EXPECT_TRUE(Has(constants, "KOM_Refresh"));
  EXPECT_TRUE(Has(constants, "KOM_Click"));
  // List Globals off: only the names of the enclosing scopes stay.
  SendMessage(box, WM_COMMAND, kOptGlobals, 0);
  EXPECT_FALSE(OedOptFlags() & OPT_GLOBALS);
  EXPECT_EQ(Entries(kOptLeftList), (std::vector<std::string>{"fnInit\tfrmCustomer"}));
  EXPECT_TRUE(Entries(kOptRightList).empty());
  remove(path.c_str());
}

TEST_F(OptionsBox, AddSameLevelMakesTheChosenItemAfterTheSelectedOne) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND box = OedOptionsBox();
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_NE(form, 0);
  // Out of the way of the outline's first lines; a click on the form's line selects it.
  SetWindowPos(box, 0, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetActiveWindow(OedFrameWindow());
  HWND view = OedActiveView();
  RECT label, value;
  ASSERT_TRUE(OedItemRects(view, form, &label, &value, FALSE));
  POINT at = TstClientToScreen(view, label.left + 4, (label.top + label.bottom) / 2);
  TstClick(at.x, at.y);
  Pump();
  ASSERT_TRUE(OutlIsSelected(form));
  // "Form Window" in the left list, then Add Same Level.
  HWND list = GetDlgItem(box, kOptLeftList);
  // LB_FINDSTRING looks for a beginning and ignores case; the start index of -1 searches from the
  // top.
  LRESULT index = SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)"Form Window");
  ASSERT_GE(index, 0);
  RECT r;
  SendMessage(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
  // LB_GETITEMRECT gives client coordinates of the list, which the mouse cannot use. The button's
  // rectangle further down comes in screen coordinates and needs no conversion.
  POINT p = TstClientToScreen(list, r.left + 30, (r.top + r.bottom) / 2);
  TstClick(p.x, p.y);
  Pump();
  // The click must have both selected the entry and copied its text to the search edit.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), index);
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptLeftSearch)), "Form Window");
  RECT b = TstWindowRect(GetDlgItem(box, kOptLeftAdd));
  TstClick((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  Pump();
  HITEM added = OutlGetNextSibling(form);
  ASSERT_NE(added, 0);
  EXPECT_EQ(OutlItemType(added), ITYP_FormWindow);
  // The new form needs its name: it is opened for editing, and the box offers values.
  EXPECT_EQ(OedEditedItem(), added);
  EXPECT_NE(OutlFindChild(added, ITYP_FormContents, FALSE), 0);
  // A window's name has nothing to choose from.
  EXPECT_FALSE(IsWindowEnabled(list));
  EXPECT_TRUE(Entries(kOptLeftList).empty());
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OptionsBox, AddWritesNamesAndFunctionTemplatesIntoTheEdit) {
  std::string path = NamesFixture();
  Open(path);
  OpenBox();
  HITEM set = FindByValue(ITYP_SetStmt, "i = 1");
  EDIT(set);
  // The whole value is selected: a variable replaces it.
  SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(4, 5));
  ChooseCategory(kOptRightCombo, OPT_VARIABLES);
  AddFrom(kOptRightList, "sName\tfrmCustomer");
  EXPECT_EQ(EditText(), "Set sName = 1");
  EXPECT_EQ(GetFocus(), OedEditControl());
  // A function without parameters: the caret between the two blanks.
  int end = (int)EditText().size();
  SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(end - 1, end));
  AddFrom(kOptLeftList, "KorGetVersion");
  EXPECT_EQ(EditText(), "Set sName = KorGetVersion(  )");
  // The name KorGetVersion has 13 letters, and "( " adds two: inserted at 12, it leaves the caret
  // at 27, between the blanks.
  EXPECT_EQ(EditSelection(), std::make_pair(end - 1 + 15, end - 1 + 15));
  // With parameters: their type names, selected; the catalogue's and the outline's.
  SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(12, 29));
  AddFrom(kOptLeftList, "fnTotal");
  EXPECT_EQ(EditText(), "Set sName = fnTotal( Number, String )");
  EXPECT_EQ(EditSelection(), std::make_pair(21, 35));
  SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(12, 37));
  AddFrom(kOptLeftList, "KorMessageBox");
  EXPECT_EQ(EditText(), "Set sName = KorMessageBox( String, String, Number )");
  Key(VK_RETURN);
  // Return stores the text without its keyword in the same item; no second statement is made.
  EXPECT_EQ(FindByValue(ITYP_SetStmt, "sName = KorMessageBox( String, String, Number )"), set);
  remove(path.c_str());
}

TEST_F(OptionsBox, ACaseLineOffersConstants) {
  std::string path = NamesFixture();
  Open(path);
  OpenBox();
  HWND box = OedOptionsBox();
  HITEM line = FindByValue(ITYP_JumpCase, "1");
  ASSERT_NE(line, 0);
  EDIT(line);
  EXPECT_TRUE(Entries(kOptLeftList).empty());
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kOptLeftList)));
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptRightAdd)), "Set to &Constant");
  std::vector<std::string> right = Entries(kOptRightList);
  EXPECT_TRUE(Has(right, "nMaxRows"));
  EXPECT_TRUE(Has(right, "KOM_Click"));
  // The test sets no selection of its own: Add replaces what the edit had selected when it opened,
  // here the 1.
  AddFrom(kOptRightList, "nMaxRows");
  EXPECT_EQ(EditText(), "Case nMaxRows");
  remove(path.c_str());
}

TEST_F(OptionsBox, AChoiceListOffersItsChoicesInOrder) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND box = OedOptionsBox();
  // The path is a list of item types, one for each level down from the root, ended by 0.
  HITEM type = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlineState, 0});
  ASSERT_NE(type, 0);
  Select(type);
  ASSERT_TRUE(OedEditItemAll(OedActiveView(), type));
  Pump();
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptLeftAdd)), "&Set Item Value");
  std::vector<std::string> expected;
  // The expected entries come from the same table of choices the type uses, so the test holds when
  // choices are added. Entries without a name are left out, as they cannot be shown.
  for (const ItypChoice* e = ItypEnumList(ItypValueKind(ITYP_OutlineState)); e; e = ItypEnumNext(e))
    if (e->name && *e->name) expected.push_back(e->name);
  // With fewer entries the order would say little, and expected[1] is used below.
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(Entries(kOptLeftList), expected);
  EXPECT_TRUE(Entries(kOptRightList).empty());
  AddFrom(kOptLeftList, expected[1].c_str());
  EXPECT_EQ(EditText(), expected[1]);   // a line without children edits its value alone
  Key(VK_RETURN);
  char buf[64];
  // Read back as text from the stored value, which shows that the chosen entry was understood and
  // kept, not just displayed.
  AttrCopyValueText(type, ITYP_OWN_VALUE, buf, sizeof buf);
  EXPECT_EQ(buf, expected[1]);
}

TEST(TypeIcons, OriginsOnTheGrid) {
  ASSERT_TRUE(ItypLoad());
  struct Case {
    const char* name;
    WORD type, parent;
    POINT at;
  };
  // Rows are 18 pixels apart, counted from 5: 149 is 5 + 8 * 18. The type gives the row and the
  // parent may change the column: a number stands at y 95 as a variable at x 78, as a user
  // constant at 97 and as a parameter at 191. The cell {0, 23} is the answer for a type that has
  // no icon.
  const Case kCases[] = {
      {"form window", ITYP_FormWindow, ITYP_Application, {153, 149}},
      {"table window", ITYP_TableWindow, ITYP_Application, {153, 131}},
      {"child table", ITYP_ChildTable, ITYP_FormContents, {153, 131}},
      {"data field", ITYP_Field, ITYP_FormContents, {153, 113}},
      {"multiline field", ITYP_MultilineText, ITYP_FormContents, {153, 77}},
      {"radio button", ITYP_RadioButton, ITYP_FormContents, {153, 203}},
      {"check box", ITYP_CheckBox, ITYP_FormContents, {153, 185}},
      {"resources", ITYP_Resources, ITYP_Globals, {210, 23}},
      {"application description", ITYP_Application, 0, {40, 5}},
      {"a variable", ITYP_NumberVar, ITYP_Variables, {78, 95}},
      {"a parameter", ITYP_NumberVar, ITYP_IntParameters, {191, 95}},
      {"an external parameter", ITYP_ExtNumber, ITYP_ExtParameters, {191, 95}},
      {"a user constant", ITYP_NumberVar, ITYP_UserConstants, {97, 95}},
      {"a system constant", ITYP_StringVar, ITYP_SystemConstants, {97, 131}},
      {"a type without an icon", ITYP_WindowLeft, ITYP_OptionsPosition, {0, 23}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    POINT p = OedTypeIconCell(c.type, c.parent);
    EXPECT_EQ(p.x, c.at.x);
    EXPECT_EQ(p.y, c.at.y);
  }
  POINT included = {};
  OedIncludedIconCell(&included);
  EXPECT_EQ(included.x, 2);
  EXPECT_EQ(included.y, 5);
}

// Pixels of a memory DC into which one entry was drawn.
struct Drawn {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  Drawn() {
    // The bitmap is made for the screen DC. A new memory DC holds a monochrome bitmap, and one
    // made compatible with that would have no colours to count.
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 240, 20);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bitmap);
  }
  // A bitmap cannot be deleted while a DC holds it, so the old one is selected back first. The
  // handles are owned, so a Drawn must not be copied.
  ~Drawn() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Counts pixels of exactly colour c in the columns from x0 up to but not including x1, over the
  // full height.
  int Count(COLORREF c, int x0 = 0, int x1 = 240) const {
    int n = 0;
    for (int y = 0; y < 20; y++)
      for (int x = x0; x < x1; x++) n += GetPixel(dc, x, y) == c;
    return n;
  }
};
// Builds the request a control would send for one entry. The rectangle has the size of the bitmap
// in Drawn, so nothing is drawn outside what Count sees. For the combos data is the OPT_ bit of
// the category.
DRAWITEMSTRUCT DrawRequest(HDC dc, UINT id, DWORD data, UINT state) {
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = 0;
  dis.CtlID = id;
  dis.itemID = 0;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hDC = dc;
  dis.rcItem = RECT{0, 0, 240, 20};
  dis.itemData = data;
  return dis;
}

TEST_F(OptionsBox, OwnerDrawnEntries) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND list = GetDlgItem(OedOptionsBox(), kOptLeftList);
  COLORREF gray = GetSysColor(COLOR_GRAYTEXT), text = GetSysColor(COLOR_WINDOWTEXT);
  // If the two system colours were equal, the counts below could not tell a disabled entry from an
  // enabled one.
  ASSERT_NE(gray, text);
  // A disabled entry is written in gray, an enabled one in its colour; the icon comes first.
  OedListEntry e;
  e.text = "Constants";
  e.colour = text;
  e.icons = 1;
  e.icon[0] = OedTypeIconCell(ITYP_FormWindow, 0);
  for (BOOL disabled : {TRUE, FALSE}) {
    SCOPED_TRACE(disabled ? "disabled" : "enabled");
    // A new bitmap for each pass, or pixels of the disabled entry would be counted with the
    // enabled one.
    Drawn d;
    DRAWITEMSTRUCT dis = DrawRequest(d.dc, kOptLeftList, 0, 0);
    e.disabled = disabled;
    ASSERT_TRUE(OedDrawListEntry(list, WM_DRAWITEM, (LPARAM)&dis, &e));
    // The text starts behind a margin of 1, the icon and a gap of 3. Counting from there keeps
    // gray or black pixels of the icon out of the text's count.
    int textX = 1 + kOedIconWidth + 3;
    EXPECT_EQ(d.Count(gray, textX) > 0, disabled != FALSE);
    EXPECT_EQ(d.Count(text, textX) > 0, disabled == FALSE);
    // The form icon's navy title bar, through the mask onto the window colour.
    EXPECT_GT(d.Count(RGB(0, 0, 128), 0, textX), 10);
    // Magenta is the background of the icon strip. A single pixel of it would mean that the icon
    // was copied without its mask.
    EXPECT_EQ(d.Count(RGB(255, 0, 255)), 0);
  }
  // List Globals off grays "Kor Functions", "Constants" and "Resources" in the combos.
  HWND box = OedOptionsBox();
  struct Case {
    int combo;
    WORD bit;
    BOOL grayWithoutGlobals;
  };
  const Case kCases[] = {{kOptLeftCombo, OPT_KOR_FUNCTIONS, TRUE}, {kOptLeftCombo, OPT_USER_FUNCTIONS, FALSE},
                         {kOptRightCombo, OPT_CONSTANTS, TRUE},    {kOptRightCombo, OPT_RESOURCES, TRUE},
                         {kOptRightCombo, OPT_VARIABLES, FALSE},   {kOptRightCombo, OPT_WINDOWS, FALSE}};
  HITEM set = FindByValue(ITYP_SetStmt, "dfName = sGreeting");
  EDIT(set);   // the combos are enabled while a statement is edited
  SendMessage(box, WM_COMMAND, kOptGlobals, 0);
  ASSERT_FALSE(OedOptFlags() & OPT_GLOBALS);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bit);
    Drawn d;
    DRAWITEMSTRUCT dis = DrawRequest(d.dc, (UINT)c.combo, c.bit, 0);
    // Sent to the box, which has to find out from the control id and the item data which category
    // it draws and whether List Globals allows it.
    SendMessage(box, WM_DRAWITEM, 0, (LPARAM)&dis);
    EXPECT_EQ(d.Count(gray) > 0, c.grayWithoutGlobals);
  }
}

TEST_F(OptionsBox, EveryIconOfTheLookupIsDrawnInTheStrip) {
  Open(Sample("forms.apt"));
  HBITMAP strip = LoadBitmap(KrnProgramInstance(), MAKEINTRESOURCE(125));
  ASSERT_NE(strip, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, strip);
  // Counts the pixels in one icon cell that are not the magenta background, so an empty cell gives
  // 0.
  auto drawn = [&](POINT p) {
    int n = 0;
    for (int y = p.y; y < p.y + kOedIconHeight; y++)
      for (int x = p.x; x < p.x + kOedIconWidth; x++) n += GetPixel(dc, x, y) != RGB(255, 0, 255);
    return n;
  };
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++) {
    // The parent can move a type to another column, so each type is looked up without a parent, as
    // a parameter and as a user constant.
    for (WORD parent : {(WORD)0, (WORD)ITYP_IntParameters, (WORD)ITYP_UserConstants}) {
      POINT p = OedTypeIconCell(t, parent);
      // This cell means that the type has no icon, so there is nothing to find in the strip.
      if (p.x == 0 && p.y == 23) continue;
      EXPECT_GT(drawn(p), 20) << "type " << t << " at " << p.x << "," << p.y;
    }
  }
  // Cells that are not looked up by type and parent: the one for the document's root, the one for
  // the built-in names and the one for included items.
  POINT cells[] = {OedTypeIconOrigin(OutlDocRoot()), OedBuiltinIconCell(), {2, 5}};
  for (POINT p : cells) EXPECT_GT(drawn(p), 10) << p.x << "," << p.y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(strip);
}

TEST_F(OptionsBox, TheSwitchesTheirKeysAndThePlaceOfTheBox) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND box = OedOptionsBox();
  HMENU sys = GetSystemMenu(box, FALSE);
  ASSERT_NE(sys, 0);
  auto state = [&](UINT id) { return GetMenuState(sys, id, MF_BYCOMMAND); };
  // Outside a statement the switches are grayed and their keys do nothing.
  Select(FindByValue(ITYP_FormWindow, "frmCustomer"));
  Pump();
  for (UINT id : {kOptStandard, kOptClass, kOptBoth, kOptGlobals}) EXPECT_TRUE(state(id) & MF_GRAYED) << id;
  EXPECT_TRUE(state(kOptGlobals) & MF_CHECKED);
  EXPECT_TRUE(state(kOptBoth) & MF_CHECKED);
  // Sent directly, since a grayed menu entry cannot be chosen with the mouse. The box has to
  // refuse the command itself, and the flags keep their initial value.
  SendMessage(box, WM_SYSCOMMAND, kOptGlobals, 0);
  EXPECT_EQ(OedOptFlags(), OPT_INITIAL);
  // While a statement is edited: Ctrl+S in the box picks Standard, Ctrl+G turns the globals off.
  HITEM set = FindByValue(ITYP_SetStmt, "dfName = sGreeting");
  EDIT(set);
  EXPECT_FALSE(state(kOptGlobals) & MF_GRAYED);
  // The focus moves into the box while the statement stays open for editing; the shortcuts have to
  // work from one of its lists.
  SetActiveWindow(box);
  SetFocus(GetDlgItem(box, kOptRightList));
  TstKeyDown(VK_CONTROL);
  Key('S', 0);
  Key('G', 0);
  TstKeyUp(VK_CONTROL);
  Pump();
  // Standard, Class and Both exclude one another, so choosing one must clear the other two. The
  // comparison over all three bits checks that.
  EXPECT_EQ(OedOptFlags() & (OPT_STANDARD | OPT_CLASS | OPT_BOTH), OPT_STANDARD);
  EXPECT_FALSE(OedOptFlags() & OPT_GLOBALS);
  EXPECT_TRUE(state(kOptStandard) & MF_CHECKED);
  EXPECT_FALSE(state(kOptBoth) & MF_CHECKED);
  EXPECT_FALSE(state(kOptGlobals) & MF_CHECKED);
  // Typing in a search edit selects the first entry that begins with the text.
  SendMessage(box, WM_SYSCOMMAND, kOptGlobals, 0);
  ASSERT_TRUE(OedOptFlags() & OPT_GLOBALS);
  HWND search = GetDlgItem(box, kOptLeftSearch), list = GetDlgItem(box, kOptLeftList);
  SetFocus(search);
  // Selects what the edit holds, so that the typed text replaces it and is not added to it. The
  // text stops one letter short of the name to show that its beginning is enough.
  SendMessage(search, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  TstType("KorMessageBo");
  Pump();
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  char text[64] = "";
  SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
  EXPECT_STREQ(text, "KorMessageBox");
  // The low word of the answer is the id of the default button: after typing in the left search
  // edit, Enter would press the left Add.
  EXPECT_EQ(LOWORD((DWORD)SendMessage(box, DM_GETDEFID, 0, 0)), kOptLeftAdd);
  // Moved, the box keeps its place in the outline and opens there again; the outline also
  // keeps whether it is open.
  EdcCommitPendingEdit(TRUE);
  SetWindowPos(box, 0, 400, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  HITEM place = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OptionsPosition, 0});
  ASSERT_NE(place, 0);
  EXPECT_EQ(AttrGetChoiceOrDefault(place, ITYP_Visible), 1);
  SendMessage(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(AttrGetChoiceOrDefault(place, ITYP_Visible), 0);
  OpenBox();
  EXPECT_EQ(AttrGetChoiceOrDefault(place, ITYP_Visible), 1);
  RECT r = TstWindowRect(OedOptionsBox());
  // One pixel of difference is allowed between the place that was set and the one the box opens
  // at.
  EXPECT_NEAR(r.left, 400, 1);
  EXPECT_NEAR(r.top, 200, 1);
  EXPECT_TRUE(g_boxes.empty());
}

// Appends an item behind the last child of parent and gives it a name. A function that returns a
// value cannot use ASSERT, so a failed insertion is reported, naming is skipped and 0 is returned;
// the caller goes on with that 0.
HITEM InsertNamed(HITEM parent, WORD type, const char* name) {
  HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  EXPECT_NE(item, 0) << name;
  if (item) {
    EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, name, 0, FALSE)) << name;
  }
  return item;
}

TEST_F(OptionsBox, ClassesNamedMenusAndBaseClasses) {
  Open(Sample("forms.apt"));
  HITEM defs = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_ClassDefines, 0});
  ASSERT_NE(defs, 0);
  // The insertions are bracketed by this call and OedEndRowUpdate, and the two must stay paired.
  // The box is opened after them, so its first lists already know the new classes and menus.
  OedBeginRowUpdate();
  HITEM clsForm = InsertNamed(defs, ITYP_ClassFormWindow, "clsForm");
  AttrSetValueText(OutlFindChild(clsForm, ITYP_Description, FALSE), ATTR_OWN, "The house form", 0, FALSE);
  HITEM clsOther = InsertNamed(defs, ITYP_ClassFormWindow, "clsOther");
  InsertNamed(defs, ITYP_ClassFunction, "fcHelper");
  InsertNamed(defs, ITYP_ClassDialogBox, "clsDlg");
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  InsertNamed(OutlFindChild(form, ITYP_NamedPopupMenuList, FALSE), ITYP_NamedPopupMenu, "mnuEdit");
  InsertNamed(OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_NamedPopupMenuList, 0}), ITYP_NamedPopupMenu,
              "mnuGlobal");
  OedEndRowUpdate(1);
  OpenBox();
  HWND box = OedOptionsBox();
  // Beside a form: the window classes by name, with their descriptions.
  Select(form);
  std::vector<std::string> left = Entries(kOptLeftList);
  EXPECT_TRUE(Has(left, "clsForm") && Has(left, "clsOther") && Has(left, "clsDlg"));
  EXPECT_FALSE(Has(left, "fcHelper"));
  HWND list = GetDlgItem(box, kOptLeftList);
  LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"clsForm");
  SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
  // Setting the selection by message sends no notification, so the change is reported by hand; the
  // status bar follows that notification. The second round, with an entry that has no description,
  // checks that the old text is removed.
  SendMessage(box, WM_COMMAND, kOptLeftList, MAKELONG((WORD)(uintptr_t)list, LBN_SELCHANGE));
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptStatusBar)), "The house form");
  at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Form Window");
  SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
  SendMessage(box, WM_COMMAND, kOptLeftList, MAKELONG((WORD)(uintptr_t)list, LBN_SELCHANGE));
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptStatusBar)), "");
  // Added, a class entry makes a form of that class.
  AddFrom(kOptLeftList, "clsForm");
  HITEM added = OutlGetNextSibling(form);
  ASSERT_NE(added, 0);
  EXPECT_EQ(OutlItemType(added), ITYP_FormWindow);
  EXPECT_EQ(ClsClassOfItem(added), clsForm);
  // Adding a form leaves its name open for editing, as seen with Add Same Level; that edit is
  // ended before another item is selected.
  EdcCommitPendingEdit(TRUE);
  // Under a class's Derived From: the functional classes and those of its own kind, but itself.
  Select(OutlFindChild(clsOther, ITYP_DerivedFrom, FALSE));
  std::vector<std::string> right = Entries(kOptRightList);
  EXPECT_TRUE(Has(right, "Class"));
  EXPECT_TRUE(Has(right, "clsForm"));
  EXPECT_TRUE(Has(right, "fcHelper"));
  EXPECT_FALSE(Has(right, "clsOther"));
  // clsDlg is a class of dialog boxes and clsOther one of form windows, so it cannot be a base
  // here, although both were offered beside the form.
  EXPECT_FALSE(Has(right, "clsDlg"));
  AddFrom(kOptRightList, "clsForm");
  HITEM base = OutlGetFirstChild(OutlFindChild(clsOther, ITYP_DerivedFrom, FALSE));
  ASSERT_NE(base, 0);
  EXPECT_EQ(OutlItemType(base), ITYP_BaseClassRef);
  EXPECT_EQ(Value(base), "clsForm");
  // In the form's menu: the named menus it can see, its own and the global ones.
  Select(OutlFindChild(form, ITYP_Menu, FALSE));
  right = Entries(kOptRightList);
  EXPECT_TRUE(Has(right, "mnuEdit"));
  EXPECT_TRUE(Has(right, "mnuGlobal"));
  // A change to the outline refreshes the box, the selection staying as it was.
  HITEM menu = FindByValue(ITYP_NamedPopupMenu, "mnuEdit");
  ASSERT_TRUE(AttrSetValueText(menu, ATTR_OWN, "mnuFile", 0, FALSE));
  // Announces the change of the name, and the Pump behind it lets the box fill its lists anew. The
  // form's menu is still selected, so no selection change could have caused the refresh.
  OutlNoteItemChange(ATTR_OWN, menu, ITYP_NamedPopupMenu, FALSE);
  Pump();
  right = Entries(kOptRightList);
  EXPECT_TRUE(Has(right, "mnuFile"));
  EXPECT_FALSE(Has(right, "mnuEdit"));
  // A statement of a form bound to clsOther sees what clsOther inherits from clsForm.
  OedBeginRowUpdate();
  InsertNamed(OutlFindChild(clsForm, ITYP_ClassVars, FALSE), ITYP_NumberVar, "nClassVar");
  InsertNamed(OutlFindChild(clsForm, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, "fnClass");
  OedEndRowUpdate(1);
  // The names have to be found over two steps: the form names clsOther, and clsOther derives from
  // clsForm, which declares them. The entries carry clsForm as their path, the class that declares
  // the name, not the one the form is bound to.
  ASSERT_TRUE(OutlSetItemClass(form, "clsOther"));
  EDIT(FindByValue(ITYP_SetStmt, "dfName = sGreeting"));
  ChooseCategory(kOptRightCombo, OPT_VARIABLES);
  EXPECT_TRUE(Has(Entries(kOptRightList), "nClassVar\tclsForm"));
  EXPECT_TRUE(Has(Entries(kOptLeftList), "fnClass\tclsForm"));
  // Standard alone leaves the class's names out.
  SendMessage(box, WM_COMMAND, kOptStandard, 0);
  EXPECT_FALSE(Has(Entries(kOptRightList), "nClassVar\tclsForm"));
  // Editing the Class: line offers the classes it may name.
  EDIT(base);
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kOptRightAdd)), "Set to &Class");
  // While the line is edited its value is a class name, so the plain entry "Class", offered when
  // the parent was selected, is gone. clsOther is left out again, as a class cannot derive from
  // itself.
  EXPECT_EQ(Entries(kOptRightList), (std::vector<std::string>{"clsForm", "fcHelper"}));
  // The text behind << is evaluated when the check fails, and then the vector has a first element.
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

std::vector<std::pair<UINT, DWORD>> g_help;
// Stands in for the help call and records its arguments, so no help window opens. It is a plain
// function because its address is passed in a message parameter.
BOOL RecordHelp(UINT command, DWORD data) {
  g_help.push_back({command, data});
  return TRUE;
}

TEST_F(OptionsBox, HelpWithoutAnEntryShowsTheBoxTopic) {
  Open(Sample("forms.apt"));
  OpenBox();
  HWND box = OedOptionsBox();
  g_help.clear();
  // The focus is on a button and not on a list, so there is no entry whose own help could be
  // shown.
  SetFocus(GetDlgItem(box, kOptLeftAdd));
  // The message carries the focused control and the function to call. SendMessage returns after
  // the box has handled it, so the record can be read without pumping messages.
  SendMessage(box, 0x83FF, (WPARAM)GetFocus(), (LPARAM)&RecordHelp);
  ASSERT_EQ(g_help.size(), 1u);
  EXPECT_EQ(g_help[0].first, (UINT)HELP_CONTEXT);
  EXPECT_EQ(g_help[0].second, 6u);
}

TEST_F(OptionsBox, TheNumberEntryOfAClosedListKeepsTheTypedNumber) {
  Open(Sample("forms.apt"));
  OpenBox();
  HITEM field = FindByValue(ITYP_Field, "dfName");
  HITEM length = 0;
  // Looks among the direct children of the field; the DataLength line is one of them.
  for (HITEM c = OutlGetFirstChild(field); c; c = OutlGetNextSibling(c))
    if (OutlItemType(c) == ITYP_DataLength) length = c;
  ASSERT_NE(length, 0);
  ASSERT_EQ(Value(length), "40");
  Select(length);
  ASSERT_TRUE(OedEditItemAll(OedActiveView(), length));
  Pump();
  std::vector<std::string> left = Entries(kOptLeftList);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left[0], "(Number)");
  EXPECT_TRUE(Has(left, "Default"));
  // "(Number)" stands for the number typed: 40 stays.
  AddFrom(kOptLeftList, "(Number)");
  EXPECT_EQ(EditText(), "40");
  AddFrom(kOptLeftList, "Default");
  EXPECT_EQ(EditText(), "Default");
  // Once an entry is shown, "(Number)" is that entry's text.
  AddFrom(kOptLeftList, "(Number)");
  // The same entry gives another result than at first. 40 is not an entry of the list, so it
  // counted as a typed number and was kept; "Default" is one, so there is no number to keep and
  // the entry's own text is written. The order of the three additions therefore matters.
  EXPECT_EQ(EditText(), "(Number)");
}

TEST_F(OptionsBox, TemplateTypesOnlyWithTheWSwitch) {
  for (bool w : {false, true}) {
    SCOPED_TRACE(w ? "-w" : "without -w");
    // The switch stands before the file name in one command line, as it would when the program is
    // started by hand.
    Open((w ? "-w " : "") + Sample("forms.apt"));
    OpenBox();
    Select(FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'"));
    std::vector<std::string> left = Entries(kOptLeftList);
    // Offered in both passes, which shows that the list is filled and that the template entries
    // are missing because of the switch.
    EXPECT_TRUE(Has(left, "Set"));
    EXPECT_EQ(Has(left, "TplSet"), w);
    EXPECT_EQ(Has(left, "TplIf"), w);
    MaiExitCleanup();
    // The program is started twice in this test, so each pass closes it itself. Clearing the flag
    // keeps TearDown from cleaning up a second time.
    started_ = false;
  }
}
