#!/usr/bin/env bash
# The pictures the README shows are those the example job draws today: the
# job is run into a temporary folder, and each SVG it draws must be the one
# in doc/pictures/ byte for byte (examples/run.sh BIN --readme copies them
# there), with a PNG beside it at the SVG's size that the README shows.
# Usage: readmepictures.sh <folder of the built programs> <source folder>
set -u
bin=$1 top=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
EXAMPLE_OUTPUT=$tmp/out bash "$top/examples/run.sh" "$bin" >"$tmp/log" 2>&1 || {
    tail -20 "$tmp/log"
    echo "FAIL: the example job failed"
    exit 1
}
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
for svg in "$tmp"/out/pictures/*.svg; do
    name=$(basename "$svg" .svg)
    kept=$top/doc/pictures/$name
    cmp -s "$svg" "$kept.svg" || bad "doc/pictures/$name.svg is not what the example job draws (run examples/run.sh BIN --readme)"
    grep -q "(doc/pictures/$name.png)" "$top/README.md" || bad "the README does not show doc/pictures/$name.png"
    # The PNG's width and height (IHDR) against the SVG's.
    size=$(od -An -tu4 --endian=big -j16 -N8 "$kept.png" 2>/dev/null | tr -s ' ' | sed 's/^ //;s/ $//')
    want=$(sed -n '2s/^<svg [^>]*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$svg")
    [ -n "$want" ] && [ "$size" = "$want" ] || bad "doc/pictures/$name.png is $size pixels, not $want"
done
ls "$tmp"/out/pictures/*.svg >/dev/null 2>&1 || bad "the example job drew no picture"
exit $fail
