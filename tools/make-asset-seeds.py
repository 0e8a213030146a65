#!/usr/bin/env python3
"""Writers of the engine's own binary files (meshes, keyframe animations, bitmap
fonts) in their exact layouts, and the seed files of their fuzz targets, written
into fuzz/corpus/meshfuzz/, animationfuzz/ and fontfilefuzz/. Every file is made
here. Usable as a module: mesh_file, animation_file and font_file return bytes."""
import math
import os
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


def write_seeds(root):
    def put(folder, name, data):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, folder, name), "wb") as f:
            f.write(data)

    quad = b"".join(vertex_tex(x, y, 0, x, y) for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)))
    put("meshfuzz", "quad-tex.mesh", mesh_file(0x102, 4, quad, [0, 1, 2, 0, 2, 3]))
    put("meshfuzz", "odd-index-count.mesh", mesh_file(0x102, 4, quad, [0, 1, 2, 0, 2, 3], index_count=7))
    tri_nt = b"".join(vertex_normal_tex(i, i * 2, 0, 0, 0, 1, 0.5, 0.5) for i in range(3))
    put("meshfuzz", "triangle-normal-tex.mesh", mesh_file(0x112, 3, tri_nt, [0, 1, 2]))
    tri_n = b"".join(vertex_normal(i, 0, i, 0, 1, 0) for i in range(3))
    put("meshfuzz", "triangle-normal.mesh", mesh_file(0x12, 3, tri_n, [2, 1, 0]))
    skin = b"".join(vertex_skinned(i, 0, 0, (0.5, 0.25, 0.25), (0, 1, 0, 0), (0, 0, 1), (0, 0)) for i in range(3))
    put("meshfuzz", "skinned.mesh",
        mesh_file(0x111C, 3, skin, [0, 1, 2], bind_poses=[translation(1, 2, 3), rotation_z(0.5)]))
    put("meshfuzz", "skinned-no-bones.mesh", mesh_file(0x111C, 3, skin, [0, 1, 2]))

    put("animationfuzz", "one-key.anim", animation_file(1.0, [(-1, [(translation(1, 0, 0), 0.0)])]))
    put("animationfuzz", "chain.anim", animation_file(2.0, [
        (2, [(translation(0, 1, 0), 0.0), (rotation_z(1.0), 1.0)]),
        (0, [(IDENTITY, 0.5)]),
        (-1, [(rotation_z(0.0), 0.0), (rotation_z(1.5), 0.75), (translation(3, 0, 0), 1.5)]),
        (1, []),
    ]))
    put("animationfuzz", "no-tracks.anim", animation_file(3.0, []))

    put("fontfilefuzz", "letters.fnt", font_file([(65, 90, 0), (97, 122, 26)], grid_glyphs(52)))
    put("fontfilefuzz", "replaced-range.fnt", font_file([(48, 57, 0), (50, 57, 2), (32, 32, 10)], grid_glyphs(11)))
    put("fontfilefuzz", "cyrillic.fnt", font_file([(0x410, 0x44F, 0)], grid_glyphs(64)))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_seeds(os.path.join(here, "..", "fuzz", "corpus"))
