#!/usr/bin/env bash
# Draws a map and has headless Chromium render the picture to a PNG, which
# must come out at the size of the picture (740 x 700) and not be a blank
# page. Ends with status 77 (skipped) where Chromium is not installed.
# Usage: render.sh <mapplot> <map file> [folder to keep the PNG in, - for none] [mapplot options]
set -eu
mapplot=$1
map=$2
keep=${3:-}
[ "$keep" = - ] && keep=
shift $(($# < 3 ? $# : 3))
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "skipped: Chromium not found (Debian package chromium)"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$mapplot" "$@" "$map" "$tmp/map.svg"
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$tmp/profile"
       --screenshot="$tmp/map.png" --window-size=740,700)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
if ! timeout 120 "$browser" "${flags[@]}" "file://$tmp/map.svg" >"$tmp/browser.log" 2>&1; then
    echo "Chromium failed:" >&2
    tail -20 "$tmp/browser.log" >&2
    exit 1
fi
if [ ! -s "$tmp/map.png" ]; then
    echo "Chromium wrote no PNG" >&2
    exit 1
fi
# A PNG starts with its 8-byte signature; width and height follow in IHDR.
signature=$(od -An -tx1 -N8 "$tmp/map.png" | tr -d ' \n')
size=$(od -An -tu4 --endian=big -j16 -N8 "$tmp/map.png" | tr -s ' ' | sed 's/^ //;s/ $//')
bytes=$(wc -c <"$tmp/map.png")
if [ "$signature" != 89504e470d0a1a0a ]; then
    echo "not a PNG: $signature" >&2
    exit 1
fi
if [ "$size" != "740 700" ]; then
    echo "PNG of $size pixels, not 740 700" >&2
    exit 1
fi
# A blank page compresses to a few kilobytes; the heat map does not.
if [ "$bytes" -lt 50000 ]; then
    echo "PNG of only $bytes bytes: a blank page?" >&2
    exit 1
fi
[ -n "$keep" ] && cp "$tmp/map.png" "$keep/"
echo "rendered $map: 740 x 700 pixels, $bytes bytes"
