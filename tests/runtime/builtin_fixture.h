// The fixture of the built-in tests: an outline with the globals n and m (Number), s and t
// (String) and b (Boolean), the built-ins installed, statements run as the start-up action, and
// strings made and read directly.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "outline/itype.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/eval.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "tests/runtime/run_fixture.h"

namespace {

class BuiltinTest : public RunOutlineTest {
 protected:
  void SetUp() override {
    RunOutlineTest::SetUp();
    KorInstallBuiltins();
    n = Insert(variables, ITYP_NumberVar, "n");
    m = Insert(variables, ITYP_NumberVar, "m");
    s = Insert(variables, ITYP_StringVar, "s");
    t = Insert(variables, ITYP_StringVar, "t");
    b = Insert(variables, ITYP_BooleanVar, "b");
  }
  void TearDown() override {
    if (RunIsUserMode()) RunEndUserMode();
    RunSetBuiltinTables(nullptr, 0, nullptr);
    RunOutlineTest::TearDown();
  }
  // Compiles the statements as the start-up action and runs it.
  void Run(const std::vector<const char*>& sets) {
    HITEM on = Insert(appActions, ITYP_OnMessage, "KOM_AppStartup");
    for (const char* text : sets) Insert(on, ITYP_SetStmt, text);
    RunOutlineTest::Run();
  }
  HSTRING Handle(HITEM var) { return GetDword(Global(var), 0); }
  // The text of a String global; "(null)" for the null string.
  std::string String(HITEM var) { return Text(Handle(var)); }
  // Each case on a fresh outline.
  template <class C>
  void RunCases(const std::vector<C>& cases, const std::function<void(const C&)>& check) {
    for (const C& c : cases) {
      SCOPED_TRACE(c.set);
      TearDown();
      SetUp();
      check(c);
    }
  }
  // A new string holding text, with one reference.
  static HSTRING Make(const char* text) {
    HSTRING h = HSCreate((LONG)strlen(text) + 1);
    HSAssign(h, text, (LONG)strlen(text) + 1);
    HSAddRef(h);
    return h;
  }
  static std::string Text(HSTRING h) {
    if (!h) return "(null)";
    LONG length = 0;
    const char* p = HSLock(h, &length);
    std::string text = p ? std::string(p, length > 0 ? (size_t)length - 1 : 0) : "(bad)";
    if (p) HSUnlock(h);
    return text;
  }
  HITEM n = 0, m = 0, s = 0, t = 0, b = 0;
};

// The fixture with a temporary directory of its own, removed after the test.
class BuiltinDirTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    char pattern[] = "/tmp/fdx-builtins-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
  }
  void TearDown() override {
    BuiltinTest::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    if (!dir.empty() && system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  // A path in the directory, and the same as a quoted literal of the language.
  std::string Path(const char* name) const { return dir + "/" + name; }
  std::string Quoted(const char* name) const { return "'" + Path(name) + "'"; }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Statements with {dir} standing for the directory.
  void RunIn(std::vector<std::string> sets) {
    std::vector<const char*> texts;
    for (std::string& s : sets) {
      for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
      texts.push_back(s.c_str());
    }
    Run(texts);
  }
  std::string dir;
};

struct Case {
  const char* set;      // the statement that sets n, s or b
  const char* n;        // the expected n ("" when not checked)
  const char* s;        // the expected s ("" when not checked; "(null)" the null string)
};

}  // namespace
