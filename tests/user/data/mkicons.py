#!/usr/bin/env python3
"""Writes the icon and cursor files of the icon tests (run by hand; the files are kept):
icon.ico holds a 16 x 16 image, all green, and a 32 x 32 image at 4 bits whose left half is
red, top-right quarter transparent and bottom-right quarter inverting; arrow.cur holds one
32 x 32 monochrome cursor with its hot spot at (5, 7), white on its top half, transparent
below except an inverting bottom-right quarter."""
import struct

PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def image(w, h, bits, palette, pixel):
    """A device-independent image: header, colour table, XOR rows and AND rows, bottom-up.
    pixel(x, y) gives (colour index, mask bit)."""
    head = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, len(palette), 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    xor_stride = (w * bits + 31) // 32 * 4
    and_stride = (w + 31) // 32 * 4
    xor_rows, and_rows = b'', b''
    for y in reversed(range(h)):
        acc, n, row = 0, 0, bytearray()
        mrow, macc = bytearray(), 0
        for x in range(w):
            idx, mask = pixel(x, y)
            acc = (acc << bits) | idx
            n += bits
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
    """The file: header and 16-byte entries (w, h, colours, 0, word a, word b, size, offset)."""
    out = struct.pack('<HHH', 0, kind, len(entries))
    off = 6 + 16 * len(entries)
    body = b''
    for (w, h, colours, a, b, data) in entries:
        out += struct.pack('<BBBBHHII', w, h, colours, 0, a, b, len(data), off + len(body))
        body += data
    return out + body


def icon_pixel(x, y):
    if x < 16:
        return 9, 0           # red
    if y < 16:
        return 0, 1           # transparent
    return 15, 1              # inverts the screen


def cursor_pixel(x, y):
    if y < 16:
        return 1, 0           # white
    if x >= 16:
        return 1, 1           # inverts
    return 0, 1               # transparent


small = image(16, 16, 8, PALETTE16, lambda x, y: (10, 0))
large = image(32, 32, 4, PALETTE16, icon_pixel)
with open('icon.ico', 'wb') as f:
    f.write(directory(1, [(16, 16, 0, 1, 8, small), (32, 32, 16, 1, 4, large)]))
arrow = image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], cursor_pixel)
with open('arrow.cur', 'wb') as f:
    f.write(directory(2, [(32, 32, 2, 5, 7, arrow)]))
