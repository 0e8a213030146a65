#!/usr/bin/env bash
# Writes the OGG Vorbis fixtures of the sound kit's tests, made here from nothing
# and encoded with oggenc (Debian vorbis-tools), mono 22050 Hz:
#  tests/data/tone.ogg: a quarter second of a 440 Hz sine at half amplitude;
#  tests/data/hiss.ogg: 0.6 s of that sine under seeded noise, at a quality high
#    enough that its sound spans two pages (damage tests cut or garble the last).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/tone.wav" "$work/hiss.wav" <<'PY'
import math, random, struct, sys, wave
rate = 22050
def write(path, seconds, noise):
    rng = random.Random(7)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        amplitude = 16000 if noise == 0 else 12000
        w.writeframes(b"".join(struct.pack("<h", int(amplitude * math.sin(2 * math.pi * 440 * i / rate))
                                           + (rng.randint(-noise, noise) if noise else 0))
                               for i in range(int(rate * seconds))))
write(sys.argv[1], 0.25, 0)
write(sys.argv[2], 0.6, 4000)
PY
mkdir -p tests/data
oggenc --quiet -q 0 --serial 1 -o tests/data/tone.ogg "$work/tone.wav"
oggenc --quiet -q 10 --serial 1 -o tests/data/hiss.ogg "$work/hiss.wav"
