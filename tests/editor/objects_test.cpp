// The development environment's object commands on the picture items of gallery.apt: its stored
// object shown at design time; Insert Object stores the object's bytes in the outline and its
// description as the File Name, and the object comes back from the saved file; inserting over an
// object replaces it; Paste Link needs a link; the Edit menu's tests want exactly one object item;
// Clear; a server's save of an object whose item is not selected selects it; the question before
// saving; closing an outline deletes its objects; deleting a picture item deletes its waiting
// objects; the options box's object commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/chooser.h"
#include "editor/chooserint.h"
#include "editor/clipboard.h"
#include "editor/objects.h"
#include "editor/oed.h"
#include "editor/view.h"
#include "fed/designops.h"
#include "fed/picture.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "platform/morven/morven.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menu/menu.h"
#include "resources/fdxids.h"
#include "tests/editor/items.h"
#include "tests/editor/started.h"
#include "tests/filetext.h"

namespace {

typedef std::vector<BYTE> Bytes;

class ObjectCommands : public StartedIde {
 protected:
  std::string target;
  void SetUp() override {
    StartedIde::SetUp();
    // a copy of the gallery, so that saving it leaves the sample alone (its external pictures
    // are not found there: their boxes are recorded)
    target = std::string(testing::TempDir()) + "objtest_" + std::to_string(getpid()) + ".apt";
    std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/gallery.apt");
    FILE* f = fopen(target.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    ASSERT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
    TstPump();
    Boxes().clear();
  }
  void TearDown() override {
    remove(target.c_str());
    StartedIde::TearDown();
  }
  HITEM Logo() { return FindByValue(ITYP_Pict, "picLogo"); }
  HWND WindowOf(HITEM item) { return OutlGetItemHwnd(item); }
  static Bytes Held(HWND picture) {
    Bytes b(SendMessage(picture, PCM_GETSIZE, 0, 0));
    SendMessage(picture, PCM_GETBYTES, b.size(), (LPARAM)b.data());
    return b;
  }
  static std::string FileName(HITEM item) {
    char text[600] = "";
    AttrGetChildText(item, ITYP_PictFile, text, sizeof text);
    return text;
  }
  // The objects of the document that belong to the item.
  static int Objects(HITEM item) {
    int n = 0;
    for (DWORD o = MRVNENUMOBJECTS(OedObjectClient(), 0); o; o = MRVNENUMOBJECTS(OedObjectClient(), o))
      n += OleGetObjectItem(o) == item;
    return n;
  }
  static void Copy(DWORD object) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    MRVNCOPY(object);
    CloseClipboard();
  }
};

}  // namespace

TEST_F(ObjectCommands, AnInsertedObjectIsStoredAndComesBackFromTheSavedFile) {
  // the sample's stored object shows in its design window, bound to its item
  HITEM note = FindByValue(ITYP_Pict, "picNote");
  ASSERT_NE(note, 0u);
  ASSERT_EQ(SendMessage(WindowOf(note), PCM_GETKIND, 0, 0), PIC_OBJECT);
  DWORD sample = (DWORD)SendMessage(WindowOf(note), PCM_GETHANDLE, 0, 0);
  EXPECT_TRUE(OleTestObjectFlags(sample, OBJ_DESIGN));
  EXPECT_EQ(OleGetObjectItem(sample), note);
  EXPECT_EQ(FileName(note), "Formidex Note");
  HITEM logo = Logo();
  ASSERT_NE(logo, 0u);
  EXPECT_FALSE(OleCurItemIsObjectItem(0));
  EXPECT_FALSE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));   // nothing selected
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  ASSERT_TRUE(OleCurItemIsObjectItem(0));
  EXPECT_FALSE(OleCurItemHasObject(0));
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  HWND picture = WindowOf(logo);
  ASSERT_TRUE(picture);
  EXPECT_EQ(SendMessage(picture, PCM_GETKIND, 0, 0), PIC_OBJECT);
  DWORD object = OleCurItemObject(0);
  ASSERT_NE(object, 0u);
  EXPECT_TRUE(OleTestObjectFlags(object, OBJ_DESIGN));
  EXPECT_EQ(OleGetObjectItem(object), logo);
  EXPECT_EQ(FileName(logo), "Formidex Note");
  EXPECT_EQ(AttrGetChoiceOrDefault(logo, ITYP_PictStore), 1);
  WORD res = AttrGetResourceInDoc(0, logo, ITYP_PictFile);
  WORD kind = 0;
  ASSERT_TRUE(ResGetType(0, res, &kind));
  EXPECT_EQ(kind, RES_OLE);
  EXPECT_EQ(ResGetLong(0, res), PIC_OBJECT);
  Bytes stored = Held(picture);

  // inserting again replaces the object
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexSketch"));
  EXPECT_EQ(FileName(logo), "Formidex Sketch");
  EXPECT_EQ(Objects(logo), 1);
  stored = Held(picture);

  // saved and opened again, the design window shows the object from its stored bytes
  EXPECT_TRUE(OedFileSaveAs(FALSE));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];   // no object is open: no question
  EXPECT_NE(TstReadFile(target).find("File Name: Formidex Sketch"), std::string::npos);
  ASSERT_EQ(OedFileOpen(target.c_str(), 0, 0), 1);
  TstPump();
  HITEM again = Logo();
  ASSERT_NE(again, 0u);
  HWND shown = WindowOf(again);
  ASSERT_TRUE(shown);
  EXPECT_EQ(SendMessage(shown, PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(Held(shown), stored);
  if (const char* shot = getenv("FDX_SCREENSHOT")) TstSaveScreenshot(shot);

  // Clear takes the object, its stored bytes and its description away
  EdcSelectItem(again, TRUE, TRUE, TRUE, 0);
  EXPECT_TRUE(OleClearCurObject(0));
  EXPECT_NE(SendMessage(shown, PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(AttrGetResourceInDoc(0, again, ITYP_PictFile), 0);
  EXPECT_EQ(FileName(again), "");
  EXPECT_FALSE(OleClearCurObject(0));
}

TEST_F(ObjectCommands, PasteNeedsOneObjectItemAndTheRightKindOnTheClipboard) {
  HITEM logo = Logo();
  DWORD note = MRVNINSERTOBJECT(0, OedObjectClient(), "FormidexNote", 0, 0);
  Copy(note);
  MRVNDELETEOBJECT(note);
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  EXPECT_TRUE(OleCanPasteObject(0, 1));
  EXPECT_FALSE(OleCanPasteObject(0, 2));
  // Paste Link with only an embeddable object does nothing
  EXPECT_FALSE(EdcCanPasteLink(OedFrameWindow()));
  EXPECT_FALSE(OlePasteObject(0, 2));
  EXPECT_NE(SendMessage(WindowOf(logo), PCM_GETKIND, 0, 0), PIC_OBJECT);
  // with a second item selected nothing is an object item
  HITEM other = OutlGetNextSibling(logo) ? OutlGetNextSibling(logo) : OutlGetPrevSibling(logo);
  ASSERT_NE(other, 0u);
  EdcSelectItem(other, TRUE, TRUE, FALSE, 0);
  EXPECT_FALSE(OleCanPasteObject(0, 1));
  EXPECT_FALSE(OlePasteObject(0, 1));
  // Edit Paste of the frame takes the object into the one selected picture; an included picture
  // never counts as an object item
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  OutlSetIncluded(logo, TRUE);
  EXPECT_FALSE(OleCurItemIsObjectItem(0));
  EXPECT_FALSE(OleCanPasteObject(0, 1));
  OutlSetIncluded(logo, FALSE);
  EdcPaste(OedFrameWindow());
  EXPECT_EQ(SendMessage(WindowOf(logo), PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(FileName(logo), "Formidex Note");
  // a package offers a link: Paste Link makes a linked object
  std::string path = std::string(testing::TempDir()) + "objlink_" + std::to_string(getpid()) + ".txt";
  FILE* f = fopen(path.c_str(), "wb");
  fputs("linked", f);
  fclose(f);
  DWORD package = MRVNPACKAGEFILE(OedObjectClient(), path.c_str());
  Copy(package);
  MRVNDELETEOBJECT(package);
  EXPECT_TRUE(EdcCanPasteLink(OedFrameWindow()));
  EdcPasteLink(OedFrameWindow());
  EXPECT_EQ(FileName(logo).rfind("Linked Package: ", 0), 0u) << FileName(logo);
  EXPECT_TRUE(OleCopyCurObject(0, OedFrameWindow(), TRUE));
  remove(path.c_str());
}

TEST_F(ObjectCommands, AServerThatSavesAnUnselectedObjectSelectsItsItem) {
  HITEM logo = Logo();
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  DWORD object = OleCurItemObject(0);
  HITEM other = OutlGetNextSibling(logo) ? OutlGetNextSibling(logo) : OutlGetPrevSibling(logo);
  EdcSelectItem(other, TRUE, TRUE, TRUE, 0);
  ASSERT_FALSE(OutlIsSelected(logo));
  const BYTE data[] = {'n', 'e', 'w'};
  ASSERT_TRUE(MrvnTestServerEvent(object, MRVN_OPENED, nullptr, 0, nullptr));
  ASSERT_TRUE(MrvnTestServerEvent(object, MRVN_CHANGED, data, 3, nullptr));
  EXPECT_TRUE(OutlIsSelected(logo));
  EXPECT_FALSE(OutlIsSelected(other));
  EXPECT_FALSE(OleTestObjectFlags(object, OBJ_WAITING));   // its data came back
  // the stored bytes follow the server
  WORD res = AttrGetResourceInDoc(0, logo, ITYP_PictFile);
  DWORD size = 0;
  BYTE* bytes = ResGetData(0, res, &size);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(size, MRVNGETOBJECTSIZE(object));
  EXPECT_EQ(std::string((char*)bytes + size - 3, 3), "new");
  MemFreeHeadered(bytes);
  // a rename updates the description
  ASSERT_TRUE(MrvnTestServerEvent(object, MRVN_RENAMED, nullptr, 0, "agenda"));
  EXPECT_EQ(FileName(logo), "Formidex Note: agenda");

  // Save asks about the open object; No saves without updating
  Boxes().clear();
  EXPECT_TRUE(OedFileSaveAs(FALSE));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("update the embedded objects in"), std::string::npos) << Boxes()[0];
  // an open object of another outline asks nothing
  OleSetObjectItem(0x7C, object, logo);
  Boxes().clear();
  EXPECT_TRUE(OedFileSaveAs(FALSE));
  EXPECT_TRUE(Boxes().empty());
  OleSetObjectItem(DocGetCurrent(), object, logo);
}

TEST_F(ObjectCommands, ClosingAnOutlineOrDeletingAnItemTakesItsObjects) {
  HITEM logo = Logo();
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  DWORD mine = OleCurItemObject(0);
  // an object of another open outline, and one still waiting for the item's data
  DWORD foreign = MRVNINSERTOBJECT(0, OedObjectClient(), "FormidexNote", 0, 0);
  OleSetObjectFlags(foreign, OBJ_DESIGN | OBJ_WAITING, TRUE);
  OleSetObjectItem(0x7C, foreign, logo);
  HITEM other = FindByValue(ITYP_Pict, "picMono");
  ASSERT_NE(other, 0u);
  DWORD waiting = MRVNINSERTOBJECT(0, OedObjectClient(), "FormidexSketch", 0, 0);
  OleLinkToItem(0, waiting, other);
  FedDeleteItemCur(other);
  EXPECT_EQ(MrvnObjectClass(waiting), std::string());   // gone with its item
  EXPECT_STREQ(MrvnObjectClass(mine), "FormidexNote");   // the other item's stays
  OleDeleteAppObjects();
  EXPECT_EQ(MrvnObjectClass(mine), std::string());
  EXPECT_STREQ(MrvnObjectClass(foreign), "FormidexNote");
  MRVNDELETEOBJECT(foreign);
}

// The options box's object commands act on the selected picture: Paste takes the clipboard's
// object, Cut copies and clears it, Clear without an object does nothing.
TEST_F(ObjectCommands, TheChoosersObjectCommands) {
  HITEM logo = Logo();
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  auto entry = [](BYTE kind) {
    for (int i = 0; OedChooserTable[i].kind != OCK_END; i++)
      if (OedChooserTable[i].attrType == ITYP_PictFile && OedChooserTable[i].kind == kind) return i;
    return -1;
  };
  DWORD note = MRVNINSERTOBJECT(0, OedObjectClient(), "FormidexNote", 0, 0);
  Copy(note);
  MRVNDELETEOBJECT(note);
  ASSERT_NE(OedBuildChooserMenu(logo, FALSE), (HMENU)0);
  OedChooserCommand(OedChooserTable[entry(OCK_PASTE_OBJECT)].base);
  EXPECT_EQ(SendMessage(WindowOf(logo), PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_EQ(FileName(logo), "Formidex Note");
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  OedChooserCommand(OedChooserTable[entry(OCK_CUT_OBJECT)].base);
  EXPECT_NE(SendMessage(WindowOf(logo), PCM_GETKIND, 0, 0), PIC_OBJECT);
  EXPECT_TRUE(MRVNCANPASTEEMBEDDEDOBJECT());   // the cut object is on the clipboard
  OedChooserCommand(OedChooserTable[entry(OCK_CLEAR_OBJECT)].base);
  EXPECT_EQ(FileName(logo), "");
  OedFreeChooserMenu();
}

// The object verb entry of the frame's Edit menu and the options box's verb entries: the verbs of
// the selected picture's object, grayed without one; a chosen verb runs on the object; the options
// box's Clear fills its verb entries again.
TEST_F(ObjectCommands, TheVerbEntriesOfTheEditMenuAndTheChooser) {
  HITEM logo = Logo();
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  HMENU bar = GetMenu(OedFrameWindow());
  ASSERT_TRUE(bar);
  HMENU edit = 0;
  int position = -1;
  for (int i = 0; i < GetMenuItemCount(bar) && position < 0; i++)
    for (int k = 0; GetSubMenu(bar, i) && k < GetMenuItemCount(GetSubMenu(bar, i)); k++)
      if (GetMenuItemID(GetSubMenu(bar, i), k) == IDM_OBJECTVERB) {
        edit = GetSubMenu(bar, i);
        position = k;
      }
  ASSERT_GE(position, 0);
  auto entryText = [&] {
    char text[200] = "";
    GetMenuString(edit, position, text, sizeof text, MF_BYPOSITION);
    return std::string(text);
  };
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)bar, 0);
  EXPECT_EQ(entryText(), "&Object");   // a picture without an object
  EXPECT_FALSE(GetSubMenu(edit, position));
  EXPECT_TRUE(GetMenuState(edit, position, MF_BYPOSITION) & MF_GRAYED);

  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  std::vector<std::string> shown;   // the store's messages
  TstSetMessageBoxScript(
      [](HWND, LPCSTR text, LPCSTR, UINT, void* ctx) -> int {
        ((std::vector<std::string>*)ctx)->push_back(text);
        return IDOK;
      },
      &shown);
  SendMessage(OedFrameWindow(), WM_INITMENU, (WPARAM)bar, 0);
  EXPECT_EQ(entryText(), "Formidex Note &Object");
  HMENU verbs = GetSubMenu(edit, position);
  ASSERT_TRUE(verbs);
  ASSERT_EQ(GetMenuItemCount(verbs), 2);
  EXPECT_EQ(GetMenuItemID(verbs, 0), (UINT)IDM_FIRSTVERB);
  EXPECT_EQ(GetMenuItemID(verbs, 1), (UINT)IDM_FIRSTVERB + 1);
  EXPECT_FALSE(GetMenuState(verbs, 1, MF_BYPOSITION) & MF_GRAYED);
  shown.clear();
  SendMessage(OedFrameWindow(), WM_COMMAND, IDM_FIRSTVERB + 1, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "No program to Open Formidex Note objects is available here.");

  // the options box: one copied entry for the object with its verbs below it
  int entry = -1;
  for (int i = 0; OedChooserTable[i].kind != OCK_END; i++)
    if (OedChooserTable[i].kind == OCK_VERBS) entry = i;
  ASSERT_GE(entry, 0);
  auto copied = [] {
    std::vector<std::string> texts;
    for (const OedChooserDraw& d : g_chooser.draws)
      if (d.kind == OCD_COPIED) texts.push_back(d.text + (d.gray ? " (gray)" : "") + (d.popup ? " >" : ""));
    return texts;
  };
  ASSERT_NE(OedBuildChooserMenu(logo, FALSE), (HMENU)0);
  EXPECT_EQ(copied(), (std::vector<std::string>{"Formidex Note &Object >", "Edit", "Open"}));
  UINT base = OedChooserTable[entry].base;
  EXPECT_EQ(base % 16, 0u);
  shown.clear();
  OedChooserCommand(base + 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "No program to Edit Formidex Note objects is available here.");
  // Clear takes the object: the verb entry is built again, grayed, and runs nothing
  for (int i = 0; OedChooserTable[i].kind != OCK_END; i++)
    if (OedChooserTable[i].attrType == ITYP_PictFile && OedChooserTable[i].kind == OCK_CLEAR_OBJECT)
      OedChooserCommand(OedChooserTable[i].base);
  EXPECT_FALSE(OleCurItemHasObject(0));
  EXPECT_EQ(copied().back(), "&Object (gray)");
  shown.clear();
  OedChooserCommand(base + 0);
  EXPECT_TRUE(shown.empty());
  OedFreeChooserMenu();
  TstSetMessageBoxScript(nullptr, nullptr);
}

// The frame's Edit > Clear deletes the selected picture item with its window (the options box's
// Clear is the one that clears only the object); Undo brings the item back with its stored object.
TEST_F(ObjectCommands, EditClearDeletesThePictureItem) {
  // the picture items that show an object
  auto showing = [] {
    int n = 0;
    for (HITEM it = OutlDocRoot(); it; it = OutlNextInTreeRaw(it))
      if (OutlItemType(it) == ITYP_Pict && OutlGetItemHwnd(it))
        n += SendMessage(OutlGetItemHwnd(it), PCM_GETKIND, 0, 0) == PIC_OBJECT;
    return n;
  };
  HITEM logo = Logo();
  HWND window = WindowOf(logo);
  EdcSelectItem(logo, TRUE, TRUE, TRUE, 0);
  int before = showing();
  ASSERT_TRUE(OleInsertObject(0, OedFrameWindow(), "FormidexNote"));
  EXPECT_EQ(showing(), before + 1);
  EdcClear(OedFrameWindow());
  TstPump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(showing(), before);
  // Undo puts the item back with its stored object and description
  EdcUndo(OedFrameWindow());
  TstPump();
  HITEM back = 0;
  for (HITEM it = OutlDocRoot(); it; it = OutlNextInTreeRaw(it))
    if (OutlItemType(it) == ITYP_Pict && AttrGetResourceInDoc(0, it, ITYP_PictFile) && FileName(it) == "Formidex Note" &&
        it != FindByValue(ITYP_Pict, "picNote"))
      back = it;
  EXPECT_NE(back, 0u);
}
