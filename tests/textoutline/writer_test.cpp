// The text forms as written: golden files in the Text and Indented Text forms (an item without a
// value, a multi-line value, 40- and 32-byte data, a RESOURCE naming a file, an included item),
// and the memory form of the clipboard.
#include <cstdlib>
#include <cstring>

#include "tests/textoutline/textoutline_fixture.h"
#include "tests/filetext.h"

namespace {

class Golden : public TextOutline {
 protected:
  HITEM Add(HITEM parent, WORD type, const char* value = nullptr) {
    HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, FALSE, TRUE, FALSE);
    EXPECT_NE(item, 0u) << "type " << type;
    if (item && value) {
      EXPECT_TRUE(AttrSetValueText(item, ATTR_OWN, value, 0, FALSE)) << value;
    }
    return item;
  }
  static std::vector<BYTE> Bytes(int n, int seed) {
    std::vector<BYTE> v((size_t)n);
    for (int i = 0; i < n; i++) v[(size_t)i] = (BYTE)(seed + i * 7);
    return v;
  }
  WORD Entry(bool named, const std::vector<BYTE>& data) {
    WORD h = FakeResourceOps()->add(2);
    FakeResources()[h].named = named;
    FakeResources()[h].value = 4;
    if (!data.empty()) FakeResources()[h].image = StoredImage(data);
    return h;
  }
  void SetResource(HITEM item, WORD handle) {
    BYTE h[2];
    SetWord(h, 0, handle);
    ASSERT_TRUE(AttrSet(item, ATAG_RESOURCE, h, 2));
  }

  // A small application: only the items the cases need, without default children.
  void Build() {
    HOUTLINE h = DocNew(0, TRUE, FALSE);
    ASSERT_NE(h, 0);
    outlines.push_back(h);
    DocSetCurrent(h);
    HITEM app = Add(OutlDocRoot(), ITYP_Application, "golden");
    Add(app, ITYP_Version);
    HITEM design = Add(app, ITYP_DesignOptions);
    std::vector<BYTE> forty = Bytes(40, 1);
    ASSERT_TRUE(AttrSet(design, ATAG_VIEWINFO, forty.data(), 40));
    Add(app, ITYP_Libraries);
    HITEM globals = Add(app, ITYP_Globals);
    HITEM functions = Add(globals, ITYP_IntFunctions);
    HITEM fn = Add(functions, ITYP_IntFunName, "fnShown");
    Add(fn, ITYP_Remark, "first line\r\nsecond line\r\n\tthird, indented");
    HITEM included = Add(functions, ITYP_IntFunName, "fnFromLibrary");
    Add(included, ITYP_Remark, "inside the library");
    OutlSetIncluded(included, TRUE);
    OutlSetIncluded(OutlGetFirstChildRaw(included), TRUE);
    HITEM resources = Add(globals, ITYP_Resources);
    std::vector<BYTE> thirtyTwo = Bytes(32, 100);
    ASSERT_TRUE(AttrSet(resources, ATAG_LUMORAQUERYDEF, thirtyTwo.data(), 32));
    HITEM bitmap = Add(resources, ITYP_ResBitmap, "picture.bmp");
    SetResource(bitmap, Entry(true, Bytes(8, 3)));
    HITEM icon = Add(resources, ITYP_ResIcon, "");
    SetResource(icon, Entry(false, Bytes(10, 50)));
  }

  void Check(BOOL indented, const char* file) {
    Build();
    std::string path = std::string(FDX_TEST_DATA) + "/data/" + file;
    std::string written = Write(indented);
    if (getenv("FDX_REGEN_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << written;
    }
    std::string golden = TstReadFile(path);
    EXPECT_EQ(written, golden);
    // The golden text reads back into the same outline.
    EXPECT_EQ(RoundTrip(golden, indented), golden);
    EXPECT_TRUE(Boxes().ids.empty());
  }
};

TEST_F(Golden, TextForm) { Check(FALSE, "golden_text.apt"); }
TEST_F(Golden, IndentedForm) { Check(TRUE, "golden_indented.apt"); }

TEST_F(Golden, LineFormats) {
  Build();
  std::string t = Write(FALSE);
  std::string i = Write(TRUE);
  // No value: the line ends at the label; label and value: exactly one blank.
  EXPECT_NE(t.find(".head 1 -  Libraries\r\n"), std::string::npos);
  EXPECT_NE(i.find("\r\n\tLibraries\r\n"), std::string::npos);
  EXPECT_NE(t.find(".head 3 +  Function: fnShown\r\n"), std::string::npos);
  EXPECT_NE(i.find("\t\t\tFunction: fnShown\r\n"), std::string::npos);
  // A multi-line value: continuation lines carry level + 2 tabs in the indented form only.
  EXPECT_NE(t.find("! first line\r\nsecond line\r\n\tthird, indented\r\n"), std::string::npos);
  EXPECT_NE(i.find("\t\t\t\t! first line\r\n\t\t\t\t\t\tsecond line\r\n\t\t\t\t\t\t\tthird, indented\r\n"),
            std::string::npos);
  // 40 bytes: two data lines (0000 with 32 bytes in groups of 8, 0020 with 8); 32 bytes: one.
  EXPECT_NE(t.find(".data VIEWINFO\r\n0000: 01080F161D242B32 39"), std::string::npos);
  EXPECT_NE(t.find("\r\n0020: E1E8EFF6FD040B12\r\n.enddata\r\n"), std::string::npos);
  size_t q = t.find(".data LUMORAQUERYDEF\r\n0000: ");
  ASSERT_NE(q, std::string::npos);
  const size_t header = strlen(".data LUMORAQUERYDEF\r\n0000: ");
  const size_t bytes = 4 * 16 + 3;   // four groups of eight bytes, blank-separated
  EXPECT_EQ(t.compare(q + header + bytes, 12, "\r\n.enddata\r\n"), 0) << t.substr(q, 100);
  // A resource that names a file writes no block; an included item and its children are absent.
  EXPECT_EQ(t.find("picture.bmp\r\n.data"), std::string::npos);
  EXPECT_NE(t.find(".data RESOURCE 2 4 1 "), std::string::npos);
  EXPECT_EQ(t.find("fnFromLibrary"), std::string::npos);
  EXPECT_EQ(t.find("inside the library"), std::string::npos);
}

TEST_F(TextOutline, MemoryFormIsIndentedAndZeroTerminated) {
  HITEM app = NewApp("clip");
  Insert(app, ITYP_FormWindow, "frmClip");
  std::string indented = Write(TRUE);
  HGLOBAL block = AppFileTextToMemory(DocGetCurrent());
  ASSERT_NE(block, 0);
  const char* p = (const char*)GlobalLock(block);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalSize(block), indented.size() + 1);
  EXPECT_EQ(std::string(p), indented);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace

namespace {

// A remark that keeps the attributes of the window its text names writes them in a ".winattr"
// block, and reads back with them.
TEST_F(TextOutline, WinAttrBlockOfARemark) {
  HITEM app = NewApp("winattr");
  HITEM form = Insert(app, ITYP_FormWindow, "frmA");
  HITEM button = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_PushButton, "pbOld");
  ASSERT_TRUE(AttrSetValueText(button, ITYP_WindowTitle, "Old", 0, FALSE));
  std::string text = Write(TRUE);
  // The button becomes a remark that names it, its attribute lines framed by the block.
  const std::string line = "\t\t\tPushbutton: pbOld\r\n";
  size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  // Its attribute lines end where its Message Actions child begins; a remark has no children.
  const std::string actions = "\t\t\t\tMessage Actions\r\n";
  size_t end = text.find(actions, at);
  ASSERT_NE(end, std::string::npos);
  std::string attrs = text.substr(at + line.size(), end - at - line.size());
  end += actions.size();
  std::string remark = "\t\t\t! Pushbutton: pbOld\r\n.winattr\r\n" + attrs + ".end\r\n";
  std::string edited = text.substr(0, at) + remark + text.substr(end);
  ASSERT_NE(Read(edited), 0);
  EXPECT_TRUE(Boxes().ids.empty());
  EXPECT_EQ(Write(TRUE), edited);
  HITEM contents = OutlFindPath(0, {ITYP_Application, ITYP_FormWindow, ITYP_FormContents, 0});
  HITEM r = OutlGetFirstChildRaw(contents);
  EXPECT_EQ(OutlItemType(r), ITYP_Remark);
  WORD layout = 0;
  EXPECT_NE(AttrGetWinAttr(r, &layout), nullptr);
  EXPECT_EQ(layout, ITYP_PushButton);
  // The Text form frames it the same way.
  std::string plain = Write(FALSE);
  EXPECT_NE(plain.find(".head 3 -  ! Pushbutton: pbOld\r\n.winattr\r\n.head 4 -  Class:"), std::string::npos);
  EXPECT_EQ(RoundTrip(plain, FALSE), plain);
}

// With the outline's own resource table, an embedded icon goes out as its stored image and comes
// back with the same data.
TEST_F(TextOutline, EmbeddedResourceThroughTheTable) {
  AppTextSetResourceOps(prevOps);
  HITEM app = NewApp("res");
  HITEM resources = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0});
  ASSERT_NE(resources, 0u);
  HITEM icon = Insert(resources, ITYP_ResIcon, "");
  std::vector<BYTE> data(3000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (BYTE)(i % 7 == 0 ? i : 0);
  WORD h = ResAddByName(0, nullptr, 2);
  ASSERT_NE(h, 0);
  ASSERT_TRUE(ResSetData(0, h, data.data(), (DWORD)data.size(), TRUE));
  BYTE hb[2];
  SetWord(hb, 0, h);
  ASSERT_TRUE(AttrSet(icon, ATAG_RESOURCE, hb, 2));
  (void)app;
  std::string text = Write(TRUE);
  ASSERT_NE(text.find(".data RESOURCE 2 0 1 "), std::string::npos);
  ASSERT_NE(Read(text), 0);
  EXPECT_EQ(Write(TRUE), text);
  HITEM back = OutlGetFirstChildRaw(OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0}));
  WORD len = 0;
  const BYTE* p = AttrFind(back, ATAG_RESOURCE, &len);
  ASSERT_NE(p, nullptr);
  DWORD size = 0;
  BYTE* copy = ResGetData(0, GetWord(p, 0), &size);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<BYTE>(copy, copy + size), data);
  MemFreeHeadered(copy);
}

}  // namespace
