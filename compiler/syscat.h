// The system symbols: the names every application may use without declaring them, read from the
// program's catalogue resources: the built-in functions (RCDATA 262, 263, 264), the system
// variables (270) and the named system constants (271, 272). Owns the loaded function and
// constant tables (loaded once at start-up, kept for the life of the program). Called by
// start-up, by the symbol-table pass of every compile and by the binder.
#pragma once

#include "platform/win/wintypes.h"

// Record layouts (texts NUL-terminated, words little-endian): a function record is the name,
// then its number, return item type, return ExtDataType, a pair of words per parameter and the
// end word; a variable record the name, item type and array flag; a constant record the name,
// item type and value text. Every table ends with one more end word.
enum : WORD { SYM_CAT_END = 0x7FFF };
enum : int { SYM_FUNCTION_TABLES = 3, SYM_CONSTANT_TABLES = 2 };

// Loads RCDATA 262, 263, 264, 271 and 272, each into a global block of its own; FALSE as soon as
// one cannot be loaded. With a previous instance the tables it loaded are used.
BOOL SymLoadSystemTables(HINSTANCE hPrevInstance);
void SymFreeSystemTables();
// The loaded tables, in the order 262, 263, 264 and 271, 272.
const BYTE* SymFunctionTable(int n, DWORD* size);
const BYTE* SymConstantTable(int n, DWORD* size);

// Walking the tables: the first record of a table, and the record after one (0 after the last);
// number (or type) receives the address of the record's number (type) word.
const BYTE* SymFirstFunctionEntry(int table);
const BYTE* SymNextFunctionEntry(const BYTE* record, const BYTE** number);
const BYTE* SymFirstConstantEntry(int table);
const BYTE* SymNextConstantEntry(const BYTE* record, const BYTE** type);

// Catalogue offsets: the position of a built-in's number word, counted from the start of table
// 262 across the three tables; constant offsets: the position of a constant's value text, across
// 271 and 272. Both FALSE for an offset that names no record.
DWORD SymCatalogOffset(const BYTE* numberWord);
BOOL SymCatalogSignature(DWORD offset, BYTE* paramList);    // SYM_EXT_SIZE bytes
DWORD SymConstantOffset(const BYTE* valueText);
BOOL SymConstantText(DWORD offset, char* buffer, int size);

// Inserts the built-ins, the system variables and the system constants into a new symbol table
// of the current outline; the system variables take their slots after the application's
// globals. FALSE (the table freed) when a table is missing or memory runs out.
BOOL SymLoadSystemSymbols();

// The value of a system constant of a frozen entry (SYM_ENTRY_COPY bytes): 13 bytes for Number,
// Boolean and Date/Time, 4 for a Template or String; FALSE when the text cannot be read.
BOOL SymSystemConstantValue(const BYTE* entry, BYTE* value, int* size);
