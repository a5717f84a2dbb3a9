#!/usr/bin/env bash
# samplemap against what a user would write instead (bench/samplemap_numpy.py:
# numpy.loadtxt and numpy.histogram2d, Debian's python3-numpy) on a series of
# 10^7 samples, "time phi psi" in radians with six decimals (some 300 MB), in
# a fresh folder under $TMPDIR (or /tmp); and samplemap's peak resident set
# on 10^6 and 10^7 samples, which must not grow with them.
#
#   bench/samplemap.sh [rounds, default 3] [samples, default 10000000]
#
# Each round runs both, in turn, as whole processes; the wall times and the
# peak resident sets are GNU time's (/usr/bin/time -f '%e %M'); the ratio is
# taken within each round, its median printed. The script checks that both
# find the same occupied bins and the same free energies.
set -eu
rounds=${1:-3}
samples=${2:-10000000}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. bench/series.sh
seriesfolder "$samples"

timed() { /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null; cat "$work/t"; }
ratios=()
for r in $(seq 1 "$rounds"); do
    read -r ts ms < <(timed "$bin/samplemap" -o "$work/s.map" "$work/big.colvar")
    read -r tn mn < <(timed /usr/bin/python3 bench/samplemap_numpy.py "$work/big.colvar" "$work/n.map")
    ratio=$(awk -v a="$tn" -v b="$ts" 'BEGIN { printf "%.1f", a / b }')
    ratios+=("$ratio")
    printf 'round %d: samplemap %6.2f s %8d KiB   numpy %6.2f s %8d KiB   ratio %s\n' \
        "$r" "$ts" "$ms" "$tn" "$mn" "$ratio"
done
cmp <(tail -n +2 "$work/s.map") <(tail -n +2 "$work/n.map") && echo "the same bins and free energies"
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "samplemap is $median times faster than numpy (median of $rounds rounds)"
read -r ts ms < <(timed "$bin/samplemap" -o "$work/s.map" "$work/small.colvar")
printf 'peak resident set: %d KiB on 1000000 samples, ' "$ms"
read -r ts ms < <(timed "$bin/samplemap" -o "$work/s.map" "$work/big.colvar")
printf '%d KiB on %d\n' "$ms" "$samples"
