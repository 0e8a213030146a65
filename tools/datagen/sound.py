"""Sounds made from tones: oscillators, envelopes and note sequences mixed into
16-bit mono samples, written as WAV, and as OGG Vorbis through oggenc (Debian
vorbis-tools) with a fixed stream serial. Noise comes from a seeded generator."""
import io
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

# The mixer's output rate: a sample at any other rate is resampled when the
# game loads it at start, about a quarter of the sound table's load time.
RATE = 44100


def oscillator(kind, freq, seconds, rate=RATE, rng=None):
    n = int(seconds * rate)
    out = []
    for i in range(n):
        phase = (freq * i / rate) % 1.0
        if kind == "sine":
            v = math.sin(2 * math.pi * phase)
        elif kind == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif kind == "triangle":
            v = 4.0 * abs(phase - 0.5) - 1.0
        elif kind == "noise":
            v = rng.uniform(-1.0, 1.0)
        else:
            raise ValueError(kind)
        out.append(v)
    return out


def envelope(samples, attack, decay, sustain, release, rate=RATE):
    """Attack-decay-sustain-release over the samples (times in seconds)."""
    n = len(samples)
    a, d, r = int(attack * rate), int(decay * rate), int(release * rate)
    out = []
    for i, v in enumerate(samples):
        if i < a:
            g = i / max(1, a)
        elif i < a + d:
            g = 1.0 - (1.0 - sustain) * (i - a) / max(1, d)
        else:
            g = sustain
        if i >= n - r:
            g *= (n - i) / max(1, r)
        out.append(v * g)
    return out


def mix(*tracks, gains=None):
    n = max(len(t) for t in tracks)
    gains = gains or [1.0] * len(tracks)
    return [sum(g * t[i] for t, g in zip(tracks, gains) if i < len(t)) for i in range(n)]


def note_freq(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


def sequence(steps, step_seconds, voice, rate=RATE):
    """steps: lists of semitones (from A4) sounding together, one list per step."""
    out = []
    for chord in steps:
        tones = [envelope(oscillator(voice, note_freq(s), step_seconds, rate), 0.01, 0.15, 0.5, 0.08, rate)
                 for s in chord]
        out += mix(*tones, gains=[1.0 / max(1, len(tones))] * len(tones))
    return out


def pcm16(samples, volume=0.8):
    return b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v * volume)) * 32767))) for v in samples)


def wav_bytes(samples, rate=RATE, volume=0.8):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm16(samples, volume))
    return buf.getvalue()


def ogg_bytes(samples, serial, rate=RATE, quality=0):
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "in.wav")
        ogg = os.path.join(work, "out.ogg")
        with open(wav, "wb") as f:
            f.write(wav_bytes(samples, rate))
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial), "-o", ogg, wav],
                       check=True)
        with open(ogg, "rb") as f:
            return f.read()


def seeded(family):
    """A random generator of its own for one asset family."""
    return random.Random("quillmoor:" + family)
