#!/usr/bin/env bash
# mapplot's PDF and PNG pictures, read back by their own readers.
#
#   pictures.sh <mapplot> <map file> rendered
# rsvg-convert draws them from the SVG: pdfinfo reads a page of the SVG's
# size in points (96 pixels to the inch), pdffonts the DejaVu Sans the SVG
# names embedded; the PNG's header holds twice the SVG's width and height,
# or three times with --scale 3; the tree of the basins (--tree) is made a
# PDF too. Ends with status 77 (skipped) where
# rsvg-convert or poppler's tools are not installed.
#
#   pictures.sh <mapplot> <map file> failures
# Without rsvg-convert on PATH, with one on PATH that writes part of a
# picture and fails, with one that ends with status 0 having written
# nothing, garbage or the start of a PDF or PNG alone, and under a file
# size limit below the SVG's size, mapplot says so, ends with status 1 and
# leaves the old picture as it was and nothing beside it; what a converter
# writes that begins and ends as a PDF or a PNG does replaces it. A FIFO or
# a link to standard output named .pdf or .png gets the SVG, rsvg-convert
# never asked.
set -u
mapplot=$1
map=$2
mode=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() {
    echo "$*"
    fail=1
}

rendered() {
    local tool
    for tool in rsvg-convert pdfinfo pdffonts; do
        if ! command -v $tool >/dev/null; then
            echo "skipped: $tool not found (Debian packages librsvg2-bin, poppler-utils)"
            exit 77
        fi
    done
    "$mapplot" "$map" map.svg && "$mapplot" "$map" map.pdf && "$mapplot" "$map" map.png &&
        "$mapplot" --scale 3 "$map" map3.png || bad "status of the drawings"
    local width height
    read -r width height < <(sed -n 's/^<svg [^>]* width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' map.svg)
    [ -n "$width" ] || bad "no width and height in the SVG"
    local page
    page=$(pdfinfo map.pdf | sed -n 's/^Page size: *//p')
    [ "$page" = "$((width * 3 / 4)) x $((height * 3 / 4)) pts" ] ||
        bad "PDF page of $page, not of the SVG's $width x $height pixels"
    pdffonts map.pdf | grep -q 'DejaVuSans .* yes' || bad "DejaVu Sans not embedded in the PDF:
$(pdffonts map.pdf)"
    local png scale
    for png in map.png:2 map3.png:3; do
        scale=${png#*:}
        png=${png%:*}
        size=$(python3 -c '
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
length, kind = struct.unpack(">I4s", data[8:16])
assert kind == b"IHDR" and length == 13, "no IHDR first"
assert zlib.crc32(data[12:29]) == struct.unpack(">I", data[29:33])[0], "IHDR checksum"
print("%d %d" % struct.unpack(">II", data[16:24]))' "$png") || bad "$png: not a PNG"
        [ "$size" = "$((width * scale)) $((height * scale))" ] ||
            bad "$png of $size pixels, not $scale times $width x $height"
    done
    # The tree of the map's basins goes the same way, not as an SVG named .pdf.
    "$mapplot" --tree "$map" tree.svg && "$mapplot" --tree "$map" tree.pdf ||
        bad "status of the tree's drawings"
    read -r width height < <(sed -n 's/^<svg [^>]* width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' tree.svg)
    page=$(pdfinfo tree.pdf | sed -n 's/^Page size: *//p')
    want=$(python3 -c 'import sys; print("%g x %g pts" % (int(sys.argv[1]) * 0.75, int(sys.argv[2]) * 0.75))' "$width" "$height")
    [ -n "$width" ] && [ "$page" = "$want" ] ||
        bad "the tree's PDF page of $page, not of its SVG's $width x $height pixels"
    pdffonts tree.pdf | grep -q 'DejaVuSans .* yes' || bad "DejaVu Sans not embedded in the tree's PDF"
}

# Runs mapplot on PATH=$1 writing $2, which holds OLD before, under a file
# size limit of $4 KiB where given; checks the status, standard error and
# that OLD and the map are all that is left.
keepsold() {
    local path=$1 out=$2 expected=$3 limit=${4:-unlimited}
    rm -rf keep && mkdir keep && echo OLD >"keep/$out"
    (cd keep && ulimit -f "$limit" && PATH=$path exec "$mapplot" "$map" "$out") 2>stderr
    local status=$?
    [ "$status" = 1 ] || bad "$out on PATH $path: status $status, not 1"
    [ "$(cat stderr)" = "$expected" ] || bad "$out on PATH $path: standard error holds: $(cat stderr)"
    [ "$(cat "keep/$out")" = OLD ] || bad "$out on PATH $path: the old picture was changed"
    [ "$(ls -A keep)" = "$out" ] || bad "$out on PATH $path: left behind: $(ls -A keep)"
}

failures() {
    mkdir empty fake
    keepsold "$tmp/empty" plot.pdf \
        'mapplot: plot.pdf: cannot make a PDF: rsvg-convert is not installed (Debian package librsvg2-bin)'
    printf '#!/bin/sh\necho PARTIAL\nexit 3\n' >fake/rsvg-convert
    chmod +x fake/rsvg-convert
    keepsold "$tmp/fake" plot.png 'mapplot: plot.png: cannot make a PNG: rsvg-convert failed with status 3'
    "$mapplot" "$map" ref.svg || bad "status of the SVG"
    mkfifo fifo.pdf
    cat fifo.pdf >fromfifo.svg &
    PATH=$tmp/fake "$mapplot" "$map" fifo.pdf || bad "status of the FIFO fifo.pdf"
    wait
    cmp -s fromfifo.svg ref.svg || bad "the FIFO fifo.pdf did not get the SVG"
    ln -s /dev/stdout stdout.png
    PATH=$tmp/fake "$mapplot" "$map" stdout.png >fromlink.svg || bad "status of stdout.png"
    cmp -s fromlink.svg ref.svg || bad "the link stdout.png to /dev/stdout did not get the SVG"
    convertersucceeds
}

# Converters on PATH that end with status 0, by what they write: the
# message shows how many bytes came back and, for what is no PDF or PNG at
# all, how they start, escaped. Each line: what, the converter's command,
# the output, the message.
convertersucceeds() {
    local what body out expected
    while IFS='|' read -r what body out expected; do
        printf '#!/bin/sh\n%s\n' "$body" >fake/rsvg-convert
        keepsold "$tmp/fake" "$out" "$expected"
    done <<'END'
nothing|exit 0|plot.pdf|mapplot: plot.pdf: cannot make a PDF: rsvg-convert wrote no PDF (0 bytes)
garbage|printf '<svg\001"\\\377'|plot.png|mapplot: plot.png: cannot make a PNG: rsvg-convert wrote no PNG (8 bytes): it starts "<svg\x01\x22\x5c\xff"
a PDF's header|printf %%PDF-|plot.pdf|mapplot: plot.pdf: cannot make a PDF: rsvg-convert wrote a PDF cut short (5 bytes): no %%EOF at its end
a PNG's signature|printf '\211PNG\r\n\032\n'|plot.png|mapplot: plot.png: cannot make a PNG: rsvg-convert wrote a PNG cut short (8 bytes): not its IHDR chunk first and its IEND chunk last
a PDF for a PNG|printf '%%PDF-1.4\n%%%%EOF\n'|plot.png|mapplot: plot.png: cannot make a PNG: rsvg-convert wrote no PNG (15 bytes): it starts "%PDF-1.4\x0a%%EOF\x0a"
END
    # What begins and ends as a PDF or a PNG does (a PNG's signature, its
    # header chunk for 1 x 1 pixels and its closing chunk) replaces the old
    # picture byte for byte.
    while IFS='|' read -r out body; do
        printf '#!/bin/sh\n%s\n' "$body" >fake/rsvg-convert
        rm -rf keep && mkdir keep && echo OLD >"keep/$out"
        (cd keep && PATH=$tmp/fake exec "$mapplot" "$map" "$out") || bad "$out, whole: status $?"
        cmp -s "keep/$out" <(fake/rsvg-convert) || bad "$out is not what the converter wrote"
        [ "$(ls -A keep)" = "$out" ] || bad "$out, whole: left behind: $(ls -A keep)"
    done <<'END'
plot.pdf|printf '%%PDF-1.4\n%%%%EOF\n'
plot.png|printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\2\0\0\0\220wS\336\0\0\0\0IEND\256B`\202'
END
    # A file size limit below the size of the SVG fails its write, as it
    # fails any write, rather than ending the program; no converter is
    # asked.
    keepsold "$tmp/empty" plot.pdf 'mapplot: plot.pdf: cannot make a PDF: temporary file: File too large' 20
}

cd "$tmp" || exit 1
case $mode in
rendered) rendered ;;
failures) failures ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
exit $fail
