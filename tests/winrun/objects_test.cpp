// Embedded objects in the pictures of a running form: a dropped file becomes a packaged object
// of an editable picture and the application hears AnyEdit (a group of two files is refused); an
// object stored in the outline's resources shows when the form is made, and comes back as the
// same bytes.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fed/picture.h"
#include "outline/restable.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

std::string TempFile(const char* name, const std::string& content) {
  std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/runobj_" +
                     std::to_string(getpid()) + "_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
  return path;
}

typedef std::vector<BYTE> Bytes;
Bytes HeldBytes(HWND picture) {
  Bytes b(SendMessage(picture, PCM_GETSIZE, 0, 0));
  SendMessage(picture, PCM_GETBYTES, b.size(), (LPARAM)b.data());
  return b;
}

class ObjectRunTest : public WindowRunTest {};

}  // namespace

TEST_F(ObjectRunTest, ADroppedFileIsPackagedAndTheApplicationSeesAnyEdit) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM pic = Child(frm, ITYP_Pict, "picDoc", {{ITYP_PictEditable, "Yes"}});
  OnWindow(pic, "KOM_AnyEdit", {{0, SET, "nEdits = nEdits + 1"}});
  HITEM edits = Var(ITYP_NumberVar, "nEdits");
  Var(ITYP_WindowVar, "hPic");
  HITEM form = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "nEdits = 0"}, {0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  HWND picture = RunGetControlWindow(Handle(form), AttrGetDlgItem(pic));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(GetWindowLong(picture, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  std::string one = TempFile("one.txt", "one"), two = TempFile("two.txt", "two");
  RECT r = TstWindowRect(picture);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  ASSERT_EQ(TstDropFiles(x, y, {one, two}), picture);
  Pump();
  EXPECT_EQ(Number(edits), "0");
  EXPECT_NE(SendMessage(picture, PCM_GETKIND, 0, 0), PIC_OBJECT);
  ASSERT_EQ(TstDropFiles(x, y, {one}), picture);
  Pump();
  EXPECT_EQ(Number(edits), "1");
  EXPECT_EQ(SendMessage(picture, PCM_GETKIND, 0, 0), PIC_OBJECT);
  char text[300];
  SendMessage(picture, PCM_DESCRIPTION, sizeof text, (LPARAM)text);
  EXPECT_EQ(std::string(text).rfind("Package: ", 0), 0u) << text;
  unlink(one.c_str());
  unlink(two.c_str());
}

TEST_F(ObjectRunTest, AnObjectStoredInTheOutlineShowsInTheForm) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM pic = Child(frm, ITYP_Pict, "picDoc", {{ITYP_PictEditable, "Yes"}});
  // the object's bytes go into the resource of the picture's File Name
  DWORD made = MRVNINSERTOBJECT(0, objectClient_, "FormidexNote", 0, 0);
  ASSERT_TRUE(made);
  Bytes stored(MRVNGETOBJECTSIZE(made));
  MRVNGETOBJECTBYTES(made, stored.data(), (DWORD)stored.size());
  ASSERT_TRUE(OleSaveObjectToOutline(pic, made));
  MRVNDELETEOBJECT(made);
  WORD res = AttrGetResourceInDoc(0, pic, ITYP_PictFile);
  ASSERT_TRUE(res);
  WORD kind = 0;
  ResGetType(0, res, &kind);
  EXPECT_EQ(kind, RES_OLE);
  EXPECT_EQ(ResGetLong(0, res), PIC_OBJECT);
  HITEM form = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  Run();
  HWND picture = RunGetControlWindow(Handle(form), AttrGetDlgItem(pic));
  ASSERT_TRUE(picture);
  EXPECT_EQ(SendMessage(picture, PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(HeldBytes(picture), stored);
}
