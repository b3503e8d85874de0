#!/usr/bin/env python3
"""Draws the pictures of the control gallery (samples/gallery.apt) into a folder: bitmaps of 1,
4, 8 and 24 bits per pixel, one with the 12-byte header, a star on a transparent colour, an icon
with its mask and a cursor. Every picture is drawn here from simple shapes.
Usage: mkgallery.py OUTDIR"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../tools'))
from iconfile import PALETTE16, bmp24, bmp_indexed, directory, image  # noqa: E402


def logo():
    w, h = 64, 48
    px = [[(120, 180, 230)] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if (x - 48) ** 2 + (y - 12) ** 2 <= 36:
                px[y][x] = (250, 210, 40)
            if y > 34 - 10 * math.cos((x - 20) / 30.0):
                px[y][x] = (40, 130, 60)
    return bmp24(w, h, px)


def mono():
    """1 bit: rings."""
    return bmp_indexed(32, 32, 1, [(0, 0, 0), (255, 255, 255)],
                       lambda x, y: 1 if int(math.hypot(x - 15.5, y - 15.5)) % 6 < 3 else 0)


def sixteen():
    """4 bits: the sixteen colours as bars."""
    return bmp_indexed(48, 32, 4, PALETTE16, lambda x, y: (x // 3) % 16)


def palette256():
    """8 bits: a 256-colour blend, a picture that needs its own palette."""
    pal = [(i, (i * 3) % 256, 255 - i) for i in range(256)]
    return bmp_indexed(64, 32, 8, pal, lambda x, y: (x * 4 + y // 8) % 256)


def core():
    """4 bits with the 12-byte header: a diamond."""
    return bmp_indexed(32, 24, 4, PALETTE16, lambda x, y: 12 if abs(x - 16) + abs(y - 12) < 10 else 14, core=True)


def star():
    """24 bits: a star on magenta, the colour the gallery makes transparent."""
    w = h = 40
    px = [[(255, 0, 255)] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            a = math.atan2(y - 19.5, x - 19.5)
            r = math.hypot(x - 19.5, y - 19.5)
            if r < 9 + 9 * abs(math.cos(2.5 * a)):
                px[y][x] = (230, 170, 0) if r > 5 else (200, 40, 40)
    return bmp24(w, h, px)


def sign_icon():
    """A 32 x 32 icon of 16 colours: a round sign, the corners masked out."""
    def pixel(x, y):
        r = math.hypot(x - 15.5, y - 15.5)
        if r > 15:
            return (0, 1)
        return (9 if r > 12 else 15 if abs(y - 16) < 3 else 9, 0)
    data = image(32, 32, 4, PALETTE16, pixel)
    return directory(1, [(32, 32, 16, 1, 4, data)])


def hand_cursor():
    """A 32 x 32 monochrome cursor: a cross with its hot spot in the middle."""
    def pixel(x, y):
        on = abs(x - 16) < 2 or abs(y - 16) < 2
        return (0, 0) if on and max(abs(x - 16), abs(y - 16)) < 12 else (0, 1)
    data = image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], pixel)
    return directory(2, [(32, 32, 2, 16, 16, data)])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        'logo.bmp': logo(), 'mono.bmp': mono(), 'sixteen.bmp': sixteen(), 'palette.bmp': palette256(),
        'core.bmp': core(), 'star.bmp': star(),
        'sign.ico': sign_icon(), 'cross.cur': hand_cursor(),
    }
    for name, data in files.items():
        path = os.path.join(out, name)
        old = open(path, 'rb').read() if os.path.exists(path) else None
        if old != data:
            with open(path, 'wb') as f:
                f.write(data)


main()
