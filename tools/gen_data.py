#!/usr/bin/env python3
"""Makes the game's data root: a copy of the checkout's data/ (hand-written files
and the committed toolkit art) and, on top, the files the generator draws and
writes (tools/datagen/content.py), then ".manifest" (sha256, size and path of
every file). Byte for byte the same on every run. A generated path that data/
already has (compared lower-cased) stops the run. Needs Pillow (python3-pil)
and oggenc (vorbis-tools).
Usage: tools/gen_data.py --out DIR [--data DATA_DIR]"""
import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from datagen import content  # noqa: E402
from datagen.manifest import NAME as MANIFEST, manifest_text  # noqa: E402


def read_tree(folder):
    """{relative "/" path: bytes} of every file under folder, in sorted order."""
    files = {}
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(base, name)
            rel = os.path.relpath(full, folder).replace(os.sep, "/")
            with open(full, "rb") as f:
                files[rel] = f.read()
    return files


def collisions(generated, shipped):
    lowered = {p.lower(): p for p in shipped}
    return sorted("%s (data/%s)" % (p, lowered[p.lower()]) for p in generated if p.lower() in lowered)


def prepare(out):
    """An empty output folder; an earlier tree (with its manifest) is removed, any
    other non-empty folder is refused."""
    if os.path.isdir(out) and os.listdir(out):
        if not os.path.isfile(os.path.join(out, MANIFEST)):
            raise SystemExit("gen_data: %s is not empty and holds no %s; not touching it" % (out, MANIFEST))
        shutil.rmtree(out)
    os.makedirs(out, exist_ok=True)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--data", default=os.path.join(HERE, "..", "data"))
    args = parser.parse_args(argv)

    shipped = read_tree(args.data)
    generated = content.build()
    clash = collisions(generated, shipped)
    if clash:
        raise SystemExit("gen_data: generated paths that data/ already has: " + ", ".join(clash))

    tree = dict(shipped)
    tree.update(generated)
    prepare(args.out)
    for rel in sorted(tree):
        full = os.path.join(args.out, *rel.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(tree[rel])
    with open(os.path.join(args.out, MANIFEST), "w", encoding="utf-8", newline="\n") as f:
        f.write(manifest_text(tree))


if __name__ == "__main__":
    main()
