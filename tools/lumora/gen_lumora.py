#!/usr/bin/env python3
"""Lumora definitions from a readable description.

The query tool that makes Lumora query definitions is not part of Formidex; this generator writes
the two stored blocks of a Lumora table item (the query definition, tag 22, and the column
settings, tag 23) as the ".data" blocks of a text outline, from a description such as:

    table tblOrders
      kind table                 # "table" (writes edits back) or "query"
      database ORDERS
      user
      select SELECT id, customer, total
      from FROM orders
      condition WHERE total > 0  # optional: carries its own WHERE
      order ORDER BY id
      keys id                    # key columns by name (used where there is no ROWID)
      column Order | id | 0.8    # title | column name | width in inches [| hidden]

Usage: gen_lumora.py DESCRIPTION TEMPLATE OUTPUT
Each line ".lumora NAME" of the template is replaced by the blocks of table NAME.
"""
import struct
import sys


def parse(path):
    tables, cur = {}, None
    for lineno, raw in enumerate(open(path, encoding='cp1252'), 1):
        line = '' if raw.lstrip().startswith('#') else raw.split(' # ', 1)[0].rstrip()
        if not line.strip():
            continue
        key, _, value = line.strip().partition(' ')
        value = value.strip()
        if key == 'table':
            cur = {'name': value, 'kind': 'table', 'database': '', 'user': '', 'select': '',
                   'from': '', 'condition': '', 'order': '', 'keys': [], 'columns': []}
            tables[value] = cur
        elif cur is None:
            sys.exit('%s:%d: "table NAME" first' % (path, lineno))
        elif key == 'column':
            parts = [p.strip() for p in value.split('|')]
            if len(parts) < 3:
                sys.exit('%s:%d: column TITLE | NAME | WIDTH' % (path, lineno))
            cur['columns'].append({'title': parts[0], 'name': parts[1],
                                   'width': round(float(parts[2]) * 1000),
                                   'hidden': len(parts) > 3 and parts[3] == 'hidden'})
        elif key == 'keys':
            cur['keys'] = value.split()
        elif key in ('kind', 'database', 'user', 'select', 'from', 'condition', 'order'):
            cur[key] = value
        else:
            sys.exit('%s:%d: unknown key %s' % (path, lineno, key))
    return tables


def name20(text):
    b = text.encode('cp1252')[:19]
    return b + bytes(20 - len(b))


def query_def(t):
    names = [c['name'] for c in t['columns']]
    keys = []
    for k in t['keys']:
        if k not in names:
            sys.exit('table %s: key %s names no column' % (t['name'], k))
        keys.append(names.index(k) + 1)
    flags = (1 if t['kind'] == 'query' else 0) | (2 if t['condition'] else 0)
    b = name20(t['database']) + name20(t['user']) + name20('')   # the password stays empty
    b += bytes(50) + struct.pack('<II', 0, 0) + bytes([flags, 0])
    b += bytes(keys[:39]) + bytes(40 - len(keys[:39]))
    for text in (t['select'], t['from'], t['condition'], t['order']):
        b += text.encode('cp1252') + b'\0'
    return b + b'\0'


def column_settings(t):
    b = struct.pack('<IH', 0, len(t['columns']))
    for c in t['columns']:
        r = struct.pack('<HI6xhhHIHH22x', 0, c['width'], -1, -1, 0, 0, 0, 1 if c['hidden'] else 0)
        assert len(r) == 48
        for text in (c['title'], c['name'], ''):
            r += text.encode('cp1252') + b'\0'
        b += r
    return b


def data_block(name, data):
    out = ['.data ' + name]
    for off in range(0, len(data), 32):
        chunk = data[off:off + 32]
        groups = [chunk[i:i + 8].hex().upper() for i in range(0, len(chunk), 8)]
        out.append('%04X: %s' % (off, ' '.join(groups)))
    out.append('.enddata')
    return out


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    tables = parse(argv[1])
    out = []
    for raw in open(argv[2], encoding='cp1252', newline=''):
        line = raw.rstrip('\r\n')
        if line.startswith('.lumora '):
            name = line.split(None, 1)[1].strip()
            if name not in tables:
                sys.exit('no table %s in %s' % (name, argv[1]))
            out += data_block('LUMORAQUERYDEF', query_def(tables[name]))
            out += data_block('LUMORACOLUMNINFO', column_settings(tables[name]))
        else:
            out.append(line)
    with open(argv[3], 'w', encoding='cp1252', newline='') as f:
        f.write('\r\n'.join(out) + '\r\n')


if __name__ == '__main__':
    main(sys.argv)
