"""The main font's sheet, Fonts/main.png, described by Fonts/main.atlas: the glyphs fill its upper part
(frame "glyphs": the whole sheet, so the font's own texture coordinates hold), and the toolkit's
dialog button (its four looks, frames "button#0.png" to "button#3.png") lies in the free rows below.
A dialog draws its texts and its buttons from one texture: one draw call for both instead of two.
Texts name MAIN_TEXTURE; the glyphs keep their places, so they sample the same texels as before."""
from .atlas import Atlas, document

SHEET = "Fonts/main.png"
ATLAS = "Fonts/main.atlas"
MAIN_TEXTURE = ATLAS + ":glyphs"
BUTTON = ATLAS + ":button.png"
# Transparent rows between the lowest glyph and the button (the glyphs are sampled with filtering).
GAP = 8


def _lowest_used_row(image):
    box = image.getchannel("A").getbbox()
    return 0 if box is None else box[3]


def main_font_sheet(glyphs, button):
    """glyphs: the baked font's image; button: the four looks in a row (UI/art/button.png's picture).
    Returns the Atlas (image, frames, document)."""
    sheet = glyphs.convert("RGBA")
    w, h = sheet.size
    looks = 4
    look_w, look_h = button.width // looks, button.height
    top = _lowest_used_row(sheet) + GAP
    if button.width > w or top + look_h > h:
        raise ValueError("%s: no room for the dialog button below the glyphs" % SHEET)
    sheet.paste(button, (0, top))
    frames = {"glyphs": (0, 0, w, h)}
    for i in range(looks):
        frames["button#%d.png" % i] = (i * look_w, top, look_w, look_h)
    return Atlas(sheet, frames, document(SHEET, frames))
