#!/usr/bin/env bash
# A file name that holds control characters (a newline, a tab, DEL) in the
# first line of a map that samplemap or mapconvert writes: each is written
# as an escape (\n, \t, \177), a backslash as it is, so the line stays one
# line and mapbasins reads the map. mapconvert's column name is escaped so
# too. The names are made here: the repository keeps no such file.
#
#   tests/headernames.sh BINDIR SRCDIR samplemap|mapconvert
set -u
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

name=$'run\none\tx\\y\x7f.colvar'
text='run\none\tx\y\177.colvar'
fail=0
bad() {
    echo "FAIL $1"
    fail=1
}

case $prog in
samplemap)
    # Two samples in bin (0, 0), every other bin filled at 5 kcal/mol.
    printf '10 20\n30 40\n' >"$name"
    "$bin/samplemap" -c 1,2 -s 90 --fill 5 -o o.map "$name" || bad "samplemap's status"
    {
        printf '%s\n' "samplemap: 2 samples at 298 K, 90-degree bins, 15 of 16 empty, from $text"
        echo 'phi psi F at 298 K'
        for phi in 0 90 180 270 360; do
            for psi in 0 90 180 270 360; do
                f=5.000000
                [[ $phi =~ ^(0|360)$ && $psi =~ ^(0|360)$ ]] && f=0.000000
                echo "$phi.0 $psi.0 $f"
            done
        done
    } >want.map
    ;;
mapconvert)
    # The grid of the golden cases, its value's field renamed with an ESC,
    # under a plain name and under the name with control characters: the
    # same map but for line 1.
    sed '1s/file\.free/free\x1bkj/' "$src/mapconvert/tests/cases.in/grid.dat" >plain.dat
    cp plain.dat "$name"
    "$bin/mapconvert" -o plain.map plain.dat || bad "mapconvert's status on plain.dat"
    "$bin/mapconvert" -o o.map "$name" || bad "mapconvert's status"
    {
        printf '%s\n' "$text: free\\033kj kJ/mol on a 4 x 4 grid of 90 degrees; F kcal/mol from the lowest point"
        tail -n +2 plain.map
    } >want.map
    ;;
*)
    echo "usage: headernames.sh BINDIR SRCDIR samplemap|mapconvert"
    exit 2
    ;;
esac

cmp -s want.map o.map || {
    bad "the map written"
    diff <(cat -A want.map) <(cat -A o.map) | head -10
}
out=$("$bin/mapbasins" o.map 2>/dev/null) || bad "mapbasins on the map: $out"
[[ $out == "o.map: free energy at 298 K, 1 basin, 16 cells on a 90-degree grid, "* ]] ||
    bad "mapbasins read: $out"
[ $fail = 0 ] && echo "ok   $prog"
exit $fail
