// Evaluation through XELEVALUATEEXPRESSION: arithmetic on input values, nulls and missing
// values, date units with their carries and month ends, operator overrides and host
// functions, named formulas and the extended text.
#include "xeltest.h"

using namespace xeltest;

namespace {

using Evaluate = Host;

// Puts typed inputs into the Host fixture by name, hands a formula text to Eval and compares the
// printed result. Strings come back in single quotes, a formula without a value as none, and a
// rejected one as error with its code, position and length. Tests about handles, sizes and cuts
// skip Eval: they parse first and call the library on their own buffers. Inputs must be set before
// the evaluation that reads them, and a test that needs other options or callbacks changes the
// context first.
TEST_F(Evaluate, ArithmeticAndMissingValues) {
  Set("N", XEL_NUMBER, "2.5");
  Set("S", XEL_STRING, "ab");
  Set("T", XEL_STRING, "cd");
  Inputs()["M"].null = true;
  struct Case {
    const char* name;
    const char* text;
    const char* value;
  } kCases[] = {
      {"decimal product", "N * 4", "10"},
      {"exact decimals", "0.1 + 0.2", "0.3"},
      {"division", "1 / 4", "0.25"},
      {"zero divisor", "10 / 0", "0"},
      {"zero dividend", "0 / 10", "0"},
      {"null input is zero", "M * 3", "0"},
      {"concat", "S || T || 'e'", "'abcde'"},
      {"escaped quotes", "'it''s' || 'x\\'y'", "'it'sx'y'"},
      {"negative literal", "-5 + N", "-2.5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Eval(c.text), c.value) << c.text;
  }
  // A refused input is not a null one: null counts as zero, while a refusal leaves the whole
  // formula without a value.
  Inputs()["N"].refuse = true;
  EXPECT_EQ(Eval("N * 2 + 1"), "none");
}

// Month and year steps keep the day unless the target month is too short, then take its last day:
// 31 January plus a month is 29 February in 1996 but 28 in 1997.
TEST_F(Evaluate, DateUnits) {
  struct Case {
    const char* name;
    const char* start;
    const char* text;
    const char* value;
  } kCases[] = {
      {"month end of a leap year", "1996-01-31 00:00:00", "D + 1 MONTH", "1996-02-29 00:00:00"},
      {"month end of a common year", "1997-01-31 00:00:00", "D + 1 MONTH", "1997-02-28 00:00:00"},
      {"thirteen months back", "1996-03-15 00:00:00", "D - 13 MONTH", "1995-02-15 00:00:00"},
      {"twelve months on", "1995-12-15 00:00:00", "D + 12 MONTH", "1996-12-15 00:00:00"},
      {"hours carry into days", "1996-03-01 10:00:00", "D + 25 HOUR", "1996-03-02 11:00:00"},
      {"hours borrow from days", "1996-03-02 10:00:00", "D - 34 HOUR", "1996-03-01 00:00:00"},
      {"minutes", "1996-03-01 23:50:00", "D + 15 MINUTE", "1996-03-02 00:05:00"},
      {"seconds", "1996-03-01 00:00:10", "D - 20 SECOND", "1996-02-29 23:59:50"},
      {"days keep the time", "1996-03-01 10:30:00", "D + 2", "1996-03-03 10:30:00"},
      {"29 February plus a year", "1996-02-29 00:00:00", "D + 1 YEAR", "1997-02-28 00:00:00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Set("D", XEL_DATETIME, c.start);
    EXPECT_EQ(Eval(c.text), c.value);
  }
  // Only 50 hours lie between these two, yet the dates are 3 apart, by way of 29 February.
  Set("D", XEL_DATETIME, "1996-03-02 01:00:00");
  Set("D2", XEL_DATETIME, "1996-02-28 23:00:00");
  EXPECT_EQ(Eval("D - D2"), "3");   // whole days, the times ignored
}

TEST_F(Evaluate, DateMinusTextReadsTheTextAsADate) {
  Open(XEL_DATE_MINUS_STR);
  Set("D", XEL_DATETIME, "1996-03-02 00:00:00");
  Set("S", XEL_STRING, "2/28/96");
  EXPECT_EQ(Eval("D - S"), "3");
  Set("S", XEL_STRING, "not a date");
  EXPECT_EQ(Eval("D - S"), "none");
}

// The result is none and not an error text: both formulas parse under these options but yield
// nothing.
TEST_F(Evaluate, PercentAndSetsHaveNoValue) {
  Open(XEL_PERCENT | XEL_RANGES);
  EXPECT_EQ(Eval("7 % 2"), "none");
  EXPECT_EQ(Eval("1, 2"), "none");
}

int g_overrideCalls = 0;
// Operands and result are 13-byte NUMBERs. The sum is written over its own left operand, so 3 * 4
// gives 3 * 10 + 4 = 34.
void Override(HEC, HEXP, uint16_t type, uint16_t lsize, const uint8_t* l, uint16_t rsize,
              const uint8_t* r, uint16_t size, uint8_t* result) {
  g_overrideCalls++;
  EXPECT_EQ(type, 0);
  EXPECT_EQ(lsize, 13);
  EXPECT_EQ(rsize, 13);
  EXPECT_EQ(size, 13);
  NUMBER ten;
  NumFromLong(ten, 10);
  NumMul(result, l, ten);   // "a op b" becomes 10 a + b
  NumAdd(result, result, r);
}
// Other names fall through to Resolver, so the rest of the host's callbacks still resolve.
intptr_t OverrideResolver(const char* text) {
  if (strcmp(text, "strings") == 0) return 1;   // a permission only, never called
  return strcmp(text, "op") == 0 ? (intptr_t)&Override : Resolver(text);
}

TEST_F(Evaluate, OperatorOverridesReplaceNumberArithmetic) {
  // The resolver is fixed when a context is created, so the fixture's context is destroyed and its
  // handle replaced.
  XELDESTROYEC(hec);
  hec = XELCREATEEC(0, OverrideResolver, nullptr, 0);
  ASSERT_NE(hec, 0);
  g_overrideCalls = 0;
  ASSERT_EQ(XELSETOPERATORCALLBACK(hec, 3, 0, "op"), 1);   // group 3 is '*'
  EXPECT_EQ(Eval("3 * 4"), "34");
  EXPECT_EQ(Eval("3 / 4"), "0.75");                        // '/' keeps its arithmetic
  EXPECT_EQ(g_overrideCalls, 1);
  // an override on the String slot permits the operator for strings
  EXPECT_EQ(Eval("'a' - 'b'"), "error 113@4+1");
  // Until this call the minus, at offset 4 and one character long, is refused with error 113.
  // Afterwards the formula parses, but has no value.
  ASSERT_EQ(XELSETOPERATORCALLBACK(hec, 1, 2, "strings"), 1);
  EXPECT_EQ(Eval("'a' - 'b'"), "none");
  EXPECT_EQ(XELSETOPERATORCALLBACK(hec, 5, 0, "op"), 1);   // no such group: nothing stored
  EXPECT_EQ(XELSETOPERATORCALLBACK(0, 0, 0, "op"), 0);
}

int g_hostArgs = 0;
// Reads exactly two arguments, matching the paramCount registered below. Returning 0 tells the
// library there is no result.
int HostConcat(HEC, HEXP, uint16_t size, void* result, const char* name, const void* const* args) {
  EXPECT_STREQ(name, "Twice");
  g_hostArgs = 0;
  for (int i = 0; i < 2; i++) g_hostArgs += args[i] != nullptr;
  if (!args[0] || !args[1]) return 0;
  std::string s = std::string((const char*)args[0]) + (const char*)args[1];
  return FUNSTRVARRESULT((XELSTRBUF*)result, size, (s + s).c_str());
}

TEST_F(Evaluate, HostFunctionsGetTextsAndMayGrowTheirResult) {
  XELITEM fn = Item(XEL_KIND_FUNCTION, XEL_STRING, "Twice");
  fn.paramCount = 2;
  fn.params[0].type = XEL_STRING;
  fn.params[1].type = XEL_STRING;
  fn.value = (intptr_t)&HostConcat;
  ASSERT_TRUE(XELADDEXPRESSIONITEM(hec, &fn));
  // The joined text has 81 characters and is doubled, so the result buffer must take 162.
  std::string longText(80, 'x');
  Set("S", XEL_STRING, longText);
  EXPECT_EQ(Eval("Twice(S, '!')"), "'" + longText + "!" + longText + "!'");
  // The function is still called when S is refused: only the literal arrives, and its 0 turns the
  // formula into none.
  Inputs()["S"].refuse = true;
  EXPECT_EQ(Eval("Twice(S, '!')"), "none");
  EXPECT_EQ(g_hostArgs, 1);   // the argument without a value came as a null pointer
}

TEST_F(Evaluate, NamedFormulasAndExtendedText) {
  Set("N", XEL_NUMBER, "2");
  Set("M", XEL_NUMBER, "3");
  ASSERT_NE(Parse("N+M", "F"), 0);
  // With F = 2 + 3 = 5, G is 10 and H is 10 - 5 = 5.
  HEXP g = Parse("F() * 2", "G");
  HEXP h = Parse("G()-F ( )", "H");
  ASSERT_NE(h, 0);
  BYTE v[16];
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, h, sizeof v, v));
  EXPECT_EQ(NumberText(v), "5");
  char buf[64];
  EXPECT_EQ(XELGETEXTENDEDTEXT(hec, g, sizeof buf, buf, 0), 9);
  // The parentheses around the inserted formula keep its meaning: N+M * 2 would be 8, not 10.
  EXPECT_STREQ(buf, "(N+M) * 2");
  XELGETEXTENDEDTEXT(hec, h, sizeof buf, buf, 0);
  EXPECT_STREQ(buf, "((N+M) * 2)-(N+M)");
  // The length is checked as an upper bound for sizing a buffer, not as the exact count.
  EXPECT_GE(XELGETEXTENDEDTEXTLENGTH(hec, h, 0), (int)strlen(buf));
  EXPECT_EQ(XELGETEXTENDEDTEXT(hec, h, 6, buf, 0), 5);   // cut and terminated
  EXPECT_STREQ(buf, "((N+M");
}

TEST_F(Evaluate, ExtendedTextRewritesDateLiterals) {
  ASSERT_TRUE(XELSETDATEPICTURE(hec, "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "HH:mm"));
  ASSERT_TRUE(XELSETDATECONVERT(hec, "DATE '%s'", "TS '%s'", nullptr, 0x02));
  HEXP h = Parse("D - 12/31/96");
  ASSERT_NE(h, 0);
  char buf[80];
  // The last argument turns the conversion on. The literal has no time, so it takes the date
  // picture and the DATE template; with 0 it stays as typed.
  XELGETEXTENDEDTEXT(hec, h, sizeof buf, buf, 1);
  EXPECT_STREQ(buf, "D - DATE '1996-12-31'");
  XELGETEXTENDEDTEXT(hec, h, sizeof buf, buf, 0);
  EXPECT_STREQ(buf, "D - 12/31/96");
}

TEST_F(Evaluate, StringResultsAreCutAndTerminated) {
  HEXP h = Parse("'abcdef'");
  // The filler shows that the terminator after abc is written by the call.
  char buf[8] = "zzzzzzz";
  // With size 0 the first word of the buffer receives the room needed: 6 characters and the
  // terminator.
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, h, 0, buf));
  EXPECT_EQ(GetWord(buf, 0), 7);
  ASSERT_TRUE(XELEVALUATEEXPRESSION(hec, h, 4, buf));
  EXPECT_STREQ(buf, "abc");
  uint32_t len = 0;
  char* text = nullptr;
  // The library allocates this text, so it goes back through XELFREETEXT.
  ASSERT_TRUE(XELEVALUATEEXPRESSIONEXT(hec, h, &len, &text, nullptr));
  EXPECT_EQ(len, 7u);
  EXPECT_STREQ(text, "abcdef");
  XELFREETEXT(text);
  EXPECT_FALSE(XELEVALUATEEXPRESSION(hec, 0, sizeof buf, buf));
  EXPECT_FALSE(XELEVALUATEEXPRESSION(hec, 0x7777, sizeof buf, buf));
}

}  // namespace
