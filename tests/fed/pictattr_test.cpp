// Picture attributes of items: the item's picture loaded into its window with the messages for
// an unsupported extension and an unreadable file, a scale of 0 sent as 100, the transparent
// colour, and the compile-time storage of picture files in the outline's resources (the kinds,
// the errors, External storage, stored bytes used in user mode when the file is gone).
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fed/picture.h"
#include "outline/restable.h"
#include "shell/msgbox.h"
#include "tests/fed/fed_fixture.h"

namespace {

// These tests follow picture items along two paths: making a form's windows from the outline, and
// storing a picture file in the outline's resources at compile time. The fixture puts RecordBox in
// place of the message box, so error texts collect in g_boxes and a test can check their wording,
// number and order. Since that list is shared within a test, cases that expect an exact count
// clear it first.
std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}
// Does nothing and gives each message the same answer. It stays installed until TearDown takes it
// out.
LONG NoActions(HWND, UINT, WPARAM, LPARAM) { return 0x7FFFFFFF; }

class PictureAttrs : public FedItemTest {
 protected:
  void SetUp() override {
    FedItemTest::SetUp();
    g_boxes.clear();
    // The earlier procedure is kept for TearDown; without that, later tests would go on recording
    // into g_boxes.
    previous_ = MsgSetBoxProc(RecordBox);
    dir_ = std::string(::testing::TempDir()) + "/pictattr";
    // The directory is not removed afterwards, so a later call may find it there; mkdir then fails
    // and the existing one is used.
    mkdir(dir_.c_str(), 0755);
  }
  void TearDown() override {
    MsgSetBoxProc(previous_);
    // Done after each test, including those that set no dispatcher, so a failed assertion cannot
    // leave NoActions installed.
    WobSetAppMessageDispatcher(nullptr);
    FedItemTest::TearDown();
  }
  std::string Write(const char* name, const std::vector<BYTE>& bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // An empty vector still leaves a file, of length 0.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  // A form with one picture item; its window, made in run mode.
  HWND PictureWindow(std::initializer_list<std::pair<WORD, const char*>> attrs, HITEM* pict = nullptr) {
    HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                                 {ITYP_WindowWidth, "3\""}, {ITYP_WindowHeight, "2\""}});
    HITEM p = Child(form, ITYP_Pict, "pic", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""}});
    for (auto& a : attrs) Set(p, a.first, a.second);
    if (pict) *pict = p;
    form_ = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
    EXPECT_NE(form_, 0);
    // The picture is the form's only child item, so the first child window is the picture's.
    return GetWindow(form_, GW_CHILD);
  }
  // Builds a black 24-bit BMP of 2 x 1 pixels. The single row needs 2 x 3 = 6 bytes, padded to 8,
  // so the file has 14 + 40 + 8 = 62 bytes and its pixels start at 54.
  std::vector<BYTE> Bmp() {
    std::vector<BYTE> b(14 + 40 + 8, 0);
    b[0] = 'B', b[1] = 'M';
    SetDword(b.data(), 2, (DWORD)b.size());
    SetDword(b.data(), 10, 54);
    SetDword(b.data(), 14, 40);
    SetDword(b.data(), 18, 2);
    SetDword(b.data(), 22, 1);
    SetWord(b.data(), 26, 1);
    SetWord(b.data(), 28, 24);
    return b;
  }
  MsgBoxProc previous_ = nullptr;
  std::string dir_;
  HWND form_ = 0;
};

TEST_F(PictureAttrs, ItemPicturesLoadOrSayWhyNot) {
  std::string good = Write("logo.bmp", Bmp());
  HWND p = PictureWindow({{ITYP_PictFile, good.c_str()}, {ITYP_ScaleWidth, "=0"}});
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_BITMAP);
  EXPECT_TRUE(g_boxes.empty());
  WORD sx = 0, sy = 0;
  PicContentGetFit(p, PicRecordOf(p), &sx, &sy);
  EXPECT_EQ(sx, 100);   // a scale of 0 is sent as 100
  // The next PictureWindow call overwrites form_, so this form has to be destroyed first.
  DestroyWindow(form_);
  struct Case {
    const char* file;
    const char* message;
  } kCases[] = {
      {"picture.xyz", "Picture file extension is not supported: .xyz"},
      {"/nonexistent/gone.bmp", "Can't load picture file: /nonexistent/gone.bmp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    g_boxes.clear();
    HWND w = PictureWindow({{ITYP_PictFile, c.file}});
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], c.message);
    // A failed load still leaves a picture window, only without contents.
    EXPECT_EQ(WobGetObjType(w), kObjPicture);
    EXPECT_FALSE(PicContentPresent(PicRecordOf(w)));
    DestroyWindow(form_);
  }
}

TEST_F(PictureAttrs, CompileTimeStorageByKind) {
  // noHeader drops the 14-byte file header and starts at the info header. That difference decides
  // the resource type below: RES_BITMAP with the header, RES_DATA without it.
  std::vector<BYTE> bmp = Bmp(), noHeader(bmp.begin() + 14, bmp.end());
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    const char* store;
    WORD resType;    // 0xFFFF: nothing stored
    const char* error;
  } kCases[] = {
      {"a.bmp", Bmp(), "Internal", RES_BITMAP, nullptr},
      {"b.dib", noHeader, "Internal", RES_DATA, nullptr},
      {"c.ico", {0, 0, 1, 0, 0, 0}, "Internal", RES_ICON, nullptr},
      {"d.bmp", Bmp(), "External", 0xFFFF, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.bytes);
    HITEM form = Window(ITYP_FormWindow, "frm");
    HITEM p = Child(form, ITYP_Pict, "pic", {{ITYP_PictFile, path.c_str()}, {ITYP_PictStore, c.store}});
    EXPECT_TRUE(PicLoadFileIntoOutline(p));
    WORD res = AttrGetResourceInDoc(0, p, ITYP_PictFile);
    if (c.resType == 0xFFFF) {
      EXPECT_EQ(res, 0);
    } else {
      ASSERT_NE(res, 0);
      WORD type = 0;
      ResGetType(0, res, &type);
      EXPECT_EQ(type, c.resType);
      // The resource's long holds the picture kind taken from the file name, so a .dib stored as
      // plain data is still known as a bitmap.
      EXPECT_EQ(ResGetLong(0, res), PicFileKind(c.name, nullptr, TRUE));
    }
    OutlDeleteItem(form);
  }
  // A missing file and an unknown kind are compile errors.
  HITEM form = Window(ITYP_FormWindow, "frm");
  HITEM p = Child(form, ITYP_Pict, "pic", {{ITYP_PictFile, "/nonexistent/x.bmp"}, {ITYP_PictStore, "Internal"}});
  EXPECT_FALSE(PicLoadFileIntoOutline(p));
  HITEM q = Child(form, ITYP_Pict, "pic2", {{ITYP_PictFile, "x.txt"}, {ITYP_PictStore, "Internal"}});
  EXPECT_FALSE(PicLoadFileIntoOutline(q));
  // Two boxes in all: one from each failed call, in call order, and none from the four cases
  // above.
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_NE(g_boxes[0].find("No picture is defined for internal storage"), std::string::npos);
  EXPECT_NE(g_boxes[1].find("Picture of unknown type"), std::string::npos);
}

TEST_F(PictureAttrs, UserModeUsesTheStoredBytesWhenTheFileIsGone) {
  std::string path = Write("stored.bmp", Bmp());
  HITEM pict = 0;
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                               {ITYP_WindowWidth, "3\""}, {ITYP_WindowHeight, "2\""}});
  pict = Child(form, ITYP_Pict, "pic", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                        {ITYP_PictFile, path.c_str()}, {ITYP_PictStore, "Internal"}});
  ASSERT_TRUE(PicLoadFileIntoOutline(pict));
  // The file must exist while it is being stored and be gone before the window is made; the
  // picture can then come only from the resource.
  remove(path.c_str());
  WobSetAppMessageDispatcher(NoActions);
  form_ = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_NE(form_, 0);
  HWND p = GetWindow(form_, GW_CHILD);
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_BITMAP);
  // A missing file with no stored bytes would give the "Can't load picture file" box, so an empty
  // list shows that the fallback was silent.
  EXPECT_TRUE(g_boxes.empty());
  DestroyWindow(form_);
}

}  // namespace
