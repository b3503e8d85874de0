#!/usr/bin/env python3
"""The catalogue generator: the compiler's system tables from their text sources.

Reads resources/catalog.txt (the built-in functions) and resources/sysconst.txt (the system
variables and constants) and writes the resource images:
  catalog_262.bin, catalog_263.bin, catalog_264.bin   built-in functions
  sysvar_270.bin                                      system variables
  const_271.bin, const_272.bin                        system constants
Words are 16-bit little-endian, texts NUL-terminated Windows-1252. A function record is the
name, its number, its return item type and external type, a pair of words per parameter and
the end word 0x7FFF; a table ends with one more 0x7FFF. The counts of every table are checked.

Usage: gen_catalog.py catalog.txt sysconst.txt out_dir
"""
import re
import struct
import sys

END = 0x7FFF
COUNTS = {'262': 86, '263': 211, '264': 252, '270': 15, '271': 231, '272': 254}

# Item types of the signature notation: (item type in a catalogue signature, default external
# type). The catalogue uses the external-function item types.
SIG_TYPES = {
    'Boolean': (78, 'BOOL'), 'Date/Time': (79, 'DATETIME'), 'File Handle': (80, 'HFILE'),
    'Long String': (83, 'HSTRING'), 'Nothing': (84, 'VOID'), 'Number': (85, 'NUMBER'),
    'Receive Boolean': (88, 'LPBOOL'), 'Receive Date/Time': (89, 'LPDATETIME'),
    'Receive File Handle': (90, 'LPHFILE'), 'Receive Long String': (91, 'LPHSTRING'),
    'Receive Number': (92, 'LPNUMBER'), 'Receive Sql Handle': (93, 'LPHSQLHANDLE'),
    'Receive String': (94, 'LPHSTRING'), 'Receive Window Handle': (95, 'LPHWND'),
    'Sql Handle': (96, 'HSQLHANDLE'), 'String': (97, 'HSTRING'), 'Template': (98, 'TEMPLATE'),
    'Window Handle': (99, 'HWND'),
}
EXT_TYPES = {
    'BOOL': 22, 'CHAR': 23, 'BYTE': 24, 'INT': 25, 'WORD': 26, 'LONG': 27, 'DWORD': 28,
    'FLOAT': 29, 'DOUBLE': 30, 'NUMBER': 31, 'DATETIME': 32, 'HSTRING': 33, 'LPSTR': 34,
    'HWND': 35, 'HSQLHANDLE': 36, 'VOID': 37, 'LPBOOL': 38, 'LPCHAR': 39, 'LPBYTE': 40,
    'LPINT': 41, 'LPWORD': 42, 'LPLONG': 43, 'LPDWORD': 44, 'LPFLOAT': 45, 'LPDOUBLE': 46,
    'LPNUMBER': 47, 'LPDATETIME': 48, 'LPHWND': 51, 'LPHSQLHANDLE': 52, 'TEMPLATE': 53,
    'HARRAY': 54, 'HFILE': 55, 'LPHFILE': 56, 'LPHSTRING': 57, 'LPVOID': 58,
}
# Item types of variables and constants.
VAR_TYPES = {'Boolean': 37, 'Date/Time': 58, 'Number': 172, 'String': 206, 'Window Handle': 234,
             'Template': 98}
MAX_PARAMS = 75


def fail(where, msg):
    sys.stderr.write('gen_catalog: %s: %s\n' % (where, msg))
    sys.exit(1)


def name_bytes(name, where):
    b = name.encode('cp1252')
    if not b or len(b) > 32 or b'\0' in b:
        fail(where, 'bad name %r' % name)
    return b + b'\0'


def sections(path):
    current = None
    out = {}
    for lineno, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.split('#', 1)[0].rstrip()
        if not line.strip():
            continue
        m = re.match(r'^\[(\d+)\]$', line.strip())
        if m:
            current = m.group(1)
            out.setdefault(current, [])
            continue
        if current is None:
            fail('%s:%d' % (path, lineno), 'line outside a section')
        out[current].append(('%s:%d' % (path, lineno), line.strip()))
    return out


def sig_type(text, where):
    text = text.strip()
    array = text.endswith('[]')
    if array:
        text = text[:-2].strip()
    ext = None
    if ':' in text:
        text, ext = [t.strip() for t in text.split(':', 1)]
    if text not in SIG_TYPES:
        fail(where, 'unknown type %r' % text)
    item, default = SIG_TYPES[text]
    ext = 'HARRAY' if array else (ext or default)
    if ext not in EXT_TYPES:
        fail(where, 'unknown external type %r' % ext)
    return item, EXT_TYPES[ext]


def functions(path):
    out = {}
    numbers = {}
    names = set()
    for table, lines in sections(path).items():
        data = bytearray()
        for where, line in lines:
            m = re.match(r'^(\d+)\s+(\w+)\s+\((.*)\)\s*->\s*(.+)$', line)
            if not m:
                fail(where, 'cannot read %r' % line)
            number, name, params, result = int(m.group(1)), m.group(2), m.group(3), m.group(4)
            if not 1 <= number <= 585:
                fail(where, 'number %d outside 1-585' % number)
            if number in numbers:
                fail(where, 'number %d used twice' % number)
            if name in names:
                fail(where, 'name %s used twice' % name)
            numbers[number] = name
            names.add(name)
            plist = [p for p in params.split(',') if p.strip()]
            if len(plist) > MAX_PARAMS:
                fail(where, 'too many parameters')
            rtype, rext = sig_type(result, where)
            data += name_bytes(name, where) + struct.pack('<HHH', number, rtype, rext)
            for p in plist:
                data += struct.pack('<HH', *sig_type(p, where))
            data += struct.pack('<H', END)
        data += struct.pack('<H', END)
        out[table] = (data, len(lines))
    return out


def constants(path):
    out = {}
    names = set()
    for table, lines in sections(path).items():
        data = bytearray()
        for where, line in lines:
            if table == '270':
                m = re.match(r'^(\w+)\s+(.+?)\s+(array|scalar)$', line)
                if not m or m.group(2) not in VAR_TYPES:
                    fail(where, 'cannot read %r' % line)
                data += name_bytes(m.group(1), where)
                data += struct.pack('<HH', VAR_TYPES[m.group(2)], 1 if m.group(3) == 'array' else 0)
            else:
                m = re.match(r'^(\w+)\s+(.+?)\s+"([^"]*)"$', line)
                if not m or m.group(2) not in VAR_TYPES:
                    fail(where, 'cannot read %r' % line)
                value = m.group(3)
                if value and not re.match(r'^(-?\d+|0x[0-9A-Fa-f]{1,8})$', value):
                    fail(where, 'bad value text %r' % value)
                name = m.group(1)
                if name in names:
                    fail(where, 'name %s used twice' % name)
                names.add(name)
                data += name_bytes(name, where) + struct.pack('<H', VAR_TYPES[m.group(2)])
                data += value.encode('ascii') + b'\0'
        data += struct.pack('<H', END)
        out[table] = (data, len(lines))
    return out


def main():
    if len(sys.argv) != 4:
        fail('usage', 'gen_catalog.py catalog.txt sysconst.txt out_dir')
    tables = functions(sys.argv[1])
    tables.update(constants(sys.argv[2]))
    for table, count in COUNTS.items():
        if table not in tables:
            fail(table, 'table missing')
        if tables[table][1] != count:
            fail(table, '%d records, expected %d' % (tables[table][1], count))
    files = {'262': 'catalog_262.bin', '263': 'catalog_263.bin', '264': 'catalog_264.bin',
             '270': 'sysvar_270.bin', '271': 'const_271.bin', '272': 'const_272.bin'}
    for table, name in files.items():
        with open('%s/%s' % (sys.argv[3], name), 'wb') as f:
            f.write(tables[table][0])


if __name__ == '__main__':
    main()
