#!/bin/sh
# A mapplot that writes a whole, well-formed picture, but with a coordinate
# that is not a number, and succeeds: what procfuzz must notice in every
# picture. The test that runs procfuzz on it must find the coordinate.
out=
for a; do
    case $a in
    *.svg | *.SVG) out=$a ;;
    esac
done
if [ -z "$out" ]; then
    echo "mapplot: no picture named" >&2
    exit 1
fi
printf '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="780" height="440" viewBox="0 0 780 440">\n<line x1="80" y1="nan" x2="620" y2="360"/>\n</svg>\n' >"$out"
exit 0
