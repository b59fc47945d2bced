#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (with ASan and UBSan) and runs each for a bounded
# time (FUZZ_SECONDS, default 25) with inputs up to 1 MB, starting from fuzz/corpus/<target>.
# New inputs collect in <build>/corpus/, so the committed corpus stays as it is. The runs start from
# FUZZ_SEED (default 1), so a CI run can be repeated exactly.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build/fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-25}"
TARGETS=(saved_state settings scene promo_list replay_file)

bash scripts/install-deps.sh
source scripts/compiler-cache.sh
CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLENDORA_FUZZ=ON \
  -DBLENDORA_TESTS=OFF -DBLENDORA_BENCH=OFF
cmake --build "$BUILD" -j"$(nproc)" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD/corpus/$t"
  echo "fuzz_$t: ${SECONDS_EACH} s"
  "$BUILD/fuzz_$t" -seed="${FUZZ_SEED:-1}" -max_len=1048576 -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$BUILD/" "$BUILD/corpus/$t" "fuzz/corpus/$t"
done
