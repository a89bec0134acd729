#!/usr/bin/env python3
"""Builds the pages' icon font, a TrueType font of private-use glyphs, from its table (icons.tsv).

    iconfont.py --table icons.tsv --family tessel-icons --out tessel-icons.ttf

Each row of the table gives a code point ("U+E6A6"), a glyph name and an outline: contours separated
by ";", each "poly x,y x,y x,y ..." or "circle x,y,r" on a 16 x 16 grid over the glyph's square (origin
at its lower left corner, y upwards), a leading "-" making the contour a hole. Lines starting with "#"
and the header row are skipped. The grid's square spans the font's descender to its ascender, and every
glyph is one em wide. A fault in the table is reported with its line and nothing is written.
"""

import argparse
import math
import re
import sys

from atomic_file import write_atomically

UNITS_PER_EM = 1024
GRID = 16
UNIT = UNITS_PER_EM // GRID
DESCENT = 128
ASCENT = UNITS_PER_EM - DESCENT
# A fixed time stamp (2024-01-01) keeps the built font the same from build to build.
TIMESTAMP = 3786912000
HEADER = ('codepoint', 'name', 'outline')
NAME = re.compile(r'[A-Za-z][A-Za-z0-9._-]*$')
CODE_POINT = re.compile(r'U\+([0-9A-F]{4,6})$')


class TableError(Exception):
    """A fault of the table, with the line it is on."""


def grid_number(text, line):
    try:
        value = float(text)
    except ValueError:
        raise TableError('line %d: "%s" is not a number' % (line, text)) from None
    if not 0 <= value <= GRID:
        raise TableError('line %d: %s lies outside the %d x %d grid' % (line, text, GRID, GRID))
    return value


def font_point(x, y):
    return round(x * UNIT), round(y * UNIT) - DESCENT


def signed_area(points):
    """Twice the area enclosed by the points, positive when they run counter-clockwise."""
    return sum(x0 * y1 - x1 * y0 for (x0, y0, _), (x1, y1, _) in zip(points, points[1:] + points[:1]))


def circle_points(cx, cy, r):
    """A circle as eight quadratic arcs: on-curve points every 45 degrees, counter-clockwise."""
    control = r / math.cos(math.pi / 8)
    points = []
    for step in range(8):
        on = step * math.pi / 4
        off = on + math.pi / 8
        points.append((*font_point(cx + r * math.cos(on), cy + r * math.sin(on)), True))
        points.append((*font_point(cx + control * math.cos(off), cy + control * math.sin(off)), False))
    return points


def read_contour(text, line):
    """The contour's points, each (x, y, on-curve) in font units, and whether it is a hole."""
    hole = text.startswith('-')
    kind, _, arguments = text.lstrip('-').partition(' ')
    if kind == 'poly':
        points = []
        for pair in arguments.split():
            x, comma, y = pair.partition(',')
            if not comma:
                raise TableError('line %d: "%s" is not a point x,y' % (line, pair))
            points.append((*font_point(grid_number(x, line), grid_number(y, line)), True))
        if len(points) < 3:
            raise TableError('line %d: a poly needs at least three points' % line)
    elif kind == 'circle':
        values = arguments.strip().split(',')
        if len(values) != 3:
            raise TableError('line %d: a circle is "circle x,y,r", not "%s"' % (line, text))
        cx, cy, r = (grid_number(value, line) for value in values)
        if r <= 0 or cx - r < 0 or cx + r > GRID or cy - r < 0 or cy + r > GRID:
            raise TableError('line %d: the circle "%s" does not lie inside the grid' % (line, text))
        points = circle_points(cx, cy, r)
    else:
        raise TableError('line %d: a contour is "poly ..." or "circle ...", not "%s"' % (line, text))
    if signed_area(points) == 0:
        raise TableError('line %d: the contour "%s" encloses nothing' % (line, text))
    return points, hole


def oriented(points, hole):
    """TrueType fills clockwise contours: solid ones run clockwise, holes counter-clockwise."""
    clockwise = signed_area(points) < 0
    return points if clockwise != hole else points[::-1]


def read_table(path):
    """The glyphs in table order: (code point, name, contours)."""
    glyphs = []
    names = set()
    codes = set()
    with open(path, encoding='utf-8') as table:
        for line, text in enumerate(table.read().split('\n'), start=1):
            if not text or text.startswith('#'):
                continue
            cells = text.split('\t')
            if tuple(cells) == HEADER:
                continue
            if len(cells) != 3:
                raise TableError('line %d: a row has three tab-separated cells, not %d' % (line, len(cells)))
            code_text, name, outline = cells
            code = CODE_POINT.match(code_text)
            if code is None:
                raise TableError('line %d: "%s" is not a code point such as U+E6A6' % (line, code_text))
            value = int(code.group(1), 16)
            if not 0xE000 <= value <= 0xF8FF:
                raise TableError('line %d: %s is not in the private use area U+E000-U+F8FF' % (line, code_text))
            if not NAME.match(name) or name == '.notdef':
                raise TableError('line %d: "%s" is no glyph name' % (line, name))
            if value in codes or name in names:
                raise TableError('line %d: %s or %s is listed twice' % (line, code_text, name))
            contours = [oriented(*read_contour(part.strip(), line)) for part in outline.split(';')]
            codes.add(value)
            names.add(name)
            glyphs.append((value, name, contours))
    if not glyphs:
        raise TableError('the table lists no glyph')
    return glyphs


def draw(pen, contours):
    for points in contours:
        start = next(index for index, point in enumerate(points) if point[2])
        ring = points[start:] + points[:start]
        pen.moveTo(ring[0][:2])
        controls = []
        for x, y, on in ring[1:] + ring[:1]:
            if not on:
                controls.append((x, y))
            elif controls:
                pen.qCurveTo(*controls, (x, y))
                controls = []
            else:
                pen.lineTo((x, y))
        pen.closePath()


def build_font(glyphs, family):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    order = ['.notdef'] + [name for _, name, _ in glyphs]
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: name for code, name, _ in glyphs})
    outlines = {'.notdef': TTGlyphPen(None).glyph()}
    for _, name, contours in glyphs:
        pen = TTGlyphPen(None)
        draw(pen, contours)
        outlines[name] = pen.glyph()
    builder.setupGlyf(outlines)
    glyf = builder.font['glyf']
    builder.setupHorizontalMetrics({name: (UNITS_PER_EM, getattr(glyf[name], 'xMin', 0)) for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({'familyName': family, 'styleName': 'Regular', 'uniqueFontIdentifier': family + '-Regular',
                            'fullName': family, 'psName': family, 'version': 'Version 1.0'})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                     usWinDescent=DESCENT, fsType=0, achVendID='NVNE')
    builder.setupPost()
    builder.font['head'].created = TIMESTAMP
    builder.font['head'].modified = TIMESTAMP
    return builder.font


def main(arguments):
    parser = argparse.ArgumentParser(description='Builds the icon font from its table.')
    parser.add_argument('--table', required=True)
    parser.add_argument('--family', required=True)
    parser.add_argument('--out', required=True)
    options = parser.parse_args(arguments)
    try:
        glyphs = read_table(options.table)
    except TableError as fault:
        print('iconfont.py: %s: %s' % (options.table, fault), file=sys.stderr)
        return 1
    except OSError as fault:
        print('iconfont.py: %s' % fault, file=sys.stderr)
        return 1
    write_atomically(options.out, build_font(glyphs, options.family).save)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
