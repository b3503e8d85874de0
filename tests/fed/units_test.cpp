// Units and value texts of the object layer, and the custom-control parts of registration and
// specification.
#include "tests/fed/fed_fixture.h"

namespace {

TEST(FedUnits, InchesFixedPointAndPixels) {
  struct Inch { LONG units; const char* text; };
  const Inch kInches[] = {{1500, "1.5\""}, {2000, "2.0\""}, {250, "0.25\""}, {-125, "-0.125\""}};
  for (const Inch& c : kInches) {
    char buf[16];
    WobFormatInches(c.units, buf);
    EXPECT_STREQ(buf, c.text);
  }
  struct Fixed { const char* text; BOOL ok; LONG value; };
  // Three decimals are asked for, so "1.5" becomes 1500 and the fourth digit of "1.2345" is cut
  // off, not rounded. Each refused text still leaves 0: v starts at 99, so the check also shows
  // that a failed parse overwrites the result.
  const Fixed kFixed[] = {{"1.5", TRUE, 1500}, {"-.125", TRUE, -125}, {"1.2345", TRUE, 1234}, {"", TRUE, 0},
                          {"1.2.3", FALSE, 0}, {"1-2", FALSE, 0}, {"abc", FALSE, 0}, {"2147483647", FALSE, 0}};
  for (const Fixed& c : kFixed) {
    LONG v = 99;
    EXPECT_EQ(WobParseFixed(&v, c.text, 3), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  struct Px { LONG units; int pixels; };
  // Ten characters make an inch across, so at 8 pixels a character 500 units are 500 * 80 / 1000 =
  // 40 pixels. 63 units come to 5.04 and give 5; one unit is 0.08 and gives 0.
  const Px kPx[] = {{500, 40}, {-500, -40}, {1, 0}, {63, 5}};
  for (const Px& c : kPx) EXPECT_EQ(WobUnitsToPixels(c.units, SIZE{8, 16}, FALSE), c.pixels) << c.units;
  // 72 points are one inch, so the answer must equal the screen's vertical pixels per inch.
  EXPECT_EQ(WobPointsToPixels(0, 72), FedScreenLogPixelsY());
}

TEST_F(FedTest, ACustomClassRegistersTwiceAndKeepsItsBase) {
  ASSERT_TRUE(FedRegisterCustomClass("FdxCC:1edit", 0, "Edit"));
  // Registering the same name again must succeed, not fail as a duplicate.
  ASSERT_TRUE(FedRegisterCustomClass("FdxCC:1edit", 0, "Edit"));
  HWND form = Top(kObjForm, TRUE);
  WobCreateParams p = {kObjCustom, WCP_RUNMODE | WCP_HOLLOW, nullptr};
  HWND w = CreateWindow("FdxCC:1edit", "", WS_CHILD, 0, 0, 50, 20, form, 0, KrnProgramInstance(), &p);
  ASSERT_TRUE(w);
  EXPECT_EQ(WobGetObjType(w), kObjCustom);
  EXPECT_NE(WobGetClassLong(w, WCX_BASEPROC), 0);
  EXPECT_TRUE(WobTestCustomFlags(w, WCF_HOLLOW));
  EXPECT_TRUE(WobIsHollowObject(w));
  SetWindowText(w, "typed");
  EXPECT_EQ(TstWindowText(w), "typed");   // the library's procedure does the work
  char name[40];
  WobCustomClassName(name, 0x1A, "Meter");
  EXPECT_STREQ(name, "FdxCC::1aMeter");
}

TEST_F(FedItemTest, CustomControlsTakeVisibilityAndTabStopsOnlyFromTheirAttributes) {
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM cc = Child(form, kObjCustom, "cc", {{ITYP_CustBorder, "Yes"}});
  BYTE own[4];
  // The first three bits must be dropped from the item's own style. Only 0x0042 survives, joined
  // by WS_CHILD and by WS_BORDER from the border attribute.
  SetDword(own, 0, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | 0x0042);
  ASSERT_TRUE(AttrSetEx(cc, ITYP_MSWinStyle, ATAG_WINSTYLE, own, 4));
  WobWindowSpec spec;
  WobComputeWindowSpec(outline_, cc, FALSE, &spec, SIZE{8, 16});
  EXPECT_EQ(spec.style, (DWORD)(WS_CHILD | WS_BORDER | 0x0042)) << std::hex << spec.style;
  SetWord(own, 0, 2);   // Tab Stop? Tab
  ASSERT_TRUE(AttrSetEx(cc, ITYP_CustTabStop, ATAG_LIST, own, 2));
  WobComputeWindowSpec(outline_, cc, FALSE, &spec, SIZE{8, 16});
  EXPECT_TRUE(spec.style & WS_TABSTOP);
}

}  // namespace
