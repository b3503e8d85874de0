// The date built-ins (see strings.h): Date/Time values taken apart, built, moved to the start of
// their week, month, quarter or year, and written as canonical text. A null Date/Time gives -1
// for a Number result and null for a Date/Time result.
#include <algorithm>
#include <cstring>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/strheap.h"

namespace {

// The parts of a value; false for the null Date/Time (and a value outside the calendar).
bool Parts(const BYTE* v, DateParts* p) { return !NumIsNull(v) && DatSplit(v, p); }

BYTE* Part(const BYTE* v, BYTE* r, WORD DateParts::*field) {
  DateParts p{};
  return KorNumberResult(r, Parts(v, &p) ? (LONG)(p.*field) : -1);
}

BYTE* KorDateYear(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::year); }
BYTE* KorDateMonth(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::month); }
BYTE* KorDateDay(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::day); }
BYTE* KorDateHour(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::hour); }
BYTE* KorDateMinute(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::minute); }
BYTE* KorDateSecond(const BYTE* v, BYTE* r) { return Part(v, r, &DateParts::second); }
BYTE* KorDateQuarter(const BYTE* v, BYTE* r) {
  DateParts p{};
  return KorNumberResult(r, Parts(v, &p) ? (p.month - 1) / 3 + 1 : -1);
}
// (days from day 0 + 2) mod 7, the modulo toward minus infinity for dates before day 0.
BYTE* KorDateWeekday(const BYTE* v, BYTE* r) {
  DateParts p{};
  return KorNumberResult(r, Parts(v, &p) ? DatWeekday(v) : -1);
}

// The six values as a Date/Time (fraction 0); null when one is out of range.
BYTE* KorDateConstruct(const BYTE* year, const BYTE* month, const BYTE* day, const BYTE* hour,
                       const BYTE* minute, const BYTE* second, BYTE* r) {
  WORD w[6];
  const BYTE* in[6] = {year, month, day, hour, minute, second};
  for (int i = 0; i < 6; i++) {
    LONG n = NumIsNull(in[i]) ? -1 : NumToLong(in[i]);
    if (n < 0 || n > 0xFFFF) {
      NumSetNull(r);
      return r;
    }
    w[i] = (WORD)n;
  }
  DateParts p = {w[1], w[2], w[0], w[3], w[4], w[5], 0, 0};
  DatMake(r, &p);
  return r;
}

BYTE* KorDateCurrent(BYTE* r) {
  if (!DatNow(r)) NumSetNull(r);
  return r;
}

// The first day of the period at 00:00:00; null for a null date.
BYTE* Begin(const BYTE* v, BYTE* r, int months) {
  DateParts p{};
  if (!Parts(v, &p)) {
    NumSetNull(r);
    return r;
  }
  DateParts b = {(WORD)((p.month - 1) / months * months + 1), 1, p.year, 0, 0, 0, 0, 0};
  DatMake(r, &b);
  return r;
}
BYTE* KorDateMonthBegin(const BYTE* v, BYTE* r) { return Begin(v, r, 1); }
BYTE* KorDateQuarterBegin(const BYTE* v, BYTE* r) { return Begin(v, r, 3); }
BYTE* KorDateYearBegin(const BYTE* v, BYTE* r) { return Begin(v, r, 12); }
// Back to the latest day not after it whose weekday is 2, the time of day kept.
BYTE* KorDateWeekBegin(const BYTE* v, BYTE* r) {
  DateParts p{};
  int weekday = Parts(v, &p) ? DatWeekday(v) : -1;
  if (weekday < 0 || !DatSubDays(r, v, (weekday + 5) % 7)) NumSetNull(r);
  return r;
}

// The canonical text yyyy-MM-dd-hhhh.mm.ss.mmmmmm and its length; a null date gives the null
// string and 0.
BYTE* KorDateToStr(const BYTE* v, HSTRING* out, BYTE* r) {
  DateParts p{};
  char buf[64] = "";
  PicRequest q;
  PicInit(&q);
  q.kind = PIC_DATETIME;
  q.picture = "yyyy-MM-dd-hhhh.mm.ss.mmmmmm";
  q.out = buf;
  q.outSize = sizeof buf;
  bool ok = Parts(v, &p);
  if (ok) {
    q.parts = p;
    ok = PicFormatDate(&q) != FALSE;
  }
  if (!ok) {
    if (KorVar(out)) HSRelease(KorVar(out));
    KorSetVar(out, 0);
    return KorNumberResult(r, 0);
  }
  return KorNumberResult(r, KorStoreString(out, buf) ? (LONG)strlen(buf) : 0);
}

}  // namespace

void KorFillDateBuiltins(FARPROC* t) {
  t[116 - 1] = KrnProc(&KorDateCurrent);
  t[118 - 1] = KrnProc(&KorDateConstruct);
  t[119 - 1] = KrnProc(&KorDateDay);
  t[120 - 1] = KrnProc(&KorDateHour);
  t[121 - 1] = KrnProc(&KorDateMinute);
  t[122 - 1] = KrnProc(&KorDateMonth);
  t[123 - 1] = KrnProc(&KorDateMonthBegin);
  t[124 - 1] = KrnProc(&KorDateQuarter);
  t[125 - 1] = KrnProc(&KorDateQuarterBegin);
  t[126 - 1] = KrnProc(&KorDateSecond);
  t[127 - 1] = KrnProc(&KorDateToStr);
  t[128 - 1] = KrnProc(&KorDateWeekBegin);
  t[129 - 1] = KrnProc(&KorDateWeekday);
  t[130 - 1] = KrnProc(&KorDateYear);
  t[131 - 1] = KrnProc(&KorDateYearBegin);
}
