#!/usr/bin/env python3
"""A second block analysis, written from the definitions alone, against
mapbasins --blocks on generated free-energy maps and block tables of
sampled counts (some cells empty in some blocks, some in all): each basin's
population, free energy (from the map's most populated basin), barrier
(saddle cell over minimum cell) and fourth-number average, from all blocks
and in each block; the standard error sqrt(sum (x - mean)^2 / (n (n - 1)))
over the n blocks that define a figure; the path's heights forward and
back; the populations with the blocks merged into every M dividing N and
the note of an error still growing; the populations and free energies from
the first and the last k blocks. The basins, their minima, saddles and
paths are the program's (other checks test them): read from its JSON and
its cells file. Values to 1e-9 of 1 plus their size, counts exactly.

Usage: blockreference.py MAPBASINS [MAPS] [SEED]"""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

STEP, T = 30, 300.0
NOTE = ("the standard error still grows with longer blocks: the blocks may be "
        "too short to be independent")


def generate(rng, correlated):
    """A map of a few periodic wells with noise, most rows with a fourth
    number (or none of them), and the weights of a run on it in N blocks: counts drawn about
    exp(-F/RT), the wells of one half of the map shifted in each block (in
    a correlated run, by stretches of an eighth of the run), and in some
    runs a weight of its own for each sample (a reweighted run)."""
    # Wells of their own widths: the deepest is not always the most populated.
    wells = [(rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(1, 4), rng.uniform(0.1, 1.5))
             for _ in range(rng.randint(2, 4))]
    cells, missing = {}, rng.choice([0.2, 0.2, 0.2, 1.0])
    for phi in range(0, 360, STEP):
        for psi in range(0, 360, STEP):
            f = 6.0 + rng.uniform(0, 0.3)
            for a, b, d, width in wells:
                r2 = (1 - math.cos(math.radians(phi - a))) + (1 - math.cos(math.radians(psi - b)))
                f -= d * math.exp(-r2 / width)
            fourth = None if rng.random() < missing else round(rng.uniform(-50, 50), 3)
            cells[(phi, psi)] = (round(f, 4), fourth)
    fmin = min(f for f, _ in cells.values())
    cells = {k: (round(f - fmin, 4), q) for k, (f, q) in cells.items()}
    blocks = rng.choice([40, 48] if correlated else [4, 6, 10, 16, 24, 40, 48])
    samples = rng.choice([300, 3000, 20000])
    weighted = rng.random() < 0.5
    table = {}
    # Shifts that last an eighth of the run make blocks too short to be
    # independent, which the blocking analysis is to note. (With 8 groups
    # the note needs more than 33 blocks: below that, se(N) cannot fall far
    # enough under se(8) even for groups of one value.)
    stretch, size = 1, 0.3
    if correlated:
        stretch, size, samples = blocks // 8, 1.0, 50000
    shifts = [rng.uniform(-size, size) for _ in range(blocks)]
    for k in range(blocks):
        shift = shifts[k // stretch]
        for key, (f, _) in cells.items():
            mean = samples / blocks * math.exp(-(f + shift * (key[0] < 180)) / 0.596) / 40.0
            count = poisson(rng, mean)
            w = count * rng.uniform(0.5, 2.0) if weighted else float(count)
            table.setdefault(key, [0.0] * blocks)[k] = w
    table = {k: v for k, v in table.items() if any(v)}
    return cells, blocks, table


def poisson(rng, mean):
    if mean > 50:
        return max(0, int(round(rng.gauss(mean, math.sqrt(mean)))))
    limit, k, p = math.exp(-mean), 0, rng.random()
    while p > limit:
        k += 1
        p *= rng.random()
    return k


def estimate(values):
    """n and the standard error over the n values that are not None (None
    for n < 2)."""
    xs = [x for x in values if x is not None]
    n = len(xs)
    if n < 2:
        return n, None
    m = sum(xs) / n
    return n, math.sqrt(sum((x - m) ** 2 for x in xs) / (n * (n - 1)))


def logratio(rt, x, y):
    return -rt * math.log(x / y) if x > 0 and y > 0 else None


def figures(model, w):
    """Each basin's population, free energy, barrier and fourth number
    from weights w of the cells (a dict; a cell not in it weighs 0)."""
    nb = len(model["basins"])
    weight, fw, fwt = [0.0] * nb, [0.0] * nb, [0.0] * nb
    for key, b in model["basin"].items():
        x = w.get(key, 0.0)
        weight[b] += x
        q = model["cells"][key][1]
        if q is not None:
            fw[b] += x * q
            fwt[b] += x
    total, rt, most = sum(weight), model["rt"], model["most"]
    out = []
    for b, basin in enumerate(model["basins"]):
        saddle = basin["saddle"]
        out.append({
            "population": weight[b] / total if total > 0 else None,
            "free_energy": logratio(rt, weight[b], weight[most]),
            "barrier": None if saddle is None else
            logratio(rt, w.get(saddle, 0.0), w.get(basin["minimum"], 0.0)),
            "fourth": fw[b] / fwt[b] if fwt[b] > 0 else None})
    return out


def blocksums(table, first, last):
    return {k: sum(v[first:last]) for k, v in table.items()}


def close(got, want):
    if want is None or got is None:
        return got is None and want is None
    return abs(got - want) <= 1e-9 * (1 + abs(want))


class Checker:
    def __init__(self):
        self.failures = self.compared = 0

    def same(self, what, got, want):
        self.compared += 1
        ok = close(got, want) if isinstance(want, float) or want is None else got == want
        if not ok:
            self.failures += 1
            if self.failures <= 20:
                print("FAIL %s: got %r, want %r" % (what, got, want))

    def figure(self, what, obj, name, all_value, each, blocks):
        n, se = estimate(each)
        self.same(what + " " + name, obj.get(name), all_value)
        self.same(what + " " + name + "_se", obj.get(name + "_se", "missing"), se)
        self.same(what + " " + name + "_blocks", obj.get(name + "_blocks"),
                  n if n < blocks else None)


def key(phi, psi):
    return (int(round(phi)) % 360, int(round(psi)) % 360)


def readmodel(program, tmp, cells, out):
    """The basins as the program found them, with the rest of the model
    computed here: RT, the basin of each cell and the most populated
    basin of the map, from its free energies."""
    subprocess.run([program, "-c", os.path.join(tmp, "c.map"), "m.map"], cwd=tmp,
                   capture_output=True, text=True, check=True)
    basin = {}
    with open(os.path.join(tmp, "c.map")) as fp:
        for line in fp.read().splitlines()[2:]:
            phi, psi, _, b = line.split()
            basin[key(float(phi), float(psi))] = int(b) - 1
    basins = [{"minimum": key(b["phi"], b["psi"]),
               "saddle": None if b["saddle_phi"] is None else key(b["saddle_phi"], b["saddle_psi"])}
              for b in out["basins"]]
    rt = out["rt"]
    weights = [0.0] * len(basins)
    for k, b in basin.items():
        weights[b] += math.exp(-cells[k][0] / rt)
    most = max(range(len(basins)), key=lambda b: (weights[b], -b))
    return {"cells": cells, "basin": basin, "basins": basins, "rt": rt, "most": most}


def runjson(program, tmp, args):
    run = subprocess.run([program, "--json", "--blocks", "t.blocks"] + args + ["m.map"], cwd=tmp,
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit("mapbasins %s: status %d: %s" % (args, run.returncode, run.stderr))
    return json.loads(run.stdout), run.stderr


def checkbasins(c, model, out, table, blocks, hasfourth):
    allf = figures(model, blocksums(table, 0, blocks))
    each = [figures(model, blocksums(table, k, k + 1)) for k in range(blocks)]
    names = ["population", "free_energy", "barrier"] + (["fourth"] if hasfourth else [])
    for b, obj in enumerate(out["basins"]):
        for name in names:
            c.figure("basin %d" % (b + 1), obj, name, allf[b][name],
                     [e[b][name] for e in each], blocks)
        if not hasfourth:
            c.same("basin %d fourth_se" % (b + 1), obj.get("fourth_se", "absent"), "absent")


def pathheights(model, path, w):
    top = max(path, key=lambda k: (model["cells"][k][0], k))
    if any(w.get(k, 0.0) <= 0 for k in path):
        return None, None
    rt = model["rt"]
    return logratio(rt, w[top], w[path[0]]), logratio(rt, w[top], w[path[-1]])


def checkpath(c, model, out, table, blocks):
    path = [key(s["phi"], s["psi"]) for s in out["path"]]
    allh = pathheights(model, path, blocksums(table, 0, blocks))
    each = [pathheights(model, path, blocksums(table, k, k + 1)) for k in range(blocks)]
    for i, name in enumerate(["barrier_forward", "barrier_back"]):
        c.figure("path", out, name, allh[i], [e[i] for e in each], blocks)


def checkblocking(c, model, out, note, table, blocks):
    rows, se = [], {}
    for m in [m for m in range(2, blocks + 1) if blocks % m == 0]:
        per = blocks // m
        merged = {k: [sum(v[g * per:(g + 1) * per]) for g in range(m)] for k, v in table.items()}
        allp = figures(model, blocksums(merged, 0, m))
        each = [figures(model, blocksums(merged, g, g + 1)) for g in range(m)]
        for b in range(len(model["basins"])):
            _, s = estimate([e[b]["population"] for e in each])
            se[(m, b)] = s
            rows.append({"blocks": m, "basin": b + 1, "population": allp[b]["population"],
                         "population_se": s})
    c.same("blocking rows", len(out["blocking"]), len(rows))
    for got, want in zip(out["blocking"], rows):
        for name in want:
            c.same("blocking %d basin %d %s" % (want["blocks"], want["basin"], name),
                   got.get(name), want[name])
    tested = [m for m in range(8, blocks) if blocks % m == 0][:1]
    grows = any(se[(m, b)] is not None and se[(blocks, b)] is not None and
                se[(m, b)] - se[(blocks, b)] > 2 * se[(m, b)] / math.sqrt(2 * (m - 1))
                for m in tested for b in range(len(model["basins"])))
    c.same("blocking note", note, "mapbasins: t.blocks: %s\n" % NOTE if grows else "")


def checkconvergence(c, model, out, table, blocks):
    rows = []
    for direction in ("forward", "backward"):
        for k in range(1, blocks + 1):
            w = blocksums(table, 0, k) if direction == "forward" else \
                blocksums(table, blocks - k, blocks)
            for b, f in enumerate(figures(model, w)):
                rows.append({"direction": direction, "blocks": k, "basin": b + 1,
                             "population": f["population"], "free_energy": f["free_energy"]})
    c.same("convergence rows", len(out["convergence"]), len(rows))
    for got, want in zip(out["convergence"], rows):
        for name in want:
            c.same("convergence %s %d basin %d %s" % (want["direction"], want["blocks"],
                                                      want["basin"], name),
                   got.get(name), want[name])


def write(tmp, cells, blocks, table):
    with open(os.path.join(tmp, "m.map"), "w") as fp:
        fp.write("generated map\nphi psi F at %g K\n" % T)
        for (phi, psi), (f, q) in sorted(cells.items()):
            fp.write("%d %d %r%s\n" % (phi, psi, f, "" if q is None else " %r" % q))
    with open(os.path.join(tmp, "t.blocks"), "w") as fp:
        fp.write("generated table, %d blocks\n" % blocks)
        fp.write("phi psi " + " ".join("w%d" % (k + 1) for k in range(blocks)) + "\n")
        for (phi, psi), v in sorted(table.items()):
            fp.write("%d %d %s\n" % (phi, psi, " ".join(repr(x) for x in v)))


def main():
    program = os.path.abspath(sys.argv[1])
    maps = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    c, marked, notes, shallow, plain = Checker(), 0, 0, 0, 0
    for m in range(maps):
        cells, blocks, table = generate(rng, m % 5 == 4)
        with tempfile.TemporaryDirectory() as tmp:
            write(tmp, cells, blocks, table)
            out, _ = runjson(program, tmp, [])
            model = readmodel(program, tmp, cells, out)
            shallow += model["most"] != 0
            hasfourth = any(q is not None for _, q in cells.values())
            plain += not hasfourth
            checkbasins(c, model, out, table, blocks, hasfourth)
            marked += sum("barrier_blocks" in b for b in out["basins"])
            last = len(out["basins"])
            if last > 1:
                pout, _ = runjson(program, tmp, ["--path", "1:%d" % last])
                checkpath(c, model, pout, table, blocks)
            bout, note = runjson(program, tmp, ["--blocking"])
            notes += note != ""
            checkblocking(c, model, bout, note, table, blocks)
            cout, _ = runjson(program, tmp, ["--convergence"])
            checkconvergence(c, model, cout, table, blocks)
    print("%d maps, %d values compared, %d barriers from fewer blocks, %d notes, %d maps "
          "most populated in a basin above the lowest, %d without fourth numbers, %d failures"
          % (maps, c.compared, marked, notes, shallow, plain, c.failures))
    # A run that never meets a figure from fewer blocks, the note both given
    # and not, a most populated basin other than the lowest, or a map
    # without fourth numbers, tests less than it says.
    if marked == 0 or not 0 < notes < maps or shallow == 0 or plain == 0 or c.failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
