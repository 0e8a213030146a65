"""The game's own rules over a data tree that holds Game/Game.xml: the
configuration, the unit types and their view descriptions, the levels, the
sound table and the level's screens agree with each other. Called by
check_data.check; every failure names the file and the element."""
import re

import check_dialog_data
import check_menu_data
import check_map_data

RESOURCES = ["Money", "Steel", "Accum", "Cement", "Hardware", "Brick"]
FIXED_SOUNDS = ["main_menu_music", "map_music", "brief_music", "winter_music", "town_music", "village_music",
                "give_resource", "auto_give_resource", "add_unit_goal", "base_fall", "bonus_finish", "finish_level",
                "gold_fanfars", "silver_fanfars", "simple_fanfars", "save_animal"]
REQUIRED_TYPES = ["hero", "FakeFireBarrier", "FakeDamagedUnit", "BarrierFireAttach"]
RESERVED_TYPE_NAMES = ("units", "startpoint", "icons")
RESOURCE_SETS = ("UpIn", "ResIn", "ResOut", "AutoResOut", "RepairRes", "InitialResources")
STATE_NAMES = ["idle", "upgrade", "produce", "move", "carry", "harvest", "destroy", "falling", "hidden", "prepare",
               "moveTo", "moveBack", "fireIdle", "fireDestroy", "afterFire", "damageIdle", "damageRepair"]
# The states of a building on fire or damaged: the player must still find it and know it
# for what it is, so its look there draws at least this share of its idle look's area.
TROUBLE_STATES = ("fireIdle", "fireDestroy", "afterFire", "damageIdle", "damageRepair")
TROUBLE_SHARE = 0.75
# Named elements of forms that are read as data, not made into controls.
DATA_ELEMENTS = ("Aim", "GoalCategories", "PyroEffect", "Prizes")
# Layout file: (required elements, found as a child element name or a Tag).
REQUIRED = {
    "UI/PanelStatus.xml": ["Aim", "Resources", "MenuButton"],
    "UI/BreafPanel.xml": ["Lips"],
    "UI/Tooltip.xml": ["Strings"],
    "UI/PanelLevelFinish.xml": ["OkButton", "PrizeProto", "PrizeText", "NotKeptText"],
}
# (file, element or None for the root, attribute): values the game divides by.
POSITIVE = [
    ("UI/BreafPanel.xml", None, "ColorPeriod"), ("UI/BreafPanel.xml", None, "PointerPeriod"),
    ("UI/ModalTutorView.xml", None, "PointerPeriod"),
    ("UI/GoalArrow.xml", None, "PointerPeriod"), ("Effects/ObstacleArrow.xml", None, "PointerPeriod"),
    ("Effects/FlyingIconText.xml", None, "fly_up_time"), ("Effects/BonusEffect.xml", None, "Speed"),
    ("Effects/BonusEffectGold.xml", None, "Speed"),
]
# (file, element or None for the root): views that must be enabled. A view
# updates only while enabled: a disabled text never lays out the text it is
# given, a disabled mini briefing never counts its show time down.
ENABLED = [("UI/MiniBreafing.xml", None), ("UI/MiniBreafing.xml", "Text"), ("UI/BreafPanel.xml", "BubleDown"),
           ("UI/BreafPanel.xml", "TextDown"), ("UI/BreafPanel.xml", "BubleUp"), ("UI/BreafPanel.xml", "TextUp"),
           ("Effects/FlyingIconText.xml", None), ("UI/Tooltip.xml", "tooltiptext"),
           # The eyes sit on their reporter and blink by their own animation clock.
           ("UI/BreafPanel.xml", "ReporterLeft"), ("UI/BreafPanel.xml", "ReporterRight"),
           ("UI/BreafPanel.xml", "ReporterEyeLeft"), ("UI/BreafPanel.xml", "ReporterEyeRight")]
# Layouts whose multi-line texts are given their text while the level runs:
# each must be enabled, or it keeps an empty box.
ENABLED_TEXTS_IN = ("UI/PanelStatus.xml",)
# Root layouts whose particle control is the root itself.
PARTICLE_ROOTS = ("Effects/SaveAnimalEffect.xml", "Effects/CompleteTaskEffect.xml",
                  "Effects/CompleteSubTaskEffect.xml", "Effects/BonusEffect.xml", "Effects/BonusEffectGold.xml")
# (file, element): particle layouts that are one child of their file.
PARTICLE_CHILDREN = [("Effects/Fall.xml", "BaseDust")]
# The status panel's flashes: it copies them for every gain and finished aim.
FLASH_ROOTS = ("Effects/CompleteTaskEffect.xml", "Effects/CompleteSubTaskEffect.xml")
# Depth bands: (file, lowest, highest) for the root's "deep".
DEPTHS = [
    ("UI/PanelStatus.xml", 6001, 8999), ("UI/BreafPanel.xml", 9001, 11999), ("UI/ModalTutorView.xml", 9001, 11999),
    ("UI/PanelLevelFinish.xml", 12000, 14999),
    ("UI/MiniBreafing.xml", 9001, 11999),
    ("Common/upgradeButton.xml", 6000, 6000), ("Common/goalTick.xml", 6000, 6000),
]
TOOLTIP_BAND = (9000, 9999)
# The panel that closes a level stands over the field it closes: the player sees
# what was built beside it. A building's place counts this far around its point.
FINISH_PANEL = "UI/PanelLevelFinish.xml"
# The string table's keys of the finish panel's line for a level whose result is not kept, as the program
# names them (cLevelFinishPanel::notKeptKey); the panel's frame keeps this much clear at each side.
NOT_KEPT_KEYS = ("Result not kept: no player", "Result not kept: saved game", "Result not kept: level locked",
                 "Result not kept: not a map level", "Result not kept: level not found",
                 "Result not kept: level outside data")
FINISH_FRAME = 8.0
# Points a line of the main font takes at multiplier 1, as the layouts space its lines.
MAIN_LINE = 20.0
BUILDING_HALF = 24
# The load screen is a root view, no dialog state: above the tooltips, under the dialogs.
LOAD_SCREEN_BAND = ("UI/Load.xml", 9001, 11999)
# Extensions of the resource log's paths: the kinds the resource manager loads by extension.
LOADABLE = (".png", ".jpg", ".jpeg", ".bmp", ".tga", ".dds", ".jng", ".atlas", ".xml", ".fnt", ".wav", ".ogg",
            ".mesh", ".anim", ".vsh")
NO_WORK = ("hero", "attach", "ambient")
# The layout of the banner each tip type writes its text in: a timed text, the
# modal screen, the pointer tip.
TIP_BANNERS = {"0": "UI/MiniBreafing.xml", "1": "UI/ModalTutorView.xml", "2": "UI/ModalTutorView.xml"}
# Points of panel above and below a pointer tip's text: its panel shrinks to them.
POINTER_TIP_MARGIN = 20.0
# A multi-line text's VerticalAlign when the layout gives none: the first line on its position.
FIRST_LINE_ON_POSITION = 3
# Unit kinds whose press shows a tooltip titled with the unit's name.
TITLED_KINDS = ("mill", "plant", "barrier", "barrierroad", "road", "resource", "animal", "quest", "base", "bonus")
STRINGS = "sys/strings.xml"
# Points of a button kept clear of its label at each side: the frame's rounded edge.
LABEL_MARGIN = 8.0
BRIEFING = "UI/BreafPanel.xml"
TOOLTIPS = "UI/Tooltip.xml"
# The tip a resource counter shows: its title is the resource's name alone.
COUNTER_TIP = "StatusResourceTip"
# The controls that stand on the field under the status panel while a level runs: the income bar, whose
# plate ("Substrate") carries the coin and the "Income" label, and a running bonus's badge and bar (the
# "Icon" and "Progress" of the bonus unit's description, the bar's "Substrate" with it).
INCOME_BAR = "UI/autoProgress.xml"
BONUS_PIECES = ("Icon", "Progress")
# Where the loader leaves a control whose layout gives it no position.
UNPLACED = (0.0, 0.0)
# A word with a capital after a small letter ("PipeStation") is an id, not a player's word.
ID_WORD = re.compile(r"[a-z][A-Z]")
# The tip types whose panel points at something: the modal screen and the pointer tip.
POINTING_TIPS = ("1", "2")
# The words a level's texts call a unit type by, where they are not the type's own
# name (lower case; a trailing "s" makes the plural).
TIP_WORDS = {"PipeStation": ("pumps", "pump station"), "BonusSpeedHero": ("bonus",), "Road": ("bridge",),
             "Money": ("coin",), "House": ("house", "fire"), "Puppy": ("puppy", "animal")}


def wrap_words(paragraph, box, width_of):
    """The lines of a paragraph as the toolkit's word wrap makes them (Engine::cMultiText)."""
    lines, line_start, cut, search, taken = [], 0, 0, 0, 0.0
    while True:
        k = paragraph.find(" ", search)
        while k != -1 and k == search:
            search += 1
            k = paragraph.find(" ", search)
        if k == -1:
            break
        w = width_of(paragraph[cut:k])
        if taken + w <= box:
            cut, taken, search = k, taken + w, k + 1
        elif taken > 0:
            lines.append(paragraph[line_start:cut])
            line_start = cut = cut + 1
            taken = 0.0
        else:
            lines.append(paragraph[line_start:k])
            line_start = cut = search = k + 1
    while True:
        w = width_of(paragraph[cut:])
        if taken + w <= box or taken == 0:
            lines.append(paragraph[line_start:])
            return lines
        lines.append(paragraph[line_start:cut])
        line_start = cut = cut + 1
        taken = 0.0


def number(text):
    try:
        return float(text.split()[0])
    except (ValueError, IndexError, AttributeError):
        return None


def pair_of(text):
    """Two numbers "x y", or None."""
    parts = (text or "").split()
    try:
        return (float(parts[0]), float(parts[1])) if len(parts) == 2 else None
    except ValueError:
        return None


def box_of(node, unplaced=None):
    """(left, top, right, bottom) of a control from its centre and size; a control its layout gives no
    position stands at unplaced (None: no box)."""
    at = pair_of(node.attrs.get("position")) if node is not None else None
    size = pair_of(node.attrs.get("size")) if node is not None else None
    at = at if at is not None else unplaced
    if at is None or size is None:
        return None
    return (at[0] - size[0] / 2, at[1] - size[1] / 2, at[0] + size[0] / 2, at[1] + size[1] / 2)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def first_word(text):
    return text.split()[0] if text and text.split() else ""


def names_type(text, type_name):
    """Whether a level text speaks of a unit of the type, by one of its words (TIP_WORDS, else the
    type's own name), singular or plural."""
    if not type_name or type_name == "BackGroundTree":
        return False
    words = TIP_WORDS.get(type_name, (type_name.lower(),))
    return any(re.search(r"\b%ss?\b" % re.escape(w), text, re.IGNORECASE) for w in words)


def near(a, b):
    """Whether point a lies on the building whose point is b."""
    return a is not None and b is not None and abs(a[0] - b[0]) <= BUILDING_HALF and abs(a[1] - b[1]) <= BUILDING_HALF


class GameRules:
    def __init__(self, tree, report):
        self.tree, self.report = tree, report
        self.docs = {p.lower(): (p, d) for p, d in tree.documents.items()}

    def doc(self, path):
        found = self.docs.get(path.lower())
        return found if found else (path, None)

    def fail(self, path, node, problem):
        self.report.fail(path, node.label() if node is not None else "(file)", problem)

    # --- configuration --------------------------------------------------------

    def read_types(self):
        path, units = self.doc("Units/Units.xml")
        self.types = {}
        if units is None:
            self.fail(path, None, "the unit types are missing")
            return
        for n in units.children:
            name = n.attrs.get("Name", "")
            if not name or name.lower() in RESERVED_TYPE_NAMES or name.startswith("_"):
                self.fail(path, n, 'type name "%s": not empty, not "Units", "StartPoint" or "Icons", '
                                   'and not starting with "_"' % name)
                continue
            upgrades = next((c for c in n.children if c.name == "Upgrades"), None)
            levels = upgrades.children if upgrades is not None and upgrades.children else [None]
            self.types.setdefault(name, (n.attrs.get("Category", ""), levels, n))
        for name in REQUIRED_TYPES:
            if name not in self.types:
                self.fail(path, units, 'the type "%s" is missing' % name)
        for name, (_, levels, n) in self.types.items():
            for attr in ("Attach", "BringTo"):
                ref = n.attrs.get(attr, "")
                if ref and ref not in self.types:
                    self.fail(path, n, '%s="%s": no such type' % (attr, ref))
            for level in levels:
                if level is not None:
                    self.check_sets(path, level)

    def check_sets(self, path, node):
        for n in node.walk():
            if n.name in RESOURCE_SETS:
                for entry in n.children:
                    if entry.attrs.get("Name") not in RESOURCES:
                        self.fail(path, entry, 'resource "%s" is none of the six' % entry.attrs.get("Name", ""))

    def check_config(self):
        path, game = self.doc("Game/Game.xml")
        values = {c.name: c.text.strip() for c in game.children} if game is not None else {}
        delta = number(values.get("GoldSilverDeltaParam", "1"))
        if delta is None or not 0 <= delta < 1:
            self.fail(path, game, "GoldSilverDeltaParam must lie in [0, 1)")
        self.levels_count = int(number(values.get("LevelsCount", "1")) or 1)
        for i in range(self.levels_count + 1):
            exists = self.doc("Levels/n%d.xml" % i)[1] is not None
            if exists != (i < self.levels_count):
                self.fail(path, game, "LevelsCount %d: Levels/n%d.xml %s" % (
                    self.levels_count, i, "is missing" if i < self.levels_count else "is beyond the count"))
        rpath, res = self.doc("Resources/Resources.xml")
        names = [c.attrs.get("Name", "") for c in res.children] if res is not None else []
        if names != RESOURCES:
            self.fail(rpath, res, "the resources must be %s in this order" % ", ".join(RESOURCES))
        spath, start = self.doc("Units/StartPoint.xml")
        parking = next((c for c in start.children if c.name == "Parking"), None) if start is not None else None
        rows = len(parking.children) if parking is not None else 0
        for name, (kind, levels, n) in self.types.items():
            if kind == "base" and len(levels) > rows:
                self.fail(spath, parking or start, "Parking has %d rows, the base %s has %d levels"
                          % (rows, name, len(levels)))
        selections = self.doc("UI/selections.xml")[1]
        self.selection_sets = len(selections.children) if selections is not None else 0
        upath = self.doc("Units/Units.xml")[0]
        for name, (kind, levels, n) in self.types.items():
            for level in levels:
                if level is not None and (number(level.attrs.get("Selection", "0")) or 0) > self.selection_sets:
                    self.fail(upath, level, "Selection %s: there are %d selection sets"
                              % (level.attrs["Selection"], self.selection_sets))
        ipath, indicators = self.doc("Common/upgradeIndicators.xml")
        highest = max([len(levels) - 1 for kind, levels, _ in self.types.values() if kind in ("base", "mill", "plant")]
                      or [0])
        if indicators is not None and len(indicators.children) < highest + 1:
            self.fail(ipath, indicators, "%d indicators for levels up to %d" % (len(indicators.children), highest))

    # --- sounds ---------------------------------------------------------------

    def check_sounds(self):
        path, table = self.doc("GameSounds.xml")
        if table is None:
            self.fail(path, None, "the sound table is missing")
            return
        names = {c.name for c in table.children}
        if len(names) > 1:
            self.fail(path, table, "a list mixes element names (%s): use one name" % ", ".join(sorted(names)))
        declared = {}
        for c in table.children:
            sid = first_word(c.attrs.get("id", ""))
            if sid in declared:
                self.fail(path, c, 'sound id "%s" is declared twice' % sid)
            declared[sid] = c
            if c.attrs.get("path"):
                self.tree.exists(c.attrs["path"], path, c, "path")
            else:
                self.fail(path, c, "a sound needs a path")
        wanted = [(s, path, table) for s in FIXED_SOUNDS]
        for p, d in sorted(self.tree.documents.items()):
            if self.is_description(p):
                for n in d.walk():
                    if n.attrs.get("sound_id"):
                        wanted.append((first_word(n.attrs["sound_id"]), p, n))
        for sid, p, n in wanted:
            if sid not in declared:
                self.fail(p, n, 'sound id "%s" is not declared in GameSounds.xml' % sid)

    # --- view descriptions ----------------------------------------------------

    @staticmethod
    def is_description(path):
        low = path.lower()
        return low.startswith("units/") and low.count("/") == 1 and low not in ("units/units.xml",
                                                                                 "units/startpoint.xml")

    def descriptions(self):
        out = {}
        for name in self.types:
            path, d = self.doc("Units/%s.xml" % name)
            if d is not None:
                out[name] = (path, d)
        return out

    def states_of(self, d):
        states = next((c for c in d.children if c.name == "ViewStates"), None)
        return {c.attrs.get("Name", ""): c for c in states.children} if states is not None else {}

    def check_descriptions(self):
        for name, (path, d) in self.descriptions().items():
            states = self.states_of(d)
            view_states = next((c for c in d.children if c.name == "ViewStates"), None)
            for n in view_states.walk() if view_states is not None else []:
                inside_effects = n.parent is not None and n.parent.name == "PyroEffects"
                if "Visible" in n.attrs and not inside_effects:
                    self.fail(path, n, "a view-state prototype carries no Visible: the unit view shows it")
                # A look the unit view copies (a plain state, a composite's own, a part) draws its area
                # whether or not it has a picture: without one, a flat white box.
                draws = not n.children or n.attrs.get("Complex") == "1"
                sized = any((number(v) or 0) > 0 for v in n.attrs.get("size", "").split()[:2])
                if (n is not view_states and not inside_effects and n.name != "PyroEffects" and draws and sized
                        and not n.attrs.get("Picture") and not n.attrs.get("Mesh")):
                    self.fail(path, n, "has a size and no Picture: it draws a white box")
            for s in states.values():
                ordered = "FirstStateAngle" in s.attrs or s.attrs.get("Complex") == "1"
                if ordered and len({c.name for c in s.children}) > 1:
                    self.fail(path, s, "directions and parts are taken in order: use one element name")
            matrix = next((c for c in d.children if c.name == "UpStatesMatrix"), None)
            for row in matrix.children if matrix is not None else []:
                for attr, value in row.attrs.items():
                    if attr in STATE_NAMES and value not in states:
                        self.fail(path, row, '%s="%s": the description has no such state' % (attr, value))
            if matrix is not None:
                self.check_looks_by_level(path, states, matrix.children)
            selection = next((c for c in d.children if c.name == "Selection"), None)
            for s in selection.children if selection is not None else []:
                if (number(s.attrs.get("number", "0")) or 0) > self.selection_sets:
                    self.fail(path, s, "Selection number %s: there are %d selection sets"
                              % (s.attrs.get("number"), self.selection_sets))
        for p, d in self.tree.documents.items():
            for n in d.walk():
                ref = n.attrs.get("copy")
                if ref is not None:
                    self.check_copy(p, n, ref)

    @staticmethod
    def look_area(state):
        """The area a view state draws: its own size, else its largest child's; None when none is given."""
        areas = []
        for n in [state] + state.children:
            size = pair_of(n.attrs.get("size", ""))
            if size is not None:
                areas.append(size[0] * size[1])
            if areas and n is state:
                break
        return max(areas) if areas else None

    @staticmethod
    def part_pictures(state):
        """The pictures of a composite look's parts; empty for any other look."""
        if state is None or state.attrs.get("Complex") != "1":
            return set()
        return {c.attrs.get("Picture", "") for c in state.children if c.attrs.get("Picture")}

    def check_looks_by_level(self, path, states, rows):
        """A unit stays recognisable through its levels and troubles: a look on fire or damaged is
        drawn about as large as the idle look of its level, and a raised unit keeps the parts (a
        mill's wheel) of the level below it."""
        for row in rows:
            idle = states.get(row.attrs.get("idle", ""))
            whole = self.look_area(idle) if idle is not None else None
            for attr in TROUBLE_STATES:
                look = states.get(row.attrs.get(attr, ""))
                area = self.look_area(look) if look is not None else None
                if whole and area is not None and area < TROUBLE_SHARE * whole:
                    self.fail(path, row, '%s="%s" draws %d%% of the idle look "%s": the unit no longer reads as '
                                         'itself' % (attr, row.attrs[attr], round(100 * area / whole),
                                                     row.attrs["idle"]))
        for below, above in zip(rows, rows[1:]):
            lost = self.part_pictures(states.get(below.attrs.get("idle", ""))) - \
                self.part_pictures(states.get(above.attrs.get("idle", "")))
            if lost and above.attrs.get("idle"):
                self.fail(path, above, 'idle="%s" drops the part %s of the level below: a raised unit keeps its '
                                       'parts' % (above.attrs["idle"], ", ".join(sorted(lost))))

    def check_copy(self, path, node, ref):
        file, bar, inner = ref.partition("|")
        if not bar:
            file, inner = path, ref
        fpath, source = self.doc(file)
        if source is None:
            self.fail(path, node, 'copy="%s": no such document' % ref)
            return
        for part in [p for p in re.split(r"[/\\]+", inner) if p]:
            source = next((c for c in source.children if c.name == part), None)
            if source is None:
                self.fail(path, node, 'copy="%s": the document has no element "%s"' % (ref, part))
                return

    def by_id_alternatives(self, name):
        path, d = self.descriptions().get(name, (None, None))
        if d is None:
            return None
        for s in self.states_of(d).values():
            if s.attrs.get("ById") == "1":
                return {c.attrs.get("Id", "") for c in s.children}
        return None

    def work_states(self):
        path, d = self.descriptions().get("hero", (None, None))
        if d is None:
            return path, d, None
        for s in self.states_of(d).values():
            subs = [c.attrs.get("Name", "") for c in s.children]
            if s.children and all(subs) and s.attrs.get("Rotate") != "1" and s.attrs.get("Complex") != "1" \
                    and "FirstStateAngle" not in s.attrs and s.attrs.get("ByAngles") != "1":
                return path, s, set(subs)
        return path, d, None

    # --- levels ---------------------------------------------------------------

    def check_levels(self):
        _, panel = self.doc("UI/PanelStatus.xml")
        categories, slots = set(), 0
        if panel is not None:
            for c in panel.children:
                if c.name == "GoalCategories":
                    categories = {first_word(g.attrs.get("id", "")) for g in c.children}
                if c.name == "Aim":
                    slots = len(c.children)
        hpath, work, covered = self.work_states()
        finish = self.finish_panel_rect()
        for i in range(self.levels_count):
            path, level = self.doc("Levels/n%d.xml" % i)
            if level is not None:
                self.check_level(path, level, categories, slots, hpath, work, covered)
                self.check_finish_view(path, level, finish)

    def finish_panel_rect(self):
        """(left, top, right, bottom) of the level finish panel, or None."""
        return box_of(self.doc(FINISH_PANEL)[1])

    def check_finish_view(self, path, level, rect):
        buildings = next((c for c in level.children if c.name == "Buildings"), None)
        for b in buildings.children if buildings is not None and rect is not None else []:
            at = pair_of(b.attrs.get("Position"))
            if at is None:
                continue
            left, top, right, bottom = rect
            if left - BUILDING_HALF < at[0] < right + BUILDING_HALF and top - BUILDING_HALF < at[1] < bottom + BUILDING_HALF:
                self.fail(path, b, "%s at %g %g lies under the level finish panel (%s): the finished level's "
                                   "buildings must show beside it" % (b.attrs.get("Type", ""), at[0], at[1],
                                                                      FINISH_PANEL))

    def check_level(self, path, level, categories, slots, hpath, work, covered):
        child = {c.name: c for c in level.children}
        period = number(level.attrs.get("AutoProduceTime", "0"))
        if period is None or period <= 0:
            self.fail(path, level, "AutoProduceTime must be above 0: the auto-production would pay every frame")
        cataclysms = child["Cataclysmes"].children if "Cataclysmes" in child else []
        for c in cataclysms:
            for attr in ("Duration", "RichterPoints"):
                if number(c.attrs.get(attr, "")) is None:
                    self.fail(path, c, "a cataclysm needs %s" % attr)
        briefs = set()
        if "BreafData" in child:
            for b in child["BreafData"].children:
                briefs.add(first_word(b.attrs.get("id", "")))
                for a in b.children:
                    if a.attrs.get("type") not in ("0", "1", "2", "3"):
                        self.fail(path, a, 'briefing action type "%s": 0 to 3' % a.attrs.get("type", ""))
                    self.check_level_text(path, a)
                    for attr in ("start", "duration", "shape"):
                        if attr not in a.attrs:
                            self.fail(path, a, "a briefing action needs %s" % attr)
                self.check_briefing_end(path, b)
        self.check_sets(path, level)
        used = set()
        for b in child["Buildings"].children if "Buildings" in child else []:
            name = b.attrs.get("Type", "")
            if not name or name == "BackGroundTree":
                continue
            if name not in self.types:
                self.fail(path, b, 'Type="%s": no such type in Units/Units.xml' % name)
                continue
            kind, levels, _ = self.types[name]
            for attr in ("Level", "MaxLevel"):
                v = number(b.attrs.get(attr, ""))
                if v is not None and not (attr == "MaxLevel" and v == -1) and not 0 <= v < len(levels):
                    self.fail(path, b, "%s=%s: the type %s has %d levels" % (attr, b.attrs[attr], name, len(levels)))
            for attr in ("AppearOnCataclysm", "DisappearOnCataclysm", "TriggerCataclysm"):
                v = number(b.attrs.get(attr, ""))
                if v is not None and v != -1 and not 0 <= v < len(cataclysms):
                    self.fail(path, b, "%s=%s: the level has %d cataclysms" % (attr, b.attrs[attr], len(cataclysms)))
            brief = first_word(b.attrs.get("BreafId", ""))
            if brief and brief not in briefs:
                self.fail(path, b, 'BreafId="%s": the level has no such briefing' % brief)
            category = first_word(b.attrs.get("GoalCategory", ""))
            if category:
                used.add(category)
                if category not in categories:
                    self.fail(path, b, 'GoalCategory="%s": UI/PanelStatus.xml lists no such category' % category)
            for tag, template in (("Upgrades", name), ("FireUpgrades", "FakeFireBarrier"),
                                  ("RepairUpgrades", "FakeDamagedUnit")):
                o = next((c for c in b.children if c.name == tag), None)
                if o is not None and template in self.types and len(o.children) != len(self.types[template][1]):
                    self.fail(path, o, "%d levels where %s has %d" % (len(o.children), template,
                                                                       len(self.types[template][1])))
            self.check_tips(path, b)
            self.check_tip_arrows(path, b, child["Buildings"].children)
            self.check_repair_price(path, b, name, levels)
            alternatives = self.by_id_alternatives(name)
            if alternatives is not None and (b.attrs.get("ViewStateId") or "default") not in alternatives:
                self.fail(path, b, 'ViewStateId="%s": the type\'s ById state has no such alternative'
                          % b.attrs.get("ViewStateId", "default"))
            elif alternatives is None and b.attrs.get("ViewStateId") and name != "BarrierFlood":
                self.fail(path, b, 'ViewStateId="%s": the type has no ById state' % b.attrs["ViewStateId"])
            if covered is not None and kind not in NO_WORK and name not in covered:
                self.fail(hpath, work, 'the hero\'s work state has no sub-state for "%s" (%s)' % (name, path))
        if len(used) > slots:
            self.fail(path, level, "%d goal categories, the status panel has %d slots" % (len(used), slots))
        self.check_resumable(path, child["Buildings"].children if "Buildings" in child else [])

    def check_resumable(self, path, buildings):
        """A resumed level takes its buildings' cells and goals from the level file and the
        save together (the loader refuses the same): what it could not bring back as it was
        left, the level may not hold."""
        owners, flood = {}, None
        for b in buildings:
            name = b.attrs.get("Type", "")
            if name not in self.types:
                continue
            cells = [pair_of(c.attrs.get("Pos")) for f in b.children if f.name == "FreeCells" for c in f.children]
            for cell in [c for c in cells if c is not None]:
                other = owners.setdefault(cell, b)
                if other is not b:
                    self.fail(path, b, "%s shares the cell %g %g with the %s on line %d: a cell one of them "
                                       "freed would come back blocked" % (name, cell[0], cell[1],
                                                                          other.attrs.get("Type"), other.line))
            if cells:
                self.check_kept_cells(path, b, name)
            delay, goal = number(b.attrs.get("FallingDelay", "")), number(b.attrs.get("TargetType", ""))
            if delay and delay > 0 and goal:
                self.fail(path, b, "%s falls again (FallingDelay %g) and has a goal (TargetType %g): each pile "
                                   "that fell again would come back as a goal of its own" % (name, delay, goal))
            if name == "BarrierFlood":
                if flood is not None:
                    self.fail(path, b, "a second flood barrier (the first on line %d): a level has one" % flood.line)
                flood = flood or b

    def check_kept_cells(self, path, building, name):
        """The levels a building with own cells can stand at (its Level up to its MaxLevel) each say
        whether the cells are free (FreeCell 1) or blocked (0); any other value keeps them as they
        were, which a resumed level cannot tell."""
        levels = self.types[name][1]
        first = max(int(number(building.attrs.get("Level", "")) or 0), 0)
        top = number(building.attrs.get("MaxLevel", ""))
        # Never raised past its MaxLevel, but it stands at its Level.
        last = min(len(levels) - 1 if top is None or top == -1 else max(int(top), first), len(levels) - 1)
        for i in range(first, last + 1):
            free = number(levels[i].attrs.get("FreeCell", "")) if levels[i] is not None else None
            if free not in (0, 1):
                self.fail(path, building, "%s has own cells and may stand at level %d, whose FreeCell is %g "
                                          "(the cells kept as they were): give it 0 or 1"
                          % (name, i, 2 if free is None else free))
                return

    def check_repair_price(self, path, building, name, levels):
        """A damaged building's repair is paid from its record in force (its own Upgrades at its
        level, else its type's): a price given only to FakeDamagedUnit or RepairUpgrades is never asked."""
        if building.attrs.get("IsDamaged", "0") in ("", "0") or building.attrs.get("InFire", "0") not in ("", "0"):
            return
        level = int(number(building.attrs.get("Level", "0")) or 0)
        own = next((c for c in building.children if c.name == "Upgrades"), None)
        records = own.children if own is not None else levels
        record = records[level] if 0 <= level < len(records) else None
        price = next((c for c in record.children if c.name == "RepairRes"), None) if record is not None else None
        if price is None or not any(number(e.attrs.get("Count", "0")) for e in price.children):
            self.fail(path, building, "IsDamaged: its repair costs nothing: the %s record of level %d has no "
                                      "RepairRes" % ("building's own" if own is not None else name, level))

    def check_briefing_end(self, path, briefing):
        """A briefing is over once its last action has started and every running one has ended, and then
        any key ends it: a wait for a key that starts last never holds the clock, and its "Press any key"
        never shows."""
        actions = list(briefing.children)
        starts = [number(a.attrs.get("start", "")) or 0.0 for a in actions]
        # The game's playing order: an exchange sort in which equal starts may change places.
        for i in range(len(actions)):
            for j in range(i + 1, len(actions)):
                if starts[j] < starts[i]:
                    actions[i], actions[j], starts[i], starts[j] = actions[j], actions[i], starts[j], starts[i]
        if actions and actions[-1].attrs.get("type") == "3":
            self.fail(path, actions[-1], 'the wait for a key is the last action of briefing "%s": the briefing '
                                         "is over as it starts and its \"Press any key\" never shows"
                      % first_word(briefing.attrs.get("id", "")))
        if actions and actions[-1].attrs.get("type") == "2":
            # Nothing is stepped or ended once every action has started: a last pan away from the focus
            # point never glides there, and its pointer never shows.
            last = actions[-1]
            last_start = number(last.attrs.get("start", "")) or 0.0
            focus = (0.0, 0.0)
            for a in actions[:-1]:
                start = number(a.attrs.get("start", "")) or 0.0
                ends = start + (number(a.attrs.get("duration", "")) or 0.0)
                if a.attrs.get("type") == "0" or (a.attrs.get("type") == "2" and ends <= last_start):
                    focus = pair_of(a.attrs.get("target")) or (0.0, 0.0)
            if (pair_of(last.attrs.get("target")) or (0.0, 0.0)) != focus:
                self.fail(path, last, 'the pan is the last action of briefing "%s": nothing plays once every '
                                      "action has started, so the camera never glides to its target and the "
                                      "pointer never shows" % first_word(briefing.attrs.get("id", "")))
        self.check_briefing_speakers(path, briefing, actions)

    def check_briefing_speakers(self, path, briefing, actions):
        """Every reporter a briefing brings up has words: a focus or a pan (types 0 and 2) whose point
        lies in ReporterLeftBound shows the right reporter, any other point the left one, and a speech
        (type 1) gives the reporter on screen its words. A reporter who is replaced, or who stands at the
        end beside the forward button, without having spoken is a speaker with no words. So is one whose
        words are gone at the end: a focus hides the bubbles, and so does the key that ends a wait, and no
        speech came after. The reporter a briefing opens with (the one for the point 0 0) counts only when
        no focus or pan replaces it as the briefing starts. actions: in playing order."""
        _, panel = self.doc(BRIEFING)
        bound = [number(v) for v in (panel.attrs.get("ReporterLeftBound", "") if panel is not None else "").split()]
        if len(bound) != 4 or None in bound:
            bound = [0.0, 0.0, 0.0, 0.0]

        def reporter(point):
            inside = bound[0] <= point[0] < bound[2] and bound[1] <= point[1] < bound[3]
            return "right" if inside else "left"

        brief_id = first_word(briefing.attrs.get("id", ""))
        speaker, spoken, came = reporter((0.0, 0.0)), False, None
        # The words on screen: none, or the speech they came with; cleared: what took them down.
        words, cleared = None, None
        for a in actions:
            kind = a.attrs.get("type")
            if kind in ("0", "3"):
                words, cleared = None, a
            if kind in ("0", "2"):
                shown = reporter(pair_of(a.attrs.get("target")) or (0.0, 0.0))
                if shown == speaker:
                    continue
                opening = came is None and (number(a.attrs.get("start", "")) or 0.0) <= 0.0
                if not spoken and not opening:
                    self.fail(path, came if came is not None else a,
                              'the %s reporter of briefing "%s" comes up and says nothing before the %s one '
                              "replaces it" % (speaker, brief_id, shown))
                speaker, spoken, came = shown, False, a
                words, cleared = None, a
            elif kind == "1":
                if a.attrs.get("text", "").strip():
                    spoken, words = True, a
                else:
                    self.fail(path, a, 'a speech of briefing "%s" has no words: its reporter talks into an '
                                       "empty bubble" % brief_id)
        if actions and not spoken:
            self.fail(path, came if came is not None else briefing,
                      'the %s reporter of briefing "%s" comes up and says nothing: it stands beside the forward '
                      "button at the end with no words" % (speaker, brief_id))
        elif actions and words is None:
            self.fail(path, cleared, 'the %s reporter of briefing "%s" stands beside the forward button at the end '
                                     "with its words gone: no speech follows this action, which takes the bubble "
                                     "down" % (speaker, brief_id))

    def tip_font(self):
        """The font the tips and the briefing write level texts in: the mini briefing's text."""
        _, mini = self.doc("UI/MiniBreafing.xml")
        text = next((c for c in mini.children if c.name == "Text"), None) if mini is not None else None
        font = text.attrs.get("Font", "") if text is not None else ""
        return font, (self.tree.font(font) if font else None)

    def check_level_text(self, path, node):
        font, ranges = self.tip_font()
        if ranges is None:
            return
        for ch in sorted(set(node.attrs.get("text", ""))):
            if not any(first <= ord(ch) <= last for first, last in ranges):
                self.fail(path, node, 'character "%s" (U+%04X) is not in font %s' % (ch, ord(ch), font))

    def check_tips(self, path, building):
        tips = next((c for c in building.children if c.name == "Tutorial"), None)
        seen = set()
        for t in tips.children if tips is not None else []:
            tip, event = t.attrs.get("tip_type", "0"), t.attrs.get("event_type", "0")
            if tip not in ("0", "1", "2"):
                self.fail(path, t, 'tip_type "%s": 0 to 2' % tip)
            if event not in ("0", "1", "2", "3", "4", "5"):
                self.fail(path, t, 'event_type "%s": 0 to 5' % event)
            if event in seen:
                self.fail(path, t, "a second tip of event type %s on one unit" % event)
            seen.add(event)
            self.check_level_text(path, t)
            if tip in TIP_BANNERS:
                self.check_tip_fits(path, t, TIP_BANNERS[tip], tip == "2")

    def check_tip_arrows(self, path, building, buildings):
        """A tip that points (a modal screen or a pointer tip) points at what it speaks of: at a unit its
        text names, or at its own unit when the text names none. It points at its "target", or at its own
        unit when that is 0 0 (an event-4 tip at its own unit's upgrade arrow)."""
        tips = next((c for c in building.children if c.name == "Tutorial"), None)
        own = pair_of(building.attrs.get("Position"))
        for t in tips.children if tips is not None and own is not None else []:
            if t.attrs.get("tip_type", "0") not in POINTING_TIPS:
                continue
            target = pair_of(t.attrs.get("target")) or (0.0, 0.0)
            at = own if target == (0.0, 0.0) or t.attrs.get("event_type") == "4" else target
            named = [b for b in buildings if names_type(t.attrs.get("text", ""), b.attrs.get("Type", ""))]
            meant = named or [building]
            if any(near(at, pair_of(b.attrs.get("Position"))) for b in meant):
                continue
            pointed = [b.attrs.get("Type", "") for b in buildings if near(at, pair_of(b.attrs.get("Position")))]
            self.fail(path, t, "the tip's arrow points at %g %g (%s) where its text speaks of %s" % (
                at[0], at[1], ", ".join(pointed) or "no unit",
                ", ".join(sorted({b.attrs.get("Type", "") for b in meant}))))

    def text_lines(self, node, text):
        """The lines the multi-line text of layout node makes of text; None when its font is unknown."""
        advances = self.tree.font_advances(node.attrs.get("Font", ""))
        scale = self.tree.texture_width(node.attrs.get("Texture", ""))
        if advances is None or not scale:
            return None
        space = number(node.attrs.get("SpaceWidth", "10"))
        multiplier = number(node.attrs.get("Multiplier", "1")) or 1.0

        def width_of(part):
            return sum(multiplier * (space if ch in " \u00a0\t" else advances.get(ord(ch), 0.0) * scale)
                       for ch in part if ch not in "\r\n")
        box = (number(node.attrs.get("size", "")) or 0.0)
        lines = []
        for paragraph in text.replace("/n", "\n").split("\n"):
            lines += wrap_words(paragraph, box, width_of) if node.attrs.get("WrapText") == "1" else [paragraph]
        return lines, box, width_of

    def check_tip_fits(self, path, tip, banner_file, fitted):
        """The tip's lines stay inside its banner: as wide as the text box, and as a block (placed as the
        text's VerticalAlign places it) between the panel's top and bottom edges. A pointer tip's panel
        shrinks to its lines and a margin, its text at the panel's middle."""
        text = tip.attrs.get("text", "")
        bpath, banner = self.doc(banner_file)
        area = next((c for c in banner.children if c.name == "Text"), None) if banner is not None else None
        made = self.text_lines(area, text) if area is not None and text else None
        if made is None:
            return
        lines, box, width_of = made
        step = number(area.attrs.get("Interlinear", "0")) or 0.0
        n = len(lines)
        panel_y = float(banner.attrs.get("position", "0 0").split()[1])
        panel_h = float(banner.attrs.get("size", "0 0").split()[1])
        text_y = float(area.attrs.get("position", "0 0").split()[1])
        if fitted:
            panel_h = min(panel_h, n * step + 2 * POINTER_TIP_MARGIN)
            text_y = panel_y
        area_h = float(area.attrs.get("size", "0 0").split()[1])
        align = int(number(area.attrs.get("VerticalAlign", str(FIRST_LINE_ON_POSITION))) or 0)
        first = {0: text_y + (step - n * step) / 2, 1: text_y - area_h / 2 + step / 2,
                 2: text_y + area_h / 2 - n * step + step / 2}.get(align, text_y)
        top, bottom = first - step / 2, first + (n - 1) * step + step / 2
        wide = [line for line in lines if width_of(line) > box]
        if wide or top < panel_y - panel_h / 2 or bottom > panel_y + panel_h / 2:
            self.fail(path, tip, 'the text does not fit its banner (%s): %d lines of %g points from %g to %g '
                                 'in a panel from %g to %g%s' % (bpath, n, step, top, bottom, panel_y - panel_h / 2,
                                                                 panel_y + panel_h / 2,
                                 "; wider than the text: " + ", ".join(wide) if wide else ""))

    # --- the player's names -------------------------------------------------------

    def translations(self):
        _, table = self.doc(STRINGS)
        out = {}
        for entry in table.children if table is not None else []:
            text = next((c.text.lstrip("\t\n") for c in entry.children if c.name == "text"), "")
            out[text] = next((c.text.lstrip("\t\n") for c in entry.children if c.name == "translation"), "")
        return out

    def title_key(self, name):
        """The text a tooltip's title is given for the type name: its description's name, else the name."""
        _, d = self.doc("Units/%s.xml" % name)
        return (d.attrs.get("name") if d is not None else "") or name

    def title_boxes(self, counter):
        """The "UnitName" texts of the tips that can show a name: the counter's own tip, or every other."""
        _, tips = self.doc(TOOLTIPS)
        for tip in tips.children if tips is not None else []:
            if (tip.name == COUNTER_TIP) == counter:
                for n in tip.walk():
                    if n.attrs.get("Tag") == "UnitName":
                        yield tip, n

    def check_player_names(self):
        """Every name a counter's tooltip or a unit's tooltip title shows is a key of
        the string table, whose entry gives the player's name: an id such as "Money" or "PipeStation"
        never reaches the screen. The name fits on its one line in every title that shows it."""
        spath = self.doc(STRINGS)[0]
        table = self.translations()
        shown = [(r, True) for r in RESOURCES]
        shown += [(name, False) for name, (kind, _, _) in self.types.items() if kind in TITLED_KINDS and
                  name not in RESOURCES]
        tpath = self.doc(TOOLTIPS)[0]
        for name, resource in shown:
            key = self.title_key(name)
            path, d = self.doc("Units/%s.xml" % name)
            node = d if d is not None else self.types[name][2]
            if d is None:
                path = self.doc("Units/Units.xml")[0]
            words = table.get(key, "")
            if not words.strip():
                self.fail(path, node, '"%s" has no player\'s name in %s: the %s shows the id as it stands'
                          % (key, spath, "counter's tooltip" if resource else "tooltip's title"))
                continue
            if ID_WORD.search(words):
                self.fail(spath, None, '"%s" reads "%s": a player\'s name is words, not an id' % (key, words))
            boxes = list(self.title_boxes(False)) + (list(self.title_boxes(True)) if resource else [])
            for tip, title in boxes:
                made = self.text_lines(title, words)
                if made is not None and made[2](words) > made[1]:
                    self.fail(tpath, title, '"%s" is wider than the title of %s (%g points)'
                              % (words, tip.name, made[1]))

    def check_button_labels(self):
        """A button's label, in the player's words, fits inside the button: the layouts' labels, and the
        briefing's label for its end (StringNext) on its forward button."""
        table = self.translations()
        for p, d in sorted(self.tree.documents.items()):
            if not p.lower().startswith(("ui/", "common/", "mainmenu/", "map/")):
                continue
            for n in d.walk():
                label = next((c for c in n.children if c.name == "Text"), None)
                size = pair_of(n.attrs.get("size"))
                if label is None or size is None or not n.attrs.get("Picture") or "String" not in label.attrs:
                    continue
                texts = [label.attrs["String"]]
                if p.lower() == BRIEFING.lower() and n.name == "FwdButton":
                    texts.append(d.attrs.get("StringNext", ""))
                for words in texts:
                    if label.attrs.get("Localized", "1") != "0":
                        words = table.get(words, words)
                    made = self.text_lines(label, words)
                    room = size[0] - 2 * LABEL_MARGIN
                    if made is not None and made[2](words) > room:
                        self.fail(p, n, 'the label "%s" is %g points wide, the button has room for %g'
                                  % (words, made[2](words), room))

    def check_not_kept_lines(self):
        """Each reason's line of the finish panel has the player's words in the string table and fits, on its
        one line, inside the panel's frame: no wider than the panel, its glyphs between its top and bottom."""
        path, panel = self.doc(FINISH_PANEL)
        line = next((n for n in panel.walk() if n.attrs.get("Tag") == "NotKeptText"), None) if panel else None
        rect = self.finish_panel_rect()
        if line is None or rect is None:
            return
        spath = self.doc(STRINGS)[0]
        table = self.translations()
        left, top, right, bottom = rect
        at = pair_of(line.attrs.get("position"))
        multiplier = number(line.attrs.get("Multiplier", "1")) or 1.0
        for key in NOT_KEPT_KEYS:
            words = table.get(key, "")
            if not words.strip():
                self.fail(spath, None, '"%s" has no player\'s words: the finish panel shows the key' % key)
                continue
            made = self.text_lines(line, words)
            if made is None or at is None:
                continue
            room = right - left - 2 * FINISH_FRAME
            if made[2](words) > room:
                self.fail(path, line, '"%s" is %g points wide, the finish panel has room for %g'
                          % (words, made[2](words), room))
            half = MAIN_LINE * multiplier / 2
            if at[1] - half < top or at[1] + half > bottom - FINISH_FRAME / 2:
                self.fail(path, line, '"%s" reaches past the finish panel\'s frame' % words)

    # --- screens --------------------------------------------------------------

    def check_screens(self):
        for file, names in REQUIRED.items():
            path, d = self.doc(file)
            if d is None:
                self.fail(path, None, "the layout is missing")
                continue
            present = {c.name for c in d.children} | {c.attrs.get("Tag") for c in d.children}
            for name in names:
                if name not in present:
                    self.fail(path, d, 'the required element "%s" is missing' % name)
        path, panel = self.doc("UI/PanelStatus.xml")
        if panel is not None:
            for c in panel.children:
                if c.name == "Aim":
                    for slot in c.children:
                        if not any(s.attrs.get("Tag") == "AimButton" for s in slot.children):
                            self.fail(path, slot, 'an aim slot needs "AimButton"')
                        # The panel flashes a slot whose count changes from one it held; only an empty
                        # count is no count, so any other first text flashes every slot as a level starts.
                        for s in slot.children:
                            if s.attrs.get("Tag") == "Text" and s.attrs.get("String"):
                                self.fail(path, s, "the open count must start empty, or the level's first "
                                                   "count plays a completion flash")
                if c.attrs.get("Tag") == "Resources":
                    tags = {s.attrs.get("Tag") for s in c.children}
                    for r in RESOURCES:
                        for tag in (r, r + "Count"):
                            if tag not in tags:
                                self.fail(path, c, 'the counter "%s" is missing' % tag)
        for p, d in self.tree.documents.items():
            if p.lower().startswith(("ui/", "common/", "effects/")) and not p.lower().endswith(".ptfx"):
                for n in d.walk():
                    if n.name in DATA_ELEMENTS and ("Class" in n.attrs or "class" in n.attrs):
                        self.fail(p, n, "%s is read as data, not made into a control: no Class" % n.name)
                    is_particle = (n.name in ("PyroEffect", "Effect") or
                                   (n.parent is not None and n.parent.name == "PyroEffects"))
                    if is_particle and not n.attrs.get("pyro_file"):
                        self.fail(p, n, "a particle layout names no effect file")
        for p, d in self.tree.documents.items():
            if p.lower().startswith("ui/"):
                for n in d.walk():
                    if any(c.name == "ItemProto" for c in n.children):
                        self.check_icon_list(p, n)
        for p, d in self.tree.documents.items():
            if self.is_description(p):
                for n in d.walk():
                    if n.parent is not None and n.parent.name == "PyroEffects" and not n.attrs.get("pyro_file"):
                        self.fail(p, n, "a particle layout names no effect file")
        for file in PARTICLE_ROOTS:
            path, d = self.doc(file)
            if d is not None and not d.attrs.get("pyro_file"):
                self.fail(path, d, "a particle layout names no effect file")
        for file, element in PARTICLE_CHILDREN:
            path, d = self.doc(file)
            for n in d.walk() if d is not None else []:
                if n.parent is d and n.name == element and not n.attrs.get("pyro_file"):
                    self.fail(path, n, "a particle layout names no effect file")
        self.check_flashes()
        self.check_bonus_badge()
        for file, element in ENABLED:
            path, d = self.doc(file)
            if d is None:
                continue
            n = d if element is None else next((c for c in d.children if c.name == element), None)
            if n is not None and n.attrs.get("Enable") != "1":
                self.fail(path, n, 'needs Enable="1": a disabled view never updates')
        for file in ENABLED_TEXTS_IN:
            path, d = self.doc(file)
            for n in (d.walk() if d is not None else ()):
                if n.attrs.get("Class") == "MultiLineText" and n.attrs.get("Enable") != "1":
                    self.fail(path, n, 'needs Enable="1": a disabled text never lays out what it is given')
        for file, element, attr in POSITIVE:
            path, d = self.doc(file)
            if d is None:
                continue
            v = number(d.attrs.get(attr, ""))
            if v is None or v <= 0:
                self.fail(path, d, "%s must be given and above 0" % attr)
        # Depths are absolute: a child's "deep" lies in its layout's band too.
        for file, low, high in DEPTHS + [("UI/Tooltip.xml",) + TOOLTIP_BAND, LOAD_SCREEN_BAND]:
            path, d = self.doc(file)
            if d is None:
                continue
            if file != "UI/Tooltip.xml" and number(d.attrs.get("deep", "")) is None:
                self.fail(path, d, "deep (none) lies outside its band %d to %d" % (low, high))
            for n in d.walk():
                v = number(n.attrs.get("deep", ""))
                if v is not None and not low <= v <= high:
                    self.fail(path, n, "deep %s lies outside its band %d to %d" % (n.attrs["deep"], low, high))

    def check_bonus_badge(self):
        """A running bonus's badge and bar stand clear of the status panel and of the income bar and its
        label: the three show at once."""
        def bar_pieces(node, names):
            for c in node.children if node is not None else []:
                if c.name in names:
                    yield c
                    yield from (s for s in c.children if s.name == "Substrate")

        def where(box):
            return "%g %g to %g %g" % box

        spath, panel = self.doc("UI/PanelStatus.xml")
        ipath, income = self.doc(INCOME_BAR)
        held = [("the status panel", spath, box_of(panel))]
        if income is not None:
            held.append(("the income bar", ipath, box_of(income, UNPLACED)))
            held += [("the income bar's label plate", ipath, box_of(n, UNPLACED))
                     for n in income.children if n.name == "Substrate"]
        for name, (kind, _, _) in sorted(self.types.items()):
            if kind != "bonus":
                continue
            path, description = self.doc("Units/%s.xml" % name)
            for n in bar_pieces(description, BONUS_PIECES):
                box = box_of(n, UNPLACED)
                for what, file, other in held:
                    if box is not None and other is not None and overlap(box, other):
                        self.fail(path, n, "the running bonus's %s (%s) covers %s (%s, %s)"
                                  % (n.name, where(box), what, where(other), file))

    def check_icon_list(self, path, node):
        """A resource icon list moves from item to item by its row step, or in its compact block
        (the default) by its column spacing: without one, two items share one spot."""
        compact = node.attrs.get("Compact", "1") not in ("0", "")
        key = "compact_offset" if compact else "linear_offset"
        step = [number(v) or 0 for v in (node.attrs.get(key) or "0 0").replace(",", " ").split()[:2]]
        # The block's columns are x apart (two or three items stand in one row); a row may run any way.
        if not any(step[:1] if compact else step):
            self.fail(path, node, "%s=\"%s\": two items share one spot" % (key, node.attrs.get(key, "")))

    def check_flashes(self):
        """A flash copy without a finite life of its own never ends: the panel drops it."""
        flashes = [self.doc(file) for file in FLASH_ROOTS]
        path, panel = self.doc("UI/PanelStatus.xml")
        if panel is not None:
            flashes += [(path, n) for n in panel.children if n.name == "PyroEffect"]
        for path, n in flashes:
            if n is None:
                continue
            life = number(n.attrs.get("LiveTime", ""))
            endless = n.attrs.get("Loop") in ("1", "true") or n.attrs.get("Recreate") in ("1", "true")
            if life is None or life <= 0 or endless:
                self.fail(path, n, "a status-panel flash needs a LiveTime above 0 and no Loop or Recreate, "
                                   "or it is never shown")

    def check_resource_log(self):
        path, log = self.doc("res_log.xml")
        if log is None:
            return
        if log.name != "ResourceLog":
            self.fail(path, log, 'the root is "ResourceLog"')
        names = {c.name for c in log.children}
        if len(names) > 1:
            self.fail(path, log, "entries use one element name, not " + ", ".join(sorted(names)))
        for entry in log.children:
            file = entry.attrs.get("Path", "")
            if not file.lower().endswith(LOADABLE):
                self.fail(path, entry, 'Path="%s" names no kind of resource' % file)
                continue
            found = self.tree.files.get(file.lower())
            if found is None:
                self.fail(path, entry, 'Path="%s": no such file' % file)
            elif found != file:
                self.fail(path, entry, 'Path="%s": the file is named "%s"' % (file, found))

    def run(self):
        self.read_types()
        self.check_config()
        self.check_sounds()
        self.check_descriptions()
        self.check_levels()
        self.check_screens()
        self.check_resource_log()
        self.check_player_names()
        self.check_button_labels()
        self.check_not_kept_lines()
        check_dialog_data.check(self)
        check_menu_data.check(self)
        check_map_data.check(self)


def check(tree, report):
    """Runs the game's rules when the tree holds the game's configuration."""
    if tree.files.get("game/game.xml") is None:
        return
    GameRules(tree, report).run()
