#!/usr/bin/env python3
"""Draws the program's own bitmaps, icons and cursors into a folder: the logo "fdx", the
outline-view bitmaps, the item-type icon strip, the frame and item icons and the two outline
cursors, and the table window's icon, cursors, grid pattern and bitmap-cell images. Every picture is drawn here from simple shapes; nothing is copied from elsewhere.
Usage: mkimages.py OUTDIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../tools'))
from iconfile import PALETTE16, bmp24, bmp_indexed, directory, image  # noqa: E402

FONT = {  # 5 x 7 block letters
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '.': ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    ' ': ["00000"] * 7,
}


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def text(self, x, y, s, scale, c):
        for ch in s:
            g = FONT[ch]
            for gy, row in enumerate(g):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale,
                                  y + (gy + 1) * scale, c)
            x += 6 * scale


def nearest16(c):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, PALETTE16[i])))


def ico(cv, transparent):
    """A 32 x 32 icon at 4 bits; pixels of the colour transparent are clear."""
    def pixel(x, y):
        c = cv.px[y][x]
        return (0, 1) if c == transparent else (nearest16(c), 0)

    img = image(cv.w, cv.h, 4, PALETTE16, pixel, sized=True)
    return directory(1, [(cv.w, cv.h, 16, 1, 4, img)])


def cur(shape, hot):
    """A 32 x 32 monochrome cursor: shape rows of '#' (black), 'o' (white), ' ' (clear)."""
    rows = [r.ljust(32) for r in shape] + [' ' * 32] * (32 - len(shape))

    def pixel(x, y):
        ch = rows[y][x]
        return (1 if ch == 'o' else 0), (1 if ch == ' ' else 0)

    img = image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], pixel, sized=True)
    return directory(2, [(32, 32, 2, hot[0], hot[1], img)])


def logo():
    w, h = 360, 220
    cv = Canvas(w, h, (0, 0, 96))
    for y in range(h):  # a vertical blend from navy to teal
        t = y / (h - 1)
        c = (0, int(40 + 90 * t), int(110 + 60 * t))
        cv.rect(0, y, w, y + 1, c)
    cv.frame(6, 6, w - 6, h - 6, (255, 255, 255))
    # an outline of items: bullets joined by lines, the product's own motif
    ink = (255, 220, 80)
    for i, (dx, dy) in enumerate([(30, 40), (50, 64), (50, 88), (70, 112), (30, 136)]):
        cv.rect(dx, dy, dx + 10, dy + 10, ink)
        if i:
            cv.rect(dx - 14, dy + 4, dx, dy + 6, ink)
    cv.rect(16, 44, 18, 142, ink)
    cv.text(110, 60, "FORMIDEX", 5, (255, 255, 255))
    cv.text(110, 120, "4.0", 4, ink)
    return cv


def small_bitmap(n, w=16, h=16):
    """A small outline-view bitmap: a bullet or marker in a colour chosen by its number."""
    cv = Canvas(w, h, (255, 255, 255))
    colour = PALETTE16[1 + n % 14]
    cv.rect(3, 3, w - 3, h - 3, colour)
    cv.frame(3, 3, w - 3, h - 3, (0, 0, 0))
    return cv


def arrange_bitmap(kind, w=32, h=16):
    """A bitmap entry of the Align, Even Spacing and Equal Sizing popups: three boxes of
    different sizes shown as the command leaves them, with the guide line they meet."""
    cv = Canvas(w, h, (255, 255, 255))
    box, guide = (0, 0, 128), (128, 0, 0)
    if kind < 6:                              # align: left, centre, right, top, middle, bottom
        horizontal = kind < 3
        sizes = [10, 16, 6] if horizontal else [6, 12, 4]
        for i, size in enumerate(sizes):
            if horizontal:
                y0 = 2 + 4 * i
                x0 = [4, 16 - size // 2, 28 - size][kind]
                cv.rect(x0, y0, x0 + size, y0 + 3, box)
            else:
                x0 = 4 + 9 * i
                y0 = [2, 8 - size // 2, 14 - size][kind - 3]
                cv.rect(x0, y0, x0 + 6, y0 + size, box)
        if horizontal:
            gx = [3, 16, 28][kind]
            cv.rect(gx, 1, gx + 1, 15, guide)
        else:
            gy = [1, 8, 14][kind - 3]
            cv.rect(1, gy, 31, gy + 1, guide)
    elif kind < 8:                            # even spacing: across, down
        for i in range(3):
            if kind == 6:
                cv.rect(3 + 11 * i, 5, 3 + 11 * i + 5, 11, box)
            else:
                cv.rect(10, 1 + 5 * i, 22, 1 + 5 * i + 3, box)
        for i in range(2):                    # the equal gaps
            if kind == 6:
                cv.rect(8 + 11 * i, 13, 14 + 11 * i, 14, guide)
            else:
                cv.rect(24, 4 + 5 * i, 25, 6 + 5 * i, guide)
    else:                                     # equal sizing: width, height, both
        for i in range(3):
            x0 = 2 + 10 * i
            wd = 8 if kind in (8, 10) else [4, 8, 6][i]
            ht = 10 if kind in (9, 10) else [6, 10, 4][i]
            cv.rect(x0, 13 - ht, x0 + wd, 13, box)
        cv.rect(1, 14, 31, 15, guide)
    return cv


# The arrange bitmaps by command: Align 910-915, Even Spacing 916-917, Equal Sizing 919-921.
ARRANGE_BITMAPS = list(range(104, 112)) + [113, 114, 115]


SMALL = {  # 3 x 5 letters for the item-type icons
    'A': "010101111101101", 'B': "110101110101110", 'C': "011100100100011",
    'D': "110101101101110", 'E': "111100110100111", 'F': "111100110100100",
    'G': "011100101101011", 'H': "101101111101101", 'I': "111010010010111",
    'K': "101101110101101", 'L': "100100100100111", 'M': "101111111101101",
    'N': "110101101101101", 'O': "010101101101010", 'P': "110101110100100",
    'Q': "010101101110011", 'R': "110101110101101", 'S': "011100010001110",
    'T': "111010010010010", 'U': "101101101101111", 'V': "101101101101010",
    'W': "101101111111101", 'X': "101101010101101", 'Y': "101101010010010",
    '#': "101111101111101", '-': "000000111000000", '!': "010010010000010",
}

KEY = (255, 0, 255)  # transparent in the item-type icons
GRID_X = [2, 21, 40, 59, 78, 97, 116, 135, 153, 172, 191, 210]

# The cells of the item-type grid by column: row n (at y = 23 + 18 n) and its letters. The
# editor's type table (editor/itemlist.cpp) points into these cells.
DATA_TYPES = ['B', 'D', 'F', 'L', 'N', 'Q', 'S', 'W', 'V', 'T']
CONTROLS = ['PB', 'GB', 'BT', 'ML', 'TC', 'DF', 'TW', 'FW', 'DB', 'CK', 'RB', 'LB', 'CO', 'FR',
            'LN', 'PI', 'MD', 'OB', 'SF', 'CC', 'HS', 'VS', 'LT', 'LC']
GRID = {
    2: ['GD', 'LI', 'CN', 'SC', 'EF', 'IF', 'CD', 'FN', 'FM', 'NM', 'DS', 'DE', 'CT', 'MA',
        None, None, 'WP', 'PA', 'RE', 'DF'],
    21: ['IF', 'EI', 'EL', 'SE', 'CA', 'RT', 'LP', 'WH', 'BR', 'SC', 'CS', 'DF', 'ON', 'SQ', '!',
         'AA', 'TX'],
    40: ['F', 'XF', 'BF', 'CI', 'CL'],
    59: ['MN', 'PM', 'MI', '-', 'WM', 'CO', 'RO', 'NP', 'MR'],
    78: DATA_TYPES, 97: DATA_TYPES, 191: DATA_TYPES,
    116: ['WV', 'CV', 'IV', 'LV', 'SV'],
    135: ['WD', '#', 'DT'],
    153: CONTROLS + ['TB'],
    172: CONTROLS + ['FC'],
    210: ['RS', 'FI', 'DB', 'LN', 'BM', 'IC', 'CU', 'RF', 'SI'],
}


def letters(cv, x, y, s, c):
    """Up to two small letters centred in the 16 x 16 cell at (x, y), from its row y + 6."""
    w = len(s) * 4 - 1
    lx = x + (16 - w) // 2
    for ch in s:
        bits = SMALL[ch]
        for i, bit in enumerate(bits):
            if bit == '1':
                cv.put(lx + i % 3, y + 6 + i // 3, c)
        lx += 4


def type_icon(cv, col, x, y, text):
    """One item-type icon: a shape for its column's kind of item and its letters."""
    black, white = (0, 0, 0), (255, 255, 255)
    if col == 2:      # sections: a folder
        cv.rect(x + 1, y + 3, x + 7, y + 5, (192, 160, 0))
        cv.rect(x + 1, y + 4, x + 15, y + 14, (255, 224, 96))
        cv.frame(x + 1, y + 4, x + 15, y + 14, (128, 96, 0))
        letters(cv, x, y + 1, text, black)
    elif col == 21:   # statements: a page with a green margin
        cv.rect(x + 2, y + 1, x + 14, y + 15, white)
        cv.frame(x + 2, y + 1, x + 14, y + 15, (0, 96, 0))
        cv.rect(x + 3, y + 2, x + 5, y + 14, (0, 160, 0))
        letters(cv, x + 1, y, text, black)
    elif col in (40, 59):   # functions: a blue box; menus: a gray bar with a rule
        fill = (0, 64, 192) if col == 40 else (96, 96, 96)
        cv.rect(x + 1, y + 2, x + 15, y + 14, fill)
        if col == 59:
            cv.rect(x + 1, y + 4, x + 15, y + 5, white)
        letters(cv, x, y, text, white)
    elif col in (78, 97, 191):   # data types: a diamond, a square for constants, a disc for parameters
        fill = {78: (0, 160, 160), 97: (128, 0, 128), 191: (224, 112, 0)}[col]
        for d in range(8):
            if col == 78:
                cv.rect(x + 7 - d, y + 1 + d, x + 9 + d, y + 2 + d, fill)
                cv.rect(x + 7 - d, y + 14 - d, x + 9 + d, y + 15 - d, fill)
            elif col == 191:
                half = [3, 5, 6, 7, 7, 7, 7, 7][d]
                cv.rect(x + 8 - half, y + 1 + d, x + 8 + half, y + 2 + d, fill)
                cv.rect(x + 8 - half, y + 14 - d, x + 8 + half, y + 15 - d, fill)
        if col == 97:
            cv.rect(x + 2, y + 2, x + 14, y + 14, fill)
        letters(cv, x, y - 1, text, white)
    elif col in (116, 135):   # declarations: a green box; settings: a gray panel
        fill = (0, 128, 64) if col == 116 else (160, 160, 160)
        cv.rect(x + 1, y + 2, x + 15, y + 14, fill)
        cv.frame(x + 1, y + 2, x + 15, y + 14, black)
        letters(cv, x, y, text, white if col == 116 else black)
    elif col in (153, 172):   # windows and controls: a window, with a purple title for classes
        cv.rect(x + 1, y + 1, x + 15, y + 15, white)
        cv.frame(x + 1, y + 1, x + 15, y + 15, black)
        cv.rect(x + 1, y + 1, x + 15, y + 5, (0, 0, 128) if col == 153 else (128, 0, 128))
        letters(cv, x, y + 2, text, black)
    else:             # libraries and resources: a brown book
        cv.rect(x + 2, y + 1, x + 14, y + 15, (128, 64, 0))
        cv.rect(x + 12, y + 2, x + 14, y + 14, (240, 224, 192))
        letters(cv, x - 1, y, text, white)


def item_grid():
    """The item-type icons: 16 x 16 cells on the grid of columns GRID_X and rows at 23 + 18 n,
    with a top row at y = 5 for the included marker (x 2), the document root (21) and the
    Application Description (40). Pixels of KEY are transparent."""
    cv = Canvas(GRID_X[-1] + 16, 23 + 18 * 24 + 16, KEY)
    for col, cells in GRID.items():
        for n, text in enumerate(cells):
            if text:
                type_icon(cv, col, col, 23 + 18 * n, text)
    # the included marker: a red chain link in the lower right of its cell
    cv.frame(2 + 8, 5 + 8, 2 + 15, 5 + 15, (192, 0, 0))
    cv.frame(2 + 9, 5 + 9, 2 + 14, 5 + 14, (192, 0, 0))
    # the document root: a globe; the Application Description: a framed "A"
    for d in range(7):
        half = [3, 5, 6, 6, 6, 5, 3][d]
        cv.rect(21 + 8 - half, 5 + 1 + 2 * d, 21 + 8 + half, 5 + 3 + 2 * d, (0, 96, 192))
    cv.rect(21 + 2, 5 + 7, 21 + 14, 5 + 8, (96, 192, 96))
    cv.rect(40 + 1, 5 + 1, 40 + 15, 5 + 15, (255, 255, 192))
    cv.frame(40 + 1, 5 + 1, 40 + 15, 5 + 15, (0, 0, 128))
    letters(cv, 40, 5, 'A', (0, 0, 128))
    return cv


# The frame tool bar's buttons: {image x, glyph}; each button is 25 x 22 at (x, 2).
TOOL_BUTTONS = [(6, 'new'), (30, 'open'), (54, 'save'), (89, 'cut'), (113, 'copy'), (137, 'paste'),
                (171, 'undo'), (205, 'find'), (229, 'change'), (263, 'show'), (287, 'hide'),
                (321, 'options'), (345, 'library'), (369, 'palette'), (403, 'view'),
                (485, 'report'), (509, 'query')]


def tool_glyph(cv, x, y, kind, ink):
    """A small picture of a command, drawn inside the 25 x 22 button at (x, y)."""
    if kind == 'new':
        cv.rect(x + 8, y + 4, x + 17, y + 18, (255, 255, 255)); cv.frame(x + 8, y + 4, x + 17, y + 18, ink)
    elif kind == 'open':
        cv.rect(x + 5, y + 8, x + 20, y + 17, (255, 220, 80)); cv.frame(x + 5, y + 8, x + 20, y + 17, ink)
        cv.rect(x + 5, y + 6, x + 11, y + 8, ink)
    elif kind == 'save':
        cv.rect(x + 6, y + 4, x + 19, y + 18, (0, 0, 128)); cv.rect(x + 9, y + 4, x + 16, y + 9, (255, 255, 255))
    elif kind == 'cut':
        for d in range(8):
            cv.put(x + 8 + d, y + 4 + d, ink); cv.put(x + 17 - d, y + 4 + d, ink)
        cv.frame(x + 6, y + 12, x + 11, y + 17, ink); cv.frame(x + 14, y + 12, x + 19, y + 17, ink)
    elif kind == 'copy':
        cv.frame(x + 6, y + 4, x + 14, y + 14, ink); cv.rect(x + 11, y + 8, x + 19, y + 18, (255, 255, 255))
        cv.frame(x + 11, y + 8, x + 19, y + 18, ink)
    elif kind == 'paste':
        cv.rect(x + 6, y + 5, x + 19, y + 18, (160, 100, 40)); cv.rect(x + 9, y + 8, x + 16, y + 16, (255, 255, 255))
    elif kind == 'undo':
        cv.rect(x + 8, y + 7, x + 18, y + 9, ink); cv.rect(x + 16, y + 7, x + 18, y + 15, ink)
        cv.rect(x + 6, y + 5, x + 8, y + 11, ink)
    elif kind in ('find', 'change'):
        cv.frame(x + 6, y + 4, x + 15, y + 13, ink)
        for d in range(5):
            cv.rect(x + 14 + d, y + 12 + d, x + 16 + d, y + 14 + d, ink)
        if kind == 'change':
            cv.rect(x + 8, y + 7, x + 13, y + 10, (255, 0, 0))
    elif kind in ('show', 'hide'):
        cv.rect(x + 5, y + 5, x + 20, y + 17, (255, 255, 255)); cv.frame(x + 5, y + 5, x + 20, y + 17, ink)
        cv.rect(x + 5, y + 5, x + 20, y + 8, (0, 0, 128) if kind == 'show' else (128, 128, 128))
    elif kind == 'options':
        for i in range(3):
            cv.rect(x + 6, y + 5 + 4 * i, x + 19, y + 7 + 4 * i, ink)
    elif kind == 'library':
        for i in range(3):
            cv.rect(x + 6 + 4 * i, y + 5, x + 9 + 4 * i, y + 18, [(128, 0, 0), (0, 128, 0), (0, 0, 128)][i])
    elif kind == 'palette':
        cv.frame(x + 6, y + 4, x + 19, y + 18, ink)
        for i in range(2):
            for j in range(2):
                cv.rect(x + 8 + 5 * i, y + 6 + 6 * j, x + 11 + 5 * i, y + 9 + 6 * j, ink)
    elif kind == 'view':
        cv.rect(x + 5, y + 5, x + 20, y + 17, (255, 255, 255)); cv.frame(x + 5, y + 5, x + 20, y + 17, ink)
        for i in range(3):
            cv.rect(x + 7 + 2 * i, y + 9 + 2 * i, x + 9 + 2 * i, y + 10 + 2 * i, ink)
    elif kind == 'report':
        cv.rect(x + 7, y + 4, x + 18, y + 18, (255, 255, 255)); cv.frame(x + 7, y + 4, x + 18, y + 18, ink)
        for i in range(4):
            cv.rect(x + 9, y + 7 + 3 * i, x + 16, y + 8 + 3 * i, ink)
    else:
        cv.frame(x + 5, y + 5, x + 20, y + 17, ink)
        cv.rect(x + 5, y + 9, x + 20, y + 10, ink); cv.rect(x + 12, y + 5, x + 13, y + 17, ink)


# The database browser's buttons: DB, DIS, EXE, PLN, COL, CUT, CPY, PST.
DBB_BUTTONS = [(6, 'database'), (31, 'disconnect'), (74, 'execute'), (98, 'plan'), (122, 'columns'),
               (156, 'cut'), (180, 'copy'), (204, 'paste')]


def db_glyph(cv, x, y, kind, ink):
    """The browser's own pictures: a database drum, crossed when disconnecting, a run arrow, a
    plan tree and a column list."""
    if kind in ('database', 'disconnect'):
        cv.rect(x + 7, y + 5, x + 18, y + 18, (255, 255, 160)); cv.frame(x + 7, y + 5, x + 18, y + 18, ink)
        cv.rect(x + 7, y + 8, x + 18, y + 9, ink)
        if kind == 'disconnect':
            for d in range(12):
                cv.rect(x + 6 + d, y + 5 + d, x + 8 + d, y + 7 + d, (255, 0, 0))
    elif kind == 'execute':
        for d in range(7):
            cv.rect(x + 8 + d, y + 5 + d, x + 9 + d, y + 19 - d, (0, 128, 0))
    elif kind == 'plan':
        cv.rect(x + 11, y + 4, x + 15, y + 8, ink); cv.rect(x + 12, y + 8, x + 13, y + 12, ink)
        cv.rect(x + 7, y + 11, x + 19, y + 12, ink)
        cv.rect(x + 6, y + 14, x + 10, y + 18, ink); cv.rect(x + 16, y + 14, x + 20, y + 18, ink)
    elif kind == 'columns':
        cv.rect(x + 5, y + 5, x + 20, y + 17, (255, 255, 255)); cv.frame(x + 5, y + 5, x + 20, y + 17, ink)
        cv.rect(x + 5, y + 5, x + 20, y + 8, (0, 0, 128))
        for i in range(2):
            cv.rect(x + 10 + 5 * i, y + 5, x + 11 + 5 * i, y + 17, ink)
    else:
        tool_glyph(cv, x, y, kind, ink)


def tool_strip(pressed, buttons=None, width=540, glyph=None):
    """The tool bar images: released (raised) or pressed (sunken) buttons side by side."""
    face, light, shadow, dark = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)
    cv = Canvas(width, 26, face)
    for x, kind in buttons or TOOL_BUTTONS:
        y, w, h = 2, 25, 22
        cv.frame(x, y, x + w, y + h, dark)
        hi, lo = (shadow, light) if pressed else (light, shadow)
        cv.rect(x + 1, y + 1, x + w - 1, y + 2, hi); cv.rect(x + 1, y + 1, x + 2, y + h - 1, hi)
        cv.rect(x + 1, y + h - 2, x + w - 1, y + h - 1, lo); cv.rect(x + w - 2, y + 1, x + w - 1, y + h - 1, lo)
        off = 1 if pressed else 0
        (glyph or tool_glyph)(cv, x + off, y + off, kind, dark)
    return cv


def icon_canvas(n):
    clear = (1, 2, 3)
    cv = Canvas(32, 32, clear)
    colour = PALETTE16[9 + n % 6]
    cv.rect(4, 4, 28, 28, (255, 255, 255))
    cv.frame(4, 4, 28, 28, (0, 0, 0))
    cv.rect(4, 4, 28, 9, colour)
    for i in range(3):
        cv.rect(8 + 4 * (i % 2), 12 + 5 * i, 12 + 4 * (i % 2), 15 + 5 * i, (0, 0, 128))
        cv.rect(14 + 4 * (i % 2), 13 + 5 * i, 25, 14 + 5 * i, (0, 0, 0))
    return cv, clear


ARROW = ["#", "##", "#o#", "#oo#", "#ooo#", "#oooo#", "#ooooo#", "#oooooo#", "#ooooooo#",
         "#oooo#####", "#oo#o#", "#o# #o#", "##  #o#", "#    #o#", "     #o#", "      ##"]
NODROP = ["    #####", "  ##ooooo##", " #ooo###ooo#", " #oo#   #oo#", "#oo#   #ooo#",
          "#o#   #oo#o#", "#o#  #oo# o#", "#o# #oo#  o#", "#o##oo#  #o#", "#ooo#   #oo#",
          " #oo#   #oo#", " #ooo###ooo#", "  ##ooooo##", "    #####"]


# The form engine's own cursors (ids 11000-11040 that are not system cursors) and bitmaps
# 11000-11007: the designer's pattern brushes, handle squares and the handle strip.
FED_SYSTEM_CURSORS = {0, 1, 2, 3, 4, 5, 6, 7, 9, 19, 27, 32, 33}


def fed_cursor(n):
    """The arrow with a small tool sign below its tip: a box whose marks spell the id's number."""
    shape = [r.ljust(32) for r in ARROW] + [' ' * 32] * 16
    rows = [list(r) for r in shape]
    for y in range(17, 27):
        for x in range(12, 24):
            edge = y in (17, 26) or x in (12, 23)
            rows[y][x] = '#' if edge else 'o'
    for bit in range(6):  # the slot number in binary, one mark per bit
        if n >> bit & 1:
            x = 14 + (bit % 3) * 3
            y = 19 + (bit // 3) * 3
            rows[y][x] = rows[y][x + 1] = rows[y + 1][x] = rows[y + 1][x + 1] = '#'
    return cur([''.join(r) for r in rows], (0, 0))


def fed_pattern(n):
    """8 x 8 patterns: grey dots, a dotted line, fine checks, a coarse check."""
    cv = Canvas(8, 8, (255, 255, 255))
    for y in range(8):
        for x in range(8):
            on = [(x + y) % 2 == 0, x % 2 == 0 and y == 0, (x + y) % 4 == 0, (x // 2 + y // 2) % 2 == 0][n]
            if on:
                cv.put(x, y, (0, 0, 0))
    return cv


def fed_handle(colour, w=6, h=6):
    cv = Canvas(w, h, colour)
    return cv


# The Tools palette's buttons: box 0 (selection tools) then box 1 (object tools), each a bitmap
# of two 24 x 22 images side by side, the normal one and the selected (pressed) one.
PALETTE_TOOLS = ['pointer', 'selector', 'duplicator', 'taborder',
                 'bktext', 'group', 'frame', 'line', 'field', 'multiline', 'column', 'custom',
                 'push', 'radio', 'check', 'option', 'listbox', 'combo', 'childtable', 'lumora',
                 'picture', 'hscroll', 'vscroll', 'newclass']
PALETTE_FIRST_BITMAP = 2240


def palette_glyph(cv, x, y, kind):
    ink, white, face = (0, 0, 0), (255, 255, 255), (192, 192, 192)
    if kind == 'pointer':
        for d in range(10):
            cv.rect(x + 8, y + 4 + d, x + 9 + d // 2 + (d > 6) * 0, y + 5 + d, ink)
        cv.rect(x + 11, y + 13, x + 13, y + 18, ink)
    elif kind == 'selector':
        for i in range(0, 14, 2):
            cv.put(x + 5 + i, y + 5, ink); cv.put(x + 5 + i, y + 17, ink)
        for i in range(0, 12, 2):
            cv.put(x + 5, y + 5 + i, ink); cv.put(x + 19, y + 5 + i, ink)
    elif kind == 'duplicator':
        cv.frame(x + 4, y + 4, x + 14, y + 12, ink)
        cv.rect(x + 10, y + 10, x + 20, y + 18, white); cv.frame(x + 10, y + 10, x + 20, y + 18, ink)
    elif kind == 'taborder':
        for i in range(3):
            cv.rect(x + 4 + 6 * i, y + 6, x + 5 + 6 * i, y + 16, ink)
            cv.rect(x + 5 + 6 * i, y + 15, x + 8 + 6 * i, y + 16, ink)
        cv.rect(x + 10, y + 10, x + 12, y + 11, ink)
    elif kind == 'bktext':
        cv.rect(x + 7, y + 5, x + 17, y + 7, ink); cv.rect(x + 11, y + 5, x + 13, y + 18, ink)
    elif kind == 'group':
        cv.frame(x + 4, y + 7, x + 20, y + 18, ink); cv.rect(x + 7, y + 5, x + 14, y + 9, face)
        cv.rect(x + 8, y + 6, x + 13, y + 8, ink)
    elif kind == 'frame':
        cv.frame(x + 4, y + 5, x + 20, y + 17, ink); cv.frame(x + 5, y + 6, x + 19, y + 16, ink)
    elif kind == 'line':
        for d in range(14):
            cv.put(x + 5 + d, y + 17 - d, ink); cv.put(x + 6 + d, y + 17 - d, ink)
    elif kind in ('field', 'multiline', 'combo'):
        top = 5 if kind == 'multiline' else 8
        cv.rect(x + 3, y + top, x + 21, y + 15 if kind != 'multiline' else y + 18, white)
        cv.frame(x + 3, y + top, x + 21, y + 15 if kind != 'multiline' else y + 18, ink)
        if kind == 'multiline':
            for i in range(3):
                cv.rect(x + 5, y + 8 + 3 * i, x + 17, y + 9 + 3 * i, ink)
        elif kind == 'combo':
            cv.rect(x + 15, y + 8, x + 21, y + 15, face); cv.frame(x + 15, y + 8, x + 21, y + 15, ink)
            cv.rect(x + 17, y + 11, x + 20, y + 12, ink)
        else:
            cv.rect(x + 5, y + 10, x + 6, y + 13, ink)
    elif kind in ('column', 'childtable', 'lumora'):
        fill = (0, 0, 160) if kind == 'lumora' else ink
        cv.rect(x + 3, y + 4, x + 21, y + 18, white); cv.frame(x + 3, y + 4, x + 21, y + 18, fill)
        cv.rect(x + 3, y + 4, x + 21, y + 7, fill)
        for i in (9, 15):
            cv.rect(x + i, y + 4, x + i + 1, y + 18, fill)
        if kind == 'column':
            cv.rect(x + 10, y + 7, x + 15, y + 18, (0, 0, 160))
    elif kind == 'custom':
        cv.frame(x + 4, y + 4, x + 20, y + 18, ink)
        for d in range(12):
            cv.put(x + 6 + d, y + 5 + d, ink); cv.put(x + 17 - d, y + 5 + d, ink)
    elif kind == 'push':
        cv.rect(x + 3, y + 6, x + 21, y + 16, face); cv.frame(x + 3, y + 6, x + 21, y + 16, ink)
        cv.rect(x + 4, y + 7, x + 20, y + 8, white); cv.rect(x + 4, y + 14, x + 20, y + 15, (128, 128, 128))
    elif kind in ('radio', 'option'):
        for dy in range(-4, 5):
            w = int((20 - dy * dy) ** 0.5)
            cv.rect(x + 9 - w, y + 11 + dy, x + 10 + w, y + 12 + dy, ink)
            if abs(dy) < 4:
                w2 = max(0, w - 1)
                cv.rect(x + 10 - w2, y + 11 + dy, x + 9 + w2, y + 12 + dy, white)
        cv.rect(x + 8, y + 10, x + 11, y + 13, ink)
        if kind == 'option':
            cv.rect(x + 15, y + 6, x + 21, y + 17, face); cv.frame(x + 15, y + 6, x + 21, y + 17, ink)
    elif kind == 'check':
        cv.rect(x + 6, y + 5, x + 18, y + 17, white); cv.frame(x + 6, y + 5, x + 18, y + 17, ink)
        for d in range(4):
            cv.put(x + 8 + d, y + 11 + d, ink)
        for d in range(6):
            cv.put(x + 11 + d, y + 14 - d, ink)
    elif kind == 'listbox':
        cv.rect(x + 3, y + 4, x + 21, y + 18, white); cv.frame(x + 3, y + 4, x + 21, y + 18, ink)
        cv.rect(x + 16, y + 4, x + 17, y + 18, ink)
        for i in range(3):
            cv.rect(x + 5, y + 7 + 3 * i, x + 14, y + 8 + 3 * i, ink)
    elif kind == 'picture':
        cv.rect(x + 3, y + 4, x + 21, y + 18, (128, 200, 255)); cv.frame(x + 3, y + 4, x + 21, y + 18, ink)
        for d in range(6):
            cv.rect(x + 8 - d, y + 11 + d, x + 9 + d, y + 12 + d, (0, 128, 0))
        cv.rect(x + 15, y + 6, x + 18, y + 9, (255, 255, 0))
    elif kind == 'hscroll':
        cv.rect(x + 2, y + 8, x + 22, y + 15, (220, 220, 220)); cv.frame(x + 2, y + 8, x + 22, y + 15, ink)
        cv.frame(x + 2, y + 8, x + 8, y + 15, ink); cv.frame(x + 16, y + 8, x + 22, y + 15, ink)
    elif kind == 'vscroll':
        cv.rect(x + 8, y + 2, x + 15, y + 20, (220, 220, 220)); cv.frame(x + 8, y + 2, x + 15, y + 20, ink)
        cv.frame(x + 8, y + 2, x + 15, y + 8, ink); cv.frame(x + 8, y + 14, x + 15, y + 20, ink)
    elif kind == 'newclass':
        cv.rect(x + 11, y + 4, x + 13, y + 18, ink); cv.rect(x + 5, y + 10, x + 19, y + 12, ink)
        cv.frame(x + 4, y + 3, x + 20, y + 19, (0, 0, 160))


def palette_bitmap(kind):
    """A Tools palette button: raised (normal) and sunken (selected) side by side."""
    face, light, shadow = (192, 192, 192), (255, 255, 255), (128, 128, 128)
    w, h = 24, 22
    cv = Canvas(2 * w, h, face)
    for i, pressed in enumerate((False, True)):
        x = i * w
        hi, lo = (shadow, light) if pressed else (light, shadow)
        if pressed:
            cv.rect(x, 0, x + w, h, (160, 160, 160))
        cv.rect(x, 0, x + w, 1, hi); cv.rect(x, 0, x + 1, h, hi)
        cv.rect(x, h - 1, x + w, h, lo); cv.rect(x + w - 1, 0, x + w, h, lo)
        palette_glyph(cv, x + (1 if pressed else 0), 1 if pressed else 0, kind)
    return cv


# --- the Lumora panel ---------------------------------------------------------------------------
# The design-mode panel of a Lumora table: 117 its background without a server object, 118 with
# one (124 x 68 each); 119 the button images, 46 x 26, the query object's at x 70 and the table
# object's at x 16, raised at y 7 and pressed at y 40.
LUMORA_BUTTON = (46, 26)


def lumora_background(with_object):
    face = (192, 208, 224) if with_object else (192, 192, 192)
    cv = Canvas(124, 68, face)
    cv.frame(0, 0, 124, 68, (128, 128, 128))
    cv.rect(1, 1, 123, 2, (255, 255, 255))
    cv.rect(1, 1, 2, 67, (255, 255, 255))
    return cv


def lumora_glyph(cv, x, y, query):
    ink = (0, 0, 128)
    if query:   # a lens over a page: the query object
        cv.rect(x + 14, y + 5, x + 26, y + 20, (255, 255, 255))
        cv.frame(x + 14, y + 5, x + 26, y + 20, ink)
        cv.frame(x + 22, y + 9, x + 31, y + 18, (128, 0, 0))
        cv.rect(x + 30, y + 17, x + 34, y + 21, (128, 0, 0))
    else:       # a grid: the table object
        cv.rect(x + 11, y + 5, x + 35, y + 21, (255, 255, 255))
        cv.frame(x + 11, y + 5, x + 35, y + 21, ink)
        for gx in (19, 27):
            cv.rect(x + gx, y + 5, x + gx + 1, y + 21, ink)
        for gy in (10, 15):
            cv.rect(x + 11, y + gy, x + 35, y + gy + 1, ink)


def lumora_buttons():
    cv = Canvas(120, 70, (192, 192, 192))
    w, h = LUMORA_BUTTON
    for x, query in ((70, True), (16, False)):
        for y, pressed in ((7, False), (40, True)):
            light, dark = ((128, 128, 128), (255, 255, 255)) if pressed else ((255, 255, 255), (128, 128, 128))
            cv.rect(x, y, x + w, y + h, (192, 192, 192))
            cv.frame(x, y, x + w, y + h, (0, 0, 0))
            cv.rect(x + 1, y + 1, x + w - 1, y + 2, light)
            cv.rect(x + 1, y + 1, x + 2, y + h - 1, light)
            cv.rect(x + 1, y + h - 2, x + w - 1, y + h - 1, dark)
            cv.rect(x + w - 2, y + 1, x + w - 1, y + h - 1, dark)
            lumora_glyph(cv, x + (1 if pressed else 0), y + (1 if pressed else 0), query)
    return cv


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        path = os.path.join(out, name)
        try:
            with open(path, 'rb') as f:
                if f.read() == data:
                    return
        except OSError:
            pass
        with open(path, 'wb') as f:
            f.write(data)

    def write_bmp(name, cv):
        write(name, bmp24(cv.w, cv.h, cv.px))

    write_bmp('fdx_logo.bmp', logo())
    for n in [100, 116] + list(range(120, 125)):
        write_bmp('fdx_bmp%d.bmp' % n, small_bitmap(n))
    for kind, n in enumerate(ARRANGE_BITMAPS):
        write_bmp('fdx_bmp%d.bmp' % n, arrange_bitmap(kind))
    write_bmp('fdx_bmp125.bmp', item_grid())
    write_bmp('fdx_toolup.bmp', tool_strip(False))
    write_bmp('fdx_tooldown.bmp', tool_strip(True))
    write_bmp('fdx_dbbup.bmp', tool_strip(False, DBB_BUTTONS, 232, db_glyph))
    write_bmp('fdx_dbbdown.bmp', tool_strip(True, DBB_BUTTONS, 232, db_glyph))
    for n in [1] + list(range(11, 27)):
        cv, clear = icon_canvas(n)
        write('fdx_icon%d.ico' % n, ico(cv, clear))
    write('fdx_cursor1.cur', cur(ARROW, (0, 0)))
    write('fdx_cursor2.cur', cur(NODROP, (6, 6)))
    for n in range(41):
        if n not in FED_SYSTEM_CURSORS:
            write('fed_cursor%d.cur' % (11000 + n), fed_cursor(n))
    for n in range(4):
        write_bmp('fed_bmp%d.bmp' % (11000 + n), fed_pattern(n))
    write_bmp('fed_bmp11004.bmp', fed_handle((0, 0, 0)))
    write_bmp('fed_bmp11005.bmp', fed_handle((0, 0, 128)))
    write_bmp('fed_bmp11006.bmp', fed_handle((0, 0, 0)))
    strip = Canvas(12, 6, (0, 0, 0))
    strip.rect(7, 1, 11, 5, (255, 255, 255))
    write_bmp('fed_bmp11007.bmp', strip)
    for n, rows in ROW_MARKS.items():
        write('fed_bmp%d.bmp' % n, row_mark(rows))
    for n, kind in enumerate(PALETTE_TOOLS):
        write_bmp('fdx_tool%d.bmp' % (PALETTE_FIRST_BITMAP + n), palette_bitmap(kind))
    write_table_images(write)
    write_bmp('fed_bmp117.bmp', lumora_background(False))
    write_bmp('fed_bmp118.bmp', lumora_background(True))
    write_bmp('fed_bmp119.bmp', lumora_buttons())


# The row-header marks of table windows, 12 x 12, black on white: black takes the text colour
# when drawn. 101 a deleted row (a cross), 102 a new row (a star), 103 an edited row (a pencil).
ROW_MARKS = {
    101: ['            ', ' ##      ## ', ' ###    ### ', '  ###  ###  ', '   ######   ', '    ####    ',
          '    ####    ', '   ######   ', '  ###  ###  ', ' ###    ### ', ' ##      ## ', '            '],
    102: ['            ', '     ##     ', '     ##     ', ' ## #### ## ', '  ########  ', '    ####    ',
          '    ####    ', '  ########  ', ' ## #### ## ', '     ##     ', '     ##     ', '            '],
    103: ['            ', '        ##  ', '       #### ', '      ####  ', '     ####   ', '    ####    ',
          '   ####     ', '  ####      ', '  ###       ', '  ##        ', ' #######    ', '            '],
}


def row_mark(rows):
    return bmp_indexed(12, 12, 1, [(0, 0, 0), (255, 255, 255)],
                       lambda x, y: 0 if x < len(rows[y]) and rows[y][x] == '#' else 1)


# --- the table window's pictures --------------------------------------------------------------

def table_icon():
    """A small window: teal title bar, grey body, three labels beside three white fields, the
    last one taller, and a shadow."""
    clear = (1, 2, 3)
    cv = Canvas(32, 32, clear)
    cv.rect(4, 4, 31, 30, (128, 128, 128))           # shadow
    cv.rect(2, 2, 29, 28, (192, 192, 192))           # body
    cv.frame(2, 2, 29, 28, (0, 0, 0))
    cv.rect(3, 3, 28, 8, (0, 128, 128))              # title bar
    for i, (y, h) in enumerate([(10, 4), (15, 4), (20, 6)]):
        cv.rect(5, y + 1, 11, y + 2, (0, 0, 0))      # label
        cv.rect(13, y, 26, y + h, (255, 255, 255))   # field
        cv.frame(13, y, 26, y + h, (0, 0, 0))
    return cv, clear


def table_icon_file():
    cv, clear = table_icon()

    def colour(x, y):
        c = cv.px[y][x]
        return (0, 1) if c == clear else (nearest16(c), 0)

    def mono(x, y):
        c = cv.px[y][x]
        if c == clear:
            return 0, 1
        return (1 if sum(c) > 3 * 150 else 0), 0

    return directory(1, [(32, 32, 16, 1, 4, image(32, 32, 4, PALETTE16, colour, sized=True)),
                         (32, 32, 2, 1, 1, image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], mono,
                                                 sized=True))])


def grid(w=32, h=32):
    return [[' '] * w for _ in range(h)]


def plot(g, x, y, ch='#'):
    if 0 <= x < 32 and 0 <= y < 32:
        g[y][x] = ch


def hline(g, x0, x1, y, ch='#'):
    for x in range(x0, x1 + 1):
        plot(g, x, y, ch)


def vline(g, x, y0, y1, ch='#'):
    for y in range(y0, y1 + 1):
        plot(g, x, y, ch)


def box(g, x0, y0, x1, y1, fill='o'):
    for y in range(y0, y1 + 1):
        hline(g, x0, x1, y, fill)
    hline(g, x0, x1, y0)
    hline(g, x0, x1, y1)
    vline(g, x0, y0, y1)
    vline(g, x1, y0, y1)


def dotted(g, x, y0, y1):
    for y in range(y0, y1 + 1, 2):
        plot(g, x, y)


def harrow(g, x0, x1, y):
    """A left-right double arrow with a white edge."""
    hline(g, x0 + 1, x1 - 1, y)
    for d in range(1, 4):
        vline(g, x0 + d, y - d, y + d)
        vline(g, x1 - d, y - d, y + d)


def varrow(g, x, y0, y1):
    vline(g, x, y0 + 1, y1 - 1)
    for d in range(1, 4):
        hline(g, x - d, x + d, y0 + d)
        hline(g, x - d, x + d, y1 - d)


def rows(g):
    return [''.join(r) for r in g]


def stamp(g, shape, mirror=False):
    """The shape's pixels into the grid, mirrored left to right when asked."""
    for y, r in enumerate(shape):
        for x, ch in enumerate(r):
            if ch != ' ':
                plot(g, 31 - x if mirror else x, y, ch)


def table_cursors():
    out = {}
    g = grid()                                           # 10001: the arrow mirrored
    stamp(g, ARROW, mirror=True)
    out[10001] = (rows(g), (31, 0))
    g = grid()                                           # 10002: arrow above a text field
    stamp(g, ARROW[:12])
    box(g, 2, 18, 24, 26)
    hline(g, 5, 15, 22)
    out[10002] = (rows(g), (0, 0))
    g = grid()                                           # 10005: double arrow across a bar
    vline(g, 15, 6, 26)
    vline(g, 16, 6, 26)
    harrow(g, 6, 25, 16)
    out[10005] = (rows(g), (16, 16))
    g = grid()                                           # 10006: header box with double arrow
    box(g, 4, 1, 27, 13)
    harrow(g, 8, 23, 7)
    dotted(g, 4, 15, 30)
    dotted(g, 27, 15, 30)
    out[10006] = (rows(g), (15, 7))
    g = grid()                                           # 10007: header box with "Col"
    box(g, 4, 3, 27, 17)
    for x, y in [(8, 7), (8, 8), (8, 9), (8, 10), (8, 11), (8, 12), (9, 6), (10, 6), (9, 13),
                 (10, 13)]:
        plot(g, x, y)
    for x in range(13, 17):
        plot(g, x, 8), plot(g, x, 13)
    vline(g, 13, 8, 13), vline(g, 16, 8, 13)
    vline(g, 19, 5, 13)
    dotted(g, 4, 19, 30)
    dotted(g, 27, 19, 30)
    out[10007] = (rows(g), (15, 10))
    g = grid()                                           # 10008: up-down arrow across lines
    hline(g, 6, 25, 15)
    hline(g, 6, 25, 18)
    varrow(g, 15, 6, 28)
    out[10008] = (rows(g), (15, 17))
    g = grid()                                           # 10009: arrow with a dotted rectangle
    stamp(g, ARROW[:10])
    for x in range(5, 22, 2):
        plot(g, x, 5), plot(g, x, 15)
    for y in range(5, 16, 2):
        plot(g, 5, y), plot(g, 21, y)
    out[10009] = (rows(g), (6, 5))
    g = grid()                                           # 10010: circle with a diagonal bar
    for y in range(32):
        for x in range(32):
            d = ((x - 16) ** 2 + (y - 16) ** 2) ** 0.5
            if 10 <= d <= 13 or (d < 11 and abs(x - y) <= 2):
                plot(g, x, y)
    out[10010] = (rows(g), (16, 16))
    return out


LETTER_E = ["1111", "1000", "1110", "1000", "1111"]
LETTER_F = ["1111", "1000", "1110", "1000", "1000"]


def gauge(full):
    """64 x 16, 16 colours: a black E at the left, a black F at the right, red bars between."""
    px = [[15] * 64 for _ in range(16)]
    for letter, x0 in ((LETTER_E, 1), (LETTER_F, 58)):
        for y, r in enumerate(letter):
            for x, ch in enumerate(r):
                if ch == '1':
                    for dy in range(2):
                        px[3 + 2 * y + dy][x0 + x] = 0
    for i in range(6 if full else 1):
        x0 = 8 + i * 8
        for y in range(3, 13):
            for x in range(x0, x0 + 5):
                px[y][x] = 9
    return bmp_indexed(64, 16, 4, PALETTE16, lambda x, y: px[y][x])


def nav_glyph(shape):
    """16 x 16, 16 colours: a black record-button glyph on the button face (light grey, 7).
    shape is 'first', 'prev', 'next', 'last' (triangles with a bar at the end they go to) or
    'switch' (two triangles, up and down)."""
    px = [[7] * 16 for _ in range(16)]

    def tri(x0, right, y0=4, h=8):
        # a triangle h rows high pointing left or right, its flat side at x0
        for i in range(h):
            reach = min(i, h - 1 - i) + 1
            for d in range(reach):
                x = x0 + d if right else x0 - d
                px[y0 + i][x] = 0

    if shape == 'first':
        for y in range(4, 12):
            px[y][3] = px[y][4] = 0
        tri(10, False)
    elif shape == 'prev':
        tri(9, False)
    elif shape == 'next':
        tri(6, True)
    elif shape == 'last':
        tri(5, True)
        for y in range(4, 12):
            px[y][11] = px[y][12] = 0
    else:
        for i in range(5):
            for x in range(7 - i, 9 + i):
                px[2 + i][x] = 0
                px[13 - i][x] = 0
    return bmp_indexed(16, 16, 4, PALETTE16, lambda x, y: px[y][x])


def kickoff_icon_file():
    """The launcher stub's icon: a white arrow pointing right on a dark blue square, in 16 and
    in 2 colours."""
    def inside(x, y):
        return 2 <= x < 30 and 2 <= y < 30

    def arrow(x, y):
        return 10 <= x < 24 and abs(y - 16) <= (x - 10) // 2 + 1 and abs(y - 16) < 10 - (x - 24) // 3

    def colour(x, y):
        if not inside(x, y):
            return 0, 1
        return (15 if arrow(x, y) else 4), 0

    def mono(x, y):
        if not inside(x, y):
            return 0, 1
        return (1 if arrow(x, y) else 0), 0

    return directory(1, [(32, 32, 16, 1, 4, image(32, 32, 4, PALETTE16, colour, sized=True)),
                         (32, 32, 2, 1, 1, image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], mono,
                                                 sized=True))])


def write_table_images(write):
    for name in ('first', 'prev', 'next', 'last', 'switch'):
        write('tbl_nav_%s.bmp' % name, nav_glyph(name))
    write('tbl_icon10001.ico', table_icon_file())
    write('kickoff.ico', kickoff_icon_file())
    for n, (shape, hot) in table_cursors().items():
        write('tbl_cursor%d.cur' % n, cur(shape, hot))
    write('tbl_bmp10001.bmp', bmp_indexed(8, 8, 1, [(0, 0, 0), (255, 255, 255)],
                                          lambda x, y: (x + y) & 1))
    write('tbl_bmp10002.bmp', gauge(True))
    write('tbl_bmp10003.bmp', gauge(False))


if __name__ == '__main__':
    main()
