#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#  1. the normal build (engine heap on),
#  2. AddressSanitizer + UndefinedBehaviorSanitizer with the engine heap off,
#  3. the libFuzzer targets, each run briefly over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quillmoor-ccache}"
export QUILLMOOR_HEADLESS=1

echo "== normal build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== sanitizer build (engine heap off) =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON \
  -DQM_ENGINE_HEAP=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

echo "== fuzz targets =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_ENGINE_HEAP=OFF -DQM_BENCH=OFF -DQM_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS"
bash tools/run-fuzz.sh build-fuzz "${QUILLMOOR_FUZZ_SECONDS:-5}"
