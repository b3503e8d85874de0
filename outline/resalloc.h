// Resource block sub-allocator: movable blocks inside one segment of at most 64 KB, named by
// handles (offsets of slots in the segment's info block) that stay valid while blocks move.
// Owns the segment header (bytes 0-7), the info block with its handle slots and free-slot list,
// the 4-byte block headers and the end marker; the layout is saved as it is in application
// files. Called by the resource table (restable.cpp) for its entry records and its data.
#pragma once

#include "platform/win/kernel/kernel.h"

// Segment header and info block: byte offsets.
enum : WORD {
  rbInfo = 4,           // offset of the info block
  rbMark = 6,           // 1
  rbiCount = 4,         // number of handle slots (from the info block)
  rbiFreeSlot = 6,      // head of the free-slot list, 0 when none
  rbiSlots = 10,        // first slot
  rbbSize = 0,          // block header: size in bytes, header included; 0 ends the blocks
  rbbFlags = 2,         // bit 0 free, bit 1 kept, bits 2-15 slot offset (word = slot * 4)
  RB_HEADER = 4,
  RB_MIN_RESERVE = 16,
  RB_MAX_REQUEST = 65516,
  RB_FREE = 0x0001,
};

BOOL ResBlockInit(WORD sel, WORD reserve);      // FALSE for selector 0 or a segment too small
WORD ResBlockAlloc(WORD sel, DWORD bytes);      // handle of a zeroed block, 0 on failure
BOOL ResBlockFree(FARPTR block);                // selector:handle; handle 0 does nothing
BOOL ResBlockCompact(WORD sel);                 // used blocks together, the segment shrunk
// Native address of a block's bytes and their count; 0 for a handle that names no used block.
BYTE* ResBlockPtr(WORD sel, WORD handle, DWORD* bytes);
// TRUE when the segment holds a sound allocator (walkable blocks, slots inside the info block,
// used slots naming their blocks); images read from files are checked before use.
BOOL ResBlockCheck(WORD sel);
