// The parser: texts to tree shapes, texts to messages, and the bounds of the tree area and of
// the parser's stack.
#include <cstdint>
#include <map>
#include <string>

#include "compiler/parser.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/strheap.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// The tree as a bracketed form: operators by their text, names by theirs, "(. q n)" and
// "(.. q n)" for qualified names, "(# ref n)" for a column by number, "(ref r)" for a
// parenthesized reference, "(idx a i...)", "(call f a...)" ("call!" for a Call statement),
// "(set t e)", "(const n e)", and constants as numbers, 'strings' or "date".
std::string Shape(WORD offset) {
  if (!offset) return "_";
  const BYTE* n = PrsNodePtr(offset);
  auto word = [&](WORD field) { return GetWord(n, field); };
  auto cells = [&](WORD first) {
    std::string s;
    for (WORD c = first; c; c = GetWord(PrsNodePtr(c), pnCellNext))
      s += " " + Shape(GetWord(PrsNodePtr(c), pnCellExpr));
    return s;
  };
  auto qualified = [&](std::string inner) {
    if (word(pnQualifier))
      return std::string(word(pnLateBound) ? "(.. " : "(. ") + Shape(word(pnQualifier)) + " " +
             inner + ")";
    return (word(pnLateBound) ? ".." : "") + inner;
  };
  static const std::map<int, std::string> kOps = {
      {OPC_PLUS, "+"}, {OPC_SUBTRACT, "-"}, {OPC_TIMES, "*"}, {OPC_DIVIDE, "/"},
      {OPC_LOGICALAND, "&"}, {OPC_LOGICALOR, "|"}, {OPC_CONCAT, "||"}, {OPC_EQN, "="},
      {OPC_NOTEQN, "!="}, {OPC_LESSN, "<"}, {OPC_GREATERN, ">"}, {OPC_LESSEQN, "<="},
      {OPC_GREATEREQN, ">="}, {OPC_OR, "OR"}, {OPC_AND, "AND"}, {OPC_NOT, "NOT"},
      {OPC_NEGATE, "neg"}, {OPC_PUTRETURNNUM, "return"}};
  switch (GetByte(n, pnKind)) {
    case PNK_OPERATOR:
    case PNK_ANDOR:
    case PNK_NOT: {
      std::string s = "(" + kOps.at(GetByte(n, pnOpcode));
      for (int i = 0; i < GetByte(n, pnChildCount); i++) s += " " + Shape(word(pnChildren + 2 * i));
      return s + ")";
    }
    case PNK_CONSTANT: {
      const BYTE* v = PrsNodePtr(word(pnValueOffset));
      if (GetByte(n, pnDataClass) == 2) {
        LONG len = 0;
        char* text = HSLock(GetDword(v, 0), &len);
        std::string s = "'" + std::string(text ? text : "") + "'";
        HSUnlock(GetDword(v, 0));
        return s;
      }
      if (GetByte(n, pnDataClass) == 4) return "date";
      char buf[NUM_TEXT_MAX];
      NumToText(v, buf, sizeof buf);
      return buf;
    }
    case PNK_NAME:
      if (word(pnColumnFlag)) return "(# " + Shape(word(pnQualifier)) + " " + Shape(word(pnNameText)) + ")";
      return qualified((const char*)PrsNodePtr(word(pnNameText)));
    case PNK_PARENREF:
      return qualified("(ref " + Shape(word(pnInner)) + ")");
    case PNK_SUBSCRIPT:
      return "(idx " + Shape(word(pnArray)) + cells(word(pnFirstIndex)) + ")";
    case PNK_CALL:
      return std::string((GetByte(n, pnCallFlags) & PCF_STATEMENT) ? "(call! " : "(call ") +
             Shape(word(pnCallee)) + cells(word(pnFirstArgument)) + ")";
    case PNK_ASSIGNMENT:
      return "(set " + Shape(word(pnTarget)) + " " + Shape(word(pnExpression)) + ")";
    case PNK_CONSTDEF:
      return "(const " + Shape(word(pnConstName)) + " " + Shape(word(pnExpression)) + ")";
  }
  return "?";
}

class ParserTest : public CompilerTest {
 protected:
  // The tree's shape, or "#id" for the message the parse failed with.
  std::string Parse(int start, const std::string& text) {
    HGLOBAL tree = 0;
    int code = CmpCatch([&] { tree = PrsParseText(text.c_str(), start); });
    if (code) return "#" + std::to_string(code);
    EXPECT_EQ(tree, CmpTreeAreaHandle());
    return Shape(GetWord(CmpTreeArea(), thRoot));
  }
};

constexpr int E = LEX_START_EXPRESSION, S = LEX_START_SET, C = LEX_START_CALL,
              R = LEX_START_RETURN, K = LEX_START_CONSTANT;

struct Case {
  const char* name;
  int start;
  std::string text;
  std::string want;
};

TEST_F(ParserTest, TextsToTrees) {
  const Case kCases[] = {
      {"name", E, "a", "a"},
      {"precedence", E, "a + b * c - d", "(- (+ a (* b c)) d)"},
      {"left associative", E, "a - b - c", "(- (- a b) c)"},
      {"and binds tighter than or", E, "a OR b AND c", "(OR a (AND b c))"},
      {"comparison chains to the left", E, "a = b = c", "(= (= a b) c)"},
      {"not negates the whole comparison", E, "NOT a = b", "(NOT (= a b))"},
      {"not after and", E, "a AND NOT b", "(AND a (NOT b))"},
      {"not after not", E, "NOT NOT a", "(NOT (NOT a))"},
      {"every comparison", E, "a != b OR a < b OR a > b OR a <= b OR a >= b",
       "(OR (OR (OR (OR (!= a b) (< a b)) (> a b)) (<= a b)) (>= a b))"},
      {"bitwise and concatenation bind like times", E, "a || b + c & d | e",
       "(+ (|| a b) (| (& c d) e))"},
      {"unary minus", E, "-a * -5", "(* (neg a) (neg 5))"},
      {"parenthesized expression", E, "(a + b) * c", "(* (+ a b) c)"},
      {"parenthesized reference", E, "(a)", "(ref a)"},
      {"qualified through parentheses", E, "(a).b", "(. (ref a) b)"},
      {"qualified", E, "frm.df", "(. frm df)"},
      {"late bound qualifier", E, "obj..Fn()", "(call (.. obj Fn))"},
      {"late bound name", E, "..Fn()", "(call ..Fn)"},
      {"qualifiers chain", E, "a.b.c", "(. (. a b) c)"},
      {"subscript", E, "arr[1, i + 1]", "(idx arr 1 (+ i 1))"},
      {"call with arguments", E, "F(a, 'x', 2)", "(call F a 'x' 2)"},
      {"call without arguments", E, "F()", "(call F)"},
      {"column by number", E, "tbl#3", "(# tbl 3)"},
      {"call result qualified", E, "F(1).x[2]", "(idx (. (call F 1) x) 2)"},
      {"literals", E, "0x10 + 'it\\'s' || 1994-03-15", "(+ 16 (|| 'it's' date))"},
      {"comment", E, "a + 1 ! plus one", "(+ a 1)"},
      {"set", S, "x = y + 1", "(set x (+ y 1))"},
      {"set an element", S, "a[i] = 0", "(set (idx a i) 0)"},
      {"call statement", C, "F(a)", "(call! F a)"},
      {"call statement continues", C, "F(a).G()", "(call! (. (call F a) G))"},
      {"return", R, "n * 2", "(return (* n 2))"},
      {"constant", K, "MAX = 10", "(const MAX 10)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.start, c.text), c.want);
  }
}

TEST_F(ParserTest, TextsToMessages) {
  const Case kCases[] = {
      {"set target followed by a number", S, "x 5", "#3006"},
      {"set ends after its equal sign", S, "x =", "#3157"},
      {"set with a bad expression", S, "x = * 2", "#3157"},
      {"empty set", S, "", "#3158"},
      {"constant starts with a number", K, "5 = 3", "#3002"},
      {"empty constant", K, "", "#3002"},
      {"constant without equal sign", K, "X 3", "#3006"},
      {"constant ends after its equal sign", K, "X =", "#3157"},
      {"two arguments without a comma", E, "F(a b)", "#3005"},
      {"two indexes without a comma", E, "a[1 2]", "#3011"},
      {"empty brackets", E, "a[]", "#3106"},
      {"unclosed parenthesis", E, "(a + b", "#3157"},
      {"bad call argument", E, "F(*)", "#3157"},
      {"word after a call", C, "F(a) b", "#3158"},
      {"call without a call", C, "F", "#3158"},
      {"empty call", C, "", "#3158"},
      {"not after a comparison operator", E, "a = NOT b", "#3157"},
      {"not after plus", E, "a + NOT b", "#3157"},
      {"empty expression", E, "", "#3157"},
      {"empty return", R, "", "#3157"},
      {"qualified parenthesized expression", E, "(a + b).c", "#3007"},
      {"colon after an expression", E, "a : b", "#3007"},
      {"colon for an operand", E, ":", "#3157"},
      {"text after a statement", S, "x = 1 2", "#3007"},
      {"lexer error inside", E, "a + $", "#3001"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    EXPECT_EQ(Parse(c.start, c.text), c.want);
    EXPECT_EQ(g_boxes.size(), 1u);
  }
}

TEST_F(ParserTest, ConstantCarriesItsItem) {
  int code = CmpCatch([] { PrsParseConstant("LIMIT = 5", 0x00030010); });
  ASSERT_EQ(code, 0);
  const BYTE* def = PrsNodePtr(GetWord(CmpTreeArea(), thRoot));
  const BYTE* name = PrsNodePtr(GetWord(def, pnConstName));
  EXPECT_EQ(GetDword(name, pnBoundItem), 0x00030010u);
}

TEST_F(ParserTest, HeaderAndSourcePositions) {
  ASSERT_EQ(Parse(E, "abc + 12"), "(+ abc 12)");
  const BYTE* area = CmpTreeArea();
  EXPECT_EQ(GetByte(area, thFlags), 0);
  EXPECT_EQ(GetWord(area, thTemps), 0);
  EXPECT_EQ(GetWord(area, thUsed), CmpTreeUsed());
  const BYTE* plus = PrsNodePtr(GetWord(area, thRoot));
  EXPECT_EQ(GetByte(plus, pnCheckClass), PCC_ARITHMETIC);
  // Nodes record the scan position when they were made: a name is made before the token after
  // it is read, the operator after its right operand.
  const BYTE* left = PrsNodePtr(GetWord(plus, pnChildren));
  EXPECT_EQ(GetWord(left, pnSourcePos), 3);
  EXPECT_EQ(GetWord(plus, pnSourcePos), 8);
  const BYTE* right = PrsNodePtr(GetWord(plus, pnChildren + 2));
  EXPECT_EQ(GetByte(right, pnDataClass), 1);
  EXPECT_EQ(GetByte(right, pnValueSize), 13);
}

TEST_F(ParserTest, NestingDeeperThanTheStackIsASyntaxError) {
  std::string nested = "a";
  for (int i = 0; i < 30; i++) nested = "(ref " + nested + ")";
  EXPECT_EQ(Parse(E, std::string(30, '(') + "a" + std::string(30, ')')), nested);
  EXPECT_EQ(Parse(E, std::string(120, '(') + "a" + std::string(120, ')')), "#3158");
  EXPECT_EQ(Parse(E, std::string(120, '-') + "a"), "#3158");
}

TEST_F(ParserTest, TreeAreaIsBounded) {
  // Each "+a" adds an operator node and a name node: a long enough sum outgrows the area.
  std::string text = "a";
  for (int i = 0; i < 1200; i++) text += "+a";
  g_boxes.clear();
  EXPECT_EQ(Parse(E, text), "#3019");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error...\r\nThis statement is too complex to compile.");
  EXPECT_LE(CmpTreeUsed(), CMP_TREE_AREA_SIZE);
  // The next parse starts over.
  EXPECT_EQ(Parse(E, "a+a"), "(+ a a)");
}

// An allocation clears nothing itself: the reset clears what the last parse, bind or emit
// wrote, also after one that filled the area and failed.
TEST_F(ParserTest, AllocationsAreZeroAfterEveryReset) {
  auto dirty = [](UINT total) {
    CmpTreeReset();
    while ((UINT)CmpTreeUsed() + 100 <= total) memset(PrsNodePtr(CmpTreeAlloc(100)), 0xA5, 100);
  };
  auto allZero = [](UINT total) {
    CmpTreeReset();
    size_t nonzero = 0;
    for (UINT size : {1u, 22u, 35u, 13u, 4000u}) {
      while ((UINT)CmpTreeUsed() + size <= total) {
        const BYTE* p = PrsNodePtr(CmpTreeAlloc(size));
        for (UINT i = 0; i < size; i++) nonzero += p[i] != 0;
      }
    }
    return nonzero;
  };
  dirty(3000);
  EXPECT_EQ(allZero(3000), 0u);
  dirty(CMP_TREE_AREA_SIZE);
  EXPECT_NE(CmpCatch([] { for (;;) memset(PrsNodePtr(CmpTreeAlloc(7)), 0xA5, 7); }), 0);
  EXPECT_EQ(allZero(CMP_TREE_AREA_SIZE), 0u);
  // A parse that fails on a full area leaves nothing behind either.
  std::string text = "a";
  for (int i = 0; i < 1200; i++) text += "+a";
  EXPECT_EQ(Parse(E, text), "#3019");
  EXPECT_EQ(allZero(CMP_TREE_AREA_SIZE), 0u);
  EXPECT_EQ(Parse(E, "a+a"), "(+ a a)");
}

}  // namespace

namespace {

HITEM g_shownItem;
int g_shownPosition;

TEST_F(ParserTest, ErrorsShowTheItemAtTheirPosition) {
  CmpSetShowItemHook([](HITEM item, int position) {
    g_shownItem = item;
    g_shownPosition = position;
  });
  CmpNoteCurrentItem(0x00050007);
  EXPECT_EQ(Parse(E, "abc + $"), "#3001");
  EXPECT_EQ(g_shownItem, 0x00050007u);
  EXPECT_EQ(g_shownPosition, 5);   // the caret goes before the offending character
  EXPECT_EQ(LastBox(), "Error...\r\nIllegal character: $");
  // "%.40Fs" shows at most 40 characters of the text from the scan position on (here the
  // position after the number that was read ahead).
  std::string tail(60, 'z');
  EXPECT_EQ(Parse(K, "5 " + tail), "#3002");
  EXPECT_EQ(LastBox(), "Error...\r\nInvalid constant:  " + std::string(39, 'z'));
  CmpSetShowItemHook(nullptr);
  CmpNoteCurrentItem(0);
  EXPECT_EQ(CmpLastStatus(), 0);
}

}  // namespace

namespace {

TEST_F(ParserTest, WithoutWorkAreasNothingIsParsed) {
  CmpFreeWorkAreas();
  g_boxes.clear();
  EXPECT_EQ(Parse(E, "a + b"), "#3206");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error...\r\nNot enough global memory to parse statement.");
  // Start-up reports the same message when the areas cannot be made.
  g_boxes.clear();
  KrnFailAllocations(3);
  EXPECT_FALSE(CmpAllocWorkAreas());
  KrnFailAllocations(0);
  EXPECT_FALSE(CmpHaveWorkAreas());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Not enough global memory to parse statement.");
  ASSERT_TRUE(CmpAllocWorkAreas());
  EXPECT_EQ(Parse(E, "a + b"), "(+ a b)");
}

}  // namespace

namespace {

// The driver's shortcut through chains of one-symbol rules against the step-by-step driver:
// random token strings (sound and broken ones) under every start token give the same tree
// bytes, the same message and the same caret position.
TEST_F(ParserTest, UnitChainsParseAsTheStepByStepDriver) {
  static const char* const kWords[] = {
      "a", "bc", "F", "1", "23", "0x1F", "1994-03-15", "2.5", "+", "-", "*", "/", "&", "|", "||",
      "=", "!=", "<", ">", "<=", ">=", "AND", "OR", "NOT", "(", ")", "[", "]", ",", ".", "..",
      "#", ":", "$", "IF", "! note", "(a)", "F(", "a[", "-a", ""};
  constexpr int kStarts[] = {E, S, C, R, K};
  CmpSetShowItemHook([](HITEM, int position) { g_shownPosition = position; });
  auto run = [&](int start, const std::string& text, BOOL chains) {
    PrsUseUnitChains(chains);
    g_boxes.clear();
    g_shownPosition = -1;
    // The start token carries an item (a constant definition's), the same in both runs.
    int code = CmpCatch([&] { PrsParseTextForItem(text.c_str(), start, 0x00030010); });
    std::string out = std::to_string(code) + "|" + std::to_string(g_shownPosition) + "|";
    for (const std::string& b : g_boxes) out += b + "|";
    if (!code) {
      const BYTE* area = CmpTreeArea();
      out.append((const char*)area, GetWord(area, thUsed));
    }
    return out;
  };
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int differing = 0, parsed = 0;
  for (int i = 0; i < 20000; i++) {
    std::string text;
    // Mostly sound expressions and statements, the rest any tokens in any order.
    const bool sound = next(3) != 0;
    int length = (int)next(14);
    for (int k = 0; k < length; k++) {
      if (sound) {
        static const char* const kOperands[] = {"a", "bc", "12", "F(a, 2)", "x[i, 1]", "(a + 1)",
                                                "-b", "NOT c", "o.p", "o..q", "t#2", "..G()"};
        static const char* const kOperators[] = {" + ", " - ", " * ", " / ", " || ", " & ", " | ",
                                                 " = ", " != ", " < ", " >= ", " AND ", " OR "};
        text += k % 2 == 0 ? kOperands[next(12)] : kOperators[next(13)];
      } else {
        text += kWords[next(sizeof kWords / sizeof *kWords)];
        text += next(2) ? " " : "";
      }
    }
    int start = kStarts[next(5)];
    if (start == S || start == K) text = (next(4) ? "v = " : "") + text;
    std::string model = run(start, text, FALSE);
    std::string fast = run(start, text, TRUE);
    parsed += model[0] == '0';
    if (model != fast && differing++ < 5) ADD_FAILURE() << "start " << start << ": " << text;
  }
  EXPECT_EQ(differing, 0);
  // Both kinds of outcome are common.
  EXPECT_GT(parsed, 3000);
  EXPECT_GT(20000 - parsed, 3000);
  PrsUseUnitChains(TRUE);
  CmpSetShowItemHook(nullptr);
}

}  // namespace
