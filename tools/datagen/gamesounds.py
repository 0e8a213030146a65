"""The game's sound table (GameSounds.xml): the sixteen ids the game plays and
every view state's sound id, each a tone, noise burst or run of notes under
Sounds/sfx/ as long as what it marks, and six music pieces of a minute or
more, seeded scores over our own chord sequences that loop at silence, in
game_music.pack (Sounds/music/<id>.ogg); the button hover sound beside the
toolkit's click."""
from . import sound
from .gameviews import STATE_SOUNDS
from .pack import zip_bytes
from .xmlout import E, utf8_bytes

MUSIC = {
    # id: (chords as semitones from A4, voice, step seconds)
    "main_menu_music": ([[-9, -5, -2], [-4, 0, 3], [-7, -3, 0], [-2, 2, 5]], "sine", 0.3),
    "map_music": ([[-5, -1, 2], [0, 4, 7], [-3, 0, 4], [-7, -3, 0]], "triangle", 0.3),
    "brief_music": ([[-9, -6, -2], [-11, -7, -4], [-9, -6, -2], [-4, 0, 3]], "sine", 0.35),
    "winter_music": ([[-12, -8, -5], [-10, -7, -3], [-8, -5, -1], [-10, -7, -3]], "triangle", 0.28),
    "town_music": ([[-7, -3, 0], [-2, 2, 5], [0, 3, 7], [-5, -1, 2]], "square", 0.25),
    "village_music": ([[-9, -5, -2], [-2, 2, 5], [-5, -1, 2], [-9, -5, -2]], "sine", 0.25),
}
# Music is written at half the mixer's rate: a quarter of the encoding time,
# and the mixer converts a track once when it starts playing.
MUSIC_RATE = 22050
MUSIC_MIN_SECONDS = 60.0
# id: (oscillator, frequency, seconds, noise share); the fanfares and chimes
# below play a run of notes instead of one tone.
EFFECTS = {
    "give_resource": ("triangle", 880, 0.25, 0.0), "auto_give_resource": ("sine", 660, 0.3, 0.0),
    "add_unit_goal": ("square", 520, 0.1, 0.1), "base_fall": ("noise", 0, 0.9, 1.0),
    "bonus_finish": ("sine", 990, 0.6, 0.0), "finish_level": ("triangle", 523, 1.2, 0.0),
    "gold_fanfars": ("square", 784, 2.0, 0.0), "silver_fanfars": ("square", 659, 1.6, 0.0),
    "simple_fanfars": ("square", 523, 1.2, 0.0), "save_animal": ("sine", 1175, 0.7, 0.0),
    "hero_step": ("noise", 0, 0.06, 1.0), "hero_dig": ("noise", 0, 0.3, 0.8), "rocks_crack": ("noise", 0, 0.5, 0.9),
    "mill_turn": ("triangle", 220, 0.8, 0.3), "fire_crackle": ("noise", 0, 1.0, 1.0),
    "puppy_bark": ("square", 440, 0.18, 0.3), "base_land": ("triangle", 110, 0.5, 0.5),
    "pile_pick": ("sine", 1320, 0.12, 0.0),
}
# Runs of notes (semitones from A4, in equal steps over the effect's length).
EFFECT_NOTES = {
    "gold_fanfars": [3, 7, 10, 15, 10, 15], "silver_fanfars": [3, 7, 10, 15], "simple_fanfars": [3, 7, 10],
    "finish_level": [3, 10, 15], "bonus_finish": [15, 19, 22], "save_animal": [19, 22, 27],
    "auto_give_resource": [7, 12],
}
FIXED_IDS = ["main_menu_music", "map_music", "brief_music", "winter_music", "town_music", "village_music",
             "give_resource", "auto_give_resource", "add_unit_goal", "base_fall", "bonus_finish", "finish_level",
             "gold_fanfars", "silver_fanfars", "simple_fanfars", "save_animal"]


def effect_wav(sid):
    kind, freq, seconds, noise = EFFECTS[sid]
    rng = sound.seeded("sfx:" + sid)
    if sid in EFFECT_NOTES:
        notes = EFFECT_NOTES[sid]
        step = seconds / (len(notes) + 1)
        samples = []
        for i, semitone in enumerate(notes):
            # The last note rings twice as long as the others.
            length = step * (2 if i == len(notes) - 1 else 1)
            samples += sound.envelope(sound.oscillator(kind, sound.note_freq(semitone), length), 0.005,
                                      length / 3, 0.6, length / 3)
        return sound.wav_bytes(samples, volume=0.6 if kind == "square" else 0.8)
    if kind == "noise":
        samples = sound.oscillator("noise", 0.0, seconds, rng=rng)
    else:
        tone = sound.oscillator(kind, float(freq), seconds)
        hiss = sound.oscillator("noise", 0.0, seconds, rng=rng)
        samples = sound.mix(tone, hiss, gains=[1.0 - noise, noise])
    return sound.wav_bytes(sound.envelope(samples, 0.005, seconds / 3, 0.5, seconds / 3))


def melody_motif(rng):
    """Four bars of four beats; a beat is a rest, one note or two half-beat
    notes, each an index into the bar's chord tones (3 = the root an octave up)."""
    bars = []
    for _ in range(4):
        beats = []
        for _ in range(4):
            roll = rng.random()
            if roll < 0.15:
                beats.append(())
            elif roll < 0.75:
                beats.append((rng.randrange(4),))
            else:
                beats.append((rng.randrange(4), rng.randrange(4)))
        bars.append(tuple(beats))
    return tuple(bars)


def music_score(mid):
    """The piece's sections: each plays the four chords once under a motif, or
    under none (bass and pad alone), lifted an octave or not. Seeded by the
    id, long enough for MUSIC_MIN_SECONDS, and the last section leads back to
    the first, which the loop plays next."""
    chords, _voice, step = MUSIC[mid]
    rng = sound.seeded("music:" + mid)
    motifs = [melody_motif(rng) for _ in range(3)]
    section_seconds = len(chords) * 4 * beat_seconds(step)
    count = int(-(-MUSIC_MIN_SECONDS // section_seconds))
    plan = [(0, 0)]
    while len(plan) < count - 1:
        plan.append((rng.choice([0, 1, 1, 2, 2, None]), rng.choice([0, 0, 12])))
    plan.append((1, 0))
    return motifs, plan


def beat_seconds(step):
    return 1.5 * step


def music_bar(chord, beats, lift, voice, beat):
    """One bar of four beats as 16-bit bytes; every note ends inside the bar,
    so bars join (and the piece loops) at silence, without a click."""
    rate = MUSIC_RATE
    bar = sound.silence(4 * beat, rate)
    for tone in chord:
        bar = sound.place(bar, 0.0, _note("sine", tone, 4 * beat, 0.09, attack=0.25, decay=0.5, sustain=0.7,
                                          release=0.3), rate)
    for half in (0, 2):
        bar = sound.place(bar, half * beat, _note("triangle", chord[0] - 12, 2 * beat, 0.3, release=0.1), rate)
    tones = list(chord) + [chord[0] + 12]
    for i, picks in enumerate(beats):
        for j, pick in enumerate(picks):
            length = beat / len(picks)
            bar = sound.place(bar, (i + j / len(picks)) * beat,
                              _note(voice, tones[pick] + 12 + lift, length, 0.22 if voice == "square" else 0.34),
                              rate)
    return bar


_NOTES = {}


def _note(voice, semitone, seconds, gain, **shape):
    key = (voice, semitone, round(seconds, 4), gain, tuple(sorted(shape.items())))
    if key not in _NOTES:
        _NOTES[key] = sound.note_pcm(voice, sound.note_freq(semitone), seconds, gain, MUSIC_RATE, **shape)
    return _NOTES[key]


def music_pcm(mid):
    chords, voice, step = MUSIC[mid]
    motifs, plan = music_score(mid)
    beat = beat_seconds(step)
    bars = {}
    out = []
    for motif, lift in plan:
        for c, chord in enumerate(chords):
            beats = motifs[motif][c] if motif is not None else ((),) * 4
            key = (c, beats, lift)
            if key not in bars:
                bars[key] = music_bar(chord, beats, lift, voice, beat)
            out.append(bars[key])
    return b"".join(out)


def music_oggs():
    """Every track, its encodings run side by side."""
    waits = {m: sound.ogg_from_pcm(music_pcm(m), 5000 + i, MUSIC_RATE) for i, m in enumerate(MUSIC)}
    return {m: wait() for m, wait in waits.items()}


def hover_wav():
    return sound.wav_bytes(sound.envelope(sound.oscillator("sine", 1760.0, 0.04), 0.002, 0.02, 0.4, 0.015))


def table():
    root = E("Sounds")
    for mid in FIXED_IDS[:6]:
        root.add(E("Sound", id=mid, path="Sounds/music/%s.ogg" % mid))
    for sid in FIXED_IDS[6:] + STATE_SOUNDS:
        root.add(E("Sound", id=sid, path="Sounds/sfx/%s.wav" % sid))
    return root


def build():
    assert set(EFFECTS) == set(FIXED_IDS[6:] + STATE_SOUNDS)
    files = {"GameSounds.xml": utf8_bytes(table(), "Every sound the game plays, by id. Written by tools/gen_data.py."),
             "Sounds/ui/hover.wav": hover_wav()}
    for sid in EFFECTS:
        files["Sounds/sfx/%s.wav" % sid] = effect_wav(sid)
    files["game_music.pack"] = zip_bytes({"Sounds/music/%s.ogg" % m: ogg for m, ogg in music_oggs().items()})
    return files
