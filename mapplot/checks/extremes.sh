#!/usr/bin/env bash
# Energies and rotations of +/-1e308, and errors of 1e308, are finite
# numbers, and so is every coordinate of a picture drawn from them: no nan
# or inf anywhere, and no number of an attribute outside the picture's box
# (the energy above the minimum and the span of a rotation scale overflow a
# double; so do 300 * E on an energy axis of 1e308, the step between
# rotations of either sign that the smooth fill interpolates and the place
# of a tick on a scale of errors to 1e308). A profile or a tree whose
# energy axis would reach beyond a double is refused, the old picture
# kept. Every run is bounded by a file size limit and a time limit, so
# that a writer without end (ticks up to an axis top of inf) stops.
# Usage: extremes.sh <mapplot>
set -u
mapplot=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() {
    echo "$*"
    fail=1
}

# Runs mapplot with a limit of 40 MB written and of half a minute.
bounded() {
    (ulimit -f 40000 && exec timeout 30 "$mapplot" "$@")
}

# Whether the SVG holds only finite numbers, every number of an attribute
# within its box (by 10 units; the plot's own units are degrees from 0 to
# 360, inside the box too).
inbox() {
    python3 - "$1" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
if re.search(r"nan|inf", text, re.I):
    sys.exit("nan or inf: " + re.search(r".{0,60}(nan|inf).{0,20}", text, re.I).group(0))
w, h = map(float, re.search(r'viewBox="0 0 (\S+) (\S+)"', text).groups())
for name, value in re.findall(r'([\w-]+)="([^"]*)"', text):
    if name not in ("x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height", "d"):
        continue
    for v in re.findall(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?", value):
        if not -10 <= float(v) <= max(w, h) + 10:
            sys.exit("%s=\"%s\": %s lies outside the picture" % (name, value[:60], v))
EOF
}

# drawn NAME FILE OPTION...: drawn, status 0, every number finite and in the box.
drawn() {
    local name=$1 file=$2
    shift 2
    rm -f "$tmp/plot.svg"
    bounded "$@" "$file" "$tmp/plot.svg" 2>"$tmp/stderr"
    local status=$?
    if [ "$status" != 0 ]; then
        bad "$name: status $status: $(head -c 300 "$tmp/stderr")"
    elif ! why=$(inbox "$tmp/plot.svg" 2>&1); then
        bad "$name: $why"
    fi
}

# refused NAME FILE OPTION...: status 1, the message, the old picture kept.
refused() {
    local name=$1 file=$2
    shift 2
    rm -rf "$tmp/keep" && mkdir "$tmp/keep" && echo OLD >"$tmp/keep/plot.svg"
    bounded "$@" "$file" "$tmp/keep/plot.svg" 2>"$tmp/stderr"
    local status=$?
    [ "$status" = 1 ] || bad "$name: status $status, not 1"
    [ "$(cat "$tmp/stderr")" = "mapplot: $file: energies span more than a picture can draw" ] ||
        bad "$name: standard error holds: $(head -c 300 "$tmp/stderr")"
    [ "$(cat "$tmp/keep/plot.svg")" = OLD ] || bad "$name: the old picture was changed"
    [ "$(ls -A "$tmp/keep")" = plot.svg ] || bad "$name: left behind: $(ls -A "$tmp/keep")"
}

cd "$tmp" || exit 1

# A map of both extremes, in energy and in rotation.
{
    echo "extreme map"
    echo "phi psi Erel OR"
    for phi in 0 10 20; do
        for psi in 0 10 20; do
            case $phi/$psi in
            0/0) echo "$phi $psi 1e308 1e308" ;;
            10/10) echo "$phi $psi -1e308 -1e308" ;;
            *) echo "$phi $psi $((phi + psi)) 50" ;;
            esac
        done
    done
} >extreme.map
for option in --energy -r "--energy --smooth" "-r --smooth" "--energy --basins -b 0"; do
    drawn "map $option" extreme.map $option
done

# A map of standard errors up to 1e308, whose scale would reach as far:
# the place of a tick, 540 pixels times its value, beyond a double.
printf 'extreme errors\nphi psi dF at 300 K\n0 0 0.1\n120 0 1e308\n240 0 1e300\n' >errors.map
drawn "error map" errors.map

# Profiles: one energy of -1e308 among small ones (the others 1e308 above
# it, 300 pixels times that beyond a double); the point at -170 1e308 above
# the one at 170, joined across 180 at half that (the difference times the
# 10 degrees to 180 beyond a double); a span of 1.7e308, whose axis would
# end at 1.8e308; a span of 1e308 - (-1e308).
printf 'low\nb1 0 -1e308\nb2 10 0\nb3 20 1\n' >low.tor
printf 'edge\nb1 -170 1e308\nb2 170 0\n' >edge.tor
printf 'top\nb1 0 1.7e308\nb2 10 0\n' >top.tor
printf 'span\nb1 0 -1e308\nb2 90 1e308\n' >span.tor
drawn "profile low.tor" low.tor --profile
drawn "profile edge.tor" edge.tor --profile
refused "profile top.tor" top.tor --profile
refused "profile span.tor" span.tor --profile

# Trees of three basins: the lowest minimum at -1e308, the rest small; the
# same with the other minima at 1e308 and the walls around them at up to
# 1.7e308, each 2e308 or more above it.
three() {
    printf 'three basins\nphi psi E\n'
    printf '%s\n' "0 0 $1" "0 90 3.0" "0 180 2.0" "0 270 3.5" "90 0 $2" "90 90 $3" "90 180 $3" \
        "90 270 $3" "180 0 $2" "180 90 $2" "180 180 $4" "180 270 $3" "270 0 $2" "270 90 $3" \
        "270 180 $3" "270 270 $3"
}
three -1e308 4.0 6.0 1.0 >low.map
three -1e308 1.6e308 1.7e308 1e308 >span.map
drawn "tree low.map" low.map --tree
refused "tree span.map" span.map --tree

# The smooth fill between rotations of 1e308 and one of -1e308 at (0, 0):
# the bilinear value is below the scale's bottom only where the weight of
# (0, 0) is above one half, inside its own square (175 to 185 degrees on
# either axis of the view from -180); an overflowing step made every
# square around it take the bottom's colour.
{
    echo "one low rotation"
    echo "phi psi Erel OR"
    for phi in $(seq -180 10 170); do
        for psi in $(seq -180 10 170); do
            [ "$phi/$psi" = 0/0 ] && echo "$phi $psi 0 -1e308" || echo "$phi $psi 0 1e308"
        done
    done
} >onelow.or
drawn "smooth onelow.or" onelow.or -r --smooth
[ -s plot.svg ] && python3 - plot.svg <<'EOF' || bad "smooth onelow.or: the bottom's colour outside the square of (0, 0)"
import re, sys
bottom = 0
for x, y, w, h in re.findall(r'<rect x="([^"]*)" y="([^"]*)" width="([^"]*)" height="([^"]*)" '
                             r'fill="#2166ac"/>', open(sys.argv[1]).read()):
    x, y, w, h = map(float, (x, y, w, h))
    bottom += 1
    if x < 175 or x + w > 185 or y < 175 or y + h > 185:
        sys.exit("%g %g %g %g" % (x, y, w, h))
sys.exit(0 if bottom > 0 else "no square of the bottom's colour")
EOF
exit $fail
