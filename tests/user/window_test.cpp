// Windows and classes: extra bytes and window words, subclassing, properties, the trees and
// their z-order, positions (SetWindowPos, DeferWindowPos), the move and size tracking loops,
// caption buttons, window scroll bars, icons, and bad handles.
#include "tests/user/usertest.h"

#include "platform/win/kernel/kernel.h"

namespace {

using Trace = std::vector<std::string>;

// Cases build a small window tree, drive it by direct calls or simulated input, and then check
// handles, rectangles, screen pixels or the message log. They add no state to the fixture, but
// some share the file's globals g_oldProc and g_subSeen.
class Windows : public UserTest {};

// Bypasses RecProc, so its windows stay out of the log, and gives GetClassInfo a known address to
// return.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(Windows, ClassAndWindowExtraBytesAreBounded) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = PlainProc;
  // With 4 class bytes a word fits at offsets 0 to 2 and a long only at 0; with 6 window bytes a
  // word fits up to 4 and a long up to 2.
  wc.cbClsExtra = 4;
  wc.cbWndExtra = 6;
  wc.lpszClassName = "Extra";
  ATOM atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // the same name twice
  HWND h = CreateWindow("extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);  // any case
  ASSERT_TRUE(h);
  // The setters return the previous value, so 0 here also shows that the extra bytes start
  // cleared. This word fills bytes 4 and 5, the last two.
  EXPECT_EQ(SetWindowWord(h, 4, 0x1234), 0);
  EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
  // Fills bytes 0 to 3, low word first: 0xF00D lies at 0 and 0x0BAD at 2, and the word at 4 is not
  // touched.
  EXPECT_EQ(SetWindowLong(h, 0, 0x0BADF00D), 0);
  EXPECT_EQ(GetWindowLong(h, 0), 0x0BADF00D);
  EXPECT_EQ(GetWindowWord(h, 2), 0x0BAD);  // words and longs share the bytes
  EXPECT_EQ(SetWindowWord(h, 5, 1), 0);    // past the end: refused
  EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
  // A long at 4 would need bytes 4 to 7 of the 6.
  EXPECT_EQ(SetWindowLong(h, 4, 1), 0);
  EXPECT_EQ(SetClassWord(h, 2, 0x55AA), 0);
  EXPECT_EQ(GetClassWord(h, 2), 0x55AA);
  // The word at 2 is the high half of the long at 0, and the low half is still zero.
  EXPECT_EQ(GetClassLong(h, 0), 0x55AA0000);
  EXPECT_EQ(GetClassLong(h, 1), 0);  // a long at 1 would pass the end
  EXPECT_EQ(SetClassLong(h, 2, 5), 0);
  EXPECT_EQ(GetClassWord(h, GCW_CBWNDEXTRA), 6);
  EXPECT_EQ(GetClassWord(h, GCW_ATOM), atom);
  WNDCLASS got = {};
  ASSERT_TRUE(GetClassInfo(0, "Extra", &got));
  EXPECT_EQ(got.cbClsExtra, 4);
  EXPECT_EQ(got.lpfnWndProc, PlainProc);
  EXPECT_FALSE(UnregisterClass("Extra", 0));  // a window still uses it
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("Extra", 0));
  EXPECT_FALSE(GetClassInfo(0, "Extra", &got));
  EXPECT_EQ(CreateWindow("Extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
}

// Class atoms of unregistered classes are given out again: registering and unregistering more
// often than there are atoms keeps working, and no two registered classes share one.
TEST_F(Windows, ClassAtomsComeRoundAgain) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "Kept";
  // Stays registered through the whole loop, so its atom must be skipped each time the numbers
  // come round.
  ATOM kept = RegisterClass(&wc);
  ASSERT_NE(kept, 0);
  wc.lpszClassName = "Passing";
  // Atoms from 0xC000 to 0xFFFF number 16384, so 20000 registrations cannot all get a fresh one:
  // at least 3616 must reuse an atom given back by UnregisterClass.
  for (int i = 0; i < 20000; i++) {
    ATOM a = RegisterClass(&wc);
    ASSERT_NE(a, 0) << "registration " << i;
    ASSERT_NE(a, kept) << "registration " << i;
    ASSERT_GE(a, 0xC000);
    ASSERT_TRUE(UnregisterClass("Passing", 0));
  }
  EXPECT_TRUE(UnregisterClass("Kept", 0));
}

TEST_F(Windows, WindowWordsOfTheSystem) {
  HWND a = Make("A", WS_POPUP, 0, 0, 10, 10);
  // For a child window the menu argument of the creation call carries its id, which is how Make's
  // 42 comes back from the calls below.
  HWND c = Make("C", WS_CHILD, 0, 0, 5, 5, a, 42);
  EXPECT_EQ(GetWindowWord(c, GWW_ID), 42);
  EXPECT_EQ(GetDlgCtrlID(c), 42);
  EXPECT_EQ(GetDlgItem(a, 42), c);
  EXPECT_EQ(GetWindowWord(c, GWW_HWNDPARENT), a);
  EXPECT_EQ((DWORD)GetWindowLong(c, GWL_STYLE) & WS_CHILD, (DWORD)WS_CHILD);
  SetWindowLong(a, GWL_EXSTYLE, WS_EX_TOPMOST);
  EXPECT_EQ(GetWindowLong(a, GWL_EXSTYLE), WS_EX_TOPMOST);
}

// A window procedure has no context argument, so SubProc finds the procedure it replaced through
// this global.
WNDPROC g_oldProc;
std::vector<UINT> g_subSeen;
LRESULT SubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Keeps only messages from WM_USER up, so system messages cannot upset the exact comparison in
  // the test.
  if (m >= WM_USER) g_subSeen.push_back(m);
  if (m == WM_USER + 1) return 99;  // answered here, never reaches the old procedure
  return CallWindowProc(g_oldProc, h, m, w, l);
}

TEST_F(Windows, SubclassingPutsTheNewProcedureFirst) {
  HWND a = Make("A", WS_POPUP, 0, 0, 10, 10);
  g_subSeen.clear();
  g_oldProc = SubclassWindow(a, SubProc);
  ASSERT_TRUE(g_oldProc);
  EXPECT_EQ(GetWindowProc(a), SubProc);
  // Drops the creation messages, leaving only what is sent from here on in the trace.
  ClearLog();
  SendMessage(a, WM_USER, 0, 0);
  EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 99);
  EXPECT_EQ(g_subSeen, std::vector<UINT>({WM_USER, WM_USER + 1}));
  EXPECT_EQ(RecTrace(), Trace({"A:WM_USER+"}));  // the old one saw only the first
  // Puts the recording procedure back, so the second half starts again from an unsubclassed
  // window.
  EXPECT_EQ(SubclassWindow(a, g_oldProc), SubProc);
  // The Win16 way: SetWindowLong with GWL_WNDPROC, the old procedure kept as a LONG.
  LONG oldLong = SetWindowLong(a, GWL_WNDPROC, UserProcToLong(SubProc));
  // The LONG stands for the recording procedure that was just replaced, so converting it back must
  // give g_oldProc.
  ASSERT_NE(oldLong, 0);
  EXPECT_EQ(UserLongToProc(oldLong), g_oldProc);
  EXPECT_EQ(GetWindowLong(a, GWL_WNDPROC), UserProcToLong(SubProc));
  // The answer 99 comes from SubProc alone, which proves that the procedure set through the LONG
  // is really the one called.
  EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 99);
  EXPECT_EQ(SetWindowLong(a, GWL_WNDPROC, 12345), 0);  // not a procedure: refused
  EXPECT_EQ(GetWindowProc(a), SubProc);
}

TEST_F(Windows, PropertiesByNameAndByAtom) {
  HWND a = Make("A", WS_POPUP, 0, 0, 10, 10);
  EXPECT_TRUE(SetProp(a, "Owner", 0x1234));
  // The number is packed into the pointer argument, so this property has a key of its own beside
  // the named one.
  EXPECT_TRUE(SetProp(a, MAKEINTRESOURCE(77), 0x55));
  EXPECT_EQ(GetProp(a, "OWNER"), 0x1234);  // names ignore case
  EXPECT_EQ(GetProp(a, MAKEINTRESOURCE(77)), 0x55);
  EXPECT_TRUE(SetProp(a, "owner", 0x4321));  // replaces
  // One removal returns the newest value and leaves nothing behind, so the second SetProp replaced
  // the entry rather than adding another.
  EXPECT_EQ(RemoveProp(a, "Owner"), 0x4321);
  EXPECT_EQ(GetProp(a, "Owner"), 0);
  EXPECT_EQ(RemoveProp(a, "Owner"), 0);
}

TEST_F(Windows, ChildrenStackInCreationOrderAndMoveInZOrder) {
  HWND p = Make("P", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND c1 = Make("C1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, 1);
  HWND c2 = Make("C2", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, 2);
  HWND c3 = Make("C3", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, 3);
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below, so the list runs from top to
  // bottom.
  auto order = [&]() {
    std::vector<HWND> v;
    for (HWND h = GetWindow(p, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
    return v;
  };
  // A new child goes below its siblings, so the first one made stays on top.
  EXPECT_EQ(order(), std::vector<HWND>({c1, c2, c3}));
  // The two flags make the call ignore the zero position and size, so only the z-order changes.
  SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), std::vector<HWND>({c3, c1, c2}));
  // The second argument names the window to be placed behind: C3 goes directly below C2.
  SetWindowPos(c3, c2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), std::vector<HWND>({c1, c2, c3}));
  SetWindowPos(c1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), std::vector<HWND>({c2, c3, c1}));
  // Turns C2, C3, C1 into C1, C2, C3, which the first and last siblings then confirm.
  BringWindowToTop(c1);
  EXPECT_EQ(GetWindow(c2, GW_HWNDFIRST), c1);
  EXPECT_EQ(GetWindow(c2, GW_HWNDLAST), c3);
  EXPECT_EQ(GetTopWindow(p), c1);
}

TEST_F(Windows, TopmostWindowsStayAbove) {
  // Made before A, so creation order alone would leave it underneath; only the topmost style keeps
  // it above.
  HWND t = Make("T", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, WS_EX_TOPMOST);
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
  EXPECT_EQ(GetTopWindow(0), t);
  // Activation raises A only as far as just below the topmost windows.
  SetActiveWindow(a);
  EXPECT_EQ(GetTopWindow(0), t);
  EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), a);
}

TEST_F(Windows, OwnedWindowsComeUpWithTheirOwner) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  // For a popup the parent argument names its owner, so P is a top-level window owned by A and not
  // a child.
  HWND p = Make("P", WS_POPUP | WS_VISIBLE | WS_BORDER, 50, 50, 100, 100, a);
  HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 300);
  EXPECT_EQ(GetTopWindow(0), b);
  TstPump();
  // Raises A above B and takes P along, with the owned window kept above its owner.
  SetActiveWindow(a);
  EXPECT_EQ(GetTopWindow(0), p);
  EXPECT_EQ(GetWindow(p, GW_HWNDNEXT), a);
  // The popup was under B: it is repainted where it came out.
  TstPump();
  POINT pt = TstClientToScreen(p, 10, 10);
  EXPECT_EQ(WindowFromPoint(pt), p);
  EXPECT_EQ(TstScreenPixel(pt.x, pt.y), GetSysColor(COLOR_WINDOW));
  // The point x 50, y 60 is on P's left edge and also inside B's client area, so the frame colour
  // proves that P was really repainted over B.
  EXPECT_EQ(TstScreenPixel(50, 60), GetSysColor(COLOR_WINDOWFRAME));  // its border
}

TEST_F(Windows, AnIconsTitleComesAndGoesWithIt) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 200, 100);
  SetWindowText(a, "WWWWW");
  TstPump();
  ShowWindow(a, SW_MINIMIZE);
  TstPump();
  // Taken while A is an icon and kept after the restore, so both counts look at the same strip of
  // screen.
  RECT ic = TstWindowRect(a);
  auto titleInk = [&]() {
    int n = 0;
    // Scans 14 rows below the icon, reaching 16 pixels past it on either side because a title may
    // be wider than the icon.
    for (int y = ic.bottom + 1; y < ic.bottom + 15; y++)
      for (int x = ic.left - 16; x < ic.right + 16; x++)
        if (TstScreenPixel(x, y) != GetSysColor(COLOR_BACKGROUND)) n++;
    return n;
  };
  EXPECT_GT(titleInk(), 10);
  ShowWindow(a, SW_RESTORE);
  TstPump();
  // The restored window ends at y 300, far above the icon row, so no ink means the title was
  // erased and not just covered.
  EXPECT_EQ(titleInk(), 0);
}

TEST_F(Windows, PopupsHideWhileTheirOwnerIsAnIcon) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND p = Make("P", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, a);
  HWND q = Make("Q", WS_POPUP, 60, 60, 100, 100, a);   // hidden by its program: stays hidden
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(p));
  ShowWindow(a, SW_RESTORE);
  // The restore shows only what the minimise had hidden: P comes back, while Q was hidden before
  // and stays so.
  EXPECT_TRUE(IsWindowVisible(p));
  EXPECT_FALSE(IsWindowVisible(q));
}

TEST_F(Windows, DeferredPositionsApplyTogether) {
  HWND p = Make("P", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND c1 = Make("C1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, 1);
  HWND c2 = Make("C2", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, 2);
  HDWP d = BeginDeferWindowPos(2);
  ASSERT_TRUE(d);
  // Each call returns the handle to use for the next one, so the result must be assigned back.
  d = DeferWindowPos(d, c1, 0, 20, 30, 40, 50, SWP_NOZORDER);
  // SWP_NOSIZE makes the zero sizes ignored: C2 keeps its width of 10 and ends at 110.
  d = DeferWindowPos(d, c2, 0, 100, 100, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  ASSERT_TRUE(d);
  EXPECT_EQ(TstWindowRect(c1).left, 0);  // nothing moves before the end
  EXPECT_TRUE(EndDeferWindowPos(d));
  RECT r1 = TstWindowRect(c1), r2 = TstWindowRect(c2);
  EXPECT_EQ(r1.left, 20);
  EXPECT_EQ(r1.bottom, 80);
  EXPECT_EQ(r2.left, 100);
  EXPECT_EQ(r2.right, 110);
  EXPECT_FALSE(EndDeferWindowPos(d));  // used up
  // An unknown window fails the call, and the null result takes the place of the batch handle.
  EXPECT_EQ(DeferWindowPos(BeginDeferWindowPos(1), 0x7777, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(Windows, PositionsAndCoordinateMapping) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  HWND c = Make("C", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 50, 40, a, 1);
  RECT cl;
  GetClientRect(a, &cl);
  // Thick frame 4, caption 20 less the shared border line.
  EXPECT_EQ(cl.right, 300 - 8);
  // The client is 292 by 173: 8 is both thick frames, and 19 is the caption without the line it
  // shares with the frame.
  EXPECT_EQ(cl.bottom, 200 - 8 - 19);
  // AdjustWindowRect is the reverse sum: a client of 292 by 173 must grow back to the 300 by 200
  // window.
  RECT adj = {0, 0, cl.right, cl.bottom};
  AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(adj.right - adj.left, 300);
  EXPECT_EQ(adj.bottom - adj.top, 200);
  POINT p = {0, 0};
  ClientToScreen(c, &p);
  // Adds up A's left edge, its frame, C's offset in A's client and C's own border, giving 115; the
  // next line does the same downwards, with frame and caption as 23, giving 94.
  EXPECT_EQ(p.x, 100 + 4 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 23 + 20 + 1);
  POINT q = {5, 5};
  MapWindowPoints(c, a, &q, 1);
  // The child's client origin is at 10 + 1 and 20 + 1 in A's client, so 5,5 maps to 16,26.
  EXPECT_EQ(q.x, 16);
  EXPECT_EQ(q.y, 26);
  EXPECT_EQ(WindowFromPoint({p.x + 2, p.y + 2}), c);
  EXPECT_EQ(WindowFromPoint({110, 200}), a);
  EXPECT_EQ(ChildWindowFromPoint(a, {12, 22}), c);
  // A point in the client area with no child under it gives the parent itself.
  EXPECT_EQ(ChildWindowFromPoint(a, {200, 100}), a);
  MoveWindow(c, 30, 30, 10, 10, TRUE);
  q = {0, 0};
  MapWindowPoints(c, a, &q, 1);
  EXPECT_EQ(q.x, 31);
  SetWindowText(a, "New title");
  EXPECT_EQ(TstWindowText(a), "New title");
  EXPECT_EQ(GetWindowTextLength(a), 9);
  char small[4];
  // The buffer of 4 holds three characters and the terminator, and the count returned leaves the
  // terminator out.
  EXPECT_EQ(GetWindowText(a, small, sizeof small), 3);
  EXPECT_STREQ(small, "New");
}

TEST_F(Windows, TreesOwnersAndEnumeration) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND c = Make("C", WS_CHILD, 0, 0, 10, 10, a, 1);
  HWND g = Make("G", WS_CHILD, 0, 0, 5, 5, c, 1);
  HWND c2 = Make("C2", WS_CHILD, 0, 0, 10, 10, a, 2);
  HWND o = Make("O", WS_POPUP, 0, 0, 10, 10, c);  // owned by the top-level window of c
  EXPECT_TRUE(IsChild(a, g));
  EXPECT_FALSE(IsChild(c2, g));
  EXPECT_EQ(GetParent(g), c);
  // A child cannot own a window, so the owner asked for, C, is replaced by its top-level window A.
  // GetParent returns the owner of a popup, yet IsChild does not count it as a descendant.
  EXPECT_EQ(GetParent(o), a);
  EXPECT_FALSE(IsChild(a, o));
  std::vector<HWND> seen;
  // The callback cannot capture, so the vector travels through the LPARAM; returning TRUE keeps
  // the enumeration going.
  EnumChildWindows(
      a,
      [](HWND h, LPARAM l) {
        ((std::vector<HWND>*)l)->push_back(h);
        return TRUE;
      },
      (LPARAM)&seen);
  // Depth first: G, the child of C, comes before C's sibling C2.
  EXPECT_EQ(seen, std::vector<HWND>({c, g, c2}));
  EXPECT_EQ(SetParent(c2, c), a);
  EXPECT_TRUE(IsChild(c, c2));
  // G lies below A through C, so making it A's parent would close a loop; the call fails with 0.
  EXPECT_EQ(SetParent(a, g), 0);  // no cycles
  EXPECT_EQ(FindWindow("Rec", "O"), o);
  EXPECT_EQ(TstFindWindow(nullptr, "G"), g);
}

TEST_F(Windows, CaptionDragMovesTheWindow) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  ClearLog();
  // The press at y 110 is in the caption, below the 4 pixel frame. The pointer travels 60 right
  // and 40 down, so the corner goes from 100,100 to 160,140.
  TstDrag(250, 110, 310, 150);
  RECT rc = TstWindowRect(a);
  EXPECT_EQ(rc.left, 160);
  EXPECT_EQ(rc.top, 140);
  EXPECT_EQ(rc.right - rc.left, 300);
  EXPECT_EQ(Count(WM_SYSCOMMAND, "A"), 1);
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_SYSCOMMAND) {
      // The same command that ClientDragThroughSysCommandF012 sends by itself to start a drag from
      // the client area.
      EXPECT_EQ(e.wParam, 0xF012);
    }
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Windows, BorderDragSizesWithinTheTrackingLimits) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    RECT want;
  };
  // The cases share one window and must run in this order, each starting from the rectangle the
  // last one left. The corner moves by 50 and 20, the left edge by 20, and the last drag stops at
  // a width of 100 with the left edge staying at 80.
  const Case kCases[] = {
      {"bottom-right corner", 399, 299, 449, 319, {100, 100, 450, 320}},
      {"left edge", 100, 200, 80, 200, {80, 100, 450, 320}},
      {"right edge past the minimum", 449, 200, 0, 200, {80, 100, 180, 320}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TstDrag(c.x1, c.y1, c.x2, c.y2);
    RECT rc = TstWindowRect(a);
    EXPECT_TRUE(EqualRect(&rc, &c.want))
        << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
}

// A script for the modal loop: each call queues the next key and returns TRUE, then FALSE once
// there are none left. The counter belongs to the caller and must be reset before the script is
// used again.
BOOL KeysForMove(void* ctx) {
  int* step = (int*)ctx;
  switch ((*step)++) {
    case 0:
      UserQueueKeyInput(VK_RIGHT, TRUE, 0);
      UserQueueKeyInput(VK_RIGHT, FALSE, 0);
      return TRUE;
    case 1:
      UserQueueKeyInput(VK_DOWN, TRUE, 0);
      UserQueueKeyInput(VK_DOWN, FALSE, 0);
      return TRUE;
    // Return ends the move and keeps the new position, unlike the Escape in EscapeAfterMove.
    case 2: UserQueueKeyInput(VK_RETURN, TRUE, 0); return TRUE;
  }
  return FALSE;
}
BOOL EscapeAfterMove(void* ctx) {
  int* step = (int*)ctx;
  switch ((*step)++) {
    case 0: UserQueueKeyInput(VK_LEFT, TRUE, 0); return TRUE;
    case 1: UserQueueKeyInput(VK_ESCAPE, TRUE, 0); return TRUE;
  }
  return FALSE;
}

TEST_F(Windows, KeyboardMoveLoopTakesScriptedKeys) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  int step = 0;
  TstSetModalScript(KeysForMove, &step);
  // Does not return until the move loop has ended, so the keys have to come from the script and
  // cannot be queued after this call.
  SendMessage(a, WM_SYSCOMMAND, SC_MOVE, 0);
  RECT rc = TstWindowRect(a);
  // One press of an arrow key moves the window 8 pixels, here once to the right and once down.
  EXPECT_EQ(rc.left, 108);
  EXPECT_EQ(rc.top, 108);
  step = 0;
  TstSetModalScript(EscapeAfterMove, &step);
  SendMessage(a, WM_SYSCOMMAND, SC_MOVE, 0);
  rc = TstWindowRect(a);
  EXPECT_EQ(rc.left, 108);  // Escape leaves it where it was
  // The script holds the address of a local variable, so it is taken out before the case ends.
  TstSetModalScript(nullptr, nullptr);
}

// Without a sizing frame a window is sized only from an edge its own hit test offers: a size
// asked for from anywhere else, or from the keyboard, leaves it as it is.
TEST_F(Windows, AFramelessWindowSizesOnlyFromAnEdgeItsHitTestOffers) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 200, 100);
  bool offer = false, sizeOnPress = false;
  g_recHook = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    // The hit test carries screen coordinates. The window first spans x 100 to 300, so 296 marks
    // its last 4 columns; the short cast keeps the sign of a negative coordinate.
    if (m == WM_NCHITTEST && offer && (short)LOWORD(l) >= 296) {
      *r = HTRIGHT;
      return true;
    }
    if (m == WM_LBUTTONDOWN && sizeOnPress) {
      // The low digit of the command names the edge, counted from HTLEFT as 1, so the right edge
      // is 2.
      SendMessage(h, WM_SYSCOMMAND, SC_SIZE + (HTRIGHT - HTLEFT + 1), 0);
      *r = 0;
      return true;
    }
    return false;
  };
  TstPump();
  struct Case {
    const char* name;
    bool offer, sizeOnPress;
    int width;
  };
  // One window runs through all three: 200 grows to 240, the request from the client leaves 240,
  // and 280 shows that the refusal did not block later sizing.
  const Case kCases[] = {
      {"the edge offered", true, false, 240},
      {"a press in the client asking for the right edge", false, true, 240},
      {"the edge offered again", true, false, 280},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    offer = c.offer;
    sizeOnPress = c.sizeOnPress;
    // The class takes double clicks, so a press too soon after the last would not arrive as the
    // WM_LBUTTONDOWN the hook waits for.
    TstRunClock(1000);  // each press a first click
    RECT before = TstWindowRect(a);
    // Measured from the current right edge: the press is 2 pixels inside it and the pointer
    // travels 40, which is the growth expected.
    TstDrag(before.right - 2, 150, before.right + 38, 150);
    RECT rc = TstWindowRect(a);
    EXPECT_EQ(rc.right - rc.left, c.width);
    EXPECT_EQ(rc.left, 100);
  }
  int step = 0;
  TstSetModalScript(KeysForMove, &step);
  // The scripted arrow keys would change the size if keyboard sizing began; width and height must
  // both stay as they were.
  SendMessage(a, WM_SYSCOMMAND, SC_SIZE, 0);
  TstSetModalScript(nullptr, nullptr);
  RECT rc = TstWindowRect(a);
  EXPECT_EQ(rc.right - rc.left, 280);
  EXPECT_EQ(rc.bottom - rc.top, 100);
}

TEST_F(Windows, ClientDragThroughSysCommandF012) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 200, 100);
  g_recHook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_LBUTTONDOWN) return false;
    // Sent while the button is still down, so the move loop runs inside this message and ends with
    // the drag's release.
    SendMessage(h, WM_SYSCOMMAND, 0xF012, 0);
    *r = 0;
    return true;
  };
  TstPump();
  TstDrag(150, 150, 170, 140);
  RECT rc = TstWindowRect(a);
  EXPECT_EQ(rc.left, 120);
  EXPECT_EQ(rc.top, 90);
}

TEST_F(Windows, CaptionButtonsAndSystemMenuBox) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  RECT rc = TstWindowRect(a);
  // The maximise button is the last box of the caption.
  TstClick(rc.right - 4 - 9, rc.top + 4 + 9);
  // The click is 4 pixels of frame and half of an 18 pixel button in from the right edge, at x
  // 387.
  EXPECT_TRUE(IsZoomed(a));
  rc = TstWindowRect(a);
  // A maximised window hangs its 4 pixel frame off each side of the screen, so it runs from -4 to
  // 1028.
  EXPECT_EQ(rc.left, -4);
  EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN) + 4);
  TstClick(rc.right - 4 - 9, rc.top + 4 + 9);  // now the restore button
  EXPECT_FALSE(IsZoomed(a));
  rc = TstWindowRect(a);
  // One button further left, past the 18 pixel box and a 1 pixel line: 400 - 4 - 18 - 1 - 9 gives
  // x 368.
  TstClick(rc.right - 4 - 18 - 1 - 9, rc.top + 4 + 9);  // minimise
  EXPECT_TRUE(IsIconic(a));
  rc = TstWindowRect(a);
  EXPECT_EQ(rc.right - rc.left, 32);
  EXPECT_EQ(rc.bottom - rc.top, 32);
  EXPECT_GT(rc.top, GetSystemMetrics(SM_CYSCREEN) - 80);  // icons line the bottom
  // A double click on the icon asks WM_QUERYOPEN; refusing keeps the icon.
  g_recHook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_QUERYOPEN) return false;
    *r = FALSE;
    return true;
  };
  ClearLog();
  TstDoubleClick(rc.left + 10, rc.top + 10);
  EXPECT_EQ(Count(WM_QUERYOPEN, "A"), 1);
  EXPECT_TRUE(IsIconic(a));
  g_recHook = nullptr;
  // Sets the next double click apart from the refused one, so that its first press does not pair
  // with the earlier clicks.
  KrnAdvanceClock(1000);
  TstDoubleClick(rc.left + 10, rc.top + 10);
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(TstWindowRect(a).right - TstWindowRect(a).left, 300);
  // A double click on the system-menu box closes the window.
  rc = TstWindowRect(a);
  KrnAdvanceClock(1000);
  // The system-menu box is at the left end of the caption, so the offsets count from the left
  // edge.
  TstDoubleClick(rc.left + 4 + 9, rc.top + 4 + 9);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(Windows, CloseKeysAndSysCommands) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  ClearLog();
  // Alt has to go down before F4 and stay down until F4 is up, or F4 would arrive as an ordinary
  // key.
  UserQueueKeyInput(VK_MENU, TRUE, 0);
  UserQueueKeyInput(VK_F4, TRUE, 0);
  UserQueueKeyInput(VK_F4, FALSE, 0);
  UserQueueKeyInput(VK_MENU, FALSE, 0);
  TstPump();
  // The log stores names and not handles, so the count still works after the close has destroyed
  // the window.
  EXPECT_EQ(Count(WM_CLOSE, "A"), 1);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(Windows, WindowScrollBars) {
  HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
  TstPump();
  RECT cl;
  GetClientRect(a, &cl);
  // The bar is 17 wide, but one column is shared with the border, so it takes only 16 from the
  // client and leaves 276.
  EXPECT_EQ(cl.right, 300 - 8 - 16);  // the bar's outer line lies on the border
  SetScrollRange(a, SB_VERT, 0, 10, TRUE);
  // Returns the position before the call, which is 0 for a new bar.
  EXPECT_EQ(SetScrollPos(a, SB_VERT, 3, TRUE), 0);
  EXPECT_EQ(GetScrollPos(a, SB_VERT), 3);
  SetScrollPos(a, SB_VERT, 50, TRUE);
  EXPECT_EQ(GetScrollPos(a, SB_VERT), 10);  // kept inside the range
  SetScrollPos(a, SB_VERT, 0, TRUE);
  int lo, hi;
  GetScrollRange(a, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 10);
  // Clicks: the down arrow, then the shaft below the thumb.
  RECT wr = TstWindowRect(a);
  // The bar begins where the client ends, so the client's top right corner is the bar's top left.
  POINT org = TstClientToScreen(a, cl.right, 0);
  struct Case {
    const char* name;
    int y;
    WPARAM code;
  };
  // Nothing here answers WM_VSCROLL by moving the position, so the thumb stays at the top and the
  // middle of the bar is still shaft when the last case clicks it.
  const Case kCases[] = {
      {"down arrow", cl.bottom - 5, SB_LINEDOWN},
      {"up arrow", 5, SB_LINEUP},
      {"shaft below the thumb", cl.bottom / 2, SB_PAGEDOWN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    TstClick(org.x + 8, org.y + c.y);
    std::vector<WPARAM> codes;
    for (const RecEntry& e : g_rec)
      if (e.msg == WM_VSCROLL) codes.push_back(e.wParam);
    // A short click gives one action code and then SB_ENDSCROLL, with no repeat as the clock
    // stands still.
    EXPECT_EQ(codes, std::vector<WPARAM>({c.code, SB_ENDSCROLL}));
  }
  (void)wr;
  // Dragging the thumb to the end tracks it and sets the last position.
  SetScrollPos(a, SB_VERT, 0, TRUE);
  ClearLog();
  // The press is 8 pixels below the 17 pixel up arrow, on the thumb at position 0. The release is
  // 40 pixels past the bar's lower end, so the position must stop at 10.
  TstDrag(org.x + 8, org.y + 17 + 8, org.x + 8, org.y + cl.bottom + 40);
  std::vector<std::pair<WPARAM, int>> got;
  for (const RecEntry& e : g_rec)
    if (e.msg == WM_VSCROLL) got.push_back({e.wParam, (int)(short)LOWORD(e.lParam)});
  // Has to stop the test on failure, because the lines below index the second entry from the end.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front().first, SB_THUMBTRACK);
  EXPECT_EQ(got[got.size() - 2], std::make_pair((WPARAM)SB_THUMBPOSITION, 10));
  EXPECT_EQ(got.back().first, SB_ENDSCROLL);
  // An empty range takes the bar away and gives its room to the client.
  SetScrollRange(a, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(a, &cl);
  // The 16 columns of the bar go back to the client, leaving just the two frames taken off.
  EXPECT_EQ(cl.right, 300 - 8);
}

TEST_F(Windows, CaretBlinksOnTheVirtualClockAndHides) {
  HWND a = Make("A", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  TstPump();
  POINT p = TstClientToScreen(a, 10, 10);
  // A caret 2 wide and 12 high; the sampled point is its top left pixel once it is placed at
  // 10,10.
  CreateCaret(a, 0, 2, 12);
  SetCaretPos(10, 10);
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(255, 255, 255));  // hidden until shown
  ShowCaret(a);
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(0, 0, 0));
  // One blink period turns the caret off and the next turns it on again, so the two steps together
  // check a full cycle.
  TstRunClock(GetCaretBlinkTime());
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(255, 255, 255));
  TstRunClock(GetCaretBlinkTime());
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(0, 0, 0));
  HideCaret(a);
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(255, 255, 255));
  DestroyCaret();
  // Long enough for several blinks, so a timer still running after DestroyCaret would have a
  // chance to draw.
  TstRunClock(2000);
  EXPECT_EQ(TstScreenPixel(p.x, p.y), RGB(255, 255, 255));
}

TEST_F(Windows, UserProceduresAreFoundByName) {
  HMODULE user = GetModuleHandle("USER");
  ASSERT_TRUE(user);
  // Compares addresses, so the lookup must give the very function this test links to; the next
  // line shows that names ignore case.
  EXPECT_EQ((void*)GetProcAddress(user, "SendMessage"), (void*)&SendMessage);
  EXPECT_EQ((void*)GetProcAddress(user, "getsystemmetrics"), (void*)&GetSystemMetrics);
  EXPECT_EQ(GetProcAddress(user, "NoSuchProcedure"), nullptr);
}

TEST_F(Windows, BadHandlesGiveZero) {
  const HWND bad = 0x7FF0;
  // Starts as a non-empty rectangle, so the empty result below proves that the failed call cleared
  // it rather than left it alone.
  RECT rc = {1, 2, 3, 4};
  EXPECT_FALSE(IsWindow(bad));
  EXPECT_FALSE(IsWindowVisible(bad));
  EXPECT_FALSE(DestroyWindow(bad));
  EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
  EXPECT_FALSE(SetWindowPos(bad, 0, 0, 0, 1, 1, 0));
  EXPECT_EQ(GetWindowWord(bad, 0), 0);
  EXPECT_EQ(GetWindowLong(bad, GWL_STYLE), 0);
  EXPECT_EQ(GetParent(bad), 0);
  EXPECT_EQ(GetDC(bad), 0);
  EXPECT_EQ(SetFocus(bad), 0);
  EXPECT_EQ(SetTimer(bad, 1, 10, nullptr), 0u);
  GetWindowRect(bad, &rc);
  EXPECT_TRUE(IsRectEmpty(&rc));
  // The desktop is a valid window, yet it refuses to be destroyed.
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
  EXPECT_EQ(CreateWindow("Rec", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);  // no parent
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, SystemMetricsAndColoursOfWindows3) {
  struct Metric {
    int index, value;
  };
  // The layout sums of other cases rest on these values: the 8 taken from a window's width is
  // twice SM_CXFRAME, and the bar's 16 is SM_CXVSCROLL less the shared line.
  const Metric kMetrics[] = {
      {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CYCAPTION, 20}, {SM_CXFRAME, 4},
      {SM_CXVSCROLL, 17},  {SM_CYMENU, 18},    {SM_CXICON, 32},    {SM_CXDLGFRAME, 4},
      {SM_CXBORDER, 1},    {SM_CXSIZE, 18},
  };
  for (const Metric& m : kMetrics) {
    SCOPED_TRACE(m.index);
    EXPECT_EQ(GetSystemMetrics(m.index), m.value);
  }
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  HWND a = Make("A", WS_POPUP, 0, 0, 10, 10);
  ClearLog();
  // Index 99 names no system colour; it must be passed over without stopping the valid change
  // before it.
  int idx[2] = {COLOR_WINDOW, 99};
  COLORREF col[2] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  SetSysColors(2, idx, col);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
  // One message covers the whole call, however many colours it lists, and it reaches A although A
  // is not visible. Count compares the number itself, as MsgName has no name for this message.
  EXPECT_EQ(Count(WM_SYSCOLORCHANGE, "A"), 1);
  (void)a;
}

}  // namespace
