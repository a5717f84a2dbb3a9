#!/usr/bin/env bash
# The README's Layout section describes the tree as it is: every folder it
# names (a name in backquotes that ends in a slash, written from the top of
# the tree) exists, and every folder at the top of the tree, program folders
# included, is named there.
#
#   tests/layout.sh SOURCEDIR
set -u
cd "$1" || exit 1
layout=$(awk '/^## / { on = ($0 == "## Layout") } on' README.md)
[ -n "$layout" ] || { echo "README.md: no Layout section"; exit 1; }
named=$(grep -o '`[^` ]*/`' <<<"$layout" | tr -d '`' | sort -u)
fail=0
for dir in $named; do
    [ -d "$dir" ] || { echo "README.md: Layout names $dir, which is no folder"; fail=1; }
done
# The build folder is made by the build, not part of the tree.
for dir in */; do
    [ "$dir" = build/ ] && continue
    grep -qx "$dir" <<<"$named" || { echo "README.md: Layout does not name $dir"; fail=1; }
done
exit $fail
