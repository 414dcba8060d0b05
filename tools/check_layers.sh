#!/usr/bin/env bash
# Fails, naming file and line, on an #include "folder/..." in src/ that reaches a layer above the
# including file's own. The order is tools/layers.txt (or the file given). A path belongs to the
# longest folder named there that holds it; a file in src/ itself (main.cpp) may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."
order=${1:-tools/layers.txt}
# One awk over every file, so that its count and exit status are the whole tree's.
mapfile -t files < <(find src -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
awk -v order="$order" '
    function folder_of(path,   n, parts, f, i) {
      n = split(path, parts, "/")
      for (k = n - 1; k >= 1; k--) {
        f = parts[1]
        for (i = 2; i <= k; i++) f = f "/" parts[i]
        if (f in height) return f
      }
      return ""
    }
    BEGIN {
      h = 0
      while ((getline line < order) > 0) {
        sub(/#.*/, "", line)
        n = split(line, names, /[ \t]+/)
        named = 0
        for (i = 1; i <= n; i++) {
          if (names[i] == "") continue
          if (names[i] in height) { printf "%s: %s is named twice\n", order, names[i] > "/dev/stderr"; exit 2 }
          height[names[i]] = h; named = 1
        }
        if (named) h++
      }
      faults = 0
    }
    FNR == 1 {
      file = FILENAME; rel = substr(file, 5)
      own = folder_of(rel)
      if (own == "") { printf "%s: its folder is in no layer of %s\n", file, order > "/dev/stderr"; faults++ }
    }
    own != "" && /^[ \t]*#[ \t]*include[ \t]*"[^"]*\/[^"]*"/ {
      target = $0
      sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      to = folder_of(target)
      if (to == "") {
        printf "%s:%d: %s lies in no layer of %s\n", file, FNR, target, order > "/dev/stderr"; faults++
      } else if (height[to] > height[own]) {
        printf "%s:%d: %s includes %s of the higher layer %s\n", file, FNR, own, target, to > "/dev/stderr"; faults++
      }
    }
    END {
      if (faults) { printf "%d include(s) against the layer order in %s\n", faults, order > "/dev/stderr"; exit 1 }
    }' "${files[@]}"
