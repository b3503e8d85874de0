// Formulas parsed through XELPARSEFORMULA: result types, error codes and their positions,
// the grammar's precedence, date-part keywords, calls and their argument checks, ranges and
// sets, names.
#include "xeltest.h"

using namespace xeltest;

namespace {

// Feeds formula text to the parser and compares the outcome, rendered as one string, with the
// expected string. A successful parse gives the number of the result type; a failed one gives the
// error code with the zero-based start and the length of the text at fault. Result builds that
// string for the tables of cases, while the fixture's Eval and Parse serve tests that need a
// value, a handle or an error record. All work on the context in hec, and calling Open replaces
// it, dropping items added before.
class Parsing : public Host {
 protected:
  // The type starts at -9, so a parse that succeeds without storing one yields "type -9", which
  // matches no row. Destroying the handle keeps rows from piling up expressions in the shared
  // context.
  std::string Result(const char* text) {
    XELERRORINFO e{0, 0, 0};
    int16_t type = -9;
    HEXP h = XELPARSESTRING(hec, text, nullptr, &e, &type);
    if (!h) return "error " + std::to_string(e.code) + "@" + std::to_string(e.start) + "+" +
                  std::to_string(e.length);
    XELDESTROYEXP(hec, h);
    return "type " + std::to_string(type);
  }
};

struct Case {
  const char* name;
  const char* text;
  const char* result;
};

TEST_F(Parsing, TypesAndErrorsWithPositions) {
  // In "N + Nope" the unknown name starts at offset 4 and is 4 characters long, hence 102@4+4.
  // Text that ends too soon is reported just past its end with length 0, as in 109@3+0.
  const Case kCases[] = {
      {"number", "1+2*3", "type 0"},
      {"string literal", "'abc'", "type 2"},
      {"concat", "S || 'x'", "type 2"},
      {"date plus number", "D + 3", "type 1"},
      {"date plus months", "D + 3 MONTH", "type 1"},
      {"date difference", "D - D2", "type 0"},
      {"date literal", "12/31/96", "type 1"},
      {"date part on a difference", "D - D2 DAY", "error 129@2+1"},
      {"number plus date", "3 + D", "error 100@4+1"},
      {"date times number", "D * 2", "error 114@2+1"},
      {"date minus string", "D - S", "error 128@4+1"},
      {"string minus string", "S - T", "error 113@2+1"},
      {"string plus string", "S + T", "error 113@2+1"},
      {"number concat", "N || 1", "error 111@2+2"},
      {"number plus string", "N + S", "error 100@4+1"},
      {"string concat number", "S || N", "error 115@5+1"},
      {"unknown input item", "N + Nope", "error 102@4+4"},
      {"unknown function", "Nope(1)", "error 103@0+4"},
      {"minus before name", "-N", "error 109@1+1"},
      {"negative literal", "-5", "type 0"},
      {"ends after operator", "N +", "error 109@3+0"},
      {"percent without option", "N % 2", "error 110@2+1"},
      {"carriage return", "N\r+1", "error 110@1+1"},
      {"unclosed quote", "'abc", "error 110@0+1"},
      {"stray bar", "N | 1", "error 110@2+1"},
      {"set without option", "1, 2", "error 109@1+1"},
      {"range without option", "N AND 2", "error 109@2+3"},
      {"digits and dashes are a date", "10-4-3", "type 1"},
      {"word between numbers reads as a date", "1 AND 2", "error 123@0+7"},
      {"lone date part", "3 MONTH", "error 109@2+5"},
      {"too few arguments", "StrLeft('a')", "error 117@0+7"},
      {"too many arguments", "StrLeft('a', 1, 2)", "error 105@0+7"},
      {"wrong argument type", "StrLeft(1, 2)", "error 119@8+1"},
      {"number argument", "StrLeft('a', 'b')", "error 118@13+3"},
      {"date argument", "DateYear(1)", "error 120@9+1"},
      {"call without arguments", "StrLength()", "error 117@0+9"},
      {"star call", "StrLength(*)", "error 109@0+9"},
      {"function with blanks", "StrLength  ('abc')", "type 0"},
      {"tab before parenthesis", "StrLength\t('abc')", "error 102@0+9"},
      {"escaped quote", "'it''s'", "type 2"},
      {"exponent numeral", "1.5E+3", "type 0"},
      {"ident without a function", "@now", "error 103@0+4"},
      {"longer word is a name", "@NOWX", "error 102@0+5"},
      {"exponent without sign", "1.5E3", "error 109@3+2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Result(c.text), c.result) << c.text;
  }
}

TEST_F(Parsing, OptionsChangeWhatIsAccepted) {
  struct OptCase {
    const char* name;
    uint16_t flags;
    const char* text;
    const char* result;
  };
  const OptCase kCases[] = {
      {"percent with option", XEL_PERCENT, "N % 2", "type 0"},
      {"string plus with option", XEL_STR_PLUS, "S + T", "type 2"},
      {"no concat", XEL_NO_CONCAT, "S || T", "error 113@2+2"},
      {"no date math", XEL_NO_DATE_MATH, "D + 1", "error 114@2+1"},
      {"date part word as name without date math", XEL_NO_DATE_MATH, "N + days", "error 102@4+4"},
      {"date minus string with option", XEL_DATE_MINUS_STR, "D - S", "type 0"},
      {"set of numbers", XEL_RANGES, "1, 2, N", "type 0"},
      {"set of mixed types", XEL_RANGES, "1, 'a'", "error 134@3+3"},
      {"range", XEL_RANGES, "N AND 5", "type 0"},
      {"range of mixed types", XEL_RANGES, "N AND S", "error 135@6+1"},
      {"invalid date falls back to numbers", XEL_RANGES, "12/45/96", "type 0"},
      {"valid date literal", XEL_RANGES, "12/31/96", "type 1"},
      {"distinct is a name without option", 0, "StrLength(distinct)", "error 102@10+8"},
      {"distinct on a plain function", XEL_DISTINCT, "StrLength(DISTINCT S)", "error 129@0+9"},
  };
  for (const OptCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Open hands the flags to the creation of a context, so each row gets a new one in place of
    // the last.
    Open(c.flags);
    EXPECT_EQ(Result(c.text), c.result) << c.text;
  }
}

TEST_F(Parsing, DatePartKeywordsTakeTheWholeRightOperand) {
  // Day 15 exists in every month, so the results below do not depend on how month ends are
  // handled.
  Set("D", XEL_DATETIME, "1996-01-15 00:00:00");
  // 3 * 2 MONTH adds six months, and days/Months/YEAR are all keywords
  EXPECT_EQ(Eval("D + 3 * 2 MONTH"), "1996-07-15 00:00:00");
  EXPECT_EQ(Eval("D + 2 days"), "1996-01-17 00:00:00");
  EXPECT_EQ(Eval("D + 2 Months"), "1996-03-15 00:00:00");
  EXPECT_EQ(Eval("D - 1 YEAR"), "1995-01-15 00:00:00");
}

TEST_F(Parsing, PrecedenceJoinsTextsFirst) {
  Open(XEL_PERCENT);
  Set("N", XEL_NUMBER, "7");
  EXPECT_EQ(Eval("1+2*3"), "7");
  EXPECT_EQ(Eval("(1+2)*3"), "9");
  // Subtraction groups from the left, (10 - 4) - 3 = 3, where grouping from the right would give
  // 9. The blanks matter: 10-4-3 without them is a date in the first table.
  EXPECT_EQ(Eval("10 - 4 - 3"), "3");
  // '%' binds less tightly than '||': S % T || 'x' is S % (T || 'x'), a type error at T's join
  XELERRORINFO e;
  EXPECT_EQ(Parse("S % T || 'x'", nullptr, &e), 0);
  EXPECT_EQ(e.code, 113);   // '%' on strings, after T || 'x' was built
  EXPECT_EQ(e.start, 2);
}

TEST_F(Parsing, FunctionVariablesAndTwoWordNames) {
  XELITEM var = Item(XEL_KIND_VARIABLE, 300, "Net Sales");
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &var));
  XELITEM fn = Item(XEL_KIND_FUNCTION, XEL_KEYWORD, "Pick");
  fn.paramCount = 1;
  fn.params[0].type = 5;
  fn.value = 0;
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &fn));
  EXPECT_EQ(Result("Net Sales"), "error 129@0+1000");   // a keyword alone is no formula
  EXPECT_EQ(Result("Gross Sales"), "error 102@0+5");    // no such variable: two names
  EXPECT_EQ(Result("Pick(N)"), "type 0");               // result type of the last argument
}

TEST_F(Parsing, AggregateCallsAndRepeatedArguments) {
  // DISTINCT is read as an ordinary name unless this option is set. The call must come before the
  // items are added, because Open replaces the context that holds them.
  Open(XEL_DISTINCT);
  // The count is passed apart from the parameter list because the two can differ: Count declares
  // -1 with one parameter. Fields not set here stay zero from Item.
  auto add = [&](const char* name, int count, int repeat, int limit, int options,
                 std::initializer_list<XELPARAM> params) {
    XELITEM f = Item(XEL_KIND_FUNCTION, XEL_NUMBER, name);
    f.paramCount = (int16_t)count;
    f.repeat = (int16_t)repeat;
    f.limit = (int16_t)limit;
    f.options = (int16_t)options;
    int i = 0;
    for (const XELPARAM& p : params) f.params[i++] = p;
    ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &f));
  };
  add("Count", -1, 0, 0, 0x01, {{1, 5, 0}});
  add("Total", 1, 0, 0, 0x10, {{1, XEL_NUMBER, 0}});
  add("Mean", 1, 0, 0, 0x03, {{1, XEL_NUMBER, 0}});
  add("Most", 1, 1, 0, 0, {{0, XEL_NUMBER, 0}});
  // With repeat index 1, the arguments 'a', 'b', 'c', 5, 'd' are checked as String, String,
  // String, Number, String: the second borrows the type at index 0, the third uses index 2, then
  // indexes 1 and 2 come round again.
  add("Pairs", 3, 1, 0, 0, {{0, XEL_STRING, 0}, {0, XEL_NUMBER, 0}, {0, XEL_STRING, 0}});
  add("OfKind", 1, 0, 0, 0, {{1, XEL_NUMBER, 5}});
  XELITEM typed = Item(XEL_KIND_INPUT, XEL_NUMBER, "Typed");
  // An input item holds its subclass in repeat, which is matched against the third field of
  // OfKind's parameter. N keeps the 0 from Item, so it is refused with 137.
  typed.repeat = 5;
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &typed));
  const Case kCases[] = {
      {"star", "Count(*)", "type 0"},
      {"star on a value parameter", "Most(*)", "error 109@0+4"},
      {"distinct required", "Total(N)", "error 130@0+5"},
      {"distinct given", "Total(DISTINCT N)", "type 0"},
      {"all where distinct is required", "Total(ALL N)", "error 130@0+5"},
      {"distinct accepted", "Mean(DISTINCT N)", "type 0"},
      {"input item parameter", "Mean(N + 1)", "error 101@7+1"},
      {"repeated arguments", "Most(1, 2, N)", "type 0"},
      {"repeat needs one", "Most()", "error 117@0+4"},
      // from the repeat index on, the first argument takes the type of the one before it,
      // then the parameters after the index repeat
      {"repeated group", "Pairs('a', 'b', 'c', 5, 'd')", "type 0"},
      {"repeat index takes the previous type", "Pairs('a', 1, 'c')", "error 119@11+1"},
      {"repeated group type", "Pairs('a', 'b', 'c', 'x', 'd')", "error 118@21+3"},
      {"subclass matches", "OfKind(Typed)", "type 0"},
      {"subclass differs", "OfKind(N)", "error 137@7+1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Result(c.text), c.result) << c.text;
  }
}

TEST_F(Parsing, NamedFormulas) {
  // The handle is dropped but the formula stays in the context under its name, and later steps
  // build on it, so their order matters.
  ASSERT_NE(Parse("N * 2", "Tax"), 0);
  EXPECT_EQ(Result("Tax() + 1"), "type 0");
  EXPECT_EQ(Result("Tax(1)"), "error 124@0+3");
  XELERRORINFO e;
  // a formula that names itself
  EXPECT_EQ(Parse("Total() + 1", "Total", &e), 0);
  EXPECT_EQ(e.code, 103);
  HEXP total = Parse("N + 1", "Total");
  ASSERT_NE(total, 0);
  int16_t type;
  // Passing the existing handle re-parses that formula instead of adding one. Total now exists, so
  // naming itself gives 125, while the first attempt met an unknown name and gave 103.
  EXPECT_EQ(XELPARSEFORMULA(hec, total, "Total() + 1", "Total", &e, &type), 0);
  EXPECT_EQ(e.code, 125);
  EXPECT_EQ(e.start, 0);
  // a duplicate name and an invalid name
  EXPECT_EQ(Parse("1", "Tax", &e), 0);
  EXPECT_EQ(e.code, 126);
  EXPECT_EQ(Parse("1", "two words", &e), 0);
  EXPECT_EQ(e.code, 107);
  // the type of a formula that others name cannot change
  HEXP tax = XELHEXPFROMNAME(hec, "Tax");
  // UsesTax has to exist before the next check, since its reference is what pins Tax to a number.
  ASSERT_NE(Parse("Tax() * 3", "UsesTax"), 0);
  EXPECT_EQ(XELPARSEFORMULA(hec, tax, "'text'", "Tax", &e, &type), 0);
  EXPECT_EQ(e.code, 127);
  // New text of the same type is accepted even while UsesTax refers to Tax, and the formula keeps
  // its handle.
  EXPECT_EQ(XELPARSEFORMULA(hec, tax, "N * 3", "Tax", &e, &type), tax);
}

TEST_F(Parsing, ValidNameAndKeywordNames) {
  XELERRORINFO e;
  // A name that is accepted can still fill the error record, here with code 108, so the return
  // value decides and not the code.
  EXPECT_EQ(XELVALIDNAME(hec, "Sales", &e), 1);
  EXPECT_EQ(e.code, 108);
  EXPECT_EQ(e.length, 5);
  EXPECT_EQ(XELVALIDNAME(0, "Net_Sales.Q1", &e), 1);
  EXPECT_EQ(XELVALIDNAME(hec, "1abc", &e), 0);
  EXPECT_EQ(XELVALIDNAME(hec, "a b", &e), 0);
  EXPECT_EQ(XELVALIDNAME(hec, "Days", &e), 0);
  // A keyword comes back with an underscore in front, so the buffer must hold one character more
  // than the input, besides the terminator.
  char out[80];
  EXPECT_EQ(XELINPUTNAMEISKEYWORD(out, "Days"), 1);
  EXPECT_STREQ(out, "_Days");
  // The whole word has to match: Dayton merely begins with Day and is copied unchanged.
  EXPECT_EQ(XELINPUTNAMEISKEYWORD(out, "Dayton"), 0);
  EXPECT_STREQ(out, "Dayton");
  EXPECT_EQ(XELINPUTNAMEISKEYWORD(out, ""), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(Parsing, LongChainsEvaluateAndTooDeepTreesAreRefused) {
  std::string chain = "1";
  for (int i = 1; i < 300; i++) chain += "+1";
  EXPECT_EQ(Eval(chain.c_str()), "300");
  std::string calls = "N";
  // Each pass wraps the text in one more call, 120 deep. The innermost turns -2 into 2 and the
  // others leave it.
  for (int i = 0; i < 120; i++) calls = "NumberAbsolute(" + calls + ")";
  Set("N", XEL_NUMBER, "-2");
  EXPECT_EQ(Eval(calls.c_str()), "2");
  // This brings the chain from 300 ones to 600. The test shows the first length accepted and the
  // second refused, without fixing where between them the limit lies.
  for (int i = 300; i < 600; i++) chain += "+1";
  XELERRORINFO e;
  EXPECT_EQ(Parse(chain.c_str(), nullptr, &e), 0);
  EXPECT_EQ(e.code, 122);
}

TEST_F(Parsing, OverlongTokenIsRefused) {
  // The quoted text is a single token of 3002 characters, unlike the long chains above, which are
  // many short tokens.
  std::string text = "'" + std::string(3000, 'a') + "'";
  XELERRORINFO e;
  EXPECT_EQ(Parse(text.c_str(), nullptr, &e), 0);
  EXPECT_EQ(e.code, 112);
}

}  // namespace
