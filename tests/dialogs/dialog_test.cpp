// Dialog boxes: keyboard navigation, the default push button, DefDlgProc's messages, the
// modal loop, templates of other classes and broken ones, and the control helpers.
#include "platform/win/dialogs/dlgint.h"
#include "tests/dialogs/dlgtest.h"

using namespace dlgtest;

namespace {

enum { kName = 101, kCity = 102, kRed = 201, kGreen = 202, kBlue = 203, kUrgent = 301,
       kApply = 3 };

// Records button clicks (notification 0); the controls' other notifications are not counted.
BOOL RecordProc(HWND, UINT msg, WPARAM w, LPARAM l) {
  // RecordProc takes the high word of lParam as the notification code. ButtonProc reports a click
  // as MAKELPARAM(h, 0), and a WM_COMMAND sent with lParam 0 passes the same test, so both are
  // recorded.
  if (msg == WM_COMMAND && HIWORD(l) == 0) {
    Commands().push_back((int)w);
    return TRUE;
  }
  // TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, which gives it to the
  // first tab stop.
  return msg == WM_INITDIALOG;
}

HWND OpenNav() {
  HWND h = CreateDialog(0, "NAV", 0, RecordProc);
  // An ASSERT_ macro returns without a value and cannot stand in a function that returns HWND, so
  // a failed creation is reported here and the caller still runs on.
  EXPECT_NE(h, 0);
  TstPump();
  return h;
}

// The low four bits of a button's style hold its type: 0 is a push button, 1 the default push
// button. The mask drops the window style bits above them.
DWORD ButtonType(HWND hDlg, int id) { return (DWORD)GetWindowLong(GetDlgItem(hDlg, id), GWL_STYLE) & 0x0F; }

struct Key { int vk; BYTE ch; bool shift, alt; };

// Modifiers go down before the key and come up after it, in reverse order, so both key messages
// see them held. The pump at the end offers what is queued to IsDialogMessage before ordinary
// dispatch.
void Press(HWND hDlg, const Key& k) {
  if (k.shift) TstKeyDown(VK_SHIFT);
  if (k.alt) TstKeyDown(VK_MENU);
  TstKeyDown(k.vk, k.ch);
  TstKeyUp(k.vk);
  if (k.alt) TstKeyUp(VK_MENU);
  if (k.shift) TstKeyUp(VK_SHIFT);
  PumpDialog(hDlg);
}

}  // namespace

TEST_F(DialogTest, KeyboardNavigation) {
  struct Case {
    const char* name;
    int start;
    Key key;
    int focus;        // id with the focus afterwards
    int command;      // WM_COMMAND received, 0 for none
    int checked;      // a button that must be checked afterwards, 0 for none
  };
  // A letter typed in kName needs alt to act as a mnemonic, because the edit answers
  // DLGC_WANTCHARS; from kUrgent, a button, the bare letter is enough. Likewise DLGC_WANTARROWS
  // keeps the arrows in the edit, while in the radio group they move the focus, click and check:
  // down from 201 gives focus, command and check on 202.
  const Case kCases[] = {
    {"tab to the next edit", kName, {VK_TAB, '\t', false, false}, kCity, 0, 0},
    {"tab skips the labels into the group", kCity, {VK_TAB, '\t', false, false}, kRed, 0, 0},
    {"tab leaves the group at its tab stop", kRed, {VK_TAB, '\t', false, false}, kUrgent, 0, 0},
    {"tab skips a disabled button", kUrgent, {VK_TAB, '\t', false, false}, 1, 0, 0},
    {"tab wraps to the first", kApply, {VK_TAB, '\t', false, false}, kName, 0, 0},
    {"shift+tab goes back and wraps", kName, {VK_TAB, '\t', true, false}, kApply, 0, 0},
    {"arrow down chooses the next radio", kRed, {VK_DOWN, 0, false, false}, kGreen, kGreen, kGreen},
    {"arrow up wraps inside the group", kRed, {VK_UP, 0, false, false}, kBlue, kBlue, kBlue},
    {"arrows stay in the edit that wants them", kName, {VK_DOWN, 0, false, false}, kName, 0, 0},
    {"a button's mnemonic without alt", kUrgent, {'G', 'g', false, false}, kGreen, kGreen, kGreen},
    {"a label's mnemonic with alt focuses its edit", kName, {'C', 'c', false, true}, kCity, 0, 0},
    {"a push button's mnemonic presses it in place", kUrgent, {'A', 'a', false, false}, kUrgent, kApply, 0},
    {"a check box's mnemonic toggles it", kName, {'U', 'u', false, true}, kUrgent, kUrgent, kUrgent},
    {"enter presses the default button", kName, {VK_RETURN, '\r', false, false}, kName, IDOK, 0},
    {"enter on a push button presses that one", kApply, {VK_RETURN, '\r', false, false}, kApply, kApply, 0},
    {"escape sends cancel", kCity, {VK_ESCAPE, 0x1B, false, false}, kCity, IDCANCEL, 0},
    {"characters go to the edit", kName, {'X', 'x', false, false}, kName, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row opens its own dialog, as a key may move the focus, the default button and the check
    // marks, and the next row must not inherit them.
    HWND hDlg = OpenNav();
    // With a nonzero lParam, wParam is the control to focus. Unlike a plain SetFocus, this message
    // also moves the default button, which the Enter rows depend on.
    SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, c.start), 1);
    // Cleared after the focus has been placed, so that what remains was caused by the key alone.
    Commands().clear();
    Press(hDlg, c.key);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
    if (c.command) {
      // Comparing the whole vector also catches a command that arrives twice.
      EXPECT_EQ(Commands(), std::vector<int>{c.command});
    } else {
      EXPECT_TRUE(Commands().empty());
    }
    if (c.checked) {
      EXPECT_EQ(IsDlgButtonChecked(hDlg, c.checked), 1u);
    }
    DestroyWindow(hDlg);
  }
}

TEST_F(DialogTest, TypedCharacterReachesEditUnchanged) {
  HWND hDlg = OpenNav();
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, kName), 1);
  Press(hDlg, {'N', 'n', false, false});
  char buf[16];
  // The edit class appends each WM_CHAR to its text, so exactly "n" shows that the character came
  // once, neither swallowed as a mnemonic nor doubled.
  GetDlgItemText(hDlg, kName, buf, sizeof buf);
  EXPECT_STREQ(buf, "n");   // 'n' is the label's mnemonic, but the edit wants characters
}

TEST_F(DialogTest, DefaultButtonFollowsTheFocus) {
  HWND hDlg = OpenNav();
  // The answer packs the id in the low word and DC_HASDEFID in the high word; one comparison
  // checks both.
  EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), (LRESULT)MAKELONG(IDOK, DC_HASDEFID));
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, kApply), 1);
  // A push button that takes the focus also takes the default style, and the former default must
  // lose it, or two buttons would look like the default.
  EXPECT_EQ(ButtonType(hDlg, kApply), 0x01u);
  EXPECT_EQ(ButtonType(hDlg, IDOK), 0x00u);
  // An edit cannot be the default, so leaving Apply for it hands the style back to OK.
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, kName), 1);
  EXPECT_EQ(ButtonType(hDlg, kApply), 0x00u);
  EXPECT_EQ(ButtonType(hDlg, IDOK), 0x01u);
  // DM_SETDEFID moves the default: Enter from the edit now presses Apply.
  SendMessage(hDlg, DM_SETDEFID, kApply, 0);
  EXPECT_EQ(ButtonType(hDlg, kApply), 0x01u);
  EXPECT_EQ(ButtonType(hDlg, IDOK), 0x00u);
  Commands().clear();
  // The focus is still in kName, so Enter has to look up the stored default: command 3 now, where
  // it would have been IDOK before DM_SETDEFID.
  Press(hDlg, {VK_RETURN, '\r', false, false});
  EXPECT_EQ(Commands(), std::vector<int>{kApply});
}

TEST_F(DialogTest, TabIntoAnEditSelectsItsText) {
  HWND hDlg = OpenNav();
  HWND hCity = GetDlgItem(hDlg, kCity);
  SetWindowText(hCity, "Paris");
  SendMessage(hCity, WM_USER + 1, 0, MAKELPARAM(2, 2));   // EM_SETSEL: a caret inside
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, kName), 1);
  Press(hDlg, {VK_TAB, '\t', false, false});
  EXPECT_EQ(GetFocus(), hCity);
  DWORD sel = (DWORD)SendMessage(hCity, WM_USER + 0, 0, 0);   // EM_GETSEL
  EXPECT_EQ(LOWORD(sel), 0);
  // The edit class stores the end it is sent without cutting it to the text length, so the test
  // accepts 5 or more: "Paris" has five characters. The caret set at 2,2 before cannot pass for
  // this result.
  EXPECT_GE(HIWORD(sel), 5);
}

namespace {
// The text is set while the dialog is being initialised, so the selection made for the first focus
// has eight characters to cover. TRUE asks the dialog manager to set that focus.
BOOL FillNameProc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) SetDlgItemText(hDlg, kName, "Formidex");
  return msg == WM_INITDIALOG;
}
}  // namespace

TEST_F(DialogTest, DialogShownAfterItsCreationStartsWithTheFirstEditSelected) {
  // The dialog is not visible while WM_INITDIALOG runs: its first tab stop takes the focus
  // all the same, with the whole text selected.
  HWND hDlg = CreateDialog(0, "HIDDEN", 0, FillNameProc);
  ASSERT_NE(hDlg, 0);
  HWND hName = GetDlgItem(hDlg, kName);
  ShowWindow(hDlg, SW_SHOWNORMAL);
  TstPump();
  EXPECT_EQ(GetFocus(), hName);
  DWORD sel = (DWORD)SendMessage(hName, WM_USER + 0, 0, 0);   // EM_GETSEL
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_GE(HIWORD(sel), 8);
}

TEST_F(DialogTest, FocusComesBackAfterDeactivation) {
  HWND hDlg = OpenNav();
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, kUrgent), 1);
  // A popup without an owner, unrelated to the dialog, so activating it really takes the
  // activation away.
  HWND other = CreateWindow("static", "other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, 0, 0, 0, nullptr);
  SetActiveWindow(other);
  TstPump();
  // Shows that the focus did leave; without this the last check would also pass if SetActiveWindow
  // did nothing.
  EXPECT_NE(GetFocus(), GetDlgItem(hDlg, kUrgent));
  SetActiveWindow(hDlg);
  TstPump();
  // kUrgent is not the first tab stop, so this tells a restored focus from one that starts over at
  // kName.
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, kUrgent));
}

TEST_F(DialogTest, FirstTabStopHasFocusAndFontIsKept) {
  HWND hDlg = OpenNav();
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kName);
  HFONT hf = (HFONT)SendMessage(hDlg, WM_GETFONT, 0, 0);
  EXPECT_NE(hf, 0);
  // Dialog units follow the template's font: 4 horizontal units are one average character.
  RECT rc = {0, 0, 4, 8};
  MapDialogRect(hDlg, &rc);
  EXPECT_GT(rc.right, 2);
  EXPECT_GT(rc.bottom, 6);
  RECT edit;
  GetWindowRect(GetDlgItem(hDlg, kName), &edit);
  // The expected width uses the base just measured, for an edit 80 units wide: if 4 units map to 6
  // pixels, it must be 80 * 6 / 4 = 120 pixels.
  EXPECT_EQ(edit.right - edit.left, 80 * rc.right / 4);
}

namespace {
// Ends the dialog from within WM_INITDIALOG and answers with the creation parameter, so the result
// has to survive an end that comes during creation.
BOOL EndOnInit(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    EndDialog(hDlg, (int)lParam);
    return TRUE;
  }
  return FALSE;
}

// The results 42 and 7 differ from the ids IDOK and IDCANCEL and from the failure value -1, so the
// number DialogBox returns tells which way the dialog closed.
BOOL OkOnCommand(HWND hDlg, UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
    EndDialog(hDlg, w == IDOK ? 42 : 7);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

struct Script {
  HWND owner;
  bool ownerWasDisabled = false;
  int step = 0;
};

// Runs inside the modal loop. The first call finds step 0, samples the owner and then presses
// Enter; a later call finds step nonzero and returns FALSE, having no more to do. The owner is
// sampled first because it is enabled again once the dialog has ended.
BOOL PressEnter(void* ctx) {
  Script* s = (Script*)ctx;
  if (s->step++) return FALSE;
  s->ownerWasDisabled = !IsWindowEnabled(s->owner);
  TstKeyDown(VK_RETURN, '\r');
  TstKeyUp(VK_RETURN);
  return TRUE;
}
}  // namespace

TEST_F(DialogTest, ModalLoopDisablesOwnerAndAnswersEndDialog) {
  HWND owner = CreateWindow("static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
  EXPECT_EQ(DialogBoxParam(0, "NAV", owner, EndOnInit, 17), 17);
  Script s{owner};
  TstSetModalScript(PressEnter, &s);
  EXPECT_EQ(DialogBox(0, "NAV", owner, OkOnCommand), 42);
  EXPECT_TRUE(s.ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(TstFindWindow(nullptr, "Navigation"));
}

TEST_F(DialogTest, ModalLoopWithoutInputEndsAsEscape) {
  // With no script and nothing queued, the loop itself supplies the cancel, which OkOnCommand
  // turns into 7.
  EXPECT_EQ(DialogBox(0, "NAV", 0, OkOnCommand), 7);
}

// A ticking timer uses up the idle turns long before a late one presses OK: only a loop that
// awaits input lives to see it.
TEST_F(DialogTest, ModalLoopAwaitingInputOutlastsTheIdleTurns) {
  static UINT tick;
  tick = SetTimer(0, 0, 1, [](HWND, UINT, UINT, DWORD) {});
  // The callback captures nothing, so it converts to a plain timer procedure; it therefore finds
  // the dialog by its title. It kills its own timer first, so it presses OK once.
  auto pressOk = [](HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    if (HWND dlg = TstFindWindow(nullptr, "Navigation")) SendMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  for (BOOL await : {FALSE, TRUE}) {
    SCOPED_TRACE(await);
    DlgSetAwaitInput(await);
    UINT late = SetTimer(0, 0, 60000, pressOk);
    // Without awaiting, the idle turns run out first and the dialog cancels with 7; with it, the
    // loop lasts until the late timer presses OK and gives 42.
    EXPECT_EQ(DialogBox(0, "NAV", 0, OkOnCommand), await ? 42 : 7);
    // After the first run the late timer is still pending and would press OK in the next dialog.
    KillTimer(0, late);
  }
  // The fixture's SetUp and TearDown do not call DlgSetAwaitInput, so the test puts the switch
  // back itself.
  DlgSetAwaitInput(FALSE);
  KillTimer(0, tick);
}

// A scripted user that does its step at once leaves no input queued; the loop still waits for
// its next step instead of taking the empty queue for the end of input.
TEST_F(DialogTest, ModalLoopWaitsForAScriptThatLeftNothingQueued) {
  static int calls;
  // A static is initialised once per process, so a repeated run of the test needs this reset.
  calls = 0;
  TstSetModalScript(
      [](void*) -> BOOL {
        if (++calls == 1) return TRUE;   // a step that needs no input
        HWND dlg = TstFindWindow(nullptr, "Navigation");
        if (!dlg) return FALSE;
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
      },
      nullptr);
  EXPECT_EQ(DialogBox(0, "NAV", 0, OkOnCommand), 42);
  // Exactly two calls: the loop asked again after the empty step, and did not ask after the dialog
  // had ended.
  EXPECT_EQ(calls, 2);
  TstSetModalScript(nullptr, nullptr);
}

TEST_F(DialogTest, BadTemplatesFail) {
  EXPECT_EQ(DialogBox(0, "NOSUCH", 0, OkOnCommand), -1);
  EXPECT_EQ(DialogBox(0, "BROKEN", 0, OkOnCommand), -1);   // a control class that is not there
  EXPECT_EQ(CreateDialog(0, "BROKEN", 0, OkOnCommand), 0);
  // A template cut short anywhere fails instead of reading past its end.
  DlgTemplateBuilder t;
  t.Begin(WS_POPUP, 0, 0, 50, 50, "Cut");
  t.Item("button", "OK", 1, WS_VISIBLE, 1, 1, 20, 10);
  // Three bytes short, so the cut falls at the end of the only item, after a header that is still
  // whole.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)t.bytes.size() - 3);
  memcpy(GlobalLock(h), t.bytes.data(), t.bytes.size() - 3);
  GlobalUnlock(h);
  EXPECT_EQ(DialogBoxIndirect(0, h, 0, OkOnCommand), -1);
  GlobalFree(h);
}

namespace {
int g_ownClassMessages;
// Counts and forwards each message; the dialog procedure is reached through DefDlgProc, so leaving
// out that call would silence it.
LRESULT OwnDialogClass(HWND h, UINT msg, WPARAM w, LPARAM l) {
  g_ownClassMessages++;
  return DefDlgProc(h, msg, w, l);
}
}  // namespace

TEST_F(DialogTest, TemplateClassRunsThroughDefDlgProc) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = OwnDialogClass;
  // The dialog manager keeps its own data for each dialog in these extra window bytes, so a class
  // that hosts dialogs must reserve them.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = "TestDlgClass";
  ASSERT_NE(RegisterClass(&wc), 0);
  g_ownClassMessages = 0;
  HWND h = CreateDialog(0, "CUSTOM", 0, RecordProc);
  ASSERT_NE(h, 0);
  char cls[32];
  GetClassName(h, cls, sizeof cls);
  EXPECT_STREQ(cls, "TestDlgClass");
  EXPECT_GT(g_ownClassMessages, 0);
  EXPECT_EQ(DlgGetDialogProc(h), RecordProc);
  // The command travels from OwnDialogClass through DefDlgProc to RecordProc, and a single 9 shows
  // that it got there once.
  SendMessage(h, WM_COMMAND, 9, 0);
  EXPECT_EQ(Commands(), std::vector<int>{9});
}

TEST_F(DialogTest, CloseSendsCancel) {
  HWND hDlg = OpenNav();
  SendMessage(hDlg, WM_CLOSE, 0, 0);
  // Pumping also covers a cancel that is posted rather than sent.
  PumpDialog(hDlg);
  EXPECT_EQ(Commands(), std::vector<int>{IDCANCEL});
}

TEST_F(DialogTest, ItemIntegers) {
  HWND hDlg = OpenNav();
  struct Case { const char* name; const char* text; BOOL fSigned; BOOL ok; int value; };
  // The values keep to 16 bits: unsigned up to 65535, signed up to 32767, so 65536 and 32768 are
  // each the first to fail. A failure gives both FALSE and 0.
  const Case kCases[] = {
    {"plain", "123", FALSE, TRUE, 123},
    {"blanks around", "  42 ", FALSE, TRUE, 42},
    {"negative signed", "-17", TRUE, TRUE, -17},
    {"negative unsigned", "-17", FALSE, FALSE, 0},
    {"largest unsigned", "65535", FALSE, TRUE, 65535},
    {"past unsigned", "65536", FALSE, FALSE, 0},
    {"past signed", "32768", TRUE, FALSE, 0},
    {"trailing letters", "12ab", FALSE, FALSE, 0},
    {"empty", "", FALSE, FALSE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetDlgItemText(hDlg, kName, c.text);
    // -1 is neither TRUE nor FALSE, so a row fails if the flag is left unwritten.
    BOOL ok = -1;
    int v = (int)GetDlgItemInt(hDlg, kName, &ok, c.fSigned);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(v, c.value);
  }
  SetDlgItemInt(hDlg, kName, (UINT)-5, TRUE);
  char buf[16];
  GetDlgItemText(hDlg, kName, buf, sizeof buf);
  EXPECT_STREQ(buf, "-5");
  BOOL ok;
  // 0 is also a valid number; only the flag tells a missing control from a field that holds 0.
  EXPECT_EQ(GetDlgItemInt(hDlg, 999, &ok, FALSE), 0u);
  EXPECT_FALSE(ok);
}

TEST_F(DialogTest, RadioAndCheckHelpers) {
  HWND hDlg = OpenNav();
  CheckRadioButton(hDlg, kRed, kBlue, kBlue);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kRed), 0u);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kBlue), 1u);
  // The second call moves the mark back from blue to red, which shows that the old mark in the
  // range is cleared and not just a new one set.
  CheckRadioButton(hDlg, kRed, kBlue, kRed);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kRed), 1u);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kBlue), 0u);
  CheckDlgButton(hDlg, kUrgent, 1);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kUrgent), 1u);
  EXPECT_EQ(SendDlgItemMessage(hDlg, 999, WM_USER, 0, 0), 0);
  HWND hGreen = GetDlgItem(hDlg, kGreen);
  // Green is the middle of the group, so both directions are tested without wrapping.
  EXPECT_EQ(GetNextDlgGroupItem(hDlg, hGreen, FALSE), GetDlgItem(hDlg, kBlue));
  EXPECT_EQ(GetNextDlgGroupItem(hDlg, hGreen, TRUE), GetDlgItem(hDlg, kRed));
  EXPECT_EQ(GetNextDlgTabItem(hDlg, 0, FALSE), GetDlgItem(hDlg, kName));
}

namespace {
std::vector<int> g_f1Codes;
LRESULT F1Filter(int code, WPARAM, LPARAM l) {
  const MSG* m = (const MSG*)l;
  if (m->message == WM_KEYDOWN && m->wParam == VK_F1) {
    g_f1Codes.push_back(code);
    return 1;   // taken: the dialog never sees it
  }
  return 0;
}
// F1 is for the filter to take; the Escape after it passes the filter and ends the loop. The step
// counter behind ctx makes the script act once for each reset.
BOOL PressF1ThenEscape(void* ctx) {
  int* step = (int*)ctx;
  if ((*step)++) return FALSE;
  TstKeyDown(VK_F1);
  TstKeyUp(VK_F1);
  TstKeyDown(VK_ESCAPE, 0x1B);
  TstKeyUp(VK_ESCAPE);
  return TRUE;
}
}  // namespace

TEST_F(DialogTest, MessageFilterSeesEachKeyOnceWithTheLoopsCode) {
  SetWindowsHookEx(WH_MSGFILTER, F1Filter, 0, 0);
  int step = 0;
  TstSetModalScript(PressF1ThenEscape, &step);
  g_f1Codes.clear();
  EXPECT_EQ(DialogBox(0, "NAV", 0, OkOnCommand), 7);
  // One entry means the key press went through the filter once; F1Filter does not record the key's
  // release.
  EXPECT_EQ(g_f1Codes, std::vector<int>{MSGF_DIALOGBOX});
  // The script stays installed, so resetting its counter is enough to play the same keys to the
  // message box.
  step = 0;
  g_f1Codes.clear();
  // The box needs a Cancel button for Escape to have an answer.
  EXPECT_EQ(MessageBox(0, "x", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(g_f1Codes, std::vector<int>{MSGF_MESSAGEBOX});
}
