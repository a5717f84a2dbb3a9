#!/usr/bin/env python3
"""samplemap's blocks on samples this script draws.

    samplemap/checks/blocks.py BINDIR

- the block table read back: the sums over its blocks give the map's F of
  every bin to its six decimals, and each block alone the map of a
  samplemap run on that block's samples, which this script cuts from the
  files itself (after --skip and --every, two files in order, blocks whose
  lengths differ by one, the first the longer); counted, and weighed by a
  bias that rises far enough for the sums to be rescaled on the way;
- the error map on uncorrelated samples of a known density: the standard
  error of F in a bin of share p is, by the delta method on -RT ln of the
  share in a block of m samples, RT sqrt((1 - p) / (m p)) in each block,
  and the block rule's mean of N blocks sqrt(N) times less;
- standard input and a pipe are read twice through a copy, and a copy that
  cannot be written under a file size limit is a message, not a kill."""
import math
import os
import random
import resource
import subprocess
import sys
import tempfile

BIN = sys.argv[1]
SAMPLEMAP = os.path.join(BIN, "samplemap")
T = 298.0
RT = ((1.38062e-23 * T) * 6.0221e23) / 4185.5      # the suite's, kcal/mol
RTBIAS = 1.380649e-23 * T * 6.02214076e23 / 1000    # kJ/mol
failures = []

# No file this script writes is near this size.
resource.setrlimit(resource.RLIMIT_FSIZE, (64 << 20, 64 << 20))


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args, **kw):
    r = subprocess.run([SAMPLEMAP] + args, capture_output=True, **kw)
    if r.returncode != 0:
        sys.exit("samplemap %s: %s" % (" ".join(args), r.stderr.decode()))
    return r


def readmap(path):
    """Bin (phi, psi) modulo 360 -> its number; the repeated edges once."""
    with open(path) as f:
        lines = f.read().splitlines()[2:]
    out = {}
    for line in lines:
        phi, psi, v = line.split()
        out[(float(phi) % 360, float(psi) % 360)] = float(v)
    return out


def readtable(path):
    with open(path) as f:
        lines = f.read().splitlines()
    n = len(lines[1].split()) - 2
    rows = {}
    for line in lines[2:]:
        w = line.split()
        key = (float(w[0]) % 360, float(w[1]) % 360)
        check(key not in rows, "the table gives %s twice" % (key,))
        rows[key] = [float(x) for x in w[2:]]
        check(len(rows[key]) == n, "a row of %d weights" % len(rows[key]))
    return lines[0], n, rows


def freeenergies(weights):
    most = max(weights.values())
    return {k: -RT * math.log(w / most) for k, w in weights.items() if w > 0}


def close(map_f, want_f, what):
    """Every bin of the written map against the computed F, to the map's
    six decimals: within one in the last place, for a rounding tie."""
    check(set(map_f) == set(want_f),
          "%s: bins %s against %s" % (what, sorted(set(map_f) ^ set(want_f))[:4], ""))
    worst = max((abs(map_f[k] - want_f[k]) for k in map_f if k in want_f), default=0)
    check(worst <= 1.01e-6, "%s: F off by %.2g" % (what, worst))


def blocksizes(total, n):
    q, r = divmod(total, n)
    return [q + 1 if k < r else q for k in range(n)]


def readback(tmp, weighted):
    """Two files of samples; the table against the map and each block."""
    rng = random.Random(11 if weighted else 7)
    files, kept = [], []
    skip, every, blocks = 3, 2, 7
    for f in range(2):
        rows = []
        for i in range(3000 + 17 * f):
            phi = rng.gauss(-70, 30) if rng.random() < 0.6 else rng.gauss(60, 20)
            psi = rng.gauss(140, 40)
            # a bias rising to 1000 kJ/mol, 400 RT: the sums are rescaled
            v = 1000.0 * (f * 3000 + i) / 6017 + rng.uniform(0, 5)
            rows.append("%d %.4f %.4f %.6f" % (i, phi, psi, v))
        name = os.path.join(tmp, "run%d.dat" % f)
        with open(name, "w") as out:
            out.write("# t phi psi V\n" + "\n".join(rows) + "\n")
        files.append(name)
        kept += rows[skip::every]
    bias = ["--bias", "4"] if weighted else []
    common = ["-c", "2,3", "-s", "20"] + bias
    mapname, table = os.path.join(tmp, "all.map"), os.path.join(tmp, "all.blocks")
    run(common + ["--skip", str(skip), "--every", str(every), "--blocks", str(blocks),
                  "--block-table", table, "-o", mapname] + files)
    line1, n, rows = readtable(table)
    with open(mapname) as f:
        mapline1 = f.readline().rstrip("\n")
    check(line1 == mapline1.replace(", from", ", %d blocks, from" % blocks),
          "line 1 of the table: %s" % line1)
    check(n == blocks, "%d blocks written" % n)
    what = "weighted" if weighted else "counted"
    close(readmap(mapname), freeenergies({k: sum(w) for k, w in rows.items()}),
          what + ": the sums of the blocks")
    start = 0
    for k, size in enumerate(blocksizes(len(kept), blocks)):
        name = os.path.join(tmp, "block%d.dat" % k)
        with open(name, "w") as out:
            out.write("\n".join(kept[start:start + size]) + "\n")
        start += size
        one = os.path.join(tmp, "block%d.map" % k)
        run(common + ["-o", one, name])
        close(readmap(one), freeenergies({b: w[k] for b, w in rows.items()}),
              "%s: block %d alone" % (what, k + 1))
    if weighted:
        # The sums are rescaled once, to a sample some 300 RT above the first
        # (743 kJ/mol); the first block ends near 143 kJ/mol, 240 RT below.
        check(max(w[0] for w in rows.values()) < 1e-90,
              "the first block's weights are against the last samples' reference")
    print("%s: %d bins, %d samples in %d blocks, each block as its own map"
          % (what, len(rows), len(kept), blocks))


def errormap(tmp):
    """Uncorrelated samples of 16 bins of known shares."""
    rng = random.Random(5)
    shares = [1, 2, 3, 5, 8, 13, 21, 34, 1, 3, 5, 7, 9, 11, 2, 4]
    total = sum(shares)
    p = {((b // 4) * 90.0, (b % 4) * 90.0): s / total for b, s in enumerate(shares)}
    keys = list(p)
    n, blocks = 400000, 40
    name = os.path.join(tmp, "known.dat")
    with open(name, "w") as out:
        for key in rng.choices(keys, [p[k] for k in keys], k=n):
            out.write("%.3f %.3f\n" % (key[0] + rng.uniform(-44, 44),
                                       key[1] + rng.uniform(-44, 44)))
    errors = os.path.join(tmp, "known.errors")
    run(["-c", "1,2", "-s", "90", "--blocks", str(blocks), "--error-map", errors,
         "-o", os.path.join(tmp, "known.map"), name])
    df = readmap(errors)
    check(set(df) == set(p), "the error map's bins")
    m = n / blocks
    # The relative error of a standard error from N blocks is
    # 1 / sqrt(2 (N - 1)), 0.113 here; the delta method's own bias, of order
    # 1 / (m p), is below 1 % at the smallest share (m p = 200).
    rel = 1 / math.sqrt(2 * (blocks - 1))
    ratios = []
    for key, share in p.items():
        want = RT * math.sqrt((1 - share) / (m * share)) / math.sqrt(blocks)
        ratios.append(df.get(key, 0) / want)
        check(abs(ratios[-1] - 1) < 4 * rel,
              "dF of the bin of share %.3f: %.4f against %.4f" % (share, df.get(key, 0), want))
    mean = sum(ratios) / len(ratios)
    check(abs(mean - 1) < 4 * rel / math.sqrt(len(ratios)),
          "dF over the known ones: %.3f of them on average" % mean)
    print("error map: dF at %.3f of sqrt((1 - p) / (n p)) RT on average, %.3f to %.3f"
          % (mean, min(ratios), max(ratios)))


def copies(tmp):
    rows = "".join("%d %d\n" % (i % 7 * 50, i % 5 * 70) for i in range(20000))
    name = os.path.join(tmp, "plain.dat")
    with open(name, "w") as out:
        out.write(rows)
    args = ["-c", "1,2", "--blocks", "9", "--block-table", "-", "-o", "/dev/null"]
    want = run(args + [name]).stdout.replace(name.encode(), b"-")
    got = run(args + ["-"], input=rows.encode()).stdout
    check(got == want, "standard input from a pipe gives the file's table")
    piped = subprocess.run(["bash", "-c", 'exec "$@" <(cat "$0")', name, SAMPLEMAP] + args,
                           capture_output=True)
    check(piped.returncode == 0 and piped.stdout.split(b"\n")[1:] == want.split(b"\n")[1:],
          "a pipe by name gives the file's table")

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (50000, 50000))
    r = subprocess.run([SAMPLEMAP] + args[:-2] + ["-o", os.path.join(tmp, "lim.map"), "-"],
                       input=rows.encode(), capture_output=True, preexec_fn=limit)
    check(r.returncode == 1 and r.stderr == b"samplemap: -: cannot keep a copy to read twice: "
          b"File too large\n", "a copy beyond the file size limit: %d %r"
          % (r.returncode, r.stderr))
    check(not os.path.exists(os.path.join(tmp, "lim.map")), "no map after a failed copy")
    print("standard input and a pipe read twice through a copy")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        readback(tmp, False)
        readback(tmp, True)
        errormap(tmp)
        copies(tmp)
    if failures:
        sys.exit("%d failures" % len(failures))


main()
