// Fuzz target: array bounds, element sizes and indices come from application files (variable
// descriptors) and from built-in arguments. The input is a stream of array operations on a few
// arrays; whatever the numbers say, every slot and element handed out must lie inside its data
// block, refused operations must leave the arrays usable, and freeing must end with none left.
#include <cstring>
#include <vector>

#include "runtime/array.h"
#include "runtime/strheap.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() { return n ? (n--, *p++) : 0; }
  uint16_t Word() { return (uint16_t)(Byte() | Byte() << 8); }
  int32_t Long() { return (int32_t)((uint32_t)Word() | (uint32_t)Word() << 16); }
  // Mostly small values, sometimes any 32-bit one.
  int32_t Bound() { return Byte() & 1 ? Long() : (int16_t)Word() % 300; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = HSInitHeaps();
  static std::vector<BYTE> buffer(0x10000);
  if (!ready) return 0;
  Reader r{data, size};
  HARRAY arrays[6] = {};
  static const BYTE kKinds[] = {ARRK_NUMBER, ARRK_STRING, ARRK_HANDLE, ARRK_DATETIME, ARRK_LONG};
  for (int steps = 0; r.n && steps < 200; steps++) {
    BYTE op = r.Byte();
    HARRAY& h = arrays[op % 6];
    switch ((op / 6) % 7) {
      case 0: {
        WORD elementSize = r.Byte() & 1 ? r.Word() : r.Byte() % 40;
        int32_t lower = r.Bound();
        int32_t upper = r.Byte() & 1 ? ARR_DYNAMIC : r.Bound();
        BYTE kind = kKinds[r.Byte() % 5];
        if (h) ArrFree(h);
        h = ArrCreate(elementSize, lower, upper, kind, 0);
        break;
      }
      case 1: ArrSetBounds(h, r.Bound(), r.Byte() & 1 ? ARR_DYNAMIC : r.Bound()); break;
      case 2: {
        BYTE* slot = ArrGetSlot(h, r.Bound(), r.Byte() & 1);
        WORD elementSize = 0;
        if (slot && ArrGetInfo(h, nullptr, &elementSize, nullptr, nullptr)) {
          // The whole slot is ours to read.
          volatile BYTE sum = 0;
          for (int i = 0; i < elementSize + ARR_SLOT_OVERHEAD; i++) sum = (BYTE)(sum + slot[i]);
        }
        break;
      }
      case 3: {
        BYTE kind = 0;
        if (!ArrGetInfo(h, &kind, nullptr, nullptr, nullptr) || kind == ARRK_STRING) break;
        WORD length = r.Word();
        ArrSetElement(length, buffer.data(), r.Bound(), h);
        break;
      }
      case 4: {
        WORD length = r.Word();
        ArrGetElement(&length, buffer.data(), r.Bound(), h);
        break;
      }
      case 5: {
        int32_t first = r.Bound();
        ArrReleaseElements(h, first, r.Bound());
        ArrInitElements(h, first, r.Bound());
        break;
      }
      default: {
        BYTE* element = ArrElementData(h, r.Bound(), -1);
        WORD elementSize = 0;
        if (element && ArrGetInfo(h, nullptr, &elementSize, nullptr, nullptr)) memset(element, 0, elementSize);
        break;
      }
    }
  }
  if (!RunFreeAllArrays() || ArrCount() != 0) __builtin_trap();
  return 0;
}
