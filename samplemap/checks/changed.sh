#!/usr/bin/env bash
# With --blocks the inputs are read twice, counted and then binned; a file
# that grows between the two is refused with the counts, status 1, and no
# map. strace holds the second open for seconds, and a row is added once
# the first read has closed the file. Status 77 (skipped) without strace.
#
#   samplemap/checks/changed.sh BINDIR
set -u
samplemap=$(cd "$1" && pwd)/samplemap
command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null ||
    { echo "strace cannot run: not run"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export ASAN_OPTIONS=detect_leaks=0 # the leak checker cannot run under ptrace

printf '0 0\n10 10\n20 20\n' >run.dat
strace -qq -o trace -P "$tmp/run.dat" -e trace=openat,close \
    -e inject=openat:delay_exit=3000000:when=2 \
    "$samplemap" -c 1,2 --blocks 2 -o out.map "$tmp/run.dat" >out 2>err &
for _ in $(seq 1 200); do
    grep -q '^close' trace 2>/dev/null && break
    sleep 0.05
done
printf '30 30\n' >>run.dat
wait $!
status=$?
fail=0
want='samplemap: internal error: 3 samples counted, 4 read: did a file change?'
[ "$status" = 1 ] || { echo "status $status, expected 1"; fail=1; }
[ "$(cat err)" = "$want" ] || { echo "standard error: $(cat err)"; fail=1; }
[ ! -e out.map ] || { echo "a map was written"; fail=1; }
[ "$fail" = 0 ] && echo "a file grown between the two reads is refused"
exit "$fail"
