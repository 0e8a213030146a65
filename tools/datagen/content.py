"""The generated half of the data root: settings and strings, the pixel fonts,
the UI and effect atlases and plain pictures, the demo screen layout (XML and
its hash-keyed binary twin), a particle effect, a click and a music loop in a
pack, and a lit and a skinned mesh with its animation. build() returns
{path: bytes}; every path keeps the case the game's files use."""
import math
import struct

from . import assets, atlas, dialogs, fontsheet, gameconfig, gamescreens, gamesounds, gamestates, gameviews, sound, typeface
from . import menus
from . import levels, mapscreen, uiart
from .draw import Canvas, jpeg_bytes, mix, png_bytes, rgba
from .effects import effect_bytes
from .pack import zip_bytes
from .textstyle import FONT, MAIN_FONT, MAIN_FONT_SIZE, TITLE, TITLE_FONT, TITLE_FONT_SIZE
from .xmlout import E, binary_bytes, utf16_bytes, utf8_bytes

WIDTH, HEIGHT = 1024, 768

UI_ATLAS = "Textures/ui.atlas"
FX_ATLAS = "Textures/fx.atlas"

# Colours the end-to-end test looks for, RRGGBB.
BACK_TOP, BACK_BOTTOM = "243B55", "141E30"
BAR_FILL = "4CB050"
PHOTO_SKY = "78B4E6"

# Texts of the demo screen that the strings file translates.
TRANSLATIONS = [
    ("Welcome", "Welcome to Quillmoor!"),
    ("Missing: ", "\u041d\u0435 \u0445\u0432\u0430\u0442\u0430\u0435\u0442: "),
    ("Needed: ", "\u041d\u0435\u043e\u0431\u0445\u043e\u0434\u0438\u043c\u043e: "),
    ("Play", "Play now"),
]
# The game's own phrases whose keys are the program's literals: a level
# continued from a save that could not be read starts with a tip saying so; a
# won level whose result is not kept says why.
GAME_TRANSLATIONS = [
    ("Saved game unreadable", "Your saved game could not be read: the level starts afresh."),
    # A won level the player's store does not record: the finish panel's line, by its reason.
    ("Result not kept: no player", "Result not kept: no player is chosen."),
    ("Result not kept: saved game", "Result not kept: you have a saved game."),
    ("Result not kept: level locked", "Result not kept: this level is not open to you yet."),
    ("Result not kept: not a map level", "Result not kept: not one of the map's levels."),
    ("Result not kept: level not found", "Result not kept: the level named was not found."),
    ("Result not kept: level outside data", "Result not kept: the level named is not inside the data folder."),
]


# --- settings and strings --------------------------------------------------------

def settings_bytes():
    """The settings store's own write form: one line, groups and keys sorted."""
    groups = {
        "graphics": {"width": "1024", "height": "768", "fullscreen": "0", "reserve_sprite_count": "2048"},
        "Sound": {"Music": "80", "Sound": "80"},
    }
    text = '<?xml version="1.0" encoding="UTF-16"?><main>'
    for group in sorted(groups):
        keys = groups[group]
        text += "<" + group + " " + "".join('%s="%s" ' % (k, keys[k]) for k in sorted(keys)) + "/>"
    text += "</main>"
    return b"\xff\xfe" + text.encode("utf-16-le")


def strings_bytes():
    root = E("strings")
    names = sorted(gameconfig.PLAYER_NAMES.items())
    for text, translation in TRANSLATIONS + GAME_TRANSLATIONS + names:
        root.add(E("entry", E("text", _text=text), E("translation", _text=translation)))
    return utf16_bytes(root, "Translations of the demo screen's and the game's texts and the player's names of the "
                             "resources and unit types; every entry is an <entry>.")


# --- pictures --------------------------------------------------------------------

def button_face(edge, top, bottom, w=160, h=48, shine=0.10):
    c = Canvas(w, h)
    c.panel(2, 2, w - 2, h - 2, 14, 3, edge, top, bottom, shine)
    return c.finish()


def ui_pictures():
    p = {}
    looks = {"normal": ("E8D9A8", "5E7FA8", "34506F"), "hover": ("FFF2C4", "7A9CC4", "44648A"),
             "pressed": ("C9B98A", "34506F", "4E6F96"), "disabled": ("9A9A9A", "6B6B6B", "4A4A4A")}
    for state, (edge, top, bottom) in looks.items():
        p["button_" + state] = button_face(edge, top, bottom, shine=0.0 if state == "pressed" else 0.10)
    c = Canvas(96, 96)
    c.panel(1, 1, 95, 95, 16, 3, "E8D9A8", rgba("3A4E6B", 0.94), rgba("1F2B3D", 0.94))
    p["panel"] = c.finish()
    c = Canvas(256, 24)
    c.rounded_rect(0, 0, 256, 24, 6, c.gradient("8EE08A", BAR_FILL, 0, 8))
    c.rect(0, 8, 256, 24, BAR_FILL)
    p["bar"] = c.finish()
    c = Canvas(16, 32)
    c.rounded_rect(1, 0, 15, 32, 5, "F4C95D")
    c.outline("rounded", 1, 0, 15, 32, 2, "7A3E12", radius=5)
    p["bar_lid"] = c.finish()
    c = Canvas(32, 32)
    c.rounded_rect(2, 2, 30, 30, 5, "F6F0DC")
    c.outline("rounded", 2, 2, 30, 30, 3, "7A5A30", radius=5)
    p["tick_box"] = c.finish()
    c = Canvas(32, 32)
    c.line([(7, 16), (13, 23), (26, 8)], 4, "2E7D32")
    p["tick"] = c.finish()
    c = Canvas(256, 12)
    c.rounded_rect(0, 2, 256, 10, 4, "3A3F47")
    c.outline("rounded", 0, 2, 256, 10, 1, "9AA3AD", radius=4)
    p["slider_track"] = c.finish()
    c = Canvas(24, 32)
    c.rounded_rect(2, 1, 22, 31, 6, c.gradient("FFD27A", "E08A20"))
    c.outline("rounded", 2, 1, 22, 31, 2, "7A3E12", radius=6)
    p["slider_thumb"] = c.finish()
    c = Canvas(240, 32)
    c.rounded_rect(0, 1, 240, 31, 6, rgba("FFFFFF", 0.12))
    p["list_row"] = c.finish()
    for name, pts in (("arrow_up", [(12, 4), (21, 19), (3, 19)]), ("arrow_down", [(3, 5), (21, 5), (12, 20)])):
        c = Canvas(24, 24)
        c.polygon(pts, "E8D9A8")
        p[name] = c.finish()
    p.update(dialogs.ui_sheet_pictures())
    return p


def star_points(cx, cy, outer, inner, spikes=5, turn=-math.pi / 2):
    pts = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + math.pi * i / spikes
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def fx_pictures():
    dot = Canvas(32, 32)
    for i in range(8):
        r = 16 - 2 * i
        dot.ellipse(16 - r, 16 - r, 16 + r, 16 + r, (255, 255, 255, 40 + 30 * i if i < 7 else 255))
    star = Canvas(32, 32)
    star.polygon(star_points(16, 16, 15, 6), (255, 255, 255, 255))
    return {"dot": dot.finish(), "star": star.finish()}


def round_mask():
    c = Canvas(64, 64)
    c.ellipse(2, 2, 62, 62, (255, 255, 255, 255))
    return c.finish()


def round_button():
    c = Canvas(64, 64)
    c.ellipse(2, 2, 62, 62, "7A3E12")
    c.ellipse(5, 5, 59, 59, c.gradient("F4C95D", "D9822B"))
    c.polygon(star_points(32, 33, 18, 8), "FFF6D8")
    return c.finish()


def background():
    """Half the screen's size; the layout stretches it. Soft rings over a gradient."""
    w, h = WIDTH // 2, HEIGHT // 2
    c = Canvas(w, h, supersample=2)
    c.rect(0, 0, w, h, c.gradient(BACK_TOP, BACK_BOTTOM))
    rng = sound.seeded("background")
    for _ in range(14):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(10, 40)
        c.ellipse(x - r, y - r, x + r, y + r, rgba("FFFFFF", 0.04))
    # The bottom strip stays plain for the layout's lower controls.
    return c.finish()


def photo():
    """A landscape: sky, sun, two hills and a lake, drawn in shapes."""
    w, h = 256, 192
    c = Canvas(w, h, supersample=2)
    c.rect(0, 0, w, h, c.gradient(PHOTO_SKY, "D8ECF8", 0, 120))
    c.ellipse(180, 22, 224, 66, "FFE08A")
    c.polygon([(0, 120)] + [(x, 110 - 28 * math.sin(x / 256 * math.pi)) for x in range(0, 257, 8)] + [(256, 192),
              (0, 192)], "4F8A3C")
    c.polygon([(0, 150)] + [(x, 130 - 18 * math.cos(x / 60.0)) for x in range(0, 257, 8)] + [(256, 192),
              (0, 192)], "3A6B2E")
    c.ellipse(40, 150, 200, 184, "3C78B4")
    return c.finish()


# --- the demo screen ----------------------------------------------------------------

def text_attrs(style, string, **more):
    a = {"Visible": "1", "String": string}
    a.update(style)
    a.update(more)
    return a


def button_sounds():
    return E("Sounds", Click="Sounds/ui/click.wav", Hover="Sounds/ui/click.wav")


def screen():
    ui = UI_ATLAS + ":"
    root = E("Screen", Visible="1", Enable="1", position="512 384", size="1024 768", deep="0",
             Picture="Textures/back.png")
    item = root.add
    item(E("Item", Class="TextLine", Tag="title", position="512 56", deep="2", Color="FFE8A0",
           **text_attrs(TITLE, "Quillmoor")))
    item(E("Item", Class="TextLine", Tag="welcome", position="512 112", deep="2", Localized="1", Color="FFFFFF",
           **text_attrs(FONT, "Welcome")))
    item(E("Item", Class="Picture", Tag="photo", Visible="1", position="180 250", size="256 192", deep="1",
           Picture="Textures/photo.jpg"))
    item(E("Item", Class="MultiLineText", Tag="notes", position="180 430", size="300 110", deep="2",
           WrapText="1", Interlinear="22", Color="E8E0C8",
           **text_attrs(FONT, "Every picture, letter and sound here is drawn by the data generator.")))
    # One button of each kind, down the right side.
    item(E("Item", button_sounds(), Class="Btn", Tag="plain", Visible="1", Enable="1", position="870 170",
           size="160 48", deep="2", Picture=ui + "button_normal", texture_hover=ui + "button_hover",
           texture_pressed=ui + "button_pressed", texture_disabled=ui + "button_disabled"))
    item(E("Item", E("Text", color_hover="FFF2C4", offset_pressed="0 2", **text_attrs(FONT, "Play",
                                                                                   Localized="1")),
           button_sounds(), Class="TextButton", Tag="play", Visible="1", Enable="1", position="870 230",
           size="160 48", deep="2", Picture=ui + "button_normal", texture_hover=ui + "button_hover",
           texture_pressed=ui + "button_pressed", texture_disabled=ui + "button_disabled"))
    anim = dict(Picture="UI/art/button.png", anim_columns="4", frames_count="4", frame_normal="0",
                frame_hover="1", frame_pressed="2", frame_disabled="3")
    item(E("Item", Class="AnimButton", Tag="anim", Visible="1", Enable="1", position="870 290", size="128 48",
           deep="2", **anim))
    item(E("Item", E("Text", color_hover="FFF2C4", **text_attrs(FONT, "Options")), Class="TextAnimButton",
           Tag="options", Visible="1", Enable="1", position="870 350", size="128 48", deep="2", **anim))
    item(E("Item", Class="LightButton", Tag="light", Visible="1", Enable="1", position="870 410", size="160 48",
           deep="2", Picture=ui + "button_normal"))
    item(E("Item", Class="OverlayButton", Tag="round", Visible="1", Enable="1", position="720 410", size="64 64",
           deep="2", Picture="Textures/round.png", texture_mask="Textures/mask/round.png", OverlayColor="FFFFFF"))
    item(E("Item", E("Tick", Visible="1", Picture=ui + "tick", position="820 480", size="32 32", deep="3"), Class="CheckButton", Tag="sound_on",
           Visible="1", Enable="1", position="820 480", size="32 32", deep="2", Picture=ui + "tick_box",
           Checked="1"))
    item(E("Item", Class="TextLine", Tag="sound_label", position="890 480", deep="2", Color="FFFFFF",
           **text_attrs(FONT, "Sound")))
    # The middle column: a list, a name field, a slider and a progress bar.
    item(E("Item", E("UpButton", Visible="1", Enable="1", position="660 250", size="24 24", deep="3",
                     Picture=ui + "arrow_up"),
           E("DownButton", Visible="1", Enable="1", position="660 410", size="24 24", deep="3",
             Picture=ui + "arrow_down"),
           E("Button", E("Text", Color="FFFFFF", **text_attrs(FONT, "")), Visible="1", Enable="1",
             size="240 32", deep="3", Picture=ui + "list_row"),
           E("Strings", Count="4", str0="Ada", str1="Bram", str2="Cleo", str3="Dov"),
           Class="ListBox", Tag="players", Visible="1", Enable="1", position="512 330", size="280 200",
           deep="1", Picture=ui + "panel", Interlinear="40", TopLeft="392 250", BottomRight="632 410"))
    item(E("Item", Class="Picture", Tag="name_field", Visible="1", position="512 480", size="320 40", deep="1",
           Picture="UI/art/field.png"))
    item(E("Item", Class="TextBox", Tag="name", Enable="1", position="512 480", deep="2",
           Color="303030", MaxLength="280", BlinkingPeriod="0.5", **text_attrs(FONT, "")))
    item(E("Item", E("Slider", Visible="1", Enable="1", size="24 32", deep="3", Picture=ui + "slider_thumb"),
           Class="ScrollBox", Tag="volume", Visible="1", Enable="1", position="512 560", size="256 12",
           deep="2", Picture=ui + "slider_track", Min="0", Max="100", Value="80", Layout="0"))
    item(E("Item", E("Lid", Visible="1", size="16 32", deep="4", Picture=ui + "bar_lid"),
           Class="ProgressFloat", Tag="progress", Visible="1", position="512 630", size="256 24", deep="3",
           Picture=ui + "bar", ProgressMaxValue="100", ProgressCurrentValue="60", Side="0"))
    item(E("Item", Class="TextLine", Tag="missing", position="512 690", deep="2", Localized="1", Color="FFB0A0",
           **text_attrs(FONT, "Missing: ")))
    item(E("Item", Class="Pyro", Tag="sparks", Visible="1", Enable="1", position="870 620", deep="5",
           pyro_file="Effects/fx/spark.ptfx", Loop="1"))
    # A composite: a panel with its fixed groups of pictures, texts and effects.
    item(E("Item",
           E("SubPictures", E("Picture", Tag="coin", Visible="1", position="80 640", size="32 32", deep="3",
                              Picture=FX_ATLAS + ":star", color="FFD040")),
           E("SubTexts", E("Text", Tag="coins", position="160 620", deep="3", Color="FFE8A0",
                           **text_attrs(FONT, "Coins: 120")),
             E("Text", Tag="needed", position="160 660", deep="3", Localized="1", Color="FFB0A0",
               **text_attrs(FONT, "Needed: "))),
           E("SubMultitexts", E("Text", Tag="hint", position="200 710", size="260 40", deep="3", WrapText="1",
                                Interlinear="20", Color="C8C0A8", **text_attrs(FONT, "Collect them all."))),
           E("SubPyro", E("Pyro", Visible="1", Enable="1", position="80 640", deep="4", pyro_file="Effects/fx/spark.ptfx")),
           Class="Composite", Tag="purse", Visible="1", Enable="1", position="180 660", size="300 150", deep="1",
           Picture=ui + "panel"))
    return root


SCREEN_COMMENT = ("The demo screen, 1024 x 768: a form of every control kind over generated art. "
                  "Written by tools/gen_data.py.")


# --- effect, sounds, meshes ------------------------------------------------------------

def spark_effect():
    return effect_bytes([
        {"name": "sparks", "texture": FX_ATLAS + ":star", "blend": "add", "max": "120", "rate": "30",
         "burst": "10", "life": "0.6 1.4", "speed": "40 120", "angle": "-90", "spread": "80",
         "gravity": "0 90", "size": "18 4", "spin": "-120 120", "color_start": "0xFFFFE080",
         "color_end": "0x00FF6020", "area": "12 12", "seed": "7"},
        {"name": "glow", "texture": FX_ATLAS + ":dot", "blend": "add", "max": "8", "rate": "4",
         "life": "1 2", "size": "40 60", "color_start": "0x80FFD080", "color_end": "0x00FFD080", "seed": "11"},
    ], "Sparks over a glow; textures from the effect atlas. Written by tools/gen_data.py.")


def click_wav():
    tone = sound.oscillator("triangle", 1320.0, 0.07)
    noise = sound.oscillator("noise", 0.0, 0.02, rng=sound.seeded("click"))
    return sound.wav_bytes(sound.envelope(sound.mix(tone, noise, gains=[0.8, 0.3]), 0.002, 0.03, 0.3, 0.03))


# I - V - vi - IV in C, two beats each, as semitones from A4.
MUSIC_CHORDS = [[-9, -5, -2], [-2, 2, 5], [0, 3, 7], [-4, 0, 3]]


def music_ogg():
    steps = []
    for chord in MUSIC_CHORDS:
        steps += [chord, [n + 12 for n in chord[:1]]]
    melody = sound.sequence(steps, 0.25, "sine")
    bass = sound.sequence([[c[0] - 12] for c in MUSIC_CHORDS for _ in range(2)], 0.25, "triangle")
    return sound.ogg_bytes(sound.mix(melody, bass, gains=[0.7, 0.4]), serial=4242)


def gem_mesh():
    """An octahedron stretched upward, flat-shaded: 8 faces, 24 vertices with
    position and normal (format 0x12). It is modelled at its size on screen (a
    radius of 40 points): a control's scale shortens the normals along with the
    mesh, and a lit mesh with shortened normals loses its diffuse light."""
    radius = 40.0
    top, bottom = (0.0, 1.4 * radius, 0.0), (0.0, -radius, 0.0)
    ring = [(radius * math.cos(a), 0.0, radius * math.sin(a)) for a in (0, math.pi / 2, math.pi, 3 * math.pi / 2)]
    faces = []
    for i in range(4):
        a, b = ring[i], ring[(i + 1) % 4]
        faces.append((top, b, a))
        faces.append((bottom, a, b))
    verts, indices = b"", []
    for f in faces:
        u = [f[1][k] - f[0][k] for k in range(3)]
        v = [f[2][k] - f[0][k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(c * c for c in n))
        n = [round(c / length, 6) for c in n]
        # Outward normal as above, the corners written clockwise as the player
        # sees the face once the control turns y and z to the screen's: the
        # faces towards the player survive culling, the far ones do not.
        for p in (f[0], f[2], f[1]):
            indices.append(len(indices))
            verts += assets.vertex_normal(*p, *n)
    return assets.mesh_file(0x12, len(indices), verts, indices)


def flag_mesh():
    """A flag of 4 x 2 quads; the left half follows bone 0, the right bone 1."""
    verts = b""
    cols, rows = 5, 3
    for r in range(rows):
        for c in range(cols):
            x, y = c * 0.5, r * 0.5
            w = c / (cols - 1)
            verts += assets.vertex_skinned(x, y, 0.0, (1.0 - w, w, 0.0), (0, 1, 0, 0), (0.0, 0.0, 1.0),
                                           (c / (cols - 1), 1.0 - r / (rows - 1)))
    indices = []
    for r in range(rows - 1):
        for c in range(cols - 1):
            i = r * cols + c
            # Clockwise as the player sees the flag once the control turns y
            # and z to the screen's: the side whose normal is (0, 0, 1) faces
            # the player and survives culling.
            indices += [i, i + cols + 1, i + 1, i, i + cols, i + cols + 1]
    # Each bone's pose at rest, where the animation's rest keys put it (the tip
    # one unit along x): the skin matrices, inverse(bind) x pose, are then the
    # identity at rest and the flag keeps its size instead of stretching twice
    # as wide.
    poses = [assets.IDENTITY, assets.translation(1.0, 0.0, 0.0)]
    return assets.mesh_file(0x111C, cols * rows, verts, indices, bind_poses=poses)


def flag_anim():
    wave = [0.0, 0.35, 0.0]
    times = [0.0, 0.5, 1.0]
    root = [(assets.rotation_z(0.1 * w), t) for w, t in zip(wave, times)]
    tip = [(assets.translation(1.0, 0.2 * w, 0.0), t) for w, t in zip(wave, times)]
    return assets.animation_file(1.0, [(-1, root), (0, tip)])


# --- all of it ------------------------------------------------------------------------------

def build():
    files = {}
    files["sys/settings.xml"] = settings_bytes()
    files["sys/strings.xml"] = strings_bytes()
    main = typeface.bake(typeface.BOLD, MAIN_FONT_SIZE)
    files[MAIN_FONT[0]] = main.fnt
    sheet = fontsheet.main_font_sheet(main.image, uiart.button())
    files[fontsheet.ATLAS], files[fontsheet.SHEET] = sheet.document, png_bytes(sheet.image)
    title = typeface.bake(typeface.BOLD, TITLE_FONT_SIZE)
    files[TITLE_FONT[0]] = title.fnt
    files[TITLE_FONT[1]] = png_bytes(title.image)
    ui = atlas.pack(ui_pictures(), "Textures/ui.png", width=512)
    files[UI_ATLAS], files["Textures/ui.png"] = ui.document, png_bytes(ui.image)
    fx = atlas.pack(fx_pictures(), "Textures/fx.png", width=128)
    files[FX_ATLAS], files["Textures/fx.png"] = fx.document, png_bytes(fx.image)
    files["Textures/mask/round.png"] = png_bytes(round_mask())
    files["Textures/round.png"] = png_bytes(round_button())
    files["Textures/back.png"] = png_bytes(background())
    files["Textures/photo.jpg"] = jpeg_bytes(photo())
    layout = screen()
    files["Demo/Screen.xml"] = utf8_bytes(layout, SCREEN_COMMENT)
    files["Demo/ScreenBin.xml"] = binary_bytes(layout, hashed=True)
    files["Effects/fx/spark.ptfx"] = spark_effect()
    files["Sounds/ui/click.wav"] = click_wav()
    files["music.pack"] = zip_bytes({"Sounds/music/demo.ogg": music_ogg()})
    files["Meshes/gem.mesh"] = gem_mesh()
    files["Meshes/flag.mesh"] = flag_mesh()
    files["Meshes/flag.anim"] = flag_anim()
    # The game's own data, each part writing paths of its own.
    for part in (gameconfig, gameviews, gamescreens, gamesounds, dialogs, gamestates, menus, mapscreen, levels):
        add_part(files, part.__name__, part.build())
    files[".positions"] = gameconfig.positions([("modal_tip.ok", gamescreens.MODAL_OK),
                                                ("level_finish.ok", gamescreens.FINISH_OK)] + dialogs.positions()
                                               + menus.positions() + mapscreen.positions())
    return files


def add_part(files, name, part):
    """Adds a part's files; a path that another part wrote already (compared
    lower-cased) stops the generator."""
    taken = {p.lower(): p for p in files}
    clash = sorted(p for p in part if p.lower() in taken)
    if clash:
        raise ValueError("%s writes paths already written: %s" % (name, ", ".join(clash)))
    files.update(part)
