// The class model: class checks, data sizes and base offsets, circular definitions (reported
// once, four links to a box), message tables and the run time's cache, late-bound tables,
// inherited menus and the instance-variable walk.
#include <map>
#include <string>
#include <vector>

#include "compiler/clsmodel.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// The tests build small class hierarchies in an outline and check what the class model writes
// back: attributes on the items, message tables, lookup results and the report boxes gathered in
// g_boxes. ClassDef makes the classes, and the helpers here add variables and handlers and read
// the results. The order of calls matters: ClsCheckClasses resolves the base entries,
// ClsResetDataSizes and ClsClassDataSize then lay out the data, and building message tables or
// merging late-bound functions comes last, because their entries carry the offsets of that layout.
// Since g_boxes is shared, a test clears it just before the call whose reports it counts.
class ClsModelTest : public CompilerOutlineTest {
 protected:
  void TearDown() override {
    // Runs even when an ASSERT has ended a test early, so a window hook set by the test and its
    // message cache do not outlast the outline they refer to.
    SymSetWindowItemHook(nullptr);
    ClsFreeMessageCache();
    CompilerOutlineTest::TearDown();
  }
  HITEM Var(HITEM cls, WORD type, const char* text) {
    return Insert(OutlFindChild(cls, ITYP_InstanceVars, FALSE), type, text);
  }
  // The message number goes into ATAG_INT as a two-byte word, beside the SAM_ text that shows up
  // in reports such as "On SAM_2".
  HITEM On(HITEM owner, WORD message) {
    HITEM on = Insert(OutlFindChild(owner, ITYP_OnActions, FALSE), ITYP_OnMessage, ("SAM_" + std::to_string(message)).c_str());
    BYTE b[2];
    SetWord(b, 0, message);
    EXPECT_TRUE(AttrSet(on, ATAG_INT, b, 2));
    return on;
  }
  static WORD Word(HITEM item, BYTE tag) {
    // The buffer starts at zero and the result of AttrGet is not checked, so a 0 from here does
    // not by itself show that the attribute exists.
    BYTE b[2] = {0, 0};
    AttrGet(item, tag, b, 2);
    return GetWord(b, 0);
  }
  // Counts from 0 in the order the bases were given and returns 0 when there are fewer entries.
  // The entry, not the base class, carries what belongs to this one derivation: the resolved base
  // item and the offset of the base's part.
  static HITEM Entry(HITEM cls, int n) {
    HITEM e = OutlGetFirstChild(ClsDerivedFromSection(cls));
    while (e && n--) e = OutlGetNextSibling(e);
    return e;
  }
  // The message table as {message, offset, On item} triples.
  struct Msg {
    // The offset is where the part of the class that owns the handler starts within the data of
    // the table's class, so one handler can have different offsets in different tables.
    WORD message, offset;
    HITEM on;
    // EXPECT_EQ on two vectors of Msg needs this.
    bool operator==(const Msg& o) const { return message == o.message && offset == o.offset && on == o.on; }
  };
  static std::vector<Msg> Table(HITEM cls) {
    std::vector<BYTE> t;
    std::vector<Msg> out;
    // No table and a table without entries both give an empty vector; a test that must tell them
    // apart reads the bytes itself.
    if (!ClsGetMessageTable(cls, &t)) return out;
    // The table is a count word followed by entries of 8 bytes: message word, offset word, On item
    // as a double word. Entry 1, for example, has them at 10, 12 and 14.
    for (WORD i = 0; i < GetWord(t.data(), 0); i++)
      out.push_back({GetWord(t.data(), 2 + 8 * i), GetWord(t.data(), 4 + 8 * i), GetDword(t.data(), 6 + 8 * i)});
    return out;
  }
};

TEST_F(ClsModelTest, ChecksResolveBasesAndReportUndefinedOnes) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB", {"clsA"});
  // Four junk bytes stand where an old message table would be, so that the check can be seen to
  // remove it.
  BYTE old[4] = {1, 2, 3, 4};
  ASSERT_TRUE(AttrSet(b, ATAG_CLASS_MSGS, old, 4));
  ASSERT_TRUE(ClsCheckClasses());
  BYTE h[4] = {};
  ASSERT_TRUE(AttrGet(Entry(b, 0), ATAG_HITEM, h, 4));
  EXPECT_EQ(GetDword(h, 0), a);
  EXPECT_FALSE(AttrHasTag(b, ATAG_CLASS_MSGS));
  EXPECT_TRUE(AttrHasTag(b, ATAG_VIRTFUNMERGED));
  EXPECT_TRUE(ClsIsDerivedFrom(b, a));
  // A class counts as derived from itself.
  EXPECT_TRUE(ClsIsDerivedFrom(b, b));
  EXPECT_FALSE(ClsIsDerivedFrom(a, b));

  for (const char* bad : {"clsNone", ""}) {
    HITEM c = ClassDef(ITYP_ClassFormWindow, "clsBad", {bad});
    g_boxes.clear();
    EXPECT_FALSE(ClsCheckClasses()) << bad;
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[0].find("Does not reference a defined class."), std::string::npos);
    EXPECT_EQ(g_boxes[1], "Error compiling classes.");
    // Without this the class would still be in the outline in the next round and the pass would
    // meet its bad entry again, which would upset the count of boxes.
    OutlDeleteItem(c);
  }
}

TEST_F(ClsModelTest, DataSizesAndBaseOffsets) {
  HITEM b1 = ClassDef(ITYP_ClassFunction, "clsB1");
  HITEM b2 = ClassDef(ITYP_ClassFunction, "clsB2");
  HITEM d = ClassDef(ITYP_ClassFunction, "clsD", {"clsB1", "clsB2"});
  // clsE has no variables of its own, so its size is that of clsD, and every offset within clsD
  // holds within clsE too.
  HITEM e = ClassDef(ITYP_ClassFunction, "clsE", {"clsD"});
  Var(b1, ITYP_NumberVar, "nA");
  Var(b1, ITYP_StringVar, "sA");
  Var(b2, ITYP_DateTimeVar, "dtB");
  HITEM own = Var(d, ITYP_NumberVar, "nList[*]");
  HITEM last = Var(d, ITYP_WindowVar, "hWnd");
  ASSERT_TRUE(ClsCheckClasses());
  ClsResetDataSizes();
  WORD size = 0;
  ASSERT_TRUE(ClsClassDataSize(e, &size));
  // A Number takes 13 bytes, a String 4, a Date/Time 13, an array 2 and a window handle 2, which
  // makes 34.
  EXPECT_EQ(size, 13 + 4 + 13 + 2 + 2);
  EXPECT_EQ(Word(Entry(d, 0), ATAG_VAROFFSET), 0);
  // clsB2 starts after clsB1's Number and String: 13 + 4 = 17. The variables of clsD itself follow
  // at 17 + 13 = 30.
  EXPECT_EQ(Word(Entry(d, 1), ATAG_VAROFFSET), 17);
  EXPECT_EQ(Word(own, ATAG_VAROFFSET), 30);
  EXPECT_EQ(Word(own, ATAG_INT), 13);   // the element size; the slot holds the array's handle
  EXPECT_EQ(Word(last, ATAG_VAROFFSET), 32);
  // The section of instance variables holds the end of the class's data: hWnd at 32 plus its 2
  // bytes.
  EXPECT_EQ(Word(OutlFindChild(d, ITYP_InstanceVars, FALSE), ATAG_VAROFFSET), 34);
  WORD offset = 99;
  // Offsets add up along the path: clsD's part is at 0 in clsE and clsB2's at 17 in clsD.
  ASSERT_TRUE(ClsBaseOffset(e, b2, FALSE, &offset));
  EXPECT_EQ(offset, 17);
  ASSERT_TRUE(ClsBaseOffset(e, e, FALSE, &offset));
  EXPECT_EQ(offset, 0);
  EXPECT_FALSE(ClsBaseOffset(b1, b2, FALSE, &offset));

  // The walk over instance variables: bases first, each at its offset.
  std::vector<std::pair<std::string, WORD>> seen;
  // The base handed to the callback is the start of the part of the class that declares the
  // variable, counted from the 100 passed in. It does not include the variable's own offset:
  // nList[*] is at 30 in clsD but is reported with 100, while dtB gets 100 + 17.
  ASSERT_TRUE(ClsForEachInstanceVar(
      e,
      [](HITEM var, WORD base, void* ctx) -> BOOL {
        WORD len = 0;
        const char* t = AttrGetItemValueText(var, ATTR_OWN, FALSE, &len);
        ((std::vector<std::pair<std::string, WORD>>*)ctx)->push_back({std::string(t, len), base});
        // TRUE lets the walk go on to the next variable.
        return TRUE;
      },
      100, &seen));
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, WORD>>{
                      {"nA", 100}, {"sA", 100}, {"dtB", 117}, {"nList[*]", 100}, {"hWnd", 100}}));
}

TEST_F(ClsModelTest, CircularDefinitionsAreReportedOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> classes;   // name, base
    std::vector<std::string> boxes;
  };
  const Case kCases[] = {
      {"itself", {{"clsS", "clsS"}},
       {"Error:  Circularly defined class.\r\n\r\nclsS is derived from clsS\r\n"}},
      {"each other", {{"clsA", "clsB"}, {"clsB", "clsA"}},
       {"Error:  Circularly defined class.\r\n\r\nclsA is derived from clsB\r\nclsB is derived from clsA\r\n"}},
      {"five links", {{"c1", "c2"}, {"c2", "c3"}, {"c3", "c4"}, {"c4", "c5"}, {"c5", "c1"}},
       {"Error:  Circularly defined class.\r\n\r\nc1 is derived from c2\r\nc2 is derived from c3\r\n"
        "c3 is derived from c4\r\nc4 is derived from c5\r\nmore...\r\n\r\n",
        "c5 is derived from c1\r\n"}},
  };
  for (const Case& c : kCases) {
    std::vector<HITEM> made;
    for (auto& [name, base] : c.classes) made.push_back(ClassDef(ITYP_ClassFormWindow, name, {base}));
    // The class check accepts a circle, since each base name does resolve; it is the size pass
    // below that finds it.
    ASSERT_TRUE(ClsCheckClasses()) << c.what;
    ClsResetDataSizes();
    g_boxes.clear();
    // The size pass goes over every class and stops at the first failure.
    BOOL ok = ClsForEachClass([](HITEM cls, void*) -> BOOL { return ClsClassDataSize(cls, nullptr); }, nullptr);
    // Stopping at the first failure keeps the report single: with clsA and clsB derived from each
    // other, a pass that went on would come to the same circle again from clsB.
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(g_boxes, c.boxes) << c.what;
    // The next case must find only its own classes, as the pass goes over every class in the
    // outline.
    for (HITEM m : made) OutlDeleteItem(m);
  }
}

TEST_F(ClsModelTest, MessageTables) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFormWindow, "clsB");
  HITEM d = ClassDef(ITYP_ClassFormWindow, "clsD", {"clsA", "clsB"});
  // This Number gives clsA 13 bytes of data, which puts clsB's part of clsD at 13.
  Var(a, ITYP_NumberVar, "nA");
  HITEM a1 = On(a, 1), a2 = On(a, 2);
  HITEM b3 = On(b, 3), b2 = On(b, 2);
  HITEM d2 = On(d, 2);
  ASSERT_TRUE(ClsCheckClasses());
  ClsResetDataSizes();
  // The layout has to be done before the tables are built, or the offset 13 of clsB's handler
  // would not be known.
  ASSERT_TRUE(ClsClassDataSize(d, nullptr));
  ASSERT_TRUE(ClsBuildAllMessageTables());
  // The class's own handler of 2 wins over both bases'; clsB's part sits at 13.
  EXPECT_EQ(Table(d), (std::vector<Msg>{{2, 0, d2}, {1, 0, a1}, {3, 13, b3}}));
  EXPECT_EQ(Table(a), (std::vector<Msg>{{1, 0, a1}, {2, 0, a2}}));
  HITEM on = 0;
  WORD offset = 9;
  ASSERT_TRUE(ClsFindMessageInClass(d, 3, &on, &offset));
  EXPECT_EQ(on, b3);
  EXPECT_EQ(offset, 13);
  EXPECT_FALSE(ClsFindMessageInClass(d, 4, &on, &offset));

  // Without its own handler, two bases handling 2 through different On items fail.
  OutlDeleteItem(d2);
  // The check drops the table built while clsD still had its own handler, so the build below
  // starts afresh.
  ASSERT_TRUE(ClsCheckClasses());
  g_boxes.clear();
  EXPECT_FALSE(ClsBuildMessageTable(d));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Duplicate messages, with same number, defined in two classes:\r\nclsA: On SAM_2, clsB: On"),
            std::string::npos)
      << g_boxes[0];
  ASSERT_NE(b2, 0u);
  // A class without actions gets an empty table.
  HITEM none = ClassDef(ITYP_ClassFormWindow, "clsNone");
  // clsNone was made after the last class check; with no bases to resolve, its table can be built
  // all the same.
  ASSERT_TRUE(ClsBuildMessageTable(none));
  std::vector<BYTE> t;
  ASSERT_TRUE(ClsGetMessageTable(none, &t));
  // The two bytes are the count word, 0, with no entries after it.
  EXPECT_EQ(t, (std::vector<BYTE>{0, 0}));
}

// Plays the part of the run time's link from a window to its outline item. The small numbers used
// as keys are not real windows.
std::map<HWND, HITEM> g_windowItems;
// Looks before it reads, because operator[] would add an entry for an unknown window.
HITEM ItemOfWindow(HWND w) { return g_windowItems.count(w) ? g_windowItems[w] : 0; }
// Does nothing about the cache, so the forgetting seen after DestroyWindow below does not come
// from the window's own procedure.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(ClsModelTest, MessageCache) {
  HITEM small = ClassDef(ITYP_ClassFormWindow, "clsSmall");
  HITEM large = ClassDef(ITYP_ClassFormWindow, "clsLarge");
  HITEM other = ClassDef(ITYP_ClassFormWindow, "clsOther");
  for (WORD m = 1; m <= 30; m++) On(small, m);      // 242 bytes: fits beside the keys
  for (WORD m = 1; m <= 31; m++) On(large, m);      // 250 bytes: does not
  HITEM otherOn = On(other, 5);
  ASSERT_TRUE(ClsCheckClasses());
  ASSERT_TRUE(ClsBuildAllMessageTables());
  HITEM f1 = Insert(app, ITYP_FormWindow, "frm1"), f2 = Insert(app, ITYP_FormWindow, "frm2");
  HITEM f3 = Insert(app, ITYP_FormWindow, "frm3");
  ASSERT_TRUE(ClsSetItemClassName(f1, "clsSmall"));
  ASSERT_TRUE(ClsSetItemClassName(f2, "clsLarge"));
  ASSERT_TRUE(ClsSetItemClassName(f3, "clsOther"));
  g_windowItems[1] = f1;
  g_windowItems[2] = f2;
  // Windows 1 and 3 share an item and so a class, which lets the test tell a hit by window from a
  // hit by class.
  g_windowItems[3] = f1;
  SymSetWindowItemHook(ItemOfWindow);
  ASSERT_TRUE(ClsAllocMessageCache());

  HITEM on = 0;
  WORD offset = 0;
  // The first lookup has to fill the cache; 30 is the last message clsSmall handles.
  ASSERT_TRUE(ClsFindClassMessage(1, 30, &on, &offset));
  EXPECT_FALSE(ClsMessageCacheHit());
  ASSERT_TRUE(ClsFindClassMessage(1, 7, &on, &offset));
  EXPECT_TRUE(ClsMessageCacheHit());               // the same window
  ASSERT_TRUE(ClsFindClassMessage(3, 7, &on, &offset));
  EXPECT_TRUE(ClsMessageCacheHit());               // another window of the same class
  // clsSmall stops at 30. That clsLarge handles 31 makes no difference.
  EXPECT_FALSE(ClsFindClassMessage(3, 31, &on, &offset));

  // The large table is searched in place and the cache forgotten.
  ASSERT_TRUE(ClsFindClassMessage(2, 31, &on, &offset));
  EXPECT_FALSE(ClsMessageCacheHit());
  // Asked a second time to show that the first search of the large table left nothing in the
  // cache.
  ASSERT_TRUE(ClsFindClassMessage(2, 31, &on, &offset));
  EXPECT_FALSE(ClsMessageCacheHit());

  // A destroyed window's handle used again by a window of another class finds that class.
  ASSERT_TRUE(ClsFindClassMessage(1, 5, &on, &offset));
  // Must come before the handle is used again; otherwise the cached table of clsSmall, which also
  // handles 5, would answer for the new window.
  ClsForgetWindow(1);
  g_windowItems[1] = f3;
  ASSERT_TRUE(ClsFindClassMessage(1, 5, &on, &offset));
  EXPECT_EQ(on, otherOn);
  // clsSmall handles 6 and clsOther does not, so a find here would mean that the old table was
  // still in use.
  EXPECT_FALSE(ClsFindClassMessage(1, 6, &on, &offset));
  // A window that is not class-based handles nothing.
  g_windowItems[4] = Insert(app, ITYP_FormWindow, "frmPlain");
  EXPECT_FALSE(ClsFindClassMessage(4, 5, &on, &offset));

  // A real window: destroying it makes the cache forget it, so that its handle, used again by
  // a window of another class, finds that class's handler.
  WNDCLASS wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ClsCacheWindow";
  RegisterClass(&wc);
  HWND w = CreateWindow("ClsCacheWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  g_windowItems[w] = f1;
  ASSERT_TRUE(ClsFindClassMessage(w, 5, &on, &offset));
  ASSERT_TRUE(ClsFindClassMessage(w, 5, &on, &offset));
  // Makes sure that the window really is in the cache before it is destroyed; otherwise the miss
  // afterwards would prove nothing.
  EXPECT_TRUE(ClsMessageCacheHit());
  DestroyWindow(w);
  // Maps the same handle value to another class, so the test does not depend on the system giving
  // the handle out again.
  g_windowItems[w] = f3;
  ASSERT_TRUE(ClsFindClassMessage(w, 5, &on, &offset));
  EXPECT_FALSE(ClsMessageCacheHit());
  EXPECT_EQ(on, otherOn);
  // The map outlives the test, but the items it holds belong to this test's outline.
  g_windowItems.clear();
}

class LateBoundTest : public ClsModelTest {
 protected:
  // A returnType of 0 leaves the Returns section empty, which the merge treats as Number. The
  // function is declared with its class as the context, so several classes can each have a Draw.
  HITEM Function(HITEM cls, const char* name, WORD returnType, std::vector<WORD> params) {
    HITEM fn = Insert(OutlFindChild(cls, ITYP_ClassFunctions, FALSE), ITYP_IntFunName, name);
    if (returnType) Insert(OutlFindChild(fn, ITYP_IntReturns, FALSE), returnType, "");
    int i = 0;
    for (WORD p : params) Insert(OutlFindChild(fn, ITYP_IntParameters, FALSE), p, ("p" + std::to_string(i++)).c_str());
    SymSetDeclareContext(cls, 4, FALSE);
    EXPECT_EQ(SymDeclareOutlineItem(fn), SYM_DECLARED);
    return fn;
  }
  static WORD Number(const char* name) {
    BYTE e[SYM_ENTRY_COPY];
    EXPECT_TRUE(SymLookupFirst(name, e));
    // Reads the number of the entry the lookup has just found, so no other lookup may come
    // between. The number goes with the name: one number for Draw serves for all the classes that
    // define it.
    return SymCurrentNumber();
  }
  // A class d derived from b1 and b2, which both call Draw late-bound: the merge fails.
  void TwoBasesWithDraw(const char* d, const char* b1name, const char* b2name) {
    HITEM b1 = ClassDef(ITYP_ClassFunction, b1name);
    HITEM b2 = ClassDef(ITYP_ClassFunction, b2name);
    ClassDef(ITYP_ClassFunction, d, {b1name, b2name});
    HITEM f1 = Function(b1, "Draw", 0, {});
    HITEM f2 = Function(b2, "Draw", 0, {});
    ASSERT_TRUE(SymFreezeTable());
    ASSERT_TRUE(ClsCheckClasses());
    // Each base gets its own record of the call, and clsD defines no Draw that could decide
    // between them.
    ASSERT_TRUE(ClsRecordLateBoundCall(b1, Number("Draw"), f1, 0));
    ASSERT_TRUE(ClsRecordLateBoundCall(b2, Number("Draw"), f2, 0));
    g_boxes.clear();
    EXPECT_FALSE(ClsMergeAllLateBound());
  }
  // The implementing function and offset of a symbol in the table of cls.
  static std::pair<HITEM, WORD> Impl(HITEM cls, WORD symbol) {
    HITEM fn = 0;
    WORD offset = 0;
    // 0xFFFF keeps "not found" apart from a function found at offset 0.
    if (!ClsFindItemMessage(cls, symbol, &fn, &offset)) return {0, 0xFFFF};
    return {fn, offset};
  }
};

TEST_F(LateBoundTest, MostDerivedFunctionIsPicked) {
  HITEM base = ClassDef(ITYP_ClassFunction, "clsBase");
  HITEM mid = ClassDef(ITYP_ClassFunction, "clsMid", {"clsBase"});
  HITEM pad = ClassDef(ITYP_ClassFunction, "clsPad");
  // clsPad comes first and holds one Number, so clsMid's part, with clsBase inside it, starts at
  // 13.
  HITEM top = ClassDef(ITYP_ClassFunction, "clsTop", {"clsPad", "clsMid"});
  Var(pad, ITYP_NumberVar, "nPad");
  HITEM baseDraw = Function(base, "Draw", ITYP_NumberVar, {ITYP_StringVar});
  HITEM midDraw = Function(mid, "Draw", ITYP_NumberVar, {ITYP_StringVar});
  // Only clsBase defines Size, so the derived classes must keep its function while Draw is
  // replaced by clsMid's.
  HITEM baseSize = Function(base, "Size", 0, {});
  ASSERT_TRUE(SymFreezeTable());
  ASSERT_TRUE(ClsCheckClasses());
  ClsResetDataSizes();
  ASSERT_TRUE(ClsClassDataSize(top, nullptr));
  WORD draw = Number("Draw"), size = Number("Size");
  // clsBase's code called both late-bound.
  ASSERT_TRUE(ClsRecordLateBoundCall(base, draw, baseDraw, 0));
  // Calls are recorded for clsBase alone; the entries expected in clsMid and clsTop can only come
  // from the merge.
  ASSERT_TRUE(ClsRecordLateBoundCall(base, size, baseSize, 0));
  ASSERT_TRUE(ClsMergeAllLateBound());
  EXPECT_EQ(Impl(base, draw), std::make_pair(baseDraw, (WORD)0));
  EXPECT_EQ(Impl(mid, draw), std::make_pair(midDraw, (WORD)0));
  EXPECT_EQ(Impl(mid, size), std::make_pair(baseSize, (WORD)0));
  EXPECT_EQ(Impl(top, draw), std::make_pair(midDraw, (WORD)13));   // clsMid's part after clsPad's
  EXPECT_EQ(Impl(top, size), std::make_pair(baseSize, (WORD)13));
  // Set to 1 by the merge. The class check puts the attribute there beforehand, so its presence
  // alone does not mean merged.
  EXPECT_EQ(Word(top, ATAG_VIRTFUNMERGED), 1);
  // Merged classes are skipped.
  ASSERT_TRUE(ClsMergeLateBound(top));
}

TEST_F(LateBoundTest, ConflictsAreReported) {
  struct Case {
    const char* what;
    WORD derivedReturn;
    std::vector<WORD> derivedParams;
    const char* box;   // null: merges
  };
  const char* conflict =
      "Class, clsD, defines function, Draw, in a way that conflicts with the same-named late-bound "
      "function inherited from its base class, clsB.\r\n\r\nMismatch in :";
  const Case kCases[] = {
      {"same signature", ITYP_NumberVar, {ITYP_StringVar}, nullptr},
      {"return type", ITYP_StringVar, {ITYP_StringVar}, "Return Type"},
      {"no return is Number", 0, {ITYP_StringVar}, nullptr},
      {"parameter type", ITYP_NumberVar, {ITYP_NumberVar}, "Parameter Number 1"},
      {"parameter count", ITYP_NumberVar, {ITYP_StringVar, ITYP_NumberVar}, "Parameter Count"},
  };
  for (const Case& c : kCases) {
    // The symbol table was frozen in the round before and still holds that round's Draw, so each
    // case starts from an empty one.
    SymFreeTables();
    HITEM b = ClassDef(ITYP_ClassFunction, "clsB");
    HITEM d = ClassDef(ITYP_ClassFunction, "clsD", {"clsB"});
    // The base signature is the same in every case, Number Draw(String); the case varies only what
    // clsD declares.
    HITEM bDraw = Function(b, "Draw", ITYP_NumberVar, {ITYP_StringVar});
    Function(d, "Draw", c.derivedReturn, c.derivedParams);
    ASSERT_TRUE(SymFreezeTable());
    ASSERT_TRUE(ClsCheckClasses());
    ASSERT_TRUE(ClsRecordLateBoundCall(b, Number("Draw"), bDraw, 0));
    g_boxes.clear();
    // A case without a box expects the merge to succeed, one with a box expects it to fail.
    EXPECT_EQ(ClsMergeAllLateBound(), c.box == nullptr) << c.what;
    if (c.box) {
      ASSERT_EQ(g_boxes.size(), 1u) << c.what;
      EXPECT_EQ(g_boxes[0], std::string(conflict) + c.box) << c.what;
    }
    OutlDeleteItem(b);
    OutlDeleteItem(d);
  }
}

TEST_F(LateBoundTest, TwoDirectBasesFail) {
  TwoBasesWithDraw("clsD", "clsB1", "clsB2");
  EXPECT_EQ(g_boxes, (std::vector<std::string>{
                         "Class, clsD, inherits a late-bound function, Draw, from two direct base classes, "
                         "clsB1 and clsB2."}));
}

// Long class names are cut: the box never holds more than 299 characters.
TEST_F(LateBoundTest, LongNamesAreCutInTheBox) {
  // Three names of 120 characters make 360, already more than the box can hold before the rest of
  // the sentence is added.
  std::string d(120, 'd'), b1name(120, 'a'), b2name(120, 'b');
  TwoBasesWithDraw(d.c_str(), b1name.c_str(), b2name.c_str());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].size(), (size_t)CLS_REPORT_MAX - 1);
  // With the position 0, rfind only tests the start of the text: the cut takes the end, and the
  // first name stays whole.
  EXPECT_EQ(g_boxes[0].rfind("Class, " + d, 0), 0u);
}

TEST_F(ClsModelTest, InheritedMenus) {
  HITEM m1 = ClassDef(ITYP_ClassFormWindow, "clsMenu1");
  HITEM m2 = ClassDef(ITYP_ClassFormWindow, "clsMenu2");
  ClassDef(ITYP_ClassFormWindow, "clsMid", {"clsMenu2"});
  ClassDef(ITYP_ClassFormWindow, "clsOne", {"clsMenu1"});
  // clsTwo reaches two different menus, one in a direct base and one through clsMid, which has no
  // menu of its own.
  ClassDef(ITYP_ClassFormWindow, "clsTwo", {"clsMenu1", "clsMid"});
  Var(m2, ITYP_NumberVar, "nX");
  Insert(OutlFindChild(m1, ITYP_Menu, FALSE), ITYP_PopupMenu, "File");
  Insert(OutlFindChild(m2, ITYP_Menu, FALSE), ITYP_PopupMenu, "Edit");
  ASSERT_TRUE(ClsCheckClasses());
  ClsResetDataSizes();

  HITEM form = Insert(app, ITYP_FormWindow, "frmOne");
  ASSERT_TRUE(ClsSetItemClassName(form, "clsOne"));
  HITEM from = 0;
  // On success, from receives the class whose menu is used, not the class the window names.
  ASSERT_TRUE(ClsResolveInheritedMenu(form, &from));
  EXPECT_EQ(from, m1);
  WORD len = 0;
  const BYTE* s = AttrFind(form, ATAG_STRUCT, &len);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(GetWord(s, 4), 2);   // clsMenu1's part of the window's data

  HITEM two = Insert(app, ITYP_FormWindow, "frmTwo");
  ASSERT_TRUE(ClsSetItemClassName(two, "clsTwo"));
  g_boxes.clear();
  EXPECT_FALSE(ClsResolveInheritedMenu(two, &from));
  ASSERT_EQ(g_boxes.size(), 1u);
  // The class in between is named only for the menu that does not come from a direct base.
  EXPECT_NE(g_boxes[0].find("Object or class, frmTwo, inherits multiple menus, from \r\nclsMenu1  and \r\n"
                            "clsMenu2 (through clsMid)."),
            std::string::npos)
      << g_boxes[0];

  // A window with a menu of its own keeps it; one without a class inherits none.
  Insert(OutlFindChild(two, ITYP_Menu, FALSE), ITYP_PopupMenu, "Own");
  EXPECT_TRUE(ClsResolveInheritedMenu(two, &from));
  // With a menu of its own the window no longer needs to choose, so the same two bases now succeed
  // and from is 0.
  EXPECT_EQ(from, 0u);
  HITEM plain = Insert(app, ITYP_FormWindow, "frmPlain");
  EXPECT_TRUE(ClsResolveInheritedMenu(plain, &from));
  EXPECT_FALSE(AttrHasTag(plain, ATAG_STRUCT));
}

}  // namespace
