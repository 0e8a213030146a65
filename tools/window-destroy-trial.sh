#!/usr/bin/env bash
# Destroys the game's window from another client at random moments of a level,
# run after run, and prints the time from each destroy to the game's end and
# the slowest (each run on an X server of its own, Mesa's software renderer).
# Usage: tools/window-destroy-trial.sh [runs] [limit ms] [level] [program] [destroy|kill|switch|start-map|start-random|start-before-map]
# (50, 1000, 1, build/Quillmoor and destroy; kill closes the connection instead;
# switch presses Alt+Enter and destroys the window 0-300 ms later;
# start-map, start-random and start-before-map destroy the window during the
# game's start, at its map, at a random moment of the first two seconds, or
# between the game's question whether it is mapped and its map request)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-target.sh window_destroy_trial
export MESA_SHADER_CACHE_DISABLE=true
exec build/tests/window_destroy_trial "$@"
