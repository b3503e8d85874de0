// Resource references and class store blocks that an item holds: released when the item is
// deleted (on its own, inside a heap that goes as a whole, or as a heap root), re-created when
// an item's value is copied into another outline, and never shared between the copy and the
// original. Also the class lookups for sections inherited along Derived From lists.
#include <string>

#include "attr_fixture.h"
#include "outline/inherit.h"
#include "outline/restable.h"

namespace {

class Refs : public AttrOutline {
 protected:
  static int CountEntries(HOUTLINE doc) {
    static int n;
    n = 0;
    ResEnum(doc, [](HOUTLINE, WORD, WORD) -> BOOL {
      n++;
      return TRUE;
    });
    return n;
  }
  static bool Alive(HOUTLINE doc, WORD handle) {
    char name[RES_MAX_NAME + 1];
    return handle && ResGetName(doc, handle, name, sizeof name);
  }
  HITEM Resources() { return OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Resources, 0}); }
  HOUTLINE NewOutline(HITEM* app2) {
    HOUTLINE other = DocNew(0, TRUE, FALSE);
    EXPECT_NE(other, 0);
    others.push_back(other);
    DocSetCurrent(other);
    *app2 = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    EXPECT_NE(*app2, 0u);
    return other;
  }
};

// Every deletion path gives back the entries it held; a named entry shared by two items stays
// until its last user goes.
TEST_F(Refs, DeletionReleasesResourceEntries) {
  HITEM bitmap = Insert(Resources(), ITYP_ResBitmap, "bmpLogo");             // ordinary item
  HITEM form = Window(ITYP_FormWindow, "frmOne");                             // heap root
  HITEM text = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_BkgdText, "label");
  HITEM second = Window(ITYP_FormWindow, "frmTwo");
  ASSERT_TRUE(bitmap && form && text && second);

  WORD own = AttrSetResourceInDoc(0, bitmap, ATTR_OWN, "logo.bmp", RES_BITMAP, nullptr, 0);
  const BYTE data[] = {9, 8, 7, 6, 5, 4};
  WORD inHeap = AttrSetResourceInDoc(0, text, ATTR_OWN, nullptr, RES_DATA, data, sizeof data);
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "shared.ico", RES_ICON, nullptr, 0);
  WORD icon2 = AttrSetResourceInDoc(0, second, ITYP_IconFile, "shared.ico", RES_ICON, nullptr, 0);
  ASSERT_TRUE(own && inHeap && icon);
  EXPECT_EQ(icon2, icon);   // one named entry, two users
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "A title", 8));
  EXPECT_EQ(CountEntries(outline), 3);

  ASSERT_TRUE(OutlDeleteItem(bitmap));
  EXPECT_FALSE(Alive(outline, own));
  ASSERT_TRUE(OutlDeleteItem(form));   // its heap goes whole, with the label inside it
  EXPECT_FALSE(Alive(outline, inHeap));
  EXPECT_TRUE(Alive(outline, icon));   // still used by the second form
  ASSERT_TRUE(OutlDeleteItem(second));
  EXPECT_FALSE(Alive(outline, icon));
  EXPECT_EQ(CountEntries(outline), 0);
}

// Lines that become text lines give back what their values held.
TEST_F(Refs, CommentingOutReleasesResourceEntries) {
  HITEM bitmap = Insert(Resources(), ITYP_ResBitmap, "bmpOld");
  HITEM form = Window(ITYP_FormWindow, "frmOld");
  WORD own = AttrSetResourceInDoc(0, bitmap, ATTR_OWN, "old.bmp", RES_BITMAP, nullptr, 0);
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "old.ico", RES_ICON, nullptr, 0);
  ASSERT_TRUE(own && icon);
  ASSERT_TRUE(OutlCommentOutTree(Resources()));
  EXPECT_EQ(OutlItemType(bitmap), ITYP_TextItem);
  EXPECT_FALSE(Alive(outline, own));
  EXPECT_TRUE(Alive(outline, icon));
}

// Naming the file an attribute already names keeps a single use: one clear releases it.
TEST_F(Refs, SettingTheSameFileAgainKeepsOneUse) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  WORD first = AttrSetResourceInDoc(0, form, ITYP_IconFile, "same.ico", RES_ICON, nullptr, 0);
  WORD again = AttrSetResourceInDoc(0, form, ITYP_IconFile, "same.ico", RES_ICON, nullptr, 0);
  ASSERT_NE(first, 0);
  EXPECT_EQ(again, first);
  ASSERT_TRUE(AttrClearResourceInDoc(0, form, ITYP_IconFile));
  EXPECT_FALSE(Alive(outline, first));
}

// A value copied into another outline gets entries of that outline's table and blocks of its
// own heap; window handles do not travel. Deleting either side leaves the other intact.
TEST_F(Refs, CopyToAnotherOutlineHasItsOwnReferences) {
  HITEM form = Window(ITYP_FormWindow, "frmSource");
  HITEM bitmap = Insert(Resources(), ITYP_ResBitmap, "bmpData");
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Copied title", 13));
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "app.ico", RES_ICON, nullptr, 0);
  const BYTE data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  WORD blob = AttrSetResourceInDoc(0, bitmap, ATTR_OWN, nullptr, RES_DATA, data, sizeof data);
  BYTE hwnd[2] = {0x34, 0x12};
  ASSERT_TRUE(AttrSet(bitmap, ATAG_HWND, hwnd, 2));
  ASSERT_TRUE(icon && blob);

  HITEM app2 = 0;
  HOUTLINE other = NewOutline(&app2);
  HITEM formCopy = OutlInsertItem(app2, OutlGetLastChildRaw(app2), ITYP_FormWindow, nullptr, TRUE, TRUE, FALSE);
  HITEM globals2 = OutlFindChild(app2, ITYP_Globals, FALSE);
  HITEM res2 = OutlFindChild(globals2, ITYP_Resources, FALSE);
  HITEM bitmapCopy = OutlInsertItem(res2, 0, ITYP_ResBitmap, nullptr, TRUE, TRUE, FALSE);
  ASSERT_TRUE(formCopy && bitmapCopy);
  ASSERT_TRUE(AttrCopyDataToDoc(other, outline, formCopy, form));
  ASSERT_TRUE(AttrCopyDataToDoc(other, outline, bitmapCopy, bitmap));

  DocSetCurrent(other);
  EXPECT_EQ(Text(formCopy, ITYP_WindowTitle), "Copied title");
  EXPECT_EQ(Text(bitmapCopy, ATTR_OWN), "bmpData");
  EXPECT_FALSE(AttrHasTag(bitmapCopy, ATAG_HWND));
  WORD iconCopy = AttrGetResourceInDoc(other, formCopy, ITYP_IconFile);
  WORD blobCopy = AttrGetResourceInDoc(other, bitmapCopy, ATTR_OWN);
  EXPECT_TRUE(Alive(other, iconCopy));
  ASSERT_TRUE(Alive(other, blobCopy));
  DWORD size = 0;
  BYTE* got = ResGetData(other, blobCopy, &size);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string((const char*)got, size), std::string((const char*)data, sizeof data));
  MemFreeHeadered(got);
  EXPECT_EQ(CountEntries(other), 2);

  DocSetCurrent(outline);
  ASSERT_TRUE(OutlDeleteItem(form));
  ASSERT_TRUE(OutlDeleteItem(bitmap));
  EXPECT_EQ(CountEntries(outline), 0);
  DocSetCurrent(other);
  EXPECT_EQ(Text(formCopy, ITYP_WindowTitle), "Copied title");
  EXPECT_EQ(CountEntries(other), 2);
  ASSERT_TRUE(OutlDeleteItem(formCopy));
  ASSERT_TRUE(OutlDeleteItem(bitmapCopy));
  EXPECT_EQ(CountEntries(other), 0);
  DocSetCurrent(outline);
}

// Within one outline a copy takes a use of its own; an item cannot be copied onto itself.
TEST_F(Refs, CopyWithinAnOutline) {
  HITEM form = Window(ITYP_FormWindow, "frmSource");
  HITEM copy = Window(ITYP_FormWindow, "frmCopy");
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Twice", 6));
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "one.ico", RES_ICON, nullptr, 0);
  ASSERT_TRUE(AttrCopyDataToDoc(0, 0, copy, form));
  EXPECT_FALSE(AttrCopyDataToDoc(0, 0, form, form));
  EXPECT_EQ(AttrGetResourceInDoc(0, copy, ITYP_IconFile), icon);
  ASSERT_TRUE(OutlDeleteItem(form));
  EXPECT_TRUE(Alive(outline, icon));
  EXPECT_EQ(Text(copy, ITYP_WindowTitle), "Twice");
  ASSERT_TRUE(OutlDeleteItem(copy));
  EXPECT_FALSE(Alive(outline, icon));
}

// A handle that names no entry of the source's table cannot be copied: the copy is left without
// a resource and the call fails.
TEST_F(Refs, FixRefsWithAStaleHandleFails) {
  HITEM bitmap = Insert(Resources(), ITYP_ResBitmap, "bmpStale");
  HITEM copy = Insert(Resources(), ITYP_ResBitmap, "bmpCopy");
  BYTE stale[2] = {0x77, 0x00};
  ASSERT_TRUE(AttrSet(copy, ATAG_RESOURCE, stale, 2));
  EXPECT_FALSE(AttrFixRefsInDoc(0, 0, copy, bitmap));
  EXPECT_EQ(AttrGetResourceInDoc(0, copy, ATTR_OWN), 0);

  // The same in a class store: the other values are copied all the same.
  HITEM form = Window(ITYP_FormWindow, "frmStale");
  HITEM formCopy = Window(ITYP_FormWindow, "frmCopy");
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Kept", 5));
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_IconFile, ATAG_RESOURCE, stale, 2));
  EXPECT_FALSE(AttrCopyDataToDoc(0, 0, formCopy, form));
  EXPECT_EQ(Text(formCopy, ITYP_WindowTitle), "Kept");
  EXPECT_EQ(AttrGetResourceInDoc(0, formCopy, ITYP_IconFile), 0);
}

// Sections inherited along Derived From: the own section when it has lines, else the first
// base's (by name or by the HITEM of the base line), for a class-related window its class's.
TEST_F(Refs, AttrItemViaClass) {
  HITEM base = ClassDef(ITYP_ClassFormWindow, "clsBase");
  HITEM mid = ClassDef(ITYP_ClassFormWindow, "clsMid", {"clsBase"});
  HITEM top = ClassDef(ITYP_ClassFormWindow, "clsTop", {"clsNone", "clsMid"});
  HITEM baseActions = OutlFindChild(base, ITYP_OnActions, FALSE);
  ASSERT_NE(baseActions, 0u);
  EXPECT_EQ(OutlFindAttrItemViaClass(top, ITYP_OnActions, FALSE), 0u);   // no section has lines
  Insert(baseActions, ITYP_OnMessage, "SAM_Create");
  EXPECT_EQ(OutlFindAttrItemViaClass(top, ITYP_OnActions, FALSE), baseActions);
  EXPECT_EQ(OutlFindAttrItemViaClass(base, ITYP_OnActions, FALSE), baseActions);

  HITEM form = Window(ITYP_FormWindow, "frmClassed");
  ASSERT_TRUE(OutlSetItemClass(form, "clsTop"));
  EXPECT_EQ(OutlFindAttrItemViaClass(form, ITYP_OnActions, FALSE), baseActions);
  HITEM formActions = OutlFindChild(form, ITYP_OnActions, FALSE);
  Insert(formActions, ITYP_OnMessage, "SAM_Destroy");
  EXPECT_EQ(OutlFindAttrItemViaClass(form, ITYP_OnActions, FALSE), formActions);

  // By id: the base lines carry no HITEM entries yet, then one names the base directly.
  EXPECT_EQ(OutlFindAttrItemViaClass(mid, ITYP_OnActions, TRUE), 0u);
  HITEM line = OutlGetFirstChild(OutlFindChild(mid, ITYP_DerivedFrom, FALSE));
  BYTE ref[4];
  SetDword(ref, 0, base);
  ASSERT_TRUE(AttrSet(line, ATAG_HITEM, ref, 4));
  EXPECT_EQ(OutlFindAttrItemViaClass(mid, ITYP_OnActions, TRUE), baseActions);
}

TEST_F(Refs, AttrItemViaClassEndsOnCycles) {
  ClassDef(ITYP_ClassFormWindow, "clsA", {"clsB"});
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB", {"clsA"});
  HITEM a = ClsFindClassByName("clsA");
  EXPECT_EQ(OutlFindAttrItemViaClass(a, ITYP_OnActions, FALSE), 0u);
  HITEM bActions = OutlFindChild(b, ITYP_OnActions, FALSE);
  Insert(bActions, ITYP_OnMessage, "SAM_Create");
  EXPECT_EQ(OutlFindAttrItemViaClass(a, ITYP_OnActions, FALSE), bActions);
  EXPECT_EQ(OutlFindAttrItemViaClass(0, ITYP_OnActions, FALSE), 0u);
}

}  // namespace
