#!/usr/bin/env bash
# Past the dialogue a map may have any number of rows up to a bound on the
# memory they take: 10,000,000. Row 10,000,001 refuses the map, naming its
# line, with status 1 and nothing written (each run takes some 0.9 GB).
#
#   rowbound.sh BINDIR
set -euo pipefail
bin=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# Rows of one cell, repeated: the bound is on rows, not on cells.
awk 'BEGIN { print "header"; print "phi psi E"; for (k = 0; k <= 10000000; k++) print "0 0 0" }' \
    >"$tmp/big.map"
awk 'BEGIN { for (k = 0; k <= 10000000; k++) print "0 0 0 0 0 0" }' >"$tmp/big.or"
echo kept >"$tmp/out.map"

expect() { # NAME WANTED-STDERR COMMAND...
    local name=$1 want=$2
    shift 2
    local status=0
    "$@" >"$tmp/stdout" 2>"$tmp/stderr" || status=$?
    if [ "$status" != 1 ] || [ "$(cat "$tmp/stderr")" != "$want" ] || [ -s "$tmp/stdout" ] ||
        [ "$(cat "$tmp/out.map")" != kept ]; then
        echo "FAIL $name: status $status, stderr: $(cat "$tmp/stderr")"
        fail=1
    fi
}

cd "$tmp"
expect gridfuse "gridfuse: big.map: line 10000003: more than 10000000 data rows" \
    "$bin/gridfuse" -q -o out.map big.map
expect spinfuse "spinfuse: big.or: line 10000001: more than 10000000 points" \
    "$bin/spinfuse" -q -g 0 -o out.map big.or
expect basinmeter "basinmeter: big.map: line 10000003: more than 10000000 data rows" \
    "$bin/basinmeter" --csv big.map 1
expect mapbasins "mapbasins: big.map: line 10000003: more than 10000000 data rows" \
    "$bin/mapbasins" big.map
expect mapplot "mapplot: big.map: line 10000003: more than 10000000 data rows" \
    "$bin/mapplot" big.map out.svg
exit $fail
