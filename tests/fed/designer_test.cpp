// The designer on design windows: grid snapping, handle positions and reduced sizing codes,
// selection marks and the anchor, the hatched ring of a selected form, the tool cycle, and the
// mouse: a click selects, a drag moves by whole grid steps, a handle drag sizes, Escape in the
// in-place edit keeps the text.
#include "fed/colors.h"
#include "fed/designer.h"
#include "fed/paint.h"
#include "fed_fixture.h"

#include <set>
#include <string>

namespace {

std::set<WORD> g_refused;
std::vector<std::pair<WORD, RECT>> g_drawn;
HWND Drawn(HWND, WORD type, const RECT* r) {
  g_drawn.push_back({type, *r});
  return 0;
}
BOOL Permission(HWND, WORD query) { return g_refused.count(query) == 0; }

class DesignerTest : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    FedResetDesigner();
    g_refused.clear();
  }
  void TearDown() override {
    FedSetHook(FH_PERMISSION, nullptr);
    FedSetHook(FH_CREATEDRAWN, nullptr);
    g_drawn.clear();
    FedResetDesigner();
    FedTest::TearDown();
  }
  POINT HandleAt(HWND form, int i) {
    RECT r = InParent(FedGetHandleWindow(form, i));
    return {r.left, r.top};
  }
};

TEST(DesignerGridTest, SnapsToOnePixelBeforeEachStep) {
  struct Case { int v, step, offset, want; };
  const Case cases[] = {{13, 8, 0, 15}, {11, 8, 0, 7}, {12, 8, 0, 15}, {3, 8, 0, -1}, {13, 8, 2, 17}, {5, 0, 0, 5}};
  for (const Case& c : cases) EXPECT_EQ(FedSnap(c.v, c.step, c.offset), c.want) << c.v << " step " << c.step;
}

TEST_F(DesignerTest, AContainerWithoutAMeasuredFontSnapsWithTheScreensCharacterSize) {
  SIZE steps;
  FedGridStep(0, &steps);   // no container: nothing measured
  SIZE screen = FedScreenCharSize();
  EXPECT_EQ(steps.cx, screen.cx);
  EXPECT_EQ(steps.cy, screen.cy / 2);
  EXPECT_EQ(FedSnapX(13, 0, 0, TRUE), FedSnap(13, screen.cx, 0));
}

TEST_F(DesignerTest, AShownFlatGridHasTheFormsTextColour) {
  HWND form = Form();
  const COLORREF text = RGB(200, 0, 0), background = RGB(0, 0, 128);
  ClrSetWindowColors(form, text, background, TRUE);
  SIZE s;
  FedGridStep(form, &s);
  WobSetFormFlags(form, WFF_GRID, TRUE);
  Show(form);
  EXPECT_EQ(At(form, FedSnap(40, s.cx, 0), FedSnap(40, s.cy, 0)), text);
  EXPECT_EQ(At(form, FedSnap(40, s.cx, 0) + 1, FedSnap(40, s.cy, 0)), background);
  DestroyWindow(form);
}

// The grid's pixels in an area: each dot (and a 3-D dot's shadow) where the snapped positions lie,
// the background everywhere else; drawn into a bitmap over the background.
TEST_F(DesignerTest, TheGridsRowCopiesDrawTheSameDotsAsSettingThemOneByOne) {
  HWND form = Form();
  const COLORREF text = RGB(200, 0, 0), background = RGB(0, 0, 128);
  ClrSetWindowColors(form, text, background, TRUE);
  SIZE s;
  FedGridStep(form, &s);
  ASSERT_GT(s.cx, 0);
  ASSERT_GT(s.cy, 0);
  struct Case { BOOL threeD; RECT area; };
  const Case cases[] = {{FALSE, {3, 5, 190, 150}}, {FALSE, {0, 0, 150, 2 * s.cy}}, {TRUE, {3, 5, 190, 150}},
                        {TRUE, {s.cx, s.cy - 1, 121, 4 * s.cy + 9}}, {TRUE, {7, 2, 99, 3 * s.cy}},
                        {TRUE, {0, 0, FedSnap(100, s.cx, 0) + 1, 150}}};   // a shadow past the right edge
  HDC screen = GetDC(form);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 160);
  ReleaseDC(form, screen);
  HGDIOBJ was = SelectObject(mem, bmp);
  HBRUSH fill = CreateSolidBrush(background);
  for (const Case& c : cases) {
    WobSetFormFlags(form, WFF_3DGRID, c.threeD);
    RECT all = {0, 0, 200, 160};
    FillRect(mem, &all, fill);
    FedDrawGrid(form, mem, {c.area.right, c.area.bottom}, {c.area.left, c.area.top});
    std::set<std::pair<int, int>> dots, shadows;
    for (int y = FedSnap(c.area.top, s.cy, 0); y < c.area.bottom; y += s.cy)
      for (int x = FedSnap(c.area.left, s.cx, 0); x < c.area.right; x += s.cx)
        if (x >= c.area.left && y >= c.area.top) dots.insert({x, y}), shadows.insert({x + 1, y + 1});
    COLORREF dot = c.threeD ? GetSysColor(COLOR_BTNHIGHLIGHT) : text;
    int wrong = 0;
    for (int y = 0; y < 160 && wrong < 5; y++)
      for (int x = 0; x < 200 && wrong < 5; x++) {
        COLORREF want = dots.count({x, y}) ? dot
                        : c.threeD && shadows.count({x, y}) ? GetSysColor(COLOR_BTNSHADOW) : background;
        if (GetPixel(mem, x, y) != want) {
          ADD_FAILURE() << "3-D " << c.threeD << " area top " << c.area.top << " at " << x << "," << y;
          wrong++;
        }
      }
  }
  SelectObject(mem, was);
  DeleteObject(fill);
  DeleteObject(bmp);
  DeleteDC(mem);
  DestroyWindow(form);
}

TEST(DesignerHandlesTest, PositionsAroundARectangleAndALine) {
  RECT r = {10, 10, 50, 30};
  const POINT want[8] = {{6, 6}, {27, 6}, {48, 6}, {48, 17}, {48, 28}, {27, 28}, {6, 28}, {6, 17}};
  for (int i = 0; i < 8; i++) {
    POINT p = FedHandlePos(i, &r);
    EXPECT_EQ(p.x, want[i].x) << i;
    EXPECT_EQ(p.y, want[i].y) << i;
  }
  EXPECT_EQ(FedHandlePos(8, &r).x, 7);
  EXPECT_EQ(FedHandlePos(8, &r).y, 7);
  EXPECT_EQ(FedHandlePos(9, &r).x, 47);
  EXPECT_EQ(FedHandlePos(9, &r).y, 27);
}

TEST(DesignerHandlesTest, RefusedWidthOrHeightReducesTheSizingCodes) {
  struct Case { WORD code; BOOL w, h; WORD want; };
  const Case cases[] = {
    {FHC_TOPLEFT, TRUE, FALSE, FHC_LEFT},     {FHC_TOP, TRUE, FALSE, FHC_MOVE},
    {FHC_BOTTOMRIGHT, TRUE, FALSE, FHC_RIGHT}, {FHC_TOPLEFT, FALSE, TRUE, FHC_TOP},
    {FHC_BOTTOMLEFT, FALSE, TRUE, FHC_BOTTOM}, {FHC_LEFT, FALSE, TRUE, FHC_MOVE},
    {FHC_RIGHT, FALSE, FALSE, FHC_MOVE},       {FHC_LINEEND, TRUE, FALSE, FHC_LINEEND},
    {FHC_LINESTART, FALSE, FALSE, FHC_MOVE},   {FHC_TOPRIGHT, TRUE, TRUE, FHC_TOPRIGHT},
  };
  for (const Case& c : cases) EXPECT_EQ(FedReduceSizeCode(c.code, c.w, c.h), c.want) << c.code << c.w << c.h;
}

TEST_F(DesignerTest, OneSelectionShowsHandlesASecondShowsMarksOnBothAndKeepsTheAnchor) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {10, 10, 50, 30}, 101);
  HWND b = PutControl(form, kObjPush, {100, 10, 160, 40}, 102);
  HWND c = PutControl(form, kObjPush, {10, 60, 60, 90}, 103);
  FedClickSelect(a, FALSE);
  ASSERT_EQ(FedGetHandleOwner(form), a);
  EXPECT_TRUE(IsWindowVisible(FedGetHandleWindow(form, 0)));
  EXPECT_FALSE(IsWindowVisible(FedGetHandleWindow(form, 8)));
  EXPECT_EQ(HandleAt(form, 0).x, 6);
  EXPECT_EQ(HandleAt(form, 4).y, 28);
  EXPECT_FALSE(FedNeedsMark(a));

  FedClickSelect(b, TRUE);
  TstPump();
  EXPECT_EQ(FedGetHandleOwner(form), (HWND)0);
  EXPECT_FALSE(IsWindowVisible(FedGetHandleWindow(form, 0)));
  EXPECT_TRUE(FedNeedsMark(a));
  EXPECT_TRUE(FedNeedsMark(b));
  EXPECT_TRUE(FedIsAnchor(a));
  EXPECT_FALSE(FedIsAnchor(b));
  // The marks are painted: the anchor's black, the other's grey, inside each object's corners.
  EXPECT_EQ(At(a, 2, 2), RGB(0, 0, 0));
  EXPECT_NE(At(b, 2, 2), RGB(0, 0, 0));
  EXPECT_NE(At(b, 2, 2), At(b, 30, 15));

  // Deselecting the anchor of three: the first selected child in z-order takes it.
  FedClickSelect(c, TRUE);
  FedClickSelect(a, TRUE);
  EXPECT_FALSE(WobIsSelected(a));
  EXPECT_TRUE(FedIsAnchor(b));
  // Back to one: handles again, no marks.
  FedClickSelect(c, TRUE);
  EXPECT_EQ(FedGetHandleOwner(form), b);
  EXPECT_FALSE(FedNeedsMark(b));
  DestroyWindow(form);
}

TEST_F(DesignerTest, SelectedFramesAndLinesKeepTheirMarksWhenTheFormPaintsThem) {
  HWND form = Form();
  HWND a = PutControl(form, kObjFrame, {20, 20, 100, 80}, 101);
  HWND b = PutControl(form, kObjFrame, {120, 20, 200, 80}, 102);
  HWND line = PutControl(form, kObjLine, {0, 0, 0, 0}, 103);
  RECT ends = {40, 120, 160, 120};
  SendMessage(line, FGM_SETPOINTS, FALSE, (LPARAM)&ends);
  COLORREF bare = At(form, 26, 26);
  FedClickSelect(a, FALSE);
  FedClickSelect(b, TRUE);
  FedClickSelect(line, TRUE);
  // The whole form painted again: each object's marks are drawn with it, at the corners of a
  // frame's inner rectangle (the anchor's black, the others' grey) and around a line's ends.
  Show(form);
  EXPECT_EQ(At(form, 26, 26), RGB(0, 0, 0));
  EXPECT_EQ(At(form, 93, 73), RGB(0, 0, 0));
  EXPECT_EQ(At(form, 126, 26), At(form, 41, 121));
  EXPECT_NE(At(form, 126, 26), bare);
  EXPECT_NE(At(form, 126, 26), RGB(0, 0, 0));
  EXPECT_EQ(At(form, 159, 121), At(form, 126, 26));
  // Asked through the designer's message, a frame draws them on its own too.
  FedClickSelect(b, FALSE);
  TstPump();
  EXPECT_EQ(At(form, 126, 26), bare);
  SendMessage(b, FGM_DRAWMARK, TRUE, 0);
  EXPECT_NE(At(form, 126, 26), bare);
  DestroyWindow(form);
}

TEST_F(DesignerTest, ASelectedLineShowsOnlyItsEndHandles) {
  HWND form = Form();
  HWND line = PutControl(form, kObjLine, {20, 20, 80, 60}, 101);
  FedClickSelect(line, FALSE);
  ASSERT_EQ(FedGetHandleOwner(form), line);
  for (int i = 0; i < 10; i++) EXPECT_EQ(IsWindowVisible(FedGetHandleWindow(form, i)) != 0, i >= 8) << i;
  DestroyWindow(form);
}

TEST_F(DesignerTest, ASelectedFormShowsAHatchedRingInsideItsClientArea) {
  HWND form = Form();
  FedClickSelect(form, FALSE);
  Show(form);
  int dark = 0;
  for (int x = 0; x < 40; x++) dark += At(form, x, 2) == RGB(0, 0, 0);
  EXPECT_GT(dark, 4);
  EXPECT_LT(dark, 40);              // hatched, not filled
  EXPECT_NE(At(form, 40, 40), RGB(0, 0, 0));
  FedClickSelect(form, TRUE);
  Show(form);
  EXPECT_NE(At(form, 0, 0), RGB(0, 0, 0));
  DestroyWindow(form);
}

TEST_F(DesignerTest, HandleCursorsFollowTheRefusedPermissions) {
  FedSetHookT<FH_PERMISSION>(Permission);
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {10, 10, 50, 30}, 101);
  FedClickSelect(a, FALSE);
  g_refused = {FPM_HEIGHT};
  EXPECT_EQ(FedHandleCursor(FedGetHandleWindow(form, 0)), FHC_LEFT);
  EXPECT_EQ(FedHandleCursor(FedGetHandleWindow(form, 1)), FHC_MOVE);
  // A press on the reduced top handle moves the control instead of sizing it.
  POINT h = TstClientToScreen(FedGetHandleWindow(form, 1), 3, 3);
  SlowDrag(h, {h.x + 24, h.y + 16});
  RECT r = InParent(a);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 20);
  EXPECT_NE(r.left, 10);
  DestroyWindow(form);
}

TEST_F(DesignerTest, CtrlRightClicksCycleTheTools) {
  FedSetHookT<FH_PERMISSION>(Permission);
  HWND form = Form();
  auto cycle = [&](int n) {
    std::vector<WORD> seen;
    for (int i = 0; i < n; i++) {
      FedCycleTool(form);
      seen.push_back(FedCurrentTool());
    }
    return seen;
  };
  EXPECT_EQ(cycle(3), (std::vector<WORD>{25, 24, 23}));
  FedSelectTool(kObjField, 0, FALSE);
  FedSelectTool(kObjToolPointer, kObjToolPointer, FALSE);
  EXPECT_EQ(cycle(4), (std::vector<WORD>{25, 24, 4, 23}));
  g_refused = {FPM_COPY};
  EXPECT_EQ(cycle(3), (std::vector<WORD>{25, 4, 23}));
  g_refused = {FPM_CHILDREN};
  EXPECT_EQ(cycle(2), (std::vector<WORD>{25, 23}));
  DestroyWindow(form);
}

TEST_F(DesignerTest, ToolLockKeepsTheCreatingToolAndClearingItReturnsToThePointer) {
  FedSelectTool(kObjField, 0, FALSE);
  FedSetStateFlags(FDS_KEEPTOOL, TRUE);
  EXPECT_TRUE(FedTestStateFlags(FDS_KEEPTOOL));
  EXPECT_EQ(FedCurrentTool(), kObjField);
  FedSetStateFlags(FDS_KEEPTOOL, FALSE);
  EXPECT_EQ(FedCurrentTool(), kObjToolPointer);
}

TEST_F(DesignerTest, InTabOrderModeEveryPointAnswersTheTabOrderCode) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {10, 10, 50, 30}, 101);
  EXPECT_EQ(FedHitTest(a, 0, {5, 5}), FHC_MOVE);
  FedSetStateFlags(FDS_TABORDER, TRUE);
  EXPECT_EQ(FedHitTest(a, 0, {5, 5}), FHC_TABORDER);
  FedSelectTool(kObjToolCopy, kObjToolCopy, FALSE);
  FedSetStateFlags(FDS_TABORDER, FALSE);
  EXPECT_EQ(FedHitTest(a, 0, {5, 5}), FHC_COPY);
  DestroyWindow(form);
}

TEST_F(DesignerTest, AClickSelectsADragMovesByGridStepsAndAShortPressChangesNothing) {
  HWND form = Form();
  WobSetFormFlags(form, WFF_SNAP, TRUE);
  HWND a = PutControl(form, kObjPush, {15, 15, 63, 39}, 101);
  SIZE step;
  FedGridStep(form, &step);
  POINT p = TstClientToScreen(a, 10, 10);
  TstClick(p.x, p.y);
  EXPECT_TRUE(WobIsSelected(a));
  EXPECT_EQ(FedGetHandleOwner(form), a);
  // A short press and move: untouched.
  TstMouseDown(p.x, p.y);
  TstMouseMove(p.x + 3 * step.cx, p.y);
  TstMouseUp(p.x + 3 * step.cx, p.y);
  TstPump();
  EXPECT_EQ(InParent(a).left, 15);
  // A real drag: whole steps.
  SlowDrag(p, {p.x + 2 * step.cx + 1, p.y + 3 * step.cy - 1});
  RECT r = InParent(a);
  EXPECT_EQ((r.left - 15) % step.cx, 0);
  EXPECT_EQ(r.left, 15 + 2 * step.cx);
  EXPECT_EQ(r.top, 15 + 3 * step.cy);
  EXPECT_EQ(r.right - r.left, 48);
  // The handles follow.
  EXPECT_TRUE(IsWindowVisible(FedGetHandleWindow(form, 0)));
  EXPECT_EQ(HandleAt(form, 0).x, r.left - 4);
  DestroyWindow(form);
}

TEST_F(DesignerTest, ShiftClickTogglesWithoutMoving) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {10, 10, 50, 30}, 101);
  HWND b = PutControl(form, kObjPush, {100, 10, 160, 40}, 102);
  POINT pa = TstClientToScreen(a, 5, 5), pb = TstClientToScreen(b, 5, 5);
  TstClick(pa.x, pa.y);
  TstKeyDown(VK_SHIFT);
  SlowDrag(pb, {pb.x + 30, pb.y + 30});
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_TRUE(WobIsSelected(a));
  EXPECT_TRUE(WobIsSelected(b));
  EXPECT_EQ(InParent(b).left, 100);
  DestroyWindow(form);
}

TEST_F(DesignerTest, AHandleDragSizesAndStopsAtTheTypesMinimum) {
  HWND form = Form();
  HWND a = PutControl(form, kObjBkText, {40, 40, 100, 60}, 101);
  FedClickSelect(a, FALSE);
  TstPump();
  POINT h = TstClientToScreen(FedGetHandleWindow(form, 4), 3, 3);   // bottom-right
  SlowDrag(h, {h.x + 20, h.y + 10});
  RECT r = InParent(a);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 70);
  // The right edge dragged past the left one: a label has a minimum width, where the edge stops.
  h = TstClientToScreen(FedGetHandleWindow(form, 3), 3, 3);
  SlowDrag(h, {h.x - 100, h.y});
  r = InParent(a);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right, 40 + WobUnitsToPixels(FedTypeInfo(kObjBkText)->minWidth, WobFormCharSize(form), FALSE));
  DestroyWindow(form);
}

TEST_F(DesignerTest, EscapeInTheInPlaceEditKeepsTheTypedText) {
  HWND form = Form();
  HWND a = PutControl(form, kObjBkText, {10, 10, 120, 30}, 101);
  SetWindowText(a, "Old");
  FedOpenInPlaceEdit(a, TRUE);
  HWND edit = FedGetInPlaceEdit();
  ASSERT_NE(edit, (HWND)0);
  TstType("New");
  TstKey(VK_ESCAPE);
  TstPump();
  EXPECT_EQ(FedGetInPlaceEdit(), (HWND)0);
  EXPECT_EQ(TstWindowText(a), "New");
  EXPECT_TRUE(WobIsSelected(a));
  DestroyWindow(form);
}

// The in-place edit shows the colours of the text it edits: a red label's edit is red, not the
// form's white; a push button's is its face.
TEST_F(DesignerTest, TheInPlaceEditShowsTheColoursOfTheTextItEdits) {
  HWND form = Form();
  HWND label = PutControl(form, kObjBkText, {10, 10, 150, 30}, 101);
  SetWindowText(label, "A");
  ASSERT_TRUE(ClrSetWindowColors(label, RGB(0, 0, 128), RGB(255, 0, 0), TRUE));
  HWND button = PutControl(form, kObjPush, {10, 50, 150, 80}, 102);
  SetWindowText(button, "B");
  const struct {
    HWND control;
    COLORREF shown;
  } cases[] = {{label, RGB(255, 0, 0)}, {button, GetSysColor(COLOR_BTNFACE)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(TstWindowText(c.control));
    FedOpenInPlaceEdit(c.control, TRUE);
    HWND edit = FedGetInPlaceEdit();
    ASSERT_NE(edit, (HWND)0);
    RedrawWindow(edit, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    TstPump();
    RECT r;
    GetClientRect(edit, &r);
    POINT p = TstClientToScreen(edit, r.right - 3, r.bottom / 2);
    EXPECT_EQ(TstScreenPixel(p.x, p.y), c.shown);
    TstKey(VK_ESCAPE);
    EXPECT_EQ(FedGetInPlaceEdit(), (HWND)0);
  }
  DestroyWindow(form);
}

TEST_F(DesignerTest, ALowLabelIsEditedInOneScrollingLineATallOneWrapsAndCtrlEnterBreaksIt) {
  HWND form = Form();
  SIZE cs = WobFormCharSize(form);
  if (cs.cy <= 0) cs = FedScreenCharSize();
  HWND low = PutControl(form, kObjBkText, {10, 10, 120, 10 + cs.cy}, 101);
  HWND tall = PutControl(form, kObjBkText, {10, 60, 120, 60 + 3 * cs.cy}, 102);
  SetWindowText(tall, "One");
  FedOpenInPlaceEdit(low, TRUE);
  ASSERT_NE(FedGetInPlaceEdit(), (HWND)0);
  EXPECT_TRUE(GetWindowLong(FedGetInPlaceEdit(), GWL_STYLE) & ES_AUTOHSCROLL);
  TstKey(VK_RETURN, '\r');
  EXPECT_EQ(FedGetInPlaceEdit(), (HWND)0);
  FedOpenInPlaceEdit(tall, FALSE);
  HWND edit = FedGetInPlaceEdit();
  ASSERT_NE(edit, (HWND)0);
  EXPECT_FALSE(GetWindowLong(edit, GWL_STYLE) & ES_AUTOHSCROLL);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 3));
  SendMessage(edit, WM_CHAR, '\n', 0);   // Ctrl+Enter
  SendMessage(edit, WM_CHAR, 'x', 0);
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  TstKey(VK_RETURN, '\r');
  EXPECT_EQ(FedGetInPlaceEdit(), (HWND)0);
  EXPECT_EQ(TstWindowText(tall), "One\r\nx");
  DestroyWindow(form);
}

TEST_F(DesignerTest, APressOnADesignMdiClientSelectsTheMdiWindowAndRingsTheClient) {
  HWND mdi = Top(kObjMdi, FALSE);
  ASSERT_NE(mdi, (HWND)0);
  ShowWindow(mdi, SW_SHOW);
  UpdateWindow(mdi);
  HWND client = WobGetMdiClient(mdi);
  ASSERT_NE(client, (HWND)0);
  RECT c;
  GetClientRect(client, &c);
  POINT p = TstClientToScreen(client, c.right / 2, c.bottom / 2);
  TstClick(p.x, p.y);
  EXPECT_TRUE(WobIsSelected(mdi));
  Show(client);
  int dark = 0;
  for (int x = 0; x < 40; x++) dark += At(client, x, 2) == RGB(0, 0, 0);
  EXPECT_GT(dark, 4);
  EXPECT_NE(At(client, c.right / 2, c.bottom / 2), RGB(0, 0, 0));
  DestroyWindow(mdi);
}

TEST_F(DesignerTest, DrawingAnObjectHandsItsRectangleToTheDesignerAndTheToolLockKeepsTheTool) {
  FedSetHookT<FH_CREATEDRAWN>(Drawn);
  HWND form = Form();
  auto draw = [&](int x1, int y1, int x2, int y2) {
    SlowDrag(TstClientToScreen(form, x1, y1), TstClientToScreen(form, x2, y2));
  };
  FedSelectTool(kObjPush, 0, FALSE);
  draw(20, 20, 90, 50);
  // What the designer was handed: type and rectangle as "type left top right bottom".
  auto handed = [](size_t i) {
    const RECT& r = g_drawn[i].second;
    return std::to_string(g_drawn[i].first) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom);
  };
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(handed(0), "6 20 20 90 50");
  EXPECT_EQ(FedCurrentTool(), kObjToolPointer);   // no tool lock: back to the pointer
  // A frame has no minimum: drawn up and left of the start, the rectangle flips.
  FedSelectTool(kObjFrame, 0, FALSE);
  FedSetStateFlags(FDS_KEEPTOOL, TRUE);
  draw(20, 80, 10, 70);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(handed(1), "16 10 70 20 80");
  EXPECT_EQ(FedCurrentTool(), kObjFrame);
  DestroyWindow(form);
}

TEST_F(DesignerTest, TheAreaPointerSelectsTheObjectsItsBandMeets) {
  HWND form = Form();
  HWND a = PutControl(form, kObjPush, {10, 10, 50, 30}, 101);
  HWND b = PutControl(form, kObjPush, {100, 10, 160, 40}, 102);
  HWND c = PutControl(form, kObjPush, {10, 100, 60, 130}, 103);
  FedSelectTool(kObjToolSelect, kObjToolSelect, FALSE);
  POINT p = TstClientToScreen(form, 5, 5), q = TstClientToScreen(form, 120, 50);
  SlowDrag(p, {q.x, q.y});
  EXPECT_TRUE(WobIsSelected(a));
  EXPECT_TRUE(WobIsSelected(b));
  EXPECT_FALSE(WobIsSelected(c));
  DestroyWindow(form);
}

TEST_F(DesignerTest, ASeparateComboListFollowsItsComboWhenMoved) {
  HWND form = Form();
  HWND combo = PutControl(form, kObjComboBox, {10, 10, 110, 100}, 101);
  HWND list = WobGetComboList(combo);
  ASSERT_NE(list, (HWND)0);
  if (GetParent(list) == combo) GTEST_SKIP() << "the list is the combo's own child";
  SetWindowPos(combo, 0, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  TstPump();
  RECT c = TstWindowRect(combo), l = TstWindowRect(list);
  EXPECT_EQ(l.right, c.right);
  EXPECT_EQ(l.top, c.bottom - GetSystemMetrics(SM_CYBORDER));
  // Sized by its right handle, the combo widens and its list stays under it at its own height.
  FedClickSelect(combo, FALSE);
  TstPump();
  int comboHeight = c.bottom - c.top, listHeight = l.bottom - l.top;
  POINT h = TstClientToScreen(FedGetHandleWindow(form, 3), 3, 3);
  SlowDrag(h, {h.x + 24, h.y});
  c = TstWindowRect(combo);
  l = TstWindowRect(list);
  EXPECT_EQ(c.bottom - c.top, comboHeight);
  EXPECT_EQ(l.bottom - l.top, listHeight);
  EXPECT_EQ(l.right, c.right);
  EXPECT_EQ(c.right - c.left, 100 + 24);
  DestroyWindow(form);
}

TEST_F(DesignerTest, APressOnAFormFillingObjectSelectsItAndNeverMovesIt) {
  HWND form = Form();
  HWND tile = PutControl(form, kObjCustom, {0, 0, 300, 200}, 101);
  WobSetObjWord(tile, WOW_CUSTFLAGS, WCF_TILE);
  ASSERT_TRUE(WobIsFormFillObject(tile));
  POINT p = TstClientToScreen(tile, 50, 50);
  SlowDrag(p, {p.x + 40, p.y + 40});
  EXPECT_TRUE(WobIsSelected(tile));
  EXPECT_EQ(InParent(tile).left, 0);
  DestroyWindow(form);
}

BOOL ClassSize(WORD type, WORD, WORD kind, WORD question, void* answer) {
  if (type != kObjPush || kind != 5 || question != 4) return FALSE;
  *static_cast<LONG*>(answer) = MAKELONG(2000, 300);   // 2" x 0.3"
  return TRUE;
}

TEST_F(DesignerTest, AToolsDefaultSizeComesFromItsTypeOrTheClassDefaults) {
  SIZE cs = {8, 16};
  LONG size = 0;
  EXPECT_FALSE(FedToolDefaultSize(kObjPush, 0, 1, cs, &size));
  ASSERT_TRUE(FedToolDefaultSize(kObjPush, 0, 5, cs, &size));
  EXPECT_EQ(LOWORD(size), WobUnitsToPixels(FedTypeInfo(kObjPush)->defWidth, cs, FALSE));
  ASSERT_TRUE(FedToolDefaultSize(kObjHScroll, 0, 2, cs, &size));
  EXPECT_EQ(LOWORD(size), (WORD)FedTypeInfo(kObjHScroll)->defWidth);   // pixels as they stand
  FedSetHookT<FH_CLASSDEFAULTS>(ClassSize);
  ASSERT_TRUE(FedToolDefaultSize(kObjPush, 0, 5, cs, &size));
  EXPECT_EQ(LOWORD(size), WobUnitsToPixels(2000, cs, FALSE));
  EXPECT_EQ(HIWORD(size), WobUnitsToPixels(300, cs, TRUE));
  ASSERT_TRUE(FedToolDefaultSize(kObjPush, 0, 2, cs, &size));   // kind 2 asks no class
  EXPECT_EQ(LOWORD(size), WobUnitsToPixels(FedTypeInfo(kObjPush)->defWidth, cs, FALSE));
  FedSetHook(FH_CLASSDEFAULTS, nullptr);
}

// Where a control shows its first text line on the form: an edit control's formatting rectangle
// below its client area's top; a background text at its own top.
int TextTopOnForm(HWND c) {
  RECT w;
  WobGetRectInParent(c, &w);
  if (WobGetObjType(c) != kObjField) return w.top;
  RECT fmt = {0, 0, 0, 0};
  SendMessage(c, EM_GETRECT, 0, (LPARAM)&fmt);
  POINT client = {0, 0};
  MapWindowPoints(c, GetParent(c), &client, 1);
  return client.y + fmt.top;
}

TEST_F(DesignerTest, BackgroundTextsAndBorderlessFieldsSnapSoTheirTextLinesUpWithABorderedField) {
  FedSetHookT<FH_CREATEDRAWN>(Drawn);
  HWND form = Form();
  WobSetFormFlags(form, WFF_SNAP, TRUE);
  HWND bordered = Control(form, kObjField, WS_BORDER, 101);
  HWND borderless = Control(form, kObjField, 0, 102);
  HWND label = Control(form, kObjBkText, 0, 103);
  ASSERT_TRUE(GetWindowLong(bordered, GWL_STYLE) & WS_BORDER);
  ASSERT_FALSE(GetWindowLong(borderless, GWL_STYLE) & WS_BORDER);
  int x = 10;
  for (HWND c : {bordered, borderless, label}) {
    SetWindowPos(c, 0, x, 13, 60, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    FedSnapToGrid(c, TRUE);
    x += 80;
  }
  SIZE step;
  FedGridStep(form, &step);
  EXPECT_EQ(InParent(bordered).top, FedSnap(13, step.cy, 0));   // a bordered field sits on the grid
  int line = TextTopOnForm(bordered);
  EXPECT_GT(line, InParent(bordered).top);
  EXPECT_EQ(TextTopOnForm(borderless), line);
  EXPECT_EQ(TextTopOnForm(label), line);
  // A background text drawn with its tool starts at the same offset from the grid.
  FedSelectTool(kObjBkText, 0, FALSE);
  SlowDrag(TstClientToScreen(form, 20, 13 + 4 * step.cy), TstClientToScreen(form, 90, 40 + 4 * step.cy));
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].second.top - FedSnap(13 + 4 * step.cy, step.cy, 0), line - InParent(bordered).top);
  DestroyWindow(form);
}

// Whether a drag's XOR outline changed the screen at a client point of the form.
class DesignerOutlineTest : public DesignerTest {
 protected:
  struct Probe {
    int x, y;
    BOOL inverted;
  };
  // Presses at a, moves to b holding the button, compares the probes with what was there before,
  // and releases.
  void Expect(HWND form, POINT a, POINT b, std::initializer_list<Probe> probes, BOOL right = FALSE) {
    std::vector<COLORREF> before;
    for (const Probe& p : probes) before.push_back(At(form, p.x, p.y));
    if (right) {
      TstKeyDown(VK_CONTROL);
      TstMouseDown(a.x, a.y, 1);
    } else {
      TstMouseDown(a.x, a.y);
    }
    TstRunClock(400);
    TstMouseMove(b.x, b.y);
    TstPump();
    size_t i = 0;
    for (const Probe& p : probes)
      EXPECT_EQ(At(form, p.x, p.y) != before[i++], p.inverted) << p.x << "," << p.y;
    if (right) {
      TstMouseUp(b.x, b.y, 1);
      TstKeyUp(VK_CONTROL);
    } else {
      TstMouseUp(b.x, b.y);
    }
    TstPump();
  }
};

TEST_F(DesignerOutlineTest, TheDragOutlineFollowsTheShapeOfWhatIsDrawnOrSized) {
  FedSetHookT<FH_CREATEDRAWN>(Drawn);
  HWND form = Form();
  auto at = [&](int x, int y) { return TstClientToScreen(form, x, y); };
  // A group box's frame begins half a character height below its rectangle's top.
  int half = WobFormCharSize(form).cy / 2;
  ASSERT_GT(half, 1);
  FedSelectTool(kObjGroup, 0, FALSE);
  Expect(form, at(20, 20), at(120, 80), {{60, 20, FALSE}, {60, 20 + half, TRUE}, {20, 21, FALSE}, {20, 22 + half, TRUE}});
  // A frame three pixels thick is sized with an outline as thick; a round one skips its corners.
  HWND frame = PutControl(form, kObjFrame, {0, 0, 10, 10}, 101);
  RECT inner = {30, 100, 130, 160};
  SendMessage(frame, FGM_SETSTYLE, 0, FBS_PLAIN | 3);
  SendMessage(frame, FGM_REFIT, 0, (LPARAM)&inner);
  FedClickSelect(frame, FALSE);
  TstPump();
  POINT h = TstClientToScreen(FedGetHandleWindow(form, 4), 3, 3);
  Expect(form, h, {h.x + 20, h.y + 10}, {{32, 130, TRUE}, {34, 130, FALSE}, {33, 100, TRUE}, {80, 102, TRUE}});
  SendMessage(frame, FGM_SETSTYLE, 0, FBS_PLAIN | FBS_ROUND | 1);
  RECT r;
  WobGetObjectRect(frame, &r);
  h = TstClientToScreen(FedGetHandleWindow(form, 4), 3, 3);
  Expect(form, h, {h.x + 1, h.y + 1}, {{(int)r.left + 3, (int)r.top, FALSE}, {(int)(r.left + r.right) / 2, (int)r.top, TRUE}});
  // A rubber band includes its right and bottom edges.
  FedClickSelect(frame, TRUE);
  Expect(form, at(150, 20), at(200, 60), {{200, 40, TRUE}, {175, 60, TRUE}, {201, 40, FALSE}}, TRUE);
  DestroyWindow(form);
}

TEST_F(DesignerOutlineTest, AMovingLineShowsItsOwnShapeAndAButtonItsFrame) {
  HWND form = Form();
  HWND line = PutControl(form, kObjLine, {0, 0, 0, 0}, 101);
  RECT ends = {40, 40, 160, 100};
  SendMessage(line, FGM_SETPOINTS, FALSE, (LPARAM)&ends);
  HWND button = PutControl(form, kObjPush, {200, 40, 260, 70}, 102);
  FedClickSelect(line, FALSE);
  FedClickSelect(button, TRUE);
  TstPump();
  // Pressed on the button and moved 5 pixels right, 30 down: the outlines follow.
  POINT p = TstClientToScreen(button, 10, 10);
  Expect(form, p, {p.x + 5, p.y + 30},
         {{105, 100, TRUE}, {164, 70, FALSE}, {45, 129, FALSE}, {205, 70, TRUE}, {230, 85, FALSE}, {264, 85, TRUE}});
  DestroyWindow(form);
}

int g_pages = 1;
LONG g_pageWidth, g_pageHeight;
HWND g_widthFrom;   // when set, the page ends some 20 pixels right of this control

// The page width in units nearest above the pixels whose mark column shows the dotted pattern
// (it has dots in even columns only).
LONG MarkedWidth(HWND form, int pixels) {
  SIZE cs = WobFormCharSize(form);
  LONG units = WobPixelsToUnits(pixels, cs, FALSE);
  while (WobUnitsToPixels(units, cs, FALSE) < pixels || (WobUnitsToPixels(units, cs, FALSE) - 1) % 2) units++;
  return units;
}

void Extent(HWND form, int* pages, LONG* width, LONG* height) {
  *pages = g_pages;
  *width = g_pageWidth;
  if (g_widthFrom) {
    RECT r;
    WobGetRectInParent(g_widthFrom, &r);
    *width = MarkedWidth(form, r.right + 20);
  }
  *height = g_pageHeight;
}

class DesignerPageMarksTest : public DesignerTest {
 protected:
  void TearDown() override {
    FedSetHook(FH_FORMEXTENT, nullptr);
    g_widthFrom = 0;
    DesignerTest::TearDown();
  }
  // The form's column shows a page mark (pixels unlike the bare form) in its rows from y.
  BOOL MarkAt(HWND form, int x, int y) {
    COLORREF bare = At(form, 5, 5);
    for (int i = 0; i < 8; i++)
      if (At(form, x, y + i) != bare) return TRUE;
    return FALSE;
  }
  int Column(HWND form, LONG units) { return WobUnitsToPixels(units, WobFormCharSize(form), FALSE) - 1; }
};

TEST_F(DesignerPageMarksTest, AChangedPageSizeMovesTheMarksAndAMoveBeyondThePageEdgeToo) {
  FedSetHookT<FH_FORMEXTENT>(Extent);
  HWND form = Form();
  SIZE cs = WobFormCharSize(form);
  g_pages = 1;
  g_pageWidth = MarkedWidth(form, 150);
  g_pageHeight = WobPixelsToUnits(140, cs, TRUE);
  FedUpdatePageMarks(form);   // a form not yet remembered paints whole
  TstPump();
  int old = Column(form, g_pageWidth);
  ASSERT_TRUE(MarkAt(form, old, 20));
  g_pageWidth = MarkedWidth(form, 200);
  FedUpdatePageMarks(form);
  TstPump();
  EXPECT_FALSE(MarkAt(form, old, 20));
  EXPECT_TRUE(MarkAt(form, Column(form, g_pageWidth), 20));

  // Moving a control beyond the page's computed edge: the mark follows, also far below it.
  HWND a = PutControl(form, kObjPush, {15, 15, 63, 39}, 101);
  g_widthFrom = a;
  Show(form);
  FedUpdatePageMarks(form);
  TstPump();
  int was = Column(form, MarkedWidth(form, InParent(a).right + 20));
  ASSERT_TRUE(MarkAt(form, was, 100));
  POINT p = TstClientToScreen(a, 10, 10);
  FedClickSelect(a, FALSE);
  SlowDrag(p, {p.x + 40, p.y});
  int now = Column(form, MarkedWidth(form, InParent(a).right + 20));
  ASSERT_GT(now, was + 8);
  EXPECT_FALSE(MarkAt(form, was, 100));
  EXPECT_TRUE(MarkAt(form, now, 100));
  DestroyWindow(form);
}

}  // namespace
