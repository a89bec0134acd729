#!/usr/bin/env python3
"""Generates a record catalogue from its tables: Plinth's, or the vendor records of Tallbook.

A table set (--set) names the tables it has, its registration entries, where its files go and
the totals it is known to have; each set is checked against its own totals.
  plinth    Plinth's catalogue: classes, fields, enums and constants; the records and registrars in
            records/ and registration/, plus the descriptor dump and the class index of the tests.
  tallbook  the records of the vendor libraries Tallbook and TallbookEx that the login SDK reads:
            classes and fields only. Headers under tallbook/, the sources of each library in a
            folder named by it. A type id that Plinth's classes.tsv uses is refused: both register
            into the one registry, which keeps the first of two registrations.

Reads classes.tsv (one row per record class), fields.tsv (one row per field), enums.tsv
(the enum texts registered by regist_RQServiceCommon) and constants.tsv (the named constants
of namespace rqservice), checks them against the totals the catalogue is known to have, and
writes the record classes with their keys and text forms, their field parsers, the
registrars, the registration entries, the constants, a descriptor dump for the golden test
and an index of the classes for the tests.

Texts are taken byte for byte: lines are split on '\\n' and cells on '\\t' only, and no cell
is ever trimmed.

fields.tsv columns, one row per field in ordinal order:
  class, ordinal, member        the record class, the field's place (1..n) and the member name
  kind                          bool, int, enum, longlong, double, string, pointer (a record by shared
                                pointer), value (a record held by value), bo, map or vector
  cppType                       the member's C++ type inside namespace rqservice
  default                       the default-constructed value: a number, DBL_MAX, true/false, the text
                                of a string; empty for a string that starts empty and for the kinds
                                that start null or empty
  dataType .. extraFlag         the field descriptor's arguments; flagMap as key:true,key:false,...;
                                displayHints as name=[[Class::member,...],...];name2=[] with the
                                field ids named by their members
classes.tsv: class, typeId, parentTypeId (-1 for none), entry (the registration entry), order (the
  place in it), fields (the count the class declares), keyFields (comma-separated, in key
  order: the arguments of genKey and genHashKey and the elements of toStream and getHashKey),
  logFields (comma-separated numbers that toLogStream writes as member:value,), summary.
enums.tsv: typeName, value, text, in the order they are registered (plinth).
constants.tsv: name, kind (text or int), value (a text byte for byte, or a 32-bit integer) (plinth).
"""

import argparse
import os
import re
import sys
from collections import Counter

KINDS = ('bool', 'int', 'enum', 'longlong', 'double', 'string', 'pointer', 'value', 'bo', 'map', 'vector')

# Key and log texts end up in logs and keys: no member holding a secret may be one of their fields.
SECRET_MEMBER = re.compile(r'password', re.IGNORECASE)

DATA_TYPES = {1: 'DT_BOOL', 2: 'DT_INT', 3: 'DT_INT64', 4: 'DT_DOUBLE', 5: 'DT_STRING', 6: 'DT_ENUM', 7: 'DT_OBJECT',
              12: 'DT_STRING_VECTOR', 14: 'DT_RECORD_VECTOR'}
SCALAR_TYPES = {'bool': 'bool', 'int': 'int', 'longlong': 'long long', 'double': 'double', 'string': 'std::string',
                'bo': 'bson::bo'}
SCALAR_DATA_TYPES = {'bool': 1, 'int': 2, 'longlong': 3, 'double': 4, 'string': 5, 'enum': 6, 'pointer': 7,
                     'value': 7, 'bo': 7, 'map': 7}
MAP_VALUES = ('int', 'std::string', 'std::vector<std::string>')
IDENTIFIER = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
INT32 = (-2**31, 2**31 - 1)
INT64 = (-2**63, 2**63 - 1)


class TableError(Exception):
    pass


class TableSet:
    """One set of tables: its entries (entry -> the name of its once-flag), the folder of each
    entry's sources (none: Plinth's records/ and registration/), the prefix of its generated
    headers, and the totals its tables are known to have; a table that disagrees is refused."""

    def __init__(self, name, entries, totals, libraries=None, prefix='', entry_header='registration/regist.h',
                 enum_entry=None, extra_tables=(), reserved_ids_from=None, test_outputs=False):
        self.name = name
        self.entries = entries
        self.totals = totals
        self.libraries = libraries
        self.prefix = prefix
        self.entry_header = entry_header
        self.enum_entry = enum_entry
        self.extra_tables = extra_tables
        self.reserved_ids_from = reserved_ids_from
        self.test_outputs = test_outputs

    def total(self, name):
        return self.totals.get(name, {})

    def header(self, path):
        return self.prefix + path

    def source(self, entry, path):
        return '%s/%s' % (self.libraries[entry], path.split('/')[-1]) if self.libraries else path


PLINTH_CLASSES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'plinth', 'records',
                              'classes.tsv')

# What Plinth's catalogue holds, field by field.
PLINTH = TableSet('plinth', {'regist_StructsBase': 'structsBaseRegistered',
                             'regist_RQServiceCommon': 'serviceCommonRegistered'}, {
    'fields': 446,
    'kinds': {'bool': 20, 'int': 172, 'enum': 39, 'longlong': 6, 'double': 86, 'string': 96,
              'pointer': 8, 'value': 1, 'bo': 3, 'map': 5, 'vector': 10},
    'classes': 22,
    'entries': {'regist_StructsBase': (20, 439), 'regist_RQServiceCommon': (2, 7)},
    'defaults': {
        'bool': {'false': 19, 'true': 1},
        'int': {'2147483647': 56, '0': 60, '1': 43, '-1': 8, '20': 2, '10': 1, '1800': 1, '10000': 1},
        'longlong': {'9223372036854775807': 2, '0': 4},
        'double': {'DBL_MAX': 51, '0.0': 19, '60.0': 6, '-1.0': 4, '600.0': 2, '0.1': 2, '0.05': 1, '2.0': 1},
        'enum': {'0': 16, '-1': 6, 'other': 17},
        'string': {'': 95, 'other': 1},
    },
    'containers': {
        'pointer': {'CAccountInfoPtr': 5, 'CUserInfoV2Ptr': 1, 'CMessagePtr': 1, 'CMdlTradeTypePtr': 1},
        'map': {'std::map<std::string, int>': 2, 'std::map<std::string, std::string>': 1,
                'std::map<std::string, std::vector<std::string>>': 2},
        'vector': {'std::vector<std::string>': 5, 'std::vector<CAccountInfoPtr>': 2, 'std::vector<IDataPtr>': 2,
                   'std::vector<CCodeOrderParam>': 1},
    },
    # Data-type counts stated for single classes.
    'class_data_types': {
        'CCodeOrderParam': {6: 22, 2: 19, 4: 18, 5: 10, 1: 4, 7: 3, 3: 2},
        'COrderSetting': {4: 15, 2: 14, 6: 13, 1: 5, 5: 1, 7: 1},
        'CGlobalFeaturePermissionInfoV2': {2: 72, 4: 4, 7: 2, 14: 2},
    },
    # Descriptions whose byte length is known, by field id.
    'description_bytes': {1700117: 43, 1700121: 74, 1700145: 70, 102417: 10, 102401: 9, 53202: 27, 53403: 36},
    'extra_flags': {53209, 53210, 53211},
    'enum_entries': {'rqservice::EServiceClientID': 20, 'rqservice::EAuthType': 4},
    'constants': {'text': 31, 'int': 17},
}, enum_entry='regist_RQServiceCommon', extra_tables=('enums', 'constants'), test_outputs=True)

# The vendor records the login SDK reads: the user information with its permission map, and the
# global feature permissions with the client-login flag.
TALLBOOK = TableSet('tallbook', {'regist_Structs': 'structsRegistered', 'regist_StructsEx': 'structsExRegistered',
                                 'regist_StructsStkInfo': 'structsStkInfoRegistered',
                                 'regist_ClientTraderCommon': 'clientTraderCommonRegistered'}, {
    'fields': 2,
    'kinds': {'int': 1, 'map': 1},
    'classes': 2,
    'entries': {'regist_Structs': (1, 1), 'regist_StructsEx': (0, 0), 'regist_StructsStkInfo': (0, 0),
                'regist_ClientTraderCommon': (1, 1)},
    'defaults': {'int': {'0': 1}},
    'containers': {'map': {'std::map<std::string, int>': 1}},
}, libraries={'regist_Structs': 'Tallbook', 'regist_StructsEx': 'Tallbook', 'regist_StructsStkInfo': 'Tallbook',
              'regist_ClientTraderCommon': 'TallbookEx'},
    prefix='tallbook/', entry_header='tallbook/regist.h', reserved_ids_from=PLINTH_CLASSES)

TABLE_SETS = {table_set.name: table_set for table_set in (PLINTH, TALLBOOK)}


class Field:
    def __init__(self, record, row, line):
        self.line = line
        self.record = record
        self.ordinal = parse_int(row['ordinal'], 'ordinal', line)
        self.member = row['member']
        self.kind = row['kind']
        self.cpp = row['cppType']
        self.default = row['default']
        self.data_type = parse_int(row['dataType'], 'dataType', line)
        self.type_name = row['typeName']
        self.description = row['description']
        self.precision_text = row['precision']
        self.precision = parse_float(row['precision'], 'precision', line)
        self.format_flags = parse_int(row['formatFlags'], 'formatFlags', line)
        self.ref_type_id = parse_int(row['refTypeId'], 'refTypeId', line)
        self.number_list = row['numberList']
        self.flag_map = parse_flag_map(row['flagMap'], line)
        self.hint_text = row['displayHints']
        self.display_hints = parse_display_hints(row['displayHints'], line)
        if row['extraFlag'] not in ('true', 'false'):
            raise TableError('line %d: extraFlag must be true or false' % line)
        self.extra_flag = row['extraFlag'] == 'true'

    @property
    def field_id(self):
        return self.record.type_id * 100 + self.ordinal

    @property
    def item(self):
        return '%s::ITEM_%s' % (self.record.name, self.member)

    @property
    def parser(self):
        return '%s_%s' % (self.record.name, self.member)


class Record:
    def __init__(self, row, line):
        self.line = line
        self.name = row['class']
        self.type_id = parse_int(row['typeId'], 'typeId', line)
        self.parent_type_id = parse_int(row['parentTypeId'], 'parentTypeId', line)
        self.entry = row['entry']
        self.order = parse_int(row['order'], 'order', line)
        self.field_count = parse_int(row['fields'], 'fields', line)
        self.key_fields = row['keyFields'].split(',') if row['keyFields'] else []
        self.log_fields = row['logFields'].split(',') if row['logFields'] else []
        self.summary = row['summary']
        self.fields = []
        self.parent = None

    def all_fields(self):
        """The fields of the type descriptor: the parent's, then the own ones (ascending id)."""
        inherited = self.parent.all_fields() if self.parent else []
        return sorted(inherited + self.fields, key=lambda f: f.field_id)


def parse_int(text, column, line, bounds=INT32):
    if not re.fullmatch(r'-?[0-9]+', text):
        raise TableError('line %d: %s %r is not an integer' % (line, column, text))
    value = int(text)
    if not bounds[0] <= value <= bounds[1]:
        raise TableError('line %d: %s %s is out of range' % (line, column, text))
    return value


def parse_float(text, column, line):
    if not re.fullmatch(r'-?[0-9]+\.[0-9]+', text):
        raise TableError('line %d: %s %r is not a decimal number with a point' % (line, column, text))
    return float(text)


def parse_flag_map(text, line):
    if text == '':
        return []
    pairs = []
    for item in text.split(','):
        match = re.fullmatch(r'(-?[0-9]+):(true|false)', item)
        if not match:
            raise TableError('line %d: flag map entry %r is not key:true or key:false' % (line, item))
        pairs.append((int(match.group(1)), match.group(2) == 'true'))
    if [key for key, _ in pairs] != sorted({key for key, _ in pairs}):
        raise TableError('line %d: flag map keys must ascend without repeats' % line)
    return pairs


def parse_display_hints(text, line):
    """'name=[[Class::member],[...]];name2=[]' into [(name, [[(Class, member)], ...])]."""
    if text == '':
        return []
    hints = []
    for entry in text.split(';'):
        name, sep, lists = entry.partition('=')
        if not sep or name == '':
            raise TableError('line %d: display hint %r is not name=lists' % (line, entry))
        if not (lists.startswith('[') and lists.endswith(']')):
            raise TableError('line %d: display hint %r: lists must stand in brackets' % (line, entry))
        inner = lists[1:-1]
        groups = []
        if inner:
            for group in re.split(r'(?<=\]),(?=\[)', inner):
                match = re.fullmatch(r'\[([^\[\]]*)\]', group)
                if not match:
                    raise TableError('line %d: display hint %r: bad group %r' % (line, entry, group))
                refs = []
                for ref in match.group(1).split(',') if match.group(1) else []:
                    cls, sep, member = ref.partition('::')
                    if not sep or not IDENTIFIER.fullmatch(cls) or not IDENTIFIER.fullmatch(member):
                        raise TableError('line %d: display hint field %r is not Class::member' % (line, ref))
                    refs.append((cls, member))
                groups.append(refs)
        hints.append((name, groups))
    names = [name for name, _ in hints]
    if len(names) != len(set(names)):
        raise TableError('line %d: display hint names repeat' % line)
    # In the order the descriptor's map keeps them.
    return sorted(hints, key=lambda hint: hint[0].encode('utf-8'))


def read_table(path, columns):
    """Rows of a tab-separated table as dicts, with the line number of each row."""
    with open(path, encoding='utf-8', newline='') as source:
        text = source.read()
    if '\r' in text:
        raise TableError('%s: carriage returns are not allowed' % path)
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    if not lines or lines[0].split('\t') != columns:
        raise TableError('%s: the header must be %s' % (path, '\t'.join(columns)))
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split('\t')
        if len(cells) != len(columns):
            raise TableError('%s line %d: %d cells, expected %d' % (path, number, len(cells), len(columns)))
        rows.append((dict(zip(columns, cells)), number))
    return rows


CLASS_COLUMNS = ['class', 'typeId', 'parentTypeId', 'entry', 'order', 'fields', 'keyFields', 'logFields',
                 'summary']
FIELD_COLUMNS = ['class', 'ordinal', 'member', 'kind', 'cppType', 'default', 'dataType', 'typeName', 'description',
                 'precision', 'formatFlags', 'refTypeId', 'numberList', 'flagMap', 'displayHints', 'extraFlag']
ENUM_COLUMNS = ['typeName', 'value', 'text']
CONSTANT_COLUMNS = ['name', 'kind', 'value']


class Catalogue:
    def __init__(self, tables, table_set=PLINTH):
        self.table_set = table_set
        self.records = []
        self.by_name = {}
        for row, line in read_table(os.path.join(tables, 'classes.tsv'), CLASS_COLUMNS):
            record = Record(row, line)
            if not IDENTIFIER.fullmatch(record.name):
                raise TableError('classes.tsv line %d: %r is not a class name' % (line, record.name))
            if record.name in self.by_name:
                raise TableError('classes.tsv line %d: class %s twice' % (line, record.name))
            self.records.append(record)
            self.by_name[record.name] = record
        for row, line in read_table(os.path.join(tables, 'fields.tsv'), FIELD_COLUMNS):
            record = self.by_name.get(row['class'])
            if record is None:
                raise TableError('fields.tsv line %d: unknown class %r' % (line, row['class']))
            record.fields.append(Field(record, row, line))
        self.enums = []
        self.constants = []
        if 'enums' in table_set.extra_tables:
            for row, line in read_table(os.path.join(tables, 'enums.tsv'), ENUM_COLUMNS):
                self.enums.append((row['typeName'], parse_int(row['value'], 'value', line), row['text']))
        if 'constants' in table_set.extra_tables:
            for row, line in read_table(os.path.join(tables, 'constants.tsv'), CONSTANT_COLUMNS):
                self.constants.append(read_constant(row, line))
        self.check()

    def field_id_of(self, name, member):
        record = self.by_name[name]
        return next(field.field_id for field in record.fields if field.member == member)

    def entry_records(self, entry):
        return sorted((r for r in self.records if r.entry == entry), key=lambda r: r.order)

    def fields(self):
        return [field for record in self.records for field in record.fields]

    def enum_types(self):
        return sorted({field.cpp for field in self.fields() if field.kind == 'enum'})

    def check(self):
        self.check_records()
        for record in self.records:
            self.check_record_fields(record)
        self.check_totals()
        self.check_reserved_ids()
        self.check_enums()
        self.check_constants()

    def check_records(self):
        ids = Counter(record.type_id for record in self.records)
        for type_id, count in ids.items():
            if count > 1:
                raise TableError('type id %d is used by %d classes' % (type_id, count))
        by_id = {record.type_id: record for record in self.records}
        for record in self.records:
            if record.entry not in self.table_set.entries:
                raise TableError('class %s: unknown registration entry %r' % (record.name, record.entry))
            if record.parent_type_id != -1:
                record.parent = by_id.get(record.parent_type_id)
                if record.parent is None:
                    raise TableError('class %s: parent type %d is not in the table' % (record.name,
                                                                                    record.parent_type_id))
                if not self.registers_before(record.parent, record):
                    raise TableError('class %s: its parent must be registered before it' % record.name)
        for entry in self.table_set.entries:
            orders = [record.order for record in self.entry_records(entry)]
            if orders != list(range(1, len(orders) + 1)):
                raise TableError('%s: the registration orders must run 1..%d' % (entry, len(orders)))

    def check_record_fields(self, record):
        ordinals = [field.ordinal for field in record.fields]
        if ordinals != list(range(1, len(ordinals) + 1)):
            raise TableError('class %s: ordinals must run 1..n in order' % record.name)
        if len(record.fields) != record.field_count:
            raise TableError('class %s: %d fields in fields.tsv, classes.tsv says %d' % (
                record.name, len(record.fields), record.field_count))
        members = Counter(field.member for field in record.fields)
        for member, count in members.items():
            if count > 1:
                raise TableError('class %s: member %s twice' % (record.name, member))
        for field in record.fields:
            self.check_field(field)
        self.check_text_fields(record, 'key', record.key_fields, ('int', 'enum', 'string', 'pointer', 'value'))
        self.check_text_fields(record, 'log', record.log_fields, ('int', 'longlong'))

    def check_text_fields(self, record, role, members, kinds):
        """Key or log fields: own members of a kind the text forms can write, none of them a secret."""
        if len(set(members)) != len(members):
            raise TableError('class %s: a %s field is named twice' % (record.name, role))
        by_member = {field.member: field for field in record.fields}
        for member in members:
            field = by_member.get(member)
            if field is None:
                raise TableError('class %s: %s field %s is not a member' % (record.name, role, member))
            if field.kind not in kinds:
                raise TableError('class %s: %s field %s of kind %s cannot be a %s field' % (
                    record.name, role, member, field.kind, role))
            if SECRET_MEMBER.search(member):
                raise TableError('class %s: %s field %s holds a secret' % (record.name, role, member))

    def check_field(self, field):
        where = 'fields.tsv line %d (%s::%s)' % (field.line, field.record.name, field.member)
        if not IDENTIFIER.fullmatch(field.member):
            raise TableError('%s: not a member name' % where)
        if field.kind not in KINDS:
            raise TableError('%s: unknown kind %r' % (where, field.kind))
        referenced = self.referenced_record(field)
        if not self.cpp_matches_kind(field, referenced):
            raise TableError('%s: C++ type %r does not fit kind %s' % (where, field.cpp, field.kind))
        data_type = SCALAR_DATA_TYPES.get(field.kind)
        if field.kind == 'vector':
            data_type = 12 if field.cpp == 'std::vector<std::string>' else 14
        if field.data_type != data_type:
            raise TableError('%s: data type %d, a %s field has %d' % (where, field.data_type, field.kind, data_type))
        if field.type_name != registered_type_name(field.cpp, SCALAR_TYPES.values()):
            raise TableError('%s: type name %r does not name %s' % (where, field.type_name, field.cpp))
        ref = referenced.type_id if field.kind == 'pointer' else -1
        if field.ref_type_id != ref:
            raise TableError('%s: referenced type %d, expected %d' % (where, field.ref_type_id, ref))
        if referenced is not None and referenced is not field.record and not self.registers_before(
                referenced, field.record):
            raise TableError('%s: %s must be registered before %s' % (where, referenced.name, field.record.name))
        check_default(field, where)
        if not re.fullmatch(r'([0-9]*(,[0-9]*)*)?', field.number_list):
            raise TableError('%s: index list %r is not numbers and commas' % (where, field.number_list))
        for _, groups in field.display_hints:
            for group in groups:
                for cls, member in group:
                    target = self.by_name.get(cls)
                    if target is None or member not in [f.member for f in target.fields]:
                        raise TableError('%s: display hint names the unknown field %s::%s' % (where, cls, member))
                    if target is not field.record and target is not field.record.parent:
                        raise TableError('%s: display hint field %s::%s is not a field of the record' % (
                            where, cls, member))

    def referenced_record(self, field):
        """The catalogue class a pointer, held record or record vector names."""
        name = field.cpp
        if field.kind == 'vector':
            name = field.cpp[len('std::vector<'):-1] if field.cpp.startswith('std::vector<') else ''
        if field.kind in ('pointer', 'vector') and name.endswith('Ptr'):
            name = name[:-3]
        return self.by_name.get(name) if field.kind in ('pointer', 'value', 'vector') else None

    def cpp_matches_kind(self, field, referenced):
        if field.kind in SCALAR_TYPES:
            return field.cpp == SCALAR_TYPES[field.kind]
        if field.kind == 'enum':
            return re.fullmatch(r'E[A-Za-z0-9_]+', field.cpp) is not None
        if field.kind == 'pointer':
            return referenced is not None and field.cpp == referenced.name + 'Ptr'
        if field.kind == 'value':
            return referenced is not None and field.cpp == referenced.name
        if field.kind == 'map':
            return field.cpp in ['std::map<std::string, %s>' % value for value in MAP_VALUES]
        element = field.cpp[len('std::vector<'):-1] if field.cpp.startswith('std::vector<') else None
        return element in ('std::string', 'IDataPtr') or (referenced is not None and element in (
            referenced.name, referenced.name + 'Ptr'))

    def registers_before(self, referenced, holder):
        """Whether a type is registered before a type that holds or derives from it: within one
        entry by order, else when the entry comes first in the set."""
        if referenced.entry != holder.entry:
            entries = list(self.table_set.entries)
            return entries.index(referenced.entry) < entries.index(holder.entry)
        return referenced.order < holder.order

    def check_totals(self):
        total = self.table_set.total
        fields = self.fields()
        if len(self.records) != self.table_set.totals['classes']:
            raise TableError('%d classes, expected %d' % (len(self.records), self.table_set.totals['classes']))
        if len(fields) != self.table_set.totals['fields']:
            raise TableError('%d fields, expected %d' % (len(fields), self.table_set.totals['fields']))
        kinds = Counter(field.kind for field in fields)
        for kind in KINDS:
            expected = total('kinds').get(kind, 0)
            if kinds[kind] != expected:
                raise TableError('%d %s fields, expected %d' % (kinds[kind], kind, expected))
        for kind, expected in total('defaults').items():
            counted = Counter(field.default if field.default in expected else 'other'
                              for field in fields if field.kind == kind)
            if counted != Counter(expected):
                raise TableError('defaults of the %s fields are %s, expected %s' % (kind, dict(counted), expected))
        for kind, expected in total('containers').items():
            counted = Counter(field.cpp for field in fields if field.kind == kind)
            if counted != Counter(expected):
                raise TableError('%s fields are %s, expected %s' % (kind, dict(counted), expected))
        for name, expected in total('class_data_types').items():
            counted = Counter(field.data_type for field in self.by_name[name].fields)
            if counted != Counter(expected):
                raise TableError('%s has data types %s, expected %s' % (name, dict(counted), expected))
        for entry, (classes, descriptors) in total('entries').items():
            records = self.entry_records(entry)
            count = sum(len(record.fields) for record in records)
            if len(records) != classes or count != descriptors:
                raise TableError('%s registers %d classes with %d fields, expected %d with %d' % (
                    entry, len(records), count, classes, descriptors))
        by_id = {field.field_id: field for field in fields}
        if len(by_id) != len(fields):
            raise TableError('field ids repeat')
        for field_id, length in total('description_bytes').items():
            actual = len(by_id[field_id].description.encode('utf-8'))
            if actual != length:
                raise TableError('the description of field %d has %d bytes, expected %d' % (field_id, actual, length))
        extra = {field.field_id for field in fields if field.extra_flag}
        expected_extra = self.table_set.totals.get('extra_flags', set())
        if extra != expected_extra:
            raise TableError('final flags on %s, expected %s' % (sorted(extra), sorted(expected_extra)))

    def check_reserved_ids(self):
        """Type ids another set's classes.tsv already uses are refused."""
        if not self.table_set.reserved_ids_from:
            return
        taken = {parse_int(row['typeId'], 'typeId', line): row['class']
                 for row, line in read_table(self.table_set.reserved_ids_from, CLASS_COLUMNS)}
        for record in self.records:
            if record.type_id in taken:
                raise TableError('class %s: type id %d is already used by %s of %s' % (
                    record.name, record.type_id, taken[record.type_id], self.table_set.reserved_ids_from))

    def check_enums(self):
        counted = Counter(type_name for type_name, _, _ in self.enums)
        expected = self.table_set.total('enum_entries')
        if counted != Counter(expected):
            raise TableError('enum entries %s, expected %s' % (dict(counted), expected))

    def check_constants(self):
        names = Counter(name for name, _, _ in self.constants)
        for name, count in names.items():
            if count > 1:
                raise TableError('constant %s twice' % name)
        counted = Counter(kind for _, kind, _ in self.constants)
        expected = self.table_set.total('constants')
        if counted != Counter(expected):
            raise TableError('constants %s, expected %s' % (dict(counted), expected))


def read_constant(row, line):
    name, kind, value = row['name'], row['kind'], row['value']
    if not IDENTIFIER.fullmatch(name):
        raise TableError('constants.tsv line %d: %r is not a constant name' % (line, name))
    if kind == 'int':
        return name, kind, parse_int(value, 'value', line)
    if kind != 'text':
        raise TableError('constants.tsv line %d: kind %r is neither text nor int' % (line, kind))
    return name, kind, value


def registered_type_name(cpp, plain):
    """The type name a descriptor carries: namespaces spelled out, blanks inside the brackets."""
    match = re.fullmatch(r'(std::map|std::vector)<(.*)>', cpp)
    if match:
        return '%s< %s >' % (match.group(1), ', '.join(registered_type_name(arg, plain)
                                                       for arg in split_arguments(match.group(2))))
    return cpp if cpp in plain else 'rqservice::' + cpp


def split_arguments(text):
    arguments, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char == '<':
            depth += 1
        elif char == '>':
            depth -= 1
        elif char == ',' and depth == 0:
            arguments.append(text[start:index].strip())
            start = index + 1
    arguments.append(text[start:].strip())
    return arguments


def check_default(field, where):
    value = field.default
    if field.kind in ('int', 'enum'):
        parse_int(value, 'default', field.line)
    elif field.kind == 'longlong':
        parse_int(value, 'default', field.line, INT64)
    elif field.kind == 'double':
        if value != 'DBL_MAX':
            parse_float(value, 'default', field.line)
    elif field.kind == 'bool':
        if value not in ('true', 'false'):
            raise TableError('%s: a bool default is true or false' % where)
    elif field.kind != 'string' and value != '':
        raise TableError('%s: a %s field starts empty and has no default' % (where, field.kind))


# ---------------------------------------------------------------------------------------------
# C++ output

def quoted(text, control):
    """text in double quotes, quote and backslash escaped, control characters in the given form."""
    out = []
    for char in text:
        if char in '"\\':
            out.append('\\' + char)
        elif ord(char) < 0x20 or ord(char) == 0x7f:
            out.append(control % ord(char))
        else:
            out.append(char)
    return '"' + ''.join(out) + '"'


def cpp_string(text):
    """A C++ narrow string literal holding the UTF-8 bytes of text."""
    return quoted(text, '\\%03o')


def initial_value(field):
    value = field.default
    if field.kind in ('int', 'bool'):
        return value
    if field.kind == 'longlong':
        return value + 'LL'
    if field.kind == 'double':
        return value
    if field.kind == 'enum':
        return '%s(%s)' % (field.cpp, value)
    if field.kind == 'string' and value:
        return cpp_string(value)
    return ''


def header_dependencies(catalogue, record):
    needed = set()
    for field in record.fields:
        referenced = catalogue.referenced_record(field)
        if referenced is not None and referenced is not record:
            needed.add(referenced.name)
    if record.parent:
        needed.add(record.parent.name)
    return sorted(needed)


def std_headers(record):
    headers = {'string'}  # genKey returns a text
    for field in record.fields:
        if 'std::string' in field.cpp:
            headers.add('string')
        if 'std::vector' in field.cpp:
            headers.add('vector')
        if 'std::map' in field.cpp:
            headers.add('map')
    return sorted(headers)


def record_header(catalogue, record):
    base = record.parent.name if record.parent else 'IData'
    lines = ['#pragma once',
             '// %s (record type %d).' % (record.summary, record.type_id),
             '']
    deps = header_dependencies(catalogue, record)
    header = catalogue.table_set.header
    if any(field.kind == 'enum' for field in record.fields):
        deps_lines = ['#include "%s"' % header('records/Enums.h')]
    else:
        deps_lines = []
    deps_lines += ['#include "%s"' % header('records/%s.h' % name) for name in deps]
    lines += sorted(deps_lines)
    lines += ['', '#include <recorda/recorda.h>', '', '#include <google/protobuf/io/coded_stream.h>', '',
              '#include <boost/shared_ptr.hpp>', '']
    headers = std_headers(record)
    lines += ['#include <%s>' % header for header in headers] + ([''] if headers else [])
    lines += ['namespace rqservice {', '', 'class %s : public %s {' % (record.name, base), 'public:']
    for field in record.fields:
        lines.append('    %s %s;' % (field.cpp, field.member))
    lines.append('')
    for field in record.fields:
        lines.append('    static constexpr int ITEM_%s = %d;' % (field.member, field.field_id))
    lines += ['',
              '    static StructDes* s_desc;',
              '    static %s* %s_static;' % (record.name, record.name),
              '',
              '    %s();' % record.name,
              '    %s(const %s& source);' % (record.name, record.name),
              '    ~%s() override;' % record.name,
              '    %s& operator=(const %s& source);' % (record.name, record.name),
              '    bool operator==(const %s& other) const;' % record.name,
              '',
              '    boost::shared_ptr<IData> copy() const override;',
              '    StructDes* getStructDes() const override;']
    if record.key_fields:
        lines += ['    // Key text: the key fields joined by KEY_SPLITTER.',
                  '    bson::StringBuilder& toStream(bson::StringBuilder& out) const override;',
                  '    // Hash key: crc64 chained from the seed over the key fields, "____" between them.',
                  '    unsigned long long getHashKey(unsigned long long seed) const override;',
                  '    // The key text and the hash key (from seed 0) of a record holding these key fields.',
                  '    static std::string genKey(%s);' % key_parameters(record, by_value=True),
                  '    static unsigned long long genHashKey(%s);' % key_parameters(record, by_value=True)]
    else:
        comment = ('none of its own; toStream and getHashKey stay those of %s' % record.parent.name
                   if record.parent else 'none')
        lines += ['    // Key fields: %s. genKey is empty and genHashKey 0.' % comment,
                  '    static std::string genKey();',
                  '    static unsigned long long genHashKey();']
    if record.log_fields:
        lines += ['    // Log text: member:value, for each log field; never a secret.',
                  '    bson::StringBuilder& toLogStream(bson::StringBuilder& out) const override;']
    lines += ['',
              '    // The positional binary form of the fields the class declares.',
              '    int byteSize() const;',
              '    void encode(google::protobuf::io::CodedOutputStream* out) const;',
              '    void decode(google::protobuf::io::CodedInputStream* in);',
              '};',
              '',
              'using %sPtr = boost::shared_ptr<%s>;' % (record.name, record.name),
              '',
              '}  // namespace rqservice',
              '']
    return '\n'.join(lines)


def key_fields_of(record):
    by_member = {field.member: field for field in record.fields}
    return [by_member[key] for key in record.key_fields]


def key_parameter_type(field, by_value):
    """A key field's type as an argument: genKey and genHashKey take copies, the helpers references."""
    if field.kind in ('int', 'enum') or by_value:
        return field.cpp
    return 'const %s&' % field.cpp


def key_parameters(record, by_value):
    return ', '.join('%s %s' % (key_parameter_type(field, by_value), field.member) for field in key_fields_of(record))


def key_arguments(record):
    return ', '.join(record.key_fields)


def log_stream_lines(record):
    return ['    out << %s << %s << ",";' % (cpp_string(member + ':'), member) for member in record.log_fields]


def key_stream_lines(record):
    by_member = {field.member: field for field in record.fields}
    lines = []
    for index, key in enumerate(record.key_fields):
        if index:
            lines.append('    out << KEY_SPLITTER;')
        field = by_member[key]
        if field.kind == 'int':
            lines.append('    out << %s;' % key)
        elif field.kind == 'enum':
            lines.append('    out << static_cast<int>(%s);' % key)
        elif field.kind == 'string':
            lines.append('    out << %s;' % key)
        elif field.kind == 'pointer':
            lines += ['    if (%s) {' % key, '        %s->toStream(out);' % key, '    }']
        else:
            lines.append('    %s.toStream(out);' % key)
    return lines


def key_hash_lines(record):
    by_member = {field.member: field for field in record.fields}
    lines = ['    unsigned long long hash = seed;']
    for index, key in enumerate(record.key_fields):
        if index:
            lines.append('    hash = recordkey::hashSeparator(hash);')
        field = by_member[key]
        if field.kind == 'int':
            lines.append('    hash = recordkey::hashNumber(hash, %s);' % key)
        elif field.kind == 'enum':
            lines.append('    hash = recordkey::hashNumber(hash, static_cast<int>(%s));' % key)
        elif field.kind == 'string':
            lines.append('    hash = recordkey::hashText(hash, %s);' % key)
        elif field.kind == 'pointer':
            lines.append('    hash = recordkey::hashRecord(hash, %s.get());' % key)
        else:
            lines.append('    hash = %s.getHashKey(hash);' % key)
    lines.append('    return hash;')
    return lines


def record_source(catalogue, record):
    name = record.name
    base = record.parent.name if record.parent else 'IData'
    includes = ['#include "%s"' % catalogue.table_set.header('records/%s.h' % name), '',
                '#include "codecs/PositionalForm.h"']
    if record.key_fields:
        includes.append('#include "records/RecordKey.h"')
    includes.append('')
    if record.key_fields:
        includes += ['#include <keysplitter/KeySplitter.h>', '']
    includes.append('#include <cfloat>')
    members = ', '.join('&%s::%s' % (name, field.member) for field in record.fields)
    lines = ['// The record class %s: construction, copies, keys, text forms and its positional form.' % name,
             ''] + includes
    key_helpers = []
    if record.key_fields:
        parameters = key_parameters(record, by_value=False)
        # Named after the class: the generated sources are compiled in unity batches.
        key_helpers = ['// The key elements in key order, from a record or from the arguments of genKey.',
                       'void append%sKey(bson::StringBuilder& out, %s) {' % (name, parameters)]
        key_helpers += key_stream_lines(record) + ['}', '',
                       'unsigned long long chain%sKey(unsigned long long seed, %s) {' % (name, parameters)]
        key_helpers += key_hash_lines(record) + ['}', '']
    lines += ['', 'namespace rqservice {', '', 'namespace {', '',
              'using %sForm = PositionalForm<%s, %s>;' % (name, name, members), ''] + key_helpers + [
              '}  // namespace', '',
              'StructDes* %s::s_desc = nullptr;' % name,
              '%s* %s::%s_static = nullptr;' % (name, name, name), '']
    initialisers = ['%s()' % base] + ['%s(%s)' % (field.member, initial_value(field)) for field in record.fields]
    lines.append('%s::%s()' % (name, name))
    lines.append('    : ' + ',\n      '.join(initialisers) + ' {}')
    lines.append('')
    copies = ['%s(%s)' % (base, 'source' if record.parent else '')]
    copies += ['%s(source.%s)' % (field.member, field.member) for field in record.fields]
    lines.append('%s::%s(const %s& source)' % (name, name, name))
    lines.append('    : ' + ',\n      '.join(copies) + ' {')
    if not record.parent:
        lines += ['    if (this != &source) {', '        m_strUserData = source.m_strUserData;', '    }']
    lines += ['}', '',
              '%s::~%s() = default;' % (name, name), '',
              '%s& %s::operator=(const %s& source) {' % (name, name, name),
              '    assign(&source);', '    return *this;', '}', '',
              'bool %s::operator==(const %s& other) const { return isEqual(&other); }' % (name, name), '',
              'boost::shared_ptr<IData> %s::copy() const { return boost::shared_ptr<IData>(new %s(*this)); }' % (
                  name, name), '',
              'StructDes* %s::getStructDes() const { return s_desc; }' % name, '']
    if record.key_fields:
        arguments = key_arguments(record)
        lines += ['bson::StringBuilder& %s::toStream(bson::StringBuilder& out) const {' % name,
                  '    append%sKey(out, %s);' % (name, arguments), '    return out;', '}', '',
                  'unsigned long long %s::getHashKey(unsigned long long seed) const {' % name,
                  '    return chain%sKey(seed, %s);' % (name, arguments), '}', '',
                  'std::string %s::genKey(%s) {' % (name, key_parameters(record, by_value=True)),
                  '    bson::StringBuilder out;', '    append%sKey(out, %s);' % (name, arguments), '    return out.str();', '}',
                  '',
                  'unsigned long long %s::genHashKey(%s) {' % (name, key_parameters(record, by_value=True)),
                  '    return chain%sKey(0, %s);' % (name, arguments), '}', '']
    else:
        lines += ['std::string %s::genKey() { return std::string(); }' % name, '',
                  'unsigned long long %s::genHashKey() { return 0; }' % name, '']
    if record.log_fields:
        lines.append('bson::StringBuilder& %s::toLogStream(bson::StringBuilder& out) const {' % name)
        lines += log_stream_lines(record)
        lines += ['    return out;', '}', '']
    lines += ['int %s::byteSize() const { return %sForm::byteSize(*this); }' % (name, name), '',
              'void %s::encode(google::protobuf::io::CodedOutputStream* out) const { %sForm::encode(out, *this); }' % (
                  name, name), '',
              'void %s::decode(google::protobuf::io::CodedInputStream* in) { %sForm::decode(in, *this); }' % (
                  name, name), '',
              '}  // namespace rqservice', '']
    return '\n'.join(lines)


def parsers_header(catalogue, record):
    name = record.name
    lines = ['#pragma once',
             '// The field parsers of %s, one class per field.' % name, '',
             '#include "%s"' % catalogue.table_set.header('records/%s.h' % name),
             '#include "records/FieldParser.h"', '',
             'namespace rqservice {', '']
    for field in record.fields:
        lines.append('struct %s final : FieldParser<"%s", &%s::%s, %d, &%s::%s_static> {};' % (
            field.parser, field.member, name, field.member, field.ordinal, name, name))
    lines += ['', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def enums_header(catalogue):
    lines = ['#pragma once',
             '// The enum types of the record fields. Only their names and the fields\' 32-bit values are',
             '// known, so they have a fixed underlying type and no enumerators.', '',
             'namespace rqservice {', '']
    lines += ['enum %s : int {};' % name for name in catalogue.enum_types()]
    lines += ['', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def constants_header(catalogue):
    lines = ['#pragma once',
             '// The named constants of the trading system: service names, risk-control tags, separators,',
             '// special account text and special ids.', '',
             '#include <string>', '', 'namespace rqservice {', '']
    lines += ['extern const std::string %s;' % name for name, kind, _ in catalogue.constants if kind == 'text']
    lines.append('')
    lines += ['inline constexpr int %s = %d;' % (name, value) for name, kind, value in catalogue.constants
              if kind == 'int']
    lines += ['', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def constants_source(catalogue):
    lines = ['// The text constants, each built from its literal and its length.', '',
             '#include "records/Constants.h"', '', 'namespace rqservice {', '']
    lines += ['const std::string %s(%s, %d);' % (name, cpp_string(value), len(value.encode('utf-8')))
              for name, kind, value in catalogue.constants if kind == 'text']
    lines += ['', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def records_header(catalogue):
    lines = ['#pragma once', '// Every record class of the catalogue.', '']
    lines += ['#include "%s"' % catalogue.table_set.header('records/%s.h' % record.name)
              for record in sorted(catalogue.records, key=lambda r: r.name)]
    lines.append('')
    return '\n'.join(lines)


def flag_map_literal(field):
    if not field.flag_map:
        return '{}'
    return 'FieldDes::FlagMap{%s}' % ', '.join('{%d, %s}' % (key, 'true' if flag else 'false')
                                               for key, flag in field.flag_map)


def display_hints_literal(field):
    if not field.display_hints:
        return '{}'
    entries = []
    for name, groups in field.display_hints:
        lists = ', '.join('{%s}' % ', '.join('%s::ITEM_%s' % ref for ref in group) for group in groups)
        entries.append('{%s, std::vector<std::vector<int>>{%s}}' % (cpp_string(name), lists))
    return 'FieldDes::DisplayHints{%s}' % ', '.join(entries)


def registrar_source(catalogue, record):
    name = record.name
    header = catalogue.table_set.header
    includes = ['#include "%s"' % header('records/%sParsers.h' % name), '#include "registration/Registrar.h"',
                '#include "%s"' % header('registration/Registrars.h')]
    includes.append('')
    includes += ['#include <map>', '#include <string>', '#include <vector>']
    lines = ['// The registrar of %s: one field descriptor per field, then the type descriptor, the default' % name,
             '// instance and the creator.', ''] + includes + ['', 'namespace rqservice {', '',
             'void registerType_%s() {' % name,
             '    using registration::memberOffset;',
             '    const %s probe;' % name,
             '    std::map<int, FieldDes*> fields;']
    for field in record.fields:
        arguments = [field.item, DATA_TYPES[field.data_type], cpp_string(field.description), field.precision_text,
                     str(field.format_flags), str(field.ref_type_id), cpp_string(field.number_list),
                     cpp_string(field.type_name), flag_map_literal(field), display_hints_literal(field),
                     cpp_string(field.member), 'new %s' % field.parser,
                     'memberOffset(probe, &%s::%s)' % (name, field.member), 'true' if field.extra_flag else 'false']
        lines += ['    fields.insert({%s,' % field.item,
                  '                   new FieldDes(%s,' % ', '.join(arguments[:6]),
                  '                                %s,' % ', '.join(arguments[6:10]),
                  '                                %s)});' % ', '.join(arguments[10:])]
    if record.parent:
        lines += ['    // The parent\'s descriptors serve the inherited fields; an own id would win.',
                  '    const %s parent;' % record.parent.name,
                  '    fields.insert(parent.getFieldDes().begin(), parent.getFieldDes().end());']
    lines += ['    registration::completeRegistration(%s::s_desc, %s::%s_static, %d, %d, %s, fields);' % (
        name, name, name, record.type_id, record.parent_type_id, cpp_string(name)), '}', '',
        '}  // namespace rqservice', '']
    return '\n'.join(lines)


def registrars_header(catalogue):
    lines = ['#pragma once',
             '// The per-type registrars, called by the registration entries only.', '',
             'namespace rqservice {', '']
    for record in catalogue.records:
        lines.append('[[gnu::visibility("hidden")]] void registerType_%s();' % record.name)
    lines += ['', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def entry_source(catalogue, entry):
    table_set = catalogue.table_set
    flag = table_set.entries[entry]
    records = catalogue.entry_records(entry)
    enum_types = []
    for type_name, _, _ in catalogue.enums if entry == table_set.enum_entry else []:
        if type_name not in enum_types:
            enum_types.append(type_name)
    lines = ['// The registration entry %s.' % entry, '',
             '#include "registration/Registrar.h"', '#include "%s"' % table_set.header('registration/Registrars.h'),
             '#include "%s"' % table_set.entry_header, '', '#include <recorda/recorda.h>', '',
             'namespace rqservice {', '', 'namespace {', '',
             'std::atomic<bool> %s{false};' % flag, '']
    for type_name in enum_types:
        short = type_name.split('::')[-1]
        lines.append('void registerEnum_%s() {' % short)
        for name, value, text in catalogue.enums:
            if name == type_name:
                lines.append('    TypeManager::instance()->registerEnum(%s, %d, %s);' % (
                    cpp_string(name), value, cpp_string(text)))
        lines += ['}', '']
    lines += ['}  // namespace', '',
              'int %s() {' % entry,
              '    return registration::runOnce(%s, [] {' % flag]
    for type_name in enum_types:
        lines.append('        registerEnum_%s();' % type_name.split('::')[-1])
    for record in records:
        lines.append('        registerType_%s();' % record.name)
    lines += ['    });', '}', '', '}  // namespace rqservice', '']
    return '\n'.join(lines)


def catalogue_index_source(catalogue):
    lines = ['// The catalogue\'s classes and fields as the tests walk them.', '',
             '#include "CatalogueIndex.h"', '', '#include "records/Records.h"', '',
             'namespace rqservice::testing {', '',
             'const std::vector<CatalogueClass>& catalogueClasses() {',
             '    static const std::vector<CatalogueClass> classes = {']
    for record in catalogue.records:
        name = record.name
        lines.append('        {%s, %d, %d, %s, %d, &%s::s_desc, [] () -> const IData* { return %s::%s_static; },' % (
            cpp_string(name), record.type_id, record.parent_type_id, cpp_string(record.entry), record.order, name,
            name, name))
        lines.append('         [](const IData& r) { return static_cast<const %s&>(r).byteSize(); },' % name)
        lines.append('         [](const IData& r, google::protobuf::io::CodedOutputStream* out) {'
                     ' static_cast<const %s&>(r).encode(out); },' % name)
        lines.append('         [](IData& r, google::protobuf::io::CodedInputStream* in) {'
                     ' static_cast<%s&>(r).decode(in); },' % name)
        lines.append('         {')
        for field in record.fields:
            lines.append('             {%d, %s, [](const IData& r) -> const void* { return &static_cast<const %s&>(r).%s; }},' % (
                field.field_id, cpp_string(field.member), name, field.member))
        lines.append('         },')
        lines.append('         {%s},' % ', '.join(str(field.field_id) for field in key_fields_of(record)))
        members = ', '.join('static_cast<const %s&>(r).%s' % (name, key) for key in record.key_fields)
        for function, result in (('genKey', 'std::string'), ('genHashKey', 'unsigned long long')):
            lines.append('         [](%s) -> %s { return %s::%s(%s); },' % (
                'const IData& r' if record.key_fields else 'const IData&', result, name, function, members))
        lines.append('        },')
    lines += ['    };', '    return classes;', '}', '', '}  // namespace rqservice::testing', '']
    return '\n'.join(lines)


# ---------------------------------------------------------------------------------------------
# Descriptor dump: the same text the golden test writes from the registry.

def dump_string(text):
    return quoted(text, '\\x%02x')


def descriptor_dump(catalogue):
    lines = []
    for record in sorted(catalogue.records, key=lambda r: r.type_id):
        fields = record.all_fields()
        lines.append('type %d parent %d class %s fields %d' % (record.type_id, record.parent_type_id,
                                                               dump_string(record.name), len(fields)))
        for field in fields:
            flags = ','.join('%d:%s' % (key, 'true' if flag else 'false') for key, flag in field.flag_map)
            hints = ','.join('%s:[%s]' % (dump_string(name), ','.join(
                '[%s]' % ','.join(str(catalogue.field_id_of(cls, member)) for cls, member in group)
                for group in groups)) for name, groups in field.display_hints)
            lines.append('  field %d dataType %d description %s precision %s formatFlags %d refTypeId %d '
                         'numberList %s typeName %s flagMap {%s} displayHints {%s} memberName %s extraFlag %s' % (
                             field.field_id, field.data_type, dump_string(field.description),
                             '%.17g' % field.precision, field.format_flags, field.ref_type_id,
                             dump_string(field.number_list), dump_string(field.type_name), flags, hints,
                             dump_string(field.member), 'true' if field.extra_flag else 'false'))
    return '\n'.join(lines) + '\n'


# ---------------------------------------------------------------------------------------------

def outputs(catalogue):
    """Every generated file, relative to the output folder, with a function making its text."""
    table_set = catalogue.table_set
    header, source = table_set.header, table_set.source
    files = {header('records/Enums.h'): lambda: enums_header(catalogue),
             header('records/Records.h'): lambda: records_header(catalogue),
             header('registration/Registrars.h'): lambda: registrars_header(catalogue)}
    if 'constants' in table_set.extra_tables:
        files[header('records/Constants.h')] = lambda: constants_header(catalogue)
        files[source(None, 'records/Constants.cpp')] = lambda: constants_source(catalogue)
    if table_set.test_outputs:
        files['testsupport/CatalogueIndex.cpp'] = lambda: catalogue_index_source(catalogue)
        files['descriptors.golden'] = lambda: descriptor_dump(catalogue)
    for entry in table_set.entries:
        files[source(entry, 'registration/%s.cpp' % entry)] = lambda e=entry: entry_source(catalogue, e)
    for record in catalogue.records:
        files[header('records/%s.h' % record.name)] = lambda r=record: record_header(catalogue, r)
        files[source(record.entry, 'records/%s.cpp' % record.name)] = lambda r=record: record_source(catalogue, r)
        files[header('records/%sParsers.h' % record.name)] = lambda r=record: parsers_header(catalogue, r)
        files[source(record.entry, 'registration/registerType_%s.cpp' % record.name)] = \
            lambda r=record: registrar_source(catalogue, r)
    return files


def write_if_changed(path, text):
    data = text.encode('utf-8')
    try:
        with open(path, 'rb') as existing:
            if existing.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as target:
        target.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--tables', required=True, help='folder of the set\'s tables (classes.tsv, fields.tsv, ...)')
    parser.add_argument('--set', default='plinth', choices=sorted(TABLE_SETS), help='the table set (plinth)')
    parser.add_argument('--out', help='folder the generated files go to')
    parser.add_argument('--stamp', help='file touched after a successful run')
    parser.add_argument('--list-outputs', action='store_true', help='print the generated files, ;-separated')
    args = parser.parse_args(argv)
    try:
        catalogue = Catalogue(args.tables, TABLE_SETS[args.set])
    except TableError as error:
        print('recordgen: error: %s' % error, file=sys.stderr)
        return 1
    files = outputs(catalogue)
    if args.list_outputs:
        sys.stdout.write(';'.join(sorted(files)))
        return 0
    if not args.out:
        parser.error('--out is required unless --list-outputs is given')
    for relative, make in sorted(files.items()):
        write_if_changed(os.path.join(args.out, relative), make())
    if args.stamp:
        with open(args.stamp, 'w'):
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
