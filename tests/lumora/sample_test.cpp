// The Lumora sample's definitions: written by the generator from the readable description, read
// back by the text reader byte for byte, kept byte for byte through a saved application, and
// read by the Lumora layer as the description says.
#include <cstdlib>
#include <string>
#include <vector>

#include "appfile/appfile.h"
#include "fed/lumora.h"
#include "outline/indoc.h"
#include "tests/lumora/blocks.h"
#include "tests/textoutline/textoutline_fixture.h"

namespace {

class LumoraSample : public TextOutline {
 protected:
  std::string Sample() { return TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/lumora.apt"); }
  HITEM Window(const char* name) {
    for (HITEM i = OutlGetFirstChild(OutlGetFirstChild(OutlDocRoot())); i; i = OutlGetNextSibling(i)) {
      char text[64] = "";
      AttrCopyValueText(i, ATTR_OWN, text, sizeof text);
      if (OutlItemType(i) == ITYP_LumoraTableWindow && std::string(text) == name) return i;
    }
    return 0;
  }
  // The table's definition and the link text of its Object Links.
  bool Links(HITEM item, LumoraTable* t, std::string* links) {
    BOOL present = FALSE;
    std::string bad;
    return WobLumoraLoad(DocGetCurrent(), item, t, &present) && WobLumoraLinkText(*t, item, links, &bad);
  }
};

TEST_F(LumoraSample, TheGeneratorWroteTheSample) {
  std::string out = std::string(FDX_BINARY_DIR) + "/lumora_sample_check.apt";
  std::string cmd = "python3 '" FDX_SOURCE_DIR "/tools/lumora/gen_lumora.py' '" FDX_SOURCE_DIR
                    "/samples/lumora.queries' '" FDX_SOURCE_DIR "/samples/lumora.apt.in' '" + out + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  EXPECT_EQ(TstReadFile(out), Sample());
}

TEST_F(LumoraSample, DefinitionsGoRoundUnchangedAndReadAsDescribed) {
  std::string text = Sample();
  ASSERT_NE(Read(text), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  EXPECT_EQ(Write(TRUE), text);
  HITEM orders = Window("tblOrders"), lines = Window("tblLines");
  ASSERT_NE(orders, 0u);
  ASSERT_NE(lines, 0u);
  std::vector<BYTE> def = ItemTag(lines, ATAG_LUMORAQUERYDEF), settings = ItemTag(lines, ATAG_LUMORACOLUMNINFO);
  LumoraDef d;
  ASSERT_TRUE(WobLumoraReadDef(def.data(), def.size(), &d));
  EXPECT_EQ(d.select, "SELECT order_id, line, item, qty");
  EXPECT_EQ(d.from, "FROM order_lines");
  EXPECT_EQ(d.keys, (std::vector<BYTE>{1, 2}));
  EXPECT_FALSE(d.QueryObject());
  EXPECT_TRUE(d.password.empty());
  std::vector<LumoraColumn> cols;
  ASSERT_TRUE(WobLumoraReadSettings(settings.data(), settings.size(), &cols));
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[3].name, "qty");
  EXPECT_EQ(cols[3].title, "Quantity");
  EXPECT_EQ(cols[2].width, 2000u);
  EXPECT_EQ(WobLumoraColumnCount(DocGetCurrent(), lines), 4);

  // The detail's link: its Object Links entries read into an Object Links item of the window,
  // which the SELECT joins to its own text.
  LumoraTable t;
  std::string links;
  ASSERT_TRUE(Links(lines, &t, &links));
  EXPECT_EQ(links, " order_id = :tblOrders#1 ");
  EXPECT_EQ(WobLumoraSelectText(t, 10, links),
            "SELECT order_id, line, item, qty   INTO :tblLines#1, :tblLines#2, :tblLines#3, :tblLines#4 "
            "FROM order_lines  WHERE   order_id = :tblOrders#1  ORDER BY line");
  char detail[32] = "";
  AttrCopyValueText(orders, ITYP_ObjectLinksDetailTable, detail, sizeof detail);
  EXPECT_STREQ(detail, "tblLines");

  // Through a saved application and back: both blocks byte for byte.
  std::string path = std::string(FDX_BINARY_DIR) + "/lumora_sample_check.app";
  ASSERT_TRUE(AppFileSaveFile(path.c_str(), FALSE));
  HOUTLINE back = AppFileOpenAsOutline(0, path.c_str(), TRUE);
  ASSERT_NE(back, 0);
  outlines.push_back(back);
  DocSetCurrent(back);
  HITEM again = Window("tblLines");
  ASSERT_NE(again, 0u);
  EXPECT_EQ(ItemTag(again, ATAG_LUMORAQUERYDEF), def);
  EXPECT_EQ(ItemTag(again, ATAG_LUMORACOLUMNINFO), settings);
  EXPECT_EQ(Write(TRUE), text);
  remove(path.c_str());
}

// Object Links entries in both text forms: several columns with their conditions, on a window
// whose Object Links also holds a Detail Table, go round unchanged and stay below that line.
TEST_F(LumoraSample, ObjectLinksEntriesGoRoundInBothForms) {
  std::string text = Sample();
  const std::string at = "\t\t\tColumn: 1\r\n\t\t\tCondition: = :tblOrders#1\r\n";
  size_t p = text.find(at);
  ASSERT_NE(p, std::string::npos);
  text.replace(p, at.size(),
               "\t\t\tColumn: 1\r\n\t\t\tCondition: = :tblOrders#1\r\n\t\t\tCondition: > 0\r\n"
               "\t\t\tColumn: 4\r\n\t\t\tCondition: < 10\r\n");
  ASSERT_NE(Read(text), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  EXPECT_EQ(Write(TRUE), text);
  HITEM lines = Window("tblLines");
  ASSERT_NE(lines, 0u);
  LumoraTable t;
  std::string links;
  ASSERT_TRUE(Links(lines, &t, &links));
  EXPECT_EQ(links, "   order_id = :tblOrders#1  AND order_id > 0  AND qty < 10 ");
  std::string plain = Write(FALSE);
  EXPECT_NE(plain.find(".head 3 -  Column: 4"), std::string::npos);
  EXPECT_EQ(RoundTrip(plain, FALSE), plain);
  EXPECT_EQ(RoundTrip(text, TRUE), text);
}

}  // namespace
