"""The rules of the level map, its node effect and the end-of-game dialog, run by
check_game_data: the map's nodes number the levels page by page and agree with
LevelsCount and the page ranges, the elements the map requires are there and
those it reads as data are no controls, the values it divides by are given and
non-zero, every cloud type has a prototype and a spawn period, the shelf shows
the map's counts on its board over the clouds and holds no button that does
nothing, the continue question names the saved level and its page, each
page's trail (the dots its background shows, kept beside it as data) goes from
stone to stone without turning back, crossing itself or passing over another
stone, and the end dialog lies over the map. No text the game shows calls it
a demo (the tree's Demo/ screen is the toolkit's own, never shown by the game).
Each failure names the file and the element."""
import re

MAP = "Map/Map.xml"
NODE_EFFECT = "Effects/NewMapNodePyro.xml"
END_DIALOG = "UI/EndGameDlg.xml"
PAGES = 6
DEMO_WORD = re.compile(r"\bdemo\b", re.IGNORECASE)
# Attributes that hold a text shown to the player.
SHOWN_TEXT_KEYS = ("String", "text", "Name", "StringOK", "StringNew", "StringConfirm")
CLOUD_TYPES = 3
# A stone's radius in points: a trail that passes nearer a stone than this runs over it.
STONE_RADIUS = 32
# Read by name as data, never made into controls by the map's form.
DATA_ELEMENTS = (["MapButton%d" % i for i in range(PAGES)] + ["Nodes%d" % i for i in range(PAGES)]
                 + ["NodeButton", "Maps", "Clouds", "FadeEffect", "NextMap", "PrevMap", "Play",
                    "ContinueGameString", "BeginGameString"])
REQUIRED = ["Nodes%d" % i for i in range(PAGES)] + ["Maps", "NodeButton", "FadeEffect"]
ROOT_NUMBERS = ("EffectTime", "LeftXOffset", "RightXOffset")
NODE_PICTURES = ("PictureGold", "PictureSilver", "PictureCompleted", "PictureNew", "PictureSelected",
                 "PictureDisabled", "PictureGoldSelected", "PictureSilverSelected", "PictureCompletedSelected")
# Elements that show and take clicks.
INPUT_ELEMENTS = ("NextMap", "PrevMap", "Play", "NodeButton") + tuple("MapButton%d" % i for i in range(PAGES))
# The shelf's counts the map fills, by tag, and the kinds that can show them.
TEXT_KINDS = ("textline", "text", "t", "pricetext", "textmoney")
SHELF_COUNTS = {"PageNumber": TEXT_KINDS, "LevelsWon": TEXT_KINDS, "Medals": TEXT_KINDS,
                "LevelsBar": ("progressfloat",)}
# Form children that take clicks: the map's state binds only "MainMenuButton".
BUTTON_KINDS = ("button", "animbutton", "animbtn", "textanimbutton", "textanimbtn", "textbutton", "textbtn",
                "overlaybutton", "overlaybtn", "lightbutton", "lightbtn", "checkbutton", "checkbtn")


def number(text):
    try:
        return float(text.split()[0])
    except (ValueError, IndexError, AttributeError):
        return None


def pair(text):
    """(min, max) of a two-number value, or None."""
    parts = (text or "").replace(",", " ").replace(";", " ").replace("x", " ").split()
    try:
        return (float(parts[0]), float(parts[1])) if len(parts) == 2 else None
    except ValueError:
        return None


def crosses(p, q, r, s):
    """Segments p-q and r-s cross or touch."""
    def side(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 0) - (v < 0)

    def within(a, b, c):
        return min(a[0], b[0]) <= c[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= c[1] <= max(a[1], b[1])
    d1, d2, d3, d4 = side(r, s, p), side(r, s, q), side(p, q, r), side(p, q, s)
    if d1 != d2 and d3 != d4 and 0 not in (d1, d2, d3, d4):
        return True
    return ((d1 == 0 and within(r, s, p)) or (d2 == 0 and within(r, s, q)) or (d3 == 0 and within(p, q, r))
            or (d4 == 0 and within(p, q, s)))


def distance_to_segment(c, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((c[0] - a[0]) * dx + (c[1] - a[1]) * dy) / length))
    x, y = a[0] + t * dx - c[0], a[1] + t * dy - c[1]
    return (x * x + y * y) ** 0.5


def klass(node):
    return (node.attrs.get("Class") or node.attrs.get("class") or "").lower()



def is_board(tag):
    """The shelf's board: "Shelf", or one of its pieces "Shelf0", "Shelf1", ..."""
    return tag is not None and tag.startswith("Shelf") and (tag == "Shelf" or tag[5:].isdigit())

class MapRules:
    def __init__(self, rules):
        self.rules = rules
        self.path, self.map = rules.doc(MAP)
        self.child = {}
        for c in self.map.children if self.map is not None else []:
            self.child.setdefault(c.name, c)

    def fail(self, node, problem, path=None):
        self.rules.fail(path or self.path, node, problem)

    def check_required(self):
        root = self.map
        for name in REQUIRED:
            if name not in self.child:
                self.fail(root, 'the required element "%s" is missing' % name)
        if not any(c.attrs.get("Tag") == "MainMenuButton" and klass(c) for c in root.children):
            self.fail(root, 'no control tagged "MainMenuButton" (a child with a Class)')
        for attr in ROOT_NUMBERS:
            v = number(root.attrs.get(attr, ""))
            if v is None:
                self.fail(root, "%s must be given as a number" % attr)
            elif attr == "EffectTime" and v <= 0:
                self.fail(root, "EffectTime must be above 0: the page slide divides by it")
        for c in root.children:
            if c.name in DATA_ELEMENTS and ("Class" in c.attrs or "class" in c.attrs):
                self.fail(c, "%s is read as data, not made into a control: no Class" % c.name)
        for name in INPUT_ELEMENTS + ("MainMenu",):
            c = self.child.get(name)
            if name == "MainMenu":
                c = next((n for n in root.children if n.attrs.get("Tag") == "MainMenuButton"), None)
            for key in ("Visible", "Enable") if c is not None else ():
                if c.attrs.get(key) != "1":
                    self.fail(c, '%s must say %s="1"' % (c.attrs.get("Tag") or c.name, key))
        for name in ("ContinueGameString", "BeginGameString"):
            c = self.child.get(name)
            if c is None or not c.text.strip():
                self.fail(c or root, "the question %s has no text" % name)
        # Continue's No deletes the save, and Play starts the selected level even
        # from another page: the player must know which level each question means.
        for name, what in (("ContinueGameString", "the continue question names no saved level"),
                           ("BeginGameString", "the start question names no level")):
            c = self.child.get(name)
            for mark in ("{level}", "{page}") if c is not None and c.text.strip() else ():
                if mark not in c.text:
                    self.fail(c, "%s: %s is missing" % (what, mark))

    def check_pages(self):
        counts = []
        for page in range(PAGES):
            nodes = self.child.get("Nodes%d" % page)
            entries = nodes.children if nodes is not None else []
            names = sorted({n.name for n in entries})
            if len(names) > 1:
                self.fail(nodes, "the nodes of a page use one element name, not " + ", ".join(names))
            for n in entries:
                if pair(n.attrs.get("pos")) is None or number(n.attrs.get("deep", "")) is None:
                    self.fail(n, "a node needs pos (two numbers) and deep")
            counts.append(len(entries))
            if page > 0 and entries and counts[page - 1] == 0:
                self.fail(nodes, "page %d has nodes after the empty page %d: pages with nodes come first"
                          % (page, page - 1))
        total = sum(counts)
        if total != self.rules.levels_count:
            self.fail(self.map, "the pages hold %d nodes, LevelsCount is %d" % (total, self.rules.levels_count))
        maps = self.child.get("Maps")
        if maps is None:
            return
        rows = maps.children
        if len(rows) != PAGES:
            self.fail(maps, "Maps has %d children: one per page, %d" % (len(rows), PAGES))
        if len({r.name for r in rows}) > 1:
            self.fail(maps, "the pages use one element name")
        first = 0
        shown_by = {}
        for page, row in enumerate(rows[:PAGES]):
            back = next((c for c in row.children if c.name == "Back"), None)
            picture = back.attrs.get("Picture", "") if back is not None else ""
            if picture and page < len(counts) and counts[page] > 0:
                if picture in shown_by:
                    self.fail(back, "page %d shares its background %s with page %d: each page's trail runs "
                                    "through its own stones" % (page, picture, shown_by[picture]))
                shown_by.setdefault(picture, page)
            n = counts[page] if page < len(counts) else 0
            want = (first, first + n - 1)
            got = (number(row.attrs.get("StartIndex", "")), number(row.attrs.get("EndIndex", "")))
            if got != want:
                self.fail(row, "page %d holds levels %d to %d: StartIndex %d, EndIndex %d"
                          % (page, want[0], want[1], want[0], want[1]))
            if not any(c.name == "Back" for c in row.children):
                self.fail(row, "a page needs its Back picture")
            first += n

    def check_trails(self):
        """Each page with two stones or more keeps its trail beside its background: one "Way" per step,
        the dots from a stone to the next. A way moves on towards its next stone at every dot (it never
        turns back, so it cannot cross itself), passes over no other stone, and crosses no other way
        of the page; ways meet only at their shared stone."""
        maps = self.child.get("Maps")
        for page, row in enumerate(maps.children[:PAGES] if maps is not None else []):
            nodes = self.child.get("Nodes%d" % page)
            stones = [pair(n.attrs.get("pos")) for n in (nodes.children if nodes is not None else [])]
            if len(stones) < 2 or None in stones:
                continue
            found = next((c for c in row.children if c.name == "Trail"), None)
            ways = found.children if found is not None else []
            if len(ways) != len(stones) - 1:
                self.fail(found or row, "page %d has %d stones: its Trail needs %d ways, one from each stone to "
                                        "the next, not %d" % (page, len(stones), len(stones) - 1, len(ways)))
                continue
            lines = []
            for j, way in enumerate(ways):
                dots = [pair(p.attrs.get("pos")) for p in way.children]
                if None in dots:
                    self.fail(way, "a trail's dot needs pos (two numbers)")
                    lines = None
                    break
                lines.append([stones[j]] + dots + [stones[j + 1]])
                self.check_way(page, j, way, lines[-1], stones)
            for j in range(len(lines or [])):
                for k in range(j + 1, len(lines)):
                    self.check_ways_apart(page, j, k, ways[k], lines[j], lines[k])

    def check_way(self, page, j, way, line, stones):
        a, b = line[0], line[-1]
        dx, dy = b[0] - a[0], b[1] - a[1]
        progress = [(p[0] - a[0]) * dx + (p[1] - a[1]) * dy for p in line]
        back = next((i for i in range(1, len(line)) if progress[i] <= progress[i - 1]), None)
        if back is not None:
            self.fail(way, "page %d: the way from stone %d to stone %d turns back at %g %g"
                      % (page, j, j + 1, line[back][0], line[back][1]))
        for k, stone in enumerate(stones):
            if k in (j, j + 1):
                continue
            if any(distance_to_segment(stone, p, q) < STONE_RADIUS for p, q in zip(line, line[1:])):
                self.fail(way, "page %d: the way from stone %d to stone %d runs over stone %d"
                          % (page, j, j + 1, k))

    def check_ways_apart(self, page, j, k, way, first, second):
        for m, (p, q) in enumerate(zip(first, first[1:])):
            for n, (r, s) in enumerate(zip(second, second[1:])):
                # Neighbouring ways share their stone: the segments that leave it there meet, and may.
                if k == j + 1 and m == len(first) - 2 and n == 0:
                    continue
                if crosses(p, q, r, s):
                    self.fail(way, "page %d: the way from stone %d to stone %d crosses the way from stone %d "
                                   "to stone %d" % (page, k, k + 1, j, j + 1))
                    return

    def check_buttons(self):
        for page in range(PAGES):
            b = self.child.get("MapButton%d" % page)
            if b is None:
                continue
            select, unselect = number(b.attrs.get("SelectScale", "")), number(b.attrs.get("UnselectScale", ""))
            if select is None or unselect is None or select == unselect:
                self.fail(b, "SelectScale and UnselectScale must both be given and differ: the scale change "
                             "divides by their difference")
            t = number(b.attrs.get("ScaleTime", "0.5"))
            if t is None or t <= 0:
                self.fail(b, "ScaleTime must be above 0")
        node = self.child.get("NodeButton")
        for attr in NODE_PICTURES if node is not None else ():
            value = node.attrs.get(attr, "")
            if not value:
                self.fail(node, "%s names no picture" % attr)
            else:
                self.rules.tree.resource(value, self.path, node, attr)

    def check_clouds(self):
        layer = self.child.get("Clouds")
        if layer is None:
            return
        for key in ("Visible", "Enable"):
            if layer.attrs.get(key) != "1":
                self.fail(layer, 'Clouds must say %s="1": otherwise the layer never moves' % key)
        for t in range(CLOUD_TYPES):
            period = pair(layer.attrs.get("Period%d" % t))
            if period is None or period[0] <= 0 or period[1] < period[0]:
                self.fail(layer, "Period%d must be a range with a minimum above 0: without it a cloud spawns "
                                 "every frame" % t)
            if pair(layer.attrs.get("YInterval%d" % t)) is None:
                self.fail(layer, "YInterval%d must be two numbers" % t)
            if number(layer.attrs.get("MaxStartClouds%d" % t, "")) is None:
                self.fail(layer, "MaxStartClouds%d must be given" % t)
        found = set()
        for c in layer.children:
            kind = c.attrs.get("type", "")
            if kind not in [str(t) for t in range(CLOUD_TYPES)]:
                self.fail(c, 'a cloud\'s type is 0, 1 or 2, not "%s"' % kind)
            found.add(kind)
            speed = number(c.attrs.get("Speed", ""))
            if not speed:
                self.fail(c, "a cloud needs a Speed other than 0")
        for t in range(CLOUD_TYPES):
            if str(t) not in found:
                self.fail(layer, "no cloud prototype of type %d" % t)

    def check_shelf(self):
        tagged = {c.attrs.get("Tag"): c for c in self.map.children if klass(c)}
        for tag, kinds in SHELF_COUNTS.items():
            c = tagged.get(tag)
            if c is None or klass(c) not in kinds:
                self.fail(self.map, 'no control tagged "%s" of Class %s: the shelf shows what the map counts'
                          % (tag, " or ".join(kinds[:2])))
            elif kinds is TEXT_KINDS and c.attrs.get("Localized") != "0":
                self.fail(c, '%s shows numbers: Localized="0" keeps them out of the string table' % tag)
        for c in self.map.children:
            if klass(c) in BUTTON_KINDS and c.attrs.get("Tag") != "MainMenuButton":
                self.fail(c, "a button the map's state binds to nothing: clicking it does nothing")
        self.check_board([c for c in self.map.children if is_board(c.attrs.get("Tag"))])
        for c in self.map.children:
            if klass(c) == "textmoney" and not any(k.name == "Coin" for k in c.children):
                self.fail(c, 'a money text needs its "Coin" picture')
            if klass(c) in ("textureanimation", "textureanim"):
                for k, v in c.attrs.items():
                    if k.startswith("Picture") and k[7:].isdigit() and v:
                        self.rules.tree.resource(v, self.path, c, k)

    def check_board(self, pieces):
        """The shelf's texts stand on its board, the board over the clouds. The board is one picture
        tagged "Shelf", or pieces side by side tagged "Shelf0", "Shelf1", ... (a board wider than its
        sheet)."""
        if not pieces or any(pair(b.attrs.get("position")) is None or pair(b.attrs.get("size")) is None
                             for b in pieces):
            self.fail(self.map, 'no picture tagged "Shelf" (or pieces "Shelf0", "Shelf1", ...) with a position '
                      'and a size: the board under the counts')
            return
        rects = []
        for b in pieces:
            (x, y), (w, h) = pair(b.attrs["position"]), pair(b.attrs["size"])
            rects.append((x - w / 2, y - h / 2, x + w / 2, y + h / 2))
        left, top = min(r[0] for r in rects), min(r[1] for r in rects)
        right, bottom = max(r[2] for r in rects), max(r[3] for r in rects)
        clouds = self.child.get("Clouds")
        top_cloud = max([number(c.attrs.get("deep", "")) or 0 for c in clouds.children] or [0]) if clouds else 0
        depth = 0
        for b in pieces:
            d = number(b.attrs.get("deep", "")) or 0
            depth = max(depth, d)
            if d <= top_cloud:
                self.fail(b, "the shelf's board lies under the clouds (deep %g, clouds up to %g)" % (d, top_cloud))
        for c in self.map.children:
            if klass(c) not in TEXT_KINDS:
                continue
            at = pair(c.attrs.get("position"))
            if at is None or not (left < at[0] < right and top < at[1] < bottom):
                self.fail(c, "a shelf text off its board: clouds would pass behind it")
            elif (number(c.attrs.get("deep", "")) or 0) <= depth:
                self.fail(c, "a shelf text under its board")

    def deepest(self):
        return max([number(n.attrs.get("deep", "")) or 0 for n in self.map.walk()] or [0])

    def run(self):
        if self.map is None:
            self.fail(None, "the layout is missing")
        else:
            self.check_required()
            self.check_pages()
            self.check_trails()
            self.check_buttons()
            self.check_clouds()
            self.check_shelf()
        path, effect = self.rules.doc(NODE_EFFECT)
        if effect is None:
            self.fail(None, "the layout is missing", path)
        else:
            if not effect.attrs.get("pyro_file"):
                self.fail(effect, "a particle layout names no effect file", path)
            if effect.attrs.get("Enable") != "1":
                self.fail(effect, 'the node effect stands still unless it says Enable="1"', path)
        path, dialog = self.rules.doc(END_DIALOG)
        if dialog is None:
            self.fail(None, "the layout is missing", path)
            return
        children = {c.name: c for c in dialog.children}
        for name in ("OkBtn", "Text"):
            if name not in children:
                self.fail(dialog, 'the required element "%s" is missing' % name, path)
        ok = children.get("OkBtn")
        for key in ("Visible", "Enable") if ok is not None else ():
            if ok.attrs.get(key) != "1":
                self.fail(ok, 'OkBtn must say %s="1"' % key, path)
        top = self.deepest() if self.map is not None else 0
        for n in dialog.walk():
            v = number(n.attrs.get("deep", ""))
            if v is not None and v <= top:
                self.fail(n, "deep %s: the end dialog lies over the map (above %g)" % (n.attrs["deep"], top), path)


def check_no_demo(rules):
    for path, d in sorted(rules.tree.documents.items()):
        if path.lower().startswith("demo/"):
            continue
        for n in d.walk():
            shown = [n.attrs.get(k, "") for k in SHOWN_TEXT_KEYS] + [n.text]
            if any(DEMO_WORD.search(t or "") for t in shown):
                rules.fail(path, n, "the text calls the game a demo: it is the whole game")


def check(rules):
    """rules: check_game_data.GameRules (its doc, fail, tree, report and levels_count)."""
    MapRules(rules).run()
    check_no_demo(rules)
