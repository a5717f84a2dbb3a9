#!/usr/bin/env bash
# Makes a man page of every program with help2man, from its --help and
# --version alone, and checks the page: NAME holds the one-line summary
# that follows the usage lines, SYNOPSIS every usage line, DESCRIPTION
# starts with the summary, and the page header carries the suite and its
# version from --version. Status 77 (skipped) without help2man.
#
#   tests/help2man.sh BINDIR VERSION PROGRAM...
set -u
bin=$1 version=$2
shift 2
command -v help2man >/dev/null || { echo "help2man not installed: not run"; exit 77; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C
fail=0
bad() {
    echo "$p: $*"
    fail=1
}
squeeze() {
    tr -s ' \t' ' ' | sed 's/^ //; s/ $//'
}
# The text of one section of a rendered page, its lines squeezed.
section() {
    awk -v want="$1" '/^[A-Z]/ { on = $0 == want; next } on' "$tmp/$p.txt" | squeeze | sed '/^$/d'
}

for p in "$@"; do
    "$bin/$p" --help >"$tmp/$p.help" || { bad "--help failed"; continue; }
    # The help starts with the usage lines, then the summary, then a blank
    # line: the lines before the first blank one, the last of them the
    # summary.
    mapfile -t head < <(sed '/^$/q' "$tmp/$p.help")
    n=${#head[@]}
    if [ "$n" -lt 3 ] || [ -n "${head[n - 1]}" ]; then
        bad "no usage lines, summary and blank line at the start of --help"
        continue
    fi
    summary=${head[n - 2]}
    usage=("${head[@]:0:n-2}")
    case $summary in
    "" | " "* | Usage:*) bad "the line after the usage is no summary: '$summary'" ;;
    esac
    help2man -N -n "$summary" -o "$tmp/$p.1" "$bin/$p" || { bad "help2man failed"; continue; }
    MANWIDTH=1000 man -l "$tmp/$p.1" >"$tmp/$p.txt" 2>"$tmp/$p.err" || bad "man failed"
    [ -s "$tmp/$p.err" ] && bad "man: $(cat "$tmp/$p.err")"

    [ "$(section NAME)" = "$p - $summary" ] || bad "NAME is '$(section NAME)'"
    synopsis=$(section SYNOPSIS)
    [ -n "$synopsis" ] || bad "no SYNOPSIS"
    for line in "${usage[@]}"; do
        call=$(sed -E 's/^ *(Usage|or): +//' <<<"$line" | squeeze)
        case $call in
        "$p" | "$p "*) ;;
        *) bad "usage line '$line' does not name the program" ;;
        esac
        grep -qxF -- "$call" <<<"$synopsis" ||
            bad "SYNOPSIS lacks '$call': $synopsis"
    done
    [ "$(section DESCRIPTION | head -n 1)" = "$summary" ] ||
        bad "DESCRIPTION does not start with the summary"
    grep -q "^\.TH ${p^^} \"1\" \"[^\"]*\" \"torsion map tools $version\"" "$tmp/$p.1" ||
        bad "page header is $(grep '^\.TH' "$tmp/$p.1")"
done
exit $fail
