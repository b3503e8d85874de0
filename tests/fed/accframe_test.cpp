// Accessory frames (tool bar, status bar, client pane) made from items, and the status bar.
#include <string>

#include "fed/accframe.h"
#include "fed/designops.h"
#include "fed_fixture.h"
#include "shell/geometry.h"
#include "shell/subheap.h"

namespace {

std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class AccFrameTest : public FedItemTest {
 protected:
  // A run-mode window item with accessories, 400 x 300 pixels (8 x 16 character cells).
  HITEM Item(WORD type, const char* name, std::initializer_list<std::pair<WORD, const char*>> more = {}) {
    HITEM w = Window(type, name, {{ITYP_AutoCreate, "Yes"}, {ITYP_WindowLeft, "=50"}, {ITYP_WindowTop, "=50"},
                                  {ITYP_WindowWidth, "4.0\""}, {ITYP_WindowHeight, "3.0\""}});
    Set(w, ITYP_AccesoriesEnabledNo, "Yes");
    for (auto& a : more) Set(w, a.first, a.second);
    return w;
  }
  HITEM Tools(HITEM window) { return OutlFindChild(window, ITYP_FormToolBar, FALSE); }
  HWND Make(HITEM item) {
    HWND w = WobCreateItemWindow(outline_, item, 0, TRUE, nullptr);
    EXPECT_TRUE(w && w != kWobNoWindow);
    return w;
  }
  RECT InFrame(HWND hwnd) {
    RECT rc;
    WobGetRectInParent(hwnd, &rc);
    return rc;
  }
};

TEST_F(AccFrameTest, DialogsGetNoKeyIndicatorsAndMdiChildrenNoStatusBar) {
  HWND dialog = Make(Item(ITYP_DialogBox, "dlg", {{ITYP_DialogType, "Modeless"}}));
  HWND frame = GetParent(dialog);
  ASSERT_EQ(WobGetObjType(frame), kObjAccFrame);
  HWND status = GetDlgItem(frame, kIdStatusBar);
  ASSERT_TRUE(status);
  EXPECT_EQ(SendMessage(status, WM_USER + 2, 0, 0), 2);
  HWND form = Make(Item(ITYP_FormWindow, "frm"));
  EXPECT_EQ(SendMessage(GetDlgItem(GetParent(form), kIdStatusBar), WM_USER + 2, 0, 0), 3);

  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_AutoCreate, "Yes"}});
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "child");
  Set(child, ITYP_AutoCreate, "Yes");
  Set(child, ITYP_AccesoriesEnabledNo, "Yes");
  HWND mdiWindow = Make(mdi);
  HWND childFrame = WobGetActiveMdiChild(mdiWindow);
  ASSERT_TRUE(childFrame);
  EXPECT_EQ(WobGetObjType(childFrame), kObjAccFrame);
  EXPECT_TRUE(GetDlgItem(childFrame, kIdToolBar));
  EXPECT_FALSE(GetDlgItem(childFrame, kIdStatusBar));
  // Accessories disabled: the MDI window has none, its client fills it.
  EXPECT_FALSE(GetDlgItem(mdiWindow, kIdToolBar));
}

TEST_F(AccFrameTest, TheToolBarDocksOnItsSideAndThePaneTakesTheRest) {
  HITEM item = Item(ITYP_FormWindow, "frm");
  HWND form = Make(item);
  HWND frame = GetParent(form);
  HWND bar = GetDlgItem(frame, kIdToolBar), status = GetDlgItem(frame, kIdStatusBar);
  ASSERT_TRUE(bar && status);
  RECT client;
  GetClientRect(frame, &client);
  int t = 3 * GetSystemMetrics(SM_CYMENU);   // no Size: three menu bars thick
  SIZE b;
  WobGetBorderSize(bar, &b);   // the tool bar's own: doubled on a 3-D tool bar
  int bx = b.cx, by = b.cy;
  int px = GetSystemMetrics(SM_CXBORDER), py = GetSystemMetrics(SM_CYBORDER);
  int sh = GetSystemMetrics(SM_CYMENU) + 1;
  EXPECT_EQ(Str(InFrame(bar)), Str(RECT{-bx, -by, client.right + bx, t}));
  EXPECT_EQ(Str(InFrame(status)), Str(RECT{0, client.bottom - sh, client.right, client.bottom}));
  EXPECT_EQ(Str(InFrame(form)), Str(RECT{-px, t - py, client.right + px, client.bottom - sh + py}));
  // Left and without the status bar: the tool bar reaches the bottom of the frame.
  Set(Tools(item), ITYP_FormToolBarSide, "Left");
  Set(Tools(item), ITYP_FormToolBarSize, "1.0\"");
  Set(item, ITYP_StatusBarVisible, "No");
  EXPECT_TRUE(WobApplyAccessoryAttributes(frame));
  EXPECT_FALSE(IsWindowVisible(status));
  int w = InFrame(bar).right;
  EXPECT_GT(w, 0);
  EXPECT_NE(w, t);
  EXPECT_EQ(Str(InFrame(bar)), Str(RECT{-bx, -by, w, client.bottom + by}));
  EXPECT_EQ(Str(InFrame(form)), Str(RECT{w - px, -py, client.right + px, client.bottom + py}));
  // Hidden tool bar: the pane fills the frame, its border outside.
  Set(Tools(item), ITYP_FormToolBarVisible, "No");
  WobApplyAccessoryAttributes(frame);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(Str(InFrame(form)), Str(RECT{-px, -py, client.right + px, client.bottom + py}));
  EXPECT_FALSE(WobApplyAccessoryAttributes(form));
}

TEST_F(AccFrameTest, AnMdiWindowsClientStaysBelowItsToolBar) {
  HITEM mdi = Item(ITYP_MDIWindow, "mdi");
  HWND frame = Make(mdi);
  HWND bar = GetDlgItem(frame, kIdToolBar), client = WobGetMdiClient(frame);
  ASSERT_TRUE(bar && client);
  EXPECT_TRUE(GetDlgItem(frame, kIdStatusBar));
  // Sized again: the frame's default handling does not lay the client over the tool bar.
  SetWindowPos(frame, 0, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  RECT rc = InFrame(client);
  EXPECT_EQ(rc.top, InFrame(bar).bottom - GetSystemMetrics(SM_CYBORDER));
  RECT status = InFrame(GetDlgItem(frame, kIdStatusBar));
  EXPECT_EQ(rc.bottom, status.top + GetSystemMetrics(SM_CYBORDER));
}

class StatusBarTest : public FedTest {
 protected:
  HWND Bar(WORD flags, const char* text = "Ready") {
    EXPECT_TRUE(FedRegisterStatusBarClass(KrnProgramInstance(), "Fdx:StatusBar"));
    parent_ = CreateWindow("Static", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 60, 0, 0,
                           KrnProgramInstance(), nullptr);
    flags_ = flags;
    HWND bar = CreateWindow("Fdx:StatusBar", text, WS_CHILD | WS_VISIBLE, 0, 30, 400, 20, parent_, (HMENU)1,
                            KrnProgramInstance(), &flags_);
    EXPECT_TRUE(bar);
    TstPump();
    return bar;
  }
  // Pixels of the button-text colour inside a rectangle of the bar.
  int TextPixels(HWND bar, RECT rc) {
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; y++)
      for (int x = rc.left; x < rc.right; x++) {
        POINT p = TstClientToScreen(bar, x, y);
        n += TstScreenPixel(p.x, p.y) == ink;
      }
    return n;
  }
  HWND parent_ = 0;
  WORD flags_ = 0;
};

TEST_F(StatusBarTest, TextsComeAndGoWithoutWritingBeforeTheBuffer) {
  HWND bar = Bar(0);
  ASSERT_TRUE(FedRegisterStatusBarClass(KrnProgramInstance(), "Fdx:StatusBar"));   // again: no harm
  EXPECT_EQ(TstWindowText(bar), "Ready");
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(SendMessage(bar, WM_GETTEXT, 1, (LPARAM)buf), 0);
  EXPECT_STREQ(buf, "");
  strcpy(buf, "xxxxxxx");
  EXPECT_EQ(SendMessage(bar, WM_GETTEXT, 0, (LPARAM)(buf + 1)), 0);
  EXPECT_STREQ(buf, "xxxxxxx");
  EXPECT_EQ(SendMessage(bar, WM_GETTEXT, 4, (LPARAM)buf), 3);
  EXPECT_STREQ(buf, "Rea");
  SendMessage(bar, WM_SETTEXT, 0, 0);
  EXPECT_EQ(SendMessage(bar, WM_GETTEXTLENGTH, 0, 0), 0);
  SetWindowText(bar, "A much longer text than before");
  EXPECT_EQ(TstWindowText(bar), "A much longer text than before");
  SendMessage(bar, WM_USER + 1, 5, 0);
  EXPECT_EQ(SendMessage(bar, WM_USER + 2, 0, 0), 5);
  // Made and given texts while other local heaps are selected, it keeps its own.
  WORD other = MemSubHeapCreate(16, 256);
  ASSERT_NE(other, 0);
  HWND second;
  {
    KrnLocalHeapScope in(other);
    second = Bar(0, "made in another heap");
  }
  SetWindowText(second, "read in the default heap");
  {
    KrnLocalHeapScope in(other);
    EXPECT_EQ(TstWindowText(second), "read in the default heap");
  }
  DestroyWindow(second);
  MemSubHeapDestroy(other);
}

TEST_F(StatusBarTest, CapsLockShowsWithinATimerTickAndTextsStopAtTheIndicators) {
  HWND bar = Bar(1, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  // The CAPS box is the leftmost of the three, at the bottom right.
  RECT ind = {230, 4, 400, 20};
  int before = TextPixels(bar, ind);
  TstKey(VK_CAPITAL);
  TstRunClock(300);
  int after = TextPixels(bar, ind);
  EXPECT_GT(after, before);
  TstKey(VK_CAPITAL);
  TstRunClock(300);
  EXPECT_EQ(TextPixels(bar, ind), before);
  // Without indicators the same text runs on to the right edge.
  HWND plain = Bar(0, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  EXPECT_GT(TextPixels(plain, RECT{330, 2, 395, 18}), 0);
  EXPECT_EQ(TextPixels(bar, RECT{330, 2, 395, 4}), 0);
}

}  // namespace

namespace {

// At design time a tool bar sized by the developer writes its Size: laid out again from the
// item, it keeps the height it was given.
TEST_F(AccFrameTest, ADesignToolBarsNewHeightGoesIntoItsSize) {
  FedInstallDesignerHooks();
  HITEM item = Item(ITYP_FormWindow, "frm");
  HWND form = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
  ASSERT_TRUE(form && form != kWobNoWindow);
  HWND frame = GetParent(form);
  HWND bar = GetDlgItem(frame, kIdToolBar);
  ASSERT_TRUE(bar);
  RECT r = InFrame(bar);
  int taller = r.bottom - r.top + 24;
  SetWindowPos(bar, 0, 0, 0, r.right - r.left, taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  char size[24] = "";
  AttrCopyValueText(Tools(item), ITYP_FormToolBarSize, size, sizeof size);
  LONG units = 0;
  EXPECT_TRUE(WobParseInches(size, &units)) << size;
  WobApplyAccessoryAttributes(frame);
  RECT again = InFrame(bar);
  EXPECT_NEAR(again.bottom - again.top, taller, 1) << size;
  // A Size typed into the outline sizes the tool bar again.
  Set(Tools(item), ITYP_FormToolBarSize, "1.0\"");
  EXPECT_TRUE(FedApplyAttribute(outline_, Tools(item), ITYP_FormToolBarSize));
  RECT typed = InFrame(bar);
  EXPECT_EQ(typed.bottom, WobUnitsToPixels(1000, WobFormCharSize(bar), TRUE));
  FedClearHooks();
  DestroyWindow(frame);
}

}  // namespace
