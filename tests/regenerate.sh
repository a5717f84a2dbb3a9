#!/usr/bin/env bash
# Regenerates the expected files of golden cases with a program's reference
# model and compares them with the cases' own, byte for byte: the model and
# the program were written apart, so a case both agree on is checked twice.
#
#   tests/regenerate.sh MODEL CASE...
#
# MODEL CASE_DIR must write CASE_DIR/stdout, stderr, status and out/ from
# CASE_DIR/args and CASE_DIR/in/.
set -u
model=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for case in "$@"; do
    name=$(basename "$case")
    cp -R "$case" "$tmp/$name"
    rm -rf "$tmp/$name/stdout" "$tmp/$name/stderr" "$tmp/$name/status" "$tmp/$name/out"
    if ! python3 "$model" "$tmp/$name" >/dev/null; then
        echo "FAIL $name: the model failed"
        fail=1
    elif ! diff -r "$case" "$tmp/$name"; then
        echo "FAIL $name: the model writes other expected files"
        fail=1
    else
        echo "ok   $name"
    fi
done
exit $fail
