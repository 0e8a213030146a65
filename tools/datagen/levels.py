"""The levels after the first two: Levels/n2.xml to n7.xml, each teaching one or
two things and the later ones mixing them, the unit types only they use (with
their pictures in Textures/levels.atlas and their view descriptions), and
".levelscripts", the efficient play of every level that the tests follow.

A script line is "<level>|<step>|<action>|<type>|<nth>|<conditions>": the
action ("click" or "upgrade") goes to the nth unit of the type (in the
level's order) once every condition holds; conditions are ";"-separated:
"now", "idle" (the unit stands idle and unreserved), "pile" (it holds a pile),
"level N" (it has reached level N), "stock NAME N" (the stock holds N),
"after T" (the level clock passed T seconds), "gone TYPE" (no unit of the
type is left), "free" (no order waits or runs)."""
from . import atlas
from .draw import Canvas, png_bytes
from .gameconfig import (CELL, RIVER_X, base_entry, briefing, building, cells, centre, field_cells, level, pair,
                         res_set, tip, E, utf16_bytes, utf8_bytes)

LEVELS_ATLAS = "Textures/levels.atlas"
FIRST = 2  # the levels before these are gameconfig's
COUNT = 8


# --- unit types ------------------------------------------------------------------

def unit_types():
    """(name, category, attributes, upgrade levels), as gameconfig.unit_types."""
    return [
        ("Workshop", "plant", {"Attach": "Hammer"}, [
            level(res_set("UpIn", Money="30"), FreeCell="0", UpgradeTime="4", Selection="2"),
            level(res_set("ResIn", Money="10"), res_set("ResOut", Hardware="3"), FreeCell="0", ProduceTime="5",
                  Selection="2")]),
        ("Well", "quest", {"Attach": "Hammer"}, [
            level(res_set("UpIn", Hardware="3"), FreeCell="0", UpgradeTime="4", Selection="2"),
            level(res_set("AutoResOut", Money="5"), FreeCell="0", Selection="2")]),
        ("PipeStation", "quest", {"Attach": "Wrench"}, [
            level(res_set("UpIn", Hardware="3"), FreeCell="0", UpgradeTime="4", Selection="2"),
            level(FreeCell="0", Selection="2")]),
        ("BarrierFlood", "barrier", {}, [level(FreeCell="0", UpgradeTime="5"), level(FreeCell="1")]),
        ("Ford", "barrierroad", {"Attach": "Shovel"}, [
            level(res_set("UpIn", Money="15"), res_set("ResOut", Brick="4"), FreeCell="0", UpgradeTime="4",
                  Selection="1"),
            level(FreeCell="1")]),
        ("Cart", "transport", {}, [level()]),
        ("Farmhand", "worker", {}, [level()]),
    ]


# How a hero looks while working on each (a hero's "work" sub-state).
WORK_LOOKS = {"Workshop": "hammer", "Well": "hammer", "PipeStation": "hammer", "BarrierFlood": "spray",
              "Ford": "dig", "Cart": "carry", "Farmhand": "carry"}


# --- pictures and looks ----------------------------------------------------------

def _workshop(lit):
    c = Canvas(48, 48)
    c.rect(4, 14, 44, 46, "A88A60" if lit else "8A7A60")
    c.outline("rect", 4, 14, 44, 46, 2, "4A3520")
    c.polygon([(2, 15), (12, 4), (24, 15), (36, 4), (46, 15)], "5A6A7A")
    c.rect(30, 2, 36, 12, "505050")
    if lit:
        c.rect(10, 24, 20, 34, "F4D060")
        c.rect(28, 24, 38, 34, "F4D060")
    return c.finish()


def _site(w=48, h=40):
    c = Canvas(w, h)
    c.outline("rect", 4, 8, w - 4, h - 2, 2, "8A6A40")
    c.line([(4, h - 2), (w - 4, 8)], 2, "8A6A40")
    c.line([(4, 8), (w - 4, h - 2)], 2, "8A6A40")
    return c.finish()


def _well(built):
    c = Canvas(40, 40)
    if not built:
        return _site(40, 40)
    c.ellipse(6, 20, 34, 38, "7A7A80")
    c.ellipse(11, 23, 29, 33, "3060A0")
    c.line([(8, 26), (8, 6)], 3, "6A4A2A")
    c.line([(32, 26), (32, 6)], 3, "6A4A2A")
    c.polygon([(4, 8), (20, 1), (36, 8)], "A04030")
    return c.finish()


def _pipes(built):
    c = Canvas(48, 40)
    c.rect(6, 10, 42, 38, "8F98A0" if built else "6A6A6A")
    c.outline("rect", 6, 10, 42, 38, 2, "303840")
    c.line([(0, 30), (6, 30)], 5, "506070")
    c.line([(42, 30), (48, 30)], 5, "506070")
    c.ellipse(16, 14, 32, 30, "3070C0" if built else "505050")
    return c.finish()


def _flood(frame):
    c = Canvas(32, 32)
    c.rect(0, 0, 32, 32, (60, 120, 200, 200))
    for y in (8, 18, 28):
        off = 4 * frame
        c.line([(0, y), (8 - off, y - 3), (16, y), (24 + off, y - 3), (32, y)], 2, (200, 230, 255, 220))
    return c.finish()


def _ford(built):
    c = Canvas(32, 32)
    c.rect(0, 0, 32, 32, (70, 130, 200, 160))
    if built:
        # Three flat stepping stones across the brook, light with a dark rim: at the
        # field's scale the crossing must read as stone over the water's blue.
        for x in (1, 11, 21):
            c.rounded_rect(x, 5, x + 10, 27, 4, "5A5048")
            c.rounded_rect(x + 2, 7, x + 8, 25, 3, "E8E0CE")
    else:
        c.outline("rect", 2, 6, 30, 26, 2, "8A6A40")
    return c.finish()


def _cart():
    c = Canvas(40, 32)
    c.rect(4, 8, 36, 22, "9A6A3A")
    c.outline("rect", 4, 8, 36, 22, 2, "4A3520")
    c.ellipse(6, 18, 18, 30, "3A3A3A")
    c.ellipse(22, 18, 34, 30, "3A3A3A")
    return c.finish()


def _farmhand():
    c = Canvas(32, 40)
    c.line([(16, 27), (12, 38)], 3, "3A3A3A")
    c.line([(16, 27), (20, 38)], 3, "3A3A3A")
    c.rounded_rect(10, 14, 22, 29, 4, "6A9A3A")
    c.line([(20, 17), (28, 8)], 3, "7A5A30")
    c.ellipse(11, 3, 21, 14, "F1C9A0")
    c.polygon([(6, 6), (16, 0), (26, 6)], "D8C060")
    return c.finish()


def pictures():
    p = {"workshop_site.png": _site(), "workshop.png": _workshop(False), "workshop_busy.png": _workshop(True),
         "well_site.png": _well(False), "well.png": _well(True), "pipes_0.png": _pipes(False),
         "pipes_1.png": _pipes(True), "ford_0.png": _ford(False), "ford_1.png": _ford(True), "cart.png": _cart(),
         "farmhand.png": _farmhand()}
    for f in range(2):
        p["flood#%d.png" % f] = _flood(f)
    return p


def _sprite(name):
    return LEVELS_ATLAS + ":" + name


def _state(name, picture, size, **more):
    return E("S", Name=name, Picture=_sprite(picture), size=size, **more)


def _look(name, states, rows, offset="0 -30", **more):
    return E(name, *more.pop("extra", ()), E("ViewStates", *states), E("UpStatesMatrix", *[E("L", **r) for r in rows]),
             name=name, progressOffset=offset, goalTickOffset=offset, **more)


def descriptions():
    return {
        "Workshop": _look("Workshop", [_state("site", "workshop_site.png", "48 40"),
                                       _state("idle", "workshop.png", "48 48"),
                                       _state("busy", "workshop_busy.png", "48 48")],
                          [dict(idle="site", upgrade="site"), dict(idle="idle", produce="busy", upgrade="idle")],
                          offset="0 -34", upgradeButtonOffset="0 -44", upgradeIndicatorOffset="-28 -36",
                          extra=[E("UpgradeButtons", E("P", pos="0 -44"), E("P", pos="0 -44")),
                                 E("UpgradeIndicators", E("P", pos="-28 -36"), E("P", pos="-28 -36")),
                                 E("Selection", E("S", number="2", pos="0 8"))]),
        "Well": _look("Well", [_state("site", "well_site.png", "40 40"), _state("idle", "well.png", "40 40")],
                      [dict(idle="site", upgrade="site"), dict(idle="idle")], upgradeButtonOffset="-1000 -1000",
                      extra=[E("Selection", E("S", number="2", pos="0 8"))]),
        "PipeStation": _look("PipeStation", [_state("off", "pipes_0.png", "48 40"),
                                             _state("on", "pipes_1.png", "48 40")],
                             [dict(idle="off", upgrade="off"), dict(idle="on")], upgradeButtonOffset="-1000 -1000",
                             extra=[E("Selection", E("S", number="2", pos="0 8"))]),
        "BarrierFlood": _look("BarrierFlood", [E("S", Name="water", size="32 576", Picture=_sprite("flood.png"),
                                                 frames_count="2", anim_columns="2", anim_rows="1",
                                                 anim_length="0.8", PlayAnimation="1", anim_loop="1")],
                              [dict(idle="water", upgrade="water"), dict(idle="water")],
                              upgradeButtonOffset="-1000 -1000"),
        "Ford": _look("Ford", [_state("plan", "ford_0.png", "32 32"), _state("stones", "ford_1.png", "32 32")],
                      [dict(idle="plan", upgrade="plan"), dict(idle="stones")], offset="0 -22",
                      upgradeButtonOffset="-1000 -1000"),
        "Cart": _look("Cart", [_state("idle", "cart.png", "40 32")], [dict(idle="idle")],
                      upgradeButtonOffset="-1000 -1000"),
        "Farmhand": _look("Farmhand", [_state("idle", "farmhand.png", "32 40")], [dict(idle="idle")],
                          upgradeButtonOffset="-1000 -1000"),
    }


# --- levels ----------------------------------------------------------------------

def _level(n, words, focus, pan, money, *, pointed, blocked=(), auto="20", cataclysms=(), extra=(), stock=()):
    root = E("Level", FieldOffset="0 0", AutoProduceTime=auto, AutomaticWater="0")
    root.add(field_cells(blocked=set(blocked)))
    root.add(E("CheatPoints", E("P", Pos="6 9"), E("P", Pos="10 10")))
    # Level 1's meadow has its river down column 16: only the brook level (3),
    # whose water stands there, shows it; the others take level 0's meadow.
    picture = "Textures/bg/level%d.png" % (1 if n == 3 else 0)
    root.add(E("BackGround", E("G", E("P", Visible="1", Picture=picture, position="512 384", size="1024 768"),
                               deep="1")))
    gold, silver = TIMES.get(n, (600, 900))
    root.add(E("MetaData", GoldTime=str(gold), SilverTime=str(silver)))
    if cataclysms:
        root.add(E("Cataclysmes", *[E("C", Type="1", StartTime=str(start), Duration=str(length), RichterPoints="3",
                                      TopLeft="1 3", BottomRight="31 20") for start, length in cataclysms]))
    root.add(briefing("start", centre(focus), centre(pan), pointed, words))
    resources = [E("R", Name="Money", Count=str(money))] + [E("R", Name=k, Count=str(v)) for k, v in stock]
    root.add(E("InitialResources", *resources))
    for child in extra:
        root.add(child)
    return root


def _site_of(kind, cell, *children, arrive=(0, CELL), width=1, **attrs):
    own = [(cell[0] + i, cell[1]) for i in range(width)]
    return building(kind, cell, cells(*own), E("CameOffsetPoints", E("R", Pos=pair(arrive))), *children, **attrs)


def _tips(*entries):
    return E("Tutorial", *[tip(*e) if len(e) < 4 else tip(e[0], e[1], e[2], start=e[3]) for e in entries])


BASE = (4, 12)


def level2():
    """The workshop: a plant built, supplied from the stock and emptied; its
    hardware builds the well (a quest). Coins fall in while the player waits."""
    shop, well = (12, 9), (22, 12)
    root = _level(2, "A workshop turns coins into hardware.", BASE, shop, 45,
                  pointed="Build the workshop here, then bring it coins.")
    b = E("Buildings")
    # The base's landing tip speaks of the workshop: its arrow points there. It
    # waits behind the workshop's pointer tip, so it reads well once that is done.
    b.add(base_entry(BASE, [tip(1, 1, "The workshop turns coins into hardware: once it stands, bring it coins.",
                                target=centre(shop))]))
    b.add(_site_of("Workshop", shop, _tips((2, 5, "Build the workshop"), (0, 0, "Click the built workshop to "
                                                                           "supply it with 10 coins", "12")),
                   width=2, ProductionOffset="16 48", MaxLevel="1"))
    b.add(_site_of("Well", well, _tips((0, 0, "Collect the hardware, then build the well", "20")),
                   TargetType="1", TargetLevel="1", GoalCategory="build"))
    b.add(building("Money", (8, 16), FallingCount="10", FallingTime="6", FallingDelay="1"))
    b.add(building("Cart", (27, 6)))
    b.add(building("Tree", (3, 5)))
    root.add(b)
    return root


def level3():
    """The ford: a barrierroad across the brook pays bricks when built; a quake
    then shakes the valley, brings a brick pile to light and fells a tree."""
    brook = RIVER_X  # where level 1's meadow picture has its water
    ford = (brook, 12)
    rocks = (24, 12)
    blocked = {(brook, y) for y in range(3, 21)}
    root = _level(3, "The brook cuts the valley in two.", BASE, ford, 40, blocked=blocked,
                  cataclysms=[(6, 3)], pointed="Lay the ford here to cross the brook.")
    b = E("Buildings")
    # Waits behind the ford's pointer tip: it speaks of the ford as ordered.
    b.add(base_entry(BASE, [tip(1, 1, "The ford's stones also pay bricks once it is laid.", target=centre(ford))]))
    b.add(building("Ford", ford, cells(ford), E("CameOffsetPoints", E("R", Pos=pair((-CELL, 0)))),
                   _tips((2, 5, "Lay the ford across the brook")), TargetType="1", TargetLevel="1",
                   GoalCategory="build"))
    b.add(building("Rocks", rocks, cells(rocks), E("CameOffsetPoints", E("R", Pos=pair((-CELL, 0)))),
                   _tips((0, 3, "The brook is in the way: lay the ford first")), TargetType="2",
                   GoalCategory="clear"))
    b.add(building("Brick", (9, 7), FallingCount="6", AppearOnCataclysm="0"))
    b.add(building("Tree", (10, 17), DisappearOnCataclysm="0"))
    b.add(building("Farmhand", (20, 6)))
    root.add(b)
    return root


def level4():
    """Two hands: the base is raised for a second hero (and pays more), the
    mill is built, fed steel that falls from the sky, and raised."""
    mill = (20, 8)
    root = _level(4, "One hero is not enough for this farm.", BASE, mill, 90, stock=[("Steel", "4")],
                  auto="15", pointed="Build the mill here, then raise it with steel.")
    b = E("Buildings")
    base = base_entry(BASE, [tip(1, 1, "Raise the base first: it brings a second hero.")])
    b.add(base)
    b.add(building("Mill", mill, cells(mill, (mill[0] + 1, mill[1])), E("CameOffsetPoints", E("R", Pos="0 32")),
                   _tips((0, 0, "Build the mill, collect its cement, then raise it with steel", "10")),
                   TargetType="1", TargetLevel="2", MaxLevel="2", GoalCategory="build", ProductionOffset="0 48"))
    b.add(building("Steel", (12, 16), FallingCount="5", FallingTime="8", FallingDelay="2"))
    b.add(building("Rocks", (26, 15), cells((26, 15)), E("CameOffsetPoints", E("R", Pos=pair((-CELL, 0)))),
                   TargetType="2", GoalCategory="clear"))
    b.add(building("Tree", (28, 4)))
    root.add(b)
    return root


def level5():
    """Fire and repair: a house burns, the mill stands broken and needs steel;
    the bonus speeds the heroes; clearing the fallen rocks sets off a quake."""
    house, mill, bonus, rocks = (22, 7), (20, 15), (9, 6), (14, 12)
    root = _level(5, "Fire in the village and a broken mill!", BASE, house, 40, stock=[("Steel", "7")],
                  cataclysms=[(-1, 2)], pointed="This house is on fire: put it out!")
    b = E("Buildings")
    b.add(base_entry(BASE, [tip(1, 1, "Take the bonus first: it makes every hero faster for a while.",
                                target=centre(bonus))]))
    b.add(building("House", house, cells(house), E("CameOffsetPoints", E("R", Pos="0 32")),
                   E("FireUpgrades", level(UpgradeTime="5")), _tips((0, 0, "Put out the fire", "4")),
                   InFire="1", TargetType="4", GoalCategory="fire"))
    b.add(building("Mill", mill, cells(mill, (mill[0] + 1, mill[1])), E("CameOffsetPoints", E("R", Pos="0 32")),
                   _tips((0, 0, "The mill is broken: repair it with two steel, then raise it", "8")),
                   Level="1", IsDamaged="1", TargetType="1", TargetLevel="2", MaxLevel="2", GoalCategory="build",
                   ProductionOffset="0 48"))
    b.add(building("Rocks", rocks, cells(rocks), E("CameOffsetPoints", E("R", Pos=pair((-CELL, 0)))),
                   TargetType="2", GoalCategory="clear", TriggerCataclysm="0"))
    b.add(building("BonusSpeedHero", bonus))
    b.add(building("Tree", (27, 18), DisappearOnCataclysm="0"))
    root.add(b)
    return root


def level6():
    """The flood: water covers the way to the puppy; the workshop's hardware
    starts the pipe station, which drains it; the puppy goes to the hospital."""
    shop, pipes, puppy, hospital = (10, 7), (10, 16), (27, 12), (6, 17)
    flood = [(20, y) for y in range(3, 21)]
    # One flood unit over the whole column: the pumps drain the level's one flood.
    root = _level(6, "The river has flooded the east meadow.", BASE, (20, 12), 45, blocked=set(flood),
                  pointed="Drain the flood to reach the puppy.")
    b = E("Buildings")
    b.add(base_entry(BASE, [tip(1, 1, "Hardware from the workshop starts the pumps.", target=centre(shop))]))
    b.add(_site_of("Workshop", shop, width=2, ProductionOffset="16 48", MaxLevel="1"))
    b.add(_site_of("PipeStation", pipes, _tips((0, 0, "Start the pump station to drain the flood", "10")),
                   arrive=(0, -CELL), TargetType="1", TargetLevel="1", GoalCategory="build"))
    b.add(building("BarrierFlood", (20, 11), cells(*flood), Position="656 384"))
    b.add(building("Puppy", puppy, ViewStateId="spotted", TargetType="3", GoalCategory="rescue"))
    b.add(building("Hospital", hospital, cells(hospital), E("CameOffsetPoints", E("R", Pos=pair((0, -CELL)))),
                   Level="1"))
    root.add(b)
    return root


def level7():
    """Everything at once: a quake at a fixed time and one that raising the
    base sets off, a fire, a rescue, the workshop and the well, the base raise,
    the bonus and falling coins."""
    shop, well, house, puppy, hospital, bonus = (12, 6), (24, 6), (24, 16), (28, 11), (8, 18), (16, 14)
    root = _level(7, "A storm is coming to the valley. Plan your heroes' work!", BASE, house, 100,
                  stock=[("Steel", "4")], cataclysms=[(30, 3), (-1, 2)],
                  pointed="This house is burning: send a hero soon!")
    b = E("Buildings")
    base = base_entry(BASE, [tip(1, 1, "Raise the base, take the bonus, and mind the order of the work.")])
    # A unit's rise in level starts its quake: the base's, here, fells the old oak.
    base.attrs.append(("TriggerCataclysm", "1"))
    b.add(base)
    b.add(building("Tree", (30, 4), DisappearOnCataclysm="1"))
    b.add(_site_of("Workshop", shop, width=2, ProductionOffset="16 48", MaxLevel="1"))
    b.add(_site_of("Well", well, TargetType="1", TargetLevel="1", GoalCategory="build"))
    b.add(building("House", house, cells(house), E("CameOffsetPoints", E("R", Pos="0 32")),
                   E("FireUpgrades", level(UpgradeTime="5")), InFire="1", TargetType="4", GoalCategory="fire"))
    b.add(building("Puppy", puppy, ViewStateId="spotted", TargetType="3", GoalCategory="rescue"))
    b.add(building("Hospital", hospital, cells(hospital), E("CameOffsetPoints", E("R", Pos=pair((0, -CELL)))),
                   Level="1"))
    b.add(building("BonusSpeedHero", bonus))
    b.add(building("Money", (8, 8), FallingCount="15", FallingTime="10", FallingDelay="1"))
    b.add(building("Rocks", (18, 10), cells((18, 10)), E("CameOffsetPoints", E("R", Pos=pair((-CELL, 0)))),
                   DisappearOnCataclysm="0"))
    b.add(building("Cart", (29, 19)))
    root.add(b)
    return root


LEVELS = [level2, level3, level4, level5, level6, level7]
# Gold and silver times (seconds): at most 1.25 and 1.7 times the time of the
# level's scripted play below, which tests/tools/game/ShippedLevelsPlayTest.cpp
# measures and holds them to (2: 29.5, 3: 13.2, 4: 41.6, 5: 41.3, 6: 43.8,
# 7: 42.3 s).
TIMES = {2: (34, 47), 3: (16, 21), 4: (49, 70), 5: (48, 66), 6: (51, 70), 7: (50, 68)}


def build():
    files = {}
    art = atlas.pack(pictures(), "Textures/levels.png", width=256)
    files[LEVELS_ATLAS], files["Textures/levels.png"] = art.document, png_bytes(art.image)
    for i, make in enumerate(LEVELS):
        n = FIRST + i
        root = make()
        files["Levels/n%d.xml" % n] = utf16_bytes(root, "Level %d of the game. Written by tools/gen_data.py." % n)
    files[".levelscripts"] = scripts_text()
    return files


# Each level's efficient play: (step, action, type, nth, conditions).
SCRIPTS = {
    0: [("collect the coins", "click", "Money", "0", "now"),
        ("clear the rocks", "click", "Rocks", "0", "stock Money 20")],
    1: [("build the bridge", "click", "Road", "0", "now"),
        ("build the mill", "click", "Mill", "0", "level Road 1"),
        ("put out the fire", "click", "House", "0", "queue 2"),
        ("save the puppy", "click", "Puppy", "0", "queue 2")],
    2: [("build the workshop", "click", "Workshop", "0", "now"),
        ("supply the workshop", "click", "Workshop", "0", "level Workshop 1;idle;stock Money 10"),
        ("collect the hardware", "click", "Hardware", "0", "idle"),
        ("build the well", "click", "Well", "0", "stock Hardware 3")],
    3: [("lay the ford", "click", "Ford", "0", "now"),
        ("clear the rocks", "click", "Rocks", "0", "level Ford 1;stock Money 20")],
    4: [("raise the base", "upgrade", "Base", "0", "idle"),
        ("build the mill", "click", "Mill", "0", "level Base 1"),
        ("collect the steel", "click", "Steel", "0", "idle"),
        ("clear the rocks", "click", "Rocks", "0", "queue 1"),
        ("collect the cement", "click", "Mill", "0", "pile"),
        ("raise the mill", "upgrade", "Mill", "0", "level Mill 1;idle;stock Steel 5")],
    5: [("take the bonus", "click", "BonusSpeedHero", "0", "now"),
        ("clear the rocks", "click", "Rocks", "0", "queue 2"),
        ("put out the fire", "click", "House", "0", "queue 2"),
        ("repair the mill", "click", "Mill", "0", "queue 2"),
        ("raise the mill", "upgrade", "Mill", "0", "idle;stock Steel 5")],
    6: [("build the workshop", "click", "Workshop", "0", "now"),
        ("supply the workshop", "click", "Workshop", "0", "level Workshop 1;idle;stock Money 10"),
        ("collect the hardware", "click", "Hardware", "0", "idle"),
        ("start the pumps", "click", "PipeStation", "0", "stock Hardware 3"),
        ("save the puppy", "click", "Puppy", "0", "gone BarrierFlood")],
    7: [("raise the base", "upgrade", "Base", "0", "idle"),
        ("build the workshop", "click", "Workshop", "0", "level Base 1"),
        ("take the bonus", "click", "BonusSpeedHero", "0", "queue 2"),
        ("put out the fire", "click", "House", "0", "queue 2"),
        ("supply the workshop", "click", "Workshop", "0", "level Workshop 1;idle;stock Money 10"),
        ("save the puppy", "click", "Puppy", "0", "queue 2"),
        ("collect the hardware", "click", "Hardware", "0", "idle"),
        ("build the well", "click", "Well", "0", "stock Hardware 3")],
}


def scripts_text():
    lines = ["# The efficient play of each level (see tools/datagen/levels.py). Written by tools/gen_data.py."]
    for n in sorted(SCRIPTS):
        for step in SCRIPTS[n]:
            lines.append("%d|%s" % (n, "|".join(step)))
    return ("\n".join(lines) + "\n").encode("utf-8")
