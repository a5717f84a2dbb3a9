#!/usr/bin/env bash
# The library's folders are floors: a file includes only from its own folder
# and the folders below it, the analysis at the bottom.
#
#   tests/layers.sh SOURCEDIR
set -u
cd "$1/common" || exit 1
floors=(analysis text files console)
rank() {
    local k
    for k in "${!floors[@]}"; do [ "${floors[$k]}" = "$1" ] && { echo "$k"; return; }; done
    echo -1
}
fail=0
for dir in */; do
    dir=${dir%/}
    [ "$dir" = tests ] && continue
    own=$(rank "$dir")
    if [ "$own" -lt 0 ]; then
        echo "common/$dir: a folder that is no floor"
        fail=1
        continue
    fi
    for file in "$dir"/*; do
        while IFS= read -r inc; do
            to=${inc%%/*}
            if [ "$inc" = "$to" ] || [ "$(rank "$to")" -lt 0 ]; then
                echo "common/$file: includes \"$inc\", not by the floor it stands on"
                fail=1
            elif [ "$(rank "$to")" -gt "$own" ]; then
                echo "common/$file: includes \"$inc\" from a floor above"
                fail=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done
for file in *.h *.cpp; do
    [ -e "$file" ] && { echo "common/$file: outside every floor"; fail=1; }
done
exit $fail
