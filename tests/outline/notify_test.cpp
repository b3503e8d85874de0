// Change notes: which edits keep the compiled code, which clear only the item's compiled flag
// and which drop the compiled application; item lists and their exact name lookup.
#include <string>

#include "attr_fixture.h"
#include "compiler/compiler.h"
#include "outline/notify.h"

namespace {

// Checks what a change note does to two levels of state: the compiled flag of an item and the flag
// word of the document record. The fixture builds a small outline, and Compile() fakes a finished
// compile by setting the flags directly, so no compiler run is needed. Each change test then calls
// OutlNoteItemChange and compares what is left of both levels. The last test stands apart and
// exercises item lists, from name lookup to their layout in memory.
class Notify : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    OutlSetUncompileHook(CmpUncompile);   // as start-up installs it
    // The Set and the While share this parent, so a note on it with its subtree reaches both.
    HITEM on = Insert(OutlFindChild(globals, ITYP_AppActions, FALSE), ITYP_OnMessage, "SAM_Create");
    setStmt = Insert(on, ITYP_SetStmt, "n = 1");
    whileStmt = Insert(on, ITYP_WhileStmt, "n < 10");
    number = Insert(OutlFindChild(globals, ITYP_Variables, FALSE), ITYP_NumberVar, "n");
    include = Insert(OutlFindChild(app, ITYP_Libraries, FALSE), ITYP_IncludeFile, "lib.apl");
    HITEM form = Window(ITYP_FormWindow, "frmMain");
    text = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_BkgdText, "Name:");
    for (HITEM i : {setStmt, whileStmt, number, include, text}) ASSERT_NE(i, 0u);
  }
  // A compiled, current and saved application.
  void Compile() {
    for (HITEM i : {setStmt, whileStmt, number, text}) OutlSetCompiled(i, TRUE);
    // Overwrites the whole word, which also clears a DOCF_MODIFIED left by an earlier note; tests
    // can therefore call Compile() again between cases.
    SetWord(DocCurRecord(), drOutlineFlags, DOCF_COMPILED | DOCF_CURRENT);
  }
  WORD Flags() { return GetWord(DocCurRecord(), drOutlineFlags); }
  HITEM setStmt = 0, whileStmt = 0, number = 0, include = 0, text = 0;
};

TEST_F(Notify, SetStatementClearsOnlyItsOwnFlag) {
  Compile();
  OutlNoteItemChange(0, setStmt, ATTR_OWN, FALSE);
  EXPECT_FALSE(OutlIsCompiled(setStmt));
  EXPECT_TRUE(OutlIsCompiled(whileStmt));
  // The exact comparison also proves that DOCF_CURRENT is gone while DOCF_COMPILED stays.
  EXPECT_EQ(Flags(), DOCF_COMPILED | DOCF_MODIFIED);
}

TEST_F(Notify, DeclarationsLoopsAndIncludesDropTheCompiledApplication) {
  struct Case { const char* name; HITEM item; };
  const Case kCases[] = {{"While", whileStmt}, {"variable", number}, {"File Include", include}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Compile();
    OutlNoteItemChange(0, c.item, ATTR_OWN, FALSE);
    EXPECT_EQ(Flags(), DOCF_MODIFIED);
    // Neither item is the changed one in any case, so their cleared flags show that the drop
    // reaches the whole application.
    EXPECT_FALSE(OutlIsCompiled(setStmt));
    EXPECT_FALSE(OutlIsCompiled(text));
  }
}

TEST_F(Notify, MovingABackgroundTextKeepsTheCode) {
  Compile();
  OutlNoteItemChange(ITYP_WindowLeft, text, ATTR_OWN, FALSE);
  EXPECT_FALSE(OutlIsCompiled(text));
  EXPECT_TRUE(OutlIsCompiled(setStmt));
  EXPECT_EQ(Flags(), DOCF_COMPILED | DOCF_MODIFIED);
}

TEST_F(Notify, SubtreesAndPlaceholders) {
  Compile();
  OutlNoteItemChange(0, OutlGetParent(setStmt), ATTR_OWN, TRUE);   // the While below drops it
  EXPECT_EQ(Flags(), DOCF_MODIFIED);

  Compile();
  OutlNoteItemChange(0, 0, ATTR_OWN, FALSE);                       // no item: modified only
  EXPECT_EQ(Flags(), DOCF_COMPILED | DOCF_CURRENT | DOCF_MODIFIED);
  Compile();
  OutlNoteItemChange(ITYP_Insert, setStmt, ATTR_OWN, FALSE);       // counts as a Set
  EXPECT_EQ(Flags(), DOCF_COMPILED | DOCF_MODIFIED);

  struct Case { WORD type; BOOL neutral; };
  const Case kCases[] = {{0, TRUE}, {ITYP_IfStmt, TRUE}, {ITYP_ReturnStmt, TRUE},
                         {ITYP_LoopStmt, FALSE}, {ITYP_WhileStmt, FALSE}, {ITYP_Line, TRUE},
                         {ITYP_BaseClassRef, TRUE}, {ITYP_DBInclude, FALSE},
                         {ITYP_NumberVar, FALSE}, {ITYP_WindowTitle, TRUE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    // TRUE goes with types whose change keeps the compiled application: ITYP_WhileStmt and
    // ITYP_NumberVar, which drop it above, expect FALSE.
    EXPECT_EQ(OutlTypeAffectsCode(c.type), c.neutral);
  }
}

TEST_F(Notify, ItemListsFindNamesExactly) {
  HITEM defs = OutlFindChild(globals, ITYP_ClassDefines, FALSE);
  HITEM lower = Insert(defs, ITYP_ClassFormWindow, "clsMain");
  HITEM upper = Insert(defs, ITYP_ClassFormWindow, "CLSMAIN");
  OUTLITEMLIST list = OutlItemListNew();
  ASSERT_NE(list, 0);
  ASSERT_TRUE(AttrVisitedAdd(list, lower));
  ASSERT_TRUE(AttrVisitedAdd(list, upper));
  // The names differ only in case and clsMain was added first, so a lookup ignoring case would
  // stop at index 0 here.
  EXPECT_EQ(OutlItemListFind(list, "CLSMAIN"), 1);
  EXPECT_EQ(OutlItemListFind(list, "clsMain"), 0);
  EXPECT_EQ(OutlItemListFind(list, "ClsMain"), -1);

  // Growth past the first block keeps every entry, ended by a zero entry.
  for (int i = 0; i < 40; i++) ASSERT_TRUE(AttrVisitedAdd(list, MAKELONG(100 + i, 7)));
  EXPECT_EQ(OutlItemListCount(list), 42);
  // Two classes plus 40 made-up handles give 42 entries; the last, index 41, comes from i = 39,
  // hence 139.
  EXPECT_EQ(AttrVisitedEntry(list, 41), MAKELONG(139, 7));
  EXPECT_EQ(AttrVisitedEntry(list, 42), 0u);
  BYTE* p = (BYTE*)GlobalLock(list);
  EXPECT_GE(GetWord(p, 0), 44);            // capacity keeps two entries free
  // Entries follow a 4-byte header at 6 bytes each, so the terminator after 42 entries lies at 4 +
  // 252 = 256.
  EXPECT_EQ(GetDword(p, 4 + 42 * 6), 0u);
  GlobalUnlock(list);
  OutlItemListFree(list);
}

}  // namespace
