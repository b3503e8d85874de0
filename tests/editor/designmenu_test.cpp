// The design windows' menus: the entries their system menus carry, their system commands
// (Close hides and remembers it, View Outline, the copied commands), the prompts of their own
// menus showing the bound item, and the new-window commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/menus.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

// Fixture for design window tests: Start opens a sample application, and Outer then finds the
// window that carries the menus under test.
class DesignMenu : public StartedIde {
 protected:
  // A failed assertion here ends only this helper, not the calling test, so the tests assert again
  // on the windows and items they look up. Pumping the queue lets posted work finish before those
  // lookups.
  void Start(const char* sample) {
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/" + sample;
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
  // The design window found for an item can be a client pane, while the menus belong to the frame
  // around it, so in that case the parent is returned. Gives null when the item has no design
  // window.
  HWND Outer(HITEM item) {
    HWND w = FedOwnDesignWindow(DocGetCurrent(), item);
    return w && WobIsClientPane(w) ? GetParent(w) : w;
  }
};

// Reads by position, so separators and popups take a place too and ids[k] belongs to the returned
// text k. A popup has no command id and yields (UINT)-1. The ids are appended, so the caller
// passes an empty vector.
std::vector<std::string> Texts(HMENU menu, std::vector<UINT>* ids = nullptr) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    char text[128] = "";
    GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
    if (ids) ids->push_back(GetMenuItemID(menu, i));
  }
  return out;
}

bool Has(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

TEST_F(DesignMenu, SystemMenusCarryTheEditorsEntries) {
  struct Case {
    const char* sample;
    WORD type;
    const char* name;
    bool table;
  };
  for (const Case& c : {Case{"forms.apt", ITYP_FormWindow, "frmCustomer", false},
                        Case{"table.apt", ITYP_TableWindow, "tblOrders", true}}) {
    SCOPED_TRACE(c.name);
    Start(c.sample);
    HWND w = Outer(FindByValue(c.type, c.name));
    ASSERT_TRUE(w);
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(sys);
    std::vector<UINT> ids;
    std::vector<std::string> texts = Texts(sys, &ids);
    // Guards the unsigned n - 4 below from wrapping, and asks for at least one entry ahead of the
    // four checked.
    ASSERT_GE(texts.size(), 5u);
    // Counting from the end keeps the checks independent of how many entries come first: with n =
    // 9, the positions checked are 5 to 8.
    size_t n = texts.size();
    EXPECT_EQ(texts[n - 4], "Window Attri&butes...");
    EXPECT_EQ(ids[n - 4], 2u);
    EXPECT_EQ(texts[n - 3], "View &Outline");
    EXPECT_EQ(ids[n - 3], 1u);
    EXPECT_EQ(texts[n - 2], "&Edit");
    EXPECT_EQ(texts[n - 1], "&View");
    std::vector<UINT> edit, view;
    std::vector<std::string> editTexts = Texts(GetSubMenu(sys, (int)n - 2), &edit);
    Texts(GetSubMenu(sys, (int)n - 1), &view);
    EXPECT_EQ(editTexts.front(), "&Undo\tCtrl+Z");
    EXPECT_TRUE(Has(edit, IDM_COPY));
    EXPECT_TRUE(Has(view, IDM_TOOLPALETTE));
    EXPECT_FALSE(Has(view, IDM_OPTIONSBOX));
    EXPECT_FALSE(Has(view, IDM_LIBBROWSER));
    // The one difference between the two samples: the form's Edit popup has both special paste
    // commands, the table window's has neither.
    EXPECT_EQ(Has(edit, IDM_PASTESPECIAL), !c.table);
    EXPECT_EQ(Has(edit, IDM_PASTELINK), !c.table);
    // No separator opens a popup, two never follow each other, none ends it.
    for (HMENU p : {GetSubMenu(sys, (int)n - 2), GetSubMenu(sys, (int)n - 1)}) {
      int count = GetMenuItemCount(p);
      // An empty or missing popup must stop here, because count - 1 is used as a position next.
      ASSERT_GT(count, 0);
      EXPECT_FALSE(GetMenuState(p, 0, MF_BYPOSITION) & MF_SEPARATOR);
      EXPECT_FALSE(GetMenuState(p, (UINT)count - 1, MF_BYPOSITION) & MF_SEPARATOR);
      for (int i = 1; i < count; i++)
        EXPECT_FALSE((GetMenuState(p, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR) &&
                     (GetMenuState(p, (UINT)i - 1, MF_BYPOSITION) & MF_SEPARATOR));
    }
  }
}

TEST_F(DesignMenu, SystemCommandsCloseIntoTheOutlineShowItAndRunCopiedCommands) {
  Start("forms.apt");
  HITEM customer = FindByValue(ITYP_FormWindow, "frmCustomer");
  HWND w = Outer(customer);
  ASSERT_TRUE(w);
  // A copied entry is a command: Show Grid turns over.
  int grid = PrfGetInt(IDS_KEY_GRIDSHOW);
  SendMessage(w, WM_SYSCOMMAND, IDM_SHOWGRID, 0);
  // Both sides are reduced to true or false, so only the switch counts and not the number stored
  // for it.
  EXPECT_NE(PrfGetInt(IDS_KEY_GRIDSHOW) != 0, grid != 0);
  // A second toggle puts the setting back as the test found it.
  SendMessage(w, WM_SYSCOMMAND, IDM_SHOWGRID, 0);
  // Moving the window is left to it.
  EXPECT_FALSE(OedDesignSysCommand(w, SC_MINIMIZE));
  // View Outline brings the frame up.
  SendMessage(w, WM_SYSCOMMAND, 1, 0);
  EXPECT_EQ(GetActiveWindow(), OedFrameWindow());
  // Close: the window goes and stays closed with the outline.
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(FedOwnDesignWindow(DocGetCurrent(), customer));
  // Starts as 1 so that the 0 expected below can only come from the stored attribute.
  WORD value = 1;
  ASSERT_TRUE(AttrGetDesignVisible(customer, &value));
  EXPECT_EQ(value, 0);
}

TEST_F(DesignMenu, AnEntryOfTheWindowsOwnMenuShowsItsItem) {
  Start("mdi.apt");
  HITEM about = FindByValue(ITYP_MenuItem, "&About...");
  ASSERT_TRUE(about);
  HWND mdi = Outer(FindByValue(ITYP_MDIWindow, "mdiMain"));
  ASSERT_TRUE(mdi);
  HMENU bar = GetMenu(mdi);
  ASSERT_TRUE(bar);
  // A maximized MDI child puts its system menu at position 0 of the bar, which moves the first
  // real popup to position 1.
  HMENU file = GetSubMenu(bar, MnuHasMdiSysMenu(bar) ? 1 : 0);
  ASSERT_TRUE(file);
  UINT id = GetMenuItemID(file, 0);
  ASSERT_GE(id, 1024u);
  // Selecting the MDI window first makes sure that the menu item's selection comes from the
  // message sent next.
  EdcSelectItem(FindByValue(ITYP_MDIWindow, "mdiMain"), TRUE, TRUE, TRUE, 0);
  // The message is packed the 16-bit way: the item id in wParam, the flags (0) in the low word of
  // lParam and the menu handle in the high word.
  SendMessage(mdi, WM_MENUSELECT, (WPARAM)id, MAKELONG(0, (WORD)file));
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), about);
  // Nothing selected after the item, together with the line above, shows that it is the only
  // selection and the MDI window lost its own.
  EXPECT_EQ(OutlNextSelected(about), 0u);
}

TEST_F(DesignMenu, NewWindowsGoIntoTheSelectedMdiWindowOrUnderTheApplication) {
  Start("mdi.apt");
  HITEM mdi = FindByValue(ITYP_MDIWindow, "mdiMain");
  HITEM contents = OutlFindChild(mdi, ITYP_MDIContents, FALSE);
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  // The selection is a form, not the MDI window itself, yet the new form is expected among that
  // window's contents.
  EdcSelectItem(FindByValue(ITYP_FormWindow, "frmNotes"), TRUE, TRUE, TRUE, 0);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEW_FORM, 0);
  // The command leaves the new item selected, so the first selected item from the root is the new
  // form. The dialog below is found the same way, and is created while this form is selected.
  HITEM form = OutlNextSelected(OutlDocRoot());
  ASSERT_TRUE(form);
  EXPECT_EQ(OutlItemType(form), ITYP_FormWindow);
  EXPECT_EQ(OutlGetParent(form), contents);
  EXPECT_TRUE(FedOwnDesignWindow(DocGetCurrent(), form));
  // A dialog box always goes under the Application Description.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEW_DIALOG, 0);
  HITEM dialog = OutlNextSelected(OutlDocRoot());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(OutlItemType(dialog), ITYP_DialogBox);
  EXPECT_EQ(OutlGetParent(dialog), app);
  // Preserve Tool Selection turns the designer's bit over and carries the check mark.
  BOOL keep = FedTestStateFlags(FDS_KEEPTOOL);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PRESERVETOOL, 0);
  EXPECT_NE(FedTestStateFlags(FDS_KEEPTOOL) != 0, keep != 0);
  HMENU menu = GetMenu(OedFrameWindow());
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  // keep was read before the command, so the mark must show its opposite: keep = 0 means checked
  // now. WM_INITMENU is sent first to bring the marks up to date.
  EXPECT_EQ((GetMenuState(menu, IDM_PRESERVETOOL, MF_BYCOMMAND) & MF_CHECKED) != 0, !keep);
  // Turns the bit back to its state before the test.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PRESERVETOOL, 0);
}
