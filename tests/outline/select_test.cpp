// Selection and statistics: the sibling rule of the selection, the whole-outline selection of
// the Application Description item, the walks over the selection, the counters and the weighted
// total after insertion, deletion and type change, and the compile progress total.
#include <gtest/gtest.h>

#include <vector>

#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "shell/lowmem.h"

namespace {

// Discards memory error reports during these tests.
void NoBox(HWND, WORD) {}

class Select : public ::testing::Test {
 protected:
  void SetUp() override {
    prevBox = MemSetErrorBoxHandler(NoBox);
    ASSERT_TRUE(ItypLoad());
    // Installed before any item is inserted, so the counters and the weighted total take in the
    // fixed children of the application as well.
    OutlStatsInstall();
    outline = DocNew(0, TRUE, FALSE);
    ASSERT_NE(outline, 0);
    root = OutlDocRoot();
    app = Add(root, ITYP_Application);
    ASSERT_NE(app, 0u);
    // The type list of a path ends with 0. The path exists already because inserting the
    // application item also creates its fixed children.
    globals = OutlFindPath(0, {ITYP_Application, ITYP_Globals, 0});
    variables = OutlFindChild(globals, ITYP_Variables, FALSE);
    functions = OutlFindChild(globals, ITYP_IntFunctions, FALSE);
    ASSERT_NE(variables, 0u);
    ASSERT_NE(functions, 0u);
  }
  void TearDown() override {
    DocFree(outline);
    MemSetErrorBoxHandler(prevBox);
  }
  // Appends at the end. The raw last child is used so that a trailing comment line is not passed
  // over, and 0 for a parent without children means the first place.
  HITEM Add(HITEM parent, WORD type) {
    return OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  }
  // Takes all counters at once, so that one comparison also catches a change in a slot the test
  // did not think of.
  std::vector<LONG> Stats() {
    std::vector<LONG> v;
    for (int i = 0; i < OSTAT_COUNT; i++) v.push_back(OutlGetStat(i));
    return v;
  }
  HOUTLINE outline = 0;
  HITEM root = 0, app = 0, globals = 0, variables = 0, functions = 0;
  MemErrorBoxFn prevBox = nullptr;
};

TEST_F(Select, SiblingsJoinOtherParentsAreRefused) {
  HITEM a = Add(variables, ITYP_NumberVar), b = Add(variables, ITYP_StringVar);
  HITEM c = Add(variables, ITYP_NumberVar);
  EXPECT_EQ(OutlSelectionParent(), 0u);
  ASSERT_TRUE(OutlToggleSelection(a));
  EXPECT_EQ(OutlSelectionParent(), variables);
  ASSERT_TRUE(OutlToggleSelection(c));
  // The selection holds children of one parent only. A refused toggle must leave both the item and
  // the existing selection as they were.
  EXPECT_FALSE(OutlToggleSelection(functions));   // another parent
  EXPECT_FALSE(OutlIsSelected(functions));
  // The walk starts from the root, then continues from the last answer. It follows tree order,
  // skips the unselected item between the two and ends with 0.
  EXPECT_EQ(OutlNextSelected(root), a);
  EXPECT_EQ(OutlNextSelected(a), c);
  EXPECT_EQ(OutlNextSelected(c), 0u);
  EXPECT_EQ(OutlLastSelected(), c);
  EXPECT_EQ(OutlCountSelected(root), 2);
  EXPECT_FALSE(OutlIsSelected(b));
  std::vector<HITEM> seen;
  // The callback returns TRUE to keep going; the selected items arrive in tree order.
  OutlForEachSelected([&](HITEM i) { seen.push_back(i); return TRUE; });
  EXPECT_EQ(seen, (std::vector<HITEM>{a, c}));
  ASSERT_TRUE(OutlToggleSelection(a));
  ASSERT_TRUE(OutlToggleSelection(c));
  EXPECT_EQ(OutlSelectionParent(), 0u);   // nothing left: the parent is forgotten
  // This item was refused earlier. With the old parent forgotten, the first toggle sets a new one.
  EXPECT_TRUE(OutlToggleSelection(functions));
  EXPECT_EQ(OutlSelectionParent(), globals);
}

TEST_F(Select, CommentLinesAreSelectedLikeAnyLine) {
  HITEM a = Add(variables, ITYP_NumberVar), remark = Add(variables, ITYP_Remark);
  HITEM c = Add(variables, ITYP_NumberVar);
  ASSERT_TRUE(OutlToggleSelection(a));
  ASSERT_TRUE(OutlToggleSelection(remark));
  ASSERT_TRUE(OutlToggleSelection(c));
  // OutlGetNextSibling passes over comment lines, but the selection walk must not, or a remark
  // inside a selected range would be left behind.
  EXPECT_EQ(OutlNextSelected(a), remark);
  EXPECT_EQ(OutlNextSelected(remark), c);
  EXPECT_EQ(OutlCountSelected(root), 3);
  OutlUnselectAll();
  EXPECT_FALSE(OutlIsSelected(remark));
  EXPECT_EQ(OutlSelectionParent(), 0u);
}

TEST_F(Select, ASelectedSubtreeKeepsItsChildren) {
  HITEM fn = Add(functions, ITYP_IntFunName);
  ASSERT_NE(fn, 0u);
  // A new function brings its fixed children along, so there is a subtree to mark without adding
  // anything.
  HITEM child = OutlGetFirstChild(fn);
  ASSERT_NE(child, 0u);
  ASSERT_TRUE(OutlToggleSelection(fn));
  EXPECT_TRUE(OutlIsSelected(child));            // the subtree is marked
  EXPECT_FALSE(OutlToggleSelection(child));      // not alone out of a selected subtree
  EXPECT_TRUE(OutlIsSelected(child));
  OutlUnselectAll();
  EXPECT_FALSE(OutlIsSelected(fn));
  EXPECT_FALSE(OutlIsSelected(child));
  EXPECT_EQ(OutlSelectionParent(), 0u);
}

TEST_F(Select, TheApplicationItemSelectsTheWholeOutline) {
  HITEM v = Add(variables, ITYP_NumberVar);
  ASSERT_TRUE(OutlToggleSelection(app));
  EXPECT_EQ(OutlSelectionParent(), root);
  EXPECT_TRUE(OutlIsSelected(v));
  EXPECT_TRUE(OutlIsSelected(globals));
  EXPECT_FALSE(OutlIsSelected(root));
  // This selection is kept as a state of the whole outline rather than as marks on items. Code
  // that reads OIF_MARKED directly would miss it; OutlIsSelected covers both forms.
  EXPECT_FALSE(IhpHandleToPtr(v)[oiFlags] & OIF_MARKED);   // no item flags
  EXPECT_FALSE(IhpHandleToPtr(app)[oiFlags] & OIF_MARKED);
  EXPECT_FALSE(OutlToggleSelection(v));           // its parent is selected
  // The walk gives the application item alone, not the descendants that count as selected with it.
  EXPECT_EQ(OutlNextSelected(root), app);
  ASSERT_TRUE(OutlToggleSelection(app));
  EXPECT_FALSE(OutlIsSelected(v));
  EXPECT_EQ(OutlSelectionParent(), 0u);
  // Selected a second time to cover the other way out: OutlUnselectAll must end the whole-outline
  // state just as a second toggle does.
  ASSERT_TRUE(OutlToggleSelection(app));
  OutlUnselectAll();
  EXPECT_FALSE(OutlIsSelected(globals));
}

TEST_F(Select, CountersFollowInsertDeleteAndTypeChange) {
  // These values include the fixed children of the application, so the checks below compare
  // differences and the final state, not absolute counts.
  std::vector<LONG> before = Stats();
  LONG total = OutlGetWeightedTotal();
  HITEM fn = Add(functions, ITYP_IntFunName);
  ASSERT_NE(fn, 0u);
  EXPECT_EQ(OutlGetStat(OSTAT_FUNCTIONS), before[OSTAT_FUNCTIONS] + 1);
  EXPECT_GT(OutlGetWeightedTotal(), total);

  // A data type under Returns counts nowhere, not even in the weighted total.
  HITEM returns = OutlFindChild(fn, ITYP_IntReturns, FALSE);
  ASSERT_NE(returns, 0u);
  std::vector<LONG> mid = Stats();
  LONG midTotal = OutlGetWeightedTotal();
  HITEM ret = Add(returns, ITYP_NumberVar);
  ASSERT_NE(ret, 0u);
  EXPECT_EQ(Stats(), mid);
  EXPECT_EQ(OutlGetWeightedTotal(), midTotal);
  HITEM var = Add(variables, ITYP_NumberVar);
  EXPECT_EQ(OutlGetStat(OSTAT_VARIABLES), mid[OSTAT_VARIABLES] + 1);

  // Set to Remark moves one count from statements to comment lines.
  HITEM stmt = 0;
  // Tries the children of the function until one accepts a statement. The test on stmt ends the
  // loop after the first insertion, so exactly one statement is added.
  for (HITEM c = OutlGetFirstChild(fn); c && !stmt; c = OutlGetNextSibling(c))
    if (ItypAllowsChild(OutlItemType(c), ITYP_SetStmt)) stmt = Add(c, ITYP_SetStmt);
  ASSERT_NE(stmt, 0u);
  std::vector<LONG> s1 = Stats();
  // The answer is the type the item had before the change.
  EXPECT_EQ(OutlSetItemType(stmt, ITYP_Remark), ITYP_SetStmt);
  std::vector<LONG> s2 = Stats();
  EXPECT_EQ(s2[OSTAT_STATEMENTS], s1[OSTAT_STATEMENTS] - 1);
  EXPECT_EQ(s2[OSTAT_COMMENTS], s1[OSTAT_COMMENTS] + 1);
  EXPECT_EQ(OutlItemType(stmt), ITYP_Remark);

  // Deleting what was added gives the counters back.
  ASSERT_TRUE(OutlDeleteTree(var, FALSE));
  // Also removes the returned data type and the former statement. That statement counts as a
  // comment now, so the deletion must take it from the comments and not from the statements.
  ASSERT_TRUE(OutlDeleteTree(fn, FALSE));
  EXPECT_EQ(Stats(), before);
  EXPECT_EQ(OutlGetWeightedTotal(), total);
}

TEST_F(Select, CounterSlotsByType) {
  // slot -1 means that no counter applies. The parent type is needed because the same type can
  // count or not: a number is a variable under Variables and nothing under Returns.
  struct Case {
    const char* name;
    WORD type, parentType;
    int slot;
  };
  const Case kCases[] = {
      {"dialog box", ITYP_DialogBox, ITYP_Application, OSTAT_DIALOGS},
      {"form window", ITYP_FormWindow, ITYP_Application, OSTAT_FORMS},
      {"table window", ITYP_TableWindow, ITYP_Application, OSTAT_TABLES},
      {"MDI window", ITYP_MDIWindow, ITYP_Application, OSTAT_MDI},
      {"external function", ITYP_ExtFunName, 0, OSTAT_FUNCTIONS},
      {"internal function", ITYP_IntFunName, ITYP_IntFunctions, OSTAT_FUNCTIONS},
      {"remark", ITYP_Remark, 0, OSTAT_COMMENTS},
      {"text line", ITYP_TextItem, 0, OSTAT_COMMENTS},
      {"set statement", ITYP_SetStmt, 0, OSTAT_STATEMENTS},
      {"variable", ITYP_NumberVar, ITYP_Variables, OSTAT_VARIABLES},
      {"data type under Returns", ITYP_NumberVar, ITYP_IntReturns, -1},
      {"type 0", 0, 0, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Preset to TRUE, so the FALSE expected for uncounted types has to be written by the call.
    BOOL weighted = TRUE;
    EXPECT_EQ(OutlStatSlot(c.type, c.parentType, &weighted), c.slot);
    if (c.slot == -1) {
      EXPECT_FALSE(weighted);
    }
  }
}

TEST_F(Select, CompileProgressTotal) {
  BYTE* r = DocCurRecord();
  // The record fields are written directly to give the function known numbers. Without a compile
  // mark the weighted total is the answer.
  SetDword(r, drWeightedTotal, 1234);
  DocSetCompileMark(FALSE);
  EXPECT_EQ(DocGetCompileProgressTotal(), 1234);
  DocSetCompileMark(TRUE);
  EXPECT_EQ(DocGetCompileProgressTotal(), 0);
  SetDword(r, drCompileMark, 600);
  EXPECT_EQ(DocGetCompileProgressTotal(), 600);
  // A small mark is treated as no total: 600 comes back unchanged, while 499 gives 0.
  SetDword(r, drCompileMark, 499);
  EXPECT_EQ(DocGetCompileProgressTotal(), 0);
}

TEST_F(Select, RowCountsOfTheSelection) {
  ASSERT_TRUE(OutlToggleSelection(globals));
  int rows = OutlGetVisibleRows(globals);
  // Returns the change in rows instead of the new count, so a caller can adjust its totals; the
  // old count plus that change must be the new one.
  int d = OutlUpdateSelectedRowCounts(1);
  EXPECT_EQ(OutlGetVisibleRows(globals), rows + d);
  EXPECT_GT(OutlGetVisibleRows(globals), 0);
  EXPECT_EQ(OutlWindowObjectOfSelection(root), 0u);   // Global Declarations is no window object
}

}  // namespace
