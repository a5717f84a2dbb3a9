#!/usr/bin/env bash
# Every row of every table of golden cases is a test of its own: a line of
# a table that the build's reading of it passes over (as a bracket in a
# case's text once made it pass over the rows after it) runs nowhere and
# fails nothing.
#
#   tests/tablecases.sh BUILDDIR SRCDIR
set -u
listed=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
fail=0
for table in "$2"/*/tests/*.table; do
    prog=$(basename "$(dirname "$(dirname "$table")")")
    while read -r name; do
        grep -qxF "$prog/$name" <<<"$listed" || {
            echo "FAIL ${table#"$2"/}: case $name is no test"
            fail=1
        }
    done < <(sed -n 's/^case \([^: ]*\):.*/\1/p' "$table")
done
[ $fail = 0 ] && echo "ok   every case of the tables is a test"
exit $fail
