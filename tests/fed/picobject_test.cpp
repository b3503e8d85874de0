// Embedded objects in pictures: objects loaded from stored bytes and drawn as their labelled
// panel, the edit commands on objects (copy and paste between pictures, cut, clear, paste link,
// a bitmap copied as a picture object), the changed flag and the parent's notification, dropped
// files (exactly one), verbs, the objects deleted with their picture, and the run-time
// notifications.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fed/colors.h"
#include "fed/paint.h"
#include "fed/picture.h"
#include "platform/morven/morven.h"
#include "tests/fed/fed_fixture.h"
#include "tests/morven/objbytes.h"

namespace {

typedef std::vector<BYTE> Bytes;
const COLORREF kWhite = RGB(255, 255, 255), kPanel = RGB(255, 255, 224);

DWORD g_doc;
DWORD DocOf(HWND) { return g_doc; }

// The notifications (high word of lParam) a form hears from control 200.
WNDPROC g_prev;
std::vector<WORD> g_heard;
LRESULT Hear(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && w == 200) g_heard.push_back(HIWORD(l));
  return CallWindowProc(g_prev, h, m, w, l);
}



class PictureObjects : public FedTest {
 protected:
  HWND form = 0;
  void SetUp() override {
    FedTest::SetUp();
    MrvnClientRecord record = {};
    strcpy((char*)record.bytes + mcrDocName, "(untitled)");
    strcpy((char*)record.bytes + mcrModuleName, "test");
    SetWord(record.bytes, mcrVersion, 16);
    g_doc = MRVNREGISTERCLIENT(&record);
    FedSetHookT<FH_OBJECTDOC>(DocOf);
    form = Top(kObjForm, TRUE, nullptr, WS_POPUP | WS_VISIBLE);
    SetWindowPos(form, 0, 0, 0, 300, 200, SWP_NOZORDER);
    ClrSetWindowColors(form, kClrDefault, kWhite, FALSE);
    g_heard.clear();
    g_prev = UserLongToProc(SetWindowLong(form, GWL_WNDPROC, UserProcToLong(Hear)));
  }
  void TearDown() override {
    if (IsWindow(form)) DestroyWindow(form);
    EXPECT_EQ(MrvnObjectCount(), 0);   // every picture deleted its object
    MRVNUNREGISTERCLIENT(g_doc);
    FedSetHookT<FH_OBJECTDOC>(nullptr);
    FedTest::TearDown();
  }
  HWND Picture(int x, int y, int w, int h, int id = 200, DWORD style = FBS_EDITABLE) {
    HWND p = Control(form, kObjPicture, 0, id);
    SendMessage(p, FGM_SETSTYLE, 0, FBS_PICTURE | 1 | FBS_PLAIN | style);
    RECT rc = {x, y, x + w, y + h};
    SendMessage(p, FGM_REFIT, 0, (LPARAM)&rc);
    SendMessage(p, PCM_SETFIT, PIC_FitSizeToFit, MAKELONG(100, 100));
    return p;
  }
  static BOOL LoadBytes(HWND p, const Bytes& b) {
    PicLoadRecord load = {PIC_OBJECT | PIC_MEMORY, b.data(), (DWORD)b.size()};
    return (BOOL)SendMessage(p, PCM_SETCONTENTS, 0, (LPARAM)&load);
  }
  static std::string Description(HWND p) {
    char text[500];
    SendMessage(p, PCM_DESCRIPTION, sizeof text, (LPARAM)text);
    return text;
  }
  static Bytes Held(HWND p) {
    Bytes b(SendMessage(p, PCM_GETSIZE, 0, 0));
    EXPECT_EQ((DWORD)SendMessage(p, PCM_GETBYTES, b.size(), (LPARAM)b.data()), b.size());
    return b;
  }
  COLORREF At(int x, int y) {
    POINT s = TstClientToScreen(form, x, y);
    return TstScreenPixel(s.x, s.y);
  }
};

TEST_F(PictureObjects, StoredBytesShowAsTheObjectsPanel) {
  HWND p = Picture(20, 20, 160, 80);
  Bytes note = MrvnTestStored("FormidexNote", "minutes", "text");
  ASSERT_TRUE(LoadBytes(p, note));
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(Held(p), note);
  EXPECT_EQ(Description(p), "Formidex Note: minutes");
  DWORD object = (DWORD)SendMessage(p, PCM_GETHANDLE, 0, 0);
  EXPECT_EQ(OleGetObjectWindow(object), p);   // the object knows its window
  // the panel fills the picture inside its ring; the form shows around it
  InvalidateRect(form, nullptr, TRUE);
  UpdateWindow(form);
  EXPECT_EQ(At(100, 22), kPanel);
  EXPECT_EQ(At(10, 10), kWhite);
  if (const char* shot = getenv("FDX_SCREENSHOT")) TstSaveScreenshot(shot);
  // the object's palette is a copy of the default 16 colours, the asker's to delete
  WORD fCopy = 0;
  HPALETTE palette = (HPALETTE)SendMessage(p, PCM_GETPALETTE, 0, (LPARAM)&fCopy);
  if (palette) {
    EXPECT_EQ(fCopy, 1);
    PALETTEENTRY second;
    EXPECT_EQ(GetPaletteEntries(palette, 1, 1, &second), 1u);
    EXPECT_EQ(second.peRed, 192);
    DeleteObject(palette);
  }
  // bytes that are not an object leave the picture empty
  Bytes bad = note;
  bad[mobVersion] = 9;
  EXPECT_FALSE(LoadBytes(p, bad));
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_NONE);
  EXPECT_EQ(MrvnObjectCount(), 0);   // the old object went with the load
}

TEST_F(PictureObjects, EditCommandsMoveObjectsThroughTheClipboard) {
  HWND a = Picture(10, 10, 100, 60), b = Picture(150, 10, 100, 60, 201);
  HWND fixed = Picture(10, 100, 100, 60, 202, 0);   // not editable
  ASSERT_TRUE(LoadBytes(a, MrvnTestStored("FormidexSketch", "plan", "")));
  struct Case {
    const char* name;
    HWND picture;
    UINT command;
    BOOL can;
  };
  const Case kCases[] = {
      {"copy an object", a, WM_COPY, TRUE},        {"cut an object", a, WM_CUT, TRUE},
      {"copy to a file", a, 777, TRUE},            {"clear", a, WM_CLEAR, TRUE},
      {"copy from an empty picture", b, WM_COPY, FALSE}, {"clear an empty picture", b, WM_CLEAR, FALSE},
      {"insert", b, 773, TRUE},                    {"paste from a file", b, 775, TRUE},
      {"paste with an empty clipboard", b, WM_PASTE, FALSE}, {"a picture that is not editable", fixed, 773, FALSE},
      {"not an edit command", a, WM_UNDO, FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendMessage(c.picture, PCM_CANEDIT, c.command, 0), c.can);
  }
  // copy and paste: the second picture holds its own copy; the changed flag and 1027 follow
  EXPECT_TRUE(SendMessage(a, WM_COPY, 0, 0));
  EXPECT_TRUE(g_heard.empty());   // a copy changes nothing
  EXPECT_TRUE(SendMessage(b, PCM_CANEDIT, WM_PASTE, 0));
  EXPECT_FALSE(SendMessage(b, PCM_CANEDIT, 776, 0));   // no link offered for a sketch
  EXPECT_FALSE(SendMessage(b, PCM_EDIT, 776, 0));
  EXPECT_TRUE(SendMessage(b, WM_PASTE, 0, 0));
  EXPECT_EQ(Held(b), Held(a));
  EXPECT_NE(SendMessage(b, PCM_GETHANDLE, 0, 0), SendMessage(a, PCM_GETHANDLE, 0, 0));
  EXPECT_EQ(SendMessage(b, PCM_GETCHANGED, 0, 0), 1);
  EXPECT_EQ(SendMessage(a, PCM_GETCHANGED, 0, 0), 0);
  // cut: copied, then cleared
  g_heard.clear();
  EXPECT_TRUE(SendMessage(a, WM_CUT, 0, 0));
  EXPECT_EQ(SendMessage(a, PCM_GETKIND, 0, 0), PIC_NONE);
  EXPECT_EQ(g_heard, std::vector<WORD>{PCN_CHANGED});
  EXPECT_TRUE(SendMessage(a, PCM_EDIT, 770, 0));
  EXPECT_EQ(Description(a), "Formidex Sketch: plan");
  // a picture that is not editable takes nothing
  EXPECT_FALSE(SendMessage(fixed, WM_PASTE, 0, 0));
  EXPECT_NE(SendMessage(fixed, PCM_GETKIND, 0, 0), PIC_OBJECT);
  // a packaged file offers its link: Paste Link makes a linked object
  std::string path = MrvnTestFile("picobj", "link.txt", "x");
  HWND c = Picture(150, 100, 100, 60, 203);
  EXPECT_FALSE(SendMessage(c, PCM_EDIT, 773, 0));   // no dialog input: nothing made
  EXPECT_NE(SendMessage(c, PCM_GETKIND, 0, 0), PIC_OBJECT);
  DWORD package = MRVNPACKAGEFILE(g_doc, path.c_str());
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  MRVNCOPY(package);
  CloseClipboard();
  MRVNDELETEOBJECT(package);
  EXPECT_TRUE(SendMessage(c, PCM_EDIT, 776, 0));
  EXPECT_EQ(Description(c).rfind("Linked Package: ", 0), 0u);
  unlink(path.c_str());
  // without an object document the object commands do nothing
  FedSetHookT<FH_OBJECTDOC>(nullptr);
  EXPECT_FALSE(SendMessage(b, WM_COPY, 0, 0));
  FedSetHookT<FH_OBJECTDOC>(DocOf);
}

TEST_F(PictureObjects, ABitmapIsCopiedAsAPictureObject) {
  HWND p = Picture(10, 10, 60, 40);
  // a 1 x 1 24-bit BMP
  Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  bmp.resize(58, 0);
  bmp[54] = 255;
  PicLoadRecord load = {PIC_BITMAP | PIC_MEMORY, bmp.data(), (DWORD)bmp.size()};
  ASSERT_TRUE(SendMessage(p, PCM_SETCONTENTS, 0, (LPARAM)&load));
  Bytes image = Held(p);   // the bitmap's BMP file image
  EXPECT_TRUE(SendMessage(p, WM_COPY, 0, 0));
  EXPECT_EQ(MrvnObjectCount(), 0);   // the temporary object is gone again
  HWND q = Picture(100, 10, 60, 40, 201);
  EXPECT_TRUE(SendMessage(q, WM_PASTE, 0, 0));
  Bytes held = Held(q);
  int header = MRVNCREATESTATICOBJECTHEADER((DWORD)bmp.size(), nullptr, 0);
  EXPECT_EQ(header, 0);
  BYTE head[100];
  header = MRVNCREATESTATICOBJECTHEADER((DWORD)image.size(), head, sizeof head);
  ASSERT_GT(header, 0);
  Bytes expected(head, head + header);
  expected.insert(expected.end(), image.begin(), image.end());
  EXPECT_EQ(held, expected);
}

TEST_F(PictureObjects, OneDroppedFileBecomesAPackage) {
  HWND p = Picture(20, 20, 120, 60);
  SetWindowLong(p, GWL_EXSTYLE, GetWindowLong(p, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
  std::string one = MrvnTestFile("picobj", "one.txt", "first"), two = MrvnTestFile("picobj", "two.txt", "second");
  POINT at = TstClientToScreen(p, 30, 30);
  ASSERT_EQ(TstDropFiles(at.x, at.y, {one, two}), p);
  TstPump();
  EXPECT_NE(SendMessage(p, PCM_GETKIND, 0, 0), PIC_OBJECT);   // two files: refused
  EXPECT_TRUE(g_heard.empty());
  ASSERT_EQ(TstDropFiles(at.x, at.y, {one}), p);
  TstPump();
  EXPECT_EQ(SendMessage(p, PCM_GETKIND, 0, 0), PIC_OBJECT);
  std::string base = one.substr(one.rfind('/') + 1);
  for (char& ch : base) ch = (char)toupper((unsigned char)ch);   // the drop names files in DOS form
  EXPECT_EQ(Description(p), "Package: " + base);
  EXPECT_EQ(SendMessage(p, PCM_GETCHANGED, 0, 0), 1);
  EXPECT_EQ(g_heard, std::vector<WORD>{PCN_CHANGED});
  // a double click runs the primary verb: its program is not here, so nothing changes
  std::string shown;
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        *(std::string*)ctx = text;
        return IDOK;
      },
      &shown);
  g_heard.clear();
  SendMessage(p, WM_LBUTTONDBLCLK, 0, MAKELONG(10, 10));
  EXPECT_EQ(shown, "No program to Activate Contents Package objects is available here.");
  EXPECT_EQ(g_heard, std::vector<WORD>{PCN_DBLCLK});
  unlink(one.c_str());
  unlink(two.c_str());
}

TEST_F(PictureObjects, RunTimeNotificationsReloadOnlyWaitingObjects) {
  HWND p = Picture(20, 20, 120, 60);
  ASSERT_TRUE(LoadBytes(p, MrvnTestStored("FormidexNote", "", "v1")));
  DWORD held = (DWORD)SendMessage(p, PCM_GETHANDLE, 0, 0);
  // a second object of the window, still waiting for its data from the server
  DWORD waiting = MRVNINSERTOBJECT(0, g_doc, "FormidexSketch", 0, 0);
  OleSetObjectWindow(waiting, p);
  OleSetObjectFlags(waiting, OBJ_WAITING, TRUE);
  EXPECT_EQ(OleFindWindowObject(p, OBJ_WAITING), waiting);
  EXPECT_EQ(OleFindWindowObject(p, 0), held);
  // codes 2 and 3 change nothing
  for (int code : {2, 3}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(OleRunObjectNotify(waiting, code));
    EXPECT_EQ((DWORD)SendMessage(p, PCM_GETHANDLE, 0, 0), held);
    EXPECT_TRUE(OleTestObjectFlags(waiting, OBJ_WAITING));
  }
  g_heard.clear();
  EXPECT_TRUE(OleRunObjectNotify(waiting, 0));
  EXPECT_EQ((DWORD)SendMessage(p, PCM_GETHANDLE, 0, 0), waiting);
  EXPECT_FALSE(OleTestObjectFlags(waiting, OBJ_WAITING));
  EXPECT_EQ(g_heard, std::vector<WORD>{0x403});
  EXPECT_EQ(MrvnObjectCount(), 1);   // the object it held before went
  // a new inserted object replaces the waiting ones of its window
  DWORD stale = MRVNINSERTOBJECT(0, g_doc, "FormidexNote", 0, 0);
  OleSetObjectWindow(stale, p);
  OleSetObjectFlags(stale, OBJ_WAITING, TRUE);
  EXPECT_TRUE(PicContentInsertObject(p, "FormidexNote"));
  EXPECT_EQ(MrvnObjectCount(), 1);
  DestroyWindow(p);
  EXPECT_EQ(MrvnObjectCount(), 0);
}

}  // namespace
