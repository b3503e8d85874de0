#!/usr/bin/env python3
"""The parse-table generator of the language compiler.

Reads a grammar (compiler/grammar.txt) and writes prs_tables.h: the LALR(1) tables of a
yacc-style parser for it. Rule 0 is the added start rule ($accept -> start $eof); the grammar's
rules follow from 1 in the order written. Conflicts are settled as yacc settles them: shift over
reduce, the earlier rule over the later; the number of shift/reduce conflicts must match the
grammar's %expect, and reduce/reduce conflicts are refused. Every state that can reduce takes its
most frequent reduction (the earlier rule on a tie) as its default action, so that an error is
found only where no rule can be completed.

Usage: gen_parser.py grammar.txt out_dir
"""
import sys


def fail(msg):
    sys.stderr.write('gen_parser: %s\n' % msg)
    sys.exit(1)


def read_grammar(path):
    tokens = {}
    expect = 0
    rules = []          # (lhs, [symbols], action or None)
    lhs = None
    for lineno, raw in enumerate(open(path, encoding='ascii'), 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        if line.startswith('%token'):
            parts = line.split()[1:]
            if len(parts) % 2:
                fail('%d: %%token needs name number pairs' % lineno)
            for name, num in zip(parts[::2], parts[1::2]):
                tokens[name] = int(num)
            continue
        if line.startswith('%expect'):
            expect = int(line.split()[1])
            continue
        if ':' in line.split()[0:2] or (len(line.split()) > 1 and line.split()[1] == ':'):
            name, rest = line.split(':', 1)
            lhs = name.strip()
            body = rest
        elif line.startswith('|'):
            if lhs is None:
                fail('%d: alternative without a rule' % lineno)
            body = line
        else:
            fail('%d: cannot read %r' % (lineno, line))
        for alt in body.split('|'):
            alt = alt.strip()
            if not alt and body.strip().startswith('|') and alt == '':
                continue
            action = None
            if '@' in alt:
                alt, action = alt.split('@', 1)
                action = action.strip()
            syms = alt.split()
            if not syms:
                fail('%d: empty alternative' % lineno)
            rules.append((lhs, syms, action))
    return tokens, expect, rules


def main():
    if len(sys.argv) != 3:
        fail('usage: gen_parser.py grammar.txt out_dir')
    tokens, expect, rules = read_grammar(sys.argv[1])
    out_dir = sys.argv[2]
    start = rules[0][0]
    nonterms = []
    for lhs, _, _ in rules:
        if lhs not in nonterms:
            nonterms.append(lhs)
    terms = ['$eof', 'error'] + sorted(tokens, key=lambda t: tokens[t])
    term_number = {'$eof': 0, 'error': 256}
    term_number.update(tokens)
    for lhs, syms, _ in rules:
        for s in syms:
            if s not in nonterms and s not in terms:
                fail('unknown symbol %s' % s)
    rules = [('$accept', [start, '$eof'], None)] + rules
    by_lhs = {}
    for i, (lhs, syms, _) in enumerate(rules):
        by_lhs.setdefault(lhs, []).append(i)

    # FIRST sets (the grammar has no empty rules).
    first = {n: set() for n in nonterms}
    changed = True
    while changed:
        changed = False
        for lhs, syms, _ in rules[1:]:
            s = syms[0]
            add = first[s] if s in first else {s}
            if not add <= first[lhs]:
                first[lhs] |= add
                changed = True

    def first_of(sym):
        return first[sym] if sym in first else {sym}

    def closure(kernel):
        items = {k: set(v) for k, v in kernel.items()}
        work = list(items)
        while work:
            r, d = work.pop()
            syms = rules[r][1]
            if d >= len(syms) or syms[d] not in by_lhs:
                continue
            la = first_of(syms[d + 1]) if d + 1 < len(syms) else items[(r, d)]
            for r2 in by_lhs[syms[d]]:
                key = (r2, 0)
                cur = items.setdefault(key, set())
                if not la <= cur:
                    cur |= la
                    work.append(key)
                elif key not in kernel and not cur:
                    work.append(key)
        return items

    # LALR(1) states: LR(0) cores, lookaheads merged and propagated until nothing changes.
    cores = {}
    kernels = []
    trans = []
    def state_for(kernel):
        core = frozenset(kernel)
        if core not in cores:
            cores[core] = len(kernels)
            kernels.append({k: set() for k in kernel})
            trans.append({})
        return cores[core]

    state_for({(0, 0): {'$eof'}})
    kernels[0][(0, 0)] = {'$eof'}
    work = [0]
    while work:
        s = work.pop()
        items = closure(kernels[s])
        moves = {}
        for (r, d), la in items.items():
            syms = rules[r][1]
            if d < len(syms) and syms[d] != '$eof':
                moves.setdefault(syms[d], {}).setdefault((r, d + 1), set()).update(la)
        for sym in sorted(moves, key=str):
            kernel = moves[sym]
            t = state_for(kernel)
            trans[s][sym] = t
            grew = False
            for k, la in kernel.items():
                if not la <= kernels[t][k]:
                    kernels[t][k] |= la
                    grew = True
            if grew or t == len(kernels) - 1 and t not in work:
                if t not in work:
                    work.append(t)

    # Actions.
    n_states = len(kernels)
    sr_conflicts = 0
    action = []          # per state: {terminal: ('s', state) | ('r', rule)}
    default = []
    for s in range(n_states):
        items = closure(kernels[s])
        act = {}
        for sym, t in trans[s].items():
            if sym in terms:
                act[sym] = ('s', t)
        reduces = {}
        for (r, d), la in sorted(items.items()):
            if d == len(rules[r][1]) and r != 0:
                for a in la:
                    if a in act and act[a][0] == 's':
                        sr_conflicts += 1
                        continue
                    if a in reduces and reduces[a] != r:
                        fail('reduce/reduce conflict in state %d on %s (rules %d, %d)'
                             % (s, a, reduces[a], r))
                    reduces[a] = r
        counts = {}
        for a, r in reduces.items():
            counts[r] = counts.get(r, 0) + 1
        d = 0
        if counts:
            d = min(counts, key=lambda r: (-counts[r], r))
        for a, r in reduces.items():
            if r != d:
                act[a] = ('r', r)
        action.append(act)
        default.append(d)
    if sr_conflicts != expect:
        fail('%d shift/reduce conflicts, %%expect says %d' % (sr_conflicts, expect))

    actions = sorted({a for _, _, a in rules if a})
    out = []
    out.append('// Generated by tools/parsegen/gen_parser.py from compiler/grammar.txt: do not edit.')
    out.append('#pragma once')
    out.append('')
    out.append('namespace prs_tables {')
    out.append('')
    out.append('constexpr int kStates = %d, kRules = %d, kTerminals = %d, kNonterminals = %d;'
               % (n_states, len(rules), len(terms), len(nonterms)))
    out.append('')
    out.append('// Rule actions.')
    out.append('enum Action : unsigned char {')
    out.append('  actNone = 0,')
    for i, a in enumerate(actions, 1):
        out.append('  act_%s = %d,' % (a, i))
    out.append('};')
    out.append('')
    out.append('// Terminal index of a token number: 0 end of input, 1 error, then 257 upwards.')
    out.append('constexpr int TerminalOf(int token) {')
    out.append('  return token == 0 ? 0 : token == 256 ? 1 : (token >= %d && token <= %d) ? token - 255 : -1;'
               % (min(tokens.values()), max(tokens.values())))
    out.append('}')
    for name in terms[2:]:
        if term_number[name] - 255 != terms.index(name):
            fail('token numbers must run from 257 without gaps')
    out.append('')
    out.append('struct Rule {')
    out.append('  unsigned char lhs;      // nonterminal index')
    out.append('  unsigned char length;')
    out.append('  unsigned char action;')
    out.append('};')
    out.append('static const Rule kRuleTable[kRules] = {')
    for i, (lhs, syms, a) in enumerate(rules):
        lhs_index = nonterms.index(lhs) if lhs in nonterms else 0
        out.append('  {%d, %d, %s},  // %d %s : %s' % (lhs_index, len(syms), 'act_' + a if a else 'actNone',
                                                   i, lhs, ' '.join(syms)))
    out.append('};')
    out.append('')
    out.append('// Per state and terminal: 0 the default action, s + 1 shift to state s, -r reduce by rule r.')
    out.append('static const short kAction[kStates][kTerminals] = {')
    for s in range(n_states):
        row = []
        for t in terms:
            a = action[s].get(t)
            row.append(0 if a is None else (a[1] + 1 if a[0] == 's' else -a[1]))
        out.append('  {' + ', '.join(str(v) for v in row) + '},')
    out.append('};')
    out.append('')
    out.append('// Per state: the default reduction (0 none: an error); whether it reads a token first.')
    out.append('static const unsigned char kDefault[kStates] = {' + ', '.join(str(d) for d in default) + '};')
    out.append('static const bool kReads[kStates] = {' +
               ', '.join('true' if action[s] else 'false' for s in range(n_states)) + '};')
    out.append('')
    out.append('// Per state and nonterminal: the state to go to (-1 none).')
    out.append('static const short kGoto[kStates][kNonterminals] = {')
    for s in range(n_states):
        out.append('  {' + ', '.join(str(trans[s].get(n, -1)) for n in nonterms) + '},')
    out.append('};')
    out.append('')
    out.append('}  // namespace prs_tables')
    with open(out_dir + '/prs_tables.h', 'w', encoding='ascii') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
