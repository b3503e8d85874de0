// The parse and format engine: number pictures, the fixed, general and currency forms, date
// pictures in both directions, the strict literal reader, and input masks.
#include <gtest/gtest.h>

#include <string>

#include "platform/vantor/picture.h"

namespace {

// Formats one value through a number picture. The value text is always written with a point, while
// dec and thou affect only the output. The request points at the local buffer, so the result is
// copied into a string before the buffer goes away.
std::string FormatPicture(const char* value, const char* pic, char dec = '.', char thou = ',') {
  PicRequest r;
  // PicInit resets the whole request to its defaults, so it has to come before any field is set.
  PicInit(&r);
  r.kind = PIC_NUMBER_PICTURE;
  r.picture = pic;
  r.decimalSep = dec;
  r.thousandSep = thou;
  char out[200];
  r.out = out;
  r.outSize = sizeof out;
  EXPECT_TRUE(NumFromText(r.number, value));
  if (!PicFormatNumber(&r)) return "<fail>";
  return out;
}

// Parses text and gives back a comparable string. Null has its own marker because blank input
// parses successfully and yields a null number, which is different from a refusal. The number is
// written back with a point and no grouping whatever separators were read: "1.234,5" read with a
// decimal comma gives "1234.5".
std::string Parse(int kind, const char* text, const char* pic = nullptr, char dec = '.',
                  char thou = ',') {
  PicRequest r;
  PicInit(&r);
  r.kind = kind;
  r.picture = pic;
  r.text = text;
  r.decimalSep = dec;
  r.thousandSep = thou;
  if (!PicParseNumber(&r)) return "<fail>";
  if (NumIsNull(r.number)) return "<null>";
  char buf[NUM_TEXT_MAX];
  NumToText(r.number, buf, sizeof buf);
  return buf;
}

TEST(NumberPicture, Format) {
  struct Case { const char* name; const char* value; const char* pic; const char* want; };
  // Rounding can change more than the last digit. 9.996e20 has the mantissa 9.996, which rounds to
  // 10.00 at two decimals, so it is rescaled to 1.0 and the exponent goes up to 21. -0.001 rounds
  // to zero and drops its minus. A percent sign multiplies by 100, so 0.125 shows as 12.5%. A
  // negative section supplies its own sign marks, so -5 prints as (5.00) without a minus. Places
  // marked ? leave blanks on both sides of the point, and digits beyond the picture's places are
  // kept, never cut.
  const Case kCases[] = {
      {"grouping and forced decimals", "1234567.891", "#,##0.00", "1,234,567.89"},
      {"rounds half away from zero", "-2.345", "0.00", "-2.35"},
      {"forced leading zero", "0.5", "#,##0.00", "0.50"},
      {"no leading zero with #", "0.5", "#.00", ".50"},
      {"optional decimals dropped", "12", "0.0#", "12.0"},
      {"optional decimals kept", "12.345", "0.0#", "12.35"},
      {"blank for missing digits", "1.5", "??0.0?", "  1.5 "},
      {"scientific canonical", "3000000000000000", "0.0#E+0#", "3.0E+15"},
      {"scientific small", "0.000123", "0.0#E+0#", "1.23E-4"},
      {"scientific carry", "9.996e20", "0.0#E+0#", "1.0E+21"},
      {"scientific negative", "-2.5e30", "0.0#E+0#", "-2.5E+30"},
      {"exponent minus form", "25000", "0.0E-00", "2.5E04"},
      {"percent", "0.125", "0.0%", "12.5%"},
      {"literal texts", "42", "\"No. \"000", "No. 042"},
      {"escaped character", "7", "\\#0", "#7"},
      {"negative section", "-5", "0.00;(0.00)", "(5.00)"},
      {"zero section", "0", "0.00;(0.00);\"nil\"", "nil"},
      {"negative rounding to zero has no minus", "-0.001", "0.00", "0.00"},
      {"interleaved literals", "123456789", "000-00-0000", "123-45-6789"},
      {"more digits than places", "123456", "00", "123456"},
      {"large value", "1e25", "#,##0", "10,000,000,000,000,000,000,000,000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatPicture(c.value, c.pic), c.want);
  }
  // The picture itself is always written with a comma for grouping and a point for decimals; only
  // the output takes the request's separators.
  EXPECT_EQ(FormatPicture("1234.5", "#,##0.00", ',', '.'), "1.234,50");
  EXPECT_EQ(FormatPicture("1234.5", "#,##0.00", ',', ' '), "1 234,50");
}

TEST(NumberPicture, Validity) {
  const char* kGood[] = {"0", "#,##0.00", "0.0#E+0#", "0%", "0;(0)", "0;(0);\"-\"", "'x'0"};
  // In turn: no digit place at all in the first two, two decimal points, an exponent without
  // digits, four sections where three are the limit, an unclosed quote, a backslash with nothing
  // to escape, and an exponent with no digits before it.
  const char* kBad[] = {"", "abc", "0.0.0", "0E+", "0;0;0;0", "'open", "0\\", "E+0"};
  for (const char* p : kGood) EXPECT_TRUE(PicIsValidNumberPicture(p)) << p;
  for (const char* p : kBad) EXPECT_FALSE(PicIsValidNumberPicture(p)) << p;
}

TEST(NumberText, ParsePlainCurrencyAndPicture) {
  struct Case { const char* name; int kind; const char* text; const char* pic; const char* want; };
  // The kind decides what is accepted. Exponents are refused as plain numbers but read under a
  // scientific picture, and parentheses mean a negative amount for currency or where the picture's
  // negative section has them. A sign after the digits ends the number, so "12-" is -12 but "1-2"
  // fails. Reading a percent picture divides by 100, the reverse of formatting: "12.5%" gives
  // 0.125.
  const Case kCases[] = {
      {"plain", PIC_NUMBER, " -1,234.50 ", nullptr, "-1234.5"},
      {"trailing minus", PIC_NUMBER, "12-", nullptr, "-12"},
      {"plain rejects exponent", PIC_NUMBER, "1.5E+10", nullptr, "<fail>"},
      {"plain rejects letters", PIC_NUMBER, "12a", nullptr, "<fail>"},
      {"two points", PIC_NUMBER, "1.2.3", nullptr, "<fail>"},
      {"digits after a sign that ended them", PIC_NUMBER, "1-2", nullptr, "<fail>"},
      {"empty is null", PIC_NUMBER, "   ", nullptr, "<null>"},
      {"currency symbol", PIC_CURRENCY, "$1,000.25", nullptr, "1000.25"},
      {"currency parentheses", PIC_CURRENCY, "($5.00)", nullptr, "-5"},
      {"unbalanced parenthesis", PIC_CURRENCY, "($5.00", nullptr, "<fail>"},
      {"scientific picture", PIC_NUMBER_PICTURE, "1.5E+10", "0.0#E+0#", "15000000000"},
      {"scientific lower case", PIC_NUMBER_PICTURE, "2e-3", "0.0#E+0#", "0.002"},
      {"picture literals", PIC_NUMBER_PICTURE, "No. 042", "\"No. \"000", "42"},
      {"picture percent", PIC_NUMBER_PICTURE, "12.5%", "0.0%", "0.125"},
      {"picture negative section", PIC_NUMBER_PICTURE, "(5.00)", "0.00;(0.00)", "-5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.kind, c.text, c.pic), c.want);
  }
  // The same digits are read with a decimal comma, grouped first by points and then by blanks.
  EXPECT_EQ(Parse(PIC_NUMBER, "1.234,5", nullptr, ',', '.'), "1234.5");
  EXPECT_EQ(Parse(PIC_NUMBER, "1 234,5", nullptr, ',', ' '), "1234.5");
}

TEST(NumberText, GeneralFixedAndCurrencyForms) {
  PicRequest r;
  char out[64];
  // The lambda holds the request by reference, so settings such as iLzero and decimals carry over
  // from one run to the next; a run replaces only the number and the output buffer. PicInit must
  // have been called before the first run.
  auto run = [&](const char* v) {
    r.out = out;
    r.outSize = sizeof out;
    NumFromText(r.number, v);
    return PicFormatNumber(&r) ? std::string(out) : std::string("<fail>");
  };
  PicInit(&r);
  r.kind = PIC_NUMBER;
  EXPECT_EQ(run("0.25"), ".25");               // iLzero 0
  r.iLzero = 1;
  r.decimalSep = ',';
  EXPECT_EQ(run("0.25"), "0,25");
  // With one decimal, -0.25 rounds away from zero to -0,3, while -0.04 rounds to zero and loses
  // its minus. Until this setting the value kept its own digits.
  r.decimals = 1;
  EXPECT_EQ(run("-0.25"), "-0,3");
  EXPECT_EQ(run("-0.04"), "0,0");
  r.decimals = 0;
  EXPECT_EQ(run("2.5"), "3");
  struct Case { int place, neg; const char* value; const char* want; };
  // place puts the symbol before (0) or after (1) the amount, and 2 and 3 do the same with a blank
  // between. neg picks the form for negative amounts, and the two combine: place 3 with neg 5
  // gives "-3.00 $", the blank coming from place and the leading minus from neg.
  const Case kCases[] = {
      {0, 0, "1234.5", "$1,234.50"},   {1, 0, "1234.5", "1,234.50$"},
      {2, 0, "3", "$ 3.00"},           {3, 0, "3", "3.00 $"},
      {0, 0, "-3", "($3.00)"},         {0, 1, "-3", "-$3.00"},
      {0, 2, "-3", "$-3.00"},          {0, 3, "-3", "$3.00-"},
      {1, 4, "-3", "(3.00$)"},         {1, 5, "-3", "-3.00$"},
      {3, 5, "-3", "-3.00 $"},         {1, 6, "-3", "3.00-$"},
      {1, 7, "-3", "3.00$-"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.want);
    // Resetting for each case clears the decimal comma, the zero decimals and the leading zero
    // setting left by the runs above, as well as the previous case's places.
    PicInit(&r);
    r.kind = PIC_CURRENCY;
    r.iCurrency = c.place;
    r.iNegCurr = c.neg;
    EXPECT_EQ(run(c.value), c.want);
  }
  PicInit(&r);
  r.kind = PIC_NUMBER;
  NumSetNull(r.number);
  r.out = out;
  r.outSize = sizeof out;
  // Formatting a null number succeeds and writes an empty string.
  EXPECT_TRUE(PicFormatNumber(&r));
  EXPECT_STREQ(out, "");
  // "12345" needs six bytes with its terminator, so three are too few and the call must fail.
  r.outSize = 3;
  NumFromText(r.number, "12345");
  EXPECT_FALSE(PicFormatNumber(&r));           // does not fit
}

// Formats date parts through a picture; the local buffer is copied into the returned string.
std::string FormatDate(const char* pic, DateParts p, int kind = PIC_DATETIME) {
  PicRequest r;
  PicInit(&r);
  r.kind = kind;
  r.picture = pic;
  r.parts = p;
  char out[100];
  r.out = out;
  r.outSize = sizeof out;
  return PicFormatDate(&r) ? out : "<fail>";
}

// Parses text and lists all components, followed by D if a date was read and T if a time was read.
// The marks are needed because left-out parts are filled in: a date alone shows midnight, just as
// a date with an explicit 00:00 would, and only the missing T tells them apart.
std::string ParseDate(const char* pic, const char* text, int kind = PIC_DATETIME,
                      BOOL strict = FALSE) {
  PicRequest r;
  PicInit(&r);
  r.kind = kind;
  r.picture = pic;
  r.text = text;
  r.strict = strict;
  if (!PicParseDate(&r)) return "<fail>";
  char out[64];
  const DateParts& p = r.parts;
  snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%06ld%s%s", p.year, p.month, p.day,
           p.hour, p.minute, p.second, DatMicrosecond(&p), r.hasDate ? " D" : "",
           r.hasTime ? " T" : "");
  return out;
}

TEST(DatePicture, Format) {
  DateParts p = {12, 20, 2026, 22, 5, 9, 0, 0};
  DatSetMicrosecond(&p, 123456);
  struct Case { const char* pic; const char* want; };
  // Case and run length choose the component: MM is the month and mm the minute, while after the
  // seconds mmm gives thousandths and mmmmmm microseconds. Thousandths are cut from 123456 to 123.
  // An AM/PM mark anywhere in the picture switches h to the 12-hour clock, so 22 prints as 10.
  // Quoted and escaped letters are copied as text.
  const Case kCases[] = {
      {"yyyy-MM-dd-hhhh.mm.ss.mmmmmm", "2026-12-20-22.05.09.123456"},
      {"M/d/yy", "12/20/26"},
      {"dddd, MMMM dd, yyyy", "Sunday, December 20, 2026"},
      {"ddd d MMM", "Sun 20 Dec"},
      {"dddd d' de 'MMMM' de 'yyyy", "Sunday 20 de December de 2026"},
      {"h:mm tt", "10:05 PM"},
      {"hh:mm:ss AM/PM", "10:05:09 PM"},
      {"H:mm", "22:05"},
      {"hh.mm", "22.05"},                       // no AM/PM mark: 24-hour
      {"ss.mmm", "09.123"},
      {"\\d\\d dd", "dd 20"},
  };
  for (const Case& c : kCases) EXPECT_EQ(FormatDate(c.pic, p), c.want) << c.pic;
  DateParts midnight = {1, 5, 1999, 0, 0, 0, 0, 0};
  // Hour 0 prints as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDate("h tt", midnight), "12 AM");
  DateParts bad = {2, 30, 2026, 0, 0, 0, 0, 0};
  // The parts are checked as a whole: February 30 fails even though the picture prints only the
  // year.
  EXPECT_EQ(FormatDate("yyyy", bad), "<fail>");
}

TEST(DatePicture, Parse) {
  struct Case { const char* name; const char* pic; const char* text; const char* want; };
  // A time without a date is placed on 1899-01-01, and a date without a time gets midnight.
  // Two-digit years fall into a window across the century: 26 becomes 2026 and 96 becomes 1996. A
  // short fraction is filled on the right, so .5 is 500000 microseconds. Month names and AM/PM
  // marks are read in either case. Without a mark, 22:30 is taken as a 24-hour time, but an hour
  // of 13 together with PM fails.
  const Case kCases[] = {
      {"canonical", "yyyy-MM-dd-hhhh.mm.ss.mmmmmm", "2026-12-20-10.30.00.000000",
       "2026-12-20 10:30:00.000000 D T"},
      {"canonical date only", "yyyy-MM-dd-hhhh.mm.ss.mmmmmm", "2026-12-20",
       "2026-12-20 00:00:00.000000 D"},
      {"canonical short fraction", "yyyy-MM-dd-hhhh.mm.ss.mmmmmm", "2026-12-20-10.30.00.5",
       "2026-12-20 10:30:00.500000 D T"},
      {"canonical refuses another order", "yyyy-MM-dd-hhhh.mm.ss.mmmmmm", "20/12/2026", "<fail>"},
      {"short date, two-digit year", "M/d/yy", "12/20/26", "2026-12-20 00:00:00.000000 D"},
      {"two-digit year of the last century", "M/d/yy", "1/2/96", "1996-01-02 00:00:00.000000 D"},
      {"four digits for yy", "d/M/yy", "20/12/2026", "2026-12-20 00:00:00.000000 D"},
      {"month names", "d MMMM yyyy", "5 march 2027", "2027-03-05 00:00:00.000000 D"},
      {"abbreviated month", "dd-MMM-yy", "05-Mar-27", "2027-03-05 00:00:00.000000 D"},
      {"weekday is read and ignored", "dddd, MMMM dd, yyyy", "Monday, December 21, 2026",
       "2026-12-21 00:00:00.000000 D"},
      {"PM", "h:mm:ss tt", "10:30:15 PM", "1899-01-01 22:30:15.000000 T"},
      {"12 AM is midnight", "h:mm:ss tt", "12:00:00 am", "1899-01-01 00:00:00.000000 T"},
      {"seconds left out before the mark", "h:mm:ss tt", "10:30 PM", "1899-01-01 22:30:00.000000 T"},
      {"mark left out", "h:mm:ss tt", "22:30", "1899-01-01 22:30:00.000000 T"},
      {"hour 13 with PM", "h:mm tt", "13:00 PM", "<fail>"},
      {"day out of range", "M/d/yy", "2/30/26", "<fail>"},
      {"month out of range", "M/d/yy", "13/1/26", "<fail>"},
      {"minute out of range", "H:mm", "10:60", "<fail>"},
      {"missing day", "M/d/yy", "12/", "<fail>"},
      {"trailing text", "M/d/yy", "12/20/26x", "<fail>"},
      {"blanks around", "M/d/yy", "  12/20/26  ", "2026-12-20 00:00:00.000000 D"},
      {"date and time", "M/d/yy h:mm:ss tt", "12/20/26   3:04:05 pm",
       "2026-12-20 15:04:05.000000 D T"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseDate(c.pic, c.text), c.want);
  }
  // In strict mode dd and MM need exactly two digits, so "1.2.2026" is refused and "01.02.2026" is
  // accepted.
  EXPECT_EQ(ParseDate("dd.MM.yyyy", "1.2.2026", PIC_DATE, TRUE), "<fail>");   // strict counts
  EXPECT_EQ(ParseDate("dd.MM.yyyy", "01.02.2026", PIC_DATE, TRUE),
            "2026-02-01 00:00:00.000000 D");
  // Empty text is a failure here, unlike number parsing, where blank text gives null.
  EXPECT_EQ(ParseDate("h:mm", "", PIC_TIME), "<fail>");
}

TEST(DatePicture, RoundTripsThroughTheProfilesDefaultForms) {
  PicRequest r;
  PicInit(&r);
  char time[40];
  PicTimePicture(&r, time, sizeof time);
  // The separators are escaped so that they can only be read as literal text.
  EXPECT_STREQ(time, "h\\:mm\\:ss tt");
  // iTime 1 selects the 24-hour clock, which turns h into H and drops the tt mark; iTLZero 1
  // doubles the H so that hours below 10 get a leading zero.
  r.iTime = 1;
  r.iTLZero = 1;
  strcpy(r.timeSep, ".");
  PicTimePicture(&r, time, sizeof time);
  EXPECT_STREQ(time, "HH\\.mm\\.ss");
  strcpy(r.shortDate, "dd.MM.yyyy");
  DateParts p = {7, 4, 1999, 8, 9, 10, 0, 0};
  char out[64];
  // No picture is set on this request, so the engine joins shortDate, a blank and the time picture
  // built from the same fields.
  r.kind = PIC_DATETIME;
  r.parts = p;
  r.out = out;
  r.outSize = sizeof out;
  ASSERT_TRUE(PicFormatDate(&r));
  EXPECT_STREQ(out, "04.07.1999 08.09.10");
  r.text = out;
  // Clearing the parts makes sure the values checked below come from the parse and not from the
  // formatting step before it.
  r.parts = {};
  ASSERT_TRUE(PicParseDate(&r));
  // Day 4 and month 7 differ, so a swapped order of day and month would show here.
  EXPECT_EQ(r.parts.day, 4);
  EXPECT_EQ(r.parts.month, 7);
  EXPECT_EQ(r.parts.second, 10);
  // The result is a bit set: 1 for date parts, 2 for time parts, 3 for both and 0 for a picture of
  // literal text only.
  EXPECT_EQ(PicDateTimeParts("dd.MM.yyyy"), 1);
  EXPECT_EQ(PicDateTimeParts("hh:mm"), 2);
  EXPECT_EQ(PicDateTimeParts("yyyy-MM-dd-hhhh.mm.ss.mmmmmm"), 3);
  EXPECT_EQ(PicDateTimeParts("'text'"), 0);
  EXPECT_TRUE(PicIsValidDatePicture("d' de 'MMMM"));
  EXPECT_FALSE(PicIsValidDatePicture("'open"));
  // A picture needs at least one date or time part; separators alone are not valid.
  EXPECT_FALSE(PicIsValidDatePicture("--"));
}

TEST(DatePicture, StrictLiteralReader) {
  struct Case { const char* pic; const char* text; int code; int consumed; };
  // RANGE means the text has the picture's shape but names an impossible date or time, such as
  // month 13; NOT_DATE means the shape itself does not match, as with a two-digit year or colons
  // in place of points. The fraction may be left out, and consumed then counts just the 8
  // characters read. Both failures leave consumed at 0.
  const Case kCases[] = {
      {"yyyy-MM-dd", "2026-12-20", PIC_LITERAL_OK, 10},
      {"yyyy-MM-dd", "2026-13-20", PIC_LITERAL_RANGE, 0},
      {"yyyy-MM-dd", "2026-02-30", PIC_LITERAL_RANGE, 0},
      {"yyyy-MM-dd", "1234567890", PIC_LITERAL_NOT_DATE, 0},
      {"yyyy-MM-dd", "26-12-2012", PIC_LITERAL_NOT_DATE, 0},
      {"hhhh.mm.ss.mmmmmm", "10.30.00.000000", PIC_LITERAL_OK, 15},
      {"hhhh.mm.ss.mmmmmm", "10.30.00", PIC_LITERAL_OK, 8},
      {"hhhh.mm.ss.mmmmmm", "25.00.00", PIC_LITERAL_RANGE, 0},
      {"hhhh.mm.ss.mmmmmm", "10:30:00", PIC_LITERAL_NOT_DATE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    PicRequest r;
    PicInit(&r);
    r.picture = c.pic;
    r.text = c.text;
    EXPECT_EQ(PicParseDateLiteral(&r), c.code);
    EXPECT_EQ(r.consumed, c.consumed);
  }
}

TEST(InputMask, StripApplyAndCheck) {
  char out[64];
  struct Case { const char* mask; const char* text; const char* stripped; };
  // The text may come with or without the mask's literals, and underscores count as places not yet
  // filled. An escaped letter is a literal: in \A-99 the A is dropped and only the two digits
  // remain.
  const Case kStrip[] = {
      {"(999) 999-9999", "(555) 123-4567", "5551234567"},
      {"(999) 999-9999", "5551234567", "5551234567"},
      {"(999) 999-9999", "(555) 12_-____", "55512"},
      {"LL-9999", "AB-1234", "AB1234"},
      {"\\A-99", "A-12", "12"},
  };
  for (const Case& c : kStrip) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(MaskStrip(c.mask, c.text, out, sizeof out));
    EXPECT_STREQ(out, c.stripped);
  }
  // Three refusals: a letter in a digit place, more characters than the mask has places, and a
  // digit in a letter place.
  EXPECT_FALSE(MaskStrip("999", "12a", out, sizeof out));
  EXPECT_FALSE(MaskStrip("999", "12345", out, sizeof out));
  EXPECT_FALSE(MaskStrip("LL", "1A", out, sizeof out));
  ASSERT_TRUE(MaskApply("(999) 999-9999", "5551234567", out, sizeof out));
  EXPECT_STREQ(out, "(555) 123-4567");
  ASSERT_TRUE(MaskApply("(999) 999-9999", "55512", out, sizeof out));
  // Output stops at the last typed character: five digits end inside the second group, and the
  // dash after it is not added.
  EXPECT_STREQ(out, "(555) 12");
  ASSERT_TRUE(MaskApply("#999.99", "12.5", out, sizeof out));
  // A point in the text is matched to the mask's own point, so the unused places before it leave
  // no blanks.
  EXPECT_STREQ(out, "12.5");
  EXPECT_FALSE(MaskApply("999", "1234", out, sizeof out));
  EXPECT_FALSE(MaskApply("999", "12345", out, 3));
  EXPECT_TRUE(MaskIsValid("(999) 999-9999"));
  // A mask needs at least one place to type in, so literals alone are refused, as are an empty
  // mask and a trailing backslash.
  EXPECT_FALSE(MaskIsValid("---"));
  EXPECT_FALSE(MaskIsValid(""));
  EXPECT_FALSE(MaskIsValid("99\\"));
  // The four literals are both parentheses, the blank and the dash.
  EXPECT_EQ(MaskLiteralCount("(999) 999-9999"), 4);
  // The width is one more than the picture's eight characters, while the date picture below is
  // exactly as wide as its text. An invalid picture has width 0.
  EXPECT_EQ(PicPictureWidth("#,##0.00", PIC_NUMBER_PICTURE), 9);
  EXPECT_EQ(PicPictureWidth("dd/MM/yyyy", PIC_DATE), 10);
  EXPECT_EQ(PicPictureWidth("'x", PIC_DATE), 0);
}

TEST(InputMask, TypingIntoAMaskedField) {
  const char* mask = "(999) 999-9999";
  struct Step { char ch; int result; const char* text; int caret; };
  // The steps form one session, each starting from the text and caret left by the one before. The
  // first 5 brings the opening parenthesis with it, and the third completes the group and adds ")
  // ", moving the caret to 6. The second backspace steps back over both of those literals and
  // removes the 5 before them, leaving "(55".
  const Step kSteps[] = {
      {'5', MASK_KEY_DONE, "(5", 2},        {'a', MASK_KEY_REFUSED, "(5", 2},
      {'5', MASK_KEY_DONE, "(55", 3},       {'5', MASK_KEY_DONE, "(555) ", 6},
      {'1', MASK_KEY_DONE, "(555) 1", 7},   {'\b', MASK_KEY_DONE, "(555) ", 6},
      {'\b', MASK_KEY_DONE, "(55", 3},      {'\r', MASK_KEY_PASS, "(55", 3},
  };
  std::string text = "";
  int caret = 0;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(std::string(1, s.ch) + " -> " + s.text);
    char out[64];
    int r = MaskEditChar(mask, text.c_str(), &caret, s.ch, out, sizeof out);
    EXPECT_EQ(r, s.result);
    // Output is taken over only when the key was handled; a refused or passed key must leave both
    // text and caret as they were.
    if (r == MASK_KEY_DONE) text = out;
    EXPECT_EQ(text, s.text);
    EXPECT_EQ(caret, s.caret);
  }
  // Overwriting in the middle keeps the rest; typing past the mask is refused.
  char out[64];
  caret = 1;
  ASSERT_EQ(MaskEditChar(mask, "(555) 123-4567", &caret, '7', out, sizeof out), MASK_KEY_DONE);
  EXPECT_STREQ(out, "(755) 123-4567");
  // 14 is the length of the mask, so no place is left at the caret.
  caret = 14;
  EXPECT_EQ(MaskEditChar(mask, "(555) 123-4567", &caret, '1', out, sizeof out), MASK_KEY_REFUSED);
  caret = 2;                                 // a backspace in the middle leaves a blank
  ASSERT_EQ(MaskEditChar("99-99", "12-34", &caret, '\b', out, sizeof out), MASK_KEY_DONE);
  // The digits behind the caret do not move up, since a shift would carry them across the dash
  // into the wrong group.
  EXPECT_STREQ(out, "1 -34");
  EXPECT_EQ(caret, 1);
}

}  // namespace
