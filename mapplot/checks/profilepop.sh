#!/usr/bin/env bash
# The trans and gauche populations that mapplot --profile writes beside a
# torsion profile are those torsionpop reports for it, at the default
# temperature and at each one given.
# Usage: profilepop.sh <mapplot> <torsionpop> <profile> [temperature...]
set -u
mapplot=$1
torsionpop=$2
profile=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for t in "" "$@"; do
    "$torsionpop" "$profile" "$tmp/pop" $t >/dev/null || exit 1
    "$mapplot" --profile ${t:+-T "$t"} "$profile" "$tmp/plot.svg" || exit 1
    for kind in trans gauche; do
        want=$(sed -n "s/^$kind fraction *= *//p" "$tmp/pop")
        got=$(sed -n "s/.*<text id=\"$kind\"[^>]*>$kind \([^ ]*\) %<.*/\1/p" "$tmp/plot.svg")
        if [ -z "$want" ] || [ "$got" != "$want" ]; then
            echo "FAIL at ${t:-the default temperature}: $kind $got %, torsionpop $want"
            fail=1
        fi
    done
    [ "$fail" = 0 ] && echo "${t:-298.0} K: trans $(sed -n 's/^trans fraction *= *//p' "$tmp/pop") %, as torsionpop"
done
exit $fail
