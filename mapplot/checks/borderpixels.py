#!/usr/bin/env python3
"""Whether the basin borders of mapplot --basins show on every colour, as
headless Chromium renders them.

    borderpixels.py MAPPLOT MAP [ARGUMENT...]

The map is drawn with --basins from 0 and from -180, the ARGUMENTs (MAX,
-b) after it. The borders are read
from the picture's path "basin borders" (lines "Mx0 y0Lx1 y1" along the
edges of the cells), the cells beside each line from its squares (their
place and fill colour). At the middle of each line beside one of the ten
darkest and the ten lightest cells that touch a border, some pixel within
2 pixels of the line, on the line or on that cell's side of it, must stand
out from the cell's own fill by a contrast ratio of at least 3:1 (WCAG 2
relative luminance): a white line does not on the creams at the top of the
energy scale, a black one does not on its dark blues. Exits 77 (skipped)
where Chromium is not installed."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import browserorskip, contrast, luminance, readpng, render  # noqa: E402
from placement import BOTTOM, LEFT, SCALE  # noqa: E402

NEAR = 2.0  # pixels from the line's middle
CONTRAST = 3.0
EACH = 10  # of the darkest and of the lightest cells


def readsvg(path):
    """The cells as (x, y, width, height, (r, g, b)) in degrees of the plot,
    and the border lines as ((x0, y0), (x1, y1))."""
    with open(path) as f:
        svg = f.read()
    cells = [(float(x), float(y), float(w), float(h), tuple(int(c[k:k + 2], 16) for k in (0, 2, 4)))
             for x, y, w, h, c in re.findall(
                 r'<rect x="([-\d.]+)" y="([-\d.]+)" width="([\d.]+)" height="([\d.]+)" '
                 r'fill="#([0-9a-f]{6})"/>', svg)]
    d = re.search(r'd="([^"]*)"><title>basin borders</title>', svg)
    assert d, "no path of the basin borders"
    lines = [((float(a), float(b)), (float(c), float(e)))
             for a, b, c, e in re.findall(r"M([-\d.]+) ([-\d.]+)L([-\d.]+) ([-\d.]+)", d.group(1))]
    return cells, lines


def cellat(cells, u, v):
    for x, y, w, h, fill in cells:
        if x < u < x + w and y < v < y + h:
            return fill
    return None


def sides(cells, lines):
    """Each side of each line with the fill of the cell there: (middle of
    the line in degrees, the side as a unit step across it, fill)."""
    out = []
    for (x0, y0), (x1, y1) in lines:
        mid = ((x0 + x1) / 2, (y0 + y1) / 2)
        across = (1, 0) if x0 == x1 else (0, 1)
        for s in (1, -1):
            fill = cellat(cells, mid[0] + 0.25 * s * across[0], mid[1] + 0.25 * s * across[1])
            if fill is not None:
                out.append((mid, (s * across[0], s * across[1]), fill))
    return out


def check(pixels, chosen):
    """What does not stand out, as lines, and the lowest best contrast."""
    wrong, lowest = [], float("inf")
    for (u, v), (du, dv), fill in chosen:
        # On the screen psi runs downwards.
        x, y, sx, sy = LEFT + SCALE * u, BOTTOM - SCALE * v, du, -dv
        best = 0.0
        for py in range(int(y - NEAR) - 1, int(y + NEAR) + 2):
            for px in range(int(x - NEAR) - 1, int(x + NEAR) + 2):
                cx, cy = px + 0.5, py + 0.5
                side = (cx - x) * sx + (cy - y) * sy  # towards the cell
                along = (cx - x) * sy + (cy - y) * sx
                if -0.5 <= side <= NEAR and abs(along) <= NEAR:
                    best = max(best, contrast(pixels[py][px], fill))
        lowest = min(lowest, best)
        if best < CONTRAST:
            wrong.append(f"line at ({u}, {v}) of the plot, pixel ({x:.1f}, {y:.1f}), beside a cell "
                         f"of #{bytes(fill).hex()}: at best {best:.2f}:1")
    return wrong, lowest


def main():
    mapplot, map_, more = sys.argv[1], sys.argv[2], sys.argv[3:]
    browser = browserorskip()
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for lo in (0, -180):
            svg, png = f"{tmp}/basins{lo}.svg", f"{tmp}/basins{lo}.png"
            subprocess.run([mapplot, "--basins", "--range", str(lo), map_, svg] + more, check=True)
            cells, lines = readsvg(svg)
            beside = sorted(sides(cells, lines), key=lambda s: luminance(s[2]))
            assert len(beside) >= 2 * EACH, f"only {len(beside)} sides of borders from {lo}"
            chosen = beside[:EACH] + beside[-EACH:]
            render(browser, svg, png, tmp)
            wrong, lowest = check(readpng(png), chosen)
            for line in wrong[:10]:
                print(f"FAIL (from {lo}): {line}")
            failed |= bool(wrong)
            if not wrong:
                print(f"from {lo}: borders beside cells from #{bytes(chosen[0][2]).hex()} to "
                      f"#{bytes(chosen[-1][2]).hex()} stand out, {lowest:.2f}:1 at the least")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
