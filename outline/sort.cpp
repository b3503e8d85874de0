// Sorting and pair tables of the outline store: UtilQuickSort (in-place Hoare quicksort that
// leaves an already ordered range untouched), UtilPairLookup and IhpCompareBlockUnits.
// Called by the item heaps (moves, compaction) and by later parts of the store.
#include "outline/sort.h"

#include <cstring>

static void SortSwap(BYTE* a, BYTE* b, UINT size) {
  if (a == b) return;
  for (UINT i = 0; i < size; i++) {
    BYTE t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

void UtilQuickSort(void* array, UINT count, UINT elementSize, UtilCompareFn compare) {
  if (!array || !compare || elementSize == 0) return;
  BYTE* base = (BYTE*)array;
  long lo = 0, hi = (long)count - 1;
  while (hi - lo >= 1) {
    auto at = [&](long i) { return base + (size_t)i * elementSize; };
    // An ordered range is left exactly as it is.
    bool ordered = true;
    for (long i = lo; i < hi; i++) {
      if (compare(at(i), at(i + 1)) > 0) {
        ordered = false;
        break;
      }
    }
    if (ordered) return;
    // Hoare partitioning around the first element of the range.
    BYTE* pivot = at(lo);
    long i = lo + 1, j = hi;
    for (;;) {
      while (i <= j && compare(at(i), pivot) <= 0) i++;
      while (j >= i && compare(at(j), pivot) >= 0) j--;
      if (i >= j) break;
      SortSwap(at(i), at(j), elementSize);
    }
    SortSwap(at(lo), at(j), elementSize);
    // The smaller side by recursion, the larger by iteration.
    if (j - lo < hi - j) {
      UtilQuickSort(at(lo), (UINT)(j - lo), elementSize, compare);
      lo = j + 1;
    } else {
      UtilQuickSort(at(j + 1), (UINT)(hi - j), elementSize, compare);
      hi = j - 1;
    }
  }
}

WORD UtilPairLookup(const void* table, UINT count, WORD key, BOOL sorted) {
  if (!table) return 0;
  const BYTE* t = (const BYTE*)table;
  if (sorted) {
    UINT lo = 0, hi = count;
    while (lo < hi) {
      UINT mid = lo + (hi - lo) / 2;
      WORD k = GetWord(t, (size_t)mid * 4);
      if (k == key) return GetWord(t, (size_t)mid * 4 + 2);
      if (k < key) lo = mid + 1;
      else hi = mid;
    }
    return 0;
  }
  for (UINT i = 0; i < count; i++)
    if (GetWord(t, (size_t)i * 4) == key) return GetWord(t, (size_t)i * 4 + 2);
  return 0;
}

int IhpCompareBlockUnits(const void* a, const void* b) {
  WORD ka = GetWord(a, 0), kb = GetWord(b, 0);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}
