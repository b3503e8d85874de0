// The string and number built-ins called from compiled outlines: the start-up action sets the
// globals n (Number), s and t (String) and b (Boolean), which are read back. Expected numbers
// that depend on exact decimal or double results were computed with Python (decimal, and repr
// of math's doubles, which is the shortest text that reads back).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builtins/table.h"
#include "compiler/driver.h"
#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/extcall.h"
#include "runtime/strheap.h"
#include "runtime/usermode.h"
#include "tests/runtime/builtin_fixture.h"

// The cutting built-ins by characters and bytes, with the edge cases of counts below zero and
// starts beyond the end: the plain forms (a Receive String and a count) called through their
// slots, the X forms from compiled statements.
TEST_F(BuiltinTest, StringCutting) {
  struct Plain {
    WORD number;
    const char* text;
    LONG a, b;           // the counts (start, n) the built-in takes
    const char* with;    // Replace's new text
    const char* n;
    const char* s;
  };
  const std::vector<Plain> plain = {
      {136, "abcdef", 2, 0, "", "2", "ab"},
      {136, "abc", -1, 0, "", "0", ""},
      {136, "abc", 10, 0, "", "3", "abc"},
      {143, "abcdef", 2, 0, "", "2", "ef"},
      {143, "abc", 0, 0, "", "0", "(null)"},
      {143, "", 3, 0, "", "0", "(null)"},
      {143, "abc", 7, 0, "", "3", "abc"},
      {139, "abcdef", 1, 3, "", "3", "bcd"},
      {139, "abc", -4, 2, "", "2", "ab"},
      {139, "abc", 5, 1, "", "0", "(null)"},
      {139, "abc", 3, 1, "", "0", "(null)"},
      {139, "abc", 1, 9, "", "2", "bc"},
      {142, "abcdef", 1, 2, "XYZ", "7", "aXYZdef"},
      {142, "abc", 9, 1, "!", "4", "abc!"},
      {141, "ab", 3, 0, "", "6", "ababab"},
      {141, "ab", -1, 0, "", "0", "(null)"},
      {284, "abcdef", 3, 0, "", "3", "abc"},
      {288, "abcdef", 0, 0, "", "0", "(null)"},
      {286, "abcdef", 4, 5, "", "2", "ef"},
      {287, "abcdef", 0, 1, "Z", "6", "Zbcdef"},
      {148, "aBc 1\xe4", 0, 0, "", "6", "ABC 1\xe4"},
      {138, "ABC", 0, 0, "", "3", "abc"},
      {140, "hello wORLD-again", 0, 0, "", "17", "Hello World-Again"},
      {147, "  a   b  ", 0, 0, "", "3", "a b"},
      {147, "", 0, 0, "", "0", "(null)"},
  };
  for (const Plain& c : plain) {
    SCOPED_TRACE(std::to_string(c.number) + " " + c.text);
    HSTRING out = Make("old");
    HSTRING text = Make(c.text);
    NUMBER a, b, r;
    NumFromLong(a, c.a);
    NumFromLong(b, c.b);
    const FARPROC f = KorBuiltinTable()[c.number - 1];
    switch (c.number) {
      case 136: case 143: case 141: case 284: case 288:
        KrnProcAs<BYTE*(HSTRING, const BYTE*, HSTRING*, BYTE*)>(f)(text, a, &out, r);
        break;
      case 139: case 286:
        KrnProcAs<BYTE*(HSTRING, const BYTE*, const BYTE*, HSTRING*, BYTE*)>(f)(text, a, b, &out, r);
        break;
      case 142: case 287:
        KrnProcAs<BYTE*(HSTRING, const BYTE*, const BYTE*, HSTRING, HSTRING*, BYTE*)>(f)(text, a, b, Make(c.with), &out, r);
        break;
      default:
        KrnProcAs<BYTE*(HSTRING, HSTRING*, BYTE*)>(f)(text, &out, r);
        break;
    }
    char buf[NUM_TEXT_MAX];
    EXPECT_EQ(std::string(NumToText(r, buf, sizeof buf) ? buf : "?"), c.n);
    EXPECT_EQ(Text(out), c.s);
    if (out) { EXPECT_EQ(HSGetRef(out), 1); }
    if (out) HSRelease(out);
  }
  const std::vector<Case> cases = {
      {"s = KorStrLeftX('abcdef', 4)", "", "abcd"},
      {"s = KorStrRightX('abcdef', 3)", "", "def"},
      {"s = KorStrMidX('abcdef', 2, 2)", "", "cd"},
      {"s = KorStrMidX('abc', 3, 2)", "", "(null)"},
      {"s = KorStrReplaceX('abcdef', 0, 6, '')", "", ""},
      {"s = KorStrRepeatX('x', 0)", "", ""},
      {"s = KorStrUpperX('mixed Case')", "", "MIXED CASE"},
      {"s = KorStrLowerX('MiX')", "", "mix"},
      {"s = KorStrProperX('o9o')", "", "O9O"},
      {"s = KorStrTrimX('   ')", "", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({c.set});
    EXPECT_EQ(String(s), c.s);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

TEST_F(BuiltinTest, StringScanAndLengths) {
  const std::vector<Case> cases = {
      {"n = KorStrScan('hello world', 'o w')", "4", ""},
      {"n = KorStrScan('hello', 'x')", "-1", ""},
      {"n = KorStrScan('hello', '')", "-1", ""},
      {"n = KorStrLength('abcd')", "4", ""},
      {"n = KorStrLength('')", "0", ""},
      {"n = KorStringLengthB('abc')", "3", ""},
      {"n = KorStrGetBufferLength('abc')", "4", ""},
      {"n = KorStrGetBufferLength(t)", "1", ""},
      {"s = KorNumberToChar(321)", "", "A"},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({c.set});
    if (*c.n) { EXPECT_EQ(Number(n), c.n); }
    if (*c.s) { EXPECT_EQ(String(s), c.s); }
  });
}

// Lop and FirstC take the first code off a Receive String; SetBufferLength resizes a copy.
TEST_F(BuiltinTest, ReceiveStringEditing) {
  auto lop = KrnProcAs<BYTE*(HSTRING*, BYTE*)>(KorBuiltinTable()[173 - 1]);
  auto first = KrnProcAs<WORD(HSTRING*, BYTE*)>(KorBuiltinTable()[300 - 1]);
  auto setSize = KrnProcAs<WORD(HSTRING*, const BYTE*)>(KorBuiltinTable()[96 - 1]);
  auto getSize = KrnProcAs<BYTE*(HSTRING, BYTE*)>(KorBuiltinTable()[95 - 1]);
  HSTRING v = Make("AB");
  NUMBER r;
  EXPECT_EQ(NumToLong(lop(&v, r)), 65);
  EXPECT_EQ(Text(v), "B");
  EXPECT_EQ(NumToLong(lop(&v, r)), 66);
  EXPECT_EQ(Text(v), "");
  EXPECT_EQ(NumToLong(lop(&v, r)), -1);
  if (v) HSRelease(v);

  v = Make("xy");
  EXPECT_TRUE(first(&v, r));
  EXPECT_EQ(NumToLong(r), 120);
  EXPECT_EQ(Text(v), "y");
  EXPECT_TRUE(first(&v, r));
  EXPECT_FALSE(first(&v, r));
  if (v) HSRelease(v);

  v = Make("abcdef");
  NUMBER size;
  NumFromLong(size, 4);
  EXPECT_TRUE(setSize(&v, size));
  HSAddRef(v);
  EXPECT_EQ(NumToLong(getSize(v, r)), 4);
  EXPECT_EQ(HSGetRef(v), 1);
  EXPECT_STREQ(Text(v).c_str(), "abc");
  NumFromLong(size, 0);
  EXPECT_FALSE(setSize(&v, size));
  EXPECT_EQ(v, 0u);
}

// Strings and numbers both ways; a text that is no number converts to 0, not null.
TEST_F(BuiltinTest, StringNumberConversions) {
  const std::vector<Case> cases = {
      {"n = KorStrToNumber('123.45')", "123.45", ""},
      {"n = KorStrToNumber('-0.5')", "-0.5", ""},
      {"n = KorStrToNumber('12abc')", "0", ""},
      {"n = KorStrToNumber('')", "0", ""},
      {"n = KorStrToNumber('1234567890123456789012')", "1234567890123456789012", ""},
      {"b = KorStrIsValidNumber('1,234.5')", "", ""},
      {"s = KorNumberToStrX(3.14159, 2)", "", "3.14"},
      {"s = KorNumberToStrX(2.5, -3)", "", "3"},
      {"s = KorNumberToStrX(m, 2)", "", "(null)"},
      {"s = KorNumberToStrX(-1234.5, 1)", "", "-1234.5"},
      {"n = KorNumberHigh(305419896)", "4660", ""},
      {"n = KorNumberLow(305419896)", "22136", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({"m = NUMBER_Null", c.set});
    if (*c.n) { EXPECT_EQ(Number(n), c.n); }
    if (*c.s) { EXPECT_EQ(String(s), c.s); }
  });
  TearDown();
  SetUp();
  auto valid = KrnProcAs<WORD(HSTRING)>(KorBuiltinTable()[319 - 1]);
  EXPECT_TRUE(valid(Make("1,234.5")));
  EXPECT_FALSE(valid(Make("abc")));
  EXPECT_FALSE(valid(Make("1.2.3")));
  // The plain form: a Receive String and the text's length.
  HSTRING out = 0;
  NUMBER v, d, r;
  NumFromText(v, "3.14159");
  NumFromLong(d, 2);
  KrnProcAs<BYTE*(const BYTE*, const BYTE*, HSTRING*, BYTE*)>(KorBuiltinTable()[150 - 1])(v, d, &out, r);
  EXPECT_EQ(NumToLong(r), 4);
  EXPECT_EQ(Text(out), "3.14");
  HSRelease(out);
}

// A number back to a string handle: a live handle gets a reference, anything else (a freed or
// made-up handle) is the null string, never a record read through a wild handle.
TEST_F(BuiltinTest, NumberToHStringValidatesTheHandle) {
  Run({"s = 'kept'", "n = KorHStringToNumber(s)", "t = KorNumberToHString(n)", "m = KorNumberToHString(12345) = ''"});
  EXPECT_EQ(String(t), "kept");
  EXPECT_EQ(Handle(t), Handle(s));
  EXPECT_EQ(HSGetRef(Handle(s)), 3);   // as "t = s" leaves it: the variables and a slot
  EXPECT_TRUE(NumIsTrue(Global(m)));
  for (const char* bogus : {"0", "-1", "4294967295", "65537", "851969"}) {
    SCOPED_TRACE(bogus);
    TearDown();
    SetUp();
    Run({(std::string("t = KorNumberToHString(") + bogus + ")").c_str()});
    EXPECT_EQ(Handle(t), 0u);
  }
}

// A String by value reaches the built-in with one reference, which the built-in releases: the
// count of a variable is the same after any number of calls.
TEST_F(BuiltinTest, StringArgumentsReleasedOnce) {
  Run({"s = 'abc' || 'def'", "n = KorStrLength(s)", "n = KorStrLength(s)", "t = KorStrReplaceX(s, 0, 1, s)",
       "n = KorStrLength(s || t)"});
  EXPECT_EQ(String(t), "abcdefbcdef");
  EXPECT_EQ(Number(n), "17");
  EXPECT_EQ(HSGetRef(Handle(s)), 1);
  EXPECT_EQ(HSGetRef(Handle(t)), 1);
}

// Mathematics through doubles (Python's repr of the same double), a failed function giving 0,
// rounding with halves up, truncation by digits and scale, and the exact remainder.
TEST_F(BuiltinTest, NumberBuiltins) {
  const std::vector<Case> cases = {
      {"n = KorNumberSqrt(2)", "1.4142135623730951", ""},
      {"n = KorNumberSqrt(-4)", "0", ""},
      {"n = KorNumberLog(10)", "2.302585092994046", ""},
      {"n = KorNumberLog(-1)", "0", ""},
      {"n = KorNumberLog(0)", "0", ""},
      {"n = KorNumberLogBase10(2)", "0.3010299956639812", ""},
      {"n = KorNumberExponent(1)", "2.718281828459045", ""},
      {"n = KorNumberPower(2, 0.5)", "1.4142135623730951", ""},
      {"n = KorNumberPower(10, 400)", "0", ""},
      {"n = KorNumberHypot(3, 4)", "5", ""},
      {"n = KorNumberSin(1)", "0.8414709848078965", ""},
      {"n = KorNumberCos(0)", "1", ""},
      {"n = KorNumberArcTan2(1, 2)", "0.4636476090008061", ""},
      {"n = KorNumberArcSin(2)", "0", ""},
      {"n = KorNumberTanH(0.5)", "0.46211715726000974", ""},
      {"n = KorNumberPi(2)", "6.283185307179586", ""},
      {"n = KorNumberAbs(-1234567890.123456789012)", "1234567890.123456789012", ""},
      {"n = KorNumberMin(2, 3)", "2", ""},
      {"n = KorNumberMax(-2, -3)", "-2", ""},
      {"n = KorNumberRound(2.5)", "3", ""},
      {"n = KorNumberRound(-2.5)", "-2", ""},
      {"n = KorNumberRound(2.4999)", "2", ""},
      {"n = KorNumberRound(-2.51)", "-3", ""},
      {"n = KorNumberTruncate(123.45, 12, 1)", "123.4", ""},
      {"n = KorNumberTruncate(123.45, 3, 1)", "23.4", ""},
      {"n = KorNumberTruncate(123.45, 1, 2)", "0.05", ""},
      {"n = KorNumberTruncate(5, 0, 0)", "0", ""},
      {"n = KorNumberTruncate(-98.765, 4, 2)", "-98.76", ""},
      {"n = KorNumberTruncate(123, 3, 2)", "3", ""},
      {"n = KorNumberTruncate(5, 2, 2)", "0", ""},
      {"n = KorNumberMod(7, 3)", "1", ""},
      {"n = KorNumberMod(-7, 3)", "-1", ""},
      {"n = KorNumberMod(7, -3)", "1", ""},
      {"n = KorNumberMod(7.5, 2)", "1.5", ""},
      {"n = KorNumberMod(-2.75, 0.5)", "-0.25", ""},
      {"n = KorNumberMod(123456789012345678, 7)", "1", ""},
      {"n = KorNumberMod(1000000000000001, 0.3)", "0.2", ""},
      {"n = KorNumberMod(5, 0)", "0", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({c.set});
    EXPECT_EQ(Number(n), c.n);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

// Max of two equal numbers is its second argument; the generator's sequence from a seed.
TEST_F(BuiltinTest, MinMaxTiesAndTheGenerator) {
  Run({"n = KorNumberMax(1.0, 1.00)", "m = KorNumberMin(2.50, 2.5)"});
  // Equal values with different digit counts: the second argument's form comes back.
  NUMBER second;
  ASSERT_TRUE(NumFromText(second, "1.00"));
  EXPECT_EQ(memcmp(Global(n), second, NUM_SIZE), 0);
  ASSERT_TRUE(NumFromText(second, "2.5"));
  EXPECT_EQ(memcmp(Global(m), second, NUM_SIZE), 0);

  TearDown();
  SetUp();
  Run({"b = KorNumberRandInit(1)", "n = KorNumberRandom()", "m = KorNumberRandom()"});
  // state = state * 214013 + 2531011 from 1: 2745024 and 3357800067; values 41 and 18467.
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(Number(n), "41");
  EXPECT_EQ(Number(m), "18467");
}

// Compressed strings: a round trip gives back the same bytes and size; a string that does not
// shrink (short, or incompressible and so larger once imploded) is stored with method 0; a plain
// text or a compressed string with a bad header or lengths is refused and left as it is.
TEST_F(BuiltinTest, CompressedStrings) {
  auto compress = KrnProcAs<WORD(HSTRING*)>(KorBuiltinTable()[551 - 1]);
  auto uncompress = KrnProcAs<WORD(HSTRING*)>(KorBuiltinTable()[552 - 1]);
  std::string repetitive;
  for (int i = 0; i < 200; i++) repetitive += "the same words again ";
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; i++) {
    x = x * 1103515245u + 12345u;
    noise += (char)(1 + (x >> 16) % 255);
  }
  struct Trip {
    std::string text;
    BYTE method;
  };
  for (const Trip& c : std::vector<Trip>{{repetitive, 1}, {"ab", 0}, {noise, 0}, {"", 0}}) {
    SCOPED_TRACE(c.text.substr(0, 10));
    HSTRING v = Make(c.text.c_str());
    LONG size = HSLength(v);
    ASSERT_TRUE(compress(&v));
    LONG length = 0;
    const BYTE* p = (const BYTE*)HSLock(v, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], c.method);
    EXPECT_EQ(GetWord(p, 4), 0xDCF3);
    EXPECT_EQ((LONG)GetDword(p, 6), size);
    EXPECT_EQ(length, 14 + (LONG)GetDword(p, 10));
    if (c.method == 1) { EXPECT_LT(length, size / 4); }
    HSUnlock(v);
    ASSERT_TRUE(uncompress(&v));
    EXPECT_EQ(HSLength(v), size);
    EXPECT_EQ(Text(v), c.text);
    HSRelease(v);
  }
  // The null string compresses as a size of 1.
  HSTRING null = 0;
  ASSERT_TRUE(compress(&null));
  ASSERT_TRUE(uncompress(&null));
  EXPECT_EQ(HSLength(null), 1);
  HSRelease(null);

  HSTRING plain = Make("plain text, not compressed");
  EXPECT_FALSE(uncompress(&plain));
  EXPECT_EQ(Text(plain), "plain text, not compressed");
  HSRelease(plain);
  // Damaged headers: each field broken in a compressed copy of the repetitive text.
  struct Damage {
    const char* what;
    int at;
    DWORD value;
    int size;
  };
  const Damage kDamage[] = {
      {"the mark", 0, '<', 1},       {"the method", 3, 7, 1},           {"the magic", 4, 0xDCF4, 2},
      {"a zero size", 6, 0, 4},      {"a size above the limit", 6, 100000001, 4},
      {"a wrong size", 6, 99, 4},    {"data past the handle", 10, 100000, 4},
      {"negative data", 10, 0xFFFFFFFF, 4},
  };
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    HSTRING v = Make(repetitive.c_str());
    ASSERT_TRUE(compress(&v));
    BYTE* p = (BYTE*)HSLock(v, nullptr);
    if (d.size == 1) p[d.at] = (BYTE)d.value;
    if (d.size == 2) SetWord(p, d.at, (WORD)d.value);
    if (d.size == 4) SetDword(p, d.at, d.value);
    HSUnlock(v);
    HSTRING before = v;
    EXPECT_FALSE(uncompress(&v));
    EXPECT_EQ(v, before);
    HSRelease(v);
  }
  // Stored (method 0) with a data length that differs from the size.
  HSTRING v = Make("ab");
  ASSERT_TRUE(compress(&v));
  BYTE* p = (BYTE*)HSLock(v, nullptr);
  SetDword(p, 6, 2);
  HSUnlock(v);
  EXPECT_FALSE(uncompress(&v));
  HSRelease(v);
}

// Texts as dates and times: a time alone falls on 1 January 1899; a text that is neither gives
// the null Date/Time and is not valid.
TEST_F(BuiltinTest, StringsToDates) {
  auto toDate = KrnProcAs<BYTE*(HSTRING, BYTE*)>(KorBuiltinTable()[145 - 1]);
  auto valid = KrnProcAs<WORD(HSTRING)>(KorBuiltinTable()[320 - 1]);
  struct DateCase {
    const char* text;
    int year, month, day, hour, minute;   // year 0: null and not valid
  };
  const DateCase kCases[] = {
      {"3/15/2024 10:30", 2024, 3, 15, 10, 30},
      {"12/31/1999", 1999, 12, 31, 0, 0},
      {"14:45", 1899, 1, 1, 14, 45},
      {"not a date", 0, 0, 0, 0, 0},
      {"2/30/2023", 0, 0, 0, 0, 0},
  };
  for (const DateCase& c : kCases) {
    SCOPED_TRACE(c.text);
    NUMBER r;
    toDate(Make(c.text), r);
    EXPECT_EQ(valid(Make(c.text)), c.year ? TRUE : FALSE);
    if (!c.year) {
      EXPECT_TRUE(NumIsNull(r));
      continue;
    }
    DateParts p{};
    ASSERT_TRUE(DatSplit(r, &p));
    EXPECT_EQ(p.year, c.year);
    EXPECT_EQ(p.month, c.month);
    EXPECT_EQ(p.day, c.day);
    EXPECT_EQ(p.hour, c.hour);
    EXPECT_EQ(p.minute, c.minute);
  }
}

// In double-byte mode a lead byte and its trail byte count as one character: lengths, cuts and
// the first code take the pair whole, and the byte variants still count bytes.
TEST_F(BuiltinTest, DoubleByteCharacters) {
  LexSetDoubleByte(TRUE);
  const std::string text = "\x82\xa0" "b\x88\x9f";   // two double-byte characters around a b
  NUMBER r, n;
  auto length = KrnProcAs<BYTE*(HSTRING, BYTE*)>(KorBuiltinTable()[137 - 1]);
  auto lengthB = KrnProcAs<BYTE*(HSTRING, BYTE*)>(KorBuiltinTable()[285 - 1]);
  EXPECT_EQ(NumToLong(length(Make(text.c_str()), r)), 3);
  EXPECT_EQ(NumToLong(lengthB(Make(text.c_str()), r)), 5);
  struct Cut {
    WORD number;
    LONG count;
    const char* result;
  };
  for (const Cut& c : {Cut{136, 1, "\x82\xa0"}, Cut{143, 1, "\x88\x9f"}, Cut{284, 1, "\x82"}, Cut{288, 1, "\x9f"}}) {
    SCOPED_TRACE(c.number);
    HSTRING out = 0;
    NumFromLong(n, c.count);
    KrnProcAs<BYTE*(HSTRING, const BYTE*, HSTRING*, BYTE*)>(KorBuiltinTable()[c.number - 1])(Make(text.c_str()), n, &out, r);
    EXPECT_EQ(Text(out), c.result);
    EXPECT_EQ(NumToLong(r), 1);
    HSRelease(out);
  }
  HSTRING v = Make(text.c_str());
  ASSERT_TRUE(KrnProcAs<WORD(HSTRING*, BYTE*)>(KorBuiltinTable()[300 - 1])(&v, n));
  EXPECT_EQ(NumToLong(n), 0x82a0);
  EXPECT_EQ(Text(v), "b\x88\x9f");
  HSRelease(v);
  LexSetDoubleByte(FALSE);
}

// Tokens into a String array from element 0: leading delimiters are skipped (a run of them
// makes no token), each end delimiter ends one token (two in a row make an empty one), and the
// array is emptied first. An empty text or an array of another kind gives 0 and no change.
TEST_F(BuiltinTest, Tokenize) {
  struct TokenCase {
    const char* set;
    const char* n;
    const char* tokens;   // elements 0-3 joined by "|"
  };
  const std::vector<TokenCase> cases = {
      {"n = KorStrTokenize('  one two   three ', ' ', '', a)", "3", "one|two|three|"},
      {"n = KorStrTokenize('a,,b,', '', ',', a)", "3", "a||b|"},
      {"n = KorStrTokenize('k = v; x=1', ' ', '=;', a)", "4", "k|v|x|1"},
      {"n = KorStrTokenize('whole', ' ', ',', a)", "1", "whole|||"},
      {"n = KorStrTokenize('   ', ' ', ',', a)", "0", "|||"},
      {"n = KorStrTokenize('', ' ', ',', a)", "0", "old0|old1|old2|old3"},
      {"n = KorStrTokenize('x y', ' ', '', nums)", "0", "old0|old1|old2|old3"},
  };
  RunCases<TokenCase>(cases, [&](const TokenCase& c) {
    Insert(variables, ITYP_StringVar, "a[*]");
    Insert(variables, ITYP_NumberVar, "nums[*]");
    Run({"a[0] = 'old0'", "a[1] = 'old1'", "a[2] = 'old2'", "a[3] = 'old3'", c.set,
         "s = a[0] || '|' || a[1] || '|' || a[2] || '|' || a[3]"});
    EXPECT_EQ(Number(n), c.n);
    EXPECT_EQ(String(s), c.tokens);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

// In double-byte mode a delimiter never matches the trail byte of a character.
TEST_F(BuiltinTest, TokenizeDoubleByte) {
  LexSetDoubleByte(TRUE);
  Insert(variables, ITYP_StringVar, "a[*]");
  Run({"n = KorStrTokenize('\x82\x60`b`\x88\x60', '', '`', a)", "s = a[0] || '|' || a[1] || '|' || a[2]"});
  LexSetDoubleByte(FALSE);
  EXPECT_EQ(Number(n), "3");
  EXPECT_EQ(String(s), "\x82\x60|b|\x88\x60");
}

// Full-width and half-width forms in double-byte mode: letters, digits, blanks and half-width
// kana (a kana and its voiced mark as one character) both ways; characters without another
// form stay; in single-byte mode the text is unchanged.
TEST_F(BuiltinTest, FullAndHalfWidth) {
  auto full = KrnProcAs<BYTE*(HSTRING, HSTRING*, BYTE*)>(KorBuiltinTable()[298 - 1]);
  auto half = KrnProcAs<BYTE*(HSTRING, HSTRING*, BYTE*)>(KorBuiltinTable()[299 - 1]);
  struct Width {
    const char* narrow;
    const char* wide;
    LONG wideCount;
  };
  // Expected codes from Python: the NFKC-inverse of each character encoded as cp932.
  const Width kCases[] = {
      {"A1 z", "\x82\x60\x82\x50\x81\x40\x82\x9a", 4},
      {"\xb6\xde\xca\xdf\xb3\xde", "\x83\x4b\x83\x70\x83\x94", 3},   // ga, pa, vu
      {"\xb1\xde", "\x83\x41\x81\x4a", 2},     // a takes no voiced mark: two characters
      {"\x88\x9f!", "\x88\x9f\x81\x49", 2},     // a kanji stays
  };
  LexSetDoubleByte(TRUE);
  for (const Width& c : kCases) {
    SCOPED_TRACE(c.narrow);
    NUMBER r;
    HSTRING out = 0;
    full(Make(c.narrow), &out, r);
    EXPECT_EQ(Text(out), c.wide);
    EXPECT_EQ(NumToLong(r), c.wideCount);
    HSRelease(out);
    out = 0;
    half(Make(c.wide), &out, r);
    EXPECT_EQ(Text(out), c.narrow);
    HSRelease(out);
  }
  LexSetDoubleByte(FALSE);
  HSTRING out = 0;
  NUMBER r;
  full(Make("A1"), &out, r);
  EXPECT_EQ(Text(out), "A1");
  EXPECT_EQ(NumToLong(r), 2);
  HSRelease(out);
}

// Strings of the run are not limited by the size of a heap record: long ones keep their
// characters in a block of their own, whether the heaps were ever saved into the outline or not.
TEST_F(BuiltinTest, LongRunTimeStrings) {
  Run({"s = KorStrRepeatX('ab', 20000)", "t = s || s", "n = KorStrLength(t)",
       "s = KorStrLeftX(t, 5)"});
  EXPECT_EQ(Number(n), "80000");
  EXPECT_EQ(String(s), "ababa");
  EXPECT_EQ(HSLength(Handle(t)), 80001);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}
