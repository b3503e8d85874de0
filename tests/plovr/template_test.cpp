// The template reader and writer: a written template reads back to the same model and the same
// text; every kind of damage is refused with its line and reason. The values the callbacks hand
// over are checked the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/plovr/plvint.h"
#include "platform/win/kernel/kernel.h"
#include "tests/plovr/plvtest.h"

namespace {

// Exercises the report engine's template reader and writer, then its value reader. The template
// tests load sales.plv with PlvTestFile and damage or extend it with PlvTestEdit, so they all
// depend on the exact wording and line numbers of that sample. Good texts go through
// PlvReadTemplate into a model and back out through PlvWriteTemplate, while damaged ones must fail
// with the expected message. The value test builds raw records by hand, passes them to
// PlvReadValue and compares what PlvFormatValue makes of the result.
TEST(PlvTemplate, ReadsTheSampleAndWritesItBackUnchanged) {
  std::string text = PlvTestFile("sales.plv");
  PlvTemplate t;
  std::string err;
  ASSERT_TRUE(PlvReadTemplate(text, &t, &err)) << err;
  EXPECT_EQ(t.page[pgiHeight], 3000);
  ASSERT_EQ(t.inputs.size(), 3u);
  EXPECT_EQ(t.inputs[2].name, "Amount");
  EXPECT_EQ(t.inputs[2].type, PLV_NUMBER);
  EXPECT_EQ(PlvBreakCount(t), 1);
  // The array counts levels from 0 and holds input ids: the record BREAK 1 1 puts input 1 into
  // breaks[0].
  EXPECT_EQ(t.breaks[0], 1);
  ASSERT_EQ(t.vars.size(), 2u);
  EXPECT_EQ(t.vars[0].value.text, "Sales");
  // The sample stores Total, a number variable, with an empty quoted text, which must read as null
  // and not as zero.
  EXPECT_TRUE(t.vars[1].value.fNull);
  const PlvBand& d = t.bands[PLV_BAND_DETAIL];
  ASSERT_TRUE(d.fPresent);
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[1].align, PLV_ALIGN_RIGHT);
  EXPECT_EQ(d.fields[1].text, "#,##0.00");
  EXPECT_EQ(t.bands[PLV_BAND_BREAKFOOTER1].fields[0].style, PLV_STYLE_ITALIC);
  EXPECT_FALSE(t.bands[PLV_BAND_BREAKHEADER1 + 1].fPresent);
  // The comparison is byte for byte, so the sample must stay in the writer's own layout; even a
  // harmless change of spacing in sales.plv fails here.
  EXPECT_EQ(PlvWriteTemplate(t), text);
}

// One variable record is replaced by three, giving a number, a date and a text with quotes beside
// the untouched Title. If the sample's Total record is reworded, PlvTestEdit returns an empty text
// and the read below fails.
TEST(PlvTemplate, KeepsQuotesDatesAndCarriageReturns) {
  std::string text = PlvTestEdit(PlvTestFile("sales.plv"), "VARIABLE 2 3 \"Total\" \"\"",
                                 "VARIABLE 2 3 \"Total\" \"-12.5\"\nVARIABLE 3 1 \"Cut\" \"1996-03-20 10:30:00\"\n"
                                 "VARIABLE 4 4 \"Say\" \"a \"\"quoted\"\" word\"");
  std::string crlf;
  // Each line feed becomes a CR LF pair, so the reader has to accept the carriage return as part
  // of the line end.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  PlvTemplate t;
  std::string err;
  ASSERT_TRUE(PlvReadTemplate(crlf, &t, &err)) << err;
  ASSERT_EQ(t.vars.size(), 4u);
  EXPECT_EQ(PlvFormatValue(t.vars[1].value, ""), "-12.5");
  EXPECT_EQ(PlvFormatValue(t.vars[2].value, "yyyy-MM-dd hh:mm"), "1996-03-20 10:30");
  // A doubled quote inside a quoted text stands for one quote character.
  EXPECT_EQ(t.vars[3].value.text, "a \"quoted\" word");
  // Compared with the text before the CR LF change: the writer ends lines with a bare line feed
  // whatever the input used.
  EXPECT_EQ(PlvWriteTemplate(t), text);
}

TEST(PlvTemplate, RefusesDamagedTemplates) {
  const std::string good = PlvTestFile("sales.plv");
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // Ranges in the messages come from the edited values. A field at x 4000 on paper 8500 wide may
  // be at most 4500 wide, so 5000 is refused; a band 250 high limits y to 250, so 300 is refused.
  // REGION clashes with Region because input names are compared without regard to case.
  const Case kCases[] = {
      {"empty", "", "line 1: the file is empty"},
      {"not a template", "hello\n", "line 1: it is not a report template"},
      {"later version", PlvTestEdit(good, "REPORT 1", "REPORT 2"), "line 1: its version is not supported"},
      {"no end", PlvTestEdit(good, "END\n", ""), "END is missing"},
      {"text after end", good + "FIELD\n", "line 27: text after END"},
      {"unknown record", PlvTestEdit(good, "BREAK 1 1", "BRAKE 1 1"), "line 8: unknown record BRAKE"},
      {"page missing", PlvTestEdit(good, "PAGE 8500 3000 1000 500 1000 500\n", ""), "line 2: PAGE must follow"},
      {"page twice", PlvTestEdit(good, "INPUT 1", "PAGE 8500 3000 1000 500 1000 500\nINPUT 1"), "line 3: PAGE must come once"},
      {"margins", PlvTestEdit(good, "1000 500 1000 500", "4100 500 4100 500"), "line 2: the margins leave"},
      {"tiny paper", PlvTestEdit(good, "PAGE 8500", "PAGE 850"), "line 2: the width must be a number from 1000"},
      {"input type", PlvTestEdit(good, "INPUT 1 4", "INPUT 1 2"), "line 3: the type must be 1, 3, 4 or 5"},
      {"input id twice", PlvTestEdit(good, "INPUT 2 4", "INPUT 1 4"), "line 4: input id 1 is used twice"},
      {"input name twice", PlvTestEdit(good, "\"Name\"\n", "\"REGION\"\n"), "line 4: input REGION is defined twice"},
      {"input name", PlvTestEdit(good, "\"Region\"", "\"1Region\""), "line 3: the input name is not a valid name"},
      {"bare name", PlvTestEdit(good, "\"Region\"", "Region"), "line 3: the input name must be a quoted text"},
      {"variable value", PlvTestEdit(good, "\"Total\" \"\"", "\"Total\" \"ten\""), "line 7: the value does not fit"},
      {"object value", PlvTestEdit(good, "VARIABLE 2 3", "VARIABLE 2 5"), ""},
      {"break input", PlvTestEdit(good, "BREAK 1 1", "BREAK 1 9"), "line 8: there is no input 9"},
      {"break order", PlvTestEdit(good, "BREAK 1 1", "BREAK 2 1"), "line 8: break levels must come in order"},
      {"band twice", PlvTestEdit(good, "BAND REPORTFOOTER", "BAND DETAIL"), "line 24: the band is defined twice"},
      {"band level", PlvTestEdit(good, "BAND BREAKHEADER 1", "BAND BREAKHEADER 2"), "line 14: there is no break 2"},
      {"unknown band", PlvTestEdit(good, "BAND DETAIL", "BAND BODY"), "line 16: unknown band BODY"},
      {"band too tall", PlvTestEdit(good, "BAND DETAIL 250", "BAND DETAIL 1800"), "a band does not fit the page"},
      {"field first", PlvTestEdit(good, "BREAK 1 1", "FIELD 1 1 1 LEFT \"A\" 1 - TEXT 0 \"\""), "line 8: a field must follow its band"},
      {"field input", PlvTestEdit(good, "INPUT 2 \"\"", "INPUT 7 \"\""), "line 17: there is no input 7"},
      {"field width", PlvTestEdit(good, "FIELD 4000 0 2000 RIGHT \"Arial\" 10 - INPUT", "FIELD 4000 0 5000 RIGHT \"Arial\" 10 - INPUT"),
       "line 18: the width must be a number from 1 to 4500"},
      {"field below band", PlvTestEdit(good, "FIELD 1000 0 3000 LEFT \"Arial\" 10 - INPUT 2", "FIELD 1000 300 3000 LEFT \"Arial\" 10 - INPUT 2"),
       "line 17: y must be a number from 0 to 250"},
      {"alignment", PlvTestEdit(good, "RIGHT \"Arial\" 10 - INPUT", "MIDDLE \"Arial\" 10 - INPUT"), "line 18: the alignment"},
      {"style", PlvTestEdit(good, "10 I TEXT", "10 BB TEXT"), "line 20: the style"},
      {"points", PlvTestEdit(good, "\"Arial\" 8 -", "\"Arial\" 0 -"), "line 23: the point size"},
      {"source", PlvTestEdit(good, "PAGE 0 \"Page \"", "PAGES 0 \"Page \""), "line 23: unknown field source PAGES"},
      {"reference", PlvTestEdit(good, "PAGE 0 \"Page \"", "PAGE 3 \"Page \""), "line 23: the reference must be 0"},
      {"number picture", PlvTestEdit(good, "\"#,##0.00\"", "\"#,##0.00'x\""), "line 18: the number picture is not valid"},
      {"text picture", PlvTestEdit(good, "INPUT 2 \"\"", "INPUT 2 \"#\""), "line 17: a text or object value takes no picture"},
      {"open quote", PlvTestEdit(good, "\"Sales\"", "\"Sales"), "line 6: a text is not closed"},
      {"quote in word", PlvTestEdit(good, "BREAK 1 1", "BREAK 1 1\"x\""), "line 8: a quote inside a word"},
      {"values run together", PlvTestEdit(good, "\"Title\" \"Sales\"", "\"Title\"\"\"x \"Sales\""), "line 6: a text runs into"},
      {"control character", PlvTestEdit(good, "\"Sales\"", "\"Sa\x01les\""), "line 6: the line holds a control character"},
      {"long line", PlvTestEdit(good, "BREAK 1 1", "BREAK 1 1" + std::string(5000, ' ')), "line 8: the line is too long"},
      {"count", PlvTestEdit(good, "BREAK 1 1", "BREAK 1 1 1"), "line 8: BREAK takes 2 values"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // PlvTestEdit returns an empty text when its search string is missing. Without this check such
    // a case would still be refused, for being empty, and a case without a message would pass
    // without testing anything.
    ASSERT_TRUE(!c.text.empty() || std::string(c.name) == "empty");
    PlvTemplate t;
    std::string err;
    // An empty message means that only the refusal is checked, not its wording.
    if (!*c.error) {
      EXPECT_FALSE(PlvReadTemplate(c.text, &t, &err)) << "an object variable cannot hold a stored value";
      continue;
    }
    EXPECT_FALSE(PlvReadTemplate(c.text, &t, &err));
    // A substring match, since some expected messages give only part of the wording and some, such
    // as the missing END, carry no line number.
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

}  // namespace

namespace {

// Value records as the input callback leaves them: what fits is read, what does not is refused.
TEST(PlvValues, ReadsTheCallbacksValueRecordsAndRefusesWhatDoesNotFit) {
  // Eight bytes hold the six letters and the terminator, which the copy of 7 includes.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
  memcpy(GlobalLock(text), "Lisbon", 7);
  GlobalUnlock(text);
  // Exactly three bytes are asked for and filled, with no terminator, so the reader has to stop at
  // the end of the block.
  HGLOBAL unterminated = GlobalAlloc(GMEM_MOVEABLE, 3);
  memcpy(GlobalLock(unterminated), "abc", 3);
  GlobalUnlock(unterminated);
  NUMBER d;
  // Day 0 is 1 January 1900. The first of January 1996 is day 35063, 80 days more give 21 March,
  // and the half is noon.
  NumFromText(d, "35143.5");   // 1996-03-21 12:00
  struct Case {
    const char* name;
    BYTE type;
    std::vector<BYTE> rec;
    bool ok;
    const char* text;
  };
  auto number = [](const char* s) {
    std::vector<BYTE> r(ivSize);
    NumFromText(r.data() + ivNumber, s);
    return r;
  };
  // Builds a date record from d without its leading count byte, because a date keeps its length in
  // a field of its own.
  auto date = [&](int len) {
    std::vector<BYTE> r(ivSize);
    r[ivLength] = (BYTE)(0x70 | len);   // the high bits are not the length's
    // The copy stops at 12 bytes even when the record claims 13, so the too long case is wrong
    // only in its length and does not read past d.
    memcpy(r.data() + ivDate, d + 1, (size_t)std::min(len, 12));
    return r;
  };
  auto word = [](WORD h) {
    std::vector<BYTE> r(ivSize);
    SetWord(r.data(), ivHandle, h);
    return r;
  };
  std::vector<BYTE> digit = number("12.5");
  // The digits start after two leading bytes, and each must be at most 99, so 100 is the smallest
  // bad value.
  digit[ivNumber + 2] = 100;
  std::vector<BYTE> count = number("1");
  // The first byte counts the bytes that follow, 12 at most; 13 is one too many.
  count[ivNumber] = 13;
  std::vector<BYTE> object(ivSize);
  SetDword(object.data(), ivObject, 0x12345678);
  const Case kCases[] = {
      {"number", PLV_NUMBER, number("-1234.5"), true, "-1234.5"},
      {"null number", PLV_NUMBER, std::vector<BYTE>(ivSize), true, ""},
      {"digit over 99", PLV_NUMBER, digit, false, ""},
      {"count over 12", PLV_NUMBER, count, false, ""},
      {"date", PLV_DATETIME, date(d[0] & 0x0F), true, "3/21/96"},
      {"date too long", PLV_DATETIME, date(13), false, ""},
      {"text", PLV_STRING, word(text), true, "Lisbon"},
      {"no text", PLV_STRING, word(0), true, ""},
      {"text without its end", PLV_STRING, word(unterminated), true, "abc"},
      {"not a handle", PLV_STRING, word(0x7FF0), false, ""},
      {"object", PLV_OBJECT, object, true, "(object)"},
      {"unknown type", 2, number("1"), false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlvValue v;
    // A zero handle and an all-zero number are accepted as empty values, while 0x7FF0, which was
    // never allocated, is refused.
    EXPECT_EQ(PlvReadValue(c.type, c.rec.data(), &v) != 0, c.ok);
    if (c.ok) {
      EXPECT_EQ(PlvFormatValue(v, ""), c.text);
    }
  }
  // Freed only after the loop, since the records hold just the handles and not the text.
  GlobalFree(text);
  GlobalFree(unterminated);
}

}  // namespace
