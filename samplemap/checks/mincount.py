#!/usr/bin/env python3
"""--min-count on the bundled unbiased run of alanine dipeptide.

    samplemap/checks/mincount.py BINDIR SRCDIR

Of its 4000 samples in 10-degree bins, mapbasins finds six basins on the
full map, four of them single bins of one or two samples. The count K
left out is chosen from the statistics, not from the result: a bin of c
samples has its F known to RT / sqrt(c) (the Poisson error of its count),
and mapbasins merges basins across barriers below 0.5 kcal/mol, so a bin
counts only where twice that error is below 0.5 kcal/mol: c >= (2 RT
/ 0.5)^2 = 5.6, K = 6. With it, mapbasins finds the two conformers of the
run, C7eq near (-80, 70) and C5 near (-150, 160), each of many bins and
samples, and no basin of a single bin."""
import csv
import io
import math
import os
import subprocess
import sys
import tempfile

BIN, SRC = sys.argv[1], sys.argv[2]
RUN = os.path.join(SRC, "samplemap", "examples", "ala2_vac_unbiased_stateA_first4000.colvar")
RT = ((1.38062e-23 * 298.0) * 6.0221e23) / 4185.5
K = math.ceil((2 * RT / 0.5) ** 2)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def basins(tmp, args):
    name = os.path.join(tmp, "run.map")
    subprocess.run([os.path.join(BIN, "samplemap")] + args + ["-o", name, RUN], check=True)
    with open(name) as f:
        line1 = f.readline()
    r = subprocess.run([os.path.join(BIN, "mapbasins"), "--csv", name], check=True,
                       capture_output=True, text=True)
    return line1, list(csv.DictReader(io.StringIO(r.stdout)))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        _, full = basins(tmp, [])
        check(sum(b["cells"] == "1" for b in full) >= 2,
              "the full map has single-bin basins to leave out: %d basins" % len(full))
        line1, kept = basins(tmp, ["--min-count", str(K)])
    words = line1.split(", ")
    out = [w for w in words if "left out" in w]
    check(len(out) == 1, "line 1 says what was left out: %s" % line1)
    left = int(out[0].split("(")[1].split()[0])
    found = sorted((float(b["phi"]), float(b["psi"])) for b in kept)
    check(found == [(-150.0, 160.0), (-80.0, 70.0)], "the basins at %s" % found)
    for b in kept:
        samples = float(b["population"]) * (4000 - left)
        check(int(b["cells"]) > 1 and samples >= 100,
              "basin %s: %s cells, %.0f samples" % (b["basin"], b["cells"], samples))
    print("--min-count %d: %s; basins %s"
          % (K, out[0], ", ".join("(%s, %s) %.1f %%" % (b["phi"], b["psi"],
                                                         100 * float(b["population"]))
                                  for b in kept)))
    if failures:
        sys.exit("%d failures" % len(failures))


main()
