// samples/system.apt in the run-time engine on the headless display: files dropped on its form
// with the test driver are listed, the open dialog answered by script loads the chosen picture,
// an item dragged from one list lands in the other, the colour and font dialogs run with the
// form disabled, the Cursor button gives the form the cursor of its Cursor resource, and the
// Close button ends the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/fdxexec40/exec40.h"
#include "platform/win/controls/controls.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "shell/msgbox.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

struct Drive {
  std::string dir;
  int step = 0;
  std::vector<std::string> listed;   // the file list after the drop
  std::string shown;                 // the field's text after the dialog
  std::vector<std::string> dragged;  // the second list after the drag
  bool dialogAnswered = false;
  HWND form = 0;
  std::vector<std::string> answered;   // the dialogs answered OK, by caption
  std::vector<bool> formEnabled;       // whether the form was enabled as each ran
  bool cursorHeld = false;             // the form holds a cursor of its own after the Cursor button
  int cursorWidth = 0;
  POINT cursorHot = {-1, -1};
} g_drive;

std::string Text(HWND h) {
  char buf[300] = "";
  GetWindowText(h, buf, sizeof buf);
  return buf;
}
std::vector<std::string> Items(HWND list) {
  std::vector<std::string> out;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char buf[300] = "";
    SendMessage(list, LB_GETTEXT, i, (LPARAM)buf);
    out.push_back(buf);
  }
  return out;
}
// The form's list boxes in creation order: lbFrom, lbTo, lbFiles.
std::vector<HWND> Lists(HWND form) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassName(c, cls, sizeof cls);
    if (SendMessage(c, LB_GETCOUNT, 0, 0) >= 0 && strcasestr(cls, "list")) out.push_back(c);
  }
  return out;
}
void ClickCentre(HWND h) {
  RECT r = TstWindowRect(h);
  TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

BOOL AnswerOpen() {
  HWND dialog = GetActiveWindow();
  if (!dialog || g_drive.dialogAnswered) return FALSE;
  g_drive.dialogAnswered = true;
  SetDlgItemText(dialog, edt1, (g_drive.dir + "/red.bmp").c_str());
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// The colour and font dialogs: OK as they are.
BOOL AnswerOk() {
  HWND dialog = GetActiveWindow();
  if (!dialog || dialog == g_drive.form) return FALSE;
  g_drive.answered.push_back(Text(dialog));
  g_drive.formEnabled.push_back(IsWindowEnabled(g_drive.form) != 0);
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
  UserSetModalIdleProc(nullptr);
  return TRUE;
}
void PressWithDialog(const char* button) {
  UserSetModalIdleProc(AnswerOk);
  ClickCentre(TstFindWindow(nullptr, button));
  TstPump();
  UserSetModalIdleProc(nullptr);
}

void CALLBACK Step(HWND, UINT, UINT id, DWORD) {
  HWND form = TstFindWindow(nullptr, "System services");
  if (!form) return;
  KillTimer(0, id);
  g_drive.form = form;
  std::vector<HWND> lists = Lists(form);
  if (lists.size() == 3) {
    // Two files dropped on the form's own background.
    RECT client = TstClientRectOnScreen(form);
    TstDropFiles(client.right - 4, client.bottom - 4, {g_drive.dir + "/a.txt", g_drive.dir + "/b.dat"});
    TstPump();
    g_drive.listed = Items(lists[2]);
    // The picture chosen in the open dialog.
    UserSetModalIdleProc(AnswerOpen);
    ClickCentre(TstFindWindow(nullptr, "&Picture..."));
    TstPump();
    UserSetModalIdleProc(nullptr);
    g_drive.shown = Text(TstFindWindow(nullptr, "red.bmp"));
    // 'apple' held still over the first list starts a drag; released over the second list.
    RECT from = TstWindowRect(lists[0]), to = TstWindowRect(lists[1]);
    TstMouseDown(from.left + 8, from.top + 6);
    TstRunClock(GetDoubleClickTime() + 50);
    TstPump();
    TstMouseMove(to.left + 10, to.top + 10);
    TstPump();
    TstMouseUp(to.left + 10, to.top + 10);
    TstPump();
    g_drive.dragged = Items(lists[1]);
    PressWithDialog("&Colour...");
    PressWithDialog("&Font...");
    // The cursor of gallery\cross.cur: 32 pixels wide, its hot spot in the middle.
    ClickCentre(TstFindWindow(nullptr, "C&ursor"));
    TstPump();
    HANDLE held = GetProp(form, "FedWindowCursor");
    g_drive.cursorHeld = held > (HANDLE)1;
    int cy = 0;
    if (g_drive.cursorHeld)
      UserGetCursorImage((HCURSOR)(held - 1), &g_drive.cursorWidth, &cy, &g_drive.cursorHot);
  }
  ClickCentre(TstFindWindow(nullptr, "Cl&ose"));
}

TEST(SystemSample, DropsTheDialogAndADragInTheEngine) {
  char dir[] = "/tmp/fdxexec40-system.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  g_drive = {};
  g_drive.dir = dir;
  // A 4 x 2 bitmap of 24 bits.
  std::vector<BYTE> bmp(54, 0);
  auto put = [&](size_t at, DWORD v, int n) {
    for (int i = 0; i < n; i++) bmp[at + i] = (BYTE)(v >> (8 * i));
  };
  put(0, 'B' | ('M' << 8), 2);
  put(2, 78, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 4, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  bmp.resize(78, 0x80);
  FILE* f = fopen((g_drive.dir + "/red.bmp").c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bmp.data(), 1, bmp.size(), f);
  fclose(f);
  MsgSetBoxProc(RecordBox);
  ASSERT_TRUE(Exec40Startup());
  SetTimer(0, 0, 300, Step);
  // The sample's resource files are named relative to the samples folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir((std::string(FDX_SOURCE_DIR) + "/samples").c_str()), 0);
  EXPECT_EQ(Exec40Run(std::string(FDX_SOURCE_DIR) + "/samples/system.apt", {}), 0);
  ASSERT_EQ(chdir(cwd), 0);
  MsgSetBoxProc(nullptr);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  ASSERT_EQ(g_drive.listed.size(), 2u);
  EXPECT_NE(strcasestr(g_drive.listed[0].c_str(), "a.txt"), nullptr) << g_drive.listed[0];
  EXPECT_NE(strcasestr(g_drive.listed[1].c_str(), "b.dat"), nullptr) << g_drive.listed[1];
  EXPECT_TRUE(g_drive.dialogAnswered);
  EXPECT_EQ(g_drive.shown, "red.bmp");
  EXPECT_EQ(g_drive.dragged, std::vector<std::string>{"apple"});
  // Both dialogs ran with the form disabled.
  EXPECT_EQ(g_drive.answered.size(), 2u);
  EXPECT_EQ(g_drive.formEnabled, std::vector<bool>(g_drive.answered.size(), false));
  ASSERT_TRUE(g_drive.cursorHeld);
  EXPECT_EQ(g_drive.cursorWidth, 32);
  EXPECT_EQ(g_drive.cursorHot.x, 16);
  EXPECT_EQ(g_drive.cursorHot.y, 16);
  std::string cmd = std::string("rm -rf '") + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
