#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR for SECONDS each over its seed corpus.
# Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
seconds="${2:-5}"
shopt -s nullglob
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  stem=${name#fuzz_}
  seeds="fuzz/corpus/$stem"
  work=$(mktemp -d)
  echo "-- $name (${seconds}s)"
  args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$target" -max_total_time="$seconds" -print_final_stats=0 "${args[@]}" >"$work.log" 2>&1; then
    tail -40 "$work.log"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
