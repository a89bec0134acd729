"""The generator refuses tables that disagree with what the catalogue is known to hold."""

import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import recordgen  # noqa: E402

TABLES = os.environ.get('RECORD_TABLES', os.path.join(os.path.dirname(__file__), '..', '..', '..', 'plinth', 'records'))
NAMES = ('classes.tsv', 'fields.tsv', 'enums.tsv', 'constants.tsv')


class TableChecks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for name in NAMES:
            shutil.copy(os.path.join(TABLES, name), self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def edit(self, name, change):
        path = os.path.join(self.folder, name)
        with open(path, encoding='utf-8', newline='') as source:
            text = source.read()
        changed = change(text)
        self.assertNotEqual(changed, text, 'the edit changed nothing')
        with open(path, 'w', encoding='utf-8', newline='') as target:
            target.write(changed)

    def refused(self, message):
        with self.assertRaises(recordgen.TableError) as raised:
            recordgen.Catalogue(self.folder)
        self.assertIn(message, str(raised.exception))

    def test_the_checked_in_tables_pass(self):
        catalogue = recordgen.Catalogue(self.folder)
        self.assertEqual(len(catalogue.fields()), 446)
        self.assertEqual([r.name for r in catalogue.entry_records('regist_StructsBase')][:2], ['CAccountInfo', 'CMessage'])

    def test_a_trimmed_run_of_spaces_is_refused(self):
        self.edit('fields.tsv', lambda t: t.replace('交易类型控制    //', '交易类型控制   //'))
        self.refused('description of field 1700117 has 42 bytes, expected 43')

    def test_a_field_of_another_kind_is_refused(self):
        self.edit('fields.tsv', lambda t: t.replace('m_nFrozenPositionDeprecated\tint\tint\t0\t2\tint',
                                                    'm_nFrozenPositionDeprecated\tdouble\tdouble\t0.0\t4\tdouble'))
        self.refused('171 int fields, expected 172')

    def test_a_lost_tab_is_refused(self):
        self.edit('fields.tsv', lambda t: t.replace('\tm_strApiType\t', ' m_strApiType\t'))
        self.refused('15 cells, expected 16')

    def test_carriage_returns_are_refused(self):
        self.edit('enums.tsv', lambda t: t.replace('\n', '\r\n'))
        self.refused('carriage returns')

    def test_a_holder_registered_before_its_record_is_refused(self):
        def swap(text):
            text = text.replace('CAccountInfo\t504\t-1\tregist_StructsBase\t1\t', 'CAccountInfo\t504\t-1\tregist_StructsBase\tX\t')
            text = text.replace('CCodeOrderParam\t532\t-1\tregist_StructsBase\t5\t', 'CCodeOrderParam\t532\t-1\tregist_StructsBase\t1\t')
            return text.replace('regist_StructsBase\tX\t', 'regist_StructsBase\t5\t')
        self.edit('classes.tsv', swap)
        self.refused('CAccountInfo must be registered before CCodeOrderParam')

    def test_a_type_name_that_does_not_name_the_member_type_is_refused(self):
        self.edit('fields.tsv', lambda t: t.replace('std::vector< std::string >\t工作流', 'std::vector<std::string>\t工作流'))
        self.refused('type name')

    def test_a_display_hint_naming_an_unknown_field_is_refused(self):
        self.edit('fields.tsv', lambda t: t.replace('[[CAccountInfo::m_strSubAccount]]', '[[CAccountInfo::m_strNoSuch]]'))
        self.refused('unknown field CAccountInfo::m_strNoSuch')

    def test_a_wrong_field_count_is_refused(self):
        self.edit('classes.tsv', lambda t: t.replace('CStockInfo\t501\t-1\tregist_StructsBase\t4\t4\t',
                                                     'CStockInfo\t501\t-1\tregist_StructsBase\t4\t5\t'))
        self.refused('classes.tsv says 5')

    def test_a_secret_as_key_or_log_field_is_refused(self):
        self.edit('classes.tsv', lambda t: t.replace('m_strAccountID,m_strSubAccount\t', 'm_strAccountID,m_strPassword\t'))
        self.refused('key field m_strPassword holds a secret')

    def test_a_log_field_that_is_no_number_is_refused(self):
        self.edit('classes.tsv', lambda t: t.replace('\tm_nSecuAccount\t', '\tm_strCustomName\t'))
        self.refused('log field m_strCustomName of kind string cannot be a log field')

    def test_a_lost_constant_is_refused(self):
        self.edit('constants.tsv', lambda t: t.replace('SUPER_ACCOUNT\ttext\t\n', ''))
        self.refused("constants {'text': 30, 'int': 17}")

    def test_a_constant_of_an_unknown_kind_is_refused(self):
        self.edit('constants.tsv', lambda t: t.replace('BROKER_PLATFORM_START\tint\t', 'BROKER_PLATFORM_START\tlong\t'))
        self.refused("kind 'long' is neither text nor int")

    def test_the_command_fails_on_a_refused_table(self):
        self.edit('fields.tsv', lambda t: t.replace('\tm_bEnable\tbool\tbool\ttrue\t', '\tm_bEnable\tbool\tbool\tfalse\t'))
        errors = io.StringIO()
        with redirect_stderr(errors):
            self.assertEqual(recordgen.main(['--tables', self.folder, '--list-outputs']), 1)
        self.assertIn('defaults of the bool fields', errors.getvalue())


class Literals(unittest.TestCase):
    def test_cpp_strings_escape_only_what_a_literal_cannot_hold(self):
        self.assertEqual(recordgen.cpp_string('a"b\\c\n买🔟  '), '"a\\"b\\\\c\\012买🔟  "')

    def test_registered_type_names_spell_out_namespaces_and_blanks(self):
        plain = recordgen.SCALAR_TYPES.values()
        self.assertEqual(recordgen.registered_type_name('std::map<std::string, std::vector<std::string>>', plain),
                         'std::map< std::string, std::vector< std::string > >')
        self.assertEqual(recordgen.registered_type_name('std::vector<CAccountInfoPtr>', plain),
                         'std::vector< rqservice::CAccountInfoPtr >')


if __name__ == '__main__':
    unittest.main()
