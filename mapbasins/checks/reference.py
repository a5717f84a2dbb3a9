#!/usr/bin/env python3
"""A second, plain implementation of the basin definitions of mapbasins,
written from the definitions alone, and a comparison with the program on
generated maps: every field of its CSV output (the basins, the saddles
between touching basins, the basins at a range of temperatures, and paths
on the smaller maps, found there by trying every threshold and every
shortest path), read back as a number, must equal the model's exactly,
once the model's computed numbers are rounded to 12 significant digits as
the program writes them; the enthalpy and the entropy, which the program
sums in wider arithmetic than the model's doubles, to 1e-9 of 1 plus their
size.

Usage: reference.py MAPBASINS [MAPS] [SEED]"""
import math
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

KB, NA, JPERKCAL = 1.38062e-23, 6.0221e23, 4185.5


def reduce(a):
    r = math.fmod(a, 360.0)
    if r < 0:
        r += 360.0
    return 0.0 if r >= 360.0 else r


def plateaus(count, energy, around):
    """Each cell's plateau: the cells of its energy joined to it through
    neighbours of that energy, as a list of cells, by a flood fill."""
    of = [None] * count
    for r in range(count):
        if of[r] is None:
            members, todo = {r}, [r]
            while todo:
                x = todo.pop()
                for y in around(x):
                    if energy[y] == energy[r] and y not in members:
                        members.add(y)
                        todo.append(y)
            for x in members:
                of[x] = sorted(members)
    return of


def descent(order, energy, around):
    """The raw basin (its minimum's rank) of each cell: a cell with a lower
    neighbour goes to the lowest, the first on a tie; a cell of a plateau
    with none goes to the plateau's cell d - 1 steps from one that has, d
    its own steps, measured by a breadth-first search from all of those at
    once; a plateau without a lower neighbour is one minimum, its first
    cell. Each cell's target is found first, then the chains followed."""
    count = len(order)
    of = plateaus(count, energy, around)
    target, stepsof = [None] * count, {}
    for r in range(count):
        plateau = of[r]
        if plateau[0] not in stepsof:
            members = set(plateau)
            frontier = [x for x in plateau if any(energy[y] < energy[x] for y in around(x))]
            steps = {x: 0 for x in frontier}
            while frontier:
                nxt = []
                for x in frontier:
                    for y in around(x):
                        if y in members and y not in steps:
                            steps[y] = steps[x] + 1
                            nxt.append(y)
                frontier = nxt
            stepsof[plateau[0]] = steps
        steps = stepsof[plateau[0]]
        if not steps:
            target[r] = plateau[0]
        elif steps[r] == 0:
            lowest = min(energy[y] for y in around(r))
            target[r] = min(y for y in around(r) if energy[y] == lowest)
        else:
            target[r] = min(y for y in around(r) if steps.get(y) == steps[r] - 1)
    raw = []
    for r in range(count):
        x = r
        while target[x] != x:
            x = target[x]
        raw.append(x)
    return raw


def placecells(rows):
    """The grid of rows (phi, psi, energy, fourth or None): its step, the
    cells by place (the lower energy of a place given twice), the places
    in the order of the cells, and each cell's neighbours."""
    values = sorted(v for r in rows for v in (reduce(r[0]), reduce(r[1])))
    gaps = [b - a for a, b in zip(values, values[1:]) if b - a > 0.001]
    n = round(360.0 / min(gaps))
    step = 360.0 / n
    cells = {}
    for phi, psi, e, f in rows:
        key = (round(reduce(phi) / step) % n, round(reduce(psi) / step) % n)
        if key not in cells or e < cells[key][0]:
            cells[key] = (e, f)
    order = sorted(cells, key=lambda k: (cells[k][0], k[0], k[1]))
    rank = {k: r for r, k in enumerate(order)}

    def around(r):
        i, j = order[r]
        out = set()
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                k = ((i + di) % n, (j + dj) % n)
                if k in rank and rank[k] != r:
                    out.add(rank[k])
        return out

    return step, cells, order, around


def pairsaddles(count, around, label):
    """The saddle between each two touching groups of cells, the cells
    labelled by group: the first of the higher cells of the neighbouring
    pairs across them, by pair (lower label first)."""
    saddle = {}
    for p in range(count):
        for q in around(p):
            if label[p] != label[q]:
                pair = (min(label[p], label[q]), max(label[p], label[q]))
                saddle[pair] = min(saddle.get(pair, count), max(p, q))
    return saddle


def waysout(saddles, basin, nb):
    """Each basin's first way out over the saddles (cell, later, earlier)
    of the raw basins: its saddle cell and the basin across, None for none."""
    out_to = [None] * nb
    out_cell = [None] * nb
    for cell, later, earlier in saddles:
        x, y = basin[later], basin[earlier]
        if x == y:
            continue
        for me, other in ((x, y), (y, x)):
            if out_cell[me] is None or (out_cell[me] == cell and other < out_to[me]):
                out_cell[me], out_to[me] = cell, other
    return out_cell, out_to


def find(d, x):
    while d[x] != x:
        x = d[x]
    return x


def mergebasins(order, energy, around, threshold):
    """Each cell's basin, numbered in the order of their minima, once those
    whose barrier lies below threshold are merged; and the saddles between
    the raw basins, (cell, later, earlier) by cell."""
    raw = descent(order, energy, around)
    saddle = pairsaddles(len(order), around, raw)
    saddles = sorted((cell, later, earlier) for (earlier, later), cell in saddle.items())
    comp = {m: m for m in set(raw)}
    final = dict(comp)
    for cell, later, earlier in saddles:
        a, b = find(comp, earlier), find(comp, later)
        if a == b:
            continue
        survivor, dying = min(a, b), max(a, b)
        across = earlier if a == survivor else later
        comp[dying] = survivor
        if energy[cell] - energy[dying] < threshold:
            final[find(final, dying)] = find(final, across)
    number = {}
    basin = []
    for r in range(len(order)):
        root = find(final, raw[r])
        number.setdefault(root, len(number))
        basin.append(number[root])
    return basin, saddles


def analyse(rows, threshold=0.5, t=298.0):
    """rows: (phi, psi, energy, fourth or None). Returns the basins as CSV
    fields (numbers or None), in output order."""
    step, cells, order, around = placecells(rows)
    energy = [cells[k][0] for k in order]
    basin, saddles = mergebasins(order, energy, around, threshold)
    rt = ((KB * t) * NA) / JPERKCAL
    emin = energy[0]
    nb = max(basin) + 1
    weight, fw, fwt, count, minimum = [0.0] * nb, [0.0] * nb, [0.0] * nb, [0] * nb, [None] * nb
    fourthfrom = [None] * nb  # a basin's fourth numbers are weighed from its first one
    # A basin's weights and energies from its own minimum: its mean energy
    # over its thermal weights, for its enthalpy and entropy.
    ownw, owne = [0.0] * nb, [0.0] * nb
    boltzmann = lambda e, ref: 1.0 if e - ref == 0 else math.exp(-(e - ref) / rt)
    for r in range(len(order)):
        b = basin[r]
        weight[b] += boltzmann(energy[r], emin)
        count[b] += 1
        if minimum[b] is None:
            minimum[b] = r
        own = energy[minimum[b]]
        w = boltzmann(energy[r], own)
        ownw[b] += w
        owne[b] += (energy[r] - own) * w
        f = cells[order[r]][1]
        if f is not None:
            if fourthfrom[b] is None:
                fourthfrom[b] = energy[r]
            w = boltzmann(energy[r], fourthfrom[b])
            fw[b] += w * f
            fwt[b] += w
    total = 0.0
    for r in range(len(order)):
        total += 1.0 if energy[r] - emin == 0 else math.exp(-(energy[r] - emin) / rt)
    rama = lambda a: a - 360.0 if a > 180.0 else a

    def angles(r):
        return [rama(order[r][0] * step), rama(order[r][1] * step)]

    def saddlefields(cell):
        if cell is None:
            return [None, None, None]
        return angles(cell) + [energy[cell] - emin]

    out_cell, out_to = waysout(saddles, basin, nb)
    most = max(weight)
    first = weight.index(most)
    mean = [energy[minimum[b]] + owne[b] / ownw[b] for b in range(nb)]
    result = []
    for b in range(nb):
        i, j = order[minimum[b]]
        result.append([b + 1, rama(i * step), rama(j * step), energy[minimum[b]] - emin, count[b],
                       weight[b] / total, -rt * math.log(weight[b] / most) + 0.0,
                       None if out_cell[b] is None else energy[out_cell[b]] - energy[minimum[b]],
                       None if out_to[b] is None else out_to[b] + 1,
                       fw[b] / fwt[b] if fwt[b] > 0 else None]
                      + saddlefields(out_cell[b]))
        dg = result[-1][6]
        result[-1] += [mean[b] - mean[first], (mean[b] - mean[first] - dg) / t * 1000.0]
    touching = pairsaddles(len(order), around, basin)
    model = {"order": order, "energy": energy, "around": around, "basin": basin,
             "minimum": minimum, "step": step, "angles": angles,
             "saddles": [[a + 1, b + 1] + saddlefields(c) for (a, b), c in sorted(touching.items())]}
    return result, model


def reachable(model, start, allowed):
    """The steps from start to each allowed cell it reaches."""
    steps, frontier = {start: 0}, [start]
    while frontier:
        nxt = []
        for x in frontier:
            for y in model["around"](x):
                if y in allowed and y not in steps:
                    steps[y] = steps[x] + 1
                    nxt.append(y)
        frontier = nxt
    return steps


def bruteforcepath(model, start, end):
    """The path from cell start to cell end of the lowest highest energy,
    tried energy by energy; then of fewest steps; then every path of that
    length, compared by the exact sum of its energies and then by its
    cells. None where none joins them."""
    energy = model["energy"]
    for top in sorted(set(energy)):
        allowed = {r for r in range(len(energy)) if energy[r] <= top}
        if start in allowed and end in allowed and end in reachable(model, start, allowed):
            break
    else:
        return None
    length = reachable(model, start, allowed)[end]
    back = reachable(model, end, allowed)
    best = []

    def walk(path):
        x = path[-1]
        if x == end:
            best.append((sum(Fraction(energy[y]) for y in path), path[:]))
            return
        for y in model["around"](x):
            if back.get(y) == length - len(path):
                walk(path + [y])

    walk([start])
    return min(best)[1]


def nearest(model, phi, psi):
    """The first cell in order of the least periodic distance."""
    def away(a, b):
        d = abs(a - b) % 360.0
        return min(d, 360.0 - d)
    order, step = model["order"], model["step"]
    distance = [away(i * step, phi) ** 2 + away(j * step, psi) ** 2 for i, j in order]
    return distance.index(min(distance))


def temperatures(t1, t2, step):
    """-T T1:T2:STEP: T1 + k STEP, T2 itself where within 1e-9 steps of one."""
    q = (t2 - t1) / step
    whole = math.floor(q + 1e-9)
    ts = [t1 + k * step for k in range(whole + 1)]
    if abs(q - whole) <= 1e-9:
        ts[-1] = t2
    return ts


def twelvedigits(x):
    """The double nearest x rounded to 12 significant digits (the basin
    numbers and counts, whole numbers below 10^12, are kept)."""
    return float("%.12g" % x)


def generate(rng):
    n = rng.choice([4, 6, 8, 12, 24, 36, 72])
    step = 360.0 / n
    minus = rng.random() < 0.5
    rows = []
    for i in range(n):
        for j in range(n):
            if rng.random() < 0.15:
                continue  # a missing cell
            e = round(rng.choice([rng.uniform(0, 6), rng.uniform(0, 1), 1.0]), rng.choice([0, 1, 2]))
            f = round(rng.uniform(-100, 100), 2) if rng.random() < 0.7 else None
            phi, psi = i * step, j * step
            if minus:
                phi, psi = (phi - 360 if phi > 180 else phi), (psi - 360 if psi > 180 else psi)
            rows.append((phi, psi, e, f))
            if rng.random() < 0.05:  # the same cell again, as 360 or -180 may give it
                rows.append((phi + 360.0, psi, round(e + rng.choice([-0.5, 0, 0.5]), 2), f))
    rng.shuffle(rows)
    return rows


def readcsv(text, header):
    lines = text.splitlines()
    if not lines or lines[0] != header:
        return None
    return [[None if x == "" else float(x) for x in line.split(",")] for line in lines[1:]]


def rounded(rows):
    return [[None if x is None else twelvedigits(x) for x in w] for w in rows]


def agree(got, want, loose):
    """Whether the rows agree: exactly, the last loose fields of each to 1e-9
    of 1 plus their size."""
    if got is None or len(got) != len(want):
        return False
    for g, w in zip(got, want):
        cut = len(w) - loose
        if len(g) != len(w) or g[:cut] != w[:cut]:
            return False
        if any(abs(x - y) > 1e-9 * (1.0 + abs(y)) for x, y in zip(g[cut:], w[cut:])):
            return False
    return True


BASINS = ("basin,phi,psi,erel,cells,population,free_energy,barrier,to_basin,fourth,"
          "saddle_phi,saddle_psi,saddle_erel,enthalpy,entropy")
# The fields of a basin compared within a tolerance: the last two.
LOOSE = 2


def checks(rng, rows, threshold, t):
    """(what, arguments, header, the rows the model wants, or None for a
    refusal with its message) of the runs of one map."""
    want, model = analyse(rows, threshold, t)
    out = [("basins", [], BASINS, want),
           ("saddles", ["--saddles"], "basin_a,basin_b,phi,psi,erel", model["saddles"])]
    t1, step = rng.choice([77.0, 298.0, 1000.0]), rng.choice([0.1, 0.5, 10.0, 25.0])
    t2 = t1 + rng.choice([0, 1, 2, 3]) * step + rng.choice([0.0, 0.0, step / 3])
    rowsat = []
    for temperature in temperatures(t1, t2, step):
        rowsat += [[temperature] + b for b in analyse(rows, threshold, temperature)[0]]
    out.append(("temperatures", ["-T", "%r:%r:%r" % (t1, t2, step)], "temperature," + BASINS,
                rowsat))
    if len(model["order"]) > 64:
        return out
    basins = len(model["minimum"])
    for _ in range(3):
        ends, cells = [], []
        for _ in range(2):
            if rng.random() < 0.5:
                b = rng.randrange(basins)
                ends.append(str(b + 1))
            else:
                i, j = model["order"][rng.randrange(len(model["order"]))]
                phi = i * model["step"] + rng.uniform(-0.4, 0.4) * model["step"] + rng.choice([0, -360])
                psi = j * model["step"] + rng.uniform(-0.4, 0.4) * model["step"]
                ends.append("%r,%r" % (phi, psi))
                b = model["basin"][nearest(model, phi, psi)]
            cells.append(model["minimum"][b])
        path = bruteforcepath(model, cells[0], cells[1])
        arg = ends[0] + ":" + ends[1]
        if path is None:
            want = "mapbasins: no path from %s to %s: they are not connected\n" % tuple(ends)
        else:
            e0 = model["energy"][0]
            want = [[k] + model["angles"](c) + [model["energy"][c] - e0] for k, c in enumerate(path)]
        out.append(("path " + arg, ["--path", arg], "step,phi,psi,erel", want))
    return out


def main():
    program = os.path.abspath(sys.argv[1])
    maps = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    failures = runs = paths = 0
    for m in range(maps):
        rows = generate(rng)
        threshold = rng.choice([0.0, 0.3, 0.5, 1.0, 2.0])
        t = rng.choice([298.0, 77.0, 1000.0])
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "m.map")
            with open(path, "w") as fp:
                fp.write("generated map\nphi psi E fourth\n")
                for phi, psi, e, f in rows:
                    fp.write("%r %r %r%s\n" % (phi, psi, e, "" if f is None else " %r" % f))
            for what, args, header, want in checks(rng, rows, threshold, t):
                run = subprocess.run([program, "--csv", "-b", repr(threshold), "-T", repr(t)]
                                     + args + [path], capture_output=True, text=True)
                runs += 1
                if isinstance(want, str):
                    ok = run.returncode == 1 and run.stdout == "" and run.stderr == want
                    got = run.stderr
                else:
                    paths += what.startswith("path")
                    got = readcsv(run.stdout, header)
                    want = rounded(want)
                    loose = LOOSE if header.endswith(BASINS) else 0
                    ok = run.returncode == 0 and agree(got, want, loose)
                if not ok:
                    failures += 1
                    print("FAIL map %d, %s (threshold %g, %g K): status %d %s\n  got  %s\n  want %s"
                          % (m, what, threshold, t, run.returncode, run.stderr.strip(),
                             got if isinstance(got, str) else got[:4] if got else got, want[:4]))
    print("%d maps, %d runs (%d paths), %d failures" % (maps, runs, paths, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
