#!/usr/bin/env bash
# mapplot reads every map the suite writes and draws the same picture
# whatever the angle convention or the order of the rows:
# - the same map in 0..360 and in -180..180, rows shuffled, draws the same
#   picture (but for the file's name in the title);
# - a cell given twice keeps the lower energy: the map with a repeated row
#   of higher energy draws as the map without it;
# - --energy changes nothing for an energy map;
# - the merged optical rotation file of spinfuse (which writes -180 and 180
#   both as 180) is drawn as its rotation without -r, also from a pipe,
#   which can be read only once;
# - the axes run from -180 to 180 by default, as with --range -180, and from
#   0 to 360 with --range 0, the minimum and the caption's angles moved with
#   them;
# - the first line under the title, but for the minimum's line of gridfuse
#   and spinfuse (MINIMUM:, blanks before it allowed), whose angles are from
#   -180 whatever the axes, in either view;
# - --basins outlines the basins and labels each minimum with its population;
# - the title names the file without its folders;
# - a NUL in a profile's first line ends its text, not the line.
# Usage: conventions.sh <mapplot> <spinfuse> <example map> <optical rotation maps folder>
set -u
mapplot=$1
spinfuse=$2
example=$3
ormaps=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
untitled() { # the picture without the lines that name its file
    grep -v -e "^<title>" -e "font-size=\"16\"" -e "font-size=\"12\" fill=\"#555555\"" "$1"
}

awk 'NR <= 2 || NF < 3 { next } { print $1, $2, $3 }' "$example" >rows
{ echo "0..360"; echo "phi psi E"; cat rows; } >a.map
{ echo "-180..180"; echo "phi psi E"; awk '{ p = $1 > 180 ? $1 - 360 : $1; q = $2 > 180 ? $2 - 360 : $2
    print p, q, $3 }' rows | sort -R; } >b.map
"$mapplot" a.map a.svg && "$mapplot" b.map b.svg || bad "status of the plain drawings"
cmp -s <(untitled a.svg) <(untitled b.svg) || bad "-180..180 and shuffled draws otherwise than 0..360"

# A NUL byte in a profile's first line ends its text, not the line: the
# first record after it is still drawn (it was taken for the rest of the
# line once).
mkdir nul plain
printf 'a\0b\nP1 10 1\nP2 20 2\nP3 30 0\n' >nul/p.tor
printf 'a\nP1 10 1\nP2 20 2\nP3 30 0\n' >plain/p.tor
(cd nul && "$mapplot" --profile p.tor p.svg) && (cd plain && "$mapplot" --profile p.tor p.svg) ||
    bad "status of the profiles with and without a NUL"
cmp -s nul/p.svg plain/p.svg || bad "a NUL in a profile's first line changed the picture"

"$mapplot" --energy a.map e.svg || bad "status with --energy"
cmp -s a.svg e.svg || bad "--energy changed the picture of an energy map"

{ cat a.map; echo "280 300 50.0"; } >c.map
"$mapplot" c.map c.svg || bad "status with a repeated cell"
cmp -s <(untitled a.svg) <(untitled c.svg) || bad "a repeated cell of higher energy changed the picture"

printf -- '-0.1138\n%s\n%s\n\nor_merged.or\n' "$ormaps/alpha.or" "$ormaps/beta.or" | "$spinfuse" >/dev/null 2>&1
"$mapplot" -r or_merged.or or.svg 2>err || bad "the merged optical rotation file is refused: $(cat err)"
"$mapplot" or_merged.or plain.svg 2>err || bad "the merged optical rotation file without -r: $(cat err)"
cmp -s or.svg plain.svg || bad "the merged optical rotation file draws otherwise without -r"
grep -q '<title>Optical rotation: ' plain.svg || bad "no rotation picture without -r"
cat or_merged.or | "$mapplot" /dev/stdin piped.svg 2>err || bad "the rotation file from a pipe: $(cat err)"
cmp -s <(untitled or.svg) <(untitled piped.svg) || bad "the rotation file from a pipe draws otherwise"

"$mapplot" --range -180 a.map r.svg || bad "status with --range -180"
cmp -s a.svg r.svg || bad "--range -180 draws otherwise than the default"
grep -q 'text-anchor="middle">-180</text>' a.svg || bad "no -180 label by default"
grep -q '<circle cx="100.0" cy="120.0" r="4"' a.svg || bad "the minimum (-80, -60) is not at (100, 120) from -180"
grep -q '&#966; = -80.0&#176;, &#968; = -60.0&#176;' a.svg || bad "the caption's minimum is not (-80, -60) from -180"
"$mapplot" --range 0 a.map z.svg || bad "status with --range 0"
grep -q 'text-anchor="middle">360</text>' z.svg || bad "no 360 label with --range 0"
grep -q 'text-anchor="middle">-' z.svg && bad "a negative axis label with --range 0"
grep -q '<circle cx="280.0" cy="300.0" r="4"' z.svg || bad "the minimum (-80, -60) is not at (280, 300) from 0"
grep -q '&#966; = 280.0&#176;, &#968; = 300.0&#176;' z.svg || bad "the caption's minimum is not (280, 300) from 0"

headline() { # the line under the title, or nothing
    sed -n 's/^<text x="80" y="42" font-size="12" fill="#555555">\(.*\)<\/text>$/\1/p' "$1"
}
for view in 0 -180; do
    for first in "MINIMUM: PHI= -80.00  PSI= -60.00  Emin= -29.32105 kcal/mol" \
        "  MINIMUM: PHI= -80.00  PSI= -60.00" "MINIMUM energies, no colon" "0..360"; do
        { echo "$first"; tail -n +2 a.map; } >h.map
        "$mapplot" --range $view h.map h.svg || bad "status with the first line '$first' from $view"
        case $first in
        *MINIMUM:*) want= ;;
        *) want=$first ;;
        esac
        [ "$(headline h.svg)" = "$want" ] ||
            bad "from $view, the first line '$first' shown as '$(headline h.svg)'"
    done
    "$mapplot" --range $view "$example" m.svg || bad "status for the example map from $view"
    grep -q 'PHI=' m.svg && bad "the example map's line of the minimum shown from $view"
done

"$mapplot" --basins a.map basins.svg || bad "status with --basins"
labels=$(grep -c '%</text>' basins.svg)
[ "$labels" = 4 ] || bad "$labels population labels, expected the 4 basins of the map"
grep -q '<title>basin borders</title>' basins.svg || bad "no basin borders"
grep -q '>1: 57 %</text>' basins.svg || bad "the largest basin is not labelled 1: 57 %"
mkdir -p maps/merged && cp a.map maps/merged/
"$mapplot" maps/merged/a.map titled.svg || bad "status for a map in a folder"
grep -q '^<title>Energy above the minimum: a.map</title>$' titled.svg || bad "the title names the folders"
grep -q 'font-size="16">Energy above the minimum: a.map</text>' titled.svg || bad "the heading names the folders"
if command -v xmllint >/dev/null; then
    for f in a b c e or plain piped r z h m basins; do
        [ -s $f.svg ] && { xmllint --noout $f.svg || bad "$f.svg is not well-formed"; }
    done
fi
exit $fail
