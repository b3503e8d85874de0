// The menu bar in lines: nine titles that wrap as the frame narrows and the client area that
// gives up the bar's height, breaks and the help item, titles wider than the frame, the layout
// following the items, clicks and keys across the lines with popups below their own line, and
// the painted lines on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/gdi/gdi.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "tests/menu/menuscript.h"

namespace {

constexpr int kNine = 9;
constexpr int kLine = 18;        // SM_CYMENU
constexpr int kFirstCmd = 101;   // the command of title n's popup is kFirstCmd + n

std::vector<std::string> g_events;   // "popup:<index>", "command:<id>"

LRESULT BarFrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITMENUPOPUP: g_events.push_back("popup:" + std::to_string(LOWORD(l))); return 0;
    case WM_COMMAND: g_events.push_back("command:" + std::to_string(w)); return 0;
  }
  return DefWindowProc(h, msg, w, l);
}

// Titles "Menu&1", "Menu&2" ...: digits share one advance, so every title is as wide as the
// others. Each opens a popup with one command. flags[i] is added to title i.
HMENU Titles(int n, const std::vector<UINT>& flags = {}, const char* text = "Menu&") {
  HMENU m = CreateMenu();
  for (int i = 0; i < n; i++) {
    HMENU pop = CreatePopupMenu();
    AppendMenu(pop, MF_STRING, kFirstCmd + i, "&Go");
    std::string t = text + std::to_string(i + 1);
    UINT f = (size_t)i < flags.size() ? flags[i] : 0;
    AppendMenu(m, MF_POPUP | f, pop, t.c_str());
  }
  return m;
}

COLORREF Sys(int color) { return GdiNearestColor(GetSysColor(color)); }
// How many pixels of the menu text's colour the screen shows inside rc.
int Inked(const RECT& rc) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; y++)
    for (int x = rc.left; x < rc.right; x++)
      if (TstScreenPixel(x, y) == Sys(COLOR_MENUTEXT)) n++;
  return n;
}

class MenuBar : public ::testing::Test {
 protected:
  HWND frame = 0;
  int titleW = 0;   // the width of one title, read off a one-line bar

  void SetUp() override {
    TstBegin();
    MenuReset();
    g_events.clear();
    WNDCLASS wc = {};
    wc.lpfnWndProc = BarFrameProc;
    wc.lpszClassName = "BarFrame";
    wc.hbrBackground = COLOR_APPWORKSPACE + 1;
    RegisterClass(&wc);
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    TstEnd();
    MenuReset();
  }
  static int FrameWidth(int barWidth) { return barWidth + 2 * GetSystemMetrics(SM_CXFRAME); }
  // A frame 300 high whose bar is barWidth wide.
  void Open(HMENU m, int barWidth) {
    ASSERT_NE(m, 0);
    frame = CreateWindow("BarFrame", "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                         FrameWidth(barWidth), 300, 0, m, 0, nullptr);
    ASSERT_NE(frame, 0);
    TstPump();
    RECT rc = Item(0);
    titleW = rc.right - rc.left;
  }
  // The nine titles, opened on one line, then the frame set to barWidth(titleW).
  void OpenNine(double titles) {
    Open(Titles(kNine), 1000);
    ASSERT_GT(titleW, 20);
    for (int i = 1; i < kNine; i++) {
      RECT rc = Item(i);
      ASSERT_EQ(rc.right - rc.left, titleW) << "title " << i;
    }
    SetBarWidth((int)(titles * titleW));
  }
  void SetBarWidth(int barWidth) {
    RECT wr = TstWindowRect(frame);
    MoveWindow(frame, wr.left, wr.top, FrameWidth(barWidth), wr.bottom - wr.top, TRUE);
    TstPump();
  }
  RECT Item(int pos) {
    RECT rc = {0, 0, 0, 0};
    EXPECT_TRUE(MenuGetBarItemRect(frame, pos, &rc)) << pos;
    return rc;
  }
  // The bar as USER reserved it, on the screen.
  RECT Bar() {
    RECT rc = {0, 0, 0, 0};
    EXPECT_TRUE(UserGetMenuBarRect(frame, &rc));
    RECT wr = TstWindowRect(frame);
    OffsetRect(&rc, wr.left, wr.top);
    return rc;
  }
  static POINT Centre(const RECT& rc) {
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // Title pos sits on line `line` with its left edge at x.
  void ExpectAt(int pos, int line, int x) {
    RECT bar = Bar(), rc = Item(pos);
    EXPECT_EQ(rc.top, bar.top + line * kLine) << "title " << pos;
    EXPECT_EQ(rc.bottom, rc.top + kLine) << "title " << pos;
    EXPECT_EQ(rc.left, x) << "title " << pos;
  }
  // The bar is `lines` lines high and the client area starts below it and its line.
  void ExpectLines(int lines) {
    RECT bar = Bar(), wr = TstWindowRect(frame), cl = TstClientRectOnScreen(frame);
    EXPECT_EQ(bar.bottom - bar.top, lines * kLine);
    EXPECT_EQ(cl.top, bar.bottom + 1);
    EXPECT_EQ(cl.bottom, wr.bottom - GetSystemMetrics(SM_CYFRAME));
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.bottom, cl.bottom - cl.top);
  }
};

}  // namespace

TEST_F(MenuBar, NineTitlesWrapAsTheFrameNarrows) {
  struct Case {
    const char* name;
    double titles;               // the bar's width in titles
    int lessPixels;              // taken off that width
    std::vector<int> perLine;    // titles on each line
  };
  const Case kCases[] = {
      {"wide: one line", 10, 0, {9}},
      {"an exact fit stays on one line", 9, 0, {9}},
      {"one pixel short wraps the last", 9, 1, {8, 1}},
      {"two lines", 5.5, 0, {5, 4}},
      {"three lines", 4.5, 0, {4, 4, 1}},
      {"three full lines", 3, 0, {3, 3, 3}},
      {"wide again: back to one line", 12, 0, {9}},
  };
  OpenNine(10);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetBarWidth((int)(c.titles * titleW) - c.lessPixels);
    ExpectLines((int)c.perLine.size());
    RECT bar = Bar();
    int pos = 0;
    for (size_t line = 0; line < c.perLine.size(); line++)
      for (int col = 0; col < c.perLine[line]; col++, pos++)
        ExpectAt(pos, (int)line, bar.left + col * titleW);
    EXPECT_EQ(pos, kNine);
  }
}

TEST_F(MenuBar, BreaksStartALine) {
  struct Case {
    const char* name;
    std::vector<UINT> flags;
    std::vector<int> line;       // the line of each of the four titles
    std::vector<int> col;        // and its place on it
  };
  const Case kCases[] = {
      {"a menu break", {0, 0, MF_MENUBREAK}, {0, 0, 1, 1}, {0, 1, 0, 1}},
      {"a menu bar break", {0, MF_MENUBARBREAK}, {0, 1, 1, 1}, {0, 0, 1, 2}},
      {"a break on the first title makes no empty line", {MF_MENUBREAK}, {0, 0, 0, 0},
       {0, 1, 2, 3}},
      {"two breaks", {0, MF_MENUBREAK, 0, MF_MENUBREAK}, {0, 1, 1, 2}, {0, 0, 1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Open(Titles(4, c.flags), 800);
    ExpectLines(c.line.back() + 1);
    RECT bar = Bar();
    for (int i = 0; i < 4; i++) ExpectAt(i, c.line[i], bar.left + c.col[i] * titleW);
    DestroyWindow(frame);
  }
}

TEST_F(MenuBar, HelpRightAlignsTheRestOfItsLine) {
  struct Case {
    const char* name;
    int help;                    // the title with MF_HELP; the bar holds 5 + 4
  };
  const Case kCases[] = {
      {"on the first line", 3},
      {"the last of the first line", 4},
      {"first on the second line", 5},
      {"on the second line", 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<UINT> flags(kNine, 0);
    flags[c.help] = MF_HELP;
    Open(Titles(kNine, flags), 1000);
    SetBarWidth(titleW * 11 / 2);
    ExpectLines(2);
    RECT bar = Bar();
    for (int i = 0; i < kNine; i++) {
      int line = i < 5 ? 0 : 1, first = line ? 5 : 0, end = line ? kNine : 5;
      bool helpLine = c.help >= first && c.help < end;
      int x = helpLine && i >= c.help ? bar.right - (end - i) * titleW
                                      : bar.left + (i - first) * titleW;
      ExpectAt(i, line, x);
    }
    DestroyWindow(frame);
  }
}

TEST_F(MenuBar, ATitleWiderThanTheFrameSitsAloneOnItsLineAndIsCut) {
  Open(Titles(3, {}, "A title far wider than the frame &"), 120);
  ExpectLines(3);
  RECT bar = Bar();
  for (int i = 0; i < 3; i++) {
    ExpectAt(i, i, bar.left);
    EXPECT_GT(Item(i).right, bar.right);
  }
  // The cut part is neither painted over the frame nor hit.
  RECT wr = TstWindowRect(frame);
  POINT frameEdge = {wr.right - 2, Item(1).top + kLine / 2};
  EXPECT_NE(TstScreenPixel(frameEdge.x, frameEdge.y), Sys(COLOR_MENU));
  EXPECT_EQ(MenuBarItemFromPoint(frame, frameEdge), -1);
  EXPECT_EQ(MenuBarItemFromPoint(frame, {bar.left + 5, Item(2).top + kLine / 2}), 2);
  // No room at all: every title still gets one line.
  SetMenu(frame, Titles(4, {}, "A title far wider than the frame &"));
  TstPump();
  ExpectLines(4);
}

TEST_F(MenuBar, TheLayoutFollowsTheItems) {
  OpenNine(5.5);
  ExpectLines(2);
  HMENU m = GetMenu(frame);
  // Titles removed: one line once the bar is redrawn.
  for (int i = 0; i < 5; i++) ASSERT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));
  DrawMenuBar(frame);
  TstPump();
  ExpectLines(1);
  // Titles added: the bar wraps again (5 + 3).
  for (int i = 0; i < 4; i++)
    ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 200 + i, "Menu&0"));
  DrawMenuBar(frame);
  TstPump();
  ExpectLines(2);
  // A title made wider than the bar is laid out at once, alone on its line; the height the
  // bar takes follows with DrawMenuBar.
  ASSERT_TRUE(ModifyMenu(m, 0, MF_BYPOSITION | MF_STRING, 200,
                         "Menu&0 with a title that is wider than the whole bar"));
  RECT bar = Bar(), first = Item(0);
  ASSERT_GT(first.right, bar.right);
  ExpectAt(1, 1, bar.left);
  ExpectLines(2);
  DrawMenuBar(frame);
  TstPump();
  ExpectLines(3);
  ExpectAt(6, 2, bar.left);
  EXPECT_GT(Inked(Item(6)), 10);   // the new line is painted
  // Another menu: its own height.
  SetMenu(frame, Titles(2));
  TstPump();
  ExpectLines(1);
  DestroyMenu(m);
}

TEST_F(MenuBar, AClickOnEitherLineOpensThePopupBelowThatLine) {
  struct Case {
    const char* name;
    int title;
  };
  const Case kCases[] = {
      {"first line", 1},
      {"second line", 6},
      {"end of the second line", 8},
  };
  OpenNine(5.5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    MenuScript s;
    s.items = {0};
    TstSetModalScript(RunMenuScript, &s);
    RECT rc = Item(c.title);
    EXPECT_EQ(MenuBarItemFromPoint(frame, Centre(rc)), c.title);
    TstClick(Centre(rc).x, Centre(rc).y);
    std::vector<std::string> want = {"popup:" + std::to_string(c.title),
                                     "command:" + std::to_string(kFirstCmd + c.title)};
    EXPECT_EQ(g_events, want);
    EXPECT_GE(s.lastPopup.top, rc.bottom);
    EXPECT_LE(s.lastPopup.top, rc.bottom + 1);
    EXPECT_EQ(s.lastPopup.left, rc.left);
    EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  }
  // The empty end of the second line is bar, not a title: a click there opens nothing.
  g_events.clear();
  RECT bar = Bar();
  POINT empty = {bar.right - 3, bar.bottom - kLine / 2};
  EXPECT_EQ(MenuBarItemFromPoint(frame, empty), -1);
  EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(empty.x, empty.y)), HTMENU);
  TstClick(empty.x, empty.y);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(MenuBar, KeysMoveAcrossTheLinesInItemOrder) {
  struct Case {
    const char* name;
    char mnemonic;               // Alt + this opens its title
    std::vector<int> keys;
    int title;                   // the popup open at the end, whose command Enter chooses
  };
  const Case kCases[] = {
      {"right from the end of the first line", '5', {VK_RIGHT}, 5},
      {"left from the start of the second line", '6', {VK_LEFT}, 4},
      {"left from the first title wraps to the last", '1', {VK_LEFT}, 8},
      {"right from the last title wraps to the first", '9', {VK_RIGHT}, 0},
      {"a mnemonic on the second line", '8', {}, 7},
      {"right twice through the line end", '4', {VK_RIGHT, VK_RIGHT}, 5},
  };
  OpenNine(5.5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    MenuScript s;
    s.keys = c.keys;
    s.keys.push_back(VK_RETURN);
    TstSetModalScript(RunMenuScript, &s);
    TstKeyDown(VK_MENU);
    TstKeyDown(c.mnemonic, c.mnemonic);
    TstKeyUp(c.mnemonic);
    TstKeyUp(VK_MENU);
    TstPump();
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back(), "command:" + std::to_string(kFirstCmd + c.title));
    RECT rc = Item(c.title);
    EXPECT_GE(s.lastPopup.top, rc.bottom);
    EXPECT_LE(s.lastPopup.top, rc.bottom + 1);
    EXPECT_EQ(s.lastPopup.left, rc.left);
    EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
  }
}

TEST_F(MenuBar, TheSecondLineIsPainted) {
  OpenNine(5.5);
  RECT bar = Bar();
  EXPECT_GT(Inked(Item(7)), 10);   // the title's letters
  ASSERT_TRUE(HiliteMenuItem(frame, GetMenu(frame), 6, MF_BYPOSITION | MF_HILITE));
  TstPump();
  RECT six = Item(6);
  EXPECT_EQ(TstScreenPixel(six.left + 1, six.top + 1), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(TstScreenPixel(six.left + 1, six.top - 1), Sys(COLOR_MENU));
  // The empty end of the second line is the bar's, then its line, then the client area.
  EXPECT_EQ(TstScreenPixel(bar.right - 3, bar.bottom - 2), Sys(COLOR_MENU));
  EXPECT_EQ(TstScreenPixel(bar.right - 3, bar.bottom), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(TstScreenPixel(bar.right - 3, bar.bottom + 1), Sys(COLOR_APPWORKSPACE));
  // Narrowed to three lines, the third is painted too.
  SetBarWidth(titleW * 9 / 2);
  RECT nine = Item(8);
  EXPECT_EQ(nine.top, Bar().top + 2 * kLine);
  EXPECT_GT(Inked(nine), 10);
}

TEST_F(MenuBar, TheSystemMenuDropsFromTheCaptionOverAWrappedBar) {
  OpenNine(3);
  ExpectLines(3);
  MenuScript s;
  s.keys = {VK_ESCAPE};
  TstSetModalScript(RunMenuScript, &s);
  TstKeyDown(VK_MENU);
  TstKeyDown(VK_SPACE, ' ');
  TstKeyUp(VK_SPACE);
  TstKeyUp(VK_MENU);
  TstPump();
  EXPECT_EQ(s.lastPopup.top, Bar().top);
  EXPECT_EQ(MenuGetOpenPopupWindow(), 0);
}
