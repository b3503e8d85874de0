// Fuzz target: the input is ERROR.SQL. Every error number it names is looked up, its text
// fetched into the 640-byte buffer and its reason and remedy into buffers of every size the
// run time uses, without a fault and within each buffer.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dorvel/dorvel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fdx_fuzz_errorsql_" + std::to_string(getpid()) + ".sql";
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  DorSetErrorFile(path.c_str());
  // The numbers at the start of lines, and a few the client itself reports.
  std::string text((const char*)data, size);
  std::vector<int> numbers = {0, 1, 101, 9999, -1};
  for (size_t at = 0; at < text.size() && numbers.size() < 200; at = text.find('\n', at) + 1) {
    if (isdigit((unsigned char)text[at])) numbers.push_back(atoi(text.c_str() + at));
    if (text.find('\n', at) == std::string::npos) break;
  }
  for (int n : numbers) {
    char buffer[640 + 16];
    memset(buffer, 0x5A, sizeof buffer);
    DorErrorText(n, buffer);
    for (size_t i = 640; i < sizeof buffer; i++)
      if (buffer[i] != 0x5A) abort();   // written past the text buffer
    for (int kind : {1, 2, 3}) {
      for (WORD room : {(WORD)0, (WORD)1, (WORD)8, (WORD)640}) {
        char out[640 + 16];
        memset(out, 0x5A, sizeof out);
        WORD length = 0;
        DorErrorReasonRemedy(n, kind, out, room, &length);
        for (size_t i = room; i < sizeof out; i++)
          if (out[i] != 0x5A) abort();
      }
    }
  }
  DorSetErrorFile("");
  return 0;
}
