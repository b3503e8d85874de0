#!/usr/bin/env python3
"""Draws the formula editor's small kind pictures "formulal", "rangel" and "setl" (the marks in
front of each name in its formulas list) as 24-bit BMP files. Drawn here from a tiny block font;
nothing is copied from elsewhere.
Usage: mkbitmaps.py OUTDIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../tools'))
from iconfile import bmp24  # noqa: E402

W, H = 16, 11
GLYPHS = {
    'f': ["0011", "0100", "1110", "0100", "0100", "0100", "0100"],
    'x': ["0000", "0000", "1001", "0110", "0110", "1001", "0000"],
    '[': ["110", "100", "100", "100", "100", "100", "110"],
    ']': ["011", "001", "001", "001", "001", "001", "011"],
    '{': ["011", "010", "010", "100", "010", "010", "011"],
    '}': ["110", "010", "010", "001", "010", "010", "110"],
    '.': ["0", "0", "0", "0", "0", "0", "1"],
}
PICTURES = {  # name: (marks, ink colour)
    'formulal': ("f x", (0, 0, 128)),
    'rangel': ("[..]", (0, 128, 0)),
    'setl': ("{..}", (128, 0, 0)),
}


def draw(marks, ink):
    px = [[(255, 255, 255)] * W for _ in range(H)]
    glyphs = [GLYPHS.get(c, ["0"] * 7) for c in marks]
    width = sum(len(g[0]) + 1 for g in glyphs) - 1
    x = (W - width) // 2
    for g in glyphs:
        for row, bits in enumerate(g):
            for col, b in enumerate(bits):
                if b == '1':
                    px[2 + row][x + col] = ink
        x += len(g[0]) + 1
    return px


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (marks, ink) in PICTURES.items():
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(bmp24(W, H, draw(marks, ink)))


if __name__ == '__main__':
    main()
