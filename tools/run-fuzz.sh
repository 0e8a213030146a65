#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR for SECONDS each over its seed corpus.
# A target fails when it exits non-zero or when its log holds any sanitizer
# report (a recovered report exits 0). Each target's log is kept in
# BUILD_DIR/fuzz-logs/ and printed when it fails; crash inputs go to
# BUILD_DIR/fuzz-artifacts/. FUZZ_JOBS targets run at once (default 1): each
# target is one process on one core.
# Usage: [FUZZ_JOBS=N] tools/run-fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
seconds="${2:-5}"
shopt -s nullglob
logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"
# Stop at the first report of either sanitizer, with the stack that led there.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1}"
report='runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: [A-Za-z]*Sanitizer|ERROR: libFuzzer|==[0-9]+==ERROR'
jobs="${FUZZ_JOBS:-1}"
results=$(mktemp -d)

# Runs one target; leaves "<name>" in $results/failed-<name> when it fails.
run_one() {
  local target=$1 name stem seeds work log code
  name=$(basename "$target")
  stem=${name#fuzz_}
  seeds="fuzz/corpus/$stem"
  work=$(mktemp -d)
  log="$logs/$name.log"
  local args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  code=0
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "${args[@]}" >"$log" 2>&1 || code=$?
  if [ "$code" -ne 0 ] || grep -Eq "$report" "$log"; then
    {
      echo "FAILED: $name (exit $code); log kept in $log"
      grep -En -m 5 "$report" "$log" || true
      tail -60 "$log"
    } >"$results/failed-$name"
  fi
  rm -rf "$work"
}

running=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  echo "-- $(basename "$target") (${seconds}s)"
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
failed=()
for f in "$results"/failed-*; do
  cat "$f"
  failed+=("${f##*/failed-}")
  status=1
done
rm -rf "$results"
if [ "$status" -ne 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
fi
exit $status
