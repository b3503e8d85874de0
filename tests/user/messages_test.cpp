// Message order of the window life cycle: creation, showing, activation and destruction, one
// table per scenario, as a Windows 3.x program sees it.
#include "tests/user/usertest.h"

namespace {

using Trace = std::vector<std::string>;

class MessageOrder : public UserTest {};

TEST_F(MessageOrder, CreateHiddenOverlapped) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
  ASSERT_TRUE(a);
  // The window procedure is called before WM_NCCREATE: WM_GETMINMAXINFO comes first, so state set
  // up in WM_NCCREATE is not there yet for it.
  const Trace want = {"A:WM_GETMINMAXINFO", "A:WM_NCCREATE", "A:WM_NCCALCSIZE",
                      "A:WM_CREATE",        "A:WM_SIZE",     "A:WM_MOVE"};
  EXPECT_EQ(RecTrace(), want);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(MessageOrder, CreateVisibleOverlappedActivatesAndErasesNow) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  // Nothing was active before, so no window is deactivated and the focus comes without a
  // WM_KILLFOCUS. Activation, focus, frame and background are all handled inside the position
  // change, between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  const Trace want = {
      "A:WM_GETMINMAXINFO", "A:WM_NCCREATE",   "A:WM_NCCALCSIZE",      "A:WM_CREATE",
      "A:WM_SIZE",          "A:WM_MOVE",       "A:WM_SHOWWINDOW",      "A:WM_WINDOWPOSCHANGING",
      "A:WM_ACTIVATEAPP",   "A:WM_NCACTIVATE", "A:WM_ACTIVATE",        "A:WM_SETFOCUS",
      "A:WM_NCPAINT",       "A:WM_ERASEBKGND", "A:WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(RecTrace(), want);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  // The paint itself comes from the queue, later.
  ClearLog();
  TstPump();
  EXPECT_EQ(RecTrace(), Trace({"A:WM_PAINT"}));
}

TEST_F(MessageOrder, CreateVisibleChildNotifiesParent) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  TstPump();
  ClearLog();
  HWND c = Make("C", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 50, 40, a, 7);
  ASSERT_TRUE(c);
  const Trace want = {
      "C:WM_NCCREATE", "C:WM_NCCALCSIZE",   "C:WM_CREATE",          "C:WM_SIZE",
      "C:WM_MOVE",     "A:WM_PARENTNOTIFY", "C:WM_SHOWWINDOW",      "C:WM_WINDOWPOSCHANGING",
      "C:WM_NCPAINT",  "C:WM_ERASEBKGND",   "C:WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(RecTrace(), want);
  // The trace check above lets the test run on after a mismatch; this one stops it before
  // g_rec[5], A's WM_PARENTNOTIFY, would be read past the end.
  ASSERT_GE(g_rec.size(), 6u);
  EXPECT_EQ(g_rec[5].wParam, WM_CREATE);
  EXPECT_EQ(LOWORD(g_rec[5].lParam), c);
  EXPECT_EQ(HIWORD(g_rec[5].lParam), 7);
  // A child takes no activation.
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(MessageOrder, CreateFailsWhenCreateAnswersMinusOne) {
  // Returning true makes *r the answer to the message; returning false leaves it to the normal
  // handling. The message is logged either way, as WM_CREATE appears in the trace.
  g_recHook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  HWND a = Make("A", WS_POPUP, 0, 0, 50, 50);
  EXPECT_EQ(a, 0);
  // The window had already passed WM_NCCREATE, so the failed creation takes it down with both
  // WM_DESTROY and WM_NCDESTROY.
  const Trace want = {"A:WM_GETMINMAXINFO", "A:WM_NCCREATE", "A:WM_NCCALCSIZE",
                      "A:WM_CREATE",        "A:WM_DESTROY",  "A:WM_NCDESTROY"};
  EXPECT_EQ(RecTrace(), want);
}

TEST_F(MessageOrder, CreateFailsWhenNcCreateRefuses) {
  g_recHook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCCREATE) return false;
    *r = FALSE;
    return true;
  };
  EXPECT_EQ(Make("A", WS_POPUP, 0, 0, 50, 50), 0);
  // Refused this early, the window gets WM_NCDESTROY alone, without a WM_DESTROY.
  const Trace want = {"A:WM_GETMINMAXINFO", "A:WM_NCCREATE", "A:WM_NCDESTROY"};
  EXPECT_EQ(RecTrace(), want);
}

TEST_F(MessageOrder, ShowAndHide) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  HWND b = Make("B", WS_POPUP | WS_BORDER, 300, 300, 100, 100);
  TstPump();
  ClearLog();
  ShowWindow(b, SW_SHOWNA);  // shown without activation: no activation messages
  const Trace shown = {"B:WM_SHOWWINDOW", "B:WM_WINDOWPOSCHANGING", "B:WM_NCPAINT",
                       "B:WM_ERASEBKGND", "B:WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(RecTrace(), shown);
  EXPECT_EQ(GetActiveWindow(), a);
  ClearLog();
  // ShowWindow returns whether the window was visible before the call, hence TRUE here and FALSE
  // for the second hide. B at 300,300 lies clear of A, which ends at 210,160, so hiding it
  // uncovers nothing of A.
  EXPECT_TRUE(ShowWindow(b, SW_HIDE));
  const Trace hidden = {"B:WM_SHOWWINDOW", "B:WM_WINDOWPOSCHANGING", "B:WM_WINDOWPOSCHANGED"};
  EXPECT_EQ(RecTrace(), hidden);
  ClearLog();
  EXPECT_FALSE(ShowWindow(b, SW_HIDE));  // already hidden: nothing happens
  EXPECT_TRUE(RecTrace().empty());
}

TEST_F(MessageOrder, ActivateAnotherWindow) {
  // B lies under A; activating it brings it to the top and repaints its uncovered part.
  HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  // Created last, A is on top and active. It covers 50,50 to 250,200 and B starts at 100,100, so
  // B's part from 100,100 to 250,200 is hidden until B comes up.
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  TstPump();
  ClearLog();
  EXPECT_EQ(SetActiveWindow(b), a);
  const Trace want = {"A:WM_NCACTIVATE", "A:WM_ACTIVATE",   "B:WM_WINDOWPOSCHANGING",
                      "B:WM_NCPAINT",    "B:WM_ERASEBKGND", "B:WM_WINDOWPOSCHANGED",
                      "B:WM_NCACTIVATE", "B:WM_ACTIVATE",   "A:WM_KILLFOCUS",
                      "B:WM_SETFOCUS"};
  EXPECT_EQ(RecTrace(), want);
  // The indexes are places in want: 0 and 1 deactivate A, 7 is B's WM_ACTIVATE. The low word of
  // lParam names the other window of the pair.
  EXPECT_EQ(g_rec[0].wParam, FALSE);
  EXPECT_EQ(g_rec[1].wParam, WA_INACTIVE);
  EXPECT_EQ(LOWORD(g_rec[1].lParam), b);
  EXPECT_EQ(g_rec[7].wParam, WA_ACTIVE);
  EXPECT_EQ(LOWORD(g_rec[7].lParam), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), b);
  // Only B was uncovered: only B paints.
  ClearLog();
  TstPump();
  EXPECT_EQ(RecTrace(), Trace({"B:WM_PAINT"}));
}

TEST_F(MessageOrder, DestroyActiveWindowWithChild) {
  HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 150);
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  HWND c = Make("C", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, a, 3);
  SetFocus(c);
  TstPump();
  ClearLog();
  EXPECT_TRUE(DestroyWindow(a));
  // C holds the focus, so WM_KILLFOCUS goes to it and not to A. Activation passes to B while A is
  // being hidden, before the first WM_DESTROY. WM_DESTROY then runs from parent to child and
  // WM_NCDESTROY from child to parent.
  const Trace want = {"A:WM_WINDOWPOSCHANGING", "A:WM_NCACTIVATE",       "A:WM_ACTIVATE",
                      "B:WM_NCACTIVATE",        "B:WM_ACTIVATE",         "C:WM_KILLFOCUS",
                      "B:WM_SETFOCUS",          "A:WM_WINDOWPOSCHANGED", "A:WM_DESTROY",
                      "C:WM_DESTROY",           "C:WM_NCDESTROY",        "A:WM_NCDESTROY"};
  EXPECT_EQ(RecTrace(), want);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(MessageOrder, DestroyChildNotifiesParentFirst) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  HWND c = Make("C", WS_CHILD, 5, 5, 50, 40, a, 9);
  HWND g = Make("G", WS_CHILD, 1, 1, 10, 10, c, 1);
  TstPump();
  ClearLog();
  DestroyWindow(c);
  // A is told of C, its direct child, before C gets its WM_DESTROY; G's end is not announced to C.
  const Trace want = {"A:WM_PARENTNOTIFY", "C:WM_DESTROY", "G:WM_DESTROY", "G:WM_NCDESTROY",
                      "C:WM_NCDESTROY"};
  EXPECT_EQ(RecTrace(), want);
  EXPECT_EQ(g_rec[0].wParam, WM_DESTROY);
  EXPECT_FALSE(IsWindow(g));
  EXPECT_TRUE(IsWindow(a));
}

TEST_F(MessageOrder, DestroyingAnOwnerDestroysItsPopupsFirst) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  HWND p = Make("P", WS_POPUP, 60, 60, 50, 50, a);
  EXPECT_EQ(GetWindow(p, GW_OWNER), a);
  EXPECT_EQ(GetParent(p), a);
  ClearLog();
  DestroyWindow(a);
  Trace t = RecTrace();
  // pos gives t.size() for an entry that is not in the trace, so a missing P:WM_NCDESTROY fails
  // the comparison too.
  auto pos = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
  EXPECT_LT(pos("P:WM_NCDESTROY"), pos("A:WM_DESTROY"));
  EXPECT_FALSE(IsWindow(p));
}

TEST_F(MessageOrder, MinimizeMaximizeRestoreSizes) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
  TstPump();
  struct Case {
    const char* name;
    int cmd;
    WPARAM sizeType;
    bool iconic, zoomed;
  };
  const Case kCases[] = {
      {"minimise", SW_SHOWMINIMIZED, SIZE_MINIMIZED, true, false},
      {"restore from icon", SW_RESTORE, SIZE_RESTORED, false, false},
      {"maximise", SW_SHOWMAXIMIZED, SIZE_MAXIMIZED, false, true},
      {"restore from maximised", SW_SHOWNORMAL, SIZE_RESTORED, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    ShowWindow(a, c.cmd);
    // 0xFFFF is none of the expected size types, so a missing WM_SIZE fails; of several, the last
    // one counts.
    WPARAM got = 0xFFFF;
    for (const RecEntry& e : g_rec)
      if (e.msg == WM_SIZE) got = e.wParam;
    EXPECT_EQ(got, c.sizeType);
    EXPECT_EQ((bool)IsIconic(a), c.iconic);
    EXPECT_EQ((bool)IsZoomed(a), c.zoomed);
  }
  RECT rc = TstWindowRect(a);
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.top, 60);
  EXPECT_EQ(rc.right - rc.left, 300);
}

}  // namespace
