#!/usr/bin/env python3
"""Draws windemo's own icon and cursor (run by hand in this folder; the files are kept):
windemo.ico, a 32 x 32 icon at 4 bits, a blue letter F on a yellow tile with a dark frame and
transparent corners; cross.cur, a 32 x 32 monochrome cross-hair cursor, hot spot at its
centre, black lines with a white edge."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools'))
from iconfile import PALETTE16, directory, image  # noqa: E402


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
