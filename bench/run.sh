#!/usr/bin/env bash
# Times each program of the suite as a whole process on the release build,
# side by side with the floor (a program of the same build that only starts
# and ends), and prints the ratio of each to the floor and the time per
# point.
#
#   bench/run.sh [repetitions, default 41]
#
# Cases: every program on a complete 37 x 37 map (1369 points; tables and
# profiles of 1369 points for gridpop and torsionpop) and at the limit of
# 1500 points, and gridfuse merging 1, 10 and 100 complete maps. Each case is
# run the given number of times; the median wall time counts. Standard
# output goes to /dev/null. Uses hyperfine when it is installed, else a loop
# timed by the shell.
set -eu
reps=${1:-41}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset release >/dev/null
cmake --build --preset example --target gridfuse basinmeter spinfuse gridpop torsionpop benchfloor >/dev/null
bin=$top/build/release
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
for count in 1 10 100; do
    { seq -f 'merge%g' 1 "$count"; printf '\nout\n'; } >merge$count.answers
done

# name|points|command
cases=(
    "floor|0|$bin/benchfloor"
    "gridfuse 37x37|1369|$bin/gridfuse <gridfuse1369.answers"
    "gridfuse 1500|1500|$bin/gridfuse <gridfuse1500.answers"
    "basinmeter 37x37|1369|$bin/basinmeter <basinmeter1369.answers"
    "basinmeter 1500|1500|$bin/basinmeter <basinmeter1500.answers"
    "spinfuse 37x37|1369|$bin/spinfuse <spinfuse1369.answers"
    "spinfuse 1500|1500|$bin/spinfuse <spinfuse1500.answers"
    "gridpop 1369|1369|$bin/gridpop tab1369 out 298"
    "gridpop 1500|1500|$bin/gridpop tab1500 out 298"
    "torsionpop 1369|1369|$bin/torsionpop tor1369 out 298"
    "torsionpop 1500|1500|$bin/torsionpop tor1500 out 298"
    "gridfuse 1 map|1369|$bin/gridfuse <merge1.answers"
    "gridfuse 10 maps|13690|$bin/gridfuse <merge10.answers"
    "gridfuse 100 maps|136900|$bin/gridfuse <merge100.answers"
)

# Median wall time of a command in microseconds.
median_us() {
    local cmd=$1 i t0 t1
    if command -v hyperfine >/dev/null; then
        hyperfine -N -S bash --warmup 3 --runs "$reps" --export-json t.json --output null "$cmd" >/dev/null 2>&1 ||
            hyperfine --warmup 3 --runs "$reps" --export-json t.json --output null "$cmd" >/dev/null
        awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); printf "%d\n", $2 * 1e6; exit }' t.json
        return
    fi
    for i in 1 2 3; do bash -c "$cmd" >/dev/null 2>&1; done
    for ((i = 0; i < reps; i++)); do
        t0=$EPOCHREALTIME
        bash -c "$cmd" >/dev/null 2>&1
        t1=$EPOCHREALTIME
        echo $(((${t1/./} - ${t0/./})))
    done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

printf 'release build in %s, median of %d runs each\n\n' "$bin" "$reps"
printf '%-20s %8s %12s %10s %16s\n' case points "median ms" "x floor" "us/point above"
floor=
for c in "${cases[@]}"; do
    IFS='|' read -r name points cmd <<<"$c"
    us=$(median_us "$cmd")
    [ -n "$floor" ] || floor=$us
    awk -v n="$name" -v p="$points" -v us="$us" -v f="$floor" 'BEGIN {
        per = p > 0 ? sprintf("%.3f", (us - f) / p) : "-"
        printf "%-20s %8d %12.3f %10.2f %16s\n", n, p, us / 1000, us / f, per }'
done
