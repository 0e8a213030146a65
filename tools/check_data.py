#!/usr/bin/env python3
"""Checks a data tree (normally <build>/Data) against the authoring rules of the
game's data: every document parses in its encoding (a binary one consumes
exactly its bytes), every referenced file, atlas frame, font, effect and sound
exists with the exact case of its name, no two paths differ only in case, lists
read in order use one element name, name-keyed files keep each name in one
place, flags are 0/1, pairs are two numbers, colours are hex, texts sit on one
line, indentation is tabs, text controls name a font and a texture that covers
every character, text boxes are wide enough for a name, views say whether they
show and take input, and effects are enabled with their holders. With --source,
a file of that folder (data/) must not have been replaced by a generated one.
Prints one line per failure, "<file>: <element>: <problem>"; exits 1 on any.
Usage: tools/check_data.py TREE [--source DATA]"""
import argparse
import os
import re
import struct
import sys
import zipfile
from xml.parsers import expat

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from datagen.names import name_hash  # noqa: E402
import check_game_data  # noqa: E402

DOCUMENT_EXTENSIONS = (".xml", ".atlas", ".ptfx")
NAME_KEYED = ("sys/constants.xml", "sys/settings.xml")
# Elements whose children are read by index or in order.
LIST_ELEMENTS = ("SubPictures", "SubTexts", "SubMultitexts", "SubPyro", "PtList", "Icons", "Lips", "Prizes", "Aim",
                 "Parking", "Waves", "FloodWaves", "Cataclysmes", "Upgrades", "FireUpgrades", "RepairUpgrades",
                 "UpgradeButtons", "UpgradeIndicators", "UpStatesMatrix")
LIST_ROOTS = ("sys/strings.xml", "GameSounds.xml", "Common/upgradeIndicators.xml", "UI/selections.xml")
FLAGS = {
    "Visible", "Enable", "AbsoluteEnable", "Checked", "WrapText", "Localized", "Loop", "Recreate", "UseOffset",
    "IgnoreRightToLeft", "IsDeepProcessing", "SoundOnUnclick", "InverceX", "InverceY", "LightingEnable",
    "UseTextPosition", "DisableLight", "anim_loop", "fullscreen", "only_windowed", "ShowSysCursor",
    "show_triangles", "show_fps", "show_cursor_pos", "DumpStrings", "RightToLeftEnable", "TTFUsage",
}
PAIRS = {
    "position", "size", "TopLeft", "BottomRight", "relpos", "offset", "Offset", "offset_hover", "offset_pressed",
    "offset_disabled", "source_size", "source_offset",
}
COLOURS = {
    "Color", "color", "color_hover", "color_pressed", "color_disabled", "OverlayColor", "AmbientColor",
    "EmissiveColor", "SpecularColor", "back_color", "ambient",
}
COLOUR_KEY = re.compile(r"^light_\d+_(diffuse|specular|ambient)$")
PATHS = {"Picture", "texture_hover", "texture_pressed", "texture_disabled", "texture_mask", "Font", "Texture",
         "pyro_file", "Mesh", "Animation"}
SOUND_PATHS = {"Click", "Hover"}
TEXT_CLASSES = {"textline", "text", "t", "textbox", "mt", "mtext", "multilinetext", "multietext", "meltingtext",
                "pricetext", "textmoney"}
INPUT_CLASSES = {"btn", "b", "animbutton", "animbtn", "checkbutton", "checkbtn", "lightbutton", "lightbtn",
                 "overlaybutton", "overlaybtn", "textbutton", "textbtn", "textanimbutton", "textanimbtn",
                 "textbox", "listbox", "scrollbox"}
INPUT_NAMES = {"UpButton", "DownButton", "Slider", "Button"}
MIN_TEXT_BOX_WIDTH = 100
# Children read as picture contents, not views: they show through the view that takes them.
PICTURE_CONTENT_LISTS = ("Lips", "Prizes", "GoalCategories")
NUMBER = r"-?(\d+(\.\d*)?|\.\d+)"
PAIR = re.compile(r"^%s[ ,;x]%s$" % (NUMBER, NUMBER))
TRIPLE = re.compile(r"^%s[ ,;]%s[ ,;]%s$" % (NUMBER, NUMBER, NUMBER))
HEX_COLOUR = re.compile(r"^(0x[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$")


class Node:
    def __init__(self, name, attrs, line):
        self.name, self.attrs, self.line = name, attrs, line
        self.children, self.text, self.parent = [], "", None

    def label(self):
        tag = self.attrs.get("Tag") or self.attrs.get("id") or self.attrs.get("name")
        where = " line %d" % self.line if self.line else ""
        return "<%s%s>%s" % (self.name, ' Tag="%s"' % tag if tag else "", where)

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


class Report:
    def __init__(self):
        self.lines = []

    def fail(self, path, element, problem):
        self.lines.append("%s: %s: %s" % (path, element, problem))


# --- reading -----------------------------------------------------------------------

def parse_xml(data):
    """The tree of an XML document (UTF-8 or UTF-16 as expat detects it)."""
    parser = expat.ParserCreate()
    stack, root = [], []

    def start(name, attrs):
        node = Node(name, attrs, parser.CurrentLineNumber)
        if stack:
            node.parent = stack[-1]
            stack[-1].children.append(node)
        else:
            root.append(node)
        stack.append(node)

    def end(name):
        stack.pop()

    def text(data):
        if stack:
            stack[-1].text += data

    parser.StartElementHandler, parser.EndElementHandler, parser.CharacterDataHandler = start, end, text
    parser.Parse(data, True)
    return root[0]


class BinaryDocument:
    def __init__(self, data, hashed, names):
        self.data, self.hashed, self.names, self.pos = data, hashed, names, 1

    def u32(self):
        if self.pos + 4 > len(self.data):
            raise ValueError("cut short at byte %d" % self.pos)
        v = struct.unpack_from("<I", self.data, self.pos)[0]
        self.pos += 4
        return v

    def text(self):
        n = self.u32()
        if self.pos + 2 * n > len(self.data):
            raise ValueError("text runs past the end at byte %d" % self.pos)
        t = self.data[self.pos:self.pos + 2 * n].decode("utf-16-le", "surrogatepass")
        self.pos += 2 * n
        return t

    def name(self):
        if not self.hashed:
            return self.text()
        h = self.u32()
        return self.names.get(h, "#%08x" % h)

    def node(self, name, depth=0):
        if depth > 256:
            raise ValueError("nests deeper than 256 levels")
        n = Node(name, {}, 0)
        for _ in range(self.u32()):
            k = self.name()
            n.attrs.setdefault(k, self.text())
        for _ in range(self.u32()):
            child = self.node(self.name(), depth + 1)
            child.parent = n
            n.children.append(child)
        n.text = self.text()
        return n


def parse_binary(data, names):
    """Name-keyed or hash-keyed, whichever consumes exactly the file's bytes."""
    errors = []
    for hashed in (False, True):
        reader = BinaryDocument(data, hashed, names)
        try:
            root = reader.node("(root)")
        except (ValueError, UnicodeDecodeError) as e:
            errors.append(str(e))
            continue
        if reader.pos == len(data):
            return root
        errors.append("%d bytes left over" % (len(data) - reader.pos))
    raise ValueError("binary form in neither variant: " + "; ".join(errors))


def font_ranges(data):
    if data[:4] != b"tnof":
        raise ValueError("not a font")
    count = struct.unpack_from("<I", data, 4)[0]
    return [struct.unpack_from("<3H", data, 8 + 6 * i)[:2] for i in range(count)]


def font_advances(data):
    """Each covered code point's advance as a share of the glyph texture's width."""
    count = struct.unpack_from("<I", data, 4)[0]
    glyphs_at = 8 + 6 * count
    glyph_count = struct.unpack_from("<I", data, glyphs_at)[0]
    advances = {}
    for i in range(count):
        first, last, base = struct.unpack_from("<3H", data, 8 + 6 * i)
        for code in range(first, last + 1):
            if base + code - first < glyph_count:
                advances[code] = struct.unpack_from("<f", data, glyphs_at + 4 + 20 * (base + code - first) + 16)[0]
    return advances


def font_space(data):
    """The space's advance as a share of the glyph texture's width, or None when the font has no space."""
    return font_advances(data).get(0x20)


class Tree:
    def __init__(self, root, report):
        self.root, self.report = root, report
        self.files = {}      # lower-cased path -> exact path (disk files and pack entries)
        self.packs = {}      # lower-cased entry -> pack
        self.documents = {}  # exact path -> Node
        self.fonts = {}
        self.png_widths = {}  # exact path -> a PNG's width, None for another kind of file

    def scan(self):
        by_lower = {}
        for base, dirs, names in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(names):
                if name.startswith("."):
                    continue
                rel = os.path.relpath(os.path.join(base, name), self.root).replace(os.sep, "/")
                by_lower.setdefault(rel.lower(), []).append(rel)
                if rel.lower().endswith(".pack"):
                    self.scan_pack(rel, by_lower)
        for lower, paths in sorted(by_lower.items()):
            if len(paths) > 1:
                self.report.fail(paths[0], "(file)", "paths differ only in case: " + ", ".join(sorted(paths)))
            self.files[lower] = paths[0]

    def scan_pack(self, rel, by_lower):
        try:
            with zipfile.ZipFile(os.path.join(self.root, rel)) as z:
                bad = z.testzip()
                if bad:
                    self.report.fail(rel, bad, "pack entry damaged")
                for info in z.infolist():
                    if not info.filename.endswith("/"):
                        by_lower.setdefault(info.filename.lower(), []).append(info.filename)
                        self.packs[info.filename.lower()] = rel
        except zipfile.BadZipFile as e:
            self.report.fail(rel, "(pack)", "not a zip pack: %s" % e)

    def read(self, path):
        with open(os.path.join(self.root, path), "rb") as f:
            return f.read()

    def known_names(self):
        names = {}
        for doc in self.documents.values():
            for n in doc.walk():
                for k in [n.name] + list(n.attrs):
                    names[name_hash(k)] = k
        return names

    def load_documents(self):
        binaries = []
        for path in sorted(self.files.values()):
            if not path.lower().endswith(DOCUMENT_EXTENSIONS) or path.lower() in self.packs:
                continue
            data = self.read(path)
            if not data:
                self.report.fail(path, "(document)", "empty file")
            elif data[:1] == b">":
                binaries.append((path, data))
            else:
                try:
                    self.documents[path] = parse_xml(data)
                    self.check_source_text(path, data)
                except expat.ExpatError as e:
                    self.report.fail(path, "line %d" % e.lineno, "not well-formed: %s" % expat.ErrorString(e.code))
        names = self.known_names()
        for path, data in binaries:
            try:
                self.documents[path] = parse_binary(data, names)
            except ValueError as e:
                self.report.fail(path, "(binary document)", str(e))

    def check_source_text(self, path, data):
        if data[:2] == b"\xff\xfe":
            text = data[2:].decode("utf-16-le")
        else:
            text = data.decode("utf-8")
        if "\r" in text:
            self.report.fail(path, "(text)", "carriage returns: line ends are LF")
        in_comment = False
        for number, line in enumerate(text.split("\n"), 1):
            if not in_comment:
                lead = line[:len(line) - len(line.lstrip(" \t"))]
                if " " in lead:
                    self.report.fail(path, "line %d" % number, "indentation by spaces: indent with tabs")
            if "<!--" in line:
                in_comment = True
            if "-->" in line:
                in_comment = False

    # --- lookups -------------------------------------------------------------------

    def exists(self, path, where, node, attr):
        found = self.files.get(path.lower())
        if found is None:
            self.report.fail(where, node.label(), '%s="%s": no such file' % (attr, path))
            return None
        if found != path:
            self.report.fail(where, node.label(), '%s="%s": the file is named "%s"' % (attr, path, found))
        return found

    def resource(self, value, where, node, attr):
        """A picture path or "<atlas>:<frame>"."""
        if ".atlas:" in value.lower():
            cut = value.lower().index(".atlas:") + len(".atlas")
            atlas, frame = value[:cut], value[cut + 1:]
            found = self.exists(atlas, where, node, attr)
            doc = self.documents.get(found) if found else None
            if doc is not None:
                ids = {c.attrs.get("id", "").lower() for c in doc.children}
                # "name.ext" also names the animation of the frames "name#0.ext", "name#1.ext", ...
                stem, dot, ext = frame.lower().rpartition(".")
                animated = bool(dot) and ("%s#0.%s" % (stem, ext)) in ids
                if frame.lower() not in ids and not animated:
                    self.report.fail(where, node.label(), '%s="%s": the atlas has no frame "%s"' % (attr, value, frame))
            return
        self.exists(value, where, node, attr)

    def font(self, path):
        """The font's code point ranges; None when it cannot be read."""
        return self.read_font(path)[0]

    def font_space(self, path):
        """The font's space advance as a share of its texture's width; None when unknown."""
        return self.read_font(path)[1]

    def font_advances(self, path):
        """The font's advance of each code point as a share of its texture's width; None when unknown."""
        return self.read_font(path)[2]

    def read_font(self, path):
        found = self.files.get(path.lower())
        if found is None or found in self.packs.values():
            return None, None, None
        if found not in self.fonts:
            try:
                data = self.read(found)
                advances = font_advances(data)
                self.fonts[found] = (font_ranges(data), advances.get(0x20), advances)
            except (ValueError, struct.error):
                self.fonts[found] = (None, None, None)
        return self.fonts[found]

    def texture_width(self, value):
        """The width in pixels of a PNG picture or of an atlas frame ("<atlas>:<frame>"); None when unknown."""
        if ".atlas:" in value.lower():
            cut = value.lower().index(".atlas:") + len(".atlas")
            doc = self.documents.get(self.files.get(value[:cut].lower(), ""))
            frame = value[cut + 1:].lower()
            for c in doc.children if doc is not None else ():
                if c.attrs.get("id", "").lower() == frame:
                    try:
                        x0, _, x1, _ = (int(v) for v in c.attrs.get("rect", "").split())
                    except ValueError:
                        return None
                    return x1 - x0 + 1
            return None
        found = self.files.get(value.lower())
        if found is None or found.lower() in self.packs:
            return None
        if found not in self.png_widths:
            # Many texts name one sheet: read its header once.
            with open(os.path.join(self.root, found), "rb") as f:
                head = f.read(24)
            ok = head[:8] == b"\x89PNG\r\n\x1a\n" and len(head) == 24
            self.png_widths[found] = struct.unpack_from(">I", head, 16)[0] if ok else None
        return self.png_widths[found]


# --- the rules ----------------------------------------------------------------------

def check_values(path, node, report):
    for k, v in node.attrs.items():
        if k in FLAGS and v not in ("0", "1"):
            report.fail(path, node.label(), '%s="%s": a flag is "0" or "1"' % (k, v))
        elif k in PAIRS and not PAIR.match(v):
            report.fail(path, node.label(), '%s="%s": a pair is two numbers with one separator' % (k, v))
        elif (k in COLOURS or COLOUR_KEY.match(k)) and not HEX_COLOUR.match(v):
            report.fail(path, node.label(), '%s="%s": a colour is hex RRGGBB, AARRGGBB or 0xAARRGGBB' % (k, v))
        elif k.endswith("_direction") or k.endswith("_position"):
            if not TRIPLE.match(v):
                report.fail(path, node.label(), '%s="%s": a vector is three numbers with one separator' % (k, v))


def check_text(path, node, report):
    body = node.text.lstrip("\t\n")
    if body.strip() == "":
        if node.text and (" " in node.text or "\r" in node.text):
            report.fail(path, node.label(), "blanks between elements: indent with tabs only")
        return
    if "\n" in body.rstrip("\t\n"):
        report.fail(path, node.label(), "element text runs over several lines")
    if body[0] == " ":
        report.fail(path, node.label(), "element text starts with a blank")


def check_lists(path, doc, report):
    containers = [n for n in doc.walk() if n.name in LIST_ELEMENTS]
    # A briefing's actions are taken by index.
    containers += [b for n in doc.walk() if n.name == "BreafData" for b in n.children]
    if path in LIST_ROOTS or path.lower().endswith((".atlas", ".ptfx")):
        containers.append(doc)
    for n in containers:
        names = sorted({c.name for c in n.children})
        if len(names) > 1:
            report.fail(path, n.label(), "a list mixes element names (%s): use one name for every entry"
                        % ", ".join(names))


def check_name_keyed(path, doc, report):
    for n in doc.walk():
        seen, last = set(), None
        for c in n.children:
            if c.name != last and c.name in seen:
                report.fail(path, c.label(), "a name-keyed file keeps same-named elements together")
            seen.add(c.name)
            last = c.name


def is_unit_description(path):
    """Units/<type>.xml: view-state prototypes, shown by the unit view that copies them."""
    return path.lower().startswith("units/") and path.count("/") == 1 and path.lower() not in (
        "units/units.xml", "units/startpoint.xml")


def element_class(node):
    return (node.attrs.get("Class") or node.attrs.get("class") or "").lower()


def is_text_control(node):
    return element_class(node) in TEXT_CLASSES or "String" in node.attrs or "Font" in node.attrs \
        or "Texture" in node.attrs


def check_layout(path, doc, tree, translations):
    report = tree.report
    for n in doc.walk():
        for k, v in n.attrs.items():
            if k in PATHS and v:
                if k in ("Font", "pyro_file", "Mesh", "Animation"):
                    tree.exists(v, path, n, k)
                else:
                    tree.resource(v, path, n, k)
            elif k in SOUND_PATHS and n.name == "Sounds" and v:
                tree.exists(v, path, n, k)
        klass = element_class(n)
        effect = klass == "pyro" or (n.parent is not None and n.parent.name == "SubPyro")
        if effect and not n.attrs.get("pyro_file"):
            report.fail(path, n.label(), "a particle control names no effect file")
        if is_text_control(n):
            font, texture = n.attrs.get("Font", ""), n.attrs.get("Texture", "")
            if not font or not texture:
                report.fail(path, n.label(), "a text control needs both Font and Texture")
            if font:
                ranges = tree.font(font)
                if ranges is not None:
                    check_coverage(path, n, font, ranges, translations, report)
                if texture:
                    check_space_width(path, n, font, tree.font_space(font), tree.texture_width(texture), report)
        shows = "Picture" in n.attrs or "String" in n.attrs or "pyro_file" in n.attrs
        content_entry = n.parent is not None and n.parent.name in PICTURE_CONTENT_LISTS
        if shows and "Visible" not in n.attrs and n.parent is not None and not content_entry \
                and not is_unit_description(path):
            report.fail(path, n.label(), 'a view is hidden unless its layout says Visible="1"')
        if (klass in INPUT_CLASSES or n.name in INPUT_NAMES) and "Enable" not in n.attrs:
            report.fail(path, n.label(), 'a control takes no input unless its layout says Enable="1"')
        if klass == "textbox" or n.name == "NameEdit":
            # MaxLength is the widest text in points: the default of 10 holds no name.
            try:
                width = float(n.attrs.get("MaxLength", "10"))
            except ValueError:
                width = 0.0
            if width < MIN_TEXT_BOX_WIDTH:
                report.fail(path, n.label(), "a text box's MaxLength (a width in points) must fit a name: "
                            "at least %d" % MIN_TEXT_BOX_WIDTH)
        if effect:
            # An effect moves only while it and every control holding it are enabled.
            holder = n
            while holder is not None:
                if holder.name != "SubPyro" and holder.attrs.get("Enable") != "1":
                    report.fail(path, holder.label(), 'a particle control stands still unless it and its '
                                'holders say Enable="1"')
                holder = holder.parent


def check_space_width(path, node, font, space, texture_width, report):
    """A text spaces its words by its SpaceWidth (10 points when not given), not by its font's space."""
    if space is None or not texture_width:
        return
    own = space * texture_width
    try:
        given = float(node.attrs.get("SpaceWidth", "10"))
    except ValueError:
        return  # check_values names a value that is no number
    if abs(given - own) > 1.0:
        report.fail(path, node.label(), 'SpaceWidth="%g" (10 when not given) is not the space of font %s (%g points): '
                    'words stand too far apart or run together' % (given, font, own))


def check_coverage(path, node, font, ranges, translations, report):
    texts = [node.attrs.get("String", "").replace("/n", "")]
    if node.attrs.get("Localized") == "1" and texts[0] in translations:
        texts.append(translations[texts[0]])
    if node.name == "Strings":
        texts += [v for k, v in node.attrs.items() if k.startswith("str")]
    for text in texts:
        for ch in sorted(set(text)):
            units = ch.encode("utf-16-le", "surrogatepass")
            for i in range(0, len(units), 2):
                u = units[i] | units[i + 1] << 8
                if not any(first <= u <= last for first, last in ranges):
                    report.fail(path, node.label(), 'character "%s" (U+%04X) is not in font %s' % (ch, u, font))


def check_atlas(path, doc, tree):
    texture = doc.attrs.get("texture", "")
    if not texture:
        tree.report.fail(path, doc.label(), "an atlas names no texture")
    else:
        tree.exists(texture, path, doc, "texture")
    ids = {}
    for frame in doc.children:
        fid = frame.attrs.get("id", "")
        if fid.lower() in ids:
            tree.report.fail(path, frame.label(), 'frame id "%s" repeats (ids compare without case)' % fid)
        ids[fid.lower()] = True
        if not re.match(r"^\d+ \d+ \d+ \d+$", frame.attrs.get("rect", "")):
            tree.report.fail(path, frame.label(), "rect is four whole numbers")


def check_effect(path, doc, tree):
    for emitter in doc.children:
        texture = emitter.attrs.get("texture")
        if texture:
            tree.resource(texture, path, emitter, "texture")


def translations_of(tree):
    doc = tree.documents.get(tree.files.get("sys/strings.xml", ""))
    table = {}
    if doc is not None:
        for entry in doc.children:
            text = next((c.text.lstrip("\t\n") for c in entry.children if c.name == "text"), "")
            translation = next((c.text.lstrip("\t\n") for c in entry.children if c.name == "translation"), "")
            table[text] = translation
    return table


def check_source(tree, source, report):
    """Files of data/ must reach the tree as they are."""
    for base, dirs, names in os.walk(source):
        dirs.sort()
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(base, name), source).replace(os.sep, "/")
            found = tree.files.get(rel.lower())
            with open(os.path.join(base, name), "rb") as f:
                shipped = f.read()
            if found is None:
                report.fail(rel, "(file)", "data/ has it, the tree does not")
            elif found != rel or tree.read(found) != shipped:
                report.fail(found, "(file)", "a generated path that data/ already has (data/%s)" % rel)


def check(root, source=None):
    report = Report()
    tree = Tree(root, report)
    tree.scan()
    tree.load_documents()
    translations = translations_of(tree)
    for path in sorted(tree.documents):
        doc = tree.documents[path]
        for n in doc.walk():
            check_values(path, n, report)
            check_text(path, n, report)
        check_lists(path, doc, report)
        if path.lower() in NAME_KEYED:
            check_name_keyed(path, doc, report)
        if path.lower().endswith(".atlas"):
            check_atlas(path, doc, tree)
        elif path.lower().endswith(".ptfx"):
            check_effect(path, doc, tree)
        elif not path.lower().startswith("sys/"):
            check_layout(path, doc, tree, translations)
    check_game_data.check(tree, report)
    if source:
        check_source(tree, source, report)
    return report.lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("--source", help="the checkout's data/ folder")
    args = parser.parse_args(argv)
    lines = check(args.tree, args.source)
    for line in lines:
        print(line)
    if lines:
        print("%d problem(s) in %s" % (len(lines), args.tree), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
