// The engine as its host drives it: the library loaded by LoadLibrary("plovr20.dll"), templates
// built through the engine window, reports run in a report window from a creation block with
// records and inputs fed through the callbacks, and the results read back from the text and PDF
// files it prints and from the notifications it sends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/plovr/plvint.h"
#include "platform/vantor/number.h"
#include "platform/win/testing/testing.h"
#include "platform/win/win.h"
#include "tests/plovr/plvtest.h"

namespace {

// Win16 convention: a handle below 32 is an error code, so both the release in TearDown and the
// fixture's SetUp compare with 32 rather than with zero.
HINSTANCE g_lib;

// One process runs one case under CTest; the library is loaded once for it, after the window
// system started, as a program loads it.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    TstBegin();
    CtlRegisterClasses(0);   // the program's start registers the controls
    // Has to be set before LoadLibrary, which is given a bare file name without a directory.
    setenv("FORMIDEX_LIBPATH", PLOVR_DIR, 1);
    g_lib = LoadLibrary("PLOVR20.DLL");
  }
  void TearDown() override {
    if (g_lib >= 32) FreeLibrary(g_lib);
    TstEnd();
  }
};
// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// The pointers are borrowed. Literals do for the short cases; a test that builds its strings must
// keep them in place for as long as a run can fetch them.
struct Record {
  const char* region;
  const char* name;
  const char* amount;
};
std::vector<Record> g_records;
// Index of the current record, moved by FetchRecord and read by FetchInput. It is not reset in
// SetUp because a run begins with a fetch that has fFirst set.
size_t g_next;
std::vector<WORD> g_notes;
// Handles passed to the engine as string values. They stay allocated until TearDown, after the
// test body has closed its windows.
std::vector<HGLOBAL> g_strings;
HWND g_hwndCancel;         // a window told to cancel when the second page's header comes
bool g_badNumber;

// Rewinding on fFirst lets one window run the report several times, as when it prints to two
// files. With three records the calls answer TRUE at indexes 0, 1 and 2 and FALSE at 3; with no
// records the first call already answers FALSE.
BOOL FetchRecord(HWND, WORD, BOOL fFirst) {
  if (fFirst) g_next = 0;
  else g_next++;
  return g_next < g_records.size();
}

// Supplies one input of the current record: id 1 is the region, 2 the name, 3 the amount. The
// index is not checked, so a call is valid only after FetchRecord has answered TRUE. The engine
// fills in ivType beforehand, and the callback checks that against the kind of value it is about
// to store.
BOOL FetchInput(HWND, WORD id, BYTE* rec) {
  const Record& r = g_records[g_next];
  if (id == 3) {
    EXPECT_EQ(GetWord(rec, ivType), PLV_NUMBER);
    NumFromText(rec + ivNumber, r.amount);
    // Spoils the number after a correct conversion, so the failure arises when the engine reads
    // the value and not in NumFromText.
    if (g_badNumber) rec[ivNumber] = 0x0F;
    return TRUE;
  }
  EXPECT_EQ(GetWord(rec, ivType), PLV_STRING);
  const char* s = id == 1 ? r.region : r.name;
  // One byte more than strlen, for the terminator that strcpy writes.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
  strcpy((char*)GlobalLock(h), s);
  // Unlocked before it is handed over, because the record carries the movable handle and not the
  // pointer.
  GlobalUnlock(h);
  g_strings.push_back(h);
  SetWord(rec, ivHandle, h);
  return TRUE;
}

int g_pageHeaders;
// Records each code in order of arrival. The && chain counts page headers even when no cancel
// window is set, since the increment comes before that test; the cancel goes out at exactly the
// second header and not at later ones.
LRESULT Notify(HWND, WORD code) {
  g_notes.push_back(code);
  if (code == PlvSectionCode(PLV_SECT_PAGEHEADER) && ++g_pageHeaders == 2 && g_hwndCancel)
    SendMessage(g_hwndCancel, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// Message boxes answered by script: the last text and how many came.
struct Told {
  // Each answer overwrites the text, so it holds the last message, while count tells whether there
  // were more.
  std::string text;
  int count = 0;
  // The context is the Told object given to TstSetMessageBoxScript. That object is a local of the
  // test, so the tests take the script away before it goes out of scope.
  static int Answer(HWND, LPCSTR text, LPCSTR, UINT, void* ctx) {
    ((Told*)ctx)->text = text;
    ((Told*)ctx)->count++;
    return IDOK;
  }
};

// Two records of one region and one of another give a single change of group, and the page used by
// sales.plv is low enough for them to need two pages.
const std::vector<Record> kThree = {{"East", "Ann", "10"}, {"East", "Bob", "20"}, {"West", "Cy", "5"}};

class PlvHost : public ::testing::Test {
 protected:
  std::string dir_;
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no case goes on without the
    // library.
    ASSERT_GE(g_lib, 32) << "libplovr20.so did not load";
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char tmpl[] = "/tmp/plovr_XXXXXX";
    dir_ = mkdtemp(tmpl);
    g_records = kThree;
    g_notes.clear();
    g_pageHeaders = 0;
    g_hwndCancel = 0;
    g_badNumber = false;
  }
  void TearDown() override {
    for (HGLOBAL h : g_strings) GlobalFree(h);
    g_strings.clear();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
  }
  // A missing file reads as an empty string, so a test that expected output fails in its
  // comparison instead of stopping here.
  static std::string Read(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }
  // The report window over a template file, as the run time opens one.
  HWND OpenReport(const std::string& path, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = 0) {
    BYTE blk[rcbSize] = {};
    // The block starts zeroed and the copy stops one short of the limit, so even a name that is
    // cut ends in a zero byte.
    strncpy((char*)blk + rcbFileName, path.c_str(), PLV_MAX_FILE_NAME - 1);
    OFSTRUCT of;
    HFILE h = OpenFile(path.c_str(), &of, OF_READ);
    // Here the window gets an open file as well as the name. The tests that fill their own block
    // leave this word zero, and the window opens the file by its name.
    SetWord(blk, rcbFile, (WORD)h);
    // The block has a DWORD for the notification procedure, so it travels as a token and not as a
    // function pointer.
    SetDword(blk, rcbNotify, (DWORD)PlvNotifyToToken(Notify));
    // For a child window CreateWindow takes the menu argument as the child's identifier, so no
    // menu may be passed there.
    HMENU menu = (style & WS_CHILD) ? 0 : LoadMenu(0, "repovue");
    HWND hwnd = CreateWindow(PLV_CLASS_REPORT, "Sales", style, 0, 0, 640, 480, parent, menu, 0, blk);
    if (!hwnd) return 0;
    HWND engine = (HWND)LOWORD(SendMessage(hwnd, PLV_GETENGINE, 0, 0));
    // The engine window exists as soon as the report window does. Its callbacks, 1 for records and
    // 2 for inputs, go in before anything runs the report.
    SendMessage(engine, PLV_SETCALLBACK, 1, (LPARAM)&FetchRecord);
    SendMessage(engine, PLV_SETCALLBACK, 2, (LPARAM)&FetchInput);
    return hwnd;
  }
  static HWND Engine(HWND report) { return (HWND)LOWORD(SendMessage(report, PLV_GETENGINE, 0, 0)); }
  // Prints through the engine window and returns the code left in the record, not the reply of the
  // message. The range first to last is meant for calls with all set to false; the other callers
  // leave it at zero.
  WORD PrintToFile(HWND report, const std::string& out, WORD format, bool all = true, int first = 0, int last = 0) {
    BYTE rec[pfSize] = {};
    SetWord(rec, pfAll, all);
    SetWord(rec, pfFirst, (WORD)first);
    SetWord(rec, pfLast, (WORD)last);
    SetWord(rec, pfFormat, format);
    strcpy((char*)rec + pfFile, out.c_str());
    rec[pfFlags] = 2;
    HWND e = Engine(report);
    // The temporary vector lives until the end of the full expression, which covers the whole
    // synchronous SendMessage.
    EXPECT_NE(SendMessage(e, PLV_OPENPRINT, 0, (LPARAM)std::vector<BYTE>(44).data()), 0);
    SendMessage(e, PLV_PRINTTOFILE, 0, (LPARAM)rec);
    return GetWord(rec, pfResult);
  }
};

TEST_F(PlvHost, LoadingRegistersTheTwoClassesAndTheMenu) {
  WNDCLASS wc;
  EXPECT_TRUE(GetClassInfo(0, PLV_CLASS_REPORT, &wc));
  EXPECT_TRUE(GetClassInfo(0, PLV_CLASS_ENGINE, &wc));
  HMENU menu = LoadMenu(0, "repovue");
  ASSERT_TRUE(menu);
  char text[64];
  GetMenuString(GetSubMenu(menu, 1), PLV_CMD_NEXTPAGE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Next");
  DestroyMenu(menu);
  // A second load under another letter case gives the same handle and raises the use count. The
  // FreeLibrary after it gives back that one use, so the library stays loaded for the other tests.
  EXPECT_EQ(LoadLibrary("plovr20.dll"), g_lib);
  FreeLibrary(g_lib);
}

// The page breaks, the break header and footer on a change of region, page header and footer.
const char* const kThreeText =
    "Name                                        Amount\r\n"
    "Sales\r\n"
    "East\r\n"
    "Ann                                          10.00\r\n"
    "Bob                                          20.00\r\n"
    "End of region\r\n"
    "West\r\n"
    "                             Page 1\r\n"
    "\f"
    "Name                                        Amount\r\n"
    "Cy                                            5.00\r\n"
    "End of region\r\n"
    "End of report\r\n"
    "                             Page 2\r\n";

// The header for West still fits at the foot of page 1, while its one record starts page 2 under a
// repeated page header. The report header "Sales" is printed once, and a form feed stands between
// the pages but not after the last.
TEST_F(PlvHost, PrintsTheReportAsTextWithBreaksAndPageBands) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  std::string out = dir_ + "/out.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  EXPECT_EQ(Read(out), kThreeText);
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, NotifiesEverySectionInOrderForATwoPageReport) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(PrintToFile(hwnd, dir_ + "/out.txt", PLV_FILE_TEXT), PLV_PRINT_OK);
  // Read beside kThreeText: 1024 opens the run, 2306 is the page header, 2308 the report header,
  // 2311 a break header, 2310 a detail, 2325 a break footer, 2307 the page footer, 2309 the report
  // footer, and 1792 ends it. The 2311 just before the first 2307 is the West header at the foot
  // of page 1.
  const std::vector<WORD> kExpected = {1024, 2306, 2308, 2311, 2310, 2310, 2325, 2311,
                                       2307, 2306, 2310, 2325, 2309, 2307, 1792};
  EXPECT_EQ(g_notes, kExpected);
  DestroyWindow(hwnd);
  // Closing the window after a finished print must add no second end code, so the count is
  // compared again after DestroyWindow.
  EXPECT_EQ(g_notes.size(), kExpected.size()) << "the end is told once";
}

// Two break levels: a change of the outer one closes the inner group first and opens both again;
// the run's date prints by its picture.
TEST_F(PlvHost, NestsBreakGroupsAndPrintsTheRunDate) {
  std::string t = PlvTestFile("sales.plv");
  // The higher page keeps all 18 expected lines on one page, so page breaks do not mix with the
  // group breaks under test.
  t = PlvTestEdit(t, "PAGE 8500 3000", "PAGE 8500 11000");
  // The second number of a BREAK line is the input it watches: level 1 follows the region, and the
  // added level 2 follows the name.
  t = PlvTestEdit(t, "BREAK 1 1\n", "BREAK 1 1\nBREAK 2 2\n");
  t = PlvTestEdit(t, "BAND DETAIL 250\n", "BAND BREAKHEADER 2 250\nFIELD 1200 0 3000 LEFT \"Arial\" 10 - INPUT 2 \"\"\n"
                                         "BAND DETAIL 250\n");
  t = PlvTestEdit(t, "BAND PAGEFOOTER 250\n", "BAND BREAKFOOTER 2 250\nFIELD 1200 0 3000 LEFT \"Arial\" 10 - TEXT 0 \"--\"\n"
                                             "BAND PAGEFOOTER 250\n");
  t = PlvTestEdit(t, "TEXT 0 \"End of report\"", "DATE 0 \"yyyy-MM-dd\"");
  ASSERT_FALSE(t.empty());
  // The last two records share the name Bob but not the region. Comparing names alone would find
  // no inner break there; the expected text still closes the inner group with "--", closes East,
  // and opens West and Bob again.
  g_records = {{"East", "Ann", "1"}, {"East", "Ann", "2"}, {"East", "Bob", "3"}, {"West", "Bob", "4"}};
  HWND hwnd = OpenReport(Write("nested.plv", t));
  ASSERT_TRUE(hwnd);
  std::string out = dir_ + "/nested.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  char today[16];
  time_t now = time(nullptr);
  strftime(today, sizeof today, "%Y-%m-%d", localtime(&now));
  // A name of 3 letters, 43 spaces and an amount of 4 characters make 50, the width of the title
  // line, so the amounts end under the word Amount.
  std::string amount = std::string(43, ' ');
  EXPECT_EQ(Read(out), "Name                                        Amount\r\n"
                       "Sales\r\n"
                       "East\r\n"
                       "  Ann\r\n"
                       "Ann" + amount + "1.00\r\n"
                       "Ann" + amount + "2.00\r\n"
                       "  --\r\n"
                       "  Bob\r\n"
                       "Bob" + amount + "3.00\r\n"
                       "  --\r\n"
                       "End of region\r\n"
                       "West\r\n"
                       "  Bob\r\n"
                       "Bob" + amount + "4.00\r\n"
                       "  --\r\n"
                       "End of region\r\n" +
                       today + "\r\n"
                       "                             Page 1\r\n");
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, PrintsAPageRangeAndAnEmptyReport) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  std::string out = dir_ + "/two.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT, false, 2, 2), PLV_PRINT_OK);
  // The expected text starts just past the form feed. A range printed alone therefore has no
  // leading page separator, and its page keeps the number 2 from the full report.
  EXPECT_EQ(Read(out), std::string(kThreeText).substr(std::string(kThreeText).find('\f') + 1));
  DestroyWindow(hwnd);
  // Without records the page header, report header, report footer and page footer still print, but
  // no group or detail band does.
  g_records.clear();
  hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  EXPECT_EQ(Read(out), "Name                                        Amount\r\nSales\r\nEnd of report\r\n"
                       "                             Page 1\r\n");
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, FiveHundredRecordsMatchTheGoldenText) {
  // g_records keeps pointers into these strings. Static storage lets them outlive the test body,
  // since g_records holds them until the next SetUp.
  static std::vector<std::string> names;
  names.clear();
  g_records.clear();
  // All names are added before the first c_str() is taken. Growing the vector moves the strings,
  // which would leave pointers taken earlier dangling, so the two loops must not be merged.
  for (int i = 0; i < 500; i++) names.push_back("Customer " + std::to_string(i + 1));
  static char amounts[500][16];
  for (int i = 0; i < 500; i++) {
    // Repeatable amounts of varying width: i = 27 gives 999.27 and i = 28 gives 36.28, because
    // 1036 wraps at 1000.
    snprintf(amounts[i], sizeof amounts[i], "%d.%02d", (i * 37) % 1000, i % 100);
    // Groups of 200, 220 and 80 records, with the region changing at i = 200 and i = 420.
    g_records.push_back(Record{i < 200 ? "North" : i < 420 ? "South" : "West", names[(size_t)i].c_str(), amounts[i]});
  }
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  std::string out = dir_ + "/500.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  EXPECT_EQ(Read(out), PlvTestFile("golden500.txt"));
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, PrintsToAPdfFileAndToThePrinter) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  // The second name has no pdf extension: the format field decides what is written, and the file
  // must appear under exactly the name given.
  for (const char* name : {"/out.pdf", "/out.bin"}) {
    SCOPED_TRACE(name);
    std::string out = dir_ + name;
    EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_PDF), PLV_PRINT_OK);
    std::string pdf = Read(out);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    size_t pages = 0;
    for (size_t at = 0; (at = pdf.find("/Type /Page\n", at)) != std::string::npos; at++) pages++;
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  }
  // Printing to out.bin must leave no second file with a longer name beside it.
  EXPECT_EQ(access((dir_ + "/out.bin.plovr.pdf").c_str(), F_OK), -1);
  EXPECT_EQ(PrintToFile(hwnd, dir_ + "/x", 7), PLV_PRINT_FAILED) << "an unknown format";
  DestroyWindow(hwnd);

  // Printing (1060): copies of a page range to the PDF printer's folder.
  setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
  hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  BYTE rec[prSize] = {};
  SetWord(rec, prAll, 1);
  // Two copies of a two-page report make the four pages counted in the PDF below.
  SetWord(rec, prCopies, 2);
  HWND e = Engine(hwnd);
  SendMessage(e, PLV_SETCAPTION, 0, (LPARAM) "Report Print");
  // The document's name becomes the name of the file in the printer's folder, Quarter.pdf.
  SendMessage(e, PLV_SETDOCUMENT, 0, (LPARAM) "Quarter");
  EXPECT_NE(SendMessage(e, PLV_PRINT, 0, (LPARAM)rec), 0);
  EXPECT_EQ(GetWord(rec, prResult), PLV_PRINT_OK);
  std::string pdf = Read(dir_ + "/Quarter.pdf");
  EXPECT_NE(pdf.find("/Count 4"), std::string::npos);
  unsetenv("FORMIDEX_PRINT_DIR");
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, ACancelledPrintEndsWithCodeNine) {
  setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
  // A local struct with a static member gives a plain function, as PlvNotifyToToken is given
  // elsewhere, next to the test that uses it.
  struct Finder {
    static LRESULT Note(HWND h, WORD code) {
      // The print dialog exists only while printing, so it is looked up from inside the run, at
      // the first page header. Notify is called afterwards and counts that header as 1; the next
      // header makes it 2 and sends the cancel. The run is thus stopped on its second page, after
      // one page has gone through.
      if (code == PlvSectionCode(PLV_SECT_PAGEHEADER) && !g_hwndCancel) {
        g_hwndCancel = TstFindWindow(nullptr, "Report Print");
        EXPECT_TRUE(g_hwndCancel);
        if (g_hwndCancel) {
          char line[64];
          GetDlgItemText(g_hwndCancel, IDC_PLV_LINE1, line, sizeof line);
          EXPECT_STREQ(line, "Monthly sales");
          // The dialog is on the screen with its Cancel button drawn.
          TstPump();
          RECT br = TstWindowRect(GetDlgItem(g_hwndCancel, IDCANCEL));
          EXPECT_EQ(TstScreenPixel(br.left + 4, br.top + 4), RGB(192, 192, 192));
        }
      }
      return Notify(h, code);
    }
  };
  // Filled by hand because OpenReport has Notify built in, and this case needs its own procedure
  // in the block when the window is created.
  BYTE blk[rcbSize] = {};
  std::string path = Write("sales.plv", PlvTestFile("sales.plv"));
  strcpy((char*)blk + rcbFileName, path.c_str());
  SetDword(blk, rcbNotify, (DWORD)PlvNotifyToToken(Finder::Note));
  HWND hwnd = CreateWindow(PLV_CLASS_REPORT, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, blk);
  ASSERT_TRUE(hwnd);
  HWND e = Engine(hwnd);
  SendMessage(e, PLV_SETCALLBACK, 1, (LPARAM)&FetchRecord);
  SendMessage(e, PLV_SETCALLBACK, 2, (LPARAM)&FetchInput);
  SendMessage(e, PLV_SETCAPTION, 0, (LPARAM) "Report Print");
  SendMessage(e, PLV_SETLINE, 1, (LPARAM) "Monthly sales");
  // Cleared after the set-up, so the header count that triggers the cancel starts with the print
  // itself.
  g_notes.clear();
  g_pageHeaders = 0;
  BYTE rec[prSize] = {};
  SetWord(rec, prAll, 1);
  SetWord(rec, prCopies, 1);
  EXPECT_NE(SendMessage(e, PLV_PRINT, 0, (LPARAM)rec), 0);
  EXPECT_EQ(GetWord(rec, prResult), PLV_PRINT_CANCELLED);
  EXPECT_EQ(g_notes.back(), PLV_NOTE_END);
  // The dialog must be gone by the time PLV_PRINT returns, even though the cancel came from a
  // notification inside the run.
  EXPECT_FALSE(TstFindWindow(nullptr, "Report Print")) << "the print dialog is gone";
  unsetenv("FORMIDEX_PRINT_DIR");
  DestroyWindow(hwnd);
}

TEST_F(PlvHost, ViewCommandsReachTheRightPages) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_NEXTPAGE, 0), 0) << "not started";
  EXPECT_NE(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_START, 0), 0);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  TstPump();
  // One command with the reply and caption expected after it. A cmd of 0 sends nothing and checks
  // the caption as it stands.
  struct Step {
    WORD cmd;
    LPARAM lParam;
    LRESULT reply;
    const char* caption;
  };
  // The steps depend on each other, as each starts from the page the last one left. A move that
  // changes the page replies 1. Previous on page 1, next on page 2 and a go to page 3 reply 0 and
  // leave the caption alone; the two size commands reply 1 and keep the page.
  const Step kSteps[] = {
      {0, 0, 0, "Sales - Page 1 of 2"},
      {PLV_CMD_PREVPAGE, 0, 0, "Sales - Page 1 of 2"},
      {PLV_CMD_NEXTPAGE, 0, 1, "Sales - Page 2 of 2"},
      {PLV_CMD_NEXTPAGE, 0, 0, "Sales - Page 2 of 2"},
      {PLV_CMD_PREVPAGE, 0, 1, "Sales - Page 1 of 2"},
      {PLV_CMD_LASTPAGE, 0, 1, "Sales - Page 2 of 2"},
      {PLV_CMD_FIRSTPAGE, 0, 1, "Sales - Page 1 of 2"},
      {PLV_CMD_GOTOPAGE, 2, 1, "Sales - Page 2 of 2"},
      {PLV_CMD_GOTOPAGE, 3, 0, "Sales - Page 2 of 2"},
      {PLV_CMD_SIZEACTUAL, 0, 1, "Sales - Page 2 of 2"},
      {PLV_CMD_SIZEFIT, 0, 1, "Sales - Page 2 of 2"},
  };
  Told told;
  TstSetMessageBoxScript(Told::Answer, &told);
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.caption);
    if (s.cmd) {
      EXPECT_EQ(SendMessage(hwnd, PLV_COMMAND, s.cmd, s.lParam), s.reply) << s.cmd;
    }
    EXPECT_EQ(TstWindowText(hwnd), s.caption);
    // The style bit shows whether the window has a horizontal scroll bar at this moment.
    bool fBar = (GetWindowLong(hwnd, GWL_STYLE) & WS_HSCROLL) != 0;
    if (s.cmd == PLV_CMD_SIZEACTUAL) {
      EXPECT_TRUE(fBar) << "the actual size scrolls";
    }
    if (s.cmd == PLV_CMD_SIZEFIT) {
      EXPECT_FALSE(fBar) << "a fitted page does not";
    }
  }
  EXPECT_EQ(told.text, "There is no page 3.");
  // The menu sends the same commands, and the page keys move through the pages.
  SendMessage(hwnd, WM_COMMAND, PLV_CMD_FIRSTPAGE, 0);
  EXPECT_EQ(TstWindowText(hwnd), "Sales - Page 1 of 2");
  // Key presses go to the window with the focus, so the view needs it before the page keys are
  // tried.
  SetFocus(hwnd);
  TstKey(VK_NEXT);
  EXPECT_EQ(TstWindowText(hwnd), "Sales - Page 2 of 2");
  TstKey(VK_HOME);
  EXPECT_EQ(TstWindowText(hwnd), "Sales - Page 1 of 2");
  // At the actual size in a low window the page scrolls both ways, within its size.
  SendMessage(hwnd, PLV_COMMAND, PLV_CMD_SIZEACTUAL, 0);
  // At this size the actual page is larger than the window in both directions, which the vertical
  // and horizontal checks below both need.
  MoveWindow(hwnd, 0, 0, 400, 200, TRUE);
  EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  SendMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(GetScrollPos(hwnd, SB_VERT), 0);
  SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  int lo, hi;
  GetScrollRange(hwnd, SB_VERT, &lo, &hi);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), hi);
  // The low word carries the wanted position. 5000 is past the end of the range, so the bar has to
  // stop at its upper limit.
  SendMessage(hwnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(5000, 0));
  GetScrollRange(hwnd, SB_HORZ, &lo, &hi);
  EXPECT_EQ(GetScrollPos(hwnd, SB_HORZ), hi);
  TstSetMessageBoxScript(nullptr, nullptr);
  DestroyWindow(hwnd);
  // Unlike a print, which ends its own run, the started view stays open until its window is
  // destroyed.
  EXPECT_EQ(g_notes.back(), PLV_NOTE_END) << "closing the view ends the report";
}

TEST_F(PlvHost, ADamagedTemplateIsRefusedWithAMessage) {
  Told told;
  TstSetMessageBoxScript(Told::Answer, &told);
  // The template has three inputs, so a break on input 9 is a reference that cannot be resolved.
  // The expected message names the line of the file as well as the cause.
  std::string path = Write("bad.plv", PlvTestEdit(PlvTestFile("sales.plv"), "BREAK 1 1", "BREAK 1 9"));
  EXPECT_FALSE(OpenReport(path));
  EXPECT_EQ(told.text, "The report template " + path + " cannot be read: line 8: there is no input 9.");
  // Emptied so that the next check cannot pass on the message from the damaged file.
  told = Told();
  BYTE blk[rcbSize] = {};
  strcpy((char*)blk + rcbFileName, (dir_ + "/none.plv").c_str());
  EXPECT_FALSE(CreateWindow(PLV_CLASS_REPORT, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, blk));
  EXPECT_NE(told.text.find("Cannot open the report template"), std::string::npos) << told.text;
  // Creation without any block must fail too, and not crash on the null pointer.
  EXPECT_FALSE(CreateWindow(PLV_CLASS_REPORT, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr));
  TstSetMessageBoxScript(nullptr, nullptr);
}

TEST_F(PlvHost, AValueThatDoesNotFitIsLeftEmptyAndToldOnce) {
  Told told;
  TstSetMessageBoxScript(Told::Answer, &told);
  g_badNumber = true;
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  std::string out = dir_ + "/out.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  // All three records carry a spoiled amount, yet one message comes, and the print still ends as a
  // success.
  EXPECT_EQ(told.count, 1);
  EXPECT_NE(told.text.find("Report input Amount"), std::string::npos) << told.text;
  // The line ends right after the name: the amount is left empty, and no trailing spaces stand in
  // for it.
  EXPECT_NE(Read(out).find("Ann\r\n"), std::string::npos);
  TstSetMessageBoxScript(nullptr, nullptr);
  DestroyWindow(hwnd);
}

// A child report window fills its host as the host sizes it; the fitted page is drawn in the
// middle of it, white on grey, with the report's text on it.
TEST_F(PlvHost, AChildReportShowsTheFittedPageInItsHost) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "PlvTestHost";
  RegisterClass(&wc);
  // WS_CLIPCHILDREN keeps the host's own background painting off the report window, whose pixels
  // are read below.
  HWND host = CreateWindow("PlvTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 500,
                           0, 0, 0, nullptr);
  RECT rc;
  GetClientRect(host, &rc);
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")), WS_CHILD | WS_VISIBLE, host);
  ASSERT_TRUE(hwnd);
  // OpenReport creates the window at a fixed 640 by 480, so it is sized to the host's client area
  // before the run is started and drawn.
  MoveWindow(hwnd, 0, 0, rc.right, rc.bottom, TRUE);
  SendMessage(hwnd, PLV_COMMAND, PLV_CMD_START, 0);
  TstPump();
  EXPECT_EQ(TstWindowText(hwnd), "Sales") << "a child keeps its title";
  RECT r = TstClientRectOnScreen(hwnd);
  int midX = (r.left + r.right) / 2;
  // Two pixels in from the corner lies the grey surround; 14 pixels down in the middle lies the
  // white page, above its text.
  EXPECT_EQ(TstScreenPixel(r.left + 2, r.top + 2), RGB(128, 128, 128));
  EXPECT_EQ(TstScreenPixel(midX, r.top + 14), RGB(255, 255, 255));
  // Ink on the page: the page header's text near its top left.
  int ink = 0;
  // Counts black pixels in the left half of a strip 100 rows high. A minimum count rather than an
  // exact picture keeps the check independent of how the font is drawn.
  for (int y = r.top + 20; y < r.top + 120; y++)
    for (int x = r.left; x < midX; x++) ink += TstScreenPixel(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 20);
  TstSaveScreenshot((dir_ + "/child.png").c_str());
  // Destroying the host takes the child with it, and that must end the report just as closing a
  // report window directly does.
  DestroyWindow(host);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_notes.back(), PLV_NOTE_END);
}

// Modal scripts: the first wait of a dialog gets Enter, after the page to go to when one is set.
int g_waits;
// The text to type into the page dialog, or null when the dialog expected is a print dialog, which
// gets Enter alone.
const char* g_gotoPage;
BOOL EnterOnce(void*) {
  // The count goes up on each call, so the first wait is answered and later ones get FALSE.
  // Callers set g_waits to 0 before each dialog they want answered; otherwise the script does
  // nothing.
  if (g_waits++) return FALSE;
  if (g_gotoPage) {
    HWND dlg = TstFindWindow(nullptr, "Go To Page");
    char shown[8] = "";
    GetDlgItemText(dlg, IDC_PLV_PAGE, shown, sizeof shown);
    EXPECT_STREQ(shown, "1") << "the page shown";
    SetDlgItemText(dlg, IDC_PLV_PAGE, g_gotoPage);
  }
  TstKeyDown(VK_RETURN, '\r');
  TstKeyUp(VK_RETURN);
  return TRUE;
}

// Print from the view: the print dialog (answered with Enter) and the pages to the PDF printer.
TEST_F(PlvHost, PrintsFromTheViewThroughThePrintDialog) {
  setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  SendMessage(hwnd, PLV_COMMAND, PLV_CMD_START, 0);
  g_waits = 0;
  g_gotoPage = nullptr;
  TstSetModalScript(EnterOnce, nullptr);
  EXPECT_NE(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_PRINT, 0), 0);
  TstSetModalScript(nullptr, nullptr);
  // The PDF is named after the template here, since no document name was set; it is accepted with
  // or without the .plv part.
  std::string pdf = Read(dir_ + "/sales.plv.pdf");
  if (pdf.empty()) pdf = Read(dir_ + "/sales.pdf");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  // With the modal script taken away nothing answers the dialog, and the command must reply 0.
  EXPECT_EQ(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_PRINT, 0), 0) << "a dialog left alone prints nothing";
  // Go to page without a number asks for it; the printer set-up is the print dialog's other form.
  g_waits = 0;
  // A GOTOPAGE with 0 as its page opens the dialog. It must show 1, the page in view, before the
  // script replaces that with 2.
  g_gotoPage = "2";
  TstSetModalScript(EnterOnce, nullptr);
  EXPECT_NE(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_GOTOPAGE, 0), 0);
  EXPECT_EQ(TstWindowText(hwnd), "Sales - Page 2 of 2");
  g_waits = 0;
  // Cleared because the script is still installed and would otherwise look for the page dialog
  // while the print set-up is open.
  g_gotoPage = nullptr;
  EXPECT_NE(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_PRINTSETUP, 0), 0);
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_PRINTSETUP, 0), 0) << "cancelled";
  unsetenv("FORMIDEX_PRINT_DIR");
  DestroyWindow(hwnd);
}

// The host may close the report from a notification in the middle of a run: the run stops and
// nothing that went away is used.
HWND g_hwndClose;
// Closes the window at the first page footer that arrives. The code is recorded before that, so
// g_notes keeps the order in which the engine sent them.
LRESULT CloseOnSecondPage(HWND h, WORD code) {
  Notify(h, code);
  if (code == PlvSectionCode(PLV_SECT_PAGEFOOTER) && g_hwndClose) {
    HWND w = g_hwndClose;
    // Cleared before DestroyWindow, because closing sends the end code back through this same
    // procedure while the call is in progress. The handle can therefore be destroyed once at most.
    g_hwndClose = 0;
    DestroyWindow(w);
  }
  return 0;
}

TEST_F(PlvHost, ClosingTheReportDuringItsRunStopsTheRun) {
  std::string path = Write("sales.plv", PlvTestFile("sales.plv"));
  // The same closing during three kinds of run: 0 starts the view, 1 prints to a file, 2 prints to
  // the printer. The window is made anew for each.
  for (int how = 0; how < 3; how++) {
    SCOPED_TRACE(how);
    BYTE blk[rcbSize] = {};
    strcpy((char*)blk + rcbFileName, path.c_str());
    SetDword(blk, rcbNotify, (DWORD)PlvNotifyToToken(CloseOnSecondPage));
    HWND hwnd = CreateWindow(PLV_CLASS_REPORT, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, blk);
    ASSERT_TRUE(hwnd);
    HWND e = Engine(hwnd);
    SendMessage(e, PLV_SETCALLBACK, 1, (LPARAM)&FetchRecord);
    SendMessage(e, PLV_SETCALLBACK, 2, (LPARAM)&FetchInput);
    g_hwndClose = hwnd;
    g_notes.clear();
    if (how == 0) {
      EXPECT_EQ(SendMessage(hwnd, PLV_COMMAND, PLV_CMD_START, 0), 0);
    } else if (how == 1) {
      BYTE rec[pfSize] = {};
      SetWord(rec, pfAll, 1);
      SetWord(rec, pfFormat, PLV_FILE_TEXT);
      strcpy((char*)rec + pfFile, (dir_ + "/gone.txt").c_str());
      EXPECT_EQ(SendMessage(e, PLV_PRINTTOFILE, 0, (LPARAM)rec), 0);
      // The message replies 0, but the caller's record must still receive its result, although the
      // engine window was destroyed inside the call.
      EXPECT_EQ(GetWord(rec, pfResult), PLV_PRINT_FAILED);
    } else {
      setenv("FORMIDEX_PRINT_DIR", dir_.c_str(), 1);
      BYTE rec[prSize] = {};
      SetWord(rec, prAll, 1);
      EXPECT_EQ(SendMessage(e, PLV_PRINT, 0, (LPARAM)rec), 0);
      EXPECT_EQ(GetWord(rec, prResult), PLV_PRINT_FAILED);
      unsetenv("FORMIDEX_PRINT_DIR");
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(e));
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.back(), PLV_NOTE_END) << "told once, when the window went";
    // Closing and the broken-off run could each report the end, so exactly one end code is
    // required.
    EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), PLV_NOTE_END), 1);
  }
}

// A template built through the engine window (1033, 1181, 1065, 1093) reads back as written.
TEST_F(PlvHost, BuildsATemplateFromInputsAndSavesIt) {
  HWND e = CreateWindow(PLV_CLASS_ENGINE, "KOBLAX", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_TRUE(e);
  BYTE page[pgSize] = {};
  // Width, height, then the left, top, right and bottom margins, stored as six consecutive words.
  // The usable width is 8500 - 1250 - 1250 = 6000.
  const WORD kPage[6] = {8500, 11000, 1250, 1000, 1250, 1000};
  for (int i = 0; i < 6; i++) SetWord(page, (size_t)i * 2, kPage[i]);
  EXPECT_NE(SendMessage(e, PLV_NEWTEMPLATE, 0, (LPARAM)page), 0);
  EXPECT_NE(SendMessage(e, PLV_NEWTEMPLATEDONE, 0, 0), 0);
  struct In {
    const char* name;
    WORD type;
    WORD id;
  };
  // The first three are accepted and numbered from 1. The rest must give 0: "customer" repeats a
  // name but for its case, "9lives" begins with a digit, and type 2 is not accepted for an input.
  const In kInputs[] = {{"Customer", PLV_STRING, 1}, {"Due", PLV_DATETIME, 2}, {"Balance", PLV_NUMBER, 3},
                        {"customer", PLV_STRING, 0}, {"9lives", PLV_STRING, 0}, {"Photo", 2, 0}};
  WORD prev = 0;
  for (const In& in : kInputs) {
    SCOPED_TRACE(in.name);
    BYTE rec[inSize] = {};
    SetWord(rec, inPrevious, prev);
    SetWord(rec, inType, in.type);
    strcpy((char*)rec + inName, in.name);
    WORD id = (WORD)SendMessage(e, PLV_CREATEINPUT, 0, (LPARAM)rec);
    EXPECT_EQ(id, in.id);
    // Moves on only after a success, so a refused input never becomes the predecessor named by the
    // next one.
    if (id) prev = id;
  }
  EXPECT_EQ(SendMessage(e, PLV_FINDINPUT, 0, (LPARAM) "BALANCE"), 3);
  EXPECT_EQ(SendMessage(e, PLV_FINDINPUT, 0, (LPARAM) "Nobody"), 0);
  BYTE info[inSize];
  EXPECT_NE(SendMessage(e, PLV_INPUTINFO, 2, (LPARAM)info), 0);
  EXPECT_EQ(GetWord(info, inType), PLV_DATETIME);
  EXPECT_EQ(GetWord(info, inPrevious), 1);
  EXPECT_STREQ((char*)info + inName, "Due");
  // The detail band is the report object of kind 32.
  struct Enum {
    // Returns 1 for kinds it does not want and 0 once it has stored an id.
    static int Proc(WORD, WORD id, WORD kind, WORD* result) {
      if (kind != PLV_KIND_DETAIL && kind != PLV_KIND_REPORTFOOTER) return 1;
      *result = id;
      return 0;
    }
  };
  WORD found = 0;
  PLVENUMREC er = {PLV_KIND_DETAIL, &Enum::Proc, &found};
  SendMessage(e, PLV_ENUMOBJECTS, 0, (LPARAM)&er);
  // Object ids are the band index plus one, which leaves 0 free to mean that nothing was found.
  EXPECT_EQ(found, PLV_BAND_DETAIL + 1);
  EXPECT_NE(SendMessage(e, PLV_OPENOBJECT, found, 0), 0);
  EXPECT_NE(SendMessage(e, PLV_DEFAULTLAYOUT, 0, 0), 0);
  BYTE ri[riSize];
  SendMessage(e, PLV_REPORTINFO, 1, (LPARAM)ri);
  EXPECT_EQ(GetWord(ri, riInputs), 3);
  std::string path = dir_ + "/NEW.PLV";
  EXPECT_NE(SendMessage(e, PLV_SAVE, 0, (LPARAM)path.c_str()), 0);
  // A path in a directory that does not exist must make the save reply 0.
  EXPECT_EQ(SendMessage(e, PLV_SAVE, 0, (LPARAM)(dir_ + "/no/such/dir.plv").c_str()), 0);
  DestroyWindow(e);

  PlvTemplate t;
  std::string err;
  ASSERT_TRUE(PlvReadTemplate(Read(path), &t, &err)) << err;
  ASSERT_EQ(t.inputs.size(), 3u);
  EXPECT_EQ(t.inputs[1].name, "Due");
  const PlvBand& d = t.bands[PLV_BAND_DETAIL];
  // The default layout gives each of the three inputs a label and a value, so labels have even
  // indexes and values odd ones. Field 5 is the value of Balance, set to the right as a number.
  ASSERT_EQ(d.fields.size(), 6u);
  EXPECT_EQ(d.fields[0].text, "Customer:");
  EXPECT_EQ(d.fields[1].kind, PLV_FIELD_INPUT);
  EXPECT_EQ(d.fields[5].ref, 3);
  EXPECT_EQ(d.fields[5].align, PLV_ALIGN_RIGHT);
  // Rows are 250 apart: the third one, with fields 4 and 5, starts at 2 * 250 = 500, and the band
  // is 3 * 250 = 750 high.
  EXPECT_EQ(d.fields[4].y, 500);
  EXPECT_EQ(d.cy, 750);
}

// A table layout block: titles in the page header, one detail field per column.
TEST_F(PlvHost, LaysOutATemplateFromTableColumns) {
  HWND e = CreateWindow(PLV_CLASS_ENGINE, "KOBLAX", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  BYTE page[pgSize] = {};
  const WORD kPage[6] = {8500, 11000, 1250, 1000, 1250, 1000};
  for (int i = 0; i < 6; i++) SetWord(page, (size_t)i * 2, kPage[i]);
  SendMessage(e, PLV_NEWTEMPLATE, 0, (LPARAM)page);
  const char* names[] = {"Item", "Qty", "A3"};
  // One allocation holds the fixed part and the three column records behind it; the vector zeroes
  // the words not set below.
  std::vector<BYTE> blk(tlColumns + 3 * tcSize);
  strcpy((char*)blk.data() + tlTitle, "Orders");
  SetWord(blk.data(), tlSpacing, 250);
  blk[tlFlags] = (BYTE)(SendMessage(e, PLV_LAYOUTFLAGS, 0, 0) & 1) | 2 | 0x18;
  SetWord(blk.data(), tlCount, 3);
  int x = 1250;
  WORD prev = 0;
  for (int i = 0; i < 3; i++) {
    BYTE rec[inSize] = {};
    SetWord(rec, inPrevious, prev);
    SetWord(rec, inType, i == 1 ? PLV_NUMBER : PLV_STRING);
    strcpy((char*)rec + inName, names[i]);
    prev = (WORD)SendMessage(e, PLV_CREATEINPUT, 0, (LPARAM)rec);
    BYTE* col = blk.data() + tlColumns + i * tcSize;
    // The columns start at 1250, 2500 and 3750. The last would end at 3750 + 9000 = 12750, far
    // beyond the right margin at 7250, to make the layout cut it.
    int width = i == 2 ? 9000 : 1000;
    SetWord(col, tcInput, prev);
    SetWord(col, tcX, (WORD)x);
    SetWord(col, tcWidth, (WORD)width);
    SetWord(col, tcAlign, i == 1 ? 2 : 0);
    SetWord(col, tcAlign2, i == 1 ? 2 : 0);
    x += width + 250;
  }
  EXPECT_NE(SendMessage(e, PLV_TABLELAYOUT, 0, (LPARAM)blk.data()), 0);
  std::string path = dir_ + "/table.plv";
  EXPECT_NE(SendMessage(e, PLV_SAVE, 0, (LPARAM)path.c_str()), 0);
  // Changed after the save, so the file read back below still comes from the valid block.
  SetWord(blk.data() + tlColumns, tcInput, 77);
  EXPECT_EQ(SendMessage(e, PLV_TABLELAYOUT, 0, (LPARAM)blk.data()), 0) << "a column of no input";
  DestroyWindow(e);
  PlvTemplate t;
  std::string err;
  ASSERT_TRUE(PlvReadTemplate(Read(path), &t, &err)) << err;
  const PlvBand& h = t.bands[PLV_BAND_PAGEHEADER];
  const PlvBand& d = t.bands[PLV_BAND_DETAIL];
  // The title comes first and the three column titles follow, so column i has its title at index i
  // + 1.
  ASSERT_EQ(h.fields.size(), 4u);
  EXPECT_EQ(h.fields[0].text, "Orders");
  EXPECT_EQ(h.fields[2].text, "Qty");
  ASSERT_EQ(d.fields.size(), 3u);
  EXPECT_EQ(d.fields[1].x, 2500);
  EXPECT_EQ(d.fields[1].align, PLV_ALIGN_RIGHT);
  EXPECT_EQ(d.fields[2].x + d.fields[2].cx, 8500 - 1250) << "cut at the right margin";
}

TEST_F(PlvHost, ReadsAndSetsReportVariables) {
  HWND hwnd = OpenReport(Write("sales.plv", PlvTestFile("sales.plv")));
  ASSERT_TRUE(hwnd);
  HWND e = Engine(hwnd);
  // Variables are found without regard to case and numbered from 1; 0 means there is no such name.
  WORD title = (WORD)SendMessage(e, PLV_FINDVAR, 0, (LPARAM) "TITLE");
  WORD total = (WORD)SendMessage(e, PLV_FINDVAR, 0, (LPARAM) "Total");
  EXPECT_EQ(title, 1);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(SendMessage(e, PLV_FINDVAR, 0, (LPARAM) "Nothing"), 0);
  EXPECT_EQ(SendMessage(e, PLV_VARTYPE, title, 0), PLV_STRING);
  EXPECT_EQ(SendMessage(e, PLV_VARTYPE, total, 0), PLV_NUMBER);
  EXPECT_EQ(SendMessage(e, PLV_VARTYPE, 9, 0), 0);
  // The length leaves out the terminator, so a buffer for PLV_GETVAR needs one byte more.
  EXPECT_EQ(SendMessage(e, PLV_VARLENGTH, title, 0), 5);
  char buf[32];
  EXPECT_EQ(SendMessage(e, PLV_GETVAR, title, (LPARAM)buf), 1);
  EXPECT_STREQ(buf, "Sales");
  EXPECT_EQ(SendMessage(e, PLV_SETVAR, title, (LPARAM) "Q3 sales"), 1);
  NUMBER n;
  NumFromText(n, "1234.5");
  EXPECT_EQ(SendMessage(e, PLV_SETVAR, total, (LPARAM)n), 1);
  NUMBER bad = {0x03, 0xC1, 150};
  EXPECT_EQ(SendMessage(e, PLV_SETVAR, total, (LPARAM)bad), 0) << "a digit over 99";
  NUMBER back;
  EXPECT_EQ(SendMessage(e, PLV_GETVAR, total, (LPARAM)back), 1);
  // Equality with n also shows that the refused PLV_SETVAR left the earlier value in place.
  // NumCompare compares by value.
  EXPECT_EQ(NumCompare(back, n), 0);
  std::string out = dir_ + "/vars.txt";
  EXPECT_EQ(PrintToFile(hwnd, out, PLV_FILE_TEXT), PLV_PRINT_OK);
  std::string text = Read(out);
  EXPECT_NE(text.find("\r\nQ3 sales\r\n"), std::string::npos);
  // 13 characters, 30 spaces and 7 characters make 50, so the total lines up with the amounts
  // above it; 1234.5 gains its second decimal in print.
  EXPECT_NE(text.find("End of region" + std::string(30, ' ') + "1234.50\r\n"), std::string::npos);
  DestroyWindow(hwnd);
}

}  // namespace
