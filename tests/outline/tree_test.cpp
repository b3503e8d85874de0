// The item tree: an application outline built by insertion, clones kept out of sight, the type
// rules of insertion, placement after fixed children, the skipping and displayed navigation,
// paths, row counts through expand, collapse, insert and delete, deletion that frees own heaps
// and shared segments, removal of half-made items, and RESOURCEID numbering.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/heap.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "shell/lowmem.h"

namespace {

// Collects the ids passed to the memory error box; SetUp empties it, since it outlives a single
// test.
std::vector<WORD> g_boxes;
void RecordBox(HWND, WORD id) { g_boxes.push_back(id); }

// The tick count that FixedTick reports. The numbering tests set it to choose where the RESOURCEID
// counter starts.
DWORD g_tick = 100;
DWORD FixedTick() { return g_tick; }

// Checks the row invariant below item: a collapsed item's descendants are collapsed, an
// expanded item's visible rows are the spans of its displayed children.
void ExpectRowsWhole(HITEM item) {
  int sum = 0;
  // A visible row count of 0 is how an item is recorded as collapsed; there is no separate flag to
  // read here.
  bool collapsed = OutlGetVisibleRows(item) == 0;
  for (HITEM c = OutlGetFirstDisplayedChild(item); c; c = OutlGetNextDisplayedSibling(c)) {
    if (collapsed) {
      EXPECT_EQ(OutlGetVisibleRows(c), 0) << "type " << OutlItemType(c);
    }
    // The span of a child covers its own rows and those visible below it, so one level of adding
    // is enough for the sum; the recursion then checks each child in the same way.
    sum += OutlItemRowSpan(c);
    ExpectRowsWhole(c);
  }
  if (!collapsed) {
    EXPECT_EQ(OutlGetVisibleRows(item), sum) << "type " << OutlItemType(item);
  }
}

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    prevBox = MemSetErrorBoxHandler(RecordBox);
    ASSERT_TRUE(ItypLoad());
    outline = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline, 0);
    root = OutlDocRoot();
    // The 0 for the previous item means the first place under the root. The fixed children come
    // with the application item, which is why the path to Global Declarations can be looked up
    // right away.
    app = OutlInsertItem(root, 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
    ASSERT_NE(app, 0u);
    globals = OutlFindPath(0, {ITYP_Application, ITYP_Globals, 0});
    ASSERT_NE(globals, 0u);
  }
  void TearDown() override {
    DocFree(outline);
    MemSetErrorBoxHandler(prevBox);
  }
  HITEM AddWindow(WORD type) { return OutlInsertItem(app, OutlGetLastChildRaw(app), type, nullptr, TRUE, TRUE, FALSE); }
  // The list that holds a window's controls has a different type for each kind of window, so that
  // type is derived from the window's own.
  HITEM Contents(HITEM window) { return OutlFindChild(window, ItypChildListType(OutlItemType(window)), FALSE); }
  HITEM Add(HITEM parent, WORD type) {
    return OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  }
  // Walks raw, so comment lines and the hidden version line are included and the whole order can
  // be compared.
  std::vector<WORD> ChildTypes(HITEM item) {
    std::vector<WORD> out;
    for (HITEM c = OutlGetFirstChildRaw(item); c; c = OutlGetNextSiblingRaw(c)) out.push_back(OutlItemType(c));
    return out;
  }
  HOUTLINE outline = 0;
  HITEM root = 0, app = 0, globals = 0;
  MemErrorBoxFn prevBox = nullptr;
};

TEST_F(Tree, NewApplicationHasItsFixedChildren) {
  // The order counts as well as the set. The first number, 224, is the version line that the
  // displayed navigation leaves out.
  EXPECT_EQ(ChildTypes(app), (std::vector<WORD>{224, 64, 130, 124}));
  EXPECT_EQ(ChildTypes(globals), (std::vector<WORD>{228, 238, 81, 52, 406, 223, 299, 134, 244, 303, 28}));
  EXPECT_EQ(OutlGetParent(app), root);
  EXPECT_EQ(OutlGetParent(root), 0u);
  // The root is not counted: its direct child has depth 0.
  EXPECT_EQ(OutlGetDepth(app), 0);
  EXPECT_EQ(OutlGetDepth(globals), 1);
  EXPECT_TRUE(OutlIsProtected(root));
  EXPECT_FALSE(OutlDeleteItem(root));
  // The hidden Outline Version line is skipped by the displayed navigation only.
  EXPECT_EQ(OutlItemType(OutlGetFirstChildRaw(app)), ITYP_Version);
  EXPECT_EQ(OutlItemType(OutlGetFirstDisplayedChild(app)), ITYP_DesignOptions);
  EXPECT_EQ(OutlItemType(OutlGetFirstChild(app)), ITYP_Version);
}

TEST_F(Tree, PathsAndSkippedLines) {
  HITEM vars = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0});
  ASSERT_NE(vars, 0u);
  EXPECT_EQ(OutlItemType(vars), ITYP_Variables);
  HITEM remark1 = Add(vars, ITYP_Remark);
  HITEM a = Add(vars, ITYP_BooleanVar);
  HITEM r2 = Add(vars, ITYP_Remark);
  HITEM r3 = Add(vars, ITYP_Remark);
  HITEM b = Add(vars, ITYP_NumberVar);
  ASSERT_TRUE(remark1 && a && r2 && r3 && b);
  // An entry of -1 accepts any type but still skips comment lines, so the answer is the Boolean
  // variable and not the remark in front of it.
  EXPECT_EQ(OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, -1}), a);
  EXPECT_EQ(OutlGetNextSibling(a), b);
  // The raw step stops at the first remark, while the plain step above passes both remarks and
  // lands on the number.
  EXPECT_EQ(OutlGetNextSiblingRaw(a), r2);
  EXPECT_EQ(OutlGetPrevSibling(b), a);
  EXPECT_EQ(OutlGetFirstChildRaw(vars), remark1);
  // Each type of a path must be a direct child of the item before it. Formats exists, but one
  // level deeper, so this path finds nothing.
  EXPECT_EQ(OutlFindPath(0, {ITYP_Application, ITYP_Formats, 0}), 0u);
  EXPECT_EQ(OutlFindPath(0, {ITYP_Application, 0}), app);
  EXPECT_TRUE(OutlIsVariableDecl(a));
  EXPECT_FALSE(OutlIsVariableDecl(vars));
}

TEST_F(Tree, ClonesStayOutOfSight) {
  HITEM form = AddWindow(ITYP_FormWindow);
  ASSERT_NE(form, 0u);
  // The high word of an item handle is its segment, so comparing high words tells whether two
  // items share a heap.
  EXPECT_NE(HIWORD(form), HIWORD(app));      // a heap of its own
  EXPECT_TRUE(OutlIsHeapRoot(form));
  // The clone sits in the parent's heap and holds the form's place in the sibling chain. The
  // navigation swaps it for the form in both directions, so callers only ever see the form.
  HITEM clone = OutlResolvePtr(form);
  EXPECT_NE(clone, form);
  EXPECT_EQ(HIWORD(clone), HIWORD(app));
  EXPECT_EQ(OutlCloneTarget(clone), form);
  EXPECT_EQ(OutlGetNextSiblingRaw(globals), form);
  EXPECT_EQ(OutlGetPrevSiblingRaw(form), globals);
  EXPECT_EQ(OutlGetParent(form), app);
  EXPECT_EQ(OutlGetLastChildRaw(app), form);
  // Every item reached by any walk is a real, typed item.
  int seen = 0;
  for (HITEM i = root; i; i = OutlNextInTreeRaw(i), seen++) {
    BYTE* p = IhpHandleToPtr(i);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p[oiFlags] & OIF_CLONE);
    // The root is left out of the type check; all other items must have a type.
    if (i != root) {
      EXPECT_NE(GetWord(p, oiType), 0);
    }
  }
  EXPECT_GT(seen, 30);
  EXPECT_EQ(ChildTypes(form), (std::vector<WORD>{63, 299, 159, 270, 114, 278, 401, 118, 173}));
  // The Menu and Tool Bar of the form have heaps of their own as well, seen as plain children.
  HITEM menu = OutlFindChild(form, ITYP_Menu, FALSE);
  EXPECT_EQ(OutlGetParent(menu), form);
  EXPECT_NE(HIWORD(menu), HIWORD(form));
  // The path starts in the form's heap and crosses into that of the tool bar, so the lookup has to
  // pass through a clone on its way.
  EXPECT_EQ(OutlFindPath(form, {ITYP_FormToolBar, ITYP_FormContents, 0}) != 0, true);
}

TEST_F(Tree, InsertionFollowsTheTypeRules) {
  HITEM vars = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0});
  HITEM form = AddWindow(ITYP_FormWindow);
  struct Case { const char* name; HITEM parent; WORD type; bool ok; };
  const Case kCases[] = {
    {"window under Variables", vars, ITYP_FormWindow, false},
    {"statement under a form", form, ITYP_SetStmt, false},
    {"variable under Variables", vars, ITYP_StringVar, true},
    {"remark anywhere", vars, ITYP_Remark, true},
    {"insert line where children may go", vars, ITYP_Insert, true},
    {"control under a form", form, ITYP_Field, false},
    {"control under its contents", Contents(form), ITYP_Field, true},
    {"no parent", 0, ITYP_StringVar, false},
    {"no such type", vars, 427, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The item is always offered at the end of the parent, so a refusal comes from the types, or
    // from the missing parent, and not from the position.
    HITEM item = Add(c.parent, c.type);
    EXPECT_EQ(item != 0, c.ok);
    if (item) {
      EXPECT_EQ(OutlGetParent(item), c.parent);
    }
  }
  // Asked about the root, the check accepts a form, although the windows of these tests are
  // inserted under the application item.
  EXPECT_TRUE(OutlCanAddChild(root, ITYP_FormWindow, FALSE));
  EXPECT_FALSE(OutlCanAddChild(OutlFindChild(form, ITYP_Description, FALSE), ITYP_StringVar, FALSE));
  HITEM fn = Add(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName);
  ASSERT_NE(fn, 0u);
  HITEM returns = OutlFindChild(fn, ITYP_IntReturns, FALSE);
  EXPECT_TRUE(OutlCanAddChild(returns, 0, FALSE));
  Add(returns, ITYP_NumberVar);
  EXPECT_FALSE(OutlCanAddChild(returns, 0, FALSE));   // a Returns section holds one line
}

TEST_F(Tree, BlankLineComesAfterTheFixedChildren) {
  HITEM form = AddWindow(ITYP_FormWindow);
  ASSERT_NE(form, 0u);
  int row = -1;
  // A previous item of 0 normally means the first place. The fixed children of a form must stay in
  // front, so the line ends up behind Message Actions, the last of them.
  HITEM line = OutlInsertItem(form, 0, ITYP_Insert, &row, TRUE, FALSE, FALSE);
  ASSERT_NE(line, 0u);
  EXPECT_EQ(OutlGetPrevSiblingRaw(line), OutlFindChild(form, ITYP_OnActions, FALSE));
  EXPECT_EQ(OutlGetNextSiblingRaw(line), 0u);
  EXPECT_GT(row, 0);
  EXPECT_EQ(OutlItemAtRow(OutlGetVisibleRow(line), nullptr), line);
  EXPECT_TRUE(OutlIsItemVisible(line));
  ExpectRowsWhole(root);
  // Description is followed by further fixed children, so nothing may go between; after the last
  // fixed child insertion is allowed.
  EXPECT_FALSE(OutlCanInsertAfter(OutlFindChild(form, ITYP_Description, FALSE)));
  EXPECT_TRUE(OutlCanInsertAfter(OutlFindChild(form, ITYP_OnActions, FALSE)));
}

TEST_F(Tree, RowCountsStayWholeThroughExpandCollapseInsertDelete) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM contents = Contents(form);
  Add(contents, ITYP_Field);
  Add(contents, ITYP_PushButton);
  ExpectRowsWhole(root);
  // Rows are numbered from 1 and count displayed lines. While the root is collapsed, even row 1
  // has no item.
  EXPECT_EQ(OutlItemAtRow(1, nullptr), 0u);        // nothing is expanded yet
  OutlUpdateRowCounts(2, root);                     // expand everything
  ExpectRowsWhole(root);
  EXPECT_EQ(OutlItemAtRow(1, nullptr), app);
  int rowOfContents = OutlGetVisibleRow(contents);
  EXPECT_EQ(OutlItemAtRow(rowOfContents, nullptr), contents);
  OutlUpdateRowCounts(0, form);                     // collapse the form
  ExpectRowsWhole(root);
  EXPECT_FALSE(OutlIsItemVisible(contents));
  // 0x7FFF is the answer for an item hidden inside a collapsed one, so callers must test for it
  // before using the result as a row.
  EXPECT_EQ(OutlGetVisibleRow(contents), 0x7FFF);
  int formRow = OutlGetVisibleRow(form);
  EXPECT_EQ(OutlItemAtRow(formRow + 1, nullptr), 0u);   // the form is the last line now
  int row = 0;
  // Passing a row pointer asks for the item to be shown: the collapsed form is opened down to the
  // new control. The earlier insertions passed null and left everything collapsed.
  HITEM box = OutlInsertItem(contents, OutlGetLastChildRaw(contents), ITYP_CheckBox, &row, TRUE, FALSE, FALSE);
  ASSERT_NE(box, 0u);                               // opens the way to the new item
  EXPECT_TRUE(OutlIsItemVisible(box));
  EXPECT_GT(row, 0);
  EXPECT_EQ(OutlItemAtRow(OutlGetVisibleRow(box), nullptr), box);
  ExpectRowsWhole(root);
  OutlUpdateRowCounts(1, box);
  ExpectRowsWhole(root);
  int before = OutlGetVisibleRows(root);
  // Read before the deletion, since the item is gone afterwards. All items above it are expanded,
  // so the root must lose exactly this many rows.
  int span = OutlItemRowSpan(box);
  EXPECT_TRUE(OutlDeleteItem(box));
  EXPECT_EQ(OutlGetVisibleRows(root), before - span);
  ExpectRowsWhole(root);
  // Gives one item three rows of its own, so that a row inside a line can be asked for: the row of
  // the item plus 2 is its third, and the offset is 2.
  OutlSetOwnRows(OutlFindChild(form, ITYP_Description, FALSE), 3);
  ExpectRowsWhole(root);
  EXPECT_EQ(OutlItemAtRow(0, nullptr), 0u);
  int offset = -1;
  HITEM desc = OutlFindChild(form, ITYP_Description, FALSE);
  EXPECT_EQ(OutlItemAtRow(OutlGetVisibleRow(desc) + 2, &offset), desc);
  EXPECT_EQ(offset, 2);
  for (HITEM i = OutlGetFirstDisplayedChild(root); i; i = OutlNextDisplayLine(i)) {
    // Lines inside collapsed items have no row, so only those in sight are checked for the way
    // from item to row and back.
    if (OutlGetVisibleRow(i) == 0x7FFF) continue;
    EXPECT_EQ(OutlItemAtRow(OutlGetVisibleRow(i), nullptr), i);
  }
}

TEST_F(Tree, RecountFlagRebuildsTheCounts) {
  HITEM form = AddWindow(ITYP_FormWindow);
  OutlUpdateRowCounts(2, root);
  int total = OutlGetVisibleRows(root);
  // Leaves one collapsed branch beside the expanded ones; the recount has to keep that difference.
  OutlUpdateRowCounts(0, globals);
  int collapsedTotal = OutlGetVisibleRows(root);
  // Counts as a file might bring them: wrong sums, and a stray count below a collapsed item.
  SetWord(IhpHandleToPtr(root), oiVisibleRows, 3);
  SetWord(IhpHandleToPtr(form), oiVisibleRows, 77);
  SetWord(IhpHandleToPtr(OutlFindChild(globals, ITYP_Variables, FALSE)), oiVisibleRows, 5);
  OutlRecountRows(FALSE);                                 // flag not set: nothing happens
  EXPECT_EQ(OutlGetVisibleRows(root), 3);
  BYTE* rec = DocCurRecord();
  // Only this bit is added; the other state flags of the record stay as they are.
  SetWord(rec, drStateFlags, (WORD)(GetWord(rec, drStateFlags) | DOCS_RECOUNT_ROWS));
  OutlRecountRows(FALSE);
  ExpectRowsWhole(root);
  // The recount trusts only whether a count is 0, not its size. The root comes back to its true
  // total, the form from 77 to its real rows, and the stray 5 under the collapsed parent becomes
  // 0.
  EXPECT_EQ(OutlGetVisibleRows(root), collapsedTotal);
  EXPECT_EQ(OutlGetVisibleRows(OutlFindChild(globals, ITYP_Variables, FALSE)), 0);
  EXPECT_GT(OutlGetVisibleRows(form), 0);                // still expanded, with its true count
  EXPECT_NE(OutlGetVisibleRows(form), 77);
  EXPECT_LT(collapsedTotal, total);
  EXPECT_FALSE(GetWord(DocCurRecord(), drStateFlags) & DOCS_RECOUNT_ROWS);
}

TEST_F(Tree, DisplayLinesWalkBothWays) {
  OutlUpdateRowCounts(2, root);
  std::vector<HITEM> down;
  for (HITEM i = OutlGetFirstDisplayedChild(root); i; i = OutlNextDisplayLine(i)) down.push_back(i);
  // Also guards the loop below: with an empty list, size() - 1 would wrap around to a huge index.
  ASSERT_GT(down.size(), 10u);
  EXPECT_EQ((int)down.size(), OutlGetVisibleRows(root));   // one row per line here
  for (size_t k = down.size() - 1; k > 0; k--) EXPECT_EQ(OutlPrevDisplayLine(down[k]), down[k - 1]);
  EXPECT_EQ(OutlPrevDisplayLine(down[0]), 0u);
}

TEST_F(Tree, DeletingAnOwnHeapWindowFreesItsHeapAndClone) {
  LONG itemsBefore = (LONG)GetDword(DocCurRecord(), drItemCount);
  HITEM form = AddWindow(ITYP_FormWindow);
  Add(Contents(form), ITYP_Field);   // with a shared segment for its Message Actions
  ASSERT_NE(form, 0u);
  WORD seg = HIWORD(form);
  // This pointer is used only before the deletion; afterwards the segment is locked again, so
  // nothing depends on the heap having stayed in place.
  BYTE* appHeap = DocSegLockPtr(HIWORD(app));
  WORD appItems = GetWord(appHeap, ohItemCount);
  LONG items = (LONG)GetDword(DocCurRecord(), drItemCount);
  EXPECT_TRUE(OutlDeleteItem(form));
  // The parent's heap held nothing of the form but its clone, so it loses exactly one item; all
  // the others went with the form's own heap.
  EXPECT_EQ(GetWord(DocSegLockPtr(HIWORD(app)), ohItemCount), appItems - 1);
  BYTE* e = DocSegEntryPtr(seg);
  EXPECT_TRUE(!e || !(e[seFlags] & SEG_IN_USE));
  EXPECT_EQ(OutlGetNextSiblingRaw(globals), 0u);
  EXPECT_LT((LONG)GetDword(DocCurRecord(), drItemCount), items);
  // Back to the count from before the form was inserted, so the control and its Message Actions in
  // the shared segment were counted out as well.
  EXPECT_EQ((LONG)GetDword(DocCurRecord(), drItemCount), itemsBefore);
  EXPECT_EQ(OutlDeleteItem(0), FALSE);
}

TEST_F(Tree, ControlsShareASegmentForTheirMessageActions) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM contents = Contents(form);
  HITEM f1 = Add(contents, ITYP_Field);
  HITEM f2 = Add(contents, ITYP_PushButton);
  HITEM line = Add(contents, ITYP_Line);
  ASSERT_TRUE(f1 && f2 && line);
  HITEM a1 = OutlFindChild(f1, ITYP_OnActions, FALSE);
  HITEM a2 = OutlFindChild(f2, ITYP_OnActions, FALSE);
  ASSERT_TRUE(a1 && a2);
  // The two Message Actions subtrees share one segment that is neither the form's heap nor owned
  // by either of them, which is why a1 is no heap root.
  EXPECT_EQ(HIWORD(a1), HIWORD(a2));
  EXPECT_NE(HIWORD(a1), HIWORD(form));
  EXPECT_FALSE(OutlIsHeapRoot(a1));
  EXPECT_EQ(OutlGetParent(a1), f1);
  EXPECT_EQ(OutlGetParent(a2), f2);
  HITEM on = Add(a1, ITYP_OnMessage);
  ASSERT_NE(on, 0u);
  // A new child goes into the segment of its parent, so the handler lands in the shared one.
  EXPECT_EQ(HIWORD(on), HIWORD(a1));
  EXPECT_EQ(OutlGetParent(on), a1);
  WORD seg = HIWORD(a1);
  EXPECT_TRUE(OutlDeleteItem(f1));
  BYTE* e = DocSegEntryPtr(seg);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e[seFlags] & SEG_IN_USE);          // f2's actions are still there
  EXPECT_EQ(OutlGetParent(a2), f2);
  EXPECT_TRUE(OutlDeleteItem(f2));
  e = DocSegEntryPtr(seg);
  // With its last subtree gone the shared segment is freed. As elsewhere, a missing entry counts
  // as freed.
  EXPECT_TRUE(!e || !(e[seFlags] & SEG_IN_USE));
  EXPECT_EQ(ChildTypes(contents), (std::vector<WORD>{ITYP_Line}));
}

// Refuses every layout, so that an insertion fails after the item has already been started.
BOOL FailLayout(HITEM) { return FALSE; }

TEST_F(Tree, FailedInsertionLeavesNoHalfItem) {
  LONG items = (LONG)GetDword(DocCurRecord(), drItemCount);
  std::vector<WORD> before = ChildTypes(app);
  // Returns the check that was in force. It must be put back below, or each later insertion of a
  // window in this process would fail too.
  OutlLayoutCheckFn store = OutlSetLayoutCheck(FailLayout);
  EXPECT_EQ(AddWindow(ITYP_FormWindow), 0u);
  EXPECT_EQ(ChildTypes(app), before);
  // Comparing the item count as well as the child list shows that no started item stays behind out
  // of sight.
  EXPECT_EQ((LONG)GetDword(DocCurRecord(), drItemCount), items);
  OutlSetLayoutCheck(store);
  HITEM form = AddWindow(ITYP_FormWindow);
  ASSERT_NE(form, 0u);
  // The form got its class attribute store: 30 slots, 112 bytes and one 4-byte bit set.
  WORD layoutType = 0, len = 0;
  ASSERT_NE(AttrGetWinAttr(form, &layoutType, &len), nullptr);
  EXPECT_EQ(layoutType, ITYP_FormWindow);
  // 112 bytes for the slots and 4 for the bit set make 116.
  EXPECT_EQ(len, 116);
}

TEST_F(Tree, OwnValuesAndEntries) {
  HITEM vars = OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0});
  HITEM text = Add(vars, ITYP_StringVar);
  WORD len = 0;
  const BYTE* d = AttrFind(text, ATAG_TEXT, &len);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(len, 1);                                    // an empty text: its terminating zero
  HITEM height = OutlFindPath(0, {ITYP_Application, ITYP_DesignOptions, ITYP_OutlinePosition, ITYP_WindowHeight, 0});
  ASSERT_NE(height, 0u);
  BYTE* p = IhpHandleToPtr(height);
  EXPECT_TRUE(p[oiFlags] & OIF_INLINE);                 // LIST and its 2 bytes fit inline
  EXPECT_TRUE(p[oiFlags] & OIF_FIXED);
  d = AttrFind(height, 5, &len);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWord(d, 0), ItypDefaultValue(ITYP_WindowHeight));
  ASSERT_TRUE(AttrSetResourceId(42, height));       // grows past 3 bytes: into a block
  // Looked up again because setting the number may have moved the item's data; the earlier pointer
  // must not be used after the change.
  p = IhpHandleToPtr(height);
  EXPECT_FALSE(p[oiFlags] & OIF_INLINE);
  EXPECT_EQ(OutlItemResourceId(height), 42);
  d = AttrFind(height, 5, &len);
  ASSERT_NE(d, nullptr);
  // The value that was stored inline must survive the move into a block, next to the new number.
  EXPECT_EQ(GetWord(d, 0), 1);
  EXPECT_FALSE(AttrSet(height, 5, d, 3));   // a fixed tag of another size
}

TEST_F(Tree, FormatsAreNumberedFromMinusTwo) {
  HITEM formats = OutlFindChild(globals, ITYP_Formats, FALSE);
  const char* names[] = {"0.00", "dd.MM.yyyy", "#,##0"};
  for (const char* n : names) {
    HITEM f = Add(formats, n[0] == 'd' ? ITYP_DateTimeFormat : ITYP_NumberFormat);
    ASSERT_NE(f, 0u);
    // The length includes the terminating zero. The searches below compare whole values, so a text
    // stored without it would not match a key that has it.
    ASSERT_TRUE(AttrSet(f, ATAG_TEXT, (const BYTE*)n, (WORD)(strlen(n) + 1)));
  }
  Add(formats, ITYP_Remark);
  EXPECT_EQ(OutlFindFormat("0.00"), -2);
  // The first format has -2 and each further one is one lower: "0.00" is -2, "dd.MM.yyyy" is -3
  // and "#,##0" is -4. The value -1 is kept for a name that is not found.
  EXPECT_EQ(OutlFindFormat("#,##0"), -4);
  EXPECT_EQ(OutlFindFormat("0.0"), -1);
  char buf[32];
  ASSERT_TRUE(OutlFormatName(-3, buf, sizeof buf));
  EXPECT_STREQ(buf, "dd.MM.yyyy");
  // -5 would be the fourth child, but that is the remark, and comment lines get no number.
  EXPECT_FALSE(OutlFormatName(-5, buf, sizeof buf));
  EXPECT_FALSE(OutlFormatName(0, buf, sizeof buf));
  const BYTE key[] = {'#', ',', '#', '#', '0', 0};
  HITEM third = OutlFindChildByAttr(formats, ITYP_NumberFormat, ATAG_TEXT, key, sizeof key, FALSE);
  ASSERT_NE(third, 0u);
  // The last argument asks for a deep search. The format lies two levels below the application
  // item, so the same search limited to direct children finds nothing.
  EXPECT_EQ(OutlFindChildByAttr(app, 0, ATAG_TEXT, key, sizeof key, TRUE), third);
  EXPECT_EQ(OutlFindChildByAttr(app, 0, ATAG_TEXT, key, sizeof key, FALSE), 0u);
  EXPECT_EQ(OutlFindChildByAttr(formats, 0, ATAG_TEXT, key, 3, FALSE), 0u);   // "#,#" is no name
  EXPECT_EQ(OutlFindSiblingByAttr(OutlGetFirstChildRaw(formats), 0, ATAG_TEXT, key, sizeof key), third);
}

TEST_F(Tree, CommentingOutKeepsTheTextAndTheTree) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM field = Add(Contents(form), ITYP_Field);
  ASSERT_TRUE(AttrSetValueText(field, ATTR_OWN, "dfName", 0, FALSE));
  Add(OutlFindChild(form, ITYP_Description, FALSE), ITYP_Remark);
  HITEM actions = OutlFindChild(field, ITYP_OnActions, FALSE);
  ASSERT_NE(actions, 0u);
  ASSERT_TRUE(OutlCommentOutTree(form));
  // The form itself keeps its type; only what lies below it turns into text lines and remarks.
  EXPECT_EQ(OutlItemType(form), ITYP_FormWindow);
  std::vector<WORD> kinds;
  // A walk in tree order goes on past the end of a subtree, so the ancestor test ends it where the
  // form does.
  for (HITEM i = OutlGetFirstChildRaw(form); i && OutlIsAncestor(form, i); i = OutlNextInTreeRaw(i))
    kinds.push_back(OutlItemType(i));
  ASSERT_FALSE(kinds.empty());
  for (WORD k : kinds) EXPECT_TRUE(k == ITYP_TextItem || k == ITYP_Remark) << k;
  WORD len = 0;
  const BYTE* text = AttrFind(field, ATAG_TEXT, &len);
  ASSERT_NE(text, nullptr);
  // The new text puts the title of the old type in front of the name, so the line still reads as
  // it did in the outline.
  EXPECT_STREQ((const char*)text, "Data Field: dfName");
  // The commented-out Message Actions still hang in the tree through their clone.
  EXPECT_EQ(OutlGetParent(actions), field);
  EXPECT_TRUE(OutlDeleteItem(form));
}

// Runs the tree fixture with a counter that starts from g_tick, so the numbers given out are known
// in advance. The seed is set back before the outline goes, so later tests do not depend on
// g_tick.
class Numbering : public Tree {
 protected:
  void SetUp() override {
    Tree::SetUp();
    g_tick = 100;
    OutlSetResourceIdSeed(FixedTick);
  }
  void TearDown() override {
    OutlSetResourceIdSeed(nullptr);
    Tree::TearDown();
  }
};

TEST_F(Numbering, DuplicatesGetFreshNumbers) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM contents = Contents(form);
  HITEM a = Add(contents, ITYP_GroupBox), b = Add(contents, ITYP_BkgdText), c = Add(contents, ITYP_GroupBox);
  ASSERT_TRUE(a && b && c);
  AttrSetResourceId(5, a);
  AttrSetResourceId(5, b);
  AttrSetResourceId(7, c);
  std::vector<OutlResourceIdEntry> before = OutlCollectResourceIds(form);
  EXPECT_EQ(OutlCountResourceId(before, 5), 2);
  EXPECT_EQ(OutlCountResourceId(before, 6), 0);
  // The counter gives the tick plus one first: 5 is in use, so 6 is taken for the duplicate, and
  // the 7 of the third item is left alone.
  g_tick = 4;   // the counter would answer 5, 6, ...: 5 is taken
  OutlSetResourceIdSeed(FixedTick);
  EXPECT_TRUE(OutlNumberWindowItems(app));
  EXPECT_EQ(OutlItemResourceId(c), 7);
  // Which of the two items keeps the 5 is left open; only the set of numbers is checked, and fresh
  // picks the one that changed.
  std::multiset<WORD> ids = {OutlItemResourceId(a), OutlItemResourceId(b), OutlItemResourceId(c)};
  EXPECT_EQ(ids.count(5), 1u);
  EXPECT_EQ(ids.count(7), 1u);
  WORD fresh = OutlItemResourceId(a) == 5 ? OutlItemResourceId(b) : OutlItemResourceId(a);
  EXPECT_EQ(fresh, 6);
  std::vector<OutlResourceIdEntry> after = OutlCollectResourceIds(form);
  for (const OutlResourceIdEntry& e : after) EXPECT_EQ(OutlCountResourceId(after, e.id), 1) << e.id;
  // Items without a number get one; the menu items of the form are numbered too.
  HITEM item = Add(OutlFindChild(form, ITYP_Menu, FALSE), ITYP_MenuItem);
  ASSERT_NE(item, 0u);
  EXPECT_EQ(OutlItemResourceId(item), 0);
  // Numbers a single window, while the call above took the application item and reached the form
  // below it.
  EXPECT_TRUE(OutlNumberWindow(form));
  EXPECT_NE(OutlItemResourceId(item), 0);
  EXPECT_EQ(OutlItemResourceId(c), 7);
}

TEST_F(Numbering, CounterNeverAnswersZero) {
  g_tick = 0xFFFE;
  OutlSetResourceIdSeed(FixedTick);
  EXPECT_EQ(OutlNextResourceId(), 0xFFFF);
  // 0xFFFF plus one wraps to 0 in a word. As 0 means that an item has no number, the counter skips
  // it and goes on with 1.
  EXPECT_EQ(OutlNextResourceId(), 1);
  g_tick = 0;   // a zero tick count is read again, and the counter still never answers 0
  OutlSetResourceIdSeed(FixedTick);
  EXPECT_NE(OutlNextResourceId(), 0);
}

TEST_F(Numbering, ManyItemsAllGetDistinctNumbers) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM contents = Contents(form);
  HITEM after = 0;
  for (int i = 0; i < 1100; i++) {
    // The last item inserted is handed on as the previous one, so the end of a list that grows to
    // 1100 items need not be looked up each time.
    after = OutlInsertItem(contents, after, ITYP_BkgdText, nullptr, FALSE, TRUE, FALSE);
    ASSERT_NE(after, 0u);
  }
  std::vector<OutlResourceIdEntry> list = OutlCollectResourceIds(form);
  // The list takes in items that have no number yet, since these are the ones that still need one.
  EXPECT_EQ(list.size(), 1100u);
  EXPECT_TRUE(OutlNumberWindow(form));
  std::set<WORD> ids;
  for (HITEM c = OutlGetFirstChildRaw(contents); c; c = OutlGetNextSiblingRaw(c)) ids.insert(OutlItemResourceId(c));
  // A set keeps each number once, so 1100 entries mean that none was given twice; the next line
  // rules out an item left at 0.
  EXPECT_EQ(ids.size(), 1100u);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(Tree, SearchesAndWalkers) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM table = AddWindow(ITYP_TableWindow);
  // A remark in front of the columns, although its name suggests a column; the column index must
  // not count it.
  HITEM col1 = Add(Contents(table), ITYP_Remark);
  HITEM c1 = Add(Contents(table), ITYP_TableColumn);
  HITEM c2 = Add(Contents(table), ITYP_TableColumn);
  ASSERT_TRUE(form && table && col1 && c1 && c2);
  EXPECT_EQ(OutlGetTableColumn(table, 0), c1);
  EXPECT_EQ(OutlGetTableColumn(table, 1), c2);
  // Columns are numbered from 0, so with two of them index 2 is already past the end and gives 0.
  EXPECT_EQ(OutlGetTableColumn(table, 2), 0u);
  EXPECT_EQ(OutlGetTableColumn(form, 0), 0u);
  EXPECT_EQ(OutlFindTableAncestor(c1), table);
  // A table window counts as a form here. The flag decides whether the item itself may be the
  // answer, as the next two lines show.
  EXPECT_EQ(OutlFindFormAncestor(c1, FALSE), table);
  EXPECT_EQ(OutlFindFormAncestor(table, FALSE), 0u);
  EXPECT_EQ(OutlFindFormAncestor(table, TRUE), table);
  EXPECT_TRUE(OutlIsAncestor(app, c1));
  EXPECT_FALSE(OutlIsAncestor(c1, c1));
  EXPECT_TRUE(OutlIsSelfOrAncestor(c1, c1));
  // The item holds Left: in its store: a deep search answers the item itself.
  EXPECT_EQ(OutlFindChild(form, ITYP_WindowLeft, TRUE), form);
  EXPECT_EQ(OutlFindChild(form, ITYP_Description, TRUE), OutlFindChild(form, ITYP_Description, FALSE));
  // A deep search does not enter the form's Contents.
  Add(Contents(form), ITYP_Field);
  EXPECT_EQ(OutlFindChild(app, ITYP_Field, TRUE), 0u);
  EXPECT_EQ(OutlFindChild(app, ITYP_Variables, TRUE), OutlFindPath(0, {ITYP_Application, ITYP_Globals, ITYP_Variables, 0}));
  std::vector<WORD> windows;
  OutlEnumWindows([&](HITEM w) { windows.push_back(OutlItemType(w)); return TRUE; }, FALSE, FALSE, TRUE);
  // Controls and columns are listed behind their window in tree order, while the remark among the
  // columns is left out.
  EXPECT_EQ(windows, (std::vector<WORD>{ITYP_FormWindow, ITYP_Field, ITYP_TableWindow, ITYP_TableColumn, ITYP_TableColumn}));
  int calls = 0;
  // The callback gives TRUE on the first call and FALSE on the second. That stops the walk at once
  // and becomes its result, so two calls are made although there are more items.
  EXPECT_FALSE(OutlEnumWindows([&](HITEM) { return ++calls < 2; }, FALSE, FALSE, TRUE));
  EXPECT_EQ(calls, 2);
  Add(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName);
  Add(OutlFindChild(globals, ITYP_IntFunctions, FALSE), ITYP_IntFunName);
  calls = 0;
  EXPECT_TRUE(OutlWalkInternalFunctions(0, [&](HITEM) { calls++; return TRUE; }));
  EXPECT_EQ(calls, 2);
}

TEST_F(Tree, NamedMenusOfBothKindsInnermostScopeFirst) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM field = Add(Contents(form), ITYP_Field);
  HITEM appList = OutlFindChild(globals, ITYP_NamedPopupMenuList, FALSE);
  HITEM formList = OutlFindChild(form, ITYP_NamedPopupMenuList, FALSE);
  ASSERT_TRUE(field && appList && formList);
  // The two kinds are added in opposite order in the two lists, so the expected result shows that
  // they are walked in tree order and not sorted by kind.
  HITEM appMenu = Add(appList, ITYP_NamedPopupMenu);
  HITEM appWindows = Add(appList, ITYP_NamedWindowsMenu);
  HITEM formWindows = Add(formList, ITYP_NamedWindowsMenu);
  HITEM formMenu = Add(formList, ITYP_NamedPopupMenu);
  ASSERT_TRUE(appMenu && appWindows && formWindows && formMenu);
  ASSERT_TRUE(Add(formList, ITYP_Remark));   // not a definition
  std::vector<HITEM> seen;
  EXPECT_TRUE(OutlEnumNamedMenus(field, [&](HITEM m) { seen.push_back(m); return TRUE; }));
  EXPECT_EQ(seen, (std::vector<HITEM>{formWindows, formMenu, appMenu, appWindows}));
  seen.clear();
  // Seen from the application item, only the list in Global Declarations is in scope; the form's
  // own menus must not appear.
  EXPECT_TRUE(OutlEnumNamedMenus(app, [&](HITEM m) { seen.push_back(m); return TRUE; }));
  EXPECT_EQ(seen, (std::vector<HITEM>{appMenu, appWindows}));
  int calls = 0;
  // The third call is the first one in the outer scope, so the stop also has to work after the
  // step from the form's list to that of the application.
  EXPECT_FALSE(OutlEnumNamedMenus(field, [&](HITEM) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
}

}  // namespace

// Relinking an item among its siblings: first, after another, after itself or a stranger
// (refused), an only child; an item in a heap of its own moves through its clone. Rows stay.
TEST_F(Tree, RelinkAfterMovesAnItemAmongItsSiblings) {
  HITEM form = AddWindow(ITYP_FormWindow);
  HITEM contents = Contents(form);
  HITEM a = Add(contents, ITYP_Field), b = Add(contents, ITYP_PushButton), c = Add(contents, ITYP_Line);
  ASSERT_TRUE(a && b && c);
  // Reads the chain from the front each time, so a broken or circular link would show as a wrong
  // order or a walk that does not end.
  auto order = [&] {
    std::vector<HITEM> out;
    for (HITEM i = OutlGetFirstChildRaw(contents); i; i = OutlGetNextSiblingRaw(i)) out.push_back(i);
    return out;
  };
  ASSERT_EQ(order(), (std::vector<HITEM>{a, b, c}));
  int rows = OutlGetVisibleRows(contents);
  // 0 as the previous item moves it to the front, and a, which was first, now follows it.
  EXPECT_TRUE(OutlRelinkAfter(c, 0));
  EXPECT_EQ(order(), (std::vector<HITEM>{c, a, b}));
  EXPECT_TRUE(OutlRelinkAfter(c, b));
  EXPECT_EQ(order(), (std::vector<HITEM>{a, b, c}));
  EXPECT_EQ(OutlGetPrevSiblingRaw(c), b);
  EXPECT_EQ(OutlGetNextSiblingRaw(c), 0u);
  EXPECT_FALSE(OutlRelinkAfter(a, a));
  // The form is an ancestor and not a sibling. The refused calls must leave the chain as it was,
  // which the next line checks.
  EXPECT_FALSE(OutlRelinkAfter(a, form));
  EXPECT_EQ(order(), (std::vector<HITEM>{a, b, c}));
  // A form lives in a heap of its own and hangs in the tree through a clone.
  HITEM second = AddWindow(ITYP_FormWindow);
  ASSERT_TRUE(OutlIsHeapRoot(form) && OutlIsHeapRoot(second));
  EXPECT_EQ(OutlGetNextSiblingRaw(form), second);
  HITEM before = OutlGetPrevSiblingRaw(form);
  ASSERT_NE(before, 0u);
  // Both forms are addressed by their own handles; the links that change are those of their clones
  // in the application's heap, and the parent stays the same.
  EXPECT_TRUE(OutlRelinkAfter(second, before));
  EXPECT_EQ(OutlGetNextSiblingRaw(second), form);
  EXPECT_EQ(OutlGetPrevSiblingRaw(second), before);
  EXPECT_EQ(OutlGetParent(second), app);
  EXPECT_TRUE(OutlRelinkAfter(second, form));
  EXPECT_EQ(OutlGetNextSiblingRaw(form), second);
  EXPECT_EQ(OutlGetNextSiblingRaw(second), 0u);
  EXPECT_EQ(OutlGetVisibleRows(contents), rows);
  HITEM actions = OutlFindChild(b, ITYP_OnActions, FALSE);
  // Guards against a missing Message Actions item, in which case the assertion below fails instead
  // of an insertion under no parent being tried.
  HITEM only = actions ? Add(actions, ITYP_OnMessage) : 0;
  ASSERT_NE(only, 0u);
  // The item is already first and has no neighbours, so unlinking empties the chain for a moment;
  // parent and child must find each other again afterwards.
  EXPECT_TRUE(OutlRelinkAfter(only, 0));
  EXPECT_EQ(OutlGetFirstChildRaw(actions), only);
  EXPECT_EQ(OutlGetParent(only), actions);
}
