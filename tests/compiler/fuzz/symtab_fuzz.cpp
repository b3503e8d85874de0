// Fuzz target: the frozen symbol table comes back from application files, so its bucket
// segments are outside bytes. A small table is frozen, then one bucket's data is overwritten
// from the input; every lookup must stay inside the segment.
#include <cstring>
#include <string>

#include "compiler/symtab.h"
#include "outline/doc.h"
#include "platform/win/kernel/kernel.h"

namespace {

const char* const kNames[] = {"abc", "acb", "nCount", "KorStrLeft", "frmMain", "x", "qAmAz", "qbmaz"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HOUTLINE outline = [] {
    HOUTLINE h = DocNew(0, TRUE, FALSE);
    DocSetCurrent(h);
    return h;
  }();
  if (!outline || size < 1) return 0;
  BYTE record[srSize] = {};
  BYTE ext[SYM_EXT_SIZE] = {};
  SetWord(ext, spCount, 3);
  for (const char* name : kNames) {
    SetDword(record, srItem, (DWORD)strlen(name));
    if (!SymInsert(name, record, name[0] == 'K' ? ext : nullptr)) return 0;
  }
  if (!SymFreezeTable()) return 0;
  // The bucket to damage: chosen by the first byte among the buckets that have a segment.
  WORD bucket = SymHash(kNames[data[0] % (sizeof kNames / sizeof kNames[0])]);
  WORD seg = GetWord(DocCurRecord(), drSymbolBuckets + 2 * bucket);
  BYTE* bytes = seg ? DocSegRootPtr(seg) : nullptr;
  DWORD room = seg ? DocSegGetSize(seg) - 40 : 0;
  if (bytes) memcpy(bytes, data + 1, size - 1 < room ? size - 1 : room);
  BYTE e[SYM_ENTRY_COPY];
  char name[40];
  for (const char* n : kNames) {
    for (BOOL found = SymLookupFirst(n, e); found; found = SymLookupNext(n, e)) {
      WORD number = SymCurrentNumber();
      SymNameOfNumber(number, name, sizeof name);
      if (const BYTE* x = (const BYTE*)FarToNative(SymExtensionOf(number))) (void)GetWord(x, spCount);
      SymUpdateEntry(number, e);
    }
    SymFindInScope(n, 0, e);
  }
  for (WORD number = bucket; number < 47 * 40; number += 47) {
    SymNameOfNumber(number, name, sizeof name);
    SymNameText(number);
    SymExtensionOf(number);
  }
  SymNameOfItem(3, name, sizeof name);
  SymFreeTables();
  return 0;
}
