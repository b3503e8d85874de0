// Fuzz target for explode: any input either expands within the destination or fails with an
// error code; the same input imploded at each dictionary size must expand back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dcl/dcl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Expand as a stream into a destination with a guard zone behind it.
  const size_t room = 1 << 16, guard = 64;
  std::vector<BYTE> out(room + guard, 0xA5);
  size_t produced = 0;
  DclExplodeMem(out.data(), room, data, size, &produced);
  if (produced > room) abort();
  for (size_t i = room; i < room + guard; i++)
    if (out[i] != 0xA5) abort();

  // Implode and explode the input as plain data.
  if (size > 1 << 16) return 0;
  static const unsigned kDicts[] = {1024, 2048, 4096};
  unsigned dict = kDicts[size % 3];
  std::vector<BYTE> packed(size + size / 8 + 64);
  size_t packedLen = 0;
  if (DclImplodeMem(packed.data(), packed.size(), data, size, DCL_BINARY, dict, &packedLen) != DCL_OK)
    abort();
  std::vector<BYTE> back(size + 1);
  size_t backLen = 0;
  if (DclExplodeMem(back.data(), back.size(), packed.data(), packedLen, &backLen) != DCL_OK ||
      backLen != size || memcmp(back.data(), data, size) != 0)
    abort();
  return 0;
}
