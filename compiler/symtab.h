// The symbol table: every name an application can use, by bucket (SymHash). While a compile
// builds it, each bucket is a sorted chain of SymRecord in a sub-heap of its own; the symbol
// pass then freezes every bucket into one plain outline segment of SymEntry records, saved and
// loaded with the application, which the binder and the run time read. Owns both forms, the
// declaration rules for outline items and the lookup cursor. Called by the compiler's passes,
// the system symbols (syscat.cpp), the binder and the run time.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

enum : int {
  SYM_BUCKETS = 47,
  SYM_EXT_SIZE = 308,       // a parameter list: 4 words, then 75 pairs of words
  SYM_EXT_PARAMS = 75,
  SYM_ENTRY_COPY = 18,      // what a lookup copies out of an entry
};

// SymRecord, the build-time record in its bucket's sub-heap (offsets).
enum : WORD {
  srName = 0,               // char[33]
  srItem = 33,              // HITEM declaring item, 0 for system symbols
  srType = 37,              // word symbol type (the declaring item type)
  srScope = 39,             // HITEM scope item, 0 global
  srClass = 43,             // byte data class
  srData = 44,              // long: VAROFFSET, or a system symbol's catalogue offset
  srExtension = 48,         // word: sub-heap offset of the 308-byte extension, 0 none
  srNext = 50,              // word: next record of the chain, 0 last
  srFlags = 52,             // word SymFlags
  srSize = 54,
};

// SymEntry, the frozen record (offsets); the extension follows the name's NUL.
enum : WORD {
  entItem = 0, entType = 4, entScope = 6, entClass = 10, entData = 11, entFlags = 15, entName = 17,
};

// The extension (SymParamList): word count, word function number, word return item type,
// word return ExtDataType, then per parameter word item type and word ExtDataType.
enum : WORD { spCount = 0, spNumber = 2, spReturnType = 4, spReturnExt = 6, spParams = 8 };

// SymFlags.
enum : WORD {
  SYMF_STORAGE = 0x000F,
  SYMF_ARRAY = 0x0010,
  SYMF_BUILTIN = 0x0020,
  SYMF_SYSCONST = 0x0040,
  SYMF_CONSTANT = 0x0080,
  SYMF_RECEIVE = 0x0100,
  SYMF_LONGSTRING = 0x0200,
  SYMF_BOOLEAN = 0x0400,
  SYMF_EXTENSION = 0x0800,
};

// Results of the declarations.
enum : int {
  SYM_NONE = 0, SYM_DECLARED = 1, SYM_DUPLICATE = 2, SYM_ILLEGAL = 3, SYM_NO_EQUAL = 4,
  SYM_CLASS_PARAMETER = 3163,
};

WORD SymHash(const char* name);

// Building. SymInsert copies the name (at most 32 characters) into the record and links it into
// its bucket's chain in order; it returns the record's offset, 0 when memory runs out.
WORD SymInsert(const char* name, const BYTE* record, const BYTE* extension);
// The context of the declarations the passes make: the current scope item, the storage class
// and whether the constant pass is declaring.
void SymSetDeclareContext(HITEM scope, BYTE storageClass, BOOL constantPass);
int SymDeclareOutlineItem(HITEM item);
// The name of a variable declaration ("name" or "name[bounds]", a "!" comment after it) and
// whether it declares an array; FALSE when the text is no declaration.
BOOL SymParseDeclaration(const char* text, char* name, int size, BOOL* array);
int SymDeclareItem(const char* name, HITEM item, WORD type, BOOL array);
// The build-time record of a name in a scope (its native address, valid until the next
// insertion), 0 when none.
const BYTE* SymFindRecord(const char* name, HITEM scope);
BOOL SymIsBuilding();
// Destroys the bucket sub-heaps of a table being built and clears the bucket words.
void SymFreeBuildHeaps();

// Freezing and the frozen form.
BOOL SymFreezeTable();
void SymFreeTables();
BOOL SymLookupFirst(const char* name, BYTE* entry);
BOOL SymLookupNext(const char* name, BYTE* entry);
BOOL SymFindInScope(const char* name, HITEM scope, BYTE* entry);
BOOL SymFindNameInScope(WORD number, HITEM scope, BYTE* entry);
// Every entry of one name, read from its bucket in one pass for a search through several scopes:
// their copies and places. complete is FALSE when the name has more entries than the room (the
// caller then asks SymFindInScope). SymSelectMatch makes match k the lookup cursor's entry.
enum : int { SYM_MATCH_MAX = 8 };
struct SymMatches {
  int bucket;
  int count;
  BOOL complete;
  int index[SYM_MATCH_MAX];
  BYTE entry[SYM_MATCH_MAX][SYM_ENTRY_COPY];
};
BOOL SymCollectMatches(const char* name, SymMatches* matches);   // FALSE when the name has none
void SymSelectMatch(const SymMatches* matches, int k);
WORD SymCurrentNumber();
// The lookup cursor as one value, and back; and a count that moves on whenever the table changes
// (an insertion, freezing, freeing, an entry updated). A cache of lookups keys on them.
DWORD SymCursorState();
void SymRestoreCursorState(DWORD state);
DWORD SymTableVersion();
BOOL SymNameOfNumber(WORD number, char* buffer, int size);
FARPTR SymNameText(WORD number);
FARPTR SymExtensionOf(WORD number);
BOOL SymNameOfItem(HITEM item, char* buffer, int size);
BOOL SymUpdateEntry(WORD number, const BYTE* entry);

// For the run time: the control id or variable offset that a symbol's name has in a window's
// item (the frozen entry of that name whose scope is the window's item): a column its control
// id, the variable kinds their slot offset, any other item its control id; -1 when not found.
// The window's item comes through the hook that the window layer installs.
void SymSetWindowItemHook(HITEM (*itemOfWindow)(HWND window));
HITEM SymItemOfWindow(HWND window);   // 0 without the hook
LONG SymLookupWindowValue(WORD number, HWND window);
