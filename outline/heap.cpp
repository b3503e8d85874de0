// Item heaps: allocator header, item slots and the block area of one heap image, byte for byte
// as application files store it. Slots grow upwards from unit 10 and push the block area up,
// moving used blocks through the move callback; blocks are first fit from an ascending free list
// rebuilt by coalescing; compaction packs the blocks before a heap is saved.
// Called by the open outlines (doc.cpp), the item tree, the attributes and the file layer.
#include "outline/heap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "outline/doc.h"
#include "outline/sort.h"
#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/kernel.h"
#include "shell/mem.h"

static DWORD IhpCoalesce(BYTE* heap, DWORD* freeBytes);

static WORD g_ihpFloor = 0;  // allocation floor: no block is taken or listed below it
static IhpClassStoreHooks g_ihpClassHooks = {nullptr, nullptr};
static void (*g_ihpItemFreed)(HITEM) = nullptr;
static std::vector<IhpMoveFn> g_ihpCallbacks;  // entry i is callback number i + 1

static const WORD kTileUnits = (WORD)IHP_TILE_UNITS;
static const WORD kMaxBlockUnits = kTileUnits - 1;  // a block never crosses a tile boundary
static const DWORD kWalkLimit = 0xFFF0;              // blocks walked at most in one heap

// ---- small accessors --------------------------------------------------------------------------

static inline WORD HW(const BYTE* heap, WORD off) { return GetWord(heap, off); }
static inline void HSet(BYTE* heap, WORD off, WORD v) { SetWord(heap, off, v); }
static inline WORD Len(const BYTE* heap, DWORD unit) { return GetWord(heap, unit * 4); }
static inline void SetLen(BYTE* heap, DWORD unit, WORD w) { SetWord(heap, unit * 4, w); }
static inline WORD Link(const BYTE* heap, DWORD unit) { return GetWord(heap, unit * 4 + 2); }
static inline void SetLink(BYTE* heap, DWORD unit, WORD v) { SetWord(heap, unit * 4 + 2, v); }

// What the last look-up of a heap's size found, kept while the heap's global block did not
// change (its kernel change count): the heap walks ask for the same heap's size again and again.
namespace {
struct SizeCache {
  const BYTE* heap = nullptr;
  WORD handle = 0;
  DWORD changes = 0;
  DWORD bytes = 0;
};
__attribute__((tls_model("initial-exec"))) thread_local SizeCache t_heapSize;
}  // namespace

// The kept size in place when it serves, else the look-up.
static inline DWORD HeapUnits(const BYTE* heap) {
  const SizeCache& c = t_heapSize;
  if (c.heap == heap && heap && c.handle == HW(heap, ihHandle) &&
      c.changes == KrnBlockChanges(c.handle))
    return c.bytes / 4;
  return IhpHeapBytes(heap) / 4;
}

static inline bool IsUsedBlock(BYTE* heap, WORD index) {
  if (index == 0 || index == IHP_NO_BLOCK || !heap) return false;
  const DWORD units = HeapUnits(heap);
  if (index < HW(heap, ihBlockStart) || (DWORD)index >= units) return false;
  WORD w = Len(heap, index);
  return w != 0 && !(w & IHP_FREE_BIT) && (DWORD)index + w <= units;
}

static inline bool OnTileBoundary(DWORD unit) { return unit != 0 && unit % IHP_TILE_UNITS == 0; }
static inline bool Crosses(DWORD unit, DWORD n) {
  return n != 0 && unit / IHP_TILE_UNITS != (unit + n - 1) / IHP_TILE_UNITS;
}

// The listed free blocks from the head of one heap's free list, in list order, as the walks
// left them. An entry with its length is a block that the walk passes unchanged when it is too
// small (a used block or the end of the area follows it); one marked kRevisit may take in the
// free blocks after it, so the walk looks at it again. A walk goes straight to the first entry
// that is large enough or marked, or on from the last. The run holds while no global block
// changed (another image may have come into the heap's memory) and the heap is written only
// here: every write here that may change a block of the run, or the list before it, forgets the
// run or brings it up to date.
namespace {
constexpr int kPassedMax = 256;
constexpr WORD kRevisit = 0x7FFF;  // above every block length
struct PassedRun {
  const BYTE* heap = nullptr;
  DWORD generation = 0;
  DWORD units = 0;
  int count = 0;
  WORD unit[kPassedMax];  // ascending
  WORD len[kPassedMax + 4];  // with room for the mark after the last entry and a word read
};
__attribute__((tls_model("initial-exec"))) thread_local PassedRun t_passed;
bool g_passedRunOn = true;
}  // namespace

namespace {
constexpr DWORD kMapWords = (kWalkLimit + 63) / 64;  // a kept heap has at most kWalkLimit units
constexpr DWORD kMapGroups = (kMapWords + 63) / 64;

// One bit per unit of a heap, with one summary bit per word that has a bit set, so that the
// next or previous set bit is found in a few steps however sparse the bits are.
struct UnitBits {
  std::vector<uint64_t> w = std::vector<uint64_t>(kMapGroups * 64, 0);
  uint64_t sum[kMapGroups] = {};
  uint32_t groups = 0;  // bit per summary word with a bit set
  static_assert(kMapGroups <= 32);
  bool Test(DWORD u) const { return w[u / 64] >> (u % 64) & 1; }
  void Set(DWORD u) {
    w[u / 64] |= 1ull << (u % 64);
    sum[u / 4096] |= 1ull << (u / 64 % 64);
    groups |= 1u << (u / 4096);
  }
  void Clear(DWORD u) {
    if (!(w[u / 64] &= ~(1ull << (u % 64))) && !(sum[u / 4096] &= ~(1ull << (u / 64 % 64))))
      groups &= ~(1u << (u / 4096));
  }
  void ClearAll() {
    for (uint32_t t = groups; t; t &= t - 1) {
      DWORD g = __builtin_ctz(t);
      for (uint64_t s = sum[g]; s; s &= s - 1) w[g * 64 + __builtin_ctzll(s)] = 0;
      sum[g] = 0;
    }
    groups = 0;
  }
  // The first set bit at or after u, kNone when none.
  static constexpr DWORD kNone = 0xFFFFFFFF;
  DWORD Next(DWORD u) const {
    DWORD i = u / 64;
    if (i >= kMapGroups * 64) return kNone;
    if (uint64_t x = w[i] & (~0ull << (u % 64))) return i * 64 + __builtin_ctzll(x);
    DWORD g = i / 64;
    uint64_t s = (i % 64 == 63) ? 0 : sum[g] & (~0ull << (i % 64 + 1));
    if (!s) {
      uint32_t t = g + 1 < 32 ? groups & (~0u << (g + 1)) : 0;
      if (!t) return kNone;
      g = __builtin_ctz(t);
      s = sum[g];
    }
    DWORD j = g * 64 + __builtin_ctzll(s);
    return j * 64 + __builtin_ctzll(w[j]);
  }
  // The last set bit before u, kNone when none.
  DWORD Prev(DWORD u) const {
    DWORD i = u / 64;
    if (uint64_t x = w[i] & ((1ull << (u % 64)) - 1)) return i * 64 + 63 - __builtin_clzll(x);
    DWORD g = i / 64;
    uint64_t s = sum[g] & ((1ull << (i % 64)) - 1);
    if (!s) {
      uint32_t t = groups & ((1u << g) - 1);
      if (!t) return kNone;
      g = 31 - __builtin_clz(t);
      s = sum[g];
    }
    DWORD j = g * 64 + 63 - __builtin_clzll(s);
    return j * 64 + 63 - __builtin_clzll(w[j]);
  }
};

// The free blocks of one heap's block area, one bit per unit that starts a free block, with the
// end marker's unit: what a coalescing walk would find, so that coalescing visits only the free
// blocks. Made by a whole walk of a heap that fits the walk limit and is its global block's data,
// kept while that block's change count stands (other blocks may change: the heap's memory
// stays where it is, as it is) and the area is written only by the allocation paths here, which
// keep it exact (taking,
// splitting, joining and freeing blocks, formatting new space at the marker). Every other write
// forgets it, with the run.
//
// With the map, coalescing leaves the fit index of the free list it built: which units start a
// listed block, bounds of the longest listed block in each 64, 256 and 4096 units (a search
// that finds one too high brings it down), the listed blocks that a free block follows (the
// ones a walk would join: kept as a superset, each looked at when a walk reaches it) and the
// free blocks off the list. First fit asks it for the lowest listed block that is long enough
// and joins the listed blocks before it that a free block follows, as the walk of the list
// does; the next coalescing visits only the blocks off the list and the ones a free block
// follows. The allocation paths keep it exact as they keep the map.
struct FreeMap {
  const BYTE* heap = nullptr;  // nullptr: not kept
  DWORD changes = 0;  // the change count of the heap's block when kept
  DWORD units = 0;
  WORD handle = 0;  // the heap's handle when kept: with its change count, its size stands
  DWORD marker = 0;
  UnitBits free;
  bool fit = false;  // the fit index below holds for the list
  UnitBits listed;
  UnitBits revisit;
  UnitBits loose;  // free blocks off the list (freed above its head, cut off, new space)
  std::vector<WORD> wordMax = std::vector<WORD>(kMapGroups * 64, 0);  // per 64 units
  std::vector<WORD> quadMax = std::vector<WORD>(kMapGroups * 16, 0);  // per 256 units
  WORD groupMax[kMapGroups] = {};                                        // per 4096 units
  void Set(DWORD u) { free.Set(u); }
  void Clear(DWORD u) { free.Clear(u); }
};
__attribute__((tls_model("initial-exec"))) thread_local FreeMap t_freeMap;
bool g_freeMapOn = true;
bool g_fitIndexOn = true;
}  // namespace

static void ForgetFreeMap() {
  t_freeMap.heap = nullptr;
  t_freeMap.fit = false;
}

// The kept map of heap, or nullptr when none is kept for it as it is now.
static FreeMap* FreeMapOf(const BYTE* heap) {
  FreeMap& m = t_freeMap;
  if (!m.heap) return nullptr;
  if (m.heap != heap || m.handle != HW(heap, ihHandle) || m.changes != KrnBlockChanges(m.handle) ||
      g_ihpFloor != 0) {
    ForgetFreeMap();
    return nullptr;
  }
  return &m;
}

// Keeps the map made for heap as it is now: when heap is its global block's data and the heap's
// handle word is that block's handle, with the block's change count; else it is forgotten (a
// count then says nothing about heap's memory).
static void KeepFreeMap(FreeMap& m, const BYTE* heap, DWORD units, DWORD marker) {
  const WORD handle = HW(heap, ihHandle);
  const DWORD changes = KrnBlockChanges(handle);  // read before the address: a change after it shows
  // The counts go by handle: the word must name the block itself (GlobalSize is 0 for any other
  // selector), not only reach it.
  if (FarToNative(MAKELP(handle, 0)) != heap || GlobalSize(handle) == 0) {
    ForgetFreeMap();
    return;
  }
  m.heap = heap;
  m.changes = changes;
  m.units = units;
  m.handle = handle;
  m.marker = marker;
}

static void ForgetRunOnly() {
  t_passed.heap = nullptr;
  t_passed.count = 0;
}

static void ForgetPassedRun() {
  ForgetRunOnly();
  ForgetFreeMap();
}

void IhpUseFreeMap(BOOL on) {
  g_freeMapOn = on != FALSE;
  ForgetFreeMap();
}

void IhpUseFitIndex(BOOL on) {
  g_fitIndexOn = on != FALSE;
  ForgetFreeMap();
}

void IhpUsePassedRun(BOOL on) {
  g_passedRunOn = on != FALSE;
  ForgetPassedRun();
}

// The run's length of a free block of len units at u: its length when a used block or the end of
// the area follows it, else kRevisit.
static WORD PassedLength(const BYTE* heap, DWORD units, DWORD u, DWORD len) {
  DWORD v = u + len;
  return v == units || (v < units && Len(heap, v) < IHP_FREE_BIT) ? (WORD)len : kRevisit;
}

// The first entry from k on that is not below n units: four lengths at a time, each lane's top
// bit left set when the lane is at least n (lengths and n lie below 0x8000). The entry after
// the last one is marked, so the search ends there at the latest.
static int PassedRunSkip(PassedRun& run, int k, DWORD n) {
  run.len[run.count] = kRevisit;
  const uint64_t top = 0x8000800080008000ull, want = (uint64_t)n * 0x0001000100010001ull;
  for (;; k += 4) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t x;
    memcpy(&x, run.len + k, sizeof x);
#else
    uint64_t x = (uint64_t)run.len[k] | (uint64_t)run.len[k + 1] << 16 |
                 (uint64_t)run.len[k + 2] << 32 | (uint64_t)run.len[k + 3] << 48;
#endif
    uint64_t m = ((x | top) - want) & top;
    if (m) return k + __builtin_ctzll(m) / 16;
  }
}

static void PassedRunInsert(int k, WORD unit, WORD len) {
  PassedRun& run = t_passed;
  int keep = run.count < kPassedMax ? run.count : kPassedMax - 1;
  if (k > keep) return;
  memmove(run.unit + k + 1, run.unit + k, sizeof(WORD) * (keep - k));
  memmove(run.len + k + 1, run.len + k, sizeof(WORD) * (keep - k));
  run.unit[k] = unit;
  run.len[k] = len;
  run.count = keep + 1;
}

static void PassedRunRemove(int k, int n) {
  PassedRun& run = t_passed;
  memmove(run.unit + k, run.unit + k + n, sizeof(WORD) * (run.count - k - n));
  memmove(run.len + k, run.len + k + n, sizeof(WORD) * (run.count - k - n));
  run.count -= n;
}

// A freed block that goes to the head of the list leads the run; one that stays unlisted may join
// the run's block that ends where it starts, which is then looked at again.
static void PassedRunBlockFreed(const BYTE* heap, WORD index, WORD head) {
  PassedRun& run = t_passed;
  if (run.heap != heap) return;
  DWORD units = HeapUnits(heap);
  if (run.units != units) {
    ForgetRunOnly();
    return;
  }
  if (head == 0 || index < head) {
    if (run.count && run.unit[0] != head) {
      ForgetPassedRun();
      return;
    }
    PassedRunInsert(0, index, PassedLength(heap, units, index, Len(heap, index) & ~IHP_FREE_BIT));
    return;
  }
  int lo = 0, hi = run.count;  // the first entry at or above index
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (run.unit[mid] < index) lo = mid + 1;
    else hi = mid;
  }
  if (lo > 0 && run.len[lo - 1] != kRevisit && (DWORD)run.unit[lo - 1] + run.len[lo - 1] == index)
    run.len[lo - 1] = kRevisit;
}

// Whether a slot holds a used, non-clone item (whose blocks belong to it).
static bool IsBlockOwnerRecord(const BYTE* item) { return !(item[oiFlags] & (OIF_FREE | OIF_CLONE)); }

// Where slot walks stop: ohItemLimit, kept inside the slot region and the block.
static WORD SlotWalkLimit(const BYTE* heap) {
  DWORD limit = HW(heap, ohItemLimit);
  DWORD top = HW(heap, ihSlotTop);
  DWORD units = HeapUnits(heap);
  if (limit > top) limit = top;
  if (units < IHP_SLOT_UNITS) return 0;
  if (limit > units - IHP_SLOT_UNITS + 1) limit = units - IHP_SLOT_UNITS + 1;
  return (WORD)limit;
}

static void WriteTileHead(BYTE* heap, DWORD unit) {
  SetLen(heap, unit, 1);
  SetLink(heap, unit, (WORD)(unit / IHP_TILE_UNITS));
}

static void WriteEndMarker(BYTE* heap, DWORD unit) {
  ForgetPassedRun();
  SetLen(heap, unit, 0);
  SetLink(heap, unit, IHP_END_MARK);
}

// Formats [from, to) as free blocks (unlisted), with a tile head at every tile boundary.
static void FormatRun(BYTE* heap, DWORD from, DWORD to) {
  ForgetPassedRun();
  DWORD u = from;
  while (u < to) {
    if (OnTileBoundary(u)) {
      WriteTileHead(heap, u);
      u++;
      continue;
    }
    DWORD end = (u / IHP_TILE_UNITS + 1) * IHP_TILE_UNITS;
    if (end > to) end = to;
    SetLen(heap, u, (WORD)((end - u) | IHP_FREE_BIT));
    SetLink(heap, u, 0);
    u = end;
  }
}

// Walks the block area to the end marker; 0 when the image is broken (no marker in reach).
static DWORD FindEndMarker(const BYTE* heap) {
  DWORD units = HeapUnits(heap);
  DWORD u = HW(heap, ihBlockStart);
  for (DWORD n = 0; u < units && n <= kWalkLimit; n++) {
    WORD w = Len(heap, u);
    if (w == 0) return u;
    WORD len = w & ~IHP_FREE_BIT;
    if (len == 0) return 0;
    u += len;
  }
  return 0;
}

// ---- callbacks and hooks ----------------------------------------------------------------------

DWORD IhpCallbackId(IhpMoveFn fn) {
  if (!fn) return 0;
  for (size_t i = 0; i < g_ihpCallbacks.size(); i++)
    if (g_ihpCallbacks[i] == fn) return (DWORD)(i + 1);
  g_ihpCallbacks.push_back(fn);
  return (DWORD)g_ihpCallbacks.size();
}

IhpMoveFn IhpCallbackFn(DWORD id) {
  if (id == 0 || id > g_ihpCallbacks.size()) return nullptr;
  return g_ihpCallbacks[id - 1];
}

void IhpSetClassStoreHooks(const IhpClassStoreHooks* hooks) {
  g_ihpClassHooks = hooks ? *hooks : IhpClassStoreHooks{nullptr, nullptr};
}

const IhpClassStoreHooks* IhpGetClassStoreHooks() {
  return g_ihpClassHooks.blocks || g_ihpClassHooks.remap ? &g_ihpClassHooks : nullptr;
}

void OutlSetItemFreedHook(void (*fn)(HITEM item)) { g_ihpItemFreed = fn; }

WORD IhpGetFloor() { return g_ihpFloor; }

// ---- addressing -------------------------------------------------------------------------------

DWORD IhpHeapBytes(const BYTE* heap) {
  if (!heap) return 0;
  WORD handle = HW(heap, ihHandle);
  DWORD changes = KrnBlockChanges(handle);  // read before the size: a change after it shows
  SizeCache& c = t_heapSize;
  if (c.heap != heap || c.handle != handle || c.changes != changes) {
    DWORD size = GlobalSize(handle);
    c = SizeCache{heap, handle, changes, size > IHP_MAX_BYTES ? (DWORD)IHP_MAX_BYTES : size};
  }
  return c.bytes;
}

BYTE* IhpHugePtr(BYTE* heap, WORD unit) { return heap ? heap + (DWORD)unit * 4 : nullptr; }

BYTE* IhpUnitPtr(BYTE* heap, WORD unit) {
  if (!heap) return nullptr;
  if (unit < HW(heap, ihBlockStart)) return heap + (DWORD)unit * 4;
  return heap + (DWORD)unit * 4 + 2;
}

// An item record is a whole slot of the slot region of an item heap: a unit near the end of the
// heap or in the block area names no item.
// The heap last reached for an item: its outline, entry, selector, base and size, kept while
// the entry still names that selector (an idle heap that was unlocked is looked up again, and
// so locked) and the heap's global block did not change. The memory generation says so for
// every block in one compare; when another block changed, the heap's block's change count and
// the entry as the current record now has it say whether the kept heap still serves.
namespace {
// The entry's selector, flags and second flags read as one little-endian dword: the kept heap
// serves while they still name that selector, in use, as an item heap.
constexpr DWORD kEntryState = 0xFFFFu | (DWORD)SEG_IN_USE << 16 | (DWORD)SEG2_ITEM_HEAP << 24;
static_assert(seFlags == seSegment + 2 && seFlags2 == seSegment + 3);
constexpr DWORD kNoHeapKey = 0xFFFFFFFF;  // no current outline is 0xFFFF
struct ItemHeapCache {
  DWORD key = kNoHeapKey;  // heap number and outline
  DWORD generation = 0;
  const BYTE* entry = nullptr;
  DWORD state = 0;  // the entry's dword at seSegment, masked by kEntryState
  BYTE* heap = nullptr;
  DWORD units = 0;
  HGLOBAL heapHandle = 0;  // the heap's block; 0 when its count cannot vouch for the heap
  DWORD heapChanges = 0;
};
inline DWORD ItemHeapKey(WORD heapNumber, HOUTLINE outline) {
  return (DWORD)heapNumber | (DWORD)outline << 16;
}
__attribute__((tls_model("initial-exec"))) thread_local ItemHeapCache t_itemHeap;
}  // namespace

// The heap of an item when the kept one does not serve: the kept heap again when only other
// blocks changed, else found through the segment entry, and kept when it is present. Out of
// line, so that the kept path stays short.
__attribute__((noinline)) static BYTE* ItemHeapLookUp(WORD heapNumber, HOUTLINE outline,
                                                      DWORD generation, DWORD* units) {
  ItemHeapCache& c = t_itemHeap;
  const DWORD key = ItemHeapKey(heapNumber, outline);
  // The record may have moved or gone: the entry is found again before it is read.
  if (c.key == key && c.heapHandle && KrnBlockChanges(c.heapHandle) == c.heapChanges &&
      DocSegEntryPtr(heapNumber) == c.entry &&
      (GetDword(c.entry, seSegment) & kEntryState) == c.state) {
    c.generation = generation;
    *units = c.units;
    return c.heap;
  }
  c.key = kNoHeapKey;
  const BYTE* e = DocSegEntryPtr(heapNumber);
  if (!e || !(e[seFlags2] & SEG2_ITEM_HEAP)) return nullptr;   // a segment that is no heap
  // A heap that is present is reached through its entry's selector without a second look-up.
  WORD sel = (e[seFlags] & SEG_IN_USE) ? GetWord(e, seSegment) : 0;
  HGLOBAL handle = 0;
  DWORD changes = 0;
  BYTE* heap = sel ? DocSelectorBlock(sel, &handle, &changes) : DocSegLockPtr(heapNumber);
  if (!heap) return nullptr;
  *units = HeapUnits(heap);
  if (sel && generation == KrnMemoryGeneration()) {
    // The count vouches for the heap when the heap's handle word names the selector's block,
    // whose size the heap's size was read from.
    if (HW(heap, ihHandle) != handle) handle = 0;
    c = ItemHeapCache{key, generation, e,
                      (DWORD)sel | (DWORD)SEG_IN_USE << 16 | (DWORD)SEG2_ITEM_HEAP << 24, heap,
                      *units, handle, changes};
  }
  return heap;
}

// The item's record and its heap's base (into base when it is not null) when the kept heap does
// not serve. Out of line and called last, so that the kept path needs no frame of its own.
__attribute__((noinline)) static BYTE* ItemAndHeapLookedUp(WORD heapNumber, WORD index, BYTE** base,
                                                           HOUTLINE outline, DWORD generation) {
  DWORD units;
  BYTE* heap = ItemHeapLookUp(heapNumber, outline, generation, &units);
  if (!heap) return nullptr;
  DWORD end = (DWORD)index + IHP_SLOT_UNITS;
  if (end > HW(heap, ihSlotTop) || end > units) return nullptr;
  if (base) *base = heap;
  return heap + (DWORD)index * 4;
}

// The item's record and its heap's base (into base when it is not null).
__attribute__((always_inline)) static inline BYTE* ItemAndHeap(WORD heapNumber, WORD index, BYTE** base) {
  if (index < IHP_FIRST_ITEM) return nullptr;
  const DWORD generation = KrnMemoryGeneration();
  const HOUTLINE outline = DocGetCurrent();
  const ItemHeapCache& c = t_itemHeap;
  if (c.key == ItemHeapKey(heapNumber, outline) && c.generation == generation &&
      (GetDword(c.entry, seSegment) & kEntryState) == c.state) {
    BYTE* heap = c.heap;
    DWORD end = (DWORD)index + IHP_SLOT_UNITS;
    if (end > HW(heap, ihSlotTop) || end > c.units) return nullptr;
    if (base) *base = heap;
    return heap + (DWORD)index * 4;
  }
  return ItemAndHeapLookedUp(heapNumber, index, base, outline, generation);
}

BYTE* IhpItemPtr(WORD heapNumber, WORD index) { return ItemAndHeap(heapNumber, index, nullptr); }

BYTE* IhpHandleToPtr(HITEM item) { return ItemAndHeap(HIWORD(item), LOWORD(item), nullptr); }

BYTE* IhpItemPtrInHeap(HITEM item, BYTE** heap) {
  *heap = nullptr;
  return ItemAndHeap(HIWORD(item), LOWORD(item), heap);
}

WORD OutlItemType(HITEM item) {
  if (LOWORD(item) == 0) return 0;
  BYTE* p = IhpHandleToPtr(item);
  return p ? GetWord(p, oiType) : 0;
}

WORD IhpGetHandle(const BYTE* heap) { return HW(heap, ihHandle); }
void IhpSetHandle(BYTE* heap, WORD handle) { HSet(heap, ihHandle, handle); }
void IhpSetHandleAndCallback(BYTE* heap, WORD handle, IhpMoveFn callback) {
  HSet(heap, ihHandle, handle);
  SetDword(heap, ihCallback, IhpCallbackId(callback));
}

DWORD IhpPtrToIndex(FARPTR p) {
  BYTE* tile = (BYTE*)FarToNative(p & 0xFFFF0000u);
  if (!tile) return 0;
  return (DWORD)GetWord(tile, 2) * IHP_TILE_UNITS + LOWORD(p) / 4;
}

WORD IhpBaseSelector(FARPTR p) {
  BYTE* tile = (BYTE*)FarToNative(p & 0xFFFF0000u);
  if (!tile) return 0;
  return (WORD)(HIWORD(p) - GetWord(tile, 2) * KRN_AHINCR);
}

BYTE* IhpBase(FARPTR p) {
  WORD sel = IhpBaseSelector(p);
  return sel ? (BYTE*)FarToNative(MAKELP(sel, 0)) : nullptr;
}

WORD OutlItemDataIndex(const BYTE* item) {
  if (!item || (item[oiFlags] & OIF_INLINE)) return 0;
  return GetWord(item, oiDataIndex);
}

WORD OutlItemDataLength(const BYTE* item) {
  if (!item) return 0;
  if (item[oiFlags] & OIF_INLINE) return item[oiValue] > 3 ? 3 : item[oiValue];
  return GetWord(item, oiDataLength);
}

BYTE* OutlItemData(BYTE* heap, BYTE* item) {
  if (!item) return nullptr;
  if (item[oiFlags] & OIF_INLINE) return item + oiInlineData;
  // The value is a used block that holds the whole recorded length.
  WORD index = GetWord(item, oiDataIndex);
  if (!IsUsedBlock(heap, index)) return nullptr;
  if (GetWord(item, oiDataLength) > 4 * (DWORD)Len(heap, index) - 2) return nullptr;
  return heap + (DWORD)index * 4 + 2;
}

// ---- resizing the heap block ------------------------------------------------------------------

// Reallocates the heap block to size bytes with its own flags and records the new handle,
// selector and size in the heap's segment entry. FALSE leaves the heap as it was.
static BOOL HeapResize(BYTE*& heap, DWORD size, WORD heapNumber) {
  ForgetPassedRun();
  HGLOBAL h = HW(heap, ihHandle);
  WORD flags = HW(heap, ihFlags);
  // The owning outline: the header names it once the header slot exists, before that the heap
  // is being made for the current outline.
  HOUTLINE owner = HW(heap, ihSlotTop) >= IHP_FIRST_ITEM ? HW(heap, ohOutline) : DocGetCurrent();
  if (heapNumber == 0) owner = 0;
  GlobalUnlock(h);
  DocSegNoteBlock(owner, heapNumber, h, 0, 0);
  HGLOBAL h2 = MemGlobalReAlloc(h, size, (flags | GMEM_MOVEABLE) & ~GMEM_DISCARDABLE);
  HGLOBAL now = h2 ? h2 : h;
  BYTE* p = (BYTE*)GlobalLock(now);
  if (!p) return FALSE;
  heap = p;
  HSet(heap, ihHandle, now);
  DocSegNoteBlock(owner, heapNumber, now, KrnGlobalSelector(now), h2 ? size : 0);
  return h2 != 0;
}

// ---- heap life --------------------------------------------------------------------------------

BYTE* IhpCreate(WORD flags, DWORD size, IhpMoveFn callback) {
  if (size < IHP_MIN_BYTES) size = IHP_MIN_BYTES;
  if (size > IHP_MAX_BYTES) size = IHP_MAX_BYTES;
  HGLOBAL h = MemGlobalAlloc(flags, size);
  if (!h) return nullptr;
  BYTE* heap = (BYTE*)GlobalLock(h);
  if (!heap) {
    GlobalFree(h);
    return nullptr;
  }
  memset(heap, 0, 16);
  HSet(heap, ihFlags, flags);
  HSet(heap, ihTile, 0);
  SetDword(heap, ihCallback, IhpCallbackId(callback));
  HSet(heap, ihSlotTop, 4);
  HSet(heap, ihBlockStart, 4);
  HSet(heap, ihFreeHead, 0);
  HSet(heap, ihHandle, h);
  WriteEndMarker(heap, 4);
  if (!IhpFormatSpace(heap, size)) {
    GlobalUnlock(h);
    GlobalFree(h);
    return nullptr;
  }
  return heap;
}

void IhpDestroy(BYTE* heap) {
  if (!heap) return;
  ForgetPassedRun();
  HGLOBAL h = HW(heap, ihHandle);
  GlobalUnlock(h);
  GlobalFree(h);
}

// Formats the space from the end marker at old (0 for a broken image) up to size.
static BOOL FormatSpaceFrom(BYTE* heap, DWORD size, DWORD old) {
  if (size > IHP_MAX_BYTES) size = IHP_MAX_BYTES;
  DWORD have = IhpHeapBytes(heap);
  if (size > have) size = have;
  if (size < IHP_MIN_BYTES) return FALSE;
  DWORD last = size / 4 - 1;
  if (old == 0 || old > last) return FALSE;
  if (old < last) FormatRun(heap, old, last);
  WriteEndMarker(heap, last);
  return TRUE;
}

BOOL IhpFormatSpace(BYTE* heap, DWORD size) {
  return heap && FormatSpaceFrom(heap, size, FindEndMarker(heap));
}

// What the load check learns of the block area: which units start a block.
struct ImageBlocks {
  BYTE* heap;
  std::vector<bool> starts;
  bool ok = true;
  bool IsUsed(WORD index) const {
    return index < starts.size() && starts[index] && !(Len(heap, index) & IHP_FREE_BIT);
  }
};

static void CheckClassBlock(void* c, WORD block) {
  ImageBlocks* b = (ImageBlocks*)c;
  if (block != 0 && block != IHP_NO_BLOCK && !b->IsUsed(block)) b->ok = false;
}

BOOL IhpCheckImage(BYTE* heap) {
  ForgetPassedRun();
  DWORD size = IhpHeapBytes(heap);
  if (size < IHP_PREFIX_BYTES || GlobalSize(HW(heap, ihHandle)) > IHP_MAX_BYTES) return FALSE;
  DWORD units = size / 4;
  WORD top = HW(heap, ihSlotTop), start = HW(heap, ihBlockStart);
  if (top < IHP_FIRST_ITEM || top > start || start >= units) return FALSE;
  if (HW(heap, ohItemLimit) > top || HW(heap, ohFreeItem) >= top) return FALSE;
  if (HW(heap, ihFreeHead) >= units) return FALSE;
  DWORD marker = FindEndMarker(heap);
  if (marker == 0) return FALSE;

  // Every block from the start of the area to the marker, each inside the heap.
  ImageBlocks blocks{heap, std::vector<bool>(units, false)};
  for (DWORD u = start; u < marker; u += Len(heap, u) & ~IHP_FREE_BIT) blocks.starts[u] = true;

  // The free list is a cache that coalescing rebuilds: one that names anything but free blocks
  // of the area in ascending order is dropped.
  DWORD last = 0;
  for (DWORD u = HW(heap, ihFreeHead); u != 0; u = Link(heap, u)) {
    if (u <= last || u >= units || !blocks.starts[u] || !(Len(heap, u) & IHP_FREE_BIT)) {
      HSet(heap, ihFreeHead, 0);
      break;
    }
    last = u;
  }

  // Every item record lies in the slot region, and every value and class store block it names
  // is a used block of the area that holds the recorded length.
  WORD limit = SlotWalkLimit(heap);
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < limit; u = IhpNextSlot(heap, u, 20)) {
    if ((DWORD)u + IHP_SLOT_UNITS > top) return FALSE;
    const BYTE* item = heap + (DWORD)u * 4;
    if (!IsBlockOwnerRecord(item) || (item[oiFlags] & OIF_INLINE)) continue;
    WORD index = GetWord(item, oiDataIndex), length = GetWord(item, oiDataLength);
    if (index != 0 && index != IHP_NO_BLOCK &&
        (!blocks.IsUsed(index) || length > 4 * (DWORD)Len(heap, index) - 2))
      return FALSE;
    if (g_ihpClassHooks.blocks) {
      g_ihpClassHooks.blocks(heap, u, CheckClassBlock, &blocks);
      if (!blocks.ok) return FALSE;
    }
  }
  return TRUE;
}

void IhpResetBlocks(BYTE* heap) {
  WORD top = HW(heap, ihSlotTop);
  HSet(heap, ihBlockStart, top);
  HSet(heap, ihFreeHead, 0);
  WriteEndMarker(heap, top);
}

DWORD IhpUsedBytes(BYTE* heap) { return 4 * FindEndMarker(heap) + 4; }

BOOL IhpShrinkSegment(BYTE*& heap, WORD heapNumber) {
  DWORD units = HeapUnits(heap);
  DWORD u = HW(heap, ihBlockStart);
  DWORD run = 0;
  bool inRun = false;
  for (DWORD n = 0;; n++) {
    if (u >= units || n > kWalkLimit) return FALSE;
    WORD w = Len(heap, u);
    if (w == 0) break;
    WORD len = w & ~IHP_FREE_BIT;
    if (len == 0) return FALSE;
    bool idle = (w & IHP_FREE_BIT) || (OnTileBoundary(u) && len == 1);
    if (idle && !inRun) {
      inRun = true;
      run = u;
    } else if (!idle) {
      inRun = false;
    }
    u += len;
  }
  DWORD marker = inRun ? run : u;
  DWORD size = 4 * marker + 4;
  if (!inRun && size >= IhpHeapBytes(heap)) return FALSE;
  WriteEndMarker(heap, marker);
  HSet(heap, ihFreeHead, 0);
  HeapResize(heap, size, heapNumber);
  return TRUE;
}

BOOL IhpIsEmptyHeap(BYTE* heap) {
  if (!heap) return FALSE;
  WORD limit = SlotWalkLimit(heap);
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < limit; u = IhpNextSlot(heap, u, 20)) {
    const BYTE* item = heap + (DWORD)u * 4;
    if (item[oiFlags] & OIF_FREE) continue;
    if (u == IHP_FIRST_ITEM && GetWord(item, oiType) == 0) continue;
    return FALSE;
  }
  return TRUE;
}

BOOL IhpHoldsEmptyRoot(BYTE* heap) {
  if (!heap) return FALSE;
  WORD limit = SlotWalkLimit(heap);
  bool root = false;
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < limit; u = IhpNextSlot(heap, u, 20)) {
    const BYTE* item = heap + (DWORD)u * 4;
    if (item[oiFlags] & OIF_FREE) continue;
    if (u != IHP_FIRST_ITEM || OutlItemDataLength(item) != 0) return FALSE;
    root = true;
  }
  return root;
}

BOOL IhpIsEmpty(WORD heapNumber) { return IhpIsEmptyHeap(DocSegLockPtr(heapNumber)); }

// ---- slots ------------------------------------------------------------------------------------

WORD IhpSlotSpace(BYTE* heap) {
  WORD top = HW(heap, ihSlotTop), start = HW(heap, ihBlockStart);
  return start > top ? (WORD)(start - top) : 0;
}

WORD IhpNextSlot(BYTE* heap, WORD unit, UINT bytes) {
  DWORD n = (bytes + 3) / 4;
  DWORD next = (DWORD)unit + n;
  if (OnTileBoundary(next)) next++;
  else if (Crosses(next, n)) next = (next / IHP_TILE_UNITS + 1) * IHP_TILE_UNITS + 1;
  return next < HW(heap, ihSlotTop) ? (WORD)next : 0;
}

// The block area now starts above the free block at start (0: above a tile head), whose rest
// (0: none) is a free block at the new start, and the free list is empty: the map that was kept
// holds again with that change; the fit index does not (the next coalescing rebuilds it).
static void FreeMapStartMoved(const BYTE* heap, bool mapped, DWORD start, DWORD rest) {
  if (!mapped) return;
  FreeMap& m = t_freeMap;
  m.heap = heap;  // the heap's block did not change since it was kept: its count and size stand
  m.fit = false;
  if (start) m.Clear(start);
  if (rest) m.Set(rest);
}

// Makes need more units of slot space by moving the start of the block area up; one pass,
// the caller loops until the space suffices.
static BOOL IhpGrowSlots(BYTE*& heap, DWORD need, WORD heapNumber) {
  const bool mapped = FreeMapOf(heap) != nullptr;
  ForgetPassedRun();
  DWORD step = (IhpHeapBytes(heap) / 10 + 3) / 4;
  if (step < need) step = need;
  else if (step > 250) step = 250;
  DWORD start = HW(heap, ihBlockStart);
  if (start + need > 0xFFFF) return FALSE;
  DWORD space = IhpSlotSpace(heap);
  DWORD move = space < step ? step - space : need;
  if (move > 0x3FFF) move = 0x3FFF;
  if (move == 0) move = 1;
  HSet(heap, ihFreeHead, 0);

  if (start >= HeapUnits(heap)) return FALSE;
  WORD w = Len(heap, start);
  WORD len = w & ~IHP_FREE_BIT;
  if (w == 0) {
    // Empty block area: grow the heap through a block, so that the next pass finds it free.
    DWORD bytes = 4 * move;
    if (bytes > 4 * (DWORD)kMaxBlockUnits - 6) bytes = 4 * (DWORD)kMaxBlockUnits - 6;
    WORD b = IhpAllocBlock(heap, bytes, heapNumber);
    if (b == 0) return FALSE;
    IhpFreeBlock(heap, b);
    HSet(heap, ihFreeHead, 0);
    return TRUE;
  }
  if (len == 0) return FALSE;
  if (w & IHP_FREE_BIT) {
    DWORD rest = 0;
    if (len >= move + 1) {
      rest = start + move;
      SetLen(heap, rest, (WORD)((len - move) | IHP_FREE_BIT));
      SetLink(heap, rest, 0);
      HSet(heap, ihBlockStart, (WORD)rest);
    } else {
      HSet(heap, ihBlockStart, (WORD)(start + len));
    }
    FreeMapStartMoved(heap, mapped, start, rest);
    return TRUE;
  }
  if (OnTileBoundary(start) && len == 1) {
    HSet(heap, ihBlockStart, (WORD)(start + 1));
    FreeMapStartMoved(heap, mapped, 0, 0);
    return TRUE;
  }
  // A used block: the callback moves every used block of the range above the floor.
  IhpMoveFn callback = IhpCallbackFn(GetDword(heap, ihCallback));
  if (!callback) return FALSE;
  DWORD floor = start + move;
  if (floor < 0xFFFF) g_ihpFloor = (WORD)floor;
  callback(heap, (WORD)start, (WORD)(start + move - 1), heapNumber);
  g_ihpFloor = 0;
  if (!(Len(heap, start) & IHP_FREE_BIT)) return FALSE;
  IhpCoalesce(heap, nullptr);
  HSet(heap, ihFreeHead, 0);
  return TRUE;
}

WORD IhpAllocSlot(BYTE*& heap, UINT bytes, WORD heapNumber) {
  if (!heap) return 0;
  DWORD n = (bytes + 3) / 4;
  if (n == 0) n = 1;
  for (DWORD pass = 0; pass < 0x20000; pass++) {
    DWORD top = HW(heap, ihSlotTop);
    DWORD start = HW(heap, ihBlockStart);
    if (start >= HeapUnits(heap) || top > start) return 0;
    if (start - top >= n) {
      if (Crosses(top, n)) top = (top / IHP_TILE_UNITS + 1) * IHP_TILE_UNITS;
      if (OnTileBoundary(top) && start > top) {
        WriteTileHead(heap, top);
        top++;
      }
      HSet(heap, ihSlotTop, (WORD)top);
    }
    if (start >= top && start - top >= n) {
      HSet(heap, ihSlotTop, (WORD)(top + n));
      return (WORD)top;
    }
    DWORD space = start > top ? start - top : 0;
    if (!IhpGrowSlots(heap, n - space, heapNumber)) return 0;
  }
  return 0;
}

BOOL IhpReserveSlots(BYTE*& heap, UINT bytes, WORD heapNumber) {
  WORD top = HW(heap, ihSlotTop);
  WORD unit = IhpAllocSlot(heap, bytes, heapNumber);
  HSet(heap, ihSlotTop, top);
  return unit != 0;
}

BOOL IhpSetSlotTop(BYTE*& heap, WORD unit, UINT bytes, WORD heapNumber) {
  DWORD target = (DWORD)unit + (bytes + 3) / 4;
  if (target > 0xFFFF) return FALSE;
  for (DWORD pass = 0; HW(heap, ihBlockStart) < target; pass++) {
    if (pass > 0x20000) return FALSE;
    DWORD need = target - HW(heap, ihBlockStart);
    if (need > 0x1000) need = 0x1000;  // steps of at most 0x4000 bytes
    if (!IhpGrowSlots(heap, need, heapNumber)) return FALSE;
  }
  HSet(heap, ihSlotTop, (WORD)target);
  return TRUE;
}

HITEM OutlNewItemRecord(WORD heapNumber) {
  BYTE* heap = DocSegLockPtr(heapNumber);
  if (!heap) return 0;
  WORD unit = HW(heap, ohFreeItem);
  if (unit != 0) {
    BYTE* slot = heap + (DWORD)unit * 4;
    if (unit >= IHP_FIRST_ITEM && unit < SlotWalkLimit(heap) && (slot[oiFlags] & OIF_FREE)) {
      HSet(heap, ohFreeItem, GetWord(slot, oiPrev));
    } else {
      HSet(heap, ohFreeItem, 0);  // a broken freed-slot list is dropped
      unit = 0;
    }
  }
  if (unit == 0) {
    unit = IhpAllocSlot(heap, oiSize, heapNumber);
    if (unit == 0) {
      MemErrorBox(0, 2103);  // "Not enough memory to create outline item."
      return 0;
    }
    HSet(heap, ohItemLimit, (WORD)(unit + 1));
  }
  BYTE* item = heap + (DWORD)unit * 4;
  memset(item, 0, oiSize);
  item[oiFlags] = OIF_INLINE;
  HSet(heap, ohItemCount, (WORD)(HW(heap, ohItemCount) + 1));
  DocAddItemCount(1);
  return MAKELONG(unit, heapNumber);
}

void OutlFreeItemRecord(HITEM hItem) {
  WORD heapNumber = HIWORD(hItem), unit = LOWORD(hItem);
  BYTE* heap = DocSegLockPtr(heapNumber);
  if (!heap || unit < IHP_FIRST_ITEM || unit >= SlotWalkLimit(heap)) return;
  BYTE* item = heap + (DWORD)unit * 4;
  if (item[oiFlags] & OIF_FREE) return;
  WORD count = HW(heap, ohItemCount);
  if (count) HSet(heap, ohItemCount, (WORD)(count - 1));
  DocAddItemCount(-1);
  if (g_ihpItemFreed) g_ihpItemFreed(hItem);
  heap = DocSegLockPtr(heapNumber);
  if (!heap) return;
  item = heap + (DWORD)unit * 4;
  item[oiFlags] |= OIF_FREE;
  SetWord(item, oiPrev, HW(heap, ohFreeItem));
  HSet(heap, ohFreeItem, unit);
}

// ---- blocks -----------------------------------------------------------------------------------

// Whether the block at v is free and may join the free block of len units at u (which it
// follows): the joined block stays inside the heap, below the largest block and in one tile.
__attribute__((always_inline)) static inline bool Joinable(const BYTE* heap, DWORD units, DWORD u,
                                                           DWORD len, DWORD v, DWORD* lv) {
  if (v >= units) return false;
  WORD wv = Len(heap, v);
  *lv = wv & ~IHP_FREE_BIT;
  return (wv & IHP_FREE_BIT) && *lv != 0 && v + *lv <= units && len + *lv <= kMaxBlockUnits &&
         !Crosses(u, len + *lv);
}

// One step of coalescing: the free block of len units at u takes in the free blocks that follow
// it (their bits leave the map, when one is kept) and goes to the end of the list after tail.
// Returns its length.
__attribute__((always_inline)) static inline DWORD ListJoined(BYTE* heap, DWORD units, DWORD u,
                                                             DWORD len, FreeMap* m, DWORD& tail,
                                                             WORD& head) {
  DWORD lv;
  for (DWORD v = u + len; Joinable(heap, units, u, len, v, &lv); v = u + len) {
    if (m) {
      m->Clear(v);
      m->listed.Clear(v);
      m->loose.Clear(v);
    }
    len += lv;
  }
  SetLen(heap, u, (WORD)(len | IHP_FREE_BIT));
  SetLink(heap, u, 0);
  if (tail) SetLink(heap, tail, (WORD)u);
  else head = (WORD)u;
  tail = u;
  return len;
}

// ---- the fit index ----------------------------------------------------------------------------

static inline DWORD FreeLen(const BYTE* heap, DWORD u) { return Len(heap, u) & ~IHP_FREE_BIT; }

// Whether a free block follows the len units at u: a walk that passes u tries to join them.
static inline bool FreeFollows(const BYTE* heap, DWORD units, DWORD u, DWORD len) {
  DWORD v = u + len;
  return v < units && Len(heap, v) >= IHP_FREE_BIT;
}

// Four lengths from p, the first in the low lane.
static inline uint64_t Lanes4(const WORD* p) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t x;
  memcpy(&x, p, sizeof x);
  return x;
#else
  return (uint64_t)p[0] | (uint64_t)p[1] << 16 | (uint64_t)p[2] << 32 | (uint64_t)p[3] << 48;
#endif
}

static void FitRaise(FreeMap& m, DWORD u, DWORD len) {
  if (len > m.wordMax[u / 64]) m.wordMax[u / 64] = (WORD)len;
  if (len > m.quadMax[u / 256]) m.quadMax[u / 256] = (WORD)len;
  if (len > m.groupMax[u / 4096]) m.groupMax[u / 4096] = (WORD)len;
}

static void FitList(FreeMap& m, DWORD u, DWORD len) {
  m.listed.Set(u);
  FitRaise(m, u, len);
}

// The listed block at u leaves the list. The largest lengths of its 64 and 4096 units stay as
// they were: they are bounds, which a search that finds them too high brings down.
static void FitUnlist(FreeMap& m, DWORD u) {
  m.listed.Clear(u);
  m.revisit.Clear(u);
}

// Coalescing is about to list every free block: the index starts from nothing unless it holds
// for the list as it was (whose blocks stay listed or are taken in by the blocks before them).
static bool FitBegin(FreeMap& m, bool keep) {
  m.revisit.ClearAll();
  m.loose.ClearAll();
  if (!g_fitIndexOn) {
    m.fit = false;
    return false;
  }
  if (!keep) {
    for (DWORD g = 0; g < kMapGroups; g++) {
      for (uint64_t s = m.listed.sum[g]; s; s &= s - 1) {
        DWORD j = g * 64 + __builtin_ctzll(s);
        m.listed.w[j] = 0;
        m.wordMax[j] = 0;
      }
      m.listed.sum[g] = 0;
      m.groupMax[g] = 0;
    }
    m.listed.groups = 0;
    std::fill(m.quadMax.begin(), m.quadMax.end(), 0);
  }
  return true;
}

// Coalescing listed the free block of len units at u.
static inline void FitAdd(const BYTE* heap, FreeMap& m, DWORD u, DWORD len) {
  FitList(m, u, len);
  if (FreeFollows(heap, m.units, u, len)) m.revisit.Set(u);  // a join stopped at a limit
}

// The lowest listed block of at least n units, 0 when none. A bound that names no block that
// long comes down to the longest there is.
static DWORD FitFirst(const BYTE* heap, FreeMap& m, DWORD n) {
  // Of four bounds, the ones that are at least n: each lane's top bit stays set when the lane
  // is at least n (both lie below 0x8000).
  const uint64_t top = 0x8000800080008000ull, want = (uint64_t)n * 0x0001000100010001ull;
  auto atLeast = [&](const WORD* p) { return ((Lanes4(p) | top) - want) & top; };
  auto longestOf = [](const WORD* p, DWORD count) {
    WORD longest = 0;
    for (DWORD k = 0; k < count; k++)
      if (p[k] > longest) longest = p[k];
    return longest;
  };
  static_assert(kMapGroups % 4 == 0);
  for (DWORD G = 0; G < kMapGroups; G += 4) {
    for (uint64_t hg = atLeast(m.groupMax + G); hg; hg &= hg - 1) {
      const DWORD g = G + __builtin_ctzll(hg) / 16;
      WORD* quads = m.quadMax.data() + g * 16;
      for (DWORD Q = 0; Q < 16; Q += 4) {
        for (uint64_t hq = atLeast(quads + Q); hq; hq &= hq - 1) {
          const DWORD q = g * 16 + Q + __builtin_ctzll(hq) / 16;
          WORD* words = m.wordMax.data() + q * 4;
          for (uint64_t hw = atLeast(words); hw; hw &= hw - 1) {
            const DWORD k = __builtin_ctzll(hw) / 16, i = q * 4 + k;
            WORD longest = 0;
            for (uint64_t x = m.listed.w[i]; x; x &= x - 1) {
              DWORD u = i * 64 + __builtin_ctzll(x), len = FreeLen(heap, u);
              if (len >= n) return u;
              if (len > longest) longest = (WORD)len;
            }
            words[k] = longest;
          }
          m.quadMax[q] = longestOf(words, 4);
        }
      }
      m.groupMax[g] = longestOf(quads, 16);
    }
  }
  return 0;
}

// A block freed at index: listed at the head when it lies below it (a walk joins it to a free
// block after it), else left unlisted, when the listed block it follows will take it in.
static void FitFreed(const BYTE* heap, FreeMap& m, WORD index, WORD head) {
  const DWORD len = FreeLen(heap, index);
  if (head == 0 || index < head) {
    FitList(m, index, len);
    if (FreeFollows(heap, m.units, index, len)) m.revisit.Set(index);
    return;
  }
  m.loose.Set(index);
  DWORD p = m.listed.Prev(index);
  if (p != UnitBits::kNone && p + FreeLen(heap, p) == index) m.revisit.Set(p);
}

// First fit through the index, with the writes of the walk of the list: the listed blocks before
// the one taken that a free block follows take in the free blocks after them, the block taken
// leaves the list or leaves its rest in its place. FALSE when the index does not match the list
// (what it joined is what the walk joins, so the walk may go on from there).
static bool FitFind(BYTE* heap, FreeMap& m, DWORD n, WORD* got) {
  const DWORD units = m.units;
  DWORD u, len, from = 0;
  for (;;) {
    const DWORD c = FitFirst(heap, m, n);
    const DWORD r = m.revisit.groups ? m.revisit.Next(from) : UnitBits::kNone;
    if (r == UnitBits::kNone || (c && r >= c)) {
      if (!c) {
        *got = 0;
        return true;
      }
      u = c;
      len = FreeLen(heap, c);
      break;
    }
    // A listed block shorter than n that a free block may follow.
    m.revisit.Clear(r);
    from = r + 1;
    if (Len(heap, r) <= IHP_FREE_BIT || !m.listed.Test(r)) return false;
    len = FreeLen(heap, r);
    DWORD joined = len, lv;
    WORD next = Link(heap, r);
    for (DWORD v = r + joined; Joinable(heap, units, r, joined, v, &lv); v = r + joined) {
      if (v == next) next = Link(heap, v);
      m.Clear(v);
      if (m.listed.Test(v)) FitUnlist(m, v);
      m.loose.Clear(v);
      joined += lv;
    }
    if (joined != len) {
      SetLen(heap, r, (WORD)(joined | IHP_FREE_BIT));
      SetLink(heap, r, next);
      FitRaise(m, r, joined);
    }
    // A join that stopped at a limit of block size: looked at again by the next walk.
    if (FreeFollows(heap, units, r, joined)) m.revisit.Set(r);
    if (joined >= n) {
      u = r;
      len = joined;
      break;
    }
  }
  const DWORD p = m.listed.Prev(u);
  const DWORD linkOff = p == UnitBits::kNone ? (DWORD)ihFreeHead : p * 4 + 2;
  if (GetWord(heap, linkOff) != u || u + len > units) return false;
  const WORD next = Link(heap, u);
  const bool again = m.revisit.Test(u);
  m.Clear(u);
  if (len == n) {
    SetWord(heap, linkOff, next);
    SetLen(heap, u, (WORD)n);
    FitUnlist(m, u);
  } else {
    const DWORD rest = u + n;
    m.Set(rest);
    SetLen(heap, rest, (WORD)((len - n) | IHP_FREE_BIT));
    SetLink(heap, rest, next);
    SetWord(heap, linkOff, (WORD)rest);
    SetLen(heap, u, (WORD)n);
    FitUnlist(m, u);
    FitList(m, rest, len - n);
    if (again) m.revisit.Set(rest);  // the rest has the block's follower
  }
  *got = (WORD)u;
  return true;
}

// Coalescing from the fit index: only the free blocks off the list and the listed blocks that a
// free block follows change, in address order, each taking in the free blocks after it and
// going into the list between its neighbours; every other listed block and link stays as the
// coalescing walk would write it. 0 when a block is not as kept (the walk then rebuilds).
static DWORD CoalesceByIndex(BYTE* heap, FreeMap& m) {
  const DWORD units = m.units, marker = m.marker;
  for (DWORD from = 0;;) {
    const DWORD a = m.loose.Next(from), b = m.revisit.Next(from), u = a < b ? a : b;
    if (u >= marker) break;
    const WORD w = Len(heap, u);
    const DWORD len = w & ~IHP_FREE_BIT;
    if (w <= IHP_FREE_BIT || u + len > marker || !m.free.Test(u)) return 0;
    const bool listed = m.listed.Test(u);
    m.loose.Clear(u);
    m.revisit.Clear(u);
    DWORD joined = len, lv;
    for (DWORD v = u + joined; Joinable(heap, units, u, joined, v, &lv); v = u + joined) {
      m.Clear(v);
      if (m.listed.Test(v)) FitUnlist(m, v);
      m.loose.Clear(v);
      joined += lv;
    }
    const DWORD next = m.listed.Next(u + 1);
    SetLen(heap, u, (WORD)(joined | IHP_FREE_BIT));
    SetLink(heap, u, next < marker ? (WORD)next : 0);
    if (!listed) {
      const DWORD p = m.listed.Prev(u);
      if (p == UnitBits::kNone) HSet(heap, ihFreeHead, (WORD)u);
      else SetLink(heap, p, (WORD)u);
    }
    FitList(m, u, joined);
    if (FreeFollows(heap, units, u, joined)) m.revisit.Set(u);  // a join stopped at a limit
    from = u + 1;
  }
  return marker;
}

// Coalescing from the kept map: the free blocks in address order, each taking in the free blocks
// that follow it as the walk does. The map holds only with no floor and fewer units than the walk
// limit, so the walk would neither skip a block nor stop early.
static DWORD CoalesceByMap(BYTE* heap, FreeMap& m, DWORD* freeBytes) {
  const DWORD units = m.units, marker = m.marker;
  WORD head = 0;
  DWORD tail = 0, total = 0;
  const bool fit = FitBegin(m, m.fit);
  m.fit = false;
  for (DWORD from = HW(heap, ihBlockStart);;) {
    DWORD u = m.free.Next(from);  // the first free block at or after from
    if (u >= marker) break;
    WORD w = Len(heap, u);
    DWORD len = w & ~IHP_FREE_BIT;
    if (w <= IHP_FREE_BIT || u + len > marker) return 0;  // not as kept: the caller walks
    len = ListJoined(heap, units, u, len, &m, tail, head);
    if (fit) FitAdd(heap, m, u, len);
    total += 4 * len;
    from = u + len;
  }
  HSet(heap, ihFreeHead, head);
  if (freeBytes) *freeBytes = total;
  m.fit = fit;
  return marker;
}

// Rebuilds the free list from one walk: every free block at or above the floor absorbs the free
// blocks that follow it. Returns the end marker's unit (0 for a broken image).
static DWORD IhpCoalesce(BYTE* heap, DWORD* freeBytes) {
  ForgetRunOnly();
  if (FreeMap* m = FreeMapOf(heap)) {
    if (m->fit && !freeBytes) {
      if (DWORD marker = CoalesceByIndex(heap, *m)) return marker;
    } else if (DWORD marker = CoalesceByMap(heap, *m, freeBytes)) {
      return marker;
    }
  }
  DWORD units = HeapUnits(heap);
  // A walk with no floor over a heap within the walk limit leaves the map of what it found.
  FreeMap* m = g_freeMapOn && g_ihpFloor == 0 && units <= kWalkLimit ? &t_freeMap : nullptr;
  bool fit = false;
  if (m) {
    ForgetFreeMap();
    m->free.ClearAll();
    m->units = units;
    fit = FitBegin(*m, false);
  }
  DWORD u = HW(heap, ihBlockStart);
  WORD head = 0;
  DWORD tail = 0, total = 0;
  for (DWORD n = 0;; n++) {
    if (u >= units || n > kWalkLimit) return 0;
    WORD w = Len(heap, u);
    if (w == 0) break;
    DWORD len = w & ~IHP_FREE_BIT;
    if (len == 0) return 0;
    if ((w & IHP_FREE_BIT) && u >= g_ihpFloor) {
      len = ListJoined(heap, units, u, len, m, tail, head);
      total += 4 * len;
      if (m) m->Set(u);
      if (fit) FitAdd(heap, *m, u, len);
    }
    u += len;
  }
  HSet(heap, ihFreeHead, head);
  if (freeBytes) *freeBytes = total;
  if (m) {
    m->fit = fit;
    KeepFreeMap(*m, heap, units, u);
  }
  return u;
}

// First fit from the free list for a block of n units; 0 when none fits.
static WORD IhpFindFreeBlock(BYTE* heap, DWORD n) {
  if (FreeMap* fm = FreeMapOf(heap); fm && fm->fit) {
    ForgetRunOnly();  // the list changes past the run
    WORD got;
    if (FitFind(heap, *fm, n, &got)) return got;
    ForgetFreeMap();  // not as kept: the walk goes on from what was joined
  }
  const DWORD units = HeapUnits(heap), floor = g_ihpFloor;
  DWORD linkOff = ihFreeHead;  // byte offset of the word that links to u
  DWORD u = GetWord(heap, linkOff);
  PassedRun& run = t_passed;
  bool record = g_passedRunOn && floor == 0;
  int k = 0;  // the run's entry for u while k < run.count
  if (record) {
    const DWORD generation = KrnMemoryGeneration();
    if (run.heap != heap || run.generation != generation || run.units != units ||
        (run.count && run.unit[0] != u)) {
      run.heap = heap;
      run.generation = generation;
      run.units = units;
      run.count = 0;
    }
  } else {
    ForgetRunOnly();
  }
  FreeMap* fm = FreeMapOf(heap);
  for (DWORD guard = 0; u != 0; guard++) {
    if (record && k < run.count && run.len[k] < n) {
      // The run's blocks too small for n are passed as they are.
      int from = k;
      k = PassedRunSkip(run, k, n);
      guard += k - from;
      linkOff = (DWORD)run.unit[k - 1] * 4 + 2;
      u = GetWord(heap, linkOff);
      if (u == 0) break;
    }
    WORD w = u < units ? Len(heap, u) : 0;
    DWORD len = w & ~IHP_FREE_BIT;
    // Free with a length (w above the bare free bit) and inside the heap, else stale.
    if (guard > kWalkLimit || w <= IHP_FREE_BIT || u + len > units) {
      SetWord(heap, linkOff, 0);  // a stale entry ends the list; coalescing rebuilds it
      ForgetPassedRun();
      return 0;
    }
    bool inRun = record && k < run.count;
    if (inRun && (run.unit[k] != u || (run.len[k] != kRevisit && run.len[k] != len))) {
      ForgetPassedRun();  // the run no longer matches the list: nothing of it is used again
      record = inRun = false;
    }
    WORD next = Link(heap, u);
    if (len < n && u >= floor) {
      // Most listed blocks are too small and have a used block (or the end) after them: the walk
      // passes them unchanged.
      DWORD v = u + len;
      if (v == units || Len(heap, v) < IHP_FREE_BIT) {
        if (inRun) {
          run.len[k++] = (WORD)len;
        } else if (record && k < kPassedMax) {
          run.unit[k] = (WORD)u;
          run.len[k] = (WORD)len;
          run.count = ++k;
        } else {
          record = false;
        }
        linkOff = u * 4 + 2;
        u = next;
        continue;
      }
    }
    if (u < floor) {
      if (u + len >= floor + 2) {
        DWORD f = floor;
        SetLen(heap, u, (WORD)((f - u) | IHP_FREE_BIT));
        SetLen(heap, f, (WORD)((len - (f - u)) | IHP_FREE_BIT));
        SetLink(heap, f, next);
        SetWord(heap, linkOff, (WORD)f);
        u = f;
      } else {
        SetWord(heap, linkOff, next);
        u = next;
      }
      continue;
    }
    if (len < n) {
      // The free blocks that follow join it; a block that took none is left as it is.
      DWORD joined = len;
      DWORD lv;
      for (DWORD v = u + joined; Joinable(heap, units, u, joined, v, &lv); v = u + joined) {
        if (v == next) next = Link(heap, v);
        if (fm) fm->Clear(v);
        joined += lv;
      }
      if (joined != len) {
        len = joined;
        SetLen(heap, u, (WORD)(len | IHP_FREE_BIT));
        SetLink(heap, u, next);
        if (inRun) {
          // Listed blocks it took in leave the list, and the run.
          int gone = 0;
          while (k + 1 + gone < run.count && run.unit[k + 1 + gone] < u + len) gone++;
          if (gone) PassedRunRemove(k + 1, gone);
        }
      }
    }
    if (len == n) {
      if (fm) fm->Clear(u);
      SetWord(heap, linkOff, next);
      SetLen(heap, u, (WORD)n);
      if (inRun) PassedRunRemove(k, 1);  // the entry before it now links to the one after
      return (WORD)u;
    }
    if (len > n) {
      DWORD r = u + n;
      if (fm) {
        fm->Clear(u);
        fm->Set(r);
      }
      SetLen(heap, r, (WORD)((len - n) | IHP_FREE_BIT));
      SetLink(heap, r, next);
      SetWord(heap, linkOff, (WORD)r);
      SetLen(heap, u, (WORD)n);
      // The rest stays listed in the block's place.
      WORD rest = PassedLength(heap, units, r, len - n);
      if (inRun) {
        run.unit[k] = (WORD)r;
        run.len[k] = rest;
      } else if (record && k < kPassedMax) {
        run.unit[k] = (WORD)r;
        run.len[k] = rest;
        run.count = k + 1;
      }
      return (WORD)u;
    }
    // Still too small after taking in what followed it: passed.
    WORD passed = PassedLength(heap, units, u, len);
    if (inRun) {
      run.len[k++] = passed;
    } else if (record && k < kPassedMax) {
      run.unit[k] = (WORD)u;
      run.len[k] = passed;
      run.count = ++k;
    } else {
      record = false;
    }
    linkOff = u * 4 + 2;
    u = next;
  }
  return 0;
}

// After the space from the end marker at from was formatted (which forgot the map), the map that
// was kept before takes in the new free blocks and the new marker, and holds for the heap as it
// is now.
static void FreeMapFormatted(BYTE* heap, bool mapped, bool fitted, DWORD from) {
  FreeMap& m = t_freeMap;
  const DWORD units = HeapUnits(heap);
  if (!mapped || !g_freeMapOn || units > kWalkLimit) return;
  DWORD u = from;
  for (WORD w; u < units && (w = Len(heap, u)) != 0; u += w & ~IHP_FREE_BIT) {
    if (w == IHP_FREE_BIT) return;
    if (w & IHP_FREE_BIT) {
      m.Set(u);
      if (fitted) m.loose.Set(u);
    }
  }
  if (u >= units) return;
  m.fit = fitted;
  KeepFreeMap(m, heap, units, u);
  // The listed block that ended at the old marker now has free space after it.
  if (m.fit) {
    DWORD p = m.listed.Prev(from);
    if (p != UnitBits::kNone && FreeFollows(heap, units, p, FreeLen(heap, p))) m.revisit.Set(p);
  }
}

WORD IhpAllocBlock(BYTE*& heap, DWORD bytes, WORD heapNumber) {
  if (bytes == 0) return IHP_NO_BLOCK;
  if (!heap) return 0;
  DWORD n = (bytes + 5) / 4;
  if (n > kMaxBlockUnits) return 0;
  for (int pass = 0; pass < 400; pass++) {
    if (HW(heap, ihFreeHead) != 0) {
      WORD u = IhpFindFreeBlock(heap, n);
      if (u) return u;
    }
    DWORD marker = IhpCoalesce(heap, nullptr);
    if (marker == 0) return 0;
    WORD u = IhpFindFreeBlock(heap, n);
    if (u) return u;
    // The coalescing walk visited the blocks as they are now: its end marker is the one a walk
    // to the marker would find, also after the block grows.
    DWORD size = IhpHeapBytes(heap);
    const FreeMap* kept = FreeMapOf(heap);
    const bool mapped = kept != nullptr, fitted = kept && kept->fit;
    if (size >= 4 * (marker + 1) + 100) {
      if (!FormatSpaceFrom(heap, size, marker)) return 0;
      FreeMapFormatted(heap, mapped, fitted, marker);
      continue;
    }
    DWORD grow = size / 10;
    if (grow > 2048) grow = 2048;
    if (grow < 4 * n) grow = 4 * n;
    DWORD newSize = size + grow;
    if (newSize > IHP_MAX_BYTES) {
      if (size >= IHP_MAX_BYTES) return 0;
      newSize = IHP_MAX_BYTES;
    }
    if (!HeapResize(heap, newSize, heapNumber)) return 0;
    if (!FormatSpaceFrom(heap, IhpHeapBytes(heap), marker)) return 0;
    FreeMapFormatted(heap, mapped, fitted, marker);
  }
  return 0;
}

DWORD IhpBlockDataBytes(BYTE* heap, WORD index) {
  if (!IsUsedBlock(heap, index)) return 0;
  return 4 * (DWORD)Len(heap, index) - 2;
}

void IhpFreeBlock(BYTE* heap, WORD index) {
  if (!IsUsedBlock(heap, index)) return;
  if (OnTileBoundary(index) && Len(heap, index) == 1) return;  // a tile head is never freed
  SetLen(heap, index, (WORD)(Len(heap, index) | IHP_FREE_BIT));
  WORD head = HW(heap, ihFreeHead);
  PassedRunBlockFreed(heap, index, head);
  if (FreeMap* fm = FreeMapOf(heap)) {
    fm->Set(index);
    if (fm->fit) FitFreed(heap, *fm, index, head);
  }
  if (head == 0 || index < head) {
    SetLink(heap, index, head);
    HSet(heap, ihFreeHead, index);
  }
}

static WORD ReAllocBlock(BYTE*& heap, WORD index, DWORD bytes, WORD heapNumber, bool copy) {
  if (!IsUsedBlock(heap, index)) return IhpAllocBlock(heap, bytes, heapNumber);
  if (bytes == 0) {
    IhpFreeBlock(heap, index);
    return IHP_NO_BLOCK;
  }
  DWORD n = (bytes + 5) / 4;
  DWORD old = Len(heap, index);
  if (index >= g_ihpFloor) {
    if (n == old) return index;
    if (n < old) {
      ForgetRunOnly();
      DWORD tail = index + n;
      if (FreeMap* fm = FreeMapOf(heap)) {
        fm->Set(tail);
        if (fm->fit) fm->loose.Set(tail);
      }
      SetLen(heap, index, (WORD)n);
      SetLen(heap, tail, (WORD)((old - n) | IHP_FREE_BIT));
      SetLink(heap, tail, 0);
      return index;
    }
  }
  WORD fresh = IhpAllocBlock(heap, bytes, heapNumber);
  if (fresh == 0 || fresh == IHP_NO_BLOCK) return (4 * old - 2 >= bytes) ? index : 0;
  if (copy) {
    DWORD keep = 4 * old - 2;
    if (keep > bytes) keep = bytes;
    BYTE* dst = heap + (DWORD)fresh * 4 + 2;
    memmove(dst, heap + (DWORD)index * 4 + 2, keep);
    memset(dst + keep, 0, bytes - keep);
  }
  IhpFreeBlock(heap, index);
  return fresh;
}

WORD IhpReAllocBlock(BYTE*& heap, WORD index, DWORD bytes, WORD heapNumber) {
  return ReAllocBlock(heap, index, bytes, heapNumber, true);
}

WORD IhpReplaceBlock(BYTE*& heap, WORD index, DWORD bytes, WORD heapNumber) {
  return ReAllocBlock(heap, index, bytes, heapNumber, false);
}

BOOL IhpMoveBlock(BYTE*& heap, WORD& index, WORD heapNumber) {
  if (!IsUsedBlock(heap, index)) return FALSE;
  DWORD bytes = 4 * (DWORD)Len(heap, index) - 2;
  WORD fresh = IhpAllocBlock(heap, bytes, heapNumber);
  if (fresh == 0 || fresh == IHP_NO_BLOCK) return FALSE;
  memmove(heap + (DWORD)fresh * 4 + 2, heap + (DWORD)index * 4 + 2, bytes);
  IhpFreeBlock(heap, index);
  index = fresh;
  return TRUE;
}

// ---- block tables for moves and compaction ----------------------------------------------------

// 4-byte entries {block unit, item slot unit or new unit}; grows by 1024 entries at a time.
struct BlockTable {
  std::vector<BYTE> bytes;
  UINT count = 0;
  WORD second = 0;  // second word of the entries being added
  void Add(WORD block, WORD value) {
    if (bytes.size() < (size_t)(count + 100) * 4) bytes.resize(bytes.size() + 1024 * 4);
    SetWord(bytes.data(), (size_t)count * 4, block);
    SetWord(bytes.data(), (size_t)count * 4 + 2, value);
    count++;
  }
  WORD Block(UINT i) const { return GetWord(bytes.data(), (size_t)i * 4); }
  WORD Value(UINT i) const { return GetWord(bytes.data(), (size_t)i * 4 + 2); }
  void SetValue(UINT i, WORD v) { SetWord(bytes.data(), (size_t)i * 4 + 2, v); }
  void Sort() { UtilQuickSort(bytes.data(), count, 4, IhpCompareBlockUnits); }
};

struct CollectCtx {
  BlockTable* table;
  BYTE* heap;
  WORD lo, hi;
  WORD value;
};

static void CollectAdd(void* c, WORD block) {
  CollectCtx* ctx = (CollectCtx*)c;
  if (block >= ctx->lo && block <= ctx->hi && IsUsedBlock(ctx->heap, block))
    ctx->table->Add(block, ctx->value);
}


// Collects the blocks in [lo, hi] of every item; the second word is the item's unit (withItem)
// or 0.
static void CollectBlocks(BYTE* heap, WORD lo, WORD hi, bool withItem, BlockTable& table) {
  WORD limit = SlotWalkLimit(heap);
  for (WORD u = IHP_FIRST_ITEM; u != 0 && u < limit; u = IhpNextSlot(heap, u, 20)) {
    BYTE* item = heap + (DWORD)u * 4;
    if (!IsBlockOwnerRecord(item)) continue;
    CollectCtx ctx = {&table, heap, lo, hi, withItem ? u : (WORD)0};
    if (!(item[oiFlags] & OIF_INLINE)) CollectAdd(&ctx, GetWord(item, oiDataIndex));
    if (g_ihpClassHooks.blocks) g_ihpClassHooks.blocks(heap, u, CollectAdd, &ctx);
  }
  table.Sort();
}

struct OneMove {
  WORD from, to;
};
static WORD MapOne(void* c, WORD old) {
  OneMove* m = (OneMove*)c;
  return old == m->from ? m->to : 0;
}

BOOL IhpMoveCallback(BYTE*& heap, WORD first, WORD last, WORD heapNumber) {
  BlockTable table;
  CollectBlocks(heap, first, last, true, table);
  BOOL moved = FALSE;
  for (UINT i = 0; i < table.count; i++) {
    WORD old = table.Block(i), fresh = old;
    if (i > 0 && table.Block(i - 1) == old) continue;  // a block shared by two items moves once
    if (!IhpMoveBlock(heap, fresh, heapNumber)) continue;
    moved = TRUE;
    BYTE* item = heap + (DWORD)table.Value(i) * 4;
    if (!(item[oiFlags] & OIF_INLINE) && GetWord(item, oiDataIndex) == old) {
      SetWord(item, oiDataIndex, fresh);
    } else if (g_ihpClassHooks.remap) {
      OneMove m = {old, fresh};
      g_ihpClassHooks.remap(heap, table.Value(i), MapOne, &m);
    }
  }
  return moved;
}

// ---- compaction -------------------------------------------------------------------------------

// The first unit where compaction would change something, 0 when none.
static WORD IhpFirstMovable(BYTE* heap) {
  WORD top = HW(heap, ihSlotTop), start = HW(heap, ihBlockStart);
  if (top < start) return top;
  DWORD units = HeapUnits(heap);
  DWORD u = start;
  for (DWORD n = 0; u < units && n <= kWalkLimit; n++) {
    WORD w = Len(heap, u);
    if (w == 0) return 0;
    DWORD len = w & ~IHP_FREE_BIT;
    if (len == 0) return 0;
    if ((w & IHP_FREE_BIT) && !(len <= 4 && (u + len) % IHP_TILE_UNITS == 0)) return (WORD)u;
    u += len;
  }
  return 0;
}

struct TableMap {
  const BlockTable* table;
};
static WORD MapByTable(void* c, WORD old) {
  const BlockTable* t = ((TableMap*)c)->table;
  return UtilPairLookup(t->bytes.data(), t->count, old, TRUE);
}

BOOL IhpCompact(BYTE*& heap, WORD heapNumber) {
  if (!heap) return FALSE;
  ForgetPassedRun();
  WORD first = IhpFirstMovable(heap);
  if (first == 0) return FALSE;

  BlockTable table;
  CollectBlocks(heap, first, 0xFFFF, false, table);
  // Keep one entry per block.
  UINT kept = 0;
  for (UINT i = 0; i < table.count; i++)
    if (kept == 0 || table.Block(kept - 1) != table.Block(i)) {
      SetWord(table.bytes.data(), (size_t)kept * 4, table.Block(i));
      table.SetValue(kept++, 0);
    }
  table.count = kept;

  // Free slot space goes back to the block area.
  WORD top = HW(heap, ihSlotTop), start = HW(heap, ihBlockStart);
  if (top < start) {
    FormatRun(heap, top, start);
    HSet(heap, ihBlockStart, top);
  }
  HSet(heap, ihFreeHead, 0);

  std::vector<bool> moved(table.count, false);
  UINT next = 0;  // lowest table entry the walk has not passed
  DWORD units = HeapUnits(heap);
  DWORD u = first;
  for (DWORD guard = 0; u < units && guard <= 4 * kWalkLimit; guard++) {
    WORD w = Len(heap, u);
    if (w == 0) break;
    DWORD len = w & ~IHP_FREE_BIT;
    if (len == 0) return FALSE;
    if (!(w & IHP_FREE_BIT)) {
      u += len;
      continue;
    }
    // A run of free blocks [r, r + L).
    DWORD r = u, L = 0;
    while (r + L < units) {
      WORD wf = Len(heap, r + L);
      DWORD lf = wf & ~IHP_FREE_BIT;
      if (!(wf & IHP_FREE_BIT) || lf == 0 || r + L + lf > units) break;
      L += lf;
    }
    for (;;) {
      DWORD v = r + L;
      // Free blocks right after the run (places vacated earlier) join it.
      for (WORD wv; v < units && (wv = Len(heap, v)) & IHP_FREE_BIT && (wv & ~IHP_FREE_BIT) &&
                    v + (wv & ~IHP_FREE_BIT) <= units;
           v = r + L)
        L += wv & ~IHP_FREE_BIT;
      while (next < table.count && (moved[next] || table.Block(next) < v)) next++;
      if (next < table.count && table.Block(next) == v && IsUsedBlock(heap, (WORD)v)) {
        // The block right after the run slides down.
        DWORD bl = Len(heap, v);
        memmove(heap + r * 4, heap + v * 4, bl * 4);
        table.SetValue(next, (WORD)r);
        moved[next] = true;
        next++;
        r += bl;
        continue;
      }
      // Else the highest unmoved block above that fits moves into the run.
      UINT pick = table.count;
      for (UINT k = table.count; k-- > next;) {
        if (moved[k] || table.Block(k) <= v || !IsUsedBlock(heap, table.Block(k))) continue;
        if (Len(heap, table.Block(k)) <= L) {
          pick = k;
          break;
        }
      }
      if (pick == table.count) break;
      DWORD from = table.Block(pick), bl = Len(heap, from);
      memmove(heap + r * 4, heap + from * 4, bl * 4);
      SetLen(heap, from, (WORD)(bl | IHP_FREE_BIT));
      table.SetValue(pick, (WORD)r);
      moved[pick] = true;
      r += bl;
      L -= bl;
      if (L == 0) break;
    }
    if (L) FormatRun(heap, r, r + L);
    u = r + L;
  }
  HSet(heap, ihFreeHead, 0);
  IhpShrinkSegment(heap, heapNumber);

  // Every item's value index and class store references follow their blocks.
  WORD limit = SlotWalkLimit(heap);
  TableMap map = {&table};
  for (WORD s = IHP_FIRST_ITEM; s != 0 && s < limit; s = IhpNextSlot(heap, s, 20)) {
    BYTE* item = heap + (DWORD)s * 4;
    if (!IsBlockOwnerRecord(item)) continue;
    if (!(item[oiFlags] & OIF_INLINE)) {
      WORD fresh = MapByTable(&map, GetWord(item, oiDataIndex));
      if (fresh) SetWord(item, oiDataIndex, fresh);
    }
    if (g_ihpClassHooks.remap) g_ihpClassHooks.remap(heap, s, MapByTable, &map);
  }
  return TRUE;
}
