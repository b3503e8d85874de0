// Tools > Class > New, Create From and Edit driven as a user drives them: the name and type
// checks, a palette button clicked, OK and Apply making classes under Class Definitions, the new
// class selected, a class made from an object, a class renamed in place, base classes picked in
// Derive Classes; and the menu-state tests of the Class commands over selections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/fdxide/mai.h"
#include "compiler/clsname.h"
#include "editor/chooser.h"
#include "editor/chooserint.h"
#include "editor/classdlg.h"
#include "editor/designwin.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "editor/options.h"
#include "editor/view.h"
#include "fed/toolbox.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/notify.h"
#include "outline/indoc.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "tests/editor/items.h"
#include "tests/editor/keys.h"
#include "tests/editor/started.h"

namespace {

// What the scripted user does in New Class, step by step; each step presses OK or Apply.
struct ClassStep {
  int paletteButton;       // clicked first (-1: none)
  const char* name;
  const char* description;
  int button;              // IDOK, IDCANCEL or the Apply button
  const char* screenshot = nullptr;   // the screen saved there before the button is pressed
};
struct ClassScript {
  explicit ClassScript(std::vector<ClassStep> s) : steps(std::move(s)) {}
  std::vector<ClassStep> steps;
  size_t next = 0;
  std::vector<std::string> boxesAfterStep;
  std::string caption;
};

constexpr int kApply = 2511, kPalette = 2502;

BOOL RunClassScript(void* ctx);

class NewClass : public StartedOnForms {
 public:
  static std::vector<std::string>& Shown() { return Boxes(); }   // the message boxes so far

 protected:
  HITEM Defs() { return ClsClassDefinitions(); }
  std::vector<HITEM> Classes() {
    std::vector<HITEM> out;
    for (HITEM c = OutlGetFirstChild(Defs()); c; c = OutlGetNextSibling(c)) out.push_back(c);
    return out;
  }
  void Run(ClassScript& script) {
    ctx_ = &script;
    TstSetModalScript(RunClassScript, this);
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_CLASS_NEW, 0);
    TstSetModalScript(nullptr, nullptr);
    TstPump();
  }
  ClassScript* ctx_ = nullptr;
  friend BOOL RunClassScript(void* ctx);
};

BOOL RunClassScript(void* ctx) {
  NewClass* t = (NewClass*)ctx;
  ClassScript* s = t->ctx_;
  HWND dlg = CldDialog();
  if (!dlg || s->next >= s->steps.size()) return FALSE;
  s->caption = TstWindowText(dlg);
  const ClassStep& step = s->steps[s->next++];
  if (step.paletteButton >= 0) {
    HWND palette = GetDlgItem(dlg, kPalette);
    RECT r = FxToolboxButtonRect(palette, step.paletteButton);
    POINT p = TstClientToScreen(palette, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TstClick(p.x, p.y);
  }
  SetDlgItemText(dlg, 2501, step.name);
  SetDlgItemText(dlg, 2506, step.description);
  if (step.screenshot) TstSaveScreenshot(step.screenshot);
  size_t before = NewClass::Shown().size();
  SendMessage(dlg, WM_COMMAND, (WPARAM)step.button, 0);
  std::string boxes;
  for (size_t i = before; i < NewClass::Shown().size(); i++) boxes += NewClass::Shown()[i];
  s->boxesAfterStep.push_back(boxes);
  return TRUE;
}

TEST_F(NewClass, ChecksTheNameAndTypeThenMakesTheClassAndSelectsIt) {
  ASSERT_NE(Defs(), 0);
  ASSERT_TRUE(Classes().empty());
  const std::string tooLong(33, 'x');
  // FDX_CLASS_SHOT names a file for a picture of the dialog with the push-button type chosen.
  const char* shot = getenv("FDX_CLASS_SHOT");
  ClassScript script({
      {-1, "", "", IDOK},                       // no name
      {-1, tooLong.c_str(), "", IDOK},          // 33 characters
      {-1, "clsOk", "", IDOK},                  // no type chosen
      {8, "clsOk", "A standard OK button", IDOK, shot},   // the push-button tool
  });
  Run(script);
  EXPECT_EQ(script.caption, "New Class");
  ASSERT_EQ(script.next, 4u);
  EXPECT_EQ(script.boxesAfterStep[0], "You must specify a valid class name.");
  EXPECT_EQ(script.boxesAfterStep[1], "You must specify a valid class name.");
  EXPECT_EQ(script.boxesAfterStep[2], "You must select a base class from the palette.");
  EXPECT_EQ(script.boxesAfterStep[3], "");
  EXPECT_FALSE(CldDialogOpen());
  std::vector<HITEM> classes = Classes();
  ASSERT_EQ(classes.size(), 1u);
  HITEM cls = classes[0];
  EXPECT_EQ(OutlItemType(cls), ClsObjectTypeToClassType(ITYP_PushButton));
  EXPECT_EQ(Value(cls), "clsOk");
  HITEM description = OutlFindChild(cls, ITYP_Description, FALSE);
  ASSERT_NE(description, 0);
  EXPECT_EQ(Value(description), "A standard OK button");
  // Selected alone, and found as a class of push buttons (what the Options box lists).
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), cls);
  EXPECT_EQ(OutlNextSelected(cls), 0);
  EXPECT_GT(OutlItemRowSpan(cls), 1);   // opened a level: its Description shows
  EXPECT_EQ(ClsFindClassByName("clsOk"), cls);
  EXPECT_EQ(CldCountClassesOfType(ITYP_PushButton), 1);
  EXPECT_EQ(CldCountClassesOfType(ITYP_Field), 0);
}

TEST_F(NewClass, ApplyMakesAClassAndClearsTheDialogForTheNext) {
  ClassScript script({
      {20, "clsForm", "", kApply},   // Form Window
      {-1, "clsAgain", "", kApply},  // Apply cleared the type: 2079
      {6, "clsColumn", "", kApply},  // the column tool
      {-1, "", "", IDCANCEL},        // Cancel keeps what Apply made
  });
  Run(script);
  ASSERT_EQ(script.next, 4u);
  EXPECT_EQ(script.boxesAfterStep[1], "You must select a base class from the palette.");
  std::vector<HITEM> classes = Classes();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(OutlItemType(classes[0]), ClsObjectTypeToClassType(ITYP_FormWindow));
  EXPECT_EQ(Value(classes[0]), "clsForm");
  EXPECT_EQ(OutlItemType(classes[1]), ClsObjectTypeToClassType(ITYP_TableColumn));
  EXPECT_EQ(Value(classes[1]), "clsColumn");
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), classes[1]);
}

TEST_F(NewClass, CancelMakesNothing) {
  ClassScript script({{8, "clsOk", "", IDCANCEL}});
  Run(script);
  EXPECT_EQ(script.next, 1u);
  EXPECT_TRUE(Classes().empty());
}

// The palette's buttons give the object types of the tools in their order, the top-level kinds
// last; the twentieth is a child window while a class dialog is open.
TEST(ClassPalette, ToolsGiveTheirItemTypes) {
  const struct { WORD tool; int palette; WORD type; } cases[] = {
      {0, 1, ITYP_BkgdText}, {6, 1, ITYP_TableColumn}, {8, 1, ITYP_PushButton}, {15, 1, 273},
      {18, 1, 11}, {19, 1, 27}, {20, 1, ITYP_FormWindow}, {21, 1, ITYP_DialogBox},
      {22, 1, ITYP_TableWindow}, {23, 1, 274}, {24, 1, 0}, {0, 0, 23}, {3, 0, 26}, {4, 0, 0},
      {0, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OedToolItemType(c.tool, c.palette), c.type) << c.tool << "/" << c.palette;
}

// Create From needs exactly one selected item of a kind that can have a class; Edit needs an
// own class that is neither a spin-field nor a functional class.
TEST_F(NewClass, MenuStateFollowsTheSelectionAndTheClasses) {
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  ASSERT_NE(form, 0);
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM text = OutlFindChild(contents, ITYP_BkgdText, FALSE);
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  ASSERT_NE(text, 0);
  HITEM sibling = OutlGetNextSibling(text);
  ASSERT_NE(sibling, 0);
  const struct { std::vector<HITEM> selection; BOOL canMake; } cases[] = {
      {{form}, TRUE}, {{text}, TRUE}, {{app}, FALSE}, {{contents}, FALSE}, {{text, sibling}, FALSE}, {{}, FALSE},
  };
  for (const auto& c : cases) {
    EdcClearSelection();
    for (size_t i = 0; i < c.selection.size(); i++) EdcSelectItem(c.selection[i], TRUE, FALSE, i == 0, 0);
    ASSERT_EQ(OutlCountSelected(OutlDocRoot()), (int)c.selection.size());
    EXPECT_EQ(CldCanMakeClass(), c.canMake) << c.selection.size();
  }
  EXPECT_FALSE(CldCanEditClass());
  HITEM functional = OutlInsertLastChild(Defs(), ITYP_ClassFunction, nullptr);
  ASSERT_NE(functional, 0);
  EXPECT_FALSE(CldCanEditClass());
  ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), ClsObjectTypeToClassType(ITYP_Field), "clsField", ""), 0);
  EXPECT_TRUE(CldCanEditClass());
}

// Edit Class as a user drives it: the classes offered, the name typed over the chosen entry,
// OK. ctx is the EditScript.
struct EditScript {
  std::vector<std::string> entries;
  std::string shownDescription;
  const char* name;
  const char* description;
  std::string boxes;
  BOOL done = FALSE;
};
BOOL RunEditScript(void* ctx) {
  EditScript* s = (EditScript*)ctx;
  HWND dlg = CldDialog();
  if (!dlg || s->done) return FALSE;
  s->done = TRUE;
  HWND combo = GetDlgItem(dlg, 6008);
  int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[64] = "";
    SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    s->entries.push_back(text);
  }
  char text[256] = "";
  GetDlgItemText(dlg, 6003, text, sizeof text);
  s->shownDescription = text;
  SetWindowText(combo, s->name);   // typed over the chosen entry
  SetDlgItemText(dlg, 6003, s->description);
  size_t before = NewClass::Shown().size();
  SendMessage(dlg, WM_COMMAND, IDOK, 0);
  for (size_t i = before; i < NewClass::Shown().size(); i++) s->boxes += NewClass::Shown()[i];
  if (CldDialog()) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

class EditClass : public NewClass {
 protected:
  void SetUp() override {
    NewClass::SetUp();
    ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), ClsObjectTypeToClassType(ITYP_Field), "clsOld", "old text"), 0);
    ASSERT_NE(OutlInsertLastChild(Defs(), ITYP_ClassFunction, nullptr), 0);
  }
  void Run(EditScript& script) {
    TstSetModalScript(RunEditScript, &script);
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_CLASS_EDIT, 0);
    TstSetModalScript(nullptr, nullptr);
    TstPump();
  }
};

TEST_F(EditClass, ReplacesTheClassOfTheOldNameAfterARename) {
  EditScript script = {{}, "", "clsNew", "new text", ""};
  Run(script);
  EXPECT_EQ(script.entries, std::vector<std::string>{"clsOld"});   // not the functional class
  EXPECT_EQ(script.shownDescription, "old text");
  EXPECT_EQ(script.boxes, "");
  std::vector<HITEM> classes = Classes();
  ASSERT_EQ(classes.size(), 2u);
  HITEM cls = classes[0];
  EXPECT_EQ(Value(cls), "clsNew");
  EXPECT_EQ(OutlItemType(cls), ClsObjectTypeToClassType(ITYP_Field));
  EXPECT_EQ(Value(OutlFindChild(cls, ITYP_Description, FALSE)), "new text");
  EXPECT_EQ(ClsFindClassByName("clsOld"), 0);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), cls);
}

TEST_F(EditClass, ChecksTheName) {
  EditScript script = {{}, "", "", "", ""};
  Run(script);
  EXPECT_EQ(script.boxes, "You must specify a valid class name.");
  EXPECT_EQ(Value(Classes()[0]), "clsOld");
}

// A scripted user for dialogs on the frame: whenever a modal loop waits, the next step runs
// on the active dialog (a step that opens another dialog lets the following steps run there).
struct Steps {
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
};
BOOL RunSteps(void* ctx) {
  Steps* s = (Steps*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || s->next >= s->steps.size()) return FALSE;
  s->steps[s->next++](dlg);
  return TRUE;
}
void RunCommand(UINT command, Steps& steps) {
  TstSetModalScript(RunSteps, &steps);
  SendMessage(OedFrameWindow(), WM_COMMAND, command, 0);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
}
void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, (WPARAM)id, 0); }
// A list box entry chosen as a click chooses it, the owner told.
void Choose(HWND dlg, int id, const char* text) {
  HWND list = GetDlgItem(dlg, id);
  LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  ASSERT_GE(at, 0) << text;
  SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
  SendMessage(dlg, WM_COMMAND, (WPARAM)id, MAKELONG((WORD)(uintptr_t)list, LBN_SELCHANGE));
}
std::vector<std::string> ListEntries(HWND dlg, int id) {
  HWND list = GetDlgItem(dlg, id);
  std::vector<std::string> out;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[80] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}
std::string Text(HWND dlg, int id) { return TstWindowText(GetDlgItem(dlg, id)); }
std::vector<std::string> BaseNames(HITEM cls) {
  std::vector<std::string> out;
  for (HITEM b = OutlGetFirstChild(OutlFindChild(cls, ITYP_DerivedFrom, FALSE)); b; b = OutlGetNextSibling(b))
    out.push_back(Value(b));
  return out;
}

class MakeClass : public NewClass {
 protected:
  HITEM SelectButton() {
    HITEM pb = FindByValue(ITYP_PushButton, "pbCut");
    EXPECT_NE(pb, 0);
    EdcClearSelection();
    EdcSelectItem(pb, TRUE, FALSE, TRUE, 0);
    return pb;
  }
};

// The class takes the object's name and values; the object becomes an instance of it.
TEST_F(MakeClass, MakesAClassOfTheObjectAndTurnsTheObjectIntoAnInstance) {
  HITEM pb = SelectButton();
  ASSERT_TRUE(CldCanMakeClass());
  std::string caption, name;
  UINT checked = 0;
  BOOL enabled = FALSE;
  Steps steps{{[&](HWND dlg) {
    caption = TstWindowText(dlg);
    name = Text(dlg, 2801);
    checked = IsDlgButtonChecked(dlg, 2805);
    enabled = IsWindowEnabled(GetDlgItem(dlg, 2805));
    SetDlgItemText(dlg, 2807, "Cuts the selection");
    Press(dlg, IDOK);
  }}};
  RunCommand(IDM_CLASS_CREATEFROM, steps);
  EXPECT_EQ(caption, "Make Class");
  EXPECT_EQ(name, "pbCut");
  EXPECT_EQ(checked, 1u);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(CldDialogOpen());
  ASSERT_EQ(Classes().size(), 1u);
  HITEM cls = Classes()[0];
  EXPECT_EQ(OutlItemType(cls), ClsObjectTypeToClassType(ITYP_PushButton));
  EXPECT_EQ(Value(cls), "pbCut");
  EXPECT_EQ(Value(OutlFindChild(cls, ITYP_Description, FALSE)), "Cuts the selection");
  // The object's values: a text, a position, a choice.
  for (auto [type, text] : std::vector<std::pair<WORD, const char*>>{
           {ITYP_WindowTitle, "Cu&t"}, {ITYP_WindowLeft, "0.1\""}, {ITYP_ButtonStyle, "Palette"}})
    EXPECT_EQ(AttrGetItemValueText(cls, type, FALSE, nullptr), std::string(text)) << type;
  EXPECT_TRUE(OutlIsClassItem(pb));
  EXPECT_EQ(ClsClassOfItem(pb), cls);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), cls);
}

TEST_F(MakeClass, AnIncludedObjectIsNotChanged) {
  HITEM pb = SelectButton();
  OutlSetIncluded(pb, TRUE);
  UINT checked = 1;
  BOOL enabled = TRUE;
  Steps steps{{[&](HWND dlg) {
    checked = IsDlgButtonChecked(dlg, 2805);
    enabled = IsWindowEnabled(GetDlgItem(dlg, 2805));
    SetDlgItemText(dlg, 2801, "clsCut");
    Press(dlg, IDOK);
  }}};
  RunCommand(IDM_CLASS_CREATEFROM, steps);
  EXPECT_EQ(checked, 0u);
  EXPECT_FALSE(enabled);
  ASSERT_EQ(Classes().size(), 1u);
  EXPECT_EQ(Value(Classes()[0]), "clsCut");
  EXPECT_FALSE(OutlIsClassItem(pb));
  EXPECT_FALSE(CldMakeObjectInstance(pb, Classes()[0]));
}

// Derive Classes offers the classes of the kind and the functional ones, never the class itself
// (by name, in any case); the bases come back in the order chosen.
TEST_F(NewClass, DeriveClassesPicksAndOrdersTheBases) {
  HWND frame = OedFrameWindow();
  for (auto [type, name] : std::vector<std::pair<WORD, const char*>>{
           {ITYP_PushButton, "clsA"}, {ITYP_PushButton, "clsB"}, {ITYP_Field, "clsField"}})
    ASSERT_NE(CldCreateClassInApp(frame, ClsObjectTypeToClassType(type), name, ""), 0);
  HITEM fn = OutlInsertLastChild(Defs(), ITYP_ClassFunction, nullptr);
  ASSERT_TRUE(AttrSetValueText(fn, ATTR_OWN, "fcHelp", 1, TRUE));
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(fn, ITYP_Description, FALSE), ATTR_OWN, "Helps", 0, TRUE));
  std::vector<std::string> offered, afterMoves, ordered, baseList;
  std::string description;
  BOOL selectBefore = TRUE, selectAfter = FALSE, upOff = FALSE;
  Steps steps{{
      [&](HWND dlg) {
        selectBefore = IsWindowEnabled(GetDlgItem(dlg, 2508));
        HWND palette = GetDlgItem(dlg, kPalette);
        RECT r = FxToolboxButtonRect(palette, 8);   // push button
        POINT p = TstClientToScreen(palette, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        TstClick(p.x, p.y);
        selectAfter = IsWindowEnabled(GetDlgItem(dlg, 2508));
        SetDlgItemText(dlg, 2501, "CLSB");
        Press(dlg, 2508);
        baseList = ListEntries(dlg, 2503);
        SetDlgItemText(dlg, 2501, "clsC");
        Press(dlg, IDOK);
      },
      [&](HWND dlg) {   // Derive Classes
        offered = ListEntries(dlg, 5001);
        Choose(dlg, 5001, "fcHelp");
        description = Text(dlg, 5007);
        Press(dlg, 5003);
        upOff = !IsWindowEnabled(GetDlgItem(dlg, 5005));
        Choose(dlg, 5001, "clsA");
        Press(dlg, 5003);
        afterMoves = ListEntries(dlg, 5002);
        Choose(dlg, 5002, "clsA");
        Press(dlg, 5005);
        Press(dlg, 5005);   // already first
        ordered = ListEntries(dlg, 5002);
        Press(dlg, IDOK);
      },
  }};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_FALSE(selectBefore);
  EXPECT_TRUE(selectAfter);
  EXPECT_EQ(offered, (std::vector<std::string>{"clsA", "fcHelp"}));
  EXPECT_EQ(description, "Helps");
  EXPECT_TRUE(upOff);
  EXPECT_EQ(afterMoves, (std::vector<std::string>{"fcHelp", "clsA"}));
  EXPECT_EQ(ordered, (std::vector<std::string>{"clsA", "fcHelp"}));
  EXPECT_EQ(baseList, ordered);
  HITEM made = ClsFindClassByName("clsC");
  ASSERT_NE(made, 0);
  EXPECT_EQ(BaseNames(made), ordered);
}

// "<" gives a base back, and Cancel leaves the calling dialog's list as it was. (The class
// list is sorted: clsOld comes first and is the class edited.)
TEST_F(EditClass, DeriveClassesCancelKeepsTheBases) {
  HITEM old = ClsFindClassByName("clsOld");
  ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), OutlItemType(old), "clsZBase", ""), 0);
  std::vector<std::string> before, after, available;
  Steps steps{{
      [&](HWND dlg) {
        Press(dlg, 6006);
        before = ListEntries(dlg, 6004);
        Press(dlg, 6006);
        after = ListEntries(dlg, 6004);
        Press(dlg, IDOK);
      },
      [&](HWND dlg) {
        Choose(dlg, 5001, "clsZBase");
        Press(dlg, 5003);
        Press(dlg, IDOK);
      },
      [&](HWND dlg) {
        Choose(dlg, 5002, "clsZBase");
        Press(dlg, 5004);
        available = ListEntries(dlg, 5001);
        Press(dlg, IDCANCEL);
      },
  }};
  RunCommand(IDM_CLASS_EDIT, steps);
  EXPECT_EQ(before, std::vector<std::string>{"clsZBase"});
  EXPECT_EQ(after, before);
  EXPECT_EQ(available, std::vector<std::string>{"clsZBase"});
  EXPECT_EQ(BaseNames(ClsFindClassByName("clsOld")), std::vector<std::string>{"clsZBase"});
}

// When the copy of the edited class cannot be made, the old class stays as it was.
TEST_F(EditClass, AFailedCopyKeepsTheOldClass) {
  CldSetClassCopier([](HOUTLINE, HITEM, HITEM, HOUTLINE, HITEM) -> HITEM { return 0; });
  EditScript script = {{}, "", "clsNew", "new text", ""};
  Run(script);
  CldSetClassCopier(nullptr);
  EXPECT_EQ(script.boxes, "Not enough memory to create outline item.");
  std::vector<HITEM> classes = Classes();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(Value(classes[0]), "clsOld");
  EXPECT_EQ(Value(OutlFindChild(classes[0], ITYP_Description, FALSE)), "old text");
  EXPECT_EQ(ClsFindClassByName("clsNew"), 0);
}

// The attribute chooser hands an attribute to the open dialog: the class is made and its item
// of that attribute is selected in place of the class.
TEST_F(NewClass, AnAttributeFromTheChooserIsShownAfterTheClassIsMade) {
  Steps steps{{[&](HWND dlg) {
    HWND palette = GetDlgItem(dlg, kPalette);
    RECT r = FxToolboxButtonRect(palette, 8);
    POINT p = TstClientToScreen(palette, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TstClick(p.x, p.y);
    SetDlgItemText(dlg, 2501, "clsOk");
    SetDlgItemText(dlg, 2506, "OK");
    EdcNotifyNewClassDialog(IDOK, ITYP_Description);
  }}};
  RunCommand(IDM_CLASS_NEW, steps);
  HITEM cls = ClsFindClassByName("clsOk");
  ASSERT_NE(cls, 0);
  EXPECT_FALSE(CldDialogOpen());
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), OutlFindChild(cls, ITYP_Description, FALSE));
}

// A push-button class made with New Class is offered by the Options box in a form's contents.
TEST_F(NewClass, TheOptionsBoxOffersTheNewClass) {
  ClassScript script({{8, "clsOk", "", IDOK}});
  Run(script);
  HITEM form = FindByValue(ITYP_FormWindow, "frmCustomer");
  HITEM text = OutlFindChild(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_BkgdText, FALSE);
  ASSERT_NE(text, 0);
  SetActiveWindow(OedFrameWindow());
  OedSelectAndShow(text, TRUE, 0, FALSE);
  if (HWND view = OedActiveView()) SetFocus(view);
  Key(VK_F2);
  ASSERT_NE(OedOptionsBox(), 0);
  TstPump();
  std::vector<std::string> same = ListEntries(OedOptionsBox(), kOptLeftList);
  EXPECT_NE(std::find(same.begin(), same.end(), "clsOk"), same.end());
}

// The design window laid over the class dialog's canvas, 0 when none.
HWND PreviewCanvas(HWND dlg) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (CldIsPreviewCanvas(c)) return c;
  return 0;
}
// The item of a design window, read in the window's own outline.
HITEM ItemIn(HWND hwnd, WORD* type = nullptr, std::string* className = nullptr) {
  HOUTLINE prev = DocSetCurrent(WobWindowOutline(hwnd));
  HITEM item = WobWindowItem(hwnd);
  if (type) *type = OutlItemType(item);
  if (className) *className = AttrGetItemValueText(item, ITYP_ClassName, FALSE, nullptr);
  DocSetCurrent(prev);
  return item;
}
// The previewed object's window in the canvas (not the designer's handles), 0 when none.
HWND PreviewedWindow(HWND dlg) {
  HWND canvas = PreviewCanvas(dlg);
  for (HWND c = canvas ? GetWindow(canvas, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT))
    if (WobIsEngineWindow(c) && !WobIsHandleClass(c)) return c;
  return 0;
}
// The object's window moved by (dx, dy) and the move written back, as the designer does.
void MoveAsTheDesigner(HWND shown, int dx, int dy) {
  RECT r;
  ASSERT_TRUE(OedGetChildRect(shown, FALSE, &r));
  MoveWindow(shown, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
  FedSaveWindowPosition(shown);
}
void ClickPalette(HWND dlg, int button) {
  HWND palette = GetDlgItem(dlg, kPalette);
  RECT r = FxToolboxButtonRect(palette, button);
  POINT p = TstClientToScreen(palette, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TstClick(p.x, p.y);
}

// The object of the chosen kind is made in the preview's Dialog Box, of the working class; a
// column inside a child table. Only the object maps to its class. (The table windows' library is
// not loaded beside the test program: only the push button's window is looked at.)
TEST_F(NewClass, TheChosenKindIsPreviewedInTheCanvas) {
  struct Case {
    int button;
    WORD shown, instance;
  };
  for (const Case& c : {Case{8, ITYP_PushButton, ITYP_PushButton}, Case{6, ITYP_ChildTable, ITYP_TableColumn}}) {
    SCOPED_TRACE(c.button);
    WORD shownType = 0, instanceType = 0, windowType = 0;
    std::string className, mappedName;
    BOOL mapsShown = TRUE, mapsAppItem = TRUE, previewBits = FALSE, canvasIsWindow = FALSE, canvasOverControl = FALSE;
    Steps steps{{[&](HWND dlg) {
      ClickPalette(dlg, c.button);
      HWND canvas = PreviewCanvas(dlg);
      ASSERT_NE(canvas, 0);
      HOUTLINE preview = WobWindowOutline(canvas);
      canvasIsWindow = CldPreviewWindow(preview) == canvas && CldPreviewWindow(DocGetCurrent()) == 0;
      RECT frame, placed;
      ASSERT_TRUE(OedGetChildRect(GetDlgItem(dlg, 2504), FALSE, &frame));
      ASSERT_TRUE(OedGetChildRect(canvas, FALSE, &placed));
      InflateRect(&frame, -1, -1);
      canvasOverControl = EqualRect(&frame, &placed);
      WORD flags = GetWord(DocRecordPtr(preview), drStateFlags);
      previewBits = (flags & (DOCS_PREVIEW1 | DOCS_PREVIEW2)) == (DOCS_PREVIEW1 | DOCS_PREVIEW2);
      if (HWND shown = PreviewedWindow(dlg)) ItemIn(shown, &windowType);
      HOUTLINE app = DocSetCurrent(preview);
      HITEM contents = OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_DialogBox, TRUE), ITYP_FormContents, FALSE);
      HITEM shown = OutlGetFirstChild(contents);
      shownType = OutlItemType(shown);
      HITEM instance =
          shownType == c.instance ? shown : OutlFindChild(OutlFindChild(shown, ITYP_TableContents, FALSE), c.instance, FALSE);
      instanceType = OutlItemType(instance);
      className = AttrGetItemValueText(instance, ITYP_ClassName, FALSE, nullptr);
      DocSetCurrent(app);
      HITEM cls = 0;
      mapsShown = shown != instance && CldMapPreviewItem(preview, shown, &cls);
      if (CldMapPreviewItem(preview, instance, &cls)) {
        DocSetCurrent(preview);
        mappedName = Value(cls);
        DocSetCurrent(app);
      }
      mapsAppItem = CldMapPreviewItem(app, FindByValue(ITYP_PushButton, "pbCut"), &cls);
      Press(dlg, IDCANCEL);
    }}};
    RunCommand(IDM_CLASS_NEW, steps);
    EXPECT_TRUE(canvasIsWindow);
    EXPECT_TRUE(canvasOverControl);   // just inside the canvas control's frame
    EXPECT_TRUE(previewBits);
    EXPECT_EQ(shownType, c.shown);
    EXPECT_EQ(instanceType, c.instance);
    if (c.shown == ITYP_PushButton) {
      EXPECT_EQ(windowType, ITYP_PushButton);
    }
    EXPECT_EQ(className, "cls_MM11");
    EXPECT_EQ(mappedName, "cls_MM11");
    EXPECT_FALSE(mapsShown);
    EXPECT_FALSE(mapsAppItem);
    EXPECT_TRUE(Classes().empty());
  }
}

// Edits made to the previewed object itself (its title, an item under its message actions) go to
// the class on OK; switching the kind after them asks first, and No keeps the kind and the edits.
TEST_F(NewClass, EditsInThePreviewGoToTheClassAndAreNotDroppedUnasked) {
  std::string kindAfterNo;
  Steps steps{{[&](HWND dlg) {
    ClickPalette(dlg, 8);
    HWND shown = PreviewedWindow(dlg);
    ASSERT_NE(shown, 0);
    HITEM button = ItemIn(shown);
    HOUTLINE prev = DocSetCurrent(WobWindowOutline(shown));
    ASSERT_TRUE(AttrSetValueText(button, ITYP_WindowTitle, "Go", 0, FALSE));
    OutlNoteItemChange(ITYP_WindowTitle, button, ITYP_PushButton, FALSE);
    HITEM on = OutlInsertLastChild(OutlFindChild(button, ITYP_OnActions, FALSE), ITYP_OnMessage, nullptr);
    ASSERT_NE(on, 0);
    ASSERT_TRUE(AttrSetValueText(on, ATTR_OWN, "SAM_Click", 1, TRUE));
    DocSetCurrent(prev);
    size_t before = Shown().size();
    ClickPalette(dlg, 4);   // a data field: the question, answered No
    ASSERT_EQ(Shown().size(), before + 1);
    kindAfterNo = Shown().back();
    EXPECT_EQ(SendDlgItemMessage(dlg, kPalette, TBX_GETSEL, 0, 0), 8);
    EXPECT_EQ(PreviewedWindow(dlg), shown);
    SetDlgItemText(dlg, 2501, "clsGo");
    Press(dlg, IDOK);
  }}};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_EQ(kindAfterNo,
            "By choosing a new class type you will be discarding edits made to the current class. Switch to new "
            "class type?");
  HITEM cls = ClsFindClassByName("clsGo");
  ASSERT_NE(cls, 0);
  EXPECT_EQ(OutlItemType(cls), ClsObjectTypeToClassType(ITYP_PushButton));
  EXPECT_EQ(AttrGetItemValueText(cls, ITYP_WindowTitle, FALSE, nullptr), std::string("Go"));
  // A message action given to the object is the class's.
  HITEM on = OutlGetFirstChild(OutlFindChild(cls, ITYP_OnActions, FALSE));
  ASSERT_NE(on, 0);
  EXPECT_EQ(OutlItemType(on), ITYP_OnMessage);
  EXPECT_EQ(Value(on), "SAM_Click");
}

// While a class dialog runs the designer has the pointer and the Tools box is closed; both come
// back afterwards.
TEST_F(NewClass, TheToolAndTheToolsBoxComeBack) {
  ASSERT_TRUE(OedOpenToolsBox());
  FedSelectTool(kObjPush, kObjPush, FALSE);
  WORD during = 0;
  BOOL boxDuring = TRUE;
  HWND dialog = 0;
  auto modeless = [](HWND w) {
    for (int i = 0; i < MaiModelessCount(); i++)
      if (MaiModelessAt(i) == w) return true;
    return false;
  };
  bool listedDuring = false;
  Steps steps{{[&](HWND dlg) {
    during = FedCurrentTool();
    boxDuring = OedToolsBox() != 0;
    dialog = dlg;
    listedDuring = modeless(dlg);   // the program's loop serves it as a modeless dialog
    Press(dlg, IDCANCEL);
  }}};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_EQ(during, (WORD)kObjToolPointer);
  EXPECT_FALSE(boxDuring);
  EXPECT_TRUE(listedDuring);
  EXPECT_FALSE(modeless(dialog));
  EXPECT_EQ(FedCurrentTool(), (WORD)kObjPush);
  EXPECT_NE(OedToolsBox(), 0);
}

// Choosing another class after editing the previewed one asks first; No keeps the class.
TEST_F(EditClass, SwitchingClassesAfterAnEditAsksFirst) {
  ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), ClsObjectTypeToClassType(ITYP_Field), "clsZed", ""), 0);
  std::string asked, kept;
  Steps steps{{[&](HWND dlg) {
    HWND canvas = PreviewCanvas(dlg);
    ASSERT_NE(canvas, 0);
    HOUTLINE prev = DocSetCurrent(WobWindowOutline(canvas));
    BYTE* rec = DocCurRecord();
    HITEM dialogBox = OutlFindChild(OutlDocRoot(), ITYP_DialogBox, TRUE);
    HITEM field = OutlGetFirstChild(OutlFindChild(dialogBox, ITYP_FormContents, FALSE));
    ASSERT_EQ(OutlItemType(field), ITYP_Field);
    OutlNoteItemChange(ITYP_WindowTitle, field, ITYP_Field, FALSE);   // as the designer notes an edit
    EXPECT_TRUE(GetWord(rec, drOutlineFlags) & DOCF_MODIFIED);
    DocSetCurrent(prev);
    HWND combo = GetDlgItem(dlg, 6008);
    size_t before = Shown().size();
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, 6008, MAKELONG((WORD)(uintptr_t)combo, CBN_SELCHANGE));
    if (Shown().size() > before) asked = Shown().back();
    kept = TstWindowText(combo);
    Press(dlg, IDCANCEL);
  }}};
  RunCommand(IDM_CLASS_EDIT, steps);
  EXPECT_EQ(asked, "Class clsOld has been edited. Do you wish to discard your edits by switching to a new class?");
  EXPECT_EQ(kept, "clsOld");
}

// A form class is designed in a window of its own, 2.5 inches square, while the canvas is
// hidden; closing that window offers "Customize..." again.
TEST_F(NewClass, AFormClassGetsAWindowBesideTheDialog) {
  BOOL canvasShown = TRUE, customizeOn = TRUE, onAgain = FALSE, reopenedShown = FALSE, hiddenAtDesignTime = FALSE;
  BOOL recreatedKept = FALSE;
  std::string placedLeft = "unread";
  WORD designVisible = 1;
  std::string width, height;
  HWND window = 0, reopened = 0;
  Steps steps{
      {[&](HWND dlg) { ClickPalette(dlg, 20); },   // Form Window; "Customize..." is posted
       [&](HWND dlg) {
         canvasShown = IsWindowVisible(PreviewCanvas(dlg));
         customizeOn = IsWindowEnabled(GetDlgItem(dlg, 2509));
         window = CldCustomizeWindow();
         ASSERT_NE(window, 0);
         // Made again (as a display-style change does), it is still the one remembered.
         HWND again = FedRecreateWindow(window);
         recreatedKept = again && CldCustomizeWindow() == again && !IsWindowEnabled(GetDlgItem(dlg, 2509));
         window = again;
         ASSERT_NE(window, 0);
         HOUTLINE prev = DocSetCurrent(WobWindowOutline(window));
         HITEM form = WobWindowItem(window), cls = 0;
         if (CldMapPreviewItem(WobWindowOutline(window), form, &cls))
           placedLeft = AttrGetItemValueText(cls, ITYP_WindowLeft, FALSE, nullptr);
         width = AttrGetItemValueText(form, ITYP_WindowWidth, FALSE, nullptr);
         height = AttrGetItemValueText(form, ITYP_WindowHeight, FALSE, nullptr);
         hiddenAtDesignTime = AttrGetDesignVisible(form, &designVisible) && designVisible == 0;
         DocSetCurrent(prev);
         DestroyWindow(window);
         onAgain = IsWindowEnabled(GetDlgItem(dlg, 2509)) && !CldCustomizeWindow();
         Press(dlg, 2509);   // "Customize..." opens it again
         reopened = CldCustomizeWindow();
         reopenedShown = reopened && IsWindowVisible(reopened) && !IsWindowEnabled(GetDlgItem(dlg, 2509));
         Press(dlg, IDCANCEL);
       }}};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_FALSE(canvasShown);
  EXPECT_FALSE(customizeOn);
  EXPECT_EQ(width, "2.5\"");
  EXPECT_EQ(height, "2.5\"");
  EXPECT_TRUE(hiddenAtDesignTime);   // where the engine reads it: the preview shows the window itself
  EXPECT_TRUE(recreatedKept);
  EXPECT_NE(placedLeft, "unread");
  EXPECT_EQ(placedLeft.find('"'), std::string::npos) << placedLeft;   // its place beside the dialog is not the class's
  EXPECT_TRUE(onAgain);
  EXPECT_TRUE(reopenedShown);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(reopened));   // it goes with the dialog
}

// Edit Class puts the class as designed in the preview in the old one's place.
TEST_F(EditClass, TheClassComesFromThePreview) {
  std::string leftInPreview;
  Steps steps{{[&](HWND dlg) {
    HWND shown = PreviewedWindow(dlg);
    ASSERT_NE(shown, 0);
    MoveAsTheDesigner(shown, 40, 20);
    HOUTLINE app = DocSetCurrent(WobWindowOutline(shown));
    HITEM cls = ClsFindClassByName("clsOld");
    if (cls) leftInPreview = AttrGetItemValueText(cls, ITYP_WindowLeft, FALSE, nullptr);
    DocSetCurrent(app);
    SetWindowText(GetDlgItem(dlg, 6008), "clsMoved");
    Press(dlg, IDOK);
  }}};
  RunCommand(IDM_CLASS_EDIT, steps);
  ASSERT_NE(leftInPreview.find('"'), std::string::npos) << leftInPreview;   // the move was written in inches
  HITEM cls = ClsFindClassByName("clsMoved");
  ASSERT_NE(cls, 0);
  EXPECT_EQ(AttrGetItemValueText(cls, ITYP_WindowLeft, FALSE, nullptr), leftInPreview);
  EXPECT_EQ(Value(OutlFindChild(cls, ITYP_Description, FALSE)), "old text");
  EXPECT_EQ(ClsFindClassByName("clsOld"), 0);
}

// The size given to a form class's window is the class's, not the size the window started with.
TEST_F(NewClass, AFormClassTakesTheSizeGivenToItsWindow) {
  std::string widthInPreview;
  BOOL shownAgain = FALSE;
  Steps steps{
      {[&](HWND dlg) { ClickPalette(dlg, 20); },   // Form Window; "Customize..." is posted
       [&](HWND dlg) {
         HWND window = CldCustomizeWindow();
         ASSERT_NE(window, 0);
         RECT r;
         GetWindowRect(window, &r);
         MoveWindow(window, r.left, r.top, r.right - r.left + 60, r.bottom - r.top + 30, TRUE);
         FedSaveWindowPosition(window);   // as the designer writes a sizing back
         // Placed again from its item, the window is shown again for the class editor.
         ShowWindow(window, SW_HIDE);
         FedApplyItemGeometry(WobWindowOutline(window), WobWindowItem(window), window);
         shownAgain = IsWindowVisible(window);
         HOUTLINE app = DocSetCurrent(WobWindowOutline(window));
         HITEM cls = 0;
         if (CldMapPreviewItem(WobWindowOutline(window), WobWindowItem(window), &cls))
           widthInPreview = AttrGetItemValueText(cls, ITYP_WindowWidth, FALSE, nullptr);
         DocSetCurrent(app);
         SetDlgItemText(dlg, 2501, "clsWide");
         Press(dlg, IDOK);
       }}};
  RunCommand(IDM_CLASS_NEW, steps);
  ASSERT_NE(widthInPreview.find('"'), std::string::npos) << widthInPreview;
  EXPECT_NE(widthInPreview, "2.5\"");
  EXPECT_TRUE(shownAgain);
  HITEM cls = ClsFindClassByName("clsWide");
  ASSERT_NE(cls, 0);
  EXPECT_EQ(AttrGetItemValueText(cls, ITYP_WindowWidth, FALSE, nullptr), widthInPreview);
}

// A host window that counts the chooser's opening queries.
int g_hostQueries;
LRESULT CountingHost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == OED_HOST_QUERY) g_hostQueries++;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The previewed object stands for its class: the designer's move and a colour chosen in the
// object's chooser are written to the preview's class (the object keeps inheriting them), and
// the class made on OK is copied from it. Other items of the preview get no chooser, and the
// preview's chooser asks no host.
TEST_F(NewClass, EditsOfThePreviewedObjectGoToItsClass) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = CountingHost;
  wc.hInstance = KrnProgramInstance();
  wc.lpszClassName = "ClassTestHost";
  RegisterClass(&wc);
  g_hostQueries = 0;
  int colourEntry = -1;
  for (int i = 0; OedChooserTable[i].kind != OCK_END; i++)
    if (OedChooserTable[i].attrType == ITYP_BkgdColor && OedChooserTable[i].kind == OCK_CHOICE) colourEntry = i;
  ASSERT_GE(colourEntry, 0);
  const ItypChoice* colour = nullptr;
  for (const ItypChoice* c = ItypEnumList(ItypValueKind(ITYP_BkgdColor)); c; c = ItypEnumNext(c))
    if (c->name && c->value != ATTR_CLASS_DEFAULT && c->value > 2 && !colour) colour = c;
  ASSERT_NE(colour, nullptr);
  std::string leftOnClass, colourOnClass;
  BOOL leftInherited = FALSE, colourInherited = FALSE, canvasRefused = FALSE, noChooserElsewhere = FALSE;
  BOOL menuOpened = FALSE, previewItemShown = FALSE, appItemAsIs = FALSE;
  Steps steps{{
      [&](HWND dlg) {
        ClickPalette(dlg, 8);
        HWND shown = PreviewedWindow(dlg), canvas = GetParent(shown);
        ASSERT_NE(shown, 0);
        HOUTLINE preview = WobWindowOutline(canvas);
        HITEM instance = ItemIn(shown), cls = 0, dialogBox = ItemIn(canvas);
        ASSERT_TRUE(CldMapPreviewItem(preview, instance, &cls));
        MoveAsTheDesigner(shown, 30, 15);
        canvasRefused = !FedSaveWindowPosition(canvas);   // the canvas stands for no class
        HWND host = CreateWindow("ClassTestHost", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, KrnProgramInstance(), nullptr);
        noChooserElsewhere = !OedOpenDialogMenu(preview, dialogBox, host, TPM_RIGHTBUTTON);
        TstMouseMove(300, 60);
        OedOpenDialogMenu(preview, instance, host, TPM_RIGHTBUTTON);   // the next step runs in its menu
        DestroyWindow(host);
        HOUTLINE app = DocSetCurrent(preview);
        leftOnClass = AttrGetItemValueText(cls, ITYP_WindowLeft, FALSE, nullptr);
        colourOnClass = AttrGetItemValueText(cls, ITYP_BkgdColor, FALSE, nullptr);
        leftInherited = AttrIsInheritedForItem(HIWORD(instance), LOWORD(instance), ITYP_WindowLeft);
        colourInherited = AttrIsInheritedForItem(HIWORD(instance), LOWORD(instance), ITYP_BkgdColor);
        DocSetCurrent(app);
        previewItemShown = EdcPreviewItem(preview, cls) == instance;
        HITEM cut = FindByValue(ITYP_PushButton, "pbCut");
        appItemAsIs = EdcPreviewItem(app, cut) == cut;
        SetDlgItemText(dlg, 2501, "clsMoved");
        Press(dlg, IDOK);
      },
      [&](HWND) {   // the object's chooser
        menuOpened = TRUE;
        OedChooserCommand(OedChooserTable[colourEntry].base + 1 + colour->value);
        TstKeyDown(VK_ESCAPE, 0);
        TstKeyUp(VK_ESCAPE);
      },
  }};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_TRUE(canvasRefused);
  EXPECT_TRUE(noChooserElsewhere);
  EXPECT_TRUE(menuOpened);
  EXPECT_EQ(g_hostQueries, 0);
  EXPECT_NE(leftOnClass.find('"'), std::string::npos) << leftOnClass;   // inches written, not the class default
  EXPECT_TRUE(leftInherited);
  EXPECT_EQ(colourOnClass, colour->name);
  EXPECT_TRUE(colourInherited);
  EXPECT_TRUE(previewItemShown);
  EXPECT_TRUE(appItemAsIs);
  HITEM made = ClsFindClassByName("clsMoved");
  ASSERT_NE(made, 0);
  EXPECT_EQ(AttrGetItemValueText(made, ITYP_WindowLeft, FALSE, nullptr), leftOnClass);
  EXPECT_EQ(AttrGetItemValueText(made, ITYP_BkgdColor, FALSE, nullptr), std::string(colour->name));
}

// The windows a walk over the design windows visits.
std::vector<HWND> WalkDesignWindows() {
  std::vector<HWND> seen;
  FedEnumDesignWindows(0, [](HWND w, LPARAM, void* p) -> BOOL {
    ((std::vector<HWND>*)p)->push_back(w);
    return TRUE;
  }, 0, &seen);
  return seen;
}

// The object previewed in the canvas comes up selected, in the preview alone, and stays so when
// the engine places it again or makes it anew; while New Class runs it is the one window a walk
// over the design windows visits. The canvas's Dialog Box, whose window the class editor places
// itself, is never selected (not even by a click on it) and cannot be sized.
TEST_F(NewClass, TheObjectInTheCanvasIsSelectedAndTheCanvasIsNot) {
  ASSERT_GT(WalkDesignWindows().size(), 1u);   // the application's design windows
  HITEM appSelected = OutlNextSelected(OutlDocRoot());
  std::vector<HWND> walkBeforeKind, walkWithObject;
  HWND shown = 0, remade = 0;
  BOOL selected = FALSE, remembered = FALSE, keptAfterPlacing = FALSE, keptAfterRemaking = FALSE;
  BOOL canvasRefused = FALSE, clickLeavesCanvas = FALSE, canvasSizes = TRUE, objectSizes = FALSE, appAsIs = FALSE;
  Steps steps{{[&](HWND dlg) {
    walkBeforeKind = WalkDesignWindows();
    ClickPalette(dlg, 8);
    shown = PreviewedWindow(dlg);
    HWND canvas = PreviewCanvas(dlg);
    ASSERT_NE(shown, 0);
    HOUTLINE preview = WobWindowOutline(canvas);
    HITEM instance = ItemIn(shown), dialogBox = ItemIn(canvas);
    selected = OutlIsSelectedInDoc(preview, instance) && WobIsSelected(shown);
    remembered = CldCustomizeWindow() == shown;
    walkWithObject = WalkDesignWindows();
    CldShowPreviewWindow(preview, instance, shown);   // as the engine tells it again after a placing
    keptAfterPlacing = OutlIsSelectedInDoc(preview, instance);
    remade = FedRecreateWindow(shown);
    keptAfterRemaking = remade && CldCustomizeWindow() == remade && OutlIsSelectedInDoc(preview, instance);
    FedClickSelect(canvas, FALSE);   // on the canvas's own background
    clickLeavesCanvas = !WobIsSelected(canvas) && !OutlIsSelectedInDoc(preview, dialogBox);
    // Nothing is selected now, so only the class editor's rule can refuse it.
    HITEM root = DocInOutline(preview, [] { return OutlDocRoot(); });
    canvasRefused = !OutlNextSelectedInDoc(preview, root) && !EdcToggleItemSelection(preview, dialogBox, 1) &&
                    !OutlIsSelectedInDoc(preview, dialogBox);
    canvasSizes = FedAllowed(canvas, FPM_WIDTH) || FedAllowed(canvas, FPM_HEIGHT);
    objectSizes = remade && FedAllowed(remade, FPM_WIDTH) && FedAllowed(remade, FPM_HEIGHT);
    appAsIs = OutlNextSelected(OutlDocRoot()) == appSelected;
    Press(dlg, IDCANCEL);
  }}};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_TRUE(walkBeforeKind.empty());
  EXPECT_EQ(walkWithObject, std::vector<HWND>{shown});
  EXPECT_TRUE(selected);
  EXPECT_TRUE(remembered);
  EXPECT_TRUE(keptAfterPlacing);
  EXPECT_TRUE(keptAfterRemaking);
  EXPECT_TRUE(canvasRefused);
  EXPECT_TRUE(clickLeavesCanvas);
  EXPECT_FALSE(canvasSizes);
  EXPECT_TRUE(objectSizes);
  EXPECT_TRUE(appAsIs);
  EXPECT_EQ(CldCustomizeWindow(), (HWND)0);
}

// Make Class limits the walk to its previewed object as New Class does; Edit Class, which
// brings the application's windows up to date after a rename while it is open, walks them all.
TEST_F(MakeClass, OnlyNewAndMakeClassLimitTheDesignWindowWalk) {
  ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), ClsObjectTypeToClassType(ITYP_Field), "clsOld", ""), 0);
  std::vector<HWND> outside = WalkDesignWindows();
  ASSERT_GT(outside.size(), 1u);
  for (UINT command : {(UINT)IDM_CLASS_CREATEFROM, (UINT)IDM_CLASS_EDIT}) {
    SCOPED_TRACE(command);
    SelectButton();
    HWND shown = 0;
    std::vector<HWND> during;
    Steps steps{{[&](HWND dlg) {
      shown = PreviewedWindow(dlg);
      during = WalkDesignWindows();
      Press(dlg, IDCANCEL);
    }}};
    RunCommand(command, steps);
    ASSERT_NE(shown, 0);
    EXPECT_EQ(during, command == IDM_CLASS_EDIT ? outside : std::vector<HWND>{shown});
  }
  EXPECT_EQ(WalkDesignWindows(), outside);
}

// Bases chosen in Derive Classes are the preview class's at once: the object shows what it
// inherits from them (in New Class and in Edit Class, whose walk does not reach the canvas), and
// the class made has them.
TEST_F(NewClass, ChosenBasesReachThePreviewedObject) {
  const WORD pushClass = ClsObjectTypeToClassType(ITYP_PushButton);
  ASSERT_NE(CldCreateClassInApp(OedFrameWindow(), pushClass, "clsEdited", ""), 0);   // Edit Class's first entry (the combo is sorted)
  HITEM base = CldCreateClassInApp(OedFrameWindow(), pushClass, "zBase", "");
  ASSERT_NE(base, 0);
  ASSERT_TRUE(AttrSetValueText(base, ITYP_WindowTitle, "Based", 0, FALSE));
  struct Case {
    UINT command;
    int select;
    const char* made;
  };
  for (const Case& c : {Case{IDM_CLASS_EDIT, 6006, "clsEdited"}, Case{IDM_CLASS_NEW, 2508, "clsDerived"}}) {
    SCOPED_TRACE(c.command);
    std::string before, after;
    std::vector<std::string> previewBases;
    Steps steps{{
        [&](HWND dlg) {
          if (c.command == IDM_CLASS_NEW) ClickPalette(dlg, 8);
          before = TstWindowText(PreviewedWindow(dlg));
          Press(dlg, c.select);   // Select...: the next step runs in Derive Classes
        },
        [&](HWND dlg) {
          Choose(dlg, 5001, "zBase");
          Press(dlg, 5003);
          Press(dlg, IDOK);
        },
        [&](HWND dlg) {
          HWND shown = PreviewedWindow(dlg);
          ASSERT_NE(shown, 0);
          after = TstWindowText(shown);
          HOUTLINE preview = WobWindowOutline(shown);
          HITEM cls = 0;
          ASSERT_TRUE(CldMapPreviewItem(preview, ItemIn(shown), &cls));
          HOUTLINE app = DocSetCurrent(preview);
          previewBases = BaseNames(cls);
          DocSetCurrent(app);
          if (c.command == IDM_CLASS_NEW) SetDlgItemText(dlg, 2501, c.made);
          Press(dlg, IDOK);
        },
    }};
    RunCommand(c.command, steps);
    EXPECT_NE(before, "Based");
    EXPECT_EQ(after, "Based");
    EXPECT_EQ(previewBases, std::vector<std::string>{"zBase"});
    HITEM made = ClsFindClassByName(c.made);
    ASSERT_NE(made, 0);
    EXPECT_EQ(BaseNames(made), std::vector<std::string>{"zBase"});
  }
}

// The class dialogs run as the program's modal dialogs: the application's own top-level design
// windows are off while one runs (the form designed beside it is not) and on again afterwards.
TEST_F(NewClass, TheApplicationsWindowsAreOffWhileADialogRuns) {
  std::vector<HWND> tops;
  for (HWND w : WalkDesignWindows())
    if (!(GetWindowLong(w, GWL_STYLE) & WS_CHILD) && IsWindowEnabled(w)) tops.push_back(w);
  ASSERT_FALSE(tops.empty());
  BOOL anyOn = TRUE, customizeOn = FALSE;
  Steps steps{{[&](HWND dlg) { ClickPalette(dlg, 20); },   // Form Window; "Customize..." is posted
               [&](HWND dlg) {
                 anyOn = FALSE;
                 for (HWND w : tops) anyOn |= IsWindowEnabled(w);
                 customizeOn = CldCustomizeWindow() && IsWindowEnabled(CldCustomizeWindow());
                 Press(dlg, IDCANCEL);
               }}};
  RunCommand(IDM_CLASS_NEW, steps);
  EXPECT_FALSE(anyOn);
  EXPECT_TRUE(customizeOn);
  for (HWND w : tops) EXPECT_TRUE(IsWindow(w) && IsWindowEnabled(w));
}

}  // namespace
