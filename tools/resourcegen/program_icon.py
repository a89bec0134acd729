#!/usr/bin/env python3
"""Writes the program icon as a PNG of the given size: three candles of a rising market on a dark tile
with cut corners, drawn on a grid of 16 by 16 cells that the size must be a multiple of.

    program_icon.py --size 32 --out program-32.png
"""

import argparse
import sys

from png_file import RGBA, encode, write_png

GRID = 16
TILE = (0x2B, 0x3A, 0x55, 0xFF)
CLEAR = (0, 0, 0, 0)
RISE = (0xE8, 0x45, 0x45, 0xFF)
FALL = (0x2E, 0xBD, 0x5F, 0xFF)
BASE = (0xF2, 0xF4, 0xF7, 0xFF)

# Cells as (left, top, right, bottom), both ends included, painted in this order.
SHAPES = [
    (FALL, (4, 5, 4, 12)), (FALL, (3, 7, 5, 11)),
    (RISE, (8, 3, 8, 11)), (RISE, (7, 5, 9, 9)),
    (RISE, (12, 2, 12, 8)), (RISE, (11, 3, 13, 6)),
    (BASE, (2, 13, 13, 13)),
]


def cells():
    """The colour of every cell of the grid, row by row."""
    grid = [[TILE] * GRID for _ in range(GRID)]
    for x, y in ((0, 0), (GRID - 1, 0), (0, GRID - 1), (GRID - 1, GRID - 1)):
        grid[y][x] = CLEAR
    for colour, (left, top, right, bottom) in SHAPES:
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                grid[y][x] = colour
    return grid


def rows(size):
    """The bytes of each row of the picture at that size."""
    scale = size // GRID
    lines = []
    for row in cells():
        line = b''.join(bytes(colour) * scale for colour in row)
        lines += [line] * scale
    return lines


def main(arguments):
    parser = argparse.ArgumentParser(description='Writes the program icon as a PNG.')
    parser.add_argument('--size', required=True, type=int, help='the side, a multiple of 16 up to 256')
    parser.add_argument('--out', required=True)
    options = parser.parse_args(arguments)
    if options.size < GRID or options.size > 256 or options.size % GRID != 0:
        print('program_icon.py: the size is a multiple of 16 from 16 to 256, not %d' % options.size, file=sys.stderr)
        return 2
    write_png(options.out, encode(options.size, options.size, RGBA, rows(options.size)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
