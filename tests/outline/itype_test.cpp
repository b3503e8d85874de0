// The item-type table: loading through the resource calls, the flag sets and fixed window-kind
// sets over all 426 types, child rules, name matching and ordering, the class store sizes the
// table implies, the choice lists with their run-time parts, and the build-time checks of the
// table's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "outline/itype.h"
#include "platform/win/kernel/resource.h"

namespace {

// Checks the item-type table from its binary image up to the text it is generated from. The set
// helpers build the expected types and collect what a predicate accepts, so a flag test compares
// whole sets and catches a missing type as well as an extra one. Most tests are rows of cases run
// in a loop, with SCOPED_TRACE naming the failing row. The loaded table, the double-byte mode and
// the choice lists are shared between tests, so a test that changes one of them has to put it
// back.
std::set<WORD> Range(WORD a, WORD b) {
  std::set<WORD> s;
  // Both ends count, so Range(1, 22) holds 22 types. The upper end must stay below 0xFFFF, or the
  // WORD counter would wrap to 0 and the loop would not end.
  for (WORD t = a; t <= b; t++) s.insert(t);
  return s;
}
// Types that appear in several parts are kept once, so overlapping ranges may be joined freely.
std::set<WORD> Join(std::initializer_list<std::set<WORD>> parts) {
  std::set<WORD> s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}
std::set<WORD> Where(BOOL (*pred)(WORD)) {
  std::set<WORD> s;
  // The walk starts at 0 and ends one past the last type, so a predicate that accepts a number
  // outside the table puts it in the set and fails the comparison.
  for (WORD t = 0; t <= ITYP_MAX_TYPE + 1; t++)
    if (pred(t)) s.insert(t);
  return s;
}

TEST(ItypLoad, ResourceIsTheGeneratedImage) {
  HRSRC res = FindResource(0, MAKEINTRESOURCE(260), MAKEINTRESOURCE(260));
  ASSERT_NE(res, 0);
  ASSERT_EQ(SizeofResource(0, res), 21792u);
  DWORD cb = 0;
  const BYTE* bytes = RcGetResourceBytes(0, MAKEINTRESOURCE(260), MAKEINTRESOURCE(260), &cb);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(memcmp(bytes, kItypResource260, cb), 0);
  ASSERT_TRUE(ItypLoad());
  EXPECT_STREQ(ItypTypeName(ITYP_FormWindow), "Form Window:");
  // Names are kept with their trailing blanks, as the two after "Left:" show.
  EXPECT_STREQ(ItypTypeName(ITYP_WindowLeft), "Left:  ");
  EXPECT_STREQ(ItypTypeName(ITYP_Grabber), "");
  EXPECT_EQ(ItypTypeNameLength(ITYP_Version), strlen("Outline Version - 4.0.13"));
}

TEST(ItypLoad, DamagedImageIsRefusedAndTheTableStays) {
  ASSERT_TRUE(ItypLoad());
  // A case writes one word at byte offset "at" of the image; a word of 0 means that no byte is
  // changed. Records are 18 bytes apart, so 1 * 18 + 6 is byte 6 of type 1's record. Writing 100
  // there points its list back among the first records, and 21790 leaves only two bytes before the
  // end of the image.
  struct Case { const char* name; DWORD at; WORD word; DWORD size; };
  const Case kCases[] = {
    {"name offset past the end", 1 * 18 + 1, 0xFFF0, 21792},
    {"fixed list inside the records", 1 * 18 + 6, 100, 21792},
    {"addable list off the end", 29 * 18 + 8, 21790, 21792},
    {"short image", 0, 0, 21000},
    {"clone record not empty", 4, 1, 21792},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the generated image and the other cases stay unaffected.
    std::vector<BYTE> img(kItypResource260, kItypResource260 + sizeof kItypResource260);
    if (c.word) SetWord(img.data(), c.at, c.word);
    // The size is passed apart from the bytes, which lets the short image case fail on its size
    // alone.
    EXPECT_FALSE(ItypLoadImage(img.data(), c.size));
    // The table loaded at the start must still answer, so an image has to be checked before it
    // replaces anything.
    EXPECT_STREQ(ItypTypeName(ITYP_FormWindow), "Form Window:");
  }
}

TEST(ItypFlags, FlagSetsCoverExactlyTheirTypes) {
  // These two sets are named because several rows build on them: window objects, for example, are
  // the design windows plus 270.
  const std::set<WORD> design = Join({Range(1, 22), {66, 273, 274}});
  const std::set<WORD> classDefs = Join({Range(245, 260), {282, 283, 284, 288, 289, 290}, Range(324, 327)});
  struct Case { const char* name; BOOL (*pred)(WORD); std::set<WORD> types; };
  const Case kCases[] = {
    {"design window", ItypIsDesignWindow, design},
    {"window object", ItypIsWindowObject, Join({design, {270}})},
    {"class definition", ItypIsClassDef, classDefs},
    {"class-capable", ItypIsClassCapable,
     Join({Range(1, 22), {66}, Range(245, 261), {270, 273, 274, 282, 283, 284, 288, 289, 290}, Range(324, 327)})},
    {"numbered", ItypIsNumbered, {9, 12, 162, 184, 271, 296, 300, 362, 363, 364}},
    {"class instance", ItypIsClassInstance, {261}},
    {"message actions", ItypIsMessageActions, {173}},
    {"template", ItypIsTemplate, Join({Range(340, 369), Range(385, 399), {426}})},
    {"declaration section", ItypIsDeclarationSection, {52, 81, 134, 208, 222, 223, 244, 406}},
    {"window or instance", ItypIsWindowOrInstance, Join({design, {261}})},
    {"label", ItypIsLabelType, {9, 12}},
    {"tool bar", ItypIsToolBar, {270}},
    {"tool bar or class", ItypHasToolBarOrClass, {1, 2, 19, 66, 246, 247, 248, 274, 288, 290}},
    {"default class entry", ItypIsDefaultClassEntry, Join({Range(304, 321), Range(370, 372)})},
    {"data field kind", ItypIsDataFieldKind, {4, 5, 13, 15, 21}},
    {"form or table", ItypIsFormOrTableKind, {1, 2, 274}},
    {"popup menu", ItypIsPopupMenuKind, {184, 271, 296, 298, 300}},
    {"named menu", ItypIsNamedMenuKind, {296, 300}},
    {"windows menu", ItypIsWindowsMenu, {271, 300}},
    {"form kind", ItypIsFormKind, {1, 2, 3, 66, 273, 274}},
    {"window kind", ItypIsWindowKind, {1, 2, 3, 19, 66, 270, 273, 274}},
    {"table kind", ItypIsTableKind, {2, 3, 273, 274}},
    {"child table", ItypIsChildTableKind, {3, 273}},
    {"top level", ItypIsTopLevelKind, {1, 2, 66, 274}},
    {"auto create", ItypCanAutoCreate, {1, 2, 19, 274}},
    {"child windows", ItypHasChildWindows, {1, 2, 3, 66, 270}},
    {"has tool bar", ItypHasToolBar, {1, 2, 19, 66, 274}},
    {"form dialog tool bar", ItypIsFormDialogToolBar, {1, 66, 270}},
    {"window kind without tool bar", ItypIsWindowKindNoToolBar, {1, 2, 3, 19, 66, 273, 274}},
    {"lumora", ItypIsLumoraKind, {273, 274}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Equality of the sets works in both directions: a type that gains a flag fails the row just
    // as one that loses it does.
    EXPECT_EQ(Where(c.pred), c.types);
  }
  std::set<WORD> attrs;
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++)
    if (ItypFlags(t, 11) & ITF_ATTRIBUTE_TYPE) attrs.insert(t);
  // Only the number of attribute types is fixed here; the two checks that follow pin one type
  // inside the set and one outside.
  EXPECT_EQ(attrs.size(), 81u);
  EXPECT_TRUE(ItypIsAttributeType(ITYP_GroupBox));
  EXPECT_FALSE(ItypIsAttributeType(ITYP_OWN_VALUE));
  // 273 and 274 are reduced to the plain kinds they behave as: 273 to 3, a child table, and 274 to
  // 2, a table. That is why 274 also gets the table's child list below.
  EXPECT_EQ(ItypWindowKind(273), 3);
  EXPECT_EQ(ItypWindowKind(274), 2);
  EXPECT_EQ(ItypWindowKind(1), 1);
  EXPECT_EQ(ItypChildListType(274), ITYP_TableContents);
  EXPECT_EQ(ItypChildListType(ITYP_MDIWindow), ITYP_MDIContents);
  EXPECT_EQ(ItypChildListType(ITYP_DialogBox), ITYP_FormContents);
}

TEST(ItypFlags, OwnValueTagsAndCoordinates) {
  int counts[32] = {0};
  // The tag is used as an index, so it must be below 32. The four expected counts add up to 119 +
  // 181 + 1 + 125 = 426, which leaves no type for any other tag; a type that changes its tag
  // upsets two of them.
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++) counts[ItypOwnValueTag(t)]++;
  EXPECT_EQ(counts[0], 119);
  EXPECT_EQ(counts[ITAG_TEXT], 181);   // "Checked when:" holds a condition text
  EXPECT_EQ(counts[ITAG_INT], 1);
  EXPECT_EQ(counts[ITAG_LIST], 125);
  EXPECT_EQ(ItypOwnValueTag(ITYP_ExportOrdinal), ITAG_INT);
  EXPECT_EQ(ItypOwnValueTag(0), 0);
  // These types are list-valued with value kind 0, so a kind of 0 must not be read as "no value";
  // the tag decides that.
  for (WORD t : {31, 32, 75, 76, 50, 119, 235, 115, 229, 230, 233, 269}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(ItypOwnValueTag(t), ITAG_LIST);
    EXPECT_EQ(ItypValueKind(t), 0);
  }
  EXPECT_EQ(ItypValueKind(ITYP_Format), 29);
  EXPECT_EQ(ItypDefaultValue(ITYP_WindowHeight), 1);
  EXPECT_EQ(ItypStatWeight(ITYP_ClsObjFunction), 2);
  EXPECT_EQ(ItypStatClass(ITYP_SetStmt), 4);
  // The order of the tags is part of the result: the list comes first, then the coordinate, then
  // the plain number.
  EXPECT_EQ(ItypValueTags(ITYP_WindowHeight), (std::vector<BYTE>{ITAG_LIST, ITAG_COORD, ITAG_INT}));
}

TEST(ItypChildren, RulesAndTheirEdges) {
  EXPECT_FALSE(ItypAllowsChild(0, ITYP_Remark));
  EXPECT_TRUE(ItypAllowsChild(ITYP_Variables, ITYP_Remark));
  // The last argument picks the list to search: 0 is the fixed children, 1 the children that may
  // be added. Insert is in Application's second list only, Globals in its first.
  EXPECT_TRUE(ItypListHasType(ITYP_Application, ITYP_Insert, 1));
  EXPECT_FALSE(ItypListHasType(ITYP_Globals, ITYP_Insert, 1));
  EXPECT_FALSE(ItypListHasType(ITYP_Application, ITYP_Insert, 0));
  EXPECT_TRUE(ItypListHasType(ITYP_Application, ITYP_Globals, 0));
  EXPECT_TRUE(ItypIsFixedChild(ITYP_FormWindow, ITYP_OnActions));
  EXPECT_FALSE(ItypIsFixedChild(ITYP_FormWindow, ITYP_Remark));
  EXPECT_FALSE(ItypAllowsChild(ITYP_Variables, ITYP_FormWindow));
  // Left: is an attribute and not a child item, so it is refused until the last argument also
  // admits what the parent keeps in its store.
  EXPECT_FALSE(ItypAllowsChildEx(ITYP_FormWindow, ITYP_WindowLeft, FALSE));
  EXPECT_TRUE(ItypAllowsChildEx(ITYP_FormWindow, ITYP_WindowLeft, TRUE));   // held in its store
  EXPECT_TRUE(ItypAllowsChildEx(ITYP_FormWindow, ITYP_Description, TRUE));  // a fixed child
  EXPECT_TRUE(ItypAcceptsObjects(ITYP_FormContents));
  EXPECT_FALSE(ItypAcceptsObjects(ITYP_Variables));
  std::vector<ItypChild> fixed = ItypFixedChildren(ITYP_Application);
  ASSERT_EQ(fixed.size(), 4u);
  // Fixed children come back in table order, so the position counts as well as the type.
  EXPECT_EQ(fixed[3].type, ITYP_Globals);
  EXPECT_EQ(fixed[0].condition, 0);
}

TEST(ItypChildren, CanContainTerminatesOnTheCyclicGraph) {
  // Statements hold statements: the search must end, and find what lies below.
  EXPECT_FALSE(ItypCanContain(ITYP_SetStmt, ITYP_FormWindow));
  EXPECT_TRUE(ItypCanContain(ITYP_SetStmt, ITYP_ReturnStmt));
  EXPECT_TRUE(ItypCanContain(ITYP_Application, ITYP_OnMessage));
  EXPECT_TRUE(ItypCanContain(ITYP_SelectInclude, ITYP_IncFormWindow));
  EXPECT_FALSE(ItypCanContain(ITYP_SelectInclude, ITYP_SetStmt));
}

TEST(ItypLayout, StoreSizesFollowFromTheTable) {
  ItypLayoutSize form, lumora;
  ASSERT_TRUE(ItypMeasureLayout(ITYP_FormWindow, &form));
  // Slots differ in size, so the two numbers do not move together: the Lumora table has one slot
  // more than the form window, yet takes 12 bytes less.
  EXPECT_EQ(form.slots, 30u);
  EXPECT_EQ(form.bytes, 112u);
  ASSERT_TRUE(ItypMeasureLayout(ITYP_LumoraTableWindow, &lumora));
  EXPECT_EQ(lumora.slots, 31u);
  EXPECT_EQ(lumora.bytes, 100u);
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++) {
    ItypLayoutSize s;
    // Types without a class store are skipped. Each one that can be measured must be class-capable
    // and keep within the limits below.
    if (!ItypMeasureLayout(t, &s)) continue;
    SCOPED_TRACE(t);
    EXPECT_TRUE(ItypIsClassCapable(t));
    EXPECT_LE(s.slots, 31u);
    // The form window sits exactly on this limit with 112 bytes, so one more attribute there is
    // too much; the generator test below shows that case.
    EXPECT_LE(s.bytes, 112u);
    EXPECT_LE(s.varSlots, 5u);
    EXPECT_LE(s.resSlots, 1u);
  }
  EXPECT_TRUE(ItypHasAttrType(ITYP_FormWindow, ITYP_WindowLeft));
  EXPECT_FALSE(ItypHasAttrType(ITYP_FormWindow, ITYP_TableColumn));
  // A type can belong to the window without being a layout attribute: Left: passes the check above
  // but not this one, while the form window options pass this one.
  EXPECT_TRUE(ItypIsLayoutAttrType(ITYP_FormWindow, ITYP_FormWindowOptions));
  EXPECT_FALSE(ItypIsLayoutAttrType(ITYP_FormWindow, ITYP_WindowLeft));
  ItypLayoutSize none;
  EXPECT_FALSE(ItypMeasureLayout(ITYP_Variables, &none));
}

TEST(ItypNames, MatchName) {
  // A null rest means that the text must not match; an empty rest means that it matches with
  // nothing after the name.
  struct Case { const char* name; BOOL exact; WORD type; const char* text; const char* rest; };
  const Case kCases[] = {
    {"top with value", FALSE, ITYP_WindowTop, "Top:   1.5\"", "1.5\""},
    {"colon then blanks and tabs", FALSE, ITYP_FormWindow, "Form Window: \tfrmMain", "frmMain"},
    {"case ignored", FALSE, ITYP_FormWindow, "form window: f", "f"},
    {"case kept when exact", TRUE, ITYP_FormWindow, "form window: f", nullptr},
    {"question mark ends the name", FALSE, ITYP_Visible, "Visible? Yes", "Yes"},
    {"empty rest", FALSE, ITYP_WindowTitle, "Title:", ""},
    {"frame with more letters", FALSE, ITYP_Frame, "Frames", nullptr},
    {"frame with a comment", FALSE, ITYP_Frame, "Frame   ! the border", "! the border"},
    {"frame alone", FALSE, ITYP_Frame, "Frame", ""},
    {"frame with other text", FALSE, ITYP_Frame, "Frame x", nullptr},
    {"set goes on", FALSE, ITYP_SetStmt, "Set nCount = nCount + 1", "nCount = nCount + 1"},
    {"remark", FALSE, ITYP_Remark, "!  \t note", "note"},
    {"remark needs the mark", FALSE, ITYP_Remark, " ! note", nullptr},
    {"nameless never matches", FALSE, ITYP_Insert, "", nullptr},
    {"short text", FALSE, ITYP_FormWindow, "Form Win", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The result points past the name and the blanks or tabs behind it: "Top:   1.5\"" gives
    // "1.5\"".
    const char* rest = ItypMatchName(c.exact, c.type, c.text);
    if (!c.rest) EXPECT_EQ(rest, nullptr);
    else {
      ASSERT_NE(rest, nullptr);
      EXPECT_STREQ(rest, c.rest);
    }
  }
  // In double-byte mode the pair after the mark is skipped as one blank; in single-byte mode the
  // same two bytes are text and stay in the rest. The mode outlives the call, so it is switched
  // off again for the last check and for later tests.
  ItypSetDoubleByte(TRUE);
  EXPECT_STREQ(ItypMatchName(FALSE, ITYP_Remark, "!\x81\x40 wide"), "wide");
  ItypSetDoubleByte(FALSE);
  EXPECT_STREQ(ItypMatchName(FALSE, ITYP_Remark, "!\x81\x40 wide"), "\x81\x40 wide");
}

TEST(ItypNames, CompareNames) {
  // Names are compared first, without regard to case, and the value tag decides between types of
  // the same name. A result of 0 therefore does not mean the same type: the column title and the
  // window title compare equal.
  struct Case { const char* name; WORD a, b; int sign; };
  const Case kCases[] = {
    {"first difference", ITYP_CheckBox, ITYP_ComboBox, -1},
    {"shorter name first", ITYP_Frame, ITYP_FrameDefCls, -1},
    {"text-valued twin first", ITYP_BooleanVar, ITYP_ExtBoolean, -1},
    {"text-valued twin first, swapped", ITYP_ExtBoolean, ITYP_BooleanVar, 1},
    {"same name and tag", ITYP_ColumnTitle, ITYP_WindowTitle, 0},
    {"case ignored", ITYP_FormWindow, ITYP_IncFormWindow, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int r = ItypCompareNames(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1: a result of -5
    // gives 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

// Tests here change choice lists that are shared by the whole process, so the reset after each one
// keeps its custom entries and class default switches from reaching the next.
class ItypChoices : public ::testing::Test {
 protected:
  void TearDown() override { ItypResetChoiceLists(); }
  static std::vector<std::string> Names(int n, int max = 100) {
    std::vector<std::string> out;
    // The cap ends the walk even if a wrong link made a list run in a circle; an entry without a
    // name shows up as "?" instead of crashing the string constructor.
    for (const ItypChoice* e = ItypEnumList(n); e && max-- > 0; e = ItypEnumNext(e))
      out.push_back(e->name ? e->name : "?");
    return out;
  }
};

TEST_F(ItypChoices, EnumerationSkipsThePlaceholderAndFollowsLinks) {
  EXPECT_EQ(Names(1), (std::vector<std::string>{"No", "Yes"}));
  std::vector<std::string> colours = Names(34);
  ASSERT_EQ(colours.size(), 36u);
  EXPECT_EQ(colours[0], "Default");
  EXPECT_EQ(colours[1], "Maize");
  EXPECT_EQ(colours.back(), "System Frame Color");
  // Index and value are separate numbers: the entry at index 2 has the value 8.
  const ItypChoice* e = ItypEnumEntry(34, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "Yellow");
  EXPECT_EQ(e->value, 8);
  // With 36 entries the last index is 35, so 36 is the first one that must give null.
  EXPECT_EQ(ItypEnumEntry(34, 36), nullptr);
  EXPECT_EQ(ItypEnumList(11), nullptr);
  EXPECT_EQ(ItypEnumList(72), nullptr);
  EXPECT_EQ(ItypEnumFreeTag(0), ITAG_COORD);
  EXPECT_EQ(ItypEnumFreeTag(66), ITAG_WINSTYLE);
}

TEST_F(ItypChoices, ClassDefaultEntry) {
  ItypSetEnumClassDefault(1, TRUE);
  const ItypChoice* e = ItypEnumList(1);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "Class Default");
  EXPECT_EQ(e->value, 399);
  // The two usual entries are still there behind "Class Default", which makes three.
  EXPECT_EQ(Names(1).size(), 3u);
  ItypSetEnumClassDefault(1, FALSE);
  EXPECT_EQ(Names(1), (std::vector<std::string>{"No", "Yes"}));
  ItypSetEnumClassDefault(3, TRUE);   // no placeholder: nothing changes
  EXPECT_STREQ(ItypEnumList(3)->name, "Modal");
  EXPECT_TRUE(ItypEnumHasClassDefault(70));
  EXPECT_FALSE(ItypEnumHasClassDefault(3));
}

TEST_F(ItypChoices, RunTimeListsAreSharedByTheirLinks) {
  // Until a custom list is set, the run-time part is a single entry with an empty name.
  EXPECT_EQ(Names(35), (std::vector<std::string>{"Default", ""}));
  // The entries are set through list 44 but appear in lists 35 and 48 too, each behind its own
  // first entry. A change to one list therefore changes all that link to the same part.
  ASSERT_TRUE(ItypSetCustomList(44, {{"Arial", 2}, {"Courier", 3}}));
  EXPECT_EQ(Names(35), (std::vector<std::string>{"Default", "Arial", "Courier"}));
  EXPECT_EQ(Names(48), (std::vector<std::string>{"Use Parent", "Arial", "Courier"}));
  ASSERT_NE(ItypFindCustomList(53), nullptr);
  // Just the two custom entries are counted here, not the built-in "Default" that Names puts
  // before them.
  EXPECT_EQ(ItypFindCustomList(35)->size(), 2u);
  EXPECT_EQ(ItypFindCustomList(54), nullptr);
  ASSERT_TRUE(ItypSetCustomList(49, {{"8", 8}, {"10", 10}}));
  EXPECT_EQ(Names(36), (std::vector<std::string>{"Default", "8", "10"}));
  ASSERT_TRUE(ItypSetCustomList(29, {{"Currency", 21}}));
  // List 29 shows no built-in entry before the custom ones, although value 20 still counts as
  // built-in below.
  EXPECT_EQ(Names(29), (std::vector<std::string>{"Currency"}));
  EXPECT_FALSE(ItypSetCustomList(72, {}));
  EXPECT_TRUE(ItypIsBuiltinChoice(29, 20));
  EXPECT_FALSE(ItypIsBuiltinChoice(29, 21));
  EXPECT_TRUE(ItypIsBuiltinChoice(35, 1));
  // Built-in choices are told apart by value: in list 35 value 1 is built-in, and 2 is where the
  // custom entries above began.
  EXPECT_FALSE(ItypIsBuiltinChoice(35, 2));
  EXPECT_TRUE(ItypEnumIsExtensible(64));
  EXPECT_FALSE(ItypEnumIsExtensible(34));
}

TEST_F(ItypChoices, LookupChoice) {
  ASSERT_TRUE(ItypSetCustomList(35, {{"Arial", 2}}));
  // The index is the position in the list, with -1 for no match. The typed flag tells the caller
  // that the text must also be parsed as a value, as for 1.5" in list 0, which lands on the entry
  // with value 0.
  struct Case { const char* name; int list; const char* text; int index; BOOL typed; };
  const Case kCases[] = {
    {"whole name", 1, "Yes", 1, FALSE},
    {"case ignored", 1, "yes", 1, FALSE},
    {"unique prefix", 1, "y", 1, FALSE},
    {"ambiguous prefix is no match", 51, "Dark", -1, FALSE},
    {"ambiguous prefix among colours", 59, "D", -1, FALSE},
    {"whole name among prefixes", 51, "Blue", 19, FALSE},
    {"no match, no free tag", 1, "Perhaps", -1, FALSE},
    {"no match, free tag: value-0 entry and typed", 0, "1.5\"", 0, TRUE},
    {"user list: no prefixes", 35, "Ari", -1, FALSE},
    {"user list: user entry parsed too", 35, "arial", 1, TRUE},
    {"user list: built-in entry", 35, "Default", 0, FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // 7 is neither TRUE nor FALSE, so a lookup that finds an entry but forgets to set the flag
    // fails. The flag is not checked when nothing matches.
    BOOL typed = 7;
    EXPECT_EQ(ItypLookupChoice(c.list, c.text, &typed), c.index);
    if (c.index >= 0) {
      EXPECT_EQ(typed, c.typed);
    }
  }
}

// The generator refuses text that breaks the rules the store relies on.
TEST(ItypGenerator, BrokenTextFailsTheBuild) {
  std::ifstream in(std::string(FDX_SOURCE_DIR) + "/resources/itemtypes.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // Each case replaces one piece of the shipped text. A null message means that the build must
  // succeed; otherwise the generator has to fail with that message in its output.
  struct Case { const char* name; const char* from; const char* to; const char* message; };
  const Case kCases[] = {
    {"as shipped", "", "", nullptr},
    {"group box loses its number flag", "type 9 GroupBox \"Group Box:\"\n  flags 0x09 0x19",
     "type 9 GroupBox \"Group Box:\"\n  flags 0x09 0x11", "numbered"},
    {"form window store grows", "FormDispStyle Border WindowPosition FormSize",
     "FormDispStyle Border BrowseBar WindowPosition FormSize", "class store of 31 slots and 114 bytes"},
    {"an unknown child", "  fixed Description NamedPopupMenuList", "  fixed NoSuchType NamedPopupMenuList",
     "unknown type"},
    {"one TEXT value too many", "type 43 BreakStmt \"Break\"\n", "type 43 BreakStmt \"Break\"\n  value TEXT\n",
     "own value tags"},
  };
  // The process id keeps test runs that go on at the same time from sharing files.
  std::string dir = ::testing::TempDir() + "itypgen" + std::to_string(getpid());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string t = text;
    if (*c.from) {
      size_t at = t.find(c.from);
      // If the text to replace is gone, the table's source has changed and the case needs
      // adapting; stopping here also keeps replace from getting an invalid position.
      ASSERT_NE(at, std::string::npos);
      t.replace(at, strlen(c.from), c.to);
    }
    std::string path = dir + ".txt", log = dir + ".log";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the generator reads it.
    std::ofstream(path) << t;
    // The generator's error output goes to the log, which is read back below to search for the
    // message.
    std::string cmd = "python3 " FDX_SOURCE_DIR "/tools/itype/gen_itypes.py " + path + " " + dir +
                      " 2>" + log;
    int rc = system(cmd.c_str());
    std::ifstream lf(log);
    std::stringstream msg;
    msg << lf.rdbuf();
    if (!c.message) {
      EXPECT_EQ(rc, 0) << msg.str();
      // Opening at the end makes tellg give the file size, which must equal the size of the
      // resource checked in the load test.
      std::ifstream bin(dir + "/itype_260.bin", std::ios::binary | std::ios::ate);
      EXPECT_EQ((long)bin.tellg(), 21792L);
    } else {
      EXPECT_NE(rc, 0);
      // Failing is not enough: the message shows that the intended rule stopped the build. The
      // grown form window, for instance, goes from 30 slots and 112 bytes to 31 and 114.
      EXPECT_NE(msg.str().find(c.message), std::string::npos) << msg.str();
    }
    unlink(path.c_str());
    unlink(log.c_str());
  }
  // The output directory is shared by all cases, so it is removed only after the last one.
  system(("rm -rf " + dir).c_str());
}

}  // namespace
