// A "Size:" line standing directly under a Tool Bar, which takes no such child: outside
// conversion it names no type (2015, its child lines skipped, OK reads on); the "Size:" of the
// tool bar's display settings is read as ever.
#include "tests/textoutline/textoutline_fixture.h"
#include "tests/filetext.h"

namespace {

TEST_F(TextOutline, SizeLineDirectlyUnderToolBar) {
  std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/mdi.apt");
  const std::string at = "\t\tTool Bar\r\n\t\t\tClass:\r\n";
  size_t pos = text.find(at);
  ASSERT_NE(pos, std::string::npos);
  std::string bad = text;
  bad.insert(pos + at.size(), "\t\t\tSize: 2\"\r\n\t\t\t\tVisible? Yes\r\n");
  struct Case {
    const char* name;
    int answer;
    bool read;
  };
  const Case kCases[] = {{"OK reads on", IDOK, true}, {"Cancel abandons", IDCANCEL, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Boxes() = BoxLog{};
    Boxes().script = {c.answer};
    HOUTLINE h = Read(bad);
    EXPECT_EQ(Boxes().ids, (std::vector<WORD>{APPTEXT_ERR_LINE_FORMAT}));
    ASSERT_EQ(Boxes().texts.size(), 1u);
    EXPECT_NE(Boxes().texts[0].find("This item type is not allowed here."), std::string::npos);
    EXPECT_NE(Boxes().texts[0].find("Size: 2\""), std::string::npos);
    EXPECT_EQ(h != 0, c.read);
    if (h) {
      EXPECT_EQ(Write(TRUE), text);   // the line and its child are gone, nothing else
    }
  }
}

}  // namespace
