"""The level map: "Map/Map.xml" (four levels on each of pages 0 and 1, pages 2
to 5 empty, the page buttons of pages 0 and 1, the arrows, Play, the node
pictures, three kinds of clouds, the fader, the two questions, a hint and a
shelf that shows the page, the levels won and the gold medals), the node effect
"Effects/NewMapNodePyro.xml", the end-of-game dialog "UI/EndGameDlg.xml", their
pictures in Textures/map.atlas (the shelf's board too) and the page backgrounds
(each page with levels its own scene, its trail through its own stones).
Depths: the map 1000-1999 (pages 1000, clouds 1100, nodes 1200, buttons and
shelf 1300, fader 1900), the end dialog 2000-2099, over the map, as a root view
of its own."""
import math

from . import atlas
from .draw import Canvas, png_bytes, rgba
from .textstyle import text
from .xmlout import E, utf8_bytes

MAP_ATLAS = "Textures/map.atlas"
PAGE_BACK = "Textures/bg/map%d.png"
EMPTY_BACK = "Textures/bg/mapblank.png"
SOUNDS = E("Sounds", Click="Sounds/ui/click.wav", Hover="Sounds/ui/hover.wav")
PAGES = 6
MAP_DEPTH, CLOUD_DEPTH, NODE_DEPTH, BUTTON_DEPTH, FADE_DEPTH = 1000, 1100, 1200, 1300, 1900
END_DEPTH = 2000
# Levels by page: pages 0 and 1 hold four levels each, the other pages none. Level k is
# the k-th node counted page by page.
# Each page's stones run left to right, up and down by turns: the trail from one to the next
# never heads back past a stone or across itself.
NODES = [[(240, 480), (450, 310), (650, 450), (830, 270)], [(200, 520), (420, 360), (640, 480), (840, 280)],
         [], [], [], []]
# How far (points) the trail bows up midway between two stones.
TRAIL_BOW = 60
# Points the scripted runs click (also written to .positions).
PAGE_BUTTON0 = (432, 724)
PAGE_BUTTON1 = (488, 724)
PREV_MAP, NEXT_MAP = (56, 384), (968, 384)
PLAY = (880, 704)
MAIN_MENU = (128, 704)
END_OK = (512, 470)
CLOUD_KINDS = [  # (picture, size, speed, start count, period, heights)
    ("cloud0", (192, 88), "28", "2", "7 12", "70 170"),
    ("cloud1", (256, 112), "18", "1.5", "11 18", "40 120"),
    ("cloud2", (128, 56), "40", "1", "5 9", "150 260"),
]
# The map fills in the level (the saved one, the one to start) and its page, both counted from 1.
CONTINUE_QUESTION = ("You have a saved game of level {level} (page {page}). Carry on where you left it? "
                     "No deletes the saved game.")
BEGIN_QUESTION = "Start level {level} (page {page})? A saved game, if you have one of another level, is dropped."
END_TEXT = "You have won every level of Quillmoor. Well done!"
HINT = "Click a stone to pick a level, then press Play now."
INK = "3A2A1A"
LOCK = "5A5A5A"  # the padlock of whatever is not open yet
# The shelf's board along the top edge: centre and size.
SHELF_CENTRE, SHELF_SIZE = (634, 36), (620, 56)
# The board is wider than the map's sheet, so the sheet holds it in pieces of this width, each drawn
# 1:1 beside the last: the board costs no texture of its own and no switch to one.
SHELF_PIECE = 310


def M(name):
    return MAP_ATLAS + ":" + name


def pair(p):
    return "%d %d" % p


def frames(name):
    """The four looks of an animated button, frames of one atlas animation."""
    return dict(Picture=M(name + ".png"), anim_columns="4", frames_count="4", frame_normal="0", frame_hover="1",
                frame_pressed="2", frame_disabled="3")


# --- pictures ---------------------------------------------------------------------

def node_picture(fill, edge, mark=None, selected=False):
    """A round stepping stone; the mark tells the result. A selected won stone
    keeps its mark inside the selection's orange ring."""
    c = Canvas(64, 64)
    c.ellipse(6, 10, 62, 62, rgba("000000", 0.3))
    c.ellipse(2, 2, 58, 58, c.gradient(fill[0], fill[1]))
    c.outline("ellipse", 2, 2, 58, 58, 3, edge)
    if mark == "star":
        pts = []
        for i in range(10):
            r = 18 if i % 2 == 0 else 8
            a = -math.pi / 2 + i * math.pi / 5
            pts.append((30 + r * math.cos(a), 30 + r * math.sin(a)))
        c.polygon(pts, "FFFFFF")
    elif mark == "tick":
        c.line([(18, 30), (27, 40), (43, 20)], 5, "FFFFFF")
    elif mark == "lock":
        c.rect(20, 28, 40, 44, LOCK)
        c.outline("ellipse", 23, 16, 37, 36, 3, LOCK)
    elif mark == "dot":
        c.ellipse(22, 22, 38, 38, "FFFFFF")
    elif mark == "ring":
        c.outline("ellipse", 10, 10, 50, 50, 4, "FFFFFF")
        c.ellipse(24, 24, 36, 36, "FFFFFF")
    if selected:
        c.outline("ellipse", 0, 0, 62, 62, 6, "E0602A")
        c.outline("ellipse", 5, 5, 57, 57, 2, "FFFFFF")
    return c.finish()


MEDALS = {  # name: fill, edge, mark
    "gold": (("FFE680", "D9A400"), "7A5A10", "star"),
    "silver": (("F2F4F6", "A8AEB4"), "5A6068", "star"),
    "completed": (("9ED88A", "4C9A40"), "2E5A24", "tick"),
}


def node_pictures():
    medals = {}
    for name, (fill, edge, mark) in MEDALS.items():
        medals["node_" + name] = node_picture(fill, edge, mark)
        medals["node_%s_selected" % name] = node_picture(fill, edge, mark, selected=True)
    return dict(medals, **{
        "node_new": node_picture(("8CC0F0", "3A78C0"), "E8F0FF", "dot"),
        "node_selected": node_picture(("FFB070", "E0602A"), "FFFFFF", "ring"),
        "node_disabled": node_picture(("C0C0C0", "808080"), "505050", "lock"),
    })


def button_look(w, h, state, shape):
    """One frame of a map button: normal, hover, pressed or disabled."""
    fill = {0: ("F4E2B0", "C89A50"), 1: ("FFF2C8", "E0B060"), 2: ("C89A50", "A07838"), 3: ("C8C8C8", "909090")}
    edge = "5A3A1A" if state != 3 else "606060"
    c = Canvas(w, h)
    dy = 2 if state == 2 else 0
    if state == 3:
        # Locked: the padlock of the locked stones, in place of the mark.
        c.ellipse(2, 2, w - 2, h - 2, c.gradient(*fill[state]))
        c.outline("ellipse", 2, 2, w - 2, h - 2, 3, edge)
        s = w / 64.0
        c.outline("ellipse", w / 2 - 7 * s, h / 2 - 14 * s, w / 2 + 7 * s, h / 2 + 6 * s, max(2, 3 * s), LOCK)
        c.rect(w / 2 - 10 * s, h / 2 - 2 * s, w / 2 + 10 * s, h / 2 + 14 * s, LOCK)
    elif shape == "page":
        c.ellipse(2, 2 + dy, w - 2, h - 2, c.gradient(*fill[state]))
        c.outline("ellipse", 2, 2 + dy, w - 2, h - 2, 3, edge)
        c.rect(w / 2 - 8, h / 2 - 8 + dy, w / 2 + 8, h / 2 + 8 + dy, edge)
    else:
        c.ellipse(2, 2 + dy, w - 2, h - 2, c.gradient(*fill[state]))
        c.outline("ellipse", 2, 2 + dy, w - 2, h - 2, 3, edge)
        tip, back = (w - 16, 16) if shape == "next" else (16, w - 16)
        c.polygon([(tip, h / 2 + dy), (back, 16 + dy), (back, h - 16 + dy)], edge)
    return c.finish()


def cloud(w, h, shade):
    c = Canvas(w, h)
    for x, y, r in ((0.3, 0.6, 0.28), (0.55, 0.45, 0.36), (0.78, 0.62, 0.24), (0.5, 0.7, 0.3)):
        cx, cy, rr = x * w, y * h, r * w * 0.5
        c.ellipse(cx - rr * 1.2, cy - rr, cx + rr * 1.2, min(h, cy + rr), rgba(shade, 0.85))
    return c.finish()


def map_pictures():
    p = node_pictures()
    for state in range(4):
        p["page#%d.png" % state] = button_look(48, 48, state, "page")
        p["next#%d.png" % state] = button_look(64, 64, state, "next")
        p["prev#%d.png" % state] = button_look(64, 64, state, "prev")
    for i, (name, size, *_rest) in enumerate(CLOUD_KINDS):
        p[name] = cloud(size[0], size[1], ("FFFFFF", "E8EEF4", "F4F0F8")[i])
    fade = Canvas(8, 8, supersample=1)
    fade.rect(0, 0, 8, 8, "101820")
    p["fade"] = fade.finish()
    # The shelf's pictures: the levels bar over its trough.
    meter = Canvas(128, 16)
    meter.panel(0, 0, 128, 16, 6, 2, "2E5A24", "B0E890", "4C9A40")
    p["meter"] = meter.finish()
    trough = Canvas(128, 16)
    trough.panel(0, 0, 128, 16, 6, 2, "7A5A30", "C8B088", "E0CCA0")
    p["trough"] = trough.finish()
    for i in range(3):
        flag = Canvas(32, 32)
        flag.rect(6, 4, 9, 30, "5A3A1A")
        wave = 3 * math.sin(i * 2 * math.pi / 3)
        flag.polygon([(9, 5), (28, 8 + wave), (9, 18)], "E04040")
        p["flag%d" % i] = flag.finish()
    panel = Canvas(96, 64)
    panel.panel(1, 1, 95, 63, 14, 3, "7A5A30", "F6EAD0", "D8C090")
    p["end_panel"] = panel.finish()
    return p


# Each page's scene: sky, hills (far, near, front), the trees' crowns and trunks, the trail.
SCENES = [
    dict(sky=("9CC8EC", "E8F2FA"), hills=("F4F8FC", "E4EEF6", "FFFFFF"), crown="2E5A44", trunk="5A3A1A",
         trail="8A6A4A"),  # a winter valley
    dict(sky=("A8D0F0", "F4EED8"), hills=("B8D890", "A0C878", "C8E0A0"), crown="3C7A34", trunk="6A4A2A",
         trail="8A5A32"),  # a summer valley by the town
]


def page_background(page):
    """Page page's scene: hills, trees and a dotted trail from its first stone through each of its
    stones in order."""
    scene = SCENES[page % len(SCENES)]
    w, h = 512, 384
    c = Canvas(w, h, supersample=2)
    c.rect(0, 0, w, h, c.gradient(scene["sky"][0], scene["sky"][1], 0, 200))
    far, near, front = scene["hills"]
    c.ellipse(-100, 150, 320, 460, far)
    c.ellipse(200, 120, 640, 470, near)
    c.ellipse(60, 250, 520, 520, front)
    for i in range(14):
        x, y = 20 + (i * 71 + page * 37) % 480, 150 + (i * 43 + page * 29) % 160
        c.polygon([(x, y - 28), (x - 12, y), (x + 12, y)], scene["crown"])
        c.rect(x - 2, y, x + 2, y + 6, scene["trunk"])
    for way in trails(page):
        for x, y in way:
            x, y = x / 2, y / 2  # the picture is drawn at half size
            c.ellipse(x - 3, y - 2, x + 3, y + 2, rgba(scene["trail"], 0.8))
    return c.finish()


def trail_points(a, b):
    """The dots of the trail from stone a to stone b (screen points, the stones left out): an arc that
    bows up between them."""
    (x0, y0), (x1, y1) = a, b
    return [(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t - TRAIL_BOW * math.sin(t * math.pi)))
            for t in (i / 12.0 for i in range(1, 12))]


def trails(page):
    """The dots of each way of page's trail, from each stone to the next."""
    return [trail_points(a, b) for a, b in zip(NODES[page], NODES[page][1:])]


def trail(page):
    """The page's trail as the map's data keeps it beside its background: one "Way" per step from a
    stone to the next, its dots in order. The game draws it from the picture; the data check reads it."""
    return E("Trail", *[E("Way", *[E("P", pos=pair(p)) for p in way]) for way in trails(page)])


def empty_background():
    """A plain sky for the pages that hold no levels yet."""
    c = Canvas(64, 48, supersample=1)
    c.rect(0, 0, 64, 48, c.gradient("9CC8EC", "E8F2FA"))
    return c.finish()


def shelf_back():
    """The board the shelf's counts stand on, drawn at its size on the screen."""
    w, h = SHELF_SIZE
    c = Canvas(w, h)
    c.panel(1, 1, w - 1, h - 1, 14, 3, "7A5A30", "F6EAD0", "E0CCA0")
    return c.finish()


def shelf_pieces():
    """The board cut into pieces left to right, ids shelf0, shelf1, ... (placed after the map's other
    pictures in the sheet, which keeps every other frame where it was)."""
    board = shelf_back()
    w, h = SHELF_SIZE
    return {"shelf%d" % i: board.crop((x, 0, min(w, x + SHELF_PIECE), h))
            for i, x in enumerate(range(0, w, SHELF_PIECE))}


def shelf_board(depth):
    """The board's pieces as pictures, side by side over the board's place."""
    (cx, cy), (w, h) = SHELF_CENTRE, SHELF_SIZE
    left = cx - w // 2
    items = []
    for i, x in enumerate(range(0, w, SHELF_PIECE)):
        pw = min(w, x + SHELF_PIECE) - x
        items.append(E("Item", Class="Picture", Tag="Shelf%d" % i, Visible="1",
                       position="%g %d" % (left + x + pw / 2, cy), size="%d %d" % (pw, h), deep=str(depth),
                       Picture=M("shelf%d" % i)))
    return items


# --- layouts ----------------------------------------------------------------------

def anim_text_button(name, label, point, depth, size="128 48", **more):
    return E(name, E("Text", color_hover="FFF2C4", color_disabled="B0B0B0", offset_pressed="0 2", **text(label)),
             SOUNDS, Visible="1", Enable="1", Picture="UI/art/button.png", anim_columns="4", frames_count="4",
             frame_normal="0", frame_hover="1", frame_pressed="2", frame_disabled="3", position=pair(point),
             size=size, deep=str(depth), **more)


def shelf():
    """What the map knows, on a board along the top edge, over the clouds: the
    page (a waving flag, "Page", the page of the pages with levels), the levels
    won (a count and a bar) and the gold medals (a gold stone and a count). The
    map fills the tagged counts; the captions are plain texts."""
    d, y = BUTTON_DEPTH, SHELF_CENTRE[1]
    ink = dict(Color=INK)
    count = dict(Localized="0", Color=INK)
    items = shelf_board(d - 1) + [
        E("Item", Class="TextureAnimation", Tag="Flag", Visible="1", position="358 %d" % y, size="32 32",
          deep=str(d), Picture=M("flag0"), Picture1=M("flag1"), Picture2=M("flag2"), anim_length="0.6",
          PlayAnimation="1", anim_loop="1"),
        E("Item", Class="Text", Tag="PageCaption", position="404 %d" % y, deep=str(d), **text("Page", **ink)),
        E("Item", Class="Text", Tag="PageNumber", position="462 %d" % y, deep=str(d), **text("1 / 1", **count)),
        E("Item", Class="Text", Tag="LevelsCaption", position="560 %d" % y, deep=str(d),
          **text("Levels won", **ink)),
        E("Item", Class="PriceText", Tag="LevelsWon", position="652 %d" % y, deep=str(d), DegreeOffset="4",
          **text("0 / 0", **count)),
        E("Item", Class="Picture", Tag="LevelsTrough", Visible="1", position="744 %d" % y, size="110 14",
          deep=str(d), Picture=M("trough")),
        E("Item", Class="ProgressFloat", Tag="LevelsBar", Visible="1", position="744 %d" % y, size="110 14",
          deep=str(d + 1), Picture=M("meter"), ProgressMaxValue="1", ProgressCurrentValue="0", Side="1"),
        E("Item", E("Coin", Visible="1", position="-48 0", size="32 32", deep=str(d + 1), Picture=M("node_gold")),
          Class="TextMoney", Tag="Medals", position="896 %d" % y, deep=str(d), **text("0 / 0", **count)),
        # Untagged: it deletes itself once melted, and the form's table would keep its address.
        E("Item", Class="MeltingText", position="512 668", deep=str(d), Lifespan="6", Speed="8",
          ShowingTime="4", **text(HINT, **ink)),
    ]
    return items


def node_button():
    return E("NodeButton", SOUNDS, Visible="1", Enable="1", size="64 64", deep=str(NODE_DEPTH),
             Picture=M("node_new"), frame_normal="0", frame_hover="0", frame_pressed="0", frame_disabled="0",
             PictureGold=M("node_gold"), PictureSilver=M("node_silver"), PictureCompleted=M("node_completed"),
             PictureNew=M("node_new"), PictureSelected=M("node_selected"), PictureDisabled=M("node_disabled"),
             PictureGoldSelected=M("node_gold_selected"), PictureSilverSelected=M("node_silver_selected"),
             PictureCompletedSelected=M("node_completed_selected"))


def clouds():
    layer = E("Clouds", Visible="1", Enable="1")
    for t, (_name, _size, _speed, start, period, heights) in enumerate(CLOUD_KINDS):
        layer.attrs += [("MaxStartClouds%d" % t, start), ("Period%d" % t, period), ("YInterval%d" % t, heights)]
    for t, (name, size, speed, *_rest) in enumerate(CLOUD_KINDS):
        layer.add(E("Cloud", Visible="1", size=pair(size), deep=str(CLOUD_DEPTH + t), Picture=M(name),
                    Speed=speed, type=str(t)))
    return layer


def level_map():
    # No size: the root has no picture, and an area without a texture draws white.
    root = E("Map", Visible="1", Enable="1", position="512 384", size="0 0", deep=str(MAP_DEPTH),
             EffectTime="0.8", LeftXOffset="-512", RightXOffset="1536")
    root.add(anim_text_button("MainMenu", "Main menu", MAIN_MENU, BUTTON_DEPTH, size="160 48", Class="TextAnimButton",
                              Tag="MainMenuButton"))
    for item in shelf():
        root.add(item)
    for i, point in enumerate((PAGE_BUTTON0, PAGE_BUTTON1)):
        root.add(E("MapButton%d" % i, SOUNDS, Visible="1", Enable="1", position=pair(point), size="48 48",
                   deep=str(BUTTON_DEPTH), SelectScale="1.25", UnselectScale="1", ScaleTime="0.3", **frames("page")))
    for page, nodes in enumerate(NODES):
        root.add(E("Nodes%d" % page, *[E("Node", pos=pair(p), deep=str(NODE_DEPTH)) for p in nodes]))
    root.add(E("NextMap", SOUNDS, Visible="1", Enable="1", position=pair(NEXT_MAP), size="64 64",
               deep=str(BUTTON_DEPTH), **frames("next")))
    root.add(E("PrevMap", SOUNDS, Visible="1", Enable="1", position=pair(PREV_MAP), size="64 64",
               deep=str(BUTTON_DEPTH), **frames("prev")))
    root.add(anim_text_button("Play", "Play", PLAY, BUTTON_DEPTH))
    root.add(node_button())
    maps = E("Maps")
    first = 0
    for page, nodes in enumerate(NODES):
        # An empty page keeps the range "next level, one before it".
        back = PAGE_BACK % page if nodes else EMPTY_BACK
        row = maps.add(E("Map", E("Back", Visible="0", position="512 384", size="1024 768", deep=str(MAP_DEPTH),
                                   Picture=back),
                         StartIndex=str(first), EndIndex=str(first + len(nodes) - 1)))
        if len(nodes) > 1:
            row.add(trail(page))
        first += len(nodes)
    root.add(maps)
    root.add(E("ContinueGameString", _text=CONTINUE_QUESTION))
    root.add(E("BeginGameString", _text=BEGIN_QUESTION))
    root.add(clouds())
    # Hidden until a fade shows it: the fader starts opaque.
    root.add(E("FadeEffect", Visible="0", position="512 384", size="1024 768", deep=str(FADE_DEPTH),
               Picture=M("fade")))
    return root


def node_effect():
    return E("NewMapNodePyro", Visible="1", Enable="1", deep=str(NODE_DEPTH), pyro_file="Effects/fx/spark.ptfx",
             Loop="1")


def end_game_dialog():
    d = END_DEPTH
    return E("EndGameDlg",
             E("Background", E("Picture", Visible="1", position="512 384", size="480 280", deep=str(d),
                               Picture=M("end_panel"))),
             # The medallion: the game shows in it the stone of what the player won on every level.
             E("Medal", Visible="1", position="512 280", size="64 64", deep=str(d + 1), Picture=M("node_completed")),
             E("Text", position="512 370", size="400 80", deep=str(d + 1), WrapText="1", Interlinear="24",
               **text(END_TEXT, Color="3A2A1A")),
             anim_text_button("OkBtn", "OK", END_OK, d + 2),
             Visible="1", Enable="1")


LAYOUTS = {
    "Map/Map.xml": (level_map, "The level map: pages 0 and 1 hold four levels each; pages 2 to 5 wait empty."),
    "Effects/NewMapNodePyro.xml": (node_effect, "The sparks on the selected level's stone."),
    "UI/EndGameDlg.xml": (end_game_dialog, "Shown once a player has won the last level."),
}


def positions():
    """("name", point) of every point the scripted runs click on these screens."""
    points = [("map.node%d" % k, p) for k, p in enumerate(p for page in NODES for p in page)]
    return points + [("map.play", PLAY), ("map.next", NEXT_MAP), ("map.prev", PREV_MAP),
                     ("map.page0", PAGE_BUTTON0), ("map.page1", PAGE_BUTTON1), ("map.main_menu", MAIN_MENU), ("end_game.ok", END_OK)]


def build():
    files = {}
    art = atlas.pack(map_pictures(), "Textures/map.png", width=512, after=shelf_pieces())
    files[MAP_ATLAS], files["Textures/map.png"] = art.document, png_bytes(art.image)
    for page, nodes in enumerate(NODES):
        if nodes:
            files[PAGE_BACK % page] = png_bytes(page_background(page))
    files[EMPTY_BACK] = png_bytes(empty_background())
    for path, (make, comment) in LAYOUTS.items():
        files[path] = utf8_bytes(make(), comment + " Written by tools/gen_data.py.")
    return files
