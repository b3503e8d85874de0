// Input rules: focus and its messages, keys without focus, capture, activation by a click,
// double clicks with and without CS_DBLCLKS, HTTRANSPARENT passing a click to the window
// below, and the two key-state tables.
#include "tests/user/usertest.h"

#include "platform/win/kernel/kernel.h"

namespace {

using Trace = std::vector<std::string>;

class Input : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
    c1 = Make("C1", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, a, 1);
    c2 = Make("C2", WS_CHILD | WS_VISIBLE, 120, 10, 80, 60, a, 2);
    b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 150);
    SetActiveWindow(a);
    TstPump();
    ClearLog();
  }
  // Only the messages of these kinds.
  Trace Only(std::initializer_list<UINT> kinds) {
    Trace t;
    for (const RecEntry& e : g_rec)
      for (UINT k : kinds)
        if (e.msg == k) t.push_back(e.win + ":" + MsgName(e.msg));
    return t;
  }
  POINT In(HWND h, int x, int y) { return TstClientToScreen(h, x, y); }
  HWND a = 0, b = 0, c1 = 0, c2 = 0;
};

TEST_F(Input, SetFocusKillsThenSetsAndAnswersThePrevious) {
  EXPECT_EQ(SetFocus(c1), a);
  EXPECT_EQ(SetFocus(c2), c1);
  const Trace want = {"A:WM_KILLFOCUS", "C1:WM_SETFOCUS", "C1:WM_KILLFOCUS", "C2:WM_SETFOCUS"};
  EXPECT_EQ(RecTrace(), want);
  EXPECT_EQ(g_rec[2].wParam, c2);  // KILLFOCUS names the new focus
  EXPECT_EQ(g_rec[3].wParam, c1);  // SETFOCUS names the old one
  ClearLog();
  EXPECT_EQ(SetFocus(c2), c2);  // no change, no messages
  EXPECT_TRUE(RecTrace().empty());
}

TEST_F(Input, FocusInAnInactiveWindowActivatesIt) {
  HWND d = Make("D", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, b, 1);
  ClearLog();
  SetFocus(d);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), d);
}

TEST_F(Input, KeysGoToFocusElseAsSystemKeysToTheActiveWindow) {
  SetFocus(c2);
  ClearLog();
  TstKey('K', 'k');
  EXPECT_EQ(Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            Trace({"C2:WM_KEYDOWN", "C2:WM_CHAR", "C2:WM_KEYUP"}));
  SetFocus(0);
  ClearLog();
  TstKey('K', 'k');
  EXPECT_EQ(Only({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}),
            Trace({"A:WM_SYSKEYDOWN", "A:WM_SYSCHAR", "A:WM_SYSKEYUP"}));
}

TEST_F(Input, DisablingOrDestroyingTheFocusTakesItAway) {
  SetFocus(c1);
  EnableWindow(c1, FALSE);
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_FALSE(IsWindowEnabled(c1));
  EXPECT_TRUE(EnableWindow(c1, TRUE));  // it was disabled
  SetFocus(c2);
  DestroyWindow(c2);
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(Input, CaptureTakesTheMouseEverywhere) {
  SetCapture(c1);
  EXPECT_EQ(GetCapture(), c1);
  ClearLog();
  POINT far = In(b, 10, 10);  // over another top-level window
  TstMouseDown(far.x, far.y);
  TstMouseUp(far.x, far.y);
  TstPump();
  EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE}),
            Trace({"C1:WM_LBUTTONDOWN", "C1:WM_LBUTTONUP"}));
  // Client coordinates of the capturing window, negative when left or above it.
  POINT org = In(c1, 0, 0);
  const RecEntry* down = nullptr;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_LBUTTONDOWN) down = &e;
  ASSERT_TRUE(down);
  EXPECT_EQ((short)LOWORD(down->lParam), far.x - org.x);
  EXPECT_EQ((short)HIWORD(down->lParam), far.y - org.y);
  EXPECT_EQ(GetActiveWindow(), a);  // a captured click activates nothing
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0);
  ClearLog();
  TstClick(far.x, far.y);
  EXPECT_EQ(Only({WM_LBUTTONDOWN}), Trace({"B:WM_LBUTTONDOWN"}));
}

TEST_F(Input, ClickActivatesThroughMouseActivate) {
  POINT p = In(b, 20, 20);
  TstClick(p.x, p.y);
  EXPECT_EQ(GetActiveWindow(), b);
  Trace t = Only({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_LBUTTONDOWN});
  const Trace want = {"B:WM_MOUSEACTIVATE", "A:WM_NCACTIVATE", "B:WM_NCACTIVATE",
                      "B:WM_LBUTTONDOWN"};
  EXPECT_EQ(t, want);
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_ACTIVATE && e.win == "B") {
      EXPECT_EQ(e.wParam, WA_CLICKACTIVE);
    }
  // A window that answers MA_ACTIVATEANDEAT is activated and the click is lost.
  g_recHook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_MOUSEACTIVATE || RecName(h) != "A") return false;
    *r = MA_ACTIVATEANDEAT;
    return true;
  };
  ClearLog();
  POINT q = In(a, 250, 150);
  TstClick(q.x, q.y);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONUP}), Trace({"A:WM_LBUTTONUP"}));
}

TEST_F(Input, DoubleClicksNeedTheClassStyleAndTheTime) {
  HWND n = MakeIn("RecNoDbl", "N", WS_CHILD | WS_VISIBLE, 10, 100, 60, 40, a, 3);
  struct Case {
    const char* name;
    HWND hwnd;
    DWORD gap;
    Trace want;
  };
  const Case kCases[] = {
      {"with CS_DBLCLKS", c1, 100, {"C1:WM_LBUTTONDOWN", "C1:WM_LBUTTONDBLCLK"}},
      {"too slow", c1, 600, {"C1:WM_LBUTTONDOWN", "C1:WM_LBUTTONDOWN"}},
      {"without CS_DBLCLKS", n, 100, {"N:WM_LBUTTONDOWN", "N:WM_LBUTTONDOWN"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KrnAdvanceClock(1000);
    POINT p = In(c.hwnd, 5, 5);
    ClearLog();
    TstClick(p.x, p.y);
    KrnAdvanceClock(c.gap);
    TstClick(p.x, p.y);
    EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), c.want);
  }
  // A double click on the caption comes as WM_NCLBUTTONDBLCLK whatever the class says.
  RECT rc = TstWindowRect(b);
  KrnAdvanceClock(1000);
  ClearLog();
  TstClick(rc.left + 60, rc.top + 10);
  KrnAdvanceClock(50);
  TstClick(rc.left + 60, rc.top + 10);
  EXPECT_EQ(Only({WM_NCLBUTTONDBLCLK}), Trace({"B:WM_NCLBUTTONDBLCLK"}));
  EXPECT_TRUE(IsZoomed(b));  // and the caption's double click maximises
}

TEST_F(Input, TransparentHitTestPassesToTheWindowBelow) {
  // C3 lies over C1 but answers HTTRANSPARENT: the click reaches C1.
  HWND c3 = Make("C3", WS_CHILD | WS_VISIBLE, 60, 40, 50, 40, a, 4);
  SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  g_recHook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCHITTEST || RecName(h) != "C3") return false;
    *r = HTTRANSPARENT;
    return true;
  };
  POINT p = In(c3, 5, 5);
  ClearLog();
  TstClick(p.x, p.y);
  EXPECT_EQ(Only({WM_LBUTTONDOWN}), Trace({"C1:WM_LBUTTONDOWN"}));
  // Where nothing lies below inside the parent, the parent gets it.
  p = In(c3, 40, 35);
  RECT r1 = TstWindowRect(c1);
  ASSERT_FALSE(PtInRect(&r1, p));
  ClearLog();
  TstClick(p.x, p.y);
  EXPECT_EQ(Only({WM_LBUTTONDOWN}), Trace({"A:WM_LBUTTONDOWN"}));
}

TEST_F(Input, APressOverAChildIsToldToItsParentFirst) {
  HWND quiet = Make("Q", WS_CHILD | WS_VISIBLE, 10, 100, 40, 30, a, 5, WS_EX_NOPARENTNOTIFY);
  struct Case {
    const char* name;
    HWND hwnd;
    Trace want;
  };
  const Case kCases[] = {
      {"notifying child", c1, {"A:WM_PARENTNOTIFY", "C1:WM_LBUTTONDOWN"}},
      {"WS_EX_NOPARENTNOTIFY", quiet, {"Q:WM_LBUTTONDOWN"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KrnAdvanceClock(1000);
    POINT p = In(c.hwnd, 3, 4);
    ClearLog();
    TstClick(p.x, p.y);
    EXPECT_EQ(Only({WM_PARENTNOTIFY, WM_LBUTTONDOWN}), c.want);
  }
  KrnAdvanceClock(1000);
  POINT p = In(c1, 3, 4);
  ClearLog();
  TstClick(p.x, p.y);
  ASSERT_FALSE(g_rec.empty());
  const RecEntry* n = nullptr;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_PARENTNOTIFY) n = &e;
  ASSERT_TRUE(n);
  EXPECT_EQ(n->wParam, WM_LBUTTONDOWN);
  EXPECT_EQ(LOWORD(n->lParam), 10 + 3);  // the point in the parent's client area
  EXPECT_EQ(HIWORD(n->lParam), 10 + 4);
}

TEST_F(Input, DisabledChildLetsTheParentHaveTheClick) {
  EnableWindow(c2, FALSE);
  POINT p = In(c2, 5, 5);
  ClearLog();
  TstClick(p.x, p.y);
  EXPECT_EQ(Only({WM_LBUTTONDOWN}), Trace({"A:WM_LBUTTONDOWN"}));
}

TEST_F(Input, KeyStateFollowsTheQueueAsyncStateFollowsTheHost) {
  SetFocus(a);
  TstKeyDown(VK_SHIFT);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not read from the queue yet
  TstPump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Toggle keys flip their low bit on each press.
  TstKey(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  TstKey(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  // Mouse buttons are keys too, and mouse messages carry the MK_ flags.
  POINT p = In(c1, 5, 5);
  ClearLog();
  TstMouseDown(p.x, p.y);
  TstPump();
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(e.wParam & MK_LBUTTON, MK_LBUTTON);
    }
  TstMouseUp(p.x, p.y);
  TstPump();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(Input, SetCursorComesBeforeTheMouseMessage) {
  POINT p = In(c1, 5, 5);
  ClearLog();
  TstMouseMove(p.x, p.y);
  TstPump();
  Trace t = RecTrace(true);
  const Trace want = {"C1:WM_NCHITTEST", "C1:WM_SETCURSOR", "A:WM_SETCURSOR", "C1:WM_MOUSEMOVE"};
  EXPECT_EQ(t, want);
  EXPECT_EQ(UserCursorId(GetCursor()), 32512);  // the class cursor, an arrow
  POINT cp;
  GetCursorPos(&cp);
  EXPECT_EQ(cp.x, p.x);
  EXPECT_EQ(cp.y, p.y);
}

TEST_F(Input, ClipCursorKeepsThePointerInside) {
  RECT rc = {100, 100, 200, 200};
  ClipCursor(&rc);
  TstMouseMove(500, 20);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 199);
  EXPECT_EQ(p.y, 100);
  ClipCursor(nullptr);
  TstMouseMove(500, 20);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500);
}

}  // namespace
