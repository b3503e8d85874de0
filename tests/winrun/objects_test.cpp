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
#include "platform/vantor/number.h"
#include "runtime/array.h"
#include "tests/morven/objbytes.h"
#include "tests/winrun/winrun_fixture.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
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
  std::string one = MrvnTestFile("runobj", "one.txt", "one"), two = MrvnTestFile("runobj", "two.txt", "two");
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

// The object built-ins on a picture: the servers into an array whose upper bound stays when it is
// larger, a server's new object and a packaged file inserted, the verbs, a verb by name (an
// unknown name runs nothing; the empty name runs the first, whose program is missing), and the
// document's linked and active objects.
TEST_F(ObjectRunTest, TheObjectBuiltinsListInsertAndRunVerbs) {
  std::string file = MrvnTestFile("runobj", "doc.txt", "contents");
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM pic = Child(frm, ITYP_Pict, "picDoc", {{ITYP_PictEditable, "Yes"}});
  HITEM servers = Var(ITYP_StringVar, "aServers[51]"), verbs = Var(ITYP_StringVar, "aVerbs[1]");
  HITEM form = Var(ITYP_WindowVar, "hMain");
  Var(ITYP_WindowVar, "hPic");
  Var(ITYP_StringVar, "sFile");
  const char* names[] = {"nServers", "nVerbs", "nNoVerbs"};
  std::vector<HITEM> n;
  for (const char* name : names) n.push_back(Var(ITYP_NumberVar, name));
  const char* flags[] = {"bServer", "bBadServer", "bFile", "bNoFile", "bVerb", "bBadVerb", "bLinked", "bActive",
                         "bUpdate"};
  std::vector<HITEM> b;
  for (const char* name : flags) b.push_back(Var(ITYP_BooleanVar, name));
  std::string setFile = "sFile = '" + file + "'";
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"},
                        {0, SET, "hPic = KorGetFirstChild(hMain, TYPE_Picture)"},
                        {0, SET, setFile.c_str()},
                        {0, SET, "nNoVerbs = KorOLEGetVerbs(hPic, aVerbs)"},
                        {0, SET, "nServers = KorOLEGetServers(aServers)"},
                        {0, SET, "bBadServer = KorOLEServerInsert(hPic, 'No Such Server')"},
                        {0, SET, "bServer = KorOLEServerInsert(hPic, aServers[1])"},
                        {0, SET, "bNoFile = KorOLEFileInsert(hPic, sFile || '.none')"},
                        {0, SET, "bFile = KorOLEFileInsert(hPic, sFile)"},
                        {0, SET, "nVerbs = KorOLEGetVerbs(hPic, aVerbs)"},
                        {0, SET, "bBadVerb = KorOLEDoVerb(hPic, 'Dance')"},
                        {0, SET, "bVerb = KorOLEDoVerb(hPic, '')"},
                        {0, SET, "bLinked = KorOLEAnyLinked()"},
                        {0, SET, "bActive = KorOLEAnyActive(hWndNULL)"},
                        {0, SET, "bUpdate = KorOLEUpdateActive(hMain)"}});
  std::string shown;
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        *(std::string*)ctx = text;
        return IDOK;
      },
      &shown);
  Run();
  EXPECT_EQ(Number(n[2]), "0");   // no object yet
  EXPECT_EQ(Number(n[0]), std::to_string(MrvnClassCount()));
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  ASSERT_TRUE(ArrGetInfo(GetWord(Global(servers), 0), &kind, nullptr, &lower, &upper));
  EXPECT_EQ(upper, 50);
  EXPECT_TRUE(NumIsTrue(Global(b[0])));
  EXPECT_FALSE(NumIsTrue(Global(b[1])));
  EXPECT_TRUE(NumIsTrue(Global(b[2])));
  EXPECT_FALSE(NumIsTrue(Global(b[3])));
  EXPECT_EQ(Number(n[1]), "2");
  ASSERT_TRUE(ArrGetInfo(GetWord(Global(verbs), 0), &kind, nullptr, &lower, &upper));
  EXPECT_GE(upper, 1);   // raised to hold both verbs
  EXPECT_FALSE(NumIsTrue(Global(b[5])));
  EXPECT_FALSE(NumIsTrue(Global(b[4])));
  EXPECT_EQ(shown, "No program to Activate Contents Package objects is available here.");
  EXPECT_FALSE(NumIsTrue(Global(b[6])));
  EXPECT_FALSE(NumIsTrue(Global(b[7])));
  EXPECT_TRUE(NumIsTrue(Global(b[8])));
  HWND picture = RunGetControlWindow(Handle(form), AttrGetDlgItem(pic));
  char text[300];
  SendMessage(picture, PCM_DESCRIPTION, sizeof text, (LPARAM)text);
  EXPECT_EQ(std::string(text).rfind("Package: ", 0), 0u) << text;
  EXPECT_EQ(MrvnObjectCount(), 1);   // the server's object went when the file came
  unlink(file.c_str());
}

// The Object Menu entry of a form's menu: opening its popup fills it with the verbs of the
// focused picture's object, and a verb chosen runs on that object (its program is missing here);
// with the focus elsewhere the entry is grayed and its command runs nothing.
TEST_F(ObjectRunTest, TheObjectMenuOffersTheFocusedPicturesVerbs) {
  HITEM frm = Window(ITYP_FormWindow, "frmMain");
  HITEM pic = Child(frm, ITYP_Pict, "picDoc", {{ITYP_PictEditable, "Yes"}});
  HITEM field = Child(frm, ITYP_Field, "dfName");
  HITEM menu = OutlFindChild(frm, ITYP_Menu, FALSE);
  if (!menu) menu = Insert(frm, ITYP_Menu, "");
  HITEM edit = Insert(menu, ITYP_PopupMenu, "Edit");
  Insert(edit, ITYP_MenuItem, "Undo");
  Insert(edit, ITYP_ObjectMenu, "");
  DWORD made = MRVNINSERTOBJECT(0, objectClient_, "FormidexNote", 0, 0);
  ASSERT_TRUE(OleSaveObjectToOutline(pic, made));
  MRVNDELETEOBJECT(made);
  HITEM form = Var(ITYP_WindowVar, "hMain");
  On("KOM_AppStartup", {{0, SET, "hMain = KorCreateWindow(frmMain, hWndNULL)"}});
  // the menus and the verbs routed as the programs install them, for this test only
  struct Routing {
    Routing() { RunSetRoutingHooks(WobRoutingHooks()); }
    ~Routing() { RunSetRoutingHooks(nullptr); }
  } routing;
  std::vector<std::string> shown;
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        ((std::vector<std::string>*)ctx)->push_back(text);
        return IDOK;
      },
      &shown);
  Run();
  HWND main = Handle(form), picture = Control(form, pic);
  ASSERT_TRUE(picture);
  HMENU bar = GetMenu(main);
  ASSERT_TRUE(bar);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_TRUE(popup);
  char text[200] = "";
  GetMenuString(popup, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Object");   // as built, before any popup opened
  DWORD object = (DWORD)SendMessage(picture, PCM_GETHANDLE, 0, 0);
  ASSERT_TRUE(object);

  SetFocus(picture);
  SendMessage(main, WM_INITMENUPOPUP, (WPARAM)popup, MAKELONG(0, FALSE));
  HMENU verbs = GetSubMenu(popup, 1);
  ASSERT_TRUE(verbs);
  GetMenuString(popup, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Formidex Note &Object");
  ASSERT_EQ(GetMenuItemCount(verbs), MrvnVerbCount(object));
  for (int v = 0; v < MrvnVerbCount(object); v++) EXPECT_EQ(GetMenuItemID(verbs, v), 0x7000u + v);
  SendMessage(main, WM_COMMAND, 0x7001, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string("No program to ") + MrvnVerbName(object, 1) + " Formidex Note objects is available here.");
  EXPECT_EQ(SendMessage(picture, PCM_GETCHANGED, 0, 0), 0);   // a verb that could not run changes nothing

  // the focus in another control: no object, the entry grayed and its command runs nothing
  SetFocus(Control(form, field));
  SendMessage(main, WM_INITMENUPOPUP, (WPARAM)popup, MAKELONG(0, FALSE));
  EXPECT_FALSE(GetSubMenu(popup, 1));
  EXPECT_EQ(GetMenuItemID(popup, 1), 0x7000u);
  EXPECT_TRUE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED);
  SendMessage(main, WM_COMMAND, 0x7000, 0);
  EXPECT_EQ(shown.size(), 1u);
  TstSetMessageBoxScript(nullptr, nullptr);
}
