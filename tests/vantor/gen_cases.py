#!/usr/bin/env python3
"""Writes cases.txt: arithmetic cases for the 13-byte decimal, with the exact results computed by
Python's decimal module at 40 digits and then rounded to the number's own grid (11 base-100
digits, ties to even; round/trunc/floor as named). One case per line:

    op  a  b  expected

a, b and expected are decimal texts; expected is "null" for an overflow (the call fails) and
"-" where an operation has no second operand. Run: python3 gen_cases.py > cases.txt
"""
import random
from decimal import (Decimal, localcontext, ROUND_HALF_EVEN, ROUND_HALF_UP, ROUND_DOWN,
                     ROUND_FLOOR, Inexact, Overflow, Underflow, InvalidOperation, DivisionImpossible)

random.seed(20261221)
PREC = 40


class Skip(Exception):
    pass


def grid(x, exact=True):
    """x rounded to 11 base-100 digits; None on overflow; raises Skip for a doubtful tie."""
    if x == 0:
        return Decimal(0)
    with localcontext() as ctx:
        ctx.prec = 200
        big = 2 * (x.adjusted() // 2 + 1 - 11)       # decimal exponent of the last digit
        q = x.quantize(Decimal(1).scaleb(big), rounding=ROUND_HALF_EVEN)
        if not exact:
            # x itself was rounded at 40 digits: a tie at the grid could be a false one
            tail = (x - x.quantize(Decimal(1).scaleb(big), rounding=ROUND_DOWN)).copy_abs()
            if tail == Decimal(5).scaleb(big - 1):
                raise Skip()
        if q == 0:
            return Decimal(0)
        e100 = q.adjusted() // 2 + 1
        if e100 > 63:
            return None
        if e100 < -64:
            return Decimal(0)
        return q


def fmt(x):
    if x is None:
        return "null"
    s = format(x.normalize(), 'E') if x != 0 else "0"
    return s.replace('E+', 'e').replace('E', 'e')


def operand(kind=None):
    """A value on the grid: k base-100 digits times a power of 100, with a sign."""
    kind = kind or random.choice(['any', 'any', 'int', 'int15', 'small', 'wide'])
    sign = random.choice([1, -1])
    if kind == 'int':
        return Decimal(sign * random.randint(0, 10 ** random.randint(1, 9)))
    if kind == 'int15':
        return Decimal(sign * random.randint(10 ** 14, 10 ** 15 - 1)).scaleb(-random.choice([0, 2, 4]))
    if kind == 'small':
        return Decimal(sign * random.randint(1, 999)).scaleb(-random.randint(0, 6))
    k = random.randint(1, 11)
    coeff = random.randint(1, 100 ** k - 1)
    while coeff % 100 == 0:
        coeff //= 100
    e = random.randint(-20, 20) if kind == 'any' else random.randint(-60, 55)
    return Decimal(sign * coeff).scaleb(2 * e)


def compute(op, a, b):
    with localcontext() as ctx:
        ctx.prec = PREC
        ctx.traps[Inexact] = False
        ctx.clear_flags()
        if op == 'add':
            r = a + b
        elif op == 'sub':
            r = a - b
        elif op == 'mul':
            r = a * b
        elif op == 'div':
            if b == 0:
                return None
            r = a / b
        elif op == 'mod':
            if b == 0:
                return None
            try:
                r = a % b
            except (InvalidOperation, DivisionImpossible):
                raise Skip()
        elif op == 'cmp':
            return Decimal((a > b) - (a < b))
        elif op in ('round', 'trunc', 'floor'):
            ctx.prec = 200
            mode = {'round': ROUND_HALF_UP, 'trunc': ROUND_DOWN, 'floor': ROUND_FLOOR}[op]
            r = a.quantize(Decimal(1).scaleb(-int(b)), rounding=mode)
            return grid(r)
        elif op == 'shift':
            ctx.prec = 200
            return grid(a.scaleb(int(b)))
        elif op == 'pow':
            ctx.prec = 200
            ctx.Emax, ctx.Emin = 10 ** 9, -10 ** 9
            ctx.traps[Overflow] = ctx.traps[Underflow] = False
            r = a ** int(b)
            if r.is_infinite():
                return None
        inexact = ctx.flags[Inexact]
    return grid(r, exact=not inexact)


def cases():
    out = []

    def add(op, a, b):
        try:
            r = compute(op, a, b)
        except Skip:
            return
        out.append((op, fmt(a), fmt(b) if b is not None else '-', fmt(r)))

    for op in ('add', 'sub', 'mul', 'div'):
        for _ in range(350):
            a, b = operand(), operand()
            if op == 'div' and b == 0:
                continue
            add(op, a, b)
    # Ties and carries at the last digit.
    for _ in range(60):
        k = random.randint(1, 11)
        c = random.randint(10 ** (2 * k - 2), 100 ** k - 1)
        a = Decimal(c).scaleb(2 * (11 - k))
        add('add', a, Decimal(random.choice([50, 49, 51, 50])).scaleb(-2))
        add('sub', a, Decimal(50).scaleb(-2))
        add('add', Decimal(10 ** 22 - 1), Decimal(random.choice(['0.5', '0.49', '0.51'])))
    # Far apart exponents: the smaller operand only rounds.
    for _ in range(80):
        a = operand('any')
        b = Decimal(random.choice([1, -1]) * random.randint(1, 10 ** 20)).scaleb(
            int(a.adjusted()) - random.randint(23, 80))
        add(random.choice(['add', 'sub']), a, b)
    # Overflow and underflow.
    big = Decimal('9.9e125')
    add('mul', big, Decimal(10))
    add('add', big, big)
    add('mul', Decimal('1e-70'), Decimal('1e-70'))
    add('div', Decimal('1e-120'), Decimal('1e20'))
    add('div', Decimal(1), Decimal(3))
    add('div', Decimal(2), Decimal(3))
    add('div', Decimal(-1), Decimal(7))
    add('div', Decimal('1e100'), Decimal('1e-30'))
    for _ in range(120):
        a = operand()
        n = random.randint(-4, 8)
        for op in ('round', 'trunc'):
            add(op, a, Decimal(n))
        add('floor', a, Decimal(0))
    for s in ('2.5', '-2.5', '0.5', '-0.5', '1.005', '-1.005', '0.045', '123.455', '9.995',
              '-9.995', '0.0049', '99999999999999999999.5'):
        add('round', Decimal(s), Decimal(2 if '.00' in s or '.45' in s or '9.99' in s else 0))
        add('trunc', Decimal(s), Decimal(1))
        add('floor', Decimal(s), Decimal(0))
    for _ in range(150):
        a, b = operand(), operand()
        if b == 0:
            continue
        add('mod', a, b)
    for a, b in (('7', '3'), ('-7', '3'), ('7', '-3'), ('7.5', '2'), ('-7.5', '2'), ('1', '0.3'),
                 ('1e40', '7'), ('12345678901234567890', '97')):
        add('mod', Decimal(a), Decimal(b))
    for _ in range(150):
        a = operand()
        b = operand() if random.random() < 0.6 else a
        add('cmp', a, b)
    add('cmp', Decimal('0.1'), Decimal('0.10'))
    add('cmp', Decimal('-1e-50'), Decimal('1e-50'))
    add('cmp', Decimal('1e20'), Decimal('99999999999999999999'))
    # Equal heads (sign and top exponent): the digits decide, the shorter reads as zeros.
    for a, b in (('1.5', '1.25'), ('-1.5', '-1.25'), ('1.25', '1.25000000000000000001'),
                 ('-1.25', '-1.25000000000000000001'), ('12345678901234567890.12',
                 '12345678901234567890.13'), ('-0.0101', '-0.01'), ('99', '99.0000000000000000001'),
                 ('1e-128', '0'), ('-1e-128', '0'), ('0', '0'), ('5e125', '5.000000000000000000001e125'),
                 ('1234567890123456789012', '1234567890123456789011')):
        assert grid(Decimal(a)) == Decimal(a) and grid(Decimal(b)) == Decimal(b), (a, b)
        add('cmp', Decimal(a), Decimal(b))
        add('cmp', Decimal(b), Decimal(a))
    for _ in range(100):
        a = operand()
        add('shift', a, Decimal(random.choice([-3, -2, -1, 1, 2, 3, 7, -7])))
    for a, n in (('2', 10), ('2', 64), ('-3', 5), ('10', 20), ('1.5', 3), ('2', -3), ('5', -2),
                 ('0.1', 5), ('7', 0), ('-2', 7), ('99', 10), ('1.01', 4)):
        add('pow', Decimal(a), Decimal(n))
    powers(add)
    doubles(out)
    texts(out)
    scientific(out)
    aligned(add)
    products(add)
    return out


def products(add):
    """Products of coefficients of up to eight digits: carries through nines, and ties at the
    rounding digit (found among products of odd numbers with powers of 2 and 5)."""
    for _ in range(200):
        def coeff():
            k = random.randint(1, 8)
            ds = [random.choice([99, 99, 50, 0, random.randint(0, 99)]) for _ in range(k)]
            ds[0] = ds[0] or 1
            ds[-1] = ds[-1] or 7
            c = 0
            for d in ds:
                c = c * 100 + d
            return c, k
        (ca, ka), (cb, kb) = coeff(), coeff()
        ea, eb = random.randint(-20, 20), random.randint(-20, 20)
        add('mul', Decimal(random.choice([1, -1]) * ca).scaleb(2 * (ea - ka)),
            Decimal(random.choice([1, -1]) * cb).scaleb(2 * (eb - kb)))
    ties = 0
    while ties < 60:
        u, v = random.randrange(1, 10 ** 7, 2), random.randrange(1, 10 ** 7, 2)
        i, j = random.randint(0, 30), random.randint(0, 30)
        a, b = u * 5 ** i, v * 2 ** j
        if a >= 10 ** 16 or b >= 10 ** 16:
            continue
        p = a * b
        n = (len(str(p)) + 1) // 2           # base-100 digits
        if n <= 11 or p % 100 ** (n - 11) != 100 ** (n - 11) // 2:
            continue
        ties += 1
        add('mul', Decimal(a), Decimal(b))
        add('mul', Decimal(-a).scaleb(-2 * random.randint(0, 10)), Decimal(b))
    for a, b in (('9999999999999999', '9999999999999999'), ('99999999', '99999999'),
                 ('9999999999999999', '1.0000000000000001'), ('5e125', '1.9'), ('1e-65', '1e-65'),
                 ('999999999999', '1000000000001'), ('-99999999999999', '100000000000001'),
                 ('9999999999999999', '1000000000000001')):
        add('mul', Decimal(a), Decimal(b))


def aligned(add):
    """Sums whose top digits line up (the same top exponent): carries through runs of 99,
    borrows through runs of 00, cancelled leading digits, a twelfth digit, the range ends."""
    def value(digits, e100, sign):
        # 0.d1 d2 ... (base 100) x 100^e100
        c = 0
        for d in digits:
            c = c * 100 + d
        return Decimal(sign * c).scaleb(2 * (e100 - len(digits)))

    for _ in range(400):
        k1, k2 = random.randint(1, 11), random.randint(1, 11)
        kind = random.choice(['any', 'nines', 'zeros', 'close'])
        def digits(k):
            if kind == 'nines':
                ds = [random.choice([99, 99, 98, 1, 50]) for _ in range(k)]
            elif kind == 'zeros':
                ds = [random.choice([0, 0, 1, 99, 50]) for _ in range(k)]
            else:
                ds = [random.randint(0, 99) for _ in range(k)]
            ds[0] = ds[0] or random.randint(1, 99)
            ds[-1] = ds[-1] or random.randint(1, 99)
            return ds
        d1 = digits(k1)
        d2 = list(d1[:k2]) + [random.randint(1, 99)] * max(0, k2 - k1) if kind == 'close' else digits(k2)
        if kind == 'close' and k2 <= k1:
            d2[-1] = random.randint(1, 99)
        e = random.choice([random.randint(-20, 20), 63, -64, -63, 62])
        a = value(d1, e, random.choice([1, -1]))
        b = value(d2, e, random.choice([1, -1]))
        add(random.choice(['add', 'sub']), a, b)
    for a, b in (('99', '1'), ('9999999999999999999999', '1'), ('9999999999999999999999', '0.5'),
                 ('9.9e125', '1e124'), ('5e125', '5e125'), ('-5e125', '-5e125'),
                 ('1.5e-128', '-1.4e-128'), ('1.01e-128', '-1e-128'), ('0.5', '0.5'),
                 ('12.34', '-12.34'), ('1234567890123456789012', '-1234567890123456789011'),
                 ('5000000000000000000000', '5000000000000000000000')):
        add('add', Decimal(a), Decimal(b))
        add('sub', Decimal(a), Decimal(b).copy_negate())


def scientific(out):
    """The picture "0.0#E+0#": the exact value rounded once (half away from zero) at the
    mantissa's second decimal; the expected text is the picture's output."""
    def sci(x):
        a = abs(x)
        e = a.adjusted()
        with localcontext() as ctx:
            ctx.prec = 200
            q = a.scaleb(-e).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
            if q >= 10:
                e += 1
                q = a.scaleb(-e).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
        m = f"{q:.2f}"
        if m.endswith('0'):
            m = m[:-1]
        return ('-' if x < 0 else '') + m + 'E' + ('-' if e < 0 else '+') + str(abs(e))

    values = ['3.144999999999999999999e15', '3.145e15', '3.14499999999999999999e14',
              '3.144999999999999999999e-7', '-3.144999999999999999999e15', '9.994999999999999999999e20',
              '9.995e20', '9.99499999999999999999e21', '1.005e0', '1.004999999999999999999e0',
              '2.5e-130', '9.999e125']
    for _ in range(150):
        mant = random.choice(['4999999999999999999', '5000000000000000001', '5', '49', '51',
                              str(random.randint(1, 10 ** 19))])
        v = Decimal(f"{random.randint(1, 9)}.{random.randint(0, 99):02d}{mant}").scaleb(
            random.randint(-120, 120))
        values.append(str(v))
    for t in values:
        v = Decimal(t)
        if grid(v) != v:
            continue                   # not a NUMBER as written
        out.append(('sci', fmt(v), '-', sci(v)))


def powers(add):
    """Integer powers: each is the exact power rounded once, at any size of exponent."""
    for a, n in (('3', 65), ('3', 64), ('3', 66), ('-3', 65), ('2', -74), ('2', -73), ('2', -75),
                 ('-2', -75), ('10', -126), ('10', -127), ('10', -130), ('10', -131), ('10', 125),
                 ('10', 126), ('2', -419), ('2', -418), ('2', -431), ('2', -432), ('2', 418),
                 ('2', 419), ('0.5', -418), ('1e10', -13), ('1e10', -14), ('1e10', 12),
                 ('1e-10', 13), ('1e-10', -12), ('7', -150), ('99', -60), ('1.1', 1000),
                 ('1.01', -5000), ('1.0000000000000001', 200000), ('1.0000000000000001', -200000),
                 ('1.0000000000000001', 100001), ('0.9999999999999999999999', 10 ** 24),
                 ('0.9999999999999999999999', 4 * 10 ** 24), ('1.00000000000000000001', 10 ** 22),
                 ('1.00000000000000000001', -10 ** 22), ('1.00000000000000000001', 10 ** 30),
                 ('-1', 10 ** 21 + 1), ('-1', -10 ** 40), ('1', 10 ** 100),
                 ('1.5', 2), ('2.5', 3), ('0.5', 75), ('5', -90), ('1234567890.123456789012', 3),
                 ('1234567890123456789012', -1), ('9.99999999999999999999', 55),
                 ('9.99999999999999999999', -56), ('0.3333333333333333333333', -7)):
        assert grid(Decimal(a)) == Decimal(a), a       # every operand is a NUMBER as written
        add('pow', Decimal(a), Decimal(n))
    for _ in range(120):
        a = operand('any')
        if a == 0:
            continue
        mag = abs(a).log10()
        if abs(mag) < Decimal('1e-3'):
            n = random.randint(-5000, 5000)
        else:
            limit = max(1, int(Decimal(125) / abs(mag)))
            n = random.randint(-limit, limit)
        add('pow', a, Decimal(n))
    # Exponents that are not integers go through doubles: the shortest decimal of the double.
    for a, b in (('10', '17.5'), ('10', '18.5'), ('10', '21.5'), ('2', '0.5'), ('1e20', '0.5'),
                 ('7', '20.25'), ('16', '0.25')):
        d = float(Decimal(a)) ** float(Decimal(b))
        add_row = ('pow', a, b, fmt(grid(Decimal(repr(d)))))
        powers.rows.append(add_row)


powers.rows = []


def doubles(out):
    """NumFromDouble: the shortest decimal that reads back as the double (Python's repr)."""
    values = [2.0 ** k for k in range(0, 80)] + [-(2.0 ** 60), 2.0 ** -30, 1e22, 1e21, 1e23,
                                               9007199254740993.0, 0.1, 0.3, 1 / 3, 2 / 3,
                                               123.456, 1e-7, 5e-324 * 0 + 1e-300, 1.7976931348623157e125]
    for _ in range(200):
        values.append(random.uniform(2.0 ** 53, 1e22))
    for _ in range(150):
        digits = random.randint(1, 17)
        values.append(float(f"{random.randint(1, 10 ** digits - 1)}e{random.randint(-40, 40)}"))
    for _ in range(100):
        values.append(random.uniform(-1e6, 1e6))
    # NumToDouble: the double nearest the value (Python's float of the decimal).
    for _ in range(300):
        a = operand(random.choice(['any', 'wide', 'int15']))
        if a != 0 and grid(a) == a:
            out.append(('tod', fmt(a), '-', repr(float(a))))
    for v in values:
        want = grid(Decimal(repr(v)))
        if want is None or abs(v) < 1e-125:
            continue
        out.append(('dbl', repr(v), '-', fmt(want)))


def texts(out):
    """Text in: hexadecimal with any number of leading zeros, refused beyond 64 bits."""
    for t in ('0x00000000000000001', '0x0000000000000000000000000000FFFF', '0xFFFFFFFFFFFFFFFF',
              '0x000000000000000000FFFFFFFFFFFFFFFF', '-0x0000000000000000010', '0x0000',
              '0x10000000000000000', '0x00000000000000000100000000000000000', '0x000G'):
        body = t.lstrip('-')[2:]
        try:
            v = int(body, 16)
        except ValueError:
            v = None
        if v is None or v >= 2 ** 64:
            out.append(('text', t, '-', 'bad'))
        else:
            out.append(('text', t, '-', fmt(grid(Decimal(-v if t.startswith('-') else v)))))


if __name__ == '__main__':
    print("# op a b expected (generated by gen_cases.py; do not edit)")
    for row in cases() + powers.rows:
        print(' '.join(row))
