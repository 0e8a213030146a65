"""The rules of the question and message panels and the options dialog, run by
check_game_data: the layouts the code requires are there, templated files are
read through their "copy" (one level, as they are written), dialogs lie in the
band their dialog state moves, the system message above every dialog, the
controls that must show or take clicks say so, the profile panel's deletion
question leaves its list of players in sight, and every question the game asks
in its yes/no panel lies, laid out as the panel lays it out, in its text box,
which ends above the answer buttons. Each failure names the file and
the element."""

# Layouts whose root must hold "StyleCommon", also when a "copy" brings it.
STYLE_REQUIRED = ("Common/PanelYesNo.xml", "MainMenu/Options.xml")
# Both yes/no layouts ship: the game's questions and the toolkit's deletion question.
GAME_DIALOGS = ("Common/PanelYesNo.xml", "MainMenu/YesNoExit.xml", "MainMenu/SystemMessage.xml",
                "MainMenu/Options.xml")
SHIPPED = GAME_DIALOGS + ("UI/YesNo.xml",)
# Dialog states move these to 10000 + 1000 x the state count: the layout keeps
# the band of a dialog over one state, so a dialog never reaches the next.
DIALOG_BAND = (12000, 12999)
DIALOG_LAYOUTS = ("Common/DialogBase.xml", "Common/PanelYesNo.xml", "MainMenu/YesNoExit.xml",
                  "MainMenu/Options.xml")
# A root view over the options (13000 over the in-game menu) and any question over them (14000).
MESSAGE_LAYOUT = "MainMenu/SystemMessage.xml"
MESSAGE_LOWEST = 14001
# The deletion question and the profile panel it stands over.
DELETE_QUESTION = "UI/YesNo.xml"
PROFILE_PANEL = "UI/SelectUser.xml"
# The game's yes/no panel and the questions it is given: (file, element whose text is the question).
QUESTION_PANEL = "Common/PanelYesNo.xml"
QUESTIONS = (("Map/Map.xml", "ContinueGameString"), ("Map/Map.xml", "BeginGameString"),
             ("UI/GameMenu.xml", "ExitCurrentGameString"))
# A multi-line text's VerticalAlign when the layout gives none: the first line on its position.
FIRST_LINE_ON_POSITION = 3
# Children loaded into controls that show and take clicks.
INPUT_CONTROLS = ("YesButton", "NoButton", "OkButton", "SoundVolume", "MusicVolume", "FullScreen")


def number(text):
    try:
        return float(text.split()[0])
    except (ValueError, IndexError, AttributeError):
        return None


class Merged:
    """An element as the loader builds it from a copy: the source's attributes and
    children, then the own ones over them; removed children dropped."""

    def __init__(self, node, source=None):
        self.node = node
        self.attrs = dict(source.attrs if source is not None else {})
        self.attrs.update({k: v for k, v in node.attrs.items() if k not in ("copy", "remove")})
        children = {}
        for c in (source.children if source is not None else []):
            children.setdefault(c.name, Merged(c))
        for c in node.children:
            if c.attrs.get("remove") == "1":
                children.pop(c.name, None)
            elif c.name in children:
                children[c.name] = Merged(c, children[c.name])
            else:
                children[c.name] = Merged(c)
        self.children = children

    def label(self):
        return self.node.label()


def effective(rules, path, doc):
    """The root with its copy resolved; copies inside the copy are not followed."""
    ref = doc.attrs.get("copy")
    if not ref:
        return Merged(doc)
    file, bar, inner = ref.partition("|")
    if not bar:
        file, inner = path, ref
    _, source = rules.doc(file)
    for part in [p for p in inner.replace("\\", "/").split("/") if p] if source is not None else []:
        source = next((c for c in source.children if c.name == part), None)
        if source is None:
            break
    return Merged(doc, source)


def check_required(rules):
    for file in SHIPPED:
        path, d = rules.doc(file)
        if d is None:
            rules.fail(path, None, "the layout is missing")
    for file in STYLE_REQUIRED:
        path, d = rules.doc(file)
        if d is not None and "StyleCommon" not in effective(rules, path, d).children:
            rules.fail(path, d, 'the required element "StyleCommon" is missing (the panel fails with "Style")')
    for lower, found in rules.tree.files.items():
        if lower.startswith("bcommon/"):
            rules.report.fail(found, "(file)", "there is no BCommon/ folder: the game's layouts lie under Common/")


def check_depths(rules):
    low, high = DIALOG_BAND
    for file in DIALOG_LAYOUTS:
        path, d = rules.doc(file)
        for n in d.walk() if d is not None else []:
            v = number(n.attrs.get("deep", ""))
            if v is not None and not low <= v <= high:
                rules.fail(path, n, "deep %s lies outside the dialogs' band %d to %d" % (n.attrs["deep"], low, high))
    path, d = rules.doc(MESSAGE_LAYOUT)
    for n in d.walk() if d is not None else []:
        v = number(n.attrs.get("deep", ""))
        if v is not None and v < MESSAGE_LOWEST:
            rules.fail(path, n, "deep %s: the system message lies above every dialog (from %d)"
                       % (n.attrs["deep"], MESSAGE_LOWEST))


def check_controls(rules):
    for file in GAME_DIALOGS:
        path, d = rules.doc(file)
        if d is None:
            continue
        merged = effective(rules, path, d)
        for name in INPUT_CONTROLS:
            control = merged.children.get(name)
            if control is None:
                continue
            for key in ("Visible", "Enable"):
                if control.attrs.get(key) != "1":
                    rules.fail(path, control, '%s must say %s="1"' % (name, key))
    for p, d in rules.tree.documents.items():
        for n in d.walk():
            if n.parent is not None and n.parent.name == "BackPyro" and not n.attrs.get("pyro_file"):
                rules.fail(p, n, "a particle layout names no effect file")


def box(node):
    """(left, top, right, bottom) of a node placed by its centre, or None."""
    try:
        x, y = (float(v) for v in node.attrs["position"].split()[:2])
        w, h = (float(v) for v in node.attrs["size"].split()[:2])
    except (KeyError, ValueError):
        return None
    return x - w / 2, y - h / 2, x + w / 2, y + h / 2


def check_delete_question(rules):
    qpath, question = rules.doc(DELETE_QUESTION)
    _, panel = rules.doc(PROFILE_PANEL)
    if question is None or panel is None:
        return
    players = next((c for c in panel.children if c.name == "UserList"), None)
    listed = box(players) if players is not None else None
    for n in question.walk() if listed is not None else []:
        b = box(n)
        if b is not None and b[0] < listed[2] and listed[0] < b[2] and b[1] < listed[3] and listed[1] < b[3]:
            rules.fail(qpath, n, "the deletion question covers the list of players of %s" % PROFILE_PANEL)


def question_texts(rules):
    """(file, element, text) of the panel's own text and of each question the game gives it."""
    out = []
    for file, name in QUESTIONS:
        path, d = rules.doc(file)
        for n in d.children if d is not None else []:
            if n.name == name and n.text.strip():
                out.append((path, n, n.text.strip()))
    return out


def lines_block(rules, text_node, words):
    """(top, bottom, lines) of the block of lines the text node makes of words, placed as its
    VerticalAlign places them; None when its font is unknown."""
    made = rules.text_lines(text_node, words)
    area = box(text_node)
    if made is None or area is None:
        return None
    lines = made[0]
    step = number(text_node.attrs.get("Interlinear", "")) or 0.0
    y, height = (area[1] + area[3]) / 2, area[3] - area[1]
    n = len(lines)
    align = int(number(text_node.attrs.get("VerticalAlign", str(FIRST_LINE_ON_POSITION))) or 0)
    first = {0: y + (step - n * step) / 2, 1: y - height / 2 + step / 2,
             2: y + height / 2 - n * step + step / 2}.get(align, y)
    return first - step / 2, first + (n - 1) * step + step / 2, lines


def check_questions(rules):
    path, d = rules.doc(QUESTION_PANEL)
    if d is None:
        return
    merged = effective(rules, path, d)
    text = merged.children.get("Text")
    buttons = [box(merged.children[b]) for b in ("YesButton", "NoButton") if b in merged.children]
    buttons = [b for b in buttons if b is not None]
    area = box(text) if text is not None else None
    if area is None or not buttons:
        return
    top_of_buttons = min(b[1] for b in buttons)
    if area[3] > top_of_buttons:
        rules.fail(path, text, "the question's text box ends at %g, under the top of its buttons (%g)"
                   % (area[3], top_of_buttons))
    table = rules.translations()
    asked = [(path, text, text.attrs.get("String", ""))] + question_texts(rules)
    for where, node, words in asked:
        if not words:
            continue
        if text.attrs.get("Localized", "1") != "0":
            words = table.get(words, words)
        block = lines_block(rules, text, words)
        if block is None:
            continue
        top, bottom, lines = block
        if top < area[1] or bottom > area[3]:
            rules.fail(where, node, "the question's %d lines run from %g to %g, out of its text box in %s "
                                    "(%g to %g)%s" % (len(lines), top, bottom, path, area[1], area[3],
                                                      ": its buttons start at %g" % top_of_buttons
                                                      if bottom > top_of_buttons else ""))


def check(rules):
    """rules: check_game_data.GameRules (its doc, fail, tree and report)."""
    check_required(rules)
    check_depths(rules)
    check_controls(rules)
    check_delete_question(rules)
    check_questions(rules)
