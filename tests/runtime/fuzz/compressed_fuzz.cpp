// Fuzz target: compressed strings come back from files and databases, so KorStrUncompress reads
// outside bytes. The first input byte picks the case: the rest of the input uncompressed as it
// is, or compressed first and then damaged at the places the next bytes name. Whatever the
// bytes, an uncompress either refuses and leaves the string as it was, or gives a string of the
// size its header claims; what compress made always comes back whole.
#include <cstring>
#include <string>

#include "builtins/table.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/strheap.h"

namespace {

HSTRING Make(const std::string& bytes) {
  HSTRING h = HSCreate((LONG)bytes.size());
  if (!h || !HSAssign(h, bytes.data(), (LONG)bytes.size())) return 0;
  HSAddRef(h);
  return h;
}
std::string Bytes(HSTRING h) {
  LONG size = 0;
  const char* p = HSLock(h, &size);
  std::string s = p ? std::string(p, (size_t)size) : "";
  if (p) HSUnlock(h);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = HSInitHeaps();
  if (!ready || size < 1 || size > 1 << 16) return 0;
  auto compress = KrnProcAs<WORD(HSTRING*)>(KorBuiltinTable()[551 - 1]);
  auto uncompress = KrnProcAs<WORD(HSTRING*)>(KorBuiltinTable()[552 - 1]);
  std::string input((const char*)data + 1, size - 1);
  if (input.empty()) input.push_back(0);
  HSTRING v = Make(input);
  if (!v) return 0;
  if (data[0] & 1) {
    if (!compress(&v)) __builtin_trap();
    std::string packed = Bytes(v);
    HSTRING copy = Make(packed);
    if (!uncompress(&copy) || Bytes(copy) != input) __builtin_trap();
    HSRelease(copy);
    // Damage: pairs of (position, value) from the input's first bytes.
    for (size_t i = 0; i + 1 < input.size() && i < 8; i += 2)
      packed[(BYTE)input[i] % packed.size()] = input[i + 1];
    HSRelease(v);
    v = Make(packed);
    if (!v) return 0;
  }
  std::string before = Bytes(v);
  HSTRING old = v;
  if (uncompress(&v)) {
    DWORD claimed = (BYTE)before[6] | (BYTE)before[7] << 8 | (BYTE)before[8] << 16 | (DWORD)(BYTE)before[9] << 24;
    if ((DWORD)HSLength(v) != claimed) __builtin_trap();
  } else if (v != old || Bytes(v) != before) {
    __builtin_trap();
  }
  HSRelease(v);
  return 0;
}
