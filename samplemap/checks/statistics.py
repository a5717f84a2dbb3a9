#!/usr/bin/env python3
"""samplemap on samples this script draws, and on the bundled COLVAR file.

    samplemap/checks/statistics.py BINDIR SRCDIR

- samples of a known periodic density give back its free energy within the
  statistical error stated below;
- samples of a biased density, reweighted by the bias, give back the
  unbiased one (and without the bias they do not);
- uniform samples weighed by biases whose weights span more than a double's
  range give back the free energy of the weights, bin by bin, the lightest
  bins too;
- the same samples in degrees and radians, written -180..180 and 0..360,
  give the same map byte for byte, and --range -180 the same bins;
- the bundled COLVAR file gives the counts of its SOURCES figures, every
  bin's F being -RT ln(n/134) of its count n;
- torsionpop reads a profile samplemap wrote, its populations the counts'
  shares."""
import math
import os
import random
import subprocess
import sys
import tempfile

BIN, SRC = sys.argv[1], sys.argv[2]
SAMPLEMAP = os.path.join(BIN, "samplemap")
TORSIONPOP = os.path.join(BIN, "torsionpop")
T = 298.0
RT = ((1.38062e-23 * T) * 6.0221e23) / 4185.5      # the suite's, kcal/mol
RTBIAS = 1.380649e-23 * T * 6.02214076e23 / 1000    # kJ/mol
STEP = 30
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args, **kw):
    r = subprocess.run([SAMPLEMAP] + args, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        sys.exit(f"samplemap {' '.join(args)}: status {r.returncode}: {r.stderr}")
    return r.stdout


def energy(phi, psi):
    """kcal/mol, angles in radians: three basins of different depth."""
    return 1.2 * math.cos(phi) + 0.8 * math.cos(2 * psi) + 0.6 * math.sin(phi + psi)


def bias(phi, psi):
    """kJ/mol: pushes the samples towards phi = 0."""
    return 4.0 * (1 + math.cos(phi))


def draw(n, rng, with_bias):
    """Rejection sampling of exp(-E/RT) (times exp(-V/RTBIAS) when biased)."""
    out = []
    emin = -3.0
    while len(out) < n:
        phi, psi = rng.uniform(-math.pi, math.pi), rng.uniform(-math.pi, math.pi)
        e = energy(phi, psi) - emin
        logp = -e / RT - (bias(phi, psi) / RTBIAS if with_bias else 0.0)
        if math.log(rng.random()) < logp:
            out.append((phi, psi))
    return out


def binprob(i, j, biased, sub=12):
    """The probability of the 30-degree bin (i, j), up to a factor."""
    total = 0.0
    for a in range(sub):
        for b in range(sub):
            phi = math.radians(i * STEP - STEP / 2 + (a + 0.5) * STEP / sub)
            psi = math.radians(j * STEP - STEP / 2 + (b + 0.5) * STEP / sub)
            v = bias(phi, psi) / RTBIAS if biased else 0.0
            total += math.exp(-energy(phi, psi) / RT - v)
    return total


def mapbins(text):
    """The map's rows as {(phi mod 360, psi mod 360): F text}."""
    rows = {}
    for line in text.splitlines()[2:]:
        phi, psi, f = line.split()
        rows[(round(float(phi)) % 360, round(float(psi)) % 360)] = f
    return rows


def expected(n, biased):
    """Each bin's free energy and the samples it holds: those drawn, biased
    or not, which set the statistical error of the reweighted estimate."""
    p = {(i * STEP, j * STEP): binprob(i, j, False) for i in range(12) for j in range(12)}
    drawn = {(i * STEP, j * STEP): binprob(i, j, biased) for i in range(12) for j in range(12)}
    top = max(p, key=p.get)
    dtot = sum(drawn.values())
    return ({k: (-RT * math.log(v / p[top]), n * drawn[k] / dtot) for k, v in p.items()},
            n * drawn[top] / dtot)


def compare(rows, exp, nmax, what):
    """Every bin expected to hold 100 samples or more within 4 standard
    errors: sd(F) = RT sqrt(1/n + 1/nmax) for counts n and nmax."""
    worst = 0.0
    for key, (f, count) in exp.items():
        if count < 100:
            continue
        if key not in rows:
            check(False, f"{what}: bin {key} missing")
            continue
        z = abs(float(rows[key]) - f) / (RT * math.sqrt(1 / count + 1 / nmax))
        worst = max(worst, z)
    check(worst < 4.0, f"{what}: worst bin {worst:.2f} standard errors off (< 4 wanted)")
    return worst


def spansamples(n, rng, step=30, span=800.0):
    """Uniform samples of phi in degrees, each with the bias (kJ/mol) of its
    bin, c_k RTBIAS with c_k = span cos(k step): weights e^c_k that span
    e^(2 span), beyond a double. Reweighted, bin k has the free energy
    RT (c_max - c_k): the density's weight is e^c_k, its bins of equal
    size. Returns the rows and each bin's c_k as written and count."""
    rows, bins = [], {}
    for _ in range(n):
        phi = float(f"{rng.uniform(-180.0, 180.0):.6f}")
        k = math.floor(phi / step + 0.5) % (360 // step)
        v = float(f"{span * math.cos(math.radians(k * step)) * RTBIAS:.6f}")
        rows.append((phi, v))
        c, count = bins.get(k, (v / RTBIAS, 0))
        bins[k] = (c, count + 1)
    return rows, bins


def writesamples(path, samples, fmt):
    with open(path, "w") as f:
        for k, s in enumerate(samples):
            f.write(fmt(k, s) + "\n")


def main():
    rng = random.Random(20261225)
    n = 200000
    exp, nmax = expected(n, False)
    with tempfile.TemporaryDirectory() as tmp:
        # A known density, in radians under a PLUMED header.
        plain = draw(n, rng, False)
        path = os.path.join(tmp, "plain.colvar")
        with open(path, "w") as f:
            f.write("#! FIELDS time phi psi\n")
            for k, (phi, psi) in enumerate(plain):
                f.write(f" {k * 0.2:.6f} {phi:.9f} {psi:.9f}\n")
        rows = mapbins(run(["-s", str(STEP), "-o", "-", path]))
        z = compare(rows, exp, nmax, "known density")
        print(f"known density: worst bin {z:.2f} standard errors off")

        # A biased density, reweighted by its bias (kJ/mol).
        biased = draw(n, rng, True)
        path = os.path.join(tmp, "biased.dat")
        writesamples(path, biased, lambda k, s: f"{k} {math.degrees(s[0]):.6f} "
                     f"{math.degrees(s[1]):.6f} {bias(*s):.6f}")
        rows = mapbins(run(["-s", str(STEP), "-c", "2,3", "--bias", "4", "-o", "-", path]))
        bexp, bnmax = expected(n, True)
        z = compare(rows, bexp, bnmax, "reweighted by the bias")
        print(f"reweighted: worst bin {z:.2f} standard errors off")
        unweighted = mapbins(run(["-s", str(STEP), "-c", "2,3", "-o", "-", path]))
        bad = [k for k, (f, c) in bexp.items() if c >= 100 and k in unweighted and
               abs(float(unweighted[k]) - f) > 8 * RT * math.sqrt(1 / c + 1 / bnmax)]
        check(len(bad) > 10, "the bias matters: without it the map is far off")

        # Weights beyond a double's range: F of each bin from the density
        # within 4 standard errors, RT sqrt(1/n + 1/nmax), and from the
        # bin's own count n within the six decimals written:
        # -RT (c_k + ln n - max_j (c_j + ln n_j)).
        step, n = 30, 120000
        samples, bins = spansamples(n, rng, step)
        path = os.path.join(tmp, "span.dat")
        writesamples(path, samples, lambda k, s: f"{s[0]:.6f} {s[1]:.6f}")
        text = run(["-c", "1", "--bias", "2", "-s", str(step), "-o", "-", path])
        got = {float(line.split()[1]) % 360: float(line.split()[2])
               for line in text.splitlines()[1:]}
        top = max(c for c, _ in bins.values())
        best = max(c + math.log(m) for c, m in bins.values())
        worst = 0.0
        for k, (c, m) in sorted(bins.items()):
            f = got.get(k * step)
            if f is None:
                check(False, f"weights beyond a double: bin {k * step} missing")
                continue
            z = abs(f - RT * (top - c)) / (RT * math.sqrt(2 / (n * step / 360)))
            worst = max(worst, z)
            exact = -RT * (c + math.log(m) - best)
            check(abs(f - exact) < 2e-6, f"weights beyond a double: bin {k * step} F {f}, "
                  f"from its count {exact:.6f}")
        check(len(got) == len(bins) == 360 // step, f"{len(got)} bins of {360 // step}")
        check(worst < 4.0, f"weights beyond a double: worst bin {worst:.2f} standard errors "
              "off (< 4 wanted)")
        print(f"weights beyond a double: F up to {max(got.values()):.1f} kcal/mol, worst bin "
              f"{worst:.2f} standard errors off")

        # Conventions: degrees and radians, -180..180 and 0..360 written.
        edge = [s for s in plain[:50000]
                if all(abs((math.degrees(a) + 5) / 10 - round((math.degrees(a) + 5) / 10)) > 1e-4
                       for a in s)]
        variants = {
            "deg180": (lambda k, s: f"{math.degrees(s[0]):.6f} {math.degrees(s[1]):.6f}", []),
            "deg360": (lambda k, s: f"{math.degrees(s[0]) % 360:.6f} "
                       f"{math.degrees(s[1]) % 360:.6f}", []),
            "rad": (lambda k, s: f"{s[0]:.10f} {s[1]:.10f}", ["--radians"]),
        }
        outputs = {}
        for name, (fmt, extra) in variants.items():
            path = os.path.join(tmp, name)
            writesamples(path, edge, fmt)
            for r in ("0", "-180"):
                text = run(["-c", "1,2", "--range", r, "-o", "-", path] + extra)
                first, rest = text.split("\n", 1)
                check(first.endswith(" from " + path), f"{name}: line 1 ends in the file name")
                outputs[(name, r)] = (first[:-len(" from " + path)], rest)
        for r in ("0", "-180"):
            for name in ("deg360", "rad"):
                check(outputs[(name, r)] == outputs[("deg180", r)],
                      f"{name} --range {r}: the same map as deg180")
        m0 = mapbins("\n" + outputs[("deg180", "0")][1])
        m180 = mapbins("\n" + outputs[("deg180", "-180")][1])
        check(m0 == m180 and len(m0) > 1000, "--range -180 holds the same bins as 0..360")
        print(f"conventions: {len(edge)} samples, {len(m0)} bins alike")

        # The bundled COLVAR file: its counts, bin by bin.
        colvar = os.path.join(SRC, "samplemap/examples/ala2_vac_unbiased_stateA_first4000.colvar")
        counts = {}
        with open(colvar) as f:
            for line in f:
                if line.startswith("#"):
                    continue
                v = line.split()
                key = tuple(round(math.degrees(float(x)) / 10) * 10 % 360 for x in v[1:3])
                counts[key] = counts.get(key, 0) + 1
        text = run(["-o", "-", colvar])
        first = text.split("\n", 1)[0]
        check(" 4000 samples at 298 K, 10-degree bins, 1092 of 1296 empty," in first, first)
        rows = mapbins(text)
        check(len(counts) == 204 and len(rows) == 204, f"204 bins occupied ({len(rows)})")
        check(max(counts.values()) == 134 and counts[(280, 70)] == 134 and
              rows[(280, 70)] == "0.000000", "the most populated bin (-80, 70), 134 samples")
        for key, c in counts.items():
            want = f"{-RT * math.log(c / 134) + 0.0:.6f}"
            check(rows.get(key) == want, f"bin {key}: F {rows.get(key)}, -RT ln({c}/134) {want}")
        print(f"bundled COLVAR: {len(rows)} bins, F of each from its count")

        # torsionpop reads the profile of phi.
        prof = os.path.join(tmp, "phi.tor")
        run(["-c", "phi", "-o", prof, colvar])
        pops = os.path.join(tmp, "phi.pop")
        r = subprocess.run([TORSIONPOP, prof, pops], capture_output=True, text=True)
        check(r.returncode == 0 and r.stderr == "", f"torsionpop: {r.returncode} {r.stderr}")
        phicounts = {}
        with open(colvar) as f:
            for line in f:
                if not line.startswith("#"):
                    a = round(math.degrees(float(line.split()[1])) / 10) * 10
                    a = a - 360 if a > 180 else a + 360 if a <= -180 else a
                    phicounts[a] = phicounts.get(a, 0) + 1
        got = {}
        with open(pops) as f:
            lines = f.read().splitlines()
        for line in lines[1:]:
            v = line.split()
            if len(v) == 2:
                got[float(v[0])] = float(v[1])
        check(sorted(got) == sorted(phicounts), f"torsionpop's angles {sorted(got)}")
        for a, c in phicounts.items():
            check(abs(got.get(a, -1) - c / 4000) < 1e-6, f"phi {a}: population {got.get(a)}, "
                  f"share {c / 4000}")
        print(f"torsionpop: {len(got)} points, populations the counts' shares")
    if failures:
        sys.exit(f"{len(failures)} failures")


main()
