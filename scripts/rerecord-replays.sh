#!/usr/bin/env bash
# Re-records the replays under tests/replays/ from their own input events with the game and assets
# as they are now (after an intended change of the settings, the palette or the game's rules):
# each replay's taps, pours and clock readings are played again and recorded into the same file.
# One line per replay says whether it still plays as before; `git diff tests/replays` shows how
# the end states (the last line of each file) changed, for review.
#   bash scripts/rerecord-replays.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build/release}"

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${JOBS:-6}" --target blendora
shopt -s nullglob
for replay in tests/replays/*.blendora-replay; do
  fresh="$replay.new"
  "$BUILD/blendora" --replay "$replay" --headless --rerecord "$fresh" 2>/dev/null || { rm -f "$fresh"; echo "rerecord-replays: $replay could not be played" >&2; exit 1; }
  mv "$fresh" "$replay"
done
"$BUILD/blendora" --verify-replays tests/replays 2>/dev/null
