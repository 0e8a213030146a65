"""The game's sound table (GameSounds.xml): the sixteen ids the game plays and
every view state's sound id, each a short tone or noise burst under
Sounds/sfx/, and six music loops of our own chord sequences in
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
# id: (oscillator, frequency, seconds, noise share)
EFFECTS = {
    "give_resource": ("triangle", 880, 0.12, 0.0), "auto_give_resource": ("sine", 660, 0.1, 0.0),
    "add_unit_goal": ("square", 520, 0.08, 0.1), "base_fall": ("noise", 0, 0.35, 1.0),
    "bonus_finish": ("sine", 990, 0.2, 0.0), "finish_level": ("triangle", 523, 0.4, 0.0),
    "gold_fanfars": ("square", 784, 0.4, 0.0), "silver_fanfars": ("square", 659, 0.35, 0.0),
    "simple_fanfars": ("square", 523, 0.3, 0.0), "save_animal": ("sine", 1175, 0.2, 0.0),
    "hero_step": ("noise", 0, 0.05, 1.0), "hero_dig": ("noise", 0, 0.12, 0.8), "rocks_crack": ("noise", 0, 0.2, 0.9),
    "mill_turn": ("triangle", 220, 0.2, 0.3), "fire_crackle": ("noise", 0, 0.25, 1.0),
    "puppy_bark": ("square", 440, 0.12, 0.3), "base_land": ("triangle", 110, 0.25, 0.5),
    "pile_pick": ("sine", 1320, 0.08, 0.0),
}
FIXED_IDS = ["main_menu_music", "map_music", "brief_music", "winter_music", "town_music", "village_music",
             "give_resource", "auto_give_resource", "add_unit_goal", "base_fall", "bonus_finish", "finish_level",
             "gold_fanfars", "silver_fanfars", "simple_fanfars", "save_animal"]


def effect_wav(sid):
    kind, freq, seconds, noise = EFFECTS[sid]
    rng = sound.seeded("sfx:" + sid)
    if kind == "noise":
        samples = sound.oscillator("noise", 0.0, seconds, rng=rng)
    else:
        tone = sound.oscillator(kind, float(freq), seconds)
        hiss = sound.oscillator("noise", 0.0, seconds, rng=rng)
        samples = sound.mix(tone, hiss, gains=[1.0 - noise, noise])
    return sound.wav_bytes(sound.envelope(samples, 0.005, seconds / 3, 0.5, seconds / 3))


def music_ogg(mid, serial):
    chords, voice, step = MUSIC[mid]
    steps = []
    for chord in chords:
        steps += [chord, chord[1:]]
    melody = sound.sequence(steps, step, voice)
    bass = sound.sequence([[c[0] - 12] for c in chords for _ in range(2)], step, "triangle")
    return sound.ogg_bytes(sound.mix(melody, bass, gains=[0.6, 0.4]), serial=serial)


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
    files["game_music.pack"] = zip_bytes({"Sounds/music/%s.ogg" % m: music_ogg(m, 5000 + i)
                                          for i, m in enumerate(MUSIC)})
    return files
