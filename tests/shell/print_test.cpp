// Print jobs on the PDF printer: the default printer read from WIN.INI (and a setting it cannot
// use), the codes the page procedure gets with one band per page, Cancel in the box while the
// job runs, the spooler errors reported or kept silent, the job title and the box kept on the
// screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "shell/msgbox.h"
#include "shell/print.h"
#include "tests/appfile/testfiles.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

struct Call {
  int code;
  RECT rect;
};
std::vector<Call> g_calls;
int g_pages;            // pages the procedure has to print
bool g_cancelOnBand;    // presses Cancel in the box during the first band
HWND g_owner;
bool g_ownerEnabled = true;
const char* g_file = "orders.app";

BOOL Record(HDC, int code, const RECT* rect) {
  g_calls.push_back({code, *rect});
  if (code != NEXTBAND) return TRUE;
  if (g_calls.size() == 2) {
    g_ownerEnabled = IsWindowEnabled(g_owner) != FALSE;
    PrnRunJob(g_owner, Record);   // a second job while one runs is refused
  }
  if (g_cancelOnBand && PrnAbortWindow()) {
    RECT rc = TstWindowRect(GetDlgItem(PrnAbortWindow(), IDCANCEL));
    int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    TstMouseDown(x, y);   // queued: the job's abort procedure takes them
    TstMouseUp(x, y);
  }
  int printed = 0;
  for (const Call& c : g_calls)
    if (c.code == NEXTBAND && !IsRectEmpty(&c.rect)) printed++;
  return printed < g_pages;
}


class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::string(testing::TempDir()) + "print_" + std::to_string(getpid()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    ini_ = base + ".ini";
    dir_ = base + ".out";
    remove(ini_.c_str());
    mkdir(dir_.c_str(), 0700);
    setenv("FORMIDEX_WININI", ini_.c_str(), 1);
    setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
    TstBegin();
    CtlRegisterClasses(KrnProgramInstance());
    g_boxes.clear();
    g_calls.clear();
    g_pages = 1;
    g_cancelOnBand = false;
    prev_ = MsgSetBoxProc(RecordBox);
    static const PrnHooks kHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, [] { return (LPCSTR)g_file; }};
    PrnSetHooks(&kHooks);
    owner_ = CreateWindow("static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, 0, 0,
                          KrnProgramInstance(), nullptr);
    g_owner = owner_;
    g_ownerEnabled = true;
  }
  void TearDown() override {
    PrnSetHooks(nullptr);
    MsgSetBoxProc(prev_);
    TstEnd();
    for (const std::string& f : DirEntries(dir_)) remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
    remove(ini_.c_str());
  }
  std::vector<int> Codes() {
    std::vector<int> out;
    for (const Call& c : g_calls) out.push_back(c.code == NEXTBAND && IsRectEmpty(&c.rect) ? -3 : c.code);
    return out;
  }
  std::string ini_, dir_;
  MsgBoxProc prev_ = nullptr;
  HWND owner_ = 0;
};

TEST_F(PrintJob, ASettingItCannotUseGivesCannotPrint) {
  for (const char* setting : {"", "   ", "PDF Printer", "PDF Printer,PDF"}) {
    WriteProfileString("windows", "device", setting);
    g_boxes.clear();
    PrnRunJob(owner_, Record);
    EXPECT_TRUE(g_calls.empty()) << setting;
    ASSERT_EQ(g_boxes.size(), 1u) << setting;
    EXPECT_EQ(g_boxes[0], "Cannot print.");
  }
  // Blanks after the commas are skipped.
  WriteProfileString("windows", "device", "PDF Printer, PDF, FILE:");
  HDC hdc = PrnCreateDefaultDC();
  ASSERT_NE(hdc, 0);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 300);
  EXPECT_GT(PrnTextMetrics().tmHeight, 0);
  DeleteDC(hdc);
}

TEST_F(PrintJob, OneBandAPageGivesTheCodesInTheirOrder) {
  g_pages = 2;
  PrnRunJob(owner_, Record);
  // Start of job, the first page's band, the empty band after code 1, the second page's band,
  // end of job.
  EXPECT_EQ(Codes(), (std::vector<int>{STARTDOC, NEXTBAND, NEWFRAME, -3, NEXTBAND, ENDDOC}));
  EXPECT_FALSE(g_ownerEnabled);   // the owner is disabled while the job runs
  EXPECT_TRUE(IsWindowEnabled(owner_));
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls[0].rect.right, 2550);   // Letter at 300 dpi
  EXPECT_EQ(g_calls[0].rect.bottom, 3300);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(PrnAbortWindow(), 0);
  std::vector<std::string> files = DirEntries(dir_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "Formidex - orders.app.pdf");
  std::string cmd = "pdfinfo '" + dir_ + "/" + files[0] + "' 2>/dev/null | grep -q '^Pages: *2$'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(PrintJob, CancelStopsTheBandsAndTheEndOfJob) {
  g_pages = 5;
  g_cancelOnBand = true;
  PrnRunJob(owner_, Record);
  EXPECT_EQ(Codes(), (std::vector<int>{STARTDOC, NEXTBAND}));
  EXPECT_TRUE(PrnAborted());
  EXPECT_EQ(PrnAbortWindow(), 0);
  EXPECT_TRUE(g_boxes.empty());       // the user's abort is not reported
  EXPECT_TRUE(DirEntries(dir_).empty());   // nothing was written
}

TEST_F(PrintJob, SpoolerErrorsNotYetReportedAreShown) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {SP_OUTOFMEMORY, "Not enough memory to print."}, {SP_OUTOFDISK, "Not enough disk space to print."},
      {SP_ERROR, "Cannot print."}, {SP_USERABORT, nullptr}, {SP_APPABORT, nullptr},
      {SP_OUTOFMEMORY & ~SP_NOTREPORTED, nullptr},   // the spooler told the user already
  };
  for (const Case& c : cases) {
    g_boxes.clear();
    PrnEndJob(owner_, c.code);
    EXPECT_TRUE(PrnAborted());
    if (c.text) {
      ASSERT_EQ(g_boxes.size(), 1u) << c.code;
      EXPECT_EQ(g_boxes[0], c.text);
    } else {
      EXPECT_TRUE(g_boxes.empty()) << c.code;
    }
  }
}

TEST_F(PrintJob, TheTitleIsCutAndTheBoxStaysOnTheScreen) {
  char title[kPrnTitleField];
  g_file = "/home/user/apps/a very long application name.app";
  PrnJobTitle(title);
  EXPECT_EQ(std::string(title), "Formidex - a very long applicat");
  g_file = "orders.app";

  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(owner_, sx - 60, sy - 40, 400, 300, TRUE);
  POINT pt;
  PrnCenterPoint(owner_, &pt, 200, 100);
  EXPECT_EQ(pt.x, sx - 100);
  EXPECT_EQ(pt.y, sy - 50);
  MoveWindow(owner_, -380, -290, 400, 300, TRUE);
  PrnCenterPoint(owner_, &pt, 200, 100);
  EXPECT_EQ(pt.x, 100);
  EXPECT_EQ(pt.y, 50);
  ShowWindow(owner_, SW_MINIMIZE);
  PrnCenterPoint(owner_, &pt, 200, 100);
  EXPECT_EQ(pt.x, sx / 2);
  EXPECT_EQ(pt.y, sy / 2);

  // The box itself, over a window at the edge, lies wholly on the screen.
  ShowWindow(owner_, SW_RESTORE);
  MoveWindow(owner_, sx - 60, sy - 40, 400, 300, TRUE);
  HWND box = CreateDialog(KrnProgramInstance(), MAKEINTRESOURCE(kPrnAbortDialog), owner_, DLGFNABORT);
  ASSERT_NE(box, 0);
  RECT rc = TstWindowRect(box);
  EXPECT_GE(rc.left, 0);
  EXPECT_LE(rc.right, sx);
  EXPECT_LE(rc.bottom, sy);
  EXPECT_EQ(TstWindowText(GetDlgItem(box, kPrnAbortFileName)), "orders.app");
  DestroyWindow(box);
}

}  // namespace
