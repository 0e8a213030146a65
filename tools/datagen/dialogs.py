"""The question and message panels and the options dialog: the template
Common/DialogBase.xml (never loaded on its own), the game's yes/no question
Common/PanelYesNo.xml and the options MainMenu/Options.xml built from it by
"copy", the exit question MainMenu/YesNoExit.xml with its three faces, the
system message MainMenu/SystemMessage.xml, and their pictures in
Textures/dialogs.atlas. Buttons, panel, slider, tick and bar are the toolkit's
frames as they are. Depths: the dialogs 12000-12999 (their dialog state moves
them to 10000 + 1000 x the state count), the system message 15000 (over the
options, which may lie at 13000, and any question over them at 14000)."""
import math

from . import atlas
from .draw import Canvas, png_bytes, rgba
from .fontsheet import BUTTON
from .textstyle import TITLE, text
from .xmlout import E, utf8_bytes

DIALOGS_ATLAS = "Textures/dialogs.atlas"
UI = "Textures/ui.atlas:"
SOUNDS = E("Sounds", Click="Sounds/ui/click.wav", Hover="Sounds/ui/hover.wav")
DIALOG_DEPTH = 12000
MESSAGE_DEPTH = 15000
# Points the scripted runs click (also written to .positions).
YES_NO_YES, YES_NO_NO = (432, 450), (592, 450)
EXIT_YES, EXIT_NO = (432, 470), (592, 470)
OPTIONS_SOUND, OPTIONS_MUSIC, OPTIONS_OK = (560, 320), (560, 400), (512, 540)
MESSAGE_OK = (512, 430)
SLIDER_WIDTH = 256
MESSAGE_TEXT = "The window does not fit; switching to full screen."


def D(name):
    return DIALOGS_ATLAS + ":" + name


# The options dialog's speaker lies in the toolkit's sheet (Textures/ui.atlas), beside the dialog's
# panel, sliders and bars: from this sheet of its own it cost a texture change (a draw call) every frame.
def ui_sheet_pictures():
    """{frame id: picture} the options dialog adds to the toolkit's sheet."""
    return {"speaker": speaker()}


def pair(p):
    return "%d %d" % p


# --- pictures ---------------------------------------------------------------------

def face(mood):
    """A round face; its mouth and brows tell the mood."""
    c = Canvas(96, 96)
    c.ellipse(4, 4, 92, 92, c.gradient("FFE08A", "F0B040"))
    c.outline("ellipse", 4, 4, 92, 92, 3, "7A4A12")
    for x in (32, 64):
        c.ellipse(x - 6, 34, x + 6, 48, "3A2A1A")
    if mood == "gloomy":
        c.line([(22, 30), (40, 24)], 3, "5A3A1A")
        c.line([(56, 24), (74, 30)], 3, "5A3A1A")
        c.line([(30, 74), (40, 66), (56, 66), (66, 74)], 4, "5A2A1A")
    elif mood == "glad":
        c.line([(30, 60), (40, 70), (56, 70), (66, 60)], 4, "5A2A1A")
        c.ellipse(16, 54, 28, 62, rgba("F07060", 0.6))
        c.ellipse(68, 54, 80, 62, rgba("F07060", 0.6))
    else:
        c.line([(34, 68), (62, 68)], 4, "5A2A1A")
    return c.finish()


def question_mark():
    c = Canvas(64, 64)
    c.ellipse(2, 2, 62, 62, c.gradient("7AB0E8", "3A6AA8"))
    c.outline("ellipse", 2, 2, 62, 62, 3, "E8D9A8")
    c.line([(22, 24), (26, 16), (38, 14), (44, 22), (40, 30), (32, 34), (32, 42)], 6, "FFFFFF")
    c.ellipse(28, 47, 36, 55, "FFFFFF")
    return c.finish()


def screen_picture():
    """A window too large for the screen behind it."""
    c = Canvas(80, 64)
    c.rounded_rect(4, 8, 76, 52, 4, "2A3A4A")
    c.outline("rounded", 4, 8, 76, 52, 3, "C8D0D8", radius=4)
    c.rect(30, 52, 50, 58, "C8D0D8")
    c.rect(22, 58, 58, 62, "C8D0D8")
    c.rect(0, 2, 80, 20, rgba("E8A040", 0.9))
    c.outline("rounded", 0, 2, 80, 40, 2, "F4C95D", radius=3)
    return c.finish()


def speaker():
    """A loudspeaker giving off sound, two open arcs: a sign, not a button (a
    closed ring round it would read as one)."""
    c = Canvas(48, 48)
    c.polygon([(4, 18), (13, 18), (24, 8), (24, 40), (13, 30), (4, 30)], "E8D9A8")
    for radius in (8.0, 15.0):
        arc = [(22 + radius * math.cos(math.radians(a)), 24 + radius * math.sin(math.radians(a)))
               for a in range(-50, 51, 10)]
        c.line(arc, 3.0, "E8D9A8")
    return c.finish()


def pictures():
    return {"face_normal": face("normal"), "face_gloomy": face("gloomy"), "face_glad": face("glad"),
            "question": question_mark(), "screen": screen_picture(), "speaker": speaker()}


# --- layouts ----------------------------------------------------------------------

def button(name, label, point, depth):
    """A toolkit button with a label, loaded into a member control."""
    return E(name, E("Text", color_hover="FFF2C4", color_disabled="B0B0B0", offset_pressed="0 2", **text(label)),
             SOUNDS, Visible="1", Enable="1", Picture=BUTTON, anim_columns="4", frames_count="4",
             frame_normal="0", frame_hover="1", frame_pressed="2", frame_disabled="3", position=pair(point),
             size="128 48", deep=str(depth))


def dialog_base():
    d = DIALOG_DEPTH
    return E("DialogBase",
             E("StyleCommon", Visible="1", Enable="1", position="512 384", size="480 260", deep=str(d),
               Picture=UI + "panel"),
             button("YesButton", "Yes", YES_NO_YES, d + 1),
             button("NoButton", "No", YES_NO_NO, d + 1),
             # The question's lines stand centred in a box that ends above the buttons (their top at 426).
             E("Text", position="548 340", size="340 150", deep=str(d + 1), WrapText="1", Interlinear="22",
               VerticalAlign="0", **text("Are you sure?")),
             E("Hint", position="512 494", deep=str(d + 1), **text("Enter: yes, Escape: no", Color="C8C0A8")))


def panel_yes_no():
    d = DIALOG_DEPTH
    return E("PanelYesNo",
             E("StyleCommon", E("SubPictures", E("Picture", Tag="Mark", Visible="1", position="328 340",
                                                  size="64 64", deep=str(d + 1), Picture=D("question")))),
             E("Hint", remove="1"),
             copy="Common/DialogBase.xml|")


def yes_no_exit():
    d = DIALOG_DEPTH
    root = E("YesNoExit", Visible="1", Enable="1", position="512 384", size="480 300", deep=str(d),
             Picture=UI + "panel")
    root.add(E("SubTexts", E("Text", Tag="Question", position="560 330", deep=str(d + 1),
                             **text("Leave Quillmoor now?"))))
    root.add(button("YesButton", "Yes", EXIT_YES, d + 2))
    root.add(button("NoButton", "No", EXIT_NO, d + 2))
    for name, mood in (("LogoNormal", "normal"), ("LogoGloomy", "gloomy"), ("LogoGlad", "glad")):
        root.add(E(name, Visible="1", position="360 330", size="96 96", deep=str(d + 1), Picture=D("face_" + mood)))
    return root


def system_message():
    d = MESSAGE_DEPTH
    return E("SystemMessage",
             E("Background", E("Picture", Visible="1", position="512 384", size="520 220", deep=str(d),
                               Picture=UI + "panel"),
               E("Picture", Visible="1", position="320 360", size="80 64", deep=str(d + 1), Picture=D("screen"))),
             E("BackMultitext", E("Text", position="560 364", size="340 80", deep=str(d + 1), WrapText="1",
                                  Interlinear="24", **text(MESSAGE_TEXT))),
             button("OkButton", "OK", MESSAGE_OK, d + 2))


def slider(name, point, depth):
    return E(name, E("Slider", Visible="1", Enable="1", size="24 32", deep=str(depth + 1),
                     Picture=UI + "slider_thumb"),
             Visible="1", Enable="1", position=pair(point), size="%d 12" % SLIDER_WIDTH, deep=str(depth),
             Picture=UI + "slider_track", Min="0", Max="100", Value="100", Layout="0")


def level_bar(name, point, depth):
    return E(name, Visible="1", position=pair(point), size="%d 8" % SLIDER_WIDTH, deep=str(depth),
             Picture=UI + "bar", ProgressMaxValue="100", ProgressCurrentValue="100", Side="1")


def options():
    d = DIALOG_DEPTH
    return E("Options",
             E("StyleCommon", E("SubPictures", E("Picture", Tag="Speaker", Visible="1", position="300 360",
                                                  size="48 48", deep=str(d + 1), Picture=UI + "speaker")),
               size="560 400"),
             E("YesButton", remove="1"), E("NoButton", remove="1"), E("Text", remove="1"), E("Hint", remove="1"),
             slider("SoundVolume", OPTIONS_SOUND, d + 2),
             slider("MusicVolume", OPTIONS_MUSIC, d + 2),
             level_bar("SoundFloat", (OPTIONS_SOUND[0], OPTIONS_SOUND[1] + 22), d + 1),
             level_bar("MusicFloat", (OPTIONS_MUSIC[0], OPTIONS_MUSIC[1] + 22), d + 1),
             E("FullScreen", E("Tick", Visible="1", Picture=UI + "tick", position="448 470", size="32 32",
                               deep=str(d + 3)),
               Visible="1", Enable="1", position="448 470", size="32 32", deep=str(d + 2), Picture=UI + "tick_box"),
             E("FullScreenText", position="560 470", deep=str(d + 1), **text("Full screen")),
             E("MusicText", position="360 400", deep=str(d + 1), **text("Music")),
             E("SoundText", position="360 320", deep=str(d + 1), **text("Sound")),
             E("CaptionText", position="512 230", deep=str(d + 1), **dict(text("Options"), **TITLE)),
             button("OkButton", "OK", OPTIONS_OK, d + 1),
             copy="Common/DialogBase.xml|")


LAYOUTS = {
    "Common/DialogBase.xml": (dialog_base, "The dialogs' template, taken by copy; never loaded on its own."),
    "Common/PanelYesNo.xml": (panel_yes_no, "The game's yes/no question: the template without its hint."),
    "MainMenu/YesNoExit.xml": (yes_no_exit, "The exit question: a shy Yes and three faces."),
    "MainMenu/SystemMessage.xml": (system_message, "A notice over every dialog; its wording lies in BackMultitext."),
    "MainMenu/Options.xml": (options, "The options: the template's panel with two volumes and full screen."),
}


def positions():
    """("name", point) of every point the scripted runs click on these screens."""
    return [("yes_no.yes", YES_NO_YES), ("yes_no.no", YES_NO_NO), ("exit.yes", EXIT_YES), ("exit.no", EXIT_NO),
            ("options.sound", OPTIONS_SOUND), ("options.music", OPTIONS_MUSIC), ("options.ok", OPTIONS_OK),
            ("system_message.ok", MESSAGE_OK)]


def build():
    files = {}
    art = atlas.pack(pictures(), "Textures/dialogs.png", width=256)
    files[DIALOGS_ATLAS], files["Textures/dialogs.png"] = art.document, png_bytes(art.image)
    for path, (make, comment) in LAYOUTS.items():
        files[path] = utf8_bytes(make(), comment + " Written by tools/gen_data.py.")
    return files
