// Run-time menus: bars built from Menu definitions, command numbering and the lookups back,
// named menus, status texts, popup conditions and the accelerator filter.
#include "fed/designops.h"
#include "fed/menus.h"

#include <string>

#include "appfile/textread.h"
#include "appfile/textwrite.h"
#include "fed/accframe.h"
#include "fed_fixture.h"
#include "platform/win/menu/menu.h"

namespace {

// Exercises run-time menus end to end: a test inserts menu items into the outline under a window
// item, has the window built from it, and compares the real HMENU with what the Mnu lookups answer
// for its ids and popup handles. Command ids follow position: the bar entry at index n owns the
// block 0x400 + n * 0x100, and the entries of its popup count up from that base plus one.
// Dispatcher, RecordEvent and Condition are callbacks that log into globals which the tests read
// back. AcceleratorTest adds an active run-mode form to which key messages are offered.
std::string MenuText(HMENU menu, int pos) {
  // The buffer starts empty, so a position GetMenuString can't read gives an empty string; text
  // beyond 127 characters is cut.
  char text[128] = "";
  GetMenuString(menu, pos, text, sizeof text, MF_BYPOSITION);
  return text;
}

// The WM_COMMAND messages Dispatcher accepted, as wParam and lParam in order of arrival. Tests
// clear it between keys to judge one key alone.
std::vector<std::pair<UINT, LONG>> g_sent;
// Dispatcher gives this same value for messages it doesn't take, so a test that leaves it alone
// plays an application without an action for the command; a test that sets it to 1 plays one that
// handles it.
LONG g_answer = 0x7FFFFFFF;
std::vector<std::pair<HWND, WORD>> g_events;
LONG RecordEvent(HWND hwnd, WORD code, WORD, LONG) {
  // Other event codes are answered with 1 as well but not stored, so the size of g_events is a
  // count of clicks.
  if (code == FEV_CLICK) g_events.push_back({hwnd, code});
  return 1;
}
// The application has actions for menu commands only (no control window in lParam); they
// answer g_answer.
LONG Dispatcher(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND || LOWORD(lParam)) return 0x7FFFFFFF;
  g_sent.push_back({(UINT)wParam, (LONG)lParam});
  return g_answer;
}
std::vector<std::pair<HITEM, int>> g_conditions;   // the answer for each condition item
std::vector<HWND> g_askedFor;   // the windows conditions were evaluated for
// An item missing from g_conditions gives -1, which is neither the 0 that grays an entry nor the 1
// that checks it. The window is logged before the search, so conditions without a prepared answer
// leave a trace too.
int Condition(HWND hwnd, HITEM cond) {
  g_askedFor.push_back(hwnd);
  for (auto& c : g_conditions)
    if (c.first == cond) return c.second;
  return -1;
}

// Supplies the menu definitions the tests share and resets the dispatcher, the condition hook and
// the Enter-to-Tab switch after each test, because these are global and would carry over into the
// next one.
class MenuTest : public FedItemTest {
 protected:
  void TearDown() override {
    // The callbacks come off before the base class tears down, so nothing it does there can reach
    // them or refill the lists cleared below.
    WobSetAppMessageDispatcher(nullptr);
    MnuSetConditionHook(nullptr);
    KorMapEnterToTab(FALSE);
    g_sent.clear();
    g_events.clear();
    g_conditions.clear();
    g_answer = 0x7FFFFFFF;
    FedItemTest::TearDown();
  }
  HITEM MenuOf(HITEM window) {
    // A window item may already have its Menu child, so one is inserted only when the search finds
    // none; callers can ask repeatedly and get the same item.
    HITEM m = OutlFindChild(window, ITYP_Menu, FALSE);
    return m ? m : Insert(window, ITYP_Menu);
  }
  // The bar of the edge cases: File (Open, a separator, Exit) then Help.
  HITEM FileHelp(HITEM form) {
    // As the first and second bar entries, these give Open 0x401, the separator 0x402, Exit 0x403
    // and Help 0x500. The item handles go into the members below, so a second call in one test
    // replaces them.
    HITEM menu = MenuOf(form);
    file_ = Insert(menu, ITYP_PopupMenu, "&File");
    open_ = Insert(file_, ITYP_MenuItem, "Open");
    Insert(file_, ITYP_MenuSeparator);
    exit_ = Insert(file_, ITYP_MenuItem, "Exit");
    help_ = Insert(menu, ITYP_MenuItem, "&Help");
    return menu;
  }
  // A Menu Item's Keyboard Accelerator is its fixed child.
  void Accel(HITEM item, WORD code) {
    // The key item is looked up, not inserted. If it is missing, the ASSERT leaves just this
    // helper and the calling test runs on with a failure recorded.
    HITEM key = OutlFindChild(item, ITYP_KbdMenu, FALSE);
    ASSERT_TRUE(key);
    // The code is stored low byte first: 4431 is 0x114F, so the bytes are 0x4F, the letter O, and
    // then 0x11.
    BYTE b[2] = {LOBYTE(code), HIBYTE(code)};
    ASSERT_TRUE(AttrSet(key, ATAG_LIST, b, 2));
  }
  // Zero until FileHelp has run; tests that build their own menu don't use them.
  HITEM file_ = 0, open_ = 0, exit_ = 0, help_ = 0;
};

TEST_F(MenuTest, CommandsAreNumberedByBlockAndLeadBackToTheirItems) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  FileHelp(form);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU bar = GetMenu(w);
  ASSERT_TRUE(bar);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "&File");
  HMENU popup = GetSubMenu(bar, 0);
  // Open is the first entry of the first block, 0x400 + 1. Exit, at position 2, gets 0x403 because
  // the separator between them uses up 0x402.
  EXPECT_EQ(GetMenuItemID(popup, 0), 0x401u);
  EXPECT_EQ(GetMenuItemID(popup, 2), 0x403u);
  // Help is a plain entry directly on the bar, so it carries the base of the second block itself,
  // 0x500, with nothing added.
  EXPECT_EQ(GetMenuItemID(bar, 1), 0x500u);
  EXPECT_EQ(MnuFindMenuItem(w, 0x401, 0), open_);
  EXPECT_EQ(MnuFindMenuItem(w, 0x403, 0), exit_);
  EXPECT_EQ(MnuFindMenuItem(w, 0x500, 0), help_);
  EXPECT_EQ(MnuFindMenuItem(w, 0x402, 0), 0u);   // the separator is no command
  // 0x600 would belong to a third bar entry, which this bar doesn't have.
  EXPECT_EQ(MnuFindMenuItem(w, 0x600, 0), 0u);
  // With MNU_BYPOPUP the second argument is a popup handle instead of a command id, and the answer
  // is the item that popup was built from.
  EXPECT_EQ(MnuFindMenuItem(w, (UINT)(uintptr_t)popup, MNU_BYPOPUP), file_);
  DestroyWindow(w);
}

// Numbers are used up by definitions, not by visible positions. In the first block New is 0x401,
// Recent 0x402, its entries 0x403 and 0x404, the column 0x405 and Close 0x406. The row uses up the
// whole block 0x500, so Undo under Edit becomes 0x601 although Edit stands at bar position 1. The
// lookup back has to count the same way or it would land on a neighbour.
TEST_F(MenuTest, RowsNestedPopupsAndColumnsKeepTheCount) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM menu = MenuOf(form);
  HITEM file = Insert(menu, ITYP_PopupMenu, "File");
  Insert(file, ITYP_MenuItem, "New");
  HITEM nested = Insert(file, ITYP_PopupMenu, "Recent");
  HITEM r1 = Insert(nested, ITYP_MenuItem, "one");
  HITEM r2 = Insert(nested, ITYP_MenuItem, "two");
  Insert(file, ITYP_MenuColumn);
  HITEM after = Insert(file, ITYP_MenuItem, "Close");
  Insert(menu, ITYP_MenuRow);
  HITEM edit = Insert(menu, ITYP_PopupMenu, "Edit");
  HITEM undo = Insert(edit, ITYP_MenuItem, "Undo");
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU bar = GetMenu(w);
  ASSERT_EQ(GetMenuItemCount(bar), 2);   // the row takes no position
  HMENU f = GetSubMenu(bar, 0);
  HMENU sub = GetSubMenu(f, 1);
  ASSERT_TRUE(sub);
  // Entries of a nested popup continue the count of the popup around it; they don't get a block of
  // their own.
  EXPECT_EQ(GetMenuItemID(sub, 0), 0x403u);
  EXPECT_EQ(GetMenuItemID(sub, 1), 0x404u);
  EXPECT_EQ(GetMenuItemID(f, 2), 0x406u);   // after the column's number
  // A column or row is no entry itself but a break flag on the entry that follows: MF_MENUBARBREAK
  // on Close, MF_MENUBREAK on Edit.
  EXPECT_TRUE(GetMenuState(f, 2, MF_BYPOSITION) & MF_MENUBARBREAK);
  EXPECT_TRUE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 1), 0), 0x601u);
  for (auto [id, item] : {std::pair<UINT, HITEM>{0x403, r1}, {0x404, r2}, {0x406, after}, {0x601, undo}})
    EXPECT_EQ(MnuFindMenuItem(w, id, 0), item) << std::hex << id;
  // With TRUE as the last argument a nested popup is not found, while a popup standing on the bar
  // is, as the test with the system menu shows for File.
  EXPECT_EQ(MnuFindPopupItem(w, sub, FALSE), nested);
  EXPECT_EQ(MnuFindPopupItem(w, sub, TRUE), 0u);
  DestroyWindow(w);
}

TEST_F(MenuTest, AFoundItemIsTheOneBuiltForEveryIdOfGeneratedDefinitions) {
  // Bars of varying shapes: every id the bar shows leads back to the item whose text it shows.
  for (int shape = 0; shape < 6; shape++) {
    HITEM form = Window(ITYP_FormWindow, ("f" + std::to_string(shape)).c_str());
    HITEM menu = MenuOf(form);
    for (int k = 0; k < 3 + shape; k++) {
      if ((k + shape) % 4 == 3) {
        Insert(menu, ITYP_MenuRow);
        continue;
      }
      HITEM p = Insert(menu, ITYP_PopupMenu, ("P" + std::to_string(k)).c_str());
      // Each popup gets 2 to 6 texts; for shape 1 and k = 3 it is 2 + 3 = 5. Texts 1 and 4 come
      // after a separator, and text 2 goes into a nested popup, so the ids get gaps and depth.
      for (int e = 0; e < 2 + (k * shape) % 5; e++) {
        if (e % 3 == 1) Insert(p, ITYP_MenuSeparator);
        HITEM n = e % 4 == 2 ? Insert(p, ITYP_PopupMenu, "sub") : p;
        // The text names its bar index and its entry, so it is unique within the form and a lookup
        // that is off by one shows up as a wrong text.
        Insert(n, ITYP_MenuItem, ("i" + std::to_string(k) + "." + std::to_string(e)).c_str());
      }
    }
    HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
    ASSERT_TRUE(w);
    int checked = 0;
    // A std::function because the lambda calls itself for nested popups, which have no command id
    // to check and are descended into instead.
    std::function<void(HMENU)> check = [&](HMENU m) {
      for (int i = 0; i < GetMenuItemCount(m); i++) {
        if (HMENU s = GetSubMenu(m, i)) {
          check(s);
          continue;
        }
        UINT id = GetMenuItemID(m, i);
        // An entry with id 0 can't be traced back to an item, so it is passed over before the
        // lookup is asserted.
        if (!id) continue;
        HITEM item = MnuFindMenuItem(w, id, 0);
        ASSERT_TRUE(item) << std::hex << id;
        char text[64];
        AttrCopyValueText(item, ATTR_OWN, text, sizeof text);
        EXPECT_EQ(MenuText(m, i), text);
        checked++;
      }
    };
    check(GetMenu(w));
    // Guards against an empty walk: without it a bar that was built with no entries would pass.
    EXPECT_GT(checked, 0);
    DestroyWindow(w);
  }
}

TEST_F(MenuTest, NamedMenusResolveByExactNameAndAnUnresolvedOneShowsItsName) {
  HITEM globals = OutlFindChild(app_, ITYP_Globals, FALSE);
  ASSERT_TRUE(globals);
  HITEM list = OutlFindChild(globals, ITYP_NamedPopupMenuList, FALSE);
  if (!list) list = Insert(globals, ITYP_NamedPopupMenuList);
  HITEM def = Insert(list, ITYP_NamedPopupMenu, "EditMenu");
  HITEM title = OutlFindChild(def, ITYP_PopupMenuTitle, FALSE);
  if (!title) title = Insert(def, ITYP_PopupMenuTitle);
  // The definition has two texts: its own, EditMenu, is the name references look for, while the
  // title is the caption shown on the bar.
  AttrSetValueText(title, ATTR_OWN, "&Edit", 0, FALSE);
  HITEM cut = Insert(def, ITYP_MenuItem, "Cut");
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM menu = MenuOf(form);
  HITEM ref = Insert(menu, ITYP_PopupMenuName, "EditMenu");
  Insert(menu, ITYP_PopupMenuName, "editmenu");   // names are compared exactly
  EXPECT_EQ(MnuResolveNamedMenu(ref), def);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU bar = GetMenu(w);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "&Edit");
  // An unresolved reference still takes its bar position and shows its name in angle brackets over
  // an empty popup, so ids of later bar entries would not shift.
  EXPECT_EQ(MenuText(bar, 1), "<editmenu>");
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 1)), 0);
  // The reference item travels as two words, low and high, and must lead to the same definition as
  // the direct call above.
  EXPECT_EQ(MnuFindNamedPopup(w, LOWORD(ref), HIWORD(ref)), def);
  // Cut belongs to the shared definition but is numbered in the block of the reference, here the
  // first. In the second block 0x501 finds nothing, since that reference has no definition behind
  // it.
  EXPECT_EQ(MnuFindMenuItem(w, 0x401, 0), cut);
  EXPECT_EQ(MnuFindMenuItem(w, 0x501, 0), 0u);
  DestroyWindow(w);
}

TEST_F(MenuTest, ApplicationPopupsNumberFrom7101AndKeepNoStatusTexts) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM menu = MenuOf(form);
  HITEM popup = Insert(menu, ITYP_PopupMenu, "Ctx");
  HITEM a = Insert(popup, ITYP_MenuItem, "A");
  Set(a, ITYP_StatusText, "Does A");
  HITEM b = Insert(popup, ITYP_MenuItem, "B");
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_STREQ(MnuGetStatusText(w, 0x401, 0), "Does A");
  // Emptying the list first makes the later nullptr meaningful: had building the popup registered
  // its status texts, 0x401 could find one again.
  MnuResetKeyList(w);
  HMENU m = MnuBuildPopupMenu(w, popup);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemID(m, 0), 0x7101u);
  EXPECT_EQ(GetMenuItemID(m, 1), 0x7102u);
  // The numbers 0x7101 and up count within this popup alone, so this lookup starts from the popup
  // item, not from a window's bar.
  EXPECT_EQ(MnuFindPopupCommandItem(popup, 0x7102), b);
  EXPECT_EQ(MnuGetStatusText(w, 0x401, 0), nullptr);   // the app popup registered nothing
  // While a popup is set as tracked, status texts for its ids are found through its item. It is
  // reset before DestroyMenu, so no tracked entry refers to a dead menu.
  MnuSetTrackedPopup(popup, m);
  EXPECT_STREQ(MnuGetStatusText(w, 0x7101, 0), "Does A");
  MnuSetTrackedPopup(0, 0);
  // The popup was never attached to the window, so destroying the window would not free it.
  DestroyMenu(m);
  DestroyWindow(w);
}

TEST_F(MenuTest, AcceleratorTextsFollowATabAndStatusTextsShowInTheStatusBar) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  Set(form, ITYP_AccesoriesEnabledNo, "Yes");
  FileHelp(form);
  Accel(open_, 4431);   // Ctrl+O
  Set(open_, ITYP_StatusText, "Opens a file");
  Accel(help_, 112);    // F1: no text on the bar
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  // The created window can be a client pane inside a frame. The menu and the status bar belong to
  // the frame, so the rest of the test, including the final DestroyWindow, works on that.
  HWND frame = WobIsClientPane(w) ? GetParent(w) : w;
  HMENU bar = GetMenu(frame);
  ASSERT_TRUE(bar);
  // The accelerator text is joined to the caption by a tab, which a Windows popup shows as a
  // right-hand column. Help has a key too but keeps its bare caption because it stands on the bar.
  EXPECT_EQ(MenuText(GetSubMenu(bar, 0), 0), "Open\tCtrl+O");
  EXPECT_EQ(MenuText(bar, 1), "&Help");
  EXPECT_STREQ(MnuGetStatusText(frame, 0x401, 0), "Opens a file");
  if (HWND status = GetDlgItem(frame, kIdStatusBar)) {
    // The id travels in wParam, the flags in the low half of lParam and the popup in the high
    // half.
    SendMessage(frame, WM_MENUSELECT, 0x401, MAKELPARAM(MF_HILITE, GetSubMenu(bar, 0)));
    EXPECT_EQ(TstWindowText(status), "Opens a file");
    // Exit has no status text, so highlighting it must clear the text left by Open.
    SendMessage(frame, WM_MENUSELECT, 0x403, MAKELPARAM(MF_HILITE, GetSubMenu(bar, 0)));
    EXPECT_EQ(TstWindowText(status), "");
  } else {
    // Adds a failure without leaving the test, so the frame is still destroyed below.
    ADD_FAILURE() << "no status bar";
  }
  DestroyWindow(frame);
}

// A block holds 255 popup entries: 0x401 to 0x4FF fit, and a 256th would get 0x500, the id of the
// next bar entry. Along the bar the 108th entry gets 0x400 + 107 * 0x100 = 0x6F00 and is accepted;
// the 109th would get 0x7000 and is refused.
TEST_F(MenuTest, AMenuWhoseNumberingLeavesItsBlockIsRefused) {
  struct Case {
    int popupEntries, barEntries;
    BOOL built;
  } cases[] = {{255, 1, TRUE}, {256, 1, FALSE}, {0, 108, TRUE}, {0, 109, FALSE}};
  for (const Case& c : cases) {
    HITEM form = Window(ITYP_FormWindow, "frm");
    HITEM menu = MenuOf(form);
    if (c.popupEntries) {
      HITEM p = Insert(menu, ITYP_PopupMenu, "Big");
      for (int i = 0; i < c.popupEntries; i++) Insert(p, ITYP_MenuSeparator);
    }
    for (int i = 0; i < c.barEntries; i++) Insert(menu, ITYP_MenuItem, "x");
    // A plain fixture window, not one created from the form item, so the build can be called
    // directly and its result seen.
    HWND w = Top(kObjForm, TRUE);
    ASSERT_TRUE(w);
    EXPECT_EQ(MnuBuildMenuBar(menu, w), c.built) << c.popupEntries << " " << c.barEntries;
    // A refused menu leaves the window with no menu at all, not with a partial one.
    EXPECT_EQ(GetMenu(w) != 0, c.built);
    DestroyWindow(w);
    OutlDeleteItem(form);
  }
}

TEST_F(MenuTest, TheSystemMenuOfAMaximizedChildShiftsPositionsNotIds) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  FileHelp(form);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU bar = GetMenu(w);
  HMENU sys = CreatePopupMenu();
  AppendMenu(sys, MF_STRING, 0xF120, "Restore");
  // Imitates what Windows does when an MDI child is maximized: its system menu goes in front and
  // pushes File from position 0 to 1. Lookups by popup must allow for the shift, while Open keeps
  // 0x401.
  InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, (UINT)(uintptr_t)sys, "-");
  EXPECT_TRUE(MnuHasMdiSysMenu(bar));
  HMENU file = GetSubMenu(bar, 1);
  EXPECT_EQ(MnuFindMenuItem(w, (UINT)(uintptr_t)file, MNU_BYPOPUP), file_);
  EXPECT_EQ(MnuFindPopupItem(w, file, TRUE), file_);
  EXPECT_EQ(MnuFindMenuItem(w, 0x401, 0), open_);
  // A popup in the first position is not enough to count as a system menu: this one, whose entry
  // has id 0xFFFF, must be told apart.
  HMENU plain = CreatePopupMenu();
  AppendMenu(plain, MF_STRING, 0xFFFF, "x");
  HMENU other = CreateMenu();
  AppendMenu(other, MF_POPUP, (UINT)(uintptr_t)plain, "p");
  EXPECT_FALSE(MnuHasMdiSysMenu(other));
  // DestroyMenu frees attached popups too, so plain needs no call of its own.
  DestroyMenu(other);
  DestroyWindow(w);
}

TEST_F(MenuTest, OpeningAPopupGraysAndChecksByItsConditions) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  FileHelp(form);
  g_conditions = {{OutlFindChild(open_, ITYP_EnableWhen, TRUE), 0}, {OutlFindChild(exit_, ITYP_CheckWhen, TRUE), 1}};
  // An item that was not found would be 0 and never match a real condition, so the test would
  // check nothing.
  ASSERT_TRUE(g_conditions[0].first && g_conditions[1].first);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU popup = GetSubMenu(GetMenu(w), 0);
  MnuSetConditionHook(Condition);
  MnuInitPopup(w, popup, 0, FALSE);   // not user mode: nothing
  EXPECT_FALSE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED);
  // Installing an application dispatcher is what puts the test into user mode; the call above,
  // made without one, left the menu untouched.
  WobSetAppMessageDispatcher(Dispatcher);
  MnuInitPopup(w, popup, 0, TRUE);    // the system menu: nothing
  EXPECT_FALSE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED);
  MnuInitPopup(w, popup, 0, FALSE);
  // Open's enable condition answers 0 and grays it; Exit's check condition answers 1 and checks
  // it. Other conditions of this popup would get -1, so Exit stays enabled.
  EXPECT_TRUE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_GRAYED);
  DestroyWindow(w);
}

TEST_F(MenuTest, AcceleratorCodes) {
  // In the expected code the low byte is the virtual key and the high byte the modifier's virtual
  // key: 0x10 Shift, 0x11 Ctrl, 0x12 Alt. Del is 0x2E, so Shift+Del is 0x102E. A key without a
  // modifier is its plain code, and 0 means the key can't be an accelerator.
  struct Case {
    UINT message;
    WPARAM vk;
    BOOL ctrl, shift;
    WORD code;
  } cases[] = {
      {WM_KEYDOWN, VK_DELETE, TRUE, TRUE, 0x112E},   // Ctrl+Shift+Del is Ctrl+Del
      {WM_KEYDOWN, VK_DELETE, FALSE, TRUE, 0x102E},
      {WM_KEYDOWN, 'O', TRUE, FALSE, 0x114F},
      {WM_KEYDOWN, 'O', TRUE, TRUE, 0},              // letters: Ctrl without Shift only
      {WM_KEYDOWN, 'O', FALSE, FALSE, 0},
      {WM_KEYDOWN, VK_F1, FALSE, TRUE, 0x1070},
      {WM_KEYDOWN, VK_F1, TRUE, FALSE, 0},
      {WM_KEYDOWN, VK_RETURN, TRUE, FALSE, 0x110D},
      {WM_KEYDOWN, VK_ESCAPE, FALSE, FALSE, VK_ESCAPE},
      {WM_KEYDOWN, VK_ADD, FALSE, FALSE, VK_ADD},
      {WM_KEYDOWN, VK_TAB, FALSE, FALSE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MnuAcceleratorCode(c.message, c.vk, 0, c.ctrl, c.shift), c.code) << c.vk << c.ctrl << c.shift;
  // Bit 29 of lParam, 0x20000000, tells that Alt is held. Backspace with Alt gives 0x1208, but a
  // letter with Alt gives 0 and stays free for menu mnemonics.
  EXPECT_EQ(MnuAcceleratorCode(WM_SYSKEYDOWN, VK_BACK, 0x20000000, FALSE, FALSE), 0x1208);
  EXPECT_EQ(MnuAcceleratorCode(WM_SYSKEYDOWN, 'X', 0x20000000, FALSE, FALSE), 0);
}

// F3 is given to both the menu's Exit and a push button on purpose, so the order in which the two
// are offered the key can be observed.
class AcceleratorTest : public MenuTest {
 protected:
  // A run-mode form with File (Open F2, Exit F3), an F3 push button, a default button and a
  // multi-line field, active and in user mode.
  void SetUp() override {
    MenuTest::SetUp();
    form_ = Window(ITYP_FormWindow, "frm");
    FileHelp(form_);
    Accel(open_, 113);
    Accel(exit_, 114);
    // The keys are written as decimal virtual key codes: #114 is F3 and #13 is Enter. The child
    // items are kept by name so that ByName can find their windows later.
    named_ = {{"pbF3", Child(form_, ITYP_PushButton, "pbF3", {{ITYP_KbdButton, "#114"}})},
              {"pbOk", Child(form_, ITYP_PushButton, "pbOk", {{ITYP_KbdButton, "#13"}})},
              {"ml", Child(form_, ITYP_MultilineText, "ml")}};
    w_ = WobCreateItemWindow(outline_, form_, 0, TRUE, nullptr);
    ASSERT_TRUE(w_);
    SetActiveWindow(w_);
    // User mode begins after the window is complete, so g_sent holds nothing from its creation.
    WobSetAppMessageDispatcher(Dispatcher);
    FedSetHookT<FH_EVENT>(RecordEvent);
  }
  // The 1 in lParam is the repeat count of a single key press.
  MSG Key(HWND target, WPARAM vk, UINT message = WM_KEYDOWN) { return MSG{target, message, vk, 1, 0, {0, 0}}; }
  HWND ByName(const char* name) {
    // Goes from name to item and from item to window, comparing items and not window texts. The
    // result is 0 for an unknown name or an item without a window, so callers assert it.
    for (auto& n : named_)
      if (!strcmp(n.first, name))
        for (HWND c = GetWindow(w_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          if (WobWindowItem(c) == n.second) return c;
    return 0;
  }
  std::vector<std::pair<const char*, HITEM>> named_;
  HITEM form_ = 0;
  HWND w_ = 0;
};

TEST_F(AcceleratorTest, AMenuAcceleratorSendsItsCommandWhenAnActionHandlesIt) {
  g_answer = 1;
  MSG m = Key(w_, VK_F2);
  EXPECT_TRUE(MnuTranslateAccelerator(&m));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].first, 0x401u);
  // The low word 0 says that no control is involved, which lets the message past Dispatcher's
  // filter; the high word 1 is the Windows mark for a command from an accelerator.
  EXPECT_EQ(g_sent[0].second, 0x00010000);
  g_sent.clear();
  MSG other = Key(w_, VK_F9);   // nobody's key
  EXPECT_FALSE(MnuTranslateAccelerator(&other));
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(AcceleratorTest, AnUnhandledMenuAcceleratorGoesOnToPushButtons) {
  HWND button = ByName("pbF3");
  ASSERT_TRUE(button);
  // g_answer is left at its unhandled value, so the command for Exit is sent and refused, and the
  // same key then clicks pbF3.
  MSG m = Key(w_, VK_F3);
  EXPECT_TRUE(MnuTranslateAccelerator(&m));
  ASSERT_EQ(g_sent.size(), 1u);   // the menu's Exit was offered first
  EXPECT_EQ(g_sent[0].first, 0x403u);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], std::make_pair(button, (WORD)FEV_CLICK));
  // Enter clicks the default button; a disabled one takes the key without a click.
  HWND ok = ByName("pbOk");
  // Takes the default style from pbF3 and gives it to pbOk, so there is exactly one candidate for
  // Enter among the two buttons.
  SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessage(ok, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  MSG enter = Key(w_, VK_RETURN);
  EXPECT_TRUE(MnuTranslateAccelerator(&enter));
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[1].first, ok);
  EnableWindow(button, FALSE);
  // The same F3 message again: it still counts as used, although the number of clicks stays at 2.
  EXPECT_TRUE(MnuTranslateAccelerator(&m));
  EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(AcceleratorTest, EnterBreaksALineInAMultilineFieldAndCanActAsTab) {
  HWND ml = ByName("ml");
  ASSERT_TRUE(ml);
  MSG m = Key(ml, VK_RETURN);
  EXPECT_TRUE(MnuTranslateAccelerator(&m));
  EXPECT_TRUE(g_sent.empty());
  KorMapEnterToTab(TRUE);
  MSG up = Key(ml, VK_RETURN, WM_KEYUP);
  EXPECT_TRUE(MnuTranslateAccelerator(&up));
  // With the mapping on, the Enter message is swallowed and a Tab is posted to the same window.
  // The range WM_KEYUP to WM_KEYUP keeps other queued messages out of the check.
  MSG posted;
  ASSERT_TRUE(PeekMessage(&posted, ml, WM_KEYUP, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(posted.wParam, (WPARAM)VK_TAB);
}

TEST_F(AcceleratorTest, NothingOutsideRunModeWindows) {
  // The same form item, with the same F2 on Open, but created with FALSE for run mode; being
  // active doesn't make its accelerators work.
  HWND design = WobCreateItemWindow(outline_, form_, 0, FALSE, nullptr);
  ASSERT_TRUE(design);
  SetActiveWindow(design);
  MSG m = Key(design, VK_F2);
  EXPECT_FALSE(MnuTranslateAccelerator(&m));
  EXPECT_TRUE(g_sent.empty());
  DestroyWindow(design);
}

}  // namespace

namespace {

TEST_F(MenuTest, AnMdiWindowShowsTheMenuOfItsActiveChildAndListsChildrenInItsWindowsMenu) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_AutoCreate, "Yes"}});
  HITEM own = MenuOf(mdi);
  Insert(own, ITYP_MenuItem, "&Own");
  HITEM windows = Insert(own, ITYP_WindowsMenu, "&Window");
  Insert(windows, ITYP_MenuItem, "&Tile");
  HITEM contents = OutlFindChild(mdi, ITYP_MDIContents, FALSE);
  HITEM plain = Insert(contents, ITYP_FormWindow, "plain");
  Set(plain, ITYP_AutoCreate, "Yes");
  HITEM withMenu = Insert(contents, ITYP_FormWindow, "withMenu");
  Set(withMenu, ITYP_AutoCreate, "Yes");
  Insert(MenuOf(withMenu), ITYP_MenuItem, "&Child");
  HWND w = WobCreateItemWindow(outline_, mdi, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HWND active = WobGetActiveMdiChild(w);
  ASSERT_TRUE(active);
  ASSERT_EQ(WobWindowItem(active), withMenu);
  HMENU bar = GetMenu(w);
  ASSERT_TRUE(bar);
  // A maximized child would put its system menu at position 0, so positions are counted from sys,
  // which is 0 or 1.
  int sys = MnuHasMdiSysMenu(bar) ? 1 : 0;
  EXPECT_EQ(MenuText(bar, sys), "&Child");
  // The MDI window remembers whose menu its bar shows: the low word of the child's handle while it
  // is the child's, 0 while it is its own.
  EXPECT_EQ(WobGetExtWord(w, WXW_MENUCHILD), (WORD)(uintptr_t)active);
  // The lookup has to search the child's definition: 0x400 is the first bar entry, and in the MDI
  // window's own menu that would be Own.
  EXPECT_EQ(MnuFindMenuItem(w, 0x400, 0), OutlFindChild(MenuOf(withMenu), ITYP_MenuItem, FALSE));

  HWND other = OutlGetItemHwnd(plain);
  ASSERT_TRUE(other);
  SendMessage(WobGetMdiClient(w), WM_MDIACTIVATE, (WPARAM)other, 0);
  // Activating the child without a menu swaps the bar, so both the handle and the offset must be
  // fetched again.
  bar = GetMenu(w);
  sys = MnuHasMdiSysMenu(bar) ? 1 : 0;
  EXPECT_EQ(MenuText(bar, sys), "&Own");
  EXPECT_EQ(WobGetExtWord(w, WXW_MENUCHILD), 0);
  HMENU list = GetSubMenu(bar, sys + 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(list, MnuWindowListPopup());
  // One entry is defined, Tile; anything beyond it was added for the children.
  EXPECT_GT(GetMenuItemCount(list), 1);   // Tile, then the children
  DestroyWindow(w);
}

TEST_F(MenuTest, AnMdiWindowsBarGraysByTheConditionsOfTheChildWhoseMenuItShows) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_AutoCreate, "Yes"}});
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "child");
  Set(child, ITYP_AutoCreate, "Yes");
  HITEM entry = Insert(MenuOf(child), ITYP_MenuItem, "&Save");
  HITEM cond = OutlFindChild(entry, ITYP_EnableWhen, TRUE);
  ASSERT_TRUE(cond);
  g_conditions = {{cond, 0}};
  g_askedFor.clear();
  // Hook and dispatcher must be in place before the window is created, because the bar is grayed
  // during creation and the test opens no popup later.
  MnuSetConditionHook(Condition);
  WobSetAppMessageDispatcher(Dispatcher);
  HWND w = WobCreateItemWindow(outline_, mdi, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HWND shown = WobGetActiveMdiChild(w);
  ASSERT_TRUE(shown);
  HMENU bar = GetMenu(w);
  int sys = MnuHasMdiSysMenu(bar) ? 1 : 0;
  EXPECT_EQ(MenuText(bar, sys), "&Save");
  EXPECT_TRUE(GetMenuState(bar, sys, MF_BYPOSITION) & MF_GRAYED);
  // At the end of the MDI window's creation its bar was drawn for the child it shows.
  ASSERT_FALSE(g_askedFor.empty());
  // The child, not the MDI window that owns the bar, must be the window its conditions are
  // evaluated for.
  EXPECT_EQ(g_askedFor.back(), shown);
  DestroyWindow(w);
  // TearDown leaves this list alone, so the handles of destroyed windows are dropped here.
  g_askedFor.clear();
}

// A named Windows Menu is made with its Title, which captions the popup where it is referenced
// and stays with it through the outline's text.
TEST_F(MenuTest, ANamedWindowsMenuResolvesAndListsTheMdiChildren) {
  HITEM globals = OutlFindChild(app_, ITYP_Globals, FALSE);
  ASSERT_TRUE(globals);
  HITEM def = Insert(OutlFindChild(globals, ITYP_NamedPopupMenuList, FALSE), ITYP_NamedWindowsMenu, "Windows");
  HITEM title = OutlFindChild(def, ITYP_PopupMenuTitle, FALSE);
  ASSERT_TRUE(title);
  // The title comes with the inserted definition and only its text is set; the definition's own
  // text, Windows, stays the name to match.
  ASSERT_TRUE(AttrSetValueText(title, ATTR_OWN, "&Window", 0, FALSE));
  HITEM tile = Insert(def, ITYP_MenuItem, "&Tile");
  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_AutoCreate, "Yes"}});
  HITEM ref = Insert(MenuOf(mdi), ITYP_PopupMenuName, "Windows");
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "child");
  Set(child, ITYP_AutoCreate, "Yes");
  EXPECT_EQ(MnuResolveNamedMenu(ref), def);
  HWND w = WobCreateItemWindow(outline_, mdi, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  HMENU bar = GetMenu(w);
  ASSERT_TRUE(bar);
  int sys = MnuHasMdiSysMenu(bar) ? 1 : 0;
  HMENU list = GetSubMenu(bar, sys);
  ASSERT_TRUE(list);
  EXPECT_EQ(list, MnuWindowListPopup());
  EXPECT_EQ(MenuText(bar, sys), "&Window");
  EXPECT_EQ(MenuText(list, 0), "&Tile");
  EXPECT_GT(GetMenuItemCount(list), 1);   // Tile, then the child
  EXPECT_EQ(MnuFindMenuItem(w, 0x401, 0), tile);
  DestroyWindow(w);
  std::string text = AppTextWriteString(TRUE);
  // The title must be written one level below its definition, four tabs against three; parsing and
  // writing again must then give identical text.
  EXPECT_NE(text.find("\t\t\tWindows Menu: Windows\r\n\t\t\t\tTitle: &Window\r\n"), std::string::npos) << text;
  HOUTLINE read = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr);
  ASSERT_NE(read, 0);
  EXPECT_EQ(AppTextWriteString(TRUE), text);
  DocFree(read);
}

}  // namespace

namespace {

// Alt+letter of a bar title opens that menu; other letters are left to the caller.
HWND g_openPopup = 0;
// Runs while the menu is open and waiting for input. It keeps the first popup window it sees and
// presses Escape, without which the menu would stay open and MnuTranslateMnemonic would not
// return.
BOOL NotePopup(void*) {
  if (!g_openPopup) g_openPopup = MenuGetOpenPopupWindow();
  TstKeyDown(VK_ESCAPE);
  TstKeyUp(VK_ESCAPE);
  return TRUE;
}

TEST_F(MenuTest, AnAltLetterOfABarTitleOpensItsMenu) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  FileHelp(form);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  SetActiveWindow(w);
  // Set before the first key, so that even a wrongly opened menu would be closed again instead of
  // blocking the test.
  TstSetModalScript(NotePopup, nullptr);
  MSG other = {w, WM_SYSCHAR, 'z', 0x20000001, 0, {0, 0}};
  EXPECT_FALSE(MnuTranslateMnemonic(&other));
  // A lower-case f must match the F marked in &File; lParam is the Alt bit plus a repeat count of
  // 1.
  MSG file = {w, WM_SYSCHAR, 'f', 0x20000001, 0, {0, 0}};
  EXPECT_TRUE(MnuTranslateMnemonic(&file));
  EXPECT_TRUE(g_openPopup);
  TstSetModalScript(nullptr, nullptr);
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(MenuTest, ANewMenuEntryInTheOutlineReachesTheDesignFormsBar) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM menu = FileHelp(form);
  HWND w = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(w);
  ASSERT_EQ(GetMenuItemCount(GetMenu(w)), 2);
  HITEM edit = Insert(menu, ITYP_PopupMenu, "&Edit");
  Insert(edit, ITYP_MenuItem, "Undo");
  // Inserting into the outline is followed by this call, which carries the change to the open
  // window. Undo goes in first, so the new popup is complete when the bar is updated.
  EXPECT_TRUE(FedApplyAttribute(outline_, edit, ATTR_OWN));
  ASSERT_EQ(GetMenuItemCount(GetMenu(w)), 3);
  EXPECT_EQ(MenuText(GetMenu(w), 2), "&Edit");
  DestroyWindow(w);
}

}  // namespace
