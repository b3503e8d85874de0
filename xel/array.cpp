// Element arrays: every list of the library (a context's expressions and its three item
// arrays) is one moveable block in the context's item heap, a sub-heap named by a far handle.
// The block holds the element size, the count and the elements. Owns that block layout; the
// context code (context.cpp), the parser's loader passes and the block reader call it.
#include "xel/xelint.h"

#include <cstring>

#include "shell/subheap.h"

namespace {
enum : int { arSize = 0, arCount = 2, arElements = 4 };

// The high word of the handle picks the sub-heap and the low word the block in it. Blocks are
// moveable, so the pointer must be fetched again after a reallocation.
BYTE* ArrBytes(DWORD array) {
  if (!array) return nullptr;
  FARPTR fp = MemSubHeapDeref(HIWORD(array), LOWORD(array));
  return fp ? (BYTE*)FarToNative(fp) : nullptr;
}
}  // namespace

// The elements are not filled in here; the caller writes them, as XelListAppend does.
DWORD XelArrCreate(WORD segment, int size, int count) {
  if (size <= 0 || count < 0 || !segment) return 0;
  DWORD h = MemSubHeapAlloc(segment, LMEM_MOVEABLE, (UINT)(size * count + arElements));
  BYTE* p = ArrBytes(h);
  if (!p) return 0;
  SetWord(p, arSize, (WORD)size);
  SetWord(p, arCount, (WORD)count);
  return h;
}

void XelArrFree(DWORD array) {
  if (array) MemSubHeapFree(HIWORD(array), LOWORD(array));
}

// Elements lie back to back after the 4-byte header: with 2-byte elements, index 3 is at byte 4 +
// 3 * 2 = 10.
BYTE* XelArrElem(DWORD array, int index) {
  BYTE* p = ArrBytes(array);
  if (!p || index < 0 || index >= GetWord(p, arCount)) return nullptr;
  return p + arElements + index * GetWord(p, arSize);
}

// Packs the element size in the low word and the count in the high word; a null handle gives 0, so
// XelArrCount reads it as empty.
DWORD XelArrHeader(DWORD array) {
  BYTE* p = ArrBytes(array);
  return p ? MAKELONG(GetWord(p, arSize), GetWord(p, arCount)) : 0;
}

int XelArrCount(DWORD array) { return HIWORD(XelArrHeader(array)); }

// The count is 0 unless the elements are 2 bytes wide, though the pointer returned may still be
// non-null.
const BYTE* XelListData(DWORD list, int* count) {
  BYTE* p = ArrBytes(list);
  *count = p && GetWord(p, arSize) == 2 ? GetWord(p, arCount) : 0;
  return p ? p + arElements : nullptr;
}

std::vector<WORD> XelListItems(DWORD list) {
  std::vector<WORD> out;
  BYTE* p = ArrBytes(list);
  if (!p) return out;
  int count = GetWord(p, arCount), size = GetWord(p, arSize);
  out.reserve(count);
  for (int i = 0; i < count; i++) out.push_back(GetWord(p + arElements + i * size, 0));
  return out;
}

// An index outside 0..count adds the element at the end without clearing it, so the caller must
// fill it.
DWORD XelArrInsert(DWORD array, int index) {
  BYTE* p = ArrBytes(array);
  if (!p) return 0;
  int size = GetWord(p, arSize), count = GetWord(p, arCount);
  // The block, header included, may not pass 0xFFF0 bytes: a list of words stops at 32758
  // elements.
  if (count >= 0xFFFF || (size * (count + 1) + arElements) > 0xFFF0) return 0;
  DWORD h = MemSubHeapReAlloc(HIWORD(array), LOWORD(array), size * (count + 1) + arElements,
                              LMEM_MOVEABLE);
  if (!h) return 0;
  p = ArrBytes(h);
  if (!p) return 0;
  BYTE* e = p + arElements;
  if (index >= 0 && index <= count) {
    // With count 3, index 1 and size 2, bytes 2-5 move to 4-7 and bytes 2-3 are then zeroed.
    memmove(e + (index + 1) * size, e + index * size, (size_t)(count - index) * size);
    memset(e + index * size, 0, size);
  }
  SetWord(p, arCount, (WORD)(count + 1));
  return h;
}

// An index out of range deletes the last element.
DWORD XelArrDelete(DWORD array, int index) {
  BYTE* p = ArrBytes(array);
  if (!p) return 0;
  int size = GetWord(p, arSize), count = GetWord(p, arCount);
  if (count == 0) return array;
  if (index < 0 || index >= count) index = count - 1;
  BYTE* e = p + arElements;
  // The tail must close up before the block shrinks, or the last element would be cut off.
  memmove(e + index * size, e + (index + 1) * size, (size_t)(count - index - 1) * size);
  SetWord(p, arCount, (WORD)(count - 1));
  DWORD h = MemSubHeapReAlloc(HIWORD(array), LOWORD(array), size * (count - 1) + arElements,
                              LMEM_MOVEABLE);
  return h ? h : array;   // shrinking in place cannot fail in a way that loses the elements
}

// The caller's handle changes only on success; segment matters only when the list is still 0.
BOOL XelListAppend(WORD segment, DWORD* list, WORD value) {
  if (!*list) {
    DWORD h = XelArrCreate(segment, 2, 1);
    if (!h) return FALSE;
    SetWord(XelArrElem(h, 0), 0, value);
    *list = h;
    return TRUE;
  }
  DWORD h = XelArrInsert(*list, -1);
  if (!h) return FALSE;
  *list = h;
  SetWord(XelArrElem(h, XelArrCount(h) - 1), 0, value);
  return TRUE;
}

// A result of 0 means either no such element or a stored 0.
WORD XelListGet(DWORD list, int index) {
  BYTE* e = XelArrElem(list, index);
  return e ? GetWord(e, 0) : 0;
}

int XelListFind(DWORD list, WORD value) {
  BYTE* p = ArrBytes(list);
  if (!p) return -1;
  int count = GetWord(p, arCount), size = GetWord(p, arSize);
  for (int i = 0; i < count; i++)
    if (GetWord(p + arElements + i * size, 0) == value) return i;
  return -1;
}

// Removing the last remaining element, whatever the index, frees the block and zeroes the handle,
// from which XelListAppend starts a new list.
void XelListRemoveAt(DWORD* list, int index) {
  if (!*list) return;
  if (XelArrCount(*list) <= 1) {
    XelArrFree(*list);
    *list = 0;
    return;
  }
  *list = XelArrDelete(*list, index);
}
