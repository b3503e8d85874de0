// The debugger on the IDE: the Break commands, the animation modes and their check marks, the
// break at a statement with the Debug dialog driven by a script (Step, Step Over, Continue,
// Halt, Eval), and slow animation on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "editor/debug.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/wob.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "resources/fdxids.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "table/table.h"
#include "shell/prefs.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"
#include "tests/table/celltext.h"
#include "tests/filetext.h"

namespace {

// What the script does at the stops, one action each time the break's loop waits: "step",
// "over", "continue", "halt", "eval:TEXT", "shot:PATH", and what it saw: "stop:STATEMENT" at
// each new stop with the dialog's caption checked, "eval:RESULT" after an Eval.
struct Script {
  std::vector<std::string> actions;
  size_t next = 0;
  bool awaitStop = true, awaitEval = false;
  std::vector<std::string> log;
  std::vector<std::string> captions;
  std::vector<std::string> evals;   // DbgEvalText results asked at the first stop
  std::vector<std::string> evalTexts;
  std::string afterHalt;            // posted to the frame right behind Halt
  std::function<void(Script*)> atAction;   // "call" runs it
};

BOOL Drive(void* ctx) {
  auto* s = (Script*)ctx;
  HWND dlg = DbgDebugDialog();
  if (!dlg || !DbgIsStopped()) return FALSE;
  // A modal dialog over the stop gets the actions that call the test's own code.
  if (s->next < s->actions.size() && s->actions[s->next] == "call" && s->atAction) {
    s->next++;
    s->atAction(s);
    return TRUE;
  }
  if (s->awaitStop) {
    s->awaitStop = false;
    s->log.push_back("stop:" + Value(RunStatementItem()));
    s->captions.push_back(TstWindowText(dlg));
    if (s->log.size() == 1)
      for (const std::string& t : s->evalTexts) s->evals.push_back(DbgEvalText(t.c_str()));
  }
  if (s->awaitEval) {
    s->awaitEval = false;
    char text[300] = "";
    GetDlgItemText(dlg, IDC_DBG_RESULT, text, sizeof text);
    s->log.push_back(std::string("eval:") + text);
  }
  if (s->next >= s->actions.size()) return FALSE;
  std::string a = s->actions[s->next++];
  if (a.rfind("eval:", 0) == 0) {
    SetDlgItemText(dlg, IDC_DBG_TEXT, a.substr(5).c_str());
    PostMessage(dlg, WM_COMMAND, IDC_DBG_EVAL, 0);
    s->awaitEval = true;
    return TRUE;
  }
  if (a == "close") {
    // Closing the frame is refused while stopped, with 2037.
    SendMessage(OedFrameWindow(), WM_CLOSE, 0, 0);
    s->log.push_back(IsWindow(OedFrameWindow()) ? "frame stays" : "frame closed");
    return Drive(ctx);
  }
  if (a == "choose") {
    PostMessage(DbgWatchWindow(), WM_COMMAND, IDC_DBG_WATCHCHOOSE, 0);
    return TRUE;
  }
  if (a == "call") {
    if (s->atAction) s->atAction(s);
    return Drive(ctx);
  }
  if (a.rfind("open:", 0) == 0) {
    PostMessage(dlg, WM_COMMAND, (WPARAM)atoi(a.c_str() + 5), 0);
    return TRUE;
  }
  if (a.rfind("lines:", 0) == 0) {
    // The lines of a list (3501 Watch Msgs, 4901 Stack Trace) in the window that holds it.
    int id = atoi(a.c_str() + 6);
    HWND holder = id == IDC_DBG_TRACELIST ? DbgWatchMsgsWindow() : TstFindWindow(nullptr, "Stack Trace");
    HWND list = holder ? GetDlgItem(holder, id) : 0;
    std::string lines = "lines:";
    for (int i = 0; list && i < (int)SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
      char text[128] = "";
      SendMessage(list, LB_GETTEXT, i, (LPARAM)text);
      lines += std::string(i ? "|" : "") + text;
    }
    s->log.push_back(lines);
    return Drive(ctx);
  }
  if (a.rfind("shot:", 0) == 0) {
    UpdateWindow(dlg);
    TstSaveScreenshot(a.substr(5).c_str());
    return Drive(ctx);
  }
  int id = a == "step" ? IDC_DBG_STEP : a == "over" ? IDC_DBG_STEPOVER : a == "halt" ? IDC_DBG_HALT
                                                                                     : IDC_DBG_CONTINUE;
  PostMessage(dlg, WM_COMMAND, id, 0);
  if (a == "halt" && !s->afterHalt.empty()) PostMessage(OedFrameWindow(), WM_COMMAND, IDM_ANIMATE, 0);
  s->awaitStop = true;
  return TRUE;
}

class Debugger : public StartedIde {
 protected:
  void SetUp() override {
    StartedIde::SetUp();
    char dir[] = "/tmp/fdxdbg_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    folder_ = dir;
    std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/debug.apt");
    ASSERT_FALSE(text.empty());
    OpenText("debug.apt", text);
  }
  // The outline text written into the case's folder and opened.
  void OpenText(const char* name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    ASSERT_EQ(OedFileOpen(path.c_str(), 0, 0), 1);
    TstPump();
  }
  void TearDown() override {
    TstSetModalScript(nullptr, nullptr);
    StartedIde::TearDown();
    std::string cmd = "rm -rf '" + folder_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  void Command(UINT id) { SendMessage(OedFrameWindow(), WM_COMMAND, id, 0); }
  void Select(HITEM item) { OedSelectAndShow(item, TRUE, 0, FALSE); }
  HITEM Statement(WORD type, const char* value) {
    HITEM item = FindByValue(type, value);
    EXPECT_NE(item, 0u) << value;
    return item;
  }
  void SetBreak(WORD type, const char* value) {
    Select(Statement(type, value));
    Command(IDM_BREAKSET);
  }
  // The run under the script, until user mode ends.
  void Run(Script* s) {
    TstSetModalScript(Drive, s);
    Command(IDM_USERMODE);
    TstPump();
    MaiEndUserModeIfDone();
    TstPump();
    TstSetModalScript(nullptr, nullptr);
    EXPECT_FALSE(WobIsUserMode());
  }
  // The break of command 527 at design time, Messages... pressed, then Continue: the Debug
  // dialog runs on with Watch Msgs open.
  void OpenWatchMsgsAtABreak() {
    Script s;
    s.actions = {"open:1106", "continue"};
    TstSetModalScript(Drive, &s);
    Command(527);
    TstPump();
    TstSetModalScript(nullptr, nullptr);
  }
  UINT MenuState(UINT id) {
    HMENU menu = GetMenu(OedFrameWindow());
    SendMessage(OedFrameWindow(), WM_INITMENU, menu, 0);
    return GetMenuState(menu, id, MF_BYCOMMAND);
  }
  std::string folder_;
};

}  // namespace

TEST_F(Debugger, BreakCommandsSetClearAndFindNextWrapping) {
  HITEM loop = Statement(ITYP_SetStmt, "i = i + 1");
  HITEM ret = Statement(ITYP_ReturnStmt, "n * 2");
  ASSERT_TRUE(loop && ret);
  // Not a statement: Set goes on to the first statement at or after the selection.
  Select(loop);
  Command(IDM_BREAKSET);
  EXPECT_TRUE(OutlIsBreakpoint(loop));
  Select(ret);
  Command(IDM_BREAKSET);
  EXPECT_TRUE(OutlIsBreakpoint(ret));
  // Find Next from the later one wraps round to the first from the root.
  Select(loop);
  Command(IDM_BREAKFINDNEXT);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), ret);
  Command(IDM_BREAKFINDNEXT);
  EXPECT_EQ(OutlNextSelected(OutlDocRoot()), loop);
  Command(IDM_BREAKCLEAR);
  EXPECT_FALSE(OutlIsBreakpoint(loop));
  EXPECT_TRUE(OutlIsBreakpoint(ret));
  Command(IDM_BREAKCLEARALL);
  EXPECT_FALSE(OutlIsBreakpoint(ret));
  // Clear on an item that is no statement changes nothing.
  HITEM fn = FindByValue(ITYP_IntFunName, "Twice");
  ASSERT_TRUE(fn);
  Select(fn);
  Command(IDM_BREAKCLEAR);
  EXPECT_FALSE(OutlIsBreakpoint(fn));
  // The Run menu offers them; Immediate only in user mode.
  for (UINT id : {IDM_BREAKSET, IDM_BREAKCLEAR, IDM_BREAKCLEARALL, IDM_BREAKFINDNEXT, IDM_ANIMATE})
    EXPECT_FALSE(MenuState(id) & MF_GRAYED) << id;
  EXPECT_TRUE(MenuState(IDM_IMMEDIATE) & MF_GRAYED);
}

TEST_F(Debugger, AnimateModesAreCheckedAndReachTheExecutor) {
  struct Case { UINT command; UINT checked; WORD flags; };
  const Case kCases[] = {
      {IDM_ANIMATE, IDM_ANIMATE, RUNDBG_Animate},
      {IDM_SLOWANIMATE, IDM_SLOWANIMATE, RUNDBG_Animate | RUNDBG_SlowAnimate},
      {IDM_NOANIMATE, IDM_NOANIMATE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    for (UINT id : {IDM_ANIMATE, IDM_SLOWANIMATE, IDM_NOANIMATE})
      EXPECT_EQ((MenuState(id) & MF_CHECKED) != 0, id == c.checked) << id;
    EXPECT_EQ(RunDebugFlags() & (RUNDBG_Animate | RUNDBG_SlowAnimate), c.flags);
  }
}

// A breakpoint in the loop: Step goes to the next statement and then into the called function;
// Eval sees the variables of the stop; Continue stops again at the breakpoint next time round.
TEST_F(Debugger, BreakpointStepIntoEvalAndContinue) {
  SetBreak(ITYP_SetStmt, "i = i + 1");
  Script s;
  s.actions = {"eval:i", "close", "step", "step", "eval:i", "eval:n", "continue", "continue", "continue"};
  // FDX_DEBUG_SHOT=path keeps a picture of the dialog stopped inside the function.
  if (const char* shot = getenv("FDX_DEBUG_SHOT")) s.actions.insert(s.actions.begin() + 5, std::string("shot:") + shot);
  Run(&s);
  const std::vector<std::string> expected = {
      "stop:i = i + 1", "eval:Number: 0", "frame stays", "stop:nTotal = nTotal + Twice( i )", "stop:n * 2",
      "eval:Number: 1", "eval:Number: 1", "stop:i = i + 1", "stop:i = i + 1"};
  EXPECT_EQ(s.log, expected);
  for (const std::string& c : s.captions) EXPECT_EQ(c, "Formidex - Debug (Stopped)");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("The application is currently stopped.", 0), 0u);
  // The dialog went with the run.
  EXPECT_EQ(DbgDebugDialog(), (HWND)0);
  EXPECT_FALSE(DbgBreakActive());
}

// The running application's windows torn down at a stop take the Debug dialog with them (which
// ends the break); the run goes on and stops at the breakpoint again with a new one.
TEST_F(Debugger, TearingDownTheApplicationsWindowsClosesTheDebugDialog) {
  SetBreak(ITYP_SetStmt, "i = i + 1");
  Script s;
  s.actions = {"call", "continue", "continue"};
  HWND before = 0;
  bool gone = false;
  s.atAction = [&](Script*) {
    before = DbgDebugDialog();
    RunDestroyUserWindows();
    gone = DbgDebugDialog() == 0 && !IsWindow(before);
  };
  Run(&s);
  EXPECT_NE(before, (HWND)0);
  EXPECT_TRUE(gone);
  EXPECT_EQ(s.log.size(), 2u);   // the two stops after it
  EXPECT_FALSE(DbgBreakActive());
}

// The break notes the run's context: the context built-in gives the statement it stopped at.
TEST_F(Debugger, TheBreakContextNamesTheStoppedStatement) {
  using ContextProc = HSTRING (*)();
  auto contextBreak = (ContextProc)(void*)KorBuiltinTable()[171 - 1];
  auto statementOf = [&] {
    HSTRING h = contextBreak();
    LONG length = 0;
    const BYTE* bytes = (const BYTE*)HSLock(h, &length);
    DWORD statement = length == 36 ? (DWORD)(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (DWORD)bytes[3] << 24) : 0xFFFFFFFF;
    HSUnlock(h);
    HSRelease(h);
    return statement;
  };
  HITEM ret = Statement(ITYP_ReturnStmt, "n * 2");
  SetBreak(ITYP_ReturnStmt, "n * 2");
  Script s;
  s.actions = {"continue", "continue", "continue"};
  Run(&s);
  EXPECT_EQ(s.log.size(), 3u);
  EXPECT_EQ(statementOf(), (DWORD)ret);
}

// Step Over on the statement that calls the function stops behind it, not inside.
TEST_F(Debugger, StepOverDoesNotStopInsideTheCall) {
  SetBreak(ITYP_SetStmt, "nTotal = nTotal + Twice( i )");
  Script s;
  s.actions = {"over", "continue", "continue", "continue"};
  Run(&s);
  const std::vector<std::string> expected = {"stop:nTotal = nTotal + Twice( i )", "stop:i < 3",
                                             "stop:nTotal = nTotal + Twice( i )",
                                             "stop:nTotal = nTotal + Twice( i )"};
  EXPECT_EQ(s.log, expected);
}

// Halt unwinds the run at the stop and drops the input queued behind it up to a paint: the
// Animate command posted after Halt never arrives.
TEST_F(Debugger, HaltUnwindsAndDropsQueuedInput) {
  SetBreak(ITYP_SetStmt, "i = i + 1");
  Script s;
  s.actions = {"halt"};
  s.afterHalt = "animate";
  Run(&s);
  EXPECT_EQ(s.log, std::vector<std::string>{"stop:i = i + 1"});
  EXPECT_FALSE(RunDebugFlags() & RUNDBG_Animate);
}

TEST_F(Debugger, EvalTextsForEachResultKind) {
  SetBreak(ITYP_SetStmt, "nTotal = nTotal + Twice( i )");
  Script s;
  s.actions = {"continue", "continue", "continue"};
  struct Case { const char* text; const char* shown; };
  const Case kCases[] = {
      {"i + 0.5", "Number: 1.5"},
      {"'ab' || 'c'", "String: abc"},
      {"SET nTotal = 40", "SET!"},
      {"nTotal", "Number: 40"},
      {"IF i = 1", "If: 1"},
      {"IF i = 2", "If: 0"},
      {"hWndForm", "Handle: 0H"},
      {"i +", "Compile error # "},
  };
  for (const Case& c : kCases) s.evalTexts.push_back(c.text);
  Run(&s);
  ASSERT_EQ(s.evals.size(), std::size(kCases));
  for (size_t k = 0; k < std::size(kCases); k++) {
    SCOPED_TRACE(kCases[k].text);
    EXPECT_EQ(s.evals[k].rfind(kCases[k].shown, 0), 0u) << s.evals[k];
  }
  // The text that does not compile is reported by the compiler as well.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Invalid expression."), std::string::npos);
  // Without a stop there is no context: an empty result.
  EXPECT_EQ(DbgEvalText("i"), "");
}

// Slow animation waits its interval on the kernel's clock after each statement shown.
TEST_F(Debugger, SlowAnimateWaitsOnTheClock) {
  PrfSetInt(IDS_KEY_SLOWANIMATE, 250);
  Command(IDM_SLOWANIMATE);
  Script s;
  DWORD start = GetTickCount();
  Run(&s);
  DWORD elapsed = GetTickCount() - start;
  // 2 + 4 loop tests + 3 x (2 + 1 in the function) + 1 statements shown, 250 ms each.
  EXPECT_GE(elapsed, 16u * 250u);
  EXPECT_TRUE(s.log.empty());
  Command(IDM_NOANIMATE);
}

// The message names of the trace: the window messages below WM_USER only, so that numbers from
// WM_USER on are never named after the application messages (or past the string table's end).
TEST_F(Debugger, MessageNamesAndTraceLines) {
  struct Case { UINT message; const char* name; BOOL app; const char* line; };
  const Case kCases[] = {
      {0x0001, "WM_CREATE", FALSE, "WM_CREATE\t0012\t0003\t00040005"},
      {0x0010, "KOM_Close", TRUE, "KOM_Close\t0012\t0003\t00040005"},
      {0x0113, "KOM_Timer", TRUE, "KOM_Timer\t0012\t0003\t00040005"},
      {0x1001, "KOM_Create", TRUE, "KOM_Create\t0012\t0003\t00040005"},
      {0x2001, "KOM_AppStartup", TRUE, "KOM_AppStartup\t0012\t0003\t00040005"},
      {0x0400, "", FALSE, "400\t0012\t0003\t00040005"},
      {0x05ED, "", FALSE, "5ed\t0012\t0003\t00040005"},
      {0x06F0, "", FALSE, "6f0\t0012\t0003\t00040005"},
      {0xA240, "", FALSE, "a240\t0012\t0003\t00040005"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    char name[40];
    EXPECT_EQ(DbgMessageName(c.message, name, sizeof name), c.app);
    EXPECT_STREQ(name, c.name);
    char line[96];
    ASSERT_TRUE(DbgFormatTraceLine(line, sizeof line, (HWND)0x12, c.message, 3, 0x40005));
    EXPECT_STREQ(line, c.line);
    // "&KOM_Msgs Only" leaves out all but the application messages.
    DbgSetAppMessagesOnly(TRUE);
    EXPECT_EQ(DbgFormatTraceLine(line, sizeof line, (HWND)0x12, c.message, 3, 0x40005), c.app);
    DbgSetAppMessagesOnly(FALSE);
  }
}

// Watch Msgs opened at a break stays open while the Debug dialog runs: what the dispatcher hands
// it is listed, except paints, cancel-mode and position changes and the debugger's own windows.
TEST_F(Debugger, WatchMsgsTracesWhileRunningOnly) {
  OpenWatchMsgsAtABreak();
  HWND dlg = DbgDebugDialog(), msgs = DbgWatchMsgsWindow();
  ASSERT_TRUE(dlg && msgs);
  EXPECT_EQ(TstWindowText(dlg), "Formidex - Debug (Running)");
  EXPECT_TRUE(RunDebugFlags() & RUNDBG_TraceOn);
  HWND frame = OedFrameWindow();
  struct Case { HWND window; UINT message; bool traced; };
  const Case kCases[] = {
      {frame, WM_LBUTTONDOWN, true},  {frame, WM_PAINT, false}, {frame, WM_CANCELMODE, false},
      {frame, WM_WINDOWPOSCHANGING, false}, {dlg, WM_LBUTTONDOWN, false},
      {GetDlgItem(dlg, IDC_DBG_STEP), WM_LBUTTONDOWN, false}, {msgs, WM_KEYDOWN, false},
      {0, KOM_AppStartup, true},
  };
  HWND list = GetDlgItem(msgs, IDC_DBG_TRACELIST);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    LRESULT before = SendMessage(list, LB_GETCOUNT, 0, 0);
    DbgTraceMessage(c.window, c.message, 1, 2);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0) - before, c.traced ? 1 : 0);
    if (c.traced) {
      EXPECT_EQ(DbgLastTracedMessage(), c.message);
    }
  }
  char last[96] = "";
  SendMessage(list, LB_GETTEXT, (WPARAM)SendMessage(list, LB_GETCURSEL, 0, 0), (LPARAM)last);
  EXPECT_STREQ(last, "KOM_AppStartup\t0000\t0001\t00000002");
  // The program's window-disabling (a modal dialog of the application) leaves them usable.
  HLOCAL disabled = MaiDisableOtherWindows(0, FALSE, 0);
  EXPECT_TRUE(IsWindowEnabled(dlg));
  EXPECT_TRUE(IsWindowEnabled(msgs));
  MaiDisableOtherWindows(0, TRUE, disabled);
  // Closing Watch Msgs ends the trace; closing the Debug dialog leaves no debugger window.
  SendMessage(msgs, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(RunDebugFlags() & RUNDBG_TraceOn);
  SendMessage(dlg, WM_COMMAND, IDC_DBG_CLOSE, 0);
  EXPECT_EQ(DbgDebugDialog(), (HWND)0);
}

// The run's own messages reach the trace through the dispatcher; the lines stay when the run
// stops (nothing is traced while stopped).
TEST_F(Debugger, TheRunsMessagesReachTheTrace) {
  OpenWatchMsgsAtABreak();
  SetBreak(ITYP_SetStmt, "nTotal = 0");
  Script s;
  s.actions = {"lines:3501", "continue"};
  Run(&s);
  ASSERT_EQ(s.log.size(), 2u);
  EXPECT_EQ(s.log[1], "lines:KOM_AppStartup\t0000\t0000\t00000000");
}

// Stack Trace: the current statement's function first, then the message action that called it.
TEST_F(Debugger, StackTraceLines) {
  SetBreak(ITYP_ReturnStmt, "n * 2");
  Script s;
  std::string shown;
  s.atAction = [&](Script*) {
    // Choosing the caller's line shows the statement that called.
    HWND list = GetDlgItem(TstFindWindow(nullptr, "Stack Trace"), IDC_DBG_STACKLIST);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(GetParent(list), WM_COMMAND, IDC_DBG_STACKLIST, MAKELONG(list, LBN_SELCHANGE));
    shown = Value(OutlNextSelected(OutlDocRoot()));
  };
  s.actions = {"open:1110", "lines:4901", "call", "continue", "continue", "continue"};
  Run(&s);
  EXPECT_EQ(shown, "nTotal = nTotal + Twice( i )");
  ASSERT_GE(s.log.size(), 2u);
  EXPECT_EQ(s.log[1].rfind("lines:Function Twice|On KOM_AppStartup", 0), 0u) << s.log[1];
  // Outside any function or message action.
  EXPECT_EQ(DbgFormatStackLine(FindByValue(ITYP_IntFunName, "Twice")), "HUH?");
  EXPECT_EQ(DbgFormatStackLine(0), "HUH?");
}


// Watch Variables opened at a stop: the five default names, then the watches given, each
// evaluated in the stop's registers; what does not evaluate reads "Cannot Evaluate!".
TEST_F(Debugger, WatchVariablesEvaluateAtTheStop) {
  SetBreak(ITYP_ReturnStmt, "n * 2");
  Script s;
  std::vector<std::string> defaults, values, cells;
  s.atAction = [&](Script*) {
    for (int i = 0; i < DbgWatchCount(); i++) defaults.push_back(DbgWatchText(i) + "=" + DbgWatchValue(i));
    DbgSetWatches({"i", "nTotal", "n", "'x' || 'y'", "i +", "a watch expression that is longer than forty characters"});
    for (int i = 0; i < DbgWatchCount(); i++) values.push_back(DbgWatchValue(i));
    HWND grid = GetDlgItem(DbgWatchWindow(), IDC_DBG_WATCHPLACE);
    for (int i = 0; i < 2; i++) cells.push_back(TstTableCellText(grid, i, 0) + "=" + TstTableCellText(grid, i, 1));
  };
  s.actions = {"open:1107", "call", "continue", "continue", "continue"};
  if (const char* shot = getenv("FDX_DEBUG_SHOT")) s.actions.insert(s.actions.begin() + 2, std::string("shot:") + shot);
  Run(&s);
  EXPECT_EQ(defaults, (std::vector<std::string>{"hWndMDI=0h", "hWndForm=0h", "hWndItem=0h", "wParam=0", "lParam=0"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "0", "1", "xy", "Cannot Evaluate!", "Cannot Evaluate!"}));
  EXPECT_EQ(DbgWatchText(5), "a watch expression that is longer than forty characters");
  EXPECT_EQ(cells, (std::vector<std::string>{"i=1", "nTotal=0"}));
  // Another application opened: the list goes.
  ASSERT_EQ(OedFileOpen((std::string(FDX_SOURCE_DIR) + "/samples/compute.apt").c_str(), 0, 0), 1);
  EXPECT_EQ(DbgWatchCount(), 0);
}

// The application's own "DebugDialog" replaces the Debug dialog: the break makes it and tells it
// through KOM_DebugBreak. A breakpoint inside its actions does not stop; its end ends the break.
TEST_F(Debugger, TheApplicationsOwnDebugDialog) {
  std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/debug.apt");
  const std::string dialog =
      "\tDialog Box: DebugDialog\n\t\tClass:\n\t\tTitle: Own Debugger\n\t\tDisplay Settings\n"
      "\t\t\tVisible? Yes\n\t\t\tAutomatically Created at Runtime? No\n\t\t\tType of Dialog: Modeless\n"
      "\t\tContents\n\t\tFunctions\n\t\tWindow Parameters\n\t\tWindow Variables\n\t\tMessage Actions\n"
      "\t\t\tOn KOM_DebugBreak\n\t\t\t\tSet nTotal = nTotal + 100\n"
      "\t\t\t\tCall KorSetWindowText( hWndForm, 'broke' )\n";
  OpenText("own.apt", text + dialog);
  SetBreak(ITYP_SetStmt, "nTotal = nTotal + 100");
  SetBreak(ITYP_SetStmt, "i = 0");
  struct Seen { int broke = 0; bool debugDialog = false; } seen;
  TstSetModalScript([](void* ctx) -> BOOL {
    auto* seen = (Seen*)ctx;
    if (DbgDebugDialog()) seen->debugDialog = true;
    HWND own = TstFindWindow(nullptr, "broke");
    if (!own) return FALSE;
    seen->broke++;
    DestroyWindow(own);
    return TRUE;
  }, &seen);
  Command(IDM_USERMODE);
  TstPump();
  MaiEndUserModeIfDone();
  TstPump();
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(seen.broke, 1);
  EXPECT_FALSE(seen.debugDialog);
  EXPECT_FALSE(DbgBreakActive());
  EXPECT_FALSE(WobIsUserMode());
}

std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  for (int i = 0; i < (int)SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
    char text[128] = "";
    SendMessage(list, LB_GETTEXT, i, (LPARAM)text);
    lines.push_back(text);
  }
  return lines;
}

// Select Watch Variables from Watch Variables at a stop: the scope of the stop comes selected
// with its variables; the global Variables add the system variables; Add All skips what is
// there; OK makes the list the watch list, evaluated at once.
TEST_F(Debugger, SelectWatchVariables) {
  SetBreak(ITYP_ReturnStmt, "n * 2");
  Script s;
  std::vector<std::string> first, globals, afterAddAll;
  std::string scope;
  bool addEnabled = true;
  s.atAction = [&](Script*) {
    HWND dlg = TstFindWindow(nullptr, "Select Watch Variables");
    ASSERT_TRUE(dlg);
    HWND scopes = GetDlgItem(dlg, IDC_SEL_SCOPES);
    char text[128] = "";
    SendMessage(scopes, LB_GETTEXT, (WPARAM)SendMessage(scopes, LB_GETCURSEL, 0, 0), (LPARAM)text);
    scope = text;
    first = ListLines(GetDlgItem(dlg, IDC_SEL_CANDIDATES));
    addEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_SEL_ADD));
    // The global Variables: typing selects the scope whose text begins so.
    SetDlgItemText(dlg, IDC_SEL_NAME, "Var");
    globals = ListLines(GetDlgItem(dlg, IDC_SEL_CANDIDATES));
    SendMessage(dlg, WM_COMMAND, IDC_SEL_ADDALL, 0);
    afterAddAll = ListLines(GetDlgItem(dlg, IDC_SEL_WATCHES));
    SendMessage(dlg, WM_COMMAND, IDC_SEL_CLEARALL, 0);
    SendDlgItemMessage(dlg, IDC_SEL_CANDIDATES, LB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, IDC_SEL_CANDIDATES, MAKELONG(GetDlgItem(dlg, IDC_SEL_CANDIDATES), LBN_DBLCLK));
    // An edited text of its own, trimmed.
    SetDlgItemText(dlg, IDC_SEL_EDIT, "  i * 10 ");
    SendDlgItemMessage(dlg, IDC_SEL_EDIT, EM_SETMODIFY, TRUE, 0);
    SendMessage(dlg, WM_COMMAND, IDC_SEL_EDITADD, 0);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  };
  s.actions = {"open:1107", "choose", "call", "continue", "continue", "continue"};
  Run(&s);
  EXPECT_EQ(scope, "Function: Twice");
  EXPECT_EQ(first, std::vector<std::string>{"n"});
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ(globals, (std::vector<std::string>{"i", "nTotal", "hWndMDI", "hWndForm", "hWndItem", "wParam",
                                               "lParam", "SqlDatabase", "SqlUser", "SqlPassword"}));
  EXPECT_EQ(afterAddAll, (std::vector<std::string>{"hWndMDI", "hWndForm", "hWndItem", "wParam", "lParam", "i",
                                                   "nTotal", "SqlDatabase", "SqlUser", "SqlPassword"}));
  ASSERT_EQ(DbgWatchCount(), 2);
  EXPECT_EQ(DbgWatchText(0), "nTotal");
  EXPECT_EQ(DbgWatchText(1), "i * 10");
}

// Immediate while the run yields inside its code: the run stops at a statement soon after.
TEST_F(Debugger, ImmediateWhileRunningStopsTheRun) {
  // Slow animation without a pause: the run yields every other statement. Compiled first, so
  // that the compile's progress loop does not take the command.
  PrfSetInt(IDS_KEY_SLOWANIMATE, 0);
  Command(IDM_SLOWANIMATE);
  Command(IDM_COMPILE);
  PostMessage(OedFrameWindow(), WM_COMMAND, IDM_IMMEDIATE, 0);
  Script s;
  s.actions = {"continue"};
  Run(&s);
  Command(IDM_NOANIMATE);
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_GT(s.log[0].size(), std::string("stop:").size());   // at a statement
}
