// Printing a run-mode form's windowless statics: background texts, frames and lines come out on
// the printer DC at their places converted from display to printer pixels (here a printer whose
// character cell is twice the display's), and the graphic callback keeps to its z-order filter.
#include <vector>

#include "compiler/ctlids.h"
#include "fed/print.h"
#include "tests/fed/fed_fixture.h"

namespace {

struct Walked {
  WORD kind;
  RECT rect;
};

class PrintStatics : public FedItemTest {
 protected:
  void SetUp() override {
    FedItemTest::SetUp();
    HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
    Child(form, ITYP_BkgdText, "Total", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                        {ITYP_WindowWidth, "1\""}, {ITYP_WindowHeight, "0.3\""}});
    Child(form, ITYP_Frame, nullptr, {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "0.6\""}, {ITYP_WindowWidth, "1.5\""},
                                      {ITYP_WindowHeight, "0.8\""}, {ITYP_Border, "Yes"}, {ITYP_BorderThick, "1"}});
    Child(form, ITYP_Line, nullptr, {{ITYP_BeginX, "0.2\""}, {ITYP_BeginY, "1.8\""}, {ITYP_EndX, "1.7\""},
                                     {ITYP_EndY, "1.8\""}, {ITYP_LineStyle, "Solid"}});
    ASSERT_TRUE(CmpAssignControlIds(form));
    form_ = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
    ASSERT_TRUE(form_);
    FedWalkStatics(form_, [](HWND, const BYTE* r, const RECT* rc, void* d) -> BOOL {
      ((std::vector<Walked>*)d)->push_back({GetWord(r, fsrKind), *rc});
      return TRUE;
    }, &walked_, FALSE);
    ASSERT_EQ(walked_.size(), 3u);
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateCompatibleBitmap(dc_, 800, 600);
    SelectObject(dc_, bitmap_);
    RECT all = {0, 0, 800, 600};
    FillRect(dc_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SIZE cs = WobFormCharSize(form_);
    WobPrintState state = {form_, dc_, cs, {2 * cs.cx, 2 * cs.cy}, RGB(0, 0, 0), ""};
    WobSetPrintState(&state);
  }
  void TearDown() override {
    WobSetPrintState(nullptr);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    FedItemTest::TearDown();
  }
  RECT Shown(WORD kind) {
    for (auto& w : walked_)
      if (w.kind == kind) return w.rect;
    ADD_FAILURE() << "no static of kind " << kind;
    return {};
  }
  RECT Printed(WORD kind) {
    RECT in = Shown(kind), out;
    WobDisplayToPrinterRect(&in, &out);
    return out;
  }
  // Dark pixels in a rectangle of the page.
  int Ink(RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++)
        if (GetPixel(dc_, x, y) == RGB(0, 0, 0)) n++;
    return n;
  }
  HWND form_ = 0;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  std::vector<Walked> walked_;
};

TEST_F(PrintStatics, TextsFramesAndLinesPrintAtTheirPlacesOnThePrinter) {
  RECT text = Printed(kObjBkText), frame = Printed(kObjFrame), line = Printed(kObjLine);
  // Twice the display's pixels, within the rounding of the form units between.
  RECT display = Shown(kObjFrame);
  EXPECT_NEAR(frame.left, 2 * display.left, 2);
  EXPECT_NEAR(frame.bottom, 2 * display.bottom, 2);
  FedPrintGraphicFilter all = {TRUE, 0};
  FedWalkStatics(form_, FedStaticPrintGraphicProc, &all, FALSE);
  FedWalkStatics(form_, FedStaticPrintTextProc, nullptr, FALSE);
  int midY = (frame.top + frame.bottom) / 2, midX = (frame.left + frame.right) / 2;
  EXPECT_EQ(GetPixel(dc_, frame.left, midY), RGB(0, 0, 0));          // the ring
  EXPECT_EQ(GetPixel(dc_, frame.right - 1, midY), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, midX, frame.top), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, midX, midY), RGB(255, 255, 255));         // no fill on paper
  EXPECT_EQ(GetPixel(dc_, (line.left + line.right) / 2, line.top), RGB(0, 0, 0));
  EXPECT_GT(Ink(text), 0);
  // Nothing printed where the display would have put them.
  RECT below = {text.left, text.bottom, text.right, frame.top};
  EXPECT_EQ(Ink(below), 0);
}

TEST_F(PrintStatics, TheGraphicFilterAndAMissingPrinterPrintNothing) {
  RECT frame = Printed(kObjFrame);
  FedPrintGraphicFilter other = {FALSE, form_};   // no static was made after that window
  FedWalkStatics(form_, FedStaticPrintGraphicProc, &other, FALSE);
  EXPECT_EQ(Ink({0, 0, 800, 600}), 0);
  FedPrintGraphicFilter first = {FALSE, 0};       // the statics made before any graphic window
  FedWalkStatics(form_, FedStaticPrintGraphicProc, &first, FALSE);
  EXPECT_EQ(GetPixel(dc_, frame.left, (frame.top + frame.bottom) / 2), RGB(0, 0, 0));
  RECT any = {0, 0, 10, 10};
  EXPECT_FALSE(WobPrintText(form_, &any, 0, "x", 0));   // a hidden static
  WobSetPrintState(nullptr);
  EXPECT_FALSE(WobPrintText(form_, &any, WS_VISIBLE, "x", 0));
  EXPECT_EQ(WobGetPrintDC(), (HDC)0);
}

}  // namespace
