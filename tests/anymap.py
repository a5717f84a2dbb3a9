#!/usr/bin/env python3
"""One surface written in the layouts maps come in, through every command
line: 0..360 with the 360 edges, -180..180 with the 180 edges, and at bin
centres (-175, -165, ...), each at 10, 5 and 1 degrees (the finer ones far
beyond the dialogue's 1500 rows).

- basinmeter: the same numbers in both conventions; on the 10-degree 0..360
  map the dialogue's numbers; areas, volumes and phi shares that converge,
  as the grid gets finer, on those of the surface itself (integrated here on
  a fine grid of its own).
- mapbasins: the same CSV in both conventions; at bin centres and on finer
  grids the same three basins, their minima within a step of the surface's
  and populations that converge.
- mapplot: the same picture in both conventions, in either view, and the
  centred maps drawn too.
- gridfuse and spinfuse -o: every layout merged, a row for each row of the
  first map, the angles written with the decimals that keep them on their
  grid (two for the centres of 2.5-degree bins), the energies with
  --precision; the merged map of the example, kept to 6 decimals, has the
  basins of the map itself, which the 2 decimals of the dialogue's layout
  split.

Usage: anymap.py BINDIR SRCDIR"""
import math
import os
import subprocess
import sys
import tempfile

bindir, srcdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []

# Three wells of a smooth periodic surface (kcal/mol): alpha-R, beta and
# alpha-L, as in a dipeptide.
WELLS = ((-80.0, -40.0, 3.0, 2.0), (-80.0, 150.0, 2.6, 2.0), (60.0, 40.0, 1.8, 3.0))


def vm(a, centre, kappa):
    return math.exp(kappa * (math.cos(math.radians(a - centre)) - 1.0))


def energy(phi, psi):
    return 6.0 - sum(d * vm(phi, p, k) * vm(psi, q, k) for p, q, d, k in WELLS)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL", what)


def run(program, *args, stdin=None):
    p = subprocess.run([os.path.join(bindir, program)] + list(args), input=stdin,
                       capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def angles(layout, step):
    n = round(360 / step)
    if layout == "0..360":
        return [k * step for k in range(n + 1)]
    if layout == "-180..180":
        return [-180 + k * step for k in range(n + 1)]
    return [-180 + step / 2 + k * step for k in range(n)]


def text(a):
    return ("%.2f" % a).rstrip("0").rstrip(".") if a != int(a) else "%d" % a


def writemap(path, layout, step, rotation=False, shift=0.0, title=None):
    """The surface's energies with six decimals, each from the angles taken
    modulo 360 so that one cell has one text in every layout; an optical
    rotation map holds six numbers a line and no header."""
    title = title or "surface, %s, %g degrees" % (layout, step)
    lines = [] if rotation else [title, "phi psi E"]
    for phi in angles(layout, step):
        for psi in angles(layout, step):
            e = "%.6f" % (energy(phi % 360, psi % 360) + shift)
            if rotation:
                lines.append("%s %s %s 0 0 %.2f" % (text(phi), text(psi), e, phi % 360 / 10))
            else:
                lines.append("%s %s %s" % (text(phi), text(psi), e))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def csvrows(out):
    lines = out.splitlines()
    return [dict(zip(lines[0].split(","), line.split(","))) for line in lines[1:]]


def surfacefigures(cutoffs, step=0.5):
    """Occupied fraction, volume and phi shares of the surface itself below
    each cutoff, by the midpoint rule on a fine grid."""
    n = round(360 / step)
    es = [[energy((i + 0.5) * step, (j + 0.5) * step) for j in range(n)] for i in range(n)]
    emin = min(min(row) for row in es)
    figures = {}
    for c in cutoffs:
        count, volume, parts = 0, 0.0, [0.0, 0.0, 0.0]
        for i in range(n):
            for e in es[i]:
                if e - emin < c:
                    count += 1
                    volume += (e - emin) * step * step
                    parts[int((i + 0.5) * step // 120)] += (e - emin) * step * step
        figures[c] = (count / (n * n), volume, [p / volume for p in parts])
    return figures


def basinmeter_checks(tmp):
    cutoffs = ["1", "2", "4"]
    reference = surfacefigures([1.0, 2.0, 4.0])
    results = {}
    for layout in ("0..360", "-180..180", "centres"):
        for step in (10, 5, 1):
            path = os.path.join(tmp, "b-%s-%d.map" % (layout, step))
            writemap(path, layout, step)
            status, out, err = run("basinmeter", "--csv", path, *cutoffs)
            check(status == 0 and err == "", "basinmeter %s %d: status %d %s" % (layout, step, status, err))
            results[layout, step] = csvrows(out)
    for step in (10, 5, 1):
        a, b = results["0..360", step], results["-180..180", step]
        for ra, rb in zip(a, b):
            for key in ra:
                if key in ("min_phi", "min_psi"):
                    same = (float(ra[key]) - float(rb[key])) % 360 == 0
                else:
                    same = ra[key] == rb[key]
                check(same, "basinmeter %d degrees: %s %s in 0..360, %s in -180..180"
                      % (step, key, ra[key], rb[key]))
        check(a[0]["total_area"] == "129600", "basinmeter %d degrees: total area %s" % (step, a[0]["total_area"]))
    # The dialogue's numbers on the complete 10-degree 0..360 map.
    path = os.path.join(tmp, "b-0..360-10.map")
    dialogue = ""
    for c in cutoffs:
        out = run("basinmeter", stdin="%s\n%s\n" % (path, c))[1]
        dialogue += out.split("(kcal/mol): \n", 1)[1]
    cli = run("basinmeter", path, *cutoffs)[1].split(" kcal/mol\n\n", 1)[1]
    check(cli == dialogue, "basinmeter: the command line's results are not the dialogue's:\n%s\n%s"
          % (cli, dialogue))
    # Convergence on the surface's own figures.
    for layout in ("0..360", "centres"):
        for k, c in enumerate((1.0, 2.0, 4.0)):
            occupied, volume, shares = reference[c]
            errors = []
            for step in (10, 5, 1):
                r = results[layout, step][k]
                errors.append(max(abs(float(r["occupied"]) - occupied),
                                  abs(float(r["volume"]) / volume - 1) / 10,
                                  max(abs(float(r[key]) - s) for key, s in
                                      zip(("phi_0_120", "phi_120_240", "phi_240_360"), shares))))
            print("basinmeter %s below %g: largest error at 10, 5, 1 degrees %s"
                  % (layout, c, " ".join("%.4f" % e for e in errors)))
            check(errors[2] < 0.005 and errors[2] <= errors[0],
                  "basinmeter %s below %g: errors %s at 10, 5 and 1 degrees do not converge"
                  % (layout, c, errors))


def mapbasins_checks(tmp):
    found = {}
    for layout in ("0..360", "-180..180", "centres"):
        for step in (10, 5, 1):
            path = os.path.join(tmp, "b-%s-%d.map" % (layout, step))
            status, out, err = run("mapbasins", "--csv", path)
            check(status == 0 and err == "", "mapbasins %s %d: status %d %s" % (layout, step, status, err))
            found[layout, step] = out
    for step in (10, 5, 1):
        check(found["0..360", step] == found["-180..180", step],
              "mapbasins %d degrees: another CSV in -180..180" % step)
    for layout in ("0..360", "centres"):
        pops = []
        for step in (10, 5, 1):
            rows = csvrows(found[layout, step])
            check(len(rows) == 3, "mapbasins %s %d: %d basins, not 3" % (layout, step, len(rows)))
            for r, (phi, psi, _, _) in zip(rows, WELLS):
                near = all(abs((float(r[k]) - w + 180) % 360 - 180) <= step
                           for k, w in (("phi", phi), ("psi", psi)))
                check(near, "mapbasins %s %d: a minimum at %s, %s, not within a step of %g, %g"
                      % (layout, step, r["phi"], r["psi"], phi, psi))
            pops.append([float(r["population"]) for r in rows])
        print("mapbasins %s: populations at 10, 5, 1 degrees %s" % (layout, pops))
        if len(pops[1]) == len(pops[2]) == 3:
            change = max(abs(a - b) for a, b in zip(pops[1], pops[2]))
            check(change < 0.01, "mapbasins %s: populations at 5 and 1 degrees %s, %s" % (layout, pops[1], pops[2]))


def merged_rows(out):
    return [line.split() for line in out.splitlines()[2:]]


def merge_checks(tmp):
    for layout, step, decimals in (("0..360", 5, 1), ("-180..180", 1, 1), ("centres", 5, 1),
                                   ("centres", 2.5, 2)):
        a = os.path.join(tmp, "m-%s-%g-a.map" % (layout, step))
        b = os.path.join(tmp, "m-%s-%g-b.map" % (layout, step))
        writemap(a, layout, step)
        writemap(b, layout, step, shift=-0.5)
        status, out, err = run("gridfuse", "--precision", "6", "-o", "-", a, b)
        rows = merged_rows(out)
        want = len(angles(layout, step)) ** 2
        check(status == 0 and err == "" and len(rows) == want,
              "gridfuse %s %g: status %d, %d rows for %d: %s" % (layout, step, status, len(rows), want, err))
        for r, phi in zip(rows[:: len(angles(layout, step))], angles(layout, step)):
            check(r[0] == "%.*f" % (decimals, phi), "gridfuse %s %g: phi %s for %g" % (layout, step, r[0], phi))
            break
        check(all(len(r[2].split(".")[1]) == 6 for r in rows[:50]),
              "gridfuse %s %g: energies not with 6 decimals" % (layout, step))
        # The second map lies 0.5 below the first everywhere.
        check(all(abs(float(r[2]) - (energy(float(r[0]) % 360, float(r[1]) % 360) - 0.5)) < 2e-6
                  for r in rows[:: max(1, len(rows) // 500)]),
              "gridfuse %s %g: merged energies are not the lower ones" % (layout, step))
        oa, ob = a + ".or", b + ".or"
        writemap(oa, layout, step, rotation=True)
        writemap(ob, layout, step, rotation=True, shift=-0.5)
        status, out, err = run("spinfuse", "-q", "-g", "-1", "-o", "-", oa, ob)
        rows = merged_rows(out)
        check(status == 0 and err == "" and len(rows) == want,
              "spinfuse %s %g: status %d, %d rows for %d: %s" % (layout, step, status, len(rows), want, err))
        check(all(float(r[0]) >= 0 and len(r[0].split(".")[1]) == decimals for r in rows),
              "spinfuse %s %g: angles not shifted to 0..360 with %d decimals" % (layout, step, decimals))
    # The example's merged map keeps the basins of the map with its energies.
    example = os.path.join(srcdir, "gridfuse", "examples", "ala2_c36m_gbmv_10deg.map")
    counts = {}
    for precision in ("2", "6"):
        merged = os.path.join(tmp, "gbmv-%s.map" % precision)
        run("gridfuse", "-q", "--precision", precision, "-o", merged, example)
        counts[precision] = len(csvrows(run("mapbasins", "--csv", merged)[1]))
    counts["map"] = len(csvrows(run("mapbasins", "--csv", example)[1]))
    check(counts == {"2": 4, "6": 3, "map": 3},
          "mapbasins on the merged example map: %s basins" % counts)


def mapplot_checks(tmp):
    """The same picture of the surface in both conventions, for each view:
    the maps bear one name and title, in folders of their own."""
    for step in (10, 5):
        for view in (["--range", "0"], ["--range", "-180"]):
            svg = {}
            for layout in ("0..360", "-180..180", "centres"):
                folder = os.path.join(tmp, "plot-%s-%d" % (layout, step))
                os.makedirs(folder, exist_ok=True)
                writemap(os.path.join(folder, "surface.map"), layout, step, title="surface")
                p = subprocess.run([os.path.join(bindir, "mapplot")] + view + ["surface.map", "-"],
                                   cwd=folder, capture_output=True, text=True)
                check(p.returncode == 0 and p.stderr == "" and p.stdout.startswith("<"),
                      "mapplot %s %d %s: status %d %s" % (layout, step, view, p.returncode, p.stderr))
                svg[layout] = p.stdout
            check(svg["0..360"] == svg["-180..180"],
                  "mapplot %d degrees %s: another picture in -180..180" % (step, view))


with tempfile.TemporaryDirectory() as tmp:
    basinmeter_checks(tmp)
    mapbasins_checks(tmp)
    merge_checks(tmp)
    mapplot_checks(tmp)
if failures:
    sys.exit("%d failures" % len(failures))
print("all layouts agree")
