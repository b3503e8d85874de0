// File > Print Outline on the PDF printer: the dialog as the user sees it and the job it starts
// (the page count of the PDF against the lines printed), the defaults of header and footer, the
// line layout (the left edge when the indentation leaves too little room, a long value wrapped
// at blanks and continued after the label), Selection Only from level 0, bounded placeholders,
// a font too large for the page, and Printer Setup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/print.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/vantor/calendar.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/testing/testing.h"
#include "resources/fdxids.h"
#include "shell/print.h"
#include "tests/appfile/testfiles.h"
#include "tests/editor/started.h"

namespace {

struct Line {
  int x, y;
  std::string text;
  bool bold;
};
std::vector<Line> g_lines;
// While the job runs: the frame disabled, the box naming the file.
bool g_frameEnabled;
std::string g_boxFile;
// A bold label and the rest of its line make one record.
void RecordLine(int x, int y, const char* text, int len, BOOL bold) {
  g_frameEnabled = IsWindowEnabled(OedFrameWindow()) != FALSE;
  g_boxFile = PrnAbortWindow() ? TstWindowText(GetDlgItem(PrnAbortWindow(), kPrnAbortFileName)) : "";
  if (!bold && !g_lines.empty() && g_lines.back().y == y && g_lines.back().bold) {
    g_lines.back().text.append(text, (size_t)len);
    return;
  }
  g_lines.push_back({x, y, std::string(text, (size_t)len), bold != FALSE});
}

void FixedClock(DateParts* p) {
  *p = DateParts();
  p->year = 2026, p->month = 12, p->day = 27, p->hour = 3, p->minute = 4, p->second = 5;
}


struct DialogSeen {
  std::vector<std::string> faces;
  std::string face, size;
  bool selectionEnabled = true, lineNumbersEnabled = true;
  const char* pickFace = nullptr;
  const char* pickSize = nullptr;
  const char* screenshot = nullptr;
};
std::string ComboSel(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  char t[64] = "";
  LRESULT sel = SendMessage(c, CB_GETCURSEL, 0, 0);
  if (sel >= 0) SendMessage(c, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
  return t;
}
BOOL AnswerPrintDialog(void* ctx) {
  DialogSeen* s = (DialogSeen*)ctx;
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, 1003)) return FALSE;
  HWND faces = GetDlgItem(dlg, 1003);
  s->faces.clear();
  for (int i = 0, n = (int)SendMessage(faces, CB_GETCOUNT, 0, 0); i < n; i++) {
    char t[64] = "";
    SendMessage(faces, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
    s->faces.push_back(t);
  }
  s->face = ComboSel(dlg, 1003);
  s->size = ComboSel(dlg, 1004);
  s->selectionEnabled = IsWindowEnabled(GetDlgItem(dlg, 1002)) != FALSE;
  s->lineNumbersEnabled = IsWindowEnabled(GetDlgItem(dlg, 1005)) != FALSE;
  if (s->screenshot) TstSaveScreenshot(s->screenshot);
  if (s->pickFace) {
    LRESULT at = SendMessage(faces, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)s->pickFace);
    SendMessage(faces, CB_SETCURSEL, (WPARAM)at, 0);
    SendMessage(dlg, WM_COMMAND, 1003, MAKELONG(faces, CBN_SELCHANGE));
  }
  if (s->pickSize) {
    HWND sizes = GetDlgItem(dlg, 1004);
    LRESULT at = SendMessage(sizes, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)s->pickSize);
    SendMessage(sizes, CB_SETCURSEL, (WPARAM)at, 0);
  }
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  return TRUE;
}

class PrintOutline : public StartedIde {
 protected:
  void SetUp() override {
    dir_ = std::string(testing::TempDir()) + "printout_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0700);
    setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
    StartedIde::SetUp();
    g_lines.clear();
    OedSetPrintTextHook(RecordLine);
    OedSetPrintClock(FixedClock);
    OedPrintSettings& s = OedPrintSettingsState();
    saved_ = s;
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/forms.apt";
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
  }
  void TearDown() override {
    OedSetPrintTextHook(nullptr);
    OedSetPrintClock(nullptr);
    OedFreePrintFonts();
    OedPrintSettingsState() = saved_;
    StartedIde::TearDown();
    for (const std::string& f : DirEntries(dir_)) remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }
  // A job with the settings given and a Courier font of that size (a fixed pitch).
  void Run(int points) {
    OedPrintSettings& s = OedPrintSettingsState();
    HDC ic = PrnCreateDefaultDC();
    ASSERT_NE(ic, 0);
    s.font = CreateFont(-(points * 300 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                        FIXED_PITCH, "Courier");
    if (s.boldKeywords) s.bold = CreateFont(-(points * 300 + 36) / 72, 0, 0, 0, FW_BOLD, 0, 0, 0,
                                            ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, "Courier");
    HGDIOBJ old = SelectObject(ic, s.font);
    GetTextMetrics(ic, &tm_);
    SelectObject(ic, old);
    DeleteDC(ic);
    PrnRunJob(OedFrameWindow(), PrnPrintOutlinePage);
  }
  int Pages() {
    std::vector<std::string> files = DirEntries(dir_);
    if (files.size() != 1) return -1;
    std::string cmd = "pdfinfo '" + dir_ + "/" + files[0] + "' 2>/dev/null | sed -n 's/^Pages: *//p'";
    FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p) {
      if (fscanf(p, "%d", &n) != 1) n = -1;
      pclose(p);
    }
    return n;
  }
  const Line* Find(const std::string& start) {
    for (const Line& l : g_lines)
      if (l.text.compare(0, start.size(), start) == 0) return &l;
    return nullptr;
  }
  std::string dir_;
  OedPrintSettings saved_;
  TEXTMETRIC tm_ = {};
};

TEST_F(PrintOutline, TheDialogStartsAJobWhosePagesTheLinesPredict) {
  DialogSeen seen;
  seen.screenshot = getenv("FDX_PRINT_SHOT");
  TstSetModalScript(AnswerPrintDialog, &seen);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PRINTOUTLINE, 0);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  auto at = [&](const char* f) { return std::find(seen.faces.begin(), seen.faces.end(), f) - seen.faces.begin(); };
  ASSERT_LT(at("System"), (long)seen.faces.size());
  EXPECT_EQ(at("System (Fixed)") + 1, at("System"));
  EXPECT_EQ(seen.face, "Arial");
  EXPECT_EQ(seen.size, "10");
  EXPECT_FALSE(seen.selectionEnabled);   // nothing is selected
  EXPECT_FALSE(seen.lineNumbersEnabled);
  EXPECT_EQ(PrnAbortWindow(), 0);
  EXPECT_FALSE(g_frameEnabled);
  EXPECT_EQ(g_boxFile, "forms.apt");
  EXPECT_TRUE(IsWindowEnabled(OedFrameWindow()));   // enabled again after the job
  ASSERT_FALSE(g_lines.empty());
  // Every page: header, blank, body, blank, footer. The lines per page follow from the font.
  int pages = 0;
  for (const Line& l : g_lines)
    if (l.text.find(" Page ") != std::string::npos) pages++;
  EXPECT_EQ(Pages(), pages);
  EXPECT_GE(pages, 2);
  EXPECT_EQ(g_lines[0].text, "      forms.apt            2026-12-27 03:04:05");
  EXPECT_EQ(g_lines.back().text, "forms.apt Page " + std::to_string(pages));
  EXPECT_EQ(g_lines[1].text, "Application Description: Customer entry form");
  // The remembered face comes back at the next opening.
  EXPECT_STREQ(OedPrintSettingsState().face, "Arial");
}

TEST_F(PrintOutline, TheLineLayout) {
  OedPrintSettings& s = OedPrintSettingsState();
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  std::string words;
  for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  ASSERT_TRUE(AttrSetValueText(app, ATTR_OWN, words.c_str(), 0, TRUE));
  s.header[0] = s.footer[0] = 0;
  s.indent = 2;
  s.boldKeywords = TRUE;
  Run(10);
  int cw = tm_.tmAveCharWidth, perLine = 2550 / cw;
  int level = OutlGetDepth(app);
  EXPECT_EQ(g_lines.front().text, "      forms.apt            2026-12-27 03:04:05");   // the defaults
  EXPECT_EQ(g_lines.back().text, "forms.apt Page " + std::to_string(Pages()));
  // A long value breaks after its last blank in the room and goes on under the text after the label.
  const Line* first = Find("Application Description: word0 ");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->bold);
  EXPECT_EQ(first->x, 2 * level * cw);
  EXPECT_LE((int)first->text.size(), perLine - 2 * level);
  EXPECT_NE(first->text.back(), ' ');
  const Line& second = first[1];
  EXPECT_EQ(second.y, first->y + tm_.tmHeight + tm_.tmExternalLeading);
  EXPECT_EQ(second.x, (2 * level + 25) * cw);
  EXPECT_FALSE(second.bold);
  std::string joined = first->text.substr(25) + " " + second.text;
  EXPECT_EQ(words.compare(0, joined.size(), joined), 0) << joined;

  // An indentation that leaves fewer than 20 characters prints at the left edge.
  g_lines.clear();
  for (const std::string& f : DirEntries(dir_)) remove((dir_ + "/" + f).c_str());
  s.indent = (perLine - 20) / 2 + 1;   // one level fits, two do not
  s.boldKeywords = FALSE;
  Run(10);
  HITEM design = OutlFindChild(app, ITYP_DesignOptions, FALSE);
  HITEM reject = OutlGetFirstChildRaw(design);
  ASSERT_EQ(OutlGetDepth(reject), level + 2);
  const Line* deep = Find("Reject Multiple Window Instances?");
  const Line* shallow = Find("Design-time Settings");
  ASSERT_NE(deep, nullptr);
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(deep->x, 0);
  EXPECT_EQ(shallow->x, level + 1 == 1 ? s.indent * cw : 0);
}

TEST_F(PrintOutline, SelectionOnlyStartsAtLevelZero) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM design = OutlFindChild(app, ITYP_DesignOptions, FALSE);
  HITEM state = OutlFindChild(design, ITYP_OutlineState, FALSE);
  OedExpandCollapse(2);   // every line displayed
  TstPump();
  EdcSelectItem(state, TRUE, TRUE, TRUE, 0);
  ASSERT_TRUE(OutlIsSelected(state));
  OedPrintSettings& s = OedPrintSettingsState();
  s.selectionOnly = TRUE;
  s.displayAttributes = TRUE;
  Run(10);
  ASSERT_EQ(g_lines.size(), 3u);   // header, the line, footer
  EXPECT_EQ(g_lines[1].text, "Outline Window State: Normal");
  EXPECT_EQ(g_lines[1].x, 0);
  EXPECT_EQ(Pages(), 1);
}

TEST_F(PrintOutline, PlaceholdersAreBoundedAndAHugeFontEndsTheJob) {
  std::string longName = dir_ + "/an application with a rather long file name of its own.apt";
  std::string text;
  if (FILE* f = fopen((std::string(FDX_SOURCE_DIR) + "/samples/forms.apt").c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  FILE* f = fopen(longName.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  ASSERT_EQ(OedFileOpen(longName.c_str(), 0, 0), 1);
  std::string header;
  for (int i = 0; i < 60; i++) header += "%A";
  char buf[1000];
  memset(buf, 'x', sizeof buf);
  int n = PrnExpandTitle(buf, sizeof buf, header.c_str(), 1);
  EXPECT_EQ(n, 999);
  EXPECT_EQ(buf[999], 0);
  // Either case, an unknown letter gives nothing, other characters are copied.
  n = PrnExpandTitle(buf, sizeof buf, "%p/%P %x%d %t 100%", 7);
  EXPECT_STREQ(buf, "7/7 2026-12-27 03:04:05 100");
  remove(longName.c_str());

  // 500 points: not one body line fits on the page; the job ends instead of printing blank pages.
  Run(500);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_LE(Pages(), 1);
}

// Without a printer there is no face to make a font of: the box names it and the dialog stays.
int g_answers;
BOOL OkThenCancel(void*) {
  HWND dlg = GetActiveWindow();
  if (!dlg || !GetDlgItem(dlg, 1003)) return FALSE;
  PostMessage(dlg, WM_COMMAND, g_answers++ == 0 ? IDOK : IDCANCEL, 0);
  return TRUE;
}
TEST_F(PrintOutline, AFontThatCannotBeMadeKeepsTheDialogOpen) {
  WriteProfileString("windows", "device", "");
  g_answers = 0;
  TstSetModalScript(OkThenCancel, nullptr);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PRINTOUTLINE, 0);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(g_answers, 2);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0], "Could not create font: ");
  EXPECT_TRUE(g_lines.empty());
  EXPECT_TRUE(DirEntries(dir_).empty());
}

TEST_F(PrintOutline, PrinterSetupMakesTheChosenPrinterTheDefault) {
  WriteProfileString("windows", "device", "");
  TstSetModalScript([](void*) -> BOOL {
    HWND dlg = GetActiveWindow();
    if (!dlg || dlg == OedFrameWindow()) return FALSE;
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
    return TRUE;
  }, nullptr);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_PRINTSETUP, 0);
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  char device[81] = "";
  GetProfileString("windows", "device", "", device, sizeof device);
  EXPECT_STREQ(device, "PDF Printer,PDF,FILE:");
}

}  // namespace
