// The function library through formulas: every function with its edge cases (empty strings,
// null numbers and dates, out-of-range counts and positions), and its registration.
#include "xeltest.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace xeltest;

namespace {

// Evaluates formulas that call the library's functions and compares the printed results, then
// checks how those functions are registered and where their settings and signatures come from. The
// fixture gives each test the same inputs: a date with a time, two strings, a null number and a
// null date. Three tests walk tables of cases; the others enumerate the context's functions,
// switch the formatting settings through a temporary file, and look up strings and entry points in
// the module. The settings outlive a single test, so the one that changes them must put them back.
class Functions : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    Set("D", XEL_DATETIME, "2000-02-10 13:45:30");
    Set("S", XEL_STRING, "abc");
    Set("T", XEL_STRING, "");
    Inputs()["M"].null = true;
    // Set is not called for D2, so its type is given here; the date functions need a null that is
    // still a date.
    Inputs()["D2"].type = XEL_DATETIME;
    Inputs()["D2"].null = true;
  }
};

// The name labels a failure, the text is the formula and the value its printed result. In that
// column null means a value that is null, and none means no value at all.
struct Case {
  const char* name;
  const char* text;
  const char* value;
};

// Bad input ends in three ways. A null date gives a null part, an impossible date such as 30
// February gives none, and text that is not a date gives 1900-01-01, which is day 0. Null time
// parts count as zero, and a null selector in DateIFF picks the middle, zero branch. WeekDay
// counts from Saturday as 0, so Monday is 2. Month ends follow the century rule: 2000 is a leap
// year, 1900 is not.
TEST_F(Functions, Dates) {
  const Case kCases[] = {
      {"add days", "DateAddDay(D, 20)", "2000-03-01 13:45:30"},
      {"add negative days", "DateAddDay(D, -41)", "1999-12-31 13:45:30"},
      {"year", "DateYear(D)", "2000"},
      {"month", "DateMonth(D)", "2"},
      {"day", "DateDay(D)", "10"},
      {"hour", "DateHour(D)", "13"},
      {"minute", "DateMinute(D)", "45"},
      {"second", "DateSecond(D)", "30"},
      {"part of a null date", "DateYear(D2)", "null"},
      {"month begin", "DateMonthBegin(D)", "2000-02-01 00:00:00"},
      {"month end of a leap year", "DateMonthEnd(D)", "2000-02-29 00:00:00"},
      {"month end of 1900", "DateMonthEnd(DateConstruct(1900, 2, 10, 0, 0, 0))",
       "1900-02-28 00:00:00"},
      {"construct", "DateConstruct(1996, 12, 31, 23, 59, 58)", "1996-12-31 23:59:58"},
      {"construct with nulls", "DateConstruct(1996, 3, 4, M, M, M)", "1996-03-04 00:00:00"},
      {"construct invalid day", "DateConstruct(1996, 2, 30, 0, 0, 0)", "none"},
      {"construct invalid month", "DateConstruct(1996, 13, 1, 0, 0, 0)", "none"},
      {"date iff negative", "DateIFF(-1, D, D2, D2)", "2000-02-10 13:45:30"},
      {"date iff null", "DateIFF(M, D2, D, D2)", "2000-02-10 13:45:30"},
      {"weekday of day 0 (a Monday)", "WeekDay(DateConstruct(1900, 1, 1, 0, 0, 0))", "2"},
      {"weekday before day 0 (a Sunday)", "WeekDay(DateConstruct(1899, 12, 31, 0, 0, 0))", "1"},
      {"weekday of a Saturday", "WeekDay(DateConstruct(1899, 12, 30, 0, 0, 0))", "0"},
      {"weekday of a null date", "WeekDay(D2)", "null"},
      {"text to date", "StrToDate('12/31/96')", "1996-12-31 00:00:00"},
      {"text that is not a date", "StrToDate('soon')", "1900-01-01 00:00:00"},
      {"date to text", "DateToStr(DateConstruct(1996, 12, 31, 0, 0, 0))", "'12/31/96 12:00:00 AM'"},
      {"date by picture", "DateToStrPicture(D, 'yyyy-MM-dd')", "'2000-02-10'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // EXPECT lets the loop go on after a failure, so one run reports all the wrong cases.
    EXPECT_EQ(Eval(c.text), c.value) << c.text;
  }
}

// Positions and list indexes start at 0: StrMid('abcdef', 2, 3) skips two characters and gives
// cde, and StrCase(1, 'x,y,z') gives y. StrMid takes a negative start as 0 and stops at the end of
// the text. StrTranslate finds the index in the first list and reads the second one there: y has
// index 1 and gives v, while z has index 2, which u,v lacks, and gives an empty string. StrScan
// returns -1 for no match, since 0 is a valid position.
TEST_F(Functions, Strings) {
  const Case kCases[] = {
      {"left", "StrLeft('abcdef', 2)", "'ab'"},
      {"left beyond the end", "StrLeft(S, 10)", "'abc'"},
      {"left negative", "StrLeft(S, -1)", "''"},
      {"left of empty", "StrLeft(T, 2)", "''"},
      {"mid", "StrMid('abcdef', 2, 3)", "'cde'"},
      {"mid start beyond the end", "StrMid(S, 10, 2)", "''"},
      {"mid count beyond the end", "StrMid(S, 1, 99)", "'bc'"},
      {"mid negative start", "StrMid(S, -5, 2)", "'ab'"},
      {"mid null count", "StrMid(S, 0, M)", "''"},
      {"right", "StrRight('abcdef', 2)", "'ef'"},
      {"right beyond the start", "StrRight(S, 5)", "'abc'"},
      {"length", "StrLength(S)", "3"},
      {"length of empty", "StrLength(T)", "0"},
      {"trim", "StrTrim('  a b  ')", "'a b'"},
      {"left trim", "StrLTrim('  a ')", "'a '"},
      {"right trim", "StrRTrim('  a ')", "'  a'"},
      {"repeat", "StrRepeat('ab', 3)", "'ababab'"},
      {"repeat zero times", "StrRepeat('ab', 0)", "''"},
      {"repeat beyond a string's room", "StrRepeat('ab', 100000)", "none"},
      {"pad", "StrPad(S, 5) || '|'", "'abc  |'"},
      {"pad cuts", "StrPad('abcdef', 3)", "'abc'"},
      {"pad to zero", "StrPad(S, 0)", "''"},
      {"compare less", "StrCompare('a', 'b')", "-1"},
      {"compare equal", "StrCompare(S, 'abc')", "0"},
      {"string iff positive", "StrIFF(5, 'n', 'z', 'p')", "'p'"},
      {"string iff null", "StrIFF(M, 'n', 'z', 'p')", "'z'"},
      {"case", "StrCase(1, 'x,y,z')", "'y'"},
      {"case out of range", "StrCase(5, 'x,y,z')", "''"},
      {"case negative", "StrCase(-1, 'x,y,z')", "''"},
      {"translate", "StrTranslate('y', 'x,y,z', 'u,v')", "'v'"},
      {"translate without a target", "StrTranslate('z', 'x,y,z', 'u,v')", "''"},
      {"translate not in the list", "StrTranslate('q', 'x,y,z', 'u,v')", "''"},
      {"proper", "StrProper('hELLO wORLD-x')", "'Hello World-X'"},
      {"upper", "StrUpper('abc\xe9')", "'ABC\xc9'"},
      {"lower", "StrLower('ABC')", "'abc'"},
      {"replace", "StrReplace('abcdef', 1, 2, 'XY')", "'aXYdef'"},
      {"replace start beyond the end", "StrReplace(S, 9, 1, 'X')", "'abcX'"},
      {"replace count beyond the text", "StrReplace(S, 1, 9, 'X')", "'aXc'"},
      {"scan", "StrScan('abcdef', 'cd')", "2"},
      {"scan missing", "StrScan(S, 'x')", "-1"},
      {"spaces", "StrSpaces(3) || '|'", "'   |'"},
      {"spaces negative", "StrSpaces(-2)", "''"},
      {"to number", "StrToNumber('12.50')", "12.5"},
      {"to number of a word", "StrToNumber('abc')", "0"},
      {"to number of empty", "StrToNumber(T)", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Eval(c.text), c.value) << c.text;
  }
}

// Unlike the arithmetic operators, which take null as zero, most functions here pass a null on; a
// null exponent is an exception and returns the base, so Power(3, M) is 3. NumberMod by zero is
// null, though the / operator gives 0, and its result keeps the dividend's sign: -17 mod 5 is -2.
// Rounding takes halves away from zero, so -2.5 becomes -3, while NumberTruncate just drops
// digits.
TEST_F(Functions, Numbers) {
  const Case kCases[] = {
      {"absolute", "NumberAbsolute(-2.5)", "2.5"},
      {"absolute of null", "NumberAbsolute(M)", "null"},
      {"mod", "NumberMod(17, 5)", "2"},
      {"mod of a negative", "NumberMod(-17, 5)", "-2"},
      {"mod by zero", "NumberMod(17, 0)", "null"},
      {"mod of null", "NumberMod(M, 5)", "null"},
      {"to text", "NumberToStr(3.14159, 2)", "'3.14'"},
      {"to text padded", "NumberToStr(2, 3)", "'2.000'"},
      {"to text no decimals", "NumberToStr(2.5, 0)", "'3'"},
      {"to text of null", "NumberToStr(M, 2)", "''"},
      {"currency", "NumberToCurrency(1234.5)", "'$1,234.50'"},
      {"country format", "NumberCountryFmt(1234.5)", "'1234.50'"},
      {"picture", "NumberToStrPicture(3.5, '000.00')", "'003.50'"},
      {"round", "NumberRound(2.345, 2)", "2.35"},
      {"round negative half", "NumberRound(-2.5, 0)", "-3"},
      {"round of null", "NumberRound(M, 2)", "null"},
      {"truncate", "NumberTruncate(2.349, 2)", "2.34"},
      {"truncate of null", "NumberTruncate(M, 1)", "null"},
      {"number iff negative", "NumberIFF(-3, 1, 2, 3)", "1"},
      {"number iff null", "NumberIFF(M, 1, 2, 3)", "2"},
      {"number iff positive", "NumberIFF(0.5, 1, 2, 3)", "3"},
      {"power", "Power(2, 10)", "1024"},
      {"square root", "Power(2.25, 0.5)", "1.5"},
      {"power of null", "Power(M, 2)", "null"},
      {"power to null", "Power(3, M)", "3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Eval(c.text), c.value) << c.text;
  }
}

TEST_F(Functions, RegisteredInTableOrder) {
  std::vector<std::string> names;
  // The callback is a plain function pointer, so its lambda cannot capture names. It reaches the
  // vector through this static, which is set again on each run because the vector is local.
  static std::vector<std::string>* sink;
  sink = &names;
  XELENUMEXPITEMS(hec, XEL_KIND_FUNCTION, [](HEC, const char* name, uint16_t, uint16_t) {
    sink->push_back(name);
    // A nonzero return keeps the enumeration going; stopping early would leave fewer than 45
    // names.
    return 1;
  }, 0, 0);
  ASSERT_EQ(names.size(), 45u);
  EXPECT_EQ(names.front(), "DateAddDay");
  // The position is also the offset of the signature's string id: 13 here and 20013 in the
  // signature test, 44 and 20044 for WeekDay.
  EXPECT_EQ(names[13], "StrLeft");
  EXPECT_EQ(names.back(), "WeekDay");
}

// The number formatting follows WIN.INI's [intl], read at first use and again only after
// FUNWININICHANGE.
TEST_F(Functions, InternationalSettingsFromWinIni) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/fdxintlXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string ini = std::string(tmpl) + "/win.ini";
  const char* old = getenv("FORMIDEX_WININI");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old only
  // tells whether the variable was set.
  std::string keep = old ? old : "";
  auto Write = [&](const char* currency) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // library reads it.
    std::ofstream(ini) << "[intl]\r\nsCurrency=" << currency
                       << "\r\nsDecimal=,\r\nsThousand=.\r\niCurrency=2\r\n";
  };
  Write("EUR");
  setenv("FORMIDEX_WININI", ini.c_str(), 1);
  // Must follow setenv: it makes the library drop settings it may already hold from an earlier
  // test.
  FUNWININICHANGE();
  // Symbol, a space, then the amount: the space comes from iCurrency=2, and the point and comma
  // trade places.
  EXPECT_EQ(Eval("NumberToCurrency(1234.5)"), "'EUR 1.234,50'");
  EXPECT_EQ(Eval("NumberCountryFmt(1234.5)"), "'1234,50'");
  EXPECT_EQ(Eval("NumberToStr(1234.5, 1)"), "'1234.5'");   // always '.'
  Write("DM");
  EXPECT_EQ(Eval("NumberToCurrency(1234.5)"), "'EUR 1.234,50'");   // not read again yet
  FUNWININICHANGE();
  EXPECT_EQ(Eval("NumberToCurrency(1234.5)"), "'DM 1.234,50'");
  // Restores the variable, or removes it if it was not set, before the next notification, so that
  // later tests do not format with DM.
  if (old) setenv("FORMIDEX_WININI", keep.c_str(), 1);
  else unsetenv("FORMIDEX_WININI");
  FUNWININICHANGE();
  // The file goes first because rmdir removes only an empty directory.
  unlink(ini.c_str());
  rmdir(tmpl);
}

// The signatures are the library's own string table entries, and the entry points its exports:
// the module handle is the library's real one.
TEST_F(Functions, SignaturesAndEntriesFromTheLibrary) {
  HMODULE module = FUNMODULEHANDLE();
  // By Windows convention, values below 32 are error codes and not module handles.
  EXPECT_GE(module, 32);
  EXPECT_EQ(GetModuleHandle("XEL20"), module);
  EXPECT_EQ(FUNMODULEHANDLE(), module);
  struct Sig { UINT id; const char* text; };
  const Sig kSigs[] = {
      {20000, "FUNDateAddDay,1,2,1,0"},
      {20013, "FUNStrLeft,2,2,2,0"},
      {20044, "FUNWeekDay,0,1,1"},
  };
  for (const Sig& c : kSigs) {
    SCOPED_TRACE(c.text);
    char text[129];
    // LoadString returns the number of characters, 0 when the id is not found. The assertion stops
    // there, before the uninitialised buffer is compared.
    ASSERT_GT(LoadString(module, c.id, text, sizeof text), 0);
    EXPECT_STREQ(text, c.text);
  }
  // The export looked up by name must be the same entry point as the function linked into this
  // test.
  EXPECT_EQ(GetProcAddress(module, "FUNStrLeft"), KrnProc(&FUNStrLeft));
  EXPECT_EQ(Eval("StrLeft('abc', 2)"), "'ab'");
}

}  // namespace
