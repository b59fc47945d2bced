#!/usr/bin/env bash
# Builds the browser build and plays it in Chromium through CTest (the browser test), with the
# test build in BUILD (default build/release; configured there if it is not yet).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build/release}"
bash scripts/web/install.sh --test
bash scripts/web.sh --no-serve
cmake -S . -B "$BUILD" -DBLENDORA_WEB_DIR="$PWD/build/web" >/dev/null
ctest --test-dir "$BUILD" -R '^web_browser_play$' --output-on-failure
for run in desktop phone screens; do
  echo "web-test: $run: $(python3 -c "import json,sys; d=json.load(open(sys.argv[1])); d.pop('log',None); print(json.dumps(d))" "$BUILD/web-test/$run/figures.json")"
done
