#!/usr/bin/env bash
# Times each program of the suite as a whole process on the release build,
# side by side with the floor (a program of the same build that only starts
# and ends), and prints the ratio of each to the floor and the time per
# point.
#
#   bench/run.sh [repetitions, default 41] [build folder, default build/release]
#
# Cases: every program on a complete 37 x 37 map (1369 points; tables and
# profiles of 1369 points for gridpop and torsionpop) and at the limit of
# 1500 points, and gridfuse merging 1, 10 and 100 complete maps. Each case is
# run the given number of times by bench/timeit.cpp (no shell in between);
# the median wall time counts (the median processor time of the program,
# user and system, is shown beside it). Standard output goes to /dev/null.
set -eu
reps=${1:-41}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bin=${2:-$top/build/release}
if [ -z "${2:-}" ]; then
    cmake --preset release >/dev/null
else
    cmake -S "$top" -B "$bin" -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF >/dev/null
fi
cmake --build "$bin" --target gridfuse basinmeter spinfuse gridpop torsionpop mapbasins benchfloor benchtimeit >/dev/null
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Data: a smooth surface over the 10-degree grid, the first n points of the
# grid row by row (1500 points run on past the 37 x 37 grid).
surface() { # n seed format
    awk -v n="$1" -v s="$2" -v f="$3" 'BEGIN {
        for (k = 0; k < n; k++) {
            phi = 10 * int(k / 37); psi = 10 * (k % 37)
            e = -20 + 4 * sin((phi + s) / 57.3) * cos((psi - s) / 57.3) + ((k * 7 + s) % 13) / 10
            if (f == "map") printf "%10.1f%10.1f%15.2f%15.2f\n", phi, psi, e, 0
            else if (f == "or") printf "%6.1f %6.1f %12.4f 1.0 2.0 %8.2f\n", phi - 180, psi - 180, e, 30 * sin(phi / 57.3)
            else if (f == "tab") printf "%8.1f %8.1f %8.1f %12.6f\n", phi, psi, 0, e + 20
            else printf "p%d %8.1f %12.6f\n", k, (k % 37) * 10 - 180, e + 20
        } }'
}
for n in 1369 1500; do
    { printf 'header\n     phi       psi            Eabs            Erel\n'; surface $n 0 map; } >map$n
    surface $n 0 or >or$n
    { echo "grid table"; surface $n 0 tab; } >tab$n
    { echo "torsion profile"; surface $n 0 tor; } >tor$n
    printf 'map%s\n\nout\n' $n >gridfuse$n.answers
    printf 'map%s\n3.0\n' $n >basinmeter$n.answers
    printf -- '-24.0\nor%s\n\nout\n' $n >spinfuse$n.answers
done
for m in $(seq 1 100); do
    { printf 'header\n     phi       psi            Eabs            Erel\n'; surface 1369 "$m" map; } >merge$m
done
# A 1-degree map for mapbasins: 361 x 361 rows.
awk 'BEGIN { print "1-degree map"; print "phi psi E"
    for (i = 0; i <= 360; i++) for (j = 0; j <= 360; j++)
        printf "%d %d %.4f\n", i, j, -20 + 4 * sin(i / 57.3) * cos(j / 57.3) + sin(3 * i / 57.3) }' >map1deg
for count in 1 10 100; do
    { seq -f 'merge%g' 1 "$count"; printf '\nout\n'; } >merge$count.answers
done

# name|points|stdin|program and arguments
cases=(
    "floor|0|/dev/null|$bin/benchfloor"
    "gridfuse 37x37|1369|gridfuse1369.answers|$bin/gridfuse"
    "gridfuse 1500|1500|gridfuse1500.answers|$bin/gridfuse"
    "basinmeter 37x37|1369|basinmeter1369.answers|$bin/basinmeter"
    "basinmeter 1500|1500|basinmeter1500.answers|$bin/basinmeter"
    "spinfuse 37x37|1369|spinfuse1369.answers|$bin/spinfuse"
    "spinfuse 1500|1500|spinfuse1500.answers|$bin/spinfuse"
    "gridpop 1369|1369|/dev/null|$bin/gridpop tab1369 out 298"
    "gridpop 1500|1500|/dev/null|$bin/gridpop tab1500 out 298"
    "torsionpop 1369|1369|/dev/null|$bin/torsionpop tor1369 out 298"
    "torsionpop 1500|1500|/dev/null|$bin/torsionpop tor1500 out 298"
    "mapbasins 37x37|1369|/dev/null|$bin/mapbasins map1369"
    "mapbasins 1-degree|130321|/dev/null|$bin/mapbasins map1deg"
    "gridfuse 1 map|1369|merge1.answers|$bin/gridfuse"
    "gridfuse 10 maps|13690|merge10.answers|$bin/gridfuse"
    "gridfuse 100 maps|136900|merge100.answers|$bin/gridfuse"
)

printf 'release build in %s, median of %d runs each\n\n' "$bin" "$reps"
printf '%-20s %8s %10s %8s %15s %8s\n' case points "wall ms" "x floor" "us/point above" "cpu ms"
floor=
declare -A took
for c in "${cases[@]}"; do
    IFS='|' read -r name points input cmd <<<"$c"
    # shellcheck disable=SC2086 # the command splits into program and arguments
    read -r us cpu < <("$bin/benchtimeit" "$reps" "$input" $cmd)
    took[$name]=$us
    [ -n "$floor" ] || floor=$us
    awk -v n="$name" -v p="$points" -v us="$us" -v f="$floor" -v cpu="$cpu" 'BEGIN {
        per = p > 0 ? sprintf("%.3f", (us - f) / p) : "-"
        printf "%-20s %8d %10.3f %8.2f %15s %8.3f\n", n, p, us / 1000, us / f, per, cpu / 1000 }'
done
awk -v a="${took[gridfuse 1 map]}" -v b="${took[gridfuse 10 maps]}" -v c="${took[gridfuse 100 maps]}" 'BEGIN {
    printf "\ngridfuse, each further map: %.3f ms from 1 to 10 maps, %.3f ms from 10 to 100 maps\n",
        (b - a) / 9 / 1000, (c - b) / 90 / 1000 }'
