// The menu bar's lines in the non-client area: the height the menu layer measures for the
// window's width comes off the client area and follows the width, the bar's lines are hit as
// the menu, and without an answer the bar is one line.
#include "tests/user/usertest.h"

namespace {

constexpr int kLine = 18;           // SM_CYMENU
constexpr int kTitles = 450;        // the width of all the stand-in bar's titles together
RECT g_place;                       // the place the last measure was given
bool g_answerNothing;

// A stand-in for the menu layer: as many lines as the titles need at the bar's width.
int MeasureLines(HWND, HMENU, const RECT* bar) {
  g_place = *bar;
  if (g_answerNothing) return 0;
  int w = bar->right - bar->left;
  return w > 0 ? kLine * ((kTitles + w - 1) / w) : 0;
}

class MenuBarLines : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_answerNothing = false;
    UserSetMenuBarMeasurer(MeasureLines);
  }
  void TearDown() override {
    UserSetMenuBarMeasurer(nullptr);
    UserTest::TearDown();
  }
};

TEST_F(MenuBarLines, TheClientAreaGivesUpTheLinesTheWidthNeeds) {
  struct Case {
    const char* name;
    int cx;                         // the window's width
    int lines;
  };
  const Case kCases[] = {
      {"wide: one line", 608, 1},
      {"narrower: two lines", 308, 2},
      {"narrower still: three lines", 158, 3},
      {"wide again", 708, 1},
  };
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int barTop = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1;
  HWND h = Make("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 300);
  ASSERT_TRUE(SetMenu(h, (HMENU)0x5000));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    MoveWindow(h, 0, 0, c.cx, 300, TRUE);
    EXPECT_EQ(g_place.left, frame);
    EXPECT_EQ(g_place.right, c.cx - frame);
    EXPECT_EQ(g_place.top, barTop);
    RECT bar;
    ASSERT_TRUE(UserGetMenuBarRect(h, &bar));
    EXPECT_EQ(bar.top, barTop);
    EXPECT_EQ(bar.bottom, barTop + c.lines * kLine);
    int clientH = 300 - GetSystemMetrics(SM_CYFRAME) - (bar.bottom + 1);
    RECT cl;
    GetClientRect(h, &cl);
    EXPECT_EQ(cl.bottom, clientH);
    EXPECT_EQ(TstClientRectOnScreen(h).top, bar.bottom + 1);
    // WM_SIZE told the window of the new client height.
    int sized = -1;
    for (const RecEntry& e : g_rec)
      if (e.msg == WM_SIZE) sized = HIWORD(e.lParam);
    EXPECT_EQ(sized, clientH);
    // The last line is the menu; the row after the bar's line is the client area.
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(frame + 2, bar.bottom - 2)), HTMENU);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(frame + 2, bar.bottom)), HTMENU);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(frame + 2, bar.bottom + 1)), HTCLIENT);
  }
}

TEST_F(MenuBarLines, OneLineWithoutAnAnswer) {
  const int oneLine = kLine + GetSystemMetrics(SM_CYBORDER);
  HWND h = Make("F", WS_OVERLAPPEDWINDOW, 0, 0, 108, 300);
  RECT plain;
  GetClientRect(h, &plain);
  RECT bar;
  EXPECT_FALSE(UserGetMenuBarRect(h, &bar));   // no menu, no bar
  g_answerNothing = true;
  ASSERT_TRUE(SetMenu(h, (HMENU)0x5000));
  RECT cl;
  GetClientRect(h, &cl);
  EXPECT_EQ(cl.bottom, plain.bottom - oneLine);
  // AdjustWindowRect has no window to measure: one line.
  g_answerNothing = false;
  RECT with = {0, 0, 100, 100}, without = with;
  AdjustWindowRect(&with, WS_OVERLAPPEDWINDOW, TRUE);
  AdjustWindowRect(&without, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(with.top, without.top - oneLine);
  // Taking the menu away gives the lines back.
  ASSERT_TRUE(SetMenu(h, 0));
  GetClientRect(h, &cl);
  EXPECT_EQ(cl.bottom, plain.bottom);
  EXPECT_FALSE(UserGetMenuBarRect(h, &bar));
}

}  // namespace
