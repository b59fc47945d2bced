#!/usr/bin/env bash
# Builds the game and every test, then runs them (under a virtual display where none is present).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build/release}"

bash scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBLENDORA_TESTS=ON -DBLENDORA_BENCH=ON
cmake --build "$BUILD" -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x2000x24" ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
else
  ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
fi
