// Copies of subtrees: between outlines (a copy outlives its freed source, with its own
// references), inside one outline behind the original, the filtered copy that stops at child
// windows, refusals that leave nothing behind, and the record references moved to a copy.
#include <string>

#include "attr_fixture.h"
#include "outline/copy.h"
#include "outline/restable.h"

namespace {

class Copy : public AttrOutline {
 protected:
  HOUTLINE Other(HITEM* app2) {
    HOUTLINE other = DocNew(0, TRUE, FALSE);
    EXPECT_NE(other, 0);
    others.push_back(other);
    DocSetCurrent(other);
    *app2 = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    DocSetCurrent(outline);
    return other;
  }
  // The subtree as lines of "depth type value".
  std::string Shape(HITEM item, int depth = 0) {
    std::string s = std::to_string(depth) + " " + std::to_string(OutlItemType(item)) + " " +
                    Text(item, ATTR_OWN) + "\n";
    for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) s += Shape(c, depth + 1);
    return s;
  }
};

TEST_F(Copy, AFormCopiedIntoAnotherOutlineOutlivesItsSource) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  Insert(contents, ITYP_BkgdText, "label");
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "one.ico", RES_ICON, nullptr, 0);
  ASSERT_TRUE(form && icon);
  std::string shape = Shape(form);
  HITEM app2 = 0;
  HOUTLINE other = Other(&app2);
  DocSetCurrent(other);
  HITEM copy = OutlCopyTree(other, app2, OutlGetLastChildRaw(app2), outline, form, TRUE, TRUE, FALSE);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(DocGetCurrent(), other);
  // The source goes; the copy keeps its lines and a resource entry of its own outline.
  DocFree(outline);
  outline = DocNew(0, TRUE, FALSE);
  DocSetCurrent(other);
  EXPECT_EQ(Shape(copy), shape);
  WORD copied = AttrGetResourceInDoc(other, copy, ITYP_IconFile);
  char name[RES_MAX_NAME + 1];
  ASSERT_TRUE(ResGetName(other, copied, name, sizeof name));
  EXPECT_STREQ(name, "ONE.ICO");   // names are kept upper case
}

TEST_F(Copy, InsideOneOutlineAndFiltered) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  Insert(contents, ITYP_BkgdText, "label");
  HITEM copy = OutlCopyTree(0, app, form, 0, form, FALSE, FALSE, FALSE);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(OutlGetNextSiblingRaw(form), copy);
  EXPECT_EQ(Shape(copy), Shape(form));
  // Changing the copy leaves the original alone.
  ASSERT_TRUE(AttrSetValueText(copy, ATTR_OWN, "frmTwo", 0, FALSE));
  EXPECT_EQ(Text(form, ATTR_OWN), "frmOne");
  // The filtered copy stops at the container of child windows unless they are asked for.
  HITEM bare = OutlCopyTreeToDoc(0, app, copy, 0, form, FALSE, TRUE);
  ASSERT_NE(bare, 0u);
  EXPECT_EQ(OutlGetFirstChildRaw(OutlFindChild(bare, ITYP_FormContents, FALSE)), 0u);
  HITEM whole = OutlCopyTreeToDoc(0, app, bare, 0, form, TRUE, TRUE);
  ASSERT_NE(whole, 0u);
  EXPECT_EQ(Shape(whole), Shape(form));
}

TEST_F(Copy, ARefusedCopyLeavesNothing) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  HITEM formats = OutlFindChild(globals, ITYP_Formats, FALSE);
  ASSERT_TRUE(form && formats);
  LONG items = GetDword(DocCurRecord(), drItemCount);
  // A form is no child of Formats.
  EXPECT_EQ(OutlCopyTree(0, formats, 0, 0, form, TRUE, FALSE, FALSE), 0u);
  EXPECT_EQ(OutlGetFirstChildRaw(formats), 0u);
  EXPECT_EQ((LONG)GetDword(DocCurRecord(), drItemCount), items);
  EXPECT_EQ(OutlCopyItem(0, app, 0, 0, 0, FALSE, FALSE), 0u);
}

TEST_F(Copy, RecordReferencesFollowTheCopy) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM text = Insert(contents, ITYP_BkgdText, "label");
  SetDword(DocCurRecord(), drItemEdit, text);
  SetDword(DocCurRecord(), drItemMarkParent, contents);
  HITEM copy = OutlCopyTree(0, app, form, 0, form, FALSE, FALSE, FALSE);
  ASSERT_NE(copy, 0u);
  HITEM textCopy = DocReplaceItemRefs(copy, form, text);
  HITEM contentsCopy = OutlFindChild(copy, ITYP_FormContents, FALSE);
  EXPECT_EQ(textCopy, OutlGetFirstChildRaw(contentsCopy));
  EXPECT_EQ(GetDword(DocCurRecord(), drItemEdit), textCopy);
  EXPECT_EQ(GetDword(DocCurRecord(), drItemMarkParent), contentsCopy);
  EXPECT_EQ(DocReplaceItemRefs(copy, form, app), 0u);
}

}  // namespace

namespace {

// Two buttons whose actions share one segment, the first one's grown past 32 KB.
TEST_F(Copy, ASubtreeMovesOutOfAFullSharedSegment) {
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM b1 = Insert(contents, ITYP_PushButton, "pb1");
  HITEM b2 = Insert(contents, ITYP_PushButton, "pb2");
  ASSERT_TRUE(b1 && b2);
  HITEM a1 = OutlFindChild(b1, ITYP_OnActions, FALSE), a2 = OutlFindChild(b2, ITYP_OnActions, FALSE);
  ASSERT_TRUE(a1 && a2);
  ASSERT_EQ(HIWORD(a1), HIWORD(a2));
  WORD seg = HIWORD(a1);
  std::string text(900, 'x');
  HITEM last = 0;
  for (int i = 0; i < 60 && DocSegGetSize(seg) < 0x8000; i++) {
    last = Insert(a1, ITYP_Remark, (std::to_string(i) + text).c_str());
    ASSERT_NE(last, 0u);
    ASSERT_EQ(HIWORD(last), seg);
  }
  ASSERT_GE(DocSegGetSize(seg), 0x8000u);
  std::string value = Text(last, ATTR_OWN);
  std::string shape = Shape(a1);
  HITEM moved = OutlLocalizeIncludedItem(last);
  ASSERT_NE(moved, last);
  EXPECT_NE(HIWORD(moved), seg);
  EXPECT_EQ(Text(moved, ATTR_OWN), value);
  HITEM actions = OutlFindChild(b1, ITYP_OnActions, FALSE);
  EXPECT_EQ(OutlGetParent(moved), actions);
  EXPECT_EQ(Shape(actions), shape);
  // The other button's actions stay where they were; an item elsewhere is left alone.
  EXPECT_EQ(OutlFindChild(b2, ITYP_OnActions, FALSE), a2);
  EXPECT_EQ(OutlLocalizeIncludedItem(form), form);
}

}  // namespace
