#!/usr/bin/env python3
"""The enthalpies and entropies of mapbasins against thermodynamics, on maps
made here.

    enthalpy.py MAPBASINS vanthoff | flatwells

vanthoff: on a map of four wells of different depths, widths and shapes,
the slope of ln(p_a / p_b) against 1/T, a central difference of two runs
0.01 K apart, is -(H_a - H_b) / R (d ln Z / d(1/T) = -<E> / R for each
basin's sum over states), H the mean of the two runs' enthalpies: to 1e-6
of it for every pair of basins at 200 and 300 K. The populations are
written to 12 digits, which leave the slope within 4e-7 of itself at worst
for these wells, whose enthalpies lie 0.9 kcal/mol or more apart (checked
too); the central difference is off by some 1e-14.

flatwells: two flat wells of energy 0, of 2 and 6 cells, among cells at
1000 kcal/mol whose weights underflow to 0: the smaller well's enthalpy is
0 and its entropy -R ln 3 (populations 1 : 3 at one energy), -2.18
cal/(mol K), at any temperature: to 1e-9 in JSON and as -2.18 in the
table.

R is the suite's, that of RT = kB T NA / 4185.5."""
import json
import math
import os
import subprocess
import sys
import tempfile

KB, NA, JPERKCAL = 1.38062e-23, 6.0221e23, 4185.5
R = KB * NA / JPERKCAL  # kcal/(mol K)


def angle(a, b):
    d = (a - b) % 360.0
    return min(d, 360.0 - d)


def wellsmap():
    """Four wells on a 10-degree grid: round and narrow, long in psi, wide
    and shallow, and one with a shoulder, under a ceiling of 8 kcal/mol."""
    wells = [(-80, 70, 6.0, 15, 15), (-150, 160, 5.2, 40, 25), (60, -60, 4.3, 30, 30),
             (60, 170, 3.4, 12, 35)]
    rows = []
    for i in range(36):
        for j in range(36):
            phi, psi = i * 10.0, j * 10.0
            e = 8.0
            for p0, s0, depth, wp, ws in wells:
                e -= depth * math.exp(-0.5 * ((angle(phi, p0) / wp) ** 2 + (angle(psi, s0) / ws) ** 2))
            e += 0.6 * math.exp(-0.5 * ((angle(phi, 80) / 10) ** 2 + (angle(psi, 150) / 10) ** 2))
            rows.append((phi, psi, e))
    return rows


def flatwellsmap():
    """A 30-degree grid at 1000 kcal/mol but for a well of 2 cells at phi 0
    and one of 6 at phi 180 and 210, psi 90 to 150, both at 0."""
    small = {(0, 0), (30, 0)}
    large = {(p, s) for p in (180, 210) for s in (90, 120, 150)}
    return [(p, s, 0.0 if (p, s) in small | large else 1000.0)
            for p in range(0, 360, 30) for s in range(0, 360, 30)]


def run(program, path, *args):
    out = subprocess.run([program, *args, path], capture_output=True, text=True)
    if out.returncode != 0 or out.stderr:
        sys.exit("FAIL: %s %s: status %d, %s" % (program, " ".join(args), out.returncode, out.stderr))
    return out.stdout


def vanthoff(program, path):
    failures = pairs = 0
    worst = worstrounding = 0.0
    for t1 in (200.0, 300.0):
        t2 = t1 + 0.01
        runs = [json.loads(run(program, path, "--json", "-T", repr(t))) for t in (t1, t2)]
        basins = [r["basins"] for r in runs]
        if len(basins[0]) < 4 or len(basins[0]) != len(basins[1]):
            print("FAIL at %g K: %d and %d basins, 4 or more wanted"
                  % (t1, len(basins[0]), len(basins[1])))
            return 1
        for a in range(len(basins[0])):
            for b in range(a + 1, len(basins[0])):
                ln = [math.log(x[a]["population"] / x[b]["population"]) for x in basins]
                slope = (ln[1] - ln[0]) / (1.0 / t2 - 1.0 / t1)
                dh = sum(x[a]["enthalpy"] - x[b]["enthalpy"] for x in basins) / 2.0
                want = -dh / R
                off = abs(slope - want) / abs(want)
                worst = max(worst, off)
                pairs += 1
                # The populations' 12 digits, half a unit of the last each,
                # bound the slope's error.
                rounding = 4 * 5e-12 / abs(ln[1] - ln[0])
                worstrounding = max(worstrounding, rounding)
                if off > 1e-6 or rounding > 1e-6:
                    failures += 1
                    print("FAIL %g K, basins %d and %d: slope %.10g, -(H_a - H_b)/R %.10g"
                          % (t1, a + 1, b + 1, slope, want))
    print("%d pairs of basins, the slope within %.2g of -(H_a - H_b)/R at worst, the rounding of the"
          " populations bounding it to %.2g" % (pairs, worst, worstrounding))
    return 1 if failures else 0


def flatwells(program, path):
    failures = 0
    want = -R * math.log(3.0) * 1000.0
    for t in (298.0, 500.0):
        basins = json.loads(run(program, path, "--json", "-T", repr(t)))["basins"]
        table = run(program, path, "-T", repr(t)).splitlines()
        row = table[3].split() if len(table) > 3 else []
        got = (len(basins), basins[0]["population"], basins[0]["enthalpy"], basins[0]["entropy"],
               row[-2:])
        ok = (got[0] == 2 and abs(got[1] - 0.25) <= 1e-12 and got[2] == 0
              and abs(got[3] - want) <= 1e-9 * abs(want) and got[4] == ["0.00", "-2.18"])
        if not ok:
            failures += 1
        print("%s %g K: basins, population, enthalpy, entropy, table's dH dS: %s; entropy wanted %.12g"
              % ("ok  " if ok else "FAIL", t, got, want))
    return 1 if failures else 0


def main():
    program, what = os.path.abspath(sys.argv[1]), sys.argv[2]
    rows = wellsmap() if what == "vanthoff" else flatwellsmap()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "wells.map")
        with open(path, "w") as fp:
            fp.write("wells made by the check\nphi psi E\n")
            for phi, psi, e in rows:
                fp.write("%r %r %r\n" % (phi, psi, e))
        sys.exit(vanthoff(program, path) if what == "vanthoff" else flatwells(program, path))


if __name__ == "__main__":
    main()
