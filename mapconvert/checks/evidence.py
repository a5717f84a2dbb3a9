#!/usr/bin/env python3
"""mapconvert on the bundled grids and through the programs that read its
output.

    mapconvert/checks/evidence.py BINDIR SRCDIR bundled|conventions|dialogues

bundled      the 60 x 60 PLUMED grid gives mapbasins -b 0 the minima of the
             data's SOURCES.md, and the one-angle file its profile, which
             torsionpop reads
conventions  the same grid in radians and in degrees, as a PLUMED file and
             as plain and CSV columns, and with --range 0 and -180, gives
             the same cells
dialogues    a 10-degree grid in radians from -pi, written with --complete
             --range 0, is read by the dialogues of basinmeter and gridfuse
             as the suite's own complete map of the same energies is"""
import math
import os
import subprocess
import sys
import tempfile

BIN, SRC, MODE = sys.argv[1:4]
BIN, SRC = os.path.abspath(BIN), os.path.abspath(SRC)
EXAMPLES = os.path.join(SRC, "mapconvert", "examples")
GRID = os.path.join(EXAMPLES, "ala2_vac_fes_phipsi_60x60.dat")
PROFILE = os.path.join(EXAMPLES, "ala2_vac_metad_phi_1d_fes.dat")
failed = False


def check(ok, what):
    global failed
    if not ok:
        print("FAIL: " + what)
        failed = True


def run(program, *args, stdin=None, cwd=None):
    p = subprocess.run([os.path.join(BIN, program)] + list(args), input=stdin, cwd=cwd,
                       capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def convert(tmp, name, *args):
    out = os.path.join(tmp, name)
    status, _, err = run("mapconvert", "-o", out, *args)
    check(status == 0 and err == "", "mapconvert %s: status %d %s" % (" ".join(args), status, err))
    with open(out) as f:
        return f.read()


def cells(text):
    """Line 1 of a map, and its cells: (phi, psi) modulo 360 -> F as written."""
    lines = text.splitlines()
    found = {}
    for line in lines[2:]:
        phi, psi, f = line.split()
        key = (round(float(phi)) % 360, round(float(psi)) % 360)
        check(key not in found, "cell %s twice" % (key,))
        found[key] = f
    return lines[0], found


def bundled(tmp):
    convert(tmp, "fes.map", GRID)
    status, out, err = run("mapbasins", "-b", "0", "--csv", os.path.join(tmp, "fes.map"))
    check(status == 0, "mapbasins: status %d %s" % (status, err))
    rows = [r.split(",") for r in out.splitlines()[1:]]
    want = [(-144, 156, 0.0), (-78, 60, 0.043), (60, -42, 1.754)]
    got = [(float(r[1]), float(r[2]), float(r[3])) for r in rows]
    check(len(got) == 3, "mapbasins -b 0: %d basins, not C5, C7eq and C7ax" % len(got))
    for (phi, psi, erel), (gphi, gpsi, gerel) in zip(want, got):
        check(gphi == phi and gpsi == psi and abs(gerel - erel) <= 0.001,
              "minimum %g %g %g, not %g %g %g" % (gphi, gpsi, gerel, phi, psi, erel))

    text = convert(tmp, "phi.tor", PROFILE)
    records = [r.split() for r in text.splitlines()[1:]]
    check(len(records) == 89, "%d records in the profile, not 89" % len(records))
    check([r[0] for r in records] == ["b%d" % k for k in range(1, 90)], "labels not b1..b89")
    angle = [float(r[1]) for r in records]
    f = [float(r[2]) for r in records]
    check(angle == sorted(angle) and -180 < angle[0] and angle[-1] <= 180,
          "angles not ascending in (-180, 180]")
    low = f.index(min(f))
    check(f[low] == 0.0 and abs(angle[low] + 78.88) < 0.005,
          "minimum %g at %g, not 0 at -78.88" % (f[low], angle[low]))
    high = f.index(max(f))
    check(abs(f[high] - 61.179 / 4.184) < 0.001 and abs(angle[high] - 127.42) < 0.005,
          "maximum %g at %g, not 61.179 kJ/mol at 127.42" % (f[high], angle[high]))
    n = len(f)
    minima = [(round(angle[k], 2), round(f[k], 3)) for k in range(n)
              if f[k] < f[k - 1] and f[k] < f[(k + 1) % n]]
    check(minima == [(-151.69, 1.039), (-127.42, 1.35), (-78.88, 0.0), (62.7, 1.534)],
          "local minima %s" % minima)
    status, out, err = run("torsionpop", "phi.tor", "phi.pop", "300", cwd=tmp)
    check(status == 0 and "SUM(pi)         = 1.00000" in out,
          "torsionpop: status %d, %s" % (status, err))
    with open(os.path.join(tmp, "phi.pop")) as pop:
        pairs = [l.split() for l in pop.read().splitlines()[1:]]
        pairs = [p for p in pairs if len(p) == 2 and p[0][-1].isdigit()]
        check([float(p[0]) for p in pairs] == [round(a, 1) for a in angle],
              "torsionpop wrote no population at each angle of the profile")


def conventions(tmp):
    with open(GRID) as f:
        rows = [l.split() for l in f if l.strip() and not l.startswith("#")]
    degrees = ["%.9f %.9f %s\n" % (float(a) * 180 / math.pi, float(b) * 180 / math.pi, v)
               for a, b, v in rows]
    plain, csv, radians = (os.path.join(tmp, n) for n in ("deg.txt", "deg.csv", "rad.txt"))
    with open(plain, "w") as f:
        f.write("".join(degrees))
    with open(csv, "w") as f:
        f.write("phi,psi,ff\n" + "".join(l.replace(" ", ",") for l in degrees))
    with open(radians, "w") as f:
        f.write("".join("%s %s %s\n" % tuple(r) for r in rows))
    head, reference = cells(convert(tmp, "ref.map", GRID))
    check(len(reference) == 3600, "%d cells, not 3600" % len(reference))
    for name, args in [("range 0", ["--range", "0", GRID]),
                       ("range -180", ["--range", "-180", GRID]),
                       ("plain degrees", ["-c", "1,2,3", "--unit", "kj", plain]),
                       ("CSV degrees", ["-c", "phi,psi,ff", "--unit", "kj", csv]),
                       ("plain radians", ["-c", "1,2,3", "--unit", "kj", "--angles", "rad",
                                          radians])]:
        _, got = cells(convert(tmp, "other.map", *args))
        check(got == reference, "%s: other cells than the PLUMED grid's" % name)
    text = convert(tmp, "zero.map", "--range", "0", GRID)
    phis = [float(l.split()[0]) for l in text.splitlines()[2:]]
    check(min(phis) == 0 and max(phis) == 354, "--range 0: phi from %g to %g" % (min(phis), max(phis)))


def dialogues(tmp):
    """The vacuum map of the suite (0..360 in 10 degrees, edges repeated)
    written as a PLUMED grid of 36 x 36 nodes from -pi in radians, phi
    fastest, then converted back with the energies as they are."""
    vacuum = os.path.join(SRC, "gridfuse", "examples", "ala2_c36m_vacuum_10deg.map")
    gbmv = os.path.join(SRC, "gridfuse", "examples", "ala2_c36m_gbmv_10deg.map")
    energy = {}
    with open(vacuum) as f:
        for line in f.read().splitlines()[2:]:
            phi, psi, e = line.split()
            energy[(int(float(phi)) % 360, int(float(psi)) % 360)] = e
    grid = "#! FIELDS phi psi ff\n"
    for a in ("phi", "psi"):
        grid += "#! SET min_%s -pi\n#! SET max_%s pi\n#! SET nbins_%s 36\n#! SET periodic_%s true\n" % (
            a, a, a, a)
    for j in range(36):
        grid += "".join(" %f %f %s\n" % (math.radians(-180 + 10 * i), math.radians(-180 + 10 * j),
                                         energy[((-180 + 10 * i) % 360, (-180 + 10 * j) % 360)])
                        for i in range(36))
        grid += "\n" if j < 35 else ""
    with open(os.path.join(tmp, "vac.dat"), "w") as f:
        f.write(grid)
    text = convert(tmp, "vac.map", "--unit", "kcal", "--absolute", "--complete", "--range", "0",
                   os.path.join(tmp, "vac.dat"))
    with open(vacuum) as f:
        want = [l.split() for l in f.read().splitlines()[2:]]
    got = [l.split() for l in text.splitlines()[2:]]
    check(len(got) == 1369 and [[float(x) for x in r] for r in got] ==
          [[float(x) for x in r] for r in want],
          "the converted grid is not the 37 x 37 rows of the vacuum map")
    os.symlink(vacuum, os.path.join(tmp, "orig.map"))
    os.symlink(gbmv, os.path.join(tmp, "gbmv.map"))
    outs = {}
    for name in ("orig.map", "vac.map"):
        status, out, err = run("basinmeter", stdin=name + "\n5\n", cwd=tmp)
        check(status == 0 and "TOTAL AREA of potential energy surface: 129600.000" in out,
              "basinmeter's dialogue on %s: status %d %s" % (name, status, err))
        outs[name] = out.replace(name, "MAP")
        status, out, err = run("gridfuse", stdin="%s\ngbmv.map\n\nmerged-%s\n" % (name, name),
                               cwd=tmp)
        check(status == 0, "gridfuse's dialogue on %s: status %d %s" % (name, status, err))
    check(outs["orig.map"] == outs["vac.map"],
          "basinmeter's dialogue measures the converted map otherwise")
    with open(os.path.join(tmp, "merged-orig.map")) as a, open(
            os.path.join(tmp, "merged-vac.map")) as b:
        check(a.read() == b.read(), "gridfuse's dialogue merges the converted map otherwise")


with tempfile.TemporaryDirectory() as tmp:
    {"bundled": bundled, "conventions": conventions, "dialogues": dialogues}[MODE](tmp)
sys.exit(1 if failed else 0)
