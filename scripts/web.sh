#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, blendora.js, the wasm and asset
# parts) and serves it on 127.0.0.1. Installs what is missing and builds the C libraries from
# Debian's sources the first time (cached in ~/.cache/blendora/web-deps, by versions).
#   bash scripts/web.sh [--port N] [--no-serve]
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=8080
SERVE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="$2"; shift 2 ;;
    --no-serve) SERVE=0; shift ;;
    *) echo "web.sh: unknown option $1 (--port N, --no-serve)" >&2; exit 4 ;;
  esac
done
JOBS="${BLENDORA_WEB_JOBS:-$(nproc)}"

bash scripts/install-deps.sh
bash scripts/web/install.sh
source scripts/compiler-cache.sh
export NODE_PATH=/usr/share/nodejs
# Emscripten builds its system libraries into its cache on first use: a user's own one when
# Debian's is not writable.
EM_DEFAULT_CACHE="$(em-config CACHE 2>/dev/null || true)"
if [ -z "${EM_CACHE:-}" ] && [ -n "$EM_DEFAULT_CACHE" ] && [ ! -w "$EM_DEFAULT_CACHE" ]; then
  export EM_CACHE="$HOME/.cache/blendora/emscripten"
fi

# The libraries are cached by versions on their own; they build without the compiler cache.
PREFIX="$(env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER BLENDORA_WEB_JOBS="$JOBS" \
  bash scripts/web/deps.sh)"

# The assets are baked by the desktop build's baker.
cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DBLENDORA_TESTS=OFF -DBLENDORA_BENCH=OFF >/dev/null
cmake --build build/web-host -j"$JOBS" --target blendora_assets

# Emscripten runs its own clang through the compiler cache.
if [ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export EM_COMPILER_WRAPPER="$CMAKE_CXX_COMPILER_LAUNCHER"
  unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
fi
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DBLENDORA_WEB_DEPS="$PREFIX" \
  -DBLENDORA_WEB_BAKED_ASSETS="$PWD/build/web-host/assets" >/dev/null
cmake --build build/web -j"$JOBS"

[ $SERVE -eq 1 ] || exit 0
echo "web.sh: the game is at http://127.0.0.1:$PORT/ (Ctrl-C stops the server)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory build/web
