// The kernel's memory generation: a count that moves on whenever a global block is made,
// resized, discarded or freed. An address or size found through a selector or handle stays true
// while the count stands, so that callers that reach the same blocks again and again (the item
// heaps, the outline records) may keep what they found. Only global.cpp writes the count; it
// is constant-initialised, so it may be read at any time.
#pragma once

#include <atomic>

#include "platform/win/wintypes.h"

extern std::atomic<DWORD> g_krnMemoryGeneration;

inline DWORD KrnMemoryGeneration() { return g_krnMemoryGeneration.load(std::memory_order_acquire); }

// Each global block's change count, by its handle's selector index: it moves on whenever that
// block is made, resized, moved, discarded, freed or reallocated, and on no other block's change.
// It takes the memory generation's new value, so a handle reused for a new block never shows a
// count it had before. The address and size of a block found through its handle stay true while
// its count stands. Only global.cpp writes the counts.
extern std::atomic<DWORD> g_krnBlockChanges[8192];

inline DWORD KrnBlockChanges(HGLOBAL h) {
  return g_krnBlockChanges[h >> 3].load(std::memory_order_acquire);
}

// Each local heap's move count, by its segment's selector index: it moves on whenever a block of
// the heap changes place, is discarded or is freed (and when the heap is made). A data offset
// found for a handle of the heap stays true while this count and the memory generation both
// stand. Only local.cpp writes the counts; a local heap is used by one thread at a time.
extern DWORD g_krnLocalMoves[8192];

inline DWORD KrnLocalMoves(WORD wSel) { return g_krnLocalMoves[wSel >> 3]; }
