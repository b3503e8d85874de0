// Fuzz target: a stored view layout as a damaged application file would deliver it. The entries
// the checker trusts must lie inside the record, be at least 23 bytes long, follow each other
// and hold their caption's NUL.
#include <cstdlib>
#include <cstring>

#include "editor/view.h"

extern "C" int LLVMFuzzerTestOneInput(const BYTE* data, size_t size) {
  if (size > 0xFFFF) return 0;
  std::vector<WORD> entries = OedLayoutEntries(data, (DWORD)size);
  DWORD next = vlFirstEntry;
  for (WORD at : entries) {
    WORD es = GetWord(data, at + veSize);
    if (at != next || es < veFixed || (DWORD)at + es > size ||
        !memchr(data + at + veCaption, 0, es - veCaption))
      abort();
    next = at + es;
  }
  return 0;
}
