// The number built-ins (see strings.h): mathematics through doubles, rounding and truncation,
// the remainder in decimal arithmetic, and the random number generator.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "builtins/strings.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"

namespace {

// Computes number built-ins on NUMBER values: each function writes its result into the caller's
// buffer r and returns r. The mathematical functions go through D and FromDouble and so have only
// double precision, while remainder, truncation, minimum and maximum stay in decimal form. The
// random functions share one generator state, so a draw or seed through one entry point moves the
// sequence seen by the others.
double D(const BYTE* v) { return NumToDouble(v); }
// A double result; a failed function (not a finite value) gives 0, and the run goes on.
BYTE* FromDouble(BYTE* r, double d) {
  // The finite test comes first, so the NaN of a square root of -1 or the minus infinity of a
  // logarithm of 0 never reaches the conversion.
  if (!std::isfinite(d) || !NumFromDouble(r, d)) NumSetZero(r);
  return r;
}

BYTE* KorNumberAbs(const BYTE* x, BYTE* r) {
  NumCopy(r, x);
  NumNullToZero(r);
  NumAbs(r);
  return r;
}
BYTE* KorNumberSqrt(const BYTE* x, BYTE* r) { return FromDouble(r, std::sqrt(D(x))); }
BYTE* KorNumberLog(const BYTE* x, BYTE* r) { return FromDouble(r, std::log(D(x))); }
BYTE* KorNumberLogBase10(const BYTE* x, BYTE* r) { return FromDouble(r, std::log10(D(x))); }
BYTE* KorNumberExponent(const BYTE* x, BYTE* r) { return FromDouble(r, std::exp(D(x))); }
BYTE* KorNumberPower(const BYTE* x, const BYTE* y, BYTE* r) { return FromDouble(r, std::pow(D(x), D(y))); }
BYTE* KorNumberHypot(const BYTE* x, const BYTE* y, BYTE* r) { return FromDouble(r, std::hypot(D(x), D(y))); }
BYTE* KorNumberSin(const BYTE* x, BYTE* r) { return FromDouble(r, std::sin(D(x))); }
BYTE* KorNumberCos(const BYTE* x, BYTE* r) { return FromDouble(r, std::cos(D(x))); }
BYTE* KorNumberTan(const BYTE* x, BYTE* r) { return FromDouble(r, std::tan(D(x))); }
BYTE* KorNumberArcSin(const BYTE* x, BYTE* r) { return FromDouble(r, std::asin(D(x))); }
BYTE* KorNumberArcCos(const BYTE* x, BYTE* r) { return FromDouble(r, std::acos(D(x))); }
BYTE* KorNumberArcTan(const BYTE* x, BYTE* r) { return FromDouble(r, std::atan(D(x))); }
BYTE* KorNumberArcTan2(const BYTE* x, const BYTE* y, BYTE* r) { return FromDouble(r, std::atan2(D(x), D(y))); }
BYTE* KorNumberSinH(const BYTE* x, BYTE* r) { return FromDouble(r, std::sinh(D(x))); }
BYTE* KorNumberCosH(const BYTE* x, BYTE* r) { return FromDouble(r, std::cosh(D(x))); }
BYTE* KorNumberTanH(const BYTE* x, BYTE* r) { return FromDouble(r, std::tanh(D(x))); }
BYTE* KorNumberPi(const BYTE* n, BYTE* r) { return FromDouble(r, D(n) * 3.141592653589793); }

BYTE* KorNumberMin(const BYTE* x, const BYTE* y, BYTE* r) {
  // On a tie y is copied, here and in KorNumberMax.
  NumCopy(r, NumCompare(x, y) < 0 ? x : y);
  return r;
}
BYTE* KorNumberMax(const BYTE* x, const BYTE* y, BYTE* r) {
  NumCopy(r, NumCompare(x, y) > 0 ? x : y);
  return r;
}

}  // namespace

// The nearest integer; halves go up (2.5 gives 3, -2.5 gives -2).
BYTE* KorNumberRound(const BYTE* x, BYTE* r) {
  // Starting from the ceiling sends halves up for both signs: 2.4 has up = 3 and a gap of 0.6, so
  // the floor 2 is taken, while a gap of exactly 0.5 keeps up.
  double v = D(x), up = std::ceil(v);
  return FromDouble(r, up - v > 0.5 ? std::floor(v) : up);
}

// Keeps the last `digits` digits of n with `scale` decimals: surplus decimals are dropped (not
// rounded), and so are the integer digits beyond the count.
BYTE* KorNumberTruncate(const BYTE* n, const BYTE* digitsArg, const BYTE* scaleArg, BYTE* r) {
  NumSetZero(r);
  // A null or non-positive digit count ends in 0, and a null or negative scale counts as 0.
  LONG digits = NumIsNull(digitsArg) ? 0 : NumToLong(digitsArg);
  LONG scale = NumIsNull(scaleArg) ? 0 : std::max<LONG>(0, NumToLong(scaleArg));
  if (NumIsNull(n) || digits <= 0) return r;
  char buf[NUM_TEXT_MAX];
  if (!NumToText(n, buf, sizeof buf) || !buf[0]) return r;
  std::string t = buf;
  bool negative = t[0] == '-';
  if (t[0] == '-' || t[0] == '+') t.erase(0, 1);
  size_t point = t.find('.');
  if (point == std::string::npos) {
    t += '.';
    point = t.size() - 1;
  }
  // d is the number of decimals present; k is how many the scale asks for beyond them, negative
  // when there are too many.
  LONG d = (LONG)(t.size() - point - 1);
  LONG k = scale - d;
  // The missing decimals are zeros that use up the digit count: 5 with 2 digits and scale 2 has no
  // room left for the 5 and gives 0.
  if (k >= digits) return r;
  if (k < 0) t.erase(point + 1 + (size_t)scale);
  else digits -= k;
  // The position of the first kept digit, counting digits from the end.
  LONG seen = 0;
  // Walks back from the end until enough digits are counted, skipping the point. For 12345.678
  // with 4 digits and scale 2, the text is 12345.67 by now and the walk stops at the 4, leaving
  // 45.67. With too few digits the text stays whole.
  size_t boundary = t.size();
  while (boundary > 0 && seen < digits) {
    boundary--;
    if (t[boundary] != '.') seen++;
  }
  if (seen == digits) {
    if (boundary > point) {
      // The kept digits all lie behind the point, so dropped decimals become zeros to hold the
      // places: 12.345 with 2 digits and scale 3 gives .045.
      for (size_t i = point + 1; i < boundary; i++) t[i] = '0';
      t.erase(0, point);
    } else {
      t.erase(0, boundary);
    }
  }
  // A text such as .5 cut to scale 0 leaves a bare point.
  if (t == ".") t = "0";
  if (!NumFromText(r, t.c_str()) || NumIsNull(r)) NumSetZero(r);
  // The sign was taken off before the digits were counted, so it goes back last.
  if (negative) NumNegate(r);
  return r;
}

namespace {

// x - y * trunc(x / y) in exact decimal arithmetic (the sign of x); a y of 0 gives 0.
BYTE* KorNumberMod(const BYTE* x, const BYTE* y, BYTE* r) {
  NUMBER a, b;
  NumCopy(a, x);
  NumCopy(b, y);
  // Nulls are turned to zero in the copies, which leaves the caller's arguments untouched.
  NumNullToZero(a);
  NumNullToZero(b);
  if (NumIsZero(b) || !NumMod(r, a, b)) NumSetZero(r);
  return r;
}

// The generator: state = state x 214013 + 2531011 (32 bits), value = (state >> 16) & 0x7FFF.
DWORD g_state = 0;
bool g_seeded = false;
// Advances the shared state and returns 0 to 32767; from state 0 the first value is 38.
WORD Next() {
  g_state = g_state * 214013u + 2531011u;
  return (WORD)((g_state >> 16) & 0x7FFF);
}
WORD Seed(const BYTE* seed) {
  // Only the low 16 bits of the seed are used, so 65537 starts the same sequence as 1.
  g_state = (WORD)(NumIsNull(seed) ? 0 : NumToLong(seed));
  return TRUE;
}
WORD KorNumberRandInit(const BYTE* seed) {
  g_seeded = true;
  return Seed(seed);
}
BYTE* KorNumberRandom(BYTE* r) {
  // Without an earlier KorNumberRandInit the first draw seeds from the current task handle, once.
  if (!g_seeded) {
    g_state = (WORD)(uintptr_t)GetCurrentTask();
    g_seeded = true;
  }
  NumFromLong(r, Next());
  return r;
}
// Leaves g_seeded as it is, so a first KorNumberRandom after this still replaces the seed.
WORD KorRandSeedUnmarked(const BYTE* seed) { return Seed(seed); }
// Draws without looking at g_seeded: with no seeding before it, the sequence starts from state 0.
BYTE* KorRandNextUntested(BYTE* r) {
  NumFromLong(r, Next());
  return r;
}

}  // namespace

// Slots are numbered from 1, hence the - 1; the table needs room for at least 403 entries.
void KorFillNumberBuiltins(FARPROC* t) {
  t[94 - 1] = KrnProc(&KorNumberMod);
  t[149 - 1] = KrnProc(&KorNumberRound);
  t[151 - 1] = KrnProc(&KorNumberTruncate);
  t[215 - 1] = KrnProc(&KorRandNextUntested);
  t[216 - 1] = KrnProc(&KorRandSeedUnmarked);
  t[370 - 1] = KrnProc(&KorNumberRandInit);
  t[371 - 1] = KrnProc(&KorNumberRandom);
  t[372 - 1] = KrnProc(&KorNumberTan);
  t[373 - 1] = KrnProc(&KorNumberArcTan);
  t[374 - 1] = KrnProc(&KorNumberArcTan2);
  t[375 - 1] = KrnProc(&KorNumberTanH);
  t[376 - 1] = KrnProc(&KorNumberSin);
  t[377 - 1] = KrnProc(&KorNumberArcSin);
  t[378 - 1] = KrnProc(&KorNumberSinH);
  t[379 - 1] = KrnProc(&KorNumberCos);
  t[380 - 1] = KrnProc(&KorNumberArcCos);
  t[381 - 1] = KrnProc(&KorNumberCosH);
  t[382 - 1] = KrnProc(&KorNumberAbs);
  t[383 - 1] = KrnProc(&KorNumberHypot);
  t[384 - 1] = KrnProc(&KorNumberLog);
  t[385 - 1] = KrnProc(&KorNumberLogBase10);
  t[386 - 1] = KrnProc(&KorNumberSqrt);
  t[396 - 1] = KrnProc(&KorNumberPi);
  t[397 - 1] = KrnProc(&KorNumberExponent);
  t[398 - 1] = KrnProc(&KorNumberMin);
  t[399 - 1] = KrnProc(&KorNumberMax);
  t[403 - 1] = KrnProc(&KorNumberPower);
}
