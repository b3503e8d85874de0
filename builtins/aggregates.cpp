// The array built-ins (see aggregates.h). The walk over a Number array runs from the lower bound
// to the upper bound and ends at the first element that cannot be read; an element that holds no
// Number value (never written, or null) adds nothing and is never the greatest or least.
#include "builtins/aggregates.h"

#include "builtins/args.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/array.h"

namespace {

// The bounds of a Number array; FALSE for any other array.
bool NumberBounds(HARRAY h, LONG* lower, LONG* upper) {
  BYTE kind = 0;
  return ArrGetInfo(h, &kind, nullptr, lower, upper) > 0 && kind == ARRK_NUMBER;
}

// Reads element i: -1 when it cannot be read (the walk ends), 0 when it holds no value, 1 with
// its value.
int Element(HARRAY h, LONG i, BYTE* value) {
  BYTE data[NUM_SIZE + 2];
  WORD length = sizeof data;
  if (!ArrGetElement(&length, data, i, h)) return -1;
  if (length < NUM_SIZE || NumIsNull(data)) return 0;
  NumCopy(value, data);
  return 1;
}

void Sum(HARRAY h, LONG lower, LONG upper, BYTE* sum) {
  NumSetZero(sum);
  BYTE e[NUM_SIZE], next[NUM_SIZE];
  for (LONG i = lower; i <= upper; i++) {
    int got = Element(h, i, e);
    if (got < 0) break;
    if (got > 0 && NumAdd(next, sum, e)) NumCopy(sum, next);
  }
}

BYTE* KorArraySum(HARRAY h, BYTE* r) {
  LONG lower = 0, upper = 0;
  NumSetZero(r);
  if (NumberBounds(h, &lower, &upper)) Sum(h, lower, upper, r);
  return r;
}
BYTE* KorArrayAvg(HARRAY h, BYTE* r) {
  LONG lower = 0, upper = 0;
  NumSetZero(r);
  if (!NumberBounds(h, &lower, &upper)) return r;
  BYTE sum[NUM_SIZE], count[NUM_SIZE], avg[NUM_SIZE];
  Sum(h, lower, upper, sum);
  NumFromInt64(count, (int64_t)upper - lower + 1);
  if (NumDiv(avg, sum, count)) NumCopy(r, avg);
  return r;
}
// The element the decimal compare keeps: the greatest (max) or the least.
BYTE* Extreme(HARRAY h, bool max, BYTE* r) {
  LONG lower = 0, upper = 0;
  NumSetZero(r);
  if (!NumberBounds(h, &lower, &upper)) return r;
  BYTE held[NUM_SIZE], e[NUM_SIZE];
  bool have = false;
  for (LONG i = lower; i <= upper; i++) {
    int got = Element(h, i, e);
    if (got < 0) break;
    if (got == 0) continue;
    int c = have ? NumCompare(held, e) : 0;
    if (!have || (max ? c <= 0 : c > 0)) NumCopy(held, e);
    have = true;
  }
  if (have) NumCopy(r, held);
  return r;
}
BYTE* KorArrayMax(HARRAY h, BYTE* r) { return Extreme(h, true, r); }
BYTE* KorArrayMin(HARRAY h, BYTE* r) { return Extreme(h, false, r); }

BOOL KorSetArrayBounds(HARRAY h, const BYTE* lower, const BYTE* upper) {
  return ArrSetBounds(h, KorLongOf(lower), KorLongOf(upper));
}
BYTE* KorQueryArrayBounds(HARRAY h, BYTE* lower, BYTE* upper, BYTE* r) {
  LONG lo = 0, hi = 0;
  LONG count = ArrGetInfo(h, nullptr, nullptr, &lo, &hi);
  if (count > 0) {
    NumFromLong(lower, lo);
    NumFromLong(upper, hi);
  }
  return KorNumberResult(r, count);
}

}  // namespace

void KorFillArrayBuiltins(FARPROC* t) {
  t[104 - 1] = KrnProc(&KorSetArrayBounds);
  t[105 - 1] = KrnProc(&KorQueryArrayBounds);
  t[132 - 1] = KrnProc(&KorArrayAvg);
  t[133 - 1] = KrnProc(&KorArrayMax);
  t[134 - 1] = KrnProc(&KorArrayMin);
  t[135 - 1] = KrnProc(&KorArraySum);
}
