#!/usr/bin/env bash
# Shows that check-layers.sh catches what it must: it passes on a copy of the sources and fails
# once an upward include or an include from one feature into another is planted in the copy.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fresh_copy() {
    rm -rf "$tmp/tree"
    mkdir -p "$tmp/tree"
    cp -R "$root/src" "$tmp/tree/src"
}
expect() {  # expect pass|fail description
    local want="$1" what="$2" got=pass
    bash "$here/check-layers.sh" "$tmp/tree" >"$tmp/out" 2>&1 || got=fail
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: the check said $got, expected $want" >&2
        cat "$tmp/out" >&2
        exit 1
    fi
    echo "ok: $what ($got)"
}

fresh_copy
expect pass "unchanged sources"

fresh_copy
echo '#include "game/GameContext.h"' >>"$tmp/tree/src/core/framework/Context.cpp"
expect fail "core including the composition root"

fresh_copy
echo '#include "blending/SmoothieView.h"' >>"$tmp/tree/src/data/UserData.h"
expect fail "data including a feature"

fresh_copy
echo '#include "selection/TutorialController.h"' >>"$tmp/tree/src/blending/SmoothieView.h"
expect fail "one feature including another"

fresh_copy
echo '#include "app/Game.h"' >>"$tmp/tree/src/platform/engine/Scene.cpp"
expect fail "platform including the program"

fresh_copy
echo '#include "data/UserData.h"' >>"$tmp/tree/src/blending/SmoothieView.h"
expect pass "a feature including a lower layer"
