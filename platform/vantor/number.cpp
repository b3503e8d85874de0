// Decimal numbers: arithmetic, rounding and conversions of the 13-byte NUMBER (form and rounding
// rules in number.h). A value is unpacked into a coefficient of up to 22 decimal digits in a
// 128-bit integer and a base-100 exponent, computed on exactly, and rounded once when packed.
// Owns no state; every caller of number.h lands here.
#include "platform/vantor/number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

typedef unsigned __int128 u128;

// The hot paths are inlined into each public call, so that values stay in registers.
#define NUM_INLINE inline __attribute__((always_inline))

// value = (neg ? -1 : 1) x c x 100^e; c == 0 is zero.
struct Dec {
  bool neg;
  int e;
  u128 c;
};

struct Pow100Table {
  u128 p[20];    // 100^0 .. 100^19 (10^38 fits in 128 bits)
  u128 t[39];    // 10^0 .. 10^38
  constexpr Pow100Table() : p(), t() {
    u128 v = 1;
    for (int i = 0; i < 20; i++, v *= 100) p[i] = v;
    v = 1;
    for (int i = 0; i < 39; i++, v *= 10) t[i] = v;
  }
};
constexpr Pow100Table kPow;

inline u128 P100(int k) { return kPow.p[k]; }
inline u128 P10(int k) { return kPow.t[k]; }
const u128 kLimit = kPow.p[11];
// The powers of ten that doubles hold exactly.
const double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};     // 10^22: coefficients below it fit 11 digit bytes
// 10^-22 .. 10^22 as the nearest doubles (a guess that the exact ones check).
constexpr double kNearPow10[45] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                               1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                               1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                               1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                               1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

// n / d and n % d for a divisor of 64 bits, with the processor's 128-by-64 division.
inline u128 DivRem64(u128 n, uint64_t d, uint64_t* rem) {
#if defined(__x86_64__)
  uint64_t hi = (uint64_t)(n >> 64), lo = (uint64_t)n;
  uint64_t qhi = 0, rhi = hi, qlo, r;
  if (hi >= d) {
    qhi = hi / d;
    rhi = hi % d;
  }
  __asm__("divq %4" : "=a"(qlo), "=d"(r) : "a"(lo), "d"(rhi), "rm"(d));
  *rem = r;
  return ((u128)qhi << 64) | qlo;
#else
  *rem = (uint64_t)(n % d);
  return n / d;
#endif
}

// Decimal digits of c (0 for 0), from its bit length: bits x log10(2) is the count or one
// more than it.
inline int Digits10(u128 c) {
  uint64_t hi = (uint64_t)(c >> 64);
  int bits = hi ? 128 - __builtin_clzll(hi) : (c ? 64 - __builtin_clzll((uint64_t)c) : 0);
  int t = (bits * 1233) >> 12;
  return t + 1 - (c < P10(t));
}

inline int Digits10u64(uint64_t c) {
  static const uint64_t kP[20] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                  10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                  100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                  100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                  100000000000000000ULL, 1000000000000000000ULL,
                                  10000000000000000000ULL};
  int bits = c ? 64 - __builtin_clzll(c) : 0;
  int t = (bits * 1233) >> 12;
  return t + 1 - (c < kP[t]);
}

// Base-100 digits of c (0 for 0).
inline int Digits100(u128 c) { return (Digits10(c) + 1) >> 1; }

// c / 100^k for c below 2^63 and k = 1..9, by one multiply with the reciprocal taken up, with
// no branch on k: m = floor(2^(64 + s) / d) + 1 with 2^s < d leaves c x m / 2^(64 + s) below
// the next whole number for every c < 2^(64 + s) / d, which is above 2^63.
struct Pow100Reciprocals {
  uint64_t m[10];
  int s[10];
  constexpr Pow100Reciprocals() : m(), s() {
    u128 d = 1;
    for (int k = 1; k < 10; k++) {
      d *= 100;
      int sh = 0;
      while (((u128)2 << sh) < d) sh++;   // 2^sh < d <= 2^(sh + 1)
      s[k] = sh;
      m[k] = (uint64_t)((((u128)1 << (64 + sh)) / d) + 1);
    }
  }
};
constexpr Pow100Reciprocals kPow100Rec;

inline uint64_t DivPow100(uint64_t c, int k) {
  return (uint64_t)(((u128)c * kPow100Rec.m[k]) >> 64) >> kPow100Rec.s[k];
}

// c / d and c % d for c below 2^96 and a constant d below 2^32, in two 64-bit steps that the
// compiler turns into multiplications.
template <uint64_t d>
NUM_INLINE u128 DivSmall(u128 c, uint64_t* rem) {
  uint64_t hi = (uint64_t)(c >> 32), lo = (uint64_t)c & 0xFFFFFFFFULL;
  uint64_t qh = hi / d, t = ((hi % d) << 32) | lo;
  *rem = t % d;
  return ((u128)qh << 32) + t / d;
}

// c / 100^k and its remainder for c below 2^96 and k = 1..4.
NUM_INLINE u128 DivSmallPow100(u128 c, int k, uint64_t* rem) {
  switch (k) {
    case 1: return DivSmall<100ULL>(c, rem);
    case 2: return DivSmall<10000ULL>(c, rem);
    case 3: return DivSmall<1000000ULL>(c, rem);
    default: return DivSmall<100000000ULL>(c, rem);
  }
}

// Little-endian 8-byte words: the byte at the lowest address is the lowest byte of the word.
inline uint64_t Load8(const BYTE* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}
inline void Store8(BYTE* p, uint64_t w) { memcpy(p, &w, 8); }

// The two base-100 digits of each v below 10^4 as a byte pair, the first at the lower address.
struct PairTable {
  uint16_t v[10000];
  constexpr PairTable() : v() {
    for (int i = 0; i < 10000; i++) v[i] = (uint16_t)(i / 100 | (i % 100) << 8);
  }
};
constexpr PairTable kPairs;

// The eight base-100 digits of the four values a, b, c, d below 10^4 (a the most significant)
// as bytes, the most significant at the lowest address.
NUM_INLINE uint64_t DigitBytes4(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return kPairs.v[a] | (uint64_t)kPairs.v[b] << 16 | (uint64_t)kPairs.v[c] << 32 |
         (uint64_t)kPairs.v[d] << 48;
}

// The eight base-100 digits of x < 10^16 as bytes, the most significant at the lowest address.
// The four groups of four decimals come from quotients of x itself, side by side, so that the
// chain is short.
NUM_INLINE uint64_t DigitBytes(uint64_t x) {
  uint64_t q12 = x / 1000000000000ULL, q8 = x / 100000000, q4 = x / 10000;
  return DigitBytes4(q12, q8 - q12 * 10000, q4 - q8 * 10000, x - q4 * 10000);
}

// The eight base-100 digits of hi x 10^8 + lo (hi and lo below 10^8) as bytes, the most
// significant at the lowest address, in vector lanes: the two halves of eight decimals split into
// four and then into two by multiplying with reciprocals, lane by lane.
NUM_INLINE uint64_t DigitBytesHalves(uint64_t hi, uint64_t lo) {
#if defined(__SSE2__)
  __m128i v = _mm_set_epi64x((long long)lo, (long long)hi);
  __m128i q = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi64x(3518437209LL)), 45);   // / 10^4
  __m128i r = _mm_sub_epi32(v, _mm_mul_epu32(q, _mm_set1_epi64x(10000)));
  __m128i w = _mm_or_si128(q, _mm_slli_epi64(r, 32));
  __m128i q2 = _mm_srli_epi16(_mm_mulhi_epu16(w, _mm_set1_epi16(5243)), 3);          // / 100
  __m128i k100 = _mm_set1_epi16(100);
  asm("" : "+x"(k100));                  // one multiply, not the compiler's five shifts and adds
  __m128i r2 = _mm_sub_epi16(w, _mm_mullo_epi16(q2, k100));
  __m128i z = _mm_or_si128(q2, _mm_slli_epi32(r2, 16));
  return (uint64_t)_mm_cvtsi128_si64(_mm_packus_epi16(z, z));
#else
  return DigitBytes(hi * 100000000 + lo);
#endif
}

// The same for x < 10^16.
NUM_INLINE uint64_t DigitBytesWide(uint64_t x) {
  uint64_t hi = x / 100000000;
  return DigitBytesHalves(hi, x - hi * 100000000);
}

#if defined(__SSE2__)
// For the mask of the zero digits of an integer below 10^16 (bit i: the digit of 100^i), its
// count and exponent bytes as a little-endian pair (positive: sign bit set), and the shift that
// drops its leading zero digits from the eight digit bytes in stored order. The mask of zero
// gives the bytes of zero. Also two lane constants of DigitBytesLow.
struct WholeHeads {
  alignas(16) uint16_t by156[8];         // 256 - 100
  alignas(16) int32_t filler[4];         // 257: digit bytes 2 and 39, never 0
  uint16_t head[256];
  uint8_t shift[256];
  constexpr WholeHeads() : by156(), filler(), head(), shift() {
    for (int i = 0; i < 8; i++) by156[i] = 156;
    for (int i = 0; i < 4; i++) filler[i] = 257;
    for (int m = 0; m < 256; m++) {
      int d = 8, t = 0;                  // digits, trailing zero digits
      while (d > 0 && (m >> (d - 1) & 1)) d--;
      while (t < d && (m >> t & 1)) t++;
      head[m] = (uint16_t)(d ? (1 + d - t) | (0x80 | (64 + d)) << 8 : 1 | 0x80 << 8);
      shift[m] = (uint8_t)(d ? 8 * (8 - d) : 0);
    }
  }
};
constexpr WholeHeads kWholeHeads;

// The eight base-100 digits of v's halves lo + hi x 10^8 (v = lo | hi << 32, both below 10^8)
// as bytes, the least significant at the lowest address, in vector lanes; zeros gets bit i set
// when the digit of 100^i is 0. Each step leaves remainder and quotient side by side with one
// multiply and one add: x + q x (2^b - d) is x mod d + q x 2^b. t is kWholeHeads, its constants
// read from memory as operands (the compiler would make the multiply by 156 shifts and adds).
NUM_INLINE uint64_t DigitBytesLow(uint64_t v, const WholeHeads* t, unsigned* zeros) {
  // lanes lo, 0, hi, 0; then / 10^4
  __m128i x = _mm_shuffle_epi32(_mm_cvtsi64_si128((long long)v), _MM_SHUFFLE(2, 1, 2, 0));
  __m128i q = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi64x(3518437209LL)), 45);
  x = _mm_add_epi64(x, _mm_mul_epu32(q, _mm_set1_epi64x((1LL << 32) - 10000)));
  // the four groups of four decimals (below 10^4) in the low half, filler in the high half, so
  // that the mask of zero bytes has eight bits
  x = _mm_packs_epi32(x, _mm_load_si128((const __m128i*)t->filler));
  __m128i q2 = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 3);   // / 100
  x = _mm_add_epi16(x, _mm_mullo_epi16(q2, _mm_load_si128((const __m128i*)t->by156)));
  *zeros = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()));
  return (uint64_t)_mm_cvtsi128_si64(x);
}

// Writes the integer lo + hi x 10^8 (v = lo | hi << 32, both below 10^8), negative with sign
// all ones (never for zero), with no branch.
NUM_INLINE void WriteHalves(BYTE* r, uint64_t v, uint64_t sign) {
  const WholeHeads* t = &kWholeHeads;
  asm("" : "+r"(t));                     // its contents unknown to the compiler
  unsigned zeros;
  uint64_t w = __builtin_bswap64(DigitBytesLow(v, t, &zeros));
  Store8(r + 5, 0);                      // bytes 10 to 12 (the rest is written below)
  Store8(r + 2, w >> t->shift[zeros]);
  uint16_t head = (uint16_t)(t->head[zeros] - (sign & 0x8000));
  memcpy(r, &head, 2);
}
#endif

// The values of the first four and the last four of eight digit bytes (the most significant at
// the lowest address), in the low and the high half of a word.
NUM_INLINE uint64_t DigitHalves(uint64_t w) {
  w = (w & 0x00FF00FF00FF00FFULL) * 100 + ((w >> 8) & 0x00FF00FF00FF00FFULL);
  return (w & 0x0000FFFF0000FFFFULL) * 10000 + ((w >> 16) & 0x0000FFFF0000FFFFULL);
}

// The value of eight digit bytes.
NUM_INLINE uint64_t DigitValue(uint64_t w) {
  w = DigitHalves(w);
  return (w & 0xFFFFFFFFULL) * 100000000ULL + (w >> 32);
}

// Whether a byte of w is above 99.
inline bool AnyAbove99(uint64_t w) {
  return ((w | (w + 0x1C1C1C1C1C1C1C1CULL)) & 0x8080808080808080ULL) != 0;
}

// Reads stored digits one by one, as they are: a count above 12 reads as 12, a digit byte above
// 99 as 99, leading zero digits are harmless.
bool UnpackSlow(const BYTE* v, Dec* d) {
  int n = v[0] & 0x0F;
  if (n > 12) n = 12;
  int k = n - 1;
  u128 c = 0;
  for (int i = 0; i < k; i++) c = c * 100 + (v[2 + i] > 99 ? 99 : v[2 + i]);
  d->neg = !(v[1] & 0x80) && c != 0;
  d->c = c;
  d->e = (v[1] & 0x7F) - 64 - k;
  return true;
}

// Reads a value; FALSE for null. Bytes after the count are not read.
NUM_INLINE bool Unpack(const BYTE* v, Dec* d) {
  int n = v[0] & 0x0F;
  if (n == 0) return false;
  int k = n - 1;                         // digit bytes
  if (k > 11) return UnpackSlow(v, d);
  if (k == 0) {
    d->neg = false;
    d->c = 0;
    d->e = (v[1] & 0x7F) - 64;
    return true;
  }
  uint64_t w = Load8(v + 2);
  int head = k < 8 ? k : 8;
  w <<= 8 * (8 - head);                  // drops the bytes past the count; zero digits lead
  if (AnyAbove99(w)) return UnpackSlow(v, d);
  uint64_t c = DigitValue(w);
  if (k <= 8) {
    d->c = c;
  } else {
    // the last one to three digit bytes (12 and on are not read), as the low bytes of a word
    uint32_t t;
    memcpy(&t, v + 9, 4);
    uint64_t tw = (uint64_t)(t >> 8) << (8 * (8 - (k - 8)));
    if (AnyAbove99(tw)) return UnpackSlow(v, d);
    d->c = (u128)c * (uint32_t)P100(k - 8) + DigitValue(tw);
  }
  d->neg = !(v[1] & 0x80);
  d->e = (v[1] & 0x7F) - 64 - k;
  return true;
}

void WriteZero(BYTE* r) {
  memset(r, 0, NUM_SIZE);
  r[0] = 1;
  r[1] = 0x80;
}

// Writes c x 100^e, c having exactly n base-100 digits (1..11): the digit bytes, then the count
// without the trailing zero digits. FALSE (r null) on overflow; below the range r is zero.
// Writes hi x 100^8 + lo x 100^e: n (1..11) digits, hi holding the n - 8 first of them (0 when
// n <= 8) and lo the eight last. FALSE (r null) on overflow; below the range r is zero.
NUM_INLINE bool PackSplit(uint64_t hi, uint64_t lo, int n, int e, bool neg, BYTE* r) {
  int exp = e + n;
  if (exp > 63) {
    memset(r, 0, NUM_SIZE);
    return false;
  }
  if (exp < -64) {
    WriteZero(r);
    return true;
  }
  memset(r, 0, NUM_SIZE);
  int used;
  if (n <= 8) {
    uint64_t w = DigitBytesWide(lo) >> (8 * (8 - n));
    Store8(r + 2, w);
    used = 8 - __builtin_clzll(w) / 8;
  } else {
    uint64_t q = hi / 10000;             // hi < 10^6: the top four of eight digits are 0
    uint64_t wh = ((uint64_t)kPairs.v[q] << 32 | (uint64_t)kPairs.v[hi - q * 10000] << 48) >> (8 * (16 - n));
    uint64_t wl = DigitBytesWide(lo);
    Store8(r + 2, wh);
    Store8(r + 2 + (n - 8), wl);
    used = wl ? n - __builtin_clzll(wl) / 8 : 8 - __builtin_clzll(wh) / 8;
  }
  r[0] = (BYTE)(used + 1);
  r[1] = (BYTE)((neg ? 0 : 0x80) | (exp + 64));
  return true;
}

// Writes c x 100^e for 0 < c < 10^16 and a value inside the range, with no checks: the eight
// digit bytes of c without the leading zero ones (the low bytes of the word), the count without
// the trailing ones.
NUM_INLINE void PackBelow16(uint64_t c, int e, bool neg, BYTE* r) {
  uint64_t w = DigitBytes(c);
  int lead = __builtin_ctzll(w) >> 3;
  w >>= 8 * lead;
  Store8(r + 5, 0);                      // bytes 10 to 12 (the rest is written below)
  Store8(r + 2, w);
  r[0] = (BYTE)(9 - (__builtin_clzll(w) >> 3));
  r[1] = (BYTE)((neg ? 0 : 0x80) | (72 + e - lead));
}

// Writes c x 100^e, c having exactly n base-100 digits (1..11): the digit bytes, then the count
// without the trailing zero digits. FALSE (r null) on overflow; below the range r is zero.
NUM_INLINE bool Pack(u128 c, int n, int e, bool neg, BYTE* r) {
  if (n <= 8) return PackSplit(0, (uint64_t)c, n, e, neg, r);
  // c < 10^22: c / 10^16 = (c / 2^16) / 5^16, the shifted value on 64 bits
  uint64_t hi = (uint64_t)(c >> 16) / 152587890625ULL;
  uint64_t lo = (uint64_t)(c - (u128)hi * 10000000000000000ULL);
  return PackSplit(hi, lo, n, e, neg, r);
}

// Rounds d to 11 base-100 digits (ties to even) and returns their count (0 for zero). sticky
// means the exact value lies a little above d.c (strictly between d.c and d.c + 1 units of
// 100^e); callers that set it give at least 12 base-100 digits, so that the rounding position
// sees the guard digits.
NUM_INLINE int Round11(Dec* d, bool sticky) {
  if (d->c == 0) return 0;
  int n = d->c >> 64 ? Digits100(d->c) : (Digits10u64((uint64_t)d->c) + 1) >> 1;
  if (n > 11) {
    int k = n - 11;
    u128 p = P100(k), q, rem;
    if (k <= 4 && (d->c >> 96) == 0) {
      uint64_t r64;
      q = DivSmallPow100(d->c, k, &r64);
      rem = r64;
    } else if (k <= 9) {
      uint64_t r64;
      q = DivRem64(d->c, (uint64_t)p, &r64);
      rem = r64;
    } else {
      q = d->c / p;
      rem = d->c - q * p;
    }
    u128 half = p >> 1;
    bool up = rem > half || (rem == half && (sticky || (q & 1)));
    d->c = q + (up ? 1 : 0);
    d->e += k;
    n = 11;
    if (d->c == kLimit) {
      d->c = P100(10);
      d->e += 1;
    }
  }
  return n;
}

// Rounds d to 11 digit bytes and writes it (see Round11 for sticky).
NUM_INLINE bool Finish(Dec d, bool sticky, BYTE* r) {
  int n = Round11(&d, sticky);
  if (n == 0) {
    WriteZero(r);
    return true;
  }
  return Pack(d.c, n, d.e, d.neg, r);
}

// a + b where the last digits do not line up: the one with the higher last digit is aligned
// down to the other, or, when b lies far below, b only decides the rounding.
__attribute__((noinline)) bool AddApart(const Dec& x, const Dec& y, BYTE* r) {
  if (x.c == 0) return Finish(y, false, r);
  if (y.c == 0) return Finish(x, false, r);
  const Dec& hi = x.e > y.e ? x : y;
  const Dec& lo = x.e > y.e ? y : x;
  u128 ac = hi.c, bc = lo.c;
  int ae = hi.e, diff = hi.e - lo.e;
  bool aneg = hi.neg, bneg = lo.neg;
  if (diff > 8) {
    // Left-align a to 11 digits (or by diff), so that a shift of 8 digits leaves it at least
    // 18 digits long.
    int room = 11 - Digits100(ac);
    int sh = room < diff ? room : diff;
    if (sh > 0) {
      ac *= P100(sh);
      ae -= sh;
      diff -= sh;
    }
  }
  Dec s;
  if (diff <= 8) {
    ac *= P100(diff);
    s.e = lo.e;
    if (aneg == bneg) {
      s.c = ac + bc;
      s.neg = aneg;
    } else if (ac >= bc) {
      s.c = ac - bc;
      s.neg = aneg;
    } else {
      s.c = bc - ac;
      s.neg = bneg;
    }
    if (s.c == 0) s.neg = false;
    return Finish(s, false, r);
  }
  // b lies far below a's last digit: it only decides the rounding.
  ac *= P100(8);
  ae -= 8;
  diff -= 8;
  u128 bq = 0;
  bool sticky = true;
  if (diff <= 9) {
    uint64_t rem;
    bq = DivRem64(bc, (uint64_t)P100(diff), &rem);
    sticky = rem != 0;
  } else if (diff < 20) {
    bq = bc / P100(diff);
    sticky = bc % P100(diff) != 0;
  }
  s.e = ae;
  s.neg = aneg;
  if (aneg == bneg) {
    s.c = ac + bq;
  } else {
    s.c = ac - bq - (sticky ? 1 : 0);    // a - (bq + eps) = (a - bq - 1) + (1 - eps)
  }
  return Finish(s, sticky, r);
}

NUM_INLINE bool AddDec(const Dec& a, const Dec& b, BYTE* r) {
  if (a.e != b.e) return AddApart(a, b, r);
  // the common case: the last digits line up (zero too works here)
  Dec s;
  s.e = a.e;
  if (a.neg == b.neg) {
    s.c = a.c + b.c;
    s.neg = a.neg;
  } else {
    bool aBigger = a.c >= b.c;
    s.c = aBigger ? a.c - b.c : b.c - a.c;
    s.neg = aBigger ? a.neg : b.neg;
  }
  return Finish(s, false, r);
}

// ---------------------------------------------------------------------------------------------
// Sums on the digit bytes. When the top digits of two values in the written form line up (the
// same exponent bits), their digits are added or subtracted in place, in base 100 a byte at a
// time, as words with the first digit in the top byte: 156 (256 - 100) added to
// every byte makes a byte that reaches 100 carry into the next in plain binary addition, and
// the bytes that did not carry give the 156 back. Exact but for a sum that grows a twelfth
// digit, which is rounded here; a result at the end of the range takes the general way.

// kTopBytes.m[n]: the top n bytes of a word set (n = 0..16).
struct TopBytes {
  u128 m[17];
  constexpr TopBytes() : m() {
    for (int n = 1; n <= 16; n++) m[n] = (m[n - 1] >> 8) | ((u128)0xFF << 120);
  }
};
constexpr TopBytes kTopBytes;

// The same on one 64-bit word, for values of at most eight digits: x + y (x - y when the signs
// differ) on the digit bytes of two values (the first digit in the top byte) whose first digits
// line up at the exponent bits exp; x's first digit is not 0.
NUM_INLINE bool AddWords8(BYTE* r, uint64_t x, uint64_t y, int exp, bool negA, bool negB) {
  const uint64_t kOnes = 0x0101010101010101ULL;
  if (AnyAbove99(x) || AnyAbove99(y)) return false;
  uint64_t d;
  int used;
  if (negA == negB) {
    uint64_t t1 = x + kOnes * 156, t2 = t1 + y;
    bool top = t2 < t1;                  // the first digits carried
    uint64_t carryOut = (((t1 ^ y ^ t2) & kOnes) >> 8) | ((uint64_t)top << 56);
    d = t2 - (~carryOut & kOnes) * 156;
    if (top) {
      if (exp == 127) return false;      // overflow
      Store8(r + 5, 0);                  // bytes 11 and 12 (the rest is written below)
      r[2] = 1;                          // a new first digit; the eight move one place on
      Store8(r + 3, __builtin_bswap64(d));
      used = d ? 9 - __builtin_ctzll(d) / 8 : 1;
      r[0] = (BYTE)(used + 1);
      r[1] = (BYTE)((negA ? 0 : 0x80) | (exp + 1));
      return true;
    }
  } else {
    if (x == y) {
      WriteZero(r);
      return true;
    }
    bool aBigger = x > y;
    uint64_t big = aBigger ? x : y, small = aBigger ? y : x;
    uint64_t t = big - small;
    d = t - (((big ^ small ^ t) & kOnes) >> 8) * 156;
    int lead = __builtin_clzll(d) / 8;   // digits that cancelled
    if (exp - lead < 0) return false;    // below the range
    d <<= 8 * lead;
    exp -= lead;
    negA = aBigger ? negA : negB;
  }
  Store8(r + 5, 0);                      // bytes 10 to 12 (the rest is written below)
  Store8(r + 2, __builtin_bswap64(d));
  used = 8 - __builtin_ctzll(d) / 8;
  r[0] = (BYTE)(used + 1);
  r[1] = (BYTE)((negA ? 0 : 0x80) | exp);
  return true;
}

// The same for one to eleven digits, in two words: digits 1-8 in h (the first in the top byte)
// and 9-11 in the top three bytes of l, the bytes past the count and the rest of l zero (n the
// count byte).
NUM_INLINE void DigitWords11(const BYTE* v, int n, uint64_t* h, uint64_t* l) {
  const u128& m = kTopBytes.m[n - 1];
  *h = __builtin_bswap64(Load8(v + 2)) & (uint64_t)(m >> 64);
  *l = (__builtin_bswap64(Load8(v + 5)) << 40) & (uint64_t)m;
}

// The two words of eleven digits moved down or up by k digits (1 to 15).
NUM_INLINE void WordsDown(uint64_t* h, uint64_t* l, int k) {
  if (k < 8) {
    *l = (*l >> (8 * k)) | (*h << (64 - 8 * k));
    *h >>= 8 * k;
  } else {
    *l = *h >> (8 * k - 64);
    *h = 0;
  }
}
NUM_INLINE void WordsUp(uint64_t* h, uint64_t* l, int k) {
  if (k < 8) {
    *h = (*h << (8 * k)) | (*l >> (64 - 8 * k));
    *l <<= 8 * k;
  } else {
    *h = *l << (8 * k - 64);
    *l = 0;
  }
}

// a + b (a - b with negateB) for two values of one to eleven digits (the first not 0, each
// 0-99) whose digits line up in the eleven of the one of the higher exponent once the other
// moves down by the difference: the sum is exact but for a twelfth digit that a carry out of the
// first one makes, which is rounded off (ties to even). FALSE, with nothing written, for any
// other sum and for a result past either end of the range.
// With 156 on every digit byte of a sum, a byte that carried holds 0-99 and one that did not
// 156-255, so bit 7 of each byte tells which get the 156 back; in a difference of the larger
// magnitude less the smaller, a byte that borrowed holds 156-255 and one that did not 0-99, and
// the same 156 comes off. The carry out of the first digit, its rounding and the choice of the
// larger magnitude take no branch (in sums of long values they go either way about as often).
NUM_INLINE bool AddWindow(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  const uint64_t kOnes = 0x0101010101010101ULL, kLowOnes = 0x0101010000000000ULL;
  unsigned na = a[0] & 0x0F, nb = b[0] & 0x0F;
  if (na - 2 > 10 || nb - 2 > 10 || !a[2] || !b[2]) return false;
  unsigned ha = a[1], hb = b[1] ^ (negateB ? 0x80u : 0u);   // hb: b's sign as it is added
  int apart = (int)(ha & 0x7F) - (int)(hb & 0x7F);
  uint64_t xh, xl, yh, yl;
  if (apart < 0) {                       // x: the one of the higher exponent
    if ((int)na - 1 - apart > 11) return false;
    DigitWords11(b, (int)nb, &xh, &xl);
    DigitWords11(a, (int)na, &yh, &yl);
    unsigned t = ha;
    ha = hb;
    hb = t;
    apart = -apart;
  } else {
    if ((int)nb - 1 + apart > 11) return false;
    DigitWords11(a, (int)na, &xh, &xl);
    DigitWords11(b, (int)nb, &yh, &yl);
  }
  const uint64_t k28 = 0x1C1C1C1C1C1C1C1CULL;     // a byte above 99 reaches 128 with 28 more
  if ((xh | (xh + k28) | yh | (yh + k28) | xl | (xl + k28) | yl | (yl + k28)) & 0x8080808080808080ULL)
    return false;
  if (apart) WordsDown(&yh, &yl, apart);   // 1 to 10 digits down
  int exp = (int)(ha & 0x7F);
  unsigned sign = ha & 0x80;
  uint64_t dh, dl;
  if (((ha ^ hb) & 0x80) == 0) {
    const uint64_t k156h = kOnes * 156, k156l = kLowOnes * 156;
    uint64_t t1l = xl + k156l, tl = t1l + yl;
    uint64_t th = xh + k156h + yh + (tl < t1l);
    uint64_t top = ~th >> 63;
    dh = th - ((th >> 7) & kOnes) * 156;
    dl = tl - ((tl >> 7) & kOnes) * 156;
    // A carry out of the first digit (its byte then holds 0-99): a new first digit 1 and the
    // eleven one place on; the last goes to byte 4 of l, where it decides the rounding (ties to
    // even) and is cleared. Without one, byte 4 is 0 and the unit below 0.
    unsigned shift = (unsigned)top * 8;
    dl = (dl >> shift) | (dh << 56 << (8 - shift));
    dh = (dh >> shift) | (top << 56);
    exp += (int)top;
    if (exp > 127) return false;         // overflow
    unsigned dropped = (uint8_t)(dl >> 32), last = (uint8_t)(dl >> 40) & 1;
    uint64_t unit = (uint64_t)(dropped + last > 50) << 40;
    // plus the unit at the last digit; only a last digit of 99 carries on, through nines (the
    // first digit stays below 99)
    dl = (dl & ~(0xFFULL << 32)) + unit;
    if (__builtin_expect((uint8_t)(dl >> 40) == 100, 0)) {
      tl = dl + k156l;
      th = dh + k156h + (tl < dl);
      dh = th - ((th >> 7) & kOnes) * 156;
      dl = tl - ((tl >> 7) & kOnes) * 156;
    }
  } else {
    if (xh == yh && xl == yl) {
      WriteZero(r);
      return true;
    }
    bool less = xh < yh || (xh == yh && xl < yl);
    uint64_t m = -(uint64_t)less, sh = (xh ^ yh) & m, sl = (xl ^ yl) & m;   // the larger first
    uint64_t bh = xh ^ sh, bl = xl ^ sl, ch = yh ^ sh, cl = yl ^ sl;
    uint64_t tl = bl - cl, th = bh - ch - (bl < cl);
    dh = th - ((th >> 7) & kOnes) * 156;
    dl = tl - ((tl >> 7) & kOnes) * 156;
    // digits that cancelled
    int lead = dh ? __builtin_clzll(dh) >> 3 : 8 + (__builtin_clzll(dl) >> 3);
    if (exp - lead < 0) return false;    // below the range
    if (lead) WordsUp(&dh, &dl, lead);
    exp -= lead;
    sign ^= (ha ^ hb) & 0x80 & (unsigned)m;   // the larger one's sign
  }
  int used = dl ? 16 - (__builtin_ctzll(dl) >> 3) : 8 - (__builtin_ctzll(dh) >> 3);
  // digits 1-8 and, overlapping, 4-11 (the bytes past the count are zero digits)
  Store8(r + 2, __builtin_bswap64(dh));
  Store8(r + 5, __builtin_bswap64((dh << 24) | (dl >> 40)));
  r[0] = (BYTE)(used + 1);
  r[1] = (BYTE)(sign | (unsigned)exp);
  return true;
}

// x x y x 100^e for coefficients of at most eight digits (below 10^16), given as their halves
// x1 x 10^8 + x0 and y1 x 10^8 + y0: the product in four limbs of 10^8 with constant divisions
// only, as hi x 10^16 + lo, rounded at a digit of lo.
NUM_INLINE bool MulSmall(uint64_t x1, uint64_t x0, uint64_t y1, uint64_t y0, int e, bool neg,
                         BYTE* r) {
  const uint64_t k8 = 100000000ULL;
  uint64_t p0 = x0 * y0, p1 = x1 * y0 + x0 * y1, p2 = x1 * y1;
  uint64_t l0 = p0 % k8, t = p1 + p0 / k8;
  uint64_t l1 = t % k8;
  t = p2 + t / k8;
  uint64_t hi = t, lo = l1 * k8 + l0;  // hi < 10^16
  if (hi == 0) return PackSplit(0, lo, Digits100((u128)lo), e, neg, r);
  int n = 8 + ((Digits10u64(hi) + 1) >> 1);
  if (n <= 11) return PackSplit(hi, lo, n, e, neg, r);
  int k = n - 11;                      // 1..5 digits of lo go
  uint64_t pk = (uint64_t)P100(k), q = DivPow100(lo, k), rem = lo - q * pk;
  uint64_t room = (uint64_t)P100(8 - k);   // q < room
  if (rem > pk / 2 || (rem == pk / 2 && (q & 1))) {
    if (++q == room) {
      q = 0;
      if (++hi == (uint64_t)P100(n - 8)) {   // 99..9 + 1: one digit more
        return PackSplit(0, 1, 1, e + k + 11, neg, r);
      }
    }
  }
  // kept = hi x 100^(8 - k) + q, eleven digits: split again at the last eight
  uint64_t top = DivPow100(hi, k);
  uint64_t low = (hi - top * pk) * room + q;
  return PackSplit(top, low, 11, e + k, neg, r);
}

NUM_INLINE bool MulDec(const Dec& a, const Dec& b, BYTE* r) {
  Dec p;
  p.neg = a.neg != b.neg;
  p.e = a.e + b.e;
  if (a.c == 0 || b.c == 0) {
    WriteZero(r);
    return true;
  }
  const uint64_t k16 = 10000000000000000ULL;
  if (a.c < k16 && b.c < k16) {
    const uint64_t k8 = 100000000ULL;
    uint64_t x = (uint64_t)a.c, y = (uint64_t)b.c;
    return MulSmall(x / k8, x % k8, y / k8, y % k8, p.e, p.neg, r);
  }
  if (a.c <= UINT64_MAX && b.c <= UINT64_MAX) {
    p.c = (u128)(uint64_t)a.c * (uint64_t)b.c;
    return Finish(p, false, r);
  }
  // Split both into halves of 11 decimal digits: product = hi x 10^22 + lo.
  const uint64_t k11 = 100000000000ULL;
  uint64_t a0, b0, m0;
  uint64_t a1 = (uint64_t)DivRem64(a.c, k11, &a0), b1 = (uint64_t)DivRem64(b.c, k11, &b0);
  u128 p11 = (u128)a1 * b1, p00 = (u128)a0 * b0;
  u128 mid = (u128)a1 * b0 + (u128)a0 * b1;
  u128 midHi = DivRem64(mid, k11, &m0);
  u128 lo = p00 + (u128)m0 * k11;
  u128 hi = p11 + midHi;
  if (lo >= kLimit) {                    // lo is below 2 x 10^22
    lo -= kLimit;
    hi += 1;
  }
  if (hi == 0) {
    p.c = lo;
    return Finish(p, false, r);
  }
  int k = Digits100(hi);                 // drop k digits: the rest has 11
  u128 q, rem;
  if (k <= 9) {
    uint64_t r64;
    q = DivRem64(lo, (uint64_t)P100(k), &r64);
    rem = r64;
  } else {
    // 100^k above 64 bits: by 10^18 first, then by the rest
    uint64_t r18, r2;
    uint64_t q18 = (uint64_t)DivRem64(lo, kPow.t[18], &r18);
    uint64_t pk = (uint64_t)P100(k - 9);
    q = q18 / pk;
    r2 = q18 % pk;
    rem = (u128)r2 * kPow.t[18] + r18;
  }
  q += hi * P100(11 - k);
  u128 half = P100(k) >> 1;
  if (rem > half || (rem == half && (q & 1))) q++;
  p.c = q;
  p.e += k;
  return Finish(p, false, r);            // exact from here (q is at most 10^22)
}

// a / b for b not zero, unrounded: q and sticky as Round11 takes them.
NUM_INLINE void Quotient(const Dec& a, const Dec& b, Dec* q, bool* sticky) {
  q->neg = a.neg != b.neg;
  *sticky = false;
  if (a.c == 0) {
    q->neg = false;
    q->c = 0;
    q->e = 0;
    return;
  }
  int da = Digits10(a.c), db = Digits10(b.c);
  if (db <= 16) {
    // One division: a x 100^m / b with m such that the quotient has 21 or more digits, and
    // a x 100^m below 10^(22 + db) <= 10^38. The remainder decides the rounding exactly.
    int m = (21 + db - da + 1) / 2;
    if (m < 0) m = 0;
    u128 num = a.c * P100(m);
    uint64_t rem;
    q->c = DivRem64(num, (uint64_t)b.c, &rem);
    q->e = a.e - b.e - m;
    if (q->c >= kLimit) {                // twelve digits: a guard digit
      *sticky = rem != 0;
      return;
    }
    u128 twice = (u128)rem * 2;
    if (twice > b.c || (twice == b.c && (q->c & 1))) q->c++;
    return;
  }
  // Long division, sixteen digits a step: rem < b < 10^22 keeps rem x 10^16 in 128 bits.
  q->e = a.e - b.e;
  q->c = a.c / b.c;
  u128 rem = a.c % b.c;
  while (q->c < kLimit) {
    u128 t = rem * P100(8);
    u128 qq = t / b.c;
    rem = t - qq * b.c;
    q->c = q->c * P100(8) + qq;
    q->e -= 8;
  }
  *sticky = rem != 0;
}

NUM_INLINE bool DivDec(const Dec& a, const Dec& b, BYTE* r) {
  if (b.c == 0) {
    memset(r, 0, NUM_SIZE);
    return false;
  }
  Dec q;
  bool sticky;
  Quotient(a, b, &q, &sticky);
  return Finish(q, sticky, r);
}

// Rounds |d| to 10^-decimals: mode 0 half away from zero, 1 toward zero, 2 floor.
bool RoundDec(Dec d, int decimals, int mode, BYTE* r) {
  if (d.c == 0) {
    WriteZero(r);
    return true;
  }
  long s = 2L * d.e;                     // value = c x 10^s
  long t = -(long)decimals;
  if (s >= t) return Finish(d, false, r);
  long k = t - s;                        // decimal digits to drop
  int nd = Digits10(d.c);
  u128 q, rem;
  bool pastHalf, atHalf, nonzero;
  if (k > nd) {
    q = 0;
    pastHalf = atHalf = false;
    nonzero = true;
  } else {
    u128 p = P10((int)k);
    q = d.c / p;
    rem = d.c % p;
    pastHalf = rem > p / 2;
    atHalf = rem == p / 2;
    nonzero = rem != 0;
  }
  bool up = false;
  if (mode == 0) up = pastHalf || atHalf;
  else if (mode == 2) up = d.neg && nonzero;
  q += up ? 1 : 0;
  Dec out;
  out.neg = d.neg;
  if (t % 2 != 0) {                      // odd power of ten: one more decimal digit
    q *= 10;
    t -= 1;
  }
  out.e = (int)(t / 2);
  out.c = q;
  if (q == 0) out.neg = false;
  return Finish(out, false, r);
}

// The integer part of d toward zero, saturated to +-2^63.
int64_t TruncInt64(const Dec& d) {
  if (d.c == 0) return 0;
  u128 c = d.c;
  if (d.e < 0) {
    if (-d.e > 11) return 0;
    if (-d.e <= 9) {
      uint64_t rem;                      // one processor division, no library call
      c = DivRem64(c, (uint64_t)P100(-d.e), &rem);
    } else {
      c /= P100(-d.e);
    }
  } else {
    for (int i = 0; i < d.e; i++) {
      if (c > ((u128)1 << 64)) break;
      c *= 100;
    }
  }
  if (d.neg) return c >= ((u128)1 << 63) ? INT64_MIN : -(int64_t)(uint64_t)c;
  return c > (u128)INT64_MAX ? INT64_MAX : (int64_t)(uint64_t)c;
}

// Decimal digits of c into buf (no leading zeros, "0" for 0); returns the count.
int U128ToDigits(u128 c, char* buf) {
  char tmp[48];
  int n = 0;
  do {
    tmp[n++] = (char)('0' + (int)(c % 10));
    c /= 10;
  } while (c != 0);
  for (int i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
  buf[n] = 0;
  return n;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Accumulates decimal digits: up to 36 significant ones exactly, the rest as a sticky flag.
// Add answers what became of the digit: a leading zero, kept, or dropped.
enum { kLeadingZero, kKept, kDropped };
struct DigitSink {
  u128 c = 0;
  int kept = 0;
  bool sticky = false;
  int Add(int digit) {
    if (kept == 0 && digit == 0) return kLeadingZero;
    if (kept < 36) {
      c = c * 10 + digit;
      kept++;
      return kKept;
    }
    if (digit) sticky = true;
    return kDropped;
  }
};

// Writes c x 10^exp10 (with sticky below its last digit).
bool FinishDecimal(bool neg, u128 c, long exp10, bool sticky, BYTE* r) {
  if (c == 0) {
    WriteZero(r);
    return true;
  }
  if (exp10 > 400) {
    memset(r, 0, NUM_SIZE);
    return false;
  }
  if (exp10 < -400) {
    WriteZero(r);
    return true;
  }
  if (exp10 % 2 != 0) {
    c *= 10;
    exp10 -= 1;
  }
  Dec d;
  d.neg = neg;
  d.c = c;
  d.e = (int)(exp10 / 2);
  if (sticky && Digits100(d.c) < 12) {
    // widen so that the guard digits exist (c has 36 digits whenever sticky is set)
    while (Digits100(d.c) < 12) {
      d.c *= 100;
      d.e--;
    }
  }
  return Finish(d, sticky, r);
}

// Reads [digits][.digits][e[sign]digits] from s (no sign, no blanks) into sink x 10^exp10.
// Returns the characters read, 0 when there is no digit, -1 for an exponent without digits.
int ScanDecimal(const char* s, int len, DigitSink* sink, long* exp10, bool allowExponent) {
  int i = 0;
  bool any = false;
  long scale = 0;
  while (i < len && IsDigit(s[i])) {
    if (sink->Add(s[i] - '0') == kDropped) scale++;
    i++;
    any = true;
  }
  if (i < len && s[i] == '.') {
    int j = i + 1;
    bool frac = false;
    while (j < len && IsDigit(s[j])) {
      if (sink->Add(s[j] - '0') != kDropped) scale--;
      j++;
      frac = true;
    }
    if (frac || any) i = j;
    any = any || frac;
  }
  if (!any) return 0;
  long ex = 0;
  if (allowExponent && i < len && (s[i] == 'e' || s[i] == 'E')) {
    int j = i + 1;
    bool eneg = false;
    if (j < len && (s[j] == '+' || s[j] == '-')) eneg = s[j++] == '-';
    if (j >= len || !IsDigit(s[j])) return -1;
    while (j < len && IsDigit(s[j])) {
      if (ex < 100000) ex = ex * 10 + (s[j] - '0');
      j++;
    }
    if (eneg) ex = -ex;
    i = j;
  }
  *exp10 = scale + ex;
  return i;
}

// ---------------------------------------------------------------------------------------------
// Integer powers, rounded once. |x|^n is computed on wide numbers of W limbs (base 10^18) twice,
// rounding every product down in one chain and up in the other, so that the exact power lies
// between the two ends; when both ends round to the same NUMBER that is the answer, else W
// grows. A power that needs no rounding at all comes out exact: when the exact result fits W
// limbs so does each of its partial powers, so ties are decided on the exact value.

const uint64_t kLimb = 1000000000000000000ULL;   // 10^18 = 100^9
const int kMaxLimbs = 16;

// value = l[0 .. n-1] (least significant first) x 100^e; n == 0 is zero.
struct Wide {
  uint64_t l[2 * kMaxLimbs + 8];
  int n;
  long e;
};

void WideFrom(u128 c, long e, Wide* w) {
  w->n = 0;
  w->e = e;
  while (c != 0) {
    uint64_t rem;
    c = DivRem64(c, kLimb, &rem);
    w->l[w->n++] = rem;
  }
}

// One unit more at the lowest limb.
void WideBump(Wide* w) {
  int i = 0;
  while (i < w->n && ++w->l[i] == kLimb) w->l[i++] = 0;
  if (i == w->n) w->l[w->n++] = 1;
}

// Keeps the top `limbs` limbs (rounded down); returns whether the dropped part was zero.
bool WideCut(Wide* w, int limbs) {
  if (w->n <= limbs) return true;
  int drop = w->n - limbs;
  bool exact = true;
  for (int i = 0; i < drop; i++) exact = exact && w->l[i] == 0;
  memmove(w->l, w->l + drop, limbs * sizeof(uint64_t));
  w->n = limbs;
  w->e += 9L * drop;
  return exact;
}

// The cut, rounded up when up is set; returns whether nothing was dropped.
bool WideRound(Wide* w, int limbs, bool up) {
  bool exact = WideCut(w, limbs);
  if (up && !exact) {
    WideBump(w);
    WideCut(w, limbs);               // a carry out of the top left only zeros below
  }
  return exact;
}

// r := a x b, rounded to `limbs` limbs; returns whether that was exact. r may alias a or b.
bool WideMul(const Wide& a, const Wide& b, int limbs, bool up, Wide* r) {
  Wide t;
  t.n = a.n + b.n;
  t.e = a.e + b.e;
  memset(t.l, 0, t.n * sizeof(uint64_t));
  for (int i = 0; i < a.n; i++) {
    uint64_t carry = 0;
    for (int j = 0; j < b.n; j++) {
      uint64_t lo;
      u128 v = (u128)a.l[i] * b.l[j] + t.l[i + j] + carry;
      carry = (uint64_t)DivRem64(v, kLimb, &lo);
      t.l[i + j] = lo;
    }
    t.l[i + b.n] = carry;
  }
  while (t.n > 0 && t.l[t.n - 1] == 0) t.n--;
  bool exact = WideRound(&t, limbs, up);
  *r = t;
  return exact;
}

// 1 / (c x 100^e) to `limbs` limbs, rounded down or up; returns whether it is exact.
bool WideReciprocal(u128 c, long e, int limbs, bool up, Wide* r) {
  // long division of a power of ten by c, nine digits at a time: c < 10^22 keeps rem x 10^9
  // inside 128 bits; two leading limbs may be zero
  const int kChunks = 2 * (limbs + 2);
  uint64_t chunk[2 * (kMaxLimbs + 2)];
  u128 rem = 1;
  for (int i = 0; i < kChunks; i++) {
    u128 t = rem * 1000000000ULL;
    chunk[i] = (uint64_t)(t / c);
    rem = t % c;
  }
  Wide w;
  w.n = 0;
  for (int i = kChunks - 2; i >= 0; i -= 2) w.l[w.n++] = chunk[i] * 1000000000ULL + chunk[i + 1];
  while (w.n > 0 && w.l[w.n - 1] == 0) w.n--;
  w.e = -e - 9L * (kChunks / 2);
  bool exact = WideCut(&w, limbs) && rem == 0;
  if (up && !exact) {
    WideBump(&w);
    WideCut(&w, limbs);
  }
  *r = w;
  return exact;
}

// The top of w as a coefficient of at least 12 base-100 digits where w has them: w = t x 100^e
// plus a rest below t's last digit (rest: whether it is not zero).
void WideTop(const Wide& w, u128* t, long* e, bool* rest) {
  *rest = false;
  if (w.n <= 2) {
    *t = w.n == 0 ? 0 : w.n == 1 ? (u128)w.l[0] : (u128)w.l[1] * kLimb + w.l[0];
    *e = w.e;
    return;
  }
  int n = w.n;
  u128 top = (u128)w.l[n - 1] * kLimb + w.l[n - 2];
  int below = n - 2;                 // limbs under top
  long ex = w.e + 9L * below;
  if (w.l[n - 1] < 1000000) {
    // fewer than 12 digits so far: six more (three base-100 digits) from the next limb
    uint64_t next = w.l[n - 3];
    top = top * 1000000000000ULL + next / 1000000;
    *rest = next % 1000000 != 0;
    ex -= 6;
    below--;
  }
  for (int i = 0; i < below && !*rest; i++) *rest = w.l[i] != 0;
  *t = top;
  *e = ex;
}

// The NUMBER for a value between the wide v and the next or previous one: above (v < exact) or
// below (exact < v); exact when the value is v itself.
enum { kAtWide, kAboveWide, kBelowWide };
bool WideFinish(const Wide& v, int where, bool neg, BYTE* r) {
  u128 t;
  long e;
  bool rest;
  WideTop(v, &t, &e, &rest);
  if (where == kBelowWide && !rest) t -= 1;     // t itself is above the value
  Dec d;
  d.neg = neg;
  d.c = t;
  d.e = (int)e;
  return Finish(d, where != kAtWide || rest, r);
}

// r := +-|x|^n (|x| = c x 100^e, n >= 1), or its reciprocal; the caller has checked that the
// result is near the range, so that every exponent stays small.
bool PowerExact(const Dec& x, u128 n, bool reciprocal, bool neg, BYTE* r) {
  BYTE lo[NUM_SIZE], hi[NUM_SIZE];
  bool okLo = false;
  for (int limbs = 4; limbs <= kMaxLimbs; limbs *= 2) {
    Wide baseLo, baseHi, accLo, accHi;
    bool exact;
    if (reciprocal) {
      exact = WideReciprocal(x.c, x.e, limbs, false, &baseLo);
      WideReciprocal(x.c, x.e, limbs, true, &baseHi);
    } else {
      WideFrom(x.c, x.e, &baseLo);
      exact = WideCut(&baseLo, limbs);
      WideFrom(x.c, x.e, &baseHi);
      WideRound(&baseHi, limbs, true);
    }
    WideFrom(1, 0, &accLo);
    WideFrom(1, 0, &accHi);
    for (u128 m = n; m != 0;) {
      if (m & 1) {
        exact = WideMul(accLo, baseLo, limbs, false, &accLo) && exact;
        WideMul(accHi, baseHi, limbs, true, &accHi);
      }
      m >>= 1;
      if (m != 0) {
        exact = WideMul(baseLo, baseLo, limbs, false, &baseLo) && exact;
        WideMul(baseHi, baseHi, limbs, true, &baseHi);
      }
    }
    if (exact) return WideFinish(accLo, kAtWide, neg, r);
    okLo = WideFinish(accLo, kAboveWide, neg, lo);
    bool okHi = WideFinish(accHi, kBelowWide, neg, hi);
    if (okLo == okHi && memcmp(lo, hi, NUM_SIZE) == 0) break;
  }
  // Both ends agree (or, beyond every width tried, the lower end stands).
  memcpy(r, lo, NUM_SIZE);
  return okLo;
}

// ---------------------------------------------------------------------------------------------
// The shortest decimal of a double. A double a = c x 2^q (c of 53 bits) stands for every real
// that reads back as it: the interval from halfway to its lower neighbour to halfway to its
// upper one (both ends in when c is even, as reading rounds ties to even): 2^q wide, or 3/4 of
// it below a power of two, whose lower neighbour is nearer. With k such that 10^k is at most the
// width and 10^(k+1) above it, the interval holds at most one multiple of 10^(k+1) and at least
// one of 10^k, so the shortest decimal in it is the multiple of 10^(k+1) when there is one, else
// the multiple of 10^k nearest a. The three
// points scaled by 10^-k come from a 128-bit power of ten rounded up, to 64 bits of fraction:
// a scaled point y read as i + f / 2^64 lies in (i + f / 2^64 - 2^-71, i + (f + 1) / 2^64), so
// f alone decides floor(y) and y against i + 1/2 but for f = 0 (y may be the integer i or just
// below it) and f = 2^63 (y may be the half); those are settled exactly (integers and halves
// are recognised from the factors of 2 and 5) or left to the slow way.

// 10^m ~ g x 2^b for m = kPow10Min .. kPow10Max, g in [2^127, 2^128) rounded up (exact when
// 10^m has at most 128 significant bits).
const int kPow10Min = -110, kPow10Max = 150;
struct Pow10Entry {
  u128 g;
  int b;
};

struct Pow10Wide {
  Pow10Entry e[kPow10Max - kPow10Min + 1];

  // Big integers of 64-bit limbs, the lowest first.
  enum { kLimbs = 10 };
  typedef uint64_t Big[kLimbs];
  static constexpr int BitLength(const Big x) {
    for (int i = kLimbs - 1; i >= 0; i--)
      if (x[i]) return 64 * i + 64 - __builtin_clzll(x[i]);
    return 0;
  }
  static constexpr bool Bit(const Big x, int i) { return (x[i / 64] >> (i % 64)) & 1; }
  static constexpr bool AtLeast(const Big x, const Big y) {
    for (int i = kLimbs - 1; i >= 0; i--)
      if (x[i] != y[i]) return x[i] > y[i];
    return true;
  }
  static constexpr void Subtract(Big x, const Big y) {
    uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; i++) {
      uint64_t d = x[i] - y[i] - borrow;
      borrow = (x[i] < y[i] || (x[i] == y[i] && borrow)) ? 1 : 0;
      x[i] = d;
    }
  }
  static constexpr void Double(Big x) {
    for (int i = kLimbs - 1; i > 0; i--) x[i] = (x[i] << 1) | (x[i - 1] >> 63);
    x[0] <<= 1;
  }
  static constexpr void Times10(Big x) {
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; i++) {
      u128 t = (u128)x[i] * 10 + carry;
      x[i] = (uint64_t)t;
      carry = (uint64_t)(t >> 64);
    }
  }

  constexpr Pow10Wide() : e() {
    Big p = {1};                         // 10^m
    for (int m = 0; m <= kPow10Max || m <= -kPow10Min; m++, Times10(p)) {
      int len = BitLength(p);
      if (m <= kPow10Max) {
        // the top 128 bits of 10^m, one more when a dropped bit is set
        u128 g = 0;
        bool rest = false;
        for (int i = len - 1; i >= 0; i--) {
          if (i >= len - 128) g = (g << 1) | Bit(p, i);
          else rest = rest || Bit(p, i);
        }
        if (len < 128) g <<= 128 - len;
        Set(m, g, rest, len - 128);
      }
      if (m >= 1 && -m >= kPow10Min) {
        // 2^(len + 127) / 10^m in (2^127, 2^128), a bit at a time, rounded up
        Big rem = {}, d = {};
        for (int i = 0; i < kLimbs; i++) d[i] = p[i];
        rem[(len - 1) / 64] = 1ULL << ((len - 1) % 64);      // 2^(len - 1) <= 10^m
        u128 q = 0;
        for (int i = 0; i < 128; i++) {
          Double(rem);
          bool bit = AtLeast(rem, d);
          if (bit) Subtract(rem, d);
          q = (q << 1) | bit;
        }
        bool rest = BitLength(rem) != 0;
        Set(-m, q, rest, -(len + 127));
      }
    }
  }
  constexpr void Set(int m, u128 g, bool up, int b) {
    if (up && ++g == 0) {                // 2^128: one bit more
      g = (u128)1 << 127;
      b++;
    }
    e[m - kPow10Min] = {g, b};
  }
};

constexpr Pow10Wide kPow10Wide;

inline const Pow10Entry& Pow10(int m) { return kPow10Wide.e[m - kPow10Min]; }

// x x g / 2^132 (x below 2^61) as its integer part and the top 64 bits of its fraction.
struct Scaled {
  uint64_t whole;
  uint64_t frac;
};
NUM_INLINE Scaled Scale(uint64_t x, u128 g) {
  u128 lo = (u128)x * (uint64_t)g;
  u128 hi = (u128)x * (uint64_t)(g >> 64) + (uint64_t)(lo >> 64);   // x g / 2^64, below 2^125
  return {(uint64_t)(hi >> 68), (uint64_t)(hi >> 4)};
}

// Whether X x 2^e2 x 10^-k is an integer.
inline bool ScaledIsInteger(uint64_t x, int e2, int k) {
  static const uint64_t kPow5[24] = {
      1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL, 1953125ULL,
      9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL, 30517578125ULL,
      152587890625ULL, 762939453125ULL, 3814697265625ULL, 19073486328125ULL, 95367431640625ULL,
      476837158203125ULL, 2384185791015625ULL, 11920928955078125ULL};
  if (__builtin_ctzll(x) + e2 - k < 0) return false;
  if (k <= 0) return true;
  return k < 24 && x % kPow5[k] == 0;
}

// The shortest decimal of a finite a > 0 with 2^-440 <= a < 2^419, as digits x 10^exp10;
// FALSE when a decision was too close to call at 128 bits.
__attribute__((noinline)) bool ShortestDecimal(double a, uint64_t* digits, int* exp10) {
  uint64_t bits;
  memcpy(&bits, &a, 8);
  const uint64_t kFraction = (1ULL << 52) - 1;
  uint64_t c = (bits & kFraction) | (1ULL << 52);
  int q = (int)(bits >> 52) - 1075;
  bool lowerNearer = (bits & kFraction) == 0;
  bool closed = (c & 1) == 0;
  // floor(log10 of the width): of 2^q, or of 3/4 x 2^q
  int k = lowerNearer ? (q * 1262611 - 524031) >> 22 : (q * 1262611) >> 22;
  // the lower end, a and the upper end in units of 2^(q - 2)
  uint64_t xl = 4 * c - (lowerNearer ? 1 : 2), xm = 4 * c, xr = 4 * c + 2;
  int e2 = q - 2;
  // X x 2^e2 x 10^-k = (X x 2^j) x g / 2^132, with j from 3 to 6 over the range
  const Pow10Entry& p = Pow10(-k);
  int j = 132 + e2 + p.b;
  Scaled l = Scale(xl << j, p.g), m = Scale(xm << j, p.g), r = Scale(xr << j, p.g);
  // a fraction below 2^-64 may be an integer or just below one: only an exact integer is sure
  bool lInt = false, rInt = false;
  if (l.frac == 0 && !(lInt = ScaledIsInteger(xl, e2, k))) return false;
  if (m.frac == 0 && !ScaledIsInteger(xm, e2, k)) return false;
  if (r.frac == 0 && !(rInt = ScaledIsInteger(xr, e2, k))) return false;
  // whether the integer t lies in the interval
  auto aboveLower = [&](uint64_t t) { return t > l.whole || (t == l.whole && lInt && closed); };
  auto belowUpper = [&](uint64_t t) { return t < r.whole || (t == r.whole && (!rInt || closed)); };
  // the multiple of 10 units below the upper end (the interval is less than 10 units wide)
  uint64_t t = r.whole / 10 * 10;
  if (!belowUpper(t)) t -= 10;
  if (aboveLower(t)) {
    *digits = t;
    *exp10 = k;
    return true;
  }
  // the multiple of 10^k nearest a, ties to even, inside the interval
  uint64_t s = m.whole;
  bool up;
  const uint64_t kHalf = 1ULL << 63;
  if (m.frac != kHalf) {
    up = m.frac > kHalf;
  } else {
    if (!ScaledIsInteger(xm, e2 + 1, k)) return false;   // not exactly half: too close
    up = s & 1;
  }
  if (!up && !aboveLower(s)) up = true;
  if (up && !belowUpper(s + 1)) up = false;
  *digits = s + up;
  *exp10 = k;
  return true;
}

// Writes the digits D x 10^k that a search for the shortest decimal found: FALSE (r null) at
// 10^126 or above, zero below 10^-130. Out of line, so that each part keeps to fewer registers.
__attribute__((noinline)) BOOL PackSearched(BYTE* r, uint64_t D, int k, bool neg) {
  // D has 16 or 17 digits (a x 10^-k is at least 2^52); with one more for an odd k, eight or
  // nine base-100 digits: the first, top, may be 0, the next is not
  D *= 1 + 9 * (k & 1);
  uint64_t top = D / 10000000000000000ULL;
  uint64_t w = DigitBytesWide(D - top * 10000000000000000ULL);
  int nine = top != 0;
  int exp = (k >> 1) + 8 + nine;
  if (exp > 63 || exp < -64) {
    if (exp > 63) {
      NumSetNull(r);
      return FALSE;
    }
    WriteZero(r);
    return TRUE;
  }
  Store8(r + 5, 0);
  r[2] = (BYTE)top;                      // overwritten by w when it is 0
  Store8(r + 2 + nine, w);
  int zeros = w ? __builtin_clzll(w) >> 3 : 8;       // trailing zero digits (w is 0 only after top)
  r[0] = (BYTE)(9 + nine - zeros);
  r[1] = (BYTE)((neg ? 0 : 0x80) | (exp + 64));
  return TRUE;
}

// Everything NumFromDouble's usual way leaves: not finite, zero, out of range, a power of two,
// a decision that needs exact settling.
__attribute__((noinline)) BOOL FromDoubleSlow(BYTE* r, double d);

}  // namespace

BOOL NumIsNull(const BYTE* v) { return (v[0] & 0x0F) == 0; }

void NumSetNull(BYTE* v) { memset(v, 0, NUM_SIZE); }

BOOL NumIsZero(const BYTE* v) {
  Dec d;
  return Unpack(v, &d) && d.c == 0;
}

void NumSetZero(BYTE* v) { WriteZero(v); }

void NumNullToZero(BYTE* v) {
  if (NumIsNull(v)) WriteZero(v);
}

BOOL NumIsTrue(const BYTE* v) {
  // Null, zero and a one-digit value (the truth values) at sight.
  int n = v[0] & 0x0F;
  if (n <= 1) return FALSE;
  if (n == 2 && v[2] <= 99) return v[2] != 0;
  Dec d;
  return Unpack(v, &d) && d.c != 0;
}

void NumCopy(BYTE* dst, const BYTE* src) { memmove(dst, src, NUM_SIZE); }

int NumCount(const BYTE* v) {
  int n = v[0] & 0x0F;
  return n > 12 ? 12 : n;
}

namespace {

// a + b or a - b by way of the coefficients (kept out of line, so that the digit-byte way
// keeps its registers).
__attribute__((noinline)) BOOL AddGeneral(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  Dec x, y;
  if (!Unpack(a, &x) || !Unpack(b, &y)) {
    NumSetNull(r);
    return TRUE;
  }
  if (negateB && y.c != 0) y.neg = !y.neg;
  return AddDec(x, y, r);
}

// An integer below 10^18 in magnitude (all its digits before the point, at most nine of them):
// TRUE with its value. Counters and sums meet this far more often than equal exponents.
NUM_INLINE bool SmallInteger(const BYTE* a, int64_t* v) {
  int n = a[0] & 0x0F;
  if (n == 1 && a[1] == 0x80) {
    *v = 0;
    return true;
  }
  int digits = n - 1, e = (a[1] & 0x7F) - 64;
  if (n < 2 || n > 12 || e < digits || e > 9) return false;
  int64_t x = 0;
  for (int i = 0; i < digits; i++) {
    if (a[2 + i] > 99) return false;
    x = x * 100 + a[2 + i];
  }
  for (int i = digits; i < e; i++) x *= 100;
  *v = (a[1] & 0x80) ? x : -x;
  return true;
}

// a + b or a - b of two such integers: exact (below 2 x 10^18, ten base-100 digits at most).
NUM_INLINE bool AddIntegers(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  int64_t x, y;
  if (!SmallInteger(a, &x) || !SmallInteger(b, &y)) return false;
  NumFromInt64(r, negateB ? x - y : x + y);
  return true;
}

// The sums that the digit bytes do not settle: integers of different exponents, then the rest.
__attribute__((noinline)) BOOL AddOther(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  if (AddIntegers(r, a, b, negateB)) return TRUE;
  return AddGeneral(r, a, b, negateB);
}

// The sums that SumOfShort leaves: on the digit bytes where AddWindow takes them, else the other
// ways (out of line, so that SumOfShort keeps to its few registers).
__attribute__((noinline)) BOOL AddLong(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  if (AddWindow(r, a, b, negateB)) return TRUE;
  return AddOther(r, a, b, negateB);
}

// The commonest sums (a counter, a total, a step down) before anything else: two values of one
// to eight digits (the first not 0) whose digits line up in one word once the one of the lower
// exponent moves down: their sum or difference inline with as few values held as may be, so that
// the call saves few registers; a carry out of the first digit goes to AddWords8. FALSE, with
// nothing written, for any other sum and for a result past either end of the range.
NUM_INLINE bool SumOfShort(BYTE* r, const BYTE* a, const BYTE* b, bool negateB) {
  const uint64_t kOnes = 0x0101010101010101ULL;
  unsigned na = a[0] & 0x0F, nb = b[0] & 0x0F;
  if (na - 2 > 7 || nb - 2 > 7) return false;
  unsigned ha = a[1], hb = b[1] ^ (negateB ? 0x80u : 0u);   // hb: b's sign as it is added
  // the digit bytes, the first in the top byte, the bytes past the count shifted out
  uint64_t x = __builtin_bswap64(Load8(a + 2)) >> (8 * (9 - na)) << (8 * (9 - na));
  uint64_t y = __builtin_bswap64(Load8(b + 2)) >> (8 * (9 - nb)) << (8 * (9 - nb));
  if ((x >> 56) == 0 || (y >> 56) == 0) return false;   // a first digit 0
  // The one of the lower exponent moves down by the difference (no branch: either way is common).
  int apart = (int)(ha & 0x7F) - (int)(hb & 0x7F);
  unsigned downA = apart < 0 ? (unsigned)-apart : 0, downB = apart > 0 ? (unsigned)apart : 0;
  if (na - 1 + downA > 8 || nb - 1 + downB > 8) return false;
  const uint64_t k28 = 0x1C1C1C1C1C1C1C1CULL;     // a byte above 99 reaches 128 with 28 more
  if ((x | (x + k28) | y | (y + k28)) & 0x8080808080808080ULL) return false;
  x >>= 8 * downA;
  y >>= 8 * downB;
  int exp = (int)(ha & 0x7F) + (int)downA;        // the higher exponent
  unsigned sign = ha & 0x80;
  uint64_t d;
  if ((ha ^ hb) & 0x80) {
    // the larger magnitude less the smaller: a byte that borrowed holds 156-255, the others 0-99
    if (x == y) {
      WriteZero(r);
      return true;
    }
    bool less = x < y;
    uint64_t t = less ? y - x : x - y;
    d = t - ((t >> 7) & kOnes) * 156;
    int lead = __builtin_clzll(d) >> 3;           // digits that cancelled
    if (exp - lead < 0) return false;             // below the range
    d <<= 8 * lead;
    exp -= lead;
    sign = less ? hb & 0x80 : sign;
  } else {
    // 156 on every byte: a byte that carried holds 0-99, the others 156-255
    uint64_t t1 = x + kOnes * 156, t2 = t1 + y;
    if (t2 < t1) return AddWords8(r, x, y, exp, !sign, !sign);   // the first digits carried
    d = t2 - ((t2 >> 7) & kOnes) * 156;
  }
  Store8(r + 5, 0);
  Store8(r + 2, __builtin_bswap64(d));
  r[0] = (BYTE)(9 - (__builtin_ctzll(d) >> 3));
  r[1] = (BYTE)(sign | (unsigned)exp);
  return true;
}

}  // namespace

BOOL NumAdd(BYTE* r, const BYTE* a, const BYTE* b) {
  if (SumOfShort(r, a, b, false)) return TRUE;
  return AddLong(r, a, b, false);
}

BOOL NumSub(BYTE* r, const BYTE* a, const BYTE* b) {
  if (SumOfShort(r, a, b, true)) return TRUE;
  return AddLong(r, a, b, true);
}

namespace {

// The coefficient of a value of one to eight digits with digit bytes 0-99, as c1 x 10^8 + c0;
// FALSE otherwise (zero too).
NUM_INLINE bool SmallCoefficient(const BYTE* v, uint64_t* c1, uint64_t* c0) {
  int n = v[0] & 0x0F;
  if (n < 2 || n > 9) return false;
  uint64_t w = Load8(v + 2) << (8 * (9 - n));   // the bytes past the count go; zero digits lead
  if (AnyAbove99(w) || w == 0) return false;
  w = DigitHalves(w);
  *c1 = w & 0xFFFFFFFFULL;
  *c0 = w >> 32;
  return true;
}

__attribute__((noinline)) BOOL MulGeneral(BYTE* r, const BYTE* a, const BYTE* b) {
  Dec x, y;
  if (!Unpack(a, &x) || !Unpack(b, &y)) {
    NumSetNull(r);
    return TRUE;
  }
  return MulDec(x, y, r);
}

}  // namespace

namespace {

// The product of short values that ShortProduct leaves: two of one to eight digits, through
// their coefficients' halves, else the general way.
__attribute__((noinline)) BOOL MulOther(BYTE* r, const BYTE* a, const BYTE* b) {
  uint64_t x1, x0, y1, y0;
  if (SmallCoefficient(a, &x1, &x0) && SmallCoefficient(b, &y1, &y0)) {
    int e = (a[1] & 0x7F) - 64 - ((a[0] & 0x0F) - 1) + (b[1] & 0x7F) - 64 - ((b[0] & 0x0F) - 1);
    bool neg = ((a[1] ^ b[1]) & 0x80) != 0;
    // A product below 10^16 is exact: written as it is when even its eight digits stay inside
    // the range (the last digit's exponent e from -64 to 55).
    const uint64_t k8 = 100000000ULL, k16 = 10000000000000000ULL;
    u128 p = (u128)(x1 * k8 + x0) * (y1 * k8 + y0);
    if (p < k16 && e >= -64 && e <= 55) {
      PackBelow16((uint64_t)p, e, neg, r);
      return TRUE;
    }
    return MulSmall(x1, x0, y1, y0, e, neg, r);
  }
  return MulGeneral(r, a, b);
}

// The commonest products first: two values whose digit bytes (0-99, not all 0) number eight
// at most together, so that the product lies below 10^16 in one 64-bit word and is exact, and
// whose last digit's exponent e lies from -64 to 55, so that it is written as it is. FALSE,
// with nothing written, for any other product.
NUM_INLINE bool ShortProduct(BYTE* r, const BYTE* a, const BYTE* b) {
  unsigned na = a[0] & 0x0F, nb = b[0] & 0x0F;
  if (na - 2 > 7 || nb - 2 > 7 || na + nb > 10) return false;
  uint64_t wa = Load8(a + 2) << (8 * (9 - na)), wb = Load8(b + 2) << (8 * (9 - nb));
  const uint64_t k28 = 0x1C1C1C1C1C1C1C1CULL, kHigh = 0x8080808080808080ULL;
  if ((wa | (wa + k28) | wb | (wb + k28)) & kHigh || !wa || !wb) return false;   // AnyAbove99 of each
  int e = (int)(a[1] & 0x7F) + (int)(b[1] & 0x7F) - 126 - (int)(na + nb);
  if (e < -64 || e > 55) return false;
  PackBelow16(DigitValue(wa) * DigitValue(wb), e, ((a[1] ^ b[1]) & 0x80) != 0, r);
  return true;
}

}  // namespace

BOOL NumMul(BYTE* r, const BYTE* a, const BYTE* b) {
  if (ShortProduct(r, a, b)) return TRUE;
  return MulOther(r, a, b);
}

BOOL NumDiv(BYTE* r, const BYTE* a, const BYTE* b) {
  Dec x, y;
  bool ha = Unpack(a, &x), hb = Unpack(b, &y);
  if (hb && y.c == 0) {
    NumSetNull(r);
    return FALSE;
  }
  if (!ha || !hb) {
    NumSetNull(r);
    return TRUE;
  }
  return DivDec(x, y, r);
}

void NumNegate(BYTE* v) {
  Dec d;
  if (!Unpack(v, &d) || d.c == 0) return;
  d.neg = !d.neg;
  Finish(d, false, v);
}

void NumAbs(BYTE* v) {
  Dec d;
  if (!Unpack(v, &d) || d.c == 0) return;
  d.neg = false;
  Finish(d, false, v);
}

int NumSign(const BYTE* v) {
  Dec d;
  if (!Unpack(v, &d) || d.c == 0) return 0;
  return d.neg ? -1 : 1;
}

BOOL NumShift10(BYTE* r, const BYTE* src, int n) {
  Dec d;
  if (!Unpack(src, &d)) {
    NumSetNull(r);
    return TRUE;
  }
  if (d.c == 0) {
    WriteZero(r);
    return TRUE;
  }
  if (n > 1000 || n < -1000) {
    if (n < 0) {
      WriteZero(r);
      return TRUE;
    }
    NumSetNull(r);
    return FALSE;
  }
  if (n % 2 != 0) {
    d.c *= 10;
    n -= 1;
  }
  long e = (long)d.e + n / 2;
  if (e > 200) {
    NumSetNull(r);
    return FALSE;
  }
  if (e < -200) {
    WriteZero(r);
    return TRUE;
  }
  d.e = (int)e;
  return Finish(d, false, r);
}

// The order key of a value in the written form (first digit not 0, digits 0-99; zero as
// written): byte 1 and the digit bytes as one big-endian word, the bytes past the count zero,
// all but the sign bit flipped for a negative value, so that keys compare as the values do.
// FALSE for any other form.
NUM_INLINE bool OrderKey(const BYTE* v, u128* key) {
  int n = v[0] & 0x0F;
  if (n < 1 || n > 12) return false;
  if (n == 1) {
    *key = (u128)0x80 << 120;            // zero
    return v[1] == 0x80;
  }
  if (v[2] == 0) return false;
  uint64_t digits = Load8(v + 2), tail = Load8(v + 5) >> 40;   // digits 1-8, 9-11
  if (AnyAbove99(digits) || AnyAbove99(tail)) return false;
  uint64_t hi = __builtin_bswap64(Load8(v + 1));             // bytes 1-8
  uint64_t lo = __builtin_bswap64(Load8(v + 5)) << 32;       // bytes 9-12
  u128 k = ((u128)hi << 64) | lo;
  k &= kTopBytes.m[n];                                       // byte 1 and n - 1 digit bytes
  if (!(v[1] & 0x80)) k ^= ~((u128)1 << 127);                // the missing digits flip too
  *key = k;
  return true;
}

namespace {
// NumCompare but for two values in the written form of one to eleven digits, out of line, so
// that their compare needs none of the registers the other ways do.
__attribute__((noinline)) int CompareOther(const BYTE* a, const BYTE* b) {
  u128 ka, kb;
  if (OrderKey(a, &ka) && OrderKey(b, &kb)) return (ka > kb) - (ka < kb);
  Dec x, y;
  bool hx = Unpack(a, &x), hy = Unpack(b, &y);
  if (!hx || !hy) return hx == hy ? 0 : (hx ? 1 : -1);
  int sx = x.c == 0 ? 0 : (x.neg ? -1 : 1);
  int sy = y.c == 0 ? 0 : (y.neg ? -1 : 1);
  if (sx != sy) return sx < sy ? -1 : 1;
  if (sx == 0) return 0;
  int mx = x.e + Digits100(x.c), my = y.e + Digits100(y.c);
  int mag;
  if (mx != my) {
    mag = mx < my ? -1 : 1;
  } else {
    u128 cx = x.c, cy = y.c;
    if (x.e > y.e) cx *= P100(x.e - y.e);
    else if (y.e > x.e) cy *= P100(y.e - x.e);
    mag = cx == cy ? 0 : (cx < cy ? -1 : 1);
  }
  return sx < 0 ? -mag : mag;
}
}  // namespace

namespace {
// The top 64 bits of kTopBytes.m[n]: bytes 1-8 of a value with count n.
struct TopWords {
  uint64_t m[16];
  constexpr TopWords() : m() {
    for (int n = 0; n < 16; n++) m[n] = (uint64_t)(kTopBytes.m[n] >> 64);
  }
};
constexpr TopWords kTopWord;
}  // namespace

int NumCompare(const BYTE* a, const BYTE* b) {
  // Two values with a first digit whose top words of OrderKey (byte 1 and the first seven digits)
  // differ, or that have no more digits: those words settle the order, whatever the bytes after
  // them hold, so only the digits in them are checked. A count of 0 or 1 leaves no first digit;
  // one above 12 reads as 12 here as in Unpack.
  unsigned na = a[0] & 0x0F, nb = b[0] & 0x0F;
  uint64_t ah = __builtin_bswap64(Load8(a + 1)) & kTopWord.m[na];   // bytes 1-8
  uint64_t bh = __builtin_bswap64(Load8(b + 1)) & kTopWord.m[nb];
  // a digit byte (2-8) above 99 reaches 128 with 28 more, or is 128 or more itself; a first
  // digit of 0 borrows from byte 1 and becomes 255 (byte 1 itself is not checked)
  const uint64_t k28 = 0x001C1C1C1C1C1C1CULL, kFirst = 0ULL - (1ULL << 48);
  if (!(((ah + kFirst) | (ah + k28) | (bh + kFirst) | (bh + k28)) & 0x0080808080808080ULL)) {
    if (ah != bh) {
      // as unsigned words a positive value (sign bit set) is above a negative one; of two
      // negative ones the larger word is the smaller value
      int order = (ah > bh) - (ah < bh);
      int flip = (int)((ah | bh) >> 63) - 1;            // all ones when both are negative
      return (order ^ flip) - flip;
    }
    if (na <= 8 && nb <= 8) return 0;
  }
  return CompareOther(a, b);
}

BOOL NumRound(BYTE* r, const BYTE* v, int decimals) {
  Dec d;
  if (!Unpack(v, &d)) {
    NumSetNull(r);
    return TRUE;
  }
  return RoundDec(d, decimals, 0, r);
}

BOOL NumTruncate(BYTE* r, const BYTE* v, int decimals) {
  Dec d;
  if (!Unpack(v, &d)) {
    NumSetNull(r);
    return TRUE;
  }
  return RoundDec(d, decimals, 1, r);
}

BOOL NumFloor(BYTE* r, const BYTE* v) {
  Dec d;
  if (!Unpack(v, &d)) {
    NumSetNull(r);
    return TRUE;
  }
  return RoundDec(d, 0, 2, r);
}

BOOL NumMod(BYTE* r, const BYTE* a, const BYTE* b) {
  Dec x, y;
  bool hx = Unpack(a, &x), hy = Unpack(b, &y);
  if (hy && y.c == 0) {
    NumSetNull(r);
    return FALSE;
  }
  if (!hx || !hy) {
    NumSetNull(r);
    return TRUE;
  }
  if (x.c == 0) {
    WriteZero(r);
    return TRUE;
  }
  // Both on the smaller exponent: the remainder of the integers, one digit at a time so that
  // nothing overflows whatever the exponents. When b's integer would not fit, |b| > |a| and
  // the remainder is a itself.
  int e = x.e < y.e ? x.e : y.e;
  int ya = y.e - e;
  if (Digits100(y.c) + ya > 18) return Finish(x, false, r);
  u128 B = y.c * P100(ya);
  u128 rem = 0;
  char digits[48];
  int nd = U128ToDigits(x.c, digits);
  for (int i = 0; i < nd; i++) rem = (rem * 10 + (digits[i] - '0')) % B;
  for (int i = 0; i < x.e - e; i++) rem = (rem * 100) % B;
  Dec out;
  out.neg = x.neg;
  out.c = rem;
  out.e = e;
  if (rem == 0) out.neg = false;
  return Finish(out, false, r);
}

BOOL NumPower(BYTE* r, const BYTE* xv, const BYTE* yv) {
  Dec x, y;
  if (!Unpack(xv, &x) || !Unpack(yv, &y)) {
    NumSetNull(r);
    return TRUE;
  }
  BYTE yint[NUM_SIZE];
  NumTruncate(yint, yv, 0);
  bool integral = NumCompare(yint, yv) == 0;
  if (!integral) {
    double bx = NumToDouble(xv), by = NumToDouble(yv);
    if (bx < 0) {
      NumSetNull(r);
      return FALSE;
    }
    return NumFromDouble(r, std::pow(bx, by));
  }
  if (y.c == 0) {                        // x^0 = 1, 0^0 too
    NumFromLong(r, 1);
    return TRUE;
  }
  if (x.c == 0) {
    if (y.neg) {
      NumSetNull(r);
      return FALSE;
    }
    WriteZero(r);
    return TRUE;
  }
  // the parity of y decides the sign
  bool odd;
  if (y.e > 0) odd = false;
  else if (y.e == 0) odd = (y.c & 1) != 0;
  else odd = -y.e <= 19 && ((y.c / P100(-y.e)) & 1) != 0;
  bool neg = x.neg && odd;
  Dec ax = x;
  ax.neg = false;
  BYTE one[NUM_SIZE], absx[NUM_SIZE], dist[NUM_SIZE];
  NumFromLong(one, 1);
  Finish(ax, false, absx);
  NumSub(dist, absx, one);
  if (NumIsZero(dist)) {                 // |x| = 1 for any exponent
    NumFromLong(r, neg ? -1 : 1);
    return TRUE;
  }
  // Where the result lies, from logarithms: far outside the range it overflows or is zero;
  // inside, |y| is below 10^25, so that the exponent fits 128 bits.
  double t = NumToDouble(dist);
  double lg = std::fabs(t) < 0.5 ? std::log1p(t) / std::log(10.0) : std::log10(NumToDouble(absx));
  double mag = lg * NumToDouble(yv);
  if (mag > 127) {
    NumSetNull(r);
    return FALSE;
  }
  if (mag < -132) {
    WriteZero(r);
    return TRUE;
  }
  u128 n = y.c;
  if (y.e >= 0) n *= P100(y.e);
  else n /= P100(-y.e);
  if (!y.neg) {
    // small powers of small coefficients are exact on 128 bits
    u128 c = 1;
    bool fits = true;
    for (u128 k = 0; k < n && fits; k++) fits = !__builtin_mul_overflow(c, x.c, &c);
    if (fits) {
      Dec p;
      p.neg = neg;
      p.c = c;
      p.e = (int)(x.e * (long)n);
      return Finish(p, false, r);
    }
  }
  return PowerExact(ax, n, y.neg, neg, r);
}

// NumToDouble's way for every value: the usual way of at most eight digit bytes is in NumToDouble,
// apart from this, so that it saves no registers and keeps nothing on the stack.
__attribute__((noinline)) double NumToDoubleAny(const BYTE* v) {
  Dec d;
  if (!Unpack(v, &d) || d.c == 0) return 0.0;
  double out;
  long s = 2L * d.e;
  u128 p;
  if (d.c < ((u128)1 << 53) && s >= -22 && s <= 22) {
    // both factors exact, so one correctly rounded operation
    double c = (double)(uint64_t)d.c;
    out = s >= 0 ? c * kExactPow10[s] : c / kExactPow10[-s];
  } else if (s >= 0 && s <= 38 && !__builtin_mul_overflow(d.c, P10((int)s), &p)) {
    out = (double)p;                     // an exact integer, rounded once
  } else if (s < 0 && s >= -19) {
    // c / 10^t: c shifted up to 128 bits gives a quotient of at least 64 bits; a remainder
    // marks its lowest bit, far below the double's last, so that one rounding is exact
    uint64_t hi = (uint64_t)(d.c >> 64);
    int sh = hi ? __builtin_clzll(hi) : 64 + __builtin_clzll((uint64_t)d.c);
    uint64_t rem;
    u128 q = DivRem64(d.c << sh, (uint64_t)P10((int)-s), &rem);
    q |= rem != 0;
    uint64_t scale = (uint64_t)(1023 - sh) << 52;          // 2^-sh, exact
    double f;
    memcpy(&f, &scale, 8);
    out = (double)q * f;
  } else {
    char buf[64];
    int n = U128ToDigits(d.c, buf);
    snprintf(buf + n, sizeof buf - n, "e%ld", s);
    double x = 0;
    std::from_chars(buf, buf + strlen(buf), x);
    out = x;
  }
  return d.neg ? -out : out;
}

namespace {
// For NumToDouble's usual way: the digits of a value with one to eight digit bytes, read as
// eight (the missing ones 0), by the count; 0 for the other counts.
struct ToDoubleMasks {
  uint64_t m[16];
  constexpr ToDoubleMasks() : m() {
    for (int n = 2; n <= 9; n++) m[n] = ~0ULL >> (8 * (9 - n));
  }
};
constexpr ToDoubleMasks kToDoubleMask;

// By byte 1 (sign and exponent): eight digit bytes read as c give c x m / d, where one of m and
// d is 1 and the other a power of ten that is an exact double, and m carries the sign. Only
// the bytes whose exponent gives such a power (61 to 83) are used.
struct ToDoubleScales {
  double m[256], d[256];
  constexpr ToDoubleScales() : m(), d() {
    for (int b = 0; b < 256; b++) {
      int s = 2 * ((b & 0x7F) - 72);
      double p = 1;
      for (int i = 0; i < (s < 0 ? -s : s) && i < 22; i++) p *= 10;
      m[b] = s >= 0 ? p : 1;
      d[b] = s >= 0 ? 1 : p;
      if (!(b & 0x80)) m[b] = -m[b];
    }
  }
};
constexpr ToDoubleScales kToDoubleScale;

// DigitValue in vector lanes, in fewer steps: the bytes widened to 16 bits, then pairs of lanes
// multiplied and added, by 100 and then by 10^4.
NUM_INLINE uint64_t DigitValueLanes(uint64_t w) {
#if defined(__SSE2__)
  __m128i x = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)w), _mm_setzero_si128());
  x = _mm_madd_epi16(x, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));   // below 10^4
  x = _mm_packs_epi32(x, x);
  x = _mm_madd_epi16(x, _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
  uint64_t h = (uint64_t)_mm_cvtsi128_si64(x);
  return (h & 0xFFFFFFFFULL) * 100000000ULL + (h >> 32);
#else
  return DigitValue(w);
#endif
}
}  // namespace

double NumToDouble(const BYTE* v) {
  // one to eight digit bytes, each at most 99, read as eight: c (not 0) is then an exact double
  // when below 2^53 or even (it is below 10^16 < 2^54), and with a power of ten that is an exact
  // double the result is one correctly rounded operation, the same as NumToDoubleAny's
  uint64_t w = Load8(v + 2) & kToDoubleMask.m[v[0] & 0x0F];
  unsigned b = v[1];
  if (!AnyAbove99(w) && (b & 0x7F) - 61 < 23) {
    uint64_t c = DigitValueLanes(w);
    if (c != 0 && ((c >> 53) & c & 1) == 0) return (double)c * kToDoubleScale.m[b] / kToDoubleScale.d[b];
  }
  return NumToDoubleAny(v);
}

namespace {
// By the count bits of byte 0: the digit bytes in use of the first eight (a count above 12 reads
// as 12; null and zero have none). By the sign bit of byte 1: the sign, to multiply with.
struct DigitMasks {
  uint64_t m[16];
  int64_t sign[2];
  constexpr DigitMasks() : m(), sign() {
    for (int n = 2; n < 16; n++) m[n] = n <= 9 ? ~0ULL >> (8 * (9 - n)) : ~0ULL;
    sign[0] = -1;
    sign[1] = 1;
  }
};
constexpr DigitMasks kDigitMask;

// NumToInt64 but for the values ToInt64 takes.
__attribute__((noinline)) int64_t ToInt64Any(const BYTE* v) {
  Dec d;
  if (!Unpack(v, &d)) return 0;
  return TruncInt64(d);
}

// The integer part toward zero of a value with one to eight digit bytes before the point: those
// bytes (the ones past the count as 0) as one word with no division and no loop; of any value
// below 1, 0. FALSE for the rest (ToInt64Any's).
NUM_INLINE bool ToInt64Short(const BYTE* v, int64_t* x) {
  unsigned b = v[1];
  unsigned e = (b & 0x7F) - 65;          // digit bytes before the point, less 1
  if (e < 8) {
    uint64_t w = (Load8(v + 2) & kDigitMask.m[v[0] & 0x0F]) << (56 - 8 * e);   // zero digits lead
    if (AnyAbove99(w)) return false;
    *x = (int64_t)DigitValueLanes(w) * kDigitMask.sign[b >> 7];   // no branch on the sign
    return true;
  }
  *x = 0;
  return (int)e < 0;
}

// The integer part toward zero, saturated.
NUM_INLINE int64_t ToInt64(const BYTE* v) {
  int64_t x;
  return ToInt64Short(v, &x) ? x : ToInt64Any(v);
}

// n saturated to 32 bits, by conditional moves: no branch on the sign.
NUM_INLINE LONG ClampLong(int64_t n) {
  n = n < INT32_MAX ? n : INT32_MAX;
  n = n > INT32_MIN ? n : INT32_MIN;
  return (LONG)n;
}

// NumToLong but for the values ToInt64Short leaves, out of line (a call after which nothing is
// left to do, so that the short way needs no stack frame).
__attribute__((noinline)) LONG ToLongAny(const BYTE* v) { return ClampLong(ToInt64Any(v)); }
}  // namespace

int64_t NumToInt64(const BYTE* v) { return ToInt64(v); }

LONG NumToLong(const BYTE* v) {
  int64_t x;
  return ToInt64Short(v, &x) ? ClampLong(x) : ToLongAny(v);
}

DWORD NumToULong(const BYTE* v) {
  int64_t n = ToInt64(v);
  if (n < 0) return n < INT32_MIN ? (DWORD)0x80000000u : (DWORD)(int32_t)n;
  return n > (int64_t)UINT32_MAX ? UINT32_MAX : (DWORD)n;
}

WORD NumToWord(const BYTE* v) {
  int64_t n = ToInt64(v);
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  return (WORD)(uint32_t)(int32_t)n;
}

namespace {

// The library's shortest digits of d, read back: for a decision too close for 128 bits (which
// the tests have never met).
__attribute__((noinline)) BOOL FromDoubleText(BYTE* r, double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::scientific);
  *res.ptr = 0;
  BYTE t[NUM_SIZE];
  if (!NumFromText(t, buf)) {
    NumSetNull(r);
    return FALSE;
  }
  NumCopy(r, t);
  return TRUE;
}

BOOL FromDoubleSlow(BYTE* r, double d) {
  if (!std::isfinite(d)) {
    NumSetNull(r);
    return FALSE;
  }
  if (d == 0) {
    WriteZero(r);
    return TRUE;
  }
  double a = std::fabs(d);
  uint64_t bits;
  memcpy(&bits, &a, 8);
  int binaryExp = (int)(bits >> 52) - 1023;
  if (binaryExp >= 419) {                // 2^419 > 10^126: beyond the range
    NumSetNull(r);
    return FALSE;
  }
  if (binaryExp < -440) {                // far below 10^-130
    WriteZero(r);
    return TRUE;
  }
  uint64_t digits;
  int k;
  if (ShortestDecimal(a, &digits, &k)) return PackSearched(r, digits, k, d < 0);
  return FromDoubleText(r, d);
}

}  // namespace

namespace {

// For each biased exponent of a double, for the search below; zero (which fails the first
// exactness gate, so no range check is needed) outside the search's range, binary exponents -431
// to 417; inside it: g of 10^-k for k =
// floor(q log10 2), q the exponent of a double's last bit, over 2^(6 - j) (rounded up), so that
// a's point lines up with one fixed shift; the reach of the interval's ends, g's top word x
// 2^(j - 3), plus 9 units of its lowest bit (the margin of the exactness gates); the factor that
// makes the exponent even (1 or 10), also shifted to the top byte; and, for eight and for nine
// base-100 digits, the head word as if no digit were a trailing zero (those come off the count),
// less the sign: the exponent byte of a positive value above, the count below, less the biased
// exponent shifted up four bits (which comes back with the sign). The machine code reads the
// layout.
struct SearchTable {
  struct Entry {
    uint64_t g0, g1, reachLow, reachHigh;                // offsets 0, 8, 16, 24
    uint64_t ten, tenTop;                                // 32, 40
    uint64_t head[2];                                    // 48, 56
  } e[2048];
  static constexpr int kFirst = 1023 - 431, kEnd = 1023 + 418;   // the biased exponents searched
  static constexpr int Shift(int i, int b) { return 128 + (i - 1023 - 52) + b; }   // j - 2
  constexpr SearchTable() : e() {
    for (int i = 0; i < 2048; i++) e[i] = {0, 0, 0, 0, 0, 0, {0, 0}};
    for (int i = kFirst; i < kEnd; i++) {
      int q = i - 1023 - 52;
      int k = (q * 1262611) >> 22;
      const Pow10Entry& p = kPow10Wide.e[-k - kPow10Min];
      int shift = Shift(i, p.b);
      u128 reach = ((p.g >> 64) << (shift - 1)) + 9;
      // ceil(ceil(y) / 2^n) = ceil(y / 2^n): g stays rounded up, or exact
      int down = 4 - shift;
      u128 g = (p.g >> down) + ((p.g & (((u128)1 << down) - 1)) != 0);
      uint64_t ten = 1 + 9 * (k & 1);
      uint64_t head = ((uint64_t)(0x80 + (k >> 1) + 72) << 8) + 2 - ((uint64_t)i << 4);
      e[i] = {(uint64_t)g, (uint64_t)(g >> 64), (uint64_t)reach, (uint64_t)(reach >> 64),
              ten, ten << 56, {head + 7, head + 257 + 7}};
    }
  }
};
alignas(64) constexpr SearchTable kSearch;
constexpr bool SearchShiftsFit() {
  for (int i = SearchTable::kFirst; i < SearchTable::kEnd; i++) {
    int q = i - 1023 - 52;
    int k = (q * 1262611) >> 22;
    const Pow10Entry& p = kPow10Wide.e[-k - kPow10Min];
    int shift = SearchTable::Shift(i, p.b);
    // the reach (from g's top word) must not exceed the true half width, so g's low word is
    // not 0 where g is rounded up (10^-k is exact in 128 bits only for 0 <= -k <= 55)
    bool rounded = k > 0 || -k > 55;
    if (shift < 1 || shift > 4 || kSearch.e[i].reachHigh > 7 || (rounded && (uint64_t)p.g == 0))
      return false;
  }
  return true;
}
static_assert(SearchShiftsFit(), "a's point must line up with a shift of 1 to 4");
static_assert(offsetof(SearchTable::Entry, ten) == 32 && offsetof(SearchTable::Entry, tenTop) == 40 &&
                  offsetof(SearchTable::Entry, head) == 48 && sizeof(SearchTable::Entry) == 64,
              "the search's machine code reads the entries at these offsets");

// NumFromDouble's way for every double: the search for the shortest decimal of a = c x 2^q, for
// 2^-431 <= a < 2^418 (inside the range with a margin, so that the digits need no range check;
// the table's zero entries elsewhere send every other exponent, subnormals, infinities and NaNs
// out at the first gate) and a not a power of two (a symmetric interval). It leaves the rest, and
// the cases where an
// end's scaled point has the fraction 0 (where an integer may lie) or a's the fraction a half
// (where a tie may lie), to the 15-digit way and then to ShortestDecimal. (a's point with the
// fraction 0, as for whole numbers, needs no settling: rounded, it is that integer whether the
// point lies a little above it or a little below.) One way for all keeps the branches predictable: which way a
// double of a column of mixed 15- and 17-digit values takes is known only late, and each wrong
// guess costs more than the search.
// In units of 10^k the rounding interval is 2^q x 10^-k, from 1 to 10, wide. Only a's point is
// multiplied out (exactly but for its lowest word, which only carries into the fraction); the ends
// are that product plus or minus 2 units, g x 2^(j - 3), of which the top word of g is taken. So
// each end, read to 64 bits of fraction, lies a little above what is computed here (less than
// 9 / 2^64 for the upper end, 8 / 2^64 for the lower), and a fraction this close to an integer
// goes the exact way too (the table's reach carries that margin of 9, which moves the integer
// part of neither end when the fraction is not this close). As no scaled point is an integer, an
// integer then lies in the interval exactly when it is above the lower end's integer part and at
// most the upper end's.
// The shortest is the multiple of 10 units in the interval, when there is one (there is at most
// one), else a rounded to the nearest unit. That lies inside: the half width 2^(q-1) x 10^-k is
// above half a unit (it is half a unit only at q = 0, where a's point is an integer), and a's
// point is no tie.
// The digits D (16 or 17; with one more for an odd k, eight or nine base-100 digits, the first,
// top, may be 0, the next is not) are written as PackSearched writes them. They are split from
// the upper end's integer part while D is being chosen, which keeps that choice off the chain of
// dependent steps: D lies above l and at most u and is the multiple of 10 when there is one, so
// D / 10 = u / 10, and D x ten differs from u x ten only in its last base-100 digit, by
// (u - D) x ten, with no borrow.
// On x86-64 with AVX and BMI2 the steps are machine code, NumFromDouble itself, that keeps every
// value in scratch registers (the compiler's code for the same C saved and spilled up to six
// registers, about 25 instructions more a conversion). Its time follows the number of
// instructions more than the length of the chain of dependent steps, so each one counts: one
// copy of d's bits taken from its vector register is cheaper than two. The C below, for other
// machines and FDX_PORTABLE_NUMBERS builds (the sanitizer tree), is the same steps, but for the
// split of the eight base-100 digits (it takes DigitBytesHalves; the machine code's split, which
// gives the same bytes, is shorter).
// The way for at most 15 significant digits, tried where the search leaves a double (powers of
// two, whole numbers, short exact fractions); false when a has more digits or lies outside
// 10^-8 .. 10^37.
bool FromDouble15(BYTE* r, uint64_t bits);

__attribute__((noinline)) BOOL FromDoubleSearchSlow(BYTE* r, double d) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  // a whole number below 2^53 (and zero) is its own shortest decimal: no other integer lies in
  // its rounding interval, which is at most one unit wide with open ends at 2^52 and above
  if (std::fabs(d) < 0x1p53) {
    int64_t n = (int64_t)d;
    if ((double)n == d) {
      NumFromInt64(r, n);
      return TRUE;
    }
  }
  if (FromDouble15(r, bits)) return TRUE;
  return FromDoubleSlow(r, d);
}

__attribute__((noinline)) BOOL FromDoubleSearch(BYTE* r, uint64_t bits) {
  const uint64_t kFraction = (1ULL << 52) - 1;
  uint64_t frac = bits & kFraction;
  if (__builtin_expect(frac == 0, 0)) return FromDoubleSearchSlow(r, std::bit_cast<double>(bits));
  // outside the range the entry is zero, and so are m and the upper end's fraction
  const SearchTable::Entry* p = &kSearch.e[(bits >> 52) & 0x7FF];
  // 16c: with g stored over 2^(6 - j), x g / 2^128 is 4c x 2^j / 16 times the whole g / 2^128,
  // a's point, with its integer part in the top word and 64 bits of its fraction below it
  uint64_t x = (frac | (1ULL << 52)) << 4;
  u128 lo = (u128)x * p->g0;
  u128 m = (u128)x * p->g1 + (uint64_t)(lo >> 64);
  u128 reach = (u128)p->reachHigh << 64 | p->reachLow;
  // the ends, the upper 9 units above, the lower 9 below
  u128 l = m - reach, u = m + reach;
  uint64_t lw = (uint64_t)(l >> 64), mw = (uint64_t)(m >> 64), uw = (uint64_t)(u >> 64);
  uint64_t lf = (uint64_t)l, mf = (uint64_t)m, uf = (uint64_t)u;
  const uint64_t kHalf = 1ULL << 63;
  if (uf <= 9 || lf >= 0 - 9ULL || mf == kHalf)
    return FromDoubleSearchSlow(r, std::bit_cast<double>(bits));
  // Z = u's integer part x ten, whose digits are split at once: X x ten = D x ten, the digits
  // written, differs from Z only in its last base-100 digit (X lies above l and at most u, and
  // is the multiple of 10 when there is one, so X / 10 = u / 10), which loses (uw - X) x ten
  uint64_t Z = uw * p->ten;
  uint64_t q10 = uw / 10;
  uint64_t X = q10 * 10 > lw ? q10 * 10 : mw + (mf > kHalf);
  uint64_t cut = (uw - X) * p->tenTop;     // in the top byte, the last digit's
  uint64_t top = Z / 10000000000000000ULL, q8 = Z / 100000000;
  uint64_t w = DigitBytesHalves(q8 - top * 100000000, Z - q8 * 100000000) - cut;
  int nine = top != 0;
  Store8(r + 5, 0);
  r[2] = (BYTE)top;
  Store8(r + 2 + nine, w);
  int zeros = w ? __builtin_clzll(w) >> 3 : 8;   // trailing zero digits
  // the sign comes with the exponent's bits, of which the table's head has the rest
  uint64_t head = p->head[nine] - zeros + ((bits >> 52) << 4);
  uint16_t h = (uint16_t)head;
  memcpy(r, &h, 2);
  return TRUE;
}

#if defined(__x86_64__) && !defined(FDX_PORTABLE_NUMBERS)
// Factors for the machine code below: 1 / 10, 1 / 10^16 and 1 / 10^8 (by the top word of the
// product); 1 / 10^4 and 1 / 100 as DigitBytesHalves has them, and those that put a remainder
// under its quotient.
const uint64_t kBy10 = 0x199999999999999AULL, kBy1e16 = 0x39A5652FB1137857ULL,
               kBy1e8 = 0xABCC77118461CEFDULL;
alignas(16) const uint64_t kBy10000[2] = {3518437209ULL, 3518437209ULL};
alignas(16) const uint64_t kLow4Up[2] = {(1ULL << 32) - 10000, (1ULL << 32) - 10000};
alignas(16) const uint16_t kBy100[8] = {5243, 5243, 5243, 5243, 5243, 5243, 5243, 5243};
alignas(16) const uint16_t kLow2Up[8] = {156, 156, 156, 156, 156, 156, 156, 156};

// The machine code takes the three-operand forms of AVX and BMI2 (multiplies and shifts that
// leave their sources, a trailing zero count defined for 0): about ten instructions fewer than
// SSE2 alone. Machines without them (and calls made before this is set) take the C way.
const bool kMachineWay = [] {
  __builtin_cpu_init();                  // this may run before the library's own start-up
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}();

}  // namespace

BOOL NumFromDouble(BYTE* r, double d) {
  if (__builtin_expect(!kMachineWay, 0)) return FromDoubleSearch(r, std::bit_cast<uint64_t>(d));
  // d stays as it is, for the slow way; b, its bits, gives the sign and exponent for the head
  uint64_t x, t1, t2, t3, p, b;
  asm volatile goto(
      // the entry of a's biased exponent (zero outside the range: the first gate fails); a's
      // fraction not 0
      "vmovq %[d], %[b]\n\t"
      "rorxq $46, %[b], %[p]\n\t"
      "andl $0x1FFC0, %k[p]\n\t"
      "leaq %[tab], %[t1]\n\t"
      "addq %[t1], %[p]\n\t"
      "movq %[b], %%rdx\n\t"
      "shlq $12, %%rdx\n\t"
      "jz %l[slow]\n\t"
      // rdx = 16c
      "shrq $8, %%rdx\n\t"
      "btsq $56, %%rdx\n\t"
      // a's point m = 16c g / 2^128: the integer part in rdx, the fraction's 64 bits in rax
      "mulxq 0(%[p]), %%rax, %[t1]\n\t"
      "mulxq 8(%[p]), %%rax, %%rdx\n\t"
      "addq %[t1], %%rax\n\t"
      "adcq $0, %%rdx\n\t"
      // the upper end u + 9 (its integer part in t2, u's); its fraction above 9
      "movq %%rax, %[t1]\n\t"
      "movq %%rdx, %[t2]\n\t"
      "addq 16(%[p]), %[t1]\n\t"
      "adcq 24(%[p]), %[t2]\n\t"
      "cmpq $9, %[t1]\n\t"
      "jbe %l[slow]\n\t"
      // Z = u's integer part x ten (in t1), whose digits are split at once
      "movq %[t2], %[t1]\n\t"
      "imulq 32(%[p]), %[t1]\n\t"
      // the lower end l - 9 (its integer part in t3, l's); its fraction below -9
      "movq %%rax, %[x]\n\t"
      "movq %%rdx, %[t3]\n\t"
      "subq 16(%[p]), %[x]\n\t"
      "sbbq 24(%[p]), %[t3]\n\t"
      "cmpq $-9, %[x]\n\t"
      "jae %l[slow]\n\t"
      // m rounded by its fraction's top bit (in x); that fraction not a half
      "movq %%rdx, %[x]\n\t"
      "btcq $63, %%rax\n\t"
      "adcq $0, %[x]\n\t"
      "testq %%rax, %%rax\n\t"
      "jz %l[slow]\n\t"
      // X: the multiple of 10 at most u (10 (u / 10), by a reciprocal exact below 2^62) when
      // it is above l, else m rounded; then (u - X) x ten, in t2, is what the last digit of Z
      // loses
      "movq %[t2], %%rdx\n\t"
      "mulxq %[by10], %%rax, %%rdx\n\t"
      "imulq $10, %%rdx, %%rdx\n\t"
      "cmpq %[t3], %%rdx\n\t"
      "cmovaq %%rdx, %[x]\n\t"
      "subq %[x], %[t2]\n\t"
      "imulq 32(%[p]), %[t2]\n\t"
      // top = Z / 10^16 (in t3), then the two halves of the rest
      "movq %[t1], %%rdx\n\t"
      "mulxq %[by1e16], %%rax, %[t3]\n\t"
      "shrq $51, %[t3]\n\t"
      "mulxq %[by1e8], %%rax, %%rdx\n\t"
      "shrq $26, %%rdx\n\t"
      "imulq $100000000, %%rdx, %%rax\n\t"
      "subq %%rax, %[t1]\n\t"
      "imulq $100000000, %[t3], %%rax\n\t"
      "subq %%rax, %%rdx\n\t"
      // their eight base-100 digits: each step splits v by its quotient q by 10^4, then by 100,
      // as v + q (2^32 - 10^4) = q 2^32 + (v - 10^4 q) or v + 156 q = 256 q + (v - 100 q), the
      // remainder below the quotient; so the bytes come out last digit first (lo in the low
      // lane), the last digit takes off what X lies below u, and a byte swap turns them
      "vmovq %[t1], %%xmm3\n\t"
      "vmovq %%rdx, %%xmm4\n\t"
      "vpunpcklqdq %%xmm4, %%xmm3, %%xmm3\n\t"
      "vpmuludq %[by10000], %%xmm3, %%xmm4\n\t"
      "vpsrlq $45, %%xmm4, %%xmm4\n\t"
      "vpmuludq %[low4Up], %%xmm4, %%xmm4\n\t"
      "vpaddq %%xmm3, %%xmm4, %%xmm4\n\t"
      "vpmulhuw %[by100], %%xmm4, %%xmm3\n\t"
      "vpsrlw $3, %%xmm3, %%xmm3\n\t"
      "vpmullw %[low2Up], %%xmm3, %%xmm3\n\t"
      "vpaddw %%xmm3, %%xmm4, %%xmm4\n\t"
      "vpackssdw %%xmm4, %%xmm4, %%xmm4\n\t"
      "vmovq %%xmm4, %%rax\n\t"
      "subq %[t2], %%rax\n\t"
      // bytes 5 to 12 zero, top at byte 2, the eight after it (over top when it is 0);
      // t1 = nine - 1; the head's part from the table (for eight or nine digits) and the sign
      // with the exponent (which the table took off), in x
      "movq $0, 5(%[r])\n\t"
      "movb %b[t3], 2(%[r])\n\t"
      "cmpq $1, %[t3]\n\t"
      "sbbq %[t1], %[t1]\n\t"
      "rorxq $48, %[b], %[x]\n\t"
      "andl $0xFFF0, %k[x]\n\t"
      "addq 56(%[p],%[t1],8), %[x]\n\t"
      // the trailing zero digits (the low bytes before the swap; 8 for none), off the head
      "tzcntq %%rax, %[t2]\n\t"
      "bswapq %%rax\n\t"
      "movq %%rax, 3(%[r],%[t1])\n\t"
      "shrq $3, %[t2]\n\t"
      "subq %[t2], %[x]\n\t"
      "movw %w[x], (%[r])\n\t"
      : [x] "=&r"(x), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [p] "=&r"(p), [b] "=&r"(b)
      : [r] "r"(r), [d] "x"(d), [tab] "m"(kSearch), [by10] "m"(kBy10), [by1e16] "m"(kBy1e16),
        [by1e8] "m"(kBy1e8), [by10000] "m"(kBy10000), [low4Up] "m"(kLow4Up), [by100] "m"(kBy100),
        [low2Up] "m"(kLow2Up)
      : "rax", "rdx", "xmm3", "xmm4", "cc", "memory"
      : slow);
  return TRUE;
slow:
  return FromDoubleSearchSlow(r, d);
}

namespace {
#endif

}  // namespace

namespace {

// For each binary exponent e from -26 to 119, 10^s and 10^(s - 1) as the nearest doubles, for
// s = 14 - floor(e log10 2) (from -21 to 22): a double of that exponent times them has 15 or 16
// digits before the point, and 14 or 15. s is kept beside them, and the bits of the least double
// a of that exponent whose product with 10^s (as it is rounded) reaches 10^15, so that the scale
// is picked by one compare of a's bits (the rounded product grows with a).
struct Scale15Table {
  struct Entry {
    uint64_t big;
    double p[2];
    int s;
    // for s and s - 1: the factor that makes the exponent even (1 or 10) in the low byte, and
    // the exponent byte of a positive value above it
    uint16_t head[2];
  } e[146];
  constexpr Scale15Table() : e() {
    for (int i = 0; i < 146; i++) {
      int s = 14 - (((i - 26) * 1262611) >> 22);
      double p1 = kNearPow10[s + 22];
      uint64_t first = (uint64_t)(i - 26 + 1023) << 52, lo = 0, hi = 1ULL << 52;
      while (lo < hi) {                  // the least fraction at which a x 10^s >= 10^15
        uint64_t mid = (lo + hi) / 2;
        if (std::bit_cast<double>(first | mid) * p1 >= 1e15) hi = mid;
        else lo = mid + 1;
      }
      auto head = [](int t) {
        int odd = t & 1;
        return (uint16_t)((1 + 9 * odd) | (0x80 + 72 - ((t + odd) >> 1)) << 8);
      };
      e[i] = {first + lo, {p1, kNearPow10[s + 21]}, s, {head(s), head(s - 1)}};
    }
  }
};
constexpr Scale15Table kScale15;

bool FromDouble15(BYTE* r, uint64_t bits) {
  uint64_t abits = bits & ~(1ULL << 63);
  // At most 15 significant digits: the 15-digit decimal D x 10^-s nearest a is the only one in a's rounding interval
  // (which is narrower than their spacing), so the shortest, when it reads back as a. D and
  // 10^s are exact doubles, so reading it back is one correctly rounded operation. This holds
  // for powers of two too (their interval is narrower still).
  unsigned slot = (unsigned)(abits >> 52) - (1023 - 26);     // binary exponent + 26
  if (slot < 146) {
    const Scale15Table::Entry& scale = kScale15.e[slot];
    long big = abits >= scale.big;
    long s = scale.s - big;
    double a;
    memcpy(&a, &abits, 8);
    // a x 10^s rounded to an integer, in the low bits of u (it is below 2^52) and as a double
    double u = a * scale.p[big] + 0x1p52;
    double y = u - 0x1p52;
    uint64_t c;
    memcpy(&c, &u, 8);
    c &= (1ULL << 52) - 1;
    double back = s >= 0 ? y / kExactPow10[s] : y * kExactPow10[-s];
    uint64_t backBits;
    memcpy(&backBits, &back, 8);
    if (backBits == abits && c < 1000000000000000ULL) {
      // 10^14 <= c < 10^15 and 10^-8 < a < 10^37: one digit more when s is odd, then eight
      // base-100 digits, the first not 0, and the count without the trailing zero ones
      unsigned head = scale.head[big];
      c *= head & 0xFF;
      uint64_t w = DigitBytesWide(c);
      Store8(r + 2, w);
      Store8(r + 5, w >> 24);            // bytes 5 to 12: the last five digits, then zeros
      // a negative value clears the sign bit of the exponent byte
      head = ((head & 0xFF00) ^ ((unsigned)(bits >> 48) & 0x8000)) |
             (9 - (__builtin_clzll(w) >> 3));
      uint16_t h = (uint16_t)head;
      memcpy(r, &h, 2);
      return true;
    }
  }
  return false;
}

}  // namespace

#if !defined(__x86_64__) || defined(FDX_PORTABLE_NUMBERS)
BOOL NumFromDouble(BYTE* r, double d) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  return FromDoubleSearch(r, bits);
}
#endif

static NUM_INLINE Dec DecFromInt64(int64_t n) {
  Dec d;
  d.neg = n < 0;
  d.c = n < 0 ? (u128)(0 - (uint64_t)n) : (u128)(uint64_t)n;
  d.e = 0;
  return d;
}

// Writes the integer whose eight digit bytes are w (from DigitBytes, not 0), negative with sign
// all ones: the digit bytes without the leading zero ones, the count without the trailing ones.
NUM_INLINE void WriteWhole(BYTE* r, uint64_t w, uint64_t sign) {
  int lead = __builtin_ctzll(w) >> 3;
  w >>= 8 * lead;
  Store8(r + 5, 0);                      // bytes 10 to 12 (the rest is written below)
  Store8(r + 2, w);
  r[0] = (BYTE)(9 - (__builtin_clzll(w) >> 3));
  r[1] = (BYTE)((~sign & 0x80) | (72 - lead));
}

namespace {
// NumFromInt64 of 17 to 20 digits (u its magnitude, sign all ones if negative), out of line, so
// that the short way keeps its registers.
__attribute__((noinline)) void FromInt64Wide(BYTE* r, uint64_t u, uint64_t sign) {
  const uint64_t k16 = 10000000000000000ULL;
  PackSplit(u / k16, u % k16, u >= 100 * k16 ? 10 : 9, 0, sign != 0, r);
}
}  // namespace

void NumFromInt64(BYTE* r, int64_t n) {
  // at most ten base-100 digits: written as they are, no rounding; the sign takes no branch
  uint64_t sign = (uint64_t)(n >> 63);                // all ones for a negative n
  uint64_t u = ((uint64_t)n ^ sign) - sign;
#if defined(__SSE2__)
  uint64_t hi = u / 100000000;
  asm("" : "+r"(hi));                    // the check below on hi: no second 64-bit constant
  if (hi >= 100000000) return FromInt64Wide(r, u, sign);   // u >= 10^16
  WriteHalves(r, u + hi * ((1ULL << 32) - 100000000), sign);
#else
  const uint64_t k16 = 10000000000000000ULL;
  if (u - 1 >= k16 - 1) {
    if (u == 0) WriteZero(r);
    else FromInt64Wide(r, u, sign);
    return;
  }
  WriteWhole(r, DigitBytesWide(u), sign);
#endif
}

BOOL NumAddQuotient(BYTE* r, int64_t whole, int64_t num, int64_t den) {
  if (den == 0) {
    NumSetNull(r);
    return FALSE;
  }
  Dec q;
  bool sticky;
  const int64_t kDayMicros = 86400000000LL;   // 864 x 100^4: the date services' divisor
  if (den == kDayMicros && whole >= 1 && whole < 10000000 && num > 0 && num < kDayMicros) {
    // A day and its fraction, rounded once at the sum's last digit (f digits after the point).
    // Rounding the fraction first to its 11 digits moves it by at most 1/200 of a unit of that
    // digit, as its own last digit lies at least one further down; that matters only for a
    // sum within 1/200 of a unit from a tie (remainders 428 to 436 of 864), left to the steps.
    int f = 11 - ((Digits10u64((uint64_t)whole) + 1) >> 1);   // 7 to 10
    uint64_t rem;
    u128 c = DivSmall<864>((u128)num * P100(f - 4), &rem);     // num x 100^f / (864 x 100^4)
    if (rem < 428 || rem > 436) {
      c += 2 * rem > 864;                                       // at most 100^f
      const uint64_t k16 = 10000000000000000ULL;
      if (f == 8 && c < k16) {
        // the usual days (three digits, from 1927 to 4637) and eight digits of the fraction
        return PackSplit((uint64_t)whole, (uint64_t)c, 11, -8, false, r);
      }
      Dec s;
      s.neg = false;
      s.c = (u128)whole * P100(f) + c;
      s.e = -f;
      return Finish(s, false, r);
    }
  }
  if (den == kDayMicros && num != 0) {
    // the quotient that Quotient finds, with the division by the constant 864
    Dec a = DecFromInt64(num);
    int m = (21 + 3 - Digits10(a.c) + 1) / 2;   // a x 100^m stays below 10^25
    uint64_t rem;
    q.neg = a.neg;
    q.c = DivSmall<864>(a.c * P100(m), &rem);
    q.e = a.e - 4 - m;
    sticky = false;
    if (q.c >= kLimit) sticky = rem != 0;
    else if (2 * rem > 864 || (2 * rem == 864 && (q.c & 1))) q.c++;
  } else {
    Quotient(DecFromInt64(num), DecFromInt64(den), &q, &sticky);
  }
  int n = Round11(&q, sticky);
  if (n > 0 && q.e + n < -64) q.c = 0;   // below the range: zero, as a stored quotient is
  if (q.c == 0) q.e = 0;
  Dec w = DecFromInt64(whole);
  if (q.neg == w.neg && q.e < 0 && q.e >= -12 && w.c < 10000000) {
    // a day and its fraction: the whole number moved up to the quotient's last digit stays
    // below 10^31, so the sum is exact and rounds once, as the general sum does
    Dec s;
    s.neg = w.neg;
    s.c = w.c * P100(-q.e) + q.c;
    s.e = q.e;
    return Finish(s, false, r);
  }
  return AddDec(w, q, r);
}

void NumFromLong(BYTE* r, LONG n) {
  // below 10^10: the top group of four decimals is 0
  uint32_t sign = (uint32_t)(n >> 31), u = ((uint32_t)n ^ sign) - sign;
#if defined(__SSE2__)
  uint32_t hi = u / 100000000;
  WriteHalves(r, u + (uint64_t)hi * ((1ULL << 32) - 100000000), (uint64_t)(int64_t)(int32_t)sign);
#else
  if (u == 0) {
    WriteZero(r);
    return;
  }
  uint32_t q8 = u / 100000000, q4 = u / 10000;
  WriteWhole(r, DigitBytes4(0, q8, q4 - q8 * 10000, u - q4 * 10000), (uint64_t)(int64_t)(int32_t)sign);
#endif
}
void NumFromULong(BYTE* r, DWORD n) { NumFromInt64(r, (int64_t)n); }
void NumFromShort(BYTE* r, SHORT n) { NumFromInt64(r, n); }
void NumFromWord(BYTE* r, WORD n) { NumFromInt64(r, n); }

// Plain decimal text of up to 19 digits: an optional '-', digits, an optional '.' and decimals,
// nothing else (what databases send for numbers). FALSE when the text is not of that form.
NUM_INLINE bool PlainDecimal(BYTE* r, const char* s, int len) {
  int i = 0;
  bool neg = len > 0 && s[0] == '-';
  i += neg;
  uint64_t c = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < len; i++) {
    unsigned d = (unsigned)(s[i] - '0');
    if (d <= 9) {
      c = c * 10 + d;
      digits++;
      decimals += point;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 19) return false;
  Dec v;
  v.neg = neg && c != 0;
  v.c = c;
  if (decimals & 1) v.c *= 10;
  v.e = -((decimals + 1) >> 1);
  Finish(v, false, r);
  return true;
}

BOOL NumFromTextN(BYTE* r, const char* s, int len) {
  if (len > 0 && len <= 21 && PlainDecimal(r, s, len)) return TRUE;
  int i = 0;
  while (i < len && IsBlank(s[i])) i++;
  while (len > i && IsBlank(s[len - 1])) len--;
  if (i == len) {
    NumSetNull(r);
    return TRUE;
  }
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  if (i + 1 < len && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    i += 2;
    if (i == len) return FALSE;
    while (i + 1 < len && s[i] == '0') i++;     // leading zeros are free
    if (len - i > 16) return FALSE;              // more than 64 bits
    uint64_t v = 0;
    for (; i < len; i++) {
      char ch = s[i];
      int h;
      if (IsDigit(ch)) h = ch - '0';
      else if (ch >= 'a' && ch <= 'f') h = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') h = ch - 'A' + 10;
      else return FALSE;
      v = v * 16 + h;
    }
    return FinishDecimal(neg, v, 0, false, r) ? TRUE : FALSE;
  }
  DigitSink sink;
  long exp10 = 0;
  int n = ScanDecimal(s + i, len - i, &sink, &exp10, true);
  if (n <= 0 || i + n != len) return FALSE;
  BYTE t[NUM_SIZE];
  if (!FinishDecimal(neg, sink.c, exp10, sink.sticky, t)) return FALSE;
  NumCopy(r, t);
  return TRUE;
}

BOOL NumFromText(BYTE* r, const char* text) {
  if (!text) {
    NumSetNull(r);
    return TRUE;
  }
  return NumFromTextN(r, text, (int)strlen(text));
}

int NumScanLiteral(const char* text, BYTE* r) {
  if (!text) return 0;
  int len = (int)strnlen(text, 4096);
  if (len == 0 || !(IsDigit(text[0]) || (text[0] == '.' && len > 1 && IsDigit(text[1]))))
    return 0;
  DigitSink sink;
  long exp10 = 0;
  int n = ScanDecimal(text, len, &sink, &exp10, true);
  if (n <= 0) return -1;
  if (!FinishDecimal(false, sink.c, exp10, sink.sticky, r)) return -1;
  return n;
}

BOOL NumToDecimal(const BYTE* v, NumDecimal* out) {
  Dec d;
  if (!Unpack(v, &d)) return FALSE;
  out->neg = d.neg && d.c != 0;
  if (d.c == 0) {
    out->nDigits = 0;
    out->exp10 = 0;
    out->digits[0] = 0;
    return TRUE;
  }
  int n = U128ToDigits(d.c, out->digits);
  long s = 2L * d.e;
  while (n > 0 && out->digits[n - 1] == '0') {
    n--;
    s++;
  }
  out->digits[n] = 0;
  out->nDigits = n;
  out->exp10 = (int)(s + n);
  return TRUE;
}

BOOL NumFromDecimal(BYTE* r, bool neg, const char* digits, int nDigits, int exp10) {
  // 0.d1 d2 ... x 10^exp10: every digit but a dropped one moves the scale down by one
  DigitSink sink;
  long scale = exp10;
  for (int i = 0; i < nDigits; i++)
    if (sink.Add(digits[i] - '0') != kDropped) scale--;
  return FinishDecimal(neg, sink.c, scale, sink.sticky, r) ? TRUE : FALSE;
}

BOOL NumToText(const BYTE* v, char* buf, int size, char decimalSep, BOOL leadingZero) {
  if (size < 1) return FALSE;
  NumDecimal d;
  if (!NumToDecimal(v, &d)) {
    buf[0] = 0;
    return TRUE;
  }
  char out[NUM_TEXT_MAX + 8];
  int o = 0;
  if (d.nDigits == 0) {
    out[o++] = '0';
  } else {
    if (d.neg) out[o++] = '-';
    if (d.exp10 <= 0) {
      if (leadingZero) out[o++] = '0';
      out[o++] = decimalSep;
      for (int i = 0; i < -d.exp10; i++) out[o++] = '0';
      for (int i = 0; i < d.nDigits; i++) out[o++] = d.digits[i];
    } else if (d.exp10 >= d.nDigits) {
      for (int i = 0; i < d.nDigits; i++) out[o++] = d.digits[i];
      for (int i = d.nDigits; i < d.exp10; i++) out[o++] = '0';
    } else {
      for (int i = 0; i < d.exp10; i++) out[o++] = d.digits[i];
      out[o++] = decimalSep;
      for (int i = d.exp10; i < d.nDigits; i++) out[o++] = d.digits[i];
    }
  }
  out[o] = 0;
  if (o + 1 > size) {
    buf[0] = 0;
    return FALSE;
  }
  memcpy(buf, out, o + 1);
  return TRUE;
}
