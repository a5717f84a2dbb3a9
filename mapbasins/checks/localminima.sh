#!/usr/bin/env bash
# With a barrier threshold of 0 every grid local minimum is a basin: on the
# bundled alanine dipeptide maps they must be the local minima (8
# neighbours, periodic) computed independently in the data's SOURCES.md,
# with their energies above each map's minimum.
# Usage: localminima.sh <mapbasins> <folder of the example maps>
set -u
mapbasins=$1
maps=$2
fail=0
check() { # map, then "phi psi erel" of each minimum in the order of energy
    local map=$1
    shift
    got=$("$mapbasins" -b 0 --csv "$maps/$map" | awk -F, 'NR > 1 { printf "%g %g %.3f\n", $2, $3, $4 }')
    want=$(printf '%s\n' "$@")
    if [ "$got" != "$want" ]; then
        echo "$map: basins (phi psi erel) differ from the local minima:"
        diff <(echo "$want") <(echo "$got")
        fail=1
    fi
}
check ala2_c36m_vacuum_10deg.map "-80 70 0.000" "-160 170 0.756" "-100 130 1.020" \
    "-120 150 1.057" "70 -60 2.189" "-80 -20 3.921" "-100 -70 4.731"
check ala2_c36m_gbmv_10deg.map "-80 -60 0.000" "-90 160 0.395" "-110 -80 0.502" \
    "-90 140 0.535" "-110 180 0.562" "-130 160 0.880" "-150 -70 1.799" "70 -70 4.266" \
    "70 -90 4.270" "50 -120 4.594" "70 180 5.733" "60 70 7.495" "70 30 7.700" "70 110 7.836" \
    "130 -120 8.453"
exit $fail
