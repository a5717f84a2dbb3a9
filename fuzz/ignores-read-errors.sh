#!/bin/sh
# A mapbasins that does what procfuzz asks of every run without a fault (a
# cells file that ends with a newline, or a refusal with a message), but
# takes a read error for the end of its map and writes the cells file in
# place. The test that runs procfuzz on it with faults injected must find it.
for map; do :; done
if [ ! -r "$map" ]; then
    echo "mapbasins: $map: cannot be read" >&2
    exit 1
fi
wc -l <"$map" >cells.map 2>/dev/null
exit 0
