#!/usr/bin/env python3
"""Reads basinmeter's --json output with a JSON parser and checks what it
holds: the map's name as given (a quote, a backslash and a tab in it), the
minimum, and one measurement per cutoff with null for a quotient without a
divisor.

Usage: jsoncheck.py BASINMETER MAPFILE"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

basinmeter, source = sys.argv[1], sys.argv[2]
name = 'odd "name" \\ with\ttab.map'
with tempfile.TemporaryDirectory() as tmp:
    shutil.copy(source, os.path.join(tmp, name))
    run = subprocess.run([basinmeter, "--json", name, "4", "0", "1e9"], cwd=tmp,
                         capture_output=True, text=True)
if run.returncode != 0 or run.stderr:
    sys.exit("status %d, standard error %r" % (run.returncode, run.stderr))
doc = json.loads(run.stdout)
failures = []


def expect(what, got, want):
    if got != want:
        failures.append("%s: %r, expected %r" % (what, got, want))


expect("map", doc["map"], name)
expect("minimum", doc["minimum"], {"phi": 0, "psi": 0, "energy": -5})
m = doc["measurements"]
expect("cutoffs", [x["cutoff"] for x in m], [4, 0, 1e9])
expect("keys", list(m[0]), ["cutoff", "area", "total_area", "occupied", "volume",
                             "phi_0_120", "phi_120_240", "phi_240_360"])
expect("shares without a divisor", [m[1][k] for k in ("phi_0_120", "phi_120_240", "phi_240_360")],
       [None, None, None])
expect("shares of everything", sum(m[2][k] for k in ("phi_0_120", "phi_120_240", "phi_240_360")), 1.0)
if failures:
    sys.exit("\n".join(failures))
