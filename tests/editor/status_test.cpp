// The progress dialog on the test driver's virtual clock: the throttled count, the meter's
// percent (also for a total past the 32-bit product), the every-50th pump with a click on the
// button, the button's text, and a generated 20,000-line application read with the dialog
// showing its count and its Cancel abandoning the read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/textread.h"
#include "apps/fdxide/mai.h"
#include "editor/edit.h"
#include "editor/oed.h"
#include "editor/status.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/pellix/pellix.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/editor/started.h"

namespace {

class Status : public StartedIde {
 protected:
  static int MeterPos() { return (int)SendDlgItemMessage(EdcStatusDialog(), 1205, PLX_METER_GETPOS, 0, 0); }
  static std::string Text(int id) { return TstWindowText(GetDlgItem(EdcStatusDialog(), id)); }
};

TEST_F(Status, TheMeterAndTheCountFollowTheThrottle) {
  ASSERT_TRUE(EdcCreateStatusDialog(OedFrameWindow()));
  ShowWindow(EdcStatusDialog(), SW_SHOW);
  EdcProgressSetTotal(200);
  // With a total of 200 the meter moves one percent every second position.
  EdcProgressStep(2);
  EXPECT_EQ(MeterPos(), 1);
  EXPECT_EQ(Text(1203), "1");
  EdcProgressStep(1);   // position 3: within 250 ms and short of the next percent
  EXPECT_EQ(MeterPos(), 1);
  EXPECT_EQ(Text(1203), "1");
  EdcProgressStep(1);   // 4: the threshold reached shows both
  EXPECT_EQ(MeterPos(), 2);
  EXPECT_EQ(Text(1203), "3");
  EdcProgressStep(1);   // 5: nothing, until the 250 ms have passed
  EXPECT_EQ(Text(1203), "3");
  TstRunClock(300);
  EdcProgressStep(1);   // 6: the count after 250 ms (and the meter at its threshold)
  EXPECT_EQ(Text(1203), "5");
  EXPECT_EQ(MeterPos(), 3);
  EXPECT_EQ(EdcProgressCount(), 5u);
  // 1 always advances; other values set; the position stays within the total.
  EdcProgressSetTotal(100);
  EdcProgressStep(50);
  EXPECT_EQ(MeterPos(), 50);
  EdcProgressStep(1);
  EXPECT_EQ(MeterPos(), 51);
  EdcProgressStep(500);
  EXPECT_EQ(MeterPos(), 100);
  EdcCloseStatusDialog();
  EXPECT_EQ(EdcStatusDialog(), 0);
}

TEST_F(Status, ALargeTotalReachesExactlyOneHundredPercent) {
  ASSERT_TRUE(EdcCreateStatusDialog(0));
  const DWORD total = 100000000;
  EdcProgressSetTotal(total);
  EdcProgressStep(total / 2);
  EXPECT_EQ(MeterPos(), 50);
  EdcProgressStep(total / 100 * 73 + 1);
  EXPECT_EQ(MeterPos(), 73);
  EdcProgressStep(total - 1);
  EXPECT_EQ(MeterPos(), 100);
  EdcProgressStep(total);
  EXPECT_EQ(MeterPos(), 100);
  EdcCloseStatusDialog();
}

TEST_F(Status, TheButtonAndThePump) {
  // On demand the button says "OK"; created for an operation it keeps "Cancel".
  EdcStatusSetTitle(2032);
  ASSERT_NE(EdcStatusDialog(), 0);
  EXPECT_EQ(Text(2), "OK");
  EXPECT_EQ(Text(1201), "Reading application file...");
  EdcCloseStatusDialog();
  ASSERT_TRUE(EdcCreateStatusDialog(OedFrameWindow()));
  HWND dlg = EdcStatusDialog();
  EXPECT_EQ(Text(2), "Cancel");
  ShowWindow(dlg, SW_SHOW);
  UpdateWindow(dlg);
  // The other top-level windows are disabled while it exists (the frame itself is not).
  EXPECT_TRUE(IsWindowEnabled(OedFrameWindow()));
  // A click on the button is seen by the next 50th pump, behind a key typed before it; the key
  // and a command for other windows stay queued for when the operation ends.
  RECT b = TstWindowRect(GetDlgItem(dlg, 2));
  SetFocus(OedFrameWindow());
  TstKeyDown('A', 'a');
  PostMessage(OedFrameWindow(), WM_COMMAND, 741, 0);
  TstMouseDown((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  TstMouseUp((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  int calls = 0, pressed = 0;
  for (int i = 0; i < 100 && !pressed; i++, calls++) pressed = EdcPumpStatusDialog();
  EXPECT_EQ(pressed, IDCANCEL);
  EXPECT_LE(calls, 50);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, (WPARAM)'A');
  EXPECT_TRUE(PeekMessage(&msg, OedFrameWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 741u);
  EdcCloseStatusDialog();
}

// A generated application of 20,000 lines under its Variables.
std::string WriteApplication(int lines) {
  FILE* f = fopen((std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt").c_str(), "rb");
  std::string base;
  char buf[8192];
  for (size_t n; f && (n = fread(buf, 1, sizeof buf, f)) > 0;) base.append(buf, n);
  if (f) fclose(f);
  size_t at = base.find("\t\tVariables\r\n");
  if (at == std::string::npos) return "";
  at += strlen("\t\tVariables\r\n");
  std::string vars;
  // In remark groups of 1,000 lines, each moved into a heap of its own as the reader closes it.
  for (int i = 0; i < lines; i++) {
    if (i % 1000 == 0) vars += "\t\t\t! Group " + std::to_string(i / 1000) + "\r\n";
    else vars += "\t\t\t\tNumber: nValue" + std::to_string(i) + "\r\n";
  }
  std::string path = std::string(testing::TempDir()) + "status_" + std::to_string(getpid()) + ".apt";
  FILE* o = fopen(path.c_str(), "wb");
  if (!o) return "";
  std::string text = base.substr(0, at) + vars + base.substr(at);
  fwrite(text.data(), 1, text.size(), o);
  fclose(o);
  return path;
}

// Forwards to the editor's display and watches the dialog while the read runs.
const AppFileProgress* g_real;
std::string g_countSeen, g_lineSeen;
BOOL g_cancelShown;
int g_steps, g_cancelAt;
BOOL SpyBegin(HWND owner, DWORD total) {
  BOOL ok = g_real->begin(owner, total);
  g_lineSeen = TstWindowText(GetDlgItem(EdcStatusDialog(), 1201));
  g_cancelShown = IsWindowVisible(GetDlgItem(EdcStatusDialog(), 2));
  return ok;
}
BOOL SpyStep(DWORD position) {
  if (++g_steps == g_cancelAt) {
    RECT b = TstWindowRect(GetDlgItem(EdcStatusDialog(), 2));
    TstMouseDown((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    TstMouseUp((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  KrnAdvanceClock(1);   // a millisecond a line, without pumping
  return g_real->step(position);
}
void SpyEnd() {
  g_countSeen = TstWindowText(GetDlgItem(EdcStatusDialog(), 1203));
  g_real->end();
}
const AppFileProgress kSpy = {SpyBegin, SpyStep, SpyEnd};

TEST_F(Status, ReadingALargeApplicationShowsTheCountAndCancels) {
  std::string path = WriteApplication(20000);
  ASSERT_FALSE(path.empty());
  g_real = AppFileSetProgress(&kSpy);
  ASSERT_NE(g_real, nullptr);
  struct Case {
    int cancelAt;
    BOOL batch;
  };
  for (Case c : {Case{0, FALSE}, Case{5000, FALSE}, Case{0, TRUE}}) {
    int cancel = c.cancelAt;
    EdcSetBatchMode(c.batch);
    g_steps = 0;
    g_cancelAt = cancel;
    g_countSeen.clear();
    Boxes().clear();
    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    HOUTLINE current = DocGetCurrent();
    HOUTLINE outline = AppFileLoadText(OedFrameWindow(), file, 0);
    DocSetCurrent(current);
    _lclose(file);
    EXPECT_EQ(g_lineSeen, "Reading application file...");
    EXPECT_EQ(EdcStatusDialog(), 0);
    EXPECT_EQ(g_cancelShown, !c.batch) << "the -b batch mode hides the Cancel";
    if (!cancel) {
      EXPECT_NE(outline, 0);
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
      EXPECT_GT(std::stoi(g_countSeen), 19500);   // one per line, shown at most 250 ms late
      EXPECT_GE(EdcProgressCount(), 20000u);
    } else {
      EXPECT_EQ(outline, 0) << "the Cancel abandons the read";
      EXPECT_LT(g_steps, 5100);
    }
    if (outline) DocFree(outline);
  }
  EdcSetBatchMode(FALSE);
  AppFileSetProgress(g_real);
  remove(path.c_str());
}

}  // namespace

namespace {

// The Compile command compiles the application opened, through the progress dialog, which is
// gone afterwards; the application is then compiled and current.
TEST_F(Status, TheCompileCommandCompilesTheApplication) {
  ASSERT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_COMPILED);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMPILE, 0);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(GetWord(DocCurRecord(), drOutlineFlags) & (DOCF_COMPILED | DOCF_CURRENT), DOCF_COMPILED | DOCF_CURRENT);
  EXPECT_EQ(EdcStatusDialog(), (HWND)0);
}

// A compile error shows its box and leaves the failing statement selected in the outline view;
// the application stays uncompiled and the progress dialog is gone.
TEST_F(Status, ACompileErrorSelectsTheFailingStatement) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM actions = OutlFindChild(OutlFindChild(app, ITYP_Globals, FALSE), ITYP_AppActions, FALSE);
  ASSERT_NE(actions, 0u);
  HITEM on = OutlInsertItem(actions, 0, ITYP_OnMessage, nullptr, TRUE, TRUE, FALSE);
  ASSERT_TRUE(AttrSetValueText(on, ATTR_OWN, "KOM_AppStartup", 0, FALSE));
  HITEM set = OutlInsertItem(on, 0, ITYP_SetStmt, nullptr, TRUE, TRUE, FALSE);
  ASSERT_TRUE(AttrSetValueText(set, ATTR_OWN, "nNowhere = 1", 0, FALSE));
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_COMPILE, 0);
  TstPump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Error...\r\nSymbol is undefined", 0), 0u) << Boxes()[0];
  EXPECT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_COMPILED);
  EXPECT_TRUE(OutlIsSelected(set));
  EXPECT_EQ(EdcStatusDialog(), (HWND)0);
}

}  // namespace
