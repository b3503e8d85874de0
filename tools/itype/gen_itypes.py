#!/usr/bin/env python3
"""Builds the item-type resource (custom resource 260) and the own-value-tag table from
resources/itemtypes.txt, checks them against the rules the outline store relies on, and writes
them as binaries and as a C++ source/header pair (with the type identifiers and the choice
lists). Run at build time by tools/itype/CMakeLists.txt; any broken rule fails the build.

usage: gen_itypes.py <itemtypes.txt> <output folder>
"""
import os
import re
import shlex
import sys

RESOURCE_BYTES = 21792
RECORD_BYTES = 18
TYPE_COUNT = 426
LIST_REGION = 7696          # records 0-426 (7686 bytes) and 10 zero bytes come first
TAGS = {'TEXT': 1, 'INT': 2, 'LONG': 3, 'LIST': 5, 'COORD': 8, 'WINSTYLE': 24, 'RESOURCE': 26}
TAG_SIZE = {'TEXT': None, 'INT': 2, 'LONG': 4, 'LIST': 2, 'COORD': 4, 'WINSTYLE': 4, 'RESOURCE': 2}
CHOICE_LISTS = 72


class Fail(Exception):
    pass


def R(a, b):
    return set(range(a, b + 1))


def parse(path):
    types, choices = {}, {}
    cur = None
    curlist = None
    for lineno, raw in enumerate(open(path, encoding='cp1252'), 1):
        line = raw.rstrip('\n')
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        where = '%s:%d' % (os.path.basename(path), lineno)
        try:
            words = shlex.split(line, posix=True)
        except ValueError as e:
            raise Fail('%s: %s' % (where, e))
        if not line.startswith(' '):
            cur = curlist = None
            if words[0] == 'type' and len(words) == 4:
                m = re.match(r'type (\d+) (\S+) "(.*)"$', line)
                if not m:
                    raise Fail('%s: a type line is: type <number> <identifier> "<name>"' % where)
                t = int(m.group(1))
                if t in types:
                    raise Fail('%s: type %d given twice' % (where, t))
                cur = types[t] = dict(num=t, ident=None if m.group(2) == '-' else m.group(2),
                                      name=m.group(3), flags=[0, 0, 0], value=None, list=0,
                                      default=0, stat=0, weight=0, fixed=[], addable=[],
                                      attrs=[], tags=[], where=where)
            elif words[0] == 'choice' and len(words) == 3:
                n = int(words[1])
                if n in choices:
                    raise Fail('%s: choice list %d given twice' % (where, n))
                free = None if words[2] == '-' else words[2]
                if free is not None and free not in TAGS:
                    raise Fail('%s: unknown free-value tag %s' % (where, free))
                curlist = choices[n] = dict(free=free, entries=[], where=where)
            else:
                raise Fail('%s: expected a type or choice line' % where)
            continue
        if curlist is not None:
            if words == ['classdefault']:
                curlist['entries'].append(('placeholder', None, 399))
            elif len(words) == 2 and words[0] == 'link':
                curlist['entries'].append(('link', None, int(words[1])))
            elif len(words) == 2 and re.match(r'\s+"', line):
                curlist['entries'].append(('entry', words[0], int(words[1])))
            else:
                raise Fail('%s: a choice entry is classdefault, link <list> or "<name>" <value>' % where)
            continue
        if cur is None:
            raise Fail('%s: indented line outside a block' % where)
        key, args = words[0], words[1:]
        if key == 'flags' and len(args) == 3:
            cur['flags'] = [int(a, 16) for a in args]
        elif key == 'value' and len(args) == 1 and args[0] in ('TEXT', 'INT', 'LIST'):
            cur['value'] = args[0]
        elif key == 'list' and len(args) == 3 and args[1] == 'default':
            cur['list'], cur['default'] = int(args[0]), int(args[2])
        elif key == 'stat' and len(args) == 2:
            cur['stat'], cur['weight'] = int(args[0]), int(args[1])
        elif key in ('fixed', 'addable', 'attrs'):
            cur[key] = args
        elif key == 'tags':
            for a in args:
                if a not in TAGS:
                    raise Fail('%s: unknown tag %s' % (where, a))
            cur['tags'] = args
        else:
            raise Fail('%s: cannot read "%s"' % (where, line.strip()))
    return types, choices


def resolve(types):
    byident = {}
    for t in types.values():
        if t['ident']:
            if t['ident'] in byident:
                raise Fail('identifier %s is given to types %d and %d'
                           % (t['ident'], byident[t['ident']], t['num']))
            byident[t['ident']] = t['num']

    def ref(t, word, cond_ok):
        name, _, cond = word.partition(':')
        if cond and not cond_ok:
            raise Fail('%s: type %d: a condition byte belongs only to addable children'
                       % (t['where'], t['num']))
        n = int(name) if name.isdigit() else byident.get(name)
        if n is None or n not in types:
            raise Fail('%s: type %d names an unknown type %s' % (t['where'], t['num'], name))
        c = int(cond) if cond else 0
        if not 0 <= c <= 255:
            raise Fail('%s: condition byte %d out of range' % (t['where'], c))
        return (n, c)

    for t in types.values():
        t['fixed'] = [ref(t, w, False) for w in t['fixed']]
        t['addable'] = [ref(t, w, True) for w in t['addable']]
        t['attrs'] = [ref(t, w, False) for w in t['attrs']]


def expect_set(what, got, want):
    if set(got) != set(want):
        extra = sorted(set(got) - set(want))
        missing = sorted(set(want) - set(got))
        raise Fail('%s: %s%s' % (what, 'not expected: %s ' % extra if extra else '',
                                 'missing: %s' % missing if missing else ''))


def flagged(types, byte, bit):
    return [t for t, r in types.items() if r['flags'][byte] & bit]


def layout(types, t):
    """Slots, bytes before the bit sets, variable slots and RESOURCE slots of a class store."""
    acc = dict(slots=0, bytes=2, var=0, res=0)

    def add(a, depth):
        if depth > 16:
            raise Fail('type %d: the attribute types of its store nest without end' % t)
        r = types[a]
        acc['slots'] += 1
        for tag in r['tags']:
            size = TAG_SIZE[tag]
            acc['bytes'] += 2 if size is None else size
            if size is None:
                acc['var'] += 1
            if tag == 'RESOURCE':
                acc['res'] += 1
        for sub, _ in r['attrs'] + r['fixed']:
            add(sub, depth + 1)

    for a, _ in types[t]['attrs']:
        add(a, 0)
    return acc


TELLING = {
    # type: (list, default, stat class, fixed, addable, flags, attrs, tags, own value)
    1: (0, 3, 0, [63, 299, 159, 270, 114, 278, 401, 118, 173], [], [0xAB, 0x11, 0x01],
        [287, 232, 128, 404, 294, 121], [], 'TEXT'),
    29: (0, 0, 0, [224, 64, 130, 124], [66, 1, 19, 274, 2], [0x06, 0x00, 0x00], [], [], 'TEXT'),
    124: (0, 0, 0, [228, 238, 81, 52, 406, 223, 299, 134, 244, 303, 28], [], [0, 0, 0], [], [], None),
    133: (0, 0, 0, [], [], [0x04, 0, 0], [], [], 'TEXT'),
    188: (0, 0, 0, [], [188, 402], [0x04, 0x02, 0x00], [], [], 'TEXT'),
    201: (0, 0, 4, [], [43, 123, 73, 72, 129, 155, 141, 190, 201, 175, 227, 356, 357, 358, 359,
                        360, 361, 354], [0x04, 0x02, 0x01], [], [], 'TEXT'),
    223: (0, 0, 0, [], [37, 58, 103, 154, 172, 204, 206, 234], [0, 0, 0x04], [], [], None),
    229: (0, 1, 0, [], [], [0x10, 0x50, 0x00], [], ['LIST', 'COORD', 'INT'], 'LIST'),
    261: (0, 3, 0, [], [], [0x00, 0x21, 0x02], [287], [], 'TEXT'),
    262: (0, 0, 0, [], [], [0x00, 0x00, 0x01], [], [], 'TEXT'),
    113: (29, 0, 0, [], [], [0x00, 0x50, 0x00], [], ['LIST', 'TEXT', 'INT'], 'LIST'),
}
COORDINATES = {31, 32, 75, 76, 50, 119, 235, 115, 229, 230, 233, 269}


def check(types, choices):
    expect_set('item types', types.keys(), R(1, TYPE_COUNT))
    expect_set('choice lists', choices.keys(), set(range(CHOICE_LISTS)))
    for t, r in types.items():
        b12 = r['flags'][2]
        if b12 & 3:
            raise Fail('%s: type %d: give the weight on the stat line, not in flag byte 12' % (r['where'], t))
        if not 0 <= r['weight'] <= 3 or r['stat'] not in (0, 2, 4, 5, 6):
            raise Fail('%s: type %d: statistics class %d / weight %d' % (r['where'], t, r['stat'], r['weight']))
        r['flags'][2] |= r['weight']
        if r['value'] == 'LIST' and not 0 <= r['list'] < CHOICE_LISTS:
            raise Fail('%s: type %d: choice list %d does not exist' % (r['where'], t, r['list']))
        if r['value'] != 'LIST' and r['list']:
            raise Fail('%s: type %d has a choice list but no LIST value' % (r['where'], t))
        if not 0 <= r['default'] <= 255:
            raise Fail('%s: type %d: default %d is not a byte' % (r['where'], t, r['default']))
    expect_set('nameless types', [t for t, r in types.items() if not r['name']], {23, 24, 25, 133, 402})
    design = R(1, 22) | {66, 273, 274}
    classdefs = R(245, 260) | {282, 283, 284, 288, 289, 290, 324, 325, 326, 327}
    expect_set('flag byte 10 bit 0x01 (design windows)', flagged(types, 0, 0x01), design)
    expect_set('flag byte 10 bit 0x08 (window objects)', flagged(types, 0, 0x08), design | {270})
    expect_set('flag byte 10 bit 0x10', flagged(types, 0, 0x10), {229, 233})
    expect_set('flag byte 10 bit 0x40 (class definitions)', flagged(types, 0, 0x40), classdefs)
    expect_set('flag byte 11 bit 0x01 (class-capable)', flagged(types, 1, 0x01),
               R(1, 22) | {66} | R(245, 261) | {270, 273, 274, 282, 283, 284, 288, 289, 290} | R(324, 327))
    expect_set('flag byte 11 bit 0x04', flagged(types, 1, 0x04), {173})
    expect_set('flag byte 11 bit 0x08 (numbered)', flagged(types, 1, 0x08),
               {9, 12, 162, 184, 271, 296, 300, 362, 363, 364})
    expect_set('flag byte 11 bit 0x20 (class instance)', flagged(types, 1, 0x20), {261})
    expect_set('flag byte 11 bit 0x80 (templates)', flagged(types, 1, 0x80), R(340, 369) | R(385, 399) | {426})
    expect_set('flag byte 12 bit 0x04 (declaration sections)', flagged(types, 2, 0x04),
               {52, 81, 134, 208, 222, 223, 244, 406})
    expect_set('flag byte 12 bit 0x08', flagged(types, 2, 0x08), {114, 211, 159})
    expect_set('flag byte 12 bit 0x10', flagged(types, 2, 0x10), {70, 160, 173})
    attr_types = flagged(types, 1, 0x40)
    if len(attr_types) != 81:
        raise Fail('flag byte 11 bit 0x40 (attribute types): %d types, 81 expected' % len(attr_types))
    for t, r in types.items():
        if bool(r['tags']) != (t in attr_types):
            raise Fail('%s: type %d: attribute types, and only they, carry value tags' % (r['where'], t))
    counts = {None: 0, 'TEXT': 0, 'INT': 0, 'LIST': 0}
    for r in types.values():
        counts[r['value']] += 1
    # "Checked when:" (45) holds a condition text as "Enabled when:" does, not a Yes/No
    # choice: the compiler and the menus evaluate it, so it counts with the TEXT types.
    if (counts[None], counts['TEXT'], counts['INT'], counts['LIST']) != (119, 181, 1, 125):
        raise Fail('own value tags: %d none, %d TEXT, %d INT, %d LIST; 119, 181, 1, 125 expected'
                   % (counts[None], counts['TEXT'], counts['INT'], counts['LIST']))
    if types[77]['value'] != 'INT':
        raise Fail('Export Ordinal: 77 is the INT-valued type')
    expect_set('coordinates (LIST values of choice list 0)',
               [t for t, r in types.items() if r['value'] == 'LIST' and r['list'] == 0], COORDINATES)
    for t, want in TELLING.items():
        r = types[t]
        got = (r['list'], r['default'], r['stat'], [c for c, _ in r['fixed']], [c for c, _ in r['addable']],
               r['flags'], [a for a, _ in r['attrs']], r['tags'], r['value'])
        if got != want:
            raise Fail('%s: type %d differs from its fixed record: %s, expected %s' % (r['where'], t, got, want))
    # Class attribute stores.
    most_slots = most_bytes = 0
    for t, r in types.items():
        for a, _ in r['attrs']:
            if types[a]['tags'] == [] and not types[a]['fixed'] and not types[a]['attrs']:
                raise Fail('%s: type %d lists %d, which holds no attribute' % (r['where'], t, a))
        if not r['attrs']:
            continue
        if not r['flags'][1] & 0x01:
            raise Fail('%s: type %d has attribute types but is not class-capable' % (r['where'], t))
        lay = layout(types, t)
        if lay['var'] > 5 or lay['res'] > 1:
            raise Fail('type %d: store with %d variable and %d RESOURCE slots (at most 5 and 1)'
                       % (t, lay['var'], lay['res']))
        most_slots, most_bytes = max(most_slots, lay['slots']), max(most_bytes, lay['bytes'])
    for t, slots, nbytes in ((1, 30, 112), (274, 31, 100)):
        lay = layout(types, t)
        if (lay['slots'], lay['bytes']) != (slots, nbytes):
            raise Fail('type %d: class store of %d slots and %d bytes; %d and %d expected'
                       % (t, lay['slots'], lay['bytes'], slots, nbytes))
    if most_slots > 31 or most_bytes > 112:
        raise Fail('a class store exceeds 31 slots or 112 bytes (%d, %d)' % (most_slots, most_bytes))
    # Choice lists.
    for n, c in choices.items():
        for i, (kind, _, value) in enumerate(c['entries']):
            if kind == 'placeholder' and i != 0:
                raise Fail('%s: the class-default placeholder comes first' % c['where'])
            if kind == 'link' and (i != len(c['entries']) - 1 or value not in choices or value == n):
                raise Fail('%s: a link is the last entry and names another list' % c['where'])
            if not 0 <= value <= 0xFFFF:
                raise Fail('%s: value %d is not 16-bit' % (c['where'], value))


def build(types):
    img = bytearray(LIST_REGION)
    region = bytearray()
    pools = {}

    def place(kind, data):
        if not data:
            return 0
        key = (kind, bytes(data))
        if key not in pools:
            pools[key] = LIST_REGION + len(region)
            region.extend(data)
        return pools[key]

    def entries(lst):
        out = bytearray()
        for t, c in lst:
            out += bytes((t & 0xFF, t >> 8, c))
        return out + b'\0\0\0' if lst else out

    offs = {t: {} for t in types}
    for key, field in (('fixed', 'fixed'), ('addable', 'addable')):
        for t in sorted(types):
            offs[t][field] = place(key, entries(types[t][key]))
    for t in sorted(types):
        name = types[t]['name'].encode('cp1252')
        offs[t]['name'] = place('name', name + b'\0') if name else 0
    for t in sorted(types):
        offs[t]['attrs'] = place('attrs', entries(types[t]['attrs']))
    for t in sorted(types):
        tags = types[t]['tags']
        offs[t]['tags'] = place('tags', bytes(TAGS[x] for x in tags) + b'\0') if tags else 0
    for t in sorted(types):
        r, o, p = types[t], offs[t], t * RECORD_BYTES
        img[p] = len(r['name'].encode('cp1252'))
        img[p + 1:p + 3] = o['name'].to_bytes(2, 'little')
        img[p + 3] = r['list']
        img[p + 4] = r['default']
        img[p + 5] = r['stat']
        img[p + 6:p + 8] = o['fixed'].to_bytes(2, 'little')
        img[p + 8:p + 10] = o['addable'].to_bytes(2, 'little')
        img[p + 10:p + 13] = bytes(r['flags'])
        img[p + 14:p + 16] = o['attrs'].to_bytes(2, 'little')
        img[p + 16:p + 18] = o['tags'].to_bytes(2, 'little')
    img += region
    if len(img) > RESOURCE_BYTES:
        raise Fail('the item-type resource needs %d bytes; it has %d' % (len(img), RESOURCE_BYTES))
    img += bytes(RESOURCE_BYTES - len(img))
    own = bytearray(TYPE_COUNT + 1)
    for t, r in types.items():
        own[t] = TAGS[r['value']] if r['value'] else 0
    return bytes(img), bytes(own)


def c_bytes(data):
    rows = []
    for i in range(0, len(data), 24):
        rows.append('  ' + ', '.join('0x%02X' % b for b in data[i:i + 24]) + ',')
    return '\n'.join(rows)


def c_string(s):
    out = '"'
    for b in s.encode('cp1252'):
        out += '\\%03o' % b if b < 32 or b > 126 or b in (34, 92) else chr(b)
    return out + '"'


def write_sources(out, types, choices, img, own):
    h = ['// Generated by tools/itype/gen_itypes.py from resources/itemtypes.txt: do not edit.',
         '// The item-type resource image, the own-value tag of every type, the type identifiers and',
         '// the choice lists as the program ships them.',
         '#pragma once', '', '#include "platform/win/wintypes.h"', '',
         'enum : DWORD { ITYP_RESOURCE_BYTES = %d, ITYP_TYPE_COUNT = %d };' % (RESOURCE_BYTES, TYPE_COUNT),
         'enum : int { ITYP_CHOICE_LISTS = %d };' % CHOICE_LISTS,
         'extern const BYTE kItypResource260[%d];' % RESOURCE_BYTES,
         'extern const BYTE kItypOwnValueTag[%d];' % (TYPE_COUNT + 1), '',
         '// Item types by identifier.', 'enum : WORD {']
    for t in sorted(types):
        if types[t]['ident']:
            h.append('  ITYP_%s = %d,' % (types[t]['ident'], t))
    h += ['};', '',
          '// A choice-list entry as shipped: kind 0 ends the list, 1 links to list `value`, 2 is the',
          '// class-default placeholder (value 399), 3 a named entry.',
          'struct ItypChoiceSeed {', '  BYTE kind;', '  const char* name;', '  WORD value;', '};',
          'extern const ItypChoiceSeed* const kItypChoiceSeeds[%d];' % CHOICE_LISTS,
          'extern const BYTE kItypChoiceFreeTag[%d];   // AttrTag of the typed value a list also takes'
          % CHOICE_LISTS, '']
    c = ['// Generated by tools/itype/gen_itypes.py from resources/itemtypes.txt: do not edit.',
         '#include "itype_tables.h"', '',
         'const BYTE kItypResource260[%d] = {' % RESOURCE_BYTES, c_bytes(img), '};', '',
         'const BYTE kItypOwnValueTag[%d] = {' % (TYPE_COUNT + 1), c_bytes(own), '};', '']
    kinds = {'link': 1, 'placeholder': 2, 'entry': 3}
    for n in range(CHOICE_LISTS):
        c.append('static const ItypChoiceSeed kList%d[] = {' % n)
        for kind, name, value in choices[n]['entries']:
            c.append('  {%d, %s, %d},' % (kinds[kind], c_string(name) if name is not None else 'nullptr', value))
        c.append('  {0, nullptr, 0},')
        c.append('};')
    c.append('const ItypChoiceSeed* const kItypChoiceSeeds[%d] = {' % CHOICE_LISTS)
    c.append('  ' + ', '.join('kList%d' % n for n in range(CHOICE_LISTS)) + ',')
    c.append('};')
    c.append('const BYTE kItypChoiceFreeTag[%d] = {' % CHOICE_LISTS)
    c.append('  ' + ', '.join(str(TAGS[choices[n]['free']] if choices[n]['free'] else 0)
                              for n in range(CHOICE_LISTS)) + ',')
    c.append('};')

    def write(name, data, mode='w'):
        path = os.path.join(out, name)
        tmp = path + '.tmp'
        with open(tmp, mode) as f:
            f.write(data)
        os.replace(tmp, path)

    write('itype_260.bin', img, 'wb')
    write('itype_ownvalue.bin', own, 'wb')
    write('itype_tables.h', '\n'.join(h) + '\n')
    write('itype_tables.cpp', '\n'.join(c) + '\n')


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        types, choices = parse(argv[1])
        resolve(types)
        check(types, choices)
        img, own = build(types)
    except Fail as e:
        print('gen_itypes: %s: %s' % (argv[1], e), file=sys.stderr)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    write_sources(argv[2], types, choices, img, own)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
