// Number pictures between the internal notation and a country's: separators trade places,
// literal texts stay literal both ways (escaped where the other notation would read them as
// separators), and the named number formats of an outline are shown and entered in the
// country's notation while they are stored in the internal one.
#include <string>
#include <vector>

#include "attr_fixture.h"
#include "runtime/country.h"
#include "runtime/picnotation.h"

namespace {

std::vector<BYTE> Profile(char decimal, char thousand) {
  std::vector<BYTE> p(fcSize, 0);
  p[fcDecimal] = (BYTE)decimal;
  p[fcThousand] = (BYTE)thousand;
  return p;
}

std::string ToCountry(const char* picture, const std::vector<BYTE>& profile) {
  char out[64];
  EXPECT_TRUE(FmtPictureToCountry(picture, profile.data(), out, sizeof out));
  return out;
}
std::string FromCountry(const char* picture, const std::vector<BYTE>& profile) {
  char out[64];
  EXPECT_TRUE(FmtPictureFromCountry(picture, profile.data(), out, sizeof out));
  return out;
}

TEST(PictureNotation, BothWays) {
  const std::vector<BYTE> comma = Profile(',', '.'), blank = Profile(',', ' '), apostrophe = Profile('.', '\'');
  struct Case {
    const char* name;
    const std::vector<BYTE>* profile;
    const char* internal;
    const char* country;
  };
  const Case kCases[] = {
    {"separators trade places", &comma, "#,##0.00", "#.##0,00"},
    {"quoted literal kept", &comma, "0.00' m.'", "0,00' m.'"},
    {"escaped literal kept", &comma, "0\\,0", "0\\,0"},
    {"sections and exponent", &comma, "0.0#E+0#;(0.00)", "0,0#E+0#;(0,00)"},
    {"blank separator", &blank, "#,##0.00", "# ##0,00"},
    {"literal blank escaped", &blank, "0.0 \"kg\"", "0,0\\ \"kg\""},
    {"literal point escaped", &blank, "0.00\\.", "0,00\\."},
    {"apostrophe separator", &apostrophe, "#,##0.00", "#'##0.00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToCountry(c.internal, *c.profile), c.country);
    EXPECT_EQ(FromCountry(c.country, *c.profile), c.internal);
  }
}

// Texts that have no exact counterpart still keep their meaning: the literal comes back escaped.
TEST(PictureNotation, LiteralsThatClashWithTheCountry) {
  const std::vector<BYTE> apostrophe = Profile('.', '\''), blank = Profile(',', ' ');
  // A quote that the country reads as its thousands separator goes over character by character.
  EXPECT_EQ(ToCountry("0 'kg'", apostrophe), "0 \\k\\g");
  EXPECT_EQ(FromCountry("0 \\k\\g", apostrophe), "0 \\k\\g");
  // A point typed in a country whose separators are ',' and ' ' is a literal point.
  EXPECT_EQ(FromCountry("0,00.", blank), "0.00\\.");
  EXPECT_EQ(ToCountry("0.00\\.", blank), "0,00\\.");
}

TEST(PictureNotation, EdgesAndCurrentCountry) {
  char out[8];
  EXPECT_FALSE(FmtPictureToCountry("#,##0.0000", Profile(',', '.').data(), out, sizeof out));
  EXPECT_STREQ(out, "");
  ASSERT_TRUE(FmtPictureToCountry("#,##0.0", nullptr, out, sizeof out));   // no profile: as stored
  EXPECT_STREQ(out, "#,##0.0");
  ASSERT_TRUE(FmtPictureFromCountry(nullptr, nullptr, out, sizeof out));
  EXPECT_STREQ(out, "");

  EXPECT_FALSE(FmtSetPictureCountry(0x7FFF));   // names no profile
  ASSERT_TRUE(FmtSetPictureCountry(0));
  ASSERT_TRUE(FmtPictureToCurrent("#,##0.0", out, sizeof out));   // the default profile's '.' and ','
  EXPECT_STREQ(out, "#,##0.0");
}

// The outline's side: what is entered is stored internally, the display shows the country's.
const std::vector<BYTE>& Comma() {
  static const std::vector<BYTE> p = Profile(',', '.');
  return p;
}
BOOL TestToCountry(const char* in, char* out, int size) { return FmtPictureToCountry(in, Comma().data(), out, size); }
BOOL TestFromCountry(const char* in, char* out, int size) {
  return FmtPictureFromCountry(in, Comma().data(), out, size);
}

class PictureFormats : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    const AttrPictureNotation n = {TestToCountry, TestFromCountry};
    AttrSetPictureNotation(&n);
  }
  void TearDown() override {
    AttrSetPictureNotation(nullptr);
    AttrOutline::TearDown();
  }
  std::string Stored(HITEM item) {
    WORD len = 0;
    const BYTE* p = AttrFind(item, ATAG_TEXT, &len);
    return p ? std::string((const char*)p) : std::string();
  }
};

TEST_F(PictureFormats, NamedNumberFormatsUseTheCountryNotation) {
  HITEM formats = OutlFindChild(globals, ITYP_Formats, FALSE);
  ASSERT_NE(formats, 0u);
  HITEM number = Insert(formats, ITYP_NumberFormat);
  ASSERT_TRUE(AttrSetValueText(number, ATTR_OWN, "#.##0,00", 0, FALSE));
  EXPECT_EQ(Stored(number), "#,##0.00");
  EXPECT_EQ(Text(number, ATTR_OWN, TRUE), "#.##0,00");
  EXPECT_EQ(Text(number, ATTR_OWN, FALSE), "#,##0.00");
  ASSERT_TRUE(AttrSetValueTextCustom(number, ATTR_OWN, "0,0", 0, FALSE));
  EXPECT_EQ(Stored(number), "0.0");
  ASSERT_TRUE(AttrSetValueTextRaw(number, ATTR_OWN, "0,0", 0, FALSE));   // raw: stored as given
  EXPECT_EQ(Stored(number), "0,0");

}

}  // namespace
