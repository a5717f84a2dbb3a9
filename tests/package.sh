#!/usr/bin/env bash
# Builds the Debian package of a build folder into a temporary folder and
# checks that it holds every program in usr/bin and its compressed page in
# usr/share/man/man1, the copyright and changelog, and recommends what
# mapplot's PDF and PNG pictures take; with "lintian", that
# lintian finds no error and no warning in it (where lintian is installed).
#
#   tests/package.sh BUILD lintian|nolintian PROGRAM...
set -u
build=$1 lint=$2
shift 2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
deb=$(ls "$tmp"/*.deb) || exit 1
dpkg-deb -c "$deb" >"$tmp/list" || exit 1
cat "$tmp/list"
fail=0
want() {
    grep -q " \./$1\$" "$tmp/list" || { echo "not in $deb: $1"; fail=1; }
}
for p in "$@"; do
    want "usr/bin/$p"
    want "usr/share/man/man1/$p.1.gz"
done
want usr/share/doc/torsionsuite/copyright
want usr/share/doc/torsionsuite/changelog.gz
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "librsvg2-bin, fonts-dejavu-core" ] || {
    echo "Recommends: $recommends, not librsvg2-bin, fonts-dejavu-core"
    fail=1
}
if [ "$lint" = lintian ]; then
    if command -v lintian >/dev/null; then
        lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail=1
    else
        echo "lintian not installed: not run"
    fi
fi
exit $fail
