#!/usr/bin/env python3
"""Writes the program icon as a PNG of the given size: three candles of a rising market on a dark tile
with cut corners, drawn on a grid of 16 by 16 cells that the size must be a multiple of.

    program_icon.py --size 32 --out program-32.png
"""

import argparse
import struct
import sys
import zlib

from atomic_file import write_atomically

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


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def png(size):
    """An 8-bit RGBA picture without interlacing, every row filtered with "none"."""
    scale = size // GRID
    rows = b''
    for row in cells():
        line = b''.join(bytes(colour) * scale for colour in row)
        rows += (b'\x00' + line) * scale
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
            chunk(b'IEND', b''))


def main(arguments):
    parser = argparse.ArgumentParser(description='Writes the program icon as a PNG.')
    parser.add_argument('--size', required=True, type=int, help='the side, a multiple of 16 up to 256')
    parser.add_argument('--out', required=True)
    options = parser.parse_args(arguments)
    if options.size < GRID or options.size > 256 or options.size % GRID != 0:
        print('program_icon.py: the size is a multiple of 16 from 16 to 256, not %d' % options.size, file=sys.stderr)
        return 2
    data = png(options.size)

    def write(path):
        with open(path, 'wb') as out:
            out.write(data)

    write_atomically(options.out, write)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
