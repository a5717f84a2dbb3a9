#!/usr/bin/env bash
# The suite's typical job on the bundled example data: merge two energy maps,
# draw and measure the merged map, merge two optical rotation maps, and turn energies
# into populations, and bin a simulation's sampled angles into a map. Usage: examples/run.sh <folder of the built programs>.
# The files written go to build/example-output/ (or to $EXAMPLE_OUTPUT), the
# pictures shown in the README to its folder pictures/: SVG, and PNG where
# rsvg-convert is installed. With --readme the pictures are also copied to
# doc/pictures/, where the README shows them.
set -eu
bin=$(cd "$1" && pwd)
readme=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
out=${EXAMPLE_OUTPUT:-$top/build/example-output}
rm -rf "$out"
mkdir -p "$out"
cd "$out"

step() {
    printf '\n==== %s\n\n' "$*"
}

step "gridfuse: merge the vacuum and the implicit-solvent alanine dipeptide maps"
cp "$top"/gridfuse/examples/*.map .
"$bin/gridfuse" -o ala2_merged.map ala2_c36m_vacuum_10deg.map ala2_c36m_gbmv_10deg.map
printf '\nFirst rows of the merged map ala2_merged.map:\n'
head -6 ala2_merged.map

step "mapplot: draw the merged map"
"$bin/mapplot" ala2_merged.map ala2_merged.svg
"$bin/mapplot" --basins --range 0 ala2_merged.map ala2_basins_from0.svg
echo "ala2_merged.svg and ala2_basins_from0.svg (the basins, axes from 0 to 360) written: open them in a browser"

step "mapbasins: the conformers of the merged map at 298 K, with their enthalpies and entropies"
"$bin/mapbasins" ala2_merged.map
printf '\nThe lowest path from alpha-R (basin 1) to PPII/beta (basin 2):\n'
"$bin/mapbasins" --path 1:2 ala2_merged.map
printf '\nThe populations from 250 to 400 K:\n'
"$bin/mapbasins" -T 250:400:50 --csv ala2_merged.map

step "basinmeter: measure the merged map below 5 kcal/mol"
"$bin/basinmeter" ala2_merged.map 5
printf '\nThe same below 1, 2 and 5 kcal/mol, as CSV for a spreadsheet:\n'
"$bin/basinmeter" --csv ala2_merged.map 1 2 5

step "spinfuse: merge two optical rotation maps"
cp "$top"/spinfuse/examples/*.or .
"$bin/spinfuse" -g -0.1138 -o or_merged.or alpha.or beta.or
printf '\nFirst rows of the merged optical rotation file or_merged.or:\n'
head -6 or_merged.or

step "gridfuse without arguments: the console dialogue, here answered from a file"
cp ala2_merged.map ala2_merged_cli.map
"$bin/gridfuse" <"$top/gridfuse/examples/answers" >/dev/null 2>&1
cmp ala2_merged.map ala2_merged_cli.map && echo "the dialogue wrote the same ala2_merged.map"
rm ala2_merged_cli.map

step "gridpop: cumulative thermal weights of the C7eq basin of the vacuum map at 300 K"
cp "$top"/gridpop/examples/ala2_c7eq.tab .
"$bin/gridpop" ala2_c7eq.tab ala2_c7eq.pop 300

step "torsionpop: populations of the n-butane MP2 torsion scan at 298 K"
cp "$top"/torsionpop/examples/butane_mp2_rigid_scan.tor .
"$bin/torsionpop" butane_mp2_rigid_scan.tor butane_mp2_rigid_scan.pop 298

step "samplemap: the free-energy map of 4000 samples of an unbiased alanine dipeptide run"
cp "$top"/samplemap/examples/ala2_vac_unbiased_stateA_first4000.colvar .
"$bin/samplemap" -T 300 -o ala2_sampled.map ala2_vac_unbiased_stateA_first4000.colvar
printf '\nFirst rows of ala2_sampled.map (the empty bins left out):\n'
head -4 ala2_sampled.map
printf '\nIts basins, at the 300 K its column line names:\n'
"$bin/mapbasins" ala2_sampled.map
printf '\nThe same run reweighted to 320 K by its potential energies (ene, kJ/mol):\n'
"$bin/samplemap" -T 320 --energy ene --sampled-at 300 -o ala2_sampled_320.map \
    ala2_vac_unbiased_stateA_first4000.colvar
head -2 ala2_sampled_320.map
"$bin/mapbasins" ala2_sampled_320.map

step "samplemap and mapbasins: how sure, from 20 blocks of the run; single-sample bins left out"
"$bin/samplemap" -T 300 --min-count 6 --blocks 20 --block-table ala2_sampled.blocks \
    --error-map ala2_sampled_error.map -o ala2_sampled_6.map ala2_vac_unbiased_stateA_first4000.colvar
head -1 ala2_sampled_6.map
"$bin/mapbasins" --blocks ala2_sampled.blocks ala2_sampled_6.map
printf '\nThe blocking analysis (is the error still growing with longer blocks?):\n'
"$bin/mapbasins" --blocks ala2_sampled.blocks --blocking --csv ala2_sampled_6.map
"$bin/mapplot" --basins --blocks ala2_sampled.blocks ala2_sampled_6.map ala2_sampled_6.svg
"$bin/mapplot" --convergence ala2_sampled.blocks ala2_sampled_6.map ala2_convergence.svg
"$bin/mapplot" ala2_sampled_error.map ala2_sampled_error.svg
echo "ala2_sampled_6.svg, ala2_convergence.svg and ala2_sampled_error.svg written"

step "mapconvert: the PLUMED free-energy grid of alanine dipeptide in vacuum as a map, and its conformers"
cp "$top"/mapconvert/examples/*.dat .
"$bin/mapconvert" -T 300 -o ala2_vac_fes.map ala2_vac_fes_phipsi_60x60.dat
head -3 ala2_vac_fes.map
"$bin/mapbasins" -b 0 ala2_vac_fes.map

step "mapplot: the pictures of the README, in pictures/"
mkdir pictures
picture() { # NAME MAPPLOT-ARGUMENTS...: pictures/NAME.svg, and NAME.png
    local name=$1
    shift
    "$bin/mapplot" "$@" "pictures/$name.svg"
    if command -v rsvg-convert >/dev/null; then
        "$bin/mapplot" --scale 1 "$@" "pictures/$name.png"
    fi
}
picture ala2_basins --basins ala2_merged.map
picture ala2_rotation or_merged.or
picture butane_profile --profile butane_mp2_rigid_scan.tor
picture ala2_tree --tree ala2_merged.map
ls pictures
if [ "$readme" = --readme ]; then
    mkdir -p "$top/doc/pictures"
    cp pictures/* "$top/doc/pictures/"
    echo "copied to doc/pictures/"
fi

printf '\nFiles written, in %s:\n' "$out"
ls -l
