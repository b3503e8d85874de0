// Running forms before any code runs: notifications as events, the scroll event, the
// validation gate and stack, input masks, the held press and drag tracking, tool-bar buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "fed/colors.h"
#include "fed/input.h"
#include "fed/picture.h"
#include "fed_fixture.h"
#include "platform/win/menu/menu.h"

namespace {

struct Step {
  WORD code;
  HWND window;
  LONG flags, value;
  bool operator==(const Step& o) const {
    return code == o.code && window == o.window && flags == o.flags && value == o.value;
  }
};
std::vector<Step> g_events;   // slot 32
std::vector<Step> g_drags;    // slot 42 (flags: the target)
std::vector<std::pair<HWND, HWND>> g_validations;
std::vector<int> g_answers;   // slot 4 answers in turn, then 1
HWND g_focusInHook;           // slot 4 moves the focus there, as a message box would

LONG RecordEvent(HWND hwnd, WORD code, WORD flags, LONG value) {
  if (code != FEV_SETFOCUS && code != FEV_KILLFOCUS) g_events.push_back({code, hwnd, flags, value});
  return 0;
}

int ScriptedValidate(HWND field, HWND takeover, WORD, WORD) {
  g_validations.push_back({field, takeover});
  if (g_focusInHook) SetFocus(g_focusInHook);
  if (g_answers.empty()) return 1;
  int a = g_answers.front();
  g_answers.erase(g_answers.begin());
  return a;
}

LONG RecordDrag(WORD code, HWND source, WORD, WORD, HWND target, DWORD) {
  if (code == FDS_CANAUTOSTART) return WobGetObjType(source) == kObjListBox;
  g_drags.push_back({code, source, (LONG)target, 0});
  return 1;
}

class InputTest : public FedTest {
 protected:
  void SetUp() override {
    FedTest::SetUp();
    g_events.clear();
    g_drags.clear();
    g_validations.clear();
    g_answers.clear();
    g_focusInHook = 0;
    FedClearValidateField();
    FedClearValidateStack();
    FedSetHookT<FH_EVENT>(RecordEvent);
    form_ = Top(kObjForm, TRUE);
    ShowWindow(form_, SW_SHOW);
  }
  HWND At(HWND parent, WORD type, int x, int y, int cx, int cy, DWORD style, int id) {
    HWND w = Control(parent, type, style, id);
    MoveWindow(w, x, y, cx, cy, TRUE);
    return w;
  }
  void Fill(HWND list, int n) {
    for (int i = 0; i < n; i++) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
  }
  POINT Screen(HWND hwnd, int x, int y) { return TstClientToScreen(hwnd, x, y); }
  HWND form_ = 0;
};

TEST_F(InputTest, NotificationsBecomeEvents) {
  HWND field = At(form_, kObjField, 5, 5, 80, 20, WS_BORDER, 101);
  HWND push = At(form_, kObjPush, 5, 30, 80, 20, 0, 102);
  HWND check = At(form_, kObjCheck, 5, 55, 80, 20, BS_CHECKBOX, 103);
  HWND radio1 = At(form_, kObjRadio, 5, 80, 80, 20, BS_RADIOBUTTON | WS_GROUP, 104);
  HWND radio2 = At(form_, kObjRadio, 5, 105, 80, 20, BS_RADIOBUTTON, 105);
  HWND list = At(form_, kObjListBox, 100, 5, 80, 60, LBS_NOTIFY, 106);
  HWND combo = At(form_, kObjComboBox, 100, 80, 80, 80, CBS_DROPDOWN, 107);
  SendMessage(radio1, BM_SETCHECK, 1, 0);
  const struct {
    HWND control;
    WORD code;
    int event;   // 0: none
  } cases[] = {
      {field, EN_CHANGE, FEV_ANYEDIT},     {field, 0x100 /* EN_SETFOCUS */, 0},
      {push, BN_CLICKED, FEV_CLICK},       {push, 1, 0},
      {check, BN_CLICKED, FEV_CLICK},      {radio1, BN_CLICKED, 0},   // already set
      {radio2, BN_CLICKED, FEV_CLICK},     {list, LBN_DBLCLK, FEV_DBLCLK},
      {combo, CBN_DROPDOWN, FEV_DROPDOWN}, {combo, CBN_EDITCHANGE, FEV_ANYEDIT},
      {combo, CBN_DBLCLK, FEV_DBLCLK},     {combo, 1001, 0},
  };
  for (const auto& c : cases) {
    g_events.clear();
    SendMessage(form_, WM_COMMAND, GetDlgCtrlID(c.control), MAKELPARAM(c.control, c.code));
    std::vector<Step> want;
    if (c.event) want.push_back({(WORD)c.event, c.control, 0, 0});
    EXPECT_EQ(g_events, want) << "control " << GetDlgCtrlID(c.control) << " code " << c.code;
  }
  // The radio group moved to the button clicked; the check box toggled.
  EXPECT_EQ(SendMessage(radio1, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(radio2, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  // The combo box's focus notifications are its focus events.
  FedSetHookT<FH_EVENT>([](HWND hwnd, WORD code, WORD, LONG) -> LONG {
    g_events.push_back({code, hwnd, 0, 0});
    return 0;
  });
  g_events.clear();
  SendMessage(form_, WM_COMMAND, 107, MAKELPARAM(combo, CBN_SETFOCUS));
  SendMessage(form_, WM_COMMAND, 107, MAKELPARAM(combo, CBN_KILLFOCUS));
  std::vector<Step> focus = {{FEV_SETFOCUS, combo, 0, 0}, {FEV_KILLFOCUS, combo, 0, 0}};
  EXPECT_EQ(g_events, focus);
}

TEST_F(InputTest, OptionButtonsActAsTheirKind) {
  HWND left = At(form_, kObjOption, 5, 5, 80, 20, BS_RADIOBUTTON | WS_GROUP, 101);
  HWND right = At(form_, kObjOption, 5, 30, 80, 20, BS_RADIOBUTTON, 102);
  HWND bold = At(form_, kObjOption, 5, 55, 80, 20, BS_CHECKBOX | WS_GROUP, 103);
  SendMessage(left, BM_SETCHECK, 1, 0);
  for (HWND b : {bold, bold, right}) SendMessage(form_, WM_COMMAND, GetDlgCtrlID(b), MAKELPARAM(b, BN_CLICKED));
  std::vector<Step> want = {{FEV_CLICK, bold, 0, 0}, {FEV_CLICK, bold, 0, 0}, {FEV_CLICK, right, 0, 0}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(SendMessage(bold, BM_GETCHECK, 0, 0), 0);   // toggled twice
  EXPECT_EQ(SendMessage(left, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(right, BM_GETCHECK, 0, 0), 1);
}

// Option buttons are owner-drawn imitations of their kind: the focus taken by the keyboard sets
// a radio-kind one (a press sets it on release, once); act-on-press (style bit 0x40) clicks at
// the press or Space; a double click is two presses.
TEST_F(InputTest, OptionButtonsSelectOnKeyboardFocusAndMayActOnThePress) {
  FedSetHookT<FH_VALIDATE>(ScriptedValidate);
  HWND field = At(form_, kObjField, 150, 5, 80, 20, WS_BORDER | WS_TABSTOP, 100);
  HWND radio = At(form_, kObjOption, 5, 5, 80, 20, BS_RADIOBUTTON | WS_GROUP, 101);
  HWND other = At(form_, kObjOption, 5, 30, 80, 20, BS_RADIOBUTTON, 102);
  HWND check = At(form_, kObjOption, 5, 55, 80, 20, BS_CHECKBOX | WS_GROUP, 103);
  auto click = [&](HWND b) {
    RECT rc = TstWindowRect(b);
    TstClick(rc.left + 5, rc.top + 5);
  };
  // A refused validation keeps the focus away and sets nothing.
  SetFocus(field);
  g_answers = {0};
  SetFocus(other);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 0);
  EXPECT_TRUE(g_events.empty());
  // Accepted: the focus sets the radio kind with one Click, the check kind stays as it was.
  SetFocus(other);
  TstPump();
  SetFocus(check);
  TstPump();
  std::vector<Step> want = {{FEV_CLICK, other, 0, 0}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(other, BM_GETSTATE, 0, 0) & BST_CHECKMASK, 1);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
  // A click sets it once, on the release; the released face is not drawn before it is set.
  static HWND drawn;
  static std::vector<std::pair<bool, int>> draws;   // (skipped, check) of each WM_DRAWITEM
  drawn = radio;
  draws.clear();
  FedSetHookT<FH_PREMESSAGE>([](LRESULT*, HWND, UINT msg, WPARAM, LPARAM lParam) -> BOOL {
    if (msg == WM_DRAWITEM && ((const DRAWITEMSTRUCT*)lParam)->hwndItem == drawn)
      draws.push_back({FedSelfDrawButton() == drawn, (int)SendMessage(drawn, BM_GETCHECK, 0, 0)});
    return FALSE;
  });
  g_events.clear();
  click(radio);
  FedSetHookT<FH_PREMESSAGE>(nullptr);
  want = {{FEV_CLICK, radio, 0, 0}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 0);
  EXPECT_FALSE(FedSelfDrawButton());
  ASSERT_FALSE(draws.empty());
  EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [](auto d) { return d.first && d.second == 0; }));
  EXPECT_EQ(draws.back(), std::make_pair(false, 1));
  // A double click on the check kind toggles twice.
  g_events.clear();
  RECT rc = TstWindowRect(check);
  TstDoubleClick(rc.left + 5, rc.top + 5);
  want = {{FEV_CLICK, check, 0, 0}, {FEV_CLICK, check, 0, 0}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(check, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
  EXPECT_EQ(SendMessage(radio, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);

  // Acting on the press: the Click comes with the press; a set radio kind gives none.
  for (HWND b : {other, check}) SendMessage(b, FBM_SETSTYLE, 0, 0x40);
  g_events.clear();
  RECT orc = TstWindowRect(other);
  TstMouseDown(orc.left + 5, orc.top + 5);
  TstPump();
  EXPECT_EQ(GetFocus(), other);
  want = {{FEV_CLICK, other, 0, 0}};
  EXPECT_EQ(g_events, want);
  TstMouseUp(orc.left + 5, orc.top + 5);
  click(other);
  EXPECT_EQ(g_events, want);
  // The check kind toggles at each press and at Space.
  g_events.clear();
  TstMouseDown(rc.left + 5, rc.top + 5);
  TstPump();
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  TstMouseUp(rc.left + 5, rc.top + 5);
  TstKeyDown(VK_SPACE, ' ');
  TstPump();
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
  TstKeyUp(VK_SPACE);
  TstPump();
  want = {{FEV_CLICK, check, 0, 0}, {FEV_CLICK, check, 0, 0}};
  EXPECT_EQ(g_events, want);
}

// A push button with a picture record is owner-drawn and still the dialog's push button; its
// double click is a second press.
TEST_F(InputTest, APictureButtonStaysAPushButton) {
  HWND plain = At(form_, kObjPush, 5, 5, 80, 24, 0, 101);
  HWND def = At(form_, kObjPush, 5, 35, 80, 24, BS_DEFPUSHBUTTON, 102);
  for (HWND b : {plain, def}) ASSERT_TRUE(SendMessage(b, FBM_SETSTYLE, 0, 0x100));
  EXPECT_EQ(GetWindowLong(plain, GWL_STYLE) & 0x0F, (LONG)BS_OWNERDRAW);
  EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SendMessage(def, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
  EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  RECT rc = TstWindowRect(plain);
  TstDoubleClick(rc.left + 5, rc.top + 5);
  std::vector<Step> want = {{FEV_CLICK, plain, 0, 0}, {FEV_CLICK, plain, 0, 0}};
  EXPECT_EQ(g_events, want);
}

TEST_F(InputTest, ADoubleClickOnAListItemIsOneClickThenDoubleClick) {
  HWND list = At(form_, kObjListBox, 10, 10, 120, 100, LBS_NOTIFY, 101);
  Fill(list, 5);
  POINT p = Screen(list, 20, 5);
  TstDoubleClick(p.x, p.y);
  std::vector<Step> want = {{FEV_CLICK, list, 0, 0}, {FEV_DBLCLK, list, 0, 0}};
  EXPECT_EQ(g_events, want);
  // Another click later on the same item is a new Click.
  TstRunClock(GetDoubleClickTime() + 50);
  g_events.clear();
  p = Screen(list, 20, 25);
  TstClick(p.x, p.y);
  want = {{FEV_CLICK, list, 0, 0}};
  EXPECT_EQ(g_events, want);
}

TEST_F(InputTest, TypingIsAnEditButTheEngineSettingATextIsNot) {
  HWND field = At(form_, kObjField, 10, 10, 120, 20, WS_BORDER | WS_TABSTOP, 101);
  SetWindowText(field, "set");
  TstPump();
  EXPECT_TRUE(g_events.empty());
  SetFocus(field);
  TstType("x");
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events[0].code, FEV_ANYEDIT);
}

TEST_F(InputTest, ADisabledFieldKeepsItsTextColourAndANonEditableComboSelectsByText) {
  HWND field = At(form_, kObjField, 10, 10, 120, 20, WS_BORDER, 101);
  SetWindowText(field, "WWWW");
  EnableWindow(field, FALSE);
  ShowWindow(form_, SW_HIDE);
  ShowWindow(form_, SW_SHOW);
  TstPump();
  RECT rc = TstClientRectOnScreen(field);
  int ink = 0, grey = 0;
  for (int y = rc.top; y < rc.bottom; y++)
    for (int x = rc.left; x < rc.right; x++) {
      COLORREF c = TstScreenPixel(x, y);
      ink += c == GetSysColor(COLOR_WINDOWTEXT);
      grey += c == GetSysColor(COLOR_GRAYTEXT);
    }
  EXPECT_GT(ink, 10);
  EXPECT_EQ(grey, 0);
  // A combo box the user may not edit takes a text as the first item that begins with it.
  HWND combo = At(form_, kObjComboBox, 150, 10, 100, 80, CBS_DROPDOWNLIST, 102);
  for (const char* s : {"Apples", "Pears", "Plums"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
  SetWindowText(combo, "P");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TstWindowText(combo), "Pears");
  char two[3] = "xx";
  EXPECT_EQ(SendMessage(combo, WM_GETTEXT, 3, (LPARAM)two), 2);
  EXPECT_STREQ(two, "Pe");
  char whole[6] = "";
  EXPECT_EQ(SendMessage(combo, WM_GETTEXT, 6, (LPARAM)whole), 5);
  EXPECT_STREQ(whole, "Pears");
  // Dropped, its face has a line along the left edge.
  RECT face = TstClientRectOnScreen(combo);
  int mid = (face.top + face.bottom) / 2;
  EXPECT_NE(TstScreenPixel(face.left, mid), GetSysColor(COLOR_WINDOWFRAME));
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  InvalidateRect(combo, nullptr, TRUE);
  TstPump();
  EXPECT_EQ(TstScreenPixel(face.left, mid), GetSysColor(COLOR_WINDOWFRAME));
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(InputTest, OnA3dFormOnlyControlsWithABorderGetTheFrame) {
  WobSetFormFlags(form_, WFF_3D, TRUE);
  HWND bordered = At(form_, kObjField, 20, 20, 100, 20, WS_BORDER, 101);
  HWND plain = At(form_, kObjField, 20, 60, 100, 20, 0, 102);
  HWND combo = At(form_, kObjComboBox, 20, 100, 100, 80, CBS_DROPDOWNLIST, 103);
  ShowWindow(form_, SW_HIDE);
  ShowWindow(form_, SW_SHOW);
  TstPump();
  RECT far = TstClientRectOnScreen(form_);
  COLORREF back = TstScreenPixel(far.right - 5, far.bottom - 5);
  for (HWND w : {bordered, plain, combo}) {
    RECT rc = TstWindowRect(w);
    COLORREF outside = TstScreenPixel(rc.left - 1, (rc.top + rc.bottom) / 2);
    if (w == plain) EXPECT_EQ(outside, back);
    else EXPECT_NE(outside, back) << GetDlgCtrlID(w);
  }
  // A position change that changes nothing keeps the frame; a move takes it along.
  RECT rc = TstWindowRect(bordered);
  POINT edge = {rc.left - 1, (rc.top + rc.bottom) / 2};
  SetWindowPos(bordered, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  TstPump();
  EXPECT_NE(TstScreenPixel(edge.x, edge.y), back);
  SetWindowPos(bordered, 0, 200, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  TstPump();
  EXPECT_EQ(TstScreenPixel(edge.x, edge.y), back);
  RECT moved = TstWindowRect(bordered);
  EXPECT_NE(TstScreenPixel(moved.left - 1, (moved.top + moved.bottom) / 2), back);
}

TEST_F(InputTest, AMinimizedFormShowsItsIconNotItsSurface) {
  ClrSetWindowColors(form_, kClrDefault, RGB(255, 0, 255), FALSE);
  At(form_, kObjField, 2, 2, 100, 20, WS_BORDER, 101);
  ShowWindow(form_, SW_MINIMIZE);
  TstPump();
  RECT rc = TstWindowRect(form_);
  int surface = 0;
  for (int y = rc.top; y < rc.bottom; y++)
    for (int x = rc.left; x < rc.right; x++) surface += TstScreenPixel(x, y) == RGB(255, 0, 255);
  EXPECT_EQ(surface, 0);
  EXPECT_TRUE(IsIconic(form_));
}

TEST_F(InputTest, ScrollEventsMoveTheThumbAndReportTheEnds) {
  HWND bar = At(form_, kObjHScroll, 10, 10, 150, 16, 0, 101);
  const struct {
    int code, thumb, pos, reported, at;   // reported -1: no event; at: the thumb after it
  } cases[] = {
      {SB_LINEUP, 0, 5, 0, 4},        {SB_LINEDOWN, 0, 5, 1, 6},      {SB_PAGEUP, 0, 5, 6, 0},
      {SB_PAGEDOWN, 0, 5, 7, 10},     {SB_THUMBPOSITION, 3, 5, 4, 3}, {SB_THUMBTRACK, 8, 5, 5, 5},
      {SB_TOP, 0, 5, 6, 0},           {SB_BOTTOM, 0, 5, 7, 10},       {SB_ENDSCROLL, 0, 5, -1, 5},
      {SB_LINEDOWN, 0, 9, 7, 10},     {SB_THUMBPOSITION, 0, 5, 6, 0}, {9, 0, 5, -1, 5},
  };
  for (const auto& c : cases) {
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, c.pos, FALSE);
    g_events.clear();
    SendMessage(form_, WM_HSCROLL, c.code, MAKELPARAM(c.thumb, bar));
    TstPump();
    std::vector<Step> want;
    if (c.reported >= 0) want.push_back({FEV_SCROLLBAR, bar, c.reported, c.code == SB_THUMBTRACK ? c.thumb : c.at});
    EXPECT_EQ(g_events, want) << "code " << c.code;
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.at) << "code " << c.code;
  }
  // The run time's range, line and page steps.
  FedSetHookT<FH_SCROLLRANGE>([](HWND, int* lo, int* hi, int* line, int* page) {
    *lo = 0;
    *hi = 10;
    *line = 2;
    *page = 3;
  });
  SetScrollPos(bar, SB_CTL, 5, FALSE);
  g_events.clear();
  SendMessage(form_, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, bar));
  SendMessage(form_, WM_HSCROLL, SB_PAGEUP, MAKELPARAM(0, bar));
  TstPump();
  std::vector<Step> want = {{FEV_SCROLLBAR, bar, SB_LINEDOWN, 7}, {FEV_SCROLLBAR, bar, SB_PAGEUP, 4}};
  EXPECT_EQ(g_events, want);
}

TEST_F(InputTest, AnInvalidFieldKeepsTheFocusUntilItIsValid) {
  FedSetHookT<FH_VALIDATE>(ScriptedValidate);
  HWND a = At(form_, kObjField, 10, 10, 100, 20, WS_BORDER | WS_TABSTOP, 101);
  HWND b = At(form_, kObjField, 10, 40, 100, 20, WS_BORDER | WS_TABSTOP, 102);
  HWND push = At(form_, kObjPush, 10, 70, 100, 24, WS_TABSTOP, 103);
  SetFocus(a);
  EXPECT_EQ(FedGetValidateField(nullptr), a);
  EXPECT_TRUE(g_validations.empty());
  // Tab refused: the focus stays in A.
  g_answers = {0};
  TstKey(VK_TAB);
  EXPECT_EQ(GetFocus(), a);
  ASSERT_EQ(g_validations.size(), 1u);
  EXPECT_EQ(g_validations[0], std::make_pair(a, b));
  // A click on the button is swallowed: no Click, the focus stays.
  g_answers = {0};
  g_events.clear();
  RECT rc = TstWindowRect(push);
  TstClick(rc.left + 5, rc.top + 5);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(g_validations.size(), 2u);
  // Focus on A again with the same long: not validated again.
  SetFocus(a);
  EXPECT_EQ(g_validations.size(), 2u);
  // Accepted: Tab moves on and B is pending.
  TstKey(VK_TAB);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(FedGetValidateField(nullptr), b);
  ASSERT_EQ(g_validations.size(), 3u);
  // A message box of the validation takes the focus: the field is not validated again.
  g_focusInHook = a;
  g_answers = {1};
  TstClick(rc.left + 5, rc.top + 5);
  EXPECT_EQ(g_validations.size(), 4u);
  EXPECT_FALSE(FedValidateStackUsed());
}

TEST_F(InputTest, AFullValidationStackCountsTheFieldValidAndKeepsTheOuterOnes) {
  // Each field's validation makes the next field pending and validates it, twelve deep.
  static std::vector<HWND> fields;
  fields.clear();
  for (int i = 0; i < 12; i++) fields.push_back(At(form_, kObjField, 5, 5 + 22 * i, 60, 20, 0, 101 + i));
  FedSetHookT<FH_VALIDATE>([](HWND field, HWND, WORD, WORD) -> int {
    g_validations.push_back({field, 0});
    size_t i = 0;
    while (fields[i] != field) i++;
    EXPECT_EQ(FedValidateStackTop(), field);
    if (i + 1 < fields.size()) {
      EXPECT_TRUE(FedValidateOnFocus(fields[i + 1], 0));
      EXPECT_TRUE(FedValidatePending(fields[i + 1], FALSE));
    }
    return 1;
  });
  EXPECT_TRUE(FedValidateOnFocus(fields[0], 0));
  EXPECT_TRUE(FedValidatePending(form_, FALSE));
  // Ten validations ran; the eleventh found the stack full and counted as valid.
  ASSERT_EQ(g_validations.size(), 10u);
  EXPECT_EQ(g_validations.back().first, fields[9]);
  EXPECT_FALSE(FedValidateStackUsed());
  EXPECT_EQ(FedGetValidateField(nullptr), fields[0]);
  // A destroyed pending field is forgotten.
  DestroyWindow(fields[0]);
  EXPECT_EQ(FedGetValidateField(nullptr), (HWND)0);
}

TEST_F(InputTest, AnInputMaskFitsKeysPastesAndTexts) {
  HWND field = At(form_, kObjField, 10, 10, 150, 20, WS_BORDER | WS_TABSTOP, 101);
  SetFocus(field);
  TstType("a1");
  EXPECT_EQ(TstWindowText(field), "a1");   // no mask: every key unchanged
  SetWindowText(field, "");
  FedSetHookT<FH_INPUTMASK>([](HWND, char* mask, BYTE* flag) -> BOOL {
    strcpy(mask, "(999) 999-9999");
    *flag = 0;
    return TRUE;
  });
  g_events.clear();
  TstType("555x1234567");
  EXPECT_EQ(TstWindowText(field), "(555) 123-4567");
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events[0].code, FEV_ANYEDIT);
  TstKey(VK_BACK, '\b');
  EXPECT_EQ(TstWindowText(field), "(555) 123-456");
  SetWindowText(field, "0123456789");
  EXPECT_EQ(TstWindowText(field), "(012) 345-6789");
  SetWindowText(field, "(999) 888-7777");
  EXPECT_EQ(TstWindowText(field), "(999) 888-7777");
}

class DragTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    FedSetHookT<FH_DRAGDROP>(RecordDrag);
    a_ = At(form_, kObjListBox, 10, 10, 100, 120, LBS_NOTIFY, 101);
    b_ = At(form_, kObjListBox, 150, 10, 100, 120, LBS_NOTIFY, 102);
    Fill(a_, 5);
    Fill(b_, 5);
  }
  // The steps with repeated moves in one window folded into one.
  std::vector<Step> Folded() {
    std::vector<Step> f;
    for (const Step& s : g_drags)
      if (f.empty() || !(s == f.back()) || s.code != FDS_MOVE) f.push_back(s);
    return f;
  }
  HWND a_ = 0, b_ = 0;
};

TEST_F(DragTest, AQuickClickReachesTheListAsAnOrdinaryClick) {
  POINT p = Screen(a_, 20, 35);   // the third item
  TstClick(p.x, p.y);
  EXPECT_TRUE(g_drags.empty());
  EXPECT_EQ(SendMessage(a_, LB_GETCURSEL, 0, 0), 2);
  std::vector<Step> want = {{FEV_CLICK, a_, 0, 0}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(GetCapture(), (HWND)0);
}

TEST_F(DragTest, AHeldPressDragsFromAToBAndBack) {
  POINT p = Screen(a_, 20, 35);
  TstMouseDown(p.x, p.y);
  TstPump();
  EXPECT_EQ(SendMessage(a_, LB_GETCURSEL, 0, 0), -1);   // the press is held back
  TstRunClock(GetDoubleClickTime() + 20);
  EXPECT_EQ(SendMessage(a_, LB_GETCURSEL, 0, 0), 2);    // the item under it, selected
  HWND src;
  LONG value;
  ASSERT_TRUE(FedDragGetSource(&src, &value));
  EXPECT_EQ(src, a_);
  EXPECT_EQ(value, MAKELONG(20, 35));
  EXPECT_TRUE(FedIsDragSource(a_));
  // The source shows the drop cursor, or the no-drop one while the target refuses.
  SendMessage(a_, WM_SETCURSOR, a_, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), FedCursor(11039));
  EXPECT_TRUE(FedDragSetDropAllowed(FALSE));
  EXPECT_EQ(GetCursor(), FedCursor(11040));
  EXPECT_FALSE(FedDragCanDrop());
  FedDragSetDropAllowed(TRUE);
  POINT q = Screen(b_, 30, 30);
  for (POINT m : {POINT{p.x + 5, p.y}, q, POINT{q.x + 5, q.y}, p, POINT{p.x, p.y + 5}}) {
    TstMouseMove(m.x, m.y);
    TstPump();
  }
  TstMouseUp(p.x, p.y + 5);
  TstPump();
  std::vector<Step> want = {
      {FDS_START, a_, 0, 0},          {FDS_MOVE, a_, (LONG)a_, 0},  {FDS_EXIT, a_, (LONG)a_, 0},
      {FDS_ENTER, a_, (LONG)b_, 0},   {FDS_MOVE, a_, (LONG)b_, 0},  {FDS_EXIT, a_, (LONG)b_, 0},
      {FDS_ENTER, a_, (LONG)a_, 0},   {FDS_MOVE, a_, (LONG)a_, 0},  {FDS_DROP, a_, (LONG)a_, 0},
      {FDS_END, a_, 0, 0},
  };
  EXPECT_EQ(Folded(), want);
  EXPECT_FALSE(FedDragActive());
  EXPECT_EQ(GetCapture(), (HWND)0);
  // Afterwards the list has its own run-mode cursor again, the form the arrow.
  SendMessage(a_, WM_SETCURSOR, a_, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), (HCURSOR)FedTypeInfo(kObjListBox)->runCursor);
  SendMessage(form_, WM_SETCURSOR, form_, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), FedCursor(11009));
}

TEST_F(DragTest, TheSourceShowsItsOrdinaryCursorWhileTheDropIsReported) {
  static HCURSOR atDrop, atEnd;
  atDrop = atEnd = 0;
  FedSetHookT<FH_DRAGDROP>([](WORD code, HWND source, WORD, WORD, HWND, DWORD) -> LONG {
    if (code == FDS_CANAUTOSTART) return 1;
    if (code == FDS_DROP || code == FDS_END) {
      FedSetObjectCursor(source);
      (code == FDS_DROP ? atDrop : atEnd) = GetCursor();
    }
    return 1;
  });
  POINT p = Screen(a_, 20, 5);
  TstMouseDown(p.x, p.y);
  TstRunClock(GetDoubleClickTime() + 20);
  ASSERT_TRUE(FedDragActive());
  FedSetObjectCursor(a_);
  EXPECT_EQ(GetCursor(), FedCursor(11039));
  TstMouseUp(p.x, p.y);
  TstPump();
  HCURSOR own = (HCURSOR)FedTypeInfo(kObjListBox)->runCursor;
  EXPECT_EQ(atDrop, own);
  EXPECT_EQ(atEnd, own);
}

TEST_F(DragTest, AHeldPressOnAComboBoxListDragsTheComboBoxWithTheItemSelected) {
  FedSetHookT<FH_DRAGDROP>([](WORD code, HWND source, WORD, WORD, HWND target, DWORD) -> LONG {
    if (code == FDS_CANAUTOSTART) return WobGetObjType(source) == kObjComboBox;
    g_drags.push_back({code, source, (LONG)target, 0});
    return 1;
  });
  DestroyWindow(b_);
  HWND combo = At(form_, kObjComboBox, 150, 10, 120, 100, CBS_SIMPLE, 103);
  for (const char* s : {"Apples", "Pears", "Plums"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
  HWND list = WobGetComboList(combo);
  ASSERT_TRUE(list && IsWindowVisible(list));
  RECT item;
  SendMessage(list, LB_GETITEMRECT, 1, (LPARAM)&item);
  POINT p = Screen(list, item.left + 5, (item.top + item.bottom) / 2);
  TstMouseDown(p.x, p.y);
  TstRunClock(GetDoubleClickTime() + 20);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  HWND src = 0;
  ASSERT_TRUE(FedDragGetSource(&src, nullptr));
  EXPECT_EQ(src, combo);
  TstMouseUp(p.x, p.y);
  TstPump();
  EXPECT_EQ(g_drags.back().code, FDS_END);
}

TEST_F(DragTest, MovingAtOnceGivesTheListItsPressAndTheRightButtonDrops) {
  POINT p = Screen(a_, 20, 5);
  TstMouseDown(p.x, p.y);
  TstMouseMove(p.x, p.y + 40);   // beyond two borders before the timer
  TstMouseUp(p.x, p.y + 40);
  TstPump();
  TstRunClock(GetDoubleClickTime() + 20);
  EXPECT_TRUE(g_drags.empty());
  EXPECT_GE(SendMessage(a_, LB_GETCURSEL, 0, 0), 0);   // the list had its own press
  // A drag ended by the right button drops too.
  TstMouseDown(p.x, p.y);
  TstRunClock(GetDoubleClickTime() + 20);
  ASSERT_TRUE(FedDragActive());
  TstMouseDown(p.x, p.y, 1);
  TstMouseUp(p.x, p.y, 1);
  TstPump();
  ASSERT_GE(g_drags.size(), 3u);
  EXPECT_EQ(g_drags[g_drags.size() - 2].code, FDS_DROP);
  EXPECT_EQ(g_drags.back().code, FDS_END);
  TstMouseUp(p.x, p.y);
  TstPump();
}

TEST_F(InputTest, ToolBarButtonsActWithoutTakingTheFocus) {
  params_ = {kObjToolBar, WCP_RUNMODE, nullptr};
  HWND bar = CreateWindow("Fdx:FormToolBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, form_, (HMENU)kIdToolBar,
                          KrnProgramInstance(), &params_);
  ASSERT_TRUE(bar);
  HWND field = At(form_, kObjField, 10, 50, 100, 20, WS_BORDER | WS_TABSTOP, 101);
  HWND tool = At(bar, kObjPush, 5, 3, 60, 24, 0, 201);
  SetFocus(field);
  RECT rc = TstWindowRect(tool);
  TstClick(rc.left + 5, rc.top + 5);
  EXPECT_EQ(GetFocus(), field);
  std::vector<Step> want = {{FEV_CLICK, tool, 0, 0}};
  EXPECT_EQ(g_events, want);
  // It never becomes the default button.
  SendMessage(tool, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(GetWindowLong(tool, GWL_STYLE) & 0x0F, (LONG)BS_PUSHBUTTON);
  // Docked at the top, its separator runs along its bottom edge in the window-frame colour;
  // its client area keeps clear of it.
  ShowWindow(form_, SW_HIDE);   // shown again: the frames of its new children are drawn
  ShowWindow(form_, SW_SHOW);
  TstPump();
  RECT wr = TstWindowRect(bar);
  EXPECT_EQ(TstScreenPixel(wr.left + 100, wr.bottom - 1), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_NE(TstScreenPixel(wr.left + 100, wr.bottom - 3), GetSysColor(COLOR_WINDOWFRAME));
  RECT cr = TstClientRectOnScreen(bar);
  EXPECT_EQ(cr.bottom, wr.bottom - GetSystemMetrics(SM_CYBORDER));
}

TEST_F(InputTest, TabWalksTheSingleLineFieldsAndStaysInAMultilineOne) {
  HWND a = At(form_, kObjField, 10, 10, 100, 20, WS_BORDER | WS_TABSTOP, 101);
  HWND b = At(form_, kObjField, 10, 40, 100, 20, WS_BORDER | WS_TABSTOP, 102);
  HWND m = At(form_, kObjMultiline, 10, 70, 100, 60, WS_BORDER | WS_TABSTOP | ES_MULTILINE, 103);
  SetFocus(a);
  TstKey(VK_TAB, '\t');
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(TstWindowText(a), "");
  TstKey(VK_TAB, '\t');
  EXPECT_EQ(GetFocus(), m);
  TstKeyDown(VK_SHIFT);
  TstKey(VK_TAB, '\t');
  TstKeyUp(VK_SHIFT);
  TstPump();
  EXPECT_EQ(GetFocus(), m);
}

TEST_F(InputTest, AModalFrameKeepsMoveAndCloseAndObjectsAnswerQueries) {
  HWND modal = Top(kObjForm, TRUE, nullptr, (DWORD)WS_OVERLAPPEDWINDOW | (DWORD)DS_MODALFRAME);
  HMENU sys = GetSystemMenu(modal, FALSE);
  ASSERT_TRUE(sys);
  ASSERT_EQ(GetMenuItemCount(sys), 2);
  EXPECT_EQ(GetMenuItemID(sys, 0), (UINT)SC_MOVE);
  EXPECT_EQ(GetMenuItemID(sys, 1), (UINT)SC_CLOSE);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(form_, FALSE)), 9);
  // Slot 21: the editable flag, the text limit (defaults by kind) and the justification.
  HWND field = At(form_, kObjField, 5, 5, 60, 20, 0, 101);
  HWND multi = At(form_, kObjMultiline, 5, 30, 60, 40, ES_MULTILINE, 102);
  WobSetExtWord(field, WXW_DATALENGTH, 0xFFFF);
  WobSetExtWord(multi, WXW_DATALENGTH, 0xFFFF);
  EXPECT_EQ(FedQueryObject(field, FQ_TEXTLIMIT), 100);
  EXPECT_EQ(FedQueryObject(multi, FQ_TEXTLIMIT), 1000);
  WobSetExtWord(field, WXW_DATALENGTH, 12);
  EXPECT_EQ(FedQueryObject(field, FQ_TEXTLIMIT), 12);
  EXPECT_EQ(FedQueryObject(field, FQ_EDITABLE), 0);
  WobSetExtWord(field, WXW_EDITABLE, 1);
  EXPECT_EQ(FedQueryObject(field, FQ_EDITABLE), 1);
  EXPECT_EQ(FedQueryObject(field, FQ_JUSTIFY), 0);   // no item: left
}

TEST_F(InputTest, EditCommandsAskTheFocusedField) {
  HWND field = At(form_, kObjField, 10, 10, 100, 20, WS_BORDER, 101);
  HWND push = At(form_, kObjPush, 10, 40, 100, 24, 0, 102);
  SetWindowText(field, "abc");
  SetFocus(field);
  SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, 0));
  EXPECT_FALSE(FedCanEditCommand(kEditCopy));
  SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, 2));
  EXPECT_TRUE(FedCanEditCommand(kEditCopy));
  EXPECT_FALSE(FedCanEditCommand(kEditCut));   // not editable: the object says so
  WobSetExtWord(field, WXW_EDITABLE, 1);
  EXPECT_TRUE(FedCanEditCommand(kEditCut));
  SetFocus(push);
  EXPECT_FALSE(FedCanEditCommand(kEditCopy));
}

}  // namespace
