// Printing forms: the sheets a job prints (tiles row by row, pages in the range asked for, copies
// the engine repeats when the printer cannot make them), the drawing calls each control kind
// makes on the printer, the print parameters and the conversions for the printer, and whole
// jobs on the PDF printer (copies made by the printer, Cancel in the box).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fed/paint.h"
#include "fed/printform.h"
#include "runtime/format.h"
#include "shell/print.h"
#include "tests/fed/fed_fixture.h"

namespace {

// ---- the sheets of a job --------------------------------------------------------------------

struct Sheet {
  // Copy of the job's counters and the geometry of one sheet, taken while that sheet is current.
  // Tile, page and copy all count from 1.
  int tile, page, copy;
  POINT origin;
  SIZE extent;
  WORD flags;
};

// The form's extent in form units and its page count (hook slot 11).
LONG g_width, g_height;
// Global, and no fixture sets it, so a test that raises it puts it back to 1 when it is done.
int g_pages = 1;
void Extent(HWND, int* pages, LONG* width, LONG* height) {
  *pages = g_pages;
  *width = g_width;
  *height = g_height;
}

class PrintSheets : public FedTest {
 protected:
  // The order matters: the extent hook must be in place and the form set as the print form before
  // STARTDOC, because STARTDOC is where the job measures both the form and the printer.
  void SetUp() override {
    FedTest::SetUp();
    WobResetPrintParms();
    FedSetHookT<FH_FORMEXTENT>(Extent);
    form_ = Top(kObjForm, TRUE);
    printer_ = CreateDC("PDF", "PDF Printer", "FILE:", nullptr);
    ASSERT_TRUE(printer_);
    // A memory DC answers for the printer's page but has none of its escapes: the engine makes
    // the copies itself.
    dc_ = CreateCompatibleDC(printer_);
    // The printable area in pixels. The tests give form sizes as fractions of it, so most of them
    // hold for whatever sheet the printer reports.
    sheet_ = {GetDeviceCaps(dc_, HORZRES), GetDeviceCaps(dc_, VERTRES)};
    WobSetPrintForm(form_);
    // This first job prints nothing. It is opened only so that the character size can be read from
    // the print state, and FormOfSheets needs that size before a real job can be set up.
    FedPrintCallback(dc_, STARTDOC, &page_);   // measures the printer's character size
    printerChar_ = WobGetPrintState().printerChar;
    FedPrintCallback(dc_, ENDDOC, &page_);
  }
  // The form is taken out of the print state before the base fixture tears down, and the memory DC
  // goes before the printer DC it was made from.
  void TearDown() override {
    WobSetPrintForm(0);
    WobResetPrintParms();
    DeleteDC(dc_);
    DeleteDC(printer_);
    FedTest::TearDown();
  }
  // A form of that many sheets wide and high (in printer pixels, through form units).
  void FormOfSheets(double across, double down) {
    // On a sheet 2550 pixels wide, 1.5 sheets are 3825 pixels, which are then turned into form
    // units. The job converts them back, so its size in pixels can differ slightly by rounding;
    // the tests therefore compare with the job's own form size and not with the fraction.
    g_width = WobPixelsToUnits((int)(across * sheet_.cx), printerChar_, FALSE);
    g_height = WobPixelsToUnits((int)(down * sheet_.cy), printerChar_, TRUE);
  }
  // The job's bands as the job service drives them with one band per sheet.
  std::vector<Sheet> Run() {
    std::vector<Sheet> sheets;
    FedPrintCallback(dc_, STARTDOC, &page_);
    // The bound ends the loop if the engine never reports its last band; the size checks then fail
    // instead of the test hanging.
    for (int i = 0; i < 100; i++) {
      // STARTDOC already stands on the first sheet, so a new frame is asked for only from the
      // second sheet on.
      if (i > 0) FedPrintCallback(dc_, NEWFRAME, &page_);
      const FedPrintJob& j = FedGetPrintJob();
      // Read before NEXTBAND, which moves the job on to the following sheet.
      sheets.push_back({j.tile, j.page, j.copy, FedTileOrigin(dc_), FedTileExtent(dc_), FedTileFlags()});
      // A result of 0 says that no sheet is left, so the sheet just recorded was the last one.
      if (!FedPrintCallback(dc_, NEXTBAND, &page_)) break;
    }
    // Copied before ENDDOC, so that the tests see the counts, the offset and the form size as they
    // stood while the job ran.
    job_ = FedGetPrintJob();
    FedPrintCallback(dc_, ENDDOC, &page_);
    return sheets;
  }
  HWND form_ = 0;
  HDC printer_ = 0, dc_ = 0;
  SIZE sheet_ = {}, printerChar_ = {};
  RECT page_ = {0, 0, 2550, 3300};
  FedPrintJob job_ = {};
};

// 1.5 sheets need 2 columns and 2.5 sheets need 3 rows, so 6 tiles. They are numbered from 1
// across a row before the next row begins: tile 2 is the top right one and tile 3 starts the
// second row.
TEST_F(PrintSheets, AFormOneAndAHalfSheetsWideAndTwoAndAHalfHighPrintsSixSheetsRowByRow) {
  FormOfSheets(1.5, 2.5);
  std::vector<Sheet> s = Run();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(job_.columns, 2);
  EXPECT_EQ(job_.rows, 3);
  // The second column and the second row start one full sheet in, and the third row two, because
  // there is no margin to shorten the first sheet.
  const int x2 = sheet_.cx, y2 = sheet_.cy, y3 = 2 * sheet_.cy;
  const POINT origins[6] = {{0, 0}, {x2, 0}, {0, y2}, {x2, y2}, {0, y3}, {x2, y3}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(s[i].tile, i + 1);
    EXPECT_EQ(s[i].origin.x, origins[i].x) << "sheet " << i + 1;
    EXPECT_EQ(s[i].origin.y, origins[i].y) << "sheet " << i + 1;
  }
  // The right and bottom sheets are cut at the form's edge.
  EXPECT_EQ(s[0].extent.cx, sheet_.cx);
  // The last tile is in column 2 of row 3, so what remains of the form is its width less one sheet
  // and its height less two.
  EXPECT_EQ(s[5].extent.cx, job_.form.cx - sheet_.cx);
  EXPECT_EQ(s[5].extent.cy, job_.form.cy - 2 * sheet_.cy);
  // The flags are compared as a whole: the first tile of a form this size must not carry a
  // last-column or last-row flag as well.
  EXPECT_EQ(s[0].flags, FTF_FIRSTCOLUMN | FTF_FIRSTROW);
  EXPECT_EQ(s[5].flags, FTF_LASTCOLUMN | FTF_LASTROW);
}

TEST_F(PrintSheets, CopiesThePrinterCannotMakeRepeatEachSheetBeforeTheNext) {
  FormOfSheets(1.5, 0.5);
  WobSetPrintParm(PRT_nCopyCount, 2);
  std::vector<Sheet> s = Run();
  // One and a half sheets across and half a sheet down make 2 tiles, and 2 copies of each make 4
  // sheets.
  ASSERT_EQ(s.size(), 4u);
  // The order is 1, 1, 2, 2 and not 1, 2, 1, 2: the copies of a tile follow each other, and the
  // set of tiles is not repeated.
  const int tiles[4] = {1, 1, 2, 2}, copies[4] = {1, 2, 1, 2};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(s[i].tile, tiles[i]) << i;
    EXPECT_EQ(s[i].copy, copies[i]) << i;
  }
}

TEST_F(PrintSheets, ThePageRangePrintsItsPagesEachBelowTheLast) {
  // Half a sheet each way keeps every page to one tile, so the number of sheets equals the number
  // of pages printed.
  FormOfSheets(0.5, 0.5);
  g_pages = 3;
  // A row with all set to 1 prints every page whatever the range says: its range is 1 to 1, yet
  // three pages come out. In the other rows the range decides, after it has been fitted into pages
  // 1 to 3.
  struct Case {
    SHORT all, from, to;
    std::vector<int> pages;
  } cases[] = {
      {1, 1, 1, {1, 2, 3}},
      {0, 2, 3, {2, 3}},
      {0, 0, 9, {1, 2, 3}},    // clamped into the pages
      {0, 3, 1, {3}},          // the last page not before the first
  };
  for (const Case& c : cases) {
    WobSetPrintParm(PRT_nPrintAll, c.all);
    WobSetPrintParm(PRT_nFromPage, c.from);
    WobSetPrintParm(PRT_nToPage, c.to);
    std::vector<Sheet> s = Run();
    ASSERT_EQ(s.size(), c.pages.size()) << c.all << " " << c.from << "-" << c.to;
    for (size_t i = 0; i < s.size(); i++) {
      EXPECT_EQ(s[i].page, c.pages[i]);
      // Pages are stacked by the height of the form and not of the sheet: page 3 starts at twice
      // the form's height, even when the first page printed is page 2.
      EXPECT_EQ(s[i].origin.y, (c.pages[i] - 1) * job_.form.cy);
    }
  }
  g_pages = 1;
}

TEST_F(PrintSheets, TheMarginsMoveTheFirstSheetsContentsAndCanAddASheet) {
  // On a sheet 2550 dots wide the form takes about 2422 dots and fits by itself. With the 150 dots
  // of margin it reaches 2572, which needs a second sheet.
  FormOfSheets(0.95, 0.5);
  WobSetPrintParm(PRT_nMarginLeft, 500);   // half an inch: 150 dots at 300 dpi
  std::vector<Sheet> s = Run();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(job_.offset.x, 150);
  // The margin uses up 150 dots of the first sheet only, so that sheet shows that much less of the
  // form and the second one continues exactly where it stopped.
  EXPECT_EQ(s[0].extent.cx, sheet_.cx - 150);
  EXPECT_EQ(s[1].origin.x, sheet_.cx - 150);
}

TEST(PrintTiles, APartOfASheetTakesASheetAndAFormEndingOnAnEdgeNoMore) {
  // The count is offset plus size divided by the sheet, rounded up: 150 + 2550 = 2700 on 2550
  // gives 2, while 5100 on 2550 is exactly 2. An empty form still takes one sheet, and a sheet
  // size of 0 also gives 1 instead of a division by zero.
  struct Case {
    int offset, size, sheet, count;
  } cases[] = {
      {0, 2550, 2550, 1}, {0, 2551, 2550, 2}, {0, 3825, 2550, 2}, {150, 2550, 2550, 2},
      {0, 5100, 2550, 2}, {0, 0, 2550, 1},    {0, 100, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FedTileCount(c.offset, c.size, c.sheet), c.count) << c.size << " on " << c.sheet;
}

// ---- the parameters and the conversions --------------------------------------------------------

TEST(PrintParms, RangesDefaultsAndFlags) {
  WobResetPrintParms();
  // The rows run in order on the same parameters, and stored is what reads back after the call. A
  // refused value leaves the earlier one, so the row with margin 32000 expects 0 only because it
  // comes before the one that stores 31999. Flags turn any nonzero value into 1, and the first
  // page accepts even -4, since the range is fitted to the pages only when a job runs.
  struct Case {
    int parm;
    SHORT value;
    BOOL ok;
    SHORT stored;
  } cases[] = {
      {PRT_nCopyCount, 0, FALSE, 1},  {PRT_nMarginLeft, 32000, FALSE, 0}, {PRT_nMarginLeft, 31999, TRUE, 31999},
      {PRT_nMarginTop, -1, FALSE, 0}, {PRT_nDraftMode, 7, TRUE, 1},       {PRT_nShowFormPageRect, -3, TRUE, 1},
      {PRT_nFromPage, -4, TRUE, -4},  {2, 1, FALSE, 0},                   {10, 1, FALSE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WobSetPrintParm(c.parm, c.value), c.ok) << c.parm << " " << c.value;
    SHORT v = 0;
    // Numbers 2 and 10 are no parameters: where reading fails, the write must have been refused
    // too.
    if (WobGetPrintParm(c.parm, &v)) EXPECT_EQ(v, c.stored) << c.parm;
    else EXPECT_FALSE(c.ok);
  }
  WobResetPrintParms();
  // Indexed by parameter number, so entry 0 is padding and entry 2 belongs to the number that is
  // skipped below.
  const SHORT defaults[10] = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0};
  for (int p = 1; p <= 9; p++) {
    // -9 is no parameter's default, so a read that succeeds without writing the value is caught.
    SHORT v = -9;
    if (p == 2) continue;
    ASSERT_TRUE(WobGetPrintParm(p, &v));
    EXPECT_EQ(v, defaults[p]) << p;
  }
}

TEST_F(PrintSheets, ConversionsForThePrinter) {
  WobSetPrintParm(PRT_nMarginLeft, 500);
  WobSetPrintParm(PRT_nMarginTop, 100);
  POINT o;
  // Margins are in thousandths of an inch: 500 * 300 / 1000 = 150 dots and 100 * 300 / 1000 = 30.
  WobPrintOrigin(printer_, &o);
  EXPECT_EQ(o.x, 150);   // the PDF printer prints to the sheet's edge
  EXPECT_EQ(o.y, 30);
  EXPECT_EQ(WobDeviceScale(printer_), 3);   // 300 dpi over 96
  HDC screen = CreateCompatibleDC(0);
  EXPECT_EQ(WobDeviceScale(screen), 1);
  DeleteDC(screen);
  // Lengths are scaled by the exact ratio and not by the whole-number scale above: 10 * 300 / 96 =
  // 31.25 gives 31, where 10 * 3 would give 30.
  EXPECT_EQ(WobScaleToDevice(printer_, 10, FALSE), 31);
  // The answer is the number of copies left for the engine to make: 1 when the printer repeats the
  // pages itself, all 4 on the memory DC, which has no escape for it.
  EXPECT_EQ(WobPrinterCanSetCopies(printer_, 4), 1);
  EXPECT_EQ(WobPrinterCanSetCopies(dc_, 4), 4);
  EXPECT_EQ(WobPenWidth(printer_), 1);
  // A 0 in the old size stands for the display's character size (a window that is no form).
  SIZE screenChar = FedScreenCharSize();
  EXPECT_EQ(WobScaleByCharSize(100, FALSE, {0, 0}, {2 * screenChar.cx, 2 * screenChar.cy}), 200);
  // The new size over the old one, here by the heights: 100 * 15 / 10 = 150.
  EXPECT_EQ(WobScaleByCharSize(100, TRUE, {4, 10}, {6, 15}), 150);
}

TEST_F(PrintSheets, AFormFilledByItsPicturePrintsAtThePicturesExtent) {
  // Far larger than the picture, so that the form's own extent and the picture's cannot be
  // mistaken for each other.
  g_width = 10000;
  g_height = 10000;
  HWND picture = Control(form_, kObjPicture);
  SetWindowPos(picture, 0, 0, 0, 120, 90, SWP_NOZORDER | SWP_NOACTIVATE);
  FedPrintCallback(dc_, STARTDOC, &page_);
  SIZE plain = FedGetPrintJob().form;
  FedPrintCallback(dc_, ENDDOC, &page_);
  // The tile style is added to the style the picture already has. It makes the picture fill the
  // form, and the second STARTDOC then measures the picture in place of the hook's extent.
  SendMessage(picture, FGM_SETSTYLE, 0, SendMessage(picture, FGM_GETSTYLE, 0, 0) | FBS_TILE);
  FedPrintCallback(dc_, STARTDOC, &page_);
  SIZE filled = FedGetPrintJob().form;
  RECT r;
  // Measured while the job is open, so that the rectangle is in the same printer scale as the
  // job's form size.
  WobObjectPrintRect(picture, &r);
  FedPrintCallback(dc_, ENDDOC, &page_);
  EXPECT_GT(plain.cx, filled.cx);
  EXPECT_EQ(filled.cx, r.right - r.left);
  EXPECT_EQ(filled.cy, r.bottom - r.top);
}

// ---- the drawing calls of each control kind -------------------------------------------------------

HDC g_recorded;
std::vector<std::string> g_calls;
// Keeps the name of the call and its text and drops the coordinates, so the expected strings do
// not depend on font or size. Calls on other DCs are ignored. The text is taken by its count,
// because it need not end in a zero.
void Record(HDC hdc, const char* call, const int*, int, const char* text, int cb) {
  if (hdc != g_recorded) return;
  std::string line = call;
  if (text) line += " " + std::string(text, (size_t)cb);
  g_calls.push_back(line);
}

HWND g_invisible;
// Stands in for the fields' format data: just the window in g_invisible has the invisible format,
// and every other question is answered 0.
int FormatWord(HWND field, WORD attr) {
  return field == g_invisible && attr == FMT_ATTR_FORMAT ? FMT_Format_Invisible : 0;
}

class PrintControls : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    form_ = Top(kObjForm, TRUE);
    dc_ = CreateCompatibleDC(0);
    // A new memory DC holds a bitmap of one pixel, so a real one must be selected before anything
    // drawn can be read back with GetPixel.
    bitmap_ = CreateCompatibleBitmap(dc_, 800, 600);
    SelectObject(dc_, bitmap_);
    SIZE cs = WobFormCharSize(form_);
    // The printer's characters are twice the form's in both directions, so controls print at twice
    // their size on the screen.
    WobPrintState state = {form_, dc_, cs, {2 * cs.cx, 2 * cs.cy}, RGB(0, 0, 0), ""};
    WobSetPrintState(&state);
    g_recorded = dc_;
    was_ = GdiSetCallRecorder(Record);
    // Static, because the access table must outlive SetUp: the fields ask it while the tests run.
    static const FmtFieldAccess kAccess = {FormatWord, nullptr, nullptr, nullptr, nullptr};
    FmtSetFieldAccess(&kAccess);
  }
  void TearDown() override {
    FmtSetFieldAccess(nullptr);
    GdiSetCallRecorder(was_);
    WobSetPrintState(nullptr);
    // The DC goes first: a bitmap cannot be deleted while it is selected into a DC.
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    FedTest::TearDown();
  }
  // The calls one control makes when printed, text outputs with their texts.
  std::string Printed(HWND c) {
    g_calls.clear();
    FedPrintControl(c, 0);
    std::string all;
    // Joined in drawing order, for example "Rectangle, ExtTextOut Active", so a comparison checks
    // the order of the calls as well as their number.
    for (const std::string& s : g_calls) all += (all.empty() ? "" : ", ") + s;
    return all;
  }
  HWND Make(WORD type, DWORD style, const char* text, int width = 120, int height = 24) {
    HWND c = Control(form_, type, style);
    SetWindowPos(c, 0, 10, 10, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (text) SetWindowText(c, text);
    return c;
  }
  HWND form_ = 0;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  GDICALLRECORDER was_ = nullptr;
};

TEST_F(PrintControls, EachKindDrawsItsOutlineAndTextOnThePrinter) {
  HWND checked = Make(kObjCheck, BS_CHECKBOX, "Active");
  SendMessage(checked, BM_SETCHECK, 1, 0);
  HWND radio = Make(kObjRadio, BS_RADIOBUTTON, "Small");
  SendMessage(radio, BM_SETCHECK, 1, 0);
  HWND list = Make(kObjListBox, 0, nullptr, 120, 200);
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)"Oslo");
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)"Rome");
  HWND option = Make(kObjOption, 0, "Bold", 120, 60);
  SendMessage(option, BM_SETCHECK, 1, 0);
  HWND scroll = Make(kObjVScroll, 0, nullptr, 20, 200);
  SetScrollRange(scroll, SB_CTL, 0, 10, FALSE);
  // The state of a control shows as extra calls: a set check box adds the two lines of its cross,
  // a set radio button a second ellipse and a set option button a second round rectangle. The & of
  // "&Total" marks the access key and is not printed, and a custom control without a print hook
  // draws nothing.
  struct Case {
    const char* what;
    HWND control;
    const char* calls;
  } cases[] = {
      {"check box, set", checked, "Rectangle, LineTo, LineTo, ExtTextOut Active"},
      {"check box, clear", Make(kObjCheck, BS_CHECKBOX, "Member"), "Rectangle, ExtTextOut Member"},
      {"radio button, set", radio, "Ellipse, Ellipse, ExtTextOut Small"},
      {"radio button, clear", Make(kObjRadio, BS_RADIOBUTTON, "Large"), "Ellipse, ExtTextOut Large"},
      {"push button", Make(kObjPush, 0, "OK"), "RoundRect, ExtTextOut OK"},
      {"option button, set", option, "RoundRect, ExtTextOut Bold, RoundRect"},
      {"option button, clear", Make(kObjOption, 0, "Plain", 120, 60), "RoundRect, ExtTextOut Plain"},
      {"group box", Make(kObjGroup, 0, "Size", 120, 80), "LineTo, LineTo, LineTo, LineTo, LineTo, ExtTextOut Size"},
      {"background text", Make(kObjBkText, 0, "&Total"), "ExtTextOut Total"},
      {"list box", list, "Rectangle, ExtTextOut Oslo, ExtTextOut Rome"},
      {"scroll bar", scroll, "Rectangle, Rectangle, Rectangle, Polygon, Polygon, Rectangle"},
      {"combo box", Make(kObjComboBox, CBS_DROPDOWNLIST, nullptr), "Rectangle, Rectangle, Polygon"},
      {"custom control", Make(kObjCustom, 0, nullptr), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.control), c.calls) << c.what;
}

TEST_F(PrintControls, FieldsPrintTheirTextButPasswordsAndInvisibleFieldsDoNot) {
  HWND plain = Make(kObjField, WS_BORDER, "Hello");
  HWND password = Make(kObjField, WS_BORDER | ES_PASSWORD, "Secret");
  g_invisible = Make(kObjField, WS_BORDER, "Hidden");
  // Nine characters are the length of "Rectangle". Whether a plain field draws an outline is left
  // open here; only its text is required, after the outline if there is one.
  std::string outline = Printed(plain).substr(0, 9);
  EXPECT_EQ(Printed(plain), outline == "Rectangle" ? "Rectangle, ExtTextOut Hello" : "ExtTextOut Hello");
  std::string p = Printed(password), i = Printed(g_invisible);
  EXPECT_EQ(p.find("ExtTextOut"), std::string::npos) << p;
  EXPECT_EQ(i.find("ExtTextOut"), std::string::npos) << i;
  g_invisible = 0;
  HWND lines = Make(kObjMultiline, WS_BORDER | ES_MULTILINE, "one\r\ntwo", 120, 200);
  std::string m = Printed(lines);
  // Each line of the field is its own text output, and the line break appears in neither.
  EXPECT_NE(m.find("ExtTextOut one, ExtTextOut two"), std::string::npos) << m;
}

TEST_F(PrintControls, FramesLinesAndPicturesPrintThemselvesAndCustomControlsGetTheHook) {
  HWND frame = Make(kObjFrame, 0, nullptr, 100, 60);
  SendMessage(frame, FGM_SETSTYLE, 0, FBS_PLAIN | 2);
  std::string f = Printed(frame);
  EXPECT_TRUE(f == "Rectangle") << f;
  HWND line = Make(kObjLine, 0, nullptr, 100, 4);
  EXPECT_EQ(Printed(line), "LineTo");
  // Static, because the hook is a plain function pointer and its lambda cannot capture locals.
  static HWND hooked;
  static RECT area;
  FedSetHookT<FH_PRINT>([](HWND hwnd, HDC, RECT r) {
    hooked = hwnd;
    area = r;
  });
  HWND custom = Make(kObjCustom, 0, nullptr, 100, 50);
  Printed(custom);
  // Taken out before the checks, so that a failing check cannot leave the hook set for later
  // tests.
  FedSetHookT<FH_PRINT>(nullptr);
  EXPECT_EQ(hooked, custom);
  RECT r;
  WobObjectPrintRect(custom, &r);
  // The hook gets the control's area moved to the origin: left is 0, and right and bottom are the
  // printed width and height.
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.right, r.right - r.left);
  EXPECT_EQ(area.bottom, r.bottom - r.top);
}

TEST_F(PrintControls, AControlAboveAnotherHidesWhatItCoversOfIt) {
  RECT all = {0, 0, 800, 600};
  // Outlines are black, so the bitmap starts white to make a pixel that was never drawn tell
  // itself apart.
  FillRect(dc_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HWND field = Make(kObjField, WS_BORDER, nullptr, 190, 20);
  HWND button = Make(kObjPush, 0, "Go", 60, 35);
  // In form pixels the field spans 10 to 200 across and 10 to 30 down, the button 100 to 160 and 5
  // to 40. The button, on top, thus covers the middle of the field's upper edge and leaves both
  // ends free.
  SetWindowPos(button, HWND_TOP, 100, 5, 60, 35, SWP_NOACTIVATE);
  RECT f, b;
  WobObjectPrintRect(field, &f);
  WobObjectPrintRect(button, &b);
  // The pixel checks mean something only if the two printed rectangles really overlap.
  ASSERT_LT(b.left + 4, f.right);
  FedPrintChildren(dc_, form_);
  int y = f.top;   // the field's top edge, under the button and beside it
  EXPECT_EQ(GetPixel(dc_, (f.left + b.left) / 2, y), RGB(0, 0, 0));
  // The same row as the check before, but under the button: the field's edge must be missing here
  // although the button itself draws nothing at this point.
  EXPECT_EQ(GetPixel(dc_, (b.left + b.right) / 2, y), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, b.left, (b.top + b.bottom) / 2), RGB(0, 0, 0));   // the button's own outline
}

// ---- whole jobs on the PDF printer ----------------------------------------------------------------

int PdfPages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string s = all.str();
  int n = 0;
  // The space after "/Page" keeps the page tree's "/Type /Pages" out of the count.
  for (size_t at = 0; (at = s.find("/Type /Page ", at)) != std::string::npos; at++) n++;
  return n;
}

class PrintJobs : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    // The process id and the test's name keep test programs that run side by side from sharing a
    // settings file.
    std::string base = std::string(testing::TempDir()) + "printform_" + std::to_string(getpid()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("FORMIDEX_WININI", (base + ".ini").c_str(), 1);
    remove((base + ".ini").c_str());
    // The port names the file; the WIN.INI setting holds 80 characters.
    static int n;
    file_ = std::string(testing::TempDir()) + "pf" + std::to_string(getpid()) + "_" + std::to_string(++n) + ".pdf";
    // A file left from an earlier run would make the Cancel test fail, which expects none.
    remove(file_.c_str());
    // Name, driver and port, separated by commas, as WIN.INI lists the default printer; the port
    // is the path of the output file.
    WriteProfileString("windows", "device", ("PDF Printer,PDF," + file_).c_str());
    WobResetPrintParms();
    FedSetHookT<FH_FORMEXTENT>(Extent);
    g_width = 2000;
    g_height = 2000;
    form_ = Top(kObjForm, TRUE);
    ShowWindow(form_, SW_SHOW);
    HWND check = Control(form_, kObjCheck);
    SetWindowText(check, "Active");
    SendMessage(check, BM_SETCHECK, 1, 0);
  }
  void TearDown() override {
    FedSetHookT<FH_PRINT>(nullptr);
    WobResetPrintParms();
    remove(file_.c_str());
    FedTest::TearDown();
  }
  HWND form_ = 0;
  std::string file_;
};

TEST_F(PrintJobs, ThePrinterMakesTheCopiesOfEachPageInTheRangeAsked) {
  g_pages = 3;
  WobSetPrintParm(PRT_nCopyCount, 2);
  WobSetPrintParm(PRT_nPrintAll, 0);
  WobSetPrintParm(PRT_nFromPage, 2);
  WobSetPrintParm(PRT_nToPage, 3);
  ASSERT_TRUE(FedPrintForm(form_));
  g_pages = 1;
  EXPECT_FALSE(PrnAborted());
  EXPECT_EQ(PdfPages(file_), 4);   // pages 2 and 3, twice each
  // The job has given back its pen and its DC once FedPrintForm returns.
  EXPECT_EQ(FedGetPrintJob().pen, (HPEN)0);
  EXPECT_EQ(WobGetPrintDC(), (HDC)0);
}

TEST_F(PrintJobs, CancelInTheBoxEndsTheJobWithoutAFile) {
  // The form's print hook presses Cancel while the first sheet prints.
  FedSetHookT<FH_PRINT>([](HWND, HDC, RECT) {
    HWND box = PrnAbortWindow();
    // Without a box there is nothing to press, for instance when the hook is called again after
    // the box has closed.
    if (!box) return;
    RECT rc = TstWindowRect(GetDlgItem(box, IDCANCEL));
    int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    // A real click in the middle of the button, so the job has to handle input while it prints to
    // notice it.
    TstMouseDown(x, y);
    TstMouseUp(x, y);
  });
  // Three pages leave work to do after the first sheet, so the Cancel really cuts the job short.
  g_pages = 3;
  // Cancelling is not a failure: the call still returns TRUE, and only PrnAborted tells the two
  // endings apart.
  ASSERT_TRUE(FedPrintForm(form_));
  g_pages = 1;
  EXPECT_TRUE(PrnAborted());
  EXPECT_EQ(PrnAbortWindow(), (HWND)0);
  // The form must accept input again once the box is gone, also when the job was aborted.
  EXPECT_TRUE(IsWindowEnabled(form_));
  struct stat st;
  EXPECT_NE(stat(file_.c_str(), &st), 0);   // an aborted job leaves no file
  EXPECT_EQ(FedGetPrintJob().pen, (HPEN)0);
}

}  // namespace
