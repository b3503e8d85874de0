// The list, MDI, array, bar and field validity built-ins run from compiled outlines on the form
// engine's windows: list boxes and combo boxes through the list messages, multiple selection,
// tab stops, MDI arrangement, aggregates over Number arrays, the status and tool bars of frames,
// field texts tested by their data type, and the formats, masks and profiles of live fields.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdio>

#include "platform/win/dialogs/dialogs.h"
#include "runtime/format.h"
#include "shell/geometry.h"
#include "shell/msgbox.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

// One statement whose result lands in a Number variable of its own, and the value expected.
struct Case {
  // The right-hand side only: RunCases puts a variable name and " = " in front, so this must be an
  // expression and not a statement.
  const char* expr;
  // The variable's whole value as text, compared character for character. A TRUE stored in a
  // Number variable reads "1" and a FALSE reads "0", so Boolean calls use the same table.
  const char* expected;
  std::string before = "";   // a call made just before, when not empty
};

// Fixture for table-driven tests. The cases of one RunCases call run in order inside a single
// start-up handler, on the same windows and variables, so a case may rely on what earlier ones
// left behind. Moving or removing a case can therefore change the results of those after it.
class ListRunTest : public WindowRunTest {
 protected:
  // Runs the set-up statements and then one "nK = expr" per case at start-up; checks each.
  void RunCases(const std::vector<Line>& setup, const std::vector<Case>& cases) {
    // The set-up statements come first in the handler, because the cases use the handles and
    // values they assign.
    std::vector<Line> lines = setup;
    std::vector<HITEM> vars;
    // The statements get c_str() pointers into texts_, and a short string holds its characters
    // inside itself, so a reallocation would move them. Each case adds at most two strings, the
    // optional call and the assignment; twice the case count is thus enough to keep the vector
    // from growing.
    texts_.reserve(2 * cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
      // The index makes each variable's name its own, so no result overwrites another and the
      // values can be compared after the whole handler has run.
      std::string name = "nCase" + std::to_string(i);
      vars.push_back(Var(ITYP_NumberVar, name.c_str()));
      // The preparing call becomes a statement of its own directly before the assignment, so that
      // nothing from another case comes between the two.
      if (!cases[i].before.empty()) {
        texts_.push_back(cases[i].before);
        lines.push_back({0, CALL, texts_.back().c_str()});
      }
      // The first case of the list test, for example, becomes "nCase0 = KorListAdd(hList,
      // 'apple')".
      texts_.push_back(name + " = " + cases[i].expr);
      lines.push_back({0, SET, texts_.back().c_str()});
    }
    On("KOM_AppStartup", lines);
    Run();
    // A soft check: the comparisons below still run after an engine report, which helps to find
    // the statement that caused it.
    EXPECT_TRUE(g_reports.empty());
    // The expression is printed with a mismatch, since the line number alone would be the same for
    // every case.
    for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(Number(vars[i]), cases[i].expected) << cases[i].expr;
  }
  // A member and not a local of RunCases, so the statement texts live as long as the test. Some
  // tests send further messages to the running program after RunCases has returned.
  std::vector<std::string> texts_;
};

// Walks a single-selection list, a combo box and a multiple-selection list through the same
// built-ins, then tries windows that are no lists. Text queries answer a length, additions an
// index, deletions the number left, and most failures -1.
TEST_F(ListRunTest, ListsAndCombosAnswerTheListMessages) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_ListBox, "lbOrders");
  // Must stay the second list box: the set-up finds it as the next list after lbOrders, not by its
  // name.
  Child(form, ITYP_ListBox, "lbMulti", {{ITYP_MultSel, "Yes"}});
  Child(form, ITYP_ComboBox, "cmbPick");
  Child(form, ITYP_Field, "dfName");
  Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hList");
  Var(ITYP_WindowVar, "hMulti");
  Var(ITYP_WindowVar, "hCombo");
  Var(ITYP_WindowVar, "hField");
  // Declared with open bounds, so the query for the selected indexes can fill in as many elements
  // as there are selections.
  Var(ITYP_NumberVar, "nSel[*]");
  HITEM text = Var(ITYP_StringVar, "sText"), combo = Var(ITYP_StringVar, "sCombo"), none = Var(ITYP_StringVar, "sNone"),
        x = Var(ITYP_StringVar, "sX");
  // Inserting 'cherry' at 1 makes the first list apple, cherry, banana; hence text 1 has 6
  // characters and 'ban' is found at 2. In the combo box 'y' goes before 'x', so text 0 is 'y'.
  // The three additions to the multiple list give 0 + 1 + 2 = 3. With items 0 and 2 selected,
  // nSel[0] * 10 + nSel[1] is 0 * 10 + 2 = 2, which checks both elements and their order at once.
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hList = KorGetFirstChild(hMain, TYPE_ListBox)"},
            {0, SET, "hMulti = KorGetNextChild(hList, TYPE_ListBox)"},
            {0, SET, "hCombo = KorGetFirstChild(hMain, TYPE_ComboBox)"},
            {0, SET, "hField = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "sNone = 'kept'"}},
           {
               // A single-selection list box.
               {"KorListAdd(hList, 'apple')", "0"},
               {"KorListAdd(hList, 'banana')", "1"},
               {"KorListInsert(hList, 1, 'cherry')", "1"},
               {"KorListQueryCount(hList)", "3"},
               {"KorListQueryText(hList, 1, sText)", "6"},
               {"KorListQueryTextLength(hList, 2)", "6"},
               {"KorListQueryText(hList, 7, sNone)", "-1"},
               {"KorListSelectString(hList, -1, 'ban')", "2"},
               {"KorListQuerySelection(hList)", "2"},
               {"KorListSelectString(hList, -2, 'ban')", "-1"},
               {"KorListSetSelect(hList, 0)", "1"},
               {"KorListQueryState(hList, 0)", "1"},
               {"KorListQueryState(hList, 1)", "0"},
               {"KorListSetMultiSelect(hList, 1, TRUE)", "0"},
               {"KorListDelete(hList, 0)", "2"},
               // A combo box takes the combo-box forms; its list part answers the state.
               {"KorListAdd(hCombo, 'x')", "0"},
               {"KorListInsert(hCombo, 0, 'y')", "0"},
               {"KorListQueryCount(hCombo)", "2"},
               {"KorListQueryText(hCombo, 0, sCombo)", "1"},
               {"KorListSetSelect(hCombo, 1)", "1"},
               {"KorListQuerySelection(hCombo)", "1"},
               {"KorListQueryState(hCombo, 1)", "1"},
               {"KorListDelete(hCombo, 0)", "1"},
               {"KorListQueryCount(hCombo)", "1"},
               // Multiple selection: no single selection, the indexes into an array.
               {"KorListAdd(hMulti, 'a') + KorListAdd(hMulti, 'b') + KorListAdd(hMulti, 'c')", "3"},
               {"KorListGetMultiSelect(hMulti, nSel)", "0"},
               {"KorListSetMultiSelect(hMulti, 0, TRUE)", "1"},
               {"KorListSetMultiSelect(hMulti, 2, TRUE)", "1"},
               {"KorListQuerySelection(hMulti)", "-1"},
               {"KorListQueryMultiCount(hMulti)", "2"},
               {"KorListGetMultiSelect(hMulti, nSel)", "1"},
               {"nSel[0] * 10 + nSel[1]", "2"},
               {"KorListSelectString(hMulti, -1, 'b')", "-1"},
               {"KorListSetSelect(hMulti, 1)", "1"},
               {"KorListQueryMultiCount(hMulti)", "1"},
               // Windows that are no lists.
               {"KorListQueryCount(hWndNULL)", "-1"},
               {"KorListAdd(hField, 'x')", "-1"},
               {"KorListClear(hField)", "0"},
               {"KorListQueryMultiCount(hField)", "-1"},
               {"KorListClear(hCombo)", "1"},
               {"KorListQueryCount(hCombo)", "0"},
           });
  // The cases above compare only the returned lengths; the strings filled by those calls are
  // checked here.
  EXPECT_EQ(String(text), "cherry");
  EXPECT_EQ(String(combo), "y");
  // The query for item 7 of a three-item list answered -1 and must not touch the receiving string,
  // which is why the set-up gave it a value.
  EXPECT_EQ(String(none), "kept");
  (void)x;
}

// The tab stops a list is given, recorded on their way in.
WNDPROC g_listProc = nullptr;
// One entry per LB_SETTABSTOPS message, in order of arrival. An empty entry stands for a message
// without stops, which is the reset.
std::vector<std::vector<int>> g_tabCalls;
// Window procedure put in front of the list's own. It looks at one message and passes every
// message on, so the list behaves as before and the built-in sees the list's real answer.
LRESULT CALLBACK RecordTabs(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == LB_SETTABSTOPS) {
    // For this message wParam is the number of stops and lParam points to an array of that many
    // integers. The values are copied at once, as the array belongs to the sender.
    const int* stops = (const int*)l;
    g_tabCalls.push_back(stops ? std::vector<int>(stops, stops + w) : std::vector<int>());
  }
  // The previous procedure has to be reached through CallWindowProc, with the pointer that
  // SubclassWindow returned.
  return CallWindowProc(g_listProc, h, msg, w, l);
}

// Feeds the stops 1.0, 0.5, 1.0 and 0 to a list and compares the raw messages it receives. The
// stops are set from the form's KOM_User handler and not at start-up, because the list window must
// exist before the test can listen to its messages.
TEST_F(ListRunTest, TabStopsInInchesBecomeSortedDialogUnitsWithoutZerosAndRepeats) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_ListBox, "lbOrders");
  HITEM main = Var(ITYP_WindowVar, "hMain");
  Var(ITYP_NumberVar, "nTabs[*]");
  Var(ITYP_StringVar, "sTabs[*]");
  HITEM ok = Var(ITYP_NumberVar, "bOk"), empty = Var(ITYP_NumberVar, "bEmpty"), bad = Var(ITYP_NumberVar, "bBad");
  // Three calls in a row: the mixed Number array, a String array that is refused, and the Number
  // array again. Before the last call its bounds are cut to the one element 0, which is set to
  // zero, so no earlier stop remains in it.
  OnWindow(form, "KOM_User", {{0, SET, "nTabs[0] = 1.0"},
                              {0, SET, "nTabs[1] = 0.5"},
                              {0, SET, "nTabs[2] = 1.0"},
                              {0, SET, "nTabs[3] = 0"},
                              {0, SET, "bOk = KorListSetTabs(hMain.frmMain.lbOrders, nTabs)"},
                              {0, SET, "bBad = KorListSetTabs(hMain.frmMain.lbOrders, sTabs)"},
                              {0, CALL, "KorSetArrayBounds(nTabs, 0, 0)"},
                              {0, SET, "nTabs[0] = 0"},
                              {0, SET, "bEmpty = KorListSetTabs(hMain.frmMain.lbOrders, nTabs)"}});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  // The list is the form's only control, so it is the first child window; the type check below
  // stops the test if that ever changes.
  HWND list = GetWindow(Handle(main), GW_CHILD);
  ASSERT_EQ(WobGetObjType(list), kObjListBox);
  // The old procedure is kept because RecordTabs hands each message on to it.
  g_listProc = SubclassWindow(list, RecordTabs);
  g_tabCalls.clear();
  LONG result = 0;
  // Sent to the form's own window, so that the handler attached to the form runs and not one of
  // the application.
  RunDispatchAppMessage(&result, Handle(main), KOM_User, 0, 0);
  EXPECT_TRUE(g_reports.empty());
  // The expected stops are computed from the character size of the running form and the system's
  // dialog base unit, not written as numbers, because both depend on the font in use.
  SIZE cs = WobFormCharSize(Handle(main));
  int base = LOWORD(GetDialogBaseUnits());
  // Turns thousandths of an inch into pixels and then into horizontal dialog units, four to a base
  // width, rounded to the nearest. With a base of 8, 49 pixels give (196 + 4) / 8 = 25, where
  // plain division would give 24.
  auto units = [&](LONG thousandths) {
    int pixels = WobUnitsToPixels(thousandths, cs, FALSE);
    return (pixels * 4 + base / 2) / base;
  };
  // Reset, then the two stops; the all-zero array resets only.
  std::vector<std::vector<int>> expected = {{}, {units(500), units(1000)}, {}};
  // The exact list of calls also shows that the refused String array sent no message at all, not
  // even a reset.
  EXPECT_EQ(g_tabCalls, expected);
  // Guards the comparison itself: if both distances came out as the same unit, the order of the
  // stops would prove nothing.
  EXPECT_LT(units(500), units(1000));
  EXPECT_EQ(Number(ok), "1");
  EXPECT_EQ(Number(bad), "0");
  EXPECT_EQ(Number(empty), "1");
}

// The expected texts are exact decimal results. Sums made in binary floating point could show a
// trailing error in values such as 1.1 or 0.1.
TEST_F(ListRunTest, AggregatesOfNumberArraysInDecimalArithmetic) {
  Var(ITYP_NumberVar, "nA[*]");
  Var(ITYP_NumberVar, "nGap[*]");
  Var(ITYP_NumberVar, "nEmpty[*]");
  Var(ITYP_NumberVar, "nB[*]");
  Var(ITYP_StringVar, "sA[*]");
  HITEM lo = Var(ITYP_NumberVar, "nLo"), hi = Var(ITYP_NumberVar, "nHi");
  // nA adds up to 1.1 - 2.2 + 7.7 + 0.1 = 6.7, and 6.7 / 4 = 1.675. nGap has values at 0 and 3
  // only; elements 1 and 2 count as zero, so the average is 6 / 4 = 1.5 and the minimum 0. An
  // empty array answers 0, and so does a String array, even one that holds '9'.
  RunCases({{0, SET, "nA[0] = 1.1"},
            {0, SET, "nA[1] = -2.2"},
            {0, SET, "nA[2] = 7.7"},
            {0, SET, "nA[3] = 0.1"},
            {0, SET, "nGap[0] = 2"},
            {0, SET, "nGap[3] = 4"},
            {0, SET, "sA[0] = '9'"}},
           {
               {"KorArraySum(nA)", "6.7"},
               {"KorArrayAvg(nA)", "1.675"},
               {"KorArrayMax(nA)", "7.7"},
               {"KorArrayMin(nA)", "-2.2"},
               // The elements between count for the average.
               {"KorArraySum(nGap)", "6"},
               {"KorArrayAvg(nGap)", "1.5"},
               {"KorArrayMin(nGap)", "0"},
               {"KorArraySum(nEmpty)", "0"},
               {"KorArrayAvg(nEmpty)", "0"},
               {"KorArrayMax(nEmpty)", "0"},
               {"KorArraySum(sA)", "0"},
               {"KorArrayAvg(sA)", "0"},
               {"KorArrayMax(sA)", "0"},
               {"KorSetArrayBounds(nB, 2, 5)", "1"},
               {"KorQueryArrayBounds(nB, nLo, nHi)", "4"},
               {"KorSetArrayBounds(nB, 5, 2)", "0"},
           });
  // The bounds 2 to 5 are both inclusive, which is why the query answers 4 elements.
  EXPECT_EQ(Number(lo), "2");
  EXPECT_EQ(Number(hi), "5");
}

// Creates three children in an MDI window and measures them after each arrangement. Every step has
// its own KOM_User handler on a different receiver, so the test can trigger the steps one at a
// time and look at the windows in between.
TEST_F(ListRunTest, MdiChildrenTiledCascadedAndArranged) {
  HITEM mdi = Window(ITYP_MDIWindow, "mdi", {{ITYP_WindowWidth, "6.0\""}, {ITYP_WindowHeight, "4.0\""}});
  HITEM child = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmChild");
  // The grid checks need exactly the three children that the MDI handler creates; a form created
  // along with its MDI window would be a fourth and change the layout.
  Set(child, ITYP_AutoCreate, "No");
  HITEM main = Window(ITYP_FormWindow, "frmMain");
  HITEM m = Var(ITYP_WindowVar, "hMdi"), hMain = Var(ITYP_WindowVar, "hMain");
  std::vector<HITEM> kids = {Var(ITYP_WindowVar, "hC1"), Var(ITYP_WindowVar, "hC2"), Var(ITYP_WindowVar, "hC3")};
  HITEM vertical = Var(ITYP_NumberVar, "bV"), horizontal = Var(ITYP_NumberVar, "bH"),
        cascade = Var(ITYP_NumberVar, "bC"), notMdi = Var(ITYP_NumberVar, "bNo");
  OnWindow(mdi, "KOM_User", {{0, SET, "hC1 = KorCreateWindow(frmChild, hMdi)"},
                             {0, SET, "hC2 = KorCreateWindow(frmChild, hMdi)"},
                             {0, SET, "hC3 = KorCreateWindow(frmChild, hMdi)"}});
  OnWindow(main, "KOM_User", {{0, SET, "bV = KorMDITile(hMdi, TRUE)"}});
  // The handler belongs to the form template, so each child has it; the test sends the message to
  // the first child only, and the tiling runs once.
  OnWindow(child, "KOM_User", {{0, SET, "bH = KorMDITile(hMdi, FALSE)"}});
  // Both calls must answer TRUE for the combined result to be 1.
  On("KOM_User", {{0, SET, "bC = KorMDICascade(hMdi) AND KorMDIArrangeIcons(hMdi)"}});
  // frmMain is an ordinary form, so both MDI calls must refuse it: each NOT turns a FALSE into
  // TRUE, and one accepted call would make bNo 0. Both windows are created before that test is
  // made.
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hMdi = KorCreateWindow(mdi, hWndNULL)"},
                        {0, SET, "bNo = NOT KorMDITile(hMain, TRUE) AND NOT KorMDICascade(hMain)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(m), KOM_User, 0, 0);
  // A hard check, because the parent and the rectangles below are taken from these handles.
  for (HITEM k : kids) ASSERT_TRUE(IsWindow(Handle(k)));
  EXPECT_EQ(Number(notMdi), "1");
  // The children's parent is the area in which they are arranged, so full width and full height
  // are measured against its client rectangle.
  HWND client = GetParent(Handle(kids[0]));
  RECT area;
  GetClientRect(client, &area);
  // Three children tile as a grid of two: one of them takes the whole height (side by side,
  // vertical) or the whole width (one above another, horizontal).
  auto spans = [&](bool wide) {
    // Counts the children that fill the area in one direction, the width when wide is true and
    // otherwise the height. Only differences of edges are used, so the origin of the rectangles
    // does not matter.
    int n = 0;
    for (HITEM k : kids) {
      RECT r = TstWindowRect(Handle(k));
      // One pixel is allowed for, since dividing the area may leave a rounding remainder.
      if (wide ? r.right - r.left >= area.right - 1 : r.bottom - r.top >= area.bottom - 1) n++;
    }
    return n;
  };
  RunDispatchAppMessage(&result, Handle(hMain), KOM_User, 0, 0);
  EXPECT_EQ(Number(vertical), "1");
  // Vertical tiling gives two columns: one holds a single child of full height, the other two
  // children that share the height. No child has the full width.
  EXPECT_EQ(spans(false), 1);
  EXPECT_EQ(spans(true), 0);

  RunDispatchAppMessage(&result, Handle(kids[0]), KOM_User, 0, 0);
  EXPECT_EQ(Number(horizontal), "1");
  // The horizontal layout is the same grid turned: one child has a row to itself and the other two
  // share the second row.
  EXPECT_EQ(spans(true), 1);
  EXPECT_EQ(spans(false), 0);

  User();
  EXPECT_EQ(Number(cascade), "1");
  std::vector<LONG> lefts;
  for (HITEM k : kids) lefts.push_back(TstWindowRect(Handle(k)).left);
  // Sorted because the cascade need not follow the order in which the children were created.
  std::sort(lefts.begin(), lefts.end());
  // Without this check three children at the same place would pass the next one, with both steps
  // zero.
  EXPECT_GT(lefts[1], lefts[0]);
  EXPECT_EQ(lefts[2] - lefts[1], lefts[1] - lefts[0]);   // equal cascade steps
}

// Compares a form inside a frame with bars to a plain form without one. The texts and the refusals
// are checked as start-up cases; hiding the status bar waits for KOM_User, so that the layout can
// be measured before and after.
TEST_F(ListRunTest, StatusAndToolBarsOfTheFrame) {
  HITEM framed = Window(ITYP_FormWindow, "frmFramed", {{ITYP_AccesoriesEnabledNo, "Yes"}, {ITYP_StatusBarVisible, "Yes"}});
  Child(framed, ITYP_Field, "dfName");
  Window(ITYP_FormWindow, "frmPlain");
  HITEM form = Var(ITYP_WindowVar, "hForm"), plain = Var(ITYP_WindowVar, "hPlain");
  Var(ITYP_WindowVar, "hField");
  HITEM got = Var(ITYP_StringVar, "sGot"), hidden = Var(ITYP_NumberVar, "bHidden");
  // Kept out of the start-up cases because the status bar must still be visible when the first
  // rectangle is taken.
  On("KOM_User", {{0, SET, "bHidden = KorStatusSetVisible(hForm, FALSE)"}});
  // A field of the framed form can stand for the form when setting the text, but not when showing
  // or hiding a bar. 'Ready now' read with a limit of 5 comes back as 'Ready'. The tool bar is
  // hidden and shown again, so it ends up visible.
  RunCases({{0, SET, "hForm = KorCreateWindow(frmFramed, hWndNULL)"},
            {0, SET, "hPlain = KorCreateWindow(frmPlain, hWndNULL)"},
            {0, SET, "hField = KorGetFirstChild(hForm, TYPE_DataField)"}},
           {
               {"KorStatusSetText(hField, 'Ready now')", "1"},
               {"KorStatusGetText(hForm, sGot, 5)", "5"},
               {"KorStatusGetText(hForm, sGot, 0)", "0"},
               {"KorStatusSetText(hPlain, 'x')", "0"},
               {"KorStatusGetText(hPlain, sGot, 10)", "0"},
               {"KorTBarSetVisible(hField, FALSE)", "0"},   // not a child of the frame
               {"KorStatusSetVisible(hField, FALSE)", "0"},
               {"KorTBarSetVisible(hPlain, TRUE)", "0"},
               {"KorTBarSetVisible(hForm, FALSE)", "1"},
               {"KorTBarSetVisible(hForm, TRUE)", "1"},
           });
  // Two later calls into the same string answered 0, one with the limit 0 and one on the plain
  // form; neither replaced the text.
  EXPECT_EQ(String(got), "Ready");
  HWND frame = RunGetOuterWindow(Handle(form));
  // The framed form is a pane within an outer window, so the two handles must differ; the bars are
  // looked up in the outer one.
  ASSERT_NE(frame, Handle(form));
  EXPECT_EQ(RunFindBarFrame(Handle(form), TRUE), frame);
  EXPECT_FALSE(RunInBarFrame(Handle(plain)));
  HWND status = GetDlgItem(frame, RUN_ID_STATUSBAR), tools = GetDlgItem(frame, RUN_ID_TOOLBAR);
  ASSERT_TRUE(status && tools);
  EXPECT_EQ(TstWindowText(status), "Ready now");
  // The window's own style bit is tested because IsWindowVisible would also depend on whether its
  // parents are shown.
  EXPECT_TRUE(GetWindowLong(tools, GWL_STYLE) & WS_VISIBLE);
  // A hard check: if the bar were hidden already, the room gained below would say nothing about
  // hiding it.
  ASSERT_TRUE(GetWindowLong(status, GWL_STYLE) & WS_VISIBLE);
  // Hidden, the status bar gives its room to the client pane.
  RECT before = TstWindowRect(Handle(form));
  User();
  EXPECT_EQ(Number(hidden), "1");
  EXPECT_FALSE(GetWindowLong(status, GWL_STYLE) & WS_VISIBLE);
  // The rectangle of the bar is read after it was hidden, as hiding a window does not change its
  // size.
  RECT after = TstWindowRect(Handle(form)), bar = TstWindowRect(status);
  EXPECT_EQ(after.top, before.top);
  // The status bar lies below the pane, so the top stays and the bottom moves down by the bar's
  // height: a bar 20 pixels high moves a bottom edge of 200 to 220.
  EXPECT_EQ(after.bottom - before.bottom, bar.bottom - bar.top);
}

// Puts texts into fields of different data types and checks what each test and conversion makes of
// them. A case without a preceding call works on the text that an earlier case left in the field.
TEST_F(ListRunTest, FieldTextsTestedByTheirDataType) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  // The order of the three fields is fixed by the set-up, which finds them one after the other as
  // first and next data fields.
  Child(form, ITYP_Field, "dfNum", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_Field, "dfDate", {{ITYP_DataType, "Date/Time"}});
  Child(form, ITYP_Field, "dfText");
  Child(form, ITYP_CheckBox, "cbOn");
  Var(ITYP_WindowVar, "hMain");
  HITEM num = Var(ITYP_WindowVar, "hNum");
  HITEM out = Var(ITYP_StringVar, "sOut"), bad = Var(ITYP_StringVar, "sBad"), text = Var(ITYP_StringVar, "sText"),
        date = Var(ITYP_StringVar, "sDate"), empty = Var(ITYP_StringVar, "sEmpty");
  Var(ITYP_WindowVar, "hDate");
  Var(ITYP_WindowVar, "hText");
  Var(ITYP_WindowVar, "hCheck");
  auto show = [](const char* field, const char* text) {
    // For instance show("hNum", "12.5") gives KorSetWindowText(hNum, '12.5'). The text goes
    // between single quotes unchanged, so it must not contain one itself.
    return std::string("KorSetWindowText(") + field + ", '" + text + "')";
  };
  // KorIsValidDecimal with 5 and 2 allows five digits, two of them after the point: 123.45 fits,
  // 123.456 has three decimals, and 1234.5 has four digits before the point where only 5 - 2 = 3
  // fit. 12.0 counts as an integer; an empty text is null but no valid number. The preset strings
  // show the difference between a refused conversion, which keeps 'kept', and an empty field,
  // which replaces 'not yet'.
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hNum = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "hDate = KorGetNextChild(hNum, TYPE_DataField)"},
            {0, SET, "hText = KorGetNextChild(hDate, TYPE_DataField)"},
            {0, SET, "hCheck = KorGetFirstChild(hMain, TYPE_CheckBox)"},
            {0, SET, "hMain.frmMain.cbOn = TRUE"},
            {0, SET, "sBad = 'kept'"},
            {0, SET, "sEmpty = 'not yet'"},
            {0, SET, "hMain.frmMain.dfDate = KorDateConstruct(2024, 1, 15, 0, 0, 0)"}},
           {
               // A date the field shows itself parses back.
               {"KorIsValidDateTime(hDate)", "1"},
               {"KorIsValidInteger(hNum)", "0", show("hNum", "12.5")},
               {"KorIsValidInteger(hNum)", "1", show("hNum", "12.0")},
               {"KorIsValidInteger(hNum)", "0", show("hNum", "")},
               {"KorIsValidDecimal(hNum, 5, 2)", "0", show("hNum", "123.456")},
               {"KorIsValidDecimal(hNum, 5, 2)", "1", show("hNum", "123.45")},
               {"KorIsValidDecimal(hNum, 5, 2)", "0", show("hNum", "1234.5")},
               {"KorIsValidNumber(hNum)", "1", show("hNum", "  42")},
               {"KorIsValidNumber(hNum)", "0", show("hNum", "   ")},
               {"KorIsValidNumber(hNum)", "0", show("hNum", "4x2")},
               {"KorIsNull(hNum)", "1", show("hNum", "")},
               {"KorIsNull(hNum)", "0", show("hNum", "0")},
               {"KorIsValidDateTime(hDate)", "0", show("hDate", "no date")},
               {"KorIsValidDateTime(hDate)", "0", show("hDate", "")},
               {"KorIsValidNumber(hText)", "0", show("hText", "abc")},
               // Clearing: a check box is unchecked, a field emptied.
               {"KorClearField(hText) AND KorIsNull(hText)", "1", show("hText", "words")},
               {"KorClearField(hCheck) AND NOT hMain.frmMain.cbOn", "1"},
               {"KorClearField(hWndNULL) OR KorIsNull(hWndNULL) OR KorIsValidNumber(hWndNULL)", "0"},
               // The format's own tests: any text of a String field, none of a check box.
               {"KorFmtIsValidField(hNum)", "0", show("hNum", "4x2")},
               {"KorFmtValidateField(hNum, 0)", "0"},
               {"KorFmtIsValidField(hDate)", "0", show("hDate", "no date")},
               {"KorFmtIsValidField(hNum)", "1", show("hNum", "")},
               {"KorFmtValidateField(hNum, 0)", "1"},
               {"KorFmtIsValidField(hText)", "1", show("hText", "4x2")},
               {"KorFmtIsValidField(hCheck) OR KorFmtValidateField(hCheck, 0)", "0"},
               // Values as texts and back, shown in the field's format.
               {"KorFmtFieldToStr(hNum, sOut, TRUE)", "1", show("hNum", "12.50")},
               {"KorFmtFieldToStr(hNum, sBad, FALSE)", "0", show("hNum", "x1")},
               {"KorFmtFieldToStr(hText, sText, TRUE)", "1", show("hText", " as is ")},
               {"KorFmtFieldToStr(hDate, sDate, FALSE)", "1", "KorFmtStrToField(hDate, '2024-01-15', FALSE)"},
               {"KorFmtStrToField(hDate, 'never', FALSE)", "0"},
               {"KorFmtStrToField(hText, ' kept ', TRUE) AND KorFmtStrToField(hCheck, 'x', TRUE) = FALSE", "1"},
               {"KorFmtStrToField(hNum, '-3.250', FALSE)", "1"},
               {"KorFmtFieldToStr(hNum, sEmpty, TRUE)", "1", show("hNum", "")},
               // A valid value is shown again in the field's format.
               {"KorFmtValidateField(hNum, 0)", "1", show("hNum", " 007.50")},
           });
  // Left by the last case: validating ' 007.50' rewrote the field without the blank and the extra
  // zeros. A case added after it that changes hNum would break this check.
  EXPECT_EQ(TstWindowText(Handle(num)), "7.5");
  EXPECT_EQ(String(out), "12.5");
  EXPECT_EQ(String(bad), "kept");
  EXPECT_EQ(String(text), " as is ");
  // Asked for without the field's format, a date comes as the full form down to microseconds,
  // which does not depend on the profile.
  EXPECT_EQ(String(date), "2024-01-15-00.00.00.000000");
  // Converting an empty field succeeds with an empty string, so the earlier content is gone.
  EXPECT_EQ(String(empty), "");
}

// Fills a list box and a combo box from a temporary folder with two matching files and one other.
// The folder is made the current one for the run, because the file pattern carries no path.
TEST_F(ListRunTest, DirectoryListsFillAndGiveTheirSelection) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/fdx_dirlist_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  for (const char* name : {"a.txt", "b.txt", "c.dat"}) fclose(fopen((std::string(dir) + "/" + name).c_str(), "w"));
  // The working directory belongs to the whole process; it is remembered here and restored below
  // so that later tests do not run in a deleted folder.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir), 0);
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_ListBox, "lbFiles");
  Child(form, ITYP_ComboBox, "cmbFiles");
  Child(form, ITYP_Field, "dfPath");
  Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hList");
  Var(ITYP_WindowVar, "hCombo");
  HITEM path = Var(ITYP_WindowVar, "hPath"), spec = Var(ITYP_StringVar, "sSpec"),
        file = Var(ITYP_StringVar, "sFile"), pick = Var(ITYP_StringVar, "sPick");
  // Only the list box call names a window for the path; the combo box passes hWndNULL and must
  // fill all the same. The count of 2 shows that c.dat was left out, and the selections 1 and 0
  // expect the names in sorted order.
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hList = KorGetFirstChild(hMain, TYPE_ListBox)"},
            {0, SET, "hCombo = KorGetFirstChild(hMain, TYPE_ComboBox)"},
            {0, SET, "hPath = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "sSpec = '*.txt'"}},
           {
               {"KorListFiles(hList, hPath, sSpec, 0)", "1"},
               {"KorListQueryCount(hList)", "2"},
               {"KorListQueryFile(hList, sFile)", "0", "KorListSetSelect(hList, 1)"},
               {"KorListFiles(hCombo, hWndNULL, sSpec, 0)", "1"},
               {"KorListQueryCount(hCombo)", "2"},
               {"KorListQueryFile(hCombo, sPick)", "0", "KorListSetSelect(hCombo, 0)"},
               {"KorListFiles(hPath, hWndNULL, sSpec, 0)", "0"},   // no list
               {"KorListFiles(hWndNULL, hWndNULL, sSpec, 0)", "0"},
           });
  // Has to be read before the chdir below, as the path field was filled while the temporary folder
  // was current.
  std::string here = KrnGetDosCurrentDir();
  EXPECT_EQ(chdir(cwd), 0);
  // rmdir removes only an empty folder, so the files go first.
  for (const char* name : {"a.txt", "b.txt", "c.dat"}) remove((std::string(dir) + "/" + name).c_str());
  rmdir(dir);
  EXPECT_EQ(String(spec), "*.txt");
  // File names come back as files (FALSE), as the system call answers.
  EXPECT_STRCASEEQ(String(file).c_str(), "b.txt");
  EXPECT_STRCASEEQ(String(pick).c_str(), "a.txt");
  // The path text shows the folder the system wrote into the temporary text, which is gone.
  EXPECT_FALSE(here.empty());
  EXPECT_EQ(TstWindowText(Handle(path)), here);
  HWND main = GetParent(Handle(path));
  // The outline gives this form no static text, so any Static window found among the children
  // would be the temporary one still there.
  int statics = 0;
  // Goes through the siblings from the first child on; the loop ends when GetWindow finds no next
  // one.
  for (HWND c = GetWindow(main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassName(c, name, sizeof name);
    // Window class names do not depend on case, hence the comparison without it.
    if (!strcasecmp(name, "Static")) statics++;
  }
  EXPECT_EQ(statics, 0);
}

// A stand-in for the engine's field words: the first field has the picture "#,##0.00" as its
// format, the second the input mask "(999) 999-9999".
HWND g_pictured = 0, g_masked = 0;
// Answers -1 for the one attribute that each field has as a text of its own, and 0 for every other
// field and attribute. The text itself comes from ItemPicture.
int FormatWord(HWND field, WORD attr) {
  if (field == g_pictured && attr == FMT_ATTR_FORMAT) return -1;
  if (field == g_masked && attr == FMT_ATTR_INPUTMASK) return -1;
  return 0;
}
// Must agree with FormatWord on which field has which attribute. For any other pair it answers
// FALSE and leaves the buffer alone.
BOOL ItemPicture(HWND field, WORD attr, char* buf, int size) {
  const char* text = field == g_pictured && attr == FMT_ATTR_FORMAT   ? "#,##0.00"
                     : field == g_masked && attr == FMT_ATTR_INPUTMASK ? "(999) 999-9999"
                                                                       : nullptr;
  if (!text) return FALSE;
  // Cuts the text to the buffer's size, including the closing zero.
  snprintf(buf, (size_t)size, "%s", text);
  return TRUE;
}
const FmtFieldAccess kAccess = {FormatWord, ItemPicture, nullptr, nullptr, nullptr};

// Reads pictures and masks back through the replaced field access above, and checks when the
// mask's literals are dropped from a value.
TEST_F(ListRunTest, PicturesAndMasksOfFieldsReadBack) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfAmount", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_Field, "dfPhone");
  HITEM main = Var(ITYP_WindowVar, "hMain");
  HITEM picture = Var(ITYP_StringVar, "sPicture"), mask = Var(ITYP_StringVar, "sMask"),
        bare = Var(ITYP_StringVar, "sBare"), none = Var(ITYP_StringVar, "sNone"), empty = Var(ITYP_StringVar, "sEmpty"),
        results = Var(ITYP_StringVar, "sResults"), read = Var(ITYP_StringVar, "sRead"),
        kept = Var(ITYP_StringVar, "sKept");
  // The results are joined into one string to be compared at once. The first three are formats: -1
  // for the field with a picture, 0 for the masked field, 0 for the form. The digits 11100110
  // follow in call order: picture, mask and unmasking succeed; a picture of the masked field and
  // unmasking the other field fail; setting the keep-mask flag succeeds; unmasking an empty text
  // succeeds, and one that does not fit the mask fails.
  OnWindow(form, "KOM_User",
           {{0, CALL, "KorSetWindowText(hMain.frmMain.dfPhone, '(555) 123-4567')"},
            {0, SET, "sResults = KorNumberToStrX(KorFmtGetFormat(hMain.frmMain.dfAmount), 0) || ' ' || "
                     "KorNumberToStrX(KorFmtGetFormat(hMain.frmMain.dfPhone), 0) || ' ' || "
                     "KorNumberToStrX(KorFmtGetFormat(hMain), 0) || ' ' || "
                     "KorNumberToStrX(KorFmtGetPicture(hMain.frmMain.dfAmount, sPicture), 0) || "
                     "KorNumberToStrX(KorFmtGetInputMask(hMain.frmMain.dfPhone, sMask), 0) || "
                     "KorNumberToStrX(KorFmtUnmaskInput(hMain.frmMain.dfPhone, sBare), 0) || "
                     "KorNumberToStrX(KorFmtGetPicture(hMain.frmMain.dfPhone, sNone), 0) || "
                     "KorNumberToStrX(KorFmtUnmaskInput(hMain.frmMain.dfAmount, sNone), 0)"},
            {0, SET, "sRead = hMain.frmMain.dfPhone"},
            {0, SET, "sResults = sResults || KorNumberToStrX(KorFmtKeepMask(hWndNULL, TRUE), 0)"},
            {0, SET, "sKept = hMain.frmMain.dfPhone"},
            {0, CALL, "KorFmtKeepMask(hWndNULL, FALSE)"},
            {0, CALL, "KorSetWindowText(hMain.frmMain.dfPhone, '')"},
            {0, SET, "sResults = sResults || KorNumberToStrX(KorFmtUnmaskInput(hMain.frmMain.dfPhone, sEmpty), 0)"},
            {0, CALL, "KorSetWindowText(hMain.frmMain.dfPhone, 'no phone number')"},
            {0, SET, "sResults = sResults || KorNumberToStrX(KorFmtUnmaskInput(hMain.frmMain.dfPhone, sEmpty), 0)"}});
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  ASSERT_TRUE(g_reports.empty());
  // Taken by position, so the picture goes to the field declared first and the mask to the second;
  // a control added before them would shift both.
  g_pictured = GetWindow(Handle(main), GW_CHILD);
  g_masked = GetWindow(g_pictured, GW_HWNDNEXT);
  // Installed only around this one message: the handles must be known first, and other tests need
  // the regular access back.
  FmtSetFieldAccess(&kAccess);
  LONG result = 0;
  RunDispatchAppMessage(&result, Handle(main), KOM_User, 0, 0);
  FmtSetFieldAccess(nullptr);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(String(results), "-1 0 0 11100110");
  // A masked field read into a String drops the literals unless the keep-mask flag is set.
  EXPECT_EQ(String(read), "5551234567");
  EXPECT_EQ(String(kept), "(555) 123-4567");
  // The flag is not tied to a field and would outlast this test, so the handler must have switched
  // it off again.
  EXPECT_FALSE(FmtKeepMask());
  EXPECT_EQ(String(picture), "#,##0.00");
  EXPECT_EQ(String(mask), "(999) 999-9999");
  EXPECT_EQ(String(bare), "5551234567");
  // Both calls that received this string were refused, and neither wrote to it.
  EXPECT_EQ(String(none), "");
  EXPECT_EQ(String(empty), "");
}

}  // namespace

namespace {

// The formats of live fields changed by the application: built-in formats by the data type,
// pictures and masks made formats, the shown value kept and shown anew, the edit limit of a
// masked Number field.
TEST_F(ListRunTest, FieldFormatsPicturesAndMasksChangeWithTheShownValueKept) {
  // The set-up finds the five fields by position, each as the next after the one before; a new
  // field belongs at the end.
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfAmount", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_Field, "dfWhen", {{ITYP_DataType, "Date/Time"}});
  Child(form, ITYP_Field, "dfCode");
  Child(form, ITYP_Field, "dfPhone", {{ITYP_DataType, "Number"}, {ITYP_DataLength, "=4"}});
  Child(form, ITYP_Field, "dfCleared", {{ITYP_DataType, "Number"}, {ITYP_DataLength, "=3"}});
  Child(form, ITYP_ComboBox, "cmbPick");
  Child(form, ITYP_PushButton, "pbOk");
  Var(ITYP_WindowVar, "hMain");
  for (const char* name : {"hAmt", "hWhen", "hCombo", "hButton"}) Var(ITYP_WindowVar, name);
  HITEM code = Var(ITYP_WindowVar, "hCode"), phone = Var(ITYP_WindowVar, "hPhone"), cleared = Var(ITYP_WindowVar, "hCleared");
  HITEM currency = Var(ITYP_StringVar, "sCurrency"), picture = Var(ITYP_StringVar, "sPicture"),
        pictured = Var(ITYP_StringVar, "sPictured"), date = Var(ITYP_StringVar, "sDate"), mask = Var(ITYP_StringVar, "sMask"),
        kept = Var(ITYP_StringVar, "sKept"), bad = Var(ITYP_StringVar, "sBad");
  // Each change is followed by reading the shown text: 1234.5 becomes '$1,234.50' as currency and
  // '1,234.500' with the picture, 9 characters. The two fields with pictures report the same
  // format, since both answer FMT_Format_Picture and only the picture texts differ. The mask '--'
  // is refused because it has no place for input.
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hAmt = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "hWhen = KorGetNextChild(hAmt, TYPE_DataField)"},
            {0, SET, "hCode = KorGetNextChild(hWhen, TYPE_DataField)"},
            {0, SET, "hPhone = KorGetNextChild(hCode, TYPE_DataField)"},
            {0, SET, "hCleared = KorGetNextChild(hPhone, TYPE_DataField)"},
            {0, SET, "hCombo = KorGetFirstChild(hMain, TYPE_ComboBox)"},
            {0, SET, "hButton = KorGetFirstChild(hMain, TYPE_PushButton)"},
            {0, SET, "hMain.frmMain.dfAmount = 1234.5"},
            {0, SET, "hMain.frmMain.dfWhen = KorDateConstruct(2024, 1, 15, 0, 0, 0)"},
            {0, CALL, "KorSetWindowText(hCode, 'abc')"}},
           {
               // Formats outside the data type's list and windows that are no fields.
               {"KorFmtSetFormat(hWhen, FMT_Format_Currency)", "0"},
               {"KorFmtSetFormat(hAmt, FMT_Format_Date)", "0"},
               {"KorFmtSetFormat(hCode, FMT_Format_Percentage)", "0"},
               {"KorFmtSetFormat(hButton, FMT_Format_Unformatted)", "0"},
               {"KorFmtSetFormat(hCode, FMT_Format_UpperCase)", "1"},
               // Currency keeps the value and shows it anew.
               {"KorFmtSetFormat(hAmt, FMT_Format_Currency)", "1"},
               {"KorGetWindowText(hAmt, sCurrency, 40) > 0 AND KorFmtGetFormat(hAmt) = FMT_Format_Currency", "1"},
               // A picture must suit the data type; it becomes a format of the pool.
               {"KorFmtSetPicture(hCode, '0.00')", "0"},
               {"KorFmtSetPicture(hAmt, '')", "0"},
               {"KorFmtSetPicture(hAmt, '#,##0.000')", "1"},
               {"KorFmtGetFormat(hAmt) = FMT_Format_Picture AND KorFmtGetPicture(hAmt, sPicture)", "1"},
               {"KorGetWindowText(hAmt, sPictured, 40)", "9"},
               {"KorFmtSetPicture(hWhen, 'dd MMM yyyy')", "1"},
               {"KorGetWindowText(hWhen, sDate, 40)", "11"},
               {"KorFmtGetFormat(hAmt) = KorFmtGetFormat(hWhen)", "1"},
               // Masks: a Number field's limit grows by the literals; clearing gives it back.
               {"KorFmtSetInputMask(hPhone, '99-99')", "1"},
               {"KorFmtGetInputMask(hPhone, sMask)", "1"},
               {"KorFmtSetInputMask(hCleared, '99/99')", "1"},
               {"KorFmtSetInputMask(hCleared, '')", "1"},
               {"KorFmtGetInputMask(hCleared, sBad)", "0"},
               {"KorFmtSetInputMask(hPhone, '--')", "0"},
               {"KorFmtSetInputMask(hCombo, 'AA-99')", "1"},
               {"KorFmtSetInputMask(hButton, '999')", "0"},
               {"KorFmtSetFormat(hCombo, FMT_Format_UpperCase)", "0"},
               // A text that does not parse is left as it is.
               {"KorFmtSetFormat(hAmt, FMT_Format_Decimal)", "1", "KorSetWindowText(hAmt, 'twelve')"},
               {"KorGetWindowText(hAmt, sKept, 40)", "6"},
           });
  EXPECT_EQ(String(currency), "$1,234.50");
  EXPECT_EQ(String(picture), "#,##0.000");
  EXPECT_EQ(String(pictured), "1,234.500");
  EXPECT_EQ(String(date), "15 Jan 2024");
  EXPECT_EQ(String(mask), "99-99");
  EXPECT_EQ(String(kept), "twelve");
  // The mask had been cleared by then, so the query answered 0 and left the string empty.
  EXPECT_EQ(String(bad), "");
  // The upper-case format shows as a style bit of the edit window itself.
  EXPECT_TRUE(GetWindowLong(Handle(code), GWL_STYLE) & ES_UPPERCASE);
  // The mask's literal adds to the limit: the edit takes five characters for four digits, the
  // typed digits placed around the literal.
  SetWindowText(Handle(phone), "");
  // Typed as single characters, because the limit is tested on input. The field's length of 4 and
  // the one literal allow five characters, so 5 and 6 are dropped. The result also shows that the
  // refused mask '--' did not replace '99-99'.
  for (char c : std::string("123456")) SendMessage(Handle(phone), WM_CHAR, (WPARAM)c, 0);
  EXPECT_EQ(TstWindowText(Handle(phone)), "12-34");
  // The cleared mask gives the field its own limit back.
  SetWindowText(Handle(cleared), "");
  // With the mask '99/99' still counted the limit would be 3 + 1 = 4; the three characters
  // accepted show that it is back to 3.
  for (char c : std::string("12345")) SendMessage(Handle(cleared), WM_CHAR, (WPARAM)c, 0);
  EXPECT_EQ(TstWindowText(Handle(cleared)), "123");
}

}  // namespace

namespace {

// A field's country profile: a parameter refused on the default profile and accepted on a
// private copy, which only that field sees; the parameters' rules; a country copied in; the
// shown date following each change.
TEST_F(ListRunTest, PrivateProfilesTakeParametersForTheirFieldAlone) {
  // Two date fields with the same format start on the default profile. Only the first is changed,
  // and the second serves as the control.
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfWhen", {{ITYP_DataType, "Date/Time"}, {ITYP_Format, "#2"}});
  Child(form, ITYP_Field, "dfOther", {{ITYP_DataType, "Date/Time"}, {ITYP_Format, "#2"}});
  // Has no profile: setting one and asking for one must both answer 0.
  Child(form, ITYP_PushButton, "pbOk");
  Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hWhen");
  Var(ITYP_WindowVar, "hOther");
  Var(ITYP_WindowVar, "hButton");
  HITEM italy = Var(ITYP_StringVar, "sItaly"), shortDate = Var(ITYP_StringVar, "sShort"),
        dashed = Var(ITYP_StringVar, "sDashed"), shownDashed = Var(ITYP_StringVar, "sShownDashed"),
        ymd = Var(ITYP_StringVar, "sYmd"), am = Var(ITYP_StringVar, "sAm"), none = Var(ITYP_StringVar, "sNone"),
        uk = Var(ITYP_StringVar, "sUk"), otherBefore = Var(ITYP_StringVar, "sOtherBefore"),
        otherAfter = Var(ITYP_StringVar, "sOtherAfter"), sep = Var(ITYP_StringVar, "sSep");
  HITEM currency = Var(ITYP_NumberVar, "nCurrency"), clock = Var(ITYP_NumberVar, "nClock"), other = Var(ITYP_NumberVar, "nOther");
  // The order matters: parameters are refused until profile -1 gives the field its own copy, here
  // made from Italy. In a case joined by OR and expected to be 0, both calls are refused; one
  // joined by AND and expected to be 1 needs both to succeed. Changing the separator turns
  // 'dd/MM/yy' into 'dd-MM-yy', and the year-first order then gives 'yy-MM-dd'.
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hWhen = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "hOther = KorGetNextChild(hWhen, TYPE_DataField)"},
            {0, SET, "hButton = KorGetFirstChild(hMain, TYPE_PushButton)"},
            {0, SET, "hMain.frmMain.dfWhen = KorDateConstruct(2024, 1, 15, 0, 0, 0)"},
            {0, SET, "hMain.frmMain.dfOther = KorDateConstruct(2024, 1, 15, 0, 0, 0)"},
            {0, SET, "nOther = 99"},
            {0, CALL, "KorGetWindowText(hOther, sOtherBefore, 40)"}},
           {
               // The default profile takes no parameter.
               {"KorFmtGetProfile(hWhen)", "0"},
               {"KorFmtSetParmStr(hWhen, FMT_Parm_sDate, '-')", "0"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iCurrency, 3)", "0"},
               {"KorFmtCopyProfile(hWhen, FMT_Profile_UnitedKingdom)", "0"},
               {"KorFmtSetProfile(hButton, FMT_Profile_Italy) OR KorFmtGetProfile(hButton)", "0"},
               // A country, then a private copy of it.
               {"KorFmtSetProfile(hWhen, FMT_Profile_Italy)", "1"},
               {"KorGetWindowText(hWhen, sItaly, 40) > 0 AND KorFmtGetProfile(hWhen) = FMT_Profile_Italy", "1"},
               {"KorFmtSetProfile(hWhen, -1) AND KorFmtSetProfile(hWhen, -1)", "1"},
               {"KorFmtGetProfile(hWhen)", "-1"},
               {"KorFmtGetParmStr(hWhen, FMT_Parm_sShortDate, sShort)", "1"},
               {"KorFmtSetParmStr(hWhen, FMT_Parm_sDate, '-')", "1"},
               {"KorFmtGetParmStr(hWhen, FMT_Parm_sShortDate, sDashed)", "1"},
               {"KorGetWindowText(hWhen, sShownDashed, 40) > 0", "1"},
               // The parameters' rules.
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iCurrency, 3)", "1"},
               {"KorFmtGetParmInt(hWhen, FMT_Parm_iCurrency, nCurrency)", "1"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iCurrency, 4)", "0"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iTime, 7) AND KorFmtGetParmInt(hWhen, FMT_Parm_iTime, nClock)", "1"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iDate, FMT_Date_YMD)", "1"},
               {"KorFmtGetParmStr(hWhen, FMT_Parm_sShortDate, sYmd)", "1"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_iDate, 3) OR KorFmtSetParmInt(hWhen, FMT_Parm_iDigits, 19)", "0"},
               {"KorFmtSetParmInt(hWhen, FMT_Parm_sDate, 1)", "0"},
               {"KorFmtSetParmInt(hWhen, 19, 5) AND KorFmtSetParmStr(hWhen, 19, 'x')", "1"},
               {"KorFmtGetParmInt(hWhen, 19, nOther) OR KorFmtGetParmInt(hWhen, FMT_Parm_sDate, nOther)", "0"},
               {"KorFmtGetParmStr(hWhen, FMT_Parm_iDateType, sNone)", "0"},
               {"KorFmtSetParmStr(hWhen, FMT_Parm_s1159, 'morning')", "0"},
               {"KorFmtSetParmStr(hWhen, FMT_Parm_s1159, 'am') AND KorFmtGetParmStr(hWhen, FMT_Parm_s1159, sAm)", "1"},
               {"KorFmtSetParmStr(hWhen, FMT_Parm_sShortDate, '--') OR KorFmtSetParmStr(hWhen, FMT_Parm_sDecimal, '')", "0"},
               // A country copied into the private profile; an unknown one refused.
               {"KorFmtCopyProfile(hWhen, FMT_Profile_UnitedKingdom)", "1"},
               {"KorGetWindowText(hWhen, sUk, 40) > 0 AND KorFmtGetParmStr(hWhen, FMT_Parm_sDate, sSep)", "1"},
               {"KorFmtCopyProfile(hWhen, 999) OR KorFmtSetProfile(hWhen, 999)", "0"},
               {"KorFmtGetProfile(hWhen)", "-1"},
               // The other field kept the default profile throughout.
               {"KorFmtGetProfile(hOther)", "0"},
               {"KorGetWindowText(hOther, sOtherAfter, 40) > 0", "1"},
               {"KorFmtSetProfile(hWhen, FMT_Profile_Default) AND KorFmtGetProfile(hWhen) = 0", "1"},
           });
  EXPECT_EQ(String(italy), "15/01/24");
  EXPECT_EQ(String(shortDate), "dd/MM/yy");
  EXPECT_EQ(String(dashed), "dd-MM-yy");
  // The field was not set again after the separator changed; the parameter call itself renewed the
  // shown text.
  EXPECT_EQ(String(shownDashed), "15-01-24");
  // The value 3 was accepted but reads back as 1, and so does the 7 given for the clock: success
  // does not mean that a number comes back unchanged.
  EXPECT_EQ(Number(currency), "1");
  EXPECT_EQ(Number(clock), "1");
  EXPECT_EQ(String(ymd), "yy-MM-dd");
  EXPECT_EQ(String(am), "am");
  EXPECT_EQ(String(none), "");
  // Neither the unknown parameter 19 nor a text parameter read as a number wrote to the variable,
  // which keeps the 99 from the set-up.
  EXPECT_EQ(Number(other), "99");
  EXPECT_EQ(String(uk), "15/01/24");
  EXPECT_EQ(String(sep), "-");   // the stored record's own separator
  // Compared with the text taken at the start and not with a literal, so the check does not depend
  // on how the default profile writes dates.
  EXPECT_EQ(String(otherAfter), String(otherBefore));
}

// The format messages reach the user in a box: an exclamation icon, the product's name as the
// caption, the text cut to 39 characters.
struct Box {
  // Strings of their own, since the pointers given to the box procedure need not be valid after it
  // returns.
  std::string text, caption;
  // The complete style word, with button and icon bits together.
  UINT style;
};
std::vector<Box> g_formatBoxes;
// Takes the place of the user: notes the box and answers OK at once, so no test waits for a click.
int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT style, void*) {
  g_formatBoxes.push_back({text, caption, style});
  return IDOK;
}
// Connects the format messages to the message box and has a script answer it. Four calls fail but
// only three boxes are expected, because validation with FMT_Validate_None stays silent.
TEST_F(ListRunTest, FormatMessagesAreShownInABox) {
  HITEM form = Window(ITYP_FormWindow, "frmMain");
  Child(form, ITYP_Field, "dfNum", {{ITYP_DataType, "Number"}});
  Child(form, ITYP_Field, "dfDate", {{ITYP_DataType, "Date/Time"}});
  Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hNum");
  Var(ITYP_WindowVar, "hDate");
  g_formatBoxes.clear();
  // The earlier procedure is kept to be put back at the end. All three settings must be in place
  // before RunCases, whose cases run at start-up.
  MsgBoxProc before = MsgSetBoxProc(MessageBox);
  FmtSetMessageProc(FmtMessageBox);
  TstSetMessageBoxScript(RecordBox, nullptr);
  RunCases({{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
            {0, SET, "hNum = KorGetFirstChild(hMain, TYPE_DataField)"},
            {0, SET, "hDate = KorGetNextChild(hNum, TYPE_DataField)"},
            {0, CALL, "KorSetWindowText(hNum, '12 apples and 7 pears and 3 plums and 9 figs')"},
            {0, CALL, "KorSetWindowText(hDate, 'tomorrow')"}},
           {
               {"KorFmtValidateField(hNum, FMT_Validate_None)", "0"},
               {"KorFmtValidateField(hNum, FMT_Validate_Dialog)", "0"},
               {"KorFmtValidateField(hDate, FMT_Validate_Dialog)", "0"},
               {"KorFmtSetProfile(hDate, 999)", "0"},
           });
  // Taken down before the hard check on the count, which leaves the function when it fails and
  // would otherwise leave the script and procedures set for later tests.
  TstSetMessageBoxScript(nullptr, nullptr);
  FmtSetMessageProc(nullptr);
  MsgSetBoxProc(before);
  ASSERT_EQ(g_formatBoxes.size(), 3u);
  // The cut applies to the field's text alone: '12 apples and 7 pears and 3 plums and 9' is 39
  // characters long, and the message words in front are not counted.
  EXPECT_EQ(g_formatBoxes[0].text, "Invalid number value: 12 apples and 7 pears and 3 plums and 9");
  EXPECT_EQ(g_formatBoxes[1].text, "Invalid date value: tomorrow");
  EXPECT_EQ(g_formatBoxes[2].text, "Undefined country: 999");
  for (const Box& b : g_formatBoxes) {
    EXPECT_EQ(b.caption, MsgProductName());
    // The mask 0xF0 keeps the icon bits only, so the choice of buttons does not matter here.
    EXPECT_EQ(b.style & 0xF0, (UINT)MB_ICONEXCLAMATION);
  }
}

}  // namespace
