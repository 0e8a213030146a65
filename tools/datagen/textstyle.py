"""The game's two text styles as its layouts write them: the main font (its glyphs share Fonts/main.png with
the dialog button, see fontsheet.py) and the title font. Each style carries the width of its font's own
space: a text control spaces words by its SpaceWidth, not by the font file, and the toolkit's default
(10 points) is near twice the main font's space, which left every sentence with gaps like double spaces."""
from . import typeface
from .fontsheet import MAIN_TEXTURE

MAIN_FONT = ("Fonts/main.fnt", MAIN_TEXTURE)
TITLE_FONT = ("Fonts/title.fnt", "Fonts/title.png")
# Pixels to the em: lines of 20 and 31 pixels, as the layouts space them.
MAIN_FONT_SIZE, TITLE_FONT_SIZE = 17, 26


def _style(font, size):
    return {"Font": font[0], "Texture": font[1], "SpaceWidth": str(typeface.space_advance(typeface.BOLD, size))}


FONT = _style(MAIN_FONT, MAIN_FONT_SIZE)
TITLE = _style(TITLE_FONT, TITLE_FONT_SIZE)


def text(string, **more):
    """A shown white text in the main font; more adds attributes or replaces these."""
    a = {"Visible": "1", "String": string, "Color": "FFFFFF"}
    a.update(FONT)
    a.update(more)
    return a


def title(string, **more):
    """The same in the title font."""
    a = text(string, **more)
    a.update(TITLE)
    return a
