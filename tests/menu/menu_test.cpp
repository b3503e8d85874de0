// Menus: building and querying, templates, the system menu, accelerators, and the menu loop
// with scripted mouse clicks and keys on the headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/gdi/gdi.h"
#include "platform/win/menu/menu.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "tests/menu/menuscript.h"

namespace {

// Command ids the tests expect from the MAIN menu template. The log writes them in decimal, so
// "command:101" is kOpen and "command:211" is kZoomOut.
enum { kNew = 100, kOpen = 101, kPrint = 102, kExit = 103, kUndo = 200, kZoomIn = 210,
       kZoomOut = 211, kHelp = 300 };

// Filled by FrameProc in the order the messages arrive. menuChar goes the other way: a test sets
// it before sending keys, and FrameProc returns it as the owner's answer to WM_MENUCHAR.
struct Log {
  std::vector<std::string> events;   // "initmenu", "popup:<index>", "select:<id>", "command:<id>"
  std::vector<UINT> selectFlags;
  LRESULT menuChar = 0;
};
// Global because a window procedure cannot reach the fixture. Assigning a fresh Log() clears the
// events and flags and also puts menuChar back to 0.
Log g_log;

LRESULT FrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SYSCOMMAND:
      // SC_MOUSEMENU and SC_KEYMENU go on to DefWindowProc, which hands them to the menu layer.
      if ((w & 0xFFF0) == SC_CLOSE || (w & 0xFFF0) == SC_MINIMIZE || w == SC_RESTORE) {
        // The raw value is logged with its low four bits, so a test expecting SC_CLOSE also
        // expects those bits to be zero. Returning 0 keeps the command from DefWindowProc, so the
        // window stays open and a test can go on using it.
        g_log.events.push_back("syscommand:" + std::to_string(w));
        return 0;
      }
      break;
    case WM_INITMENU: g_log.events.push_back("initmenu"); return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the system menu and adds an "s": the first popup of the bar logs
      // "popup:0", the system menu "popup:0s".
      g_log.events.push_back("popup:" + std::to_string(LOWORD(l)) + (HIWORD(l) ? "s" : ""));
      return 0;
    case WM_MENUSELECT:
      // The closing notice must be tested first, because 0xFFFF also contains the MF_POPUP bit and
      // would otherwise be taken for a popup title. Popup titles get no "select:" entry, since
      // their wParam is not a command id.
      if (LOWORD(l) == 0xFFFF) g_log.events.push_back("closed");
      else if (!(LOWORD(l) & MF_POPUP)) g_log.events.push_back("select:" + std::to_string(w));
      // Flags are kept for popup titles and the closing notice too, so this list can be longer
      // than the "select:" events and does not pair with them by index.
      g_log.selectFlags.push_back(LOWORD(l));
      return 0;
    case WM_MENUCHAR:
      g_log.events.push_back("menuchar:" + std::string(1, (char)w));
      return g_log.menuChar;
    case WM_COMMAND:
      // A high word of 1 means the command came from an accelerator and adds an "a": "command:101"
      // was chosen in a menu, "command:101a" came from a key.
      g_log.events.push_back("command:" + std::to_string(w) + (HIWORD(l) == 1 ? "a" : ""));
      return 0;
    case WM_CHAR: g_log.events.push_back("char:" + std::to_string(w)); return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

// Gives each test a clean log, clean menu state and the MenuFrame class. The frame is left to
// OpenFrame, because some tests need none and others open a new one in each round of a loop.
class MenuTest : public ::testing::Test {
 protected:
  HWND frame = 0;
  HMENU bar = 0;
  void SetUp() override {
    TstBegin();
    MenuReset();
    g_log = Log();
    WNDCLASS wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "MenuFrame";
    // A system colour used as a class brush is passed as its index plus one, so that index 0 is
    // not mistaken for no brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    RegisterClass(&wc);
  }
  void TearDown() override {
    // The script argument usually points to a MenuScript on the stack of a test body that has
    // already returned, so it is cleared before anything else can run the script.
    TstSetModalScript(nullptr, nullptr);
    TstEnd();
    MenuReset();
  }
  // Returns void because the ASSERT macros need it; the results are left in frame and bar. The
  // window owns the bar once created, so DestroyWindow(frame) is enough before calling this again.
  void OpenFrame() {
    bar = LoadMenu(0, "MAIN");
    ASSERT_NE(bar, 0);
    frame = CreateWindow("MenuFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, 0, bar,
                         0, nullptr);
    ASSERT_NE(frame, 0);
    TstPump();
  }
  // The result is in screen coordinates, the same ones TstClick and TstScreenPixel take.
  POINT BarItemCentre(int pos) {
    RECT rc;
    EXPECT_TRUE(MenuGetBarItemRect(frame, pos, &rc));
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
};

// Keeps order and duplicates, so comparing the result with a one-element vector also proves that
// the event happened exactly once. rfind with position 0 can match only at the start of the
// string.
std::vector<std::string> Only(const std::vector<std::string>& v, const char* prefix) {
  std::vector<std::string> out;
  for (const std::string& s : v)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

}  // namespace

TEST_F(MenuTest, TemplateLoadsWithFlagsAndPopups) {
  HMENU m = LoadMenu(0, "MAIN");
  ASSERT_NE(m, 0);
  EXPECT_EQ(GetMenuItemCount(m), 3);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_NE(file, 0);
  // An item that opens a popup has no command id, and -1 says so.
  EXPECT_EQ(GetMenuItemID(m, 0), (UINT)-1);
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 1), (UINT)kOpen);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(m, kPrint, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);   // found in a popup
  EXPECT_EQ(GetMenuState(m, kZoomOut, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  // For a popup title the high byte holds the number of items in the popup and the low byte its
  // flags: five items give 0x0500 | MF_POPUP. The exact comparison also shows that no other flag
  // is set.
  EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), (5u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & MF_HELP, (UINT)MF_HELP);
  char buf[32];
  // The length counts the ampersand and the tab but not the final zero: 8 for "&Open...", 1 for
  // the tab and 6 for "Ctrl+O".
  EXPECT_EQ(GetMenuString(m, kOpen, buf, sizeof buf, MF_BYCOMMAND), 15);
  EXPECT_STREQ(buf, "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuString(m, 999, buf, sizeof buf, MF_BYCOMMAND), 0);
  EXPECT_EQ(LoadMenu(0, "NOSUCH"), 0);
  // The same layout from memory: a popup holding one item, then a last command.
  const BYTE mem[] = {0, 0, 0, 0, MF_POPUP, 0, 'F', 0, MF_END, 0, 5, 0, 'a', 0,
                      MF_END, 0, 6, 0, 'b', 0};
  HMENU hm = LoadMenuIndirect(mem);
  ASSERT_NE(hm, 0);
  EXPECT_EQ(GetMenuItemCount(hm), 2);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(hm, 0), 0), 5u);
  EXPECT_EQ(GetMenuItemID(hm, 1), 6u);
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(file));        // popups go with their menu
  EXPECT_FALSE(DestroyMenu(m));
}

TEST_F(MenuTest, EditingItems) {
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 1, "One"));
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 3, "Three"));
  ASSERT_TRUE(InsertMenu(m, 1, MF_BYPOSITION | MF_STRING, 2, "Two"));
  ASSERT_TRUE(InsertMenu(m, 1, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));   // before "One"
  // The order is now separator, 1, 2, 3. The separator went in front of the item with id 1, which
  // moved the others down by one.
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 0u);
  EXPECT_EQ(GetMenuItemID(m, 2), 2u);
  EXPECT_TRUE(ModifyMenu(m, 2, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 22, "Twenty-two"));
  EXPECT_EQ(GetMenuItemID(m, 2), 22u);
  // CheckMenuItem and EnableMenuItem return the state before the call, so each expectation here
  // names what the previous step left behind. An id that is not found gives -1.
  EXPECT_EQ(CheckMenuItem(m, 22, MF_UNCHECKED), (int)MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 3, MF_GRAYED), (int)MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, 3, MF_ENABLED), (int)MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 99, MF_GRAYED), -1);
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 7, "Seven");
  // With MF_POPUP the id argument carries the popup's handle, which is why a number that is no
  // menu is refused. The refused call adds nothing, so "More" stays the last item, at position 4.
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, sub, "More"));
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, 0x1234, "Bad popup"));
  ASSERT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));            // removed, not destroyed
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, sub, "More"));
  ASSERT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));           // deleted with its item
  EXPECT_TRUE(DeleteMenu(m, 1, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(m, 1, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 3);
  // A bad handle gives -1, which keeps it apart from an empty menu's 0.
  EXPECT_EQ(GetMenuItemCount(0x1234), -1);
}

TEST_F(MenuTest, SystemMenuHasTheNineEntries) {
  HWND w = CreateWindow("MenuFrame", "W", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
  HMENU s = GetSystemMenu(w, FALSE);
  ASSERT_NE(s, 0);
  // The second call returns the same handle, so changes made through one handle are seen by later
  // callers.
  EXPECT_EQ(GetSystemMenu(w, FALSE), s);
  const UINT kIds[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE, 0, SC_TASKLIST};
  ASSERT_EQ(GetMenuItemCount(s), 9);
  for (int i = 0; i < 9; i++) EXPECT_EQ(GetMenuItemID(s, i), kIds[i]) << i;
  char buf[32];
  GetMenuString(s, SC_CLOSE, buf, sizeof buf, MF_BYCOMMAND);
  EXPECT_STREQ(buf, "&Close\tAlt+F4");
  // TRUE drops the window's own copy and goes back to the standard menu. No handle comes back, and
  // the old one is dead.
  EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
  EXPECT_FALSE(IsMenu(s));
}

TEST_F(MenuTest, ADestroyedWindowTakesItsMenusAlong) {
  OpenFrame();
  HMENU file = GetSubMenu(bar, 0);
  HMENU sys = GetSystemMenu(frame, FALSE);
  ASSERT_TRUE(IsMenu(file) && IsMenu(sys));
  HMENU spare = CreatePopupMenu();   // a menu no window shows stays
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_TRUE(IsMenu(spare));
  // A menu taken off the window before it goes is the caller's.
  HMENU kept = LoadMenu(0, "MAIN");
  HWND w = CreateWindow("MenuFrame", "W", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, kept, 0, nullptr);
  SetMenu(w, 0);
  DestroyWindow(w);
  EXPECT_TRUE(IsMenu(kept));
  DestroyMenu(kept);
  DestroyMenu(spare);
}

TEST_F(MenuTest, Accelerators) {
  OpenFrame();
  HACCEL acc = LoadAccelerators(0, "MAIN");
  ASSERT_NE(acc, 0);
  struct Case { const char* name; UINT msg; int key; bool ctrl, shift; const char* command; };
  // Control characters are the letter's code less 0x40, so Ctrl+O arrives as 0x4F - 0x40 = 0x0F.
  // An empty command means that none may be sent.
  const Case kCases[] = {
    {"ascii control character", WM_CHAR, 0x0F, false, false, "command:101a"},
    {"virtual key", WM_KEYDOWN, VK_F5, false, false, "command:200a"},
    {"control letter", WM_KEYDOWN, 'N', true, false, "command:100a"},
    {"control shift letter", WM_KEYDOWN, 'N', true, true, "command:110a"},
    {"modifier missing", WM_KEYDOWN, 'N', false, false, ""},
    {"grayed command is swallowed", WM_KEYDOWN, VK_DELETE, false, false, ""},
    {"alt character", WM_SYSCHAR, 'x', false, false, "command:103a"},
    {"plain character", WM_CHAR, 'x', false, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE keys[256] = {};
    // The high bit of an entry means the key is down. The message itself does not carry Ctrl or
    // Shift, so the key state has to be set before the accelerator is translated.
    if (c.ctrl) keys[VK_CONTROL] = 0x80;
    if (c.shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    g_log = Log();
    // Bit 29 of lParam says that Alt was held, as it is for a real WM_SYSCHAR.
    MSG m = {frame, c.msg, (WPARAM)c.key, c.msg == WM_SYSCHAR ? (LPARAM)(1L << 29) : 0, 0, {0, 0}};
    int r = TranslateAccelerator(frame, acc, &m);
    std::vector<std::string> cmds = Only(g_log.events, "command:");
    if (*c.command) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(cmds, std::vector<std::string>{c.command});
      // A command of the menu: the menu was brought up to date first.
      if (strcmp(c.command, "command:110a") != 0) {
        EXPECT_FALSE(Only(g_log.events, "initmenu").empty());
      }
    } else {
      EXPECT_TRUE(cmds.empty());
      // A grayed command still uses up its key, so the result is 1 without a command. The other
      // rows match no entry and give 0, which tells a message loop to go on and dispatch the key.
      EXPECT_EQ(r, strcmp(c.name, "grayed command is swallowed") == 0 ? 1 : 0);
    }
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
  // F5 worked with the real table above, so a 0 here can come only from the bad table handle.
  MSG m = {frame, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAccelerator(frame, 0x1234, &m), 0);
}


TEST_F(MenuTest, MouseClickOnTheBarThenOnAnItem) {
  OpenFrame();
  MenuScript s;
  s.items = {1};   // "Open..."
  // Must be set before the click: the menu loop runs inside TstClick and has finished when it
  // returns, so later input would come too late.
  TstSetModalScript(RunMenuScript, &s);
  POINT p = BarItemCentre(0);
  TstClick(p.x, p.y);
  EXPECT_EQ(Only(g_log.events, "command:"), std::vector<std::string>{"command:101"});
  EXPECT_EQ(g_log.events.front(), "initmenu");
  EXPECT_EQ(Only(g_log.events, "popup:"), std::vector<std::string>{"popup:0"});
  EXPECT_EQ(Only(g_log.events, "select:"), std::vector<std::string>{"select:101"});
  EXPECT_TRUE(std::find(g_log.events.begin(), g_log.events.end(), "closed") != g_log.events.end());
  EXPECT_TRUE(g_log.selectFlags.back() == 0xFFFF);
  bool mouseFlag = false;
  // 0xFFFF is skipped because it has every bit set and would pass for a mouse selection.
  for (UINT f : g_log.selectFlags)
    if (f != 0xFFFF && (f & MF_MOUSESELECT)) mouseFlag = true;
  EXPECT_TRUE(mouseFlag);
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(MenuTest, ClickOnAGrayedItemChoosesNothing) {
  OpenFrame();
  MenuScript s;
  s.items = {3};   // "Print", grayed; then nothing more: the loop gives up
  TstSetModalScript(RunMenuScript, &s);
  POINT p = BarItemCentre(0);
  TstClick(p.x, p.y);
  EXPECT_TRUE(Only(g_log.events, "command:").empty());
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
}

TEST_F(MenuTest, KeyboardLoop) {
  struct Case {
    const char* name;
    std::vector<int> keys;   // after Alt+F opened the File popup
    const char* command;     // "" for none
  };
  // The File popup holds New, Open, a separator, Print and Exit, and opens with New highlighted.
  // Two downs therefore go to Open and then over the separator to Print. The "x" in "command:102x"
  // is a mark for the check below, not something FrameProc logs.
  const Case kCases[] = {
    {"enter on the first item", {VK_RETURN}, "command:100"},
    {"down skips the separator", {VK_DOWN, VK_DOWN, VK_RETURN}, "command:102x"},
    {"up wraps to the last", {VK_UP, VK_RETURN}, "command:103"},
    {"right opens the next popup", {VK_RIGHT, VK_RETURN}, "command:200"},
    {"a nested popup opens with right", {VK_RIGHT, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, "command:211"},
    {"escape twice closes", {VK_ESCAPE, VK_ESCAPE}, ""},
    {"a mnemonic chooses", {'X'}, "command:103"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenFrame();
    g_log = Log();
    TstKeyDown(VK_MENU);
    TstKeyDown('F', 'f');
    TstKeyUp('F');
    TstKeyUp(VK_MENU);
    for (int vk : c.keys) {
      // Mnemonics are matched by character, so a letter key brings its lower-case form: 'X' is 88
      // and 'x' is 120. Arrows and Escape bring none.
      BYTE ch = vk == VK_RETURN ? '\r' : (vk >= 'A' && vk <= 'Z') ? (BYTE)(vk + 32) : 0;
      TstKeyDown(vk, ch);
      TstKeyUp(vk);
    }
    TstPump();
    std::vector<std::string> cmds = Only(g_log.events, "command:");
    std::string want = c.command;
    if (want == "command:102x") {
      // "Print" is grayed: Enter on it does nothing and the menu gives up without input.
      EXPECT_TRUE(cmds.empty());
    } else if (want.empty()) {
      EXPECT_TRUE(cmds.empty());
    } else {
      EXPECT_EQ(cmds, std::vector<std::string>{want});
    }
    EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
    DestroyWindow(frame);
  }
}

TEST_F(MenuTest, UnknownCharacterAsksTheOwner) {
  OpenFrame();
  g_log.menuChar = MAKELONG(4, MNC_EXECUTE);   // the owner answers: item 4 ("Exit")
  TstKeyDown(VK_MENU);
  TstKeyDown('F', 'f');
  TstKeyUp('F');
  TstKeyUp(VK_MENU);
  // No item of the File popup has Q as its mnemonic, so the menu asks the owner through
  // WM_MENUCHAR.
  TstKeyDown('Q', 'q');
  TstKeyUp('Q');
  TstPump();
  EXPECT_EQ(Only(g_log.events, "menuchar:"), std::vector<std::string>{"menuchar:q"});
  EXPECT_EQ(Only(g_log.events, "command:"), std::vector<std::string>{"command:103"});
}

namespace {
std::vector<UINT> g_filtered;
// Returning 0 lets the message go on to the menu; a nonzero result would swallow it and the
// scripted keys would have no effect.
LRESULT MenuFilter(int code, WPARAM, LPARAM l) {
  if (code == MSGF_MENU) g_filtered.push_back(((MSG*)l)->message);
  return 0;
}
}  // namespace

TEST_F(MenuTest, TrackPopupMenuSendsTheCommandBeforeItReturns) {
  OpenFrame();
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 0x7101, "&First");
  AppendMenu(pop, MF_STRING | MF_GRAYED, 0x7102, "&Second");
  AppendMenu(pop, MF_STRING, 0x7103, "&Third");
  MenuScript s;
  // A tracked popup opens with nothing highlighted, so the first down lands on "&First". The
  // highlight does stop on the grayed "&Second", and the third down reaches "&Third".
  s.keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};   // the grayed one is passed over by Enter
  TstSetModalScript(RunMenuScript, &s);
  g_filtered.clear();
  SetWindowsHookEx(WH_MSGFILTER, MenuFilter, 0, 0);
  ASSERT_TRUE(TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr));
  // Read without pumping first, so a command that was merely posted would not be in the log yet.
  // 0x7103 is logged in decimal, as "command:28931".
  EXPECT_EQ(Only(g_log.events, "command:"), std::vector<std::string>{"command:" + std::to_string(0x7103)});
  EXPECT_FALSE(g_filtered.empty());
  EXPECT_EQ(Only(g_log.events, "popup:"), std::vector<std::string>{"popup:0"});
  DestroyMenu(pop);
  EXPECT_FALSE(TrackPopupMenu(0x1234, 0, 0, 0, 0, frame, nullptr));
}

TEST_F(MenuTest, SystemMenuFromAltSpace) {
  OpenFrame();
  TstKeyDown(VK_MENU);
  TstKeyDown(VK_SPACE, ' ');
  TstKeyUp(VK_SPACE);
  TstKeyUp(VK_MENU);
  TstKeyDown('N', 'n');   // Mi&nimize
  TstKeyUp('N');
  TstPump();
  EXPECT_EQ(Only(g_log.events, "popup:"), std::vector<std::string>{"popup:0s"});
  // A choice in the system menu arrives as WM_SYSCOMMAND, not WM_COMMAND. The SC_KEYMENU that
  // opened the menu is passed on unlogged, so one entry is expected.
  EXPECT_EQ(Only(g_log.events, "syscommand:"), std::vector<std::string>{"syscommand:" + std::to_string(SC_MINIMIZE)});
}

TEST_F(MenuTest, BarIsPaintedWithItsHighlight) {
  OpenFrame();
  POINT p = BarItemCentre(1);
  RECT rc;
  MenuGetBarItemRect(frame, 1, &rc);
  // One pixel in from the corner is background, clear of the title's letters. The colour is kept
  // to check that removing the highlight restores it.
  COLORREF menu = TstScreenPixel(rc.left + 1, rc.top + 1);
  HiliteMenuItem(frame, bar, 1, MF_BYPOSITION | MF_HILITE);
  TstPump();
  EXPECT_EQ(TstScreenPixel(rc.left + 1, rc.top + 1), GdiNearestColor(GetSysColor(COLOR_HIGHLIGHT)));
  HiliteMenuItem(frame, bar, 1, MF_BYPOSITION | MF_UNHILITE);
  TstPump();
  EXPECT_EQ(TstScreenPixel(rc.left + 1, rc.top + 1), menu);
  EXPECT_EQ(MenuBarItemFromPoint(frame, p), 1);
  // The help item sits at the right end of the bar.
  RECT help;
  MenuGetBarItemRect(frame, 2, &help);
  RECT wr = TstClientRectOnScreen(frame);
  EXPECT_GE(help.right, wr.right - 2);
}

TEST_F(MenuTest, PressOutsideClosesWithoutCommand) {
  OpenFrame();
  MenuScript s;
  s.items = {-1};
  TstSetModalScript(RunMenuScript, &s);
  POINT p = BarItemCentre(1);
  TstClick(p.x, p.y);
  // Shows that the press outside was really played; without this, the empty command list would
  // also fit a menu that merely gave up.
  EXPECT_EQ(s.at, 1u);
  EXPECT_TRUE(Only(g_log.events, "command:").empty());
  EXPECT_EQ(Only(g_log.events, "popup:"), std::vector<std::string>{"popup:1"});
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
}

namespace {
int g_measured, g_drawn;
DWORD g_drawnData;
// Answers the two owner-draw messages itself and leaves the rest to FrameProc, so commands still
// reach g_log. CtlType is checked because controls send the same messages.
LRESULT OwnerDrawProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_MEASUREITEM) {
    MEASUREITEMSTRUCT* mi = (MEASUREITEMSTRUCT*)l;
    if (mi->CtlType == ODT_MENU) {
      g_measured++;
      mi->itemWidth = 60;
      mi->itemHeight = 30;
    }
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    DRAWITEMSTRUCT* di = (DRAWITEMSTRUCT*)l;
    if (di->CtlType == ODT_MENU) {
      g_drawn++;
      g_drawnData = di->itemData;
    }
    return TRUE;
  }
  return FrameProc(h, msg, w, l);
}
}  // namespace

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = OwnerDrawProc;
  wc.lpszClassName = "OwnerDrawFrame";
  RegisterClass(&wc);
  HWND w = CreateWindow("OwnerDrawFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  HMENU pop = CreatePopupMenu();
  // For an owner-drawn item the text argument is plain data, not a string. It comes back unchanged
  // in itemData, where 0x1234 is checked. The cast through uintptr_t gives the number a pointer's
  // width.
  AppendMenu(pop, MF_OWNERDRAW, 5, (LPCSTR)(uintptr_t)0x1234);
  MenuScript s;
  s.keys = {VK_DOWN, VK_RETURN};
  TstSetModalScript(RunMenuScript, &s);
  g_measured = g_drawn = 0;
  ASSERT_TRUE(TrackPopupMenu(pop, 0, 50, 50, 0, w, nullptr));
  // At least one, not exactly one: an item may be drawn again when its highlight changes.
  EXPECT_GE(g_measured, 1);
  EXPECT_GE(g_drawn, 1);
  EXPECT_EQ(g_drawnData, 0x1234u);
  EXPECT_EQ(Only(g_log.events, "command:"), std::vector<std::string>{"command:5"});
}

// A bar break starts a column with a line down the whole popup before it; a plain break leaves
// the gap blank.
namespace {
COLORREF g_gap[2];
// Runs inside TrackPopupMenu's loop, while the popup is on the screen. Positions 1, 2 and 3 are
// A2, B and C. Both samples are taken at the height of A2, the second row, where the columns of B
// and C have no item, so a line as short as B's row would be missed.
BOOL NoteGaps(void*) {
  RECT a2, b, c;
  if (!MenuGetOpenItemRect(1, &a2) || !MenuGetOpenItemRect(2, &b) || !MenuGetOpenItemRect(3, &c)) return FALSE;
  g_gap[0] = TstScreenPixel(b.left - 2, (a2.top + a2.bottom) / 2);   // below B's row too
  g_gap[1] = TstScreenPixel(c.left - 2, (a2.top + a2.bottom) / 2);
  // Escape closes the popup, which lets the waiting TrackPopupMenu return to the test.
  TstKeyDown(VK_ESCAPE);
  TstKeyUp(VK_ESCAPE);
  return TRUE;
}
}  // namespace

TEST_F(MenuTest, ABarBreakDrawsItsColumnLine) {
  OpenFrame();
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 1, "A1");
  AppendMenu(pop, MF_STRING, 2, "A2");
  AppendMenu(pop, MF_STRING | MF_MENUBARBREAK, 3, "B");
  AppendMenu(pop, MF_STRING | MF_MENUBREAK, 4, "C");
  // CLR_INVALID equals neither expected colour, so both checks fail if the script never took its
  // samples.
  g_gap[0] = g_gap[1] = CLR_INVALID;
  TstSetModalScript(NoteGaps, g_gap);
  TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr);   // left with Escape: no command
  EXPECT_EQ(g_gap[0], GdiNearestColor(GetSysColor(COLOR_MENUTEXT)));
  EXPECT_EQ(g_gap[1], GdiNearestColor(GetSysColor(COLOR_MENU)));
  DestroyMenu(pop);
}

TEST_F(MenuTest, KeysThatEndTheMenuGiveNoCharacter) {
  struct Case {
    const char* name;
    std::vector<int> keys;   // after Alt put the bar in menu mode
  };
  const Case kCases[] = {
    {"escape", {VK_ESCAPE}},
    {"alt again", {VK_MENU}},
    {"a popup opened and escaped twice", {VK_DOWN, VK_ESCAPE, VK_ESCAPE}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenFrame();
    // Characters go to the window with the focus, so without it the final W might never reach
    // FrameProc.
    SetFocus(frame);
    g_log = Log();
    TstKeyDown(VK_MENU);
    TstKeyUp(VK_MENU);
    for (int vk : c.keys) {
      // Escape brings its character 0x1B, so one that leaked out of the menu would show up in the
      // log as "char:27".
      TstKeyDown(vk, vk == VK_ESCAPE ? 0x1B : 0);
      TstKeyUp(vk);
    }
    TstKeyDown('W', 'w');   // after the menu: a key for the focus
    TstKeyUp('W');
    TstPump();
    // 119 is 'w'. Comparing the whole list proves both that the key after the menu arrives and
    // that none of the menu's own keys left a character behind.
    EXPECT_EQ(Only(g_log.events, "char:"), std::vector<std::string>{"char:119"});
    DestroyWindow(frame);
  }
}

TEST_F(MenuTest, DoubleClickOnTheSystemBoxCloses) {
  OpenFrame();
  RECT rc = TstWindowRect(frame);
  int x = rc.left + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSIZE) / 2;
  int y = rc.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) / 2;
  // Both clicks queued at once, as a live host delivers them: the second one reaches the menu
  // loop that the first one started.
  TstMouseDown(x, y);
  TstMouseUp(x, y);
  // 50 ms is meant to fall within the double-click time. Nothing is pumped between the clicks, so
  // the second pair is already waiting when the first opens the menu.
  KrnAdvanceClock(50);
  TstMouseDown(x, y);
  TstMouseUp(x, y);
  TstPump();
  // FrameProc swallows SC_CLOSE, so the frame is still there for the second half of the test.
  EXPECT_EQ(Only(g_log.events, "syscommand:"),
            std::vector<std::string>{"syscommand:" + std::to_string(SC_CLOSE)});
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  // Two clicks further apart than the double-click time only open and close the menu.
  g_log = Log();
  // Waits first so that the next click cannot pair with the last one above; the same wait between
  // the two clicks keeps them from pairing with each other.
  KrnAdvanceClock(GetDoubleClickTime() + 100);
  TstMouseDown(x, y);
  TstMouseUp(x, y);
  KrnAdvanceClock(GetDoubleClickTime() + 100);
  TstMouseDown(x, y);
  TstMouseUp(x, y);
  TstPump();
  EXPECT_TRUE(Only(g_log.events, "syscommand:").empty()) << ::testing::PrintToString(g_log.events);
}
