// String heaps: allocation of string records round robin over the heaps of the current range,
// long strings in global blocks, locking, reference counting without wrap-around, resizing
// with up to 10 spare bytes, and the moves of the constant heaps between private sub-heaps and
// the outline's segments (record layout and rules in strheap.h).
#include "runtime/strheap.h"

#include <cstring>
#include <unordered_map>

#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/kernel.h"
#include "shell/mem.h"

namespace {

WORD g_heaps[HS_HEAPS];            // selectors; 0 when the heap does not exist
bool g_private[HS_HEAPS];          // heap made here (a sub-heap), not an outline segment
bool g_compiled = false;
WORD g_counter = 1;                // round robin
LONG g_nullCount = 1;
HSOutlineAccess g_outline = {};
// Reference counts above 32767, by handle, beyond the 32767 in the record.
std::unordered_map<HSTRING, DWORD> g_extraRefs;
char g_empty[1] = {0};

const UINT kRecordFlags = LMEM_MOVEABLE | LMEM_ZEROINIT;

int HeapOf(HSTRING h) { return (int)HIWORD(h); }
WORD HandleOf(HSTRING h) { return LOWORD(h); }
bool Valid(HSTRING h) { return h && !(h & 1) && HeapOf(h) < HS_HEAPS; }

WORD Segment(int heap) {
  if (heap < HS_CONST_HEAPS && g_compiled && !g_heaps[heap]) return HSHeapSelector(heap);
  return g_heaps[heap];
}

// The records found, of every heap. A record's address stays true while the kernel's memory
// generation and its heap's move count both stand (the kernel moves the count on when a block
// of the heap moves, is discarded or freed), and while this file puts no other segment or image
// in place of a heap (g_heapsChanged).
struct FoundRecord {
  HSTRING h;
  WORD seg;
  WORD offset;   // of rec in the segment
  DWORD changes;
  DWORD moves;
  DWORD generation;
  BYTE* rec;
};
FoundRecord g_found[64];
// Handles are 4 apart within a heap, and the heaps' handle tables alike.
inline FoundRecord& FoundSlot(HSTRING h, int heap) { return g_found[((h >> 2) + heap * 13) & 63]; }
DWORD g_heapsChanged = 0;   // moves on whenever a heap is made, destroyed, loaded or replaced

// The locks of run-time records, held here while no heap changes: a record cannot move between
// two changes, so its kernel lock is taken only when a change comes (and then for every lock
// still held), and a lock and unlock with no change between them never reach the kernel.
struct HeldLock {
  HSTRING h;
  WORD seg;
  LONG count;
};
HeldLock g_held[8];
int g_heldCount = 0;

// The run-time record that the last release freed, its block not yet given back: the next
// allocation takes its room in the same kernel call that frees it (a concatenation put into the
// variable whose old value just went makes its result there). The handle reads as freed from
// the release on (every look-up refuses it); the block goes back to its heap before any other
// change of the heaps.
HSTRING g_spare = 0;
// The spare's record as found at its release (its h is 0 when it was not found then): while it
// stands, its block is where it was and the kernel takes it again without opening the heap.
FoundRecord g_spareFound = {};

// Gives the spare record's block back to its heap.
void FreeSpare() {
  HSTRING h = g_spare;
  g_spare = 0;
  KrnLocalFreeIn(g_heaps[HIWORD(h)], LOWORD(h));
}

// Passes the locks held here on to the kernel: the records stay put through the change.
void LockHeldInKernel() {
  for (int i = 0; i < g_heldCount; i++)
    for (LONG k = 0; k < g_held[i].count; k++) MemSubHeapLock(g_held[i].seg, HandleOf(g_held[i].h));
  g_heldCount = 0;
}

// A heap is about to allocate, resize or free: the records whose locks are held here must not
// move while it compacts.
void HeapChanges(int) {
  if (g_heldCount) LockHeldInKernel();
  if (g_spare) FreeSpare();
}

// A heap comes, goes or gets another segment or image: no record found before stays true.
void HeapReplaced(int heap) {
  HeapChanges(heap);
  g_heapsChanged++;
}

// Takes a lock on a run-time record here; FALSE when the table is full (the kernel takes it).
bool HoldLock(HSTRING h, WORD seg) {
  for (int i = 0; i < g_heldCount; i++)
    if (g_held[i].h == h) {
      g_held[i].count++;
      return true;
    }
  if (g_heldCount == (int)(sizeof g_held / sizeof g_held[0])) return false;
  g_held[g_heldCount++] = HeldLock{h, seg, 1};
  return true;
}

// Gives back a lock held here; FALSE when none is (the kernel has it).
bool DropHeldLock(HSTRING h) {
  for (int i = 0; i < g_heldCount; i++)
    if (g_held[i].h == h) {
      if (--g_held[i].count == 0) g_held[i] = g_held[--g_heldCount];
      return true;
    }
  return false;
}

// A heap segment's address, kept while the memory generation stands.
BYTE* SegmentBase(WORD seg) {
  struct Base {
    WORD seg;
    DWORD generation;
    BYTE* p;
  };
  static Base bases[32];
  Base& b = bases[(seg >> 3) & 31];
  DWORD generation = KrnMemoryGeneration();
  if (b.seg != seg || b.generation != generation || !b.p)
    b = Base{seg, generation, (BYTE*)FarToNative(MAKELP(seg, 0))};
  return b.p;
}

// The record of h looked up in its heap (Record found none kept), and kept.
__attribute__((noinline)) BYTE* RecordMissed(HSTRING h) {
  if (h == g_spare) return nullptr;
  int heap = HeapOf(h);
  WORD seg = Segment(heap);
  if (!seg) return nullptr;
  FARPTR fp = MemSubHeapDeref(seg, HandleOf(h));
  BYTE* base = fp ? SegmentBase(seg) : nullptr;
  BYTE* rec = base ? base + LOWORD(fp) : nullptr;
  if (rec)
    FoundSlot(h, heap) = FoundRecord{h, seg, LOWORD(fp), g_heapsChanged, KrnLocalMoves(seg), KrnMemoryGeneration(), rec};
  return rec;
}

// The record without locking it (valid until the heap next allocates). The look-up of a kept
// record is inlined; the rest is out of line, so that a hit saves no registers.
// The kept record of the valid handle h of heap, else 0.
// What every record found stands on besides its heap's move count, read once for several.
struct Standing {
  DWORD changes;
  DWORD generation;
};
inline Standing Now() { return Standing{g_heapsChanged, KrnMemoryGeneration()}; }
// Whether the record f found for h is still where it was found. A record is found only in a
// heap that has a segment, f.seg, which stays the heap's while g_heapsChanged stands (every
// change of g_heaps moves it on).
inline bool StandsOn(const FoundRecord& f, HSTRING h, const Standing& now) {
  return f.h == h && f.changes == now.changes && f.moves == KrnLocalMoves(f.seg) && f.generation == now.generation;
}
inline bool Stands(const FoundRecord& f, HSTRING h) { return StandsOn(f, h, Now()); }

inline BYTE* KeptRecord(HSTRING h, int heap) {
  const FoundRecord& f = FoundSlot(h, heap);
  return Stands(f, h) ? f.rec : nullptr;
}

inline BYTE* Record(HSTRING h) {
  if (!Valid(h)) return nullptr;
  BYTE* rec = KeptRecord(h, HeapOf(h));
  return rec ? rec : RecordMissed(h);
}

// A record just allocated at offset in seg: found without asking the heap again. Its address.
BYTE* FoundAt(HSTRING h, WORD seg, WORD offset) {
  BYTE* base = offset ? SegmentBase(seg) : nullptr;
  if (!base) return nullptr;
  FoundSlot(h, HeapOf(h)) = FoundRecord{h, seg, offset, g_heapsChanged, KrnLocalMoves(seg), KrnMemoryGeneration(), base + offset};
  return base + offset;
}

bool IsConstantHeap(int heap) { return heap < HS_CONST_HEAPS && g_compiled; }
// A heap whose image a compile saves into the outline: its records cannot point at global blocks.
bool IsCompilingHeap(int heap) { return heap < HS_CONST_HEAPS && !g_compiled; }

BYTE* GlobalChars(WORD sel) { return sel ? (BYTE*)FarToNative(MAKELP(sel, 0)) : nullptr; }

void FreeGlobal(WORD sel) {
  HGLOBAL hg = sel ? KrnSelectorToHandle(sel) : 0;
  if (hg) {
    GlobalUnlock(hg);
    GlobalFree(hg);
  }
}

// A new global block for the characters of a long string, locked; its selector.
WORD NewGlobal(DWORD bytes) {
  HGLOBAL hg = MemGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!hg || !GlobalLock(hg)) return 0;
  return KrnGlobalSelector(hg);
}

bool AnyHeap(int first, int range) {
  for (int n = first; n < first + range; n++)
    if (g_heaps[n]) return true;
  return false;
}

// The spare record taken again for a new run-time record of n bytes (n < HS_BIG_RECORD) where
// Allocate would have the kernel take its block again in place: its block fits exactly, nothing
// has moved since its release and no allocation failure is pending. The same handle and heap
// bytes as that call gives, without it; 0 when it does not apply (the spare stays).
inline HSTRING RetakeSpare(DWORD n, BYTE** pRec, const Standing& now) {
  HSTRING h = g_spare;
  if (!h || !g_compiled) return 0;
  int heap = HeapOf(h);
  const FoundRecord& f = g_spareFound;
  if (!StandsOn(f, h, now)) return 0;
  // As before the kernel call: the records whose locks are held here get their kernel locks.
  if (g_heldCount) LockHeldInKernel();
  if (!KrnLocalTakeAgain(f.rec - f.offset, HandleOf(h), f.offset, n)) return 0;
  g_spare = 0;
  FoundSlot(h, heap) = f;
  *pRec = f.rec;
  return h;
}

// A new record of n bytes and its address.
HSTRING Allocate(DWORD n, BYTE** pRec) {
  int first = g_compiled ? HS_RUN_FIRST : 0;
  int range = g_compiled ? HS_RUN_HEAPS : HS_CONST_HEAPS;
  // Before the first compile there are no constant heaps: strings go to the run-time heaps.
  if (!g_compiled && !AnyHeap(first, range)) {
    first = HS_RUN_FIRST;
    range = HS_RUN_HEAPS;
  }
  // Long strings live in global blocks, which the heap images of a compile cannot carry; the
  // run-time heaps are never saved, so they take long strings whether compiled or not.
  if (n >= HS_BIG_RECORD && IsCompilingHeap(first)) return 0;
  int attempt = 0;
  if (n < HS_BIG_RECORD) {
    HSTRING h = RetakeSpare(n, pRec, Now());
    if (h) return h;
  }
  if (g_spare) {
    // The spare record's heap takes the new record first, in the call that frees the spare: as
    // the first of the attempts.
    int heap = HeapOf(g_spare);
    WORD seg = g_heaps[heap];
    if (n >= HS_BIG_RECORD || heap < first || heap >= first + range) {
      FreeSpare();
    } else {
      HLOCAL old = HandleOf(g_spare);
      g_spare = 0;
      if (g_heldCount) LockHeldInKernel();
      WORD offset = 0;
      HLOCAL local = KrnLocalReplaceIn(seg, old, kRecordFlags, n, &offset);
      attempt = 1;
      if (local) {
        HSTRING h = MAKELONG(local, (WORD)heap);
        BYTE* rec = FoundAt(h, seg, offset);
        *pRec = rec ? rec : Record(h);
        return h;
      }
    }
  }
  for (; attempt < HS_HEAPS; attempt++) {
    int heap = first + g_counter % range;
    g_counter++;
    WORD seg = g_heaps[heap];
    if (!seg) continue;
    if (n < HS_BIG_RECORD) {
      HeapChanges(heap);
      WORD offset = 0;
      HLOCAL local = KrnLocalAllocIn(seg, kRecordFlags, n, &offset);
      if (!local) continue;
      HSTRING h = MAKELONG(local, (WORD)heap);
      BYTE* rec = FoundAt(h, seg, offset);
      *pRec = rec ? rec : Record(h);
      return h;
    }
    HeapChanges(heap);
    DWORD far = MemSubHeapAlloc(seg, kRecordFlags, hsHeader);
    if (!far) continue;
    WORD sel = NewGlobal(n - hsHeader);
    HSTRING h = MAKELONG(LOWORD(far), (WORD)heap);
    BYTE* rec = Record(h);
    if (!sel || !rec) {
      HeapChanges(heap);
      MemSubHeapFree(seg, LOWORD(far));
      return 0;
    }
    SetWord(rec, hsSelector, sel);
    *pRec = rec;
    return h;
  }
  return 0;
}

// The bytes that a record has room for, header included.
DWORD Allocated(HSTRING h, const BYTE* rec) {
  WORD sel = GetWord(rec, hsSelector);
  if (sel) {
    HGLOBAL hg = KrnSelectorToHandle(sel);
    return hg ? GlobalSize(hg) + hsHeader : 0;
  }
  return MemSubHeapSize(Segment(HeapOf(h)), HandleOf(h));
}

void DestroyHeap(int n) {
  HeapReplaced(n);
  if (g_heaps[n] && g_private[n]) MemSubHeapDestroy(g_heaps[n]);
  g_heaps[n] = 0;
  g_private[n] = false;
}

bool MakeHeap(int n) {
  DestroyHeap(n);
  HeapReplaced(n);
  WORD seg = MemSubHeapCreate(HS_HEAP_RESERVE, HS_HEAP_SIZE);
  if (!seg) return false;
  g_heaps[n] = seg;
  g_private[n] = true;
  return true;
}

// Copies a heap image: the first 16 bytes of the reserve and everything from its end on.
void CopyHeapImage(BYTE* dst, const BYTE* src, DWORD size) {
  memcpy(dst, src, size < 16 ? size : 16);
  if (size > HS_HEAP_RESERVE) memcpy(dst + HS_HEAP_RESERVE, src + HS_HEAP_RESERVE, size - HS_HEAP_RESERVE);
}

DWORD SegmentSize(WORD sel) {
  HGLOBAL hg = KrnSelectorToHandle(sel);
  return hg ? GlobalSize(hg) : 0;
}

}  // namespace

void HSSetOutlineAccess(const HSOutlineAccess* access) {
  g_outline = access ? *access : HSOutlineAccess{};
}

// A new string of length bytes (room for 10 when 0) with count refs, and its record.
static HSTRING Create(LONG length, WORD refs, BYTE** pRec) {
  if (length < 0) return 0;
  LONG room = length == 0 ? 10 : length;
  if ((DWORD)room > 0x7FFFFFF0u - hsHeader) return 0;
  BYTE* rec = nullptr;
  HSTRING h = Allocate((DWORD)room + hsHeader, &rec);
  if (!h || !rec) return 0;
  SetDword(rec, hsLength, (DWORD)(length == 0 ? 1 : length));
  SetWord(rec, hsRefCount, refs);
  *pRec = rec;
  return h;
}

HSTRING HSCreate(LONG length) {
  BYTE* rec = nullptr;
  return Create(length, 0, &rec);
}

HSTRING HSCreateEmpty() { return HSCreate(0); }

HSTRING HSCopy(HSTRING h) {
  LONG len = 0;
  char* src = HSLock(h, &len);
  if (!src) return 0;
  HSTRING c = HSCreate(len);
  if (c) {
    char* dst = HSLock(c, nullptr);
    memcpy(dst, src, len);
    HSUnlock(c);
    HSAddRef(c);
  }
  HSUnlock(h);
  return c;
}

// Frees the record h whose address is rec; a run-time record becomes the spare.
static void FreeRecord(HSTRING h, const BYTE* rec) {
  FreeGlobal(GetWord(rec, hsSelector));
  if (!g_extraRefs.empty()) g_extraRefs.erase(h);
  int heap = HeapOf(h);
  HeapChanges(heap);
  WORD seg = Segment(heap);
  if (!seg) return;
  if (heap < HS_RUN_FIRST) {
    KrnLocalFreeIn(seg, HandleOf(h));
    return;
  }
  g_spare = h;
  FoundRecord& f = FoundSlot(h, heap);
  g_spareFound = f;
  if (f.h == h) f.h = 0;
}

void HSFree(HSTRING h) {
  if (!Valid(h) || IsConstantHeap(HeapOf(h))) return;
  BYTE* rec = Record(h);
  if (rec) FreeRecord(h, rec);
}

// HSCreateChars where the spare's room does not serve.
static __attribute__((noinline)) HSTRING CreateCharsOther(LONG length, char** chars) {
  *chars = nullptr;
  BYTE* rec = nullptr;
  HSTRING h = Create(length, 1, &rec);
  if (!h) return 0;
  WORD sel = GetWord(rec, hsSelector);
  char* p = sel ? (char*)GlobalChars(sel) : (char*)rec + hsChars;
  if (!p) {
    FreeRecord(h, rec);
    return 0;
  }
  *chars = p;
  return h;
}

HSTRING HSCreateChars(LONG length, char** chars) {
  // Most often the room of the string that went last (a loop's new value in place of its old).
  if (length > 0 && (DWORD)length + hsHeader < (DWORD)HS_BIG_RECORD) {
    BYTE* rec = nullptr;
    HSTRING h = RetakeSpare((DWORD)length + hsHeader, &rec, Now());
    if (h) {
      SetDword(rec, hsLength, (DWORD)length);
      SetWord(rec, hsRefCount, 1);
      *chars = (char*)rec + hsChars;
      return h;
    }
  }
  return CreateCharsOther(length, chars);
}

LONG HSLength(HSTRING h) {
  if (!h) return 1;
  BYTE* rec = Record(h);
  return rec ? (LONG)GetDword(rec, hsLength) : 0;
}

// The lock of a string that is not a constant found inline (see HSLock).
static __attribute__((noinline)) char* LockOther(HSTRING h, LONG* length) {
  if (!h) {
    g_empty[0] = 0;
    if (length) *length = 1;
    return g_empty;
  }
  if (!Valid(h)) return nullptr;
  int heap = HeapOf(h);
  WORD seg = Segment(heap);
  if (!seg) return nullptr;
  // A constant is locked only for the moment of taking its address; a run-time record's lock is
  // held here until a heap changes.
  BYTE* rec = nullptr;
  bool held = false;
  if (IsConstantHeap(heap)) rec = Record(h);
  else if (heap >= HS_RUN_FIRST && (rec = Record(h)) && !(held = HoldLock(h, seg))) rec = nullptr;
  if (!rec && !IsConstantHeap(heap) && h != g_spare) {
    FARPTR fp = MemSubHeapLock(seg, HandleOf(h));
    rec = fp ? (BYTE*)FarToNative(fp) : nullptr;
  }
  if (!rec) return nullptr;
  if (length) *length = (LONG)GetDword(rec, hsLength);
  WORD sel = GetWord(rec, hsSelector);
  if (sel) {
    BYTE* chars = GlobalChars(sel);
    if (!chars && held) DropHeldLock(h);
    else if (!chars && !IsConstantHeap(heap)) MemSubHeapUnlock(seg, HandleOf(h));
    return (char*)chars;
  }
  return (char*)rec + hsChars;
}

// An inline string constant found before takes no call: a constant is never locked or counted.
char* HSLock(HSTRING h, LONG* length) {
  int heap = HeapOf(h);
  BYTE* rec = h && !(h & 1) && IsConstantHeap(heap) ? KeptRecord(h, heap) : nullptr;
  if (!rec || GetWord(rec, hsSelector)) return LockOther(h, length);
  if (length) *length = (LONG)GetDword(rec, hsLength);
  return (char*)rec + hsChars;
}

void HSUnlock(HSTRING h) {
  if (!Valid(h) || IsConstantHeap(HeapOf(h)) || DropHeldLock(h) || h == g_spare) return;
  WORD seg = Segment(HeapOf(h));
  if (seg) MemSubHeapUnlock(seg, HandleOf(h));
}

void HSAddRef(HSTRING h) {
  if (!h) {
    if (g_nullCount < INT32_MAX) g_nullCount++;
    return;
  }
  if (IsConstantHeap(HeapOf(h))) return;
  BYTE* rec = Record(h);
  if (!rec) return;
  SHORT n = (SHORT)GetWord(rec, hsRefCount);
  if (n < 0x7FFF) SetWord(rec, hsRefCount, (WORD)(n + 1));
  else g_extraRefs[h]++;
}

static __attribute__((noinline)) HSTRING ReleaseOther(HSTRING h) {
  if (!h) {
    if (g_nullCount > INT32_MIN) g_nullCount--;
    return 0;
  }
  if (IsConstantHeap(HeapOf(h))) return h;
  BYTE* rec = Record(h);
  if (!rec) return 0;
  SHORT n = (SHORT)GetWord(rec, hsRefCount);
  if (n == 0x7FFF) {
    auto it = g_extraRefs.find(h);
    if (it != g_extraRefs.end()) {
      if (--it->second == 0) g_extraRefs.erase(it);
      return h;
    }
  }
  if (n <= 1) {
    FreeRecord(h, rec);
    return 0;
  }
  SetWord(rec, hsRefCount, (WORD)(n - 1));
  return h;
}

// Frees the run-time record h of heap, found kept in f, when FreeRecord would only make it the
// spare (no spare yet, no lock held here, no count beside the record, no global block).
inline bool BecomeSpare(HSTRING h, int heap, FoundRecord& f) {
  if (heap < HS_RUN_FIRST || g_spare || g_heldCount || !g_extraRefs.empty() || GetWord(f.rec, hsSelector))
    return false;
  g_spare = h;
  g_spareFound = f;
  f.h = 0;
  return true;
}

// A constant's release takes no call: it is never counted. Nor does a kept record's, unless it
// is counted beside the record or its freeing has more to do than making it the spare.
static inline HSTRING Release(HSTRING h) {
  int heap = HeapOf(h);
  if (h && IsConstantHeap(heap)) return h;
  if (Valid(h)) {
    FoundRecord& f = FoundSlot(h, heap);
    if (Stands(f, h)) {
      SHORT n = (SHORT)GetWord(f.rec, hsRefCount);
      if (n > 1 && n < 0x7FFF) {
        SetWord(f.rec, hsRefCount, (WORD)(n - 1));
        return h;
      }
      if (n <= 1 && BecomeSpare(h, heap, f)) return 0;
    }
  }
  return ReleaseOther(h);
}

HSTRING HSRelease(HSTRING h) { return Release(h); }

// The characters and length of an operand whose lock changes nothing and has nothing to give
// back: the null string, or a constant found before with its characters inline. 0 for any other.
static inline const char* Unheld(HSTRING h, LONG* length, const Standing& now) {
  if (!h) {
    g_empty[0] = 0;
    *length = 1;
    return g_empty;
  }
  int heap = HeapOf(h);
  if ((h & 1) || !IsConstantHeap(heap)) return nullptr;
  const FoundRecord& f = FoundSlot(h, heap);
  if (!StandsOn(f, h, now) || GetWord(f.rec, hsSelector)) return nullptr;
  *length = (LONG)GetDword(f.rec, hsLength);
  return (const char*)f.rec + hsChars;
}

// Copies the n bytes (n >= 1) of a short string; up to 16 without a call.
static inline void CopyChars(BYTE* to, const char* from, size_t n) {
  if (n > 16) {
    memcpy(to, from, n);
  } else if (n >= 8) {
    memcpy(to, from, 8);
    memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    memcpy(to, from, 4);
    memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; i++) to[i] = (BYTE)from[i];
  }
}

// The spare is taken as HSCreateChars takes it (RetakeSpare), with what the records stand on
// read once: nothing between the operands' look-ups and the take changes it.
BOOL HSConcatInto(BYTE* variable, HSTRING a, HSTRING b) {
  if (!g_compiled) return FALSE;
  Standing now = Now();
  LONG la = 0, lb = 0;
  const char* ca = Unheld(a, &la, now);
  const char* cb = ca ? Unheld(b, &lb, now) : nullptr;
  if (!cb) return FALSE;
  // The length HSCreateChars is given, where it takes the spare's room before anything else.
  long long length = (long long)la + lb - 1;
  if (length <= 0 || length + hsHeader >= HS_BIG_RECORD) return FALSE;
  BYTE* rec = nullptr;
  HSTRING r = RetakeSpare((DWORD)length + hsHeader, &rec, now);
  if (!r) return FALSE;
  SetDword(rec, hsLength, (DWORD)length);
  SetWord(rec, hsRefCount, 1);
  CopyChars(rec + hsChars, ca, (size_t)la);
  CopyChars(rec + hsChars + la - 1, cb, (size_t)lb);
  // Neither operand's unlock has anything to do; the old value goes last, as it may be either.
  HSTRING old = GetDword(variable, 0);
  SetDword(variable, 0, r);
  if (old) Release(old);
  return TRUE;
}

LONG HSGetRef(HSTRING h) {
  if (!h) return g_nullCount;
  if (IsConstantHeap(HeapOf(h))) return -1;
  BYTE* rec = Record(h);
  if (!rec) return 0;
  LONG n = (SHORT)GetWord(rec, hsRefCount);
  auto it = g_extraRefs.find(h);
  return it == g_extraRefs.end() ? n : n + (LONG)it->second;
}

void HSSetVar(HSTRING* variable, HSTRING h) {
  HSAddRef(h);
  HSRelease(*variable);
  *variable = h;
}

BOOL HSSetSize(HSTRING h, LONG length) {
  if (!Valid(h) || length < 1 || IsConstantHeap(HeapOf(h))) return FALSE;
  BYTE* rec = Record(h);
  if (!rec) return FALSE;
  WORD seg = Segment(HeapOf(h));
  DWORD want = (DWORD)length + hsHeader;
  DWORD have = Allocated(h, rec);
  if (want <= have && have <= want + 10) {
    SetDword(rec, hsLength, (DWORD)length);
    return TRUE;
  }
  WORD sel = GetWord(rec, hsSelector);
  DWORD oldLen = GetDword(rec, hsLength);
  if (want < HS_BIG_RECORD) {
    HeapChanges(HeapOf(h));
    if (MemSubHeapReAlloc(seg, HandleOf(h), want, LMEM_MOVEABLE | LMEM_ZEROINIT)) {
      rec = Record(h);
      if (sel) {
        // back inline: the characters that still fit, then the block goes
        DWORD keep = oldLen < (DWORD)length ? oldLen : (DWORD)length;
        memcpy(rec + hsChars, GlobalChars(sel), keep);
        FreeGlobal(sel);
        SetWord(rec, hsSelector, 0);
      } else if ((DWORD)length > oldLen) {
        memset(rec + hsChars + oldLen, 0, (DWORD)length - oldLen);
      }
      SetDword(rec, hsLength, (DWORD)length);
      return TRUE;
    }
  }
  if (IsCompilingHeap(HeapOf(h))) return FALSE;
  if (sel) {
    HGLOBAL hg = KrnSelectorToHandle(sel);
    HGLOBAL nh = MemGlobalReAlloc(hg, (DWORD)length, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!nh) return FALSE;
    WORD nsel = KrnGlobalSelector(nh);
    rec = Record(h);
    SetWord(rec, hsSelector, nsel);
  } else {
    WORD nsel = NewGlobal((DWORD)length);
    if (!nsel) return FALSE;
    rec = Record(h);
    memcpy(GlobalChars(nsel), rec + hsChars, oldLen < (DWORD)length ? oldLen : (DWORD)length);
    HeapChanges(HeapOf(h));
    MemSubHeapReAlloc(seg, HandleOf(h), hsHeader, LMEM_MOVEABLE);
    rec = Record(h);
    SetWord(rec, hsSelector, nsel);
  }
  SetDword(rec, hsLength, (DWORD)length);
  return TRUE;
}

BOOL HSAssign(HSTRING h, const void* source, LONG length) {
  if (!HSSetSize(h, length)) return FALSE;
  char* dst = HSLock(h, nullptr);
  if (!dst) return FALSE;
  if (source && length > 0) memmove(dst, source, (size_t)length);
  HSUnlock(h);
  return TRUE;
}

BOOL HSIsConstant(HSTRING h) {
  if (!h) return g_compiled;
  return Valid(h) && IsConstantHeap(HeapOf(h));
}

BOOL HSIsCompiled() { return g_compiled; }

BOOL HSInitHeaps() { return HSCreateRunHeaps(); }

BOOL HSCreateRunHeaps() {
  HSDestroyRunHeaps();
  bool ok = true;
  for (int n = HS_RUN_FIRST; n < HS_HEAPS; n++) ok = MakeHeap(n) && ok;
  return ok;
}

void HSDestroyRunHeaps() {
  for (int n = HS_RUN_FIRST; n < HS_HEAPS; n++) DestroyHeap(n);
  for (auto it = g_extraRefs.begin(); it != g_extraRefs.end();)
    it = HeapOf(it->first) >= HS_RUN_FIRST ? g_extraRefs.erase(it) : std::next(it);
}

BOOL HSCreateOutlineHeaps() {
  bool ok = true;
  for (int n = 0; n < HS_CONST_HEAPS; n++) ok = MakeHeap(n) && ok;
  return ok;
}

BOOL HSResetAllHeaps() {
  for (int n = 0; n < HS_CONST_HEAPS; n++) {
    if (g_outline.freeSegment) g_outline.freeSegment(n);
    if (!g_private[n]) g_heaps[n] = 0;
    g_heapsChanged++;
  }
  g_compiled = false;
  bool ok = HSCreateRunHeaps();
  return HSCreateOutlineHeaps() && ok;
}

BOOL HSHeapsFromOutline() {
  bool ok = true;
  for (int n = 0; n < HS_CONST_HEAPS; n++) {
    WORD seg = g_outline.loadSegment ? g_outline.loadSegment(n) : 0;
    DWORD size = seg ? SegmentSize(seg) : 0;
    DestroyHeap(n);
    if (!seg || !size) {
      ok = MakeHeap(n) && ok;
      continue;
    }
    HGLOBAL hg = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE* dst = hg ? (BYTE*)GlobalLock(hg) : nullptr;
    if (!dst) {
      if (hg) GlobalFree(hg);
      ok = MakeHeap(n) && false;
      continue;
    }
    CopyHeapImage(dst, (const BYTE*)FarToNative(MAKELP(seg, 0)), size);
    if (g_outline.freeSegment) g_outline.freeSegment(n);
    g_heaps[n] = KrnGlobalSelector(hg);
    g_heapsChanged++;
    g_private[n] = true;
  }
  g_compiled = false;
  return ok;
}

BOOL HSHeapsToOutline() {
  if (!g_outline.storeSegment) return FALSE;
  for (int n = 0; n < HS_CONST_HEAPS; n++) {
    if (!g_heaps[n] || !g_private[n]) return FALSE;
    DWORD size = SegmentSize(g_heaps[n]);
    if (size > 65535) size = 65535;
    WORD seg = g_outline.storeSegment(n, size);
    BYTE* dst = seg ? (BYTE*)FarToNative(MAKELP(seg, 0)) : nullptr;
    if (!dst || SegmentSize(seg) < size) return FALSE;
    CopyHeapImage(dst, (const BYTE*)FarToNative(MAKELP(g_heaps[n], 0)), size);
    DestroyHeap(n);
    g_heaps[n] = seg;
    g_heapsChanged++;
    g_private[n] = false;
  }
  g_compiled = true;
  return TRUE;
}

BOOL HSSaveHeapsToOutline() { return HSHeapsToOutline(); }

void HSFreeOutlineHeaps() {
  for (int n = 0; n < HS_CONST_HEAPS; n++)
    if (g_private[n]) DestroyHeap(n);
}

BOOL HSSelectOutlineHeaps() {
  for (int n = 0; n < HS_CONST_HEAPS; n++) {
    if (g_private[n]) DestroyHeap(n);
    g_heaps[n] = g_outline.loadSegment ? g_outline.loadSegment(n) : 0;
    g_heapsChanged++;
  }
  g_compiled = true;
  return HSCreateRunHeaps();
}

BOOL HSStartRunHeaps() { return HSSelectOutlineHeaps(); }

WORD HSHeapSelector(int n) {
  if (n < 0 || n >= HS_HEAPS) return 0;
  if (n < HS_CONST_HEAPS && g_compiled && !g_heaps[n] && g_outline.loadSegment) {
    g_heaps[n] = g_outline.loadSegment(n);
    g_heapsChanged++;
  }
  return g_heaps[n];
}

void HSShutdown() {
  for (int n = 0; n < HS_HEAPS; n++) DestroyHeap(n);
  g_extraRefs.clear();
  g_compiled = false;
  g_counter = 1;
  g_nullCount = 1;
}
