// Memory services: MemGlobalAlloc/MemGlobalReAlloc with compact-and-retry and the low-memory
// dialog, MemLocalAlloc/MemLocalReAlloc, and the far blocks of MemAlloc with their pool control
// state: the control sub-heap, the 512-entry pool table and the pool records in most-recently-
// used order. Records are byte layouts in the control sub-heap, linked by far pointers.
#include "shell/mem.h"

#include <cstring>

// Pool record, 12 bytes in the control sub-heap.
enum : WORD {
  prNext = 0,      // far pointer to the next record
  prCount = 4,     // blocks in use
  prPool = 6,      // pool number 1-511
  prSegment = 8,   // segment of the pool's sub-heap
  prFull = 10,     // 1 when the last allocation in this pool failed
  prSize = 12,
};
static const UINT kPoolTableBytes = 2048;       // 512 far pointers; entry 0 is never used
static const UINT kPoolReserve = 16;     // a pool sub-heap: reserve 16, 128 bytes, grows to 64 KB
static const UINT kPoolHeapBytes = 128;

static WORD g_memControl = 0;       // the control sub-heap's segment
static FARPTR g_memPoolTable = 0;   // the pool table
static FARPTR g_memPoolList = 0;    // first pool record

static BYTE* Native(FARPTR fp) { return (BYTE*)FarToNative(fp); }

// ---- global and local blocks ------------------------------------------------------------------

// Asks the user after an allocation failed; returns only for Retry.
static void MemAskRetry() {
  int button = MaiLowMemoryDialog();
  if (button == 1) return;
  if (button == -1) MemErrorBox(0, IDS_NOMEMEXIT);
  MaiHaltApplication();
}

HGLOBAL MemGlobalAlloc(UINT flags, DWORD size) {
  for (;;) {
    HGLOBAL h = GlobalAlloc(flags, size);
    if (h || size == 0) return h;
    GlobalCompact((DWORD)-1);
    h = GlobalAlloc(flags, size);
    if (h) return h;
    MemAskRetry();
  }
}

HGLOBAL MemGlobalReAlloc(HGLOBAL handle, DWORD size, UINT flags) {
  for (;;) {
    HGLOBAL h = GlobalReAlloc(handle, size, flags);
    if (h || size == 0) return h;
    GlobalCompact((DWORD)-1);
    HGLOBAL fresh = GlobalAlloc(flags & ~GMEM_MODIFY, size);
    if (fresh) {
      DWORD old = GlobalSize(handle);
      DWORD keep = old < size ? old : size;
      BYTE* src = (BYTE*)GlobalLock(handle);
      BYTE* dst = (BYTE*)GlobalLock(fresh);
      if (src && dst) memcpy(dst, src, keep);
      if (dst) GlobalUnlock(fresh);
      for (int i = 0; i < 256 && (GlobalFlags(handle) & GMEM_LOCKCOUNT); i++) GlobalUnlock(handle);
      GlobalFree(handle);
      return fresh;
    }
    MemAskRetry();
  }
}

HLOCAL MemLocalAlloc(UINT flags, UINT bytes) {
  KrnLocalHeapScope scope(0);
  return LocalAlloc(flags, bytes);
}

HLOCAL MemLocalReAlloc(HLOCAL handle, UINT bytes, UINT flags) {
  KrnLocalHeapScope scope(0);
  return LocalReAlloc(handle, bytes, flags);
}

// ---- far blocks -------------------------------------------------------------------------------

static BOOL MemEnsureControl() {
  if (g_memControl) return TRUE;
  WORD seg = MemSubHeapCreate(16, 128);
  if (!seg) return FALSE;
  DWORD table = MemSubHeapAlloc(seg, LPTR, kPoolTableBytes);
  if (!table) {
    MemSubHeapDestroy(seg);
    return FALSE;
  }
  g_memControl = seg;
  g_memPoolTable = MemSubHeapDeref(seg, LOWORD(table));
  g_memPoolList = 0;
  return TRUE;
}

static FARPTR PoolEntry(WORD pool) { return GetDword(Native(g_memPoolTable), (size_t)pool * 4); }
static void SetPoolEntry(WORD pool, FARPTR rec) {
  SetDword(Native(g_memPoolTable), (size_t)pool * 4, rec);
}

// Unlinks rec from the pool list (prev is the record before it, 0 at the front).
static void PoolUnlink(FARPTR prev, FARPTR rec) {
  FARPTR next = GetDword(Native(rec), prNext);
  if (prev) SetDword(Native(prev), prNext, next);
  else g_memPoolList = next;
}

static void PoolToFront(FARPTR prev, FARPTR rec) {
  if (!prev) return;
  PoolUnlink(prev, rec);
  SetDword(Native(rec), prNext, g_memPoolList);
  g_memPoolList = rec;
}

// The far address of a fixed block from its far handle in a sub-heap.
static FARPTR FixedAddress(DWORD farHandle) {
  return MemSubHeapDeref(HIWORD(farHandle), LOWORD(farHandle));
}

static FARPTR MemMarkBlock(FARPTR block, WORD header) {
  SetWord(Native(block), 0, header);
  return block + 2;
}

static FARPTR MemAllocSmall(DWORD size) {
  UINT n = (UINT)size + 2;
  FARPTR prev = 0;
  for (FARPTR rec = g_memPoolList; rec;) {
    BYTE* r = Native(rec);
    FARPTR next = GetDword(r, prNext);
    if (!GetWord(r, prFull)) {
      DWORD fh = MemSubHeapAlloc(GetWord(r, prSegment), LPTR, n);
      if (fh) {
        PoolToFront(prev, rec);
        r = Native(rec);
        SetWord(r, prCount, (WORD)(GetWord(r, prCount) + 1));
        return MemMarkBlock(FixedAddress(fh), (WORD)(MEM_HDR_GLOBAL + GetWord(r, prPool)));
      }
      SetWord(r, prFull, 1);
    }
    prev = rec;
    rec = next;
  }
  // A new pool.
  WORD pool = 0;
  for (WORD i = 1; i <= MEM_MAX_POOLS; i++)
    if (PoolEntry(i) == 0) {
      pool = i;
      break;
    }
  if (!pool) return 0;
  DWORD recHandle = MemSubHeapAlloc(g_memControl, LPTR, prSize);
  if (!recHandle) return 0;
  FARPTR rec = FixedAddress(recHandle);
  WORD seg = MemSubHeapCreate(kPoolReserve, kPoolHeapBytes);
  DWORD fh = seg ? MemSubHeapAlloc(seg, LPTR, n) : 0;
  if (!fh) {
    if (seg) MemSubHeapDestroy(seg);
    MemSubHeapFree(g_memControl, LOWORD(recHandle));
    return 0;
  }
  BYTE* r = Native(rec);
  SetWord(r, prSegment, seg);
  SetWord(r, prCount, 1);
  SetWord(r, prPool, pool);
  SetWord(r, prFull, 0);
  SetDword(r, prNext, g_memPoolList);
  g_memPoolList = rec;
  SetPoolEntry(pool, rec);
  return MemMarkBlock(FixedAddress(fh), (WORD)(MEM_HDR_GLOBAL + pool));
}

static FARPTR MemAllocGlobal(DWORD size) {
  if (size > 0x7FFFFFF0) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 2);
  if (!h) return 0;
  if (!GlobalLock(h)) {
    GlobalFree(h);
    return 0;
  }
  return MemMarkBlock(MAKELP(KrnGlobalSelector(h), 0), MEM_HDR_GLOBAL);
}

FARPTR MemAlloc(DWORD size) {
  if (size == 0) return 0;
  if (!MemEnsureControl()) return 0;
  if (size < MEM_SMALL_LIMIT) {
    FARPTR p = MemAllocSmall(size);
    if (p) return p;
  }
  return MemAllocGlobal(size);
}

// The header word of a MemAlloc block; 0 when the address is not one.
static WORD MemHeader(FARPTR block) {
  if (!block || OFFSETOF(block) < 2) return 0;
  BYTE* p = Native(block - 2);
  if (!p) return 0;
  WORD header = GetWord(p, 0);
  return (header & ~MEM_HDR_POOL_MASK) == MEM_HDR_GLOBAL ? header : 0;
}

// The pool record of pool n and the record before it in the list.
static FARPTR PoolFind(WORD pool, FARPTR* prevOut) {
  FARPTR want = pool ? PoolEntry(pool) : 0;
  FARPTR prev = 0;
  for (FARPTR rec = g_memPoolList; rec; rec = GetDword(Native(rec), prNext)) {
    if (rec == want) {
      *prevOut = prev;
      return rec;
    }
    prev = rec;
  }
  return 0;
}

// The local handle of a pool block from its address.
static WORD PoolBlockHandle(WORD seg, FARPTR blockHeader) {
  KrnLocalHeapScope scope(seg);
  return LocalHandle(Native(blockHeader));
}

void MemFree(FARPTR block) {
  WORD header = MemHeader(block);
  if (!header) return;
  WORD pool = header & MEM_HDR_POOL_MASK;
  if (pool == 0) {
    HGLOBAL h = KrnSelectorToHandle(SELECTOROF(block));
    GlobalUnlock(h);
    GlobalFree(h);
    return;
  }
  FARPTR prev = 0;
  FARPTR rec = PoolFind(pool, &prev);
  if (!rec) return;
  BYTE* r = Native(rec);
  WORD seg = GetWord(r, prSegment);
  MemSubHeapFree(seg, PoolBlockHandle(seg, block - 2));
  r = Native(rec);
  SetWord(r, prFull, 0);
  WORD count = GetWord(r, prCount);
  if (count) count--;
  SetWord(r, prCount, count);
  if (count == 0 && rec != g_memPoolList) {
    // An empty pool behind the front goes; the front one stays for the next allocation.
    SetPoolEntry(pool, 0);
    PoolUnlink(prev, rec);
    MemSubHeapDestroy(seg);
    KrnLocalHeapScope scope(g_memControl);
    LocalFree(LocalHandle(Native(rec)));
  }
}

DWORD MemSize(FARPTR block) {
  WORD header = MemHeader(block);
  if (!header) return 0;
  WORD pool = header & MEM_HDR_POOL_MASK;
  if (pool == 0) {
    DWORD size = GlobalSize(KrnSelectorToHandle(SELECTOROF(block)));
    return size >= 2 ? size - 2 : 0;
  }
  FARPTR prev = 0;
  FARPTR rec = PoolFind(pool, &prev);
  if (!rec) return 0;
  WORD seg = GetWord(Native(rec), prSegment);
  UINT size = MemSubHeapSize(seg, PoolBlockHandle(seg, block - 2));
  return size >= 2 ? size - 2 : 0;
}

FARPTR MemReAlloc(FARPTR block, DWORD size) {
  if (!block) return MemAlloc(size);
  if (size == 0) {
    MemFree(block);
    return 0;
  }
  WORD header = MemHeader(block);
  if (!header) return 0;
  WORD pool = header & MEM_HDR_POOL_MASK;
  DWORD oldSize = MemSize(block);
  if (pool != 0 && size < MEM_SMALL_LIMIT) {
    FARPTR prev = 0;
    FARPTR rec = PoolFind(pool, &prev);
    if (rec) {
      WORD seg = GetWord(Native(rec), prSegment);
      WORD h = PoolBlockHandle(seg, block - 2);
      // A fixed block is resized in place or not at all.
      if (MemSubHeapReAlloc(seg, h, (UINT)size + 2, LMEM_ZEROINIT)) {
        if (size > oldSize) memset(Native(block) + oldSize, 0, size - oldSize);
        return block;
      }
    }
  } else if (pool == 0 && size >= MEM_SMALL_LIMIT) {
    HGLOBAL h = KrnSelectorToHandle(SELECTOROF(block));
    GlobalUnlock(h);
    HGLOBAL h2 = GlobalReAlloc(h, size + 2, GMEM_MOVEABLE | GMEM_ZEROINIT);
    HGLOBAL now = h2 ? h2 : h;
    if (GlobalLock(now) && h2) {
      if (size > oldSize) memset(Native(MAKELP(KrnGlobalSelector(now), 2)) + oldSize, 0, size - oldSize);
      return MAKELP(KrnGlobalSelector(now), 2);
    }
  }
  FARPTR fresh = MemAlloc(size);
  if (!fresh) return 0;
  memcpy(Native(fresh), Native(block), oldSize < size ? oldSize : size);
  MemFree(block);
  return fresh;
}
