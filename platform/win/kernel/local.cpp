// Local heaps: a byte-level heap inside one global segment, and the current-heap selection.
// The heap is stored only as 16-bit offsets from the segment start, so that an image of the
// segment saved in an application file and loaded at another address keeps working. Layout
// (all words little-endian, all offsets from the start of the segment):
//
//   segment +6        WORD  offset of the heap header (the first 16 bytes are reserved)
//   header  +0        WORD  lhMagic 0x484C ("LH")
//           +2        WORD  lhVersion 1
//           +4        WORD  lhFirst: offset of the first block (header + 16, a multiple of 4)
//           +6        WORD  lhArena: bytes covered by blocks from lhFirst (a multiple of 4)
//           +8        WORD  lhHandles: data offset of the first handle table, 0 when none
//           +10..+15        reserved, 0
//   block   +0        WORD  cbBlock: size with this 4-byte header, a multiple of 4
//           +2        WORD  wOwner: 0 free, 1 fixed, 3 handle table, else the offset of the
//                           handle entry of a moveable block (an offset = 2 mod 4)
//           +4              data (a fixed block's handle is the offset of its data)
//   handle table data: WORD nEntries, nEntries entries of 4 bytes, WORD offset of the next table
//   handle entry  +0  WORD  offset of the data, 0 when discarded or free
//                 +2  BYTE  flags: 0x01 discardable, 0x40 discarded, 0x80 free entry
//                 +3  BYTE  lock count
//
// Blocks tile the arena from lhFirst to lhFirst + lhArena. Moveable handles are entry offsets
// (2 mod 4), fixed handles data offsets (0 mod 4). A heap read from a file is checked as it is
// walked: a malformed block ends the walk and the call fails, it never reads outside the segment.
// The memory helpers of the shell (sub-heaps) and every Local* caller use this.
#include <algorithm>
#include <cstring>

#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/krnint.h"

DWORD g_krnLocalMoves[8192];

namespace {

enum : WORD {
  segHeapHeader = 6,
  lhMagic = 0, lhVersion = 2, lhFirst = 4, lhArena = 6, lhHandles = 8, lhSize = 16,
  blkSize = 0, blkOwner = 2, blkHeader = 4,
  heEntryData = 0, heEntryFlags = 2, heEntryLock = 3, heEntrySize = 4,
};
constexpr WORD kMagic = 0x484C;
constexpr WORD kOwnerFree = 0, kOwnerFixed = 1, kOwnerTable = 3;
constexpr BYTE kHeDiscardable = 0x01, kHeDiscarded = 0x40, kHeFree = 0x80;
constexpr WORD kTableEntries = 16;
constexpr DWORD kSegMax = 0x10000;

WORD g_wCurrent = 0;        // current heap selector, 0 = default
WORD g_wDefault = 0;        // default heap's selector once made

// Where the searches of a heap may start instead of its beginning, kept per heap by its
// selector's index. The global blocks forget them when the selector's block is made, freed,
// discarded or shrunk; the heap's init forgets them, and so does a heap opened with another
// header than the one they were kept for. The hints depend on offsets only, so that a block
// that moves or grows keeps them. Both keep the result exactly that of a walk from the start:
//   scan, small: every free block before scan is merged with all it could merge with and is at
//     most small bytes, and the block just before scan is not free. A first fit for more than
//     small bytes finds nothing before scan and merges nothing there, so it starts at scan.
//     Any change to a block before scan forgets the hint.
//   table, index: every handle entry before entry index of table (in the order of the handle
//     table chain) is taken. A freed entry earlier in that table lowers index; one in another
//     table forgets the hint.
//   noDiscardable: no block belongs to a discardable handle, so that discarding has nothing to
//     do. Found by a discarding walk; a handle made or marked discardable, or a discardable one
//     given its block again, clears it.
struct Hints {
  WORD hh, first, arena;   // the header they were kept for
  WORD scan;      // 0: from the first block
  WORD small;
  WORD table;     // 0: from the header's first table
  WORD index;
  bool noDiscardable;
};
Hints g_hints[8192];
bool g_hintsOn = true;

struct Heap {
  Hints* hints = nullptr;   // the heap's kept hints
  BYTE* p = nullptr;        // segment base
  DWORD cbSeg = 0;
  WORD wSel = 0;
  DWORD first = 0;
  DWORD end = 0;            // one past the last block
};

bool Aligned(DWORD off, DWORD mod) { return (off & 3) == mod; }

void Moved(const Heap& h) { g_krnLocalMoves[h.wSel >> 3]++; }

__attribute__((always_inline)) inline Hints& HintsOf(const Heap& h) {
  Hints& k = *h.hints;
  if (!g_hintsOn)
    k = Hints{};
  return k;
}

// The block at b is about to change (become free, split, grow or merge): a first-fit hint past
// it no longer holds.
__attribute__((always_inline)) inline void Touched(const Heap& h, DWORD b) {
  Hints& k = HintsOf(h);
  if (b < k.scan) {
    k.scan = 0;
    k.small = 0;
  }
}

void ForgetScan(const Heap& h) {
  Hints& k = HintsOf(h);
  k.scan = 0;
  k.small = 0;
}

// Reads the heap of segment wSel and checks its header.
bool OpenHeap(WORD wSel, Heap* h) {
  WORD wPart = 0;
  DWORD cb = 0;
  BYTE* p = KrnSelectorData(wSel, &cb, &wPart);
  if (!p || wPart != 0 || cb < lhSize + 16)
    return false;
  if (cb > kSegMax)
    cb = kSegMax;
  DWORD hh = GetWord(p, segHeapHeader);
  if (hh < 16 || hh + lhSize > cb || !Aligned(hh, 0) || GetWord(p, hh + lhMagic) != kMagic)
    return false;
  DWORD first = GetWord(p, hh + lhFirst);
  DWORD end = first + GetWord(p, hh + lhArena);
  if (first < hh + lhSize || !Aligned(first, 0) || end > cb || !Aligned(end, 0) || end < first)
    return false;
  h->p = p;
  h->cbSeg = cb;
  h->wSel = wSel;
  h->first = first;
  h->end = end;
  h->hints = &g_hints[wSel >> 3];
  return true;
}

WORD HeaderOff(const Heap& h) { return GetWord(h.p, segHeapHeader); }

// The size of the block at b, 0 when it is malformed. These checked reads are inlined: every walk
// makes one per block.
__attribute__((always_inline)) inline DWORD BlockSize(const Heap& h, DWORD b) {
  if (b < h.first || b + blkHeader > h.end || !Aligned(b, 0))
    return 0;
  DWORD cb = GetWord(h.p, b + blkSize);
  if (cb < blkHeader || !Aligned(cb, 0) || b + cb > h.end)
    return 0;
  return cb;
}

WORD Owner(const Heap& h, DWORD b) { return GetWord(h.p, b + blkOwner); }

void SetBlock(Heap& h, DWORD b, DWORD cb, WORD owner) {
  SetWord(h.p, b + blkSize, (WORD)cb);
  SetWord(h.p, b + blkOwner, owner);
}

// The handle entry at offset e, when e is a live entry of this heap.
bool ValidEntry(const Heap& h, DWORD e) {
  if (!Aligned(e, 2) || e < h.first + blkHeader || e + heEntrySize > h.end)
    return false;
  return !(GetByte(h.p, e + heEntryFlags) & kHeFree);
}

// A moveable handle's data offset, checked against the block header that owns it.
__attribute__((always_inline)) inline DWORD EntryData(const Heap& h, DWORD e) {
  DWORD d = GetWord(h.p, e + heEntryData);
  if (d == 0)
    return 0;
  DWORD b = d - blkHeader;
  if (!BlockSize(h, b) || Owner(h, b) != e)
    return 0;
  return d;
}

bool ValidFixed(const Heap& h, DWORD d) {
  if (!Aligned(d, 0) || d < h.first + blkHeader)
    return false;
  DWORD b = d - blkHeader;
  return BlockSize(h, b) && Owner(h, b) == kOwnerFixed;
}

// Whether b starts a block of the arena's chain (a damaged handle may name a block header
// inside another block's data).
bool OnChain(const Heap& h, DWORD b) {
  for (DWORD c = h.first; c < h.end && c <= b;) {
    if (c == b)
      return true;
    DWORD cb = BlockSize(h, c);
    if (!cb)
      return false;
    c += cb;
  }
  return false;
}

// Merges the free blocks that follow the free block b; its size then (0 when it is malformed).
DWORD MergeFree(Heap& h, DWORD b) {
  DWORD cb = BlockSize(h, b);
  while (cb && b + cb < h.end) {
    DWORD n = BlockSize(h, b + cb);
    if (!n || Owner(h, b + cb) != kOwnerFree || cb + n > 0xFFFC)
      break;
    cb += n;
    SetBlock(h, b, cb, kOwnerFree);
  }
  return cb;
}

// Zeroes the n bytes at d (a multiple of 4): a string record's few bytes without a call.
__attribute__((always_inline)) inline void ClearData(BYTE* d, DWORD n) {
  const uint64_t zero = 0;
  if (n > 32) {
    memset(d, 0, n);
  } else if (n >= 16) {
    memcpy(d, &zero, 8);
    memcpy(d + 8, &zero, 8);
    memcpy(d + n - 16, &zero, 8);
    memcpy(d + n - 8, &zero, 8);
  } else if (n >= 8) {
    memcpy(d, &zero, 8);
    memcpy(d + n - 8, &zero, 8);
  } else if (n >= 4) {
    memcpy(d, &zero, 4);
    memcpy(d + n - 4, &zero, 4);
  }
}

// Takes cbNeed bytes (header included) out of the free block b, leaving the rest free.
void Carve(Heap& h, DWORD b, DWORD cbNeed, WORD owner) {
  Touched(h, b);
  DWORD cb = BlockSize(h, b);
  DWORD got = cb;
  if (cb - cbNeed >= blkHeader) {
    SetBlock(h, b, cbNeed, owner);
    SetBlock(h, b + cbNeed, cb - cbNeed, kOwnerFree);
    got = cbNeed;
  } else {
    SetBlock(h, b, cb, owner);
  }
  ClearData(h.p + b + blkHeader, got - blkHeader);
}

// The first free block of at least cbNeed bytes, merging the free blocks it passes; 0 when none
// (or a malformed block ends the walk).
DWORD FirstFit(Heap& h, DWORD cbNeed) {
  Hints& k = HintsOf(h);
  DWORD b = h.first, small = 0;
  if (k.scan > h.first && k.scan <= h.end && cbNeed > k.small) {
    b = k.scan;
    small = k.small;
  }
  // mark: the start of the run of free blocks just before b (b itself after a used block);
  // runLargest: the largest block of that run.
  DWORD mark = b, runLargest = 0, found = 0;
  while (b < h.end) {
    DWORD cb = BlockSize(h, b);
    if (!cb)
      break;
    if (Owner(h, b) == kOwnerFree) {
      cb = MergeFree(h, b);
      if (cb >= cbNeed) {
        found = b;
        break;
      }
      runLargest = std::max(runLargest, cb);
    } else {
      small = std::max(small, runLargest);
      runLargest = 0;
      mark = b + cb;
    }
    b += cb;
  }
  k.scan = (WORD)mark;
  k.small = (WORD)small;
  return found;
}

bool Movable(const Heap& h, WORD owner) {
  return owner != kOwnerFree && owner != kOwnerFixed && owner != kOwnerTable &&
         ValidEntry(h, owner) && GetByte(h.p, owner + heEntryLock) == 0;
}

// Slides unlocked moveable blocks down over the free space before them, so that the free space
// collects into larger blocks. Fixed, locked and table blocks stay put. When the first-fit hint
// says no block before it is free, nothing moves there and the hint stays true.
void Compact(Heap& h) {
  DWORD b = h.first;
  Hints& k = HintsOf(h);
  if (k.scan > h.first && k.scan <= h.end && k.small == 0)
    b = k.scan;
  else
    ForgetScan(h);
  DWORD freeStart = 0;
  bool inFree = false;
  while (b < h.end) {
    DWORD cb = BlockSize(h, b);
    if (!cb)
      return;
    WORD owner = Owner(h, b);
    if (owner == kOwnerFree) {
      if (!inFree) {
        freeStart = b;
        inFree = true;
      }
    } else if (inFree && Movable(h, owner)) {
      memmove(h.p + freeStart, h.p + b, cb);
      SetWord(h.p, owner + heEntryData, (WORD)(freeStart + blkHeader));
      Moved(h);
      freeStart += cb;
      DWORD gap = b + cb - freeStart;
      SetBlock(h, freeStart, gap, kOwnerFree);   // gap >= 4: there was free space before
    } else if (inFree) {
      SetBlock(h, freeStart, b - freeStart, kOwnerFree);
      inFree = false;
    }
    b += cb;
  }
  if (inFree)
    SetBlock(h, freeStart, h.end - freeStart, kOwnerFree);
}

// Discards unlocked discardable moveable blocks.
bool DiscardAll(Heap& h) {
  Hints& k = HintsOf(h);
  if (k.noDiscardable)
    return false;
  bool any = false, whole = true, kept = false;
  for (DWORD b = h.first; b < h.end;) {
    DWORD cb = BlockSize(h, b);
    if (!cb) {
      whole = false;
      break;
    }
    WORD owner = Owner(h, b);
    if (owner != kOwnerFree && owner != kOwnerFixed && owner != kOwnerTable && ValidEntry(h, owner) &&
        (GetByte(h.p, owner + heEntryFlags) & kHeDiscardable) && !Movable(h, owner))
      kept = true;   // discardable but locked: it stays
    if (Movable(h, owner) && (GetByte(h.p, owner + heEntryFlags) & kHeDiscardable)) {
      Touched(h, b);
      SetWord(h.p, owner + heEntryData, 0);
      SetByte(h.p, owner + heEntryFlags, GetByte(h.p, owner + heEntryFlags) | kHeDiscarded);
      SetWord(h.p, b + blkOwner, kOwnerFree);
      any = true;
      Moved(h);
    }
    b += cb;
  }
  k.noDiscardable = whole && !kept;
  return any;
}

// Grows the segment so that the arena can take cbNeed more bytes at its end. The last block is
// at or after the first-fit hint unless the hint is the end (then the last block is used), and
// only it or the new space changes, so that the hint stays true.
bool Grow(Heap& h, DWORD cbNeed) {
  Hints& k = HintsOf(h);
  DWORD last = 0;
  for (DWORD b = k.scan > h.first && k.scan < h.end ? k.scan : h.first; b < h.end;) {
    DWORD cb = BlockSize(h, b);
    if (!cb)
      return false;
    last = b;
    b += cb;
  }
  DWORD extra = cbNeed;
  if (last && Owner(h, last) == kOwnerFree)
    extra = cbNeed > BlockSize(h, last) ? cbNeed - BlockSize(h, last) : 0;
  DWORD newEnd = ((h.end + extra + 255) & ~255u);
  if (newEnd > kSegMax - 4)
    newEnd = kSegMax - 4;
  if (newEnd < h.end + extra)
    return false;
  HGLOBAL hSeg = KrnSelectorToHandle(h.wSel);
  if (newEnd > h.cbSeg && !KrnGlobalResize(hSeg, newEnd))
    return false;
  WORD wPart = 0;
  h.p = KrnSelectorData(h.wSel, &h.cbSeg, &wPart);
  if (!h.p)
    return false;
  if (last && Owner(h, last) == kOwnerFree && newEnd - last <= 0xFFFC) {
    SetBlock(h, last, newEnd - last, kOwnerFree);
  } else {
    SetBlock(h, h.end, newEnd - h.end, kOwnerFree);
  }
  h.end = newEnd;
  SetWord(h.p, HeaderOff(h) + lhArena, (WORD)(h.end - h.first));
  HintsOf(h).arena = (WORD)(h.end - h.first);   // the header the hints are kept for
  return true;
}

// Finds room for cbNeed bytes: first fit, then compaction, then discarding, then growth.
DWORD Place(Heap& h, DWORD cbNeed, UINT fuFlags) {
  if (cbNeed > 0xFFFC)
    return 0;
  DWORD b = FirstFit(h, cbNeed);
  if (!b && !(fuFlags & LMEM_NOCOMPACT)) {
    Compact(h);
    b = FirstFit(h, cbNeed);
    if (!b && !(fuFlags & LMEM_NODISCARD) && DiscardAll(h)) {
      Compact(h);
      b = FirstFit(h, cbNeed);
    }
  }
  if (!b && Grow(h, cbNeed))
    b = FirstFit(h, cbNeed);
  return b;
}

DWORD Need(UINT cb) { return ((cb + 3) & ~3u) + blkHeader; }

// A handle table is a block owned by kOwnerTable whose data starts at t.
__attribute__((always_inline)) inline bool ValidTable(const Heap& h, DWORD t) {
  if (!Aligned(t, 0) || t < h.first + blkHeader)
    return false;
  DWORD b = t - blkHeader;
  DWORD cb = BlockSize(h, b);
  if (!cb || Owner(h, b) != kOwnerTable)
    return false;
  WORD n = GetWord(h.p, t);
  return 2 + (DWORD)n * heEntrySize + 2 <= cb - blkHeader;
}

// A free handle entry, adding a handle table when all are taken.
DWORD TakeEntry(Heap& h) {
  Hints& k = HintsOf(h);
  WORD hh = HeaderOff(h);
  DWORD t = GetWord(h.p, hh + lhHandles);
  DWORD lastLink = hh + lhHandles;
  WORD from = 0;
  if (k.table) {   // a table once made stays, with its count of entries
    t = k.table;
    from = k.index;
  }
  for (int guard = 0; t && guard < 4096; guard++) {
    if (!ValidTable(h, t))
      return 0;
    WORD n = GetWord(h.p, t);
    for (WORD i = from; i < n; i++) {
      DWORD e = t + 2 + (DWORD)i * heEntrySize;
      if (GetByte(h.p, e + heEntryFlags) & kHeFree) {
        k.table = (WORD)t;
        k.index = i;
        return e;
      }
    }
    from = 0;
    lastLink = t + 2 + (DWORD)n * heEntrySize;
    t = GetWord(h.p, lastLink);
  }
  DWORD cbData = 2 + kTableEntries * heEntrySize + 2;
  DWORD b = Place(h, Need(cbData), 0);
  if (!b)
    return 0;
  Carve(h, b, Need(cbData), kOwnerTable);
  DWORD d = b + blkHeader;
  SetWord(h.p, d, kTableEntries);
  for (WORD i = 0; i < kTableEntries; i++) {
    DWORD e = d + 2 + (DWORD)i * heEntrySize;
    SetWord(h.p, e + heEntryData, 0);
    SetByte(h.p, e + heEntryFlags, kHeFree);
    SetByte(h.p, e + heEntryLock, 0);
  }
  SetWord(h.p, d + 2 + kTableEntries * heEntrySize, 0);
  SetWord(h.p, lastLink, (WORD)d);     // tables and the header never move
  Hints& after = HintsOf(h);           // Place may have grown the segment: a new generation
  after.table = (WORD)d;
  after.index = 0;
  return d + 2;
}

// The entry e has just been made free.
void EntryFreed(const Heap& h, DWORD e) {
  Hints& k = HintsOf(h);
  if (!k.table)
    return;
  DWORD first = k.table + 2u, n = GetWord(h.p, k.table);
  if (e >= first && e < first + n * heEntrySize) {
    WORD i = (WORD)((e - first) / heEntrySize);
    if (i < k.index)
      k.index = i;
  } else {
    k.table = 0;
    k.index = 0;
  }
}


}  // namespace

// Resizes the used block b (owner as given) to hold cbNew bytes, in place when it can, else by
// moving it when fMayMove. Returns the block's offset (new or old), 0 on failure.
static DWORD ResizeBlock(Heap& h, DWORD b, UINT cbNew, WORD owner, bool fMayMove, UINT fuFlags) {
  DWORD cur = BlockSize(h, b);
  DWORD need = Need(cbNew);
  if (!cur || need > 0xFFFC || !OnChain(h, b))
    return 0;
  if (need <= cur) {
    Touched(h, b);
    if (cur - need >= blkHeader) {
      SetBlock(h, b, need, owner);
      SetBlock(h, b + need, cur - need, kOwnerFree);
      MergeFree(h, b + need);
    }
    return b;
  }
  if (KrnTakeAllocationFailure())
    return 0;
  DWORD next = b + cur;
  if (next < h.end && BlockSize(h, next) && Owner(h, next) == kOwnerFree) {
    Touched(h, b);
    MergeFree(h, next);
    DWORD total = cur + BlockSize(h, next);
    if (total >= need) {
      if (total - need >= blkHeader) {
        SetBlock(h, b, need, owner);
        SetBlock(h, b + need, total - need, kOwnerFree);
      } else {
        SetBlock(h, b, total, owner);
      }
      memset(h.p + next, 0, BlockSize(h, b) - cur);
      return b;
    }
  }
  if (!fMayMove)
    return 0;
  // Pin the old block while room is made: compaction must not slide it away.
  bool fPin = owner != kOwnerFixed && GetByte(h.p, owner + heEntryLock) < 0xFF;
  if (fPin)
    SetByte(h.p, owner + heEntryLock, GetByte(h.p, owner + heEntryLock) + 1);
  DWORD nb = Place(h, need, fuFlags);
  if (fPin)
    SetByte(h.p, owner + heEntryLock, GetByte(h.p, owner + heEntryLock) - 1);
  if (!nb)
    return 0;
  Carve(h, nb, need, owner);
  Moved(h);
  memcpy(h.p + nb + blkHeader, h.p + b + blkHeader, cur - blkHeader);
  Touched(h, b);
  SetWord(h.p, b + blkOwner, kOwnerFree);
  MergeFree(h, b);
  return nb;
}

static WORD DefaultHeap() {
  if (g_wDefault && KrnSelectorToHandle(g_wDefault))
    return g_wDefault;
  HGLOBAL hSeg = GlobalAlloc(GMEM_MOVEABLE, 1024);
  if (!hSeg)
    return 0;
  WORD wSel = KrnGlobalSelector(hSeg);
  if (!LocalInit(wSel, 16, 1023)) {
    GlobalFree(hSeg);
    return 0;
  }
  g_wDefault = wSel;
  return wSel;
}

// The current heap, with its segment's storage reserved to 64 KB so that growth never moves it
// (pointers from LocalLock stay valid while the heap grows).
// A segment reserved at a generation of the global blocks stays reserved while no block changes:
// the reservation (two trips through the global lock) is made again only after a change. The
// heap opened then is kept too: while the generation stands the segment's address and size do,
// so the header is checked again by comparing its words with those it had when it was opened.
struct Reserved {
  WORD wSel = 0;
  DWORD gen = 0;
  Heap heap;              // heap.p is null when the header was not valid
  WORD hh = 0;            // header offset, lhFirst and lhArena as found
  WORD first = 0;
  WORD arena = 0;
  uint64_t words = 0;     // the header's first four words (magic, version, first, arena)
};
__attribute__((tls_model("initial-exec"))) thread_local Reserved t_reserved[32];

// Current's way when the kept heap does not answer: reserves again after a change, opens the
// heap and keeps it.
__attribute__((noinline)) static bool OpenCurrent(WORD wSel, Reserved& r, DWORD gen, Heap* h) {
  if (r.wSel != wSel || r.gen != gen) {
    KrnGlobalReserve(KrnSelectorToHandle(wSel), kSegMax);
    r.wSel = wSel;
    r.gen = KrnMemoryGeneration();
  }
  if (!OpenHeap(wSel, h)) {
    r.heap = Heap{};
    KrnForgetLocalHints(wSel);
    return false;
  }
  r.heap = *h;
  r.hh = HeaderOff(*h);
  r.first = GetWord(h->p, r.hh + lhFirst);
  r.arena = GetWord(h->p, r.hh + lhArena);
  memcpy(&r.words, h->p + r.hh, sizeof r.words);
  // Hints kept for another header (another image, or the arena grown) do not hold.
  Hints& k = g_hints[wSel >> 3];
  if (k.hh != r.hh || k.first != r.first || k.arena != r.arena)
    k = Hints{r.hh, r.first, r.arena, 0, 0, 0, 0, false};
  return true;
}

static inline bool Current(Heap* h) {
  WORD wSel = g_wCurrent ? g_wCurrent : DefaultHeap();
  if (!wSel)
    return false;
  Reserved& r = t_reserved[(wSel >> 3) & 31];
  DWORD gen = KrnMemoryGeneration();
  if (r.wSel == wSel && r.gen == gen && r.heap.p) {
    const BYTE* p = r.heap.p;
    uint64_t words;
    memcpy(&words, p + r.hh, sizeof words);
    if (GetWord(p, segHeapHeader) == r.hh && words == r.words) {
      *h = r.heap;
      return true;
    }
  }
  return OpenCurrent(wSel, r, gen, h);
}

static bool IsMoveableHandle(HLOCAL h) { return (h & 3) == 2; }

BOOL LocalInit(WORD wSeg, UINT uStart, UINT uEnd) {
  HGLOBAL hSeg = KrnSelectorToHandle(wSeg);
  if (!hSeg || KrnGlobalSelector(hSeg) != wSeg)
    return FALSE;
  if (uEnd > 0xFFFF)
    uEnd = 0xFFFF;
  DWORD start = (std::max<UINT>(uStart, 16) + 3) & ~3u;
  DWORD end = std::min<DWORD>((uEnd + 1) & ~3u, kSegMax - 4);
  if (end < start + lhSize + 2 * blkHeader)
    return FALSE;
  DWORD cbSeg = 0;
  if (!KrnSelectorData(wSeg, &cbSeg, nullptr) && GlobalSize(hSeg) == 0 &&
      !KrnGlobalResize(hSeg, end))
    return FALSE;
  KrnSelectorData(wSeg, &cbSeg, nullptr);
  if (cbSeg < end && !KrnGlobalResize(hSeg, end))
    return FALSE;
  KrnGlobalReserve(hSeg, kSegMax);
  BYTE* p = KrnSelectorData(wSeg, &cbSeg, nullptr);
  if (!p)
    return FALSE;
  memset(p + start, 0, lhSize);
  SetWord(p, segHeapHeader, (WORD)start);
  SetWord(p, start + lhMagic, kMagic);
  SetWord(p, start + lhVersion, 1);
  SetWord(p, start + lhFirst, (WORD)(start + lhSize));
  SetWord(p, start + lhArena, (WORD)(end - start - lhSize));
  SetWord(p, start + lhHandles, 0);
  SetWord(p, start + lhSize + blkSize, (WORD)(end - start - lhSize));
  SetWord(p, start + lhSize + blkOwner, kOwnerFree);
  g_krnLocalMoves[wSeg >> 3]++;
  KrnForgetLocalHints(wSeg);
  return TRUE;
}

static HLOCAL AllocAt(UINT fuFlags, UINT cb, WORD* pwOffset);
static HLOCAL Free(HLOCAL hMem);

HLOCAL LocalAlloc(UINT fuFlags, UINT cb) { return AllocAt(fuFlags, cb, nullptr); }

HLOCAL KrnLocalAllocAt(UINT fuFlags, UINT cb, WORD* pwOffset) { return AllocAt(fuFlags, cb, pwOffset); }

HLOCAL KrnLocalAllocIn(WORD wSel, UINT fuFlags, UINT cb, WORD* pwOffset) {
  if (pwOffset)
    *pwOffset = 0;
  if (!wSel)
    return 0;
  WORD prev = g_wCurrent;
  g_wCurrent = wSel;
  HLOCAL h = AllocAt(fuFlags, cb, pwOffset);
  g_wCurrent = prev;
  return h;
}

HLOCAL KrnLocalFreeIn(WORD wSel, HLOCAL hMem) {
  if (!wSel)
    return hMem;
  WORD prev = g_wCurrent;
  g_wCurrent = wSel;
  HLOCAL r = Free(hMem);
  g_wCurrent = prev;
  return r;
}

// Whether a block of cbBlock bytes is the one a new allocation of cb bytes would carve whole
// from it (no room left for another block).
static inline bool FitsExactly(DWORD cbBlock, UINT cb) {
  DWORD need = Need(cb);
  return cbBlock >= need && cbBlock - need < blkHeader;
}

// Takes the block of the moveable handle e (data at d, cbBlock bytes) again for a new
// non-discardable allocation, cleared as a carved block is.
__attribute__((always_inline)) static inline void TakeAgain(BYTE* p, DWORD e, DWORD d, DWORD cbBlock) {
  SetByte(p, e + heEntryFlags, 0);
  ClearData(p + d, cbBlock - blkHeader);
}

// Whether the entry flags and lock count of a moveable handle let its block be taken again: not
// free, not discarded (a discardable block becomes a plain one), unlocked.
static inline bool Retakable(const BYTE* p, DWORD e) {
  return (GetByte(p, e + heEntryFlags) & ~kHeDiscardable) == 0 && GetByte(p, e + heEntryLock) == 0;
}

HLOCAL KrnLocalReplaceIn(WORD wSel, HLOCAL hOld, UINT fuFlags, UINT cb, WORD* pwOffset) {
  *pwOffset = 0;
  if (!wSel)
    return 0;
  WORD prev = g_wCurrent;
  g_wCurrent = wSel;
  Heap h;
  // The block is taken again where a new one would be carved from it whole: a moveable,
  // non-discardable block of the flags asked for, unlocked, with no room left for another block.
  if (cb && cb <= 0xFFF8 && (fuFlags & (LMEM_MOVEABLE | LMEM_DISCARDABLE)) == LMEM_MOVEABLE &&
      IsMoveableHandle(hOld) && Current(&h) && ValidEntry(h, hOld) && Retakable(h.p, hOld)) {
    DWORD d = EntryData(h, hOld);
    DWORD cbBlock = d ? BlockSize(h, d - blkHeader) : 0;
    if (FitsExactly(cbBlock, cb)) {
      // The allocation it stands for may fail (the test hook): the old block is freed then.
      if (KrnTakeAllocationFailure()) {
        Free(hOld);
        g_wCurrent = prev;
        return 0;
      }
      TakeAgain(h.p, hOld, d, cbBlock);
      *pwOffset = (WORD)d;
      g_wCurrent = prev;
      return hOld;
    }
  }
  Free(hOld);
  HLOCAL r = AllocAt(fuFlags, cb, pwOffset);
  g_wCurrent = prev;
  return r;
}

// The caller vouches for the heap's header and for hOld's block at wOffset having neither moved
// nor gone (the bounds a walk would check held then and nothing has changed them); what may have
// changed without a move is checked here: the flags, the lock count, the size and owner.
BOOL KrnLocalTakeAgain(BYTE* p, HLOCAL hOld, WORD wOffset, UINT cb) {
  if (!p || !IsMoveableHandle(hOld) || wOffset < blkHeader || cb == 0 || cb > 0xFFF8 || !g_hintsOn ||
      g_krnFailuresLeft.load(std::memory_order_relaxed) > 0)
    return FALSE;
  if (GetWord(p, hOld + heEntryData) != wOffset || !Retakable(p, hOld))
    return FALSE;
  DWORD b = wOffset - blkHeader;
  DWORD cbBlock = GetWord(p, b + blkSize);
  if (GetWord(p, b + blkOwner) != hOld || !Aligned(cbBlock, 0) || !FitsExactly(cbBlock, cb))
    return FALSE;
  TakeAgain(p, hOld, wOffset, cbBlock);
  return TRUE;
}

static HLOCAL AllocAt(UINT fuFlags, UINT cb, WORD* pwOffset) {
  WORD wOffset = 0;
  if (!pwOffset)
    pwOffset = &wOffset;
  *pwOffset = 0;
  if (KrnTakeAllocationFailure())
    return 0;
  Heap h;
  if (!Current(&h) || cb > 0xFFF8)
    return 0;
  if (fuFlags & LMEM_MOVEABLE) {
    DWORD e = TakeEntry(h);
    if (!e)
      return 0;
    BYTE bFlags = (fuFlags & LMEM_DISCARDABLE) ? kHeDiscardable : 0;
    if (cb == 0) {
      SetWord(h.p, e + heEntryData, 0);
      SetByte(h.p, e + heEntryFlags, bFlags | kHeDiscarded);
      SetByte(h.p, e + heEntryLock, 0);
      return (HLOCAL)e;
    }
    DWORD b = Place(h, Need(cb), fuFlags);
    if (!b)
      return 0;
    Carve(h, b, Need(cb), (WORD)e);
    SetWord(h.p, e + heEntryData, (WORD)(b + blkHeader));
    SetByte(h.p, e + heEntryFlags, bFlags);
    SetByte(h.p, e + heEntryLock, 0);
    if (bFlags)   // after the placing, whose discarding walk saw no such block
      HintsOf(h).noDiscardable = false;
    *pwOffset = (WORD)(b + blkHeader);
    return (HLOCAL)e;
  }
  DWORD b = Place(h, Need(cb), fuFlags);
  if (!b)
    return 0;
  Carve(h, b, Need(cb), kOwnerFixed);
  *pwOffset = (WORD)(b + blkHeader);
  return (HLOCAL)(b + blkHeader);
}

HLOCAL LocalReAlloc(HLOCAL hMem, UINT cb, UINT fuFlags) {
  Heap h;
  if (!hMem || !Current(&h) || cb > 0xFFF8)
    return 0;
  if (IsMoveableHandle(hMem)) {
    DWORD e = hMem;
    if (!ValidEntry(h, e))
      return 0;
    BYTE bFlags = GetByte(h.p, e + heEntryFlags);
    if (fuFlags & LMEM_MODIFY) {
      bFlags = (fuFlags & LMEM_DISCARDABLE) ? (bFlags | kHeDiscardable) : (bFlags & ~kHeDiscardable);
      SetByte(h.p, e + heEntryFlags, bFlags);
      if (bFlags & kHeDiscardable)
        HintsOf(h).noDiscardable = false;
      return hMem;
    }
    DWORD d = EntryData(h, e);
    BYTE cLock = GetByte(h.p, e + heEntryLock);
    if (cb == 0) {
      if (!(fuFlags & LMEM_MOVEABLE) || cLock != 0)
        return 0;
      if (d) {
        Touched(h, d - blkHeader);
        SetWord(h.p, d - blkHeader + blkOwner, kOwnerFree);
        MergeFree(h, d - blkHeader);
        Moved(h);
      }
      SetWord(h.p, e + heEntryData, 0);
      SetByte(h.p, e + heEntryFlags, bFlags | kHeDiscarded);
      return hMem;
    }
    if (!d) {
      if (KrnTakeAllocationFailure())
        return 0;
      DWORD b = Place(h, Need(cb), fuFlags);
      if (!b)
        return 0;
      Carve(h, b, Need(cb), (WORD)e);
      SetWord(h.p, e + heEntryData, (WORD)(b + blkHeader));
      SetByte(h.p, e + heEntryFlags, bFlags & ~kHeDiscarded);
      if (bFlags & kHeDiscardable)
        HintsOf(h).noDiscardable = false;
      return hMem;
    }
    bool fMayMove = cLock == 0 || (fuFlags & LMEM_MOVEABLE);
    DWORD b = ResizeBlock(h, d - blkHeader, cb, (WORD)e, fMayMove, fuFlags);
    if (!b)
      return 0;
    SetWord(h.p, e + heEntryData, (WORD)(b + blkHeader));
    return hMem;
  }
  if (!ValidFixed(h, hMem))
    return 0;
  if (fuFlags & LMEM_MODIFY)
    return hMem;
  DWORD b = ResizeBlock(h, hMem - blkHeader, cb, kOwnerFixed, (fuFlags & LMEM_MOVEABLE) != 0,
                        fuFlags);
  return b ? (HLOCAL)(b + blkHeader) : 0;
}

HLOCAL LocalFree(HLOCAL hMem) { return Free(hMem); }

static HLOCAL Free(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h))
    return hMem;
  if (IsMoveableHandle(hMem)) {
    if (!ValidEntry(h, hMem))
      return hMem;
    DWORD d = EntryData(h, hMem);
    if (d) {
      Touched(h, d - blkHeader);
      SetWord(h.p, d - blkHeader + blkOwner, kOwnerFree);
      MergeFree(h, d - blkHeader);
    }
    Moved(h);
    SetWord(h.p, hMem + heEntryData, 0);
    SetByte(h.p, hMem + heEntryFlags, kHeFree);
    SetByte(h.p, hMem + heEntryLock, 0);
    EntryFreed(h, hMem);
    return 0;
  }
  if (!ValidFixed(h, hMem))
    return hMem;
  Touched(h, hMem - blkHeader);
  SetWord(h.p, hMem - blkHeader + blkOwner, kOwnerFree);
  MergeFree(h, hMem - blkHeader);
  Moved(h);
  return 0;
}

void* LocalLock(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h))
    return nullptr;
  if (IsMoveableHandle(hMem)) {
    if (!ValidEntry(h, hMem))
      return nullptr;
    DWORD d = EntryData(h, hMem);
    if (!d)
      return nullptr;
    BYTE c = GetByte(h.p, hMem + heEntryLock);
    if (c < 0xFF)
      SetByte(h.p, hMem + heEntryLock, c + 1);
    return h.p + d;
  }
  return ValidFixed(h, hMem) ? h.p + hMem : nullptr;
}

BOOL LocalUnlock(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h) || !IsMoveableHandle(hMem) || !ValidEntry(h, hMem))
    return FALSE;
  BYTE c = GetByte(h.p, hMem + heEntryLock);
  if (c > 0)
    SetByte(h.p, hMem + heEntryLock, --c);
  return c != 0;
}

UINT LocalSize(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h))
    return 0;
  DWORD d = 0;
  if (IsMoveableHandle(hMem))
    d = ValidEntry(h, hMem) ? EntryData(h, hMem) : 0;
  else if (ValidFixed(h, hMem))
    d = hMem;
  return d ? BlockSize(h, d - blkHeader) - blkHeader : 0;
}

UINT LocalFlags(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h))
    return LMEM_INVALID_HANDLE;
  if (IsMoveableHandle(hMem)) {
    if (!ValidEntry(h, hMem))
      return LMEM_INVALID_HANDLE;
    BYTE f = GetByte(h.p, hMem + heEntryFlags);
    UINT r = GetByte(h.p, hMem + heEntryLock);
    if (f & kHeDiscardable)
      r |= LMEM_DISCARDABLE;
    if (f & kHeDiscarded)
      r |= LMEM_DISCARDED;
    return r;
  }
  return ValidFixed(h, hMem) ? 0 : LMEM_INVALID_HANDLE;
}

HLOCAL LocalHandle(const void* pMem) {
  Heap h;
  if (!pMem || !Current(&h))
    return 0;
  uintptr_t off = (uintptr_t)pMem - (uintptr_t)h.p;
  if ((uintptr_t)pMem < (uintptr_t)h.p || off < h.first + blkHeader || off >= h.end)
    return 0;
  if (ValidFixed(h, (DWORD)off))
    return (HLOCAL)off;
  DWORD b = (DWORD)off - blkHeader;
  if (!BlockSize(h, b))
    return 0;
  WORD owner = Owner(h, b);
  if (IsMoveableHandle(owner) && ValidEntry(h, owner) && EntryData(h, owner) == off)
    return owner;
  return 0;
}

static UINT LargestFree(Heap& h) {
  UINT largest = 0;
  for (DWORD b = h.first; b < h.end;) {
    DWORD cb = BlockSize(h, b);
    if (!cb)
      break;
    if (Owner(h, b) == kOwnerFree) {
      MergeFree(h, b);
      cb = BlockSize(h, b);
      largest = std::max<UINT>(largest, cb - blkHeader);
    }
    b += cb;
  }
  return largest;
}

UINT LocalCompact(UINT uMinFree) {
  Heap h;
  if (!Current(&h))
    return 0;
  Compact(h);
  UINT largest = LargestFree(h);
  if (largest < uMinFree && DiscardAll(h)) {
    Compact(h);
    largest = LargestFree(h);
  }
  return largest;
}

void KrnUseLocalHints(BOOL fUse) { g_hintsOn = fUse != 0; }

void KrnForgetLocalHints(WORD wSel) { g_hints[wSel >> 3] = Hints{}; }

WORD KrnSetLocalHeap(WORD wSel) {
  WORD prev = g_wCurrent;
  g_wCurrent = wSel;
  return prev;
}

WORD KrnGetLocalHeap() { return g_wCurrent; }

WORD KrnDefaultHeapSelector() { return DefaultHeap(); }

WORD KrnLocalOffset(HLOCAL hMem) {
  Heap h;
  if (!hMem || !Current(&h))
    return 0;
  if (IsMoveableHandle(hMem))
    return ValidEntry(h, hMem) ? (WORD)EntryData(h, hMem) : 0;
  return ValidFixed(h, hMem) ? hMem : 0;
}

BOOL KrnLocalHeapInfo(WORD wSel, KRNHEAPINFO* pInfo) {
  if (!pInfo)
    return FALSE;
  KrnLocalHeapScope scope(wSel ? wSel : KrnGetLocalHeap());
  Heap h;
  if (!Current(&h))
    return FALSE;
  KRNHEAPINFO info = {};
  info.cbHeap = h.end - h.first;
  for (DWORD b = h.first; b < h.end;) {
    DWORD cb = BlockSize(h, b);
    if (!cb)
      return FALSE;
    WORD owner = Owner(h, b);
    if (owner == kOwnerFree) {
      info.cbFree += cb - blkHeader;
      info.cbLargest = std::max<UINT>(info.cbLargest, cb - blkHeader);
    } else if (owner == kOwnerTable) {
      WORD n = GetWord(h.p, b + blkHeader);
      for (WORD i = 0; i < n && ValidTable(h, b + blkHeader); i++)
        if (!(GetByte(h.p, b + blkHeader + 2 + i * heEntrySize + heEntryFlags) & kHeFree))
          info.nHandles++;
    } else {
      info.nUsed++;
    }
    b += cb;
  }
  *pInfo = info;
  return TRUE;
}
