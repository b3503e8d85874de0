#!/usr/bin/env python3
"""The statement lines of the compile benchmark, in the application language ("kor", one
statement per line with its sentence kind first) or as the equivalent Lua program ("lua").
"app" and "luaapp" are the statements of a whole application: names it declares, the same in
both languages. Usage: statements.py kor|lua|app|luaapp [count]"""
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

APP = [
    ('set', "nTotal = nPrice * nQty + nTax - nDiscount / 100"),
    ('set', "sName = sText || 'abc' || sRest"),
    ('set', "nArr[nCount + 1] = (nPrice - nQty) / 2 + nArr[nCount]"),
    ('expr', "nCount > 0 AND NOT bDone OR nPrice = nQty"),
    ('call', "KorNumberToStrX(nTotal + {i}, 2)"),
]
LUAAPP = [
    "nTotal = nPrice * nQty + nTax - nDiscount / 100",
    "sName = sText .. 'abc' .. sRest",
    "nArr[nCount + 1] = (nPrice - nQty) / 2 + nArr[nCount]",
    "if nCount > 0 and not bDone or nPrice == nQty then end",
    "KorNumberToStrX(nTotal + {i}, 2)",
]


def main():
    kind = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    out = sys.stdout
    for n in range(count):
        if kind in ('kor', 'app'):
            k, text = (KOR if kind == 'kor' else APP)[n % 5]
            out.write('%s %s\n' % (k, text.format(i=n)))
        elif kind == 'luaapp':
            out.write(LUAAPP[n % 5].format(i=n) + '\n')
        else:
            out.write(LUA[n % len(LUA)].format(i=n) + '\n')


if __name__ == '__main__':
    main()
