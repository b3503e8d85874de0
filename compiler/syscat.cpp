// The system symbols from the catalogue resources. The function and constant tables are loaded
// at start-up into global blocks of their own and stay locked; the system-variable table is read
// at each compile. Every walk over a table is bounded by the table's loaded size, so a record
// cut short ends the walk instead of reading past the block.
#include "compiler/syscat.h"

#include <cstdlib>
#include <cstring>

#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/symtab.h"
#include "outline/attr.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"

namespace {

// A table's place in this list is its index, and the sizes of the tables before it make up its
// base in catalogue offsets, so reordering the ids changes the offset of the records.
constexpr WORD kFunctionIds[SYM_FUNCTION_TABLES] = {262, 263, 264};
constexpr WORD kConstantIds[SYM_CONSTANT_TABLES] = {271, 272};
constexpr WORD kVariableId = 270;
constexpr WORD kFunctionSymbolType = 82;

// The three fields are filled together after a successful load and cleared together. data is the
// locked address of block, so it holds until FreeTable unlocks it.
struct Table {
  HGLOBAL block = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};
Table g_functions[SYM_FUNCTION_TABLES];
Table g_constants[SYM_CONSTANT_TABLES];

// A copy of an RCDATA resource in a global block of its own, locked.
BOOL LoadTable(WORD id, Table* t) {
  HINSTANCE inst = KrnProgramInstance();
  HRSRC res = FindResource(inst, MAKEINTRESOURCE(id), RT_RCDATA);
  DWORD size = res ? SizeofResource(inst, res) : 0;
  HGLOBAL loaded = res ? LoadResource(inst, res) : 0;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  // The smallest table is a lone end word, hence the minimum of two bytes.
  if (!bytes || size < 2) return FALSE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
  BYTE* p = block ? (BYTE*)GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return FALSE;
  }
  // t is filled in after the last step that can fail, so a failed load leaves the caller's Table
  // as it was.
  memcpy(p, bytes, size);
  t->block = block;
  t->data = p;
  t->size = size;
  return TRUE;
}

// Pointers to records in the table are dead after this. An empty Table passes through unchanged,
// so freeing twice does no harm.
void FreeTable(Table* t) {
  if (t->block) {
    GlobalUnlock(t->block);
    GlobalFree(t->block);
  }
  *t = Table{};
}

// The table of a set that holds p, -1 when none does.
int TableOf(const Table* tables, int count, const BYTE* p) {
  for (int i = 0; i < count; i++)
    if (tables[i].data && p >= tables[i].data && p < tables[i].data + tables[i].size) return i;
  return -1;
}

BOOL WordAt(const Table& t, DWORD off, WORD* w) {
  // The last word may end exactly at the table's end: in a table of 10 bytes offset 8 is accepted
  // and 9 is not.
  if (off + 2 > t.size) return FALSE;
  *w = GetWord(t.data, off);
  return TRUE;
}

// The offset of the NUL that ends the text at off, or 0 when the table ends first.
DWORD TextEnd(const Table& t, DWORD off) {
  if (off >= t.size) return 0;
  const void* nul = memchr(t.data + off, 0, t.size - off);
  return nul ? (DWORD)((const BYTE*)nul - t.data) : 0;
}

// The first record of a table at off, 0 at the table's end word.
const BYTE* RecordAt(const Table& t, DWORD off) {
  WORD w;
  if (!WordAt(t, off, &w) || w == SYM_CAT_END) return nullptr;
  return t.data + off;
}

// The offset after a function record's end word, 0 when the record is cut short.
DWORD FunctionRecordEnd(const Table& t, DWORD record, DWORD* numberOff) {
  DWORD nul = TextEnd(t, record);
  if (!nul) return 0;
  DWORD off = nul + 1;
  if (numberOff) *numberOff = off;
  off += 6;
  // One turn more than the parameter limit, so that the end word after 75 full pairs is still
  // seen. With a three-letter name at 0, the NUL is at 3, the number at 4 and the pairs start at
  // 10; one pair puts the end word at 14 and the result is 16.
  for (int n = 0; n <= SYM_EXT_PARAMS; n++) {
    WORD w;
    if (!WordAt(t, off, &w)) return 0;
    if (w == SYM_CAT_END) return off + 2;
    off += 4;
  }
  return 0;
}

// A constant record is a name with its NUL, a type word and a value text with its NUL. A
// four-letter name at 0 puts the type at 5 and the text at 7; a text of one character ends at 8,
// so the next record starts at 9. The result is 0 when the record is cut short.
DWORD ConstantRecordEnd(const Table& t, DWORD record, DWORD* typeOff) {
  DWORD nul = TextEnd(t, record);
  if (!nul || nul + 3 > t.size) return 0;
  if (typeOff) *typeOff = nul + 1;
  DWORD end = TextEnd(t, nul + 3);
  return end ? end + 1 : 0;
}

// Catalogue offsets number the function tables as if they lay end to end. With sizes 1000 and 600,
// byte 40 of the second table is offset 1040. An offset therefore holds only while the tables
// before it keep their sizes.
DWORD FunctionBase(int table) {
  DWORD base = 0;
  for (int i = 0; i < table; i++) base += g_functions[i].size;
  return base;
}

// Constants have an offset space of their own, also starting at 0, so an offset alone does not
// tell a function from a constant; the record's flags do.
DWORD ConstantBase(int table) {
  DWORD base = 0;
  for (int i = 0; i < table; i++) base += g_constants[i].size;
  return base;
}

HITEM GlobalVariablesItem() {
  HITEM globals = OutlFindChild(OutlDocRoot(), ITYP_Globals, TRUE);
  return globals ? OutlFindChild(globals, ITYP_Variables, FALSE) : 0;
}

BOOL InsertFunctions() {
  for (int t = 0; t < SYM_FUNCTION_TABLES; t++) {
    const BYTE* number = nullptr;
    for (const BYTE* rec = SymFirstFunctionEntry(t); rec; rec = SymNextFunctionEntry(rec, &number)) {
      DWORD numberOff = 0;
      // A record that is cut short fails the whole load here, before the walk could take it for
      // the end of the table.
      if (!FunctionRecordEnd(g_functions[t], (DWORD)(rec - g_functions[t].data), &numberOff)) return FALSE;
      // srData points at the number word, just past the name, because SymCatalogSignature starts
      // decoding there.
      DWORD offset = FunctionBase(t) + numberOff;
      BYTE ext[SYM_EXT_SIZE] = {};
      if (!SymCatalogSignature(offset, ext)) return FALSE;
      BYTE r[srSize] = {};
      SetWord(r, srType, kFunctionSymbolType);
      SetDword(r, srData, offset);
      SetWord(r, srFlags, SYMF_BUILTIN | 4);
      if (!SymInsert((const char*)rec, r, ext)) return FALSE;
    }
  }
  return TRUE;
}

// Gives the system variables consecutive slots, starting at the offset the global variables item
// already has, and stores the first free offset back on that item. Without the item the slots
// start at 0 and nothing is stored.
BOOL InsertVariables() {
  Table vars;
  if (!LoadTable(kVariableId, &vars)) return FALSE;
  HITEM variables = GlobalVariablesItem();
  DWORD next = variables ? CmpItemVarOffset(variables) : 0;
  BOOL ok = TRUE;
  DWORD off = 0;
  while (ok) {
    WORD w;
    // A table that stops without its end word is an error here, unlike in RecordAt, where it just
    // ends the walk.
    if (!WordAt(vars, off, &w)) ok = FALSE;
    if (!ok || w == SYM_CAT_END) break;
    DWORD nul = TextEnd(vars, off);
    WORD type = 0, array = 0;
    if (!nul || !WordAt(vars, nul + 1, &type) || !WordAt(vars, nul + 3, &array)) {
      ok = FALSE;
      break;
    }
    BOOL longString = FALSE;
    BYTE r[srSize] = {};
    SetWord(r, srType, type);
    SetByte(r, srClass, CmpTypeDataClass(type, &longString));
    SetDword(r, srData, next);
    WORD flags = 4;
    if (array) flags |= SYMF_ARRAY;
    if (longString) flags |= SYMF_LONGSTRING;
    if (type == ITYP_BooleanVar) flags |= SYMF_BOOLEAN;
    SetWord(r, srFlags, flags);
    // The name is passed straight from the loaded table, which can be freed below because
    // SymInsert copies it.
    if (!SymInsert((const char*)vars.data + off, r, nullptr)) ok = FALSE;
    next += (DWORD)CmpTypeValueSize(type);
    // Past the NUL, the type word and the array word: a five-letter name at 0 has its NUL at 5,
    // the words at 6 and 8, and the next record at 10.
    off = nul + 5;
  }
  // The loop leaves by break or by ok and never returns, so that the table is released on failure
  // too.
  FreeTable(&vars);
  if (ok && variables) {
    BYTE b[2];
    SetWord(b, 0, (WORD)next);
    ok = AttrSet(variables, ATAG_VAROFFSET, b, 2);
  }
  return ok;
}

BOOL InsertConstants() {
  for (int t = 0; t < SYM_CONSTANT_TABLES; t++) {
    const BYTE* typeWord = nullptr;
    for (const BYTE* rec = SymFirstConstantEntry(t); rec; rec = SymNextConstantEntry(rec, &typeWord)) {
      DWORD typeOff = 0;
      if (!ConstantRecordEnd(g_constants[t], (DWORD)(rec - g_constants[t].data), &typeOff)) return FALSE;
      WORD type = GetWord(g_constants[t].data, typeOff);
      BYTE r[srSize] = {};
      SetWord(r, srType, type);
      SetByte(r, srClass, CmpTypeDataClass(type, nullptr));
      // Skips the type word, so the stored offset leads directly to the value text that
      // SymConstantText reads.
      SetDword(r, srData, ConstantBase(t) + typeOff + 2);
      WORD flags = SYMF_CONSTANT | SYMF_SYSCONST | 4;
      if (type == ITYP_BooleanVar) flags |= SYMF_BOOLEAN;
      SetWord(r, srFlags, flags);
      if (!SymInsert((const char*)rec, r, nullptr)) return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

BOOL SymLoadSystemTables(HINSTANCE hPrevInstance) {
  // A later instance shares the tables of the first; in this program they are already here.
  if (hPrevInstance && g_functions[0].data) return TRUE;
  // Releases what an earlier or half-finished load left behind, since LoadTable overwrites the
  // fields without freeing them.
  SymFreeSystemTables();
  for (int i = 0; i < SYM_FUNCTION_TABLES; i++)
    if (!LoadTable(kFunctionIds[i], &g_functions[i])) return FALSE;
  for (int i = 0; i < SYM_CONSTANT_TABLES; i++)
    if (!LoadTable(kConstantIds[i], &g_constants[i])) return FALSE;
  return TRUE;
}

void SymFreeSystemTables() {
  for (Table& t : g_functions) FreeTable(&t);
  for (Table& t : g_constants) FreeTable(&t);
}

// An index out of range gives null and leaves size unwritten; a table that is not loaded gives
// null with size 0.
const BYTE* SymFunctionTable(int n, DWORD* size) {
  if (n < 0 || n >= SYM_FUNCTION_TABLES) return nullptr;
  if (size) *size = g_functions[n].size;
  return g_functions[n].data;
}

const BYTE* SymConstantTable(int n, DWORD* size) {
  if (n < 0 || n >= SYM_CONSTANT_TABLES) return nullptr;
  if (size) *size = g_constants[n].size;
  return g_constants[n].data;
}

const BYTE* SymFirstFunctionEntry(int table) {
  if (table < 0 || table >= SYM_FUNCTION_TABLES) return nullptr;
  return RecordAt(g_functions[table], 0);
}

// The number returned belongs to the record passed in, not to the next one. The table is found
// from the pointer itself, so record must point into a loaded function table; otherwise the walk
// ends and number stays unset.
const BYTE* SymNextFunctionEntry(const BYTE* record, const BYTE** number) {
  int t = TableOf(g_functions, SYM_FUNCTION_TABLES, record);
  if (t < 0) return nullptr;
  const Table& table = g_functions[t];
  DWORD numberOff = 0;
  DWORD end = FunctionRecordEnd(table, (DWORD)(record - table.data), &numberOff);
  if (!end) return nullptr;
  if (number) *number = table.data + numberOff;
  return RecordAt(table, end);
}

const BYTE* SymFirstConstantEntry(int table) {
  if (table < 0 || table >= SYM_CONSTANT_TABLES) return nullptr;
  return RecordAt(g_constants[table], 0);
}

// As with functions, type describes the record passed in, while the result is the record after it.
const BYTE* SymNextConstantEntry(const BYTE* record, const BYTE** type) {
  int t = TableOf(g_constants, SYM_CONSTANT_TABLES, record);
  if (t < 0) return nullptr;
  const Table& table = g_constants[t];
  DWORD typeOff = 0;
  DWORD end = ConstantRecordEnd(table, (DWORD)(record - table.data), &typeOff);
  if (!end) return nullptr;
  if (type) *type = table.data + typeOff;
  return RecordAt(table, end);
}

// 0 can serve as the failure result because a name always precedes the number word, even in the
// first table.
DWORD SymCatalogOffset(const BYTE* numberWord) {
  int t = TableOf(g_functions, SYM_FUNCTION_TABLES, numberWord);
  return t < 0 ? 0 : FunctionBase(t) + (DWORD)(numberWord - g_functions[t].data);
}

// Expands the packed record at a number word into the fixed extension layout. list must have room
// for SYM_EXT_SIZE bytes, and may be partly filled when the result is FALSE.
BOOL SymCatalogSignature(DWORD offset, BYTE* list) {
  for (int t = 0; t < SYM_FUNCTION_TABLES; t++) {
    DWORD base = FunctionBase(t);
    const Table& table = g_functions[t];
    // A table that is not loaded has size 0, so no offset falls inside it.
    if (offset < base || offset >= base + table.size) continue;
    DWORD off = offset - base;
    WORD number, rtype, rext;
    if (!WordAt(table, off, &number) || !WordAt(table, off + 2, &rtype) || !WordAt(table, off + 4, &rext))
      return FALSE;
    memset(list, 0, SYM_EXT_SIZE);
    SetWord(list, spNumber, number);
    SetWord(list, spReturnType, rtype);
    SetWord(list, spReturnExt, rext);
    off += 6;
    for (int n = 0; n <= SYM_EXT_PARAMS; n++) {
      WORD item, ext;
      if (!WordAt(table, off, &item)) return FALSE;
      if (item == SYM_CAT_END) {
        SetWord(list, spCount, (WORD)n);
        return TRUE;
      }
      // Parameter 74 fills bytes 304 to 307, the last of the 308; a 76th pair would be written
      // past the list, so it is refused.
      if (n == SYM_EXT_PARAMS || !WordAt(table, off + 2, &ext)) return FALSE;
      SetWord(list, spParams + 4 * n, item);
      SetWord(list, spParams + 4 * n + 2, ext);
      off += 4;
    }
    return FALSE;
  }
  return FALSE;
}

DWORD SymConstantOffset(const BYTE* valueText) {
  int t = TableOf(g_constants, SYM_CONSTANT_TABLES, valueText);
  return t < 0 ? 0 : ConstantBase(t) + (DWORD)(valueText - g_constants[t].data);
}

BOOL SymConstantText(DWORD offset, char* buffer, int size) {
  if (!buffer || size <= 0) return FALSE;
  buffer[0] = 0;
  for (int t = 0; t < SYM_CONSTANT_TABLES; t++) {
    DWORD base = ConstantBase(t);
    const Table& table = g_constants[t];
    if (offset < base || offset >= base + table.size) continue;
    DWORD off = offset - base;
    DWORD end = TextEnd(table, off);
    // TextEnd also gives 0 for a NUL at offset 0 of the table. Looking at the byte itself
    // separates that empty text from a text with no end.
    if (!end && table.data[off] != 0) return FALSE;
    DWORD len = end ? end - off : 0;
    // The NUL needs a place as well, so a buffer of 64 takes at most 63 characters; a longer text
    // is refused, not shortened, and the buffer stays empty.
    if ((int)len >= size) return FALSE;
    memcpy(buffer, table.data + off, len);
    buffer[len] = 0;
    return TRUE;
  }
  return FALSE;
}

// Needs the tables of SymLoadSystemTables. The symbol table is emptied first, and again on
// failure, so that a partial set of system symbols is never left in it.
BOOL SymLoadSystemSymbols() {
  SymFreeTables();
  if (!g_functions[0].data || !g_constants[0].data || !InsertFunctions() || !InsertVariables() ||
      !InsertConstants()) {
    SymFreeTables();
    return FALSE;
  }
  return TRUE;
}

// Turns a system constant's catalogue text into its run-time value. The flags are not tested, so
// the caller must pass a system constant: a variable's entData is a slot offset, not a text. value
// needs room for NUM_SIZE bytes or 4, by data class; other classes give FALSE.
BOOL SymSystemConstantValue(const BYTE* entry, BYTE* value, int* size) {
  char text[64];
  if (!entry || !SymConstantText(GetDword(entry, entData), text, sizeof text)) return FALSE;
  switch (GetByte(entry, entClass)) {
    case RDC_NUMBER:
      memset(value, 0, NUM_SIZE);
      *size = NUM_SIZE;
      return NumFromText(value, text);
    case RDC_DATETIME: {
      memset(value, 0, NUM_SIZE);
      *size = NUM_SIZE;
      if (!text[0]) {
        NumSetNull(value);
        return TRUE;
      }
      const CmpLiteralHooks* hooks = CmpGetLiteralHooks();
      if (!hooks || !hooks->parseDateLiteral) return FALSE;
      // The hook's result must equal the text's full length, so a date followed by stray
      // characters is refused.
      return hooks->parseDateLiteral(text, value) == (int)strlen(text);
    }
    case RDC_TEMPLATE: {
      // Leading blanks and a sign, then decimal, "0x" hexadecimal or leading-0 octal digits.
      char* end = nullptr;
      // long is 32 bits on Windows, so the wider type keeps values above 2147483647 from being
      // clamped before the cut to a DWORD; 4294967295 and -1 both give 0xFFFFFFFF.
      long long n = strtoll(text, &end, 0);
      // A text without digits fails, but an empty one passes and gives 0.
      if (end == text && text[0]) return FALSE;
      SetDword(value, 0, (DWORD)n);
      *size = 4;
      return TRUE;
    }
    case RDC_STRING: {
      DWORD handle = CmpNewStringConstant(text);
      if (!handle) return FALSE;
      SetDword(value, 0, handle);
      *size = 4;
      return TRUE;
    }
  }
  return FALSE;
}
