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
# script, also when a signal (TERM, INT, HUP) ends it, which ends the command
# and what it started too; a script killed outright leaves loops that end on
# their own. The status is the command's (of the last failed run). It starves
# best in a session of its own (setsid), apart from a terminal's signals.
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
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# The command's process group, while it runs.
command=""
ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [ "${state#Z}" != "$state" ]
}
# On a signal: the command's group is asked to end, and killed if it has not
# within ten seconds; then the loops end with the script.
end_on_signal() {
  trap '' INT TERM HUP
  if [ -n "$command" ]; then
    kill -TERM -- "-$command" 2>/dev/null
    for _ in $(seq 1 100); do ended "$command" && break; sleep 0.1; done
    kill -KILL -- "-$command" 2>/dev/null
    wait "$command" 2>/dev/null
  fi
  echo "starve.sh: ended by signal $1" >&2
  exit $((128 + $1))
}
trap 'end_on_signal 1' HUP
trap 'end_on_signal 2' INT
trap 'end_on_signal 15' TERM

# Each loop also ends once the script has gone, when it was killed outright.
script=$$
for _ in $(seq 1 "$busy"); do
  taskset -c "$cores" bash -c 'while :; do kill -0 '"$script"' 2>/dev/null || exit 0; done' &
  loops+=($!)
done
for _ in $(seq 1 "$churn"); do
  taskset -c "$cores" bash -c 'while :; do kill -0 '"$script"' 2>/dev/null || exit 0; /bin/true; done' &
  loops+=($!)
done

status=0
failed=0
for run in $(seq 1 "$repeat"); do
  started=$SECONDS
  # In the background, so that a signal's trap runs at once, not at its end,
  # and in a process group of its own (job control on for its start only, which
  # spares the job notices), which a signal ends whole.
  set -m
  taskset -c "$cores" nice -n "$niceness" "$@" &
  command=$!
  set +m
  wait "$command"
  code=$?
  command=""
  echo "starve.sh: run $run of $repeat: status $code, $((SECONDS - started)) s, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  if [ "$code" -ne 0 ]; then
    status=$code
    failed=$((failed + 1))
    [ "$all" -eq 1 ] || break
  fi
done
echo "starve.sh: $((repeat - failed)) of $repeat runs passed" >&2
exit "$status"
