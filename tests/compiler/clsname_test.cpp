// Class names: the name table against the walk of the section, the kind maps, the class of an
// item by name and as stored, and the class-name prefix of item lines.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/clsname.h"
#include "compiler/lexer.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// Checks how a class name leads to a class item: by walking the current outline's class section,
// through a hash table built from that section, or from the reference stored on an item. The
// fixture gives each test a fresh outline, and the lookup tests fill it with ClassDef and Insert
// first. The table is shared state counted by reference, so a test that acquires it releases it as
// often; otherwise a later test would start with it held. ReferenceHash recomputes the hash
// independently, and Collect is a callback that ends an enumeration early.
class ClsNameTest : public CompilerOutlineTest {};

// The standard CRC-32 register before its final inversion, bit by bit.
WORD ReferenceHash(const char* s) {
  // The register starts at all ones, so even the empty string has a defined result: 0xFFFF is
  // 65535, and 65535 % 73 is 54.
  DWORD crc = 0xFFFFFFFF;
  for (; *s; s++) {
    // The cast matters for bytes above 0x7F: where char is signed, 0xE9 would be sign-extended and
    // flip the upper 24 bits of the register too.
    crc ^= (BYTE)*s;
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  // Only the low word of the uninverted register counts. For "123456789" it is 0xC6D9 = 50905,
  // which leaves 24 after 697 * 73.
  return (WORD)((crc & 0xFFFF) % 73);
}

TEST_F(ClsNameTest, HashIsTheCrcRegisterModulo73) {
  for (const char* s : {"", "a", "clsMain", "CLSMAIN", "\xE9t\xE9", "a rather long class name"})
    EXPECT_EQ(ClsNameHash(s), ReferenceHash(s)) << s;
  // "123456789": CRC-32 0xCBF43926, register 0x340BC6D9 before inversion.
  EXPECT_EQ(ClsNameHash("123456789"), 0xC6D9 % 73);
}

TEST_F(ClsNameTest, KindMaps) {
  struct Case { WORD object, classDef, defaultClass; };
  // Zero means no such kind: 261 has a class kind but no default class, 23 and 0 have neither.
  const Case kCases[] = {{1, 247, 304}, {3, 249, 313}, {9, 325, 329}, {16, 327, 331},
                         {20, 284, 371}, {66, 246, 305}, {261, 245, 0}, {274, 290, 307},
                         {23, 0, 0}, {0, 0, 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(ClsObjectTypeToClassType(c.object), c.classDef) << c.object;
    EXPECT_EQ(ClsObjectTypeToDefClassType(c.object), c.defaultClass) << c.object;
    // Object types without a class kind share the value 0, so the way back is checked only for
    // real class kinds.
    if (c.classDef) {
      EXPECT_EQ(ClsClassTypeToObjectType(c.classDef), c.object);
    }
    EXPECT_EQ(ClsTypeCanHaveClass(c.object), c.classDef != 0) << c.object;
  }
}

TEST_F(ClsNameTest, TableFindsWhatTheWalkFinds) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFunction, "clsB");
  ClassDef(ITYP_ClassFormWindow, "");            // no name: not in the table
  HITEM a2 = ClassDef(ITYP_ClassField, "clsA");  // a second of the same name: the first wins
  ASSERT_NE(a2, 0u);
  std::vector<std::string> names = {"clsA", "clsB", "clsa", "", "clsC"};
  std::vector<HITEM> walked;
  // No table is held yet, so these results come from the walk and serve as the reference for the
  // table below.
  for (auto& n : names) walked.push_back(ClsFindClassByName(n.c_str()));
  EXPECT_EQ(walked, (std::vector<HITEM>{a, b, 0, 0, 0}));

  ASSERT_TRUE(ClsAcquireNameTable());
  ASSERT_TRUE(ClsAcquireNameTable());   // a second reference
  EXPECT_EQ(ClsNameTableFind("clsA"), a);
  EXPECT_EQ(ClsNameTableFind("clsB"), b);
  EXPECT_EQ(ClsNameTableFind("CLSA"), 0u);
  // The same calls with the table held must agree with the walk, including the duplicate, the
  // wrong case, the empty and the unknown name.
  for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(ClsFindClassByName(names[i].c_str()), walked[i]);

  // A class added while the table is held is found only through the table's own insertion.
  HITEM late = ClassDef(ITYP_ClassFormWindow, "clsLate");
  // While the table is held a miss in it is final; the lookup does not fall back to the walk,
  // although the item is already in the section.
  EXPECT_EQ(ClsFindClassByName("clsLate"), 0u);
  ASSERT_TRUE(ClsNameTableAdd("clsLate", late));
  EXPECT_EQ(ClsFindClassByName("clsLate"), late);

  // Two acquires need two releases: the first leaves the table in place, the second drops it.
  ClsReleaseNameTable();
  EXPECT_TRUE(ClsHaveNameTable());
  ClsReleaseNameTable();
  EXPECT_FALSE(ClsHaveNameTable());
  EXPECT_EQ(ClsFindClassByName("clsLate"), late);   // the walk again
  ClsReleaseNameTable();                             // without a table: nothing
}

// The table belongs to the outline it was built from. With another outline current, a lookup must
// not return an item handle that means nothing there.
TEST_F(ClsNameTest, TableOfAnotherOutlineIsNotUsed) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  ASSERT_TRUE(ClsAcquireNameTable());
  HOUTLINE other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  DocSetCurrent(other);
  EXPECT_EQ(ClsFindClassByName("clsA"), 0u);   // no classes in the other outline
  DocSetCurrent(outline);
  EXPECT_EQ(ClsFindClassByName("clsA"), a);
  DocFree(other);
  DocSetCurrent(outline);
  ClsReleaseNameTable();
}

// An outline without a class section cannot supply a table. The failed acquire leaves no reference
// behind, so no release follows.
TEST_F(ClsNameTest, NoSectionNoTable) {
  HOUTLINE bare = DocNew(0, TRUE, FALSE);
  ASSERT_NE(bare, 0);
  DocSetCurrent(bare);
  EXPECT_FALSE(ClsAcquireNameTable());
  EXPECT_FALSE(ClsHaveNameTable());
  DocFree(bare);
  // The fixture's tear-down works on its own outline, so that one is made current again.
  DocSetCurrent(outline);
}

// 300 names share 73 hash values, so at least one value is shared by five or more; lookups must
// then tell entries apart by name, not by hash alone.
TEST_F(ClsNameTest, ManyClassesOverAllBuckets) {
  std::vector<HITEM> items;
  for (int i = 0; i < 300; i++) items.push_back(ClassDef(ITYP_ClassFunction, ("cls" + std::to_string(i)).c_str()));
  ASSERT_TRUE(ClsAcquireNameTable());
  for (int i = 0; i < 300; i++) EXPECT_EQ(ClsNameTableFind(("cls" + std::to_string(i)).c_str()), items[i]);
  ClsReleaseNameTable();
}

// Returns TRUE to go on and FALSE to stop, here as soon as the second class is recorded.
BOOL Collect(HITEM cls, void* context) {
  auto* v = (std::vector<HITEM>*)context;
  v->push_back(cls);
  return v->size() < 2;
}

TEST_F(ClsNameTest, ForEachClassStopsWhenAsked) {
  HITEM a = ClassDef(ITYP_ClassFormWindow, "clsA");
  HITEM b = ClassDef(ITYP_ClassFunction, "clsB");
  ClassDef(ITYP_ClassField, "clsC");
  std::vector<HITEM> seen;
  // FALSE reports that the callback ended the enumeration; clsC is never passed to it.
  EXPECT_FALSE(ClsForEachClass(Collect, &seen));
  EXPECT_EQ(seen, (std::vector<HITEM>{a, b}));
}

TEST_F(ClsNameTest, ItemClassByNameAndAsStored) {
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsForm");
  HITEM fieldCls = ClassDef(ITYP_ClassField, "clsField");
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  ASSERT_TRUE(ClsSetItemClassName(form, "clsForm"));
  // TRUE looks the class up from the name text; FALSE reads only the stored reference, which is
  // set separately by ClsSetItemClass.
  EXPECT_EQ(ClsGetItemClass(form, TRUE), cls);
  EXPECT_EQ(ClsGetItemClass(form, FALSE), 0u);     // not resolved yet
  ASSERT_TRUE(ClsSetItemClass(form, cls));
  EXPECT_EQ(ClsGetItemClass(form, FALSE), cls);
  char name[64];
  EXPECT_EQ(AttrGetChildText(form, ITYP_ClassName, name, sizeof name), 0);
  EXPECT_STREQ(name, "clsForm");                  // the text is kept beside them
  // A class of another kind is no class of the item.
  ASSERT_TRUE(ClsSetItemClassName(form, "clsField"));
  EXPECT_EQ(ClsGetItemClass(form, TRUE), 0u);
  // Shows that clsField exists, so the 0 above comes from its kind and not from a failed
  // insertion.
  ASSERT_NE(fieldCls, 0u);
  // A null name takes the class name off the item, so there is nothing left to look up.
  ASSERT_TRUE(ClsSetItemClassName(form, nullptr));
  EXPECT_EQ(ClsGetItemClass(form, TRUE), 0u);

  // A functional-class object the same.
  HITEM fun = ClassDef(ITYP_ClassFunction, "clsFun");
  HITEM obj = Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_ClsObjFunction, "oThing");
  ASSERT_TRUE(ClsSetItemClassName(obj, "clsFun"));
  EXPECT_EQ(ClsGetItemClass(obj, TRUE), fun);
  ASSERT_TRUE(ClsSetItemClass(obj, fun));
  EXPECT_EQ(ClsGetItemClass(obj, FALSE), fun);
}

TEST_F(ClsNameTest, ClassPrefixOfLines) {
  ClassDef(ITYP_ClassFormWindow, "clsForm");
  ClassDef(ITYP_ClassField, "clsField");
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  ASSERT_NE(contents, 0u);
  HITEM field = Insert(contents, ITYP_Field, "dfName");
  HITEM remark = Insert(contents, ITYP_Remark, "x");
  struct Case {
    const char* what;
    HITEM item;
    const char* text;
    const char* rest;   // null: refused
    const char* name;
    // The type the line gives the item. It can differ from the present one: a remark turns into a
    // field through "Data Field:" or "clsField:".
    WORD type;
    BOOL ownLabel;
  };
  const Case kCases[] = {
      {"own label", form, "Form Window: frmA", "frmA", "", ITYP_FormWindow, TRUE},
      {"own label, any case", form, "form window:frmA", "frmA", "", ITYP_FormWindow, TRUE},
      {"class of the kind", form, "clsForm:   frmA", "frmA", "clsForm", ITYP_FormWindow, FALSE},
      {"blank before the colon", form, "clsForm : frmA", "frmA", "clsForm", ITYP_FormWindow, FALSE},
      {"class of another kind", form, "clsField: frmA", nullptr, "", 0, FALSE},
      {"no such class", form, "clsNone: frmA", nullptr, "", 0, FALSE},
      {"class name in the wrong case", form, "CLSFORM: frmA", nullptr, "", 0, FALSE},
      {"another type's label", form, "Data Field: frmA", nullptr, "", 0, FALSE},
      {"no prefix", form, "frmA", nullptr, "", 0, FALSE},
      {"a comment", form, "! Form Window: frmA", "Form Window: frmA", "", ITYP_Remark, TRUE},
      {"field class", field, "clsField: df1", "df1", "clsField", ITYP_Field, FALSE},
      {"comment to a field", remark, "Data Field: df1", "df1", "", ITYP_Field, TRUE},
      {"comment to a class", remark, "clsField: df1", "df1", "clsField", ITYP_Field, FALSE},
      {"comment to a kind not here", remark, "clsForm: f", nullptr, "", 0, FALSE},
      {"comment stays", remark, "!x", "x", "", ITYP_Remark, TRUE},
  };
  for (const Case& c : kCases) {
    char name[145];
    // 7 is neither TRUE nor FALSE, so a flag the parser leaves unwritten fails the comparison
    // below.
    WORD type = 99;
    BOOL own = 7;
    const char* rest = ClsParseClassPrefix(c.item, c.text, name, sizeof name, &type, &own);
    if (!c.rest) {
      EXPECT_EQ(rest, nullptr) << c.what;
      // For a refused line only the null result counts; the row's other expected values are
      // fillers.
      continue;
    }
    ASSERT_NE(rest, nullptr) << c.what;
    EXPECT_STREQ(rest, c.rest) << c.what;
    EXPECT_STREQ(name, c.name) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(own, c.ownLabel) << c.what;
  }
  // A class name that does not fit the buffer.
  char small[5];
  WORD type = 0;
  BOOL own = FALSE;
  // "clsForm" needs 8 bytes with its terminator and the buffer has 5: the line is refused, not
  // matched on a shortened name.
  EXPECT_EQ(ClsParseClassPrefix(form, "clsForm: frmA", small, sizeof small, &type, &own), nullptr);
  // The double-byte blank after the colon, in double-byte mode only.
  LexSetDoubleByte(TRUE);
  char name[145];
  EXPECT_STREQ(ClsParseClassPrefix(form, "clsForm:\x81\x40 frmA", name, sizeof name, &type, &own), "frmA");
  // The mode is global to the lexer, so it is switched back for the next check and for later
  // tests.
  LexSetDoubleByte(FALSE);
  EXPECT_STREQ(ClsParseClassPrefix(form, "clsForm:\x81\x40 frmA", name, sizeof name, &type, &own),
               "\x81\x40 frmA");
}

}  // namespace
