#!/usr/bin/env bash
# The browser test: serves a browser build on loopback and plays it in Chromium, by mouse with a
# reload, then by touch on a phone-sized screen, then through the other screens (wheel, shop, store,
# settings, levels 1-4, the next day) with a cross-promotion list of its own. Screenshots and
# figures.json go to OUT/desktop, OUT/phone and OUT/screens (emptied first).
#   bash tests/web/run.sh WEB_BUILD_DIR OUT_DIR
set -euo pipefail
WEB="$(cd "$1" && pwd)"
OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
[ -f "$WEB/index.html" ] || { echo "browser test: no browser build in $WEB (bash scripts/web.sh --no-serve)" >&2; exit 1; }
command -v node >/dev/null || { echo "browser test: node is missing (bash scripts/web/install.sh --test)" >&2; exit 1; }
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

# The DevTools client, pinned by the lock file; no browser is downloaded (Debian's Chromium is used).
if [ ! -d "$HERE/node_modules/playwright-core" ] || [ "$HERE/package-lock.json" -nt "$HERE/node_modules" ]; then
  (cd "$HERE" && npm ci --no-audit --no-fund --silent)
  touch "$HERE/node_modules"
fi

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$WEB" >"$OUT/server.log" 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$PORT/index.html')" 2>/dev/null && break
  sleep 0.1
done

cd "$HERE"
rm -rf "$OUT/desktop" "$OUT/phone" "$OUT/screens"
node play.mjs --url "http://127.0.0.1:$PORT/" --out "$OUT/desktop"
node play.mjs --phone --url "http://127.0.0.1:$PORT/" --out "$OUT/phone"
node screens.mjs --url "http://127.0.0.1:$PORT/" --out "$OUT/screens"
