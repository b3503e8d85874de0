// The run-time format pool: the pictures that the application makes while it runs, kept one
// after the other in one block of text that grows by 512 zero-filled bytes, each known by a
// negative format number below those of the named user formats. Lives from the start of user
// mode (FmtPoolInit) to its end (FmtPoolFree); the format built-ins add to it and the field
// conversions read it.
#include <cstring>
#include <vector>

#include "runtime/format.h"

namespace {

enum : size_t { kPoolStep = 512, kPoolLimit = 65536 };

struct Pool {
  bool active = false;
  int first = 0;                 // the number of the first picture
  std::vector<char> text;        // NUL-terminated pictures, in number order
  std::vector<size_t> offsets;   // where each picture starts
  size_t used = 0;
};

Pool g_pool;

}  // namespace

void FmtPoolInit(int userFormats) {
  g_pool = Pool();
  g_pool.active = true;
  g_pool.first = -(userFormats + 3);
  g_pool.text.assign(kPoolStep, 0);
}

int FmtPoolAdd(const char* picture) {
  if (!g_pool.active || !picture || !*picture) return -1;
  size_t n = strlen(picture) + 1;
  while (g_pool.used + n > g_pool.text.size()) {
    if (g_pool.text.size() + kPoolStep > kPoolLimit) return -1;
    g_pool.text.resize(g_pool.text.size() + kPoolStep, 0);
  }
  memcpy(g_pool.text.data() + g_pool.used, picture, n);
  g_pool.offsets.push_back(g_pool.used);
  g_pool.used += n;
  return g_pool.first - (int)(g_pool.offsets.size() - 1);
}

const char* FmtPoolText(int number) {
  if (!g_pool.active) return nullptr;
  long index = (long)g_pool.first - number;
  if (index < 0 || index >= (long)g_pool.offsets.size()) return nullptr;
  return g_pool.text.data() + g_pool.offsets[index];
}

void FmtPoolFree() { g_pool = Pool(); }
