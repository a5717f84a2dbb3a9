#!/usr/bin/env python3
"""Where the curve of mapplot --profile lies, as headless Chromium renders it.

    profilepixels.py MAPPLOT PROFILE

The energy axis is read from the picture's tick labels; the angle axis runs
from -180 at x 80 to 180 at x 620. At each point of the profile (its angle
brought into -180..180, its energy above the lowest) and halfway between
each two neighbours in angle order, and where the line crosses -180 and 180
halfway between the last point and the first, a pixel within one of the
place must be of the curve's colour; so must no pixel halfway up between the
curve and the top of the plot at 0 degrees. Exits 77 (skipped) where
Chromium is not installed."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import browserorskip, readpng, render  # noqa: E402

CURVE = (0xD8, 0x1B, 0x60)
LEFT, RIGHT = 80, 620


def points(profile):
    with open(profile) as f:
        lines = f.read().splitlines()[1:]
    found = []
    for line in lines:
        fields = line.split()
        if len(fields) < 3:
            break
        angle = (float(fields[1]) + 180) % 360 - 180
        found.append((180.0 if angle == -180 else angle, float(fields[2])))
    low = min(e for _, e in found)
    return sorted((a, e - low) for a, e in found)


def energyaxis(svg):
    ticks = [(float(v), float(y) - 4) for y, v in re.findall(
        r'<text x="71" y="([0-9.]+)" font-size="12" text-anchor="end">([0-9.]+)</text>', svg)]
    (e0, y0), (e1, y1) = ticks[0], ticks[-1]
    return lambda e: y0 + (e - e0) * (y1 - y0) / (e1 - e0)


def near(pixels, x, y):
    return any(all(abs(a - b) <= 40 for a, b in zip(pixels[int(y) + dy][int(x) + dx], CURVE))
               for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def main():
    mapplot, profile = sys.argv[1:3]
    browser = browserorskip()
    curve = points(profile)
    with tempfile.TemporaryDirectory() as tmp:
        svg, png = f"{tmp}/profile.svg", f"{tmp}/profile.png"
        os.spawnv(os.P_WAIT, mapplot, [mapplot, "--profile", profile, svg])
        with open(svg) as f:
            yof = energyaxis(f.read())
        render(browser, svg, png, tmp)
        pixels = readpng(png)

    def xof(angle):
        return LEFT + (RIGHT - LEFT) * (angle + 180) / 360

    (a0, e0), (a1, e1) = curve[0], curve[-1]
    edge = e1 + (e0 - e1) * (180 - a1) / (a0 + 360 - a1)
    places = [(f"point {a}", a, e) for a, e in curve]
    places += [(f"halfway {p[0]} to {q[0]}", (p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
               for p, q in zip(curve, curve[1:])]
    places += [("at -180", -179.5, edge), ("at 180", 179.5, edge)]
    wrong = [f"{what}: no curve at ({xof(a):.1f}, {yof(e):.1f})"
             for what, a, e in places if not near(pixels, xof(a), yof(e))]
    zero = dict(curve).get(0.0)
    if zero is not None and near(pixels, xof(0), (yof(zero) + 60) / 2):
        wrong.append("the curve above its point at 0 degrees")
    for line in wrong[:20]:
        print("FAIL:", line)
    if not wrong:
        print(f"the curve through {len(places)} places of the profile's {len(curve)} points")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
