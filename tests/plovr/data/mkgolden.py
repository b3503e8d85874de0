#!/usr/bin/env python3
# Writes golden500.txt: the text rendering of sales.plv over the 500 records of the engine test,
# computed here independently of the engine: six body bands per page between the page header
# and the page footer, a break header and footer on each change of region.
import sys

records = []
for i in range(500):
    region = "North" if i < 200 else "South" if i < 420 else "West"
    records.append((region, "Customer %d" % (i + 1), "%d.%02d" % ((i * 37) % 1000, i % 100)))

def row(left, right=""):
    # Name at column 0 (30 wide), the amount right-aligned in the 20 columns from column 30.
    line = left.ljust(30)[:30] + right.rjust(20)[:20] if right else left
    return line.rstrip()

bands = [row("Sales")]
prev = None
for region, name, amount in records:
    if region != prev:
        if prev is not None:
            bands.append(row("End of region"))
        bands.append(row(region))
        prev = region
    whole, frac = amount.split(".")
    bands.append(row(name, "%s.%s" % (whole, frac)))
bands.append(row("End of region"))
bands.append(row("End of report"))

pages = [bands[i:i + 6] for i in range(0, len(bands), 6)]
out = []
for n, page in enumerate(pages, 1):
    lines = [row("Name", "Amount")] + page + [" " * 29 + "Page %d" % n]
    out.append("".join(l + "\r\n" for l in lines))
sys.stdout.buffer.write("\f".join(out).encode("cp1252"))
