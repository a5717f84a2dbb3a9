#!/usr/bin/env bash
# Draws the handmade basin of contour-basin.map and checks every contour
# line of the picture: each one must be closed (the basin lies inside a rim
# above every level), each corner of it must lie on a grid edge where the
# energy interpolated along the edge equals the level, and a grid point must
# lie inside the contour at level L exactly when its energy above the
# minimum is below L. The picture is drawn from 0, where its places are
# the map's angles.
# Usage: contours.sh <mapplot> <contour-basin.map>
set -eu
mapplot=$1
map=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$mapplot" --range 0 "$map" "$tmp/basin.svg"

awk -v levels=9 '
# The map: two header lines, then phi, psi, energy.
FNR == NR {
    if (FNR > 2 && NF >= 3) {
        n++; phi[n] = $1; psi[n] = $2; e[n] = $3; at[$1 + 0, $2 + 0] = $3
        if (n == 1 || $3 < emin) emin = $3
    }
    next
}
# The picture: one path per contour level, segments "Mx yLx y".
/<path id="contour[0-9]+"/ {
    level = $0; sub(/.*id="contour/, "", level); sub(/".*/, "", level)
    d = $0; sub(/.* d="/, "", d); sub(/".*/, "", d)
    k = split(d, seg, "M")
    for (s = 2; s <= k; s++) {
        split(seg[s], xy, /[ L]/)
        m = ++count[level]
        x1[level, m] = xy[1]; y1[level, m] = xy[2]; x2[level, m] = xy[3]; y2[level, m] = xy[4]
        ends[level, xy[1] " " xy[2]]++; ends[level, xy[3] " " xy[4]]++
    }
}
# Whether (x, y) lies on a grid edge, at the place where the energy above
# the minimum, interpolated along the edge, is level (to the 0.01 degree of
# the picture).
function onlevel(x, y, level,    a, b, f, v) {
    if (y % 10 == 0 && x % 10 != 0) {
        a = x - x % 10; b = a + 10; f = (x - a) / 10
        v = (1 - f) * at[a, y] + f * at[b, y]
    } else if (x % 10 == 0 && y % 10 != 0) {
        a = y - y % 10; b = a + 10; f = (y - a) / 10
        v = (1 - f) * at[x, a] + f * at[x, b]
    } else
        return 0
    v -= emin
    return v - level < 0.01 && level - v < 0.01
}
END {
    bad = 0
    for (level = 1; level <= levels; level++) {
        if (count[level] == 0) {
            printf "level %d: no contour\n", level; bad = 1; continue
        }
        for (key in ends) {
            split(key, part, SUBSEP)
            if (part[1] == level && ends[key] % 2 != 0) {
                printf "level %d: the contour is open at %s\n", level, part[2]; bad = 1
            }
        }
        for (key in ends) {
            split(key, part, SUBSEP)
            if (part[1] != level)
                continue
            split(part[2], xy, " ")
            if (!onlevel(xy[1] + 0, xy[2] + 0, level)) {
                printf "level %d: corner %s lies on no grid edge at that level\n", level, part[2]
                bad = 1
            }
        }
        for (p = 1; p <= n; p++) {
            inside = 0
            for (m = 1; m <= count[level]; m++) {
                ax = x1[level, m]; ay = y1[level, m]; bx = x2[level, m]; by = y2[level, m]
                if ((ay > psi[p]) != (by > psi[p]) &&
                    phi[p] < ax + (psi[p] - ay) * (bx - ax) / (by - ay))
                    inside = !inside
            }
            below = e[p] - emin < level
            if (inside != below) {
                printf "level %d: point phi %s psi %s (%.2f above the minimum) is %s the contour\n",
                       level, phi[p], psi[p], e[p] - emin, inside ? "inside" : "outside"
                bad = 1
            }
        }
    }
    if (n != 25) { printf "read %d points of the basin map, not 25\n", n; bad = 1 }
    exit bad
}' "$map" "$tmp/basin.svg"
