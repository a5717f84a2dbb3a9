#!/usr/bin/env python3
"""The standard errors of mapbasins --blocks on runs of known statistics,
and a second block analysis, written here from the samples themselves.

    blockstats.py BINDIR

The samples are a two-state Markov chain this script draws: state A around
(-80, 70) and state B around (60, -60), each angle the centre plus a
triangular offset within 14.9 degrees, so that each state fills the 3 x 3
bins around its centre and is one basin of the map, its minimum at the
centre. The chain goes from A to B with probability a per step and back
with b, its first state drawn from the stationary p = a / (a + b) of B, so
that its correlation is l^k, l = 1 - a - b, and the standard error of B's
mean population over n steps is sqrt(p (1 - p) / n (1 + l) / (1 - l)).

- correlated, blocks long (a + b = 0.02, blocks of 100 / (a + b)): the
  standard error of every blocking with 8 groups or more reaches the true
  one, and no note;
- correlated, blocks short (a + b = 2.5e-5, blocks of 1 / (40 (a + b))):
  the note that the error still grows;
- uncorrelated (each state drawn alone, B with p): population and free
  energy errors of sqrt(p (1 - p) / n) and RT of it / (p (1 - p));
- on each run, the populations, free energies, barriers, their errors and
  block counts, the blocking and the convergence tables equal those of an
  analysis of the drawn states by block here, to 1e-9;
- the block table: its line 1, its columns, its summed weights the map's
  populations to six decimals, and a block alone samplemap's map of that
  block's samples.

Status 77 (a skip) while samplemap or mapbasins lacks an option used."""
import csv
import json
import math
import os
import random
import resource
import subprocess
import sys
import tempfile

BIN = sys.argv[1]
SAMPLEMAP = os.path.join(BIN, "samplemap")
MAPBASINS = os.path.join(BIN, "mapbasins")
T = 298.0
RT = ((1.38062e-23 * T) * 6.0221e23) / 4185.5  # the suite's, kcal/mol
CENTRES = {"A": (-80, 70), "B": (60, -60)}
NOTE = ("the standard error still grows with longer blocks: the blocks may be too short "
        "to be independent")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def needoptions():
    """Skips while the programs do not yet take the options used."""
    want = {SAMPLEMAP: ("--blocks", "--block-table"),
            MAPBASINS: ("--blocks", "--blocking", "--convergence")}
    for program, options in want.items():
        text = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
        missing = [o for o in options if o not in text.split()]
        if missing:
            print(f"SKIP: {os.path.basename(program)} has no {' '.join(missing)}")
            sys.exit(77)


def run(args, stdin=None):
    r = subprocess.run(args, input=stdin, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)}: status {r.returncode}: {r.stderr}")
    return r.stdout, r.stderr


def anglepool(rng, size=4096):
    """Lines of angles (degrees, two columns) of each state."""
    def offset():
        return (rng.random() + rng.random() - 1.0) * 14.9
    return {s: [f"{phi + offset():.4f} {psi + offset():.4f}\n" for _ in range(size)]
            for s, (phi, psi) in CENTRES.items()}


def chain(rng, a, b, n):
    """n states of the chain, 1 for B, from the stationary distribution."""
    states = bytearray(n)
    s = 1 if rng.random() < a / (a + b) else 0
    r = rng.random
    for k in range(n):
        states[k] = s
        if r() < (b if s else a):
            s ^= 1
    return states


def independent(rng, p, n):
    r = rng.random
    return bytearray(1 if r() < p else 0 for _ in range(n))


def samples(rng, states, pool):
    """A line of angles of its state for each state."""
    bits = pool["A"], pool["B"]
    g = rng.getrandbits
    return [bits[s][g(12)] for s in states]


def blockbounds(n, blocks):
    """The first sample of each block, and n: the first n % blocks blocks
    hold one sample more than the rest."""
    q, r = divmod(n, blocks)
    bounds, end = [0], 0
    for k in range(blocks):
        end += q + (1 if k < r else 0)
        bounds.append(end)
    return bounds


def blockrule(values):
    """(mean, se, n) over the values that are not None."""
    x = [v for v in values if v is not None]
    n = len(x)
    if n < 2:
        return (x[0] if x else None), None, n
    mean = sum(x) / n
    return mean, math.sqrt(sum((v - mean) ** 2 for v in x) / (n * (n - 1))), n


def figures(w, most):
    """Population and free energy of A and B from their weights."""
    total = sum(w.values())
    pop = {s: w[s] / total for s in w}
    fe = {s: (-RT * math.log(w[s] / w[most]) if w[s] > 0 and w[most] > 0 else None)
          for s in w}
    return pop, fe


class analysis:
    """The block analysis of the drawn states: the counts of B and A in
    each block and what they give."""

    def __init__(self, states, blocks):
        bounds = blockbounds(len(states), blocks)
        self.b = [sum(states[bounds[k]:bounds[k + 1]]) for k in range(blocks)]
        self.a = [bounds[k + 1] - bounds[k] - self.b[k] for k in range(blocks)]
        self.blocks = blocks
        self.most = "A" if sum(self.a) >= sum(self.b) else "B"

    def weights(self, first, last):
        return {"A": sum(self.a[first:last]), "B": sum(self.b[first:last])}

    def estimates(self):
        """Per state, figure: (all-block value, se, n)."""
        pop, fe = figures(self.weights(0, self.blocks), self.most)
        per = [figures(self.weights(k, k + 1), self.most) for k in range(self.blocks)]
        out = {}
        for s in "AB":
            out[s] = {"population": (pop[s],) + blockrule([f[0][s] for f in per])[1:],
                      "free_energy": (fe[s],) + blockrule([f[1][s] for f in per])[1:]}
        return out

    def blocking(self):
        """{(groups, state): population se} for every groups dividing blocks."""
        out = {}
        for m in range(2, self.blocks + 1):
            if self.blocks % m:
                continue
            g = self.blocks // m
            per = [figures(self.weights(k * g, (k + 1) * g), self.most)[0] for k in range(m)]
            for s in "AB":
                out[(m, s)] = blockrule([p[s] for p in per])[1]
        return out

    def convergence(self):
        """{(direction, k, state): (population, free energy)}."""
        out = {}
        for k in range(1, self.blocks + 1):
            for d, (first, last) in (("forward", (0, k)),
                                     ("backward", (self.blocks - k, self.blocks))):
                pop, fe = figures(self.weights(first, last), self.most)
                for s in "AB":
                    out[(d, k, s)] = (pop[s], fe[s])
        return out


def statesof(basins):
    """Basin number -> state, by the basin's minimum; None unless the map
    has the two basins of the two states."""
    out = {}
    for b in basins:
        for s, (phi, psi) in CENTRES.items():
            if (float(b["phi"]) - phi) % 360 == 0 and (float(b["psi"]) - psi) % 360 == 0:
                out[int(b["basin"])] = s
    return out if len(basins) == 2 and sorted(out.values()) == ["A", "B"] else None


def csvsections(text):
    """The tables of a CSV output by the name of their first column."""
    out, header, rows = {}, [], []
    for line in text.splitlines():
        if not line.strip():
            continue
        fields = next(csv.reader([line]))
        try:
            float(fields[1] if fields[0] in ("forward", "backward") else fields[0])
            rows.append(dict(zip(header, fields)))
        except (ValueError, IndexError):
            header, rows = fields, []
            out[fields[0]] = rows
    return out


def close(got, want, tol=1e-9):
    if want is None:
        return got in (None, "")
    try:
        return abs(float(got) - want) <= tol
    except (TypeError, ValueError):
        return False


def makerun(tmp, name, text, blocks):
    """samplemap --blocks on the samples, from a file of them (read twice,
    perhaps), removed after; the map's and the table's names."""
    samplefile = os.path.join(tmp, name + ".dat")
    mapname = os.path.join(tmp, name + ".map")
    table = os.path.join(tmp, name + ".blocks")
    with open(samplefile, "w") as f:
        f.write(text)
    run([SAMPLEMAP, "-c", "1,2", "--blocks", str(blocks), "--block-table", table,
         "-o", mapname, samplefile])
    os.remove(samplefile)
    return mapname, table


def compare(mapname, table, ana, what):
    """mapbasins --blocks against the analysis here, to 1e-9, in JSON and
    CSV, and its blocking and convergence tables. Returns the blocking's
    errors by (groups, state), its standard error and the JSON basins by
    state."""
    doc = json.loads(run([MAPBASINS, "--blocks", table, "--json", mapname])[0])
    states = statesof(doc["basins"])
    check(states is not None, f"{what}: two basins, one per state: "
          f"{[(b['phi'], b['psi']) for b in doc['basins']]}")
    if states is None:
        return {}, "", {}
    want = ana.estimates()
    for b in doc["basins"]:
        s = states[b["basin"]]
        for name, (value, se, n) in want[s].items():
            check(close(b.get(name), value) and close(b.get(name + "_se"), se),
                  f"{what}: {s} {name} {b.get(name)} +- {b.get(name + '_se')}, "
                  f"{value} +- {se} here")
            check(b.get(name + "_blocks", ana.blocks) == n and
                  (n < ana.blocks) == (name + "_blocks" in b),
                  f"{what}: {s} {name}_blocks {b.get(name + '_blocks')}, {n} of {ana.blocks}")
        # The basins touch no other: a barrier in no block.
        check(b.get("barrier") is None and b.get("barrier_se") is None and
              b.get("barrier_blocks") == 0, f"{what}: {s} barrier {b.get('barrier')} "
              f"+- {b.get('barrier_se')} in {b.get('barrier_blocks')} blocks, none wanted")

    basins = csvsections(run([MAPBASINS, "--blocks", table, "--csv", mapname])[0]).get("basin", [])
    check(len(basins) == 2, f"{what}: the CSV's basins {len(basins)}, 2 wanted")
    for r in basins:
        s = states.get(int(r["basin"]))
        for name, (value, se, n) in want.get(s, {}).items():
            check(close(r.get(name), value) and close(r.get(name + "_se"), se) and
                  r.get(name + "_blocks") == str(n), f"{what}: CSV {s} {name} {r.get(name)} "
                  f"+- {r.get(name + '_se')} in {r.get(name + '_blocks')}, {value} +- {se} in {n}")
        check((r.get("barrier"), r.get("barrier_se"), r.get("barrier_blocks")) == ("", "", "0"),
              f"{what}: CSV {s} barrier {r.get('barrier')} +- {r.get('barrier_se')} in "
              f"{r.get('barrier_blocks')} blocks, none wanted")

    out, err = run([MAPBASINS, "--blocks", table, "--blocking", "--csv", mapname])
    rows = csvsections(out).get("blocks", [])
    blocking = {(int(r["blocks"]), states.get(int(r["basin"]))): r for r in rows}
    wanted = ana.blocking()
    check(set(blocking) == set(wanted),
          f"{what}: blocking rows {sorted(blocking)}, {sorted(wanted)} wanted")
    for key, se in wanted.items():
        r = blocking.get(key, {})
        check(close(r.get("population"), want[key[1]]["population"][0]) and
              close(r.get("population_se"), se), f"{what}: blocking {key}: "
              f"{r.get('population')} +- {r.get('population_se')}, +- {se} here")

    conv = csvsections(run([MAPBASINS, "--blocks", table, "--convergence", "--csv",
                            mapname])[0]).get("direction", [])
    got = {(r["direction"], int(r["blocks"]), states.get(int(r["basin"]))): r for r in conv}
    wanted = ana.convergence()
    check(set(got) == set(wanted), f"{what}: {len(got)} convergence rows, {len(wanted)} wanted")
    bad = [k for k, (pop, fe) in wanted.items()
           if not (close(got.get(k, {}).get("population"), pop) and
                   close(got.get(k, {}).get("free_energy"), fe))]
    check(not bad, f"{what}: convergence rows off: {bad[:4]}")
    blockse = {key: float(r["population_se"]) for key, r in blocking.items()
               if r.get("population_se")}
    return blockse, err, {states[b["basin"]]: b for b in doc["basins"]}


def bserror(n, l):
    """The variance of the mean of n consecutive steps of a chain of
    correlation l^k, in units of p (1 - p) / n."""
    return (1 + l) / (1 - l) - 2 * l * (1 - l ** n) / (n * (1 - l) ** 2)


def expectedse(p, l, n, m):
    """The root of E[se^2] over m equal blocks of n steps: the rule's sum
    of squares has the expectation m (v_L - v_n), v the variance of the
    mean of a block of L = n / m steps and of all n."""
    L = n / m
    vl, vn = p * (1 - p) * bserror(L, l) / L, p * (1 - p) * bserror(n, l) / n
    return math.sqrt((vl - vn) / (m - 1))


def zscores(blockse, p, l, n, least, what, limit):
    """The blocking's errors of B against the true one, in units of the
    error of se itself, true / sqrt(2 (M - 1)), for M >= least."""
    true = math.sqrt(p * (1 - p) / n * (1 + l) / (1 - l))
    for (m, s), se in sorted(blockse.items()):
        if s != "B" or m < least:
            continue
        z = (se - true) / (true / math.sqrt(2 * (m - 1)))
        print(f"{what}: {m} blocks: se {se:.6g}, true {true:.6g} "
              f"(finite blocks: {expectedse(p, l, n, m):.6g}), z {z:+.2f}")
        check(abs(z) < limit, f"{what}: {m} blocks: se {se:.6g}, true {true:.6g}, "
              f"{z:+.2f} of its errors off (< {limit} wanted)")


def binof(line):
    """The 10-degree bin of a line of angles, as the map writes it."""
    return tuple(math.floor(float(x) / 10 + 0.5) * 10 % 360 for x in line.split())


def maprows(text):
    """{(phi, psi) mod 360: F text} of a map's rows; its line 1."""
    lines = text.splitlines()
    rows = {}
    for line in lines[2:]:
        phi, psi, f = line.split()
        rows[(round(float(phi)) % 360, round(float(psi)) % 360)] = f
    return rows, lines[0]


def ftext(w, top):
    return f"{-RT * math.log(w / top) + 0.0:.6f}"


def blocktable(table, mapname, lines, blocks, what):
    """The table against the samples: its line 1 and columns, each bin's
    weight in each block the count of its samples there, its summed
    weights the map's F to six decimals and mapbasins' populations with
    and without it alike within what the six decimals allow; a block alone
    samplemap's map of the block's samples, for the first, the last long
    and the last block."""
    with open(table) as f:
        text = f.read().splitlines()
    with open(mapname) as f:
        rows, first = maprows(f.read())
    want = first.replace(", from ", f", {blocks} blocks, from ", 1)
    check(text[0] == want and ", from " in first, f"{what}: table line 1 {text[0]!r}, {want!r}")
    check(text[1] == "phi psi " + " ".join(f"w{k}" for k in range(1, blocks + 1)),
          f"{what}: table line 2 {text[1][:40]!r}")
    bounds = blockbounds(len(lines), blocks)
    counts = {}
    for k in range(blocks):
        for line in lines[bounds[k]:bounds[k + 1]]:
            c = counts.setdefault(binof(line), [0] * blocks)
            c[k] += 1
    got = {}
    for line in text[2:]:
        v = line.split()
        key = (round(float(v[0])) % 360, round(float(v[1])) % 360)
        check(key not in got, f"{what}: table bin {key} twice")
        got[key] = [float(x) for x in v[2:]]
    check(got == {k: [float(x) for x in c] for k, c in counts.items()},
          f"{what}: the table's weights are not the samples' counts by block")
    top = max(sum(c) for c in counts.values())
    check(sorted(rows) == sorted(counts) and
          all(rows[k] == ftext(sum(c), top) for k, c in counts.items()),
          f"{what}: the map's F are not those of the table's summed weights")
    plain = json.loads(run([MAPBASINS, "--json", mapname])[0])["basins"]
    blocked = json.loads(run([MAPBASINS, "--json", "--blocks", table, mapname])[0])["basins"]
    # F to six decimals: each bin's share off by 0.5e-6 / RT at most, the
    # reference's too.
    check(len(plain) == len(blocked) and
          all(abs(x["population"] - y["population"]) <= y["population"] * 2e-6 / RT
              for x, y in zip(plain, blocked)), f"{what}: populations with and without "
          f"the table: {[x['population'] for x in plain]}, {[y['population'] for y in blocked]}")
    r = len(lines) % blocks
    for k in sorted({0, max(r - 1, 0), blocks - 1}):
        out = run([SAMPLEMAP, "-c", "1,2", "-o", "-", "-"],
                  "".join(lines[bounds[k]:bounds[k + 1]]))[0]
        alone = maprows(out)[0]
        column = {key: c[k] for key, c in counts.items() if c[k] > 0}
        top = max(column.values())
        check(alone == {key: ftext(c, top) for key, c in column.items()},
              f"{what}: block {k + 1} alone is not samplemap's map of its samples")


def longblocks(rng, pool, tmp):
    """Correlated, blocks long: a + b = 0.02, 1 / (a + b) = 50 steps,
    blocks of 5000 and more. The blocking's errors of 8 groups and more
    against the true one, within 3.5 times the error of se,
    true / sqrt(2 (M - 1)): from 3.5 to 1.4 % of it. The finite blocks
    bias se by -0.5 % (0.1 error of se at 200 blocks; see expectedse); in
    a Monte Carlo of this process any of the 8 was beyond 3.5 in 7 runs of
    3000, and the note, which compares se of 8 groups with that of 200,
    never appeared."""
    a, b, n, blocks = 0.008, 0.012, 1000123, 200
    states = chain(rng, a, b, n)
    lines = samples(rng, states, pool)
    mapname, table = makerun(tmp, "long", "".join(lines), blocks)
    ana = analysis(states, blocks)
    blockse, err, _ = compare(mapname, table, ana, "long blocks")
    zscores(blockse, a / (a + b), 1 - a - b, n, 8, "long blocks", 3.5)
    check(err == "", f"long blocks: no note wanted: {err}")
    blocktable(table, mapname, lines, blocks, "long blocks")


def shortblocks(rng, pool, tmp):
    """Correlated, blocks short: a + b = 2.5e-5, 1 / (a + b) = 40000
    steps, blocks of 1000 and 8 groups of 125000: the blocks' se is
    expected at 0.11 of the true one, the 8 groups' at 0.81 of it (see
    expectedse), the latter uncertain by 1 / sqrt(14). The note, at
    se(8) - se(1000) > 2 se(8) / sqrt(14), appeared in 3998 of 4000 Monte
    Carlo runs of this process."""
    a, b, n, blocks = 1e-5, 1.5e-5, 1000000, 1000
    states = chain(rng, a, b, n)
    mapname, table = makerun(tmp, "short", "".join(samples(rng, states, pool)), blocks)
    ana = analysis(states, blocks)
    blockse, err, _ = compare(mapname, table, ana, "short blocks")
    true = math.sqrt(0.24 / n * (2 - a - b) / (a + b))
    print(f"short blocks: true se {true:.6g}, {blocks} blocks {blockse.get((blocks, 'B'))}, "
          f"8 groups {blockse.get((8, 'B'))}; B in {sum(1 for x in ana.b if x)} blocks")
    check(err == f"mapbasins: {table}: {NOTE}\n", f"short blocks: the note wanted: {err!r}")


def uncorrelated(rng, pool, tmp):
    """Uncorrelated: B drawn with p = 0.3 at each sample alone, l = 0. The
    population's se is sqrt(p (1 - p) / n), B's free energy's (-RT ln(p /
    (1 - p)) in each block) RT / (p (1 - p)) times that; both within 3.5
    times their own error, 1 / sqrt(2 (M - 1)) of them (the free energy's
    from the first order of the logarithm, whose next orders add some
    0.1 % here), for 1000 blocks."""
    p, n, blocks = 0.3, 1000007, 1000
    states = independent(rng, p, n)
    mapname, table = makerun(tmp, "plain", "".join(samples(rng, states, pool)), blocks)
    ana = analysis(states, blocks)
    blockse, err, basins = compare(mapname, table, ana, "uncorrelated")
    zscores(blockse, p, 0.0, n, blocks, "uncorrelated", 3.5)
    check(err == "", f"uncorrelated: no note wanted: {err}")
    fe = basins.get("B", {}).get("free_energy_se") or 0.0
    want = RT * math.sqrt(p * (1 - p) / n) / (p * (1 - p))
    z = (fe - want) / (want / math.sqrt(2 * (blocks - 1)))
    print(f"uncorrelated: free energy se {fe:.6g}, true {want:.6g}, z {z:+.2f}")
    check(abs(z) < 3.5, f"uncorrelated: free energy se {fe}, {want} wanted")


def main():
    needoptions()
    # The samples' files are some 20 MB, one at a time.
    resource.setrlimit(resource.RLIMIT_FSIZE, (64 << 20, 64 << 20))
    seed = 20270103
    print(f"seed {seed}")
    rng = random.Random(seed)
    pool = anglepool(rng)
    with tempfile.TemporaryDirectory() as tmp:
        longblocks(rng, pool, tmp)
        shortblocks(rng, pool, tmp)
        uncorrelated(rng, pool, tmp)
    if failures:
        sys.exit(f"{len(failures)} failures")


main()
