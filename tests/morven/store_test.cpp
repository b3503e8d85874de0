// The object store: stored bytes and the checks on the way back in, the document's walk and the
// objects of an unregistered client, the clipboard's embedded and linked forms, packaged files
// and files of stored bytes, the server's notifications, Insert Object, verbs, the menu entry and
// the placeholder drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/morven/morven.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"
#include "tests/morven/objbytes.h"

namespace {

// Drives the object store through its calls with two registered clients, one that records its
// notifications in g_notices and one without a notify procedure. A typical test makes an object,
// reads its stored bytes back and compares them with bytes built by hand. Dialogs and message
// boxes are answered by scripts set beforehand, and copies are made while the clipboard is open.
// Objects a test leaves behind are deleted when the fixture unregisters the clients.
typedef std::vector<BYTE> Bytes;

struct Notice {
  int code;
  DWORD object;
};
// Global because the notify procedure gets no pointer to the fixture; SetUp empties it before each
// test.
std::vector<Notice> g_notices;
// Keeps code and object in call order, so that a test can compare the whole sequence. The LPARAM
// is ignored.
LONG Record(int code, DWORD object, LPARAM) {
  g_notices.push_back({code, object});
  return TRUE;
}


// Asks for the size first, then copies into a buffer of exactly that many bytes. A wrong count
// fails the test, but the bytes are still returned.
Bytes BytesOf(DWORD object) {
  Bytes b(MRVNGETOBJECTSIZE(object));
  EXPECT_EQ(MRVNGETOBJECTBYTES(object, b.data(), (DWORD)b.size()), b.size());
  return b;
}

std::string Description(DWORD object) {
  char text[500];
  MRVNGETOBJECTDESCRIPTION(object, text, sizeof text);
  return text;
}


class Store : public ::testing::Test {
 protected:
  DWORD doc = 0, other = 0;
  void SetUp() override {
    TstBegin();
    ASSERT_TRUE(CtlRegisterClasses(0));
    g_notices.clear();
    doc = Register("doc one", Record);
    other = Register("doc two", nullptr);
  }
  void TearDown() override {
    MRVNUNREGISTERCLIENT(doc);
    MRVNUNREGISTERCLIENT(other);
    // Unregistering a client deletes its objects, so tests need not delete their own. A count
    // above 0 here means that an object outlived its client.
    EXPECT_EQ(MrvnObjectCount(), 0);
    TstEnd();
  }
  // The names and the version go into the raw record at their offsets, while notify is a member of
  // its own. A null proc registers a client without a notify procedure.
  static DWORD Register(const char* name, MRVNNOTIFYPROC proc) {
    MrvnClientRecord record = {};
    strcpy((char*)record.bytes + mcrDocName, name);
    strcpy((char*)record.bytes + mcrModuleName, "test");
    SetWord(record.bytes, mcrVersion, 16);
    record.notify = proc;
    return MRVNREGISTERCLIENT(&record);
  }
};

TEST_F(Store, StoredBytesComeBackAsTheSameObject) {
  // 39 is 16 bytes of header, 12 for the class, 7 for the name and 4 for the data. The temporary
  // vector lives until the call has returned, so its pointer stays valid for that long.
  DWORD a = MRVNCREATEOBJECT(doc, MrvnTestStored("FormidexNote", "minutes", "text").data(), 39, 1);
  ASSERT_NE(a, 0u);
  EXPECT_STREQ(MrvnObjectClass(a), "FormidexNote");
  EXPECT_EQ(Description(a), "Formidex Note: minutes");
  EXPECT_EQ(BytesOf(a), MrvnTestStored("FormidexNote", "minutes", "text"));
  // a buffer too small gets nothing
  BYTE small[20];
  EXPECT_EQ(MRVNGETOBJECTBYTES(a, small, sizeof small), 0u);
  // the copy made from the bytes is a new object of its own
  Bytes bytes = BytesOf(a);
  DWORD b = MRVNCREATEOBJECT(doc, bytes.data(), (DWORD)bytes.size(), 1);
  EXPECT_NE(b, a);
  EXPECT_EQ(BytesOf(b), bytes);
  // the program's longs: indexes 0, 4, 8, 12 and nothing else
  EXPECT_TRUE(MRVNSETLONG(a, 12, 7));
  EXPECT_TRUE(MRVNSETLONG(a, 4, 6));
  EXPECT_FALSE(MRVNSETLONG(a, 2, 1));
  EXPECT_FALSE(MRVNSETLONG(a, 16, 1));
  EXPECT_EQ(MRVNGETLONG(a, 12), 7);
  EXPECT_EQ(MRVNGETLONG(a, 4), 6);
  // The longs of a were set after b was made, and b still reads 0: they belong to one object.
  EXPECT_EQ(MRVNGETLONG(b, 12), 0);
  // a linked object says so
  Bytes link = MrvnTestStored("FormidexSketch", "plan", "", MOB_LINKED);
  EXPECT_EQ(Description(MRVNCREATEOBJECT(doc, link.data(), (DWORD)link.size(), 1)), "Linked Formidex Sketch: plan");
  // an unregistered document makes nothing
  EXPECT_EQ(MRVNCREATEOBJECT(0x1234, bytes.data(), (DWORD)bytes.size(), 1), 0u);
}

TEST_F(Store, BytesThatAreNotOursAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes good = MrvnTestStored("FormidexNote", "n", "data");
  // Changes one header field in a copy of good, so that such a case differs from accepted bytes in
  // that field alone.
  auto with = [&](size_t at, DWORD v, int width) {
    Bytes b = good;
    if (width == 2) SetWord(b.data(), at, (WORD)v);
    else SetDword(b.data(), at, v);
    return b;
  };
  // good is 16 + 12 + 1 + 4 = 33 bytes. These two have 32 and 34 bytes while their headers still
  // add up to 33, so the lengths must match the size exactly.
  Bytes shorter(good.begin(), good.end() - 1), longer = good;
  longer.push_back(0);
  // The data length 0xFFFFFFF0 is there for wrap-around: added to the 29 bytes before the data in
  // 32 bits it gives 13, which would pass a plain test against the 33 bytes present.
  const Case kCases[] = {
      {"too short for the header", Bytes(good.begin(), good.begin() + 15)},
      {"wrong magic", with(mobMagic, 0x4F56524E, 4)},
      {"wrong version", with(mobVersion, 2, 2)},
      {"unknown flag", with(mobFlags, 2, 2)},
      {"no class", with(mobClassLength, 0, 2)},
      {"class over its limit", with(mobClassLength, 80, 2)},
      {"name over its limit", with(mobNameLength, 260, 2)},
      {"data length past the end", with(mobDataLength, 0xFFFFFFF0, 4)},
      {"lengths short of the size", longer},
      {"lengths past the size", shorter},
      {"unknown class", MrvnTestStored("SomethingElse", "", "x")},
      {"control character in the name", MrvnTestStored("FormidexNote", "a\nb", "")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MRVNCREATEOBJECT(doc, c.bytes.data(), (DWORD)c.bytes.size(), 1), 0u);
  }
  EXPECT_EQ(MRVNCREATEOBJECT(doc, nullptr, 40, 1), 0u);
  // A refusal must leave no object behind in the store.
  EXPECT_EQ(MrvnObjectCount(), 0);
}

TEST_F(Store, TheWalkGoesThroughOneDocumentAndSurvivesDeletingAsItGoes) {
  DWORD a = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  // Made between a and b but owned by the other document, so a walk that ignored the owner would
  // return it after a.
  DWORD x = MRVNINSERTOBJECT(0, other, "FormidexNote", 0, 0);
  DWORD b = MRVNINSERTOBJECT(0, doc, "FormidexSketch", 0, 0);
  ASSERT_TRUE(a && b && x);
  EXPECT_EQ(MRVNENUMOBJECTS(doc, 0), a);
  EXPECT_EQ(MRVNENUMOBJECTS(doc, a), b);
  EXPECT_EQ(MRVNENUMOBJECTS(doc, b), 0u);
  EXPECT_EQ(MRVNENUMOBJECTS(other, 0), x);
  // the next one is fetched before the current one goes
  for (DWORD o = MRVNENUMOBJECTS(doc, 0), next; o; o = next) {
    next = MRVNENUMOBJECTS(doc, o);
    EXPECT_TRUE(MRVNDELETEOBJECT(o));
  }
  EXPECT_EQ(MRVNENUMOBJECTS(doc, 0), 0u);
  // A handle already deleted is refused. The one object still counted below is x.
  EXPECT_FALSE(MRVNDELETEOBJECT(a));
  EXPECT_EQ(MrvnObjectCount(), 1);
  // unregistering a client deletes its objects
  MRVNUNREGISTERCLIENT(other);
  EXPECT_EQ(MrvnObjectCount(), 0);
}

TEST_F(Store, TheClipboardOffersLinksOnlyForObjectsWithASource) {
  DWORD note = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  std::string path = MrvnTestFile("morven", "a.txt", "hello");
  // A package has the file it came from as its source and the note has none; the link checks below
  // turn on that difference.
  DWORD package = MRVNPACKAGEFILE(doc, path.c_str());
  ASSERT_TRUE(note && package);
  // The description shows what follows the last slash, although the object stores the whole path
  // as its name.
  EXPECT_EQ(Description(package), "Package: " + path.substr(path.rfind('/') + 1));

  ASSERT_TRUE(OpenClipboard(0));
  // Clears the forms left by an earlier copy, which could otherwise satisfy the checks that
  // follow.
  EmptyClipboard();
  EXPECT_TRUE(MRVNCOPY(note));
  CloseClipboard();
  EXPECT_TRUE(MRVNCANPASTEEMBEDDEDOBJECT());
  EXPECT_FALSE(MRVNCANPASTELINKEDOBJECT());
  EXPECT_TRUE(MRVNCANPASTESPECIAL());
  EXPECT_EQ(MRVNPASTELINKEDOBJECT(doc), 0u);
  DWORD pasted = MRVNPASTEOBJECT(doc);
  ASSERT_NE(pasted, 0u);
  EXPECT_EQ(BytesOf(pasted), BytesOf(note));

  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  EXPECT_TRUE(MRVNCOPY(package));
  CloseClipboard();
  EXPECT_TRUE(MRVNCANPASTELINKEDOBJECT());
  DWORD link = MRVNPASTELINKEDOBJECT(doc);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(Description(link).rfind("Linked Package: ", 0), 0u);
  EXPECT_TRUE(MRVNHASLINKEDOBJECTS(doc));
  EXPECT_FALSE(MRVNHASLINKEDOBJECTS(other));

  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(MRVNCANPASTESPECIAL());
  EXPECT_EQ(MRVNPASTESPECIAL(0, doc), 0u);
  unlink(path.c_str());
}

TEST_F(Store, FilesArePackagedOrReadBackAsStoredBytes) {
  // The length 3 keeps the embedded zero byte; without it the string would end after the first
  // letter. The file's contents must come through as bytes, not as text.
  std::string plain = MrvnTestFile("morven", "plain.txt", std::string("a\0b", 3));
  DWORD package = MRVNPASTEFROM(0, doc, plain.c_str());
  ASSERT_NE(package, 0u);
  EXPECT_STREQ(MrvnObjectClass(package), "Package");
  EXPECT_EQ(BytesOf(package), MrvnTestStored("Package", plain, std::string("a\0b", 3)));

  // 33 is 16 + 12 + 0 + 5, as the name is empty.
  DWORD note = MRVNCREATEOBJECT(doc, MrvnTestStored("FormidexNote", "", "words").data(), 33, 1);
  std::string saved = MrvnTestFile("morven", "note.obj", "");
  EXPECT_TRUE(MRVNCOPYTO(0, note, saved.c_str()));
  // The file holds stored bytes, so it comes back as the note itself and not as a package around a
  // file.
  DWORD back = MRVNPASTEFROM(0, doc, saved.c_str());
  EXPECT_STREQ(MrvnObjectClass(back), "FormidexNote");
  EXPECT_EQ(BytesOf(back), BytesOf(note));

  EXPECT_EQ(MRVNPACKAGEFILE(doc, (plain + ".absent").c_str()), 0u);
  EXPECT_EQ(MRVNPASTEFROM(0, doc, (plain + ".absent").c_str()), 0u);
  EXPECT_EQ(MRVNPACKAGEFILE(doc, ""), 0u);
  unlink(plain.c_str());
  unlink(saved.c_str());
}

TEST_F(Store, TheServerTellsTheClientWhatHappened) {
  DWORD a = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  EXPECT_FALSE(MRVNISOBJECTACTIVE(a));
  EXPECT_FALSE(MRVNUPDATEOBJECT(a));   // not open: nothing to bring up to date
  EXPECT_TRUE(MrvnTestServerEvent(a, MRVN_OPENED, nullptr, 0, nullptr));
  EXPECT_TRUE(MRVNISOBJECTACTIVE(a));
  // Opening makes the object active but sends no notice.
  EXPECT_TRUE(g_notices.empty());
  const BYTE data[] = {'n', 'e', 'w'};
  EXPECT_TRUE(MrvnTestServerEvent(a, MRVN_CHANGED, data, 3, nullptr));
  EXPECT_TRUE(MRVNUPDATEOBJECT(a));
  EXPECT_TRUE(MrvnTestServerEvent(a, MRVN_RENAMED, nullptr, 0, "renamed"));
  EXPECT_TRUE(MrvnTestServerEvent(a, MRVN_CLOSED, nullptr, 0, nullptr));
  EXPECT_FALSE(MRVNISOBJECTACTIVE(a));
  ASSERT_EQ(g_notices.size(), 4u);
  // The four calls after opening gave four notices, in call order: 0 for the change, 1 for the
  // update, 3 for the rename and 2 for the close.
  const int codes[] = {0, 1, 3, 2};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(g_notices[i].code, codes[i]);
    EXPECT_EQ(g_notices[i].object, a);
  }
  // The name and the data sent by the server are now part of the object's own stored bytes.
  EXPECT_EQ(BytesOf(a), MrvnTestStored("FormidexNote", "renamed", "new"));
  EXPECT_FALSE(MrvnTestServerEvent(a, 4, nullptr, 0, nullptr));
  EXPECT_FALSE(MrvnTestServerEvent(0x99, MRVN_SAVED, nullptr, 0, nullptr));
}

TEST_F(Store, InsertObjectMakesOneOfOurClasses) {
  EXPECT_STREQ(MrvnObjectClass(MRVNINSERTOBJECT(0, doc, "FormidexSketch", 0, 0)), "FormidexSketch");
  EXPECT_EQ(MRVNINSERTOBJECT(0, doc, "NoSuchClass", 0, 0), 0u);
  EXPECT_EQ(MRVNINSERTOBJECT(0, doc, "Package", 0, 0), 0u);   // a package needs its file
  EXPECT_EQ(MRVNINSERTOBJECT(0, 0x42, "FormidexNote", 0, 0), 0u);
  // the dialog lists the classes that can be made new; the second is picked and Enter takes it;
  // a dialog left alone is cancelled
  struct Script {
    int step = 0;
    std::string caption;
    int count = 0;
    // Called by the modal loop; step lets only the first call act. The caption and the count are
    // kept in the struct because the dialog is gone by the time the test checks them.
    static BOOL Pick(void* ctx) {
      Script* s = (Script*)ctx;
      HWND dlg = GetActiveWindow();
      if (s->step++ != 0 || !dlg) return FALSE;
      s->caption = TstWindowText(dlg);
      s->count = (int)SendDlgItemMessage(dlg, 100, LB_GETCOUNT, 0, 0);
      SendDlgItemMessage(dlg, 100, LB_SETCURSEL, 1, 0);
      TstKeyDown(VK_RETURN, '\r');
      TstKeyUp(VK_RETURN);
      return TRUE;
    }
  } script;
  TstSetModalScript(Script::Pick, &script);
  EXPECT_STREQ(MrvnObjectClass(MRVNINSERTOBJECT(0, doc, nullptr, 0, 0)), "FormidexSketch");
  EXPECT_EQ(script.caption, "Insert Object");
  EXPECT_EQ(script.count, MrvnClassCount() - 1);   // not "Package"
  // With no script set, the next dialog is left alone and the call below returns 0.
  TstSetModalScript(nullptr, nullptr);
  EXPECT_EQ(MRVNINSERTOBJECT(0, doc, nullptr, 0, 0), 0u);
  // A null buffer asks only for the number of servers. Turning each description back into its
  // class name works only while no two classes share a description.
  for (int i = 0, n = MRVNENUMSERVERS(nullptr, 0); i < n; i++) {
    SCOPED_TRACE(i);
    char cls[80];
    std::string description = MrvnClassDescription(MrvnClassName(i));
    EXPECT_TRUE(MRVNCLASSNAMEOFSERVERDESC(description.c_str(), cls, sizeof cls));
    EXPECT_STREQ(cls, MrvnClassName(i));
  }
}

TEST_F(Store, VerbsSayThatTheirProgramIsMissing) {
  DWORD a = MRVNINSERTOBJECT(0, doc, "FormidexNote", 0, 0);
  // Verbs are numbered from 0, so 0 and 1 exist and 2, tried below, does not.
  ASSERT_EQ(MrvnVerbCount(a), 2);
  EXPECT_STREQ(MrvnVerbName(a, 0), "Edit");
  std::string shown;
  // Answers the message box with IDOK and hands its text to shown through ctx.
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        *(std::string*)ctx = text;
        return IDOK;
      },
      &shown);
  EXPECT_FALSE(MRVNDOOBJECTVERB(a, 0, TRUE, TRUE, 0, 0, 0));
  EXPECT_EQ(shown, "No program to Edit Formidex Note objects is available here.");
  // Emptied so that a new message could be noticed: a verb out of range fails without showing one.
  shown.clear();
  EXPECT_FALSE(MRVNDOOBJECTVERB(a, 2, TRUE, TRUE, 0, 0, 0));
  EXPECT_EQ(shown, "");

  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 1, "Cu&t");
  AppendMenu(menu, MF_STRING, 2, "placeholder");
  char text[200];
  // With object 0 the entry at position 1 loses its placeholder text and becomes a greyed one.
  EXPECT_TRUE(MRVNSETMENUSTATE(menu, doc, 0, 1, 500, 10));
  GetMenuString(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Object");
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
  // The last argument now allows a single id, starting at 500, so one of the note's two verbs gets
  // into the submenu.
  EXPECT_TRUE(MRVNSETMENUSTATE(menu, doc, a, 1, 500, 1));
  GetMenuString(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Formidex Note &Object");
  HMENU verbs = GetSubMenu(menu, 1);
  ASSERT_NE(verbs, (HMENU)0);
  EXPECT_EQ(GetMenuItemCount(verbs), 1);   // as many as the entry's ids allow
  EXPECT_EQ(GetMenuItemID(verbs, 0), 500u);
  // This destroys the attached submenu too, so verbs needs no call of its own.
  DestroyMenu(menu);
}

TEST_F(Store, TheObjectDrawsAsALabelledPanel) {
  DWORD a = MRVNINSERTOBJECT(0, doc, "FormidexSketch", 0, 0);
  HDC screen = GetDC(0);
  HDC hdc = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
  // compatible with it would have no colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, 120, 60);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(hdc, bm);
  // Leaves a margin of 10 pixels on every side of the bitmap. The right and bottom edges are
  // exclusive, so the last pixel inside is (109, 49).
  RECT r = {10, 10, 110, 50};
  EXPECT_TRUE(MRVNDRAWOBJECTSUBST(a, hdc, &r, 0));
  EXPECT_EQ(GetPixel(hdc, 10, 10), RGB(0, 0, 128));     // the ring
  EXPECT_EQ(GetPixel(hdc, 12, 48), RGB(255, 255, 224)); // the panel
  // Counts pixels of the ring's colour starting two pixels inside the rectangle, so that the ring
  // itself adds nothing to the sum.
  int ink = 0;
  for (int y = 12; y < 48; y++)
    for (int x = 12; x < 108; x++) ink += GetPixel(hdc, x, y) == RGB(0, 0, 128);
  EXPECT_GT(ink, 20);   // the label
  EXPECT_EQ(GetPixel(hdc, 5, 5), GetPixel(hdc, 115, 55));   // nothing outside
  // The bitmap has to leave the DC first, since GDI does not delete one that is still selected.
  SelectObject(hdc, old);
  DeleteObject(bm);
  DeleteDC(hdc);
  RECT bounds;
  EXPECT_TRUE(MRVNQUERYBOUNDS(a, &bounds));
  EXPECT_GT(bounds.right, 0);
  EXPECT_FALSE(MRVNDRAWOBJECTSUBST(0, hdc, &r, 0));
}

}  // namespace
