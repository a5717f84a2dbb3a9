#!/usr/bin/env bash
# samplemap's memory is bounded by its input, never by a number in it: a
# column chosen far past a line's fields is refused by that line's count
# of fields, and a COLVAR that repeats a "#! SET" line after each of two
# million samples (streamed through a pipe, never put on disk) is read in
# the room of a small file. Each run has 64 MB: a table sized by the
# column number needs 8 GB, a SET line kept per sample 128 MB.
#
#   samplemap/checks/bounds.sh BINDIR
set -u
samplemap=$(cd "$1" && pwd)/samplemap
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# The sanitizers cannot run under ulimit -v; a sanitized build gets its
# limit from them instead.
if nm -C "$samplemap" 2>/dev/null | grep -q __asan_init; then
    limit='export ASAN_OPTIONS=allocator_may_return_null=1:mmap_limit_mb=64'
else
    limit='ulimit -v 64000'
fi

fail=0
# t NAME STATUS STDERR STDOUT-FIRST-LINE COMMAND
t() {
    local status out err bad=()
    out=$(bash -c "$limit; $5" 2>"$tmp/err" | head -1)
    status=$(cat "$tmp/status")
    err=$(grep -v '^==[0-9]*==' "$tmp/err")
    [ "$status" = "$2" ] || bad+=("status $status, expected $2")
    [ "$err" = "$3" ] || bad+=("standard error: [$err], expected [$3]")
    [ "$out" = "$4" ] || bad+=("first line: [$out], expected [$4]")
    if [ ${#bad[@]} -gt 0 ]; then
        echo "FAIL $1"
        printf '    %s\n' "${bad[@]}"
        fail=1
    else
        echo "ok   $1"
    fi
}

t column-past-the-fields 1 'samplemap: -: line 1: 3 columns, column 2147483647 wanted' '' \
    "printf '1 2 3\n' | { '$samplemap' -c 2147483647,1 -o o.map -; echo \$? >status; }"

# i % 360 and i % 17 degrees in 90-degree bins: phi in all four bins, psi
# in bin 0 only, so 4 of the 16 bins hold samples.
sets='awk '\''BEGIN { for (i = 0; i < 2000000; i++) print "#! SET time " i "\n" i % 360, i % 17 }'\'
t set-line-per-sample 0 '' \
    'samplemap: 2000000 samples at 298 K, 90-degree bins, 12 of 16 empty, from -' \
    "$sets | { '$samplemap' -c 1,2 -s 90 -o - -; echo \$? >status; }"
[ -e o.map ] && { echo "FAIL o.map written"; fail=1; }
exit $fail
