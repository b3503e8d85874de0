#!/usr/bin/env python3
"""Draws windemo's own icon and cursor (run by hand in this folder; the files are kept):
windemo.ico, a 32 x 32 icon at 4 bits, a blue letter F on a yellow tile with a dark frame and
transparent corners; cross.cur, a 32 x 32 monochrome cross-hair cursor, hot spot at its
centre, black lines with a white edge."""
import struct

PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def image(w, h, bits, palette, pixel):
    """Header, colour table, XOR rows and AND rows, bottom-up; pixel(x, y) -> (index, mask)."""
    head = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, len(palette), 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    xor_stride, and_stride = (w * bits + 31) // 32 * 4, (w + 31) // 32 * 4
    xor_rows, and_rows = b'', b''
    for y in reversed(range(h)):
        acc, n, row, mrow, macc = 0, 0, bytearray(), bytearray(), 0
        for x in range(w):
            idx, mask = pixel(x, y)
            acc, n = (acc << bits) | idx, n + bits
            if n == 8:
                row.append(acc)
                acc, n = 0, 0
            macc = (macc << 1) | mask
            if x % 8 == 7:
                mrow.append(macc)
                macc = 0
        xor_rows += bytes(row).ljust(xor_stride, b'\0')
        and_rows += bytes(mrow).ljust(and_stride, b'\0')
    return head + table + xor_rows + and_rows


def directory(kind, entries):
    out = struct.pack('<HHH', 0, kind, len(entries))
    off, body = 6 + 16 * len(entries), b''
    for (w, h, colours, a, b, data) in entries:
        out += struct.pack('<BBBBHHII', w, h, colours, 0, a, b, len(data), off + len(body))
        body += data
    return out + body


def icon_pixel(x, y):
    corner = min(x, 31 - x) + min(y, 31 - y) < 3
    if corner:
        return 0, 1
    if x in (0, 31) or y in (0, 31) or min(x, 31 - x) + min(y, 31 - y) == 3:
        return 4, 0                                    # dark blue frame
    letter = (9 <= x <= 13 and 6 <= y <= 25) or (9 <= x <= 23 and 6 <= y <= 10) or \
             (9 <= x <= 20 and 14 <= y <= 17)
    return (12 if letter else 11), 0                   # blue F on yellow


def cross_pixel(x, y):
    on_line = (x in (15, 16) or y in (15, 16)) and not (13 <= x <= 18 and 13 <= y <= 18)
    edge = (x in (14, 17) or y in (14, 17)) and not (13 <= x <= 18 and 13 <= y <= 18)
    if on_line:
        return 0, 0                                    # black
    if edge and (x in range(14, 18) or y in range(14, 18)):
        return 1, 0                                    # white edge
    return 0, 1                                        # transparent


with open('windemo.ico', 'wb') as f:
    f.write(directory(1, [(32, 32, 16, 1, 4, image(32, 32, 4, PALETTE16, icon_pixel))]))
with open('cross.cur', 'wb') as f:
    f.write(directory(2, [(32, 32, 2, 15, 15,
                           image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], cross_pixel))]))
