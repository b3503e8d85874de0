// A small shared library that the kernel tests load by name: plain C functions with mixed
// argument types for the external-call helper, and an export table with ordinals.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/kernel/kernel.h"

extern "C" {

int FdxkAdd(int a, int b) { return a + b; }

// Mixed widths and floating point, so that a wrong signature shows in the result.
double FdxkMix(int8_t c, int16_t s, uint16_t u, float f, double d, int64_t l) {
  return c + s + u + f + d + (double)l;
}

int16_t FdxkNegate16(int16_t v) { return (int16_t)-v; }

uint8_t FdxkLowByte(uint32_t v) { return (uint8_t)v; }

// Upper-cases ASCII letters in place and returns the string.
char* FdxkShout(char* s) {
  for (char* p = s; *p; p++)
    if (*p >= 'a' && *p <= 'z')
      *p = (char)(*p - 32);
  return s;
}

float FdxkHalf(float f) { return f / 2; }

// Counts its calls in the environment (which outlives an unload) and refuses the load while
// FDXKTEST_REFUSE is set.
BOOL LibMain(HINSTANCE) {
  const char* n = getenv("FDXKTEST_LIBMAIN");
  setenv("FDXKTEST_LIBMAIN", std::to_string((n ? atoi(n) : 0) + 1).c_str(), 1);
  return getenv("FDXKTEST_REFUSE") == nullptr;
}

const KrnExport* FdxGetExports(int* pnEntries) {
  static const KrnExport kTable[] = {
      {"FdxkAdd", 1, KrnProc(&FdxkAdd)},
      {"FDXKMIX", 2, KrnProc(&FdxkMix)},
      {nullptr, 7, KrnProc(&FdxkNegate16)},
  };
  *pnEntries = 3;
  return kTable;
}

}  // extern "C"
