#!/usr/bin/env python3
"""Independent model of a basinmeter run, in Python doubles summed in the
same order, used to write and check the expected standard output of the
golden cases.

    python3 reference.py CASE...   prints "ok" or "DIFFERS" for each case,
                                   and ends with status 1 if any differs

It models the dialogue, not the command line, nor sums beyond a double.
"""
import os
import re
import sys

NAMEP = 'Write name on UNIRAS map file: '
CUTP = 'Write relative energy cutoff (kcal/mol): '
REAL = re.compile(r'\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?')


def numbers(line):
    vals = []
    for tok in line.split():
        try:
            vals.append(float(tok))
        except ValueError:
            break
    return vals[:4]


def quotient(label, a, b):
    if b == 0.0:
        return label + '%10s\n\n' % 'nan'
    return label + '%10.3f\n\n' % (a / b)


def expected(case):
    stdin = os.path.join(case, 'stdin')
    answers = open(stdin).read().split('\n')[:-1] if os.path.exists(stdin) else []
    out = NAMEP
    if not answers:
        return out + 'Empty input line.\n'
    name = answers.pop(0)
    out += '\n'
    rows = []
    path = os.path.join(case, 'in', name)
    if os.path.isfile(path):
        out += 'UNIRAS map file %s opened for read-only access\n\n' % name
        lines = open(path).read().split('\n')[2:]
        for line in lines:
            if line.strip() == '':
                break
            v = numbers(line)
            if len(v) < 3 or len(rows) == 1500:
                return out
            rows.append(v)
    emin, mphi, mpsi = 1.0e10, 0.0, 0.0
    for phi, psi, e, *_ in rows:
        if e < emin:
            emin, mphi, mpsi = e, phi, psi
    out += '\nMINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol\n\n' % (mphi, mpsi, emin)
    while True:
        out += CUTP
        if not answers:
            return out + 'Empty input line.\n'
        m = REAL.match(answers.pop(0))
        if m:
            cutoff = float(m.group(0))
            break
        out += 'Invalid numeric value.\n'
    out += '\n'
    area = total = esum = 0.0
    rng = [0.0, 0.0, 0.0]
    for phi, psi, e, *_ in rows:
        if phi == 360.0 or psi == 360.0:
            continue
        e -= emin
        if e < cutoff:
            area += 100.0
            esum += e
            for k, lo in enumerate((0.0, 120.0, 240.0)):
                if lo <= phi < lo + 120.0:
                    rng[k] += e
        total += 100.0
    out += '         AREA of potential energy surface: %10.3f\n\n' % area
    out += '   TOTAL AREA of potential energy surface: %10.3f\n\n' % total
    out += quotient('OCCUPIED AREA of potential energy surface: ', area, total)
    out += '    3D VOLUME of potential energy surface: %10.3f\n\n' % (esum * 100.0)
    for k, label in enumerate(('  0; 120', '120; 240', '240; 360')):
        out += quotient('    phi [%s[: ' % label, rng[k], esum)
    return out


differing = 0
for case in sys.argv[1:]:
    path = os.path.join(case, 'stdout')
    have = open(path).read() if os.path.exists(path) else ''
    same = expected(case) == have
    differing += not same
    print('ok      ' if same else 'DIFFERS ', case)
sys.exit(1 if differing else 0)
