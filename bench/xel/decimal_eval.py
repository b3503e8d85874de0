# The formulas of xel_bench.cpp in Python: each text compiled and evaluated with eval, numbers as
# decimal.Decimal, dates as datetime values, the string functions as small Python functions.
# Prints formulas per second in the form xel_bench prints.
import datetime
import time
from decimal import Decimal, ROUND_HALF_UP

COUNT = 100000


def StrLeft(s, n):
    return s[:max(0, int(n))]


def StrUpper(s):
    return s.upper()


def NumberRound(x, d):
    return x.quantize(Decimal(1).scaleb(-int(d)), rounding=ROUND_HALF_UP)


names = {
    "Price": Decimal("19.95"), "Qty": Decimal("12"), "Discount": Decimal("0.15"),
    "Name": "Widget", "City": "Lisbon",
    "Ordered": datetime.datetime(1996, 3, 1, 10, 30), "Shipped": datetime.datetime(1996, 3, 20, 10, 30),
    "StrLeft": StrLeft, "StrUpper": StrUpper, "NumberRound": NumberRound, "Decimal": Decimal,
}


def formulas():
    out = []
    for i in range(COUNT):
        k = i % 4
        if k == 0:
            out.append("Price * Qty * (Decimal(1) - Discount) + Decimal('%d.5')" % (i % 97))
        elif k == 1:
            out.append("StrLeft(Name, %d) + StrUpper(City)" % (i % 7))
        elif k == 2:
            out.append("Decimal((Shipped.date() - Ordered.date()).days) + Decimal(%d)" % (i % 31))
        else:
            out.append("NumberRound(Price * Decimal('1.%02d'), 2)" % (i % 100))
    return out


texts = formulas()
t0 = time.perf_counter()
codes = [compile(t, "<formula>", "eval") for t in texts]
t1 = time.perf_counter()
checksum = Decimal(0)
for c in codes:
    v = eval(c, names)
    if not isinstance(v, str):
        checksum += v
t2 = time.perf_counter()
print("python parse %.0f formulas/s" % (COUNT / (t1 - t0)))
print("python evaluate %.0f formulas/s" % (COUNT / (t2 - t1)))
print("python both %.0f formulas/s" % (COUNT / (t2 - t0)))
print("check %.2f" % checksum)
