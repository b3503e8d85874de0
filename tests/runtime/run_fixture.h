// The fixture of tests that compile an outline and run it: statements nested by depth under a
// message action or a function, globals declared and read back, and the run-time error boxes
// recorded (a question is answered as g_answerHalt says).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "compiler/driver.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/kernel/kernel.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/usermode.h"
#include "tests/compiler/compiler_fixture.h"
#include "tests/runtime/run_globals.h"

namespace {

// The clipboard's CF_TEXT ("(none)" without one, "(closed)" when it cannot be opened).
inline std::string ClipboardText() {
  if (!OpenClipboard(0)) return "(closed)";
  std::string text = "(none)";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

std::vector<UINT> g_reports;
BOOL g_answerHalt = TRUE;
void RecordReport(UINT id) { g_reports.push_back(id); }
BOOL RecordQuestion(UINT id) {
  g_reports.push_back(id);
  return g_answerHalt;
}
const RunErrorHooks kRecordingHooks = {RecordReport, RecordQuestion};

// A statement of a fixture: its depth below the action, its type and text.
struct Line {
  int depth;
  WORD type;
  const char* text;
};

class RunOutlineTest : public CatalogOutlineTest {
 protected:
  void SetUp() override {
    CatalogOutlineTest::SetUp();
    RunSetErrorHooks(&kRecordingHooks);
    g_reports.clear();
    g_answerHalt = TRUE;
    RunSetHalted(FALSE);
    RunClearQuit();
    RunRegs() = RunRegisters{};
    functions = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
    appActions = OutlFindChild(globals, ITYP_AppActions, FALSE);
  }
  void TearDown() override {
    if (RunIsUserMode()) RunEndUserMode();
    RunSetErrorHooks(nullptr);
    RunRegs() = RunRegisters{};
    CatalogOutlineTest::TearDown();
  }
  // Statements below parent, nested by their depths.
  void Lines(HITEM parent, const std::vector<Line>& lines) {
    std::vector<HITEM> at = {parent};
    for (const Line& l : lines) {
      at.resize((size_t)l.depth + 1);
      at.push_back(Insert(at[(size_t)l.depth], l.type, l.text));
    }
  }
  HITEM On(const char* message, const std::vector<Line>& lines) {
    HITEM on = Insert(appActions, ITYP_OnMessage, message);
    Lines(on, lines);
    return on;
  }
  // A function with its return type (0: none), parameters and statements.
  HITEM Function(const char* name, WORD returns, std::vector<std::pair<WORD, const char*>> params,
                 const std::vector<Line>& lines, std::vector<std::pair<WORD, const char*>> locals = {}) {
    HITEM f = Insert(functions, ITYP_IntFunName, name);
    if (returns) Insert(OutlFindChild(f, ITYP_IntReturns, FALSE), returns, "");
    for (auto& p : params) Insert(OutlFindChild(f, ITYP_IntParameters, FALSE), p.first, p.second);
    for (auto& p : locals) Insert(OutlFindChild(f, ITYP_IntLocals, FALSE), p.first, p.second);
    Lines(OutlFindChild(f, ITYP_DoActions, FALSE), lines);
    return f;
  }
  HITEM Var(WORD type, const char* name) { return Insert(variables, type, name); }
  // Compiles and starts the run (which sends the start-up message); the run stays on.
  void Run() {
    ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
    ASSERT_TRUE(RunBeginRun(FALSE)) << LastBox();
  }
  BYTE* Global(HITEM var) { return RunGlobalOf(var); }
  std::string Number(HITEM var) { return RunGlobalNumberText(var); }
  std::string String(HITEM var) { return RunGlobalStringText(var); }
  HITEM functions = 0, appActions = 0;
};

}  // namespace
