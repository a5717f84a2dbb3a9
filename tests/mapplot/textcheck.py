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
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from placement import readpng  # noqa: E402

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


def chromium(browser, page, tmp, extra):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--force-device-scale-factor=1",
             "--hide-scrollbars", f"--user-data-dir={tmp}/profile"] + extra
    if os.getuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run([browser] + flags + ["file://" + page], capture_output=True, text=True,
                          timeout=120, check=True).stdout


def writepage(path, picture, extra):
    with open(path, "w") as p:
        p.write("<!DOCTYPE html><html><head>" + extra + "</head>"
                f"<body style=\"margin:0\">{picture}</body></html>")


def layout(browser, picture, tmp):
    page = f"{tmp}/boxes.html"
    writepage(page, picture + SCRIPT, "")
    dom = chromium(browser, page, tmp, ["--dump-dom"])
    text = dom.rsplit("<pre id=\"boxes\">", 1)[1].split("</pre>", 1)[0]
    return json.loads(text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))


def background(browser, picture, size, tmp):
    page, png = f"{tmp}/hidden.html", f"{tmp}/hidden.png"
    writepage(page, picture, HIDDEN)
    chromium(browser, page, tmp, [f"--screenshot={png}", f"--window-size={size[0]},{size[1]}"])
    return readpng(png)


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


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
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("skipped: Chromium not found (Debian package chromium)")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        svg = f"{tmp}/picture.svg"
        args = [svg if a == "OUT" else a for a in sys.argv[2:]]
        subprocess.run([sys.argv[1]] + args, check=True)
        with open(svg) as f:
            picture = f.read().split("?>", 1)[1]
        found = layout(browser, picture, tmp)
        p = found["picture"]
        size = (round(p[2] - p[0]), round(p[3] - p[1]))
        pixels = background(browser, picture, size, tmp)
        wrong = check(found, pixels)
    print(f"{len(found['texts'])} texts in a picture of {size[0]} x {size[1]} pixels")
    for w in wrong:
        print("FAIL:", w)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
