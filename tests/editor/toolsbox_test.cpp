// The Tools palette opened from the frame's menu on forms.apt: its boxes follow the designer's
// tool, the class list shows the current tool's classes with the default first, "Standard"
// clears the default, a vanished default is cleared, the new-window buttons make windows (a
// class menu when the kind has classes).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/designwin.h"
#include "editor/oed.h"
#include "editor/options.h"
#include "editor/toolsbox.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/fed.h"
#include "fed/toolbox.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/inherit.h"
#include "outline/select.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

class ToolsPalette : public StartedOnForms {
 protected:
  HWND Open() {
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TOOLPALETTE, 0);
    TstPump();
    return FedToolsBox();
  }
  void AddClass(WORD type, const char* name) {
    HITEM defs = ClsClassDefinitions();
    ASSERT_NE(defs, 0u);
    HITEM c = OutlInsertItem(defs, OutlGetLastChildRaw(defs), type, nullptr, TRUE, TRUE, FALSE);
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(AttrSetValueText(c, ATTR_OWN, name, 0, FALSE));
    ASSERT_TRUE(FedItemInserted(DocGetCurrent(), c));   // as the outline announces a new line
  }
  std::vector<std::string> ListTexts() {
    HWND list = GetDlgItem(FedToolsBox(), IDC_TOOLS_CLASSES);
    std::vector<std::string> out;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char text[256] = "";
      SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
      out.push_back(text);
    }
    return out;
  }
  int ListSelection() { return (int)SendDlgItemMessage(FedToolsBox(), IDC_TOOLS_CLASSES, LB_GETCURSEL, 0, 0); }
  // The palette owned by no window can lie behind the frame: it is brought up first.
  void ClickTool(int boxId, int index) {
    BringWindowToTop(FedToolsBox());
    HWND toolbox = GetDlgItem(FedToolsBox(), boxId);
    RECT r = FxToolboxButtonRect(toolbox, index);
    POINT p = TstClientToScreen(toolbox, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    TstClick(p.x, p.y);
  }
  int Selected(int boxId) { return (int)SendDlgItemMessage(FedToolsBox(), boxId, TBX_GETSEL, 0, 0); }
  std::string Default(WORD kind) {
    char name[256] = "";
    BOOL none = TRUE;
    OutlGetDefaultClassName(kind, name, sizeof name, &none);
    return none ? "" : name;
  }
  std::string StoredLeft() {
    HITEM tools = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_ToolsPosition, 0});
    HITEM left = tools ? OutlFindChild(tools, ITYP_WindowLeft, FALSE) : 0;
    return left ? Value(left) : "";
  }
  std::string StoredVisible() {
    HITEM tools = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_ToolsPosition, 0});
    HITEM visible = tools ? OutlFindChild(tools, ITYP_Visible, FALSE) : 0;
    return visible ? Value(visible) : "(none)";
  }
  void Press(int id) {
    BringWindowToTop(FedToolsBox());
    HWND b = GetDlgItem(FedToolsBox(), id);
    RECT r = TstWindowRect(b);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int TopWindows(WORD type) {
    int n = 0;
    HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
    for (HITEM c = OutlGetFirstChild(app); c; c = OutlGetNextSibling(c)) n += OutlItemType(c) == type;
    return n;
  }
};

TEST_F(ToolsPalette, TheBoxesAndTheClassListFollowTheTool) {
  AddClass(ITYP_ClassField, "clsZip");
  AddClass(ITYP_ClassField, "clsAmount");
  ASSERT_TRUE(OutlSetDefaultClass(ITYP_Field, "clsZip"));
  // the designer's tool outlives an application, so an earlier test may have left another
  SendMessage(OedFrameWindow(), WM_COMMAND, 200 + kObjToolPointer, 0);
  HWND box = Open();
  ASSERT_TRUE(box);
  EXPECT_EQ(TstWindowText(box), "Tools");

  EXPECT_TRUE(GetProp(box, "FX:Toolsbox"));
  EXPECT_EQ(Selected(IDC_TOOLS_SELECTION), 0) << "the pointer";
  EXPECT_EQ(Selected(IDC_TOOLS_OBJECTS), -1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, IDC_TOOLS_CLASSES))) << "the pointer takes no class";

  // The Data Field tool: its classes, the default on top and selected.
  ClickTool(IDC_TOOLS_OBJECTS, 4);
  EXPECT_EQ(FedCurrentTool(), kObjField);
  EXPECT_EQ(Selected(IDC_TOOLS_OBJECTS), 4);
  EXPECT_EQ(Selected(IDC_TOOLS_SELECTION), -1);
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"clsZip", "Standard", "clsAmount"}));
  EXPECT_EQ(ListSelection(), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, IDC_TOOLS_CLASSES)));

  // Choosing "Standard" clears the default; another class becomes it.
  HWND list = GetDlgItem(box, IDC_TOOLS_CLASSES);
  for (auto [pick, expect] : {std::pair<int, const char*>{1, ""}, {2, "clsAmount"}}) {
    SendMessage(list, LB_SETCURSEL, (WPARAM)pick, 0);
    SendMessage(box, WM_COMMAND, IDC_TOOLS_CLASSES, MAKELONG(list, LBN_SELCHANGE));
    EXPECT_EQ(Default(ITYP_Field), expect) << pick;
  }

  // A tool picked elsewhere (the Draw menu) shows in the boxes.
  SendMessage(OedFrameWindow(), WM_COMMAND, 200 + kObjPush, 0);
  EXPECT_EQ(Selected(IDC_TOOLS_OBJECTS), 8);
  SendMessage(OedFrameWindow(), WM_COMMAND, 200 + kObjToolPointer, 0);
  EXPECT_EQ(Selected(IDC_TOOLS_SELECTION), 0);
  EXPECT_EQ(Selected(IDC_TOOLS_OBJECTS), -1);

  // A default class that no longer exists is cleared when the list is filled.
  ASSERT_TRUE(OutlSetDefaultClass(ITYP_Field, "clsGone"));
  ClickTool(IDC_TOOLS_OBJECTS, 4);
  EXPECT_EQ(FedCurrentTool(), kObjField);
  EXPECT_EQ(Selected(IDC_TOOLS_OBJECTS), 4);
  EXPECT_EQ(Default(ITYP_Field), "");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Standard", "clsAmount", "clsZip"}));
  EXPECT_EQ(ListSelection(), 0);

  // Opening again brings the same palette up; closing stores Visible? = No.
  EXPECT_EQ(Open(), box);
  SendMessage(box, WM_CLOSE, 0, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(FedToolsBox(), (HWND)0);
}

// A class inserted while the palette shows its kind's list joins the list at once.
TEST_F(ToolsPalette, ANewClassJoinsTheOpenClassList) {
  AddClass(ITYP_ClassField, "clsZip");
  ASSERT_TRUE(Open());
  ClickTool(IDC_TOOLS_OBJECTS, 4);
  ASSERT_EQ(FedCurrentTool(), kObjField);
  ASSERT_EQ(ListTexts(), (std::vector<std::string>{"Standard", "clsZip"}));
  HITEM defs = ClsClassDefinitions();
  HITEM c = OutlInsertItem(defs, OutlGetLastChildRaw(defs), ITYP_ClassField, nullptr, TRUE, TRUE, FALSE);
  ASSERT_NE(c, 0u);
  ASSERT_TRUE(AttrSetValueText(c, ATTR_OWN, "clsAmount", 0, FALSE));
  EXPECT_TRUE(FedItemInserted(DocGetCurrent(), c));
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Standard", "clsAmount", "clsZip"}));
}

TEST_F(ToolsPalette, TheNewWindowButtonsMakeWindowsAndAClassMenuCanBeDismissed) {
  ASSERT_TRUE(Open());
  int forms = TopWindows(ITYP_FormWindow);
  // No form classes: no menu, a form with its design window, selected in the outline.
  Press(IDC_TOOLS_FORM);
  ASSERT_EQ(TopWindows(ITYP_FormWindow), forms + 1);
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM made = OutlGetLastChildRaw(app);
  ASSERT_EQ(OutlItemType(made), ITYP_FormWindow);
  EXPECT_FALSE(Value(made).empty()) << "a default name";
  HWND w = FedFindItemWindow(DocGetCurrent(), nullptr, made);
  ASSERT_TRUE(w && IsWindow(w));
  EXPECT_FALSE(WobIsRunMode(w));

  // One form class: still no menu.
  AddClass(ITYP_ClassFormWindow, "clsBig");
  Press(IDC_TOOLS_FORM);
  ASSERT_EQ(TopWindows(ITYP_FormWindow), forms + 2);
  forms++;
  // Two form classes: a menu of the classes; dismissing it makes nothing.
  AddClass(ITYP_ClassFormWindow, "clsSmall");
  Press(IDC_TOOLS_FORM);
  EXPECT_EQ(TopWindows(ITYP_FormWindow), forms + 1);

  // The menu's choice becomes the default class and the new form takes it, with a design
  // window (the bare class's Visible at Design time? is the kind's default).
  struct Pick {
    int presses;
  } pick = {0};
  TstSetModalScript(
      [](void* ctx) -> BOOL {
        Pick* p = (Pick*)ctx;
        if (p->presses >= 4) return FALSE;
        // Down to "Standard", "clsBig" and "clsSmall", then Enter.
        p->presses++;
        if (p->presses < 4) TstKeyDown(VK_DOWN), TstKeyUp(VK_DOWN);
        else TstKeyDown(VK_RETURN), TstKeyUp(VK_RETURN);
        return TRUE;
      },
      &pick);
  Press(IDC_TOOLS_FORM);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(Default(ITYP_FormWindow), "clsSmall");
  ASSERT_EQ(TopWindows(ITYP_FormWindow), forms + 2);
  HITEM classed = OutlGetLastChildRaw(app);
  EXPECT_TRUE(OutlIsClassItem(classed));
  HWND classedWindow = FedFindItemWindow(DocGetCurrent(), nullptr, classed);
  EXPECT_TRUE(classedWindow && IsWindowVisible(classedWindow));
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), classed) << "selected in the outline";
}

TEST_F(ToolsPalette, MovingAndClosingAreStoredAndOpeningAgainTakesThePlace) {
  HWND box = Open();
  ASSERT_TRUE(box);
  EXPECT_EQ(StoredLeft(), "Default") << "opening writes nothing";
  MoveWindow(box, 200, 150, TstWindowRect(box).right - TstWindowRect(box).left,
             TstWindowRect(box).bottom - TstWindowRect(box).top, TRUE);
  std::string stored = StoredLeft();
  EXPECT_NE(stored, "Default");
  // Frozen positions are not written.
  FedSetPositionsFrozen(TRUE);
  MoveWindow(box, 300, 150, 50, 50, TRUE);
  FedSetPositionsFrozen(FALSE);
  EXPECT_EQ(StoredLeft(), stored);
  // Closing stores the palette as closed, so that the outline opens without it; opening again
  // stores it as open.
  EXPECT_EQ(StoredVisible(), "Yes");
  SendMessage(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(StoredVisible(), "No");
  box = Open();
  ASSERT_TRUE(box);
  EXPECT_EQ(StoredVisible(), "Yes");
  EXPECT_EQ(TstWindowRect(box).left, 200);
  EXPECT_EQ(TstWindowRect(box).top, 150);
}


// An application keeps its palette and Options box open or closed: opening it opens a box kept
// open (the palette at its stored place, without marking the outline changed) and closes an open
// one kept closed.
TEST_F(ToolsPalette, OpeningAnApplicationOpensAndClosesItsBoxesAsItKeepsThem) {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string kDefaults = "\t\t\tLeft:   Default\n\t\t\tTop:    Default\n";
  // The newapp outline with Options Box Location and Tool Palette Location given.
  auto write = [&](const char* name, const char* options, const char* tools) {
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    for (auto [head, place] : {std::pair<std::string, std::string>{"Options Box Location\n", options},
                               {"Tool Palette Location\n", tools}}) {
      size_t at = s.find(head + kDefaults);
      EXPECT_NE(at, std::string::npos) << head;
      if (at != std::string::npos) s.replace(at + head.size(), kDefaults.size(), place);
    }
    std::string path = std::string(testing::TempDir()) + name;
    std::ofstream(path, std::ios::binary) << s;
    return path;
  };
  std::string kept = write("fdx_boxes_kept.apt", "\t\t\tLeft:   Default\n\t\t\tTop:    Default\n\t\t\tVisible? No\n",
                           "\t\t\tLeft:   2.5\"\n\t\t\tTop:    1.5\"\n\t\t\tVisible? Yes\n");
  std::string swapped = write("fdx_boxes_swapped.apt", "\t\t\tLeft:   Default\n\t\t\tTop:    Default\n\t\t\tVisible? Yes\n",
                              "\t\t\tLeft:   2.5\"\n\t\t\tTop:    1.5\"\n\t\t\tVisible? No\n");
  struct Case {
    const char* name;
    const std::string& file;
    bool toolsBefore, optionsBefore;   // open before the outline is
    bool tools, options;               // open after
  };
  const Case kCases[] = {
      {"palette kept open, both closed before", kept, false, false, true, false},
      {"palette kept open, both open before", kept, true, true, true, false},
      {"Options box kept open", swapped, true, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.toolsBefore && !FedToolsBox()) Open();
    if (!c.toolsBefore && FedToolsBox()) DestroyWindow(FedToolsBox());
    if (c.optionsBefore && !OedOptionsBox()) OedOpenOptionsBox();
    if (!c.optionsBefore && OedOptionsBox()) DestroyWindow(OedOptionsBox());
    TstPump();
    SetActiveWindow(OedFrameWindow());
    ASSERT_EQ(OedFileOpen(c.file.c_str(), 0, 0), 1);
    TstPump();
    EXPECT_EQ(GetActiveWindow(), OedFrameWindow()) << "the boxes take no activation";
    EXPECT_EQ(FedToolsBox() != 0, c.tools);
    EXPECT_EQ(OedOptionsBox() != 0, c.options);
    if (HWND box = FedToolsBox()) {
      EXPECT_TRUE(IsWindowVisible(box));
      AttrWindowRect r;
      HITEM place = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_ToolsPosition, 0});
      ASSERT_TRUE(place && AttrGetWindowRect(place, &r, AttrDesignCharSize()));
      EXPECT_EQ(TstWindowRect(box).left, r.left);
      EXPECT_EQ(TstWindowRect(box).top, r.top);
      EXPECT_GT(r.left, 0);
    }
    if (HWND box = OedOptionsBox()) {
      EXPECT_TRUE(IsWindowVisible(box));
    }
    EXPECT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED);
  }
}


TEST_F(ToolsPalette, RemadeDesignWindowsPutAnOpenBoxAtItsStoredPlace) {
  HWND box = Open();
  ASSERT_TRUE(box);
  RECT r = TstWindowRect(box);
  MoveWindow(box, 210, 160, r.right - r.left, r.bottom - r.top, TRUE);
  FedSetPositionsFrozen(TRUE);
  MoveWindow(box, 20, 30, r.right - r.left, r.bottom - r.top, TRUE);
  FedSetPositionsFrozen(FALSE);
  OedDestroyDesignWindows();
  ASSERT_TRUE(OedCreateDesignWindows());
  EXPECT_EQ(TstWindowRect(box).left, 210);
  EXPECT_EQ(TstWindowRect(box).top, 160);
}

// Another program's box of the same kind hides when ours opens; this program's windows and
// another kind of box stay.
TEST_F(ToolsPalette, OpeningHidesAnotherProgramsBoxOfTheSameKind) {
  auto popup = [](LPCSTR property, bool foreign) {
    HWND w = CreateWindowEx(0, "static", "", WS_POPUP | WS_VISIBLE, 5, 5, 40, 40, 0, 0, KrnProgramInstance(), nullptr);
    SetProp(w, property, (HANDLE)1);
    if (foreign) SetWindowWord(w, GWW_HINSTANCE, (WORD)(KrnProgramInstance() + 7));
    return w;
  };
  HWND foreignTools = popup("FX:Toolsbox", true), ownTools = popup("FX:Toolsbox", false);
  HWND foreignOptions = popup("FX:OptionsBox", true);
  ASSERT_TRUE(foreignTools && ownTools && foreignOptions);
  HWND box = Open();
  ASSERT_TRUE(box && IsWindowVisible(box));
  EXPECT_FALSE(IsWindowVisible(foreignTools));
  EXPECT_TRUE(IsWindowVisible(ownTools));
  EXPECT_TRUE(IsWindowVisible(foreignOptions));
  for (HWND w : {foreignTools, ownTools, foreignOptions}) DestroyWindow(w);
}


TEST_F(ToolsPalette, ItHidesWithTheMinimisedFrameWhenNoEngineWindowIsOpen) {
  // With design windows open it stays with them; without, the frame takes it along.
  HWND box = Open();
  ASSERT_TRUE(box && IsWindowVisible(box));
  ShowWindow(OedFrameWindow(), SW_MINIMIZE);
  TstPump();
  EXPECT_TRUE(IsWindowVisible(box));
  ShowWindow(OedFrameWindow(), SW_RESTORE);
  TstPump();
  OedDestroyDesignWindows();
  TstPump();
  ShowWindow(OedFrameWindow(), SW_MINIMIZE);
  TstPump();
  EXPECT_EQ(GetWindow(box, GW_OWNER), OedFrameWindow());
  EXPECT_FALSE(IsWindowVisible(box));
  ShowWindow(OedFrameWindow(), SW_RESTORE);
  TstPump();
  EXPECT_TRUE(IsWindowVisible(box));
}
}  // namespace
