"""The rules of the menus, run by check_game_data: the menu layouts and both
profile-selection layouts ship, each with the elements its screen finds by
name; the in-game menu has its "Style"; the intro's three logo cards are
1024 x 768 JPEG pictures; name boxes give a width that fits a name; the
controls that show, take clicks or move say so; the root views lie under the
dialogs and the dialogs in their band; the profile pickers' OK, which goes back
to the main menu, does not say Play. Each failure names the file and the
element."""
import re
import struct

# Layout: the elements its screen loads by name (a missing one leaves a control empty).
SCREENS = {
    "MainMenu/Back.xml": [],
    "MainMenu/MainScreen.xml": ["PlayButton", "ExitButton", "ChangeUserButton", "Options", "CreditsButton",
                                "UserNameText"],
    "MainMenu/FirstUser.xml": ["NameEdit", "OkButton"],
    "MainMenu/Credits.xml": ["ReturnButton"],
    "UI/GameMenu.xml": ["Style", "ExitCurrentGameString", "ResumeButton", "RestartButton", "MainMenuButton",
                        "MapButton", "OptionsButton"],
    "MainMenu/SelectUser.xml": ["NameEdit", "OkButton", "ExitButton", "DeleteButton", "UserList"],
    # The toolkit's panel, which the main menu's change of player shows.
    "UI/SelectUser.xml": ["NameEdit", "OkButton", "ExitButton", "DeleteButton", "CancelButton", "UserList"],
}
# Root attributes read as the dialogs' texts.
STRINGS = {"MainMenu/SelectUser.xml": ["StringOK", "StringNew", "StringConfirm"],
           "UI/SelectUser.xml": ["StringOK", "StringNew", "StringConfirm"]}
LOGO_CARDS = ("logo/logo.jpg", "logo/logo2.jpg", "logo/logo3.jpg")
CARD_SIZE = (1024, 768)
# The first user's name box: a width in points that the issue of the menus fixes.
FIRST_USER = "MainMenu/FirstUser.xml"
FIRST_USER_WIDTH = 360
# Elements loaded into controls that must show and take clicks.
INPUT_NAMES = ("PlayButton", "ExitButton", "ChangeUserButton", "Options", "CreditsButton", "NameEdit", "OkButton",
               "ReturnButton", "ResumeButton", "RestartButton", "MainMenuButton", "MapButton", "OptionsButton",
               "DeleteButton", "CancelButton", "UserList")
# Root views of the main menu (backdrop under the main screen) and the dialogs pushed over them.
ROOT_VIEWS = [("MainMenu/Back.xml", 0, 999), ("MainMenu/MainScreen.xml", 1000, 9999)]
DIALOG_BAND = (12000, 12999)
DIALOGS = ("MainMenu/FirstUser.xml", "MainMenu/Credits.xml", "UI/GameMenu.xml", "MainMenu/SelectUser.xml")
# The profile pickers, whose OK only chooses the player and goes back to the main menu.
PICKERS = ("UI/SelectUser.xml", "MainMenu/SelectUser.xml")
PLAY_WORD = re.compile(r"\bplay\b", re.IGNORECASE)


def number(text):
    try:
        return float(text.split()[0])
    except (ValueError, IndexError, AttributeError):
        return None


def jpeg_size(data):
    """(width, height) of a baseline or progressive JPEG, or None."""
    if data[:2] != b"\xff\xd8":
        return None
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            return None
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
            pos += 2
            continue
        length = struct.unpack_from(">H", data, pos + 2)[0]
        if marker in (0xC0, 0xC1, 0xC2) and pos + 9 <= len(data):
            height, width = struct.unpack_from(">HH", data, pos + 5)
            return width, height
        pos += 2 + length
    return None


def check_shipped(rules):
    for file, names in SCREENS.items():
        path, d = rules.doc(file)
        if d is None:
            rules.fail(path, None, "the layout is missing")
            continue
        present = {c.name for c in d.children}
        for name in names:
            if name not in present:
                problem = 'the element "%s" is missing' % name
                if name == "Style":
                    problem += ' (loading fails with "Style")'
                rules.fail(path, d, problem)
        for key in STRINGS.get(file, []):
            if not d.attrs.get(key):
                rules.fail(path, d, 'the text %s is missing or empty' % key)


def check_logo_cards(rules):
    for file in LOGO_CARDS:
        found = rules.tree.files.get(file.lower())
        if found is None:
            rules.report.fail(file, "(file)", "the logo card is missing")
            continue
        if found != file:
            rules.report.fail(found, "(file)", 'the intro loads "%s": the case differs' % file)
        size = jpeg_size(rules.tree.read(found)) if found not in rules.tree.packs.values() else None
        if size is None:
            rules.report.fail(found, "(picture)", "not a JPEG picture")
        elif size != CARD_SIZE:
            rules.report.fail(found, "(picture)", "%d x %d: a logo card is %d x %d (shown at its size)"
                              % (size + CARD_SIZE))


def check_controls(rules):
    for file in SCREENS:
        path, d = rules.doc(file)
        if d is None:
            continue
        if file == "MainMenu/Back.xml" and d.attrs.get("Visible") != "1":
            rules.fail(path, d, 'the backdrop shows by its own Visible="1"')
        for n in d.walk():
            if n.name == "NameEdit":
                width = number(n.attrs.get("MaxLength", ""))
                if width is None:
                    rules.fail(path, n, "a text box gives no MaxLength (10 points when absent: no name fits)")
                elif file == FIRST_USER and width != FIRST_USER_WIDTH:
                    rules.fail(path, n, "the first user's name box is %d points wide, not %s"
                               % (FIRST_USER_WIDTH, n.attrs["MaxLength"]))
            moves = n.attrs.get("PlayAnimation") == "1" or (n.parent is not None and n.parent.name == "SubPyro")
            if (n.parent is d and n.name in INPUT_NAMES) or moves:
                for key in ("Visible", "Enable"):
                    if n.attrs.get(key) != "1":
                        rules.fail(path, n, '%s="1": it %s' % (key, "moves" if moves else "takes clicks"))


def check_depths(rules):
    bands = [(f, low, high) for f, low, high in ROOT_VIEWS] + [(f,) + DIALOG_BAND for f in DIALOGS]
    for file, low, high in bands:
        path, d = rules.doc(file)
        for n in d.walk() if d is not None else []:
            v = number(n.attrs.get("deep", ""))
            if v is not None and not low <= v <= high:
                rules.fail(path, n, "deep %s lies outside %d to %d" % (n.attrs["deep"], low, high))


def shown_label(rules, button):
    """The words a button's label shows: its Text's String through the string table (unless Localized="0")."""
    text = next((c for c in button.children if c.name == "Text"), None) if button is not None else None
    if text is None or not text.attrs.get("String"):
        return None
    words = text.attrs["String"]
    return rules.translations().get(words, words) if text.attrs.get("Localized", "1") != "0" else words


def check_picker_ok(rules):
    """A profile picker's OK chooses the player and goes back to the main menu: in the player's words
    (its label and StringOK, which it shows for a listed name) it does not say "play", as the main
    screen's button that starts the game does."""
    table = rules.translations()
    for file in PICKERS:
        path, d = rules.doc(file)
        if d is None:
            continue
        ok = next((c for c in d.children if c.name == "OkButton"), None)
        shown = [(ok, shown_label(rules, ok))]
        if d.attrs.get("StringOK"):
            shown.append((d, table.get(d.attrs["StringOK"], d.attrs["StringOK"])))
        for node, words in shown:
            if words and PLAY_WORD.search(words):
                rules.fail(path, node, 'OK reads "%s": it only chooses the player and goes back to the main '
                                       'menu, where Play starts the game' % words)


def check(rules):
    """rules: check_game_data.GameRules (its doc, fail, tree and report)."""
    check_shipped(rules)
    check_logo_cards(rules)
    check_controls(rules)
    check_depths(rules)
    check_picker_ok(rules)
