#!/usr/bin/env bash
# The long bad-input run: the libFuzzer targets and the process-level
# driver on each of the programs (a read error or a signal injected in
# one run in five where strace is found), side by side, for the given number
# of minutes (default 15), on the sanitizer build of the test preset.
#
#   fuzz/long.sh [minutes] [build folder, default build/test] [seed, default 2]
#
# Logs, the grown corpora, crash artifacts and the cases of failing runs go
# to <build>/fuzz-long/. The last lines printed sum up the executions made
# and the failures found.
set -u
minutes=${1:-15}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-$top/build/test}" && pwd)
seed=${3:-2}
out=$build/fuzz-long
mkdir -p "$out"
cd "$out"
seconds=$((minutes * 60))

for target in get_line maprow columnfile; do
    if [ ! -x "$build/fuzz_$target" ]; then
        echo "long.sh: $build/fuzz_$target is missing (configure the test preset with clang++)" >&2
        exit 2
    fi
    mkdir -p "corpus-$target" artifacts
    "$build/fuzz_$target" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="artifacts/$target-" "corpus-$target" "$top/fuzz/seeds/$target" \
        >"lib-$target.log" 2>&1 &
done
for program in gridfuse basinmeter spinfuse gridpop torsionpop mapbasins mapconvert samplemap mapplot; do
    "$build/procfuzz" --seconds "$seconds" --seed "$seed" --save failures "$program=$build/$program" \
        >"process-$program.log" 2>&1 &
done
wait

status=0
for target in get_line maprow columnfile; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "lib-$target.log")
    if grep -q -E 'ERROR: (libFuzzer|AddressSanitizer)|runtime error|SUMMARY: ' "lib-$target.log"; then
        found="FAILURE (see $out/lib-$target.log and $out/artifacts/)"
        status=1
    else
        found="nothing found"
    fi
    echo "libFuzzer $target: ${runs:-?} executions, $found"
done
for program in gridfuse basinmeter spinfuse gridpop torsionpop mapbasins mapconvert samplemap mapplot; do
    line=$(grep "^$program: " "process-$program.log")
    echo "process $line"
    grep -q ', 0 failures;' <<<"$line" || status=1
done
[ $status -eq 0 ] || echo "failing cases: $out/failures/ and the logs in $out"
exit $status
