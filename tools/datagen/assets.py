"""Writers of the engine's own binary files in their exact layouts: meshes
(".mesh"), keyframe animations (".anim") and bitmap fonts (".fnt"). Each returns
the file's bytes."""
import math
import struct

MAGIC = b"vroq"
IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def matrix_bytes(m):
    """Sixteen floats, row by row."""
    assert len(m) == 16
    return struct.pack("<16f", *m)


def translation(x, y, z):
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1)


def rotation_z(angle):
    c, s = math.cos(angle), math.sin(angle)
    return (c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def mesh_file(fmt, vertex_count, vertex_bytes, indices, bind_poses=None, index_count=None):
    """A mesh of vertex format fmt (0x112, 0x102, 0x12 or 0x111c); bind_poses is
    written (count, matrices, magic) for 0x111c or when given."""
    if index_count is None:
        index_count = len(indices)
    out = MAGIC + struct.pack("<III", fmt, vertex_count, index_count) + MAGIC
    out += vertex_bytes + MAGIC
    out += struct.pack("<%dH" % len(indices), *indices) + MAGIC
    if fmt == 0x111C or bind_poses is not None:
        poses = bind_poses or []
        out += struct.pack("<I", len(poses)) + b"".join(matrix_bytes(p) for p in poses) + MAGIC
    return out


def vertex_tex(x, y, z, u, v):
    return struct.pack("<5f", x, y, z, u, v)


def vertex_normal(x, y, z, nx, ny, nz):
    return struct.pack("<6f", x, y, z, nx, ny, nz)


def vertex_normal_tex(x, y, z, nx, ny, nz, u, v):
    return struct.pack("<8f", x, y, z, nx, ny, nz, u, v)


def vertex_skinned(x, y, z, weights, bones, normal, uv):
    return struct.pack("<6f", x, y, z, *weights) + bytes(bones) + struct.pack("<5f", *normal, *uv)


def animation_file(length, tracks):
    """tracks: a list of (parent, [(matrix, time), ...])."""
    out = MAGIC + struct.pack("<If", len(tracks), length)
    for parent, keys in tracks:
        out += struct.pack("<Ii", len(keys), parent)
        for m, t in keys:
            out += matrix_bytes(m) + struct.pack("<f", t)
        out += MAGIC
    return out


def font_file(ranges, glyphs):
    """ranges: (first, last, base); glyphs: (left, top, right, bottom, advance)."""
    out = b"tnof" + struct.pack("<I", len(ranges))
    out += b"".join(struct.pack("<3H", *r) for r in ranges)
    out += struct.pack("<I", len(glyphs)) + b"".join(struct.pack("<5f", *g) for g in glyphs)
    return out


def grid_glyphs(count, columns=16):
    """Glyph cells of a texture of columns x ceil(count / columns) cells."""
    rows = (count + columns - 1) // columns
    cells = []
    for i in range(count):
        col, row = i % columns, i // columns
        left, right = col / columns, (col + 1) / columns
        top, bottom = 1 - row / rows, 1 - (row + 1) / rows
        cells.append((left, top, right, bottom, 0.8 / columns))
    return cells
