"""The Tallbook table set is checked against its own totals and may not take Plinth's type ids."""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'recordgen'))

import recordgen  # noqa: E402

TABLES = os.path.join(HERE, '..', 'records')


class TallbookTables(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.copy_tables()

    def copy_tables(self):
        for name in ('classes.tsv', 'fields.tsv'):
            shutil.copy(os.path.join(TABLES, name), self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def edit(self, name, old, new):
        path = os.path.join(self.folder, name)
        with open(path, encoding='utf-8', newline='') as source:
            text = source.read()
        self.assertIn(old, text)
        with open(path, 'w', encoding='utf-8', newline='') as target:
            target.write(text.replace(old, new))

    def refused(self, message, table_set=recordgen.TALLBOOK, folder=None):
        with self.assertRaises(recordgen.TableError) as raised:
            recordgen.Catalogue(folder or self.folder, table_set)
        self.assertIn(message, str(raised.exception))

    def test_the_checked_in_tables_pass_and_split_by_library(self):
        catalogue = recordgen.Catalogue(self.folder, recordgen.TALLBOOK)
        files = recordgen.outputs(catalogue)
        self.assertIn('tallbook/records/CGetUserInfoResp.h', files)
        self.assertIn('Tallbook/registerType_CGetUserInfoResp.cpp', files)
        self.assertIn('TallbookEx/CGlobalFeaturePermissionInfo.cpp', files)
        self.assertIn('Tallbook/regist_StructsStkInfo.cpp', files)
        self.assertNotIn('descriptors.golden', files)
        self.assertIn('#include "tallbook/regist.h"', files['TallbookEx/regist_ClientTraderCommon.cpp']())

    def test_a_type_id_plinth_uses_is_refused(self):
        for taken, owner in (('17002', 'CGetUserInfoRespV2'), ('501', 'CStockInfo')):
            with self.subTest(taken):
                self.copy_tables()
                self.edit('classes.tsv', 'CGetUserInfoResp\t17102\t', 'CGetUserInfoResp\t%s\t' % taken)
                self.refused('type id %s is already used by %s' % (taken, owner))

    def test_its_totals_are_its_own(self):
        self.edit('fields.tsv', 'm_nLoginLCClient\tint\tint\t0\t', 'm_nLoginLCClient\tint\tint\t1\t')
        self.refused("defaults of the int fields are {'other': 1}, expected {'0': 1}")
        self.refused('unknown registration entry', recordgen.TALLBOOK, os.path.join(ROOT, 'plinth', 'records'))

    def test_an_unknown_entry_is_refused(self):
        self.edit('classes.tsv', 'regist_ClientTraderCommon', 'regist_StructsBase')
        self.refused("unknown registration entry 'regist_StructsBase'")


if __name__ == '__main__':
    unittest.main()
