// The Tab Order box on frmCustomer of forms.apt, driven as a user drives it: opened from the
// frame's command, the controls numbered in badges, clicks giving the next numbers, the number
// field's range and arrows, Reset, and closing moving the items (the labels with mnemonics
// travelling with their fields); the Tools palette makes room for it and comes back.
#include <gtest/gtest.h>

#include "builtins/window.h"

#include <string>
#include <vector>

#include "editor/designwin.h"
#include "editor/edc.h"
#include "editor/oed.h"
#include "editor/toolsbox.h"
#include "editor/view.h"
#include "fed/designer.h"
#include "fed/designops.h"
#include "fed/taborder.h"
#include "fed/toolbox.h"
#include "fed/tools.h"
#include "fed/wob.h"
#include "fed/wspec.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "shell/msgbox.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"

namespace {

class TabOrderBox : public StartedOnForms {
 protected:
  void SetUp() override {
    StartedOnForms::SetUp();
    formItem_ = FindByValue(ITYP_FormWindow, "frmCustomer");
    ASSERT_TRUE(formItem_);
    form_ = FedFindItemWindow(DocGetCurrent(), nullptr, formItem_);
    ASSERT_TRUE(form_ && IsWindow(form_));
    // The form has its accessories on: its controls sit in a client pane inside the frame.
    ASSERT_TRUE(WobIsClientPane(form_));
    form_ = GetParent(form_);
    EdcSelectItem(formItem_, TRUE, TRUE, TRUE, 0);
  }
  HWND Open() {
    SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TABORDER, 0);
    TstPump();
    // The design window comes up to be clicked, the box above it.
    SetWindowPos(form_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (HWND box = OedTabOrderBox()) SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TstPump();
    return OedTabOrderBox();
  }
  HWND Control(const char* name, WORD type) {
    HITEM item = FindByValue(type, name);
    return item ? OutlGetItemHwnd(item) : 0;
  }
  HWND Field(const char* name) { return Control(name, ITYP_Field); }
  HWND Button(const char* name) { return Control(name, ITYP_PushButton); }
  void ClickOn(HWND control) {
    RECT r = TstWindowRect(control);
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::string Number() {
    char text[32] = "";
    GetDlgItemText(OedTabOrderBox(), IDC_TABORDER_NUMBER, text, sizeof text);
    return text;
  }
  void Type(const char* text) {
    SetDlgItemText(OedTabOrderBox(), IDC_TABORDER_NUMBER, text);
    TstPump();
  }
  void Arrow(int id) {
    RECT r = TstWindowRect(GetDlgItem(OedTabOrderBox(), id));
    TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<std::string> Contents() {
    std::vector<std::string> out;
    HITEM contents = OutlFindChild(formItem_, ITYP_FormContents, FALSE);
    for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c)) out.push_back(Value(c));
    return out;
  }
  // The badge's black outer line at the control's top-left corner.
  BOOL HasBadge(HWND control) {
    TstPump();
    POINT p = TstClientToScreen(control, 0, 0);
    return TstScreenPixel(p.x, p.y) == RGB(0, 0, 0) && TstScreenPixel(p.x + 1, p.y + 1) != RGB(0, 0, 0);
  }
  HITEM formItem_ = 0;
  HWND form_ = 0;
};

const std::vector<std::string> kOriginal = {"&Name:", "dfName", "&City:", "dfCity", "pbSave", "pbClose"};

TEST_F(TabOrderBox, OpensAtTheFormWithBadgesAndTakesThePalettesPlace) {
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TOOLPALETTE, 0);
  TstPump();
  ASSERT_TRUE(FedToolsBox());
  HWND box = Open();
  ASSERT_TRUE(box);
  EXPECT_EQ(TstWindowText(box), "Formidex - Tab Order");
  EXPECT_EQ(FedToolsBox(), (HWND)0) << "the palette made room";
  // Making room is not the user's closing: the outline keeps the palette as open, unchanged.
  HITEM tools = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_ToolsPosition, 0});
  HITEM visible = tools ? OutlFindChild(tools, ITYP_Visible, FALSE) : 0;
  ASSERT_TRUE(visible);
  EXPECT_EQ(Value(visible), "Yes");
  EXPECT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED);
  EXPECT_TRUE(GetProp(box, "FX:TabOrderBox"));
  EXPECT_TRUE(FedTestStateFlags(FDS_TABORDER));
  EXPECT_EQ(FedGetTabOrderBox(form_), box);
  RECT f = TstWindowRect(form_), b = TstWindowRect(box);
  EXPECT_EQ(b.right, f.right - 5);
  EXPECT_EQ(b.top, f.top + 5);
  EXPECT_EQ(Number(), "1");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, IDC_TABORDER_RESET)));
  HMENU menu = GetMenu(OedFrameWindow());
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_TRUE(GetMenuState(menu, IDM_TABORDER, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, IDM_TABORDER, MF_BYCOMMAND) & MF_GRAYED);

  for (HWND c : {Field("dfName"), Field("dfCity"), Button("pbSave"), Button("pbClose")}) EXPECT_TRUE(HasBadge(c));

  // The command again closes it: no numbers, the palette back, nothing moved.
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TABORDER, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(OedTabOrderBox(), (HWND)0);
  EXPECT_FALSE(FedTestStateFlags(FDS_TABORDER));
  EXPECT_EQ(FedGetTabOrderBox(form_), (HWND)0);
  EXPECT_TRUE(FedToolsBox());
  EXPECT_EQ(Contents(), kOriginal);
  EXPECT_FALSE(HasBadge(Field("dfCity")));
}

TEST_F(TabOrderBox, ClicksNumberTheControlsResetForgetsAndClosingMovesTheItems) {
  ASSERT_TRUE(Open());
  // The number field: out of range restores, the arrows step within 1..4.
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
  };
  const Case kTyped[] = {{"zero", "0", "1"}, {"too large", "5", "1"}, {"in range", "4", "4"}, {"back", "1", "1"}};
  for (const Case& c : kTyped) {
    SCOPED_TRACE(c.name);
    Type(c.typed);
    EXPECT_EQ(Number(), c.shown);
  }
  Arrow(IDC_TABORDER_DOWN);
  EXPECT_EQ(Number(), "1") << "not below 1";
  Arrow(IDC_TABORDER_UP);
  EXPECT_EQ(Number(), "2");
  Arrow(IDC_TABORDER_DOWN);
  EXPECT_EQ(Number(), "1");

  // A click gives the number, Reset takes it back and closing then moves nothing.
  ClickOn(Button("pbClose"));
  EXPECT_EQ(Number(), "2");
  RECT reset = TstWindowRect(GetDlgItem(OedTabOrderBox(), IDC_TABORDER_RESET));
  TstClick((reset.left + reset.right) / 2, (reset.top + reset.bottom) / 2);
  EXPECT_EQ(Number(), "1");
  // pbClose takes 1 (dfName its 4), dfCity already has 2 and pbSave 3: only the number goes
  // on; dfName at 4 wraps the number round.
  const std::pair<const char*, const char*> kClicks[] = {
      {"pbClose", "2"}, {"dfCity", "3"}, {"pbSave", "4"}, {"dfName", "1"}};
  for (auto [name, next] : kClicks) {
    SCOPED_TRACE(name);
    HWND c = name[0] == 'p' ? Button(name) : Field(name);
    ClickOn(c);
    EXPECT_EQ(Number(), next);
  }
  EXPECT_EQ(Contents(), kOriginal) << "nothing moves before the box closes";
  SendMessage(OedTabOrderBox(), WM_CLOSE, 0, 0);
  TstPump();
  EXPECT_EQ(OedTabOrderBox(), (HWND)0);
  EXPECT_EQ(Contents(), (std::vector<std::string>{"pbClose", "&City:", "dfCity", "pbSave", "&Name:", "dfName"}));
  // The windows follow: the dialog manager's order is the contents order.
  form_ = FedFindItemWindow(DocGetCurrent(), nullptr, formItem_);
  EXPECT_EQ(GetNextDlgTabItem(form_, Button("pbClose"), FALSE), Field("dfCity"));
}

TEST_F(TabOrderBox, ThePalettesToolOpensItForTheSelectedForm) {
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TOOLPALETTE, 0);
  TstPump();
  HWND tools = FedToolsBox();
  ASSERT_TRUE(tools);
  BringWindowToTop(tools);
  int box = 0;
  int index = FedToolsButtonOf(kToolTabOrder, &box);
  ASSERT_GE(index, 0);
  HWND toolbox = GetDlgItem(tools, box == 0 ? IDC_TOOLS_SELECTION : IDC_TOOLS_OBJECTS);
  RECT r = FxToolboxButtonRect(toolbox, index);
  POINT p = TstClientToScreen(toolbox, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TstClick(p.x, p.y);
  TstPump();
  ASSERT_TRUE(OedTabOrderBox());
  EXPECT_EQ(FedGetTabOrderBox(form_), OedTabOrderBox());
  EXPECT_FALSE(IsWindow(tools));
}

}  // namespace

namespace {

TEST_F(TabOrderBox, ItFollowsTheActivatedFormApplyingFirstAndOutlivesADeletedOne) {
  HITEM ordersItem = FindByValue(ITYP_FormWindow, "frmOrders");
  ASSERT_TRUE(ordersItem);
  HWND orders = FedFindItemWindow(DocGetCurrent(), nullptr, ordersItem);
  ASSERT_TRUE(orders);
  if (WobIsClientPane(orders)) orders = GetParent(orders);   // its tool bar's frame
  HWND box = Open();
  ASSERT_TRUE(box);
  ClickOn(Button("pbClose"));
  ASSERT_EQ(Number(), "2");
  // Another form's design window activated: the order shown is applied, the box moves on.
  SetActiveWindow(orders);
  TstPump();
  EXPECT_EQ(Contents().front(), "pbClose");
  EXPECT_EQ(OedTabOrderBox(), box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), orders);
  EXPECT_EQ(FedGetTabOrderBox(orders), box);
  EXPECT_EQ(FedGetTabOrderBox(FedFindItemWindow(DocGetCurrent(), nullptr, formItem_)), (HWND)0);
  EXPECT_EQ(Number(), "1");
  // The form it serves goes: the box stays, with nothing to number.
  ASSERT_TRUE(FedDeleteItemWithWindow(DocGetCurrent(), ordersItem));
  TstPump();
  ASSERT_TRUE(IsWindow(box));
  EXPECT_EQ(OedTabOrderBox(), box);
  EXPECT_NE(GetWindow(box, GW_OWNER), orders);
  EXPECT_EQ(Number(), "0");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, IDC_TABORDER_RESET)));
}

TEST_F(TabOrderBox, ItOutlivesAWindowTheProgramDestroys) {
  HWND box = Open();
  ASSERT_TRUE(box);
  ASSERT_EQ(GetWindow(box, GW_OWNER), form_);
  // The window built-ins destroy the form: the box is handed on first (frmOrders still has a
  // window of the engine, so the frame does not take it).
  EXPECT_TRUE(KorDestroyWindowOf(form_));
  TstPump();
  EXPECT_FALSE(IsWindow(form_));
  ASSERT_TRUE(IsWindow(box));
  EXPECT_EQ(GetWindow(box, GW_OWNER), (HWND)0);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(Number(), "0");
}

TEST_F(TabOrderBox, ClosingTheFormFromItsSystemMenuKeepsTheOrderShown) {
  HWND box = Open();
  ASSERT_TRUE(box);
  ClickOn(Button("pbClose"));
  SetActiveWindow(form_);
  TstPump();
  SendMessage(form_, WM_SYSCOMMAND, SC_CLOSE, 0);
  TstPump();
  EXPECT_FALSE(IsWindow(form_));
  EXPECT_EQ(Contents().front(), "pbClose");
  ASSERT_TRUE(IsWindow(box));
  EXPECT_NE(GetWindow(box, GW_OWNER), form_);
}

TEST_F(TabOrderBox, WhileOpenTheEditingAndRunningEntriesAreGray) {
  HMENU menu = GetMenu(OedFrameWindow());
  auto grayed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  const UINT kIds[] = {IDM_USERMODE, IDM_COMPILE, IDM_FIND, IDM_COPY, IDM_PASTE, IDM_INSERTLINE, IDM_MOVEUP,
                       IDM_TOOLPALETTE, IDM_BREAKSET, IDM_EXPANDONE};
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  EXPECT_FALSE(grayed(IDM_USERMODE));
  EXPECT_FALSE(grayed(IDM_FIND));
  ASSERT_TRUE(Open());
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)menu, 0);
  for (UINT id : kIds) EXPECT_TRUE(grayed(id)) << id;
  EXPECT_FALSE(grayed(IDM_TABORDER));
}

}  // namespace

namespace {

// mdi.apt with two push buttons put into each of its child forms.
class MdiTabOrder : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    std::string app = std::string(FDX_SOURCE_DIR) + "/samples/mdi.apt";
    ASSERT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
    TstPump();
    for (const char* form : {"frmNotes", "frmTasks"}) {
      HITEM item = FindByValue(ITYP_FormWindow, form);
      ASSERT_TRUE(item);
      HITEM contents = OutlFindChild(item, ITYP_FormContents, FALSE);
      ASSERT_TRUE(contents);
      int top = 10;
      for (const char* name : {"pbFirst", "pbSecond"}) {
        HITEM b = OutlInsertItem(contents, OutlGetLastChildRaw(contents), ITYP_PushButton, nullptr, TRUE, TRUE, FALSE);
        ASSERT_TRUE(b);
        ASSERT_TRUE(AttrSetValueText(b, ATTR_OWN, (std::string(name) + (form + 3)).c_str(), 0, FALSE));
        ASSERT_TRUE(EdcUpdateDesignWindow(b));
        HWND w = OutlGetItemHwnd(b);
        ASSERT_TRUE(w);
        MoveWindow(w, 10, top, 80, 24, TRUE);
        top += 40;
      }
    }
    notes_ = FedFindItemWindow(DocGetCurrent(), nullptr, FindByValue(ITYP_FormWindow, "frmNotes"));
    tasks_ = FedFindItemWindow(DocGetCurrent(), nullptr, FindByValue(ITYP_FormWindow, "frmTasks"));
    ASSERT_TRUE(notes_ && tasks_);
    ASSERT_TRUE(WobIsMdiChild(notes_));
    client_ = GetParent(notes_);
  }
  void Activate(HWND child) {
    SendMessage(client_, WM_MDIACTIVATE, (WPARAM)child, 0);
    TstPump();
  }
  std::vector<std::string> Contents(const char* form) {
    std::vector<std::string> out;
    HITEM contents = OutlFindChild(FindByValue(ITYP_FormWindow, form), ITYP_FormContents, FALSE);
    for (HITEM c = contents ? OutlGetFirstChild(contents) : 0; c; c = OutlGetNextSibling(c)) out.push_back(Value(c));
    return out;
  }
  std::string Number() {
    char text[32] = "";
    GetDlgItemText(OedTabOrderBox(), IDC_TABORDER_NUMBER, text, sizeof text);
    return text;
  }
  HWND notes_ = 0, tasks_ = 0, client_ = 0;
};

}  // namespace

// The box of an MDI window serves its active child: activating another child applies the
// order shown to the child it was shown for and reads the new child's; that one's stays.
TEST_F(MdiTabOrder, ActivatingAnotherChildAppliesTheShownOrderAndReloads) {
  Activate(notes_);
  HWND mdi = GetParent(client_);
  // Chosen in the outline with a control of the child selected: the MDI window gets the box.
  SetActiveWindow(OedFrameWindow());
  EdcSelectItem(FindByValue(ITYP_PushButton, "pbFirstNotes"), TRUE, TRUE, TRUE, 0);
  EXPECT_EQ(OedSelectedTopWindow(), mdi);
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_TABORDER, 0);
  TstPump();
  HWND box = OedTabOrderBox();
  ASSERT_TRUE(box);
  ASSERT_EQ(FedGetTabOrderBox(mdi), box);
  HWND second = OutlGetItemHwnd(FindByValue(ITYP_PushButton, "pbSecondNotes"));
  ASSERT_TRUE(second);
  SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BringWindowToTop(mdi);
  TstPump();
  RECT r = TstWindowRect(second);
  TstClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TstPump();
  ASSERT_EQ(Number(), "2");
  EXPECT_EQ(Contents("frmNotes"), (std::vector<std::string>{"pbFirstNotes", "pbSecondNotes"}));

  Activate(tasks_);
  EXPECT_EQ(Contents("frmNotes"), (std::vector<std::string>{"pbSecondNotes", "pbFirstNotes"}));
  EXPECT_EQ(Contents("frmTasks"), (std::vector<std::string>{"pbFirstTasks", "pbSecondTasks"}));
  EXPECT_EQ(FedGetTabOrderBox(mdi), box);
  EXPECT_EQ(Number(), "1") << "read again from the new child";
}

namespace {

// A child table on the form takes part as the other controls do: it shows its badge, a click
// on it (on a column heading too) gives it the number, closing moves its item; a column asking
// for its badge has its table's drawn.
TEST_F(TabOrderBox, AChildTableIsNumberedByAClickAndMovesWithTheOthers) {
  HITEM contents = OutlFindChild(formItem_, ITYP_FormContents, FALSE);
  ASSERT_TRUE(contents);
  HITEM tableItem = OutlInsertItem(contents, OutlGetLastChildRaw(contents), ITYP_ChildTable, nullptr, TRUE, TRUE, FALSE);
  ASSERT_TRUE(tableItem);
  ASSERT_TRUE(AttrSetValueText(tableItem, ATTR_OWN, "tblLines", 0, FALSE));
  HITEM columns = OutlFindChild(tableItem, ITYP_TableContents, FALSE);
  ASSERT_TRUE(columns);
  for (const char* name : {"colA", "colB"}) {
    HITEM c = OutlInsertItem(columns, OutlGetLastChildRaw(columns), ITYP_TableColumn, nullptr, TRUE, TRUE, FALSE);
    ASSERT_TRUE(c);
    ASSERT_TRUE(AttrSetValueText(c, ATTR_OWN, name, 0, FALSE));
    ASSERT_TRUE(AttrSetValueText(c, ITYP_ColumnTitle, name, 0, FALSE));
  }
  ASSERT_TRUE(EdcUpdateDesignWindow(tableItem));
  HWND table = OutlGetItemHwnd(tableItem);
  ASSERT_TRUE(table);
  MoveWindow(table, 300, 150, 300, 150, TRUE);
  HWND column = OutlGetItemHwnd(FindByValue(ITYP_TableColumn, "colB"));
  ASSERT_TRUE(column && GetParent(column) == table);
  HWND box = Open();
  ASSERT_TRUE(box);
  EXPECT_TRUE(HasBadge(table));

  HDC dc = GetDC(table);
  RECT corner = {0, 0, 40, 30};
  FillRect(dc, &corner, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ReleaseDC(table, dc);
  ASSERT_FALSE(HasBadge(table));
  SendMessage(box, FTM_DRAWBADGE, (WPARAM)column, 0);
  EXPECT_TRUE(HasBadge(table)) << "a column's request draws its table's badge";

  // The table (number 5) is clicked on colB's heading with 1 shown: it takes 1, dfName 5.
  POINT heading = TstClientToScreen(table, 150, 8);
  TstClick(heading.x, heading.y);
  TstPump();
  EXPECT_EQ(Number(), "2");
  SendMessage(box, WM_CLOSE, 0, 0);
  TstPump();
  EXPECT_EQ(Contents(),
            (std::vector<std::string>{"tblLines", "&City:", "dfCity", "pbSave", "pbClose", "&Name:", "dfName"}));
}

}  // namespace

namespace {

// A window activated while minimised takes the box hidden; opened again (restored or sized) it
// shows the box again. A table window takes it as a form does, with nothing to number.
TEST_F(TabOrderBox, AWindowActivatedMinimisedShowsTheBoxAgainWhenRestored) {
  HWND orders = FedFindItemWindow(DocGetCurrent(), nullptr, FindByValue(ITYP_FormWindow, "frmOrders"));
  ASSERT_TRUE(orders);
  if (WobIsClientPane(orders)) orders = GetParent(orders);
  HWND box = Open();
  ASSERT_TRUE(box);
  HWND table = OedNewTopWindow(ITYP_TableWindow);
  ASSERT_TRUE(table && table != kWobNoWindow);
  ASSERT_TRUE(WobIsTopLevelObject(table));
  for (HWND w : {orders, table}) {
    SCOPED_TRACE(w == table ? "table window" : "form");
    ShowWindow(w, SW_MINIMIZE);
    TstPump();
    SetActiveWindow(w);
    TstPump();
    EXPECT_EQ(GetWindow(box, GW_OWNER), w);
    EXPECT_FALSE(IsWindowVisible(box));
    ShowWindow(w, SW_RESTORE);
    TstPump();
    EXPECT_TRUE(IsWindowVisible(box));
    // Hidden otherwise, sizing the window brings it back too.
    ShowWindow(box, SW_HIDE);
    RECT r = TstWindowRect(w);
    MoveWindow(w, r.left, r.top, r.right - r.left + 20, r.bottom - r.top, TRUE);
    TstPump();
    EXPECT_TRUE(IsWindowVisible(box));
  }
  EXPECT_EQ(Number(), "0") << "a table window has no controls to number";
}

}  // namespace

namespace {

std::vector<std::string> g_asked;

// Opening another application: the numbers given in the box are applied first, so the save
// query sees the outline changed; the box then closes with the application it served.
TEST_F(TabOrderBox, OpeningAnotherApplicationAppliesTheNumbersBeforeAskingAndClosesTheBox) {
  ASSERT_TRUE(Open());
  ClickOn(Button("pbClose"));
  ASSERT_EQ(Number(), "2");
  ASSERT_FALSE(GetWord(DocCurRecord(), drOutlineFlags) & DOCF_MODIFIED);
  g_asked.clear();
  MsgBoxProc before = MsgSetBoxProc([](HWND, LPCSTR text, LPCSTR, UINT) -> int {
    g_asked.push_back(text ? text : "");
    return IDNO;
  });
  std::string app = std::string(FDX_SOURCE_DIR) + "/samples/newapp.apt";
  EXPECT_EQ(OedFileOpen(app.c_str(), 0, 0), 1);
  TstPump();
  MsgSetBoxProc(before);
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_NE(g_asked[0].find("has changed"), std::string::npos) << g_asked[0];
  EXPECT_EQ(OedTabOrderBox(), (HWND)0);
  EXPECT_FALSE(FedTestStateFlags(FDS_TABORDER));
  EXPECT_FALSE(FindByValue(ITYP_FormWindow, "frmCustomer")) << "the other application is open";
}

}  // namespace
