#!/usr/bin/env python3
"""Every text of a picture of mapplot readable, as headless Chromium renders it.

    textcheck.py MAPPLOT ARG...

Runs MAPPLOT ARG... with the one ARG that reads OUT replaced by an SVG file,
then puts the picture in a page twice. The first page's script reports each
text element's box, computed font size and fill colour (--dump-dom); the
second, with every text made transparent, is rendered to a PNG at the
picture's size (--screenshot). Every text must:
- have a font size of at least 12 px;
- lie inside the picture, and overlap no other text;
- have a contrast ratio of at least 4.5:1 (relative luminance, as the web's
  accessibility guidelines define it) between its fill colour and every
  pixel behind its box, so that a label over the map needs a plate of its
  own, whatever colours lie under it.
Prints what is wrong, a line each, and exits 1 if anything is; exits 77
(skipped) where Chromium is not installed."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import boxes, browserorskip, contrast, readpng, render, writepage  # noqa: E402

MINFONT = 12.0
MINCONTRAST = 4.5

SCRIPT = """<script>
const svg = document.querySelector('svg'), box = e => {
  const r = e.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom];
};
const out = {picture: box(svg), texts: []};
for (const t of svg.querySelectorAll('text')) {
  const s = getComputedStyle(t);
  out.texts.push({text: t.textContent, box: box(t), size: parseFloat(s.fontSize), fill: s.fill});
}
document.body.insertAdjacentHTML('beforeend',
  '<pre id="boxes">' + JSON.stringify(out) + '</pre>');
</script>"""

HIDDEN = "<style>text, tspan { fill: transparent !important; stroke: none !important; }</style>"


def background(browser, svg, size, tmp):
    """The pixels of the picture with its texts made transparent."""
    page, png = f"{tmp}/hidden.html", f"{tmp}/hidden.png"
    writepage(svg, page, head=HIDDEN)
    render(browser, page, png, tmp, size)
    return readpng(png)


def colour(css):
    m = re.fullmatch(r"rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)", css)
    if not m or (m.group(4) is not None and float(m.group(4)) < 1):
        return None
    return tuple(int(m.group(k)) for k in (1, 2, 3))


def overlap(a, b):
    """Whether two boxes share more than a sliver (half a pixel each way)."""
    return min(a[2], b[2]) - max(a[0], b[0]) > 0.5 and min(a[3], b[3]) - max(a[1], b[1]) > 0.5


def lowestcontrast(pixels, box, fill):
    """The lowest contrast of fill against the pixels wholly inside box,
    and where it is."""
    worst = None
    for y in range(max(0, int(box[1] + 0.5)), min(len(pixels), int(box[3] - 0.5))):
        row = pixels[y]
        for x in range(max(0, int(box[0] + 0.5)), min(len(row), int(box[2] - 0.5))):
            c = contrast(fill, row[x])
            if worst is None or c < worst[0]:
                worst = (c, x, y, row[x])
    return worst


def check(found, pixels):
    picture, texts, wrong = found["picture"], found["texts"], []
    for k, t in enumerate(texts):
        name, box = repr(t["text"]), t["box"]
        if t["size"] < MINFONT:
            wrong.append(f"{name}: font size {t['size']} px, below {MINFONT}")
        if (box[0] < picture[0] - 0.5 or box[1] < picture[1] - 0.5 or box[2] > picture[2] + 0.5
                or box[3] > picture[3] + 0.5):
            wrong.append(f"{name}: box {box} leaves the picture {picture}")
        for u in texts[k + 1:]:
            if overlap(box, u["box"]):
                wrong.append(f"{name} {box} overlaps {u['text']!r} {u['box']}")
        fill = colour(t["fill"])
        if fill is None:
            wrong.append(f"{name}: fill {t['fill']} is not one opaque colour")
            continue
        worst = lowestcontrast(pixels, box, fill)
        if worst is not None and worst[0] < MINCONTRAST:
            wrong.append(f"{name}: contrast {worst[0]:.2f} against {worst[3]} at "
                         f"({worst[1]}, {worst[2]})")
    return wrong


def main():
    if len(sys.argv) < 3 or "OUT" not in sys.argv[2:]:
        sys.exit(__doc__)
    browser = browserorskip()
    with tempfile.TemporaryDirectory() as tmp:
        svg = f"{tmp}/picture.svg"
        args = [svg if a == "OUT" else a for a in sys.argv[2:]]
        subprocess.run([sys.argv[1]] + args, check=True)
        found = boxes(browser, svg, SCRIPT, tmp)
        p = found["picture"]
        size = (round(p[2] - p[0]), round(p[3] - p[1]))
        pixels = background(browser, svg, size, tmp)
        wrong = check(found, pixels)
    print(f"{len(found['texts'])} texts in a picture of {size[0]} x {size[1]} pixels")
    for w in wrong:
        print("FAIL:", w)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
