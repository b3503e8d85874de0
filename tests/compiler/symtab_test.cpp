// The symbol table: buckets, the declaration rules of outline items, duplicates by scope, and
// freezing into bucket segments with the lookups of the frozen form.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/symtab.h"
#include <unistd.h>

#include "appfile/appfile.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/win/kernel/kernel.h"
#include "shell/lowmem.h"
#include "shell/recovery.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

class SymTest : public CompilerOutlineTest {
 protected:
  int Declare(WORD type, const char* text) { return SymDeclareOutlineItem(Insert(variables, type, text)); }
  // A record for SymInsert: a system symbol with the given data.
  static std::vector<BYTE> Record(DWORD data, WORD flags = 4) {
    std::vector<BYTE> r(srSize, 0);
    SetDword(r.data(), srData, data);
    SetWord(r.data(), srFlags, flags);
    return r;
  }
  // Names that all fall into one bucket: first, middle and last character fixed.
  static std::string SameBucketName(int i) {
    std::string s = "qAmAz";
    s[1] = (char)('a' + i % 26);
    s[3] = (char)('a' + i / 26);
    return s;
  }
};

TEST_F(SymTest, Hash) {
  EXPECT_EQ(SymHash(""), 0);
  EXPECT_EQ(SymHash("a"), (97 * 3) % 47);
  EXPECT_EQ(SymHash("abc"), (97 + 98 + 99) % 47);
  EXPECT_EQ(SymHash("abcd"), (97 + 99 + 100) % 47);
  EXPECT_EQ(SymHash("\xE9t\xE9"), (0xE9 + 't' + 0xE9) % 47);   // unsigned bytes
}

TEST_F(SymTest, DeclarationsOfVariables) {
  struct Case {
    const char* name;
    WORD type;
    const char* text;
    int result;
    const char* declared;   // the name it is found under, or null
    WORD flags;             // flags beyond the storage class
  };
  const Case kCases[] = {
      {"plain", ITYP_NumberVar, "nCount", SYM_DECLARED, "nCount", 0},
      {"differs in case only", ITYP_NumberVar, "NCOUNT", SYM_DECLARED, "NCOUNT", 0},
      {"array", ITYP_StringVar, "sNames[10]", SYM_DECLARED, "sNames", SYMF_ARRAY},
      {"bounds and comment", ITYP_NumberVar, "nGrid [1:*] ! the grid", SYM_DECLARED, "nGrid", SYMF_ARRAY},
      {"comment after blanks", ITYP_BooleanVar, "bDone   ! finished", SYM_DECLARED, "bDone", SYMF_BOOLEAN},
      {"long string", ITYP_LongStringVar, "lsText", SYM_DECLARED, "lsText", SYMF_LONGSTRING},
      {"forty characters", ITYP_NumberVar, "n123456789012345678901234567890123456789", SYM_DECLARED,
       "n1234567890123456789012345678901", 0},
      {"comment without a blank", ITYP_NumberVar, "nX!c", SYM_ILLEGAL, nullptr, 0},
      {"two words", ITYP_NumberVar, "nX nY", SYM_ILLEGAL, nullptr, 0},
      {"starts with a digit", ITYP_NumberVar, "1x", SYM_ILLEGAL, nullptr, 0},
      {"letters in bounds", ITYP_NumberVar, "nX[a]", SYM_ILLEGAL, nullptr, 0},
      {"unclosed bounds", ITYP_NumberVar, "nX[5", SYM_ILLEGAL, nullptr, 0},
      {"empty", ITYP_NumberVar, "", SYM_NONE, nullptr, 0},
      {"same name again", ITYP_StringVar, "nCount", SYM_DUPLICATE, nullptr, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Declare(c.type, c.text), c.result);
    if (!c.declared) continue;
    const BYTE* r = SymFindRecord(c.declared, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ((const char*)r + srName, c.declared);
    EXPECT_EQ(GetWord(r, srType), c.type);
    EXPECT_EQ(GetWord(r, srFlags), 4 | c.flags);
  }
  // A group item declares nothing.
  EXPECT_EQ(SymDeclareOutlineItem(variables), SYM_NONE);
  // Data classes come with the type.
  EXPECT_EQ(GetByte(SymFindRecord("nCount", 0), srClass), 1);
  EXPECT_EQ(GetByte(SymFindRecord("sNames", 0), srClass), 2);
}

TEST_F(SymTest, ConstantPassTakesTheNameBeforeTheValue) {
  SymSetDeclareContext(0, 4, TRUE);
  EXPECT_EQ(Declare(ITYP_NumberVar, "MAX_ROWS = 100"), SYM_DECLARED);
  EXPECT_EQ(Declare(ITYP_NumberVar, "LIMIT=5"), SYM_DECLARED);
  EXPECT_EQ(Declare(ITYP_NumberVar, "NOVALUE"), SYM_NO_EQUAL);
  const BYTE* r = SymFindRecord("MAX_ROWS", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetWord(r, srFlags), 4 | SYMF_CONSTANT);
  EXPECT_NE(SymFindRecord("LIMIT", 0), nullptr);
}

TEST_F(SymTest, ScopesAndClassParameters) {
  HITEM form1 = Insert(app, ITYP_FormWindow, "frmOne");
  HITEM form2 = Insert(app, ITYP_FormWindow, "frmTwo");
  EXPECT_EQ(SymDeclareOutlineItem(form1), SYM_DECLARED);
  EXPECT_EQ(SymDeclareOutlineItem(form2), SYM_DECLARED);
  // The same variable name in two windows is two symbols; twice in one window a duplicate.
  SymSetDeclareContext(form1, 3, FALSE);
  EXPECT_EQ(SymDeclareItem("nValue", form1, ITYP_NumberVar, FALSE), SYM_DECLARED);
  EXPECT_EQ(SymDeclareItem("nValue", form1, ITYP_NumberVar, FALSE), SYM_DUPLICATE);
  SymSetDeclareContext(form2, 3, FALSE);
  EXPECT_EQ(SymDeclareItem("nValue  ", form2, ITYP_NumberVar, FALSE), SYM_DECLARED);
  EXPECT_NE(SymFindRecord("nValue", form1), nullptr);
  EXPECT_NE(SymFindRecord("nValue", form2), nullptr);
  EXPECT_EQ(SymFindRecord("nValue", 0), nullptr);
  // A window without a name is refused.
  EXPECT_EQ(SymDeclareOutlineItem(Insert(app, ITYP_FormWindow, "")), SYM_ILLEGAL);
  // A functional-class object as a parameter, unless an array.
  HITEM params = OutlFindChild(form1, ITYP_WindowParameters, FALSE);
  ASSERT_NE(params, 0u);
  HITEM object = Insert(params, ITYP_NumberVar, "");
  EXPECT_EQ(SymDeclareItem("oThing", object, ITYP_ClsObjFunction, FALSE), SYM_CLASS_PARAMETER);
  EXPECT_EQ(SymDeclareItem("oThings", object, ITYP_ClsObjFunction, TRUE), SYM_DECLARED);
  // A receive parameter is marked.
  EXPECT_EQ(SymDeclareItem("nOut", object, ITYP_RetNumberVar, FALSE), SYM_DECLARED);
  EXPECT_EQ(GetWord(SymFindRecord("nOut", form2), srFlags), 3 | SYMF_RECEIVE);
}

TEST_F(SymTest, FreezeAndLookUp) {
  // Forty names of one bucket, inserted out of order, and one name declared in two scopes.
  const int kNames = 40;
  const WORD bucket = SymHash(SameBucketName(0).c_str());
  for (int i = kNames - 1; i >= 0; i--) {
    std::string name = SameBucketName(i);
    ASSERT_EQ(SymHash(name.c_str()), bucket);
    ASSERT_NE(SymInsert(name.c_str(), Record(1000 + i).data(), nullptr), 0);
  }
  std::vector<BYTE> scoped = Record(7, 3);
  SetDword(scoped.data(), srScope, 0x00020030);
  SetDword(scoped.data(), srItem, 0x00020031);
  ASSERT_NE(SymInsert("nShared", scoped.data(), nullptr), 0);
  ASSERT_NE(SymInsert("nShared", Record(8).data(), nullptr), 0);
  BYTE ext[SYM_EXT_SIZE] = {};
  SetWord(ext, spCount, 2);
  SetWord(ext, spNumber, 136);
  SetWord(ext, spReturnType, 85);
  SetWord(ext, spReturnExt, 31);
  SetWord(ext, spParams, 97);
  SetWord(ext, spParams + 2, 33);
  SetWord(ext, spParams + 4, 85);
  SetWord(ext, spParams + 6, 31);
  ASSERT_NE(SymInsert("KorStrLeft", Record(5, 4 | SYMF_BUILTIN).data(), ext), 0);
  ASSERT_TRUE(SymFreezeTable());
  EXPECT_FALSE(SymIsBuilding());

  // The bucket word names a segment whose entries are in name order.
  WORD seg = GetWord(DocCurRecord(), drSymbolBuckets + 2 * bucket);
  ASSERT_NE(seg, 0);
  const BYTE* data = DocSegRootPtr(seg);
  ASSERT_EQ(GetWord(data, 0), kNames);
  EXPECT_EQ(GetWord(data, 2), 4 * kNames);
  for (int i = 1; i < kNames; i++)
    EXPECT_LT(strcmp((const char*)data + GetWord(data, 2 * i) + entName,
                     (const char*)data + GetWord(data, 2 + 2 * i) + entName), 0);

  // Every name is found with its data; the symbol number is index x 47 + bucket.
  std::vector<std::string> sorted;
  for (int i = 0; i < kNames; i++) sorted.push_back(SameBucketName(i));
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kNames; i++) {
    SCOPED_TRACE(sorted[i]);
    BYTE e[SYM_ENTRY_COPY];
    ASSERT_TRUE(SymLookupFirst(sorted[i].c_str(), e));
    EXPECT_EQ(SymCurrentNumber(), i * SYM_BUCKETS + bucket);
    char name[40];
    ASSERT_TRUE(SymNameOfNumber((WORD)(i * SYM_BUCKETS + bucket), name, sizeof name));
    EXPECT_EQ(name, sorted[i]);
  }
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupFirst(SameBucketName(29).c_str(), e));
  EXPECT_EQ(GetDword(e, entData), 1029u);
  EXPECT_EQ(GetWord(e, entFlags), 4);
  EXPECT_FALSE(SymLookupNext(SameBucketName(29).c_str(), e));
  EXPECT_FALSE(SymLookupFirst("qzmzy", e));
  char small[4];
  EXPECT_FALSE(SymNameOfNumber(bucket, small, sizeof small));

  // The later insertion of a name comes first; scopes tell the two apart.
  ASSERT_TRUE(SymLookupFirst("nShared", e));
  EXPECT_EQ(GetDword(e, entData), 8u);
  ASSERT_TRUE(SymLookupNext("nShared", e));
  EXPECT_EQ(GetDword(e, entData), 7u);
  EXPECT_EQ(GetDword(e, entScope), 0x00020030u);
  ASSERT_TRUE(SymFindInScope("nShared", 0x00020030, e));
  EXPECT_EQ(GetWord(e, entFlags), 3);
  char name[40];
  ASSERT_TRUE(SymNameOfItem(0x00020031, name, sizeof name));
  EXPECT_STREQ(name, "nShared");
  EXPECT_FALSE(SymNameOfItem(0x00020099, name, sizeof name));
  EXPECT_STREQ(name, "");

  // An entry with an extension carries its own symbol number as data, and the parameter list.
  ASSERT_TRUE(SymLookupFirst("KorStrLeft", e));
  WORD number = SymCurrentNumber();
  EXPECT_EQ(GetDword(e, entData), number);
  EXPECT_EQ(GetWord(e, entFlags), 4 | SYMF_BUILTIN | SYMF_EXTENSION);
  const BYTE* x = (const BYTE*)FarToNative(SymExtensionOf(number));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(GetWord(x, spCount), 2);
  EXPECT_EQ(GetWord(x, spNumber), 136);
  EXPECT_EQ(GetWord(x, spParams + 4), 85);
  EXPECT_STREQ((const char*)FarToNative(SymNameText(number)), "KorStrLeft");

  // An updated entry keeps its name.
  SetDword(e, entData, 0x12345678);
  ASSERT_TRUE(SymUpdateEntry(number, e));
  ASSERT_TRUE(SymLookupFirst("KorStrLeft", e));
  EXPECT_EQ(GetDword(e, entData), 0x12345678u);

  SymFreeTables();
  EXPECT_FALSE(SymLookupFirst("KorStrLeft", e));
  for (int b = 0; b < SYM_BUCKETS; b++) EXPECT_EQ(GetWord(DocCurRecord(), drSymbolBuckets + 2 * b), 0);
}

TEST_F(SymTest, RebuiltTableAnswersWithItsOwnEntries) {
  // The same count of names in one bucket each time, shifted by one: every name moves to
  // another index, one goes and one comes.
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    std::vector<std::string> names;
    for (int i = round; i < round + 6; i++) names.push_back(SameBucketName(i));
    for (const std::string& n : names) ASSERT_NE(SymInsert(n.c_str(), Record(100 * round).data(), nullptr), 0);
    ASSERT_TRUE(SymFreezeTable());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (int pass = 0; pass < 2; pass++) {  // asked again, the answers are the same
      for (size_t i = 0; i < sorted.size(); i++) {
        BYTE e[SYM_ENTRY_COPY];
        ASSERT_TRUE(SymLookupFirst(sorted[i].c_str(), e)) << sorted[i];
        EXPECT_EQ(SymCurrentNumber(), i * SYM_BUCKETS + SymHash(sorted[i].c_str()));
        EXPECT_EQ(GetDword(e, entData), 100u * round);
      }
      BYTE e[SYM_ENTRY_COPY];
      if (round > 0) {
        EXPECT_FALSE(SymLookupFirst(SameBucketName(round - 1).c_str(), e));
      }
      EXPECT_FALSE(SymLookupFirst(SameBucketName(round + 6).c_str(), e));
    }
    SymFreeTables();
  }
}

TEST_F(SymTest, DamagedBucketIsReadSafely) {
  ASSERT_NE(SymInsert("abc", Record(1).data(), nullptr), 0);
  ASSERT_TRUE(SymFreezeTable());
  WORD seg = GetWord(DocCurRecord(), drSymbolBuckets + 2 * SymHash("abc"));
  BYTE* data = DocSegRootPtr(seg);
  BYTE e[SYM_ENTRY_COPY];
  SetWord(data, 2, 0xFFF0);          // an entry offset far outside the segment
  EXPECT_FALSE(SymLookupFirst("abc", e));
  SetWord(data, 0, 0x7FFF);          // a count the segment cannot hold
  EXPECT_FALSE(SymLookupFirst("abc", e));
  EXPECT_EQ(SymExtensionOf(SymHash("abc")), 0u);
}

}  // namespace

namespace {

TEST_F(SymTest, FailedFreezeLeavesAnEmptyTable) {
  for (const char* name : {"alpha", "beta", "gamma", "delta"})
    ASSERT_NE(SymInsert(name, Record(1).data(), nullptr), 0);
  // A segment that cannot be made either fails the freeze or unwinds as memory exhaustion does;
  // either way the table that was being built goes whole.
  MemErrorBoxFn prev = MemSetErrorBoxHandler([](HWND, WORD) {});
  BOOL frozen = TRUE;
  int code = MaiCatch([&] {
    KrnFailAllocations(2);
    frozen = SymFreezeTable();
  });
  KrnFailAllocations(0);
  MemSetErrorBoxHandler(prev);
  EXPECT_TRUE(code != 0 || !frozen);
  SymFreeTables();
  EXPECT_FALSE(SymIsBuilding());
  for (int b = 0; b < SYM_BUCKETS; b++) EXPECT_EQ(GetWord(DocCurRecord(), drSymbolBuckets + 2 * b), 0);
  BYTE e[SYM_ENTRY_COPY];
  EXPECT_FALSE(SymLookupFirst("alpha", e));
  // The next table is built and frozen as usual.
  ASSERT_NE(SymInsert("alpha", Record(2).data(), nullptr), 0);
  ASSERT_TRUE(SymFreezeTable());
  ASSERT_TRUE(SymLookupFirst("alpha", e));
  EXPECT_EQ(GetDword(e, entData), 2u);
}

}  // namespace

namespace {

HITEM g_windowItem;

TEST_F(SymTest, WindowValuesOfNames) {
  HITEM form = Insert(app, ITYP_FormWindow, "frmOne");
  HITEM vars = OutlFindChild(form, ITYP_FormVariables, FALSE);
  ASSERT_NE(vars, 0u);
  HITEM nValue = Insert(vars, ITYP_NumberVar, "nValue");
  BYTE b[2];
  SetWord(b, 0, 26);
  ASSERT_TRUE(AttrSet(nValue, ATAG_VAROFFSET, b, 2));
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  ASSERT_NE(contents, 0u);
  HITEM field = Insert(contents, ITYP_Field, "dfName");
  SetWord(b, 0, 7);
  ASSERT_TRUE(AttrSet(field, ATAG_DLGITEM, b, 2));
  SymSetDeclareContext(form, 3, FALSE);
  ASSERT_EQ(SymDeclareOutlineItem(nValue), SYM_DECLARED);
  ASSERT_EQ(SymDeclareOutlineItem(field), SYM_DECLARED);
  SymSetDeclareContext(0, 4, FALSE);
  ASSERT_EQ(SymDeclareItem("nValue", nValue, ITYP_NumberVar, FALSE), SYM_DECLARED);   // a global too
  ASSERT_TRUE(SymFreezeTable());
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupFirst("nValue", e));
  WORD number = SymCurrentNumber();
  ASSERT_TRUE(SymLookupFirst("dfName", e));
  WORD fieldNumber = SymCurrentNumber();
  EXPECT_EQ(SymLookupWindowValue(number, 5), -1);   // no window layer yet
  g_windowItem = form;
  SymSetWindowItemHook([](HWND) { return g_windowItem; });
  EXPECT_EQ(SymLookupWindowValue(number, 5), 26);
  EXPECT_EQ(SymLookupWindowValue(fieldNumber, 5), 7);
  g_windowItem = app;
  EXPECT_EQ(SymLookupWindowValue(number, 5), -1);
  SymSetWindowItemHook(nullptr);
}

}  // namespace

namespace {

// The frozen table is part of the application: it comes back with the file.
TEST_F(SymTest, FrozenTableTravelsWithTheFile) {
  BYTE ext[SYM_EXT_SIZE] = {};
  SetWord(ext, spCount, 1);
  SetWord(ext, spNumber, 137);
  SetWord(ext, spParams, 97);
  ASSERT_NE(SymInsert("KorStrLength", Record(11, 4 | SYMF_BUILTIN).data(), ext), 0);
  for (int i = 0; i < 30; i++) ASSERT_NE(SymInsert(SameBucketName(i).c_str(), Record(500 + i).data(), nullptr), 0);
  ASSERT_TRUE(SymFreezeTable());
  HOUTLINE loaded = SaveAndReopen();
  ASSERT_NE(loaded, 0);
  ASSERT_NE(loaded, outline);
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupFirst(SameBucketName(17).c_str(), e));
  EXPECT_EQ(GetDword(e, entData), 517u);
  ASSERT_TRUE(SymLookupFirst("KorStrLength", e));
  const BYTE* x = (const BYTE*)FarToNative(SymExtensionOf(SymCurrentNumber()));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(GetWord(x, spNumber), 137);
  EXPECT_EQ(GetWord(x, spParams), 97);
  SymFreeTables();
  DocFree(loaded);
  DocSetCurrent(outline);
}

}  // namespace
