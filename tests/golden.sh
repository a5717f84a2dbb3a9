#!/usr/bin/env bash
# Runs one golden case of a program and compares what it did, byte for byte.
#
# A case is a folder holding:
#   about    one line: the fault the case catches
#   args     the command-line arguments, one a line (absent: none)
#   stdin    standard input (absent: empty)
#   in/      files put in the working folder before the run
#   inputs   names of files of the program's shared inputs, the folder
#            cases.in/ beside the case, one a line: put in the working folder
#            too, so that a map many cases read is kept once
#   out/     files expected in the working folder afterwards that are new or
#            changed; every other file must be left as it was, and no other
#            file may appear
#   stdout, stderr, status   what the run must print and return (absent:
#            nothing, nothing, 0)
#
# The program runs in a fresh working folder under the name of its file, so
# what it prints as its own name does not depend on where it was built.
set -u
prog=$1
case=$2
name=$(basename "$prog")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
work=$tmp/work
mkdir "$work"
[ -d "$case/in" ] && cp -R "$case/in/." "$work/"
shared=$(dirname "$case")/cases.in
inputs=()
if [ -f "$case/inputs" ]; then
    while IFS= read -r f || [ -n "$f" ]; do
        [ -n "$f" ] || continue
        if [ ! -f "$shared/$f" ]; then
            echo "--- $case/inputs: $f is no file of $shared"
            exit 1
        fi
        if [ -e "$work/$f" ]; then
            echo "--- $case/inputs: $f is in in/ as well"
            exit 1
        fi
        cp "$shared/$f" "$work/$f"
        inputs+=("$f")
    done <"$case/inputs"
fi

args=()
if [ -f "$case/args" ]; then
    while IFS= read -r a || [ -n "$a" ]; do
        args+=("$a")
    done <"$case/args"
fi
stdin=/dev/null
[ -f "$case/stdin" ] && stdin=$case/stdin

(cd "$work" && timeout 60 bash -c 'n=$1; shift; exec -a "$n" "$@"' _ "$name" "$prog" "${args[@]}") \
    <"$stdin" >"$tmp/stdout" 2>"$tmp/stderr"
echo $? >"$tmp/status"

fail=0
expect() { # expected-file actual-file what
    local want=$1 got=$2
    if [ ! -e "$want" ]; then
        want=$tmp/empty
        : >"$want"
    fi
    if ! cmp -s "$want" "$got"; then
        echo "--- $3 differs (expected, actual):"
        diff -u --text "$want" "$got" | head -40
        fail=1
    fi
}

if [ -f "$case/status" ]; then
    expect "$case/status" "$tmp/status" "exit status"
else
    echo 0 >"$tmp/zero"
    expect "$tmp/zero" "$tmp/status" "exit status"
fi
expect "$case/stdout" "$tmp/stdout" "standard output"
expect "$case/stderr" "$tmp/stderr" "standard error"

# Every file of the working folder must be an input left as it was or an
# expected output.
wanted=$(
    { [ -d "$case/in" ] && (cd "$case/in" && find . -type f)
      [ -d "$case/out" ] && (cd "$case/out" && find . -type f)
      for f in "${inputs[@]}"; do echo "./$f"; done; } | sort -u)
present=$(cd "$work" && find . -type f | sort)
if [ "$wanted" != "$present" ]; then
    echo "--- files in the working folder (expected, actual):"
    diff <(echo "$wanted") <(echo "$present")
    fail=1
fi
for f in $present; do
    if [ -f "$case/out/$f" ]; then
        expect "$case/out/$f" "$work/$f" "file $f"
    elif [ -f "$case/in/$f" ]; then
        expect "$case/in/$f" "$work/$f" "input file $f (must be unchanged)"
    elif [ -f "$shared/$f" ]; then
        expect "$shared/$f" "$work/$f" "input file $f (must be unchanged)"
    fi
done
exit $fail
