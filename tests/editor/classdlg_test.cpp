// Tools > Class > New and Edit driven as a user drives them: the name and type checks, a palette
// button clicked, OK and Apply making classes under Class Definitions, the new class selected, a
// class renamed in place; and the menu-state tests of the Class
// commands over selections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "apps/fdxide/mai.h"
#include "compiler/clsname.h"
#include "editor/classdlg.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/toolbox.h"
#include "outline/attr.h"
#include "outline/inherit.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "tests/editor/items.h"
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

}  // namespace
