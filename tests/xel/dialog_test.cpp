// The formula editor, the error dialog and the combo-box filler, driven as a user would: a
// script acts on the dialog that is up each time a modal loop waits for input, and message
// boxes are answered by script.
#include <functional>
#include <vector>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/testing/testing.h"
#include "tests/xel/xeltest.h"

using namespace xeltest;

namespace {

typedef std::function<void(HWND)> Step;

// Holds what a test wants done and what it saw. RunStep moves the index forward, AnswerBox fills
// the list of boxes, and the single answer serves each box until the test changes it.
struct Script {
  std::vector<Step> steps;
  size_t at = 0;
  std::vector<std::string> boxes;   // "caption|text" of each message box
  int answer = IDYES;
};

// Called while a modal loop waits for input; FALSE means there is nothing left to do. The index
// moves on before the step runs, so a step that itself starts another modal loop continues with
// the next step and is not repeated.
BOOL RunStep(void* ctx) {
  Script* s = (Script*)ctx;
  if (s->at >= s->steps.size()) return FALSE;
  // Steps go to whichever window is active, so an error dialog that opens over the editor receives
  // the next step without the script naming it.
  HWND hDlg = GetActiveWindow();
  if (!hDlg) return FALSE;
  s->steps[s->at++](hDlg);
  PostMessage(hDlg, WM_NULL, 0, 0);   // steps that act directly still give the loop its turn
  return TRUE;
}

int AnswerBox(HWND, LPCSTR text, LPCSTR caption, UINT, void* ctx) {
  Script* s = (Script*)ctx;
  s->boxes.push_back(std::string(caption) + "|" + text);
  return s->answer;
}

// Adds no values on purpose. Tests install it because the mere presence of this callback changes
// the editor, for example by showing the mode buttons.
void ListValues(HEC, const char*, HWND, int, int*) {}
// Values of the item S, and the item asked for last; "N" has values and asks to keep the button
// off.
std::string g_askedFor;
void StringValues(HEC, const char* item, HWND list, int, int* keep) {
  g_askedFor = item;
  // The apostrophe in this value lets a test see that it is doubled when the value is put into the
  // formula as a string constant.
  if (strcmp(item, "S") == 0) {
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)"O'Brien");
  } else {
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)"42");
    *keep = 0;
  }
}
int AllowDelete(HEC, HEXP, HWND) { return 1; }
int RefuseDelete(HEC, HEXP, HWND) { return 0; }

std::string Text(HWND hDlg, int id) { return TstWindowText(GetDlgItem(hDlg, id)); }

// EM_GETSEL packs the start into the low word and the end into the high word. The end is
// exclusive, so the second number minus the first is the length of the selection.
std::pair<int, int> Sel(HWND hDlg, int id) {
  DWORD s = (DWORD)SendDlgItemMessage(hDlg, id, EM_GETSEL, 0, 0);
  return {LOWORD(s), HIWORD(s)};
}

// Steps the tests combine.
Step Fill(const char* text, const char* name = nullptr) {
  return [=](HWND h) {
    SetDlgItemText(h, 100, text);
    // Setting the text of an edit control clears its modified flag. The flag is set again so that
    // the editor takes the text as something the user typed.
    SendDlgItemMessage(h, 100, EM_SETMODIFY, 1, 0);
    if (name) SetDlgItemText(h, 101, name);
  };
}
// The command is posted, not sent, so it is handled after the step has returned. A button that
// closes the dialog or opens another one therefore does not run inside the step.
Step Press(int id) { return [=](HWND h) { PostMessage(h, WM_COMMAND, (WPARAM)id, 0); }; }
Step DoubleClick(int list, const char* entry) {
  return [=](HWND h) {
    // Searching from -1 covers the whole list, and LB_SELECTSTRING matches by prefix, so the first
    // entry starting with the given text is taken. A failed search gives LB_ERR, which is
    // negative, and ends the step here.
    ASSERT_GE(SendDlgItemMessage(h, list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)entry), 0);
    // Selecting by message does not notify the parent, so the double-click notification is sent by
    // hand, with the list's handle in the low word and the code in the high word.
    SendMessage(h, WM_COMMAND, (WPARAM)list, MAKELPARAM(GetDlgItem(h, list), LBN_DBLCLK));
  };
}
// Returns its argument unchanged; it only marks a step in a script as one that looks and does not
// act.
Step Check(std::function<void(HWND)> f) { return f; }

// Base for the scripted tests. It installs the two hooks that walk the script and answer message
// boxes, and Run opens the editor with a list of steps.
class Dialogs : public Host {
 protected:
  Script script;
  void SetUp() override {
    TstBegin();
    ClipReset();
    CtlRegisterClasses(0);
    Host::SetUp();
    TstSetModalScript(RunStep, &script);
    DlgSetScriptedAnswer(AnswerBox, &script);
  }
  // The hooks hold a pointer to the script member, so they are taken out first. The clipboard is
  // reset here as well as in SetUp so that no content passes from one test to another.
  void TearDown() override {
    DlgSetScriptedAnswer(nullptr, nullptr);
    TstSetModalScript(nullptr, nullptr);
    Host::TearDown();
    TstEnd();
    ClipReset();
  }
  // Restarts the script from its first step but leaves the recorded boxes and the answer alone, so
  // a test that calls this twice clears the boxes itself. The last step should close the editor. A
  // result of 0 means no formula was saved.
  HEXP Run(std::vector<Step> steps, HEXP hexp = 0, int kind = 0) {
    script.steps = std::move(steps);
    script.at = 0;
    HEXP r = XELBUILDEXPRESSIONOFTYPE(0, hec, hexp, 0, kind, nullptr);
    EXPECT_EQ(script.at, script.steps.size()) << "the editor closed before the script ended";
    return r;
  }
  std::string TextOf(HEXP h) {
    char buf[256] = "";
    XELGETEXPRESSIONTEXT(hec, h, sizeof buf, buf);
    return buf;
  }
  std::string NameOf(HEXP h) {
    char buf[80] = "";
    XELGETEXPRESSIONNAME(hec, h, sizeof buf, buf);
    return buf;
  }
};

TEST_F(Dialogs, BuildsAFormulaFromTheListsAndButtons) {
  HEXP h = Run({
      DoubleClick(106, "N"),
      Press(108),                                   // " + "
      Press(122), Press(130), Press(125),           // 2.5 from the numeric pad
      Press(110),                                   // " * "
      DoubleClick(107, "StrLength"),                // template with its placeholder selected
      DoubleClick(106, "S"),                        // replaces the placeholder
      Check([](HWND d) { EXPECT_EQ(Text(d, 100), "N + 2.5 * StrLength( S )"); }),
      [](HWND d) { SetDlgItemText(d, 101, "Total"); },
      Press(IDOK),
  });
  ASSERT_NE(h, 0);
  EXPECT_EQ(NameOf(h), "Total");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 1);
  // The product binds first: 4 + 2.5 * 3 = 11.5. Reaching that value shows that both the pad's
  // digits and the replaced placeholder ended up in the parsed formula.
  Set("N", XEL_NUMBER, "4");
  Set("S", XEL_STRING, "abc");
  BYTE out[64];
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, h, sizeof out, out));
  EXPECT_EQ(NumberText(out), "11.5");
}

TEST_F(Dialogs, CancelLeavesTheContextAlone) {
  HEXP old = Parse("N + 1", "Old");
  ASSERT_NE(old, 0);
  // Cancel gives 0 even though an existing formula was handed in, so the result must not be read
  // as the formula that was being edited.
  EXPECT_EQ(Run({Fill("N * 3", "Other"), Press(IDCANCEL)}, old), 0);
  EXPECT_EQ(TextOf(old), "N + 1");
  EXPECT_EQ(NameOf(old), "Old");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 1);
}

TEST_F(Dialogs, FunctionTemplatesSelectTheirFirstPlaceholder) {
  std::string text;
  std::pair<int, int> sel;
  Run({DoubleClick(107, "StrLeft"), Check([&](HWND d) {
         text = Text(d, 100);
         sel = Sel(d, 100);
       }),
       Press(IDCANCEL)});
  EXPECT_EQ(text, "StrLeft( String , Number )");
  // The selection is compared by the text it covers, not by positions, so the check holds wherever
  // the template puts its first placeholder.
  EXPECT_EQ(text.substr((size_t)sel.first, (size_t)(sel.second - sel.first)), "String");
}

TEST_F(Dialogs, SetModeKeepsTheTailWhenAnItemReplacesIt) {
  Open(XEL_RANGES);
  XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
  std::string start, after;
  HEXP h = Run({Check([&](HWND d) {
                  start = Text(d, 100);
                  std::string t = start;
                  size_t at = t.find("[,Expression...]");
                  // "[,Expression...]" is 16 characters long, so exactly the optional tail is
                  // selected before N is inserted over it.
                  SendDlgItemMessage(d, 100, EM_SETSEL, 0, MAKELPARAM(at, at + 16));
                }),
                DoubleClick(106, "N"),
                Check([&](HWND d) { after = Text(d, 100); }),
                Fill("1, 2 [,Expression...]", "Codes"), Press(IDOK)},
               0, 1);
  EXPECT_EQ(start, "Expression, Expression [,Expression...]");
  // The item takes the tail's place with a comma in front, and the tail is put back behind it so
  // that further members can be added the same way.
  EXPECT_EQ(after, "Expression, Expression ,N [,Expression...]");
  ASSERT_NE(h, 0);
  EXPECT_TRUE(XELISEXPRANGE(hec, h, 1));
  // The unused tail is dropped on saving. Since a set was typed in set mode, no kind warning
  // appears either.
  EXPECT_EQ(TextOf(h), "1, 2");
  EXPECT_TRUE(script.boxes.empty());
}

TEST_F(Dialogs, ModeButtonsOnlyWithAListValuesCallback) {
  // The pass without a callback has to come first, because both passes share one context and the
  // callback stays installed once it is set.
  for (bool callback : {false, true}) {
    SCOPED_TRACE(callback);
    if (callback) XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
    // The flags start as the opposite of what is expected, so the test also fails if the checking
    // step never runs.
    bool modes = !callback, values = !callback;
    Run({Check([&](HWND d) {
           modes = IsWindowVisible(GetDlgItem(d, 134)) && IsWindowVisible(GetDlgItem(d, 136));
           values = IsWindowVisible(GetDlgItem(d, 133));
         }),
         Press(IDCANCEL)});
    EXPECT_EQ(modes, callback);
    EXPECT_EQ(values, callback);
  }
}

// The kind warning: a set typed in formula mode.
class KindWarning : public Dialogs {
 protected:
  // The callback is installed after Open because Open replaces the context, and a callback set
  // earlier would be lost with the old one.
  void SetUp() override {
    Dialogs::SetUp();
    Open(XEL_RANGES);
    XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
  }
};

TEST_F(KindWarning, YesSavesTheOtherKind) {
  script.answer = IDYES;
  HEXP h = Run({Fill("1, 2", "Pair"), Press(IDOK)});
  ASSERT_NE(h, 0);
  EXPECT_TRUE(XELISEXPRANGE(hec, h, 1));
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0],
            "Formula Editor Warning|Text evaluates as a Set instead of a Formula, save anyway?");
}

TEST_F(KindWarning, NoForANewFormulaLeavesTheContextUnchanged) {
  script.answer = IDNO;
  // Answering No returns the user to the editor, so the script needs a further Cancel to close it.
  EXPECT_EQ(Run({Fill("1, 2", "Pair"), Press(IDOK), Press(IDCANCEL)}), 0);
  EXPECT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
  EXPECT_EQ(XELHEXPFROMNAME(hec, "Pair"), 0);
}

TEST_F(KindWarning, NoForAnExistingFormulaRestoresItsTextAndName) {
  HEXP old = Parse("N + 1", "Old");
  ASSERT_NE(old, 0);
  script.answer = IDNO;
  std::string textAfterNo;
  EXPECT_EQ(Run({Fill("1, 2", "Renamed"), Press(IDOK),
                 Check([&](HWND d) { textAfterNo = Text(d, 100); }), Press(IDCANCEL)},
                old),
            0);
  EXPECT_EQ(textAfterNo, "1, 2");   // the user's text stays in the editor
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 1);
  EXPECT_EQ(TextOf(old), "N + 1");
  EXPECT_EQ(NameOf(old), "Old");
  EXPECT_FALSE(XELISEXPRANGE(hec, old, 1));
  // Evaluating to 2 + 1 = 3 shows that the formula itself was restored, and not just the text and
  // name that the calls above read back.
  Set("N", XEL_NUMBER, "2");
  BYTE out[64];
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, old, sizeof out, out));
  EXPECT_EQ(NumberText(out), "3");
}

TEST_F(Dialogs, ErrorDialogShowsTheMessageAndSelectsTheStretch) {
  std::string caption, text, message;
  std::pair<int, int> sel;
  // Run would open the editor, so the script is filled in directly. It starts at its first step
  // because the fixture is new for each test.
  script.steps = {Check([&](HWND d) {
                    caption = TstWindowText(d);
                    text = Text(d, 200);
                    message = Text(d, 201);
                    sel = Sel(d, 200);
                  }),
                  Press(202)};
  // The fields are code, start and length. "Foo" begins at position 4 and is 3 long, so the
  // selection expected below runs from 4 to 7.
  XELERRORINFO e{102, 4, 3};
  EXPECT_EQ(XELERRORDISPLAY(0, "N + Foo", &e), IDOK);
  EXPECT_EQ(caption, "Formula Information");
  EXPECT_EQ(text, "N + Foo");
  EXPECT_EQ(message, XELERRORTEXT(102));
  EXPECT_EQ(sel, std::make_pair(4, 7));
}

TEST_F(Dialogs, AFormulaThatDoesNotParseKeepsTheEditorOpen) {
  // The same text is first parsed without any dialog. What the dialogs show is then compared with
  // that result, which keeps the code and positions out of the test.
  XELERRORINFO expected{0, 0, 0};
  ASSERT_EQ(Parse("N + Nope", nullptr, &expected), 0);
  std::string message, shown;
  std::pair<int, int> errSel, editSel;
  HEXP h = Run({Fill("N + Nope", "Bad"), Press(IDOK),
                Check([&](HWND d) {   // the error dialog is up over the editor
                  shown = Text(d, 200);
                  message = Text(d, 201);
                  errSel = Sel(d, 200);
                }),
                Press(202),
                Check([&](HWND d) { editSel = Sel(d, 100); }),
                Press(IDCANCEL)});
  EXPECT_EQ(h, 0);
  EXPECT_EQ(shown, "N + Nope");
  EXPECT_EQ(message, XELERRORTEXT(expected.code));
  std::pair<int, int> stretch{expected.start, expected.start + expected.length};
  EXPECT_EQ(errSel, stretch);
  EXPECT_EQ(editSel, stretch);
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
}

TEST_F(Dialogs, DeleteAsksThePermissionCallbackThenTheUser) {
  HEXP keep = Parse("N + 1", "Keep");
  ASSERT_NE(keep, 0);
  // Entry 0 of the list is "[ New Formula ]", so index 1 is the first real formula. LB_SETCURSEL
  // sends no notification, hence the explicit LBN_SELCHANGE, without which the editor would not
  // learn of the choice.
  auto pickAndDelete = [](HWND d) {
    SendDlgItemMessage(d, 114, LB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, 114, MAKELPARAM(GetDlgItem(d, 114), LBN_SELCHANGE));
    PostMessage(d, WM_COMMAND, 116, 0);
  };
  // When the callback refuses, the denial is the only box shown: the user is not asked and the
  // formula stays.
  XELSETDELPERMISSIONCALLBACK(hec, (XELCALLBACK)&RefuseDelete);
  Run({pickAndDelete, Press(IDCANCEL)});
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0], "Formula Delete|Delete Permission Denied.");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 1);

  XELSETDELPERMISSIONCALLBACK(hec, (XELCALLBACK)&AllowDelete);
  // Run does not empty the recorded boxes, so the denial from the first half would otherwise still
  // be counted.
  script.boxes.clear();
  script.answer = IDYES;
  Run({pickAndDelete, Press(IDCANCEL)});
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0], "Formula Delete|Are you sure you want to delete selected Formula");
  EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), 0);
}

TEST_F(KindWarning, SwitchingModeAsksToSaveChanges) {
  // One row per answer to the save question: No discards the text and switches, Yes saves and
  // switches, and Cancel stays in formula mode with the text untouched. The last field is the
  // number of formulas in the context afterwards.
  struct Case { int answer; const char* text; const char* caption; int saved; };
  const Case kCases[] = {
      {IDNO, "Expression AND Expression", "Range Editor - Range1", 0},
      {IDYES, "Expression AND Expression", "Range Editor - Range1", 1},
      {IDCANCEL, "N * 2", "Formula Editor - Twice", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    // Each pass needs an empty context, since the pass answered with Yes leaves a saved formula
    // behind.
    Open(XEL_RANGES);
    XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
    script.answer = c.answer;
    script.boxes.clear();
    std::string text, caption;
    bool rangeChecked = false;
    Run({Fill("N * 2", "Twice"),
         [](HWND d) {
           // CheckRadioButton only moves the mark from one button to another. The click has to be
           // posted separately for the editor to react.
           CheckRadioButton(d, 134, 136, 135);
           PostMessage(d, WM_COMMAND, 135, MAKELPARAM(GetDlgItem(d, 135), BN_CLICKED));
         },
         [&](HWND d) {
           text = Text(d, 100);
           caption = TstWindowText(d);
           rangeChecked = IsDlgButtonChecked(d, 135);
         },
         Press(IDCANCEL)});
    // One box only: the Cancel that ends the script closes the editor without asking about changes
    // again, even where the edited text was kept.
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0], "Formula Save|Changes have been made, save before continuing?");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(caption, c.caption);
    // When the user cancels the switch, the editor has to move the mark back from the range button
    // that the step checked.
    EXPECT_EQ(rangeChecked, c.answer != IDCANCEL);
    EXPECT_EQ(XELGETEXPRESSIONCOUNT(hec), c.saved);
  }
}

TEST_F(Dialogs, ValuesListInsertsQuotedStringsAndFollowsTheItem) {
  XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&StringValues);
  // The values list is a window of its own beside the editor, so the step ignores the dialog it is
  // given and looks the list up by its caption.
  auto pickValue = [](HWND) {
    HWND v = TstFindWindow(nullptr, "Values");
    ASSERT_NE(v, 0);
    SendDlgItemMessage(v, 100, LB_SETCURSEL, 0, 0);
    SendMessage(v, WM_COMMAND, 100, MAKELPARAM(GetDlgItem(v, 100), LBN_DBLCLK));
  };
  std::string afterString, afterNumber, button;
  bool enabledAfterN = true;
  script.steps = {
      [&](HWND d) {
        button = Text(d, 133);
        SetDlgItemText(d, 100, "");
      },
      pickValue,
      [&](HWND d) {
        afterString = Text(d, 100);
        // The range 0 to 32767 selects the whole text, so the number picked next replaces the
        // string and does not join it.
        SendDlgItemMessage(d, 100, EM_SETSEL, 0, MAKELPARAM(0, 32767));
        SendDlgItemMessage(d, 106, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)"N");
        SendMessage(d, WM_COMMAND, 106, MAKELPARAM(GetDlgItem(d, 106), LBN_SELCHANGE));
        // StringValues clears its keep flag for any item other than S, which must leave the values
        // button disabled.
        enabledAfterN = IsWindowEnabled(GetDlgItem(d, 133));
      },
      pickValue,
      [&](HWND d) { afterNumber = Text(d, 100); },
      Press(IDCANCEL)};
  // The last argument names the item whose values are listed from the start: the script picks a
  // value without ever pressing the values button.
  EXPECT_EQ(XELBUILDEXPRESSIONOFTYPE(0, hec, 0, 0, 0, "S"), 0);
  EXPECT_EQ(script.at, script.steps.size());
  EXPECT_EQ(button, "List Data Item &Values");
  EXPECT_EQ(afterString, "'O''Brien'");
  EXPECT_EQ(afterNumber, "42");
  EXPECT_EQ(g_askedFor, "N");
  EXPECT_FALSE(enabledAfterN);
  EXPECT_FALSE(TstFindWindow(nullptr, "Values"));   // closed with the editor
}

TEST_F(Dialogs, KeysDriveTheClipboardButtonsAndTheSpaceBarInserts) {
  // The starting values are the opposite of those expected, so a step that never ran would be
  // noticed.
  bool cutBefore = true, cutAfter = false, copyAfter = false;
  std::string text;
  Run({[](HWND d) {
         SetFocus(GetDlgItem(d, 100));
         TstKeyDown('N', 'N');
         TstKeyUp('N');
       },
       [&](HWND d) {
         // After typing there is a caret but no selection, so Cut must be off. Shift and Home then
         // select back to the start, and the buttons are read in the next step, once the loop has
         // had its turn.
         cutBefore = IsWindowEnabled(GetDlgItem(d, 103));
         TstKeyDown(VK_SHIFT);
         TstKeyDown(VK_HOME);
         TstKeyUp(VK_HOME);
         TstKeyUp(VK_SHIFT);
       },
       [&](HWND d) {
         cutAfter = IsWindowEnabled(GetDlgItem(d, 103));
         copyAfter = IsWindowEnabled(GetDlgItem(d, 102));
         HWND items = GetDlgItem(d, 106);
         SendMessage(items, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)"D2");
         SetFocus(items);
         // The space bar in the list inserts the selected entry. The typed N is still selected in
         // the formula field at that point, so D2 takes its place.
         TstKeyDown(VK_SPACE, ' ');
         TstKeyUp(VK_SPACE);
       },
       [&](HWND d) { text = Text(d, 100); },
       Press(IDCANCEL)});
  EXPECT_FALSE(cutBefore);
  EXPECT_TRUE(cutAfter);
  EXPECT_TRUE(copyAfter);
  EXPECT_EQ(text, "D2");   // the typed "N" was selected and replaced
}

TEST_F(Dialogs, TextViewFollowsTheFormulasList) {
  ASSERT_NE(Parse("N + 1", "Old"), 0);
  std::string first, caption, text;
  HWND editor = 0;
  Run({[&](HWND d) {
         editor = d;
         PostMessage(d, WM_COMMAND, 118, 0);
       },
       [&](HWND) {   // the view is active now; the editor is its owner
         // RunStep passes the active window, which is now the text view, so the handle stored in
         // the first step is used to reach the editor's controls.
         HWND d = editor;
         HWND v = TstFindWindow(nullptr, "Formula Text - [ New Formula ]");
         first = v ? "open" : "missing";
         SendDlgItemMessage(d, 114, LB_SETCURSEL, 1, 0);
         SendMessage(d, WM_COMMAND, 114, MAKELPARAM(GetDlgItem(d, 114), LBN_SELCHANGE));
         // The view is found under its new caption without the show button being pressed again,
         // which shows that the open window followed the list.
         HWND w = TstFindWindow(nullptr, "Formula Text - Old");
         caption = w ? TstWindowText(w) : "";
         text = w ? Text(w, 100) : "";
         PostMessage(d, WM_COMMAND, IDCANCEL, 0);
       }});
  EXPECT_EQ(first, "open");
  EXPECT_EQ(caption, "Formula Text - Old");
  EXPECT_EQ(text, "N + 1");
  EXPECT_FALSE(TstFindWindow(nullptr, "Formula Text - Old"));
}

TEST_F(Dialogs, LoadComboBoxAddsTheItemsOfAKind) {
  HWND combo = CreateWindow("combobox", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, 0, 0,
                            0, nullptr);
  ASSERT_NE(combo, 0);
  EXPECT_EQ(XELLOADCOMBOBOX(hec, XEL_KIND_INPUT, combo), 6);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 6);
  char buf[80] = "";
  SendMessage(combo, CB_GETLBTEXT, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "N");
  // A lower bound is used so that adding built-in functions does not break the test.
  EXPECT_GT(XELLOADCOMBOBOX(hec, XEL_KIND_FUNCTION, combo), 40);
  EXPECT_EQ(XELLOADCOMBOBOX(hec, XEL_KIND_VARIABLE, combo), 0);   // none defined
  EXPECT_EQ(XELLOADCOMBOBOX(hec, XEL_KIND_FORMULA, combo), 0);    // not a kind it lists
  EXPECT_EQ(XELLOADCOMBOBOX(0x7777, XEL_KIND_INPUT, combo), 0);
  DestroyWindow(combo);
}

// ---- Help, as a host's F1 filter asks for it

// What the host's help entry was called with: the command and its data (a key read through its
// far pointer, else the number).
std::vector<std::string> g_helpCalls;
// For a key the data is a far pointer to text, which is copied into a string at once. Otherwise
// the number itself is written, so entries look like "257:StrLeft" or "1:400".
int HostHelp(unsigned int command, uint32_t data) {
  std::string d = command == XEL_HELP_KEY && FarToNative(data)
                      ? std::string((const char*)FarToNative(data))
                      : std::to_string(data);
  g_helpCalls.push_back(std::to_string(command) + ":" + d);
  return 1;
}

// The host's F1 filter: F1 in a dialog asks the dialog for help about the window with the key.
HOOKPROC g_nextFilter = nullptr;
LRESULT HostFilter(int code, WPARAM wParam, LPARAM lParam) {
  MSG* m = (MSG*)lParam;
  if (code == MSGF_DIALOGBOX && m && m->message == WM_KEYDOWN && m->wParam == VK_F1) {
    // The key may arrive at a control or at the dialog itself. A control's parent is the dialog; a
    // window without a parent is taken as the target directly.
    HWND target = GetParent(m->hwnd) ? GetParent(m->hwnd) : m->hwnd;
    // The message carries the window that had the key and the address of the host's help entry, so
    // the dialog can choose the topic and make the call itself.
    PostMessage(target, XEL_HELP_MESSAGE, m->hwnd, (LPARAM)&HostHelp);
    return 0;
  }
  // Anything but F1 in a dialog goes on to the filter installed before this one.
  return DefHookProc(code, wParam, lParam, &g_nextFilter);
}

class Help : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    g_helpCalls.clear();
    g_nextFilter = SetWindowsHook(WH_MSGFILTER, &HostFilter);
  }
  // The filter comes out before the base class takes down the environment it was installed in, the
  // reverse of the order in SetUp.
  void TearDown() override {
    UnhookWindowsHook(WH_MSGFILTER, &HostFilter);
    Dialogs::TearDown();
  }
};

Step PressF1(int id, const char* select = nullptr) {
  return [=](HWND d) {
    HWND h = GetDlgItem(d, id);
    // With no entry given, the list keeps having no selection; that is the case in which the
    // functions list falls back to the general topic.
    if (select) SendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)select);
    SetFocus(h);
    TstKeyDown(VK_F1);
    TstKeyUp(VK_F1);
  };
}

TEST_F(Help, TheEditorAsksTheHostByTopicOrByFunctionName) {
  struct Case { const char* name; int id; const char* select; bool values; const char* call; };
  const Case kCases[] = {
      {"formula field", 100, nullptr, false, "1:400"},
      {"functions list, StrLeft selected", 107, "StrLeft", false, "257:StrLeft"},
      {"functions list, nothing selected", 107, nullptr, false, "1:400"},
      {"data items list", 106, "N", false, "1:400"},
      {"with a list-values callback", 100, nullptr, true, "1:401"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new context for each row drops the list-values callback of the row before, and that
    // callback is what moves the topic from 400 to 401.
    Open(0);
    if (c.values) XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
    g_helpCalls.clear();
    // The calls are copied while the editor is still open, because closing it adds the quit call
    // "2:0".
    std::vector<std::string> whileOpen;
    Run({PressF1(c.id, c.select), Check([&](HWND) { whileOpen = g_helpCalls; }),
         Press(IDCANCEL)});
    EXPECT_EQ(whileOpen, std::vector<std::string>{c.call});
    // Help that was used is told to quit when the editor closes.
    EXPECT_EQ(g_helpCalls, (std::vector<std::string>{c.call, "2:0"}));
  }
  g_helpCalls.clear();
  Run({Press(IDCANCEL)});
  EXPECT_TRUE(g_helpCalls.empty());   // no help asked, none told to quit
}

TEST_F(Help, CorrectingTheEditorAsksTheFormulaTopic) {
  // A context owned by a window loads a version 3 block whose one formula does not parse: the
  // editor opens to correct it, and even with a list-values callback its topic is 400.
  HWND owner = CreateWindow("edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
  HEC loading = XELCREATEEC((uint16_t)owner, Resolver, nullptr, 0);
  ASSERT_NE(loading, 0);
  XELSETLISTVALUESCALLBACK(loading, (XELCALLBACK)&ListValues);
  // The pieces contain zero bytes, so their lengths are given explicitly; without them each would
  // end at its first zero. The last one is 6 characters of formula and 3 of name, each with a
  // terminator: 11 bytes.
  std::string block = std::string(1, '\x03') + std::string(20, '\0') + std::string("\xFC\0\x01\0", 4) +
                      std::string("1 +* 2\0Bad\0", 11);
  script.steps = {PressF1(100), Press(IDCANCEL)};
  // Cancelling the correction refuses the whole block, which is why the load returns 0.
  EXPECT_EQ(XELSETECCONTENTS(loading, (uint32_t)block.size(), (const uint8_t*)block.data(), 1,
                             nullptr),
            0);
  EXPECT_EQ(script.at, script.steps.size());
  EXPECT_EQ(g_helpCalls, (std::vector<std::string>{"1:400", "2:0"}));
  XELDESTROYEC(loading);
  DestroyWindow(owner);
}

TEST_F(Help, TheErrorDialogAsksForErrorMessages) {
  script.steps = {PressF1(200), Press(202)};
  XELERRORINFO e{102, 0, 1};
  EXPECT_EQ(XELERRORDISPLAY(0, "Foo", &e), IDOK);
  // Unlike the editor, this dialog sends no quit call when it closes, so the single key request is
  // the complete list.
  EXPECT_EQ(g_helpCalls, std::vector<std::string>{"257:Error messages"});
}

int HelpProbe() { return 0; }
const KrnExport kQueryToolExports[] = {KRN_EXPORT(HelpProbe, 1)};

TEST_F(Help, TheQueryToolsEditorOpensItsOwnHelpFile) {
  HMODULE queryTool = KrnRegisterExports("LUMORA20", kQueryToolExports, 1);
  ASSERT_NE(queryTool, 0);
  struct Case { const char* path; const char* file; };
  const Case kCases[] = {
      {"C:\\QT", "C:\\QT\\VESPRA20.HLP"},
      {"D:\\QT\\", "D:\\QT\\VESPRA20.HLP"},
      {"", "VESPRA20.HLP"},
  };
  // The rows cover how the path is joined: a backslash is added only where the path lacks one, and
  // an empty path leaves the bare file name.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(XELSETHELPPATH(hec, c.path, queryTool), queryTool);
    script.boxes.clear();
    Run({PressF1(100), Press(IDCANCEL)});
    // No help engine here: WinHelp says so, naming the file it was asked to open.
    EXPECT_EQ(script.boxes,
              std::vector<std::string>{std::string("Help|") + c.file + "\nHelp is not installed."});
  }
  EXPECT_TRUE(g_helpCalls.empty());   // the host's entry is not called
}

// ---- The read-only fields, the formulas list's own drawing and its right double-click

TEST_F(Dialogs, ErrorFieldIgnoresInputButEnterPressesOk) {
  std::string text;
  std::pair<int, int> sel;
  // In an ordinary edit field the letter would replace the selected text and End would move the
  // caret. Here both must leave the text and the selection from 4 to 7 as they were.
  script.steps = {[](HWND d) {
                    SetFocus(GetDlgItem(d, 200));
                    TstKeyDown('X', 'X');
                    TstKeyUp('X');
                    TstKeyDown(VK_END);
                    TstKeyUp(VK_END);
                  },
                  [&](HWND d) {
                    text = Text(d, 200);
                    sel = Sel(d, 200);
                    // Enter closes the dialog with OK although the focus is in the text field, so
                    // the script needs no separate button press.
                    TstKeyDown(VK_RETURN, '\r');
                    TstKeyUp(VK_RETURN);
                  }};
  XELERRORINFO e{102, 4, 3};
  EXPECT_EQ(XELERRORDISPLAY(0, "N + Foo", &e), IDOK);
  EXPECT_EQ(script.at, script.steps.size());
  EXPECT_EQ(text, "N + Foo");
  EXPECT_EQ(sel, std::make_pair(4, 7));
}

// Whether any pixel of the colour lies in the formulas list's entry.
bool EntryShows(HWND d, int index, COLORREF colour) {
  HWND list = GetDlgItem(d, 114);
  // Painting is normally put off until the queue is empty; this forces it now, so that the pixels
  // read below are current.
  UpdateWindow(list);
  RECT r;
  // An index past the end gives LB_ERR and leaves the rectangle unset, so it must not be scanned.
  if (SendMessage(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r) == LB_ERR) return false;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      POINT p = TstClientToScreen(list, x, y);
      if (TstScreenPixel(p.x, p.y) == colour) return true;
    }
  return false;
}

TEST_F(Dialogs, FormulasListMarksEachEntryWithItsKind) {
  const COLORREF kFormula = RGB(0, 0, 128), kRange = RGB(0, 128, 0), kSet = RGB(128, 0, 0);
  // The same three formulas are listed with and without the list-values callback; marks are
  // expected only with it.
  for (bool values : {true, false}) {
    SCOPED_TRACE(values);
    Open(XEL_RANGES);
    if (values) XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
    ASSERT_NE(Parse("N + 1", "Sum"), 0);
    ASSERT_NE(Parse("1 AND 5", "Lim"), 0);
    ASSERT_NE(Parse("1, 2, 3", "Few"), 0);
    bool marks[4][3] = {};
    int height = 0;
    Run({[&](HWND d) {
           // There are four entries for three formulas, because "[ New Formula ]" comes first. All
           // pixels are read inside the step, while the list still exists.
           for (int i = 0; i < 4; ++i) {
             marks[i][0] = EntryShows(d, i, kFormula);
             marks[i][1] = EntryShows(d, i, kRange);
             marks[i][2] = EntryShows(d, i, kSet);
           }
           height = (int)SendDlgItemMessage(d, 114, LB_GETITEMHEIGHT, 0, 0);
         },
         Press(IDCANCEL)});
    // "[ New Formula ]" and the formula, the range, the set, each with its own mark.
    const int kinds[4] = {0, 0, 1, 2};
    // Every entry is checked against all three colours, so a mark of the wrong kind fails as well
    // as an absent one.
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(marks[i][k], values && k == kinds[i]) << "entry " << i << " mark " << k;
    EXPECT_GT(height, 8);
  }
}

TEST_F(Dialogs, TheChosenEntryNamesTheButtonsAndARightDoubleClickShowsIt) {
  Open(XEL_RANGES);
  XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&ListValues);
  ASSERT_NE(Parse("1 AND 5", "Lim"), 0);
  std::string select, show, view;
  HWND editor = 0;
  Run({[&](HWND d) {
         editor = d;
         HWND list = GetDlgItem(d, 114);
         int h = (int)SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
         // One and a half entry heights down is the middle of the second entry: with a height of
         // 16 that is y = 24, inside 16 to 31.
         PostMessage(list, WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, h + h / 2));   // the second entry
       },
       [&](HWND) {
         select = Text(editor, 117);
         show = Text(editor, 118);
         HWND v = TstFindWindow(nullptr, "Range Text - Lim");
         view = v ? Text(v, 100) : "";
         PostMessage(editor, WM_COMMAND, IDCANCEL, 0);
       }});
  // No selection was made beforehand, so the right double-click alone must have chosen the entry,
  // renamed both buttons for a range and opened the text view.
  EXPECT_EQ(select, "&Select Range");
  EXPECT_EQ(show, "S&how Range Text...");
  EXPECT_EQ(view, "1 AND 5");
}

// A DateTime value from the values list, by the context's date settings.
std::string g_dateValue;
void DateValues(HEC, const char*, HWND list, int, int*) {
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)g_dateValue.c_str());
}

TEST_F(Dialogs, ValuesListFormatsDatesByTheContextsConversions) {
  // Each row gives the value picked, the date conversion, its mode, the editor kind (1 for a set)
  // and the text expected in the formula field.
  struct Case { const char* date; const char* convert; int mode; int kind; const char* put; };
  const Case kCases[] = {
      {"12/31/96", nullptr, 0, 0, "12/31/96"},                     // no conversions: as it is
      {"12/31/96", "DATE '%s'", 0, 0, "DATE '1996-12-31'"},
      {"12/31/96", "DATE '%s'", 0x02, 0, "12/31/96"},              // left to the extended text
      {"12/31/96", "DATE '%s'", 0x01, 1, "'1996-12-31' [,Expression...]"},   // set mode
      {"12/31/96 10:30", "DATE '%s'", 0, 0, "TS '1996-12-31 10:30'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.convert ? c.convert : "-") + " " + std::to_string(c.mode));
    Open(XEL_RANGES);
    XELSETLISTVALUESCALLBACK(hec, (XELCALLBACK)&DateValues);
    // The pictures shape the value before a conversion wraps it: 12/31/96 becomes 1996-12-31 and
    // then DATE '1996-12-31'. A value with a time uses the second picture and the TS form.
    ASSERT_TRUE(XELSETDATEPICTURE(hec, "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "HH:mm"));
    if (c.convert) {
      ASSERT_TRUE(XELSETDATECONVERT(hec, c.convert, "TS '%s'", nullptr, (uint16_t)c.mode));
    }
    g_dateValue = c.date;
    std::string text;
    // A formula starts from an empty field. For a set only the first 22 characters, "Expression,
    // Expression", are selected, so the optional tail stays behind the inserted date.
    script.steps = {[&](HWND d) {
                      if (c.kind == 0) SetDlgItemText(d, 100, "");
                      else SendDlgItemMessage(d, 100, EM_SETSEL, 0, MAKELPARAM(0, 22));
                      HWND v = TstFindWindow(nullptr, "Values");
                      ASSERT_NE(v, 0);
                      SendDlgItemMessage(v, 100, LB_SETCURSEL, 0, 0);
                      SendMessage(v, WM_COMMAND, 100, MAKELPARAM(GetDlgItem(v, 100), LBN_DBLCLK));
                    },
                    [&](HWND d) { text = Text(d, 100); }, Press(IDCANCEL)};
    // Run is not used here because the item name has to be passed, so the script is rewound by
    // hand on each pass.
    script.at = 0;
    EXPECT_EQ(XELBUILDEXPRESSIONOFTYPE(0, hec, 0, 0, c.kind, "D"), 0);
    EXPECT_EQ(text, c.put);
  }
}

}  // namespace
