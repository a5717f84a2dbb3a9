#!/usr/bin/env python3
"""The command line of gridfuse and spinfuse must write, for the same maps,
byte for byte the target the dialogue writes, and print its first line.
Checked over generated sets of valid maps: several maps, both angle
conventions (0..360 and -180..180) mixed within a set, tied energies, rows
far above the minimum (the cap and the plateau), from one row to the full
1500.

Usage: clidialogue.py BINDIR [SETS] [SEED]"""
import os
import random
import subprocess
import sys
import tempfile

bindir = os.path.abspath(sys.argv[1])
sets = int(sys.argv[2]) if len(sys.argv) > 2 else 150
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)


def grid(n):
    return [(10.0 * (k // 37 % 37), 10.0 * (k % 37)) for k in range(n)]


def shifted(a, convention):
    """The same grid angle written in the other convention, or as is."""
    return a - 360.0 if convention and a > 180.0 else a


def energies(n, base):
    values = [round(rng.choice([base + rng.uniform(0, 25), base + rng.uniform(0, 3)]),
                    rng.choice([1, 2, 4, 5])) for _ in range(n)]
    for _ in range(n // 4):  # ties within and across maps
        values[rng.randrange(n)] = round(base + 1.5, 2)
    return values


def umap(points, es):
    rows = ["%s %s %s" % (phi, psi, e) for (phi, psi), e in zip(points, es)]
    return "header line one\n  phi psi E\n" + "\n".join(rows) + "\n"


def ormap(points, es):
    rows = ["%s %s %s 0 0 %.2f" % (phi, psi, e, rng.uniform(-150, 150))
            for (phi, psi), e in zip(points, es)]
    return "\n".join(rows) + "\n"


def run(argv, cwd, stdin=""):
    return subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, text=True)


failures = 0
for s in range(sets):
    optical = s % 2 == 1
    prog = os.path.join(bindir, "spinfuse" if optical else "gridfuse")
    n = rng.choice([1, 2, 3, 37, 40, 100, 1369, 1500] + list(range(4, 30)))
    base = rng.uniform(-40, 10)
    maps = {}
    for m in range(rng.randint(1, 5)):
        convention = rng.random() < 0.5
        points = [(shifted(phi, convention), shifted(psi, convention)) for phi, psi in grid(n)]
        es = energies(n, base)
        maps["m%d" % m] = ormap(points, es) if optical else umap(points, es)
    names = sorted(maps)
    emin = "%.2f" % (base + rng.choice([-5, 0, 0.5, 3]))
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in maps.items():
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        answers = (emin + "\n" if optical else "") + "".join(name + "\n" for name in names) + "\n" + "dialogue.out\n"
        d = run([prog], tmp, answers)
        args = [prog, "-o", "cli.out"] + (["-g", emin] if optical else []) + names
        c = run(args, tmp)
        want = open(os.path.join(tmp, "dialogue.out")).read() if d.returncode == 0 else None
        got = open(os.path.join(tmp, "cli.out")).read() if os.path.exists(os.path.join(tmp, "cli.out")) else None
    problem = None
    if d.returncode != 0:
        problem = "dialogue status %d: %s" % (d.returncode, d.stderr.strip())
    elif c.returncode != 0 or c.stderr:
        problem = "command line status %d: %s" % (c.returncode, c.stderr.strip())
    elif got != want:
        problem = "targets differ"
    elif c.stdout != want.split("\n")[0] + "\n":
        problem = "standard output %r is not the target's first line" % c.stdout
    if problem:
        failures += 1
        print("FAIL set %d (%s, %d maps of %d rows): %s" % (s, os.path.basename(prog), len(names), n, problem))
print("%d sets, %d failures" % (sets, failures))
sys.exit(1 if failures else 0)
