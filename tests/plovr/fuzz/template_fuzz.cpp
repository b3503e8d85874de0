// The template reader on arbitrary bytes: it refuses or reads, never crashes, and what it reads
// writes back to a text that reads again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/plovr/plvint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  PlvTemplate t;
  std::string err;
  if (!PlvReadTemplate(text, &t, &err)) return 0;
  std::string once = PlvWriteTemplate(t);
  PlvTemplate again;
  if (!PlvReadTemplate(once, &again, &err) || PlvWriteTemplate(again) != once) abort();
  return 0;
}
