#!/usr/bin/env bash
# samplemap with --blocks 20 (the block table and the error map written
# too) against the same run without blocks, on a series of 10^7 samples
# (bench/series.sh, some 300 MB) in a fresh folder under $TMPDIR (or /tmp);
# and the peak resident set with blocks on 10^6 and 10^7 samples, which
# must not grow with them.
#
#   bench/samplemapblocks.sh [rounds, default 5] [samples, default 10000000]
#
# Each round runs both, in turn, as whole processes; the wall times and the
# peak resident sets are GNU time's; the ratio is taken within each round,
# its median printed. The script checks that both write the same map byte
# for byte: the blocks change no map.
set -eu
rounds=${1:-5}
samples=${2:-10000000}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. bench/series.sh
seriesfolder "$samples"

blocks=(--blocks 20 --block-table "$work/b.table" --error-map "$work/b.errors")
timed() { /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null; cat "$work/t"; }
ratios=()
for r in $(seq 1 "$rounds"); do
    read -r tn mn < <(timed "$bin/samplemap" -o "$work/n.map" "$work/big.colvar")
    read -r tb mb < <(timed "$bin/samplemap" "${blocks[@]}" -o "$work/b.map" "$work/big.colvar")
    ratio=$(awk -v a="$tb" -v b="$tn" 'BEGIN { printf "%.2f", a / b }')
    ratios+=("$ratio")
    printf 'round %d: no blocks %6.2f s %8d KiB   20 blocks %6.2f s %8d KiB   ratio %s\n' \
        "$r" "$tn" "$mn" "$tb" "$mb" "$ratio"
done
cmp "$work/n.map" "$work/b.map" && echo "the same map with blocks and without"
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "20 blocks take $median times the time without (median of $rounds rounds)"
read -r tb mb < <(timed "$bin/samplemap" "${blocks[@]}" -o "$work/b.map" "$work/small.colvar")
printf 'peak resident set with blocks: %d KiB on 1000000 samples, ' "$mb"
read -r tb mb < <(timed "$bin/samplemap" "${blocks[@]}" -o "$work/b.map" "$work/big.colvar")
printf '%d KiB on %d\n' "$mb" "$samples"
