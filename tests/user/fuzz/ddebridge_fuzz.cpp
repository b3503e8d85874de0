// Fuzz target of the DDE bridge's reader: any bytes are read or refused without reaching outside
// them, and a packet read is written back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win/user/usrint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UsrDdePacket packet;
  if (!UsrDdeRead(data, size, &packet)) return 0;
  std::vector<BYTE> again;
  if (!UsrDdeWrite(packet, &again) || again.size() != size ||
      !std::equal(again.begin(), again.end(), data))
    abort();
  return 0;
}
