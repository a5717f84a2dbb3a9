"""Headless Chromium for the tests of mapplot's pictures: the browser or a
skip, a page's layout read back through --dump-dom, a picture rendered to a
PNG and its pixels, and the contrast of two colours."""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--force-device-scale-factor=1",
         "--hide-scrollbars"]


def browserorskip():
    """The system Chromium; where there is none the test ends as skipped (77)."""
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("skipped: Chromium not found (Debian package chromium)")
        sys.exit(77)
    return browser


def run(browser, page, tmp, extra, timeout=170):
    """Chromium on the file page with the extra flags; its standard output."""
    flags = FLAGS + [f"--user-data-dir={tmp}/profile"] + extra
    if os.getuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run([browser] + flags + ["file://" + page], capture_output=True, text=True,
                          timeout=timeout, check=True).stdout


def writepage(svg, page, head="", script=""):
    """A page at page holding the picture svg, with head in its head and
    script after the picture."""
    with open(svg) as f, open(page, "w") as p:
        picture = f.read().split("?>", 1)[1]
        p.write(f"<!DOCTYPE html><html><head>{head}</head><body style=\"margin:0\">"
                f"{picture}{script}</body></html>")


def boxes(browser, svg, script, tmp):
    """What script, run on a page holding the picture svg, writes as JSON into
    a <pre id="boxes"> at the end of the page."""
    page = f"{tmp}/page.html"
    writepage(svg, page, script=script)
    dom = run(browser, page, tmp, ["--dump-dom"])
    text = dom.rsplit("<pre id=\"boxes\">", 1)[1].split("</pre>", 1)[0]
    return json.loads(text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))


def render(browser, page, png, tmp, size=(740, 700)):
    """The file page rendered to png at size pixels."""
    run(browser, page, tmp, [f"--screenshot={png}", f"--window-size={size[0]},{size[1]}"])


def readpng(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected PNG form"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b, c = prev[x], prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        prev = line
    return rows


def luminance(rgb):
    """The relative luminance of an sRGB colour, as the web's accessibility
    guidelines define it."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours, 1 to 21."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
