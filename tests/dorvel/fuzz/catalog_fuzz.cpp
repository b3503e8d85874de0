// Fuzz target: the input is a catalog command as a user types it. Reading it must succeed or fail
// cleanly: a command that reads gives one described column per selected catalog column, each of
// them one of the catalog's, and its conditions hold no more than the text gave; a refusal points
// inside the text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dorvel/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  text = text.substr(0, text.find('\0'));
  if (!DorIsCatalogCommand(text)) text = "CATALOG " + text;
  DorCursor k;
  k.original = text;
  DorError e;
  if (!DorCatalogCompile(&k, &e)) {
    if (e.number != 101 && e.number != 103) abort();
    if (e.position < 0 || (size_t)e.position > text.size()) abort();
    return 0;
  }
  if (k.columns.size() != k.catalogSelect.size() || k.columns.empty()) abort();
  for (int c : k.catalogSelect)
    if (c < 0 || c > 6) abort();
  if (k.catalogTable.size() > text.size() || k.catalogCreator.size() > text.size()) abort();
  if (k.commandType != dorCmdSelect) abort();
  return 0;
}
