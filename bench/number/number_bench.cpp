// Speed of the 13-byte decimal: 10 million additions and 10 million multiplications of 15-digit
// values (the same 1000 pairs as bench/number/decimal_loop.py uses), in nanoseconds per
// operation. Run by bench/number/run.sh next to the same loop in Python's decimal.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vantor/number.h"

namespace {

const int kPairs = 1000;
const long kOps = 10000000;

// The 1000 operand pairs: 15 significant digits, 3 of them decimals, both signs.
void MakeOperands(BYTE (*a)[NUM_SIZE], BYTE (*b)[NUM_SIZE]) {
  unsigned long long x = 12345;
  for (int i = 0; i < kPairs; i++) {
    char t[40];
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    long long ia = (long long)(100000000000000ULL + (x >> 20) % 900000000000000ULL);
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    long long ib = (long long)(100000000000000ULL + (x >> 20) % 900000000000000ULL);
    snprintf(t, sizeof t, "%s%lld.%03lld", i % 3 ? "" : "-", ia / 1000, ia % 1000);
    NumFromText(a[i], t);
    snprintf(t, sizeof t, "%lld.%03lld", ib / 1000, ib % 1000);
    NumFromText(b[i], t);
  }
}

template <class Op>
double Time(Op op) {
  auto t0 = std::chrono::steady_clock::now();
  op();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main() {
  static BYTE a[kPairs][NUM_SIZE], b[kPairs][NUM_SIZE];
  MakeOperands(a, b);
  NUMBER r;
  unsigned check = 0;
  double add = Time([&] {
    for (long i = 0; i < kOps; i++) {
      NumAdd(r, a[i % kPairs], b[i % kPairs]);
      check += r[2];
    }
  });
  double mul = Time([&] {
    for (long i = 0; i < kOps; i++) {
      NumMul(r, a[i % kPairs], b[i % kPairs]);
      check += r[2];
    }
  });
  printf("number add %.3f s (%.1f ns/op)\n", add, add * 1e9 / kOps);
  printf("number mul %.3f s (%.1f ns/op)\n", mul, mul * 1e9 / kOps);
  printf("check %u\n", check);
  return 0;
}
