#!/usr/bin/env python3
"""Writes a picture of one colour as a PNG: the blank placeholders that pages show while a picture loads.

    placeholder_png.py --size 90x32 --color F2F4F7 --out login-empty.png
"""

import argparse
import re
import sys

from png_file import RGB, encode, write_png

SIZE = re.compile(r'([1-9][0-9]{0,3})x([1-9][0-9]{0,3})$')
COLOR = re.compile(r'[0-9A-Fa-f]{6}$')


def main(arguments):
    parser = argparse.ArgumentParser(description='Writes a one-colour PNG.')
    parser.add_argument('--size', required=True, help='WxH, each side from 1 to 9999')
    parser.add_argument('--color', required=True, help='RRGGBB')
    parser.add_argument('--out', required=True)
    options = parser.parse_args(arguments)
    size = SIZE.match(options.size)
    if size is None or COLOR.match(options.color) is None:
        print('placeholder_png.py: the size is WxH (1 to 9999 each) and the colour RRGGBB, not "%s" and "%s"'
              % (options.size, options.color), file=sys.stderr)
        return 2
    width, height = int(size.group(1)), int(size.group(2))
    write_png(options.out, encode(width, height, RGB, [bytes.fromhex(options.color) * width] * height))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
