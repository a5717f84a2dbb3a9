#!/bin/sh
# A samplemap that writes a whole map, one of its free energies inf, and
# succeeds: what procfuzz must notice in every map and profile. The test
# that runs procfuzz on it must find the number.
out=
next=
for a; do
    if [ -n "$next" ]; then
        out=$a
        next=
        continue
    fi
    case $a in
    -o | --output) next=1 ;;
    --output=*) out=${a#--output=} ;;
    -o*) out=${a#-o} ;;
    esac
done
if [ -z "$out" ]; then
    echo "samplemap: no output named" >&2
    exit 2
fi
[ "$out" = - ] && out=/dev/stdout
printf 'samplemap: 2 samples at 298 K, 10-degree bins, 1294 of 1296 empty, from s0.colvar\nphi psi F at 298 K\n0.0 0.0 0.000000\n10.0 0.0 inf\n' >"$out"
exit 0
