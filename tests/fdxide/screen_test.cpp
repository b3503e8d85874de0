// The IDE's frame on the screen: its non-client area after every change of size and place and
// after the logo on a small screen, the minimised frame's icon and title, the About box, and
// the menu states that follow what the commands can do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "apps/fdxide/mai.h"
#include "editor/oed.h"
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/screen.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/fdxide/idetest.h"

namespace {

std::function<void(HWND)> g_check;

void RunCheck(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  if (HWND frame = OedFrameWindow()) {
    TstPump();
    g_check(frame);
    PostMessage(frame, WM_CLOSE, 0, 0);
  } else {
    PostQuitMessage(0);
  }
}

int AnswerOk(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

class IdeScreenTest : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    previousBox_ = MsgSetBoxProc(AnswerOk);
  }
  void TearDown() override {
    MsgSetBoxProc(previousBox_);
    IdeFixture::TearDown();
  }
  // Runs the IDE and calls check with its frame once it is up.
  void Run(std::function<void(HWND)> check) {
    g_check = std::move(check);
    char cmd[] = "";
    SetTimer(0, 0, 300, RunCheck);
    EXPECT_EQ(WinMain(KrnProgramInstance(), 0, cmd, SW_SHOWNORMAL), 0);
  }
  MsgBoxProc previousBox_ = nullptr;
};

// The row of the line under the frame's menu bar, in screen coordinates.
int MenuLineY(HWND frame) {
  RECT client = TstClientRectOnScreen(frame);
  return client.top - 1;
}

// Whether the pixels of row y from x1 to x2 all have the colour c.
bool RowIs(int y, int x1, int x2, COLORREF c) {
  for (int x = x1; x < x2; x++)
    if (TstScreenPixel(x, y) != c) return false;
  return true;
}

TEST_F(IdeScreenTest, FrameIsRepaintedWholeAfterMaximiseRestoreAndMove) {
  Run([](HWND frame) {
    struct Step { const char* name; WPARAM cmd; };
    const Step kSteps[] = {{"maximised", SC_MAXIMIZE}, {"restored", SC_RESTORE}};
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.name);
      SendMessage(frame, WM_SYSCOMMAND, s.cmd, 0);
      TstPump();
      RECT rc = TstWindowRect(frame);
      int left = std::max(0, (int)rc.left + 4), right = std::min(1024, (int)rc.right - 4);
      EXPECT_TRUE(RowIs(MenuLineY(frame), left, right, RGB(0, 0, 0)));
      if (s.cmd == SC_RESTORE) {
        // The sizing borders keep the border colour, clear of the MDI client's workspace.
        EXPECT_EQ(TstScreenPixel(rc.right - 2, (rc.top + rc.bottom) / 2), RGB(192, 192, 192));
        EXPECT_EQ(TstScreenPixel((rc.left + rc.right) / 2, rc.bottom - 2), RGB(192, 192, 192));
      }
    }
    RECT rc = TstWindowRect(frame);
    TstDrag(rc.left + 300, rc.top + 10, rc.left + 340, rc.top + 42);
    rc = TstWindowRect(frame);
    EXPECT_EQ(rc.left, 40);
    EXPECT_TRUE(RowIs(MenuLineY(frame), rc.left + 4, rc.right - 4, RGB(0, 0, 0)));
    EXPECT_EQ(TstScreenPixel(rc.left + 2, (rc.top + rc.bottom) / 2), RGB(192, 192, 192));
  });
}

TEST_F(IdeScreenTest, MinimisedFrameShowsItsIconAndAWholeTitle) {
  Run([](HWND frame) {
    SendMessage(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    TstPump();
    ASSERT_TRUE(IsIconic(frame));
    RECT icon = TstWindowRect(frame);
    // The icon's picture, not the MDI client's workspace nor a blank square.
    int colours = 0;
    COLORREF seen[4] = {};
    for (int y = icon.top; y < icon.bottom && colours < 4; y += 2)
      for (int x = icon.left; x < icon.right && colours < 4; x += 2) {
        COLORREF c = TstScreenPixel(x, y);
        EXPECT_NE(c, RGB(255, 255, 232));
        bool known = false;
        for (int k = 0; k < colours; k++) known = known || seen[k] == c;
        if (!known) seen[colours++] = c;
      }
    EXPECT_GE(colours, 3);
    // The title below it, whole: its text stays clear of the screen's left edge.
    int first = -1, last = -1;
    for (int y = icon.bottom + 1; y < icon.bottom + 15; y++)
      for (int x = 0; x < 300; x++)
        if (TstScreenPixel(x, y) == RGB(0, 0, 0)) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
    EXPECT_GT(first, 0);
    EXPECT_GT(last - first, 60);   // "Formidex - (untitled)"
  });
}

TEST_F(IdeScreenTest, LogoLeavesNothingInTheFrameOnASmallScreen) {
  // On a 640x480 screen the start-up logo overlaps the frame's right border.
  GdiInitScreen(640, 480);
  TstBegin();
  CtlRegisterClasses(KrnProgramInstance());
  WriteProfileString("Formidex", "Showlogo", "1");
  Run([](HWND frame) {
    RECT rc = TstWindowRect(frame);
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    ASSERT_LT(rc.right, (640 + 386) / 2);   // the logo reached past the border
    // The sizing border, outside in: a black line, two of the border colour, a black line.
    const COLORREF kBorder[4] = {RGB(0, 0, 0), RGB(192, 192, 192), RGB(192, 192, 192), 0};
    for (int y = rc.top + 60; y < rc.bottom - 30; y++)
      for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(testing::Message() << "y " << y << ", column " << k);
        ASSERT_EQ(TstScreenPixel(rc.right - 1 - k, y), kBorder[k]);
      }
  });
  GdiInitScreen(1024, 768);
  TstBegin();
}

// What the About box showed while it was open; then Enter closes it.
struct AboutSeen {
  std::string caption, version;
};
BOOL ReadAboutAndClose(void* ctx) {
  AboutSeen* seen = (AboutSeen*)ctx;
  if (!seen->caption.empty()) return FALSE;
  HWND box = TstFindWindow(nullptr, "About Formidex");
  if (!box) return FALSE;
  seen->caption = TstWindowText(box);
  seen->version = TstWindowText(GetDlgItem(box, 103));
  TstKeyDown(VK_RETURN, '\r');
  TstKeyUp(VK_RETURN);
  return TRUE;
}

UINT StateOf(HMENU menu, UINT id) {
  return GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
}

TEST_F(IdeScreenTest, MenuStatesFollowWhatTheCommandsCanDo) {
  Run([](HWND frame) {
    HMENU bar = GetMenu(frame);
    HMENU window = 0, help = 0;
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
      HMENU sub = GetSubMenu(bar, i);
      if (GetMenuState(sub, IDM_CASCADE, MF_BYCOMMAND) != (UINT)-1) window = sub;
      if (GetMenuState(sub, IDM_ABOUT, MF_BYCOMMAND) != (UINT)-1) help = sub;
    }
    ASSERT_TRUE(window && help);
    // Help > About is there to use, and shows the version.
    EXPECT_EQ(StateOf(help, IDM_ABOUT), 0u);
    AboutSeen seen;
    TstSetModalScript(ReadAboutAndClose, &seen);
    SendMessage(frame, WM_COMMAND, IDM_ABOUT, 0);
    TstSetModalScript(nullptr, nullptr);
    EXPECT_EQ(seen.caption, "About Formidex");
    EXPECT_EQ(seen.version, "Version 4.0.0");
    EXPECT_FALSE(TstFindWindow(nullptr, "About Formidex"));
    // The main view is there to cascade and tile; Arrange Icons waits for a minimised view.
    HWND client = OedMdiClient();
    HWND view = GetWindow(client, GW_CHILD);
    ASSERT_TRUE(view);
    SendMessage(frame, WM_INITMENU, (WPARAM)bar, 0);
    for (UINT id : {IDM_CASCADE, IDM_TILEHORZ, IDM_TILEVERT}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(StateOf(window, id), 0u);
    }
    EXPECT_EQ(StateOf(window, IDM_ARRANGEICONS), (UINT)MF_GRAYED);
    ShowWindow(view, SW_MINIMIZE);
    SendMessage(frame, WM_INITMENU, (WPARAM)bar, 0);
    EXPECT_EQ(StateOf(window, IDM_ARRANGEICONS), 0u);
    ShowWindow(view, SW_RESTORE);
    // The system menu, dropped with Alt+Space (and closed again for want of input), offers no
    // task list to switch to.
    HMENU sys = GetSystemMenu(frame, FALSE);
    SendMessage(frame, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_EQ(StateOf(sys, SC_TASKLIST), (UINT)MF_GRAYED);
    EXPECT_EQ(StateOf(sys, SC_CLOSE), 0u);
  });
}

}  // namespace
