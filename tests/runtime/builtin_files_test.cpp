// The date, file, string-format and run-control built-ins called from compiled outlines. Expected
// weekdays and period starts were computed with Python's datetime (weekday here is Python's
// weekday() + 2, mod 7). File tests work in a temporary directory of their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builtins/strings.h"
#include "compiler/lexer.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "platform/win/user/user.h"
#include "runtime/exec.h"
#include "tests/runtime/builtin_fixture.h"

namespace {

class BuiltinFileTest : public BuiltinDirTest {
 protected:
  void SetUp() override {
    BuiltinDirTest::SetUp();
    d = Insert(variables, ITYP_DateTimeVar, "d");
    e = Insert(variables, ITYP_DateTimeVar, "e");
    f = Insert(variables, ITYP_FileVar, "f");
  }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  bool Exists(const char* name) const {
    struct stat st {};
    return stat(Path(name).c_str(), &st) == 0;
  }
  WORD FileHandle() { return GetWord(Global(f), 0); }
  HITEM d = 0, e = 0, f = 0;
};

}  // namespace

// The parts of dates, the weekday with the floor modulo before 1900, the period starts, and -1
// or null for a null Date/Time.
TEST_F(BuiltinFileTest, DateParts) {
  const std::vector<Case> cases = {
      {"n = KorDateYear(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "2024", ""},
      {"n = KorDateMonth(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "3", ""},
      {"n = KorDateDay(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "15", ""},
      {"n = KorDateHour(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "10", ""},
      {"n = KorDateMinute(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "30", ""},
      {"n = KorDateSecond(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "45", ""},
      {"n = KorDateQuarter(KorDateConstruct(2024, 8, 15, 0, 0, 0))", "3", ""},
      {"n = KorDateWeekday(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "6", ""},
      {"n = KorDateWeekday(KorDateConstruct(1899, 12, 31, 10, 30, 0))", "1", ""},
      {"n = KorDateWeekday(KorDateConstruct(1800, 2, 28, 23, 59, 59))", "6", ""},
      {"n = KorDateWeekday(KorDateConstruct(2000, 1, 1, 0, 0, 0))", "0", ""},
      {"n = KorDateWeekday(KorDateConstruct(1, 1, 1, 0, 0, 0))", "2", ""},
      {"n = KorDateYear(d)", "-1", ""},
      {"n = KorDateWeekday(d)", "-1", ""},
      {"n = KorDateQuarter(d)", "-1", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({c.set});
    EXPECT_EQ(Number(n), c.n);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

TEST_F(BuiltinFileTest, DateBeginsAndText) {
  struct Begin {
    const char* set;     // sets e
    const char* text;    // e as canonical text; "" for null
  };
  const std::vector<Begin> cases = {
      {"e = KorDateWeekBegin(KorDateConstruct(2024, 3, 15, 10, 30, 45))", "2024-03-11-10.30.45.000000"},
      {"e = KorDateWeekBegin(KorDateConstruct(1899, 12, 31, 10, 30, 0))", "1899-12-25-10.30.00.000000"},
      {"e = KorDateWeekBegin(KorDateConstruct(2000, 1, 1, 0, 0, 0))", "1999-12-27-00.00.00.000000"},
      {"e = KorDateWeekBegin(KorDateConstruct(2024, 8, 12, 13, 5, 7))", "2024-08-12-13.05.07.000000"},
      {"e = KorDateMonthBegin(KorDateConstruct(2024, 2, 29, 23, 59, 59))", "2024-02-01-00.00.00.000000"},
      {"e = KorDateQuarterBegin(KorDateConstruct(2024, 8, 15, 13, 5, 7))", "2024-07-01-00.00.00.000000"},
      {"e = KorDateQuarterBegin(KorDateConstruct(2023, 12, 31, 1, 0, 0))", "2023-10-01-00.00.00.000000"},
      {"e = KorDateYearBegin(KorDateConstruct(1999, 12, 31, 23, 0, 0))", "1999-01-01-00.00.00.000000"},
      {"e = KorDateMonthBegin(d)", ""},
      {"e = KorDateWeekBegin(d)", ""},
      {"e = KorDateConstruct(2023, 2, 29, 0, 0, 0)", ""},
      {"e = KorDateConstruct(2024, 13, 1, 0, 0, 0)", ""},
      {"e = KorDateConstruct(-2024, 1, 1, 0, 0, 0)", ""},
      {"e = KorDateConstruct(2024, 1, 1, 24, 0, 0)", ""},
  };
  RunCases<Begin>(cases, [&](const Begin& c) {
    Run({c.set, "n = KorDateToStr(e, s)"});
    EXPECT_EQ(String(s), *c.text ? c.text : "(null)");
    EXPECT_EQ(Number(n), std::to_string(strlen(c.text)));
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

// The current date and time lie within the seconds around the call.
TEST_F(BuiltinFileTest, CurrentDate) {
  time_t before = time(nullptr);
  Run({"d = KorDateCurrent()"});
  time_t after = time(nullptr);
  DateParts p{};
  ASSERT_TRUE(DatSplit(Global(d), &p));
  struct tm t {};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  t.tm_isdst = -1;
  time_t now = mktime(&t);
  EXPECT_GE(now, before - 1);
  EXPECT_LE(now, after + 1);
}

// Lines ending in CR LF, LF and a lone CR: the first two end the line unstored, the lone CR stays;
// max counts the NUL (max 1 gives the empty text without reading, a negative max fails); the end
// of the file gives FALSE.
TEST_F(BuiltinFileTest, ReadingLines) {
  Write("lines.txt", "one\r\ntwo\nthr\ree\nlonger line\nlast");
  RunIn({"b = KorFileOpen(f, '{dir}/lines.txt', OF_Read)",
         "s = ''",
         "n = KorFileGetStr(f, t, 100)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 100)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 1)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 100)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 7)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 100)", "s = s || t || '|'",
         "n = KorFileGetStr(f, t, 100)", "s = s || t || '|'",
         "m = KorFileGetStr(f, t, -5)",
         "n = KorFileGetStr(f, t, 100)"});
  EXPECT_EQ(String(s), "one|two||thr\ree|longer| line|last|");
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_FALSE(NumIsTrue(Global(m)));
  EXPECT_FALSE(NumIsTrue(Global(n)));
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

// Writing lines, characters and blocks, then reading them back through the same handle: PutStr
// ends each line with CR LF, Write counts the NUL in the string's size, Seek and Tell move and
// report the position, GetChar gives -1 at the end.
TEST_F(BuiltinFileTest, WritingAndSeeking) {
  RunIn({"b = KorFileOpen(f, '{dir}/out.bin', OF_ReadWrite | OF_Create | OF_Binary)",
         "n = KorFilePutStr(f, 'ab')",
         "n = n + KorFileWrite(f, 'xyz', 10) * 10",
         "b = KorFilePutChar(f, 321)",
         "m = KorFileTell(f)",
         "b = KorFileSeek(f, 0, FILE_SeekBegin)",
         "n = n + KorFileRead(f, s, 4) * 100",
         "b = KorFileSeek(f, -1, FILE_SeekEnd)",
         "n = n + KorFileGetChar(f) * 1000",
         "n = n + KorFileGetChar(f) * 100000",
         "b = KorFileClose(f)"});
  EXPECT_EQ(Read("out.bin"), std::string("ab\r\nxyz\0A", 9));
  EXPECT_EQ(Number(m), "9");
  // 1 (PutStr) + 4 * 10 (Write: xyz and the NUL) + 4 * 100 (Read) + 65 * 1000 + -1 * 100000
  EXPECT_EQ(Number(n), std::to_string(1 + 40 + 400 + 65000 - 100000));
  EXPECT_EQ(String(s), "ab\r\n");
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(FileHandle(), 0);
}

// Handles other than the streams application code opened are refused everywhere, as 0 is; a
// closed handle is refused too. Every file left open is closed when the run ends.
TEST_F(BuiltinFileTest, HandlesAreChecked) {
  Write("data.txt", "abc");
  RunIn({"b = KorFileOpen(f, '{dir}/data.txt', OF_Read)", "n = KorFileGetChar(f)",
         "m = KorFileTell(KorNumberToWindowHandle(7))"});
  WORD open = FileHandle();
  EXPECT_GE(open, 1);
  EXPECT_EQ(Number(n), "97");
  EXPECT_EQ(Number(m), "-1");
  // The raw slots with a handle that was never opened, 0, and one past the table.
  auto getChar = KrnProcAs<BYTE*(WORD, BYTE*)>(KorBuiltinTable()[109 - 1]);
  auto putStr = KrnProcAs<BYTE*(WORD, HSTRING, BYTE*)>(KorBuiltinTable()[112 - 1]);
  auto close = KrnProcAs<WORD(BYTE*)>(KorBuiltinTable()[107 - 1]);
  NUMBER r;
  for (WORD h : {(WORD)0, (WORD)(open + 1), (WORD)21, (WORD)0xFFFF}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(NumToLong(getChar(h, r)), -1);
    HSTRING text = Make("x");
    EXPECT_EQ(NumToLong(putStr(h, text, r)), 0);
    BYTE var[2];
    SetWord(var, 0, h);
    EXPECT_FALSE(close(var));
  }
  EXPECT_EQ(NumToLong(getChar(open, r)), 'b');
  RunEndUserMode();
  EXPECT_EQ(NumToLong(getChar(open, r)), -1);   // closed with the run
}

// Open styles: OF_Exist on a missing file is FALSE and leaves the variable, and with OF_Create
// it never empties a file; OF_Reopen is refused by KorFileOpen; append writes at the end;
// OF_Delete removes the named file; a missing file cannot be read.
TEST_F(BuiltinFileTest, OpenStyles) {
  Write("keep.txt", "start");
  Write("gone.txt", "x");
  RunIn({"b = KorFileOpen(f, '{dir}/keep.txt', OF_Append)", "n = KorFilePutStr(f, '+more')",
         "b = KorFileClose(f)",
         "f = KorNumberToWindowHandle(9)",
         "m = KorFileOpen(f, '{dir}/missing.txt', OF_Exist)",
         "n = n * 10 + KorFileOpen(f, '{dir}/missing.txt', OF_Read)",
         "n = n * 10 + KorFileOpen(f, '{dir}/keep.txt', OF_Read | OF_Reopen)",
         "n = n * 10 + KorFileOpen(f, '  {dir}/gone.txt  ', OF_Delete)",
         "n = n * 10 + KorFileOpen(f, '{dir}/keep.txt', OF_Exist | OF_Create)",
         "n = n * 10 + KorFileOpen(f, '{dir}/new.txt', OF_Append | OF_Create)",
         "n = n * 10 + KorFilePutStr(f, 'new')"});
  EXPECT_EQ(Read("keep.txt"), "start+more\r\n");
  EXPECT_FALSE(NumIsTrue(Global(m)));
  EXPECT_EQ(Number(n), "1001111");
  EXPECT_FALSE(Exists("gone.txt"));
  RunEndUserMode();
  EXPECT_EQ(Read("new.txt"), "new\r\n");
}

// Copies: the bytes whole, an existing destination kept without overwrite (3), a missing source
// (1), a destination that cannot be made (2), and a copy onto the source itself refused (2)
// with the source intact.
TEST_F(BuiltinFileTest, Copies) {
  std::string data;
  for (int i = 0; i < 1500; i++) data += (char)(i * 7);
  Write("src.bin", data);
  Write("old.bin", "old");
  RunIn({"n = KorFileCopy('{dir}/src.bin', '{dir}/copy.bin', FALSE)",
         "n = n * 10 + KorFileCopy('{dir}/src.bin', '{dir}/old.bin', FALSE)",
         "n = n * 10 + KorFileCopy('{dir}/none.bin', '{dir}/x.bin', TRUE)",
         "n = n * 10 + KorFileCopy('{dir}/src.bin', '{dir}/no/such/dir.bin', TRUE)",
         "n = n * 10 + KorFileCopy('{dir}/src.bin', '{dir}/src.bin', TRUE)",
         "m = KorFileCopy('{dir}/src.bin', '{dir}/old.bin', TRUE)"});
  EXPECT_EQ(Number(n), "3122");
  EXPECT_EQ(Number(m), "0");
  EXPECT_EQ(Read("copy.bin"), data);
  EXPECT_EQ(Read("old.bin"), data);
  EXPECT_EQ(Read("src.bin"), data);
  EXPECT_FALSE(Exists("x.bin"));
}

// File dates: the modification time read back to the second; the MS-DOS forms keep even seconds;
// a date before 1980 sets the earliest they hold; a null date or a missing file is FALSE.
TEST_F(BuiltinFileTest, FileDates) {
  Write("dated.txt", "x");
  RunIn({"b = KorFileSetDateTime('{dir}/dated.txt', KorDateConstruct(2021, 6, 30, 13, 45, 31))",
         "n = KorFileGetDateTime('{dir}/dated.txt', d)",
         "m = KorFileSetDateTime('{dir}/dated.txt', e) + KorFileGetDateTime('{dir}/missing', e) * 10",
         "n = n * 10 + KorFileSetDateTime('{dir}/dated.txt', KorDateConstruct(1975, 5, 5, 5, 5, 5))",
         "n = n * 10 + KorFileGetDateTime('{dir}/dated.txt', e)"});
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(Number(n), "111");
  EXPECT_EQ(Number(m), "0");
  DateParts p{};
  ASSERT_TRUE(DatSplit(Global(d), &p));
  EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
            (std::vector<int>{2021, 6, 30, 13, 45, 30}));
  ASSERT_TRUE(DatSplit(Global(e), &p));
  EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
            (std::vector<int>{1980, 1, 1, 0, 0, 0}));
}

// Directories: created with their missing parents, the current directory changed and read back,
// removed; a name of 144 characters or more is refused.
TEST_F(BuiltinFileTest, Directories) {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  std::string longName(150, 'x');
  RunIn({"b = KorFileCreateDirectory('{dir}/a/b/c')",
         "n = KorFileSetCurrentDirectory('{dir}/a/b')",
         "n = n * 10 + KorFileGetCurrentDirectory(s)",
         "n = n * 10 + KorFileRemoveDirectory('{dir}/a/b/c')",
         "n = n * 10 + KorFileRemoveDirectory('{dir}/a/b/c')",
         ("m = KorFileCreateDirectory('{dir}/" + longName + "')")});
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(Number(n), "1110");
  EXPECT_FALSE(NumIsTrue(Global(m)));
  EXPECT_TRUE(Exists("a/b"));
  EXPECT_FALSE(Exists("a/b/c"));
  // The DOS form of the folder: upper case with backslashes.
  std::string expect = "\\" + dir.substr(1) + "\\A\\B";
  for (char& c : expect) c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
  EXPECT_EQ(String(s), expect);
}

// Pictures and masks checked by kind, values formatted by a picture (else the default forms),
// and texts tested as decimals of a precision and scale.
TEST_F(BuiltinFileTest, StringFormats) {
  const std::vector<Case> cases = {
      {"b = KorFmtIsValidPicture('dd MMM yyyy', FMT_Pic_DateTime)", "1", ""},
      {"b = KorFmtIsValidPicture('#,##0.00', FMT_Pic_Number)", "1", ""},
      {"b = KorFmtIsValidPicture('#,##0.00', 3)", "0", ""},
      {"b = KorFmtIsValidPicture('', FMT_Pic_Number)", "0", ""},
      {"b = KorFmtIsValidInputMask('(999) 999-9999')", "1", ""},
      {"b = KorFmtIsValidInputMask('')", "0", ""},
      {"s = KorFmtFormatNumber(1234567.891, '#,##0.00')", "", "1,234,567.89"},
      {"s = KorFmtFormatNumber(-2.5, '0.0;(0.0)')", "", "(2.5)"},
      {"s = KorFmtFormatNumber(1234.5, '')", "", "1234.5"},
      {"s = KorFmtFormatNumber(m, '0.00')", "", ""},
      {"s = KorFmtFormatDateTime(KorDateConstruct(2024, 3, 5, 14, 7, 0), 'yyyy/MM/dd hh:mm tt')", "",
       "2024/03/05 02:07 PM"},
      {"s = KorFmtFormatDateTime(KorDateConstruct(2024, 3, 5, 14, 7, 0), 'dddd d MMMM')", "",
       "Tuesday 5 March"},
      {"s = KorFmtFormatDateTime(d, 'yyyy')", "", ""},
      {"b = KorStrIsValidDecimal('123.456', 5, 2)", "0", ""},
      {"b = KorStrIsValidDecimal('123.45', 5, 2)", "1", ""},
      {"b = KorStrIsValidDecimal('1234.5', 5, 2)", "0", ""},   // three integer digits at most
      {"b = KorStrIsValidDecimal('-999.9', 5, 2)", "1", ""},
      {"b = KorStrIsValidDecimal('12345.5', 5, 2)", "0", ""},
      {"b = KorStrIsValidDecimal('abc', 5, 2)", "0", ""},
      {"b = KorStrIsValidCurrency('$1,234.50', 6, 2)", "1", ""},
      {"b = KorStrIsValidCurrency('$1,234.505', 6, 2)", "0", ""},
  };
  RunCases<Case>(cases, [&](const Case& c) {
    Run({"m = NUMBER_Null", "s = 'unset'", c.set});
    if (*c.n) { EXPECT_EQ(NumIsTrue(Global(b)) ? "1" : "0", std::string(c.n)); }
    if (std::string(c.set).rfind("s =", 0) == 0) { EXPECT_EQ(String(s), c.s); }
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
}

// The version, window handles as numbers and back (the low 16 bits), and the 16-bit pass-through.
TEST_F(BuiltinFileTest, VersionAndHandles) {
  Run({"n = KorGetVersion()", "m = KorWindowHandleToNumber(KorNumberToWindowHandle(65536 + 1234))"});
  EXPECT_EQ(Number(n), "400");
  EXPECT_EQ(Number(m), "1234");
  auto pass = KrnProcAs<WORD(WORD)>(KorBuiltinTable()[199 - 1]);
  EXPECT_EQ(pass(0xBEEF), 0xBEEF);
}

// A program is started with its parameters; a command line beyond 254 characters is refused
// without starting anything.
TEST_F(BuiltinFileTest, StartingPrograms) {
  RunIn({"b = KorLoadAppAndWait('sh -c \"exit 7\"', 1, n)",
         "m = KorLoadApp('touch', '{dir}/started')",
         "m = m * 10 + KorLoadApp('touch', '{dir}/" + std::string(260, 'y') + "')"});
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(Number(n), "7");
  EXPECT_EQ(Number(m), "10");
  for (int i = 0; i < 200 && !Exists("started"); i++) usleep(10000);
  EXPECT_TRUE(Exists("started"));
}

// Text compiled and evaluated in a context of the run: expressions by their class, assignments
// (SET, any case) and conditions (IF); syntax errors and run-time errors come back as 0 with the
// error and, for a compile, the offset in the text at which it stopped.
TEST_F(BuiltinFileTest, CompileAndEvaluate) {
  struct EvalCase {
    const char* set;      // the text evaluated
    const char* code;
    const char* number;   // "" when not checked
    const char* string;
    const char* error;    // the error and its position ("" when not checked)
  };
  const std::vector<EvalCase> cases = {
      {"1+2", "1", "3", "", ""},
      {"KorStrLength(\\'xyz\\') * x", "1", "15", "", ""},
      {"\\'ab\\' || KorStrUpperX(\\'cd\\')", "2", "", "abCD", ""},
      {"set x = x + 37", "99", "", "", ""},
      {"SeT x = 1", "99", "", "", ""},
      {"if x > 100", "100", "0", "", ""},
      {"IF x = 5", "100", "1", "", ""},
      {"KorDateConstruct(2024, 1, 2, 3, 4, 5)", "3", "", "", ""},
      {"KorNumberToWindowHandle(77)", "4", "", "", ""},
      {"1 +* 2", "0", "", "", "3157@3"},
      {"set x = (1", "0", "", "", ""},
      {"x + undefinedName", "0", "", "", ""},
      {"1 / (x - 5)", "0", "", "", ""},
  };
  RunCases<EvalCase>(cases, [&](const EvalCase& c) {
    HITEM err = Var(ITYP_NumberVar, "err");
    HITEM pos = Var(ITYP_NumberVar, "pos");
    HITEM x = Var(ITYP_NumberVar, "x");
    HITEM w = Var(ITYP_WindowVar, "w");
    Run({"x = 5", "err = 0", "t = KorContextCurrent()", "n = -1",
         (std::string("m = KorCompileAndEvaluate('") + c.set + "', err, pos, n, s, d, w, TRUE, t)").c_str()});
    EXPECT_EQ(Number(m), c.code);
    if (*c.number) { EXPECT_EQ(Number(n), c.number); }
    if (*c.string) {
      EXPECT_EQ(String(s), c.string);
      EXPECT_EQ(HSGetRef(Handle(s)), 1);   // the variable's reference alone
    }
    if (std::string(c.set) == "set x = x + 37") { EXPECT_EQ(Number(x), "42"); }
    if (std::string(c.code) == "3") { EXPECT_EQ(RunGlobalNumberText(d).substr(0, 11), "45291.12783"); }
    if (std::string(c.code) == "4") { EXPECT_EQ(GetWord(Global(w), 0), 77); }
    if (std::string(c.code) == "0") { EXPECT_NE(Number(err), "0"); }
    if (*c.error) { EXPECT_EQ(Number(err) + "@" + Number(pos), c.error); }
    EXPECT_EQ(HSLength(Handle(t)), 36);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  });
  // A window's name is a Template: its item comes back in the number variable.
  TearDown();
  SetUp();
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  Var(ITYP_WindowVar, "w");
  Run({"t = KorContextCurrent()", "m = KorCompileAndEvaluate('frmMain', n, n, n, s, d, w, TRUE, t)"});
  EXPECT_EQ(Number(m), "5");
  EXPECT_EQ(NumToULong(Global(n)), form);
  // Without inhibit the compile error is shown as usual, and still comes back.
  TearDown();
  SetUp();
  Var(ITYP_WindowVar, "w");
  Run({"t = KorContextCurrent()", "m = KorCompileAndEvaluate('1 +* 2', n, n, n, s, d, w, FALSE, t)"});
  EXPECT_EQ(Number(m), "0");
  EXPECT_NE(LastBox().find("Error"), std::string::npos) << LastBox();
  // A context string that is not a whole one (empty, or any other text) evaluates nothing.
  for (const char* context : {"''", "'short'"}) {
    SCOPED_TRACE(context);
    TearDown();
    SetUp();
    HITEM x = Var(ITYP_NumberVar, "x");
    Var(ITYP_WindowVar, "w");
    Run({"x = 5", (std::string("m = KorCompileAndEvaluate('set x = 6', n, n, n, s, d, w, TRUE, ") + context + ")").c_str()});
    EXPECT_EQ(Number(m), "0");
    EXPECT_EQ(Number(x), "5");
  }
}

// The log appends to its file; a name too long for its buffer is refused without touching any
// file.
TEST_F(BuiltinFileTest, Log) {
  std::string longName = "{dir}/" + std::string(100, 'z');
  RunIn({"b = KorLog('{dir}/app.log', 'one ')", "n = KorLog('{dir}/app.log', 'two')",
         "m = KorLog('" + longName + "', 'x')"});
  EXPECT_EQ(Read("app.log"), "one two");
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_TRUE(NumIsTrue(Global(n)));
  EXPECT_FALSE(NumIsTrue(Global(m)));
  EXPECT_FALSE(Exists(std::string(100, 'z').c_str()));
}

// A global String read by name into a buffer of a given size, never past it; other variables,
// unknown names and sizes below 1 are refused with the buffer untouched.
TEST_F(BuiltinFileTest, GlobalStringByName) {
  Run({"s = 'hello world'", "n = 3"});
  auto read = KrnProcAs<WORD(HSTRING, char*, const BYTE*)>(KorBuiltinTable()[529 - 1]);
  struct Read {
    const char* name;
    LONG size;
    WORD ok;
    const char* text;
  };
  for (const Read& c : {Read{"s", 6, TRUE, "hello"}, Read{"s", 100, TRUE, "hello world"}, Read{"s", 1, TRUE, ""},
                        Read{"s", 0, FALSE, "########"}, Read{"s", -4, FALSE, "########"},
                        Read{"n", 10, FALSE, "########"}, Read{"nothere", 10, FALSE, "########"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    buffer[8] = 0;
    NUMBER size;
    NumFromLong(size, c.size);
    EXPECT_EQ(read(Make(c.name), buffer, size), c.ok);
    EXPECT_STREQ(buffer, c.text);
    if (c.ok && c.size < 16) { EXPECT_EQ(buffer[c.size > 8 ? 15 : c.size], '#'); }
  }
}

// The line of the running statement, resource items by their exact name, an item name of no
// window, and the quit request that ends the statements of the action.
TEST_F(BuiltinFileTest, RunningStatementAndItems) {
  Run({"n = KorCurrentLineNumber()", "m = KorCurrentLineNumber()", "b = KorGetItemName(hWndForm, s)",
       "b = KorQuit()", "t = 'not reached'"});
  EXPECT_GT(NumToLong(Global(n)), 0);
  EXPECT_EQ(NumToLong(Global(m)), NumToLong(Global(n)) + 1);
  EXPECT_EQ(String(s), "");
  EXPECT_EQ(String(t), "(null)");
  EXPECT_TRUE(RunQuitRequested());
  // Resource items added after the compile, which would load their files.
  HITEM resources = OutlFindChild(globals, ITYP_Resources, FALSE);
  ASSERT_TRUE(resources);
  Insert(resources, ITYP_ResIcon, "Other");
  HITEM logo = Insert(resources, ITYP_ResIcon, "Logo");
  auto resId = KrnProcAs<DWORD(HSTRING)>(KorBuiltinTable()[585 - 1]);
  EXPECT_EQ(resId(Make("Logo")), logo);
  EXPECT_EQ(resId(Make("logo")), 0u);
  EXPECT_EQ(resId(Make("")), 0u);
}

// A timer set on a window posts WM_TIMER with its id when it is due; killed, it is gone. No
// window, no timer.
TEST_F(BuiltinFileTest, Timers) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BuiltinTimer";
  RegisterClass(&wc);
  HWND w = CreateWindow("BuiltinTimer", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  std::string hwnd = std::to_string((unsigned)w);
  Run({("b = KorTimerSet(KorNumberToWindowHandle(" + hwnd + "), 7, 10)").c_str(),
       "n = KorTimerSet(hWndNULL, 8, 10)"});
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_FALSE(NumIsTrue(Global(n)));
  MSG msg{};
  bool due = false;
  for (int i = 0; i < 100 && !due; i++) {
    KrnAdvanceClock(20);
    usleep(5000);
    due = PeekMessage(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE);
  }
  ASSERT_TRUE(due);
  EXPECT_EQ(msg.wParam, 7u);
  auto kill = KrnProcAs<WORD(WORD, const BYTE*)>(KorBuiltinTable()[204 - 1]);
  NUMBER id;
  NumFromLong(id, 7);
  EXPECT_TRUE(kill((WORD)w, id));
  KrnAdvanceClock(20);
  usleep(30000);
  EXPECT_FALSE(PeekMessage(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(w);
  UnregisterClass("BuiltinTimer", 0);
}

// The open-file record kept in the info string opens the same file again with OF_Reopen; a
// reopen without a whole record is refused.
TEST_F(BuiltinFileTest, OpenWithRecord) {
  Write("rec.txt", "xy");
  RunIn({"b = KorFileOpenExt(f, '{dir}/rec.txt', OF_Read, s)", "n = KorFileGetChar(f)",
         "b = KorFileClose(f)", "m = KorFileOpenExt(f, 'ignored', OF_Read | OF_Reopen, s)",
         "n = n * 1000 + KorFileGetChar(f)", "b = KorFileClose(f)",
         "t = 'short'", "m = m * 10 + KorFileOpenExt(f, '{dir}/rec.txt', OF_Reopen, t)"});
  EXPECT_EQ(Number(n), std::to_string('x' * 1000 + 'x'));
  EXPECT_EQ(Number(m), "10");
  EXPECT_EQ(HSLength(Handle(s)), 136);
  LONG size = 0;
  const char* record = HSLock(Handle(s), &size);
  ASSERT_TRUE(record);
  EXPECT_EQ(std::string(record + 8), Path("rec.txt"));   // the path of the open-file record
  HSUnlock(Handle(s));
}

// Characters by code: in double-byte mode a lead byte and its trail byte read as one code and
// a code above 255 writes both bytes.
TEST_F(BuiltinFileTest, DoubleByteCharacters) {
  LexSetDoubleByte(TRUE);
  RunIn({"b = KorFileOpen(f, '{dir}/dbcs.txt', OF_ReadWrite | OF_Create)",
         "b = KorFilePutC(f, 33440)", "b = KorFilePutC(f, 65)",
         "b = KorFileSeek(f, 0, FILE_SeekBegin)",
         "b = KorFileGetC(f, n)", "b = KorFileGetC(f, m)", "b = KorFileGetC(f, m) = FALSE"});
  LexSetDoubleByte(FALSE);
  EXPECT_EQ(Number(n), "33440");   // 0x82A0
  EXPECT_EQ(Number(m), "65");
  EXPECT_TRUE(NumIsTrue(Global(b)));
  RunEndUserMode();
  EXPECT_EQ(Read("dbcs.txt"), "\x82\xa0" "A");
}

// Drives are the letters WIN.INI maps: making one current moves to its folder and reads back
// as the letter and a colon; a letter it does not map, or no letter, is refused.
TEST_F(BuiltinFileTest, Drives) {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  const char* old = getenv("FORMIDEX_WININI");
  std::string saved = old ? old : "";
  Write("win.ini", "[Drives]\nQ=" + dir + "\n");
  setenv("FORMIDEX_WININI", Path("win.ini").c_str(), 1);
  Run({"b = KorFileSetDrive('q:')", "s = KorFileGetDrive()", "n = KorFileGetCurrentDirectory(t)",
       "m = KorFileSetDrive('R') * 10 + KorFileSetDrive('1')"});
  EXPECT_EQ(chdir(cwd), 0);
  if (old) setenv("FORMIDEX_WININI", saved.c_str(), 1);
  else unsetenv("FORMIDEX_WININI");
  EXPECT_TRUE(NumIsTrue(Global(b)));
  EXPECT_EQ(String(s), "Q:");
  EXPECT_EQ(String(t), "Q:\\");
  EXPECT_EQ(Number(m), "0");
}

// KorAbort ends the running action at once, without a message and without halting the run; the
// next message runs as usual.
TEST_F(BuiltinFileTest, AbortEndsTheAction) {
  HITEM on = Insert(appActions, ITYP_OnMessage, "KOM_AppStartup");
  Insert(on, ITYP_SetStmt, "n = 1");
  Insert(on, ITYP_FunctionCall, "KorAbort(5)");
  Insert(on, ITYP_SetStmt, "n = 2");
  RunOutlineTest::Run();
  EXPECT_EQ(Number(n), "1");
  EXPECT_FALSE(RunIsHalted());
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

// Twenty streams at once: the twenty-first open is refused, and a closed slot serves again.
TEST_F(BuiltinFileTest, TwentyStreams) {
  Write("many.txt", "m");
  auto open = KrnProcAs<WORD(BYTE*, HSTRING, const BYTE*)>(KorBuiltinTable()[108 - 1]);
  auto close = KrnProcAs<WORD(BYTE*)>(KorBuiltinTable()[107 - 1]);
  NUMBER style;
  NumFromLong(style, 0);
  BYTE vars[21][2] = {};
  for (int i = 0; i < 20; i++) ASSERT_TRUE(open(vars[i], Make(Path("many.txt").c_str()), style)) << i;
  EXPECT_FALSE(open(vars[20], Make(Path("many.txt").c_str()), style));
  EXPECT_EQ(GetWord(vars[20], 0), 0);
  ASSERT_TRUE(close(vars[7]));
  EXPECT_TRUE(open(vars[20], Make(Path("many.txt").c_str()), style));
  EXPECT_EQ(GetWord(vars[20], 0), 8);
  KorCloseApplicationFiles();
}
