#!/usr/bin/env bash
# Starts the game on a level many times, starved (tools/starve.sh), to catch a
# start that never shows its window. Each start has an Xvfb, a HOME, an
# XDG_DATA_HOME and a network namespace of its own (the single-instance name is
# an abstract socket: starts side by side would refuse each other), and counts as shown once one of its display's
# top-level windows is viewable; it is then killed. A start alive without a
# viewable window whose threads have neither run (processor time) nor been
# runnable for --idle seconds is stuck: its stacks (gdb), thread states and
# output are kept in OUT/stuck-N.txt, and it is killed. A start that ends
# before its window (OUT/ended-N.txt) or shows none within --guard seconds
# (OUT/slow-N.txt) is kept the same way.
#
#   tools/start-stress.sh [--starts N] [--jobs J] [--cores LIST] [--busy N] [--churn N]
#                         [--idle S] [--guard S] [--minutes M] [--out DIR] [--build DIR] [--level FILE]
#
#   --starts N    starts in all (200)
#   --jobs J      starts at once (4)
#   --cores LIST  the cores of the starts and of starve.sh's loops (2-7)
#   --busy N, --churn N  starve.sh's busy and process-churn loops (2, 2)
#   --idle S      seconds without a run that make a windowless start stuck (10)
#   --guard S     seconds a start may take to show its window (600)
#   --minutes M   no new start after M minutes (none)
#   --out DIR     findings and OUT/results, a line per start (a new folder in /tmp)
#   --build DIR   the build tree with Quillmoor and Data/ (build)
#   --level FILE  the level, below the build tree (Data/Levels/n0.xml)
#
# The tally goes to standard output at the end; the status is 1 when a start
# was stuck, ended early or was slow. A TERM, INT or HUP ends it all: passed
# on to starve.sh, which ends its loops and gives the starts' process group a
# TERM (a KILL ten seconds later); there each start's game is killed and its
# Xvfb ended, waited for, and the OUT/run.N folders are removed. The findings
# so far and OUT/results stay, the tally of the starts so far is printed, and
# the status is 128 + the signal's number.
set -uo pipefail

starts=200 jobs=4 cores=2-7 busy=2 churn=2 idle=10 guard=600 minutes=0
out="" build=build level=Data/Levels/n0.xml pool=0
while [ $# -gt 0 ]; do
  case "$1" in
    --starts) starts="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --churn) churn="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --guard) guard="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --level) level="$2"; shift 2 ;;
    --pool) pool=1; shift ;;   # inside starve.sh: the starts themselves
    -h|--help) sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "start-stress.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
# X reaches the server through its socket file from another namespace too.
if [ "$(id -u)" = 0 ]; then netns="unshare -n"; else netns="unshare -rn"; fi
build=$(cd "$build" && pwd) || exit 2
[ -n "$out" ] || out=$(mktemp -d /tmp/start-stress.XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ "$pool" = 0 ]; then
  [ -x "$build/Quillmoor" ] && [ -f "$build/$level" ] || { echo "no $build/Quillmoor or $build/$level" >&2; exit 2; }
  results="$out/results"
  : >>"$results"
  tally() {
    echo "starts: $(wc -l <"$results" 2>/dev/null || echo 0)"
    for kind in shown stuck ended slow noxvfb; do echo "$kind: $(grep -c " $kind " "$results" 2>/dev/null)"; done
  }
  # On a signal: starve.sh gets it too and ends the pool's process group,
  # which it waits for (ten seconds at most, then a KILL); a KILL leaves the
  # folders of the starts it cut short, removed here.
  starve=""
  stop() {
    trap '' HUP INT TERM
    local pid=${starve:-${!:-}}
    if [ -n "$pid" ]; then kill -"$1" "$pid" 2>/dev/null; wait "$pid"; fi
    rm -rf "$out"/run.*
    echo "start-stress: ended by signal $1" >&2
    tally
    exit $((128 + $1))
  }
  trap 'stop 1' HUP
  trap 'stop 2' INT
  trap 'stop 15' TERM
  echo "start-stress: $starts starts, $jobs at once, on cores $cores; findings in $out" >&2
  # In the background, so that a signal's trap runs at once, and in a process
  # group of its own (job control on for its start only), so that a terminal's
  # signal reaches it once, through the trap, and not also directly.
  set -m
  "$here/starve.sh" --cores "$cores" --busy "$busy" --churn "$churn" -- \
    "$0" --pool --starts "$starts" --jobs "$jobs" --idle "$idle" --guard "$guard" --minutes "$minutes" \
    --out "$out" --build "$build" --level "$level" &
  starve=$!
  set +m
  wait "$starve"
  tally
  grep -q -e " stuck " -e " ended " -e " slow " -e " noxvfb " "$results" 2>/dev/null && exit 1
  exit 0
fi

# The pool runs as starve.sh's command, in a process group of its own with
# its workers and every Xvfb and game they start: a signal from starve.sh
# reaches them all at once. A worker then kills its game (which may well not
# end on a TERM, being stuck or busy quitting) and ends its Xvfb with a TERM
# (which removes its lock and socket files), and waits for both; the pool
# waits for its workers and removes the starts' folders. Only children not
# yet waited for are signalled (jobs -rp), as their numbers cannot have been
# given to another process.
stop_pool() {
  trap '' HUP INT TERM
  local pid
  for pid in $(jobs -rp); do kill -TERM "$pid" 2>/dev/null; done
  wait
  rm -rf "$out"/run.*
  exit $((128 + $1))
}
stop_worker() {
  trap '' HUP INT TERM
  local pid
  for pid in $(jobs -rp); do
    if [ "$pid" = "${xvfb:-}" ]; then kill -TERM "$pid"; else kill -KILL "$pid"; fi 2>/dev/null
  done
  wait 2>/dev/null
  exit $((128 + $1))
}
trap 'stop_pool 1' HUP
trap 'stop_pool 2' INT
trap 'stop_pool 15' TERM

# Processor ticks of the process (all its threads) and how many of its
# threads are runnable now (R): one waiting for a core is not stuck.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
runnable() { cat /proc/"$1"/task/*/stat 2>/dev/null | awk '$3 == "R"' | wc -l; }
ended() { [ ! -e "/proc/$1" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

viewable() {
  local w
  for w in $(DISPLAY="$1" xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    DISPLAY="$1" xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# What is known of a start that did not show its window.
keep() {  # kind n dir display pid seconds
  local file="$out/$1-$2.txt"
  {
    echo "== start $2: $1 after $6 s (pid $5, display $4)"
    if ! ended "$5"; then
      echo "== threads"; grep -H -e State -e Threads "/proc/$5/status"
      for t in /proc/"$5"/task/*; do echo "$t $(awk '{print $3}' "$t/stat") wchan=$(cat "$t/wchan" 2>/dev/null)"; done
      echo "== stacks"; gdb -batch -ex 'thread apply all bt' -p "$5" 2>&1 | grep -v -e '^\[New LWP' -e '^warning:'
    fi
    echo "== windows"; DISPLAY="$4" xwininfo -root -tree 2>&1 | head -40
    echo "== stdout"; cat "$3/out"; echo "== stderr"; cat "$3/err"
    find "$3" -name error.log -exec sh -c 'echo "== $1"; cat "$1"' _ {} \;
  } >"$file" 2>&1
}

one_start() {
  local n=$1 dir="$out/run.$1" t0=$SECONDS
  mkdir -p "$dir/home" "$dir/data"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  local xvfb=$!
  while [ ! -s "$dir/display" ] && kill -0 "$xvfb" 2>/dev/null && (( SECONDS - t0 < guard )); do { sleep 0.2; } 2>/dev/null; done
  local display=":$(cat "$dir/display" 2>/dev/null)"
  if [ "$display" = ":" ]; then
    echo "$n noxvfb $((SECONDS - t0))" >>"$out/results"; kill "$xvfb" 2>/dev/null; wait "$xvfb"; return
  fi
  (cd "$build" && exec $netns env DISPLAY="$display" HOME="$dir/home" XDG_DATA_HOME="$dir/data" \
    LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_VIDEODRIVER=x11 MESA_SHADER_CACHE_DISABLE=true \
    SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 QUILLMOOR_HEADLESS=1 ./Quillmoor "$level") >"$dir/out" 2>"$dir/err" &
  local game=$! last="" still=$SECONDS kind="" code=""
  while :; do
    if ended "$game"; then wait "$game"; code=$?; kind=ended; break; fi
    if viewable "$display" 2>/dev/null; then kind=shown; break; fi
    local now; now="$(ticks "$game")"
    if [ "$now" != "$last" ] || [ "$(runnable "$game")" != 0 ]; then last=$now; still=$SECONDS; fi
    if (( SECONDS - still >= idle )); then kind=stuck; break; fi
    if (( SECONDS - t0 >= guard )); then kind=slow; break; fi
    # In braces, so that the shell's "Terminated" for a sleep (or an xwininfo
    # above) ended by a signal to the pool goes with its standard error.
    { sleep 1; } 2>/dev/null
  done
  [ "$kind" = shown ] || keep "$kind" "$n" "$dir" "$display" "$game" "$((SECONDS - t0))"
  echo "$n $kind $((SECONDS - t0)) $code" >>"$out/results"
  kill -9 "$game" 2>/dev/null; wait "$game" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}

worker() {  # starts j, j+jobs, ...
  local n
  trap 'stop_worker 1' HUP
  trap 'stop_worker 2' INT
  trap 'stop_worker 15' TERM
  for ((n = $1; n <= starts; n += jobs)); do
    (( minutes > 0 && SECONDS >= minutes * 60 )) && return
    one_start "$n"
  done
}

for ((j = 1; j <= jobs; ++j)); do worker "$j" & done
wait
