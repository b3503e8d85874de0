// The system symbols: the catalogue resources as loaded, catalogue and constant offsets, and the
// built-ins, system variables and system constants in a symbol table, frozen and looked up.
#include <cstring>
#include <set>
#include <string>

#include "compiler/datatypes.h"
#include "compiler/syscat.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// Checks the system symbols at two levels: the raw catalogue records, walked directly with the
// first/next calls, and the entries that loading makes of them in the symbol table. The tests on
// entries follow one order: SymLoadSystemSymbols, then SymFreezeTable, then lookups by name, which
// copy an entry into a local buffer whose fields are read at the ent offsets. A built-in's
// signature and a constant's value lie outside that entry and take a further call. The fixture
// supplies the catalogue and the outline item whose variable offset the load moves on.
class SysCatTest : public CatalogOutlineTest {
 protected:
  // Walks one table until the next call returns null. The null second argument means that the
  // position of the number word is not wanted.
  static int CountFunctions(int table) {
    int n = 0;
    for (const BYTE* r = SymFirstFunctionEntry(table); r; r = SymNextFunctionEntry(r, nullptr)) n++;
    return n;
  }
  static int CountConstants(int table) {
    int n = 0;
    for (const BYTE* r = SymFirstConstantEntry(table); r; r = SymNextConstantEntry(r, nullptr)) n++;
    return n;
  }
};

TEST_F(SysCatTest, TablesHoldTheirRecords) {
  EXPECT_EQ(CountFunctions(0), 86);
  EXPECT_EQ(CountFunctions(1), 211);
  EXPECT_EQ(CountFunctions(2), 252);
  EXPECT_EQ(CountConstants(0), 231);
  // The five counts tie up with totals checked elsewhere: 86 + 211 + 252 = 549 distinct numbers,
  // so no number occurs twice, and 231 + 254 = 485 constants.
  EXPECT_EQ(CountConstants(1), 254);
  // 549 distinct numbers between 1 and 585, none of those without a catalogue name.
  std::set<int> numbers;
  for (int t = 0; t < SYM_FUNCTION_TABLES; t++) {
    const BYTE* number = nullptr;
    for (const BYTE* r = SymFirstFunctionEntry(t); r; r = SymNextFunctionEntry(r, &number)) {
      // The call reports the number word of the record passed in, not of the one it returns. The
      // loop's own step therefore comes too late: without this call, number would be null on the
      // first pass and one record behind afterwards.
      SymNextFunctionEntry(r, &number);
      numbers.insert(GetWord(number, 0));
    }
  }
  EXPECT_EQ(numbers.size(), 549u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 585);
  for (int unnamed : {8, 10, 38, 45, 81, 100, 106, 199, 201, 215, 216, 222, 223, 225, 240, 260, 261, 262, 526, 529})
    EXPECT_EQ(numbers.count(unnamed), 0u) << unnamed;
}

TEST_F(SysCatTest, CatalogueOffsets) {
  // The first built-in of 262: its number word right after its name.
  const BYTE* first = SymFirstFunctionEntry(0);
  ASSERT_NE(first, nullptr);
  const BYTE* number = nullptr;
  SymNextFunctionEntry(first, &number);
  // A record opens with its zero-terminated name, and the first one starts at offset 0, so the
  // number word lies at the name's length plus one.
  EXPECT_EQ(SymCatalogOffset(number), strlen((const char*)first) + 1);
  // The first of 263 counts with the loaded size of 262.
  DWORD size262 = 0;
  SymFunctionTable(0, &size262);
  const BYTE* second = SymFirstFunctionEntry(1);
  SymNextFunctionEntry(second, &number);
  // Offsets run on across the tables: one in the second table is the whole size of the first plus
  // the position within the second.
  EXPECT_EQ(SymCatalogOffset(number), size262 + strlen((const char*)second) + 1);
  // A signature read back through its offset.
  BYTE list[SYM_EXT_SIZE];
  ASSERT_TRUE(SymCatalogSignature(SymCatalogOffset(number), list));
  EXPECT_EQ(GetWord(list, spNumber), GetWord(number, 0));
  // An offset that leads to no record is refused through the return value.
  EXPECT_FALSE(SymCatalogSignature(0xFFFFFF, list));
}

TEST_F(SysCatTest, BuiltinsInTheSymbolTable) {
  ASSERT_TRUE(SymLoadSystemSymbols());
  ASSERT_TRUE(SymFreezeTable());
  struct Case {
    const char* name;
    WORD number;
    WORD returnType, returnExt;
    // Pairs of type and extension number, in parameter order.
    std::vector<std::pair<WORD, WORD>> params;
  };
  const Case kCases[] = {
      {"KorStrLeft", 136, 85, 31, {{97, 33}, {85, 31}, {94, 57}}},
      {"KorStrLeftX", 467, 97, 33, {{97, 33}, {85, 31}}},
      {"SqlConnect", 13, 78, 22, {{93, 52}}},
      {"KorArraySum", 135, 85, 31, {{85, 54}}},
      {"KorEditCut", 50, 78, 22, {}},
      {"KorDateCurrent", 116, 79, 32, {}},
      {"KorCreateWindow", 28, 99, 35, {{98, 53}, {99, 35}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE e[SYM_ENTRY_COPY];
    ASSERT_TRUE(SymLookupFirst(c.name, e));
    EXPECT_EQ(GetWord(e, entType), 82);
    EXPECT_EQ(GetWord(e, entFlags), SYMF_BUILTIN | SYMF_EXTENSION | 4);
    EXPECT_EQ(GetDword(e, entScope), 0u);
    // SymCurrentNumber takes no argument and goes by the lookup just made, so another lookup in
    // between would fetch a different symbol's signature.
    const BYTE* x = (const BYTE*)FarToNative(SymExtensionOf(SymCurrentNumber()));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(GetWord(x, spNumber), c.number);
    EXPECT_EQ(GetWord(x, spReturnType), c.returnType);
    EXPECT_EQ(GetWord(x, spReturnExt), c.returnExt);
    // Stops here on a mismatch, so that the loop does not read past the parameters the signature
    // holds.
    ASSERT_EQ(GetWord(x, spCount), c.params.size());
    for (size_t i = 0; i < c.params.size(); i++) {
      // A parameter takes four bytes, type word first. The second one of KorStrLeft has its 85 at
      // spParams + 4 and its 31 at spParams + 6.
      EXPECT_EQ(GetWord(x, spParams + 4 * i), c.params[i].first);
      EXPECT_EQ(GetWord(x, spParams + 4 * i + 2), c.params[i].second);
    }
  }
  // Names are case-sensitive.
  BYTE e[SYM_ENTRY_COPY];
  EXPECT_FALSE(SymLookupFirst("korstrleft", e));
}

TEST_F(SysCatTest, SystemVariablesFollowTheGlobals) {
  BYTE b[2];
  SetWord(b, 0, 100);   // the application's own globals take 100 bytes
  // Must be set before the load, which places the system variables from this offset on and then
  // stores the new end in the same item.
  ASSERT_TRUE(AttrSet(variables, ATAG_VAROFFSET, b, 2));
  ASSERT_TRUE(SymLoadSystemSymbols());
  // 4 window handles (2 each), 3 Numbers, the String array (4), 3 Strings, 3 Numbers, a Boolean.
  EXPECT_EQ(CmpItemVarOffset(variables), 100 + 4 * 2 + 3 * 13 + 4 + 3 * 4 + 3 * 13 + 13);
  ASSERT_TRUE(SymFreezeTable());
  struct Case {
    const char* name;
    WORD type;
    BYTE dataClass;
    DWORD data;
    WORD flags;
  };
  // The offsets follow from the sizes: 100 + 8 = 108 for the first Number, + 39 = 147 for the
  // array, + 4 = 151 for the first String, + 12 + 39 = 202 for the Boolean.
  const Case kCases[] = {
      {"hWndForm", 234, RDC_HANDLE, 100, 4},
      {"wParam", 172, RDC_NUMBER, 108, 4},
      {"strArgArray", 206, RDC_STRING, 147, 4 | SYMF_ARRAY},
      {"SqlDatabase", 206, RDC_STRING, 151, 4},
      {"bStaticsAsWindows", 37, RDC_NUMBER, 202, 4 | SYMF_BOOLEAN},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BYTE e[SYM_ENTRY_COPY];
    ASSERT_TRUE(SymLookupFirst(c.name, e));
    EXPECT_EQ(GetWord(e, entType), c.type);
    EXPECT_EQ(GetByte(e, entClass), c.dataClass);
    EXPECT_EQ(GetDword(e, entData), c.data);
    EXPECT_EQ(GetWord(e, entFlags), c.flags);
  }
}

TEST_F(SysCatTest, SystemConstantValues) {
  ASSERT_TRUE(SymLoadSystemSymbols());
  ASSERT_TRUE(SymFreezeTable());
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a lambda
  // that returns one.
  auto value = [](const char* name, BYTE* v, int* size) {
    BYTE e[SYM_ENTRY_COPY];
    EXPECT_TRUE(SymLookupFirst(name, e)) << name;
    EXPECT_TRUE(GetWord(e, entFlags) & SYMF_SYSCONST);
    return SymSystemConstantValue(e, v, size);
  };
  auto text = [](const BYTE* v) {
    char buf[NUM_TEXT_MAX];
    NumToText(v, buf, sizeof buf);
    return std::string(buf);
  };
  BYTE v[NUM_SIZE];
  int size = 0;
  BYTE e[SYM_ENTRY_COPY];
  ASSERT_TRUE(SymLookupFirst("TRUE", e));
  EXPECT_EQ(GetByte(e, entClass), RDC_NUMBER);
  EXPECT_EQ(GetWord(e, entFlags), SYMF_CONSTANT | SYMF_SYSCONST | SYMF_BOOLEAN | 4);
  ASSERT_TRUE(value("TRUE", v, &size));
  EXPECT_EQ(size, 13);
  EXPECT_EQ(text(v), "1");
  ASSERT_TRUE(value("AC_Dynamic", v, &size));
  // This is 2 to the 31st, one more than a signed 32-bit integer holds, whereas DW_Default below
  // must keep its minus sign.
  EXPECT_EQ(text(v), "2147483648");
  ASSERT_TRUE(value("DW_Default", v, &size));
  EXPECT_EQ(text(v), "-1");
  ASSERT_TRUE(value("TBL_Error", v, &size));
  EXPECT_EQ(text(v), "2147483633");
  ASSERT_TRUE(value("EVAL_If", v, &size));
  EXPECT_EQ(text(v), "100");
  ASSERT_TRUE(value("NUMBER_Null", v, &size));
  EXPECT_TRUE(NumIsNull(v));
  ASSERT_TRUE(value("DATETIME_Null", v, &size));
  // A null date has the size of a Number and passes the same null test; the entry's data class is
  // what tells the two apart.
  EXPECT_EQ(size, 13);
  EXPECT_TRUE(NumIsNull(v));
  ASSERT_TRUE(SymLookupFirst("DATETIME_Null", e));
  EXPECT_EQ(GetByte(e, entClass), RDC_DATETIME);
  ASSERT_TRUE(value("CURSOR_Arrow", v, &size));
  // Cursor constants are a plain four-byte value instead of a Number, so they are read as a DWORD
  // and not through text.
  EXPECT_EQ(size, 4);
  EXPECT_EQ(GetDword(v, 0), 32512u);
  ASSERT_TRUE(value("CURSOR_SizeNS", v, &size));
  EXPECT_EQ(GetDword(v, 0), 32645u);
  // Every constant of both tables has a readable value.
  int count = 0;
  for (int t = 0; t < SYM_CONSTANT_TABLES; t++) {
    for (const BYTE* r = SymFirstConstantEntry(t); r; r = SymNextConstantEntry(r, nullptr), count++) {
      SCOPED_TRACE((const char*)r);
      // A record starts with its name, so its pointer serves directly as the name to look up. This
      // also proves that both tables reached the symbol table.
      EXPECT_TRUE(value((const char*)r, v, &size));
    }
  }
  EXPECT_EQ(count, 485);
}

}  // namespace
