// Arrays: every array variable of the language (global, window, class instance, local or
// parameter) holds a 16-bit array handle, the byte offset of its descriptor in one global
// descriptor table (0 is no array: the table's first position is never used). The descriptor
// owns a global data block holding the elements. Arrays are static (fixed bounds) or dynamic
// (they grow when an element past the end is used). Owns the descriptor table, the element
// layout and the array opcodes of the evaluator. Called by the variable set-up of a run, the
// function calls (locals and parameters), the array built-ins and the SQL layer (fetch into
// arrays).
//
// Descriptor (byte layout, adSize bytes): adCapacity long, the elements allocated; adLower long;
// adUpper long, the last index in use (for a dynamic array the highest index used so far, at
// least the lower bound); adClassItem long, the class of the elements of an object array;
// adSelector word, the data block (kept locked); adElementSize word; adPerBlock word, the slots
// per 64 KB (65536 / slot size when that does not divide evenly, else 0); adKind byte (ARRK_);
// adFlags byte (ARRF_).
//
// Element slot, element size + 3 bytes: the word length of the data stored, the data, a spare
// byte. Slots lie in index order from the lower bound; when adPerBlock is n (not 0) no slot
// crosses a 64 KB boundary: element r (counted from the lower bound) lies in 64 KB block r / n
// at (r mod n) x slot size. Otherwise the slots follow each other.
//
// Pointers handed out (slots, element data) are native and hold until the array's bounds
// change or the array is freed.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"
#include "runtime/eval.h"
#include "runtime/strheap.h"

typedef WORD HARRAY;

enum : BYTE { ARRK_NUMBER = 1, ARRK_STRING = 2, ARRK_HANDLE = 3, ARRK_DATETIME = 4, ARRK_LONG = 5, ARRK_OBJECT = 7 };
enum : BYTE { ARRF_INUSE = 1, ARRF_DYNAMIC = 2, ARRF_RELEASE = 8 };
enum : int {
  adCapacity = 0, adLower = 4, adUpper = 8, adClassItem = 12, adSelector = 16, adElementSize = 18,
  adPerBlock = 20, adKind = 22, adFlags = 23, adSize = 24,
};
enum : int {
  ARR_SLOT_OVERHEAD = 3,   // the length word and the spare byte
  ARR_TABLE_STEP = 10,     // descriptors the table is allocated and grown by
  ARR_GROW_STEP = 16,      // elements a dynamic array grows past the index that overflowed it
};
// The upper bound that makes an array dynamic.
constexpr LONG ARR_DYNAMIC = (LONG)0x80000000;

// A new array with every element empty (Number zero, the null string, handle 0, a null
// Date/Time, a 32-bit 0, or an object whose instance variables the class model made); 0 when
// the bounds, the kind or the element size (below the kind's value size) make no array, or
// memory runs out. An upper bound of ARR_DYNAMIC makes a dynamic array of capacity 16.
HARRAY ArrCreate(WORD elementSize, LONG lower, LONG upper, BYTE kind, HITEM classItem);
// Releases the elements (Strings, objects), frees the data and the descriptor, and the table
// with the last array. FALSE for a bad handle.
BOOL ArrFree(HARRAY h);
// New bounds: shrinking releases the elements that drop out, growing adds empty ones; a new
// lower bound renumbers the elements without moving them. An upper bound of ARR_DYNAMIC only
// marks the array dynamic. FALSE (the array unchanged) when upper < lower or memory runs out.
BOOL ArrSetBounds(HARRAY h, LONG lower, LONG upper);
// The element count (upper - lower + 1) and the parts asked for; 0 for a bad handle.
LONG ArrGetInfo(HARRAY h, BYTE* kind, WORD* elementSize, LONG* lower, LONG* upper);
// The slot of an element, growing a dynamic array (grow) when the index is past its capacity;
// the upper bound rises to the index. 0 when the element is outside the array.
BYTE* ArrGetSlot(HARRAY h, LONG index, BOOL grow);
// Copies at most *length bytes of an element's stored data and sets *length to what was
// copied. An element past the end of a dynamic array reads as empty (length 0). FALSE when the
// element is outside a static array or below the lower bound.
BOOL ArrGetElement(WORD* length, void* buffer, LONG index, HARRAY h);
// Stores length bytes (clipped to the element size) as the element's data and records the
// length, growing a dynamic array. The bytes are stored as they are: no reference is taken.
BOOL ArrSetElement(WORD length, const void* data, LONG index, HARRAY h);
// Sets count elements from the first index to their empty value; releases the elements from
// first to last (Strings and objects; each left empty). Indices outside the array are skipped.
BOOL ArrInitElements(HARRAY h, LONG first, LONG count);
void ArrReleaseElements(HARRAY h, LONG first, LONG last);
// The data of an element (growing a dynamic array), recording storedLength as its length when
// that is not negative; 0 when the element is outside the array.
BYTE* ArrElementData(HARRAY h, LONG index, int storedLength = -1);
BYTE* ArrGetDescriptor(HARRAY h);   // 0 for a bad handle
// Frees every array still in use (the end of a run); stops at the first failure.
BOOL RunFreeAllArrays();
int ArrCount();                     // arrays in use

// Stores a String into element index of the global String array at offset of the global data
// block, with a reference (the old element released). A variable without an array gets a String
// array of bounds 0 to 40 first. Outside the array: "Array reference out of bounds." asked with
// OK and Cancel; Cancel abandons the statement (unwinds with RUN_CANCEL_PUT).
void ArrSetGlobalString(WORD offset, LONG index, HSTRING h);

// The codes an abandoned statement unwinds with after "Array reference out of bounds."
enum : int { RUN_CANCEL_GET = 99, RUN_CANCEL_PUT = 98 };
enum : UINT { RUNERR_ARRAY_BOUNDS = 3204 };

// The array opcodes' handlers, filled into the opcode table (opcodes.cpp).
void RunFillArrayHandlers(RunHandler* handlers);
