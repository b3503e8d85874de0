#!/usr/bin/env python3
"""The statement lines of the compile benchmark, in the application language ("kor", one
statement per line with its sentence kind first) or as the equivalent Lua program ("lua").
Usage: statements.py kor|lua [count]"""
import sys

KOR = [
    ('set', "nTotal{i} = nPrice * nQty + nTax - nDiscount / 100"),
    ('set', "sName{i} = KorStrLeft(sText, 10) || 'abc' || sRest"),
    ('set', "frm.df[i + 1] = (a{i} - b) / 2 + arr[j, k]"),
    ('expr', "nCount > 0 AND NOT bDone OR x{i} = y"),
    ('call', "KorSetWindowText(hWndItem, 'Total: ' || KorNumberToStrX(n{i}, 2))"),
]
LUA = [
    "nTotal{i} = nPrice * nQty + nTax - nDiscount / 100",
    "sName{i} = KorStrLeft(sText, 10) .. 'abc' .. sRest",
    "frm.df[i + 1] = (a{i} - b) / 2 + arr[j][k]",
    "bOk = nCount > 0 and not bDone or x{i} == y",
    "KorSetWindowText(hWndItem, 'Total: ' .. KorNumberToStrX(n{i}, 2))",
]


def main():
    kind = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    out = sys.stdout
    for n in range(count):
        if kind == 'kor':
            k, text = KOR[n % len(KOR)]
            out.write('%s %s\n' % (k, text.format(i=n)))
        else:
            out.write(LUA[n % len(LUA)].format(i=n) + '\n')


if __name__ == '__main__':
    main()
