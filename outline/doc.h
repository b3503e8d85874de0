// Open outlines and their segments: the DocTable of the 16 open outlines, the DocRecord of each
// (root handles, counters, flags, the application file's handle and OFSTRUCT, and at its end
// the segment table of 20-byte DocSegEntry records), and the rules by which segments are made,
// loaded from the application file on first touch, pinned, released when idle and freed.
// DocRecord and DocSegEntry are stored in application files as they are.
// Called by the item heaps, the item tree, the file readers and writers, the compiler and the
// outline built-ins; every operation without an outline argument works on the current outline.
#pragma once

#include "outline/heap.h"
#include "platform/win/kernel/kernel.h"

// DocTable: a shareable 132-byte block; HOUTLINE is the byte offset of an entry (4, 12 ... 124).
enum : WORD {
  dtCount = 0,           // 132
  dtEnd = 2,             // 132: end offset of the entries
  dtFirst = 4,
  dtEntryBytes = 8,
  dtBytes = 132,
  deRecord = 0,          // far pointer to the DocRecord
  deFlags = 4,           // bit 0 in use
  deOwner = 6,           // instance handle of the owning program instance
  DOC_MAX_OUTLINES = 16,
};

// DocRecord: byte offsets.
enum : WORD {
  drItemTop = 0,            // HITEM of the document root
  drItemEdit = 4,           // item being edited in place
  drItemMarkParent = 8,     // parent of the selected items
  drItemCount = 12,         // items in use in all heaps (32-bit)
  drStats = 20,             // 9 signed longs: functions ... comment lines
  drCompileMark = 56,       // 0 after a successful compile, -1 otherwise
  drWeightedTotal = 60,
  drEditState = 76,         // 18 bytes of in-place edit state
  drSegTableEnd = 94,       // one past the highest entry ever used
  drRecordSize = 96,        // current size of the record block
  drAnchorSeg = 98,
  drOutlineFlags = 100,
  drSymbolBuckets = 104,    // 47 words
  drOutline = 198,          // this outline's HOUTLINE
  drOwner = 200,            // instance that opened it
  drStateFlags = 202,
  drFile = 204,             // open handle of the application file, -1 when closed
  drOfStruct = 206,         // 136-byte OFSTRUCT used to reopen it
  drCompileSegs = 342,      // 12 words
  drResInfo = 366,          // segment of the resource table
  drEditWindow = 368,
  drSegTable = 398,         // first DocSegEntry
  DOC_MIN_RECORD = 526,
  DOC_GROW_STEP = 256,      // record growth
  DOC_ENTRY_ROOM = 438,     // bytes that must lie beyond a new entry before growth is needed
};
enum : WORD {                 // drOutlineFlags
  DOCF_COMPILED = 0x0001, DOCF_CURRENT = 0x0002, DOCF_MODIFIED = 0x0004, DOCF_RUNONLY_WRITE = 0x0008,
};
enum : WORD {                 // drStateFlags
  DOCS_SHARED = 0x0002, DOCS_ALL_MARKED = 0x0004, DOCS_RECOUNT_ROWS = 0x0800,
  DOCS_RUN_ONLY = 0x2000, DOCS_PREVIEW1 = 0x4000, DOCS_PREVIEW2 = 0x8000,
};

// DocSegEntry, 20 bytes; its offset in the record is the segment (and heap) number.
enum : WORD {
  seFileOffset = 0,     // where the stored image begins in the file; 0 never saved
  seAlloc = 4,          // size of the block (uncompressed image size)
  seHandle = 8,         // global handle, 0 when none
  seSegment = 10,       // selector while locked, 0 when not present
  seFlags = 12,
  seFlags2 = 13,
  seRootWindow = 14,
  seInstances = 18,
  seBytes = 20,
};
enum : BYTE {                 // seFlags
  SEG_IN_USE = 0x01, SEG_METHOD_MASK = 0x06, SEG_METHOD_SHIFT = 1, SEG_PINNED = 0x10,
  SEG_MOVED_IN = 0x40, SEG_DIRTY = 0x80,
};
enum : BYTE {                 // seFlags2
  SEG2_OLD_LAYOUT = 0x01, SEG2_ITEM_HEAP = 0x02, SEG2_RESOURCE = 0x04,
};
enum : BYTE { SEG_METHOD_PLAIN = 0, SEG_METHOD_ZERORUN = 1, SEG_METHOD_IMPLODE = 2 };

// The table of open outlines (made on first use) and the outline records.
HGLOBAL DocTableHandle();
BOOL DocTableAttach(HGLOBAL table);          // a table handed over by the first instance
BYTE* DocRecordPtr(HOUTLINE outline);        // native address; valid until the record grows
BYTE* DocCurRecord();                        // the current outline's record, or 0
// The current outline; only doc.cpp writes it (DocSetCurrent). Read inline: the item look-ups
// ask for it on every call. Hidden: no shared library holds the store, so it is read directly,
// not through the table of global addresses of position-independent code.
extern __attribute__((visibility("hidden"))) HOUTLINE g_docCurrent;
inline HOUTLINE DocGetCurrent() { return g_docCurrent; }
HOUTLINE DocSetCurrent(HOUTLINE outline);    // returns the previous current outline

// Outlines.
HOUTLINE DocNew(DWORD size, BOOL withRoot, BOOL shared);   // 0 when the table is full
void DocFree(HOUTLINE outline);
void DocFreeAll();
void DocCloseAllFiles();
void DocCloseFile(BYTE* handleWord);         // closes a stored file handle word, stores -1
WORD DocSegTableFreePercent();
// Called by DocFree before the segments go (the custom-control libraries of the outline).
void DocSetFreeHook(void (*fn)(HOUTLINE outline));
void DocAddItemCount(LONG delta);
// Reports stored data of the current outline that cannot be used ("Cannot read file.") and
// unwinds to the nearest recovery point when there is one.
void DocReportUnreadable();

// Segments of the current outline, named by segment number.
WORD DocSegAllocSlot(DWORD size);            // segment number of a fresh entry, 0 on failure
BYTE* DocSegEntryPtr(WORD segment);          // the entry, 0 when out of range
WORD DocSegNew(DWORD size);                  // plain segment of size + 40 bytes, 0 on failure
HITEM DocSegNewItemHeap(DWORD size);         // (segment, 40), 0 on failure
WORD DocSegLock(WORD segment);               // selector; loads the segment when not present
BYTE* DocSegLockPtr(WORD segment);           // native base of the locked segment, or 0
// The native base of a segment selector, kept while the selector's global block did not change
// (the item heaps reach theirs through it for every item).
BYTE* DocSelectorBase(WORD sel);
// The same with the block the selector is in and that block's change count as the base was
// read (0 and 0 when the selector names no block's memory).
BYTE* DocSelectorBlock(WORD sel, HGLOBAL* handle, DWORD* changes);
WORD DocSegLoad(WORD segment);               // selector, 0 on failure
BYTE* DocSegRootPtr(WORD segment);           // byte 40 of the segment
void DocSegFree(WORD segment);
DWORD DocSegGetSize(WORD segment);
void DocSegSetSize(WORD segment, DWORD size);
DWORD DocSegRefreshSize(WORD segment);
void DocSegSetDirty(WORD segment, BOOL on);
void DocSegSetFlag(WORD segment, BOOL on);   // the resource-table bit
BOOL DocSegPin(HITEM item, BOOL on);         // 0 when pinning an already pinned heap
void DocUnlockIdleSegs();
// Records a segment's block in its outline's entry after it moved (selector 0 while unlocked;
// size 0 keeps the size).
void DocSegNoteBlock(HOUTLINE outline, WORD segment, HGLOBAL handle, WORD selector, DWORD size);

// The 12 compile segments of the current outline (drCompileSegs: the string heaps' constants),
// by index 0-11. Each holds a whole heap image from its byte 0; bytes 16-39 keep the segment's
// own header. Load: the selector, the segment loaded when needed, 0 when there is none. Store:
// a fresh segment of size bytes in place of the recorded one, locked; its selector, 0 on
// failure. Free: the segment freed and its word cleared.
WORD DocCompileSegLoad(int n);
WORD DocCompileSegStore(int n, DWORD size);
void DocCompileSegFree(int n);

// MemAlloc, MemReAlloc and MemFree with 16-bit sizes.
FARPTR MemAllocWord(WORD size);
FARPTR MemReAllocWord(FARPTR block, WORD size);
void MemFreeBlock(FARPTR block);
