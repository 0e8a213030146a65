"""The atlas packer: named pictures packed in shelves into one texture, and the
".atlas" description the engine reads (<atlas texture=...> with one <frame> per
picture; rect holds the first and last pixel column and row)."""
from PIL import Image

from .xmlout import E, utf8_bytes


class Atlas:
    """image: the texture; frames: id -> (left, top, width, height); document: the
    description's bytes."""

    def __init__(self, image, frames, document):
        self.image, self.frames, self.document = image, frames, document


def pack(pictures, texture_path, width=512, padding=2, after=None):
    """pictures: {id: PIL image}; ids must stay unique after lower-casing. Tallest
    first (then by id) along shelves of the given width; the height is the next
    power of two that holds them. after: pictures placed on shelves below those,
    in their own order, so that adding them moves no other frame."""
    after = after or {}
    pictures = dict(pictures, **after)
    lowered = [i.lower() for i in pictures]
    if len(set(lowered)) != len(lowered):
        raise ValueError("atlas %s: frame ids differ only in case" % texture_path)
    order = sorted((i for i in pictures if i not in after), key=lambda i: (-pictures[i].height, i))
    frames, x, y, shelf = {}, padding, padding, 0
    for fid in order + list(after):
        w, h = pictures[fid].size
        if w + 2 * padding > width:
            raise ValueError("atlas %s: frame %s is wider than the texture" % (texture_path, fid))
        if x + w + padding > width:
            x, y, shelf = padding, y + shelf + padding, 0
        frames[fid] = (x, y, w, h)
        x += w + padding
        shelf = max(shelf, h)
    height = 1
    while height < y + shelf + padding:
        height *= 2
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for fid, (fx, fy, w, h) in frames.items():
        image.paste(pictures[fid], (fx, fy))
    return Atlas(image, frames, document(texture_path, frames))


def document(texture_path, frames):
    """The atlas file over texture_path: frames {id: (x, y, w, h)} in id order."""
    root = E("atlas", texture=texture_path)
    for fid in sorted(frames):
        fx, fy, w, h = frames[fid]
        root.add(E("frame", id=fid, rect="%d %d %d %d" % (fx, fy, fx + w - 1, fy + h - 1),
                   source_size="%d %d" % (w, h), source_offset="0 0"))
    return utf8_bytes(root)
