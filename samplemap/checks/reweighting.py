#!/usr/bin/env python3
"""samplemap --energy on samples of a two-well density drawn at T0 = 300 K.

    samplemap/checks/reweighting.py BINDIR

phi lies in one of two harmonic wells cut off at their edges, U = D + k x^2
for x within h of the well's centre (kJ/mol, x in degrees); psi is uniform.
The population of a well at T is then, in closed form,

    exp(-D/RT) sqrt(pi RT / k) erf(h sqrt(k / RT)),

R the SI one, as samplemap takes it for the energies. The samples are
drawn at T0 with a fixed seed and reweighted to temperatures above and
below it. For each T:
- the well populations of the map, the sums of exp(-F/RT) over each well's
  bins (RT the suite's, as the map's F), equal the closed form within 4
  standard errors, the standard error of a share p estimated from E
  effective samples being sqrt(p (1 - p) / E);
- the effective number of samples that line 1 reports is (sum w)^2 / sum
  w^2 of the weights w = exp(-(1/RT - 1/RT0) U) computed here, to its
  rounding; it is the number of samples at T0 and falls as T moves away
  from T0 on either side.
Without the reweighting, the populations at 200 and 420 K are more than 4
standard errors from those of the map at T0: the check can tell."""
import math
import os
import random
import subprocess
import sys
import tempfile

SAMPLEMAP = os.path.join(sys.argv[1], "samplemap")
T0 = 300.0
N = 20000
SIGMAS = 4.0
# (centre, half width, D, k): edges on the 10-degree bins' edges (odd
# multiples of 5), the second well higher and wider, so that it gains
# with the temperature.
WELLS = [(-60.0, 45.0, 0.0, 0.01), (120.0, 25.0, 5.0, 0.006)]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def rtsi(t):
    """RT in kJ/mol with the SI constants."""
    return 1.380649e-23 * t * 6.02214076e23 / 1000.0


def rtsuite(t):
    """RT in kcal/mol as the suite writes F."""
    return ((1.38062e-23 * t) * 6.0221e23) / 4185.5


def populations(t):
    rt = rtsi(t)
    z = [math.exp(-d / rt) * math.sqrt(math.pi * rt / k) * math.erf(h * math.sqrt(k / rt))
         for _, h, d, k in WELLS]
    return [v / sum(z) for v in z]


def draw(rng):
    """N samples (phi, psi, U) at T0: a well by its population, then x from
    the normal of variance RT0 / 2k cut to the well."""
    p = populations(T0)
    out = []
    while len(out) < N:
        c, h, d, k = WELLS[0] if rng.random() < p[0] else WELLS[1]
        x = h
        while abs(x) >= h:
            x = rng.gauss(0.0, math.sqrt(rtsi(T0) / (2 * k)))
        out.append((c + x, rng.uniform(-180.0, 180.0), d + k * x * x))
    return out


def wellof(phi):
    for n, (c, h, _, _) in enumerate(WELLS):
        if abs((phi - c + 180.0) % 360.0 - 180.0) < h:
            return n
    return None


def run(path, t):
    """The map's well populations and the effective samples of line 1."""
    r = subprocess.run([SAMPLEMAP, "-c", "1,2", "--energy", "3", "--sampled-at", str(T0), "-T",
                        str(t), "-o", "-", path], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"samplemap at {t} K: status {r.returncode}: {r.stderr}")
    lines = r.stdout.splitlines()
    words = lines[0].split()
    check(words[1:4] == [str(N), "samples,", words[3]] and words[4] == "effective,",
          f"{t} K: line 1 is {lines[0]!r}")
    check(lines[1] == f"phi psi F at {t:g} K", f"{t} K: line 2 is {lines[1]!r}")
    bins, pop = {}, [0.0, 0.0]
    for line in lines[2:]:
        phi, psi, f = (float(v) for v in line.split())
        bins[(round(phi) % 360, round(psi) % 360)] = f  # 360 repeats 0
    for (phi, _), f in bins.items():
        n = wellof(phi)
        check(n is not None, f"{t} K: a bin at phi {phi} outside the wells")
        if n is not None:
            pop[n] += math.exp(-f / rtsuite(t))
    return [v / sum(pop) for v in pop], float(words[3])


def effective(samples, t):
    beta = 1 / rtsi(t) - 1 / rtsi(T0)
    u0 = min(u for _, _, u in samples)
    w = [math.exp(-beta * (u - u0)) for _, _, u in samples]
    return sum(w) ** 2 / sum(v * v for v in w)


def main():
    samples = draw(random.Random(20261225))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "wells.dat")
        with open(path, "w") as f:
            for phi, psi, u in samples:
                f.write(f"{phi:.6f} {psi:.6f} {u:.9f}\n")
        reported = {}
        for t in (T0, 200.0, 250.0, 280.0, 320.0, 360.0, 420.0):
            got, e = run(path, t)
            reported[t] = e
            if t == T0:
                at0 = got
                check(e == N, f"{T0} K: {e} effective samples, not all {N}")
            want = populations(t)
            sd = math.sqrt(want[0] * (1 - want[0]) / e)
            z = abs(got[0] - want[0]) / sd
            print(f"{t:5.0f} K: first well {got[0]:.4f}, closed form {want[0]:.4f}, "
                  f"{z:.2f} sd; {e:.0f} effective samples")
            check(z < SIGMAS, f"{t} K: the first well {z:.2f} standard errors off")
            mine = effective(samples, t)
            check(abs(e - mine) <= 0.5 + 1e-9 * mine,
                  f"{t} K: {e} effective samples reported, {mine:.3f} computed")
            if t in (200.0, 420.0):
                stale = abs(at0[0] - want[0]) / sd
                check(stale > SIGMAS, f"{t} K: the map at T0 is only {stale:.2f} sd off")
        for side in ((T0, 280.0, 250.0, 200.0), (T0, 320.0, 360.0, 420.0)):
            es = [reported[t] for t in side]
            check(all(a > b for a, b in zip(es, es[1:])),
                  f"effective samples {es} at {side} K do not fall away from T0")
    if failures:
        sys.exit(f"{len(failures)} failures")
    print("ok")


main()
