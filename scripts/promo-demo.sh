#!/usr/bin/env bash
# Plays the game in its window with the cross-promotion videos served from this machine, without
# the network: the build's sample videos and their list are served on 127.0.0.1:8765 (the port the
# list names, tools/promo/promo_list.json), and the game runs on a copy of the assets whose
# CrossPromotionConfig points there. Extra arguments go to the game (e.g. --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
PORT=8765

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j8 --target blendora blendora_promo blendora_promo_server

ASSETS=$(mktemp -d)
SERVER=""
cleanup() {
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null || true
  rm -rf "$ASSETS"
}
trap cleanup EXIT
for entry in "$BUILD"/assets/*; do
  name=$(basename "$entry")
  if [ "$name" = settings ]; then
    cp -r "$entry" "$ASSETS/settings"
  else
    ln -s "$(realpath "$entry")" "$ASSETS/$name"
  fi
done
cat > "$ASSETS/settings/CrossPromotionConfig.json" <<JSON
{
  "_scheme": "http",
  "_host": "127.0.0.1:$PORT",
  "_maxListBytes": 65536,
  "_maxListDepth": 8,
  "_maxAds": 16,
  "_maxVideoBytes": 16777216,
  "_maxCacheBytes": 67108864,
  "_listTimeoutSeconds": 20,
  "_videoTimeoutSeconds": 120,
  "_stallSeconds": 15
}
JSON

"$BUILD/blendora_promo_server" --root "$BUILD/promo" --port "$PORT" &
SERVER=$!
"$BUILD/blendora" --assets "$ASSETS" "$@"
