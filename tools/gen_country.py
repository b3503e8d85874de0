#!/usr/bin/env python3
"""Compiles resources/country.txt into the country profile table.

Writes:
  <out>/country_261.bin   the image of custom resource 261: the stored profiles (129 bytes each)
                          in file order, the end record (the first profile with code 0) and 15
                          zero bytes;
  <out>/country_table.h   the same image and the built-in default profile as C++ arrays.
Usage: gen_country.py country.txt outdir
"""
import sys

RECORD = 129
# key: (offset, kind, size); kind 'w' word, 'c' one character, 't' NUL-terminated text
FIELDS = {
    'list': (2, 'c', 1), 'currency': (3, 't', 5), 'currflag': (8, 'w', 2),
    'icurrency': (10, 'w', 2), 'idigits': (12, 'w', 2), 'thousand': (14, 'c', 1),
    'decimal': (15, 'c', 1), 'ilzero': (16, 'w', 2), 'idate': (18, 'w', 2),
    'datesep': (20, 'c', 1), 'itime': (21, 'w', 2), 'am': (23, 't', 4), 'pm': (27, 't', 4),
    'timesep': (31, 't', 2), 'itlzero': (34, 'w', 2), 'word36': (36, 'w', 2),
    'icurrdigits': (38, 'w', 2), 'inegcurr': (40, 'w', 2), 'shortdate': (42, 't', 20),
    'longdate': (62, 't', 40), 'name': (102, 't', 15), 'shortname': (117, 't', 4),
    'idatetype': (121, 'w', 2), 'iempdatebound': (125, 'w', 2),
}


def fail(msg, line=None):
    where = f" (line {line})" if line else ""
    sys.exit(f"gen_country: {msg}{where}")


def parse(path):
    blocks = []          # (header, {key: (value, line)}, line)
    cur = None
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith('#'):
                continue
            if line.startswith('['):
                if not line.endswith(']'):
                    fail("bad block header", n)
                cur = (line[1:-1].strip(), {}, n)
                blocks.append(cur)
                continue
            if cur is None or '=' not in line:
                fail("expected key = value inside a block", n)
            key, val = (s.strip() for s in line.split('=', 1))
            if key not in FIELDS:
                fail(f"unknown key {key}", n)
            if val.startswith('"'):
                if len(val) < 2 or not val.endswith('"'):
                    fail("unterminated text", n)
                val = val[1:-1]
            else:
                try:
                    val = int(val)
                except ValueError:
                    fail(f"{key} needs a number or a quoted text", n)
            cur[1][key] = (val, n)
    return blocks


def record(code, values):
    rec = bytearray(RECORD)
    rec[0:2] = code.to_bytes(2, 'little')
    for key, (off, kind, size) in FIELDS.items():
        if key not in values:
            fail(f"profile {code}: {key} missing")
        val, n = values[key]
        if kind == 'w':
            if not isinstance(val, int) or not 0 <= val <= 0xFFFF:
                fail(f"{key} must be a word", n)
            rec[off:off + 2] = val.to_bytes(2, 'little')
            continue
        if not isinstance(val, str):
            fail(f"{key} must be a text", n)
        data = val.encode('cp1252')
        limit = 1 if kind == 'c' else size - 1
        if len(data) > limit or (kind == 'c' and len(data) != 1):
            fail(f"{key} {val!r} does not fit {size} bytes", n)
        rec[off:off + len(data)] = data
    return bytes(rec)


def main():
    if len(sys.argv) != 3:
        fail("usage: gen_country.py country.txt outdir")
    blocks = parse(sys.argv[1])
    defaults = {}
    profiles = []        # (code, values)
    default_profile = None
    for header, values, n in blocks:
        if header == 'defaults':
            defaults = values
        elif header.startswith('default from '):
            base = int(header.split()[2])
            found = [v for c, v in profiles if c == base]
            if not found:
                fail(f"default from unknown profile {base}", n)
            merged = dict(found[0])
            merged.update(values)
            default_profile = (base, merged)
        else:
            try:
                code = int(header)
            except ValueError:
                fail(f"bad block {header}", n)
            if not 0 < code <= 0xFFFF or any(c == code for c, _ in profiles):
                fail(f"bad or repeated country code {code}", n)
            merged = dict(defaults)
            merged.update(values)
            profiles.append((code, merged))
    if not profiles or default_profile is None:
        fail("needs profiles and a default")
    image = b''.join(record(c, v) for c, v in profiles)
    image += record(0, profiles[0][1]) + bytes(15)
    default = record(*default_profile)
    out = sys.argv[2]
    with open(f"{out}/country_261.bin", 'wb') as f:
        f.write(image)

    def array(name, data):
        rows = [', '.join(f'0x{b:02X}' for b in data[i:i + 16]) for i in range(0, len(data), 16)]
        return (f"static const unsigned char {name}[{len(data)}] = {{\n  " +
                ",\n  ".join(rows) + "\n};\n")

    with open(f"{out}/country_table.h", 'w') as f:
        f.write("// Generated by tools/gen_country.py from resources/country.txt: do not edit.\n")
        f.write("// The image of custom resource 261 and the built-in default profile.\n")
        f.write("#pragma once\n\n")
        f.write(array("kCountryResource261", image))
        f.write(array("kCountryDefaultProfile", default))


main()
