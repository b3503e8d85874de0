// Fuzz target: a local heap image as an application file could carry it, damaged at the places
// the input names, then used. Every address the heap hands out must lie inside its segment,
// and nothing may crash or read outside it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/kernel/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL hSeg = GlobalAlloc(GMEM_MOVEABLE, 2048);
  WORD wSel = KrnGlobalSelector(hSeg);
  if (!LocalInit(wSel, 16, 2047))
    abort();
  KrnLocalHeapScope scope(wSel);
  std::vector<HLOCAL> handles;
  for (UINT cb : {10u, 40u, 200u, 7u, 64u})
    handles.push_back(LocalAlloc(cb % 2 ? LMEM_FIXED : LMEM_MOVEABLE, cb));
  LocalFree(handles[2]);

  // Damage: each 3 input bytes set one byte of the image (offset, value).
  BYTE* base = (BYTE*)GlobalLock(hSeg);
  GlobalUnlock(hSeg);
  DWORD cbSeg = GlobalSize(hSeg);
  for (size_t i = 0; i + 3 <= size && i < 300; i += 3)
    base[GetWord(data, i) % cbSeg] = data[i + 2];

  // Use: the old handles, handles taken from the input, and new allocations.
  for (size_t i = 0; i + 2 <= size && i < 64; i += 2)
    handles.push_back(GetWord(data, i));
  for (size_t k = 0; k < handles.size(); k++) {
    HLOCAL h = handles[k];
    base = (BYTE*)GlobalLock(hSeg);
    GlobalUnlock(hSeg);
    cbSeg = GlobalSize(hSeg);
    BYTE* p = (BYTE*)LocalLock(h);
    UINT cb = LocalSize(h);
    if (p && (p < base || p + cb > base + cbSeg))
      abort();
    if (p)
      memset(p, 0xA5, cb);
    LocalUnlock(h);
    LocalFlags(h);
    switch (k % 4) {
      case 0: LocalReAlloc(h, 1 + (UINT)(k * 37 % 900), LMEM_MOVEABLE); break;
      case 1: LocalFree(h); break;
      case 2: LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)(k * 53 % 700)); break;
      default: LocalCompact((UINT)(k * 91)); break;
    }
  }
  KRNHEAPINFO info;
  KrnLocalHeapInfo(0, &info);
  GlobalFree(hSeg);
  return 0;
}
