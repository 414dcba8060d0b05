#!/usr/bin/env bash
# Fails on a function that a layer's library calls and only a library above it defines: the
# includes can be in order while a call still reaches up through a declaration of its own. Data is
# not checked: a global may be declared in the layer that uses it and defined in the one that owns
# it. The order is tools/layers.txt (or the file given); the libraries are those the build makes
# from it, lib<marchlands_ + the line's folders joined by _>.a.
set -euo pipefail
build=${1:?usage: check_link_layers.sh BUILD_DIR [ORDER_FILE]}
order=${2:-"$(dirname "$0")/layers.txt"}
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
layer=0
while IFS= read -r line; do
    line=${line%%#*}
    read -r -a folders <<<"$line"
    [ ${#folders[@]} -eq 0 ] && continue
    name="marchlands_$(IFS=_; echo "${folders[*]}" | tr '/' '_')"
    lib="$build/lib$name.a"
    if [ ! -f "$lib" ]; then
        echo "$lib: no such library (build first)" >&2
        exit 2
    fi
    nm -g -P "$lib" | awk -v layer="$layer" -v lib="lib$name.a" \
        'NF >= 2 && $1 !~ /:$/ { print layer, lib, $1, $2 }' >>"$listing"
    layer=$((layer + 1))
done <"$order"
# Code is T (text), W (weak), V (vtables, typeinfo) and i (indirect); a use is U, w or v.
faults=$(awk '
    $4 == "U" || $4 == "w" || $4 == "v" { used[$3] = used[$3] " " $1 ":" $2; next }
    !($3 in low) || $1 < low[$3] { low[$3] = $1; where[$3] = $2; code[$3] = ($4 ~ /^[TWVi]$/) }
    END {
        for (s in used) {
            if (!(s in low) || !code[s]) continue
            n = split(used[s], users, " ")
            for (i = 1; i <= n; i++) {
                split(users[i], u, ":")
                if (u[1] < low[s]) printf "%s calls %s, defined above it in %s\n", u[2], s, where[s]
            }
        }
    }' "$listing" | LC_ALL=C sort -u | c++filt)
if [ -n "$faults" ]; then
    echo "$faults"
    echo "$(echo "$faults" | wc -l) calls of a higher layer" >&2
    exit 1
fi
