"""The level's load screen: "UI/Load.xml" (a "Loading..." card over its own
picture Textures/bg/load.png, with a progress bar), that picture, and the
resource log "res_log.xml", one "Tag" per shipped file with its resource kind:
the screen preloads the entries whose path holds the name of a unit type the
level uses. Depth 11000: above the tooltips (9000), the briefing and the tips
(9500-9900) and under the dialog states (12000 onward)."""
from .draw import Canvas, png_bytes, rgba
from .textstyle import TITLE, text
from .xmlout import E, utf8_bytes

LOAD_DEPTH = 11000
UI = "Textures/ui.atlas:"
# The engine's resource kinds by extension (textures 0, hash-keyed documents 2,
# fonts 3, sounds 5, meshes 6, animations 7).
KINDS = {"png": 0, "jpg": 0, "xml": 2, "fnt": 3, "wav": 5, "ogg": 5, "mesh": 6, "anim": 7}
# Most name a unit type of the levels (a case-sensitive part of the path) and are
# preloaded for levels with that type; the last three name none and are skipped.
RESOURCE_LOG = ["Units/hero.xml", "Units/Base.xml", "Units/Rocks.xml", "Units/Money.xml", "Units/Mill.xml",
                "Units/Puppy.xml", "Units/House.xml", "Units/Icons/Money.jpg", "Units/Icons/Brick.jpg",
                "Fonts/main.fnt", "Sounds/ui/click.wav", "Textures/back.png"]


def load_picture():
    """Dusk over rolling hills, a lit window and a path of stones."""
    w, h = 512, 384
    c = Canvas(w, h, supersample=2)
    c.rect(0, 0, w, h, c.gradient("1E2A4A", "C8785A"))
    for i in range(30):
        x, y = (i * 131) % w, (i * 37) % 150
        c.ellipse(x, y, x + 3, y + 3, rgba("FFF6D8", 0.7))
    c.ellipse(-120, 240, 300, 520, "2E5A34")
    c.ellipse(180, 220, 640, 540, "3B6E3E")
    c.rect(330, 230, 390, 280, "6B4A30")
    c.polygon([(322, 232), (360, 200), (398, 232)], "8A3B2A")
    c.rect(352, 246, 368, 262, rgba("FFD870", 0.95))
    # The stones lead up to the door and stay above the hint text's lines.
    for i in range(7):
        x, y = 110 + i * 33, 320 - i * 7
        c.ellipse(x, y, x + 18, y + 9, rgba("D8CFC0", 0.8))
    return c.finish()


def load_screen():
    root = E("Load", Visible="1", Enable="1", deep=str(LOAD_DEPTH))
    root.add(E("Background",
               E("Picture", Visible="1", position="512 384", size="1024 768", deep=str(LOAD_DEPTH),
                 Picture="Textures/bg/load.png"),
               E("Picture", Visible="1", position="512 400", size="440 170", deep=str(LOAD_DEPTH + 1),
                 Picture=UI + "panel")))
    root.add(E("BackText", E("Text", **dict(text("Loading...", position="512 370", deep=str(LOAD_DEPTH + 2)),
                                             **TITLE))))
    root.add(E("BackMultitext", E("Text", position="512 690", size="640 60", deep=str(LOAD_DEPTH + 2),
                                  WrapText="1", Interlinear="18",
                                  **text("Click a building to send a hero. Finish before the gold time "
                                         "for the best medal."))))
    root.add(E("BackPyro", E("Pyro", Visible="1", Enable="1", position="512 300", deep=str(LOAD_DEPTH + 3),
                             pyro_file="Effects/fx/glow.ptfx")))
    root.add(E("Progress", Visible="1", position="512 430", size="320 16", deep=str(LOAD_DEPTH + 2),
               Picture=UI + "bar", ProgressMaxValue="100", ProgressCurrentValue="0", Side="0"))
    return root


def resource_log():
    return E("ResourceLog", *[E("Tag", Path=p, Type=str(KINDS[p.rsplit(".", 1)[1]])) for p in RESOURCE_LOG])


def build():
    return {
        "UI/Load.xml": utf8_bytes(load_screen(), "The level's load screen. Written by tools/gen_data.py."),
        "res_log.xml": utf8_bytes(resource_log(), "What the load screen preloads for a level that uses the "
                                                  "unit type a path names. Written by tools/gen_data.py."),
        "Textures/bg/load.png": png_bytes(load_picture()),
    }
