// The statement executor, internal functions and user mode: outlines compiled and run from their
// start-up action, with the globals read back; the routing results of messages; the limits of
// the context stack and the nesting levels; halting after an error; the yield interval.
#include "runtime/exec.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "compiler/clsmodel.h"
#include "compiler/driver.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/eval.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "tests/runtime/run_fixture.h"

namespace {

int g_pumps = 0;
void CountPump() { g_pumps++; }

class ExecTest : public RunOutlineTest {
 protected:
  void TearDown() override {
    if (RunIsUserMode()) RunEndUserMode();
    RunSetYieldPump(nullptr);
    RunOutlineTest::TearDown();
  }
};

// ---- statements ---------------------------------------------------------------------------------

enum : WORD {
  IF = ITYP_IfStmt, ELSEIF = ITYP_ElseIfStmt, ELSE = ITYP_ElseStmt, SET = ITYP_SetStmt,
  WHILE = ITYP_WhileStmt, LOOP = ITYP_LoopStmt, BREAK = ITYP_BreakStmt, SELECT = ITYP_JumpStmt,
  CASE = ITYP_JumpCase, DEFAULT = ITYP_JumpDefault, RETURN = ITYP_ReturnStmt, CALL = ITYP_FunctionCall,
};

struct FlowCase {
  const char* name;
  std::vector<Line> lines;
  const char* n;   // the value of n after the start-up action
};

TEST_F(ExecTest, ControlFlow) {
  const std::vector<FlowCase> cases = {
      {"empty true branch skips the Else If and Else",
       {{0, IF, "1 = 1"}, {0, ELSEIF, "1 = 1"}, {1, SET, "n = 2"}, {0, ELSE, ""}, {1, SET, "n = 3"}, {0, SET, "n = n + 10"}},
       "10"},
      {"Else If chosen",
       {{0, IF, "1 = 2"}, {1, SET, "n = 1"}, {0, ELSEIF, "2 = 2"}, {1, SET, "n = 2"}, {0, ELSE, ""}, {1, SET, "n = 3"}},
       "2"},
      {"Else chosen", {{0, IF, "1 = 2"}, {1, SET, "n = 1"}, {0, ELSEIF, "2 = 3"}, {1, SET, "n = 2"}, {0, ELSE, ""}, {1, SET, "n = 3"}}, "3"},
      {"empty Else after a false If", {{0, IF, "1 = 2"}, {1, SET, "n = 1"}, {0, ELSE, ""}, {0, SET, "n = 4"}}, "4"},
      {"While sums", {{0, SET, "i = 0"}, {0, WHILE, "i < 10"}, {1, SET, "i = i + 1"}, {1, SET, "n = n + i"}}, "55"},
      {"While with an empty body is passed over", {{0, WHILE, "1 = 1"}, {0, SET, "n = 7"}}, "7"},
      {"Loop with an empty body is passed over", {{0, LOOP, ""}, {0, SET, "n = 8"}}, "8"},
      {"Break leaves the Loop",
       {{0, LOOP, ""}, {1, SET, "n = n + 1"}, {1, IF, "n >= 5"}, {2, BREAK, ""}, {0, SET, "n = n * 10"}},
       "50"},
      {"Case falls through into the next Case",
       {{0, SET, "k = 2"}, {0, SELECT, "k"}, {1, CASE, "1"}, {2, SET, "n = n + 1"}, {1, CASE, "2"},
        {2, SET, "n = n + 10"}, {1, CASE, "3"}, {2, SET, "n = n + 100"}, {2, BREAK, ""}, {1, DEFAULT, ""},
        {2, SET, "n = n + 1000"}, {0, SET, "n = n + 5"}},
       "115"},
      {"Case falls through into the Default's statements",
       {{0, SET, "k = 3"}, {0, SELECT, "k"}, {1, CASE, "3"}, {2, SET, "n = n + 100"}, {1, DEFAULT, ""},
        {2, SET, "n = n + 1000"}, {0, SET, "n = n + 5"}},
       "1105"},
      {"no match and no Default", {{0, SELECT, "9"}, {1, CASE, "1"}, {2, SET, "n = 1"}, {0, SET, "n = n + 5"}}, "5"},
      {"no match and an empty Default", {{0, SELECT, "9"}, {1, CASE, "1"}, {2, SET, "n = 1"}, {1, DEFAULT, ""}, {0, SET, "n = n + 5"}}, "5"},
      {"no match runs the Default", {{0, SELECT, "9"}, {1, CASE, "1"}, {2, SET, "n = 1"}, {1, DEFAULT, ""}, {2, SET, "n = 6"}}, "6"},
      {"Return ends the action", {{0, SET, "n = 1"}, {0, RETURN, "0"}, {0, SET, "n = 2"}}, "1"},
      // Loop bodies of Set statements and Whiles, with the steps out of them.
      {"nested Whiles, the inner one last in the outer body",
       {{0, SET, "i = 0"}, {0, WHILE, "i < 3"}, {1, SET, "i = i + 1"}, {1, SET, "k = 0"}, {1, WHILE, "k < i"},
        {2, SET, "k = k + 1"}, {2, SET, "n = n + 1"}, {0, SET, "n = n * 10"}},
       "60"},
      {"a While body ending in an If",
       {{0, SET, "i = 0"}, {0, WHILE, "i < 4"}, {1, SET, "i = i + 1"}, {1, IF, "i = 2"}, {2, SET, "n = n + 10"},
        {0, SET, "n = n + i"}},
       "14"},
      {"a While never entered, last in the action", {{0, SET, "n = 3"}, {0, WHILE, "n > 5"}, {1, SET, "n = 0"}}, "3"},
      {"a While inside a Case falls through into the next Case",
       {{0, SELECT, "1"}, {1, CASE, "1"}, {2, SET, "i = 0"}, {2, WHILE, "i < 2"}, {3, SET, "i = i + 1"},
        {1, CASE, "2"}, {2, SET, "n = i * 100"}},
       "200"},
      {"Break out of a While of Set statements",
       {{0, SET, "i = 0"}, {0, WHILE, "1 = 1"}, {1, SET, "i = i + 1"}, {1, IF, "i = 5"}, {2, BREAK, ""},
        {1, SET, "n = n + i"}, {0, SET, "n = n + 1000"}},
       "1010"},
      {"Return inside a While", {{0, WHILE, "1 = 1"}, {1, SET, "n = n + 1"}, {1, IF, "n = 3"}, {2, RETURN, "0"}}, "3"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    Var(ITYP_NumberVar, "i");
    Var(ITYP_NumberVar, "k");
    On("KOM_AppStartup", c.lines);
    Run();
    EXPECT_EQ(Number(n), c.n);
    EXPECT_TRUE(g_reports.empty());
  }
}

// A Break whose target is an outer Loop (a named Break) continues behind that Loop. The item
// type of Break holds no text, so the target is stored into the compiled Break here.
TEST_F(ExecTest, BreakToAnOuterLoop) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM on = On("KOM_AppStartup", {{0, LOOP, "outer"}, {1, LOOP, "inner"}, {2, SET, "n = n + 1"}, {2, IF, "n = 3"},
                                   {3, BREAK, ""}, {1, SET, "n = 1000"}, {0, SET, "n = n * 10"}});
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  HITEM outer = OutlGetFirstChild(on);
  HITEM brk = OutlGetFirstChild(OutlGetNextSibling(OutlGetFirstChild(OutlGetFirstChild(outer))));
  ASSERT_EQ(OutlItemType(brk), ITYP_BreakStmt);
  BYTE b[4];
  SetDword(b, 0, outer);
  ASSERT_TRUE(AttrSet(brk, ATAG_LONG, b, 4));
  ASSERT_TRUE(RunBeginRun(FALSE));
  EXPECT_EQ(Number(n), "30");
}

// ---- internal functions -------------------------------------------------------------------------------

TEST_F(ExecTest, StringAndReceiveStringParameters) {
  HITEM a = Var(ITYP_StringVar, "a");
  HITEM b = Var(ITYP_StringVar, "b");
  HITEM c = Var(ITYP_StringVar, "c");
  HITEM n = Var(ITYP_NumberVar, "n");
  Function("fnTouch", ITYP_NumberVar, {{ITYP_StringVar, "s"}, {ITYP_RetStringVar, "r"}, {ITYP_RetNumberVar, "x"}},
           {{0, SET, "s = s || 'x'"}, {0, SET, "r = r || 'y'"}, {0, SET, "x = x + 1"}, {0, RETURN, "2"}});
  Function("fnBang", ITYP_StringVar, {{ITYP_StringVar, "s"}}, {{0, RETURN, "s || '!'"}});
  Function("fnNothing", ITYP_StringVar, {}, {{0, SET, "n = n + 100"}});
  On("KOM_AppStartup", {{0, SET, "a = 'A'"}, {0, SET, "b = 'B'"}, {0, CALL, "fnTouch(a, b, n)"},
                        {0, CALL, "fnTouch(a, b, n)"}, {0, SET, "c = fnBang(a) || fnNothing()"}});
  Run();
  EXPECT_EQ(String(a), "A");
  EXPECT_EQ(String(b), "Byy");
  EXPECT_EQ(String(c), "A!");
  EXPECT_EQ(Number(n), "102");
  // Each variable holds the only reference to its string.
  // The strings made by the run are held by their variables alone.
  for (HITEM v : {b, c}) EXPECT_EQ(HSGetRef(GetDword(Global(v), 0)), 1) << String(v);
  EXPECT_EQ(RunNestingLevel(), 0);
  EXPECT_EQ(RunContextDepth(), 0);
}

TEST_F(ExecTest, RecursionAndLocals) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM s = Var(ITYP_StringVar, "s");
  Function("fnFact", ITYP_NumberVar, {{ITYP_NumberVar, "k"}},
           {{0, IF, "k <= 1"}, {1, RETURN, "1"}, {0, RETURN, "k * fnFact(k - 1)"}});
  Function("fnRepeat", ITYP_StringVar, {{ITYP_StringVar, "t"}, {ITYP_NumberVar, "count"}},
           {{0, SET, "acc = ''"}, {0, WHILE, "count > 0"}, {1, SET, "acc = acc || t"}, {1, SET, "count = count - 1"},
            {0, RETURN, "acc"}},
           {{ITYP_StringVar, "acc"}});
  On("KOM_AppStartup", {{0, SET, "n = fnFact(12)"}, {0, SET, "s = fnRepeat('ab', 3) || fnRepeat('c', 2)"}});
  Run();
  EXPECT_EQ(Number(n), "479001600");
  EXPECT_EQ(String(s), "abababcc");
  EXPECT_EQ(HSGetRef(GetDword(Global(s), 0)), 1);
}

// A call's arguments are evaluated in order before the call, each as its own expression: calls
// with side effects, a short circuit inside an argument, a call inside an argument's operands.
// A variable read beside a call that changes it is read where it stands: before the call when it
// comes first, after it when it comes after; those statements run three times in a loop, so that
// their kept steps (the reads folded into the arithmetic) run as well as the first walk.
TEST_F(ExecTest, ArgumentsEvaluatedInOrderBeforeTheCall) {
  const struct {
    const char* set;
    const char* r;
    const char* n;
    int times = 1;
  } cases[] = {
      {"r = fnPair(fnBump(), fnBump())", "12", "2"},
      {"r = fnPair(fnBump() + fnBump() * 10, fnBump())", "213", "3"},
      {"r = fnPair(n > 0 AND fnBump() > 0, 7)", "7", "0"},
      {"r = fnPair(n = 0 OR fnBump() > 0, fnBump())", "11", "1"},
      {"r = fnPair(fnPair(fnBump(), 2), fnPair(3, fnBump()))", "152", "2"},
      // A function that ends on a Set returns 0; the caller's operands stay where they were.
      {"r = fnPair(fnBump(), fnSetTwice()) + fnSetTwice()", "10", "3"},
      {"r = n + fnBump()", "5", "3", 3},
      {"r = fnBump() + n", "6", "3", 3},
      {"r = fnBump() * 10 + n", "33", "3", 3},
      {"r = n - fnBump() * n", "-7", "3", 3},
      {"n = n + fnBump()", "0", "7", 3},
      {"n = fnBump() + n", "0", "14", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    HITEM r = Var(ITYP_NumberVar, "r");
    Function("fnBump", ITYP_NumberVar, {}, {{0, SET, "n = n + 1"}, {0, RETURN, "n"}});
    Function("fnPair", ITYP_NumberVar, {{ITYP_NumberVar, "a"}, {ITYP_NumberVar, "b"}}, {{0, RETURN, "a * 10 + b"}});
    Function("fnSetTwice", ITYP_NumberVar, {}, {{0, SET, "n = n + 1"}, {0, SET, "n = n * 1"}});
    Var(ITYP_NumberVar, "k");
    if (c.times == 1) {
      On("KOM_AppStartup", {{0, SET, "n = 0"}, {0, SET, c.set}});
    } else {
      std::string loop = "k < " + std::to_string(c.times);
      On("KOM_AppStartup", {{0, SET, "n = 0"}, {0, SET, "r = 0"}, {0, SET, "k = 0"}, {0, WHILE, loop.c_str()},
                            {1, SET, c.set}, {1, SET, "k = k + 1"}});
    }
    Run();
    EXPECT_EQ(Number(r), c.r);
    EXPECT_EQ(Number(n), c.n);
    EXPECT_TRUE(g_reports.empty());
  }
}

// The strings a call makes go with it: the callee's copy of a String parameter and the string
// an argument's expression made. Thousands of calls on a long string would fill the heaps if one
// stayed.
TEST_F(ExecTest, CallsLeaveNoStringsBehind) {
  for (const char* call : {"n = n + fnLength(a)", "n = n + fnLength(a || 'x')", "n = n + fnReceive(a)"}) {
    SCOPED_TRACE(call);
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    HITEM a = Var(ITYP_StringVar, "a");
    Var(ITYP_NumberVar, "i");
    Function("fnLength", ITYP_NumberVar, {{ITYP_StringVar, "s"}}, {{0, RETURN, "1"}});
    Function("fnReceive", ITYP_NumberVar, {{ITYP_RetStringVar, "s"}}, {{0, RETURN, "1"}});
    On("KOM_AppStartup", {{0, SET, "a = 'abcdefghijklmnopqrstuvwxyz0123456789'"}, {0, SET, "i = 0"},
                          {0, WHILE, "i < 5"}, {1, SET, "a = a || a"}, {1, SET, "i = i + 1"},
                          {0, SET, "n = 0"}, {0, WHILE, "n < 3000"}, {1, SET, call}});
    Run();
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(Number(n), "3000");
    EXPECT_EQ(HSGetRef(GetDword(Global(a), 0)), 1);
  }
}

// Arrays of globals and of a function's locals are made by the run and filled by its loops;
// a local array goes with its call, the global ones with the end of the run.
TEST_F(ExecTest, ArraysOfGlobalsAndLocals) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM s = Var(ITYP_StringVar, "s");
  Var(ITYP_NumberVar, "sq[1:10]");
  Var(ITYP_StringVar, "names[*]");
  Function("fnSumTo", ITYP_NumberVar, {{ITYP_NumberVar, "k"}},
           {{0, SET, "i = 0"}, {0, WHILE, "i < k"}, {1, SET, "part[i] = i * i"}, {1, SET, "i = i + 1"},
            {0, SET, "total = 0"}, {0, SET, "i = 0"}, {0, WHILE, "i < k"}, {1, SET, "total = total + part[i]"},
            {1, SET, "i = i + 1"}, {0, RETURN, "total"}},
           {{ITYP_NumberVar, "i"}, {ITYP_NumberVar, "total"}, {ITYP_NumberVar, "part[*]"}});
  On("KOM_AppStartup", {{0, SET, "n = 1"}, {0, WHILE, "n <= 10"}, {1, SET, "sq[n] = n * n"}, {1, SET, "n = n + 1"},
                        {0, SET, "names[0] = 'a'"}, {0, SET, "names[20] = 'z'"},
                        {0, SET, "s = names[0] || names[5] || names[20]"},
                        {0, SET, "n = sq[3] + sq[10] + fnSumTo(5) + fnSumTo(4)"}});
  Run();
  EXPECT_EQ(Number(n), "153");   // 9 + 100 + 30 + 14
  EXPECT_EQ(String(s), "az");
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(ArrCount(), 3);      // the two globals and strArgArray; the locals went with their calls
  RunEndUserMode();
  EXPECT_EQ(ArrCount(), 0);
}

// A menu entry's Enabled when (and so Checked when) is evaluated in the running application; outside
// a run, or when the condition fails, the entry keeps its default (-1).
TEST_F(ExecTest, MenuConditionsAreEvaluatedInTheRun) {
  Var(ITYP_BooleanVar, "bOn");
  Var(ITYP_NumberVar, "nZero");
  HITEM form = Insert(app, ITYP_FormWindow, "frm");
  HITEM menu = OutlFindChild(form, ITYP_Menu, FALSE);
  if (!menu) menu = Insert(form, ITYP_Menu, "");
  HITEM save = Insert(menu, ITYP_MenuItem, "Save");
  HITEM quit = Insert(menu, ITYP_MenuItem, "Quit");
  HITEM enable = OutlFindChild(save, ITYP_EnableWhen, TRUE);
  HITEM failing = OutlFindChild(quit, ITYP_EnableWhen, TRUE);
  ASSERT_TRUE(enable && failing);
  ASSERT_TRUE(AttrSetValueText(enable, ATTR_OWN, "bOn", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(failing, ATTR_OWN, "1 / nZero > 0", 0, FALSE));
  On("KOM_AppStartup", {{0, SET, "bOn = TRUE"}});
  EXPECT_EQ(RunEvalWindowCondition(0, enable), -1);   // not running
  Run();
  EXPECT_EQ(RunEvalWindowCondition(0, enable), 1);
  // An empty condition leaves the entry as it is by default.
  EXPECT_EQ(RunEvalWindowCondition(0, OutlFindChild(quit, ITYP_CheckWhen, TRUE)), -1);
  SetWord(Global(OutlFindChild(variables, ITYP_BooleanVar, FALSE)), 0, 0);
  EXPECT_EQ(RunEvalWindowCondition(0, enable), 0);
  // The division by zero asks whether to halt: No goes on with a null quotient (false); Yes
  // halts the run, and the entry keeps its default.
  g_answerHalt = FALSE;
  EXPECT_EQ(RunEvalWindowCondition(0, failing), 0);
  EXPECT_EQ(g_reports, std::vector<UINT>{3624});
  g_answerHalt = TRUE;
  EXPECT_EQ(RunEvalWindowCondition(0, failing), -1);
  EXPECT_TRUE(RunIsHalted());
  EXPECT_EQ(RunEvalWindowCondition(0, enable), -1);
  EXPECT_EQ(RunContextDepth(), 0);
}

// The program's arguments reach nArgCount and strArgArray from index 0; with none, element 0 is
// the null string. More arguments than the variable's first 41 elements are all kept.
TEST_F(ExecTest, ApplicationArguments) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM s = Var(ITYP_StringVar, "s");
  On("KOM_AppStartup", {{0, SET, "n = nArgCount"},
                        {0, SET, "s = strArgArray[0] || '|' || strArgArray[2] || '|' || strArgArray[44]"}});
  std::vector<std::string> many;
  for (int i = 0; i < 45; i++) many.push_back("a" + std::to_string(i));
  struct {
    std::vector<std::string> args;
    const char* n;
    const char* s;
  } cases[] = {{{}, "0", "||"}, {{"alpha", "", "gamma"}, "3", "alpha|gamma|"}, {many, "45", "a0|a2|a44"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.n);
    RunSetAppArguments(c.args);
    Run();
    EXPECT_EQ(Number(n), c.n);
    EXPECT_EQ(String(s), c.s);
    EXPECT_TRUE(g_reports.empty());
    RunEndUserMode();
    EXPECT_EQ(ArrCount(), 0);
  }
  RunSetAppArguments({});
}

// A function of another window, called through its handle: it runs on that window's variables,
// and the caller's registers are back after it. Window 0 is the fatal 3621. A class message sent
// there runs on the window's class data with its own wParam and lParam, and gives its result.
// Windows of the tests: a handle with its outline item and variable block.
struct TestWindow {
  HWND handle;
  HITEM item;
  std::vector<BYTE> block;
};
std::vector<TestWindow> g_windows;
TestWindow* FindWindow(HWND h) {
  for (auto& w : g_windows)
    if (w.handle == h) return &w;
  return nullptr;
}
HITEM TestWindowItem(HWND h) { return FindWindow(h) ? FindWindow(h)->item : 0; }
BYTE* TestWindowBlock(HWND h) { return FindWindow(h) ? FindWindow(h)->block.data() : nullptr; }
const RunUserModeHooks kTestWindowHooks = {TestWindowItem, TestWindowBlock, nullptr, nullptr, nullptr, nullptr, nullptr};
const RunWindowHooks kTestWindowVariables = {TestWindowBlock};
const HWND kOther = (HWND)0x2468;

TEST_F(ExecTest, FunctionOfAnotherWindow) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM hG = Var(ITYP_WindowVar, "hG");
  HITEM nLate = Var(ITYP_NumberVar, "nLate");
  // The window's class has a message of its own, which its function sends (a class message).
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsForm");
  Insert(OutlFindChild(cls, ITYP_ClassVars, FALSE), ITYP_NumberVar, "nI");
  HITEM on = Insert(OutlFindChild(cls, ITYP_OnActions, FALSE), ITYP_OnMessage, "KOM_User");
  Insert(on, RETURN, "wParam * 10 + lParam + nI");
  // Late-bound calls from the class: the window's own fnHook replaces the class's; a call of a
  // function that the window does not have, made as a statement, does nothing.
  functions = OutlFindChild(cls, ITYP_ClassFunctions, FALSE);
  Function("fnHook", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, RETURN, "k"}});
  Function("fnLate", ITYP_NumberVar, {}, {{0, RETURN, "..fnHook(5) + fnHook(1000)"}});
  HITEM other = Insert(app, ITYP_FormWindow, "frmOther");
  ASSERT_TRUE(ClsSetItemClassName(other, "clsForm"));
  HITEM nW = Insert(OutlFindChild(other, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW");
  functions = OutlFindChild(other, ITYP_WindowFunctions, FALSE);
  Function("fnAdd", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, SET, "nW = nW + k"}, {0, RETURN, "nW"}});
  Function("fnAsk", ITYP_NumberVar, {}, {{0, SET, "nI = 3"}, {0, RETURN, "KorSendClassMessage(KOM_User, 7, 2) * 1000 + wParam"}});
  Function("fnHook", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, RETURN, "k * 2 + nW + nI"}});
  Function("fnLateOfWindow", ITYP_NumberVar, {}, {{0, RETURN, "fnLate()"}});
  On("KOM_User", {{0, SET, "n = hG.frmOther.fnAdd(3)"}, {0, SET, "n = n * 100 + hG.frmOther.fnAdd(4)"},
                  {0, SET, "n = n * 100000 + hG.frmOther.fnAsk()"}, {0, SET, "nLate = hG.frmOther.fnLateOfWindow()"}});
  KorInstallBuiltins();
  RunSetUserModeHooks(&kTestWindowHooks);
  RunSetWindowHooks(&kTestWindowVariables);
  Run();
  g_windows = {{kOther, other, std::vector<BYTE>(256, 0)}};
  NumFromLong(g_windows[0].block.data() + AttrGetVarOffset(nW), 0);
  struct {
    HWND window;
    const char* n;
    std::vector<UINT> reports;
  } cases[] = {{kOther, "30775000", {}}, {0, "30775000", {RUNERR_BAD_WINDOW}}};   // 307, then 72 + 3
  for (auto& c : cases) {
    SetWord(Global(hG), 0, (WORD)c.window);
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
    EXPECT_EQ(Number(n), c.n);
    EXPECT_EQ(Number(nLate), "1020");   // 5 * 2 + 7 + 3 through the window's fnHook, then the class's 1000
    EXPECT_EQ(g_reports, c.reports);
    EXPECT_EQ(RunRegs().form, nullptr);
    EXPECT_EQ(RunContextDepth(), 0);
  }
  RunEndUserMode();
  RunSetUserModeHooks(nullptr);
  RunSetWindowHooks(nullptr);
}

// Calls through a handle that name the class: hWnd.Class.Function runs on that class's part of the
// window's data, wherever the window's own class puts it (here the second base, after clsA's part),
// and hWnd.Class..Function binds late to the window's class. A window not of the class is the fatal
// 3621. A late-bound function the window does not have: a Call statement skips it; in an expression
// it is the box "Undefined function", which abandons the action without halting the run.

TEST_F(ExecTest, ClassQualifiedCallsThroughAHandle) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM nLate = Var(ITYP_NumberVar, "nLate");
  HITEM nAfter = Var(ITYP_NumberVar, "nAfter");
  HITEM hG = Var(ITYP_WindowVar, "hG");
  HITEM hOther = Var(ITYP_WindowVar, "hOther");
  HITEM clsA = ClassDef(ITYP_ClassFormWindow, "clsA");
  Insert(OutlFindChild(clsA, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nA");
  functions = OutlFindChild(clsA, ITYP_ClassFunctions, FALSE);
  Function("fnSetA", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, SET, "nA = k"}, {0, RETURN, "nA"}});
  Function("fnA", ITYP_NumberVar, {}, {{0, RETURN, "nA"}});
  functions = OutlFindChild(ClassDef(ITYP_ClassFormWindow, "clsB"), ITYP_ClassFunctions, FALSE);
  Insert(OutlFindChild(OutlGetParent(functions), ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nB");
  Function("fnSetB", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, SET, "nB = k"}, {0, RETURN, "nB"}});
  Function("fnB", ITYP_NumberVar, {}, {{0, RETURN, "nB"}});
  Function("fnHook", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, RETURN, "k + nB"}});
  Function("fnLate", ITYP_NumberVar, {}, {{0, RETURN, "..fnHook(10)"}});
  ClassDef(ITYP_ClassFormWindow, "clsD", {"clsA", "clsB"});
  ClassDef(ITYP_ClassFormWindow, "clsOther");
  HITEM frmD = Insert(app, ITYP_FormWindow, "frmD");
  ASSERT_TRUE(ClsSetItemClassName(frmD, "clsD"));
  OutlSetClassFlag(frmD, TRUE);
  HITEM nW = Insert(OutlFindChild(frmD, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW");
  HITEM frmOther = Insert(app, ITYP_FormWindow, "frmOther");
  ASSERT_TRUE(ClsSetItemClassName(frmOther, "clsOther"));
  OutlSetClassFlag(frmOther, TRUE);
  On("KOM_User", {{0, SET, "n = hG.clsA.fnSetA(1)"},
                  {0, SET, "n = n * 10 + hG.clsB.fnSetB(2)"},
                  {0, SET, "n = n * 10 + hG.clsB.fnB()"},
                  {0, SET, "n = n * 10 + hG.clsA.fnA()"},
                  {0, SET, "n = n * 10 + hG.clsD.fnB()"},   // inherited: clsB's part of clsD
                  {0, SET, "nLate = hG.clsB..fnHook(3) * 100 + hG.clsB.fnLate()"},
                  {0, CALL, "hOther.clsB..fnHook(1)"},
                  {0, SET, "nAfter = 1"},
                  {0, SET, "nAfter = hOther.clsB..fnHook(1)"},
                  {0, SET, "nAfter = 2"}});
  On("0x4001", {{0, SET, "n = hOther.clsB.fnB()"}, {0, SET, "n = 0"}});
  KorInstallBuiltins();
  RunSetUserModeHooks(&kTestWindowHooks);
  RunSetWindowHooks(&kTestWindowVariables);
  Run();
  g_windows = {{(HWND)0x2468, frmD, std::vector<BYTE>(256, 0)}, {(HWND)0x1357, frmOther, std::vector<BYTE>(256, 0)}};
  SetWord(Global(hG), 0, 0x2468);
  SetWord(Global(hOther), 0, 0x1357);
  LONG result = 0;
  RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
  EXPECT_EQ(Number(n), "12212");
  EXPECT_EQ(Number(nLate), "512");   // 3 + nB, then 10 + nB
  EXPECT_EQ(Number(nAfter), "1");    // the Call was skipped; the Set abandoned the action
  EXPECT_EQ(LastBox().find("Undefined function: fnHook") != std::string::npos, true) << LastBox();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_FALSE(RunIsHalted());
  // The form's own variable lies after both class parts and was not written.
  EXPECT_EQ(NumToLong(g_windows[0].block.data() + AttrGetVarOffset(nW)), 0);
  RunDispatchAppMessage(&result, 0, KOM_User + 1, 0, 0);
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_BAD_WINDOW});
  EXPECT_EQ(Number(n), "12212");
  EXPECT_EQ(RunContextDepth(), 0);
  RunEndUserMode();
  RunSetUserModeHooks(nullptr);
  RunSetWindowHooks(nullptr);
}

// Routing to real windows: a menu command runs its Menu Item's actions (an accelerator only while
// the entry is enabled), a command of the tracked popup its entry's; WM_INITMENUPOPUP sets the
// popup up and runs nothing. A control's code sees its form and its MDI window, and its class
// data lies at its slot in the form's block; an MDI window's code has its active child as form;
// a column without an item of its own passes KOM_Validate alone, to its table's code.
HITEM g_saveItem = 0, g_popupItem = 0;
HWND g_activeChild = 0, g_columnWindow = 0;
std::vector<std::string> g_routingCalls;
const RunRoutingHooks kRouting = {
    [](HWND, UINT id) -> HITEM { return id == 0x400 ? g_saveItem : 0; },
    [](UINT id) -> HITEM { return id == 0x7101 ? g_popupItem : 0; },
    [](HWND, WPARAM popup, LPARAM) { g_routingCalls.push_back("init " + std::to_string(popup)); },
    [](BOOL enabled) { g_routingCalls.push_back(enabled ? "enabled" : "disabled"); },
    [](HWND) -> HWND { return g_activeChild; },
    [](HWND w) -> WORD { return w == g_columnWindow ? 13 : 0; },
    [](UINT command, UINT base) -> BOOL {
      g_routingCalls.push_back("verb " + std::to_string(command - base));
      return TRUE;
    },
};

TEST_F(ExecTest, MenuCommandsAndWindowsOfAnMdiWindow) {
  TstBegin();
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM nEnable = Var(ITYP_NumberVar, "nEnable");
  HITEM hF = Var(ITYP_WindowVar, "hF"), hM = Var(ITYP_WindowVar, "hM"), hI = Var(ITYP_WindowVar, "hI");
  auto record = [](const char* set) {
    return std::vector<Line>{{0, SET, set}, {0, SET, "hF = hWndForm"}, {0, SET, "hM = hWndMDI"}, {0, SET, "hI = hWndItem"}};
  };
  HITEM clsFld = ClassDef(ITYP_ClassField, "clsFld");
  Insert(OutlFindChild(clsFld, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nPad");
  HITEM nF = Insert(OutlFindChild(clsFld, ITYP_InstanceVars, FALSE), ITYP_NumberVar, "nF");
  HITEM mdi = Insert(app, ITYP_MDIWindow, "mdiMain");
  Lines(Insert(OutlFindChild(mdi, ITYP_OnActions, FALSE), ITYP_OnMessage, "KOM_User"), record("n = 5"));
  HITEM kid = Insert(OutlFindChild(mdi, ITYP_MDIContents, FALSE), ITYP_FormWindow, "frmKid");
  Insert(OutlFindChild(kid, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nK");
  HITEM field = Insert(OutlFindChild(kid, ITYP_FormContents, FALSE), ITYP_Field, "dfName");
  ASSERT_TRUE(ClsSetItemClassName(field, "clsFld"));
  OutlSetClassFlag(field, TRUE);
  Lines(Insert(OutlFindChild(clsFld, ITYP_OnActions, FALSE), ITYP_OnMessage, "KOM_User"), record("nF = 7"));
  HITEM menu = OutlFindChild(kid, ITYP_Menu, FALSE);
  g_saveItem = Insert(menu, ITYP_MenuItem, "Save");
  Lines(OutlFindChild(g_saveItem, ITYP_MenuActions, FALSE), record("n = n + 1"));
  g_popupItem = Insert(menu, ITYP_MenuItem, "Other");
  Lines(OutlFindChild(g_popupItem, ITYP_MenuActions, FALSE), record("n = 30"));
  HITEM table = Insert(app, ITYP_TableWindow, "tblT");
  Lines(Insert(OutlFindChild(table, ITYP_OnActions, FALSE), ITYP_OnMessage, "KOM_Validate"), record("n = 9"));
  ASSERT_TRUE(AttrSetValueText(OutlFindChild(g_saveItem, ITYP_EnableWhen, TRUE), ATTR_OWN, "nEnable = 1", 0, FALSE));

  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "RouteTest";
  RegisterClass(&wc);
  auto make = [](HWND parent) {
    return CreateWindow("RouteTest", "", parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10, parent, 0, 0, nullptr);
  };
  HWND wMdi = make(0), wKid = make(wMdi), wField = make(wKid), wTable = make(0), wColumn = make(wTable);
  g_activeChild = wKid;
  g_columnWindow = wColumn;
  g_windows = {{wMdi, mdi, std::vector<BYTE>(256, 0)}, {wKid, kid, std::vector<BYTE>(256, 0)},
               {wField, field, {}}, {wTable, table, std::vector<BYTE>(256, 0)}};
  g_routingCalls.clear();
  KorInstallBuiltins();
  RunSetUserModeHooks(&kTestWindowHooks);
  RunSetWindowHooks(&kTestWindowVariables);
  RunSetRoutingHooks(&kRouting);
  SymSetWindowItemHook(TestWindowItem);
  Run();
  struct {
    const char* name;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    BOOL enable;
    BOOL returned;
    const char* n;
    HWND form, mdi, item;
    std::vector<std::string> calls;
  } cases[] = {
      {"menu command", wKid, WM_COMMAND, 0x400, 0, FALSE, FALSE, "1", wKid, wMdi, wKid, {}},
      {"disabled accelerator", wKid, WM_COMMAND, 0x400, 0x10000, FALSE, FALSE, "0", 0, 0, 0, {"disabled"}},
      {"enabled accelerator", wKid, WM_COMMAND, 0x400, 0x10000, TRUE, FALSE, "1", wKid, wMdi, wKid, {"enabled"}},
      {"a control's notification is no menu command", wKid, WM_COMMAND, 0x400, 0x1234, TRUE, FALSE, "0", 0, 0, 0, {}},
      {"tracked popup", wKid, WM_COMMAND, 0x7101, 0, FALSE, FALSE, "30", wKid, wMdi, wKid, {}},
      {"accelerator of an entry without a condition", wKid, WM_COMMAND, 0x7101, 0x10000, FALSE, FALSE, "30",
       wKid, wMdi, wKid, {"enabled"}},
      {"system command beyond the system's own", wKid, WM_SYSCOMMAND, 0xF010, 0, FALSE, FALSE, "0", 0, 0, 0, {}},
      {"object verb that no action takes", wKid, WM_COMMAND, 0x7002, 0, FALSE, FALSE, "0", 0, 0, 0, {"verb 2"}},
      {"popup opening", wKid, WM_INITMENUPOPUP, 77, 0, FALSE, FALSE, "0", 0, 0, 0, {"init 77"}},
      {"MDI window", wMdi, KOM_User, 0, 0, FALSE, FALSE, "5", wKid, wMdi, wMdi, {}},
      {"control", wField, KOM_User, 0, 0, FALSE, FALSE, "0", wKid, wMdi, wField, {}},
      {"column validates for its table", wColumn, KOM_Validate, 0, 0, FALSE, FALSE, "9", wTable, 0, wColumn, {}},
      {"column passes nothing else", wColumn, KOM_User, 0, 0, FALSE, FALSE, "0", 0, 0, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NumFromLong(Global(n), 0);
    NumFromLong(Global(nEnable), c.enable ? 1 : 0);
    for (HITEM h : {hF, hM, hI}) SetWord(Global(h), 0, 0);
    g_routingCalls.clear();
    LONG result = 0;
    EXPECT_EQ(RunDispatchAppMessage(&result, c.window, c.message, c.wParam, c.lParam), c.returned);
    EXPECT_EQ(Number(n), c.n);
    EXPECT_EQ((HWND)GetWord(Global(hF), 0), c.form);
    EXPECT_EQ((HWND)GetWord(Global(hM), 0), c.mdi);
    EXPECT_EQ((HWND)GetWord(Global(hI), 0), c.item);
    EXPECT_EQ(g_routingCalls, c.calls);
    EXPECT_EQ(result, c.message == WM_INITMENUPOPUP ? 0 : RUN_NOT_HANDLED);
  }
  EXPECT_TRUE(g_reports.empty());
  // The field's class data: its nF at the field's slot in its form's block.
  EXPECT_EQ(NumToLong(g_windows[1].block.data() + AttrGetVarOffset(field) + AttrGetVarOffset(nF)), 7);
  EXPECT_EQ(RunContextDepth(), 0);
  RunEndUserMode();
  RunSetRoutingHooks(nullptr);
  SymSetWindowItemHook(nullptr);
  RunSetUserModeHooks(nullptr);
  RunSetWindowHooks(nullptr);
  TstEnd();
}

// An error three statements into a nested function: the state is as before the outer call, the
// remaining statements never run, and a second error in the run is silent.
TEST_F(ExecTest, ErrorInNestedFunctionRestoresState) {
  HITEM n = Var(ITYP_NumberVar, "n");
  Function("fnInner", ITYP_NumberVar, {{ITYP_NumberVar, "k"}},
           {{0, SET, "n = n + 1"}, {0, SET, "n = n + 1"}, {0, SET, "n = k / 0"}, {0, SET, "n = 99"}});
  Function("fnOuter", ITYP_NumberVar, {{ITYP_StringVar, "t"}}, {{0, RETURN, "fnInner(1) + 1"}});
  On("KOM_AppStartup", {{0, SET, "n = fnOuter('x')"}, {0, SET, "n = 50"}});
  HITEM user = On("KOM_User", {{0, SET, "n = 1 / 0"}});
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_DIVIDE});
  EXPECT_EQ(Number(n), "2");
  EXPECT_TRUE(RunIsHalted());
  EXPECT_TRUE(RunQuitRequested());
  EXPECT_EQ(RunNestingLevel(), 0);
  EXPECT_EQ(RunContextDepth(), 0);
  EXPECT_EQ(RunRegs().params, nullptr);
  EXPECT_EQ(RunRegs().locals, nullptr);
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
  // Halted: no statement runs, no error is reported, and a fatal error unwinds silently.
  LONG result = 0;
  EXPECT_FALSE(RunDispatchAppMessage(&result, 0, KOM_User, 0, 0));
  (void)user;
  EXPECT_EQ(RunCatch([] { RunReportError(RUNERR_BAD_WINDOW); }), (int)RUNERR_BAD_WINDOW);
  EXPECT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(Number(n), "2");
}

// Calls of functions without locals or String parameters take a shorter way; each program runs
// that way and the general way, with the same globals, reports and state after the run. The
// rows: value and Receive parameters (a Receive into a global, into the caller's parameter, into
// an array element, an error in a copy-back that evaluates the index again), Boolean and Window
// Handle values, recursion, a function ending without Return, errors in an argument, in the
// callee's body and in recursion past the value area, and a call of a function with a local
// between plain ones.
TEST_F(ExecTest, PlainCallsMatchTheGeneralWay) {
  const struct {
    const char* name;
    std::vector<Line> startup;
    const char* expected;   // the globals n, r, k after the run
    std::vector<UINT> reports;
  } cases[] = {
      {"values", {{0, SET, "n = fnPair(3, 4) + fnPair(fnPair(1, 2), 5)"}}, "159 0 0", {}},
      {"receive into a global", {{0, SET, "n = fnAddTo(r, 5)"}, {0, SET, "n = n + fnAddTo(r, 2)"}}, "24 7 0", {}},
      {"receive into a parameter", {{0, SET, "n = fnOuter(10)"}}, "31 30 0", {}},
      {"receive into an array element", {{0, SET, "k = 2"}, {0, SET, "n = fnSetElement(a[k])"}, {0, SET, "r = a[2]"}},
       "1 5 2", {}},
      {"error in a copy-back", {{0, SET, "k = 2"}, {0, SET, "n = fnZeroIndex(a[4 / k])"}, {0, SET, "n = 7"}},
       "0 0 0", {RUNERR_DIVIDE}},
      {"boolean and handle", {{0, SET, "n = fnNot(TRUE) + fnNot(FALSE) * 10"}, {0, IF, "fnSame(hWndNULL) = hWndNULL"},
                              {1, SET, "r = 1"}}, "10 1 0", {}},
      {"recursion", {{0, SET, "n = fnFact(10)"}}, "3628800 0 0", {}},
      {"no return", {{0, SET, "n = 5 + fnNothing(1)"}}, "5 1 0", {}},
      {"error in an argument", {{0, SET, "n = 1"}, {0, SET, "n = fnPair(1, 1 / k)"}, {0, SET, "n = 2"}}, "1 0 0",
       {RUNERR_DIVIDE}},
      {"error in the body", {{0, SET, "n = fnPair(1, 2) + fnDivide(0) + 1"}, {0, SET, "n = 2"}}, "0 5 0",
       {RUNERR_DIVIDE}},
      {"deep recursion", {{0, SET, "n = fnDeep(0)"}, {0, SET, "n = 2"}}, "0 0 18", {RUNERR_RECURSION}},
      {"mixed", {{0, SET, "n = fnPair(1, fnWithLocal(2)) + fnPair(3, 4)"}}, "50 0 0", {}},
  };
  auto runOnce = [&](const std::vector<Line>& startup, bool plain) {
    TearDown();
    SetUp();
    RunUsePlainCalls(plain);
    HITEM n = Var(ITYP_NumberVar, "n");
    HITEM r = Var(ITYP_NumberVar, "r");
    HITEM k = Var(ITYP_NumberVar, "k");
    Var(ITYP_NumberVar, "a[0:3]");
    Function("fnPair", ITYP_NumberVar, {{ITYP_NumberVar, "x"}, {ITYP_NumberVar, "y"}}, {{0, RETURN, "x * 10 + y"}});
    Function("fnAddTo", ITYP_NumberVar, {{ITYP_RetNumberVar, "t"}, {ITYP_NumberVar, "d"}},
             {{0, SET, "t = t + d"}, {0, RETURN, "t * 2"}});
    Function("fnOuter", ITYP_NumberVar, {{ITYP_NumberVar, "p"}}, {{0, SET, "r = fnAddTo(p, 5)"}, {0, RETURN, "p * 2 + 1"}});
    Function("fnSetElement", ITYP_NumberVar, {{ITYP_RetNumberVar, "e"}}, {{0, SET, "e = 5"}, {0, RETURN, "1"}});
    Function("fnZeroIndex", ITYP_NumberVar, {{ITYP_RetNumberVar, "e"}}, {{0, SET, "e = 5"}, {0, SET, "k = 0"}, {0, RETURN, "1"}});
    Function("fnNot", ITYP_BooleanVar, {{ITYP_BooleanVar, "b"}}, {{0, RETURN, "NOT b"}});
    Function("fnSame", ITYP_WindowVar, {{ITYP_WindowVar, "h"}}, {{0, RETURN, "h"}});
    Function("fnFact", ITYP_NumberVar, {{ITYP_NumberVar, "f"}}, {{0, IF, "f <= 1"}, {1, RETURN, "1"}, {0, RETURN, "f * fnFact(f - 1)"}});
    Function("fnNothing", ITYP_NumberVar, {{ITYP_NumberVar, "z"}}, {{0, SET, "r = z"}});
    Function("fnDivide", ITYP_NumberVar, {{ITYP_NumberVar, "q"}}, {{0, SET, "r = 5"}, {0, RETURN, "1 / q"}});
    Function("fnDeep", ITYP_NumberVar, {{ITYP_NumberVar, "d"}}, {{0, SET, "k = d"}, {0, RETURN, "fnDeep(d + 1)"}});
    Function("fnWithLocal", ITYP_NumberVar, {{ITYP_NumberVar, "w"}}, {{0, SET, "v = w * 3"}, {0, RETURN, "v"}},
             {{ITYP_NumberVar, "v"}});
    On("KOM_AppStartup", startup);
    Run();
    std::string state = Number(n) + " " + Number(r) + " " + Number(k);
    state += " level " + std::to_string(RunNestingLevel()) + " frames " + std::to_string(RunContextDepth());
    state += " depth " + std::to_string(RunDepth());
    const RunRegisters& regs = RunRegs();
    state += regs.params || regs.locals || regs.prevParams || regs.returnSlot ? " registers left" : "";
    state += " halted " + std::to_string(RunIsHalted());
    for (UINT id : g_reports) state += " report " + std::to_string(id);
    return state;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain = runOnce(c.startup, true);
    std::string general = runOnce(c.startup, false);
    EXPECT_EQ(plain, general);
    std::string expected = std::string(c.expected) + " level 0 frames 0 depth " + std::to_string(-RUN_FRAME_SIZE) +
                           " halted " + std::to_string(!c.reports.empty());
    for (UINT id : c.reports) expected += " report " + std::to_string(id);
    EXPECT_EQ(plain, expected);
  }
  RunUsePlainCalls(TRUE);
}

// Number sums and comparisons of positive whole Numbers below 10^14 take the short way on the
// digit bytes; every program ends as the general way ends it: the globals' bytes, the reports,
// nesting, value depth and halt state. The rows cross the short way's edges: carries into a new
// digit and trailing zero digits, totals past 10^14, negatives, fractions, null and zero, a
// constant on either side, parameters, and errors and an overflow inside such loops.
TEST_F(ExecTest, ShortNumberStepsMatchTheGeneralWay) {
  const struct {
    const char* name;
    std::vector<Line> startup;
    std::string expected;   // n s r k as text
  } cases[] = {
      {"counter and total", {{0, WHILE, "n < 10203"}, {1, SET, "s = s + n"}, {1, SET, "n = n + 1"}}, "10203 52045503 0 0"},
      {"past 10^14", {{0, SET, "s = 99999999999990"}, {0, WHILE, "s <= 100000000000005"}, {1, SET, "s = s + 1"},
                      {1, SET, "n = n + s"}}, "1599999999999976 100000000000006 0 0"},
      {"bounds around the total",
       {{0, SET, "s = 9999"}, {0, WHILE, "n < 30"}, {1, SET, "s = s + 1"}, {1, IF, "s >= 10010"}, {2, SET, "r = r + 1"},
        {1, IF, "s = 10000"}, {2, SET, "k = k + 100"}, {1, IF, "10005 < s"}, {2, SET, "k = k + 1"}, {1, SET, "n = n + 1"}},
       "30 10029 20 124"},
      {"negatives and fractions",
       {{0, SET, "k = -3"}, {0, WHILE, "k < 4"}, {1, SET, "s = s + k"}, {1, SET, "k = k + 1"}, {0, SET, "r = 0.5"},
        {0, WHILE, "r < 10.25"}, {1, SET, "r = r + 0.75"}, {1, SET, "n = n + r"}}, "74.75 0 10.25 4"},
      {"constant first", {{0, WHILE, "n < 7"}, {1, SET, "n = 1 + n"}, {1, SET, "s = 2 + s + 3"}, {1, IF, "40 > s"}, {2, SET, "r = r + 1"}},
       "7 35 7 0"},
      {"null and zero", {{0, SET, "s = s + n"}, {0, SET, "r = 0 + s"}, {0, SET, "k = s + 5"}, {0, IF, "s < 1"}, {1, SET, "n = 2"}},
       "2 0 0 5"},
      {"parameters", {{0, WHILE, "n < 120"}, {1, SET, "s = s + fnTwice(n)"}, {1, SET, "n = n + 1"}}, "120 14280 0 0"},
      {"an error in the loop", {{0, SET, "k = 5"}, {0, WHILE, "n < 9"}, {1, SET, "s = s + 1 / (k - n)"}, {1, SET, "n = n + 1"}},
       "5 2.28333333333333333333 0 5"},
      {"an overflow", {{0, SET, "k = 5E125"}, {0, SET, "s = k + k"}, {0, SET, "r = s + 1"}, {0, SET, "n = 1"}}, "1 null null 5" + std::string(125, '0')},
  };
  auto runOnce = [&](const std::vector<Line>& startup, bool shortSteps, std::string* text) {
    TearDown();
    SetUp();
    RunUseNumberSteps(shortSteps);
    std::vector<HITEM> vars;
    for (const char* name : {"n", "s", "r", "k"}) vars.push_back(Var(ITYP_NumberVar, name));
    Function("fnTwice", ITYP_NumberVar, {{ITYP_NumberVar, "p"}}, {{0, RETURN, "p + p"}});
    On("KOM_AppStartup", startup);
    Run();
    std::string state;
    for (HITEM v : vars) {
      *text += (text->empty() ? "" : " ") + Number(v);
      char hex[3];
      for (int i = 0; i < NUM_SIZE; i++) {
        snprintf(hex, sizeof hex, "%02X", Global(v)[i]);
        state += hex;
      }
      state += " ";
    }
    state += "level " + std::to_string(RunNestingLevel()) + " depth " + std::to_string(RunDepth());
    state += " halted " + std::to_string(RunIsHalted());
    for (UINT id : g_reports) state += " report " + std::to_string(id);
    return state;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shortText, generalText;
    std::string shortWay = runOnce(c.startup, true, &shortText);
    std::string general = runOnce(c.startup, false, &generalText);
    EXPECT_EQ(shortWay, general);
    EXPECT_EQ(shortText, c.expected);
  }
  RunUseNumberSteps(TRUE);
}

// A String put of a concatenation of variables and constants takes one folded step; every form
// ends as the general way ends it: the values, their lengths, the reference counts of every
// variable's string (a shared string keeps its count, a replaced one is released) and the reports.
TEST_F(ExecTest, FoldedConcatenationsMatchTheGeneralWay) {
  const struct {
    const char* name;
    std::vector<Line> startup;
    // Whether the heaps' bytes are compared: a long string's record names its global block,
    // whose selector the kernel gives out anew in each run.
    bool heaps = true;
  } cases[] = {
      {"variables in a loop", {{0, SET, "a = 'abcdefgh'"}, {0, SET, "b = '12345678'"}, {0, WHILE, "n < 3"},
                               {1, SET, "s = a || b"}, {1, SET, "n = n + 1"}}},
      {"constants", {{0, SET, "a = 'abc'"}, {0, SET, "s = 'x' || a"}, {0, SET, "t = a || 'y'"}, {0, SET, "b = 'p' || 'q'"}}},
      {"null strings", {{0, SET, "s = a || b"}, {0, SET, "t = s || a"}, {0, SET, "b = '' || a"}, {0, SET, "a = t || ''"}}},
      {"the target an operand", {{0, SET, "a = 'ab'"}, {0, WHILE, "n < 4"}, {1, SET, "s = s || a"}, {1, SET, "t = a || t"},
                                 {1, SET, "n = n + 1"}}},
      {"shared strings", {{0, SET, "a = 'shared'"}, {0, SET, "b = a"}, {0, SET, "s = a || b"}, {0, SET, "t = s"},
                          {0, SET, "s = b || 'x'"}, {0, SET, "a = a || a"}}},
      {"doubling into long strings", {{0, SET, "t = 'abcdefgh'"}, {0, WHILE, "n < 15"}, {1, SET, "t = t || t"},
                                      {1, SET, "s = t || 'z'"}, {1, SET, "n = n + 1"}}, false},
      {"locals and parameters", {{0, SET, "a = 'A'"}, {0, SET, "b = fnJoin(a)"}, {0, SET, "s = fnJoin(b)"}}},
      {"nested and mixed", {{0, SET, "a = 'q'"}, {0, SET, "s = a || a || 'r'"}, {0, SET, "t = fnJoin(a) || a"},
                            {0, SET, "n = 1 / 0"}, {0, SET, "b = a || a"}}},
      // Constants and the null string alone, of lengths on either side of 4, 8 and 16 characters,
      // each joined four times over, so that the new string takes the room the old one left.
      {"null operands in a loop", {{0, WHILE, "n < 4"}, {1, SET, "s = a || 'xy'"}, {1, SET, "t = 'pq' || b"}, {1, SET, "n = n + 1"}}},
      {"constant operands in loops",
       {{0, SET, "a = 'abcdefghijklmnopq'"}, {0, SET, "b = 'xyz'"}, {0, SET, "n = 0"},
        {0, WHILE, "n < 4"}, {1, SET, "s = a || b"}, {1, SET, "n = n + 1"}, {0, SET, "n = 0"},
        {0, WHILE, "n < 4"}, {1, SET, "t = b || ''"}, {1, SET, "n = n + 1"}, {0, SET, "n = 0"},
        {0, WHILE, "n < 4"}, {1, SET, "s = 'kl' || b"}, {1, SET, "n = n + 1"}, {0, SET, "n = 0"},
        {0, WHILE, "n < 4"}, {1, SET, "t = a || a"}, {1, SET, "n = n + 1"}, {0, SET, "n = 0"},
        {0, WHILE, "n < 4"}, {1, SET, "s = '1234567' || 'x'"}, {1, SET, "n = n + 1"}}},
      // The same room taken for a variable that held a long string, a shared one or a constant.
      {"constant operands over other values",
       {{0, SET, "t = 'abcdefgh'"}, {0, WHILE, "n < 12"}, {1, SET, "t = t || t"}, {1, SET, "n = n + 1"},
        {0, SET, "a = 'ab'"}, {0, SET, "b = 'x'"}, {0, SET, "n = 0"}, {0, WHILE, "n < 3"}, {1, SET, "s = a || b"},
        {1, SET, "n = n + 1"}, {0, SET, "t = a || b"}, {0, SET, "s = a || b"}, {0, SET, "s = a || b"},
        {0, SET, "t = s"}, {0, SET, "s = a || b"}, {0, SET, "t = a"}, {0, SET, "s = b || a"}, {0, SET, "t = a || b"}}},
  };
  // The run-time heaps' bytes: both ways leave every string in the same record of the same heap.
  auto heapImages = [] {
    std::string all;
    for (int h = HS_RUN_FIRST; h < HS_HEAPS; h++) {
      WORD sel = HSHeapSelector(h);
      const char* p = (const char*)FarToNative(MAKELP(sel, 0));
      all.append(p, GlobalSize(KrnSelectorToHandle(sel)));
    }
    return all;
  };
  // Each case runs as before a first compile (the constants in run-time heaps) and as a compiled
  // application does (the constants in the outline's segments, the program's way).
  static const HSOutlineAccess kAccess = {DocCompileSegLoad, DocCompileSegStore, DocCompileSegFree};
  static const CmpDriverHooks kHooks = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                        HSResetAllHeaps, HSHeapsFromOutline, HSSaveHeapsToOutline,
                                        HSFreeOutlineHeaps, nullptr, nullptr};
  bool compiledHeaps = false;
  auto leaveCompiled = [&] {
    if (!compiledHeaps) return;
    CmpSetDriverHooks(nullptr);
    HSSetOutlineAccess(nullptr);
    HSResetAllHeaps();   // the heaps no longer reach into this outline
    compiledHeaps = false;
  };
  std::vector<HITEM> lastStrings;
  auto runOnce = [&](const std::vector<Line>& startup, bool folded, bool compiled = false) {
    leaveCompiled();
    TearDown();
    HSShutdown();   // the round robin starts again: both ways begin alike
    SetUp();
    if (compiled) {
      HSSetOutlineAccess(&kAccess);
      CmpSetDriverHooks(&kHooks);
      compiledHeaps = true;
    }
    RunUseStringSteps(folded);
    std::vector<HITEM> strings;
    for (const char* name : {"a", "b", "s", "t"}) strings.push_back(Var(ITYP_StringVar, name));
    lastStrings = strings;
    HITEM n = Var(ITYP_NumberVar, "n");
    Function("fnJoin", ITYP_StringVar, {{ITYP_StringVar, "p"}},
             {{0, SET, "v = p || a"}, {0, SET, "p = v || p"}, {0, SET, "v = 'j' || p"}, {0, RETURN, "v"}},
             {{ITYP_StringVar, "v"}});
    On("KOM_AppStartup", startup);
    Run();
    std::string state = Number(n);
    for (HITEM v : strings) {
      std::string text = String(v);
      HSTRING h = GetDword(Global(v), 0);
      state += " [" + std::to_string(text.size()) + " " + text.substr(0, 40) + " " + text.substr(text.size() > 8 ? text.size() - 8 : 0) +
               " refs " + std::to_string(h ? HSGetRef(h) : 0) + " length " + std::to_string(HSLength(h)) + "]";
    }
    state += " level " + std::to_string(RunNestingLevel()) + " depth " + std::to_string(RunDepth());
    for (UINT id : g_reports) state += " report " + std::to_string(id);
    return state;
  };
  // The same with the handles the variables hold, the null string's count and the heaps' bytes,
  // which the stated results below leave out.
  auto runWithHeaps = [&](const std::vector<Line>& startup, bool folded, bool compiled, bool heaps) {
    std::string state = runOnce(startup, folded, compiled);
    if (compiled) state += HSIsCompiled() ? " compiled" : " not compiled";
    // A string of a size no row makes: it takes the room of a string freed last, else a new one.
    HSTRING probe = HSCreate(300);
    state += " probe " + std::to_string(probe);
    for (HITEM v : lastStrings) state += " " + std::to_string(GetDword(Global(v), 0));
    return state + " " + std::to_string(HSGetRef(0)) + (heaps ? heapImages() : "");
  };
  for (const auto& c : cases) {
    for (bool compiled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compiled ? ", compiled" : ""));
      std::string folded = runWithHeaps(c.startup, true, compiled, c.heaps);
      std::string general = runWithHeaps(c.startup, false, compiled, c.heaps);
      EXPECT_EQ(folded.find(" not compiled"), std::string::npos);
      size_t at = std::mismatch(folded.begin(), folded.end(), general.begin(), general.end()).first - folded.begin();
      EXPECT_EQ(folded, general) << "first difference at " << at << ": " << folded.substr(0, 400);
    }
  }
  leaveCompiled();
  RunUseStringSteps(TRUE);
  // Stated results of a few forms, as a check on both ways.
  EXPECT_NE(runOnce(cases[0].startup, true).find("[16 abcdefgh12345678 12345678 refs 1 length 17]"), std::string::npos);
  EXPECT_NE(runOnce(cases[3].startup, true).find("[8 abababab abababab refs 1 length 9] [8 abababab abababab refs 1"),
            std::string::npos);
  std::string shared = runOnce(cases[4].startup, true);
  EXPECT_NE(shared.find("[12 sharedshared edshared refs 1 length 13] [6 shared shared "), std::string::npos) << shared;
  EXPECT_NE(shared.find("[7 sharedx sharedx refs 1 length 8] [12 sharedshared edshared refs 1 length 13]"),
            std::string::npos) << shared;
  std::string doubled = runOnce(cases[5].startup, true);
  EXPECT_NE(doubled.find("[262145 "), std::string::npos) << doubled.substr(0, 300);
  EXPECT_NE(doubled.find("[262144 "), std::string::npos);
  EXPECT_NE(runOnce(cases[7].startup, true).find("report " + std::to_string(RUNERR_DIVIDE)), std::string::npos);
}

// "Division by zero -- Halt application?" answered No: the expression goes on with null, but no
// further statement runs in this run.
TEST_F(ExecTest, DivisionAnsweredNoHalts) {
  g_answerHalt = FALSE;
  HITEM n = Var(ITYP_NumberVar, "n");
  On("KOM_AppStartup", {{0, SET, "n = 1 / 0"}, {0, SET, "n = 5"}});
  Run();
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_DIVIDE});
  EXPECT_EQ(Number(n), "null");
  EXPECT_TRUE(RunIsHalted());
  EXPECT_FALSE(RunQuitRequested());
}

TEST_F(ExecTest, InhibitedErrorsAreSilent) {
  RunSetUserMode(TRUE);
  RunSetInhibitErrors(TRUE);
  EXPECT_EQ(RunCatch([] { RunReportError(RUNERR_BAD_WINDOW); }), -1);
  RunSetInhibitErrors(FALSE);
  RunSetUserMode(FALSE);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_FALSE(RunIsHalted());
}

// ---- messages ---------------------------------------------------------------------------------------

TEST_F(ExecTest, MessageResults) {
  Var(ITYP_NumberVar, "n");
  On("KOM_User", {{0, SET, "n = 1"}});
  On("0x4001", {{0, RETURN, "0"}});
  On("0x4002", {{0, RETURN, "n + 41"}});
  Run();
  struct {
    UINT message;
    BOOL returned;
    LONG result;
  } cases[] = {
      {0x4003, FALSE, RUN_NOT_HANDLED},   // no action
      {KOM_User, FALSE, RUN_NOT_HANDLED}, // ends without Return
      {0x4001, TRUE, 0},
      {0x4002, TRUE, 42},
  };
  for (auto& c : cases) {
    LONG result = 0;
    EXPECT_EQ(RunDispatchAppMessage(&result, 0, c.message, 0, 0), c.returned) << c.message;
    EXPECT_EQ(result, c.result) << c.message;
    EXPECT_EQ(RunAppMessageDispatcher(0, c.message, 0, 0), c.result);
  }
}

TEST_F(ExecTest, SystemVariablesFollowTheMessage) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM count = Var(ITYP_NumberVar, "args");
  On("KOM_AppStartup", {{0, SET, "args = nArgCount"}});
  On("KOM_User", {{0, SET, "n = wParam * 100000 + lParam"}});
  RunSetAppArguments({"one", "two"});
  Run();
  RunSetAppArguments({});
  EXPECT_EQ(Number(count), "2");
  LONG result = 0;
  RunDispatchAppMessage(&result, 0, KOM_User, 7, 12345);
  EXPECT_EQ(Number(n), "712345");
}

TEST_F(ExecTest, VariablesReadByName) {
  Var(ITYP_StringVar, "sDb");
  Var(ITYP_NumberVar, "nTries");
  Var(ITYP_DateTimeVar, "dWhen");
  On("KOM_AppStartup", {{0, SET, "sDb = 'ORDERS'"}, {0, SET, "nTries = 70000"}});
  Run();
  char buffer[16];
  int number = 0;
  ASSERT_TRUE(RunReadVariableByName("sDb", buffer, sizeof buffer, &number));
  EXPECT_STREQ(buffer, "ORDERS");
  ASSERT_TRUE(RunReadVariableByName("sDb", buffer, 4, &number));
  EXPECT_STREQ(buffer, "ORD");   // cut to the buffer, with its NUL
  ASSERT_TRUE(RunReadVariableByName("nTries", buffer, sizeof buffer, &number));
  EXPECT_EQ(number, 70000 - 65536);   // 16 bits
  EXPECT_TRUE(RunReadVariableByName("dWhen", buffer, sizeof buffer, &number));
  EXPECT_FALSE(RunReadVariableByName("dWhen", buffer, 8, &number));   // no room for 13 bytes
  EXPECT_TRUE(RunReadVariableByName("hWndForm", buffer, sizeof buffer, &number));
  EXPECT_FALSE(RunReadVariableByName("sNone", buffer, sizeof buffer, &number));
}

// A statement of fast steps alone in a function reached deep inside an evaluation (the bottom
// of nine calls, each under 212 concatenations), after it ran near the top: the inline way keeps
// the 2000-level bound of the walk. One sum fits under the bound and runs; 80 go past it and
// are 3203.
TEST_F(ExecTest, NodeNestingBoundHoldsForFastStatementsInsideDeepEvaluations) {
  struct Case {
    int sums;
    UINT report;   // 0: none
  };
  for (const Case& c : {Case{1, 0}, Case{80, RUNERR_VARIABLE}}) {
    SCOPED_TRACE(c.sums);
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    Var(ITYP_StringVar, "s");
    std::string inner = "n = n", outer = "fnDeep(k - 1)";
    for (int i = 0; i < c.sums; i++) inner += " + 1";
    for (int i = 0; i < 212; i++) outer += " || 'a'";
    Function("fnDeep", ITYP_StringVar, {{ITYP_NumberVar, "k"}},
             {{0, IF, "k > 0"}, {1, RETURN, outer.c_str()}, {0, SET, inner.c_str()}, {0, RETURN, "''"}});
    // The first call runs the statement near the top (so that it is kept as fast steps).
    On("KOM_AppStartup", {{0, SET, "s = fnDeep(0)"}, {0, SET, "n = 0"}, {0, SET, "s = fnDeep(9)"}});
    Run();
    EXPECT_EQ(g_reports, c.report ? std::vector<UINT>{c.report} : std::vector<UINT>{});
    EXPECT_EQ(Number(n), c.report ? "0" : std::to_string(c.sums));
  }
}

// The 39th nesting level runs; the 40th ends the run with 3629, and so does the 101st context
// frame.
TEST_F(ExecTest, NestingAndContextLimits) {
  HITEM n = Var(ITYP_NumberVar, "n");
  On("KOM_User", {{0, SET, "n = n + 1"}, {0, RETURN, "n"}});
  Run();
  for (int i = 0; i < RUN_LEVELS - 2; i++) RunRaiseLevel();
  LONG result = 0;
  EXPECT_TRUE(RunDispatchAppMessage(&result, 0, KOM_User, 0, 0));
  EXPECT_EQ(result, 1);
  RunRaiseLevel();
  EXPECT_FALSE(RunDispatchAppMessage(&result, 0, KOM_User, 0, 0));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_RECURSION});
  EXPECT_EQ(Number(n), "1");
  for (int i = 0; i < RUN_LEVELS - 1; i++) RunLowerLevel();
  EXPECT_EQ(RunNestingLevel(), 0);

  RunEndUserMode();
  g_reports.clear();
  Run();
  for (int i = 0; i < RUN_CONTEXT_FRAMES; i++) RunPushContext();
  EXPECT_EQ(RunCatch([] { RunPushContext(); }), (int)RUNERR_RECURSION);
  EXPECT_EQ(RunContextDepth(), RUN_CONTEXT_FRAMES);
  for (int i = 0; i < RUN_CONTEXT_FRAMES; i++) RunPopContext();
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_RECURSION});
}

// Yielding lets messages through once per 17 statements, whatever the counter held: a While
// counts once per test of its condition.
TEST_F(ExecTest, YieldEvery17thStatement) {
  std::vector<Line> straight;
  for (int i = 0; i < 34; i++) straight.push_back({0, SET, "n = n + 1"});
  // 1 + 17 tests + 16 body statements: 34.
  std::vector<Line> loop = {{0, SET, "n = 0"}, {0, WHILE, "n < 16"}, {1, SET, "n = n + 1"}};
  const struct {
    const std::vector<Line>& lines;
    const char* n;
  } cases[] = {{straight, "34"}, {loop, "16"}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    Var(ITYP_NumberVar, "i");
    On("KOM_AppStartup", c.lines);
    g_pumps = 0;
    RunSetYieldPump(CountPump);
    Run();
    EXPECT_EQ(Number(n), c.n);
    EXPECT_EQ(g_pumps, 2);
  }
}

// A pump that would find nothing is skipped: the yield asks the pump's idle test at each 17th
// statement and pumps only when it answers FALSE; the count goes on as before either way.
bool g_idle;
int g_idleAsked;
BOOL CountIdle() {
  g_idleAsked++;
  return g_idle;
}

TEST_F(ExecTest, AnIdlePumpIsSkipped) {
  std::vector<Line> lines;
  for (int i = 0; i < 34; i++) lines.push_back({0, SET, "n = n + 1"});
  HITEM n = Var(ITYP_NumberVar, "n");
  On("KOM_User", lines);
  Run();
  const struct {
    bool idle;
    int pumps;
  } kCases[] = {{true, 0}, {false, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.idle);
    g_pumps = g_idleAsked = 0;
    g_idle = c.idle;
    RunSetYieldPump(CountPump, CountIdle);
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
    EXPECT_EQ(g_idleAsked, 2);
    EXPECT_EQ(g_pumps, c.pumps);
  }
  EXPECT_EQ(Number(n), "68");
  RunSetYieldPump(nullptr);
}

// The statements of a loop body keep the executor's per-statement work: the debugger's flags
// are read before each one (a break's loop set by the messages of a yield stops the loop at the
// next statement), and an error is reported on the statement that failed.
std::vector<HITEM> g_selected;
void RecordSelected(HITEM item) { g_selected.push_back(item); }
const RunDebugHooks kSelectingHooks = {nullptr, nullptr, RecordSelected, nullptr, nullptr, nullptr};
void EnterBreakLoop() { RunSetDebugFlags(RUNDBG_InBreakLoop, TRUE); }

TEST_F(ExecTest, LoopStatementsKeepTheirChecks) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM i = Var(ITYP_NumberVar, "i");
  On("KOM_AppStartup", {{0, SET, "i = 0"}, {0, WHILE, "i < 100"}, {1, SET, "i = i + 1"}, {1, SET, "n = n + 1"}});
  RunSetYieldPump(EnterBreakLoop);
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  // The yield comes at statement p, counted on from what the counter holds; p runs, then no more:
  // the sets of i are statements 3, 6, 9 ..., those of n 4, 7, 10 ...
  int p = 17 - RunYieldCounter();
  ASSERT_TRUE(RunBeginRun(FALSE));
  RunSetDebugFlags(RUNDBG_InBreakLoop, FALSE);
  EXPECT_EQ(Number(i), std::to_string(p / 3));
  EXPECT_EQ(Number(n), std::to_string((p - 1) / 3));

  // The failing statement: the loop's Set, or the Return of the function it calls (a function
  // whose Actions begin with a Return runs it without the statement loop after its first call).
  for (bool inFunction : {false, true}) {
    SCOPED_TRACE(inFunction);
    TearDown();
    SetUp();
    n = Var(ITYP_NumberVar, "n");
    i = Var(ITYP_NumberVar, "i");
    HITEM fn = Function("fnPart", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, RETURN, "6 / ( 3 - k )"}});
    HITEM on = On("KOM_AppStartup", {{0, SET, "i = 0"}, {0, WHILE, "i < 5"}, {1, SET, "i = i + 1"},
                                     {1, SET, inFunction ? "n = fnPart( i )" : "n = 6 / ( 3 - i )"}, {0, SET, "n = 100"}});
    HITEM divide = inFunction ? OutlGetFirstChild(OutlFindChild(fn, ITYP_DoActions, FALSE))
                              : OutlGetNextSibling(OutlGetFirstChild(OutlGetNextSibling(OutlGetFirstChild(on))));
    g_selected.clear();
    RunSetDebugHooks(&kSelectingHooks);
    Run();
    RunSetDebugHooks(nullptr);
    EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_DIVIDE});
    EXPECT_EQ(g_selected, std::vector<HITEM>{divide});
    EXPECT_EQ(Number(i), "3");
    EXPECT_EQ(Number(n), "6");
  }
}

// A function whose Actions begin with a Return keeps the statement's work on every call (the
// calls after the first run it without the statement loop): its Return counts toward the yield,
// and animated it runs the checked way, shown as it runs.
TEST_F(ExecTest, AFunctionsReturnKeepsTheStatementsChecks) {
  HITEM n = Var(ITYP_NumberVar, "n");
  HITEM fn = Function("fnPart", ITYP_NumberVar, {{ITYP_NumberVar, "k"}}, {{0, RETURN, "6 / ( 3 - k )"}, {0, RETURN, "0"}});
  HITEM ret = OutlGetFirstChild(OutlFindChild(fn, ITYP_DoActions, FALSE));
  std::vector<Line> lines;
  for (int k = 0; k < 17; k++) lines.push_back({0, SET, "n = n + fnPart( 0 )"});
  On("KOM_User", lines);
  Run();
  // 17 Sets and 17 Returns: two yields, whichever way the calls go
  static const RunDebugHooks kShowingHooks = {RecordSelected, nullptr, nullptr, nullptr, nullptr, nullptr};
  RunSetDebugHooks(&kShowingHooks);
  for (bool animate : {false, true}) {
    SCOPED_TRACE(animate);
    RunSetDebugFlags(RUNDBG_Animate, animate);
    g_pumps = 0;
    g_selected.clear();
    RunSetYieldPump(CountPump, nullptr);
    int before = RunYieldCounter();
    LONG result = 0;
    RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
    EXPECT_EQ(g_pumps, (before + 34) / 17);
    EXPECT_EQ(std::count(g_selected.begin(), g_selected.end(), ret), animate ? 17 : 0);
  }
  RunSetDebugHooks(nullptr);
  RunSetDebugFlags(RUNDBG_Animate, FALSE);
  RunSetYieldPump(nullptr);
  EXPECT_EQ(Number(n), "68");
  EXPECT_TRUE(g_reports.empty());
}

// What the messages of a yield change takes effect at the next statement of the loop: a halt
// stops it there, and yielding turned off or suppressed counts no further statement.
void HaltFromPump() {
  g_pumps++;
  RunSetHalted(TRUE);
}
void DisableFromPump() {
  g_pumps++;
  KorYieldEnable(FALSE);
}
void SuppressFromPump() {
  g_pumps++;
  RunSetNoYield(TRUE);
}

TEST_F(ExecTest, FlagsSetByAYieldTakeEffectAtTheNextStatement) {
  const struct {
    const char* name;
    void (*pump)();
    bool stops;   // the loop ends after the statement that yielded
  } cases[] = {{"halt", HaltFromPump, true}, {"yield off", DisableFromPump, false}, {"no yield", SuppressFromPump, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    HITEM n = Var(ITYP_NumberVar, "n");
    HITEM i = Var(ITYP_NumberVar, "i");
    On("KOM_AppStartup", {{0, SET, "i = 0"}, {0, WHILE, "i < 100"}, {1, SET, "i = i + 1"}, {1, SET, "n = n + 1"}});
    g_pumps = 0;
    RunSetYieldPump(c.pump);
    ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
    int p = 17 - RunYieldCounter();
    RunBeginRun(FALSE);
    EXPECT_EQ(g_pumps, 1);
    EXPECT_EQ(Number(i), c.stops ? std::to_string(p / 3) : "100");
    EXPECT_EQ(Number(n), c.stops ? std::to_string((p - 1) / 3) : "100");
    RunSetHalted(FALSE);
    KorYieldEnable(TRUE);
    RunSetNoYield(FALSE);
  }
}

// The focus messages run with yielding off, and find it back on afterwards.
TEST_F(ExecTest, NoYieldDuringFocusMessages) {
  std::vector<Line> lines;
  for (int i = 0; i < 34; i++) lines.push_back({0, SET, "n = n + 1"});
  HITEM n = Var(ITYP_NumberVar, "n");
  On("KOM_SetFocus", lines);
  On("KOM_User", lines);
  Run();
  g_pumps = 0;
  RunSetYieldPump(CountPump);
  LONG result = 0;
  RunDispatchAppMessage(&result, 0, KOM_SetFocus, 0, 0);
  EXPECT_EQ(g_pumps, 0);
  EXPECT_TRUE(RunYieldEnabled());
  RunDispatchAppMessage(&result, 0, KOM_User, 0, 0);
  EXPECT_EQ(g_pumps, 2);
  EXPECT_EQ(Number(n), "68");
}

}  // namespace
