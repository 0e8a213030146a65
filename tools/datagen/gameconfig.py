"""The game's configuration and its two levels: Game/Game.xml, the parking rows,
the six resources, the 23 unit types, Levels/n0.xml (UTF-8, the path of the
scripted runs) and Levels/n1.xml (UTF-16LE, every feature of the level model
once), and ".positions", the drawing-space points the scripted runs click.
Cells are CellWidth (32) points; a cell's centre is cell * 32 + 16."""
from .xmlout import E, utf8_bytes, utf16_bytes

CELL = 32
GRID = (33, 25)  # 1024 x 768 in cells, plus one
RESOURCES = ["Money", "Steel", "Accum", "Cement", "Hardware", "Brick"]
# What a player reads for each resource and unit type (the string table's entries,
# keyed by the XML names): the counters' tooltips and the tooltip titles say these.
PLAYER_NAMES = {
    "Money": "Coins", "Steel": "Steel", "Accum": "Batteries", "Cement": "Cement", "Hardware": "Hardware",
    "Brick": "Bricks",
    "hero": "Hero", "Base": "Base", "Shovel": "Shovel", "Hammer": "Hammer", "Hose": "Hose", "Wrench": "Wrench",
    "BarrierFireAttach": "Fire beater", "Rocks": "Rocks", "Road": "Bridge", "Mill": "Mill", "House": "House",
    "FakeFireBarrier": "Fire", "FakeDamagedUnit": "Damaged building", "Puppy": "Puppy", "Hospital": "Hospital",
    "BonusSpeedHero": "Speed bonus", "Tree": "Tree", "Workshop": "Workshop", "Well": "Well",
    "PipeStation": "Pump station", "BarrierFlood": "Flood", "Ford": "Ford", "Cart": "Cart", "Farmhand": "Farmhand",
}
TOOLS = {"Shovel": 24, "Hammer": 24, "Hose": 40, "Wrench": 24, "BarrierFireAttach": 48}
LEVELS_COUNT = 8
GOAL_CATEGORIES = [("clear", "Clear the way"), ("build", "Build it up"), ("fire", "Put out the fire"),
                   ("rescue", "Bring them to safety")]

# TutorialClicksNumber 1: a level's tip for a refused click comes with the first refusal, when the player
# is at a loss; a pointer tip that click ends is not there to guide a second one.
GAME_VALUES = [
    ("LevelsCount", "8"), ("CellWidth", str(CELL)), ("MapSize", "33 25"), ("HeroSpeed", "4"),
    ("HeroSpeedMan", "3"), ("kSlowCellSpeed", "0.75"), ("kFastCellSpeed", "1.5"), ("kHeroBonusSpeed", "1.5"),
    ("kManBonusSpeed", "1.5"), ("kMillBonusSpeed", "1.5"), ("kUpgradeBonusSpeed", "1.5"),
    ("HeroAttachDelay", "0.2"), ("GoalsListLimit", "2"), ("FinishLevelTime", "3"),
    ("CheatResourcesPartsNumber", "5"), ("CheatResourcesDelay", "8"), ("TutorialClicksNumber", "1"),
    ("UnitSoundDelay", "0.1"), ("GarbageDisapperSpeed", "1"), ("ObstacleShowTime", "1.5"),
    ("GoldSilverDeltaParam", "0.2"), ("FunHeroesOffset", "40 0"),
]


def centre(cell):
    return (cell[0] * CELL + CELL // 2, cell[1] * CELL + CELL // 2)


def pair(p):
    return "%d %d" % p


def res_set(tag, **amounts):
    return E(tag, *[E("R", Name=n, Count=str(c)) for n, c in amounts.items()])


def level(*children, **attrs):
    return E("L", *children, **attrs)


# --- configuration ----------------------------------------------------------------

def game_xml():
    root = E("Game")
    for key, value in GAME_VALUES:
        root.add(E(key, _text=value))
    return root


def start_point_xml():
    rows = []
    for i in range(3):
        y = 40 + 16 * i
        rows.append(E("Row", pos1="-40 %d" % y, pos2="-16 %d" % y, pos3="8 %d" % y, pos4="32 %d" % y))
    return E("StartPoint", E("Parking", *rows))


def resources_xml():
    return E("Resources", *[E("Resource", Name=n) for n in RESOURCES])


def unit_types():
    """(name, category, attributes, upgrade levels) in the order of Units/Units.xml."""
    t = []
    t.append(("hero", "hero", {}, [level(FreeCell="2") for _ in range(3)]))
    t.append(("Base", "base", {}, [
        level(res_set("UpIn", Money="40", Steel="4"), res_set("AutoResOut", Money="2"), FreeCell="0",
              UpgradeTime="3", Selection="1"),
        level(res_set("UpIn", Money="80", Steel="8"), res_set("AutoResOut", Money="4"), FreeCell="0",
              UpgradeTime="4", Selection="1"),
        level(res_set("AutoResOut", Money="6"), FreeCell="0", Selection="1")]))
    for tool, distance in TOOLS.items():
        t.append((tool, "attach", {"Distance": str(distance)}, [level()]))
    t.append(("Rocks", "barrier", {"Attach": "Shovel"}, [
        level(res_set("ResIn", Money="20"), res_set("ResOut", Brick="5"), FreeCell="0", UpgradeTime="3",
              Selection="2"),
        level(FreeCell="1")]))
    for name in RESOURCES:
        t.append((name, "resource", {}, [level(res_set("ResOut", **{name: "0"}), UpgradeTime="1", Selection="1")]))
    t.append(("Road", "road", {"Attach": "Hammer"}, [
        level(res_set("UpIn", Money="10"), FreeCell="0", UpgradeTime="3", Selection="1"),
        level(FreeCell="1")]))
    t.append(("Mill", "mill", {"Attach": "Hammer"}, [
        level(res_set("UpIn", Money="20"), FreeCell="0", UpgradeTime="4", Selection="2"),
        # A repair is paid from the record in force, the broken mill's own level.
        level(res_set("UpIn", Steel="5"), res_set("ResOut", Cement="4"), res_set("RepairRes", Steel="2"),
              FreeCell="0", UpgradeTime="4", ProduceTime="6", Selection="2"),
        level(res_set("ResOut", Cement="8"), FreeCell="0", ProduceTime="5", Selection="2")]))
    t.append(("House", "service", {}, [level(FreeCell="0", Selection="2")]))
    t.append(("FakeFireBarrier", "barrier", {"Attach": "Hose"}, [
        level(res_set("ResIn", Money="5"), res_set("RepairRes", Money="5"), UpgradeTime="4")]))
    # The repair's tool; its price is the damaged unit's own (see the mill).
    t.append(("FakeDamagedUnit", "barrier", {"Attach": "Wrench"}, [level(UpgradeTime="4")]))
    t.append(("Puppy", "animal", {"BringTo": "Hospital"}, [
        level(UpgradeTime="1", Selection="1"), level(Selection="1")]))
    t.append(("Hospital", "service", {}, [level(FreeCell="0", Selection="2"), level(FreeCell="0", Selection="2")]))
    t.append(("BonusSpeedHero", "bonus", {}, [level(UpgradeTime="10", Selection="1")]))
    t.append(("Tree", "ambient", {}, [level()]))
    from . import levels  # the later levels' own types
    return t + levels.unit_types()


def units_xml():
    root = E("Units")
    for name, category, attrs, levels in unit_types():
        root.add(E("Unit", E("Upgrades", *levels), Name=name, Category=category, **attrs))
    return root


# --- levels ----------------------------------------------------------------------

def cells(*points):
    return E("FreeCells", *[E("C", Pos=pair(p)) for p in points])


def field_cells(blocked=()):
    """The walkable field: every cell under the status panel's band and above the
    counter strip, less the blocked ones."""
    out = E("FreeCells")
    for x in range(1, GRID[0] - 1):
        for y in range(3, 21):
            if (x, y) not in blocked:
                out.add(E("C", Pos=pair((x, y))))
    return out


def building(type_name, cell, *children, **attrs):
    a = {"Type": type_name, "Position": pair(centre(cell))}
    a.update(attrs)
    return E("B", *children, **a)


def arrival(dx, dy):
    """Where a hero stands to work on a building whose own cells are blocked."""
    return E("CameOffsetPoints", E("R", Pos="%d %d" % (dx, dy)))


def tip(tip_type, event_type, text, start="0", target=None):
    a = {"tip_type": str(tip_type), "event_type": str(event_type), "start": start, "text": text}
    if target:
        a["target"] = pair(target)
    return E("T", **a)


# Level 0: base, coins, rocks. The scripted run clicks the coins, then the rocks.
L0_BASE, L0_COINS, L0_ROCKS = (4, 12), (10, 12), (18, 12)


def base_entry(cell, tips=()):
    children = [cells(cell, (cell[0] + 1, cell[1])),
                E("CameOffsetPoints", E("R", E("W", Pos="64 0", Angle="0"), Pos="48 16"))]
    if tips:
        children.append(E("Tutorial", *tips))
    return building("Base", cell, *children, Level="0", BreafId="start")


def briefing(brief_id, focus, pan, pointed, words="Welcome to the valley!"):
    """The reporter speaks at focus, waits for a key under "Press any key", then the camera glides to pan
    and the pointer shows it, and the reporter the pan brings up says the pointed words about it. Then the
    briefing is over: the forward button offers to play beside that reporter's words, and any key starts
    the level. A wait for a key that came last would be over as it starts, its words never shown.
    The pan ends with a second one that stays on its target: the playback steps a running action only
    while another is still to come, and the pointed words type out as the first ones do."""
    steps = [
        E("A", type="0", start="0", duration="1", text="", target=pair(focus), shape="0"),
        E("A", type="1", start="0.5", duration="3", text=words, target="0 0", shape="0"),
        E("A", type="3", start="3.5", duration="0.5", text="", target="0 0", shape="0"),
        E("A", type="2", start="4", duration="1.5", text="", target=pair(pan), shape="1"),
        E("A", type="1", start="5.5", duration="3", text=pointed, target="0 0", shape="0"),
        E("A", type="2", start="8.5", duration="0", text="", target=pair(pan), shape="1"),
    ]
    return E("BreafData", E("Brief", *steps, id=brief_id))


def level0():
    # The base's pay comes every AutoProduceTime seconds: slow enough that only
    # the coins bring the stock to the rocks' price, so the coins tip comes first
    # and the rocks' pointer tip follows once the coins are in the stock.
    root = E("Level", FieldOffset="0 0", AutoProduceTime="30", AutomaticWater="0")
    root.add(field_cells())
    root.add(E("CheatPoints", E("P", Pos="8 8"), E("P", Pos="12 8")))
    root.add(E("BackGround", E("G", E("P", Visible="1", Picture="Textures/bg/level0.png", position="512 384",
                                      size="1024 768"), deep="1")))
    # The scripted play wins in 12.0 s (tests/tools/game/ShippedLevelsPlayTest.cpp).
    root.add(E("MetaData", GoldTime="14", SilverTime="19"))
    root.add(briefing("start", centre(L0_BASE), centre(L0_ROCKS), "The rocks block the way. Clear them to win!"))
    root.add(E("InitialResources", E("R", Name="Money", Count="10")))
    root.add(E("Buildings",
               base_entry(L0_BASE),
               building("Money", L0_COINS, E("Tutorial", tip(0, 0, "Click the coins to collect them", start="1")),
                        FallingCount="15"),
               building("Rocks", L0_ROCKS, cells(L0_ROCKS), arrival(-CELL, 0),
                        E("Tutorial", tip(2, 5, "Now clear the rocks")),
                        TargetType="2", GoalCategory="clear")))
    return root


# Level 1: a river down column 16, crossed by the road at row 12.
RIVER_X = 16
L1 = {"base": (4, 12), "road": (RIVER_X, 12), "mill": (22, 7), "house": (24, 12), "puppy": (26, 17),
      "hospital": (8, 17), "bonus": (7, 6), "money": (9, 12), "steel": (11, 9), "brick": (12, 15),
      "trees": [(3, 5), (13, 4), (3, 19), (29, 4)]}


def level1():
    river = {(RIVER_X, y) for y in range(3, 21)}
    root = E("Level", FieldOffset="0 0", AutoProduceTime="20", AutomaticWater="1", FloodId="default")
    root.add(field_cells(blocked=river))
    root.add(E("CheatPoints", E("P", Pos="6 9"), E("P", Pos="10 10")))
    waves = E("Waves")
    for i, y in enumerate((160, 400, 620)):
        waves.add(E("W", Visible="1", Picture="Textures/water/wave0.png", Picture1="Textures/water/wave1.png",
                    Picture2="Textures/water/wave2.png", position="%d %d" % (RIVER_X * CELL + 16, y),
                    size="32 64", deep="%d" % (3000 + i), anim_length="1.2", PlayAnimation="1", anim_loop="1"))
    root.add(waves)
    root.add(E("BackGround",
               E("G", E("P", Visible="1", Picture="Textures/bg/level1.png", position="512 384", size="1024 768"),
                 deep="1"),
               E("G", E("P", Visible="1", Picture="Textures/level.atlas:reed", position="500 300", size="24 32"),
                 E("P", Visible="1", Picture="Textures/level.atlas:reed", position="560 560", size="24 32"))))
    # The scripted play wins in 50.1 s (tests/tools/game/ShippedLevelsPlayTest.cpp).
    root.add(E("MetaData", GoldTime="58", SilverTime="80"))
    root.add(E("Cataclysmes", E("C", Type="1", StartTime="45", Duration="3", RichterPoints="4", TopLeft="1 3",
                                BottomRight="15 20")))
    root.add(briefing("start", centre(L1["base"]), centre(L1["road"]), "Build the bridge here to cross the river."))
    root.add(E("InitialResources", E("R", Name="Money", Count="60"), E("R", Name="Steel", Count="6")))
    b = E("Buildings")
    b.add(base_entry(L1["base"], [tip(1, 1, "Heroes work from the base. Click things to give them orders.")]))
    b.add(building("Road", L1["road"], cells(L1["road"]), arrival(-CELL, 0),
                   E("Tutorial", tip(0, 0, "Build the bridge", start="4")),
                   Level="0"))
    mill, mill_price = L1["mill"], 25
    # The pointer tip ends with the click on the mill, also when the stock cannot pay it then (the base
    # raised under the tip, its arrow lets the click through): the refused click's tip says what is
    # missing and what to do next.
    refused = "The mill costs %d coins. Collect coins or wait for the income, then click the mill again." % (
        mill_price)
    b.add(building("Mill", mill, cells(mill, (mill[0] + 1, mill[1])), arrival(0, CELL),
                   E("Upgrades", level(res_set("UpIn", Money=str(mill_price)), FreeCell="0", UpgradeTime="4"),
                     level(res_set("UpIn", Steel="4"), res_set("ResOut", Cement="4"), FreeCell="0",
                           UpgradeTime="4", ProduceTime="6"),
                     level(res_set("ResOut", Cement="8"), FreeCell="0", ProduceTime="5")),
                   E("Tutorial", tip(0, 3, "The river is in the way: build the bridge first"),
                     tip(2, 5, "Now build the mill"), tip(0, 2, refused)),
                   TargetType="1", TargetLevel="1", MaxLevel="2", GoalCategory="build"))
    house = L1["house"]
    b.add(building("House", house, cells(house), arrival(0, CELL), E("FireUpgrades", level(UpgradeTime="5")),
                   InFire="1", TargetType="4", GoalCategory="fire"))
    b.add(building("Puppy", L1["puppy"], ViewStateId="spotted", TargetType="3", GoalCategory="rescue"))
    b.add(building("Hospital", L1["hospital"], cells(L1["hospital"]), arrival(0, -CELL), Level="1"))
    b.add(building("BonusSpeedHero", L1["bonus"]))
    b.add(building("Money", L1["money"], FallingCount="20", FallingTime="0", FallingDelay="1"))
    b.add(building("Steel", L1["steel"], FallingCount="6", FallingTime="4", FallingDelay="3"))
    b.add(building("Brick", L1["brick"], FallingCount="8", AppearOnCataclysm="0"))
    for angle, cell in zip((0, 90, 180, 270), L1["trees"]):
        extra = {"DisappearOnCataclysm": "0"} if angle == 90 else {}
        b.add(building("Tree", cell, Angle=str(angle), **extra))
    b.add(building("BackGroundTree", (30, 20)))
    root.add(b)
    return root


LEVEL_COMMENT = "Level %d of the game. Written by tools/gen_data.py."


def positions(ok_points):
    """The points the scripted runs click, as "name x y" lines."""
    lines = ["# Drawing-space points (1024 x 768) the scripted runs click. Written by tools/gen_data.py."]
    lines.append("level0.coins %d %d" % centre(L0_COINS))
    lines.append("level0.rocks %d %d" % centre(L0_ROCKS))
    for name in ("money", "steel", "road", "mill", "house", "puppy"):
        lines.append("level1.%s %d %d" % ((name,) + centre(L1[name])))
    for name, point in ok_points:
        lines.append("%s %d %d" % (name, point[0], point[1]))
    return ("\n".join(lines) + "\n").encode("utf-8")


def build():
    files = {}
    files["Game/Game.xml"] = utf8_bytes(game_xml(), "The game's tuning values.")
    files["Units/StartPoint.xml"] = utf8_bytes(start_point_xml(), "Parking places around the base, a row per level.")
    files["Resources/Resources.xml"] = utf8_bytes(resources_xml(), "The resources; their ids follow this order.")
    files["Units/Units.xml"] = utf8_bytes(units_xml(), "The unit types and their upgrade levels.")
    files["Levels/n0.xml"] = utf8_bytes(level0(), LEVEL_COMMENT % 0)
    files["Levels/n1.xml"] = utf16_bytes(level1(), LEVEL_COMMENT % 1)
    return files
