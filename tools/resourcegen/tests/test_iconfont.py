"""Checks of the icon table reader: every fault names its line, contours come out in TrueType's turn."""

import os
import tempfile
import unittest

import iconfont

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'icons.tsv')
SQUARE = 'poly 2,2 14,2 14,14 2,14'


def read(rows):
    with tempfile.NamedTemporaryFile('w', suffix='.tsv', delete=False, encoding='utf-8') as table:
        table.write('# a comment\ncodepoint\tname\toutline\n' + ''.join(row + '\n' for row in rows))
    try:
        return iconfont.read_table(table.name)
    finally:
        os.remove(table.name)


class IconTableTest(unittest.TestCase):
    def test_the_shipped_table_lists_the_glyphs_of_the_pages(self):
        codes = [code for code, _, _ in iconfont.read_table(TABLE)]
        self.assertEqual(len(codes), 18)
        for code in (0xE036, 0xE045, 0xE054, 0xE626, 0xE628, 0xE62F, 0xE676, 0xE691, 0xE694, 0xE6A4, 0xE6A6,
                     0xE6A7, 0xE6A8, 0xE6A9, 0xE6AB, 0xE6AF, 0xE6BF, 0xE72D):
            self.assertIn(code, codes)

    def test_faults_name_their_line(self):
        cases = [
            ('U+E6A6\tclose', 'three tab-separated cells'),
            ('E6A6\tclose\t' + SQUARE, 'is not a code point'),
            ('U+0041\tletter\t' + SQUARE, 'private use area'),
            ('U+E6A6\t1close\t' + SQUARE, 'no glyph name'),
            ('U+E6A6\t.notdef\t' + SQUARE, 'no glyph name'),
            ('U+E6A6\tclose\tpoly 2,2 14,2', 'at least three points'),
            ('U+E6A6\tclose\tpoly 2,2 14;2 14,14', 'is not a point'),
            ('U+E6A6\tclose\tpoly 2,2 x,2 14,14', 'is not a number'),
            ('U+E6A6\tclose\tpoly 2,2 17,2 14,14', 'outside the 16 x 16 grid'),
            ('U+E6A6\tclose\tpoly 2,2 8,8 14,14', 'encloses nothing'),
            ('U+E6A6\tclose\tcircle 8,8', 'a circle is'),
            ('U+E6A6\tclose\tcircle 4,8,6', 'does not lie inside the grid'),
            ('U+E6A6\tclose\tsquare 2,2,12', 'a contour is'),
        ]
        for row, fault in cases:
            with self.subTest(row=row):
                with self.assertRaises(iconfont.TableError) as raised:
                    read([row])
                self.assertIn('line 3:', str(raised.exception))
                self.assertIn(fault, str(raised.exception))

    def test_a_code_point_or_name_listed_twice_is_refused(self):
        for second in ('U+E6A6\tother\t' + SQUARE, 'U+E6A7\tclose\t' + SQUARE):
            with self.subTest(second=second):
                with self.assertRaisesRegex(iconfont.TableError, 'line 4: .* listed twice'):
                    read(['U+E6A6\tclose\t' + SQUARE, second])

    def test_a_table_without_glyphs_is_refused(self):
        with self.assertRaisesRegex(iconfont.TableError, 'no glyph'):
            read([])

    def test_solid_contours_turn_clockwise_and_holes_the_other_way(self):
        for outline in ('poly 2,2 14,2 14,14 2,14; -poly 4,4 12,4 12,12 4,12',
                        'poly 2,14 14,14 14,2 2,2; -poly 4,12 12,12 12,4 4,4',
                        'circle 8,8,6; -circle 8,8,3'):
            with self.subTest(outline=outline):
                (_, _, (solid, hole)), = read(['U+E6A6\tclose\t' + outline])
                self.assertLess(iconfont.signed_area(solid), 0)
                self.assertGreater(iconfont.signed_area(hole), 0)

    def test_grid_points_become_font_units_from_the_descender_up(self):
        (_, _, (contour,)), = read(['U+E6A6\tclose\tpoly 0,0 16,0 16,16'])
        self.assertEqual(sorted(point[:2] for point in contour), [(0, -128), (1024, -128), (1024, 896)])


if __name__ == '__main__':
    unittest.main()
