// Fuzz target of the Lumora readers: any bytes, split by the first byte into a query definition
// and column settings as an application file may hold them, must read or be refused cleanly;
// what was read must give its statements.
#include <cstddef>
#include <cstdint>

#include "fed/lumora.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = 1 + (size_t)data[0] * 2;
  if (split > size) split = size;
  const BYTE* def = data + 1;
  size_t defLen = split - 1;
  LumoraTable t;
  t.name = "tblFuzz";
  std::string entry;
  WobLumoraListEntry(def, defLen, LQT_FURTHER + 1, &entry);
  if (!WobLumoraReadDef(def, defLen, &t.def)) return 0;
  if (!WobLumoraReadSettings(data + split, size - split, &t.columns)) return 0;
  for (DWORD brand : {1u, 10u}) {
    WobLumoraSelectText(t, brand, " a = :b ");
    WobLumoraDelete(t, brand);
    WobLumoraInsert(t, brand);
    WobLumoraUpdate(t, brand);
  }
  return 0;
}
