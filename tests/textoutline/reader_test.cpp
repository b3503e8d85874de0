// The text reader: forms and levels, the version check, errors answered by script, long values,
// data blocks (growth, bad offsets, CRC) and clipboard text.
#include <cstring>

#include "appfile/appfile.h"
#include "appfile/crc32.h"
#include "tests/textoutline/textoutline_fixture.h"

namespace {

const char kHead[] = "Application Description: t\r\n\tOutline Version - 4.0.13\r\n\tDesign-time Settings\r\n";

std::string Value(HITEM item) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return std::string(t, len);
}

HITEM App() { return OutlGetFirstChildRaw(OutlDocRoot()); }

// The children of an item as "type:value" entries.
std::vector<std::string> Children(HITEM item) {
  std::vector<std::string> v;
  for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c))
    v.push_back(std::to_string(OutlItemType(c)) + ":" + Value(c));
  return v;
}

TEST(TextVersion, Numbers) {
  struct Case {
    const char* name;
    const char* text;
    WORD number;
  };
  const Case kCases[] = {
      {"oldest accepted", "30A", 1090},      {"current", "4.0.13", 1441},
      {"three parts", "3.1.0", 1116},        {"below the oldest", "2.9", 29},
      {"lower-case letter", "3.0a", 1090},   {"text before digits", "Version 4.0.13", 1441},
      {"no digits", "none", 0},              {"stops at other characters", "4-1", 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppTextVersionNumber(c.text), c.number);
  }
}

TEST_F(TextOutline, VersionCheck) {
  struct Case {
    const char* name;
    const char* version;   // the application's first child line
    WORD flags;
    bool read;
    bool older;
    std::vector<WORD> boxes;
  };
  const Case kCases[] = {
      {"current", "Outline Version - 4.0.13", 0, true, false, {}},
      {"older refused", "Outline Version - 3.1.0", 0, false, true, {APPTEXT_ERR_VERSION}},
      {"older, quiet", "Outline Version - 3.1.0", APPTEXT_QUIET_VERSION, false, true, {}},
      {"older, converted", "Outline Version - 3.1.0", APPTEXT_CONVERT, true, true, {}},
      {"too old", "Outline Version - 2.9", APPTEXT_CONVERT, false, false, {APPTEXT_ERR_VERSION}},
      {"no version line", "Design-time Settings", 0, false, false, {APPTEXT_ERR_VERSION}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Boxes() = BoxLog{};
    WORD flags = c.flags;
    std::string text = std::string("Application Description: v\r\n\t") + c.version + "\r\n\tLibraries\r\n";
    HOUTLINE h = Read(text, TRUE, &flags);
    EXPECT_EQ(h != 0, c.read);
    EXPECT_EQ((flags & APPTEXT_OLDER_FOUND) != 0, c.older);
    EXPECT_EQ(Boxes().ids, c.boxes);
    if (h && (c.flags & APPTEXT_CONVERT)) {
      // The old version line became the current version item; the missing fixed children of
      // the application were completed.
      HITEM app = App();
      EXPECT_EQ(OutlItemType(OutlGetFirstChildRaw(app)), ITYP_Version);
      EXPECT_NE(OutlFindChild(app, ITYP_Globals, FALSE), 0u);
    }
  }
}

TEST_F(TextOutline, FirstLine) {
  // An Indented file must begin with the application line, or with a version line before it.
  EXPECT_EQ(Read("Libraries\r\n"), 0);
  EXPECT_EQ(Boxes().ids, std::vector<WORD>{APPTEXT_ERR_NOT_APP});
  Boxes() = BoxLog{};
  HOUTLINE h = Read(std::string("Outline Version - 4.0.13\r\n") + kHead);
  ASSERT_NE(h, 0);
  EXPECT_TRUE(Boxes().ids.empty());
  EXPECT_EQ(OutlItemType(App()), ITYP_Application);
  EXPECT_EQ(OutlGetNextSiblingRaw(App()), 0u);
  // A leading version line is checked like any other.
  EXPECT_EQ(Read(std::string("Outline Version - 2.9\r\n") + kHead), 0);
  EXPECT_EQ(Read("Outline Version - 4.0.13\r\nLibraries\r\n"), 0);
  // The form read becomes the program's text form.
  ASSERT_NE(Read(".head 0 +  Application Description: t\r\n.head 1 -  Outline Version - 4.0.13\r\n"), 0);
  EXPECT_FALSE(AppTextIsIndented());
  ASSERT_NE(Read(kHead), 0);
  EXPECT_TRUE(AppTextIsIndented());
}

// Each error shows "Line n: text" with the offending line; OK reads on, Cancel abandons.
TEST_F(TextOutline, ErrorsAnsweredOkAndCancel) {
  struct Case {
    const char* name;
    const char* lines;       // after the head
    WORD error;
    DWORD line;
  };
  const Case kCases[] = {
      {"too deep", "\t\t\tLibraries\r\n", APPTEXT_ERR_INDENT, 4},
      {"type not allowed", "\tGlobal Declarations\r\n\t\tPushbutton: pb\r\n\t\t\tTitle: x\r\n", APPTEXT_ERR_NOT_ALLOWED, 5},
      {"value not allowed", "\tGlobal Declarations\r\n\t\tWindow Defaults\r\n\t\t\tTool Bar\r\n\t\t\t\tDisplay Style? Sideways\r\n",
       APPTEXT_ERR_BAD_VALUE, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = std::string(kHead) + c.lines + "\tLibraries\r\n";
    Boxes() = BoxLog{};
    Boxes().script = {IDOK};
    HOUTLINE h = Read(text);
    ASSERT_NE(h, 0);
    ASSERT_EQ(Boxes().ids, std::vector<WORD>{APPTEXT_ERR_LINE_FORMAT});
    std::string expect = "Line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(Boxes().texts[0].compare(0, expect.size(), expect), 0) << Boxes().texts[0];
    // Reading went on: the last line was read.
    EXPECT_EQ(OutlItemType(OutlGetLastChildRaw(App())), ITYP_Libraries);
    Boxes() = BoxLog{};
    Boxes().script = {IDCANCEL};
    EXPECT_EQ(Read(text), 0);
    EXPECT_EQ(Boxes().ids.size(), 1u);
  }
}

TEST_F(TextOutline, TextFormErrors) {
  struct Case {
    const char* name;
    const char* line;
    const char* shown;
  };
  const Case kCases[] = {
      {"no .head", "Libraries", "Line 3: Input line is invalid.\r\nLibraries"},
      {"no sign", ".head 1 Libraries", "Line 3: Input line is invalid.\r\n.head 1 Libraries"},
      {"level 3 after level 1", ".head 3 -  Libraries", "Line 3: Outline is not indented correctly.\r\n.head 3 -  Libraries"},
      {"level 100", ".head 100 -  Libraries", "Line 3: Outline is not indented correctly.\r\n.head 100 -  Libraries"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Boxes() = BoxLog{};
    std::string text = std::string(".head 0 +  Application Description: t\r\n.head 1 -  Outline Version - 4.0.13\r\n") +
                       c.line + "\r\n.head 1 -  Libraries\r\n";
    ASSERT_NE(Read(text), 0);
    EXPECT_EQ(Boxes().texts, std::vector<std::string>{c.shown});
    EXPECT_EQ(Children(App()), (std::vector<std::string>{"224:", "130:"}));
  }
}

TEST_F(TextOutline, NotAllowedLineSkipsItsChildren) {
  Boxes().script = {IDOK};
  ASSERT_NE(Read(std::string(kHead) + "\tLibraries\r\n\t\tData Field: df\r\n\t\t\tTitle: t\r\n\t\t\t\t! deeper\r\n\tGlobal Declarations\r\n"), 0);
  EXPECT_EQ(Boxes().ids.size(), 1u);
  HITEM libraries = OutlFindChild(App(), ITYP_Libraries, FALSE);
  EXPECT_TRUE(Children(libraries).empty());
  EXPECT_NE(OutlFindChild(App(), ITYP_Globals, FALSE), 0u);
}

TEST_F(TextOutline, TheLongestTypeNameBeginningALineWins) {
  // "Else" also begins an "Else If" line; taking the shorter name would drop the condition.
  std::string text = std::string(kHead) +
                     "\tGlobal Declarations\r\n\t\tApplication Actions\r\n\t\t\tOn KOM_AppStartup\r\n"
                     "\t\t\t\tIf n = 1\r\n\t\t\t\t\tSet n = 2\r\n"
                     "\t\t\t\tElse If n = 3\r\n\t\t\t\t\tSet n = 4\r\n"
                     "\t\t\t\telse if n = 5\r\n\t\t\t\t\tSet n = 6\r\n"
                     "\t\t\t\tElse\r\n\t\t\t\t\tSet n = 0\r\n";
  ASSERT_NE(Read(text), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  HITEM on = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_AppActions, ITYP_OnMessage, 0});
  ASSERT_NE(on, 0u);
  EXPECT_EQ(Children(on), (std::vector<std::string>{"129:n = 1", "72:n = 3", "72:n = 5", "73:"}));
}

TEST_F(TextOutline, LongValues) {
  // Lines are read up to the value limit, so long values survive a round trip in both forms.
  std::string longText(5000, 'x');
  longText[4999] = 'y';
  for (BOOL indented : {TRUE, FALSE}) {
    NewApp(longText.c_str());
    std::string written = Write(indented);
    ASSERT_NE(Read(written), 0);
    EXPECT_EQ(Value(App()), longText);
    EXPECT_EQ(Write(indented), written);
  }
  // Over 31742 bytes the read is abandoned with 2202.
  Boxes() = BoxLog{};
  EXPECT_EQ(Read("Application Description: " + std::string(APPTEXT_MAX_VALUE + 1, 'z') + "\r\n"), 0);
  EXPECT_EQ(Boxes().ids, std::vector<WORD>{APPTEXT_ERR_TOO_LONG});
  // Continuation lines count towards the limit.
  Boxes() = BoxLog{};
  std::string remark = std::string(kHead) + "\t! start\r\n";
  for (int i = 0; i < 40; i++) remark += "\t\t\t" + std::string(1000, 'r') + "\r\n";
  EXPECT_EQ(Read(remark), 0);
  EXPECT_EQ(Boxes().ids, std::vector<WORD>{APPTEXT_ERR_TOO_LONG});
}

TEST_F(TextOutline, DataBlocks) {
  // A value beyond the first buffer grows it; offsets need not come in order.
  std::string text = std::string(kHead) + ".data VIEWINFO\r\n";
  char line[64];
  for (int off = 20000 - 32; off >= 0; off -= 32) {
    snprintf(line, sizeof line, "%04X: %02X\r\n", off, off & 0xFF);
    text += line;
  }
  text += ".enddata\r\n\tLibraries\r\n.data VIEWINFO\r\n00010000: 01\r\n.enddata\r\n";
  ASSERT_NE(Read(text), 0);
  HITEM design = OutlFindChild(App(), ITYP_DesignOptions, FALSE);
  WORD len = 0;
  const BYTE* p = AttrFind(design, ATAG_VIEWINFO, &len);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(len, 20000 - 32 + 1);
  EXPECT_EQ(p[19968], 0x00);
  EXPECT_EQ(p[32], 0x20);
  // An offset beyond what a value can hold is refused: the block is skipped.
  EXPECT_FALSE(AttrHasTag(OutlFindChild(App(), ITYP_Libraries, FALSE), ATAG_VIEWINFO));
  EXPECT_TRUE(Boxes().ids.empty());
}

TEST_F(TextOutline, ResourceBlocks) {
  std::vector<BYTE> image = StoredImage({1, 2, 3, 4, 5});
  DWORD crc = UtilCrc32(image.data(), (DWORD)image.size(), 0xFFFFFFFFu);
  auto Block = [&](DWORD given) {
    std::string s = ".data RESOURCE 1 8 1 " + std::to_string(given) + "\r\n0000: ";
    char hex[4];
    for (BYTE b : image) {
      snprintf(hex, sizeof hex, "%02X", b);
      s += hex;
    }
    return s + "\r\n.enddata\r\n";
  };
  std::string text = std::string(kHead) + "\tGlobal Declarations\r\n\t\tResources\r\n\t\t\tBitmap: good.bmp\r\n" +
                     Block(crc) + "\t\t\tBitmap: bad.bmp\r\n" + Block(crc ^ 1);
  ASSERT_NE(Read(text), 0);
  HITEM resources = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0});
  HITEM good = OutlGetFirstChildRaw(resources);
  HITEM bad = OutlGetNextSiblingRaw(good);
  WORD len = 0;
  const BYTE* h = AttrFind(good, ATAG_RESOURCE, &len);
  ASSERT_NE(h, nullptr);
  const FakeEntry& e = FakeResources()[GetWord(h, 0)];
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.value, 8);
  EXPECT_EQ(e.image, image);
  // A CRC that does not match leaves the item without its resource, and no entry behind.
  EXPECT_FALSE(AttrHasTag(bad, ATAG_RESOURCE));
  EXPECT_EQ(FakeResources().size(), 1u);
}

TEST_F(TextOutline, ClipboardTextKeepsItsBaseIndentation) {
  HOUTLINE h = AppTextParseMemory("\t\t! one\r\n\t\t\t! one.a\r\n\t\t! two\r\n");
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  std::vector<std::string> top = Children(OutlDocRoot());
  EXPECT_EQ(top, (std::vector<std::string>{"188:one", "188:two"}));
  EXPECT_EQ(Children(OutlGetFirstChildRaw(OutlDocRoot())), std::vector<std::string>{"188:one.a"});
  // Clipboard text abandons quietly.
  EXPECT_EQ(AppTextParseMemory("\t\tLibraries\r\n\t\t\t\tLibraries\r\n"), 0);
  EXPECT_TRUE(Boxes().ids.empty());
}

}  // namespace

namespace {

// An empty line is an invalid line: its box offers only OK, and OK reads on with the next line,
// also when the empty line is the last one of the file.
TEST_F(TextOutline, EmptyLinesAreReportedAndPassedOver) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"inside", std::string(kHead) + "\r\n\tLibraries\r\n", "Line 4: Input line is invalid.\r\n"},
      {"at the end", std::string(kHead) + "\tLibraries\r\n\r\n", "Line 5: Input line is invalid.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Boxes() = BoxLog{};
    ASSERT_NE(Read(c.text), 0);
    EXPECT_EQ(Boxes().texts, std::vector<std::string>{c.shown});
    EXPECT_EQ(OutlItemType(OutlGetLastChildRaw(App())), ITYP_Libraries);
  }
}

// In convert mode a line naming a type its parent refuses goes with its line; a line that names
// no type at all is kept as a Remark.
TEST_F(TextOutline, ConvertModeDropsRefusedTypes) {
  std::string text = std::string(kHead) +
                     "\tGlobal Declarations\r\n\t\tVariables\r\n\t\t\tForm Window: fw\r\n"
                     "\t\t\tsome words\r\n\t\t\tNumber: n1\r\n";
  WORD flags = APPTEXT_CONVERT;
  ASSERT_NE(Read(text, TRUE, &flags), 0);
  HITEM vars = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables});
  ASSERT_NE(vars, 0u);
  EXPECT_EQ(Children(vars), (std::vector<std::string>{"188:some words", "172:n1"}));
  EXPECT_TRUE(Boxes().ids.empty());
}

// The output of a converter is read with the conversion rules even when the caller passes no
// flags: an older version line is accepted.
TEST_F(TextOutline, ConvertedOutputReadsInConvertMode) {
  std::string text = "Application Description: v\r\n\tOutline Version - 3.1.0\r\n\tLibraries\r\n";
  EXPECT_EQ(Read(text), 0);
  Boxes() = BoxLog{};
  AppFileSetReadingConverted(TRUE);
  HOUTLINE h = Read(text);
  AppFileSetReadingConverted(FALSE);
  ASSERT_NE(h, 0);
  EXPECT_TRUE(Boxes().ids.empty());
  EXPECT_EQ(OutlItemType(OutlGetFirstChildRaw(App())), ITYP_Version);
}

// Pasted lines lose the blanks at their end, in every value.
TEST_F(TextOutline, PastedLinesLoseTrailingBlanks) {
  HOUTLINE h = AppTextParseMemory("\t! note   \r\n\t\t! inner  \r\n\t!\t tab kept\t\r\n\tNumber: n1   \r\n");
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  std::vector<std::string> top = Children(OutlDocRoot());
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0], "188:note");
  EXPECT_EQ(top[1], "188:tab kept\t");
  EXPECT_EQ(Value(OutlGetLastChildRaw(OutlDocRoot())), "n1");
  EXPECT_EQ(Children(OutlGetFirstChildRaw(OutlDocRoot())), std::vector<std::string>{"188:inner"});
}

}  // namespace

namespace {

// Fonts that are not installed keep their names and sizes through a read and the next save.
TEST_F(TextOutline, FontsThatAreNotInstalledSurviveASave) {
  std::string text = std::string(kHead) +
                     "\tGlobal Declarations\r\n\t\tWindow Defaults\r\n\t\t\tForm Window\r\n"
                     "\t\t\t\tFont Name: Courier New\r\n\t\t\t\tFont Size: 10\r\n";
  ASSERT_NE(Read(text), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  std::string written = Write(TRUE);
  EXPECT_NE(written.find("\t\t\t\tFont Name: Courier New\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\t\t\t\tFont Size: 10\r\n"), std::string::npos) << written;
}

}  // namespace

namespace {

// "Checked when:" holds a condition. Earlier files held a Yes/No choice there: Yes reads as the
// condition TRUE and No as none, and a condition text comes back as written.
TEST_F(TextOutline, CheckedWhenReadsOldChoicesAsConditions) {
  const char* cases[][2] = {{"Yes", "TRUE"}, {"no", ""}, {"bGrid", "bGrid"}, {"nZoom > 1", "nZoom > 1"}, {"", ""}};
  std::string text = std::string(kHead) + "\tForm Window: frm\r\n\t\tMenu\r\n";
  for (auto& c : cases)
    text += std::string("\t\t\tMenu Item: ") + c[0] + "\r\n\t\t\t\tMenu Settings\r\n\t\t\t\t\tChecked when:" +
            (*c[0] ? " " : "") + c[0] + "\r\n";
  ASSERT_NE(Read(text), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  std::string written = Write(TRUE);
  HITEM form = OutlFindChild(OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE), ITYP_FormWindow, FALSE);
  ASSERT_NE(form, 0);
  HITEM entry = OutlGetFirstChildRaw(OutlFindChild(form, ITYP_Menu, FALSE));
  for (auto& c : cases) {
    SCOPED_TRACE(c[0]);
    ASSERT_NE(entry, 0);
    HITEM check = OutlFindChild(entry, ITYP_CheckWhen, TRUE);
    ASSERT_NE(check, 0);
    EXPECT_EQ(Value(check), c[1]);
    EXPECT_FALSE(AttrHasTag(check, ATAG_LIST));
    entry = OutlGetNextSiblingRaw(entry);
  }
  EXPECT_NE(written.find("\t\t\t\t\tChecked when: TRUE\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\t\t\t\t\tChecked when: nZoom > 1\r\n"), std::string::npos) << written;
  EXPECT_EQ(RoundTrip(written, TRUE), written);
}

}  // namespace
