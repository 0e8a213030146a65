"""The game's bitmap fonts, rasterised from DejaVu through FreeType (Pillow's
ImageFont) when the data is generated: every letter a player may type into a
name or read in a text, Latin-1, Latin Extended-A, Greek and Cyrillic with the
common punctuation, white on clear in one glyph texture.

The font file places each glyph box by its centre on the advance, so a box is
the advance widened by the same margin on both sides (room for letters that
reach past their advance, as j and f do), and every box is a full line high
(ascent and descent), which keeps the baseline of a text level. The format has
no kerning table: pairs are spaced by their advances alone."""
from PIL import Image, ImageDraw, ImageFont

from .assets import font_file
from .pixelfont import BakedFont, _pow2, ranges_of

FACE_FOLDER = "/usr/share/fonts/truetype/dejavu/"
BOLD = FACE_FOLDER + "DejaVuSans-Bold.ttf"

# Blocks of letters: Basic Latin, Latin-1, Latin Extended-A, Greek, Cyrillic.
BLOCKS = ((0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F), (0x370, 0x3FF), (0x400, 0x4FF))
# Punctuation texts use beyond those blocks: dashes, quotes, ellipsis, euro.
EXTRA = (0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC)
# A code point no face has: what a missing letter looks like in this face.
UNASSIGNED = "\u0378"
TEXTURE_WIDTH = 512
GAP = 1  # clear pixels between boxes, so filtering never bleeds a neighbour in


def _face(path, size):
    return ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)


def _mask_bytes(face, ch):
    mask = face.getmask(ch)
    return mask.size, bytes(mask)


def covered(face):
    """The characters of BLOCKS and EXTRA the face draws (not as its missing-
    letter box), in code order; spaces count."""
    missing = _mask_bytes(face, UNASSIGNED)
    chars = [chr(c) for first, last in BLOCKS for c in range(first, last + 1)] + [chr(c) for c in EXTRA]
    return [ch for ch in chars if ch.isspace() or _mask_bytes(face, ch) != missing]


def _box(face, ch):
    """(advance, margin) in whole pixels."""
    advance = max(1, int(round(face.getlength(ch))))
    left, _, right, _ = face.getbbox(ch, anchor="ls")
    margin = max(0, -left, right - advance)
    return advance, margin


def space_advance(path, size):
    """The face's space at size pixels to the em, in whole pixels as the glyphs' advances."""
    return _box(_face(path, size), " ")[0]


def bake(path, size):
    """The face at path, size pixels to the em, as a BakedFont."""
    face = _face(path, size)
    ascent, descent = face.getmetrics()
    line = ascent + descent
    chars = covered(face)
    boxes, places = {}, []
    x = y = 0
    for ch in chars:
        advance, margin = _box(face, ch)
        width = advance + 2 * margin
        if x + width > TEXTURE_WIDTH:
            x, y = 0, y + line + GAP
        places.append((ch, x, y, advance, margin))
        boxes[ch] = (x, y, width, line)
        x += width + GAP
    tw, th = TEXTURE_WIDTH, _pow2(y + line)
    alpha = Image.new("L", (tw, th), 0)
    draw = ImageDraw.Draw(alpha)
    glyphs = []
    for ch, bx, by, advance, margin in places:
        draw.text((bx + margin, by + ascent), ch, font=face, fill=255, anchor="ls")
        width = advance + 2 * margin
        # Texture fractions; top and bottom count upward from the bottom edge.
        glyphs.append((bx / tw, 1.0 - by / th, (bx + width) / tw, 1.0 - (by + line) / th, advance / tw))
    white = Image.new("RGBA", (tw, th), (255, 255, 255, 255))
    white.putalpha(alpha)
    ranges = ranges_of([ord(c) for c in chars])
    return BakedFont(font_file(ranges, glyphs), white, boxes, ranges)
