// Speed of the 13-byte decimal beside GCC's built-in 34-digit decimal floating point
// (_Decimal128, the anchor), in one run: add, subtract, multiply and divide of the same 1000
// pairs of 15-digit values (3 decimals; the pairs bench/number/decimal_loop.py uses) and of
// 22-digit values (6 decimals), 10 million operations each; then comparison and the conversions
// to and from 32/64-bit integers and doubles. The conversion from doubles is timed on those 1000
// values, which repeat (so branches learn them), and on 50,000 distinct ones, as a column holds.
// The loops walk their inputs in turn and sum the results with integer adds, so that little of
// the time is the loop's own. Prints nanoseconds per operation and, for the
// arithmetic, the ratio to the anchor (ours / anchor, lower is better). Each conversion from
// doubles takes turns with a reference on the same inputs: a call of 80 independent adds that
// writes a byte, which shows how fast the machine runs at that time (a core shared with another
// busy thread runs it about a quarter slower, and the conversions with it). Run by
// bench/number/run.sh next to the same loop in Python's decimal.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vantor/number.h"

namespace {

typedef float Decimal128 __attribute__((mode(TD)));   // GCC's _Decimal128 in C++

const int kPairs = 1000;
const long kOps = 10000000;

struct Operands {
  BYTE a[kPairs][NUM_SIZE], b[kPairs][NUM_SIZE];
  Decimal128 da[kPairs], db[kPairs];
  double fa[kPairs], fb[kPairs];   // the 15-digit values as doubles, and a third of each
  long long ia[kPairs];
};

unsigned long long Next(unsigned long long* x) {
  *x = *x * 6364136223846793005ULL + 1442695040888963407ULL;
  return *x >> 20;
}

// digits significant digits with `decimals` of them after the point, both signs.
void MakeOperands(Operands* o, int digits, int decimals) {
  unsigned long long x = 12345;
  long long lowA = 1, lowB;
  for (int i = 1; i < digits - 7; i++) lowA *= 10;       // 10^(digits - 8)
  lowB = lowA;
  long long scale = 1;
  for (int i = 0; i < decimals; i++) scale *= 10;
  for (int i = 0; i < kPairs; i++) {
    // two parts so that 22 digits fit: hi (8 digits) x 10^(digits - 8) + lo
    long long ha = 10000000 + (long long)(Next(&x) % 90000000), la = (long long)(Next(&x) % lowA);
    long long hb = 10000000 + (long long)(Next(&x) % 90000000), lb = (long long)(Next(&x) % lowB);
    char ta[64], tb[64], digitsA[40], digitsB[40];
    snprintf(digitsA, sizeof digitsA, "%lld%0*lld", ha, digits - 8, la);
    snprintf(digitsB, sizeof digitsB, "%lld%0*lld", hb, digits - 8, lb);
    int ip = digits - decimals;
    snprintf(ta, sizeof ta, "%s%.*s.%s", i % 3 ? "" : "-", ip, digitsA, digitsA + ip);
    snprintf(tb, sizeof tb, "%.*s.%s", ip, digitsB, digitsB + ip);
    if (!NumFromText(o->a[i], ta) || !NumFromText(o->b[i], tb)) {
      fprintf(stderr, "bad operand %s %s\n", ta, tb);
      exit(1);
    }
    // the anchor's operands: the same values, exactly (34 digits hold 22)
    Decimal128 ca = 0, cb = 0;
    for (const char* p = digitsA; *p; p++) ca = ca * 10 + (*p - '0');
    for (const char* p = digitsB; *p; p++) cb = cb * 10 + (*p - '0');
    o->da[i] = (i % 3 ? ca : -ca) / (Decimal128)scale;
    o->db[i] = cb / (Decimal128)scale;
    o->fa[i] = NumToDouble(o->a[i]);
    o->fb[i] = o->fa[i] / 3;
    o->ia[i] = (long long)(Next(&x) % 2000000000000LL) - 1000000000000LL;
  }
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best of `runs` runs, in nanoseconds per operation.
template <class Op>
double Time(long ops, Op op, int runs = 3) {
  double best = 1e9;
  for (int run = 0; run < runs; run++) {
    double t0 = Now();
    op();
    double t = (Now() - t0) * 1e9 / ops;
    if (t < best) best = t;
  }
  return best;
}

unsigned Low(const Decimal128& d) {
  unsigned u;
  memcpy(&u, &d, sizeof u);
  return u;
}

unsigned gCheck = 0;

void Arithmetic(const char* label, const Operands& o) {
  static const char* kNames[] = {"add", "sub", "mul", "div"};
  for (int op = 0; op < 4; op++) {
    auto ourLoop = [&] {
      NUMBER r;
      unsigned check = 0;
      for (long rep = 0; rep < kOps / kPairs; rep++) {
        for (int i = 0; i < kPairs; i++) {
          const BYTE* a = o.a[i];
          const BYTE* b = o.b[i];
          switch (op) {
            case 0: NumAdd(r, a, b); break;
            case 1: NumSub(r, a, b); break;
            case 2: NumMul(r, a, b); break;
            default: NumDiv(r, a, b); break;
          }
          check += r[2];
        }
      }
      gCheck += check;
    };
    auto anchorLoop = [&] {
      unsigned check = 0;
      for (long rep = 0; rep < kOps / kPairs; rep++) {
        for (int i = 0; i < kPairs; i++) {
          const Decimal128& a = o.da[i];
          const Decimal128& b = o.db[i];
          Decimal128 r;
          switch (op) {
            case 0: r = a + b; break;
            case 1: r = a - b; break;
            case 2: r = a * b; break;
            default: r = a / b; break;
          }
          check += Low(r);
        }
      }
      gCheck += check;
    };
    // the loops take turns, so that a busy machine slows both alike; the best of four each
    double ours = 1e9, anchor = 1e9;
    for (int round = 0; round < 4; round++) {
      ours = std::min(ours, Time(kOps, ourLoop, 1));
      anchor = std::min(anchor, Time(kOps, anchorLoop, 1));
    }
    printf("%s %s   number %6.1f ns   _Decimal128 %6.1f ns   ratio %.2f\n", label, kNames[op], ours,
           anchor, ours / anchor);
  }
}

// Nanoseconds per call of make(r, i), which writes a value into r from the i-th of `inputs`
// inputs, n calls in all (n a multiple of inputs), the inputs in turn.
template <class Make>
double TimeMake(long n, int inputs, Make make) {
  return Time(n, [&] {
    NUMBER r;
    unsigned s = 0;
    for (long rep = 0; rep < n / inputs; rep++) {
      for (int i = 0; i < inputs; i++) {
        make(r, i);
        s += r[2];
      }
    }
    gCheck += s;
  });
}

// The bits of a result, to be summed with integer adds.
uint64_t Bits(long long v) { return (uint64_t)v; }
uint64_t Bits(double v) {
  uint64_t u;
  memcpy(&u, &v, sizeof u);
  return u;
}

// Nanoseconds per call of read(i), which reads the i-th of `inputs` values, n calls in all (n a
// multiple of inputs), the values in turn.
template <class Read>
double TimeRead(long n, int inputs, Read read) {
  return Time(n, [&] {
    uint64_t s = 0;
    for (long rep = 0; rep < n / inputs; rep++)
      for (int i = 0; i < inputs; i++) s += Bits(read(i));
    gCheck += (unsigned)(s ^ s >> 32);
  });
}

// kDistinct distinct doubles of 15 significant digits with 3 decimals (both signs) and a third
// of each (17 digits), for the conversion from doubles on values that do not repeat.
const int kDistinct = 50000;
struct Doubles {
  double d15[kDistinct], d17[kDistinct];
};

void MakeDoubles(Doubles* d) {
  unsigned long long x = 987654321;
  for (int i = 0; i < kDistinct; i++) {
    long long c = 100000000000000LL + (long long)(Next(&x) % 900000000000000ULL);
    double v = (double)c / 1000;
    d->d15[i] = i % 3 ? v : -v;
    d->d17[i] = d->d15[i] / 3;
  }
}

// The reference: 80 independent adds and one byte written, as a conversion writes its result.
__attribute__((noinline)) void PlainAdds(BYTE* r, double d) {
  uint64_t a = (uint64_t)(int64_t)d, b = a, c = a, e = a;
#if defined(__x86_64__)
  __asm__ volatile(".rept 20\n\taddq $1, %0\n\taddq $1, %1\n\taddq $1, %2\n\taddq $1, %3\n\t.endr"
                   : "+r"(a), "+r"(b), "+r"(c), "+r"(e));
#else
  for (int i = 0; i < 20; i++) {
    __asm__ volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(e));
    a++, b++, c++, e++;
  }
#endif
  r[2] = (BYTE)(a + b + c + e);
}

// Prints the time of NumFromDouble over `inputs` doubles and that of the reference on them, the
// two taking turns, the best of four each.
void FromDoubles(const char* what, const double* v, int inputs) {
  const long n = kOps;
  double ours = 1e9, reference = 1e9;
  for (int round = 0; round < 4; round++) {
    ours = std::min(ours, TimeMake(n, inputs, [&](BYTE* r, int i) { NumFromDouble(r, v[i]); }));
    reference = std::min(reference, TimeMake(n, inputs, [&](BYTE* r, int i) { PlainAdds(r, v[i]); }));
  }
  printf("from double      %6.1f ns   (%s; 80 plain adds %.1f ns)\n", ours, what, reference);
}

void Conversions(const Operands& o) {
  const long n = kOps;
  // compare pairs a[i] with b[7i mod kPairs], b's copy laid out in that order
  static BYTE b7[kPairs][NUM_SIZE];
  for (int i = 0; i < kPairs; i++) memcpy(b7[i], o.b[(i * 7) % kPairs], NUM_SIZE);
  printf("compare          %6.1f ns\n",
         TimeRead(n, kPairs, [&](int i) { return (long long)NumCompare(o.a[i], b7[i]); }));
  printf("from 32-bit      %6.1f ns\n",
         TimeMake(n, kPairs, [&](BYTE* r, int i) { NumFromLong(r, (LONG)o.ia[i]); }));
  printf("from 64-bit      %6.1f ns\n",
         TimeMake(n, kPairs, [&](BYTE* r, int i) { NumFromInt64(r, o.ia[i]); }));
  printf("to 32-bit        %6.1f ns\n",
         TimeRead(n, kPairs, [&](int i) { return (long long)NumToLong(o.a[i]); }));
  printf("to 64-bit        %6.1f ns\n",
         TimeRead(n, kPairs, [&](int i) { return (long long)NumToInt64(o.a[i]); }));
  printf("to double        %6.1f ns\n", TimeRead(n, kPairs, [&](int i) { return NumToDouble(o.a[i]); }));
  FromDoubles("15 significant digits", o.fa, kPairs);
  FromDoubles("17 significant digits", o.fb, kPairs);
  static Doubles d;
  MakeDoubles(&d);
  FromDoubles("15 significant digits, 50000 distinct values", d.d15, kDistinct);
  FromDoubles("17 significant digits, 50000 distinct values", d.d17, kDistinct);
}

}  // namespace

int main() {
  static Operands o15, o22;
  MakeOperands(&o15, 15, 3);
  MakeOperands(&o22, 22, 6);
  Arithmetic("15 digits", o15);
  Arithmetic("22 digits", o22);
  Conversions(o15);
  printf("check %u\n", gCheck);
  return 0;
}
