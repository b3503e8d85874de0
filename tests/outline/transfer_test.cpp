// Transfer outlines: the anchors of a selection with gaps, the dry runs of the moves (first
// children refused), a text line pasted where only comments go, refusals by type, and freeing.
#include <string>

#include "attr_fixture.h"
#include "outline/select.h"
#include "outline/transfer.h"

namespace {

// Builds on the attribute fixture and adds a form whose Description holds five comment lines, S1
// to S5, kept in s[0] to s[4].
class Transfer : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    desc = OutlFindChild(Window(ITYP_FormWindow, "frmNotes"), ITYP_Description, FALSE);
    ASSERT_NE(desc, 0u);
    for (int i = 0; i < 5; i++) s[i] = Insert(desc, ITYP_Remark, ("S" + std::to_string(i + 1)).c_str());
  }
  // Takes the numbers from the line texts, so 1 means S1 in s[0]. The old selection is dropped
  // first, since toggling a line that is still selected would remove it.
  void Select(std::initializer_list<int> which) {
    OutlUnselectAll();
    for (int i : which) ASSERT_TRUE(OutlToggleSelection(s[i - 1]));
  }
  // Writes the children as one string, each text followed by a space and deeper levels in
  // parentheses. It walks raw, because the lines under test are comments that the other navigation
  // skips.
  std::string Lines(HITEM parent) {
    std::string out;
    for (HITEM c = OutlGetFirstChildRaw(parent); c; c = OutlGetNextSiblingRaw(c))
      out += Text(c, ATTR_OWN) + (OutlGetFirstChildRaw(c) ? "(" + Lines(c) + ")" : "") + " ";
    return out;
  }
  HITEM desc = 0;
  HITEM s[5] = {};
};

TEST_F(Transfer, AnchorsOfASelectionWithGaps) {
  Select({1, 3, 4});
  HGLOBAL block = DocTransferCopySelection();
  ASSERT_NE(block, 0);
  DWORD a[8] = {};
  int n = 0;
  // The array starts with the common parent, then has one anchor for each unbroken run, then
  // zeros. S1 is a run with nothing before it, hence DOC_ANCHOR_FIRST; S3 and S4 form a second run
  // that follows S2, hence s[1].
  ASSERT_TRUE(DocTransferAnchors(block, a, 8, &n));
  ASSERT_GE(n, 5);
  EXPECT_EQ(a[0], desc);
  EXPECT_EQ(a[1], (DWORD)DOC_ANCHOR_FIRST);
  EXPECT_EQ(a[2], s[1]);
  EXPECT_EQ(a[3], 0u);
  EXPECT_EQ(a[4], 0u);
  // The copied items live in an outline of their own, and making it must not leave it current.
  EXPECT_NE(DocTransferOutline(block), DocGetCurrent());
  EXPECT_EQ(DocGetCurrent(), outline);
  DocTransferFree(block);
}

TEST_F(Transfer, DryRunsOfTheMoves) {
  struct Case {
    const char* name;
    std::initializer_list<int> selected;
    UINT command;
    bool placed;
  } cases[] = {
      {"right of a first child", {1}, DOC_MOVE_RIGHT, false},
      {"up of a first child", {1}, DOC_MOVE_UP, false},
      {"right of a second child", {2}, DOC_MOVE_RIGHT, true},
      {"up of a second child", {2}, DOC_MOVE_UP, true},
      {"down of the last child", {5}, DOC_MOVE_DOWN, false},
      {"down of the last but one", {4}, DOC_MOVE_DOWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selected);
    HGLOBAL block = DocTransferCopySelection();
    ASSERT_NE(block, 0);
    // The last argument FALSE asks only whether the move is possible. The placement comes from the
    // command and the stored anchors, so parent and previous item are passed as 0.
    EXPECT_EQ(DocTransferPaste(block, c.command, 0, 0, FALSE) != FALSE, c.placed);
    DocTransferFree(block);
  }
  // All six runs worked on the same five lines, so the unchanged order shows that a dry run moves
  // nothing.
  EXPECT_EQ(Lines(desc), "S1 S2 S3 S4 S5 ");
}

TEST_F(Transfer, PastesByTypeRules) {
  // A text line pasted where comments go becomes a comment.
  HITEM text = Insert(s[0], ITYP_TextItem, "plain");
  ASSERT_NE(text, 0u);
  OutlUnselectAll();
  ASSERT_TRUE(OutlToggleSelection(text));
  HGLOBAL block = DocTransferCopySelection();
  ASSERT_NE(block, 0);
  ASSERT_TRUE(DocTransferPaste(block, DOC_PASTE, desc, s[4], TRUE));
  HITEM pasted = OutlGetNextSiblingRaw(s[4]);
  ASSERT_NE(pasted, 0u);
  EXPECT_EQ(OutlItemType(pasted), ITYP_Remark);
  EXPECT_EQ(Text(pasted, ATTR_OWN), "plain");
  // After a real paste the new item is the selection, in place of the line that was copied.
  EXPECT_EQ(OutlSelectionParent(), desc);
  EXPECT_TRUE(OutlIsSelected(pasted));
  DocTransferFree(block);
  // An included parent takes nothing, except while its library is refreshed.
  OutlSetIncluded(s[2], TRUE);
  OutlUnselectAll();
  ASSERT_TRUE(OutlToggleSelection(s[0]));
  block = DocTransferCopySelection();
  ASSERT_NE(block, 0);
  EXPECT_FALSE(DocTransferPaste(block, DOC_PASTE, s[2], 0, FALSE));
  // A switch outside the outline, so it is turned off again right after the one paste that needs
  // it; left on, it would lift the refusal elsewhere too.
  OutlSetIncludeRefresh(TRUE);
  EXPECT_TRUE(DocTransferPaste(block, DOC_PASTE, s[2], 0, FALSE));
  OutlSetIncludeRefresh(FALSE);
  DocTransferFree(block);
  // A form is no child of Global Declarations.
  HITEM form = Window(ITYP_FormWindow, "frmOne");
  OutlUnselectAll();
  ASSERT_TRUE(OutlToggleSelection(form));
  block = DocTransferCopySelection();
  ASSERT_NE(block, 0);
  // Asks for a real paste, not a dry run, so the refusal by type has to come before anything is
  // inserted.
  EXPECT_FALSE(DocTransferPaste(block, DOC_PASTE, globals, OutlGetLastChildRaw(globals), TRUE));
  DocTransferFree(block);
}

}  // namespace
