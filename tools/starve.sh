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
# Each run's status and time go to standard error. The status is the command's
# (of the last failed run). Each run of the command has a process group of its
# own, and the loops another. A TERM, INT or HUP sent to the script ends the
# loops and gives the command's group a TERM, and a KILL if it has not ended
# within ten seconds; the script exits with 128 + the signal's number.
# Killed outright (SIGKILL), the script leaves, besides the loops and the
# running command, its watcher: a process in a group of its own that reads a
# pipe of which the script held the only write end. Seeing the pipe's end,
# the watcher at once kills the loops' group and gives the command's group a
# TERM, and a KILL if it is still there ten seconds later; then it ends too.
# No file is left: the pipe's folder goes as soon as the pipe is open. Either
# way, what the command moved to a process group or session of its own runs
# on. It starves best in a session of its own (setsid), apart from a
# terminal's signals.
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
    -h|--help) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# The watcher reads lines from a pipe of which this script holds the only
# write end ($tell): "loops PGID" from the loops, "run PGID" from each run of
# the command before it starts, "end" from the script once the run is over,
# "noloops" once the script has killed the loops itself.
# Every child drops its copy of the write end (after saying its line), so the
# watcher reads the end of the pipe exactly when the script has gone, however
# it went, and a process number used again later cannot fool it.
tmp="" tell="" watcher="" loops=""
finish() {
  if [ -n "$tell" ]; then exec {tell}>&-; fi
  [ -z "$watcher" ] || wait "$watcher" 2>/dev/null
  [ -z "$loops" ] || wait "$loops" 2>/dev/null
  [ -z "$tmp" ] || rm -rf "$tmp"
}
trap finish EXIT

# The command's process group, while it runs.
command=""
ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [ "${state#Z}" != "$state" ]
}
# On a signal: the loops end first, so that the command ends unstarved; its
# group is asked to end, and killed if it has not within ten seconds.
end_on_signal() {
  trap '' INT TERM HUP
  # The watcher is told before each group is waited for, so that it never
  # signals a group whose number may have gone to another process since.
  if [ -n "$loops" ]; then
    {
      kill -KILL -- "-$loops"
      echo noloops >&"$tell"
      wait "$loops"
    } 2>/dev/null
    loops=""
  fi
  if [ -n "$command" ]; then
    kill -TERM -- "-$command" 2>/dev/null
    for _ in $(seq 1 100); do ended "$command" && break; sleep 0.1; done
    kill -KILL -- "-$command" 2>/dev/null
    echo end >&"$tell"
    wait "$command" 2>/dev/null
    command=""
  fi
  echo "starve.sh: ended by signal $1" >&2
  exit $((128 + $1))
}
trap 'end_on_signal 1' HUP
trap 'end_on_signal 2' INT
trap 'end_on_signal 15' TERM

watch() {
  local what id group="" loop_group=""
  while read -r what id; do
    case "$what" in
      loops) loop_group=$id ;;
      noloops) loop_group="" ;;
      run) group=$id ;;
      end) group="" ;;
    esac
  done
  [ -z "$loop_group" ] || kill -KILL -- "-$loop_group" 2>/dev/null
  [ -n "$group" ] || exit 0
  echo "starve.sh: gone while its command ran; ending the command's process group $group" >&2
  kill -TERM -- "-$group" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 -- "-$group" 2>/dev/null || exit 0; sleep 0.1; done
  kill -KILL -- "-$group" 2>/dev/null
  exit 0
}

# The pipe is a FIFO in a private folder, removed as soon as both ends are
# open. Opening it for reading and writing first lets the two one-way opens
# go through without waiting for each other.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/starve.XXXXXX") || exit 2
mkfifo "$tmp/pipe" || exit 2
exec {hold}<>"$tmp/pipe" {from}<"$tmp/pipe" {tell}>"$tmp/pipe" {hold}>&-
rm -rf "$tmp"
tmp=""

# The watcher, the loops and each run of the command start with job control
# on (which gives each a process group of its own), and off again at once,
# which spares the job notices.
set -m
watch <&"$from" {from}<&- {tell}>&- >/dev/null &
watcher=$!
set +m
exec {from}<&-

set -m
{
  echo "loops $BASHPID" >&"$tell"
  exec taskset -c "$cores" bash -c '
    for ((i = 0; i < $1; ++i)); do while :; do :; done & done
    for ((i = 0; i < $2; ++i)); do while :; do /bin/true; done & done
    wait' starve-loops "$busy" "$churn" {tell}>&- </dev/null >/dev/null 2>&1
} &
loops=$!
set +m

status=0
failed=0
for run in $(seq 1 "$repeat"); do
  started=$SECONDS
  # In the background, so that a signal's trap runs at once, not at its end,
  # and in a process group of its own, which a signal ends whole. It tells the
  # watcher its group itself, before it drops the write end and becomes the
  # command: so a script killed right after starting it still leaves it known.
  set -m
  {
    echo "run $BASHPID" >&"$tell"
    exec taskset -c "$cores" nice -n "$niceness" "$@" {tell}>&-
  } &
  command=$!
  set +m
  wait "$command"
  code=$?
  echo end >&"$tell"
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
