#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#  1. the normal build (gcc, engine heap on),
#  2. one clang tree with AddressSanitizer + UndefinedBehaviorSanitizer and the
#     engine heap off: every test runs there too, and the libFuzzer targets
#     linked in the same tree each run briefly over their seed corpus.
# Both trees keep line tables only (-g1): stacks name files and lines, and the
# links stay small. Each phase prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

JOBS=$(nproc)
# The three build trees and the compiler cache take several gigabytes.
echo "== disk: $(df -h --output=avail . | tail -n 1 | tr -d ' ') free where the trees are built =="
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quillmoor-ccache}"
export QUILLMOOR_HEADLESS=1

# The window and OpenGL tests need an X display. Without one, an Xvfb server
# with Mesa's software renderer serves the whole run and is stopped at the end.
# Here those tests must run: a missing display fails them instead of skipping.
export QUILLMOOR_REQUIRE_DISPLAY=1
XVFB_PID=""
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then
  xvfb_dir=$(mktemp -d)
  # -displayfd: Xvfb picks a free display number and writes it once it is ready.
  # -noreset: otherwise the server restarts whenever its last client leaves and
  # drops the connections that arrive meanwhile, as the tests come one by one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$xvfb_dir/display" 2>"$xvfb_dir/log" &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$xvfb_dir/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$xvfb_dir/display" ]; then
    echo "Xvfb did not start:"; cat "$xvfb_dir/log"; exit 1
  fi
  export DISPLAY=":$(head -n 1 "$xvfb_dir/display")"
  rm -rf "$xvfb_dir"
  export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_VIDEODRIVER=x11
  echo "== Xvfb on $DISPLAY (1280x1024x24, Mesa software rendering) =="
fi
# Mesa would otherwise keep a shader cache in the home folder; no sound device either.
export MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy
# Mesa's software renderer runs single-threaded: LeakSanitizer's exit-time scan can
# crash on its idle worker threads in test programs that open a window.
export LP_NUM_THREADS=0

SECONDS=0
phase_start=0
phase() {
  echo "== $1 (at ${SECONDS} s; the last phase took $((SECONDS - phase_start)) s) =="
  phase_start=$SECONDS
}

phase "normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$JOBS"
phase "normal tests"
ctest --test-dir build --output-on-failure -j "$JOBS"

phase "data tree: a second generator run gives the same manifest"
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
data_again=$(mktemp -d)
"$PYTHON" tools/gen_data.py --out "$data_again/Data"
cmp build/Data/.manifest "$data_again/Data/.manifest"
rm -rf "$data_again"

# -O1: the tests run about twice as fast under the sanitizers as at -O0, and the
# fuzz targets reach further in their seconds.
phase "sanitizer and fuzz build (clang, engine heap off)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DQM_SANITIZE=ON -DQM_FUZZ=ON -DQM_ENGINE_HEAP=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
phase "sanitizer tests"
# tools/lsan.supp names leaks inside the system libraries (Mesa, SDL, X11) only.
# intercept_tls_get_addr=0: this toolchain's sanitizer misreads some dynamic TLS
# blocks of the GL driver under glibc 2.36 (a range like 0x2210-0x1800003310)
# and its leak check then crashes at exit; the blocks are not scanned instead.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

phase "fuzz targets"
FUZZ_JOBS="$JOBS" bash tools/run-fuzz.sh build-asan "${QUILLMOOR_FUZZ_SECONDS:-5}"
phase "done"
