// MDI: children made through the client, activation and the WM_MDIACTIVATE pairs, next, maximise
// and restore with the frame's title, arrangement, closing, and the system accelerators.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/win/menu/menu.h"

namespace {

HWND g_client;
struct Act {
  HWND child;
  bool on;
  HWND activated, deactivated;
};
std::vector<Act> g_acts;

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
}

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MDIACTIVATE) g_acts.push_back({hwnd, wParam != 0, LOWORD(lParam), HIWORD(lParam)});
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace

class MdiTest : public CtlTest {
 protected:
  HWND frame = 0;

  void SetUp() override {
    CtlTest::SetUp();
    g_acts.clear();
    g_client = 0;
    WNDCLASS wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "MdiTestFrame";
    RegisterClass(&wc);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "MdiTestChild";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    frame =
        CreateWindow("MdiTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                     0, 640, 480, 0, 0, 0, nullptr);
    CLIENTCREATESTRUCT ccs = {0, 500};
    RECT rc;
    GetClientRect(frame, &rc);
    g_client = CreateWindow("MDIClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            rc.right, rc.bottom, frame, (HMENU)0x7FF0, 0, &ccs);
    ASSERT_TRUE(g_client);
    SetActiveWindow(frame);
    TstPump();
  }

  HWND NewChild(const char* title, DWORD style = 0) {
    MDICREATESTRUCT mcs = {"MdiTestChild", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT,  style, 0};
    HWND h = (HWND)SendMessage(g_client, WM_MDICREATE, 0, (LPARAM)&mcs);
    TstPump();
    return h;
  }
  HWND Active(bool* max = nullptr) {
    LRESULT r = SendMessage(g_client, WM_MDIGETACTIVE, 0, 0);
    if (max) *max = HIWORD(r) != 0;
    return LOWORD(r);
  }
};

TEST_F(MdiTest, CreateNumbersAndActivatesChildren) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetParent(a), g_client);
  EXPECT_EQ(GetDlgCtrlID(a), 500);
  EXPECT_EQ(GetDlgCtrlID(b), 501);
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
  // The new child's activation came with the one it replaced.
  ASSERT_GE(g_acts.size(), 2u);
  const Act& off = g_acts[g_acts.size() - 2];
  const Act& on = g_acts.back();
  EXPECT_EQ(off.child, a);
  EXPECT_FALSE(off.on);
  EXPECT_EQ(on.child, b);
  EXPECT_TRUE(on.on);
  EXPECT_EQ(on.activated, b);
  EXPECT_EQ(on.deactivated, a);
  // Activating the active one again tells nobody.
  g_acts.clear();
  SendMessage(g_client, WM_MDIACTIVATE, b, 0);
  EXPECT_TRUE(g_acts.empty());
  SendMessage(g_client, WM_MDIACTIVATE, a, 0);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(g_acts.size(), 2u);
}

TEST_F(MdiTest, MaximiseCarriesOverAndRestores) {
  HWND a = NewChild("Doc1");
  HWND b = NewChild("Doc2");
  SendMessage(g_client, WM_MDIMAXIMIZE, b, 0);
  TstPump();
  bool max = false;
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_EQ(Text(frame), "Frame - [Doc2]");
  // Maximised, the child's client fills the MDI client.
  RECT cc = TstClientRectOnScreen(b), mc = TstClientRectOnScreen(g_client);
  EXPECT_TRUE(EqualRect(&cc, &mc));
  // Another child activated while one is maximised takes the maximised state.
  SendMessage(g_client, WM_MDIACTIVATE, a, 0);
  TstPump();
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(Text(frame), "Frame - [Doc1]");
  // A new title of the maximised child shows in the frame.
  SetWindowText(a, "Renamed");
  EXPECT_EQ(Text(frame), "Frame - [Renamed]");
  SendMessage(g_client, WM_MDIRESTORE, a, 0);
  TstPump();
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(Text(frame), "Frame");
  Active(&max);
  EXPECT_FALSE(max);
  // The frame's own title survives while a child is maximised.
  SendMessage(g_client, WM_MDIMAXIMIZE, a, 0);
  SetWindowText(frame, "App");
  EXPECT_EQ(Text(frame), "App - [Renamed]");
  // New children open maximised while one is.
  HWND c = NewChild("Doc3");
  EXPECT_TRUE(IsZoomed(c));
}

TEST_F(MdiTest, NextCyclesAndCloseActivatesAnother) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  HWND c = NewChild("C");
  EXPECT_EQ(Active(), c);
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  HWND second = Active();
  EXPECT_NE(second, c);
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  HWND third = Active();
  EXPECT_NE(third, second);
  EXPECT_NE(third, c);
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), c);  // all three seen, back at the start
  // Previous goes the other way.
  SendMessage(g_client, WM_MDINEXT, 0, 1);
  EXPECT_NE(Active(), c);
  // Closing the active child (the system command) activates another and renumbers the rest.
  SendMessage(g_client, WM_MDIACTIVATE, a, 0);
  SendMessage(a, WM_SYSCOMMAND, SC_CLOSE, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(a));
  HWND now = Active();
  EXPECT_TRUE(now == b || now == c);
  EXPECT_EQ(GetDlgCtrlID(b), 500);
  EXPECT_EQ(GetDlgCtrlID(c), 501);
  SendMessage(g_client, WM_MDIDESTROY, b, 0);
  SendMessage(g_client, WM_MDIDESTROY, c, 0);
  EXPECT_EQ(Active(), 0);
}

TEST_F(MdiTest, SystemAcceleratorsAndFrameCommands) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  MSG m = {};
  m.message = WM_KEYDOWN;
  m.wParam = VK_F6;
  EXPECT_FALSE(TranslateMDISysAccel(g_client, &m));  // Ctrl is not down
  TstKeyDown(VK_CONTROL);
  TstPump();
  // GetKeyState is that of the last message taken from the queue: take one.
  MSG peek;
  PostMessage(frame, WM_NULL, 0, 0);
  while (PeekMessage(&peek, 0, 0, 0, PM_REMOVE)) DispatchMessage(&peek);
  EXPECT_TRUE(TranslateMDISysAccel(g_client, &m));
  EXPECT_EQ(Active(), a);
  m.wParam = VK_F4;
  EXPECT_TRUE(TranslateMDISysAccel(g_client, &m));
  TstPump();
  EXPECT_FALSE(IsWindow(a));
  m.wParam = 'A';
  EXPECT_FALSE(TranslateMDISysAccel(g_client, &m));
  TstKeyUp(VK_CONTROL);
  TstPump();
  // The Window menu's command ids activate children through the frame.
  HWND c = NewChild("C");
  EXPECT_EQ(Active(), c);
  SendMessage(frame, WM_COMMAND, (WPARAM)GetDlgCtrlID(b), 0);
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiTest, TileAndCascadeArrangeVisibleChildren) {
  HWND kids[3] = {NewChild("A"), NewChild("B"), NewChild("C")};
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT cl;
  GetClientRect(g_client, &cl);
  RECT r[3];
  for (int i = 0; i < 3; i++) {
    r[i] = TstWindowRect(kids[i]);
    RECT mc = TstClientRectOnScreen(g_client);
    RECT in;
    IntersectRect(&in, &r[i], &mc);
    EXPECT_TRUE(EqualRect(&in, &r[i])) << "tiled child inside the client";
  }
  for (int i = 0; i < 3; i++)
    for (int j = i + 1; j < 3; j++) {
      RECT in;
      EXPECT_FALSE(IntersectRect(&in, &r[i], &r[j])) << i << " overlaps " << j;
    }
  SendMessage(g_client, WM_MDICASCADE, 0, 0);
  RECT a = TstWindowRect(kids[0]), b = TstWindowRect(kids[1]), c = TstWindowRect(kids[2]);
  // Stepped diagonally, all the same size, the active one in front at the end.
  EXPECT_EQ(a.right - a.left, c.right - c.left);
  EXPECT_NE(a.left, b.left);
  EXPECT_EQ(b.left - a.left == c.left - b.left || a.left - b.left == b.left - c.left, true);
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), Active());
  // Iconic children line up along the bottom.
  ShowWindow(kids[0], SW_MINIMIZE);
  ShowWindow(kids[1], SW_MINIMIZE);
  SendMessage(g_client, WM_MDIICONARRANGE, 0, 0);
  RECT i0 = TstWindowRect(kids[0]), i1 = TstWindowRect(kids[1]);
  EXPECT_EQ(i0.top, i1.top);
  EXPECT_GT(i0.top, TstClientRectOnScreen(g_client).bottom - 80);
}

TEST_F(MdiTest, ClickOnInactiveChildActivatesIt) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  ASSERT_EQ(Active(), b);
  RECT ca = TstClientRectOnScreen(a);
  TstClick(ca.left + 10, ca.top + 10);
  EXPECT_EQ(Active(), a);
  RECT wb = TstWindowRect(b);
  TstClick((wb.left + wb.right) / 2, wb.top + 8);  // on its caption
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiTest, ScrollBarsShowOnlyWhileAChildReachesOutside) {
  // A client made with both scroll bars, as the IDE makes it.
  DestroyWindow(g_client);
  RECT rc;
  GetClientRect(frame, &rc);
  CLIENTCREATESTRUCT ccs = {0, 500};
  g_client = CreateWindow("MDIClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL |
                          WS_VSCROLL, 0, 0, rc.right, rc.bottom, frame, (HMENU)0x7FF0, 0, &ccs);
  ASSERT_TRUE(g_client);
  auto bars = [] { return (DWORD)GetWindowLong(g_client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0u) << "an empty client has no scroll bars";
  HWND a = NewChild("A");
  EXPECT_EQ(bars(), 0u) << "a child inside the client needs none";
  RECT area;
  GetClientRect(g_client, &area);
  MoveWindow(a, area.right - 50, 10, 200, 100, TRUE);
  TstPump();
  EXPECT_EQ(bars(), (DWORD)WS_HSCROLL) << "a child past the right side";
  int lo = 0, hi = 0;
  GetScrollRange(g_client, SB_HORZ, &lo, &hi);
  GetClientRect(g_client, &area);
  EXPECT_EQ(lo, 0);
  RECT wa = TstWindowRect(a);
  POINT org = {0, 0};
  ClientToScreen(g_client, &org);
  EXPECT_EQ(hi, wa.right - org.x - area.right);
  // Scrolling to the end brings the child's right side to the client's.
  SendMessage(g_client, WM_HSCROLL, SB_BOTTOM, 0);
  TstPump();
  wa = TstWindowRect(a);
  EXPECT_EQ(wa.right - org.x, area.right);
  EXPECT_EQ(bars(), 0u) << "all of it is in view";
  MoveWindow(a, -30, area.bottom - 20, 100, 100, TRUE);
  TstPump();
  EXPECT_EQ(bars(), (DWORD)(WS_HSCROLL | WS_VSCROLL)) << "past the left side and the bottom";
  GetScrollRange(g_client, SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, -30);
  EXPECT_EQ(hi, 0);
  SendMessage(g_client, WM_VSCROLL, SB_LINEDOWN, 0);
  TstPump();
  EXPECT_EQ(TstWindowRect(a).top - org.y, area.bottom - 20 - 8) << "one line up";
  // Maximised, the child fills the client: no bars; closed, none either.
  SendMessage(g_client, WM_MDIMAXIMIZE, a, 0);
  TstPump();
  EXPECT_EQ(bars(), 0u);
  SendMessage(g_client, WM_MDIRESTORE, a, 0);
  SendMessage(g_client, WM_MDIDESTROY, a, 0);
  TstPump();
  EXPECT_EQ(bars(), 0u);
}

class MdiMenuTest : public MdiTest {
 protected:
  HMENU bar = 0, window = 0;
  void SetUp() override {
    MdiTest::SetUp();
    bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&New");
    window = CreatePopupMenu();
    AppendMenu(window, MF_STRING, 200, "&Tile");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, window, "&Window");
    SetMenu(frame, bar);
    SendMessage(g_client, WM_MDISETMENU, TRUE, MAKELPARAM(0, window));
  }
  std::string ItemText(HMENU m, int pos) {
    char buf[64] = "";
    GetMenuString(m, pos, buf, sizeof buf, MF_BYPOSITION);
    return buf;
  }
};

TEST_F(MdiMenuTest, WindowMenuListsChildrenAndChecksTheActiveOne) {
  EXPECT_EQ(GetMenuItemCount(window), 1);  // no children: no list, no separator
  HWND a = NewChild("Alpha");
  HWND b = NewChild("Beta");
  ASSERT_EQ(GetMenuItemCount(window), 4);
  EXPECT_EQ(GetMenuState(window, 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
  EXPECT_EQ(ItemText(window, 2), "&1 Alpha");
  EXPECT_EQ(ItemText(window, 3), "&2 Beta");
  EXPECT_EQ(GetMenuItemID(window, 2), 500u);
  EXPECT_TRUE(GetMenuState(window, 501, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(window, 500, MF_BYCOMMAND) & MF_CHECKED);
  // The list follows activation, titles and closing.
  SendMessage(g_client, WM_MDIACTIVATE, a, 0);
  EXPECT_TRUE(GetMenuState(window, 500, MF_BYCOMMAND) & MF_CHECKED);
  SetWindowText(b, "Gamma");
  EXPECT_EQ(ItemText(window, 3), "&2 Gamma");
  SendMessage(g_client, WM_MDIDESTROY, a, 0);
  ASSERT_EQ(GetMenuItemCount(window), 3);
  EXPECT_EQ(ItemText(window, 2), "&1 Gamma");
  SendMessage(g_client, WM_MDIDESTROY, b, 0);
  EXPECT_EQ(GetMenuItemCount(window), 1);
}

TEST_F(MdiMenuTest, MaximisedChildPutsItsButtonsOnTheFrameBar) {
  HWND a = NewChild("A");
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  SendMessage(g_client, WM_MDIMAXIMIZE, a, 0);
  TstPump();
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  // Left: the child's system menu as a bitmap popup; right: the restore button.
  HMENU shown = GetSubMenu(bar, 0), sys = GetSystemMenu(a, FALSE);
  ASSERT_TRUE(shown);
  ASSERT_EQ(GetMenuItemCount(shown), GetMenuItemCount(sys));
  for (int i = 0; i < GetMenuItemCount(sys); i++)
    EXPECT_EQ(GetMenuItemID(shown, i), GetMenuItemID(sys, i));
  EXPECT_TRUE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_BITMAP);
  EXPECT_EQ(GetMenuItemID(bar, 3), (UINT)SC_RESTORE);
  EXPECT_EQ(ItemText(bar, 1), "&File");
  // The restore button is a command to the frame that reaches the child.
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  TstPump();
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(ItemText(bar, 0), "&File");
  // Maximised again, Close chosen on that menu closes the child, not the frame; the bar is
  // left as it was.
  SendMessage(g_client, WM_MDIMAXIMIZE, a, 0);
  SendMessage(frame, WM_COMMAND, SC_CLOSE, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(frame));
  EXPECT_EQ(GetMenuItemCount(bar), 2);
}

namespace {
// A frame that lays its client out on every size, as an application's frame does.
LRESULT SizingFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE && g_client) MoveWindow(g_client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
}
}  // namespace

TEST_F(MdiMenuTest, AMaximisedChildFollowsAFrameWhoseBarWrapsWithItsButtons) {
  // Ten popups: at some width the bar takes a second line only with the child's buttons on it.
  // Following the client's size must not take them off and put them back (which made the bar
  // and the client resize each other without end).
  SubclassWindow(frame, SizingFrameProc);
  for (int i = 0; i < 8; i++) {
    HMENU p = CreatePopupMenu();
    AppendMenu(p, MF_STRING, 300 + i, "&Item");
    AppendMenu(bar, MF_POPUP, p, ("&Popup" + std::to_string(i)).c_str());
  }
  DrawMenuBar(frame);
  HWND a = NewChild("A");
  SendMessage(g_client, WM_MDIMAXIMIZE, a, 0);
  TstPump();
  ASSERT_TRUE(IsZoomed(a));
  int heights = 0, last = -1;
  for (int width = 900; width >= 300; width -= 4) {
    SCOPED_TRACE(width);
    MoveWindow(frame, 0, 0, width, 480, TRUE);
    TstPump();
    RECT wr, cr;
    GetWindowRect(frame, &wr);
    GetClientRect(frame, &cr);
    int nonClient = (wr.bottom - wr.top) - cr.bottom;
    if (nonClient != last) heights++, last = nonClient;
    ASSERT_TRUE(IsZoomed(a));
    ASSERT_EQ(GetMenuItemCount(bar), 12);   // the child's two buttons stay on the bar
    // The child fills the client: its client area is the MDI client's.
    RECT client, child;
    GetClientRect(g_client, &client);
    GetClientRect(a, &child);
    EXPECT_EQ(child.right, client.right);
    EXPECT_EQ(child.bottom, client.bottom);
  }
  EXPECT_GE(heights, 2);   // the bar did wrap over the range
}
