// Fuzz target: a sound item heap image with items, value blocks, holes and freed slots is
// damaged byte by byte from the input, as a broken application file would deliver it. An image
// that passes the load check must then take allocations, frees, slot growth with block moves
// and compaction without reading or writing outside the heap.
#include <cstring>
#include <vector>

#include "outline/heap.h"
#include "shell/mem.h"

static std::vector<BYTE> BuildBase() {
  BYTE* heap = IhpCreate(GHND, 40, IhpMoveCallback);
  IhpAllocSlot(heap, 24, 0);
  std::vector<WORD> items;
  for (int i = 0; i < 40; i++) {
    WORD slot = IhpAllocSlot(heap, 19, 0);
    SetWord(heap, ohItemLimit, (WORD)(slot + 1));
    BYTE* item = IhpHugePtr(heap, slot);
    memset(item, 0, 19);
    SetWord(item, oiType, (WORD)(1 + i));
    WORD block = IhpAllocBlock(heap, (DWORD)(3 + i * 5 % 60), 0);
    item = IhpHugePtr(heap, slot);
    SetWord(item, oiDataIndex, block);
    SetWord(item, oiDataLength, (WORD)(3 + i * 5 % 60));
    memset(IhpUnitPtr(heap, block), 'a' + i % 26, 3 + i * 5 % 60);
    items.push_back(slot);
  }
  SetWord(heap, ohFirstItem, 10);
  for (size_t i = 0; i < items.size(); i += 4) {   // holes and freed slots
    BYTE* item = IhpHugePtr(heap, items[i]);
    IhpFreeBlock(heap, GetWord(item, oiDataIndex));
    item[oiFlags] = OIF_FREE;
    SetWord(item, oiPrev, GetWord(heap, ohFreeItem));
    SetWord(heap, ohFreeItem, items[i]);
  }
  std::vector<BYTE> image(heap, heap + IhpHeapBytes(heap));
  IhpDestroy(heap);
  return image;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<BYTE> base = BuildBase();
  BYTE* heap = IhpCreate(GHND, (DWORD)base.size(), IhpMoveCallback);
  if (!heap) return 0;
  HGLOBAL handle = IhpGetHandle(heap);
  memcpy(heap, base.data(), base.size());
  for (size_t i = 0; i < size; i++) {
    size_t off = ((size_t)data[i] * 2654435761u + i * 40503u) % base.size();
    heap[off] = (BYTE)(data[i] ^ (i * 31));
  }
  IhpSetHandleAndCallback(heap, handle, IhpMoveCallback);   // as loading does
  if (IhpCheckImage(heap)) {
    for (int i = 0; i < 8; i++) {
      WORD b = IhpAllocBlock(heap, (DWORD)(size > (size_t)i ? data[i] : i * 13), 0);
      if (i % 3 == 0) IhpFreeBlock(heap, b);
      if (size > (size_t)i + 8) IhpFreeBlock(heap, (WORD)(data[i + 8] * 3));
    }
    for (int i = 0; i < 30; i++) IhpAllocSlot(heap, 19, 0);
    IhpCompact(heap, 0);
    IhpAllocBlock(heap, 100, 0);
    IhpUsedBytes(heap);
  }
  IhpDestroy(heap);
  return 0;
}
