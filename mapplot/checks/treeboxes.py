#!/usr/bin/env python3
"""Where the tree of mapplot --tree lies, as headless Chromium lays it out.

    treeboxes.py MAPPLOT MAPBASINS MAP [OPTIONS...]

The picture of the map's tree (with OPTIONS, -b and -T, given to both
programs) is put in a page whose script reports the boxes of its elements
(--dump-dom). The energy axis is read from its ticks' lines and labels;
on it each leaf's bottom must lie at its basin's minimum (Erel of
mapbasins --csv) and each bar joining two groups of basins at the energy of
the saddle between the two basins it names (mapbasins --saddles), within a
pixel; a map of n basins has n - 1 bars, and no vertical line passes
through a bar. No two texts may overlap, and all must lie inside the
picture. Exits 77 (skipped) where Chromium is
not installed."""
import csv
import io
import os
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
const out = {picture: box(svg), leaves: {}, saddles: {}, lines: [], ticks: [], texts: []};
for (const e of svg.querySelectorAll('g line'))
  out.lines.push(box(e));
for (const e of svg.querySelectorAll('line[id]'))
  (e.id.startsWith('leaf') ? out.leaves : out.saddles)[e.id.replace(/[a-z]+/, '')] = box(e);
for (const t of svg.querySelectorAll('text')) {
  out.texts.push([t.textContent, box(t)]);
  const tick = t.previousElementSibling;
  if (t.getAttribute('text-anchor') === 'end' && tick && tick.tagName === 'line')
    out.ticks.push([parseFloat(t.textContent), box(tick)[1]]);
}
document.body.insertAdjacentHTML('beforeend',
  '<pre id="boxes">' + JSON.stringify(out) + '</pre>');
</script>"""


def table(mapbasins, map_, options):
    out = subprocess.run([mapbasins, "--csv"] + options + [map_], capture_output=True, text=True,
                         check=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def saddles(mapbasins, map_, options):
    barrier = options[options.index("-b"):][:2] if "-b" in options else []
    out = subprocess.run([mapbasins, "--csv", "--saddles"] + barrier + [map_], capture_output=True,
                         text=True, check=True).stdout
    rows = csv.reader(io.StringIO(out))
    next(rows)
    return {f"{r[0]}-{r[1]}": float(r[-1]) for r in rows}


def check(found, table, between):
    wrong = []
    (e0, y0), (e1, y1) = found["ticks"][0], found["ticks"][-1]

    def pixel(e):
        return y0 + (e - e0) * (y1 - y0) / (e1 - e0)

    for number, row in enumerate(table, 1):
        leaf = found["leaves"].get(str(number))
        erel = float(row["erel"])
        if leaf is None or abs(leaf[3] - pixel(erel)) > 1:
            wrong.append(f"basin {number}: leaf {leaf}, its minimum {erel} at {pixel(erel):.1f}")
    for pair, bar in found["saddles"].items():
        saddle = between.get(pair)
        if saddle is None or abs(bar[1] - pixel(saddle)) > 1:
            wrong.append(f"bar {pair} at {bar[1]}: the saddle between them {saddle}")
        for line in found["lines"]:
            if bar[0] + 0.5 < line[0] < bar[2] - 0.5 and line[1] + 0.5 < bar[1] < line[3] - 0.5:
                wrong.append(f"bar {pair} at {bar[1]} crossed by the line {line}")
    if len(found["leaves"]) != len(table) or len(found["saddles"]) != len(table) - 1:
        wrong.append(f"{len(found['leaves'])} leaves and {len(found['saddles'])} bars "
                     f"for {len(table)} basins")
    left, top, right, bottom = found["picture"]
    texts = found["texts"]
    for k, (text, (l, t, r, b)) in enumerate(texts):
        if l < left or t < top or r > right or b > bottom:
            wrong.append(f"text {text!r} at {(l, t, r, b)} outside the picture")
        for other, (l2, t2, r2, b2) in texts[k + 1:]:
            if min(r, r2) > max(l, l2) and min(b, b2) > max(t, t2):
                wrong.append(f"texts {text!r} and {other!r} overlap")
    return wrong


def main():
    mapplot, mapbasins, map_ = sys.argv[1:4]
    options = sys.argv[4:]
    browser = browserorskip()
    basins, between = table(mapbasins, map_, options), saddles(mapbasins, map_, options)
    with tempfile.TemporaryDirectory() as tmp:
        svg = f"{tmp}/tree.svg"
        subprocess.run([mapplot, "--tree"] + options + [map_, svg], check=True)
        found = boxes(browser, svg, SCRIPT, tmp)
    wrong = check(found, basins, between)
    for line in wrong[:20]:
        print("FAIL:", line)
    if not wrong:
        print(f"{len(basins)} leaves at their minima, {len(basins) - 1} bars at their saddles, "
              f"{len(found['texts'])} texts apart and inside the picture")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
