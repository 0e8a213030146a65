"""The level's screens, widgets and effects: the layouts under UI/, Common/ and
Effects/, the pictures they use packed into Textures/level.atlas (particle
sprites included), the two level backgrounds, the three water frames, the
level's particle effects (Effects/fx/*.ptfx), freecell.xml and the hash-keyed
binary Resources/ResText.xml. Depths: units 4000-5900, widgets 6000, the status
panel 8000, tooltips 9000, the briefing, the mini briefing and the tips (pointer and modal, one layout) 9500-9900."""
import math

from . import atlas
from .draw import Canvas, png_bytes, rgba
from .effects import effect_bytes
from .gameconfig import GOAL_CATEGORIES, RESOURCES
from .gameviews import decoded_icon
from .textstyle import TITLE, text
from .xmlout import E, binary_bytes, utf8_bytes, utf16_bytes

LEVEL_ATLAS = "Textures/level.atlas"
SOUNDS = E("Sounds", Click="Sounds/ui/click.wav", Hover="Sounds/ui/hover.wav")
STATUS_DEPTH, TOOLTIP_DEPTH, TIP_DEPTH, MODAL_DEPTH, BRIEF_DEPTH = 8000, 9000, 9500, 9800, 9900
# Points the scripted runs click (also written to .positions).
MODAL_OK = (512, 440)
# The level finish panel is a band along the foot of the screen, below every
# level's buildings: the finished field shows above it.
FINISH_CENTRE, FINISH_SIZE = (512, 708), (480, 112)
FINISH_OK = (680, 708)
TIP_NAMES = ["ProduceTip", "MillTip", "PlaceTip", "UpgradeTip", "NoWayTip", "NoBringToTooltipTip", "NotEnoughTip",
             "NoFreeHeroesTip", "BarrierTip", "ResourceTip", "GarbageResTip", "SaveTip", "BaseTip", "BonusTip",
             "InFireTip", "DamagedTip"]
# The status band's picture (drawn over 1024 x 64) and the first counter's centre, clear of the band's rounded end.
BAND_PICTURE = (480, 32)
COUNTERS_LEFT = 44
# The clock's bar: the panel places the gold marker and its time at the bar's own centre, so the bar's
# picture is taller than its stripe. The stripe runs along the bottom rows; above it the picture is
# clear, and there the marker's badge and time stand, over nothing the player reads. The marker
# crosses the stripe with a thin pole only.
TIME_BAR = {"centre": (770, 35), "size": (140, 44), "stripe": 10}
MARKER_BADGE = (64, 20)  # "mm:ss" of the main font is 54 points wide and its digits 12 high
MARKER_POLE = 2
# The level-wide production bar stands alone on the field, under no unit that would say what it counts:
# its substrate carries the caption (a coin and "Income") to the bar's left and the bar's trough.
AUTO_BAR = {"centre": (180, 88), "size": (96, 8)}
AUTO_CAPTION = {"text": "Income", "size": 11, "width": 76, "height": 22}
CAPTION_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
EFFECT_FILES = ["burst", "firework", "glow", "dust", "flame", "water", "hearts"]
# Seconds a status-panel flash plays: the burst and glow effects emit for at most 0.3 s and their
# sparks live at most 0.8 s.
FLASH_LIFE = "1.2"


def L(name):
    return LEVEL_ATLAS + ":" + name


def counter_icon(name):
    return "icon_" + name.lower()


# --- pictures ---------------------------------------------------------------------

def panel_picture(w, h, top="3A4E6B", bottom="1F2B3D", edge="E8D9A8", alpha=0.95):
    c = Canvas(w, h)
    c.panel(1, 1, w - 1, h - 1, min(12, h // 3), 2, edge, rgba(top, alpha), rgba(bottom, alpha))
    return c.finish()


def disc(d, fill, edge=None):
    c = Canvas(d, d)
    c.ellipse(1, 1, d - 1, d - 1, fill)
    if edge:
        c.outline("ellipse", 1, 1, d - 1, d - 1, 2, edge)
    return c.finish()


def ring(d, colour):
    c = Canvas(d, d)
    c.outline("ellipse", 2, d / 4, d - 2, d - 2, 3, colour)
    return c.finish()


def arrow(w, h, colour):
    c = Canvas(w, h)
    c.polygon([(w / 2, h - 1), (1, h / 2), (w / 3, h / 2), (w / 3, 1), (2 * w / 3, 1), (2 * w / 3, h / 2),
               (w - 1, h / 2)], colour)
    return c.finish()


def upgrade_arrow(d, fill, edge):
    """The upgrade control: a disc with a light arrow pointing up, outlined dark so that it reads at its
    size of 32 points on any field."""
    canvas = Canvas(d, d)
    canvas.ellipse(1, 1, d - 1, d - 1, fill)
    canvas.outline("ellipse", 1, 1, d - 1, d - 1, 2, edge)
    m = d / 2

    def arrow(grow):
        return [(m, d * 0.12 - grow), (d * 0.84 + grow, d * 0.5 + grow * 0.5), (d * 0.62 + grow, d * 0.5 + grow * 0.5),
                (d * 0.62 + grow, d * 0.84 + grow), (d * 0.38 - grow, d * 0.84 + grow),
                (d * 0.38 - grow, d * 0.5 + grow * 0.5), (d * 0.16 - grow, d * 0.5 + grow * 0.5)]
    canvas.polygon(arrow(1.5), edge)
    canvas.polygon(arrow(0), "FFFFFF")
    return canvas.finish()


def bar_picture(w, h, fill, edge):
    """A flat bar with a thin edge: a panel's cream border would fill most of a bar this thin."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, edge)
    c.rect(1, 1, w - 1, h - 1, fill)
    return c.finish()


def time_bar():
    """The clock's bar: clear above, its stripe along the bottom rows (see TIME_BAR)."""
    w, h = TIME_BAR["size"]
    c = Canvas(w, h)
    c.panel(1, h - TIME_BAR["stripe"], w - 1, h, 3, 1, "E8D9A8", "4CB050", "2E7D32")
    return c.finish()


def time_marker(top, bottom, edge):
    """A flag as tall as the clock's bar: the badge for the time in the clear rows over the stripe, and
    a pole from the badge down through the stripe at the marked time (the picture's middle column)."""
    w, h = MARKER_BADGE[0], TIME_BAR["size"][1]
    badge_top = (h - MARKER_BADGE[1]) // 2
    c = Canvas(w, h)
    c.rect(w / 2 - MARKER_POLE / 2, badge_top, w / 2 + MARKER_POLE / 2, h, edge)
    c.panel(1, badge_top, w - 1, badge_top + MARKER_BADGE[1], 6, 2, edge, top, bottom)
    return c.finish()


def auto_bar_back():
    """The production bar's substrate: a dark plate with a coin and the caption, then the bar's trough
    at the plate's right, where the bar lies (auto_bar_layout places both)."""
    from PIL import ImageDraw, ImageFont

    bar_w, bar_h = AUTO_BAR["size"]
    cap_w, h = AUTO_CAPTION["width"], AUTO_CAPTION["height"]
    w = cap_w + bar_w + 4
    c = Canvas(w, h)
    c.panel(0, 0, w, h, 6, 1, "6A5A3A", rgba("2A2418", 0.9), rgba("1A140C", 0.9), shine=0.0)
    c.ellipse(4, h / 2 - 7, 18, h / 2 + 7, "F2C230")
    c.outline("ellipse", 4, h / 2 - 7, 18, h / 2 + 7, 1.5, "7A5A10")
    c.rect(cap_w, (h - bar_h) / 2, cap_w + bar_w, (h + bar_h) / 2, "101010")
    c.rect(cap_w + 1, (h - bar_h) / 2 + 1, cap_w + bar_w - 1, (h + bar_h) / 2 - 1, "303030")
    image = c.finish()
    # Drawn unscaled after the shapes: the caption's strokes stay whole pixels.
    face = ImageFont.truetype(CAPTION_FACE, AUTO_CAPTION["size"], layout_engine=ImageFont.Layout.BASIC)
    ImageDraw.Draw(image).text((22, h / 2), AUTO_CAPTION["text"], font=face, fill=(255, 255, 255, 255), anchor="lm")
    return image


def income_plate():
    """(left, top, width, height) of the production bar's substrate: the caption's plate, reaching left of
    the bar by the caption's width."""
    bar_x, bar_y = AUTO_BAR["centre"]
    bar_w, _ = AUTO_BAR["size"]
    cap_w, h = AUTO_CAPTION["width"], AUTO_CAPTION["height"]
    return bar_x - bar_w // 2 - cap_w, bar_y - h // 2, cap_w + bar_w + 4, h


def auto_bar_layout():
    """UI/autoProgress.xml: the bar, and its substrate reaching left of it by the caption's width."""
    left, top, back_w, h = income_plate()
    # The substrate keeps the position it is given: only a bar placed after loading carries it along.
    # Side 1: the bar's right edge moves, so it grows from its caption on, as a line reads.
    return E("AutoProgress", E("Substrate", Visible="1", position="%d %d" % (left + back_w // 2, top + h // 2),
                               size="%d %d" % (back_w, h), deep="8009", Picture=L("auto_bar_back")),
             Visible="1", position=pair(AUTO_BAR["centre"]), size="%d %d" % AUTO_BAR["size"],
             deep=str(STATUS_DEPTH + 10), Picture=L("progress"), ProgressMaxValue="100", ProgressCurrentValue="0",
             Side="1")


def corner_arrow(d, colour):
    """Points to the upper left, from the corner of a tip's panel towards its point."""
    c = Canvas(d, d)
    head = d * 9 // 16
    c.polygon([(1, 1), (head, 1), (1, head)], colour)
    c.polygon([(d * 3 // 16, d * 3 // 8), (d * 3 // 8, d * 3 // 16), (d - 1, d * 13 // 16), (d * 13 // 16, d - 1)],
              colour)
    return c.finish()


def goal_pictures():
    """One button picture per goal category: what the level asks, at a glance."""
    out = {}
    for cid, back in (("clear", "8A7A60"), ("build", "5E7FA8"), ("fire", "B84A30"), ("rescue", "4C9A60")):
        c = Canvas(40, 40)
        c.ellipse(1, 1, 39, 39, back)
        c.outline("ellipse", 1, 1, 39, 39, 2, "E8D9A8")
        if cid == "clear":  # a pick over a stone
            c.ellipse(9, 22, 31, 34, "B0A898")
            c.line([(12, 10), (28, 26)], 3, "6A4A2A")
            c.polygon([(8, 14), (18, 6), (22, 9), (12, 16)], "D0D4D8")
        elif cid == "build":  # a house
            c.rect(11, 19, 29, 32, "E8D9A8")
            c.polygon([(8, 20), (20, 8), (32, 20)], "9A3A2A")
            c.rect(18, 25, 23, 32, "6A4A2A")
        elif cid == "fire":  # a flame
            c.polygon([(20, 6), (30, 24), (26, 33), (14, 33), (10, 24)], "F0A020")
            c.polygon([(20, 16), (25, 27), (20, 32), (15, 27)], "FFE080")
        else:  # a heart
            c.ellipse(9, 11, 21, 23, "FF6080")
            c.ellipse(19, 11, 31, 23, "FF6080")
            c.polygon([(9, 18), (31, 18), (20, 32)], "FF6080")
        out["goal_" + cid] = c.finish()
    return out


def reed(w, h):
    """A tuft of blades by the water: drawn as an arrow it read as a goal arrow."""
    c = Canvas(w, h)
    for x0, x1, top in ((12, 4, 4), (12, 12, 1), (12, 20, 6), (10, 8, 10), (14, 17, 9)):
        c.line([(x0, h - 1), (x1, top)], 2, "4A8A3A")
    c.ellipse(10, 1, 14, 9, "7A5A30")
    return c.finish()


def level_pictures():
    # Drawn at about half the band's size: stretched further, its rounded ends would grow into ornaments over the counters.
    p = {"status_band": panel_picture(BAND_PICTURE[0], BAND_PICTURE[1]), "slot": panel_picture(124, 56, "4A5E7B", "2F3B4D"),
         "aim_button": disc(36, "5E7FA8", "E8D9A8"), "ready": disc(24, "4CB050", "FFFFFF"),
         "menu_button": panel_picture(96, 40, "7A9CC4", "44648A"), "time_bar": time_bar(),
         "gold": disc(20, "F2C230", "7A5A10"), "silver": disc(20, "C8CCD0", "5A6068"),
         "gold_badge": time_marker("2A2418", "1A140C", "F2C230"),
         "silver_badge": panel_picture(MARKER_BADGE[0], MARKER_BADGE[1], "22262C", "14181C", "C8CCD0"),
         "finish_panel": panel_picture(240, 56), "ok_button": panel_picture(128, 44, "7A9CC4", "44648A"),
         # Opaque: what lies under a tip or a tooltip must not show through its text.
         "tip_panel": panel_picture(150, 100, "F6F0DC", "E0D4B0", "7A5A30", alpha=1.0),
         "tooltip_panel": panel_picture(110, 56, alpha=1.0), "bubble": panel_picture(180, 56, "FFFFFF", "E8E8E8", "404040"),
         "camera": ring(64, "FFE08A"), "pointer": arrow(24, 32, "F0A020"),
         "tip_pointer": corner_arrow(32, "F0A020"), "goal_arrow": arrow(32, 40, "4CB050"),
         "obstacle_arrow": arrow(32, 40, "E04040"), "upgrade_button": upgrade_arrow(32, "F0B030", "7A3E12"),
         "goal_tick": disc(20, "4CB050", "FFFFFF"), "progress": bar_picture(48, 8, "6CCB5F", "2E7D32"),
         "progress_back": bar_picture(48, 8, "303030", "101010"), "cell": ring(32, rgba("FFFFFF", 0.4)),
         "reed": reed(24, 32), "auto_bar_back": auto_bar_back()}
    for i, colour in enumerate(("F2C230", "C8CCD0", "B87333")):
        p["prize%d" % i] = disc(64, colour, "402A10")
    p.update(goal_pictures())
    # The status panel's counters draw their icons from this sheet, beside the band: as pictures of their
    # own they cost a texture change (a draw call) each, every frame.
    for name in RESOURCES:
        p[counter_icon(name)] = decoded_icon(name)
    # What falls from the sky: a shadow on the ground and a canopy over it.
    for name, (w, h) in (("shadow", (48, 16)), ("base_shadow", (112, 32))):
        c = Canvas(w, h)
        c.ellipse(0, 0, w, h, rgba("000000", 0.55))
        p[name] = c.finish()
    c = Canvas(48, 44)
    c.ellipse(0, 0, 48, 28, "E04040")
    c.line([(2, 14), (24, 43)], 1, "F0F0F0")
    c.line([(46, 14), (24, 43)], 1, "F0F0F0")
    c.line([(24, 14), (24, 43)], 1, "F0F0F0")
    p["parachute"] = c.finish()
    for i in range(3):
        c = Canvas(16, 16)
        for k in range(i + 1):
            c.rect(2 + 5 * k, 10 - 3 * k, 5 + 5 * k, 15, "F0B030")
        p["indicator%d" % i] = c.finish()
    for name, (body, shirt) in (("reporter_left", ("F1C9A0", "C04040")), ("reporter_right", ("D8A880", "3060A0"))):
        c = Canvas(48, 64)
        c.ellipse(4, 40, 44, 80, shirt)
        c.ellipse(9, 3, 39, 43, body)
        p[name] = c.finish()
    # A blink runs the frames once and rests on the last: shut, then open.
    for f in range(2):
        c = Canvas(40, 16)
        h = 2 if f == 0 else 12
        for x in (4, 24):
            c.ellipse(x, 8 - h / 2, x + 12, 8 + h / 2, "202020")
        p["eyes#%d.png" % f] = c.finish()
    for i, h in enumerate((2, 8, 14)):
        c = Canvas(32, 16)
        c.ellipse(4, 8 - h / 2, 28, 8 + h / 2 + 1, "8A2020")
        p["mouth%d" % i] = c.finish()
    for colour, prefix in (("4CB050", "sel0_"), ("F0E060", "sel1_")):
        for name, c in (("green", colour), ("red", "E04040"), ("blue", "4080E0"), ("orange", "F09020")):
            p[prefix + name] = ring(48, c)
    # Particle sprites.
    for name, colour in (("flame", "FF9020"), ("drop", "60A0FF"), ("dust", "B0A080"), ("spark", "FFFFFF")):
        p["p_" + name] = disc(16, colour)
    heart = Canvas(16, 16)
    heart.ellipse(1, 2, 9, 10, "FF4070")
    heart.ellipse(7, 2, 15, 10, "FF4070")
    heart.polygon([(1, 7), (15, 7), (8, 15)], "FF4070")
    p["p_heart"] = heart.finish()
    return p


def background(seed_colour, river=False):
    w, h = 512, 384
    c = Canvas(w, h, supersample=1)
    c.rect(0, 0, w, h, c.gradient("7FB85A", seed_colour))
    c.rect(0, 0, w, 32, "3A4E6B")
    for i in range(24):
        x, y = (i * 97) % w, 40 + (i * 53) % (h - 80)
        c.ellipse(x, y, x + 10, y + 6, rgba("FFFFFF", 0.15))
    if river:
        # From the status band down through the bottom edge: the field's edges, not its walkable rows.
        c.rect(256, 32, 272, h, "3C78B4")
    return c.finish()


def wave(i):
    c = Canvas(32, 64, supersample=1)
    c.rect(0, 0, 32, 64, rgba("3C78B4", 0.0))
    for k in range(4):
        y = 8 + 16 * k + 4 * math.sin(i * 2 * math.pi / 3 + k)
        c.line([(4, y), (16, y - 3), (28, y)], 2, rgba("FFFFFF", 0.6))
    return c.finish()


# --- layouts ----------------------------------------------------------------------

def item(tag, klass, *children, **attrs):
    return E(tag, *children, Class=klass, Tag=tag, **attrs)


def status_panel():
    root = E("PanelStatus", Visible="1", Enable="1", position="512 32", size="1024 64", deep=str(STATUS_DEPTH),
             Picture=L("status_band"), GoldColor="0xFFF2C230", SilverColor="0xFFC8CCD0")
    # Each category names the picture its slot's button shows.
    root.add(E("GoalCategories", *[E("Category", id=cid, text=t, Picture=L("goal_" + cid))
                                   for cid, t in GOAL_CATEGORIES]))
    slots = E("Aim", FirstAimOffset="380 32", AimStep="130 0")
    # One depth per layer, above the slot's own: equal depths draw in an order that changes from run to run.
    # The description sits beside the button inside the band, enabled so that it lays out its text.
    for i in range(3):
        slots.add(E("Slot", item("AimButton", "Btn", Visible="1", Enable="1", position="-40 0", size="40 40",
                                 deep="8002", Picture=L("aim_button")),
                    item("Ready", "Picture", Visible="1", position="-26 14", size="20 20", deep="8004",
                         Picture=L("ready")),
                    # Empty until the panel's first fill: a count that changes from one it held before plays
                    # a completion flash, so a first count of "0" would flash every slot as the level starts.
                    item("Text", "TextLine", position="16 0", deep="8003", **text("")),
                    # Two short lines at two thirds of the main font's size fit beside the button.
                    # 76 wide from x -20: clear of the button and of the slot's right edge by a few points.
                    item("Desc", "MultiLineText", Enable="1", position="18 0", size="76 44", deep="8003",
                         WrapText="1", Interlinear="15", Multiplier="0.67", **text("")),
                    Visible="1", Enable="1", position="0 0", size="124 56", deep="8001", Picture=L("slot")))
    root.add(slots)
    # A flash that never ended would stay on the panel; the panel copies only flashes with a life.
    root.add(E("PyroEffect", Visible="1", Enable="1", pyro_file="Effects/fx/glow.ptfx", deep="8005",
               LiveTime=FLASH_LIFE))
    # No size: the form only holds the counters (an area without a texture draws white).
    res = item("Resources", "Form", Visible="1", Enable="1", position="0 0", size="0 0", deep="8001")
    for i, name in enumerate(RESOURCES):
        x = COUNTERS_LEFT + 50 * i
        res.add(item(name, "Btn", Visible="1", Enable="1", position="%d 20" % x, size="24 24", deep="8002",
                     Picture=L(counter_icon(name))))
        res.add(item(name + "Count", "TextLine", position="%d 48" % x, deep="8002", **text("0")))
    root.add(res)
    bar_x, bar_y = TIME_BAR["centre"]
    bar_w, bar_h = TIME_BAR["size"]
    # Above the top of the gold marker's picture, which reaches up from the bar's centre as far as the
    # stripe reaches down.
    root.add(item("TimeText", "TextLine", position="%d 12" % bar_x, deep="8002", **text("00:00")))
    root.add(item("TimeProgress", "ProgressFloat", Visible="1", position=pair(TIME_BAR["centre"]),
                  size="%d %d" % TIME_BAR["size"], deep="8002", Picture=L("time_bar"), ProgressMaxValue="100",
                  ProgressCurrentValue="100", Side="0"))
    # The gold marker and its time move to the bar's centre row at the gold time: the flag's badge and the
    # time stand over the stripe, its pole crosses it. The silver time is the bar's end: its badge stands
    # beside that end, in the same row.
    silver_x = bar_x + bar_w // 2 + 4 + MARKER_BADGE[0] // 2
    root.add(item("PerfectGoldPicture", "Picture", Visible="1", position=pair(TIME_BAR["centre"]),
                  size="%d %d" % (MARKER_BADGE[0], bar_h), deep="8003", Picture=L("gold_badge")))
    root.add(item("PerfectSilverPicture", "Picture", Visible="1", position="%d %d" % (silver_x, bar_y),
                  size="%d %d" % MARKER_BADGE, deep="8003", Picture=L("silver_badge")))
    for medal, x in (("Gold", bar_x), ("Silver", silver_x)):
        root.add(item("Perfect%sTimeText" % medal, "TextLine", position="%d %d" % (x, bar_y), deep="8004",
                      **text("00:00")))
    root.add(item("MenuButton", "TextButton", E("Text", **text("Menu")), SOUNDS, Visible="1", Enable="1",
                  position="960 32", size="96 40", deep="8002", Picture=L("menu_button")))
    return root


def finish_panel():
    (x, y), (w, h) = FINISH_CENTRE, FINISH_SIZE
    # Left to right: the medal, the title over the medal's name, OK.
    root = E("PanelLevelFinish", Visible="1", Enable="1", position=pair(FINISH_CENTRE), size=pair(FINISH_SIZE),
             deep="12000", Picture=L("finish_panel"))
    root.add(item("Title", "TextLine", position=pair((x - 26, y - 24)), deep="12001",
                  **dict(text("Level complete!"), **TITLE)))
    root.add(item("PrizeProto", "Picture", Visible="1", position=pair((x - w // 2 + 52, y)), size="64 64",
                  deep="12001", Picture=L("prize0")))
    root.add(item("PrizeText", "TextLine", position=pair((x - 26, y + 24)), deep="12001", **text("")))
    # Under the prize and OK, across the panel: why a level the player's store does not record keeps no
    # result. Hidden until the panel knows the level is such a one.
    root.add(item("NotKeptText", "TextLine", position=pair((x, y + 43)), deep="12001",
                  **text("", Visible="0", Multiplier="0.7", Color="E8D9A8")))
    root.add(item("OkButton", "TextButton", E("Text", **text("OK")), SOUNDS, Visible="1", Enable="1",
                  position=pair(FINISH_OK), size="128 44", deep="12001", Picture=L("ok_button")))
    root.add(E("Prizes", *[E("Prize", Picture=L("prize%d" % i), Color=c, Name=n) for i, (c, n) in
                           enumerate((("FFF2C230", "Gold"), ("FFC8CCD0", "Silver"), ("FFB87333", "Well done")))]))
    return root


def pair(p):
    return "%d %d" % p


def brief_panel():
    # No size: the panel has no picture, and an area without a texture draws white.
    root = E("BreafPanel", Visible="1", Enable="1", position="512 384", size="0 0", deep=str(BRIEF_DEPTH),
             EyePlayTime="1.5 3", LipTime="0.1 0.25", ColorParams="0.6 1", ColorPeriod="1.2",
             ReporterLeftBound="0 384 512 768", BubleDownBound="0 0 1024 384", PointerLeftUp="-10 -40",
             PointerRightDown="10 -24", PointerPeriod="0.8", StringNext="Play")
    root.add(E("PressAnyKey", **text("Press any key", position="512 740", deep="9903")))
    # It ends the briefing and starts the level whenever it is pressed: its label says so from the start.
    root.add(E("FwdButton", E("Text", **text("Skip")), SOUNDS, Visible="1", Enable="1", position="790 720",
               size="128 48", deep="9903", Picture="UI/art/button.png", anim_columns="4", frames_count="4",
               frame_normal="0", frame_hover="1", frame_pressed="2", frame_disabled="3"))
    for side, x in (("Left", 80), ("Right", 944)):
        lower = side.lower()
        root.add(E("Reporter" + side, Visible="1", Enable="1", position="%d 680" % x, size="96 128", deep="9901",
                   Picture=L("reporter_" + lower)))
        root.add(E("ReporterEye" + side, Visible="1", Enable="1", position="%d 650" % x, size="40 16", deep="9902",
                   Picture=L("eyes.png"), frames_count="2", anim_columns="2", anim_length="0.2",
                   PlayAnimation="1", anim_loop="0"))
        root.add(E("ReporterLips" + side, Visible="1", position="%d 690" % x, size="32 16", deep="9902",
                   Picture=L("mouth0")))
    root.add(E("Lips", *[E("Lip", Picture=L("mouth%d" % i)) for i in range(3)]))
    for where, y in (("Down", 640), ("Up", 120)):
        # Enabled, as their texts: only an enabled text lays out the speech it is given.
        root.add(E("Buble" + where, Visible="1", Enable="1", position="512 %d" % y, size="360 110", deep="9902",
                   Picture=L("bubble")))
        root.add(E("Text" + where, Enable="1", position="512 %d" % y, size="320 90", deep="9903", WrapText="1",
                   Interlinear="20", **dict(text(""), Color="202020")))
    root.add(E("Camera", Visible="1", position="512 384", size="64 64", deep="9902", Picture=L("camera")))
    root.add(E("Pointer", Visible="1", position="512 384", size="24 32", deep="9904", Picture=L("pointer")))
    return root


def tip_view_keys(root, depth):
    root.add(E("Text", position="512 360", size="260 100", deep=str(depth + 1), WrapText="1", Interlinear="18",
               **dict(text(""), Color="302010")))
    root.add(E("Pointer", Visible="1", position="512 250", size="32 32", deep=str(depth + 2),
               Picture=L("tip_pointer")))
    return root


def modal_tip():
    root = E("ModalTutorView", Visible="1", Enable="1", position="512 384", size="300 200", deep=str(MODAL_DEPTH),
             Picture=L("tip_panel"), PointerLeftUp="-153 -103", PointerRightDown="-147 -97", PointerPeriod="0.8",
             Offset="16 16")
    tip_view_keys(root, MODAL_DEPTH)
    root.add(E("OkButton", E("Text", **text("OK")), SOUNDS, Visible="1", Enable="1", position=pair(MODAL_OK),
               size="128 48", deep=str(MODAL_DEPTH + 3), Picture="UI/art/button.png", anim_columns="4",
               frames_count="4", frame_normal="0", frame_hover="1", frame_pressed="2", frame_disabled="3"))
    return root


def mini_briefing():
    # Enabled: a disabled popup never counts its show time down, and a disabled
    # text never lays out what it is given (an empty frame that stays).
    # Centred: the block of lines sits on the banner's middle, however many the text makes.
    return E("MiniBreafing", E("Text", Enable="1", position="512 120", size="300 60", deep="9501", WrapText="1",
                               Interlinear="18", VerticalAlign="0",
                               **dict(text(""), Color="302010")),
             Visible="1", Enable="1", position="512 120", size="320 80", deep=str(TIP_DEPTH), Picture=L("tip_panel"),
             ShowTime="4")


def icon_list(y):
    # Visible: a hidden list hides the items it lays out, and the tooltip shows the list's rows only.
    # No size: the list holds its items and has no picture; an area without a texture draws white
    # (at the toolkit's default size, a white point under the tip's title).
    # A row (the compact block is the lists' default): one item a step to the right of the other, each
    # an icon with its amount. A row of m items starts m half steps left of the list, so the list
    # stands a half step right of where a lone item shows, clear of the caption on the left.
    return dict(Visible="1", Compact="0", ShowIfZero="0", ShowWithX="0", linear_offset="56 0",
                position="56 %d" % y, size="0 0",
                EnableTextColor="FFFFFF", DisableTextColor="FF6060")


# The tips that fill their "in" (needs) and "out" (gives) lists.
TIPS_NEEDING = ("ProduceTip", "BarrierTip", "SaveTip", "DamagedTip", "InFireTip", "ResourceTip", "GarbageResTip",
                "PlaceTip", "UpgradeTip")
TIPS_GIVING = ("ProduceTip", "BarrierTip", "SaveTip", "DamagedTip", "InFireTip", "ResourceTip", "GarbageResTip",
               "MillTip", "BaseTip")


# A refusal's box as tall as what it holds, so that it covers as little of the field as it can: the
# panel's height and its reason's y, and for the not-enough box the y of the missing amounts' row
# under the reason.
REFUSAL_LAYOUT = {"NoWayTip": (40, 0), "NoFreeHeroesTip": (40, 0), "NoBringToTooltipTip": (40, 0),
                  "NotEnoughTip": (60, -12, 12)}


def tooltip():
    root = E("Tooltip")
    root.add(E("Strings", Income="Income", Place="Build", NotEnough="Not enough", NoWay="No way",
               NoFreeHeroes="No free heroes", Upgrade="Upgrade"))
    # Enabled: the line is given its text without a layout at once, and only an enabled text lays it out.
    root.add(E("tooltiptext", Enable="1", position="512 720", size="600 40", deep=str(TOOLTIP_DEPTH), WrapText="1",
               Interlinear="18", **text("")))
    root.add(E("PanelStyle", Visible="1", Picture=L("tooltip_panel"), size="220 110", deep=str(TOOLTIP_DEPTH),
               Offset="12 12"))
    # What a refused order's tip says: the builder only places and shows it.
    reasons = {"NoWayTip": "No way there yet", "NoFreeHeroesTip": "Every hero is busy",
               "NoBringToTooltipTip": "Nothing to bring here", "NotEnoughTip": "Not enough:"}
    for name in TIP_NAMES:
        # The title inside the panel, clear of its rounded border.
        texts = [E("M", Tag="UnitName", position="0 -30", size="200 20", deep="9001", **text(""))]
        if name in reasons:
            texts.append(E("M", position="0 %d" % REFUSAL_LAYOUT[name][1], size="200 20", deep="9001",
                           **text(reasons[name])))
        pics = []
        # A caption only beside a list the tip fills: the mill and base tips fill only what they give,
        # the place and upgrade tips only what they need; a caption over an empty row reads as a fault.
        if name in TIPS_NEEDING:
            texts.append(E("M", Tag="in", position="-60 -10", size="80 20", deep="9001", **text("Needs")))
        if name in TIPS_GIVING:
            texts.append(E("M", Tag="out", position="-60 20", size="80 20", deep="9001", **text("Gives")))
        if name == "ProduceTip":
            pics.append(E("Q", Tag="arrow", Visible="1", position="0 4", size="24 32", deep="9001",
                          Picture=L("pointer")))
        if name == "BonusTip":
            texts += [E("M", Tag=t, position="0 0", size="200 20", deep="9001", **text("Faster heroes"))
                      for t in ("BonusSpeedHero", "BonusSpeedMan", "BonusSpeedMills", "BonusSpeedUpgrades")]
            texts += [E("M", Tag="Num%d" % i, position="%d 30" % (-60 + 40 * i), size="30 20", deep="9001",
                        **text("")) for i in range(1, 5)]
            texts.append(E("M", Tag="WhatNum", position="60 30", size="30 20", deep="9001", **text("")))
            for i in range(1, 5):
                pics.append(E("Q", Tag="From%d" % i, Visible="1", position="%d 30" % (-70 + 40 * i), size="16 16",
                              deep="9001", Picture="Units/Icons/Money.jpg"))
                pics.append(E("Q", Tag="x%d" % i, Visible="1", position="%d 30" % (-56 + 40 * i), size="8 8",
                              deep="9001", Picture=L("p_spark")))
            pics.append(E("Q", Tag="What", Visible="1", position="80 30", size="16 16", deep="9001",
                          Picture="Units/Icons/Money.jpg"))
        panel = E("Panel", copy="PanelStyle")
        if name in REFUSAL_LAYOUT:
            panel = E("Panel", copy="PanelStyle", size="220 %d" % REFUSAL_LAYOUT[name][0])
        tipnode = E(name, panel, E("Texts", *texts), ShowDelayTime="0.3")
        if pics:
            tipnode.add(E("Pics", *pics))
        needs_y = REFUSAL_LAYOUT[name][2] if name == "NotEnoughTip" else -10
        for tag, y in (("in_res", needs_y), ("out_res", 20)):
            tipnode.add(E(tag, E("ItemProto", E("Icon", Visible="1", position="-12 0", size="16 16", deep="9002",
                                                Picture="Units/Icons/Money.jpg"),
                                 position="0 0", deep="9002", Align="1", **text("0")), **icon_list(y)))
        root.add(tipnode)
    # A resource counter's tip names the resource and fills nothing else: a panel as small as its title,
    # hung below the status band (its counters at y 20, the band 64 high) so that it covers no count.
    root.add(E("StatusResourceTip", E("Panel", Visible="1", Picture=L("tooltip_panel"), size="140 36",
                                      deep=str(TOOLTIP_DEPTH), Offset="12 48"),
               E("Texts", E("M", Tag="UnitName", position="0 0", size="120 20", deep="9001", **text(""))),
               ShowDelayTime="0.3"))
    return root


def selections():
    root = E("Selections")
    for s in range(2):
        root.add(E("Set", *[E(colour, Visible="1", size="48 48", deep="3999",
                              Picture=L("sel%d_%s" % (s, colour.lower())))
                            for colour in ("Green", "Red", "Blue", "Orange")]))
    return root


def simple(root_name, **attrs):
    return E(root_name, **attrs)


def unit_progress():
    return E("UnitProgress", E("Substrate", Visible="1", size="48 8", deep="6099", Picture=L("progress_back")),
             Visible="1", size="48 8", deep="6100", Picture=L("progress"), ProgressMaxValue="100",
             ProgressCurrentValue="0", Side="0")


def upgrade_indicators():
    return E("UpgradeIndicators", *[E("Indicator", Visible="1", size="16 16", deep="6000",
                                      Picture=L("indicator%d" % i)) for i in range(3)])


def salutes():
    return E("FinishLevelSaluts", E("Effect", Visible="1", Enable="1", pyro_file="Effects/fx/firework.ptfx",
                                    deep="7000"),
             E("PtList", *[E("Pt", position="%d %d" % (x, y)) for x, y in ((240, 220), (512, 160), (784, 220))]),
             Visible="1", Enable="1", random_delay="0.2 0.8")


def flying_icon_text():
    return E("FlyingIconText", E("Text", position="20 0", deep="8501", **text("")),
             E("Icons", *[E("Icon", Visible="1", size="24 24", deep="8501", Picture="Units/Icons/%s.jpg" % r)
                          for r in RESOURCES]),
             # Enabled: only an enabled view runs its update, and the flight ends in it. No size: the label
             # has no picture of its own, and an area without a texture draws white (a point at its default size).
             Visible="1", Enable="1", size="0 0", deep="8500", offset="0 -20", fly_up_dir="0 -60", fly_up_time="1.2",
             random_radius="8")


def pyro_layout(root_name, effect, **more):
    a = {"Visible": "1", "Enable": "1", "pyro_file": "Effects/fx/%s.ptfx" % effect, "deep": "8600"}
    a.update(more)
    return E(root_name, **a)


def fall():
    """A falling unit drops from 160-260 points; a base takes 1.4-1.8 s, any other unit 1-1.4 s."""
    return E("Fall", E("BaseShadow", Visible="1", size="112 32", deep="1", Picture=L("base_shadow")),
             E("Shadow", Visible="1", size="48 16", deep="1", Picture=L("shadow")),
             E("Parachute", Visible="1", position="-24 -76", size="48 44", deep="2", Picture=L("parachute")),
             pyro_layout("BaseDust", "dust"),
             FallingHeight="160 260", FallingSpeed="0", FallingBaseTime="1.4 1.8", FallingTime="1 1.4")


def path_effect(root_name, effect):
    """Flies from the picked bonus up to the bonus icon under the status panel."""
    layout = pyro_layout(root_name, effect, Speed="400", Delay="0.3")
    layout.add(E("PtList", *[E("Pt", position="%d %d" % p) for p in ((0, 0), (-60, -120), (-200, -260))]))
    return layout


def res_text():
    # No String: the level shows the stock in a copy of it.
    attrs = dict(text(""), Color="FFE8A0")
    del attrs["String"]
    return E("ResText", position="512 688", size="1024 60", deep="0", **attrs)


def effects():
    def em(**a):
        return a
    fx = {
        "burst": [em(name="burst", texture=L("p_spark"), blend="add", max="60", burst="40", duration="0.2",
                     life="0.4 0.8", speed="80 200", spread="360", size="10 2", color_start="0xFFFFF0A0",
                     color_end="0x00FF8020", seed="21")],
        "firework": [em(name="shell", texture=L("p_spark"), blend="add", max="80", burst="60", duration="0.1",
                        life="0.8 1.4", speed="60 180", spread="360", gravity="0 120", size="8 2",
                        color_start="0xFFFFD040", color_end="0x00FF4080", seed="22"),
                     em(name="trail", texture=L("p_spark"), blend="add", max="30", rate="30", duration="0.5",
                        life="0.3 0.5", speed="10 30", angle="-90", spread="40", size="6 1", seed="23")],
        # A few small sparks that scatter: stacked large additive sprites burn to a white blob over the counter.
        "glow": [em(name="glow", texture=L("p_spark"), blend="add", max="6", burst="4", duration="0.3",
                    life="0.4 0.7", speed="20 50", spread="360", size="14 4", color_start="0x90FFC040",
                    color_end="0x00FF9020", seed="24")],
        "dust": [em(name="dust", texture=L("p_dust"), max="40", rate="25", duration="1", life="0.6 1.2",
                    speed="10 40", angle="-90", spread="120", gravity="0 30", size="10 24", area="32 8",
                    color_start="0xC0B0A080", color_end="0x00B0A080", seed="25")],
        "flame": [em(name="flame", texture=L("p_flame"), blend="add", max="60", rate="40", life="0.4 0.9",
                     speed="20 60", angle="-90", spread="30", size="16 4", area="24 6",
                     color_start="0xFFFFB040", color_end="0x00FF3010", seed="26")],
        "water": [em(name="water", texture=L("p_drop"), max="60", rate="50", duration="1", life="0.3 0.6",
                     speed="120 200", angle="-60", spread="20", gravity="0 400", size="6 4", seed="27")],
        "hearts": [em(name="hearts", texture=L("p_heart"), max="12", burst="8", duration="0.2", life="0.8 1.4",
                      speed="30 60", angle="-90", spread="60", size="12 16", color_start="0xFFFFFFFF",
                      color_end="0x00FFFFFF", seed="28")],
    }
    return {"Effects/fx/%s.ptfx" % n: effect_bytes(e, "Written by tools/gen_data.py.") for n, e in fx.items()}


def layouts():
    """{path: (root, encoding)}."""
    out = {
        "UI/PanelStatus.xml": status_panel(),
        "UI/PanelLevelFinish.xml": finish_panel(),
        "UI/BreafPanel.xml": brief_panel(),
        "UI/MiniBreafing.xml": mini_briefing(),
        "UI/ModalTutorView.xml": modal_tip(),
        "UI/selections.xml": selections(),
        "UI/GoalArrow.xml": E("GoalArrow", Visible="1", size="32 40", deep="6500", Picture=L("goal_arrow"),
                              PointerLeftUp="0 -56", PointerRightDown="0 -40", PointerPeriod="0.9"),
        "UI/autoProgress.xml": auto_bar_layout(),
        "UI/unitprogress.xml": unit_progress(),
        "Common/upgradeButton.xml": E("UpgradeButton", SOUNDS, Visible="1", Enable="1", size="32 32", deep="6000",
                                      Picture=L("upgrade_button")),
        "Common/upgradeIndicators.xml": upgrade_indicators(),
        "Common/goalTick.xml": E("GoalTick", Visible="1", size="20 20", deep="6000", Picture=L("goal_tick")),
        "Effects/Fall.xml": fall(),
        "Effects/SaveAnimalEffect.xml": pyro_layout("SaveAnimalEffect", "hearts"),
        "Effects/ObstacleArrow.xml": E("ObstacleArrow", Visible="1", size="32 40", deep="6500",
                                       Picture=L("obstacle_arrow"), PointerLeftUp="0 -56", PointerRightDown="0 -40",
                                       PointerPeriod="0.6"),
        "Effects/FinishLevelSaluts.xml": salutes(),
        "Effects/FlyingIconText.xml": flying_icon_text(),
        "Effects/CompleteTaskEffect.xml": pyro_layout("CompleteTaskEffect", "burst", LiveTime=FLASH_LIFE),
        "Effects/CompleteSubTaskEffect.xml": pyro_layout("CompleteSubTaskEffect", "glow", LiveTime=FLASH_LIFE),
        "Effects/BonusEffect.xml": path_effect("BonusEffect", "glow"),
        "Effects/BonusEffectGold.xml": path_effect("BonusEffectGold", "burst"),
        "freecell.xml": E("Cell", Visible="1", position="0 0", size="32 32", deep="0", Picture=L("cell")),
    }
    return out


# Written UTF-16LE with FF FE so the loader's UTF-16 path reads real data.
UTF16 = {"UI/Tooltip.xml"}


def build():
    files = {}
    art = atlas.pack(level_pictures(), "Textures/level.png", width=512)
    files[LEVEL_ATLAS], files["Textures/level.png"] = art.document, png_bytes(art.image)
    files["Textures/bg/level0.png"] = png_bytes(background("5A9040"))
    files["Textures/bg/level1.png"] = png_bytes(background("4A8050", river=True))
    for i in range(3):
        files["Textures/water/wave%d.png" % i] = png_bytes(wave(i))
    for path, root in layouts().items():
        files[path] = utf8_bytes(root, "Written by tools/gen_data.py.")
    files["UI/Tooltip.xml"] = utf16_bytes(tooltip(), "The sixteen tips share one panel style. Written by "
                                                     "tools/gen_data.py.")
    files["Resources/ResText.xml"] = binary_bytes(res_text(), hashed=True)
    files.update(effects())
    return files
