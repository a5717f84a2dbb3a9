#!/usr/bin/env python3
"""The merge of gridfuse written as a plain script, for the benchmark:
merge.py TARGET MAP... writes the same target as gridfuse for maps that
it reads without complaint (same grid, row by row)."""
import sys


def rows(path):
    with open(path) as f:
        lines = f.read().split("\n")[2:]
    table = []
    for line in lines:
        if not line.strip():
            break
        table.append([float(x) for x in line.split()[:3]])
    return table


target, first, *further = sys.argv[1:]
merged = rows(first)
emin, mphi, mpsi = 1.0e10, 0.0, 0.0
for phi, psi, e in merged:
    if e < emin:
        emin, mphi, mpsi = e, phi, psi
for path in further:
    for k, (phi, psi, e) in enumerate(rows(path)):
        if merged[k][2] > e:
            merged[k] = [phi, psi, e]
            if emin > e:
                emin, mphi, mpsi = e, phi, psi
    # After each further map, the minimum's angles go into (-180, 180].
    mphi, mpsi = [a - 360.0 if a > 180.0 else a for a in (mphi, mpsi)]
out = ["MINIMUM: PHI= %.2f  PSI= %.2f  Emin= %.5f kcal/mol\n" % (mphi, mpsi, emin),
       "     phi       psi            Eabs            Erel\n"]
for phi, psi, e in merged:
    e = emin + 10.0 if e - emin > 10.0 else e
    out.append("%10.1f%10.1f%15.2f%15.2f\n" % (phi, psi, e, e - emin))
with open(target, "w") as f:
    f.write("".join(out))
