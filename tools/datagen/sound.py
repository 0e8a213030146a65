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


# --- pieces from placed notes ------------------------------------------------------
# Long pieces are assembled as 16-bit sample bytes: each distinct note is
# rendered once (a short run of whole cycles repeated, its envelope applied in
# blocks) and the notes are added into their bars in C by audioop, so a
# minute of music costs a fraction of a second rather than a per-sample loop.
try:
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import audioop
except ImportError:  # a Python without audioop adds in plain Python, slowly
    audioop = None

_BLOCK = 32


def _add16(a, b):
    if audioop is not None:
        return audioop.add(a, b, 2)
    n = len(a) // 2
    xs, ys = struct.unpack("<%dh" % n, a), struct.unpack("<%dh" % n, b)
    return struct.pack("<%dh" % n, *[max(-32768, min(32767, x + y)) for x, y in zip(xs, ys)])


def _mul16(a, gain):
    if audioop is not None:
        return audioop.mul(a, 2, gain)
    n = len(a) // 2
    return struct.pack("<%dh" % n, *[max(-32768, min(32767, int(x * gain))) for x in struct.unpack("<%dh" % n, a)])


def _cycles(kind, freq, rate):
    """A run of whole cycles about 50 ms long whose length in samples is an
    integer, so repeating it keeps the pitch within a twentieth of a percent."""
    count = max(1, round(0.05 * freq))
    n = max(1, round(count * rate / freq))
    return [oscillator_value(kind, (i * count / n) % 1.0) for i in range(n)]


def oscillator_value(kind, phase):
    if kind == "sine":
        return math.sin(2 * math.pi * phase)
    if kind == "square":
        return 1.0 if phase < 0.5 else -1.0
    if kind == "triangle":
        return 4.0 * abs(phase - 0.5) - 1.0
    raise ValueError(kind)


def note_pcm(kind, freq, seconds, gain, rate, attack=0.01, decay=0.15, sustain=0.5, release=0.06):
    """One note as 16-bit bytes, starting and ending at silence."""
    n = int(seconds * rate)
    cycle = _cycles(kind, freq, rate)
    raw = pcm16(cycle, volume=gain)
    body = (raw * (n // len(cycle) + 1))[:2 * n]
    a, d, r = int(attack * rate), int(decay * rate), min(int(release * rate), n // 2)

    def level(i):
        g = i / max(1, a) if i < a else (1.0 - (1.0 - sustain) * min(1.0, (i - a) / max(1, d)))
        if i >= n - r:
            g *= (n - i) / max(1, r)
        return g

    out = bytearray()
    i = 0
    while i < n:
        # The first and last samples go one by one, so the note starts and
        # ends at silence; between them the envelope goes in short blocks.
        if i < _BLOCK or i >= n - _BLOCK:
            v = struct.unpack_from("<h", body, 2 * i)[0]
            out += struct.pack("<h", int(v * level(i)))
            i += 1
        else:
            end = min(i + _BLOCK, n - _BLOCK)
            out += _mul16(body[2 * i:2 * end], level((i + end) // 2))
            i = end
    return bytes(out)


def silence(seconds, rate):
    return bytes(2 * int(round(seconds * rate)))


def place(buffer, offset_seconds, pcm, rate):
    """buffer with pcm added at the offset (cut at the buffer's end)."""
    o = 2 * int(round(offset_seconds * rate))
    if o >= len(buffer):
        return buffer
    part = pcm[:len(buffer) - o]
    return buffer[:o] + _add16(buffer[o:o + len(part)], part) + buffer[o + len(part):]


def ogg_from_pcm(pcm, serial, rate, quality=0):
    """Starts oggenc on 16-bit mono bytes; returns a function that waits for it
    and gives the OGG bytes, so several encodings can run side by side."""
    work = tempfile.mkdtemp()
    wav = os.path.join(work, "in.wav")
    ogg = os.path.join(work, "out.ogg")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    proc = subprocess.Popen(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial), "-o", ogg, wav])

    def result():
        try:
            if proc.wait() != 0:
                raise RuntimeError("oggenc failed on %s" % wav)
            with open(ogg, "rb") as f:
                return f.read()
        finally:
            for p in (wav, ogg):
                if os.path.exists(p):
                    os.remove(p)
            os.rmdir(work)
    return result
