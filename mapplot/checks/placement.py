#!/usr/bin/env python3
"""Where a bin-centred map is drawn, as headless Chromium renders it.

    placement.py MAPPLOT

The map: 10-degree cells centred on -175, -165, ..., 175, energies 0.2 and
0.8 kcal/mol in a checkerboard and 0 at the minimum (-65, -45), drawn with
a top of 1 kcal/mol, so that no contour crosses a cell. In either view
(--range 0 and --range -180, the default) every cell must show one colour
over the square of the angles within 5 degrees of its own, and a colour of
its neighbours just beyond each edge: a picture shifted by half a cell, or
cells drawn half at the edges, has two colours inside a square. The
minimum's marker (a black dot in a white ring) must stand at the minimum's
angles. Exits 77 (skipped) where Chromium is not installed."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import browserorskip, readpng, render  # noqa: E402

LEFT, BOTTOM, SCALE = 80, 600, 1.5  # the plot's lower left corner in pixels, pixels a degree
MINIMUM = (-65, -45)


def energy(phi, psi):
    if (phi, psi) == MINIMUM:
        return 0.0
    return 0.2 if (phi + psi) // 10 % 2 == 0 else 0.8


def writemap(path):
    with open(path, "w") as f:
        f.write("bin-centred checkerboard\nphi psi E\n")
        for phi in range(-175, 180, 10):
            for psi in range(-175, 180, 10):
                f.write(f"{phi} {psi} {energy(phi, psi):.2f}\n")


def check(pixels, lo):
    """What is wrong with the picture of the view from lo, as lines."""
    wrong = []

    def screen(phi, psi):
        return LEFT + SCALE * ((phi - lo) % 360), BOTTOM - SCALE * ((psi - lo) % 360)

    def at(x, y):
        return pixels[int(y)][int(x)]

    for phi in range(-175, 180, 10):
        for psi in range(-175, 180, 10):
            if (phi, psi) == MINIMUM:
                continue
            x, y = screen(phi, psi)
            inside = [(x, y), (x - 5, y), (x + 5, y), (x, y - 5), (x, y + 5)]
            outside = [(x - 9, y), (x + 9, y), (x, y - 9), (x, y + 9)]
            colour = at(x, y)
            if any(at(*p) != colour for p in inside):
                wrong.append(f"cell ({phi}, {psi}) at ({x}, {y}): colours {[at(*p) for p in inside]}")
            elif any(at(*p) == colour for p in outside):
                wrong.append(f"cell ({phi}, {psi}) at ({x}, {y}): its colour beyond an edge")
    x, y = screen(*MINIMUM)
    ring = [at(x + dx, y + dy) for dx, dy in ((-3, 0), (3, 0), (0, -3), (0, 3))]
    if max(at(x, y)) > 60 or any(min(p) < 200 for p in ring):
        wrong.append(f"no marker at ({x}, {y}): centre {at(x, y)}, ring {ring}")
    return wrong


def main():
    mapplot = sys.argv[1]
    browser = browserorskip()
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        writemap(f"{tmp}/bins.map")
        for lo in (0, -180):
            svg, png = f"{tmp}/bins{lo}.svg", f"{tmp}/bins{lo}.png"
            subprocess.run([mapplot, "--range", str(lo), f"{tmp}/bins.map", svg, "1"], check=True)
            render(browser, svg, png, tmp)
            wrong = check(readpng(png), lo)
            for line in wrong[:10]:
                print(f"FAIL (from {lo}): {line}")
            failed |= bool(wrong)
            if not wrong:
                print(f"from {lo}: every cell on its angles, the marker on the minimum")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
