"""The menus: the intro's three logo cards logo/logo*.jpg (1024 x 768, shown at
their size in the middle of the screen), the main menu's backdrop
MainMenu/Back.xml over Textures/bg/menu.png, the main screen
MainMenu/MainScreen.xml, the first player's name MainMenu/FirstUser.xml, the
credits MainMenu/Credits.xml with the gem and the waving flag, the in-game menu
UI/GameMenu.xml and the stand-alone profile picker MainMenu/SelectUser.xml, and
their pictures in Textures/menu.atlas and Textures/mesh/flag.png. Root views
(backdrop, main screen) stay under 10000; the dialogs lie in 12000-12999 like
the other dialogs (their dialog state moves them)."""
import math

from PIL import Image, ImageDraw

from . import atlas
from .draw import Canvas, jpeg_bytes, mix, png_bytes, rgba
from .pixelfont import GLYPHS
from .textstyle import text, title
from .xmlout import E, utf8_bytes

MENU_ATLAS = "Textures/menu.atlas"
BACKDROP = "Textures/bg/menu.png"
FLAG_TEXTURE = "Textures/mesh/flag.png"
SOUNDS = {"Click": "Sounds/ui/click.wav", "Hover": "Sounds/ui/hover.wav"}
ROUND_MASK = "Textures/mask/round.png"
SPARKLE = "Effects/fx/spark.ptfx"
SPARKLE_POINT = (680, 70)
LOGO_CARDS = ("logo/logo.jpg", "logo/logo2.jpg", "logo/logo3.jpg")
CARD_SIZE = (1024, 768)

BACK_DEPTH = 100
SCREEN_DEPTH = 1000
DIALOG_DEPTH = 12000
# The widest name in points: the first user's field is 380 wide, the picker's 320.
FIRST_USER_NAME_WIDTH = 360
# The size of a container without a picture: a control with an area but no
# texture draws as a quad of its colour (white), over everything beneath it.
NO_AREA = "0 0"
SELECT_USER_NAME_WIDTH = 280

# Points the scripted runs click (also written to .positions).
MAIN_PLAY = (512, 330)
MAIN_CHANGE_USER, MAIN_OPTIONS, MAIN_CREDITS, MAIN_EXIT = (512, 480), (512, 545), (512, 610), (512, 675)
FIRST_USER_NAME, FIRST_USER_OK = (512, 390), (512, 470)
CREDITS_RETURN = (512, 640)
GAME_MENU_BUTTONS = [("ResumeButton", "Resume", "resume", (512, 300)),
                     ("OptionsButton", "Options", "options", (512, 360)),
                     ("RestartButton", "Restart", "restart", (512, 420)),
                     ("MapButton", "Map", "map", (512, 480)),
                     ("MainMenuButton", "Main menu", "main_menu", (512, 540))]


def M(name):
    return MENU_ATLAS + ":" + name


def pair(p):
    return "%d %d" % p


# --- pictures ---------------------------------------------------------------------

def pixel_text(image, string, centre_x, top, scale, colour, shadow=None):
    """Writes string in the pixel font's design, scale pixels a dot, centred on
    centre_x; a shadow colour draws the same two dots lower right first."""
    width = len(string) * 6 * scale
    mask = Image.new("L", (width, 9 * scale), 0)
    draw = ImageDraw.Draw(mask)
    for i, ch in enumerate(string):
        for ry, row in enumerate(GLYPHS[ch].split("|")):
            for rx, bit in enumerate(row):
                if bit == "#":
                    x, y = i * 6 * scale + rx * scale, ry * scale
                    draw.rectangle([x, y, x + scale - 1, y + scale - 1], fill=255)
    left = int(centre_x - width / 2)
    for offset, fill in (((scale // 2 or 1), shadow), (0, colour)):
        if fill is None:
            continue
        image.paste(Image.new("RGBA", mask.size, rgba(fill)), (left + offset, top + offset), mask)


def moor(w, h, sky_top, sky_bottom, hills, seed_shift=0, moon=(0.72, 0.12)):
    """A moor at dusk: a sky, a low moon (its top left corner in shares of the
    width and height) and rolling hills with heather dots."""
    c = Canvas(w, h, supersample=2)
    c.rect(0, 0, w, h, c.gradient(sky_top, sky_bottom, 0, h * 0.7))
    mx, my = w * moon[0], h * moon[1]
    c.ellipse(mx, my, mx + h * 0.14, my + h * 0.14, rgba("FFF2C8", 0.9))
    for i, colour in enumerate(hills):
        base = h * (0.58 + 0.12 * i)
        points = [(0, h)]
        for k in range(0, 33):
            x = w * k / 32
            points.append((x, base - h * 0.05 * math.sin(k / 32 * math.pi * (2 + i) + seed_shift + i)))
        points.append((w, h))
        c.polygon(points, colour)
    for k in range(40):
        x = (k * 97 + seed_shift * 13) % w
        y = h * 0.78 + (k * 53) % int(h * 0.2)
        c.ellipse(x, y, x + 3, y + 3, rgba("B06AB0", 0.8))
    return c


def quill(c, x, y, length, colour="F6F0DC", edge="7A5A30"):
    """A feather pen leaning right, its nib at (x, y)."""
    tip, top = (x, y), (x + length * 0.55, y - length)
    c.polygon([tip, (top[0] - length * 0.22, top[1] + length * 0.25), top, (top[0] + length * 0.06, top[1]
               + length * 0.4)], colour)
    c.line([tip, (top[0] - length * 0.02, top[1] + length * 0.08)], max(1, length / 30), edge)


def backdrop():
    """Half the screen's size; the layout stretches it. The moon stands high in
    the right corner, clear of the motto's end under the title."""
    c = moor(512, 384, "1C2644", "B86A5A", ["3B5A3A", "2E4A30", "243C26"], moon=(0.84, 0.04))
    # A ring of standing stones on the near hill.
    for k in range(7):
        x = 120 + k * 40
        hgt = 26 + (k % 3) * 8
        c.rounded_rect(x, 300 - hgt, x + 16, 300, 4, "8A8A82")
    return c.finish()


def logo_card(lines, sky_top, sky_bottom, shift):
    """A 1024 x 768 card: a moor drawn at half size and stretched, then the
    words in the pixel font at full size; lines: (text, top, scale, colour)."""
    scene = moor(512, 384, sky_top, sky_bottom, ["34503A", "283F2C"], shift).finish()
    image = scene.resize(CARD_SIZE, Image.Resampling.BILINEAR)
    for string, top, scale, colour in lines:
        pixel_text(image, string, CARD_SIZE[0] // 2, top, scale, colour, shadow="20140C")
    return image


def logo_cards():
    return [
        logo_card([("Quillmoor", 220, 14, "FFE8A0"), ("a time-management game", 400, 4, "FFFFFF")],
                  "101830", "6A4A7A", 0),
        logo_card([("Drawn by our own scripts", 250, 5, "FFFFFF"),
                   ("every picture, word and tune here", 360, 3, "E8E0C8"),
                   ("is made by the game's own generator", 400, 3, "E8E0C8")], "142036", "8A6A5A", 2),
        logo_card([("Heroes wanted on the moor!", 260, 5, "FFE8A0"), ("Press any key", 380, 4, "FFFFFF")],
                  "0E1A2E", "A05A48", 4),
    ]


def plank(state):
    """A wooden plank button, 220 x 56, for one button state."""
    looks = {0: ("8A5A30", "6B4424", "E8D9A8", 0.12), 1: ("A8703C", "80522C", "FFF2C4", 0.18),
             2: ("6B4424", "8A5A30", "C9B98A", 0.0), 3: ("7A7470", "5A5652", "9A9A9A", 0.0)}
    top, bottom, edge, shine = looks[state]
    c = Canvas(220, 56)
    c.panel(2, 2, 218, 54, 12, 3, edge, top, bottom, shine)
    for x in (16, 204):
        c.ellipse(x - 4, 24, x + 4, 32, mix(edge, "000000", 0.4))
    return c.finish()


def round_face(state):
    """The round play button, 180 x 180: a wax seal with two rings; the label
    lies in its plain middle."""
    looks = {0: ("B03A2E", "7A2418"), 1: ("D04A3A", "902C20"), 2: ("7A2418", "B03A2E"), 3: ("8A8480", "5A5652")}
    top, bottom = looks[state]
    c = Canvas(180, 180)
    c.ellipse(4, 4, 176, 176, "5A1A12" if state != 3 else "4A4642")
    c.ellipse(12, 12, 168, 168, c.gradient(top, bottom, 12, 168))
    c.outline("ellipse", 26, 26, 154, 154, 4, rgba("FFE8C0", 0.5))
    c.outline("ellipse", 38, 38, 142, 142, 2, rgba("FFE8C0", 0.3))
    return c.finish()


def scroll_panel():
    c = Canvas(128, 128)
    c.panel(2, 2, 126, 126, 18, 4, "7A5A30", "F2E6C4", "D8C49A", 0.0)
    c.outline("rounded", 10, 10, 118, 118, 2, rgba("7A5A30", 0.5), radius=12)
    return c.finish()


def name_field():
    c = Canvas(256, 40)
    c.rounded_rect(1, 1, 255, 39, 8, "FFFDF4")
    c.outline("rounded", 1, 1, 255, 39, 3, "7A5A30", radius=8)
    return c.finish()


def list_back():
    c = Canvas(128, 128)
    c.rounded_rect(1, 1, 127, 127, 10, rgba("3A2A1A", 0.85))
    c.outline("rounded", 1, 1, 127, 127, 3, "C9A96A", radius=10)
    return c.finish()


def list_row():
    c = Canvas(240, 30)
    c.rounded_rect(0, 1, 240, 29, 6, rgba("FFFFFF", 0.14))
    return c.finish()


def arrow(up):
    c = Canvas(28, 28)
    c.ellipse(1, 1, 27, 27, "8A5A30")
    c.polygon([(14, 7), (22, 19), (6, 19)] if up else [(6, 9), (22, 9), (14, 21)], "F2E6C4")
    return c.finish()


def emblem():
    """A quill over an inkpot, 96 x 96, for the name dialogs."""
    c = Canvas(96, 96)
    c.rounded_rect(26, 56, 70, 92, 8, "2A3A5A")
    c.rect(34, 48, 62, 58, "1A2438")
    quill(c, 48, 52, 48)
    return c.finish()


def pictures():
    p = {}
    for state in range(4):
        p["plank#%d.png" % state] = plank(state)
        p["round#%d.png" % state] = round_face(state)
    p.update({"scroll": scroll_panel(), "field": name_field(), "list": list_back(), "row": list_row(),
              "arrow_up": arrow(True), "arrow_down": arrow(False), "emblem": emblem()})
    return p


def flag_texture():
    """The credits' banner: three stripes and a quill; the mesh's u runs along it."""
    c = Canvas(128, 64)
    for i, colour in enumerate(("2E5A8A", "F2E6C4", "2E5A8A")):
        c.rect(0, i * 64 / 3, 128, (i + 1) * 64 / 3 + 1, colour)
    quill(c, 52, 54, 44, colour="B03A2E", edge="5A1A12")
    return c.finish()


# --- layouts ----------------------------------------------------------------------

def button(name, label, point, depth, picture="plank.png", size="220 56", **more):
    """A text-animated button: the four state frames of a menu atlas picture."""
    a = dict(Visible="1", Enable="1", Picture=M(picture), frames_count="4", frame_normal="0", frame_hover="1",
             frame_pressed="2", frame_disabled="3", position=pair(point), size=size, deep=str(depth))
    a.update(more)
    return E(name, E("Text", color_hover="FFF2C4", color_disabled="C8C8C8", offset_pressed="0 2",
                     **text(label)), E("Sounds", **SOUNDS), **a)


def back():
    d = BACK_DEPTH
    return E("Back",
             E("SubPictures", E("Picture", Tag="Moor", Visible="1", position="512 384", size="1024 768",
                                deep=str(d), Picture=BACKDROP)),
             E("SubTexts", E("Text", Tag="Title", position="512 96", deep=str(d + 2),
                             **title("Quillmoor", Color="FFE8A0"))),
             E("SubMultitexts", E("Text", Tag="Motto", position="512 150", size="720 40", deep=str(d + 2),
                                  WrapText="1", Interlinear="22",
                                  **text("Save the animals, mend the mills, beat the gold time.",
                                         Color="E8E0C8"))),
             # The sparkle twinkles in the sky right of the title, not over its letters.
             E("SubPyro", E("Pyro", Tag="Sparkle", Visible="1", Enable="1", position=pair(SPARKLE_POINT),
                            deep=str(d + 3),
                            pyro_file=SPARKLE, Loop="1")),
             Visible="1", Enable="1", position="512 384", size=NO_AREA, deep=str(d))


def main_screen():
    d = SCREEN_DEPTH
    return E("MainScreen",
             E("SubTexts", E("Text", Tag="PlayerCaption", position="512 200", deep=str(d + 1),
                             **text("Playing now:", Color="E8E0C8"))),
             button("PlayButton", "Play", MAIN_PLAY, d + 2, picture="round.png", size="180 180",
                    texture_mask=ROUND_MASK),
             button("ChangeUserButton", "Change player", MAIN_CHANGE_USER, d + 2),
             button("Options", "Options", MAIN_OPTIONS, d + 2),
             button("CreditsButton", "Credits", MAIN_CREDITS, d + 2),
             button("ExitButton", "Exit", MAIN_EXIT, d + 2),
             E("UserNameText", position="512 228", deep=str(d + 1), **title("", Color="FFE8A0")),
             Visible="1", Enable="1", position="512 384", size=NO_AREA, deep=str(d))


def first_user():
    d = DIALOG_DEPTH
    return E("FirstUser",
             E("SubPictures",
               E("Picture", Tag="Emblem", Visible="1", position="512 262", size="96 96", deep=str(d + 1),
                 Picture=M("emblem")),
               E("Picture", Tag="Field", Visible="1", position=pair(FIRST_USER_NAME), size="380 44",
                 deep=str(d + 1), Picture=M("field"))),
             E("SubTexts",
               E("Text", Tag="Caption", position="512 330", deep=str(d + 2),
                 **text("Welcome! What is your name?", Color="4A2A10"))),
             E("NameEdit", Enable="1", position=pair(FIRST_USER_NAME), deep=str(d + 2),
               MaxLength=str(FIRST_USER_NAME_WIDTH), BlinkingPeriod="0.5", **text("", Color="302010")),
             button("OkButton", "OK", FIRST_USER_OK, d + 2, size="160 48"),
             Visible="1", Enable="1", position="512 384", size="520 340", deep=str(d), Picture=M("scroll"))


CREDIT_LINES = ("Quillmoor was made from scratch: the engine, the game and every level./n/n"
                "Our generator draws the pictures in shapes, plays the tunes on its oscillators "
                "and sets the letters in the free typeface DejaVu Sans./n/n"
                "Thank you for playing!")


def credits():
    d = DIALOG_DEPTH
    return E("Credits",
             E("SubPictures",
               E("Picture", Tag="Gem", Visible="1", position="430 260", deep=str(d + 2), Mesh="Meshes/gem.mesh",
                 LightingEnable="1", scale="1 1 1", yaw="30", pitch="15", color="80D0FF",
                 # A lit mesh's emissive colour defaults to white, which would
                 # wash the lit colour out: the gem gives off no light itself.
                 AmbientColor="80D0FF", EmissiveColor="000000"),
               E("Picture", Tag="Flag", Visible="1", Enable="1", position="560 290", deep=str(d + 2),
                 Mesh="Meshes/flag.mesh", Animation="Meshes/flag.anim", PlayAnimation="1", anim_length="1.2",
                 anim_loop="1", Picture=FLAG_TEXTURE, scale="60 60 60")),
             E("SubTexts", E("Text", Tag="Caption", position="512 160", deep=str(d + 1),
                             **title("Credits", Color="4A2A10"))),
             E("SubMultitexts", E("Text", Tag="Lines", position="512 380", size="520 200", deep=str(d + 1),
                                  WrapText="1", Interlinear="24", **text(CREDIT_LINES, Color="302010"))),
             button("ReturnButton", "Return", CREDITS_RETURN, d + 2, size="180 52"),
             # Tall enough to hide the main screen's title whole rather than cut it.
             Visible="1", Enable="1", position="512 384", size="640 624", deep=str(d), Picture=M("scroll"),
             TranparencySpeed="2.5")


def game_menu():
    d = DIALOG_DEPTH
    root = E("GameMenu",
             E("Style", E("SubTexts", E("Text", Tag="Caption", position="512 230", deep=str(d + 1),
                                        **title("Paused", Color="4A2A10"))),
               Visible="1", Enable="1", position="512 400", size="360 440", deep=str(d), Picture=M("scroll")),
             E("ExitCurrentGameString", _text="Leave this level? Restart plays it again from its start;"
               " Map and Main menu keep your place to continue it."))
    for name, label, _, point in GAME_MENU_BUTTONS:
        root.add(button(name, label, point, d + 2))
    return root


def select_user():
    d = DIALOG_DEPTH
    row = E("Button", E("Text", color_hover="FFF2C4", color_pressed="D8C890", **text("Player")), Visible="1",
            Enable="1", size="280 30", deep=str(d + 3), Picture=M("row"))
    return E("SelectUser",
             E("SubPictures",
               E("Picture", Tag="Emblem", Visible="1", position="512 186", size="96 96", deep=str(d + 1),
                 Picture=M("emblem")),
               E("Picture", Tag="Field", Visible="1", position="512 290", size="320 40", deep=str(d + 1),
                 Picture=M("field"))),
             E("SubTexts", E("Text", Tag="Caption", position="512 252", deep=str(d + 2),
                             **text("Who is playing?", Color="4A2A10"))),
             E("NameEdit", Enable="1", position="512 290", deep=str(d + 2),
               MaxLength=str(SELECT_USER_NAME_WIDTH), BlinkingPeriod="0.5", **text("", Color="302010")),
             E("UserList",
               E("UpButton", Visible="1", Enable="1", position="692 360", size="28 28", deep=str(d + 3),
                 Picture=M("arrow_up")),
               E("DownButton", Visible="1", Enable="1", position="692 500", size="28 28", deep=str(d + 3),
                 Picture=M("arrow_down")),
               row,
               Visible="1", Enable="1", position="512 430", size="320 170", deep=str(d + 1), Picture=M("list"),
               TopLeft="362 350", BottomRight="662 510", Interlinear="32"),
             button("OkButton", "OK", (362, 580), d + 2, size="140 48"),
             button("DeleteButton", "Delete", (512, 580), d + 2, size="140 48"),
             button("ExitButton", "Exit", (662, 580), d + 2, size="140 48"),
             Visible="1", Enable="1", position="512 384", size="560 520", deep=str(d), Picture=M("scroll"),
             StringOK="OK", StringNew="Create", StringConfirm="Delete this player and all of their progress?")


LAYOUTS = {
    "MainMenu/Back.xml": (back, "The main menu's backdrop: the moor, the title and a sparkle."),
    "MainMenu/MainScreen.xml": (main_screen, "The main menu: the round Play, four planks and the player's name."),
    "MainMenu/FirstUser.xml": (first_user, "The first player's name; MaxLength is the widest name in points."),
    "MainMenu/Credits.xml": (credits, "The credits with the lit gem and the waving flag; Return fades them out."),
    "UI/GameMenu.xml": (game_menu, "The in-game menu; Style holds the menu's own keys."),
    "MainMenu/SelectUser.xml": (select_user, "The stand-alone profile picker; the main menu uses UI/SelectUser.xml."),
}


def positions():
    """("name", point) of every point the scripted runs click on these screens."""
    points = [("main.play", MAIN_PLAY), ("main.change_user", MAIN_CHANGE_USER), ("main.options", MAIN_OPTIONS),
              ("main.credits", MAIN_CREDITS), ("main.exit", MAIN_EXIT), ("first_user.name", FIRST_USER_NAME),
              ("first_user.ok", FIRST_USER_OK), ("credits.return", CREDITS_RETURN)]
    points += [("game_menu." + key, point) for _, _, key, point in GAME_MENU_BUTTONS]
    return points


def build():
    files = {}
    art = atlas.pack(pictures(), "Textures/menu.png", width=1024)
    files[MENU_ATLAS], files["Textures/menu.png"] = art.document, png_bytes(art.image)
    files[BACKDROP] = png_bytes(backdrop())
    files[FLAG_TEXTURE] = png_bytes(flag_texture())
    for path, card in zip(LOGO_CARDS, logo_cards()):
        files[path] = jpeg_bytes(card)
    for path, (make, comment) in LAYOUTS.items():
        files[path] = utf8_bytes(make(), comment + " Written by tools/gen_data.py.")
    return files
