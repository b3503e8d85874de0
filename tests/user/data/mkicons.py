#!/usr/bin/env python3
"""Writes the icon and cursor files of the icon tests (run by hand; the files are kept):
icon.ico holds a 16 x 16 image, all green, and a 32 x 32 image at 4 bits whose left half is
red, top-right quarter transparent and bottom-right quarter inverting; arrow.cur holds one
32 x 32 monochrome cursor with its hot spot at (5, 7), white on its top half, transparent
below except an inverting bottom-right quarter."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../tools'))
from iconfile import PALETTE16, directory, image  # noqa: E402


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
