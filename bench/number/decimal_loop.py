#!/usr/bin/env python3
"""The loop of number_bench.cpp in Python's decimal: 10 million additions and 10 million
multiplications of the same 1000 pairs of 15-digit values; prints seconds per loop."""
import time
from decimal import Decimal, getcontext

getcontext().prec = 22          # the number's own precision
PAIRS, OPS = 1000, 10_000_000
MASK = (1 << 64) - 1


def operands():
    x, a, b = 12345, [], []
    for i in range(PAIRS):
        x = (x * 6364136223846793005 + 1442695040888963407) & MASK
        ia = 100000000000000 + (x >> 20) % 900000000000000
        x = (x * 6364136223846793005 + 1442695040888963407) & MASK
        ib = 100000000000000 + (x >> 20) % 900000000000000
        a.append(Decimal(f"{'' if i % 3 else '-'}{ia // 1000}.{ia % 1000:03d}"))
        b.append(Decimal(f"{ib // 1000}.{ib % 1000:03d}"))
    return a, b


def main():
    a, b = operands()
    t0 = time.perf_counter()
    for i in range(OPS):
        r = a[i % PAIRS] + b[i % PAIRS]
    add = time.perf_counter() - t0
    t0 = time.perf_counter()
    for i in range(OPS):
        r = a[i % PAIRS] * b[i % PAIRS]
    mul = time.perf_counter() - t0
    del r
    print(f"decimal add {add:.3f} s ({add * 1e9 / OPS:.1f} ns/op)")
    print(f"decimal mul {mul:.3f} s ({mul * 1e9 / OPS:.1f} ns/op)")


main()
