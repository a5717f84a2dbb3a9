#!/usr/bin/env bash
# Lets the writing of the picture fail part way (a file size limit, with the
# signal it raises ignored, so that the write itself reports the error) and
# checks that mapplot says so, ends with status 1 and leaves neither the
# picture nor its temporary file behind.
# Usage: writefail.sh <mapplot> <map file>
set -u
mapplot=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$2" "$tmp/map"

(cd "$tmp" && trap '' XFSZ && ulimit -f 8 && exec "$mapplot" map plot.svg) 2>"$tmp/stderr"
status=$?
fail=0
if [ "$status" != 1 ]; then
    echo "status $status, not 1"
    fail=1
fi
expected='Error closing plot.svg
mapplot: plot.svg: not written'
if [ "$(cat "$tmp/stderr")" != "$expected" ]; then
    echo "standard error differs; it holds:"
    cat "$tmp/stderr"
    fail=1
fi
left=$(cd "$tmp" && ls | grep -v -x -e map -e stderr)
if [ -n "$left" ]; then
    echo "files left behind: $left"
    fail=1
fi
exit $fail
