// Find, Change and Statistics on the headless screen: the search order through values and
// attributes, the pass that wraps once and reports its end, Change and Change All, the Search
// View, and the Statistics dialog's figures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/fdxide/mai.h"
#include "editor/edit.h"
#include "editor/find.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/editor/keys.h"
#include "tests/fdxide/idetest.h"

namespace {

std::vector<std::string> g_boxes;

void CtrlKey(int vk) {
  TstKeyDown(VK_CONTROL);
  Key(vk);
  TstKeyUp(VK_CONTROL);
  Pump();
}

std::string EditText() { return TstWindowText(OedEditControl()); }
std::string EditSelection() {
  DWORD sel = (DWORD)SendMessage(OedEditControl(), EM_GETSEL, 0, 0);
  return EditText().substr(LOWORD(sel), HIWORD(sel) - LOWORD(sel));
}

class Find : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    WriteProfileString("Formidex", "Showlogo", "0");
    g_boxes.clear();
    prev_ = MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
      g_boxes.push_back(text ? text : "");
      return IDOK;
    });
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/forms.apt";
    ASSERT_TRUE(MaiStartup(0, app.c_str(), SW_SHOWNORMAL));
    TstPump();
    EdcResetChangeState();
  }
  void TearDown() override {
    for (HWND d : {EdcFindDialog(), EdcChangeDialog()})
      if (d) DestroyWindow(d);
    EdcSetSearchTexts("", "", FALSE);
    MaiExitCleanup();
    MsgSetBoxProc(prev_);
    IdeFixture::TearDown();
  }
  void Select(HITEM item) {
    SetActiveWindow(OedFrameWindow());
    OedSelectAndShow(item, TRUE, 0, FALSE);
    if (HWND view = OedActiveView()) SetFocus(view);
    Pump();
  }
  // Find Next from the dialog as the button does it.
  void Press(HWND dlg, int id) {
    SendMessage(dlg, WM_COMMAND, (WPARAM)id, 0);
    Pump();
  }
  MsgBoxProc prev_ = nullptr;
};

HITEM Form() { return FindByValue(ITYP_FormWindow, "frmCustomer"); }

}  // namespace

TEST(FindMatch, OffsetsCaseAndTheEndOfTheText) {
  struct Case {
    const char* text;
    int from;
    const char* find;
    BOOL caseSensitive;
    int at;
  } cases[] = {
      {"Set dfName = x", 0, "dfname", FALSE, 4},
      {"Set dfName = x", 0, "dfname", TRUE, -1},
      {"Set dfName = x", 0, "dfName", TRUE, 4},
      {"Set dfName = x", 5, "dfName", FALSE, -1},
      {"abcab", 1, "ab", FALSE, 3},
      {"abcab", 99, "ab", FALSE, -1},     // past the end: clamped, nothing left
      {"abc", 0, "abcd", FALSE, -1},      // longer than the text
      {"xxab", 3, "ab", FALSE, -1},       // fewer than n characters remain
      {"xxab", -4, "ab", FALSE, 2},
  };
  for (const Case& c : cases) {
    // The text is copied without its terminator so that a read past its end is a fault.
    std::vector<char> text(c.text, c.text + strlen(c.text));
    EXPECT_EQ(EdcMatchText(text.data(), (int)text.size(), c.from, c.find, (int)strlen(c.find), c.caseSensitive), c.at)
        << c.text << " / " << c.find << " from " << c.from;
  }
}

TEST_F(Find, CtrlFFindsANameTwiceAsEditsThenWrapsAndCompletes) {
  HITEM form = Form();
  ASSERT_NE(form, 0);
  Select(form);
  CtrlKey('F');
  HWND dlg = EdcFindDialog();
  ASSERT_NE(dlg, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));   // nothing to find yet
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  TstType("dfName");
  Pump();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
  Key(VK_RETURN);
  ASSERT_NE(OedEditControl(), 0);
  EXPECT_EQ(Value(OedEditedItem()), "dfName");
  EXPECT_EQ(EditSelection(), "dfName");
  Key(VK_RETURN);
  ASSERT_NE(OedEditControl(), 0);
  EXPECT_EQ(EditText(), "If dfName = ''");
  EXPECT_EQ(EditSelection(), "dfName");
  Key(VK_RETURN);
  EXPECT_EQ(EditText(), "Set dfName = sGreeting");
  EXPECT_TRUE(g_boxes.empty());
  Key(VK_RETURN);   // back at the form: the pass is over
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Search completed.");
  // F3 from the outline repeats with the text kept, a new pass from the edit's selection;
  // the edit gets the focus back.
  SetActiveWindow(OedFrameWindow());
  SetFocus(OedActiveView());
  Pump();
  Key(VK_F3);
  ASSERT_NE(OedEditControl(), 0);
  EXPECT_EQ(EditText(), "Data Field: dfName");
  EXPECT_EQ(EditSelection(), "dfName");
  EXPECT_EQ(GetFocus(), OedEditControl());
}

// A match inside a collapsed form opens the path to it while the dialog covers part of the view:
// every row that the opening moved is painted as a full repaint paints it, not only the match's.
TEST_F(Find, RowsOpenedAboveTheMatchArePainted) {
  HITEM form = Form();
  ASSERT_NE(form, 0);
  ASSERT_EQ(OutlGetVisibleRows(form), 0);   // collapsed: the match lies rows below it
  Select(form);
  CtrlKey('F');
  ASSERT_NE(EdcFindDialog(), 0);
  TstType("dfName");
  Key(VK_RETURN);
  HWND view = OedActiveView();
  ASSERT_NE(view, 0);
  ASSERT_EQ(Value(OedEditedItem()), "dfName");
  int first = OutlGetVisibleRow(form) + 1, match = OutlGetVisibleRow(OedEditedItem());
  ASSERT_GT(match, first + 2);
  int lh = OedDisplayState().lineHeight;
  RECT client;
  GetClientRect(view, &client);
  auto rows = [&] {
    std::vector<COLORREF> pixels;
    for (int y = (first - 1) * lh; y < (match - 1) * lh; y++)
      for (int x = 0; x < client.right; x++) {
        POINT p = TstClientToScreen(view, x, y);
        pixels.push_back(TstScreenPixel(p.x, p.y));
      }
    return pixels;
  };
  std::vector<COLORREF> shown = rows();
  InvalidateRect(view, nullptr, TRUE);
  UpdateWindow(view);
  EXPECT_TRUE(shown == rows());
}

TEST_F(Find, WrapsOnceThenReportsAndAnAbsentTextIsNotFound) {
  HITEM set = FindByValue(ITYP_SetStmt, "dfName = sGreeting");
  ASSERT_NE(set, 0);
  Select(set);
  // "Customer" occurs before the start only: found after wrapping.
  EdcSetSearchTexts("customer", "", FALSE);
  EdcRepeatFind(0);
  ASSERT_NE(OedEditControl(), 0);
  EXPECT_EQ(OutlItemType(OedEditedItem()), ITYP_Application);
  EXPECT_EQ(EditSelection(), "Customer");
  EdcRepeatFind(0);
  EXPECT_EQ(OedEditedItem(), Form());   // "frmCustomer", case aside
  EXPECT_EQ(EditSelection(), "Customer");
  // Then the form's title (an attribute) and its description; then the pass is over.
  int hits = 2;
  while (g_boxes.empty() && hits < 10) {
    EdcRepeatFind(0);
    if (g_boxes.empty()) hits++;
  }
  EXPECT_EQ(hits, 4);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Search completed.");
  // Case Sensitive: the lower-case text is not in the outline.
  g_boxes.clear();
  EdcSetSearchTexts("customer entry", "", TRUE);
  EdcRepeatFind(0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Search text not found.");
}

TEST_F(Find, OrderOwnValueThenAttributesWithoutTheClassNameThenTheNextLine) {
  HITEM button = FindByValue(ITYP_PushButton, "pbSave");
  ASSERT_NE(button, 0);
  ASSERT_TRUE(ItypIsClassCapable(ITYP_PushButton));
  Select(button);
  std::vector<WORD> expected;
  for (WORD t : AttrLayoutTypeList(ITYP_PushButton))
    if (t != ITYP_ClassName) expected.push_back(t);
  ASSERT_FALSE(expected.empty());
  std::vector<WORD> seen;
  WORD type = ITYP_OWN_VALUE;
  BOOL wrapped = FALSE;
  HITEM at = button;
  for (size_t i = 0; i < expected.size(); i++) {
    at = OedNextSearchPosition(at, type, &type, &wrapped);
    ASSERT_EQ(at, button);
    seen.push_back(type);
  }
  EXPECT_EQ(seen, expected);
  at = OedNextSearchPosition(at, type, &type, &wrapped);
  EXPECT_EQ(at, OutlNextInTreeDisplayed(button));
  EXPECT_EQ(type, ITYP_OWN_VALUE);
  EXPECT_FALSE(wrapped);
  // A text that is only an attribute's value is found there: "&Save" is the button's title.
  EdcSetSearchTexts("&Save", "", TRUE);
  HITEM item = 0;
  int offset = 0;
  ASSERT_TRUE(EdcSearchNext(FALSE, &item, &type, &offset));
  EXPECT_EQ(item, button);
  EXPECT_NE(type, ITYP_OWN_VALUE);
}

TEST_F(Find, ChangeReplacesTheSelectedMatchAndChangeAllEndsWithTheTextInTheReplacement) {
  Select(Form());
  OedCommand(OedFrameWindow(), IDM_CHANGE, 0);
  HWND dlg = EdcChangeDialog();
  ASSERT_NE(dlg, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 902)));
  SetDlgItemText(dlg, 101, "dfName");
  SetDlgItemText(dlg, 901, "dfNameX");
  SetFocus(GetDlgItem(dlg, 101));
  Key(VK_RETURN);   // the default Change, then Find is disabled: Enter finds
  ASSERT_NE(OedEditControl(), 0);
  EXPECT_EQ(EditSelection(), "dfName");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 902)));
  Press(dlg, 903);   // Change, then Find
  EXPECT_EQ(EditText(), "If dfName = ''");
  EXPECT_EQ(EditSelection(), "dfName");
  EXPECT_TRUE(EdcCommitPendingEdit(FALSE));
  EXPECT_NE(FindByValue(ITYP_Field, "dfNameX"), 0);
  // Change All: every remaining one, each once, though the replacement holds the text.
  Press(dlg, 904);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  EXPECT_NE(FindByValue(ITYP_IfStmt, "dfNameX = ''"), 0);
  EXPECT_NE(FindByValue(ITYP_SetStmt, "dfNameX = sGreeting"), 0);
  EXPECT_NE(FindByValue(ITYP_Field, "dfNameXX"), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 902)));
  // Nothing left to change: the end is reported.
  SetDlgItemText(dlg, 101, "nowhere at all");
  Press(dlg, 904);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Search text not found.");
}

// A match in an attribute opens the attribute popup with the match selected; Change replaces it
// there and the commit stores it in the attribute.
TEST_F(Find, AnAttributeMatchIsChangedInTheAttributePopup) {
  HITEM button = FindByValue(ITYP_PushButton, "pbSave");
  ASSERT_NE(button, 0);
  Select(button);
  OedCommand(OedFrameWindow(), IDM_CHANGE, 0);
  HWND dlg = EdcChangeDialog();
  ASSERT_NE(dlg, 0);
  SetDlgItemText(dlg, 101, "&Save");
  SetDlgItemText(dlg, 901, "&Store");
  Press(dlg, IDOK);   // Find Next
  ASSERT_NE(OedEditControl(), 0);
  ASSERT_TRUE(OedEditingAttribute());
  EXPECT_EQ(OedEditedItem(), button);
  WORD type = OedEditType();
  EXPECT_EQ(EditSelection(), "&Save");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 902)));
  Press(dlg, 902);    // Change
  EXPECT_EQ(EditText(), "&Store");
  EXPECT_TRUE(EdcCommitPendingEdit(FALSE));
  WORD len = 0;
  const char* text = AttrGetDisplayText(button, MAKELONG(0, type), &len, nullptr);
  EXPECT_EQ(std::string(text ? text : "", text ? len : 0), "&Store");
}

TEST_F(Find, ChangeAllStopsAtAnIncludedItem) {
  HITEM set = FindByValue(ITYP_SetStmt, "dfName = sGreeting");
  HITEM iff = FindByValue(ITYP_IfStmt, "dfName = ''");
  ASSERT_TRUE(set && iff);
  OutlSetIncluded(iff, TRUE);
  EdcSetSearchTexts("dfName", "dfCustomer", TRUE);
  EdcChangeAll(OedFrameWindow());
  EXPECT_NE(FindByValue(ITYP_Field, "dfCustomer"), 0);   // before the included line
  EXPECT_EQ(Value(iff), "dfName = ''");
  EXPECT_EQ(Value(set), "dfName = sGreeting");                 // after it: not reached
}

TEST_F(Find, TheSearchViewNamesTheSubtreeSearched) {
  HITEM form = Form();
  char caption[160];
  OedViewRootText(form, -1, caption, sizeof caption, FALSE);
  HWND formView = OedCreateView(caption, form);
  ASSERT_NE(formView, 0);
  OedActivateView(OedMainView());
  Pump();
  OedCommand(OedFrameWindow(), IDM_FIND, 0);
  HWND dlg = EdcFindDialog(), combo = GetDlgItem(dlg, 803);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  // Long input is cut to the longest text.
  SetFocus(GetDlgItem(dlg, 101));
  TstType(std::string(120, 'x').c_str());
  Pump();
  EXPECT_EQ(GetWindowTextLength(GetDlgItem(dlg, 101)), kEdcSearchTextMax);
  SetDlgItemText(dlg, 101, "Customer entry");
  LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)caption);
  ASSERT_GE(at, 0);
  SendMessage(combo, CB_SETCURSEL, (WPARAM)at, 0);
  SendMessage(dlg, WM_COMMAND, 803, MAKELONG((WORD)(uintptr_t)combo, CBN_SELCHANGE));
  Pump();
  EXPECT_EQ(OedActiveView(), formView);
  Press(dlg, IDOK);   // the description is outside the form
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Search text not found.");
  // Closing the view takes it out of the list.
  SendMessage(formView, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
}

TEST_F(Find, StatisticsShowTheStoresCounters) {
  struct Seen {
    std::string items, functions, memory;
  };
  static Seen seen;
  seen = {};
  // The dialog is modal: its texts are read when it has started.
  SetTimer(OedFrameWindow(), 77, 1, [](HWND, UINT, UINT, DWORD) {
    KillTimer(OedFrameWindow(), 77);
    HWND dlg = GetActiveWindow();
    seen.items = TstWindowText(GetDlgItem(dlg, 4305));
    seen.functions = TstWindowText(GetDlgItem(dlg, 4307));
    seen.memory = TstWindowText(GetDlgItem(dlg, 4301));
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  OedCommand(OedFrameWindow(), IDM_STATISTICS, 0);
  const BYTE* r = DocCurRecord();
  ASSERT_NE(r, nullptr);
  DWORD items = (DWORD)r[drItemCount] | (DWORD)r[drItemCount + 1] << 8 | (DWORD)r[drItemCount + 2] << 16 |
                (DWORD)r[drItemCount + 3] << 24;
  EXPECT_EQ(seen.items, std::to_string(items));
  EXPECT_EQ(seen.functions, std::to_string(OutlGetStat(OSTAT_FUNCTIONS)));
  EXPECT_EQ(seen.memory.rfind("Memory: ", 0), 0u) << seen.memory;
  EXPECT_NE(seen.memory.find(" KB Free"), std::string::npos);
}

// New Outline View: Shift keeps the dialog open for another view; the text selected in an
// edited line picks the entry; renamed roots rename their views, numbers kept.
namespace {
struct ShiftScript {
  int step = 0;
  int viewsWhileOpen = 0;
  std::string search;
};
}  // namespace

TEST_F(Find, NewViewWithShiftStaysOpenAndTheEditedSelectionPicksTheEntry) {
  HITEM form = Form();
  static ShiftScript script;
  script = {};
  TstSetModalScript([](void*) -> BOOL {
    HWND dlg = GetActiveWindow();
    if (!dlg || !GetDlgItem(dlg, 5203)) return FALSE;
    switch (script.step++) {
      case 0:
        script.search = TstWindowText(GetDlgItem(dlg, 5205));
        SetDlgItemText(dlg, 5205, "Form Window: frm");
        TstKeyDown(VK_SHIFT);
        return TRUE;
      case 1: PostMessage(dlg, WM_COMMAND, IDOK, 0); return TRUE;
      case 2:
        script.viewsWhileOpen = OedCountViews();
        TstKeyUp(VK_SHIFT);
        return TRUE;
      default: PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); return TRUE;
    }
  }, nullptr);
  // The form's keyword selected in its edited line.
  ASSERT_TRUE(OedEditItemAll(OedActiveView(), form));
  SendMessage(OedEditControl(), EM_SETSEL, 0, MAKELONG(0, 6));
  OedCommand(OedFrameWindow(), IDM_NEWVIEW, 0);
  TstSetModalScript(nullptr, nullptr);
  Pump();
  EXPECT_EQ(script.search, "Form W");
  EXPECT_EQ(script.viewsWhileOpen, 2);
  EXPECT_GE(script.step, 4);   // cancelled by the script, not ended by OK
  HWND view = 0;
  ASSERT_TRUE(OedRootHasView(form, &view));
  EXPECT_EQ(TstWindowText(view), "frmCustomer");
}

TEST_F(Find, RenamingARootRenamesItsViewsWithTheirNumbers) {
  HITEM form = Form();
  HWND one = OedCreateView("frmCustomer", form), two = OedCreateView("frmCustomer-2", form);
  ASSERT_TRUE(one && two);
  OedViewRecord(two)->number = 2;
  ASSERT_TRUE(OedSetItemText(form, OutlItemType(form), "Form Window: frmClient", 1));
  Pump();
  EXPECT_EQ(Value(form), "frmClient");
  EXPECT_EQ(TstWindowText(one), "frmClient");
  EXPECT_EQ(TstWindowText(two), "frmClient-2");
}

TEST_F(Find, RootLevelsOfTheShortList) {
  HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  HITEM fns = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
  ASSERT_NE(fns, 0);
  int row = 0;
  HITEM fn = OutlInsertLastChild(fns, ITYP_IntFunName, &row);
  ASSERT_NE(fn, 0);
  EXPECT_EQ(OedRootLevel(fn, FALSE), 1);
  EXPECT_EQ(OedRootLevel(fn, TRUE), 0);
  EXPECT_EQ(OedRootLevel(Form(), TRUE), 0);
}

TEST_F(Find, AFunctionOfAnMdiChildsTableIsAtLevelThree) {
  std::string app = std::string(FDX_SOURCE_DIR) + "/samples/gallery.apt";
  ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
  HITEM child = FindByValue(ITYP_FormWindow, "frmChild");
  ASSERT_NE(child, 0);
  ASSERT_TRUE(OutlIsMdiChildItem(child));
  HITEM contents = OutlFindChild(child, ITYP_FormContents, FALSE);
  ASSERT_NE(contents, 0);
  int row = 0;
  HITEM table = OutlInsertItem(contents, 0, ITYP_ChildTable, &row, TRUE, TRUE, FALSE);
  ASSERT_NE(table, 0);
  HITEM fns = OutlFindChild(table, ITYP_WindowFunctions, FALSE);
  if (!fns) fns = OutlInsertLastChild(table, ITYP_WindowFunctions, &row);
  ASSERT_NE(fns, 0);
  HITEM fn = OutlInsertLastChild(fns, ITYP_IntFunName, &row);
  ASSERT_NE(fn, 0);
  EXPECT_EQ(OedRootLevel(fn, FALSE), 3);
  EXPECT_EQ(OedRootLevel(child, FALSE), 1);
}
