// The message queue: SendMessage against PostMessage and re-entrant sends, filters, the order
// of the kinds of messages, WM_QUIT, key translation, timers on the virtual clock and hooks.
#include "tests/user/usertest.h"

#include <algorithm>
#include <random>

#include "platform/win/kernel/kernel.h"

namespace {

using Trace = std::vector<std::string>;

class Queue : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    b = Make("B", WS_POPUP | WS_VISIBLE, 300, 10, 100, 100);
    SetActiveWindow(a);
    TstPump();
    ClearLog();
  }
  // Messages at or above WM_USER only.
  Trace UserTrace() {
    Trace t;
    for (const RecEntry& e : g_rec)
      if (e.msg >= WM_USER) t.push_back(e.win + ":" + std::to_string(e.msg - WM_USER));
    return t;
  }
  HWND a = 0, b = 0;
};

TEST_F(Queue, SendRunsAtOncePostWaitsForThePump) {
  g_recHook = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    *r = w * 2;
    return true;
  };
  EXPECT_EQ(SendMessage(a, WM_USER, 21, 0), 42);
  EXPECT_EQ(UserTrace(), Trace({"A:0"}));
  ClearLog();
  EXPECT_TRUE(PostMessage(a, WM_USER, 1, 0));
  EXPECT_TRUE(UserTrace().empty());
  TstPump();
  EXPECT_EQ(UserTrace(), Trace({"A:0"}));
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(0x7777, WM_USER, 0, 0), 0);
}

TEST_F(Queue, ReentrantSendNestsAndPostFollows) {
  static HWND s_b;
  s_b = b;
  g_recHook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER && RecName(h) == "A") {
      PostMessage(s_b, WM_USER + 2, 0, 0);
      SendMessage(s_b, WM_USER + 1, 0, 0);
      SendMessage(h, WM_USER + 3, 0, 0);  // a window may send to itself while it works
    }
    return false;
  };
  SendMessage(a, WM_USER, 0, 0);
  EXPECT_EQ(UserTrace(), Trace({"A:0", "B:1", "A:3"}));
  TstPump();
  EXPECT_EQ(UserTrace(), Trace({"A:0", "B:1", "A:3", "B:2"}));
  EXPECT_FALSE(InSendMessage());
}

TEST_F(Queue, PostedMessagesKeepTheirOrderAndFiltersPickOut) {
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  MSG m;
  // A window filter takes the first message of that window.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  // A range filter skips what lies outside it.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  TstPump();
  EXPECT_EQ(UserTrace(), Trace({"A:1", "A:3"}));
}

TEST_F(Queue, KindsComeInWin16Order) {
  // Posted, then input, then WM_PAINT, then WM_TIMER: all ready at once.
  SetTimer(a, 1, 10, nullptr);
  KrnAdvanceClock(20);
  InvalidateRect(a, nullptr, FALSE);
  TstKeyDown('Q', 'q');
  PostMessage(a, WM_USER, 0, 0);
  ClearLog();
  std::vector<UINT> order;
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    DispatchMessage(&m);
    if (m.message == WM_TIMER) KillTimer(a, 1);
  }
  const std::vector<UINT> want = {WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER};
  EXPECT_EQ(order, want);
}

TEST_F(Queue, QuitComesAfterPostedMessages) {
  PostQuitMessage(3);
  PostMessage(a, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
}

TEST_F(Queue, TheQueueHoldsEightUntilEnlarged) {
  int n = 0;
  while (n < 200 && PostMessage(a, WM_USER, 0, 0)) n++;
  EXPECT_EQ(n, 8);
  TstPump();
  EXPECT_TRUE(SetMessageQueue(50));
  n = 0;
  while (n < 200 && PostMessage(a, WM_USER, 0, 0)) n++;
  EXPECT_EQ(n, 50);
}

TEST_F(Queue, TranslateMessageMakesCharsBetweenDownAndUp) {
  SetFocus(a);
  ClearLog();
  TstKey('A', 'a');
  TstKey(VK_LEFT);  // no character
  UserQueueKeyInput(VK_SHIFT, TRUE, 0);
  UserQueueKeyInput('B', TRUE, 0);  // no host character: the key and Shift give 'B'
  UserQueueKeyInput('B', FALSE, 0);
  UserQueueKeyInput(VK_SHIFT, FALSE, 0);
  TstPump();
  std::vector<std::pair<std::string, int>> got;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP || e.msg == WM_CHAR)
      got.push_back({MsgName(e.msg), e.wParam});
  const std::vector<std::pair<std::string, int>> want = {
      {"WM_KEYDOWN", 'A'},   {"WM_CHAR", 'a'},         {"WM_KEYUP", 'A'},   {"WM_KEYDOWN", VK_LEFT},
      {"WM_KEYUP", VK_LEFT}, {"WM_KEYDOWN", VK_SHIFT}, {"WM_KEYDOWN", 'B'}, {"WM_CHAR", 'B'},
      {"WM_KEYUP", 'B'},     {"WM_KEYUP", VK_SHIFT}};
  EXPECT_EQ(got, want);
}

// A peek for mouse messages leaves queued keys alone: they go to the window that has the focus
// when they are retrieved, not when the peek ran.
TEST_F(Queue, AMousePeekLeavesQueuedKeysForTheLaterFocus) {
  HWND child = Make("C", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, a);
  SetFocus(a);
  UserQueueKeyInput('K', TRUE, 'k');
  UserQueueKeyInput('K', FALSE, 0);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE));
  SetFocus(child);
  ClearLog();
  TstPump();
  EXPECT_EQ(Count(WM_KEYDOWN, "C"), 1);
  EXPECT_EQ(Count(WM_KEYDOWN, "A"), 0);
}

TEST_F(Queue, AltKeysBecomeSystemKeys) {
  SetFocus(a);
  ClearLog();
  UserQueueKeyInput(VK_MENU, TRUE, 0);
  UserQueueKeyInput('X', TRUE, 'x');
  UserQueueKeyInput('X', FALSE, 0);
  UserQueueKeyInput(VK_MENU, FALSE, 0);
  TstPump();
  Trace t;
  for (const RecEntry& e : g_rec)
    if (e.msg >= WM_KEYFIRST && e.msg <= WM_KEYLAST) t.push_back(MsgName(e.msg));
  const Trace want = {"WM_SYSKEYDOWN", "WM_SYSKEYDOWN", "WM_SYSCHAR", "WM_SYSKEYUP", "WM_SYSKEYUP"};
  EXPECT_EQ(t, want);
  // The context bit says Alt was down.
  EXPECT_TRUE(g_rec.size() > 1 && (g_rec[1].lParam & (1L << 29)));
}

TEST_F(Queue, MessageTimeAndPosAreThoseOfTheMessage) {
  DWORD t0 = GetTickCount();
  TstMouseMove(30, 40);
  KrnAdvanceClock(500);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(GetMessageTime(), t0);
  EXPECT_EQ(GetMessagePos(), MAKELONG(30, 40));
}

TEST_F(Queue, TimersFireOnTheVirtualClockAndCoalesce) {
  SetTimer(a, 5, 100, nullptr);
  ClearLog();
  TstRunClock(350);
  int n = 0;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_TIMER && e.wParam == 5) n++;
  EXPECT_EQ(n, 3);
  // Left alone for a long time, a timer gives one message, not a backlog.
  ClearLog();
  KrnAdvanceClock(1000);
  TstPump();
  n = 0;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_TIMER) n++;
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(KillTimer(a, 5));
  EXPECT_FALSE(KillTimer(a, 5));
  ClearLog();
  TstRunClock(1000);
  EXPECT_TRUE(g_rec.empty());
}

int g_procCalls;
void CountingTimer(HWND, UINT msg, UINT, DWORD) {
  if (msg == WM_TIMER) g_procCalls++;
}

TEST_F(Queue, TimerProcsAndIdleGetMessageJumpsTheClock) {
  g_procCalls = 0;
  UINT id = SetTimer(0, 0, 250, CountingTimer);
  ASSERT_NE(id, 0u);
  DWORD t0 = GetTickCount();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // nothing else to do: the clock moves to the timer
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - t0, 250u);
  DispatchMessage(&m);
  EXPECT_EQ(g_procCalls, 1);
  KillTimer(0, id);
  // A message of a timer killed before it is dispatched is dropped.
  g_procCalls = 0;
  id = SetTimer(0, 0, 10, CountingTimer);
  KrnAdvanceClock(10);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  KillTimer(0, id);
  DispatchMessage(&m);
  EXPECT_EQ(g_procCalls, 0);
}

std::vector<int> g_hookLog;
HOOKPROC g_prevFilter;
LRESULT FirstFilter(int code, WPARAM, LPARAM) {
  g_hookLog.push_back(code);
  return 0;
}
LRESULT SecondFilter(int code, WPARAM w, LPARAM l) {
  g_hookLog.push_back(100 + code);
  MSG* m = (MSG*)l;
  if (m->message == WM_USER + 9) return 1;  // takes this one
  return DefHookProc(code, w, l, &g_prevFilter);
}

TEST_F(Queue, MessageFilterChainThroughDefHookProc) {
  g_hookLog.clear();
  EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, FirstFilter), nullptr);
  g_prevFilter = SetWindowsHook(WH_MSGFILTER, SecondFilter);
  EXPECT_EQ(g_prevFilter, FirstFilter);
  MSG m = {a, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  m.message = WM_USER + 9;
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_MENU));
  EXPECT_EQ(g_hookLog, std::vector<int>({100 + MSGF_DIALOGBOX, MSGF_DIALOGBOX, 100 + MSGF_MENU}));
  UnhookWindowsHook(WH_MSGFILTER, SecondFilter);
  UnhookWindowsHook(WH_MSGFILTER, FirstFilter);
  g_hookLog.clear();
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_MENU));
  EXPECT_TRUE(g_hookLog.empty());
}

LRESULT EatQ(int code, WPARAM vk, LPARAM) { return code == HC_ACTION && vk == 'Q'; }
LRESULT SeeAll(int, WPARAM, LPARAM l) {
  MSG* m = (MSG*)l;
  if (m->message == WM_USER + 4) m->wParam = 77;  // a hook may change the message
  return 0;
}

TEST_F(Queue, KeyboardAndGetMessageHooks) {
  SetFocus(a);
  HHOOK hk = SetWindowsHookEx(WH_KEYBOARD, EatQ, 0, 0);
  HHOOK hg = SetWindowsHookEx(WH_GETMESSAGE, SeeAll, 0, 0);
  ClearLog();
  TstKey('Q', 'q');
  TstKey('R', 'r');
  PostMessage(a, WM_USER + 4, 1, 0);
  TstPump();
  Trace keys;
  WPARAM seen = 0;
  for (const RecEntry& e : g_rec) {
    if (e.msg == WM_KEYDOWN || e.msg == WM_CHAR)
      keys.push_back(std::string(MsgName(e.msg)) + (char)e.wParam);
    if (e.msg == WM_USER + 4) seen = e.wParam;
  }
  EXPECT_EQ(keys, Trace({"WM_KEYDOWNR", "WM_CHARr"}));
  EXPECT_EQ(seen, 77);
  EXPECT_TRUE(UnhookWindowsHookEx(hk));
  EXPECT_TRUE(UnhookWindowsHookEx(hg));
  EXPECT_FALSE(UnhookWindowsHookEx(hk));
}

}  // namespace

// Once a look at the whole queue has found nothing, a peek returns at once until a source adds
// work: each source must end that state, so that the next peek still takes its message.
TEST_F(Queue, EverySourceEndsTheQuietState) {
  HWND c = Make("C", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, a);
  TstPump();
  SetFocus(a);
  TstPump();
  // c keeps an update region while it is hidden without repainting, then is shown again.
  auto hideDirty = [&] {
    InvalidateRect(c, nullptr, FALSE);
    SendMessage(c, WM_SETREDRAW, FALSE, 0);
  };
  DWORD style = (DWORD)GetWindowLong(c, GWL_STYLE);
  const struct {
    const char* name;
    std::function<void()> before;   // done before the queue becomes quiet
    std::function<void()> source;
    UINT message;
    HWND hwnd;
  } kCases[] = {
      {"post", nullptr, [&] { PostMessage(a, WM_USER + 1, 0, 0); }, WM_USER + 1, a},
      {"post to the task", nullptr, [] { PostAppMessage(0, WM_USER + 2, 0, 0); }, WM_USER + 2, 0},
      {"quit", nullptr, [] { PostQuitMessage(4); }, WM_QUIT, 0},
      {"key", nullptr, [] { UserQueueKeyInput('Q', TRUE, 'q'); }, WM_KEYDOWN, a},
      {"mouse", nullptr, [] { UserQueueMouseInput(WM_LBUTTONDOWN, 350, 60); }, WM_LBUTTONDOWN, b},
      {"mouse move", nullptr, [] { SetCursorPos(340, 50); }, WM_MOUSEMOVE, b},
      {"invalidate", nullptr, [&] { InvalidateRect(b, nullptr, TRUE); }, WM_PAINT, b},
      {"internal paint", nullptr,
       [&] {
         RECT none = {0, 0, 0, 0};
         RedrawWindow(b, &none, 0, RDW_INVALIDATE | RDW_INTERNALPAINT);
       },
       WM_PAINT, b},
      {"frame changed", nullptr,
       [&] { SetWindowPos(b, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED); },
       WM_PAINT, b},
      {"redraw on", hideDirty, [&] { SendMessage(c, WM_SETREDRAW, TRUE, 0); }, WM_PAINT, c},
      {"style shown", hideDirty, [&] { SetWindowLong(c, GWL_STYLE, (LONG)style); }, WM_PAINT, c},
      {"timer set", [] { KrnAdvanceClock(100); }, [&] { SetTimer(a, 9, 1, nullptr); KrnAdvanceClock(1); }, WM_TIMER, a},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    if (k.before) k.before();
    TstPump();
    ASSERT_TRUE(UserQueueQuiet());
    k.source();
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, k.message);
    EXPECT_EQ(m.hwnd, k.hwnd);
    if (k.message == WM_QUIT) PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    TstPump();
    KillTimer(a, 9);
    if (k.message == WM_LBUTTONDOWN) UserQueueMouseInput(WM_LBUTTONUP, 350, 60);
    TstPump();
    EXPECT_TRUE(UserQueueQuiet());
  }
}

// A translated key's character is posted after the queue was found empty.
TEST_F(Queue, ATranslatedKeyEndsTheQuietState) {
  SetFocus(a);
  TstPump();
  UserQueueKeyInput('Q', TRUE, 'q');
  MSG down;
  ASSERT_TRUE(PeekMessage(&down, 0, 0, 0, PM_REMOVE));
  ASSERT_EQ(down.message, WM_KEYDOWN);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(UserQueueQuiet());
  TranslateMessage(&down);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, (WPARAM)'q');
}

// A timer, the caret's blink among them, ends the quiet state when it comes due and not before;
// a filtered look that finds nothing says nothing of the rest of the queue.
TEST_F(Queue, TheQuietStateEndsWhenATimerComesDue) {
  SetTimer(a, 3, 50, nullptr);
  TstPump();
  ASSERT_TRUE(UserQueueQuiet());
  KrnAdvanceClock(49);
  EXPECT_TRUE(UserQueueQuiet());
  KrnAdvanceClock(1);
  EXPECT_FALSE(UserQueueQuiet());
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  KillTimer(a, 3);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));

  SetFocus(a);
  CreateCaret(a, 0, 2, 10);
  ShowCaret(a);
  TstPump();
  ASSERT_TRUE(UserQueueQuiet());
  KrnAdvanceClock(GetCaretBlinkTime());
  EXPECT_FALSE(UserQueueQuiet());
  DestroyCaret();
  TstPump();

  PostMessage(b, WM_USER, 0, 0);
  EXPECT_FALSE(PeekMessage(&m, a, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(UserQueueQuiet());
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
}

// A display back end that cannot tell without a wait keeps the queue from being quiet; one that
// can is asked each time.
bool g_hostInput;
BOOL HostWait(DWORD) {
  if (!g_hostInput) return FALSE;
  g_hostInput = false;
  UserQueueKeyInput('W', TRUE, 'w');
  return TRUE;
}
void HostFlush() {}
void HostCursor(HCURSOR) {}
BOOL HostQuiet() { return !g_hostInput; }

TEST_F(Queue, TheDisplayBackEndIsAskedWhetherInputWaits) {
  const UserDisplayDriver* saved = UserGetDisplayDriver();
  const UserDisplayDriver blind = {"blind", HostWait, HostFlush, HostCursor, nullptr, nullptr};
  const UserDisplayDriver telling = {"telling", HostWait, HostFlush, HostCursor, nullptr, HostQuiet};
  SetFocus(a);
  for (const UserDisplayDriver* d : {&blind, &telling}) {
    SCOPED_TRACE(d->name);
    UserSetDisplayDriver(d);
    g_hostInput = false;
    TstPump();
    EXPECT_EQ(UserQueueQuiet() != FALSE, d == &telling);
    g_hostInput = true;
    EXPECT_FALSE(UserQueueQuiet());
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    TstPump();
  }
  UserSetDisplayDriver(saved);
}

// Whatever the program does to its windows, timers and queue, a quiet queue has no work: random
// steps over windows shown, hidden, moved, reparented, redrawn and destroyed, posts, input,
// timers and the clock, each followed by the check, with pumps between them to make the queue
// quiet again.
TEST_F(Queue, AQuietQueueHasNoWorkWhateverTheWindowsDo) {
  std::mt19937 rng(28);
  std::vector<HWND> wins = {a, b};
  int quiet = 0;
  for (int step = 0; step < 4000; step++) {
    HWND w = wins[rng() % wins.size()];
    HWND other = wins[rng() % wins.size()];
    switch (rng() % 16) {
      case 0: ShowWindow(w, SW_HIDE); break;
      case 1: ShowWindow(w, SW_SHOWNA); break;
      case 2: InvalidateRect(w, nullptr, rng() % 2); break;
      case 3: ValidateRect(w, nullptr); break;
      case 4: MoveWindow(w, (int)(rng() % 300), (int)(rng() % 200), 40 + (int)(rng() % 120), 30 + (int)(rng() % 90), TRUE); break;
      case 5: SendMessage(w, WM_SETREDRAW, rng() % 2, 0); break;
      case 6: SetWindowLong(w, GWL_STYLE, (LONG)((DWORD)GetWindowLong(w, GWL_STYLE) ^ WS_VISIBLE)); break;
      case 7:
        if (w != other && w != a && w != b && !IsChild(w, other)) SetParent(w, other);
        break;
      case 8:
        if (wins.size() < 8) {
          HWND k = Make("K" + std::to_string(step), WS_CHILD | (rng() % 2 ? (DWORD)WS_VISIBLE : 0u), (int)(rng() % 60),
                        (int)(rng() % 60), 30, 20, w);
          if (k) wins.push_back(k);
        }
        break;
      case 9:
        if (w != a && w != b) {
          DestroyWindow(w);
          wins.erase(std::remove_if(wins.begin(), wins.end(), [](HWND h) { return !IsWindow(h); }), wins.end());
        }
        break;
      case 10: PostMessage(w, WM_USER, 0, 0); break;
      case 11: SetTimer(w, 1 + rng() % 2, 1 + rng() % 40, nullptr); break;
      case 12: KillTimer(w, 1 + rng() % 2); break;
      case 13: KrnAdvanceClock(rng() % 25); break;
      case 14: UserQueueKeyInput('A' + (int)(rng() % 3), rng() % 2, 0); break;
      case 15: RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_FRAME | (rng() % 2 ? (UINT)RDW_ALLCHILDREN : 0u)); break;
    }
    if (UserQueueQuiet()) {
      ASSERT_FALSE(UserQueueHasWork()) << "step " << step;
      quiet++;
    }
    if (rng() % 3 == 0) TstPump();
  }
  EXPECT_GT(quiet, 100);   // the check was made often enough to mean something
}
