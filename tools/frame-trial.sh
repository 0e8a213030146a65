#!/usr/bin/env bash
# Times the game's frames in level 2 (Levels/n1.xml) from outside, programs
# side by side: each round runs every program once in turn (the order
# reversed every other round), each on an X server of its own with Mesa's
# software renderer, counts frames once the level's first tip has gone, and
# prints frames a second, the 90th-percentile frame and the X server's CPU
# time a frame, then medians and paired ratios against the first program.
# Usage: tools/frame-trial.sh [rounds] [seconds] [windowed|fullscreen] [program ...]
# (5, 10, windowed and build/Quillmoor)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-target.sh frame_trial
export MESA_SHADER_CACHE_DISABLE=true
exec build/tests/frame_trial "$@"
