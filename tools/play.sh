#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (not the tests or the
# benchmarks) and starts it on the bundled data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quillmoor-ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL, when set, says how many jobs; else every core.
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
  cmake --build build --target Quillmoor game_data
else
  cmake --build build -j "$(nproc)" --target Quillmoor game_data
fi
if [ -x build/Quillmoor ]; then
  exec build/Quillmoor "$@"
fi
echo "The build made no build/Quillmoor: see the build output above." >&2
exit 1
