// The form surface on the headless screen: windowless labels, frames and lines painted by the
// form in their colours and styles, graphic windows painted by the form in z-order, border
// geometry and corners, restacking of graphic objects.
#include <string>
#include <vector>

#include "fed/colors.h"
#include "fed/paint.h"
#include "platform/win/gdi/gdi.h"
#include "tests/fed/fed_fixture.h"

namespace {

// Paints form surfaces on a headless screen and reads single pixels back to check colours, ring
// widths, shadows and corners. Tests either add windowless statics, which exist just as
// descriptions held by the form, or create graphic child windows, whose look is set by FGM_
// messages and whose z-order decides what covers what; Show precedes the pixel reads. The Restack
// tests go on to the z-order itself, disturbing it and checking that graphic windows return to
// their places under the controls.
class Paint : public FedTest {
 protected:
  // A shown run-mode form on a white background with no scroll bars.
  HWND Form() {
    // A popup without border or caption has a client area as large as the window, so the
    // coordinates used with At start at its upper left corner.
    HWND form = Top(kObjForm, TRUE, nullptr, WS_POPUP | WS_VISIBLE);
    SetWindowPos(form, 0, 0, 0, 400, 300, SWP_NOZORDER);
    ClrSetWindowColors(form, kClrDefault, RGB(255, 255, 255), FALSE);
    return form;
  }
  // Colour pairs are stored in statics as table index plus one, which leaves 0 to mean that the
  // static has no colours of its own.
  WORD Pair(DWORD text, DWORD back) { return (WORD)(ClrFindColorEntry(text, back, FALSE) + 1); }
};

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

TEST_F(Paint, WindowlessLabelsAreDrawnInTheirColoursAndGreyWhenDisabled) {
  HWND form = Form();
  FedStaticDesc d = {};
  d.text = "MMMM";
  d.colorIndex = Pair(RGB(200, 0, 0), RGB(0, 0, 200));
  ASSERT_TRUE(FedAddStatic(form, kObjBkText, 10, 10, 100, 20, WS_VISIBLE | SS_LEFTNOWORDWRAP, &d));
  // Back to no own colours, so the grey of the second label comes from its disabled state alone.
  d.colorIndex = 0;
  ASSERT_TRUE(FedAddStatic(form, kObjBkText, 10, 50, 100, 20, WS_VISIBLE | WS_DISABLED, &d));
  ASSERT_TRUE(FedAddStatic(form, kObjBkText, 10, 90, 100, 20, WS_DISABLED, &d));   // hidden
  Show(form);
  // The label's rectangle takes its background; its text its text colour.
  EXPECT_EQ(At(form, 105, 25), RGB(0, 0, 200));
  int red = 0, grey = 0, hidden = 0;
  // The three labels lie 40 pixels apart, so one loop reads all of them with offsets of 0, 40 and
  // 80.
  for (int x = 10; x < 60; x++)
    for (int y = 10; y < 30; y++) {
      red += At(form, x, y) == RGB(200, 0, 0);
      grey += At(form, x, y + 40) == GetSysColor(COLOR_GRAYTEXT);
      hidden += At(form, x, y + 80) != kWhite;
    }
  // A lower limit, not an exact count, since the number of text pixels depends on the font. The
  // hidden label must leave no pixel at all.
  EXPECT_GT(red, 20);
  EXPECT_GT(grey, 20);
  EXPECT_EQ(hidden, 0);
}

TEST_F(Paint, WindowlessFramesAndLinesInTheirStyles) {
  HWND form = Form();
  FedStaticDesc d = {};
  d.colorIndex = Pair(RGB(0, 128, 0), RGB(255, 255, 0));
  // The low byte of the style is the thickness and an FBS_ flag the kind of ring; without a flag
  // the thickness has no effect, as the next frame shows.
  d.styleLong = 3 | FBS_PLAIN;   // a plain ring three borders wide
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 10, 10, 60, 40, WS_VISIBLE, &d));
  d.styleLong = 1;   // thickness 0: no ring, only the inside
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 100, 10, 60, 40, WS_VISIBLE, &d));
  d.styleLong = 2 | FBS_SHADOW;
  d.colorIndex = Pair(RGB(0, 0, 0), RGB(255, 255, 0));
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 200, 10, 60, 40, WS_VISIBLE, &d));
  d.colorIndex = Pair(RGB(0, 0, 255), kClrDefault);
  d.styleLong = 5 | FBS_PLAIN;   // a solid line 5 pixels thick
  ASSERT_TRUE(FedAddStatic(form, kObjLine, 10, 100, 200, 0, WS_VISIBLE, &d));
  d.colorIndex = 0;
  d.styleLong = 2 | FBS_SHADOW;   // etched: dark, white one pixel below
  // Turns the whole form grey before anything is painted, so the white half of the etched line
  // stands out. This is why the background checks below expect 192 and not white.
  ClrSetWindowColors(form, kClrDefault, RGB(192, 192, 192), FALSE);
  ASSERT_TRUE(FedAddStatic(form, kObjLine, 10, 150, 200, 0, WS_VISIBLE, &d));
  Show(form);
  // The frame starts at x = 10 and its ring is three pixels wide: 10, 11 and 12 are green, and 13
  // is the yellow inside.
  EXPECT_EQ(At(form, 10, 30), RGB(0, 128, 0));
  EXPECT_EQ(At(form, 11, 30), RGB(0, 128, 0));
  EXPECT_EQ(At(form, 12, 30), RGB(0, 128, 0));
  EXPECT_EQ(At(form, 13, 30), RGB(255, 255, 0));
  EXPECT_EQ(At(form, 100, 30), RGB(255, 255, 0));   // no ring
  EXPECT_EQ(At(form, 100, 10), RGB(255, 255, 0));
  // The drop shadow lies right and below.
  EXPECT_EQ(At(form, 200, 30), kBlack);
  EXPECT_EQ(At(form, 201, 30), RGB(255, 255, 0));
  // The frame spans 200 to 259 and 10 to 49. The pixels at x = 258 and y = 48 belong to the
  // shadow, but at the lower left, 201 and 48, the form shows through because the shadow starts
  // further right.
  EXPECT_EQ(At(form, 258, 30), kBlack);
  EXPECT_EQ(At(form, 230, 48), kBlack);
  EXPECT_EQ(At(form, 201, 48), RGB(192, 192, 192));
  int blue = 0;
  // Counts over a band around y = 100 and so fixes the thickness of 5 without fixing how it is
  // split above and below the line.
  for (int y = 96; y < 105; y++) blue += At(form, 100, y) == RGB(0, 0, 255);
  EXPECT_EQ(blue, 5);
  EXPECT_EQ(At(form, 100, 150), kBlack);
  EXPECT_EQ(At(form, 100, 151), kWhite);
  EXPECT_EQ(At(form, 100, 152), RGB(192, 192, 192));
}

TEST_F(Paint, RaisedAndSunkenFramesBevelTheirRings) {
  HWND form = Form();
  FedStaticDesc d = {};
  d.colorIndex = Pair(kClrDefault, RGB(192, 192, 192));
  d.styleLong = 3 | FBS_RAISED;
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 10, 10, 60, 40, WS_VISIBLE, &d));
  d.styleLong = 3 | FBS_SUNKEN;
  ASSERT_TRUE(FedAddStatic(form, kObjFrame, 100, 10, 60, 40, WS_VISIBLE, &d));
  Show(form);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(At(form, 10, 30), kWhite);    // raised: light upper left, shadow lower right
  // The frame is 60 wide from x = 10, so 69 is its last column; for the second frame that is 159.
  EXPECT_EQ(At(form, 69, 30), shadow);
  EXPECT_EQ(At(form, 100, 30), shadow);   // sunken: the other way round
  EXPECT_EQ(At(form, 159, 30), kWhite);
  EXPECT_EQ(At(form, 40, 30), RGB(192, 192, 192));
}

TEST_F(Paint, GraphicWindowsArePaintedByTheFormWithRoundCornersShowingWhatLiesBelow) {
  HWND form = Form();
  WobCreateParams p = {kObjFrame, WCP_RUNMODE, nullptr};
  char cls[40];
  WobClassNameOfType(kObjFrame, 0, cls);
  HWND below = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, form, (HMENU)1, KrnProgramInstance(), &p);
  HWND round = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, form, (HMENU)2, KrnProgramInstance(), &p);
  ASSERT_TRUE(below && round);
  // Puts the round frame on top explicitly, so the overlap doesn't depend on the order of
  // creation.
  SetWindowPos(round, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ClrSetWindowColors(below, kClrDefault, RGB(0, 0, 255), FALSE);
  ClrSetWindowColors(round, RGB(255, 0, 0), RGB(0, 255, 0), FALSE);
  // Style 1 has no ring flag, so this frame is a plain blue area; the other one gets a two-pixel
  // ring and round corners.
  SendMessage(below, FGM_SETSTYLE, 0, 1);
  SendMessage(round, FGM_SETSTYLE, 0, 2 | FBS_PLAIN | FBS_ROUND);
  EXPECT_EQ(SendMessage(round, FGM_GETSTYLE, 0, 0), (LRESULT)(2 | FBS_PLAIN | FBS_ROUND));
  Show(form);
  EXPECT_EQ(At(form, 50, 40), RGB(0, 255, 0));    // the round frame's inside
  EXPECT_EQ(At(form, 10, 40), RGB(255, 0, 0));    // its ring
  // The last pixel of the round frame's rectangle, 10 + 80 - 1 and 10 + 60 - 1, lies outside its
  // curve. Filling the whole rectangle would hide the blue there.
  EXPECT_EQ(At(form, 89, 69), RGB(0, 0, 255));    // its corner shows the frame below
  EXPECT_EQ(At(form, 110, 90), RGB(0, 0, 255));
  EXPECT_EQ(At(form, 11, 11), kWhite);            // outside both
  // The graphic windows are transparent to the mouse in run mode.
  POINT pt = TstClientToScreen(form, 50, 40);
  EXPECT_EQ(WindowFromPoint(pt), form);
}

TEST_F(Paint, BorderGeometryAndCorners) {
  int b = GetSystemMetrics(SM_CXBORDER);
  // Plain, raised and sunken multiply the low byte by the border width. A shadow is two borders
  // wide here although its low byte is 5, and the inner style with 1 gives twice the window frame
  // width. No kind, a low byte of 0, or two kinds at once give 0.
  struct Case {
    DWORD style;
    int thickness;
  } cases[] = {
      {0, 0}, {1 | FBS_PLAIN, b}, {4 | FBS_PLAIN, 4 * b}, {3 | FBS_RAISED, 3 * b}, {2 | FBS_SUNKEN, 2 * b},
      {5 | FBS_SHADOW, 2 * b}, {3, 0}, {0 | FBS_PLAIN, 0}, {1 | FBS_INNER, 2 * GetSystemMetrics(SM_CXFRAME)},
      {3 | FBS_PLAIN | FBS_SUNKEN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FedBorderGeometry(c.style).thickness, c.thickness) << std::hex << c.style;
  RECT r = {0, 0, 40, 20};
  EXPECT_EQ(FedCornerSize(&r), 5);
  RECT s = {10, 10, 13, 100};
  // A rectangle 3 wide and 90 high gets no rounding at all, so callers must cope with a corner of
  // 0.
  EXPECT_EQ(FedCornerSize(&s), 0);
}

TEST_F(Paint, LinesAndFramesAreHitByTheirRegionsLessTheGraphicsAbove) {
  HWND form = Form();
  HWND line = Control(form, kObjLine, 0, 70);
  SendMessage(line, FGM_SETSTYLE, 0, 1 | FBS_PLAIN);
  RECT ends = {100, 50, 10, 50};   // drawn right to left: stored left to right
  // The ends are passed with left greater than right, and the answer must come back ordered, from
  // 10 to 100.
  SendMessage(line, FGM_SETPOINTS, 0, (LPARAM)&ends);
  RECT got;
  SendMessage(line, FGM_GETPOINTS, 0, (LPARAM)&got);
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.right, 100);
  HWND frame = Control(form, kObjFrame, 0, 71);
  SendMessage(frame, FGM_SETSTYLE, 0, 2 | FBS_PLAIN);
  RECT fr = {150, 20, 250, 100};
  SendMessage(frame, FGM_REFIT, 0, (LPARAM)&fr);
  // Takes form coordinates and converts them, because the hit message expects a screen point
  // packed into lParam. It answers 1 for a hit and -1 for a miss; a nonzero ring asks for the ring
  // alone.
  auto hit = [](HWND w, HWND form, int x, int y, WPARAM ring = 0) {
    POINT p = TstClientToScreen(form, x, y);
    return (int)SendMessage(w, FGM_HITTEST, ring, MAKELONG(p.x, p.y));
  };
  struct Case {
    const char* name;
    bool onLine;
    int x, y, want;
    WPARAM ring;
  } kCases[] = {
      {"on the line", true, 50, 50, 1, 0},      {"within its tolerance", true, 50, 52, 1, 0},
      {"beside it", true, 50, 60, -1, 0},       {"on an end square", true, 102, 48, 1, 0},
      {"inside the frame", false, 200, 60, 1, 0}, {"inside, the ring asked", false, 200, 60, -1, 1},
      {"on the ring", false, 151, 60, 1, 1},    {"outside the frame", false, 260, 60, -1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hit(c.onLine ? line : frame, form, c.x, c.y, c.ring), c.want);
  }
  // A frame above the line takes the points it covers.
  HWND cover = Control(form, kObjFrame, 0, 72);
  SendMessage(cover, FGM_SETSTYLE, 0, 1 | FBS_PLAIN);
  RECT cr = {40, 40, 60, 60};
  SendMessage(cover, FGM_REFIT, 0, (LPARAM)&cr);
  SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The cover spans 40 to 60, so the line loses the point at 50 but keeps the one at 70.
  EXPECT_EQ(hit(line, form, 50, 50), -1);
  EXPECT_EQ(hit(line, form, 70, 50), 1);
  // The region messages answer new regions in the object's own coordinates.
  HRGN outline = (HRGN)SendMessage(frame, FGM_REGION, 2, 0), ringRgn = (HRGN)SendMessage(frame, FGM_REGION, 1, 0);
  // Code 2 gives the whole area and code 1 the ring. The frame is 100 by 80, so 50, 40 is its
  // middle and 0, 40 lies on its left edge.
  EXPECT_TRUE(PtInRegion(outline, 50, 40));
  EXPECT_FALSE(PtInRegion(ringRgn, 50, 40));
  EXPECT_TRUE(PtInRegion(ringRgn, 0, 40));
  // The regions were made for the caller, who has to delete them.
  DeleteObject(outline);
  DeleteObject(ringRgn);
  DestroyWindow(form);
}

TEST_F(Paint, AFrameOfThicknessZeroDrawsNothing) {
  HWND form = Form();
  HDC hdc = GetDC(form);
  RECT rc = {10, 10, 50, 50};
  // Draws straight into a device context, with no window or static involved, so the zero thickness
  // is tested in the drawing function itself.
  FedDrawFrame(0x200, &rc, hdc);   // low byte 0: no ring
  ReleaseDC(form, hdc);
  for (int x = 10; x < 50; x += 3) EXPECT_EQ(At(form, x, 10), kWhite);
}

}  // namespace

namespace {

class Restack : public FedItemTest {};

// The graphic objects of the restacking tests, in their enumeration order.
std::vector<HWND> g_graphics;
int g_zMoves;
// The enumeration callback the restacking asks for its order: code 5 gets the first object, other
// codes the one after previous. The last object and an unknown one give 0, which ends the walk.
HWND NextGraphic(HWND, HWND previous, int code, HITEM) {
  if (code == 5) return g_graphics.empty() ? 0 : g_graphics[0];
  for (size_t i = 0; i + 1 < g_graphics.size(); i++)
    if (g_graphics[i] == previous) return g_graphics[i + 1];
  return 0;
}
BOOL CountZMoves(LRESULT*, HWND, UINT msg, WPARAM, LPARAM lParam) {
  // Counts just the position changes that touch the z-order; moves and resizes sent with
  // SWP_NOZORDER don't matter here.
  if (msg == WM_WINDOWPOSCHANGING && !(((const WINDOWPOS*)lParam)->flags & SWP_NOZORDER)) g_zMoves++;
  return FALSE;
}

TEST_F(Restack, FillingObjectsLowestAndWindowsInPlaceStay) {
  params_ = {kObjForm, WCP_RUNMODE, nullptr};
  HWND form = CreateWindow("Fdx:Form", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, KrnProgramInstance(), &params_);
  HWND field = Control(form, kObjField, 0, 50);
  const char* names = "ABCD";
  std::vector<HWND> made;
  for (int i = 0; i < 4; i++) {
    HWND p = Control(form, kObjPicture, 0, 60 + i);
    // A and D get the tile style and so count as filling the form; B and C don't.
    SendMessage(p, FGM_SETSTYLE, 0, FBS_PICTURE | (i == 0 || i == 3 ? (DWORD)FBS_TILE : 0u));
    SetWindowText(p, std::string(1, names[i]).c_str());
    made.push_back(p);
  }
  auto order = [&] {
    std::string out;   // from the bottom up
    // GW_HWNDLAST is the bottom of the z-order and GW_HWNDPREV goes upward. The field is shown as
    // f, as it isn't given a letter for a text.
    for (HWND c = GetWindow(GetWindow(form, GW_CHILD), GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV))
      out += c == field ? std::string("f") : TstWindowText(c);
    return out;
  };
  g_graphics = made;
  WobRestackGraphics(form, NextGraphic, 0);
  // The filling pictures A and D come lowest, then B and C, each pair in enumeration order, and
  // the control stays above them all.
  EXPECT_EQ(order(), "ADBCf");
  // A second restack moves nothing.
  FedSetHookT<FH_PREMESSAGE>(CountZMoves);
  g_zMoves = 0;
  WobRestackGraphics(form, NextGraphic, 0);
  EXPECT_EQ(g_zMoves, 0);
  FedSetHookT<FH_PREMESSAGE>(nullptr);
  // One object out of place goes back below the next of its kind; a last non-filling object to
  // the top of the graphic layer; a filling one under the first non-filling object.
  SetWindowPos(made[1], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  WobRestackGraphic(form, made[1], NextGraphic, 0);
  EXPECT_EQ(order(), "ADBCf");
  // C sinks to the bottom, CADBf. It has no later object of its kind, so it goes above B but stays
  // under the field.
  SetWindowPos(made[2], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  WobRestackGraphic(form, made[2], NextGraphic, 0);
  EXPECT_EQ(order(), "ADBCf");
  // D rises above the field, ABCfD. As a filling object it must return under B, the first that
  // doesn't fill.
  SetWindowPos(made[3], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  WobRestackGraphic(form, made[3], NextGraphic, 0);
  EXPECT_EQ(order(), "ADBCf");
  // The handles die with the form, so the list is emptied before they become stale.
  g_graphics.clear();
  DestroyWindow(form);
}

TEST_F(Restack, GraphicWindowsLieUnderTheControlsInItemOrder) {
  HITEM item = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                               {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  Child(item, ITYP_Pict, "picA", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""}});
  Child(item, ITYP_Frame, nullptr, {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "0.2\""}, {ITYP_WindowWidth, "1\""}});
  Child(item, ITYP_Field, "dfB", {{ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "2\""}, {ITYP_WindowWidth, "1\""}});
  Child(item, ITYP_Frame, nullptr, {{ITYP_WindowLeft, "0.3\""}, {ITYP_WindowTop, "0.3\""}, {ITYP_WindowWidth, "1\""}});
  Child(item, ITYP_Pict, "picD", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""}});
  HWND form = WobCreateItemWindow(outline_, item, 0, FALSE, nullptr);
  ASSERT_NE(form, 0);
  std::string order;   // from the bottom up
  HWND last = GetWindow(GetWindow(form, GW_CHILD), GW_HWNDLAST);
  for (HWND c = last; c; c = GetWindow(c, GW_HWNDPREV)) {
    // A picture that fills the form would show as a capital P, so the small letters also check
    // that neither picture is taken for one.
    WORD t = WobGetObjType(c);
    order += t == kObjPicture ? (WobIsFormFillObject(c) ? "P" : "p") : t == kObjFrame ? "F" : "c";
  }
  // The items are picture, frame, field, frame, picture. Taking the field out to the top leaves
  // the other four in item order from the bottom.
  EXPECT_EQ(order, "pFFpc");   // in item order under the controls
  // picA lowest.
  HWND a = 0, d = 0;
  // Walking upward, the first picture found goes into a and a later one into d, so a is the
  // lowest; it must belong to the form's first child item.
  for (HWND c = last; c; c = GetWindow(c, GW_HWNDPREV))
    if (WobGetObjType(c) == kObjPicture) (a ? d : a) = c;
  EXPECT_EQ(WobWindowItem(a), OutlGetFirstChild(OutlFindChild(item, ItypChildListType(ITYP_FormWindow), FALSE)));
  (void)d;
  DestroyWindow(form);
}

}  // namespace
