#!/usr/bin/env python3
"""Writes the toolkit's shipped art into data/UI/art/: panel.png (a rounded panel
background), button.png (four button frames side by side: normal, hover,
pressed, disabled), field.png (a text-field underlay), list.png (a list
background), logo.png (a quill over a disc), and a bitmap font for the shipped
layouts' texts, font.fnt over font.png (printable ASCII, drawn from a 5 x 7
pixel design made here). Standard library only; the output is the same on
every run. Usage: tools/make-ui-art.py [output folder]"""
import math
import os
import struct
import sys
import zlib


# --- PNG ----------------------------------------------------------------------

def png_bytes(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255; 8-bit RGBA, no interlace."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def canvas(width, height):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def over(dst, color, coverage):
    """Blends color (r, g, b, a floats 0..1) with coverage over the pixel dst."""
    a = clamp01(color[3] * coverage)
    if a <= 0.0:
        return dst
    da = dst[3] / 255.0
    out_a = a + da * (1.0 - a)
    def mix(c, d):
        return int(round(255.0 * (c * a + d / 255.0 * da * (1.0 - a)) / out_a))
    return (mix(color[0], dst[0]), mix(color[1], dst[1]), mix(color[2], dst[2]), int(round(255.0 * out_a)))


def rounded_box_distance(x, y, left, top, right, bottom, radius):
    """Signed distance of the pixel centre (x, y) to a rounded rectangle; < 0 inside."""
    cx, cy = (left + right) / 2.0, (top + bottom) / 2.0
    hx, hy = (right - left) / 2.0 - radius, (bottom - top) / 2.0 - radius
    qx, qy = abs(x + 0.5 - cx) - hx, abs(y + 0.5 - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rounded_panel(img, left, top, right, bottom, radius, border, edge, fill_top, fill_bottom, shine=True):
    """A rounded box with a border of border pixels and a vertical gradient fill."""
    for y in range(max(0, int(top)), min(len(img), int(math.ceil(bottom)))):
        t = (y + 0.5 - top) / max(1.0, bottom - top)
        fill = lerp(fill_top, fill_bottom, t)
        if shine and t < 0.5:
            fill = lerp(fill, (1.0, 1.0, 1.0, fill[3]), 0.10 * (1.0 - 2.0 * t))
        for x in range(max(0, int(left)), min(len(img[0]), int(math.ceil(right)))):
            d = rounded_box_distance(x, y, left, top, right, bottom, radius)
            outer = clamp01(0.5 - d)
            if outer <= 0.0:
                continue
            inner = clamp01(0.5 - (d + border))
            img[y][x] = over(img[y][x], edge, outer)
            img[y][x] = over(img[y][x], fill, inner)


def hex_color(text, alpha=1.0):
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0, int(text[4:6], 16) / 255.0, alpha)


# --- the pictures -------------------------------------------------------------

def panel_png():
    w, h = 256, 192
    img = canvas(w, h)
    rounded_panel(img, 2, 2, w - 2, h - 2, 26, 4, hex_color("E8D9A8"), hex_color("3A4E6B", 0.96),
                  hex_color("1F2B3D", 0.96))
    return png_bytes(w, h, img)


BUTTON_LOOKS = [  # edge, fill top, fill bottom: normal, hover, pressed, disabled
    ("E8D9A8", "6A8F4E", "3F5C2C"),
    ("FFF2C4", "86AD64", "4F7238"),
    ("C9B98A", "3F5C2C", "5A7C42"),
    ("9A9A9A", "6B6B6B", "4A4A4A"),
]


def button_png():
    fw, fh = 128, 48
    img = canvas(fw * len(BUTTON_LOOKS), fh)
    for i, (edge, top, bottom) in enumerate(BUTTON_LOOKS):
        left = i * fw
        rounded_panel(img, left + 2, 2, left + fw - 2, fh - 2, 14, 3, hex_color(edge), hex_color(top),
                      hex_color(bottom), shine=(i != 2))
    return png_bytes(fw * len(BUTTON_LOOKS), fh, img)


def field_png():
    w, h = 256, 40
    img = canvas(w, h)
    rounded_panel(img, 1, 1, w - 1, h - 1, 10, 2, hex_color("C9B98A"), hex_color("F6F0DC", 0.95),
                  hex_color("E6DDBE", 0.95), shine=False)
    return png_bytes(w, h, img)


def list_png():
    w, h = 256, 256
    img = canvas(w, h)
    rounded_panel(img, 1, 1, w - 1, h - 1, 16, 3, hex_color("C9B98A"), hex_color("15202E", 0.85),
                  hex_color("15202E", 0.85), shine=False)
    # Faint row stripes, 32 pixels apart.
    for y in range(8, h - 8):
        if (y // 32) % 2 == 1:
            for x in range(8, w - 8):
                if img[y][x][3] > 0:
                    img[y][x] = over(img[y][x], (1.0, 1.0, 1.0, 0.04), 1.0)
    return png_bytes(w, h, img)


def logo_png():
    w, h = 256, 128
    img = canvas(w, h)
    cx, cy, r = 64.0, 64.0, 56.0
    sun_in, sun_out = hex_color("F4C95D"), hex_color("D9822B")
    edge = hex_color("7A3E12")
    hill = hex_color("3F6B3A")
    feather = hex_color("F6F0DC")
    angle = math.radians(-35.0)
    ca, sa = math.cos(angle), math.sin(angle)
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - cx, py - cy) - r
            if d < 1.0:
                t = clamp01(math.hypot(px - cx, py - cy + 20.0) / (r + 20.0))
                img[y][x] = over(img[y][x], edge, clamp01(0.5 - d))
                img[y][x] = over(img[y][x], lerp(sun_in, sun_out, t), clamp01(0.5 - (d + 3.0)))
                # A hill across the lower part of the disc.
                hill_top = cy + 22.0 - 10.0 * math.cos((px - cx) / 30.0)
                if py > hill_top:
                    img[y][x] = over(img[y][x], hill, clamp01(py - hill_top) * clamp01(0.5 - (d + 3.0)))
            # The quill: a turned ellipse for the vane and a thin shaft below it.
            qx, qy = px - 170.0, py - 70.0
            u, v = qx * ca - qy * sa, qx * sa + qy * ca
            e = (u / 64.0) ** 2 + (v / 15.0) ** 2
            if e < 1.08:
                cover = clamp01((1.0 - e) * 14.0)
                notch = 0.35 if (u > -24 and abs(v) > 5 and int((u + 100) / 9) % 3 == 0) else 0.0
                img[y][x] = over(img[y][x], lerp(feather, hex_color("C9B98A"), abs(v) / 15.0), cover * (1.0 - notch))
            if -84.0 < u < -50.0 and abs(v) < 1.6:
                img[y][x] = over(img[y][x], edge, clamp01(1.6 - abs(v)))
            if -62.0 < u < 58.0 and abs(v) < 1.0:
                img[y][x] = over(img[y][x], hex_color("B8A878"), clamp01(1.0 - abs(v)))
    return png_bytes(w, h, img)


# --- the font -----------------------------------------------------------------

# Printable ASCII, 5 pixels wide; rows from the top, '#' set. Seven rows stand on
# the baseline; nine rows reach two rows below it.
GLYPHS = {
    " ": ".....|.....|.....|.....|.....|.....|.....",
    "!": "..#..|..#..|..#..|..#..|..#..|.....|..#..",
    '"': ".#.#.|.#.#.|.....|.....|.....|.....|.....",
    "#": ".#.#.|#####|.#.#.|.#.#.|.#.#.|#####|.#.#.",
    "$": "..#..|.####|#.#..|.###.|..#.#|####.|..#..",
    "%": "##..#|##.#.|...#.|..#..|.#...|.#.##|#..##",
    "&": ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",
    "'": "..#..|..#..|.....|.....|.....|.....|.....",
    "(": "...#.|..#..|.#...|.#...|.#...|..#..|...#.",
    ")": ".#...|..#..|...#.|...#.|...#.|..#..|.#...",
    "*": ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....",
    "+": ".....|..#..|..#..|#####|..#..|..#..|.....",
    ",": ".....|.....|.....|.....|.....|..#..|..#..|.#...|.....",
    "-": ".....|.....|.....|#####|.....|.....|.....",
    ".": ".....|.....|.....|.....|.....|.##..|.##..",
    "/": "....#|...#.|...#.|..#..|.#...|.#...|#....",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "1": "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "3": "####.|....#|....#|.###.|....#|....#|####.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": "..##.|.#...|#....|####.|#...#|#...#|.###.",
    "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|.####|....#|...#.|.##..",
    ":": ".....|.##..|.##..|.....|.##..|.##..|.....",
    ";": ".....|.##..|.##..|.....|.##..|.##..|..#..|.#...|.....",
    "<": "...#.|..#..|.#...|#....|.#...|..#..|...#.",
    "=": ".....|.....|#####|.....|#####|.....|.....",
    ">": ".#...|..#..|...#.|....#|...#.|..#..|.#...",
    "?": ".###.|#...#|....#|...#.|..#..|.....|..#..",
    "@": ".###.|#...#|#.###|#.#.#|#.###|#....|.####",
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "###..|#..#.|#...#|#...#|#...#|#..#.|###..",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": ".###.|..#..|..#..|..#..|..#..|..#..|.###.",
    "J": "..###|...#.|...#.|...#.|...#.|#..#.|.##..",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "Q": ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "X": "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "Y": "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
    "Z": "#####|....#|...#.|..#..|.#...|#....|#####",
    "[": ".###.|.#...|.#...|.#...|.#...|.#...|.###.",
    "\\": "#....|.#...|.#...|..#..|...#.|...#.|....#",
    "]": ".###.|...#.|...#.|...#.|...#.|...#.|.###.",
    "^": "..#..|.#.#.|#...#|.....|.....|.....|.....",
    "_": ".....|.....|.....|.....|.....|.....|#####",
    "`": ".#...|..#..|.....|.....|.....|.....|.....",
    "a": ".....|.....|.###.|....#|.####|#...#|.####",
    "b": "#....|#....|####.|#...#|#...#|#...#|####.",
    "c": ".....|.....|.###.|#....|#....|#...#|.###.",
    "d": "....#|....#|.####|#...#|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.",
    "f": "..##.|.#..#|.#...|###..|.#...|.#...|.#...",
    "g": ".....|.....|.####|#...#|#...#|#...#|.####|....#|.###.",
    "h": "#....|#....|#.##.|##..#|#...#|#...#|#...#",
    "i": "..#..|.....|.##..|..#..|..#..|..#..|.###.",
    "j": "...#.|.....|..##.|...#.|...#.|...#.|...#.|#..#.|.##..",
    "k": "#....|#....|#..#.|#.#..|##...|#.#..|#..#.",
    "l": ".##..|..#..|..#..|..#..|..#..|..#..|.###.",
    "m": ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#",
    "n": ".....|.....|#.##.|##..#|#...#|#...#|#...#",
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "p": ".....|.....|####.|#...#|#...#|#...#|####.|#....|#....",
    "q": ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#",
    "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "s": ".....|.....|.####|#....|.###.|....#|####.",
    "t": ".#...|.#...|###..|.#...|.#...|.#..#|..##.",
    "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "y": ".....|.....|#...#|#...#|#...#|#...#|.####|....#|.###.",
    "z": ".....|.....|#####|...#.|..#..|.#...|#####",
    "{": "...##|..#..|..#..|.#...|..#..|..#..|...##",
    "|": "..#..|..#..|..#..|..#..|..#..|..#..|..#..",
    "}": "##...|..#..|..#..|...#.|..#..|..#..|##...",
    "~": ".....|.....|.#...|#.#.#|...#.|.....|.....",
}

FONT_SCALE = 2          # texture pixels per design pixel
CELL_W, CELL_H = 16, 21  # one glyph cell of the texture
FONT_COLUMNS = 16
FONT_TEXTURE = (256, 128)
GLYPH_W = 12            # the part of a cell a glyph box covers (its advance too)


def font_files():
    """(font.fnt bytes, font.png bytes): one range, U+0020..U+007E."""
    tw, th = FONT_TEXTURE
    img = canvas(tw, th)
    glyphs = []
    first, last = 0x20, 0x7E
    for code in range(first, last + 1):
        rows = GLYPHS[chr(code)].split("|")
        assert len(rows) in (7, 9) and all(len(r) == 5 for r in rows), chr(code)
        i = code - first
        cx, cy = (i % FONT_COLUMNS) * CELL_W, (i // FONT_COLUMNS) * CELL_H
        x0 = cx + (GLYPH_W - 5 * FONT_SCALE) // 2
        y0 = cy + 1
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit != "#":
                    continue
                for dy in range(FONT_SCALE):
                    for dx in range(FONT_SCALE):
                        img[y0 + ry * FONT_SCALE + dy][x0 + rx * FONT_SCALE + dx] = (255, 255, 255, 255)
        # Texture fractions; top and bottom count upward from the bottom edge.
        left, right = cx / tw, (cx + GLYPH_W) / tw
        top, bottom = 1.0 - cy / th, 1.0 - (cy + CELL_H) / th
        glyphs.append((left, top, right, bottom, GLYPH_W / tw))
    fnt = b"tnof" + struct.pack("<I", 1) + struct.pack("<3H", first, last, 0)
    fnt += struct.pack("<I", len(glyphs)) + b"".join(struct.pack("<5f", *g) for g in glyphs)
    return fnt, png_bytes(tw, th, img)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "UI", "art")
    os.makedirs(out, exist_ok=True)
    fnt, font_png = font_files()
    files = {
        "panel.png": panel_png(),
        "button.png": button_png(),
        "field.png": field_png(),
        "list.png": list_png(),
        "logo.png": logo_png(),
        "font.fnt": fnt,
        "font.png": font_png,
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
