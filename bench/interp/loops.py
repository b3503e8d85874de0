#!/usr/bin/env python3
"""Writes the interpreter benchmark's loops: one application (text outline) per loop for
fdxexec40, and the same loops for Lua 5.4 and Python 3.

usage: loops.py kor|lua|py LOOP COUNT
LOOP is one of: sum, number, concat, call
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Each loop: its variables, its functions and its body, in the three languages.
LOOPS = {
    'sum': {
        'vars': ['Number: i', 'Number: s'],
        'kor': ['Set s = s + i', 'Set i = i + 1'],
        'lua': 's = s + i', 'py': 's = s + i',
    },
    'number': {
        'vars': ['Number: i', 'Number: x'],
        'kor': ['Set x = ( x + i ) * 0.5 - 0.25', 'Set i = i + 1'],
        'lua': 'x = (x + i) * 0.5 - 0.25', 'py': 'x = (x + i) * 0.5 - 0.25',
    },
    'concat': {
        'vars': ['Number: i', 'String: s', 'String: a', 'String: b'],
        'init': ["Set a = 'abcdefgh'", "Set b = 'ijklmnop'"],
        'kor': ['Set s = a || b', 'Set i = i + 1'],
        'lua': 's = a .. b', 'py': 's = a + b',
        'luainit': "local a, b, s = 'abcdefgh', 'ijklmnop', ''", 'pyinit': "a, b, s = 'abcdefgh', 'ijklmnop', ''",
    },
    'call': {
        'vars': ['Number: i', 'Number: s'],
        'kor': ['Set s = s + Twice( i )', 'Set i = i + 1'],
        'func': True,
        'lua': 's = s + twice(i)', 'py': 's = s + twice(i)',
    },
}

FUNCTION = '''			Function: Twice
				Description:
				Returns
					Number:
				Parameters
					Number: n
				Static Variables
				Local variables
				Actions
					Return n + n
'''


def kor(loop, count):
    loop_def = LOOPS[loop]
    text = open(os.path.join(HERE, '..', '..', 'samples', 'newapp.apt'), encoding='cp1252').read()
    text = text.replace('\t\tVariables\n', '\t\tVariables\n' + ''.join('\t\t\t%s\n' % v for v in loop_def['vars']), 1)
    if loop_def.get('func'):
        text = text.replace('\t\tInternal Functions\n', '\t\tInternal Functions\n' + FUNCTION, 1)
    body = ['On KOM_AppStartup', '\t' + 'Set i = 0'] + ['\t' + s for s in loop_def.get('init', [])]
    body.append('\tWhile i < %d' % count)
    body += ['\t\t' + s for s in loop_def['kor']]
    text = text.rstrip('\n') + '\n' + ''.join('\t\t\t%s\n' % b for b in body)
    return text


def lua(loop, count):
    loop_def = LOOPS[loop]
    init = loop_def.get('luainit', 'local s, x = 0, 0')
    func = 'local function twice(n) return n + n end\n' if loop_def.get('func') else ''
    return '%s%s\nlocal i = 0\nwhile i < %d do\n  %s\n  i = i + 1\nend\n' % (func, init, count, loop_def['lua'])


def py(loop, count):
    loop_def = LOOPS[loop]
    init = loop_def.get('pyinit', 's = x = 0')
    func = 'def twice(n):\n    return n + n\n' if loop_def.get('func') else ''
    body = '    i = 0\n    while i < %d:\n        %s\n        i = i + 1\n' % (count, loop_def['py'])
    return '%sdef main():\n    %s\n%smain()\n' % (func, init, body)


if __name__ == '__main__':
    kind, loop, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    sys.stdout.write({'kor': kor, 'lua': lua, 'py': py}[kind](loop, count))
