// Sub-heaps: MemSubHeapCreate/Destroy make and free the segment; the other calls run the
// kernel's Local* functions with the segment as the current local heap and give far handles and
// far addresses back. Kernel only, so that the formula library can link this file alone.
#include "shell/subheap.h"

// Carves many small blocks out of one global segment. MemSubHeapCreate comes first, and the
// selector it returns is the segment argument of the other calls. Those that touch a block hold a
// KrnLocalHeapScope while they run, because the Local* functions work on the current local heap.
// Far handles pair the local handle with the segment, and a zero segment or handle is turned away
// before the heap is entered. MemSubHeapDestroy drops all blocks at once.
WORD MemSubHeapCreate(UINT reserve, UINT size) {
  DWORD total = (DWORD)reserve + size;
  if (size == 0 || total > 0x10000) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  if (!h) return 0;
  if (!GlobalLock(h)) {
    GlobalFree(h);
    return 0;
  }
  WORD segment = KrnGlobalSelector(h);
  // The last offset must fit a word: reserve 0x100 and size 0xFF00 make 0x10000, the largest total
  // accepted, and end at 0xFFFF.
  if (!segment || !LocalInit(segment, reserve, total - 1)) {
    GlobalUnlock(h);
    GlobalFree(h);
    return 0;
  }
  return segment;
}

BOOL MemSubHeapDestroy(WORD segment) {
  // Only the selector is kept by callers, so the handle is looked up from it; an unknown selector
  // frees nothing.
  HGLOBAL h = KrnSelectorToHandle(segment);
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
  return 1;
}

DWORD MemSubHeapAlloc(WORD segment, UINT flags, UINT bytes) {
  WORD offset = 0;
  return MemSubHeapAllocAt(segment, flags, bytes, &offset);
}

DWORD MemSubHeapAllocAt(WORD segment, UINT flags, UINT bytes, WORD* offset) {
  *offset = 0;
  if (!segment) return 0;
  KrnLocalHeapScope scope(segment);
  HLOCAL h = KrnLocalAllocAt(flags, bytes, offset);
  return h ? MAKELONG(h, segment) : 0;
}

DWORD MemSubHeapReAlloc(WORD segment, WORD handle, UINT bytes, UINT flags) {
  if (!segment || !handle) return 0;
  KrnLocalHeapScope scope(segment);
  HLOCAL h = LocalReAlloc(handle, bytes, flags);
  return h ? MAKELONG(h, segment) : 0;
}

BOOL MemSubHeapFree(WORD segment, WORD handle) {
  if (segment && handle) {
    KrnLocalHeapScope scope(segment);
    LocalFree(handle);
  }
  return 1;
}

FARPTR MemSubHeapLock(WORD segment, WORD handle) {
  if (!segment || !handle) return 0;
  KrnLocalHeapScope scope(segment);
  if (!LocalLock(handle)) return 0;
  WORD offset = KrnLocalOffset(handle);
  return offset ? MAKELP(segment, offset) : 0;
}

BOOL MemSubHeapUnlock(WORD segment, WORD handle) {
  if (segment && handle) {
    KrnLocalHeapScope scope(segment);
    LocalUnlock(handle);
  }
  return 1;
}

UINT MemSubHeapSize(WORD segment, WORD handle) {
  if (!segment || !handle) return 0;
  KrnLocalHeapScope scope(segment);
  return LocalSize(handle);
}

FARPTR MemSubHeapDeref(WORD segment, WORD handle) {
  if (!segment || !handle) return 0;
  KrnLocalHeapScope scope(segment);
  // Unlike MemSubHeapLock, this takes no lock, so no MemSubHeapUnlock may follow.
  WORD offset = KrnLocalOffset(handle);
  return offset ? MAKELP(segment, offset) : 0;
}
