#!/usr/bin/env bash
# Builds the release tree and runs every speed and memory benchmark, then prints each figure beside
# its goal ("BM_SceneReload/... 1.2 ms < 1.5 ok"). Timed benchmarks run three times and report the
# median; the level simulation and the two memory runs each get a process of their own so that
# nothing else is counted.
# Extra arguments go to every run (e.g. --benchmark_filter=Physics).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build/release}"

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBLENDORA_BENCH=ON >/dev/null
cmake --build "$BUILD" -j8 --target blendora_bench >/dev/null
BENCH="$BUILD/blendora_bench"

OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
TIMED=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_counters_tabular=false)
"$BENCH" --benchmark_filter='-Memory|LevelSimulation' "${TIMED[@]}" "$@" 2>&1 | grep -v '_mean\|_stddev\|_cv' | tee -a "$OUT"
# A simulated run of levels (autoplay, the tests) is a process of its own: the software renderers
# and 800-drop worlds of the benchmarks above would leave its allocator in a state it never has.
"$BENCH" --benchmark_filter='BM_LevelSimulation' "${TIMED[@]}" "$@" 2>&1 | grep -v '_mean\|_stddev\|_cv' | tee -a "$OUT"
for run in BM_MemoryFiftyLevels BM_MemoryThousandReloads; do
  "$BENCH" --benchmark_filter="$run" "$@" 2>&1 | grep "$run" | tee -a "$OUT" || true
done
# The browser build's level against the native one (the same autoplay level, headless backend), when
# there is a browser build (bash scripts/web.sh --no-serve) and Chromium.
WEB="${WEB:-build/web}"
if [ -f "$WEB/index.html" ] && command -v chromium >/dev/null 2>&1 && command -v node >/dev/null 2>&1; then
  cmake --build "$BUILD" -j8 --target blendora >/dev/null
  [ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund --silent)
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$WEB" >/dev/null 2>&1 &
  SERVER=$!
  trap 'rm -f "$OUT"; kill $SERVER 2>/dev/null || true' EXIT
  sleep 0.5
  NATIVE="$(cd "$BUILD" && pwd)/blendora"
  (cd tests/web && node bench.mjs --url "http://127.0.0.1:$PORT/" --native "$NATIVE") 2>&1 |
    grep '^BM_' | tee -a "$OUT" || true
else
  echo "BM_BrowserLevelFrame: no browser build in $WEB (bash scripts/web.sh --no-serve), not measured"
fi
echo
echo "Figures beside their goals (timed ones: median of 3)"
awk -f scripts/bench-summary.awk "$OUT"
