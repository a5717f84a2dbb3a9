#!/usr/bin/env python3
"""The fill of --smooth as headless Chromium renders it.

    smoothpixels.py MAPPLOT

Small maps, each a pattern of values with no two neighbours alike and a
cell without a row: 30-degree grids with values at 0, 30, ... (written from
0 and from -180), at the bin centres 15, 45, ... and at 10, 40, ...; a
5-degree grid; and a 7.2-degree grid from 1 degree, whose squares are cut
at the edges of the plot. Their energies run from 0 to 1 kcal/mol, drawn
with a top of 1, so that no contour crosses the fill. And a 30-degree
rotation file (-r) whose energies are 9.5 kcal/mol but for the minimum and
a cell on spinfuse's plateau, so that the contours stay around the
minimum. The fill splits each cell's square into squares of at most 2.5
degrees, each of the colour at the centre of its part on the plot. At the
centre of each square, but for those within 1 degree of the frame, near
the minimum's marker or (with -r) among the contours, the pixel must have
the colour of the scale for the value interpolated bilinearly between the
grid values around the centre, the map periodic in both angles; where one
of those that weigh in is missing (the cell without a row, or with -r the
plateau) the colour of the nearest grid value, the plateau's grey where
that is on the plateau, and the pattern of no data where it has no row. A
centre on a grid line (the middle squares of the 7.2-degree grid's split
in 3) lies between two grid values only, and beside the cell without a row
is interpolated all the same. Each map in both views (--range 0 and -180).
The same checks run on the picture without --smooth must fail: they tell
its squares of one colour apart. Exits 77 (skipped) where Chromium is not
installed."""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import browserorskip, readpng, render  # noqa: E402
from placement import BOTTOM, LEFT, SCALE  # noqa: E402

WIDEST = 2.5  # the fill's widest square, degrees
TOLERANCE = 2  # in each channel
ENERGYSTOPS = [(26, 35, 126), (30, 136, 229), (38, 198, 218), (156, 204, 101), (255, 238, 88),
               (255, 248, 225)]
ROTATIONSTOPS = [(33, 102, 172), (146, 197, 222), (247, 247, 247), (244, 165, 130), (178, 24, 43)]
PLATEAU = (158, 158, 158)
ORMAX = 50.0


def colourof(stops, low, high, value):
    """The scale's colour of a value, its stops evenly spread from low to high."""
    u = min(max((len(stops) - 1) * (value - low) / (high - low), 0.0), len(stops) - 1)
    k = min(int(u), len(stops) - 2)
    u -= k
    return tuple(math.floor(a + (b - a) * u + 0.5) for a, b in zip(stops[k], stops[k + 1]))


class testmap:
    """A map of values v(i, j) at the angles origin + step i, origin + step j,
    in degrees 0..360; value None is a cell without a row, "plateau" a cell
    on the plateau."""

    def __init__(self, name, step, origin, written, rotation):
        self.name, self.step, self.origin, self.rotation = name, step, origin, rotation
        self.n = round(360 / step)
        self.values = {}
        for i in range(self.n):
            for j in range(self.n):
                self.values[i, j] = ((5 * i + 7 * j) % 12 + 1) / 13
        self.minimum = (3, 4)
        self.values[self.minimum] = 0.0
        self.values[8, 2] = None
        if rotation:
            self.values[5, 9] = "plateau"
        self.written = written  # the first angle of the angles written, 0 or -180

    def angle(self, k):
        a = (self.origin + self.step * k) % 360
        return round(a - 360 if a >= self.written + 360 else a, 4)

    def write(self, path):
        with open(path, "w") as f:
            if self.rotation:
                f.write("rotations\n     phi       psi            Erel            OR\n")
            else:
                f.write(f"{self.name}\nphi psi E\n")
            for (i, j), v in sorted(self.values.items()):
                if v is None:
                    continue
                if not self.rotation:
                    f.write(f"{self.angle(i)} {self.angle(j)} {v:.4f}\n")
                elif v == "plateau":
                    f.write(f"{self.angle(i)} {self.angle(j)} 20.00 -200.00\n")
                else:
                    energy = 0.0 if (i, j) == self.minimum else 9.5
                    f.write(f"{self.angle(i)} {self.angle(j)} {energy:.2f} "
                            f"{ORMAX * (2 * v - 1):.4f}\n")

    def expected(self, phi, psi):
        """What the point at the angles must show: ("colour", rgb),
        ("plateau",) or ("nodata",); and whether it was interpolated."""
        r = [(phi - self.origin) % 360 / self.step, (psi - self.origin) % 360 / self.step]
        r = [round(x) if abs(x - round(x)) < 1e-6 else x for x in r]
        k = [math.floor(x) for x in r]
        t = [x - math.floor(x) for x in r]
        near = self.values[(k[0] + (t[0] >= 0.5)) % self.n, (k[1] + (t[1] >= 0.5)) % self.n]
        if near is None:
            return ("nodata",), False
        if near == "plateau":
            return ("plateau",), False
        corners = [self.values[(k[0] + a) % self.n, (k[1] + b) % self.n]
                   for a in (0, 1) for b in (0, 1)]
        weights = [(t[0] if a else 1 - t[0]) * (t[1] if b else 1 - t[1])
                   for a in (0, 1) for b in (0, 1)]
        value, interpolated = near, False
        if all(isinstance(c, float) or w == 0 for c, w in zip(corners, weights)):
            corners = [c if w else 0.0 for c, w in zip(corners, weights)]
            v00, v01, v10, v11 = corners
            value = ((1 - t[0]) * ((1 - t[1]) * v00 + t[1] * v01) +
                     t[0] * ((1 - t[1]) * v10 + t[1] * v11))
            interpolated = True
        if self.rotation:
            rgb = colourof(ROTATIONSTOPS, -ORMAX, ORMAX, ORMAX * (2 * value - 1))
        else:
            rgb = colourof(ENERGYSTOPS, 0.0, 1.0, value)
        return ("colour", rgb), interpolated

    def skipped(self, phi, psi):
        """Near the minimum's marker, or with -r within the squares of the
        contours around the minimum."""
        d = [(a - self.origin - self.step * m) % 360 for a, m in zip((phi, psi), self.minimum)]
        d = [min(x, 360 - x) for x in d]
        reach = self.step if self.rotation else 7
        return d[0] <= reach and d[1] <= reach


def shows(pixel, want):
    if want[0] == "nodata":  # white with grey lines
        return max(pixel) - min(pixel) <= TOLERANCE and min(pixel) >= 140
    rgb = PLATEAU if want[0] == "plateau" else want[1]
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, rgb))


def squares(m, lo):
    """The centres of the fill's squares along an axis in the view from lo,
    of their parts on the plot, but for those within 1 degree of the frame
    and those cut to less than 1.5 degrees."""
    parts = math.ceil(m.step / WIDEST - 1e-9)
    width, centres = m.step / parts, []
    for k in range(-1, m.n + 2):
        place = (m.origin - lo) % m.step + m.step * k
        for s in range(parts):
            low = max(place - m.step / 2 + width * s, 0.0)
            high = min(place - m.step / 2 + width * (s + 1), 360.0)
            if high - low >= 1.5 and 1 <= (low + high) / 2 <= 359:
                centres.append((low + high) / 2)
    return sorted(set(round(c, 9) for c in centres))


def check(pixels, m, lo):
    """The points that show what they must not, and the counts of the points
    checked: interpolated, across an edge of the grid's angles (between the
    last and the first grid value), and not interpolated."""
    wrong, counts = [], {"interpolated": 0, "across the edge": 0, "nearest": 0}
    centres = squares(m, lo)
    for x in centres:
        for y in centres:
            phi, psi = lo + x, lo + y
            if m.skipped(phi, psi):
                continue
            want, interpolated = m.expected(phi, psi)
            pixel = pixels[int(BOTTOM - SCALE * y)][int(LEFT + SCALE * x)]
            if not shows(pixel, want):
                wrong.append(f"({phi}, {psi}): {pixel}, not {want}")
            if not interpolated:
                counts["nearest"] += 1
                continue
            counts["interpolated"] += 1
            r = [(a - m.origin) % 360 / m.step for a in (phi, psi)]
            counts["across the edge"] += any(math.floor(a) == m.n - 1 for a in r)
    return wrong, counts


MAPS = [
    testmap("grid from 0", 30, 0, 0, False),
    testmap("grid from -180", 30, 0, -180, False),
    testmap("bin centres", 30, 15, -180, False),
    testmap("origin 10", 30, 10, 0, False),
    testmap("5 degrees", 5, 0, -180, False),
    testmap("7.2 degrees from 1", 7.2, 1, 0, False),
    testmap("rotations", 30, 0, -180, True),
]


def main():
    mapplot = sys.argv[1]
    browser = browserorskip()
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for number, m in enumerate(MAPS):
            path = f"{tmp}/map{number}"
            m.write(path)
            top = ["-r", path, f"{tmp}/p.svg", str(ORMAX)] if m.rotation else \
                [path, f"{tmp}/p.svg", "1"]
            for lo in (0, -180):
                for smooth in (True, False):
                    subprocess.run([mapplot, "--range", str(lo)] + ["--smooth"] * smooth + top,
                                   check=True)
                    render(browser, f"{tmp}/p.svg", f"{tmp}/p.png", tmp)
                    wrong, counts = check(readpng(f"{tmp}/p.png"), m, lo)
                    what = f"{m.name} from {lo}" + (" with --smooth" if smooth else " without")
                    if smooth and (wrong or min(counts.values()) == 0):
                        failed = True
                        print(f"FAIL {what}: {len(wrong)} points wrong, {counts}")
                        for line in wrong[:10]:
                            print(f"  {line}")
                    elif not smooth and not wrong:
                        failed = True
                        print(f"FAIL {what}: the checks pass on squares of one colour")
                    else:
                        print(f"{what}: {len(wrong)} points wrong of {counts}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
