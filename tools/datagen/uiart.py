"""The toolkit's shipped art (data/UI/art/): panel, four button frames in a row
(normal, hover, pressed, disabled), text field, list with its row in three
looks, logo and the toolkit's font (the game's typeface, see typeface.py).
Drawn with the shapes of draw.py."""
import math

from PIL import Image

from . import typeface
from .draw import Canvas, png_bytes, rgba

BUTTON_LOOKS = [  # edge, fill top, fill bottom: normal, hover, pressed, disabled
    ("E8D9A8", "6A8F4E", "3F5C2C"),
    ("FFF2C4", "86AD64", "4F7238"),
    ("C9B98A", "3F5C2C", "5A7C42"),
    ("9A9A9A", "6B6B6B", "4A4A4A"),
]


def panel():
    c = Canvas(256, 192)
    c.panel(2, 2, 254, 190, 26, 4, "E8D9A8", rgba("3A4E6B", 0.96), rgba("1F2B3D", 0.96))
    return c.finish()


def button():
    fw, fh = 128, 48
    c = Canvas(fw * len(BUTTON_LOOKS), fh)
    for i, (edge, top, bottom) in enumerate(BUTTON_LOOKS):
        left = i * fw
        c.panel(left + 2, 2, left + fw - 2, fh - 2, 14, 3, edge, top, bottom, shine=0.0 if i == 2 else 0.10)
    return c.finish()


def field():
    c = Canvas(256, 40)
    c.panel(1, 1, 255, 39, 10, 2, "C9B98A", rgba("F6F0DC", 0.95), rgba("E6DDBE", 0.95), shine=0.0)
    return c.finish()


def list_back():
    c = Canvas(256, 256)
    c.panel(1, 1, 255, 255, 16, 3, "C9B98A", rgba("15202E", 0.85), rgba("15202E", 0.85), shine=0.0)
    # Faint row stripes, 32 pixels apart.
    for y in range(32, 248, 64):
        c.rect(8, y, 248, min(y + 32, 248), (255, 255, 255, 10))
    return c.finish()


# A row of the player list: a faint bar, lighter under the pointer, gold when
# pressed; the list behind is dark, so the names stay light on every look.
ROW_LOOKS = {"row.png": rgba("FFFFFF", 0.10), "row_hover.png": rgba("FFFFFF", 0.26),
             "row_pressed.png": rgba("D9A441", 0.55)}


def list_row(fill):
    c = Canvas(256, 30)
    c.rounded_rect(1, 1, 255, 29, 7, fill)
    return c.finish()


def turned_ellipse(cx, cy, rx, ry, angle, steps=48):
    ca, sa = math.cos(angle), math.sin(angle)
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        u, v = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + u * ca + v * sa, cy - u * sa + v * ca))
    return pts


def logo():
    c = Canvas(256, 128)
    cx, cy, r = 64.0, 64.0, 56.0
    c.ellipse(cx - r, cy - r, cx + r, cy + r, "7A3E12")
    c.ellipse(cx - r + 3, cy - r + 3, cx + r - 3, cy + r - 3, c.gradient("F4C95D", "D9822B", cy - r, cy + r))
    # A hill across the lower part of the disc, clipped to it.
    disc = Canvas(256, 128)
    disc.ellipse(cx - r + 3, cy - r + 3, cx + r - 3, cy + r - 3, "3F6B3A")
    hill = [(x, cy + 22.0 - 10.0 * math.cos((x - cx) / 30.0)) for x in range(0, 129, 4)]
    c.polygon(hill + [(128, 128), (0, 128)], disc.image)
    # The quill: a turned ellipse for the vane and a thin shaft below it.
    angle = math.radians(35.0)
    c.polygon(turned_ellipse(170.0, 70.0, 64.0, 15.0, angle), c.gradient("F6F0DC", "C9B98A", 40, 100))
    ca, sa = math.cos(angle), math.sin(angle)
    def along(u):
        return (170.0 + u * ca, 70.0 - u * sa)
    c.line([along(-62.0), along(58.0)], 1.6, "B8A878")
    c.line([along(-84.0), along(-50.0)], 2.6, "7A3E12")
    return c.finish()


FONT_SIZE = 16  # pixels to the em: a line of 19 pixels, as the layouts space them


def files():
    """{name: bytes} of data/UI/art/."""
    font = typeface.bake(typeface.BOLD, FONT_SIZE)
    rows = {name: png_bytes(list_row(fill)) for name, fill in ROW_LOOKS.items()}
    return {**rows,
        "panel.png": png_bytes(panel()),
        "button.png": png_bytes(button()),
        "field.png": png_bytes(field()),
        "list.png": png_bytes(list_back()),
        "logo.png": png_bytes(logo()),
        "font.fnt": font.fnt,
        "font.png": png_bytes(font.image),
    }
