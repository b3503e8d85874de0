// Settings: the record read from the program's WIN.INI section, the font and interval parsing,
// and the write-back that PrfLoad reads again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/win/kernel/kernel.h"
#include "resources/fdxids.h"
#include "shell/prefs.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id keep tests that run at the same time from sharing a settings file.
    path_ = std::string(testing::TempDir()) + "prefs_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + ".ini";
    remove(path_.c_str());
    // Must come before the first profile call, so that Write and PrfLoad both work on the scratch
    // file.
    setenv("FORMIDEX_WININI", path_.c_str(), 1);
  }
  void TearDown() override {
    PrfFree();
    remove(path_.c_str());
  }
  // Changes the file only; settings already loaded keep their values until the next PrfLoad.
  void Write(const char* key, const char* value) { WriteProfileString("Formidex", key, value); }
  std::string path_;
};

TEST_F(PrefsTest, DefaultsFromTheStringTable) {
  ASSERT_TRUE(PrfLoad(nullptr));
  char buf[300];
  PrfGetString(IDS_KEY_NEWAPP, buf);
  EXPECT_STREQ(buf, "newapp.app");
  PrfGetString(IDS_KEY_APTEXT, buf);
  EXPECT_STREQ(buf, "apt");
  PrfGetString(IDS_KEY_OUTLINEFONT, buf);
  EXPECT_STREQ(buf, "System");
  PrfGetString(IDS_KEY_INCENHANCE, buf);
  EXPECT_STREQ(buf, "Color");
  // The font key holds both a text and a number: the face comes from PrfGetString and the size
  // from PrfGetInt, 0 when none is given.
  EXPECT_EQ(PrfGetInt(IDS_KEY_OUTLINEFONT), 0);
  EXPECT_EQ(PrfGetInt(IDS_KEY_SLOWANIMATE), 1000);
  EXPECT_EQ(PrfGetInt(IDS_KEY_INCCOLOR), 4);
  EXPECT_EQ(PrfGetInt(IDS_KEY_GRID), 1);
  EXPECT_EQ(PrfGetInt(IDS_KEY_STATUSBAR), 0);
  // A text key has no number, and a number key no text.
  EXPECT_EQ(PrfGetInt(IDS_KEY_INCENHANCE), 0);
  // A marker, since an untouched buffer and one set to an empty string must be told apart.
  strcpy(buf, "untouched");
  PrfGetString(IDS_KEY_GRID, buf);
  EXPECT_STREQ(buf, "untouched");
}

TEST_F(PrefsTest, ReadsTheSectionAndCutsLongTexts) {
  Write("OutlineFont", "Courier New,10");
  Write("AppExtension", "application");
  Write("GridShow", "0");
  Write("IncludedColor", "2");
  ASSERT_TRUE(PrfLoad("FORMIDEX"));   // the product's own section, in any case
  char buf[300];
  PrfGetString(IDS_KEY_OUTLINEFONT, buf);
  EXPECT_STREQ(buf, "Courier New");
  EXPECT_EQ(PrfGetInt(IDS_KEY_OUTLINEFONT), 10);
  PrfGetString(IDS_KEY_APPEXT, buf);
  EXPECT_STREQ(buf, "appli");          // 6 bytes with the terminator
  EXPECT_EQ(PrfGetInt(IDS_KEY_GRIDSHOW), 0);
  EXPECT_EQ(PrfGetInt(IDS_KEY_INCCOLOR), 2);
}

TEST_F(PrefsTest, AnotherSectionChangesNothing) {
  ASSERT_TRUE(PrfLoad(nullptr));
  Write("Grid", "0");
  // Grid is already 0 in the file, but a load for a foreign section returns FALSE without reading
  // it, so the value stays 1 until the next full load.
  EXPECT_FALSE(PrfLoad("Devices"));
  EXPECT_EQ(PrfGetInt(IDS_KEY_GRID), 1);
  EXPECT_TRUE(PrfLoad(nullptr));
  EXPECT_EQ(PrfGetInt(IDS_KEY_GRID), 0);
}

TEST_F(PrefsTest, SlowAnimateInterval) {
  struct Case { const char* name; const char* text; int ms; };
  // Seconds as text become milliseconds, with digits after the third decimal dropped, not rounded:
  // 1.2345 gives 1234. A text that is refused gives the default of 1000.
  const Case kCases[] = {
      {"quarter second", "0.25", 250},
      {"whole seconds", "2", 2000},
      {"extra decimals cut", "1.2345", 1234},
      {"not a number", "fast", 1000},
      {"negative", "-0.5", 1000},
      {"two points", "1.2.3", 1000},
      {"beyond the field", "40", 1000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each pass overwrites the same key and loads again. "fast" follows a case that gave 1234 and
    // must still give 1000, so a refused text falls back to the default and not to the value
    // loaded before.
    Write("SlowAnimateInterval", c.text);
    ASSERT_TRUE(PrfLoad(nullptr));
    EXPECT_EQ(PrfGetInt(IDS_KEY_SLOWANIMATE), c.ms);
  }
}

TEST(PrefParseFont, SplitsFaceAndSize) {
  struct Case { const char* name; const char* text; int capacity; const char* face; int points; };
  // The capacity includes the terminator: 8 leaves seven characters, "Liberat". The size is still
  // found behind the cut face, because it is read from the whole text.
  const Case kCases[] = {
      {"face and size", "Courier New,10", 40, "Courier New", 10},
      {"face only", "Courier", 40, "Courier", 0},
      {"text before the digits", "Arial, size 12pt", 40, "Arial", 12},
      {"no digits", "Arial,big", 40, "Arial", 0},
      {"face cut to capacity", "Liberation Sans,9", 8, "Liberat", 9},
      {"empty", "", 40, "", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char face[64];
    // Starts at a value no case expects, so a 0 proves that the parser stored it.
    int points = -1;
    PrfParseFont(c.text, face, c.capacity, &points);
    EXPECT_STREQ(face, c.face);
    EXPECT_EQ(points, c.points);
  }
}

TEST_F(PrefsTest, WrittenSettingsReadBackTheSame) {
  ASSERT_TRUE(PrfLoad(nullptr));
  PrfSetString(IDS_KEY_OUTLINEFONT, "Times New Roman");
  // Face and size share one key, and setting the size must keep the face set just before; both go
  // into one entry of the file.
  PrfSetInt(IDS_KEY_OUTLINEFONT, 12);
  PrfSetInt(IDS_KEY_SLOWANIMATE, 1500);
  PrfSetInt(IDS_KEY_TOOLBAR, 1);
  PrfSetString(IDS_KEY_INCPATH, "lib;c:\\shared");
  PrfSetInt(IDS_KEY_INCENHANCE, 7);                    // a text key: ignored
  for (UINT key : {IDS_KEY_OUTLINEFONT, IDS_KEY_SLOWANIMATE, IDS_KEY_TOOLBAR, IDS_KEY_INCPATH})
    EXPECT_TRUE(PrfWriteSetting(key)) << key;
  // A key that belongs to no setting is refused with FALSE.
  EXPECT_FALSE(PrfWriteSetting(4242));

  // Dropping the record in memory makes the values below come from the file, so they prove the
  // write and not just the setters.
  PrfFree();
  ASSERT_TRUE(PrfLoad(nullptr));
  char buf[300];
  PrfGetString(IDS_KEY_OUTLINEFONT, buf);
  EXPECT_STREQ(buf, "Times New Roman");
  EXPECT_EQ(PrfGetInt(IDS_KEY_OUTLINEFONT), 12);
  EXPECT_EQ(PrfGetInt(IDS_KEY_SLOWANIMATE), 1500);
  EXPECT_EQ(PrfGetInt(IDS_KEY_TOOLBAR), 1);
  PrfGetString(IDS_KEY_INCPATH, buf);
  EXPECT_STREQ(buf, "lib;c:\\shared");
  // The interval is stored in seconds with three decimals, the form the loader parses: 1500 ms is
  // written as 1.500 and reads back as 1500.
  char raw[80];
  GetProfileString("Formidex", "SlowAnimateInterval", "", raw, sizeof raw);
  EXPECT_STREQ(raw, "1.500");
}

}  // namespace
