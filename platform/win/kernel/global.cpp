// Global memory: handles, selectors, lock counts, discarding, and the far-pointer mapping.
// Owns the block table (indexed by the handle's selector index), the selector table and the
// address map that turns a native pointer back into selector:offset. Selectors are
// (index << 3) | 7; a block over 64 KB holds consecutive ones. When a huge block grows and its
// next selectors are taken it gets a new range, and its old selectors stay as aliases, so that
// far pointers stored earlier keep working. Every layer that allocates memory calls this.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <unistd.h>

#include "platform/win/kernel/generation.h"
#include "platform/win/kernel/krnint.h"

namespace {

constexpr int kSelectors = 8192;             // index 0 is never used
constexpr DWORD kMaxBlock = 0x00FF0000;      // 16 MB less 64 KB, as the enhanced-mode limit
constexpr DWORD kSegment = 0x10000;

struct Block {
  WORD hMem = 0;
  WORD wSel = 0;                 // base selector of the current range
  WORD nSels = 0;
  std::vector<WORD> aliases;     // base selectors of earlier ranges (old far pointers)
  std::vector<WORD> aliasCounts;
  BYTE* pData = nullptr;
  DWORD cb = 0;
  DWORD cbCap = 0;
  UINT fuFlags = 0;              // allocation flags (GMEM_MOVEABLE, GMEM_DISCARDABLE, ...)
  BYTE cLock = 0;
  bool fDiscarded = false;
  int64_t lru = 0;
};

struct SelEntry {
  WORD hMem = 0;                 // 0 = free
  WORD wPart = 0;                // position inside the block
};

struct GlobalState {
  Block* blocks[kSelectors] = {};        // by handle index
  SelEntry sels[kSelectors];
  std::map<uintptr_t, WORD> byAddress;   // pData -> handle
  int rotor = 1;
  int64_t lruNewest = 0;
  int64_t lruOldest = 0;
};

}  // namespace

// Failures still to give (KrnFailAllocations): read without the lock on every allocation.
std::atomic<int> g_krnFailuresLeft{0};

namespace {
std::atomic<int>& g_nFail = g_krnFailuresLeft;

GlobalState& G() {
  static GlobalState* g = new GlobalState;   // never destroyed: blocks outlive static objects
  return *g;
}

constexpr WORD SelOfIndex(int i) { return (WORD)((i << 3) | 7); }
constexpr int IndexOfSel(WORD sel) { return sel >> 3; }

WORD SelectorsFor(DWORD cb) { return (WORD)std::max<DWORD>(1, (cb + kSegment - 1) / kSegment); }

}  // namespace

// Every change of a block's storage or selectors moves the generation on; a thread keeps what it
// last found for a few selectors and trusts it while the generation stands, so that reaching a
// block through its selector (the outline store does so for every item it reads) takes no lock.
std::atomic<DWORD> g_krnMemoryGeneration{1};
std::atomic<DWORD> g_krnBlockChanges[kSelectors];

namespace {
std::atomic<DWORD>& g_generation = g_krnMemoryGeneration;
// A change of the block whose handle is h: the generation moves on and h's count takes its value.
void Changed(HGLOBAL h) {
  DWORD now = g_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
  g_krnBlockChanges[IndexOfSel(h)].store(now, std::memory_order_release);
}
struct SelCache {
  WORD sel = 0;
  uint32_t gen = 0;
  BYTE* p = nullptr;
  DWORD cb = 0;
  WORD part = 0;
  bool handle = false;   // the selector is the block's handle
};
// Initial-exec: no lookup per access, 512 bytes of the static TLS reserve.
__attribute__((tls_model("initial-exec"))) thread_local SelCache t_selCache[32];

Block* Find(HGLOBAL h) {
  if ((h & 7) != 7)
    return nullptr;
  Block* b = G().blocks[IndexOfSel(h)];
  return (b && b->hMem == h) ? b : nullptr;
}

// Finds n consecutive free selector indices, starting at the rotor so that freed selectors are
// not reused at once (a stale far pointer then fails instead of reaching another block).
int TakeSelectors(int n, WORD hMem, int firstPart) {
  GlobalState& g = G();
  for (int pass = 0; pass < 2; pass++) {
    int start = pass == 0 ? g.rotor : 1;
    int limit = pass == 0 ? kSelectors : g.rotor + n;
    for (int i = start; i + n <= std::min(limit, kSelectors);) {
      int j = 0;
      while (j < n && g.sels[i + j].hMem == 0)
        j++;
      if (j == n) {
        for (int k = 0; k < n; k++)
          g.sels[i + k] = SelEntry{hMem, (WORD)(firstPart + k)};
        g.rotor = i + n < kSelectors ? i + n : 1;
        return i;
      }
      i += j + 1;
    }
  }
  return 0;
}

void ReleaseSelectors(WORD sel, int n) {
  for (int k = 0; k < n; k++)
    G().sels[IndexOfSel(sel) + k] = SelEntry{};
}

void Unmap(Block* b) {
  if (b->pData)
    G().byAddress.erase((uintptr_t)b->pData);
}

void Map(Block* b) {
  if (b->pData)
    G().byAddress[(uintptr_t)b->pData] = b->hMem;
}

// Gives the block cb bytes of storage, moving it when fMayMove and the capacity is too small.
// New bytes are always zeroed. With fRoomOnly the block gets room for cb bytes and keeps its
// size: only the bytes up to its size are copied and cleared, since the room past the size is
// cleared as the block grows into it and no size or far pointer reaches it before.
bool SetStorage(Block* b, DWORD cb, bool fMayMove, bool fRoomOnly = false) {
  if (b->pData && cb <= b->cbCap) {
    if (cb > b->cb)
      memset(b->pData + b->cb, 0, cb - b->cb);
    b->cb = cb;
    return true;
  }
  if (b->pData && !fMayMove)
    return false;
  DWORD cap = (cb + 15) & ~15u;
  // A block that grows again and again (an item heap taking one more step) gets half as much
  // room again, so that it is copied a few times, not at every step. Room past the size is
  // cleared when the block grows into it.
  if (b->pData && cb > b->cb) {
    DWORD room = std::min<DWORD>(b->cbCap + b->cbCap / 2, kMaxBlock);
    cap = std::max(cap, (room + 15) & ~15u);
  }
  BYTE* p = (BYTE*)malloc(cap ? cap : 16);
  if (!p)
    return false;
  DWORD keep = b->pData ? std::min(b->cb, cb) : 0;
  if (keep)
    memcpy(p, b->pData, keep);
  const DWORD size = fRoomOnly ? b->cb : cb;
  memset(p + keep, 0, ((size + 15) & ~15u) - keep);
  Unmap(b);
  free(b->pData);
  b->pData = p;
  b->cb = size;
  b->cbCap = cap;
  Map(b);
  return true;
}

// Makes the block's selector range cover cb bytes.
bool FitSelectors(Block* b, DWORD cb) {
  GlobalState& g = G();
  WORD need = SelectorsFor(cb);
  if (need <= b->nSels)
    return true;       // a shrinking block keeps its selectors: far pointers into them stay valid
  int base = IndexOfSel(b->wSel);
  bool free = base + need <= kSelectors;
  for (int k = b->nSels; free && k < need; k++)
    free = g.sels[base + k].hMem == 0;
  if (free) {
    for (int k = b->nSels; k < need; k++)
      g.sels[base + k] = SelEntry{b->hMem, (WORD)k};
    b->nSels = need;
    return true;
  }
  int i = TakeSelectors(need, b->hMem, 0);
  if (!i)
    return false;
  b->aliases.push_back(b->wSel);
  b->aliasCounts.push_back(b->nSels);
  b->wSel = SelOfIndex(i);
  b->nSels = need;
  return true;
}

}  // namespace

std::recursive_mutex& KrnGlobalMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

void KrnFailAllocations(int n) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  g_nFail.store(std::max(0, n), std::memory_order_relaxed);
}

BOOL KrnTakeAllocationFailureNow() {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  if (g_nFail.load(std::memory_order_relaxed) <= 0)
    return FALSE;
  g_nFail.fetch_sub(1, std::memory_order_relaxed);
  return TRUE;
}

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  if (cbAlloc > kMaxBlock || (cbAlloc == 0 && !(fuAlloc & GMEM_MOVEABLE)))
    return 0;
  if (KrnTakeAllocationFailure())
    return 0;
  int i = TakeSelectors(SelectorsFor(cbAlloc), 0, 0);
  if (!i)
    return 0;
  Block* b = new Block;
  b->hMem = SelOfIndex(i);
  b->wSel = b->hMem;
  b->nSels = SelectorsFor(cbAlloc);
  b->fuFlags = fuAlloc;
  b->lru = ++G().lruNewest;
  for (int k = 0; k < b->nSels; k++)
    G().sels[i + k].hMem = b->hMem;
  if (cbAlloc == 0) {
    b->fDiscarded = true;        // a moveable block of no size starts out discarded
  } else if (!SetStorage(b, cbAlloc, true)) {
    ReleaseSelectors(b->wSel, b->nSels);
    delete b;
    return 0;
  }
  G().blocks[i] = b;
  KrnForgetLocalHints(b->wSel);
  Changed(b->hMem);
  return b->hMem;
}

static HGLOBAL ReAlloc(HGLOBAL h, DWORD cb, UINT fuAlloc, bool fHook) {
  Block* b = Find(h);
  if (!b)
    return 0;
  if (fuAlloc & GMEM_MODIFY) {
    if (fuAlloc & GMEM_DISCARDABLE)
      b->fuFlags |= GMEM_DISCARDABLE;
    else
      b->fuFlags &= ~GMEM_DISCARDABLE;
    return h;
  }
  if (cb == 0) {
    if (!(fuAlloc & GMEM_MOVEABLE))
      return 0;
    return GlobalDiscard(h);
  }
  if (cb > kMaxBlock)
    return 0;
  bool fGrow = b->fDiscarded || cb > b->cb;
  if (fGrow && fHook && KrnTakeAllocationFailure())
    return 0;
  bool fMayMove = (b->fuFlags & GMEM_MOVEABLE) && b->cLock == 0;
  if (fuAlloc & GMEM_MOVEABLE)
    fMayMove = true;
  if (b->fDiscarded) {
    b->cb = 0;
    fMayMove = true;
  }
  if (!FitSelectors(b, cb))
    return 0;
  if (cb < b->cb || b->fDiscarded)
    KrnForgetLocalHints(b->wSel);   // bytes cut off or never there: not the heap it was
  if (!SetStorage(b, cb, fMayMove))
    return 0;
  b->fDiscarded = false;
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD cb, UINT fuAlloc) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  HGLOBAL r = ReAlloc(h, cb, fuAlloc, true);
  Changed(h);
  return r;
}

HGLOBAL KrnGlobalResize(HGLOBAL h, DWORD cb) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  HGLOBAL r = ReAlloc(h, cb, GMEM_MOVEABLE, false);
  Changed(h);
  return r;
}

BOOL KrnGlobalReserve(HGLOBAL h, DWORD cbCapacity) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b || b->fDiscarded)
    return FALSE;
  if (b->cbCap >= cbCapacity)
    return TRUE;
  bool ok = SetStorage(b, cbCapacity, true, true);
  Changed(h);
  return ok;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b)
    return h;
  Unmap(b);
  free(b->pData);
  ReleaseSelectors(b->wSel, b->nSels);
  for (size_t k = 0; k < b->aliases.size(); k++)
    ReleaseSelectors(b->aliases[k], b->aliasCounts[k]);
  G().blocks[IndexOfSel(h)] = nullptr;
  KrnForgetLocalHints(b->wSel);
  delete b;
  Changed(h);
  return 0;
}

void* GlobalLock(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b) {
    // A selector stands for its block, as Win16 code passes HIWORD of a far pointer.
    HGLOBAL hOwner = KrnSelectorToHandle(h);
    b = hOwner ? Find(hOwner) : nullptr;
  }
  if (!b || b->fDiscarded)
    return nullptr;
  if ((b->fuFlags & GMEM_MOVEABLE) && b->cLock < 0xFF)
    b->cLock++;
  b->lru = ++G().lruNewest;
  return b->pData;
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b) {
    HGLOBAL hOwner = KrnSelectorToHandle(h);
    b = hOwner ? Find(hOwner) : nullptr;
  }
  if (!b || !(b->fuFlags & GMEM_MOVEABLE))
    return FALSE;
  if (b->cLock > 0)
    b->cLock--;
  return b->cLock != 0;
}

DWORD GlobalSize(HGLOBAL h) {
  const SelCache& c = t_selCache[(h >> 3) & 31];
  if (c.sel == h && c.handle && c.gen == g_generation.load(std::memory_order_acquire))
    return c.cb;
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  return (b && !b->fDiscarded) ? b->cb : 0;
}

UINT GlobalFlags(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b)
    return GMEM_INVALID_HANDLE;
  UINT f = b->cLock;
  f |= b->fuFlags & (GMEM_DISCARDABLE | GMEM_DDESHARE);
  if (b->fDiscarded)
    f |= GMEM_DISCARDED;
  return f;
}

DWORD GlobalHandle(WORD wSel) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  HGLOBAL h = KrnSelectorToHandle(wSel);
  Block* b = Find(h);
  return b ? MAKELONG(h, b->wSel) : 0;
}

HGLOBAL KrnSelectorToHandle(WORD wSel) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  if ((wSel & 7) != 7 || IndexOfSel(wSel) == 0)
    return 0;
  return G().sels[IndexOfSel(wSel)].hMem;
}

WORD KrnGlobalSelector(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  return b ? b->wSel : 0;
}

HGLOBAL GlobalDiscard(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b || !(b->fuFlags & GMEM_MOVEABLE) || b->cLock != 0)
    return 0;
  Unmap(b);
  free(b->pData);
  b->pData = nullptr;
  b->cb = b->cbCap = 0;
  b->fDiscarded = true;
  KrnForgetLocalHints(b->wSel);
  Changed(h);
  return h;
}

DWORD GlobalCompact(DWORD dwMinFree) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  if (dwMinFree > 0) {
    std::vector<Block*> victims;
    for (Block* b : G().blocks)
      if (b && !b->fDiscarded && (b->fuFlags & GMEM_DISCARDABLE) && b->cLock == 0)
        victims.push_back(b);
    std::sort(victims.begin(), victims.end(),
              [](const Block* a, const Block* b) { return a->lru < b->lru; });
    for (Block* b : victims)
      GlobalDiscard(b->hMem);
  }
  return std::min<DWORD>(GetFreeSpace(0), kMaxBlock);
}

void GlobalFix(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (b && (b->fuFlags & GMEM_MOVEABLE) && b->cLock < 0xFF)
    b->cLock++;
}

void GlobalUnfix(HGLOBAL h) {
  GlobalUnlock(h);
}

HGLOBAL GlobalLRUNewest(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b)
    return 0;
  b->lru = ++G().lruNewest;
  return h;
}

HGLOBAL GlobalLRUOldest(HGLOBAL h) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  Block* b = Find(h);
  if (!b)
    return 0;
  b->lru = --G().lruOldest;
  return h;
}

DWORD GetFreeSpace(UINT) {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  uint64_t bytes = (pages > 0 && size > 0) ? (uint64_t)pages * (uint64_t)size : 0x1000000;
  return (DWORD)std::min<uint64_t>(bytes, 0x10000000);
}

namespace {
// KrnSelectorData when the cache entry does not hold the selector at this generation: the entry
// made anew under the lock.
__attribute__((noinline)) BYTE* SelectorDataMissed(WORD wSel, uint32_t gen, DWORD* pcb, WORD* pwPart) {
  SelCache& c = t_selCache[(wSel >> 3) & 31];
  {
    std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
    if ((wSel & 7) != 7 || IndexOfSel(wSel) == 0)
      return nullptr;
    const SelEntry& e = G().sels[IndexOfSel(wSel)];
    Block* b = Find(e.hMem);
    if (!b || b->fDiscarded)
      return nullptr;
    c = SelCache{wSel, gen, b->pData, b->cb, e.wPart, e.hMem == wSel};
  }
  if (pcb)
    *pcb = c.cb;
  if (pwPart)
    *pwPart = c.part;
  return c.p;
}
}  // namespace

// The hit of the cache stays small (no lock, no frame to unwind): most calls are hits.
BYTE* KrnSelectorData(WORD wSel, DWORD* pcb, WORD* pwPart) {
  const SelCache& c = t_selCache[(wSel >> 3) & 31];
  uint32_t gen = g_generation.load(std::memory_order_acquire);
  if (c.sel != wSel || c.gen != gen)
    return SelectorDataMissed(wSel, gen, pcb, pwPart);
  if (pcb)
    *pcb = c.cb;
  if (pwPart)
    *pwPart = c.part;
  return c.p;
}

void* FarToNative(FARPTR fp) {
  DWORD cb = 0;
  WORD wPart = 0;
  BYTE* p = KrnSelectorData(SELECTOROF(fp), &cb, &wPart);
  if (!p)
    return nullptr;
  DWORD off = (DWORD)wPart * kSegment + OFFSETOF(fp);
  return off <= cb ? p + off : nullptr;
}

FARPTR NativeToFar(const void* p) {
  std::lock_guard<std::recursive_mutex> lock(KrnGlobalMutex());
  if (!p)
    return 0;
  auto& byAddress = G().byAddress;
  auto it = byAddress.upper_bound((uintptr_t)p);
  if (it == byAddress.begin())
    return 0;
  --it;
  Block* b = Find(it->second);
  if (!b || b->fDiscarded)
    return 0;
  uintptr_t off = (uintptr_t)p - it->first;
  if (off > b->cb || off / kSegment >= b->nSels)
    return 0;
  return MAKELP((WORD)(b->wSel + (off / kSegment) * KRN_AHINCR), (WORD)(off % kSegment));
}

FARPTR KrnFarAdd(FARPTR fp, LONG lDelta) {
  int64_t linear = (int64_t)IndexOfSel(SELECTOROF(fp)) * kSegment + OFFSETOF(fp) + lDelta;
  if (linear < 0)
    return 0;
  WORD sel = (WORD)(((linear / kSegment) << 3) | (SELECTOROF(fp) & 7));
  return MAKELP(sel, (WORD)(linear % kSegment));
}
