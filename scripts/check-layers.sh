#!/usr/bin/env bash
# Fails when a source under src/ includes a folder of a higher layer, or another feature's folder.
# Layers, lowest first: platform, core, data, the features, game, app. Usage: check-layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
src="$root/src"
[ -d "$src" ] || { echo "check-layers: no src/ under $root" >&2; exit 2; }

# One pass over every include line: "file:line:text".
find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 |
    xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    awk -v src="$src/" '
        BEGIN {
            rank["platform"] = 1; rank["core"] = 2; rank["data"] = 3
            split("blending selection results meta services", f, " ")
            for (i in f) rank[f[i]] = 4
            rank["game"] = 5; rank["app"] = 6
            status = 0
        }
        {
            split($0, parts, ":")
            file = parts[1]; num = parts[2]
            rel = substr(file, length(src) + 1)
            own = rel; sub(/\/.*/, "", own)
            if (!(own in rank)) {
                if (!(rel in reported)) print rel ": folder \x27" own "\x27 is not a layer" > "/dev/stderr"
                reported[rel] = 1; status = 1; next
            }
            text = $0; sub(/^[^:]*:[0-9]+:/, "", text)
            if (!match(text, /"[^"\/]+\//)) next   # a neighbour file, no folder
            target = substr(text, RSTART + 1, RLENGTH - 2)
            if (!(target in rank)) next            # not one of src/ folders
            if (rank[target] > rank[own]) {
                print rel ":" num ": \x27" own "\x27 may not include \x27" target "\x27 (a higher layer)" > "/dev/stderr"
                status = 1
            } else if (rank[own] == 4 && rank[target] == 4 && target != own) {
                print rel ":" num ": feature \x27" own "\x27 may not include feature \x27" target "\x27; use events or an interface in data/interfaces" > "/dev/stderr"
                status = 1
            }
        }
        END { exit status }
    ' || exit 1
echo "check-layers: every include of $src goes down or stays in its layer"
