// The IDE's outline views on the headless screen, driven as a user drives them: the opened
// sample in the main view, views rooted at a form, the selection inverted in the active view
// only, the key table, double clicks that expand and collapse, scrolling, the frame's layout,
// the tool bar, the show request, the menu state, the stored view layout (round trip through a
// binary file, and damaged records), the file dialog stack, titles and patterns.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textwrite.h"
#include "apps/fdxide/mai.h"
#include "editor/edc.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"
#include "tests/editor/items.h"
#include "tests/filetext.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

std::string Sample(const char* name) { return std::string(FDX_SOURCE_DIR) + "/samples/" + name; }

// The frame's commands, seen through a subclass.
WNDPROC g_frameProc;
std::vector<UINT> g_commands;
LRESULT RecordFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LOWORD((DWORD)lParam) == 0) g_commands.push_back(wParam);
  return CallWindowProc(g_frameProc, hwnd, msg, wParam, lParam);
}

// The frame's own title: a maximised view adds " - [caption]" behind it.
std::string Title() {
  std::string t = TstWindowText(OedFrameWindow());
  size_t at = t.rfind(" - [");
  if (at != std::string::npos && t.back() == ']') t.resize(at);
  return t;
}

// Keys through the program's own message routine, so that accelerators count.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) MaiProcessMessage(&msg);
}
void Key(int vk) {
  TstKeyDown(vk);
  Pump();
  TstKeyUp(vk);
  Pump();
}

class Ide : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = std::string(testing::TempDir()) + "editor_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + ".ini";
    remove(ini_.c_str());
    setenv("FORMIDEX_WININI", ini_.c_str(), 1);
    WriteProfileString("Formidex", "Showlogo", "0");
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    g_boxes.clear();
    prevBox_ = MsgSetBoxProc(RecordBox);
  }
  void TearDown() override {
    if (started_) MaiExitCleanup();
    MsgSetBoxProc(prevBox_);
    TstEnd();
    remove(ini_.c_str());
  }
  void Open(const std::string& cmdLine) {
    ASSERT_TRUE(MaiStartup(0, cmdLine.c_str(), SW_SHOWNORMAL)) << (g_boxes.empty() ? "" : g_boxes[0]);
    started_ = true;
    TstPump();
    main_ = OedMainView();
    ASSERT_NE(main_, 0);
  }
  HITEM App() { return OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE); }
  HITEM Find(HITEM parent, WORD type) { return OutlFindChild(parent, type, FALSE); }
  // The screen point of a view's row (from 1 at the top of its client area), in its text.
  POINT RowPoint(HWND view, int row, int x = 0) {
    const OedDisplay& d = OedDisplayState();
    return TstClientToScreen(view, x ? x : 12 * d.charWidth, (row - 1) * d.lineHeight + d.lineHeight / 2);
  }
  void ClickRow(HWND view, int row) {
    POINT p = RowPoint(view, row);
    TstClick(p.x, p.y);
  }
  HITEM ItemAtRow(HWND view, int row) {
    return OutlItemAtRow(GetScrollPos(view, SB_VERT) + row, nullptr);
  }
  std::string ini_;
  MsgBoxProc prevBox_ = nullptr;
  bool started_ = false;
  HWND main_ = 0;
};

TEST_F(Ide, TheSampleOpensInTheMainView) {
  Open(Sample("forms.apt"));
  EXPECT_EQ(TstWindowText(main_), "Main");
  EXPECT_EQ(OedViewRoot(main_), App());
  EXPECT_EQ(Title(), "Formidex - forms.apt");
  // The Application Description with its first level open.
  HITEM app = App();
  std::vector<WORD> types;
  for (int r = 1; r <= 5; r++) types.push_back(OutlItemType(ItemAtRow(main_, r)));
  EXPECT_EQ(types, (std::vector<WORD>{ITYP_Application, ITYP_DesignOptions, ITYP_Libraries,
                                      ITYP_Globals, ITYP_FormWindow}));
  EXPECT_GT(OutlGetVisibleRows(app), 0);
  EXPECT_TRUE(g_boxes.empty());
  // The text is on the screen: something other than the window colour on row 1.
  POINT p = RowPoint(main_, 1);
  int ink = 0;
  for (int x = p.x - 40; x < p.x + 200; x++)
    if (TstScreenPixel(x, p.y) != RGB(255, 255, 255)) ink++;
  EXPECT_GT(ink, 10);
}

TEST_F(Ide, AViewRootedAtAFormShowsOnlyItsSubtree) {
  Open(Sample("forms.apt"));
  HITEM form = Find(App(), ITYP_FormWindow);
  ASSERT_NE(form, 0u);
  char caption[64];
  OedViewRootText(form, OedNextViewNumber(form), caption, sizeof caption, FALSE);
  EXPECT_STREQ(caption, "frmCustomer");
  HWND view = OedCreateView(caption, form);
  ASSERT_NE(view, 0);
  TstPump();
  EXPECT_EQ(ItemAtRow(view, 1), form);
  EXPECT_NE(OedViewFlagsOfRoot(form) & OVF_IN_MDI, OVF_IN_MDI);
  // A second view of the same form is numbered 2.
  EXPECT_EQ(OedNextViewNumber(form), 2);
  // Keys that would leave the view land on the form itself.
  OedActivateView(view);
  TstPump();
  EdcSelectItem(form, TRUE, TRUE, TRUE, 0);
  TstKey(VK_HOME);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), form);
}

TEST_F(Ide, TheSelectionIsInvertedInTheActiveViewOnly) {
  Open(Sample("forms.apt"));
  HITEM form = Find(App(), ITYP_FormWindow);
  HWND second = OedCreateView("frmCustomer", form);
  ASSERT_NE(second, 0);
  SendMessage(OedMdiClient(), WM_MDIRESTORE, main_, 0);
  SendMessage(OedMdiClient(), WM_MDITILE, MDITILE_VERTICAL, 0);
  TstPump();
  // The form's row: 5 in the main view, 1 in its own.
  OedActivateView(main_);
  TstPump();
  // A press on the bullet selects (one on the text would edit the line).
  int bulletX = 0, textX = 0;
  OedRowXPositions(0, 1, FALSE, &bulletX, &textX);
  POINT bullet = RowPoint(main_, 5, bulletX + 2);
  TstClick(bullet.x, bullet.y);
  EXPECT_TRUE(OutlIsSelected(form));
  // The top pixel line of a row lies above its glyphs: window colour, or black when inverted.
  auto inverted = [&](HWND view, int row) {
    const OedDisplay& d = OedDisplayState();
    POINT p = TstClientToScreen(view, 8 * d.charWidth, (row - 1) * d.lineHeight);
    int dark = 0;
    for (int x = p.x; x < p.x + 60; x++)
      if (TstScreenPixel(x, p.y) == RGB(0, 0, 0)) dark++;
    return dark > 50;
  };
  EXPECT_TRUE(inverted(main_, 5));
  EXPECT_FALSE(inverted(second, 1));
  // Activating the other view moves the outline's selection with it: its remembered item.
  OedActivateView(second);
  TstPump();
  EXPECT_FALSE(OutlIsSelected(form));
}

TEST_F(Ide, TheKeyTable) {
  Open(Sample("forms.apt"));
  HITEM app = App();
  HITEM design = Find(app, ITYP_DesignOptions), libs = Find(app, ITYP_Libraries);
  HITEM globals = Find(app, ITYP_Globals), form = Find(app, ITYP_FormWindow);
  ClickRow(main_, 4);
  ASSERT_EQ(OutlNextSelected(OutlDocRoot()), globals);
  TstKey(VK_DOWN);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), form);
  TstKey(VK_UP);
  TstKey(VK_UP);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), libs);
  TstKey(VK_UP);
  TstKey(VK_UP);   // the first child has no previous sibling: the selection stays
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), design);
  TstKey(VK_LEFT);  // the previous display line is the parent's
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), app);
  // Three siblings selected: Down starts from the last of them, Shift+Down extends from the first.
  ClickRow(main_, 2);
  TstKeyDown(VK_SHIFT);
  TstKey(VK_DOWN);
  TstKey(VK_DOWN);
  TstKeyUp(VK_SHIFT);
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 3);
  EXPECT_EQ(OutlLastSelected(), globals);
  TstKey(VK_DOWN);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), form);
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 1);
  // End on a collapsed item opens it and lands on its last displayed child.
  ClickRow(main_, 4);
  ASSERT_EQ(OutlGetVisibleRows(globals), 0);
  TstKey(VK_END);
  EXPECT_GT(OutlGetVisibleRows(globals), 0);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), OutlGetLastDisplayedChild(globals));
  // Home goes to the parent.
  TstKey(VK_HOME);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), globals);
}

TEST_F(Ide, DoubleClicksExpandAndCollapse) {
  Open(Sample("forms.apt"));
  HITEM globals = Find(App(), ITYP_Globals);
  int lo = 0, before = 0;
  GetScrollRange(main_, SB_VERT, &lo, &before);
  POINT p = RowPoint(main_, 4);
  TstDoubleClick(p.x, p.y);
  int expanded = OutlGetVisibleRows(globals), after = 0;
  EXPECT_GT(expanded, 0);
  GetScrollRange(main_, SB_VERT, &lo, &after);
  EXPECT_EQ(after, before + expanded);
  EXPECT_EQ(OutlItemType(ItemAtRow(main_, 5)), ITYP_WindowDefs);
  TstDoubleClick(p.x, p.y);
  EXPECT_EQ(OutlGetVisibleRows(globals), 0);
  EXPECT_EQ(OutlItemType(ItemAtRow(main_, 5)), ITYP_FormWindow);
  // Expand All Levels through its key on the selected item.
  Key(VK_MULTIPLY);
  EXPECT_GT(OutlGetVisibleRows(globals), expanded);
}

TEST_F(Ide, PageDownAndTheHorizontalAcceleration) {
  Open(Sample("forms.apt"));
  HITEM globals = Find(App(), ITYP_Globals);
  EdcSelectItem(globals, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(2);
  TstPump();
  RECT rc;
  GetClientRect(main_, &rc);
  int page = rc.bottom / OedDisplayState().lineHeight;
  TstKey(VK_NEXT);
  EXPECT_EQ(GetScrollPos(main_, SB_VERT), page);
  TstKey(VK_PRIOR);
  EXPECT_EQ(GetScrollPos(main_, SB_VERT), 0);
  // Repeated arrow clicks scroll 1, 2, 3 columns; a click on the frame restarts at 1.
  for (int expect : {1, 3, 6}) {
    SendMessage(main_, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(main_, SB_HORZ), expect);
  }
  OedResetHScrollAcceleration();
  SendMessage(main_, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(main_, SB_HORZ), 7);
}

TEST_F(Ide, RowsInsertedAboveTheTopKeepTheTopItem) {
  Open(Sample("forms.apt"));
  HITEM globals = Find(App(), ITYP_Globals), form = Find(App(), ITYP_FormWindow);
  EdcSelectItem(form, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(2);
  EdcClearSelection();
  SendMessage(main_, WM_VSCROLL, SB_THUMBPOSITION, 4);   // the form's row at the top
  ASSERT_EQ(ItemAtRow(main_, 1), form);
  OedBeginRowUpdate();
  EdcSelectItem(globals, TRUE, TRUE, TRUE, 0);
  OutlUpdateSelectedRowCounts(1);
  OedSyncViewScrollBars(OutlGetVisibleRow(globals));
  OedEndRowUpdate(2);
  EXPECT_EQ(ItemAtRow(main_, 1), form);
  // Below the top the position stays: the form's last child closes.
  int pos = GetScrollPos(main_, SB_VERT);
  HITEM last = OutlGetLastDisplayedChild(form);
  ASSERT_NE(last, 0u);
  OedBeginRowUpdate();
  OutlUpdateRowCounts(OutlGetVisibleRows(last) ? 0 : 1, last);
  OedSyncViewScrollBars(OutlGetVisibleRow(last));
  OedEndRowUpdate(2);
  EXPECT_EQ(GetScrollPos(main_, SB_VERT), pos);
  EXPECT_EQ(ItemAtRow(main_, 1), form);
}

TEST_F(Ide, TheFrameLaysOutItsBars) {
  WriteProfileString("Formidex", "ShowStatusBar", "1");
  WriteProfileString("Formidex", "ShowToolBar", "0");
  Open(Sample("forms.apt"));
  HWND frame = OedFrameWindow();
  RECT client, mdi;
  GetClientRect(frame, &client);
  GetWindowRect(OedMdiClient(), &mdi);
  POINT tl = {mdi.left, mdi.top}, br = {mdi.right, mdi.bottom};
  ScreenToClient(frame, &tl);
  ScreenToClient(frame, &br);
  EXPECT_EQ(tl.y, -GetSystemMetrics(SM_CYBORDER));
  EXPECT_EQ(br.y, client.bottom - (GetSystemMetrics(SM_CYMENU) + 1) + GetSystemMetrics(SM_CYBORDER));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(frame, 2)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(frame, 3)));
  // Menu prompts go into the status bar and the default comes back.
  SendMessage(frame, WM_MENUSELECT, IDM_TILEHORZ, 0);
  EXPECT_EQ(TstWindowText(GetDlgItem(frame, 2)), "Arranges the outline views one above the other");
  SendMessage(frame, WM_SETCURSOR, frame, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(TstWindowText(GetDlgItem(frame, 2)), "For Help, press F1");
  // View > Tool Bar shows the bar and lays the frame out again.
  SendMessage(frame, WM_COMMAND, IDM_TOOLBAR, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(frame, 3)));
  GetWindowRect(OedMdiClient(), &mdi);
  tl = {mdi.left, mdi.top};
  ScreenToClient(frame, &tl);
  EXPECT_EQ(tl.y, 27 - GetSystemMetrics(SM_CYBORDER));
}

TEST_F(Ide, TheFrameRecordsItsShowState) {
  Open(Sample("forms.apt"));
  HITEM state = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlineState, 0});
  ASSERT_NE(state, 0u);
  auto stored = [&]() {
    WORD len = 0;
    const BYTE* v = AttrFind(state, ATAG_LIST, &len);
    return v && len == 2 ? (int)GetWord(v, 0) : -1;
  };
  ShowWindow(OedFrameWindow(), SW_MINIMIZE);
  EXPECT_EQ(stored(), 1);
  ShowWindow(OedFrameWindow(), SW_RESTORE);
  EXPECT_EQ(stored(), 2);
  ShowWindow(OedFrameWindow(), SW_MAXIMIZE);
  EXPECT_EQ(stored(), 0);
}

TEST_F(Ide, TheToolBar) {
  WriteProfileString("Formidex", "ShowToolBar", "1");
  WriteProfileString("Formidex", "ShowStatusBar", "1");
  Open(Sample("forms.apt"));
  HWND frame = OedFrameWindow();
  HWND bar = GetDlgItem(frame, 3);
  ASSERT_TRUE(IsWindowVisible(bar));
  g_frameProc = SubclassWindow(frame, RecordFrame);
  auto at = [&](int x) { return TstClientToScreen(bar, x + 12, 12); };
  // Open (x 30) runs; Cut (x 89), gray, does not; a press moved off the button runs nothing.
  POINT cut = at(89);
  TstClick(cut.x, cut.y);
  EXPECT_TRUE(g_commands.empty());
  // New Outline View (x 403) runs: code 2 sends the command to the frame.
  POINT newView = at(403);
  TstClick(newView.x, newView.y);
  EXPECT_EQ(g_commands, (std::vector<UINT>{IDM_NEWVIEW}));
  g_commands.clear();
  POINT open = at(30);
  TstMouseDown(open.x, open.y);
  TstPump();
  EXPECT_EQ(SendMessage(bar, WM_USER + 11, 0, 0), 515);
  EXPECT_EQ(TstWindowText(GetDlgItem(frame, 2)), "Opens an application");   // code 1: the prompt
  POINT away = at(340);
  TstMouseMove(away.x, away.y + 40);
  TstMouseUp(away.x, away.y + 40);
  TstPump();
  EXPECT_TRUE(g_commands.empty());   // code 3: released elsewhere
  EXPECT_EQ(TstWindowText(GetDlgItem(frame, 2)), "For Help, press F1");
  EXPECT_EQ(SendMessage(bar, WM_USER + 11, 0, 0), -1);
  // Buttons added out of x order are still hit left to right.
  OedToolBarButton b = {};
  b.command = 999;
  b.rect[0] = 560;
  b.rect[1] = 2;
  b.rect[2] = 585;
  b.rect[3] = 24;
  SendMessage(bar, WM_USER + 10, 0, (LPARAM)&b);
  POINT extra = at(560);
  TstMouseDown(extra.x, extra.y);
  TstPump();
  EXPECT_EQ(SendMessage(bar, WM_USER + 11, 0, 0), 999);
  TstMouseUp(extra.x, extra.y);
  TstPump();
  SubclassWindow(frame, g_frameProc);
}

TEST_F(Ide, OneShowRequestIsQueuedAndTheLastWins) {
  Open(Sample("forms.apt"));
  HITEM libs = Find(App(), ITYP_Libraries), form = Find(App(), ITYP_FormWindow);
  OedRequestShowItem(libs, -1);
  OedRequestShowItem(form, -1);
  MSG msg;
  int queued = 0;
  while (PeekMessage(&msg, OedFrameWindow(), kOedShowItemMessage, kOedShowItemMessage, PM_REMOVE)) {
    queued++;
    DispatchMessage(&msg);
  }
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), form);
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 1);
}

TEST_F(Ide, TheMenuState) {
  Open(Sample("forms.apt"));
  HWND frame = OedFrameWindow();
  HMENU menu = GetMenu(frame);
  SendMessage(frame, WM_INITMENU, (WPARAM)menu, 0);
  auto gray = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  EXPECT_TRUE(gray(IDM_CLOSEALL));   // only the main view
  EXPECT_FALSE(gray(IDM_OPEN));
  EXPECT_FALSE(gray(IDM_ABOUT));
  EXPECT_TRUE(gray(IDM_CUT));        // not part of the program yet
  EXPECT_FALSE(gray(IDM_SAVE));      // Save and Save As are part of it
  EXPECT_FALSE(gray(IDM_COMPILE));   // and so is Compile
  HWND formView = OedCreateView("frmCustomer", Find(App(), ITYP_FormWindow));
  SendMessage(frame, WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_FALSE(gray(IDM_CLOSEALL));
  // The Window menu's list (ids from 950) activates a view through the frame's default handling.
  SendMessage(frame, WM_COMMAND, IDM_FIRSTMDICHILD, 0);
  EXPECT_EQ(OedActiveView(), main_);
  SendMessage(frame, WM_COMMAND, IDM_FIRSTMDICHILD + 1, 0);
  EXPECT_EQ(OedActiveView(), formView);
  // Auto tiling: the check follows the mode, Close All keeps only the main view.
  SendMessage(frame, WM_COMMAND, IDM_AUTOTILEVERT, 0);
  SendMessage(frame, WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_TRUE(GetMenuState(menu, IDM_AUTOTILEVERT, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, IDM_NOAUTOTILE, MF_BYCOMMAND) & MF_CHECKED);
  SendMessage(frame, WM_COMMAND, IDM_CLOSEALL, 0);
  TstPump();
  EXPECT_EQ(OedCountViews(), 1);
  EXPECT_EQ(OedMainView(), main_);
  // The main view cannot be closed: Close is gray in its system menu and refused.
  HMENU sys = GetSystemMenu(main_, FALSE);
  ASSERT_NE(sys, 0);
  SendMessage(main_, WM_INITMENUPOPUP, (WPARAM)sys, MAKELONG(0, 1));
  EXPECT_TRUE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  SendMessage(main_, WM_CLOSE, 0, 0);
  SendMessage(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(main_));
}

// The Arrange menu ends in the Align, Even Spacing and Equal Sizing popups of bitmap entries,
// each entry but the last of a popup followed by a separator; with no designer to arrange
// anything yet they are grayed as a whole.
TEST_F(Ide, TheArrangePopups) {
  Open(Sample("forms.apt"));
  HWND frame = OedFrameWindow();
  HMENU menu = GetMenu(frame);
  HMENU arrange = GetSubMenu(menu, OedMenuPos(menu, 4));
  ASSERT_NE(arrange, 0);
  int n = GetMenuItemCount(arrange);
  ASSERT_GE(n, 4);
  EXPECT_TRUE(GetMenuState(arrange, n - 4, MF_BYPOSITION) & MF_SEPARATOR);
  struct Popup {
    const char* title;
    std::vector<UINT> entries;   // 0: a separator
  } const kPopups[] = {
      {"A&lign", {910, 0, 911, 0, 912, 0, 913, 0, 914, 0, 915}},
      {"&Even Spacing", {916, 0, 917}},
      {"Eq&ual Sizing", {919, 0, 920, 0, 921}},
  };
  SendMessage(frame, WM_INITMENU, (WPARAM)menu, 0);
  for (int p = 0; p < 3; p++) {
    int pos = n - 3 + p;
    char title[64] = {};
    GetMenuString(arrange, pos, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, kPopups[p].title);
    EXPECT_TRUE(GetMenuState(arrange, pos, MF_BYPOSITION) & MF_GRAYED) << title;
    HMENU popup = GetSubMenu(arrange, pos);
    ASSERT_NE(popup, 0);
    const std::vector<UINT>& want = kPopups[p].entries;
    ASSERT_EQ(GetMenuItemCount(popup), (int)want.size()) << title;
    for (int i = 0; i < (int)want.size(); i++) {
      UINT state = GetMenuState(popup, i, MF_BYPOSITION);
      if (!want[i]) {
        EXPECT_TRUE(state & MF_SEPARATOR) << title << " " << i;
        continue;
      }
      EXPECT_TRUE(state & MF_BITMAP) << want[i];
      EXPECT_EQ(GetMenuItemID(popup, i), want[i]);
    }
  }
}

TEST_F(Ide, TheAboutBox) {
  Open(Sample("forms.apt"));
  struct Seen {
    std::string version;
  } seen;
  TstSetModalScript(
      [](void* ctx) -> BOOL {
        HWND box = GetActiveWindow();
        if (!box || box == OedFrameWindow()) return FALSE;
        ((Seen*)ctx)->version = TstWindowText(GetDlgItem(box, 103));
        PostMessage(box, WM_COMMAND, IDOK, 0);
        return TRUE;
      },
      &seen);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_ABOUT, 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(seen.version, "Version 4.0.0");
}

TEST_F(Ide, FontsAndColoursFollowIncludeAndBreakpoint) {
  Open(Sample("forms.apt"));
  HITEM libs = Find(App(), ITYP_Libraries);
  OedDisplay& d = OedDisplayState();
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  struct Case {
    const char* name;
    BOOL included, breakpoint;
    COLORREF breakColour;
    COLORREF colour;
    HFONT font;
  };
  const Case kCases[] = {
      {"plain", FALSE, FALSE, 0x0000FF, text, d.font},
      {"included", TRUE, FALSE, 0x0000FF, d.includedColour, d.includedFont},
      {"breakpoint", FALSE, TRUE, 0x0000FF, 0x0000FF, d.breakFont},
      {"both", TRUE, TRUE, 0x0000FF, 0x0000FF, d.bothFont},
      {"both, BreakColor is the text colour", TRUE, TRUE, text, d.includedColour, d.bothFont},
  };
  COLORREF keep = d.breakColour;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    d.breakColour = c.breakColour;
    OutlSetIncluded(libs, c.included);
    OutlSetBreakpoint(libs, c.breakpoint);
    EXPECT_EQ(OedItemTextColor(libs), c.colour);
    EXPECT_EQ(OedItemFont(libs), c.font);
  }
  d.breakColour = keep;
  OutlSetIncluded(libs, FALSE);
  OutlSetBreakpoint(libs, FALSE);
}

TEST_F(Ide, SettingsChangesRebuildTheFonts) {
  WriteProfileString("Formidex", "OutlineFont", "Courier,12");
  Open(Sample("forms.apt"));
  int before = OedDisplayState().charWidth, line = OedDisplayState().lineHeight;
  WriteProfileString("Formidex", "OutlineFont", "Courier,20");
  SendMessage(OedFrameWindow(), WM_WININICHANGE, 0, (LPARAM)"Formidex");
  EXPECT_GT(OedDisplayState().lineHeight, line);
  EXPECT_GT(OedDisplayState().charWidth, before);
  TstPump();
  EXPECT_EQ(ItemAtRow(main_, 1), App());
}

TEST_F(Ide, AThreeLineValueTakesThreeRows) {
  Open(Sample("forms.apt"));
  HITEM app = App();
  ASSERT_TRUE(AttrSetValueText(app, ITYP_OWN_VALUE, "first\r\nsecond\r\nthird", 3, TRUE));
  OedInvalidateAllViews();
  TstPump();
  EXPECT_EQ(OutlGetOwnRows(app), 3);
  EXPECT_EQ(ItemAtRow(main_, 3), app);
  EXPECT_EQ(OutlItemType(ItemAtRow(main_, 4)), ITYP_DesignOptions);
  // The value's rectangle covers the three rows, to column 256.
  RECT label, value;
  ASSERT_TRUE(OedItemRects(main_, app, &label, &value, FALSE));
  EXPECT_EQ(value.bottom - value.top, 3 * OedDisplayState().lineHeight);
  EXPECT_EQ(value.right, 256 * OedDisplayState().charWidth);
}

TEST_F(Ide, ClicksUnderAnotherParentMoveTheSelection) {
  Open(Sample("forms.apt"));
  HITEM app = App(), globals = Find(app, ITYP_Globals);
  EdcSelectItem(globals, TRUE, TRUE, TRUE, 0);
  OedExpandCollapse(1);
  TstPump();
  // Rows 2 and 3 are siblings under the application; row 5 is under Global Declarations.
  ClickRow(main_, 2);
  TstKeyDown(VK_SHIFT);
  ClickRow(main_, 3);
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 2);
  ClickRow(main_, 5);   // with Shift: the store refuses it, the old selection stays
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 2);
  EXPECT_EQ(OutlSelectionParent(), app);
  TstRunClock(1000);    // no double click
  ClickRow(main_, 5);   // a plain click moves the selection there
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 1);
  EXPECT_EQ(OutlSelectionParent(), globals);
  // A drag from row 5 down to row 7 selects the three siblings (later than a double click).
  TstRunClock(1000);
  POINT a = RowPoint(main_, 5), b = RowPoint(main_, 7);
  TstDrag(a.x, a.y, b.x, b.y);
  EXPECT_EQ(OutlCountSelected(OutlDocRoot()), 3);
}

TEST_F(Ide, RemovingARootClosesItsView) {
  Open(Sample("forms.apt"));
  HITEM form = Find(App(), ITYP_FormWindow);
  HWND view = OedCreateView("frmCustomer", form);
  ASSERT_NE(view, 0);
  OedNotifyViewsOfItem(form, 1);
  TstPump();
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(OedCountViews(), 1);
}

TEST_F(Ide, ViewNumbersAndRootsFromCaptions) {
  Open(Sample("mdi.apt"));
  HITEM app = App();
  // Every candidate root's caption leads back to it.
  HWND dlgList = CreateWindow("listbox", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 10, 10, OedFrameWindow(), 0, 0, nullptr);
  OedFillRootList(dlgList, FALSE);
  int n = (int)SendMessage(dlgList, LB_GETCOUNT, 0, 0);
  EXPECT_GT(n, 5);
  for (int i = 0; i < n; i++) {
    HITEM root = (HITEM)SendMessage(dlgList, LB_GETITEMDATA, (WPARAM)i, 0);
    char caption[160];
    OedViewRootText(root, -1, caption, sizeof caption, FALSE);
    SCOPED_TRACE(caption);
    EXPECT_EQ(OedFindViewRoot(caption, OutlItemType(root), OedViewFlagsOfRoot(root), -1), root);
  }
  DestroyWindow(dlgList);
  // Numbers: the first view has none, then 2; after closing the second a new one gets 2 again;
  // with 2 and 5 open the next is 6.
  HITEM mdi = Find(app, ITYP_MDIWindow);
  ASSERT_NE(mdi, 0u);
  EXPECT_EQ(OedNextViewNumber(mdi), -1);
  HWND first = OedCreateView("x", mdi);
  ASSERT_NE(first, 0);
  EXPECT_EQ(OedNextViewNumber(mdi), 2);
  HWND second = OedCreateView("x-2", mdi);
  OedViewRecord(second)->number = 2;
  SendMessage(OedMdiClient(), WM_MDIDESTROY, second, 0);
  EXPECT_EQ(OedNextViewNumber(mdi), 2);
  HWND two = OedCreateView("x-2", mdi), five = OedCreateView("x-5", mdi);
  OedViewRecord(two)->number = 2;
  OedViewRecord(five)->number = 5;
  EXPECT_EQ(OedNextViewNumber(mdi), 6);
}

// New Outline View: typing selects the first entry that begins with the text; OK makes the view;
// a further view of the same item goes through the prompt and is numbered.
struct NewViewScript {
  const char* search;
  UINT promptAnswer;
  std::vector<std::string> entries;
  std::string description;
};
BOOL AnswerNewView(void* ctx) {
  NewViewScript* s = (NewViewScript*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || dlg == OedFrameWindow()) return FALSE;
  if (GetDlgItem(dlg, 5302)) {   // the prompt
    PostMessage(dlg, WM_COMMAND, s->promptAnswer, 0);
    return TRUE;
  }
  HWND list = GetDlgItem(dlg, 5203);
  if (!list) return FALSE;
  s->entries.clear();
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[200] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    s->entries.push_back(text);
  }
  SetDlgItemText(dlg, 5205, s->search);
  s->description = TstWindowText(GetDlgItem(dlg, 5206));
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

TEST_F(Ide, NewOutlineViewRootsAViewAtTheChosenItem) {
  Open(Sample("forms.apt"));
  HITEM form = Find(App(), ITYP_FormWindow);
  NewViewScript script = {"form w", 1, {}, ""};
  TstSetModalScript(AnswerNewView, &script);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEWVIEW, 0);
  TstPump();
  EXPECT_NE(std::find(script.entries.begin(), script.entries.end(), "Application"), script.entries.end());
  EXPECT_NE(std::find(script.entries.begin(), script.entries.end(), "Form Window: frmCustomer"),
            script.entries.end());
  HWND view = 0;
  ASSERT_TRUE(OedRootHasView(form, &view));
  EXPECT_EQ(TstWindowText(view), "frmCustomer");
  // Again: the prompt's New View makes "frmCustomer-2"; Cancel in it makes nothing.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEWVIEW, 0);
  TstPump();
  EXPECT_EQ(OedCountViews(), 3);
  HWND active = OedActiveView();
  EXPECT_EQ(TstWindowText(active), "frmCustomer-2");
  EXPECT_EQ(OedNextViewNumber(form), 3);
  script.promptAnswer = IDCANCEL;
  script.search = "Form Window";
  TstSetModalScript([](void* ctx) -> BOOL {
    NewViewScript* s = (NewViewScript*)ctx;
    HWND dlg = GetActiveWindow();
    if (dlg && GetDlgItem(dlg, 5302)) {
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      s->promptAnswer = 0;   // the prompt came; New View then stays open and is cancelled
      return TRUE;
    }
    if (dlg && GetDlgItem(dlg, 5203)) {
      if (s->promptAnswer) {
        SetDlgItemText(dlg, 5205, s->search);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
      } else {
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      }
      return TRUE;
    }
    return FALSE;
  }, &script);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEWVIEW, 0);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
  EXPECT_EQ(OedCountViews(), 3);
}

TEST_F(Ide, ALayoutComesBackFromABinaryFile) {
  Open(Sample("forms.apt"));
  HITEM form = Find(App(), ITYP_FormWindow);
  HWND view = OedCreateView("frmCustomer", form);
  ASSERT_NE(view, 0);
  SendMessage(OedMdiClient(), WM_MDIRESTORE, main_, 0);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_AUTOTILEHORZ, 0);
  OedActivateView(view);
  SendMessage(OedMdiClient(), WM_MDITILE, MDITILE_HORIZONTAL, 0);
  TstPump();
  RECT before;
  GetWindowRect(view, &before);
  OedSaveViewLayout(FALSE);
  std::string path = std::string(testing::TempDir()) + "editor_layout_" + std::to_string(getpid()) + ".app";
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  OedSetAutoTileMode(OED_AUTOTILE_NONE);
  ASSERT_EQ(OedFileOpen(path.c_str(), 0, 0), 1);
  TstPump();
  ASSERT_EQ(OedCountViews(), 2);
  HWND active = OedActiveView();
  ASSERT_NE(active, 0);
  EXPECT_NE(active, OedMainView());
  EXPECT_EQ(TstWindowText(active), "frmCustomer");
  EXPECT_EQ(OutlItemType(OedViewRoot(active)), ITYP_FormWindow);
  EXPECT_EQ(OedAutoTileMode(), OED_AUTOTILE_HORZ);
  RECT after;
  GetWindowRect(active, &after);
  EXPECT_NEAR(after.top, before.top, 2);
  EXPECT_NEAR(after.bottom, before.bottom, 2);
  EXPECT_EQ(TstWindowText(OedMainView()), "Main");
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  remove(path.c_str());
}

// A layout record read from a file is checked entry by entry; the walk stops at the first bad one.
TEST(ViewLayout, DamagedEntriesAreNotTrusted) {
  auto entry = [](std::vector<BYTE>& b, const char* caption, int size = -1, bool nul = true) {
    size_t at = b.size();
    size_t len = strlen(caption);
    b.resize(at + veCaption + len + (nul ? 1 : 0), 0);
    memcpy(b.data() + at + veCaption, caption, len);
    SetWord(b.data() + at, veSize, (WORD)(size >= 0 ? size : (int)(veFixed + len)));
  };
  auto layout = [](int count) {
    std::vector<BYTE> b(vlFirstEntry, 0);
    SetWord(b.data(), vlSignature, kOedLayoutSignature);
    SetWord(b.data(), vlCount, (WORD)count);
    return b;
  };
  struct Case {
    const char* name;
    int badSize;      // -1: the true size
    bool nul;
    size_t expected;  // entries trusted
  };
  const Case kCases[] = {
      {"two good entries", -1, true, 2},
      {"an entry shorter than 23 bytes", 22, true, 1},
      {"an entry reaching past the block", 500, true, 1},
      {"a caption without its NUL", -1, false, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = layout(3);
    entry(b, "Main");
    if (!c.nul) {
      size_t at = b.size();
      b.resize(at + veCaption + 4, 'x');
      SetWord(b.data() + at, veSize, (WORD)(veCaption + 4));
    } else {
      entry(b, "frmCustomer", c.badSize);
    }
    if (c.expected == 2) entry(b, "extra", 0);   // a third, zero-sized entry stops the walk
    EXPECT_EQ(OedLayoutEntries(b.data(), (DWORD)b.size()).size(), c.expected);
  }
}

TEST_F(Ide, ADamagedLayoutGivesTheDefaultMainView) {
  Open(Sample("forms.apt"));
  HITEM item = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlinePosition, 0});
  ASSERT_NE(item, 0u);
  std::vector<BYTE> b(vlFirstEntry + 10, 0);
  SetWord(b.data(), vlSignature, kOedLayoutSignature);
  SetWord(b.data(), vlCount, 1);
  SetWord(b.data() + vlFirstEntry, veSize, 5000);
  WORD size = (WORD)b.size();
  ASSERT_TRUE(AttrSet(item, ATAG_VIEWINFO, b.data(), size));
  ASSERT_TRUE(AttrSet(item, ATAG_VIEWSIZE, &size, 2));
  OedCloseOtherViews(0);
  ASSERT_EQ(OedMainView(), 0);
  OedRestoreViews();
  ASSERT_NE(OedMainView(), 0);
  EXPECT_EQ(OedCountViews(), 1);
  EXPECT_EQ(OedViewRoot(OedMainView()), App());
  // A record of another signature is ignored the same way.
  SetWord(b.data(), vlSignature, 101);
  ASSERT_TRUE(AttrSet(item, ATAG_VIEWINFO, b.data(), size));
  OedCloseOtherViews(0);
  OedRestoreViews();
  EXPECT_EQ(OedCountViews(), 1);
}

TEST_F(Ide, ATextOutlineOpensUnmodifiedAndUncompiled) {
  Open(Sample("forms.apt"));
  BYTE* r = DocCurRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(GetWord(r, drOutlineFlags) & (DOCF_MODIFIED | DOCF_COMPILED | DOCF_CURRENT));
}

// File > Open through the dialog: its title, the four file types, and the chosen file loaded.
struct OpenScript {
  std::string path, title;
  int types = 0;
  bool readOnlyHidden = false;
};
BOOL AnswerOpen(void* ctx) {
  OpenScript* s = (OpenScript*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, edt1)) return FALSE;
  s->title = TstWindowText(dlg);
  s->types = (int)SendDlgItemMessage(dlg, cmb1, CB_GETCOUNT, 0, 0);
  s->readOnlyHidden = !IsWindowVisible(GetDlgItem(dlg, chx1));
  SetDlgItemText(dlg, edt1, s->path.c_str());
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

TEST_F(Ide, FileOpenThroughTheDialog) {
  Open("");
  OpenScript script;
  script.path = Sample("mdi.apt");
  TstSetModalScript(AnswerOpen, &script);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_OPEN, 0);
  TstSetModalScript(nullptr, nullptr);
  TstPump();
  EXPECT_EQ(script.title, "Formidex - Open");
  EXPECT_EQ(script.types, 4);
  EXPECT_TRUE(script.readOnlyHidden);
  EXPECT_EQ(Title(), "Formidex - mdi.apt");
  EXPECT_NE(Find(App(), ITYP_MDIWindow), 0u);
  EXPECT_EQ(OedCountViews(), 1);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(Ide, OpenByNameTriesTheApplicationExtension) {
  std::string base = std::string(testing::TempDir()) + "editor_noext_" + std::to_string(getpid());
  Open(Sample("forms.apt"));
  ASSERT_TRUE(AppFileSaveFile((base + ".app").c_str(), FALSE));
  EXPECT_EQ(OedFileOpen(base.c_str(), 0, 0), 1);
  EXPECT_EQ(Title(), "Formidex - " + base.substr(base.rfind('/') + 1) + ".app");
  EXPECT_EQ(OutlItemType(ItemAtRow(OedMainView(), 5)), ITYP_FormWindow);
  remove((base + ".app").c_str());
}

TEST_F(Ide, WithoutATemplateNewGivesAnEmptyApplication) {
  WriteProfileString("Formidex", "NewApp", "no_such_template.app");
  Open(Sample("forms.apt"));
  PrfLoad(nullptr);
  g_boxes.clear();
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_NEW, 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("no_such_template.app"), std::string::npos);
  HITEM app = App();
  ASSERT_NE(app, 0u);
  EXPECT_EQ(OutlGetFirstChildRaw(app), 0u);
  EXPECT_EQ(Title(), "Formidex - (untitled)");
  EXPECT_EQ(OedViewRoot(OedMainView()), app);
}

TEST_F(Ide, ANewApplicationComesFromTheTemplate) {
  Open("");
  HITEM app = App();
  ASSERT_NE(app, 0u);
  EXPECT_NE(Find(app, ITYP_Globals), 0u);
  EXPECT_EQ(Title(), "Formidex - (untitled)");
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(Ide, AThirdNestedFileDialogIsRefused) {
  Open(Sample("forms.apt"));
  struct Nest {
    int depthSeen = 0;
    BOOL third = TRUE;
    bool done = false;
  } nest;
  static Nest* s_nest;
  s_nest = &nest;
  TstSetModalScript(
      [](void*) -> BOOL {
        if (s_nest->done) return FALSE;
        s_nest->done = true;
        // Inside the first dialog: a second one opens; inside that, a third is refused.
        TstSetModalScript(
            [](void*) -> BOOL {
              TstSetModalScript(nullptr, nullptr);
              s_nest->depthSeen = DlgFileDialogDepth();
              char n[256] = "", p[256] = "";
              LPCSTR f[2] = {"All (*.*)", "*.*"};
              int idx = 1;
              s_nest->third = DlgGetOpenFileName(n, p, 0, "third", f, 2, &idx, 0, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, 0);
              return FALSE;
            },
            nullptr);
        char n[256] = "", p[256] = "";
        LPCSTR f[2] = {"All (*.*)", "*.*"};
        int idx = 1;
        DlgGetOpenFileName(n, p, 0, "second", f, 2, &idx, 0, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0);
        return FALSE;
      },
      nullptr);
  char n[256] = "", p[256] = "";
  LPCSTR f[2] = {"All (*.*)", "*.*"};
  int idx = 1;
  DlgGetOpenFileName(n, p, 0, "first", f, 2, &idx, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(nest.depthSeen, 2);
  EXPECT_FALSE(nest.third);
  EXPECT_EQ(DlgFileDialogDepth(), 0);
}

TEST_F(Ide, TitlesAndPatterns) {
  Open(Sample("forms.apt"));
  struct Case {
    const char* name;
    BOOL library;
    const char* db;
    const char* file;
    const char* title;
  };
  const Case kCases[] = {
      {"plain", FALSE, "", "c:\\apps\\order.app", "Formidex - c:\\apps\\order.app"},
      {"untitled", FALSE, "", "", "Formidex - (untitled)"},
      {"library editor", TRUE, "", "lib.apl", "Formidex [Library Editor] - lib.apl"},
      {"database library, password hidden", FALSE, "LIBS/orders/shop/sysadm/secret", "",
       "DB Include: Formidex - LIBS/orders/shop/sysadm/*"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EdcSetLibraryEditor(c.library);
    EdcSetDatabaseSource(c.db);
    EdcSetFileName(c.file);
    EdcSetTitle();
    EXPECT_EQ(Title(), c.title);
  }
  // A long name with the library mark is cut to the title's 149 characters.
  EdcSetLibraryEditor(TRUE);
  EdcSetDatabaseSource("");
  EdcSetFileName(std::string(143, 'n').c_str());
  EdcSetTitle();
  EXPECT_EQ(Title().size(), 149u);
  EdcSetLibraryEditor(FALSE);
  // The Preferences dialog's field lengths by key.
  EXPECT_EQ(EdcPrefFieldLength(IDS_KEY_NEWAPP), 128);
  EXPECT_EQ(EdcPrefFieldLength(IDS_KEY_INCPATH), 300);
  EXPECT_EQ(EdcPrefFieldLength(IDS_KEY_APTEXT), 6);
  EXPECT_EQ(EdcPrefFieldLength(IDS_KEY_GRID), 0);
  // Extension patterns: a setting with a dot is used as it is.
  WriteProfileString("Formidex", "AppExtension", "app");
  WriteProfileString("Formidex", "AptExtension", "*.txt");
  PrfLoad(nullptr);
  char a[32] = "", t[32] = "";
  EdcGetExtension(0, a);
  EdcGetExtension(5, t);
  EXPECT_STREQ(a, "*.app");
  EXPECT_STREQ(t, "*.txt");
}

}  // namespace

// ---- in-place editing -------------------------------------------------------------------------

namespace {

std::vector<UINT> g_asked;
int g_answer = IDOK;
int AnswerBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return g_answer;
}
// Replaces the whole text of the open edit by text.
void Retype(const char* text) {
  HWND edit = OedEditControl();
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  TstType(text);
}

}  // namespace

TEST_F(Ide, TabEditsAStatementAndEnterCommitsIt) {
  Open(Sample("forms.apt"));
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  TstPump();
  Key(VK_TAB);
  HWND edit = OedEditControl();
  ASSERT_NE(edit, 0);
  EXPECT_EQ(OedEditedItem(), set);
  // The keyword is edited with the value.
  EXPECT_EQ(TstWindowText(edit), "Set sGreeting = 'Welcome'");
  Retype("Set sGreeting = 'Hello'");
  Key(VK_RETURN);
  EXPECT_EQ(OedEditControl(), 0);
  EXPECT_EQ(OedEditedItem(), 0);
  EXPECT_EQ(Value(set), "sGreeting = 'Hello'");
  EXPECT_TRUE(g_boxes.empty());
  // Esc commits as well; an unmodified edit leaves the item alone.
  Key(VK_TAB);
  ASSERT_NE(OedEditControl(), 0);
  Key(VK_ESCAPE);
  EXPECT_EQ(OedEditControl(), 0);
  EXPECT_EQ(Value(set), "sGreeting = 'Hello'");
}

TEST_F(Ide, AClickOnTheTextPutsTheCaretUnderThePointer) {
  Open(Sample("forms.apt"));
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  TstPump();
  RECT label, value;
  ASSERT_TRUE(OedItemRects(main_, set, &label, &value, FALSE));
  const OedDisplay& d = OedDisplayState();
  // A press a few characters into the line: the caret lands under the pointer.
  int x = value.left + 5 * d.charWidth + 1;
  POINT p = TstClientToScreen(main_, x, value.top + d.lineHeight / 2);
  TstClick(p.x, p.y);
  HWND edit = OedEditControl();
  ASSERT_NE(edit, 0);
  DWORD sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(sel), HIWORD(sel));
  EXPECT_GE(LOWORD(sel), 5);
  EXPECT_LE(LOWORD(sel), 7);
  TstType("X");
  Key(VK_RETURN);
  std::string expected = "sGreeting = 'Welcome'";
  expected.insert(LOWORD(sel) - 4, "X");
  EXPECT_EQ(Value(set), expected);
}

TEST_F(Ide, TypedTextsGiveOutcomeAndType) {
  Open(Sample("forms.apt"));
  MsgSetBoxProc(AnswerBox);
  struct Case {
    const char* text;
    int answer;              // to the box, if one comes
    int outcome;
    WORD type;
    const char* value;
    UINT box;                // 0 when none
  } cases[] = {
      {"Set sGreeting = 'Hi'", IDOK, OED_PARSE_OK, ITYP_SetStmt, "sGreeting = 'Hi'", 0},
      {"Call SalQuit()", IDOK, OED_PARSE_OK, ITYP_FunctionCall, "SalQuit()", 0},
      {"Frobnicate 3", IDYES, OED_PARSE_OK, ITYP_Remark, "Frobnicate 3", 2014},
      {"Frobnicate 3", IDNO, OED_PARSE_DROP, ITYP_SetStmt, "sGreeting = 'Welcome'", 2014},
      {"Frobnicate 3", IDCANCEL, OED_PARSE_KEEP, ITYP_SetStmt, "sGreeting = 'Welcome'", 2014},
  };
  char expected[256];
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " answered " + std::to_string(c.answer));
    if (OutlItemType(set) != ITYP_SetStmt) OutlSetItemType(set, ITYP_SetStmt);
    AttrSetValueText(set, ITYP_OWN_VALUE, "sGreeting = 'Welcome'", 1, TRUE);
    OedSelectAndShow(set, TRUE, 0, FALSE);
    ASSERT_TRUE(OedEditItemAll(main_, set));
    g_boxes.clear();
    g_answer = c.answer;
    HITEM item = set;
    WORD type = OutlItemType(set);
    std::string text = c.text;
    BOOL typeChanged = FALSE, classChanged = FALSE;
    EXPECT_EQ(OedParseItemText(&item, &type, text.data(), 1, &typeChanged, &classChanged, TRUE, TRUE),
              c.outcome);
    EXPECT_EQ(OutlItemType(item), c.type);
    EXPECT_EQ(Value(item), c.value);
    if (c.box) {
      ASSERT_EQ(g_boxes.size(), 1u);
      LoadString(KrnProgramInstance(), c.box, expected, sizeof expected);
      EXPECT_EQ(g_boxes[0], expected);
    } else {
      EXPECT_TRUE(g_boxes.empty());
    }
    SendMessage(OedEditControl(), EM_SETMODIFY, FALSE, 0);
    EXPECT_TRUE(EdcCommitPendingEdit(FALSE));
    if (OutlItemType(item) != ITYP_SetStmt) OutlSetItemType(item, ITYP_SetStmt);
  }
}

TEST_F(Ide, AStatementKeywordChangedKeepsTheChildren) {
  Open(Sample("forms.apt"));
  HITEM ifItem = FindByValue(ITYP_IfStmt, "dfName = ''");
  ASSERT_NE(ifItem, 0);
  HITEM child = OutlGetFirstChildRaw(ifItem);
  ASSERT_NE(child, 0);
  ASSERT_TRUE(OedSetItemText(ifItem, ITYP_OWN_VALUE, "While dfName = ''", 1) == FALSE);
  // Non-interactively a type change is not accepted; interactively it is.
  OedSelectAndShow(ifItem, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditItemAll(main_, ifItem));
  Retype("While dfName = ''");
  Key(VK_RETURN);
  EXPECT_EQ(OutlItemType(ifItem), ITYP_WhileStmt);
  EXPECT_EQ(Value(ifItem), "dfName = ''");
  EXPECT_EQ(OutlGetFirstChildRaw(ifItem), child);
}

TEST_F(Ide, BlanknessReadsTheWholeText) {
  Open(Sample("forms.apt"));
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  ASSERT_TRUE(OedEditItemAll(main_, set));
  SetWindowText(OedEditControl(), " \r\n  ");
  EXPECT_TRUE(OedEditTextIsBlank());
  SetWindowText(OedEditControl(), (std::string(100, ' ') + "x").c_str());
  EXPECT_FALSE(OedEditTextIsBlank());
  SendMessage(OedEditControl(), EM_SETMODIFY, FALSE, 0);
  EXPECT_TRUE(EdcCommitPendingEdit(FALSE));
}

// ---- saving -----------------------------------------------------------------------------------

namespace {

std::string Scratch(const char* name) {
  return std::string(testing::TempDir()) + "e2_" + std::to_string(getpid()) + "_" + name;
}
// Opens a copy of forms.apt written to target.
void OpenCopy(const std::string& target) {
  std::string text = TstReadFile(Sample("forms.apt"));
  FILE* f = fopen(target.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  ASSERT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
}
BOOL Modified() { return (GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED) != 0; }

// The save dialog answered by script: the name typed into the File Name edit, the form chosen.
struct SaveScript {
  std::string name;
  int form;   // 1 Normal, 2 Compiled, 3 Text, 4 Indented Text
  int runs = 0;
};
BOOL SaveAs(void* ctx) {
  auto* s = (SaveScript*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, edt1)) return FALSE;
  s->runs++;
  SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, s->form - 1, 0);
  SendMessage(dlg, WM_COMMAND, cmb1, MAKELONG(GetDlgItem(dlg, cmb1), CBN_SELCHANGE));
  SetDlgItemText(dlg, edt1, s->name.c_str());
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

}  // namespace

TEST_F(Ide, EachFormIsSavedEditedAndReadBack) {
  for (int form : {1, 3, 4}) {
    SCOPED_TRACE(form);
    std::string target = Scratch(form == 1 ? "saved.app" : form == 3 ? "saved.apt" : "indented.apt");
    remove(target.c_str());
    if (!started_) {
      Open(Sample("forms.apt"));
    } else {
      ASSERT_EQ(OedFileOpen(Sample("forms.apt").c_str(), 0, 0), 1);
    }
    HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
    ASSERT_NE(set, 0);
    OedSelectAndShow(set, TRUE, 0, FALSE);
    ASSERT_TRUE(OedEditItemAll(OedMainView(), set));
    Retype("Set sGreeting = 'Saved'");
    Key(VK_RETURN);
    EXPECT_TRUE(Modified());
    SaveScript script{target, form};
    TstSetModalScript(SaveAs, &script);
    EXPECT_TRUE(OedFileSaveAs(TRUE));
    TstSetModalScript(nullptr, nullptr);
    EXPECT_EQ(script.runs, 1);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Title(), "Formidex - " + target.substr(target.find_last_of('/') + 1));
    std::string text = form == 1 ? "" : AppTextWriteString(form == 4);
    std::string disk = TstReadFile(target);
    ASSERT_FALSE(disk.empty());
    if (form != 1) {
      EXPECT_EQ(disk, text);
    }
    EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
    // Read back: the edited value is there.
    ASSERT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
    EXPECT_NE(FindByValue(ITYP_SetStmt, "sGreeting = 'Saved'"), 0);
    EXPECT_EQ(FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'"), 0);
    remove(target.c_str());
  }
}

TEST_F(Ide, TheSaveQuery) {
  Open(Sample("forms.apt"));
  std::string target = Scratch("query.apt");
  // Save without the dialog writes onto the file the outline came from.
  OpenCopy(target);
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_TRUE(OedSetItemText(set, ITYP_OWN_VALUE, "Set sGreeting = 'Asked'", 1));
  ASSERT_TRUE(Modified());
  MsgSetBoxProc(AnswerBox);
  // Cancel: the application stays, nothing is opened.
  g_answer = IDCANCEL;
  g_boxes.clear();
  EXPECT_EQ(OedFileOpen(Sample("forms.apt").c_str(), 0, 0), 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  std::string title = target.substr(target.find_last_of('/') + 1);
  EXPECT_EQ(g_boxes[0], title + " has changed.  Save current changes?");
  EXPECT_NE(FindByValue(ITYP_SetStmt, "sGreeting = 'Asked'"), 0);
  // A read-only target: Save shows 2035 and writes nothing.
  chmod(target.c_str(), 0444);
  g_boxes.clear();
  std::string before = TstReadFile(target);
  if (access(target.c_str(), W_OK) != 0) {   // not when the tests run with every right
    EXPECT_FALSE(OedFileSaveAs(FALSE));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], title + " does not have write access.");
    EXPECT_EQ(TstReadFile(target), before);
  }
  chmod(target.c_str(), 0644);
  // Yes saves onto the file and goes on; No goes on without saving.
  g_answer = IDYES;
  g_boxes.clear();
  EXPECT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(TstReadFile(target).find("Set sGreeting = 'Asked'"), std::string::npos);
  set = FindByValue(ITYP_SetStmt, "sGreeting = 'Asked'");
  ASSERT_NE(set, 0);
  ASSERT_TRUE(OedSetItemText(set, ITYP_OWN_VALUE, "Set sGreeting = 'Dropped'", 1));
  g_answer = IDNO;
  EXPECT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
  EXPECT_NE(FindByValue(ITYP_SetStmt, "sGreeting = 'Asked'"), 0);
  remove(target.c_str());
}

TEST_F(Ide, AFailedSaveKeepsTheOldFile) {
  Open(Sample("forms.apt"));
  // The outline's folder goes away after opening: no temporary file can be made beside it.
  std::string dir = Scratch("gone");
  mkdir(dir.c_str(), 0755);
  std::string target = dir + "/gone.apt";
  OpenCopy(target);
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_TRUE(OedSetItemText(set, ITYP_OWN_VALUE, "Set sGreeting = 'Lost?'", 1));
  remove(target.c_str());
  rmdir(dir.c_str());
  g_boxes.clear();
  EXPECT_FALSE(OedFileSaveAs(FALSE));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error creating file gone.apt.");
  // The outline keeps its name and its changes.
  EXPECT_EQ(Title(), "Formidex - gone.apt");
  EXPECT_TRUE(Modified());
}

TEST_F(Ide, InsertLineEditsANewLineAndAnEmptyOneGoes) {
  Open(Sample("forms.apt"));
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  TstPump();
  // After the statement: a new line in insert mode, typed into and committed.
  SendMessage(OedFrameWindow(), WM_COMMAND, 509, 0);
  HITEM line = OutlGetNextSiblingRaw(set);
  ASSERT_NE(line, 0);
  EXPECT_EQ(OutlItemType(line), ITYP_Insert);
  EXPECT_EQ(OedEditedItem(), line);
  TstType("Set sGreeting = 'Again'");
  // Enter in insert mode commits and posts Insert Line: the next new line follows. The typed
  // line is a new item in the Insert line's place.
  Key(VK_RETURN);
  line = OutlGetNextSiblingRaw(set);
  ASSERT_NE(line, 0);
  EXPECT_EQ(OutlItemType(line), ITYP_SetStmt);
  EXPECT_EQ(Value(line), "sGreeting = 'Again'");
  HITEM next = OutlGetNextSiblingRaw(line);
  ASSERT_NE(next, 0);
  EXPECT_EQ(OedEditedItem(), next);
  // Esc on the empty new line removes it.
  Key(VK_ESCAPE);
  EXPECT_EQ(OutlGetNextSiblingRaw(line), 0);
  EXPECT_EQ(OedEditControl(), 0);
  // Expand One Level on a line without children starts its first child where one is allowed.
  HITEM on = OutlGetParent(line);
  OedSelectAndShow(line, TRUE, 0, FALSE);
  EXPECT_FALSE(OedExpandCollapse(1));          // a Set statement takes no child line
  EXPECT_EQ(OutlGetFirstChildRaw(line), 0);
  EdcClearSelection();
  OedBeginRowUpdate();
  OutlDeleteTree(line, FALSE);
  OutlDeleteTree(set, FALSE);
  OedEndRowUpdate(1);
  ASSERT_EQ(OutlGetFirstChildRaw(on), 0);
  OedSelectAndShow(on, TRUE, 0, FALSE);
  EXPECT_TRUE(OedExpandCollapse(1));
  ASSERT_NE(OutlGetFirstChildRaw(on), 0);
  EXPECT_EQ(OedEditedItem(), OutlGetFirstChildRaw(on));
}

TEST_F(Ide, CommentAndUncommentASelectedLine) {
  Open(Sample("forms.apt"));
  HITEM set = FindByValue(ITYP_SetStmt, "sGreeting = 'Welcome'");
  ASSERT_NE(set, 0);
  OedSelectAndShow(set, TRUE, 0, FALSE);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMMENT, 0);
  EXPECT_EQ(OutlItemType(set), ITYP_Remark);
  EXPECT_EQ(Value(set), "Set sGreeting = 'Welcome'");
  EXPECT_TRUE(OutlIsSelected(set));
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_UNCOMMENT, 0);
  // The statement is a new item in the comment's place, selected as the comment was.
  set = OutlNextSelected(OutlDocRoot());
  ASSERT_NE(set, 0);
  EXPECT_EQ(OutlItemType(set), ITYP_SetStmt);
  EXPECT_EQ(Value(set), "sGreeting = 'Welcome'");
  EXPECT_TRUE(g_boxes.empty());
}
