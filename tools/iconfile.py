"""Picture files for the scripts that draw our own pictures: the 16-colour palette, one
device-independent icon or cursor image (header, colour table, XOR rows, AND rows, bottom-up),
the file directory that holds such images, plain 24-bit bitmap files and bitmap files with a
colour table (either header form)."""
import struct

PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def image(w, h, bits, palette, pixel, sized=False):
    """pixel(x, y) gives (colour index, mask bit). sized records the size of the XOR and AND
    rows in the header; otherwise that field is 0, which readers work out themselves."""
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
    size = len(xor_rows) + len(and_rows) if sized else 0
    head = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, size, 0, 0, len(palette), 0)
    return head + table + xor_rows + and_rows


def directory(kind, entries):
    """kind 1 icon, 2 cursor; entries (w, h, colours, word a, word b, image data)."""
    out = struct.pack('<HHH', 0, kind, len(entries))
    off, body = 6 + 16 * len(entries), b''
    for (w, h, colours, a, b, data) in entries:
        out += struct.pack('<BBBBHHII', w, h, colours, 0, a, b, len(data), off + len(body))
        body += data
    return out + body


def bmp24(w, h, px):
    """A packed BMP file, 24 bits per pixel, rows bottom-up; px[y][x] is (r, g, b)."""
    stride = (w * 3 + 3) & ~3
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for (r, g, b) in px[y]:
            row += bytes((b, g, r))
        bits += row + b'\0' * (stride - len(row))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return head + info + bits


def bmp_indexed(w, h, bits, palette, index, core=False):
    """A packed BMP file of 1, 4 or 8 bits per pixel, rows bottom-up; index(x, y) is the colour.
    core writes the 12-byte header with RGBTRIPLEs."""
    stride = ((w * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row, acc, n = bytearray(), 0, 0
        for x in range(w):
            acc, n = (acc << bits) | index(x, y), n + bits
            if n == 8:
                row.append(acc)
                acc, n = 0, 0
        if n:
            row.append(acc << (8 - n))
        data += bytes(row).ljust(stride, b'\0')
    if core:
        info = struct.pack('<IHHHH', 12, w, h, 1, bits)
        table = b''.join(struct.pack('<BBB', b, g, r) for (r, g, b) in palette)
    else:
        info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 2835, 2835,
                           len(palette), 0)
        table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(table) + len(data), 0, 0,
                       14 + len(info) + len(table))
    return head + info + table + bytes(data)
