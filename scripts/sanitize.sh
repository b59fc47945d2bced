#!/usr/bin/env bash
# Builds the game and every test with AddressSanitizer and UndefinedBehaviorSanitizer (the "asan"
# preset) and runs the whole suite; leak reports from system libraries are suppressed by
# scripts/lsan.supp, none from the game's own code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset asan
cmake --build --preset asan -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x2000x24" ctest --preset asan -j"$(nproc)"
else
  ctest --preset asan -j"$(nproc)"
fi
