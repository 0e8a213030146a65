"""How the units look: the unit sprites packed into Textures/units.atlas (frames
of an animation named "<name>#<i>.png"), one view description per unit type
(Units/<type>.xml), the two templates the piles and tools copy
(Units/_Pile.xml, Units/_Tool.xml) and the resource icons
(Units/Icons/<resource>.jpg). Every kind of view state appears at least once."""
import io
import math

from PIL import Image

from . import atlas
from .draw import Canvas, jpeg_bytes, png_bytes
from .gameconfig import RESOURCES, TOOLS, unit_types
from .xmlout import E, utf8_bytes

UNITS_ATLAS = "Textures/units.atlas"
RES_COLOURS = {"Money": "F2C230", "Steel": "8FA3B5", "Accum": "4FC36A", "Cement": "B8B0A0", "Hardware": "C0703A",
               "Brick": "B5452F"}
HERO_DIRECTIONS = 5
# The running bonus's badge (a square) and its bar, and the points between them and above them.
BONUS_BADGE, BONUS_BAR, BONUS_ROW_GAP = 32, (64, 8), 6
# Sound ids the view states name; the sound table declares each (gamesounds.py).
STATE_SOUNDS = ["hero_step", "hero_dig", "rocks_crack", "mill_turn", "fire_crackle", "puppy_bark", "base_land",
                "pile_pick"]


def sprite(name):
    return UNITS_ATLAS + ":" + name


# --- pictures ---------------------------------------------------------------------

def figure(colour, lean=0.0, arm=0.0, cap="2E5A88", frame=0):
    """A little worker: head, cap, body and legs, leaning and swinging."""
    c = Canvas(32, 40)
    step = 3 if frame % 2 else -3
    c.line([(16, 27), (12 + step, 38)], 3, "3A3A3A")
    c.line([(16, 27), (20 - step, 38)], 3, "3A3A3A")
    c.rounded_rect(10 + lean, 14, 22 + lean, 29, 4, colour)
    c.line([(12 + lean, 17), (4 + lean + arm, 24 - arm)], 3, colour)
    c.line([(20 + lean, 17), (28 + lean - arm, 24 + arm)], 3, colour)
    c.ellipse(11 + lean, 3, 21 + lean, 14, "F1C9A0")
    c.rect(10 + lean, 2, 22 + lean, 7, cap)
    return c.finish()


def block(fill, edge, w=40, h=40, roof=None, door=None):
    c = Canvas(w, h)
    top = 12 if roof else 4
    c.rect(4, top, w - 4, h - 2, fill)
    c.outline("rect", 4, top, w - 4, h - 2, 2, edge)
    if roof:
        c.polygon([(1, top + 1), (w / 2, 1), (w - 1, top + 1)], roof)
    if door:
        c.rect(w / 2 - 5, h - 14, w / 2 + 5, h - 2, door)
    return c.finish()


def pile(colour):
    c = Canvas(32, 32)
    for i, (x, y) in enumerate(((6, 18), (16, 18), (11, 10), (21, 12))):
        c.ellipse(x - 2, y - 2, x + 10, y + 10, colour)
        c.outline("ellipse", x - 2, y - 2, x + 10, y + 10, 1, "402A10")
    return c.finish()


def tool(kind):
    c = Canvas(24, 24)
    if kind == "Shovel":
        c.line([(4, 20), (16, 8)], 3, "7A5A30")
        c.polygon([(14, 4), (22, 2), (20, 10)], "A0A8B0")
    elif kind == "Hammer":
        c.line([(4, 20), (14, 10)], 3, "7A5A30")
        c.rect(10, 2, 22, 10, "6B6B6B")
    elif kind == "Hose":
        c.line([(2, 20), (8, 8), (16, 16), (22, 4)], 3, "C03030")
    elif kind == "Wrench":
        c.line([(4, 20), (16, 8)], 4, "8F98A0")
        c.ellipse(13, 1, 23, 11, "8F98A0")
        c.ellipse(16, 4, 20, 8, (0, 0, 0, 0))
    else:
        c.ellipse(2, 2, 22, 22, (120, 180, 255, 120))
        c.ellipse(8, 8, 16, 16, (200, 230, 255, 200))
    return c.finish()


def rocks(cracked=0):
    c = Canvas(40, 32)
    for x, y, r in ((12, 20, 10), (26, 18, 11), (19, 10, 8)):
        c.ellipse(x - r, y - r, x + r, y + r, "8A8478")
        c.outline("ellipse", x - r, y - r, x + r, y + r, 2, "4E4A42")
    for i in range(cracked):
        c.line([(8 + 8 * i, 6), (12 + 8 * i, 20), (8 + 8 * i, 30)], 2, "2E2A22")
    return c.finish()


def wheel(turn):
    c = Canvas(32, 32)
    c.outline("ellipse", 3, 3, 29, 29, 3, "6A4A2A")
    for k in range(4):
        a = turn * math.pi / 8 + k * math.pi / 4
        c.line([(16 - 13 * math.cos(a), 16 - 13 * math.sin(a)), (16 + 13 * math.cos(a), 16 + 13 * math.sin(a))], 2,
               "6A4A2A")
    return c.finish()


def broken_wheel():
    """The mill's wheel stopped askew: a third of its rim gone, spokes snapped, a piece hanging loose."""
    c = Canvas(32, 32)
    rim = [(16 + 13 * math.cos(math.radians(d)), 16 + 13 * math.sin(math.radians(d))) for d in range(-30, 220, 10)]
    c.line(rim, 3, "5E4428")
    for d, reach in ((20, 13), (65, 13), (110, 7), (155, 13)):
        a = math.radians(d)
        c.line([(16, 16), (16 + reach * math.cos(a), 16 + reach * math.sin(a))], 2, "5E4428")
    c.line([(5, 18), (3, 30)], 2, "5E4428")
    c.ellipse(13, 13, 19, 19, "3A2A18")
    return c.finish()


def broken_mill():
    """The mill's house (mill_body.png's shape) broken: darker, cracked, its roof holed, a plank
    nailed across and one fallen at its foot."""
    c = Canvas(48, 48)
    c.rect(4, 12, 44, 46, "8E8266")
    c.outline("rect", 4, 12, 44, 46, 2, "3A2A14")
    c.polygon([(1, 13), (24, 1), (47, 13)], "4E3220")
    c.polygon([(7, 10), (14, 6), (16, 11), (10, 13)], "1E1810")
    c.line([(9, 16), (13, 23), (10, 29), (14, 36)], 2, "2A2014")
    c.line([(39, 18), (35, 26), (38, 31)], 2, "2A2014")
    c.line([(6, 30), (42, 24)], 3, "6A5232")
    c.line([(30, 46), (41, 43)], 2, "6A5232")
    return c.finish()


def raised_mill():
    """The raised mill's house: the mill's timber house on a stone floor, a loft hatch and sacks
    at the door, roofed in the mill's brown where the base's roofs are red."""
    c = Canvas(48, 48)
    c.rect(3, 28, 45, 47, "9A948A")
    for y in (33, 38, 43):
        c.line([(3, y), (45, y)], 1, "6E6A62")
    c.outline("rect", 3, 28, 45, 47, 2, "4E4A42")
    c.rect(7, 12, 41, 29, "C8B890")
    c.outline("rect", 7, 12, 41, 29, 2, "5A4020")
    c.polygon([(3, 13), (24, 0), (45, 13)], "7A4A2A")
    c.rect(19, 35, 29, 47, "5A4020")
    c.rect(32, 16, 38, 23, "3A2A18")
    c.ellipse(5, 40, 13, 47, "E8E0C8")
    c.ellipse(35, 40, 43, 47, "E8E0C8")
    return c.finish()


def puppy(spots):
    c = Canvas(32, 24)
    c.ellipse(4, 8, 24, 20, "E8D8B8")
    c.ellipse(18, 2, 30, 14, "E8D8B8")
    c.ellipse(24, 6, 27, 9, "202020")
    c.line([(8, 19), (8, 23)], 2, "E8D8B8")
    c.line([(20, 19), (20, 23)], 2, "E8D8B8")
    if spots:
        for x, y in ((8, 10), (14, 13), (21, 4)):
            c.ellipse(x, y, x + 5, y + 4, "6A4A2A")
    return c.finish()


def tree(angle):
    c = Canvas(40, 48)
    c.rect(17, 30, 23, 47, "6A4A2A")
    shift = {0: 0, 90: 5, 180: 0, 270: -5}[angle]
    c.ellipse(4 + shift, 2, 36 + shift, 34, "3E8A3A" if angle < 180 else "2E6E2E")
    if angle in (90, 270):
        c.ellipse(12 - shift, 10, 24 - shift, 22, "5AAA50")
    return c.finish()


def unit_pictures():
    p = {"hero_idle.png": figure("3F7FBF")}
    for d in range(HERO_DIRECTIONS):
        for f in range(2):
            p["hero_walk%d#%d.png" % (d, f)] = figure("3F7FBF", lean=2 - d, frame=f)
    for work, arm in (("dig", 6), ("hammer", -4), ("spray", 2), ("carry", 8)):
        for f in range(2):
            p["hero_%s#%d.png" % (work, f)] = figure("3F7FBF", arm=arm * (1 if f else -1), frame=f)
    for f in range(4):
        p["hero_cheer%d.png" % f] = figure("3F7FBF", arm=-8, lean=(f - 1.5) * 2, cap="D04040")
    for lv, roof in enumerate(("B04030", "C06030", "D08030")):
        p["base_%d.png" % lv] = block("D8C8A0", "5A4020", w=48, h=48, roof=roof, door="6A4A2A")
    for name in TOOLS:
        p["tool_%s.png" % name.lower()] = tool(name)
    p["rocks.png"] = rocks()
    for f in range(4):
        p["rocks_clear#%d.png" % f] = rocks(f)
    for name in RESOURCES:
        p["pile_%s.png" % name.lower()] = pile(RES_COLOURS[name])
    road = Canvas(32, 32)
    road.outline("rect", 2, 6, 30, 26, 2, "8A6A40")
    p["road_0.png"] = road.finish()
    road = Canvas(32, 32)
    for x in range(2, 30, 6):
        road.rect(x, 6, x + 4, 26, "A07A48")
    p["road_1.png"] = road.finish()
    site = Canvas(48, 40)
    site.outline("rect", 4, 8, 44, 38, 2, "8A6A40")
    site.line([(4, 38), (44, 8)], 2, "8A6A40")
    p["mill_site.png"] = site.finish()
    p["mill_body.png"] = block("C8B890", "5A4020", w=48, h=48, roof="7A4A2A")
    p["mill_broken.png"] = broken_mill()
    p["mill_big.png"] = raised_mill()
    for f in range(4):
        p["mill_wheel#%d.png" % f] = wheel(f)
    p["mill_wheel_broken.png"] = broken_wheel()
    p["house.png"] = block("E0D0B0", "5A4020", roof="3A6AA0", door="6A4A2A")
    p["house_burnt.png"] = block("4A4038", "202020", roof="2A2420")
    fire = Canvas(32, 32)
    fire.polygon([(6, 30), (10, 12), (16, 20), (20, 4), (26, 30)], "F07020")
    p["fire.png"] = fire.finish()
    broken = Canvas(32, 32)
    broken.line([(4, 28), (14, 14), (10, 10), (28, 4)], 3, "606060")
    p["damaged.png"] = broken.finish()
    p["puppy.png"] = puppy(False)
    p["puppy_spotted.png"] = puppy(True)
    p["hospital_0.png"] = block("C8C8C8", "707070", w=48, h=40)
    hosp = Canvas(48, 40)
    hosp.rect(4, 4, 44, 38, "F4F4F4")
    hosp.outline("rect", 4, 4, 44, 38, 2, "707070")
    hosp.rect(20, 10, 28, 32, "D03030")
    hosp.rect(13, 17, 35, 25, "D03030")
    p["hospital_1.png"] = hosp.finish()
    bonus = Canvas(32, 32)
    bonus.ellipse(2, 2, 30, 30, "F4D040")
    bonus.polygon([(18, 4), (8, 18), (15, 18), (12, 28), (24, 12), (17, 12)], "FFFFFF")
    p["bonus_speed.png"] = bonus.finish()
    for angle in (0, 90, 180, 270):
        p["tree_%d.png" % angle] = tree(angle)
    return p


def icon(name):
    c = Canvas(32, 32, background="2A3440")
    c.ellipse(4, 4, 28, 28, RES_COLOURS[name])
    c.outline("ellipse", 4, 4, 28, 28, 2, "FFFFFF")
    return c.finish()


def icon_file(name):
    return jpeg_bytes(icon(name))


def decoded_icon(name):
    """The icon's pixels as the game decodes its file: a copy packed into another sheet shows the same."""
    return Image.open(io.BytesIO(icon_file(name))).convert("RGBA")


# --- view descriptions ------------------------------------------------------------

def anim(name, frames, length="0.5", **more):
    a = {"Picture": sprite(name + ".png"), "frames_count": str(frames), "anim_columns": str(frames),
         "anim_rows": "1", "anim_length": length, "PlayAnimation": "1", "anim_loop": "1"}
    a.update(more)
    return a


def single(name, picture, size, **more):
    a = {"Name": name, "Picture": sprite(picture), "size": size}
    a.update(more)
    return E("S", **a)


def matrix(*rows):
    return E("UpStatesMatrix", *[E("L", **row) for row in rows])


def work_targets():
    """The types a hero works on, each with the look of the work."""
    looks = {"Rocks": "dig", "Road": "hammer", "Mill": "hammer", "House": "spray", "FakeFireBarrier": "spray",
             "FakeDamagedUnit": "hammer", "Puppy": "carry", "Hospital": "carry", "BonusSpeedHero": "carry",
             "Base": "hammer"}
    for r in RESOURCES:
        looks[r] = "carry"
    from . import levels  # the later levels' own types
    looks.update(levels.WORK_LOOKS)
    return looks


def hero_desc():
    walk = E("S", *[E("C", size="32 40", **anim("hero_walk%d" % d, 2, "0.4")) for d in range(HERO_DIRECTIONS)],
             Name="walk", FirstStateAngle="90", Simmetric="1", sound_id="hero_step")
    work = E("S", Name="work")
    for target, look in sorted(work_targets().items()):
        work.add(E("W", Name=target, size="32 40", sound_id="hero_dig" if look == "dig" else "",
                   **anim("hero_" + look, 2, "0.4")))
    cheer = E("S", *[E("R", Name="cheer%d" % f, Picture=sprite("hero_cheer%d.png" % f), size="32 40")
                     for f in range(4)],
              Name="cheer", Rotate="1")
    states = E("ViewStates", single("idle", "hero_idle.png", "32 40"), walk, work, cheer)
    return E("hero", states, matrix(*[dict(idle="idle", move="walk", moveTo="walk", moveBack="walk", carry="walk",
                                           harvest="work", upgrade="work", produce="cheer") for _ in range(3)]),
             name="hero", progressOffset="0 -30", goalTickOffset="0 -30", upgradeButtonOffset="-1000 -1000")


def base_desc():
    states = E("ViewStates", *[single("level%d" % i, "base_%d.png" % i, "48 48", sound_id="base_land" if i == 0
                                      else "") for i in range(3)])
    return E("Base", E("UpgradeButtons", E("P", pos="30 -36"), E("P", pos="30 -40"), E("P", pos="30 -44")),
             E("UpgradeIndicators", E("P", pos="-30 -30"), E("P", pos="-30 -34"), E("P", pos="-30 -38")),
             E("Selection", E("S", number="1", pos="0 8")), states,
             matrix(*[dict(idle="level%d" % i, falling="level0", upgrade="level%d" % i) for i in range(3)]),
             name="Base", upgradeButtonOffset="30 -36", upgradeIndicatorOffset="-30 -30", progressOffset="0 -40",
             goalTickOffset="0 -44")


def tool_desc(name):
    return E(name, E("ViewStates", E("S", Picture=sprite("tool_%s.png" % name.lower()))), copy="Units/_Tool.xml|",
             name=name)


def pile_desc(name):
    return E(name, E("ViewStates", E("S", Picture=sprite("pile_%s.png" % name.lower()))), copy="Units/_Pile.xml|",
             name=name)


def template(name, size, sound=""):
    attrs = {"Name": "idle", "Picture": sprite("tool_shovel.png"), "size": size}
    if sound:
        attrs["sound_id"] = sound
    return E(name, E("ViewStates", E("S", **attrs)), matrix(dict(idle="idle")), name="template",
             progressOffset="0 -24", goalTickOffset="0 -24", upgradeButtonOffset="-1000 -1000")


def rocks_desc():
    clear = E("S", E("P", Name="crack", size="40 32", Cycles="2 3", **anim("rocks_clear", 4, "0.6")),
              Name="clearing", PlayCycles="1", sound_id="rocks_crack")
    return E("Rocks", E("Selection", E("S", number="2", pos="0 6")),
             E("ViewStates", single("idle", "rocks.png", "40 32"), clear,
               single("rubble", "rocks_clear#3.png", "40 32")),
             matrix(dict(idle="idle", upgrade="clearing"), dict(idle="rubble")),
             name="Rocks", progressOffset="0 -26", goalTickOffset="0 -26", upgradeButtonOffset="-1000 -1000")


def road_desc():
    return E("Road", E("ViewStates", single("plan", "road_0.png", "32 32"), single("bridge", "road_1.png", "32 32")),
             matrix(dict(idle="plan", upgrade="plan"), dict(idle="bridge")),
             name="Road", progressOffset="0 -22", goalTickOffset="0 -22", upgradeButtonOffset="-1000 -1000")


def mill_desc():
    # Every look of the built mill is its house with the wheel on top as a part (the view draws the
    # house, the part the wheel): broken, the same house and wheel damaged; raised, a bigger house
    # with a bigger wheel.
    def mill(name, house, wheel, **more):
        return E("S", wheel, Name=name, Complex="1", Picture=sprite(house), size="48 48", **more)

    turning = mill("turning", "mill_body.png",
                   E("P", size="32 32", posoffset="0 -14", deep_offset="1", **anim("mill_wheel", 4, "0.8")),
                   sound_id="mill_turn")
    broken = mill("broken", "mill_broken.png",
                  E("P", Picture=sprite("mill_wheel_broken.png"), size="32 32", posoffset="3 -11", deep_offset="1"))
    big = mill("big", "mill_big.png",
               E("P", size="40 40", posoffset="0 -20", deep_offset="1", **anim("mill_wheel", 4, "0.8")))
    states = E("ViewStates", single("site", "mill_site.png", "48 40"), turning, big, broken)
    return E("Mill", E("UpgradeButtons", E("P", pos="0 -44"), E("P", pos="0 -44"), E("P", pos="0 -44")),
             E("UpgradeIndicators", E("P", pos="-28 -36"), E("P", pos="-28 -36"), E("P", pos="-28 -36")),
             E("Selection", E("S", number="2", pos="0 8")), states,
             matrix(dict(idle="site", upgrade="site"), dict(idle="turning", produce="turning", upgrade="turning",
                                                            damageIdle="broken", damageRepair="broken"),
                    dict(idle="big", produce="big")),
             name="Mill", upgradeButtonOffset="0 -44", upgradeIndicatorOffset="-28 -36", progressOffset="0 -34",
             goalTickOffset="0 -40")


def house_desc():
    burning = E("S", E("PyroEffects", E("Pyro", Visible="1", Enable="1", pyro_file="Effects/fx/flame.ptfx",
                                        Loop="1", position="0 -8")),
                Name="burning", Picture=sprite("house.png"), size="40 40", sound_id="fire_crackle")
    return E("House", E("Selection", E("S", number="2", pos="0 8")),
             E("ViewStates", single("idle", "house.png", "40 40"), burning,
               single("burnt", "house_burnt.png", "40 40")),
             matrix(dict(idle="idle", fireIdle="burning", fireDestroy="burning", afterFire="burnt")),
             name="House", progressOffset="0 -30", goalTickOffset="0 -34", upgradeButtonOffset="-1000 -1000")


def puppy_desc():
    look = E("S", E("A", Id="default", Picture=sprite("puppy.png"), size="32 24"),
             E("A", Id="spotted", Picture=sprite("puppy_spotted.png"), size="32 24"),
             Name="look", ById="1", sound_id="puppy_bark")
    return E("Puppy", E("ViewStates", look), matrix(dict(idle="look"), dict(idle="look")),
             name="Puppy", progressOffset="0 -20", goalTickOffset="0 -20", upgradeButtonOffset="-1000 -1000")


def plain_desc(name, rows, states, offset="0 -28"):
    return E(name, E("ViewStates", *states), matrix(*rows), name=name, progressOffset=offset, goalTickOffset=offset,
             upgradeButtonOffset="-1000 -1000")


def tree_desc():
    look = E("S", *[E("A", Angle=str(a), Picture=sprite("tree_%d.png" % a), size="40 48") for a in (0, 90, 180, 270)],
             Name="idle", ByAngles="1")
    return plain_desc("Tree", [dict(idle="idle")], [look])


def descriptions():
    d = {"hero": hero_desc(), "Base": base_desc(), "Rocks": rocks_desc(), "Road": road_desc(), "Mill": mill_desc(),
         "House": house_desc(), "Puppy": puppy_desc(), "Tree": tree_desc()}
    for name in TOOLS:
        d[name] = tool_desc(name)
    for name in RESOURCES:
        d[name] = pile_desc(name)
    d["FakeFireBarrier"] = plain_desc("FakeFireBarrier", [dict(idle="idle")], [single("idle", "fire.png", "32 32")])
    d["FakeDamagedUnit"] = plain_desc("FakeDamagedUnit", [dict(idle="idle")], [single("idle", "damaged.png", "32 32")])
    d["Hospital"] = plain_desc("Hospital", [dict(idle="small"), dict(idle="big")],
                               [single("small", "hospital_0.png", "48 40"), single("big", "hospital_1.png", "48 40")])
    bonus = plain_desc("BonusSpeedHero", [dict(idle="idle")], [single("idle", "bonus_speed.png", "32 32")])
    # The running bonus's badge and bar: a row under the income bar's plate, from its left edge on, clear of
    # its "Income" label. The bar's substrate stands where the bar does: the loader leaves a control it is
    # given no position for at 0 0, across the status panel.
    from .gamescreens import income_plate
    left, top, _, height = income_plate()
    y = top + height + BONUS_ROW_GAP + BONUS_BADGE // 2
    badge_x = left + BONUS_BADGE // 2
    bar = "%d %d" % (left + BONUS_BADGE + BONUS_ROW_GAP + BONUS_BAR[0] // 2, y)
    bonus.add(E("Icon", Visible="1", position="%d %d" % (badge_x, y), size="%d %d" % (BONUS_BADGE, BONUS_BADGE),
                deep="8100", Picture=sprite("bonus_speed.png")))
    bonus.add(E("Progress", E("Substrate", Visible="1", position=bar, size="%d %d" % BONUS_BAR, deep="8099",
                              Picture="Textures/level.atlas:progress_back"),
                Visible="1", position=bar, size="%d %d" % BONUS_BAR, deep="8100",
                Picture="Textures/level.atlas:progress", ProgressMaxValue="1", ProgressCurrentValue="0", Side="0"))
    d["BonusSpeedHero"] = bonus
    from . import levels  # the later levels' own types
    d.update(levels.descriptions())
    missing = sorted(set(n for n, _, _, _ in unit_types()) - set(d))
    assert not missing, missing
    return d


def build():
    files = {}
    art = atlas.pack(unit_pictures(), "Textures/units.png", width=512)
    files[UNITS_ATLAS], files["Textures/units.png"] = art.document, png_bytes(art.image)
    for name, root in descriptions().items():
        files["Units/%s.xml" % name] = utf8_bytes(root, "How the units of type %s look." % name)
    files["Units/_Pile.xml"] = utf8_bytes(template("Pile", "32 32", "pile_pick"), "Template of the resource piles.")
    files["Units/_Tool.xml"] = utf8_bytes(template("Tool", "24 24"), "Template of the tools.")
    for name in RESOURCES:
        files["Units/Icons/%s.jpg" % name] = icon_file(name)
    return files
