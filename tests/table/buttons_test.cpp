// Button columns of the form view: a check box and a radio group made on the first paint, the
// cell text they show and the value a click stores, the button data messages, and the two
// dialogs that define them (their duplicate and missing-value rules).
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/win/dialogs/dialogs.h"

namespace {

const char kCheck[] = "Paid\0Y\0N\0";                          // label, on, off, final zero
const char kRadio[] = "Status\0Open\0O\0Held\0H\0Closed\0C"; // group, then label and value

struct ButtonTest : TableTest {
  HGLOBAL data = 0;
  void TearDown() override {
    if (data) GlobalFree(data);
    TableTest::TearDown();
  }
  TblColumn& Column(int i) { return TblColumns(Inst())[i]; }
  // Message 1131 with the bytes in a global block (the record holds a far pointer).
  BOOL MakeButtons(int column, const char* bytes, WORD size, DWORD flags, WORD word) {
    if (data) GlobalFree(data);
    data = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(data), bytes, size);
    FARPTR fp = NativeToFar(GlobalLock(data));
    WORD rec[6] = {size, LOWORD(fp), HIWORD(fp), LOWORD(flags), HIWORD(flags), word};
    return (BOOL)Send(TBL_MakeButtonColumn, column, (LPARAM)rec);
  }
  // A form view of Id, Paid (check box) and Status (radio, default the second button).
  void MakeForm() {
    ASSERT_TRUE(MakeTable({{"Id", 60, COL_Visible | COL_Editable},
                           {"Paid", 60, COL_Visible | COL_Editable},
                           {"Status", 60, COL_Visible | COL_Editable}}));
    Send(TBL_SetRowRange, 0, MAKELONG(0, 4));
    for (int i = 0; i < 3; i++) Send(TBL_SetMaxLength, i, 4);
    ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
    notes.clear();
    ASSERT_TRUE(MakeButtons(1, kCheck, sizeof kCheck, COL_CheckBox, 0));
    EXPECT_EQ(notes.back(), TBN_ButtonColumn);
    ASSERT_TRUE(MakeButtons(2, kRadio, sizeof kRadio, COL_RadioButtons, 2));
    UpdateWindow(table);
    TstPump();
  }
  HWND CheckBox() { return Column(1).hwndButton; }
  std::vector<WORD> Edits() {  // the notifications of edits (focus changes left out)
    std::vector<WORD> out;
    for (WORD n : notes)
      if (n == TBN_Changed || n == TBN_RowEdited) out.push_back(n);
    return out;
  }
  HWND Radio(int k) { return GetDlgItem(Column(2).hwndButton, k); }
  void Repaint() {
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
    TstPump();
  }
  void ClickOn(HWND w) {
    RECT r = TstWindowRect(w);
    TstClick(r.left + 6, (r.top + r.bottom) / 2);
    TstPump();
  }
};

TEST_F(ButtonTest, ControlsAreMadeOnTheFirstPaintAndShowTheCell) {
  MakeForm();
  ASSERT_TRUE(CheckBox());
  ASSERT_TRUE(Radio(1) && Radio(2) && Radio(3));
  EXPECT_FALSE(Radio(4));
  EXPECT_EQ(TstWindowText(Column(2).hwndButton), "Status");
  EXPECT_EQ(TstWindowText(Radio(3)), "Closed");
  int R = Metric(1);
  EXPECT_EQ(Column(1).wFieldHeight, R);
  EXPECT_EQ(Column(2).wFieldHeight, 3 * R);
  // Radio buttons side by side from x 5 at y R, 45 pixels after each other.
  RECT r1 = TstWindowRect(Radio(1)), r2 = TstWindowRect(Radio(2)), g = TstWindowRect(Column(2).hwndButton);
  EXPECT_EQ(r1.left - g.left, 5);
  EXPECT_EQ(r1.top - g.top, R);
  EXPECT_EQ(r2.left, r1.right + 45);
  EXPECT_EQ(g.bottom - g.top, 3 * R);
  // "r0c1" is neither value: the box is off; "r0c2" matches no button: the default, the second.
  EXPECT_EQ(SendMessage(CheckBox(), BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(Radio(1), BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(Radio(2), BM_GETCHECK, 0, 0), 1);
  // Cells holding values.
  Send(TBL_SetContextRow, 0, 0);
  SendMessage(Column(1).hwnd, TBL_SetCellText, 0, (LPARAM)"Y");
  SendMessage(Column(2).hwnd, TBL_SetCellText, 0, (LPARAM)"C");
  Repaint();
  EXPECT_EQ(SendMessage(CheckBox(), BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(Radio(2), BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(Radio(3), BM_GETCHECK, 0, 0), 1);
  // Grayed columns disable their controls.
  SendMessage(Column(1).hwnd, TBL_SetColumnFlags, 1, COL_Grayed);
  Repaint();
  EXPECT_FALSE(IsWindowEnabled(CheckBox()));
  // The controls leave with the form view.
  HWND box = CheckBox();
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(Column(1).hwndButton);
}

TEST_F(ButtonTest, ClicksStoreTheValuesAndMarkTheRow) {
  MakeForm();
  notes.clear();
  ClickOn(CheckBox());
  EXPECT_EQ(SendMessage(CheckBox(), BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(Cell(0, 1), "Y");
  EXPECT_TRUE(Send(TBL_RowHasFlags, ROW_Edited, 0));
  Send(TBL_SetContextRow, 0, 0);
  EXPECT_TRUE(SendMessage(Column(1).hwnd, EM_GETMODIFY, 0, 0)) << "the cell is marked";
  EXPECT_EQ(Edits(), (std::vector<WORD>{TBN_Changed, TBN_RowEdited}));
  ClickOn(CheckBox());
  EXPECT_EQ(Cell(0, 1), "N");
  // The third radio button: the others go off, the cell takes its value.
  notes.clear();
  ClickOn(Radio(3));
  EXPECT_EQ(Cell(0, 2), "C");
  EXPECT_EQ(SendMessage(Radio(3), BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(Radio(2), BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(Edits(), std::vector<WORD>{TBN_Changed}) << "the row was already edited";
  // A protected column refuses the click.
  SendMessage(Column(1).hwnd, TBL_SetColumnFlags, 1, COL_Protected);
  ClickOn(CheckBox());
  EXPECT_EQ(Cell(0, 1), "N");
}

TEST_F(ButtonTest, ButtonDataMessagesAndRedefinition) {
  MakeForm();
  EXPECT_EQ(Send(TBL_GetButtonDataSize, 2), (LRESULT)sizeof kRadio);
  EXPECT_EQ(Send(TBL_GetButtonWord, 2), 2);
  EXPECT_EQ(Send(TBL_GetButtonWord, 1), 0);
  char buf[64] = {};
  ASSERT_TRUE(Send(TBL_GetButtonData, 1, (LPARAM)buf));
  EXPECT_EQ(memcmp(buf, kCheck, sizeof kCheck), 0);
  EXPECT_EQ(Send(TBL_GetButtonDataSize, 0), 0) << "not a button column";
  // The check-box column becomes a radio column: its control is made anew.
  ASSERT_TRUE(MakeButtons(1, kRadio, sizeof kRadio, COL_RadioButtons, 1));
  EXPECT_FALSE(Column(1).dwFlags & COL_CheckBox);
  TstPump();
  ASSERT_TRUE(Column(1).hwndButton);
  EXPECT_EQ(TstWindowText(Column(1).hwndButton), "Status");
  EXPECT_EQ(SendMessage(GetDlgItem(Column(1).hwndButton, 1), BM_GETCHECK, 0, 0), 1);
  // Only form views take button columns; a new row gets each radio column's default.
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  EXPECT_FALSE(MakeButtons(0, kCheck, sizeof kCheck, COL_CheckBox, 0));
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  int row = (short)Send(TBL_InsertRow, 0, MAKELONG(TBL_MaxRow, 0));
  ASSERT_NE(row, TBL_Error);
  EXPECT_EQ(Cell(row, 2), "H");
  EXPECT_EQ(Cell(row, 1), "O");
}

TEST_F(ButtonTest, TheFocusOnAButtonCellGoesToItsControl) {
  MakeForm();
  SetFocus(table);
  WORD rec[4] = {0, (WORD)Column(1).hwnd, 0, 0};
  ASSERT_TRUE(Send(TBL_SetFocusCell, 0, (LPARAM)rec));
  EXPECT_EQ(GetFocus(), CheckBox());
  EXPECT_FALSE(Inst()->hwndEditor) << "no editor over a button cell";
  // A radio cell: the button that is on (the default here) at the next display.
  rec[1] = (WORD)Column(2).hwnd;
  ASSERT_TRUE(Send(TBL_SetFocusCell, 0, (LPARAM)rec));
  UpdateWindow(table);
  TstPump();
  EXPECT_EQ(GetFocus(), Radio(2));
  EXPECT_EQ(Cell(0, 2), "r0c2") << "focusing is no click";
}

TEST_F(ButtonTest, AHeldPressMovesAControlWithItsFrame) {
  ASSERT_TRUE(MakeTable({{"Id", 60, COL_Visible}, {"Paid", 60, COL_Visible | COL_Editable}}, 10,
                        10, 400, 300, TBL_Style1_Active, TBL_Style2_MovableFields));
  Send(TBL_SetRowRange, 0, MAKELONG(0, 4));
  Send(TBL_SetMaxLength, 0, 4);
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewForm));
  ASSERT_TRUE(MakeButtons(1, kCheck, sizeof kCheck, COL_CheckBox, 0));
  TstPump();
  ASSERT_TRUE(CheckBox());
  HWND frame = GetParent(CheckBox());
  RECT before = TstWindowRect(frame);
  POINT at{before.left + 30, (before.top + before.bottom) / 2};  // on the box's text
  TstMouseDown(at.x, at.y);
  TstPump();
  TstRunClock(GetDoubleClickTime() + 50);
  ASSERT_EQ(GetCapture(), table) << "held for the double-click time: the move begins";
  TstMouseMove(at.x + 60, at.y + 60);
  TstMouseMove(at.x + 101, at.y + 83);
  TstMouseUp(at.x + 101, at.y + 83);
  TstPump();
  EXPECT_NE(GetCapture(), table);
  const TblColumn& c = Column(1);
  EXPECT_EQ(c.xField % 8, 0);
  EXPECT_EQ(c.yField % 8, 0);
  POINT place = TstClientToScreen(table, c.xField, c.yField);
  RECT after = TstWindowRect(frame);
  EXPECT_EQ(after.left, place.x) << "the frame follows its field";
  EXPECT_EQ(after.top, place.y);
  EXPECT_GT(after.left, before.left + 60);
  EXPECT_EQ(SendMessage(CheckBox(), BM_GETCHECK, 0, 0), 0) << "a move is no click";
  EXPECT_EQ(Cell(0, 1), "r0c1");
}

// --- the dialogs ------------------------------------------------------------------------------

struct Step {
  int id;            // control to set, or button to press (0 ends the list)
  const char* text;  // text for an edit, nullptr for a press
};
struct DialogRun {
  std::vector<Step> steps;
  std::vector<std::string> boxes;  // message boxes shown
  int yesNo = IDYES;
  bool ran = false;
};
DialogRun* g_run;

BOOL RunSteps(void*) {
  HWND dlg = GetActiveWindow();
  if (g_run->ran || !dlg || !GetDlgItem(dlg, 10009)) return FALSE;
  g_run->ran = true;
  for (const Step& s : g_run->steps) {
    HWND c = GetDlgItem(dlg, s.id);
    if (s.text) {
      SetDlgItemText(dlg, s.id, s.text);
    } else if (s.id == 10013) {  // a list selection: the text of the item to select
      continue;
    } else {
      if (c && (GetWindowLong(c, GWL_STYLE) & 0x0F) == BS_AUTOCHECKBOX)
        CheckDlgButton(dlg, s.id, !IsDlgButtonChecked(dlg, s.id));
      SendMessage(dlg, WM_COMMAND, s.id, MAKELONG(c, BN_CLICKED));
    }
    if (!IsWindow(dlg)) return TRUE;
  }
  if (IsWindow(dlg)) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

int Answer(HWND, LPCSTR text, LPCSTR caption, UINT style, void*) {
  g_run->boxes.push_back(std::string(caption) + ": " + text);
  return (style & MB_TYPEMASK) == MB_YESNO ? g_run->yesNo : IDOK;
}

struct DialogTest : ButtonTest {
  DialogRun run;
  LRESULT Define(UINT msg, int column) {
    g_run = &run;
    TstSetModalScript(RunSteps, nullptr);
    TstSetMessageBoxScript(Answer, nullptr);
    LRESULT r = Send(msg, column);
    TstSetModalScript(nullptr, nullptr);
    TstSetMessageBoxScript(nullptr, nullptr);
    return r;
  }
  std::string Data(int column) {
    std::string s(Send(TBL_GetButtonDataSize, column), '\0');
    Send(TBL_GetButtonData, column, (LPARAM)s.data());
    return s;
  }
};

const char kDuplicate[] =
    "Lumora: Duplicate radio buttons are not allowed. The radio button name and database value "
    "must be unique.";

TEST_F(DialogTest, RadioGroupDuplicatesWithAndWithoutIgnoreCase) {
  struct Case {
    const char* label;
    const char* value;
    bool ignoreCase;
    bool refused;
  } cases[] = {
      {"Open", "x", false, true},   // the same label
      {"open", "x", false, false},  // another case is another label
      {"open", "x", true, true},
      {"Other", "O", false, true},  // a value already used
      {"Other", "o", false, false},
      {"Other", "o", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + "/" + c.value + (c.ignoreCase ? " ic" : ""));
    MakeForm();
    run = DialogRun{};
    run.steps = {{10004, "Status"}, {10008, "Open"}, {10006, "O"}, {10010, nullptr},
                 {10009, nullptr}};
    if (c.ignoreCase) run.steps.push_back({10014, nullptr});
    run.steps.insert(run.steps.end(),
                     {{10008, c.label}, {10006, c.value}, {10010, nullptr}, {1, nullptr}});
    // A refused button stays unsaved, and OK refuses it again: the dialog is cancelled.
    EXPECT_EQ(Define(TBL_DefineRadioColumn, 0), c.refused ? 0 : 1);
    EXPECT_EQ(!run.boxes.empty() && run.boxes[0] == kDuplicate, c.refused);
    if (c.refused) {
      EXPECT_FALSE(Column(0).dwFlags & COL_RadioButtons);
    } else {
      std::string z(1, '\0');
      EXPECT_EQ(Data(0), "Status" + z + "Open" + z + "O" + z + c.label + z + c.value + z);
      EXPECT_TRUE(Column(0).dwFlags & COL_RadioButtons);
      EXPECT_EQ((Column(0).dwFlags & COL_IgnoreCase) != 0, c.ignoreCase);
    }
    DestroyWindow(table);
    table = 0;
  }
}

TEST_F(DialogTest, RadioGroupDefaultsAndItsRefusals) {
  MakeForm();
  // OK without a button refuses; Cancel answers 0 and changes nothing.
  run.steps = {{1, nullptr}};
  EXPECT_EQ(Define(TBL_DefineRadioColumn, 0), 0);
  EXPECT_EQ(run.boxes, std::vector<std::string>{"Lumora: You must specify at least one push button."});
  EXPECT_FALSE(Column(0).dwFlags & COL_RadioButtons);
  // Three buttons, the second made default; deleting it makes the first the default.
  run = DialogRun{};
  run.steps = {{10008, "A"}, {10006, "1"}, {10010, nullptr}, {10009, nullptr},
               {10008, "B"}, {10006, "2"}, {10012, nullptr}, {10010, nullptr},
               {10009, nullptr}, {10008, "C"}, {10006, "3"}, {10010, nullptr},
               {1, nullptr}};
  notes.clear();
  EXPECT_EQ(Define(TBL_DefineRadioColumn, 0), 1);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(Send(TBL_GetButtonWord, 0), 2);
  EXPECT_EQ(notes.back(), TBN_ButtonColumn);
  // The dialog opens on the column's buttons: select B (the list's second), delete it, OK.
  run = DialogRun{};
  run.steps = {{10013, nullptr}, {1, nullptr}};
  g_run = &run;
  TstSetModalScript(
      [](void*) -> BOOL {
        HWND dlg = GetActiveWindow();
        if (g_run->ran || !dlg || !GetDlgItem(dlg, 10013)) return FALSE;
        g_run->ran = true;
        EXPECT_EQ(SendDlgItemMessage(dlg, 10013, LB_GETCOUNT, 0, 0), 3);
        SendDlgItemMessage(dlg, 10013, LB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, 10013, MAKELONG(GetDlgItem(dlg, 10013), LBN_SELCHANGE));
        EXPECT_TRUE(IsDlgButtonChecked(dlg, 10012)) << "B is the default";
        // A changed value, then another button: asked to save, Yes keeps it for B.
        auto select = [dlg](int k) {
          SendDlgItemMessage(dlg, 10013, LB_SETCURSEL, k, 0);
          SendMessage(dlg, WM_COMMAND, 10013, MAKELONG(GetDlgItem(dlg, 10013), LBN_SELCHANGE));
        };
        SetDlgItemText(dlg, 10006, "22");
        select(2);
        char value[16] = "";
        GetDlgItemText(dlg, 10006, value, sizeof value);
        EXPECT_STREQ(value, "3") << "C is shown";
        select(1);
        GetDlgItemText(dlg, 10006, value, sizeof value);
        EXPECT_STREQ(value, "22") << "B was saved";
        SendMessage(dlg, WM_COMMAND, 10011, MAKELONG(GetDlgItem(dlg, 10011), BN_CLICKED));
        SendMessage(dlg, WM_COMMAND, IDOK, MAKELONG(GetDlgItem(dlg, IDOK), BN_CLICKED));
        return TRUE;
      },
      nullptr);
  TstSetMessageBoxScript(Answer, nullptr);
  EXPECT_EQ(Send(TBL_DefineRadioColumn, 0), 1);
  TstSetModalScript(nullptr, nullptr);
  TstSetMessageBoxScript(nullptr, nullptr);
  EXPECT_EQ(run.boxes, std::vector<std::string>{
                           "Lumora: Would you like to save your changes made to the current button?"});
  EXPECT_EQ(Send(TBL_GetButtonWord, 0), 1) << "the first is the default once B is deleted";
  EXPECT_EQ(Data(0), std::string("\0A\0" "1\0C\0" "3\0", 9));
}

TEST_F(DialogTest, CheckBoxNeedsBothValues) {
  MakeForm();
  run.steps = {{10005, "Done"}, {10007, "T"}, {1, nullptr}, {10009, "F"}, {10010, nullptr},
               {1, nullptr}};
  // The check-box dialog has no New button: the script finds it by its off value's edit.
  g_run = &run;
  TstSetModalScript(
      [](void*) -> BOOL {
        HWND dlg = GetActiveWindow();
        if (g_run->ran || !dlg || !GetDlgItem(dlg, 10007)) return FALSE;
        g_run->ran = true;
        for (const Step& s : g_run->steps) {
          if (!IsWindow(dlg)) break;
          if (s.text) {
            SetDlgItemText(dlg, s.id, s.text);
            continue;
          }
          if (s.id == 10010) CheckDlgButton(dlg, s.id, 1);
          SendMessage(dlg, WM_COMMAND, s.id, MAKELONG(GetDlgItem(dlg, s.id), BN_CLICKED));
        }
        return TRUE;
      },
      nullptr);
  TstSetMessageBoxScript(Answer, nullptr);
  EXPECT_EQ(Send(TBL_DefineCheckColumn, 2), 1);
  TstSetModalScript(nullptr, nullptr);
  TstSetMessageBoxScript(nullptr, nullptr);
  EXPECT_EQ(run.boxes, std::vector<std::string>{"Lumora: You must specify a database value."});
  EXPECT_EQ(Data(2), std::string("Done\0T\0F\0\0", 10));
  EXPECT_TRUE(Column(2).dwFlags & COL_CheckBox);
  EXPECT_FALSE(Column(2).dwFlags & COL_RadioButtons);
  EXPECT_TRUE(Column(2).dwFlags & COL_IgnoreCase);
  EXPECT_EQ(Send(TBL_GetButtonWord, 2), 0);
  TstPump();
  ASSERT_TRUE(Column(2).hwndButton);
  EXPECT_EQ(TstWindowText(Column(2).hwndButton), "Done");
  // The dialogs need a form view.
  ASSERT_TRUE(Send(TBL_SetView, TBL_ViewColumns));
  EXPECT_EQ(Send(TBL_DefineCheckColumn, 2), 0);
}

TEST_F(DialogTest, F1AsksForTheDialogsHelpTopics) {
  MakeForm();
  static std::vector<DWORD> topics;
  topics.clear();
  for (UINT msg : {TBL_DefineRadioColumn, TBL_DefineCheckColumn}) {
    run = DialogRun{};
    g_run = &run;
    TstSetModalScript(
        [](void*) -> BOOL {
          HWND dlg = GetActiveWindow();
          if (g_run->ran || !dlg || !GetDlgItem(dlg, IDCANCEL)) return FALSE;
          g_run->ran = true;
          SendMessage(dlg, 0x83FF, 0,
                      (LPARAM) + [](UINT cmd, DWORD topic) -> BOOL {
                        if (cmd == HELP_CONTEXT) topics.push_back(topic);
                        return TRUE;
                      });
          PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        nullptr);
    EXPECT_EQ(Send(msg, 0), 0);
    TstSetModalScript(nullptr, nullptr);
  }
  EXPECT_EQ(topics, (std::vector<DWORD>{4160, 4150}));
}

}  // namespace
