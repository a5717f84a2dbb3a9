#!/usr/bin/env python3
"""A second, plain implementation of the basin definitions of mapbasins,
written from the definitions alone, and a comparison with the program on
generated maps: every field of its CSV output, read back as a number, must
equal the model's exactly, once the model's computed numbers are rounded to
12 significant digits as the program writes them.

Usage: reference.py MAPBASINS [MAPS] [SEED]"""
import math
import os
import random
import subprocess
import sys
import tempfile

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
    target = [None] * count
    for r in range(count):
        plateau = of[r]
        exits = [x for x in plateau if any(energy[y] < energy[x] for y in around(x))]
        if not exits:
            target[r] = plateau[0]
            continue
        steps = {x: 0 for x in exits}
        frontier = exits
        while frontier:
            nxt = []
            for x in frontier:
                for y in around(x):
                    if y in plateau and y not in steps:
                        steps[y] = steps[x] + 1
                        nxt.append(y)
            frontier = nxt
        if steps[r] == 0:
            lowest = min(energy[y] for y in around(r))
            target[r] = min(y for y in around(r) if energy[y] == lowest)
        else:
            target[r] = min(y for y in around(r) if y in plateau and steps[y] == steps[r] - 1)
    raw = []
    for r in range(count):
        x = r
        while target[x] != x:
            x = target[x]
        raw.append(x)
    return raw


def analyse(rows, threshold=0.5, t=298.0):
    """rows: (phi, psi, energy, fourth or None). Returns the basins as CSV
    fields (numbers or None), in output order."""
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
    energy = [cells[k][0] for k in order]

    def around(r):
        i, j = order[r]
        out = set()
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                k = ((i + di) % n, (j + dj) % n)
                if k in rank and rank[k] != r:
                    out.add(rank[k])
        return out

    raw = descent(order, energy, around)
    saddle = {}
    for p in range(len(order)):
        for q in around(p):
            if raw[p] != raw[q]:
                pair = (min(raw[p], raw[q]), max(raw[p], raw[q]))
                saddle[pair] = min(saddle.get(pair, len(order)), max(p, q))
    saddles = sorted((cell, later, earlier) for (earlier, later), cell in saddle.items())
    comp = {m: m for m in set(raw)}
    final = dict(comp)

    def find(d, x):
        while d[x] != x:
            x = d[x]
        return x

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
    rt = ((KB * t) * NA) / JPERKCAL
    emin = energy[0]
    nb = len(number)
    weight, fw, fwt, count, minimum = [0.0] * nb, [0.0] * nb, [0.0] * nb, [0] * nb, [None] * nb
    fourthfrom = [None] * nb  # a basin's fourth numbers are weighed from its first one
    boltzmann = lambda e, ref: 1.0 if e - ref == 0 else math.exp(-(e - ref) / rt)
    for r in range(len(order)):
        b = basin[r]
        weight[b] += boltzmann(energy[r], emin)
        count[b] += 1
        if minimum[b] is None:
            minimum[b] = r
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
    out_to = [None] * nb
    out_cell = [None] * nb
    for cell, later, earlier in saddles:
        x, y = basin[later], basin[earlier]
        if x == y:
            continue
        for me, other in ((x, y), (y, x)):
            if out_cell[me] is None or (out_cell[me] == cell and other < out_to[me]):
                out_cell[me], out_to[me] = cell, other
    most = max(weight)
    result = []
    for b in range(nb):
        i, j = order[minimum[b]]
        rama = lambda a: a - 360.0 if a > 180.0 else a
        result.append([b + 1, rama(i * step), rama(j * step), energy[minimum[b]] - emin, count[b],
                       weight[b] / total, -rt * math.log(weight[b] / most) + 0.0,
                       None if out_cell[b] is None else energy[out_cell[b]] - energy[minimum[b]],
                       None if out_to[b] is None else out_to[b] + 1,
                       fw[b] / fwt[b] if fwt[b] > 0 else None])
    return result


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


def main():
    program = os.path.abspath(sys.argv[1])
    maps = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    failures = 0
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
            run = subprocess.run([program, "--csv", "-b", repr(threshold), "-T", repr(t), path],
                                 capture_output=True, text=True)
        want = analyse(rows, threshold, t)
        got = [[None if x == "" else float(x) for x in line.split(",")]
               for line in run.stdout.splitlines()[1:]]
        want = [[None if x is None else twelvedigits(x) for x in w] for w in want]
        if run.returncode != 0 or got != want:
            failures += 1
            print("FAIL map %d (threshold %g, %g K): status %d %s\n  got  %s\n  want %s"
                  % (m, threshold, t, run.returncode, run.stderr.strip(), got[:3], want[:3]))
    print("%d maps, %d failures" % (maps, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
