#!/usr/bin/env bash
# Runs a command starved of processor time: at a low priority, on few cores
# that busy loops and process-churn loops (each starting /bin/true without
# pause) share with it. Every process the command starts then waits for a
# core, as on a heavily loaded machine, so a test whose time limit such a
# machine can reach fails here every time instead of once in a while.
#
#   tools/starve.sh [--nice N] [--cores LIST] [--busy N] [--churn N] [--repeat N] [--all] [--] command...
#
#   --nice N     the command's niceness (15)
#   --cores LIST the cores, as taskset takes them (the last core this shell may use)
#   --busy N     busy loops on those cores (4)
#   --churn N    process-churn loops on those cores (2)
#   --repeat N   runs the command N times, stops at the first failure (1)
#   --all        with --repeat, runs all N times and counts the failures
#
# Example: tools/starve.sh --cores 4 --repeat 20 -- build/tests/test_bench --gtest_filter='SpawnedRun.*'
# Each run's status and time go to standard error. The loops end with the
# script; the status is the command's (of the last failed run).
set -uo pipefail

niceness=15
cores=""
busy=4
churn=2
repeat=1
all=0
while [ $# -gt 0 ]; do
  case "$1" in
    --nice) niceness="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --churn) churn="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --all) all=1; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: tools/starve.sh [--nice N] [--cores LIST] [--busy N] [--churn N] [--repeat N] [--all] [--] command..." >&2
  exit 2
fi
if [ -z "$cores" ]; then
  # The highest core of this shell's affinity list, e.g. "0-3,6" gives 6.
  cores=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
fi

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
  loops=()
}
trap stop_loops EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 "$busy"); do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  loops+=($!)
done
for _ in $(seq 1 "$churn"); do
  taskset -c "$cores" bash -c 'while :; do /bin/true; done' &
  loops+=($!)
done

status=0
failed=0
for run in $(seq 1 "$repeat"); do
  started=$SECONDS
  taskset -c "$cores" nice -n "$niceness" "$@"
  code=$?
  echo "starve.sh: run $run of $repeat: status $code, $((SECONDS - started)) s, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  if [ "$code" -ne 0 ]; then
    status=$code
    failed=$((failed + 1))
    [ "$all" -eq 1 ] || break
  fi
done
echo "starve.sh: $((repeat - failed)) of $repeat runs passed" >&2
exit "$status"
