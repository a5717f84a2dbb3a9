#!/usr/bin/env bash
# The suite's typical job on the bundled example data: merge two energy maps,
# measure the merged map, merge two optical rotation maps, and turn energies
# into populations. Usage: examples/run.sh <folder of the built programs>.
# The files written go to build/example-output/.
set -eu
bin=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build/example-output
rm -rf "$out"
mkdir -p "$out"
cd "$out"

step() {
    printf '\n==== %s\n\n' "$*"
}

step "gridfuse: merge the vacuum and the implicit-solvent alanine dipeptide maps"
cp "$top"/gridfuse/examples/*.map .
"$bin/gridfuse" <"$top/gridfuse/examples/answers"
printf '\nFirst rows of the merged map ala2_merged.map:\n'
head -6 ala2_merged.map

printf '\nFiles written, in %s:\n' "$out"
ls -l
