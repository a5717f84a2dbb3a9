#!/usr/bin/env python3
"""Where the path of mapplot --path lies, as headless Chromium renders it.

    pathpixels.py MAPPLOT MAPBASINS MAP FROM:TO

The cells of the path are read from mapbasins --path --csv; in either view
(--range 0 and --range -180, the default) the pixel at each cell, and
halfway between each two cells that are neighbours on the picture, must be
of the path's colour, and the pixel halfway along a step that crosses an edge of the view
must not be (a line drawn back across the plot would be there). The cells
within the minimum's marker and those on the frame (at 0 in the view,
under its line) are left out. Exits 77 (skipped) where Chromium
is not installed."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import browserorskip, readpng, render  # noqa: E402
from placement import BOTTOM, LEFT, SCALE  # noqa: E402

PATHCOLOUR = (0xD8, 0x1B, 0x60)


def pathcells(mapbasins, map_, ends):
    out = subprocess.run([mapbasins, "--csv", "--path", ends, map_], capture_output=True,
                         text=True, check=True).stdout.splitlines()
    assert out[0] == "step,phi,psi,erel", out[0]
    return [tuple(float(x) for x in line.split(",")[1:3]) for line in out[1:]]


def onpath(pixel):
    return all(abs(a - b) <= 40 for a, b in zip(pixel, PATHCOLOUR))


def check(pixels, cells, lo):
    wrong = []

    def place(phi, psi):
        return (phi - lo) % 360, (psi - lo) % 360

    def at(u, v):
        return pixels[int(BOTTOM - SCALE * v)][int(LEFT + SCALE * u)]

    start = place(*cells[0])
    points = [place(*c) for c in cells]
    for (u, v) in points:
        if abs(u - start[0]) <= 6 and abs(v - start[1]) <= 6 or u == 0 or v == 0:
            continue
        if not onpath(at(u, v)):
            wrong.append(f"cell at ({u}, {v}) of the view: {at(u, v)}")
    crossings = 0
    for (u0, v0), (u1, v1) in zip(points, points[1:]):
        mid = ((u0 + u1) / 2, (v0 + v1) / 2)
        if abs(mid[0] - start[0]) <= 6 and abs(mid[1] - start[1]) <= 6:
            continue
        across = abs(u1 - u0) > 180 or abs(v1 - v0) > 180
        crossings += across
        if onpath(at(*mid)) == across:
            wrong.append(f"step ({u0}, {v0}) to ({u1}, {v1}), halfway: {at(*mid)}"
                         + (" (across an edge)" if across else ""))
    return wrong, crossings


def main():
    mapplot, mapbasins, map_, ends = sys.argv[1:5]
    browser = browserorskip()
    cells = pathcells(mapbasins, map_, ends)
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for lo in (0, -180):
            svg, png = f"{tmp}/path{lo}.svg", f"{tmp}/path{lo}.png"
            subprocess.run([mapplot, "--range", str(lo), "--path", ends, map_, svg], check=True)
            render(browser, svg, png, tmp)
            wrong, crossings = check(readpng(png), cells, lo)
            for line in wrong[:10]:
                print(f"FAIL (from {lo}): {line}")
            failed |= bool(wrong)
            if not wrong:
                print(f"from {lo}: the {len(cells)} cells of the path on the line, "
                      f"{crossings} steps across an edge left out")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
