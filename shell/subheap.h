// Sub-heaps: a global segment made into a local heap, so that many small records share one
// segment and are named by far handles (local handle in the low word, segment in the high word).
// Depends on the kernel only: the formula library links it on its own. Called by the far-block
// pools (mem.cpp), the table window, the row store and the formula library.
#pragma once

#include "platform/win/kernel/kernel.h"

// A moveable, zero-filled, locked global block of reserve + size bytes (at most 64 KB) whose local
// heap runs from offset reserve to its end; returns the segment (selector) or 0.
WORD MemSubHeapCreate(UINT reserve, UINT size);
// Unlocks and frees the segment's global block; returns 1.
BOOL MemSubHeapDestroy(WORD segment);
// LocalAlloc inside the segment; the far handle, or 0.
DWORD MemSubHeapAlloc(WORD segment, UINT flags, UINT bytes);
// The same, with the new block's offset in the segment (0 when none).
DWORD MemSubHeapAllocAt(WORD segment, UINT flags, UINT bytes, WORD* offset);
// LocalReAlloc inside the segment; the far handle (which names another handle when the block
// moved and the flags allowed it), or 0. handle may be the local or the far handle.
DWORD MemSubHeapReAlloc(WORD segment, WORD handle, UINT bytes, UINT flags);
BOOL MemSubHeapFree(WORD segment, WORD handle);        // returns 1
FARPTR MemSubHeapLock(WORD segment, WORD handle);      // far address, 0 for a bad handle
BOOL MemSubHeapUnlock(WORD segment, WORD handle);      // returns 1
UINT MemSubHeapSize(WORD segment, WORD handle);
// The far address of a block read through its handle without locking it; valid until the
// sub-heap next moves blocks (any allocation in the segment).
FARPTR MemSubHeapDeref(WORD segment, WORD handle);
