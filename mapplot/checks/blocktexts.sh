#!/usr/bin/env bash
# The texts of the labels and the key of --basins --blocks as textcheck.py
# checks them, on an energy map read as free energies at 298 K with a table
# of 4 blocks drawn here: each cell's weight in a block its Boltzmann
# weight times a factor from 0.5 to 1.5 (awk's generator, seed 5), so that
# the errors are a tenth to a third of the populations; a map's repeated
# edge is one row of the table.
#
#     blocktexts.sh MAPPLOT MAP [OPTION...]
set -eu
mapplot=$1
map=$2
shift 2
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

awk 'NR == 1 { print; print "phi psi F at 298 K"; next } NR > 2 && NF >= 3' "$map" >"$tmp/run.map"
awk 'BEGIN { srand(5) }
     NR == 1 { print $0 ", 4 blocks"; print "phi psi w1 w2 w3 w4"; next }
     function turn(a) { a = a % 360; return a < 0 ? a + 360 : a }
     NR > 2 && NF >= 3 && !seen[turn($1) " " turn($2)]++ {
         line = $1 " " $2
         for (k = 0; k < 4; k++)
             line = line " " sprintf("%.6g", exp(-$3 / 0.5922) * (0.5 + rand()))
         print line
     }' "$map" >"$tmp/run.blocks"
status=0
python3 "$here/textcheck.py" "$mapplot" --basins --blocks "$tmp/run.blocks" "$@" "$tmp/run.map" OUT ||
    status=$?
exit "$status"
