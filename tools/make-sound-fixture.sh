#!/usr/bin/env bash
# Writes tests/data/tone.ogg, the OGG Vorbis fixture of the sound kit's tests:
# a quarter second of a 440 Hz sine at half amplitude, mono 22050 Hz, made here
# from nothing and encoded with oggenc (Debian vorbis-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / rate)))
                           for i in range(rate // 4)))
PY
mkdir -p tests/data
oggenc --quiet -q 0 --serial 1 -o tests/data/tone.ogg "$work/tone.wav"
