#!/usr/bin/env python3
"""The markers and labels of mapplot --basins, as headless Chromium lays them out.

    basinlabels.py MAPPLOT MAPBASINS MAP [OPTIONS...] [--expect full|key|leader]...

MAP is a map file, or random:STEP:SEED:WAVES for a map made here: a sum of
12 periodic waves of up to WAVES cycles a turn on a grid of STEP degrees
from -180, whose local minima are many for many waves. The picture (with
OPTIONS, -b, -T and --range, given to mapplot and the first two to
mapbasins --csv) is put in a page whose script reports the boxes of its
elements (--dump-dom). Then:
- every basin of mapbasins' table has a marker at its minimum, within a
  pixel, and there is no other;
- either every basin has a label "K: P %" (K its number, P its population
  to two significant digits) and there is no key, or the labels are the
  numbers alone and the key lists each basin's number, population and
  minimum in the picture's angles, the basins past the key in a line below
  it;
- every label lies inside the plot frame, its text inside its plate, and
  within reach of its marker or joined to it by a line from the marker's
  edge to its plate that crosses no other plate;
- no text of a label or the key overlaps another text, no plate overlaps another, a marker or a saddle,
  and the texts of the labels and the key are at least 12 pixels.
--expect asks for full labels, the key or at least one line. Exits 77
(skipped) where Chromium is not installed."""
import csv
import io
import math
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import boxes, browserorskip  # noqa: E402

SCRIPT = """<script>
const svg = document.querySelector('svg'), box = e => {
  const r = e.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom];
};
const plot = svg.querySelector('g[transform] rect');
const out = {picture: box(svg), frame: box(plot), markers: {}, saddles: [], labels: {},
             texts: [], key: [], xticks: []};
for (const e of svg.querySelectorAll('[id^=minimum]'))
  out.markers[e.id.slice(7)] = box(e);
for (const e of svg.querySelectorAll('path'))
  if (e.textContent === 'saddle')
    out.saddles.push(box(e));
for (const g of svg.querySelectorAll('g[id^=label]')) {
  const t = g.querySelector('text'), l = g.querySelector('line');
  out.labels[g.id.slice(5)] = {text: t.textContent, box: box(t), plate: box(g.querySelector('rect')),
    size: parseFloat(getComputedStyle(t).fontSize),
    line: l && ['x1', 'y1', 'x2', 'y2'].map(a => parseFloat(l.getAttribute(a)))};
}
for (const t of svg.querySelectorAll('text')) {
  out.texts.push([t.textContent, box(t), !!t.closest('g[id^=label], #basinkey')]);
  if (t.closest('#basinkey'))
    out.key.push([t.textContent, parseFloat(getComputedStyle(t).fontSize)]);
  const tick = t.previousElementSibling;
  if (t.getAttribute('text-anchor') === 'middle' && tick && tick.tagName === 'line')
    out.xticks.push(parseFloat(t.textContent));
}
document.body.insertAdjacentHTML('beforeend',
  '<pre id="boxes">' + JSON.stringify(out) + '</pre>');
</script>"""

# The farthest a label without a line stands from its marker's centre, in
# pixels along either axis.
REACH = 30.0


def makemap(recipe, path):
    _, step, seed, waves = recipe.split(":")
    step, rng, waves = float(step), random.Random(int(seed)), int(waves)
    terms = [(rng.randint(0, waves), rng.randint(-waves, waves), rng.uniform(0.3, 1.0),
              rng.uniform(0, 2 * math.pi)) for _ in range(12)]
    n = round(360 / step)
    with open(path, "w") as f:
        f.write(f"{recipe}\nphi psi E\n")
        for i in range(n):
            for j in range(n):
                a, b = math.radians(-180 + i * step), math.radians(-180 + j * step)
                e = sum(w * math.cos(p * a + q * b + s) for p, q, w, s in terms)
                f.write(f"{-180 + i * step:g} {-180 + j * step:g} {3 * e:.3f}\n")


def table(mapbasins, map_, options):
    keep = []
    for flag in ("-b", "-T"):
        if flag in options:
            keep += options[options.index(flag):][:2]
    out = subprocess.run([mapbasins, "--csv"] + keep + [map_], capture_output=True, text=True,
                         check=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def percent(population):
    """A population (a fraction) as the picture writes it, without " %"."""
    p = 100 * float(population)
    if p < 0.01:
        return "< 0.01"
    text = f"{p:.2g}"
    return "100" if "e" in text else text


def overlap(a, b):
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


def inside(a, b):
    return a[0] >= b[0] and a[1] >= b[1] and a[2] <= b[2] and a[3] <= b[3]


def centre(b):
    return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2


def crosses(x0, y0, x1, y1, b):
    """Whether the segment meets the inside of the box, by sampling it."""
    return any(b[0] < x0 + (x1 - x0) * t / 100 < b[2] and b[1] < y0 + (y1 - y0) * t / 100 < b[3]
               for t in range(101))


def checkmarkers(found, basins, lo):
    wrong = []
    left, top, right, bottom = found["frame"]
    for number, row in enumerate(basins, 1):
        u, v = (float(row["phi"]) - lo) % 360, (float(row["psi"]) - lo) % 360
        x, y = left + u / 360 * (right - left), bottom - v / 360 * (bottom - top)
        m = found["markers"].get(str(number))
        if m is None or math.hypot(centre(m)[0] - x, centre(m)[1] - y) > 1:
            wrong.append(f"basin {number}: marker {m}, its minimum at ({x:.1f}, {y:.1f})")
    if len(found["markers"]) != len(basins):
        wrong.append(f"{len(found['markers'])} markers for {len(basins)} basins")
    return wrong


def checkkey(found, basins, lo):
    """The rows of the key: a header of four texts over each column."""
    key = [t for t, _ in found["key"]]
    rows, wrong, k = [], [], 1
    while k < len(key) and not key[k].startswith("and "):
        if key[k] == "basin":
            k += 4
            continue
        rows.append(key[k:k + 4])
        k += 4
    for number, (row, basin) in enumerate(zip(rows, basins), 1):
        want = [str(number), percent(basin["population"]) + " %",
                f"{(float(basin['phi']) - lo) % 360 + lo:.1f}",
                f"{(float(basin['psi']) - lo) % 360 + lo:.1f}"]
        if row != want:
            wrong.append(f"key row {row}, mapbasins {want}")
    rest = len(basins) - len(rows)
    if rest > 0 and not (k < len(key) and key[k].startswith(f"and {rest} more basins")):
        wrong.append(f"the key lists {len(rows)} of {len(basins)} basins, the rest unsaid")
    return rows, wrong


def checklabels(found, basins, lo):
    wrong = []
    labels, numbers = found["labels"], bool(found["key"])
    rows = []
    if numbers:
        rows, wrong = checkkey(found, basins, lo)
    elif len(labels) != len(basins):
        wrong.append(f"{len(labels)} labels for {len(basins)} basins, and no key")
    for number, label in labels.items():
        basin = basins[int(number) - 1]
        want = number if numbers else f"{number}: {percent(basin['population'])} %"
        if label["text"] != want:
            wrong.append(f"label {label['text']!r}, mapbasins {want!r}")
        if numbers and int(number) > len(rows):
            wrong.append(f"label {number} beyond the key")
        wrong += checkplace(found, number, label)
    return wrong


def checkplace(found, number, label):
    wrong = []
    text, plate = label["box"], label["plate"]
    if not inside(plate, found["frame"]) or not inside(text, found["frame"]):
        wrong.append(f"label {number} at {plate} outside the plot {found['frame']}")
    if not inside(text, plate):
        wrong.append(f"label {number}: its text {text} not inside its plate {plate}")
    if label["size"] < 12:
        wrong.append(f"label {number} in {label['size']} px")
    marker = found["markers"][number]
    mx, my = centre(marker)
    nx, ny = min(max(mx, plate[0]), plate[2]), min(max(my, plate[1]), plate[3])
    if label["line"] is None:
        if max(abs(nx - mx), abs(ny - my)) > REACH:
            wrong.append(f"label {number} at {plate}, far from its marker at ({mx:.1f}, {my:.1f})")
        return wrong
    x0, y0, x1, y1 = label["line"]
    if math.hypot(x0 - mx, y0 - my) > (marker[2] - marker[0]) / 2 + 1.5:
        wrong.append(f"the line of label {number} starts at ({x0}, {y0}), off its marker")
    if math.hypot(x1 - nx, y1 - ny) > 1:
        wrong.append(f"the line of label {number} ends at ({x1}, {y1}), off its plate {plate}")
    for other, o in found["labels"].items():
        if other != number and crosses(x0, y0, x1, y1, o["plate"]):
            wrong.append(f"the line of label {number} crosses label {other}")
    return wrong


def checkboxes(found):
    wrong = []
    texts, plates = found["texts"], [(n, l["plate"]) for n, l in found["labels"].items()]
    for k, (text, b, ours) in enumerate(texts):
        if ours and not inside(b, found["picture"]):
            wrong.append(f"text {text!r} at {b} outside the picture")
        for other, b2, theirs in texts[k + 1:]:
            if (ours or theirs) and overlap(b, b2):
                wrong.append(f"texts {text!r} and {other!r} overlap")
    marks = list(found["markers"].items()) + [("saddle", s) for s in found["saddles"]]
    for k, (number, plate) in enumerate(plates):
        for other, p2 in plates[k + 1:]:
            if overlap(plate, p2):
                wrong.append(f"the plates of labels {number} and {other} overlap")
        for what, m in marks:
            if overlap(plate, m):
                wrong.append(f"label {number} covers marker {what} at {m}")
    for text, size in found["key"]:
        if size < 12:
            wrong.append(f"key text {text!r} in {size} px")
    return wrong


def checkexpected(found, expect):
    have = {"full": bool(found["labels"]) and not found["key"], "key": bool(found["key"]),
            "leader": any(l["line"] for l in found["labels"].values())}
    return [f"no {what} in the picture" for what in expect if not have[what]]


def main():
    args = sys.argv[1:]
    expect = [args[k + 1] for k in range(len(args) - 1) if args[k] == "--expect"]
    args = [a for k, a in enumerate(args) if a != "--expect" and (k == 0 or args[k - 1] != "--expect")]
    mapplot, mapbasins, map_ = args[:3]
    options = args[3:]
    browser = browserorskip()
    with tempfile.TemporaryDirectory() as tmp:
        if map_.startswith("random:"):
            makemap(map_, f"{tmp}/random.map")
            map_ = f"{tmp}/random.map"
        basins = table(mapbasins, map_, options)
        svg = f"{tmp}/basins.svg"
        subprocess.run([mapplot, "--basins"] + options + [map_, svg], check=True)
        found = boxes(browser, svg, SCRIPT, tmp)
    lo = min(found["xticks"])
    wrong = (checkmarkers(found, basins, lo) + checklabels(found, basins, lo) +
             checkboxes(found) + checkexpected(found, expect))
    for line in wrong[:20]:
        print("FAIL:", line)
    if len(wrong) > 20:
        print(f"FAIL: and {len(wrong) - 20} more")
    if not wrong:
        leaders = sum(1 for l in found["labels"].values() if l["line"])
        print(f"{len(basins)} basins marked at their minima, {len(found['labels'])} labels "
              f"({'numbers and a key' if found['key'] else 'numbers and populations'}, "
              f"{leaders} with a line) inside the plot, apart and clear of the markers")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
