#!/usr/bin/env bash
# Times every program of the suite as a whole process on the release build,
# side by side with the floor and with a plain Python merge script, and
# prints each case's ratio to the floor.
#
#   bench/run.sh [rounds, default 41] [build folder, default build/release]
#
# The floor is a C++ main that returns 0, built by g++ -O2 with the default
# linking. The cases: every program on the complete vacuum map of the
# example data (1369 rows; for gridpop and torsionpop a table and a profile
# of its 1369 energies, for spinfuse a rotation map on its grid), mapbasins
# on a 1-degree map as well, and gridfuse and bench/merge.py (run by the real
# interpreter binary, not a wrapper) merging 1, 10 and 100 maps, and
# bench/readmaps.cpp only reading the 100 maps. In each
# round every case runs once, in a shuffled order (bench/roundrobin.cpp);
# the ratio to the floor is taken within the round and its median over the
# rounds is printed, with the median wall time and the largest resident set
# of a run. The files are written in a fresh folder under $TMPDIR (or /tmp):
# the programs sync every file they write, so the disk under it counts.
set -eu
rounds=${1:-41}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bin=${2:-$top/build/release}
if [ -z "${2:-}" ]; then
    cmake --preset release >/dev/null
else
    cmake -S "$top" -B "$bin" -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF >/dev/null
fi
cmake --build "$bin" --target gridfuse basinmeter spinfuse gridpop torsionpop mapplot mapbasins \
    benchroundrobin >/dev/null
bin=$(cd "$bin" && pwd)
python=$(readlink -f "$(command -v python3)")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/floor" bench/floor.cpp
g++ -O2 -static-pie -o "$work/readmaps" bench/readmaps.cpp
cp bench/merge.py gridfuse/examples/ala2_c36m_vacuum_10deg.map "$work/"
cd "$work"

# Data from the vacuum map: its rows, and maps that differ from it by a
# smooth wave each, so that every further map wins some points.
map=ala2_c36m_vacuum_10deg.map
rows() { awk 'NR > 2 && NF >= 3' "$map"; }
rows | awk '{ printf "%6.1f %6.1f %12.4f 1.0 2.0 %8.2f\n", $1 - 180, $2 - 180, $3, 30 * sin($1 / 57.3) }' >rotation.or
{ echo "vacuum map energies"; rows | awk '{ printf "%8.1f %8.1f %8.1f %12.6f\n", $1, $2, 0, $3 }'; } >vacuum.tab
{ echo "vacuum map energies along psi"; rows | awk '{ printf "p%d %8.1f %12.6f\n", NR, $2 - 180, $3 }'; } >vacuum.tor
for m in $(seq 1 100); do
    { head -2 "$map"; rows | awk -v m="$m" '{ printf "%10.1f%10.1f%15.6f\n", $1, $2, $3 + sin(($1 + 7 * m) / 57.3) * cos(($2 - 11 * m) / 57.3) }'; } >merge$m.map
done
awk 'BEGIN { print "1-degree map"; print "phi psi E"
    for (i = 0; i <= 360; i++) for (j = 0; j <= 360; j++)
        printf "%d %d %.4f\n", i, j, -20 + 4 * sin(i / 57.3) * cos(j / 57.3) + sin(3 * i / 57.3) }' >deg1.map
printf '%s\n\ngridfuse.out\n' "$map" >gridfuse.answers
printf '%s\n5.0\n' "$map" >basinmeter.answers
printf -- '-20.0\nrotation.or\n\nspinfuse.out\n' >spinfuse.answers
for count in 1 10 100; do
    { seq -f 'merge%g.map' 1 "$count"; printf '\nmerged%s.map\n' "$count"; } >merge$count.answers
done

tab=$(printf '\t')
cat >cases <<EOF
floor$tab/dev/null$tab$work/floor
gridfuse${tab}gridfuse.answers$tab$bin/gridfuse
basinmeter${tab}basinmeter.answers$tab$bin/basinmeter
spinfuse${tab}spinfuse.answers$tab$bin/spinfuse
gridpop$tab/dev/null$tab$bin/gridpop vacuum.tab gridpop.out 298
torsionpop$tab/dev/null$tab$bin/torsionpop vacuum.tor torsionpop.out 298
mapplot$tab/dev/null$tab$bin/mapplot $map mapplot.svg
mapbasins$tab/dev/null$tab$bin/mapbasins $map
mapbasins 1-degree$tab/dev/null$tab$bin/mapbasins deg1.map
gridfuse 1 map${tab}merge1.answers$tab$bin/gridfuse
gridfuse 10 maps${tab}merge10.answers$tab$bin/gridfuse
gridfuse 100 maps${tab}merge100.answers$tab$bin/gridfuse
reading 100 maps$tab/dev/null$tab$work/readmaps $(seq -s ' ' -f 'merge%g.map' 1 100)
python 1 map$tab/dev/null$tab$python merge.py python1.map merge1.map
python 10 maps$tab/dev/null$tab$python merge.py python10.map $(seq -s ' ' -f 'merge%g.map' 1 10)
python 100 maps$tab/dev/null$tab$python merge.py python100.map $(seq -s ' ' -f 'merge%g.map' 1 100)
EOF
"$bin/benchroundrobin" "$rounds" cases >results
# The script must do the same work: its merged maps are gridfuse's, byte for byte.
for count in 1 10 100; do
    cmp -s merged$count.map python$count.map ||
        { echo "bench: merge.py and gridfuse differ on $count maps" >&2; exit 1; }
done

printf 'release build in %s, %s, %d rounds\n\n' "$bin" "$(date -u +%Y-%m-%d)" "$rounds"
awk -F '\t' '
    { ms[$1] = $2; ratio[$1] = $3; rss[$1] = $4; order[NR] = $1 }
    END {
        printf "%-20s %10s %9s %10s\n", "case", "wall ms", "x floor", "peak KiB"
        for (k = 1; k <= NR; k++)
            printf "%-20s %10.3f %9.2f %10d\n", order[k], ms[order[k]], ratio[order[k]], rss[order[k]]
        printf "\ngridfuse against merge.py (ratio of the medians):"
        split("1 map,10 maps,100 maps", n, ",")
        for (k = 1; k <= 3; k++)
            printf " %s %.1fx faster%s", n[k], ms["python " n[k]] / ms["gridfuse " n[k]], k < 3 ? "," : "\n"
    }' results
