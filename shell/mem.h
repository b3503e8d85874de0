// Memory services: global blocks that do not fail quietly (compact, retry, then the low-memory
// dialog), the program's own local heap, and far blocks (MemAlloc) that come from a pool of
// sub-heaps below 20000 bytes and from global memory above, each behind a one-word header.
// Called by nearly everything: the outline store, the file layer, the compiler, the run time,
// the table window and the window engine (hook slots 17-20).
#pragma once

#include "platform/win/kernel/kernel.h"
#include "shell/lowmem.h"
#include "shell/subheap.h"

enum : DWORD {
  MEM_SMALL_LIMIT = 20000,   // MemAlloc sizes below this come from the pools
  MEM_MAX_POOLS = 511,
};
enum : WORD {
  MEM_HDR_GLOBAL = 0xB400,   // header of a global MemAlloc block; + pool number for pool blocks
  MEM_HDR_POOL_MASK = 0x01FF,
};

// GlobalAlloc that compacts and retries, then asks the user (Retry or Halt/Exit). Returns the
// handle; 0 only when size is 0 and GlobalAlloc refuses it.
HGLOBAL MemGlobalAlloc(UINT flags, DWORD size);
// GlobalReAlloc with the same recovery; returns the (possibly new) handle. When the block cannot
// grow in place a new block takes min(old, new) bytes of it and the old block is freed.
HGLOBAL MemGlobalReAlloc(HGLOBAL handle, DWORD size, UINT flags);
// LocalAlloc and LocalReAlloc in the program's own data segment, without recovery.
HLOCAL MemLocalAlloc(UINT flags, UINT bytes);
HLOCAL MemLocalReAlloc(HLOCAL handle, UINT bytes, UINT flags);

// Far blocks. The far address (FARPTR) stays valid for the block's life, and so does its
// native address (FarToNative): sub-heap segments grow without moving and global blocks stay
// locked; only MemReAlloc may move a block.
FARPTR MemAlloc(DWORD size);                 // zero-filled; 0 for size 0 or on failure
void MemFree(FARPTR block);                  // 0 is ignored
FARPTR MemReAlloc(FARPTR block, DWORD size); // the (possibly new) address; 0 leaves block as it was
DWORD MemSize(FARPTR block);                 // usable size; 0 for 0
inline void* MemPtr(FARPTR block) { return block ? FarToNative(block) : nullptr; }
