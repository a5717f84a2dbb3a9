#!/usr/bin/env bash
# Energies and rotations of +/-1e308 are finite numbers: the picture of an
# optical rotation file, of its energy and of its rotation, must be drawn
# without a nan or inf anywhere in it (the energy above the minimum
# overflows a double, and so does the span of a rotation scale taken from
# the largest rotation).
# Usage: extremes.sh <mapplot>
set -u
mapplot=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

{
    echo "extreme map"
    echo "phi psi Erel OR"
    for phi in 0 10 20; do
        for psi in 0 10 20; do
            case $phi/$psi in
            0/0) echo "$phi $psi 1e308 1e308" ;;
            10/10) echo "$phi $psi -1e308 -1e308" ;;
            *) echo "$phi $psi $((phi + psi)) 50" ;;
            esac
        done
    done
} >"$tmp/extreme.map"

fail=0
for option in --energy -r; do
    "$mapplot" $option "$tmp/extreme.map" "$tmp/plot.svg"
    status=$?
    if [ "$status" != 0 ]; then
        echo "mapplot $option: status $status"
        fail=1
    elif grep -n -i -E 'nan|inf' "$tmp/plot.svg"; then
        echo "mapplot $option: nan or inf in the picture (lines above)"
        fail=1
    fi
done
exit $fail
