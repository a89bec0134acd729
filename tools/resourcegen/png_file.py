"""Writes 8-bit PNG pictures without interlacing, every row filtered with "none"."""

import struct
import zlib

from atomic_file import write_atomically

RGB = 2
RGBA = 6


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def encode(width, height, colour_type, rows):
    """The PNG of the rows, each the bytes of one row's pixels."""
    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    data = b''.join(b'\x00' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(data, 9)) +
            chunk(b'IEND', b''))


def write_png(path, png):
    def write(partial):
        with open(partial, 'wb') as out:
            out.write(png)

    write_atomically(path, write)
