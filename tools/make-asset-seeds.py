#!/usr/bin/env python3
"""Writes the seed files of the mesh, animation and font fuzz targets into
fuzz/corpus/meshfuzz/, animationfuzz/ and fontfilefuzz/. The writers live in
tools/datagen/assets.py (kept importable from here under their old names)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from datagen.assets import *  # noqa: E402,F401,F403  (the writers, re-exported)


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
