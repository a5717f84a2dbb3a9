#!/usr/bin/env bash
# -h is --help in every program: the same text, status 0, nothing on
# standard error; where the program reads options, also after an operand
# (gridpop and torsionpop take it, as --help, only as their one argument).
#
#   tests/helpoption.sh BINDIR PROGRAM...
set -u
bin=$1
shift
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail=0
for p in "$@"; do
    "$bin/$p" --help >help 2>/dev/null && [ -s help ] || { echo "$p --help: no help"; fail=1; }
    calls=("-h")
    case $p in
    gridpop | torsionpop) ;;
    *) calls+=("nosuch.map -h") ;;
    esac
    for call in "${calls[@]}"; do
        # shellcheck disable=SC2086 # the call is words
        "$bin/$p" $call >out 2>err
        status=$?
        if [ $status -ne 0 ] || [ -s err ] || ! cmp -s help out; then
            echo "$p $call: status $status, not the text of --help:"
            diff help out | head -n 5
            cat err
            fail=1
        fi
    done
done
exit $fail
