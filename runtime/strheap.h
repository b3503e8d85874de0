// String handles and string heaps: every String value of the language is an HSTRING, a
// reference-counted record in one of 32 sub-heaps; short strings keep their characters in the
// record, long ones in a global block of their own (never in a constant heap being compiled,
// whose image goes into the outline).
// Heaps 0-11 hold the compiler's string constants (private heaps during a compile, the
// outline's segments once compiled); heaps 12-31 every string made at run time. Owns the heap
// table, the records, the round-robin counter and the null-string count. Called by the
// compiler, the interpreter, the built-ins, the SQL layer and the format layer.
//
// HSTRING: the heap number (0-31) in the high word, the heap's local handle of the record in
// the low word; 0 is the null string (behaves as "", length 1); an odd low word is invalid.
// Record (byte layout, saved with the constant heaps): hsLength long (counting the NUL),
// hsRefCount signed word, hsSelector word (the global block of a long string, 0 inline),
// hsChars the characters of an inline string.
// Reference counts do not wrap: counts above 32767 are kept beside the record.
// A failed HSCreate returns 0: callers must test it before writing into the string.
#pragma once

#include "platform/win/wintypes.h"

typedef DWORD HSTRING;

enum : int { hsLength = 0, hsRefCount = 4, hsSelector = 6, hsChars = 8, hsHeader = 8 };
enum : int {
  HS_HEAPS = 32,
  HS_CONST_HEAPS = 12,        // heaps 0-11
  HS_RUN_FIRST = 12,          // heaps 12-31
  HS_RUN_HEAPS = 20,
  HS_HEAP_RESERVE = 40,       // sub-heap reserve; its first 16 bytes travel with a heap image
  HS_HEAP_SIZE = 168,
  HS_BIG_RECORD = 10240,      // records this large keep their characters in a global block
};

// How the string heaps reach the outline's 12 string-heap segments (the outline store installs
// it). Without it there are no outline segments.
struct HSOutlineAccess {
  // The selector of string-heap segment n, loaded when needed; 0 when the outline has none.
  WORD (*loadSegment)(int n);
  // The recorded segment n, or a new one of size bytes, locked; its selector, 0 on failure.
  WORD (*storeSegment)(int n, DWORD size);
  // Frees segment n and clears its entry in the outline record.
  void (*freeSegment)(int n);
};
void HSSetOutlineAccess(const HSOutlineAccess* access);

HSTRING HSCreate(LONG length);               // room for length bytes (10 when 0); count 0
HSTRING HSCreateEmpty();
// A new string of length bytes with count 1 and its characters, which hold until the next call
// here; 0 on failure.
HSTRING HSCreateChars(LONG length, char** chars);
// The concatenation of a and b, with count 1, stored into the String at variable (4 bytes, any
// alignment) whose old value it releases: what HSLock of a and of b, HSCreateChars, the two
// copies, HSUnlock of both, the store and HSRelease of the old value leave, where each operand
// is the null string or a constant and the new string takes the room of the string that went
// last. FALSE where that does not apply; by then it may have passed the locks held in the string
// heaps to the kernel, which HSCreateChars does first too, and nothing else has changed.
BOOL HSConcatInto(BYTE* variable, HSTRING a, HSTRING b);
HSTRING HSCopy(HSTRING h);                   // a copy with count 1; 0 on failure
void HSFree(HSTRING h);
LONG HSLength(HSTRING h);                    // counting the NUL; 1 for the null string
char* HSLock(HSTRING h, LONG* length);       // 0 for an invalid handle
void HSUnlock(HSTRING h);
void HSAddRef(HSTRING h);
HSTRING HSRelease(HSTRING h);                // the handle, or 0 when the string was freed
LONG HSGetRef(HSTRING h);                    // -1 for a constant, the null-string count for 0
void HSSetVar(HSTRING* variable, HSTRING h);
BOOL HSSetSize(HSTRING h, LONG length);
BOOL HSAssign(HSTRING h, const void* source, LONG length);
BOOL HSIsConstant(HSTRING h);
BOOL HSIsCompiled();

// Heap management across compiles and runs.
BOOL HSInitHeaps();                          // program start: the 20 run-time heaps
BOOL HSCreateRunHeaps();                     // destroys the run-time heaps, then makes 20 new
void HSDestroyRunHeaps();
BOOL HSCreateOutlineHeaps();                 // 12 new private constant heaps
BOOL HSResetAllHeaps();                      // start of a fresh compile
BOOL HSHeapsFromOutline();                   // start of a recompile that keeps the constants
BOOL HSHeapsToOutline();                     // end of a successful compile
BOOL HSSaveHeapsToOutline();
void HSFreeOutlineHeaps();                   // failed compile
BOOL HSSelectOutlineHeaps();                 // start of a run
BOOL HSStartRunHeaps();
WORD HSHeapSelector(int n);                  // loading an outline segment on demand
void HSShutdown();                           // frees every heap (program end, tests)
