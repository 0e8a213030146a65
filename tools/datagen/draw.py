"""Shapes over Pillow's ImageDraw, drawn on a supersampled canvas and reduced by
area averaging for smooth edges, and the picture files: PNG (no metadata chunks)
and baseline JPEG of a fixed quality without EXIF. Colours are (r, g, b, a)
tuples of 0..255 or "RRGGBB" / "AARRGGBB" texts."""
import io

from PIL import Image, ImageDraw


def rgba(color, alpha=None):
    if isinstance(color, str):
        v = int(color, 16)
        if len(color) == 8:
            color = (v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24 & 255)
        else:
            color = (v >> 16 & 255, v >> 8 & 255, v & 255, 255)
    color = tuple(int(c) for c in color)
    if len(color) == 3:
        color += (255,)
    if alpha is not None:
        color = color[:3] + (int(round(alpha * 255)),)
    return color


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Canvas:
    """An RGBA picture of width x height pixels; coordinates are in those pixels
    (floats allowed) and shapes are painted over what is there."""

    def __init__(self, width, height, supersample=4, background=(0, 0, 0, 0)):
        self.width, self.height, self.ss = width, height, supersample
        self.image = Image.new("RGBA", (width * supersample, height * supersample), rgba(background))

    def _box(self, left, top, right, bottom):
        s = self.ss
        return [left * s, top * s, right * s - 1, bottom * s - 1]

    def _points(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def _paint(self, shape, fill):
        """shape(draw) paints 255 where the fill goes; fill is a colour or a
        picture of the canvas's (supersampled) size."""
        mask = Image.new("L", self.image.size, 0)
        shape(ImageDraw.Draw(mask))
        if isinstance(fill, Image.Image):
            layer = fill.copy()
            alpha = Image.new("L", self.image.size, 0)
            alpha.paste(layer.getchannel("A"), (0, 0), mask)
            layer.putalpha(alpha)
        else:
            color = rgba(fill)
            layer = Image.new("RGBA", self.image.size, color[:3] + (0,))
            layer.putalpha(mask.point(lambda v: v * color[3] // 255))
        self.image = Image.alpha_composite(self.image, layer)

    # --- shapes ---------------------------------------------------------------
    def rect(self, left, top, right, bottom, fill):
        self._paint(lambda d: d.rectangle(self._box(left, top, right, bottom), fill=255), fill)

    def rounded_rect(self, left, top, right, bottom, radius, fill):
        self._paint(lambda d: d.rounded_rectangle(self._box(left, top, right, bottom), radius * self.ss, fill=255),
                    fill)

    def ellipse(self, left, top, right, bottom, fill):
        self._paint(lambda d: d.ellipse(self._box(left, top, right, bottom), fill=255), fill)

    def polygon(self, points, fill):
        self._paint(lambda d: d.polygon(self._points(points), fill=255), fill)

    def line(self, points, width, fill):
        self._paint(lambda d: d.line(self._points(points), fill=255, width=max(1, int(round(width * self.ss))),
                                     joint="curve"), fill)

    def outline(self, kind, left, top, right, bottom, width, fill, radius=0):
        """The edge of a "rect", "rounded" or "ellipse" shape, width pixels inward."""
        w = max(1, int(round(width * self.ss)))
        box = self._box(left, top, right, bottom)
        if kind == "rect":
            self._paint(lambda d: d.rectangle(box, outline=255, width=w), fill)
        elif kind == "rounded":
            self._paint(lambda d: d.rounded_rectangle(box, radius * self.ss, outline=255, width=w), fill)
        else:
            self._paint(lambda d: d.ellipse(box, outline=255, width=w), fill)

    def gradient(self, top_color, bottom_color, top=0, bottom=None, shine=0.0):
        """A picture for fills: a vertical blend between the rows top and bottom
        (with an optional light band over the upper half)."""
        bottom = self.height if bottom is None else bottom
        image = Image.new("RGBA", self.image.size)
        draw = ImageDraw.Draw(image)
        rows = self.image.size[1]
        for y in range(rows):
            t = min(1.0, max(0.0, (y / self.ss - top) / max(1.0, bottom - top)))
            c = mix(top_color, bottom_color, t)
            if shine and t < 0.5:
                c = mix(c, (255, 255, 255, c[3]), shine * (1.0 - 2.0 * t))
            draw.line([(0, y), (image.size[0], y)], fill=c)
        return image

    def panel(self, left, top, right, bottom, radius, border, edge, fill_top, fill_bottom, shine=0.10):
        """A rounded box: an edge colour border pixels wide around a gradient."""
        self.rounded_rect(left, top, right, bottom, radius, edge)
        self.rounded_rect(left + border, top + border, right - border, bottom - border, max(0, radius - border),
                          self.gradient(fill_top, fill_bottom, top, bottom, shine))

    def pixel_block(self, x, y, w, h, fill):
        """Whole supersampled pixels, for pixel art that must stay sharp."""
        self.rect(x, y, x + w, y + h, fill)

    def finish(self):
        if self.ss == 1:
            return self.image
        return self.image.resize((self.width, self.height), Image.Resampling.BOX)


def png_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "PNG", compress_level=9, optimize=False)
    return buf.getvalue()


def jpeg_bytes(image, quality=88):
    buf = io.BytesIO()
    image.convert("RGB").save(buf, "JPEG", quality=quality, optimize=False, progressive=False, subsampling=2)
    return buf.getvalue()
