// Fuzz target of the block reader: any bytes given to XELSETECCONTENTS must load or be refused
// without a fault, and a block that loads must write back and load again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "xel/xel20.h"

namespace {
// An input's value in the buffer of its kind: Number and DateTime inputs get a 13-byte NUMBER
// (zero), String and Any inputs a text in their growable buffer, which stays the library's.
int Value(HEC, HEXP, uint16_t size, void* result, const char* name) {
  if (size == 13) {
    memset(result, 0, 13);
    return 1;
  }
  return FUNSTRVARRESULT((XELSTRBUF*)result, size, name ? name : "");
}
intptr_t Resolve(const char*) { return (intptr_t)&Value; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HEC hec = XELCREATEEC(0, Resolve, nullptr, 0xFF & ~0x02);
  if (!hec) return 0;
  FUNDEFINEFUNCTIONS(hec);
  if (XELSETECCONTENTS(hec, (uint32_t)size, data, 1, nullptr)) {
    uint32_t n = XELGETECBLOCKSIZE(hec, 1);
    std::vector<uint8_t> out(n);
    uint32_t written = XELGETECBLOCK(hec, n, out.data());
    HEC again = XELCREATEEC(0, Resolve, nullptr, 0xFF & ~0x02);
    FUNDEFINEFUNCTIONS(again);
    XELSETECCONTENTS(again, written, out.data(), 1, nullptr);
    // The resolver gives input-value callbacks only: evaluate when no operator string is set,
    // that is when the 20 strings after the version byte are all empty.
    bool noOperators = written >= 21;
    for (uint32_t i = 1; i < 21 && i < written; i++) noOperators = noOperators && out[i] == 0;
    for (int i = 0; noOperators && i < XELGETEXPRESSIONCOUNT(again); i++) {
      uint8_t value[64];
      XELEVALUATEEXPRESSION(again, XELHEXPFROMORDINAL(again, i), sizeof value, value);
    }
    XELDESTROYEC(again);
  }
  XELDESTROYEC(hec);
  return 0;
}
