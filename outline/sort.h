// Sorting and pair tables of the outline store: the in-place quicksort that the store, the
// attribute layouts and the text reader's name index use, and the lookup in tables of
// {key, value} word pairs that item heap moves and compaction build.
#pragma once

#include "platform/win/wintypes.h"

typedef int (*UtilCompareFn)(const void* a, const void* b);

// Sorts count elements of elementSize bytes in place; compare returns <0, 0 or >0.
void UtilQuickSort(void* array, UINT count, UINT elementSize, UtilCompareFn compare);

// The second word of the 4-byte entry {key, value} whose first word equals key, 0 when absent.
// sorted: binary search (keys unsigned ascending), else a linear scan.
WORD UtilPairLookup(const void* table, UINT count, WORD key, BOOL sorted);

// Orders 4-byte pair entries by their first word, unsigned ascending.
int IhpCompareBlockUnits(const void* a, const void* b);
