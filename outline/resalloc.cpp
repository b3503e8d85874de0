// Resource block sub-allocator: first-fit blocks with lazy merging of free neighbours, handle
// slots that grow the info block in place (moving the used blocks behind it up), growth of the
// segment in 1 KB steps with 4 KB of headroom up to 64 KB, and compaction that moves the used
// blocks down and shrinks the segment. Every walk checks the block sizes against the segment,
// so a damaged image fails an allocation instead of reaching outside the segment.
#include "outline/resalloc.h"

#include <cstring>

namespace {

constexpr DWORD kMaxSegment = 65536;

struct Seg {
  WORD sel;
  BYTE* p;
  DWORD size;
};

bool Load(WORD sel, Seg& s) {
  s.sel = sel;
  HGLOBAL h = sel ? KrnSelectorToHandle(sel) : 0;
  s.p = h ? (BYTE*)FarToNative(MAKELP(sel, 0)) : nullptr;
  s.size = h ? GlobalSize(h) : 0;
  if (s.size > kMaxSegment) s.size = kMaxSegment;
  return s.p && s.size >= RB_MIN_RESERVE + 16;
}

WORD Size(const Seg& s, DWORD off) { return GetWord(s.p, off + rbbSize); }
WORD Flags(const Seg& s, DWORD off) { return GetWord(s.p, off + rbbFlags); }
bool IsFree(const Seg& s, DWORD off) { return (Flags(s, off) & RB_FREE) != 0; }
bool IsEnd(const Seg& s, DWORD off) { return Size(s, off) == 0; }

// A block header that lies inside the segment with room for the end marker behind it.
bool BlockOk(const Seg& s, DWORD off) {
  if (off + RB_HEADER > s.size) return false;
  WORD n = Size(s, off);
  if (n == 0) return true;   // the end marker
  return n >= RB_HEADER && (n & 1) == 0 && off + n + RB_HEADER <= s.size;
}

DWORD InfoOff(const Seg& s) { return GetWord(s.p, rbInfo); }

// The block after off, or 0 when the chain is damaged.
DWORD Next(const Seg& s, DWORD off) {
  DWORD n = off + Size(s, off);
  return BlockOk(s, n) ? n : 0;
}

void SetBlock(Seg& s, DWORD off, WORD size, WORD flags) {
  SetWord(s.p, off + rbbSize, size);
  SetWord(s.p, off + rbbFlags, flags);
}

// Joins the free blocks behind a free block into it.
void Merge(Seg& s, DWORD off) {
  for (;;) {
    DWORD n = Next(s, off);
    if (!n || IsEnd(s, n) || !IsFree(s, n)) return;
    SetWord(s.p, off + rbbSize, (WORD)(Size(s, off) + Size(s, n)));
  }
}

// First free block at or after off, 0 at the end marker.
DWORD NextFree(const Seg& s, DWORD off) {
  while (off && !IsEnd(s, off)) {
    if (IsFree(s, off)) return off;
    off = Next(s, off);
  }
  return 0;
}

// The slot word of a used block, or 0 when it has none.
WORD SlotOf(const Seg& s, DWORD off) { return (WORD)(Flags(s, off) >> 2); }

bool SlotOk(const Seg& s, WORD slot) {
  DWORD info = InfoOff(s);
  if (!BlockOk(s, info) || info + rbiSlots > s.size) return false;
  DWORD count = GetWord(s.p, info + rbiCount);
  return slot >= info + rbiSlots && slot < info + rbiSlots + 2 * count && ((slot - info) & 1) == 0 &&
         (DWORD)slot + 2 <= info + Size(s, info) && (DWORD)slot + 2 <= s.size;
}

// Raises (or lowers) the slot word of a used block that has one.
void ShiftSlot(Seg& s, DWORD off, long delta) {
  WORD slot = SlotOf(s, off);
  if (!IsFree(s, off) && slot && SlotOk(s, slot))
    SetWord(s.p, slot, (WORD)((long)GetWord(s.p, slot) + delta));
}

// Reallocates the segment (movable; its selector stays) and reloads the view of it.
bool Resize(Seg& s, DWORD newSize) {
  HGLOBAL h = KrnSelectorToHandle(s.sel);
  if (!h || !GlobalReAlloc(h, newSize, GMEM_MOVEABLE)) return false;
  return Load(s.sel, s);
}

bool CompactSeg(Seg& s);

// Takes the first free block of at least size bytes from start on, growing or compacting the
// segment when nothing fits. The block comes back used, without slot, its bytes zeroed.
DWORD FirstFit(Seg& s, DWORD start, WORD size) {
  for (int pass = 0; pass < 4; pass++) {
    DWORD total = 0, lastFree = 0, off = start;
    while (off && !IsEnd(s, off)) {
      if (IsFree(s, off)) {
        Merge(s, off);
        WORD have = Size(s, off);
        if (have >= size) {
          WORD flags = Flags(s, off) & ~RB_FREE;
          if ((DWORD)size + RB_HEADER <= have) {
            SetBlock(s, off + size, (WORD)(have - size), RB_FREE);
            have = size;
          }
          SetBlock(s, off, have, flags & 2);
          memset(s.p + off + RB_HEADER, 0, have - RB_HEADER);
          return off;
        }
        total += have;
        lastFree = have;
      } else {
        lastFree = 0;
      }
      off = Next(s, off);
    }
    if (!off) return 0;   // damaged chain
    DWORD end = off;
    if (end + RB_HEADER >= kMaxSegment) {
      if (total < size || !CompactSeg(s)) return 0;
      continue;
    }
    if (total + (kMaxSegment - (end + RB_HEADER)) < size) return 0;
    DWORD newSize = (end + RB_HEADER + size - lastFree + 4096) & ~1023u;
    if (newSize > kMaxSegment) newSize = kMaxSegment;
    if (newSize <= end + RB_HEADER || !Resize(s, newSize)) return 0;
    WORD gained = (WORD)((s.size - RB_HEADER - end) & ~1u);
    SetBlock(s, end, gained, RB_FREE);
    SetBlock(s, end + gained, 0, 0);
  }
  return 0;
}

// Grows the block at off in place by n bytes (rounded up to even), moving the used blocks behind
// it up over the next free space; returns the bytes gained, zeroed.
DWORD Grow(Seg& s, DWORD off, DWORD n) {
  n = (n + 1) & ~1u;
  DWORD oldEnd = off + Size(s, off);
  DWORD gained = 0, lastTaken = 0;
  bool first = true;
  while (n > 0) {
    DWORD b = Next(s, off);
    if (!b) break;
    if (!IsEnd(s, b) && IsFree(s, b)) {
      Merge(s, b);
      if (Size(s, b) > n && Size(s, b) - n >= RB_HEADER && n >= RB_HEADER) {
        if (FirstFit(s, b, (WORD)n) != b) break;
      }
      WORD taken = Size(s, b);
      SetWord(s.p, off + rbbSize, (WORD)(Size(s, off) + taken));
      gained += taken;
      lastTaken = taken;
      n = taken >= n ? 0 : n - taken;
      continue;
    }
    DWORD f = NextFree(s, b);
    if (!f) {
      DWORD want = first ? n : lastTaken;
      if (want < RB_HEADER) want = RB_HEADER;
      f = FirstFit(s, b, (WORD)((want + 1) & ~1u));
      if (!f) break;
    }
    first = false;
    WORD m = Size(s, f);
    for (DWORD x = b; x && x < f; x = Next(s, x)) ShiftSlot(s, x, m);
    memmove(s.p + b + m, s.p + b, f - b);
    SetBlock(s, b, m, RB_FREE);
  }
  if (gained) memset(s.p + oldEnd, 0, gained);
  return gained;
}

bool CompactSeg(Seg& s) {
  DWORD off = InfoOff(s);
  if (!BlockOk(s, off)) return false;
  while (off && !IsEnd(s, off)) {
    if (!IsFree(s, off)) {
      off = Next(s, off);
      continue;
    }
    Merge(s, off);
    WORD fs = Size(s, off);
    DWORD next = Next(s, off);
    if (!next) return false;
    if (IsEnd(s, next)) {
      SetBlock(s, off, 0, 0);
      Resize(s, off + RB_HEADER);   // a refused shrink keeps the slack behind the marker
      return true;
    }
    DWORD runEnd = next;
    while (runEnd && !IsEnd(s, runEnd) && !IsFree(s, runEnd)) {
      ShiftSlot(s, runEnd, -(long)fs);
      runEnd = Next(s, runEnd);
    }
    if (!runEnd) return false;
    memmove(s.p + off, s.p + next, runEnd - next);
    off += runEnd - next;
    SetBlock(s, off, fs, RB_FREE);
  }
  return off != 0;
}

}  // namespace

BOOL ResBlockInit(WORD sel, WORD reserve) {
  Seg s;
  if (!Load(sel, s)) return FALSE;
  if (reserve < RB_MIN_RESERVE) reserve = RB_MIN_RESERVE;
  if ((DWORD)reserve + 12 + RB_HEADER + RB_HEADER > s.size) return FALSE;
  memset(s.p, 0, 8);
  SetWord(s.p, rbInfo, reserve);
  SetWord(s.p, rbMark, 1);
  memset(s.p + reserve, 0, 12);
  SetBlock(s, reserve, 12, 0);
  SetWord(s.p, reserve + rbiCount, 1);
  SetWord(s.p, reserve + rbiFreeSlot, (WORD)(reserve + rbiSlots));
  DWORD freeStart = reserve + 12u;
  DWORD endMark = (s.size - RB_HEADER) & ~1u;
  SetBlock(s, freeStart, (WORD)(endMark - freeStart), RB_FREE);
  SetBlock(s, endMark, 0, 0);
  return TRUE;
}

WORD ResBlockAlloc(WORD sel, DWORD bytes) {
  Seg s;
  if (!Load(sel, s) || bytes >= RB_MAX_REQUEST) return 0;
  WORD size = (WORD)((bytes + RB_HEADER + 1) & ~1u);
  DWORD info = InfoOff(s);
  if (!BlockOk(s, info) || IsEnd(s, info)) return 0;
  // A slot: the head of the free-slot list, else eight new ones from growing the info block.
  WORD slot = GetWord(s.p, info + rbiFreeSlot);
  if (!slot) {
    WORD count = GetWord(s.p, info + rbiCount);
    if ((DWORD)rbiSlots + 2u * count != Size(s, info)) return 0;   // slots and block disagree
    DWORD gained = Grow(s, info, 16);
    if (!gained) return 0;
    WORD head = 0;
    for (DWORD i = 0; i < gained / 2; i++) {
      WORD sl = (WORD)(info + rbiSlots + 2 * (count + i));
      SetWord(s.p, sl, head);
      head = sl;
    }
    SetWord(s.p, info + rbiCount, (WORD)(count + gained / 2));
    SetWord(s.p, info + rbiFreeSlot, head);
    slot = head;
  }
  if (!SlotOk(s, slot)) return 0;
  SetWord(s.p, info + rbiFreeSlot, GetWord(s.p, slot));
  SetWord(s.p, slot, 0);
  DWORD block = FirstFit(s, info, size);
  if (!block) {
    // FirstFit may have grown or compacted the segment: the view is reloaded.
    Load(sel, s);
    info = InfoOff(s);
    SetWord(s.p, slot, GetWord(s.p, info + rbiFreeSlot));
    SetWord(s.p, info + rbiFreeSlot, slot);
    return 0;
  }
  SetWord(s.p, block + rbbFlags, (WORD)((slot << 2) | (Flags(s, block) & 2)));
  SetWord(s.p, slot, (WORD)(block + RB_HEADER));
  return slot;
}

BYTE* ResBlockPtr(WORD sel, WORD handle, DWORD* bytes) {
  Seg s;
  if (bytes) *bytes = 0;
  if (!handle || !Load(sel, s) || !SlotOk(s, handle)) return nullptr;
  DWORD data = GetWord(s.p, handle);
  if (data < InfoOff(s) + RB_HEADER + 12) return nullptr;
  DWORD off = data - RB_HEADER;
  if (!BlockOk(s, off) || IsEnd(s, off) || IsFree(s, off) || SlotOf(s, off) != handle) return nullptr;
  if (bytes) *bytes = Size(s, off) - RB_HEADER;
  return s.p + data;
}

BOOL ResBlockFree(FARPTR block) {
  WORD sel = SELECTOROF(block), handle = OFFSETOF(block);
  Seg s;
  if (!sel || !Load(sel, s)) return 0;
  if (!handle) return TRUE;
  if (!ResBlockPtr(sel, handle, nullptr)) return TRUE;   // not a used block: nothing to free
  DWORD off = GetWord(s.p, handle) - RB_HEADER;
  SetWord(s.p, off + rbbFlags, (WORD)((Flags(s, off) & 3) | RB_FREE));
  DWORD info = InfoOff(s);
  SetWord(s.p, handle, GetWord(s.p, info + rbiFreeSlot));
  SetWord(s.p, info + rbiFreeSlot, handle);
  return TRUE;
}

BOOL ResBlockCompact(WORD sel) {
  Seg s;
  if (!Load(sel, s)) return 0;
  return CompactSeg(s) ? TRUE : FALSE;
}

BOOL ResBlockCheck(WORD sel) {
  Seg s;
  if (!Load(sel, s)) return FALSE;
  DWORD info = InfoOff(s);
  if (GetWord(s.p, rbMark) != 1 || info < RB_MIN_RESERVE || (info & 1) || !BlockOk(s, info) ||
      IsEnd(s, info) || IsFree(s, info))
    return FALSE;
  DWORD count = GetWord(s.p, info + rbiCount);
  if (Size(s, info) < rbiSlots + 2 * count) return FALSE;
  // Every block inside the segment, ending in the marker; used blocks name slots that name them.
  DWORD off = info, blocks = 0;
  while (!IsEnd(s, off)) {
    if (off != info && !IsFree(s, off)) {
      WORD slot = SlotOf(s, off);
      if (slot && (!SlotOk(s, slot) || GetWord(s.p, slot) != off + RB_HEADER)) return FALSE;
    }
    off = Next(s, off);
    if (!off || ++blocks > s.size / RB_HEADER) return FALSE;
  }
  // The free-slot list stays inside the slots and ends.
  WORD slot = GetWord(s.p, info + rbiFreeSlot);
  for (DWORD n = 0; slot; n++) {
    if (!SlotOk(s, slot) || n > count) return FALSE;
    slot = GetWord(s.p, slot);
  }
  return TRUE;
}
