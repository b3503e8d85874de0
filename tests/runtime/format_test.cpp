// Country profiles, field conversions by format code, canonical texts, date literals and the
// format pool, with a small table of fake field windows standing in for the window layer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/fennic/date.h"
#include "runtime/country.h"
#include "runtime/format.h"

namespace {

// Fake field windows: format and mask words, picture texts and a profile per handle.
struct FakeField {
  // The words hold a format code, or a negative number for a named or pool format. A mask of -1
  // makes the mask text come from maskPicture.
  int format = 0, mask = 0;
  std::string picture, maskPicture;
  // Null stands for the default country; Profile does the replacing.
  const BYTE* profile = nullptr;
};
// Shared by the test bodies and the callbacks below. Picture and Profile index it with [], so
// asking about an unknown handle, 0 included, adds an empty entry and raises size().
std::map<HWND, FakeField> g_fields;
// The text is copied into a std::string, so a test can check it after the reporting call has
// returned and its buffer is gone.
std::vector<std::pair<int, std::string>> g_messages;

// An unknown handle gives 0 without adding an entry. Any attribute other than FMT_ATTR_FORMAT is
// answered with the mask word.
int Word(HWND h, WORD attr) {
  auto it = g_fields.find(h);
  if (it == g_fields.end()) return 0;
  return attr == FMT_ATTR_FORMAT ? it->second.format : it->second.mask;
}
BOOL Picture(HWND h, WORD attr, char* buf, int size) {
  const FakeField& f = g_fields[h];
  const std::string& p = attr == FMT_ATTR_FORMAT ? f.picture : f.maskPicture;
  // size counts the closing NUL, so a picture of 7 characters needs a size of at least 8. An empty
  // or too long picture gives FALSE and leaves buf as it was.
  if (p.empty() || (int)p.size() >= size) return FALSE;
  strcpy(buf, p.c_str());
  return TRUE;
}
// Knows the single number -2; with its picture 1234.5 comes out as "1,234.500". Other numbers are
// refused, so pool formats such as -7 have to find their text elsewhere.
BOOL Named(int number, char* buf, int size) {
  if (number != -2) return FALSE;
  snprintf(buf, size, "#,##0.000");
  return TRUE;
}
const BYTE* Profile(HWND h) {
  const FakeField& f = g_fields[h];
  return f.profile ? f.profile : FmtDefaultCountry();
}
// Nothing to give back: Profile hands out pointers it did not allocate.
void Release(HWND) {}
void Message(int id, const char* text) { g_messages.push_back({id, text}); }

class Fmt : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the table's address stays good after SetUp returns and the test body runs.
    static const FmtFieldAccess access = {Word, Picture, Named, Profile, Release};
    FmtSetFieldAccess(&access);
    FmtSetMessageProc(Message);
    // Emptying the map also restarts the handles of Field at 10.
    g_fields.clear();
    g_messages.clear();
  }
  // The hooks are process-wide, so they are taken out again; otherwise later tests in the same
  // program would run against these fake windows.
  void TearDown() override {
    FmtSetFieldAccess(nullptr);
    FmtSetMessageProc(nullptr);
  }
  HWND Field(int format, const char* picture = "", int country = 0) {
    // Handles start at 10, which keeps 0 free to mean "no field". They stay distinct within a test
    // because entries are added but not erased, so size() grows with each new field.
    HWND h = (HWND)(g_fields.size() + 10);
    g_fields[h].format = format;
    g_fields[h].picture = picture;
    // Country 0 leaves the profile null, which selects the default country and not the stored
    // United States profile; the two format differently.
    if (country) g_fields[h].profile = FmtLookupCountry(country);
    return h;
  }
  static std::string Num(const BYTE* v) {
    char buf[NUM_TEXT_MAX];
    NumToText(v, buf, sizeof buf);
    // Null gets a word of its own so that a failed comparison shows it apart from a number or an
    // empty text.
    return NumIsNull(v) ? "null" : buf;
  }
};

TEST_F(Fmt, TheSixteenProfilesAsStored) {
  struct Case { int code; const char* name; char dec, thou; int order; const char* shortDate; };
  // The rows must stand in the stored order, since the loop compares them with FmtCountryAt by
  // position. The order word goes with the date picture: 0 for M/d/yy, 1 for day first, 2 for year
  // first.
  const Case kCases[] = {
      {1, "United States", '.', ',', 0, "M/d/yy"},   {31, "Netherlands", ',', '.', 1, "d/M/yy"},
      {32, "Belgium", ',', '.', 1, "d/M/yy"},        {33, "France", ',', '.', 1, "d.MM.yy"},
      {34, "Spain", ',', '.', 1, "d/MM/yy"},         {39, "Italy", ',', '.', 1, "dd/MM/yy"},
      {41, "Switzerland", ',', '.', 1, "d.M.yy"},    {44, "United Kingdom", '.', ',', 1, "dd/MM/yy"},
      {45, "Denmark", ',', '.', 1, "dd-MM-yy"},      {46, "Sweden", ',', '.', 2, "yy-MM-dd"},
      {47, "Norway", ',', '.', 1, "d.MM.yy"},        {49, "West Germany", ',', '.', 1, "dd.MM.yyyy"},
      {55, "Brazil", ',', '.', 1, "dd/MM/yy"},       {61, "Australia", ',', '.', 1, "d/M/yy"},
      {81, "Japan", '.', ',', 2, "yy/M/d"},          {358, "Finland", ',', ' ', 1, "d.M.yyyy"},
  };
  ASSERT_EQ(FmtCountryCount(), 16);
  int i = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BYTE* p = FmtFindCountry(c.code);
    ASSERT_NE(p, nullptr);
    // Compares addresses, not contents: the search by code must return the table's own entry.
    EXPECT_EQ(p, FmtCountryAt(i++));
    EXPECT_STREQ((const char*)p + fcName, c.name);
    EXPECT_EQ((char)p[fcDecimal], c.dec);
    EXPECT_EQ((char)p[fcThousand], c.thou);
    EXPECT_EQ(GetWord(p, fcIDate), c.order);
    EXPECT_STREQ((const char*)p + fcShortDate, c.shortDate);
    EXPECT_EQ(GetWord(p, fcIDateType), 1);
    EXPECT_EQ(GetWord(p, fcWord36), c.code == 1 ? 1 : 0);
  }
  // Pound and yen signs in the Windows Latin code page. They are read as BYTE, so 0xA3 compares as
  // 163; through a signed char it would be negative and fail.
  EXPECT_EQ(FmtLookupCountry(44)[fcCurrency], 0xA3);
  EXPECT_EQ(FmtLookupCountry(81)[fcCurrency], 0xA5);
  EXPECT_STREQ((const char*)FmtLookupCountry(34) + fcLongDate, "dddd d' de 'MMMM' de 'yyyy");
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(Fmt, ResourceImageAndDefaultProfile) {
  DWORD size = 0;
  const BYTE* image = FmtCountryResourceImage(&size);
  // The image is 16 countries, an end record of the same size and 15 zero bytes. This is an ASSERT
  // because the checks below read up to the last of those bytes.
  ASSERT_EQ(size, 17u * fcSize + 15);
  const BYTE* end = image + 16 * fcSize;
  EXPECT_EQ(GetWord(end, fcCode), 0);
  // The first two bytes are left out because they hold the code word, which is 0 here and 1 in the
  // United States entry.
  EXPECT_EQ(0, memcmp(end + 2, image + 2, fcSize - 2));   // the United States profile
  for (int i = 0; i < 15; i++) EXPECT_EQ(end[fcSize + i], 0);
  const BYTE* def = FmtDefaultCountry();
  const BYTE* us = FmtLookupCountry(1);
  EXPECT_EQ(GetWord(def, fcCode), 1);
  EXPECT_EQ(GetWord(def, fcCurrencyFlag), 1);
  EXPECT_EQ(GetWord(def, fcILzero), 1);
  // The default profile carries code 1 and the United States texts, but its date order is 2 where
  // the stored entry has 0. Code must not take one for the other.
  EXPECT_EQ(GetWord(def, fcIDate), 2);
  EXPECT_EQ(GetWord(def, fcITime), 1);
  for (int off : {(int)fcCurrency, (int)fcShortDate, (int)fcLongDate, (int)fcAm, (int)fcName})
    EXPECT_STREQ((const char*)def + off, (const char*)us + off);
  // A truncated image is refused and the table stays.
  EXPECT_FALSE(FmtLoadCountries(image, 16 * fcSize));
  EXPECT_EQ(FmtCountryCount(), 16);
  EXPECT_TRUE(FmtLoadCountries(image, size));
  EXPECT_EQ(FmtDateTimeParts(us), 1);
}

TEST_F(Fmt, UnknownCountryIsReported) {
  EXPECT_EQ(FmtFindCountry(7), nullptr);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].first, FMT_MSG_UNDEFINED_COUNTRY);
  EXPECT_EQ(g_messages[0].second, "Undefined country: 7");
}

TEST_F(Fmt, NumberFieldEdgeCases) {
  NUMBER v;
  ASSERT_TRUE(FmtParseNumberForField(Field(FMT_Format_Percentage), v, "12.5%", 1));
  EXPECT_EQ(Num(v), "0.125");
  ASSERT_TRUE(FmtParseNumberForField(Field(FMT_Format_Decimal), v, "1.5E+10", 1));
  EXPECT_EQ(Num(v), "15000000000");
  ASSERT_TRUE(FmtParseNumberForField(0, v, "2.5e3", 1));          // plain, then scientific
  EXPECT_EQ(Num(v), "2500");
  // Empty input is a success that yields null, not an invalid number.
  ASSERT_TRUE(FmtParseNumberForField(Field(FMT_Format_Decimal), v, "", 1));
  EXPECT_TRUE(NumIsNull(v));
  // A known value goes in first, so that the check after the failed parse can tell "untouched"
  // from "set to null".
  NumFromLong(v, 5);
  EXPECT_FALSE(FmtParseNumberForField(Field(FMT_Format_Currency), v, "abc", 1));
  EXPECT_EQ(Num(v), "5");                                         // unchanged
  // A date format on a number field is reported as a bad format, although "1" itself is a fine
  // number.
  EXPECT_FALSE(FmtParseNumberForField(Field(FMT_Format_Date), v, "1", 1));
  EXPECT_FALSE(FmtParseNumberForField(0, v, "x", 0));             // silent
  // Three parses failed but two messages arrived: a last argument of 0 suppresses the report, 1
  // asks for it.
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].second, "Invalid number value: abc");
  EXPECT_EQ(g_messages[1].first, FMT_MSG_INVALID_FORMAT);
  EXPECT_EQ(g_messages[1].second, "Invalid format value");
  // A long text is cut to 39 characters in the message.
  std::string longText(60, 'z');
  FmtParseNumberForField(0, v, longText.c_str(), 1);
  EXPECT_EQ(g_messages.back().second, "Invalid number value: " + std::string(39, 'z'));
  // 3000000000000000 is written scientific without a format and in a decimal field.
  char buf[64];
  NumFromText(v, "3000000000000000");
  ASSERT_TRUE(FmtNumberToText(v, buf, sizeof buf));
  EXPECT_STREQ(buf, "3.0E+15");
  ASSERT_TRUE(FmtFormatNumberForField(Field(FMT_Format_Decimal), buf, sizeof buf, v));
  EXPECT_STREQ(buf, "3.0E+15");
  // With the case above this brackets the change to scientific form: 2147483647000000 is still
  // written plain, 3000000000000000 no longer is.
  NumFromText(v, "2147483647000000");
  ASSERT_TRUE(FmtNumberToText(v, buf, sizeof buf));
  EXPECT_STREQ(buf, "2147483647000000");
  NumFromText(v, "0.5");
  ASSERT_TRUE(FmtNumberToText(v, buf, sizeof buf));
  EXPECT_STREQ(buf, "0.5");                                       // default profile: leading 0
  NumSetNull(v);
  ASSERT_TRUE(FmtNumberToText(v, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
}

TEST_F(Fmt, NumberRoundTripsForEveryFormatCode) {
  struct Case { int format; const char* picture; int country; const char* value; const char* text; };
  // The values have no more decimals than their form shows, so reading the text back can give
  // exactly the same number. The pound literal is split in two because a hex escape takes in all
  // hex digits that follow, and "\xA33" would be one character. The United States decimal form
  // drops the leading zero (".25"), unlike the default profile, which writes "0.5".
  const Case kCases[] = {
      {FMT_Format_Unformatted, "", 0, "-1234.5678", "-1234.5678"},
      {FMT_Format_Currency, "", 1, "-1234.5", "($1,234.50)"},
      {FMT_Format_Currency, "", 49, "1234.5", "1.234,50DM"},
      {FMT_Format_Currency, "", 33, "-2", "-2,00F"},
      {FMT_Format_Currency, "", 44, "3", "\xA3" "3.00"},
      {FMT_Format_Decimal, "", 1, "0.25", ".25"},
      {FMT_Format_Decimal, "", 49, "-1234.5", "-1234,50"},
      {FMT_Format_Percentage, "", 1, "0.125", "12.50%"},
      {FMT_Format_Percentage, "", 49, "0.5", "50,00%"},
      {FMT_Format_Picture, "#,##0.00;(#,##0.00)", 1, "-1234.5", "(1,234.50)"},
      {FMT_Format_Picture, "0.000", 49, "3.25", "3,250"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    HWND f = Field(c.format, c.picture, c.country);
    NUMBER v, back;
    NumFromText(v, c.value);
    char buf[64];
    ASSERT_TRUE(FmtFormatNumberForField(f, buf, sizeof buf, v));
    EXPECT_STREQ(buf, c.text);
    ASSERT_TRUE(FmtParseNumberForField(f, back, buf, 1));
    // Compares by numeric value, so the two byte forms need not be identical.
    EXPECT_EQ(NumCompare(back, v), 0) << Num(back);
  }
  // String formats and unknown codes have no number form.
  for (int format : {5, 8, 9, 10, 42}) {
    NUMBER v;
    // A valid number, so that the refusal can come from the format code and not from a null value.
    NumFromLong(v, 1);
    char buf[32];
    EXPECT_FALSE(FmtFormatNumberForField(Field(format), buf, sizeof buf, v));
    EXPECT_FALSE(FmtParseNumberForField(Field(format), v, "1", 1));
  }
  // A named user format and a pool format reach their pictures through the format word.
  NUMBER v;
  NumFromText(v, "1234.5");
  char buf[32];
  ASSERT_TRUE(FmtFormatNumberForField(Field(-2), buf, sizeof buf, v));
  EXPECT_STREQ(buf, "1,234.500");
  // The pool must be opened first; FmtPoolAdd returns -1 while it is closed.
  FmtPoolInit(0);
  int n = FmtPoolAdd("0.0");
  ASSERT_TRUE(FmtFormatNumberForField(Field(n), buf, sizeof buf, v));
  EXPECT_STREQ(buf, "1234.5");
  // The pool is global and the fixture does not reset it. Left open, it would break the FormatPool
  // test, which starts by expecting a closed pool.
  FmtPoolFree();
}

TEST_F(Fmt, MaskedNumberField) {
  // The format word is 0 and has no picture, so the mask alone shapes the text. The hyphen is a
  // literal of the mask: it is dropped on reading, giving 123456, and put back on writing.
  HWND f = Field(0);
  g_fields[f].mask = -1;
  g_fields[f].maskPicture = "999-999";
  NUMBER v;
  ASSERT_TRUE(FmtParseNumberForField(f, v, "123-456", 1));
  EXPECT_EQ(Num(v), "123456");
  char buf[32];
  ASSERT_TRUE(FmtFormatNumberForField(f, buf, sizeof buf, v));
  EXPECT_STREQ(buf, "123-456");
  EXPECT_FALSE(FmtParseNumberForField(f, v, "12x", 1));
  EXPECT_EQ(g_messages.back().first, FMT_MSG_INVALID_NUMBER);
  // An array and not a pointer to a literal, because the mask is stripped in place. The result is
  // the new length, 6 of the 7 characters.
  char text[] = "123-456";
  EXPECT_EQ(FmtStripMask(f, text), 6);
  EXPECT_STREQ(text, "123456");
}

TEST_F(Fmt, DateFieldsForEveryFormatCode) {
  NUMBER v;
  // Unformatted: the canonical text, and nothing else.
  ASSERT_TRUE(FmtParseDateForField(0, v, "2026-12-20-10.30.00.000000", 1));
  char buf[64];
  ASSERT_TRUE(FmtDateTimeToText(buf, sizeof buf, v));
  EXPECT_STREQ(buf, "2026-12-20-10.30.00.000000");
  EXPECT_FALSE(FmtParseDateForField(0, v, "20/12/2026", 1));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].second, "Invalid date value: 20/12/2026");
  struct Case { int format; const char* picture; int country; const char* text; };
  // Each text is both input and expected output, so it must be written just as its profile writes
  // it. Two-digit years come back as two digits, so these rows do not prove the century; the round
  // trip over all profiles does.
  const Case kCases[] = {
      {FMT_Format_Date, "", 1, "12/20/26"},
      {FMT_Format_Date, "", 49, "20.12.2026"},
      {FMT_Format_Date, "", 46, "26-12-20"},
      {FMT_Format_DateTime, "", 1, "12/20/26 10:30:15 AM"},
      {FMT_Format_DateTime, "", 44, "20/12/26 22:30:15"},
      {FMT_Format_Time, "", 1, "10:30:15 PM"},
      {FMT_Format_Time, "", 41, "22.30.15"},
      {FMT_Format_Picture, "dddd, MMMM d, yyyy", 1, "Sunday, December 20, 2026"},
      {FMT_Format_Unformatted, "", 0, "2026-12-20-22.30.15.250000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    HWND f = Field(c.format, c.picture, c.country);
    ASSERT_TRUE(FmtParseDateForField(f, v, c.text, 1));
    ASSERT_TRUE(FmtFormatDateForField(f, buf, sizeof buf, v));
    EXPECT_STREQ(buf, c.text);
  }
  // A time alone lies on 1899-01-01.
  ASSERT_TRUE(FmtParseDateForField(Field(FMT_Format_Time), v, "10:30:00", 1));
  DateParts p;
  ASSERT_TRUE(DatSplit(v, &p));
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 1);
  EXPECT_EQ(p.hour, 10);
  // A date-and-time field takes a time alone.
  ASSERT_TRUE(FmtParseDateForField(Field(FMT_Format_DateTime, "", 1), v, "3:04:05 PM", 1));
  ASSERT_TRUE(FmtDateTimeToText(buf, sizeof buf, v));
  EXPECT_STREQ(buf, "1899-01-01-15.04.05.000000");
  // Empty texts: the marks of empty date and time fields, null either way.
  ASSERT_TRUE(FmtParseDateForField(Field(FMT_Format_Date), v, "", 1));
  // The mark sits in the first byte while NumIsNull still holds, so v[0] has to be looked at to
  // tell an empty date from a plain null, which has 0 there.
  EXPECT_EQ(v[0], NUM_EMPTY_DATE);
  EXPECT_TRUE(NumIsNull(v));
  // A lone blank counts as empty too.
  ASSERT_TRUE(FmtParseDateForField(Field(FMT_Format_Time), v, " ", 1));
  EXPECT_EQ(v[0], NUM_EMPTY_TIME);
  ASSERT_TRUE(FmtParseDateForField(Field(FMT_Format_DateTime), v, "", 1));
  EXPECT_EQ(v[0], 0);
  ASSERT_TRUE(FmtFormatDateForField(Field(FMT_Format_Date), buf, sizeof buf, v));
  EXPECT_STREQ(buf, "");
  // String formats have no date form.
  g_messages.clear();
  for (int format : {1, 4, 5, 6, 8, 9}) {
    EXPECT_FALSE(FmtParseDateForField(Field(format), v, "12/20/26", 1));
    EXPECT_FALSE(FmtFormatDateForField(Field(format), buf, sizeof buf, v));
  }
  // Six formats with two calls each. Formatting reports the bad format as well, and has no
  // argument to silence it.
  EXPECT_EQ(g_messages.size(), 12u);
  EXPECT_EQ(g_messages[0].first, FMT_MSG_INVALID_FORMAT);
}

TEST_F(Fmt, DateLiterals) {
  struct Case { const char* text; int len; const char* shown; };
  // len is the number of characters used, leading blanks included: two blanks and a ten-character
  // date give 12. A hyphen with no time after it is not taken, so "2026-12-20-x" gives 10. 0 means
  // the text does not have the shape of a literal, as with "10.30.0" and its single-digit second;
  // -1 means the shape is right but a part is out of range, such as month 13 or hour 25.
  const Case kCases[] = {
      {"2026-12-20-10.30.00.000000", 26, "2026-12-20-10.30.00.000000"},
      {"2026-12-20 and more", 10, "2026-12-20-00.00.00.000000"},
      {"2026-12-20-x", 10, "2026-12-20-00.00.00.000000"},
      {"2026-12-20-10.30.00", 19, "2026-12-20-10.30.00.000000"},
      {"2026/12/20", 0, nullptr},
      {"20,12,2026", 0, nullptr},
      {"2026-13-20", -1, nullptr},
      {"2026-12-20-25.00.00", -1, nullptr},
      {"10.30.00", 8, "1899-01-01-10.30.00.000000"},
      {"10.30.00.5 rest", 10, "1899-01-01-10.30.00.500000"},
      {"10.30.0", 0, nullptr},
      {"25.00.00", -1, nullptr},
      {"1234567890", 0, nullptr},
      {"abc", 0, nullptr},
      {"", 0, nullptr},
      {"  2026-01-02", 12, "2026-01-02-00.00.00.000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    NUMBER v;
    // Starts as 3, so that the null check below proves a failed parse clears the result. This
    // differs from FmtParseNumberForField, which leaves the old value.
    NumFromLong(v, 3);
    EXPECT_EQ(FmtParseDateLiteral(c.text, v), c.len);
    if (c.shown) {
      char buf[64];
      ASSERT_TRUE(FmtDateTimeToText(buf, sizeof buf, v));
      EXPECT_STREQ(buf, c.shown);
    } else {
      EXPECT_TRUE(NumIsNull(v));
    }
  }
  NUMBER v;
  EXPECT_EQ(FmtParseDateLiteral(nullptr, v), 0);
}

TEST_F(Fmt, FormatPool) {
  EXPECT_EQ(FmtPoolAdd("0.00"), -1);               // outside user mode
  FmtPoolInit(4);
  // A refused text uses up no number: the next one added still gets -7.
  EXPECT_EQ(FmtPoolAdd(""), -1);
  EXPECT_EQ(FmtPoolAdd("0.00"), -7);
  EXPECT_EQ(FmtPoolAdd("#,##0"), -8);
  std::string big(700, '0');                       // does not fit 512: the pool grows
  EXPECT_EQ(FmtPoolAdd(big.c_str()), -9);
  // Read again after the pool has grown, to show that the earlier texts keep their numbers and
  // contents.
  EXPECT_STREQ(FmtPoolText(-7), "0.00");
  EXPECT_STREQ(FmtPoolText(-8), "#,##0");
  EXPECT_EQ(FmtPoolText(-9), big);
  // -10 and -6 lie just outside the numbers given out, one at either end.
  EXPECT_EQ(FmtPoolText(-10), nullptr);
  EXPECT_EQ(FmtPoolText(-6), nullptr);
  std::string huge(70000, '0');
  EXPECT_EQ(FmtPoolAdd(huge.c_str()), -1);         // the pool cannot grow that far
  FmtPoolFree();
  EXPECT_EQ(FmtPoolText(-7), nullptr);
  EXPECT_EQ(FmtPoolAdd("0"), -1);
}

TEST_F(Fmt, EveryProfileRoundTripsItsForms) {
  for (int i = 0; i < FmtCountryCount(); i++) {
    const BYTE* p = FmtCountryAt(i);
    SCOPED_TRACE((const char*)p + fcName);
    int code = GetWord(p, fcCode);
    for (int format : {FMT_Format_Currency, FMT_Format_Decimal, FMT_Format_Percentage}) {
      HWND f = Field(format, "", code);
      NUMBER v, back;
      NumFromText(v, "-1234567.25");
      char buf[64];
      ASSERT_TRUE(FmtFormatNumberForField(f, buf, sizeof buf, v));
      ASSERT_TRUE(FmtParseNumberForField(f, back, buf, 1)) << buf;
      NUMBER want;
      // The text carries only this many decimals, so the expected value is rounded the same way. A
      // count of 0 would turn -1234567.25 into -1234567.
      int digits = format == FMT_Format_Currency ? GetWord(p, fcICurrDigits) : GetWord(p, fcIDigits);
      if (format == FMT_Format_Percentage) {
        // Percentages are rounded as shown, after the shift by two places: -1234567.25 becomes
        // -123456725, is rounded there and is shifted back. Rounding the unshifted value would
        // lose two decimals too many.
        NumShift10(want, v, 2);
        NumRound(want, want, digits);
        NumShift10(want, want, -2);
      } else {
        NumRound(want, v, digits);
      }
      EXPECT_EQ(NumCompare(back, want), 0) << buf << " " << Num(back);
    }
    for (int format : {FMT_Format_Date, FMT_Format_DateTime, FMT_Format_Time}) {
      HWND f = Field(format, "", code);
      NUMBER v, back;
      // Hour 21 tests the PM forms, and the single-digit 9 and 8 the zero padding. A profile with
      // a two-digit year shows 31, which must be read back as 2031.
      DateParts dp = {7, 4, 2031, 21, 9, 8, 0, 0};
      // A date field shows no time, so the time parts are zero here; otherwise the value read back
      // could not equal the original. The time case below uses 1899-01-01 for the same reason, the
      // day on which a time alone is placed.
      if (format == FMT_Format_Date) dp = {7, 4, 2031, 0, 0, 0, 0, 0};
      if (format == FMT_Format_Time) dp = {1, 1, 1899, 21, 9, 8, 0, 0};
      ASSERT_TRUE(DatMake(v, &dp));
      char buf[64];
      ASSERT_TRUE(FmtFormatDateForField(f, buf, sizeof buf, v));
      ASSERT_TRUE(FmtParseDateForField(f, back, buf, 1)) << buf;
      EXPECT_EQ(NumCompare(back, v), 0) << buf << " format " << format;
    }
  }
  // No form of any profile may raise a message on the way, even where the values agree.
  EXPECT_TRUE(g_messages.empty());
}

}  // namespace
