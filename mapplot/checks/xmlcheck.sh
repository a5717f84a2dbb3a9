#!/usr/bin/env bash
# Draws a map from 0 and from -180 and checks that both pictures are
# well-formed XML.
# Usage: xmlcheck.sh <mapplot> <map file> [mapplot option...]
set -eu
mapplot=$1
map=$2
shift 2
if ! command -v xmllint >/dev/null; then
    echo "xmllint not found: install it (Debian package libxml2-utils) to check the SVG" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for lo in 0 -180; do
    "$mapplot" --range "$lo" "$@" "$map" "$tmp/map.svg"
    xmllint --noout "$tmp/map.svg"
done
