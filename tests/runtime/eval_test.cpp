// The evaluator: compiled expressions give their exact values (checked against Python's decimal),
// the walk's short-circuits, the depth limit, division by zero, variables of the scopes with
// their string references, and conditions that fall back to their default.
#include "runtime/eval.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "builtins/families.h"
#include "builtins/table.h"
#include "compiler/datatypes.h"
#include "compiler/driver.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/fdxrun/fdxrun.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// ---- a small code block builder ----------------------------------------------------------------

struct Node {
  BYTE op = 0;
  BYTE operand = 0;
  std::vector<BYTE> value;   // a constant's value
  BYTE slot = 13;            // an operator's result size
  int at = -1;               // a fixed frame slot (a subtree copied for a copy-back shares it)
  bool absent = false;       // an absent optional child
  std::vector<Node> kids;
};

Node Absent() {
  Node n;
  n.absent = true;
  return n;
}
Node At(Node n, int at) {
  n.at = at;
  return n;
}

Node Num(const char* text) {
  Node n;
  n.value.resize(NUM_SIZE);
  EXPECT_TRUE(NumFromText(n.value.data(), text)) << text;
  return n;
}
Node Word(WORD w) {
  Node n;
  n.value = {(BYTE)(w & 0xFF), (BYTE)(w >> 8)};
  return n;
}
Node Str(HSTRING h) {
  Node n;
  n.value.resize(4);
  SetDword(n.value.data(), 0, h);
  return n;
}
Node Op(BYTE op, std::vector<Node> kids, BYTE slot = 13, BYTE operand = 0) {
  Node n;
  n.op = op;
  n.kids = std::move(kids);
  n.slot = slot;
  n.operand = operand;
  return n;
}

// Lays a tree out as the compiler does: child 0 directly after its node, the others' offsets in
// the node, operator results in consecutive frame slots.
std::vector<BYTE> Build(const Node& top) {
  std::vector<BYTE> b(7, 0);
  WORD temps = 0;
  int fixedEnd = 0;
  std::function<WORD(const Node&)> lay = [&](const Node& n) -> WORD {
    WORD at = (WORD)b.size();
    if (n.op == 0) {
      b.resize(at + 3);
      SetWord(b.data(), at, (WORD)(at + 3));
      b.insert(b.end(), n.value.begin(), n.value.end());
      return at;
    }
    int c = (int)n.kids.size();
    b.resize(at + 5 + 2 * (c ? c - 1 : 0));
    if (n.at >= 0) {
      SetWord(b.data(), at, (WORD)n.at);
      fixedEnd = std::max(fixedEnd, n.at + n.slot);
    } else {
      SetWord(b.data(), at, temps);
      temps = (WORD)(temps + n.slot);
    }
    b[at + 2] = n.op;
    b[at + 3] = n.operand;
    b[at + 4] = (BYTE)c;
    for (int i = 0; i < c; i++) {
      WORD k = n.kids[i].absent ? 0 : lay(n.kids[i]);
      if (i > 0) SetWord(b.data(), at + 5 + 2 * (i - 1), k);
    }
    return at;
  };
  WORD root = lay(top);
  SetWord(b.data(), 1, root);
  SetWord(b.data(), 3, (WORD)b.size());
  SetWord(b.data(), 5, (WORD)std::max((int)temps, fixedEnd));
  return b;
}

std::string Text(const BYTE* v) {
  char buf[NUM_TEXT_MAX];
  return NumToText(v, buf, sizeof buf) ? buf : "?";
}

// Error hooks that count reports and answer the division question.
int g_asks = 0;
BOOL g_halt = FALSE;
std::function<void()> g_onAsk;
std::vector<UINT> g_reports;
void Report(UINT id) { g_reports.push_back(id); }
BOOL AskHalt(UINT) {
  g_asks++;
  if (g_onAsk) g_onAsk();
  return g_halt;
}
const RunErrorHooks kErrorHooks = {Report, AskHalt};

class EvalTest : public CatalogOutlineTest {
 protected:
  void SetUp() override {
    CatalogOutlineTest::SetUp();
    RunSetErrorHooks(&kErrorHooks);
    g_asks = 0;
    g_halt = FALSE;
    g_onAsk = nullptr;
    g_reports.clear();
    RunRegs() = RunRegisters{};
  }
  void TearDown() override {
    RunSetErrorHooks(nullptr);
    RunSetWindowHooks(nullptr);
    RunRegs() = RunRegisters{};
    CatalogOutlineTest::TearDown();
  }
  HITEM UserConstants() {
    return OutlFindChild(OutlFindChild(globals, ITYP_Constants, FALSE), ITYP_UserConstants, FALSE);
  }
  // The value a compiled constant received.
  std::string ConstantValue(HITEM c) {
    BYTE v[13] = {};
    if (!AttrGet(c, ATAG_STRUCT, v, 13)) return "(none)";
    return Text(v);
  }
  std::string StringOf(HITEM c) {
    BYTE v[4] = {};
    if (!AttrGet(c, ATAG_STRUCT, v, 4)) return "(none)";
    LONG length = 0;
    const char* t = HSLock(GetDword(v, 0), &length);
    std::string s = t ? std::string(t, (size_t)length) : "(bad)";
    if (t) HSUnlock(GetDword(v, 0));
    return s;
  }
};

// Compiled constants are evaluated by the evaluator: arithmetic exactly as Python's decimal
// rounds to the 22 or 21 digits the number form keeps, comparisons, logic and bit operations.
TEST_F(EvalTest, CompiledExpressionsHaveExactValues) {
  struct Case { const char* text; const char* value; };
  const Case kCases[] = {
      {"1.1 + 2.2", "3.3"},
      {"0.1 * 0.2", "0.02"},
      {"-7.5 - 2.25", "-9.75"},
      {"123456789.123456789 * 1000", "123456789123.456789"},
      {"1 / 3", "0.3333333333333333333333"},
      {"2 / 3", "0.6666666666666666666667"},
      {"10 / 3", "3.33333333333333333333"},
      {"-(2 - 5) * 4", "12"},
      {"NUMBER_Null + 1", ""},            // null stays null
      {"NUMBER_Null = 0", "0"},           // null is not zero
      {"NUMBER_Null < 0", "1"},           // and below every value
      {"'B' < 'a'", "1"},                 // character codes as they are
      {"'abc' = 'abc'", "1"},
      {"'abc' < 'abd'", "1"},
      {"'ab' < 'abc'", "1"},
      {"'abc' >= 'abd'", "0"},
      {"'abc' != 'abd'", "1"},
      {"2 <= 2", "1"},
      {"3 > 2.9999999999", "1"},
      {"6 & 3", "2"},
      {"4294967295 | 0", "4294967295"},
      {"5 | 2", "7"},
      {"1 OR 0", "1"},
      {"1 AND NUMBER_Null", "0"},
      {"NOT NUMBER_Null", "1"},
      {"NOT 0.5", "0"},
  };
  std::vector<HITEM> items;
  int i = 0;
  for (const Case& c : kCases) {
    std::string text = "nC" + std::to_string(i++) + " = " + c.text;
    items.push_back(Insert(UserConstants(), ITYP_NumberVar, text.c_str()));
  }
  HITEM ab = Insert(UserConstants(), ITYP_StringVar, "sAB = 'ab' || 'cd' || 'e'");
  HITEM x = Insert(UserConstants(), ITYP_StringVar, "sX = '' || 'x'");
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  for (size_t k = 0; k < items.size(); k++) EXPECT_EQ(ConstantValue(items[k]), kCases[k].value) << kCases[k].text;
  EXPECT_EQ(StringOf(ab), std::string("abcde", 6));
  EXPECT_EQ(StringOf(x), std::string("x", 2));
}

// The constant that divides by zero is no constant (the question answered Yes).
TEST_F(EvalTest, ConstantDividingByZeroIsReported) {
  g_halt = TRUE;
  HITEM bad = Insert(UserConstants(), ITYP_NumberVar, "nBad = 1 / (2 - 2)");
  EXPECT_FALSE(CmpCompileApplication(nullptr));
  EXPECT_EQ(CmpCurrentItem(), bad);
  EXPECT_EQ(g_asks, 1);
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
}

// Division by zero or null asks; No goes on with a null quotient, Yes ends the evaluation with
// 3624 and the depth back where it was.
TEST_F(EvalTest, DivisionByZeroAsks) {
  for (const char* divisor : {"0", ""}) {
    std::vector<BYTE> b = Build(Op(15, {Op(7, {Num("5"), Num(divisor)}), Num("")}));   // 5 / d = null
    g_asks = 0;
    g_halt = FALSE;
    EXPECT_EQ(RunEvalExpression(b.data(), TRUE), 1) << divisor;
    EXPECT_EQ(g_asks, 1);
    g_halt = TRUE;
    EXPECT_EQ(RunCatch([&] { RunEvalExpression(b.data(), TRUE); }), RUNERR_DIVIDE);
    EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
  }
}

// OR stops at the first TRUE child and AND at the first FALSE one: the division in a skipped
// child never runs (its question is never asked). The same unkept, and kept (a verified block's
// walk laid out as steps), nested too.
TEST_F(EvalTest, AndOrShortCircuit) {
  Node divide = Op(7, {Num("1"), Num("0")});   // asks; after No the quotient is null
  struct Case {
    Node tree;
    WORD result;
    int asks;
  };
  const Case cases[] = {
      {Op(10, {Num("1"), divide}), 1, 0},
      {Op(11, {Op(8, {Num("")}), divide}), 0, 0},
      {Op(10, {Num("0"), divide}), 0, 1},
      {Op(11, {Num("1"), divide, divide}), 0, 1},
      {Op(10, {Op(11, {Num("1"), Num("0")}), divide, Num("1")}), 1, 1},
      {Op(11, {Op(10, {Num("0"), Num("2")}), Op(10, {Num("3"), divide}), Num("4")}), 1, 0},
      {Op(10, {Op(11, {Num("1"), divide}), Op(11, {Num("5"), Num("6")})}), 1, 1},
  };
  for (size_t k = 0; k < std::size(cases); k++) {
    std::vector<BYTE> b = Build(cases[k].tree);
    RunBlockCheck check;
    for (int run = 0; run < 3; run++) {
      g_asks = 0;
      WORD result = run == 0 ? RunEvalExpression(b.data(), TRUE) : RunEvalKeptExpression(b.data(), TRUE, &check);
      EXPECT_EQ(result, cases[k].result) << k << " run " << run;
      EXPECT_EQ(g_asks, cases[k].asks) << k << " run " << run;
    }
    EXPECT_EQ(check.state, 1) << k;
    EXPECT_FALSE(check.steps.empty()) << k;
  }
}

// Handles compare as unsigned words; a constant root is read as it is.
TEST_F(EvalTest, HandlesAndConstantRoots) {
  std::vector<BYTE> greater = Build(Op(32, {Word(0xFFFF), Word(1)}));
  EXPECT_EQ(RunEvalExpression(greater.data(), TRUE), 1);
  std::vector<BYTE> constant = Build(Num("0"));
  EXPECT_EQ(RunEvalExpression(constant.data(), TRUE), 0);
  // The truth value of a String, a handle and a Date/Time (the operand byte gives the class).
  HSTRING x = HSCreate(2);
  ASSERT_TRUE(x && HSAssign(x, "x", 2));
  struct Truth { Node value; BYTE cls; WORD truth; };
  const Truth kTruths[] = {{Str(0), 2, 0}, {Str(x), 2, 1}, {Word(0), 3, 0}, {Word(9), 3, 1},
                           {Num(""), 4, 0}, {Num("0"), 4, 1}, {Num("1"), 1, 0}};
  for (const Truth& t : kTruths) {
    std::vector<BYTE> b = Build(Op(242, {t.value}, 13, t.cls));
    EXPECT_EQ(RunEvalExpression(b.data(), TRUE), t.truth) << (int)t.cls;
  }
  HSFree(x);
  std::vector<BYTE> item = Build(Op(129, {Str(0x00ABCDEF)}, 4));   // GETHITEM: the item constant
  EXPECT_EQ(GetDword(RunEvalBlockValue(item.data()), 0), 0x00ABCDEFu);
  LONG v = 0;
  std::vector<BYTE> sum = Build(Op(1, {Num("40000"), Num("2")}));
  EXPECT_FALSE(RunConstantToLong(sum.data(), &v, TRUE));
  EXPECT_TRUE(RunConstantToLong(sum.data(), &v, FALSE));
  EXPECT_EQ(v, 40002);
}

// Twenty nested evaluations run; the 21st is 3629 and the depth comes back to -1120.
TEST_F(EvalTest, TwentyFirstNestedEvaluationIs3629) {
  std::vector<BYTE> b = Build(Op(7, {Num("1"), Num("0")}));
  int levels = 0;
  g_onAsk = [&] {
    levels++;
    RunEvalExpression(b.data(), FALSE);
  };
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(b.data(), FALSE); }), RUNERR_RECURSION);
  EXPECT_EQ(levels, 20);
  EXPECT_EQ(g_reports, std::vector<UINT>{RUNERR_RECURSION});
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
}

// A kept block is verified once and then walked unchecked; a damaged one fails its verification
// and is refused exactly as an unkept one is, on every evaluation.
TEST_F(EvalTest, KeptBlocksAreVerifiedOnce) {
  // nG = 3 * 4 + 0.5, into the globals (PUTVNUMGLO)
  std::vector<BYTE> good = Build(Op(71, {Word(20), Op(1, {Op(6, {Num("3"), Num("4")}), Num("0.5")})}));
  std::vector<BYTE> globals(64, 0);
  RunRegs().global = globals.data();
  RunBlockCheck check;
  for (int i = 0; i < 2; i++) {
    memset(globals.data(), 0, globals.size());
    EXPECT_EQ(RunEvalKeptExpression(good.data(), FALSE, &check), 1);
    EXPECT_EQ(check.state, 1);
    EXPECT_EQ(check.depth, 3);
    EXPECT_EQ(Text(globals.data() + 20), "12.5");
  }
  // The damaged copies: a child linked back to its root, a slot past the frame, a child past the
  // block's end, an opcode without a handler.
  WORD root = GetWord(good.data(), 1);
  WORD sum = GetWord(good.data(), root + 5);
  WORD inner = (WORD)(sum + 7);
  auto damaged = [&](const std::function<void(std::vector<BYTE>&)>& harm) {
    std::vector<BYTE> b = good;
    harm(b);
    return b;
  };
  std::vector<std::vector<BYTE>> blocks = {
      damaged([&](std::vector<BYTE>& b) { SetWord(b.data(), inner + 5, root); }),
      damaged([&](std::vector<BYTE>& b) { SetWord(b.data(), inner, RUN_FRAME_SIZE); }),
      damaged([&](std::vector<BYTE>& b) { SetWord(b.data(), sum + 5, (WORD)(b.size() - 2)); }),
      damaged([&](std::vector<BYTE>& b) { b[inner + 2] = 0xF8; }),
  };
  // Each level's two children are the same next level: 2^30 nodes to walk in 30 levels' bytes.
  std::vector<BYTE> shared(7, 0);
  for (int level = 0; level < 30; level++) {
    WORD at = (WORD)shared.size();
    shared.insert(shared.end(), {0, 0, 1, 0, 2, 0, 0});
    SetWord(shared.data(), at + 5, (WORD)(at + 7));
  }
  Node leaf = Num("1");
  WORD leafAt = (WORD)shared.size();
  shared.insert(shared.end(), {0, 0, 0});
  SetWord(shared.data(), leafAt, (WORD)(leafAt + 3));
  shared.insert(shared.end(), leaf.value.begin(), leaf.value.end());
  SetWord(shared.data(), 1, 7);
  SetWord(shared.data(), 3, (WORD)shared.size());
  SetWord(shared.data(), 5, 13);
  blocks.push_back(shared);
  for (size_t k = 0; k < blocks.size(); k++) {
    int unkept = RunCatch([&] { RunEvalExpression(blocks[k].data(), FALSE); });
    EXPECT_EQ(unkept, (int)RUNERR_VARIABLE) << k;
    RunBlockCheck c;
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(RunCatch([&] { RunEvalKeptExpression(blocks[k].data(), FALSE, &c); }), unkept) << k;
      EXPECT_EQ(c.state, 2) << k;
    }
  }
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
}

// The fast forms of a laid-out tree (Number and handle variables, arithmetic with frame and
// constant operands, the six Number comparisons) leave the same bytes and truth as the handlers
// of the unkept walk; a scope without a block is 3203 either way, and a variable whose offset is
// computed keeps its handler.
TEST_F(EvalTest, FastStepsMatchTheHandlers) {
  auto get = [](BYTE op, WORD at) { return Op(op, {Word(at)}); };
  Node x = get(57, 0), y = get(57, 13);   // GETVNUMGLO
  struct Case {
    Node tree;
    int code;   // the error thrown, else 0
  };
  std::vector<Case> cases = {
      {Op(71, {Word(26), Op(1, {x, Num("2.5")})}), 0},                 // PUTVNUMGLO x + 2.5
      {Op(71, {Word(26), Op(3, {Num("1000"), Op(6, {x, y})})}), 0},    // 1000 - x * y
      {Op(71, {Word(39), Op(5, {y, x})}), 0},
      {Op(90, {Word(2), Op(48, {Word(0)}, 2)}), 0},                    // PUTVHANFUNL from GETVHANFUNL
      {Op(71, {Op(48, {Word(4)}, 2), Num("7")}), 0},                   // an offset read from a local
      {Op(71, {Word(26), Op(1, {get(54, 0), Num("1")})}), RUNERR_VARIABLE},   // no form block
      {Op(68, {Word(0), Num("1")}), RUNERR_VARIABLE},                  // PUTVNUMCUR
      // Gets folded into the arithmetic that reads them, puts into the arithmetic they store.
      {Op(71, {Word(0), Op(1, {x, y})}), 0},                           // x = x + y
      {Op(71, {Word(13), Op(3, {y, x})}), 0},                          // y = y - x
      {Op(71, {Word(26), Op(6, {Op(1, {x, y}), x})}), 0},              // (x + y) * x
      {Op(71, {Word(26), Op(3, {x, Op(6, {y, Num("4")})})}), 0},       // x - y * 4
      {Op(71, {Word(0), Op(1, {x, get(54, 0)})}), RUNERR_VARIABLE},   // a folded get of no form block
      {Op(71, {Word(0), Op(1, {get(54, 0), y})}), RUNERR_VARIABLE},
      {Op(68, {Word(0), Op(1, {x, y})}), RUNERR_VARIABLE},             // a folded put into no form block
      {Op(13, {x, y}), 0},
      {Op(16, {y, x}), 0},
      // Return values, each run with and without a return slot (cases alternate).
      {Op(120, {Op(1, {x, y})}), 0},                                   // PUTRETURN NUM x + y
      {Op(120, {Op(1, {x, y})}), 0},
      {Op(118, {x}), 0},                                               // PUTRETURN DAT
      {Op(118, {x}), 0},
      {Op(120, {Num("7")}), 0},
      {Op(120, {Num("7")}), 0},
  };
  for (BYTE op = 13; op <= 18; op++)
    for (const char* than : {"41", "42", "43"}) cases.push_back({Op(op, {x, Num(than)}), 0});
  for (size_t k = 0; k < cases.size(); k++) {
    std::vector<BYTE> b = Build(cases[k].tree);
    std::vector<BYTE> expected;
    WORD expectedTruth = 0;
    RunBlockCheck check;
    for (int run = 0; run < 3; run++) {
      BYTE globals[64] = {}, locals[16] = {}, returned[16] = {};
      // Every other case runs without a return slot: a return value is then 3203.
      RunRegs().returnSlot = k % 2 ? returned : nullptr;
      NumFromLong(globals, 42);
      NumFromText(globals + 13, "-0.5");
      SetWord(locals, 0, 0xBEEF);
      SetWord(locals, 4, 26);
      RunRegs().global = globals;
      RunRegs().locals = locals;
      WORD truth = 2;
      int code = RunCatch([&] { truth = run == 0 ? RunEvalExpression(b.data(), TRUE) : RunEvalKeptExpression(b.data(), TRUE, &check); });
      bool noSlot = cases[k].tree.op >= 118 && cases[k].tree.op <= 120 && !RunRegs().returnSlot;
      EXPECT_EQ(code, noSlot ? (int)RUNERR_VARIABLE : cases[k].code) << k << " run " << run;
      std::vector<BYTE> now(globals, globals + 64);
      now.insert(now.end(), locals, locals + 16);
      now.insert(now.end(), returned, returned + 16);
      if (run == 0) {
        expected = now;
        expectedTruth = truth;
      } else {
        EXPECT_EQ(now, expected) << k << " run " << run;
        EXPECT_EQ(truth, expectedTruth) << k << " run " << run;
      }
    }
    EXPECT_FALSE(check.steps.empty()) << k;
  }
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
}

// A truth value is the Number 0 or 1 in NumFromLong's bytes, from the walk and the kept steps.
TEST_F(EvalTest, TruthValuesAreTheNumbersZeroAndOne) {
  Node x = Op(57, {Word(0)});   // GETVNUMGLO
  for (int less = 0; less < 2; less++) {
    std::vector<BYTE> b = Build(Op(71, {Word(13), Op(13, {x, Num(less ? "43" : "41")})}));   // y = x < ...
    RunBlockCheck check;
    for (int run = 0; run < 3; run++) {
      BYTE globals[32] = {};
      NumFromLong(globals, 42);
      RunRegs().global = globals;
      ASSERT_EQ(RunCatch([&] { run == 0 ? RunEvalExpression(b.data(), FALSE) : RunEvalKeptExpression(b.data(), FALSE, &check); }), 0);
      NUMBER want;
      NumFromLong(want, less);
      EXPECT_EQ(0, memcmp(globals + 13, want, NUM_SIZE)) << less << " run " << run;
    }
  }
}

// The truth of a kept tree whose root no step writes (a put) reads a cleared slot: FALSE, even
// where the evaluation before left TRUE in the frame.
TEST_F(EvalTest, TruthOfAnUnwrittenRootIsFalse) {
  Node x = Op(57, {Word(0)});   // GETVNUMGLO
  std::vector<BYTE> less = Build(Op(13, {x, Num("43")}));
  std::vector<BYTE> put = Build(Op(71, {Word(13), Num("5")}));   // y = 5
  RunBlockCheck lessCheck, putCheck;
  BYTE globals[32] = {};
  NumFromLong(globals, 42);
  RunRegs().global = globals;
  for (int run = 0; run < 3; run++) {
    WORD a = 2, b = 2;
    ASSERT_EQ(RunCatch([&] {
      a = RunEvalKeptExpression(less.data(), TRUE, &lessCheck);
      b = RunEvalKeptExpression(put.data(), TRUE, &putCheck);
    }), 0);
    EXPECT_EQ(a, 1) << run;
    EXPECT_EQ(b, 0) << run;
  }
}

BYTE* g_window = nullptr;
BYTE* WindowVariables(HWND w) { return w == 7 ? g_window : nullptr; }
const RunWindowHooks kWindowHooks = {WindowVariables};

// Variables of the scopes: a Number put and read back in the globals, a String put into a local
// holds one reference more and the value's own is released; another window's variables through
// its handle, and a handle that is no window is 3621.
TEST_F(EvalTest, VariablesOfTheScopes) {
  BYTE globals[64] = {}, locals[64] = {}, window[64] = {};
  RunRegs().global = globals;
  RunRegs().locals = locals;
  g_window = window;
  RunSetWindowHooks(&kWindowHooks);

  std::vector<BYTE> put = Build(Op(71, {Word(20), Op(1, {Num("1.5"), Num("2")})}, 13));   // PUTVNUMGLO
  RunEvalExpression(put.data(), FALSE);
  EXPECT_EQ(Text(globals + 20), "3.5");
  std::vector<BYTE> get = Build(Op(15, {Op(57, {Word(20)}), Num("3.5")}));                // GETVNUMGLO = 3.5
  EXPECT_EQ(RunEvalExpression(get.data(), TRUE), 1);

  HSTRING a = HSCreate(2), b = HSCreate(3);
  ASSERT_TRUE(a && b);
  HSAssign(a, "a", 2);
  HSAssign(b, "bc", 3);
  HSAddRef(a);
  HSAddRef(b);
  // sL = a || b: the concatenation's result goes into the local, the operands keep their counts.
  std::vector<BYTE> concat = Build(Op(76, {Word(4), Op(37, {Str(a), Str(b)}, 4)}, 4));     // PUTVSTRFUNL
  RunEvalExpression(concat.data(), FALSE);
  HSTRING local = GetDword(locals, 4);
  LONG length = 0;
  const char* t = HSLock(local, &length);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t, (size_t)length), std::string("abc", 4));
  HSUnlock(local);
  EXPECT_EQ(HSGetRef(local), 1);
  EXPECT_EQ(HSGetRef(a), 1);
  EXPECT_EQ(HSGetRef(b), 1);
  // Reading the local into a comparison and releasing it leaves its count as it was.
  std::vector<BYTE> compare = Build(Op(21, {Op(62, {Word(4)}, 4), Str(local)}));           // GETVSTRFUNL = it
  EXPECT_EQ(RunEvalExpression(compare.data(), TRUE), 1);
  EXPECT_EQ(HSGetRef(local), 1);

  std::vector<BYTE> ind = Build(Op(72, {Word(7), Word(2), Num("9")}));                     // PUTVNUMIND
  RunEvalExpression(ind.data(), FALSE);
  EXPECT_EQ(Text(window + 2), "9");
  std::vector<BYTE> badWindow = Build(Op(72, {Word(8), Word(2), Num("9")}));
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(badWindow.data(), FALSE); }), RUNERR_BAD_WINDOW);
  // Without a form there are no form variables.
  std::vector<BYTE> noForm = Build(Op(54, {Word(0)}));
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(noForm.data(), FALSE); }), RUNERR_VARIABLE);
  HSTRING v = local;
  HSRelease(v);
  HSRelease(a);
  HSRelease(b);
}

// Compiled assignments run against the global block at the variables' offsets.
TEST_F(EvalTest, CompiledAssignmentsOfGlobals) {
  HITEM n = Insert(variables, ITYP_NumberVar, "nG");
  HITEM str = Insert(variables, ITYP_StringVar, "sG");
  HITEM fn = Insert(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName, "fnSet");
  HITEM actions = OutlFindChild(fn, ITYP_DoActions, FALSE);
  HITEM addN = Insert(actions, ITYP_SetStmt, "nG = nG * 2 + 1.25");
  HITEM addS = Insert(actions, ITYP_SetStmt, "sG = sG || 'x'");
  HITEM test = Insert(actions, ITYP_IfStmt, "nG > 3 AND sG = 'xx'");
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  BYTE off[2] = {};
  ASSERT_TRUE(AttrGet(n, ATAG_VAROFFSET, off, 2));
  WORD nOffset = GetWord(off, 0);
  ASSERT_TRUE(AttrGet(str, ATAG_VAROFFSET, off, 2));
  WORD sOffset = GetWord(off, 0);
  std::vector<BYTE> block(256, 0);
  RunRegs().global = block.data();
  NumFromLong(block.data() + nOffset, 1);
  for (int i = 0; i < 2; i++) {
    RunEvalItemExpression(addN, FALSE);
    RunEvalItemExpression(addS, FALSE);
  }
  EXPECT_EQ(Text(block.data() + nOffset), "7.75");   // (1 * 2 + 1.25) * 2 + 1.25
  EXPECT_TRUE(RunEvalCondition(test, FALSE));
  HSTRING s = GetDword(block.data() + sOffset, 0);
  EXPECT_EQ(HSGetRef(s), 1);
  HSRelease(s);
}

// A receive window parameter keeps the far address of the caller's variable: compiled code reads
// and writes the variable through it, and a bad address is a variable reference problem.
TEST_F(EvalTest, ReceiveWindowParametersReachTheCallersVariable) {
  HITEM form = Insert(app, ITYP_FormWindow, "frmParams");
  HITEM ret = Insert(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_RetNumberVar, "nRet");
  HITEM text = Insert(OutlFindChild(form, ITYP_WindowParameters, FALSE), ITYP_RetStringVar, "sText");
  HITEM fn = Insert(OutlFindChild(form, ITYP_WindowFunctions, FALSE), ITYP_IntFunName, "fnBump");
  HITEM actions = OutlFindChild(fn, ITYP_DoActions, FALSE);
  HITEM bump = Insert(actions, ITYP_SetStmt, "nRet = nRet * 2 + 1");
  HITEM append = Insert(actions, ITYP_SetStmt, "sText = sText || 'x'");
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  HGLOBAL caller = GlobalAlloc(GHND, 64);
  BYTE* vars = (BYTE*)GlobalLock(caller);
  ASSERT_NE(vars, nullptr);
  NumFromLong(vars + 8, 20);
  std::vector<BYTE> window(64, 0);
  SetDword(window.data() + CmpItemVarOffset(ret), 0, NativeToFar(vars + 8));
  SetDword(window.data() + CmpItemVarOffset(text), 0, NativeToFar(vars + 30));
  RunRegs().form = window.data();
  RunEvalItemExpression(bump, FALSE);
  RunEvalItemExpression(append, FALSE);
  RunEvalItemExpression(append, FALSE);
  EXPECT_EQ(Text(vars + 8), "41");
  HSTRING s = GetDword(vars + 30, 0);
  LONG length = 0;
  const char* chars = HSLock(s, &length);
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(std::string(chars, (size_t)length - 1), "xx");
  HSUnlock(s);
  EXPECT_EQ(HSGetRef(s), 1);
  HSRelease(s);
  SetDword(window.data() + CmpItemVarOffset(ret), 0, 0);
  EXPECT_EQ(RunCatch([&] { RunEvalItemExpression(bump, FALSE); }), (int)RUNERR_VARIABLE);
  GlobalUnlock(caller);
  GlobalFree(caller);
}

// A condition without code gives its default, and so does one that ends in an error.
TEST_F(EvalTest, ConditionDefaults) {
  HITEM fn = Insert(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName, "fnC");
  HITEM actions = OutlFindChild(fn, ITYP_DoActions, FALSE);
  HITEM divide = Insert(actions, ITYP_IfStmt, "1 / (3 - 3) = 1");
  HITEM yes = Insert(actions, ITYP_IfStmt, "'a' || 'b' = 'ab'");
  Insert(actions, ITYP_ReturnStmt, "1");
  ASSERT_TRUE(CmpCompileApplication(nullptr)) << LastBox();
  g_halt = TRUE;
  EXPECT_TRUE(RunEvalCondition(0, TRUE));
  EXPECT_TRUE(RunEvalCondition(fn, TRUE));   // an item without code
  EXPECT_TRUE(RunEvalCondition(divide, TRUE));
  EXPECT_FALSE(RunEvalCondition(divide, FALSE));
  EXPECT_EQ(g_asks, 2);
  EXPECT_TRUE(RunEvalCondition(yes, FALSE));
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
}

// ---- external calls ----------------------------------------------------------------------------

class ExternalCallTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    module = LoadLibrary("fdxtestext");
    ASSERT_GE((UINT)module, 32u);
    library = Insert(variables, ITYP_NumberVar, "nLibrary");
    BYTE h[2];
    SetWord(h, 0, (WORD)module);
    ASSERT_TRUE(AttrSet(library, ATAG_HWND, h, 2));
    RunRegs().global = globals_;
  }
  void TearDown() override {
    FreeLibrary(module);
    EvalTest::TearDown();
  }
  // The function reference: the library item, the ordinal, the return type.
  Node Ref(WORD ordinal, BYTE type, HITEM from) {
    Node n;
    n.value.resize(7);
    SetDword(n.value.data(), 0, from);
    SetWord(n.value.data(), 4, ordinal);
    n.value[6] = type;
    return n;
  }
  HSTRING Global(int offset) { return GetDword(globals_ + offset, 0); }
  std::string Text(HSTRING h) {
    LONG n = 0;
    const char* t = HSLock(h, &n);
    std::string s = t ? std::string(t, (size_t)n) : "(bad)";
    if (t) HSUnlock(h);
    return s;
  }
  HINSTANCE module = 0;
  HITEM library = 0;
  BYTE globals_[64] = {};
};

// A DWORD of 3000000000 arrives as 0xB2D05E00 and comes back as the same Number.
TEST_F(ExternalCallTest, DwordArrivesUnsigned) {
  for (const char* value : {"3000000000", "2147483647", "4294967295"}) {
    Node call = Op(9, {Ref(1, 28, library), Op(140, {Num(value)}, 5), Absent()}, 4);
    std::vector<BYTE> b = Build(Op(15, {Op(192, {call}), Num(value)}));
    EXPECT_EQ(RunEvalExpression(b.data(), TRUE), 1) << value;
  }
  auto last = KrnProcAs<DWORD()>(GetProcAddress(module, MAKEINTRESOURCE(6)));
  std::vector<BYTE> b = Build(Op(9, {Ref(1, 28, library), Op(140, {Num("3000000000")}, 5), Absent()}, 4));
  RunEvalExpression(b.data(), FALSE);
  EXPECT_EQ(last(), 0xB2D05E00u);
}

// TRUE OR a call: the call does not run.
TEST_F(ExternalCallTest, TrueOrSkipsTheCall) {
  auto last = KrnProcAs<DWORD()>(GetProcAddress(module, MAKEINTRESOURCE(6)));
  auto orCall = [&](const char* first) {
    Node call = Op(192, {Op(9, {Ref(1, 28, library), Op(140, {Num("12345")}, 5), Absent()}, 4)});
    return Build(Op(10, {Num(first), call}));
  };
  std::vector<BYTE> skips = orCall("1"), runs = orCall("0");
  EXPECT_EQ(RunEvalExpression(skips.data(), TRUE), 1);
  EXPECT_NE(last(), 12345u);
  EXPECT_EQ(RunEvalExpression(runs.data(), TRUE), 1);
  EXPECT_EQ(last(), 12345u);
}

// A Receive Number passed as LPLONG is written back after the call; when the function cannot
// be found (3625) the variable keeps its value. Built-in numbers outside 1-585 and 1001 never
// index the table.
TEST_F(ExternalCallTest, ReceiveLongCopiedBackAfterTheCall) {
  auto call = [&](WORD ordinal) {
    Node get = At(Op(57, {Word(0)}), 200);
    Node conv = At(Op(155, {get}, 5), 220);
    Node copy = Op(71, {Word(0), Op(175, {conv})});   // PUTVNUMGLO of the copy-back
    return Build(Op(9, {Ref(ordinal, 25, library), conv, copy, Op(143, {Num("77")}, 5), Absent()}, 2));
  };
  NumFromLong(globals_, 5);
  std::vector<BYTE> missing = call(99);
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(missing.data(), FALSE); }), RUNERR_NO_FUNCTION);
  EXPECT_EQ(NumToLong(globals_), 5);
  std::vector<BYTE> good = call(2);
  RunEvalExpression(good.data(), FALSE);
  EXPECT_EQ(NumToLong(globals_), 77);

  static int s_called = 0;
  static FARPROC s_table[RUN_BUILTINS];
  for (FARPROC& f : s_table) f = KrnProc(+[]() -> WORD { return (WORD)++s_called; });
  RunSetBuiltinTables(s_table, RUN_BUILTINS, nullptr);
  for (WORD number : {1, 585}) EXPECT_NE(RunResolveFunction(0, number), nullptr) << number;
  for (WORD number : {0, 586, 1000, 1001, 1002, 65535}) EXPECT_EQ(RunResolveFunction(0, number), nullptr) << number;
  std::vector<BYTE> outside = Build(Op(9, {Ref(586, 25, 0)}, 2));
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(outside.data(), FALSE); }), RUNERR_NO_FUNCTION);
  std::vector<BYTE> inside = Build(Op(9, {Ref(585, 25, 0)}, 2));
  RunEvalExpression(inside.data(), FALSE);
  EXPECT_EQ(s_called, 1);
  RunSetBuiltinTables(nullptr, 0, nullptr);
}

// A Receive String as a buffer: the null string is 3628; a string another variable shares is
// copied before the callee writes, and the new length is the text's, bounded by the buffer.
TEST_F(ExternalCallTest, ReceiveStringBuffers) {
  auto call = [&](WORD ordinal, std::vector<Node> more) {
    Node get = At(Op(64, {Word(20)}, 4), 200);
    Node conv = At(Op(159, {get}, 5), 220);
    Node copy = Op(78, {Word(20), Op(179, {conv}, 4)});   // PUTVSTRGLO of the copy-back
    std::vector<Node> kids = {Ref(ordinal, 26, library), conv, copy};
    for (Node& m : more) kids.push_back(m);
    return Build(Op(9, kids, 2));
  };
  std::vector<BYTE> fill = call(3, {});
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(fill.data(), FALSE); }), RUNERR_NO_LENGTH);

  HSTRING shared = HSCreate(11);
  ASSERT_TRUE(shared && HSAssign(shared, "0123456789", 11));
  HSAddRef(shared);
  HSAddRef(shared);
  SetDword(globals_ + 20, 0, shared);
  SetDword(globals_ + 24, 0, shared);
  RunEvalExpression(fill.data(), FALSE);
  EXPECT_EQ(Text(Global(20)), std::string("hello", 6));
  EXPECT_EQ(Text(Global(24)), std::string("0123456789", 11));   // the sharer is untouched
  EXPECT_EQ(HSGetRef(Global(20)), 1);
  EXPECT_EQ(HSGetRef(shared), 1);

  std::vector<BYTE> unterminated = call(4, {Op(145, {Num("6")}, 3), Absent()});
  RunEvalExpression(unterminated.data(), FALSE);
  EXPECT_EQ(Text(Global(20)), std::string("xxxxx", 6));   // no NUL written: bounded by the buffer
  HSTRING a = Global(20), b = Global(24);
  HSRelease(a);
  HSRelease(b);
}

// A table function that takes a String by value as a text pointer.
std::string g_textTaken;
int TakeText(HWND, const char* text) {
  g_textTaken = text ? text : "";
  return 0;
}

// The installed table: the run-time library holds the same table; 1001 shows its box and returns
// TRUE; a built-in of a family not built yet ends its call with 2027 through the call's frame.
TEST_F(ExternalCallTest, BuiltinTableHandedOver) {
  KorInstallBuiltins();
  EXPECT_EQ(FdxRunGetBuiltinTable(), (const void*)KorBuiltinTable());
  EXPECT_EQ(RunResolveFunction(0, 58), KorBuiltinTable()[57]);
  std::vector<BYTE> test = Build(Op(15, {Op(190, {Op(9, {Ref(1001, 22, 0)}, 2)}), Num("1")}));
  EXPECT_EQ(RunEvalExpression(test.data(), TRUE), 1);
  EXPECT_EQ(LastBox(), "User Function test invoked.");
  int missing = 1;   // a built-in no family fills yet
  while (missing <= KOR_BUILTINS && KorIsBuiltinAvailable(missing)) missing++;
  ASSERT_LE(missing, KOR_BUILTINS);
  std::vector<BYTE> disabled = Build(Op(9, {Ref((WORD)missing, 22, 0)}, 2));
  EXPECT_EQ(RunCatch([&] { RunEvalExpression(disabled.data(), FALSE); }), RUNERR_DISABLED);
  EXPECT_EQ(RunDepth(), -RUN_FRAME_SIZE);
  // A String variable passed by value (LPSTR) to a function of the table: its count is back
  // after the call.
  std::vector<FARPROC> table(KorBuiltinTable(), KorBuiltinTable() + KOR_BUILTINS);
  table[58 - 1] = KrnProc(&TakeText);
  RunSetBuiltinTables(table.data(), KOR_BUILTINS, nullptr);
  HSTRING text = HSCreate(4);
  ASSERT_TRUE(text && HSAssign(text, "abc", 4));
  HSAddRef(text);
  SetDword(globals_ + 20, 0, text);
  Node conv = At(Op(163, {At(Op(64, {Word(20)}, 4), 200)}, 5), 220);
  std::vector<BYTE> add = Build(Op(9, {Ref(58, 25, 0), Op(136, {Word(0)}, 3), Absent(), conv, Op(240, {conv}, 0)}, 2));
  for (int i = 0; i < 3; i++) RunEvalExpression(add.data(), FALSE);
  EXPECT_EQ(g_textTaken, "abc");
  EXPECT_EQ(HSGetRef(text), 1);
  HSRelease(text);
  RunSetBuiltinTables(nullptr, 0, nullptr);
  FdxRunSetBuiltinTable(nullptr);
}

// The opcode table's comparison bytes, operator flags and counterparts.
TEST_F(EvalTest, OpcodeTable) {
  struct Case { BYTE op, less, equal, greater, flag, counterpart; };
  const Case kCases[] = {
      {13, 1, 0, 0, 1, 0}, {20, 0, 0, 1, 1, 0}, {27, 0, 1, 0, 1, 0}, {34, 1, 1, 0, 1, 0},
      {17, 0, 1, 1, 1, 0}, {36, 1, 0, 1, 1, 0}, {9, 0, 0, 0, 0, 0}, {39, 0, 0, 0, 1, 0},
      {61, 0, 0, 0, 0, 75}, {43, 0, 0, 0, 0, 85}, {68, 0, 0, 0, 0, 54}, {96, 0, 0, 0, 0, 130},
      {107, 0, 0, 0, 0, 101}, {113, 0, 0, 0, 0, 115}, {122, 0, 0, 0, 0, 124}, {146, 0, 0, 0, 0, 166},
      {161, 0, 0, 0, 0, 181}, {163, 0, 0, 0, 0, 240}, {214, 0, 0, 0, 0, 210}, {220, 0, 0, 0, 0, 224},
      {242, 0, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    const RunOpcodeRecord& r = RunOpcode(c.op);
    EXPECT_EQ(r.less, c.less) << (int)c.op;
    EXPECT_EQ(r.equal, c.equal) << (int)c.op;
    EXPECT_EQ(r.greater, c.greater) << (int)c.op;
    EXPECT_EQ(r.operatorFlag, c.flag) << (int)c.op;
    EXPECT_EQ(r.counterpart, c.counterpart) << (int)c.op;
  }
  for (int op = 1; op < RUN_OPCODES; op++) EXPECT_NE(RunOpcode((BYTE)op).handler, nullptr) << op;
}

// The short Number sum and comparison of the fast steps against NumAdd and NumCompare, over the
// forms a value can have: every count with exponents on both sides of the short range, first
// digits 0, digits above 99, trailing zero digits, bytes after the count, marks in the high bits
// of the count, negatives, zero and null. Where the short way takes a pair, its bytes are
// NumAdd's and its order NumCompare's; it takes every pair of positive whole Numbers below 10^14.
TEST(ShortNumbers, SumsAndComparesMatchNumAddAndNumCompare) {
  typedef std::vector<BYTE> V;
  std::vector<V> forms;
  auto add = [&](std::initializer_list<int> bytes) {
    V v(NUM_SIZE, 0);
    size_t i = 0;
    for (int b : bytes) v[i++] = (BYTE)b;
    forms.push_back(v);
  };
  add({0});
  add({1, 0x80});
  add({0x22, 0xC1, 5});   // a field mark in the high bits
  add({0x70});
  for (int e = 0xBF; e <= 0xC9; e++) {
    for (int d = 0; d <= 101; d++) add({2, e, d});
    add({2, e, 255});
    for (int d1 : {0, 1, 7, 50, 99, 100})
      for (int d2 = 0; d2 <= 100; d2 += (d2 < 2 || d2 > 97) ? 1 : 19) add({3, e, d1, d2});
  }
  for (int e : {0x3E, 0x3F, 0x40, 0x41, 0x7F}) add({2, e, 5});   // negatives, a tiny fraction
  std::mt19937 rng(2828);
  auto digit = [&] { return rng() % 8 ? (int)(rng() % 100) : (int)(rng() % 256); };
  for (int k = 0; k < 800; k++) {
    V v(NUM_SIZE, 0);
    int n = k % 5 ? 2 + (int)(rng() % 8) : (int)(rng() % 13);
    v[0] = (BYTE)n;
    v[1] = (BYTE)(k % 7 ? 0xC1 + rng() % 8 : rng() % 256);
    for (int i = 2; i <= n && i < NUM_SIZE; i++) v[i] = (BYTE)digit();
    if (k % 3 == 0) v[2] = (BYTE)(1 + rng() % 99);
    if (k % 11 == 0)
      for (int i = n + 1; i < NUM_SIZE; i++) v[i] = (BYTE)rng();   // bytes after the count
    forms.push_back(v);
  }
  long sums = 0, compares = 0;
  for (const V& a : forms)
    for (const V& b : forms) {
      BYTE general[NUM_SIZE], shortWay[NUM_SIZE];
      memset(general, 0xA5, NUM_SIZE);
      memset(shortWay, 0x5A, NUM_SIZE);
      NumAdd(general, a.data(), b.data());
      if (RunShortSum(shortWay, a.data(), b.data())) {
        sums++;
        ASSERT_EQ(V(shortWay, shortWay + NUM_SIZE), V(general, general + NUM_SIZE))
            << testing::PrintToString(a) << " + " << testing::PrintToString(b);
      }
      int c = 2;
      if (RunShortCompare(a.data(), b.data(), &c)) {
        compares++;
        ASSERT_EQ(c, NumCompare(a.data(), b.data())) << testing::PrintToString(a) << " ? " << testing::PrintToString(b);
      }
    }
  EXPECT_GT(sums, 100000);
  EXPECT_EQ(sums, compares);
  // Every pair of positive whole Numbers below 10^14 goes the short way, also into an operand.
  const int64_t values[] = {1, 2, 99, 100, 101, 199, 9999, 10000, 10001, 123456789, 99999999999999, 50000000000000, 7000000};
  for (int64_t x : values)
    for (int64_t y : values) {
      BYTE a[NUM_SIZE], b[NUM_SIZE], general[NUM_SIZE];
      NumFromInt64(a, x);
      NumFromInt64(b, y);
      NumAdd(general, a, b);
      ASSERT_TRUE(RunShortSum(a, a, b)) << x << " + " << y;
      EXPECT_EQ(V(a, a + NUM_SIZE), V(general, general + NUM_SIZE)) << x << " + " << y;
      int c = 2;
      NumFromInt64(a, x);
      ASSERT_TRUE(RunShortCompare(a, b, &c)) << x << " ? " << y;
      EXPECT_EQ(c, (x > y) - (x < y));
    }
  BYTE big[NUM_SIZE], one[NUM_SIZE], r[NUM_SIZE];
  NumFromInt64(big, 100000000000000);
  NumFromInt64(one, 1);
  EXPECT_FALSE(RunShortSum(r, big, one));
  EXPECT_FALSE(RunShortSum(r, one, big));
}

}  // namespace
