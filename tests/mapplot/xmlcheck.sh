#!/usr/bin/env bash
# Draws a map and checks that the picture is well-formed XML.
# Usage: xmlcheck.sh <mapplot> <map file> [mapplot option]
set -eu
mapplot=$1
map=$2
if ! command -v xmllint >/dev/null; then
    echo "xmllint not found: install it (Debian package libxml2-utils) to check the SVG" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$mapplot" ${3:+"$3"} "$map" "$tmp/map.svg"
xmllint --noout "$tmp/map.svg"
